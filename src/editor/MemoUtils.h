// Small text and colour routines shared by the editor control's files.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <exception>
#include <cstdint>
#include <stdexcept>

using TAlphaColor = uint32_t;  // ARGB, alpha in the top byte

// A line index the line store does not hold (reads and writes of Strings).
class EListError : public std::out_of_range {
 public:
  explicit EListError(int AIndex);
};

// Errors of the editor control's own operations (bookmark slots and lines).
class EMemoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace memo {

// Splits at CR LF, CR or LF, keeping an empty last piece after a final break.
QStringList SplitPieces(const QString& S);

// Runs a handler body so that nothing it throws leaves a Qt event handler;
// the failure is logged as "<AContext> <AWhat> failed".
template <class TFunc>
void Guarded(const char* AContext, const char* AWhat, TFunc&& AFunc) {
  try {
    AFunc();
  } catch (const std::exception& E) {
    qWarning("%s %s failed: %s", AContext, AWhat, E.what());
  } catch (...) {
    qWarning("%s %s failed", AContext, AWhat);
  }
}

// Right-trims blanks (code 32) only.
QString TrimRightBlanks(const QString& S);
// Right-trims every character of code 32 or below.
QString TrimRightControl(const QString& S);
// Number of leading blanks.
int LeadingBlanks(const QString& S);
// Whether column AX falls between the two halves of a character outside the
// first plane (a high surrogate followed by a low one; lone halves do not count).
inline bool SplitsPair(const QString& S, qsizetype AX) {
  return AX > 0 && AX < S.size() && S[AX - 1].isHighSurrogate() && S[AX].isLowSurrogate();
}
// The code units of the character that starts at AX: 2 for a surrogate pair, else 1.
inline int CharUnits(const QString& S, qsizetype AX) { return SplitsPair(S, AX + 1) ? 2 : 1; }
// Column AX moved off the middle of a pair: forward past it, or back before it.
inline int WholeCharColumn(const QString& S, int AX, bool AForward) {
  return SplitsPair(S, AX) ? (AForward ? AX + 1 : AX - 1) : AX;
}
inline QString Blanks(int ACount) { return ACount > 0 ? QString(ACount, u' ') : QString(); }
// The characters that end a token when no control refines the set: blank,
// quotes, brackets and the punctuation , . : ; =
bool IsDefaultTokenBoundary(QChar ACh);
// Each tab becomes the blanks up to the next tab stop (every ATabSize
// columns); S is (part of) one line and starts at column AStartColumn.
QString ExpandTabs(const QString& S, int ATabSize, int AStartColumn = 0);

inline int GetRValue(TAlphaColor C) { return (C >> 16) & 0xFF; }
inline int GetGValue(TAlphaColor C) { return (C >> 8) & 0xFF; }
inline int GetBValue(TAlphaColor C) { return C & 0xFF; }

// Splits at every CR LF pair only (a lone CR or LF stays inside its piece).
QStringList SplitAtCrLf(const QString& S);
// Splits at CR LF, CR and LF. An empty text gives no lines; a text ending in
// a break has no empty last line.
QStringList SplitLinesAnyBreak(const QString& S);

}  // namespace memo
