// Waiting for a file lock with the window live; see LiveLockWait.h.
#include "app/settings/LiveLockWait.h"

#include <QEventLoop>
#include <QTimer>

#include <utility>

namespace iw {

TLiveLockWait::TLiveLockWait(std::function<void(bool)> AOnWaiting) : FOnWaiting(std::move(AOnWaiting)) {}

TLiveLockWait::~TLiveLockWait() {
  if (FWaiting && FOnWaiting) FOnWaiting(false);
}

TLockWaiter TLiveLockWait::Waiter() {
  return [this](std::chrono::milliseconds APause) {
    if (!FWaiting) {
      FWaiting = true;
      if (FOnWaiting) FOnWaiting(true);
    }
    // A loop told to end from outside (the program quits) returns without the
    // pause's end; so does every loop started after that, at once.
    QEventLoop loop;
    bool paused = false;
    QTimer::singleShot(APause, &loop, [&] {
      paused = true;
      loop.quit();
    });
    loop.exec();
    return paused;
  };
}

}  // namespace iw
