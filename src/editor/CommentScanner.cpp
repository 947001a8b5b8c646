// Linear-time comment-delimiter tests.
#include "CommentScanner.h"

TCommentScanner::TCommentScanner(const TScanTables& ATables, QStringView APiece)
    : FTables(ATables),
      FPiece(APiece),
      FLeft(ATables.Comments.size(), Unknown),
      FRight(ATables.Comments.size(), Unknown) {}

int TCommentScanner::LastOf(const QString& ADelimiter, int& ACache) const {
  if (ACache == Unknown) ACache = ADelimiter.isEmpty() ? -1 : static_cast<int>(FPiece.lastIndexOf(ADelimiter));
  return ACache;
}

bool TCommentScanner::At(int APos, const QString& ADelimiter) const {
  return !ADelimiter.isEmpty() && FPiece.sliced(APos).startsWith(ADelimiter);
}

bool TCommentScanner::StartsAt(int APos, TCommentDelimiter& AFound) const {
  if (APos >= FPiece.size()) return false;
  const auto& comments = FTables.Comments;
  for (size_t i = 0; i < comments.size(); ++i) {
    if (LastOf(comments[i].Left, FLeft[i]) < APos) continue;
    // This element style's opening occurs in the rest, so FindCommentStart answers its first position.
    if (!At(APos, comments[i].Left)) return false;
    AFound = {static_cast<int>(comments[i].Left.size()), comments[i].ColorIndex, comments[i].Index};
    return true;
  }
  if (!At(APos, FTables.MultiCommentLeft)) return false;
  AFound = {static_cast<int>(FTables.MultiCommentLeft.size()), -1, TQorFMXMemoCustomStyler::OwnCommentKind};
  return true;
}

const QString* TCommentScanner::PickEnd(int APos, TCommentDelimiter& AFound) const {
  if (LastOf(FTables.MultiCommentRight, FOwnRight) >= APos) {
    AFound = {static_cast<int>(FTables.MultiCommentRight.size()), -1, TQorFMXMemoCustomStyler::OwnCommentKind};
    return &FTables.MultiCommentRight;
  }
  const auto& comments = FTables.Comments;
  for (size_t i = 0; i < comments.size(); ++i) {
    if (LastOf(comments[i].Right, FRight[i]) < APos) continue;
    AFound = {static_cast<int>(comments[i].Right.size()), comments[i].ColorIndex, comments[i].Index};
    return &comments[i].Right;
  }
  return nullptr;
}

bool TCommentScanner::EndsAt(int APos, TCommentDelimiter& AFound) const {
  if (APos >= FPiece.size()) return false;
  TCommentDelimiter found;
  const QString* delimiter = PickEnd(APos, found);
  if (!delimiter || !At(APos, *delimiter)) return false;
  AFound = found;
  return true;
}

int TCommentScanner::FindEnd(int APos, TCommentDelimiter& AFound) const {
  if (APos >= FPiece.size()) return -1;
  const QString* delimiter = PickEnd(APos, AFound);
  return delimiter ? static_cast<int>(FPiece.indexOf(*delimiter, APos)) : -1;
}
