// Declarations of real Free Pascal units (the runtime library, the component
// library) that used to reject a whole unit. Each form gives the tree of the
// nearest form the grammar has always read: words that only matter to the
// compiler or linker (hints, linking names, "bitpacked", "is nested") leave no
// trace, and a form with a twin ("otherwise" for "else", ":=" for "=" in an
// enumeration) gives the twin's tree.
#include "XmlPieces.h"

#include <gtest/gtest.h>

#include <string>

using namespace iw;
using iw::pascal::test::ExpectTwins;
using iw::pascal::test::TTwinCase;
using iw::pascal::test::Unit;
using iw::pascal::test::WithoutPositions;
using iw::pascal::test::XmlOf;

namespace {

// Places the statements in the body of a procedure P. That body goes in Unit's second argument,
// which the unit-level property test below shows lands in IMPLEMENTATION.
std::u16string InBody(std::u16string_view AStatements) {
  return Unit(u"", u"procedure P;\nbegin\n" + std::u16string(AStatements) + u"\nend;");
}

// The tree of an object type «AName = object AMembers», checked to be the tree
// the members give in a class but for the kind.
std::string ObjectLikeClass(std::u16string_view AName, std::u16string_view AMembers) {
  // The two sources differ only in the word after "=", so any difference between the trees comes
  // from that kind word.
  const std::u16string Heading = u"type " + std::u16string(AName) + u" = ";
  // Positions are stripped because "object" is one letter longer than "class", which shifts every
  // column after it.
  const std::string Object = WithoutPositions(XmlOf(Unit(Heading + u"object" + std::u16string(AMembers))));
  std::string Class = WithoutPositions(XmlOf(Unit(Heading + u"class" + std::u16string(AMembers))));
  // XmlOf returns text starting with "error" when a source fails to parse, as the procedural type
  // check below shows. The class form must parse for the comparison to mean anything.
  EXPECT_EQ(Class.rfind("error", 0), std::string::npos) << Class;
  // The 12 characters replaced are exactly type="class". Only its first occurrence is renamed to
  // the object kind.
  if (const std::size_t At = Class.find("type=\"class\""); At != std::string::npos)
    Class.replace(At, 12, "type=\"object\"");
  // The object tree must equal the renamed class tree character for character.
  EXPECT_EQ(Object, Class);
  // Returns the object tree so that callers can also look for a particular section in it.
  return Object;
}

}  // namespace

// Each case holds a label, a source using Free Pascal hint words, a twin source without them, and
// an XML piece for ExpectTwins. The hints follow routines, bodies, members, record variants,
// types, routine types, constants, variables and the unit heading, both before and after the
// semicolon.
TEST(FreePascalDeclarations, HintWordsAfterEveryKindOfDeclaration) {
  const TTwinCase Cases[] = {
      {"routines", Unit(u"procedure P; unimplemented;\nfunction F: Integer; experimental; inline;"),
       Unit(u"procedure P;\nfunction F: Integer; inline;"), "<METHOD kind=\"function\" name=\"F\">"},
      {"routine bodies", Unit(u"", u"procedure P; unimplemented;\nbegin\nend;"),
       Unit(u"", u"procedure P;\nbegin\nend;"), "<METHOD kind=\"procedure\" name=\"P\">"},
      {"methods, fields and properties of a class",
       Unit(u"type TC = class\n  procedure M; experimental;\n  procedure N; unimplemented;\n"
            u"  F: Integer; deprecated 'use G';\n  G: Integer platform;\n  H: Integer; library;\n"
            u"  property Q: Integer read F; unimplemented;\nend;"),
       Unit(u"type TC = class\n  procedure M;\n  procedure N;\n  F: Integer;\n  G: Integer;\n"
            u"  H: Integer;\n  property Q: Integer read F;\nend;"),
       "<FIELD><NAME value=\"H\"/><TYPE name=\"Integer\"/></FIELD>"},
      {"object members",
       Unit(u"type TOb = object\n  F: Integer; deprecated;\n  procedure M; experimental;\n"
            u"  procedure N; unimplemented;\n  var G: Integer; platform;\n  const C = 1; deprecated;\nend;"),
       Unit(u"type TOb = object\n  F: Integer;\n  procedure M;\n  procedure N;\n  var G: Integer;\n"
            u"  const C = 1;\nend;"),
       "<METHOD kind=\"procedure\" name=\"N\"/>"},
      {"static fields", Unit(u"type TC = class\n  private\n    FTable: array[1..61] of TField; static;\n  public\nend;"),
       Unit(u"type TC = class\n  private\n    FTable: array[1..61] of TField;\n  public\nend;"),
       "<NAME value=\"FTable\"/>"},
      {"class sections", Unit(u"type TC = class\n  const C = 1; deprecated;\n  class var X: Integer; platform;\nend;"),
       Unit(u"type TC = class\n  const C = 1;\n  class var X: Integer;\nend;"), "<NAME value=\"X\"/>"},
      {"record fields and variants",
       Unit(u"type TR = record\n  A: Integer; experimental;\n  case B: Byte of\n"
            u"    0: (C: Integer; deprecated;\n        D: Byte);\nend;"),
       Unit(u"type TR = record\n  A: Integer;\n  case B: Byte of\n    0: (C: Integer;\n        D: Byte);\nend;"),
       "<NAME value=\"D\"/>"},
      {"types", Unit(u"type T = Integer; deprecated;\n  TT = Integer unimplemented;\n  TP = ^T; platform;"),
       Unit(u"type T = Integer;\n  TT = Integer;\n  TP = ^T;"), "<TYPEDECL name=\"TT\">"},
      {"routine types", Unit(u"type TF = function(A: Pointer): Integer deprecated; cdecl;\n  TP = procedure; experimental;"),
       Unit(u"type TF = function(A: Pointer): Integer; cdecl;\n  TP = procedure;"),
       "<TYPE name=\"function\" callingconvention=\"cdecl\">"},
      {"constants", Unit(u"const C = 1 deprecated;\n  D = 2; experimental;\n  E: Integer = 3; platform;"),
       Unit(u"const C = 1;\n  D = 2;\n  E: Integer = 3;"), "<NAME value=\"E\"/>"},
      {"variables", Unit(u"var V: Integer; platform;\n  W: Integer deprecated 'x';\n  X: Byte; unimplemented;"),
       Unit(u"var V: Integer;\n  W: Integer;\n  X: Byte;"), "<NAME value=\"X\"/>"},
      {"the unit heading", u"unit U unimplemented;\ninterface\nimplementation\nend.\n",
       u"unit U;\ninterface\nimplementation\nend.\n", "<UNIT name=\"U\">"},
      {"the unit heading after its semicolon", u"unit U; platform; deprecated 'use V';\ninterface\nimplementation\nend.\n",
       u"unit U;\ninterface\nimplementation\nend.\n", "<UNIT name=\"U\">"},
  };
  for (const TTwinCase& Case : Cases)
    ExpectTwins(Case);
  // A hint word followed by ":" or "," still names the next field or variable.
  const std::string Named = WithoutPositions(
      XmlOf(Unit(u"type TC = class\n  F: Integer;\n  deprecated: Boolean;\n  procedure M;\n"
                 u"  unimplemented, experimental: Byte;\nend;\nvar V: Integer;\n  platform: Byte;")));
  // Each of the four words must appear as a NAME node; on failure the whole tree is printed next
  // to the word.
  for (const char* Name : {"deprecated", "unimplemented", "experimental", "platform"})
    EXPECT_NE(Named.find("<NAME value=\"" + std::string(Name) + "\"/>"), std::string::npos) << Name << "\n"
                                                                                            << Named;
}

// Linking clauses such as external, cvar, public name, alias and the bracketed "[public, alias:
// ...]" appear in several places. They come before or after the semicolon, with or without a
// library, on variables, typed constants, headings and bodies, and each twin leaves the clause
// out.
TEST(FreePascalDeclarations, LinkingNamesOfRoutinesAndVariables) {
  const TTwinCase Cases[] = {
      {"external name without a library", Unit(u"var OldSig: TSigAction; external name '_FPC_OLDSIG';"),
       Unit(u"var OldSig: TSigAction;"), "<NAME value=\"OldSig\"/>"},
      {"cvar; external;", Unit(u"var Block: array[0..31] of Pointer; cvar; external;\n  Next: Integer;"),
       Unit(u"var Block: array[0..31] of Pointer;\n  Next: Integer;"), "<NAME value=\"Next\"/>"},
      {"external library and name", Unit(u"var Errno: Integer; cvar; external 'libc' name 'errno';"),
       Unit(u"var Errno: Integer;"), "<NAME value=\"Errno\"/>"},
      {"linking words before the semicolon",
       Unit(u"var Colors: Integer cvar; external;\n  Flush: TBucket external LibUtil;\n  Next: Integer;"),
       Unit(u"var Colors: Integer;\n  Flush: TBucket;\n  Next: Integer;"), "<NAME value=\"Flush\"/>"},
      {"variable with public name", Unit(u"", u"var StkPtr: Pointer; public name '__stkptr';"),
       Unit(u"", u"var StkPtr: Pointer;"), "<NAME value=\"StkPtr\"/>"},
      {"typed constant with public name", Unit(u"const ErrorBase: Pointer = nil; public name 'FPC_ERRORBASE';"),
       Unit(u"const ErrorBase: Pointer = nil;"), "<NAME value=\"ErrorBase\"/>"},
      {"[public, alias] on a heading",
       Unit(u"procedure CheckPointer(P: Pointer); [public, alias: 'FPC_CHECKPOINTER'];"),
       Unit(u"procedure CheckPointer(P: Pointer);"), "<METHOD kind=\"procedure\" name=\"CheckPointer\">"},
      {"[public, alias] on a body",
       Unit(u"", u"procedure CheckPointer(P: Pointer); [public, alias: 'FPC_CHECKPOINTER'];\nbegin\n  X := 1;\nend;"),
       Unit(u"", u"procedure CheckPointer(P: Pointer);\nbegin\n  X := 1;\nend;"), "<ASSIGN>"},
      {"alias on a body", Unit(u"", u"function Reg: Boolean; alias: 'WSRegister';\nbegin\nend;"),
       Unit(u"", u"function Reg: Boolean;\nbegin\nend;"), "<METHOD kind=\"function\" name=\"Reg\">"},
      {"public name on a body",
       Unit(u"", u"procedure Run(H: Integer);Public name 'ideintf_Run';\nbegin\nend;"),
       Unit(u"", u"procedure Run(H: Integer);\nbegin\nend;"), "<METHOD kind=\"procedure\" name=\"Run\">"},
      {"public on a heading", Unit(u"function Lock(var T: Integer): Integer; public name 'FPC_LOCK'; inline;"),
       Unit(u"function Lock(var T: Integer): Integer; inline;"), "<PARAMETER kind=\"var\">"},
      {"compiler directives of the runtime library",
       Unit(u"function fpc_copy(const S: ShortString): ShortString; compilerproc: fpc_in_copy_x;\n"
            u"procedure fpc_check; compilerproc; iocheck;\nprocedure Halt; noreturn;"),
       Unit(u"function fpc_copy(const S: ShortString): ShortString;\nprocedure fpc_check;\nprocedure Halt;"),
       "<METHOD kind=\"procedure\" name=\"Halt\"/>"},
  };
  for (const TTwinCase& Case : Cases)
    ExpectTwins(Case);
  // An attribute before a routine is still an attribute, and a variable named by a
  // linking word is still a variable.
  EXPECT_NE(WithoutPositions(XmlOf(Unit(u"", u"procedure P;\nbegin\nend;\n[Weak]\nprocedure Q;\nbegin\nend;")))
                .find("<ATTRIBUTES>"),
            std::string::npos);
  // Like hint words, the linking words cvar, external and public still work as variable names,
  // alone or in a comma list.
  const std::string Names = WithoutPositions(XmlOf(Unit(u"var V: Integer;\n  cvar: Integer;\n  external, public: Byte;")));
  for (const char* Name : {"cvar", "external", "public"})
    EXPECT_NE(Names.find("<NAME value=\"" + std::string(Name) + "\"/>"), std::string::npos) << Name << "\n"
                                                                                         << Names;
}

// Each twin is the plain form. Bitpacked reads as packed, and a packed class as a class. A type
// helper reads as a record helper that keeps its ancestor and extended type. "is nested" vanishes
// on either side of a calling convention.
TEST(FreePascalDeclarations, TypeForms) {
  const TTwinCase Cases[] = {
      {"bitpacked", Unit(u"type TBits = bitpacked record A: 0..1; end;\n  TArr = bitpacked array[0..7] of 0..1;"),
       Unit(u"type TBits = packed record A: 0..1; end;\n  TArr = packed array[0..7] of 0..1;"),
       "<TYPEDECL name=\"TArr\"><TYPE type=\"array\">"},
      {"packed class", Unit(u"type TNode = packed class(TObject)\n  F: Integer;\nend;"),
       Unit(u"type TNode = class(TObject)\n  F: Integer;\nend;"), "<TYPE type=\"class\">"},
      {"bitpacked class and packed object", Unit(u"type TA = bitpacked class end;\n  TOb = packed object F: Integer; end;"),
       Unit(u"type TA = class end;\n  TOb = object F: Integer; end;"), "<TYPE type=\"object\">"},
      {"type helper", Unit(u"type TIntHelper = type helper for Integer\n  function Str: string;\nend;"),
       Unit(u"type TIntHelper = record helper for Integer\n  function Str: string;\nend;"),
       "<TYPE type=\"record\"><HELPER><TYPE name=\"Integer\"/></HELPER><METHOD kind=\"function\" name=\"Str\">"},
      {"type helper with an ancestor", Unit(u"type TH = type helper(TBase) for TAnchors end;"),
       Unit(u"type TH = record helper(TBase) for TAnchors end;"),
       "<HELPER><TYPE name=\"TBase\"/><TYPE name=\"TAnchors\"/></HELPER>"},
      {"is nested", Unit(u"type TProc = procedure(Fields: TStringList) is nested;\n"
                         u"  TFunc = function(A: Integer): Boolean is nested; cdecl;"),
       Unit(u"type TProc = procedure(Fields: TStringList);\n  TFunc = function(A: Integer): Boolean; cdecl;"),
       "<TYPEDECL name=\"TFunc\">"},
      {"is nested with a calling convention", Unit(u"type TEv = procedure(S: TObject) is nested; cdecl;\n"
                                                   u"  TEv2 = function: Integer; stdcall is nested;"),
       Unit(u"type TEv = procedure(S: TObject); cdecl;\n  TEv2 = function: Integer; stdcall;"),
       "<TYPE name=\"function\" callingconvention=\"stdcall\">"},
      {"enumeration values with :=", Unit(u"type TFlag = (mfNone := 0, mfSet := 2, mfLast);"),
       Unit(u"type TFlag = (mfNone = 0, mfSet = 2, mfLast);"), "<TYPE name=\"enum\">"},
  };
  for (const TTwinCase& Case : Cases)
    ExpectTwins(Case);
  // After "is" only "nested" is accepted; any other word makes the whole unit an error. Column 27
  // is where "bogus" begins within "type TProc = procedure is bogus;".
  EXPECT_EQ(XmlOf(Unit(u"type TProc = procedure is bogus;")),
            "error (4,27): InvalidProceduralType found bogus");
}

// An object type holds constant, type and variable sections as a class does: its
// tree is the class's but for the kind.
TEST(FreePascalDeclarations, SectionsInsideObjectTypes) {
  // The members cover every section an object may hold: const, type, var and class var, then a
  // visibility word followed by const, and after public a method and a field.
  const std::string Object = ObjectLikeClass(
      u"TList", u"\n  const Limit = 4;\n  type TItem = Integer;\n  var Count: Integer;\n  class var Shared: Integer;\n"
                u"  private const Hidden = 1;\n  public\n  procedure Add(I: TItem);\n  F: Integer;\nend;");
  // Besides matching the class tree, the object tree must keep the nested type section with its
  // TItem declaration.
  EXPECT_NE(Object.find("<TYPESECTION><TYPEDECL name=\"TItem\">"), std::string::npos) << Object;
}

// A class property in an object type (the compiler builds the unit) gives the
// tree it gives in a class; it was an InvalidMethodHeading.
TEST(FreePascalDeclarations, ClassPropertiesInObjectTypes) {
  // Mixes private fields, a class var and a static class procedure with a class property that
  // reads and writes them. The class property must come out with class="true" and its Double type.
  const std::string Object =
      ObjectLikeClass(u"TF", u"\n  private\n    FHalf: Double;\n    class var FScale: Double;\n"
                             u"    class procedure SetScale(AValue: Double); static;\n  public\n"
                             u"    class property Scale: Double read FScale write SetScale;\n"
                             u"    property Half: Double read FHalf;\n  end;");
  EXPECT_NE(Object.find("<PROPERTY class=\"true\" name=\"Scale\"><TYPE name=\"Double\"/>"),
            std::string::npos)
      << Object;
}

// Properties at unit level, in the interface and in the implementation, must give the same
// PROPERTY trees they give inside a class.
TEST(FreePascalDeclarations, UnitLevelPropertiesAreNamedLikeClassProperties) {
  const std::string Xml = WithoutPositions(XmlOf(Unit(u"property CmdLine: PChar read GetCmdLine;\nvar V: Integer;",
                                                      u"property Count: Integer read FCount write SetCount;")));
  const std::string InClass = WithoutPositions(XmlOf(
      Unit(u"type TC = class\n  property CmdLine: PChar read GetCmdLine;\n"
           u"  property Count: Integer read FCount write SetCount;\nend;")));
  // Each piece is looked for in both the unit tree and the class tree, so a difference in either
  // reading fails and prints that tree.
  for (const char* Piece :
       {"<PROPERTY name=\"CmdLine\"><TYPE name=\"PChar\"/><READ><IDENTIFIER name=\"GetCmdLine\"/></READ></PROPERTY>",
        "<PROPERTY name=\"Count\"><TYPE name=\"Integer\"/><READ><IDENTIFIER name=\"FCount\"/></READ><WRITE>"
        "<IDENTIFIER name=\"SetCount\"/></WRITE></PROPERTY>"}) {
    EXPECT_NE(Xml.find(Piece), std::string::npos) << Piece << "\n" << Xml;
    EXPECT_NE(InClass.find(Piece), std::string::npos) << Piece << "\n" << InClass;
  }
  // The first property is the first node of the interface section.
  EXPECT_NE(Xml.find("<INTERFACE><PROPERTY name=\"CmdLine\">"), std::string::npos) << Xml;
  // After "property", further properties may follow without the word.
  const std::string Section = WithoutPositions(
      XmlOf(Unit(u"property\n  NullBCD: TBCD read GetNull;\n  Items[I: Integer]: TBCD read GetItem;\nvar V: Integer;")));
  // The single "property" word opens a list: NullBCD and the indexed Items both become properties.
  // The following "var" then ends the list and starts a VARIABLES node.
  EXPECT_NE(Section.find("<INTERFACE><PROPERTY name=\"NullBCD\"><TYPE name=\"TBCD\"/><READ><IDENTIFIER name=\"GetNull\"/>"
                         "</READ></PROPERTY><PROPERTY name=\"Items\"><PARAMETERS>"),
            std::string::npos)
      << Section;
  EXPECT_NE(Section.find("<VARIABLES>"), std::string::npos) << Section;
  EXPECT_NE(Xml.find("<IMPLEMENTATION><PROPERTY name=\"Count\">"), std::string::npos) << Xml;
}

// "operator =" after a type or constant section is an operator when its bracket
// holds parameters; with an enumeration there it still declares a type so named.
TEST(FreePascalDeclarations, EqualsOperatorAfterASection) {
  // "operator =" appears three times after a section. It comes with named parameters, then with an
  // untyped var parameter and a named result, and last with a bracket of bare names after a type
  // section.
  const std::string Xml = WithoutPositions(
      XmlOf(Unit(u"type TPoint = record X: Integer; end;\noperator = (P1, P2: TPoint): Boolean;\n"
                 u"const C = 1;\noperator = (var A; const B: TPoint) R: Boolean;\n"
                 u"type TOps = (opAdd);\n  operator = (opAdd, opSub);")));
  // A bracket holding "P1, P2: TPoint" makes an operator method rather than a type named
  // "operator".
  EXPECT_NE(Xml.find("<METHOD kind=\"operator\" name=\"=\"><PARAMETERS><PARAMETER><NAME value=\"P1\"/>"),
            std::string::npos)
      << Xml;
  EXPECT_NE(Xml.find("<METHOD kind=\"operator\" name=\"=\"><PARAMETERS><PARAMETER kind=\"var\">"), std::string::npos)
      << Xml;
  // "operator = (opAdd, opSub)" has no typed parameters, so inside the type section it declares an
  // enumeration type named "operator".
  EXPECT_NE(Xml.find("<TYPEDECL name=\"operator\"><TYPE name=\"enum\">"), std::string::npos) << Xml;
}

TEST(FreePascalDeclarations, StatementAndExpressionForms) {
  // Statement and expression forms; rows whose two sources are equal check the form against its
  // own expected piece. The NUL row passes length 20 explicitly: the literal holds two NUL
  // characters, and without the length the string would end at the first one. Its twin puts two
  // spaces in their place.
  const TTwinCase Cases[] = {
      {"specialize after a dot", InBody(u"  X := TBitConverter.specialize UnsafeFrom<T>(A);"),
       InBody(u"  X := TBitConverter.UnsafeFrom<T>(A);"), "<GENERIC><IDENTIFIER name=\"UnsafeFrom\"/>"},
      {"for-in over a typecast variable",
       InBody(u"  for TDbgThread(T) in FThreadMap do T.Free;\n  for Pointer(F) in Forms do;"),
       InBody(u"  for T in FThreadMap do T.Free;\n  for F in Forms do;"),
       "<FOR><IDENTIFIER name=\"T\"/><IN><EXPRESSION><IDENTIFIER name=\"FThreadMap\"/>"},
      {"for-in over a designator", InBody(u"  for S in Self.Items.Names do;\n  for C in 'abc' do;"),
       InBody(u"  for S in Self.Items.Names do;\n  for C in 'abc' do;"), "<FOR><IDENTIFIER name=\"C\"/>"},
      {"otherwise", InBody(u"  case K of\n    1: X := 1;\n  otherwise\n    X := 2;\n    Y := 3;\n  end;"),
       InBody(u"  case K of\n    1: X := 1;\n  else\n    X := 2;\n    Y := 3;\n  end;"), "<CASEELSE>"},
      {"otherwise as a label", InBody(u"  case K of\n    otherwise: X := 1;\n  end;"),
       InBody(u"  case K of\n    otherwise: X := 1;\n  end;"), "<IDENTIFIER name=\"otherwise\"/>"},
      {"named result of a class operator body",
       Unit(u"", u"class operator TList.TEntry.= (A, B: TEntry) C: Boolean;\nbegin\nend;"),
       Unit(u"", u"class operator TList.TEntry.= (A, B: TEntry): Boolean;\nbegin\nend;"),
       "<METHOD class=\"true\" name=\"TList.TEntry.=\">"},
      {"the type file as an argument", InBody(u"  GetMem(F, SizeOf(file));"), InBody(u"  GetMem(F, SizeOf(file));"),
       "<IDENTIFIER name=\"file\"/>"},
      {"open-array slice as an argument", InBody(u"  F(A[I..J]);"), InBody(u"  F(A[I..J]);"),
       "<INDEXED><ELEMENT><EXPRESSION><IDENTIFIER name=\"I\"/></EXPRESSION><EXPRESSION><IDENTIFIER "
       "name=\"J\"/></EXPRESSION></ELEMENT><IDENTIFIER name=\"A\"/></INDEXED>"},
      {"slice up to a call", InBody(u"  S := Sum(AX[1..High(AX)]) + B[0];"),
       InBody(u"  S := Sum(AX[1..High(AX)]) + B[0];"),
       "</EXPRESSION></ELEMENT><IDENTIFIER name=\"AX\"/></INDEXED>"},
      {"uses with a file name in a unit",
       u"unit U;\ninterface\nuses A.B in 'x.pas', C;\nimplementation\nuses D in '../d.pas';\nend.",
       u"unit U;\ninterface\nuses A.B in 'x.pas', C;\nimplementation\nuses D in '../d.pas';\nend.",
       "<INTERFACE><USES><UNIT name=\"A.B\" path=\"x.pas\"/><UNIT name=\"C\"/></USES></INTERFACE>"
       "<IMPLEMENTATION><USES><UNIT name=\"D\" path=\"../d.pas\"/></USES>"},
      {"NUL characters between tokens", InBody(std::u16string(u"  if A\n\0\0and B then;", 20)),
       InBody(u"  if A\n  and B then;"), "<AND><IDENTIFIER name=\"A\"/><IDENTIFIER name=\"B\"/></AND>"},
      {"registers after an asm block", Unit(u"", u"procedure P; assembler;\nasm\n  mov eax, 1\nend ['rax', 'rbx'];"),
       Unit(u"", u"procedure P; assembler;\nasm\n  mov eax, 1\nend;"), "<STATEMENTS type=\"asm\"/>"},
  };
  for (const TTwinCase& Case : Cases)
    ExpectTwins(Case);
}
