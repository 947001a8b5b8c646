// Which rule the grammar chooses, seen through a derived parser that logs rule calls
// (the way the syntax-tree builder hooks them).
#include "pascal/SimplePasPar.h"

#include <gtest/gtest.h>

#include <string>

using namespace iw::pascal;

namespace {

// Each overridden rule appends its name and a blank to Trace before calling the base rule, so a
// rule always appears before any traced rule it calls, in the order the parser enters them.
class TTracingParser : public TpqSimplePasPar {
public:
  std::string Trace;
  // Counts only meError messages; warnings and hints leave it unchanged.
  int Errors = 0;

  TTracingParser() {
    OnMessage = [this](TMessageEventType ATyp, const std::u16string&, int, int) {
      Errors += ATyp == meError;
    };
  }

protected:
// #Rule turns the rule's name into the logged text; the name is appended before the base call so
// that nesting reads outer first.
#define IW_TRACE(Rule)                                                                        \
  void Rule() override {                                                                      \
    Trace += #Rule " ";                                                                       \
    TpqSimplePasPar::Rule();                                                                  \
  }
  // Only these rules leave a trace; Expression and all the others are silent, so each trace shows
  // just the choices among these.
  IW_TRACE(RecordConstantValue)
  IW_TRACE(ArrayConstantValue)
  IW_TRACE(TypeArgumentList)
  IW_TRACE(DeprecatedHint)
  IW_TRACE(PlatformHint)
  IW_TRACE(Designator)
  IW_TRACE(CharStringParts)
  IW_TRACE(MethodResolution)
  IW_TRACE(SubrangeTypeDef)
  IW_TRACE(TypeReference)
  IW_TRACE(FormatSpecifier)
  IW_TRACE(RecordConstraint)
  IW_TRACE(ClassConstraint)
#undef IW_TRACE
  // Typed-constant decisions: log the expression only where it is the whole value.
  void TypedConstantValue() override {
    // Brackets show nesting: "(X: 1; Y: 2)" gives "TCV(RecordConstantValue TCV() TCV() )", the
    // whole value and then one TCV per field value.
    Trace += "TCV(";
    TpqSimplePasPar::TypedConstantValue();
    Trace += ") ";
  }
};

// Optionally returns the error count, and trims trailing blanks so the expected traces need not
// end in one.
std::string TraceOf(const std::u16string& AText, int* AErrors = nullptr) {
  TTracingParser P;
  P.Run(AText);
  if (AErrors)
    *AErrors = P.Errors;
  while (!P.Trace.empty() && P.Trace.back() == ' ')
    P.Trace.pop_back();
  return P.Trace;
}

// Wraps declarations in a unit whose implementation part is empty, so they parse as interface
// declarations.
std::u16string Iface(const std::u16string& ADecls) {
  return u"unit U; interface " + ADecls + u" implementation end.";
}

} // namespace

// A leading bracket alone does not make an aggregate: "(1 + 2) * 3" is one expression, while the
// comma in "((1 + 2), 3)" makes an array constant.
TEST(GrammarDecisions, TypedConstantValue) {
  struct TCase {
    std::u16string Decl;
    std::string Trace;
  };
  const TCase Cases[] = {
      {u"const A: TPoint = (X: 1; Y: 2);",
       "TypeReference TCV(RecordConstantValue TCV() TCV() )"},
      {u"const B: TA = (1, 2);", "TypeReference TCV(ArrayConstantValue TCV() TCV() )"},
      {u"const C: Integer = (1 + 2) * 3;", "TypeReference TCV()"},
      {u"const D: TA = ((1 + 2), 3);", "TypeReference TCV(ArrayConstantValue TCV() TCV() )"},
      {u"const E: TT = ((1, 2), (3, 4));",
       "TypeReference TCV(ArrayConstantValue TCV(ArrayConstantValue TCV() TCV() ) "
       "TCV(ArrayConstantValue TCV() TCV() ) )"},
  };
  for (const TCase& C : Cases) {
    int Errors = 0;
    // The declaration is narrowed one code unit at a time, which shows it correctly only for ASCII
    // text.
    EXPECT_EQ(TraceOf(Iface(C.Decl), &Errors), C.Trace) << std::string(C.Decl.begin(),
                                                                        C.Decl.end());
    EXPECT_EQ(Errors, 0);
  }
}

TEST(GrammarDecisions, GenericArgumentsVersusLessThan) {
  std::u16string Prog = u"program P; begin X := A < B; Y := TList<Integer>.Create end.";
  // Five Designators are X, A, B, Y and TList; only after TList does "<" open a TypeArgumentList,
  // whose Integer is a TypeReference, while "A < B" stays a comparison.
  EXPECT_EQ(TraceOf(Prog),
            "Designator Designator Designator Designator Designator TypeArgumentList "
            "TypeReference");
}

// A hint after a constant's value ends the value: the hint is read as a hint, not
// taken as an operand of the string expression.
TEST(GrammarDecisions, HintAfterStringConstant) {
  int Errors = 0;
  EXPECT_EQ(TraceOf(Iface(u"const S = 'x' deprecated; T = 'y' platform;"), &Errors),
            "CharStringParts DeprecatedHint CharStringParts PlatformHint");
  EXPECT_EQ(Errors, 0);
}

TEST(GrammarDecisions, ClassBodiesAndTypes) {
  EXPECT_EQ(TraceOf(Iface(u"type TC = class function IFoo.Bar = MyBar; end;")),
            "MethodResolution");
  // The range's Low, TE, High and TE give four Designators and no SubrangeTypeDef entry, though
  // that rule is traced; TB then gives the TypeReference.
  EXPECT_EQ(TraceOf(Iface(u"type TR = Low(TE)..High(TE); TA = TB;")),
            "Designator Designator Designator Designator TypeReference");
  EXPECT_EQ(TraceOf(Iface(u"type TF<T: class, , record> = class end;")),
            "ClassConstraint RecordConstraint");
  // Write and X give the two Designators, and ":8" and ":2" give one FormatSpecifier each.
  EXPECT_EQ(TraceOf(u"program P; begin Write(X:8:2) end."),
            "Designator Designator FormatSpecifier FormatSpecifier");
}
