// Caret setters, selection, editing commands, words and tokens.
#include <gtest/gtest.h>

#include <QBuffer>
#include <functional>

#include "editor/CustomStyler.h"
#include "editor/ElementStyle.h"
#include "editor/MemoTestUtil.h"

using namespace memotest;

namespace {

// By default a column past the line end pads the line with blanks up to it: column 6 on "abc"
// gives "abc   ", and the typed x lands at 6. With auto-expand off, the column is clamped to the
// line length, 3, and the text stays as it was.
TEST(Caret, ColumnSetterPadsOrClamps) {
  TMemoCore Memo;
  Load(Memo, {"abc", "x"});
  Memo.SetCurX(6);
  EXPECT_EQ(Memo.Lines()[0], QStringLiteral("abc   "));
  Memo.InsertChar(u'x');
  EXPECT_EQ(Memo.Lines()[0], QStringLiteral("abc   x"));

  TMemoCore Clamped;
  Clamped.SetAutoExpand(false);
  Load(Clamped, {"abc"});
  Clamped.SetCurX(10);
  EXPECT_EQ(Clamped.CurX(), 3);
  EXPECT_EQ(Dump(Clamped), "abc");
}

TEST(Caret, HugeColumnIsBounded) {
  TMemoCore Memo;
  Load(Memo, {"abc"});
  // A column of a billion is capped at MaxCaretColumn, and the line is padded exactly to that cap
  // rather than to the requested column.
  Memo.SetCurX(1000000000);
  EXPECT_EQ(Memo.CurX(), TMemoCore::MaxCaretColumn);
  EXPECT_EQ(Memo.Lines().LineLength(0), TMemoCore::MaxCaretColumn);
  TMemoCore Empty;
  Empty.SetCurX(1000000000);
  EXPECT_LE(Empty.Lines().LineLength(0), TMemoCore::MaxCaretColumn);
}

TEST(Caret, NegativeColumnAndLineClamping) {
  TMemoCore Memo;
  Load(Memo, {"l0", "line1", "l2", "l3", "l4"});
  Memo.SetCursor(1, 3);
  Memo.SetCurX(-1);
  EXPECT_EQ(Memo.CurY(), 2);
  EXPECT_EQ(Memo.CurX(), 2);
  // On the first line there is no earlier line to move to, so column -1 stays at 0.
  Memo.SetCursor(1, 0);
  Memo.SetCurX(-1);
  EXPECT_EQ(Memo.CurX(), 0);
  // A line past the last one is clamped to the last index, 4.
  Memo.SetCurY(100);
  EXPECT_EQ(Memo.CurY(), 4);
  TMemoCore Empty;
  Empty.SetCurY(0);
  EXPECT_EQ(Empty.Lines().Count(), 1);
}

// The text-change event fires once per command, for undo too, and not for
// caret moves or loads.
TEST(Commands, TextChangeEventOncePerCommand) {
  TMemoCore Memo;
  Load(Memo, {"abc", "def"});
  int Events = 0;
  Memo.OnTextChange = [&](TMemoCore*) { ++Events; };
  Memo.SetCursor(1, 1);
  EXPECT_EQ(Events, 0);
  Memo.InsertChar(u'x');
  EXPECT_EQ(Events, 1);
  Memo.SetSelectionRange(0, 0, 2, 1);
  Memo.DeleteSelection();
  EXPECT_EQ(Events, 2);
  Memo.Undo();
  EXPECT_EQ(Events, 3);
  QByteArray Bytes("one\ntwo\n");
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::ReadOnly);
  // Loading through the line store does not fire the event, so the count stays at 3.
  Memo.Lines().LoadFromStream(Buffer);
  EXPECT_EQ(Events, 3);
}

// A listener (the other pane of a split) copies the whole text on each
// text-change event: every command, its one undo and its one redo fire it
// once, also for runs merged into one step and for linked steps, whose replay
// goes character by character; the replay's caret steps are not reported
// one by one either.
TEST(Commands, TextChangeEventOncePerUndoAndRedo) {
  struct Case {
    const char* Name;
    // Commands is the number of text-change events Run must fire; each editing call counts once.
    // Typing "ab", a new line and "cd" is five calls, so five events.
    int Commands;                         // how many commands Run gives
    std::function<void(TMemoCore&)> Run;  // one undo step (merged or linked)
  } const Cases[] = {
      {"typing run with line breaks", 5, [](TMemoCore& M) { TypeText(M, QStringLiteral("ab")); M.InsertNewLine(); TypeText(M, QStringLiteral("cd")); }},
      {"overwrite", 1, [](TMemoCore& M) { M.SetOverwrite(true); M.InsertChar(u'x'); }},
      {"delete run across a join", 8, [](TMemoCore& M) { for (int I = 0; I < 8; ++I) M.DeleteChar(-1, -1); }},
      {"backspace run across a join", 8, [](TMemoCore& M) { M.SetCursor(2, 2); for (int I = 0; I < 8; ++I) M.BackspaceChar(); }},
      {"delete word left", 1, [](TMemoCore& M) { M.SetCursor(6, 1); M.DeleteWordLeft(); }},
      {"delete line", 1, [](TMemoCore& M) { M.DeleteLine(); }},
      {"line deleted through the store", 1, [](TMemoCore& M) { M.Lines().Delete(2); }},
      {"selection removed", 1, [](TMemoCore& M) { M.SetSelectionRange(1, 0, 2, 2); M.DeleteSelection(); }},
      {"paste over a selection (linked)", 1, [](TMemoCore& M) { M.SetSelectionRange(1, 0, 2, 1); M.SetSelection(QStringLiteral("p\r\nq\r\nr")); }},
      {"paste at the caret", 1, [](TMemoCore& M) { M.SetSelection(QStringLiteral("p\r\nq")); }},
      {"block indent", 1, [](TMemoCore& M) { M.BlockIndent(0, 3, 2, true); }},
      {"block unindent", 1, [](TMemoCore& M) { M.BlockIndent(0, 3, -2, true); }},
      {"tab", 1, [](TMemoCore& M) { M.SetWantTab(true); M.InsertTab(false); }},
      {"replace all", 1, [](TMemoCore& M) { M.ReplaceAllInText(QStringLiteral("e"), QStringLiteral("EE"), {}); }},
  };
  for (const Case& C : Cases) {
    TMemoCore Memo;
    Load(Memo, {"alpha beta", "  gamma delta", "epsilon", "zeta eta"});
    const QStringList Before = LinesOf(Memo);
    int Events = 0;
    Memo.OnTextChange = [&](TMemoCore*) { ++Events; };
    // After Run, one Undo must restore Before and leave nothing to undo. That proves each case's
    // calls form a single undo step, whether merged or linked.
    C.Run(Memo);
    EXPECT_EQ(Events, C.Commands) << C.Name;
    const QStringList After = LinesOf(Memo);
    EXPECT_NE(After, Before) << C.Name;
    int CaretEvents = 0;
    Memo.OnCursorChange = [&](TMemoCore*) { ++CaretEvents; };
    Events = 0;
    // RepaintCount is sampled so that undo and redo are each held to a single repaint, even when
    // their replay goes character by character.
    int Repaints = Memo.RepaintCount;
    Memo.Undo();
    EXPECT_EQ(LinesOf(Memo), Before) << C.Name;
    EXPECT_FALSE(Memo.CanUndo()) << C.Name;
    EXPECT_EQ(Events, 1) << C.Name << ": undo";
    EXPECT_EQ(Memo.RepaintCount - Repaints, 1) << C.Name << ": undo";
    // The replay may move the caret many times, but it may report the caret at most once.
    EXPECT_LE(CaretEvents, 1) << C.Name << ": undo";
    Events = CaretEvents = 0;
    Repaints = Memo.RepaintCount;
    Memo.Redo();
    EXPECT_EQ(LinesOf(Memo), After) << C.Name;
    EXPECT_EQ(Events, 1) << C.Name << ": redo";
    EXPECT_EQ(Memo.RepaintCount - Repaints, 1) << C.Name << ": redo";
    EXPECT_LE(CaretEvents, 1) << C.Name << ": redo";
  }
}

// A command that moves the caret several times on its way (a word deleted
// character by character, a line break and its indentation) reports it once,
// when it is done; code completion looks the routine up on every report.
TEST(Commands, CursorEventOncePerCommand) {
  struct Case {
    const char* Name;
    int X, Y;
    std::function<void(TMemoCore&)> Run;
  } const Cases[] = {
      {"delete word left", 7, 1, [](TMemoCore& M) { M.DeleteWordLeft(); }},
      {"enter with indentation", 7, 1, [](TMemoCore& M) { M.InsertNewLine(); }},
      {"paste of lines", 2, 0, [](TMemoCore& M) { M.SetSelection(QStringLiteral("a\r\nbb\r\nccc")); }},
      {"backspace joining", 0, 2, [](TMemoCore& M) { M.BackspaceChar(); }},
  };
  for (const Case& C : Cases) {
    TMemoCore Memo;
    Load(Memo, {"alpha beta", "  gamma delta", "epsilon"});
    Memo.SetCursor(C.X, C.Y);
    int CaretEvents = 0;
    Memo.OnCursorChange = [&](TMemoCore* Sender) {
      ++CaretEvents;
      // UpdateCount is 0 inside the handler, so the caret event fires only after the command's
      // update block has closed.
      EXPECT_EQ(Sender->UpdateCount(), 0) << C.Name;  // reported when the command is done
    };
    C.Run(Memo);
    EXPECT_LE(CaretEvents, 1) << C.Name;
  }
}

TEST(Caret, CursorEventFiresOnSetterChangesOnly) {
  TMemoCore Memo;
  Load(Memo, {"abc", "def"});
  int Events = 0;
  Memo.OnCursorChange = [&](TMemoCore*) { ++Events; };
  // The second SetCurX(2) changes nothing and fires nothing. With SetCurY(1), that makes two
  // events in all.
  Memo.SetCurX(2);
  Memo.SetCurX(2);
  Memo.SetCurY(1);
  EXPECT_EQ(Events, 2);
  Memo.InsertChar(u'x');  // typing moves the caret without the event
  EXPECT_EQ(Events, 2);
}

TEST(Editing, BackspaceAndDelete) {
  struct Case {
    const char* Name;
    int X, Y;
    bool Backspace;
    const char* After;
  } const Cases[] = {
      {"backspace joins at column 0", 0, 2, true, "a|bc"},
      {"backspace at start does nothing", 0, 0, true, "a|b|c"},
      {"delete at end of last line", 1, 2, false, "a|b|c"},
      {"delete at end appends next", 1, 0, false, "ab|c"},
  };
  for (const Case& C : Cases) {
    TMemoCore Memo;
    Load(Memo, {"a", "b", "c"});
    Memo.SetCursor(C.X, C.Y);
    C.Backspace ? Memo.BackspaceChar() : Memo.DeleteChar(-1, -1);
    EXPECT_EQ(Dump(Memo), C.After) << C.Name;
  }
}

TEST(Editing, BackspaceBeyondLineEndOnlyMovesLeft) {
  TMemoCore Memo;
  Load(Memo, {"abc", "next"});
  Memo.SetCurX(6);
  Memo.Lines().Put(0, QStringLiteral("abc"));  // the caret now stands beyond the end
  Memo.BackspaceChar();
  EXPECT_EQ(Dump(Memo), "abc|next");  // the next line is not pulled up
  // The caret only steps from 6 to 5, and no change is recorded, so nothing is left to undo.
  EXPECT_EQ(Memo.CurX(), 5);
  EXPECT_FALSE(Memo.CanUndo());
}

TEST(Editing, EnterWithAutoIndent) {
  TMemoCore Memo;
  Load(Memo, {"    abc  def  "});
  Memo.SetCursor(7, 0);
  Memo.InsertNewLine();
  EXPECT_EQ(Dump(Memo), "    abc|    def");
  EXPECT_EQ(Memo.CurX(), 4);
  EXPECT_EQ(Memo.CurY(), 1);
  // A single undo restores the line exactly, trailing blanks included.
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "    abc  def  ");
}

TEST(Editing, SmartTab) {
  TMemoCore Memo;
  Memo.SetSmartTabs(true);
  Load(Memo, {"begin  x := 1;", "", "y"});
  Memo.SetCursor(0, 1);
  Memo.InsertTab(false);
  // With smart tabs on, a tab on the empty line jumps to column 7, where "x" begins on the line
  // above ("begin  " is seven characters). The jump is filled with blanks.
  EXPECT_EQ(Memo.Lines()[1], QStringLiteral("       "));
  EXPECT_EQ(Memo.CurX(), 7);
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "begin  x := 1;||y");
}

TEST(Editing, TabAndShiftTab) {
  TMemoCore Memo;
  Load(Memo, {"ab"});
  Memo.SetCursor(1, 0);
  // The tab inserts four blanks at column 1, moving the caret to 5. Shift-tab then moves the caret
  // back to 1 without removing any text.
  Memo.InsertTab(false);
  EXPECT_EQ(Dump(Memo), "a    b");
  EXPECT_EQ(Memo.CurX(), 5);
  Memo.InsertTab(true);
  EXPECT_EQ(Memo.CurX(), 1);
  EXPECT_EQ(Dump(Memo), "a    b");
  Memo.SetOverwrite(true);
  Memo.SetCursor(1, 0);
  Memo.InsertTab(false);  // inside the line in overwrite mode: only moves
  EXPECT_EQ(Memo.CurX(), 5);
  EXPECT_EQ(Dump(Memo), "a    b");
}

TEST(Editing, ClearKeepsUndo) {
  TMemoCore Memo;
  Load(Memo, {"abc"});
  Memo.InsertChar(u'x');
  // Clear empties the store to zero lines and resets the caret to (0, 0), yet it stays undoable.
  Memo.Clear();
  EXPECT_EQ(Memo.Lines().Count(), 0);
  EXPECT_EQ(Memo.CurX(), 0);
  EXPECT_EQ(Memo.CurY(), 0);
  EXPECT_TRUE(Memo.CanUndo());
}

TEST(Editing, CommandsRepaintOnce) {
  TMemoCore Memo;
  Load(Memo, {"abc", "def", "ghi"});
  struct Case {
    const char* Name;
    std::function<void(TMemoCore&)> Run;
  } const Cases[] = {
      {"type", [](TMemoCore& M) { M.InsertChar(u'x'); }},
      {"enter", [](TMemoCore& M) { M.InsertNewLine(); }},
      {"paste", [](TMemoCore& M) { M.SetSelection(QStringLiteral("a\r\nb\r\nc")); }},
      {"indent", [](TMemoCore& M) { M.BlockIndent(0, 2, 4, true); }},
      {"delete line", [](TMemoCore& M) { M.DeleteLine(); }},
  };
  // One memo serves every case, so each command acts on the text the case before it left. Each
  // command must cost one repaint and leave no update block open.
  for (const Case& C : Cases) {
    const int Before = Memo.RepaintCount;
    C.Run(Memo);
    EXPECT_EQ(Memo.RepaintCount - Before, 1) << C.Name;
    EXPECT_EQ(Memo.UpdateCount(), 0) << C.Name;
  }
}

TEST(Selection, TextAndOffsets) {
  TMemoCore Memo;
  Load(Memo, {"abc", "defg", "hi"});
  Memo.SetSelectionRange(2, 2, 1, 0);  // the end before the anchor
  EXPECT_EQ(Memo.Selection(), QStringLiteral("bc\r\ndefg\r\nhi"));
  EXPECT_EQ(Memo.SelStart(), 1);
  EXPECT_EQ(Memo.SelLength(), 12);
  int X = -1, Y = -1;
  Memo.PosFromText(5, X, Y);
  EXPECT_EQ(X, 0);
  EXPECT_EQ(Y, 1);
  Memo.PosFromText(100, X, Y);
  EXPECT_EQ(X, 0);
  EXPECT_EQ(Y, 0);
  int Pos = 0;
  Memo.TextFromPos(99, 1, Pos);
  EXPECT_EQ(Pos, 9);
  Memo.SetSelectionRange(0, 0, 0, 0);
  Memo.SetSelStart(5);
  EXPECT_EQ(Memo.SelStartY(), 1);
  Memo.SetSelLength(2);
  EXPECT_EQ(Memo.Selection(), QStringLiteral("de"));
}

TEST(Selection, SelectAllAndWord) {
  TMemoCore Memo;
  Load(Memo, {"one two", "three"});
  int Events = 0;
  Memo.OnSelectionChange = [&](TMemoCore*) { ++Events; };
  // SelectAll selects the whole text with a CRLF between the lines and fires the selection event
  // once.
  Memo.SelectAll();
  EXPECT_EQ(Memo.Selection(), QStringLiteral("one two\r\nthree"));
  EXPECT_EQ(Events, 1);
  Memo.SetCursor(5, 0);
  Memo.SelectWordAtCursor();
  EXPECT_EQ(Memo.Selection(), QStringLiteral("two"));
  Memo.SetCursor(4, 0);  // right after the blank
  // Column 5, inside "two", selects that word. Column 4, right after the blank, selects nothing.
  Memo.SelectWordAtCursor();
  EXPECT_EQ(Memo.Selection(), QString());
}

TEST(Selection, OutsideLinesIsReset) {
  TMemoCore Memo;
  Load(Memo, {"abc"});
  Memo.SetSelectionRange(0, 0, 1, 5);
  EXPECT_FALSE(Memo.RemoveSelection());
  EXPECT_EQ(Memo.SelEndY(), 0);
  EXPECT_EQ(Dump(Memo), "abc");
}

TEST(Words, WordAndTokenAt) {
  TMemoCore Memo;
  Load(Memo, {"hello, world", "a.b(c)"});
  struct Case {
    bool Token;
    int X, Y;
    const char* Expected;
  } const Cases[] = {
      {false, 5, 0, "hello"}, {false, 8, 0, "world"}, {false, 0, 0, "hello"},
      {false, 13, 0, ""},     {false, -1, 0, ""},     {false, 0, -1, ""},
      {false, 0, 2, ""},      {true, 4, 1, "c"},      {true, 6, 1, ""},
      {true, 1, 1, "a"},      {true, 0, -5, ""},      {true, 0, 99, ""},
  };
  // A caret just past a word (5, "hello") still finds it. Columns past the line end, negative
  // columns and lines outside the text give an empty string. TokenAtXY at column 4 of "a.b(c)"
  // gives "c", and at 6, past ')', gives nothing.
  for (const Case& C : Cases) {
    const QString R = C.Token ? Memo.TokenAtXY(C.X, C.Y) : Memo.WordAtXY(C.X, C.Y);
    EXPECT_EQ(R.toStdString(), C.Expected) << C.Token << " " << C.X << "," << C.Y;
  }
  int Consumed = 0;
  // From index 1, the blank and '(' are skipped, and "abc" is returned with Consumed 6. A start
  // past the string's end returns empty with Consumed 0.
  EXPECT_EQ(Memo.NextToken(QStringLiteral("  (abc).d"), 1, Consumed), QStringLiteral("abc"));
  EXPECT_EQ(Consumed, 6);
  EXPECT_EQ(Memo.NextToken(QStringLiteral("ab"), 5, Consumed), QString());
  EXPECT_EQ(Consumed, 0);
  Memo.SetCursor(2, 1);
  // The full word keeps the dots of a qualified name and stops at '(', giving "a.b".
  EXPECT_EQ(Memo.FullWordAtCursor(), QStringLiteral("a.b"));
}

TEST(Movement, WordAndHomeEnd) {
  TMemoCore Memo;
  Load(Memo, {"  alpha beta  ", "gamma"});
  Memo.SetCursor(3, 0);
  Memo.WordRight();
  EXPECT_EQ(Memo.CurX(), 8);
  Memo.WordRight();
  EXPECT_EQ(Memo.CurX(), 12);
  Memo.WordRight();
  EXPECT_EQ(Memo.CurY(), 1);
  EXPECT_EQ(Memo.CurX(), 0);
  Memo.WordLeft();
  EXPECT_EQ(Memo.CurY(), 0);
  Memo.SetCursor(10, 0);
  Memo.WordLeft();
  EXPECT_EQ(Memo.CurX(), 8);
  // End stops at 12, the end of the text without its trailing blanks, not at 14. Home with the
  // selecting flag moves to 0 and selects everything in between.
  Memo.KeyEnd(false);
  EXPECT_EQ(Memo.CurX(), 12);
  Memo.KeyHome(true);
  EXPECT_EQ(Memo.CurX(), 0);
  EXPECT_EQ(Memo.Selection(), QStringLiteral("  alpha beta"));
}

// The model alone, without a widget, takes its word delimiters from the styler.
TEST(Movement, StylerSymbolsSeparateWordsWithoutAWidget) {
  TMemoCore Memo;
  Load(Memo, {"abc.def ghi"});
  TQorFMXMemoCustomStyler Styler;
  TElementStyle* Symbols = Styler.AllStyles().Add();
  Symbols->SetStyleType(stSymbol);
  Symbols->SetSymbols(QStringLiteral("."));
  // With '.' styled as a symbol, WordRight from column 0 of "abc.def" stops at 4, the start of
  // "def".
  Memo.SetSyntaxStyles(&Styler);
  Memo.WordRight();
  EXPECT_EQ(Memo.CurX(), 4);
  // Styler is declared after Memo and is destroyed first, so it is detached here so that the memo
  // no longer refers to it.
  Memo.SetSyntaxStyles(nullptr);
}

// On a very long line a caret move reads the line only around the caret (and
// from its end for the trimmed length), never the whole line.
TEST(Movement, CaretMovesOnALongLineReadAroundTheCaret) {
  // The long line is 1,000,003 units. Every move is tried under all four combinations of
  // auto-expand and the enhanced Home key.
  const QString Long = QStringLiteral("word ").repeated(200000) + QStringLiteral("end");
  for (const bool AutoExpand : {false, true}) {
    for (const bool Enhanced : {false, true}) {
      TMemoCore Memo;
      Memo.SetAutoExpand(AutoExpand);
      Memo.SetEnhancedHomeKey(Enhanced);
      Load(Memo, {QStringLiteral("x"), Long, QStringLiteral("y")});
      const struct {
        const char* Name;
        std::function<void()> Run;
      } Moves[] = {
          {"right", [&] { Memo.MoveCaret(1, 0, false); }},
          {"left", [&] { Memo.MoveCaret(-1, 0, false); }},
          {"shift right", [&] { Memo.MoveCaret(1, 0, true); }},
          {"word right", [&] { Memo.MoveCaret(1, 0, false, true); }},
          {"word left", [&] { Memo.MoveCaret(-1, 0, false, true); }},
          {"down", [&] { Memo.MoveCaret(0, 1, false); }},
          {"up", [&] { Memo.MoveCaret(0, -1, false); }},
          {"home", [&] { Memo.KeyHome(false); }},
          {"end", [&] { Memo.KeyEnd(false); }},
      };
      for (const auto& Move : Moves) {
        SCOPED_TRACE(std::string(Move.Name) + (AutoExpand ? " autoexpand" : "") + (Enhanced ? " enhanced" : ""));
        // Each move starts from the same mid-line caret, so the read budget of 4096 units is
        // measured per move. The check on the line's length shows that no move padded or trimmed
        // the line.
        Memo.SetCursor(500002, 1);
        const qint64 Before = TFMXMemoStrings::ReadUnitCount;
        Move.Run();
        EXPECT_LE(TFMXMemoStrings::ReadUnitCount - Before, 4096);
        EXPECT_EQ(Memo.Lines().LineLength(1), Long.size());
      }
    }
  }
}

// A column block is pasted at the caret's cell on every line, whatever wide
// characters stand before it.
TEST(Editing, BlockPasteKeepsTheCaretCellOnEveryLine) {
  TMemoCore Memo;
  Load(Memo, {QString::fromUtf8("中ab"), QStringLiteral("abcd"), QStringLiteral("a")});
  Memo.SetSelectionMode(TSelectionMode::smBlock);
  Memo.SetCursor(1, 0);  // cell 2
  // Each block row goes in at cell 2. On "abcd" that is after "ab"; the short line "a" is first
  // padded with one blank to reach cell 2.
  Memo.SetSelection(QStringLiteral("X\r\nY\r\nZ\r\n"));
  EXPECT_EQ(Memo.Lines()[0], QString::fromUtf8("中Xab"));
  EXPECT_EQ(Memo.Lines()[1], QStringLiteral("abYcd"));
  EXPECT_EQ(Memo.Lines()[2], QStringLiteral("a Z"));
}

// Typing into a long line goes into it in place: the line is not read, and
// undo and redo give back each state, whatever the characters' widths.
TEST(Editing, TypingIntoALongLineReadsNothing) {
  const QString Long = QStringLiteral("word ").repeated(200000);
  TMemoCore Memo;
  Load(Memo, {QStringLiteral("x"), Long});
  // The line is 1,000,000 units, and one character is inserted at its middle. The ReadUnitCount
  // delta bounds how much of the line the insertion read.
  Memo.SetCursor(500000, 1);
  const qint64 Before = TFMXMemoStrings::ReadUnitCount;
  Memo.InsertChar(u'a');
  EXPECT_LE(TFMXMemoStrings::ReadUnitCount - Before, 4096);
  EXPECT_EQ(Memo.Lines()[1], QString(Long).insert(500000, u'a'));
  // Into a one-byte line a wide character, into a wide line a narrow one.
  Load(Memo, {QStringLiteral("abc"), QString::fromUtf8("中x")});
  Memo.SetCursor(1, 0);
  Memo.InsertChar(QString::fromUtf8("😀"));
  Memo.SetCursor(1, 1);
  Memo.InsertChar(u'y');
  EXPECT_EQ(Dump(Memo), QString::fromUtf8("a😀bc|中yx").toStdString());
  while (Memo.CanUndo()) Memo.Undo();
  EXPECT_EQ(Dump(Memo), QString::fromUtf8("abc|中x").toStdString());
  while (Memo.CanRedo()) Memo.Redo();
  EXPECT_EQ(Dump(Memo), QString::fromUtf8("a😀bc|中yx").toStdString());
}

TEST(Movement, ShiftArrowsExtendFromTheLastSelectionPoint) {
  TMemoCore Memo;
  Load(Memo, {"abcdef"});
  Memo.SetCursor(1, 0);
  Memo.ClearSelection();  // SetCursor clears before it moves
  // The selection grows from column 1, the point it was cleared at: two steps select "bc". A move
  // without the selecting flag then empties it.
  Memo.MoveCaret(1, 0, true);
  Memo.MoveCaret(1, 0, true);
  EXPECT_EQ(Memo.Selection(), QStringLiteral("bc"));
  Memo.MoveCaret(1, 0, false);
  EXPECT_TRUE(Memo.SelectionEmpty());
}

}  // namespace
