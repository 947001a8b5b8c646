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

// A record type written where it is used, without a name of its own, lists
// its fields wherever it stands (a class's field, a packed variable, the
// element of an array or of a named array type, a routine's local), in a used
// unit cold and warm; it never shows as a name of its own.
TEST(ColdWarmUnnamedRecords, ListTheirFieldsWhereverTheyStand) {
  TTempFolder product;
  TTempFolder folders;
  folders.Write(
      "project/Shapes.pas",
      "unit Shapes;\ninterface\ntype\n  TPt = record X, Y: Single; end;\n"
      "  TPaint = class\n  public\n    FCircle: record Center: TPt; Radius: Single; end;\n  end;\n"
      "  TSlots = array[0..3] of record P: Integer; end;\n"
      "var\n  V: packed record A, B: Integer; end;\n  Cells: array[0..3] of record Q: Integer; end;\n"
      "  Slots: TSlots;\nimplementation\nend.\n");
  const std::string main =
      "unit Main;\ninterface\nuses Shapes;\nimplementation\nprocedure Run;\nvar\n"
      "  Loc: record M: TPt; end;\n  Paint: TPaint;\nbegin\n  // in-run\nend;\nend.\n";
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"Loc.", {"M^:  TPt^field"}},
      {"Loc.M.", {"X^:  Single^field", "Y^:  Single^field"}},
      {"Paint.", WithRoot({"FCircle^:  record^field"})},
      {"Paint.FCircle.", {"Center^:  TPt^field", "Radius^:  Single^field"}},
      {"Paint.FCircle.Center.", {"X^:  Single^field", "Y^:  Single^field"}},
      {"TPaint.", WithRoot({}, true)},
      {"V.", {"A^:  Integer^field", "B^:  Integer^field"}},
      {"Cells[].", {"Q^:  Integer^field"}},
      {"Slots[].", {"P^:  Integer^field"}},
      {"Lo", {"Loc"}},
      {"re", {}},  // no name of an unnamed record's own
  };
  for (const char* cache : {"cold", "warm"}) {
    SCOPED_TRACE(cache);
    TCodeCompleteInfo engine(product.Path());
    engine.SetPathList(folders.Path("project"));
    ASSERT_TRUE(ParseText(engine, main));
    ASSERT_TRUE(WaitForLoader(engine));
    // Warm, Shapes comes from its cache file: only the text is parsed.
    EXPECT_EQ(CountLines(engine.Log(), "TSyntaxNode.Parse Time(mc) : "),
              cache == std::string("cold") ? 2 : 1);
    engine.FindMethod(CaretAt(main, "in-run"));
    for (const auto& [query, expected] : cases) {
      SCOPED_TRACE(query);
      std::vector<std::string> entries;
      EXPECT_EQ(engine.TryGetValue(query, entries, true, false), !expected.empty());
      EXPECT_EQ(entries, expected);
    }
  }
}
