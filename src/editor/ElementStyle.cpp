// Element styles and their collection.
#include "ElementStyle.h"

#include "CustomStyler.h"

#include <stdexcept>
#include <string>

TElementStyle::TElementStyle(TElementStyles* ACollection)
    : FCollection(ACollection), FOwner(ACollection ? ACollection->Owner() : nullptr) {}

// Copies StyleNo as well, then sends a single collection update at the end. Assigning a style to
// itself returns before any notification.
void TElementStyle::Assign(const TElementStyle& ASource) {
  if (&ASource == this) return;
  FKeyWords = ASource.FKeyWords;
  FFont = ASource.FFont;
  FBGColor = ASource.FBGColor;
  FInfo = ASource.FInfo;
  FStyleType = ASource.FStyleType;
  StyleNo = ASource.StyleNo;
  FBracketStart = ASource.FBracketStart;
  FBracketEnd = ASource.FBracketEnd;
  FSymbols = ASource.FSymbols;
  FFontColor = ASource.FFontColor;
  FCommentLeft = ASource.FCommentLeft;
  FCommentRight = ASource.FCommentRight;
  Changed(true);
}

QString TElementStyle::DisplayName() const {
  return FInfo.isEmpty() ? QStringLiteral("TElementStyle") : FInfo;
}

// Linear search of the collection by pointer identity, so its cost grows with the number of
// styles.
int TElementStyle::Index() const { return FCollection ? FCollection->IndexOf(this) : -1; }

// Scanning tables built from the styler depend on these fields, so every change
// bumps the styler's revision; ANotify adds the collection's update.
void TElementStyle::Changed(bool ANotify) {
  // A style that belongs to no collection changes its fields without telling anyone.
  if (!FCollection) return;
  if (ANotify) {
    FCollection->Update();
  } else if (FCollection->Styler()) {
    FCollection->Styler()->ContentChanged();
  }
}

// There is no equality check here, unlike the scalar setters, so setting an identical list still
// notifies the styler.
void TElementStyle::SetKeyWords(const QStringList& AValue) {
  FKeyWords = AValue;
  Changed(true);
}

void TElementStyle::SetFont(const TElementFont& AValue) {
  FFont = AValue;
  Changed(true);
}

void TElementStyle::SetBGColor(TAlphaColor AValue) {
  // An unchanged colour returns early, so repeated sets cost no styler refresh.
  if (FBGColor == AValue) return;
  FBGColor = AValue;
  Changed(true);
}

void TElementStyle::SetStyleType(TStyleType AValue) {
  if (FStyleType == AValue) return;
  FStyleType = AValue;
  Changed(true);
}

void TElementStyle::SetBracketStart(QChar AValue) {
  if (FBracketStart == AValue) return;
  FBracketStart = AValue;
  Changed(true);
}

void TElementStyle::SetBracketEnd(QChar AValue) {
  if (FBracketEnd == AValue) return;
  FBracketEnd = AValue;
  Changed(true);
}

void TElementStyle::SetSymbols(const QString& AValue) {
  if (FSymbols == AValue) return;
  FSymbols = AValue;
  Changed(true);
}

void TElementStyle::SetCommentLeft(const QString& AValue) {
  // Comment delimiters report straight to the styler through Changed(false) instead of the
  // collection's Update.
  FCommentLeft = AValue;
  Changed(false);
}

void TElementStyle::SetCommentRight(const QString& AValue) {
  FCommentRight = AValue;
  Changed(false);
}

TElementStyles::TElementStyles(TQorFMXMemoCustomStyler* AStyler) : FStyler(AStyler) {}

TElementStyles::~TElementStyles() = default;

TElementStyle* TElementStyles::Add() { return Insert(Count()); }

TElementStyle* TElementStyles::Insert(int AIndex) {
  // AIndex may equal Count, which appends. For example, with 3 items Insert(3) appends while
  // Insert(4) throws.
  if (AIndex < 0 || AIndex > Count()) throw std::out_of_range("List index out of bounds (" + std::to_string(AIndex) + ")");
  auto* item = new TElementStyle(this);
  // The collection owns the new item; the returned pointer stays valid until Delete or Clear
  // destroys it.
  FItems.insert(FItems.begin() + AIndex, std::unique_ptr<TElementStyle>(item));
  Update();
  return item;
}

void TElementStyles::Delete(int AIndex) {
  // GetItem throws for a bad index before anything is erased or marked modified.
  GetItem(AIndex);  // range check
  FItems.erase(FItems.begin() + AIndex);
  FModified = true;
  Update();
}

void TElementStyles::Clear() {
  // Clearing an empty list leaves Modified unset and sends no update.
  if (FItems.empty()) return;
  FItems.clear();
  FModified = true;
  Update();
}

void TElementStyles::Assign(const TElementStyles& ASource) {
  if (&ASource == this) return;
  Clear();
  // Each Add and each item Assign notify separately: copying n styles sends 2n updates, plus one
  // from Clear when this list was not empty.
  for (const auto& item : ASource.FItems) Add()->Assign(*item);
}

TElementStyle* TElementStyles::GetItem(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw std::out_of_range("List index out of bounds (" + std::to_string(AIndex) + ")");
  return FItems[AIndex].get();
}

void TElementStyles::SetItem(int AIndex, const TElementStyle& AValue) { GetItem(AIndex)->Assign(AValue); }

int TElementStyles::IndexOf(const TElementStyle* AItem) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i].get() == AItem) return i;
  return -1;
}

bool TElementStyles::IsWordBoundary(QChar ACh) const {
  for (const auto& item : FItems) {
    // Any character of Symbols counts, so with Symbols "+-" the character '-' is a boundary. For
    // brackets, either the start or the end character matches.
    if (item->StyleType() == stSymbol && item->Symbols().contains(ACh)) return true;
    if (item->StyleType() == stBracket && (item->BracketStart() == ACh || item->BracketEnd() == ACh)) return true;
  }
  return false;
}

void TElementStyles::Update() {
  // A collection without a styler sends nothing.
  if (FStyler) FStyler->ContentChanged();
}
