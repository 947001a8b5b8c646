// Expressions of real Free Pascal units: operators the grammar does not read
// are parse errors where they stand, never a fault of the tree builder; and
// the Free Pascal spellings the grammar reads give the tree of the nearest
// spelling of the other dialect.
#include "XmlPieces.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using namespace iw;
using iw::pascal::test::Unit;
using iw::pascal::test::WithoutPositions;
using iw::pascal::test::XmlOf;

namespace {

// AStatement on line 8, from column 3.
std::u16string InBody(std::u16string_view AStatement) {
  return Unit(u"", u"procedure P;\nbegin\n  " + std::u16string(AStatement) + u"\nend;");
}

}  // namespace

// An operator needs an operand on each side. Free Pascal's "**" (and "<<", ">>"
// and "%" binary numbers before they were read) used to pass the grammar as two
// operators in a row and then stop the tree builder with an internal
// "Unbalanced stack" error without a place. Its two-sign operators are read only
// without a gap between the signs, as the compiler reads them.
TEST(FreePascalForms, OperatorWithoutOperandIsAParseErrorAtItsPlace) {
  struct TCase {
    std::u16string Statement;
    const char* Error;
  };
  const TCase Cases[] = {
      {u"x := 1 < < 8;", "error (8,12): 'Expression' expected found '<'"},
      {u"x := (a > > 2) or b;", "error (8,13): 'Expression' expected found '>'"},
      {u"l := l * * r;", "error (8,12): 'Expression' expected found '*'"},
      {u"l := l ** ;", "error (8,13): 'Expression' expected found ';'"},
      {u"x := s > < t;", "error (8,12): 'Expression' expected found '<'"},
      {u"x := * 2;", "error (8,8): 'Expression' expected found '*'"},
      {u"x := or b;", "error (8,8): 'Expression' expected found 'or'"},
      {u"x := = 1;", "error (8,8): 'Expression' expected found '='"},
      {u"x := a + ;", "error (8,12): 'Expression' expected found ';'"},
      {u"x := -;", "error (8,9): 'Expression' expected found ';'"},
      {u"x := not;", "error (8,11): 'Expression' expected found ';'"},
      {u"x := a as;", "error (8,12): 'Expression' expected found ';'"},
      {u"x := (a as );", "error (8,14): 'Expression' expected found ')'"},
      {u"x := a is;", "error (8,12): 'Expression' expected found ';'"},
      {u"if a < then;", "error (8,10): 'Expression' expected found 'then'"},
      {u"x := [1, <];", "error (8,12): 'Expression' expected found '<'"},
      {u"f(a, + );", "error (8,10): 'Expression' expected found ')'"},
      {u"x := -(1 + );", "error (8,14): 'Expression' expected found ')'"},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(XmlOf(InBody(Case.Statement)), Case.Error) << Utf16ToUtf8(Case.Statement);

  EXPECT_EQ(XmlOf(Unit(u"const C = 1 shl ;")), "error (4,17): 'Expression' expected found ';'");
}

// The same operators with their operands still give their trees.
TEST(FreePascalForms, OperatorsWithOperandsKeepTheirTrees) {
  struct TCase {
    std::u16string Statement;
    const char* Shows;
  };
  const TCase Cases[] = {
      {u"x := -a * not b;",
       "<RHS><EXPRESSION><MUL><UNARYMINUS><IDENTIFIER name=\"a\"/></UNARYMINUS>"
       "<NOT><IDENTIFIER name=\"b\"/></NOT></MUL></EXPRESSION></RHS>"},
      {u"x := (a as TFoo).B;", "<AS><IDENTIFIER name=\"a\"/><IDENTIFIER name=\"TFoo\"/></AS>"},
      {u"if not (a in [1, 2]) then;", "<NOT><EXPRESSIONS><EXPRESSION><IN><IDENTIFIER name=\"a\"/><SET>"},
      {u"x := +1 - -2;", "<SUB><LITERAL value=\"1\" type=\"numeric\"/><UNARYMINUS>"},
      // "**" binds tighter than a sign and "*", and groups from the left.
      {u"x := a ** b ** c;",
       "<POWER><POWER><IDENTIFIER name=\"a\"/><IDENTIFIER name=\"b\"/></POWER>"
       "<IDENTIFIER name=\"c\"/></POWER>"},
      {u"x := -a ** b * c;",
       "<MUL><UNARYMINUS><POWER><IDENTIFIER name=\"a\"/><IDENTIFIER name=\"b\"/></POWER>"
       "</UNARYMINUS><IDENTIFIER name=\"c\"/></MUL>"},
      {u"x := a * b ** c;",
       "<MUL><IDENTIFIER name=\"a\"/><POWER><IDENTIFIER name=\"b\"/><IDENTIFIER name=\"c\"/>"
       "</POWER></MUL>"},
      {u"u := s >< t;",
       "<SYMMETRICDIFFERENCE><IDENTIFIER name=\"s\"/><IDENTIFIER name=\"t\"/></SYMMETRICDIFFERENCE>"},
  };
  for (const TCase& Case : Cases) {
    const std::string Xml = WithoutPositions(XmlOf(InBody(Case.Statement)));
    EXPECT_NE(Xml.find(Case.Shows), std::string::npos) << Utf16ToUtf8(Case.Statement) << "\n" << Xml;
  }
}

// A unit that declares "**" and uses it, and takes the symmetric difference of
// two sets (the compiler builds it): the graphics library's form that stopped at
// the second sign.
TEST(FreePascalForms, PowerAndSymmetricDifferenceInAUnit) {
  const std::string Xml = WithoutPositions(XmlOf(
      u"{$mode objfpc}\nunit Powers;\ninterface\ntype\n  TV = record S: Double; end;\n"
      u"  TS = set of Byte;\noperator ** (a, b: TV) r: TV;\noperator * (a, b: TV) r: TV;\n"
      u"function F(a, b: TV; s, t: TS): TV;\nimplementation\n"
      u"operator ** (a, b: TV) r: TV; begin r.S := a.S; end;\n"
      u"operator * (a, b: TV) r: TV; begin r.S := b.S; end;\n"
      u"function F(a, b: TV; s, t: TS): TV;\nvar u: TS;\nbegin\n"
      u"  Result := a * b ** a;\n  u := s >< t;\nend;\nend.\n"));
  ASSERT_EQ(Xml.rfind("error", 0), std::string::npos) << Xml;
  for (const char* Piece :
       {"<METHOD kind=\"operator\" name=\"**\">",
        "<MUL><IDENTIFIER name=\"a\"/><POWER><IDENTIFIER name=\"b\"/><IDENTIFIER name=\"a\"/>",
        "<SYMMETRICDIFFERENCE><IDENTIFIER name=\"s\"/><IDENTIFIER name=\"t\"/>"})
    EXPECT_NE(Xml.find(Piece), std::string::npos) << Piece << "\n" << Xml;
}

// Free Pascal spellings that real units use everywhere give the tree of the
// nearest spelling of the other dialect; a "constref" parameter is a "const" one whose kind
// says "constref".
TEST(FreePascalForms, SpellingsGiveTheTreeOfTheNearestFormOfTheOtherDialect) {
  struct TCase {
    const char* Name;
    std::u16string FreePascal;
    std::u16string Other;  // the same in the other dialect's spelling
    const char* Shows;  // a piece of the Free Pascal tree
  };
  const TCase Cases[] = {
      {"constref parameters", Unit(u"function F(constref A, B: TFoo; constref C: Integer = 1): Boolean;"),
       Unit(u"function F(const A, B: TFoo; const C: Integer = 1): Boolean;"),
       "<PARAMETER kind=\"constref\"><NAME value=\"A\"/><TYPE name=\"TFoo\"/></PARAMETER>"},
      {"constref in a method and a procedural type",
       Unit(u"type TP = procedure(constref A: Integer);\n  TC = class\n"
            u"    procedure M(var X; constref Y: string);\n  end;"),
       Unit(u"type TP = procedure(const A: Integer);\n  TC = class\n"
            u"    procedure M(var X; const Y: string);\n  end;"),
       "<PARAMETER kind=\"constref\"><NAME value=\"Y\"/>"},
      {"a parameter named constref", Unit(u"procedure P(constref: Integer);"),
       Unit(u"procedure P(constref: Integer);"), "<NAME value=\"constref\"/>"},
      {"binary numbers", Unit(u"const A = %0101 or %1;"), Unit(u"const A = $5 or $1;"),
       "<OR><LITERAL value=\"%0101\" type=\"numeric\"/><LITERAL value=\"%1\" type=\"numeric\"/></OR>"},
      {"binary numbers in a statement", InBody(u"digits := i and %11111;"), InBody(u"digits := i and $1F;"),
       "<AND><IDENTIFIER name=\"i\"/><LITERAL value=\"%11111\" type=\"numeric\"/></AND>"},
      {"+= on a name", InBody(u"x += 1;"), InBody(u"x := x + 1;"),
       "<ASSIGN><LHS><IDENTIFIER name=\"x\"/></LHS><RHS><EXPRESSION><ADD><IDENTIFIER name=\"x\"/>"
       "<LITERAL value=\"1\" type=\"numeric\"/></ADD></EXPRESSION></RHS></ASSIGN>"},
      {"-= on a designator", InBody(u"a.b[i]-=-1;"), InBody(u"a.b[i] := a.b[i] - -1;"),
       "<RHS><EXPRESSION><SUB><DOT><IDENTIFIER name=\"a\"/><INDEXED>"},
      {"/= and *=", InBody(u"y /=2; z *= z;"), InBody(u"y := y / 2; z := z * z;"), "<FDIV>"},
      {"<< and >>", Unit(u"const A = 1 << 8; B = (A >> 2) or 1;"),
       Unit(u"const A = 1 shl 8; B = (A shr 2) or 1;"),
       "<SHL><LITERAL value=\"1\" type=\"numeric\"/><LITERAL value=\"8\" type=\"numeric\"/></SHL>"},
      {"<< among comparisons", InBody(u"if a<<2 > b>>1 then;"), InBody(u"if a shl 2 > b shr 1 then;"),
       "<GREATER><SHL><IDENTIFIER name=\"a\"/>"},
  };
  for (const TCase& Case : Cases) {
    const std::string FreePascal = WithoutPositions(XmlOf(Case.FreePascal));
    const std::string Other = WithoutPositions(XmlOf(Case.Other));
    ASSERT_EQ(Other.rfind("error", 0), std::string::npos) << Case.Name << ": " << Other;
    EXPECT_NE(FreePascal.find(Case.Shows), std::string::npos) << Case.Name << "\n" << FreePascal;
    static const std::regex Kind(R"(kind="constref")");
    static const std::regex Value(R"( value="[%$][0-9A-F]+")");
    EXPECT_EQ(std::regex_replace(std::regex_replace(FreePascal, Kind, "kind=\"const\""), Value, ""),
              std::regex_replace(Other, Value, ""))
        << Case.Name;
  }
  // The right side of "*=" is one operand, whatever its operators.
  EXPECT_NE(WithoutPositions(XmlOf(InBody(u"x *= c + d;")))
                .find("<RHS><EXPRESSION><MUL><IDENTIFIER name=\"x\"/><ADD><IDENTIFIER name=\"c\"/>"),
            std::string::npos);
  // With a gap the two are no assignment.
  EXPECT_EQ(XmlOf(InBody(u"x + = 1;")), "error (8,5): 'SemiColon' expected found '+'");
  // A "%" that starts no binary number is still no operator.
  EXPECT_EQ(XmlOf(InBody(u"x := 5 % 2;")), "error (8,10): 'SemiColon' expected found '%'");
}

// Unit-level operators, headings and bodies, are routines: a METHOD of kind
// "operator" named by the operator, with the parameters and the result type
// of a function (the result's name is not kept).
TEST(FreePascalForms, UnitLevelOperatorsAreRoutines) {
  struct TCase {
    const char* Name;
    std::u16string Source;
    std::u16string Function;  // the same routine spelled as a function named F
    std::u16string Operator;  // its name in the tree
  };
  const TCase Cases[] = {
      {"+ in the interface", Unit(u"operator + (const A, B: TFoo) R: TFoo;"),
       Unit(u"function F(const A, B: TFoo): TFoo;"), u"+"},
      {":= with a directive", Unit(u"operator := (const S: string) R: TFoo; inline;"),
       Unit(u"function F(const S: string): TFoo; inline;"), u":="},
      {"** without a result name", Unit(u"operator ** (A, B: TFoo): TFoo;"),
       Unit(u"function F(A, B: TFoo): TFoo;"), u"**"},
      {"a word", Unit(u"operator explicit (A: TFoo) R: Integer;"), Unit(u"function F(A: TFoo): Integer;"),
       u"explicit"},
      {"in", Unit(u"operator in (A: Integer; B: TFoo) R: Boolean;"),
       Unit(u"function F(A: Integer; B: TFoo): Boolean;"), u"in"},
      {"a keyword", Unit(u"operator and (A, B: TFoo) R: TFoo;"), Unit(u"function F(A, B: TFoo): TFoo;"),
       u"and"},
      {"a body in the implementation",
       Unit(u"", u"operator = (const A, B: TFoo) R: Boolean;\nbegin\n  R := A.X = B.X;\nend;"),
       Unit(u"", u"function F(const A, B: TFoo): Boolean;\nbegin\n  R := A.X = B.X;\nend;"), u"="},
      {"a body after a routine",
       Unit(u"", u"procedure P;\nbegin\nend;\n\noperator - (A: TFoo) R: TFoo;\nbegin\nend;"),
       Unit(u"", u"procedure P;\nbegin\nend;\n\nfunction F(A: TFoo): TFoo;\nbegin\nend;"), u"-"},
  };
  for (const TCase& Case : Cases) {
    const std::string Operator = WithoutPositions(XmlOf(Case.Source));
    const std::string Function = WithoutPositions(XmlOf(Case.Function));
    ASSERT_EQ(Function.rfind("error", 0), std::string::npos) << Case.Name << ": " << Function;
    const std::string Heading = "<METHOD kind=\"operator\" name=\"" + Utf16ToUtf8(Case.Operator) + "\">";
    EXPECT_NE(Operator.find(Heading), std::string::npos) << Case.Name << "\n" << Operator;
    std::string AsFunction = Operator;
    AsFunction.replace(AsFunction.find(Heading), Heading.size(), "<METHOD kind=\"function\" name=\"F\">");
    EXPECT_EQ(AsFunction, Function) << Case.Name;
  }
  // An operator ends the type, variable or constant section before it.
  const std::string AfterSections = WithoutPositions(
      XmlOf(Unit(u"type TFoo = record X: Integer; end;\noperator + (A, B: TFoo) R: TFoo;\nvar V: Integer;\n"
                 u"operator - (A, B: TFoo) R: TFoo;\nconst C = 1;\noperator * (A, B: TFoo) R: TFoo;",
                 u"var W: Integer;\noperator / (A, B: TFoo) R: TFoo;\nbegin\nend;")));
  for (const char* Name : {"+", "-", "*", "/"})
    EXPECT_NE(AfterSections.find("<METHOD kind=\"operator\" name=\"" + std::string(Name) + "\">"),
              std::string::npos)
        << Name << "\n"
        << AfterSections;
  // A class operator's body keeps its tree; elsewhere "operator" is a name as before.
  EXPECT_NE(WithoutPositions(XmlOf(Unit(u"", u"class operator TFoo.Add(const A, B: TFoo): TFoo;\nbegin\nend;")))
                .find("<METHOD class=\"true\" name=\"TFoo.Add\">"),
            std::string::npos);
  EXPECT_NE(WithoutPositions(XmlOf(Unit(u"var operator: Integer;",
                               u"procedure P(operator: Integer);\nbegin\n"
                               u"  operator := 1;\nend;")))
                .find("<LHS><IDENTIFIER name=\"operator\"/></LHS>"),
            std::string::npos);
}

// Free Pascal's class operators named by a symbol, and its management operators
// without a result, give the tree of a class operator named by a word.
TEST(FreePascalForms, ClassOperatorsNamedBySymbols) {
  const std::string Xml =
      WithoutPositions(XmlOf(Unit(u"type TFoo = record\n"
                         u"  class operator := (const S: string): TFoo; inline;\n"
                         u"  class operator = (const A, B: TFoo): Boolean;\n"
                         u"  class operator ** (const A, B: TFoo): TFoo;\n"
                         u"  class operator Initialize(var A: TFoo);\nend;",
                         u"class operator TFoo.:=(const S: string): TFoo;\nbegin\nend;\n"
                         u"class operator TFoo.**(const A, B: TFoo): TFoo;\nbegin\nend;\n"
                         u"class operator TFoo.Initialize(var A: TFoo);\nbegin\nend;")));
  for (const char* Piece :
       {"<METHOD class=\"true\" kind=\"function\" name=\":=\"><PARAMETERS><PARAMETER kind=\"const\"><NAME "
        "value=\"S\"/><TYPE name=\"string\"/></PARAMETER></PARAMETERS><RETURNTYPE><TYPE name=\"TFoo\"/>",
        "<METHOD class=\"true\" kind=\"function\" name=\"=\"><PARAMETERS>",
        "<METHOD class=\"true\" kind=\"function\" name=\"**\"><PARAMETERS>",
        "<METHOD class=\"true\" kind=\"function\" name=\"Initialize\"><PARAMETERS><PARAMETER "
        "kind=\"var\"><NAME "
        "value=\"A\"/><TYPE name=\"TFoo\"/></PARAMETER></PARAMETERS></METHOD>",
        "<METHOD class=\"true\" name=\"TFoo.:=\"><PARAMETERS>",
        "<METHOD class=\"true\" name=\"TFoo.**\"><PARAMETERS>",
        "<METHOD class=\"true\" name=\"TFoo.Initialize\"><PARAMETERS>"})
    EXPECT_NE(Xml.find(Piece), std::string::npos) << Piece << "\n" << Xml;
  // A method resolution keeps its reading.
  EXPECT_NE(WithoutPositions(XmlOf(Unit(u"type TC = class(TObject, IFoo)\n  function IFoo.Get = GetIt;\nend;")))
                .find("<METHOD name=\"IFoo.Get\"/>"),
            std::string::npos);
}
