// The readers ahead of the loader: each name read once per generation, in any
// spelling; a result taken whether it is done, being read or not read yet.
#include "completion/UnitPrefetch.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

using namespace iw::completion;

namespace {

class Counting {
 public:
  std::string operator()(const std::string& AName) {
    std::lock_guard lock(FLock);
    ++FReads[NameKey(AName)];
    return AName + "!";
  }
  std::map<std::string, int> Reads() {
    std::lock_guard lock(FLock);
    return FReads;
  }

 private:
  std::mutex FLock;
  std::map<std::string, int> FReads;
};

TEST(UnitPrefetch, EachNameIsReadOnceWhateverTakesItFirst) {
  Counting counting;
  TUnitPrefetch<std::string> prefetch(3, [&](const std::string& AName) { return counting(AName); });
  std::vector<std::string> names;
  for (int i = 0; i < 200; ++i) names.push_back("Unit" + std::to_string(i));
  prefetch.Add(names);
  prefetch.Add({"UNIT5", "unit7"});  // known in another spelling
  // Taken last first: most are done, some being read, the rest still queued.
  for (auto it = names.rbegin(); it != names.rend(); ++it) EXPECT_EQ(prefetch.Take(*it), *it + "!");
  EXPECT_EQ(prefetch.Take("Elsewhere"), "Elsewhere!");  // never queued: read by the taker
  const std::map<std::string, int> reads = counting.Reads();
  EXPECT_EQ(reads.size(), names.size() + 1);
  for (const auto& [name, count] : reads) EXPECT_EQ(count, 1) << name;
}

TEST(UnitPrefetch, ANewGenerationReadsAgainAndStopEndsTheWorkers) {
  Counting counting;
  TUnitPrefetch<std::string> prefetch(2, [&](const std::string& AName) { return counting(AName); });
  prefetch.Add({"A", "B"});
  EXPECT_EQ(prefetch.Take("A"), "A!");
  prefetch.Clear();  // B's result, if any, is of the old generation
  prefetch.Add({"A", "B"});
  EXPECT_EQ(prefetch.Take("B"), "B!");
  EXPECT_EQ(prefetch.Take("A"), "A!");
  EXPECT_GE(counting.Reads()["A"], 2);
  prefetch.Stop();
  prefetch.Add({"C"});  // nothing runs any more, not even for a taker
  EXPECT_EQ(prefetch.Take("C"), "");
  EXPECT_EQ(counting.Reads().count("C"), 0u);
}

}  // namespace
