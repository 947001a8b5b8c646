// Threads that nothing joins; see DetachedWork.h.
#include "app/common/DetachedWork.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <system_error>
#include <thread>

#include <pthread.h>

namespace iw {

namespace {

// Shared by every detached thread, the exit routine and the waiters. Each field is touched only
// under Lock. Running counts threads that have started and not yet ended.
struct TDetachedState {
  std::mutex Lock;
  std::condition_variable Ended;
  int Running = 0;
  bool ExitWaitAdded = false;  // for the application object now alive
};

// Never freed: a thread may end after the program's static objects have gone.
TDetachedState& State() {
  static TDetachedState* const state = new TDetachedState;
  return *state;
}

// Registered with qAddPostRoutine, this runs while the application object is destroyed. It waits
// up to DetachedWorkGraceMs for running threads, then clears the flag so that a later application
// object registers its own wait.
void WaitAtExit() {
  WaitForDetachedWork(DetachedWorkGraceMs);
  const std::lock_guard lock(State().Lock);
  State().ExitWaitAdded = false;
}

}  // namespace

bool RunDetached(const char* AName, std::function<void()> ABody) {
  TDetachedState& state = State();
  {
    const std::lock_guard lock(state.Lock);
    // The thread is counted before it exists, so a wait that begins right after this call already
    // sees it.
    ++state.Running;
    // qAddPostRoutine needs a live application object; without one, no wait at exit is registered.
    if (!state.ExitWaitAdded && QCoreApplication::instance()) {
      qAddPostRoutine(&WaitAtExit);
      state.ExitWaitAdded = true;
    }
  }
  const auto ended = [&state] {
    const std::lock_guard lock(state.Lock);
    --state.Running;
    state.Ended.notify_all();
  };
  try {
    std::thread([name = AName, body = std::move(ABody), ended]() mutable {
      pthread_setname_np(pthread_self(), name);
      body();
      // The body and everything it captured are released before the count drops. A waiter that
      // sees Running reach 0 therefore knows they are gone.
      body = nullptr;
      ended();
    }).detach();
    return true;
  } catch (const std::system_error&) {
    ended();
    return false;  // no thread to be had
  }
}

int DetachedWorkRunning() {
  const std::lock_guard lock(State().Lock);
  return State().Running;
}

// Returns false when the time runs out with threads still running, and true at once when none are
// running.
bool WaitForDetachedWork(int AMilliseconds) {
  TDetachedState& state = State();
  std::unique_lock lock(state.Lock);
  return state.Ended.wait_for(lock, std::chrono::milliseconds(AMilliseconds),
                              [&state] { return state.Running == 0; });
}

}  // namespace iw
