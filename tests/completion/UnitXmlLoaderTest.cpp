// Reading syntax-tree XML into unit models.
#include <gtest/gtest.h>

#include "ModelDump.h"
#include "XmlFixtures.h"
#include "completion/CodeModel.h"
#include "platform/TextFile.h"

using namespace iw::completion;
using iw::completion::test::Dump;

namespace {

// Loads UTF-8 text. The tests below show a null result for texts that hold no named unit, and
// EUnitLoadError for malformed ones.
std::unique_ptr<TUnit> Load(std::string_view AXml) {
  return TUnit::LoadFromASTXml(AXml);
}

// Members of repeated visibility blocks merge into one section per visibility
// (the first block's, then the last's, then back to the second); a generic
// class keeps its members; the implementation's own declarations form a
// private section after the interface's; a routine's locals come from all its
// groups; a body written without its parameter list has its declaration's.
TEST(UnitXmlLoader, ShapesUnitDump) {
  const std::unique_ptr<TUnit> unit = Load(test::kShapesXml);
  ASSERT_TRUE(unit);
  // Each line shows a name, a caret, the text, then the kind. The «@a:b-c:d» ranges of interface
  // declarations are 0:0-0:0, and the helper's key differs from TShape's own key. The last section
  // holds the implementation's Hidden, after the interface section.
  EXPECT_EQ(Dump(*unit),
            "unit Demo.Shapes^: kind=0 key=Demo.Shapes uses=Math,Sample.Text.Parsing,classes, "
            "order=Sample.Text.Parsing,classes,Math,\n"
            " section 4\n"
            "  Greeting^: Hi\tthere string^const\n"
            "  MaxSize^: 10^const\n"
            "  Count^:  Integer^var\n"
            "  Area^( AShape: TShape): Double;^function\n"
            "  TShape^: class TObject^type\n"
            "  TBox^: class^type\n"
            "  TColor^: enum^type\n"
            "  PPoint^: pointer TPoint^type\n"
            "  TPoint^: record^type\n"
            "  TShapeHelper^: class TShape^type\n"
            "  method Area^( AShape: TShape): Double; kind=function @0:0-0:0\n"
            "  body method TShape.Calc^(): Double; kind=function @80:1-84:4\n"
            "  body   const Eps^: 0.5\n"
            "  body   var I^:  Integer\n"
            "  body   var J^:  Double\n"
            "  body   method Inner^(); kind=procedure @78:3-79:6\n"
            "  body   unit TLocal^: record kind=3 key=\n"
            "  body    section 4\n"
            "  body     Z^:  Byte^field\n"
            "  body method Area^( AShape: TShape): Double; kind=function @87:1-88:4\n"
            "  unit TShape^: class TObject kind=1 key=TShape\n"
            "   section 0\n"
            "    FA^:  Integer^field\n"
            "    FC^:  Integer^field\n"
            "    FB^:  Integer^field\n"
            "   section 1\n"
            "    Calc^(): Double;^function\n"
            "    method Calc^(): Double; kind=function @0:0-0:0\n"
            "   section 2\n"
            "    Area^:  Double^property\n"
            "    Create^();^constructor\n"
            "    Draw^(const ACanvas: TCanvas; AScale: Double);^procedure\n"
            "    method Create^(); kind=constructor @0:0-0:0\n"
            "    method Draw^(const ACanvas: TCanvas; AScale: Double); kind=procedure class @0:0-0:0\n"
            "   section 4\n"
            "    FLoose^:  Byte^field\n"
            "  unit TBox^: class kind=1 key=TBox\n"
            "   section 2\n"
            "    Value^:  T^field\n"
            "    Put^(var AItem: );^procedure\n"
            "    method Put^(var AItem: ); kind=procedure @0:0-0:0\n"
            "  unit TColor^: enum kind=4 key=TColor ids=clRed,clGreen,clBlue,\n"
            "  unit PPoint^: pointer TPoint kind=5 key=PPoint\n"
            "  unit TPoint^: record kind=3 key=TPoint\n"
            "   section 4\n"
            "    X^:  Integer^field\n"
            "    Y^:  Integer^field\n"
            "  unit TShapeHelper^: class TShape kind=2 "
            "key=TShape{B27E58E2-635E-43EC-A515-2816E810056C}\n"
            "   section 2\n"
            "    Describe^(): string;^function\n"
            "    method Describe^(): string; kind=function @0:0-0:0\n"
            " section 0\n"
            "  Hidden^:  Integer^var\n");

  // The routine that holds the caret (column, line).
  const TMethod* current = unit->MethodsDescription({5, 82});
  ASSERT_TRUE(current);
  EXPECT_EQ(current->Name(), "TShape.Calc");
  EXPECT_EQ(unit->MethodsDescription({1, 200}), nullptr);
}

TEST(UnitXmlLoader, Utf16TextGivesTheSameModel) {
  // The UTF-16 overload must build the same model as the UTF-8 one from the same text.
  const std::u16string text = iw::Utf8ToUtf16(test::kShapesXml);
  const std::unique_ptr<TUnit> unit = TUnit::LoadFromASTXml(std::u16string_view(text));
  ASSERT_TRUE(unit);
  EXPECT_EQ(Dump(*unit), Dump(*Load(test::kShapesXml)));
}

TEST(UnitXmlLoader, MissingPositionsAndOptionalElements) {
  // Several position attributes are missing here: the UNIT has no end position, and STATEMENTS
  // lacks begin_col. The loader must fill in what is missing and not fail.
  const std::unique_ptr<TUnit> unit = Load(R"(<?xml version="1.0"?>
<UNIT line="1" col="1" name="U">
  <INTERFACE begin_line="2" begin_col="1" end_line="3" end_col="1"/>
  <IMPLEMENTATION begin_line="3" begin_col="1" end_line="9" end_col="1">
    <METHOD begin_line="4" begin_col="1" end_line="8" end_col="1" kind="procedure" name="Run">
      <STATEMENTS begin_line="5" end_line="7" end_col="4"/>
    </METHOD>
  </IMPLEMENTATION>
</UNIT>
)");
  ASSERT_TRUE(unit);
  // A unit whose interface declares nothing keeps its routine bodies.
  ASSERT_EQ(unit->Sections().size(), 1u);
  // The empty INTERFACE adds no section, so the one section is the implementation's, and it still
  // carries Run's body.
  ASSERT_EQ(unit->Sections()[0]->MethodsDescription().size(), 1u);
  const TMethod& run = *unit->Sections()[0]->MethodsDescription()[0];
  EXPECT_EQ(run.Statements(), (TStatements{{-1, 5}, {4, 7}}));
  // With no parameter list in the XML, the text still ends in "();".
  EXPECT_EQ(run.Text(), "Run^();");
  EXPECT_EQ(unit->MethodsDescription({2, 6}), &run);
}

TEST(UnitXmlLoader, TextsThatMakeNoModel) {
  // An empty text, a UNIT without a name, a UNIT with an empty name and a PROGRAM root all give
  // null without throwing.
  EXPECT_EQ(Load(""), nullptr);
  EXPECT_EQ(Load("<?xml version=\"1.0\"?>\r\n<UNIT line=\"1\" col=\"1\"/>\r\n"), nullptr);
  EXPECT_EQ(Load("<?xml version=\"1.0\"?>\r\n<UNIT name=\"\"/>\r\n"), nullptr);
  EXPECT_EQ(Load("<?xml version=\"1.0\"?>\r\n<PROGRAM name=\"P\"/>\r\n"), nullptr);

  // XML cut off before its closing tags throws instead of returning a partial model.
  EXPECT_THROW(Load("<UNIT name=\"U\"><INTERFACE>"), EUnitLoadError);
  const char* badPosition = R"(<UNIT name="U"><IMPLEMENTATION>
    <METHOD name="P"><STATEMENTS begin_line="x1" begin_col="1" end_line="2" end_col="1"/></METHOD>
    </IMPLEMENTATION></UNIT>)";
  // The message must quote the position value it could not read, here "x1", so the bad attribute
  // can be found.
  try {
    Load(badPosition);
    FAIL() << "no error";
  } catch (const EUnitLoadError& error) {
    EXPECT_NE(std::string(error.what()).find("\"x1\""), std::string::npos) << error.what();
  }
}

// Each of the 2000 levels nests three elements (TYPEDECL, TYPE, TYPESECTION), so the XML is over
// 6000 elements deep. The loader must refuse this with EUnitLoadError and not run out of stack.
TEST(UnitXmlLoader, DeepNestingIsRefusedNotACrash) {
  std::string xml = "<UNIT name=\"U\"><INTERFACE><TYPESECTION>";
  const int depth = 2000;
  for (int i = 0; i < depth; ++i)
    xml += "<TYPEDECL name=\"T" + std::to_string(i) + "\"><TYPE type=\"record\"><TYPESECTION>";
  for (int i = 0; i < depth; ++i) xml += "</TYPESECTION></TYPE></TYPEDECL>";
  xml += "</TYPESECTION></INTERFACE></UNIT>";
  EXPECT_THROW(Load(xml), EUnitLoadError);
}

}  // namespace
