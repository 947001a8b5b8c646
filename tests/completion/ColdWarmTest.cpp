// A first answer with an empty unit cache is the answer the cache gives: the
// used units register in one order, whatever the parse of the current text
// and the reading of the units take, so that of two declarations of a name the
// same one comes first; and units whose names shadow each other list the same
// members cold and warm.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "completion/InterfacePart.h"

using namespace iw::completion;
using namespace iw::completion::test;

namespace {

// Four units and a System unit that all declare TThing and Shared (each
// with a member of its own), two of them reached only through another unit.
class ColdWarm : public ::testing::Test {
 protected:
  void SetUp() override {
    // AExtra: more declarations of the type section.
    const auto unit = [](const std::string& AName, const std::string& AUses, const std::string& AExtra) {
      return "unit " + AName + ";\ninterface\n" + (AUses.empty() ? "" : "uses " + AUses + ";\n") +
             "type\n  TThing = class\n  public\n    " + AName + "Member: Integer;\n  end;\n  T" + AName +
             "Only = class(TThing)\n  public\n    Own" + AName + ": Byte;\n  end;\n" + AExtra + "var\n" +
             "  Shared: TThing;\n  " + AName + "Var: T" + AName + "Only;\nimplementation\nend.\n";
    };
    // Declared by the System unit and by a unit the text uses through another.
    const auto common = [](const std::string& AName) {
      return "  TCommon = class\n  public\n    " + AName + "Common: Integer;\n  end;\n";
    };
    FFolders.Write("rtl/system.pas", unit("System", "", common("System")));
    FFolders.Write("project/A.pas", unit("A", "Deep1", ""));
    FFolders.Write("project/B.pas", unit("B", "Deep2", ""));
    FFolders.Write("project/Deep1.pas", unit("Deep1", "", common("Deep1")));
    FFolders.Write("project/Deep2.pas", unit("Deep2", "Deep1", ""));
    // The current text takes long to parse, so that the used units are read
    // while it is parsed.
    FMain = "unit Main;\ninterface\nuses A, B;\nvar\n  V: TThing;\n  W: TDeep1Only;\n  X: TCommon;\n"
            "implementation\n";
    for (int i = 0; i < 6000; ++i)
      FMain += "procedure P" + std::to_string(i) + ";\nbegin\n  V := nil;\nend;\n";
    FMain += "end.\n";
  }

  // An engine that has opened the current text and loaded every used unit.
  std::unique_ptr<TCodeCompleteInfo> Open() {
    auto engine = std::make_unique<TCodeCompleteInfo>(FProduct.Path());
    engine->SetPathList(FFolders.Path("project") + ";" + FFolders.Path("rtl"));
    EXPECT_TRUE(ParseText(*engine, FMain));
    EXPECT_TRUE(WaitForLoader(*engine));
    return engine;
  }

  static std::vector<std::string> UsedOrder(const TCodeCompleteInfo& AEngine) {
    std::vector<std::string> names;
    for (const TUnitRef& unit : AEngine.UnitList())
      if (unit->Name() != "Main") names.push_back(unit->Name());
    return names;
  }

  static std::vector<std::vector<std::string>> Answers(TCodeCompleteInfo& AEngine) {
    std::vector<std::vector<std::string>> answers;
    for (const char* query : {"V.", "W.", "X.", "Shared.", "TThing.", "AVar.", "BVar.", "Sha", "Own"}) {
      std::vector<std::string> entries;
      AEngine.TryGetValue(query, entries, true, false);
      answers.push_back(std::move(entries));
    }
    return answers;
  }

  TTempFolder FProduct;
  TTempFolder FFolders;
  std::string FMain;
};

TEST_F(ColdWarm, UsedUnitsRegisterInOneOrderWithTheSystemUnitAfterTheTextsOwn) {
  const std::vector<std::string> expected{"A", "B", "System", "Deep1", "Deep2"};
  EXPECT_EQ(UsedOrder(*Open()), expected);  // cold: every unit parsed
  EXPECT_EQ(UsedOrder(*Open()), expected);  // warm: every unit from the cache
}

TEST_F(ColdWarm, ShadowingUnitsListTheSameColdAndWarm) {
  const auto cold = Answers(*Open());
  const auto warm = Answers(*Open());
  EXPECT_EQ(cold, warm);
  for (const auto& answer : cold) EXPECT_FALSE(answer.empty());
  // Of the two TCommon, the System unit's comes first: it registers before
  // the units the text reaches through another.
  EXPECT_EQ(cold[2].front(), "SystemCommon^:  Integer^field");
}

// A name written in a used unit means what that unit's own clauses make it
// mean, whatever the text's clauses say, cold and warm (the cache keeps the
// clauses' order): TCOnly's TThing is Deep1's, the last C names, as is
// TDeep1Only's, which Deep1 declares itself, though B is nearer to the text.
TEST_F(ColdWarm, AUsedUnitsNamesFollowItsOwnClauses) {
  FFolders.Write("project/C.pas",
                 "unit C;\ninterface\nuses Deep2, Deep1;\ntype\n  TCOnly = class(TThing)\n  end;\nvar\n"
                 "  CVar: TCOnly;\nimplementation\nend.\n");
  FMain.replace(FMain.find("uses A, B;"), 10, "uses A, B, C;");
  for (const char* cache : {"cold", "warm"}) {
    SCOPED_TRACE(cache);
    const auto engine = Open();
    for (const char* query : {"CVar.", "W."}) {
      std::vector<std::string> entries;
      engine->TryGetValue(query, entries, true, false);
      EXPECT_NE(std::find(entries.begin(), entries.end(), "Deep1Member^:  Integer^field"), entries.end())
          << query;
    }
  }
}

TEST(UnitHeadingName, TheNameTheHeadingGives) {
  const struct {
    const char16_t* Text;
    const char* Name;
  } cases[] = {
      {u"unit System;\ninterface", "System"},
      {u"{ the runtime library }\n(* its root *) UNIT  Acme . Text ;", "Acme.Text"},
      {u"// a unit\nunit {first} Foo;", "Foo"},
      {u"program Foo;", ""},
      {u"unit", ""},
      {u"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UnitHeadingName(c.Text), c.Name) << iw::Utf16ToUtf8(c.Text);
}

}  // namespace
