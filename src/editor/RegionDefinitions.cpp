// Code-region definitions.
#include "RegionDefinitions.h"

#include <stdexcept>
#include <string>

// Copies the fields directly instead of going through the setters, so the texts arrive exactly as
// the source stored them (already trimmed) and the target's ShowComments flag keeps its own value.
void TRegionDefinition::Assign(const TRegionDefinition& ASource) {
  FRegionType = ASource.FRegionType;
  FRegionEnd = ASource.FRegionEnd;
  FIdentifier = ASource.FIdentifier;
  FRegionStart = ASource.FRegionStart;
}

// The list owns the new default definition (type rtClosed, empty texts), and the vector holds
// pointers to the items, so the returned pointer survives later Adds and stays valid until Clear,
// Assign or destruction.
TRegionDefinition* TRegionDefinitions::Add() {
  FItems.push_back(std::make_unique<TRegionDefinition>());
  return FItems.back().get();
}

TRegionDefinition* TRegionDefinitions::Add(const QString& AIdentifier, const QString& AStart, const QString& AEnd,
                                           TRegionType AType) {
  // Each setter trims, so Add(" a ", ...) stores "a".
  TRegionDefinition* item = Add();
  item->SetIdentifier(AIdentifier);
  item->SetRegionStart(AStart);
  item->SetRegionEnd(AEnd);
  item->SetRegionType(AType);
  return item;
}

void TRegionDefinitions::Assign(const TRegionDefinitions& ASource) {
  // Without this guard, Clear would destroy the source's items before they could be copied.
  if (&ASource == this) return;
  Clear();
  for (const auto& item : ASource.FItems) Add()->Assign(*item);
}

TRegionDefinition* TRegionDefinitions::GetItem(int AIndex) const {
  // Both negative and too-large indices throw; for example, GetItem(3) on a list of three throws
  // "List index out of bounds (3)".
  if (AIndex < 0 || AIndex >= Count()) throw std::out_of_range("List index out of bounds (" + std::to_string(AIndex) + ")");
  return FItems[AIndex].get();
}
