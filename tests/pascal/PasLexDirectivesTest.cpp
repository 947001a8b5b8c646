// Compiler directives and conditional compilation: what a junk-skipping reader sees.
#include "pascal/PasLex.h"
#include "PlatformTokens.h"

#include <gtest/gtest.h>

#include <string>

using namespace iw::pascal;
using iw::pascal::test::Narrow;
using iw::pascal::test::PlatformTokens;

namespace {

// The non-junk tokens a grammar would see, joined by blanks, read with the Windows
// set and AExtraDefine.
std::string Visible(std::u16string_view AText, std::string* AReports = nullptr,
                    std::u16string_view AExtraDefine = u"") {
  if (AReports)
    AReports->clear();
  return PlatformTokens(AText, AExtraDefine, u"", AReports);
}

TptTokenKind FirstKind(std::u16string_view AText, std::u16string* AParam = nullptr) {
  TpqPasLex Lex;
  Lex.SetOrigin(AText);
  if (AParam)
    *AParam = Lex.DirectiveParam();
  return Lex.TokenID();
}

} // namespace

TEST(PasLexDirectives, ConditionalBranches) {
  struct TCase {
    std::u16string Text;
    std::string Seen;
  };
  const TCase Cases[] = {
      {u"{$IFDEF MSWINDOWS} a {$ELSE} b {$ENDIF}", "a"},
      {u"{$IFNDEF MSWINDOWS} a {$ELSE} b {$ENDIF}", "b"},
      {u"{$ifdef mswindows} a {$endif}", "a"},
      {u"{$DEFINE X}{$IFDEF X} a {$ENDIF}", "a"},
      {u"{$IFDEF NOPE}{$DEFINE X}{$ENDIF}{$IFDEF X} a {$ENDIF} b", "b"},
      {u"{$UNDEF MSWINDOWS}{$IFDEF MSWINDOWS} a {$ENDIF} b", "b"},
      // A name is defined or not, as the compiler keeps it: one {$UNDEF} ends it.
      {u"{$DEFINE X}{$define x}{$UNDEF X}{$IFDEF X} a {$ENDIF}{$DEFINE X}{$IFDEF x} b {$ENDIF}", "b"},
      {u"{$IF DEFINED(A) AND NOT DEFINED(B)} a {$ELSE} b {$IFEND}", "a"},
      {u"{$IF DEFINED(A) AND DEFINED(B)} a {$ELSE} b {$IFEND}", "b"},
      {u"{$IF DEFINED(B) OR DEFINED(A)} a {$ELSE} b {$IFEND}", "a"},
      {u"{$IF DEFINED(B) OR (A > 1)} a {$ELSE} b {$IFEND}", "b"},
      {u"{$IF CompilerVersion >= 20} a {$ELSE} b {$IFEND}", "b"},
      {u"{$IF DEFINED(A} a {$ELSE} b {$IFEND}", "b"},
      {u"{$IFOPT C+} a {$ELSE} b {$ENDIF}", "b"},
      {u"{$IFDEF NOPE} a {$IFDEF MSWINDOWS} b {$ENDIF} c {$ELSE} d {$ENDIF} e", "d e"},
      {u"{$IFDEF NOPE} a {$IFDEF NOPE2} b {$ELSE} c {$ENDIF} {$ELSE} d {$ENDIF}", "d"},
      {u"{$IF DEFINED(NOPE)} a {$ELSEIF DEFINED(MSWINDOWS)} b {$ELSE} c {$IFEND}", "b"},
      {u"{$IFDEF MSWINDOWS} a {$ELSEIF DEFINED(A)} b {$ELSE} c {$ENDIF}", "a"},
      {u"{$ENDIF} a {$ELSE} b", "a b"},
      {u"(*$IFDEF NOPE*) a (*$ENDIF*) b", "b"},
      {u"{$I file.inc} x {$INCLUDE other.inc} y (*$I third.inc*) z", "x y z"},
      {u"{$IFDEF NOPE} a", ""},
      {u"x {$IFDEF MSWINDOWS", "x"},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(Visible(C.Text, nullptr, u"A"), C.Seen) << Narrow(C.Text);
}

// Each row's branch is the one Free Pascal 3.2.2 takes on x86_64-linux (checked by
// compiling the row with a write of each letter in its place and running it).
TEST(PasLexDirectives, ReadAsTheCompilerReadsThem) {
  struct TCase {
    std::u16string Text;
    std::string Seen;
  };
  const TCase Cases[] = {
      // {$IFDEF}, {$IFNDEF}, {$DEFINE} and {$UNDEF} read the first word; the rest
      // of the directive is a comment.
      {u"{$IFDEF UNIX } a {$ELSE} b {$ENDIF}", "a"},
      {u"{$ifndef fpc } a {$else} b {$endif}", "b"},
      {u"{$ifdef CPU64 and not WIN64} a {$else} b {$endif}", "a"},
      {u"{$IFDEF  UNIX} a {$ENDIF}", "a"},
      {u"{$ifdef\n UNIX} a {$endif}", "a"},
      {u"{$ifdef UNIX,NOPE} a {$endif}", "a"},
      {u"{$define X }{$ifdef X} a {$endif}", "a"},
      {u"{$define X Y}{$ifdef Y} a {$else} b {$endif}", "b"},
      {u"{$define X}{$undef X junk}{$ifdef X} a {$else} b {$endif}", "b"},
      // Directives in (*$ *) are directives.
      {u"(*$ifdef NOPE*) a (*$else*) b (*$endif*)", "b"},
      {u"(*$define Z*){$ifdef Z} a {$endif}", "a"},
      {u"{$ifdef NOPE} a (*$else*) b {$endif}", "b"},
      // A name is defined or not: one {$UNDEF} ends it.
      {u"{$define X}{$define X}{$undef X}{$ifdef X} a {$else} b {$endif}", "b"},
      {u"{$define X}{$undef X}{$undef X}{$define X}{$ifdef X} a {$endif}", "a"},
      // A directive ends where the compiler ends it: a condition's quoted text,
      // a macro's braces, and braces where comments nest belong to it.
      {u"{$if defined(NOPE) and ('}' = '}')} a {$else} b {$endif}", "b"},
      {u"{$IF defined(NOPE)} a {$ELSEIF defined(NOPE) and ('}' = '}')} b {$ELSE} c {$ENDIF}", "c"},
      {u"{$mode objfpc}{$IF defined(NOPE) and ('}' = '{')} a {$ELSE} b {$ENDIF}", "b"},
      {u"{$mode objfpc}{$if '}' = '}'} a {$else} b {$endif}", "a"},
      {u"{$mode objfpc}{$macro on}{$define DECL := c { a comment } d} a DECL b", "a c d b"},
      {u"{$mode delphi}{$macro on}{$define DECL := c { a comment } d} a DECL b", "a c d b"},
      {u"{$mode objfpc}{$define DECL := { x } c}{$ifdef DECL} a {$endif}", "a"},
      {u"{$mode objfpc}{$IFDEF UNIX { c } } a {$ENDIF}", "a"},
      {u"{$mode fpc}{$ifdef UNIX\n { a comment }\n a\n }\n b\n{$endif}", "b"},
      {u"{$mode delphi}{$IFDEF UNIX { c } a {$ENDIF}", "a"},
      // The Mac dialect's conditionals, in its mode only; there {$IFEND} is none.
      {u"{$mode macpas}{$ifc defined UNIX} a {$elsec} b {$endc}", "a"},
      {u"{$mode macpas}{$ifc defined NOPE} a {$elifc defined FPC} b {$elsec} c {$endc}", "b"},
      {u"{$mode macpas}{$ifdef UNIX} a {$elsec} b {$endc}", "a"},
      {u"{$mode macpas}{$setc ONE := 1}{$ifc ONE = 1} a {$endc}", "a"},
      {u"{$mode macpas}{$setc X = 1}{$setc Y := X}{$ifc Y = 1} a {$endc}", "a"},
      {u"{$mode macpas}{$setc X := 1}{$ifc defined X and X} a {$elsec} b {$endc}", "a"},
      {u"{$mode macpas}{$setc X := 0}{$ifc defined X and X} a {$elsec} b {$endc}", "b"},
      {u"{$mode macpas}{$setc T := TRUE}{$ifc defined T} a {$endc}", "a"},
      {u"{$mode macpas}{$setc T := TRUE}{$ifc T} a {$elsec} b {$endc}", "a"},
      {u"{$mode macpas}{$setc F := FALSE}{$ifc F} a {$elsec} b {$endc}", "b"},
      {u"{$mode macpas}{$setc F := FALSE}{$ifc not F} a {$elsec} b {$endc}", "a"},
      {u"{$mode macpas}{$setc T := TRUE}{$ifc not T} a {$elsec} b {$endc}", "b"},
      {u"{$mode macpas}{$setc T := TRUE}{$ifc T and not FALSE} a {$elsec} b {$endc}", "a"},
      {u"{$mode macpas}{$setc T := TRUE}{$setc U := T}{$ifc U} a {$elsec} b {$endc}", "a"},
      {u"{$mode macpas}{$setc T := defined FPC and defined UNIX}{$ifc T} a {$elsec} b {$endc}", "a"},
      {u"{$mode objfpc}{$macro on}{$define M := TRUE}{$if M} a {$else} b {$endif}", "b"},  // rejected
      {u"{$mode macpas}{$ifc false}{$setc X := 1}{$endc}{$ifc defined X} a {$elsec} b {$endc}", "b"},
      {u"{$mode macpas}{$setc X := 1}{$undefc X}{$ifdef X} a {$else} b {$endif}", "b"},
      {u"{$mode macpas}{$if defined(NOPE)} a {$ifend} b {$endif} c", "c"},
      {u"{$mode objfpc}{$ifc defined NOPE} a {$elsec} b {$endc}", "a b"},
      {u"{$mode objfpc}{$setc X := 1}{$ifdef X} a {$else} b {$endif}", "b"},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(PlatformTokens(C.Text), C.Seen) << Narrow(C.Text);
}

TEST(PasLexDirectives, KindsAndParameters) {
  struct TCase {
    std::u16string Text;
    TptTokenKind Kind;
    std::u16string Param;
  };
  const TCase Cases[] = {
      {u"{$R+}", ptCompDirect, u""},
      {u"{$R-}", ptCompDirect, u""},
      {u"{$I+}", ptCompDirect, u""},
      {u"{$R *.res}", ptResourceDirect, u"*.RES"},
      {u"{$Resource x.res}", ptResourceDirect, u"X.RES"},
      {u"{$IFDEF  X}", ptIfDefDirect, u" X"},
      {u"{$DEFINE x }", ptDefineDirect, u"X "},
      {u"{$ifopt R+}", ptIfOptDirect, u"R+"},
      {u"{$H+,J- foo}", ptCompDirect, u"FOO"},
      {u"(*$IFNDEF Y*)", ptIfNDefDirect, u"Y"},
      {u"{$IFEND}", ptIfEndDirect, u""},
      {u"{$ElseIf X}", ptElseIfDirect, u"X"},
      {u"{$UNDEF X}", ptUndefDirect, u"X"},
      {u"{$IFDEFX}", ptCompDirect, u""},
      {u"{$MODE objfpc}", ptCompDirect, u"OBJFPC"},
      {u"{$IFC X}", ptCompDirect, u"X"},  // a directive of the Mac dialect only
  };
  for (const TCase& C : Cases) {
    std::u16string Param;
    EXPECT_EQ(FirstKind(C.Text, &Param), C.Kind) << Narrow(C.Text);
    EXPECT_EQ(Param, C.Param) << Narrow(C.Text);
  }
  TpqPasLex Lex;
  Lex.SetOrigin(u"{$apptype Console}");
  EXPECT_EQ(Lex.CompilerDirective(), u"$APPTYPE CONSOLE");
}

TEST(PasLexDirectives, UnsupportedDirectivesReportedOnce) {
  std::string Reports;
  EXPECT_EQ(Visible(u"{$R+} a {$R *.res} b {$IFOPT R+} c {$ENDIF} d", &Reports), "a b c d");
  EXPECT_EQ(Reports, "[{$R+}][{$R *.res}][{$IFOPT R+}]");
}

// {$IFOPT X+} holds when switch X is on: the compiler's defaults for the mode, then
// the unit's own switch directives as they are read. Every row is the branch Free
// Pascal 3.2.2 takes (a mode given is its -M option; the switch directives written
// at the top of the unit).
TEST(PasLexDirectives, IfOptFollowsTheSwitches) {
  // The switches each mode starts with: "X" when {$IFOPT X+} holds, "-" when
  // {$IFOPT X-} does.
  auto Switches = [](std::u16string_view AMode) {
    std::u16string Text;
    for (char16_t L = u'A'; L <= u'Z'; ++L) {
      const std::u16string Name(1, L);
      Text += u"{$IFOPT " + Name + u"+} " + Name + u" {$ENDIF}{$IFOPT " + Name + u"-} - {$ENDIF}";
    }
    std::string Seen = PlatformTokens(Text, u"LINUX", AMode);
    std::erase(Seen, ' ');
    return Seen;
  };
  EXPECT_EQ(Switches(u"fpc"), "------G-IJ-------------X-Z");
  EXPECT_EQ(Switches(u"objfpc"), "------G-IJ-------------X-Z");
  EXPECT_EQ(Switches(u"iso"), "------G-IJ-------------X-Z");
  EXPECT_EQ(Switches(u"delphi"), "------GHIJ-----------V-X--");
  EXPECT_EQ(Switches(u"delphiunicode"), "------GHIJ-----------V-X--");
  EXPECT_EQ(Switches(u"tp"), "------G-IJ-----------V-X--");
  // Before any mode, the other dialect's mode as the compiler reads it (delphi).
  EXPECT_EQ(Switches(u""), Switches(u"delphi"));

  struct TCase {
    std::u16string_view Mode;
    std::u16string Text;  // followed by « a {$ELSE} b {$ENDIF}»
    std::string Seen;
  };
  const TCase Cases[] = {
      {u"fpc", u"{$R+}{$IFOPT R+}", "a"},
      {u"fpc", u"{$r+}{$ifopt r+}", "a"},
      {u"fpc", u"{$R+}{$R-}{$IFOPT R+}", "b"},
      {u"fpc", u"{$R+}{$ifdef NOPE}{$R-}{$endif}{$IFOPT R+}", "a"},
      {u"fpc", u"{$I-}{$IFOPT I-}", "a"},
      {u"fpc", u"{$C+}{$IFOPT C+}", "a"},
      {u"fpc", u"{$X-}{$IFOPT X+}", "b"},
      {u"fpc", u"{$D+}{$IFOPT D+}", "a"},
      {u"fpc", u"{$A+}{$IFOPT A+}", "b"},
      {u"fpc", u"{$O+}{$IFOPT O+}", "b"},
      {u"fpc", u"{$E+}{$IFOPT E+}", "b"},
      // Lists of switches, the fpc modes' "$" after a comma, and a directive after them.
      {u"fpc", u"{$R+,I-,Q+}{$IFOPT Q+}", "a"},
      {u"fpc", u"{$R+,$Q+}{$IFOPT Q+}", "a"},
      {u"delphi", u"{$R+,$Q+}{$IFOPT Q+}", "b"},
      {u"fpc", u"{$R+ Q+}{$IFOPT Q+}", "b"},
      {u"fpc", u"{$R+, Q+}{$IFOPT Q+}", "b"},
      {u"fpc", u"{$R+,RANGECHECKS OFF}{$IFOPT R+}", "b"},
      {u"fpc", u"{$R+,OVERFLOWCHECKS ON}{$IFOPT Q+}", "a"},
      // Long forms.
      {u"fpc", u"{$RANGECHECKS ON}{$IFOPT R+}", "a"},
      {u"fpc", u"{$RangeChecks On}{$IFOPT R+}", "a"},
      {u"fpc", u"{$RANGECHECKS+}{$IFOPT R+}", "a"},
      {u"fpc", u"{$RANGECHECKS +}{$IFOPT R+}", "b"},
      {u"fpc", u"{$IOCHECKS OFF}{$IFOPT I+}", "b"},
      {u"fpc", u"{$ASSERTIONS ON}{$IFOPT C+}", "a"},
      {u"fpc", u"{$LONGSTRINGS ON}{$IFOPT H+}", "a"},
      {u"fpc", u"{$DEBUGINFO ON}{$IFOPT D+}", "a"},
      {u"fpc", u"{$WRITEABLECONST OFF}{$IFOPT J+}", "b"},
      // The size of enums is Z.
      {u"fpc", u"{$Z1}{$IFOPT Z+}", "b"},
      {u"fpc", u"{$Z4}{$IFOPT Z+}", "a"},
      {u"fpc", u"{$Z-}{$IFOPT Z+}", "b"},
      {u"fpc", u"{$MINENUMSIZE 1}{$IFOPT Z+}", "b"},
      {u"fpc", u"{$PACKENUM 4}{$IFOPT Z-}", "b"},
      {u"objfpc", u"{$Z1}{$PACKENUM DEFAULT}{$IFOPT Z+}", "a"},
      // {$PUSH} and {$POP}.
      {u"fpc", u"{$push}{$R+}{$pop}{$IFOPT R+}", "b"},
      {u"fpc", u"{$R+}{$push}{$R-}{$pop}{$IFOPT R+}", "a"},
      {u"fpc", u"{$push}{$R+}{$IFOPT R+}", "a"},
      {u"objfpc", u"{$push}{$H+}{$pop}{$IFOPT H+}", "b"},
      // {$mode} sets H, adds V+ in the delphi modes and sets the enum size; it
      // keeps the rest. The string mode switches set H.
      {u"fpc", u"{$mode delphi}{$H-}{$IFOPT H+}", "b"},
      {u"fpc", u"{$H-}{$mode delphi}{$IFOPT H+}", "a"},
      {u"fpc", u"{$H+}{$mode objfpc}{$IFOPT H+}", "b"},
      {u"fpc", u"{$mode objfpc}{$H+}{$IFOPT H+}", "a"},
      {u"fpc", u"{$V+}{$mode objfpc}{$IFOPT V+}", "a"},
      {u"fpc", u"{$Z1}{$mode objfpc}{$IFOPT Z+}", "a"},
      {u"fpc", u"{$R+}{$mode objfpc}{$IFOPT R+}", "a"},
      {u"fpc", u"{$mode objfpc}{$modeswitch ansistrings}{$IFOPT H+}", "a"},
      {u"fpc", u"{$mode objfpc}{$modeswitch unicodestrings}{$IFOPT H+}", "a"},
      {u"fpc", u"{$mode delphi}{$modeswitch ansistrings-}{$IFOPT H+}", "b"},
      {u"fpc", u"{$mode delphi}{$modeswitch unicodestrings-}{$IFOPT H+}", "a"},
      // The string type switched off clears the other one: a second switch off
      // leaves none, H-.
      {u"fpc", u"{$mode objfpc}{$modeswitch unicodestrings}{$modeswitch ansistrings-}{$IFOPT H+}", "a"},
      {u"fpc", u"{$mode objfpc}{$modeswitch unicodestrings}{$modeswitch ansistrings-}{$modeswitch ansistrings-}{$IFOPT H+}", "b"},
      {u"fpc", u"{$mode delphiunicode}{$modeswitch unicodestrings-}{$modeswitch unicodestrings-}{$IFOPT H+}", "b"},
      // The forms of {$IFOPT}: the compiler rejects all but a letter with its sign
      // or, after a blank, ON or OFF.
      {u"fpc", u"{$R+}{$IFOPT R ON}", "a"},
      {u"fpc", u"{$R+}{$IFOPT R OFF}", "b"},
      {u"fpc", u"{$R-}{$IFOPT R OFF}", "a"},
      {u"fpc", u"{$R+}{$IFOPT  R+ }", "a"},
      {u"fpc", u"{$R+}{$IFOPT R+,Q+}", "a"},
      {u"fpc", u"{$R+}{$IFOPT R}", "b"},
      {u"fpc", u"{$R+}{$IFOPT R +}", "b"},
      {u"fpc", u"{$R+}{$IFOPT RANGECHECKS+}", "b"},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(PlatformTokens(C.Text + u" a {$ELSE} b {$ENDIF}", u"LINUX", C.Mode), C.Seen)
        << Narrow(C.Mode) << " " << Narrow(C.Text);
  // The look-ahead lexer reads with the switches of the text before it.
  TpqPasLex Lex;
  Lex.SetOrigin(u"{$R+} x {$IFOPT R+} a {$ELSE} b {$ENDIF}");
  Lex.NextNoJunk();
  ASSERT_EQ(Lex.Token(), u"x");
  Lex.InitAhead();
  EXPECT_EQ(Lex.AheadToken(), u"a");
}

TEST(PasLexDirectives, DefineListAndUseDefines) {
  TpqPasLex Lex;
  Lex.InitDefinesDefinedByCompiler();
  EXPECT_EQ(Lex.Defines().size(), 8u);
  EXPECT_TRUE(Lex.IsDefined(u"conditionalexpressions"));
  Lex.RemoveDefine(u"mswindows");
  EXPECT_FALSE(Lex.IsDefined(u"MSWINDOWS"));
  Lex.RemoveDefine(u"ABSENT");
  EXPECT_EQ(Lex.Defines().size(), 7u);
  // A name is defined or not, whatever its letter case and however often it is
  // given; the list keeps the order names were first given in.
  Lex.ClearDefines();
  for (const char16_t* Name : {u"A", u"B", u"a", u"C", u"b"}) Lex.AddDefine(Name);
  EXPECT_EQ(Lex.Defines(), (std::vector<std::u16string>{u"A", u"B", u"C"}));
  Lex.RemoveDefine(u"a");
  EXPECT_FALSE(Lex.IsDefined(u"A"));
  Lex.AddDefine(u"A");
  EXPECT_EQ(Lex.Defines(), (std::vector<std::u16string>{u"B", u"C", u"A"}));

  TpqPasLex Off;
  Off.SetUseDefines(false);
  Off.SetOrigin(u"{$IFDEF NOPE} a {$ENDIF}");
  Off.NextNoJunk();
  EXPECT_EQ(Off.Token(), u"a");
  EXPECT_EQ(Off.DefineStack(), 0);
}

TEST(PasLexDirectives, LookAheadCopiesDefineStateWithoutSharingChanges) {
  TpqPasLex Lex;
  Lex.SetOrigin(u"x {$DEFINE LATE} y");
  Lex.InitAhead();
  EXPECT_EQ(Lex.AheadToken(), u"y");
  EXPECT_TRUE(Lex.AheadLex().IsDefined(u"LATE"));
  EXPECT_FALSE(Lex.IsDefined(u"LATE"));
}

TEST(PasLexDirectives, LongRunsOfDirectivesUseNoStack) {
  std::u16string Text;
  for (int I = 0; I < 200000; ++I)
    Text += u"{$DEFINE A}{$UNDEF A}{$IFDEF NOPE} skipped (* c *) {$ENDIF}{$R+}";
  Text += u"end";
  std::string Reports;
  EXPECT_EQ(Visible(Text, &Reports), "end");
  EXPECT_EQ(Reports.size(), 200000u * 7);
}

// Comments nest in the fpc and objfpc modes (and with the nestedcomments mode
// switch): each kind counts its own openers only. The default mode (the other
// dialect's), tp and macpas do not nest.
TEST(PasLexDirectives, NestedCommentsByMode) {
  struct TCase {
    std::u16string Text;
    std::string Seen;
  };
  const TCase Cases[] = {
      {u"a { x { y } z } b", "a z } b"},
      {u"{$mode objfpc} a { x { y } z } b", "a b"},
      {u"{$MODE FPC} a { x { y } z } b", "a b"},
      {u"{$mode delphi} a { x { y } z } b", "a z } b"},
      {u"{$mode tp} a { x { y } z } b", "a z } b"},
      {u"{$mode macpas} a { x { y } z } b", "a z } b"},
      {u"{$mode objfpc}{$mode delphi} a { x { y } z } b", "a z } b"},
      {u"{$mode delphi}{$modeswitch nestedcomments} a { x { y } z } b", "a b"},
      {u"{$mode objfpc}{$modeswitch NestedComments-} a { x { y } z } b", "a z } b"},
      {u"{$mode objfpc}{$modeswitch nestedcomments off} a { x { y } z } b", "a z } b"},
      {u"a (* x (* y *) z *) b", "a z * ) b"},
      {u"{$mode objfpc} a (* x (* y *) z *) b", "a b"},
      {u"{$mode objfpc} a { x (* y } b", "a b"},
      {u"{$mode objfpc} a (* x { y *) b", "a b"},
      {u"{$mode objfpc} a { x {{ y }}} b", "a b"},
      {u"{$mode objfpc} a { x\n { y\n }\n z } b", "a b"},
      {u"{$mode objfpc} a { {$define Q} } {$ifdef Q} c {$endif} b", "a b"},
      {u"{$mode objfpc} a { x { y } ", "a"},
      {u"{$ifdef NOPE}{$mode objfpc}{$endif} a { x { y } z } b", "a z } b"},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(Visible(C.Text), C.Seen) << Narrow(C.Text);
}

// Where macros are on ({$macro on}, the macpas mode), "{$define name := text}"
// makes name a macro: the identifier name reads as the tokens of text. The name is
// a conditional symbol as well; a plain {$define} of it, or {$undef}, ends the macro.
TEST(PasLexDirectives, MacrosByMode) {
  struct TCase {
    std::u16string Text;
    std::string Seen;
  };
  const TCase Cases[] = {
      {u"{$macro on}{$define m := b c} a m d", "a b c d"},
      {u"{$MACRO ON}{$DEFINE m:=b} a m", "a b"},
      {u"{$define m := b c} a m d", "a m d"},
      {u"{$define m := b}{$macro on} a m", "a m"},
      {u"{$mode macpas}{$define m := b} a m", "a m"},  // the mode leaves macros off
      {u"{$mode macpas}{$macro on}{$define m := b} a m", "a b"},
      {u"{$mode macpas}{$macro on}{$definec m b c} a m", "a b c"},
      // A compile-time variable is no macro: it stands for its value in conditions only.
      {u"{$mode macpas}{$macro on}{$setc m := 3} a m {$ifc m = 3} b {$endc}", "a m b"},
      {u"{$mode objfpc}{$define m := b} a m", "a m"},
      {u"{$macro on}{$define m := b}{$macro off} a m", "a m"},
      {u"{$macro on}{$define m := b}{$undef m} a m", "a m"},
      {u"{$macro on}{$define m := b}{$define m} a m {$ifdef m} x {$endif}", "a m x"},
      {u"{$define m := b}{$ifdef m} x {$endif}", "x"},
      {u"{$macro on}{$define Ext := cdecl} a EXT ext", "a cdecl cdecl"},
      {u"{$macro on}{$define p := q c}{$define q := x y} p", "x y c"},
      {u"{$macro on}{$define m := b} m {$define m := c} m", "b c"},
      {u"{$macro on}{$define e := } a e b", "a b"},
      {u"{$macro on}{$define e :=} a e b", "a b"},
      {u"{$macro on}{$define begin := x} begin", "begin"},
      {u"{$macro on}{$define m := b} a &m", "a &m"},
      {u"{$macro on}{$define c := //} a c b ( ;\nd", "a d"},
      {u"{$macro on}{$define c := //}{$define w := c} a w b\nd", "a d"},
      {u"{$macro on}{$define m := x\n  y} a m b", "a x y b"},
      {u"{$macro on}{$define m := s'x'} a m", "a s 'x'"},
      {u"{$macro on}{$ifdef NOPE}{$define m := b}{$endif} a m", "a m"},
      {u"{$macro on}{$define m := (1 + 2)} a := m;", "a := ( 1 + 2 ) ;"},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(Visible(C.Text), C.Seen) << Narrow(C.Text);
  // A macro that names itself stops expanding 16 levels deep.
  std::string Deep = "r";
  for (int I = 0; I < 16; ++I)
    Deep += " x";
  EXPECT_EQ(Visible(u"{$macro on}{$define r := r x} r"), Deep);
}

TEST(PasLexDirectives, MacroTokensTakeThePlaceOfTheMacroName) {
  TpqPasLex Lex;
  Lex.SetOrigin(u"{$macro on}{$define m := b\n c}\n  a m d");
  std::string Points;
  while (Lex.TokenID() != ptNull) {
    if (!Lex.IsJunk() && !Lex.IsCompilerDirective())
      Points += Narrow(Lex.TokenView()) + "@" + std::to_string(Lex.PosXY().Y) + "," +
                std::to_string(Lex.PosXY().X) + " ";
    Lex.Next();
  }
  EXPECT_EQ(Points, "a@3,3 b@3,5 c@3,5 d@3,7 ");
  // The look-ahead lexer reads the same expansion.
  Lex.SetOrigin(u"{$macro on}{$define m := b c} a m d");
  while (Lex.TokenID() != ptNull && Lex.Token() != u"a")
    Lex.Next();
  Lex.InitAhead();
  EXPECT_EQ(Lex.AheadToken(), u"b");
  Lex.AheadNext();
  EXPECT_EQ(Lex.AheadToken(), u"c");
  Lex.AheadNext();
  EXPECT_EQ(Lex.AheadToken(), u"d");
}
