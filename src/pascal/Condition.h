// The condition of {$IF} and {$ELSEIF}: one rule for every reader of directives.
//
// A condition is read as a Pascal expression, as the compiler reads it:
//   - levels, loosest first: comparisons (= <> < <= > >=); OR, XOR, + and -;
//     AND, *, DIV, MOD, SHL and SHR; NOT (and brackets);
//   - DEFINED(X), DEFINED X and UNDEFINED X test the define list; DECLARED(X)
//     is false (nothing here knows the declarations);
//   - TRUE, FALSE, numbers ($hex, %binary, &octal and decimal) and the values of
//     names (the compiler's FPC_FULLVERSION, a macro whose text is a number);
//   - AND and OR decide on their left operand alone when it settles the result,
//     so the right one may be anything;
//   - a name without a value (CompilerVersion, or a call such as SizeOf(Pointer))
//     makes a comparison it stands in false;
//   - what follows a complete expression is passed over, as the compiler does;
//   - a condition that cannot be read, or whose operands do not fit their operator,
//     is false. Reading never throws, and nesting is bounded (CMaxConditionDepth).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace iw::pascal {

// What the names of a condition stand for.
class IConditionNames {
 public:
  virtual ~IConditionNames() = default;
  // Letter case is not significant.
  virtual bool IsDefined(std::u16string_view AName) const = 0;
  // The number a defined name stands for, or none.
  virtual std::optional<std::int64_t> ValueOf(std::u16string_view AName) const = 0;
};

// Brackets and NOTs nested deeper than this make a condition false.
constexpr int CMaxConditionDepth = 256;

bool EvaluateCondition(std::u16string_view ACondition, const IConditionNames& ANames);

// The number a macro's text spells (blanks around it allowed), or none.
std::optional<std::int64_t> ConditionNumber(std::u16string_view AText);

}  // namespace iw::pascal
