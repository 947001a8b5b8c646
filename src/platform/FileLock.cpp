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
#include <sys/stat.h>
#include <unistd.h>

namespace iw {
namespace {

std::string WaitText(std::chrono::milliseconds AWait) {
  const auto ms = AWait.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " seconds" : std::to_string(ms) + " ms";
}

std::string FolderOf(const std::string& AFileName) {
  const size_t slash = AFileName.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : AFileName.substr(0, slash);
}

// The folder open as AFd is AFolder (by identity: another path to it counts).
bool IsFolder(int AFd, const std::string& AFolder) {
  struct stat own {};
  struct stat st {};
  return !AFolder.empty() && ::stat(AFolder.c_str(), &own) == 0 && ::fstat(AFd, &st) == 0 &&
         own.st_dev == st.st_dev && own.st_ino == st.st_ino;
}

// The lock file, made when missing; -1 when it cannot be had (another user's, a
// folder or a link under its name): the folder's lock does without it.
int OpenLockFile(const std::string& AName) {
  // Read and write: NFS locks a file for writing only through a descriptor open for writing.
  int fd = ::open(AName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EACCES) fd = ::open(AName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

}  // namespace

std::string TFileLock::LockFileName(const std::string& AFileName) { return NameBeside(AFileName, ".lock"); }

TFileLock::TFileLock(const std::string& AFileName, const std::string& AOwnFolder, std::chrono::milliseconds AWait,
                     const TLockWaiter& AWaiter) {
  FFolderFd = ::open(FolderOf(AFileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (FFolderFd < 0) {
    throw EFileError("\"" + AFileName + "\" cannot be locked against the program's other instances: its folder " +
                     "cannot be opened (" + std::strerror(errno) + "); it was not written");
  }
  if (IsFolder(FFolderFd, AOwnFolder)) FLockFileFd = OpenLockFile(LockFileName(AFileName));
  const auto deadline = std::chrono::steady_clock::now() + AWait;
  auto pause = std::chrono::milliseconds(2);
  // The folder first, then the lock file, in every instance: none holds the lock
  // file while it waits for the folder, so no two wait for each other.
  for (int* fd : {&FFolderFd, &FLockFileFd}) {
    while (*fd >= 0 && ::flock(*fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == EINTR) continue;
      if (error != EWOULDBLOCK) {  // a file system that cannot lock (ENOLCK, EOPNOTSUPP)
        ::close(*fd);
        *fd = -1;
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        Release();
        throw EFileError("\"" + AFileName + "\" is being written by another program, which held its lock for " +
                         WaitText(AWait) + "; it was not written");
      }
      const bool goOn = AWaiter ? AWaiter(pause) : (std::this_thread::sleep_for(pause), true);
      if (!goOn) {
        Release();
        throw EFileError("\"" + AFileName + "\" is being written by another program; the wait for it was ended " +
                         "and it was not written");
      }
      pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
  }
}

TFileLock::~TFileLock() { Release(); }

void TFileLock::Release() {
  // Closing frees the locks.
  if (FLockFileFd >= 0) ::close(FLockFileFd);
  if (FFolderFd >= 0) ::close(FFolderFd);
  FLockFileFd = -1;
  FFolderFd = -1;
}

}  // namespace iw
