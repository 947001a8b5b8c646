// Makes one folder answer as a folder on a file system that does not answer (a
// stopped FUSE server, a network share gone away): every open of it by the
// folder walk or a folder listing waits until the test lets go, and then fails
// as such a folder fails once its server has gone, or (AOpensAfter) opens as
// ever. Other folders open as ever.
#pragma once

#include "app/folders/FolderReader.h"
#include "common/Watchdog.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace iw::test {

class THungFolder {
 public:
  // AGiveUp, when not zero: lets go by itself after that long, so that code that
  // waits for a held opener fails its test instead of hanging it.
  explicit THungFolder(const QString& AFolder, std::chrono::seconds AGiveUp = std::chrono::seconds(0),
                       bool AOpensAfter = false) {
    TState& state = State();
    {
      const std::lock_guard guard(state.Lock);
      state.Folder = QFile::encodeName(AFolder).toStdString();
      state.Released = false;
      state.OpensAfter = AOpensAfter;
      state.Opens = 0;
    }
    SetOpenDirCallForTests(&Open);
    if (AGiveUp.count() > 0) FWatchdog.emplace(AGiveUp, [this] { Release(); });
  }
  ~THungFolder() {
    FWatchdog.reset();
    Release();
    // A held opener leaves now; wait until it has, then give the system's opendir back.
    {
      std::unique_lock guard(State().Lock);
      State().Left.wait(guard, [] { return State().Holding.load() == 0; });
    }
    SetOpenDirCallForTests(nullptr);
  }
  THungFolder(const THungFolder&) = delete;
  THungFolder& operator=(const THungFolder&) = delete;

  void Release() {
    TState& state = State();
    {
      const std::lock_guard guard(state.Lock);
      state.Released = true;
    }
    state.Wake.notify_all();
  }
  // Openers of the folder waiting right now.
  int Holding() const { return State().Holding.load(); }
  // Opens of the folder tried since the object was made.
  int Opens() const { return State().Opens.load(); }

 private:
  struct TState {
    std::mutex Lock;
    std::condition_variable Wake;  // held openers: Released changed
    std::condition_variable Left;  // a held opener left
    std::string Folder;
    bool Released = false;
    bool OpensAfter = false;
    std::atomic<int> Holding{0};
    std::atomic<int> Opens{0};
  };
  // Never freed: a process may end while an opener still waits on it, and a
  // condition variable destroyed under a waiter holds the exit for good.
  static TState& State() {
    static TState* state = new TState;
    return *state;
  }

  static DIR* Open(const char* AName) {
    TState& state = State();
    std::unique_lock guard(state.Lock);
    if (state.Folder != AName) {
      guard.unlock();
      return ::opendir(AName);
    }
    ++state.Opens;
    ++state.Holding;
    state.Wake.wait(guard, [&] { return state.Released; });
    --state.Holding;
    state.Left.notify_all();
    if (state.OpensAfter) {
      guard.unlock();
      return ::opendir(AName);
    }
    errno = ENOTCONN;  // what a FUSE folder answers once its server has gone
    return nullptr;
  }

  std::optional<TWatchdog> FWatchdog;
};

}  // namespace iw::test
