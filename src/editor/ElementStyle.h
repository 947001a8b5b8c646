// Element styles of a styler: keyword lists, string brackets, symbol sets and
// comment pairs, each with its colours. Order matters: first match wins.
#pragma once

#include "CharStyle.h"

#include <QChar>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TQorFMXMemoCustomStyler;
class TElementStyles;

enum TStyleType { stKeyword, stBracket, stSymbol, stComment };

// One highlighting element. Per kind only some fields matter: stKeyword uses
// KeyWords; stBracket the two bracket characters (a string runs from one to
// the other); stSymbol Symbols (each character is a delimiter); stComment
// CommentLeft/CommentRight. Every kind draws with FontColor, Font.Style and BGColor.
class TElementStyle {
 public:
  explicit TElementStyle(TElementStyles* ACollection = nullptr);
  TElementStyle(const TElementStyle&) = delete;
  TElementStyle& operator=(const TElementStyle&) = delete;

  // Copies every property (not the collection or owner links).
  void Assign(const TElementStyle& ASource);

  // Info when set, else the default item name (the class name). Settings keys use it.
  QString DisplayName() const;
  int Index() const;  // position in the collection, -1 when in none

  const QStringList& KeyWords() const { return FKeyWords; }
  void SetKeyWords(const QStringList& AValue);
  const TElementFont& Font() const { return FFont; }
  void SetFont(const TElementFont& AValue);
  TAlphaColor BGColor() const { return FBGColor; }
  void SetBGColor(TAlphaColor AValue);
  const QString& Info() const { return FInfo; }
  void SetInfo(const QString& AValue) { FInfo = AValue; }
  TStyleType StyleType() const { return FStyleType; }
  void SetStyleType(TStyleType AValue);
  QChar BracketStart() const { return FBracketStart; }
  void SetBracketStart(QChar AValue);
  QChar BracketEnd() const { return FBracketEnd; }
  void SetBracketEnd(QChar AValue);
  const QString& Symbols() const { return FSymbols; }
  void SetSymbols(const QString& AValue);
  TAlphaColor FontColor() const { return FFontColor; }
  void SetFontColor(TAlphaColor AValue) { FFontColor = AValue; }
  const QString& CommentLeft() const { return FCommentLeft; }
  void SetCommentLeft(const QString& AValue);
  const QString& CommentRight() const { return FCommentRight; }
  void SetCommentRight(const QString& AValue);

  QObject* Owner() const { return FOwner; }
  int StyleNo = -1;  // kept for stored stylers; nothing reads it

 private:
  friend class TElementStyles;
  void Changed(bool ANotify);

  TElementStyles* FCollection;
  QObject* FOwner = nullptr;  // editor control copied from the collection at creation
  QStringList FKeyWords;
  TElementFont FFont;
  TAlphaColor FBGColor = 0;
  QString FInfo;
  TStyleType FStyleType = stKeyword;
  QChar FBracketStart;  // U+0000 = none
  QChar FBracketEnd;
  QString FSymbols;
  TAlphaColor FFontColor = TAlphaColors::Black;
  QString FCommentLeft;
  QString FCommentRight;
};

// The styler's ordered, owned list of element styles.
class TElementStyles {
 public:
  explicit TElementStyles(TQorFMXMemoCustomStyler* AStyler = nullptr);
  TElementStyles(const TElementStyles&) = delete;
  TElementStyles& operator=(const TElementStyles&) = delete;
  ~TElementStyles();

  TElementStyle* Add();
  TElementStyle* Insert(int AIndex);
  void Delete(int AIndex);
  void Clear();
  // Replaces the items by copies of ASource's.
  void Assign(const TElementStyles& ASource);

  int Count() const { return static_cast<int>(FItems.size()); }
  // Throws std::out_of_range for an index outside 0..Count-1.
  TElementStyle* GetItem(int AIndex) const;
  void SetItem(int AIndex, const TElementStyle& AValue);
  TElementStyle* operator[](int AIndex) const { return GetItem(AIndex); }
  int IndexOf(const TElementStyle* AItem) const;

  // Set once an item is destroyed or Init runs; never cleared again.
  bool Modified() const { return FModified; }
  void Init() { FModified = true; }
  // True when ACh is a symbol of an stSymbol style or a bracket of an stBracket style.
  bool IsWordBoundary(QChar ACh) const;
  // Tells the styler that its elements changed.
  void Update();

  QObject* Owner() const { return FOwner; }
  void SetOwner(QObject* AOwner) { FOwner = AOwner; }
  TQorFMXMemoCustomStyler* Styler() const { return FStyler; }

 private:
  TQorFMXMemoCustomStyler* FStyler;
  QObject* FOwner = nullptr;  // editor control; the stylers never set it
  bool FModified = false;
  std::vector<std::unique_ptr<TElementStyle>> FItems;
};
