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

TEST(CompletionList, WordRangeStopsAtBlanksAndBrackets) {
  const struct {
    const char* Line;
    int X, From, To;
  } Rows[] = {
      {"x := obj.fo", 11, 5, 11},
      {"x := obj.fo", 7, 5, 11},
      {"Foo(ab, cd)", 6, 4, 7},
      {"a[idx]", 4, 2, 5},
      {"", 0, 0, 0},
      {"word", 9, 0, 4},  // caret beyond the end
      {"(x)", 0, 0, 0},
  };
  for (const auto& R : Rows) {
    int From = -1, To = -1;
    TCompletionList::WordRange(R.Line, R.X, From, To);
    EXPECT_EQ(From, R.From) << R.Line << " @" << R.X;
    EXPECT_EQ(To, R.To) << R.Line << " @" << R.X;
  }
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
