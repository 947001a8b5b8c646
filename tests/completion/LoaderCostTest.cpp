// What loading used units costs and how the search path and the platform steer
// it: cache files read within a bound, work linear in the length of a uses
// clause, each folder listed once per parse, a unit the parser rejects parsed
// once until it changes, the search-path syntax, retries after a new path, and
// the defines each platform gets. Costs are counted, never timed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "EngineFixture.h"
#include "completion/SerializerUtils.h"
#include "completion/UnitNames.h"

using namespace iw::completion;
using namespace iw::completion::test;
namespace fs = std::filesystem;

namespace {

class LoaderCost : public ::testing::Test {
 protected:
  std::unique_ptr<TCodeCompleteInfo> Open(const std::string& APath, const std::string& AText) {
    auto engine = std::make_unique<TCodeCompleteInfo>(FProduct.Path());
    engine->SetPathList(APath);
    EXPECT_TRUE(ParseText(*engine, AText));
    EXPECT_TRUE(WaitForLoader(*engine));
    return engine;
  }
  static bool InScope(TCodeCompleteInfo& AEngine, const std::string& AName) {
    return !AEngine.ScopeValues(AName).empty();
  }
  static int Parses(const TCodeCompleteInfo& AEngine) {
    return CountLines(AEngine.Log(), "TSyntaxNode.Parse Time(mc) : ");
  }
  // Parses of a used unit the parser rejected: each leaves one log line naming
  // the file (and, in APlace, where it failed).
  static int RejectedParses(const TCodeCompleteInfo& AEngine, const std::string& APlace) {
    int lines = 0;
    for (const std::string& line : AEngine.Log())
      if (line.find("FName : ") != std::string::npos && line.find(APlace) != std::string::npos) ++lines;
    return lines;
  }
  std::string CacheFile(const std::string& AName) const {
    return TSerializerUtils::CacheFolder(FProduct.Path(), TCodeCompleteInfo::DefaultPlatform()) + AName +
           ".JDO";
  }

  TTempFolder FProduct;
  TTempFolder FProject;
};

const char* const KMain = "unit Main;\ninterface\nuses Utils;\nimplementation\nend.\n";

TEST_F(LoaderCost, AnOversizedCacheFileIsStaleAndNotRead) {
  FProject.Write("Utils.pas", "unit Utils;\ninterface\nvar\n  FromSource: Integer;\nimplementation\nend.\n");
  Open(FProject.Path(), KMain);
  ASSERT_TRUE(fs::exists(CacheFile("Utils")));
  // Far more than any model: refused on the open file, before a byte is read.
  fs::resize_file(CacheFile("Utils"), TSerializerUtils::MaxCacheFileBytes + 1);
  const uint64_t before = TSerializerUtils::BytesRead();
  auto engine = Open(FProject.Path(), KMain);
  EXPECT_LT(TSerializerUtils::BytesRead() - before, 64u * 1024);
  EXPECT_EQ(Parses(*engine), 2);  // Main and Utils: the oversized entry is stale
  EXPECT_TRUE(InScope(*engine, "FromSource"));
  EXPECT_LT(fs::file_size(CacheFile("Utils")), 64u * 1024);  // and replaced
}

TEST_F(LoaderCost, AUsesClauseCostsWorkLinearInItsLength) {
  // Every name twice (once in another case): each is looked for once.
  constexpr int KNames = 3000;
  std::string text = "unit Main;\ninterface\nuses ";
  for (int i = 0; i < KNames; ++i) text += "U" + std::to_string(i) + ", u" + std::to_string(i) + ", ";
  text += "Last;\nimplementation\nend.\n";
  auto engine = std::make_unique<TCodeCompleteInfo>(FProduct.Path());
  const uint64_t before = NameComparisons();
  ASSERT_TRUE(ParseText(*engine, text));
  EXPECT_LT(NameComparisons() - before, 20u * KNames);
  ASSERT_TRUE(WaitForLoader(*engine));
  EXPECT_EQ(engine->ThreadLoad().FailedTasks().size(), KNames + 1u);
  // Units the clause names, registered one by one, each reach the scope at the
  // cost of a look-up, not of a pass over the clause.
  const uint64_t adding = NameComparisons();
  for (int i = 0; i < 1000; ++i) {
    auto model = std::make_shared<TUnit>();
    model->SetName("U" + std::to_string(i));
    engine->AddUnit(std::move(model));
  }
  EXPECT_LT(NameComparisons() - adding, 20u * KNames);
  EXPECT_EQ(engine->UnitList().size(), 1001u);

  // Matching the uses clause against the registered models, as each scope
  // rebuild does: proportional to the names plus the models.
  std::vector<TUnitRef> models;
  std::vector<std::string> uses;
  for (int i = 0; i < KNames; ++i) {
    auto model = std::make_shared<TUnit>();
    model->SetName("Acme.U" + std::to_string(i));
    models.push_back(std::move(model));
    uses.push_back("u" + std::to_string(KNames - 1 - i));
  }
  const uint64_t matching = NameComparisons();
  EXPECT_EQ(TCodeCompleteInfo::GetFoundUnits(models, uses).size(), size_t{KNames});
  EXPECT_LT(NameComparisons() - matching, 20u * KNames);
}

TEST_F(LoaderCost, EachFolderIsListedOncePerParse) {
  // Three folders of the path (one with a sub-folder) and the cache folder; the
  // units are in the last folder, found there as .pp files after every
  // folder was searched for .pas ones.
  std::string uses;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "Unit" + std::to_string(i);
    FProject.Write("c/deep/" + name + ".pp", "unit " + name + ";\ninterface\nvar V" + std::to_string(i) +
                                                 ": Integer;\nimplementation\nend.\n");
    uses += (i ? ", " : "") + name;
  }
  FProject.Write("a/Other.pas", "unit Other; interface implementation end.");
  FProject.Write("b/Other.pas", "unit Other; interface implementation end.");
  const std::string path = FProject.Path("a") + ";" + FProject.Path("b") + ";" + FProject.Path("c");
  const std::string main = "unit Main;\ninterface\nuses " + uses + ";\nimplementation\nend.\n";
  const uint64_t before = TSerializerUtils::FoldersListed();
  auto engine = Open(path, main);
  EXPECT_TRUE(InScope(*engine, "V11"));
  // a, b, c, c/deep and the cache folder (when it was there to list).
  EXPECT_LE(TSerializerUtils::FoldersListed() - before, 5u);
  // A text that names no new unit lists nothing.
  const uint64_t again = TSerializerUtils::FoldersListed();
  ASSERT_TRUE(ParseText(*engine, main + "\n"));
  ASSERT_TRUE(WaitForLoader(*engine));
  EXPECT_EQ(TSerializerUtils::FoldersListed(), again);
}

TEST_F(LoaderCost, AUsedUnitTheParserRejectsIsParsedOnceUntilItChanges) {
  const std::string broken = FProject.Write("Utils.pas", "unit Utils;\ninterface\nvar X: ;\nimplementation\nend.\n");
  const fs::file_time_type past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(broken, past);
  const auto failures = [](TCodeCompleteInfo& AEngine) {
    std::vector<std::string> lines = AEngine.TakeUnitFailures();
    EXPECT_TRUE(AEngine.TakeUnitFailures().empty());  // told once
    return lines;
  };
  struct TStep {
    const char* FWhat;
    std::function<void()> FChange;
    bool FParsed;       // the rejected text was read and parsed
    bool FLoaded;       // Utils reached the scope
  };
  const TStep steps[] = {
      {"first run", [] {}, true, false},
      {"unchanged", [] {}, false, false},
      {"unchanged again", [] {}, false, false},
      {"touched", [&] { fs::last_write_time(broken, past + std::chrono::seconds(5)); }, true, false},
      {"unchanged after the touch", [] {}, false, false},
      {"mended",
       [&] {
         FProject.Write("Utils.pas", "unit Utils;\ninterface\nvar X: Integer;\nimplementation\nend.\n");
       },
       false, true},
  };
  for (const TStep& step : steps) {
    step.FChange();
    auto engine = Open(FProject.Path(), KMain);
    const std::vector<std::string> told = failures(*engine);
    EXPECT_EQ(RejectedParses(*engine, "Utils.pas [3, ") > 0, step.FParsed) << step.FWhat;
    EXPECT_EQ(InScope(*engine, "X"), step.FLoaded) << step.FWhat;
    if (step.FLoaded) {
      EXPECT_TRUE(told.empty()) << step.FWhat;
      continue;
    }
    // Which unit, which file, where and why; the same on later runs.
    ASSERT_EQ(told.size(), 1u) << step.FWhat;
    EXPECT_EQ(told[0].rfind("Used unit Utils: Utils.pas [3, ", 0), 0u) << told[0];
  }
}

// A used unit over the size a parse for completion takes, or whose included
// files hold more than that together (a file that includes itself twice),
// is told with why, as a unit the parser rejects is; an include of a few
// megabytes (a Unicode table) is read.
TEST_F(LoaderCost, AUsedUnitTooLargeForCompletionIsToldWithWhy) {
  const std::string huge = FProject.Write("Utils.pas", "unit Utils; interface implementation end.");
  fs::resize_file(huge, TCodeCompleteInfo::kMaxParseSize + 1);  // sparse: nothing is written
  std::vector<std::string> told = Open(FProject.Path(), KMain)->TakeUnitFailures();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], "Used unit Utils: Utils.pas Too large for code completion: 9 MB (at most 8 MB)");

  const auto table = [&](size_t ACodeUnits) {
    FProject.Write("table.inc", "{" + std::string(ACodeUnits - 2, 'x') + "}");
  };
  FProject.Write("Utils.pas",
                 "unit Utils;\ninterface\n{$I table.inc}\nvar X: Integer;\nimplementation\nend.\n");
  table(TCodeCompleteInfo::kMaxParseSize + 1);  // with the line break added, beyond the room
  auto engine = Open(FProject.Path(), KMain);
  told = engine->TakeUnitFailures();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0],
            "Used unit Utils: Utils.pas Content size of include file table.inc exceeds buffer limit.");
  EXPECT_FALSE(InScope(*engine, "X"));

  table(2'700'000);
  engine = Open(FProject.Path(), KMain);
  EXPECT_TRUE(engine->TakeUnitFailures().empty());
  EXPECT_TRUE(InScope(*engine, "X"));
}

// A rejected parse whose error is in an included file is remembered with
// that file's stamp: mending the include makes the unit load (also after a
// restart), with no change to the unit's own file.
TEST_F(LoaderCost, AUsedUnitRejectedForItsIncludeIsParsedAgainWhenTheIncludeIsMended) {
  const std::string utils =
      FProject.Write("Utils.pas", "unit Utils;\ninterface\n{$I bad.inc}\nimplementation\nend.\n");
  const std::string bad = FProject.Write("bad.inc", "var X: ;\n");
  const fs::file_time_type past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(utils, past);
  fs::last_write_time(bad, past);
  struct TStep {
    const char* FWhat;
    std::function<void()> FChange;
    bool FParsed;
    bool FLoaded;
  };
  const TStep steps[] = {
      {"first run", [] {}, true, false},
      {"unchanged", [] {}, false, false},
      {"include mended", [&] { FProject.Write("bad.inc", "var X: Integer;\n"); }, false, true},
  };
  for (const TStep& step : steps) {
    step.FChange();
    auto engine = Open(FProject.Path(), KMain);
    const std::vector<std::string> told = engine->TakeUnitFailures();
    EXPECT_EQ(RejectedParses(*engine, "Utils.pas") > 0, step.FParsed) << step.FWhat;
    EXPECT_EQ(InScope(*engine, "X"), step.FLoaded) << step.FWhat;
    EXPECT_EQ(told.size(), step.FLoaded ? 0u : 1u) << step.FWhat;
  }
}

// A used unit whose include is missing still gives its model; it is cached
// and not parsed again until it, a file it included or the search path
// changes, or the include is there; each run says which unit misses which
// include.
TEST_F(LoaderCost, AUsedUnitWithAMissingIncludeIsParsedOnceUntilItChanges) {
  const std::string utils = FProject.Write(
      "Utils.pas",
      "unit Utils;\ninterface\n{$I found.inc}\n{$I missing.inc}\nvar X: Integer;\nimplementation\nend.\n");
  const std::string found = FProject.Write("found.inc", "var Y: Integer;\n");
  const fs::file_time_type past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(utils, past);
  fs::last_write_time(found, past);
  struct TStep {
    const char* FWhat;
    std::function<void()> FChange;
    bool FParsed;   // Utils was parsed (not read from the cache)
    bool FMissing;  // the run says the include is missing
  };
  const TStep steps[] = {
      {"first run", [] {}, true, true},
      {"unchanged", [] {}, false, true},
      {"unchanged again", [] {}, false, true},
      {"an included file touched", [&] { fs::last_write_time(found, past + std::chrono::seconds(5)); }, true,
       true},
      {"unchanged after the touch", [] {}, false, true},
      {"the include made",
       [&] { fs::last_write_time(FProject.Write("missing.inc", "var Z: Integer;\n"), past); }, true, false},
      {"unchanged once whole", [] {}, false, false},
  };
  for (const TStep& step : steps) {
    step.FChange();
    auto engine = Open(FProject.Path(), KMain);
    const std::vector<std::string> told = engine->TakeUnitFailures();
    EXPECT_TRUE(engine->TakeUnitFailures().empty()) << step.FWhat;  // told once
    EXPECT_EQ(Parses(*engine), step.FParsed ? 2 : 1) << step.FWhat;
    EXPECT_TRUE(InScope(*engine, "X") && InScope(*engine, "Y")) << step.FWhat;
    EXPECT_EQ(InScope(*engine, "Z"), !step.FMissing) << step.FWhat;
    if (!step.FMissing) {
      EXPECT_TRUE(told.empty()) << step.FWhat;
      continue;
    }
    ASSERT_EQ(told.size(), 1u) << step.FWhat;
    EXPECT_EQ(told[0].rfind("Used unit Utils: Utils.pas missing include: missing.inc", 0), 0u) << told[0];
  }
}

TEST(SearchPath, OneSyntaxForTheSettingAndTheCompleteTool) {
  using TFolders = std::vector<std::string>;
  const struct {
    const char* FText;
    TFolders FFolders;
  } cases[] = {
      {"", {}},
      {"/usr/src/rtl", {"/usr/src/rtl"}},
      {"/a;/b;/c", {"/a", "/b", "/c"}},
      {" /a ; ;/b;", {"/a", "/b"}},
      {"/a\r\n/b\n/c;/d", {"/a", "/b", "/c", "/d"}},  // line breaks separate as well
      {"/with space/x;C:\\rtl", {"/with space/x", "C:\\rtl"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TCodeCompleteInfo::SplitSearchPath(c.FText), c.FFolders) << c.FText;
    TCodeCompleteInfo engine(TTempFolder().Path());
    engine.SetPathList(std::string_view(c.FText));
    EXPECT_EQ(engine.PathList(), c.FFolders) << c.FText;
  }
}

TEST_F(LoaderCost, ANewSearchPathRetriesEveryUnitThatFailed) {
  FProject.Write("rtl/Utils.pas", "unit Utils;\ninterface\nvar InRtl: Integer;\nimplementation\nend.\n");
  auto engine = Open(FProject.Path("elsewhere"), "unit Main;\ninterface\nuses Utils, Nowhere;\nimplementation\nend.\n");
  EXPECT_FALSE(InScope(*engine, "InRtl"));
  engine->SetPathList(FProject.Path("elsewhere") + ";" + FProject.Path("rtl"));
  ASSERT_TRUE(WaitForLoader(*engine));
  EXPECT_TRUE(InScope(*engine, "InRtl"));
  EXPECT_EQ(engine->ThreadLoad().FailedTasks(), std::vector<std::string>{"Nowhere"});
  // The same path again retries nothing.
  const size_t lines = engine->Log().size();
  engine->SetPathList(FProject.Path("elsewhere") + ";" + FProject.Path("rtl"));
  ASSERT_TRUE(WaitForLoader(*engine));
  EXPECT_EQ(engine->Log().size(), lines);
}

// A used unit read with an include missing is read again under a new path,
// where the include may be.
TEST_F(LoaderCost, ANewSearchPathRereadsAUnitThatMissedAnInclude) {
  FProject.Write("src/Utils.pas",
                 "unit Utils;\ninterface\n{$I extra.inc}\nvar X: Integer;\nimplementation\nend.\n");
  FProject.Write("inc/extra.inc", "var Z: Integer;\n");
  auto engine = Open(FProject.Path("src"), KMain);
  EXPECT_TRUE(InScope(*engine, "X"));
  EXPECT_FALSE(InScope(*engine, "Z"));
  engine->SetPathList(FProject.Path("src") + ";" + FProject.Path("inc"));
  ASSERT_TRUE(WaitForLoader(*engine));
  EXPECT_TRUE(InScope(*engine, "X"));
  EXPECT_TRUE(InScope(*engine, "Z"));
  EXPECT_EQ(engine->UnitList().size(), 2u);
}

TEST(Platform, DefinesFollowThePlatform) {
  const std::string text =
      "unit P;\ninterface\nvar\n"
      "{$IFDEF MSWINDOWS} VWindows: Integer; {$ENDIF}\n"
      "{$IFDEF WIN64} VWin64: Integer; {$ENDIF}\n"
      "{$IFDEF LINUX} VLinux: Integer; {$ENDIF}\n"
      "{$IFDEF UNIX} VUnix: Integer; {$ENDIF}\n"
      "{$IFDEF ANDROID} VAndroid: Integer; {$ENDIF}\n"
      "{$IFDEF MACOS} VMacos: Integer; {$ENDIF}\n"
      "{$IFDEF IOS} VIos: Integer; {$ENDIF}\n"
      "{$IFDEF UNICODE} VUnicode: Integer; {$ENDIF}\n"
      "  VAll: Integer;\nimplementation\nend.\n";
  using TNames = std::vector<std::string>;
  const struct {
    const char* FPlatform;
    TNames FNames;
  } cases[] = {
      {"MSWINDOWS", {"VALL", "VUNICODE", "VWIN64", "VWINDOWS"}},
      // Free Pascal's targets: no UNICODE outside its unicode modes, no LINUX for
      // Android, no MACOS for iOS.
      {"LINUX", {"VALL", "VLINUX", "VUNIX"}},
      {"ANDROID", {"VALL", "VANDROID", "VUNIX"}},
      {"MACOS", {"VALL", "VMACOS", "VUNIX"}},
      {"IOS", {"VALL", "VIOS", "VUNIX"}},
  };
  for (const auto& c : cases) {
    TTempFolder product;
    TCodeCompleteInfo engine(product.Path());
    engine.SetCurrentPlatform(c.FPlatform);
    ASSERT_TRUE(ParseText(engine, text));
    TNames names;
    for (const std::string& name : engine.ScopeNames())
      if (name.starts_with("V")) names.push_back(name);
    EXPECT_EQ(names, c.FNames) << c.FPlatform;
  }
#if defined(__linux__)
  EXPECT_EQ(TCodeCompleteInfo::DefaultPlatform(), "LINUX");
#endif
  EXPECT_EQ(TCodeCompleteInfo(TTempFolder().Path()).CurrentPlatform(), TCodeCompleteInfo::DefaultPlatform());
}

// Used units registered under one platform's defines are read again under the
// new one's when the platform changes, and back again.
TEST_F(LoaderCost, AnotherPlatformReadsTheUsedUnitsAgain) {
  FProject.Write("Utils.pas",
                 "unit Utils;\ninterface\nvar\n"
                 "{$IFDEF MSWINDOWS} VWindows: Integer; {$ELSE} VOther: Integer; {$ENDIF}\n"
                 "  VAll: Integer;\nimplementation\nend.\n");
  auto engine = std::make_unique<TCodeCompleteInfo>(FProduct.Path());
  engine->SetCurrentPlatform("LINUX");
  engine->SetPathList(FProject.Path());
  ASSERT_TRUE(ParseText(*engine, KMain));
  ASSERT_TRUE(WaitForLoader(*engine));
  for (const char* platform : {"MSWINDOWS", "LINUX", "LINUX", "MSWINDOWS"}) {
    engine->SetCurrentPlatform(platform);
    ASSERT_TRUE(WaitForLoader(*engine));
    const bool windows = std::string(platform) == "MSWINDOWS";
    EXPECT_EQ(InScope(*engine, "VWindows"), windows) << platform;
    EXPECT_EQ(InScope(*engine, "VOther"), !windows) << platform;
    EXPECT_TRUE(InScope(*engine, "VAll")) << platform;
    EXPECT_EQ(engine->UnitList().size(), 2u) << platform;
  }
}

}  // namespace
