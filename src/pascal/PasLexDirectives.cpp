// Compiler directives, the define list and conditional compilation of the Pascal lexer.
#include "PasLex.h"
#include "pascal/AsciiCase.h"
#include "pascal/CompilerDefines.h"
#include "pascal/CompilerTypes.h"
#include "pascal/Condition.h"
#include "platform/TextFile.h"

#include <algorithm>

namespace iw::pascal {

namespace {

std::u16string_view TrimLeft(std::u16string_view AText) {
  while (!AText.empty() && AText.front() <= 32)
    AText.remove_prefix(1);
  return AText;
}

} // namespace

// The directive words the lexer gives a meaning, each with the dialects that
// have it, as the compiler keeps two tables: the Mac dialect's mode reads its
// own words and not {$IFEND}, {$IFOPT} or {$INCLUDE}; every other mode the reverse.
enum class TpqBasePasLex::TDirectiveWord { Other, Define, DefineC, SetC, Undef };

namespace {

enum class TDialect { All, Turbo, Mac };

struct TDirectiveEntry {
  std::u16string_view Word;
  TptTokenKind Kind;
  bool SwitchForm; // "+" or "-" after the word makes it a compiler switch
  TDialect Dialect;
};

constexpr TDirectiveEntry CDirectiveWords[] = {
    {u"I", ptIncludeDirect, true, TDialect::All},
    {u"IF", ptIfDirect, false, TDialect::All},
    {u"R", ptResourceDirect, true, TDialect::All},
    {u"IFDEF", ptIfDefDirect, false, TDialect::All},
    {u"ENDIF", ptEndIfDirect, false, TDialect::All},
    {u"IFEND", ptIfEndDirect, false, TDialect::Turbo},
    {u"ELSE", ptElseDirect, false, TDialect::All},
    {u"DEFINE", ptDefineDirect, false, TDialect::All},
    {u"IFNDEF", ptIfNDefDirect, false, TDialect::All},
    {u"UNDEF", ptUndefDirect, false, TDialect::All},
    {u"ELSEIF", ptElseIfDirect, false, TDialect::All},
    {u"IFOPT", ptIfOptDirect, false, TDialect::Turbo},
    {u"INCLUDE", ptIncludeDirect, false, TDialect::Turbo},
    {u"Resource", ptResourceDirect, false, TDialect::All},
    {u"IFC", ptIfDirect, false, TDialect::Mac},
    {u"ELSEC", ptElseDirect, false, TDialect::Mac},
    {u"ELIFC", ptElseIfDirect, false, TDialect::Mac},
    {u"ENDC", ptEndIfDirect, false, TDialect::Mac},
    {u"SETC", ptDefineDirect, false, TDialect::Mac},
    {u"DEFINEC", ptDefineDirect, false, TDialect::Mac},
    {u"UNDEFC", ptUndefDirect, false, TDialect::Mac},
};

bool IsBlank(char16_t C) { return C <= 32; }

// The identifier at the start of AText (none when it starts otherwise).
std::u16string_view LeadingWord(std::u16string_view AText) {
  std::size_t I = 0;
  while (I < AText.size() && IsIdentChar(AText[I]))
    ++I;
  return AText.substr(0, I);
}

} // namespace

// Reads the directive that starts at the token ("{$" or "(*$"), acts on it and
// gives the event to fire.
void TpqBasePasLex::ReadDirective(bool ABrace, const TDirectiveEvent*& AEvent, bool& APassOver) {
  FDirectiveInBraces = ABrace;
  FDirectiveParamOrigin = FTokenPos;
  ClassifyDirective(FRun + (ABrace ? 2 : 3));
  ScanDirective(ABrace);
  AEvent = ProcessDirective(APassOver);
}

void TpqBasePasLex::ClassifyDirective(int AWordStart) {
  int End = AWordStart;
  while (!AtEnd(End) && IsIdentChar(Ch(End)))
    ++End;
  const std::u16string_view Word(FOrigin + AWordStart, static_cast<std::size_t>(End - AWordStart));
  FTokenID = ptCompDirect;
  FDirectiveWord = TDirectiveWord::Other;
  const TDialect Excluded = FMacDirectives ? TDialect::Turbo : TDialect::Mac;
  for (const TDirectiveEntry& D : CDirectiveWords) {
    if (D.Dialect == Excluded || !SameTextAscii(Word, D.Word))
      continue;
    if (D.SwitchForm && !AtEnd(End) && (Ch(End) == u'+' || Ch(End) == u'-'))
      return;
    FTokenID = D.Kind;
    if (D.Kind == ptDefineDirect)
      FDirectiveWord = SameTextAscii(Word, u"SETC")      ? TDirectiveWord::SetC
                       : SameTextAscii(Word, u"DEFINEC") ? TDirectiveWord::DefineC
                                                          : TDirectiveWord::Define;
    else if (D.Kind == ptUndefDirect)
      FDirectiveWord = TDirectiveWord::Undef;
    return;
  }
}

// Whether the compiler reads the current directive's condition (a {$IF} or an
// {$ELSEIF} that may be taken, a {$SETC} in code that is read) as an expression,
// whose quoted text may hold "}".
bool TpqBasePasLex::ReadsCondition() const {
  if (!FUseDefines)
    return FTokenID == ptIfDirect || FTokenID == ptElseIfDirect ||
           FDirectiveWord == TDirectiveWord::SetC;
  if (FTokenID == ptElseIfDirect)
    return !FBlocks.empty() && !FBlocks.back().Defined && FBlocks.back().StartCount == 0;
  return FDefineStack == 0 && (FTokenID == ptIfDirect || FDirectiveWord == TDirectiveWord::SetC);
}

// Whether the current directive defines a macro whose text starts after the
// directive's word (at AAfterWord): {$DEFINE name := text}, or {$DEFINEC name
// text}, where macros are on and the code is read.
bool TpqBasePasLex::ReadsMacroText(int AAfterWord) const {
  if (!FMacrosOn || (FUseDefines && FDefineStack > 0))
    return false;
  if (FDirectiveWord == TDirectiveWord::DefineC)
    return true;
  if (FDirectiveWord != TDirectiveWord::Define)
    return false;
  int I = AAfterWord;
  while (!AtEnd(I) && IsBlank(Ch(I)))
    ++I;
  while (!AtEnd(I) && IsIdentChar(Ch(I)))
    ++I;
  while (!AtEnd(I) && IsBlank(Ch(I)))
    ++I;
  return !AtEnd(I + 1) && Ch(I) == u':' && Ch(I + 1) == u'=';
}

// Scans from the directive's start to its end, as the compiler reads it: the
// "}" that closes it, where "{" and "}" nest in a macro's text and, where
// comments nest, anywhere in it; or the "*)" that closes a (*$ *) directive.
// A condition's quoted text (up to the next quote or the line's end) is passed
// over. In switched-off code the compiler reads any directive as a comment.
void TpqBasePasLex::ScanDirective(bool ABrace) {
  FRun += ABrace ? 2 : 3;
  while (!AtEnd(FRun) && IsIdentChar(Ch(FRun)))
    ++FRun;
  const bool Quotes = ReadsCondition();
  const bool Nest = ABrace && (FNestedComments || ReadsMacroText(FRun));
  int Depth = 1;
  while (!AtEnd(FRun)) {
    const char16_t C = Ch(FRun);
    if (C == 10 || C == 13) {
      CountLineBreak(FRun);
      continue;
    }
    ++FRun;
    if (Quotes && C == u'\'') {
      while (!AtEnd(FRun) && Ch(FRun) != u'\'' && Ch(FRun) != 10 && Ch(FRun) != 13)
        ++FRun;
      if (!AtEnd(FRun) && Ch(FRun) == u'\'')
        ++FRun;
    } else if (ABrace) {
      if (C == u'}' && --Depth == 0)
        return;
      if (C == u'{' && Nest)
        ++Depth;
    } else if (C == u'*' && !AtEnd(FRun) && Ch(FRun) == u')') {
      ++FRun;
      return;
    }
  }
}

std::u16string TpqBasePasLex::CompilerDirective() const {
  if (FTokenID != ptCompDirect)
    return {};
  std::u16string_view T = TokenView();
  if (FDirectiveInBraces) {
    T.remove_prefix(1);
    if (!T.empty() && T.back() == u'}')
      T.remove_suffix(1);
  } else {
    T.remove_prefix(2);
    if (T.size() >= 3 && T.substr(T.size() - 2) == u"*)")
      T.remove_suffix(2);
  }
  return AsciiUpperCase(T);
}

// What follows the directive's word and the blanks after it.
std::u16string_view TpqBasePasLex::DirectiveArgument() const {
  const std::u16string_view Body = DirectiveBody();
  return TrimLeft(Body.substr(LeadingWord(Body).size()));
}

std::u16string TpqBasePasLex::DirectiveName() const {
  return AsciiUpperCase(LeadingWord(DirectiveArgument()));
}

std::u16string TpqBasePasLex::DirectiveParam() const {
  const std::u16string_view Body = DirectiveBody();
  auto IsSign = [](char16_t C) { return C == u'+' || C == u',' || C == u'-'; };
  std::size_t I = 0;
  while (I < Body.size() && IsIdentChar(Body[I]))
    ++I;
  while (I < Body.size() && IsSign(Body[I])) {
    ++I;
    while (I < Body.size() && IsIdentChar(Body[I]))
      ++I;
    if (I < Body.size() && IsSign(Body[I - 1]) && Body[I] == u' ')
      ++I;
  }
  if (I < Body.size() && Body[I] == u' ')
    ++I;
  return AsciiUpperCase(Body.substr(I));
}

void TDefineList::Add(std::u16string_view AName) {
  if (!Contains(AName))
    FNames.emplace(std::u16string(AName), FNextOrder++);
}

void TDefineList::Remove(std::u16string_view AName) {
  if (const auto At = FNames.find(AName); At != FNames.end())
    FNames.erase(At);
}

std::vector<std::u16string> TDefineList::Names() const {
  std::vector<std::pair<std::uint64_t, const std::u16string*>> Ordered;
  Ordered.reserve(FNames.size());
  for (const auto& [Name, Order] : FNames)
    Ordered.emplace_back(Order, &Name);
  std::sort(Ordered.begin(), Ordered.end());
  std::vector<std::u16string> Names;
  Names.reserve(Ordered.size());
  for (const auto& Entry : Ordered)
    Names.push_back(*Entry.second);
  return Names;
}

TDefineList& TpqBasePasLex::MutableDefines() {
  if (FDefines.use_count() > 1)
    FDefines = std::make_shared<TDefineList>(*FDefines);
  return *FDefines;
}

void TpqBasePasLex::AddDefine(std::u16string_view ADefine) {
  MutableDefines().Add(ADefine);
}

void TpqBasePasLex::RemoveDefine(std::u16string_view ADefine) {
  if (FDefines->Contains(ADefine))
    MutableDefines().Remove(ADefine);
}

bool TpqBasePasLex::IsDefined(std::u16string_view ADefine) const {
  return FDefines->Contains(ADefine);
}

void TpqBasePasLex::ClearDefines() {
  FBlocks.clear();
  FDefines = std::make_shared<TDefineList>();
  FCompiler = nullptr;
  FDefineStack = 0;
}

void TpqBasePasLex::InitDefinesDefinedByCompiler() {
  FCompiler = &CompilerDefinesFor([this](std::u16string_view AName) { return IsDefined(AName); });
  if (!FSwitches.ModeGiven())
    FSwitches = TCompilerSwitches::OtherDialect(FCompiler == &WindowsCompilerDefines());
  for (std::u16string_view D : FCompiler->Names)
    if (!IsDefined(D))
      AddDefine(D);
  if (FCompiler->ModeDefines) {
    AddModeDefines(FModeWords);
    if (FSwitches.UnicodeStrings())
      AddModeDefines(UnicodeStringsDefines());
  }
}

void TpqBasePasLex::AddModeDefines(std::span<const std::u16string_view> AWords) {
  for (std::u16string_view D : AWords)
    if (!IsDefined(D))
      AddDefine(D);
}

void TpqBasePasLex::RemoveModeDefines(std::span<const std::u16string_view> AWords) {
  for (std::u16string_view D : AWords)
    RemoveDefine(D);
}

std::optional<std::int64_t> TpqBasePasLex::DefineValue(std::u16string_view AName) const {
  const std::optional<std::u16string> Text = DefineText(AName);
  return Text ? ConditionNumber(*Text) : std::nullopt;
}

// The text a defined name stands for in {$IF}. A macro whose text is a name stands
// for that name's text when it is read («{$define LATEST := VERSION_10_10}»), as the
// compiler follows it; a chain that goes round, or ends in a name without a text,
// has none. A compile-time variable's TRUE or FALSE stands for 1 or 0, which a
// condition reads as a truth value (a macro's is a name, which the compiler
// rejects).
std::optional<std::u16string> TpqBasePasLex::DefineText(std::u16string_view AName) const {
  for (int Step = 0; Step <= CMaxMacroDepth; ++Step) {
    if (!IsDefined(AName))
      return std::nullopt;
    const auto Macro = FMacros->find(AName);
    if (Macro != FMacros->end()) {
      const std::u16string& Text = Macro->second.Text;
      if (Macro->second.CompilerVariable && SameTextAscii(Text, u"TRUE"))
        return u"1";
      if (Macro->second.CompilerVariable && SameTextAscii(Text, u"FALSE"))
        return u"0";
      if (Text.empty() || !IsIdentStart(Text[0]) || !std::all_of(Text.begin(), Text.end(), IsIdentChar))
        return Text;
      AName = Text;
      continue;
    }
    if (FCompiler)
      for (const TDefineValue& V : FCompiler->Values)
        if (SameTextAscii(V.Name, AName))
          return Utf8ToUtf16(std::to_string(V.Value));
    return std::nullopt;
  }
  return std::nullopt;
}

bool TpqBasePasLex::EvaluateCondition(std::u16string_view ACondition) const {
  struct TNames : IConditionNames {
    const TpqBasePasLex& Lex;
    explicit TNames(const TpqBasePasLex& ALex) : Lex(ALex) {}
    bool IsDefined(std::u16string_view AName) const override { return Lex.IsDefined(AName); }
    std::optional<std::u16string> ValueText(std::u16string_view AName) const override {
      return Lex.DefineText(AName);
    }
    std::optional<TTypeFacts> CompilerType(std::u16string_view AName, bool ASystem) const override {
      return CompilerTypeFacts(Lex.FCompiler ? *Lex.FCompiler : WindowsCompilerDefines(), Lex.FSwitches, AName,
                               ASystem);
    }
  };
  return pascal::EvaluateCondition(ACondition, TNames(*this));
}

void TpqBasePasLex::OpenBlock(bool AValue) {
  FBlocks.push_back({AValue, FDefineStack});
  if (!AValue)
    ++FDefineStack;
}

// --- switches and macros --------------------------------------------------

namespace {

std::u16string_view Trim(std::u16string_view AText) {
  AText = TrimLeft(AText);
  while (!AText.empty() && AText.back() <= 32)
    AText.remove_suffix(1);
  return AText;
}

// The setting of a switch written after its name: "+" or "ON" sets it, "-" or
// "OFF" clears it; anything else leaves AValue as it is.
bool SwitchSetting(std::u16string_view AText, bool AValue) {
  AText = Trim(AText);
  if (AText == u"+" || SameTextAscii(AText, u"ON"))
    return true;
  if (AText == u"-" || SameTextAscii(AText, u"OFF"))
    return false;
  return AValue;
}

} // namespace

const std::u16string* TpqBasePasLex::FindMacro(std::u16string_view AName) const {
  const auto Macro = FMacros->find(AName);
  return Macro == FMacros->end() ? nullptr : &Macro->second.Text;
}

TMacros& TpqBasePasLex::MutableMacros() {
  if (FMacros.use_count() > 1)
    FMacros = std::make_shared<TMacros>(*FMacros);
  return *FMacros;
}

void TpqBasePasLex::DefineMacro(std::u16string_view AName, std::u16string_view AText,
                                bool ACompilerVariable) {
  TMacros& Macros = MutableMacros();
  TMacro Macro{std::u16string(AText), ACompilerVariable};
  if (const auto At = Macros.find(AName); At != Macros.end())
    At->second = std::move(Macro);
  else
    Macros.emplace(std::u16string(AName), std::move(Macro));
}

void TpqBasePasLex::RemoveMacro(std::u16string_view AName) {
  if (!FindMacro(AName))
    return;
  TMacros& Macros = MutableMacros();
  Macros.erase(Macros.find(AName));
}

// The text of the current directive between "{$" and "}" (or "(*$" and "*)"), as
// written.
std::u16string_view TpqBasePasLex::DirectiveBody() const {
  const int Start = FDirectiveParamOrigin + (FDirectiveInBraces ? 2 : 3);
  int End = FRun;
  if (FDirectiveInBraces) {
    if (End > Start && Ch(End - 1) == u'}')
      --End;
  } else if (End >= Start + 2 && Ch(End - 2) == u'*' && Ch(End - 1) == u')') {
    End -= 2;
  }
  if (End <= Start)
    return {};
  return {FOrigin + Start, static_cast<std::size_t>(End - Start)};
}

void TpqBasePasLex::SetMode(std::u16string_view AMode) {
  const TPascalMode* Mode = FindMode(AMode);
  if (!Mode)
    return;
  FNestedComments = Mode->NestedComments;
  FMacDirectives = Mode->MacDirectives;
  const TCompilerSwitches::TUnicodeDefines Unicode = FSwitches.SetMode(*Mode);
  if (FCompiler && FCompiler->ModeDefines) {
    RemoveModeDefines(FModeWords);
    AddModeDefines(Mode->Defines);
  }
  FModeWords = Mode->Defines;
  ApplyUnicodeDefines(Unicode);
}

// UNICODE and FPC_UNICODESTRINGS follow the default string types as
// TCompilerSwitches decides, under Free Pascal's defines only; undefined, they
// go whoever defined them, so «{$mode objfpc}» ends a {$define UNICODE}.
void TpqBasePasLex::ApplyUnicodeDefines(TCompilerSwitches::TUnicodeDefines AChange) {
  if (!FCompiler || !FCompiler->ModeDefines)
    return;
  if (AChange == TCompilerSwitches::TUnicodeDefines::Define)
    AddModeDefines(UnicodeStringsDefines());
  else if (AChange == TCompilerSwitches::TUnicodeDefines::Undefine)
    RemoveModeDefines(UnicodeStringsDefines());
}

// The switches the lexer itself follows: {$mode} and {$modeswitch nestedcomments}
// (whether comments nest), {$modeswitch ansistrings} and unicodestrings (what
// they define), {$macro} (whether macros are on) and {$pic} (FPC_PIC and PIC,
// under Free Pascal's defines); and the compiler's switches ({$R+},
// {$RANGECHECKS ON}, ...) that {$IFOPT} tests.
void TpqBasePasLex::SwitchDirective() {
  const std::u16string_view Body = DirectiveBody();
  const std::u16string_view Word = LeadingWord(Body);
  const std::u16string_view Rest = TrimLeft(Body.substr(Word.size()));
  FSwitches.ReadDirective(Body);
  if (SameTextAscii(Word, u"MODE")) {
    SetMode(LeadingWord(Rest));
  } else if (SameTextAscii(Word, u"MODESWITCH")) {
    const std::u16string_view Name = LeadingWord(Rest);
    const std::u16string_view Setting = Trim(Rest.substr(Name.size()));
    const bool On = Setting.empty() || SwitchSetting(Setting, true);
    const TCompilerSwitches::TUnicodeDefines Unicode = FSwitches.SetModeSwitch(Name, On);
    if (SameTextAscii(Name, u"NESTEDCOMMENTS"))
      FNestedComments = Setting.empty() || SwitchSetting(Setting, FNestedComments);
    ApplyUnicodeDefines(Unicode);
  } else if (SameTextAscii(Word, u"MACRO")) {
    FMacrosOn = SwitchSetting(Rest, FMacrosOn);
  } else if (SameTextAscii(Word, u"PIC") && FCompiler && FCompiler->ModeDefines) {
    static constexpr std::u16string_view CPicDefines[] = {u"FPC_PIC", u"PIC"};
    if (SwitchSetting(Rest, IsDefined(u"FPC_PIC")))
      AddModeDefines(CPicDefines);
    else
      RemoveModeDefines(CPicDefines);
  }
}

// Switches reading to the text of the macro the current identifier names. A macro
// used more than CMaxMacroDepth deep in macros (one that uses itself) is left as
// its name; uses beyond the room for macro texts end the parse.
bool TpqBasePasLex::ExpandMacro() {
  const auto Found = FMacros->find(TokenView());
  if (Found == FMacros->end() || Found->second.CompilerVariable)
    return false;
  const std::u16string* Body = &Found->second.Text;
  const int Depth = FText->MacroDepth;
  if (Depth >= CMaxMacroDepth) {
    ReportInclude(meWarning, u"Macro used more than 16 deep in macros: " + Token(), MainPosXY());
    return false;
  }
  const int Length = static_cast<int>(Body->size());
  std::shared_ptr<const TLexText>& Slot = FText->Spliced[FTokenPos];
  if (!Slot || std::u16string_view(Slot->Text.data(), Slot->Length) != *Body) {
    TLexTexts& Texts = *FText->Texts;
    const std::int64_t Cost = static_cast<std::int64_t>(Length) + CMacroUseCost;
    if (Cost > Texts.MacroRoom) {
      FText->Spliced.erase(FTokenPos);
      ReportInclude(meError, u"Macros used beyond the room for their texts: " + Token(),
                    MainPosXY());
      return false;
    }
    auto Macro = std::make_shared<TLexText>();
    Macro->Text.reserve(Body->size() + CPadding);
    Macro->Text.append(*Body).append(CPadding, u'\0');
    Macro->Length = Length;
    Macro->Hold(static_cast<std::int64_t>(Macro->Text.size()));
    Macro->Base = static_cast<int>(Texts.NextBase);
    Macro->Path = FText->Path;
    Macro->MacroDepth = Depth + 1;
    Macro->MacroAt = Depth > 0 ? FText->MacroAt : SourcePosXY();
    Macro->Texts = FText->Texts;
    Texts.NextBase += Length + 1;
    Texts.MacroRoom -= Cost;
    Slot = std::move(Macro);
  }
  std::shared_ptr<const TLexText> Macro = Slot;
  FFrames.push_back({FText, FRun, FLineNumber, FLinePos});
  SetText(std::move(Macro));
  FRun = 0;
  FLineNumber = 0;
  FLinePos = 0;
  return true;
}

const TDirectiveEvent* TpqBasePasLex::EventOf(TptTokenKind AKind) const {
  switch (AKind) {
  case ptCompDirect: return &OnCompDirect;
  case ptDefineDirect: return &OnDefineDirect;
  case ptUndefDirect: return &OnUnDefDirect;
  case ptIfDefDirect: return &OnIfDefDirect;
  case ptIfNDefDirect: return &OnIfNDefDirect;
  case ptIfOptDirect: return &OnIfOptDirect;
  case ptElseDirect: return &OnElseDirect;
  case ptEndIfDirect: return &OnEndIfDirect;
  case ptResourceDirect: return &OnResourceDirect;
  case ptIfDirect: return &OnIfDirect;
  case ptIfEndDirect: return &OnIfEndDirect;
  case ptElseIfDirect: return &OnElseIfDirect;
  default: return nullptr;
  }
}

// {$DEFINE name}, {$DEFINE name := text}, {$DEFINEC name text} and {$SETC name :=
// expression} in code that is read: name is defined. Where macros are on, a text
// makes it a macro for that text; otherwise it is no macro (nor a compile-time
// variable) any more.
void TpqBasePasLex::DefineDirective() {
  if (FDirectiveWord == TDirectiveWord::SetC) {
    SetCompilerVariable();
    return;
  }
  std::u16string_view Rest = DirectiveArgument();
  const std::u16string_view Name = LeadingWord(Rest);
  Rest = TrimLeft(Rest.substr(Name.size()));
  AddDefine(AsciiUpperCase(Name));
  std::optional<std::u16string_view> Text;
  if (FDirectiveWord == TDirectiveWord::DefineC)
    Text = Trim(Rest);
  else if (Rest.starts_with(u":="))
    Text = Trim(Rest.substr(2));
  if (FMacrosOn && Text)
    DefineMacro(Name, *Text);
  else
    RemoveMacro(Name);
}

// {$SETC name := expression} (or "="): name is defined, and a compile-time
// variable whose value is the expression's as the compiler stores it: TRUE or
// FALSE, or a number. A number, TRUE, FALSE, or a name with a value is taken as
// it is; any other expression is read as a condition, so it gives TRUE or FALSE
// (an integer expression such as «A + 1» too: nothing here computes one).
void TpqBasePasLex::SetCompilerVariable() {
  std::u16string_view Rest = DirectiveArgument();
  const std::u16string_view Name = LeadingWord(Rest);
  if (Name.empty())
    return;
  Rest = TrimLeft(Rest.substr(Name.size()));
  if (Rest.starts_with(u":"))
    Rest.remove_prefix(1);
  if (!Rest.starts_with(u"="))
    return;
  const std::u16string_view Expression = Trim(Rest.substr(1));
  std::u16string Value;
  const auto Variable = FMacros->find(Expression);
  if (const std::optional<std::int64_t> Number = ConditionNumber(Expression)) {
    Value = Utf8ToUtf16(std::to_string(*Number));
  } else if (SameTextAscii(Expression, u"TRUE") || SameTextAscii(Expression, u"FALSE")) {
    Value = AsciiUpperCase(Expression);
  } else if (Variable != FMacros->end() && Variable->second.CompilerVariable && IsDefined(Expression)) {
    Value = Variable->second.Text;
  } else if (const std::optional<std::int64_t> Named = DefineValue(Expression)) {
    Value = Utf8ToUtf16(std::to_string(*Named));
  } else {
    Value = EvaluateCondition(Expression) ? u"TRUE" : u"FALSE";
  }
  AddDefine(AsciiUpperCase(Name));
  DefineMacro(Name, Value, true);
}

// Acts on the directive just scanned, in braces or in (*$ *): define state first
// (only where UseDefines is on), then the event to fire, if any.
const TDirectiveEvent* TpqBasePasLex::ProcessDirective(bool& APassOver) {
  if (FTokenID == ptIncludeDirect) {
    // Without a handler, or in switched-off code, the directive is passed over.
    APassOver = true;
    if (IncludeActive())
      SpliceInclude();
    return nullptr;
  }
  if (FTokenID == ptCompDirect && !(FUseDefines && FDefineStack > 0))
    SwitchDirective();
  if (FUseDefines) {
    switch (FTokenID) {
    case ptDefineDirect:
      if (FDefineStack == 0)
        DefineDirective();
      break;
    case ptUndefDirect:
      if (FDefineStack == 0) {
        const std::u16string Name = DirectiveName();
        RemoveDefine(Name);
        RemoveMacro(Name);
      }
      break;
    case ptIfDefDirect: OpenBlock(IsDefined(DirectiveName())); break;
    case ptIfNDefDirect: OpenBlock(!IsDefined(DirectiveName())); break;
    case ptIfDirect: OpenBlock(EvaluateCondition(DirectiveParam())); break;
    case ptIfOptDirect: {
      std::u16string_view Test = DirectiveBody();
      Test.remove_prefix(LeadingWord(Test).size());
      OpenBlock(FSwitches.IfOpt(Test));
      break;
    }
    case ptElseDirect:
      if (!FBlocks.empty()) {
        if (FBlocks.back().Defined)
          ++FDefineStack;
        else if (FDefineStack > 0)
          --FDefineStack;
      }
      break;
    case ptElseIfDirect:
      if (!FBlocks.empty()) {
        TDefineRec& Top = FBlocks.back();
        if (Top.Defined) {
          FDefineStack = Top.StartCount + 1;
        } else {
          FDefineStack = Top.StartCount;
          if (EvaluateCondition(DirectiveParam()))
            Top.Defined = true;
          else
            FDefineStack = Top.StartCount + 1;
        }
      }
      break;
    case ptEndIfDirect:
    case ptIfEndDirect:
      if (!FBlocks.empty()) {
        FDefineStack = FBlocks.back().StartCount;
        FBlocks.pop_back();
      }
      break;
    default: break;
    }
  }
  return EventOf(FTokenID);
}

// --- include files --------------------------------------------------------

// Code that conditional compilation switches off includes nothing: the file may
// belong to another platform and need not exist.
bool TpqBasePasLex::IncludeActive() const {
  return FIncludeHandler && !(FUseDefines && FDefineStack > 0);
}

// The file name of the current include directive: the word after "$I" or
// "$INCLUDE", or the text between quotes when it is quoted.
std::u16string TpqBasePasLex::IncludeFileName() const {
  const std::u16string_view Body = DirectiveArgument();
  std::size_t I = 0;
  std::size_t Start = I;
  if (I < Body.size() && Body[I] == u'\'') {
    Start = ++I;
    while (I < Body.size() && Body[I] != u'\'')
      ++I;
  } else {
    while (I < Body.size() && !IsBlank(Body[I]))
      ++I;
  }
  return std::u16string(Body.substr(Start, I - Start));
}

void TpqBasePasLex::ReportInclude(TMessageEventType ATyp, const std::u16string& AMsg,
                                  TTokenPoint AAt) {
  if (!OnIncludeMessage)
    return;
  if (FIncludeFrames == 0) {
    OnIncludeMessage(ATyp, AMsg, AAt.X, AAt.Y);
    return;
  }
  // A directive inside included text: name that file and the directive's place in it.
  const TTokenPoint In = SourcePosXY();
  OnIncludeMessage(ATyp,
                   AMsg + u" in " + Utf8ToUtf16(SourcePath()) + u"(" +
                       Utf8ToUtf16(std::to_string(In.Y)) + u"," +
                       Utf8ToUtf16(std::to_string(In.X)) + u")",
                   AAt.X, AAt.Y);
}

// Switches reading to the included file's text, from where reading goes back to
// the text after the directive at its end. A file that cannot be read, or an
// include nested too deep, is reported and the directive passed over.
void TpqBasePasLex::SpliceInclude() {
  const std::u16string Name = IncludeFileName();
  const TTokenPoint At = MainPosXY();
  if (Name.empty()) {
    ReportInclude(meWarning, u"Include file name missing", At);
    return;
  }
  const std::string& IncludingPath = FText->Path;
  if (FIncludeFrames >= CMaxIncludeDepth) {
    // Only a file open in the chain of includes includes itself.
    bool Open = false;
    try {
      const std::string Path = FIncludeHandler->ReadIncludeFile(Name, IncludingPath).Path;
      Open = Path == IncludingPath;
      for (const TIncludeFrame& F : FFrames)
        Open = Open || (!F.Text->Path.empty() && F.Text->Path == Path);
    } catch (const EIncludeFileError&) {
    }
    ReportInclude(meError,
                  std::u16string(u"Include files nested more than 16 deep") +
                      (Open ? u" (an include of itself?): " : u": ") + Name,
                  At);
    return;
  }
  std::shared_ptr<const TLexText>& Slot = FText->Spliced[FTokenPos];
  if (!Slot) {
    TIncludeText Included;
    try {
      Included = FIncludeHandler->ReadIncludeFile(Name, IncludingPath);
    } catch (const EIncludeFileError& E) {
      FText->Spliced.erase(FTokenPos);
      ReportInclude(meWarning, Utf8ToUtf16(E.what()), At);
      return;
    }
    TLexTexts& Texts = *FText->Texts;
    const std::int64_t Length = static_cast<std::int64_t>(Included.Text.size()) + 2;
    if (Length > Texts.Room) {
      FText->Spliced.erase(FTokenPos);
      throw EIncludeError("Content size of include file " + Utf16ToUtf8(Name) +
                          " exceeds buffer limit.");
    }
    auto File = std::make_shared<TLexText>();
    File->Text = std::move(Included.Text);
    File->Text.append(u"\r\n").append(CPadding, u'\0');
    File->Length = static_cast<int>(Length);
    File->Hold(static_cast<std::int64_t>(File->Text.size()));
    File->Base = static_cast<int>(Texts.NextBase);
    File->Path = std::move(Included.Path);
    File->Texts = FText->Texts;
    Texts.NextBase += Length;
    Texts.Room -= Length;
    Texts.Included += Length;
    Slot = std::move(File);
  }
  if (FIncludeFrames == 0)
    FIncludeAnchor = At;
  std::shared_ptr<const TLexText> File = Slot;
  FFrames.push_back({FText, FRun, FLineNumber, FLinePos});
  ++FIncludeFrames;
  SetText(std::move(File));
  FRun = 0;
  FLineNumber = 0;
  FLinePos = 0;
}

} // namespace iw::pascal
