// TLifeThread<T>: one long-lived worker that runs a task function over a queue
// of values, each value once, and remembers which succeeded and which failed.
//
// Invariant: a value stands in at most one of the three lists (queued, failed,
// succeeded), at most once; a running value stays queued until its result is
// recorded, so adding it again meanwhile changes nothing. One lock guards the
// lists and the events; the task function and the events run without it, so a
// task may call AddTask. An idle worker sleeps on a condition variable and
// wakes when a value is queued or the end is requested. A task that throws
// counts as failed; the worker goes on. Stop (and the destructor) request the
// end and join: the running task finishes, its result is not recorded and no
// further value runs. Never destroy the object from its own worker.
#pragma once

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace iw::completion {

template <typename T>
class TLifeThread {
 public:
  using TExecute = std::function<bool(const T&)>;
  using TExecuteStep = std::function<void(const T&, bool)>;
  using TPause = std::function<void(TLifeThread&)>;

  // The worker starts with the first value queued.
  TLifeThread() = default;
  explicit TLifeThread(TExecute AThreadFunc) : FOnExecute(std::move(AThreadFunc)) {}
  TLifeThread(const TLifeThread&) = delete;
  TLifeThread& operator=(const TLifeThread&) = delete;
  ~TLifeThread() { Stop(); }

  // The task function; runs on the worker.
  void SetOnExecute(TExecute AValue) {
    std::lock_guard lock(FLock);
    FOnExecute = std::move(AValue);
  }
  // Fired on the worker after each recorded task with its result.
  void SetOnExecuteStep(TExecuteStep AValue) {
    std::lock_guard lock(FLock);
    FOnExecuteStep = std::move(AValue);
  }
  // Fired on the worker each time it finds the queue empty.
  void SetOnPause(TPause AValue) {
    std::lock_guard lock(FLock);
    FOnPause = std::move(AValue);
  }

  // Queues, in order, each value that has never been queued, unless the end
  // was requested; starts the worker when it has not run yet.
  void AddTask(const std::vector<T>& ATasks) {
    std::lock_guard lock(FLock);
    if (FTerminated) return;
    bool added = false;
    for (const T& value : ATasks) {
      if (!FKnown.insert(value).second) continue;
      FTasks.push_back(value);
      added = true;
    }
    if (!FTasks.empty() && !FThread.joinable()) FThread = std::thread([this] { Execute(); });
    if (added) FWake.notify_one();
  }

  // Queues the failed values again, in the order they failed.
  void ExecuteFailedTask() {
    std::vector<T> failed;
    {
      std::lock_guard lock(FLock);
      if (FTerminated) return;
      failed.swap(FFailedTasks);
      for (const T& value : failed) FKnown.erase(value);
    }
    AddTask(failed);
  }

  // Queues the values again, done or not (a value still queued keeps its
  // place); their earlier results are forgotten.
  void RetryTasks(const std::vector<T>& ATasks) {
    {
      std::lock_guard lock(FLock);
      if (FTerminated) return;
      const std::unordered_set<T> again(ATasks.begin(), ATasks.end());
      const auto forget = [&](std::vector<T>& AList) {
        AList.erase(std::remove_if(AList.begin(), AList.end(),
                                   [&](const T& AValue) { return again.contains(AValue); }),
                    AList.end());
      };
      forget(FSuccessTasks);
      forget(FFailedTasks);
      // One pass over the queue, not one per value: a platform change retries
      // every registered unit while a long uses clause may still be queued.
      const std::unordered_set<T> queued(FTasks.begin(), FTasks.end());
      for (const T& value : ATasks)
        if (!queued.contains(value)) FKnown.erase(value);
    }
    AddTask(ATasks);
  }

  // Requests the end without waiting for it (safe from a task or an event).
  void Terminate() {
    {
      std::lock_guard lock(FLock);
      FTerminated = true;
    }
    FWake.notify_all();
  }

  // Requests the end and waits until the worker has left its loop.
  void Stop() {
    Terminate();
    assert(FThread.get_id() != std::this_thread::get_id());
    if (FThread.joinable()) FThread.join();
  }

  bool Terminated() const {
    std::lock_guard lock(FLock);
    return FTerminated;
  }
  bool Started() const {
    std::lock_guard lock(FLock);
    return FThread.joinable();
  }
  std::vector<T> Tasks() const {
    std::lock_guard lock(FLock);
    return {FTasks.begin(), FTasks.end()};
  }
  // No value queued or running (Tasks().empty() without the copy).
  bool Idle() const {
    std::lock_guard lock(FLock);
    return FTasks.empty();
  }
  std::vector<T> FailedTasks() const {
    std::lock_guard lock(FLock);
    return FFailedTasks;
  }
  std::vector<T> SuccessTasks() const {
    std::lock_guard lock(FLock);
    return FSuccessTasks;
  }

 private:
  // Values queued while a pass runs are taken by the next pass, without sleeping.
  void Execute() {
    for (;;) {
      std::vector<T> pass;
      {
        std::unique_lock lock(FLock);
        if (FTasks.empty() && !FTerminated) {
          const TPause onPause = FOnPause;
          if (onPause) {
            lock.unlock();
            Guarded([&] { onPause(*this); });
            lock.lock();
          }
          FWake.wait(lock, [this] { return FTerminated || !FTasks.empty(); });
        }
        if (FTerminated) return;
        pass.assign(FTasks.begin(), FTasks.end());
      }
      for (const T& value : pass)
        if (!DoOnExecute(value)) return;
    }
  }

  // Runs one value and records its result; false once the end was requested.
  bool DoOnExecute(const T& AValue) {
    TExecute execute;
    {
      std::lock_guard lock(FLock);
      if (FTerminated) return false;
      execute = FOnExecute;
    }
    bool ok = false;
    try {
      ok = execute && execute(AValue);
    } catch (...) {
      ok = false;  // a failing task is a failed value, never the end of the worker
    }
    TExecuteStep onStep;
    {
      std::lock_guard lock(FLock);
      if (FTerminated) return false;
      // The value runs first in its pass: the front of the queue but for one
      // taken again by ExecuteFailedTask while it ran.
      if (!FTasks.empty() && FTasks.front() == AValue) {
        FTasks.pop_front();
      } else {
        const auto it = std::find(FTasks.begin(), FTasks.end(), AValue);
        if (it != FTasks.end()) FTasks.erase(it);
      }
      (ok ? FSuccessTasks : FFailedTasks).push_back(AValue);
      onStep = FOnExecuteStep;
    }
    if (onStep) Guarded([&] { onStep(AValue, ok); });
    return true;
  }

  // An event that throws must not end the worker (nor the program).
  template <typename F>
  static void Guarded(F AEvent) {
    try {
      AEvent();
    } catch (...) {
    }
  }

  mutable std::mutex FLock;
  std::condition_variable FWake;
  std::deque<T> FTasks;
  // Every value of the three lists: a queued value is looked up here, not in
  // the lists (a uses clause of thousands of names made that quadratic).
  std::unordered_set<T> FKnown;
  std::vector<T> FFailedTasks;
  std::vector<T> FSuccessTasks;
  TPause FOnPause;
  TExecute FOnExecute;
  TExecuteStep FOnExecuteStep;
  bool FTerminated = false;
  std::thread FThread;
};

}  // namespace iw::completion
