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
      {u"DEFINED(FPC) OR (AAA = 'x')", true},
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
      {u"1 ! 2", false},
      {u"true ; false", false},
      // Integers, kept signed or not as the compiler keeps them; a truth value is a
      // Boolean or the integer 0 or 1, and logic takes one on its left.
      {u"2", false},  // rejected
      {u"not 1", false},
      {u"not 0", true},
      {u"not 2 = 0 - 3", true},
      {u"1 and 3", false},  // rejected
      {u"3 and 1", true},
      {u"2 or 1 = 3", true},
      {u"1 or 2", true},
      {u"0 or 2", false},  // rejected
      {u"0 and 5", false},
      {u"5 and false", false},
      {u"true xor 1", false},
      {u"true + 1 = 2", true},
      {u"1 = 1 = true", true},
      {u"0 - 3 < 0", true},
      {u"-3 < 0", false},  // rejected: no sign before an operand
      {u"$FFFFFFFFFFFFFFFF = 0 - 1", true},
      {u"18446744073709551615 = $FFFFFFFFFFFFFFFF", false},
      {u"9223372036854775807 + 1 > 0", true},
      {u"not (2 * 3) > 0", true},
      {u"(0 - 7) div (0 - 2) = 3", true},
      {u"(0 - 7) mod 2 = 0 - 1", true},
      {u"1 shl 64 = 1", true},
      {u"1 shl 63 < 0", true},
      {u"ord(5000000000) = 705032704", true},
      {u"Ord(true) = 1", true},
      {u"Ord('a') = 97", false},           // rejected
      {u"$10000000000000000 > 0", false},  // rejected
      // Real numbers: "/" divides as reals; a real is no truth value.
      {u"1/2 = 3", false},
      {u"FPC_FULLVERSION / 10000 >= 4", false},
      {u"7 / 2 = 3.5", true},
      {u"1.5 > 1", true},
      {u"1.0 = 1", true},
      {u"1e2 = 100", true},
      {u"1.5e1 = 15", true},
      {u"1/0 > 1", true},
      {u"0 / 0 <> 1", true},
      {u"(0 / 0) = (0 / 0)", false},
      {u"99999999999999999999 > 1", true},
      {u"1.5", false},            // rejected
      {u"2.5 div 2 = 1", false},  // rejected
      {u"1.5 and true", false},   // rejected
      {u"1. = 1", false},         // rejected
      // Sets.
      {u"3 in [1, 2, 3]", true},
      {u"4 in [1,2,3]", false},
      {u"3 in []", false},
      {u"FPC_VERSION in [3]", true},
      {u"true in [1]", true},
      {u"1 in [1, AAA]", true},
      {u"1 in [1..3]", false},  // rejected
      {u"[1] = [1]", false},    // rejected
      {u"'a' in [1]", false},   // rejected
      // Quoted text: the compiler reads every quoted text as the same one.
      {u"('x' = 'y') or defined(FPC)", true},
      {u"'' = 'x'", true},
      {u"'a' < 'b'", false},
      {u"'a' <= 'b'", true},
      {u"true or 'x'", true},
      {u"false or 'x'", false},  // rejected
      {u"'x' or true", false},   // rejected
      {u"'x' = 1", false},       // rejected
      {u"not 'x'", false},       // rejected
      // The compiler's own types; LOW is not one of its functions here.
      {u"SizeOf(Pointer) = 8", true},
      {u"SizeOf( Pointer ) = 8", true},
      {u"SizeOf(System.Pointer) = 8", true},
      {u"SizeOf(Pointer) div 8", true},
      {u"SizeOf(LongInt) * 2 = SizeOf(Int64)", true},
      {u"SizeOf(Byte)", true},
      {u"High(Byte) = 255", true},
      {u"High(QWord) = 18446744073709551615", true},
      {u"High(Int64) < High(QWord)", true},
      {u"High(Cardinal) > High(LongInt)", true},
      {u"High(Boolean)", true},
      {u"High(ShortString) = 255", true},
      {u"SizeOf(Extended) = 10", true},
      {u"Low(Byte) = 0", false},       // rejected
      {u"SizeOf(String) = 8", false},  // rejected
      // Calls of names: the compiler reads no further, and passes over the
      // arguments of one that AND or OR leaves unread.
      {u"Foo(1) or true", false},  // rejected
      {u"true or Foo(1)", true},
      {u"true or Foo(1, 2)", false},  // rejected
      {u"1 (2)", true},
      {u"(1 (2))", false},  // rejected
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
  // A macro's text is read as the compiler reads a number: a sign, $hex, a real.
  EXPECT_TRUE(Holds(u"X < 0", u"{$macro on}{$define X := -3}"));
  EXPECT_TRUE(Holds(u"X + 3 = 0", u"{$macro on}{$define X := -3}"));
  EXPECT_TRUE(Holds(u"X = 3", u"{$macro on}{$define X := +3}"));
  EXPECT_TRUE(Holds(u"X = 16", u"{$macro on}{$define X := $10}"));
  EXPECT_TRUE(Holds(u"X > 1", u"{$macro on}{$define X := 1.5}"));
  // An integer macro as a truth value.
  EXPECT_FALSE(Holds(u"not USE_X", u"{$macro on}{$define USE_X := 1}"));
  EXPECT_TRUE(Holds(u"not USE_X", u"{$macro on}{$define USE_X := 0}"));
  EXPECT_TRUE(Holds(u"USE_X", u"{$macro on}{$define USE_X := 1}"));
  // A name defined without a value cannot be read (the compiler rejects it)
  // unless OR has already decided.
  EXPECT_FALSE(Holds(u"D", u"{$define D}"));
  EXPECT_FALSE(Holds(u"not D", u"{$define D}"));
  EXPECT_TRUE(Holds(u"defined(FPC) or D", u"{$define D}"));
  EXPECT_FALSE(Holds(u"D or defined(FPC)", u"{$define D}"));
}

// SizeOf and High of the compiler's own types follow the platform the text is read
// for (the compiler's x86_64-linux; the other dialect's compiler for Windows; aarch64
// for Android) and the mode: Integer is a LongInt in objfpc, delphi and iso (but
// System.Integer a SmallInt in every mode), Char a WideChar in delphiunicode. The Linux
// rows are the compiler's answers.
TEST(Condition, CompilerTypesFollowTargetAndMode) {
  struct TCase {
    std::u16string_view Platform, Mode, Condition;
    bool Value;
  };
  const TCase Cases[] = {
      {u"LINUX", u"fpc", u"SizeOf(Integer) = 2", true},
      {u"LINUX", u"fpc", u"High(Integer) = 32767", true},
      {u"LINUX", u"tp", u"SizeOf(Integer) = 2", true},
      {u"LINUX", u"macpas", u"SizeOf(Integer) = 2", true},
      {u"LINUX", u"objfpc", u"SizeOf(Integer) = 4", true},
      {u"LINUX", u"objfpc", u"SizeOf(System.Integer) = 2", true},  // the mode's Integer is another unit's
      {u"LINUX", u"delphi", u"High(System . Integer) = 32767", true},
      {u"LINUX", u"delphiunicode", u"SizeOf(System.Char) = 2", true},
      {u"LINUX", u"iso", u"High(Integer) = 2147483647", true},
      {u"LINUX", u"delphi", u"SizeOf(Integer) = 4", true},
      {u"LINUX", u"delphi", u"SizeOf(Char) = 1", true},
      {u"LINUX", u"delphiunicode", u"SizeOf(Char) = 2", true},
      {u"LINUX", u"delphiunicode", u"High(Char) = 65535", true},
      {u"LINUX", u"objfpc", u"SizeOf(SizeInt) <> SizeOf(Integer)", true},
      {u"LINUX", u"objfpc", u"SizeOf(Extended) <> SizeOf(Double)", true},
      {u"LINUX", u"objfpc", u"SizeOf(ValReal) = 10", true},
      {u"LINUX", u"objfpc", u"High(THandle) = 2147483647", true},
      {u"LINUX", u"objfpc", u"SizeOf(Variant) = 24", true},
      {u"ANDROID", u"objfpc", u"SizeOf(Extended) = 8", true},
      {u"ANDROID", u"objfpc", u"SizeOf(Pointer) = 8", true},
      {u"MSWINDOWS", u"", u"SizeOf(Extended) = 8", true},
      {u"MSWINDOWS", u"", u"SizeOf(Integer) = 4", true},
      {u"MSWINDOWS", u"", u"SizeOf(Char) = 2", true},
      {u"MSWINDOWS", u"", u"SizeOf(THandle) = 8", true},
  };
  for (const TCase& C : Cases) {
    const std::u16string Text = u"{$IF " + std::u16string(C.Condition) + u"} T {$ELSE} F {$IFEND}";
    EXPECT_EQ(PlatformTokens(Text, C.Platform, C.Mode), C.Value ? "T" : "F")
        << Narrow(C.Platform) << " " << Narrow(C.Mode) << " " << Narrow(C.Condition);
  }
  // A {$mode} in the text decides as the mode given does.
  EXPECT_EQ(PlatformTokens(u"{$mode objfpc}{$IF SizeOf(Integer) = 4} T {$ELSE} F {$IFEND}"), "T");
  EXPECT_EQ(PlatformTokens(u"{$mode objfpc}{$modeswitch unicodestrings}{$IF SizeOf(Char) = 2} T {$IFEND}"),
            "T");
}

// Any text: no throw, no hang, no sanitizer report, nesting bounded.
TEST(Condition, AnyTextIsReadWithoutFailing) {
  struct TNames : IConditionNames {
    bool IsDefined(std::u16string_view AName) const override { return AName.size() % 2 == 0; }
    std::optional<std::u16string> ValueText(std::u16string_view AName) const override {
      switch (AName.size() % 3) {
        case 0:
          return std::nullopt;
        case 1:
          return u"-" + std::u16string(AName.size(), u'7');
        default:
          return u"2.5";
      }
    }
    std::optional<TTypeFacts> CompilerType(std::u16string_view AName, bool) const override {
      if (AName.size() % 2 == 0) return std::nullopt;
      return TTypeFacts{8, TConditionInt{~std::uint64_t(0), AName.size() % 4 == 1}};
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
                                   u"High(",
                                   u"Ord(",
                                   u" in ",
                                   u"[",
                                   u"]",
                                   u",",
                                   u"/",
                                   u"1.5",
                                   u"1e",
                                   u"9.9e999",
                                   u"'x'",
                                   u"!",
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
