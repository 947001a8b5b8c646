// Writing a whole file's new contents so that it stays the same file; see FileReplace.h.
#include "platform/FileReplace.h"

#include "platform/TextFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace iw {
namespace {

constexpr std::string_view TempTag = ".iwtmp.";
constexpr std::string_view BackupTag = ".iwbak.";
// What follows a tag: "<pid>.<n>", ten digits at most and sixteen hex digits.
constexpr size_t UniqueDigits = 27;
// A temporary file that nobody holds and that has not changed for this long was
// left by a save cut short. A save in progress writes or holds its file.
constexpr time_t LeftoverAge = 10 * 60;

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
  void Reset(int AFd) {
    Close();
    FFd = AFd;
  }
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

std::string FolderOf(const std::string& AFileName) {
  const size_t slash = AFileName.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : AFileName.substr(0, slash);
}

// 0 or errno.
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

// The check that ends a name of ours: FNV-1a of the name up to it, begun with
// a phrase of our own.
uint32_t NameCheck(std::string_view AName) {
  uint32_t hash = 2166136261u;
  for (const std::string_view part : {std::string_view("inkweaver saves: "), AName}) {
    for (const char c : part) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return hash;
}

std::string Hex8(uint32_t AValue) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", AValue);
  return text;
}

// ABase (a name ending in a tag) followed by "<pid>.<n>", new at every call:
// <n> is eight hex digits that differ from call to call, then eight of the
// check of the file's name up to them, so that a name a user gave is never
// taken for one of ours (IsTempName).
std::string UniqueName(const std::string& ABase) {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt =
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  const unsigned n = counter.fetch_add(1) * 2654435761u ^ salt;
  const std::string name = ABase + std::to_string(::getpid()) + "." + Hex8(n);
  const size_t slash = name.rfind('/');
  return name + Hex8(NameCheck(std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1)));
}

// The bits of AMode (0777) for a file in another group than the one AMode was
// meant for (ASameGroup false): that group gets no more than everybody.
unsigned NoWiderBits(unsigned AMode, bool ASameGroup) {
  return ASameGroup ? AMode : (AMode & 0707) | (AMode & ((AMode & 07) << 3));
}

// Makes AName (exclusively: a file or link planted there is never written
// through) for a copy of the file AOriginal describes: -1 with errno, or the
// descriptor, open for writing, of an empty file that has the original's owner
// and group where this process may give them and the mode CopyMode gives for
// the group it has. It is made without the group's bits, which wait for the
// group they are meant for, so that it is never readable by more than the
// original (someone who opens it in the meantime keeps what they opened).
int OpenCopy(const std::string& AName, const struct stat& AOriginal) {
  const unsigned safe = CopyMode(AOriginal.st_mode, false);
  const int fd = ::open(AName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, safe);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fd;  // stays as made: narrower, never wider
  if ((st.st_uid != AOriginal.st_uid || st.st_gid != AOriginal.st_gid) &&
      ::fchown(fd, AOriginal.st_uid, AOriginal.st_gid) != 0 && st.st_gid != AOriginal.st_gid)
    ::fchown(fd, static_cast<uid_t>(-1), AOriginal.st_gid);  // a member of the group may give it that
  if (::fstat(fd, &st) != 0) return fd;
  // Exactly the original's bits, whatever the umask took at the open: a copy the
  // user could not read where they read the original would not serve.
  const unsigned mode = CopyMode(AOriginal.st_mode, st.st_gid == AOriginal.st_gid);
  if ((st.st_mode & 07777) != mode) ::fchmod(fd, mode);
  return fd;
}

// A fresh file beside AFileName made by this call: a new name opened exclusively,
// so a file or link planted there is never written through. Locked while open.
// A copy of the file ACopyOf describes is made as OpenCopy makes it, any other
// file with the mode AMode.
int CreateBeside(const std::string& AFileName, std::string_view ATag, unsigned AMode, std::string& AName,
                 const struct stat* ACopyOf = nullptr) {
  const std::string base = NameBeside(AFileName, ATag, UniqueDigits);
  for (int attempt = 0; attempt < 100; ++attempt) {
    AName = UniqueName(base);
    const int fd = ACopyOf ? OpenCopy(AName, *ACopyOf)
                           : ::open(AName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, AMode);
    if (fd >= 0) ::flock(fd, LOCK_EX);  // a new file: nobody else holds it
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// "<name>.iwtmp.<pid>.<n>" as UniqueName makes it, its check right: a
// temporary file of ours.
bool IsTempName(std::string_view AName) {
  const size_t tag = AName.rfind(TempTag);
  if (tag == std::string_view::npos || tag == 0) return false;
  const std::string_view rest = AName.substr(tag + TempTag.size());
  const size_t dot = rest.find('.');
  if (dot == std::string_view::npos || dot == 0 || rest.size() - dot - 1 != 16) return false;
  if (rest.substr(0, dot).find_first_not_of("0123456789") != std::string_view::npos) return false;
  const std::string_view hex = rest.substr(dot + 1);
  if (hex.find_first_not_of("0123456789abcdef") != std::string_view::npos) return false;
  return Hex8(NameCheck(AName.substr(0, AName.size() - 8))) == hex.substr(8);
}

// Whether a process other than this one, or this one through a descriptor
// other than AOwnFd, has the file AFile open or mapped, as far as /proc shows
// (the processes of other users may be hidden). True when /proc cannot be read
// at all: then nothing shows that nobody holds it.
bool OpenElsewhere(const struct stat& AFile, int AOwnFd) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return true;
  const std::string self = std::to_string(::getpid());
  bool found = false, seen = false;
  while (const struct dirent* process = ::readdir(proc)) {
    const std::string_view pid = process->d_name;
    if (found || pid.find_first_not_of("0123456789") != std::string_view::npos) continue;
    const std::string base = "/proc/" + std::string(pid);
    if (DIR* fds = ::opendir((base + "/fd").c_str())) {
      seen = true;
      while (const struct dirent* fd = ::readdir(fds)) {
        if (fd->d_name[0] == '.' || (pid == self && std::to_string(AOwnFd) == fd->d_name)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(fds), fd->d_name, &st, 0) == 0 && st.st_dev == AFile.st_dev &&
            st.st_ino == AFile.st_ino) {
          found = true;
          break;
        }
      }
      ::closedir(fds);
    }
    // A mapping outlives the descriptor it was made through.
    std::string maps;
    const TFd mapsFd(found ? -1 : ::open((base + "/maps").c_str(), O_RDONLY | O_CLOEXEC));
    if (mapsFd.Get() >= 0 && ReadAll(mapsFd.Get(), maps) == 0) {
      const std::string inode = " " + std::to_string(AFile.st_ino) + " ";
      for (size_t at = maps.find(inode); !found && at != std::string::npos; at = maps.find(inode, at + 1)) {
        const size_t line = maps.rfind('\n', at) + 1;  // npos + 1 == 0 on the first line
        unsigned long major = 0, minor = 0;
        char dev[32] = {};
        if (std::sscanf(maps.c_str() + line, "%*s %*s %*s %31s", dev) == 1 &&
            std::sscanf(dev, "%lx:%lx", &major, &minor) == 2)
          found = ::makedev(major, minor) == AFile.st_dev;
      }
    }
  }
  ::closedir(proc);
  return found || !seen;
}

// Whether a record lock of any kind (POSIX, or open file description) is held
// on the open file AFd by anyone, also another machine's where the file system
// shares them.
bool RecordLocked(int AFd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(AFd, F_OFD_GETLK, &lock) != 0) {
    lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(AFd, F_GETLK, &lock) != 0) return true;
  }
  return lock.l_type != F_UNLCK;
}

// Removes what saves cut short left in AFolder (see FileReplace.h): files with
// a name only we make (IsTempName), regular files of this user with one link,
// that have not changed for LeftoverAge and that nobody holds (no flock, no
// record lock, open or mapped by no process that /proc shows). Anything else
// that looks like one stays. Looked for once per folder and run.
void RemoveLeftovers(const std::string& AFolder) {
  {
    // By name: a folder's number may be a removed folder's.
    static std::mutex lock;
    static std::set<std::string> seen;
    const std::lock_guard guard(lock);
    if (!seen.insert(AFolder).second) return;
  }
  DIR* dir = ::opendir(AFolder.c_str());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  const time_t before = ::time(nullptr) - LeftoverAge;
  while (const struct dirent* entry = ::readdir(dir)) {
    if (!IsTempName(entry->d_name)) continue;
    TFd fd(::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {}, named {};
    if (fd.Get() >= 0 && ::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        st.st_nlink == 1 && st.st_mtime < before && ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 &&
        !RecordLocked(fd.Get()) && !OpenElsewhere(st, fd.Get()) &&
        ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev &&
        named.st_ino == st.st_ino)
      ::unlinkat(dirFd, entry->d_name, 0);
  }
  ::closedir(dir);
}

// The new file of a replacement by rename, locked while it is open. Without a
// name (O_TMPFILE) until Link gives it one just before the rename, so that a
// save killed meanwhile leaves nothing; where the file system cannot make such
// files, named from the start.
class TNewFile {
 public:
  // False with errno when no file can be made beside ATarget.
  bool Open(const std::string& ATarget, unsigned AMode) {
    // Linking an unnamed file needs its /proc entry (linkat with AT_EMPTY_PATH
    // would need a privilege).
    static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
    if (procFds) {
      FFd.Reset(::open(FolderOf(ATarget).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, AMode));
      if (FFd.Get() >= 0) {
        ::flock(FFd.Get(), LOCK_EX);
        return true;
      }
      if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    }
    FFd.Reset(CreateBeside(ATarget, TempTag, AMode, FName));
    if (FFd.Get() < 0) FName.clear();
    return FFd.Get() >= 0;
  }
  int Fd() const { return FFd.Get(); }
  // Gives the file a name of ours beside ATarget, when it has none; 0 or errno.
  int Link(const std::string& ATarget) {
    if (!FName.empty()) return 0;
    const std::string base = NameBeside(ATarget, TempTag, UniqueDigits);
    const std::string self = "/proc/self/fd/" + std::to_string(FFd.Get());
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = UniqueName(base);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        FName = name;
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }
  int Close() { return FFd.Close(); }
  const std::string& Name() const { return FName; }
  // Removes the name, if it has one (an unnamed file goes with its descriptor).
  void Drop() {
    if (!FName.empty()) ::unlink(FName.c_str());
    FName.clear();
  }

 private:
  TFd FFd;
  std::string FName;
};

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

int SyncIf(int AFd, TWriteSync ASync) { return ASync == TWriteSync::wsNoSync || ::fsync(AFd) == 0 ? 0 : errno; }

// Sets AMode (07777 bits) again after the last write: writing cleared the
// set-user-ID and set-group-ID bits of a user without the right to keep them.
// The bits this user may not set are returned: all of them for another user's
// file; for a user outside the file's group, the set-group-ID bit, which the
// system then leaves off without an error. The rest of the mode stands.
unsigned RestoreMode(int AFd, unsigned AMode) {
  struct stat now {};
  if (::fstat(AFd, &now) != 0 || (now.st_mode & 07777) == AMode) return 0;
  if (::fchmod(AFd, AMode) != 0) return AMode & ~now.st_mode & 07777;
  if (::fstat(AFd, &now) != 0) return 0;
  return AMode & ~now.st_mode & 06000;
}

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
// no room for the copy; AOld null: a new file. AModeBitsLost: see RestoreMode,
// and the set-user-ID and set-group-ID bits of a file whose owner or group changed.
bool ReplaceByRename(const std::string& ATarget, const std::string& AShown, std::string_view ABytes, TWriteSync ASync,
                     const struct stat* AOld, unsigned ANewFileMode, unsigned& AModeBitsLost,
                     bool AKeepOwner = true) {
  TNewFile file;
  if (!file.Open(ATarget, AOld ? 0600 : ANewFileMode)) {
    if (!AOld) Fail(AShown, errno);
    return false;  // a folder we may not add to: the file itself may still be writable
  }
  unsigned mode = 0, dropped = 0;
  if (AOld) {
    struct stat now {};
    const bool known = ::fstat(file.Fd(), &now) == 0;
    const bool owned = known && ((now.st_uid == AOld->st_uid && now.st_gid == AOld->st_gid) ||
                                 (AKeepOwner && ::fchown(file.Fd(), AOld->st_uid, AOld->st_gid) == 0));
    // A file that must take another owner keeps its group where the saver may
    // give it (a member of the group); in another group, that group gets no more
    // than everybody, as it could not read the file before.
    const bool sameGroup = owned || (!AKeepOwner && known && (now.st_gid == AOld->st_gid ||
                                               ::fchown(file.Fd(), static_cast<uid_t>(-1), AOld->st_gid) == 0));
    // The set-user-ID and set-group-ID bits make a program run as its owner and
    // group: a file that takes another owner or group does not take them (else a
    // root program saved by a user of its group would run as that user, and the
    // group could change it).
    mode = owned ? AOld->st_mode & 07777 : (AOld->st_mode & 01000) | NoWiderBits(AOld->st_mode & 0777, sameGroup);
    dropped = AOld->st_mode & ~mode & 06000;
    // After the owner: a change of owner clears the set-user-ID bit.
    if ((AKeepOwner && !owned) || ::fchmod(file.Fd(), mode) != 0) {
      file.Drop();
      return false;
    }
  }
  int error = WriteAll(file.Fd(), ABytes, 0);
  // The write cleared the bits the fchmod above gave; whoever could give them can
  // give them again (a user outside the file's group never had the set-group-ID bit).
  const unsigned lost = error == 0 && AOld ? dropped | RestoreMode(file.Fd(), mode) : 0;
  if (error == 0) error = SyncIf(file.Fd(), ASync);
  if (error == 0) error = file.Link(ATarget);
  if (const int closed = file.Close(); error == 0) error = closed;
  if (error == 0 && ::rename(file.Name().c_str(), ATarget.c_str()) != 0) error = errno;
  if (error == 0) AModeBitsLost = lost;
  if (error != 0) {
    file.Drop();
    // A disk too full for a second copy may still take the new text in place,
    // where only its growth needs room.
    if (AOld && AKeepOwner && (error == ENOSPC || error == EDQUOT)) return false;
    Fail(AShown, error);
  }
  return true;
}

// Writes ABytes over the open file's AOld bytes and cuts it to size, then sets
// the old mode again; 0 or errno.
int Overwrite(int AFd, std::string_view AOld, std::string_view ABytes, TWriteSync ASync, const struct stat& AMode,
              unsigned& AModeBitsLost) {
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
  AModeBitsLost = RestoreMode(AFd, AMode.st_mode & 07777);
  return SyncIf(AFd, ASync);
}

// False (nothing changed) when the file cannot be opened for writing although
// the user may write it: a program running from it (ETXTBSY).
bool ReplaceInPlace(const std::string& ATarget, const std::string& AShown, std::string_view ABytes, TWriteSync ASync,
                    const struct stat& AOld, TReplaceOutcome& AOutcome) {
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
  // every failure short of a crash. The file's owner may read it where the saver
  // may give it them; nobody who may not read the file may read it.
  std::string backup;
  {
    TFd copy(CreateBeside(ATarget, BackupTag, 0, backup, &st));
    const bool made = copy.Get() >= 0;
    int error = made ? WriteAll(copy.Get(), old, 0) : errno;
    if (error == 0) error = SyncIf(copy.Get(), ASync);
    if (const int closed = copy.Close(); error == 0) error = closed;
    if (error != 0) {
      if (made) ::unlink(backup.c_str());
      backup.clear();
    }
  }
  const int error = Overwrite(fd.Get(), old, ABytes, ASync, AOld, AOutcome.ModeBitsLost);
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
  const bool restored =
      WriteAll(fd.Get(), old, 0) == 0 && ::ftruncate(fd.Get(), static_cast<off_t>(old.size())) == 0;
  if (restored) RestoreMode(fd.Get(), AOld.st_mode & 07777);
  if (restored && SyncIf(fd.Get(), ASync) == 0) {
    if (!backup.empty()) ::unlink(backup.c_str());
  } else if (!backup.empty()) {
    message += "; the old text is kept in \"" + backup + "\"";
  }
  throw EFileError(message);
}

}  // namespace

std::string TemporaryNameBeside(const std::string& AFileName) {
  return UniqueName(NameBeside(AFileName, TempTag, UniqueDigits));
}

std::string_view CutName(std::string_view AName, size_t AMax) {
  if (AName.size() <= AMax) return AName;
  size_t end = AMax;
  while (end > 0 && (static_cast<unsigned char>(AName[end]) & 0xC0) == 0x80) --end;
  return AName.substr(0, end);
}

size_t LongestName(const std::string& AFolder) {
  const long longest = ::pathconf(AFolder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<size_t>(longest) : NAME_MAX;
}

std::string NameBeside(const std::string& AFileName, std::string_view ASuffix, size_t AReserve) {
  const size_t slash = AFileName.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t longest = LongestName(FolderOf(AFileName));
  const size_t room = longest > ASuffix.size() + AReserve ? longest - ASuffix.size() - AReserve : 0;
  std::string name = AFileName.substr(0, start);
  name += CutName(std::string_view(AFileName).substr(start), room);
  name += ASuffix;
  return name;
}

std::string OwnerText(unsigned AOwner, unsigned AGroup) {
  const struct passwd* user = ::getpwuid(AOwner);
  const struct group* group = ::getgrgid(AGroup);
  return (user ? std::string(user->pw_name) : std::to_string(AOwner)) + ":" +
         (group ? std::string(group->gr_name) : std::to_string(AGroup));
}

TReplaceOutcome ReplaceFileBytes(const std::string& AFileName, std::string_view ABytes, TWriteSync ASync,
                                 unsigned ANewFileMode) {
  const std::string target = FinalTarget(AFileName);
  RemoveLeftovers(FolderOf(target));
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0) {
    if (errno != ENOENT) Fail(AFileName, errno);
    unsigned none = 0;
    ReplaceByRename(target, AFileName, ABytes, ASync, nullptr, ANewFileMode, none);
    return {};
  }
  if (!S_ISREG(old.st_mode)) throw EFileError("Cannot write file \"" + AFileName + "\": it is not a regular file");
  // A file the user may not write stays as it is, even where the folder would
  // let a new file take its place.
  if (::access(target.c_str(), W_OK) != 0 && errno != ETXTBSY) Fail(AFileName, errno);
  TReplaceOutcome outcome;
  if (old.st_nlink == 1 && ReplaceByRename(target, AFileName, ABytes, ASync, &old, ANewFileMode, outcome.ModeBitsLost))
    return outcome;
  outcome.InPlace = ReplaceInPlace(target, AFileName, ABytes, ASync, old, outcome);
  if (outcome.InPlace) return outcome;
  // Neither way keeps the owner: a new file takes the old one's place and mode,
  // and the caller tells the user whose file it is now.
  if (old.st_nlink != 1 ||
      !ReplaceByRename(target, AFileName, ABytes, ASync, &old, ANewFileMode, outcome.ModeBitsLost, false))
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

unsigned CopyMode(unsigned AMode, bool ASameGroup) { return NoWiderBits(AMode & 0666, ASameGroup); }

bool WriteNewFile(const std::string& AFileName, std::string_view ABytes, const std::string& ACopyOf) {
  struct stat original {};
  if (::stat(ACopyOf.c_str(), &original) != 0) {
    original = {};
    original.st_mode = 0600;
    original.st_uid = ::geteuid();
    original.st_gid = ::getegid();
  }
  TFd fd(OpenCopy(AFileName, original));
  if (fd.Get() < 0) {
    if (errno == EEXIST) return false;
    Fail(AFileName, errno);
  }
  int error = WriteAll(fd.Get(), ABytes, 0);
  if (error == 0) error = SyncIf(fd.Get(), TWriteSync::wsSync);
  if (error == 0) error = fd.Close();
  if (error != 0) {
    fd.Close();
    ::unlink(AFileName.c_str());
    Fail(AFileName, error);
  }
  return true;
}

}  // namespace iw
