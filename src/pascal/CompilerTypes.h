// SizeOf and High of the compiler's own types (the System unit's) in {$IF}, for the
// target a set of the compiler's defines stands for and for the mode.
//
// The target is read from the set's own defines, so that the defines and the sizes
// never disagree: pointers take 8 bytes where it names CPU64 or WIN64 (every set
// here), Extended takes 10 where it names FPC_HAS_TYPE_EXTENDED (x86_64 but Windows)
// and 8 elsewhere, THandle is a LongInt where it names UNIX and pointer-sized without
// a sign elsewhere. The mode decides Integer (a LongInt in objfpc, delphi, iso, a
// SmallInt in fpc, tp, macpas; System.Integer is a SmallInt in every mode) and
// Char (a WideChar with unicode strings, System.Char too). Checked
// with Free Pascal 3.2.2 on x86_64-linux.
#pragma once

#include "pascal/Condition.h"

#include <optional>
#include <string_view>

namespace iw::pascal {

struct TCompilerDefines;
class TCompilerSwitches;

// None for a name that is none of the compiler's types. ASystem: the System
// unit's own type (System.Integer), which the mode's does not replace.
std::optional<TTypeFacts> CompilerTypeFacts(const TCompilerDefines& ATarget, const TCompilerSwitches& AMode,
                                            std::u16string_view AName, bool ASystem = false);

}  // namespace iw::pascal
