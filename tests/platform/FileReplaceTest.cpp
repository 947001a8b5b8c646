// Whole-file replacement: names up to the longest a folder takes (one byte and
// multi-byte characters), the temporary and backup names made beside them, and
// what a save cut short leaves behind.
#include "platform/FileReplace.h"
#include "common/TempFolder.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace iw;
using iw::test::TTempFolder;

namespace {

// Every name made in a folder while it is watched.
class TMadeNames {
 public:
  explicit TMadeNames(const std::string& AFolder) : FFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    ::inotify_add_watch(FFd, AFolder.c_str(), IN_CREATE | IN_MOVED_TO);
  }
  ~TMadeNames() { ::close(FFd); }
  std::vector<std::string> Take() {
    std::vector<std::string> names;
    alignas(struct inotify_event) char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(FFd, buffer, sizeof buffer);
      if (n <= 0) return names;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
        if (event->len > 0) names.emplace_back(event->name);
        at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
      }
    }
  }

 private:
  int FFd;
};

bool IsUtf8(const std::string& AText) {
  for (size_t i = 0; i < AText.size();) {
    const auto lead = static_cast<unsigned char>(AText[i]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > AText.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(AText[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

std::set<std::string> Entries(const std::string& AFolder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(AFolder)) names.insert(entry.path().filename().string());
  return names;
}

// Stops the child AChild again and again until AState holds while it is
// stopped, then kills it; whether AState was caught before a generous deadline.
// (The child repeats what it does, so the state comes round again and again.)
bool KillWhen(pid_t AChild, const std::function<bool()>& AState) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool caught = false;
  while (!caught && std::chrono::steady_clock::now() < giveUp) {
    ::kill(AChild, SIGSTOP);
    ::waitpid(AChild, nullptr, WUNTRACED);
    caught = AState();
    if (!caught) {
      ::kill(AChild, SIGCONT);
      std::this_thread::yield();  // lets it go on
    }
  }
  ::kill(AChild, SIGKILL);
  ::waitpid(AChild, nullptr, 0);
  return caught;
}

// A name of ABytes bytes: ALetter repeated, then one-byte letters to the exact length.
std::string NameOf(size_t ABytes, const std::string& ALetter) {
  std::string name;
  while (name.size() + ALetter.size() <= ABytes - 4) name += ALetter;
  while (name.size() < ABytes - 4) name += 'x';
  return name + ".pas";
}

}  // namespace

// Names of 236 to 255 bytes: a new file, the same file saved again (replaced by
// rename) and saved with a second link (written in place, its backup beside it)
// all succeed; every name the saves make fits, is cut on a character boundary
// and goes again.
TEST(FileReplace, LongNamesSaveWithTemporaryAndBackupNamesThatFit) {
  for (const std::string letter : {"a", "\xC3\xA4", "\xE5\x87\xA6", "\xF0\x9F\x98\x80"}) {
    for (size_t bytes = 236; bytes <= 255; ++bytes) {
      TTempFolder temp;
      const std::string name = NameOf(bytes, letter);
      ASSERT_EQ(name.size(), bytes);
      const std::string file = temp.Path(name);
      SCOPED_TRACE(name);
      TMadeNames made(temp.Path());
      ASSERT_NO_THROW(ReplaceFileBytes(file, "new file\n", TWriteSync::wsNoSync));
      ASSERT_NO_THROW(ReplaceFileBytes(file, "replaced\n", TWriteSync::wsNoSync));
      ASSERT_EQ(::link(file.c_str(), temp.Path("second").c_str()), 0);
      const TReplaceOutcome outcome = ReplaceFileBytes(file, "in place\n", TWriteSync::wsNoSync);
      EXPECT_TRUE(outcome.InPlace);
      EXPECT_EQ(ReadFileBytes(temp.Path("second")), "in place\n");
      bool backup = false;
      for (const std::string& madeName : made.Take()) {
        if (madeName == name || madeName == "second") continue;
        EXPECT_LE(madeName.size(), 255u) << madeName;
        EXPECT_TRUE(IsUtf8(madeName)) << madeName;
        backup = backup || madeName.find(".iwbak.") != std::string::npos;
      }
      EXPECT_TRUE(backup) << "the in-place save made no backup";
      EXPECT_EQ(Entries(temp.Path()), (std::set<std::string>{name, "second"}));
    }
  }
}

// Another process that holds files until it is destroyed: one open, one under
// a POSIX lock, one mapped (its descriptor closed).
class THolder {
 public:
  THolder(const std::string& AOpen, const std::string& ALocked, const std::string& AMapped) {
    int ready[2], done[2];
    if (::pipe(ready) != 0 || ::pipe(done) != 0) return;
    FPid = ::fork();
    if (FPid == 0) {
      ::close(ready[0]);
      ::close(done[1]);
      const int open = ::open(AOpen.c_str(), O_RDONLY);
      const int locked = ::open(ALocked.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      const int mapped = ::open(AMapped.c_str(), O_RDONLY);
      const bool map = mapped >= 0 && ::mmap(nullptr, 1000, PROT_READ, MAP_SHARED, mapped, 0) != MAP_FAILED;
      if (mapped >= 0) ::close(mapped);
      const bool held = open >= 0 && locked >= 0 && ::fcntl(locked, F_SETLK, &lock) == 0 && map;
      (void)!::write(ready[1], held ? "y" : "n", 1);
      char c;
      (void)!::read(done[0], &c, 1);  // until the parent closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    FDone = done[1];
    char c = 'n';
    Held = ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
  }
  ~THolder() {
    ::close(FDone);
    if (FPid > 0) ::waitpid(FPid, nullptr, 0);
  }
  bool Held = false;

 private:
  pid_t FPid = -1;
  int FDone = -1;
};

// A temporary file of a save whose process was killed is removed by a later save
// in its folder once nobody holds it and it has not changed for a while; nothing
// else is. Before, every name of the shape "*.iwtmp.<digits>.<digits>" of the
// user's that had not changed for ten minutes went unless it was flock-ed: a
// user's file so named, a second link, one held open or under a POSIX lock.
TEST(FileReplace, TheCleanUpRemovesOnlyLeftoversOfOurs) {
  TTempFolder temp;
  const std::string file = temp.Path("a.pas");
  const auto name = [&](const std::string& APath) { return std::filesystem::path(APath).filename().string(); };
  const auto oursAgain = [&] { return name(TemporaryNameBeside(file)); };
  std::vector<std::string> kept;
  const auto plant = [&](const std::string& AName, bool AGoes, bool AOld = true) {
    const std::string path = temp.Path(AName);
    std::ofstream(path) << std::string(1000, 'x');
    if (AOld) {
      const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
      EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    if (!AGoes) kept.push_back(AName);
    return path;
  };
  std::ofstream(file) << "old\n";
  plant(oursAgain(), true);                                         // a leftover of ours
  plant(name(TemporaryNameBeside(temp.Path("b.pas"))), true);       // of another file
  // Names a user gave, an hour old.
  plant("report.iwtmp.1.2", false);
  plant("notes.txt.iwtmp.2024.06", false);
  plant(".iwtmp.3.4", false);
  plant("a.pas.iwtmp.999999.12345", false);  // as earlier versions named them
  plant("a.pas.iwtmp.notours", false);
  const std::string forged = oursAgain();
  plant(forged.substr(0, forged.size() - 1) + (forged.back() == '0' ? '1' : '0'), false);
  plant("a.pas.iwbak.999996.3", false);  // the old text of a write in place
  // Names of ours that are not leftovers, or not provably.
  plant(oursAgain(), false, false);  // fresh: perhaps another machine's save in progress
  const std::string linked = plant(oursAgain(), false);
  ASSERT_EQ(::link(linked.c_str(), temp.Path("x.pas").c_str()), 0);
  kept.push_back("x.pas");
  const std::string open = plant(oursAgain(), false), posix = plant(oursAgain(), false);
  const std::string mapped = plant(oursAgain(), false);
  const std::string flocked = plant(oursAgain(), false), ofd = plant(oursAgain(), false);
  std::filesystem::create_symlink("a.pas", temp.Path(kept.emplace_back(oursAgain())));
  std::filesystem::create_directory(temp.Path(kept.emplace_back(oursAgain())));
  const THolder holder(open, posix, mapped);
  ASSERT_TRUE(holder.Held);
  const int flockFd = ::open(flocked.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(flockFd, LOCK_EX), 0);  // as a running save holds its file
  const int ofdFd = ::open(ofd.c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(ofdFd, F_OFD_SETLK, &lock), 0);
  ReplaceFileBytes(file, "saved\n");
  ::close(flockFd);
  ::close(ofdFd);
  std::set<std::string> expected(kept.begin(), kept.end());
  expected.insert("a.pas");
  EXPECT_EQ(Entries(temp.Path()), expected);
  EXPECT_EQ(ReadFileBytes(file), "saved\n");
}

// A save killed while it writes (the rename path) leaves nothing beside the file.
TEST(FileReplace, ASaveKilledWhileWritingLeavesNothing) {
  TTempFolder temp;
  // Where the file system makes no unnamed files, the new file has a name from
  // the start and a leftover of a killed save is removed by a later save instead.
  if (const int probe = ::open(temp.Path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); probe >= 0) {
    ::close(probe);
  } else {
    GTEST_SKIP() << "the temporary folder's file system makes no unnamed files";
  }
  const std::string file = temp.Write("a.pas", "old\n");
  const std::string big(16 << 20, 'b');
  for (int round = 0; round < 3; ++round) {
    const pid_t child = ::fork();
    if (child == 0) {
      for (;;) ReplaceFileBytes(file, big);
    }
    ASSERT_GT(child, 0);
    // Stopped while it holds its new, still unnamed file open (writing it or
    // waiting for the disk), then killed. (Not in the moment between naming it
    // and the rename, which a kill would leave behind for a later save.)
    const bool caught = KillWhen(child, [&] {
      bool writing = false;
      std::error_code error;
      for (const auto& entry :
           std::filesystem::directory_iterator("/proc/" + std::to_string(child) + "/fd", error)) {
        const auto target = std::filesystem::read_symlink(entry.path(), error).string();
        writing = writing || (!error && target.starts_with(temp.Path() + "/") && target.ends_with(" (deleted)"));
      }
      return writing;
    });
    ASSERT_TRUE(caught) << "the save was never caught writing";
    EXPECT_EQ(Entries(temp.Path()), std::set<std::string>{"a.pas"}) << "round " << round;
    const std::string now = ReadFileBytes(file);
    EXPECT_TRUE(now == "old\n" || now == big) << "the file holds neither text";
  }
}

// A write in place killed while it overwrites the file leaves the whole old text
// in "<name>.iwbak.<pid>.<n>" beside it, and no later save removes that backup.
TEST(FileReplace, AnInPlaceSaveKilledLeavesTheOldTextInItsBackup) {
  TTempFolder temp;
  const std::string a(8 << 20, 'a'), b(8 << 20, 'b');
  // Made without a save: the later run's first save in the folder is the one
  // that looks for leftovers.
  const std::string file = temp.Path("a.pas");
  std::ofstream(file) << a;
  ASSERT_EQ(::link(file.c_str(), temp.Path("b.pas").c_str()), 0);  // so it is written in place
  const auto backups = [&] {
    std::vector<std::string> names;
    for (const std::string& name : Entries(temp.Path())) {
      if (name.starts_with("a.pas.iwbak.")) names.push_back(temp.Path(name));
    }
    return names;
  };
  const pid_t child = ::fork();
  if (child == 0) {
    for (bool even = true;; even = !even) ReplaceFileBytes(file, even ? b : a);
  }
  ASSERT_GT(child, 0);
  // Stopped once its backup is whole, so that it is overwriting the file (or
  // about to), then killed.
  const bool caught = KillWhen(child, [&] {
    for (const std::string& backup : backups()) {
      struct stat st {};
      if (::stat(backup.c_str(), &st) == 0 && static_cast<size_t>(st.st_size) == a.size()) return true;
    }
    return false;
  });
  ASSERT_TRUE(caught) << "the save was never caught writing in place";
  ASSERT_EQ(backups().size(), 1u);
  const std::string backup = backups()[0];
  const std::string old = ReadFileBytes(backup);
  EXPECT_TRUE(old == a || old == b) << "the backup holds no whole text";
  const std::string now = ReadFileBytes(file);
  EXPECT_EQ(now.find_first_not_of("ab"), std::string::npos);
  EXPECT_EQ(now.size(), a.size());
  struct stat st {}, original {};
  ASSERT_EQ(::stat(backup.c_str(), &st), 0);
  ASSERT_EQ(::stat(file.c_str(), &original), 0);
  EXPECT_EQ(st.st_mode & 07777, original.st_mode & 07777) << "the backup has the file's mode";
  // A later run's saves in the folder, an hour on.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, backup.c_str(), times, 0), 0);
  const pid_t later = ::fork();
  if (later == 0) {
    ReplaceFileBytes(file, "saved\n");
    ReplaceFileBytes(temp.Path("c.pas"), "new\n");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(later, &status, 0), later);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFileBytes(file), "saved\n");
  EXPECT_EQ(backups(), std::vector<std::string>{backup});
  EXPECT_EQ(ReadFileBytes(backup), old);
}

// The copies a save makes of the file, caught while they stand: the backup of a
// write in place (the one whole copy of the old text while the file is
// overwritten, and left behind when even the way back fails) has the file's
// mode and, as root, its owner and group, so that the file's owner may read it
// and nobody else who may not read the file; the new file of a save by rename
// is at no moment readable by more than the file. Before, the backup was made
// 0600 by the saver: a save by root left the owner a backup only root could read.
TEST(FileReplace, ASavesCopiesAreNeverReadableByMoreThanTheFile) {
  const bool root = ::geteuid() == 0;
  constexpr uid_t kOtherOwner = 65534;
  constexpr gid_t kOtherGroup = 65534;
  const std::string a(4 << 20, 'a'), b(4 << 20, 'b');
  for (const unsigned mode : {0600u, 0640u, 0644u, 0400u}) {
    SCOPED_TRACE("mode 0" + std::to_string(mode / 64) + std::to_string(mode / 8 % 8) + std::to_string(mode % 8));
    TTempFolder temp;
    const std::string linked = temp.Write("linked.pas", a), single = temp.Write("single.pas", a);
    for (const std::string& file : {linked, single}) {
      ASSERT_EQ(::chmod(file.c_str(), mode), 0);
      if (root) {
        ASSERT_EQ(::chown(file.c_str(), kOtherOwner, kOtherGroup), 0);
      }
    }
    ASSERT_EQ(::link(linked.c_str(), temp.Path("second").c_str()), 0);  // so it is written in place
    const pid_t child = ::fork();
    if (child == 0) {
      for (bool even = true;; even = !even) {
        ReplaceFileBytes(linked, even ? b : a);
        ReplaceFileBytes(single, even ? b : a);
      }
    }
    ASSERT_GT(child, 0);
    bool backupSeen = false, newFileSeen = false;
    struct stat backup {};
    unsigned newFileBits = 0;  // the group's and others' bits the new file had when seen
    const bool caught = KillWhen(child, [&] {
      for (const std::string& name : Entries(temp.Path())) {
        struct stat st {};
        if (!name.starts_with("linked.pas.iwbak.") || ::stat(temp.Path(name).c_str(), &st) != 0 ||
            static_cast<size_t>(st.st_size) != a.size())
          continue;
        backupSeen = true;
        backup = st;
      }
      // The save's new file, with a name or without one, as the child holds it open.
      std::error_code error;
      const std::string fds = "/proc/" + std::to_string(child) + "/fd";
      for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        const std::string name = target.substr(std::min(target.size(), temp.Path().size() + 1));
        struct stat st {};
        if (error || !target.starts_with(temp.Path() + "/") || name == "linked.pas" || name == "single.pas" ||
            name.starts_with("linked.pas.iwbak.") || ::stat(entry.path().c_str(), &st) != 0)
          continue;
        newFileSeen = true;
        newFileBits |= st.st_mode & 077;
      }
      return backupSeen && newFileSeen;
    });
    ASSERT_TRUE(caught) << "the saves were never caught with their copies (backup " << backupSeen << ", new file "
                        << newFileSeen << ")";
    EXPECT_EQ(backup.st_mode & 07777, mode) << "the backup";
    if (root) {
      EXPECT_TRUE(backup.st_uid == kOtherOwner && backup.st_gid == kOtherGroup) << "the backup's owner";
    }
    EXPECT_EQ(newFileBits & ~mode, 0u) << "the new file";
  }
}

// Run as root, a user who may not give a file its group: a copy kept of a file
// (WriteNewFile) and a program saved while it runs (written to a new file, as
// the running file cannot be written) stay in the file's group where the user is
// a member of it; in another group, that group may do no more than everybody may
// with the file. Before, a program saved while it ran took the user's group with
// the file's group bits.
TEST(FileReplace, AFileInAnotherGroupGivesThatGroupNoMoreThanEverybody) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make files of another group and drop to another user";
  constexpr uid_t kUser = 65534;
  constexpr gid_t kUserGroup = 65534, kFileGroup = 4242;
  const struct {
    const char* Case;
    bool Program;  // a running program saved, else a copy kept
    unsigned Mode;
    bool Member;   // the user is a member of the file's group
    gid_t Group;   // expected
    unsigned NewMode;
  } rows[] = {
      {"a copy, the user in the file's group", false, 0660, true, kFileGroup, 0660},
      {"a copy, the group readable by all", false, 0664, false, kUserGroup, 0644},
      {"a copy, the group's own", false, 0640, false, kUserGroup, 0600},
      {"a program, the user in its group", true, 0770, true, kFileGroup, 0770},
      {"a program others may write", true, 0776, false, kUserGroup, 0766},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Case);
    TTempFolder temp;
    ASSERT_EQ(::chmod(temp.Path().c_str(), 0777), 0);
    const std::string file = temp.Path("file"), copy = temp.Path("copy");
    if (row.Program) {
      std::filesystem::copy_file("/bin/sleep", file);
    } else {
      WriteFileBytes(file, "text\n");
    }
    ASSERT_EQ(::chown(file.c_str(), 0, kFileGroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), row.Mode), 0);
    pid_t running = -1;
    if (row.Program) {
      running = ::fork();
      if (running == 0) {
        ::execl(file.c_str(), "sleep", "600", nullptr);
        ::_exit(99);
      }
      ASSERT_GT(running, 0);
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      std::error_code error;
      while (std::filesystem::read_symlink("/proc/" + std::to_string(running) + "/exe", error) != file &&
             std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
      ASSERT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(running) + "/exe", error), file);
    }
    const pid_t child = ::fork();
    if (child == 0) {
      const gid_t member[] = {kUserGroup, kFileGroup}, other[] = {kUserGroup};
      if (::setgroups(row.Member ? 2 : 1, row.Member ? member : other) != 0 || ::setgid(kUserGroup) != 0 ||
          ::setuid(kUser) != 0)
        ::_exit(97);
      try {
        if (row.Program) {
          ReplaceFileBytes(file, "saved\n");
        } else {
          WriteNewFile(copy, "kept\n", file);
        }
      } catch (const std::exception&) {
        ::_exit(98);
      }
      ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (running > 0) {
      ::kill(running, SIGKILL);
      ::waitpid(running, nullptr, 0);
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the user's save failed: " << status;
    struct stat st {};
    ASSERT_EQ(::stat((row.Program ? file : copy).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kUser);
    EXPECT_EQ(st.st_gid, row.Group);
    EXPECT_EQ(st.st_mode & 07777, row.NewMode);
  }
}
