// Case folding of Pascal words (identifiers, directives, defines): ASCII letters only,
// every other character compares as written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace iw::pascal {

constexpr char16_t AsciiUpper(char16_t C) { return C >= u'a' && C <= u'z' ? char16_t(C - 32) : C; }
constexpr char16_t AsciiLower(char16_t C) { return C >= u'A' && C <= u'Z' ? char16_t(C + 32) : C; }

inline std::u16string AsciiUpperCase(std::u16string_view AText) {
  std::u16string R(AText);
  for (char16_t& C : R)
    C = AsciiUpper(C);
  return R;
}

inline std::u16string AsciiLowerCase(std::u16string_view AText) {
  std::u16string R(AText);
  for (char16_t& C : R)
    C = AsciiLower(C);
  return R;
}

inline bool SameTextAscii(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size())
    return false;
  for (std::size_t I = 0; I < A.size(); ++I)
    if (AsciiUpper(A[I]) != AsciiUpper(B[I]))
      return false;
  return true;
}

// Hash and equality of Pascal words with letter case ignored, for maps that
// any string view looks up.
struct TAsciiCaseHash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view AText) const noexcept {
    std::size_t H = 14695981039346656037ull;
    for (char16_t C : AText)
      H = (H ^ AsciiUpper(C)) * 1099511628211ull;
    return H;
  }
};

struct TAsciiCaseEqual {
  using is_transparent = void;
  bool operator()(std::u16string_view A, std::u16string_view B) const noexcept {
    return SameTextAscii(A, B);
  }
};

} // namespace iw::pascal
