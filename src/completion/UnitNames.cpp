// Matching of unit and type names; see UnitNames.h.
#include "completion/UnitNames.h"

namespace iw::completion {

namespace {

char UpperAscii(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; }

// AName ends with "." + AShort, ignoring ASCII case.
bool HasScopePrefixFor(std::string_view AName, std::string_view AShort) {
  if (AName.size() <= AShort.size() + 1) return false;
  const size_t dot = AName.size() - AShort.size() - 1;
  return AName[dot] == '.' && SameName(AName.substr(dot + 1), AShort);
}

}  // namespace

bool SameName(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (UpperAscii(A[i]) != UpperAscii(B[i])) return false;
  return true;
}

int FindUnitByName(const std::vector<TUnitRef>& AUnits, std::string_view AName) {
  for (size_t i = 0; i < AUnits.size(); ++i)
    if (SameName(AUnits[i]->Name(), AName)) return static_cast<int>(i);
  return -1;
}

int FindUsedUnit(const std::vector<TUnitRef>& AUnits, std::string_view AName) {
  const int exact = FindUnitByName(AUnits, AName);
  if (exact >= 0 || AName.empty() || AName.find('.') != std::string_view::npos) return exact;
  int found = -1;
  for (size_t i = 0; i < AUnits.size(); ++i) {
    if (!HasScopePrefixFor(AUnits[i]->Name(), AName)) continue;
    if (found >= 0) return -1;  // "Acme.Graphics" and "Zeta.Graphics": the short name decides nothing
    found = static_cast<int>(i);
  }
  return found;
}

std::string WithoutTypeParams(std::string_view AName) {
  std::string result;
  result.reserve(AName.size());
  int depth = 0;
  for (const char c : AName) {
    if (c == '<') ++depth;
    else if (c == '>' && depth > 0) --depth;
    else if (depth == 0) result += c;
  }
  return result;
}

std::string_view LastNamePart(std::string_view AName) {
  const size_t dot = AName.rfind('.');
  return dot == std::string_view::npos ? AName : AName.substr(dot + 1);
}

}  // namespace iw::completion
