// TSvStringTrieList<T>: the engine's name maps. A name maps to a list of
// distinct values; names match ignoring the case of ASCII letters.
//
// Keys are stored upper-cased (ASCII letters only) in an ordered map, so
// Names() lists them in ascending ordinal order, a name before the longer
// names it begins. An empty name is never stored. Values under one name stay
// distinct by TTrieValueEqual: models by identity, scope items by kind, name,
// type and value. Not thread-safe: the engine's lock guards every instance.
#pragma once

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "completion/CodeModel.h"

namespace iw::completion {

// Upper-cases the ASCII letters of AName; other bytes stay as they are.
std::string TrieKey(std::string_view AName);

inline bool TrieValueEqual(const TVar& A, const TVar& B) {
  return A.FType == B.FType && A.FValue.FName == B.FValue.FName && A.FValue.FType == B.FValue.FType &&
         A.FValue.FValue == B.FValue.FValue && A.FValue.FIndex == B.FValue.FIndex &&
         A.FValue.FClass == B.FValue.FClass;
}

template <typename U>
bool TrieValueEqual(const std::shared_ptr<U>& A, const std::shared_ptr<U>& B) {
  return A.get() == B.get();
}

template <typename T>
class TSvStringTrieList {
 public:
  // Creates the list under S when missing; appends AValue unless an equal
  // value is already there. Of two equal scope items of two units («Shared:
  // TDup» in both) the one of the nearer unit stays, whichever came first:
  // its unit says what its type name means. False for an empty name.
  bool Add(std::string_view S, const T& AValue) {
    if (S.empty()) return false;
    std::vector<T>& list = FItems[TrieKey(S)];
    for (T& value : list)
      if (TrieValueEqual(value, AValue)) {
        if constexpr (std::is_same_v<T, TVar>)
          if (AValue.FRank > value.FRank) value.FRank = AValue.FRank;
        return true;
      }
    list.push_back(AValue);
    Changed();
    return true;
  }

  // Removes the first value equal to AValue; an emptied name leaves the map.
  void Remove(std::string_view S, const T& AValue) {
    const auto it = FItems.find(TrieKey(S));
    if (it == FItems.end()) return;
    std::vector<T>& list = it->second;
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const T& value) { return TrieValueEqual(value, AValue); });
    if (found != list.end()) list.erase(found);
    if (list.empty()) FItems.erase(it);
    Changed();
  }

  // The first value under AName.
  bool Find(std::string_view AName, T& AValue) const {
    const std::vector<T>* list = Values(AName);
    if (!list) return false;
    AValue = list->front();
    return true;
  }
  bool Contains(std::string_view AName) const { return Values(AName) != nullptr; }

  // Every value under AName, or nullptr.
  const std::vector<T>* Values(std::string_view AName) const {
    if (AName.empty()) return nullptr;
    const auto it = FItems.find(TrieKey(AName));
    return it == FItems.end() ? nullptr : &it->second;
  }

  // All names as stored (upper-cased), ascending; also kept in FNames.
  const std::vector<std::string>& Names() {
    FNames.clear();
    FNames.reserve(FItems.size());
    for (const auto& item : FItems) FNames.push_back(item.first);
    return FNames;
  }

  // Calls AFunc with each name as stored, ascending; FNames stays as it is.
  template <typename TFunc>
  void ForEachName(TFunc&& AFunc) const {
    for (const auto& item : FItems) AFunc(item.first);
  }

  // Calls AFunc with each name as stored and its values, ascending.
  template <typename TFunc>
  void ForEach(TFunc&& AFunc) const {
    for (const auto& item : FItems) AFunc(item.first, item.second);
  }

  size_t Count() const { return FItems.size(); }
  void Clear() {
    FItems.clear();
    Changed();
  }
  // Differs after every change from what it was before, and between lists:
  // a copy of something read from the list stays good while it is the same.
  uint64_t Stamp() const { return FStamp; }

  // --- Scope operations (T = TVar) ---------------------------------------

  // Whether A is a nearer declaration than B, as Pascal resolves a name: a
  // routine's locals and parameters (and Self) before the members of its
  // type, before the names of units; among units the current one, then the
  // last one its uses clauses name (the higher rank).
  static bool Nearer(const T& A, const T& B) {
    return A.FType < B.FType || (A.FType == B.FType && A.FRank > B.FRank);
  }
  // The nearest of AValues (not empty); the first of equally near ones.
  static const T& Nearest(const std::vector<T>& AValues) {
    const T* nearest = &AValues.front();
    for (const T& value : AValues)
      if (Nearer(value, *nearest)) nearest = &value;
    return *nearest;
  }
  // The value of the nearest declaration of AName.
  bool FindNearest(std::string_view AName, T& AValue) const {
    const std::vector<T>* list = Values(AName);
    if (!list) return false;
    AValue = Nearest(*list);
    return true;
  }

  // ARank: the scope rank of the unit the items come from (TVar::FRank).
  void AddItems(const std::vector<TUnitItem>& AList, TVarType AType, int ARank = 0) {
    for (const TUnitItem& item : AList)
      if (!item.FName.empty()) Add(item.FName, T{AType, item, ARank});
  }
  void RemoveItems(const std::vector<TUnitItem>& AList, TVarType AType) {
    for (const TUnitItem& item : AList)
      if (!item.FName.empty()) Remove(item.FName, T{AType, item});
  }
  // AIsStatic is not used: a scope always holds instance and static members.
  void LoadFromUnit(bool /*AIsStatic*/, const TUnit* AUnit, bool AOnlyPublic, int ARank = 0) {
    if (AUnit) AddItems(AUnit->GetVariables(AOnlyPublic, false), ScopeKind(*AUnit), ARank);
  }
  void RemoveFromUnit(bool /*AIsStatic*/, const TUnit* AUnit, bool AOnlyPublic) {
    if (AUnit) RemoveItems(AUnit->GetVariables(AOnlyPublic, false), ScopeKind(*AUnit));
  }
  // The routine's locals and parameters, then every section of its owner type.
  void LoadFromMethod(const TMethod* AMethod, const TUnit* AParentUnit) {
    if (!AMethod) return;
    AddItems(AMethod->GetVariables(), vtLocal);
    LoadFromUnit(false, AParentUnit, false);
  }
  void RemoveFromMethod(const TMethod* AMethod, const TUnit* AParentUnit) {
    if (!AMethod) return;
    RemoveItems(AMethod->GetVariables(), vtLocal);
    RemoveFromUnit(false, AParentUnit, false);
  }

  // The kind of a model's items in the scope: vtUnit for a unit, vtClass for
  // every type model (classes, records, enumerations, pointers, helpers).
  static TVarType ScopeKind(const TUnit& AUnit) {
    return AUnit.UnitType() == utUnit ? vtUnit : vtClass;
  }

 private:
  void Changed() {
    static std::atomic<uint64_t> stamps{0};
    FStamp = stamps.fetch_add(1, std::memory_order_relaxed) + 1;
  }

  std::map<std::string, std::vector<T>> FItems;
  std::vector<std::string> FNames;
  uint64_t FStamp = 0;
};

using TUnitRef = std::shared_ptr<const TUnit>;
using TTypeTrie = TSvStringTrieList<TUnitRef>;
using TScopeTrie = TSvStringTrieList<TVar>;

}  // namespace iw::completion
