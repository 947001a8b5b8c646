// The unit cache as the engine uses it: an entry serves only the source file it
// was made from, an editor's text never reaches it, a cache that cannot be
// written costs nothing but speed, and the log keeps only its newest lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>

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
    return TSerializerUtils::CacheFolder(FProduct.Path(), TCodeCompleteInfo::DefaultPlatform()) + AName + ".JDO";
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
      // An entry whose stamp fits but which holds another unit is stale.
      {"an entry for another unit",
       [&] {
         std::string text = iw::ReadFileBytes(CacheFile("Utils"));
         const size_t at = text.find("\"Utils\"");
         ASSERT_NE(at, std::string::npos);
         text.replace(at, 7, "\"Other\"");
         iw::WriteFileBytes(CacheFile("Utils"), text);
       },
       2},
      {"rewritten", [] {}, 1},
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

TEST_F(UnitCache, AnEntryServesOnlyWhileItsIncludedFilesAreUnchanged) {
  const std::string utils = FProjectA.Write(
      "Utils.pas", "unit Utils;\ninterface\n{$I Decls.inc}\nimplementation\nend.\n");
  const auto decls = [&](const std::string& AVariable) {
    return FProjectA.Write("Decls.inc", "var\n  " + AVariable + ": Integer;\n");
  };
  const std::string inc = decls("IncA");
  const fs::file_time_type past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(utils, past);
  fs::last_write_time(inc, past);
  struct TCase {
    const char* FWhat;
    std::function<void()> FChange;  // made to Decls.inc before opening Main
    int FParses;                    // Main always, Utils when the entry does not serve
    const char* FMember;            // the included variable in scope, or none
  };
  const TCase cases[] = {
      {"first run", [] {}, 2, "IncA"},
      {"unchanged", [] {}, 1, "IncA"},
      {"same size, other time",
       [&] { fs::last_write_time(decls("IncB"), past + std::chrono::seconds(5)); }, 2, "IncB"},
      {"unchanged again", [] {}, 1, "IncB"},
      {"same time, other size",
       [&] { fs::last_write_time(decls("IncLonger"), past + std::chrono::seconds(5)); }, 2,
       "IncLonger"},
      {"deleted", [&] { fs::remove(inc); }, 2, nullptr},
      // Cached with a note of the missing include, which is looked for again
      // where the parse looked for it: it may come back.
      {"still deleted", [] {}, 1, nullptr},
      // Written just now: the parse may have read it before the write ended.
      {"written just now", [&] { decls("IncNew"); }, 2, "IncNew"},
      {"not cached while that fresh", [] {}, 2, "IncNew"},
      {"then cached", [&] { fs::last_write_time(inc, past); }, 2, "IncNew"},
      {"served", [] {}, 1, "IncNew"},
  };
  for (const TCase& c : cases) {
    c.FChange();
    auto engine = OpenMain(FProjectA.Path());
    EXPECT_EQ(Parses(*engine), c.FParses) << c.FWhat;
    for (const char* member : {"IncA", "IncB", "IncLonger", "IncNew"})
      EXPECT_EQ(InScope(*engine, member), c.FMember && std::string(c.FMember) == member)
          << c.FWhat << ": " << member;
  }
}

// A file written by a build with another cache format may lack what this
// loader keeps (class constants, nested types, ...): whatever its stamp says,
// it is stale, and the source is parsed and the file rewritten.
TEST_F(UnitCache, AFileOfAnotherFormatVersionIsStale) {
  const std::string utils = FProjectA.Write("Utils.pas", UtilsUnit("FromSource"));
  fs::last_write_time(utils, fs::file_time_type::clock::now() - std::chrono::hours(1));
  OpenMain(FProjectA.Path());
  const std::string written = iw::ReadFileBytes(CacheFile("Utils"));
  // As the file would be, model and stamp alike, but for its version (and a
  // name that tells when it was used).
  const std::regex version(R"("FVersion":[^,]*,)");
  const auto rewrite = [&](const std::string& AVersion) {
    std::string text = std::regex_replace(written, version, AVersion);
    const size_t at = text.find("FromSource");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 10, "FromOldCache");
    iw::WriteFileBytes(CacheFile("Utils"), text);
  };
  for (const char* old :
       {"", R"("FVersion":1,)", R"("FVersion":2,)", R"("FVersion":3,)", R"("FVersion":"2",)",
        R"("FVersion":99999999999999999999,)", R"("FVersion":-2,)", R"("FVersion":null,)"}) {
    rewrite(old);
    {
      auto engine = OpenMain(FProjectA.Path());
      EXPECT_EQ(Parses(*engine), 2) << old;
      EXPECT_TRUE(InScope(*engine, "FromSource")) << old;
      EXPECT_FALSE(InScope(*engine, "FromOldCache")) << old;
    }
    auto engine = OpenMain(FProjectA.Path());  // from the rewritten file
    EXPECT_EQ(Parses(*engine), 1) << old;
    EXPECT_TRUE(InScope(*engine, "FromSource")) << old;
  }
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
  FProduct.Write("Cache/" + TCodeCompleteInfo::DefaultPlatform(), "a file where the folder belongs");
  auto engine = std::make_unique<TCodeCompleteInfo>(FProduct.Path());
  engine->SetPathList(FProjectA.Path() + "\n");
  ASSERT_TRUE(ParseText(*engine, "unit Main;\ninterface\nuses Utils, Other;\nimplementation\nend.\n"));
  ASSERT_TRUE(WaitForLoader(*engine));
  std::vector<std::string> loaded = engine->ThreadLoad().SuccessTasks();
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded, (std::vector<std::string>{"Other", "Utils"}));
  EXPECT_TRUE(InScope(*engine, "Shared"));
  EXPECT_TRUE(InScope(*engine, "OtherVar"));
  const std::vector<std::string> log = engine->Log();
  EXPECT_EQ(CountLines(log, "Unit cache not written : "), 1);
}

TEST_F(UnitCache, SourceStampSurvivesTheCacheFileAndABadOneIsRefused) {
  TUnit unit;
  unit.SetName("Utils");
  const std::string base = FProduct.Path("Utils");
  TSourceStamp back;
  // Without included files (as every entry before they were stamped), and with two.
  for (const TSourceStamp& stamp :
       {TSourceStamp{"/src/Utils.pas", 1234, -5, {}},
        TSourceStamp{"/src/Utils.pas", 1234, -5,
                     {{"/src/A.inc", 7, 8, {}}, {"/inc/B.inc", 0, 9, {}}}}}) {
    TSerializerJDO().MarshalToFile(unit, base, &stamp);
    ASSERT_TRUE(TSerializerJDO().UnMarshalFromFile(base + ".JDO", nullptr, &back));
    EXPECT_EQ(back, stamp);
  }
  TSerializerJDO().MarshalToFile(unit, base);  // without a source: no stamp
  ASSERT_TRUE(TSerializerJDO().UnMarshalFromFile(base + ".JDO", nullptr, &back));
  EXPECT_EQ(back, TSourceStamp{});
  for (const char* source : {"[]", "{\"FSize\":-1,\"FWriteTime\":0}", "{\"FSize\":1}",
                             "{\"FSize\":1e30,\"FWriteTime\":0}", "{\"FSize\":1,\"FWriteTime\":9223372036854775808}",
                             "{\"FFileName\":1,\"FSize\":1,\"FWriteTime\":0}",
                             "{\"FSize\":1,\"FWriteTime\":0,\"FIncludes\":{}}",
                             "{\"FSize\":1,\"FWriteTime\":0,\"FIncludes\":[{\"FSize\":1}]}"}) {
    const std::string text = "{\"FVersion\":" + std::to_string(TSerializerJDO::FORMAT_VERSION) +
                             ",\"FName\":\"Utils\",\"FSource\":" + source + "}";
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

// A line that quotes a huge include name is cut, and the log's bytes stay
// bounded however often the text is parsed.
TEST(EngineLog, LongLinesAreCutAndTheBytesBounded) {
  TTempFolder product;
  TCodeCompleteInfo engine(product.Path());
  const auto unitIncluding = [](size_t ALength) {
    return "unit U; interface {$I " + std::string(ALength, 'n') + "} implementation end.";
  };
  const auto logBytes = [&] {
    size_t bytes = 0;
    for (const std::string& line : engine.Log()) bytes += line.size();
    return bytes;
  };
  for (int i = 0; i < 2; ++i) ParseText(engine, unitIncluding(1024 * 1024));
  size_t quoting = 0;
  for (const std::string& line : engine.Log()) {
    EXPECT_LE(line.size(), TCodeCompleteInfo::MaxLogLineBytes);
    if (line.find("nnnn") == std::string::npos) continue;
    ++quoting;
    EXPECT_EQ(line.substr(line.size() - 3), "...");
  }
  EXPECT_EQ(quoting, 2u);
  EXPECT_LE(logBytes(), 2 * TCodeCompleteInfo::MaxLogLineBytes + 1024);
  // Many cut lines: the oldest go once the bytes are used up.
  const std::string text = unitIncluding(2 * TCodeCompleteInfo::MaxLogLineBytes);
  for (size_t i = 0; i < 2 * TCodeCompleteInfo::MaxLogBytes / TCodeCompleteInfo::MaxLogLineBytes; ++i)
    ParseText(engine, text);
  EXPECT_LE(logBytes(), TCodeCompleteInfo::MaxLogBytes);
  EXPECT_GT(logBytes(), TCodeCompleteInfo::MaxLogBytes - 2 * TCodeCompleteInfo::MaxLogLineBytes);
}

}  // namespace
