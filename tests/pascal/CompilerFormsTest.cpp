// Forms of public code bases and package units that the compiler takes and that
// used to reject their whole unit: directives after routine types and methods,
// directive words naming constants, fields and variables, comparisons whose right
// side is a bracket holding ">", and "file" in a typecast. Words that matter only
// to the compiler leave no trace, so each form gives the tree of its plainer twin.
#include "XmlPieces.h"

#include <gtest/gtest.h>

#include <string>

using namespace iw;
using iw::pascal::test::ExpectTwins;
using iw::pascal::test::TTwinCase;
using iw::pascal::test::WithoutPositions;
using iw::pascal::test::XmlOf;

namespace {

std::u16string Delphi(std::u16string_view AInterface, std::u16string_view AImplementation = {}) {
  return u"unit U;\n{$mode delphi}\ninterface\n" + std::u16string(AInterface) + u"\nimplementation\n" +
         std::u16string(AImplementation) + u"\nend.\n";
}

// AStatement on line 8, from column 3.
std::u16string InBody(std::u16string_view AStatement) {
  return Delphi(u"", u"procedure P;\nbegin\n  " + std::u16string(AStatement) + u"\nend;");
}

std::string Replaced(std::string AText, const std::string& AFrom, const std::string& ATo) {
  for (std::size_t At = AText.find(AFrom); At != std::string::npos; At = AText.find(AFrom, At + ATo.size()))
    AText.replace(At, AFrom.size(), ATo);
  return AText;
}

}  // namespace

TEST(CompilerForms, DirectivesAfterRoutineTypes) {
  const TTwinCase Cases[] = {
      {"varargs after a semicolon", Delphi(u"var CallArgs: function(p: Pointer): Pointer; cdecl; varargs;"),
       Delphi(u"var CallArgs: function(p: Pointer): Pointer; cdecl;"),
       "<TYPE name=\"function\" callingconvention=\"cdecl\">"},
      {"varargs without a semicolon", Delphi(u"var cfg: function(op: Integer): Integer; cdecl varargs;"),
       Delphi(u"var cfg: function(op: Integer): Integer; cdecl;"), "<NAME value=\"cfg\"/>"},
      {"winapi", Delphi(u"type TBoxFunc = function(Flags: LongInt): Integer; winapi;\n  TNext = Integer;"),
       Delphi(u"type TBoxFunc = function(Flags: LongInt): Integer;\n  TNext = Integer;"),
       "<TYPEDECL name=\"TNext\">"},
      {"other calling conventions, also of methods",
       Delphi(u"type TF = procedure(X: Integer); mwpascal;\n  TM = procedure of object; cppdecl;\n"
              u"  TV = function: Integer vectorcall;\n  TS = procedure; sysv_abi_default;"),
       Delphi(u"type TF = procedure(X: Integer);\n  TM = procedure of object;\n  TV = function: Integer;\n"
              u"  TS = procedure;"),
       "<TYPEDECL name=\"TS\"><TYPE name=\"procedure\"/>"},
      {"in a record and with an initial value",
       Delphi(u"type TR = record\n  Call: function(A: Pointer): Integer; cdecl; varargs;\n  Next: Integer;\nend;\n"
              u"var F: procedure; winapi = nil;"),
       Delphi(u"type TR = record\n  Call: function(A: Pointer): Integer; cdecl;\n  Next: Integer;\nend;\n"
              u"var F: procedure = nil;"),
       "<NAME value=\"Next\"/>"},
      // Free Pascal 3.2.2 for Darwin, with {$modeswitch cblocks}, in every mode.
      {"the directives of a C block",
       Delphi(u"type TB = reference to procedure(A: Integer); cdecl; cblock;\n"
              u"  TC = reference to function: Integer; cblock; mwpascal;\n  TNext = Integer;"),
       Delphi(u"type TB = reference to procedure(A: Integer);\n  TC = reference to function: Integer;\n"
              u"  TNext = Integer;"),
       "<TYPEDECL name=\"TNext\">"},
  };
  for (const TTwinCase& Case : Cases)
    ExpectTwins(Case);
}

// A directive word that a ":" or "," follows after a routine type names the next
// field or variable.
TEST(CompilerForms, DirectiveWordAfterARoutineTypeNamesTheNextField) {
  const std::string Xml = WithoutPositions(
      XmlOf(Delphi(u"type TR = record\n  Proc: procedure;\n  Message: Integer;\n  Call: procedure; cdecl;\n"
                   u"  Register, Winapi: Integer;\nend;\nvar P: procedure; Static: Byte;")));
  for (const char* Name : {"Message", "Register", "Winapi", "Static"})
    EXPECT_NE(Xml.find("<NAME value=\"" + std::string(Name) + "\"/>"), std::string::npos) << Name << "\n" << Xml;
  EXPECT_NE(Xml.find("<TYPE name=\"procedure\" callingconvention=\"cdecl\"/>"), std::string::npos) << Xml;
}

TEST(CompilerForms, DirectivesAfterMethods) {
  const TTwinCase Cases[] = {
      {"winapi on a class method", Delphi(u"type TS = class\n  function Write(P: Pointer): LongInt; winapi;\nend;"),
       Delphi(u"type TS = class\n  function Write(P: Pointer): LongInt;\nend;"),
       "<METHOD kind=\"function\" name=\"Write\">"},
      {"after other directives, before the next member",
       Delphi(u"type TS = class\n  procedure A; virtual; mwpascal;\n  function B: Integer; cdecl; varargs;\n"
              u"  procedure C; near; local; nostackframe;\n  F: Integer;\nend;"),
       Delphi(u"type TS = class\n  procedure A; virtual;\n  function B: Integer; cdecl;\n  procedure C;\n"
              u"  F: Integer;\nend;"),
       "<METHOD kind=\"procedure\" name=\"A\" methodbinding=\"virtual\"/>"},
      {"enumerator names a method", Delphi(u"type TE = class\n  function Next: Boolean; enumerator MoveNext;\nend;"),
       Delphi(u"type TE = class\n  function Next: Boolean;\nend;"), "<METHOD kind=\"function\" name=\"Next\">"},
      {"enumerator names a property",
       Delphi(u"type TE = class\n  property Value: Integer read F; enumerator Current;\n"
              u"  property Last: Integer read F; deprecated; enumerator Current;\n  Enumerator: Byte;\nend;"),
       Delphi(u"type TE = class\n  property Value: Integer read F;\n"
              u"  property Last: Integer read F; deprecated;\n  Enumerator: Byte;\nend;"),
       "<NAME value=\"Enumerator\"/>"},
      {"interface and object methods",
       Delphi(u"type TI = interface\n  function Write(P: Pointer): LongInt; winapi;\nend;\n"
              u"  TOb = object\n  procedure M; virtual; reintroduce; winapi;\nend;"),
       Delphi(u"type TI = interface\n  function Write(P: Pointer): LongInt;\nend;\n"
              u"  TOb = object\n  procedure M; virtual; reintroduce;\nend;"),
       "<TYPE type=\"object\"><METHOD kind=\"procedure\" name=\"M\" methodbinding=\"virtual\" reintroduce=\"true\"/>"},
      {"library calls of other systems",
       Delphi(u"function Bind(S: LongInt): LongInt; syscall SocketBase 6;\nprocedure Term; syscall 1 0;\n"
              u"procedure Show(C: Integer); syscall sysTrapShow, sysTrapOld + 1;\n"
              u"procedure Collide(Num: LongWord location 'd0'; R: TProc location 'a0'); syscall GfxBase 144;"),
       Delphi(u"function Bind(S: LongInt): LongInt;\nprocedure Term;\nprocedure Show(C: Integer);\n"
              u"procedure Collide(Num: LongWord; R: TProc);"),
       "<PARAMETER><NAME value=\"R\"/><TYPE name=\"TProc\"/></PARAMETER>"},
  };
  for (const TTwinCase& Case : Cases)
    ExpectTwins(Case);
  // Followed by ":" the word still names a field.
  const std::string Field = WithoutPositions(
      XmlOf(Delphi(u"type TS = class\n  procedure A;\n public\n  winapi: Integer;\n  Near, Varargs: Byte;\nend;")));
  for (const char* Name : {"winapi", "Near", "Varargs"})
    EXPECT_NE(Field.find("<NAME value=\"" + std::string(Name) + "\"/>"), std::string::npos) << Name << "\n"
                                                                                         << Field;
  // A word that is no directive is still no directive; as the compiler does, a
  // directive after a routine type is read as one also before "=".
  const struct {
    std::u16string Source;
    const char* Error;
  } Failing[] = {
      {Delphi(u"type TF = function: Integer; cdecl; bogus;"), "error (4,37): 'Implementation' expected found 'bogus'"},
      {Delphi(u"type TS = class\n  function F: Integer; winapi; bogus;\nend;"),
       "error (5,37): 'Colon' expected found ';'"},
      {Delphi(u"type TF = procedure; winapi = Integer;"), "error (4,29): 'SemiColon' expected found '='"},
  };
  for (const auto& Case : Failing)
    EXPECT_EQ(XmlOf(Case.Source), Case.Error) << Utf16ToUtf8(Case.Source);
}

// A typed class constant named by a directive word has the tree of one with a plain
// name, in a class, a record and an object type.
TEST(CompilerForms, ClassConstantsNamedByDirectiveWords) {
  const char* Words[] = {"Name",    "Add",    "Index", "Default", "Read",  "Remove",  "Message", "Stored",
                         "Implements", "Write", "Dispid", "Static", "Winapi", "Integer"};
  for (const char* Kind : {"class", "record", "object"}) {
    for (const char* Word : Words) {
      const std::u16string W = Utf8ToUtf16(Word);
      const std::u16string K = Utf8ToUtf16(Kind);
      auto Source = [&](const std::u16string& AName) {
        return Delphi(u"type TC = " + K + u"\n public\n  const " + AName + u": Byte = 1;\n  " + AName +
                      u"2 = 2;\n  Other: Integer = 3;\n public\n  F: Integer;\nend;");
      };
      const std::string Plain = WithoutPositions(XmlOf(Source(u"Plain")));
      ASSERT_EQ(Plain.rfind("error", 0), std::string::npos) << Plain;
      EXPECT_EQ(WithoutPositions(XmlOf(Source(W))),
                Replaced(Plain, "value=\"Plain", "value=\"" + std::string(Word)))
          << Kind << " " << Word;
    }
  }
  const std::string Xml = WithoutPositions(XmlOf(Delphi(
      u"type TC = class\n public\n  const Name: Byte = 1;\n  Add: Integer = 2;\n  Index: Integer = 3;\n"
      u"  Default: Integer = 4;\n  Read: Integer = 5;\nend;")));
  EXPECT_NE(Xml.find("<PUBLIC visibility=\"true\"><CONSTANT><NAME value=\"Name\"/><TYPE name=\"Byte\"/><VALUE>"
                     "<EXPRESSION><LITERAL value=\"1\" type=\"numeric\"/></EXPRESSION></VALUE></CONSTANT>"),
            std::string::npos)
      << Xml;
  EXPECT_NE(Xml.find("<CONSTANT><NAME value=\"Read\"/><TYPE name=\"Integer\"/>"), std::string::npos) << Xml;
  // A visibility word still ends the section.
  const std::string Sections = WithoutPositions(
      XmlOf(Delphi(u"type TC = class\n  const Name: Byte = 1;\n public\n  Index: Integer;\nend;")));
  EXPECT_NE(Sections.find("<PUBLIC visibility=\"true\"><FIELD><NAME value=\"Index\"/>"), std::string::npos)
      << Sections;
}

// After "<" a bracket holding ">" is a comparison's right side; type arguments are
// read only when a whole, well-formed list closed by ">" follows.
TEST(CompilerForms, ComparisonWithABracketHoldingGreater) {
  struct TCase {
    std::u16string Statement;
    const char* Shows;  // a piece of the tree, or the error
  };
  const TCase Cases[] = {
      {u"Result := a < (n > 0);",
       "<RHS><EXPRESSION><LOWER><IDENTIFIER name=\"a\"/><EXPRESSIONS><EXPRESSION><GREATER>"
       "<IDENTIFIER name=\"n\"/><LITERAL value=\"0\" type=\"numeric\"/></GREATER></EXPRESSION></EXPRESSIONS>"
       "</LOWER></EXPRESSION></RHS>"},
      {u"Result := a < Boolean(n > 0);",
       "<LOWER><IDENTIFIER name=\"a\"/><CALL><IDENTIFIER name=\"Boolean\"/><EXPRESSIONS><EXPRESSION><GREATER>"},
      {u"Result := a < F(n > 0);", "<LOWER><IDENTIFIER name=\"a\"/><CALL><IDENTIFIER name=\"F\"/>"},
      {u"Result := a < b.c(n > 0);",
       "<LOWER><IDENTIFIER name=\"a\"/><CALL><DOT><IDENTIFIER name=\"b\"/><IDENTIFIER name=\"c\"/></DOT>"},
      {u"if (x < (y > z)) and (a > b) then;", "<AND><EXPRESSIONS><EXPRESSION><LOWER><IDENTIFIER name=\"x\"/>"},
      // Well-formed type argument lists stay generic.
      {u"X := TList<Integer>.Create;",
       "<DOT><GENERIC><IDENTIFIER name=\"TList\"/><TYPEARGS><TYPE name=\"Integer\"/></TYPEARGS></GENERIC>"},
      {u"X := TDict<string, TPair<K, V>>.Create;", "<TYPEARGS><TYPE name=\"string\"/><TYPE name=\"TPair\">"},
      {u"Result := a < b > c;", "<GENERIC><TYPEARGS><TYPE name=\"b\"/></TYPEARGS><IDENTIFIER name=\"c\"/></GENERIC>"},
      // Really broken brackets are still errors, now at the place of the fault.
      {u"Result := a < (n > );", "error (8,22): 'Expression' expected found ')'"},
      {u"Result := a < (n > 0;", "error (8,23): 'RoundClose' expected found ';'"},
      {u"Result := a < Boolean(n > );", "error (8,29): 'Expression' expected found ')'"},
  };
  for (const TCase& Case : Cases) {
    const std::string Xml = WithoutPositions(XmlOf(InBody(Case.Statement)));
    if (std::string(Case.Shows).rfind("error", 0) == 0)
      EXPECT_EQ(Xml, Case.Shows) << Utf16ToUtf8(Case.Statement);
    else
      EXPECT_NE(Xml.find(Case.Shows), std::string::npos) << Utf16ToUtf8(Case.Statement) << "\n" << Xml;
  }
}

TEST(CompilerForms, FileInATypecast) {
  const TTwinCase Cases[] = {
      {"an argument", InBody(u"BlockRead(FILE(src^), buf, 10, res);"),
       InBody(u"BlockRead(FILE_(src^), buf, 10, res);"), "<CALL><IDENTIFIER name=\"FILE"},
      {"with a member", InBody(u"N := file(F).Name;"), InBody(u"N := file_(F).Name;"),
       "<DOT><CALL><IDENTIFIER name=\"file"},
  };
  for (TTwinCase Case : Cases) {
    // The cast reads as a call of a routine of that name.
    const std::string Xml = WithoutPositions(XmlOf(Case.Source));
    const std::string Twin = WithoutPositions(XmlOf(Case.Twin));
    ASSERT_EQ(Twin.rfind("error", 0), std::string::npos) << Case.Name << ": " << Twin;
    EXPECT_EQ(Xml, Replaced(Replaced(Twin, "name=\"FILE_\"", "name=\"FILE\""), "name=\"file_\"", "name=\"file\""))
        << Case.Name;
    EXPECT_NE(Xml.find(Case.Shows), std::string::npos) << Case.Name << "\n" << Xml;
  }
  EXPECT_EQ(XmlOf(InBody(u"X := file;")), "error (8,3): Illegal expression");
  EXPECT_EQ(XmlOf(InBody(u"X := file(;")), "error (8,13): 'RoundClose' expected found ';'");
}

// The Mac dialect's units (the compiler's Mac interface units): a unit that ends
// after its interface part has no implementation node, C's variable arguments
// («...») leave no trace, and the words that dialect does not reserve name things.
TEST(CompilerForms, MacDialectUnits) {
  const std::u16string Mac = u"{$mode macpas}\nunit U;\ninterface\n";
  EXPECT_EQ(WithoutPositions(XmlOf(Mac + u"const X = 1;\nend.")),
            "<?xml version=\"1.0\"?><UNIT name=\"U\"><INTERFACE><CONSTANTS><CONSTANT><NAME value=\"X\"/>"
            "<VALUE><EXPRESSION><LITERAL value=\"1\" type=\"numeric\"/></EXPRESSION></VALUE></CONSTANT>"
            "</CONSTANTS></INTERFACE></UNIT>\r\n");
  const TTwinCase Cases[] = {
      {"variable arguments", Mac + u"function F(A: Integer; ...): Integer; external name 'f';\nend.",
       Mac + u"function F(A: Integer): Integer; external name 'f';\nend.",
       "<PARAMETERS><PARAMETER><NAME value=\"A\"/><TYPE name=\"Integer\"/></PARAMETER></PARAMETERS>"},
      {"variable arguments of a routine type", Mac + u"type T = procedure(A: Integer; ... );\nend.",
       Mac + u"type T = procedure(A: Integer);\nend.", "<TYPE name=\"procedure\"><PARAMETERS>"},
      {"names", Mac + u"procedure P(property: Integer; class: Byte);\nend.",
       Mac + u"procedure P(property: Integer; class: Byte);\nend.",
       "<NAME value=\"property\"/><TYPE name=\"Integer\"/></PARAMETER><PARAMETER><NAME value=\"class\"/>"},
  };
  for (const TTwinCase& Case : Cases)
    ExpectTwins(Case);
}
