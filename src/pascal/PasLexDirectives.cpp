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

struct TDirectiveWord {
  std::u16string_view Word;
  TptTokenKind Kind;
  bool SwitchForm; // "+" or "-" after the word makes it a compiler switch
};

constexpr TDirectiveWord CDirectiveWords[] = {
    {u"I", ptIncludeDirect, true},       {u"IF", ptIfDirect, false},
    {u"R", ptResourceDirect, true},      {u"IFDEF", ptIfDefDirect, false},
    {u"ENDIF", ptEndIfDirect, false},    {u"IFEND", ptIfEndDirect, false},
    {u"ELSE", ptElseDirect, false},      {u"DEFINE", ptDefineDirect, false},
    {u"IFNDEF", ptIfNDefDirect, false},  {u"UNDEF", ptUndefDirect, false},
    {u"ELSEIF", ptElseIfDirect, false},  {u"IFOPT", ptIfOptDirect, false},
    {u"INCLUDE", ptIncludeDirect, false}, {u"Resource", ptResourceDirect, false},
};

} // namespace

TptTokenKind TpqBasePasLex::DirectiveKind(int AWordStart) const {
  int End = AWordStart;
  while (!AtEnd(End) && IsIdentChar(Ch(End)))
    ++End;
  std::u16string_view Word(FOrigin + AWordStart, static_cast<std::size_t>(End - AWordStart));
  for (const TDirectiveWord& D : CDirectiveWords) {
    if (!SameTextAscii(Word, D.Word))
      continue;
    if (D.SwitchForm && !AtEnd(End) && (Ch(End) == u'+' || Ch(End) == u'-'))
      return ptCompDirect;
    return D.Kind;
  }
  return ptCompDirect;
}

void TpqBasePasLex::ScanDirective(bool ABrace) {
  FRun += ABrace ? 2 : 3;
  while (!AtEnd(FRun)) {
    char16_t C = Ch(FRun);
    if (ABrace && C == u'}') {
      ++FRun;
      return;
    }
    if (!ABrace && C == u'*' && !AtEnd(FRun + 1) && Ch(FRun + 1) == u')') {
      FRun += 2;
      return;
    }
    if (C == 10 || C == 13)
      CountLineBreak(FRun);
    else
      ++FRun;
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

std::u16string TpqBasePasLex::DirectiveParam() const {
  int Start = FDirectiveParamOrigin + (FDirectiveInBraces ? 2 : 3);
  int End = FRun; // one past the last code unit of the parameter
  if (FDirectiveInBraces) {
    if (End > Start && Ch(End - 1) == u'}')
      --End;
  } else if (End >= Start + 2 && Ch(End - 2) == u'*' && Ch(End - 1) == u')') {
    End -= 2;
  }
  auto IsSign = [](char16_t C) { return C == u'+' || C == u',' || C == u'-'; };
  int I = Start;
  while (I < End && IsIdentChar(Ch(I)))
    ++I;
  while (I < End && IsSign(Ch(I))) {
    ++I;
    while (I < End && IsIdentChar(Ch(I)))
      ++I;
    if (I < End && IsSign(Ch(I - 1)) && Ch(I) == u' ')
      ++I;
  }
  if (I < End && Ch(I) == u' ')
    ++I;
  if (I >= End)
    return {};
  return AsciiUpperCase(std::u16string_view(FOrigin + I, static_cast<std::size_t>(End - I)));
}

void TDefineList::Add(std::u16string_view AName) {
  auto At = FAt.find(AName);
  if (At == FAt.end())
    At = FAt.emplace(std::u16string(AName), std::vector<std::size_t>()).first;
  At->second.push_back(FNames.size());
  FNames.emplace_back(AName);
  FLive.push_back(true);
}

void TDefineList::Remove(std::u16string_view AName) {
  const auto At = FAt.find(AName);
  if (At == FAt.end())
    return;
  FLive[At->second.front()] = false;
  At->second.erase(At->second.begin());
  if (At->second.empty())
    FAt.erase(At);
}

std::vector<std::u16string> TDefineList::Names() const {
  std::vector<std::u16string> Names;
  for (std::size_t I = 0; I < FNames.size(); ++I)
    if (FLive[I])
      Names.push_back(FNames[I]);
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
  if (FCompiler->ModeDefines)
    AddModeDefines(FModeWords);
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
// has none.
std::optional<std::u16string> TpqBasePasLex::DefineText(std::u16string_view AName) const {
  for (int Step = 0; Step <= CMaxMacroDepth; ++Step) {
    if (!IsDefined(AName))
      return std::nullopt;
    if (const std::u16string* Text = FindMacro(AName)) {
      if (Text->empty() || !IsIdentStart((*Text)[0]) || !std::all_of(Text->begin(), Text->end(), IsIdentChar))
        return *Text;
      AName = *Text;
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
    std::optional<TTypeFacts> CompilerType(std::u16string_view AName) const override {
      return CompilerTypeFacts(Lex.FCompiler ? *Lex.FCompiler : WindowsCompilerDefines(), Lex.FSwitches, AName);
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

// The identifier at the start of AText (none when it starts otherwise).
std::u16string_view LeadingWord(std::u16string_view AText) {
  std::size_t I = 0;
  while (I < AText.size() && IsIdentChar(AText[I]))
    ++I;
  return AText.substr(0, I);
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
  return Macro == FMacros->end() ? nullptr : &Macro->second;
}

TMacros& TpqBasePasLex::MutableMacros() {
  if (FMacros.use_count() > 1)
    FMacros = std::make_shared<TMacros>(*FMacros);
  return *FMacros;
}

void TpqBasePasLex::DefineMacro(std::u16string_view AName, std::u16string_view AText) {
  TMacros& Macros = MutableMacros();
  if (const auto Macro = Macros.find(AName); Macro != Macros.end())
    Macro->second = AText;
  else
    Macros.emplace(std::u16string(AName), std::u16string(AText));
}

void TpqBasePasLex::RemoveMacro(std::u16string_view AName) {
  if (!FindMacro(AName))
    return;
  TMacros& Macros = MutableMacros();
  Macros.erase(Macros.find(AName));
}

// The text of the current directive in braces between "{$" and "}", as written.
std::u16string_view TpqBasePasLex::DirectiveBody() const {
  const int Start = FDirectiveParamOrigin + 2;
  int End = FRun;
  if (End > Start && Ch(End - 1) == u'}')
    --End;
  if (End <= Start)
    return {};
  return {FOrigin + Start, static_cast<std::size_t>(End - Start)};
}

void TpqBasePasLex::SetMode(std::u16string_view AMode) {
  const TPascalMode* Mode = FindMode(AMode);
  if (!Mode)
    return;
  FNestedComments = Mode->NestedComments;
  FMacrosOn = FMacrosOn || Mode->MacrosOn;
  FSwitches.SetMode(Mode->Name);
  if (FCompiler && FCompiler->ModeDefines) {
    RemoveModeDefines(FModeWords);
    AddModeDefines(Mode->Defines);
  }
  FModeWords = Mode->Defines;
}

// The switches the lexer itself follows: {$mode} and {$modeswitch nestedcomments}
// (whether comments nest), {$modeswitch unicodestrings} (what it defines) and
// {$macro} (whether macros are on); and the compiler's switches ({$R+},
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
    FSwitches.SetModeSwitch(Name, On);
    if (SameTextAscii(Name, u"NESTEDCOMMENTS")) {
      FNestedComments = Setting.empty() || SwitchSetting(Setting, FNestedComments);
    } else if (SameTextAscii(Name, u"UNICODESTRINGS") && FCompiler && FCompiler->ModeDefines) {
      if (On)
        AddModeDefines(UnicodeStringsDefines());
      else
        RemoveModeDefines(UnicodeStringsDefines());
    }
  } else if (SameTextAscii(Word, u"MACRO")) {
    FMacrosOn = SwitchSetting(Rest, FMacrosOn);
  }
}

// Switches reading to the text of the macro the current identifier names. A macro
// used more than CMaxMacroDepth deep in macros (one that uses itself) is left as
// its name; uses beyond the room for macro texts end the parse.
bool TpqBasePasLex::ExpandMacro() {
  const std::u16string* Body = FindMacro(TokenView());
  if (!Body)
    return false;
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

const TDirectiveEvent* TpqBasePasLex::EventOf(TptTokenKind AKind, bool ABrace) const {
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
  case ptIfDirect: return ABrace ? &OnIfDirect : nullptr;
  case ptIfEndDirect: return ABrace ? &OnIfEndDirect : nullptr;
  case ptElseIfDirect: return ABrace ? &OnElseIfDirect : nullptr;
  default: return nullptr;
  }
}

const TDirectiveEvent* TpqBasePasLex::ProcessBraceDirective(bool& APassOver) {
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
      if (FDefineStack == 0) {
        // {$define name := text}: name is defined, and where macros are on it is
        // a macro for text. A plain {$define name} ends a macro of that name.
        std::u16string_view Rest = TrimLeft(DirectiveBody());
        Rest.remove_prefix(LeadingWord(Rest).size());
        Rest = TrimLeft(Rest);
        const std::u16string_view Name = LeadingWord(Rest);
        Rest = TrimLeft(Rest.substr(Name.size()));
        if (!Name.empty() && Rest.starts_with(u":=")) {
          AddDefine(AsciiUpperCase(Name));
          if (FMacrosOn)
            DefineMacro(Name, Trim(Rest.substr(2)));
        } else {
          AddDefine(DirectiveParam());
          RemoveMacro(Name);
        }
      }
      break;
    case ptUndefDirect:
      if (FDefineStack == 0) {
        RemoveDefine(DirectiveParam());
        std::u16string_view Rest = TrimLeft(DirectiveBody());
        Rest.remove_prefix(LeadingWord(Rest).size());
        RemoveMacro(LeadingWord(TrimLeft(Rest)));
      }
      break;
    case ptIfDefDirect: OpenBlock(IsDefined(DirectiveParam())); break;
    case ptIfNDefDirect: OpenBlock(!IsDefined(DirectiveParam())); break;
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
  return EventOf(FTokenID, true);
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
  int I = FTokenPos + (FDirectiveInBraces ? 2 : 3);
  int End = FRun;
  if (FDirectiveInBraces) {
    if (End > I && Ch(End - 1) == u'}')
      --End;
  } else if (End >= I + 2 && Ch(End - 2) == u'*' && Ch(End - 1) == u')') {
    End -= 2;
  }
  while (I < End && IsIdentChar(Ch(I)))
    ++I;
  while (I < End && Ch(I) <= 32)
    ++I;
  int Start = I;
  if (I < End && Ch(I) == u'\'') {
    Start = ++I;
    while (I < End && Ch(I) != u'\'')
      ++I;
  } else {
    while (I < End && Ch(I) > 32)
      ++I;
  }
  return std::u16string(FOrigin + Start, static_cast<std::size_t>(I - Start));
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
