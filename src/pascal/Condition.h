// The condition of {$IF} and {$ELSEIF}: one rule for every reader of directives.
//
// A condition is read as Free Pascal 3.2.2 reads it (each form checked with the
// compiler):
//   - levels, loosest first: comparisons (= <> < <= > >=) and IN; OR, XOR, + and -;
//     AND, *, /, DIV, MOD, SHL and SHR; NOT, brackets and the operands. There is no
//     sign before an operand («-3» cannot be read; «0 - 3» is the number);
//   - operands: TRUE and FALSE; integers ($hex, %binary, &octal, decimal: Int64, or
//     QWord beyond it, each kept signed or not as the compiler keeps it, $ numbers
//     of 64 bits wrapping to negative ones); real numbers (1.5, 1e3, and a decimal
//     too large for a QWord); quoted text (the compiler reads every quoted text of a
//     condition as one and the same text, so two of them always compare equal);
//     sets of integers and names ([1, 2, X], no ranges);
//   - DEFINED(X), DEFINED X and UNDEFINED X test the define list; DECLARED(X) is
//     false (nothing here knows the declarations); ORD(x) is the ordinal of x;
//     SIZEOF(T) and HIGH(T) give the size and the highest value of the compiler's
//     own types for the target and mode (IConditionNames::CompilerType); LOW is not
//     one of the compiler's functions here;
//   - a name stands for its value (a macro's text, followed through the macros it
//     names; the compiler's FPC_FULLVERSION); a name defined without a value cannot
//     be read;
//   - Booleans and integers mix as ordinals (TRUE = 1); NOT, AND, OR and XOR are
//     logic when their left operand is a Boolean or the integer 0 or 1 (the right
//     must then be one too), bitwise on other integers; / always gives a real;
//   - AND and OR decide on their left operand alone when it settles the result, and
//     then only read the right one (a name is not looked up, a function not called);
//   - the condition holds when its value is TRUE or the integer 1;
//   - a name without a value (CompilerVersion, a constant declared in Pascal,
//     SizeOf of a type declared in Pascal, the name of a call such as Foo(1)) makes
//     a comparison or IN it stands in false; the compiler may know such a name;
//   - what follows a complete condition is passed over, as the compiler does, but
//     a character no condition holds (! ; ^ ...) cannot be read where it is met;
//   - a condition that cannot be read, whose operands do not fit their operator
//     (text compared with a number, a real in AND, a division by zero in DIV), or
//     whose value is neither a Boolean nor 0 or 1, is false: the compiler rejects
//     it. Reading never throws, and nesting is bounded (CMaxConditionDepth).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace iw::pascal {

// An integer as the compiler keeps one in a condition: 64 bits, read as signed
// (Int64) or not (QWord).
struct TConditionInt {
  std::uint64_t Bits = 0;
  bool Signed = true;
};

// What a condition may ask of one of the compiler's own types.
struct TTypeFacts {
  std::int64_t Size = 0;
  // None for types that are not ordinal (Pointer, Double, AnsiString).
  std::optional<TConditionInt> High;
};

// What the names of a condition stand for.
class IConditionNames {
 public:
  virtual ~IConditionNames() = default;
  // Letter case is not significant.
  virtual bool IsDefined(std::u16string_view AName) const = 0;
  // The text a defined name stands for, as the compiler puts it in a condition:
  // a macro's text (followed through the macros it names), or the number of one
  // of the compiler's values ("30202" for FPC_FULLVERSION). None for a name
  // defined without a value, and for names not defined.
  virtual std::optional<std::u16string> ValueText(std::u16string_view AName) const = 0;
  // SizeOf and High of the compiler's own type of that name (Integer, Pointer,
  // QWord), for the target and mode read for; none for any other name. With
  // ASystem the name was written System.T: the System unit's own T, which the
  // mode's T may hide (its Integer is always a SmallInt).
  virtual std::optional<TTypeFacts> CompilerType(std::u16string_view AName, bool ASystem) const {
    (void)AName;
    (void)ASystem;
    return std::nullopt;
  }
};

// Brackets and NOTs nested deeper than this make a condition false.
constexpr int CMaxConditionDepth = 256;

bool EvaluateCondition(std::u16string_view ACondition, const IConditionNames& ANames);

// The integer a text reads as, as the compiler reads a macro's text in a
// condition (an optional sign, then a number as above); none for any other text,
// a real number among them, and for a QWord beyond the range of Int64.
std::optional<std::int64_t> ConditionNumber(std::u16string_view AText);

}  // namespace iw::pascal
