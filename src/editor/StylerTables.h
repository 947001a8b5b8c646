// The language stylers as data: class defaults and the ten configured stylers
// of the main window. The language classes and the factory build from these.
#pragma once

#include "CharStyle.h"
#include "ElementStyle.h"
#include "RegionDefinitions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QObject;
class TQorFMXMemoCustomStyler;

struct TElementStyleDef {
  QString Info;
  TStyleType StyleType = stKeyword;
  TAlphaColor FontColor = TAlphaColors::Black;
  TFontStyles Style = 0;
  QStringList KeyWords;
  QChar BracketStart;
  QChar BracketEnd;
  QString Symbols;
  QString CommentLeft;
  QString CommentRight;
};

struct TRegionDef {
  QString Identifier;
  QString RegionStart;
  QString RegionEnd;
  TRegionType RegionType = rtClosed;
};

// Defaults one language class's constructor fills in.
struct TStylerClassDef {
  QString ClassName;  // "TQorFMXMemoPascalStyler", ...
  QString Version;
  QString Description;
  QString StylerName;
  QString Extensions;
  QString DefaultExtension;
  QString Filter;
  QString LineComment;
  QString MultiCommentLeft;
  QString MultiCommentRight;
  TAlphaColor CommentColor = 0;
  TAlphaColor NumberColor = 0;
  QString BlockStart;
  QString BlockEnd;
  QString HexIdentifier;
  QString Literal;
  std::optional<QString> EscapeChar;  // base default U+00FF when not given
  std::vector<TElementStyleDef> Elements;
  QStringList AutoCompletion;
  QStringList HintParameters;
  std::vector<TRegionDef> Regions;
};

// One styler component of the main window: its class and the stored values that
// differ from the class defaults. Elements is the stored element-style list,
// which replaces the class defaults.
struct TConfiguredStylerDef {
  QString ComponentName;  // "QorFMXMemoPascalStyler1", ...
  QString ClassName;
  int Tag = 0;
  std::optional<QString> Description;
  std::optional<QString> Filter;
  std::optional<QString> DefaultExtension;
  std::optional<QString> StylerName;
  std::optional<QString> Extensions;
  std::optional<QString> MultiCommentLeft;
  std::optional<QString> MultiCommentRight;
  std::optional<TAlphaColor> CommentColor;
  std::optional<TAlphaColor> NumberColor;
  std::vector<TElementStyleDef> Elements;
};

// The language classes, in declaration order.
const std::vector<TStylerClassDef>& StylerClassDefs();
const TStylerClassDef& StylerClassDef(const QString& AClassName);  // throws std::out_of_range
// The ten configured stylers, in the main window's order.
const std::vector<TConfiguredStylerDef>& ConfiguredStylerDefs();

// Fills a freshly constructed styler with a class's defaults.
void ApplyClassDefaults(TQorFMXMemoCustomStyler& AStyler, const TStylerClassDef& ADef);
void AddElementStyle(TElementStyles& AStyles, const TElementStyleDef& ADef);

// A styler of the named language class (nullptr for an unknown name).
TQorFMXMemoCustomStyler* CreateStylerOfClass(const QString& AClassName, QObject* AOwner);
// The main window's ten stylers, owned by AOwner, named by their component names,
// with their stored values applied and then Loaded run.
QList<TQorFMXMemoCustomStyler*> CreateConfiguredStylers(QObject* AOwner);
