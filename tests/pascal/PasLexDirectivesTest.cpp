// Compiler directives and conditional compilation: what a junk-skipping reader sees.
#include "pascal/PasLex.h"
#include "Narrow.h"

#include <gtest/gtest.h>

#include <string>

using namespace iw::pascal;
using iw::pascal::test::Narrow;

namespace {

// Wires the events the way the grammar does: switches are reported and stepped over,
// conditionals move on to the next non-junk token.
void WireLikeParser(TpqPasLex& ALex, std::string& AReports) {
  auto Report = [&AReports](TpqBasePasLex& L) {
    AReports += "[" + Narrow(L.TokenView()) + "]";
    L.Next();
  };
  auto Step = [](TpqBasePasLex& L) { L.NextNoJunk(); };
  auto Plain = [](TpqBasePasLex& L) { L.Next(); };
  ALex.OnCompDirect = Report;
  ALex.OnIfOptDirect = Report;
  ALex.OnResourceDirect = Report;
  ALex.OnDefineDirect = Plain;
  ALex.OnUnDefDirect = Plain;
  ALex.OnElseDirect = ALex.OnEndIfDirect = ALex.OnIfDefDirect = ALex.OnIfNDefDirect = Step;
  ALex.OnIfDirect = ALex.OnIfEndDirect = ALex.OnElseIfDirect = Step;
}

// The non-junk tokens a grammar would see, joined by blanks.
std::string Visible(std::u16string_view AText, std::string* AReports = nullptr,
                    std::u16string_view AExtraDefine = u"") {
  TpqPasLex Lex;
  std::string Reports;
  WireLikeParser(Lex, Reports);
  if (!AExtraDefine.empty())
    Lex.AddDefine(AExtraDefine);
  Lex.InitDefinesDefinedByCompiler();
  Lex.SetOrigin(AText);
  if (Lex.IsJunk())
    Lex.NextNoJunk();
  std::string R;
  while (Lex.TokenID() != ptNull) {
    R += (R.empty() ? "" : " ") + Narrow(Lex.TokenView());
    Lex.NextNoJunk();
  }
  if (AReports)
    *AReports = Reports;
  return R;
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
      {u"{$IFDEF X } a {$ELSE} b {$ENDIF}", "b"}, // the parameter is "X "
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
      {u"(*$IFDEF NOPE*) a (*$ENDIF*) b", "a b"},
      {u"{$I file.inc} x {$INCLUDE other.inc} y", "x y"},
      {u"{$IFDEF NOPE} a", ""},
      {u"x {$IFDEF MSWINDOWS", "x"},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(Visible(C.Text, nullptr, u"A"), C.Seen) << Narrow(C.Text);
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
  EXPECT_EQ(Visible(u"{$R+} a {$R *.res} b {$IFOPT R+} c {$ENDIF} d", &Reports), "a b d");
  EXPECT_EQ(Reports, "[{$R+}][{$R *.res}][{$IFOPT R+}]");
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
