// Base styler: defaults, copying and the comment-delimiter queries.
#include "CustomStyler.h"

// FEscapeChar is a single character; a styler that wants another sets it through SetEscapeChar.
TQorFMXMemoCustomStyler::TQorFMXMemoCustomStyler(QObject* AOwner)
    : QObject(AOwner), FAllStyles(this), FRegionDefinitions(this) {
  FURLStyle = {TAlphaColors::Blue, 0, fsUnderline};
  FCommentStyle = {TAlphaColors::Silver, 0, fsItalic};
  FNumberStyle = {TAlphaColors::Navy, 0, fsBold};
  FHighlightStyle = {TAlphaColors::White, TAlphaColors::Green, 0};
  FNumericChars = QStringLiteral("+-.0123456789");
  FEscapeChar = QString(QChar(0x00FF));
}

TQorFMXMemoCustomStyler::~TQorFMXMemoCustomStyler() = default;

// Only another styler other than this one is copied. The tag and the revision are not copied. One
// ContentChanged at the end makes highlighters drop their cached states once for the whole copy.
void TQorFMXMemoCustomStyler::Assign(const QObject* ASource) {
  const auto* src = dynamic_cast<const TQorFMXMemoCustomStyler*>(ASource);
  if (!src || src == this) return;
  FDescription = src->FDescription;
  FFilter = src->FFilter;
  FDefaultExtension = src->FDefaultExtension;
  FExtensions = src->FExtensions;
  FStylerName = src->FStylerName;
  FBlockStart = src->FBlockStart;
  FBlockEnd = src->FBlockEnd;
  FLineComment = src->FLineComment;
  FLiteral = src->FLiteral;
  FMultiCommentLeft = src->FMultiCommentLeft;
  FMultiCommentRight = src->FMultiCommentRight;
  FAllStyles.Assign(src->FAllStyles);
  FCommentStyle.Assign(src->FCommentStyle);
  FNumberStyle.Assign(src->FNumberStyle);
  FURLStyle.Assign(src->FURLStyle);
  FlistAuto = src->FlistAuto;
  FHintParameter.Assign(src->FHintParameter);
  FNumericChars = src->FNumericChars;
  FHexIdentifier = src->FHexIdentifier;
  FCustomDraw = src->FCustomDraw;
  FEscapeChar = src->FEscapeChar;
  FHighlightStyle.Assign(src->FHighlightStyle);
  ContentChanged();
}

void TQorFMXMemoCustomStyler::Loaded() {
  // A collection left unmodified after loading is emptied.
  if (!FAllStyles.Modified()) FAllStyles.Clear();
}

void TQorFMXMemoCustomStyler::Notification(QObject* AComponent, TOperation AOperation) {
  // Only the removal of the very component that owns the element styles clears their owner; other
  // removals are ignored.
  if (AOperation == opRemove && AComponent && AComponent == FAllStyles.Owner()) FAllStyles.SetOwner(nullptr);
}

// Unlike most setters here, this does not call ContentChanged, so cached highlighter states are
// kept.
void TQorFMXMemoCustomStyler::SetCharStyle(int AIndex, const TCharStyle& AValue) {
  switch (AIndex) {
    case 1: FCommentStyle.Assign(AValue); break;
    case 2: FNumberStyle.Assign(AValue); break;
    case 3: FURLStyle.Assign(AValue); break;
    default: break;
  }
}

void TQorFMXMemoCustomStyler::SetHintParameter(const THintParameter& AValue) {
  FHintParameter.Assign(AValue);
  // Parameters is set directly after Assign, so it ends equal to AValue's.
  FHintParameter.Parameters = AValue.Parameters;
}

bool TQorFMXMemoCustomStyler::HasCommentStyle() const {
  for (int i = 0; i < FAllStyles.Count(); ++i)
    if (FAllStyles.GetItem(i)->StyleType() == stComment) return true;
  return false;
}

// True for the styler's own pair only when both sides are set, or for any comment element style
// with both sides set.
bool TQorFMXMemoCustomStyler::HasMultiLineComment() const {
  if (!FMultiCommentLeft.isEmpty() && !FMultiCommentRight.isEmpty()) return true;
  for (int i = 0; i < FAllStyles.Count(); ++i) {
    const TElementStyle* item = FAllStyles.GetItem(i);
    if (item->StyleType() == stComment && !item->CommentLeft().isEmpty() && !item->CommentRight().isEmpty())
      return true;
  }
  return false;
}

int TQorFMXMemoCustomStyler::CommentColorIndex(int AIndex) const {
  const TElementStyle* item = FAllStyles.GetItem(AIndex);
  // An element style left at a white background and black font yields -1, so the comment gets no
  // colours of its own from it.
  return item->BGColor() != TAlphaColors::White || item->FontColor() != TAlphaColors::Black ? AIndex : -1;
}

// The first comment element style in collection order that occurs anywhere wins, not the leftmost
// opener. With own "(*" and an element "{", "(* a { b" gives 6, not 1. AFound is written for the
// own pair even when that pair is absent, so read it only when the result is above 0.
int TQorFMXMemoCustomStyler::FindCommentStart(QStringView AText, TCommentDelimiter& AFound) const {
  int own = 0;
  if (!FMultiCommentLeft.isEmpty()) {
    // indexOf gives -1 when absent, so adding 1 turns that into 0 (not found) and index 0 into
    // position 1.
    own = static_cast<int>(AText.indexOf(FMultiCommentLeft)) + 1;
    AFound.Len = static_cast<int>(FMultiCommentLeft.size());
    AFound.ColorIndex = -1;
    AFound.KindIndex = OwnCommentKind;
  }
  for (int i = 0; i < FAllStyles.Count(); ++i) {
    const TElementStyle* item = FAllStyles.GetItem(i);
    if (item->StyleType() != stComment || item->CommentLeft().isEmpty()) continue;
    const int pos = static_cast<int>(AText.indexOf(item->CommentLeft())) + 1;
    if (pos == 0) continue;
    AFound.KindIndex = i;
    AFound.ColorIndex = CommentColorIndex(i);
    AFound.Len = static_cast<int>(item->CommentLeft().size());
    return pos;
  }
  return own;
}

int TQorFMXMemoCustomStyler::FindCommentEnd(QStringView AText, TCommentDelimiter& AFound) const {
  // The own closer, found anywhere, is returned before any element style is tried. When nothing is
  // found, AFound is left untouched.
  if (!FMultiCommentRight.isEmpty()) {
    const int pos = static_cast<int>(AText.indexOf(FMultiCommentRight)) + 1;
    if (pos > 0) {
      AFound.Len = static_cast<int>(FMultiCommentRight.size());
      AFound.ColorIndex = -1;
      AFound.KindIndex = OwnCommentKind;
      return pos;
    }
  }
  for (int i = 0; i < FAllStyles.Count(); ++i) {
    const TElementStyle* item = FAllStyles.GetItem(i);
    if (item->StyleType() != stComment || item->CommentRight().isEmpty()) continue;
    const int pos = static_cast<int>(AText.indexOf(item->CommentRight())) + 1;
    if (pos == 0) continue;
    AFound.KindIndex = i;
    AFound.ColorIndex = CommentColorIndex(i);
    AFound.Len = static_cast<int>(item->CommentRight().size());
    return pos;
  }
  return 0;
}
