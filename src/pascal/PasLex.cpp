// Pascal lexer: character handlers, positions and look-ahead.
#include "PasLex.h"

#include <atomic>

namespace iw::pascal {

namespace {

// The origin of a lexer with no text: CPadding NULs with FLength 0, so AtEnd(0) holds and any
// read-ahead finds NULs.
constexpr int CPadding = TpqBasePasLex::CPadding;
const char16_t CEmptyText[CPadding] = {};

bool IsHexDigit(char16_t C) {
  return (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F');
}
bool IsAsciiLetter(char16_t C) {
  return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
}
bool IsAsciiDigit(char16_t C) { return C >= u'0' && C <= u'9'; }
// A NUL inside the text is a blank, as the compiler reads it; the end of the text is
// FLength, never a NUL.
bool IsSpaceChar(char16_t C) { return C <= 32 && C != 10 && C != 13; }

// Code units held by all live TLexText objects, padding included. It is atomic so that lexers on
// different threads can count into it.
std::atomic<std::int64_t> GLiveCodeUnits{0};

// A text of its own positions, holding AText and the padding.
std::shared_ptr<TLexText> MakeRootText(std::u16string_view AText, std::int64_t AIncludeRoom) {
  // Length excludes the padding, but Hold counts it. NextBase starts at Length, so the positions
  // of later texts of this parse begin where this one's end: for a 100-unit text, at 100.
  auto Text = std::make_shared<TLexText>();
  Text->Text.reserve(AText.size() + CPadding);
  Text->Text.append(AText).append(CPadding, u'\0');
  Text->Length = static_cast<int>(AText.size());
  Text->Hold(static_cast<std::int64_t>(Text->Text.size()));
  Text->Texts = std::make_shared<TLexTexts>();
  Text->Texts->NextBase = Text->Length;
  Text->Texts->Room = AIncludeRoom;
  Text->Texts->MacroRoom = TpqBasePasLex::CMacroRoom;
  return Text;
}

// The Mac dialect reserves none of the words of classes, exceptions, properties
// and unit initialisation: there they name things («property: CFStringRef»), as
// the compiler reads them in that mode.
constexpr TTokenSet CMacNames = {ptAs,           ptClass,          ptDispinterface, ptExcept,
                                 ptFinalization, ptFinally,        ptInitialization, ptIs,
                                 ptProperty,     ptRaise,          ptTry};

} // namespace

TLexText::TLexText() = default;
TLexText::~TLexText() { GLiveCodeUnits -= FHeld; }
// Adds only the difference from what was held before, so a second call replaces the count rather
// than adding to it. The destructor takes back FHeld.
void TLexText::Hold(std::int64_t AUnits) {
  GLiveCodeUnits += AUnits - FHeld;
  FHeld = AUnits;
}
std::int64_t TLexText::LiveCodeUnits() { return GLiveCodeUnits; }

TpqBasePasLex::TpqBasePasLex()
    : FOrigin(CEmptyText), FDefines(std::make_shared<TDefineList>()),
      FMacros(std::make_shared<TMacros>()) {}

// Without a text, FOrigin points at CEmptyText and FLength is 0, so Ch reads NULs and every index
// is at the end.
void TpqBasePasLex::SetText(std::shared_ptr<const TLexText> AText) {
  FText = std::move(AText);
  FOrigin = FText ? FText->Text.data() : CEmptyText;
  FLength = FText ? FText->Length : 0;
}

// The end of an included text or a macro's: reading goes on after its directive or
// the macro's name.
void TpqBasePasLex::LeaveInclude() {
  // Macro texts sit in FFrames but are not counted in FIncludeFrames, so only a file's text lowers
  // it. The run, line number and line start saved at the directive or macro name are restored.
  if (FText->MacroDepth == 0)
    --FIncludeFrames;
  TIncludeFrame Frame = std::move(FFrames.back());
  FFrames.pop_back();
  SetText(std::move(Frame.Text));
  FRun = Frame.Run;
  FLineNumber = Frame.LineNumber;
  FLinePos = Frame.LinePos;
}

// Drops any open include frames before loading the new text. Init then resets the position and
// Next reads the first token; defines are left untouched.
void TpqBasePasLex::SetOrigin(std::u16string_view AText) {
  FFrames.clear();
  FIncludeFrames = 0;
  SetText(MakeRootText(AText, FIncludeRoom));
  Init();
  Next();
}

// Unlike SetOrigin, it does not call Init, so FCommentState carries over from the previous line. A
// comment opened on one line then goes on being scanned on the next.
void TpqBasePasLex::SetLine(std::u16string_view ALine) {
  SetText(MakeRootText(ALine, FIncludeRoom));
  FFrames.clear();
  FIncludeFrames = 0;
  FLineCommentGoesOn = false;
  FLineNumber = 0;
  FLinePos = 0;
  FRun = 0;
  FTokenPos = 0;
  Next();
}

// Takes the other lexer's root text. That is the front frame's text when it is inside an include,
// since FFrames holds the outermost first, so reading restarts at the given text's beginning.
void TpqBasePasLex::ShareOrigin(const TpqBasePasLex& AOther) {
  FFrames.clear();
  FIncludeFrames = 0;
  SetText(AOther.FFrames.empty() ? AOther.FText : AOther.FFrames.front().Text);
  Init();
}

// The text is switched only when it differs. The frames are copied too, so this lexer leaves
// included texts at the same places the other would.
void TpqBasePasLex::CopyPosition(const TpqBasePasLex& AOther) {
  if (FText != AOther.FText)
    SetText(AOther.FText);
  FCommentState = AOther.FCommentState;
  FLineNumber = AOther.FLineNumber;
  FLinePos = AOther.FLinePos;
  FRun = AOther.FRun;
  FTokenPos = AOther.FTokenPos;
  FTokenLine = AOther.FTokenLine;
  FTokenLinePos = AOther.FTokenLinePos;
  FTokenID = AOther.FTokenID;
  FExID = AOther.FExID;
  FAsmCode = AOther.FAsmCode;
  FFrames = AOther.FFrames;
  FIncludeFrames = AOther.FIncludeFrames;
  FIncludeAnchor = AOther.FIncludeAnchor;
  FCommentDepth = AOther.FCommentDepth;
  FLineCommentGoesOn = AOther.FLineCommentGoesOn;
}

// Copies pointers and small values. The define list and the macros stay shared with AOther rather
// than copied.
void TpqBasePasLex::CopyDefineState(const TpqBasePasLex& AOther) {
  FDefines = AOther.FDefines; // shared until either side changes it
  FCompiler = AOther.FCompiler;
  FModeWords = AOther.FModeWords;
  FSwitches = AOther.FSwitches;
  FDefineStack = AOther.FDefineStack;
  FBlocks = AOther.FBlocks;
  FUseDefines = AOther.FUseDefines;
  FNestedComments = AOther.FNestedComments;
  FMacrosOn = AOther.FMacrosOn;
  FMacDirectives = AOther.FMacDirectives;
  FMacros = AOther.FMacros; // shared as the define list is
}

// When inside include or macro frames, it returns to the outermost text before the frames are
// dropped.
void TpqBasePasLex::Init() {
  FCommentState = csNo;
  FLineNumber = 0;
  FLinePos = 0;
  FRun = 0;
  FTokenPos = 0;
  FTokenLine = 0;
  FTokenLinePos = 0;
  FLineCommentGoesOn = false;
  if (!FFrames.empty()) {
    SetText(FFrames.front().Text);
    FFrames.clear();
  }
  FIncludeFrames = 0;
}

void TpqBasePasLex::InitFrom(const TpqBasePasLex& AOther) {
  ShareOrigin(AOther);
  CopyPosition(AOther);
  CopyDefineState(AOther);
  FIncludeHandler = AOther.FIncludeHandler;
}

// AValue is a position of the parse; subtracting Base gives an index in the current text, clamped
// to [0, FLength]. With base 100 and length 50, position 170 gives 50, the end. Next then reads
// the token there.
void TpqBasePasLex::SetRunPos(int AValue) {
  AValue -= Base();
  FRun = AValue < 0 ? 0 : (AValue > FLength ? FLength : AValue);
  Next();
}

std::u16string_view TpqBasePasLex::TokenView() const {
  return {FOrigin + FTokenPos, static_cast<std::size_t>(FRun - FTokenPos)};
}

// An identifier with an extended kind reports that kind; every other token reports its own.
TptTokenKind TpqBasePasLex::GenID() const {
  return FTokenID == ptIdentifier && FExID != ptUnknown ? FExID : FTokenID;
}

// Inside an included file it gives (-1, -1). A macro's text is not counted in FIncludeFrames, so
// it falls through to SourcePosXY and reports the macro name's place.
TTokenPoint TpqBasePasLex::PosXY() const {
  if (!FText)
    return {-1, -1}; // no text given yet
  if (FIncludeFrames > 0)
    return {-1, -1}; // included text
  return SourcePosXY();
}

// Positions are 1-based. A token at index 14 whose line starts at index 10, on the third line
// (FTokenLine 2), gives (5, 3).
TTokenPoint TpqBasePasLex::SourcePosXY() const {
  if (!FText)
    return {-1, -1};
  if (FText->MacroDepth > 0)
    return FText->MacroAt;
  return {FTokenPos - FTokenLinePos + 1, FTokenLine + 1};
}

const std::string& TpqBasePasLex::SourcePath() const {
  static const std::string CNone;
  return FText ? FText->Path : CNone;
}

std::int64_t TpqBasePasLex::IncludedCodeUnits() const {
  return FText && FText->Texts ? FText->Texts->Included : 0;
}

// With defines in use and FDefineStack above zero, every token except ptNull counts as junk.
bool TpqBasePasLex::IsJunk() const {
  return CJunkKinds.Contains(FTokenID) ||
         (FUseDefines && FDefineStack > 0 && FTokenID != ptNull);
}

// Drops the opening quote and a closing quote when there is one; an unterminated string has none.
// Doubled quotes inside are kept: 'it''s' gives it''s.
std::u16string TpqBasePasLex::StringContent() const {
  if (FTokenID != ptStringConst)
    return {};
  std::u16string_view T = TokenView();
  T.remove_prefix(1);
  if (!T.empty() && T.back() == u'\'')
    T.remove_suffix(1);
  return std::u16string(T);
}

bool TpqBasePasLex::IsOrdIdent() const {
  static constexpr TTokenSet Ord = {ptBoolean, ptByte,     ptChar,     ptDWORD,    ptInt64,
                                    ptInteger, ptLongint,  ptLongword, ptPChar,    ptShortint,
                                    ptSmallint, ptWideChar, ptWord};
  return FTokenID == ptIdentifier && Ord.Contains(FExID);
}
bool TpqBasePasLex::IsOrdinalType() const {
  return IsOrdIdent() || FTokenID == ptAsciiChar || FTokenID == ptIntegerConst;
}
bool TpqBasePasLex::IsRealType() const {
  static constexpr TTokenSet Real = {ptComp, ptCurrency, ptDouble, ptExtended,
                                     ptReal, ptReal48,   ptSingle};
  return FTokenID == ptIdentifier && Real.Contains(FExID);
}
bool TpqBasePasLex::IsStringType() const {
  return FTokenID == ptString || FTokenID == ptStringConst ||
         (FTokenID == ptIdentifier && (FExID == ptAnsiString || FExID == ptWideString));
}
bool TpqBasePasLex::IsVariantType() const {
  return FTokenID == ptIdentifier && (FExID == ptOleVariant || FExID == ptVariant);
}
bool TpqBasePasLex::IsRelativeOperator() const {
  static constexpr TTokenSet Rel = {ptAs,    ptEqual, ptGreater,    ptGreaterEqual, ptIn,
                                    ptIs,    ptLower, ptLowerEqual, ptNotEqual};
  return Rel.Contains(FTokenID);
}
bool TpqBasePasLex::IsAddOperator() const {
  static constexpr TTokenSet Add = {ptMinus, ptOr, ptPlus, ptXor};
  return Add.Contains(FTokenID);
}
bool TpqBasePasLex::IsMulOperator() const {
  static constexpr TTokenSet Mul = {ptAnd, ptAs, ptDiv, ptMod, ptShl, ptShr, ptSlash, ptStar};
  return Mul.Contains(FTokenID);
}
bool TpqBasePasLex::IsCompilerDirective() const {
  static constexpr TTokenSet Dir = {ptCompDirect,   ptDefineDirect,   ptElseDirect, ptEndIfDirect,
                                    ptIfDefDirect,  ptIfNDefDirect,   ptIfOptDirect,
                                    ptIncludeDirect, ptResourceDirect, ptUndefDirect};
  return Dir.Contains(FTokenID);
}

// The position comes from PosXY, so errors inside included text report (-1, -1).
void TpqBasePasLex::SendError(const char16_t* AMsg) {
  if (!OnMessage)
    return;
  TTokenPoint P = PosXY();
  OnMessage(meError, AMsg, P.X, P.Y);
}

// Macro expansions set PassOver and are read through. A directive's event runs with
// FInDirectiveEvent set, so Next or NextNoJunk called inside it only records FPendingNext. The
// guard clears the flag even when the handler throws. When the handler asked for nothing, the
// directive stays the current token.
void TpqBasePasLex::Next() {
  if (FInDirectiveEvent) {
    // Called by a directive handler: the loop below reads on once it returns.
    if (FPendingNext == TPendingNext::None)
      FPendingNext = TPendingNext::Next;
    return;
  }
  bool SkipJunk = false;
  for (;;) {
    bool PassOver = false;
    const TDirectiveEvent* Event = ReadToken(PassOver);
    if (PassOver)
      continue;
    if (Event != nullptr && *Event) {
      FPendingNext = TPendingNext::None;
      FInDirectiveEvent = true;
      struct TGuard {
        bool& Flag;
        ~TGuard() { Flag = false; }
      } Guard{FInDirectiveEvent};
      (*Event)(*this);
      FInDirectiveEvent = false;
      if (FPendingNext == TPendingNext::None)
        return;
      if (FPendingNext == TPendingNext::NextNoJunk)
        SkipJunk = true;
      continue;
    }
    if (SkipJunk && IsJunk())
      continue;
    return;
  }
}

// Stops at the end of the text (ptNull) when AKind never comes.
void TpqBasePasLex::NextID(TptTokenKind AKind) {
  while (FTokenID != ptNull && FTokenID != AKind)
    Next();
}

// Inside a directive handler the request replaces any plain Next request, and Next's loop then
// skips junk too.
void TpqBasePasLex::NextNoJunk() {
  if (FInDirectiveEvent) {
    FPendingNext = TPendingNext::NextNoJunk;
    return;
  }
  do
    Next();
  while (IsJunk());
}

void TpqBasePasLex::NextNoSpace() {
  do
    Next();
  while (IsSpace());
}

// Does not move the lexer. It skips every code unit up to 32, line breaks included, and returns
// NUL at the end of the text.
char16_t TpqBasePasLex::CharAhead() {
  int RunAhead = FRun;
  while (!AtEnd(RunAhead) && Ch(RunAhead) <= 32)
    ++RunAhead;
  return AtEnd(RunAhead) ? u'\0' : Ch(RunAhead);
}

// Looks backward in the current text only. It is true at the text's start or when only blanks lie
// between the token and a CR or LF.
bool TpqBasePasLex::FirstInLine() const {
  int I = FTokenPos - 1;
  while (I >= 0 && IsSpaceChar(Ch(I)))
    --I;
  return I < 0 || Ch(I) == 10 || Ch(I) == 13;
}

// Finished includes are left first, repeatedly, since several may end at the same point. Only then
// is the token start recorded, so it lies in the text where reading resumes.
const TDirectiveEvent* TpqBasePasLex::ReadToken(bool& APassOver) {
  FExID = ptUnknown;
  while (!FFrames.empty() && AtEnd(FRun))
    LeaveInclude();
  FTokenPos = FRun;
  FTokenLine = FLineNumber;
  FTokenLinePos = FLinePos;
  // Set by ScanLineComment when a "//" comment reached the end of a macro's text. Only the rest of
  // the current line becomes comment; at a line break nothing more is taken.
  if (FLineCommentGoesOn) {
    // A macro's "//" comment takes the rest of the line the macro is used on.
    FLineCommentGoesOn = false;
    if (!AtEnd(FRun) && Ch(FRun) != 10 && Ch(FRun) != 13) {
      FTokenID = ptSlashesComment;
      ScanLineComment();
      return nullptr;
    }
  }
  // A comment left open on an earlier line (SetLine) or by the previous token goes on being
  // scanned. At the end of the text with a comment open, the token is ptNull and an error is sent.
  if (FCommentState == csAnsi || FCommentState == csBor) {
    if (AtEnd(FRun)) {
      FTokenID = ptNull;
      SendError(u"Unexpected file end");
    } else if (FCommentState == csBor) {
      FTokenID = ptBorComment;
      ScanBorComment();
    } else {
      FTokenID = ptAnsiComment;
      ScanAnsiComment();
    }
    return nullptr;
  }
  const TDirectiveEvent* Event = nullptr;
  // Read before the AtEnd test; at the end it is a padding NUL and is not used.
  char16_t C = Ch(FRun);
  if (AtEnd(FRun)) {
    NullProc();
    return nullptr;
  }
  if (C >= 128) {
    if (IsIdentChar(C))
      IdentProc();
    else
      UnknownProc();
  } else {
    ReadAsciiToken(C, Event, APassOver);
  }
  // An identifier that names a macro reads as the macro's text ("&" escapes it).
  if (FTokenID == ptIdentifier && FMacrosOn && !FMacros->empty() && Ch(FTokenPos) != u'&' &&
      !FAsmCode && !(FUseDefines && FDefineStack > 0) && ExpandMacro())
    APassOver = true;
  return Event;
}

void TpqBasePasLex::ReadAsciiToken(char16_t AChar, const TDirectiveEvent*& AEvent, bool& APassOver) {
  switch (AChar) {
  case 10: case 13: LineBreakProc(); break;
  case u'%': PercentProc(); break;
  case u'!': case u'?': case u'\\': case u'~': case u'`': SymbolProc(); break;
  case u'"': DoubleQuoteProc(); break;
  case u'#': AsciiCharProc(); break;
  case u'$': HexProc(); break;
  case u'&': AmpersandProc(); break;
  case u'\'': StringProc(); break;
  case u'(': RoundOpenProc(AEvent, APassOver); break;
  case u')': FTokenID = ptRoundClose; ++FRun; break;
  case u'*': FTokenID = ptStar; ++FRun; break;
  case u'+': FTokenID = ptPlus; ++FRun; break;
  case u',': FTokenID = ptComma; ++FRun; break;
  case u'-': FTokenID = ptMinus; ++FRun; break;
  case u'.': PointProc(); break;
  case u'/': SlashProc(); break;
  case u':': ColonProc(); break;
  case u';': FTokenID = ptSemiColon; ++FRun; break;
  case u'<': LowerProc(); break;
  case u'=': FTokenID = ptEqual; ++FRun; break;
  case u'>': GreaterProc(); break;
  case u'@': AddressOpProc(); break;
  case u'[': FTokenID = ptSquareOpen; ++FRun; break;
  case u']': FTokenID = ptSquareClose; ++FRun; break;
  case u'^': CaretProc(); break;
  case u'{': BraceOpenProc(AEvent, APassOver); break;
  case u'}':
    FTokenID = ptError;
    ++FRun;
    SendError(u"Illegal character");
    break;
  default:
    if (AChar >= u'0' && AChar <= u'9')
      NumberProc();
    else if (IsAsciiLetter(AChar) || AChar == u'_')
      IdentProc();
    else if (AChar == u'|' || AChar == 127)
      UnknownProc();
    else
      SpaceProc();
    break;
  }
}

void TpqBasePasLex::NullProc() { FTokenID = ptNull; }

void TpqBasePasLex::UnknownProc() {
  FTokenID = ptUnknown;
  ++FRun;
  SendError(u"Unknown Character");
}

void TpqBasePasLex::SpaceProc() {
  FTokenID = ptSpace;
  while (!AtEnd(FRun) && IsSpaceChar(Ch(FRun)))
    ++FRun;
}

// CR LF counts as one break and CR or LF alone as one each; FLinePos becomes the index after the
// break. In "a\r\nb", a break at index 1 moves AIndex to 3, and the line starts at 3.
void TpqBasePasLex::CountLineBreak(int& AIndex) {
  if (Ch(AIndex) == 13 && !AtEnd(AIndex + 1) && Ch(AIndex + 1) == 10)
    ++AIndex;
  ++AIndex;
  ++FLineNumber;
  FLinePos = AIndex;
}

void TpqBasePasLex::LineBreakProc() {
  FTokenID = ptCRLF;
  CountLineBreak(FRun);
}

void TpqBasePasLex::SymbolProc() {
  FTokenID = ptSymbol;
  ++FRun;
}

// Only in asm code is a double quote a string. A backslash skips the following printable code
// unit, so an escaped quote does not end the string. At a line break or the end of the text, the
// error is sent and the break is left unread.
void TpqBasePasLex::DoubleQuoteProc() {
  if (!FAsmCode) {
    SymbolProc();
    return;
  }
  FTokenID = ptStringDQConst;
  ++FRun;
  for (;;) {
    if (AtEnd(FRun) || Ch(FRun) == 10 || Ch(FRun) == 13) {
      SendError(u"Unterminated string");
      return;
    }
    char16_t C = Ch(FRun);
    if (C == u'\\' && !AtEnd(FRun + 1) && Ch(FRun + 1) >= 32 && Ch(FRun + 1) <= 127) {
      FRun += 2;
      continue;
    }
    ++FRun;
    if (C == u'"')
      return;
  }
}

// Reads "#$41" as hex digits and "#65" as decimal digits; digits above code unit 255 that
// IsUnicodeDigit accepts are taken too. A "#" with no digits still gives ptAsciiChar.
void TpqBasePasLex::AsciiCharProc() {
  FTokenID = ptAsciiChar;
  ++FRun;
  if (Ch(FRun) == u'$') {
    ++FRun;
    while (!AtEnd(FRun) && IsHexDigit(Ch(FRun)))
      ++FRun;
    return;
  }
  while (!AtEnd(FRun) &&
         (IsAsciiDigit(Ch(FRun)) || (Ch(FRun) > 255 && IsUnicodeDigit(Ch(FRun)))))
    ++FRun;
}

void TpqBasePasLex::HexProc() {
  FTokenID = ptIntegerConst;
  ++FRun;
  while (!AtEnd(FRun) && IsHexDigit(Ch(FRun)))
    ++FRun;
}

// "%" and binary digits is a number, as "$" and hex digits; any other "%" a symbol.
void TpqBasePasLex::PercentProc() {
  // "%101" is an integer constant; "%2" or a "%" at the end of the text is a symbol.
  if (AtEnd(FRun + 1) || (Ch(FRun + 1) != u'0' && Ch(FRun + 1) != u'1')) {
    SymbolProc();
    return;
  }
  FTokenID = ptIntegerConst;
  ++FRun;
  while (!AtEnd(FRun) && (Ch(FRun) == u'0' || Ch(FRun) == u'1'))
    ++FRun;
}

// The "&" and the ASCII letters, digits and underscores after it form one identifier, so "&begin"
// is a name, not a keyword. The "&" also keeps ReadToken from expanding it as a macro.
void TpqBasePasLex::AmpersandProc() {
  FTokenID = ptIdentifier;
  ++FRun;
  while (!AtEnd(FRun) && (IsAsciiLetter(Ch(FRun)) || IsAsciiDigit(Ch(FRun)) || Ch(FRun) == u'_'))
    ++FRun;
}

// A doubled quote stays in the token and does not end it. Three code units, such as 'a', make a
// character constant rather than a string.
void TpqBasePasLex::StringProc() {
  FTokenID = ptStringConst;
  ++FRun;
  for (;;) {
    if (AtEnd(FRun) || Ch(FRun) == 10 || Ch(FRun) == 13) {
      SendError(u"Unterminated string");
      return;
    }
    if (Ch(FRun) == u'\'') {
      if (Ch(FRun + 1) == u'\'' && !AtEnd(FRun + 1)) {
        FRun += 2;
        continue;
      }
      ++FRun;
      break;
    }
    ++FRun;
  }
  if (FRun - FTokenPos == 3)
    FTokenID = ptAsciiChar;
}

// "(*$" starts a directive and "(*" an ANSI comment, while "(." stands for "[".
void TpqBasePasLex::RoundOpenProc(const TDirectiveEvent*& AEvent, bool& APassOver) {
  const char16_t C1 = NextCh();
  if (C1 == u'*') {
    if (!AtEnd(FRun + 2) && Ch(FRun + 2) == u'$') {
      ReadDirective(false, AEvent, APassOver);
      return;
    }
    FTokenID = ptAnsiComment;
    FRun += 2;
    FCommentState = csAnsi;
    FCommentDepth = 1;
    ScanAnsiComment();
    return;
  }
  if (C1 == u'.') {
    FTokenID = ptSquareOpen;
    FRun += 2;
    return;
  }
  FTokenID = ptRoundOpen;
  ++FRun;
}

// Called both when a comment opens and when scanning resumes, so the depth is kept at 1 or more.
// With nesting, "(* a (* b *) c *)" runs the depth 1, 2, 1, 0 and ends at the last "*)"; without
// it, the first "*)" ends it. Reaching the end first leaves the state csAnsi, so the next
// ReadToken continues the comment.
void TpqBasePasLex::ScanAnsiComment() {
  FCommentState = csAnsi;
  if (FCommentDepth < 1)
    FCommentDepth = 1;
  while (!AtEnd(FRun)) {
    char16_t C = Ch(FRun);
    if (C == u'*' && !AtEnd(FRun + 1) && Ch(FRun + 1) == u')') {
      FRun += 2;
      if (FNestedComments && --FCommentDepth > 0)
        continue;
      FCommentDepth = 0;
      FCommentState = csNo;
      return;
    }
    if (C == u'(' && FNestedComments && !AtEnd(FRun + 1) && Ch(FRun + 1) == u'*') {
      FRun += 2;
      ++FCommentDepth;
      continue;
    }
    if (C == 10 || C == 13)
      CountLineBreak(FRun);
    else
      ++FRun;
  }
}

// Works as ScanAnsiComment does, with "{" and "}" as the nesting brackets.
void TpqBasePasLex::ScanBorComment() {
  FCommentState = csBor;
  if (FCommentDepth < 1)
    FCommentDepth = 1;
  while (!AtEnd(FRun)) {
    char16_t C = Ch(FRun);
    if (C == u'}') {
      ++FRun;
      if (FNestedComments && --FCommentDepth > 0)
        continue;
      FCommentDepth = 0;
      FCommentState = csNo;
      return;
    }
    if (C == u'{' && FNestedComments) {
      ++FRun;
      ++FCommentDepth;
      continue;
    }
    if (C == 10 || C == 13)
      CountLineBreak(FRun);
    else
      ++FRun;
  }
}

void TpqBasePasLex::BraceOpenProc(const TDirectiveEvent*& AEvent, bool& APassOver) {
  if (NextCh() == u'$') {
    ReadDirective(true, AEvent, APassOver);
    return;
  }
  FTokenID = ptBorComment;
  ++FRun;
  FCommentDepth = 1;
  ScanBorComment();
}

// "a:=" gives ptAssign over two code units; ":" followed by anything else gives ptColon over one.
void TpqBasePasLex::SymbolPair(char16_t ASecond, TptTokenKind APair, TptTokenKind ASingle) {
  const bool pair = NextCh() == ASecond;
  FTokenID = pair ? APair : ASingle;
  FRun += pair ? 2 : 1;
}

// ".)" stands for "]", ".." is a range, and any other "." is a point.
void TpqBasePasLex::PointProc() {
  if (NextCh() == u')')
    SymbolPair(u')', ptSquareClose, ptPoint);
  else
    SymbolPair(u'.', ptDotDot, ptPoint);
}

void TpqBasePasLex::SlashProc() {
  if (NextCh() == u'/') {
    FTokenID = ptSlashesComment;
    FRun += 2;
    ScanLineComment();
    return;
  }
  FTokenID = ptSlash;
  ++FRun;
}

// Stops before the line break, which becomes its own token.
void TpqBasePasLex::ScanLineComment() {
  while (!AtEnd(FRun) && Ch(FRun) != 10 && Ch(FRun) != 13)
    ++FRun;
  if (AtEnd(FRun) && FText && FText->MacroDepth > 0)
    FLineCommentGoesOn = true;
}

// In "1..5" the scan stops before "..", so 1 stays an integer constant; "1.5e3" becomes ptFloat
// through its dot.
void TpqBasePasLex::NumberProc() {
  FTokenID = ptIntegerConst;
  ++FRun;
  while (!AtEnd(FRun)) {
    char16_t C = Ch(FRun);
    if (C == u'.') {
      if (Ch(FRun + 1) == u'.' && !AtEnd(FRun + 1))
        break;
      FTokenID = ptFloat;
    } else if (!IsAsciiDigit(C) && C != u'e' && C != u'E') {
      break;
    }
    ++FRun;
  }
}

void TpqBasePasLex::ColonProc() { SymbolPair(u'=', ptAssign, ptColon); }

// "<>" gives ptNotEqual and "<=" gives ptLowerEqual; any other "<" gives ptLower.
void TpqBasePasLex::LowerProc() {
  if (NextCh() == u'>')
    SymbolPair(u'>', ptNotEqual, ptLower);
  else
    SymbolPair(u'=', ptLowerEqual, ptLower);
}

void TpqBasePasLex::GreaterProc() { SymbolPair(u'=', ptGreaterEqual, ptGreater); }

void TpqBasePasLex::AddressOpProc() { SymbolPair(u'@', ptDoubleAddressOp, ptAddressOp); }

// "^M;" is a control-character constant: one letter not followed by an identifier character.
// "^Integer" gives ptPointerSymbol, since the second letter continues a name.
void TpqBasePasLex::CaretProc() {
  const char16_t C1 = NextCh();
  char16_t C2 = AtEnd(FRun + 2) ? u'\0' : Ch(FRun + 2);
  if (IsAsciiLetter(C1) && !(C2 != 0 && IsIdentChar(C2))) {
    FTokenID = ptAsciiChar;
    FRun += 2;
    return;
  }
  FTokenID = ptPointerSymbol;
  ++FRun;
}

// Also moves FRun past the whole identifier, so the token ends where the word does.
int TpqBasePasLex::KeyHash() {
  // The sum stops growing at the bucket count: every longer sum means "no keyword".
  // Every text ends in NUL padding, which ends a word as any other non-word character.
  int Sum = 0;
  const char16_t* P = FOrigin + FRun;
  while (IsIdentChar(*P)) {
    if (Sum < CKeywordBuckets)
      Sum += LetterValue(*P);
    ++P;
  }
  FRun = static_cast<int>(P - FOrigin);
  return Sum;
}

// In the Mac dialect's mode, the words in CMacNames are read as identifiers.
void TpqBasePasLex::IdentProc() {
  int Hash = KeyHash();
  FTokenID = KeywordKind(TokenView(), Hash, FExID);
  if (FMacDirectives && CMacNames.Contains(FTokenID))
    FTokenID = ptIdentifier;
}

// ---------------------------------------------------------------------------

TpqPasLex::TpqPasLex() : FAheadLex(std::make_unique<TpqBasePasLex>()) {}

// Once the main lexer has read its first token, the look-ahead lexer takes the same root text from
// its start and reads its own first token.
void TpqPasLex::SetOrigin(std::u16string_view AText) {
  TpqBasePasLex::SetOrigin(AText);
  FAheadLex->ShareOrigin(*this);
  FAheadLex->Next();
}

// The look-ahead lexer loads its own copy of the line and keeps its own comment state.
void TpqPasLex::SetLine(std::u16string_view ALine) {
  TpqBasePasLex::SetLine(ALine);
  FAheadLex->SetLine(ALine);
}

// Copies position, define state and include handler, so the look-ahead sees the directives and
// includes the main lexer would. It then reads past the current token and any junk.
void TpqPasLex::InitAhead() {
  FAheadLex->CopyPosition(*this);
  FAheadLex->CopyDefineState(*this);
  FAheadLex->FIncludeHandler = FIncludeHandler;
  FAheadLex->Next();
  while (FAheadLex->IsJunk())
    FAheadLex->Next();
}

void TpqPasLex::AheadNext() { FAheadLex->NextNoJunk(); }

// A snapshot of the main lexer only; the look-ahead lexer's state is not included.
TpqPasLexStatus TpqPasLex::Status() const {
  return {CommentState(), ExID(), LineNumber(), LinePos(), RunPos(), TokenPos(), TokenID()};
}

} // namespace iw::pascal
