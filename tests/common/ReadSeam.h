// Makes the reads of some files answer as a kernel file that hands out data only
// as it comes: at once with EAGAIN, as it does with O_NONBLOCK (the system log
// with nothing new), or never until the test lets go (a read that blocks, as on
// a file system that does not answer); or as one that never ends (lines of "x"
// for every read). Reads of every other file go to the system. Tests cannot use
// such a file itself: a read of /proc/kmsg takes its messages out of the system
// log.
//
// The seam stands in for the system's read of RegularFile.h; Pread stands in
// for a positioned read where a reader takes one (the archive reader's).
#pragma once

#include "common/Watchdog.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace iw::test {

class TReadSeam {
 public:
  enum class TMode { WouldWait, Hold, Endless };

  // AGiveUp, when not zero: held reads are let go by themselves after that long,
  // so that code that waits for a held reader fails its test instead of hanging it.
  TReadSeam(const std::string& AFileName, TMode AMode, std::chrono::seconds AGiveUp = {})
      : TReadSeam(std::vector<std::string>{AFileName}, AMode, AGiveUp) {}
  TReadSeam(const std::vector<std::string>& AFileNames, TMode AMode, std::chrono::seconds AGiveUp = {}) {
    std::vector<std::pair<dev_t, ino_t>> files;
    for (const std::string& name : AFileNames) {
      struct stat st {};
      if (::stat(name.c_str(), &st) != 0) throw std::runtime_error("no file for the read seam: " + name);
      files.emplace_back(st.st_dev, st.st_ino);
    }
    TState& state = State();
    {
      const std::lock_guard guard(state.Lock);
      state.Files = std::move(files);
      state.Mode = AMode;
      state.Released = false;
      state.Reads = 0;  // the state outlives each seam: its count starts with it
    }
    SetReadCallForTests(&Read);
    if (AGiveUp.count() > 0) FWatchdog.emplace(AGiveUp, [this] { Release(); });
  }
  ~TReadSeam() {
    FWatchdog.reset();
    Release();
    // A held reader leaves the read now; wait until it has, then give the system's read back.
    {
      std::unique_lock guard(State().Lock);
      State().Changed.wait(guard, [] { return State().Holding.load() == 0; });
    }
    SetReadCallForTests(nullptr);
    const std::lock_guard guard(State().Lock);
    State().Files.clear();
  }
  TReadSeam(const TReadSeam&) = delete;
  TReadSeam& operator=(const TReadSeam&) = delete;

  // Reads held in Hold mode return (with EAGAIN); later ones answer at once.
  void Release() {
    {
      const std::lock_guard guard(State().Lock);
      State().Released = true;
    }
    State().Wake.notify_all();
  }
  // Readers inside a held read right now.
  int Holding() const { return State().Holding.load(); }
  // Waits until ACount readers are inside a held read, at most ADeadline; whether they are.
  bool WaitUntilHolding(int ACount, std::chrono::seconds ADeadline = std::chrono::seconds(60)) const {
    std::unique_lock guard(State().Lock);
    return State().Changed.wait_for(guard, ADeadline, [&] { return State().Holding.load() == ACount; });
  }
  // Reads of the files so far.
  int Reads() const { return State().Reads.load(); }

  // A positioned read of the files as the seam answers it.
  static ssize_t Pread(int AFd, void* AData, size_t ACount, off_t AOffset) {
    if (!Seamed(AFd)) return ::pread(AFd, AData, ACount, AOffset);
    return Answer(AData, ACount);
  }

 private:
  struct TState {
    std::mutex Lock;
    std::condition_variable Wake;     // held readers: Released changed
    std::condition_variable Changed;  // waiters on Holding
    std::vector<std::pair<dev_t, ino_t>> Files;
    TMode Mode = TMode::WouldWait;
    bool Released = false;
    std::atomic<int> Holding{0};
    std::atomic<int> Reads{0};
  };
  // Never freed: a process may end while a reader still waits on it, and a
  // condition variable destroyed under a waiter holds the exit for good.
  static TState& State() {
    static TState* const state = new TState;
    return *state;
  }

  static bool Seamed(int AFd) {
    struct stat st {};
    if (::fstat(AFd, &st) != 0) return false;
    const std::lock_guard guard(State().Lock);
    const auto& files = State().Files;
    return std::find(files.begin(), files.end(), std::pair(st.st_dev, st.st_ino)) != files.end();
  }

  static ssize_t Read(int AFd, void* AData, size_t ACount) {
    if (!Seamed(AFd)) return ::read(AFd, AData, ACount);
    return Answer(AData, ACount);
  }

  static ssize_t Answer(void* AData, size_t ACount) {
    TState& state = State();
    ++state.Reads;
    std::unique_lock guard(state.Lock);
    if (state.Mode == TMode::Endless) {
      char* data = static_cast<char*>(AData);
      for (size_t i = 0; i < ACount; ++i) data[i] = i % 2 ? '\n' : 'x';
      return static_cast<ssize_t>(ACount);
    }
    if (state.Mode == TMode::Hold) {
      ++state.Holding;
      state.Changed.notify_all();
      state.Wake.wait(guard, [&] { return state.Released; });
      --state.Holding;
      state.Changed.notify_all();
    }
    errno = EAGAIN;
    return -1;
  }

  std::optional<TWatchdog> FWatchdog;
};

}  // namespace iw::test
