// FuzzyMatch: prefix test for short filters, bounded edit distance otherwise.
#include "completion/FuzzyMatch.h"

#include <algorithm>
#include <vector>

#include "platform/TextFile.h"

namespace iw::completion {

// Maps one UTF-16 code unit to upper case for ASCII, Latin-1, part of Latin Extended-A, basic
// Greek and Cyrillic; any other unit comes back unchanged, and it never maps to more than one
// unit.
char16_t UpperCaseChar(char16_t C) {
  if (C < 0x80) return C >= u'a' && C <= u'z' ? static_cast<char16_t>(C - 0x20) : C;
  if (C == 0xB5) return 0x39C;                                         // micro sign
  if (C == 0xFF) return 0x178;                                         // ÿ
  if (C >= 0xE0 && C <= 0xFE && C != 0xF7) return static_cast<char16_t>(C - 0x20);
  if (C >= 0x100 && C <= 0x17F && C != 0x130 && C != 0x131 && C != 0x138 && C != 0x149 &&
      C != 0x17F) {
    // Latin Extended-A alternates upper/lower, the pairing flips at U+0139..U+0148 and U+0179..
    const bool oddIsLower = (C >= 0x139 && C <= 0x148) || C >= 0x179;
    const bool isOdd = (C & 1) != 0;
    if (isOdd == oddIsLower) return static_cast<char16_t>(C - 1);
    return C;
  }
  if (C >= 0x3B1 && C <= 0x3C9 && C != 0x3C2) return static_cast<char16_t>(C - 0x20);  // Greek
  if (C == 0x3C2) return 0x3A3;                                                        // final sigma
  if (C >= 0x430 && C <= 0x44F) return static_cast<char16_t>(C - 0x20);                // Cyrillic
  // The Cyrillic letters in this range sit 0x50 above their capitals, so U+0451 becomes U+0401.
  if (C >= 0x450 && C <= 0x45F) return static_cast<char16_t>(C - 0x50);
  return C;
}

namespace {

std::u16string Upper(std::u16string_view AText) {
  std::u16string text(AText);
  for (char16_t& c : text) c = UpperCaseChar(c);
  return text;
}

// Two rows of the usual table suffice.
size_t Levenshtein(const std::u16string& A, const std::u16string& B) {
  // Keeps only the previous and current rows, so memory grows with B alone.
  std::vector<size_t> prev(B.size() + 1), row(B.size() + 1);
  for (size_t j = 0; j <= B.size(); ++j) prev[j] = j;
  for (size_t i = 1; i <= A.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= B.size(); ++j) {
      const size_t cost = A[i - 1] == B[j - 1] ? 0 : 1;
      // Cheapest of deleting, inserting, or substituting (free when equal); "FOE" against "FOO"
      // ends at 1.
      row[j] = std::min({prev[j] + 1, row[j - 1] + 1, prev[j - 1] + cost});
    }
    // After the swap prev holds the finished row, which is why the result is read from prev.
    prev.swap(row);
  }
  return prev[B.size()];
}

}  // namespace

// Converts both sides to UTF-16 and defers to the overload below.
bool FuzzyMatch(std::string_view A, std::string_view B, int ALimit) {
  return FuzzyMatch(std::u16string_view(Utf8ToUtf16(A)), std::u16string_view(Utf8ToUtf16(B)),
                    ALimit);
}

bool FuzzyMatch(std::u16string_view A, std::u16string_view B, int ALimit) {
  // An empty candidate never matches, not even an empty filter.
  if (B.empty()) return false;
  const std::u16string a = Upper(A);
  const std::u16string b = Upper(B);
  const size_t limit = ALimit < 0 ? 0 : static_cast<size_t>(ALimit);
  // A filter no longer than the limit must be a prefix of the candidate, since any candidate is
  // within that distance of it.
  if (a.size() <= limit) return b.compare(0, a.size(), a) == 0;
  // Longer filters compare against the whole candidate: "FOOBR" against "FOOBAR" is 1, a match at
  // limit 2.
  return Levenshtein(a, b) <= limit;
}

}  // namespace iw::completion
