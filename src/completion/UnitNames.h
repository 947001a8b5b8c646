// How Pascal names are matched: unit names from uses clauses against the
// registered models, and type names as routines and declarations spell them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "completion/StringTrieList.h"

namespace iw::completion {

// Pascal identifiers: equal ignoring the case of ASCII letters.
bool SameName(std::string_view A, std::string_view B);
// How many SameName comparisons this thread has made (for tests of how the
// work grows with the input).
uint64_t NameComparisons();

// The index in AUnits of the model named AName ignoring ASCII case, or -1.
int FindUnitByName(const std::vector<TUnitRef>& AUnits, std::string_view AName);

// The index in AUnits of the unit a uses clause names as AName: the model of
// that name (ignoring ASCII case); failing that, for a name without a
// unit-scope prefix ("SysUtils"), the one model whose name is a prefix, ".",
// then AName ("Acme.SysUtils") when exactly one is registered; else -1.
int FindUsedUnit(const std::vector<TUnitRef>& AUnits, std::string_view AName);

// FindUsedUnit for many names: one hash look-up per name instead of a pass
// over the list, so that matching a uses clause of N names against U models
// costs N + U, not N x U (a uses clause of 16,000 names took seconds).
class TUsedUnitIndex {
 public:
  TUsedUnitIndex() = default;
  explicit TUsedUnitIndex(const std::vector<TUnitRef>& AUnits);
  // The model AIndex of the list was registered as AName (appended in order).
  void Add(std::string_view AName, int AIndex);
  void Clear();
  // As FindUsedUnit on the list the index was built from.
  int Find(std::string_view AName) const;

 private:
  std::unordered_map<std::string, int> FExact;  // upper-cased name -> first index
  // Upper-cased last part of a dotted name -> its index, or -1 when two share it.
  std::unordered_map<std::string, int> FLastPart;
};

// The upper-cased (ASCII letters only) name: a key that SameName names equal.
std::string NameKey(std::string_view AName);

// A type name without its type parameters, as the type trie keys it:
// «TList<T>» gives «TList», «TOuter<K>.TInner<V, W>» gives «TOuter.TInner».
std::string WithoutTypeParams(std::string_view AName);

// The part of a dotted name after its last "." (the whole name without one).
std::string_view LastNamePart(std::string_view AName);

}  // namespace iw::completion
