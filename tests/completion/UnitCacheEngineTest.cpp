// The unit cache as the engine uses it: an entry serves only the source file it
// was made from, an editor's text never reaches it, a cache that cannot be
// written costs nothing but speed, and the log keeps only its newest lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "EngineFixture.h"
#include "completion/SerializerUtils.h"

using namespace iw::completion;
using namespace iw::completion::test;
namespace fs = std::filesystem;

namespace {

std::string UtilsUnit(const std::string& AVariable) {
  return "unit Utils;\ninterface\nvar\n  " + AVariable + ": Integer;\nimplementation\nend.\n";
}

const char* const KMain = "unit Main;\ninterface\nuses Utils;\nimplementation\nend.\n";

class UnitCache : public ::testing::Test {
 protected:
  // An engine over one project folder whose current unit is Main (using Utils).
  std::unique_ptr<TCodeCompleteInfo> OpenMain(const std::string& AProject) {
    auto engine = std::make_unique<TCodeCompleteInfo>(FProduct.Path());
    engine->SetPathList(AProject + "\n");
    EXPECT_TRUE(ParseText(*engine, KMain));
    EXPECT_TRUE(WaitForLoader(*engine));
    return engine;
  }
  static int Parses(const TCodeCompleteInfo& AEngine) {
    return CountLines(AEngine.Log(), "TSyntaxNode.Parse Time(mc) : ");
  }
  static bool InScope(TCodeCompleteInfo& AEngine, const std::string& AName) {
    return !AEngine.ScopeValues(AName).empty();
  }
  std::string CacheFile(const std::string& AName) const {
    return TSerializerUtils::CacheFolder(FProduct.Path(), "MSWINDOWS") + AName + ".JDO";
  }

  TTempFolder FProduct;
  TTempFolder FProjectA;
  TTempFolder FProjectB;
};

TEST_F(UnitCache, AnEntryServesOnlyTheSourceFileItWasMadeFrom) {
  const std::string utilsA = FProjectA.Write("Utils.pas", UtilsUnit("FromA"));
  FProjectB.Write("Utils.pas", UtilsUnit("FromB"));
  const fs::file_time_type past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(utilsA, past);
  struct TCase {
    const char* FWhat;
    std::function<void()> FChange;  // made to project A's Utils.pas before opening A
    int FParses;                    // Main always, Utils when the entry does not serve
  };
  const TCase cases[] = {
      {"first run", [] {}, 2},
      {"unchanged", [] {}, 1},
      {"same size, other time", [&] { fs::last_write_time(utilsA, past + std::chrono::seconds(5)); }, 2},
      {"unchanged again", [] {}, 1},
      {"same time, other size",
       [&] {
         const fs::file_time_type time = fs::last_write_time(utilsA);
         FProjectA.Write("Utils.pas", UtilsUnit("FromA2"));
         fs::last_write_time(utilsA, time);
       },
       2},
  };
  for (const TCase& c : cases) {
    c.FChange();
    auto engine = OpenMain(FProjectA.Path());
    EXPECT_EQ(Parses(*engine), c.FParses) << c.FWhat;
    EXPECT_TRUE(InScope(*engine, "FromA") || InScope(*engine, "FromA2")) << c.FWhat;
  }
  // Another project's unit of the same name, older than the entry: parsed, not
  // taken from project A's entry; and A's own then parses again.
  fs::last_write_time(FProjectB.Path("Utils.pas"), past);
  {
    auto engine = OpenMain(FProjectB.Path());
    EXPECT_EQ(Parses(*engine), 2);
    EXPECT_TRUE(InScope(*engine, "FromB"));
    EXPECT_FALSE(InScope(*engine, "FromA2"));
  }
  auto engine = OpenMain(FProjectA.Path());
  EXPECT_TRUE(InScope(*engine, "FromA2"));
  EXPECT_FALSE(InScope(*engine, "FromB"));
}

TEST_F(UnitCache, AnEditorsTextStaysInMemory) {
  FProjectA.Write("Utils.pas", UtilsUnit("Saved"));
  {
    auto engine = std::make_unique<TCodeCompleteInfo>(FProduct.Path());
    engine->SetPathList(FProjectA.Path() + "\n");
    // Utils open in an editor with an unsaved change, parsed as the current text.
    ASSERT_TRUE(ParseText(*engine, UtilsUnit("Unsaved")));
    engine->SaveUnits();
    EXPECT_FALSE(fs::exists(CacheFile("Utils")));
  }
  auto engine = OpenMain(FProjectA.Path());
  EXPECT_TRUE(InScope(*engine, "Saved"));
  EXPECT_FALSE(InScope(*engine, "Unsaved"));
}

TEST_F(UnitCache, SourceChangedDuringTheRunIsNotHiddenByShutdown) {
  const std::string utils = FProjectA.Write("Utils.pas", UtilsUnit("Before"));
  {
    auto engine = OpenMain(FProjectA.Path());
    ASSERT_TRUE(InScope(*engine, "Before"));
    // A checkout replaces the file while the program runs; shutdown follows.
    FProjectA.Write("Utils.pas", UtilsUnit("AfterCheckout"));
    fs::last_write_time(utils, fs::file_time_type::clock::now() - std::chrono::seconds(30));
    engine->SaveUnits();
  }
  auto engine = OpenMain(FProjectA.Path());
  EXPECT_TRUE(InScope(*engine, "AfterCheckout"));
}

TEST_F(UnitCache, AnUnwritableCacheFolderKeepsCompletion) {
  FProjectA.Write("Utils.pas", UtilsUnit("Shared"));
  FProjectA.Write("Other.pas", "unit Other;\ninterface\nvar\n  OtherVar: Integer;\nimplementation\nend.\n");
  FProduct.Write("Cache/MSWINDOWS", "a file where the folder belongs");
  auto engine = std::make_unique<TCodeCompleteInfo>(FProduct.Path());
  engine->SetPathList(FProjectA.Path() + "\n");
  ASSERT_TRUE(ParseText(*engine, "unit Main;\ninterface\nuses Utils, Other;\nimplementation\nend.\n"));
  ASSERT_TRUE(WaitForLoader(*engine));
  EXPECT_EQ(engine->ThreadLoad().SuccessTasks(), (std::vector<std::string>{"Other", "Utils"}));
  EXPECT_TRUE(InScope(*engine, "Shared"));
  EXPECT_TRUE(InScope(*engine, "OtherVar"));
  const std::vector<std::string> log = engine->Log();
  EXPECT_EQ(CountLines(log, "Unit cache not written : "), 1);
}

TEST_F(UnitCache, SourceStampSurvivesTheCacheFileAndABadOneIsRefused) {
  TUnit unit;
  unit.SetName("Utils");
  const TSourceStamp stamp{"/src/Utils.pas", 1234, -5};
  const std::string base = FProduct.Path("Utils");
  TSerializerJDO().MarshalToFile(unit, base, &stamp);
  TSourceStamp back;
  ASSERT_TRUE(TSerializerJDO().UnMarshalFromFile(base + ".JDO", nullptr, &back));
  EXPECT_EQ(back, stamp);
  TSerializerJDO().MarshalToFile(unit, base);  // without a source: no stamp
  ASSERT_TRUE(TSerializerJDO().UnMarshalFromFile(base + ".JDO", nullptr, &back));
  EXPECT_EQ(back, TSourceStamp{});
  for (const char* source : {"[]", "{\"FSize\":-1,\"FWriteTime\":0}", "{\"FSize\":1}",
                             "{\"FFileName\":1,\"FSize\":1,\"FWriteTime\":0}"}) {
    const std::string text = std::string("{\"FName\":\"Utils\",\"FSource\":") + source + "}";
    FProduct.Write("Bad.JDO", text);
    std::string error;
    EXPECT_FALSE(TSerializerJDO().UnMarshalFromFile(FProduct.Path("Bad.JDO"), &error, &back)) << text;
    EXPECT_FALSE(error.empty());
  }
}

TEST(EngineLog, KeepsOnlyTheNewestLines) {
  TTempFolder product;
  TCodeCompleteInfo engine(product.Path());
  const size_t moves = TCodeCompleteInfo::MaxLogLines + 500;
  for (size_t i = 0; i < moves; ++i) engine.FindMethod({1, 1});  // one line per caret move
  engine.SaveUnits();
  const std::vector<std::string> log = engine.Log();
  ASSERT_EQ(log.size(), TCodeCompleteInfo::MaxLogLines);
  EXPECT_EQ(log.front(), "CurrentMethod : nil");
  EXPECT_EQ(log.back().rfind("SaveUnits Time(mc) : ", 0), 0u);
}

}  // namespace
