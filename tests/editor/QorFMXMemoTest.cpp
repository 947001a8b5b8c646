// The editor control widget: gutter, scroll bars, context menu, actions, colours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMenu>
#include <QScrollBar>

#include "editor/QorFMXMemo.h"

namespace {

QString Numbered(int ACount) {
  QStringList R;
  for (int I = 0; I < ACount; ++I) R << QStringLiteral("line %1").arg(I);
  return R.join(QStringLiteral("\r\n"));
}

// Tags 1 to 9 map to the captions in array order, so Captions[Tag - 1] is the caption for each
// tag; tags 0 and 10 lie outside that range and must give null.
TEST(QorFMXMemo, ContextMenuItemsByTag) {
  TQorFMXMemo Memo;
  const char* Captions[] = {"Redo", "Undo", "Cut", "Copy", "Paste", "Select Word", "Select All",
                            "Delete Selection", "Delete Line"};
  for (int Tag = 1; Tag <= 9; ++Tag) {
    QAction* Item = Memo.GetContextMenuItem(Tag);
    ASSERT_NE(Item, nullptr) << Tag;
    EXPECT_EQ(Item->text().toStdString(), Captions[Tag - 1]);
  }
  EXPECT_EQ(Memo.GetContextMenuItem(0), nullptr);
  EXPECT_EQ(Memo.GetContextMenuItem(10), nullptr);
}

// Cut, Copy, Paste, Undo and Redo carry icons of their own, drawn to read on
// the menu's background: light strokes on a dark menu, grey ones on a light one.
TEST(QorFMXMemo, ContextMenuIconsSuitTheTheme) {
  TQorFMXMemo Memo;
  // Scans every pixel and keeps the first one with a strictly higher alpha; it starts from
  // transparent, so an empty or fully transparent image yields alpha 0 and fails the check below.
  auto Stroke = [](const QImage& AImage) {  // the most opaque pixel's colour
    QColor Best(Qt::transparent);
    for (int Y = 0; Y < AImage.height(); ++Y)
      for (int X = 0; X < AImage.width(); ++X)
        if (const QColor C = AImage.pixelColor(X, Y); C.alpha() > Best.alpha()) Best = C;
    return Best;
  };
  // Each pair is a menu background and whether its icon strokes must be light, meaning lightness
  // above 128: a dark window needs light strokes, a light window needs grey ones.
  const std::pair<QColor, bool> Themes[] = {{QColor(0x2B, 0x2B, 0x2B), true}, {QColor(0xF0, 0xF0, 0xF0), false}};
  for (const auto& [Window, LightStroke] : Themes) {
    SCOPED_TRACE(Window.name().toStdString());
    QPalette Palette = Memo.MemoContext()->palette();
    Palette.setColor(QPalette::Window, Window);
    Memo.MemoContext()->setPalette(Palette);
    // Called after the palette change, so the icons checked below must reflect the background just
    // set, not the previous theme's.
    Memo.PrepareContextMenu();
    std::vector<QImage> Images;
    for (int Tag = 1; Tag <= 5; ++Tag) {
      const QIcon Icon = Memo.GetContextMenuItem(Tag)->icon();
      ASSERT_FALSE(Icon.isNull()) << Tag;
      Images.push_back(Icon.pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32));
      const QColor C = Stroke(Images.back());
      EXPECT_GT(C.alpha(), 128) << Tag;
      EXPECT_EQ(C.lightness() > 128, LightStroke) << Tag;
    }
    // Compares every pair among the five icons, so no two commands may share the same drawing.
    for (size_t I = 0; I < Images.size(); ++I)
      for (size_t J = I + 1; J < Images.size(); ++J) EXPECT_NE(Images[I], Images[J]) << I + 1 << " " << J + 1;
    for (int Tag = 6; Tag <= 9; ++Tag) EXPECT_TRUE(Memo.GetContextMenuItem(Tag)->icon().isNull()) << Tag;
  }
}

TEST(QorFMXMemo, ContextMenuCommands) {
  TQorFMXMemo Memo;
  Memo.Lines().SetText(QStringLiteral("abc"));
  Memo.PrepareContextMenu();
  // Text is set but nothing is edited or selected yet, so Undo (tag 2) and Copy (tag 4) start
  // disabled.
  EXPECT_FALSE(Memo.GetContextMenuItem(2)->isEnabled());
  EXPECT_FALSE(Memo.GetContextMenuItem(4)->isEnabled());
  // Select All (tag 7) creates a selection, and the menu is prepared again so Copy's enabled state
  // is recomputed.
  Memo.GetContextMenuItem(7)->trigger();
  Memo.PrepareContextMenu();
  EXPECT_TRUE(Memo.GetContextMenuItem(4)->isEnabled());
  // Delete Selection (tag 8) empties the only line and leaves an undo step.
  Memo.GetContextMenuItem(8)->trigger();
  EXPECT_EQ(Memo.Lines()[0], QString());
  EXPECT_TRUE(Memo.CanUndo());

  // A foreign action with data 42 is added to the same menu; the lookup at the end finds it by
  // that data, so tags come from the action data, not from a fixed list.
  QAction* Custom = Memo.MemoContext()->addAction(QStringLiteral("Mine"));
  Custom->setData(42);
  QAction* Clicked = nullptr;
  // Actions the memo does not handle itself are passed to this callback along with the menu.
  Memo.OnContextMenuItemClick = [&](TQorFMXMemo*, QMenu*, QAction* Item) { Clicked = Item; };
  Memo.ContextMenuItemClick(Custom);
  EXPECT_EQ(Clicked, Custom);
  EXPECT_EQ(Memo.GetContextMenuItem(42), Custom);
}

TEST(QorFMXMemo, GutterWidthAndVisibilityShapeTheTextArea) {
  TQorFMXMemo Memo;
  Memo.resize(400, 300);
  EXPECT_EQ(Memo.GetGutter()->objectName(), QStringLiteral("gutter"));
  // The default gutter is 50 wide, plus one separating pixel, so text starts at 51; a width of 30
  // moves it to 31.
  EXPECT_EQ(Memo.GetTextRect().Left, 51);
  Memo.SetGutterWidth(30);
  EXPECT_EQ(Memo.GetTextRect().Left, 31);
  EXPECT_EQ(Memo.GetGutterWidth(), 30);
  Memo.SetGutterVisible(false);
  // A hidden gutter reports width 0 and gives the whole viewport width to the text.
  EXPECT_EQ(Memo.GetTextRect().Left, 0);
  EXPECT_EQ(Memo.GetGutterWidth(), 0);
  EXPECT_DOUBLE_EQ(Memo.GetTextRect().Right, Memo.viewport()->width());
}

// The gutter widens for the document's largest line number in the gutter's
// font; the width setting stays the least width.
TEST(QorFMXMemo, GutterWidensForTheLargestLineNumber) {
  TQorFMXMemo Memo;
  Memo.resize(400, 300);
  Memo.Lines().SetText(Numbered(20));
  // Twenty line numbers fit in the 50-pixel setting, so the width stays at the setting.
  EXPECT_EQ(Memo.GetGutterWidth(), 50);
  Memo.Lines().SetText(Numbered(100000));
  const double Digits = QFontMetricsF(Memo.Gutter().Font()).horizontalAdvance(QStringLiteral("100000"));
  // The measured width of the six-digit number plus 2 is a lower bound for the widened gutter.
  EXPECT_GT(Memo.GetGutterWidth(), Digits + 2);
  EXPECT_EQ(Memo.GetTextRect().Left, Memo.GetGutterWidth() + 1);
  EXPECT_EQ(Memo.GetGutter()->width(), Memo.GetGutterWidth());
  const int Wide = Memo.GetGutterWidth();
  QFont Big = Memo.Gutter().Font();
  Big.setPointSizeF(Big.pointSizeF() * 2);
  Memo.Gutter().SetFont(Big);
  EXPECT_GT(Memo.GetGutterWidth(), Wide);
  // The setting keeps its value of 50 while the shown width grows; it acts only as a minimum.
  EXPECT_EQ(Memo.GutterWidthSetting(), 50);
  // A default font and a short document must shrink the gutter back to the setting.
  Memo.Gutter().SetFont(QFont());
  Memo.Lines().SetText(Numbered(20));
  EXPECT_EQ(Memo.GetGutterWidth(), 50);
}

TEST(QorFMXMemo, ScrollBarsFollowTheText) {
  TQorFMXMemo Memo;
  Memo.resize(400, 300);
  Memo.show();
  Memo.Lines().SetText(QStringLiteral("short"));
  // A single short line fits the viewport, so there is no vertical scroll range.
  EXPECT_EQ(Memo.verticalScrollBar()->maximum(), 0);
  Memo.Lines().SetText(Numbered(500));
  EXPECT_GT(Memo.verticalScrollBar()->maximum(), 400);
  // Moving the bar scrolls the view: the bar value becomes the top line.
  Memo.verticalScrollBar()->setValue(100);
  EXPECT_EQ(Memo.TopLine(), 100);
  // Moving the cursor to row 300 must scroll it into view and move the bar with it.
  Memo.SetCursor(0, 300);
  EXPECT_EQ(Memo.verticalScrollBar()->value(), Memo.TopLine());
  EXPECT_GT(Memo.TopLine(), 250);
}

// On lines with wide characters the bar counts cells: its right end shows the
// end of the widest line, and a link is found under the mouse at the left edge
// of a scrolled line, even on the right half of a wide character.
TEST(QorFMXMemo, WideLinesScrollAndHitTestInCells) {
  TQorFMXMemo Memo;
  Memo.resize(400, 300);
  Memo.show();
  Memo.Lines().SetText(QString(200, QChar(0x6F22)) + QStringLiteral("\r\nshort"));
  Memo.SetCursor(0, 1);
  QScrollBar* H = Memo.horizontalScrollBar();
  // Two hundred wide characters take 400 cells, so the range plus one page must reach at least
  // 400.
  EXPECT_GE(H->maximum() + H->pageStep(), 400);
  // Scrolling fully right sets LeftCol to the bar maximum, and the bar must keep that value.
  H->setValue(H->maximum());
  EXPECT_EQ(Memo.LeftCol(), H->maximum());
  EXPECT_EQ(H->value(), H->maximum());

  Memo.Lines().SetText(QStringLiteral("see http://example.com/") + QString(100, QChar(0x6F22)) + QStringLiteral(" end"));
  Memo.SetLeftCol(23 + 2 * 40 + 1);  // the right half of the 41st wide character, column 63
  // The point is the first text pixel, half a row down, so it hits row 0 at LeftCol; the expected
  // hand cursor means the link covers that cell.
  Memo.MouseMove(0, Memo.GetGutterWidth() + 1, Memo.CellSize().H / 2);
  EXPECT_EQ(Memo.viewport()->cursor().shape(), Qt::PointingHandCursor);
}

TEST(QorFMXMemo, GutterClickReportsRow) {
  TQorFMXMemo Memo;
  Memo.resize(400, 300);
  int Row = -1;
  QWidget* Sender = nullptr;
  Memo.OnGutterClick = [&](QWidget* S, int R) { Sender = S, Row = R; };
  // A y of 3.5 rows falls inside row 3, so rounding at a row boundary cannot change the result.
  Memo.GutterMouseDown(Memo.CellSize().H * 3 + Memo.CellSize().H / 2);
  EXPECT_EQ(Row, 3);
  EXPECT_EQ(Sender, Memo.GetGutter());
  int Dbl = -1;
  Memo.OnGutterDblClick = [&](QWidget*, int R) { Dbl = R; };
  // The double click carries no position and reports the row from the last mouse-down.
  Memo.GutterDblClick();
  EXPECT_EQ(Dbl, 3);
}

TEST(QorFMXMemo, SelectionFillFromGradientBecomesOpaque) {
  TQorFMXMemo Memo;
  QLinearGradient Gradient(0, 0, 1, 0);
  Gradient.setColorAt(0, QColor(0x10, 0x20, 0x30, 0x40));
  Gradient.setColorAt(1, Qt::white);
  // From a gradient, the first stop's colour is used with alpha forced to FF: 0x40102030 becomes
  // 0xFF102030.
  Memo.AdaptSelectionFill(QBrush(Gradient));
  EXPECT_EQ(Memo.SelectionBackGroundColor(), 0xFF102030u);
  Memo.AdaptSelectionFill(QBrush(QColor(0x11, 0x22, 0x33, 0x10)));
  EXPECT_EQ(Memo.SelectionBackGroundColor(), 0xFF112233u);
  // The adapted text colour is applied to the gutter numbers as well.
  Memo.AdaptTextColor(0xFFEEEEEE);
  EXPECT_EQ(Memo.FontColor(), 0xFFEEEEEEu);
  EXPECT_EQ(Memo.Gutter().FontColor(), 0xFFEEEEEEu);
  // Resetting restores the fixed defaults: navy selection and a black caret.
  Memo.ResetAdaptedColors();
  EXPECT_EQ(Memo.SelectionBackGroundColor(), 0xFF000080u);
  EXPECT_EQ(Memo.CaretColor(), 0xFF000000u);
}

TEST(QorFMXMemo, ActionsFollowTheirControl) {
  // The memo is on the heap so it can be deleted while the actions still point at it.
  auto* Memo = new TQorFMXMemo;
  TQorFMXMemoCopy Copy;
  TQorFMXMemoSelectAll SelectAll;
  Copy.SetMemo(Memo);
  SelectAll.SetMemo(Memo);
  SelectAll.UpdateTarget();
  EXPECT_FALSE(SelectAll.isEnabled());
  Memo->Lines().SetText(QStringLiteral("hello"));
  SelectAll.UpdateTarget();
  Copy.UpdateTarget();
  EXPECT_TRUE(SelectAll.isEnabled());
  EXPECT_FALSE(Copy.isEnabled());
  SelectAll.trigger();
  Copy.UpdateTarget();
  EXPECT_TRUE(Copy.isEnabled());
  Copy.trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
  delete Memo;
  // Deleting the memo detaches it from the actions, so they stop handling it and stay disabled.
  EXPECT_FALSE(Copy.HandlesTarget());
  Copy.trigger();  // no control: nothing happens
  SelectAll.UpdateTarget();
  EXPECT_FALSE(SelectAll.isEnabled());
}

TEST(QorFMXMemo, PasteReplacesSelectionAndUndoes) {
  TQorFMXMemo Memo;
  Memo.Lines().SetText(QStringLiteral("one two"));
  QGuiApplication::clipboard()->setText(QStringLiteral("a\nb"));
  Memo.SetSelectionRange(4, 0, 7, 0);
  Memo.PasteFromClipboard();
  EXPECT_EQ(Memo.Lines().ToStringList(), (QStringList{"one a", "b"}));
  // One undo reverts the whole paste, including the line split.
  Memo.Undo();
  EXPECT_EQ(Memo.Lines().ToStringList(), (QStringList{"one two"}));
}

TEST(QorFMXMemo, FontSetsCellSize) {
  TQorFMXMemo Memo;
  QFont Font = TQorFMXMemo::DefaultFont();
  Font.setPointSize(20);
  const double Before = Memo.CellSize().H;
  Memo.SetFont(Font);
  EXPECT_GT(Memo.CellSize().H, Before);
  EXPECT_GT(Memo.CellSize().W, 0);
  const double H = Memo.CellSize().H;
  // Spacing 6 must add exactly 4 to the height from before, so height depends additively on
  // spacing, not on the font alone.
  Memo.SetLineSpacing(6);
  EXPECT_DOUBLE_EQ(Memo.CellSize().H, H + 4);
}

}  // namespace

namespace {

TEST(QorFMXMemo, CaretShowsOnlyWithFocusAndFollowsTheCaret) {
  TQorFMXMemo Memo;
  Memo.resize(400, 300);
  Memo.Lines().SetText(QStringLiteral("abc\r\ndef"));
  // Updating the caret of a hidden, unfocused memo must leave it invisible.
  Memo.UpdateCaret(true);
  EXPECT_FALSE(Memo.CaretVisible());  // not focused
  Memo.show();
  Memo.activateWindow();
  Memo.setFocus();
  QApplication::processEvents();
  // Some platforms, such as headless ones, never grant focus; the test is skipped instead of
  // failing.
  if (!Memo.hasFocus()) GTEST_SKIP() << "the platform gives no focus";
  EXPECT_TRUE(Memo.CaretVisible());
  const double X0 = Memo.CaretRect().left();
  Memo.SetCurX(2);
  // Each column moves the caret one cell width: column 2 is X0 + 2 × W.
  EXPECT_DOUBLE_EQ(Memo.CaretRect().left(), X0 + 2 * Memo.CellSize().W);
  Memo.clearFocus();
  QApplication::processEvents();
  EXPECT_FALSE(Memo.CaretVisible());
}

}  // namespace

#include "editor/CustomStyler.h"
#include "editor/ElementStyle.h"

namespace {

TEST(QorFMXMemo, StylerSymbolsDriveWordMovementAndAGoneStylerIsDropped) {
  TQorFMXMemo Memo;
  Memo.Lines().SetText(QStringLiteral("abc.def ghi"));
  Memo.SetCursor(0, 0);
  Memo.WordRight();
  EXPECT_EQ(Memo.CurX(), 8);  // without a styler only the blank separates words
  auto* Styler = new TQorFMXMemoCustomStyler;
  // A symbol style listing "." makes the dot a word boundary, so WordRight from column 0 stops at
  // column 4, the start of "def".
  TElementStyle* Symbols = Styler->AllStyles().Add();
  Symbols->SetStyleType(stSymbol);
  Symbols->SetSymbols(QStringLiteral("."));
  Memo.SetSyntaxStyles(Styler);
  Memo.SetCursor(0, 0);
  Memo.WordRight();
  EXPECT_EQ(Memo.CurX(), 4);
  // Deleting the styler must clear the memo's reference to it, after which word movement reverts
  // to blank-only breaks.
  delete Styler;
  EXPECT_EQ(Memo.SyntaxStyles(), nullptr);
  Memo.SetCursor(0, 0);
  Memo.WordRight();
  EXPECT_EQ(Memo.CurX(), 8);
}

}  // namespace
