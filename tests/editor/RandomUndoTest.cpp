// Randomized editing sessions: undoing everything gives back the original
// text, redoing everything gives back the final text.
#include <gtest/gtest.h>

#include <random>

#include "editor/MemoTestUtil.h"

using namespace memotest;

namespace {

class TSession {
 public:
  TSession(TMemoCore& AMemo, unsigned ASeed) : FMemo(AMemo), FRandom(ASeed) {}

  void Step() {
    PlaceCaret();
    switch (Pick(13)) {
      case 0: case 1: Type(); break;
      case 2: Enter(); break;
      case 3: Repeat([&] { FMemo.BackspaceChar(); }); break;
      case 4: Repeat([&] { FMemo.DeleteChar(-1, -1); }); break;
      case 5: Indent(); break;
      case 6: Paste(); break;
      case 7: FMemo.DeleteLine(); break;
      case 8: Overwrite(); break;
      case 9: SelectAndRemove(); break;
      case 10: FMemo.InsertTab(Pick(2) == 0); break;
      case 11: FMemo.DeleteWordLeft(); break;
      case 12: FMemo.Lines().Delete(Line()); break;
    }
  }

 private:
  TMemoCore& FMemo;
  std::mt19937 FRandom;

  int Pick(int N) { return static_cast<int>(FRandom() % static_cast<unsigned>(N)); }
  int Line() { return Pick(FMemo.Lines().Count()); }

  // Caret and selection ends stay inside the text, as a click without
  // padding puts them.
  void PlaceCaret() {
    const int Y = Line();
    FMemo.SetCursor(Pick(FMemo.Lines().LineLength(Y) + 1), Y);
  }

  template <class F>
  void Repeat(F AAction) {
    for (int I = Pick(4) + 1; I > 0; --I) AAction();
  }

  QString Text() {
    static const QString Alphabet = QStringLiteral("ab  c\t(x);");
    QString S;
    for (int I = Pick(5) + 1; I > 0; --I) S += Alphabet[Pick(Alphabet.size())];
    return S;
  }

  void Type() {
    for (QChar C : Text()) FMemo.InsertChar(C);
  }

  void Enter() {
    if (Pick(2)) Select();
    FMemo.RemoveSelection();
    FMemo.InsertNewLine();
    if (Pick(2)) Type();
  }

  void Indent() {
    const int A = Line(), B = Line();
    FMemo.BlockIndent(A, B, Pick(2) ? FMemo.TabSize() : -FMemo.TabSize(), true);
  }

  void Select() {
    const int Y1 = Line(), Y2 = Line();
    FMemo.SetSelectionRange(Pick(FMemo.Lines().LineLength(Y1) + 1), Y1,
                            Pick(FMemo.Lines().LineLength(Y2) + 1), Y2);
  }

  void Paste() {
    if (Pick(3)) Select();
    QString S = Text();
    for (int I = Pick(3); I > 0; --I) S += QStringLiteral("\r\n") + Text();
    FMemo.SetSelection(S);
  }

  void SelectAndRemove() {
    Select();
    FMemo.RemoveSelection();
  }

  void Overwrite() {
    FMemo.ToggleOverwrite();
    Type();
    FMemo.ToggleOverwrite();
  }
};

void RunSessions(bool AAutoExpand) {
  const QStringList Start{"program x;", "  begin", "    writeln('a, b');", "", "  end.", "    "};
  int Changed = 0, Steps0 = 0;
  for (unsigned Seed = 1; Seed <= 300; ++Seed) {
    TMemoCore Memo;
    Memo.SetAutoExpand(AAutoExpand);
    Memo.SetSmartTabs(Seed % 3 == 0);
    Memo.SetUndoLineByLine(Seed % 4 == 0);
    Load(Memo, Start);
    TSession Session(Memo, Seed);
    const int Steps = 1 + static_cast<int>(Seed % 40);
    for (int I = 0; I < Steps; ++I) Session.Step();
    ASSERT_LT(Memo.UndoList().Count(), Memo.UndoLimit()) << Seed;
    const QStringList Final = LinesOf(Memo);
    Changed += Final != Start;
    Steps0 += Memo.UndoList().Count();
    int Undos = 0;
    while (Memo.CanUndo() && Undos++ < 1000) Memo.Undo();
    ASSERT_EQ(LinesOf(Memo), Start) << "seed " << Seed << " auto-expand " << AAutoExpand;
    while (Memo.CanRedo() && Undos-- > -1000) Memo.Redo();
    ASSERT_EQ(LinesOf(Memo), Final) << "seed " << Seed << " auto-expand " << AAutoExpand;
  }
  // The sessions really edit: nearly every one changes the text, over many steps.
  EXPECT_GT(Changed, 280);
  EXPECT_GT(Steps0, 300 * 10);
}

TEST(RandomUndo, UndoAllAndRedoAllWithoutAutoExpand) { RunSessions(false); }

TEST(RandomUndo, UndoAllAndRedoAllWithAutoExpand) { RunSessions(true); }

}  // namespace
