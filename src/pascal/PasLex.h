// Pascal lexer: tokens, comments, positions, look-ahead, compiler directives and
// conditional compilation.
//
// Design notes:
// - The text is one immutable UTF-16 buffer per parse, shared (never copied) by the
//   main lexer, its look-ahead lexer and every trial lexer. It is padded with NULs so
//   that handlers may read a few code units past the end; the end itself is
//   FLength, so an embedded NUL is a blank between tokens (as the compiler reads it)
//   and an ordinary character in a string or comment.
// - Define state is copied for each look-ahead and trial lexer; the define list is
//   shared copy-on-write, the open conditional blocks are a short vector.
// - Directive events fire inside Next. A handler that calls Next (or NextNoJunk)
//   on the lexer does not recurse: the request is noted and Next's own loop reads
//   on, so a long run of directives costs no stack.
// - Positions are 1-based (line, column in code units, a tab counting one).
// - With an include handler, an active {$I name} switches reading to the file's
//   text and a line break, and back to the text after the directive at its end (the
//   texts are never copied into each other). Each text has its own range of
//   positions (TokenPos, RunPos), so a position names one place of the parse
//   whichever text it lies in. Every reader that meets a directive gets the same
//   included text, read once. Tokens of included text report (-1, -1) to PosXY,
//   and their own file and place to SourcePosXY; after it, lines and columns are
//   those of the file as written. Included texts together may hold CIncludeRoom
//   code units (or the room SetIncludeRoom gives), and includes nest
//   CMaxIncludeDepth deep.
// - A directive ends where the compiler ends it: at the "}" (or "*)") that closes
//   it, counting "{" and "}" where comments nest; a macro's text counts them in
//   every mode; a condition's quoted text ('}') is passed over.
// - Where macros are on ({$macro on}), an identifier that names a
//   macro ({$define name := text}) is read as the tokens of its text, which is
//   switched to as an included file is: one text per use, so that every token keeps
//   a position of its own. Its tokens take the place of the macro's name; a "//"
//   comment at the end of a macro's text goes on to the end of the line it is used
//   on. Macros used in macros expand CMaxMacroDepth deep.
// - Comments nest in the fpc and objfpc modes (or with the nestedcomments mode
//   switch): "{" in a { } comment and "(*" in a (* *) comment open one more level.
//   The mode is read from {$mode} and {$modeswitch}; before any, it is the other dialect's
//   mode, where comments do not nest.
// - In the Mac dialect's mode ({$mode macpas}) the conditionals are also written
//   {$IFC}, {$ELSEC}, {$ELIFC} and {$ENDC}, {$SETC name := expression} gives a
//   compile-time variable the expression's value (read by conditions, never
//   expanded in code), {$DEFINEC} and {$UNDEFC} define and undefine; {$IFEND},
//   {$IFOPT} and {$INCLUDE} are none there, as the compiler reads them.
#pragma once

#include "IncludeHandler.h"
#include "TokenKind.h"

#include "pascal/AsciiCase.h"
#include "pascal/CompilerSwitches.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace iw::pascal {

enum class TCommentState { csNo, csAnsi, csBor };
using enum TCommentState;

struct TTokenPoint {
  int X = -1;
  int Y = -1;
  bool operator==(const TTokenPoint&) const = default;
};

class TpqBasePasLex;
struct TCompilerDefines;

using TMessageEvent =
    std::function<void(TMessageEventType ATyp, const std::u16string& AMsg, int AX, int AY)>;
using TDirectiveEvent = std::function<void(TpqBasePasLex& ASender)>;

// One open conditional block ($IFDEF ... $ENDIF).
struct TDefineRec {
  bool Defined = false;
  int StartCount = 0;
};

// What the texts of one parse share: the next free position and the room left
// for included text.
struct TLexTexts {
  std::int64_t NextBase = 0;
  std::int64_t Room = 0;
  // Code units of included text made so far (each directive's text once).
  std::int64_t Included = 0;
  // Room left for macro texts, each use counting its text and CMacroUseCost.
  std::int64_t MacroRoom = 0;
};

// The define list: a set of names, letter case ignored, as the compiler keeps
// them: a name is defined or not, however often it is given, and one removal
// ends it. Each name keeps the number of the Add that gave it, so that the
// names can be listed in the order they were given; adding, removing and
// looking up cost the same however many names a text defines.
class TDefineList {
public:
  // Adds the name as given; nothing when it is there in any letter case.
  void Add(std::u16string_view AName);
  void Remove(std::u16string_view AName);
  bool Contains(std::u16string_view AName) const { return FNames.find(AName) != FNames.end(); }
  // The names, in the order they were given.
  std::vector<std::u16string> Names() const;

private:
  std::unordered_map<std::u16string, std::uint64_t, TAsciiCaseHash, TAsciiCaseEqual> FNames;
  std::uint64_t FNextOrder = 0;
};

// A macro ({$define name := text}) or a compile-time variable ({$SETC name :=
// expression}, whose text is its value: TRUE, FALSE or a number). Only a macro is
// expanded in code.
struct TMacro {
  std::u16string Text;
  bool CompilerVariable = false;
};

// The macros and compile-time variables by name, letter case ignored.
using TMacros = std::unordered_map<std::u16string, TMacro, TAsciiCaseHash, TAsciiCaseEqual>;

// A text being read, with the NUL padding: the given text or one included file's.
struct TLexText {
  TLexText();
  ~TLexText();
  TLexText(const TLexText&) = delete;
  TLexText& operator=(const TLexText&) = delete;

  std::u16string Text;
  int Length = 0; // without the padding
  int Base = 0;   // position of its first code unit in the parse
  std::string Path; // where an included file was found; empty for the given text
  // A macro's text: the place of the macro's name in its file, and how many macro
  // texts it stands in (itself included; 0 for a file's text).
  int MacroDepth = 0;
  TTokenPoint MacroAt;
  std::shared_ptr<TLexTexts> Texts;
  // Included texts by the place of their directive in this text: look-ahead and
  // trial lexers meet the directives the main lexer meets, and each file is
  // spliced (and read) once per directive.
  mutable std::unordered_map<int, std::shared_ptr<const TLexText>> Spliced;

  // Code units held by all texts alive (padding included): what tests measure.
  static std::int64_t LiveCodeUnits();
  void Hold(std::int64_t AUnits);

private:
  std::int64_t FHeld = 0;
};

struct TpqPasLexStatus {
  TCommentState CommentState = csNo;
  TptTokenKind ExID = ptUnknown;
  int LineNumber = 0;
  int LinePos = 0;
  int RunPos = 0;
  int TokenPos = 0;
  TptTokenKind TokenID = ptNull;
};

class TpqBasePasLex {
public:
  // Room for included text (all included files' texts together, each directive
  // counting once), in code units: 64 MiB of text per parse. Real units include
  // tables of several megabytes (a Unicode table of 2.6 MB); a file that includes
  // itself twice fills the room long before its 16 levels.
  static constexpr int CIncludeRoom = 32 * 1024 * 1024;
  static constexpr int CMaxIncludeDepth = 16;
  static constexpr int CMaxMacroDepth = 16;
  // Room for the texts of macro uses, in code units; each use costs its text's
  // length and CMacroUseCost more (what keeps the text apart). Measured: a macro
  // that doubles itself fills it in 2.5 s of the lexer fuzz build (three parses),
  // 7.3 s with four times the room.
  static constexpr int CMacroRoom = 1024 * 1024;
  static constexpr int CMacroUseCost = 32;
  // NULs after the text: handlers read at most two code units past a token.
  static constexpr int CPadding = 8;

  TpqBasePasLex();
  virtual ~TpqBasePasLex() = default;
  TpqBasePasLex(const TpqBasePasLex&) = delete;
  TpqBasePasLex& operator=(const TpqBasePasLex&) = delete;

  // Loads a copy of AText (up to its end; an embedded NUL is a character), resets
  // the position and reads the first token. Defines are kept.
  virtual void SetOrigin(std::u16string_view AText);
  // The room for included text of the texts SetOrigin loads from now on.
  void SetIncludeRoom(std::int64_t ACodeUnits) { FIncludeRoom = ACodeUnits; }
  // Lexes one line as a line-by-line highlighter does: the comment state carries over.
  virtual void SetLine(std::u16string_view ALine);
  // Whole text being read (without the padding).
  std::u16string_view Origin() const { return {FOrigin, static_cast<std::size_t>(FLength)}; }

  void Next();
  void NextID(TptTokenKind AKind);
  void NextNoJunk();
  void NextNoSpace();
  char16_t CharAhead();
  bool FirstInLine() const;
  void Init();
  void InitFrom(const TpqBasePasLex& AOther);

  void AddDefine(std::u16string_view ADefine);
  void RemoveDefine(std::u16string_view ADefine);
  bool IsDefined(std::u16string_view ADefine) const;
  void ClearDefines();
  // Adds the compiler's own defines for the platform a define names (LINUX,
  // ANDROID, MACOS, IOS; any other, MSWINDOWS among them, gets the Windows set),
  // with the words of the mode SetMode gave. Call it after adding the platform's
  // define.
  void InitDefinesDefinedByCompiler();
  std::vector<std::u16string> Defines() const { return FDefines->Names(); }
  // The integer a defined name stands for in {$IF}: a macro or compile-time
  // variable whose text is one (a variable's TRUE and FALSE count 1 and 0),
  // or one of the compiler's (FPC_FULLVERSION); none for other names.
  std::optional<std::int64_t> DefineValue(std::u16string_view AName) const;
  // The value of a {$IF} or {$ELSEIF} condition under the current defines
  // (Condition.h): what the lexer decides on meeting one.
  bool EvaluateCondition(std::u16string_view ACondition) const;
  // The text of the macro or compile-time variable AName, or null when it is none.
  const std::u16string* FindMacro(std::u16string_view AName) const;
  bool MacrosOn() const { return FMacrosOn; }
  // Reads on as after {$mode AMode}: whether comments nest, which directives the
  // dialect has, and, under the compiler's defines of a platform other than
  // Windows, the mode's own defines (FPC_OBJFPC for objfpc) in place of the
  // previous mode's, and UNICODE by its string types.
  void SetMode(std::u16string_view AMode);
  bool NestedComments() const { return FNestedComments; }
  // The Mac dialect ({$mode macpas}): its directives, and the forms only its
  // grammar takes (a unit that ends after its interface part).
  bool MacPascal() const { return FMacDirectives; }
  int DefineStack() const { return FDefineStack; }

  TCommentState CommentState() const { return FCommentState; }
  void SetCommentState(TCommentState AState) { FCommentState = AState; }
  std::u16string CompilerDirective() const;
  std::u16string DirectiveParam() const;
  // The name a directive such as {$IFDEF} or {$DEFINE} reads: the first word after
  // the directive's own, upper-cased («{$ifdef CPU64 and not WIN64}» gives "CPU64").
  std::u16string DirectiveName() const;
  bool IsJunk() const;
  bool IsSpace() const { return FTokenID == ptCRLF || FTokenID == ptSpace; }
  TTokenPoint PosXY() const;
  int RunPos() const { return Base() + FRun; }
  void SetRunPos(int AValue);
  std::u16string Token() const { return std::u16string(TokenView()); }
  std::u16string_view TokenView() const;
  int TokenLen() const { return FRun - FTokenPos; }
  int TokenPos() const { return Base() + FTokenPos; }
  TptTokenKind TokenID() const { return FTokenID; }
  TptTokenKind ExID() const { return FExID; }
  TptTokenKind GenID() const;
  int LineNumber() const { return FLineNumber; }
  int LinePos() const { return FLinePos; }
  std::u16string StringContent() const;
  bool IsOrdIdent() const;
  bool IsOrdinalType() const;
  bool IsRealType() const;
  bool IsStringType() const;
  bool IsVariantType() const;
  bool IsRelativeOperator() const;
  bool IsAddOperator() const;
  bool IsMulOperator() const;
  bool IsCompilerDirective() const;
  bool AsmCode() const { return FAsmCode; }
  void SetAsmCode(bool AValue) { FAsmCode = AValue; }
  bool UseDefines() const { return FUseDefines; }
  void SetUseDefines(bool AValue) { FUseDefines = AValue; }
  int DirectiveParamOrigin() const { return Base() + FDirectiveParamOrigin; }

  const std::shared_ptr<IIncludeHandler>& IncludeHandler() const { return FIncludeHandler; }
  void SetIncludeHandler(std::shared_ptr<IIncludeHandler> AHandler) {
    FIncludeHandler = std::move(AHandler);
  }
  // Included files open around the current token (0 in the given text).
  int IncludeDepth() const { return FIncludeFrames; }
  // Where the included file of the current token was found; empty in the given text.
  const std::string& SourcePath() const;
  // The current token's line and column in its own file (given text or included).
  TTokenPoint SourcePosXY() const;
  // PosXY in the given text; inside included text, the place of the outermost
  // open directive.
  TTokenPoint MainPosXY() const { return FIncludeFrames == 0 ? PosXY() : FIncludeAnchor; }
  // Code units of included text made for this parse so far (each directive's text
  // once, however many readers meet it).
  std::int64_t IncludedCodeUnits() const;

  TMessageEvent OnMessage;
  // Include files that cannot be read (meWarning) or nest too deep (meError),
  // at the position of the directive in the main text; macros that expand too deep
  // (meWarning: the name is left as it is) or beyond the room (meError).
  TMessageEvent OnIncludeMessage;
  TDirectiveEvent OnCompDirect, OnDefineDirect, OnElseDirect, OnEndIfDirect, OnIfDefDirect,
      OnIfNDefDirect, OnIfOptDirect, OnIncludeDirect, OnResourceDirect, OnUnDefDirect, OnIfDirect,
      OnIfEndDirect, OnElseIfDirect;

protected:
  friend class TpqPasLex;
  // Shares AOther's text (never copied) and resets the position.
  void ShareOrigin(const TpqBasePasLex& AOther);
  void CopyDefineState(const TpqBasePasLex& AOther);
  void CopyPosition(const TpqBasePasLex& AOther);

private:
  enum class TPendingNext { None, Next, NextNoJunk };

  // Reads one token; returns the directive event to fire, if any.
  const TDirectiveEvent* ReadToken(bool& APassOver);
  void ReadAsciiToken(char16_t AChar, const TDirectiveEvent*& AEvent, bool& APassOver);
  void SetText(std::shared_ptr<const TLexText> AText);
  void LeaveInclude();
  int Base() const { return FText ? FText->Base : 0; }
  char16_t Ch(int AIndex) const { return FOrigin[AIndex]; }
  bool AtEnd(int AIndex) const { return AIndex >= FLength; }
  // The code unit after the token start, or NUL at the end of the text.
  char16_t NextCh() const { return AtEnd(FRun + 1) ? u'\0' : Ch(FRun + 1); }
  // A one- or two-character symbol: APair when the next character is ASecond.
  void SymbolPair(char16_t ASecond, TptTokenKind APair, TptTokenKind ASingle);
  void SendError(const char16_t* AMsg);

  // Character handlers.
  void NullProc();
  void SpaceProc();
  void LineBreakProc();
  void SymbolProc();
  void DoubleQuoteProc();
  void AsciiCharProc();
  void HexProc();
  void PercentProc();
  void AmpersandProc();
  void StringProc();
  void RoundOpenProc(const TDirectiveEvent*& AEvent, bool& APassOver);
  void PointProc();
  void SlashProc();
  void NumberProc();
  void ColonProc();
  void LowerProc();
  void GreaterProc();
  void AddressOpProc();
  void IdentProc();
  void CaretProc();
  void BraceOpenProc(const TDirectiveEvent*& AEvent, bool& APassOver);
  void UnknownProc();
  void ScanBorComment();
  void ScanAnsiComment();
  void ScanLineComment();
  void CountLineBreak(int& AIndex);
  int KeyHash();

  // Directives (PasLexDirectives.cpp).
  enum class TDirectiveWord;
  void ReadDirective(bool ABrace, const TDirectiveEvent*& AEvent, bool& APassOver);
  void ClassifyDirective(int AWordStart);
  void ScanDirective(bool ABrace);
  bool ReadsCondition() const;
  bool ReadsMacroText(int AAfterWord) const;
  const TDirectiveEvent* ProcessDirective(bool& APassOver);
  void DefineDirective();
  void SetCompilerVariable();
  const TDirectiveEvent* EventOf(TptTokenKind AKind) const;
  void OpenBlock(bool AValue);
  void AddModeDefines(std::span<const std::u16string_view> AWords);
  void RemoveModeDefines(std::span<const std::u16string_view> AWords);
  void ApplyUnicodeDefines(TCompilerSwitches::TUnicodeDefines AChange);
  TDefineList& MutableDefines();
  TMacros& MutableMacros();
  bool IncludeActive() const;
  std::u16string IncludeFileName() const;
  void SpliceInclude();
  void ReportInclude(TMessageEventType ATyp, const std::u16string& AMsg, TTokenPoint AAt);
  std::u16string_view DirectiveBody() const;
  std::u16string_view DirectiveArgument() const;
  void SwitchDirective();
  void DefineMacro(std::u16string_view AName, std::u16string_view AText, bool ACompilerVariable = false);
  void RemoveMacro(std::u16string_view AName);
  bool ExpandMacro();
  std::optional<std::u16string> DefineText(std::u16string_view AName) const;

  // The text a directive included a file into, and where reading goes on in it.
  struct TIncludeFrame {
    std::shared_ptr<const TLexText> Text;
    int Run;
    int LineNumber;
    int LinePos;
  };

  std::shared_ptr<const TLexText> FText;
  const char16_t* FOrigin;
  int FLength = 0;
  TCommentState FCommentState = csNo;
  int FRun = 0;
  int FTokenPos = 0;
  int FLineNumber = 0;
  int FLinePos = 0;
  // Line and line start where the current token begins (a comment may span lines).
  int FTokenLine = 0;
  int FTokenLinePos = 0;
  TptTokenKind FTokenID = ptNull;
  TptTokenKind FExID = ptUnknown;
  int FDirectiveParamOrigin = 0;
  bool FDirectiveInBraces = true;
  TDirectiveWord FDirectiveWord{};
  bool FAsmCode = false;
  std::int64_t FIncludeRoom = CIncludeRoom;
  std::shared_ptr<TDefineList> FDefines;
  // The compiler's defines given (none before InitDefinesDefinedByCompiler), and
  // the words of the current mode.
  const TCompilerDefines* FCompiler = nullptr;
  std::span<const std::u16string_view> FModeWords;
  // The compiler's switches ({$IFOPT}); before InitDefinesDefinedByCompiler or a
  // mode, the Windows set's.
  TCompilerSwitches FSwitches = TCompilerSwitches::OtherDialect(true);
  int FDefineStack = 0;
  std::vector<TDefineRec> FBlocks;
  bool FUseDefines = true;
  bool FInDirectiveEvent = false;
  TPendingNext FPendingNext = TPendingNext::None;
  std::shared_ptr<IIncludeHandler> FIncludeHandler;
  std::vector<TIncludeFrame> FFrames; // outermost first; macro texts included
  int FIncludeFrames = 0; // of FFrames, those of included files
  int FCommentDepth = 0; // levels of the open comment, when comments nest
  bool FLineCommentGoesOn = false; // a "//" comment reached the end of a macro's text
  bool FNestedComments = false;
  bool FMacrosOn = false;
  bool FMacDirectives = false; // the Mac dialect's directives ({$mode macpas})
  std::shared_ptr<TMacros> FMacros;
  TTokenPoint FIncludeAnchor; // the outermost open include's directive
};

// The lexer the grammar drives: adds a look-ahead lexer over the same text.
class TpqPasLex : public TpqBasePasLex {
public:
  TpqPasLex();
  void SetOrigin(std::u16string_view AText) override;
  void SetLine(std::u16string_view ALine) override;

  // Places the look-ahead lexer on the first non-junk token after the current one.
  void InitAhead();
  void AheadNext();
  TpqBasePasLex& AheadLex() { return *FAheadLex; }
  std::u16string AheadToken() const { return FAheadLex->Token(); }
  TptTokenKind AheadTokenID() const { return FAheadLex->TokenID(); }
  TptTokenKind AheadExID() const { return FAheadLex->ExID(); }
  TptTokenKind AheadGenID() const { return FAheadLex->GenID(); }
  TpqPasLexStatus Status() const;

private:
  std::unique_ptr<TpqBasePasLex> FAheadLex;
};

} // namespace iw::pascal
