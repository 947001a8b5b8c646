// View geometry, scroll bars, keeping the caret in view, bookmarks and breakpoints.
#include <gtest/gtest.h>

#include <functional>

#include "editor/MemoTestUtil.h"

using namespace memotest;

namespace {

QStringList Numbered(int ACount) {
  QStringList R;
  for (int I = 0; I < ACount; ++I) R << QStringLiteral("line %1").arg(I);
  return R;
}

TEST(Geometry, NoMetricsGiveNeutralPositions) {
  TMemoCore Memo;
  EXPECT_EQ(Memo.CellFromPos(10, 10), (TCellPos{0, 0}));
  EXPECT_EQ(Memo.CharFromPos(10, 10).LineNo, 1);
  EXPECT_EQ(Memo.CharFromPos(10, 10).Pos, 1);
  EXPECT_EQ(Memo.LinesPerPage(), 0);
}

// A visible gutter of 50 puts the text's left edge at 51. The scroll bars then take 18 pixels off
// the right and bottom (400-18=382, 300-18=282). The second SetViewMetrics must not subtract the
// gutter a second time, so the left edge stays at 51.
TEST(Geometry, TextRectSubtractsGutterOnce) {
  TMemoCore Memo;
  TViewMetrics V;
  V.Width = 400;
  V.Height = 300;
  V.GutterVisible = true;
  V.GutterWidth = 50;
  Memo.SetViewMetrics(V);
  EXPECT_EQ(Memo.GetTextRect(), (TRectD{51, 0, 400, 300}));
  V.HasVertScroll = V.HasHorzScroll = true;
  V.VertScrollWidth = V.HorzScrollHeight = 18;
  Memo.SetViewMetrics(V);
  EXPECT_EQ(Memo.GetTextRect(), (TRectD{51, 0, 382, 282}));
  EXPECT_EQ(Memo.GetGutterWidth(), 50);
}

TEST(Geometry, CellsAndLines) {
  TMemoCore Memo;
  ApplySmallView(Memo);
  EXPECT_EQ(Memo.LinesPerPage(), 20);
  EXPECT_EQ(Memo.CellFromPos(20, 37), (TCellPos{2, 2}));  // 2.5 rounds to even
  EXPECT_EQ(Memo.CellRect(2, 1), (TRectD{16, 16, 24, 31}));
  Memo.Lines().SetText(Numbered(100).join(QStringLiteral("\r\n")));
  Memo.SetTopLine(10);
  EXPECT_EQ(Memo.LineRect(12), (TRectD{0, 30, 480, 45}));
  EXPECT_DOUBLE_EQ(Memo.CharFromPos(16, 30).LineNo, 12);
  EXPECT_EQ(Memo.VisibleLineCount(), 19);
  EXPECT_EQ(Memo.VisibleLineCount(9), 0);
}

// A wide character takes two cells and so does a character outside the first
// plane: the caret, the mouse and the scrolling agree on where each column is.
TEST(Geometry, WideCharactersTakeTwoCells) {
  TMemoCore Memo;
  ApplySmallView(Memo);
  Memo.Lines().SetText(QStringLiteral("a\u6F22b\r\nx\U0001F600y\r\nplain"));
  const struct {
    int Line, Col, Cell;
  } rows[] = {{0, 0, 0}, {0, 1, 1}, {0, 2, 3}, {0, 3, 4}, {0, 5, 6}, {1, 1, 1}, {1, 3, 3}, {1, 4, 4}, {2, 3, 3}};
  // Each row is checked in both directions, so at the start of a character CellOfColumn and
  // ColumnAtCell undo each other.
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.Line << ":" << row.Col);
    EXPECT_EQ(Memo.CellOfColumn(row.Line, row.Col), row.Cell);
    EXPECT_EQ(Memo.ColumnAtCell(row.Line, row.Cell), row.Col);
  }
  EXPECT_EQ(Memo.ColumnAtCell(0, 2), 1);  // the right half of the wide character is its own
  EXPECT_EQ(Memo.ColumnAtCell(1, 2), 1);  // never between the two units of a pair
  // The mouse over cell 3 of line 0 is on column 2 ("b"); on line 2 cell 3 is column 3.
  EXPECT_EQ(Memo.CellFromPos(3 * 8, 2), (TCellPos{2, 0}));
  EXPECT_EQ(Memo.CellFromPos(3 * 8, 32), (TCellPos{3, 2}));

  // Scrolling keeps the caret's cell in view.
  Memo.Lines().SetText(QString(200, QChar(0x6F22)));
  // Every wide character before column 150 adds two cells, giving 150 × 2 = 300. SetCursor must
  // move LeftCol so that this cell is in view.
  Memo.SetCursor(150, 0);
  const int Cell = Memo.CellOfColumn(0, 150);
  EXPECT_EQ(Cell, 300);
  EXPECT_GE(Cell, Memo.LeftCol());
  EXPECT_LE(Cell, Memo.LeftCol() + Memo.VisibleLineCount(0));
}

// Placing the caret, keeping it in view and hit-testing on a long line with
// wide characters read the line up to the column concerned, once per change
// of the text, not the whole line every time.
TEST(Geometry, CellsOfALongWideLineAreReadOnce) {
  TMemoCore Memo;
  ApplySmallView(Memo);
  // The first line is 60000 wide characters, which is 120000 cells. CellUnitsRead counts the units
  // read to compute cells, so the differences below bound the work done.
  Memo.Lines().SetText(QString(60000, QChar(0x6F22)) + QStringLiteral("\r\nx"));
  Memo.SetCursor(5, 0);
  const qint64 Before = Memo.CellUnitsRead();
  Memo.ScrollCaretIntoView();
  Memo.UpdateScrollBars();
  // Pixel 56 is cell 7, the right half of the wide character at column 3 (cells 6 and 7).
  EXPECT_EQ(Memo.CellFromPos(8 * 7, 2).X, 3);
  EXPECT_EQ(Memo.CellOfColumn(0, 5), 10);
  // These calls together may read at most 1000 units of a line that holds 60000.
  EXPECT_LE(Memo.CellUnitsRead() - Before, 1000);
  // Column 59000 starts at cell 118000. Ten rounds of scrolling and scroll-bar updates must stay
  // under 1000 reads in total, so each cell position is worked out once and then reused until the
  // text changes.
  Memo.SetCursor(59000, 0);
  const qint64 AtEnd = Memo.CellUnitsRead();
  for (int I = 0; I < 10; ++I) {
    Memo.ScrollCaretIntoView();
    Memo.UpdateScrollBars();
  }
  EXPECT_EQ(Memo.CellOfColumn(0, 59000), 118000);
  EXPECT_LE(Memo.CellUnitsRead() - AtEnd, 1000);
}

// The lines cover trailing blanks with a tab, an empty line, a line of only blanks, and 1000
// letters followed by 600 blanks. A line index past the end (9) gives length 0.
TEST(Geometry, TrimmedLengthReadsFromTheEnd) {
  TMemoCore Memo;
  Memo.Lines().SetText(QStringLiteral("ab  \t\r\n\r\n   \r\n") + QString(1000, u'x') + QString(600, u' '));
  for (int Line = 0; Line < 4; ++Line) EXPECT_EQ(Memo.TrimmedLength(Line), Memo.GetTrimmedLine(Line).size()) << Line;
  EXPECT_EQ(Memo.TrimmedLength(9), 0);
}

// With 10-pixel cells, 300 pixels hold exactly 30 lines. The bar shows only once the text has more
// lines than the page, but VertMax equals the line count in both cases.
TEST(Geometry, VerticalBarAppearsAtThirtyOneLines) {
  struct Case {
    int Lines;
    bool Visible;
  } const Cases[] = {{30, false}, {31, true}};
  for (const Case& C : Cases) {
    TMemoCore Memo;
    Memo.SetCellSize({8, 10});
    TViewMetrics V;
    V.Width = 400;
    V.Height = 300;  // 30 lines of 10 pixels
    Memo.SetViewMetrics(V);
    Memo.Lines().SetText(Numbered(C.Lines).join(QStringLiteral("\r\n")));
    EXPECT_EQ(Memo.ScrollBarInfo().VertVisible, C.Visible) << C.Lines;
    EXPECT_EQ(Memo.ScrollBarInfo().VertMax, C.Lines);
  }
}

TEST(Geometry, HorizontalRangeFollowsWidestLine) {
  TMemoCore Memo;
  ApplySmallView(Memo);
  Memo.Lines().SetText(QStringLiteral("short"));
  EXPECT_FALSE(Memo.ScrollBarInfo().HorzVisible);
  Memo.SetCursor(5, 0);
  TypeText(Memo, QString(70, u'x'));
  EXPECT_EQ(Memo.ScrollBarInfo().HorzMax, 75);
  EXPECT_TRUE(Memo.ScrollBarInfo().HorzVisible);
  Memo.Undo();
  EXPECT_EQ(Memo.ScrollBarInfo().HorzMax, 5);
}

// The horizontal range counts cells: a line of wide characters is twice as
// wide as its length, and the bar reaches its right end (a drag there stays).
TEST(Geometry, HorizontalRangeCountsCells) {
  TMemoCore Memo;
  ApplySmallView(Memo);  // 60 cells
  Memo.Lines().SetText(QString(200, QChar(0x6F22)) + QStringLiteral("\r\nshort"));
  Memo.SetCursor(0, 1);
  Memo.UpdateScrollBars();
  EXPECT_EQ(Memo.ScrollBarInfo().HorzMax, 400);
  // 340 + 60 visible cells = 400, the bar's right end; UpdateScrollBars must not pull LeftCol back
  // from there.
  Memo.HorzScrollChange(340);
  Memo.UpdateScrollBars();
  EXPECT_EQ(Memo.LeftCol(), 340);
  // Edits keep the widest line in cells; pairs count two cells, like a wide character.
  Memo.SetCursor(0, 1);
  // Three wide characters before "short" give 3 × 2 + 5 = 11 cells. Once the 400-cell line is
  // deleted, this line is the widest.
  TypeText(Memo, QString(3, QChar(0x6F22)));
  Memo.SetCursor(0, 0);
  Memo.Lines().Delete(0);
  Memo.UpdateScrollBars();
  EXPECT_EQ(Memo.ScrollBarInfo().HorzMax, 11);
  // Two pairs of 2 cells each plus "ab" make 4 + 2 = 6 cells.
  Memo.Lines().Put(0, QStringLiteral("\U0001F600\U0001F600ab"));
  Memo.UpdateScrollBars();
  EXPECT_EQ(Memo.ScrollBarInfo().HorzMax, 6);
}

// A click anywhere in a scrolled row, its left edge too, lands on the column
// drawn there, never inside a pair of surrogates.
TEST(Geometry, ClickInAScrolledWideLine) {
  // LeftCol is in cells and X is in pixels inside the text area. For example, LeftCol 41 at X 1 is
  // cell 41, the right half of the wide character at column 20. LeftCol 200 at X 8 is cell 201,
  // the "b" after the 200 cells of wide characters, which is column 101.
  TMemoCore Memo;
  ApplySmallView(Memo);
  struct Case {
    QString Text;
    int LeftCol;
    double X;
    int Column;
  } const Cases[] = {
      {QString(100, QChar(0x6F22)) + QStringLiteral("abc"), 40, 1, 20},
      {QString(100, QChar(0x6F22)) + QStringLiteral("abc"), 40, 16, 21},
      {QString(100, QChar(0x6F22)) + QStringLiteral("abc"), 41, 1, 20},
      {QString(100, QChar(0x6F22)) + QStringLiteral("abc"), 190, 1, 95},
      {QString(100, QChar(0x6F22)) + QStringLiteral("abc"), 200, 8, 101},
      {QStringLiteral("\U0001F600").repeated(60), 41, 1, 40},
      {QStringLiteral("\U0001F600").repeated(60), 40, 1, 40},
      {QStringLiteral("\U0001F600").repeated(60), 40, 16, 42},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.LeftCol << " " << C.X);
    Memo.Lines().SetText(C.Text);
    Memo.SetLeftCol(C.LeftCol);
    // LeftCol plus the returned X gives the column. With LeftCol 40 and X 1, cell 40 is column 20,
    // so CellFromPos returns X = -20.
    EXPECT_EQ(Memo.LeftCol() + Memo.CellFromPos(C.X, 2).X, C.Column);
  }
}

TEST(Geometry, CaretScrolledIntoView) {
  TMemoCore Memo;
  ApplySmallView(Memo);
  Memo.Lines().SetText(Numbered(1000).join(QStringLiteral("\r\n")));
  Memo.SetCursor(0, 200);
  EXPECT_EQ(Memo.TopLine(), 181);  // line 200 is the last whole visible line
  // A caret line above the top line makes that line the new top line, with no margin.
  Memo.SetCurY(150);
  EXPECT_EQ(Memo.TopLine(), 150);
  // Column 70 lies past the 60 visible cells, so LeftCol moves; going back to column 0 scrolls all
  // the way left.
  Memo.SetCurX(70);
  EXPECT_GT(Memo.LeftCol(), 0);
  Memo.SetCurX(0);
  EXPECT_EQ(Memo.LeftCol(), 0);
}

TEST(Geometry, TopLineSetter) {
  TMemoCore Memo;
  ApplySmallView(Memo);
  Memo.Lines().SetText(Numbered(100).join(QStringLiteral("\r\n")));
  // The top line is clamped to the range 0 to 100 + 1 - 19 = 82, the highest top that keeps the
  // view full.
  Memo.SetTopLine(-3);
  EXPECT_EQ(Memo.TopLine(), 0);
  Memo.SetTopLine(95);
  EXPECT_EQ(Memo.TopLine(), 100 + 1 - 19);
  Memo.SetTopLine(40);
  EXPECT_EQ(Memo.TopLine(), 40);
  Memo.VertScrollChange(12.4);
  EXPECT_EQ(Memo.TopLine(), 12);
}

// Whatever shrinks the text beneath a scrolled view, the view comes back
// within it: the top line and left column stay inside the text, the caret shows.
TEST(Geometry, ViewStaysWithinAShrunkText) {
  const QString Long = QString(200, u'x');
  struct TCase {
    const char* Name;
    std::function<void(TMemoCore&)> Shrink;
  };
  const TCase Cases[] = {
      {"set lines", [](TMemoCore& M) { M.SetLines(QStringList{"a", "b"}); }},
      {"set text", [](TMemoCore& M) { M.Lines().SetText(QStringLiteral("a\r\nb")); }},
      {"delete range", [](TMemoCore& M) { M.Lines().DeleteRange(2, M.Lines().Count() - 2); }},
      {"replace all", [](TMemoCore& M) {
         // The selection runs from the start of the text to the caret, so fdoSelection limits the
         // replacement to the whole text.
         M.SetSelectionRange(0, 0, 210, 999);
         M.FindAndReplace(QString(200, u'x'), QStringLiteral("y"),
                          TQorFMXFindDialogOptions{} + TQorFMXFindDialogOption::fdoDown +
                              TQorFMXFindDialogOption::fdoSelection);
       }},
  };
  for (const TCase& C : Cases) {
    TMemoCore Memo;
    ApplySmallView(Memo);
    QStringList Lines = Numbered(1000);
    for (QString& L : Lines) L += Long;
    Memo.SetLines(Lines);
    Memo.SetCursor(210, 999);
    ASSERT_GT(Memo.TopLine(), 900) << C.Name;
    ASSERT_GT(Memo.LeftCol(), 100) << C.Name;
    C.Shrink(Memo);
    // After each shrink, the top line and left column must lie inside the text. The scroll bar
    // values must match them, and the caret must fit in the 20 × 60 view.
    const int Widest = Memo.Lines().MaxLength();
    EXPECT_LE(Memo.TopLine(), qMax(Memo.Lines().Count() - 1, 0)) << C.Name;
    EXPECT_LE(Memo.LeftCol(), Widest) << C.Name;
    EXPECT_EQ(Memo.ScrollBarInfo().VertValue, Memo.TopLine()) << C.Name;
    EXPECT_EQ(Memo.ScrollBarInfo().HorzValue, Memo.LeftCol()) << C.Name;
    EXPECT_GE(Memo.CurY(), Memo.TopLine()) << C.Name;
    EXPECT_LT(Memo.CurY(), Memo.TopLine() + 20) << C.Name;
    EXPECT_GE(Memo.CurX(), Memo.LeftCol()) << C.Name;
    EXPECT_LT(Memo.CurX(), Memo.LeftCol() + 60) << C.Name;
  }
}

TEST(Geometry, UndoOfALargePasteWhileScrolledShowsTheText) {
  TMemoCore Memo;
  ApplySmallView(Memo);
  Load(Memo, {"begin", "end."});
  Memo.SetCursor(0, 1);
  Memo.SetSelection(Numbered(3000).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  ASSERT_GT(Memo.TopLine(), 2900);
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "begin|end.");
  EXPECT_EQ(Memo.TopLine(), 0);
  Memo.InsertChar(u'a');
  Memo.InsertChar(u'b');
  EXPECT_EQ(Dump(Memo), "begin|abend.");
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "begin|end.");
}

TEST(Bookmarks, SlotsAndErrors) {
  TMemoCore Memo;
  Memo.Lines().SetText(Numbered(50).join(QStringLiteral("\r\n")));
  // The lambda returns the EMemoError message, or "no error" when nothing throws.
  auto Message = [](const std::function<void()>& F) {
    try {
      F();
    } catch (const EMemoError& E) {
      return std::string(E.what());
    }
    return std::string("no error");
  };
  // Slots run from 0 to 9, and line indexes must lie inside the text. A line index of -1 passed to
  // SetBookmark is accepted without error.
  EXPECT_EQ(Message([&] { Memo.SetBookmarks(10, 1); }), "Invalid bookmark index");
  EXPECT_EQ(Message([&] { Memo.GotoBookmark(-1); }), "Invalid bookmark index");
  EXPECT_EQ(Message([&] { Memo.GetBookmarks(10); }), "Invalid bookmark index");
  EXPECT_EQ(Message([&] { Memo.SetBookmark(50, true); }), "Invalid line index for bookmark");
  EXPECT_EQ(Message([&] { Memo.SetBookmark(-5, true); }), "Invalid line index for bookmark");
  EXPECT_EQ(Message([&] { Memo.SetBookmarkIndex(-1, 2); }), "Invalid line index for bookmark");
  EXPECT_EQ(Message([&] { Memo.SetBookmark(-1, true); }), "no error");

  Memo.SetBookmarks(3, 7);
  EXPECT_TRUE(Memo.GetBookmark(7));
  EXPECT_EQ(Memo.GetBookmarkIndex(7), -1);
  Memo.SetBookmarks(3, 9);
  EXPECT_FALSE(Memo.GetBookmark(7));
  EXPECT_TRUE(Memo.GetBookmark(9));
  EXPECT_EQ(Memo.BookmarkCount(), 1);
  Memo.ClearBookmarks();
  EXPECT_FALSE(Memo.HasBookmarks());
  EXPECT_EQ(Memo.BookmarkCount(), 0);

  Memo.SetBookmarks(2, 40);
  Memo.SetBookmarks(0, 1);
  Memo.Lines().SetText(Numbered(30).join(QStringLiteral("\r\n")));
  EXPECT_EQ(Memo.GetBookmarks(2), 40);
  EXPECT_EQ(Message([&] { Memo.ClearBookmarks(); }), "Invalid line index for bookmark");
  EXPECT_EQ(Memo.GetBookmarks(0), -1);
  EXPECT_EQ(Memo.GetBookmarks(2), 40);
}

TEST(Bookmarks, MarksMoveWithTheirLines) {
  TMemoCore Memo;
  Load(Memo, Numbered(10));
  Memo.SetBookmarks(1, 5);
  Memo.SetBookmarkIndex(3, 4);
  Memo.Lines().Insert(0, QStringLiteral("new"));
  EXPECT_TRUE(Memo.GetBookmark(6));
  EXPECT_FALSE(Memo.GetBookmark(5));
  EXPECT_EQ(Memo.GetBookmarkIndex(4), 4);
  EXPECT_EQ(Memo.GetBookmarks(1), 5);
}

TEST(Bookmarks, GotoOnShortText) {
  TMemoCore Memo;
  ApplySmallView(Memo);
  Load(Memo, Numbered(10));
  // Ten lines fit in a 20-row page, so the jump leaves the top line at 0 and puts the caret at
  // column 0.
  Memo.SetBookmarks(0, 6);
  Memo.SetCursor(3, 2);
  Memo.GotoBookmark(0);
  EXPECT_EQ(Memo.CurY(), 6);
  EXPECT_EQ(Memo.CurX(), 0);
  EXPECT_EQ(Memo.TopLine(), 0);
}

TEST(Breakpoints, SetClearAndOutOfRange) {
  TMemoCore Memo;
  Load(Memo, Numbered(5));
  // Breakpoints on lines -1 and 5, outside the 5-line text, are ignored, so only one line property
  // is stored.
  Memo.SetBreakPoint(2, true);
  Memo.SetBreakPoint(-1, true);
  Memo.SetBreakPoint(5, true);
  EXPECT_TRUE(Memo.GetBreakPoint(2));
  EXPECT_FALSE(Memo.GetBreakPoint(-1));
  EXPECT_FALSE(Memo.GetBreakPoint(5));
  EXPECT_EQ(Memo.Lines().LinePropCount(), 1);
  Memo.ClearBreakpoints();
  EXPECT_FALSE(Memo.GetBreakPoint(2));
}

TEST(Defaults, NewControl) {
  TMemoCore Memo;
  EXPECT_EQ(Memo.UndoLimit(), 100);
  EXPECT_EQ(Memo.TabSize(), 4);
  EXPECT_EQ(Memo.RightMargin(), 80);
  EXPECT_EQ(Memo.LineSpacing(), 2);
  EXPECT_TRUE(Memo.ShowRightMargin());
  EXPECT_TRUE(Memo.AutoIndent());
  EXPECT_TRUE(Memo.AutoExpand());
  EXPECT_TRUE(Memo.DelErase());
  EXPECT_TRUE(Memo.UrlAware());
  EXPECT_TRUE(Memo.UseStyler());
  EXPECT_EQ(Memo.ActiveLine(), -1);
  EXPECT_TRUE(Memo.ActiveLineSettings().ActiveLineAtCursor());
  EXPECT_EQ(Memo.Gutter().DigitCount(), 4);
  EXPECT_EQ(Memo.Gutter().LineNumberStart(), 1);
  EXPECT_TRUE(Memo.Gutter().ShowLineNumbers());
  for (int Slot = 0; Slot < 10; ++Slot) EXPECT_EQ(Memo.GetBookmarks(Slot), -1);
  // SetVersion is ignored: Version keeps its fixed value.
  Memo.SetVersion(QStringLiteral("9"));
  EXPECT_EQ(Memo.Version(), QStringLiteral("1.5.2.5"));
}

}  // namespace
