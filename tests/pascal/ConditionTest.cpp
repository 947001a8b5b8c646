// The condition of {$IF} and {$ELSEIF}.
#include "PlatformTokens.h"
#include "pascal/Condition.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace iw::pascal;
using iw::pascal::test::Narrow;
using iw::pascal::test::PlatformTokens;

namespace {

// Whether ACondition holds, by the branch a {$IF} and an {$ELSEIF} take.
bool Holds(std::u16string_view ACondition, std::u16string_view APrefix = u"") {
  const std::u16string If =
      std::u16string(APrefix) + u"{$IF " + std::u16string(ACondition) + u"} T {$ELSE} F {$IFEND}";
  const std::u16string ElseIf = std::u16string(APrefix) + u"{$IF FALSE} x {$ELSEIF " +
                                std::u16string(ACondition) + u"} T {$ELSE} F {$IFEND}";
  const std::string A = PlatformTokens(If), B = PlatformTokens(ElseIf);
  EXPECT_EQ(A, B) << Narrow(ACondition);
  return A == "T";
}

}  // namespace

// Each row's value is the one Free Pascal 3.2.2 gives on x86_64-linux (checked
// with «{$IF cond}{$Info T}{$ELSE}{$Info F}{$ENDIF}»). Rows the compiler rejects
// are false here; they say so.
TEST(Condition, ReadAsTheCompilerReadsIt) {
  struct TCase {
    std::u16string Condition;
    bool Value;
  };
  const TCase Cases[] = {
      // Brackets, and NOT before AND before OR.
      {u"NOT (DEFINED(AAA))", true},
      {u"(not defined(AAA)) and (not defined(BBB))", true},
      {u"not defined(AAA) and not defined(BBB)", true},
      {u"DEFINED(LINUX) OR DEFINED(AAA) AND DEFINED(BBB)", true},
      {u"NOT (DEFINED(LCLWIN32) OR DEFINED(LCLCOCOA))", true},
      {u"not(defined(FPC))", false},
      {u"NOT NOT defined(FPC)", true},
      {u"defined(FPC) and (FPC_FULLVERSION >= 30000) or defined(AAA)", true},
      {u"defined(FPC) xor defined(LINUX)", false},
      {u"true xor false", true},
      {u"Defined( fpc )", true},
      // The compiler's numbers, compared and computed.
      {u"FPC_FULLVERSION >= 30202", true},
      {u"FPC_FULLVERSION>=30203", false},
      {u"FPC_FULLVERSION <> 30202", false},
      {u"FPC_FULLVERSION > $7000", true},
      {u"(FPC_VERSION = 3) and (FPC_RELEASE = 2)", true},
      {u"FPC_VERSION = 3 and FPC_RELEASE = 2", false},  // = (3 and FPC_RELEASE) ...
      {u"FPC_VERSION * 10000 + FPC_RELEASE * 100 + FPC_PATCH = FPC_FULLVERSION", true},
      {u"(FPC_FULLVERSION mod 100) = 2", true},
      {u"FPC_FULLVERSION shr 1 = 15101", true},
      {u"%11 = 3", true},
      {u"&17 = 15", true},
      {u"FPC_FULLVERSION >= 40000 and defined(FPC)", true},  // a Boolean counts 1
      {u"defined(FPC_FULLVERSION)", true},
      {u"1", true},
      {u"0", false},
      // Names nothing gives a value make their comparison false; AND and OR
      // settled by their left operand read no further.
      {u"DEFINED(FPC) OR (CompilerVersion >= 20)", true},
      {u"NOT DEFINED(FPC) AND (CompilerVersion >= 20)", false},
      {u"DEFINED(FPC) OR (AAA > 1)", true},
      {u"AAA = BBB", false},
      {u"CompilerVersion >= 20", false},                     // rejected by the compiler
      {u"NOT (CompilerVersion >= 20)", true},                // rejected by the compiler
      {u"DEFINED(FPC) AND (CompilerVersion >= 20)", false},  // rejected
      {u"SizeOf(Pointer) = 8", false},                       // the compiler: true
      {u"DECLARED(AAA)", false},
      {u"NOT DECLARED(AAA)", true},
      // What follows a complete condition is passed over, as the compiler does;
      // a condition that cannot be read is false (all rejected by the compiler).
      {u"defined(FPC))", true},
      {u"defined(FPC) defined(AAA)", true},
      {u"(defined(FPC)", false},
      {u"defined(FPC) or", false},
      {u"defined(FPC) or )", false},
      {u"defined(AAA", false},
      {u"defined()", false},
      {u"", false},
      {u"FPC", false},
      {u"1 div 0 = 1", false},
      {u"99999999999999999999 > 1", false},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Holds(C.Condition), C.Value) << Narrow(C.Condition);
}

// The forms of the Mac Pascal dialect, read in any mode (the compiler: in macpas).
TEST(Condition, MacPascalForms) {
  EXPECT_TRUE(Holds(u"defined FPC and defined LINUX"));
  EXPECT_FALSE(Holds(u"undefined FPC"));
  EXPECT_TRUE(Holds(u"UNDEFINED AAA"));
  EXPECT_TRUE(Holds(u"NOT defined AAA"));
}

// A macro whose text is a number stands for it, where macros are on; one whose
// text is a name for that name's value, followed as it is read (the Mac headers'
// «MAX_ALLOWED := LATEST», «LATEST := VERSION_10_10», «VERSION_10_10 := 1100»).
// The compiler gives each of these the same value.
TEST(Condition, MacroValues) {
  EXPECT_TRUE(Holds(u"X > 3", u"{$macro on}{$define X := 5}"));
  EXPECT_FALSE(Holds(u"X > 3", u"{$define X := 5}"));
  EXPECT_FALSE(Holds(u"X = 5", u"{$macro on}{$define X := 2+3}"));
  EXPECT_FALSE(Holds(u"FPC_FULLVERSION > 0", u"{$undef FPC_FULLVERSION}"));
  EXPECT_TRUE(
      Holds(u"(A = 7) and (A > B - 1)", u"{$macro on}{$define A := B}{$define B := C}{$define C := 7}"));
  EXPECT_TRUE(Holds(u"A = 5", u"{$macro on}{$define B := 5}{$define A := B}"));
  EXPECT_TRUE(Holds(u"A >= 30202", u"{$macro on}{$define A := FPC_FULLVERSION}"));
  EXPECT_FALSE(Holds(u"A = 5", u"{$macro on}{$define A := B}"));                  // B has no value
  EXPECT_FALSE(Holds(u"A = 5", u"{$macro on}{$define A := B}{$define B := A}"));  // round
}

// Any text: no throw, no hang, no sanitizer report, nesting bounded.
TEST(Condition, AnyTextIsReadWithoutFailing) {
  struct TNames : IConditionNames {
    bool IsDefined(std::u16string_view AName) const override { return AName.size() % 2 == 0; }
    std::optional<std::int64_t> ValueOf(std::u16string_view AName) const override {
      if (AName.size() % 3 == 0) return std::nullopt;
      return static_cast<std::int64_t>(AName.size()) * -0x7fffffffffffffLL;
    }
  } Names;
  const std::u16string Pieces[] = {u"(",
                                   u")",
                                   u"NOT ",
                                   u" AND ",
                                   u" OR ",
                                   u" XOR ",
                                   u"=",
                                   u"<>",
                                   u"<",
                                   u">=",
                                   u"+",
                                   u"-",
                                   u"*",
                                   u" div ",
                                   u" mod ",
                                   u" shl ",
                                   u" shr ",
                                   u"DEFINED",
                                   u"DECLARED",
                                   u"UNDEFINED ",
                                   u"AB",
                                   u"ABC",
                                   u"A",
                                   u"0",
                                   u"$FFFFFFFFFFFFFFFF",
                                   u"%",
                                   u"&",
                                   u"9223372036854775807",
                                   u"$8000000000000000",
                                   u" ",
                                   u".",
                                   u"'",
                                   u"SizeOf(",
                                   u"\u00e9",
                                   std::u16string(1, u'\0')};
  std::mt19937 Random(40);
  std::uniform_int_distribution<std::size_t> Pick(0, std::size(Pieces) - 1), Length(0, 24);
  int True = 0;
  for (int I = 0; I < 50000; ++I) {
    std::u16string Text;
    for (std::size_t N = Length(Random); N > 0; --N) Text += Pieces[Pick(Random)];
    True += EvaluateCondition(Text, Names) ? 1 : 0;
  }
  EXPECT_GT(True, 0);
  EXPECT_FALSE(EvaluateCondition(std::u16string(100000, u'('), Names));
  EXPECT_FALSE(EvaluateCondition(std::u16string(100000, u'(') + u"1" + std::u16string(100000, u')'), Names));
  std::u16string Nots;
  for (int I = 0; I < 100000; ++I) Nots += u"NOT ";
  EXPECT_FALSE(EvaluateCondition(Nots + u"TRUE", Names));
  EXPECT_TRUE(EvaluateCondition(u"((((1))))", Names));
}
