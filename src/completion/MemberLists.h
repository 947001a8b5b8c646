// The members a lookup lists or puts into a scope, by visibility: a type's
// own sections and those it inherits from its ancestors.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "completion/CodeModel.h"
#include "completion/StringTrieList.h"

namespace iw::completion {

enum class TVisibility {
  Public,         // public, published and the section without visibility
  Protected,      // and protected: code of the unit that declares a descendant, through it
  Inherited,      // and protected, strict protected: a descendant's own code in another unit
  Unit,           // and private, protected: the declaring unit's code
  UnitInherited,  // and strict protected: a descendant's own code in the declaring unit
  All,            // every section: what the type's own code sees
};

std::vector<const TUnit::TUnitSection*> VisibleSections(const TUnit& AType, TVisibility AVisibility);

// Entry texts of the visible sections (TUnitSection::ToList), then an
// enumeration's bare value names.
std::vector<std::string> MemberEntries(const TUnit& AType, bool AIsStatic, TVisibility AVisibility);

// Adds (or removes) the items of the visible sections to a scope.
void LoadMembers(TScopeTrie& AScope, const TUnit& AType, TVisibility AVisibility, bool AAdd = true);

// The name of a completion entry: the text before its first "^", trimmed.
std::string EntryName(const std::string& AEntry);

// The names of the entries a member list holds, upper-cased (TrieKey).
using TEntryNames = std::unordered_set<std::string>;

// Appends the entries of AMore whose names ANames does not hold (ASCII case
// ignored), then adds their names: the nearest declaration of a name wins,
// with all its overloads. Each entry is read once, so a list made of a type's
// and its ancestors' members costs their number, not that times the depth
// (completion_depth: «a.» of a chain 10,000 classes deep took 5.7 s, now 13 ms).
void AppendNotHidden(std::vector<std::string>& AList, TEntryNames& ANames, std::vector<std::string> AMore);

}  // namespace iw::completion
