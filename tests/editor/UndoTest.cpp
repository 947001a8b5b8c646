// Undo steps and the undo list: merging, limits, linking, and the mended cases.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "editor/MemoTestUtil.h"

using namespace memotest;

namespace {

// One typing run merges into a single step: the three characters typed at column 1 undo together,
// and Undo puts the caret back at column 1, where the run began. In the expected strings, Dump
// shows the lines joined by '|'.
TEST(Undo, TypingRunIsOneStep) {
  TMemoCore Memo;
  Load(Memo, {"xy"});
  Memo.SetCursor(1, 0);
  TypeText(Memo, QStringLiteral("abc"));
  EXPECT_EQ(Dump(Memo), "xabcy");
  EXPECT_EQ(Memo.UndoList().Count(), 1);
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "xy");
  EXPECT_EQ(Memo.CurX(), 1);
  EXPECT_FALSE(Memo.CanUndo());
  Memo.Redo();
  EXPECT_EQ(Dump(Memo), "xabcy");
}

// Each case is a run of presses that must stay one step, including a press that joins two lines.
// For example, "delete joins" starts at column 5, the end of "abcde": the first Delete joins "fg"
// to give "abcdefg", and the second removes 'f', leaving "abcdeg".
TEST(Undo, DeleteAndBackspaceRuns) {
  struct Case {
    const char* Name;
    bool Backspace;
    int StartX;
    int Presses;
    const char* After;
  } const Cases[] = {
      {"delete run", false, 1, 3, "ae"},
      {"backspace run", true, 4, 3, "ae"},
      {"delete joins", false, 5, 2, "abcdeg"},
      {"backspace joins", true, 0, 2, "abcdfg"},
  };
  for (const Case& C : Cases) {
    TMemoCore Memo;
    Load(Memo, {"abcde", "fg"});
    // Only "backspace joins" starts at column 0 of the second line. There, its first Backspace
    // joins onto "abcde" with the caret at 5, and its second removes 'e', giving "abcdfg".
    const int Y = std::string(C.Name) == "backspace joins" ? 1 : 0;
    Memo.SetCursor(C.StartX, Y);
    // Every Delete here is called with -1, -1, as everywhere else in these tests.
    for (int I = 0; I < C.Presses; ++I) C.Backspace ? Memo.BackspaceChar() : Memo.DeleteChar(-1, -1);
    EXPECT_EQ(Memo.Lines()[0].toStdString(), C.After) << C.Name;
    EXPECT_EQ(Memo.UndoList().Count(), 1) << C.Name;
    Memo.Undo();
    EXPECT_EQ(Dump(Memo), "abcde|fg") << C.Name;
    Memo.Redo();
    EXPECT_EQ(Memo.Lines()[0].toStdString(), C.After) << C.Name;
  }
}

// Delete removes 'c' at column 2 and Backspace then removes 'b'; the two presses touch but stay
// two steps.
TEST(Undo, BackspaceNeverMergesWithDelete) {
  TMemoCore Memo;
  Load(Memo, {"abcd"});
  Memo.SetCursor(2, 0);
  Memo.DeleteChar(-1, -1);
  Memo.BackspaceChar();
  EXPECT_EQ(Dump(Memo), "ad");
  EXPECT_EQ(Memo.UndoList().Count(), 2);
}

// Moving the caret before each keystroke keeps all 101 insertions apart. The list holds only 100
// of them, so the oldest is dropped, and undoing every kept step leaves the first keystroke's 'a'.
TEST(Undo, LimitDropsOldestAndClamps) {
  TMemoCore Memo;
  Load(Memo, {""});
  for (int I = 0; I < 101; ++I) {
    Memo.SetCursor(0, 0);  // moving the caret breaks the typing run
    Memo.InsertChar(QChar(char16_t(u'a' + I % 26)));
  }
  EXPECT_EQ(Memo.UndoList().Count(), 100);
  for (int I = 0; I < 100; ++I) Memo.Undo();
  EXPECT_EQ(Dump(Memo), "a");  // the first keystroke's step was dropped
  Memo.ClearUndoRedo();
  EXPECT_FALSE(Memo.CanUndo());

  // SetUndoLimit raises values below 1 to 1 and caps values above 100 at 100, and the list reports
  // the same stored value.
  struct Clamp {
    int Value, Stored;
  } const Clamps[] = {{0, 1}, {-5, 1}, {500, 100}, {7, 7}};
  for (const Clamp& C : Clamps) {
    TMemoCore M;
    M.SetUndoLimit(C.Value);
    EXPECT_EQ(M.UndoLimit(), C.Stored) << C.Value;
    EXPECT_EQ(M.UndoList().Limit(), C.Stored) << C.Value;
  }
  // A bare list given 0 reports 10, so the 1 seen above comes from the memo's own clamp, not from
  // the list.
  TVellUndoList List;
  List.SetLimit(0);
  EXPECT_EQ(List.Limit(), 10);
}

// Undoing "ab" leaves the caret at column 0, the start of the undone run. The next keystroke must
// clear the redo side, so later Undo and Redo concern only "x".
TEST(Undo, NewStepDropsUndoneSteps) {
  TMemoCore Memo;
  Load(Memo, {""});
  TypeText(Memo, QStringLiteral("ab"));
  Memo.Undo();
  EXPECT_TRUE(Memo.CanRedo());
  // Typing at the caret the undone step started from: without dropping the
  // undone step first, this would merge into it and Redo would replay it.
  TypeText(Memo, QStringLiteral("x"));
  EXPECT_FALSE(Memo.CanRedo());
  EXPECT_EQ(Dump(Memo), "x");
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "");
  Memo.Redo();
  EXPECT_EQ(Dump(Memo), "x");
}

// Each of the four operations reports exactly one (CanUndo, CanRedo) pair, and the whole sequence
// is compared: insert gives (true,false), Undo gives (false,true), Redo gives (true,false), and
// clearing gives (false,false).
TEST(Undo, OnUndoChangeReportsState) {
  TMemoCore Memo;
  Load(Memo, {""});
  std::vector<std::pair<bool, bool>> Seen;
  Memo.OnUndoChange = [&](TMemoCore*, bool CanUndo, bool CanRedo) { Seen.emplace_back(CanUndo, CanRedo); };
  Memo.InsertChar(u'a');
  Memo.Undo();
  Memo.Redo();
  Memo.ClearUndoRedo();
  const std::vector<std::pair<bool, bool>> Expected{{true, false}, {false, true}, {true, false}, {false, false}};
  EXPECT_EQ(Seen, Expected);
}

// The selection from (6,0) to (3,1) covers "world\r\nsec". Replacing it with "X\r\nY" leaves
// "hello X" and "Yond", with the caret at (1,1) after the 'Y'. A single Undo brings back both the
// text and the selection, and a single Redo replays the whole replacement.
TEST(Undo, PasteOverSelectionIsOneUndoAndOneRedo) {
  TMemoCore Memo;
  Load(Memo, {"hello world", "second"});
  Memo.SetSelectionRange(6, 0, 3, 1);
  Memo.SetSelection(QStringLiteral("X\r\nY"));
  EXPECT_EQ(Dump(Memo), "hello X|Yond");
  EXPECT_EQ(Memo.CurY(), 1);
  EXPECT_EQ(Memo.CurX(), 1);
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "hello world|second");
  EXPECT_FALSE(Memo.CanUndo());
  EXPECT_EQ(Memo.Selection(), QStringLiteral("world\r\nsec"));
  Memo.Redo();
  EXPECT_EQ(Dump(Memo), "hello X|Yond");
  EXPECT_FALSE(Memo.CanRedo());
}

// With a limit of 1, the removal recorded by SetSelection is pushed out and only the insertion is
// left. Undo then takes away "XY" and cannot restore the removed 'a', so the text becomes "bc".
TEST(Undo, PasteWhosePartnerWasDroppedUndoesAlone) {
  TMemoCore Memo;
  Memo.SetUndoLimit(1);
  Load(Memo, {"abc"});
  Memo.SetSelectionRange(0, 0, 1, 0);
  Memo.SetSelection(QStringLiteral("XY"));  // the selection step is dropped by the limit
  EXPECT_EQ(Dump(Memo), "XYbc");
  ASSERT_EQ(Memo.UndoList().Count(), 1);
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "bc");
  EXPECT_FALSE(Memo.CanUndo());
  Memo.Redo();
  EXPECT_EQ(Dump(Memo), "XYbc");
}

// An empty selection sits at column 1, but the text goes in at the caret's column 4.
TEST(Undo, EmptySelectionInsertsAtCaret) {
  TMemoCore Memo;
  Load(Memo, {"abcdef"});
  Memo.SetSelectionRange(1, 0, 1, 0);  // empty, away from the caret
  Memo.SetCurX(4);
  Memo.SetSelection(QStringLiteral("Z"));
  EXPECT_EQ(Dump(Memo), "abcdZef");
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "abcdef");
}

// Text holding a line break is split at the caret, and the caret ends on the new second line just
// after 'y'.
TEST(Undo, SelectionSetterSplitsAndUndoes) {
  TMemoCore Memo;
  Load(Memo, {"abcd"});
  Memo.SetCursor(2, 0);
  Memo.SetSelection(QStringLiteral("x\r\ny"));
  EXPECT_EQ(Dump(Memo), "abx|ycd");
  EXPECT_EQ(Memo.CurY(), 1);
  EXPECT_EQ(Memo.CurX(), 1);
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "abcd");
}

// The removal keeps "o" from "one" and "ree" from "three", giving "oree". Replaying it must not
// record a new step: the list still holds one step at Pos 0, and it is no longer performing.
TEST(Undo, RedoOfRemovedSelectionRecordsNothing) {
  TMemoCore Memo;
  Load(Memo, {"one", "two", "three"});
  Memo.SetSelectionRange(1, 0, 2, 2);
  EXPECT_TRUE(Memo.RemoveSelection());
  EXPECT_EQ(Dump(Memo), "oree");
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "one|two|three");
  Memo.Redo();
  EXPECT_EQ(Dump(Memo), "oree");
  EXPECT_EQ(Memo.UndoList().Count(), 1);
  EXPECT_EQ(Memo.UndoList().Pos(), 0);
  EXPECT_FALSE(Memo.UndoList().IsPerforming());
}

// Overwrite replaces the character under the caret, but at a line's end it inserts. Moving the
// caret between the two keys makes them two steps, so it takes two Undo calls and two Redo calls.
TEST(Undo, Overwrite) {
  TMemoCore Memo;
  Load(Memo, {"abc"});
  Memo.SetOverwrite(true);
  Memo.SetCursor(1, 0);
  Memo.InsertChar(u'x');
  EXPECT_EQ(Dump(Memo), "axc");
  EXPECT_EQ(Memo.CurX(), 2);
  Memo.SetCursor(3, 0);
  Memo.InsertChar(u'y');  // at the end of the line: inserts
  EXPECT_EQ(Dump(Memo), "axcy");
  Memo.Undo();
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "abc");
  Memo.Redo();
  Memo.Redo();
  EXPECT_EQ(Dump(Memo), "axcy");
}

// Overwriting far to the right (beyond the column to which the caret pads a
// line) types, undoes and redoes like anywhere else.
TEST(Undo, OverwriteFarRight) {
  // The cases put the caret before, at and beyond MaxCaretColumn on lines longer than that, and
  // also at the end of lines exactly Max or Max+1 long. Where the caret is at the end, as with
  // length Max and column Max, QString::replace simply appends "xy", which matches what overwrite
  // does at a line's end.
  const int Max = TMemoCore::MaxCaretColumn;
  const struct {
    int Length, Column;
  } Cases[] = {{Max + 5000, 10}, {Max + 5000, Max - 1}, {Max + 5000, Max}, {Max + 5000, Max + 3000},
               {Max, Max}, {Max + 1, Max}};
  for (const auto& C : Cases) {
    TMemoCore Memo;
    const QString Start(C.Length, u'a');
    Load(Memo, {Start, "b"});
    Memo.SetOverwrite(true);
    Memo.SetCursor(C.Column, 0);
    ASSERT_EQ(Memo.CurX(), C.Column);
    Memo.InsertChar(u'x');
    Memo.InsertChar(u'y');
    QString Edited = Start;
    Edited.replace(C.Column, 2, QStringLiteral("xy"));
    EXPECT_EQ(Memo.Lines()[0], Edited) << C.Length << " " << C.Column;
    EXPECT_EQ(Memo.CurX(), C.Column + 2);
    while (Memo.CanUndo()) Memo.Undo();
    // Start is all 'a', so trimming blanks on the right only discounts blanks that were added
    // around the history.
    EXPECT_EQ(memo::TrimRightBlanks(Memo.Lines()[0]), Start) << C.Length << " " << C.Column;
    while (Memo.CanRedo()) Memo.Redo();
    EXPECT_EQ(Memo.Lines()[0], Edited) << C.Length << " " << C.Column;
  }
}

// Blanks that placing the caret padded are not in the history; Redo still
// joins where the join happened and removes the padded blanks Delete removed.
TEST(Undo, RedoOverBlanksTheCaretPadded) {
  // The caret first pads "abc" out to column 6. For example, "delete removes padded blanks, then
  // joins" starts at column 3: three Deletes remove the padding and the fourth joins "de", giving
  // "abcde". "backspace run across the join" removes 'd', joins the lines, then removes one blank,
  // giving "abc  e".
  const struct {
    const char* Name;
    int PadX, X, Y;
    bool Backspace;
    int Times;
    const char* Edited;
  } Cases[] = {
      {"backspace joins after the padding", 6, 0, 1, true, 1, "abc   de"},
      {"backspace run across the join", 6, 1, 1, true, 3, "abc  e"},
      {"delete removes padded blanks, then joins", 6, 3, 0, false, 4, "abcde"},
      {"delete inside the padding", 6, 4, 0, false, 1, "abc  "},
  };
  for (const auto& C : Cases) {
    TMemoCore Memo;
    Load(Memo, {"abc", "de"});
    Memo.SetCursor(C.PadX, 0);  // pads "abc" with blanks, outside the history
    Memo.SetCursor(C.X, C.Y);
    for (int I = 0; I < C.Times; ++I) {
      if (C.Backspace) Memo.BackspaceChar();
      else Memo.DeleteChar(-1, -1);
    }
    const QString Edited = Memo.Lines()[0];
    EXPECT_EQ(Edited, C.Edited) << C.Name;
    while (Memo.CanUndo()) Memo.Undo();
    EXPECT_EQ(memo::TrimRightBlanks(Memo.Lines()[0]), "abc") << C.Name;
    // Redo must also work on the unpadded line, so what is compared is the trimmed text.
    Memo.PutLine(0, "abc");  // the padding gone, as after a save
    while (Memo.CanRedo()) Memo.Redo();
    EXPECT_EQ(memo::TrimRightBlanks(Memo.Lines()[0]), memo::TrimRightBlanks(Edited)) << C.Name;
  }
}

// A switch is not recorded when the list is empty, and not when the two newest steps are already
// switches. After 'a' and three switches, the list therefore holds 3 steps. A handler that sets
// its flag to false vetoes the switch, so the mode stays as it was.
TEST(Undo, InsertKeySwitchRecording) {
  TMemoCore Memo;
  Load(Memo, {""});
  Memo.ToggleOverwrite();  // empty list: nothing recorded
  EXPECT_TRUE(Memo.Overwrite());
  EXPECT_EQ(Memo.UndoList().Count(), 0);
  Memo.InsertChar(u'a');
  Memo.ToggleOverwrite();  // one step in the list: index 1 does not exist
  Memo.ToggleOverwrite();
  Memo.ToggleOverwrite();  // the two newest are switches: not recorded
  EXPECT_EQ(Memo.UndoList().Count(), 3);
  bool Allow = false;
  Memo.OnOverwriteToggle = [&](TMemoCore*, bool, bool& A) { A = Allow; };
  const bool Before = Memo.Overwrite();
  Memo.ToggleOverwrite();
  EXPECT_EQ(Memo.Overwrite(), Before);
}

// Auto-indent is on by default, as the last test's final check expects. In the first case, the
// caret at column 7 splits "    abc  def  " into "    abc" and "def", and the tail is indented
// with four blanks. Undo must give back the original line with every trimmed blank.
TEST(Undo, EnterWithAutoIndentRestoresTrimmedBlanks) {
  struct Case {
    const char* Name;
    QString Line;
    int X;
    const char* After;
    int CaretX;
  } const Cases[] = {
      {"tail trimmed and re-indented", QStringLiteral("    abc  def  "), 7, "    abc|    def", 4},
      {"line of blanks", QStringLiteral("    "), 2, "  |   ", 3},
      {"at end", QStringLiteral("  ab"), 4, "  ab|  ", 2},
      {"at start", QStringLiteral("ab"), 0, "|ab", 0},
  };
  for (const Case& C : Cases) {
    TMemoCore Memo;
    Memo.SetAutoExpand(false);
    Load(Memo, {C.Line, "next"});
    Memo.SetCursor(C.X, 0);
    Memo.InsertNewLine();
    EXPECT_EQ(memotest::LinesOf(Memo).mid(0, 2).join(u'|').toStdString(), C.After) << C.Name;
    EXPECT_EQ(Memo.CurX(), C.CaretX) << C.Name;
    EXPECT_EQ(Memo.CurY(), 1) << C.Name;
    Memo.Undo();
    EXPECT_EQ(Dump(Memo), (C.Line + "|next").toStdString()) << C.Name;
    Memo.Redo();
    EXPECT_EQ(memotest::LinesOf(Memo).mid(0, 2).join(u'|').toStdString(), C.After) << C.Name;
  }
}

// After the split, "ab" is padded to "ab   " outside the history. Undo must still join at the
// split's column 2, giving "abcd" and not "ab   cd".
TEST(Undo, EnterUndoneAfterTheLineWasPaddedJoinsAtItsSplit) {
  TMemoCore Memo;
  Load(Memo, {"abcd"});
  Memo.SetCursor(2, 0);
  Memo.InsertNewLine();
  Memo.SetCursor(5, 0);  // pads "ab" with three blanks, outside the history
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "abcd");
}

// Blanks that a removal or a join pads past a line's end belong to its step:
// Undo takes them away again and Redo pads them again.
TEST(Undo, SelectionStartingBeyondTheLineEnd) {
  // The removal starts at column 5 of "ab". It pads that line with three blanks and joins "yz"
  // onto it, and this padding is part of the step.
  TMemoCore Memo;
  Load(Memo, {"ab", "xyz"});
  Memo.SetSelectionRange(5, 0, 1, 1);
  EXPECT_TRUE(Memo.RemoveSelection());
  EXPECT_EQ(Dump(Memo), "ab   yz");
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "ab|xyz");
  Memo.Redo();
  EXPECT_EQ(Dump(Memo), "ab   yz");
  // On one line, wholly past its end.
  Load(Memo, {"ab"});
  // A selection lying wholly past the end of "ab" must leave no blanks behind once every step is
  // undone.
  Memo.SetSelectionRange(4, 0, 6, 0);
  Memo.RemoveSelection();
  while (Memo.CanUndo()) Memo.Undo();
  EXPECT_EQ(Dump(Memo), "ab");
}

TEST(Undo, DeleteJoiningPastTheLineEnd) {
  TMemoCore Memo;
  Load(Memo, {"ab", "cdef", "x"});
  Memo.SetCursor(4, 1);
  // Moving up from column 4 leaves the caret at column 4 past the end of "ab", without padding it.
  Memo.MoveCaret(0, -1, false);  // the caret stands past the end of "ab", unpadded
  ASSERT_EQ(Memo.Lines()[0], "ab");
  ASSERT_EQ(Memo.CurX(), 4);
  // The first Delete pads "ab" to "ab  " and joins "cdef"; the second removes 'c', giving "ab
  // def".
  Memo.DeleteChar(-1, -1);
  Memo.DeleteChar(-1, -1);
  EXPECT_EQ(Dump(Memo), "ab  def|x");
  while (Memo.CanUndo()) Memo.Undo();
  EXPECT_EQ(Dump(Memo), "ab|cdef|x");
  while (Memo.CanRedo()) Memo.Redo();
  EXPECT_EQ(Dump(Memo), "ab  def|x");
  // A tab typed there, plain and smart, takes its padding with it.
  for (const bool Smart : {false, true}) {
    TMemoCore Tabbed;
    Tabbed.SetSmartTabs(Smart);
    Load(Tabbed, {"ab", "cdef"});
    Tabbed.SetCursor(4, 1);
    Tabbed.MoveCaret(0, -1, false);
    Tabbed.InsertTab(false);
    EXPECT_GT(Tabbed.Lines()[0].size(), 4) << Smart;
    Tabbed.Undo();
    EXPECT_EQ(Dump(Tabbed), "ab|cdef") << Smart;
  }
}

// The blanks carried by Enter and the letters typed after it merge into one step, so one Undo
// returns to "  ab".
TEST(Undo, TypingAfterEnterMergesAndUndoesInOne) {
  TMemoCore Memo;
  Load(Memo, {"  ab"});
  Memo.SetCursor(4, 0);
  Memo.InsertNewLine();
  TypeText(Memo, QStringLiteral("cd"));
  EXPECT_EQ(Dump(Memo), "  ab|  cd");
  EXPECT_EQ(Memo.UndoList().Count(), 1);
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "  ab");
}

TEST(Undo, BlockIndentAndUnindent) {
  TMemoCore Memo;
  Load(Memo, {"a", "  b", "      c", "", "d"});
  Memo.SetCursor(1, 4);
  Memo.BlockIndent(1, 3, -4, true);
  EXPECT_EQ(Dump(Memo), "a|b|  c||d");
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "a|  b|      c||d");  // each line gets back exactly its own blanks
  EXPECT_EQ(Memo.CurX(), 0);
  EXPECT_EQ(Memo.CurY(), 0);
  Memo.Redo();
  EXPECT_EQ(Dump(Memo), "a|b|  c||d");
  Memo.BlockIndent(3, 1, 4, true);
  EXPECT_EQ(Dump(Memo), "a|    b|      c|    |d");
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "a|b|  c||d");
}

// Unindent moves the caret and the selection with their text, and a save's
// trim pulls them back to the line's new end: no later key pads the line
// outside the history, and undo reaches the start.
TEST(Undo, CaretAndSelectionFollowUnindentAndTrim) {
  // The unindent removes 4 columns, moving the caret from 6 to 2 and keeping the selection on "b".
  // Delete at column 2, the line's new end, then joins "cd".
  for (const bool AutoExpand : {true, false}) {
    TMemoCore Memo;
    Memo.SetAutoExpand(AutoExpand);
    Load(Memo, {"    ab", "cd"});
    Memo.SetCursor(6, 0);
    Memo.SetSelectionRange(5, 0, 6, 0);
    Memo.BlockIndent(0, 0, -4, true);
    EXPECT_EQ(Memo.CurX(), 2);
    EXPECT_EQ(Memo.Selection(), "b");
    Memo.DeleteChar(-1, -1);
    EXPECT_EQ(Dump(Memo), "abcd");
    while (Memo.CanUndo()) Memo.Undo();
    EXPECT_EQ(Dump(Memo), "    ab|cd") << AutoExpand;
    while (Memo.CanRedo()) Memo.Redo();
    EXPECT_EQ(Dump(Memo), "abcd") << AutoExpand;

    QTemporaryDir Dir;
    Load(Memo, {"ab   ", "x"});
    Memo.SetCursor(5, 0);
    Memo.SetSelectionRange(1, 0, 4, 0);
    // Saving trims "ab   " to "ab" and pulls the caret from 5 and the selection's end from 4 back
    // to 2, so the selection is "b". The trim is not undone, so undoing all steps gives "ab|x".
    Memo.Lines().SaveToFile(Dir.filePath("t.txt"));
    EXPECT_EQ(Dump(Memo), "ab|x");
    EXPECT_EQ(Memo.CurX(), 2);
    EXPECT_EQ(Memo.SelEndX(), 2);
    EXPECT_EQ(Memo.Selection(), "b");
    Memo.DeleteChar(-1, -1);
    while (Memo.CanUndo()) Memo.Undo();
    EXPECT_EQ(Dump(Memo), "ab|x") << AutoExpand;
  }
}

// Redo replays exactly what was undone: wherever the caret stood (past a
// line's end without padding) and whatever a save trimmed meanwhile.
TEST(Undo, RedoAllGivesTheTextBeforeTheUndos) {
  // Each edit is run and its result is kept as Final. Undoing everything must give back Start, and
  // redoing everything must give back Final, even after a caret past a line's end or a trimming
  // save.
  QTemporaryDir Dir;
  const struct {
    const char* Name;
    QStringList Start;
    std::function<void(TMemoCore&)> Edit;
  } Cases[] = {
      {"caret past the end after Up",
       {"", "ab"},
       [](TMemoCore& M) {
         M.SetCursor(2, 1);
         M.MoveCaret(0, -1, false);
         M.InsertNewLine();
         M.BackspaceChar();
       }},
      {"save trims between the steps",
       {"a"},
       [&](TMemoCore& M) {
         M.KeyEnd(false);
         M.InsertChar(u' ');
         M.InsertNewLine();
         M.Lines().SaveToFile(Dir.filePath("b.txt"));
         M.BackspaceChar();
       }},
      {"save trims after typing past the end",
       {"ab", "cdef"},
       [&](TMemoCore& M) {
         M.SetCursor(4, 1);
         M.MoveCaret(0, -1, false);
         M.InsertChar(u'x');
         M.InsertChar(u' ');
         M.Lines().SaveToFile(Dir.filePath("c.txt"));
         M.DeleteChar(-1, -1);
         M.InsertNewLine();
       }},
  };
  for (const auto& C : Cases) {
    TMemoCore Memo;
    Load(Memo, C.Start);
    C.Edit(Memo);
    const QStringList Final = LinesOf(Memo);
    while (Memo.CanUndo()) Memo.Undo();
    EXPECT_EQ(LinesOf(Memo), C.Start) << C.Name;
    while (Memo.CanRedo()) Memo.Redo();
    EXPECT_EQ(LinesOf(Memo), Final) << C.Name;
  }
}

// The caret takes the row now at Y, or the row above when the last line goes. Deleting the only
// line leaves one empty line, which is why the count is max(1, n-1). Undo puts the line back at
// its old index and the caret back on its row.
TEST(Undo, DeleteLineCases) {
  struct Case {
    const char* Name;
    QStringList Lines;
    int Y;
    const char* After;
    int CaretY;
  } const Cases[] = {
      {"middle", {"a", "b", "c"}, 1, "a|c", 1},
      {"last", {"a", "b", "c"}, 2, "a|b", 1},
      {"first", {"a", "b", "c"}, 0, "b|c", 0},
      {"only", {"abc"}, 0, "", 0},
  };
  for (const Case& C : Cases) {
    TMemoCore Memo;
    Load(Memo, C.Lines);
    Memo.SetCursor(1, C.Y);
    Memo.DeleteLine();
    EXPECT_EQ(Dump(Memo), C.After) << C.Name;
    EXPECT_EQ(Memo.CurY(), C.CaretY) << C.Name;
    EXPECT_EQ(Memo.Lines().Count(), std::max<int>(1, C.Lines.size() - 1)) << C.Name;
    Memo.Undo();
    EXPECT_EQ(LinesOf(Memo), C.Lines) << C.Name;  // back at its old index
    EXPECT_EQ(Memo.CurY(), C.Y) << C.Name;
    Memo.Redo();
    EXPECT_EQ(Dump(Memo), C.After) << C.Name;
  }
}

// When a step throws during Undo, the exception passes out, but the list must no longer be
// performing and auto-indent must be on again.
TEST(Undo, UndoRestoresPerformingAndAutoIndentWhenAStepThrows) {
  struct TThrowingUndo : TUndo {
    TThrowingUndo() : TUndo(0, 0, 0, 0, QString()) {}
    void PerformUndo() override { throw std::runtime_error("boom"); }
    void PerformRedo() override {}
  };
  TMemoCore Memo;
  Load(Memo, {"a"});
  Memo.AddUndoStep(std::make_unique<TThrowingUndo>());
  EXPECT_THROW(Memo.Undo(), std::runtime_error);
  EXPECT_FALSE(Memo.UndoList().IsPerforming());
  EXPECT_TRUE(Memo.AutoIndent());
}

}  // namespace
