// The engine under its three threads at once: the loader thread loading a
// chain of used units, a parse task re-parsing the current text, and the UI
// thread moving the caret and looking names up; and an engine destroyed while
// its loader is busy, or told to end while a reader is held in a read. Run
// under the sanitizers, a fault shows as a report.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "EngineFixture.h"
#include "common/ReadSeam.h"

using namespace iw::completion;
using namespace iw::completion::test;

namespace {

constexpr int KUnits = 30;

// Unit Chain<N> uses the next two units and declares TObj<N> with a member.
std::string ChainUnit(int N) {
  std::string uses;
  for (int next = N + 1; next <= N + 2 && next < KUnits; ++next)
    uses += (uses.empty() ? "uses Chain" : ", Chain") + std::to_string(next);
  if (!uses.empty()) uses += ";\n";
  const std::string n = std::to_string(N);
  return "unit Chain" + n + ";\ninterface\n" + uses + "type\n  TObj" + n +
         " = class\n  public\n    Member" + n + ": Integer;\n    procedure Run;\n  end;\nvar\n  Obj" +
         n + ": TObj" + n + ";\nimplementation\nprocedure TObj" + n +
         ".Run;\nvar L: Integer;\nbegin\n  L := 1;\nend;\nend.\n";
}

std::string CurrentText(int AVersion) {
  return "unit Current;\ninterface\nuses Chain0;\ntype\n  TMine = class\n  public\n    V" +
         std::to_string(AVersion) +
         ": Integer;\n    procedure Go;\n  end;\nimplementation\nprocedure TMine.Go;\nvar "
         "Local: TMine;\nbegin\n  Local := nil;\nend;\nend.\n";
}

class EngineThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < KUnits; ++i)
      FSources.Write("Chain" + std::to_string(i) + ".pas", ChainUnit(i));
  }
  TTempFolder FProduct;
  TTempFolder FSources;
};

TEST_F(EngineThreads, LoaderParseTaskAndLookupsRunTogether) {
  TCodeCompleteInfo engine(FProduct.Path());
  engine.SetPathList(FSources.Path());
  std::atomic<bool> parsing{true};
  std::thread parseTask([&] {
    for (int version = 0; version < 25; ++version) ParseText(engine, CurrentText(version));
    parsing = false;
  });
  int lookups = 0;
  while (parsing || !engine.ThreadLoad().Tasks().empty()) {
    engine.FindMethod({3, 14});
    std::vector<std::string> entries;
    engine.TryGetValue("Local.", entries, true, false);
    engine.TryGetValue("Obj0.Mem", entries, true, false);
    engine.TryGetValue("Ch", entries, true, false);
    engine.ScopeNames();
    engine.UnitList();
    ++lookups;
  }
  parseTask.join();
  ASSERT_TRUE(WaitForLoader(engine));
  EXPECT_GT(lookups, 0);
  EXPECT_EQ(engine.ThreadLoad().SuccessTasks().size(), size_t{KUnits});
  EXPECT_TRUE(engine.ThreadLoad().FailedTasks().empty());
  EXPECT_EQ(engine.UnitList().size(), size_t{KUnits + 1});
  std::vector<std::string> entries;
  ASSERT_TRUE(engine.TryGetValue("Obj0.", entries, true, false));
  EXPECT_EQ(entries, WithRoot({"Member0^:  Integer^field", "Run^();^procedure"}));
  engine.FindMethod({3, 14});
  ASSERT_TRUE(engine.TryGetValue("Local.", entries, true, false));
  EXPECT_EQ(entries.front(), "V24^:  Integer^field");
  engine.SaveUnits();
}

TEST_F(EngineThreads, DestroyedWhileTheLoaderIsBusy) {
  for (int round = 0; round < 5; ++round) {
    TCodeCompleteInfo engine(FProduct.Path());
    engine.SetPathList(FSources.Path());
    ParseText(engine, CurrentText(round));
    if (round % 2) std::this_thread::sleep_for(std::chrono::milliseconds(round * 5));
  }  // each engine stops its loader mid-chain and frees everything
  SUCCEED();
}

// Terminate returns at once, also while a reader is held in a read that never
// returns (a used unit on a file system that does not answer), and a parse that
// ends after it registers its text but queues nothing more. The destructor then
// waits for the reader, which ends once its read returns.
TEST_F(EngineThreads, TerminateDoesNotWaitForAReaderHeldInARead) {
  FSources.Write("Held.pas", "unit Held;\ninterface\nimplementation\nend.\n");
  iw::test::TReadSeam seam(FSources.Path() + "/Held.pas", iw::test::TReadSeam::TMode::Hold,
                           std::chrono::seconds(30));
  TCodeCompleteInfo engine(FProduct.Path());
  engine.SetPathList(FSources.Path());
  ParseText(engine, "unit Top; interface uses Held; implementation end.");
  ASSERT_TRUE(seam.WaitUntilHolding(1));
  engine.Terminate();
  EXPECT_EQ(seam.Holding(), 1) << "Terminate waited for the reader";
  EXPECT_TRUE(ParseText(engine, CurrentText(0)));
  EXPECT_EQ(engine.ThreadLoad().Tasks(), std::vector<std::string>{"Held"}) << "Chain0 was queued";
  seam.Release();
}

TEST_F(EngineThreads, DeeplyNestedSourceParsesOnTheLoaderThread) {
  std::string deep = "unit Deep;\ninterface\nconst\n  X = ";
  deep += std::string(700, '(') + "1" + std::string(700, ')') + ";\nimplementation\nend.\n";
  FSources.Write("Deep.pas", deep);
  TCodeCompleteInfo engine(FProduct.Path());
  engine.SetPathList(FSources.Path());
  ParseText(engine, "unit Top; interface uses Deep; implementation end.");
  ASSERT_TRUE(WaitForLoader(engine));
  EXPECT_EQ(engine.ThreadLoad().SuccessTasks(), std::vector<std::string>{"Deep"});
}

}  // namespace
