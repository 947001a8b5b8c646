// The state of the compiler's switches ({$R+}, {$H-}, {$RANGECHECKS ON}, ...) as a
// unit's directives set them, for {$IFOPT} and for what the mode decides in {$IF}
// (the size of Integer and Char).
//
// It follows Free Pascal 3.2.2 on x86_64-linux, each rule checked with the compiler:
//   - the defaults are the compiler's for the mode: I+, G+, J+, X+ and Z+ (enums of
//     four bytes) in every mode; H+ in the delphi modes; V+ and Z- (enums of one byte)
//     in the delphi modes and tp; everything else off;
//   - {$mode} sets H to the mode's (+ in the delphi modes, - elsewhere), adds V+ in
//     the delphi modes and tp and sets the enum size; it leaves the other switches as
//     they were;
//   - the default string types ({$modeswitch ansistrings}, unicodestrings) follow
//     one rule, the compiler's: after a change, with none left H- and UNICODE and
//     FPC_UNICODESTRINGS undefined; else the type just switched (on or off) clears
//     the other, H+, and unicodestrings, if still on, defines them (so
//     «{$mode delphiunicode}{$modeswitch unicodestrings-}» keeps H+ and UNICODE);
//   - a switch is read as the compiler reads it: {$R+}, {$R+,Q-}, {$R+,$Q-} (fpc and
//     objfpc modes), the long forms ({$RANGECHECKS ON}, {$LONGSTRINGS+}), {$Z1},
//     {$MINENUMSIZE 4}, {$PACKENUM NORMAL}, and {$PUSH}/{$POP} (local switches and
//     the enum size);
//   - {$IFOPT X+} is true when X is on; switches that are not on or off (A, F, K, L,
//     N, O, U, Y, and E, which the target does not support) are never on, so X- is
//     true for them; Z is on when enums take four bytes.
// Module switches (D, E, P, X) are followed wherever they stand, where the compiler
// takes them only in a unit's head.
#pragma once

#include "pascal/CompilerDefines.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace iw::pascal {

class TCompilerSwitches {
 public:
  // The switches before any mode is given: the other dialect's mode, as the
  // compiler reads it (delphi; delphiunicode where AUnicode, the dialect's own
  // compiler on Windows, whose strings are UTF-16).
  static TCompilerSwitches OtherDialect(bool AUnicode);

  // What a change of the default string types does to UNICODE and
  // FPC_UNICODESTRINGS (the lexer applies it under Free Pascal's defines).
  enum class TUnicodeDefines { Keep, Define, Undefine };

  // {$mode}.
  TUnicodeDefines SetMode(const TPascalMode& AMode);
  // Whether SetMode has set a mode (OtherDialect sets none).
  bool ModeGiven() const { return FModeGiven; }
  // {$modeswitch AName} (+ when AOn): only ansistrings and unicodestrings
  // change a switch.
  TUnicodeDefines SetModeSwitch(std::u16string_view AName, bool AOn);
  // A directive that may set switches: ABody is its text between "{$" and "}".
  // Directives that set none change nothing.
  void ReadDirective(std::u16string_view ABody);

  // {$IFOPT AParam}: AParam is the text after the word IFOPT. False when it is
  // not a letter followed by + or - (or ON or OFF), as the compiler rejects it.
  bool IfOpt(std::u16string_view AParam) const;
  bool IsOn(char16_t ALetter) const;

  // What the mode decides about the System unit's types: Integer is LongInt
  // (objfpc, delphi, iso, extendedpascal), Char is WideChar (unicode strings).
  bool IntegerIsLongInt() const { return FIntegerIsLongInt; }
  bool UnicodeStrings() const { return FUnicodeStrings; }

 private:
  enum class TStringType { None, Ansi, Unicode };
  void SetLetter(char16_t ALetter, bool AOn);
  TUnicodeDefines StringTypesChanged(TStringType AChanged);
  bool ReadLongForm(std::u16string_view AWord, std::u16string_view ARest);

  std::uint32_t FOn = 0;         // bit N: letter 'A' + N is on
  int FPackEnum = 4;             // the size of enums ({$Z1}, {$MINENUMSIZE 2})
  bool FFpcSwitchLists = false;  // "{$R+,$Q-}" (the fpc and objfpc modes)
  bool FModeGiven = false;
  // V+ comes from OtherDialect, not from a directive: a mode given replaces it.
  bool FDialectVarStrings = false;
  bool FIntegerIsLongInt = true;
  bool FAnsiStrings = false;
  bool FUnicodeStrings = false;
  struct TPushed {
    std::uint32_t On;
    int PackEnum;
  };
  std::vector<TPushed> FPushed;
};

}  // namespace iw::pascal
