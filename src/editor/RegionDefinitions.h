// Code-region definitions of a styler. Stored and copied only; nothing folds regions.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

enum TRegionType { rtOpen, rtClosed, rtFile, rtIgnore };

class TRegionDefinition {
 public:
  // Copies the type and the three texts.
  void Assign(const TRegionDefinition& ASource);
  QString DisplayName() const { return QStringLiteral("TRegionDefinition"); }

  TRegionType RegionType() const { return FRegionType; }
  void SetRegionType(TRegionType AValue) { FRegionType = AValue; }
  // The three text setters store the value without leading and trailing blanks.
  const QString& RegionEnd() const { return FRegionEnd; }
  void SetRegionEnd(const QString& AValue) { FRegionEnd = AValue.trimmed(); }
  const QString& Identifier() const { return FIdentifier; }
  void SetIdentifier(const QString& AValue) { FIdentifier = AValue.trimmed(); }
  const QString& RegionStart() const { return FRegionStart; }
  void SetRegionStart(const QString& AValue) { FRegionStart = AValue.trimmed(); }
  bool ShowComments() const { return FShowComments; }
  void SetShowComments(bool AValue) { FShowComments = AValue; }

 private:
  TRegionType FRegionType = rtClosed;
  QString FRegionEnd;
  QString FIdentifier;
  QString FRegionStart;
  bool FShowComments = false;
};

class TRegionDefinitions {
 public:
  explicit TRegionDefinitions(QObject* AOwner = nullptr) : FOwner(AOwner) {}
  TRegionDefinitions(const TRegionDefinitions&) = delete;
  TRegionDefinitions& operator=(const TRegionDefinitions&) = delete;

  TRegionDefinition* Add();
  // Adds one definition from identifier, start, end and type.
  TRegionDefinition* Add(const QString& AIdentifier, const QString& AStart, const QString& AEnd, TRegionType AType);
  void Clear() { FItems.clear(); }
  void Assign(const TRegionDefinitions& ASource);
  int Count() const { return static_cast<int>(FItems.size()); }
  TRegionDefinition* GetItem(int AIndex) const;  // throws std::out_of_range
  QObject* Owner() const { return FOwner; }

 private:
  QObject* FOwner;
  std::vector<std::unique_ptr<TRegionDefinition>> FItems;
};
