// Free Pascal's "generic" and "specialize": every shape gives the tree of the
// same source without the words (the spelling the grammar has always read), so
// that the loader and the lookup see one tree for both.
#include "pascal/ParseToXml.h"
#include "pascal/SyntaxTreeException.h"

#include <gtest/gtest.h>

#include <exception>
#include <regex>
#include <string>

#include "platform/TextFile.h"

using namespace iw;

namespace {

// The XML of AText, or the error.
std::string XmlOf(const std::u16string& AText) {
  try {
    return Utf16ToUtf8(ParseTextToXml(AText, u"MSWINDOWS"));
  } catch (const EParserException& E) {
    return "error (" + std::to_string(E.Line()) + "," + std::to_string(E.Col()) + "): " + E.what();
  } catch (const std::exception& E) {
    return std::string("error: ") + E.what();
  }
}

// Positions differ by the words' width; everything else must not. (Without the
// line breaks and indentation, to show pieces of it in one line.)
std::string WithoutPositions(const std::string& AXml) {
  static const std::regex Position(R"( (begin_|end_)?(line|col)="-?[0-9]+")");
  static const std::regex Between(R"(>\s+<)");
  return std::regex_replace(std::regex_replace(AXml, Position, ""), Between, "><");
}

std::u16string WithoutWords(std::u16string AText) {
  for (std::u16string Word : {u"generic ", u"specialize "})
    for (std::size_t At; (At = AText.find(Word)) != std::u16string::npos;)
      AText.erase(At, Word.size());
  return AText;
}

std::u16string Unit(std::u16string_view AInterface, std::u16string_view AImplementation = {}) {
  return u"unit U;\n{$mode objfpc}\ninterface\n" + std::u16string(AInterface) +
         u"\nimplementation\n" + std::u16string(AImplementation) + u"\nend.\n";
}

}  // namespace

TEST(GenericWords, EveryShapeGivesTheTreeOfTheSpellingWithoutThem) {
  struct TCase {
    const char* Name;
    std::u16string Source;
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
    const std::string Delphi = XmlOf(WithoutWords(Case.Source));
    ASSERT_EQ(Delphi.rfind("error", 0), std::string::npos) << Case.Name << ": " << Delphi;
    EXPECT_EQ(WithoutPositions(Objfpc), WithoutPositions(Delphi)) << Case.Name;
    EXPECT_NE(WithoutPositions(Objfpc).find(Case.Shows), std::string::npos)
        << Case.Name << "\n" << WithoutPositions(Objfpc);
  }
}

// Elsewhere the words are names as before.
TEST(GenericWords, StayNamesWhereTheyAreNotModifiers) {
  const std::u16string Source = Unit(
      u"type generic = Integer;\n  TRec = record\n    specialize: generic;\n    generic, b: Integer;\n  end;\n"
      u"var specialize: generic;",
      u"procedure generic(specialize: Integer);\nbegin\n  specialize := specialize + 1;\n"
      u"  generic(specialize);\nend;");
  const std::string Xml = XmlOf(Source);
  ASSERT_EQ(Xml.rfind("error", 0), std::string::npos) << Xml;
  EXPECT_NE(Xml.find("<TYPEDECL"), std::string::npos);
  EXPECT_NE(Xml.find("name=\"generic\""), std::string::npos) << Xml;
  EXPECT_NE(Xml.find("value=\"specialize\""), std::string::npos) << Xml;
}
