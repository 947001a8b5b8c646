// Token kinds of the Pascal lexer, the grammar's error kinds and their display names.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace iw::pascal {

// Every token kind, declared in this order. The names appear in parser messages
// (TokenName drops the "pt" prefix), so keep them exactly as spelled here.
#define IW_PASCAL_TOKEN_KINDS(X) \
  X(Abort) X(Absolute) X(Abstract) X(Add) X(AddressOp) X(Ampersand) \
  X(And) X(AnsiComment) X(AnsiString) X(Array) X(As) X(AsciiChar) \
  X(Asm) X(Assembler) X(Assign) X(At) X(Automated) X(Begin) \
  X(Boolean) X(BorComment) X(BraceClose) X(BraceOpen) X(Break) X(Byte) \
  X(ByteBool) X(Cardinal) X(Case) X(Cdecl) X(Char) X(Class) \
  X(ClassForward) X(ClassFunction) X(ClassProcedure) X(Colon) X(Comma) X(Comp) \
  X(CompDirect) X(Const) X(Constructor) X(Contains) X(Continue) X(CRLF) \
  X(CRLFCo) X(Currency) X(Default) X(DefineDirect) X(Deprecated) X(Destructor) \
  X(Dispid) X(Dispinterface) X(Div) X(Do) X(DotDot) X(Double) \
  X(DoubleAddressOp) X(Downto) X(DWORD) X(Dynamic) X(Else) X(ElseDirect) \
  X(End) X(EndIfDirect) X(Equal) X(Error) X(Except) X(Exit) \
  X(Export) X(Exports) X(Extended) X(External) X(Far) X(File) \
  X(Final) X(Experimental) X(Delayed) X(Finalization) X(Finally) X(Float) \
  X(For) X(Forward) X(Function) X(Goto) X(Greater) X(GreaterEqual) \
  X(Halt) X(Helper) X(Identifier) X(IfDirect) X(IfEndDirect) X(ElseIfDirect) \
  X(If) X(IfDefDirect) X(IfNDefDirect) X(IfOptDirect) X(Implementation) X(Implements) \
  X(In) X(IncludeDirect) X(Index) X(Inherited) X(Initialization) X(Inline) \
  X(Int64) X(Integer) X(IntegerConst) X(Interface) X(Is) X(Label) \
  X(Library) X(Local) X(LongBool) X(Longint) X(Longword) X(Lower) \
  X(LowerEqual) X(Message) X(Minus) X(Mod) X(Name) X(Near) \
  X(Nil) X(Nodefault) X(None) X(Not) X(NotEqual) X(Null) \
  X(Object) X(Of) X(OleVariant) X(On) X(Operator) X(Or) \
  X(Out) X(Overload) X(Override) X(Package) X(Packed) X(Pascal) \
  X(PChar) X(Platform) X(Plus) X(Point) X(PointerSymbol) X(Private) \
  X(Procedure) X(Program) X(Property) X(Protected) X(Public) X(Published) \
  X(Raise) X(Read) X(Readonly) X(Real) X(Real48) X(Record) \
  X(Reference) X(Register) X(Reintroduce) X(Remove) X(Repeat) X(Requires) \
  X(Resident) X(ResourceDirect) X(Resourcestring) X(RoundClose) X(RoundOpen) X(RunError) \
  X(SafeCall) X(Sealed) X(SemiColon) X(Set) X(Shl) X(Shortint) \
  X(ShortString) X(Shr) X(Single) X(Slash) X(SlashesComment) X(Smallint) \
  X(Space) X(SquareClose) X(SquareOpen) X(Star) X(Static) X(Stdcall) \
  X(Stored) X(Strict) X(String) X(StringConst) X(StringDQConst) X(Stringresource) \
  X(Symbol) X(Then) X(Threadvar) X(To) X(Try) X(Type) \
  X(UndefDirect) X(Unimplemented) X(Unit) X(Unknown) X(Unsafe) X(Until) X(Uses) \
  X(Var) X(Varargs) X(Variant) X(Virtual) X(While) X(WideChar) \
  X(WideString) X(With) X(Word) X(WordBool) X(Write) X(Writeonly) \
  X(Xor) \

enum TptTokenKind : std::uint8_t {
#define IW_PASCAL_TOKEN_ENUM(Name) pt##Name,
  IW_PASCAL_TOKEN_KINDS(IW_PASCAL_TOKEN_ENUM)
#undef IW_PASCAL_TOKEN_ENUM
  ptTokenKindCount
};

static_assert(ptTokenKindCount == 218, "token kind list out of sync");

// The grammar's error kinds, in this order; ParseErrorName gives the name whole.
#define IW_PASCAL_PARSE_ERRORS(X) \
  X(InvalidAdditiveOperator) X(InvalidAccessSpecifier) X(InvalidCharString) \
  X(InvalidClassMethodHeading) X(InvalidConstantDeclaration) X(InvalidConstSection) \
  X(InvalidDeclarationSection) X(InvalidDirective16Bit) X(InvalidDirectiveBinding) \
  X(InvalidDirectiveCalling) X(InvalidExportedHeading) X(InvalidForStatement) \
  X(InvalidInitializationSection) X(InvalidInterfaceDeclaration) X(InvalidInterfaceType) \
  X(InvalidLabelId) X(InvalidLabeledStatement) X(InvalidMethodHeading) \
  X(InvalidMultiplicativeOperator) X(InvalidNumber) X(InvalidOrdinalIdentifier) \
  X(InvalidParameter) X(InvalidParseFile) X(InvalidProceduralDirective) \
  X(InvalidProceduralType) X(InvalidProcedureDeclarationSection) X(InvalidProcedureMethodDeclaration) \
  X(InvalidRealIdentifier) X(InvalidRelativeOperator) X(InvalidStorageSpecifier) \
  X(InvalidStringIdentifier) X(InvalidStructuredType) X(InvalidTryStatement) \
  X(InvalidTypeKind) X(InvalidVariantIdentifier) X(InvalidVarSection) \
  X(vchInvalidClass) X(vchInvalidMethod) X(vchInvalidProcedure) \
  X(vchInvalidCircuit) X(vchInvalidIncludeFile) \

enum TpqParseError : std::uint8_t {
#define IW_PASCAL_PARSE_ERROR_ENUM(Name) Name,
  IW_PASCAL_PARSE_ERRORS(IW_PASCAL_PARSE_ERROR_ENUM)
#undef IW_PASCAL_PARSE_ERROR_ENUM
  ParseErrorCount
};

static_assert(ParseErrorCount == 41, "parse error list out of sync");

// meWarning: something passed over that the user should hear of (an include file
// that cannot be read); it never stops a parse.
enum class TMessageEventType { meError, meNotSupported, meWarning };
using enum TMessageEventType;

// "Semicolon" without the prefix: ptSemiColon gives "SemiColon".
std::u16string TokenName(TptTokenKind AKind);
// The declared name, "InvalidTypeKind".
std::u16string ParseErrorName(TpqParseError AError);

// A set of token kinds as a 256-bit mask; built at compile time, tested in O(1).
class TTokenSet {
public:
  constexpr TTokenSet() = default;
  constexpr TTokenSet(std::initializer_list<TptTokenKind> AKinds) {
    for (TptTokenKind K : AKinds)
      FBits[K >> 6] |= std::uint64_t{1} << (K & 63);
  }
  constexpr bool Contains(TptTokenKind AKind) const {
    return (FBits[AKind >> 6] >> (AKind & 63)) & 1;
  }
  constexpr TTokenSet operator+(const TTokenSet& AOther) const {
    TTokenSet R = *this;
    for (int I = 0; I < 4; ++I)
      R.FBits[I] |= AOther.FBits[I];
    return R;
  }

private:
  std::uint64_t FBits[4] = {0, 0, 0, 0};
};

// Kinds the parser steps over (comments, layout and conditional directives).
inline constexpr TTokenSet CJunkKinds = {
    ptAnsiComment, ptBorComment,  ptCRLF,        ptCRLFCo,        ptDefineDirect, ptElseDirect,
    ptEndIfDirect, ptIfDirect,    ptIfEndDirect, ptElseIfDirect,  ptIfDefDirect,  ptIfNDefDirect,
    ptIfOptDirect, ptSlashesComment, ptSpace,    ptUndefDirect};

bool IsUnicodeLetter(char16_t AChar);
bool IsUnicodeDigit(char16_t AChar);

namespace detail {
// Per ASCII code: its letter value (bits 0-4) and whether it continues an
// identifier (bit 5). The lexer asks both for every character of every word.
inline constexpr std::array<std::uint8_t, 128> CAsciiIdentTable = [] {
  std::array<std::uint8_t, 128> T{};
  for (int C = 0; C < 128; ++C) {
    if (C >= 'A' && C <= 'Z')
      T[C] = static_cast<std::uint8_t>(C - 'A' + 1) | 32;
    else if (C >= 'a' && C <= 'z')
      T[C] = static_cast<std::uint8_t>(C - 'a' + 1) | 32;
    else if (C == '_')
      T[C] = 31 | 32;
    else if (C >= '0' && C <= '9')
      T[C] = 32;
  }
  return T;
}();
} // namespace detail

// Letter value used by the identifier hash: A-Z/a-z 1..26, "_" 31, other ASCII 0,
// code 128 and above its own code.
inline int LetterValue(char16_t AChar) {
  return AChar >= 128 ? AChar : detail::CAsciiIdentTable[AChar] & 31;
}
// A Unicode letter or decimal digit (per UTF-16 code unit; surrogates are neither), or "_".
inline bool IsIdentChar(char16_t AChar) {
  if (AChar < 128)
    return (detail::CAsciiIdentTable[AChar] & 32) != 0;
  return IsUnicodeLetter(AChar) || IsUnicodeDigit(AChar);
}
// An identifier's first character: one of IsIdentChar but a decimal digit 0-9.
inline bool IsIdentStart(char16_t AChar) {
  return IsIdentChar(AChar) && !(AChar >= u'0' && AChar <= u'9');
}

// Hash buckets of the keyword table: sums of letter values 0..191.
inline constexpr int CKeywordBuckets = 192;

// Looks a complete identifier up in the keyword table. Returns the TokenID
// (a reserved word's kind, or ptIdentifier) and sets AExID to a directive word's
// kind (left unchanged when the identifier is no directive word).
TptTokenKind KeywordKind(std::u16string_view AIdent, int AHash, TptTokenKind& AExID);

} // namespace iw::pascal
