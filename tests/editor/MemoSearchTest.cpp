// The search engine: line walk, plain and expression matching, counting,
// Replace All and its undo step.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "editor/MemoSearch.h"
#include "editor/MemoTestUtil.h"

using namespace memotest;
using Fdo = TQorFMXFindDialogOption;

namespace {

// Options from letters: c case, e expression, w whole word, d down, s selection.
TQorFMXFindDialogOptions Opts(const char* ALetters) {
  TQorFMXFindDialogOptions R;
  for (const char* P = ALetters; *P; ++P) {
    switch (*P) {
      case 'c': R.Include(Fdo::fdoCaseSensitive); break;
      case 'e': R.Include(Fdo::fdoExpression); break;
      case 'w': R.Include(Fdo::fdoWholeWordOnly); break;
      case 'd': R.Include(Fdo::fdoDown); break;
      case 's': R.Include(Fdo::fdoSelection); break;
      default: break;
    }
  }
  return R;
}

QStringList Split(const char* AText) { return QString::fromUtf8(AText).split(u'|'); }

// The selection as "line:column:length", or "-" when empty.
std::string SelDump(const TMemoCore& AMemo) {
  if (AMemo.SelectionEmpty()) return "-";
  return std::to_string(AMemo.SelStartY()) + ":" + std::to_string(AMemo.SelStartX()) + ":" +
         std::to_string(AMemo.SelEndX() - AMemo.SelStartX());
}

// Restores the process-wide search locale after a test.
class TLocaleGuard {
 public:
  explicit TLocaleGuard(const TSearchLocale& AValue) : FSaved(TSearchLocale::Current()) {
    TSearchLocale::SetCurrent(AValue);
  }
  ~TLocaleGuard() { TSearchLocale::SetCurrent(FSaved); }

 private:
  TSearchLocale FSaved;
};

// The caret at a place with an empty selection there, as a click leaves it.
void Place(TMemoCore& AMemo, int AX, int AY) {
  AMemo.SetCursor(AX, AY);
  AMemo.ClearSelection();
}

TSearchLocale PlainLocale() {
  TSearchLocale L;
  L.Locale = QLocale::c();
  return L;
}

struct TFindRow {
  const char* Text;
  int X, Y;
  const char* Search;
  const char* Options;
  const char* Expected;  // line:column:length of the selected match, or "-"
};

TEST(Search, FindTextTable) {
  TLocaleGuard Locale(PlainLocale());
  const TFindRow Rows[] = {
      {"abc Abc|xabc", 0, 0, "abc", "d", "0:0:3"},
      {"xyz|abc Abc", 0, 0, "ABC", "d", "1:0:3"},
      {"abc Abc", 0, 0, "Abc", "cd", "0:4:3"},
      {"Ärger|ärger", 0, 0, "ärger", "d", "0:0:5"},
      {"abc abc", 1, 0, "abc", "d", "0:4:3"},        // from the caret on
      {"abc|abc", 3, 0, "abc", "d", "1:0:3"},        // caret at the end: next line
      {"Counter := Count + 1", 0, 0, "Count", "wd", "0:11:5"},
      {"my_count", 0, 0, "count", "wd", "-"},
      {"count2|x count.", 0, 0, "count", "wd", "1:2:5"},
      {"xcount", 1, 0, "count", "wd", "-"},  // a cut part keeps its line's neighbours
      {"aaa", 3, 0, "aa", "", "0:1:2"},      // up: the last occurrence, overlaps count
      {"aa", 2, 0, "aa", "", "0:0:2"},
      {"abc abc|xyz", 0, 1, "abc", "", "0:4:3"},
      {"abc abc|xyz", 5, 0, "abc", "", "0:0:3"},
      {"abc|x", 0, 1, "abc", "d", "-"},
      {"  foo bar", 0, 0, "*", "ed", "0:2:3"},
      {"foo bar", 0, 0, "b?r", "ed", "0:4:3"},
      {"foo br", 0, 0, "b?r", "ed", "-"},
      {"foo bar", 0, 0, "!foo", "ed", "0:4:3"},
      {"foo(bar)", 0, 0, "BAR", "ed", "0:4:3"},
      {"foo(bar)", 0, 0, "BAR", "ced", "-"},
      {"9 12", 0, 0, ">10", "ed", "0:2:2"},
      {"8 6", 0, 0, ">=5&<=7", "ed", "0:2:1"},
      {"3 1", 0, 0, ">5^<2", "ed", "0:2:1"},
      {"3 10", 0, 0, ">5^<2", "ed", "0:2:2"},
      {"a a|c", 0, 1, "a", "e", "0:0:1"},  // up too, the first matching word of the line
      // A pattern's literal run passes over lines without it, never a line with a match.
      {"ZEBRA zebrafish|x", 0, 0, "zebra*", "ed", "0:0:5"},
      {"abc|zebrafish", 0, 0, "Zebra*", "ced", "-"},
      {"abc|Zebrafish", 0, 0, "*bra?ish", "ced", "1:0:9"},
      {"Zebra|abc", 0, 0, "!Zebra*", "ced", "1:0:3"},
      {"x straße", 0, 0, "STRASSE", "ed", "0:2:6"},  // upper-cased outside ASCII
      {"a a|c", 0, 1, "a", "", "0:2:1"},
  };
  for (const TFindRow& R : Rows) {
    TMemoCore Memo;
    Load(Memo, Split(R.Text));
    Place(Memo, R.X, R.Y);
    const int Result = Memo.FindText(QString::fromUtf8(R.Search), Opts(R.Options));
    SCOPED_TRACE(std::string(R.Text) + " / " + R.Search + " / " + R.Options);
    EXPECT_EQ(SelDump(Memo), R.Expected);
    if (std::string(R.Expected) == "-") {
      EXPECT_EQ(Result, -1);
      EXPECT_EQ(Memo.CurX(), R.X);
      EXPECT_EQ(Memo.CurY(), R.Y);
    } else {
      EXPECT_EQ(Result, Memo.SelStart());
      EXPECT_EQ(Memo.CurX(), Memo.SelStartX());
      EXPECT_EQ(Memo.CurY(), Memo.SelStartY());
    }
  }
}

TEST(Search, RepeatedFindsWalkOnAndStopAtTheEnd) {
  TMemoCore Memo;
  Load(Memo, {"x a a", "", "a", "b"});
  std::vector<std::string> Down;
  while (Memo.FindText(QStringLiteral("a"), Opts("d")) >= 0) Down.push_back(SelDump(Memo));
  EXPECT_EQ(Down, (std::vector<std::string>{"0:2:1", "0:4:1", "2:0:1"}));
  // Nothing more: the four selection fields are 0, the caret stays.
  EXPECT_EQ(Memo.SelStartX() + Memo.SelStartY() + Memo.SelEndX() + Memo.SelEndY(), 0);
  EXPECT_EQ(Memo.CurY(), 2);
  std::vector<std::string> Up;
  Place(Memo, 0, 3);
  while (Memo.FindText(QStringLiteral("a"), Opts("")) >= 0) Up.push_back(SelDump(Memo));
  EXPECT_EQ(Up, (std::vector<std::string>{"2:0:1", "0:4:1", "0:2:1"}));
}

TEST(Search, WrapGoesOnFromTheOtherEnd) {
  TMemoCore Memo;
  Load(Memo, {"ab", "x", "ab x"});
  Place(Memo, 0, 1);
  const auto Wrap = Opts("d") + Fdo::fdoWrapAtEndOfFile;
  std::vector<std::string> Down;
  for (int I = 0; I < 3; ++I) {
    Memo.FindText(QStringLiteral("ab"), Wrap);
    Down.push_back(SelDump(Memo));
  }
  EXPECT_EQ(Down, (std::vector<std::string>{"2:0:2", "0:0:2", "2:0:2"}));
  Place(Memo, 1, 0);
  Memo.FindText(QStringLiteral("x"), Opts("") + Fdo::fdoWrapAtEndOfFile);
  EXPECT_EQ(SelDump(Memo), "2:3:1");
  EXPECT_EQ(Memo.FindText(QStringLiteral("zz"), Wrap), -1);
  EXPECT_EQ(Memo.FindTextCount(QStringLiteral("ab"), Wrap), 1);  // from line 2: counting does not wrap
}

TEST(Search, AfterAMissTheCaretLineIsSearchedFromItsStart) {
  TMemoCore Memo;
  Load(Memo, {"", "", "", "", "", "ab ab"});
  Place(Memo, 4, 5);
  EXPECT_EQ(Memo.FindText(QStringLiteral("zz"), Opts("d")), -1);
  const int Found = Memo.FindText(QStringLiteral("ab"), Opts("d"));
  EXPECT_EQ(Found, Memo.SelStart());
  EXPECT_EQ(SelDump(Memo), "5:0:2");
  Memo.FindText(QStringLiteral("ab"), Opts("d"));
  EXPECT_EQ(SelDump(Memo), "5:3:2");
  // Going up after a miss, line 0 is searched in full (its zeroed selection
  // fields are no selection of its own).
  Load(Memo, {"ab", "", "", "x"});
  Place(Memo, 0, 3);
  EXPECT_EQ(Memo.FindText(QStringLiteral("zz"), Opts("")), -1);
  EXPECT_GE(Memo.FindText(QStringLiteral("ab"), Opts("")), 0);
  EXPECT_EQ(SelDump(Memo), "0:0:2");
}

// A search-in-files result is shown as the window shows it: the caret to the
// start of the result's line (its go-to), then a find downwards with wrapping.
void ShowResult(TMemoCore& AMemo, int ALine, const QString& AText) {
  AMemo.ClearSelection();
  AMemo.SetCursor(0, ALine);
  AMemo.SetActiveLine(AMemo.CurY());
  AMemo.ScrollCaretIntoView();
  AMemo.FindText(AText, Opts("d") + Fdo::fdoWrapAtEndOfFile);
}

// Each result selects the match on its own line, whatever the selection was
// before: a result picked earlier (its match further right than the next
// one's), a selection over several lines either way round, all of the text.
// Before, the empty selection was left at the old caret and the find took its
// column on the new line: 31 then 11 landed on 25, and 45 then wrapped to 11.
TEST(Search, AResultSelectsTheMatchOnItsOwnLine) {
  QStringList Text;
  for (int I = 0; I < 50; ++I) Text << QStringLiteral("  // line %1").arg(I);
  Text[11] = QStringLiteral("  TAnimal = class");
  Text[25] = QStringLiteral("function MakeAnimal: TAnimal;");
  Text[31] = QStringLiteral("procedure TAnimal.Speak;");
  Text[45] = QStringLiteral("  A := TAnimal.Create;");
  const QString Name = QStringLiteral("TAnimal");
  TMemoCore Memo;
  Load(Memo, Text);
  for (const int Line : {31, 11, 45, 25, 11}) {
    ShowResult(Memo, Line, Name);
    EXPECT_EQ(SelDump(Memo), std::to_string(Line) + ":" + std::to_string(Text[Line].indexOf(Name)) + ":7");
  }
  const std::function<void()> Before[] = {
      [&] { Memo.SetSelectionRange(20, 31, 9, 40); },  // a selection down to line 40
      [&] { Memo.SetSelectionRange(9, 40, 20, 31); },  // the same made upwards
      [&] { Memo.SelectAll(); },
  };
  for (const auto& Select : Before) {
    Select();
    ShowResult(Memo, 11, Name);
    EXPECT_EQ(SelDump(Memo), "11:2:7");
  }
}

// A downward find takes its start column only from the selection's own line:
// continuing after a selection that ends on the caret line, or after its
// start on the first line of the scope; a column of another line is never used.
TEST(Search, TheStartColumnComesFromTheStartLine) {
  TMemoCore Memo;
  Load(Memo, {"ab ab ab", "xxxxxx ab", "ab ab"});
  const struct {
    int SX, SY, EX, EY;  // the selection as set (anchor, end)
    const char* Options;
    const char* Expected;
  } Rows[] = {
      {7, 1, 2, 2, "d", "2:3:2"},  // ends on the caret line: after its end
      {2, 2, 7, 1, "s", "1:7:2"},  // made upwards: the scope starts at line 1, column 7
      {4, 0, 1, 1, "s", "0:6:2"},  // made downwards: the scope starts at line 0, column 4
  };
  for (const auto& R : Rows) {
    Memo.SetCursor(R.EX, R.EY);
    Memo.SetSelectionRange(R.SX, R.SY, R.EX, R.EY);
    Memo.FindText(QStringLiteral("ab"), Opts(R.Options));
    EXPECT_EQ(SelDump(Memo), R.Expected) << R.SX << "," << R.SY << " " << R.EX << "," << R.EY;
  }
}

TEST(Search, SelectionScopeAndEmptyText) {
  TMemoCore Memo;
  Load(Memo, {"a", "b", "b", "a"});
  Memo.SetSelectionRange(0, 2, 0, 1);
  EXPECT_EQ(Memo.FindText(QStringLiteral("a"), Opts("s")), -1);
  Memo.SetSelectionRange(0, 1, 1, 2);
  EXPECT_EQ(Memo.FindTextCount(QStringLiteral("b"), Opts("s")), 2);
  Memo.SetSelectionRange(0, 1, 1, 1);
  const int Repaints = Memo.RepaintCount;
  EXPECT_EQ(Memo.FindText(QString(), Opts("d")), -1);
  EXPECT_EQ(Memo.FindTextCount(QString(), Opts("d")), -1);
  EXPECT_EQ(Memo.FindAndReplace(QString(), QStringLiteral("x"), Opts("d")), 0);
  EXPECT_EQ(SelDump(Memo), "1:0:1");  // nothing changed
  EXPECT_EQ(Memo.RepaintCount, Repaints);
}

TEST(Search, CountCountsLinesFromTheCaret) {
  TMemoCore Memo;
  Load(Memo, {"a a a", "b", "xa", "a"});
  EXPECT_EQ(Memo.FindTextCount(QStringLiteral("a"), Opts("d")), 3);
  Place(Memo, 0, 2);
  EXPECT_EQ(Memo.FindTextCount(QStringLiteral("a"), Opts("d")), 2);
  EXPECT_EQ(Memo.CurY(), 2);
  EXPECT_TRUE(Memo.SelectionEmpty());
  Place(Memo, 1, 0);
  EXPECT_EQ(Memo.FindTextCount(QStringLiteral("a"), Opts("")), 1);  // up: before the caret
}

struct TReplaceRow {
  const char* Text;
  int X, Y;
  const char* Search;
  const char* New;
  const char* Options;
  const char* Expected;
  int Count;
};

TEST(Search, FindAndReplaceTable) {
  TLocaleGuard Locale(PlainLocale());
  const TReplaceRow Rows[] = {
      {"aaa", 0, 0, "a", "b", "d", "bbb", 3},
      {"aaa", 0, 0, "a", "", "d", "", 3},           // adjacent matches after an empty text
      {"aaa", 0, 0, "a", "ba", "d", "bababa", 3},   // replaced text is not searched again
      {"aaa|aa", 0, 0, "a", "ab", "d", "ababab|abab", 5},
      {"x aaa", 2, 0, "a", "", "d", "x ", 3},
      {"Foo foo FOO|foo", 0, 0, "foo", "x", "d", "x x x|x", 4},
      {"Foo foo FOO", 0, 0, "foo", "x", "cd", "Foo x FOO", 1},
      {"count counter count", 0, 0, "count", "n", "wd", "n counter n", 2},
      {"a;b", 0, 0, "a", "1\r\n2", "d", "1|2;b", 1},
      {"ab ab|ab", 0, 0, "b", "\n", "d", "a| a||a|", 3},
      {"a\tb", 0, 0, "b", "\tc", "d", "a       c", 1},  // tabs are blanks
      {"12 9 15", 0, 0, ">10", "N", "ed", "N 9 N", 2},
      {"ab|ab|ab", 0, 2, "a", "x", "", "xb|xb|ab", 2},  // up: before the caret, then above
      {"ab|ab|ab", 1, 2, "a", "x", "", "xb|xb|xb", 3},
      {"ab|ab", 0, 1, "zz", "x", "d", "ab|ab", 0},
      {"abc", 0, 0, "b", "\tX", "d", "a   Xc", 1},  // a tab reaches the next tab stop
      {"abcb", 0, 0, "b", "1\t\n\tZ", "d", "a1  |    Zc1 |    Z", 2},
      {"..", 0, 0, ".", "x", "wd", "x.", 1},  // a whole word next to the text just put in
      {"a.a.a", 0, 0, "a", "a\nb", "d", "a|b.a|b.a|b", 3},
  };
  for (const TReplaceRow& R : Rows) {
    TMemoCore Memo;
    Load(Memo, Split(R.Text));
    Place(Memo, R.X, R.Y);
    SCOPED_TRACE(std::string(R.Text) + " / " + R.Search + " / " + R.Options);
    const QString Before = Memo.Lines().Text();
    EXPECT_EQ(Memo.FindAndReplace(QString::fromUtf8(R.Search), QString::fromUtf8(R.New), Opts(R.Options)),
              R.Count);
    EXPECT_EQ(Dump(Memo), R.Expected);
    EXPECT_EQ(Memo.Modified(), R.Count > 0);
    if (R.Count == 0) continue;
    // One step undoes and redoes all of it.
    EXPECT_EQ(Memo.UndoList().Count(), 1);
    const std::string After = Dump(Memo);
    Memo.Undo();
    EXPECT_EQ(Memo.Lines().Text(), Before);
    Memo.Redo();
    EXPECT_EQ(Dump(Memo), After);
  }
}

TEST(Search, ReplaceAllInASelectionKeepsItOverTheSameText) {
  TMemoCore Memo;
  Load(Memo, {"foo", "foo bar", "foo"});
  Memo.SetSelectionRange(0, 0, 7, 1);
  EXPECT_EQ(Memo.FindAndReplace(QStringLiteral("foo"), QStringLiteral("x"), Opts("sd")), 2);
  EXPECT_EQ(Dump(Memo), "x|x bar|foo");
  EXPECT_EQ(Memo.Selection(), QStringLiteral("x\r\nx bar"));
  // Inside a selection on one line, and only there.
  Load(Memo, {"x foo foo foo"});
  Memo.SetSelectionRange(2, 0, 9, 0);
  EXPECT_EQ(Memo.FindAndReplace(QStringLiteral("foo"), QStringLiteral("b"), Opts("s")), 2);
  EXPECT_EQ(Dump(Memo), "x b b foo");
  EXPECT_EQ(Memo.Selection(), QStringLiteral("b b"));
  Memo.SetSelectionRange(8, 0, 0, 0);  // made backwards, ending inside the last "foo"
  EXPECT_EQ(Memo.FindAndReplace(QStringLiteral("b"), QStringLiteral("cc"), Opts("s")), 2);
  EXPECT_EQ(Memo.FindAndReplace(QStringLiteral("foo"), QStringLiteral("y"), Opts("s")), 0);
  EXPECT_EQ(Dump(Memo), "x cc cc foo");
  EXPECT_EQ(Memo.Selection(), QStringLiteral("x cc cc fo"));
  // A selection after the replaced text on its line moves with it.
  Load(Memo, {"foo bar foo"});
  Place(Memo, 0, 0);
  EXPECT_EQ(Memo.FindAndReplace(QStringLiteral("bar"), QStringLiteral("b\r\nr"), Opts("d")), 1);
  EXPECT_EQ(Dump(Memo), "foo b|r foo");
  EXPECT_TRUE(Memo.SelectionEmpty());
  EXPECT_EQ(Memo.CurY(), 1);
  EXPECT_EQ(Memo.CurX(), 1);
}

TEST(Search, ReplaceAllUndoKeepsTrimmedBlanksAndRepaintsOnce) {
  TMemoCore Memo;
  Load(Memo, {"a b  ", "b"});
  Memo.SetTrimTrailingSpaces(true);
  const int Repaints = Memo.RepaintCount;
  int Cursor = 0, Selection = 0;
  Memo.OnCursorChange = [&](TMemoCore*) { ++Cursor; };
  Memo.OnSelectionChange = [&](TMemoCore*) { ++Selection; };
  EXPECT_EQ(Memo.FindAndReplace(QStringLiteral("b"), QStringLiteral("c"), Opts("d")), 2);
  EXPECT_EQ(Dump(Memo), "a c|c");
  EXPECT_EQ(Memo.RepaintCount, Repaints + 1);
  EXPECT_EQ(Cursor, 1);
  EXPECT_EQ(Selection, 1);
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "a b  |b");
  EXPECT_EQ(Memo.CurX(), 0);
  EXPECT_EQ(Memo.CurY(), 0);
}

// Blanks a click padded are outside the history; a save with nothing to undo
// trims them outside it too. A Replace All of those blanks, undone before the
// save and redone after it, meets its line shorter than it was: it puts the new
// text where the blanks stood instead of reading past the line's end.
TEST(Search, ReplaceAllRedoneAfterASaveTrimmedWhatItReplaced) {
  QTemporaryDir Dir;
  TMemoCore Memo;
  Load(Memo, {"ab", "c"});
  Memo.SetCursor(4, 0);  // "ab  "
  EXPECT_EQ(Memo.ReplaceAllInText(QStringLiteral(" "), QStringLiteral("x"), {}), 2);
  EXPECT_EQ(Dump(Memo), "abxx|c");
  Memo.Undo();
  Memo.Lines().SaveToFile(Dir.filePath(QStringLiteral("a.txt")));
  EXPECT_EQ(Dump(Memo), "ab|c");
  Memo.Redo();
  EXPECT_EQ(Dump(Memo), "abxx|c");
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "ab  |c");
}

// Replace All edits each line once per match and walks on from the match:
// 100,000 lines with two matches each take about a second with the
// sanitizers; a per-match offset computation or repaint would take minutes.
// A replace all that repaints, re-highlights or re-searches from the top per
// match runs past the test's deadline at this size.
TEST(Search, ReplaceAllIsLinear) {
  QStringList Lines;
  for (int I = 0; I < 50000; ++I) Lines << QStringLiteral("  Counter := Counter + %1;").arg(I);
  TMemoCore Memo;
  Load(Memo, Lines);
  EXPECT_EQ(Memo.FindAndReplace(QStringLiteral("Counter"), QStringLiteral("Tally"), Opts("cd")), 100000);
  EXPECT_EQ(Memo.Lines()[49999], QStringLiteral("  Tally := Tally + 49999;"));
  Memo.Undo();
  EXPECT_EQ(Memo.Lines()[49999], QStringLiteral("  Counter := Counter + 49999;"));
}

// On one long line every match is replaced in a single rewrite of the line,
// and undo and redo rewrite it once too: written units stay proportional to
// the line, not to the line times its matches.
TEST(Search, ReplaceAllOnOneLongLineWritesItOnce) {
  const QString Unit = QStringLiteral("ab c ");
  const int Repeats = 4000;
  for (const char* New : {"x", "x\ny"}) {
    SCOPED_TRACE(New);
    TMemoCore Memo;
    Memo.SetTrimTrailingSpaces(true);
    Load(Memo, {QStringLiteral("top"), Unit.repeated(Repeats) + QStringLiteral("   "), QStringLiteral("ab")});
    const QString Before = Memo.Lines().Text();
    const qint64 Length = Memo.Lines().LineLength(1);
    qint64 Written = TMemoSearch::WrittenUnitCount;
    EXPECT_EQ(Memo.ReplaceAllInText(QStringLiteral("ab"), QString::fromUtf8(New), Opts("cd")), Repeats + 1);
    EXPECT_LE(TMemoSearch::WrittenUnitCount - Written, 2 * Length);
    QString Line = Unit.repeated(Repeats);
    Line.chop(1);  // trimmed
    const QString Put = QString::fromUtf8(New).replace(u'\n', QStringLiteral("\r\n"));
    EXPECT_EQ(Memo.Lines().Text(), QStringList({QStringLiteral("top"), Line.replace(QStringLiteral("ab"), Put), Put})
                                       .join(QStringLiteral("\r\n")) +
                                       Memo.Lines().Text().right(Memo.Lines().Text().endsWith(u'\n') ? 2 : 0));
    const QString After = Memo.Lines().Text();
    Written = TMemoSearch::WrittenUnitCount;
    Memo.Undo();
    EXPECT_EQ(Memo.Lines().Text(), Before);
    Memo.Redo();
    EXPECT_EQ(Memo.Lines().Text(), After);
    EXPECT_LE(TMemoSearch::WrittenUnitCount - Written, 4 * Length);
  }
}

// An expression ignoring case on one long line upper-cases it about once over
// a whole Replace All, not once per match.
TEST(Search, ExpressionReplaceAllOnOneLongLineUpperCasesItOnce) {
  TLocaleGuard Locale(PlainLocale());
  TMemoCore Memo;
  Load(Memo, {QStringLiteral("alpha beta ").repeated(5000)});
  const qint64 Length = Memo.Lines().LineLength(0);
  const qint64 Before = TSearchPattern::UpperUnitCount;
  EXPECT_EQ(Memo.ReplaceAllInText(QStringLiteral("BET*"), QStringLiteral("x"), Opts("ed")), 5000);
  EXPECT_LE(TSearchPattern::UpperUnitCount - Before, 3 * Length);
  EXPECT_EQ(Memo.Lines()[0].left(16), QStringLiteral("alpha x alpha x "));
}

// Whole words and letter case outside ASCII: letters of every script, digits
// and "_" make words; ignoring case folds by Unicode's simple folding, and a
// match selects exactly the columns of the original text.
TEST(Search, WholeWordAndCaseTable) {
  TLocaleGuard Locale(PlainLocale());
  const TFindRow Rows[] = {
      {"foo_x foo", 0, 0, "foo", "wd", "0:6:3"},
      {"x_foo|foo", 0, 0, "foo", "wd", "1:0:3"},
      {"_foo_", 0, 0, "foo", "wd", "-"},
      {"foo2 foo", 0, 0, "foo", "wd", "0:5:3"},
      {"fooé foo", 0, 0, "foo", "wd", "0:5:3"},
      {"éfoo|фoo foo", 0, 0, "foo", "wd", "1:4:3"},
      {"foo\u0301 foo", 0, 0, "foo", "wd", "0:5:3"},  // a combining mark goes on with the word
      {"foo١ foo", 0, 0, "foo", "wd", "0:5:3"},       // an Arabic-Indic digit
      {"𝐀foo foo", 0, 0, "foo", "wd", "0:6:3"},       // a letter outside the first plane
      {"😀foo😀", 0, 0, "foo", "wd", "0:2:3"},          // an emoji is no letter
      {"foo-bar (foo)", 0, 0, "foo", "wd", "0:0:3"},
      {"x über", 0, 0, "ÜBER", "d", "0:2:4"},
      {"x ÜBER", 0, 0, "über", "d", "0:2:4"},
      {"x über", 0, 0, "ÜBER", "cd", "-"},
      {"ΣΊΣΥΦΟΣ", 0, 0, "σίσυφοσ", "d", "0:0:7"},
      {"Ωmega|ωMEGA", 0, 0, "ΩMEGA", "d", "0:0:5"},
      {"x ẞ", 0, 0, "ß", "d", "0:2:1"},        // simple folding: capital sharp s to ß
      {"x straße", 0, 0, "STRASSE", "d", "-"},  // no full folding: lengths stay
      {"x 𐐀 𐐨", 0, 0, "𐐨", "d", "0:2:2"},     // a pair outside the first plane folds whole
      {"ab 𐐀x", 0, 0, "𐐨X", "d", "0:3:3"},
      {"Кошка кОШКА", 7, 0, "КОШКА", "", "0:0:5"},
      {"ÜBER über_x über", 0, 0, "Über", "wd", "0:0:4"},
      {"über_x ÜBER", 1, 0, "über", "wd", "0:7:4"},
  };
  for (const TFindRow& R : Rows) {
    TMemoCore Memo;
    Load(Memo, Split(R.Text));
    Place(Memo, R.X, R.Y);
    Memo.FindText(QString::fromUtf8(R.Search), Opts(R.Options));
    SCOPED_TRACE(std::string(R.Text) + " / " + R.Search + " / " + R.Options);
    EXPECT_EQ(SelDump(Memo), R.Expected);
  }
}

// Ignoring case, a long line is folded once, a window at a time, whatever the
// pattern's length, and matches across the windows' seams are found; Replace
// All ignoring case replaces what the case-sensitive search replaces.
TEST(Search, IgnoringCaseFoldsEachUnitOnce) {
  const int N = 300000;
  QString Line(N, u'a');
  QString Pattern = QString(1000, u'A') + u'B';
  Line.replace(N - 1001, 1001, QString(1000, u'a') + u'b');  // the only match, at the end
  Line.replace(65530, 1001, QString(1000, u'A') + u'B');     // one across the first seam
  for (const bool Down : {true, false}) {
    TMemoCore Memo;
    Load(Memo, {Line});
    Place(Memo, Down ? 0 : N, 0);
    const qint64 Before = TSearchPattern::FoldedUnitCount;
    Memo.FindText(Pattern, Opts(Down ? "d" : ""));
    EXPECT_EQ(SelDump(Memo), Down ? "0:65530:1001" : "0:" + std::to_string(N - 1001) + ":1001");
    const qint64 Folded = TSearchPattern::FoldedUnitCount - Before;
    EXPECT_LE(Folded, N + 20 * 1000) << Down;  // each unit once, a pattern's length more per window
  }
  TMemoCore Memo;
  Load(Memo, {Line});
  EXPECT_EQ(Memo.FindAndReplace(Pattern.toLower(), QStringLiteral("x"), Opts("d")), 2);
  EXPECT_EQ(Memo.Lines()[0].size(), N - 2000);
}

// ---- expression matcher ---------------------------------------------------------------

struct TExprRow {
  const char* Expr;
  const char* Word;
  bool Match;
};

TEST(SearchExpression, MatchTable) {
  const TSearchLocale L = PlainLocale();
  const TExprRow Rows[] = {
      {"*", "ANY", true},        {"*", "", true},           {"B?R", "BAR", true},
      {"B?R", "BR", false},      {"B?R", "BARS", false},    {"A*C", "ABBC", true},
      {"A**C", "AC", true},      {"A*B*C", "AXBYC", true},  {"A*B*C", "AXBY", false},
      {"!FOO", "FOO", false},    {"!FOO", "BAR", true},     {"!F*", "FAR", false},
      {"\"FOO\"", "FOO", true},  {">10", "12", true},       {">10", "9", false},
      {">10", "10", false},      {">=10", "10", true},      {"<10", "9", true},
      {"<=10", "10", true},      {"> 10", "12", true},      {">=5&<=7", "6", true},
      {">=5&<=7", "8", false},   {">=5&<=7", "4", false},   {">5^<2", "1", true},
      {">5^<2", "9", true},      {">5^<2", "3", false},     {">5 ^ <2", "10", true},
      {">M", "N", true},         {">M", "A", false},        {">1e2", "150", true},
      {">-3", "-2", true},       {">10", "9X", true},  // "9X" is no number: text order
  };
  for (const TExprRow& R : Rows) {
    SCOPED_TRACE(std::string(R.Expr) + " ~ " + R.Word);
    EXPECT_EQ(MatchExpression(QString::fromUtf8(R.Expr), QString::fromUtf8(R.Word), L), R.Match);
  }
  // Text comparison looks at 255 characters at most.
  const QString Long = QString(255, u'A');
  EXPECT_FALSE(MatchExpression(QStringLiteral(">") + Long, Long + QStringLiteral("B"), L));
}

// Trying every split of the stars is exponential here and runs past the
// test's deadline; one backtrack point answers at once.
TEST(SearchExpression, ManyStarsStayFast) {
  EXPECT_FALSE(MatchExpression(QStringLiteral("*A*A*A*A*A*A*A*A*A*A*A*A*B"), QString(20000, u'A')));
}

TEST(SearchExpression, LocaleNumbersAndDates) {
  TSearchLocale Comma = PlainLocale();
  Comma.DecimalSeparator = u',';
  Comma.ThousandSeparator = u'.';
  Comma.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
  Comma.DateSeparator = u'.';
  double V = 0;
  EXPECT_TRUE(TryReadSearchNumber(QStringLiteral("10,5"), V, Comma));
  EXPECT_DOUBLE_EQ(V, 10.5);
  EXPECT_TRUE(TryReadSearchNumber(QStringLiteral("1.000,25"), V, Comma));
  EXPECT_DOUBLE_EQ(V, 1000.25);
  EXPECT_TRUE(MatchExpression(QStringLiteral(">10"), QStringLiteral("10,5"), Comma));
  EXPECT_FALSE(MatchExpression(QStringLiteral(">10,6"), QStringLiteral("10,5"), Comma));
  for (const char* Bad : {"", "+", ".", "1e", "1,2,3", "12a", "1 2"})
    EXPECT_FALSE(TryReadSearchNumber(QString::fromUtf8(Bad), V, Comma)) << Bad;

  TSearchLocale Dmy = PlainLocale();
  Dmy.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
  // As dates 15 January is before 1 February; as texts it would sort after.
  EXPECT_FALSE(MatchExpression(QStringLiteral(">01/02/2020"), QStringLiteral("15/01/2020"), Dmy));
  EXPECT_TRUE(MatchExpression(QStringLiteral("<01/02/2020"), QStringLiteral("15/01/2020"), Dmy));
  struct {
    const char* Text;
    bool Date;
  } Dates[] = {{"15/01/2020", true}, {"1/2/2020 10:30", true}, {"1/2/2020 10:30:59", true},
               {"31/02/2020", false}, {"01/13/2020", false}, {"32/01/2020", false},
               {"1/2/2020 24:00", false}, {"1/2/2020 10:60", false}, {"1/2/2020 1030", false},
               {"1/2", false}, {"a/b/c", false}};
  for (const auto& D : Dates)
    EXPECT_EQ(TryReadDateTime(QString::fromUtf8(D.Text), V, Dmy), D.Date) << D.Text;
  double A = 0, B = 0;
  ASSERT_TRUE(TryReadDateTime(QStringLiteral("1/2/2020 12:00"), A, Dmy));
  ASSERT_TRUE(TryReadDateTime(QStringLiteral("1/2/2020"), B, Dmy));
  EXPECT_DOUBLE_EQ(A - B, 0.5);
}

}  // namespace
