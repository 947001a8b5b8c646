// The painter and the highlighter wiring: offscreen renders checked by pixel
// colour, the gutter's labels, and which edits lower the highlighter's watermark.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "editor/ElementStyle.h"
#include "editor/LanguageStylers.h"
#include "editor/MemoPainter.h"
#include "editor/QorFMXMemo.h"
#include "editor/StylerTables.h"
#include "MemoTestUtil.h"

namespace {

constexpr TAlphaColor KeywordColor = 0xFFE00000;
constexpr TAlphaColor CommentColor = 0xFF00B000;
constexpr TAlphaColor HighlightBk = 0xFFFFE000;

// A model with a Pascal styler in loud colours and a painter that renders
// into an image; gutter hidden, so control x = image x.
class PainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Styler = new TQorFMXMemoPascalStyler(&Owner);
    for (int I = 0; I < Styler->AllStyles().Count(); ++I) {
      TElementStyle* Item = Styler->AllStyles()[I];
      if (Item->StyleType() == stKeyword) {
        Item->SetFontColor(KeywordColor);
        TElementFont F = Item->Font();
        F.Style = 0;
        Item->SetFont(F);
      }
    }
    Styler->SetCommentStyle({CommentColor, 0, 0});
    Styler->SetHighlightStyle({TAlphaColors::Black, HighlightBk, 0});
    Memo.SetSyntaxStyles(Styler);
    Memo.SetUrlAware(false);
    Memo.SetShowRightMargin(false);
    const QFont Font(QStringLiteral("DejaVu Sans Mono"), 12);
    Painter.SetFont(Font);
    const QFontMetricsF M(Font);
    Memo.SetCellSize({M.horizontalAdvance(QLatin1Char('W')), M.height() + 2});
    TViewMetrics V;
    V.Width = 400;
    V.Height = 20 * Memo.CellSize().H;
    Memo.SetViewMetrics(V);
  }

  QImage Render(bool AFocused = true) {
    QImage Image(400, static_cast<int>(20 * Memo.CellSize().H), QImage::Format_ARGB32);
    Image.fill(Qt::magenta);
    QPainter P(&Image);
    const TRectD T = Memo.GetTextRect();
    Painter.PaintText(P, QRectF(T.Left, T.Top, T.Width(), T.Height()), AFocused);
    return Image;
  }

  // Cells [ACol, ACol + ALen) of visible row ARow.
  QRect Cells(int ARow, int ACol, int ALen) const {
    const TCellSize C = Memo.CellSize();
    return QRectF((ACol - Memo.LeftCol()) * C.W, ARow * C.H, ALen * C.W, C.H).toAlignedRect();
  }

  static int Count(const QImage& AImage, const QRect& ARect, TAlphaColor AColor) {
    int N = 0;
    for (int Y = ARect.top(); Y <= ARect.bottom(); ++Y)
      for (int X = ARect.left(); X <= ARect.right(); ++X)
        if (AImage.rect().contains(X, Y) && AImage.pixel(X, Y) == AColor) ++N;
    return N;
  }
  // Pixels that are neither background nor the given colour: text in another colour.
  static int Others(const QImage& AImage, const QRect& ARect, TAlphaColor AColor, TAlphaColor ABk) {
    int N = 0;
    for (int Y = ARect.top(); Y <= ARect.bottom(); ++Y)
      for (int X = ARect.left(); X <= ARect.right(); ++X) {
        const QColor C = QColor::fromRgba(AImage.pixel(X, Y));
        if (AImage.pixel(X, Y) == AColor || AImage.pixel(X, Y) == ABk) continue;
        // Anti-aliased edges blend towards the background; a foreign hue is what counts.
        const QColor Want = QColor::fromRgba(AColor);
        if (C.hue() != -1 && Want.hue() != -1 && std::abs(C.hue() - Want.hue()) < 20) continue;
        if (C.hue() == -1 && Want.hue() == -1) continue;
        ++N;
      }
    return N;
  }

  QObject Owner;
  TQorFMXMemoCustomStyler* Styler = nullptr;
  TMemoCore Memo;
  TMemoPainter Painter{Memo};
};

TEST_F(PainterTest, KeywordAndCommentPixelsTakeTheirColours) {
  memotest::Load(Memo, {QStringLiteral("begin { note } end")});
  const QImage Image = Render();
  EXPECT_GT(Count(Image, Cells(0, 0, 5), KeywordColor), 5);        // begin
  EXPECT_EQ(Count(Image, Cells(0, 0, 5), CommentColor), 0);
  EXPECT_GT(Count(Image, Cells(0, 8, 4), CommentColor), 5);        // note
  EXPECT_EQ(Count(Image, Cells(0, 6, 8), KeywordColor), 0);
  EXPECT_GT(Count(Image, Cells(0, 15, 3), KeywordColor), 5);       // end
  EXPECT_EQ(Count(Image, Cells(1, 0, 10), TAlphaColors::White), Cells(1, 0, 10).width() * Cells(1, 0, 10).height());
}

// Two wide characters take four cells: the "x" after them is drawn in the
// fifth cell, where the caret and the mouse put column 2.
TEST_F(PainterTest, WideCharactersAdvanceTwoCells) {
  memotest::Load(Memo, {QStringLiteral("\u6F22\u6F22x")});
  const QImage Image = Render();
  auto Ink = [&](const QRect& ARect) {
    return ARect.width() * ARect.height() - Count(Image, ARect, TAlphaColors::White);
  };
  EXPECT_GT(Ink(Cells(0, 4, 1)), 0);
  EXPECT_EQ(Ink(Cells(0, 5, 3)), 0);
  EXPECT_EQ(Memo.CellOfColumn(0, 2), 4);
}

// Rows of long lines with wide characters: a repaint measures the cells of
// each row only to the right edge, not the whole line.
TEST_F(PainterTest, WideRowsAreMeasuredToTheRightEdge) {
  QStringList Lines;
  for (int I = 0; I < 20; ++I) Lines << QString(30000, QChar(0x6F22)) + QStringLiteral(" begin");
  memotest::Load(Memo, Lines);
  for (const int Left : {0, 41}) {
    SCOPED_TRACE(Left);
    Memo.SetLeftCol(Left);
    const qint64 Before = Memo.CellUnitsRead();
    Render();
    EXPECT_LE(Memo.CellUnitsRead() - Before, 20 * 512);
  }
}

// A line of 8,000,000 characters: a repaint at its start, in its middle and
// near its end styles and reads about one screen of columns plus at most two
// chunks walked for their state, not the whole line; the colours are right.
TEST_F(PainterTest, RepaintOfAHugeLineStylesOnlyWhatIsVisible) {
  const int N = 8000000;
  QString Huge;
  Huge.reserve(N);
  Huge += QStringLiteral("begin { note } ");
  while (Huge.size() < N - 20) Huge += QStringLiteral("x := 1; begin end; ");
  memotest::Load(Memo, {Huge, QStringLiteral("begin")});
  TMemoHighlighter& H = Painter.Highlight().Sync();
  // Per row: the visible chunk and the one before it, the last chunk and the one before it.
  const qint64 Bound = 2 * (4 * TMemoHighlighter::LongLineChunk + TMemoHighlighter::StyleLookBack + 200);
  for (const int Left : {0, N / 2 + 3, N - 30}) {
    SCOPED_TRACE(Left);
    Memo.SetLeftCol(Left);
    ASSERT_EQ(Memo.LeftCol(), Left);
    H.ResetCounters();
    const QImage Image = Render();
    EXPECT_LE(H.Counters().Walked + H.Counters().Styled, Bound);
    EXPECT_LE(H.Counters().Styled, 2 * (TMemoHighlighter::StyleLookBack + 200));
  }
  Memo.SetLeftCol(0);
  const QImage Image = Render();
  EXPECT_GT(Count(Image, Cells(0, 0, 5), KeywordColor), 5);   // begin
  EXPECT_GT(Count(Image, Cells(0, 8, 4), CommentColor), 5);   // note
  EXPECT_GT(Count(Image, Cells(1, 0, 5), KeywordColor), 5);   // the next line's begin
}

// A comment opened on line 3 and closed on line 50 paints lines 4 to 49 in the
// comment colour when the first row shown is line 30, however the view got there.
TEST_F(PainterTest, CommentAboveTheTopRowColoursTheRowsBelow) {
  QStringList Lines;
  for (int I = 1; I <= 80; ++I) Lines << QStringLiteral("begin x := %1; end").arg(I);
  Lines[2] = QStringLiteral("begin {");
  Lines[49] = QStringLiteral("end } begin");
  memotest::Load(Memo, Lines);
  for (const char* Route : {"direct", "scrolled"}) {
    SCOPED_TRACE(Route);
    if (QByteArray(Route) == "scrolled") {
      Memo.VertScrollChange(0);
      Render();
      Memo.VertScrollChange(60);
      Render();
    }
    Memo.VertScrollChange(29);
    ASSERT_EQ(Memo.TopLine(), 29);
    const QImage Image = Render();
    for (int Row = 0; Row < 20; ++Row) {
      const int Line = 29 + Row;  // 0-based; line 50 is index 49
      const QRect R = Cells(Row, 0, 5);
      if (Line < 49) {
        EXPECT_GT(Count(Image, R, CommentColor), 5) << Line;
        EXPECT_EQ(Count(Image, R, KeywordColor), 0) << Line;
      } else {
        EXPECT_EQ(Count(Image, R, CommentColor), 0) << Line;
      }
    }
  }
}

// Cached line-start states below an edit are not trusted: removing the
// opening brace repaints the rows below as code.
TEST_F(PainterTest, AnEditAboveTheViewRecolours) {
  QStringList Lines;
  for (int I = 0; I < 120; ++I) Lines << QStringLiteral("begin");
  Lines[1] = QStringLiteral("{");
  memotest::Load(Memo, Lines);
  Memo.VertScrollChange(90);
  QImage Image = Render();
  EXPECT_GT(Count(Image, Cells(0, 0, 5), CommentColor), 5);
  Memo.SetCursor(1, 1);
  Memo.BackspaceChar();
  ASSERT_EQ(Memo.Lines()[1], QString());
  Memo.VertScrollChange(90);
  Image = Render();
  EXPECT_EQ(Count(Image, Cells(0, 0, 5), CommentColor), 0);
  EXPECT_GT(Count(Image, Cells(0, 0, 5), KeywordColor), 5);
  Memo.Undo();
  Memo.VertScrollChange(90);
  Image = Render();
  EXPECT_GT(Count(Image, Cells(0, 0, 5), CommentColor), 5);
}

// Selected text over a run with a background of its own keeps that
// background; the rest of the selection takes the selection colour.
TEST_F(PainterTest, SelectionOverARunWithItsOwnBackground) {
  memotest::Load(Memo, {QStringLiteral("abc xx abc")});
  Memo.SetHighlightText(QStringLiteral("abc"));
  Memo.SetSelectionRange(0, 0, 10, 0);
  const QImage Image = Render();
  const TAlphaColor Sel = Memo.GetSelectionColor();
  for (int Col : {0, 1, 2, 7, 8, 9}) EXPECT_EQ(Image.pixel(Cells(0, Col, 1).center().x(), 0), HighlightBk) << Col;
  for (int Col : {4, 5}) EXPECT_EQ(Image.pixel(Cells(0, Col, 1).center().x(), 0), Sel) << Col;
  // Unfocused with HideSelection: the selection is not drawn, the occurrences are.
  Memo.SetHideSelection(true);
  const QImage Hidden = Render(false);
  EXPECT_EQ(Hidden.pixel(Cells(0, 4, 1).center().x(), 0), TAlphaColors::White);
  EXPECT_EQ(Hidden.pixel(Cells(0, 0, 1).center().x(), 0), HighlightBk);
  // On a band the occurrences keep their background; the rest takes the band.
  memotest::Load(Memo, {QString(), QStringLiteral("abc xx abc")});
  Memo.SetShowBands(true);
  const QImage Banded = Render();
  EXPECT_EQ(Banded.pixel(Cells(1, 0, 1).center().x(), Cells(1, 0, 1).top() + 2), HighlightBk);
  EXPECT_EQ(Banded.pixel(Cells(1, 4, 1).center().x(), Cells(1, 0, 1).top() + 2), Memo.GetBandColor());
}

// A column block covers the same cells on every line, whatever wide
// characters stand before it.
TEST_F(PainterTest, BlockSelectionCoversTheSameCellsOnEveryLine) {
  memotest::Load(Memo, {QString::fromUtf8("中中ab"), QStringLiteral("abcdef")});
  Memo.SetSelectionMode(TSelectionMode::smBlock);
  Memo.SetSelectionRange(1, 0, 4, 1);  // cells 2 to 4
  const QImage Image = Render();
  const TAlphaColor Sel = Memo.GetSelectionColor();
  auto At = [&](int ALine, int ACell) {
    const QRect R = Cells(ALine, ACell, 1);
    return Image.pixel(R.center().x(), R.top() + 1);
  };
  for (int Line : {0, 1}) {
    SCOPED_TRACE(Line);
    EXPECT_NE(At(Line, 1), Sel);
    EXPECT_EQ(At(Line, 2), Sel);
    EXPECT_EQ(At(Line, 3), Sel);
    EXPECT_NE(At(Line, 4), Sel);
  }
}

// Row backgrounds: bands on odd lines, the active line, breakpoints.
TEST_F(PainterTest, RowBackgrounds) {
  memotest::Load(Memo, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
  Memo.SetShowBands(true);
  Memo.SetBreakPoint(3, true);
  Memo.ActiveLineSettings().SetShowActiveLine(true);
  Memo.SetCursor(0, 2);
  const QImage Image = Render();
  const int X = Cells(0, 20, 1).center().x();
  auto RowPixel = [&](int ARow) { return Image.pixel(X, Cells(ARow, 0, 1).center().y()); };
  EXPECT_EQ(RowPixel(0), TAlphaColors::White);
  EXPECT_EQ(RowPixel(1), Memo.GetBandColor());
  EXPECT_EQ(RowPixel(2), Memo.GetActiveLineColor());
  EXPECT_EQ(RowPixel(3), Memo.GetBreakLineColor());
}

TEST_F(PainterTest, GutterLabelsEveryLineNumberAtAndOnTheCaretLine) {
  QStringList Lines;
  for (int I = 0; I < 20; ++I) Lines << QStringLiteral("x");
  memotest::Load(Memo, Lines);
  Memo.Gutter().SetLineNumberAt(5);
  Memo.SetCursor(0, 6);  // number 7
  QStringList Shown;
  for (int L = 0; L < 16; ++L)
    if (const QString S = Painter.GutterLabel(L); !S.isEmpty()) Shown << S;
  EXPECT_EQ(Shown.join(u' ').toStdString(), "5 7 10 15");
  Memo.Gutter().SetShowLeadingZeros(true);
  Memo.Gutter().SetNumberSuffix(QStringLiteral(":"));
  EXPECT_EQ(Painter.GutterLabel(9).toStdString(), "0010:");
  EXPECT_EQ(TMemoPainter::FormatLineNumber(Memo.Gutter(), 123456).toStdString(), "123456");
  // A numbered bookmark draws its digit in white; later numbers keep the gutter colour.
  constexpr TAlphaColor NumberColor = 0xFFC00000;
  Memo.Gutter().SetFontColor(NumberColor);
  Memo.Gutter().SetLineNumberAt(1);
  Memo.Gutter().SetShowLeadingZeros(false);
  Memo.SetBookmark(2, true);
  Memo.SetBookmarkIndex(2, 3);
  Memo.SetBreakPoint(2, true);
  const double H = Memo.CellSize().H;
  QImage Image(60, static_cast<int>(H * 30), QImage::Format_ARGB32);
  Image.fill(Qt::magenta);
  {
    QPainter P(&Image);
    Painter.PaintGutter(P, QRectF(0, 0, 60, H * 30));
  }
  const double Mark = TMemoPainter::MarkSize(H);
  const QRect Bookmark = QRectF(60 - 3 - Mark, 2 * H + (H - Mark) / 2, Mark, Mark).toAlignedRect();
  int Light = 0;  // the digit is small and anti-aliased: count near-white pixels
  for (int Y = Bookmark.top(); Y <= Bookmark.bottom(); ++Y)
    for (int X = Bookmark.left(); X <= Bookmark.right(); ++X)
      if (qGray(Image.pixel(X, Y)) > 160) ++Light;
  EXPECT_GT(Light, 2);
  EXPECT_GT(Count(Image, Bookmark, TMemoPainter::BookmarkColor), 0);
  const QRect Number4 = QRectF(0, 3 * H, 30, H).toAlignedRect();
  EXPECT_GT(Count(Image, Number4, NumberColor), 0);
  EXPECT_EQ(Count(Image, Number4, TAlphaColors::White), 0);
  // Rows past the last line stay empty.
  EXPECT_EQ(Count(Image, QRectF(0, 25 * H, 60, H).toAlignedRect(), NumberColor), 0);
}

// Only the visible columns are drawn, each in the colour of its place in the line.
TEST_F(PainterTest, ScrolledColumnsKeepTheirColours) {
  QString Line = QStringLiteral("x { y } ") + QString(3000, u'a') + QStringLiteral(" begin { c");
  memotest::Load(Memo, {Line, QStringLiteral("end } end")});
  Memo.SetLeftCol(3009);
  const QImage Image = Render();
  EXPECT_GT(Count(Image, Cells(0, 3009, 5), KeywordColor), 5);
  EXPECT_GT(Count(Image, Cells(0, 3017, 1), CommentColor), 2);
  Memo.SetLeftCol(0);
  const QImage Start = Render();
  EXPECT_GT(Count(Start, Cells(1, 0, 3), CommentColor), 5);  // the comment opened far right goes on
  EXPECT_GT(Count(Start, Cells(1, 6, 3), KeywordColor), 5);
}

// Every kind of text change lowers the highlighter's watermark to the first
// line it touched; scrolling keeps the cached states.
TEST(MemoHighlight, TextChangesLowerTheWatermark) {
  QObject Owner;
  auto* Styler = new TQorFMXMemoPascalStyler(&Owner);
  TMemoCore Memo;
  memotest::ApplySmallView(Memo);
  TMemoHighlight Highlight(Memo);
  Memo.SetSyntaxStyles(Styler);
  QStringList Lines;
  for (int I = 0; I < 200; ++I) Lines << QStringLiteral("line %1  ").arg(I);
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("a.pas"));
  struct TCase {
    const char* Name;
    std::function<void()> Edit;
    int Watermark;
  };
  const std::vector<TCase> Cases = {
      {"type", [&] { Memo.SetCursor(2, 40); Memo.InsertChar(u'x'); }, 40},
      {"new line", [&] { Memo.SetCursor(0, 30); Memo.InsertNewLine(); }, 30},
      {"delete line", [&] { Memo.SetCursor(0, 50); Memo.DeleteLine(); }, 50},
      {"paste", [&] { Memo.SetCursor(0, 60); Memo.SetSelection(QStringLiteral("a\r\nb")); }, 60},
      {"undo", [&] { Memo.SetCursor(0, 70); Memo.InsertChar(u'x'); Memo.Undo(); }, 70},
      {"store put", [&] { Memo.Lines().Put(80, QStringLiteral("x")); }, 80},
      {"store delete", [&] { Memo.Lines().DeleteRange(90, 2); }, 90},
      {"save trims", [&] { Memo.SetCursor(0, 100); Memo.Lines().SaveToFile(File); }, 0},
      {"clear", [&] { Memo.Clear(); }, 0},
      {"load", [&] { Memo.Lines().LoadFromFile(File); }, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    memotest::Load(Memo, Lines);
    Highlight.Sync().GetLineStartState(150);
    ASSERT_GT(Highlight.Highlighter().Watermark(), 150);
    if (QByteArray(C.Name) == "undo") {
      Memo.SetCursor(0, 70);
      Memo.InsertChar(u'x');
      Highlight.Highlighter().GetLineStartState(150);
      Memo.Undo();
    } else {
      C.Edit();
    }
    EXPECT_EQ(Highlight.Highlighter().Watermark(), C.Watermark);
  }

  memotest::Load(Memo, Lines);
  Highlight.Sync().GetLineStartState(150);
  TStyle State;
  ASSERT_TRUE(Memo.GetCachedStyle(140, State));
  Memo.VertScrollChange(120);
  Memo.VertScrollChange(0);
  Memo.PageMove(1, false);
  EXPECT_TRUE(Memo.GetCachedStyle(140, State));
  EXPECT_GT(Highlight.Highlighter().Watermark(), 150);
}

// Setting SyntaxStyles, even to the same styler, drops the cached states and repaints.
TEST(MemoHighlight, SettingTheStylerDropsStatesAndRepaints) {
  QObject Owner;
  auto* Styler = new TQorFMXMemoPascalStyler(&Owner);
  TQorFMXMemo Memo;
  Memo.SetSyntaxStyles(Styler);
  QStringList Lines;
  for (int I = 0; I < 100; ++I) Lines << QStringLiteral("begin");
  Memo.SetLines(Lines);
  TMemoHighlighter& H = Memo.Painter().Highlight().Sync();
  H.GetLineStartState(80);
  ASSERT_GT(H.Watermark(), 80);
  const int Repaints = Memo.RepaintCount;
  Memo.SetSyntaxStyles(Styler);
  EXPECT_EQ(H.Watermark(), 0);
  EXPECT_GT(Memo.RepaintCount, Repaints);
  // A styler destroyed while in use is dropped; painting goes on plainly.
  delete Styler;
  EXPECT_EQ(Memo.SyntaxStyles(), nullptr);
  Memo.resize(300, 200);
  EXPECT_FALSE(Memo.grab().isNull());
}

}  // namespace
