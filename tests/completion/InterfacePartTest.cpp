// The interface part of a used unit's source: where the text is cut, and that
// the engine reads no further for a unit that another one uses.
#include "completion/InterfacePart.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"

using namespace iw::completion;
using namespace iw::completion::test;

namespace {

// The cut is where the parse meets the word: not in comments (nested ones
// where the mode nests them), strings or switched-off code.
TEST(InterfacePart, CutsAtTheImplementationWordTheParseMeets) {
  const std::u16string tail = u"implementation\r\nend.\r\n";
  const struct {
    const char16_t* Text;
    const char16_t* Kept;  // nullptr: the text stays whole
  } cases[] = {
      {u"unit A; interface var X: Integer; implementation begin end.", u"unit A; interface var X: Integer; "},
      {u"unit A;\ninterface\nIMPLEMENTATION\nuses B;", u"unit A;\ninterface\n"},
      {u"unit A; { implementation } (* implementation *) // implementation\ninterface implementation",
       u"unit A; { implementation } (* implementation *) // implementation\ninterface "},
      {u"unit A; const S = 'implementation'; implementation", u"unit A; const S = 'implementation'; "},
      {u"unit A; var &implementation: Integer; implementation", u"unit A; var &implementation: Integer; "},
      {u"unit A; var Implementations: Integer; implementation", u"unit A; var Implementations: Integer; "},
      // The word in the branch the defines switch on.
      {u"unit A; interface {$IFDEF NEVER_DEFINED_NAME} implementation {$ELSE} var Z: Byte; implementation "
       u"{$ENDIF} end.",
       u"unit A; interface {$IFDEF NEVER_DEFINED_NAME} implementation {$ELSE} var Z: Byte; "},
      {u"unit A; interface {$IFNDEF NEVER_DEFINED_NAME} var Z: Byte; {$ENDIF} implementation",
       u"unit A; interface {$IFNDEF NEVER_DEFINED_NAME} var Z: Byte; {$ENDIF} "},
      // Comments nest in the modes that nest them.
      {u"unit A; {$mode objfpc} interface { a { b } implementation } implementation",
       u"unit A; {$mode objfpc} interface { a { b } implementation } "},
      {u"unit A; {$mode delphi} interface { a { b } implementation } implementation",
       u"unit A; {$mode delphi} interface { a { b } "},
      {u"unit A; interface {$IF Defined(X)} var Y: Byte; {$IFEND} implementation",
       u"unit A; interface {$IF Defined(X)} var Y: Byte; {$IFEND} "},
      {u"unit A; interface (*$IFDEF X*) var Y: Byte; (*$ENDIF*) implementation",
       u"unit A; interface (*$IFDEF X*) var Y: Byte; (*$ENDIF*) "},
      {u"unit A; interface { unclosed implementation", nullptr},
      {u"program P; begin end.", nullptr},
      {u"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(iw::Utf16ToUtf8(c.Text));
    const std::u16string expected = c.Kept ? std::u16string(c.Kept) + tail : std::u16string(c.Text);
    EXPECT_EQ(InterfacePart(c.Text), expected);
    std::u16string inPlace = c.Text;
    CutToInterfacePart(inPlace);
    EXPECT_EQ(inPlace, expected);
  }
}

// A used unit whose routine bodies the parser would refuse still gives its
// interface; the current unit itself is read whole.
TEST(InterfacePart, UsedUnitsAreReadUpToTheirImplementation) {
  TTempFolder sources, product;
  sources.Write("Used.pas",
                "unit Used;\ninterface\ntype TThing = class public Size: Integer; end;\n"
                "implementation\nprocedure Broken; begin X := ; ) end;\nend.\n");
  TCodeCompleteInfo engine(product.Path());
  engine.SetPathList(sources.Path() + "\n");
  ASSERT_TRUE(ParseText(engine, "unit Main; interface uses Used; var T: TThing; implementation end."));
  ASSERT_TRUE(WaitForLoader(engine));
  std::vector<std::string> entries;
  ASSERT_TRUE(engine.TryGetValue("T.", entries, true, false));
  EXPECT_EQ(entries, WithRoot({"Size^:  Integer^field"}));
  EXPECT_THROW(engine.ParseFromFile(sources.Path("Used.pas"), true), std::exception);
}

}  // namespace

// The loader starts on these names while the text is still being parsed.
namespace {

TEST(UsesNames, NamesOfEveryUsesClauseByAScanOfTheText) {
  using TNames = std::vector<std::string>;
  const struct {
    const char16_t* Text;
    TNames Names;
  } cases[] = {
      {u"unit A; interface uses B, C.D ; implementation uses E; end.", {"B", "C.D", "E"}},
      {u"program P; uses X in 'x.pas', Y in 'dir/y.pas' {comment}, Z; begin end.", {"X", "Y", "Z"}},
      // Comments and strings do not count.
      {u"unit A; interface uses (* uses Q *) // uses R\n Classes; const S = 'uses T;'; implementation end.",
       {"Classes"}},
      {u"unit A; interface uses Acme . Text,\r\n  &Begin; implementation end.", {"Acme.Text", "Begin"}},
      {u"unit A; interface var Uses2: Integer; implementation end.", {}},
      {u"unit A; interface uses B, C", {"B"}},  // cut off: the last name is not finished
      // A name in a switched-off branch is none, as the parse reads it.
      {u"unit A; interface uses Classes {$ifdef NEVER_DEFINED_NAME} ,Hidden {$endif}; implementation end.",
       {"Classes"}},
      {u"unit A; interface uses {$IFDEF NEVER_DEFINED_NAME}Hidden,{$ELSE}Shown,{$ENDIF} Classes; "
       u"implementation {$IFNDEF NEVER_DEFINED_NAME}uses Later;{$ENDIF} end.",
       {"Shown", "Classes", "Later"}},
      {u"unit A; interface uses B{$IF DEFINED(NEVER_DEFINED_NAME)}, Hidden{$IFEND}; implementation end.",
       {"B"}},
      {u"unit A; {$DEFINE OWN_NAME} interface uses {$IFDEF OWN_NAME}Own{$ELSE}Other{$ENDIF}; implementation "
       u"end.",
       {"Own"}},
      // The platform's define: Windows units only for Windows.
      {u"unit A; interface uses {$IFDEF MSWINDOWS}Windows{$ELSE}BaseUnix{$ENDIF}; implementation end.",
       {"BaseUnix"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UsesNames(c.Text, {u"LINUX", {}, nullptr}), c.Names) << iw::Utf16ToUtf8(c.Text);
  EXPECT_EQ(
      UsesNames(
          u"unit A; interface uses {$IFDEF MSWINDOWS}Windows{$ELSE}BaseUnix{$ENDIF}; implementation end.",
          {u"MSWINDOWS", {}, nullptr}),
      TNames{"Windows"});
}

// A text the parser rejects still has its used units loaded, ready for when
// it parses; a unit named in a switched-off branch is never looked for (nor
// told as missing), also when the define comes from an included file.
TEST(UsesNames, UsedUnitsLoadWhileTheTextDoesNotParse) {
  TTempFolder product, sources;
  sources.Write("Utils.pas", "unit Utils; interface var Ready: Integer; implementation end.");
  sources.Write("Settings.inc", "{$DEFINE FROM_INCLUDE}");
  TCodeCompleteInfo engine(product.Path());
  engine.SetPathList(sources.Path());
  EXPECT_ANY_THROW(
      ParseText(engine,
                "unit Main; interface {$I Settings.inc} uses Utils {$IFDEF NEVER_DEFINED_NAME}, Missing"
                "{$ENDIF} {$IFNDEF FROM_INCLUDE}, Other{$ENDIF}; var X: ; implementation end."));
  ASSERT_TRUE(WaitForLoader(engine));
  EXPECT_EQ(engine.ThreadLoad().SuccessTasks(), std::vector<std::string>{"Utils"});
  EXPECT_TRUE(engine.ThreadLoad().FailedTasks().empty());
  EXPECT_TRUE(engine.TakeUnitFailures().empty());
}

}  // namespace
