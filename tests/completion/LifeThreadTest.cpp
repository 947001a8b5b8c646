// The task-queue thread: each value once, failures, restarts and stopping.
#include "completion/LifeThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>

using namespace iw::completion;
using namespace std::chrono_literals;
using TStrings = std::vector<std::string>;

namespace {

// Counts finished steps so a test can wait for them without sleeping.
class TStepLog {
 public:
  void Add(const std::string& AValue, bool AOk) {
    std::lock_guard lock(FLock);
    FSteps.push_back(AValue + (AOk ? "+" : "-"));
    FChanged.notify_all();
  }
  bool WaitFor(size_t ACount) {
    std::unique_lock lock(FLock);
    return FChanged.wait_for(lock, 10s, [&] { return FSteps.size() >= ACount; });
  }
  TStrings Steps() {
    std::lock_guard lock(FLock);
    return FSteps;
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  TStrings FSteps;
};

TEST(LifeThread, RunsEachValueOnceAndSurvivesAThrowingTask) {
  TStepLog log;
  TLifeThread<std::string> thread([](const std::string& AValue) {
    if (AValue == "boom") throw std::runtime_error("task failed");
    return AValue != "bad";
  });
  thread.SetOnExecuteStep([&](const std::string& AValue, bool AOk) { log.Add(AValue, AOk); });
  EXPECT_FALSE(thread.Started());

  thread.AddTask({"a", "boom", "a", "bad", "b"});
  ASSERT_TRUE(log.WaitFor(4));
  EXPECT_EQ(log.Steps(), (TStrings{"a+", "boom-", "bad-", "b+"}));
  EXPECT_EQ(thread.SuccessTasks(), (TStrings{"a", "b"}));
  EXPECT_EQ(thread.FailedTasks(), (TStrings{"boom", "bad"}));
  EXPECT_TRUE(thread.Tasks().empty());

  // Values that ran, with either result, are never queued again; the worker
  // still serves new ones after the throw.
  thread.AddTask({"b", "bad", "c"});
  ASSERT_TRUE(log.WaitFor(5));
  EXPECT_EQ(log.Steps().back(), "c+");
  EXPECT_EQ(log.Steps().size(), 5u);
  EXPECT_EQ(thread.SuccessTasks(), (TStrings{"a", "b", "c"}));
}

TEST(LifeThread, FailedValuesRunAgainInFailureOrder) {
  TStepLog log;
  std::atomic<bool> secondRound = false;
  TLifeThread<std::string> thread([&](const std::string&) { return secondRound.load(); });
  thread.SetOnExecuteStep([&](const std::string& AValue, bool AOk) { log.Add(AValue, AOk); });
  thread.AddTask({"x", "y"});
  ASSERT_TRUE(log.WaitFor(2));
  secondRound = true;
  thread.ExecuteFailedTask();
  EXPECT_TRUE(thread.FailedTasks().empty());
  ASSERT_TRUE(log.WaitFor(4));
  EXPECT_EQ(log.Steps(), (TStrings{"x-", "y-", "x+", "y+"}));
}

TEST(LifeThread, TaskMayQueueMoreValuesAndIdleEventFires) {
  TStepLog log;
  TLifeThread<std::string> thread;
  thread.SetOnExecute([&](const std::string& AValue) {
    if (AValue == "unit") thread.AddTask({"used1", "used2", "unit"});
    return true;
  });
  thread.SetOnExecuteStep([&](const std::string& AValue, bool AOk) { log.Add(AValue, AOk); });
  thread.SetOnPause([&](TLifeThread<std::string>&) { log.Add("idle", true); });
  thread.AddTask({"unit"});
  ASSERT_TRUE(log.WaitFor(4));
  EXPECT_EQ(log.Steps(), (TStrings{"unit+", "used1+", "used2+", "idle+"}));
}

TEST(LifeThread, NeverStartedThreadEndsCleanly) {
  auto thread = std::make_unique<TLifeThread<std::string>>();
  thread->AddTask({});
  EXPECT_FALSE(thread->Started());
  thread.reset();
}

// Stopping waits for the running task; its result is not recorded and no
// further value runs. The stop does not need the task's help to return.
TEST(LifeThread, StopWhileBusy) {
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> runs = 0;
  TLifeThread<std::string> thread([&](const std::string& AValue) {
    ++runs;
    if (AValue == "slow") {
      started.set_value();
      released.wait();
    }
    return true;
  });
  thread.AddTask({"slow", "next"});
  started.get_future().wait();

  auto stopping = std::async(std::launch::async, [&] { thread.Stop(); });
  EXPECT_EQ(stopping.wait_for(50ms), std::future_status::timeout);  // the task still runs
  release.set_value();
  ASSERT_EQ(stopping.wait_for(10s), std::future_status::ready);
  stopping.get();

  EXPECT_EQ(runs.load(), 1);
  EXPECT_TRUE(thread.SuccessTasks().empty());
  EXPECT_EQ(thread.Tasks(), (TStrings{"slow", "next"}));
  thread.AddTask({"late"});  // ignored once the end was requested
  EXPECT_EQ(thread.Tasks().size(), 2u);
}

}  // namespace
