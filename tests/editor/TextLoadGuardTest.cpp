// Opening a file as text is weighed against the memory available first, and
// the load keeps to what the file's size allows.
#include <gtest/gtest.h>

#include <QString>

#include <limits>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "common/ReadSeam.h"
#include "common/TempFolder.h"
#include "editor/MemoCore.h"
#include "editor/MemoTestUtil.h"
#include "editor/TextLoadGuard.h"
#include "platform/RegularFile.h"

using namespace memotest;
using iw::test::TReadSeam;
using iw::test::TTempFolder;

namespace {

constexpr uint64_t MiB = uint64_t{1} << 20;
constexpr uint64_t GiB = uint64_t{1} << 30;
constexpr uint64_t Unknown = std::numeric_limits<uint64_t>::max();  // no limit could be read

// AvailableMemory answers ABytes for the test's time (0: the system's answer).
class TAvailable {
 public:
  explicit TAvailable(uint64_t ABytes) { iw::SetAvailableMemoryForTests(ABytes); }
  ~TAvailable() { iw::SetAvailableMemoryForTests(0); }
  TAvailable(const TAvailable&) = delete;
  TAvailable& operator=(const TAvailable&) = delete;
};

// A file of ASize bytes that takes no room on disk (reads give zeros).
std::string Sparse(const TTempFolder& ATemp, const std::string& AName, uint64_t ASize) {
  const std::string name = ATemp.Write(AName, "");
  const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
  const bool made = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(ASize)) == 0;
  if (fd >= 0) ::close(fd);
  return made ? name : std::string();
}

TEST(TextLoadGuard, SizesAgainstTheMemoryAvailable) {
  const struct {
    uint64_t Size, Available;
    bool Fits;
    uint64_t Allowance;
  } Rows[] = {
      {0, 16 * GiB, true, 64 * MiB},      // a kernel file's size says nothing: the extra only
      {1024, 100 * MiB, true, 50 * MiB},  // a small file: within half of what is left
      {GiB, 16 * GiB, true, 8 * GiB},     // eight times the file is exactly half
      {GiB + 1, 16 * GiB, false, 8 * GiB},
      {2 * GiB, 16 * GiB, false, 8 * GiB},         // the 2 GiB file on a 16 GiB machine
      {8 * GiB, 4 * GiB, false, 2 * GiB},          // under a memory limit
      {MiB, 0, false, 0},                          // nothing available
      {Unknown / 4, Unknown, false, Unknown / 2},  // sizes that would overflow
      {64 * GiB, Unknown, true, 512 * GiB + 64 * MiB},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(::testing::Message() << R.Size << " bytes, " << R.Available << " available");
    EXPECT_EQ(TextLoadFits(R.Size, R.Available), R.Fits);
    EXPECT_EQ(TextLoadAllowance(R.Size, R.Available), R.Allowance);
    EXPECT_EQ(TextLoadFits(LargestTextFile(R.Available), R.Available), true);
    EXPECT_EQ(TextLoadFits(LargestTextFile(R.Available) + 1, R.Available), false);
  }
}

// The 2 GiB sparse file (and a larger one on any machine) is refused before a
// byte of it is read, and the store keeps its text; before, it was read whole
// and its text made, 8.4 GB at the peak.
TEST(TextLoadGuard, AFileTooLargeIsRefusedBeforeItIsRead) {
  TTempFolder temp;
  const struct {
    const char* Name;
    uint64_t Size, Available;  // 0: the system's memory as it is
  } Rows[] = {
      {"huge.txt", 1024 * GiB, 0},
      {"two.txt", 2 * GiB, 16 * GiB},
  };
  for (const auto& R : Rows) {
    const std::string name = Sparse(temp, R.Name, R.Size);
    if (name.empty()) GTEST_SKIP() << "this file system makes no sparse file of " << R.Size << " bytes";
    const TAvailable available(R.Available);
    const TReadSeam seam(name, TReadSeam::TMode::WouldWait);
    TMemoCore Memo;
    Load(Memo, {"keep"});
    try {
      Memo.Lines().LoadFromFile(QString::fromStdString(name));
      ADD_FAILURE() << R.Name << " was opened";
    } catch (const ETextTooLarge& e) {
      EXPECT_EQ(e.FileSize, R.Size);
      EXPECT_TRUE(std::string(e.what()).starts_with("Cannot open file \"" + name + "\" as text: "))
          << e.what();
    }
    EXPECT_EQ(seam.Reads(), 0) << R.Name;
    EXPECT_EQ(Dump(Memo), "keep") << R.Name;
  }
}

// Lines cost more than their bytes: a file of empty lines, within the size the
// memory allows, would take more than its allowance. Its load stops there and
// the store keeps its text; usual text of the same size opens. A kernel file,
// whose size says 0, is read up to the largest file that fits.
TEST(TextLoadGuard, ALoadStopsAtItsAllowance) {
  TTempFolder temp;
  const TAvailable available(256 * MiB);  // allowance: 8 times the file and 64 MiB, within 128 MiB
  const std::string empty = temp.Write("empty.txt", std::string(4 * MiB, '\n'));  // 96 MiB of line records
  std::string usual;
  while (usual.size() < 4 * MiB) usual += "  Total := Total + Item[I];\r\n";
  const std::string text = temp.Write("usual.txt", usual);
  TMemoCore Memo;
  Load(Memo, {"keep"});
  EXPECT_THROW(Memo.Lines().LoadFromFile(QString::fromStdString(empty)), ETextTooLarge);
  EXPECT_EQ(Dump(Memo), "keep");
  Memo.Lines().LoadFromFile(QString::fromStdString(text));
  EXPECT_EQ(Memo.Lines().Count(), static_cast<int>(usual.size() / 29));

  const TAvailable little(16 * 1024);  // the largest file: 1 KiB
  Load(Memo, {"keep"});
  try {
    Memo.Lines().LoadFromFile(QStringLiteral("/proc/self/maps"));
    ADD_FAILURE() << "a kernel file read past the largest file that fits";
  } catch (const iw::EFileError& e) {
    EXPECT_TRUE(std::string(e.what()).ends_with("it is larger than 1 KiB")) << e.what();
  }
  EXPECT_EQ(Dump(Memo), "keep");
}

// A file that grows while it is loaded (a log being written; here one that
// never ends) is loaded as it was when opened: its size then, whatever comes
// after. Before, the load read on to the largest file that fits the memory
// (1.2 to 3.3 s and a 1.5 GB peak for a log on a desktop) and then refused it.
TEST(TextLoadGuard, AGrowingFileLoadsToItsSizeAtOpen) {
  TTempFolder temp;
  const TAvailable available(256 * MiB);  // keeps a load that follows the growth short
  const std::string name = temp.Write("log.txt", std::string(5001, 'a'));
  const TReadSeam seam(name, TReadSeam::TMode::Endless);  // reads answer "x", line break, "x", ...
  TMemoCore Memo;
  Memo.Lines().LoadFromFile(QString::fromStdString(name));
  EXPECT_EQ(Memo.Lines().Count(), 2501);
  EXPECT_EQ(Memo.Lines().Strings(2500), QStringLiteral("x"));
}

}  // namespace
