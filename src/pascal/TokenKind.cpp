// Display names, letter values, Unicode identifier classes and the keyword table.
#include "TokenKind.h"
#include "pascal/AsciiCase.h"

#include <array>
#include <vector>

namespace iw::pascal {

namespace {

struct TCharRange {
  char16_t First;
  char16_t Last;
};

#include "PasCharTables.inc"

// Built from the same X-macro list as TptTokenKind, so entry N is the name of kind N; the assert
// below catches a list that drifts from the enum count.
constexpr std::string_view CTokenNames[] = {
#define IW_PASCAL_TOKEN_NAME(Name) #Name,
    IW_PASCAL_TOKEN_KINDS(IW_PASCAL_TOKEN_NAME)
#undef IW_PASCAL_TOKEN_NAME
};
static_assert(std::size(CTokenNames) == ptTokenKindCount);

constexpr std::string_view CParseErrorNames[] = {
#define IW_PASCAL_PARSE_ERROR_NAME(Name) #Name,
    IW_PASCAL_PARSE_ERRORS(IW_PASCAL_PARSE_ERROR_NAME)
#undef IW_PASCAL_PARSE_ERROR_NAME
};
static_assert(std::size(CParseErrorNames) == ParseErrorCount);

// Copies each byte into one UTF-16 code unit, which keeps the text only because the names here are
// ASCII identifiers.
std::u16string Widen(std::string_view AText) {
  return std::u16string(AText.begin(), AText.end());
}

// One bit per BMP code unit; built once, read-only afterwards.
struct TCharClasses {
  // 1024 words of 64 bits give 65536 bits, one for each BMP code unit.
  std::array<std::uint64_t, 1024> Letter{};
  std::array<std::uint64_t, 1024> Digit{};

  TCharClasses() {
    Fill(Letter, CLetterRanges);
    Fill(Digit, CDigitRanges);
  }
  template <std::size_t N>
  static void Fill(std::array<std::uint64_t, 1024>& ABits, const TCharRange (&ARanges)[N]) {
    // C is unsigned rather than char16_t so that a range ending at 0xFFFF still ends the loop
    // instead of wrapping to 0. Code C sets bit C & 63 of word C >> 6, so 0x41 sets bit 1 of word
    // 1.
    for (const TCharRange& R : ARanges)
      for (unsigned C = R.First; C <= R.Last; ++C)
        ABits[C >> 6] |= std::uint64_t{1} << (C & 63);
  }
};

const TCharClasses& CharClasses() {
  // A function-local static is built once, on first call, and its construction is synchronized
  // between threads.
  static const TCharClasses Classes;
  return Classes;
}
// Built at load time so that the first parse on a worker does not race to build it.
[[maybe_unused]] const TCharClasses& GCharClassesInit = CharClasses();

// Reserved words come back from KeywordKind as the token kind itself; the others only set AExID.
struct TKeyword {
  std::u16string_view Word;
  TptTokenKind Kind;
  bool Reserved;
};

// R(And) becomes TKeyword{u"And", ptAnd, true}: the word is stringized and given the u prefix. DS
// gives the spelling and the kind apart.
#define R(W) TKeyword{u## #W, pt##W, true}
#define D(W) TKeyword{u## #W, pt##W, false}
#define DS(S, K) TKeyword{S, K, false}
// "strict", "sealed" and "unsafe" are directives, not reserved words: they only
// modify where the grammar expects them ("strict private", "class sealed",
// "[unsafe]"), and code may use them as names.
constexpr TKeyword CKeywords[] = {
    R(And), R(Array), R(As), R(Asm), R(Begin), R(Case), R(Class), R(Const), R(Constructor),
    R(Destructor), R(Dispinterface), R(Div), R(Do), R(Downto), R(Else), R(End), R(Except),
    R(Exports), R(File), R(Finalization), R(Finally), R(For), R(Function), R(Goto), R(If),
    R(Implementation), R(In), R(Inherited), R(Initialization), R(Inline), R(Interface), R(Is),
    R(Label), R(Library), R(Mod), R(Nil), R(Not), R(Object), R(Of), R(Or), R(Packed),
    R(Procedure), R(Program), R(Property), R(Raise), R(Record), R(Repeat), R(Resourcestring),
    R(Set), R(Shl), R(Shr), R(String), R(Then), R(Threadvar), R(To), R(Try),
    R(Type), R(Unit), R(Until), R(Uses), R(Var), R(While), R(With), R(Xor),
    D(Abort), D(Absolute), D(Abstract), D(Add), D(AnsiString), D(Assembler), D(At), D(Automated),
    D(Boolean), D(Break), D(Byte), D(ByteBool), D(Cardinal), D(Cdecl), D(Char), D(Comp),
    D(Contains), D(Continue), D(Currency), D(Default), D(Delayed), D(Deprecated), D(Dispid),
    D(Double), D(DWORD), D(Dynamic), D(Exit), DS(u"experimental", ptExperimental), D(Export),
    D(Extended), D(External), D(Far), D(Final), D(Forward), D(Halt), D(Helper), D(Implements),
    D(Index), D(Int64), D(Integer), DS(u"local", ptLocal), D(LongBool), D(Longint), D(Longword),
    D(Message), D(Name), D(Near), D(Nodefault), D(OleVariant), D(On), D(Operator), D(Out),
    D(Overload), D(Override), D(Package), D(Pascal), D(PChar), D(Platform), D(Private),
    D(Protected), D(Public), D(Published), D(Read), D(Readonly), D(Real), D(Real48), D(Reference),
    D(Register), D(Reintroduce), D(Remove), D(Requires), D(Resident), DS(u"Runerror", ptRunError),
    DS(u"Safecall", ptSafeCall), D(Sealed), D(Shortint), D(ShortString), D(Single), D(Smallint),
    D(Static), D(Stdcall), D(Stored), D(Strict), D(Stringresource), DS(u"unimplemented", ptUnimplemented),
    D(Unsafe), D(Varargs),
    D(Variant), D(Virtual), D(WideChar), D(WideString), D(Word), D(WordBool), D(Write),
    D(Writeonly),
};
#undef R
#undef D
#undef DS
// Counts the entries, so adding or dropping a keyword must be matched here.
static_assert(std::size(CKeywords) == 159);

// Both cases of a letter have the same value, so the hash ignores case. Digits add 0, so Int32 and
// Int64 share a bucket and only KeyComp tells them apart. "Stringresource" sums to 191, the last
// bucket.
int WordHash(std::u16string_view AWord) {
  int Sum = 0;
  for (char16_t C : AWord)
    Sum += LetterValue(C);
  return Sum;
}

using TBuckets = std::array<std::vector<TKeyword>, CKeywordBuckets>;

const TBuckets& Buckets() {
  static const TBuckets Table = [] {
    TBuckets T;
    for (const TKeyword& K : CKeywords)
      T[WordHash(K.Word)].push_back(K);
    return T;
  }();
  return Table;
}
// Built at load time for the same reason as GCharClassesInit.
[[maybe_unused]] const TBuckets& GBucketsInit = Buckets();

// Letters compare ignoring case; digits must match exactly (so Int32 is no Int64).
bool KeyComp(std::u16string_view AIdent, std::u16string_view AWord) {
  if (AIdent.size() != AWord.size())
    return false;
  for (std::size_t I = 0; I < AIdent.size(); ++I) {
    char16_t A = AIdent[I], B = AWord[I];
    // Every keyword is ASCII, so an identifier with any unit of 128 or above can never match.
    if (A >= 128)
      return false;
    if (AsciiUpper(A) != AsciiUpper(B))
      return false;
  }
  return true;
}

} // namespace

std::u16string TokenName(TptTokenKind AKind) {
  // An out-of-range kind, ptTokenKindCount included, yields an empty string.
  if (AKind >= ptTokenKindCount)
    return {};
  return Widen(CTokenNames[AKind]);
}

std::u16string ParseErrorName(TpqParseError AError) {
  if (AError >= ParseErrorCount)
    return {};
  return Widen(CParseErrorNames[AError]);
}

bool IsUnicodeLetter(char16_t AChar) {
  // 0x00E9 reads bit 41 of word 3.
  return (CharClasses().Letter[AChar >> 6] >> (AChar & 63)) & 1;
}

bool IsUnicodeDigit(char16_t AChar) {
  return (CharClasses().Digit[AChar >> 6] >> (AChar & 63)) & 1;
}

TptTokenKind KeywordKind(std::u16string_view AIdent, int AHash, TptTokenKind& AExID) {
  // Non-ASCII letters add their own code, so an identifier's sum can pass 191; such a hash names
  // no bucket and is an identifier.
  if (AHash < 0 || AHash >= CKeywordBuckets)
    return ptIdentifier;
  // The first entry in the bucket that matches decides the result.
  for (const TKeyword& K : Buckets()[AHash]) {
    if (!KeyComp(AIdent, K.Word))
      continue;
    // Inline is reserved, yet it is also reported through AExID, unlike every other reserved word.
    if (K.Kind == ptInline) {
      AExID = ptInline;
      return ptInline;
    }
    if (K.Reserved)
      return K.Kind;
    // A directive word stays an identifier to the parser; its kind travels only in AExID.
    AExID = K.Kind;
    return ptIdentifier;
  }
  return ptIdentifier;
}

} // namespace iw::pascal
