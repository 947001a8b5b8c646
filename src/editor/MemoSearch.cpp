// The editor control's search engine: line walk, plain and expression
// matching, counting and Replace All with its single undo step.
#include "editor/MemoSearch.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "editor/MemoCore.h"
#include "editor/MemoUtils.h"

using Fdo = TQorFMXFindDialogOption;

// ---- locale -------------------------------------------------------------------------------

namespace {

QChar FirstNonLetter(const QString& AFormat, QChar ADefault) {
  for (QChar C : AFormat)
    if (!C.isLetter() && C != u'\'') return C;
  return ADefault;
}

std::optional<TSearchLocale>& CurrentLocale() {
  static std::optional<TSearchLocale> Value;
  return Value;
}

}  // namespace

TSearchLocale TSearchLocale::FromLocale(const QLocale& ALocale) {
  TSearchLocale R;
  const QString Dec = ALocale.decimalPoint(), Group = ALocale.groupSeparator();
  R.DecimalSeparator = Dec.isEmpty() ? QChar(u'.') : Dec[0];
  R.ThousandSeparator = Group.isEmpty() ? QChar() : Group[0];
  R.ShortDateFormat = ALocale.dateFormat(QLocale::ShortFormat);
  R.DateSeparator = FirstNonLetter(R.ShortDateFormat, u'/');
  R.TimeSeparator = FirstNonLetter(ALocale.timeFormat(QLocale::ShortFormat), u':');
  R.Locale = ALocale;
  return R;
}

const TSearchLocale& TSearchLocale::Current() {
  std::optional<TSearchLocale>& V = CurrentLocale();
  if (!V) V = FromLocale(QLocale::system());
  return *V;
}

void TSearchLocale::SetCurrent(const TSearchLocale& AValue) { CurrentLocale() = AValue; }

// ---- numbers and dates --------------------------------------------------------------------

bool TryReadSearchNumber(const QString& S, double& AValue, const TSearchLocale& ALocale) {
  QString T;
  T.reserve(S.size());
  // One pass, so that "10,5" with a decimal comma and a thousands point stays 10.5.
  for (QChar C : S) {
    if (C == ALocale.DecimalSeparator) T += u'.';
    else if (ALocale.ThousandSeparator.isNull() || C != ALocale.ThousandSeparator) T += C;
  }
  qsizetype I = 0;
  const qsizetype N = T.size();
  auto Digits = [&] {
    const qsizetype From = I;
    while (I < N && T[I] >= u'0' && T[I] <= u'9') ++I;
    return I - From;
  };
  if (I < N && (T[I] == u'+' || T[I] == u'-')) ++I;
  qsizetype Mantissa = Digits();
  if (I < N && T[I] == u'.') {
    ++I;
    Mantissa += Digits();
  }
  if (Mantissa == 0) return false;
  if (I < N && (T[I] == u'e' || T[I] == u'E')) {
    ++I;
    if (I < N && (T[I] == u'+' || T[I] == u'-')) ++I;
    if (Digits() == 0) return false;
  }
  if (I != N) return false;
  bool Ok = false;
  AValue = T.toDouble(&Ok);
  return Ok;
}

namespace {

bool ReadInt(const QString& S, int& AValue) {
  bool Ok = false;
  AValue = S.trimmed().toInt(&Ok);
  return Ok;
}

}  // namespace

bool TryReadDateTime(const QString& S, double& AValue, const TSearchLocale& ALocale) {
  const QString Format = ALocale.ShortDateFormat.toUpper();
  struct TField {
    qsizetype At;
    char Kind;
  };
  TField Order[3] = {{Format.indexOf(u'D'), 'D'}, {Format.indexOf(u'M'), 'M'}, {Format.indexOf(u'Y'), 'Y'}};
  for (const TField& F : Order)
    if (F.At < 0) return false;
  std::sort(std::begin(Order), std::end(Order), [](const TField& A, const TField& B) { return A.At < B.At; });
  const QChar Sep = ALocale.DateSeparator;
  const qsizetype P1 = S.indexOf(Sep);
  const qsizetype P2 = P1 < 0 ? -1 : S.indexOf(Sep, P1 + 1);
  if (P2 < 0) return false;
  int Values[3];
  if (!ReadInt(S.left(P1), Values[0]) || !ReadInt(S.mid(P1 + 1, P2 - P1 - 1), Values[1])) return false;
  QString Rest = S.mid(P2 + 1).trimmed(), TimeText;
  const qsizetype Blank = Rest.indexOf(u' ');
  if (Blank >= 0) {
    TimeText = Rest.mid(Blank + 1).trimmed();
    Rest = Rest.left(Blank);
  }
  if (!ReadInt(Rest, Values[2])) return false;
  int Day = 0, Month = 0, Year = 0;
  for (int I = 0; I < 3; ++I) (Order[I].Kind == 'D' ? Day : Order[I].Kind == 'M' ? Month : Year) = Values[I];
  if (Day >= 32 || Month > 12) return false;
  int H = 0, M = 0, Sec = 0;
  if (!TimeText.isEmpty()) {
    const QChar TSep = ALocale.TimeSeparator;
    const qsizetype T1 = TimeText.indexOf(TSep);
    if (T1 < 0 || !ReadInt(TimeText.left(T1), H) || H > 23) return false;
    const qsizetype T2 = TimeText.indexOf(TSep, T1 + 1);
    if (!ReadInt(T2 < 0 ? TimeText.mid(T1 + 1) : TimeText.mid(T1 + 1, T2 - T1 - 1), M) || M >= 60) return false;
    if (T2 >= 0 && (!ReadInt(TimeText.mid(T2 + 1), Sec) || Sec > 60)) return false;
  }
  const QDate Date(Year, Month, Day);
  if (Year < 1 || !Date.isValid() || !QTime::isValid(H, M, Sec)) return false;
  AValue = static_cast<double>(Date.toJulianDay()) + (H * 3600 + M * 60 + Sec) / 86400.0;
  return true;
}

// ---- expression matcher -------------------------------------------------------------------

namespace {

qsizetype FindOutsideQuotes(const QString& S, QChar C) {
  bool Quoted = false;
  for (qsizetype I = 0; I < S.size(); ++I) {
    if (S[I] == u'"') Quoted = !Quoted;
    else if (!Quoted && S[I] == C) return I;
  }
  return -1;
}

// The operand after an operator: blanks skipped, then up to a blank, "&",
// "^" or "|" outside double quotes; outer double quotes dropped.
QString ReadOperand(const QString& S, qsizetype AFrom) {
  qsizetype I = AFrom;
  while (I < S.size() && S[I] == u' ') ++I;
  const qsizetype Start = I;
  bool Quoted = false;
  for (; I < S.size(); ++I) {
    const QChar C = S[I];
    if (C == u'"') Quoted = !Quoted;
    else if (!Quoted && (C == u' ' || C == u'&' || C == u'|' || C == u'^')) break;
  }
  QString R = S.mid(Start, I - Start);
  if (R.startsWith(u'"')) R.remove(0, 1);
  if (R.endsWith(u'"')) R.chop(1);
  return R;
}

}  // namespace

// ---- TSearchExpression ----------------------------------------------------------------------

TSearchExpression::TSearchExpression(const QString& AExpr, const TSearchLocale& ALocale)
    : FLocale(ALocale) {
  const qsizetype Gt = FindOutsideQuotes(AExpr, u'>'), Lt = FindOutsideQuotes(AExpr, u'<');
  ReadTest(AExpr, Gt, FGreater);
  ReadTest(AExpr, Lt, FLess);
  FNegated = FindOutsideQuotes(AExpr, u'!') >= 0;
  FEither = FindOutsideQuotes(AExpr, u'^') >= 0;
  FBoth = FindOutsideQuotes(AExpr, u'&') >= 0;
  FPattern.reserve(AExpr.size());
  for (QChar C : AExpr) {
    if (C == u'"') continue;
    if (C == u'!') {
      FPatternNegate = true;
      continue;
    }
    if (C == u'*' && FPattern.endsWith(u'*')) continue;
    FPattern += C;
  }
}

void TSearchExpression::ReadTest(const QString& AExpr, qsizetype AAt, TTest& ATest) {
  if (AAt < 0) return;
  ATest.Present = true;
  ATest.OrEqual = AAt + 1 < AExpr.size() && AExpr[AAt + 1] == u'=';
  ATest.Operand = ReadOperand(AExpr, AAt + (ATest.OrEqual ? 2 : 1));
  ATest.IsNumber = TryReadSearchNumber(ATest.Operand, ATest.Number, FLocale);
  ATest.IsDate = TryReadDateTime(ATest.Operand, ATest.Date, FLocale);
}

// Word against operand: as numbers, else as dates, else as texts over at most
// 255 characters.
int TSearchExpression::Compare(QStringView AWord, const TTest& ATest) const {
  double V = 0;
  const QString Word = AWord.toString();
  if (ATest.IsNumber && TryReadSearchNumber(Word, V, FLocale))
    return V < ATest.Number ? -1 : V > ATest.Number ? 1 : 0;
  if (ATest.IsDate && TryReadDateTime(Word, V, FLocale)) return V < ATest.Date ? -1 : V > ATest.Date ? 1 : 0;
  return AWord.left(255).compare(QStringView(ATest.Operand).left(255));
}

bool TSearchExpression::Match(QStringView AWord) const {
  bool Greater = true, Less = true;
  if (FGreater.Present) {
    const int C = Compare(AWord, FGreater);
    Greater = FGreater.OrEqual ? C >= 0 : C > 0;
  }
  if (FLess.Present) {
    const int C = Compare(AWord, FLess);
    Less = FLess.OrEqual ? C <= 0 : C < 0;
  }
  // With "!", a missing comparison counts as made (its default is true).
  const bool GreaterMade = FGreater.Present || FNegated, LessMade = FLess.Present || FNegated;
  if (FEither && (GreaterMade || LessMade)) return Greater || Less;
  if (FBoth && GreaterMade && LessMade) return Greater && Less;
  if ((FGreater.Present && Greater) || (FLess.Present && Less)) return true;
  const bool Result = MatchStars(FPattern, AWord);
  return FPatternNegate ? !Result : Result;
}

// Greedy scan with one backtrack point: the last "*" seen takes one more
// character whenever the rest fails. Same answer as trying every run, without
// the exponential cost of trying them one by one.
bool TSearchExpression::MatchStars(QStringView P, QStringView AWord) {
  qsizetype I = 0, J = 0, Star = -1, Mark = 0;
  while (I < AWord.size()) {
    if (J < P.size() && P[J] == u'*') {
      Star = J++;
      Mark = I;
    } else if (J < P.size() && (P[J] == u'?' || P[J] == AWord[I])) {
      ++I, ++J;
    } else if (Star >= 0) {
      J = Star + 1;
      I = ++Mark;
    } else {
      return false;
    }
  }
  while (J < P.size() && P[J] == u'*') ++J;
  return J == P.size();
}

bool MatchExpression(const QString& AExpr, const QString& AWord, const TSearchLocale& ALocale) {
  return TSearchExpression(AExpr, ALocale).Match(AWord);
}

// ---- per-line matching --------------------------------------------------------------------

namespace {

// Case-insensitive search folds the line in windows of starting positions
// (each with the pattern's length less one after it), so a long line is folded
// once into a bounded buffer whatever the pattern's length. The first window
// is small and each next one twice as large up to the largest, so a match
// near the start (as Replace All finds one after another) folds little.
constexpr qsizetype kFirstFoldWindow = 64;
constexpr qsizetype kFoldWindow = 64 * 1024;

// Unicode simple case folding of ALine[AFrom, ATo) into AOut, one UTF-16 unit
// for each unit, so that columns in the folded text are columns of the line.
// A surrogate pair is folded as one character, also when the window cuts it;
// a character whose folding would take another number of units keeps its own.
void FoldUnits(QStringView ALine, qsizetype AFrom, qsizetype ATo, QChar* AOut) {
  const char16_t* D = ALine.utf16();
  const qsizetype N = ALine.size();
  // First every unit as if it were ASCII, in a loop without branches the
  // compiler widens; then, only when some unit is not, those units again.
  char16_t* Plain = reinterpret_cast<char16_t*>(AOut);
  char16_t Seen = 0;
  for (qsizetype I = AFrom; I < ATo; ++I) {
    const char16_t U = D[I];
    Seen |= U;
    Plain[I - AFrom] = char16_t(U + (char16_t(U - u'A') < 26 ? 32 : 0));
  }
  if (Seen < 128) return;
  for (qsizetype I = AFrom; I < ATo; ++I) {
    const char16_t U = D[I];
    QChar& Out = AOut[I - AFrom];
    if (U < 128) continue;
    if (QChar::isHighSurrogate(U) && I + 1 < N && QChar::isLowSurrogate(D[I + 1])) {
      const char32_t F = QChar::toCaseFolded(QChar::surrogateToUcs4(U, D[I + 1]));
      const bool Pair = QChar::requiresSurrogates(F);
      Out = QChar(Pair ? QChar::highSurrogate(F) : U);
      if (I + 1 < ATo) {
        AOut[I + 1 - AFrom] = QChar(Pair ? QChar::lowSurrogate(F) : D[I + 1]);
        ++I;
      }
      continue;
    }
    if (QChar::isLowSurrogate(U) && I > 0 && QChar::isHighSurrogate(D[I - 1])) {
      const char32_t F = QChar::toCaseFolded(QChar::surrogateToUcs4(D[I - 1], U));
      Out = QChar(QChar::requiresSurrogates(F) ? QChar::lowSurrogate(F) : U);
      continue;
    }
    const char32_t F = QChar::toCaseFolded(char32_t(U));
    Out = QChar(QChar::requiresSurrogates(F) ? U : char16_t(F));
  }
}

// Letters (of every script), digits and "_" make words; a combining mark
// goes on with the word it follows.
bool IsWordCodePoint(char32_t C) {
  if (C < 128) return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
  return QChar::isLetter(C) || QChar::isDigit(C) || QChar::isMark(C);
}

// The character that ends just before column ACol (a whole surrogate pair).
char32_t CodePointBefore(const QString& ALine, qsizetype ACol) {
  const char16_t U = ALine[ACol - 1].unicode();
  if (QChar::isLowSurrogate(U) && ACol >= 2 && QChar::isHighSurrogate(ALine[ACol - 2].unicode()))
    return QChar::surrogateToUcs4(ALine[ACol - 2].unicode(), U);
  return U;
}

char32_t CodePointAt(const QString& ALine, qsizetype ACol) {
  const char16_t U = ALine[ACol].unicode();
  if (QChar::isHighSurrogate(U) && ACol + 1 < ALine.size() && QChar::isLowSurrogate(ALine[ACol + 1].unicode()))
    return QChar::surrogateToUcs4(U, ALine[ACol + 1].unicode());
  return U;
}

}  // namespace

TSearchPattern::TSearchPattern(const QString& ASearchStr, TQorFMXFindDialogOptions AOptions,
                               const TSearchLocale& ALocale, const TMemoCore* AMemo)
    : FCaseSensitive(AOptions.Has(Fdo::fdoCaseSensitive)), FExpression(AOptions.Has(Fdo::fdoExpression)),
      FWholeWord(AOptions.Has(Fdo::fdoWholeWordOnly)), FLocale(ALocale), FMemo(AMemo) {
  FAsciiUpper = ALocale.Locale.toUpper(QStringLiteral("abcdefghijklmnopqrstuvwxyz")) ==
                QLatin1String("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  if (FExpression) {
    FText = FCaseSensitive ? ASearchStr : Upper(ASearchStr);
    FExpr = std::make_shared<TSearchExpression>(FText, FLocale);
    // Comparisons, negation and quotes make words match without the pattern's
    // letters; a locale that upper-cases ASCII otherwise leaves no safe filter.
    const bool PlainPattern = std::none_of(FText.begin(), FText.end(), [](QChar C) {
      return C == u'>' || C == u'<' || C == u'!' || C == u'^' || C == u'&' || C == u'|' || C == u'"';
    });
    if (PlainPattern && (FCaseSensitive || FAsciiUpper)) {
      QString Run;
      for (QChar C : FText + u'*') {
        if (C != u'*' && C != u'?') {
          Run += C;
          continue;
        }
        if (Run.size() > FRequired.size()) FRequired = Run;
        Run.clear();
      }
    }
  } else {
    FText = ASearchStr;
    if (!FCaseSensitive) FoldUnits(ASearchStr, 0, ASearchStr.size(), FText.data());
  }
}

QString TSearchPattern::Upper(QStringView AWord) const {
  if (FAsciiUpper) {
    bool Ascii = true;
    for (QChar C : AWord) Ascii = Ascii && C.unicode() < 128;
    if (Ascii) {
      QString R = AWord.toString();
      for (QChar& C : R)
        if (C >= u'a' && C <= u'z') C = QChar(C.unicode() - 32);
      return R;
    }
  }
  return FLocale.Locale.toUpper(AWord.toString());
}

bool TSearchPattern::IsBoundary(QChar C) const {
  return FMemo ? FMemo->IsTokenBoundary(C) : memo::IsDefaultTokenBoundary(C);
}

// Whole words look at the line's own neighbours, also where the searched part
// was cut at the caret.
bool TSearchPattern::AcceptWhole(const QString& ALine, int ACol) const {
  if (!FWholeWord) return true;
  const int End = ACol + static_cast<int>(FText.size());
  return !(ACol > 0 && IsWordCodePoint(CodePointBefore(ALine, ACol))) &&
         !(End < ALine.size() && IsWordCodePoint(CodePointAt(ALine, End)));
}

// One search for both cases: the text searched is the line itself when case
// counts, else the line folded a window at a time as the pattern was; either
// way the matches come from the same substring search, and a column in the
// folded window is the same column of the line. Measured (bench search_bench,
// Release, a 10 MB line, a 1,001-character pattern matching all but its last
// character at every start): Find 65-75 ms either way; a comparison loop per
// start took 675 ms on a tenth of that line.
TLineMatch TSearchPattern::FindPlain(const QString& ALine, int AFrom, int ATo, bool ADown) const {
  const qsizetype Len = FText.size();
  qsizetype Step = FCaseSensitive ? ATo - AFrom : kFirstFoldWindow;
  int Last = -1;
  for (qsizetype S = AFrom, Next = Step; S + Len <= ATo; S += Step, Step = Next) {
    if (!FCaseSensitive) Next = qMin(2 * Step, kFoldWindow);
    // The window [S, E): the matches starting in [S, S + Step) whole.
    const qsizetype E = qMin<qsizetype>(ATo, S + Step + Len - 1);
    QStringView Window;
    if (FCaseSensitive) {
      Window = QStringView(ALine).sliced(S, E - S);
    } else {
      FFold.resize(E - S);
      FoldUnits(ALine, S, E, FFold.data());
      FoldedUnitCount += E - S;
      Window = FFold;
    }
    const qsizetype Starts = qMin(Step, E - S - Len + 1);
    for (qsizetype I = Window.indexOf(FText); I >= 0 && I < Starts; I = Window.indexOf(FText, I + 1)) {
      const int Col = static_cast<int>(S + I);
      if (!AcceptWhole(ALine, Col)) continue;
      if (ADown) return {Col, static_cast<int>(Len)};
      Last = Col;
    }
  }
  return Last >= 0 ? TLineMatch{Last, static_cast<int>(Len)} : TLineMatch{};
}

// Measured (bench editor_bench, Release, 1,000,000 lines): "Zebra*" near the
// end of the text 187 ms walking every word, 66 ms with this filter (medians
// of 3 in one run).
bool TSearchPattern::MayHoldMatch(const QString& ALine, int AFrom, int ATo) const {
  if (FRequired.isEmpty()) return true;
  const QStringView Part = QStringView(ALine).sliced(AFrom, ATo - AFrom);
  if (FCaseSensitive) return Part.contains(FRequired);
  // Ignoring case, words are upper-cased by the locale: outside ASCII a
  // character may upper-case to letters of the literal ("ß" to "SS").
  for (QChar C : Part)
    if (C.unicode() >= 128) return true;
  return Part.contains(FRequired, Qt::CaseInsensitive);
}

TLineMatch TSearchPattern::FindExpression(const QString& ALine, int AFrom, int ATo) const {
  if (!MayHoldMatch(ALine, AFrom, ATo)) return {};
  // An ASCII part is upper-cased at once, a window of whole words at a time
  // (growing, so that a match near the start upper-cases little); other words
  // one by one (the locale's mapping may change their length).
  QString UpperPart;
  int PartFrom = AFrom, PartTo = AFrom;
  bool PartUpper = false;
  qsizetype Window = 16;
  int I = AFrom;
  while (I < ATo) {
    if (!FCaseSensitive && FAsciiUpper && I >= PartTo) {
      PartFrom = I;
      PartTo = static_cast<int>(qMin<qsizetype>(ATo, I + Window));
      while (PartTo < ATo && !IsBoundary(ALine[PartTo])) ++PartTo;  // whole words only
      Window = qMin(2 * Window, kFoldWindow);
      const QStringView Part = QStringView(ALine).sliced(PartFrom, PartTo - PartFrom);
      PartUpper = std::all_of(Part.begin(), Part.end(), [](QChar C) { return C.unicode() < 128; });
      if (PartUpper) {
        UpperPart = Upper(Part);
        UpperUnitCount += Part.size();
      }
    }
    while (I < ATo && IsBoundary(ALine[I])) ++I;
    const int Start = I;
    while (I < ATo && !IsBoundary(ALine[I])) ++I;
    if (I == Start) break;
    const QStringView Word = QStringView(ALine).sliced(Start, I - Start);
    bool Hit;
    if (FCaseSensitive) Hit = FExpr->Match(Word);
    else if (PartUpper && I <= PartTo) Hit = FExpr->Match(QStringView(UpperPart).sliced(Start - PartFrom, I - Start));
    else Hit = FExpr->Match(Upper(Word));
    if (Hit) return {Start, I - Start};
  }
  return {};
}

TLineMatch TSearchPattern::Find(const QString& ALine, int AFrom, int ATo, bool ADown) const {
  AFrom = qMax(AFrom, 0);
  ATo = qMin(ATo, static_cast<int>(ALine.size()));
  if (FText.isEmpty() || AFrom >= ATo) return {};
  return FExpression ? FindExpression(ALine, AFrom, ATo) : FindPlain(ALine, AFrom, ATo, ADown);
}

bool TSearchPattern::IsMatchAt(const QString& ALine, int ACol, int ALen) const {
  if (FText.isEmpty() || ACol < 0 || ALen <= 0 || ACol + ALen > ALine.size()) return false;
  TLineMatch Match;
  if (FExpression) {
    if (ACol > 0 && !IsBoundary(ALine[ACol - 1])) return false;  // a word is never cut at its start
    Match = FindExpression(ALine, ACol, static_cast<int>(ALine.size()));
  } else {
    Match = FindPlain(ALine, ACol, ACol + ALen, true);
  }
  return Match.Col == ACol && Match.Len == ALen;
}

int TSearchPattern::Length() const { return static_cast<int>(FText.size()); }

// ---- Replace All's undo step -----------------------------------------------------------------

namespace {


struct TPoint {
  int X = 0, Y = 0;
};

// Opens the control's update bracket, the store's change batch and holds the
// scroll-bar refresh for a bulk edit; closes all three on every path.
class TBulkEdit {
 public:
  explicit TBulkEdit(TMemoCore& AMemo) : FMemo(AMemo) {
    AMemo.BlockUpdate();
    AMemo.Lines().BeginUpdate();
  }
  ~TBulkEdit() {
    FMemo.Lines().EndUpdate();
    FMemo.EndBlockUpdate();
  }

 private:
  TMemoCore& FMemo;
};

}  // namespace

// The text of one line after replacements on it, built in one pass over its
// original text: each replacement takes the match out, puts the new text in
// and (with trimming) takes the blanks off the end of what follows, as the
// same edits made one after another would, and the lines are written once.
class TLineBuild {
 public:
  TLineBuild(const QString& ALine, bool ATrim) : FLine(ALine), FEnd(static_cast<int>(ALine.size())), FTrim(ATrim) {}
  // Original columns up to FPos are built; the original text from there
  // up to End() follows them on the line.
  int Pos() const { return FPos; }
  int End() const { return FEnd; }
  // Lines finished before the one being built, and that line's text so far.
  int LinesDone() const { return static_cast<int>(FDone.size()); }
  const QString& Current() const { return FCur; }
  // The column that original column AOrig (>= Pos) has on the line being built.
  int ColumnOf(int AOrig) const { return static_cast<int>(FCur.size()) + AOrig - FPos; }
  // Replaces ALen characters at original column AOrig (>= Pos) by the pieces;
  // answers how many blanks trimming took from the line's end. A redo may
  // find the line shorter than the replacement saw it (blanks a click padded,
  // trimmed by a save outside the history): what is gone is not read.
  int Replace(int AOrig, int ALen, const QStringList& APieces) {
    AOrig = qBound(FPos, AOrig, FEnd);
    ALen = qBound(0, ALen, FEnd - AOrig);
    if (FCur.isEmpty() && FDone.isEmpty()) FCur.reserve(FLine.size() + APieces[0].size() - ALen + 16);
    FCur += QStringView(FLine).sliced(FPos, AOrig - FPos);
    FPos = AOrig + ALen;
    int Tail = 0;
    if (FTrim) {
      int E = FEnd;
      while (E > FPos && FLine[E - 1] == u' ') --E;
      Tail = FEnd - E;
      FEnd = E;
    }
    FCur += APieces[0];
    for (qsizetype I = 1; I < APieces.size(); ++I) {
      FDone.push_back(std::move(FCur));
      FCur = APieces[I];
    }
    return Tail;
  }
  // The built text: the first line, and the lines below it when the new text
  // held line breaks.
  QString Finish(QStringList& ABelow) {
    if (FEnd > FPos) FCur += QStringView(FLine).sliced(FPos, FEnd - FPos);
    if (FDone.isEmpty()) return std::move(FCur);
    FDone.push_back(std::move(FCur));
    QString First = std::move(FDone.first());
    ABelow = FDone.mid(1);
    return First;
  }

 private:
  const QString& FLine;
  int FPos = 0, FEnd;
  bool FTrim;
  QString FCur;
  QStringList FDone;
};

// Every replacement of one Replace All, undone and redone as one step. A
// replacement keeps its place, the replaced text (only where it differs from
// the search text) and the blanks that trimming took from the line's end.
// The replacements made on one line in one pass form a group, undone and
// redone with one rewrite of that line.
class TReplaceAllUndo : public TUndo {
 public:
  // Tabs in ANew reach the next tab stop from where they land: the first
  // line of the new text from the replaced column, the others from column 0.
  TReplaceAllUndo(const TMemoCore& AMemo, const QString& ASearch, const QString& ANew)
      : TUndo(AMemo.CurX(), AMemo.CurY(), AMemo.CurX(), AMemo.CurY(), ANew), FSearch(ASearch),
        FPieces(memo::SplitPieces(ANew)), FTabSize(AMemo.TabSize()), FTrim(AMemo.TrimTrailingSpaces()),
        FSelBefore{AMemo.SelStartX(), AMemo.SelStartY(), AMemo.SelEndX(), AMemo.SelEndY()} {
    FFirstTabs = FPieces[0].contains(u'\t');
    for (qsizetype I = 1; I < FPieces.size(); ++I) FPieces[I] = memo::ExpandTabs(FPieces[I], FTabSize);
  }

  bool Trim() const { return FTrim; }
  // Replaces ALen characters at original column AOrig of the line being built
  // (whose first line is ALine) and records it; AChained: not the first
  // replacement of that build.
  void Replace(TLineBuild& ABuild, const QString& AOriginal, int ALine, int AOrig, int ALen, bool AChained) {
    TRec Rec{ALine + ABuild.LinesDone(), ABuild.ColumnOf(AOrig), -1, ALen, 0, AChained ? 1u : 0u};
    const QStringView Old = QStringView(AOriginal).sliced(AOrig, ALen);
    if (Old != FSearch) {
      Rec.OldAt = static_cast<int>(FOld.size());
      FOld += Old;
    }
    Rec.Tail = static_cast<uint32_t>(ABuild.Replace(AOrig, ALen, PiecesAt(Rec.Col)));
    FRecs.push_back(Rec);
  }
  // Writes the built lines in place of line ALine.
  static void Write(TMemoCore& AMemo, int ALine, TLineBuild& ABuild) {
    QStringList Below;
    const QString First = ABuild.Finish(Below);
    TMemoSearch::WrittenUnitCount += First.size();
    for (const QString& S : Below) TMemoSearch::WrittenUnitCount += S.size();
    AMemo.PutLine(ALine, First);
    if (!Below.isEmpty()) AMemo.Lines().InsertRange(ALine + 1, Below);
  }
  int Count() const { return static_cast<int>(FRecs.size()); }
  int NewBreaks() const { return static_cast<int>(FPieces.size()) - 1; }
  // The column after the text inserted at ACol.
  int EndColumn(int ACol) const {
    return FPieces.size() > 1 ? static_cast<int>(FPieces.last().size())
                              : ACol + static_cast<int>(PiecesAt(ACol)[0].size());
  }
  void Finish(const TMemoCore& AMemo) {
    FUndoCurX = AMemo.CurX();
    FUndoCurY = AMemo.CurY();
    FSelAfter = {AMemo.SelStartX(), AMemo.SelStartY(), AMemo.SelEndX(), AMemo.SelEndY()};
  }

 protected:
  void PerformUndo() override {
    TBulkEdit Bulk(*Memo);
    for (size_t B = FRecs.size(); B > 0;) {
      size_t A = B - 1;
      while (A > 0 && FRecs[A].Chained) --A;
      Revert(*Memo, A, B);
      B = A;
    }
    Done(FSelBefore);
  }
  void PerformRedo() override {
    TBulkEdit Bulk(*Memo);
    for (size_t A = 0; A < FRecs.size();) {
      size_t B = A + 1;
      while (B < FRecs.size() && FRecs[B].Chained) ++B;
      Apply(*Memo, A, B);
      A = B;
    }
    Done(FSelAfter);
  }

 private:
  struct TRec {
    int Line, Col, OldAt, OldLen;
    uint32_t Tail : 31;    // blanks trimming took from the line's end
    uint32_t Chained : 1;  // not the first replacement on its line in its pass
  };
  static_assert(sizeof(TRec) == 5 * sizeof(int), "a replacement record stays five words");
  QString FSearch;
  QStringList FPieces;  // the new text's lines, all but the first with their tabs expanded
  mutable QStringList FPiecesAt;  // the pieces as put in at column FPiecesCol
  mutable int FPiecesCol = -1;
  int FTabSize;
  bool FFirstTabs;  // the first piece holds tabs: it depends on the column
  bool FTrim;

  const QStringList& PiecesAt(int ACol) const {
    if (!FFirstTabs) return FPieces;
    if (ACol != FPiecesCol) {
      FPiecesAt = FPieces;
      FPiecesAt[0] = memo::ExpandTabs(FPieces[0], FTabSize, ACol);
      FPiecesCol = ACol;
    }
    return FPiecesAt;
  }
  std::array<int, 4> FSelBefore, FSelAfter{};
  std::vector<TRec> FRecs;
  QString FOld;  // replaced texts that differ from the search text, one after another

  QStringView OldText(const TRec& ARec) const {
    return ARec.OldAt < 0 ? QStringView(FSearch) : QStringView(FOld).sliced(ARec.OldAt, ARec.OldLen);
  }

  // Redoes the group FRecs[A, B) on the line it started on.
  void Apply(TMemoCore& AMemo, size_t A, size_t B) const {
    const int Y = FRecs[A].Line;
    QString Line;
    AMemo.Lines().ReadLine(Y, Line);
    TLineBuild Build(Line, FTrim);
    for (size_t I = A; I < B; ++I) {
      const int Orig = Build.Pos() + FRecs[I].Col - static_cast<int>(Build.Current().size());
      Build.Replace(Orig, FRecs[I].OldLen, PiecesAt(FRecs[I].Col));
    }
    Write(AMemo, Y, Build);
  }

  // Puts back the original line of the group FRecs[A, B).
  void Revert(TMemoCore& AMemo, size_t A, size_t B) const {
    TFMXMemoStrings& Lines = AMemo.Lines();
    const int Y = FRecs[A].Line, Last = FRecs[B - 1].Line + NewBreaks();
    QString Text, Line;
    int Read = -1, From = 0, Tail = 0;
    auto LineAt = [&](int AIndex) -> const QString& {
      if (AIndex != Read) Lines.ReadLine(Read = AIndex, Line);
      return Line;
    };
    for (size_t I = A; I < B; ++I) {
      const TRec& R = FRecs[I];
      Text += QStringView(LineAt(R.Line)).sliced(From, R.Col - From);
      Text += OldText(R);
      From = EndColumn(R.Col);
      Tail += static_cast<int>(R.Tail);
    }
    Text += QStringView(LineAt(Last)).sliced(From);
    Text += memo::Blanks(Tail);
    TMemoSearch::WrittenUnitCount += Text.size();
    AMemo.PutLine(Y, Text);
    if (Last > Y) Lines.DeleteRange(Y + 1, Last - Y);
  }

  void Done(const std::array<int, 4>& ASel) {
    Memo->SetSelectionRange(ASel[0], ASel[1], ASel[2], ASel[3]);
    Memo->SetModified(true);
    Memo->UpdateMaxLength();
    Memo->UpdateScrollBars();
  }
};

// ---- the line walk ---------------------------------------------------------------------------

TMemoSearch::TWalkRange TMemoSearch::StartRange(TQorFMXFindDialogOptions AOptions) const {
  const TMemoCore& M = FMemo;
  TWalkRange R;
  R.Hi = M.Lines().Count() - 1;
  if (AOptions.Has(Fdo::fdoSelection)) {
    R.Lo = R.Start = qMin(M.FSelStartY, M.FSelEndY);
    R.Hi = qMin(R.Hi, qMax(M.FSelStartY, M.FSelEndY));
  } else {
    R.Start = M.FCurY;
    R.Down = AOptions.Has(Fdo::fdoDown);
    if (R.Down) R.Lo = M.FCurY;
  }
  R.Lo = qMax(R.Lo, 0);
  if (R.Start < R.Lo || R.Start > R.Hi) return R;
  const int Len = M.Lines().LineLength(R.Start);
  if (M.FSelStartY == R.Start && M.FSelEndY == R.Start) {
    // The line of a single-line selection (or of the caret): after it going
    // down, before it going up.
    if (R.Down) {
      R.From = M.FSelEndX >= Len ? Len : M.FSelEndX;
    } else {
      const bool Empty = M.FSelStartX == M.FSelEndX || (M.FSelStartX < 1 && M.FSelEndX < 1);
      R.To = qBound(0, Empty ? M.FCurX : M.FSelStartX, Len);
    }
  } else if (R.Down) {
    // A column is taken only on its own line: after a selection that ends on
    // the start line, from one that starts there (the scope's first line).
    // A selection elsewhere leaves the start line to be searched whole.
    int SX, SY, EX, EY;
    M.OrderedSelection(SX, SY, EX, EY);
    if (EY == R.Start) R.From = qBound(0, EX, Len);
    else if (SY == R.Start) R.From = qBound(0, SX, Len);
  }
  return R;
}

TMemoSearch::TWalkMatch TMemoSearch::Scan(const TSearchPattern& APattern, const TWalkRange& ARange,
                                          int* ACount) const {
  const TFMXMemoStrings& Lines = FMemo.Lines();
  const int Step = ARange.Down ? 1 : -1;
  QString& Line = FLine;  // one buffer for the whole walk; holds the match's line after it
  for (int Y = ARange.Start; Y >= ARange.Lo && Y <= ARange.Hi; Y += Step) {
    Lines.ReadLine(Y, Line);
    const bool First = Y == ARange.Start;
    const int From = First ? ARange.From : 0;
    int To = First && ARange.To >= 0 ? ARange.To : static_cast<int>(Line.size());
    if (Y == ARange.Hi && ARange.HiTo >= 0) To = qMin(To, ARange.HiTo);
    const TLineMatch Match = APattern.Find(Line, From, To, ARange.Down);
    if (!Match.Found()) continue;
    if (!ACount) return {Y, Match};
    ++*ACount;
  }
  return {};
}

void TMemoSearch::ClearSelectionFields() {
  FMemo.FSelStartX = FMemo.FSelStartY = FMemo.FSelEndX = FMemo.FSelEndY = 0;
  FMemo.Invalidate();
}

// ---- find and count --------------------------------------------------------------------------

int TMemoSearch::FindText(const QString& ASearchStr, TQorFMXFindDialogOptions AOptions) {
  if (ASearchStr.isEmpty()) return -1;
  const TSearchPattern Pattern(ASearchStr, AOptions, TSearchLocale::Current(), &FMemo);
  const TWalkRange Range = StartRange(AOptions);
  TWalkMatch Found = Scan(Pattern, Range, nullptr);
  const int N = FMemo.Lines().Count();
  if (Found.Line < 0 && AOptions.Has(Fdo::fdoWrapAtEndOfFile) && !AOptions.Has(Fdo::fdoSelection) && N > 0) {
    // Wrapping: on from the other end of the text, up to the start line (in full).
    TWalkRange Wrap;
    Wrap.Down = Range.Down;
    const int Start = qBound(0, Range.Start, N - 1);
    Wrap.Start = Range.Down ? 0 : N - 1;
    Wrap.Lo = Range.Down ? 0 : Start;
    Wrap.Hi = Range.Down ? Start : N - 1;
    Found = Scan(Pattern, Wrap, nullptr);
  }
  if (Found.Line < 0) {
    ClearSelectionFields();
    return -1;
  }
  TMemoCore& M = FMemo;
  M.BlockUpdate();
  M.SetCurY(Found.Line);
  M.SetCurX(Found.Match.Col);
  M.SetSelectionRange(Found.Match.Col, Found.Line, Found.Match.Col + Found.Match.Len, Found.Line);
  M.DoSelectionChange();
  M.EndBlockUpdate();
  return M.SelStart();
}

int TMemoSearch::FindTextCount(const QString& ASearchStr, TQorFMXFindDialogOptions AOptions) {
  if (ASearchStr.isEmpty()) return -1;
  const TSearchPattern Pattern(ASearchStr, AOptions, TSearchLocale::Current(), &FMemo);
  int Count = 0;
  Scan(Pattern, StartRange(AOptions), &Count);
  ClearSelectionFields();
  return Count;
}

// ---- replace all -----------------------------------------------------------------------------

namespace {

// Moves a position that lies after a replaced range to where that text went.
void Track(TPoint& P, int ALine, int ACol, int AOldLen, int ABreaks, int AEndCol) {
  if (P.Y > ALine) {
    P.Y += ABreaks;
  } else if (P.Y == ALine && P.X >= ACol + AOldLen) {
    P.X = AEndCol + P.X - (ACol + AOldLen);
    P.Y += ABreaks;
  } else if (P.Y == ALine && P.X > ACol) {
    P.X = ACol;
  }
}

// The next match on a line being rebuilt by Replace All, going down: searched
// in the line's original text from the end of the last replacement up to
// ALimit. Only a match right at that point can see the text put in before it
// (a whole word looks at the character before it), so that one is tried
// against the built text's last character.
TLineMatch NextOnLine(const TSearchPattern& APattern, const QString& ALine, const TLineBuild& ABuild, int ALimit) {
  const int Pos = ABuild.Pos();
  if (Pos >= ALimit) return {};
  if (APattern.Expression() || !APattern.WholeWord() || Pos == 0) return APattern.Find(ALine, Pos, ALimit, true);
  const QString& Built = ABuild.Current();
  const int Before = Built.isEmpty() ? 0 : (Built.size() > 1 && Built.back().isLowSurrogate() ? 2 : 1);
  const int Len = APattern.Length();
  QString Probe = Built.right(Before);
  Probe += QStringView(ALine).sliced(Pos, qMin(ABuild.End() - Pos, Len + 2));
  const TLineMatch AtPos = APattern.Find(Probe, Before, qMin(Before + Len, Before + ALimit - Pos), true);
  if (AtPos.Found() && AtPos.Col == Before) return {Pos, AtPos.Len};
  return APattern.Find(ALine, Pos + 1, ALimit, true);
}

}  // namespace

// The first match is found as FindText finds it; after each replacement the
// search goes on after the inserted text (going up: before the replaced
// match), so replaced text is never searched again and every match of the
// original text in the range is replaced once. With fdoSelection the range is
// the selected text itself. The selection keeps covering the text it covered.
// One undo step holds every replacement.
int TMemoSearch::FindAndReplace(const QString& ASearchStr, const QString& ANewStr,
                                TQorFMXFindDialogOptions AOptions, bool AWholeText) {
  if (ASearchStr.isEmpty()) return 0;
  TMemoCore& M = FMemo;
  const TSearchPattern Pattern(ASearchStr, AOptions, TSearchLocale::Current(), &M);
  const bool InSelection = AOptions.Has(Fdo::fdoSelection);
  TWalkRange Range = StartRange(AOptions);
  if (AWholeText && !InSelection) Range = TWalkRange{0, 0, -1, 0, M.Lines().Count() - 1, -1, true};
  TPoint Last;  // the end of the selection, for Replace All in a selection
  if (InSelection) {
    // Every match inside the selected text, and only those.
    int SX, SY, EX, EY;
    M.OrderedSelection(SX, SY, EX, EY);
    if (M.SelectionEmpty() || SY < 0 || EY >= M.Lines().Count()) return 0;
    Range = TWalkRange{SY, qMax(SX, 0), -1, SY, EY, qMax(EX, 0), true};
    Last = {Range.HiTo, EY};
  }
  TWalkMatch Found = Scan(Pattern, Range, nullptr);
  if (Found.Line < 0) return 0;

  TPoint Anchor{M.FSelStartX, M.FSelStartY}, End{M.FSelEndX, M.FSelEndY};
  auto Step = std::make_unique<TReplaceAllUndo>(M, ASearchStr, ANewStr);
  int Count = 0;
  const int Breaks = Step->NewBreaks();
  {
    TBulkEdit Bulk(M);
    bool Saved;
    M.BeginRefreshSuppressed(Saved);
    QString Line;
    while (Found.Line >= 0) {
      // Every match of this line in one pass over it, the line written once.
      const int Y = Found.Line;
      Line.swap(FLine);  // the line Scan found the match on
      const int Limit = InSelection && Last.Y == Y ? Last.X : static_cast<int>(Line.size());
      TLineBuild Build(Line, Step->Trim());
      TLineMatch Match = Found.Match;
      bool Chained = false;
      int LineY = Y, EndCol = 0;
      while (Match.Found()) {
        const int X = Build.ColumnOf(Match.Col), Len = Match.Len;
        LineY = Y + Build.LinesDone();
        Step->Replace(Build, Line, Y, Match.Col, Len, Chained);
        Chained = true;
        EndCol = Step->EndColumn(X);
        Track(Anchor, LineY, X, Len, Breaks, EndCol);
        Track(End, LineY, X, Len, Breaks, EndCol);
        if (InSelection) Track(Last, LineY, X, Len, Breaks, EndCol);
        if (!Range.Down) break;
        Match = NextOnLine(Pattern, Line, Build, qMin(Limit, Build.End()));
      }
      TReplaceAllUndo::Write(M, Y, Build);
      M.FCurY = LineY + Breaks;
      M.FCurX = EndCol;
      if (Range.Down) {
        Range.Hi = InSelection ? Last.Y : M.Lines().Count() - 1;
        Range.HiTo = InSelection ? Last.X : -1;
        Range.Start = LineY + Breaks + 1;
        Range.From = 0;
        Range.To = -1;
      } else {
        Range.Start = Y;
        Range.From = 0;
        Range.To = Found.Match.Col;
      }
      Found = Scan(Pattern, Range, nullptr);
    }
    M.SetSelectionRange(Anchor.X, Anchor.Y, End.X, End.Y);
    M.FModified = true;
    M.EndRefreshSuppressed(Saved);
    M.UpdateMaxLength();
    M.UpdateScrollBars();
    M.ScrollCaretIntoView();
    if (M.FCaretVisible) M.UpdateCaret(true);
    M.DoCursorChange();
    M.DoSelectionChange();
    M.Invalidate();
    // In the history before the bracket closes and the text change is told:
    // a control that then takes this one's history takes the step with it.
    Count = Step->Count();
    Step->Finish(M);
    M.FUndoList->Add(std::move(Step));
  }
  return Count;
}

// ---- the control's entry points --------------------------------------------------------------

int TMemoCore::FindText(const QString& ASearchStr, TQorFMXFindDialogOptions AOptions) {
  return TMemoSearch(*this).FindText(ASearchStr, AOptions);
}

int TMemoCore::FindTextCount(const QString& ASearchStr, TQorFMXFindDialogOptions AOptions) {
  return TMemoSearch(*this).FindTextCount(ASearchStr, AOptions);
}

int TMemoCore::FindAndReplace(const QString& ASearchStr, const QString& ANewStr,
                              TQorFMXFindDialogOptions AOptions) {
  return TMemoSearch(*this).FindAndReplace(ASearchStr, ANewStr, AOptions);
}

int TMemoCore::ReplaceAllInText(const QString& ASearchStr, const QString& ANewStr,
                                TQorFMXFindDialogOptions AOptions) {
  return TMemoSearch(*this).FindAndReplace(ASearchStr, ANewStr, AOptions, true);
}

bool TMemoCore::SelectionMatches(const QString& ASearchStr, TQorFMXFindDialogOptions AOptions) const {
  int SX, SY, EX, EY;
  OrderedSelection(SX, SY, EX, EY);
  if (SY != EY || SY < 0 || SY >= FLines->Count()) return false;
  const TSearchPattern Pattern(ASearchStr, AOptions, TSearchLocale::Current(), this);
  return Pattern.IsMatchAt((*FLines)[SY], SX, EX - SX);
}
