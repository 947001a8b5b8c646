// The compiler's own types in {$IF}; see CompilerTypes.h.
#include "pascal/CompilerTypes.h"

#include "pascal/AsciiCase.h"
#include "pascal/CompilerDefines.h"
#include "pascal/CompilerSwitches.h"

#include <algorithm>

namespace iw::pascal {

namespace {

// How a type's size is found: fixed, or as the target or the mode decides it.
enum class TSize { Fixed, Pointer, Extended, Variant, Method, Integer, Char, Handle };

// One row of the table below: the type's name, how its size is found, the byte count used only
// when Kind is Fixed (0 otherwise, replaced in CompilerTypeFacts), and which rule gives its High.
struct TTypeRow {
  std::u16string_view Name;
  TSize Kind;
  int Bytes;  // for Fixed
  // None means the type has no High (pointers, reals, strings, records). Signed and Unsigned
  // compute High from the size found for the target. One, Bool, Ucs4 and Short give fixed values.
  enum THigh { None, Signed, Unsigned, One, Bool, Ucs4, Short } High;
};

using enum TSize;
// Short aliases keep the table rows narrow; the other High kinds stay qualified.
constexpr auto N = TTypeRow::None, S = TTypeRow::Signed, U = TTypeRow::Unsigned;

// The System unit's types as Free Pascal 3.2.2 sizes them. High keeps the sign the
// compiler gives it («not High(Word) > 0»); the Boolean types' is 1, and that of
// ByteBool to QWordBool is Int64's.
// clang-format off
constexpr TTypeRow CTypes[] = {
    {u"Byte", Fixed, 1, U},           {u"ShortInt", Fixed, 1, S},      {u"SmallInt", Fixed, 2, S},
    {u"Word", Fixed, 2, U},           {u"LongInt", Fixed, 4, S},       {u"LongWord", Fixed, 4, U},
    {u"Cardinal", Fixed, 4, U},       {u"DWord", Fixed, 4, U},         {u"Int64", Fixed, 8, S},
    {u"QWord", Fixed, 8, U},          {u"UInt64", Fixed, 8, U},        {u"Int8", Fixed, 1, S},
    {u"UInt8", Fixed, 1, U},          {u"Int16", Fixed, 2, S},         {u"UInt16", Fixed, 2, U},
    {u"Int32", Fixed, 4, S},          {u"UInt32", Fixed, 4, U},        {u"HRESULT", Fixed, 4, S},
    {u"AnsiChar", Fixed, 1, U},       {u"WideChar", Fixed, 2, U},      {u"UnicodeChar", Fixed, 2, U},
    {u"UCS4Char", Fixed, 4, TTypeRow::Ucs4},
    {u"Boolean", Fixed, 1, TTypeRow::One},     {u"Boolean8", Fixed, 1, TTypeRow::One},
    {u"Boolean16", Fixed, 2, TTypeRow::One},   {u"Boolean32", Fixed, 4, TTypeRow::One},
    {u"Boolean64", Fixed, 8, TTypeRow::One},   {u"ByteBool", Fixed, 1, TTypeRow::Bool},
    {u"WordBool", Fixed, 2, TTypeRow::Bool},   {u"LongBool", Fixed, 4, TTypeRow::Bool},
    {u"QWordBool", Fixed, 8, TTypeRow::Bool},
    {u"NativeInt", Pointer, 0, S},    {u"NativeUInt", Pointer, 0, U},  {u"PtrInt", Pointer, 0, S},
    {u"PtrUInt", Pointer, 0, U},      {u"SizeInt", Pointer, 0, S},     {u"SizeUInt", Pointer, 0, U},
    {u"ValSInt", Pointer, 0, S},      {u"ValUInt", Pointer, 0, U},     {u"CodePtrInt", Pointer, 0, S},
    {u"CodePtrUInt", Pointer, 0, U},
    {u"Pointer", Pointer, 0, N},      {u"CodePointer", Pointer, 0, N}, {u"PChar", Pointer, 0, N},
    {u"PAnsiChar", Pointer, 0, N},    {u"PWideChar", Pointer, 0, N},   {u"AnsiString", Pointer, 0, N},
    {u"WideString", Pointer, 0, N},   {u"UnicodeString", Pointer, 0, N}, {u"RawByteString", Pointer, 0, N},
    {u"UTF8String", Pointer, 0, N},   {u"TObject", Pointer, 0, N},     {u"TClass", Pointer, 0, N},
    {u"IInterface", Pointer, 0, N},   {u"IUnknown", Pointer, 0, N},
    {u"Single", Fixed, 4, N},         {u"Double", Fixed, 8, N},        {u"Real", Fixed, 8, N},
    {u"Comp", Fixed, 8, N},           {u"Currency", Fixed, 8, N},      {u"TDateTime", Fixed, 8, N},
    {u"TGUID", Fixed, 16, N},         {u"ShortString", Fixed, 256, TTypeRow::Short},
    {u"Extended", Extended, 0, N},    {u"ValReal", Extended, 0, N},
    {u"Variant", Variant, 0, N},      {u"OleVariant", Variant, 0, N},  {u"TMethod", Method, 0, N},
    {u"Integer", Integer, 0, S},      {u"Char", Char, 0, U},           {u"THandle", Handle, 0, S},
};
// clang-format on

bool Names(const TCompilerDefines& ATarget, std::u16string_view AName) {
  // True when any of the target's defines matches AName, ignoring ASCII case.
  return std::any_of(ATarget.Names.begin(), ATarget.Names.end(),
                     [AName](std::u16string_view D) { return SameTextAscii(D, AName); });
}

TConditionInt HighOf(int ABytes, bool ASigned) {
  // All ones across the type's bytes. Eight bytes take the full mask directly, because shifting a
  // 64-bit one by 64 is undefined in C++.
  const std::uint64_t Bits = ABytes >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * ABytes)) - 1;
  // A signed type drops the top bit, e.g. 2 signed bytes: 0xFFFF >> 1 = 32767, while 2 unsigned
  // bytes give 65535.
  return {ASigned ? Bits >> 1 : Bits, ASigned};
}

}  // namespace

// Finds the row by name ignoring ASCII case, then fixes the size by the row's Kind from the target
// and mode, then derives High from that resolved size, so High always matches SizeOf.
std::optional<TTypeFacts> CompilerTypeFacts(const TCompilerDefines& ATarget, const TCompilerSwitches& AMode,
                                            std::u16string_view AName, bool ASystem) {
  const auto Row = std::find_if(std::begin(CTypes), std::end(CTypes),
                                [AName](const TTypeRow& R) { return SameTextAscii(R.Name, AName); });
  if (Row == std::end(CTypes)) return std::nullopt;
  // Either define makes every pointer-sized type 8 bytes; without both, it is 4.
  const int PointerBytes = Names(ATarget, u"CPU64") || Names(ATarget, u"WIN64") ? 8 : 4;
  // The sign comes from the row, except THandle, whose sign the target decides below.
  bool Signed = Row->High == S;
  int Bytes = Row->Bytes;
  switch (Row->Kind) {
    case Fixed:
      break;
    case Pointer:
      Bytes = PointerBytes;
      break;
    case Extended:
      Bytes = Names(ATarget, u"FPC_HAS_TYPE_EXTENDED") ? 10 : 8;
      break;
    case Variant:
      Bytes = 8 + 2 * PointerBytes;
      break;
    case Method:
      Bytes = 2 * PointerBytes;
      break;
    case Integer:  // a mode's LongInt Integer is another unit's
      // In objfpc, Integer gives 4 bytes and High 2147483647, but System.Integer (ASystem) stays 2
      // bytes with High 32767.
      Bytes = AMode.IntegerIsLongInt() && !ASystem ? 4 : 2;
      break;
    case Char:
      // Char's row is Unsigned, so with unicode strings its High is 65535; otherwise 255.
      Bytes = AMode.UnicodeStrings() ? 2 : 1;
      break;
    case Handle:
      // On UNIX, THandle is a signed 4-byte LongInt. Elsewhere it is unsigned and pointer-sized,
      // e.g. High 0xFFFFFFFFFFFFFFFF on a CPU64 target.
      Signed = Names(ATarget, u"UNIX");
      Bytes = Signed ? 4 : PointerBytes;
      break;
  }
  // High stays empty unless the row's High kind sets it below.
  TTypeFacts Facts{Bytes, std::nullopt};
  switch (Row->High) {
    case TTypeRow::None:
      break;
    case TTypeRow::Signed:
    case TTypeRow::Unsigned:
      // Uses the resolved Bytes and Signed, so NativeInt on an 8-byte target gives
      // 9223372036854775807.
      Facts.High = HighOf(Bytes, Signed);
      break;
    case TTypeRow::One:
      // Boolean types report High 1 as a signed value.
      Facts.High = TConditionInt{1, true};
      break;
    case TTypeRow::Bool:  // the compiler's highest value of these is Int64's
      Facts.High = HighOf(8, true);
      break;
    case TTypeRow::Ucs4:
      // UCS4Char reports the highest Unicode code point, not the highest value of its 4 bytes.
      Facts.High = TConditionInt{0x10FFFF, true};
      break;
    case TTypeRow::Short:
      // ShortString's High is its 255-character limit, one less than its 256-byte size.
      Facts.High = TConditionInt{255, true};
      break;
  }
  return Facts;
}

}  // namespace iw::pascal
