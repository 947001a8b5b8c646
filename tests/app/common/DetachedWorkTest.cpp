// Threads nothing joins: posts to an owner that has gone.
#include "app/TreeTestSupport.h"
#include "app/common/DetachedWork.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <memory>

using namespace iw;

namespace {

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
