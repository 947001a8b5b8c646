// The one open for reading: what it refuses, the flags it leaves on the
// descriptor, and reads that would wait answering at once with a reason.
#include "platform/QtRegularFile.h"
#include "platform/RegularFile.h"
#include "platform/TextFile.h"

#include "common/HostilePaths.h"
#include "common/ReadSeam.h"
#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <cstring>
#include <functional>
#include <limits>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace iw;
using iw::test::EndsWith;
using iw::test::TReadSeam;
using iw::test::TTempFolder;

namespace {

// A regular file keeps O_NONBLOCK: a kernel file that hands out data only as it
// comes then answers a read at once instead of holding it. Before, the flag was
// cleared after the open, and opening /proc/kmsg froze the window.
TEST(RegularFile, ARegularFileStaysNonBlocking) {
  TTempFolder temp;
  std::string reason;
  const int fd = OpenRegularFileForRead(temp.Write("a.txt", "abc"), reason);
  ASSERT_GE(fd, 0) << reason;
  const int flags = ::fcntl(fd, F_GETFL);
  EXPECT_NE(flags & O_NONBLOCK, 0);
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  char buffer[8];
  EXPECT_EQ(ReadFromRegularFile(fd, buffer, sizeof buffer, reason), 3);  // a disk file reads as ever
  EXPECT_EQ(ReadFromRegularFile(fd, buffer, sizeof buffer, reason), 0);
  ::close(fd);
}

TEST(RegularFile, WhatIsNoRegularFileIsRefused) {
  TTempFolder temp;
  const std::string socketName = temp.Path("socket");
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketName.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketName.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::vector<test::THostilePath> paths = test::MakeHostilePaths(temp, ".txt");
  paths.push_back({"socket", socketName, "it is not a regular file (a socket)"});
  paths.push_back({"device", "/dev/null", "it is not a regular file (a device)"});
  for (const test::THostilePath& path : paths) {
    const auto start = std::chrono::steady_clock::now();
    std::string reason;
    EXPECT_EQ(OpenRegularFileForRead(path.Path, reason), -1) << path.Kind;
    EXPECT_EQ(reason, path.Reason) << path.Kind;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << path.Kind;
  }
  ::close(listener);
}

// EAGAIN is no end of file and no system error text: the reader is told that
// reading would wait. A pipe with a writer and nothing in it answers so for real.
TEST(RegularFile, AReadThatWouldWaitFailsWithItsReason) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
  char buffer[16];
  std::string reason;
  EXPECT_EQ(ReadFromRegularFile(ends[0], buffer, sizeof buffer, reason), -1);
  EXPECT_EQ(reason, WouldWaitReason);
  ::close(ends[0]);
  ::close(ends[1]);

  // A regular file that answers the same (as /proc/kmsg does with nothing new):
  // every whole-file read says so, naming the file.
  TTempFolder temp;
  const std::string name = temp.Write("kmsg", "");
  const TReadSeam seam(name, TReadSeam::TMode::WouldWait);
  const std::string expected = "Cannot read file \"" + name + "\": " + WouldWaitReason;
  using TRead = std::function<void()>;
  const std::pair<const char*, TRead> reads[] = {
      {"ReadFileBytes", [&] { ReadFileBytes(name); }},
      {"ReadTextFile", [&] { ReadTextFile(name); }},
      {"ReadRegularFile", [&] { ReadRegularFile(QString::fromStdString(name)); }},
  };
  for (const auto& [what, read] : reads) {
    try {
      read();
      ADD_FAILURE() << what << " read a file that would wait";
    } catch (const EFileError& e) {
      EXPECT_EQ(std::string(e.what()), expected) << what;
    }
  }
  TReadFile file;
  ASSERT_TRUE(file.Open(name));
  EXPECT_EQ(file.ReadUpTo(buffer, sizeof buffer), -1);
  EXPECT_EQ(file.Reason(), WouldWaitReason);
}

// The whole file: a kernel file says 0 and holds more, and is read to its end,
// up to the bound.
TEST(RegularFile, WholeReadsGoToTheEndWhateverTheSize) {
  const QByteArray version = ReadRegularFile(QStringLiteral("/proc/self/status"));
  EXPECT_TRUE(version.startsWith("Name:")) << version.left(40).toStdString();
  TTempFolder temp;
  const QString name = QString::fromStdString(temp.Write("exact.txt", std::string(5000, 'x')));
  EXPECT_EQ(ReadRegularFile(name, 5000).size(), 5000);
  EXPECT_EQ(ReadRegularFile(name).size(), 5000);
  try {
    ReadRegularFile(name, 4999);
    ADD_FAILURE();
  } catch (const EFileError& e) {
    EXPECT_TRUE(EndsWith(e.what(), "it is larger than 4999 bytes")) << e.what();
  }
}

// A file that grows while it is read (a log being written; here one that never
// ends) is read to the size it had when opened, by every reader; one whose size
// says 0 is read to its end, up to UnsizedFileBytes. Before, the whole reads
// followed the growth up to their bound (a sixteenth of memory for a load) and
// then refused the file.
TEST(RegularFile, AGrowingFileIsReadToItsSizeAtOpen) {
  TTempFolder temp;
  const std::string name = temp.Write("log.txt", std::string(5001, 'a'));
  const TReadSeam seam(name, TReadSeam::TMode::Endless);
  // The bound keeps a read that follows the growth finite.
  const QByteArray qtRead = ReadRegularFile(QString::fromStdString(name), 1 << 20);
  EXPECT_EQ(qtRead.size(), 5001);
  EXPECT_TRUE(qtRead.startsWith("x\nx\n")) << "the seam answered the reads";
  EXPECT_EQ(ReadFileBytes(name, 1 << 20).size(), 5001u);
  TReadFile file;
  ASSERT_TRUE(file.Open(name));
  char buffer[4096];
  EXPECT_EQ(file.ReadUpTo(buffer, sizeof buffer), 4096);
  EXPECT_EQ(file.ReadUpTo(buffer, sizeof buffer), 905);
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0);
  ASSERT_TRUE(file.Rewind());
  EXPECT_EQ(file.ReadUpTo(buffer, 100), 100);
}

}  // namespace

namespace {

// The memory a read may take, from the texts of the kernel's files: the system's
// MemAvailable, and a control group's limit less what it uses without the file
// cache it drops first (v2 and v1 names; v1 also gives the least limit above).
TEST(RegularFile, MemoryAvailableFromTheKernelsFiles) {
  constexpr uint64_t MiB = uint64_t{1} << 20;
  constexpr uint64_t None = std::numeric_limits<uint64_t>::max();
  EXPECT_EQ(
      MemAvailableOf("MemTotal:       24682196 kB\nMemFree:  15478764 kB\nMemAvailable:   20834404 kB\n"),
      uint64_t{20834404} * 1024);
  EXPECT_EQ(MemAvailableOf("MemTotal: 100 kB\nMemAvailableX: 5 kB\n"), None);
  const struct {
    const char* Limit;
    const char* Usage;
    const char* Stat;
    uint64_t Room;
  } Rows[] = {
      {"max\n", "536870912\n", "inactive_file 0\n", None},
      {"1073741824\n", "536870912\n", "anon 1\ninactive_file 268435456\nactive_file 5\n", 768 * MiB},
      {"1073741824\n", "2147483648\n", "inactive_file 0\n", 0},  // over its limit: no room
      {"1073741824\n", "", "", 1024 * MiB},                      // usage unreadable: the limit
      {"9223372036854771712\n", "1610612736\n",
       "cache 5\nhierarchical_memory_limit 2147483648\ninactive_file 1\ntotal_inactive_file 536870912\n",
       1024 * MiB},
      {"9223372036854771712\n", "18955444224\n", "hierarchical_memory_limit 9223372036854771712\n", None},
      {"", "", "", None},
  };
  for (const auto& R : Rows)
    EXPECT_EQ(CgroupRoomOf(R.Limit, R.Usage, R.Stat), R.Room) << R.Limit << " " << R.Usage;
  EXPECT_GT(AvailableMemory(), 0u);
  SetAvailableMemoryForTests(12345);
  EXPECT_EQ(AvailableMemory(), 12345u);
  SetAvailableMemoryForTests(0);
  EXPECT_NE(AvailableMemory(), 12345u);
}

}  // namespace
