// Calls AOnExpire on a thread of its own once ATimeout has passed, unless the
// watchdog goes first: a test that holds something up (a read, a folder) lets
// it go after a while, so that code that waits for it fails its test instead of
// hanging it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace iw::test {

class TWatchdog {
 public:
  TWatchdog(std::chrono::seconds ATimeout, std::function<void()> AOnExpire)
      : FThread([this, ATimeout, expire = std::move(AOnExpire)] {
          std::unique_lock guard(FLock);
          if (!FWake.wait_for(guard, ATimeout, [this] { return FDone; })) expire();
        }) {}
  ~TWatchdog() {
    {
      const std::lock_guard guard(FLock);
      FDone = true;
    }
    FWake.notify_all();
    FThread.join();
  }
  TWatchdog(const TWatchdog&) = delete;
  TWatchdog& operator=(const TWatchdog&) = delete;

 private:
  std::mutex FLock;
  std::condition_variable FWake;
  bool FDone = false;
  std::thread FThread;  // last: starts once the rest is there
};

}  // namespace iw::test
