// One program at a time for a read-change-write of a shared file; see FileLock.h.
#include "platform/FileLock.h"

#include "platform/FileReplace.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace iw {
namespace {

std::string WaitText(std::chrono::milliseconds AWait) {
  const auto ms = AWait.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " seconds" : std::to_string(ms) + " ms";
}

}  // namespace

std::string TFileLock::LockFileName(const std::string& AFileName) { return NameBeside(AFileName, ".lock"); }

TFileLock::TFileLock(const std::string& AFileName, std::chrono::milliseconds AWait) {
  const std::string lockName = LockFileName(AFileName);
  // Read and write: NFS locks a file for writing only through a descriptor open for writing.
  FFd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (FFd < 0 && errno == EACCES) FFd = ::open(lockName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  std::string locked = lockName;
  if (FFd < 0 && (errno == EACCES || errno == EROFS || errno == ENOENT)) {
    // No lock file can be made: the file itself, when there is one (see FileLock.h).
    locked = AFileName;
    FFd = ::open(AFileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (FFd < 0) return;
  }
  if (FFd < 0) {
    throw EFileError("Cannot use the lock file \"" + lockName + "\": " + std::strerror(errno));
  }
  const auto deadline = std::chrono::steady_clock::now() + AWait;
  auto pause = std::chrono::milliseconds(2);
  for (;;) {
    if (::flock(FFd, LOCK_EX | LOCK_NB) == 0) return;
    const int error = errno;
    if (error != EWOULDBLOCK && error != EINTR) {
      // A file system that cannot lock (ENOLCK, EOPNOTSUPP): the file is written
      // as it was before there were locks, not refused.
      ::close(FFd);
      FFd = -1;
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(FFd);
      throw EFileError("\"" + AFileName + "\" is being written by another program, which held \"" + locked +
                       "\" for " + WaitText(AWait) + "; it was not written");
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

TFileLock::~TFileLock() {
  if (FFd >= 0) ::close(FFd);  // frees the lock
}

}  // namespace iw
