// A comment opens at any of the styler's openers and ends only at its own closer.
#include "editor/CommentScanner.h"
#include "editor/LanguageStylers.h"

#include <gtest/gtest.h>

TEST(CommentScanner, EachCommentEndsAtItsOwnCloser) {
  TQorFMXMemoPascalStyler pascal;  // own pair "{" "}", element 4 "(*" "*)"
  const TScanTables t = TScanTables::Build(&pascal, false);
  TCommentDelimiter d;
  const QString text = QStringLiteral("(* a { b } c *) { d (* e *) f }");
  ASSERT_TRUE(TCommentScanner::OpensAt(t, text, 0, d));
  EXPECT_EQ(d.KindIndex, 4);
  EXPECT_EQ(d.Len, 2);
  EXPECT_EQ(TCommentScanner::FindClose(t, text, 2, d.KindIndex, d), 13);
  ASSERT_TRUE(TCommentScanner::OpensAt(t, text, 16, d));
  EXPECT_EQ(d.KindIndex, TQorFMXMemoCustomStyler::OwnCommentKind);
  EXPECT_EQ(TCommentScanner::FindClose(t, text, 17, d.KindIndex, d), 30);
  EXPECT_FALSE(TCommentScanner::OpensAt(t, text, 1, d));
  // A kind not known takes the first closer of any kind.
  EXPECT_EQ(TCommentScanner::FindClose(t, text, 2, -1, d), 9);
  EXPECT_EQ(TCommentScanner::FindClose(t, u"no end", 0, 4, d), -1);

  TQorFMXMemoCSharpStyler csharp;  // "//" is a line comment, not an opener
  const TScanTables c = TScanTables::Build(&csharp, false);
  EXPECT_FALSE(TCommentScanner::OpensAt(c, u"// x", 0, d));
  EXPECT_TRUE(TCommentScanner::OpensAt(c, u"/* x", 0, d));
}
