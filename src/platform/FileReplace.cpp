// Writing a whole file's new contents so that it stays the same file; see FileReplace.h.
#include "platform/FileReplace.h"

#include "platform/TextFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace iw {
namespace {

std::string Describe(const std::string& AFileName, int AError) {
  return "Cannot write file \"" + AFileName + "\": " + std::strerror(AError);
}

[[noreturn]] void Fail(const std::string& AFileName, int AError) { throw EFileError(Describe(AFileName, AError)); }

// Closes a descriptor on every way out.
class TFd {
 public:
  explicit TFd(int AFd = -1) : FFd(AFd) {}
  ~TFd() { Close(); }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }
  // 0, or the errno of a failed close (a late write error on some file systems).
  int Close() {
    if (FFd < 0) return 0;
    const int result = ::close(FFd);
    FFd = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int FFd;
};

// A fresh file beside AFileName made by this call: a new name opened exclusively,
// so a file or link planted there is never written through.
int CreateBeside(const std::string& AFileName, const char* ATag, unsigned AMode, std::string& AName) {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt =
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const unsigned n = counter.fetch_add(1) * 2654435761u ^ salt;
    AName = AFileName + ATag + std::to_string(::getpid()) + "." + std::to_string(n);
    const int fd = ::open(AName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, AMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// 0 or errno.
int WriteAll(int AFd, std::string_view ABytes, off_t AOffset) {
  size_t done = 0;
  while (done < ABytes.size()) {
    const ssize_t n = ::pwrite(AFd, ABytes.data() + done, ABytes.size() - done, AOffset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

int ReadAll(int AFd, std::string& ABytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(AFd, buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    ABytes.append(buffer, static_cast<size_t>(n));
  }
}

int SyncIf(int AFd, TWriteSync ASync) { return ASync == TWriteSync::wsNoSync || ::fsync(AFd) == 0 ? 0 : errno; }

// The file that AFileName names in the end: symbolic links followed, each one
// relative to its own folder. A link to nowhere gives the name it points at.
std::string FinalTarget(const std::string& AFileName) {
  std::string name = AFileName;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(name.c_str(), target, sizeof target - 1);
    if (n < 0) Fail(AFileName, errno);
    const std::string link(target, static_cast<size_t>(n));
    const size_t slash = name.rfind('/');
    name = link.starts_with('/') || slash == std::string::npos ? link : name.substr(0, slash + 1) + link;
  }
  Fail(AFileName, ELOOP);
}

// Temporary file, then rename. False (nothing changed) when the new file cannot
// take AOld's owner (unless not AKeepOwner), group and mode, or when the disk has
// no room for the copy; AOld null: a new file.
bool ReplaceByRename(const std::string& ATarget, const std::string& AShown, std::string_view ABytes, TWriteSync ASync,
                     const struct stat* AOld, unsigned ANewFileMode, bool AKeepOwner = true) {
  std::string temp;
  TFd fd(CreateBeside(ATarget, ".iwtmp.", AOld ? 0600 : ANewFileMode, temp));
  if (fd.Get() < 0) {
    if (!AOld) Fail(AShown, errno);
    return false;  // a folder we may not add to: the file itself may still be writable
  }
  const auto drop = [&] { ::unlink(temp.c_str()); };
  if (AOld) {
    struct stat now {};
    const bool owned = !AKeepOwner || (::fstat(fd.Get(), &now) == 0 &&
                                       ((now.st_uid == AOld->st_uid && now.st_gid == AOld->st_gid) ||
                                        ::fchown(fd.Get(), AOld->st_uid, AOld->st_gid) == 0));
    // After the owner: a change of owner clears the set-user-ID bit.
    if (!owned || ::fchmod(fd.Get(), AOld->st_mode & 07777) != 0) {
      drop();
      return false;
    }
  }
  int error = WriteAll(fd.Get(), ABytes, 0);
  if (error == 0) error = SyncIf(fd.Get(), ASync);
  if (const int closed = fd.Close(); error == 0) error = closed;
  if (error == 0 && ::rename(temp.c_str(), ATarget.c_str()) != 0) error = errno;
  if (error != 0) {
    drop();
    // A disk too full for a second copy may still take the new text in place,
    // where only its growth needs room.
    if (AOld && AKeepOwner && (error == ENOSPC || error == EDQUOT)) return false;
    Fail(AShown, error);
  }
  return true;
}

// Writes ABytes over the open file's AOld bytes and cuts it to size; 0 or errno.
int Overwrite(int AFd, std::string_view AOld, std::string_view ABytes, TWriteSync ASync) {
  // Reserving the space first makes a full disk or a file-size limit fail
  // before a byte of the file changed (where the file system can reserve).
  if (ABytes.size() > AOld.size() &&
      ::fallocate(AFd, 0, 0, static_cast<off_t>(ABytes.size())) != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
    const int error = errno;
    if (::ftruncate(AFd, static_cast<off_t>(AOld.size())) != 0) return errno;
    return error;
  }
  if (const int error = WriteAll(AFd, ABytes, 0)) return error;
  if (::ftruncate(AFd, static_cast<off_t>(ABytes.size())) != 0) return errno;
  return SyncIf(AFd, ASync);
}

// False (nothing changed) when the file cannot be opened for writing although
// the user may write it: a program running from it (ETXTBSY).
bool ReplaceInPlace(const std::string& ATarget, const std::string& AShown, std::string_view ABytes, TWriteSync ASync,
                    const struct stat& AOld) {
  TFd fd(::open(ATarget.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
  if (fd.Get() < 0 && errno == ETXTBSY) return false;
  if (fd.Get() < 0) Fail(AShown, errno);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) Fail(AShown, errno);
  if (st.st_dev != AOld.st_dev || st.st_ino != AOld.st_ino) Fail(AShown, EAGAIN);  // replaced meanwhile
  std::string old;
  if (const int error = ReadAll(fd.Get(), old)) Fail(AShown, error);
  // The backup copy keeps the old text through a crash; without room or rights
  // for it (a read-only folder, a full disk) the copy in memory still serves
  // every failure short of a crash. Readable by the saver only.
  std::string backup;
  {
    TFd copy(CreateBeside(ATarget, ".iwbak.", 0600, backup));
    const bool made = copy.Get() >= 0;
    int error = made ? WriteAll(copy.Get(), old, 0) : errno;
    if (error == 0) error = SyncIf(copy.Get(), ASync);
    if (const int closed = copy.Close(); error == 0) error = closed;
    if (error != 0) {
      if (made) ::unlink(backup.c_str());
      backup.clear();
    }
  }
  const int error = Overwrite(fd.Get(), old, ABytes, ASync);
  if (error == 0) {
    if (const int closed = fd.Close()) {
      // A late write error: whether the new text reached the disk is not known,
      // so the backup stays, and the message names it.
      std::string message = Describe(AShown, closed);
      if (!backup.empty()) message += "; the old text is kept in \"" + backup + "\"";
      throw EFileError(message);
    }
    if (!backup.empty()) ::unlink(backup.c_str());
    return true;
  }
  std::string message = Describe(AShown, error);
  if (WriteAll(fd.Get(), old, 0) == 0 && ::ftruncate(fd.Get(), static_cast<off_t>(old.size())) == 0 &&
      SyncIf(fd.Get(), ASync) == 0) {
    if (!backup.empty()) ::unlink(backup.c_str());
  } else if (!backup.empty()) {
    message += "; the old text is kept in \"" + backup + "\"";
  }
  throw EFileError(message);
}

}  // namespace

std::string OwnerText(unsigned AOwner, unsigned AGroup) {
  const struct passwd* user = ::getpwuid(AOwner);
  const struct group* group = ::getgrgid(AGroup);
  return (user ? std::string(user->pw_name) : std::to_string(AOwner)) + ":" +
         (group ? std::string(group->gr_name) : std::to_string(AGroup));
}

TReplaceOutcome ReplaceFileBytes(const std::string& AFileName, std::string_view ABytes, TWriteSync ASync,
                                 unsigned ANewFileMode) {
  const std::string target = FinalTarget(AFileName);
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0) {
    if (errno != ENOENT) Fail(AFileName, errno);
    ReplaceByRename(target, AFileName, ABytes, ASync, nullptr, ANewFileMode);
    return {};
  }
  if (!S_ISREG(old.st_mode)) throw EFileError("Cannot write file \"" + AFileName + "\": it is not a regular file");
  // A file the user may not write stays as it is, even where the folder would
  // let a new file take its place.
  if (::access(target.c_str(), W_OK) != 0 && errno != ETXTBSY) Fail(AFileName, errno);
  if (old.st_nlink == 1 && ReplaceByRename(target, AFileName, ABytes, ASync, &old, ANewFileMode)) return {};
  TReplaceOutcome outcome;
  outcome.InPlace = ReplaceInPlace(target, AFileName, ABytes, ASync, old);
  if (outcome.InPlace) return outcome;
  // Neither way keeps the owner: a new file takes the old one's place and mode,
  // and the caller tells the user whose file it is now.
  if (old.st_nlink != 1 || !ReplaceByRename(target, AFileName, ABytes, ASync, &old, ANewFileMode, false))
    Fail(AFileName, ETXTBSY);
  struct stat now {};
  if (::stat(target.c_str(), &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
    outcome.OwnerChanged = true;
    outcome.OldOwner = old.st_uid;
    outcome.OldGroup = old.st_gid;
    outcome.NewOwner = now.st_uid;
    outcome.NewGroup = now.st_gid;
  }
  return outcome;
}

}  // namespace iw
