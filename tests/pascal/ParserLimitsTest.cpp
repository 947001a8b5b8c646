// Inputs that would hang or overflow the stack without the parser's limits; each runs
// under a ctest TIMEOUT (see CMakeLists.txt).
#include "pascal/SimplePasPar.h"
#include "Narrow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace iw::pascal;
using iw::pascal::test::Narrow;

namespace {

struct TOutcome {
  int Errors = 0;
  std::u16string FirstError;
  std::u16string Raised;
};

TOutcome ParseOnBigStack(const std::u16string& AText) {
  TOutcome R;
  TpqSimplePasPar Parser;
  Parser.OnMessage = [&](TMessageEventType ATyp, const std::u16string& AMsg, int, int) {
    if (ATyp == meError && R.Errors++ == 0)
      R.FirstError = AMsg;
  };
  try {
    RunWithParserStack([&] { Parser.Run(AText); });
  } catch (const ESyntaxError& E) {
    R.Raised = E.Message();
  }
  return R;
}

std::u16string Body(const std::u16string& AStatements) {
  return u"program P;\nbegin\n" + AStatements + u"\nend.";
}

std::u16string Repeat(std::u16string_view AText, int ACount) {
  std::u16string R;
  for (int I = 0; I < ACount; ++I)
    R += AText;
  return R;
}

} // namespace

// «a < b + (c < d + (e < ...))»: every "<" starts a trial parse whose type arguments
// start trial parses over the rest; remembered outcomes keep this polynomial.
TEST(ParserLimits, NestedTrialParsesFinish) {
  std::u16string Expr;
  for (int I = 0; I < 30; ++I)
    Expr += u"a < b + (";
  Expr += u"z" + Repeat(u")", 30);
  TOutcome R = ParseOnBigStack(Body(u"X := " + Expr));
  EXPECT_EQ(R.Errors, 0);
  EXPECT_EQ(R.Raised, u"");
}

// A two-dimensional constant table: each row's look-ahead scan stops where the table's
// own scan went on instead of rescanning to the end.
TEST(ParserLimits, LargeConstantTableIsLinear) {
  std::u16string Rows;
  for (int I = 0; I < 20000; ++I)
    Rows += (I ? u", " : u"") + std::u16string(u"(1, 2, 3, 4)");
  TOutcome R = ParseOnBigStack(u"unit U; interface const T: array[0..19999, 0..3] of Byte = (" +
                               Rows + u"); implementation end.");
  EXPECT_EQ(R.Errors, 0);
  EXPECT_EQ(R.Raised, u"");
}

// A statement that starts with "^" is taken by no rule; neither the main parser nor a
// trial parser (reached through an anonymous routine inside a type's trial expression)
// may loop on it.
TEST(ParserLimits, CaretStatementDoesNotSpin) {
  TOutcome Main = ParseOnBigStack(Body(u"^ X := 1"));
  EXPECT_EQ(Main.FirstError, u"'SemiColon' expected found '^'");
  TOutcome Trial = ParseOnBigStack(
      u"unit U; interface type T = X + procedure begin ^ end; implementation end.");
  EXPECT_GT(Trial.Errors, 0);
}

TEST(ParserLimits, DeepNestingFailsCleanly) {
  const std::u16string Deep[] = {
      Body(u"X := " + Repeat(u"(", 10000) + u"1" + Repeat(u")", 10000)),
      Body(u"if A then B" + Repeat(u" else if A then B", 10000)),
      Body(Repeat(u"begin ", 10000) + Repeat(u"end ", 10000)),
      u"unit U; interface type T = " + Repeat(u"array of ", 10000) +
          u"Byte; implementation end.",
      u"unit U; interface const C = " + Repeat(u"(", 10000) + u"1" + Repeat(u")", 10000) +
          u"; implementation end.",
      Body(u"X := " + Repeat(u"@", 100000) + u"Y"),
  };
  for (const std::u16string& Text : Deep)
    EXPECT_EQ(ParseOnBigStack(Text).Raised, u"Nesting too deep");
  // Real code stays far below the limit.
  TOutcome Fine = ParseOnBigStack(Body(u"X := " + Repeat(u"(", 200) + u"1" +
                                       Repeat(u")", 200)));
  EXPECT_EQ(Fine.Raised, u"");
  EXPECT_EQ(Fine.Errors, 0);
}

// Token soup: random sequences of Pascal words and symbols must always end, with or
// without a receiver, since every loop consumes a token or stops.
TEST(ParserLimits, RandomTokenSoupTerminates) {
  static const char16_t* const Words[] = {
      u"unit", u"program", u"interface", u"implementation", u"begin", u"end", u"type",
      u"class", u"record", u"object", u"const", u"var", u"procedure", u"function",
      u"property", u"case", u"of", u"if", u"then", u"else", u"try", u"except", u"on",
      u"finally", u"asm", u"@", u"@@", u"^", u"(", u")", u"[", u"]", u"<", u">", u">=",
      u"=", u":", u";", u",", u".", u"..", u":=", u"x", u"y", u"1", u"'s'", u"+", u"-",
      u"read", u"write", u"default", u"index", u"string", u"array", u"set", u"packed",
      u"inherited", u"with", u"do", u"for", u"to", u"in", u"raise", u"at", u"label",
      u"goto", u"private", u"strict", u"helper", u"reference", u"operator", u"out",
      u"{$IFDEF X}", u"{$ENDIF}", u"{$R+}", u"(*", u"*)", u"deprecated", u"library"};
  std::uint32_t Seed = 12345;
  auto Random = [&Seed](std::uint32_t AMax) {
    Seed = Seed * 1103515245u + 12345u;
    return (Seed >> 8) % AMax;
  };
  for (int Round = 0; Round < 300; ++Round) {
    std::u16string Text;
    int Count = 1 + static_cast<int>(Random(400));
    for (int I = 0; I < Count; ++I) {
      Text += Words[Random(std::size(Words))];
      Text += u' ';
    }
    for (bool WithReceiver : {false, true}) {
      TpqSimplePasPar Parser;
      if (WithReceiver)
        Parser.OnMessage = [](TMessageEventType, const std::u16string&, int, int) {};
      try {
        Parser.Run(Text);
      } catch (const ESyntaxError&) {
      }
    }
  }
}

// The look-ahead that tells a bracketed typed constant's kind (array, record or
// expression) reads each token a bounded number of times however the brackets run:
// closed, nested, or left open by broken code, to the end of the text or to a word
// that ends them. Doubling the text doubles the tokens read.
TEST(ParserLimits, ConstantLookAheadIsLinear) {
  auto Unit = [](const std::u16string& AConsts) {
    return u"unit U; interface const " + AConsts + u" implementation end.";
  };
  struct TShape {
    const char* Name;
    std::function<std::u16string(int)> Text;
  };
  const TShape Shapes[] = {
      {"table rows", [&](int N) { return Unit(u"T: A = (" + Repeat(u"(1, 2), ", N) + u"(0));"); }},
      {"nested groups",
       [&](int N) { return Unit(u"T: A = " + Repeat(u"(", N) + u"1" + Repeat(u")", N) + u";"); }},
      {"rows left open", [&](int N) { return Unit(u"T: A = (" + Repeat(u"(1, ", N) + u"0);"); }},
      {"constants left open", [&](int N) { return Unit(Repeat(u"C: T = ((", N)); }},
      {"open to the end", [&](int N) { return Repeat(u"C: T = ((", N); }},
  };
  for (const TShape& Shape : Shapes) {
    std::int64_t Tokens[2] = {};
    for (int Step = 0; Step < 2; ++Step) {
      TpqSimplePasPar Parser;
      Parser.OnMessage = [](TMessageEventType, const std::u16string&, int, int) {};
      RunWithParserStack([&] { Parser.Run(Shape.Text(300 << Step)); });
      Tokens[Step] = Parser.ConstantScanTokens();
    }
    EXPECT_GT(Tokens[0], 300) << Shape.Name;
    EXPECT_LE(Tokens[1], 2 * Tokens[0] + 10) << Shape.Name;
  }
}

// Every token a look-ahead passes, inside the groups it steps over too, is told the
// kind of the value that starts there: nested values of every kind parse as before.
TEST(ParserLimits, NestedTypedConstantsKeepTheirKinds) {
  const char16_t* const Values[] = {
      u"((A: 1; B: (1, 2)), (A: 2; B: (3, 4)))",
      u"((1 + 2) * 3, (4), ((5) - 6), (A: (7)))",
      u"(A: (B: (C: 1; D: (2, (3) + 4))); E: ((5), (6)))",
      u"((((1)))) + (2)",
      u"(((1, 2), (3, 4)), ((5, 6), (7, 8)))",
  };
  for (const char16_t* Value : Values) {
    TOutcome R = ParseOnBigStack(u"unit U; interface const C: T = " + std::u16string(Value) +
                                 u"; implementation end.");
    EXPECT_EQ(R.Errors, 0) << Narrow(Value) << ": " << Narrow(R.FirstError);
  }
}
