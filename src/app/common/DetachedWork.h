// Work on threads that nothing joins: folder listings, searches in files,
// archive listings, parses for code completion and the end of the completion
// engine.
//
// Such a thread may be held for good by a file system that does not answer (a
// stopped FUSE server, a network share gone away), and neither a window that
// closes nor the program's end may wait on it. So it is started detached, owns
// (or shares) everything it uses, and reaches the object that started it only
// through a TWorkerOwner, which that object cuts off when it goes: a thread
// that outlives its owner posts to nothing.
//
// The program's end, in the application object's destructor, gives the threads
// still running DetachedWorkGraceMs to finish: one that is merely busy ends
// before the program's static objects go, one held in a read is left behind
// and goes with the process.
#pragma once

#include <QMetaObject>

#include <functional>
#include <mutex>

namespace iw {

inline constexpr int DetachedWorkGraceMs = 500;

// Runs ABody on a thread of its own named AName (at most 15 characters), which
// nothing joins; false when no thread can be started (the system's limit).
// ABody and what it captured are freed on that thread before it counts as ended.
bool RunDetached(const char* AName, std::function<void()> ABody);
// Threads started by RunDetached that have not ended.
int DetachedWorkRunning();
// Waits until no thread started by RunDetached runs, at most AMilliseconds;
// true when none runs.
bool WaitForDetachedWork(int AMilliseconds);

// A QObject as its detached threads see it. Post is called on any thread; the
// owner calls CutOff first thing in its destructor.
template <class TOwner>
class TWorkerOwner {
 public:
  explicit TWorkerOwner(TOwner* AOwner) : FOwner(AOwner) {}
  TWorkerOwner(const TWorkerOwner&) = delete;
  TWorkerOwner& operator=(const TWorkerOwner&) = delete;

  // ACall runs on the owner's thread with the owner, unless it is cut off by
  // then. Posted while CutOff cannot run; an owner that goes before the call is
  // delivered takes the call with it.
  void Post(std::function<void(TOwner&)> ACall) {
    const std::lock_guard lock(FLock);
    if (TOwner* owner = FOwner) {
      QMetaObject::invokeMethod(
          owner, [owner, call = std::move(ACall)] { call(*owner); }, Qt::QueuedConnection);
    }
  }
  // Nothing is posted to the owner from now on.
  void CutOff() {
    const std::lock_guard lock(FLock);
    FOwner = nullptr;
  }

 private:
  std::mutex FLock;
  TOwner* FOwner;
};

}  // namespace iw
