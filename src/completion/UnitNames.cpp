// Matching of unit and type names; see UnitNames.h.
#include "completion/UnitNames.h"

namespace iw::completion {

namespace {

char UpperAscii(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; }

// AName ends with "." + AShort, ignoring ASCII case.
bool HasScopePrefixFor(std::string_view AName, std::string_view AShort) {
  // At least one character must stand before the dot: "X.Y" with short name "Y" has size 3 > 2 and
  // passes, ".Y" does not.
  if (AName.size() <= AShort.size() + 1) return false;
  // For "Acme.SysUtils" (13 characters) and "SysUtils" (8) this gives 13 - 8 - 1 = 4, the position
  // of the dot.
  const size_t dot = AName.size() - AShort.size() - 1;
  return AName[dot] == '.' && SameName(AName.substr(dot + 1), AShort);
}

}  // namespace

namespace {
// Kept per thread, so counts from other threads never mix into a test's numbers.
thread_local uint64_t GNameComparisons = 0;
}  // namespace

uint64_t NameComparisons() { return GNameComparisons; }

bool SameName(std::string_view A, std::string_view B) {
  // Counted before the length test, so calls that fail on length count too.
  ++GNameComparisons;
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
  // An exact match wins. An empty name, or one that already has a dot, is never matched by its
  // last part.
  if (exact >= 0 || AName.empty() || AName.find('.') != std::string_view::npos) return exact;
  int found = -1;
  for (size_t i = 0; i < AUnits.size(); ++i) {
    if (!HasScopePrefixFor(AUnits[i]->Name(), AName)) continue;
    if (found >= 0) return -1;  // "Acme.Graphics" and "Zeta.Graphics": the short name decides nothing
    found = static_cast<int>(i);
  }
  return found;
}

std::string NameKey(std::string_view AName) {
  std::string key(AName);
  for (char& c : key) c = UpperAscii(c);
  return key;
}

TUsedUnitIndex::TUsedUnitIndex(const std::vector<TUnitRef>& AUnits) {
  // Indices follow list order, so for duplicate names the first one stays, as in FindUnitByName.
  for (size_t i = 0; i < AUnits.size(); ++i) Add(AUnits[i]->Name(), static_cast<int>(i));
}

void TUsedUnitIndex::Add(std::string_view AName, int AIndex) {
  // emplace leaves an existing key untouched, so the first index given a name keeps it.
  FExact.emplace(NameKey(AName), AIndex);
  const size_t dot = AName.rfind('.');
  // «Acme.» has no last part that a short name could be.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 >= AName.size()) return;
  const auto [slot, added] = FLastPart.emplace(NameKey(AName.substr(dot + 1)), AIndex);
  // A second, different index for one last part marks it ambiguous. Once it is -1, it stays -1,
  // because every later index differs from -1.
  if (!added && slot->second != AIndex) slot->second = -1;
}

void TUsedUnitIndex::Clear() {
  FExact.clear();
  FLastPart.clear();
}

int TUsedUnitIndex::Find(std::string_view AName) const {
  const std::string key = NameKey(AName);
  if (const auto exact = FExact.find(key); exact != FExact.end()) return exact->second;
  // As in FindUsedUnit, an empty or dotted name is never matched by its last part.
  if (AName.empty() || AName.find('.') != std::string_view::npos) return -1;
  const auto last = FLastPart.find(key);
  return last == FLastPart.end() ? -1 : last->second;
}

std::string WithoutTypeParams(std::string_view AName) {
  std::string result;
  result.reserve(AName.size());
  int depth = 0;
  for (const char c : AName) {
    // For "A<B<C>>" the depth goes 1, 2, 1, 0, giving "A". A '>' at depth 0 is kept, so a name
    // like "<=" passes through unchanged.
    if (c == '<') ++depth;
    else if (c == '>' && depth > 0) --depth;
    else if (depth == 0) result += c;
  }
  return result;
}

std::string_view LastNamePart(std::string_view AName) {
  const size_t dot = AName.rfind('.');
  // "A.B.C" gives "C"; a name ending in '.' gives an empty view.
  return dot == std::string_view::npos ? AName : AName.substr(dot + 1);
}

}  // namespace iw::completion
