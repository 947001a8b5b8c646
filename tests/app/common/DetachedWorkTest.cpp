// Threads nothing joins: how long one counts as running (the program's end
// waits for it a little), and posts to an owner that has gone.
#include "app/TreeTestSupport.h"
#include "app/common/DetachedWork.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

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

struct TOwner : QObject {
  int Calls = 0;
};

// A post reaches its owner on the owner's thread; once the owner has cut it off,
// or is gone, nothing does.
TEST(DetachedWork, PostsReachTheOwnerUntilItIsCutOff) {
  auto owner = std::make_unique<TOwner>();
  auto guard = std::make_shared<TWorkerOwner<TOwner>>(owner.get());
  ASSERT_TRUE(RunDetached("test post", [guard] { guard->Post([](TOwner& AOwner) { ++AOwner.Calls; }); }));
  ASSERT_TRUE(WaitForDetachedWork(20000));
  EXPECT_EQ(owner->Calls, 0) << "ran on the posting thread";
  ASSERT_TRUE(test::WaitFor([&] { return owner->Calls == 1; }));

  // Posted, then the owner goes before the call is delivered.
  guard->Post([](TOwner& AOwner) { ++AOwner.Calls; });
  guard->CutOff();
  owner.reset();
  guard->Post([](TOwner&) { ADD_FAILURE() << "posted after the cut-off"; });
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

}  // namespace
