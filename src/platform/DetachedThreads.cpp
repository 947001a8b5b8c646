// Threads that nothing joins; see DetachedThreads.h.
#include "platform/DetachedThreads.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <pthread.h>

namespace iw {

namespace {

// Shared by every detached thread: how many still run, a condition signalled each time one ends,
// and the end steps, all guarded by Lock.
struct TDetachedState {
  std::mutex Lock;
  std::condition_variable Ended;
  int Running = 0;
  std::vector<std::function<void()>> EndSteps;
};

// Never freed: a thread may end after the program's static objects have gone.
TDetachedState& State() {
  static TDetachedState* const state = new TDetachedState;
  return *state;
}

}  // namespace

bool RunDetached(const char* AName, std::function<void()> ABody) {
  TDetachedState& state = State();
  {
    const std::lock_guard lock(state.Lock);
    // Counted before the thread starts, so a wait that follows this call already sees it.
    ++state.Running;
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
      // Frees the body and its captures on this thread before the count drops, so nothing it owned
      // outlives its being counted as ended.
      body = nullptr;
      ended();
    }).detach();
    return true;
  } catch (const std::system_error&) {
    // No thread was made: the count taken above is given back.
    ended();
    return false;  // no thread to be had
  }
}

int DetachedWorkRunning() {
  const std::lock_guard lock(State().Lock);
  return State().Running;
}

bool WaitForDetachedWork(int AMilliseconds) {
  TDetachedState& state = State();
  std::unique_lock lock(state.Lock);
  return state.Ended.wait_for(lock, std::chrono::milliseconds(AMilliseconds),
                              [&state] { return state.Running == 0; });
}

void AtProgramEnd(std::function<void()> AStep) {
  const std::lock_guard lock(State().Lock);
  State().EndSteps.push_back(std::move(AStep));
}

int EndProgram(int ACode) {
  const bool idle = WaitForDetachedWork(DetachedWorkGraceMs);
  std::vector<std::function<void()>> steps;
  {
    const std::lock_guard lock(State().Lock);
    // Taken out under the lock and run without it, so a step may call AtProgramEnd; a step added
    // then is not run.
    steps.swap(State().EndSteps);
  }
  for (const std::function<void()>& step : steps) {
    try {
      step();
    } catch (...) {  // the end goes on: one step that fails takes nothing from the others
    }
  }
  if (idle) return ACode;
  // _Exit skips static destructors and stdio's own flushing, so output is flushed here first.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(ACode);
}

}  // namespace iw
