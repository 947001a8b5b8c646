// The defines the compiler sets before it reads a unit, by the platform the text is
// read for, and the modes with their defines.
//
// Windows keeps the other dialect's compiler's set (MSWINDOWS, WIN64, UNICODE, ...),
// as does a platform define that names no platform. Every other platform gets what
// Free Pascal 3.2.2 defines for its target (x86_64-linux as `fpc -va` lists it; the
// others from the compiler's target tables): FPC, VER3_2_2, the OS, CPU and
// feature words, and numbers for {$IF} (FPC_FULLVERSION = 30202). Under those sets
// a {$mode} changes the mode's own words (FPC_OBJFPC, FPC_DELPHI, ...); the
// compiler's default mode, fpc, has none.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace iw::pascal {

struct TDefineValue {
  std::u16string_view Name;
  std::int64_t Value;
};

struct TCompilerDefines {
  // The platform define that picks the set; empty for the Windows set.
  std::u16string_view Platform;
  std::span<const std::u16string_view> Names;
  // Names that also stand for a number in {$IF}; they are among Names.
  std::span<const TDefineValue> Values;
  // {$mode} and {$modeswitch unicodestrings} change defines.
  bool ModeDefines = false;
};

// The set for the platform whose define AIsDefined knows (the first platform of
// the table it names), else the Windows set.
template <class TIsDefined>
const TCompilerDefines& CompilerDefinesFor(TIsDefined&& AIsDefined);

// Every set but Windows', in the order they are looked for.
std::span<const TCompilerDefines> PlatformCompilerDefines();
const TCompilerDefines& WindowsCompilerDefines();

// A mode ({$mode objfpc}) as the lexer and the compiler's switches follow it
// (TCompilerSwitches). No mode turns macros on.
struct TPascalMode {
  std::u16string_view Name;
  bool NestedComments;
  // The default string types ({$modeswitch ansistrings} and unicodestrings): with
  // either H+; with unicodestrings the compiler defines UNICODE and
  // FPC_UNICODESTRINGS.
  bool AnsiStrings;
  bool UnicodeStrings;
  // The Mac dialect's directives ({$IFC}, {$SETC}, ...) in place of {$IFEND},
  // {$IFOPT} and {$INCLUDE}.
  bool MacDirectives;
  bool VarStrings;        // V+
  int PackEnum;           // the size of enums: {$Z1}, {$Z2} or {$Z4}
  bool FpcSwitchLists;    // "{$R+,$Q-}" is read
  bool IntegerIsLongInt;  // else SmallInt
  // The mode's own define (FPC_OBJFPC, FPC_DELPHI, ...); the fpc mode has none.
  std::span<const std::u16string_view> Defines;
};

// The mode of that name, or null when it names none.
const TPascalMode* FindMode(std::u16string_view AName);
// What the unicodestrings default string type defines.
std::span<const std::u16string_view> UnicodeStringsDefines();

template <class TIsDefined>
const TCompilerDefines& CompilerDefinesFor(TIsDefined&& AIsDefined) {
  for (const TCompilerDefines& Set : PlatformCompilerDefines())
    if (AIsDefined(Set.Platform)) return Set;
  return WindowsCompilerDefines();
}

}  // namespace iw::pascal
