// The parses of the focused text; see ParseQueue.h.
#include "app/completion/ParseQueue.h"

#include "app/common/DetachedWork.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace iw {

struct TParseQueue::TState {
  std::mutex Lock;
  std::condition_variable Idle;
  std::function<void()> Waiting;
  bool Running = false;  // a parse thread takes the waiting parses
  bool Stopped = false;
};

TParseQueue::TParseQueue() : FState(std::make_shared<TState>()) {}

// Stop only drops the waiting parse and returns; a running parse keeps its own reference to the
// state and is not waited for.
TParseQueue::~TParseQueue() {
  Stop();
}

bool TParseQueue::Run(std::function<void()> AParse) {
  std::function<void()> dropped;  // freed outside the lock
  {
    const std::lock_guard lock(FState->Lock);
    if (FState->Stopped) return false;
    // The new parse takes the single waiting slot, and any parse still waiting there is moved into
    // dropped; dropped is destroyed after the lock is released.
    dropped = std::exchange(FState->Waiting, std::move(AParse));
    // A parse thread is already running and will take the new waiting parse when its current one
    // ends, so no second thread is started.
    if (FState->Running) return true;
    FState->Running = true;
  }
  // The thread captures its own shared_ptr to the state, so the state outlives this queue while a
  // parse still runs.
  if (RunDetached("current parse", [state = FState] { RunParses(state); })) return true;
  const std::lock_guard lock(FState->Lock);
  FState->Running = false;
  dropped = std::exchange(FState->Waiting, nullptr);
  // This wakes WaitUntilIdle, which would otherwise keep waiting on Running.
  FState->Idle.notify_all();
  return false;
}

void TParseQueue::RunParses(const std::shared_ptr<TState>& AState) {
  for (;;) {
    std::function<void()> parse;
    {
      const std::lock_guard lock(AState->Lock);
      // Running is cleared under the same lock that Run checks it under, so a Run that comes after
      // this starts a new thread instead of leaving its parse stranded.
      if (AState->Stopped || !AState->Waiting) {
        AState->Running = false;
        AState->Idle.notify_all();
        return;
      }
      parse = std::exchange(AState->Waiting, nullptr);
    }
    // The parse runs without the lock, so Run can replace the waiting parse meanwhile; the parse
    // and what it captured are destroyed here on the parse thread.
    parse();
  }
}

bool TParseQueue::Busy() const {
  const std::lock_guard lock(FState->Lock);
  return FState->Running || FState->Waiting;
}

void TParseQueue::Stop() {
  std::function<void()> dropped;  // freed outside the lock
  // The guard is declared after dropped, so the lock is released before the dropped parse is
  // destroyed.
  const std::lock_guard lock(FState->Lock);
  FState->Stopped = true;
  dropped = std::exchange(FState->Waiting, nullptr);
  FState->Idle.notify_all();
}

void TParseQueue::WaitUntilIdle() {
  std::unique_lock lock(FState->Lock);
  // The predicate is checked again on each wakeup, so spurious wakeups and notifications for other
  // changes are ignored.
  FState->Idle.wait(lock, [this] { return !FState->Running && !FState->Waiting; });
}

}  // namespace iw
