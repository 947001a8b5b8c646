// Which declaration a name written at the caret means: the units in scope
// and the one rank that orders them, type names (nested, unit-qualified,
// aliased, indexed) and the ancestors of a class. Part of TCodeCompleteInfo;
// every function runs under the engine lock.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "completion/CodeCompleteInfo.h"
#include "completion/ImplicitSystem.h"
#include "completion/MemberLists.h"
#include "completion/StringTrieList.h"
#include "completion/UnitNames.h"

namespace iw::completion {

std::vector<std::string> TCodeCompleteInfo::ScopeUsesLocked() const {
  return ScopeUsesOf(*FCurrentUnit);
}

std::vector<std::string> TCodeCompleteInfo::ScopeUsesOf(const TUnit& AUnit) {
  // The System unit first: the units a uses clause names hide its names.
  std::vector<std::string> uses;
  if (!SameName(AUnit.Name(), SystemUnitName)) uses.emplace_back(SystemUnitName);
  const std::vector<std::string>& named = AUnit.UsesOrder();
  uses.insert(uses.end(), named.begin(), named.end());
  return uses;
}

TCodeCompleteInfo::TScopeRanks TCodeCompleteInfo::ScopeRanksOf(const TUnit& AUnit) {
  TScopeRanks ranks;
  int rank = 0;
  for (const std::string& name : ScopeUsesOf(AUnit)) ranks[NameKey(name)] = rank++;
  return ranks;
}

const TUnit* TCodeCompleteInfo::WrittenInLocked(const TUnit& AModel) const {
  const TUnit& root = RootUnit(AModel);
  // A type of a routine: only the current unit's routines are read.
  return root.UnitType() == utUnit ? &root : FCurrentUnit.get();
}

const TUnit& TCodeCompleteInfo::RootUnit(const TUnit& AModel) {
  const TUnit* root = &AModel;
  // Bounded: the loader bounds the nesting.
  for (int depth = 0; root->ParentSection() && root->ParentSection()->Parent() && depth < MaxModelNesting;
       ++depth)
    root = root->ParentSection()->Parent();
  return *root;
}

int TCodeCompleteInfo::ScopeRankLocked(const TUnit& ARoot) const {
  return FCurrentUnit ? ScopeRankLocked(ARoot, *FCurrentUnit, FUsesRank) : -1;
}

int TCodeCompleteInfo::ScopeRankLocked(const TUnit& ARoot, const TUnit& AFrom,
                                       const TScopeRanks& ARanks) const {
  if (&ARoot == &AFrom) return KCurrentUnitRank;
  if (const auto found = ARanks.find(NameKey(ARoot.Name())); found != ARanks.end()) return found->second;
  // «uses SysUtils» names the one registered «Acme.SysUtils».
  const std::string_view last = LastNamePart(ARoot.Name());
  if (last.size() == ARoot.Name().size()) return -1;
  const auto found = ARanks.find(NameKey(last));
  if (found == ARanks.end()) return -1;
  const int index = FindUnitLocked(last);
  return index >= 0 && FUnitList[index].get() == &ARoot ? found->second : -1;
}

std::vector<TUnitRef> TCodeCompleteInfo::NearestFirstLocked(const std::vector<TUnitRef>& AModels,
                                                            const TUnit* AFrom) const {
  if (AModels.size() < 2) return AModels;
  // The current unit's ranks are kept; another unit's are made for the call.
  TScopeRanks otherRanks;
  const bool other = AFrom && AFrom != FCurrentUnit.get();
  if (other) otherRanks = ScopeRanksOf(*AFrom);
  const auto rankOf = [&](const TUnit& AUnit) {
    return other ? ScopeRankLocked(AUnit, *AFrom, otherRanks) : ScopeRankLocked(AUnit);
  };
  struct TRanked {
    TUnitRef Model;
    int Rank;
    size_t UnitOrder;  // where the first model of its unit stands
    size_t Order;
  };
  std::vector<TRanked> ranked;
  ranked.reserve(AModels.size());
  std::unordered_map<const TUnit*, size_t> units;
  for (const TUnitRef& model : AModels) {
    const TUnit* unit = &RootUnit(*model);
    const size_t unitOrder = units.try_emplace(unit, ranked.size()).first->second;
    ranked.push_back({model, rankOf(*unit), unitOrder, ranked.size()});
  }
  // Units equally near (outside the scope) keep their order; one unit's
  // models (class helpers for one type) come last declared first.
  std::sort(ranked.begin(), ranked.end(), [](const TRanked& A, const TRanked& B) {
    if (A.Rank != B.Rank) return A.Rank > B.Rank;
    if (A.UnitOrder != B.UnitOrder) return A.UnitOrder < B.UnitOrder;
    return A.Order > B.Order;
  });
  std::vector<TUnitRef> models;
  models.reserve(ranked.size());
  for (TRanked& model : ranked) models.push_back(std::move(model.Model));
  return models;
}

TUnitRef TCodeCompleteInfo::ScopeUnitOfRankLocked(int ARank) const {
  if (!FCurrentUnit) return nullptr;
  if (ARank == KCurrentUnitRank) return FCurrentUnit;
  for (const TUnitRef& unit : GetFoundUnits(FUnitList, ScopeUsesLocked()))
    if (unit != FCurrentUnit && ScopeRankLocked(*unit) == ARank) return unit;
  return nullptr;
}

std::vector<TUnitRef> TCodeCompleteInfo::ScopeUnitsLocked() const {
  if (!FCurrentUnit) return {};
  std::vector<TUnitRef> units = NearestFirstLocked(GetFoundUnits(FUnitList, ScopeUsesLocked()));
  std::erase(units, FCurrentUnit);
  return units;
}

void TCodeCompleteInfo::AddUnitsToScopeLocked(TScopeTrie& AScope,
                                              const std::vector<TUnitRef>& ASources,
                                              const std::vector<std::string>& AUses) {
  for (const TUnitRef& model : GetFoundUnits(ASources, AUses))
    AScope.LoadFromUnit(false, model.get(), true, ScopeRankLocked(*model));
}

bool TCodeCompleteInfo::FindTypeLocked(std::string_view AKey, TUnitRef& AModel, const TUnit* AFrom) const {
  const bool current = !AFrom || AFrom == FCurrentUnit.get();
  // A type declared in the routine at the caret (or one around it) hides the
  // unit's; it lives as long as the model that holds the routine.
  for (auto routine = FCurrentChain.rbegin(); current && FCurrentMethod && routine != FCurrentChain.rend();
       ++routine)
    for (const auto& type : (*routine)->Classes())
      if (SameName(type->Name(), AKey)) {
        AModel = TUnitRef(FCurrentMethod, type.get());
        return true;
      }
  // The current unit's own, then the nearest used unit's (the last a
  // helper's in each); another unit's code sees its own first, and the
  // current unit's public ones only as a unit it uses.
  for (const TTypeTrie* types : {&FOwnTypes, &FSvStringTrie}) {
    if (!current && types == &FOwnTypes) continue;
    if (const std::vector<TUnitRef>* models = types->Values(AKey)) {
      AModel = models->size() == 1 ? models->front() : NearestFirstLocked(*models, AFrom).front();
      return true;
    }
  }
  // No registered unit declares the root class: the built-in one stands for it.
  if (!IsRootClassName(AKey)) return false;
  TUnitRef root = BuiltinTObject();
  if (!root) return false;
  AModel = std::move(root);
  return true;
}

TUnitRef TCodeCompleteInfo::MethodOwnerLocked(const TMethod* AMethod) const {
  TUnitRef owner;
  // A body of a generic type's routine names its owner with the type
  // parameters («TList<T>.Add»); the type trie keys the type without them.
  if (AMethod) FindTypeLocked(WithoutTypeParams(AMethod->Parent()), owner);
  return owner;
}

std::vector<TUnitRef> TCodeCompleteInfo::AncestorsLocked(const TUnitRef& AType, bool* AComplete) const {
  if (AComplete) *AComplete = true;
  std::vector<TUnitRef> chain;
  // A set, not a search of the chain, which cost the square of its length.
  std::unordered_set<const TUnit*> seen{AType.get()};
  const auto met = [&](const TUnitRef& AModel) { return seen.contains(AModel.get()); };
  TUnitRef current = AType;
  while (current && current->UnitType() == utClass && !current->Parent().empty()) {
    const std::string name = WithoutTypeParams(current->Parent());
    // The name is written in the unit that declares the class.
    const TUnit* from = WrittenInLocked(*current);
    TUnitRef ancestor;
    bool declared = NestedTypeLocked(name, current, ancestor);
    if (declared && met(ancestor)) ancestor = nullptr;
    // «Acme.Controls.TButton» is keyed as «TButton»; a class may take the name
    // of its ancestor in another unit, so a model met before is passed over.
    for (const std::string_view key : {std::string_view(name), LastNamePart(name)}) {
      if (ancestor) break;
      for (const TTypeTrie* types : {&FOwnTypes, &FSvStringTrie}) {
        if (types == &FOwnTypes && from != FCurrentUnit.get()) continue;  // not seen from another unit
        if (const std::vector<TUnitRef>* models = types->Values(key)) {
          declared = true;
          for (const TUnitRef& model : NearestFirstLocked(*models, from))
            if (!ancestor && !met(model)) ancestor = model;
        }
      }
    }
    if (!ancestor && IsRootClassName(name)) {  // «class(TObject)» with no unit declaring it
      TUnitRef root = BuiltinTObject();
      if (root && !met(root)) ancestor = std::move(root);
    }
    // No registered unit declares it (yet), or a cycle in broken code.
    if (!ancestor) {
      if (AComplete && !declared) *AComplete = false;
      break;
    }
    ancestor = AliasTargetLocked(std::move(ancestor));  // «class(TIntBox)»
    if (met(ancestor)) break;
    seen.insert(ancestor.get());
    chain.push_back(ancestor);
    current = ancestor;
  }
  // A class declared without an ancestor descends from TObject: a registered
  // unit's, else the built-in one. Records, objects, interfaces and helpers
  // have no such root; a chain that ends in a type not found stays as it is.
  if (current && current->UnitType() == utClass && current->Parent().empty() &&
      SameName(current->TypeA(), "class") && !IsRootClassName(current->Name())) {
    TUnitRef root;
    if (FindTypeLocked("TObject", root, WrittenInLocked(*current)) && root->UnitType() == utClass &&
        !met(root))
      chain.push_back(std::move(root));
  }
  // The built-in TObject stands in while the System unit is still to come.
  if (AComplete && !chain.empty() && chain.back() == BuiltinTObject() &&
      FQueuedKeys.contains(NameKey(SystemUnitName)) && FindUnitLocked(SystemUnitName) < 0)
    *AComplete = false;
  return chain;
}

TUnitRef TCodeCompleteInfo::AliasTargetLocked(TUnitRef AType) const {
  // An alias has no members of its own and no ancestor; its kind word is the
  // name of the type it stands for. Bounded: aliases may form a cycle in
  // broken code.
  for (int step = 0; AType && step < MaxModelNesting; ++step) {
    if (AType->UnitType() != utClass || !AType->Parent().empty() || !AType->Sections().empty()) break;
    TUnitRef target;
    // «TKey = Store.TKey» names the used unit's type, which its own name would
    // find again as the alias; one declared in a class names the class's own
    // types first.
    const std::string name = WithoutTypeParams(AType->TypeA());
    if (!UnitQualifiedTypeLocked(name, target) &&
        !(NestedTypeLocked(name, AType, target) && target != AType) &&
        !FindTypeLocked(name, target, WrittenInLocked(*AType)))
      break;
    if (target == AType) break;
    AType = std::move(target);
  }
  return AType;
}

TUnitRef TCodeCompleteInfo::OuterTypeLocked(const TUnitRef& AType) {
  if (!AType || !AType->ParentSection()) return nullptr;
  const TUnit* outer = AType->ParentSection()->Parent();
  // Held through AType's root: both are parts of one model.
  return outer && outer->UnitType() != utUnit ? TUnitRef(AType, outer) : nullptr;
}

TUnitRef TCodeCompleteInfo::DeclaringScopeLocked(const TUnitRef& AType) {
  if (!AType) return nullptr;
  if (TUnitRef outer = OuterTypeLocked(AType)) return outer;
  return TUnitRef(AType, &RootUnit(*AType));
}

bool TCodeCompleteInfo::NestedTypeLocked(std::string_view AName, const TUnitRef& AType,
                                         TUnitRef& AModel) const {
  // Bounded: the loader bounds the nesting.
  for (TUnitRef outer = OuterTypeLocked(AType); outer; outer = OuterTypeLocked(outer))
    if (FindTypeLocked(outer->FullName() + "." + std::string(AName), AModel, WrittenInLocked(*outer)))
      return true;
  return false;
}

bool TCodeCompleteInfo::ResolveTypeLocked(std::string_view AName, const TUnitRef& AContext,
                                          TUnitRef& AModel) const {
  // An unnamed pointer type («V: ^TR») means the type it points at, as a
  // named one («PR = ^TR») is followed by the walk: «V^.» lists TR's members.
  if (AName.starts_with('^')) AName.remove_prefix(1);
  if (AName.empty()) return false;
  const TUnit* from = AContext ? WrittenInLocked(*AContext) : nullptr;
  // Bounded: the loader bounds the nesting.
  int depth = 0;
  for (TUnitRef context = AContext; context && depth < MaxModelNesting;
       context = OuterTypeLocked(context), ++depth) {
    std::vector<TUnitRef> chain{context};
    for (TUnitRef& ancestor : AncestorsLocked(context)) chain.push_back(std::move(ancestor));
    for (const TUnitRef& model : chain) {
      const std::string owner = model->FullName();
      if (!owner.empty() && FindTypeLocked(owner + "." + std::string(AName), AModel, from)) return true;
    }
  }
  if (FindTypeLocked(AName, AModel, from)) return true;
  return UnitQualifiedTypeLocked(AName, AModel);
}

bool TCodeCompleteInfo::UnitQualifiedTypeLocked(std::string_view AName, TUnitRef& AModel) const {
  // «Store.TStore», «Acme.Store.TStore.TEntry»: a type named with its unit,
  // the one that unit declares (another unit may declare the same name).
  for (size_t dot = AName.find('.'); dot != std::string_view::npos; dot = AName.find('.', dot + 1)) {
    const int index = FindUnitLocked(AName.substr(0, dot));
    if (index < 0) continue;
    const TUnit* unit = FUnitList[index].get();
    const std::string_view key = AName.substr(dot + 1);
    TUnitRef other;
    for (const TTypeTrie* types : {&FOwnTypes, &FSvStringTrie})
      if (const std::vector<TUnitRef>* models = types->Values(key))
        for (const TUnitRef& model : *models) {
          if (&RootUnit(*model) == unit) {
            AModel = model;
            return true;
          }
          if (!other) other = model;
        }
    // A model whose unit is not told apart (a type of a routine's scope).
    if (other) {
      AModel = std::move(other);
      return true;
    }
  }
  return false;
}

bool TCodeCompleteInfo::ResolveIndexedTypeLocked(std::string AType, int ALevels, TUnitRef AContext,
                                                 TUnitRef& AModel) const {
  static constexpr std::string_view ArrayOf = "array of ";
  // Each step takes at least one level; the bound covers alias cycles.
  for (int step = 0; step < MaxModelNesting; ++step) {
    if (ALevels <= 0) return ResolveTypeLocked(WithoutTypeParams(AType), AContext, AModel);
    if (AType.starts_with(ArrayOf)) {
      AType.erase(0, ArrayOf.size());
      --ALevels;
      continue;
    }
    TUnitRef model;
    if (!ResolveTypeLocked(WithoutTypeParams(AType), AContext, model)) return false;
    model = AliasTargetLocked(model);
    if (model->TypeA() == "array") {
      // A named array keeps the type of one index into it.
      AType = model->Parent();
      AContext = DeclaringScopeLocked(model);
      --ALevels;
      continue;
    }
    // «L[0]» of a class indexes its default property.
    TUnitRef owner;
    const TUnitItem* property = TypedPropertyLocked(model, {}, owner);
    if (!property || property->IndexCount() > ALevels) return false;
    ALevels -= property->IndexCount();
    AType = property->FType;
    AContext = owner;
  }
  return false;
}

const TUnitItem* TCodeCompleteInfo::TypedPropertyLocked(const TUnitRef& AType, std::string_view AName,
                                                        TUnitRef& AOwner) const {
  if (!AType) return nullptr;
  std::vector<TUnitRef> chain{AType};
  for (TUnitRef& ancestor : AncestorsLocked(AType)) chain.push_back(std::move(ancestor));
  for (const TUnitRef& model : chain)
    for (const auto& section : model->Sections())
      for (const TUnitItem& property : section->Properties()) {
        if (property.FType.empty()) continue;
        if (AName.empty() ? property.IsDefaultProperty() : SameName(property.FName, AName)) {
          AOwner = model;
          return &property;
        }
      }
  return nullptr;
}

void TCodeCompleteInfo::FillRedeclaredPropertiesLocked(std::vector<std::string>& AList, const TUnit& AType,
                                                       const std::vector<TUnitRef>& AAncestors) const {
  static constexpr std::string_view Untyped = "^:^property";
  // The untyped entries by name, each given the first typed property of its
  // name (TypedPropertyLocked's answer) in one walk for the whole list: a walk
  // per entry cost the number of entries times the depth.
  std::unordered_map<std::string, std::vector<std::string*>> untyped;
  for (std::string& entry : AList)
    if (entry.ends_with(Untyped)) untyped[TrieKey(EntryName(entry))].push_back(&entry);
  const auto fill = [&](const TUnit& AModel) {
    for (const auto& section : AModel.Sections())
      for (const TUnitItem& property : section->Properties()) {
        if (untyped.empty()) return;
        if (property.FType.empty()) continue;
        const auto found = untyped.find(TrieKey(property.FName));
        if (found == untyped.end()) continue;
        for (std::string* entry : found->second) *entry = property.GetText() + TConst::DELIMITER + "property";
        untyped.erase(found);
      }
  };
  fill(AType);
  for (const TUnitRef& ancestor : AAncestors) fill(*ancestor);
}

bool TCodeCompleteInfo::IsConstructorLocked(const TUnitRef& AType, std::string_view AName,
                                            bool ADeclared) const {
  if (!AType) return false;
  std::vector<TUnitRef> chain{AType};
  for (TUnitRef& ancestor : AncestorsLocked(AType)) chain.push_back(std::move(ancestor));
  for (const TUnitRef& model : chain)
    for (const auto& section : model->Sections())
      for (const auto& method : section->Methods())
        if (SameName(method->Name(), AName)) return method->Kind() == "constructor";
  return !ADeclared && SameName(AName, "Create") && AType->UnitType() == utClass;
}

}  // namespace iw::completion
