// Makes the reads of one file answer as a kernel file that hands out data only as
// it comes: at once with EAGAIN, as it does with O_NONBLOCK (the system log with
// nothing new), or never until the test lets go (a read that blocks); or as one
// that never ends (lines of "x" for every read). Reads of every other file go to
// the system. Tests cannot use such a file itself: a read of /proc/kmsg takes its
// messages out of the system log.
#pragma once

#include "platform/RegularFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace iw::test {

class TReadSeam {
 public:
  enum class TMode { WouldWait, Hold, Endless };

  TReadSeam(const std::string& AFileName, TMode AMode) {
    struct stat st {};
    if (::stat(AFileName.c_str(), &st) != 0) throw std::runtime_error("no file for the read seam");
    State().Device = st.st_dev;
    State().Inode = st.st_ino;
    State().Mode = AMode;
    State().Released = false;
    SetReadCallForTests(&Read);
  }
  ~TReadSeam() {
    Release();
    // A held reader leaves the read now; wait until it has, then give the system's read back.
    while (State().Holding.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SetReadCallForTests(nullptr);
    State().Inode = 0;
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
  // Reads of the file so far.
  int Reads() const { return State().Reads.load(); }

 private:
  struct TState {
    std::atomic<dev_t> Device{0};
    std::atomic<ino_t> Inode{0};
    std::atomic<TMode> Mode{TMode::WouldWait};
    std::atomic<int> Holding{0};
    std::atomic<int> Reads{0};
    std::mutex Lock;
    std::condition_variable Wake;
    bool Released = false;
  };
  static TState& State() {
    static TState state;
    return state;
  }

  static ssize_t Read(int AFd, void* AData, size_t ACount) {
    TState& state = State();
    struct stat st {};
    if (::fstat(AFd, &st) != 0 || st.st_ino != state.Inode.load() || st.st_dev != state.Device.load())
      return ::read(AFd, AData, ACount);
    ++state.Reads;
    if (state.Mode.load() == TMode::Endless) {
      char* data = static_cast<char*>(AData);
      for (size_t i = 0; i < ACount; ++i) data[i] = i % 2 ? '\n' : 'x';
      return static_cast<ssize_t>(ACount);
    }
    if (state.Mode.load() == TMode::Hold) {
      ++state.Holding;
      std::unique_lock guard(state.Lock);
      state.Wake.wait(guard, [&] { return state.Released; });
      --state.Holding;
    }
    errno = EAGAIN;
    return -1;
  }
};

}  // namespace iw::test
