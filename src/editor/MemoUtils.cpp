// Small text and colour routines shared by the editor control's files.
#include "editor/MemoUtils.h"

#include <QStringList>
#include <string>

// The message carries the rejected index, so a failing read or write of Strings names the line it
// asked for.
EListError::EListError(int AIndex)
    : std::out_of_range("List index out of bounds (" + std::to_string(AIndex) + ")") {}

namespace memo {

// A CR LF pair counts as one break because the loop steps past its LF before moving Start. Tracing
// "a\r\nb" gives "a" then "b", and "a\n" gives "a" then an empty piece. An empty text gives one
// empty piece, since the final append always runs.
QStringList SplitPieces(const QString& S) {
  QStringList R;
  qsizetype Start = 0;
  for (qsizetype I = 0; I < S.size(); ++I) {
    const QChar C = S[I];
    if (C != u'\r' && C != u'\n') continue;
    R.append(S.mid(Start, I - Start));
    if (C == u'\r' && I + 1 < S.size() && S[I + 1] == u'\n') ++I;
    Start = I + 1;
  }
  R.append(S.mid(Start));
  return R;
}

QString TrimRightBlanks(const QString& S) {
  qsizetype N = S.size();
  while (N > 0 && S[N - 1] == u' ') --N;
  // S itself is returned when no blank was trimmed, so nothing is copied.
  return N == S.size() ? S : S.left(N);
}

QString TrimRightControl(const QString& S) {
  qsizetype N = S.size();
  while (N > 0 && S[N - 1].unicode() <= 32) --N;
  return N == S.size() ? S : S.left(N);
}

int LeadingBlanks(const QString& S) {
  int N = 0;
  while (N < S.size() && S[N] == u' ') ++N;
  return N;
}

// R.size() is the output column reached so far, including blanks from earlier tabs. With ATabSize
// 4 and start 0, "ab\tc" reaches the tab at column 2 and gets 4 - 2 = 2 blanks. A tab size below 1
// is treated as 1, and a negative start as 0.
QString ExpandTabs(const QString& S, int ATabSize, int AStartColumn) {
  if (!S.contains(u'\t')) return S;
  const int Size = qMax(ATabSize, 1);
  QString R;
  // The reserve only sizes the buffer; R still grows as needed.
  R.reserve(S.size() + 4 * Size);
  const qsizetype Start = qMax(AStartColumn, 0);
  for (const QChar C : S) {
    if (C == u'\t') R += Blanks(Size - static_cast<int>((Start + R.size()) % Size));
    else R += C;
  }
  return R;
}

bool IsDefaultTokenBoundary(QChar ACh) {
  switch (ACh.unicode()) {
    case u' ': case u'"': case u'\'': case u'(': case u')': case u',': case u'.':
    case u':': case u';': case u'=': case u'[': case u']':
      return true;
    default:
      return false;
  }
}

// An empty text gives one empty piece, and a lone CR or LF is kept inside its piece.
QStringList SplitAtCrLf(const QString& S) { return S.split(QStringLiteral("\r\n")); }

// This walks the text the same way as SplitPieces, except that the last piece is kept only when
// text follows the last break.
QStringList SplitLinesAnyBreak(const QString& S) {
  QStringList R;
  qsizetype Start = 0;
  const qsizetype N = S.size();
  for (qsizetype I = 0; I < N; ++I) {
    const char16_t C = S[I].unicode();
    if (C != u'\r' && C != u'\n') continue;
    R.append(S.mid(Start, I - Start));
    if (C == u'\r' && I + 1 < N && S[I + 1] == u'\n') ++I;
    Start = I + 1;
  }
  if (Start < N) R.append(S.mid(Start));
  return R;
}

}  // namespace memo
