// Macros and nested comments in whole units: the tree the grammar builds from
// macro text, and where an error inside a macro's text is placed.
#include "XmlPieces.h"

#include <gtest/gtest.h>

#include <string>

using namespace iw;
using iw::pascal::test::Unit;
using iw::pascal::test::WithoutPositions;
using iw::pascal::test::XmlOf;

TEST(MacroCommentParse, MacrosStandForDirectivesCallsAndCommentedOutLines) {
  const std::string Xml = XmlOf(Unit(u"{$macro on}\n"
                                     u"{$define extdecl := cdecl}\n"
                                     u"{$define TRACE := //}\n"
                                     u"{$define NEXTVALUE := Result + Result div 2}\n"
                                     u"function F: Integer; extdecl;",
                                     u"function F: Integer; extdecl;\n"
                                     u"begin\n"
                                     u"  TRACE('unfinished', (\n"
                                     u"  Result := NEXTVALUE; { nested { comment } here }\n"
                                     u"end;"));
  const std::string Flat = WithoutPositions(Xml);
  const std::string Method = "<METHOD kind=\"function\" name=\"F\" callingconvention=\"cdecl\">";
  EXPECT_NE(Flat.find(Method), std::string::npos) << Xml;
  EXPECT_NE(Flat.find(Method, Flat.find(Method) + 1), std::string::npos) << Xml;
  EXPECT_NE(Flat.find("<RHS><EXPRESSION><ADD><IDENTIFIER name=\"Result\"/><DIV>"), std::string::npos)
      << Xml;
  // The tokens of the macro's text are placed at the macro's name (line 13, column 13).
  EXPECT_NE(Xml.find("<IDENTIFIER line=\"13\" col=\"13\" name=\"Result\"/>"), std::string::npos) << Xml;
}

TEST(MacroCommentParse, ErrorInMacroTextIsPlacedAtTheMacroName) {
  EXPECT_EQ(XmlOf(Unit(u"{$macro on}{$define CLOSE := )}\nconst C = 1 + CLOSE;")),
            "error (5,15): 'Expression' expected found ')'");
}

TEST(MacroCommentParse, CommentsNestOnlyInModesThatNestThem) {
  const std::u16string Rest = u"\ninterface\n{ outer { inner } still comment }\nimplementation\nend.\n";
  EXPECT_EQ(XmlOf(u"unit U;\n{$mode delphi}" + Rest),
            "error (4,19): 'Implementation' expected found 'still'");
  EXPECT_EQ(XmlOf(u"unit U;\n{$mode objfpc}" + Rest).rfind("error", 0), std::string::npos);
}

// A unit without {$mode} is read in the mode the entry options give (the other
// dialect's when they give none), as the compiler reads it in the mode of its
// command line.
TEST(MacroCommentParse, EntryOptionsGiveTheModeOfUnitsWithoutOne) {
  const std::u16string Text =
      u"unit U;\ninterface\n{ F; {$ifdef VER2_0}inline;{$endif} }\nimplementation\nend.\n";
  auto Parse = [&](std::u16string AMode) {
    TParseOptions Options;
    Options.Mode = std::move(AMode);
    try {
      ParseTextToXml(Text, u"MSWINDOWS", Options);
      return std::string("ok");
    } catch (const EParserException& E) {
      return std::to_string(E.Line()) + "," + std::to_string(E.Col()) + ": " + E.what();
    }
  };
  EXPECT_EQ(Parse(u""), "3,21: 'Implementation' expected found 'inline'");
  EXPECT_EQ(Parse(u"delphi"), Parse(u""));
  EXPECT_EQ(Parse(u"fpc"), "ok");
  EXPECT_EQ(Parse(u"ObjFPC"), "ok");
}

// A macro that doubles itself would make 2^16 texts of one use: the room for macro
// texts ends the parse with an error at the use.
TEST(MacroCommentParse, MacrosBeyondTheRoomForTheirTextsEndTheParse) {
  const std::string Result =
      XmlOf(Unit(u"{$macro on}{$define w := w, w}\nconst C: array[0..1] of Integer = (w);"));
  EXPECT_EQ(Result.substr(0, 200), "error (5,36): Macros used beyond the room for their texts: w");
}
