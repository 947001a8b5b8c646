// Work on threads that nothing joins (platform/DetachedThreads.h): folder
// listings, searches in files, archive listings, parses for code completion
// and the end of the completion engine.
//
// Such a thread reaches the object that started it only through a
// TWorkerOwner, which that object cuts off when it goes: a thread that outlives
// its owner posts to nothing.
#pragma once

#include "platform/DetachedThreads.h"

#include <QMetaObject>

#include <functional>
#include <mutex>

namespace iw {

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
