// How Pascal names are matched: unit names from uses clauses against the
// registered models, and type names as routines and declarations spell them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "completion/StringTrieList.h"

namespace iw::completion {

// Pascal identifiers: equal ignoring the case of ASCII letters.
bool SameName(std::string_view A, std::string_view B);

// The index in AUnits of the model named AName ignoring ASCII case, or -1.
int FindUnitByName(const std::vector<TUnitRef>& AUnits, std::string_view AName);

// The index in AUnits of the unit a uses clause names as AName: the model of
// that name (ignoring ASCII case); failing that, for a name without a
// unit-scope prefix ("SysUtils"), the one model whose name is a prefix, ".",
// then AName ("Acme.SysUtils") when exactly one is registered; else -1.
int FindUsedUnit(const std::vector<TUnitRef>& AUnits, std::string_view AName);

// A type name without its type parameters, as the type trie keys it:
// «TList<T>» gives «TList», «TOuter<K>.TInner<V, W>» gives «TOuter.TInner».
std::string WithoutTypeParams(std::string_view AName);

// The part of a dotted name after its last "." (the whole name without one).
std::string_view LastNamePart(std::string_view AName);

}  // namespace iw::completion
