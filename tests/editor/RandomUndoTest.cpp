// Randomized editing sessions: undoing everything gives back the original
// text, redoing everything gives back the final text.
#include <gtest/gtest.h>

#include <random>

#include "editor/MemoTestUtil.h"

using namespace memotest;

namespace {

class TSession {
 public:
  TSession(TMemoCore& AMemo, unsigned ASeed, int ABeyond, const QString& AAlphabet)
      : FMemo(AMemo), FRandom(ASeed), FBeyond(ABeyond), FAlphabet(AAlphabet) {}

  int Step() {
    PlaceCaret();
    const int Kind = Pick(16);
    switch (Kind) {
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
      case 13: InOverwriteMode([&] { Paste(); }); break;
      case 14: InOverwriteMode([&] { Repeat([&] { FMemo.InsertTab(false); }); }); break;
      case 15: UndoSomeAndGoOn(); break;
    }
    return Kind;
  }

 private:
  TMemoCore& FMemo;
  std::mt19937 FRandom;
  int FBeyond;  // how far beyond a line's end the caret may be placed
  QString FAlphabet;  // what typing and pasting draw from

  int Pick(int N) { return static_cast<int>(FRandom() % static_cast<unsigned>(N)); }
  int Line() { return Pick(FMemo.Lines().Count()); }

  // Caret and selection ends stay inside the text (or up to FBeyond columns
  // past a line's end, where placing the caret pads the line).
  void PlaceCaret() {
    const int Y = Line();
    FMemo.SetCursor(Pick(FMemo.Lines().LineLength(Y) + 1 + FBeyond), Y);
  }

  template <class F>
  void Repeat(F AAction) {
    for (int I = Pick(4) + 1; I > 0; --I) AAction();
  }

  // Whole characters of the alphabet (a surrogate pair is one).
  QString Char() {
    qsizetype I = Pick(FAlphabet.size());
    if (memo::SplitsPair(FAlphabet, I)) --I;
    return FAlphabet.mid(I, memo::CharUnits(FAlphabet, I));
  }

  QString Text() {
    QString S;
    for (int I = Pick(5) + 1; I > 0; --I) S += Char();
    return S;
  }

  void Type() {
    const QString S = Text();
    for (qsizetype I = 0; I < S.size(); I += memo::CharUnits(S, I)) FMemo.InsertChar(S.mid(I, memo::CharUnits(S, I)));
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
    FMemo.SetSelectionRange(Pick(FMemo.Lines().LineLength(Y1) + 1 + FBeyond), Y1,
                            Pick(FMemo.Lines().LineLength(Y2) + 1 + FBeyond), Y2);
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

  template <class F>
  void InOverwriteMode(F AAction) {
    FMemo.ToggleOverwrite();
    AAction();
    FMemo.ToggleOverwrite();
  }

  void Overwrite() {
    InOverwriteMode([&] {
      Type();
      if (Pick(2)) FMemo.InsertNewLine();
      Type();
    });
  }

  // Undo a few steps, redo some of them, and edit on from there.
  void UndoSomeAndGoOn() {
    for (int I = Pick(4); I > 0; --I) FMemo.Undo();
    for (int I = Pick(3); I > 0; --I) FMemo.Redo();
    PlaceCaret();
    Type();
  }
};

// Halves of surrogate pairs standing alone.
int LoneHalves(const QStringList& ALines) {
  int N = 0;
  for (const QString& S : ALines)
    for (qsizetype I = 0; I < S.size(); ++I)
      if (S[I].isSurrogate()) {
        if (memo::CharUnits(S, I) == 2) ++I;
        else ++N;
      }
  return N;
}

QStringList Trimmed(const QStringList& ALines) {
  QStringList R;
  for (const QString& S : ALines) R << memo::TrimRightBlanks(S);
  return R;
}

// With ABeyond > 0 the caret also lands beyond line ends. Placing it there
// pads the line with blanks outside the undo history (the caret setter's
// rule), so a line may end in more or fewer padded blanks after Undo or Redo;
// saving drops them. Every other character must come back: blanks that a
// later command moved inside a line (a join) or removed (Delete) included.
// Such faults show in few sessions, hence the many seeds.
const QString AsciiAlphabet = QStringLiteral("ab  c\t(x);");

void RunSessions(bool AAutoExpand, int ABeyond = 0, unsigned ASessions = 300,
                 const QString& AAlphabet = AsciiAlphabet,
                 const QStringList& AStart = {"program x;", "  begin", "    writeln('a, b');", "", "  end.", "    "}) {
  const QStringList& Start = AStart;
  int Changed = 0, Steps0 = 0;
  for (unsigned Seed = 1; Seed <= ASessions; ++Seed) {
    TMemoCore Memo;
    Memo.SetAutoExpand(AAutoExpand);
    Memo.SetSmartTabs(Seed % 3 == 0);
    Memo.SetUndoLineByLine(Seed % 4 == 0);
    Load(Memo, Start);
    TSession Session(Memo, Seed, ABeyond, AAlphabet);
    const int Steps = 1 + static_cast<int>(Seed % 40);
    const int Lone = LoneHalves(Start);
    for (int I = 0; I < Steps; ++I) {
      const QStringList Before = LinesOf(Memo);
      const int Kind = Session.Step();
      ASSERT_LE(LoneHalves(LinesOf(Memo)), Lone) << "seed " << Seed << " step " << I << " kind " << Kind << "\n"
                                                 << testing::PrintToString(Before) << "\n"
                                                 << testing::PrintToString(LinesOf(Memo));
    }
    ASSERT_LT(Memo.UndoList().Count(), Memo.UndoLimit()) << Seed;
    const QStringList Final = LinesOf(Memo);
    Changed += Final != Start;
    Steps0 += Memo.UndoList().Count();
    int Undos = 0;
    while (Memo.CanUndo() && Undos++ < 1000) Memo.Undo();
    auto Norm = [&](const QStringList& L) { return ABeyond > 0 ? Trimmed(L) : L; };
    ASSERT_EQ(Norm(LinesOf(Memo)), Norm(Start)) << "seed " << Seed << " auto-expand " << AAutoExpand;
    while (Memo.CanRedo() && Undos-- > -1000) Memo.Redo();
    ASSERT_EQ(Norm(LinesOf(Memo)), Norm(Final)) << "seed " << Seed << " auto-expand " << AAutoExpand << " beyond " << ABeyond;
  }
  // The sessions really edit: nearly every one changes the text, over many steps.
  EXPECT_GT(Changed, static_cast<int>(ASessions * 9 / 10));
  EXPECT_GT(Steps0, static_cast<int>(ASessions * 10));
}

TEST(RandomUndo, UndoAllAndRedoAllWithoutAutoExpand) { RunSessions(false); }

TEST(RandomUndo, UndoAllAndRedoAllWithAutoExpand) { RunSessions(true); }

TEST(RandomUndo, CaretBeyondLineEnds) { RunSessions(true, 4, 1500); }

TEST(RandomUndo, CaretFarBeyondLineEnds) { RunSessions(true, 30, 1500); }

// Lines move between 8-bit and UTF-16 storage as characters come and go;
// every code unit (surrogate halves and NUL included) must come back.
TEST(RandomUndo, MixedScriptsSurviveUndoAndRedo) {
  const QString Alphabet = QString::fromUtf16(u"a \u00E9\u00FF\u0100\u4E2D\U0001F600\t;") + QChar(0);
  const QStringList Start{QStringLiteral("program x;"), QString::fromUtf16(u"  s := '\u00E9\u00E8';"),
                          QString::fromUtf16(u"  t := '\u4E2D\U0001F600';"), QString(),
                          QString(QChar(0xD800)) + QStringLiteral(" end.")};
  RunSessions(false, 0, 300, Alphabet, Start);
  RunSessions(true, 0, 300, Alphabet, Start);
}

}  // namespace
