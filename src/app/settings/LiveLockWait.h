// Waiting on the UI thread for another instance's save of a shared file (the
// plugins file, the settings file) without freezing the window: the event loop
// runs through every pause between two tries of the lock.
#pragma once

#include "platform/FileLock.h"

#include <functional>

namespace iw {

class TLiveLockWait {
 public:
  // AOnWaiting(true) when the first pause begins, so the window can say what it
  // waits for; AOnWaiting(false) when this object goes after that (the lock was
  // taken, or the wait ended without it).
  explicit TLiveLockWait(std::function<void(bool AWaiting)> AOnWaiting);
  ~TLiveLockWait();
  TLiveLockWait(const TLiveLockWait&) = delete;
  TLiveLockWait& operator=(const TLiveLockWait&) = delete;

  // For TFileLock: runs the event loop through each pause; false (the wait ends)
  // once the program is quitting and its event loops are told to end.
  TLockWaiter Waiter();

 private:
  std::function<void(bool)> FOnWaiting;
  bool FWaiting = false;
};

}  // namespace iw
