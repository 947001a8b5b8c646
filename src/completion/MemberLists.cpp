// Member lists by visibility; see MemberLists.h.
#include "completion/MemberLists.h"

namespace iw::completion {

// Keeps the type's sections in their declaration order and drops those the switch rejects. Traced
// for Protected: public, published, unnamed and protected sections stay; strict protected, private
// and strict private go.
std::vector<const TUnit::TUnitSection*> VisibleSections(const TUnit& AType,
                                                        TVisibility AVisibility) {
  std::vector<const TUnit::TUnitSection*> list;
  for (const auto& section : AType.Sections()) {
    bool visible = true;
    switch (section->Section()) {
      case scPublic:
      case scPublished:
      case scNone: break;
      // Protected is shown at every level above Public, since the enumerators are compared here
      // only for Public.
      case scProtected: visible = AVisibility != TVisibility::Public; break;
      case scStrictProtected:
        visible = AVisibility == TVisibility::Inherited || AVisibility == TVisibility::UnitInherited ||
                  AVisibility == TVisibility::All;
        break;
      // This relies on the enumerator order: only Unit, UnitInherited and All compare at or above
      // Unit.
      case scPrivate: visible = AVisibility >= TVisibility::Unit; break;
      case scStrictPrivate: visible = AVisibility == TVisibility::All; break;
    }
    if (visible) list.push_back(section.get());
  }
  return list;
}

// Moves each visible section's ToList entries into one list, in section order. An enumeration's
// identifiers follow at the end, whatever the visibility.
std::vector<std::string> MemberEntries(const TUnit& AType, bool AIsStatic,
                                       TVisibility AVisibility) {
  std::vector<std::string> list;
  for (const TUnit::TUnitSection* section : VisibleSections(AType, AVisibility)) {
    std::vector<std::string> entries = section->ToList(AIsStatic);
    list.insert(list.end(), std::make_move_iterator(entries.begin()),
                std::make_move_iterator(entries.end()));
  }
  // Enumeration value names come in bare, with no section and no filtering.
  if (AType.UnitType() == utEnum)
    list.insert(list.end(), AType.Identifiers().begin(), AType.Identifiers().end());
  return list;
}

// The scope kind comes from the type once; then every visible section's variables, from
// GetVariables(false), are added or removed under that one kind.
void LoadMembers(TScopeTrie& AScope, const TUnit& AType, TVisibility AVisibility, bool AAdd) {
  const TVarType kind = TScopeTrie::ScopeKind(AType);
  for (const TUnit::TUnitSection* section : VisibleSections(AType, AVisibility)) {
    if (AAdd) AScope.AddItems(section->GetVariables(false), kind);
    else AScope.RemoveItems(section->GetVariables(false), kind);
  }
}

// find gives npos when there is no delimiter, and substr then keeps the whole entry, so an entry
// without "^" names itself, trimmed.
std::string EntryName(const std::string& AEntry) {
  return Trim(std::string_view(AEntry).substr(0, AEntry.find(TConst::DELIMITER)));
}

// Names go into ANames only after the loop. Entries of AMore that share a name, which are
// overloads, therefore do not hide each other. A name that an earlier call added hides every entry
// of that name here.
void AppendNotHidden(std::vector<std::string>& AList, TEntryNames& ANames, std::vector<std::string> AMore) {
  std::vector<std::string> added;
  for (std::string& entry : AMore) {
    std::string name = TrieKey(EntryName(entry));
    if (ANames.contains(name)) continue;
    added.push_back(std::move(name));
    AList.push_back(std::move(entry));
  }
  ANames.insert(std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

}  // namespace iw::completion
