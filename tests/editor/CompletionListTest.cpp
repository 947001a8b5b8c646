// The completion list model: the refresh filter, the list keys and the text
// and range a chosen entry replaces.
#include <gtest/gtest.h>


#include "editor/CompletionList.h"

namespace {

TEST(CompletionList, MatchTextDropsTheTypeWordAndQualifierOfTheHead) {
  const struct {
    const char* Entry;
    const char* Match;
  } Rows[] = {
      {"Integer foo", "FOO"},
      {"TList.Format", "FORMAT"},
      {"Format(const S: string)", "FORMAT(CONST S: STRING)"},  // blanks inside the brackets stay
      {"function Format(const S: string)", "FORMAT(CONST S: STRING)"},
      {"procedure System.Write(A: T.B)", "WRITE(A: T.B)"},
      {"Caption^TCaption^property", "CAPTION^TCAPTION^PROPERTY"},
      {"Create^constructor~TList.Create^method", "CREATE^CONSTRUCTOR~TLIST.CREATE^METHOD"},
      {"", ""},
  };
  for (const auto& R : Rows) EXPECT_EQ(TCompletionList::MatchText(R.Entry), R.Match) << R.Entry;
}

TEST(CompletionList, InsertTextIsTheNameWithBracketsOnRequest) {
  const struct {
    const char* Entry;
    bool Auto;
    const char* Text;
    bool StepBack;
  } Rows[] = {
      {"Format(const S: string)", true, "Format()", true},
      {"Format(const S: string)", false, "Format", false},
      {"function Format(const S: string)", true, "Format()", true},
      {"Integer foo", true, "foo", false},
      {"Count: Integer", true, "Count", false},
      {"Free;", true, "Free", false},
      {"TList.Format", false, "TList.Format", false},
      {"Caption^TCaption^property", true, "Caption", false},
      {"Add^function~Add(Item:~T):~Integer^method", true, "Add()", true},
      {"ShowMessage()", true, "ShowMessage()", true},
  };
  for (const auto& R : Rows) {
    bool StepBack = !R.StepBack;
    EXPECT_EQ(TCompletionList::InsertText(R.Entry, R.Auto, StepBack), R.Text) << R.Entry;
    EXPECT_EQ(StepBack, R.StepBack) << R.Entry;
  }
}

// An entry replaces the name typed left of the caret and nothing before it:
// no receiver, bracket, blank or operator.
TEST(CompletionList, NameRangeIsTheNameLeftOfTheCaret) {
  const struct {
    const char* Line;
    int X;
    bool Dotted;
    int From, To;
  } Rows[] = {
      {"x := obj.fo", 11, false, 9, 11},
      {"x := obj.fo", 11, true, 5, 11},  // an entry with its own qualifier
      {"x := obj.fo", 7, false, 5, 7},
      {"  Foo(oSection.Na", 17, false, 15, 17},
      {"  Foo(oSection.Na", 17, true, 6, 17},
      {"if (a.b", 7, true, 4, 7},
      {"n:=n+Co", 7, false, 5, 7},
      {"Foo(ab, cd)", 6, false, 4, 6},
      {"a[idx]", 4, false, 2, 4},
      {"obj.", 4, false, 4, 4},
      {"(.Foo", 5, true, 2, 5},
      {"Über_1", 6, false, 0, 6},
      {"", 0, false, 0, 0},
      {"word", 9, false, 9, 9},  // caret beyond the end: nothing replaced
      {"(x)", 0, false, 0, 0},
  };
  for (const auto& R : Rows) {
    int From = -1, To = -1;
    TCompletionList::NameRange(QString::fromUtf8(R.Line), R.X, R.Dotted, From, To);
    EXPECT_EQ(From, R.From) << R.Line << " @" << R.X << " dotted " << R.Dotted;
    EXPECT_EQ(To, R.To) << R.Line << " @" << R.X << " dotted " << R.Dotted;
  }
}

TEST(CompletionList, AnEntryContinuesTheTypedNameIgnoringCase) {
  EXPECT_TRUE(TCompletionList::ContinuesTyped("Count", "cou"));
  EXPECT_TRUE(TCompletionList::ContinuesTyped("Count", "Count"));
  EXPECT_TRUE(TCompletionList::ContinuesTyped("Format()", "form"));
  EXPECT_TRUE(TCompletionList::ContinuesTyped("TList.Format", "Fo"));
  EXPECT_TRUE(TCompletionList::ContinuesTyped("Anything", ""));
  EXPECT_FALSE(TCompletionList::ContinuesTyped("Bounds", "Count"));
  EXPECT_FALSE(TCompletionList::ContinuesTyped("Area", "Ares"));
  EXPECT_FALSE(TCompletionList::ContinuesTyped("Co", "Count"));
}

// Only a list key or a click makes the selection the user's; a new list or
// refresh selects by itself again.
TEST(CompletionList, TheUserChoosesWithTheKeysOrAClick) {
  TCompletionList L;
  L.Assign({"a", "b", "c"});
  EXPECT_FALSE(L.Chosen());
  L.SetItemIndex(1);
  EXPECT_FALSE(L.Chosen());
  L.Move(TCompletionMove::cmDown, 7);
  EXPECT_TRUE(L.Chosen());
  L.Filter("", {"a", "b"}, true);
  EXPECT_FALSE(L.Chosen());
  L.Choose(1);
  EXPECT_TRUE(L.Chosen());
  EXPECT_EQ(L.Selected(), "b");
  L.Assign({"x"});
  EXPECT_FALSE(L.Chosen());
}

TEST(CompletionList, FilterKeepsMatchesOnceInCandidateOrder) {
  const QStringList Candidates{"Integer foo", "TList.Format", "Bar",
                               "FOO",         "Integer Foo",  "Format(const S: string)",
                               "xfoy",        "Ärger",        "ärger"};
  TCompletionList L;
  L.Filter("FO", Candidates, true);
  EXPECT_EQ(L.Items(), (QStringList{"Integer foo", "TList.Format", "FOO", "Format(const S: string)"}));
  EXPECT_EQ(L.ItemIndex(), 0);
  L.Filter("FO", Candidates, false);  // contains
  EXPECT_EQ(L.Items(),
            (QStringList{"Integer foo", "TList.Format", "FOO", "Format(const S: string)", "xfoy"}));
  L.Filter("", Candidates, true);  // every text once; only a to z fold
  EXPECT_EQ(L.Items(), (QStringList{"Integer foo", "TList.Format", "Bar", "FOO", "Format(const S: string)",
                                    "xfoy", "Ärger", "ärger"}));
  L.Filter("ZZ", Candidates, true);
  EXPECT_EQ(L.Count(), 0);
  EXPECT_EQ(L.ItemIndex(), -1);
  EXPECT_EQ(L.Selected(), "");
}

// The refresh compares each candidate in place; the answers are those of
// its upper-cased MatchText, with cuts only inside the head, non-ASCII letters
// and duplicates that differ past the characters the hash reads.
TEST(CompletionList, FilterMatchesAsTheUpperCasedMatchTextWould) {
  struct TRow {
    const char* Token;
    bool FromFirst;
    const char* Expected;  // the kept candidates' indices
  };
  const QStringList Candidates{
      "Integer foo",                   // 0: a type word
      "foo(a b.c)",                    // 1: blank and full stop past the head
      "A.B.fox",                       // 2: only the first full stop cuts
      "x y.foz^detail~a b^kind",       // 3: both cuts
      "straße",                        // 4: upper-cases to STRASSE
      "Öl.fOo",                        // 5: non-ASCII before the cut
      "fooÄ",                          // 6: non-ASCII after the compared part
      "bar^a.foo",                     // 7: a full stop past the head
      "SameLongPrefixForTheHash_______________x",  // 8
      "SameLongPrefixForTheHash_______________y",  // 9: differs past the hash's first part
      "samelongprefixforthehash_______________X",  // 10: a repeat of 8
  };
  const TRow Rows[] = {
      {"FO", true, "0 1 3 5 6"},
      {"B.F", true, "2"},
      {"FO", false, "0 1 2 3 5 6 7 8 9"},
      {"STRAS", true, "4"},
      {"SS", false, "4"},
      {"ÖL", true, ""},
      {"FOOÄ", true, "6"},
      {"A.B", true, ""},
      {"B.FOX", true, "2"},
      {"SAME", true, "8 9"},
  };
  for (const TRow& R : Rows) {
    TCompletionList L;
    L.Filter(QString::fromUtf8(R.Token), Candidates, R.FromFirst);
    QStringList Kept;
    for (const QString& Item : L.Items()) Kept << QString::number(Candidates.indexOf(Item));
    EXPECT_EQ(Kept.join(u' ').toStdString(), R.Expected) << R.Token << " " << R.FromFirst;
  }
}

TEST(CompletionList, OpeningCopyKeepsEveryCandidate) {
  TCompletionList L;
  L.Assign({"b", "B", "a"});
  EXPECT_EQ(L.Items(), (QStringList{"b", "B", "a"}));
  EXPECT_EQ(L.Selected(), "b");
  L.Assign({});
  EXPECT_EQ(L.ItemIndex(), -1);
}

TEST(CompletionList, StylerWordsMatchAfterTheirFirstBlank) {
  EXPECT_TRUE(TCompletionList::WordMatches("ShowMessage()", "SH"));
  EXPECT_TRUE(TCompletionList::WordMatches("procedure ShowMessage()", "SH"));
  EXPECT_FALSE(TCompletionList::WordMatches("procedure ShowMessage()", "PRO"));
  EXPECT_TRUE(TCompletionList::WordMatches("anything", ""));
  EXPECT_FALSE(TCompletionList::WordMatches("MessageDlg()", "SH"));
}

TEST(CompletionList, KeysMoveTheSelectionWithinTheList) {
  TCompletionList L;
  QStringList Items;
  for (int I = 0; I < 20; ++I) Items << QString::number(I);
  L.Assign(Items);
  const struct {
    TCompletionMove Move;
    int Index;
  } Steps[] = {
      {TCompletionMove::cmUp, 0},        {TCompletionMove::cmDown, 1},      {TCompletionMove::cmPageDown, 8},
      {TCompletionMove::cmPageDown, 15}, {TCompletionMove::cmPageDown, 19}, {TCompletionMove::cmDown, 19},
      {TCompletionMove::cmPageUp, 12},   {TCompletionMove::cmHome, 0},      {TCompletionMove::cmEnd, 19},
  };
  for (const auto& S : Steps) {
    L.Move(S.Move, 7);
    EXPECT_EQ(L.ItemIndex(), S.Index);
  }
  TCompletionList Empty;
  Empty.Move(TCompletionMove::cmDown, 7);
  EXPECT_EQ(Empty.ItemIndex(), -1);
}

}  // namespace

namespace {

// Every keystroke filters the whole candidate list; a large unit's members
// must not make typing wait. A quadratic duplicate check runs past the test's
// deadline at this size; the linear one takes a fraction of a second.
TEST(CompletionList, FilteringALargeListStaysFast) {
  QStringList Candidates;
  for (int I = 0; I < 40000; ++I) Candidates << QString("Member%1^function~Member%1:~Integer^method").arg(I);
  Candidates << Candidates;  // every entry twice
  TCompletionList L;
  L.Filter("", Candidates, true);
  EXPECT_EQ(L.Count(), 40000);
  L.Filter("MEMBER1999", Candidates, true);
  EXPECT_EQ(L.Count(), 11);
}

}  // namespace
