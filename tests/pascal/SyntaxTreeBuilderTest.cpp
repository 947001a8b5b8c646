// The syntax-tree builder through the parse entry points: golden XML for small
// sources (written by hand from the tree format, not captured), errors with their
// positions and partial trees, and the rebuilding overrides.
#include "pascal/ParseToXml.h"
#include "pascal/PasSyntaxTreeBuilder.h"
#include "pascal/SimplePasPar.h"
#include "pascal/SyntaxTreeException.h"
#include "pascal/SyntaxTreeWriter.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <exception>
#include <initializer_list>
#include <string>

#include "platform/TextFile.h"

using namespace iw;

namespace {

// The header and the given element lines, each ended by CR LF.
std::u16string Golden(std::initializer_list<const char16_t*> ALines) {
  // The formatted writer's output is compared as one whole string, so the header and the CR LF
  // after every line must match it exactly.
  std::u16string Xml = u"<?xml version=\"1.0\"?>\r\n";
  // Each element line is given with its indentation and gets its line end here.
  for (const char16_t* Line : ALines) {
    Xml += Line;
    Xml += u"\r\n";
  }
  // The result is the whole document a ParseTextToXml call must return, byte for byte.
  return Xml;
}

// Comparisons go through UTF-8 so that a failing expectation prints readable text.
std::string Utf8(const std::u16string& AText) { return Utf16ToUtf8(AText); }

// A builder with the same define, added in the same order, as the parser tests use. Errors are not
// caught here but reach the caller as exceptions.
std::unique_ptr<TSyntaxNode> Build(std::u16string_view AText) {
  // One builder per call, so nothing from an earlier source reaches this tree.
  pascal::TPasSyntaxTreeBuilder Builder;
  Builder.AddDefine(u"MSWINDOWS");
  Builder.InitDefinesDefinedByCompiler();
  // Returns the tree itself, for tests that walk nodes instead of reading XML.
  return Builder.RunTree(AText);
}

// A source and an XPath that must select a node of its tree.
struct TXPathCase {
  // Parsed with the MSWINDOWS define.
  const char16_t* Source;
  // Evaluated from the document root; a path starting with // may match anywhere.
  const char* XPath;
};

// A parse that throws fails only its own case, and the loop goes on to the next. XML that does not
// load stops the whole test through ASSERT.
void CheckXPaths(std::initializer_list<TXPathCase> ACases) {
  for (const TXPathCase& Case : ACases) {
    std::string Xml;
    try {
      // The exception text is reported below, so a throwing case fails with its source and its
      // message.
      Xml = Utf8(ParseTextToXml(Case.Source, u"MSWINDOWS"));
    } catch (const std::exception& E) {
      // Shows the source and the exception text, then moves on.
      ADD_FAILURE() << Utf8(Case.Source) << "\n" << E.what();
      continue;
    }
    pugi::xml_document Doc;
    // An ASSERT here leaves the test at the first XML that does not load.
    ASSERT_TRUE(Doc.load_string(Xml.c_str())) << Utf8(Case.Source);
    // On failure prints both the path and the whole XML, so the missing node can be read off.
    EXPECT_TRUE(Doc.select_node(Case.XPath)) << Case.XPath << "\n" << Xml;
  }
}

// A named source with its whole expected XML.
struct TGoldenCase {
  // Printed with a failure, since the sources alone are hard to tell apart.
  const char* Name;
  const char16_t* Source;
  // Built with Golden, so it already holds the header and the CR LF line ends.
  std::u16string Expected;
};

}  // namespace

// Compared as whole documents, so any change in an attribute, its order, a position or the
// indentation fails a case.
TEST(SyntaxTreeBuilder, GoldenXml) {
  // Worked positions: in "unit A; interface implementation end." INTERFACE ends at column 19,
  // where implementation begins, and IMPLEMENTATION ends at column 34, where end begins. A program
  // root carries -1,-1 while a unit root carries its heading's 1,1. In 'It''s'#13'ok' the pieces
  // span columns 11 to 24, and the literal sits at column 25, the semicolon after them, with #13
  // kept as text. In a - b - c the second SUB is the right child of the first.
  const TGoldenCase Cases[] = {
      {"minimal unit", u"unit A; interface implementation end.",
       Golden({
           u"<UNIT line=\"1\" col=\"1\" name=\"A\">",
           u"  <INTERFACE begin_line=\"1\" begin_col=\"9\" end_line=\"1\" end_col=\"19\"/>",
           u"  <IMPLEMENTATION begin_line=\"1\" begin_col=\"19\" end_line=\"1\" end_col=\"34\"/>",
           u"</UNIT>",
       })},
      {"program root keeps -1,-1", u"program P; begin end.",
       Golden({
           u"<UNIT line=\"-1\" col=\"-1\" name=\"P\">",
           u"  <STATEMENTS begin_line=\"1\" begin_col=\"12\" end_line=\"1\" end_col=\"21\"/>",
           u"</UNIT>",
       })},
      {"file without heading", u"var X: Integer;",
       Golden({
           u"<UNIT line=\"-1\" col=\"-1\">",
           u"  <VARIABLES line=\"1\" col=\"1\">",
           u"    <VARIABLE line=\"1\" col=\"5\">",
           u"      <NAME line=\"1\" col=\"5\" value=\"X\"/>",
           u"      <TYPE line=\"1\" col=\"8\" name=\"Integer\"/>",
           u"    </VARIABLE>",
           u"  </VARIABLES>",
           u"</UNIT>",
       })},
      {"one variable per name, each with its type", u"var A, B: Integer;",
       Golden({
           u"<UNIT line=\"-1\" col=\"-1\">",
           u"  <VARIABLES line=\"1\" col=\"1\">",
           u"    <VARIABLE line=\"1\" col=\"5\">",
           u"      <NAME line=\"1\" col=\"5\" value=\"A\"/>",
           u"      <TYPE line=\"1\" col=\"11\" name=\"Integer\"/>",
           u"    </VARIABLE>",
           u"    <VARIABLE line=\"1\" col=\"8\">",
           u"      <NAME line=\"1\" col=\"8\" value=\"B\"/>",
           u"      <TYPE line=\"1\" col=\"11\" name=\"Integer\"/>",
           u"    </VARIABLE>",
           u"  </VARIABLES>",
           u"</UNIT>",
       })},
      {"uses with a file name", u"program P; uses U in 'u.pas'; begin end.",
       Golden({
           u"<UNIT line=\"-1\" col=\"-1\" name=\"P\">",
           u"  <USES begin_line=\"1\" begin_col=\"12\" end_line=\"1\" end_col=\"31\">",
           u"    <UNIT line=\"1\" col=\"17\" name=\"U\" path=\"u.pas\"/>",
           u"  </USES>",
           u"  <STATEMENTS begin_line=\"1\" begin_col=\"31\" end_line=\"1\" end_col=\"40\"/>",
           u"</UNIT>",
       })},
      {"class members move into their visibility sections",
       u"unit U;\ninterface\ntype\n  TFoo = class\n    F: Byte;\n  private\n    A: Integer;\n"
       u"  public\n    B: Integer;\n  end;\nimplementation\nend.",
       Golden({
           u"<UNIT line=\"1\" col=\"1\" name=\"U\">",
           u"  <INTERFACE begin_line=\"2\" begin_col=\"1\" end_line=\"11\" end_col=\"1\">",
           u"    <TYPESECTION line=\"3\" col=\"1\">",
           u"      <TYPEDECL begin_line=\"4\" begin_col=\"3\" end_line=\"10\" end_col=\"6\" name=\"TFoo\">",
           u"        <TYPE line=\"4\" col=\"10\" type=\"class\">",
           u"          <FIELD line=\"5\" col=\"5\">",
           u"            <NAME line=\"5\" col=\"5\" value=\"F\"/>",
           u"            <TYPE line=\"5\" col=\"8\" name=\"Byte\"/>",
           u"          </FIELD>",
           u"          <PRIVATE line=\"6\" col=\"3\" visibility=\"true\">",
           u"            <FIELD line=\"7\" col=\"5\">",
           u"              <NAME line=\"7\" col=\"5\" value=\"A\"/>",
           u"              <TYPE line=\"7\" col=\"8\" name=\"Integer\"/>",
           u"            </FIELD>",
           u"          </PRIVATE>",
           u"          <PUBLIC line=\"8\" col=\"3\" visibility=\"true\">",
           u"            <FIELD line=\"9\" col=\"5\">",
           u"              <NAME line=\"9\" col=\"5\" value=\"B\"/>",
           u"              <TYPE line=\"9\" col=\"8\" name=\"Integer\"/>",
           u"            </FIELD>",
           u"          </PUBLIC>",
           u"        </TYPE>",
           u"      </TYPEDECL>",
           u"    </TYPESECTION>",
           u"  </INTERFACE>",
           u"  <IMPLEMENTATION begin_line=\"11\" begin_col=\"1\" end_line=\"12\" end_col=\"1\"/>",
           u"</UNIT>",
       })},
      {"string pieces join into one literal placed after it", u"const S = 'It''s'#13'ok';",
       Golden({
           u"<UNIT line=\"-1\" col=\"-1\">",
           u"  <CONSTANTS line=\"1\" col=\"1\">",
           u"    <CONSTANT line=\"1\" col=\"7\">",
           u"      <NAME line=\"1\" col=\"7\" value=\"S\"/>",
           u"      <VALUE line=\"1\" col=\"11\">",
           u"        <EXPRESSION line=\"1\" col=\"11\">",
           u"          <LITERAL line=\"1\" col=\"25\" value=\"It&apos;s#13ok\" type=\"string\"/>",
           u"        </EXPRESSION>",
           u"      </VALUE>",
           u"    </CONSTANT>",
           u"  </CONSTANTS>",
           u"</UNIT>",
       })},
      {"escaped characters in a value", u"const S = 'x''<&\"';",
       Golden({
           u"<UNIT line=\"-1\" col=\"-1\">",
           u"  <CONSTANTS line=\"1\" col=\"1\">",
           u"    <CONSTANT line=\"1\" col=\"7\">",
           u"      <NAME line=\"1\" col=\"7\" value=\"S\"/>",
           u"      <VALUE line=\"1\" col=\"11\">",
           u"        <EXPRESSION line=\"1\" col=\"11\">",
           u"          <LITERAL line=\"1\" col=\"19\" value=\"x&apos;&lt;&amp;&quot;\" type=\"string\"/>",
           u"        </EXPRESSION>",
           u"      </VALUE>",
           u"    </CONSTANT>",
           u"  </CONSTANTS>",
           u"</UNIT>",
       })},
      {"assignment, call, call then dot, right-grouped subtraction",
       u"program P;\nbegin\n  i := i + 1;\n  Inc(i);\n  f(x).y := a - b - c;\nend.",
       Golden({
           u"<UNIT line=\"-1\" col=\"-1\" name=\"P\">",
           u"  <STATEMENTS begin_line=\"2\" begin_col=\"1\" end_line=\"6\" end_col=\"4\">",
           u"    <ASSIGN line=\"3\" col=\"3\">",
           u"      <LHS line=\"3\" col=\"3\">",
           u"        <IDENTIFIER line=\"3\" col=\"3\" name=\"i\"/>",
           u"      </LHS>",
           u"      <RHS line=\"3\" col=\"8\">",
           u"        <EXPRESSION line=\"3\" col=\"8\">",
           u"          <ADD line=\"3\" col=\"10\">",
           u"            <IDENTIFIER line=\"3\" col=\"8\" name=\"i\"/>",
           u"            <LITERAL line=\"3\" col=\"12\" value=\"1\" type=\"numeric\"/>",
           u"          </ADD>",
           u"        </EXPRESSION>",
           u"      </RHS>",
           u"    </ASSIGN>",
           u"    <CALL line=\"4\" col=\"3\">",
           u"      <CALL line=\"4\" col=\"3\">",
           u"        <IDENTIFIER line=\"4\" col=\"3\" name=\"Inc\"/>",
           u"        <EXPRESSIONS line=\"4\" col=\"7\">",
           u"          <EXPRESSION line=\"4\" col=\"7\">",
           u"            <IDENTIFIER line=\"4\" col=\"7\" name=\"i\"/>",
           u"          </EXPRESSION>",
           u"        </EXPRESSIONS>",
           u"      </CALL>",
           u"    </CALL>",
           u"    <ASSIGN line=\"5\" col=\"3\">",
           u"      <LHS line=\"5\" col=\"3\">",
           u"        <DOT line=\"5\" col=\"7\">",
           u"          <CALL line=\"5\" col=\"3\">",
           u"            <IDENTIFIER line=\"5\" col=\"3\" name=\"f\"/>",
           u"            <EXPRESSIONS line=\"5\" col=\"5\">",
           u"              <EXPRESSION line=\"5\" col=\"5\">",
           u"                <IDENTIFIER line=\"5\" col=\"5\" name=\"x\"/>",
           u"              </EXPRESSION>",
           u"            </EXPRESSIONS>",
           u"          </CALL>",
           u"          <IDENTIFIER line=\"5\" col=\"8\" name=\"y\"/>",
           u"        </DOT>",
           u"      </LHS>",
           u"      <RHS line=\"5\" col=\"13\">",
           u"        <EXPRESSION line=\"5\" col=\"13\">",
           u"          <SUB line=\"5\" col=\"15\">",
           u"            <IDENTIFIER line=\"5\" col=\"13\" name=\"a\"/>",
           u"            <SUB line=\"5\" col=\"19\">",
           u"              <IDENTIFIER line=\"5\" col=\"17\" name=\"b\"/>",
           u"              <IDENTIFIER line=\"5\" col=\"21\" name=\"c\"/>",
           u"            </SUB>",
           u"          </SUB>",
           u"        </EXPRESSION>",
           u"      </RHS>",
           u"    </ASSIGN>",
           u"  </STATEMENTS>",
           u"</UNIT>",
       })},
      {"routine headings, parameters and directives",
       u"unit U;\ninterface\nprocedure P(const A, B: Integer; var C);\nimplementation\n"
       u"procedure TList<T>.Add; begin end;\nend.",
       Golden({
           u"<UNIT line=\"1\" col=\"1\" name=\"U\">",
           u"  <INTERFACE begin_line=\"2\" begin_col=\"1\" end_line=\"4\" end_col=\"1\">",
           u"    <METHOD begin_line=\"3\" begin_col=\"1\" end_line=\"4\" end_col=\"1\" kind=\"procedure\" name=\"P\">",
           u"      <PARAMETERS line=\"3\" col=\"12\">",
           u"        <PARAMETER line=\"3\" col=\"19\" kind=\"const\">",
           u"          <NAME line=\"3\" col=\"19\" value=\"A\"/>",
           u"          <TYPE line=\"3\" col=\"25\" name=\"Integer\"/>",
           u"        </PARAMETER>",
           u"        <PARAMETER line=\"3\" col=\"22\" kind=\"const\">",
           u"          <NAME line=\"3\" col=\"22\" value=\"B\"/>",
           u"          <TYPE line=\"3\" col=\"25\" name=\"Integer\"/>",
           u"        </PARAMETER>",
           u"        <PARAMETER line=\"3\" col=\"38\" kind=\"var\">",
           u"          <NAME line=\"3\" col=\"38\" value=\"C\"/>",
           u"        </PARAMETER>",
           u"      </PARAMETERS>",
           u"    </METHOD>",
           u"  </INTERFACE>",
           u"  <IMPLEMENTATION begin_line=\"4\" begin_col=\"1\" end_line=\"6\" end_col=\"1\">",
           u"    <METHOD begin_line=\"5\" begin_col=\"1\" end_line=\"6\" end_col=\"1\" kind=\"procedure\" name=\"TList&lt;T&gt;.Add\">",
           u"      <STATEMENTS begin_line=\"5\" begin_col=\"25\" end_line=\"5\" end_col=\"34\"/>",
           u"    </METHOD>",
           u"  </IMPLEMENTATION>",
           u"</UNIT>",
       })},
  };
  // Each case runs on its own call; a failure is labelled with the case name.
  for (const TGoldenCase& Case : Cases)
    EXPECT_EQ(Utf8(ParseTextToXml(Case.Source, u"MSWINDOWS")), Utf8(Case.Expected)) << Case.Name;
}

// Attribute-level shapes, checked through pugixml paths on the XML.
TEST(SyntaxTreeBuilder, DeclarationShapes) {
  // Each case names a source and a path that must select at least one node of its tree.
  struct TCase {
    // Parsed with the MSWINDOWS define.
    const char16_t* Source;
    // Positions in the paths follow the same counting as the golden XML. Alpha at column 24 comes
    // from the 23 characters of "unit U; interface uses ". Core.Beta at column 31 is 7 further,
    // after "Alpha, ".
    const char* XPath;  // must select a node
  } const Cases[] = {
      {u"type TE = (a, b);", "/UNIT/TYPESECTION/TYPEDECL[@name='TE']/TYPE[@name='enum'][IDENTIFIER[1][@name='a']][IDENTIFIER[2][@name='b']]"},
      {u"type TP = ^Integer;", "/UNIT/TYPESECTION/TYPEDECL/TYPE[@type='pointer']/TYPE[@name='Integer']"},
      {u"type T = class procedure Foo; overload; Override; end;",
       "//METHOD[@name='Foo'][@overload='true'][@methodbinding='Override']"},
      {u"type T = class class function Create: TFoo; end;",
       "//METHOD[@class='true'][@kind='function'][@name='Create']/RETURNTYPE/TYPE[@name='TFoo']"},
      {u"type T = Core.Utils.TFoo;", "//TYPEDECL/TYPE[@name='Core.Utils.TFoo'][not(TYPE)]"},
      {u"type T = TList<Integer>;", "//TYPEDECL/TYPE[@name='TList']/TYPEARGS/TYPE[@name='Integer']"},
      {u"type T<A, B: class> = record end;",
       "//TYPEPARAMS[count(TYPEPARAM)=2][TYPEPARAM[1][TYPE/@name='A'][CONSTRAINTS]][TYPEPARAM[2][TYPE/@name='B'][CONSTRAINTS]]"},
      {u"function TPair<K, V>.Get: K; begin end;", "//METHOD[@name='TPair<K,V>.Get']"},
      {u"unit U; interface uses Alpha, Core.Beta; implementation end.",
       "/UNIT/INTERFACE/USES[UNIT[1][@name='Alpha'][@col='24']][UNIT[2][@name='Core.Beta'][@col='31']]"},
      {u"const S = 'x'; resourcestring R = 'y';", "/UNIT[CONSTANTS[1]/CONSTANT/NAME[@value='S']][CONSTANTS[2][not(*)]]"},
      {u"const A = 1; B: Byte = 2;",
       "/UNIT/CONSTANTS[CONSTANT[1][NAME/@value='A'][VALUE]][CONSTANT[2][NAME/@value='B'][TYPE/@name='Byte'][VALUE]]"},
      {u"procedure P; begin X := nil; Y := 42 end;",
       "//STATEMENTS[ASSIGN[1]//LITERAL[@type='nil'][not(@value)]][ASSIGN[2]//LITERAL[@type='numeric'][@value='42']]"},
      {u"procedure P; begin goto L; end;", "//STATEMENTS/CALL/GOTO/LABEL[@value='L']"},
      {u"procedure P(in A: Integer); begin end;", "//PARAMETERS/PARAMETER[@kind='in'][NAME/@value='A'][TYPE/@name='Integer']"},
      {u"type T = class A, B: TList<X>; end;",
       "//TYPE[@type='class'][FIELD[1][NAME/@value='A']/TYPE/TYPEARGS][FIELD[2][NAME/@value='B']/TYPE/TYPEARGS]"},
      // The fields of a «class var» block are class ones, up to the next block;
      // a record type inside one has plain fields.
      {u"type T = class F: Byte; class var A, B: Integer; C: record D: Byte; end; var E: Byte; end;",
       "//TYPE[@type='class'][FIELD[1][NAME/@value='F'][not(@class)]][FIELD[2][NAME/@value='A'][@class='true']]"
       "[FIELD[3][NAME/@value='B'][@class='true']][FIELD[4][NAME/@value='C'][@class='true']/TYPE/FIELD[not(@class)]]"
       "[FIELD[5][NAME/@value='E'][not(@class)]]"},
  };
  // Unlike CheckXPaths, a throw here is not caught: it ends the test.
  for (const TCase& Case : Cases) {
    // The shapes show what the builder keeps as written. The binding word stays "Override" with
    // its capital. A generic method name is joined without blanks, as TPair<K,V>.Get. A nil
    // literal has a type and no value.
    std::string Xml = Utf8(ParseTextToXml(Case.Source, u"MSWINDOWS"));
    pugi::xml_document Doc;
    // An ASSERT: XML that does not load ends the test here.
    ASSERT_TRUE(Doc.load_string(Xml.c_str())) << Utf8(Case.Source);
    // On failure prints the source and the whole XML beside it.
    EXPECT_TRUE(Doc.select_node(Case.XPath)) << Utf8(Case.Source) << "\n" << Xml;
  }
}

// Old-style objects get the shape of a class; every field of a variant part is a
// FIELD, inside a CASE for the part and a CASESELECTOR for each variant.
TEST(SyntaxTreeBuilder, ObjectTypesAndVariantParts) {
  // Members before the first visibility word stay directly under the object's TYPE; later ones go
  // into PRIVATE and PUBLIC. So TYPE has 6 children: the ancestor TYPE, the fields X and Y, Move,
  // PRIVATE and PUBLIC.
  const char16_t* Object =
      u"type TPoint2 = object(TBase) X, Y: Integer; procedure Move(DX, DY: Integer); virtual;"
      u" private F: Byte; public constructor Init; destructor Done; function Len: Integer;"
      u" property P: Byte read F; end;";
  // The record has 2 children, N's FIELD and the CASE. The CASE has 4: the Kind FIELD and one
  // CASESELECTOR for each of the 3 variants. The empty variant "3: ()" leaves only its CASELABELS.
  const char16_t* Variant =
      u"type TV = record N: string; case Kind: Integer of 0: (A: Integer);"
      u" 1, 2: (B, C: Char; case Boolean of True: (D: Byte)); 3: (); end;";
  // The TYPEDECL count of 5 attributes is begin_line, begin_col, end_line, end_col and name.
  CheckXPaths({
      {Object, "//TYPEDECL[@name='TPoint2'][count(@*)=5][count(*)=1]/TYPE[@type='object'][count(*)=6]"},
      {Object, "//TYPE[@type='object']/TYPE[1][@name='TBase']"},
      {Object, "//TYPE[@type='object']/FIELD[1][NAME/@value='X'][TYPE/@name='Integer']"
               "/following-sibling::FIELD[1][NAME/@value='Y'][TYPE/@name='Integer']"},
      {Object, "//TYPE[@type='object']/METHOD[@kind='procedure'][@name='Move'][@methodbinding='virtual']"
               "/PARAMETERS[count(PARAMETER)=2]"},
      {Object, "//TYPE[@type='object']/PRIVATE[count(*)=1]/FIELD/NAME[@value='F']"},
      {Object, "//TYPE[@type='object']/PUBLIC[METHOD[1][@kind='constructor'][@name='Init']]"
               "[METHOD[2][@kind='destructor'][@name='Done']]"
               "[METHOD[3][@kind='function'][@name='Len']/RETURNTYPE/TYPE[@name='Integer']]"
               "[PROPERTY[@name='P']/READ]"},
      {u"type TB = object end; TP = packed object A: Integer; end;",
       "/UNIT/TYPESECTION[TYPEDECL[1]/TYPE[@type='object'][not(*)]]"
       "[TYPEDECL[2]/TYPE[@type='object'][count(*)=1]/FIELD/NAME[@value='A']]"},
      {Variant, "//TYPE[@type='record'][count(*)=2][FIELD/NAME/@value='N']/CASE[count(*)=4]"
                "/FIELD[1][NAME/@value='Kind'][TYPE/@name='Integer']"},
      {Variant, "//TYPE[@type='record']/CASE/CASESELECTOR[1][count(*)=2]"
                "[CASELABELS/CASELABEL/EXPRESSION/LITERAL/@value='0']"
                "/FIELD[NAME/@value='A'][TYPE/@name='Integer']"},
      {Variant, "//TYPE[@type='record']/CASE/CASESELECTOR[2][count(CASELABELS/CASELABEL)=2]"
                "[FIELD[1]/NAME/@value='B'][FIELD[2][NAME/@value='C'][TYPE/@name='Char']]"
                "/CASE[TYPE[@name='Boolean']]/CASESELECTOR[CASELABELS//IDENTIFIER/@name='True']"
                "/FIELD[NAME/@value='D'][TYPE/@name='Byte']"},
      {Variant, "//TYPE[@type='record']/CASE/CASESELECTOR[3][count(*)=1]/CASELABELS"},
  });
}

// Constructs of real-world units: a raise with the caller's address and frame, a
// unit with only a finalization part, the bracketed external directive, and class
// methods of object types.
TEST(SyntaxTreeBuilder, RaiseAtFinalizationBracketedExternalAndObjectClassMethods) {
  // Q's bracketed directive follows a semicolon and becomes a LITERAL child of Q. "[External]"
  // after V's semicolon stands before W, so it becomes an ATTRIBUTES element between V and W. That
  // gives INTERFACE 4 children: METHOD Q, METHOD V, ATTRIBUTES and METHOD W.
  const char16_t* External =
      u"unit U; interface procedure Q; [external name 'FPC_Q']; procedure V; [External]"
      u" procedure W; implementation procedure R; [external 'lib' name 'R2'];"
      u" procedure S; begin end; end.";
  // A raise with "at" holds its expression and an AT node. AT has one EXPRESSION for each address
  // given, at most the two of the first case. A finalization-only unit has 3 children and no
  // INITIALIZATION.
  CheckXPaths({
      {u"procedure P; begin raise E.Create(M) at get_caller_addr(get_frame),"
       u" get_caller_frame(get_frame) end;",
       "//RAISE[count(*)=2][EXPRESSION//IDENTIFIER/@name='Create']/AT[count(*)=2]"
       "[EXPRESSION[1]/CALL/IDENTIFIER/@name='get_caller_addr']"
       "[EXPRESSION[2]/CALL/IDENTIFIER/@name='get_caller_frame']"},
      {u"procedure P; begin raise E at A end;", "//RAISE/AT[count(*)=1]/EXPRESSION/IDENTIFIER[@name='A']"},
      {u"unit U; interface implementation finalization Done; end.",
       "/UNIT[count(*)=3][not(INITIALIZATION)]/IMPLEMENTATION/following-sibling::FINALIZATION"
       "/STATEMENTS/CALL/IDENTIFIER[@name='Done']"},
      {External, "//INTERFACE[count(*)=4]/METHOD[1][@name='Q'][count(*)=1]/LITERAL[@value='FPC_Q']"},
      {External, "//INTERFACE/METHOD[2][@name='V']/following-sibling::*[1][self::ATTRIBUTES]"
                 "/ATTRIBUTE/NAME[@value='External']/../../following-sibling::METHOD[@name='W']"},
      {External, "//IMPLEMENTATION[count(*)=2]/METHOD[1][@name='R'][not(STATEMENTS)]"
                 "[LITERAL[@value='lib']][LITERAL[@value='R2']]"
                 "/following-sibling::METHOD[@name='S']/STATEMENTS"},
      {u"type TOb = object X: Integer; class function Equals(const A, B: TOb): Boolean; static;"
       u" private class procedure P; static; inline; procedure Q; end;",
       "//TYPE[@type='object'][count(*)=3]"
       "[METHOD[@class='true'][@kind='function'][@name='Equals']/PARAMETERS[count(PARAMETER)=2]]"
       "/PRIVATE[METHOD[1][@class='true'][@kind='procedure'][@name='P']]"
       "/METHOD[2][@name='Q'][not(@class)]"},
  });
}

// Both variables were written with one type, yet each VARIABLE must own a separate TYPE node.
// Renaming A's type must leave B's as it was, and B's copy must point back to its own VARIABLE.
TEST(SyntaxTreeBuilder, SharedPartsAreSeparateCopies) {
  // Built from one declaration naming two variables.
  std::unique_ptr<TSyntaxNode> Root = Build(u"var A, B: Integer;");
  const TSyntaxNode* Vars = Root->FindNode(ntVariables);
  ASSERT_TRUE(Vars);
  ASSERT_EQ(Vars->ChildNodes().size(), 2u);
  TSyntaxNode* TypeA = Vars->ChildNodes()[0]->FindNode(ntType);
  TSyntaxNode* TypeB = Vars->ChildNodes()[1]->FindNode(ntType);
  ASSERT_TRUE(TypeA && TypeB);
  // Distinct nodes: the builder copies the shared type once for each name.
  EXPECT_NE(TypeA, TypeB);
  TypeA->SetAttribute(anName, u"Changed");
  EXPECT_EQ(TypeB->GetAttribute(anName), u"Integer");
  // A copy that kept the first parent would fail here.
  EXPECT_EQ(TypeB->ParentNode(), Vars->ChildNodes()[1].get());
}

// Builds a class of 3000 fields under alternating visibility words and checks that regrouping
// keeps every field, its order and its parent.
TEST(SyntaxTreeBuilder, ClassRegroupingKeepsOrderAcrossManyMembers) {
  std::u16string Source = u"type T = class\n";
  const int Count = 3000;
  for (int I = 0; I < Count; ++I) {
    // A visibility word comes at I = 0, 1000 and 2000: private, public, private, because 0, 1 and
    // 2 modulo 2 give 0, 1 and 0.
    if (I % 1000 == 0)
      Source += I / 1000 % 2 ? u"public\n" : u"private\n";
    // Field names follow the counter, F0 to F2999, so order can be checked by name.
    Source += u"F" + Utf8ToUtf16(std::to_string(I)) + u": Integer;\n";
  }
  Source += u"end;";
  std::unique_ptr<TSyntaxNode> Root = Build(Source);
  const TSyntaxNode* Class =
      Root->FindNode(ntTypeSection)->FindNode(ntTypeDecl)->FindNode(ntType);
  // No field precedes the first visibility word, so the class has the three sections as its only
  // children.
  ASSERT_EQ(Class->ChildNodes().size(), 3u);
  // Next runs over all 3000 fields across the sections in document order.
  int Next = 0;
  for (const auto& Section : Class->ChildNodes()) {
    // The same alternation as above: fields 1000 to 1999 must be under PUBLIC.
    EXPECT_EQ(Section->Typ(), Next / 1000 % 2 ? ntPublic : ntPrivate);
    // Each section must get exactly the 1000 fields written under it.
    ASSERT_EQ(Section->ChildNodes().size(), 1000u);
    for (const auto& Field : Section->ChildNodes()) {
      EXPECT_EQ(Field->ParentNode(), Section.get());
      // Checks the order field by field; an ASSERT stops at the first wrong name.
      ASSERT_EQ(Field->FindNode(ntName)->AsValued()->Value(),
                u"F" + Utf8ToUtf16(std::to_string(Next++)));
    }
  }
}

// The platform define brings its platform's set: MSWINDOWS only for Windows.
TEST(SyntaxTreeBuilder, DefinesFollowThePlatform) {
  // Three blocks, each used only when its define is set; the XML then shows which defines each
  // platform brought.
  const char16_t* Source =
      u"unit A; interface {$IFDEF MSWINDOWS} uses W; {$ENDIF} {$IFDEF IOS} uses I; {$ENDIF}"
      u" {$IFDEF ANDROID} var V: Integer; {$ENDIF} implementation end.";
  std::string Xml = Utf8(ParseTextToXml(Source, u"ANDROID"));
  EXPECT_EQ(Xml.find("name=\"W\""), std::string::npos);
  EXPECT_EQ(Xml.find("name=\"I\""), std::string::npos);
  EXPECT_NE(Xml.find("value=\"V\""), std::string::npos);
  // With MSWINDOWS the uses of W appears and V does not.
  Xml = Utf8(ParseTextToXml(Source, u"MSWINDOWS"));
  EXPECT_NE(Xml.find("name=\"W\""), std::string::npos);
  EXPECT_EQ(Xml.find("value=\"V\""), std::string::npos);
}

// Each source fails in the builder, which must throw ESyntaxTreeException with the error's line,
// column and message and with a tree rooted at UNIT, a program included.
TEST(SyntaxTreeBuilder, ErrorsCarryPositionAndPartialTree) {
  struct TCase {
    // Each source has its error on a known line and column.
    const char16_t* Source;
    int Line, Col;
    // The message text the exception must carry.
    const char16_t* Message;
  } const Cases[] = {
      {u"unit U;\ninterface\nvar X: Integer;\nimplementation\nprocedure P;\nbegin\n  X := 1 2;\nend;\nend.",
       7, 10, u"'SemiColon' expected found '2'"},
      {u"program P;\nbegin\n  x := ;\nend.", 3, 3, u"Illegal expression"},
      {u"program P;\nbegin\n  x := 1 +;\nend.", 3, 11, u"'Expression' expected found ';'"},
  };
  // Column worked examples: in "  X := 1 2;" the 2 is at column 10. "Illegal expression" is
  // reported at column 3, where the statement begins, not at the semicolon. In "  x := 1 +;" the
  // semicolon is at column 11.
  for (const TCase& Case : Cases) {
    try {
      ParseTextToXml(Case.Source, u"MSWINDOWS");
      // Reached only when nothing was thrown.
      ADD_FAILURE() << Utf8(Case.Source);
    } catch (const ESyntaxTreeException& E) {
      EXPECT_EQ(E.Line(), Case.Line) << Utf8(Case.Source);
      EXPECT_EQ(E.Col(), Case.Col) << Utf8(Case.Source);
      EXPECT_EQ(E.Message(), Case.Message);
      // Checked before dereferencing in the next line.
      ASSERT_TRUE(E.SyntaxTree());
      EXPECT_EQ(E.SyntaxTree()->Typ(), ntUnit);
    }
  }
  // The partial tree holds what was built before the error.
  try {
    ParseTextToXml(Cases[0].Source, u"MSWINDOWS");
  } catch (const ESyntaxTreeException& E) {
    // The tree the exception holds can be written like any other.
    std::string Xml = Utf8(SyntaxTreeToXml(*E.SyntaxTree()));
    pugi::xml_document Doc;
    ASSERT_TRUE(Doc.load_string(Xml.c_str()));
    // Declarations finished before the error are all in the partial tree.
    EXPECT_TRUE(Doc.select_node("/UNIT/INTERFACE/VARIABLES/VARIABLE/NAME[@value='X']"));
    // The assignment that failed is present up to its LHS, the part built before the bad token.
    EXPECT_TRUE(Doc.select_node("/UNIT/IMPLEMENTATION/METHOD[@name='P']/STATEMENTS/ASSIGN/LHS"));
  }
}

// One builder is used for three runs; a failed run must leave it usable for the next.
TEST(SyntaxTreeBuilder, EndOfTextIsTheGrammarsErrorAndTheBuilderRunsAgain) {
  pascal::TPasSyntaxTreeBuilder Builder;
  // The end of text in "unit" raises the grammar's own ESyntaxError, not the tree exception.
  EXPECT_THROW(Builder.RunTree(u"unit"), pascal::ESyntaxError);
  // An error after text has been read raises ESyntaxTreeException instead.
  EXPECT_THROW(Builder.RunTree(u"program P; begin x := 1 2 end."), ESyntaxTreeException);
  // After two failures the same builder still gives a full tree.
  std::unique_ptr<TSyntaxNode> Root = Builder.RunTree(u"unit B; interface implementation end.");
  EXPECT_EQ(Root->GetAttribute(anName), u"B");
  // INTERFACE and IMPLEMENTATION: nothing is left over from the runs that failed.
  EXPECT_EQ(Root->ChildNodes().size(), 2u);
}

// Both resource switches would give not-supported messages; the unit's name in the XML shows the
// parse still reached the end.
TEST(SyntaxTreeBuilder, NotSupportedDirectivesDoNotStopTheParse) {
  EXPECT_NE(ParseTextToXml(u"{$R+} unit A; interface {$R res} implementation end.", u"MSWINDOWS")
                .find(u"name=\"A\""),
            std::u16string::npos);
}

// An operator chain nests one tree level per operator, past any grammar nesting
// limit: building, writing and freeing such a tree must not recurse per level.
// (Unformatted here: the formatted text indents every level, so it grows with the
// square of the depth.)
TEST(SyntaxTreeBuilder, LongOperatorChainBuildsWritesAndFreesWithoutRecursion) {
  // 100000 subtractions after a. Grouped to the right, each SUB holds the next one as its last
  // child.
  std::u16string Source = u"const C = a";
  for (int I = 0; I < 100000; ++I)
    Source += u" - a";
  Source += u";";
  std::unique_ptr<TSyntaxNode> Root = Build(Source);
  const TSyntaxNode* Node = Root.get();
  int Depth = 0;
  // Following last children goes down the SUB chain, so the depth counts at least one level per
  // operator.
  while (Node->HasChildren()) {
    Node = Node->ChildNodes().back().get();
    ++Depth;
  }
  // More than 100000 because the unit, constants, constant, value and expression levels lie above
  // the chain.
  EXPECT_GT(Depth, 100000);
  // false asks for the unformatted text.
  std::u16string Xml = SyntaxTreeToXml(*Root, false);
  // The chain appears in the unformatted text.
  EXPECT_NE(Xml.find(u"<SUB"), std::u16string::npos);
}

// A missing file gives an empty string instead of an exception; an existing one is read as bytes
// and parsed.
TEST(ParseFileToXml, ReadsFilesAndGivesNothingForAMissingOne) {
  // An empty result is what a caller gets for a path that does not exist.
  EXPECT_EQ(ParseFileToXml("/nonexistent/folder/none.pas", u"MSWINDOWS"), u"");
  std::string Path = ::testing::TempDir() + "/parse_file_to_xml.pas";
  // Written with a leading byte order mark and a two-byte name; the expected name below holds it
  // as one character.
  WriteFileBytes(Path, "\xEF\xBB\xBFunit \xC3\x84; interface implementation end.");
  // The same define as the text tests, given to the file entry point.
  std::u16string Xml = ParseFileToXml(Path, u"MSWINDOWS");
  // The root's position 1,1 shows the mark took no column.
  EXPECT_NE(Xml.find(u"<UNIT line=\"1\" col=\"1\" name=\"\u00C4\">"), std::u16string::npos);
}

// A NUL in the source (here inside a string literal) must not make the XML
// unloadable: the writer puts U+FFFD in its place.
TEST(SyntaxTreeBuilder, NulInTheSourceStillGivesLoadableXml) {
  // The length 17 is given because the NUL would otherwise end the literal text early.
  std::string Xml = Utf8(ParseTextToXml(std::u16string(u"const S = 'a\0b';", 17), u"MSWINDOWS"));
  pugi::xml_document Doc;
  // Loaded with an explicit size and encoding rather than as a zero-terminated string.
  ASSERT_TRUE(Doc.load_buffer(Xml.data(), Xml.size(), pugi::parse_default, pugi::encoding_utf8));
  // U+FFFD is what the writer puts in place of the NUL, so the value must read a, U+FFFD, b.
  EXPECT_EQ(Utf8ToUtf16(Doc.select_node("//LITERAL").node().attribute("value").value()), u"a\uFFFDb");
}
