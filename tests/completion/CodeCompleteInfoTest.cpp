// The engine over hand-written units in a temporary folder: used units loaded
// from source and from the cache, stale and corrupt cache files, replaced
// models, method scope switching, the platform's cache folder, and the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "EngineFixture.h"
#include "completion/SerializerUtils.h"
#include "pascal/ParserException.h"

using namespace iw::completion;
using namespace iw::completion::test;
namespace fs = std::filesystem;

namespace {

const char* const KUnitB =
    "unit UnitB;\n"
    "interface\n"
    "type\n"
    "  TBar = class\n"
    "  public\n"
    "    Count: Integer;\n"
    "  end;\n"
    "var\n"
    "  Bar: TBar;\n"
    "implementation\n"
    "end.\n";

const char* const KUnitA =
    "unit UnitA;\n"
    "interface\n"
    "uses UnitB;\n"
    "var\n"
    "  Mine: Integer;\n"
    "implementation\n"
    "end.\n";

// The numbered lines give the caret positions the tests use. With a caret written as {column,
// line}, {3, 15} falls on «LOne := AFirst» inside TFoo.One, and {3, 20} falls inside TFoo.Two. {1,
// 2} is the interface line, where no method encloses the caret.
const char* const KTwoMethods =
    "unit Methods;\n"                      // 1
    "interface\n"                          // 2
    "type\n"                               // 3
    "  TFoo = class\n"                     // 4
    "  private\n"                          // 5
    "    FHidden: Integer;\n"              // 6
    "  public\n"                           // 7
    "    procedure One(AFirst: Integer);\n"  // 8
    "    procedure Two;\n"                 // 9
    "  end;\n"                             // 10
    "implementation\n"                     // 11
    "procedure TFoo.One(AFirst: Integer);\n"  // 12
    "var LOne: Integer;\n"                 // 13
    "begin\n"                              // 14
    "  LOne := AFirst;\n"                  // 15
    "end;\n"                               // 16
    "procedure TFoo.Two;\n"                // 17
    "var LTwo: Integer;\n"                 // 18
    "begin\n"                              // 19
    "  LTwo := 0;\n"                       // 20
    "end;\n"                               // 21
    "end.\n";

// Each test gets two fresh folders. FProduct is the engine's root, and the cache files go below it
// under Cache/<platform>/. FSources holds the sources named in the path list. A test can build
// several engines over the same folders, so a later engine can read what an earlier one cached.
class Engine : public ::testing::Test {
 protected:
  std::unique_ptr<TCodeCompleteInfo> NewEngine() {
    // The engine is rooted at the product folder, so GetCachePath and CacheFile both resolve
    // inside it.
    auto engine = std::make_unique<TCodeCompleteInfo>(FProduct.Path());
    // The path list is newline-separated folder names, here just the sources folder.
    engine->SetPathList(FSources.Path() + "\n");
    return engine;
  }
  // Joining the folder text and the unit name directly assumes that CacheFolder ends with a
  // separator. For example, UnitB gives <product>/Cache/<platform>/UnitB.JDO, matching what
  // GetCachePath("Cache") returns in PlatformSelectsTheCacheFolder.
  std::string CacheFile(const std::string& AName,
                        const std::string& APlatform = TCodeCompleteInfo::DefaultPlatform()) {
    return TSerializerUtils::CacheFolder(FProduct.Path(), APlatform) + AName + ".JDO";
  }
  // This shifts a file's modification time relative to now. A positive shift makes a source newer
  // than its cache file, so the next engine parses it again. A negative shift makes the source
  // older, so the cache file counts as current.
  static void SetTime(const std::string& AFile, int ASecondsFromNow) {
    fs::last_write_time(AFile, fs::file_time_type::clock::now() +
                                   std::chrono::seconds(ASecondsFromNow));
  }
  // A name counts as in scope when ScopeValues finds at least one value for it.
  static bool InScope(TCodeCompleteInfo& AEngine, const std::string& AName) {
    return !AEngine.ScopeValues(AName).empty();
  }

  TTempFolder FProduct;
  TTempFolder FSources;
};

// A used unit is NAME.pas, else NAME.pp (as most Free Pascal units are), one
// search folder after the other.
TEST_F(Engine, UsedUnitsAreFoundAsPasThenPp) {
  // Each unit declares a single Integer variable with its own name, so which file the engine read
  // shows by which variable reaches the scope.
  const auto unit = [](const char* AName, const char* AVariable) {
    return std::string("unit ") + AName + "; interface var " + AVariable + ": Integer; implementation end.";
  };
  TTempFolder second;
  FSources.Write("OnlyPp.pp", unit("OnlyPp", "FromPp"));
  FSources.Write("Both.pas", unit("Both", "FromPas"));
  FSources.Write("Both.pp", unit("Both", "FromBothPp"));
  FSources.Write("Later.pp", unit("Later", "FromFirstFolder"));
  second.Write("Later.pas", unit("Later", "FromSecondFolder"));
  auto engine = NewEngine();
  // The order is FSources, then second. The expectations below show that folder order outranks
  // extension: a .pp in the first folder beats a .pas in the second. Within one folder, .pas beats
  // .pp.
  engine->SetPathList(FSources.Path() + "\n" + second.Path() + "\n");
  ASSERT_TRUE(ParseText(*engine, "unit Main; interface uses OnlyPp, Both, Later; implementation end."));
  ASSERT_TRUE(WaitForLoader(*engine));
  for (const char* name : {"FromPp", "FromPas", "FromFirstFolder"})
    EXPECT_TRUE(InScope(*engine, name)) << name;
  for (const char* name : {"FromBothPp", "FromSecondFolder"}) EXPECT_FALSE(InScope(*engine, name)) << name;
}

TEST_F(Engine, UsedUnitLoadsFromSourceThenWarmFromCache) {
  // The file is written in lower case and one folder down, yet the uses clause «UnitB» still finds
  // it.
  const std::string source = FSources.Write("sub/unitb.pas", KUnitB);  // lookup ignores case
  {
    auto engine = NewEngine();
    ASSERT_TRUE(ParseText(*engine, KUnitA));
    ASSERT_TRUE(WaitForLoader(*engine));
    // Only UnitB is a loader task. The current text is parsed directly and is never queued.
    EXPECT_EQ(engine->ThreadLoad().SuccessTasks(), std::vector<std::string>{"UnitB"});
    // The count of two covers the parse of the editor's text plus the parse of UnitB from source.
    // The model load and the info parse also happen once for each.
    EXPECT_EQ(CountLines(engine->Log(), "TSyntaxNode.Parse Time(mc) : "), 2);
    EXPECT_EQ(CountLines(engine->Log(), "TUnit.LoadFromASTXml Time(mc) : "), 2);
    EXPECT_EQ(CountLines(engine->Log(), "Info.Parse Time(mc) : "), 2);
    EXPECT_FALSE(fs::exists(CacheFile("UnitA")));  // an editor's text stays in memory
    ASSERT_TRUE(fs::exists(CacheFile("UnitB")));
    // Registering the used unit put its public names into the scope at once.
    EXPECT_TRUE(InScope(*engine, "Bar"));
    EXPECT_TRUE(InScope(*engine, "mine"));
    std::vector<std::string> entries;
    ASSERT_TRUE(engine->TryGetValue("Bar.", entries, true, false));
    EXPECT_EQ(entries, WithRoot({"Count^:  Integer^field"}));
  }
  // The source is as it was when its cache file was written: read that, parse nothing.
  {
    auto engine = NewEngine();
    ASSERT_TRUE(ParseText(*engine, KUnitA));
    ASSERT_TRUE(WaitForLoader(*engine));
    EXPECT_EQ(engine->ThreadLoad().SuccessTasks(), std::vector<std::string>{"UnitB"});
    // Only the editor's text is parsed here. UnitB's model comes from the cache file the first
    // engine wrote.
    EXPECT_EQ(CountLines(engine->Log(), "TSyntaxNode.Parse Time(mc) : "), 1);
    EXPECT_TRUE(InScope(*engine, "Bar"));
    EXPECT_TRUE(engine->HasType("TBar"));
  }
  SetTime(source, 100);  // the source was touched: parse it again
  {
    auto engine = NewEngine();
    ASSERT_TRUE(ParseText(*engine, KUnitA));
    ASSERT_TRUE(WaitForLoader(*engine));
    // The cache file is now older than its source, so UnitB is parsed again and the count returns
    // to two.
    EXPECT_EQ(CountLines(engine->Log(), "TSyntaxNode.Parse Time(mc) : "), 2);
  }
}

TEST_F(Engine, IncludedDeclarationsReachTheModel) {
  // A used unit read from disk finds its include beside it; an editor buffer
  // finds its includes beside the file its pane names.
  FSources.Write("unitb.pas",
                 "unit UnitB;\ninterface\ntype\n  TBar = class\n  public\n    {$I bar.inc}\n"
                 "  end;\nvar\n  Bar: TBar;\nimplementation\nend.\n");
  FSources.Write("bar.inc", "Count: Integer;\n");
  // The pane folder is separate from the search folders, so mine.inc can only be found through the
  // file name passed with the buffer.
  TTempFolder pane;
  pane.Write("mine.inc", "Mine: Integer;\n");
  auto engine = NewEngine();
  // gone.inc exists nowhere. Its directive sits on the sixth line of this text after two spaces,
  // which gives the position (6,3) in the expected log line.
  ASSERT_TRUE(engine->ParseFromText(
      iw::Utf8ToUtf16("unit UnitA;\ninterface\nuses UnitB;\nvar\n  {$I mine.inc}\n"
                      "  {$I gone.inc}\nimplementation\nend.\n"),
      true, {}, pane.Path("unita.pas")));
  ASSERT_TRUE(WaitForLoader(*engine));
  EXPECT_TRUE(InScope(*engine, "Mine"));
  std::vector<std::string> entries;
  ASSERT_TRUE(engine->TryGetValue("Bar.", entries, true, false));
  EXPECT_EQ(entries, WithRoot({"Count^:  Integer^field"}));
  const std::vector<std::string> log = engine->Log();
  // The missing include leaves exactly one log line, naming the buffer's file, and the parse still
  // succeeds with Mine in scope.
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) {
                            return line.ends_with("unita.pas (6,3) Include file not found: gone.inc");
                          }),
            1);
}

TEST_F(Engine, CorruptCacheFileIsParsedAgainFromSource) {
  const std::string source = FSources.Write("UnitB.pas", KUnitB);
  // The source is pushed into the past, so the broken cache file written next is newer. The engine
  // therefore tries to read it rather than skipping it as stale, and this test checks corruption,
  // not staleness.
  SetTime(source, -100);
  // This is a JSON object cut off after its first member.
  FProduct.Write("Cache/" + TCodeCompleteInfo::DefaultPlatform() + "/UnitB.JDO", "{\"FName\":\"UnitB\",");
  auto engine = NewEngine();
  ASSERT_TRUE(ParseText(*engine, KUnitA));
  ASSERT_TRUE(WaitForLoader(*engine));
  EXPECT_EQ(engine->ThreadLoad().SuccessTasks(), std::vector<std::string>{"UnitB"});
  EXPECT_TRUE(InScope(*engine, "Bar"));
  // The parse wrote a good cache file over the broken one.
  EXPECT_TRUE(TSerializerJDO().UnMarshalFromFile(CacheFile("UnitB")));
}

// UnitB has only an unreadable cache file and no source. Nowhere has neither a cache file nor a
// source.
TEST_F(Engine, CorruptCacheWithoutSourceAndMissingUnitsFailOnce) {
  FProduct.Write("Cache/" + TCodeCompleteInfo::DefaultPlatform() + "/UnitB.JDO", "not json");
  auto engine = NewEngine();
  ASSERT_TRUE(ParseText(*engine, "unit UnitA; interface uses UnitB, Nowhere; implementation end."));
  ASSERT_TRUE(WaitForLoader(*engine));
  std::vector<std::string> failed = engine->ThreadLoad().FailedTasks();
  // Sorting makes the check independent of the order in which the loader records its failures.
  std::sort(failed.begin(), failed.end());
  EXPECT_EQ(failed, (std::vector<std::string>{"Nowhere", "UnitB"}));
  EXPECT_TRUE(engine->ThreadLoad().SuccessTasks().empty());
  const std::vector<std::string> log = engine->Log();
  int errors = 0;
  for (const std::string& line : log) {
    // The log line carries an eight-character time prefix, so "FName : " is expected at index 8.
    // The character right after it is a space, which is where a source file name would otherwise
    // start.
    const size_t at = line.find("FName : ");
    if (at == std::string::npos) continue;
    ++errors;
    EXPECT_EQ(at, 8u) << line;                   // "hh:mm:ss" first
    EXPECT_EQ(line.substr(at + 8, 1), " ") << line;  // no source file name
  }
  EXPECT_EQ(errors, 1);  // a unit found nowhere is no error, only a failed load
  // Parsing again queues nothing new: failed units are not looked for again.
  ASSERT_TRUE(ParseText(*engine, "unit UnitA; interface uses UnitB, Nowhere; implementation end."));
  ASSERT_TRUE(WaitForLoader(*engine));
  // Still two failures after the second parse: neither unit was queued again.
  EXPECT_EQ(engine->ThreadLoad().FailedTasks().size(), 2u);
}

TEST_F(Engine, UsesNamesMatchIgnoringCaseAndScopePrefix) {
  auto engine = NewEngine();
  ASSERT_TRUE(ParseText(*engine, KUnitB, false));
  // Names are compared ignoring case, and repeats collapse. UnitB is registered, so only one
  // spelling of Other comes back, the first one given.
  EXPECT_EQ(engine->GetMissingUses({"UnitB", "unitb", "Other", "OTHER", "UnitB"}),
            std::vector<std::string>{"Other"});
  int index = -1;
  // FindUnit sets index to the unit's slot in UnitList. UnitB was registered first, so its slot is
  // 0.
  EXPECT_TRUE(engine->FindUnit("UNITB", index));
  EXPECT_EQ(index, 0);
  // A short name finds the one unit registered with a scope prefix; two make it ambiguous.
  for (const char* name : {"Acme.SysUtils", "Acme.Graphics", "Zeta.Graphics"})
    ASSERT_TRUE(ParseText(*engine, std::string("unit ") + name + "; interface implementation end.", false));
  // The three prefixed units take slots 1 to 3. «sysutils» matches only Acme.SysUtils, whose name
  // after the prefix is exactly that word, so it resolves to slot 1.
  EXPECT_TRUE(engine->FindUnit("sysutils", index));
  EXPECT_EQ(index, 1);
  // Acme.Graphics and Zeta.Graphics both end in Graphics, so the short name is refused.
  EXPECT_FALSE(engine->FindUnit("Graphics", index));
  EXPECT_TRUE(engine->FindUnit("acme.graphics", index));
  EXPECT_FALSE(engine->FindUnit("Utils", index));  // only a whole name after the prefix
  // A model of a registered name in another spelling takes that slot.
  auto other = engine->UnitList()[0];
  ASSERT_TRUE(ParseText(*engine, "unit UNITB; interface var Fresh: Integer; implementation end.", false));
  // Still four units: the UNITB model replaced slot 0 instead of adding a slot.
  EXPECT_EQ(engine->UnitList().size(), 4u);
  EXPECT_EQ(engine->UnitList()[0]->Name(), "UNITB");
  // The test expects the model overload to find slot 0 by the model's name and to leave that model
  // in the slot, as the next check shows.
  EXPECT_TRUE(engine->FindUnit(other, index));  // and back again through the model overload
  EXPECT_EQ(index, 0);
  EXPECT_EQ(engine->UnitList()[0], other);
}

TEST_F(Engine, UsedUnitSpelledInAnotherCaseReachesTheScope) {
  FSources.Write("SysUtils.pas",
                 "unit SysUtils; interface\n"
                 "function IntToStr(A: Integer): string;\n"
                 "const MaxLen = 10;\n"
                 "type TClock = class(TObject) class function Now: Integer; end;\n"
                 "implementation\n"
                 "function IntToStr(A: Integer): string; begin end;\n"
                 "end.\n");
  FSources.Write("Acme.Dialogs.pas",
                 "unit Acme.Dialogs; interface procedure ShowMessage(const S: string);\n"
                 "implementation procedure ShowMessage(const S: string); begin end; end.\n");
  auto engine = NewEngine();
  // Parsing Other first registers Acme.Dialogs. Main's «uses Dialogs» can then match it by its
  // short name.
  ASSERT_TRUE(ParseText(*engine, "unit Other; interface uses Acme.Dialogs; implementation end.", false));
  ASSERT_TRUE(WaitForLoader(*engine));
  ASSERT_TRUE(ParseText(*engine,
                        "unit Main; interface uses sysutils, SYSUTILS; implementation uses Dialogs; end."));
  ASSERT_TRUE(WaitForLoader(*engine));
  // One load for both spellings.
  std::vector<std::string> loaded = engine->ThreadLoad().SuccessTasks();
  // Two loads across both parses: Acme.Dialogs and a single SysUtils.
  ASSERT_EQ(loaded.size(), 2u);
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded[0], "Acme.Dialogs");
  // NameKey keeps the check independent of which spelling the task carries.
  EXPECT_EQ(NameKey(loaded[1]), "SYSUTILS");
  // Routines and constants, not only types, of both used units.
  for (const char* name : {"IntToStr", "MaxLen", "ShowMessage"}) EXPECT_TRUE(InScope(*engine, name)) << name;
  std::vector<std::string> entries;
  ASSERT_TRUE(engine->TryGetValue("IntT", entries, true, false));
  EXPECT_EQ(entries, std::vector<std::string>{"IntToStr"});
  ASSERT_TRUE(engine->TryGetValue("TClock.", entries, true, false));  // a type of the used unit
  EXPECT_EQ(entries, WithRoot({"Now^(): Integer;^function"}, true));
}

// A parse that throws leaves the engine as it was: no new log lines, the same current unit and the
// same unit list.
TEST_F(Engine, ParseErrorPropagatesAndChangesNothing) {
  auto engine = NewEngine();
  ASSERT_TRUE(ParseText(*engine, KUnitB));
  const size_t logLines = engine->Log().size();
  EXPECT_THROW(ParseText(*engine, "unit Broken; interface var : ; implementation end."),
               iw::EParserException);
  EXPECT_EQ(engine->Log().size(), logLines);
  EXPECT_EQ(engine->CurrentUnit()->Name(), "UnitB");
  EXPECT_EQ(engine->UnitList().size(), 1u);
  // Text without a unit name builds no model. The call returns false instead of throwing, and the
  // current unit stays the same.
  EXPECT_FALSE(ParseText(*engine, ""));  // no unit name: no model
  EXPECT_EQ(engine->CurrentUnit()->Name(), "UnitB");
}

// A text or a used unit's file beyond the size limit is refused before it is
// parsed (or read): the parse, its XML and the document would need tens of
// times its size.
TEST_F(Engine, TooLargeTextsAndFilesAreNotParsed) {
  auto engine = NewEngine();
  ASSERT_TRUE(ParseText(*engine, KUnitB));
  std::u16string text = iw::Utf8ToUtf16(KUnitA);
  // The text is padded with spaces to exactly kMaxParseSize characters, and one more character is
  // then added.
  text.resize(TCodeCompleteInfo::kMaxParseSize, u' ');
  EXPECT_TRUE(engine->ParseFromText(text, true));  // at the limit: parsed
  text += u' ';
  try {
    engine->ParseFromText(text, true);
    ADD_FAILURE() << "no ETextTooLarge";
  } catch (const ETextTooLarge& e) {
    EXPECT_STREQ(e.what(), "Too large for code completion: 9 MB (at most 8 MB)");
  }
  // The refused text replaced nothing: UnitA from the at-limit parse is still current.
  EXPECT_EQ(engine->CurrentUnit()->Name(), "UnitA");

  const size_t units = engine->UnitList().size();
  const std::string file = FSources.Write("Huge.pas", "unit Huge; interface implementation end.");
  fs::resize_file(file, TCodeCompleteInfo::kMaxParseSize + 1);  // sparse: nothing is written
  EXPECT_THROW(engine->ParseFromFile(file, false), ETextTooLarge);
  // The file is refused before it is read, so no unit is added.
  EXPECT_EQ(engine->UnitList().size(), units);
}

TEST_F(Engine, ReparsedUnitReplacesTheOldModelEverywhere) {
  auto engine = NewEngine();
  ASSERT_TRUE(ParseText(*engine, KTwoMethods));
  // The caret at {3, 15} makes TFoo.One the current method, so the old model is held by the scope
  // and the method as well as the list.
  ASSERT_TRUE(engine->FindMethod({3, 15}));
  std::weak_ptr<const TUnit> old = engine->CurrentUnit();
  std::string edited = KTwoMethods;
  edited.replace(edited.find("FHidden"), 7, "FRenamed");
  ASSERT_TRUE(ParseText(*engine, edited));
  // The weak pointer expiring shows nothing kept the old model alive after the reparse.
  EXPECT_TRUE(old.expired());  // no trie, scope or method still holds the old model
  EXPECT_EQ(engine->UnitList().size(), 1u);
  ASSERT_TRUE(engine->CurrentMethod());
  // The current method is found again in the new model at the same caret, under the same name.
  EXPECT_EQ(engine->CurrentMethod()->Name(), "TFoo.One");
  EXPECT_TRUE(InScope(*engine, "LOne"));
  EXPECT_TRUE(InScope(*engine, "FRenamed"));  // the owner's members stay visible
  EXPECT_FALSE(InScope(*engine, "FHidden"));
  EXPECT_TRUE(engine->HasType("TFoo"));
}

TEST_F(Engine, ReplacedUsedUnitLeavesNoStaleNamesInTheScope) {
  auto engine = NewEngine();
  // With false, UnitB is registered as a used unit's model, while KUnitA becomes the current text.
  ASSERT_TRUE(ParseText(*engine, KUnitB, false));
  ASSERT_TRUE(ParseText(*engine, KUnitA));
  EXPECT_TRUE(InScope(*engine, "Bar"));
  std::string renamed = KUnitB;
  renamed.replace(renamed.find("Bar: TBar"), 3, "Baz");
  ASSERT_TRUE(ParseText(*engine, renamed, false));  // a newer source of UnitB
  EXPECT_TRUE(InScope(*engine, "Baz"));
  EXPECT_FALSE(InScope(*engine, "Bar"));
  EXPECT_TRUE(InScope(*engine, "Mine"));
  // Two units: the newer UnitB replaced the old model instead of joining it.
  EXPECT_EQ(engine->UnitList().size(), 2u);
}

TEST_F(Engine, CaretMovesSwitchTheMethodScope) {
  auto engine = NewEngine();
  ASSERT_TRUE(ParseText(*engine, KTwoMethods));
  // Before any caret is placed, the private field is not in scope. It appears only inside one of
  // TFoo's methods.
  EXPECT_FALSE(InScope(*engine, "FHidden"));
  ASSERT_TRUE(engine->FindMethod({3, 15}));
  EXPECT_TRUE(InScope(*engine, "LOne"));
  EXPECT_TRUE(InScope(*engine, "AFirst"));
  EXPECT_TRUE(InScope(*engine, "FHidden"));
  ASSERT_TRUE(engine->FindMethod({3, 20}));
  EXPECT_FALSE(InScope(*engine, "LOne"));
  EXPECT_FALSE(InScope(*engine, "AFirst"));
  EXPECT_TRUE(InScope(*engine, "LTwo"));
  EXPECT_TRUE(InScope(*engine, "FHidden"));
  EXPECT_FALSE(engine->FindMethod({1, 2}));
  EXPECT_FALSE(InScope(*engine, "LTwo"));
  EXPECT_FALSE(InScope(*engine, "FHidden"));
  EXPECT_TRUE(InScope(*engine, "TFoo"));
  const std::vector<std::string> log = engine->Log();
  ASSERT_GE(log.size(), 3u);
  // Each FindMethod call logs the method it chose, or nil when there is none.
  EXPECT_EQ(log[log.size() - 3], "CurrentMethod : TFoo.One");
  EXPECT_EQ(log[log.size() - 2], "CurrentMethod : TFoo.Two");
  EXPECT_EQ(log[log.size() - 1], "CurrentMethod : nil");
}

TEST_F(Engine, AncestorRegisteredLaterJoinsTheRoutineScope) {
  auto engine = NewEngine();
  ASSERT_TRUE(ParseText(*engine,
                        "unit Child; interface uses Base; type TChild = class(TBase) procedure Run; end;\n"
                        "implementation\n"
                        "procedure TChild.Run;\n"
                        "begin\n"
                        "end;\n"
                        "end.\n"));
  // Caret {1, 4} is the «begin» of TChild.Run. Base is not yet known, so only Self comes from the
  // class.
  ASSERT_TRUE(engine->FindMethod({1, 4}));
  EXPECT_TRUE(InScope(*engine, "Self"));
  EXPECT_FALSE(InScope(*engine, "Inherited1"));
  ASSERT_TRUE(ParseText(*engine,
                        "unit Base; interface type TBase = class protected Inherited1: Integer;\n"
                        "private Hidden1: Integer; end; implementation end.",
                        false));
  // Registering Base updates the routine's scope. The protected field joins it, and the private
  // one stays hidden from the descendant.
  EXPECT_TRUE(InScope(*engine, "Inherited1"));  // without a new parse of the current text
  EXPECT_FALSE(InScope(*engine, "Hidden1"));
  ASSERT_FALSE(engine->FindMethod({1, 1}));
  EXPECT_FALSE(InScope(*engine, "Inherited1"));
  EXPECT_FALSE(InScope(*engine, "Self"));
}

TEST_F(Engine, NoCurrentUnitGivesNoMethod) {
  auto engine = NewEngine();
  EXPECT_FALSE(engine->FindMethod({1, 1}));
  // With no current unit, FindMethod fails and its nil line is the only log entry.
  EXPECT_EQ(engine->Log(), std::vector<std::string>{"CurrentMethod : nil"});
}

TEST_F(Engine, PlatformSelectsTheCacheFolder) {
  auto engine = NewEngine();
  // An empty folder name gives the product root. «Cache» gets the platform's folder appended.
  EXPECT_EQ(engine->GetCachePath(""), FProduct.Path() + "/");
  EXPECT_EQ(engine->GetCachePath("Cache"), FProduct.Path() + "/Cache/" + TCodeCompleteInfo::DefaultPlatform() + "/");
  ASSERT_TRUE(engine->ParseFromFile(FSources.Write("UnitB.pas", KUnitB), false));
  EXPECT_TRUE(fs::exists(CacheFile("UnitB")));
  // Only cache files written after the switch go to the ANDROID folder.
  engine->SetCurrentPlatform("ANDROID");
  ASSERT_TRUE(engine->ParseFromFile(FSources.Write("UnitA.pas", KUnitA), false));
  EXPECT_TRUE(fs::exists(CacheFile("UnitA", "ANDROID")));
  EXPECT_FALSE(fs::exists(CacheFile("UnitA")));
}

TEST_F(Engine, SaveUnitsWritesWhatIsNotCachedYetAndLogsFailures) {
  auto engine = NewEngine();
  // The cache folder is blocked while the units are parsed, so neither is written.
  FProduct.Write("Cache", "a file where the folder belongs");
  ASSERT_TRUE(engine->ParseFromFile(FSources.Write("UnitB.pas", KUnitB), false));
  ASSERT_TRUE(engine->ParseFromFile(FSources.Write("Methods.pas", KTwoMethods), false));
  ASSERT_TRUE(ParseText(*engine, KUnitA, false));  // an editor's text: never written
  // Both file-parsed units fail here, which accounts for the two «SaveUnits Error» lines.
  engine->SaveUnits();                             // still blocked: both fail
  fs::remove(FProduct.Path("Cache"));
  engine->SaveUnits();
  EXPECT_TRUE(fs::exists(CacheFile("UnitB")));
  EXPECT_TRUE(fs::exists(CacheFile("Methods")));
  EXPECT_FALSE(fs::exists(CacheFile("UnitA")));
  fs::remove(CacheFile("UnitB"));
  // UnitB's cache file is not written again: a unit saved once is not saved by later calls.
  engine->SaveUnits();  // written once is enough
  EXPECT_FALSE(fs::exists(CacheFile("UnitB")));
  const std::vector<std::string> log = engine->Log();
  EXPECT_EQ(CountLines(log, "Unit cache not written : "), 1);
  EXPECT_EQ(CountLines(log, "SaveUnits Error : "), 2);
  // Each of the three SaveUnits calls logs its time, and the last log line shows that the time
  // line comes after everything else the call logs.
  EXPECT_EQ(CountLines(log, "SaveUnits Time(mc) : "), 3);
  EXPECT_EQ(log.back().rfind("SaveUnits Time(mc) : ", 0), 0u);
}

TEST_F(Engine, LoadUnitsReadsTheWholeCacheFolder) {
  {
    auto engine = NewEngine();
    ASSERT_TRUE(engine->ParseFromFile(FSources.Write("UnitB.pas", KUnitB), false));
    ASSERT_TRUE(engine->ParseFromFile(FSources.Write("Methods.pas", KTwoMethods), false));
  }
  // This unreadable cache file sits in a subfolder of the platform's cache folder.
  FProduct.Write("Cache/" + TCodeCompleteInfo::DefaultPlatform() + "/deeper/Broken.JDO", "[");
  auto engine = NewEngine();
  engine->LoadUnits(engine->GetCachePath("Cache"), "*.JDO", utPas);
  // This call with explicit arguments registers nothing.
  EXPECT_TRUE(engine->UnitList().empty());
  engine->LoadUnits();
  // The default call registers the two good cache files; the broken one adds no unit.
  EXPECT_EQ(engine->UnitList().size(), 2u);
  EXPECT_TRUE(engine->HasType("TFoo"));
  EXPECT_EQ(CountLines(engine->Log(), "LoadUnits Time(mc) : "), 1);
}

TEST(StringTrieList, NamesIgnoreAsciiCaseAndValuesStayDistinct) {
  TScopeTrie trie;
  const TUnitItem a{"Alpha", "Integer", ""};
  // An empty name is refused.
  EXPECT_FALSE(trie.Add("", TVar{vtUnit, a}));
  trie.Add("Alpha", TVar{vtUnit, a});
  // Same name ignoring ASCII case and an equal value: the value is stored once.
  trie.Add("ALPHA", TVar{vtUnit, a});   // equal: kept once
  // A different kind makes the value distinct, so «alpha» ends up with two values.
  trie.Add("alpha", TVar{vtLocal, a});  // another kind: a second value
  trie.Add("Alp", TVar{vtUnit, a});
  trie.Add("Ärger", TVar{vtUnit, a});
  trie.Add("beta", TVar{vtUnit, a});
  // Names come back upper-cased and sorted. «ÄRGER» sorts last because its first byte is above the
  // ASCII range.
  EXPECT_EQ(trie.Names(), (std::vector<std::string>{"ALP", "ALPHA", "BETA", "ÄRGER"}));
  ASSERT_TRUE(trie.Values("aLpHa"));
  EXPECT_EQ(trie.Values("aLpHa")->size(), 2u);
  TVar found;
  ASSERT_TRUE(trie.Find("alpha", found));
  // Of the two values, the test expects the vtUnit one, which was added first.
  EXPECT_EQ(found.FType, vtUnit);
  EXPECT_FALSE(trie.Find("äRGER", found));  // only ASCII letters fold
  trie.Remove("Alpha", TVar{vtUnit, a});
  trie.Remove("Alpha", TVar{vtLocal, a});
  // Removing both values removes the name itself.
  EXPECT_FALSE(trie.Contains("ALPHA"));
  trie.Remove("missing", TVar{vtUnit, a});
  // Three names remain: ALP, BETA and ÄRGER. Removing a missing name changed nothing.
  EXPECT_EQ(trie.Count(), 3u);

  TTypeTrie types;
  auto one = std::make_shared<const TUnit>();
  auto two = std::make_shared<const TUnit>();
  types.Add("T", one);
  types.Add("t", one);
  types.Add("T", two);
  // «T» and «t» with the same model count once. A second model under the same name adds a second
  // value.
  EXPECT_EQ(types.Values("T")->size(), 2u);
}

}  // namespace
