// The implicit System unit's root class. Every class without an ancestor
// descends from TObject, which no uses clause names; when no registered unit
// declares it, the lookup takes this model of its public members.
#pragma once

#include <memory>
#include <string_view>

#include "completion/CodeModel.h"

namespace iw::completion {

// The built-in TObject model, made once from a small interface text through
// the parser and the loader; shared and immutable, never registered as a unit
// or written to the unit cache. Null only when that text fails to load.
std::shared_ptr<const TUnit> BuiltinTObject();

// Whether AName is the root class's name («TObject», «System.TObject»).
bool IsRootClassName(std::string_view AName);

}  // namespace iw::completion
