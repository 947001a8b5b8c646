// The condition of {$IF} and {$ELSEIF}; see Condition.h.
#include "pascal/Condition.h"

#include "pascal/AsciiCase.h"
#include "pascal/TokenKind.h"

#include <bitset>
#include <cmath>
#include <limits>

namespace iw::pascal {

namespace {

using TWide = __int128;  // holds every value of Int64 and of QWord

constexpr TWide CInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr TWide CInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr TWide CQWordMax = std::numeric_limits<std::uint64_t>::max();

TWide Wide(TConditionInt AValue) {
  return AValue.Signed ? TWide(static_cast<std::int64_t>(AValue.Bits)) : TWide(AValue.Bits);
}

// The compiler's rule for a computed integer: Int64 where it fits, else QWord,
// else it overflows.
std::optional<TConditionInt> FromWide(TWide AValue) {
  if (AValue >= CInt64Min && AValue <= CInt64Max)
    return TConditionInt{static_cast<std::uint64_t>(AValue), true};
  if (AValue > CInt64Max && AValue <= CQWordMax)
    return TConditionInt{static_cast<std::uint64_t>(AValue), false};
  return std::nullopt;
}

int DigitValue(char16_t C) {
  if (C >= u'0' && C <= u'9') return C - u'0';
  if (C >= u'a' && C <= u'f') return C - u'a' + 10;
  if (C >= u'A' && C <= u'F') return C - u'A' + 10;
  return 99;
}

// An operand's value. None: a name nothing here gives a value (see Condition.h).
// Text: the compiler gives every quoted text of a condition the same value, so
// text carries none.
struct TValue {
  enum TKind { vkBool, vkInt, vkReal, vkText, vkSet, vkNone } Kind = vkNone;
  TConditionInt Int;  // vkBool (0 or 1) and vkInt
  long double Real = 0;
  std::bitset<256> Set;

  static TValue Of(TKind AKind) {
    TValue V;
    V.Kind = AKind;
    return V;
  }
  // The compiler keeps a Boolean as a QWord 0 or 1 («TRUE shl 63 > 0»).
  static TValue OfBool(bool AValue) { return OfInt({AValue ? 1u : 0u, false}, vkBool); }
  static TValue OfInt(TConditionInt AValue, TKind AKind = vkInt) {
    TValue V = Of(AKind);
    V.Int = AValue;
    return V;
  }
  static TValue OfReal(long double AValue) {
    TValue V = Of(vkReal);
    V.Real = AValue;
    return V;
  }
  bool Ordinal() const { return Kind == vkBool || Kind == vkInt; }
  bool Numeric() const { return Ordinal() || Kind == vkReal; }
  // A truth value: a Boolean, or an integer that is 0 or 1.
  bool IsBoolean() const { return Kind == vkBool || (Kind == vkInt && (Int.Bits == 0 || Int.Bits == 1)); }
  bool AsBool() const { return Int.Bits != 0; }
  long double AsReal() const { return Kind == vkReal ? Real : static_cast<long double>(Wide(Int)); }
};

// The integer or real number a text spells, read as the compiler reads a number:
// blanks, a sign, then $hex, %binary, &octal, 0x hex or decimal digits (Int64,
// else QWord; other bases keep 64 bits and wrap), else a decimal real.
std::optional<TValue> ReadNumberText(std::u16string_view AText) {
  std::size_t At = 0;
  while (At < AText.size() && (AText[At] == u' ' || AText[At] == u'\t')) ++At;
  const std::size_t SignAt = At;
  bool Negative = false;
  if (At < AText.size() && (AText[At] == u'+' || AText[At] == u'-')) Negative = AText[At++] == u'-';
  int Base = 10;
  if (At < AText.size()) {
    if (AText[At] == u'$') {
      Base = 16;
    } else if (AText[At] == u'%') {
      Base = 2;
    } else if (AText[At] == u'&') {
      Base = 8;
    } else if (AText[At] == u'0' && At + 1 < AText.size() &&
               (AText[At + 1] == u'x' || AText[At + 1] == u'X')) {
      Base = 16;
      ++At;
    }
    if (Base != 10) ++At;
  }
  const std::size_t DigitsAt = At;
  TWide Magnitude = 0;
  bool Fits = true;
  for (; At < AText.size(); ++At) {
    const int Digit = DigitValue(AText[At]);
    if (Digit >= Base) break;
    Magnitude = Magnitude * Base + Digit;
    if (Magnitude > CQWordMax) {
      Fits = false;
      Magnitude = 0;
    }
  }
  if (At == AText.size() && At > DigitsAt && Fits) {
    if (Base != 10) {
      // 64 bits, read as an Int64.
      const auto Bits = static_cast<std::uint64_t>(Magnitude);
      return TValue::OfInt({Negative ? ~Bits + 1 : Bits, true});
    }
    const TWide Value = Negative ? -Magnitude : Magnitude;
    if (Value >= CInt64Min && Value <= CInt64Max)
      return TValue::OfInt({static_cast<std::uint64_t>(Value), true});
    if (!Negative) return TValue::OfInt({static_cast<std::uint64_t>(Value), false});
  }
  if (Base != 10) return std::nullopt;
  // A decimal real: digits, a point and digits, an exponent with a sign.
  At = SignAt + (Negative || (SignAt < AText.size() && AText[SignAt] == u'+') ? 1 : 0);
  std::string Narrow = Negative ? "-" : "";
  auto TakeDigits = [&] {
    const std::size_t Start = At;
    while (At < AText.size() && AText[At] >= u'0' && AText[At] <= u'9')
      Narrow += static_cast<char>(AText[At++]);
    return At > Start;
  };
  bool Digits = TakeDigits();
  if (At < AText.size() && AText[At] == u'.') {
    Narrow += '.';
    ++At;
    Digits = TakeDigits() || Digits;
  }
  if (!Digits) return std::nullopt;
  if (At < AText.size() && (AText[At] == u'e' || AText[At] == u'E')) {
    Narrow += 'e';
    ++At;
    if (At < AText.size() && (AText[At] == u'+' || AText[At] == u'-'))
      Narrow += static_cast<char>(AText[At++]);
    if (!TakeDigits()) return std::nullopt;
  }
  if (At != AText.size()) return std::nullopt;
  return TValue::OfReal(std::strtold(Narrow.c_str(), nullptr));
}

enum class TTok {
  End,
  Name,
  Integer,  // the token's text is a number
  Real,
  Text,
  Open,
  Close,
  SetOpen,
  SetClose,
  Comma,
  Dot,
  Equal,
  NotEqual,
  Lower,
  LowerEqual,
  Greater,
  GreaterEqual,
  Plus,
  Minus,
  Star,
  Slash,
};

// The levels of operators, loosest first; Factor is below the last.
enum TLevel { lvCompare, lvAdd, lvMultiply };

class TConditionReader {
 public:
  TConditionReader(std::u16string_view AText, const IConditionNames& ANames) : FText(AText), FNames(ANames) {
    Advance();
  }

  bool Evaluate() {
    const TValue Value = SubExpression(lvCompare, true);
    // What follows a complete condition is passed over.
    return !FFailed && Value.IsBoolean() && Value.AsBool();
  }

 private:
  void Advance();
  void ReadNumberToken();
  bool AtWord(std::u16string_view AWord) const { return FTok == TTok::Name && SameTextAscii(FWord, AWord); }
  // The condition cannot be read, or the compiler rejects it: false, and nothing
  // more is read.
  TValue Fail() {
    FFailed = true;
    FTok = TTok::End;
    return {};
  }
  void Expect(TTok AKind) {
    if (FTok == AKind)
      Advance();
    else
      Fail();
  }
  std::u16string_view ExpectName() {
    const std::u16string_view Name = FWord;
    Expect(TTok::Name);
    return Name;
  }
  std::optional<int> OperatorAt(TLevel ALevel) const;

  TValue SubExpression(TLevel ALevel, bool AEval);
  TValue Operand(TLevel ALevel, bool AEval) {
    return ALevel == lvMultiply ? Factor(AEval) : SubExpression(TLevel(ALevel + 1), AEval);
  }
  TValue Apply(int AOperator, const TValue& ALeft, const TValue& ARight);
  TValue Factor(bool AEval);
  TValue NameFactor(bool AEval);
  TValue TypeFactor(bool AHigh, bool AEval);
  TValue SetFactor(bool AEval);
  TValue NameValue(std::u16string_view AName);

  std::u16string_view FText;
  const IConditionNames& FNames;
  std::size_t FAt = 0;
  TTok FTok = TTok::End;
  std::u16string_view FWord;  // the token's text
  int FDepth = 0;
  bool FFailed = false;
};

void TConditionReader::Advance() {
  while (FAt < FText.size() && FText[FAt] <= 32) ++FAt;
  if (FAt >= FText.size()) {
    FTok = TTok::End;
    return;
  }
  const std::size_t Start = FAt;
  const char16_t C = FText[FAt];
  const char16_t Next = FAt + 1 < FText.size() ? FText[FAt + 1] : u'\0';
  if (IsIdentStart(C)) {
    while (FAt < FText.size() && IsIdentChar(FText[FAt])) ++FAt;
    FTok = TTok::Name;
    FWord = FText.substr(Start, FAt - Start);
    return;
  }
  if (C == u'&' && !(Next >= u'0' && Next <= u'7') && IsIdentChar(Next)) {
    // An escaped word ("&begin") is a name.
    for (++FAt; FAt < FText.size() && IsIdentChar(FText[FAt]);) ++FAt;
    FTok = TTok::Name;
    FWord = FText.substr(Start + 1, FAt - Start - 1);
    return;
  }
  if ((C >= u'0' && C <= u'9') || C == u'$' || C == u'%' || C == u'&') {
    ReadNumberToken();
    return;
  }
  if (C == u'\'') {
    // Quoted text, a doubled quote standing for one.
    for (++FAt;; ++FAt) {
      if (FAt >= FText.size() || FText[FAt] == 10 || FText[FAt] == 13) {
        Fail();
        return;
      }
      if (FText[FAt] == u'\'') {
        if (FAt + 1 < FText.size() && FText[FAt + 1] == u'\'') {
          ++FAt;
          continue;
        }
        ++FAt;
        break;
      }
    }
    FTok = TTok::Text;
    return;
  }
  ++FAt;
  switch (C) {
    case u'(':
      FTok = TTok::Open;
      break;
    case u')':
      FTok = TTok::Close;
      break;
    case u'[':
      FTok = TTok::SetOpen;
      break;
    case u']':
      FTok = TTok::SetClose;
      break;
    case u',':
      FTok = TTok::Comma;
      break;
    case u'.':
      FTok = TTok::Dot;
      break;
    case u'=':
      FTok = TTok::Equal;
      break;
    case u'+':
      FTok = TTok::Plus;
      break;
    case u'-':
      FTok = TTok::Minus;
      break;
    case u'*':
      FTok = TTok::Star;
      break;
    case u'/':
      FTok = TTok::Slash;
      break;
    case u'<':
      FTok = Next == u'>' ? TTok::NotEqual : Next == u'=' ? TTok::LowerEqual : TTok::Lower;
      FAt += FTok == TTok::Lower ? 0 : 1;
      break;
    case u'>':
      FTok = Next == u'=' ? TTok::GreaterEqual : TTok::Greater;
      FAt += FTok == TTok::Greater ? 0 : 1;
      break;
    default:
      // A character no condition holds.
      Fail();
      break;
  }
}

// Digits of the base the prefix gives; a decimal number may go on with a point
// and digits and an exponent, which makes it a real.
void TConditionReader::ReadNumberToken() {
  const std::size_t Start = FAt;
  const char16_t Prefix = FText[FAt];
  const int Base = Prefix == u'$' ? 16 : Prefix == u'%' ? 2 : Prefix == u'&' ? 8 : 10;
  if (Base != 10) ++FAt;
  auto Digits = [&](int ABase) {
    const std::size_t From = FAt;
    while (FAt < FText.size() && DigitValue(FText[FAt]) < ABase) ++FAt;
    return FAt > From;
  };
  Digits(Base);
  FTok = TTok::Integer;
  if (Base == 10 && FAt < FText.size() && (FText[FAt] == u'.' || FText[FAt] == u'e' || FText[FAt] == u'E')) {
    FTok = TTok::Real;
    if (FText[FAt] == u'.') {
      ++FAt;
      if (!Digits(10)) {
        Fail();
        return;
      }
    }
    if (FAt < FText.size() && (FText[FAt] == u'e' || FText[FAt] == u'E')) {
      ++FAt;
      if (FAt < FText.size() && (FText[FAt] == u'+' || FText[FAt] == u'-')) ++FAt;
      if (!Digits(10)) {
        Fail();
        return;
      }
    }
  }
  FWord = FText.substr(Start, FAt - Start);
}

// The operators of a level: 0-5 comparisons, 6 IN; 10 +, 11 -, 12 OR, 13 XOR;
// 20 *, 21 /, 22 AND, 23 DIV, 24 MOD, 25 SHL, 26 SHR.
enum TOperator {
  opEqual,
  opNotEqual,
  opLower,
  opLowerEqual,
  opGreater,
  opGreaterEqual,
  opIn,
  opPlus = 10,
  opMinus,
  opOr,
  opXor,
  opStar = 20,
  opSlash,
  opAnd,
  opDiv,
  opMod,
  opShl,
  opShr
};

// A comparison of two integers or two reals; none for the other operators.
template <class T>
std::optional<bool> Comparison(int AOperator, const T& A, const T& B) {
  switch (AOperator) {
    case opEqual:
      return A == B;
    case opNotEqual:
      return A != B;
    case opLower:
      return A < B;
    case opLowerEqual:
      return A <= B;
    case opGreater:
      return A > B;
    case opGreaterEqual:
      return A >= B;
    default:
      return std::nullopt;
  }
}

std::optional<int> TConditionReader::OperatorAt(TLevel ALevel) const {
  switch (ALevel) {
    case lvCompare:
      switch (FTok) {
        case TTok::Equal:
          return opEqual;
        case TTok::NotEqual:
          return opNotEqual;
        case TTok::Lower:
          return opLower;
        case TTok::LowerEqual:
          return opLowerEqual;
        case TTok::Greater:
          return opGreater;
        case TTok::GreaterEqual:
          return opGreaterEqual;
        default:
          if (AtWord(u"IN")) return opIn;
          return std::nullopt;
      }
    case lvAdd:
      if (FTok == TTok::Plus) return opPlus;
      if (FTok == TTok::Minus) return opMinus;
      if (AtWord(u"OR")) return opOr;
      if (AtWord(u"XOR")) return opXor;
      return std::nullopt;
    case lvMultiply:
      if (FTok == TTok::Star) return opStar;
      if (FTok == TTok::Slash) return opSlash;
      if (AtWord(u"AND")) return opAnd;
      if (AtWord(u"DIV")) return opDiv;
      if (AtWord(u"MOD")) return opMod;
      if (AtWord(u"SHL")) return opShl;
      if (AtWord(u"SHR")) return opShr;
      return std::nullopt;
  }
  return std::nullopt;
}

TValue TConditionReader::SubExpression(TLevel ALevel, bool AEval) {
  TValue Left = Operand(ALevel, AEval);
  while (const std::optional<int> Op = OperatorAt(ALevel)) {
    Advance();
    // OR after TRUE and AND after FALSE are settled: the right operand is only read.
    if ((*Op == opOr && Left.IsBoolean() && Left.AsBool()) ||
        (*Op == opAnd && Left.IsBoolean() && !Left.AsBool())) {
      Operand(ALevel, false);
      Left = TValue::OfBool(*Op == opOr);
      continue;
    }
    const TValue Right = Operand(ALevel, AEval);
    if (FFailed) return {};
    Left = AEval ? Apply(*Op, Left, Right) : TValue::OfBool(false);
  }
  return Left;
}

TValue TConditionReader::Apply(int AOperator, const TValue& ALeft, const TValue& ARight) {
  const bool None = ALeft.Kind == TValue::vkNone || ARight.Kind == TValue::vkNone;
  if (AOperator == opIn) {
    if (None) return TValue::OfBool(false);
    if (ARight.Kind != TValue::vkSet || !ALeft.Ordinal()) return Fail();
    const TWide Element = Wide(ALeft.Int);
    return TValue::OfBool(Element >= 0 && Element < 256 &&
                          ARight.Set.test(static_cast<std::size_t>(Element)));
  }
  if (AOperator == opOr || AOperator == opXor || AOperator == opAnd) {
    // Logic on a truth value, bits on other integers.
    if (ALeft.IsBoolean()) {
      if (!ARight.IsBoolean()) return Fail();
      const bool A = ALeft.AsBool(), B = ARight.AsBool();
      return TValue::OfBool(AOperator == opOr ? A || B : AOperator == opAnd ? A && B : A != B);
    }
    if (!ALeft.Ordinal() || !ARight.Ordinal()) return Fail();
    const std::uint64_t A = ALeft.Int.Bits, B = ARight.Int.Bits;
    return TValue::OfInt({AOperator == opOr    ? A | B
                          : AOperator == opAnd ? A & B
                                               : A ^ B,
                          ALeft.Int.Signed || ARight.Int.Signed});
  }
  const bool Compare = AOperator <= opGreaterEqual;
  if (None) return Compare ? TValue::OfBool(false) : TValue{};
  const bool Texts = ALeft.Kind == TValue::vkText && ARight.Kind == TValue::vkText;
  if (!Texts && !(ALeft.Numeric() && ARight.Numeric())) return Fail();
  if (Texts) {
    // Every quoted text is the same text.
    switch (AOperator) {
      case opEqual:
      case opLowerEqual:
      case opGreaterEqual:
        return TValue::OfBool(true);
      case opNotEqual:
      case opLower:
      case opGreater:
        return TValue::OfBool(false);
      case opPlus:
        return ALeft;
      default:
        return Fail();
    }
  }
  if (ALeft.Ordinal() && ARight.Ordinal() && AOperator != opSlash) {
    const TWide A = Wide(ALeft.Int), B = Wide(ARight.Int);
    if (const std::optional<bool> Compared = Comparison(AOperator, A, B)) return TValue::OfBool(*Compared);
    switch (AOperator) {
      case opShl:
      case opShr: {
        // The processor's shift: by the count's low six bits.
        const unsigned Count = static_cast<unsigned>(ARight.Int.Bits & 63);
        const std::uint64_t Bits = AOperator == opShl ? ALeft.Int.Bits << Count : ALeft.Int.Bits >> Count;
        return TValue::OfInt({Bits, ALeft.Int.Signed});
      }
      default:
        break;
    }
    // Products and quotients are QWords unless their sign is negative; a
    // remainder keeps the dividend's sign.
    const TWide MagA = A < 0 ? -A : A, MagB = B < 0 ? -B : B;
    const bool Negative = (A < 0) != (B < 0);
    TWide Result = 0;
    bool Unsigned = false;
    switch (AOperator) {
      case opPlus:
        Result = A + B;
        break;
      case opMinus:
        Result = A - B;
        break;
      case opStar:
      case opDiv: {
        if (AOperator == opStar ? MagB != 0 && MagA > CQWordMax / MagB : MagB == 0) return Fail();
        const TWide Magnitude = AOperator == opStar ? MagA * MagB : MagA / MagB;
        if (Negative && Magnitude > CInt64Max) return Fail();
        Result = Negative ? -Magnitude : Magnitude;
        Unsigned = !Negative;
        break;
      }
      case opMod:
        if (MagB == 0) return Fail();
        Result = A < 0 ? -(MagA % MagB) : MagA % MagB;
        Unsigned = A >= 0;
        break;
      default:
        return Fail();
    }
    if (Unsigned) return TValue::OfInt({static_cast<std::uint64_t>(Result), false});
    const std::optional<TConditionInt> Int = FromWide(Result);
    if (!Int) return Fail();  // it overflows
    return TValue::OfInt(*Int);
  }
  // Reals: comparisons and the four operations.
  const long double A = ALeft.AsReal(), B = ARight.AsReal();
  if (const std::optional<bool> Compared = Comparison(AOperator, A, B)) return TValue::OfBool(*Compared);
  switch (AOperator) {
    case opPlus:
      return TValue::OfReal(A + B);
    case opMinus:
      return TValue::OfReal(A - B);
    case opStar:
      return TValue::OfReal(A * B);
    case opSlash:
      if (B == 0) {
        // What the processor gives: an infinity, or no number for 0 / 0.
        if (A == 0 || std::isnan(A)) return TValue::OfReal(std::numeric_limits<long double>::quiet_NaN());
        return TValue::OfReal((A > 0) != std::signbit(B) ? std::numeric_limits<long double>::infinity()
                                                         : -std::numeric_limits<long double>::infinity());
      }
      return TValue::OfReal(A / B);
    default:
      return Fail();  // DIV, MOD, SHL, SHR on a real
  }
}

TValue TConditionReader::Factor(bool AEval) {
  if (++FDepth > CMaxConditionDepth) return Fail();
  TValue Value;
  switch (FTok) {
    case TTok::Name:
      Value = NameFactor(AEval);
      break;
    case TTok::Open:
      Advance();
      Value = SubExpression(lvCompare, AEval);
      Expect(TTok::Close);
      break;
    case TTok::SetOpen:
      Value = SetFactor(AEval);
      break;
    case TTok::Integer:
    case TTok::Real: {
      const std::optional<TValue> Number = ReadNumberText(FWord);
      if (!Number) {
        Value = Fail();
        break;
      }
      Value = *Number;
      Advance();
      break;
    }
    case TTok::Text:
      Value = TValue::Of(TValue::vkText);
      Advance();
      break;
    default:
      Value = Fail();
      break;
  }
  --FDepth;
  return Value;
}

TValue TConditionReader::NameFactor(bool AEval) {
  if (AtWord(u"NOT")) {
    Advance();
    const TValue Value = Factor(AEval);
    if (!AEval || FFailed) return TValue::OfBool(false);
    if (Value.IsBoolean()) return TValue::OfBool(!Value.AsBool());
    if (Value.Kind == TValue::vkInt) return TValue::OfInt({~Value.Int.Bits, Value.Int.Signed});
    return Fail();
  }
  if (AtWord(u"TRUE") || AtWord(u"FALSE")) {
    const bool True = AtWord(u"TRUE");
    Advance();
    return TValue::OfBool(True);
  }
  if (AtWord(u"DEFINED") || AtWord(u"UNDEFINED")) {
    const bool Undefined = AtWord(u"UNDEFINED");
    Advance();
    const bool Bracket = FTok == TTok::Open;
    if (Bracket) Advance();
    const std::u16string_view Name = ExpectName();
    if (Bracket) Expect(TTok::Close);
    return TValue::OfBool(FNames.IsDefined(Name) != Undefined);
  }
  if (AtWord(u"DECLARED")) {
    Advance();
    Expect(TTok::Open);
    ExpectName();
    while (FTok == TTok::Dot) {
      Advance();
      ExpectName();
    }
    Expect(TTok::Close);
    return TValue::OfBool(false);
  }
  if (AtWord(u"SIZEOF") || AtWord(u"HIGH")) return TypeFactor(AtWord(u"HIGH"), AEval);
  if (AtWord(u"ORD")) {
    Advance();
    Expect(TTok::Open);
    const TValue Value = Factor(AEval);
    Expect(TTok::Close);
    if (!AEval || Value.Kind == TValue::vkNone) return AEval ? Value : TValue::OfInt({});
    if (!Value.Ordinal()) return Fail();
    // The compiler keeps an ordinal in 32 bits here.
    const auto Low = static_cast<std::int32_t>(static_cast<std::uint32_t>(Value.Int.Bits));
    return TValue::OfInt({static_cast<std::uint64_t>(static_cast<std::int64_t>(Low)), true});
  }
  const std::u16string_view Name = FWord;
  Advance();
  if (AEval) return NameValue(Name);  // a "(" after it is not read
  // Unread, the compiler passes over a call's one argument.
  if (FTok == TTok::Open) {
    Advance();
    Factor(false);
    Expect(TTok::Close);
  }
  return TValue::OfBool(false);
}

// SIZEOF(T) or HIGH(T) of the compiler's own type T (or System.T).
TValue TConditionReader::TypeFactor(bool AHigh, bool AEval) {
  Advance();
  Expect(TTok::Open);
  std::u16string_view Name = ExpectName();
  bool Qualified = false;
  const bool System = FTok == TTok::Dot && SameTextAscii(Name, u"SYSTEM");
  if (System) {
    Advance();
    Name = ExpectName();
  }
  while (FTok == TTok::Dot) {
    Qualified = true;
    Advance();
    ExpectName();
  }
  Expect(TTok::Close);
  if (!AEval || FFailed) return TValue::OfInt({});
  const std::optional<TTypeFacts> Facts = Qualified ? std::nullopt : FNames.CompilerType(Name, System);
  if (!Facts) return {};  // a type declared in Pascal
  if (!AHigh) return TValue::OfInt({static_cast<std::uint64_t>(Facts->Size), true});
  if (!Facts->High) return Fail();  // not an ordinal type
  return TValue::OfInt(*Facts->High);
}

// [a, b, ...]: integers and names (no ranges); names without a value are left out.
TValue TConditionReader::SetFactor(bool AEval) {
  Advance();
  TValue Set = TValue::Of(TValue::vkSet);
  while (FTok == TTok::Name || FTok == TTok::Integer) {
    const TValue Element = Factor(AEval);
    if (AEval && Element.Kind != TValue::vkNone) {
      if (!Element.Ordinal()) return Fail();
      const TWide Value = Wide(Element.Int);
      if (Value >= 0 && Value < 256) Set.Set.set(static_cast<std::size_t>(Value));
    }
    if (FTok == TTok::Comma) Advance();
  }
  Expect(TTok::SetClose);
  return Set;
}

// A name's value: what its text reads as. A name not defined has none; one
// defined without a number cannot be read.
TValue TConditionReader::NameValue(std::u16string_view AName) {
  if (!FNames.IsDefined(AName)) return {};
  const std::optional<std::u16string> Text = FNames.ValueText(AName);
  if (!Text) return Fail();
  const std::optional<TValue> Number = ReadNumberText(*Text);
  if (!Number) return Fail();
  return *Number;
}

}  // namespace

bool EvaluateCondition(std::u16string_view ACondition, const IConditionNames& ANames) {
  return TConditionReader(ACondition, ANames).Evaluate();
}

std::optional<std::int64_t> ConditionNumber(std::u16string_view AText) {
  const std::optional<TValue> Number = ReadNumberText(AText);
  if (!Number || Number->Kind != TValue::vkInt || !Number->Int.Signed) return std::nullopt;
  return static_cast<std::int64_t>(Number->Int.Bits);
}

}  // namespace iw::pascal
