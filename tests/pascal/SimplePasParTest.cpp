// Grammar tables: source -> "" (accepted) or the first messages with line and column.
#include "pascal/SimplePasPar.h"
#include "Narrow.h"

#include <gtest/gtest.h>

#include <string>

using namespace iw::pascal;
using iw::pascal::test::Narrow;

namespace {

// The first message (what a parse that stops at the first error reports), or
// "raise: ..." when an ESyntaxError came first; "" when the text is accepted.
std::string Parse(std::u16string_view AText, bool AWithNotSupported = false) {
  // A fresh parser for each call, so no define, mode or look-ahead from one case reaches the next.
  TpqSimplePasPar Parser;
  std::string R;
  // Keeps only the first message that passes the filter, written as message@line:column; AY is the
  // line and AX the column, the reverse of the parameter order. Not-supported messages are dropped
  // unless asked for, so a switch such as {$R+} cannot stand in front of the first grammar error.
  Parser.OnMessage = [&](TMessageEventType ATyp, const std::u16string& AMsg, int AX, int AY) {
    if (ATyp == meNotSupported && !AWithNotSupported)
      return;
    if (R.empty())
      R = Narrow(AMsg) + "@" + std::to_string(AY) + ":" + std::to_string(AX);
  };
  // The platform define goes in before the compiler's own defines, the same order PlatformTokens
  // uses.
  Parser.AddDefine(u"MSWINDOWS");
  Parser.InitDefinesDefinedByCompiler();
  // Errors sent through OnMessage let Run go on, while an ESyntaxError ends it. The "raise: "
  // prefix tells the two apart, and a raise counts only when no message came first. Example:
  // "unit" has no name before the end of text, so it gives "raise: 'Identifier' expected found
  // 'end of file'@1:5".
  try {
    Parser.Run(AText);
  } catch (const ESyntaxError& E) {
    if (R.empty())
      R = "raise: " + Narrow(E.Message()) + "@" + std::to_string(E.PosXY.Y) + ":" +
          std::to_string(E.PosXY.X);
  }
  // "" means no message passed the filter and nothing was raised.
  return R;
}

std::u16string Unit(std::u16string_view AInterface, std::u16string_view AImplementation) {
  return u"unit U;\ninterface\n" + std::u16string(AInterface) + u"\nimplementation\n" +
         std::u16string(AImplementation) + u"\nend.";
}

std::u16string Body(std::u16string_view AStatements) {
  return Unit(u"", u"procedure P;\nbegin\n" + std::u16string(AStatements) + u"\nend;");
}

// Messages is the exact string Parse must give: "" for an accepted text, otherwise its first
// message or raise.
struct TCase {
  std::u16string Text;
  std::string Messages;
};

// Uses Parse's default, so not-supported messages never decide a row. A failing row prints its
// source.
void Check(const TCase* ACases, std::size_t ACount) {
  for (std::size_t I = 0; I < ACount; ++I)
    EXPECT_EQ(Parse(ACases[I].Text), ACases[I].Messages) << Narrow(ACases[I].Text);
}

} // namespace

// Rows given as raises stop the parse, and rows given as plain messages are reported through
// OnMessage. A text with no heading is accepted, including the one with words after its last
// declaration.
TEST(SimplePasPar, FilesAndFramework) {
  // In the 'x' row the message points at column 19, the stray word itself, and not at the end of
  // text.
  const TCase Cases[] = {
      {u"", ""},
      {u"unit", "raise: 'Identifier' expected found 'end of file'@1:5"},
      {u"unit U; interface implementation end.", ""},
      {u"unit U platform deprecated 'old'; interface implementation end.", ""},
      {u"unit U experimental; interface implementation end.", ""},
      {u"unit U; interface x implementation end.", "'Implementation' expected found 'x'@1:19"},
      {u"program P; uses A.B in 'x.pas', C; begin end.", ""},
      {u"unit U; interface uses A in 'x.pas'; implementation uses B in 'b.pas'; end.", ""},
      {u"library L; uses A; exports F index 1 name 'f', G resident; begin end.", ""},
      {u"package P; requires rtl, vcl; contains A in 'a.pas', B; end.", ""},
      {u"const X = 1; procedure P; begin end; junk here", ""},
      {u"unit U; interface implementation initialization A; finalization B; end.", ""},
      {u"unit U; interface implementation begin A end.", ""},
  };
  // Each row is checked on its own parser, so a failing row does not hide the others.
  Check(Cases, std::size(Cases));
}

// Forms only the Mac dialect takes: accepted in {$mode macpas} and rejected in the
// other modes where Free Pascal 3.2.2 rejects them (each row checked with it).
TEST(SimplePasPar, MacDialectForms) {
  // The rejecting rows differ only in the length of the mode switch in front. The same 'end' sits
  // at column 32 with no switch, 47 after the 15 characters of "{$mode objfpc} " or "{$mode
  // delphi} ", and 43 after the 11 characters of "{$mode tp} ". Without "end." the text is 49
  // characters long, so the missing point is reported at column 50.
  const TCase Cases[] = {
      // A unit may end after its interface part.
      {u"{$mode macpas} unit U; interface const X = 1; end.", ""},
      {u"{$mode macpas} unit U; interface uses Strings; end.", ""},
      {u"{$mode macpas} unit U; interface end.", ""},
      {u"{$mode macpas} unit U; interface const X = 1; implementation end.", ""},
      {u"{$mode macpas} unit U; interface const X = 1; end",
       "raise: 'Point' expected found 'end of file'@1:50"},
      {u"{$mode objfpc} unit U; interface const X = 1; end.",
       "'Implementation' expected found 'end'@1:47"},
      {u"{$mode delphi} unit U; interface const X = 1; end.",
       "'Implementation' expected found 'end'@1:47"},
      {u"unit U; interface const X = 1; end.", "'Implementation' expected found 'end'@1:32"},
      {u"{$mode tp} unit U; interface const X = 1; end.",
       "'Implementation' expected found 'end'@1:43"},
      // "..." ends a parameter list: the routine takes C's variable arguments.
      {u"{$mode macpas} unit U; interface procedure P(A: Integer; ...); external name 'p'; end.", ""},
      {u"{$mode macpas} unit U; interface type T = function(A: Integer; ... ): Integer; end.", ""},
      {u"{$mode macpas} unit U; interface procedure P(A: Integer; ...; B: Integer); external; end.",
       "'RoundClose' expected found ';'@1:61"},
      {u"{$mode macpas} unit U; interface procedure P(A: Integer; .. .); external; end.",
       "'RoundClose' expected found '..'@1:58"},
      {u"{$mode objfpc} unit U; interface procedure P(A: Integer; ...); external name 'p';"
       u" implementation end.",
       "'RoundClose' expected found '..'@1:58"},
      // The words of classes, exceptions, properties and initialisation are no
      // reserved words there: they name things.
      {u"{$mode macpas} unit U; interface procedure P(A: Integer; property: Integer); external; end.",
       ""},
      {u"{$mode macpas} unit U; interface var property, class, try, except, finally, raise, as, is,"
       u" dispinterface, initialization, finalization: Integer; end.",
       ""},
      {u"{$mode macpas} program P; var class: Integer; begin class := 1; end.", ""},
      {u"{$mode objfpc} unit U; interface procedure P(A: Integer; property: Integer); external;"
       u" implementation end.",
       "'RoundClose' expected found 'property'@1:58"},
      {u"{$mode delphi} unit U; interface var class: Integer; implementation end.",
       "'Implementation' expected found 'class'@1:38"},
  };
  // Same checker as the other tables: each row is parsed on its own and must match its text
  // exactly.
  Check(Cases, std::size(Cases));
}

// Each row drops the semicolon just before end, until, except, finally, a closing parenthesis or
// the next section word. The last row shows that two statements still need one between them.
TEST(SimplePasPar, SemicolonBeforeClosingWordsIsOptional) {
  const TCase Cases[] = {
      {Body(u"A"), ""},
      {Body(u"if X then A else B"), ""},
      {Body(u"repeat A until X"), ""},
      {Body(u"try A except B end"), ""},
      {Body(u"try A finally B end"), ""},
      {Unit(u"", u"procedure P(A: Integer;); begin end;"), ""},
      {Unit(u"const A: TPoint = (X: 1; Y: 2;);", u""), ""},
      {Unit(u"", u"initialization A finalization B"), ""},
      {Body(u"A B"), "'SemiColon' expected found 'B'@7:3"},
  };
  // Runs the rows above; a failure names the generated unit source.
  Check(Cases, std::size(Cases));
}

// The last row is the only rejected one. "const X Y;" is reported at column 9, the Y, as a message
// rather than a raise, so the parse goes on.
TEST(SimplePasPar, Declarations) {
  const TCase Cases[] = {
      {Unit(u"type TFoo<T> = class end;", u""), ""},
      {Unit(u"type TList<T>= class end;", u""), ""},
      {Unit(u"type TFoo<T: class, constructor> = class end; TBar<T; U: record> = record end;",
            u""),
       ""},
      {Unit(u"type TFoo<T: class, , record> = class end;", u""), ""},
      {Unit(u"type TR = Low(TE)..High(TE); TA = TB; TP = ^TRec; TC = class of TObject;", u""),
       ""},
      {Unit(u"type TArr = array of Integer; TM = array[0..9, Boolean] of Byte;", u""), ""},
      {Unit(u"type TE = (a, b = 3, c); TS = set of TE; TF = file of Byte; TT = type string;",
            u""),
       ""},
      {Unit(u"type TProc = procedure of object; stdcall; TFn = function(X: Integer): Integer;",
            u""),
       ""},
      {Unit(u"type TRef = reference to function(const A: string): Boolean;", u""), ""},
      {Unit(u"const A: TPoint = (X: 1; Y: 2); B: array[0..1] of Integer = (1, 2);", u""), ""},
      {Unit(u"const C: Integer = (1 + 2) * 3; D: array[0..1] of Integer = ((1 + 2), 3);", u""),
       ""},
      {Unit(u"const T: array[0..1, 0..1] of Integer = ((1, 2), (3, 4));", u""), ""},
      {Unit(u"const S = 'x' deprecated; R = 'a' + #13#10 + 'b' platform;", u""), ""},
      {Unit(u"resourcestring SHello = 'Hello' + ' world';", u""), ""},
      {Unit(u"var X: Integer absolute Y; Z: Integer = 5; [Weak] W: TObject;", u""), ""},
      {Unit(u"procedure P; library;", u""), ""},
      {Unit(u"const X Y;", u""), "InvalidConstantDeclaration found Y@3:9"},
  };
  // Runs the declaration rows; every row but the last must give "".
  Check(Cases, std::size(Cases));
}

// All rows are accepted. They cover class, helper, interface, dispinterface, object and variant
// record forms inside one unit's interface.
TEST(SimplePasPar, StructuredTypes) {
  const TCase Cases[] = {
      {Unit(u"type TFoo = class end; TA = class(TBar); TB = class(TBar) end;", u""), ""},
      {Unit(u"type TS = class sealed (TBar) end; TAb = class abstract X: Integer; end;", u""),
       ""},
      {Unit(u"type TH = class helper (TBase) for TTarget procedure P; end;"
            u" TRH = record helper for Integer function F: Integer; end;",
            u""),
       ""},
      {Unit(u"type TC = class const A = 1; public B = 2; class var F: Integer;"
            u" strict private Name: string; end;",
            u""),
       ""},
      {Unit(u"type TC = class(TInterfacedObject, IFoo) function IFoo.Bar = MyBar;"
            u" class operator Add(a, b: T): T; procedure X; dispid 5; end;",
            u""),
       ""},
      {Unit(u"type TC = class property Items[Index: Integer]: T read GetItem write SetItem;"
            u" default; property X: Integer index 3 read F stored False default 0; end;",
            u""),
       ""},
      {Unit(u"type TV = record case Tag: Byte of 0: (A: Integer); 1: (B, C: Char;"
            u" case Boolean of True: (D: Byte)); end;",
            u""),
       ""},
      {Unit(u"type IFoo = interface(IBar) ['{GUID}'] procedure P; end; IG = interface;"
            u" D = dispinterface ['{X}'] property P: Integer dispid 1; end;",
            u""),
       ""},
      {Unit(u"type TOb = object(TBase) F: Integer; constructor Init; procedure P; virtual;"
            u" property Q: Integer read F; end;",
            u""),
       ""},
      {Unit(u"type TC = class procedure P; virtual; abstract; constructor Create; overload;"
            u" destructor Destroy; override; end;",
            u""),
       ""},
  };
  // Runs the structured-type rows.
  Check(Cases, std::size(Cases));
}

// Hint words may follow a constant's value, a variable's or type's type, or a property, and then
// stand as their own statements after a semicolon. In the rejected row, "experimental 1" places
// the 1 at column 28, where a semicolon is expected.
TEST(SimplePasPar, HintWordsAfterValuesAndProperties) {
  const TCase Cases[] = {
      {Unit(u"const A = 'x' experimental; B = 1 platform; C = 2 library;", u""), ""},
      {Unit(u"const D = 'x' platform experimental deprecated 'use E'; F: Byte = 1 experimental;",
            u""),
       ""},
      {Unit(u"const G = 1 deprecated 'y'; H = 2 deprecated 'a'#13'b';", u""), ""},
      {Unit(u"var V: Integer experimental; type TX = Integer experimental;", u""), ""},
      {Unit(u"type TC = class property Value: Integer read FValue; deprecated;"
            u" property W: Integer read F deprecated 'x'; property Z: Integer read F; platform;"
            u" experimental; library; end;",
            u""),
       ""},
      {Unit(u"type TC = class property Items[I: Integer]: T read Get; default; deprecated; end;"
            u" TOb = object property V: Integer read F; experimental; end;",
            u""),
       ""},
      {Unit(u"const A = 'x' experimental 1;", u""), "'SemiColon' expected found '1'@3:28"},
  };
  // Runs the hint-word rows.
  Check(Cases, std::size(Cases));
}

// Directive words name things wherever a name may stand; they act as directives
// only where the grammar expects them.
TEST(SimplePasPar, DirectiveWordsAsNames) {
  // Each word is put in place of every capital W below. Since none of these words holds a capital
  // W, the search after a replacement moves past it and the loop ends.
  const char16_t* const Words[] = {
      u"strict",  u"message", u"name",     u"index",     u"read",      u"write",
      u"default", u"helper",  u"sealed",   u"abstract",  u"final",     u"operator",
      u"reference", u"stored", u"implements", u"add",    u"remove",    u"dispid",
      u"readonly", u"writeonly", u"nodefault", u"out",   u"unsafe",    u"platform",
      u"deprecated", u"experimental", u"static", u"virtual", u"external", u"forward"};
  // Each shape uses capital W only as the placeholder. Any other capital W in a shape would be
  // replaced as well.
  const char16_t* const Shapes[] = {
      u"procedure Run(W: Integer); procedure Two(const W: Integer; var V, W: Byte);",
      u"var W: Integer; const C = W; type TE = (a, W);",
      u"type TC = class F: Integer; W: Integer; procedure W; property W: Integer read W; end;",
      u"type TC = class W: Integer; end; TD = class(TObject) private W: Byte; var W: Byte; end;",
      u"type TC = class property P: Integer read F; W: Integer; property Q: Byte read F;"
      u" default; W, V: Byte; end;",
      u"type TR = record W: Integer; case W: Integer of 0: (W: Byte); end;",
      u"type TOb = object W: Integer; procedure W; end;",
      u"type TA = W; TB = array of W; TC = set of W; TD = ^W; TE = class(W) end; TF = W.TX;"
      u" var V: W; const K: W = 1;",
  };
  // Words times shapes gives one parse per pair, and each must be accepted without a message.
  for (const char16_t* Word : Words) {
    for (const char16_t* Shape : Shapes) {
      std::u16string Decl = Shape;
      // The search goes on from the start of the word just inserted, which is safe only because
      // that word has no capital W.
      for (std::size_t At = Decl.find(u'W'); At != std::u16string::npos; At = Decl.find(u'W', At))
        Decl.replace(At, 1, Word);
      // The shape goes into the interface part, with an empty implementation.
      EXPECT_EQ(Parse(Unit(Decl, u"")), "") << Narrow(Decl);
    }
    // Uses the word as a variable, a call, a field on either side of a dot, and a with target.
    std::u16string Statements = u"W := 1; W; W(1); X.W := W.W + W; with W do W := 2";
    // Same placeholder rule as for the shapes: the statement text has no other capital W.
    for (std::size_t At = Statements.find(u'W'); At != std::u16string::npos;
         At = Statements.find(u'W', At))
      Statements.replace(At, 1, Word);
    // Body puts the statements inside a procedure, so they are parsed as statements.
    EXPECT_EQ(Parse(Body(Statements)), "") << Narrow(Statements);
  }
  // The same words still modify where they modify.
  const TCase Cases[] = {
      {Unit(u"type TC = class strict private A: Integer; strict protected B: Integer; end;"
            u" TOb = object strict private A: Integer; public strict protected B: Byte; end;",
            u""),
       ""},
      {Unit(u"type T1 = class sealed(TObject) end; T2 = class abstract(TObject) end;"
            u" T3 = class sealed end; TH = class helper for TObject end;"
            u" TRH = record helper(TBase) for Integer end;",
            u""),
       ""},
      {Unit(u"procedure P(out A: Integer; out B, C); type [unsafe] TC = class [unsafe] F: T; end;",
            u""),
       ""},
      {Unit(u"type TC = class strict public A: Integer; end;", u""),
       "'Colon' expected found 'public'@3:24"},
  };
  // In the rejected row, "strict public" leaves strict to be read as a field name, so a colon is
  // expected where public stands, at column 24.
  Check(Cases, std::size(Cases));
}

// Worked positions from the rejected rows: in "raise E at A, B, C" the error is the second comma,
// at column 16, because "at" takes two expressions. "finalization A; " is 16 characters, so a
// later initialization is reported at column 17. In an object, class must begin a method heading,
// so the F at column 25 is refused.
TEST(SimplePasPar, RoutinesAndStatements) {
  const TCase Cases[] = {
      {Unit(u"", u"procedure P; external 'lib.dll' name 'Q'; delayed; procedure R; forward;"),
       ""},
      {Unit(u"", u"function F: Integer; inline; begin Result := 1 end; function G; begin end;"),
       ""},
      {Unit(u"", u"class operator TFoo.Add(const A, B: TFoo): TFoo; begin end;"
                 u" procedure TList<T>.Clear; begin end;"),
       ""},
      {Unit(u"", u"procedure P(const A: Integer = 1; var B; out C: string; [Ref] D: T;"
                 u" X: array of const); begin end;"),
       ""},
      {Body(u"L1: X := 1; 10: goto 10;"), ""},
      {Body(u"10;"), "InvalidLabeledStatement found 10@7:1"},
      {Body(u"case X of 1, 3..5: A; else B; C end"), ""},
      {Body(u"try A except on E: Exception do B; on EAbort do ; else C end"), ""},
      {Body(u"for I := 10 downto 1 do A; for S in List do B"), ""},
      {Body(u"for I := 1 step 2 do A"), "InvalidForStatement found step@7:12"},
      {Body(u"asm mov eax, @@end; @@end: end"), ""},
      {Body(u"asm mov eax, \"x\" procedure"), "'End' expected found 'procedure'@7:18"},
      {Body(u"raise E at ReturnAddress; raise"), ""},
      {Body(u"raise E at A, B, C"), "'SemiColon' expected found ','@7:16"},
      {Unit(u"", u"procedure P; [external name 'Q'; procedure R; begin end;"),
       "'SquareClose' expected found ';'@5:32"},
      {Unit(u"type TOb = object class F: Integer; end;", u""),
       "InvalidMethodHeading found F@3:25"},
      {Unit(u"", u"finalization A; initialization B; end."),
       "'End' expected found 'initialization'@5:17"},
      {Body(u"inherited Create(X); inherited; inherited X := 1"), ""},
      {Body(u"with A, B do C; while X do Y; repeat Z until W"), ""},
      {Body(u"inline($90/$90)"), ""},
  };
  // Runs the routine and statement rows.
  Check(Cases, std::size(Cases));
}

// A colon width is taken inside call arguments, as in Write(X:8:2). In a plain assignment the
// colon at column 7 is an error.
TEST(SimplePasPar, ExpressionsAndDesignators) {
  const TCase Cases[] = {
      {Body(u"if A < B then X := TList<Integer>.Create"), ""},
      {Body(u"Write(X:8:2)"), ""},
      {Body(u"X := -Y^.Z[1, 2](3)"), ""},
      {Body(u"P := @Proc; Q := @@ProcVar; S := 'a' + #13#10 + 'b'"), ""},
      {Body(u"F := function(X: Integer): Integer begin Result := X end"), ""},
      {Body(u"S := string(P); if X in [1, 3..5] then Y := not Z and (A or B)"), ""},
      {Body(u"X := (P as TFoo).Bar; Y := Z is TFoo"), ""},
      {Unit(u"type [Attr(1, 'x')] [Attr(Name = 'v')] TC = class [Weak] FRef: TObject;"
            u" function F: [Result: NotNull] string; end;",
            u""),
       ""},
      {Body(u"X := Y:2"), "'SemiColon' expected found ':'@7:7"},
  };
  // Runs the expression rows.
  Check(Cases, std::size(Cases));
}

// Passing true keeps not-supported messages, so the switch itself is the first one reported, at
// the column where its brace starts.
TEST(SimplePasPar, NotSupportedDirectivesReportedOnce) {
  EXPECT_EQ(Parse(u"{$R+} unit U; interface implementation end.", true),
            "Currently not supported {$R+}@1:1");
  // The resource switch after "unit U; " starts at column 9.
  EXPECT_EQ(Parse(u"unit U; {$R res} interface implementation end.", true),
            "Currently not supported {$R res}@1:9");
  // An {$IFOPT} is reported at its own position, column 19.
  EXPECT_EQ(Parse(u"unit U; interface {$IFOPT R+} x {$ENDIF} implementation end.", true),
            "Currently not supported {$IFOPT R+}@1:19");
}

// Calls ExpectDirective directly on a lexer set to the text "x", without Run, to read the wording
// of the message it sends.
TEST(SimplePasPar, ExpectDirectiveNamesTheWord) {
  // Makes the protected ExpectDirective callable from the test.
  struct TProbe : TpqSimplePasPar {
    using TpqSimplePasPar::ExpectDirective;
  };
  TProbe Parser;
  std::string Got;
  Parser.OnMessage = [&](TMessageEventType, const std::u16string& M, int, int) {
    Got = Narrow(M);
  };
  // Setting the origin makes "x" the current token, which is what the message names after "found".
  Parser.Lexer().SetOrigin(u"x");
  // The expected message shows that a directive is named with an "EX:" prefix before its word.
  Parser.ExpectDirective(ptOut);
  EXPECT_EQ(Got, "'EX:Out' expected found 'x'");
}

// Runs raw bytes that begin with a byte order mark. The expected positions equal those of the same
// text without the mark, so the mark takes no column.
TEST(SimplePasPar, BytesWithByteOrderMark) {
  struct TCase {
    // The bytes of the text as stored in a file.
    std::string Bytes;
    // The raised message and its position, or "" when nothing is raised.
    std::string Raised;
  };
  // The second row is built with an explicit length of 10, because its embedded zero bytes would
  // end a plain C string early. In the third row the name after "unit " spans one column (column
  // 6), so the missing semicolon is reported at column 7.
  const TCase Cases[] = {
      {"\xEF\xBB\xBFunit", "'Identifier' expected found 'end of file'@1:5"},
      {std::string("\xFF\xFEu\0n\0i\0t\0", 10), "'Identifier' expected found 'end of file'@1:5"},
      {"\xEF\xBB\xBFunit \xC3\xA9", "'SemiColon' expected found 'end of file'@1:7"},
  };
  // A new parser per row, with no OnMessage handler, so only raised errors are recorded.
  for (const TCase& C : Cases) {
    TpqSimplePasPar Parser;
    std::string Raised;
    try {
      // RunBytes is the byte entry point; the rows check how it reads the mark before parsing.
      Parser.RunBytes(C.Bytes);
    } catch (const ESyntaxError& E) {
      Raised = Narrow(E.Message()) + "@" + std::to_string(E.PosXY.Y) + ":" +
               std::to_string(E.PosXY.X);
    }
    // Compares "" too, so a row expected to fail that parses cleanly is caught.
    EXPECT_EQ(Raised, C.Raised);
  }
}

// A parser may read several texts; what its look-ahead learned about one text's token
// positions must not decide how the next one parses.
TEST(SimplePasPar, ReusedParserForgetsThePreviousText) {
  // Each pair starts alike and parts later: a parenthesis opens an array value, a record value or
  // a grouped expression, and A then . or .. is a qualified name or a subrange. The order places
  // each form after one that reads the same opening differently.
  const std::u16string Texts[] = {
      Unit(u"const C: T = (1, 2);", u""),
      Unit(u"const C: T = (A: 1);", u""),
      Unit(u"const C: T = (1) + 2;", u""),
      Unit(u"type T = A..B;", u""),
      Unit(u"type T = A.B;", u""),
  };
  // One parser for every text, so anything its look-ahead kept from a previous text would show as
  // an error.
  TpqSimplePasPar Parser;
  std::string Messages;
  // Only errors are collected, and all of them, so any error in any text fails.
  Parser.OnMessage = [&](TMessageEventType ATyp, const std::u16string& AMsg, int AX, int AY) {
    if (ATyp == meError)
      Messages += Narrow(AMsg) + "@" + std::to_string(AY) + ":" + std::to_string(AX) + " ";
  };
  for (const std::u16string& Text : Texts) {
    // Cleared before each text, so a message is charged to the text that produced it.
    Messages.clear();
    // Not wrapped in try: a raised ESyntaxError reaches the test framework and fails the test.
    Parser.Run(Text);
    EXPECT_EQ(Messages, "") << Narrow(Text);
  }
}
