// Randomized editing sessions: undoing everything gives back the original
// text, redoing everything gives back the final text.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <optional>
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

// ---- sessions of keys on random text ------------------------------------------------------
//
// Texts from files (tabs, CR LF or LF, non-ASCII, characters outside the first
// plane, empty and long lines) edited by what the keys run: typing, Enter,
// Backspace, Delete, arrows with and without Shift, Home and End, cut, copy and
// paste, Tab and Shift+Tab on line ranges, overwrite, Replace All and saves.
// The caret only moves by keys here, so no click pads a line outside the
// history: undo all must give back the loaded text exactly, and redo all the
// text before the undos. After every key the caret and the selection lie in the
// text, no character is split, and a second pane that takes the changed lines
// (as reported by the store's change tracking) holds the same text.
// INKWEAVER_RANDOM_SEEDS=N runs N seeds instead of the suite's 150 per mode.

namespace keys {

const QString Alphabet = QString::fromUtf16(u"ab  x;(\t\u00E9\u4E2D\U0001F600\U0001D11E");

class TKeySession {
 public:
  TKeySession(TMemoCore& AMemo, unsigned ASeed, const QString& ADir)
      : FMemo(&AMemo), FRandom(ASeed), FDir(ADir) {}

  // The next keys go to AMemo (the other pane).
  void SetMemo(TMemoCore& AMemo) { FMemo = &AMemo; }

  bool TrimmedOutsideHistory = false;  // a save trimmed the text before any step
  std::string Log;                     // the keys so far, for failure messages

  QByteArray StartBytes() {
    QStringList Lines;
    for (int I = Pick(8) + 1; I > 0; --I) {
      switch (Pick(6)) {
        case 0: Lines << QString(); break;
        case 1: Lines << Text(150 + Pick(100)); break;
        default: Lines << Text(Pick(12)); break;
      }
    }
    return Lines.join(Pick(2) ? QStringLiteral("\r\n") : QStringLiteral("\n")).toUtf8();
  }

  // One key; its name for failure messages.
  const char* Key() {
    const char* Name = RunKey();
    Log += std::string(Name) + "@" + std::to_string(FMemo->CurX()) + "," + std::to_string(FMemo->CurY()) + " ";
    return Name;
  }

 private:
  const char* RunKey() {
    switch (Pick(20)) {
      case 0: case 1: case 2: Type(); return "type";
      case 3: FMemo->RemoveSelection(); FMemo->InsertNewLine(); return "enter";
      case 4: if (!FMemo->RemoveSelection()) FMemo->BackspaceChar(); return "backspace";
      case 5: if (!FMemo->RemoveSelection()) FMemo->DeleteChar(-1, -1); return "delete";
      case 6: FMemo->DeleteWordLeft(); return "ctrl+backspace";
      case 7: case 8: case 9: Arrow(); return "arrow";
      case 10: if (Pick(2)) FMemo->KeyHome(Pick(2)); else FMemo->KeyEnd(Pick(2)); return "home/end";
      case 11: FClip = FMemo->Selection(); if (Pick(2)) FMemo->RemoveSelection(); return "cut/copy";
      case 12: Paste(); return "paste";
      case 13: Tab(); return "tab";
      case 14: FMemo->ToggleOverwrite(); return "insert";
      case 15: ReplaceAll(); return "replace all";
      case 16: Save(); return "save";
      case 17: FMemo->Undo(); return "undo";
      case 18: FMemo->Redo(); return "redo";
      default: Page(); return "page";
    }
  }

  TMemoCore* FMemo;
  std::mt19937 FRandom;
  QString FDir;
  QString FClip;

  int Pick(int N) { return static_cast<int>(FRandom() % static_cast<unsigned>(N)); }

  QString Char() {
    qsizetype I = Pick(Alphabet.size());
    if (memo::SplitsPair(Alphabet, I)) --I;
    return Alphabet.mid(I, memo::CharUnits(Alphabet, I));
  }
  QString Text(int ALength) {
    QString S;
    while (S.size() < ALength) S += Char();
    return S;
  }

  void Type() {
    for (int I = Pick(4) + 1; I > 0; --I) {
      if (!FMemo->SelectionEmpty()) FMemo->RemoveSelection();
      FMemo->InsertChar(Char());
    }
  }
  void Arrow() {
    static const int Moves[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const auto& M = Moves[Pick(4)];
    for (int I = Pick(3) + 1; I > 0; --I) FMemo->MoveCaret(M[0], M[1], Pick(3) == 0, Pick(5) == 0);
  }
  void Page() { FMemo->KeyHome(Pick(2), true); }
  void Paste() {
    QString S = Pick(2) ? FClip : Text(Pick(6));
    const QString Breaks[] = {"\r\n", "\r", "\n"};
    if (Pick(2)) S += Breaks[Pick(3)] + Text(Pick(5));
    // As the widget takes the clipboard: every kind of break becomes CR LF.
    S.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    S.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    if (!S.isEmpty()) FMemo->SetSelection(S);
  }
  void Tab() {
    if (Pick(2)) {
      // A selection over several lines: the dialog key's block indent.
      const int N = qMax(FMemo->Lines().Count(), 1);
      const int A = Pick(N), B = Pick(N);
      FMemo->BlockIndent(qMin(A, B), qMax(A, B), Pick(2) ? FMemo->TabSize() : -FMemo->TabSize(), true);
    } else {
      FMemo->InsertTab(Pick(2));
    }
  }
  void ReplaceAll() {
    const QString Search = Pick(2) ? Char() : QStringLiteral("a");
    FMemo->ReplaceAllInText(Search, Text(Pick(3)), {});
  }
  void Save() {
    if (!FMemo->CanUndo()) {
      for (const QString& L : LinesOf(*FMemo))
        if (memo::TrimRightControl(L).size() != L.size()) TrimmedOutsideHistory = true;
    }
    FMemo->Lines().SaveToFile(FDir + "/s.txt");
  }
};

// The pane that shows the same document: it takes the lines the store reports changed.
void Mirror(TFMXMemoStrings& AFrom, TFMXMemoStrings& ATo) {
  const int Head = AFrom.UnchangedHead(), Tail = AFrom.UnchangedTail();
  const int Keep = qMin(Head + Tail, AFrom.Count());
  QStringList Middle;
  for (int I = Head; I < AFrom.Count() - Tail; ++I) Middle << AFrom.Strings(I);
  if (Keep <= ATo.Count()) ATo.DeleteRange(Head, ATo.Count() - Keep);
  if (!Middle.isEmpty()) ATo.InsertRange(Head, Middle);
  AFrom.MarkSynced(AFrom.SyncMark() + 1);
}

// Two panes on one document, kept as the window keeps them: when an edit in
// one reports its text change, the other takes the changed lines and the
// history, its caret kept within its line.
class TPanePair {
 public:
  TPanePair(TMemoCore& AFirst, TMemoCore& ASecond) : FMemos{&AFirst, &ASecond} {
    for (int I = 0; I < 2; ++I) FMemos[I]->OnTextChange = [this, I](TMemoCore*) { Copy(I); };
  }
  ~TPanePair() {
    for (TMemoCore* Memo : FMemos) Memo->OnTextChange = nullptr;
  }
  TPanePair(const TPanePair&) = delete;
  TPanePair& operator=(const TPanePair&) = delete;

 private:
  TMemoCore* FMemos[2];
  bool FCopying = false;
  quint64 FMark = 1;

  void Copy(int AFrom) {
    if (FCopying) return;
    FCopying = true;
    TMemoCore& From = *FMemos[AFrom];
    TMemoCore& To = *FMemos[1 - AFrom];
    Mirror(From.Lines(), To.Lines());
    To.ShareUndoFrom(From);
    To.ClearSelection();
    if (To.Lines().Count() > 0) {
      const int Y = qBound(0, To.CurY(), To.Lines().Count() - 1);
      To.SetCursor(qBound(0, To.CurX(), To.Lines().LineLength(Y)), Y);
    }
    ++FMark;
    From.Lines().MarkSynced(FMark);
    To.Lines().MarkSynced(FMark);
    FCopying = false;
  }
};

// The caret and the selection ends on existing lines and never inside a character.
::testing::AssertionResult InText(const TMemoCore& AMemo) {
  const int N = AMemo.Lines().Count();
  const std::pair<int, int> Points[] = {{AMemo.CurX(), AMemo.CurY()},
                                        {AMemo.SelStartX(), AMemo.SelStartY()},
                                        {AMemo.SelEndX(), AMemo.SelEndY()}};
  for (const auto& [X, Y] : Points) {
    if (Y < 0 || Y >= qMax(N, 1) || X < 0) return ::testing::AssertionFailure() << X << "," << Y;
    if (N == 0) continue;
    const QString Line = AMemo.Lines()[Y];
    if (!AMemo.AutoExpand() && X > Line.size()) return ::testing::AssertionFailure() << X << " past " << Y;
    if (memo::SplitsPair(Line, X)) return ::testing::AssertionFailure() << X << " splits " << Y;
  }
  return ::testing::AssertionSuccess();
}

int SeedsFromEnvironment(int ADefault) {
  const QByteArray V = qgetenv("INKWEAVER_RANDOM_SEEDS");
  bool Ok = false;
  const int N = V.toInt(&Ok);
  return Ok && N > 0 ? N : ADefault;
}

// With ATwoPanes each key goes to either of two panes on one document, and
// undo and redo at the end too: one history serves both.
void RunKeySessions(bool AAutoExpand, int ASeeds, bool ATwoPanes = false) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  int Changed = 0;
  for (int Seed = 1; Seed <= ASeeds; ++Seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << Seed << " auto-expand " << AAutoExpand);
    TMemoCore Memo, Pane;
    for (TMemoCore* M : {&Memo, &Pane}) {
      M->SetAutoExpand(AAutoExpand);
      M->SetTabSize(Seed % 2 ? 4 : 8);
      M->SetSmartTabs(Seed % 5 == 0);
    }
    TKeySession Session(Memo, static_cast<unsigned>(Seed), Dir.path());
    QBuffer Source;
    Source.setData(Session.StartBytes());
    ASSERT_TRUE(Source.open(QIODevice::ReadOnly));
    Memo.Lines().LoadFromStream(Source);
    const QStringList Start = LinesOf(Memo);
    Pane.SetLines(Start);
    Memo.Lines().MarkSynced(1);
    Pane.Lines().MarkSynced(1);
    std::optional<TPanePair> Pair;
    if (ATwoPanes) Pair.emplace(Memo, Pane);
    std::mt19937 PaneRandom(static_cast<unsigned>(Seed) * 7919u);
    // The pane the next key or undo goes to: either with two panes, else the first.
    const auto Either = [&]() -> TMemoCore& { return ATwoPanes && PaneRandom() % 2 ? Pane : Memo; };
    const int Lone = LoneHalves(Start);
    // To look into a failure: INKWEAVER_RANDOM_SEED runs that seed alone,
    // INKWEAVER_RANDOM_KEYS stops it after that many keys.
    const int MaxKeys = qEnvironmentVariableIntValue("INKWEAVER_RANDOM_KEYS");
    const int OnlySeed = qEnvironmentVariableIntValue("INKWEAVER_RANDOM_SEED");
    if (OnlySeed && Seed != OnlySeed) continue;
    bool PaddedByCaret = false;  // a caret move padded a line outside the history
    for (int I = 0, Keys = MaxKeys > 0 ? qMin(MaxKeys, 10 + Seed % 30) : 10 + Seed % 30; I < Keys && Memo.UndoList().Count() < Memo.UndoLimit() - 5; ++I) {
      TMemoCore& Active = Either();
      Session.SetMemo(Active);
      const QStringList Before = LinesOf(Active);
      const int X0 = Active.CurX();
      const char* Name = Session.Key();
      const std::string Kind = Name;
      // Shift+Tab moves the caret left, which may still stand past the end.
      const bool Move = Kind == "arrow" || Kind == "home/end" || Kind == "page" || (Kind == "tab" && Active.CurX() < X0);
      if (AAutoExpand && Move && LinesOf(Active) != Before) PaddedByCaret = true;
      for (const TMemoCore* M : {&Memo, &Pane}) {
        if (ATwoPanes || M == &Memo) {
          ASSERT_TRUE(InText(*M)) << "key " << I << " " << Name << "\n" << Session.Log;
        }
      }
      ASSERT_LE(LoneHalves(LinesOf(Memo)), Lone) << "key " << I << " " << Name;
      if (!ATwoPanes) Mirror(Memo.Lines(), Pane.Lines());
      ASSERT_EQ(LinesOf(Pane), LinesOf(Memo)) << "key " << I << " " << Name;
      // A key that changed the text left one history in both (a switch of
      // the insert mode changes no text and stays with its pane until then).
      if (ATwoPanes && LinesOf(Active) != Before) {
        ASSERT_EQ(Pane.UndoList().Count(), Memo.UndoList().Count()) << "key " << I << " " << Name << "\n" << Session.Log;
        ASSERT_EQ(Pane.UndoList().Pos(), Memo.UndoList().Pos()) << "key " << I << " " << Name << "\n" << Session.Log;
      }
    }
    const auto CanRedo = [&] { return Memo.CanRedo() || (ATwoPanes && Pane.CanRedo()); };
    const auto CanUndo = [&] { return Memo.CanUndo() || (ATwoPanes && Pane.CanUndo()); };
    // Undo or redo in a pane that has something to undo or redo.
    const auto Step = [&](bool AUndo) {
      TMemoCore* M = &Either();
      if (!(AUndo ? M->CanUndo() : M->CanRedo())) M = M == &Memo ? &Pane : &Memo;
      if (AUndo) M->Undo();
      else M->Redo();
    };
    // Steps the session's own Undo key left undone come back first.
    for (int I = 0; CanRedo() && I < 1000; ++I) Step(false);
    const QStringList Final = LinesOf(Memo);
    Changed += Final != Start;
    int Undos = 0;
    while (CanUndo() && Undos++ < 1000) Step(true);
    ASSERT_TRUE(InText(Memo)) << Session.Log;
    // With AutoExpand an arrow key past a line's end pads it outside the
    // history (the caret setter's rule): then the texts compare as a save
    // writes them, without blanks at line ends. Every other pad is undone.
    // An empty file loads as no line; the first key adds the one empty line.
    QStringList Start0 = Start.isEmpty() ? QStringList{QString()} : Start;
    auto Saved = [&](QStringList ALines) {
      if (PaddedByCaret || Session.TrimmedOutsideHistory)
        for (QString& L : ALines) L = memo::TrimRightControl(L);
      return ALines;
    };
    ASSERT_EQ(Saved(LinesOf(Memo)), Saved(Start0)) << Session.Log;
    while (CanRedo() && Undos-- > -1000) Step(false);
    ASSERT_TRUE(InText(Memo)) << Session.Log;
    ASSERT_EQ(PaddedByCaret ? Saved(LinesOf(Memo)) : LinesOf(Memo), PaddedByCaret ? Saved(Final) : Final) << Session.Log;
    if (ATwoPanes) {
      ASSERT_EQ(LinesOf(Pane), LinesOf(Memo)) << Session.Log;
    }
  }
  if (!qEnvironmentVariableIsSet("INKWEAVER_RANDOM_SEED")) { EXPECT_GT(Changed, ASeeds * 8 / 10); }  // the sessions edit
}

}  // namespace keys

TEST(RandomUndo, KeySessionsOnFileTextWithAutoExpand) { keys::RunKeySessions(true, keys::SeedsFromEnvironment(150)); }

TEST(RandomUndo, KeySessionsOnFileTextWithoutAutoExpand) {
  keys::RunKeySessions(false, keys::SeedsFromEnvironment(150));
}

// Keys, undo and redo go to either of two panes on one document, the other
// taking the changed lines and the history after each edit: one history serves
// both, so undoing everything in either gives back the loaded text.
TEST(RandomUndo, KeySessionsInTwoPanesShareOneHistory) {
  keys::RunKeySessions(true, keys::SeedsFromEnvironment(150), true);
  keys::RunKeySessions(false, keys::SeedsFromEnvironment(150), true);
}
