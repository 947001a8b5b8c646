// A used unit is parsed with the brackets of its array and record values
// passed over: the model is the one a full parse gives, a value that must be
// read (an expression that begins with a bracket) is still read, broken
// brackets fail as a full parse fails, and the look-ahead stays linear.
#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"
#include "ModelDump.h"
#include "completion/CodeModel.h"
#include "pascal/ParseToXml.h"
#include "pascal/PasSyntaxTreeBuilder.h"
#include "pascal/SyntaxTreeException.h"
#include "pascal/SyntaxTreeWriter.h"

using namespace iw::completion;
using namespace iw::completion::test;

namespace {

std::unique_ptr<iw::TSyntaxNode> Tree(const std::u16string& AText, bool ASkip) {
  iw::TParseOptions options;
  options.SkipBracketedValues = ASkip;
  return iw::ParseTextToTree(AText, u"MSWINDOWS", options);
}

std::string ModelDump(const std::u16string& AText, bool ASkip) {
  std::string xml = iw::SyntaxTreeToXmlUtf8(*Tree(AText, ASkip), false);
  const std::unique_ptr<TUnit> unit = TUnit::LoadFromASTXmlInPlace(xml);
  return unit ? Dump(*unit) : std::string("(no model)");
}

// The parse error of AText, or empty.
std::string ParseError(const std::u16string& AText, bool ASkip) {
  try {
    Tree(AText, ASkip);
  } catch (const iw::ESyntaxTreeException& e) {
    return std::to_string(e.Line()) + ":" + std::to_string(e.Col()) + " " + e.what();
  } catch (const iw::pascal::ESyntaxError& e) {
    return std::to_string(e.PosXY.Y) + ":" + std::to_string(e.PosXY.X) + " " + e.what();
  }
  return {};
}

std::u16string Unit(const std::u16string& ADeclarations) {
  return u"unit U;\ninterface\n" + ADeclarations + u"\nimplementation\nend.\n";
}

}  // namespace

TEST(BracketedValueSkip, TheModelIsTheOneAFullParseGives) {
  const char16_t* const KCases[] = {
      u"const A: array[0..2] of Word = ($00, $01, $02);",
      u"const M: array[0..1, 0..1] of Byte = ((1, 2), (3, 4));",
      u"const R: TPoint = (X: 1; Y: 2);",
      u"const R: TRec = (Name: 'a(b'; Items: (1, 2); Inner: (A: 1));",
      u"const E: Integer = (1) + 2; N: Integer = (-1); P: Integer = (1);",
      u"const T: array[0..1] of Word = ({$IFDEF MSWINDOWS}1, 2{$ELSE}3, 4{$ENDIF});",
      u"const H: array[0..0] of Byte = (0) deprecated; After = 5;",
      u"var V: array[0..1] of Byte = (1, 2); W: Integer = 3;",
      u"type TC = class public const K: array[0..1] of Integer = (1, 2); X = 3; end;",
      u"procedure P(A: TPoint = (X: 0; Y: 0)); const Z: Integer = 1;",
  };
  for (const char16_t* declarations : KCases) {
    const std::u16string text = Unit(declarations);
    const std::string full = ModelDump(text, false);
    SCOPED_TRACE(full);
    EXPECT_NE(full, "(no model)");
    EXPECT_EQ(ModelDump(text, true), full);
  }
}

TEST(BracketedValueSkip, OnlyArrayAndRecordValuesArePassedOver) {
  // The table leaves an empty VALUE; the expression that begins with a bracket is read.
  const std::u16string text =
      Unit(u"const A: array[0..1] of Word = (1, 2); R: TPoint = (X: 1; Y: 2); E: Integer = (1) + 2;");
  const std::unique_ptr<iw::TSyntaxNode> tree = Tree(text, true);
  const std::string xml = iw::SyntaxTreeToXmlUtf8(*tree, false);
  EXPECT_NE(xml.find("<VALUE line=\"3\" col=\"32\"/>"), std::string::npos) << xml;  // A
  EXPECT_NE(xml.find("<VALUE line=\"3\" col=\"52\"/>"), std::string::npos) << xml;  // R
  EXPECT_NE(xml.find("<ADD"), std::string::npos) << xml;                            // E
}

TEST(BracketedValueSkip, BrokenBracketsFailAsAFullParseFails) {
  const char16_t* const KBroken[] = {
      u"const A: array[0..1] of Word = (1, 2;\nB = 3;",           // left open to the end
      u"type TR = record X: Integer; end;\nconst R: TR = (X: 1; end;",  // a word no value passes
      u"const A: array[0..1] of Word = ((1, 2);",
  };
  for (const char16_t* declarations : KBroken) {
    const std::u16string text = Unit(declarations);
    const std::string full = ParseError(text, false);
    EXPECT_FALSE(full.empty());
    EXPECT_EQ(ParseError(text, true), full);
  }
}

TEST(BracketedValueSkip, TheLookAheadStaysLinearInBrokenConstants) {
  // Thousands of constants whose brackets never close: each region is read by a
  // bounded number of scans, with or without the skip.
  constexpr int KConstants = 4000;
  std::u16string text = u"unit U;\ninterface\nconst\n";
  for (int i = 0; i < KConstants; ++i) text += u"  C" + iw::Utf8ToUtf16(std::to_string(i)) + u": T = ((\n";
  text += u"implementation\nend.\n";
  for (const bool skip : {false, true}) {
    iw::pascal::TPasSyntaxTreeBuilder builder;
    builder.AddDefine(u"MSWINDOWS");
    builder.SetSkipBracketedValues(skip);
    try {
      iw::pascal::RunWithParserStack([&] { builder.RunTree(text); });
    } catch (const std::exception&) {
      // broken on purpose
    }
    EXPECT_LT(builder.ConstantScanTokens(), 20 * 8 * KConstants) << "skip=" << skip;
  }
}

// In the engine: a used unit with a typo inside a table still serves its
// other declarations; the same typo in the current text is reported.
TEST(BracketedValueSkip, UsedUnitsPassOverTablesAndTheCurrentTextDoesNot) {
  TTempFolder product, project;
  const std::string table = "const Table: array[0..2] of Word = (1, 2 3);\n";
  project.Write("Tables.pas", "unit Tables;\ninterface\n" + table + "var Served: Integer;\nimplementation\nend.\n");
  TCodeCompleteInfo engine(product.Path());
  engine.SetPathList(project.Path());
  ASSERT_TRUE(ParseText(engine, "unit Main;\ninterface\nuses Tables;\nimplementation\nend.\n"));
  ASSERT_TRUE(WaitForLoader(engine));
  EXPECT_FALSE(engine.ScopeValues("Served").empty());
  EXPECT_FALSE(engine.ScopeValues("Table").empty());
  EXPECT_THROW(ParseText(engine, "unit Main;\ninterface\n" + table + "implementation\nend.\n"), std::exception);
}
