// Free Pascal's "generic" and "specialize": every shape gives the tree of the
// same source without the words (the spelling the grammar has always read), so
// that the loader and the lookup see one tree for both.
#include "XmlPieces.h"

#include <gtest/gtest.h>

#include <string>

using namespace iw;
using iw::pascal::test::Unit;
using iw::pascal::test::WithoutPositions;
using iw::pascal::test::XmlOf;

namespace {

// Removes each "generic " and "specialize " together with its trailing blank, searching again from
// the start after every erase, so "type generic TBox<T>" becomes "type TBox<T>". The match is on
// raw text, not tokens, so the cases' sources use the words only where they are modifiers.
std::u16string WithoutWords(std::u16string AText) {
  for (std::u16string Word : {u"generic ", u"specialize "})
    for (std::size_t At; (At = AText.find(Word)) != std::u16string::npos;)
      AText.erase(At, Word.size());
  return AText;
}

}  // namespace

// Each case is parsed twice, as written and without the words, and the two trees must be equal
// apart from positions.
TEST(GenericWords, EveryShapeGivesTheTreeOfTheSpellingWithoutThem) {
  struct TCase {
    const char* Name;
    std::u16string Source;
    // Checked as well as equality, since two sources read the same wrong way would also compare
    // equal.
    const char* Shows;  // a piece of the expected XML
  };
  const TCase Cases[] = {
      {"generic class", Unit(u"type generic TBox<T> = class\n  FValue: T;\nend;"),
       "<TYPEPARAMS><TYPEPARAM><TYPE name=\"T\"/>"},
      {"generic record, two parameters",
       Unit(u"type generic TPair<K, V> = record\n  Key: K;\n  Value: V;\nend;"), "name=\"TPair\""},
      {"specialized alias", Unit(u"type TIntBox = specialize TBox<Integer>;"),
       "<TYPE name=\"TBox\"><TYPEARGS><TYPE name=\"Integer\"/></TYPEARGS></TYPE>"},
      {"field of a specialized type",
       Unit(u"type TOwner = class\n  F: specialize TDictionary<string, Integer>;\nend;"),
       "name=\"TDictionary\""},
      {"variable, array of a specialized type", Unit(u"var A: array of specialize TBox<string>;"),
       "name=\"TBox\""},
      {"unit-qualified", Unit(u"type TL = specialize fgl.TFPGList<Integer>;"), "name=\"fgl.TFPGList\""},
      {"ancestor", Unit(u"type generic TChild<T> = class(specialize TBase<T>)\nend;"), "name=\"TBase\""},
      {"generic routine", Unit(u"generic function MaxOf<T>(const A, B: T): T;"), "<METHOD kind=\"function\" name=\"MaxOf&lt;T&gt;\"><PARAMETERS><PARAMETER kind=\"const\">"},
      {"generic routine body", Unit(u"", u"generic function MaxOf<T>(const A, B: T): T;\nbegin\n"
                                         u"  if A > B then Result := A else Result := B;\nend;"),
       "name=\"MaxOf&lt;T&gt;\""},
      {"parameter and result types",
       Unit(u"function Sum(L: specialize TList<Integer>): specialize TBox<Integer>;"),
       "<RETURNTYPE><TYPE name=\"TBox\">"},
      {"generic method in a class",
       Unit(u"type TUtil = class\n  generic function Pick<T>(A: T): T;\n"
            u"  generic class procedure Swap<T>(var A, B: T);\n  class generic function Two<T>: T;\nend;"),
       "name=\"Pick&lt;T&gt;\""},
      {"generic method body",
       Unit(u"", u"generic function TUtil.Pick<T>(A: T): T;\nbegin\n  Result := A;\nend;"),
       "name=\"TUtil.Pick&lt;T&gt;\""},
      {"in expressions", Unit(u"", u"procedure P;\nvar B: specialize TBox<Integer>;\nbegin\n"
                                   u"  B := specialize TBox<Integer>.Create;\n"
                                   u"  X := specialize MaxOf<Integer>(1, 2);\n"
                                   u"  specialize TBox<Integer>.Create.Free;\nend;"),
       "<IDENTIFIER name=\"MaxOf\"/>"},
      {"nested type section",
       Unit(u"type TOuter = class\n  type generic TInner<T> = record\n    V: T;\n  end;\nend;"),
       "name=\"TInner\""},
  };
  for (const TCase& Case : Cases) {
    const std::string Objfpc = XmlOf(Case.Source);
    const std::string Plain = XmlOf(WithoutWords(Case.Source));
    // rfind at position 0 tests only for an "error" prefix, which is how a failed parse prints;
    // the source without the words must parse, or the comparison below would set one error text
    // against another.
    ASSERT_EQ(Plain.rfind("error", 0), std::string::npos) << Case.Name << ": " << Plain;
    // Positions are dropped because removing a word shifts later columns: after "generic " goes,
    // every later token on that line starts 8 columns earlier.
    EXPECT_EQ(WithoutPositions(Objfpc), WithoutPositions(Plain)) << Case.Name;
    EXPECT_NE(WithoutPositions(Objfpc).find(Case.Shows), std::string::npos)
        << Case.Name << "\n" << WithoutPositions(Objfpc);
  }
}

// Elsewhere the words are names as before.
TEST(GenericWords, StayNamesWhereTheyAreNotModifiers) {
  // The words stand here as a type name, a field, a variable, a procedure and its parameter, never
  // before a type or routine they could modify.
  const std::u16string Source = Unit(
      u"type generic = Integer;\n  TRec = record\n    specialize: generic;\n    generic, b: Integer;\n  end;\n"
      u"var specialize: generic;",
      u"procedure generic(specialize: Integer);\nbegin\n  specialize := specialize + 1;\n"
      u"  generic(specialize);\nend;");
  const std::string Xml = XmlOf(Source);
  ASSERT_EQ(Xml.rfind("error", 0), std::string::npos) << Xml;
  // Positions are kept here; the checks look only for pieces and attribute values, which positions
  // do not change.
  EXPECT_NE(Xml.find("<TYPEDECL"), std::string::npos);
  EXPECT_NE(Xml.find("name=\"generic\""), std::string::npos) << Xml;
  // A field or parameter named "specialize" shows as a NAME value, unlike the type and procedure,
  // which carry name attributes.
  EXPECT_NE(Xml.find("value=\"specialize\""), std::string::npos) << Xml;
}
