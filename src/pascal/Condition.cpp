// The condition of {$IF} and {$ELSEIF}; see Condition.h.
#include "pascal/Condition.h"

#include "pascal/AsciiCase.h"
#include "pascal/TokenKind.h"

#include <limits>

namespace iw::pascal {

namespace {

int DigitValue(char16_t C) {
  if (C >= u'0' && C <= u'9') return C - u'0';
  if (C >= u'a' && C <= u'f') return C - u'a' + 10;
  if (C >= u'A' && C <= u'F') return C - u'A' + 10;
  return 99;
}

// Reads a number at AAt ($hex, %binary, &octal or decimal); AAt moves past it.
// None when no digit follows the prefix or the number does not fit.
std::optional<std::int64_t> ReadNumber(std::u16string_view AText, std::size_t& AAt) {
  int Base = 10;
  switch (AText[AAt]) {
    case u'$':
      Base = 16;
      ++AAt;
      break;
    case u'%':
      Base = 2;
      ++AAt;
      break;
    case u'&':
      Base = 8;
      ++AAt;
      break;
    default:
      break;
  }
  const std::size_t Start = AAt;
  std::uint64_t Value = 0;
  bool Fits = true;
  for (; AAt < AText.size(); ++AAt) {
    const int Digit = DigitValue(AText[AAt]);
    if (Digit >= Base) break;
    if (Value > (static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - Digit) / Base)
      Fits = false;
    Value = Value * Base + Digit;
  }
  if (AAt == Start || !Fits) return std::nullopt;
  return static_cast<std::int64_t>(Value);
}

enum class TTok {
  End,
  Name,
  Number,
  Open,
  Close,
  Equal,
  NotEqual,
  Lower,
  LowerEqual,
  Greater,
  GreaterEqual,
  Plus,
  Minus,
  Star,
  Dot,
  Other
};

// An operand's value: a Boolean (0 or 1) or a number. None: a name without a value;
// Bad: an operand that cannot be computed (a division by zero, a name without a
// value in AND, OR or XOR).
struct TValue {
  enum TKind { vkBool, vkInt, vkNone, vkBad } Kind = vkBad;
  std::int64_t Number = 0;  // a Boolean's 0 or 1

  static TValue OfBool(bool AValue) { return {vkBool, AValue ? 1 : 0}; }
  static TValue OfInt(std::int64_t AValue) { return {vkInt, AValue}; }
  bool IsTrue() const { return Kind == vkBool && Number != 0; }
  bool IsFalse() const { return Kind == vkBool && Number == 0; }
  bool Known() const { return Kind == vkBool || Kind == vkInt; }
};

// Wrapping arithmetic, so that no operand makes undefined behaviour.
std::int64_t Wrap(std::uint64_t AValue) {
  return static_cast<std::int64_t>(AValue);
}

class TConditionReader {
 public:
  TConditionReader(std::u16string_view AText, const IConditionNames& ANames) : FText(AText), FNames(ANames) {
    Advance();
  }

  bool Evaluate() {
    const TValue Value = Expression();
    // What follows a complete expression is passed over.
    if (FFailed) return false;
    return Value.Known() && Value.Number != 0;
  }

 private:
  void Advance();
  bool AtWord(std::u16string_view AWord) const { return FTok == TTok::Name && SameTextAscii(FWord, AWord); }
  void Fail() {
    FFailed = true;
    FTok = TTok::End;  // nothing more is read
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

  TValue Expression();
  TValue Simple();
  TValue Term();
  TValue Factor();
  TValue NameFactor();
  void SkipCallArguments();

  std::u16string_view FText;
  const IConditionNames& FNames;
  std::size_t FAt = 0;
  TTok FTok = TTok::End;
  std::u16string_view FWord;
  std::int64_t FNumber = 0;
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
  if ((C >= u'0' && C <= u'9') || C == u'$' || C == u'%' || C == u'&') {
    const std::optional<std::int64_t> Number = ReadNumber(FText, FAt);
    if (!Number) {
      Fail();
      return;
    }
    FTok = TTok::Number;
    FNumber = *Number;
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
    case u'.':
      FTok = TTok::Dot;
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
      FTok = TTok::Other;
      break;
  }
}

// Comparisons, the loosest level.
TValue TConditionReader::Expression() {
  TValue Left = Simple();
  for (;;) {
    const TTok Op = FTok;
    if (Op != TTok::Equal && Op != TTok::NotEqual && Op != TTok::Lower && Op != TTok::LowerEqual &&
        Op != TTok::Greater && Op != TTok::GreaterEqual)
      return Left;
    Advance();
    const TValue Right = Simple();
    if (Left.Kind == TValue::vkBad || Right.Kind == TValue::vkBad) {
      Left = {};
    } else if (Left.Kind == TValue::vkNone || Right.Kind == TValue::vkNone) {
      Left = TValue::OfBool(false);
    } else {
      const std::int64_t A = Left.Number, B = Right.Number;
      bool Holds = false;
      switch (Op) {
        case TTok::Equal:
          Holds = A == B;
          break;
        case TTok::NotEqual:
          Holds = A != B;
          break;
        case TTok::Lower:
          Holds = A < B;
          break;
        case TTok::LowerEqual:
          Holds = A <= B;
          break;
        case TTok::Greater:
          Holds = A > B;
          break;
        default:
          Holds = A >= B;
          break;
      }
      Left = TValue::OfBool(Holds);
    }
  }
}

// AND, OR and XOR: logic on two Booleans, else bitwise on numbers (a Boolean
// counting 0 or 1, as the compiler counts it).
TValue Logic(char AOp, TValue ALeft, TValue ARight) {
  if (!ALeft.Known() || !ARight.Known()) return {};
  const std::int64_t A = ALeft.Number, B = ARight.Number;
  const std::int64_t R = AOp == '&' ? (A & B) : AOp == '|' ? (A | B) : (A ^ B);
  return ALeft.Kind == TValue::vkBool && ARight.Kind == TValue::vkBool ? TValue::OfBool(R != 0)
                                                                       : TValue::OfInt(R);
}

// Arithmetic: a name without a value gives none.
template <class TOp>
TValue Arithmetic(TValue ALeft, TValue ARight, TOp AOp) {
  if (ALeft.Kind == TValue::vkBad || ARight.Kind == TValue::vkBad) return {};
  if (ALeft.Kind == TValue::vkNone || ARight.Kind == TValue::vkNone) return {TValue::vkNone};
  return AOp(ALeft.Number, ARight.Number);
}

// The adding level: OR, XOR, + and -.
TValue TConditionReader::Simple() {
  TValue Left = Term();
  for (;;) {
    const bool Or = AtWord(u"OR"), Xor = AtWord(u"XOR");
    const bool Plus = FTok == TTok::Plus, Minus = FTok == TTok::Minus;
    if (!Or && !Xor && !Plus && !Minus) return Left;
    Advance();
    const TValue Right = Term();
    if (Or && Left.IsTrue()) continue;  // settled by the left operand
    if (Or || Xor)
      Left = Logic(Or ? '|' : '^', Left, Right);
    else
      Left = Arithmetic(Left, Right, [Plus](std::int64_t A, std::int64_t B) {
        const auto UA = static_cast<std::uint64_t>(A), UB = static_cast<std::uint64_t>(B);
        return TValue::OfInt(Wrap(Plus ? UA + UB : UA - UB));
      });
  }
}

// The multiplying level: AND, *, DIV, MOD, SHL and SHR.
TValue TConditionReader::Term() {
  TValue Left = Factor();
  for (;;) {
    enum { opAnd, opMul, opDiv, opMod, opShl, opShr } Op = opAnd;
    if (AtWord(u"AND"))
      Op = opAnd;
    else if (FTok == TTok::Star)
      Op = opMul;
    else if (AtWord(u"DIV"))
      Op = opDiv;
    else if (AtWord(u"MOD"))
      Op = opMod;
    else if (AtWord(u"SHL"))
      Op = opShl;
    else if (AtWord(u"SHR"))
      Op = opShr;
    else
      return Left;
    Advance();
    const TValue Right = Factor();
    if (Op == opAnd) {
      if (!Left.IsFalse())  // else settled by the left operand
        Left = Logic('&', Left, Right);
      continue;
    }
    Left = Arithmetic(Left, Right, [Op](std::int64_t A, std::int64_t B) -> TValue {
      const auto UA = static_cast<std::uint64_t>(A);
      switch (Op) {
        case opMul:
          return TValue::OfInt(Wrap(UA * static_cast<std::uint64_t>(B)));
        case opDiv:
        case opMod:
          if (B == 0 || (A == std::numeric_limits<std::int64_t>::min() && B == -1)) return {};
          return TValue::OfInt(Op == opDiv ? A / B : A % B);
        default:
          if (B < 0 || B > 63) return TValue::OfInt(0);
          return TValue::OfInt(Op == opShl ? Wrap(UA << B) : Wrap(UA >> B));
      }
    });
  }
}

TValue TConditionReader::Factor() {
  if (++FDepth > CMaxConditionDepth) {
    Fail();
    return {};
  }
  TValue Value;
  if (AtWord(u"NOT")) {
    Advance();
    Value = Factor();
    if (Value.Kind == TValue::vkBool)
      Value = TValue::OfBool(Value.Number == 0);
    else if (Value.Kind == TValue::vkInt)
      Value = TValue::OfInt(~Value.Number);
    else
      Value = {};
  } else if (FTok == TTok::Open) {
    Advance();
    Value = Expression();
    Expect(TTok::Close);
  } else if (FTok == TTok::Number) {
    Value = TValue::OfInt(FNumber);
    Advance();
  } else if (FTok == TTok::Name) {
    Value = NameFactor();
  } else {
    Fail();
  }
  --FDepth;
  return Value;
}

TValue TConditionReader::NameFactor() {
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
  const std::u16string_view Name = FWord;
  Advance();
  if (FTok == TTok::Open) {
    // A call (SizeOf(Pointer), High(T)): nothing here knows its value.
    SkipCallArguments();
    return {TValue::vkNone};
  }
  if (const std::optional<std::int64_t> Value = FNames.ValueOf(Name)) return TValue::OfInt(*Value);
  return {TValue::vkNone};
}

// From "(" past the ")" that closes it.
void TConditionReader::SkipCallArguments() {
  int Open = 0;
  do {
    if (FTok == TTok::End) {
      Fail();
      return;
    }
    if (FTok == TTok::Open)
      ++Open;
    else if (FTok == TTok::Close)
      --Open;
    Advance();
  } while (Open > 0);
}

}  // namespace

bool EvaluateCondition(std::u16string_view ACondition, const IConditionNames& ANames) {
  return TConditionReader(ACondition, ANames).Evaluate();
}

std::optional<std::int64_t> ConditionNumber(std::u16string_view AText) {
  std::size_t Start = 0, End = AText.size();
  while (Start < End && AText[Start] <= 32) ++Start;
  while (End > Start && AText[End - 1] <= 32) --End;
  if (Start == End) return std::nullopt;
  std::size_t At = Start;
  std::optional<std::int64_t> Value = ReadNumber(AText.substr(0, End), At);
  if (At != End) return std::nullopt;
  return Value;
}

}  // namespace iw::pascal
