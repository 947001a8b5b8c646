// Two used units that declare one name: the unit's own declaration first,
// then the last unit its uses clauses name, as the compiler resolves it,
// whichever unit was registered first; the same for class helpers. A name
// written in a used unit is resolved by that unit's own clauses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"

using namespace iw::completion;
using namespace iw::completion::test;

namespace {

// A used unit: TDup, Shared and Make as the other declares them, a variable
// Pick of a type of its own, a helper for Base's TBase, all named after it.
std::string Used(const std::string& AName) {
  std::string text =
      "unit @;\ninterface\ntype\n"
      "  TDup = class\n  public\n    From@: Integer;\n  end;\n"
      "  TOwn@ = class\n  public\n    In@: Integer;\n  end;\n"
      "  THelp@ = class helper for TBase\n    procedure Help@;\n  end;\n"
      "var\n  Shared: TDup;\n  Pick: TOwn@;\n  Only@: Integer;\n"
      "function Make(A@: Integer): TDup;\n"
      "implementation\nend.\n";
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at))
    text.replace(at, 1, AName);
  return text;
}

// The unit at the caret: AUses its uses clause, AOwn more of its own types.
std::string Main(const std::string& AUses, const std::string& AOwn = {}) {
  return "unit Main;\ninterface\nuses Base, " + AUses + ";\ntype\n" + AOwn +
         "  TMine = class(TDup)\n  end;\n"
         "var\n  D: TDup;\n  M: TMine;\n  B: TBase;\nimplementation\nend.\n";
}

// A unit that names TDup in its own declarations, with AUses its uses clause.
std::string Between(const std::string& AUses) {
  return "unit UX;\ninterface\nuses Base, " + AUses +
         ";\ntype\n"
         "  TX = class(TDup)\n  end;\n"
         "  TY = class\n  public\n    F: TDup;\n  end;\n"
         "var\n  XShared: TDup;\nimplementation\nend.\n";
}

// Registers Base, then UA and UB in the order ARegistered names them ("UB UA").
void RegisterUsed(TCodeCompleteInfo& AEngine, const std::string& ARegistered) {
  ASSERT_TRUE(ParseText(AEngine, "unit Base; interface type TBase = class end; implementation end.", false));
  for (const std::string& name : {ARegistered.substr(0, 2), ARegistered.substr(3)})
    ASSERT_TRUE(ParseText(AEngine, Used(name), false));
}

std::vector<std::string> Names(TCodeCompleteInfo& AEngine, const char* AExpression, bool AParams = false) {
  std::vector<std::string> entries;
  AEngine.TryGetValue(AExpression, entries, true, AParams);
  return AParams ? entries : EntryNames(entries);
}

TEST(UsesOrder, TheLastUsedUnitWinsWhicheverRegisteredFirst) {
  struct TCase {
    const char* Uses;
    const char* Registered;  // the order the two units arrive in
    const char* Winner;
  };
  const TCase cases[] = {
      {"UA, UB", "UA UB", "UB"},
      {"UA, UB", "UB UA", "UB"},
      {"UB, UA", "UA UB", "UA"},
      {"UB, UA", "UB UA", "UA"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Uses) + " registered " + c.Registered);
    TTempFolder folder;
    TCodeCompleteInfo engine(folder.Path());
    RegisterUsed(engine, c.Registered);
    ASSERT_TRUE(ParseText(engine, Main(c.Uses)));
    const std::string from = std::string("From") + c.Winner;
    EXPECT_EQ(Names(engine, "D."), Rooted({from}));
    EXPECT_EQ(Names(engine, "M."), Rooted({from}));                             // an ancestor
    EXPECT_EQ(Names(engine, "Shared."), Rooted({from}));                        // declared alike by both
    EXPECT_EQ(Names(engine, "Make."), Rooted({from}));                          // a routine of both
    EXPECT_EQ(Names(engine, "Pick."), Rooted({std::string("In") + c.Winner}));  // a variable of each
    EXPECT_EQ(Names(engine, "Make", true),
              std::vector<std::string>{" A" + std::string(c.Winner) + ": Integer"});
    std::vector<std::string> helped = Rooted({});
    helped.push_back(std::string("Help") + c.Winner);  // one helper, the last in scope
    EXPECT_EQ(Names(engine, "B."), helped);
    EXPECT_EQ(Names(engine, "Only"), (std::vector<std::string>{"OnlyUA", "OnlyUB"}));
  }
}

// The unit's own declaration hides both used units'.
TEST(UsesOrder, TheUnitsOwnDeclarationWins) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  RegisterUsed(engine, "UA UB");
  ASSERT_TRUE(ParseText(engine, Main("UA, UB", "  TDup = class\n  public\n    Own: Integer;\n  end;\n")));
  EXPECT_EQ(Names(engine, "D."), Rooted({"Own"}));
  EXPECT_EQ(Names(engine, "M."), Rooted({"Own"}));
}

// A name written in a used unit means what that unit's own uses clauses make
// it mean, not what the clauses of the unit at the caret would.
TEST(UsesOrder, AUsedUnitsNamesFollowItsOwnClauses) {
  struct TCase {
    const char* BetweenUses;  // UX's clause
    const char* MainUses;     // the clause of the unit at the caret
    const char* Registered;
    const char* Winner;
  };
  const TCase cases[] = {
      {"UA, UB", "UX", "UA UB", "UB"},     {"UA, UB", "UX", "UB UA", "UB"},
      {"UB, UA", "UX", "UA UB", "UA"},     {"UB, UA", "UX", "UB UA", "UA"},
      {"UA, UB", "UX, UA", "UA UB", "UB"}, {"UB, UA", "UB, UX", "UB UA", "UA"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.BetweenUses) + " / " + c.MainUses + " registered " + c.Registered);
    TTempFolder folder;
    TCodeCompleteInfo engine(folder.Path());
    RegisterUsed(engine, c.Registered);
    ASSERT_TRUE(ParseText(engine, Between(c.BetweenUses), false));
    ASSERT_TRUE(ParseText(engine, "unit Main;\ninterface\nuses " + std::string(c.MainUses) +
                                      ";\nvar\n  X: TX;\n  Y: TY;\nimplementation\nend.\n"));
    const std::vector<std::string> from = Rooted({std::string("From") + c.Winner});
    EXPECT_EQ(Names(engine, "X."), from);        // an ancestor
    EXPECT_EQ(Names(engine, "Y.F."), from);      // a field's type
    EXPECT_EQ(Names(engine, "XShared."), from);  // a variable's type
  }
}

// A class declared in a routine is the current unit's code: its ancestor and
// its fields' types may be the implementation part's types and the routine's.
TEST(UsesOrder, ARoutinesClassSeesTheCurrentUnitsTypes) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  RegisterUsed(engine, "UA UB");
  const std::string text =
      "unit Main;\ninterface\nuses UA, UB;\nimplementation\ntype\n"
      "  TImplBase = class\n  public\n    Deep: Integer;\n  end;\n"
      "procedure Run;\ntype\n"
      "  TPart = class\n  public\n    Size: Integer;\n  end;\n"
      "  TLocal = class(TImplBase)\n  public\n    Part: TPart;\n    Dup: TDup;\n  end;\n"
      "var\n  L: TLocal;\nbegin\n  {caret}\nend;\nend.\n";
  ASSERT_TRUE(ParseText(engine, text));
  engine.FindMethod(CaretAt(text, "{caret}"));
  EXPECT_EQ(Names(engine, "L."), Rooted({"Part", "Dup", "Deep"}));
  EXPECT_EQ(Names(engine, "L.Part."), Rooted({"Size"}));
  EXPECT_EQ(Names(engine, "L.Dup."), Rooted({"FromUB"}));
}

}  // namespace
