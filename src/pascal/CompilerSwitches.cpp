// The compiler's switches; see CompilerSwitches.h.
#include "pascal/CompilerSwitches.h"

#include "pascal/AsciiCase.h"

namespace iw::pascal {

namespace {

constexpr std::uint32_t Bit(char16_t ALetter) {
  return std::uint32_t(1) << (ALetter - u'A');
}

constexpr std::uint32_t Letters(std::u16string_view ALetters) {
  std::uint32_t Set = 0;
  for (char16_t C : ALetters) Set |= Bit(C);
  return Set;
}

// What each letter is to the compiler on this target: switches of the code
// ({$R+}, kept by {$PUSH}), of the whole unit, or neither (only Z, the enum size,
// is read otherwise).
constexpr std::uint32_t CLocal = Letters(u"BCGHIJMQRSTVW");
constexpr std::uint32_t CModule = Letters(u"DPX");  // E: no emulation on the target

// Every mode's defaults before the mode's own changes.
constexpr std::uint32_t CDefaults = Letters(u"GIJX");

// {$PUSH} keeps this many states; more are not kept, as the compiler rejects them.
constexpr std::size_t CMaxPushed = 20;

// The long forms of the letter switches ({$RANGECHECKS ON}).
struct TLongForm {
  std::u16string_view Word;
  char16_t Letter;
};

constexpr TLongForm CLongForms[] = {
    {u"ASSERTIONS", u'C'},     {u"BOOLEVAL", u'B'},       {u"DEBUGINFO", u'D'},    {u"EXTENDEDSYNTAX", u'X'},
    {u"IMPORTEDDATA", u'G'},   {u"IOCHECKS", u'I'},       {u"LOCALSYMBOLS", u'L'}, {u"LONGSTRINGS", u'H'},
    {u"OPENSTRINGS", u'P'},    {u"OVERFLOWCHECKS", u'Q'}, {u"RANGECHECKS", u'R'},  {u"REFERENCEINFO", u'Y'},
    {u"STACKFRAMES", u'W'},    {u"TYPEDADDRESS", u'T'},   {u"TYPEINFO", u'M'},     {u"VARSTRINGCHECKS", u'V'},
    {u"WRITEABLECONST", u'J'},
};

bool IsWordChar(char16_t C) {
  return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || (C >= u'0' && C <= u'9') || C == u'_';
}

// The compiler's reader of a directive's text: words are ASCII letters, digits
// and "_"; blanks are the control characters and the space.
class TSwitchText {
 public:
  explicit TSwitchText(std::u16string_view AText) : FText(AText) {}

  char16_t Peek() const { return FAt < FText.size() ? FText[FAt] : u'\0'; }
  void Skip() { ++FAt; }
  void SkipBlanks() {
    while (FAt < FText.size() && FText[FAt] <= 32) ++FAt;
  }
  std::u16string_view Word() {
    const std::size_t Start = FAt;
    while (FAt < FText.size() && IsWordChar(FText[FAt])) ++FAt;
    return FText.substr(Start, FAt - Start);
  }
  std::u16string_view Rest() const { return FText.substr(FAt < FText.size() ? FAt : FText.size()); }

  // "+" or "-" as the compiler reads a switch's setting: the sign right after the
  // name, or after exactly one blank (and any more) the word ON or OFF; else none.
  char16_t State() {
    if (Peek() != u' ') return Peek() == u'+' || Peek() == u'-' ? Peek() : u'\0';
    SkipBlanks();
    const std::u16string_view Setting = Word();
    if (SameTextAscii(Setting, u"ON")) return u'+';
    if (SameTextAscii(Setting, u"OFF")) return u'-';
    return u'\0';
  }

 private:
  std::u16string_view FText;
  std::size_t FAt = 0;
};

char16_t SwitchLetter(std::u16string_view AWord) {
  if (AWord.size() != 1) return u'\0';
  const char16_t C = AsciiUpper(AWord[0]);
  return C >= u'A' && C <= u'Z' ? C : u'\0';
}

}  // namespace

TCompilerSwitches TCompilerSwitches::OtherDialect(bool AUnicode) {
  TCompilerSwitches Switches;
  Switches.FOn = CDefaults;
  Switches.SetMode(*FindMode(AUnicode ? u"DELPHIUNICODE" : u"DELPHI"));
  Switches.FModeGiven = false;
  Switches.FDialectVarStrings = true;
  return Switches;
}

TCompilerSwitches::TUnicodeDefines TCompilerSwitches::SetMode(const TPascalMode& AMode) {
  // The first mode stands for the compiler's command line: it starts from the
  // compiler's defaults, keeping what directives have set.
  if (FDialectVarStrings) SetLetter(u'V', false);
  FAnsiStrings = AMode.AnsiStrings;
  FUnicodeStrings = AMode.UnicodeStrings;
  if (AMode.VarStrings) FOn |= Bit(u'V');
  FPackEnum = AMode.PackEnum;
  FFpcSwitchLists = AMode.FpcSwitchLists;
  FIntegerIsLongInt = AMode.IntegerIsLongInt;
  FModeGiven = true;
  return StringTypesChanged(TStringType::None);
}

TCompilerSwitches::TUnicodeDefines TCompilerSwitches::SetModeSwitch(std::u16string_view AName, bool AOn) {
  if (SameTextAscii(AName, u"ANSISTRINGS")) {
    FAnsiStrings = AOn;
    return StringTypesChanged(TStringType::Ansi);
  }
  if (SameTextAscii(AName, u"UNICODESTRINGS")) {
    FUnicodeStrings = AOn;
    return StringTypesChanged(TStringType::Unicode);
  }
  return TUnicodeDefines::Keep;
}

// The compiler lets only one of the two string types stand, and that only as
// long as it is not switched off: the one switched (on or off) clears the other.
TCompilerSwitches::TUnicodeDefines TCompilerSwitches::StringTypesChanged(TStringType AChanged) {
  if (!FAnsiStrings && !FUnicodeStrings) {
    SetLetter(u'H', false);
    return TUnicodeDefines::Undefine;
  }
  if (AChanged == TStringType::Ansi)
    FUnicodeStrings = false;
  else if (AChanged == TStringType::Unicode)
    FAnsiStrings = false;
  SetLetter(u'H', true);
  return FUnicodeStrings ? TUnicodeDefines::Define : TUnicodeDefines::Keep;
}

void TCompilerSwitches::SetLetter(char16_t ALetter, bool AOn) {
  if (ALetter == u'V') FDialectVarStrings = false;
  if (ALetter == u'Z') {
    FPackEnum = AOn ? 4 : 1;
    return;
  }
  if (!((CLocal | CModule) & Bit(ALetter))) return;
  if (AOn)
    FOn |= Bit(ALetter);
  else
    FOn &= ~Bit(ALetter);
}

// As the compiler reads a directive: single-letter switches, each followed by its
// sign and separated by commas ("{$R+,Q-}"), then whatever directive a word after
// them names.
void TCompilerSwitches::ReadDirective(std::u16string_view ABody) {
  TSwitchText Text(ABody);
  std::u16string_view Word = Text.Word();
  while (SwitchLetter(Word) && (Text.Peek() == u'+' || Text.Peek() == u'-')) {
    SetLetter(SwitchLetter(Word), Text.Peek() == u'+');
    Text.Skip();
    if (Text.Peek() != u',') return;
    Text.Skip();
    Word = Text.Word();
    if (Word.empty() && Text.Peek() == u'$' && FFpcSwitchLists) {
      Text.Skip();
      Word = Text.Word();
    }
  }
  if (!Word.empty() && !SwitchLetter(Word)) ReadLongForm(Word, Text.Rest());
}

bool TCompilerSwitches::ReadLongForm(std::u16string_view AWord, std::u16string_view ARest) {
  TSwitchText Text(ARest);
  for (const TLongForm& F : CLongForms) {
    if (!SameTextAscii(F.Word, AWord)) continue;
    if (const char16_t State = Text.State()) SetLetter(F.Letter, State == u'+');
    return true;
  }
  if (AWord.size() == 2 && AsciiUpper(AWord[0]) == u'Z' &&
      (AWord[1] == u'1' || AWord[1] == u'2' || AWord[1] == u'4')) {
    FPackEnum = AWord[1] - u'0';
    return true;
  }
  if (SameTextAscii(AWord, u"MINENUMSIZE") || SameTextAscii(AWord, u"PACKENUM")) {
    Text.SkipBlanks();
    const std::u16string_view Size = Text.Word();
    if (Size == u"1" || Size == u"2" || Size == u"4")
      FPackEnum = Size[0] - u'0';
    else if (SameTextAscii(Size, u"NORMAL") || SameTextAscii(Size, u"DEFAULT"))
      FPackEnum = 4;
    return true;
  }
  if (SameTextAscii(AWord, u"PUSH")) {
    if (FPushed.size() < CMaxPushed) FPushed.push_back({FOn & CLocal, FPackEnum});
    return true;
  }
  if (SameTextAscii(AWord, u"POP")) {
    if (!FPushed.empty()) {
      FOn = (FOn & ~CLocal) | FPushed.back().On;
      FPackEnum = FPushed.back().PackEnum;
      FPushed.pop_back();
    }
    return true;
  }
  return false;
}

bool TCompilerSwitches::IsOn(char16_t ALetter) const {
  const char16_t Letter = AsciiUpper(ALetter);
  if (Letter < u'A' || Letter > u'Z') return false;
  if (Letter == u'Z') return FPackEnum == 4;
  return (FOn & Bit(Letter)) != 0;
}

bool TCompilerSwitches::IfOpt(std::u16string_view AParam) const {
  TSwitchText Text(AParam);
  Text.SkipBlanks();
  const char16_t Letter = SwitchLetter(Text.Word());
  if (!Letter) return false;
  const char16_t State = Text.State();
  if (!State) return false;
  return IsOn(Letter) == (State == u'+');
}

}  // namespace iw::pascal
