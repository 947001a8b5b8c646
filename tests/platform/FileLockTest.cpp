// The lock that makes a read-change-write of a shared file one step among the
// program's instances: every instance locks the same thing whatever lies beside
// the file, a save replacing the file does not open a second door, lock files are
// made only in the program's own folder, and a waiter keeps the caller live.
#include "platform/FileLock.h"

#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace iw;
using namespace std::chrono_literals;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

std::unique_ptr<TFileLock> Lock(const std::string& AFileName, const std::string& AOwnFolder,
                                std::chrono::milliseconds AWait) {
  return std::make_unique<TFileLock>(AFileName, AOwnFolder, AWait);
}

bool Exists(const std::string& AName) {
  struct stat st {};
  return ::lstat(AName.c_str(), &st) == 0;
}

// What may lie under the lock file's name beside the file.
struct TBeside {
  const char* Name;
  void (*Make)(const std::string& ALockName);
};

const TBeside kBeside[] = {
    {"nothing", [](const std::string&) {}},
    // Left by a run as root: as root the test runs again as nobody, who may not open it.
    {"a lock file the user may not open",
     [](const std::string& A) {
       const int fd = ::open(A.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
       ::close(fd);
       ::chmod(A.c_str(), 0);
     }},
    {"a folder", [](const std::string& A) { ::mkdir(A.c_str(), 0755); }},
    {"a symbolic link", [](const std::string& A) { ::symlink("elsewhere", A.c_str()); }},
};

std::string MakeFolder(const std::string& ABase, const std::string& AName) {
  const std::string folder = ABase + "/" + AName;
  ::mkdir(folder.c_str(), 0755);
  return folder;
}

// The rows' folders, made under ABase (by root for the runs as nobody).
void PrepareRows(const std::string& ABase) {
  for (size_t i = 0; i < std::size(kBeside); ++i) {
    for (const char* place : {"own", "elsewhere"}) {
      const std::string folder = MakeFolder(ABase, std::to_string(i) + place);
      WriteFileBytes(folder + "/shared.plugins", "old");
      kBeside[i].Make(folder + "/shared.plugins.lock");
    }
  }
  MakeFolder(ABase, "unreadable");
  WriteFileBytes(ABase + "/unreadable/shared.plugins", "old");
}

// Root may open anything: the rows run as the user nobody, in this program again.
bool RunAsNobody(const std::string& ABase, const char* ATest) {
  if (::geteuid() != 0) return false;
  std::filesystem::path base(ABase);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(base)) {
    ::lchown(entry.path().c_str(), kNobody, kNoGroup);
  }
  ::chown(ABase.c_str(), kNobody, kNoGroup);
  for (size_t i = 0; i < std::size(kBeside); ++i) {  // root's own, as a run as root leaves it
    for (const char* place : {"own", "elsewhere"}) {
      ::lchown((ABase + "/" + std::to_string(i) + place + "/shared.plugins.lock").c_str(), 0, 0);
    }
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("INKWEAVER_LOCK_ROWS", ABase.c_str(), 1);
    const gid_t groups[] = {kNoGroup};
    if (::setgroups(1, groups) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0) ::_exit(97);
    const std::string filter = std::string("--gtest_filter=") + ATest;
    const char* args[] = {"platform_tests", filter.c_str(), nullptr};
    ::execv("/proc/self/exe", const_cast<char* const*>(args));
    ::_exit(98);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the rows run as nobody failed: " << status;
  return true;
}

class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char base[] = "/tmp/inkweaver-lock-XXXXXX";
    ASSERT_NE(::mkdtemp(base), nullptr);
    FBase = base;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(FBase + "/unreadable", std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(FBase, ignored);
  }
  std::string FBase;
};

}  // namespace

// Two instances, whatever lies beside the file and wherever it is: while the first
// holds the lock (and has replaced the file by a new one, as every save does), the
// second does not get it; once the first lets go, it does. A lock file is made
// only in the program's own folder; a folder the user may not read is refused
// rather than written unlocked.
TEST_F(FileLockTest, EveryInstanceLocksTheSameThing) {
  std::string base = FBase;
  if (const char* rows = std::getenv("INKWEAVER_LOCK_ROWS")) {
    base = rows;
  } else {
    PrepareRows(base);
    if (RunAsNobody(base, "FileLockTest.EveryInstanceLocksTheSameThing")) return;
  }
  for (size_t i = 0; i < std::size(kBeside); ++i) {
    for (const bool own : {true, false}) {
      const std::string folder = base + "/" + std::to_string(i) + (own ? "own" : "elsewhere");
      SCOPED_TRACE(std::string(kBeside[i].Name) + (own ? " in the own folder" : " elsewhere"));
      const std::string file = folder + "/shared.plugins";
      const std::string ownFolder = own ? folder : base;
      const bool lockFileMade = !Exists(file + ".lock");
      {
        const auto first = Lock(file, ownFolder, 1000ms);
        WriteFileBytes(file, "new");  // replaced by rename: a new file under the name
        try {
          Lock(file, ownFolder, 50ms);
          ADD_FAILURE() << "two instances held the lock at once";
        } catch (const EFileError& e) {
          EXPECT_NE(std::string(e.what()).find("another program"), std::string::npos) << e.what();
        }
      }
      EXPECT_NO_THROW(Lock(file, ownFolder, 0ms));
      if (lockFileMade) {
        EXPECT_EQ(Exists(file + ".lock"), own);
      }
    }
  }
  const std::string unreadable = base + "/unreadable";
  ASSERT_EQ(::chmod(unreadable.c_str(), 0300), 0);
  if (::geteuid() != 0) {
    try {
      Lock(unreadable + "/shared.plugins", unreadable, 0ms);
      ADD_FAILURE() << "locked nothing and said nothing";
    } catch (const EFileError& e) {
      EXPECT_NE(std::string(e.what()).find("cannot be locked"), std::string::npos) << e.what();
    }
  }
}
