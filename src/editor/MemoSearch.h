// The editor control's search engine: find, count and replace over its lines.
//
// A plain class over the widget-free model (TMemoCore), not a QObject: tests
// run it on tables of {text, options, expected matches}, and Replace All edits
// the line store directly inside one update bracket, recording one undo step
// for all replacements, with no per-match repaint, event or offset count.
// Measured (bench editor_bench, Release, 1,000,000 lines): a find near the
// end 67 ms; Replace All of 437,493 matches with the repaint after it 412 ms.
//
// The "expression" option is not a regular expression: it matches whole words
// against a wildcard pattern ("*", "?", "!" negation) or compares them with
// ">", ">=", "<", "<=" as numbers, dates or texts, joined by "&" or "^".
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>

#include "editor/FindOptions.h"

class TMemoCore;

// The locale conventions the expression matcher reads numbers and dates with.
struct TSearchLocale {
  QChar DecimalSeparator = u'.';
  QChar ThousandSeparator = u',';
  QChar DateSeparator = u'/';
  QChar TimeSeparator = u':';
  QString ShortDateFormat = QStringLiteral("M/d/yyyy");
  QLocale Locale = QLocale::c();  // upper-casing of expression searches

  static TSearchLocale FromLocale(const QLocale& ALocale);
  // The process-wide conventions (the system locale's unless set).
  static const TSearchLocale& Current();
  static void SetCurrent(const TSearchLocale& AValue);
};

// A number after normalising: the decimal separator becomes ".", thousands
// separators go, and the rest must be a whole decimal number.
bool TryReadSearchNumber(const QString& S, double& AValue, const TSearchLocale& ALocale);
// A date (and optional time) in the locale's day/month/year order, as days.
bool TryReadDateTime(const QString& S, double& AValue, const TSearchLocale& ALocale);
// An expression read once and matched against many words.
class TSearchExpression {
 public:
  TSearchExpression(const QString& AExpr, const TSearchLocale& ALocale);
  bool Match(QStringView AWord) const;
  // "*" any run, "?" one character, others literally; the pattern is clean.
  static bool MatchStars(QStringView APattern, QStringView AWord);

 private:
  struct TTest {
    bool Present = false, OrEqual = false;
    QString Operand;
    bool IsNumber = false, IsDate = false;
    double Number = 0, Date = 0;
  };
  const TSearchLocale& FLocale;
  TTest FGreater, FLess;
  bool FNegated = false, FEither = false, FBoth = false;
  QString FPattern;  // quotes and "!" dropped, runs of "*" as one
  bool FPatternNegate = false;

  void ReadTest(const QString& AExpr, qsizetype AAt, TTest& ATest);
  int Compare(QStringView AWord, const TTest& ATest) const;
};

// One word against an expression (both already upper-cased when the search
// ignores case).
bool MatchExpression(const QString& AExpr, const QString& AWord,
                     const TSearchLocale& ALocale = TSearchLocale::Current());

// A match on one line: 0-based column and length.
struct TLineMatch {
  int Col = -1;
  int Len = 0;
  bool Found() const { return Col >= 0; }
};

// The per-line matcher: a search text prepared once for many lines.
class TSearchPattern {
 public:
  // AMemo, when given, decides the token boundaries that end expression words.
  TSearchPattern(const QString& ASearchStr, TQorFMXFindDialogOptions AOptions,
                 const TSearchLocale& ALocale = TSearchLocale::Current(),
                 const TMemoCore* AMemo = nullptr);
  // The match in ALine[AFrom, ATo): downwards the first, upwards the last
  // (the expression rule always takes the first matching word).
  TLineMatch Find(const QString& ALine, int AFrom, int ATo, bool ADown) const;
  // Whether ALine[ACol, ACol + ALen) is exactly a match, as a search going
  // down from ACol would select it (whole words and expression words look at
  // the line's characters around it).
  bool IsMatchAt(const QString& ALine, int ACol, int ALen) const;
  // Whether this is an expression search, a whole-word one; a plain search's length in units.
  bool Expression() const { return FExpression; }
  bool WholeWord() const { return FWholeWord; }
  int Length() const;
  // UTF-16 units case-folded by plain searches ignoring case since the start
  // (the benchmark and the tests read it: each searched unit is folded once).
  static inline qint64 FoldedUnitCount = 0;
  // UTF-16 units that expression searches ignoring case upper-cased a part
  // at a time since the start (tests read it).
  static inline qint64 UpperUnitCount = 0;

 private:
  QString FText;  // case-folded (Unicode simple folding) for a plain search ignoring case
  mutable QString FFold;  // the folded window of the line being searched
  bool FCaseSensitive, FExpression, FWholeWord;
  const TSearchLocale& FLocale;
  bool FAsciiUpper;  // the locale upper-cases ASCII letters as ASCII
  const TMemoCore* FMemo;
  std::shared_ptr<TSearchExpression> FExpr;
  // For an expression that is only a wildcard pattern: its longest literal
  // run, which every matching word holds, so a line without it is passed over
  // without walking its words.
  QString FRequired;

  bool MayHoldMatch(const QString& ALine, int AFrom, int ATo) const;

  bool IsBoundary(QChar C) const;
  bool AcceptWhole(const QString& ALine, int ACol) const;
  TLineMatch FindPlain(const QString& ALine, int AFrom, int ATo, bool ADown) const;
  TLineMatch FindExpression(const QString& ALine, int AFrom, int ATo) const;
  QString Upper(QStringView AWord) const;
};

class TMemoSearch {
 public:
  // UTF-16 units of line text that Replace All and its undo and redo wrote
  // into the line store since the start (tests read it: each changed line is
  // written once per command, whatever its number of matches).
  static inline qint64 WrittenUnitCount = 0;

 public:
  explicit TMemoSearch(TMemoCore& AMemo) : FMemo(AMemo) {}

  // Selects the next (or previous) match from the caret and answers its
  // SelStart; -1 when nothing is found (the selection is then cleared).
  // With fdoWrapAtEndOfFile (and no fdoSelection) a search that reaches the
  // end (start) of the text goes on from the other end. Counting and Replace
  // All never wrap.
  int FindText(const QString& ASearchStr, TQorFMXFindDialogOptions AOptions);
  // The number of lines of the searched range holding a match.
  int FindTextCount(const QString& ASearchStr, TQorFMXFindDialogOptions AOptions);
  // Replaces every match from the caret on; one undo step; the count.
  // AWholeText: every match of the whole text, wherever the caret is.
  int FindAndReplace(const QString& ASearchStr, const QString& ANewStr,
                     TQorFMXFindDialogOptions AOptions, bool AWholeText = false);

 private:
  struct TWalkMatch {
    int Line = -1;
    TLineMatch Match;
  };
  // Where a walk starts: the searched part [From, To) of line Start (To -1:
  // the line's end), then whole lines towards Lo or Hi; line Hi ends at
  // HiTo when that is not -1.
  struct TWalkRange {
    int Start = 0, From = 0, To = -1, Lo = 0, Hi = -1, HiTo = -1;
    bool Down = true;
  };
  TMemoCore& FMemo;

  // The walk's start from the caret and the selection.
  TWalkRange StartRange(TQorFMXFindDialogOptions AOptions) const;
  // The walk; counts lines with a match when ACount is given.
  TWalkMatch Scan(const TSearchPattern& APattern, const TWalkRange& ARange, int* ACount) const;
  mutable QString FLine;  // Scan's line buffer
  // The end of an unsuccessful walk: the four selection fields 0, repaint.
  void ClearSelectionFields();
};
