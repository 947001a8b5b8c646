// Threads nothing joins: how long one counts as running, and the program's end
// while one still runs.
#include "platform/DetachedThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <unistd.h>

using namespace iw;

namespace {

// What a thread captured may be the last reference to something whose end takes
// time (the completion engine, ended on such a thread): the thread counts as
// running until that is freed too, and a wait for it gives up after its time.
TEST(DetachedWork, AThreadRunsUntilWhatItCapturedIsFreed) {
  ASSERT_TRUE(WaitForDetachedWork(20000)) << "an earlier test left a thread running";
  std::mutex lock;
  std::condition_variable wake;
  bool letGo = false;
  std::atomic<bool> freed{false};
  const auto slowEnd = [&](int* AValue) {
    std::unique_lock guard(lock);
    wake.wait(guard, [&] { return letGo; });
    delete AValue;
    freed = true;
  };
  std::shared_ptr<int> held(new int(1), slowEnd);
  ASSERT_TRUE(RunDetached("test end", [held = std::move(held)] {}));
  EXPECT_EQ(DetachedWorkRunning(), 1);
  EXPECT_FALSE(WaitForDetachedWork(50));
  {
    const std::lock_guard guard(lock);
    letGo = true;
  }
  wake.notify_all();
  EXPECT_TRUE(WaitForDetachedWork(20000));
  EXPECT_TRUE(freed);
}

// A static object whose end ends the process with a code of its own, so that
// the code a process ends with says whether its static objects were destroyed.
struct TStaticsWitness {
  bool Armed = false;
  ~TStaticsWitness() {
    if (Armed) std::_Exit(99);
  }
};
TStaticsWitness Witness;

// A thread still running when main returns would use static objects (the
// lexer's keyword table) while the process destroys them: the end leaves them
// alone then, and is the ordinary one when no thread runs.
TEST(DetachedThreads, TheEndLeavesStaticObjectsToAThreadStillRunning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Witness.Armed = true;
        RunDetached("test held", [] {
          for (;;) ::pause();  // held for good
        });
        std::exit(EndProgram(3));
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EXIT(
      {
        Witness.Armed = true;
        RunDetached("test ended", [] {});
        if (!WaitForDetachedWork(60000)) std::_Exit(1);
        std::exit(EndProgram(3));
      },
      testing::ExitedWithCode(99), "");
}

// The end steps run at either end, in the order given, a step that throws taking
// nothing from the others: each step here adds its digit to the exit code.
TEST(DetachedThreads, TheEndRunsItsStepsAtEitherEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static int code = 0;
  for (const bool held : {true, false}) {
    EXPECT_EXIT(
        {
          AtProgramEnd([] { code = code * 10 + 1; });
          AtProgramEnd([] { throw std::runtime_error("a step that fails"); });
          AtProgramEnd([] { code = code * 10 + 2; });
          AtProgramEnd([] { std::_Exit(code); });
          if (held) {
            RunDetached("test held", [] {
              for (;;) ::pause();  // held for good
            });
          }
          std::exit(EndProgram(3));
        },
        testing::ExitedWithCode(12), "")
        << (held ? "with a thread held" : "without one");
  }
}

}  // namespace
