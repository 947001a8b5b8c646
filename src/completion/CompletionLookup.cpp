// The completion lookup: resolves the dotted expression before the caret
// through the scope and type tries and lists the members of what it names.
#include <algorithm>
#include <type_traits>
#include <utility>

#include "completion/CodeCompleteInfo.h"
#include "completion/FuzzyMatch.h"
#include "completion/MemberLists.h"
#include "completion/UnitNames.h"
#include "platform/TextFile.h"

namespace iw::completion {

namespace {

// The qualifiers and the partly typed last name of S.
struct TExpression {
  std::vector<std::string> Qualifiers;
  std::string Filter;
  bool HasTail = false;
};

TExpression SplitExpression(std::string_view S) {
  TExpression result;
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t dot = S.find('.', start);
    if (dot == std::string_view::npos) {
      if (start < S.size()) pieces.emplace_back(S.substr(start));
      break;
    }
    pieces.emplace_back(S.substr(start, dot - start));
    start = dot + 1;
  }
  result.HasTail = !S.empty() && S.back() != '.';
  if (result.HasTail && !pieces.empty()) {
    result.Filter = std::move(pieces.back());
    pieces.pop_back();
  }
  result.Qualifiers = std::move(pieces);
  return result;
}

// «A[]» or «A[,][]»: the name, and how many indexes follow it.
std::string IndexedName(std::string_view AQualifier, int& ADimensions) {
  ADimensions = 0;
  const size_t open = AQualifier.find('[');
  if (open == std::string_view::npos) return std::string(AQualifier);
  for (size_t i = open; i < AQualifier.size(); ++i) {
    if (AQualifier[i] == '[' || AQualifier[i] == ',') ++ADimensions;
  }
  return std::string(AQualifier.substr(0, open));
}

// Whether a trie key is a name («Foo», «_x», «&begin», a non-ASCII letter) and
// not an operator named by its symbol.
bool StartsAsName(std::string_view AKey) {
  if (AKey.empty()) return false;
  const auto c = static_cast<unsigned char>(AKey.front());
  return c >= 0x80 || c == '_' || c == '&' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The name a built-in type goes by in the runtime library's helpers: string
// is AnsiString there («type helper for AnsiString»), LongInt Integer and
// LongWord Cardinal. Empty for other names.
std::string_view RuntimeHelpedName(std::string_view AName) {
  static constexpr std::pair<std::string_view, std::string_view> KNames[] = {
      {"string", "AnsiString"}, {"LongInt", "Integer"}, {"LongWord", "Cardinal"}};
  for (const auto& [name, helped] : KNames)
    if (SameName(AName, name)) return helped;
  return {};
}

}  // namespace

namespace {

thread_local uint64_t GWidenedEntries = 0;
thread_local uint64_t GScopeNamesRead = 0;

}  // namespace

namespace {

// The entries of AList whose head is AFilter (upper-cased as Pascal names
// compare), in their order, then those the tolerant match lets through: the
// first entry is the one Enter inserts. Taken out of AList unless it is const.
template <class TList>
std::vector<std::string> PrefixFiltered(TList& AList, std::string_view AFilter) {
  std::u16string filter = Utf8ToUtf16(AFilter);
  for (char16_t& c : filter) c = UpperCaseChar(c);
  std::vector<size_t> exact, tolerated;
  std::u16string head;
  for (size_t i = 0; i < AList.size(); ++i) {
    // The head of the trimmed entry; ASCII letters widen one to one, so a
    // head of ASCII needs no more of the entry.
    std::string_view text(AList[i]);
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    const std::string_view first = text.substr(0, filter.size());
    if (std::all_of(first.begin(), first.end(), [](char c) { return (c & 0x80) == 0; })) {
      head.assign(first.begin(), first.end());
    } else {
      ++GWidenedEntries;
      head = Utf8ToUtf16(text).substr(0, filter.size());
    }
    for (char16_t& c : head) c = UpperCaseChar(c);
    if (!head.empty() && head == filter) exact.push_back(i);
    else if (FuzzyMatch(std::u16string_view(filter), head, 2)) tolerated.push_back(i);
  }
  std::vector<std::string> list;
  list.reserve(exact.size() + tolerated.size());
  for (const std::vector<size_t>* part : {&exact, &tolerated}) {
    for (const size_t i : *part) {
      if constexpr (std::is_const_v<TList>) list.push_back(AList[i]);
      else list.push_back(std::move(AList[i]));
    }
  }
  return list;
}

}  // namespace

uint64_t TCodeCompleteInfo::WidenedEntries() { return GWidenedEntries; }
uint64_t TCodeCompleteInfo::ScopeNamesRead() { return GScopeNamesRead; }

bool TCodeCompleteInfo::TryGetValue(std::string_view S, std::vector<std::string>& AValue, bool AOnlyPublic,
                                    bool AParams, bool* AComplete) {
  std::lock_guard lock(FLock);
  if (AComplete) *AComplete = true;
  return TryGetValueLocked(S, AValue, AOnlyPublic, AParams, AComplete);
}

bool TCodeCompleteInfo::TryGetValueLocked(std::string_view S, std::vector<std::string>& AValue,
                                          bool AOnlyPublic, bool AParams, bool* AComplete) {
  // The same call asked again while its parameter list is up.
  if (AParams && FPrevList.FIsParams && S == FPrevParamsOf) {
    if (FPrevList.FList.empty()) return false;
    AValue = FPrevList.FList;
    return true;
  }
  if (S.empty()) return false;
  const TExpression expression = SplitExpression(S);
  // The current routine's own type shows all its members to the routine's code.
  const TUnitRef owner = MethodOwnerLocked(OuterMethodLocked());
  const TWalk walk = WalkLocked(expression.Qualifiers, owner, WithTypesLocked(owner));
  const bool isType = walk.IsType, isStatic = walk.IsStatic, hasHelper = walk.HasHelper;
  const TUnitRef& type = walk.Type;
  const TUnitRef& helper = walk.Helper;

  if (isType || isStatic || hasHelper) {
    if (AComplete) *AComplete = walk.Complete;
    std::vector<std::string> list;
    if (isType || isStatic) {
      // The type's own members, then each ancestor's, nearest first; a name
      // an heir declares again hides the ancestor's.
      TEntryNames names;
      AppendNotHidden(
          list, names,
          MemberEntries(*type, isStatic, MemberVisibilityLocked(*type, *type, owner.get(), AOnlyPublic)));
      for (const TUnitRef& ancestor : walk.Ancestors)
        AppendNotHidden(list, names,
                        MemberEntries(*ancestor, isStatic,
                                      MemberVisibilityLocked(*type, *ancestor, owner.get(), AOnlyPublic)));
      FillRedeclaredPropertiesLocked(list, *type, walk.Ancestors);
    }
    if (hasHelper) {
      std::vector<std::string> more = helper->ToList(isStatic, AOnlyPublic);
      list.insert(list.end(), std::make_move_iterator(more.begin()),
                  std::make_move_iterator(more.end()));
    }
    // An operator named by its symbol («class operator +») is not called by name.
    std::erase_if(list, [](const std::string& AEntry) { return !StartsAsName(EntryName(AEntry)); });
    // A call names its routine in full: no other routine's parameters.
    if (AParams)
      KeepNamed(list, expression.Filter);
    else
      FilterByPrefix(expression.HasTail, list, expression.Filter);
    if (FPrevList.FIsParams && !AParams) FPrevList.FList.clear();
    FPrevList.FIsParams = AParams;
    ExtractParams(AParams, list);
    FPrevList.FList = list;
    FPrevParamsOf = AParams ? std::string(S) : std::string();
    if (list.empty()) return false;
    AValue = std::move(list);
    return true;
  }
  if (AParams) {
    // After a plain call's "(" or ",": the called routine's parameters, and
    // nothing when S names no routine.
    if (!expression.HasTail || !expression.Qualifiers.empty()) return false;
    std::vector<std::string> list = RoutineEntriesLocked(expression.Filter);
    if (list.empty()) return false;
    ExtractParams(true, list);
    FPrevList = {true, list};
    FPrevParamsOf = std::string(S);
    AValue = std::move(list);
    return true;
  }
  if (expression.HasTail && expression.Qualifiers.empty()) {
    std::vector<std::string> names = BareNamesLocked(expression.Filter);
    if (names.empty()) return false;
    AValue = std::move(names);
    return true;
  }
  return false;
}

bool TCodeCompleteInfo::WithHoldsLocked(const TWithBlock& ABlock) const {
  const TPoint& b = ABlock.FRange.FBegin;
  const TPoint& e = ABlock.FRange.FEnd;
  const TPoint& p = FCurrentMethodPos;
  return (p.Y > b.Y || (p.Y == b.Y && p.X >= b.X)) && (p.Y < e.Y || (p.Y == e.Y && p.X <= e.X));
}

std::vector<TUnitItem> TCodeCompleteInfo::BlockLocalsLocked() const {
  std::vector<TUnitItem> locals;
  if (FCurrentChain.empty()) return locals;
  for (const TWithBlock& block : FCurrentChain.back()->Withs())
    if (!block.FLocals.empty() && WithHoldsLocked(block))
      locals.insert(locals.end(), block.FLocals.begin(), block.FLocals.end());
  return locals;
}

std::vector<TUnitRef> TCodeCompleteInfo::WithTypesLocked(const TUnitRef& AOwner) const {
  std::vector<TUnitRef> types;
  if (FCurrentChain.empty()) return types;
  // Blocks come in the order of their words: an outer one before those it
  // holds. Each expression is resolved with the blocks before it.
  for (const TWithBlock& block : FCurrentChain.back()->Withs()) {
    if (!WithHoldsLocked(block)) continue;
    for (const std::string& text : block.FExpressions) {
      if (text.empty() || types.size() >= MaxModelNesting) continue;
      const TWalk walk = WalkLocked(SplitExpression(text + ".").Qualifiers, AOwner, types);
      if (walk.IsType || walk.IsStatic) types.push_back(walk.Type);
    }
  }
  return types;
}

TCodeCompleteInfo::TWalk TCodeCompleteInfo::WalkLocked(const std::vector<std::string>& AQualifiers,
                                                       const TUnitRef& AOwner,
                                                       const std::vector<TUnitRef>& AWiths) const {
  TWalk walk;
  bool& isType = walk.IsType;
  bool& isStatic = walk.IsStatic;
  TUnitRef& type = walk.Type;
  const TScopeTrie* scope = &FVariablesTrie;
  TScopeTrie memberScope;
  for (const std::string& written : AQualifiers) {
    // «A[0]» comes as «A[]»: the name, then one dimension per index; a call
    // or type cast in a «with» expression as «F()».
    std::string_view text = written;
    const bool called = text.ends_with("()");
    if (called) text.remove_suffix(2);
    int dimensions = 0;
    const std::string qualifier = IndexedName(text, dimensions);
    TVar item;
    bool found = false;
    TUnitRef withType;
    // Inside «with» blocks their members come first, the innermost block's first.
    if (scope == &FVariablesTrie) {
      for (auto with = AWiths.rbegin(); with != AWiths.rend() && !found; ++with) {
        TScopeTrie members;
        LoadTypeMembersLocked(members, *with, AncestorsLocked(*with), AOwner.get());
        if (members.FindNearest(qualifier, item)) {
          found = true;
          withType = *with;
        }
      }
    }
    // Then an exception handler's variable, the innermost handler's first.
    if (!found && scope == &FVariablesTrie) {
      const std::vector<TUnitItem> locals = BlockLocalsLocked();
      for (auto local = locals.rbegin(); local != locals.rend() && !found; ++local)
        if (SameName(local->FName, qualifier)) {
          found = true;
          item = TVar{vtLocal, *local};
        }
    }
    if (!found) found = scope->FindNearest(qualifier, item);
    const TUnitRef outer = scope == &FVariablesTrie ? nullptr : type;
    if ((isStatic || isType) && !dimensions && IsConstructorLocked(outer, qualifier, found)) {
      // «TFoo.Create» gives a TFoo: its members, not the type's.
      isType = true;
      isStatic = false;
    } else {
      // Type names written in a class mean its own nested types first: the
      // names of a member list are the listed type's, a routine's locals and
      // its class's members are Self's type's; those of a unit's variable
      // mean what they mean in the unit that declares it.
      const TUnitRef context = outer                  ? outer
                               : withType             ? withType
                               : !found               ? nullptr
                               : item.FType == vtUnit ? ScopeUnitOfRankLocked(item.FRank)
                                                      : AOwner;
      // A type name stands for the type itself: its constants, class
      // variables, class routines, constructors and nested types.
      isStatic = found && !dimensions && item.FValue.FValue == TUnit::S_UNIT_VALUE &&
                 ResolveTypeLocked(WithoutTypeParams(item.FValue.FName), context, type);
      std::string typeName = item.FValue.FType;
      TUnitRef declaring = context;
      if (found && !isStatic && typeName.empty()) {
        // «property Caption;» keeps the type its ancestor gave it.
        if (const TUnitItem* inherited = TypedPropertyLocked(context, qualifier, declaring))
          typeName = inherited->FType;
      }
      // An indexed property's own indexes come first.
      const int indexes = found ? item.FValue.IndexCount() : 0;
      isType = found && !isStatic && dimensions >= indexes &&
               ResolveIndexedTypeLocked(typeName, dimensions - indexes, declaring, type);
      // «TBox(X)» is a TBox.
      if (isStatic && called) {
        isStatic = false;
        isType = true;
      }
    }
    if (isType || isStatic) type = AliasTargetLocked(type);
    // «PNode = ^TNode» declared in a class points at the class's own TNode. A
    // pointer to a pointer («Ref^^.», which comes as «Ref.») is followed to
    // the end; bounded, as pointers may point at each other in broken code.
    for (int step = 0; isType && type->UnitType() == utPointer && step < MaxModelNesting; ++step) {
      TUnitRef target;
      isType = ResolveTypeLocked(WithoutTypeParams(type->Parent()), DeclaringScopeLocked(type), target);
      if (isType) type = AliasTargetLocked(std::move(target));
    }
    std::string className, aliased;
    if (isType || isStatic) {
      className = type->GetClassName();
      // «TText = string»: a type of no model of its own, whose helpers serve it.
      if (type->UnitType() == utClass && type->Parent().empty() && type->Sections().empty())
        aliased = WithoutTypeParams(type->TypeA());
    } else if (found) {
      className = item.FValue.FType;
    }
    walk.Complete = true;
    walk.Ancestors = isType || isStatic ? AncestorsLocked(type, &walk.Complete) : std::vector<TUnitRef>{};
    walk.HasHelper = HelperLocked({className, aliased}, walk.Ancestors, walk.Helper);
    if (!isType && !isStatic) break;
    // The last qualifier's members are listed, not looked up.
    if (&written == &AQualifiers.back()) break;
    TScopeTrie next;
    LoadTypeMembersLocked(next, type, walk.Ancestors, AOwner.get());
    if (walk.HasHelper) next.LoadFromUnit(isStatic, walk.Helper.get(), true);
    memberScope = std::move(next);
    scope = &memberScope;
  }
  return walk;
}

bool TCodeCompleteInfo::HelperLocked(std::initializer_list<std::string_view> ANames,
                                      const std::vector<TUnitRef>& AAncestors, TUnitRef& AHelper) const {
  // As the compiler does: the helper in scope for the type, else the one of
  // its nearest ancestor that has one; never two.
  const auto inScope = [&](std::string_view AName) {
    const std::string key = std::string(AName) + std::string(TConst::GUID_CLASS_HELPER);
    return !AName.empty() && FVariablesTrie.Contains(key) && FindTypeLocked(key, AHelper);
  };
  for (const std::string_view name : ANames)
    if (inScope(name) || inScope(RuntimeHelpedName(name))) return true;
  for (const TUnitRef& ancestor : AAncestors)
    if (inScope(ancestor->GetClassName())) return true;
  return false;
}

void TCodeCompleteInfo::LoadTypeMembersLocked(TScopeTrie& AScope, const TUnitRef& AType,
                                              const std::vector<TUnitRef>& AAncestors,
                                              const TUnit* AOwner) const {
  LoadMembers(AScope, *AType, MemberVisibilityLocked(*AType, *AType, AOwner, true));
  for (const TUnitRef& ancestor : AAncestors)
    LoadMembers(AScope, *ancestor, MemberVisibilityLocked(*AType, *ancestor, AOwner, true));
}

bool TCodeCompleteInfo::DeclaredHereLocked(const TUnit& AType) const {
  return FCurrentUnit && &RootUnit(AType) == FCurrentUnit.get();
}

TVisibility TCodeCompleteInfo::MemberVisibilityLocked(const TUnit& AListed, const TUnit& AClass,
                                                      const TUnit* AOwner, bool AOnlyPublic) const {
  // A class's own code sees everything; all code of the unit that declares it
  // its private and protected members, through any expression; a
  // descendant's code, through Self's type, its strict protected ones; all
  // code of a unit that declares a descendant, through that descendant, the
  // protected members it inherits.
  if (!AOnlyPublic || &AClass == AOwner) return TVisibility::All;
  const bool descendant = &AListed == AOwner && &AClass != &AListed;
  if (DeclaredHereLocked(AClass)) return descendant ? TVisibility::UnitInherited : TVisibility::Unit;
  if (descendant) return TVisibility::Inherited;
  return &AClass != &AListed && DeclaredHereLocked(AListed) ? TVisibility::Protected : TVisibility::Public;
}

std::vector<std::string> TCodeCompleteInfo::RoutineEntriesLocked(std::string_view AName) const {
  std::vector<std::string> list;
  // A body's name is qualified when it is a method's («TFoo.Bar»): no match.
  const auto add = [&](const std::vector<std::unique_ptr<TMethod>>& ARoutines) {
    for (const auto& routine : ARoutines)
      if (SameName(routine->Name(), AName))
        list.push_back(routine->Text() + TConst::DELIMITER + routine->Kind());
    return !list.empty();
  };
  const auto addNamed = [&](const TUnit::TUnitSection& ASection, bool ABodies) {
    for (const TMethod* routine : ASection.MethodsNamed(AName, ABodies))
      list.push_back(routine->Text() + TConst::DELIMITER + routine->Kind());
    return !list.empty();
  };
  const auto addSections = [&](const std::vector<const TUnit::TUnitSection*>& ASections) {
    for (const TUnit::TUnitSection* section : ASections) addNamed(*section, false);
    return !list.empty();
  };
  for (auto routine = FCurrentChain.rbegin(); routine != FCurrentChain.rend(); ++routine)
    if (add((*routine)->Methods())) return list;
  if (const TUnitRef owner = MethodOwnerLocked(OuterMethodLocked())) {
    if (addSections(VisibleSections(*owner, TVisibility::All))) return list;
    for (const TUnitRef& ancestor : AncestorsLocked(owner))
      if (addSections(
              VisibleSections(*ancestor, MemberVisibilityLocked(*owner, *ancestor, owner.get(), true))))
        return list;
  }
  if (!FCurrentUnit) return list;
  if (addSections(FCurrentUnit->GetSections(false))) return list;
  // A routine of the implementation alone is known by its body.
  for (const TUnit::TUnitSection* section : FCurrentUnit->GetSections(false))
    if (addNamed(*section, true)) return list;
  for (const TUnitRef& model : ScopeUnitsLocked())
    if (addSections(model->GetSections(true))) return list;
  return list;
}

std::vector<std::string> TCodeCompleteInfo::BareNames(std::string_view AFilter) const {
  std::lock_guard lock(FLock);
  return BareNamesLocked(AFilter);
}

std::vector<std::string> TCodeCompleteInfo::BareNamesLocked(std::string_view AFilter) const {
  // A class helper's key («STRING{B27E…}») and an operator's («+», «:=») are
  // no names anyone types. A name is listed (and inserted) as its nearest
  // declaration spells it.
  std::vector<std::string> names;
  std::vector<std::string>* into = &names;
  const auto add = [&](const std::string& AKey, const std::vector<TVar>& AValues) {
    ++GScopeNamesRead;
    if (AKey.find(TConst::GUID_CLASS_HELPER) != std::string::npos || !StartsAsName(AKey)) return;
    const TVar& nearest = TScopeTrie::Nearest(AValues);
    into->push_back(SameName(nearest.FValue.FName, AKey) ? nearest.FValue.FName : AKey);
  };
  // Inside «with» blocks their members are names too, and so are the
  // variables of the exception handlers around the caret.
  TScopeTrie withMembers;
  const TUnitRef owner = MethodOwnerLocked(OuterMethodLocked());
  for (const TUnitRef& with : WithTypesLocked(owner))
    LoadTypeMembersLocked(withMembers, with, AncestorsLocked(with), owner.get());
  withMembers.AddItems(BlockLocalsLocked(), vtLocal);
  if (withMembers.Count() == 0) {
    // The scope's names are read again only after the scope changed.
    if (FScopeNamesStamp != FVariablesTrie.Stamp()) {
      FScopeNames.clear();
      FScopeNames.reserve(FVariablesTrie.Count());
      into = &FScopeNames;
      FVariablesTrie.ForEach(add);
      FScopeNamesStamp = FVariablesTrie.Stamp();
    }
    // Only the names kept are copied.
    if (AFilter.empty()) return FScopeNames;
    return PrefixFiltered(std::as_const(FScopeNames), AFilter);
  } else {
    names.reserve(FVariablesTrie.Count() + withMembers.Count());
    // Both ascending by key; a name in both is listed once, as the block spells it.
    withMembers.ForEach(add);
    FVariablesTrie.ForEach([&](const std::string& AKey, const std::vector<TVar>& AValues) {
      if (!withMembers.Contains(AKey)) add(AKey, AValues);
    });
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& A, const std::string& B) { return TrieKey(A) < TrieKey(B); });
  }
  FilterByPrefix(!AFilter.empty(), names, AFilter);
  return names;
}

void TCodeCompleteInfo::FilterByPrefix(bool AHasTail, std::vector<std::string>& AList,
                                       std::string_view AFilter) {
  if (AHasTail) AList = PrefixFiltered(AList, AFilter);
}

void TCodeCompleteInfo::KeepNamed(std::vector<std::string>& AList, std::string_view AName) {
  std::erase_if(AList, [&](const std::string& AEntry) { return !SameName(EntryName(AEntry), AName); });
}

void TCodeCompleteInfo::ExtractParams(bool AParams, std::vector<std::string>& AList) {
  if (!AParams) return;
  std::vector<std::string> params;
  for (const std::string& entry : AList) {
    const size_t open = entry.find(TConst::OPEN);
    if (open == std::string::npos) continue;
    const size_t close = entry.find(TConst::CLOSE, open + 1);
    params.push_back(entry.substr(open + 1, close == std::string::npos ? std::string::npos
                                                                        : close - open - 1));
  }
  AList = std::move(params);
}

}  // namespace iw::completion
