// The editor control's keys, mouse, wheel, input method and context menu,
// driven by synthetic Qt events on an offscreen control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>
#include <QWheelEvent>
#include <stdexcept>

#include "editor/QorFMXMemo.h"

namespace {

// The cell width and height used throughout: Prepare gives the control this cell, and At and the
// input-method test turn columns and rows into pixels with the same values, so changing one
// without the other moves every click to a different cell.
constexpr double W = 8, H = 16;  // the fixture's cell

// The line break other programs read from the clipboard.
#ifdef Q_OS_WIN
const QString ClipBreak = "\r\n";
#else
// Copies are compared against this break, while Selected() reads the selection joined with "\r\n"
// whatever the platform, as the read-only test shows by checking both forms of the same text.
const QString ClipBreak = "\n";
#endif

// Each TEST_F builds its own fixture, so every test starts with a new TQorFMXMemo that is 400 by
// 300 pixels, shown, with 8 by 16 pixel cells.
class TInput : public ::testing::Test {
 protected:
  // Runs before each test body, after the member Memo has been constructed.
  void SetUp() override { Prepare(Memo); }

  // The size and show come first and UpdateScrollBars last, so the bars are worked out after both
  // the widget's size and the cell are known. Other tests call it with a different size for their
  // own controls.
  static void Prepare(TQorFMXMemo& AMemo, int AWidth = 400, int AHeight = 300) {
    AMemo.resize(AWidth, AHeight);
    AMemo.show();
    AMemo.SetCellSize({W, H});
    AMemo.UpdateScrollBars();
  }

  // Unlike memotest::Load this also clears Modified, so tests that check Modified or the undo
  // count after a key start from false and zero.
  void Load(const QStringList& ALines) {
    Memo.SetLines(ALines);
    Memo.ClearUndoRedo();
    Memo.SetCursor(0, 0);
    Memo.SetModified(false);
  }
  // The lines as a list, so expectations compare whole texts including empty trailing lines.
  QStringList Text() const { return Memo.Lines().ToStringList(); }

  // Sends a key press; returns whether the control took it.
  bool Key(int AQtKey, Qt::KeyboardModifiers AMods = {}, const QString& AText = {}) {
    // A Qt event is built accepted; clearing that before sending makes isAccepted report only
    // whether the control took the key. Without it every call would return true and the tests
    // expecting keys to be left to the parent would pass or fail for the wrong reason.
    QKeyEvent E(QEvent::KeyPress, AQtKey, AMods, AText);
    E.ignore();
    QApplication::sendEvent(&Memo, &E);
    return E.isAccepted();
  }
  void Type(const QString& AText) {
    // The key code is the upper-cased character and the text is the character itself, so Type("x")
    // sends Qt::Key_X with text "x" as a plain press would. This holds for letters, whose Qt key
    // codes equal their capital ASCII codes.
    for (QChar C : AText) Key(C.toUpper().unicode(), {}, QString(C));
  }

  // Viewport point of a cell's left edge, vertically centred on its row.
  static QPointF At(int ACol, int ARow) { return {ACol * W, ARow * H + H / 2}; }
  // Mouse events go to the viewport, where the control takes them, with a global position mapped
  // from the same point.
  void Mouse(QEvent::Type AType, QPointF APos, Qt::MouseButton AButton = Qt::LeftButton,
             Qt::KeyboardModifiers AMods = {}) {
    Qt::MouseButtons Held = AButton;
    // A release reports no buttons still held.
    if (AType == QEvent::MouseButtonRelease) Held = Qt::NoButton;
    // A move reports the button as held but not as the cause, as Qt does during a drag; a hover
    // passes Qt::NoButton and so ends with no buttons at all.
    if (AType == QEvent::MouseMove) Held = AButton, AButton = Qt::NoButton;
    QMouseEvent E(AType, APos, Memo.viewport()->mapToGlobal(APos), AButton, Held, AMods);
    QApplication::sendEvent(Memo.viewport(), &E);
  }
  // A press and release at the same point with no move between, so no drag starts.
  void Click(int ACol, int ARow, Qt::KeyboardModifiers AMods = {}) {
    Mouse(QEvent::MouseButtonPress, At(ACol, ARow), Qt::LeftButton, AMods);
    Mouse(QEvent::MouseButtonRelease, At(ACol, ARow), Qt::LeftButton, AMods);
  }
  QString Selected() const { return Memo.Selection(); }

  // The control under test, rebuilt for each test.
  TQorFMXMemo Memo;
};

// ---- keys ------------------------------------------------------------------------------

TEST_F(TInput, ExactCtrlShortcutsSkipOnKeyDown) {
  Load({"abc"});
  int Fired = 0;
  // Counts OnKeyDown calls. After Ctrl+Shift+Z brings it to 2, only two of the seven presses that
  // follow reach the handler, so the final count of 4 pins which keys bypass it.
  Memo.OnKeyDown = [&](TQorFMXMemo*, int&, QChar&, TShiftState) { ++Fired; };
  Type("x");
  EXPECT_EQ(Text(), QStringList{"xabc"});
  EXPECT_EQ(Fired, 1);
  // The text argument is the control character a keyboard sends with Ctrl held; the undo happens
  // without raising Fired.
  EXPECT_TRUE(Key(Qt::Key_Z, Qt::ControlModifier, "\x1a"));
  EXPECT_EQ(Text(), QStringList{"abc"});
  EXPECT_TRUE(Key(Qt::Key_Y, Qt::ControlModifier, "\x19"));
  EXPECT_EQ(Text(), QStringList{"xabc"});
  EXPECT_EQ(Fired, 1);
  // Ctrl+Shift+Z takes the general path: OnKeyDown fires, nothing is undone.
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "\x1a");
  EXPECT_EQ(Fired, 2);
  EXPECT_EQ(Text(), QStringList{"xabc"});
  // Alt+Backspace undoes the typed "x" and Alt+Shift+Backspace redoes it.
  Key(Qt::Key_Backspace, Qt::AltModifier);
  EXPECT_EQ(Text(), QStringList{"abc"});
  Key(Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_EQ(Text(), QStringList{"xabc"});
  Key(Qt::Key_A, Qt::ControlModifier, "\x01");
  EXPECT_EQ(Selected(), "xabc");
  // Cleared first so the copy check cannot pass on text left by an earlier test.
  QGuiApplication::clipboard()->clear();
  Key(Qt::Key_C, Qt::ControlModifier, "\x03");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "xabc");
  Key(Qt::Key_X, Qt::ControlModifier, "\x18");
  // Cutting everything leaves one empty line, not an empty list.
  EXPECT_EQ(Text(), QStringList{""});
  Key(Qt::Key_V, Qt::ControlModifier, "\x16");
  Key(Qt::Key_V, Qt::ControlModifier, "\x16");
  EXPECT_EQ(Text(), QStringList{"xabcxabc"});
  EXPECT_EQ(Fired, 4);
}

TEST_F(TInput, OnKeyDownMayChangeOrSwallowTheKey) {
  Load({""});
  // The handler edits its arguments by reference: "a" is turned into "b", "q" is swallowed by
  // zeroing both key and character, and Return is replaced by End, so "aqa" types "bb" and Return
  // then moves the caret to column 2 without breaking the line.
  Memo.OnKeyDown = [](TQorFMXMemo*, int& Key, QChar& KeyChar, TShiftState) {
    if (KeyChar == u'a') KeyChar = u'b';
    if (KeyChar == u'q') Key = 0, KeyChar = QChar(0);
    if (Key == vkReturn) Key = vkEnd;
  };
  Type("aqa");
  EXPECT_EQ(Text(), QStringList{"bb"});
  Memo.SetCurX(0);
  Key(Qt::Key_Return, {}, "\r");
  EXPECT_EQ(Text(), QStringList{"bb"});
  EXPECT_EQ(Memo.CurX(), 2);
}

TEST_F(TInput, InsertKeysAndShiftDelete) {
  Load({"one two"});
  bool AllowToggle = true;
  std::vector<bool> ToggleSeen;
  // The flag passed is the mode before the switch: the first press sees false and switches, the
  // second sees true, is refused, and overwrite stays on.
  Memo.OnOverwriteToggle = [&](TMemoCore*, bool Overwrite, bool& Allow) {
    ToggleSeen.push_back(Overwrite);
    Allow = AllowToggle;
  };
  std::vector<TMemoClipboardAction> Asked;
  bool AllowClipboard = true;
  // Records every clipboard question and answers with AllowClipboard.
  Memo.OnClipboardAction = [&](TMemoCore*, TMemoClipboardAction A, bool& Allow) {
    Asked.push_back(A);
    Allow = AllowClipboard;
  };
  Key(Qt::Key_Insert);
  EXPECT_TRUE(Memo.Overwrite());
  AllowToggle = false;
  Key(Qt::Key_Insert);
  EXPECT_TRUE(Memo.Overwrite());
  EXPECT_EQ(ToggleSeen, (std::vector<bool>{false, true}));
  Memo.SetOverwrite(false);

  QGuiApplication::clipboard()->setText("old");
  Memo.SetSelectionRange(0, 0, 3, 0);
  AllowClipboard = false;
  // With the answer false the copy is dropped and the clipboard keeps "old"; the next press,
  // allowed, copies "one".
  Key(Qt::Key_Insert, Qt::ControlModifier);  // asks first
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "old");
  AllowClipboard = true;
  Key(Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "one");
  EXPECT_EQ(Asked.size(), 2u);
  // Two questions asked and still two toggles: Ctrl+Insert copies and does not switch overwrite.
  EXPECT_EQ(ToggleSeen.size(), 2u);  // Ctrl+Insert does not switch modes

  Memo.SetCursor(7, 0);
  // Shift+Insert pastes and Shift+Delete cuts without another question, which is why Asked stays
  // at 2.
  Key(Qt::Key_Insert, Qt::ShiftModifier);  // pastes without asking
  EXPECT_EQ(Text(), QStringList{"one twoone"});
  Memo.SetSelectionRange(3, 0, 7, 0);
  Key(Qt::Key_Delete, Qt::ShiftModifier, "\x7f");  // cuts without asking
  EXPECT_EQ(Text(), QStringList{"oneone"});
  EXPECT_EQ(QGuiApplication::clipboard()->text(), " two");
  EXPECT_EQ(Asked.size(), 2u);
  EXPECT_TRUE(Memo.Modified());
}

// Copies carry the platform's line break; pastes take any kind, and the
// document keeps its own kind when it is saved.
TEST_F(TInput, ClipboardLineBreaks) {
  const QString& Break = ClipBreak;
  Load({"ab", "cd", "ef"});
  Memo.SetSelectionRange(1, 0, 1, 2);
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "b" + Break + "cd" + Break + "e");
  const struct {
    const char* Pasted;
    QStringList Want;
  } Cases[] = {
      {"1\r\n2", {"1", "2"}}, {"1\r2", {"1", "2"}}, {"1\n2", {"1", "2"}}, {"1\n\r\n\r2", {"1", "", "", "2"}}};
  for (const auto& C : Cases) {
    Load({""});
    QGuiApplication::clipboard()->setText(C.Pasted);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(), C.Want) << C.Pasted;
  }
  QTemporaryDir Dir;
  const QString File = Dir.filePath("crlf.txt");
  {
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("a\r\nb\r\n");
  }
  // The loaded file uses CRLF; after pasting text with LF and CR breaks, the save writes every
  // break as CRLF.
  Memo.Lines().LoadFromFile(File);
  Memo.SetCursor(1, 0);
  QGuiApplication::clipboard()->setText("x\ny\rz");
  Key(Qt::Key_V, Qt::ControlModifier);
  Memo.Lines().SaveToFile(File);
  QFile F(File);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  EXPECT_EQ(F.readAll(), "ax\r\ny\r\nz\r\nb\r\n");
}

TEST_F(TInput, TabIndentsTheSelectedLinesWhicheverWayTheSelectionWasMade) {
  const QStringList Lines{"l0", "l1", "l2", "l3", "l4", "l5", "l6", "l7"};
  struct TRow {
    int AX, AY, EX, EY;
    int First, Last;  // indented lines; -1: none
  };
  // Each row is anchor, end and the indented range. An end at column 0 leaves its line out,
  // whichever end it is; with column 1 the line is included; a selection of exactly one whole line
  // indents nothing and Tab is typed at the caret instead.
  const TRow Rows[] = {
      {0, 3, 0, 6, 3, 5},                                            // end column 0: line 6 stays
      {0, 6, 0, 3, 3, 5},                                            // the same made upward
      {1, 3, 1, 6, 3, 6}, {1, 6, 1, 3, 3, 6}, {0, 4, 0, 3, -1, -1},  // one whole line: Tab goes to the caret
  };
  for (const TRow& R : Rows) {
    Load(Lines);
    Memo.SetWantTab(true);
    Memo.SetSelectionRange(R.AX, R.AY, R.EX, R.EY);
    int FiredKey = -1;
    QChar FiredChar(u'?');
    // Tab reaches OnKeyDown as vkTab with a null character.
    Memo.OnKeyDown = [&](TQorFMXMemo*, int& Key, QChar& KeyChar, TShiftState) {
      FiredKey = Key, FiredChar = KeyChar;
    };
    EXPECT_TRUE(Key(Qt::Key_Tab, {}, "\t"));
    EXPECT_EQ(FiredKey, vkTab);
    EXPECT_TRUE(FiredChar.isNull());
    // The block-indent rows expect four blanks before exactly the lines in range and nothing
    // elsewhere.
    for (int Y = 0; Y < Lines.size(); ++Y) {
      const bool Indented = Y >= R.First && Y <= R.Last;
      if (R.First >= 0) {
        EXPECT_EQ(Memo.Lines()[Y], (Indented ? "    " : "") + Lines[Y]) << R.AY << ">" << R.EY;
      }
    }
    if (R.First < 0) {
      EXPECT_EQ(Memo.Lines()[0], "    l0");  // the caret's line
      continue;
    }
    // The selection still starts at the anchor as set, also when it was made upward, and Shift+Tab
    // then takes the indent off again.
    EXPECT_EQ(Memo.SelStartY(), R.AY);  // the selection is kept
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Text(), Lines);
  }
}

// The key is not accepted, so Qt can use Tab to move focus; on a read-only control this holds even
// with WantTab on.
TEST_F(TInput, TabWithoutWantTabOrOnReadOnlyIsLeftToTheFramework) {
  Load({"abc"});
  Memo.SetWantTab(false);
  EXPECT_FALSE(Key(Qt::Key_Tab, {}, "\t"));
  Memo.SetWantTab(true);
  Memo.SetReadOnly(true);
  EXPECT_FALSE(Key(Qt::Key_Tab, {}, "\t"));
  EXPECT_EQ(Text(), QStringList{"abc"});
  Memo.SetReadOnly(false);
  EXPECT_TRUE(Key(Qt::Key_Tab, {}, "\t"));
  EXPECT_EQ(Text(), QStringList{"    abc"});
}

// Each row is one key on "hello world" with "lo w" selected and the caret at 7.
TEST_F(TInput, DelEraseDecidesWhetherKeysReplaceTheSelection) {
  struct TRow {
    bool DelErase;
    int QtKey;
    QString KeyText;
    QStringList Expected;
  };
  // "hello world" with "lo w" selected (columns 3 to 7) and the caret at 7.
  const TRow Rows[] = {
      {true, Qt::Key_X, "x", {"helxorld"}},         {false, Qt::Key_X, "x", {"hello wxorld"}},
      {true, Qt::Key_Backspace, "\b", {"helorld"}}, {false, Qt::Key_Backspace, "\b", {"hello orld"}},
      {true, Qt::Key_Delete, "\x7f", {"helorld"}},  {false, Qt::Key_Delete, "\x7f", {"hello wrld"}},
  };
  // With DelErase on, the key replaces or removes the selection. With it off the selection is
  // dropped and the key acts at the caret: "x" goes in at 7, Backspace removes the "w" at 6, and
  // Delete removes the "o" at 7. The selection ends empty either way.
  for (const TRow& R : Rows) {
    Load({"hello world"});
    Memo.SetDelErase(R.DelErase);
    Memo.SetCursor(7, 0);
    Memo.SetSelectionRange(3, 0, 7, 0);
    Key(R.QtKey, {}, R.KeyText);
    EXPECT_EQ(Text(), R.Expected) << R.DelErase << " " << R.QtKey;
    EXPECT_TRUE(Memo.SelectionEmpty());
    EXPECT_TRUE(Memo.Modified());
  }
}

TEST_F(TInput, TypingAndCommandKeys) {
  Load({"ab"});
  // Upper case turns the typed "x" into "X"; lower case then turns Shift+Y into "y", giving
  // "Xyab".
  Memo.SetCharCase(TEditCharCase::ecUpperCase);
  Type("x");
  Memo.SetCharCase(TEditCharCase::ecLowerCase);
  Key(Qt::Key_Y, Qt::ShiftModifier, "Y");
  EXPECT_EQ(Text(), QStringList{"Xyab"});
  // Enter removes the selection whatever DelErase says.
  Memo.SetDelErase(false);
  Memo.SetCursor(2, 0);
  // Selects the "a" at column 2, and Enter removes it even though DelErase is off.
  Memo.SetSelectionRange(2, 0, 3, 0);
  Key(Qt::Key_Return, {}, "\r");
  EXPECT_EQ(Text(), (QStringList{"Xy", "b"}));
  // Ctrl+Shift+End selects from the old anchor to the end of the text.
  Key(Qt::Key_Up);
  Key(Qt::Key_Right);
  Key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Selected(), "y\r\nb");
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(Memo.CurY(), 0);
  EXPECT_TRUE(Memo.SelectionEmpty());
  // Keys that do nothing go on to the parent.
  EXPECT_FALSE(Key(Qt::Key_Escape, {}, "\x1b"));
  EXPECT_FALSE(Key(Qt::Key_F5));
  // Backspace, Delete, End and Home on an empty store.
  Memo.Clear();
  Key(Qt::Key_Backspace, {}, "\b");
  Key(Qt::Key_Delete, {}, "\x7f");
  Key(Qt::Key_End);
  EXPECT_EQ(Memo.Lines().Count(), 0);
  EXPECT_EQ(Memo.CurX(), 0);
}

// A character outside the first plane is two code units; keys, the mouse and
// the caret setters treat it as one character, and no edit splits it.
TEST_F(TInput, CharactersOutsideTheFirstPlaneStayWhole) {
  // One character stored as two UTF-16 units, so in Start "x" is at column 0, the emoji spans
  // columns 1 and 2, and "y" is at column 3.
  const QString E = QString::fromUtf16(u"\U0001F600");
  const QString Start = "x" + E + "y";
  Load({Start});
  // Each entry is a key and the column expected after it: Right goes 0, 1, 3, 4 skipping the
  // pair's middle, Left goes back 3, 1, and Shift+Right from 1 selects the whole emoji.
  const QStringList Moves[] = {{"R", "1"}, {"R", "3"}, {"R", "4"}, {"L", "3"}, {"L", "1"}, {"SR", "3"}};
  for (const QStringList& M : Moves) {
    Key(M[0].endsWith(u'R') ? Qt::Key_Right : Qt::Key_Left, M[0].startsWith(u'S') ? Qt::ShiftModifier
                                                                                 : Qt::NoModifier);
    EXPECT_EQ(Memo.CurX(), M[1].toInt()) << M.join(u' ').toStdString();
  }
  EXPECT_EQ(Selected(), E);
  // The anchor is at 1, so the first Shift+Left empties the selection and the second selects "x".
  Key(Qt::Key_Left, Qt::ShiftModifier);
  Key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(Memo.CurX(), 0);
  EXPECT_EQ(Selected(), "x");
  // Word moves, also with Shift, stop only between whole characters.
  const QString Words = E + E + " a" + E + " " + E;
  Load({Words});
  for (const Qt::Key K : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left,
                          Qt::Key_Left, Qt::Key_Left}) {
    Key(K, Qt::ControlModifier | (K == Qt::Key_Left ? Qt::ShiftModifier : Qt::NoModifier));
    // SplitsPair tells whether a column falls between the two halves of a pair; no word move may
    // stop there.
    EXPECT_FALSE(memo::SplitsPair(Words, Memo.CurX())) << Memo.CurX();
  }
  Load({Start});
  // Typed between two characters, then Backspace and Delete next to it.
  Memo.SetCursor(3, 0);
  Key(Qt::Key_unknown, {}, E);
  EXPECT_EQ(Text(), QStringList{"x" + E + E + "y"});
  EXPECT_EQ(Memo.CurX(), 5);
  // One Backspace removes the whole pair.
  Key(Qt::Key_Backspace, {}, "\b");
  EXPECT_EQ(Text(), QStringList{Start});
  // Home and Right put the caret at column 1, before the emoji, so Delete removes both its units.
  Key(Qt::Key_Home);
  Key(Qt::Key_Right);
  Key(Qt::Key_Delete, {}, "\x7f");
  EXPECT_EQ(Text(), QStringList{"xy"});
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), QStringList{Start});
  // Caret setters and clicks between the halves land beside the character.
  Memo.SetCursor(2, 0);
  EXPECT_NE(Memo.CurX(), 2);
  Click(2, 0);
  EXPECT_NE(Memo.CurX(), 2);
  // Overwrite: one character replaces one character, one step each.
  Key(Qt::Key_Insert);
  Memo.SetCursor(1, 0);
  Type("a");
  EXPECT_EQ(Text(), QStringList{"xay"});
  Memo.SetCursor(0, 0);
  Key(Qt::Key_unknown, {}, E);
  EXPECT_EQ(Text(), QStringList{E + "ay"});
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), QStringList{"xay"});
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), QStringList{Start});
  Key(Qt::Key_Y, Qt::ControlModifier);
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Text(), QStringList{E + "ay"});
  // The file holds the characters as they are.
  QTemporaryDir Dir;
  const QString File = Dir.filePath("e.txt");
  // The saved bytes start with the text's UTF-8; only the start is checked because a line break
  // follows it.
  Memo.Lines().SaveToFile(File);
  QFile F(File);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  const QByteArray Bytes = F.readAll();
  EXPECT_TRUE(Bytes.startsWith((E + "ay").toUtf8())) << Bytes.toHex().toStdString();
}

TEST_F(TInput, CtrlUpScrollsTheViewAndTheCaret) {
  QStringList Many;
  for (int I = 0; I < 100; ++I) Many << QString("line %1").arg(I);
  Load(Many);
  Memo.SetTopLine(50);
  Memo.SetCursor(0, 60);
  const int Top = Memo.TopLine();
  Key(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(Memo.TopLine(), Top - 1);
  EXPECT_EQ(Memo.CurY(), 59);
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(Memo.TopLine(), Top);
  EXPECT_EQ(Memo.CurY(), 60);
  Load({"abc", "def", "ghi"});
  Memo.SetCursor(2, 2);
  // Three lines fit the view, so there is nothing to scroll and Ctrl+Up puts the caret at the
  // start of the text.
  Key(Qt::Key_Up, Qt::ControlModifier);  // the text fits: the caret goes home
  EXPECT_EQ(Memo.CurX(), 0);
  EXPECT_EQ(Memo.CurY(), 0);
}

// The view follows the text when it shrinks beneath it: the top line stays
// within the text and typed characters land in typing order.
TEST_F(TInput, ViewFollowsTheTextWhenItShrinksWhileScrolled) {
  QStringList Many;
  for (int I = 0; I < 2000; ++I) Many << QString("line %1 of the text").arg(I);
  Load(Many);
  // Ctrl+End scrolls to the bottom, leaving the top line past 1900 before everything is deleted.
  Key(Qt::Key_End, Qt::ControlModifier);
  ASSERT_GT(Memo.TopLine(), 1900);
  Key(Qt::Key_A, Qt::ControlModifier, "\x01");
  Key(Qt::Key_Delete, {}, "\x7f");
  EXPECT_EQ(Memo.TopLine(), 0);
  EXPECT_EQ(Memo.verticalScrollBar()->value(), 0);
  Type("hello");
  EXPECT_EQ(Text(), QStringList{"hello"});
  EXPECT_EQ(Memo.CurX(), 5);
  EXPECT_EQ(Memo.TopLine(), 0);
  // Two undos take back the typing and the deletion, so "hello" counts as one step here.
  Key(Qt::Key_Z, Qt::ControlModifier, "\x1a");
  Key(Qt::Key_Z, Qt::ControlModifier, "\x1a");
  EXPECT_EQ(Text(), Many);
  Key(Qt::Key_Y, Qt::ControlModifier, "\x19");
  Key(Qt::Key_Y, Qt::ControlModifier, "\x19");
  EXPECT_EQ(Text(), QStringList{"hello"});
}

// A key that changes nothing leaves Modified and the undo list as they were.
TEST_F(TInput, KeysThatChangeNothingLeaveModifiedAndUndoAlone) {
  const struct {
    const char* Name;
    int X, Y;
    bool Overwrite;
    int QtKey;
    Qt::KeyboardModifiers Mods;
    const char* Text;
  } Cases[] = {
      {"backspace at the start", 0, 0, false, Qt::Key_Backspace, {}, "\b"},
      {"ctrl+backspace at the start", 0, 0, false, Qt::Key_Backspace, Qt::ControlModifier, ""},
      {"delete at the end", 2, 1, false, Qt::Key_Delete, {}, "\x7f"},
      {"shift+tab", 2, 0, false, Qt::Key_Backtab, Qt::ShiftModifier, ""},
      {"tab over text in overwrite mode", 0, 0, true, Qt::Key_Tab, {}, "\t"},
      {"shift+delete without a selection", 1, 0, false, Qt::Key_Delete, Qt::ShiftModifier, ""},
  };
  // WantTab is on so the Tab case reaches the editor rather than being left to the framework.
  Memo.SetWantTab(true);
  for (const auto& C : Cases) {
    Load({"abcdefgh", "xy"});
    Memo.SetOverwrite(C.Overwrite);
    // Each case puts the caret where its key can do nothing: Backspace at the very start, Delete
    // after the last line's end, and so on.
    Memo.SetCursor(C.X, C.Y);
    Key(C.QtKey, C.Mods, C.Text);
    EXPECT_EQ(Text(), (QStringList{"abcdefgh", "xy"})) << C.Name;
    EXPECT_FALSE(Memo.Modified()) << C.Name;
    EXPECT_EQ(Memo.UndoList().Count(), 0) << C.Name;
  }
  Memo.SetOverwrite(false);
  // Nor does a block unindent of lines without leading blanks.
  Load({"abc", "def", "ghi"});
  Memo.SetSelectionRange(0, 0, 1, 2);
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_FALSE(Memo.Modified());
  EXPECT_EQ(Memo.UndoList().Count(), 0);
}

// Read-only refuses what edits the text; moving, selecting and copying work.
TEST_F(TInput, ReadOnlyRefusesEditingKeysOnly) {
  QStringList Many;
  for (int I = 0; I < 100; ++I) Many << QString("line %1").arg(I);
  Load(Many);
  // WantTab is on, so a Tab that is refused here is refused for read-only and not for WantTab.
  Memo.SetReadOnly(true);
  Memo.SetWantTab(true);
  Memo.SetCursor(2, 1);
  const struct {
    const char* Name;
    int QtKey;
    Qt::KeyboardModifiers Mods;
    const char* Text;
  } Edits[] = {
      {"type", Qt::Key_X, {}, "x"},
      {"delete", Qt::Key_Delete, {}, "\x7f"},
      {"backspace", Qt::Key_Backspace, {}, "\b"},
      {"ctrl+backspace", Qt::Key_Backspace, Qt::ControlModifier, ""},
      {"enter", Qt::Key_Return, {}, "\r"},
      {"tab", Qt::Key_Tab, {}, "\t"},
      {"shift+tab", Qt::Key_Backtab, Qt::ShiftModifier, ""},
      {"ctrl+v", Qt::Key_V, Qt::ControlModifier, "\x16"},
      {"shift+insert", Qt::Key_Insert, Qt::ShiftModifier, ""},
      {"ctrl+x", Qt::Key_X, Qt::ControlModifier, "\x18"},
      {"shift+delete", Qt::Key_Delete, Qt::ShiftModifier, ""},
      {"ctrl+z", Qt::Key_Z, Qt::ControlModifier, "\x1a"},
      {"insert", Qt::Key_Insert, {}, ""},
  };
  QApplication::clipboard()->setText("pasted");
  int Fired = 0;
  Memo.OnKeyDown = [&](TQorFMXMemo*, int&, QChar&, TShiftState) { ++Fired; };
  for (const auto& E : Edits) {
    // The selection is reset before each key so cut and the keys that replace a selection always
    // have one to act on.
    Memo.SetSelectionRange(0, 1, 4, 1);
    // Every refused key returns false, leaves the text as it was and does not turn overwrite on.
    EXPECT_FALSE(Key(E.QtKey, E.Mods, E.Text)) << E.Name;
    EXPECT_EQ(Text(), Many) << E.Name;
    EXPECT_FALSE(Memo.Overwrite()) << E.Name;
  }
  // A committed input-method string is refused too; Fired staying 0 shows OnKeyDown was not raised
  // for any of the refused input.
  QInputMethodEvent Ime;
  Ime.setCommitString("y");
  QApplication::sendEvent(&Memo, &Ime);
  EXPECT_EQ(Text(), Many);
  EXPECT_EQ(Fired, 0);
  EXPECT_FALSE(Memo.Modified());

  // Navigation, selection and copying.
  Memo.SetCursor(2, 1);
  const struct {
    const char* Name;
    int QtKey;
    Qt::KeyboardModifiers Mods;
    int X, Y;
  } Moves[] = {
      {"right", Qt::Key_Right, {}, 3, 1},
      {"down", Qt::Key_Down, {}, 3, 2},
      {"end", Qt::Key_End, {}, 6, 2},
      {"home", Qt::Key_Home, {}, 0, 2},
      {"page down", Qt::Key_PageDown, {}, 0, 20},
      {"page up", Qt::Key_PageUp, {}, 0, 2},
      {"ctrl+end", Qt::Key_End, Qt::ControlModifier, 7, 99},
      {"ctrl+home", Qt::Key_Home, Qt::ControlModifier, 0, 0},
      {"shift+right", Qt::Key_Right, Qt::ShiftModifier, 1, 0},
      {"shift+down", Qt::Key_Down, Qt::ShiftModifier, 1, 1},
  };
  for (const auto& M : Moves) {
    EXPECT_TRUE(Key(M.QtKey, M.Mods)) << M.Name;
    EXPECT_EQ(Memo.CurX(), M.X) << M.Name;
    EXPECT_EQ(Memo.CurY(), M.Y) << M.Name;
  }
  EXPECT_EQ(Selected(), "line 0\r\nl");
  EXPECT_TRUE(Key(Qt::Key_C, Qt::ControlModifier, "\x03"));
  // The copy is allowed and carries the platform's break.
  EXPECT_EQ(QApplication::clipboard()->text(), "line 0" + ClipBreak + "l");
  // Select All works in read-only and reaches the last line.
  EXPECT_TRUE(Key(Qt::Key_A, Qt::ControlModifier, "\x01"));
  EXPECT_EQ(Memo.SelEndY(), 99);
  EXPECT_EQ(Text(), Many);
  EXPECT_FALSE(Memo.Modified());
  Click(5, 0);
  EXPECT_EQ(Memo.CurX(), 5);
}

TEST_F(TInput, InputMethodTextIsTyped) {
  Load({"ab"});
  Memo.SetCursor(1, 0);
  QString Seen;
  Memo.OnKeyDown = [&](TQorFMXMemo*, int&, QChar& KeyChar, TShiftState) { Seen += KeyChar; };
  int TextChanges = 0;
  Memo.OnTextChange = [&](TMemoCore*) { ++TextChanges; };
  QInputMethodEvent Ime;
  // é is one code unit and the emoji two, so the caret moves from 1 to 4.
  Ime.setCommitString(QString::fromUtf8("\xC3\xA9\xF0\x9F\x98\x80"));  // é and an emoji
  QApplication::sendEvent(&Memo, &Ime);
  EXPECT_EQ(Memo.Lines()[0], QString::fromUtf8("a\xC3\xA9\xF0\x9F\x98\x80"
                                               "b"));
  EXPECT_EQ(Memo.CurX(), 4);
  // The handler sees three characters, as many code units as the commit holds, yet the text
  // changes only once.
  EXPECT_EQ(Seen.size(), 3);
  EXPECT_EQ(TextChanges, 1);  // one commit, one change however many characters it holds
}

TEST_F(TInput, EditorKeysWinOverShortcutsAndHandlerErrorsStayInside) {
  Load({"abc"});
  // A ShortcutOverride event asks whether the control takes the key before the window's shortcuts;
  // accepting it claims the key.
  auto Override = [&](int AQtKey, Qt::KeyboardModifiers AMods, const QString& AText = {}) {
    QKeyEvent E(QEvent::ShortcutOverride, AQtKey, AMods, AText);
    E.ignore();
    QApplication::sendEvent(&Memo, &E);
    return E.isAccepted();
  };
  // Ctrl+Z and a plain letter are claimed; Ctrl+H is not, nor is Tab while WantTab is off, nor
  // Ctrl+Z while read-only.
  EXPECT_TRUE(Override(Qt::Key_Z, Qt::ControlModifier, "\x1a"));
  EXPECT_TRUE(Override(Qt::Key_A, {}, "a"));
  EXPECT_FALSE(Override(Qt::Key_H, Qt::ControlModifier, "\x08"));
  EXPECT_FALSE(Override(Qt::Key_Tab, {}, "\t"));  // WantTab is off
  Memo.SetReadOnly(true);
  EXPECT_FALSE(Override(Qt::Key_Z, Qt::ControlModifier, "\x1a"));
  Memo.SetReadOnly(false);
  // The handler throws on every key; the exception must not leave sendEvent, and the "x" is not
  // typed.
  Memo.OnKeyDown = [](TQorFMXMemo*, int&, QChar&, TShiftState) { throw std::runtime_error("handler"); };
  Type("x");
  EXPECT_EQ(Text(), QStringList{"abc"});
}

TEST_F(TInput, InputMethodSeesTheCaretInWidgetCoordinates) {
  Load({"abcdef"});
  // Input-method queries need focus; on a platform that gives none the test is skipped rather than
  // failed.
  Memo.activateWindow();
  Memo.setFocus();
  QApplication::processEvents();
  if (!Memo.hasFocus()) GTEST_SKIP() << "the platform gives no focus";
  Memo.SetCurX(3);
  // The caret rectangle is in widget coordinates: its left edge is the text rectangle's left,
  // gutter included, plus three cells, and its centre lies over the viewport.
  const QRect R = static_cast<QWidget&>(Memo).inputMethodQuery(Qt::ImCursorRectangle).toRect();
  EXPECT_EQ(R.left(), qRound(Memo.GetTextRect().Left + 3 * W));  // the gutter included
  EXPECT_EQ(Memo.childAt(R.center()), Memo.viewport());
}

// ---- completion popup routing -------------------------------------------------------

class TPopupMemo : public TQorFMXMemo {
 public:
  bool Open = false;
  QStringList Calls;
  bool PopupOpen() const override { return Open; }
  // Closing clears Open, so keys after a close take the path with no popup open.
  void DoPopup(bool AUpdate) override {
    Calls << (AUpdate ? "refresh" : "close");
    if (!AUpdate) Open = false;
  }
  TPopupAccept SelectPopupValue(bool AAuto) override {
    Calls << (AAuto ? "select()" : "select");
    return TPopupAccept::paInserted;
  }
  // Records the start with FAutoCompleteDot as a number.
  void StartTokenPopup() override { Calls << QString("start%1").arg(FAutoCompleteDot); }
  bool IsStartToken(QChar C) const override { return C == u'.'; }
  // Records the key as the control's own key code.
  void PopupKeyDown(int AKey, TShiftState) override { Calls << QString("list%1").arg(AKey); }
};

TEST(QorFMXMemoInput, KeysDriveTheCompletionPopup) {
  TPopupMemo Memo;
  Memo.SetLines({"obj"});
  Memo.SetCursor(3, 0);
  Memo.SetWantTab(true);
  auto Key = [&](int AQtKey, Qt::KeyboardModifiers AMods = {}, const QString& AText = {}) {
    QKeyEvent E(QEvent::KeyPress, AQtKey, AMods, AText);
    QApplication::sendEvent(&Memo, &E);
  };
  int Cancelled = 0;
  Memo.OnCancelAutoCompletion = [&](TQorFMXMemo*) { ++Cancelled; };
  // The popup is not open yet, so the full stop starts one.
  Key(Qt::Key_Period, {}, ".");
  Memo.FAutoCompleteDot = true;
  Memo.Open = true;
  Key(Qt::Key_F, {}, "f");
  Key(Qt::Key_Down);
  Key(Qt::Key_PageUp);
  Key(Qt::Key_Tab, {}, "\t");
  Key(Qt::Key_Return, {}, "\r");
  // Backspacing the "f" leaves the popup open and refreshes it; backspacing the full stop closes
  // it.
  Key(Qt::Key_Backspace, {}, "\b");  // "obj." still holds the full stop
  Key(Qt::Key_Backspace, {}, "\b");  // "obj": the popup closes
  Memo.Open = true;
  // Escape closes the open popup and raises OnCancelAutoCompletion once, and Ctrl+Space starts a
  // popup again.
  Key(Qt::Key_Escape, {}, "\x1b");
  Key(Qt::Key_Space, Qt::ControlModifier, " ");
  // The expected log follows the presses in order: the typed "f", the Down, Page Up and Tab handed
  // to the list, Return selecting, the two backspaces, Escape and Ctrl+Space. The line stays "obj"
  // because the logging overrides insert nothing.
  EXPECT_EQ(Memo.Calls, (QStringList{"start0", "refresh", "list40", "list33", "list9", "select()", "refresh",
                                     "close", "close", "start0"}));
  EXPECT_EQ(Cancelled, 1);
  EXPECT_EQ(Memo.Lines()[0], "obj");
}

// ---- mouse -------------------------------------------------------------------------------

TEST_F(TInput, ClickPlacesTheCaretAndShiftClickExtends) {
  Load({"abc", "hello world", "xyz"});
  int CursorEvents = 0;
  Memo.OnCursorChange = [&](TMemoCore*) { ++CursorEvents; };
  Click(0, 1);  // only the line changes: no caret event
  EXPECT_EQ(Memo.CurY(), 1);
  EXPECT_EQ(Memo.CurX(), 0);
  EXPECT_EQ(CursorEvents, 0);
  Click(6, 1, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), "hello ");
  // The click is past the end of "abc", so the line is padded with blanks up to column 5 and
  // nothing is selected.
  Click(5, 0);  // beyond the end: padded
  EXPECT_EQ(Memo.Lines()[0], "abc  ");
  EXPECT_TRUE(Memo.SelectionEmpty());
  // Dragging selects and never pads.
  Mouse(QEvent::MouseButtonPress, At(1, 2));
  Mouse(QEvent::MouseMove, At(9, 2));
  Mouse(QEvent::MouseMove, At(2, 1));
  Mouse(QEvent::MouseButtonRelease, At(2, 1));
  EXPECT_EQ(Selected(), "llo world\r\nx");
  EXPECT_EQ(Memo.Lines()[2], "xyz");
  EXPECT_EQ(Memo.CurY(), 1);
  EXPECT_EQ(Memo.CurX(), 2);
}

TEST_F(TInput, ClickInsideTheSelectionThenRelease) {
  Load({"hello world"});
  Memo.SetSelectionRange(0, 0, 11, 0);
  // A press inside the selection keeps it in case a drag follows; the release without a move
  // collapses it at the press point.
  Mouse(QEvent::MouseButtonPress, At(3, 0));
  EXPECT_EQ(Selected(), "hello world");  // the press keeps it
  Mouse(QEvent::MouseButtonRelease, At(3, 0));
  EXPECT_TRUE(Memo.SelectionEmpty());
  EXPECT_EQ(Memo.CurX(), 3);
  // A drag that starts inside the selection selects nothing new.
  Memo.SetSelectionRange(0, 0, 11, 0);
  Mouse(QEvent::MouseButtonPress, At(2, 0));
  Mouse(QEvent::MouseMove, At(8, 0));
  EXPECT_EQ(Selected(), "hello world");
  Mouse(QEvent::MouseButtonRelease, At(8, 0));
  EXPECT_TRUE(Memo.SelectionEmpty());
  EXPECT_EQ(Memo.CurX(), 8);
  // At the selection's edge the press is outside it.
  Memo.SetSelectionRange(2, 0, 5, 0);
  Click(5, 0);
  EXPECT_TRUE(Memo.SelectionEmpty());
}

TEST_F(TInput, DoubleClickSelectsTheWord) {
  Load({"alpha beta"});
  // A press and release, then a double-click event and a second release, the order Qt delivers for
  // a real double click.
  Mouse(QEvent::MouseButtonPress, At(7, 0));
  Mouse(QEvent::MouseButtonRelease, At(7, 0));
  Mouse(QEvent::MouseButtonDblClick, At(7, 0));
  Mouse(QEvent::MouseButtonRelease, At(7, 0));
  EXPECT_EQ(Selected(), "beta");
}

// Registered below as the handler for the link schemes, so QDesktopServices delivers the address
// to Open and nothing is launched; Q_OBJECT needs moc, which is why the .moc file is included at
// the end.
class TUrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> Opened;
 public slots:
  void Open(const QUrl& AUrl) { Opened << AUrl; }
};

TEST_F(TInput, UrlClicksOpenOnlyWebAndMailAddresses) {
  TUrlCatcher Catcher;
  // Every scheme the text uses has a handler, so any address the control opens shows up in Opened.
  for (const char* Scheme : {"http", "https", "file", "mailto", "nntp"})
    QDesktopServices::setUrlHandler(Scheme, &Catcher, "Open");
  Load({"see http://x.org/a here", "file:///etc/passwd", "nntp://news.x", "www.x.org"});
  QStringList Anchors;
  bool Handle = false;
  // Every click on a link reaches OnAnchorClick with its text and cell, whatever the scheme; the
  // handler sets Handled from Handle.
  Memo.OnAnchorClick = [&](TMemoCore*, QString& Anchor, int X, int Y, bool& Handled) {
    Anchors << QString("%1@%2,%3").arg(Anchor).arg(X).arg(Y);
    Handled = Handle;
  };
  Mouse(QEvent::MouseMove, At(6, 0), Qt::NoButton);
  EXPECT_EQ(Memo.viewport()->cursor().shape(), Qt::PointingHandCursor);
  Mouse(QEvent::MouseMove, At(1, 0), Qt::NoButton);
  EXPECT_EQ(Memo.viewport()->cursor().shape(), Qt::IBeamCursor);
  Click(6, 0);
  Click(3, 1);
  Click(3, 2);
  Click(3, 3);
  Handle = true;
  Click(6, 0);
  EXPECT_EQ(Anchors, (QStringList{"http://x.org/a@6,0", "file:///etc/passwd@3,1", "nntp://news.x@3,2",
                                  "www.x.org@3,3", "http://x.org/a@6,0"}));
  // Only the first http link and the "www" address, opened with that host, reach the handler; the
  // file and nntp links are not opened, and the last click, marked handled, opens nothing more.
  ASSERT_EQ(Catcher.Opened.size(), 2);
  EXPECT_EQ(Catcher.Opened[0], QUrl("http://x.org/a"));
  EXPECT_EQ(Catcher.Opened[1].host(), "www.x.org");
  EXPECT_EQ(Memo.CurY(), 0);  // URL clicks do not move the caret
  EXPECT_EQ(Memo.CurX(), 0);
  // With URL awareness off the click moves the caret and raises no anchor event.
  Memo.SetUrlAware(false);
  Click(3, 1);
  EXPECT_EQ(Memo.CurY(), 1);
  EXPECT_EQ(Anchors.size(), 5);
  // Handlers are registered process-wide, so they are removed before other tests run.
  for (const char* Scheme : {"http", "https", "file", "mailto", "nntp"})
    QDesktopServices::unsetUrlHandler(Scheme);
}

TEST(QorFMXMemoInput, WheelNotchScrollsHalfAPage) {
  TQorFMXMemo Memo;
  Memo.resize(400, 600);
  Memo.show();
  Memo.SetCellSize({8, 20});
  QStringList Many;
  for (int I = 0; I < 200; ++I) Many << QString::number(I);
  Memo.SetLines(Many);
  Memo.SetCursor(0, 3);
  auto Wheel = [&](int ADelta) {
    const QPointF P(10, 10);
    // No pixel delta, only an angle delta; a negative value scrolls down.
    QWheelEvent E(P, Memo.viewport()->mapToGlobal(P), QPoint(), QPoint(0, ADelta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Memo.viewport(), &E);
  };
  Wheel(-120);
  EXPECT_EQ(Memo.TopLine(), 15);
  Wheel(-120);
  EXPECT_EQ(Memo.TopLine(), 30);
  Wheel(120);
  EXPECT_EQ(Memo.TopLine(), 15);
  // Parts of a notch add up to one.
  Wheel(-60);
  EXPECT_EQ(Memo.TopLine(), 15);
  Wheel(-60);
  EXPECT_EQ(Memo.TopLine(), 30);
  EXPECT_EQ(Memo.CurY(), 3);
  // A text that fits has no bar to scroll.
  Memo.SetLines({"a", "b"});
  const int Top = Memo.TopLine();
  Wheel(-120);
  Wheel(120);
  EXPECT_EQ(Memo.TopLine(), Top);
}

// ---- context menu ----------------------------------------------------------------------------

TEST_F(TInput, RightClickPreparesAndShowsTheContextMenu) {
  Load({"abc def"});
  int Shown = 0;
  // The handler receives the control's own context menu.
  Memo.OnShowContextMenu = [&](TQorFMXMemo*, QMenu* Menu) {
    ++Shown;
    EXPECT_EQ(Menu, Memo.MemoContext());
  };
  // Looks up an item by its tag and reads its enabled state.
  auto Enabled = [&](int Tag) { return Memo.GetContextMenuItem(Tag)->isEnabled(); };
  Memo.SetCursor(1, 0);
  // The right click is at column 5, but the caret stays at 1.
  Mouse(QEvent::MouseButtonPress, At(5, 0), Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, At(5, 0), Qt::RightButton);
  EXPECT_EQ(Shown, 1);
  EXPECT_TRUE(Memo.MemoContext()->isVisible());
  Memo.MemoContext()->hide();
  EXPECT_EQ(Memo.CurX(), 1);  // the caret stays
  // Tag 2 is off while there is nothing to undo, and tags 3 and 4 turn on only once a selection
  // exists.
  EXPECT_FALSE(Enabled(2));   // nothing to undo yet
  EXPECT_FALSE(Enabled(3));
  EXPECT_FALSE(Enabled(4));
  EXPECT_TRUE(Enabled(5));

  Memo.SetSelectionRange(0, 0, 3, 0);
  // Calling PrepareContextMenu directly updates the items and raises OnShowContextMenu again.
  Memo.PrepareContextMenu();
  EXPECT_TRUE(Enabled(3));
  EXPECT_TRUE(Enabled(4));
  EXPECT_EQ(Shown, 2);
}

TEST_F(TInput, ReadOnlyDisablesTheEditingItemsOfTheContextMenu) {
  Load({"abc def"});
  // The type, undo, redo, undo sequence leaves the text unchanged with a step that can be redone.
  Type("x");
  Memo.Undo();
  Memo.Redo();
  Memo.Undo();
  Memo.SetSelectionRange(0, 0, 3, 0);
  Memo.SetReadOnly(true);
  Memo.PrepareContextMenu();
  const std::pair<int, bool> Expected[] = {{1, false}, {2, false}, {3, false}, {4, true}, {5, false},
                                           {6, true},  {7, true},  {8, false}, {9, false}};
  // Read-only leaves only tags 4, 6 and 7 enabled, and clicking the disabled items does not change
  // the text.
  for (const auto& [Tag, On] : Expected) EXPECT_EQ(Memo.GetContextMenuItem(Tag)->isEnabled(), On) << Tag;
  for (int Tag : {1, 2, 3, 5, 8, 9}) Memo.ContextMenuItemClick(Memo.GetContextMenuItem(Tag));
  EXPECT_EQ(Text(), QStringList{"abc def"});
  Memo.SetReadOnly(false);
  // With editing allowed again every listed tag turns on.
  Memo.PrepareContextMenu();
  for (int Tag : {1, 3, 4, 5, 6, 7, 8, 9}) EXPECT_TRUE(Memo.GetContextMenuItem(Tag)->isEnabled()) << Tag;
}

}  // namespace

#include "QorFMXMemoInputTest.moc"
