// Comment delimiters at a position.
#include "CommentScanner.h"

namespace {

// True only when ADelimiter is non-empty and fits wholly inside the piece at APos. This check
// comes before slicing, so a delimiter that would run past the end is rejected.
bool At(QStringView APiece, int APos, const QString& ADelimiter) {
  return !ADelimiter.isEmpty() && APos + ADelimiter.size() <= APiece.size() &&
         APiece.sliced(APos, ADelimiter.size()) == ADelimiter;
}

}  // namespace

// Keeps the longest opening delimiter at APos. It considers only pairs that have a closing side.
// When two table pairs have the same length, the earlier one wins.
bool TCommentScanner::OpensAt(const TScanTables& ATables, QStringView APiece, int APos, TCommentDelimiter& AFound) {
  if (APos < 0 || APos >= APiece.size()) return false;
  bool found = false;
  for (const auto& pair : ATables.Comments) {
    if (pair.Right.isEmpty() || !At(APiece, APos, pair.Left)) continue;
    if (found && pair.Left.size() <= AFound.Len) continue;
    AFound = {static_cast<int>(pair.Left.size()), pair.ColorIndex, pair.Index};
    found = true;
  }
  // The control's own multi-line pair replaces a table match only when it is strictly longer, so a
  // table pair of equal length is kept.
  if (!ATables.MultiCommentRight.isEmpty() && At(APiece, APos, ATables.MultiCommentLeft) &&
      (!found || ATables.MultiCommentLeft.size() > AFound.Len)) {
    AFound = {static_cast<int>(ATables.MultiCommentLeft.size()), -1, TQorFMXMemoCustomStyler::OwnCommentKind};
    found = true;
  }
  return found;
}

// Returns the earliest position at or after APos where a closer of kind AKind starts, or a closer
// of any kind when AKind is -1. AFound holds that closer, and the result is -1 if none is found.
int TCommentScanner::FindClose(const TScanTables& ATables, QStringView APiece, int APos, int AKind,
                               TCommentDelimiter& AFound) {
  if (APos >= APiece.size()) return -1;
  int best = -1;
  auto consider = [&](const QString& ARight, int AColorIndex, int AIndex) {
    if (ARight.isEmpty()) return;
    const qsizetype at = APiece.indexOf(ARight, APos);
    // On the same position, the first closer considered stays. The own closer is checked first.
    if (at < 0 || (best >= 0 && at >= best)) return;
    best = static_cast<int>(at);
    AFound = {static_cast<int>(ARight.size()), AColorIndex, AIndex};
  };
  if (AKind == TQorFMXMemoCustomStyler::OwnCommentKind || AKind == -1)
    consider(ATables.MultiCommentRight, -1, TQorFMXMemoCustomStyler::OwnCommentKind);
  for (const auto& pair : ATables.Comments)
    if (AKind == pair.Index || AKind == -1) consider(pair.Right, pair.ColorIndex, pair.Index);
  return best;
}
