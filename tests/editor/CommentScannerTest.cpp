// The linear-time comment tests answer exactly what the styler's whole-rest
// searches answer, at every position.
#include "editor/CommentScanner.h"
#include "editor/LanguageStylers.h"

#include <gtest/gtest.h>
#include <random>

namespace {

void ExpectSameAsStyler(const TQorFMXMemoCustomStyler& AStyler, const QString& AText) {
  const TScanTables tables = TScanTables::Build(&AStyler, false);
  const TCommentScanner scanner(tables, AText);
  for (int p = 0; p < AText.size(); ++p) {
    SCOPED_TRACE(QStringLiteral("%1 at %2").arg(AText).arg(p).toStdString());
    const QStringView rest = QStringView(AText).sliced(p);
    TCommentDelimiter want, got;
    const bool startHere = AStyler.FindCommentStart(rest, want) == 1;
    ASSERT_EQ(scanner.StartsAt(p, got), startHere);
    if (startHere) {
      EXPECT_EQ(got.Len, want.Len);
      EXPECT_EQ(got.KindIndex, want.KindIndex);
      EXPECT_EQ(got.ColorIndex, want.ColorIndex);
    }
    want = got = {};
    const int end = AStyler.FindCommentEnd(rest, want);
    ASSERT_EQ(scanner.EndsAt(p, got), end == 1);
    TCommentDelimiter found;
    ASSERT_EQ(scanner.FindEnd(p, found), end == 0 ? -1 : p + end - 1);
    if (end > 0) {
      EXPECT_EQ(found.Len, want.Len);
      EXPECT_EQ(found.KindIndex, want.KindIndex);
      EXPECT_EQ(found.ColorIndex, want.ColorIndex);
    }
  }
}

}  // namespace

TEST(CommentScanner, AgreesWithTheStylerEverywhere) {
  TQorFMXMemoPascalStyler pascal;  // own pair plus an element-style pair
  TQorFMXMemoCSharpStyler csharp;  // own pair only
  TQorFMXMemoPascalStyler two;     // two element-style pairs, the second with white background
  TElementStyle* extra = two.AllStyles().Add();
  extra->SetStyleType(stComment);
  extra->SetCommentLeft("/*");
  extra->SetCommentRight("*/");
  extra->SetBGColor(TAlphaColors::White);

  for (const QString& text : {QStringLiteral("{ a (* b *) c }"), QStringLiteral("(*{*)}"),
                              QStringLiteral("a}b*)c{d(*"), QStringLiteral("/**/ (*/*)*/")})
    for (const TQorFMXMemoCustomStyler* styler : {static_cast<TQorFMXMemoCustomStyler*>(&pascal),
                                                   static_cast<TQorFMXMemoCustomStyler*>(&csharp),
                                                   static_cast<TQorFMXMemoCustomStyler*>(&two)})
      ExpectSameAsStyler(*styler, text);

  std::mt19937 random(7);
  const QString alphabet = QStringLiteral("{}(*)/a");
  for (int round = 0; round < 300; ++round) {
    QString text;
    const int length = static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) text += alphabet[static_cast<int>(random() % alphabet.size())];
    ExpectSameAsStyler(two, text);
    ExpectSameAsStyler(csharp, text);
  }
}
