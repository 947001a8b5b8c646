// URL tokens and prefixes.
#include "editor/UrlTokens.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Splits ALine with the default delimiter set and maps each span back to its text, so the
// expectations below compare substrings rather than offsets.
QStringList Tokens(const QString& ALine, bool AUrlAware, char16_t AEscape = 0) {
  std::vector<TTextSpan> spans;
  SplitUrlTokens(ALine, AUrlAware, DefaultUrlDelimiters, AEscape, spans);
  QStringList list;
  for (const TTextSpan& span : spans) list << ALine.mid(span.Start, span.Length);
  return list;
}

}  // namespace

TEST(UrlTokens, SplitsAtDelimiterClassChanges) {
  EXPECT_EQ(Tokens("see http://a.b/c, now", true), (QStringList{"see", " ", "http://a.b/c", ", ", "now"}));
  EXPECT_EQ(Tokens("'x'", true), (QStringList{"'", "x", "'"}));
  // With URL awareness off, the whole line comes back as a single token.
  EXPECT_EQ(Tokens("see http://a.b", false), (QStringList{"see http://a.b"}));
  // An empty line yields no spans at all.
  EXPECT_EQ(Tokens("", true), QStringList{});
  // An escape and the character after it stay in the current token.
  EXPECT_EQ(Tokens("a\\ b c", true, u'\\'), (QStringList{"a\\ ", "b", " ", "c"}));
  // A trailing escape with nothing after it stays in the last token.
  EXPECT_EQ(Tokens("a\\", true, u'\\'), (QStringList{"a\\"}));
}

TEST(UrlTokens, Prefixes) {
  struct TRow {
    const char* Token;
    bool Url;
    bool Openable;
  };
  // IsURL accepts every listed scheme, but only some of them are also system-openable; a single
  // slash or a prefix not at the token's start fails both checks.
  const TRow rows[] = {
      {"http://x", true, true},  {"HTTPS://x", true, true}, {"ftp://x", true, true},   {"mailto:a@b", true, true},
      {"www.x.org", true, true}, {"nntp://x", true, false}, {"file:///etc", true, false}, {"http:/x", false, false},
      {"xhttp://x", false, false}, {"", false, false},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Token);
    EXPECT_EQ(IsURL(QString::fromUtf8(row.Token)), row.Url);
    EXPECT_EQ(IsSystemOpenableURL(QString::fromUtf8(row.Token)), row.Openable);
  }
}
