// Base class of the language stylers: how the editor colours one language.
//
// A styler holds ordered element styles (keywords, string brackets, symbols,
// comment pairs), its own line and block comment delimiters, the colours of
// comments, numbers, URLs and highlight occurrences, and file-type data the
// main window matches files by. The editor only references a styler; it
// forgets it when the styler is destroyed.
#pragma once

#include "CharStyle.h"
#include "ElementStyle.h"
#include "HintParameter.h"
#include "RegionDefinitions.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>

enum TOperation { opInsert, opRemove };

// A comment delimiter found by FindCommentStart/FindCommentEnd.
struct TCommentDelimiter {
  int Len = 0;          // length of the delimiter
  int ColorIndex = -1;  // element style whose colours the comment takes, or -1
  int KindIndex = 0;    // 255 for the styler's own pair, else the element-style index
};

class TQorFMXMemoCustomStyler : public QObject {
  Q_OBJECT

 public:
  static constexpr int OwnCommentKind = 255;

  explicit TQorFMXMemoCustomStyler(QObject* AOwner = nullptr);
  ~TQorFMXMemoCustomStyler() override;

  // Copies everything but the region definitions from another styler; any other
  // source changes nothing.
  virtual void Assign(const QObject* ASource);
  // After the stored properties were applied: a collection that no stored list
  // touched is emptied (a stored empty list means no element styles).
  virtual void Loaded();
  virtual void Notification(QObject* AComponent, TOperation AOperation);
  // CommentStyle (1), NumberStyle (2), URLStyle (3); other indexes do nothing.
  virtual void SetCharStyle(int AIndex, const TCharStyle& AValue);

  // Comment-delimiter queries; positions are 1-based, 0 = not found.
  bool HasCommentStyle() const;
  bool HasMultiLineComment() const;
  // An element-style comment opening found anywhere in AText wins over the
  // styler's own opening, even when the latter comes first.
  int FindCommentStart(QStringView AText, TCommentDelimiter& AFound) const;
  // Here the styler's own closing wins over the element styles'.
  int FindCommentEnd(QStringView AText, TCommentDelimiter& AFound) const;
  // ColorIndex of a comment found through element style AIndex.
  int CommentColorIndex(int AIndex) const;

  int Tag() const { return FTag; }
  void SetTag(int AValue) { FTag = AValue; }
  QString Name() const { return objectName(); }

  TElementStyles& AllStyles() { return FAllStyles; }
  const TElementStyles& AllStyles() const { return FAllStyles; }
  void SetAllStyles(const TElementStyles& AValue) { FAllStyles.Assign(AValue); }
  const QString& LineComment() const { return FLineComment; }
  void SetLineComment(const QString& AValue) { FLineComment = AValue; ContentChanged(); }
  const QString& MultiCommentLeft() const { return FMultiCommentLeft; }
  void SetMultiCommentLeft(const QString& AValue) { FMultiCommentLeft = AValue; ContentChanged(); }
  const QString& MultiCommentRight() const { return FMultiCommentRight; }
  void SetMultiCommentRight(const QString& AValue) { FMultiCommentRight = AValue; ContentChanged(); }
  const TCharStyle& CommentStyle() const { return FCommentStyle; }
  void SetCommentStyle(const TCharStyle& AValue) { SetCharStyle(1, AValue); }
  const TCharStyle& NumberStyle() const { return FNumberStyle; }
  void SetNumberStyle(const TCharStyle& AValue) { SetCharStyle(2, AValue); }
  const TCharStyle& URLStyle() const { return FURLStyle; }
  void SetURLStyle(const TCharStyle& AValue) { SetCharStyle(3, AValue); }
  const QStringList& AutoCompletion() const { return FlistAuto; }
  void SetAutoCompletion(const QStringList& AValue) { FlistAuto = AValue; }
  THintParameter& HintParameter() { return FHintParameter; }
  const THintParameter& HintParameter() const { return FHintParameter; }
  void SetHintParameter(const THintParameter& AValue);
  const QString& NumericChars() const { return FNumericChars; }
  void SetNumericChars(const QString& AValue) { FNumericChars = AValue; ContentChanged(); }
  const QString& HexIdentifier() const { return FHexIdentifier; }
  void SetHexIdentifier(const QString& AValue) { FHexIdentifier = AValue; ContentChanged(); }
  const QString& BlockEnd() const { return FBlockEnd; }
  void SetBlockEnd(const QString& AValue) { FBlockEnd = AValue; }
  const QString& BlockStart() const { return FBlockStart; }
  void SetBlockStart(const QString& AValue) { FBlockStart = AValue; }
  const QString& Literal() const { return FLiteral; }
  void SetLiteral(const QString& AValue) { FLiteral = AValue; ContentChanged(); }
  bool CustomDraw() const { return FCustomDraw; }
  void SetCustomDraw(bool AValue) { FCustomDraw = AValue; ContentChanged(); }
  const QString& Filter() const { return FFilter; }
  void SetFilter(const QString& AValue) { FFilter = AValue; }
  const QString& DefaultExtension() const { return FDefaultExtension; }
  void SetDefaultExtension(const QString& AValue) { FDefaultExtension = AValue; }
  const QString& Extensions() const { return FExtensions; }
  void SetExtensions(const QString& AValue) { FExtensions = AValue; }
  const QString& Description() const { return FDescription; }
  void SetDescription(const QString& AValue) { FDescription = AValue; }
  const QString& StylerName() const { return FStylerName; }
  void SetStylerName(const QString& AValue) { FStylerName = AValue; }
  TRegionDefinitions& RegionDefinitions() { return FRegionDefinitions; }
  const TRegionDefinitions& RegionDefinitions() const { return FRegionDefinitions; }
  void SetRegionDefinitions(const TRegionDefinitions& AValue) { FRegionDefinitions.Assign(AValue); }
  const QString& EscapeChar() const { return FEscapeChar; }
  void SetEscapeChar(const QString& AValue) { FEscapeChar = AValue; ContentChanged(); }
  const TCharStyle& HighlightStyle() const { return FHighlightStyle; }
  void SetHighlightStyle(const TCharStyle& AValue) { FHighlightStyle = AValue; }

  // Grows with every change that can alter how text is scanned (delimiters,
  // element styles); highlighters compare it to drop states they cached.
  uint64_t Revision() const { return FRevision; }
  void ContentChanged() { ++FRevision; }

 private:
  TElementStyles FAllStyles;
  QString FLineComment;
  QString FMultiCommentLeft;
  QString FMultiCommentRight;
  TCharStyle FCommentStyle;
  TCharStyle FNumberStyle;
  TCharStyle FURLStyle;
  QStringList FlistAuto;
  THintParameter FHintParameter;
  QString FNumericChars;
  QString FHexIdentifier;
  QString FBlockEnd;
  QString FBlockStart;
  QString FLiteral;
  bool FCustomDraw = false;
  QString FFilter;
  QString FDefaultExtension;
  QString FExtensions;
  QString FDescription;
  QString FStylerName;
  TRegionDefinitions FRegionDefinitions;
  QString FEscapeChar;
  TCharStyle FHighlightStyle;
  int FTag = 0;
  uint64_t FRevision = 0;
};
