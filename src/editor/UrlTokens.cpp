// URL tokens and prefixes.
#include "UrlTokens.h"

#include <algorithm>
#include <array>

namespace {

// Returns at the first prefix that AToken starts with, letter case ignored; a token shorter than
// every prefix matches none.
template <size_t N>
bool StartsWithAny(QStringView AToken, const std::array<QStringView, N>& APrefixes) {
  for (QStringView prefix : APrefixes)
    if (AToken.startsWith(prefix, Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace

// With the default delimiters, "a, b" gives {0,1} for "a", {1,2} for ", " and {3,1} for "b".
// ATokens is cleared first, so spans from an earlier line never remain.
void SplitUrlTokens(QStringView ALine, bool AUrlAware, QStringView AUrlDelimiters, char16_t AEscape,
                    std::vector<TTextSpan>& ATokens) {
  ATokens.clear();
  const int n = static_cast<int>(ALine.size());
  if (n == 0) return;
  if (!AUrlAware) {
    ATokens.push_back({0, n});
    return;
  }
  int start = 0;
  bool prevIsDelimiter = AUrlDelimiters.contains(ALine[0]);
  int i = 0;
  while (i < n) {
    const QChar ch = ALine[i];
    if (AEscape != 0 && ch.unicode() == AEscape) {
      // The escape and the character after it are not classed. min keeps an escape that ends the
      // line within it. The class then comes from the last character passed, so the next character
      // splits against it.
      i = std::min(i + 2, n);
      prevIsDelimiter = AUrlDelimiters.contains(ALine[i - 1]);
      continue;
    }
    const bool isDelimiter = AUrlDelimiters.contains(ch);
    if (i > start && isDelimiter != prevIsDelimiter) {
      ATokens.push_back({start, i - start});
      start = i;
    }
    prevIsDelimiter = isDelimiter;
    ++i;
  }
  if (n > start) ATokens.push_back({start, n - start});
}

bool IsURL(QStringView AToken) {
  static constexpr std::array<QStringView, 7> prefixes = {u"http://", u"mailto:", u"www.",   u"https://",
                                                          u"ftp://",  u"nntp://", u"file://"};
  return StartsWithAny(AToken, prefixes);
}

bool IsSystemOpenableURL(QStringView AToken) {
  static constexpr std::array<QStringView, 5> prefixes = {u"http://", u"https://", u"ftp://", u"mailto:", u"www."};
  return StartsWithAny(AToken, prefixes);
}
