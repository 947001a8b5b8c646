// The inotify folder watch on a temporary folder.
#include "platform/DirWatcher.h"
#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace iw;
using iw::test::TTempFolder;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

void WriteFile(const std::string& APath, const std::string& AText) {
  std::ofstream out(APath, std::ios::binary | std::ios::trunc);
  out << AText;
}

// Collects the records of every batch as compact lines ("3 a.txt", "5 b.txt<-a.txt"),
// a repeated line once.
class TCollector {
 public:
  TInfoBatchCallback Callback() {
    return [this](TInfoBatch&& ABatch) {
      std::lock_guard lock(FMutex);
      for (const TInfoCallback& record : ABatch) {
        Drives.push_back(record.FDrive);
        std::string line = std::to_string(record.FAction) + " " + record.FNewFileName;
        if (!record.FOldFileName.empty()) line += "<-" + record.FOldFileName;
        if (FLines.empty() || FLines.back() != line) FLines.push_back(line);
      }
      ++FBatches;
      FChanged.notify_all();
    };
  }
  // Waits until ALine has arrived (true) or two seconds have passed.
  bool WaitFor(const std::string& ALine) {
    std::unique_lock lock(FMutex);
    return FChanged.wait_for(lock, 2s, [&] { return Contains(ALine); });
  }
  std::vector<std::string> Lines() {
    std::lock_guard lock(FMutex);
    return FLines;
  }
  int Batches() {
    std::lock_guard lock(FMutex);
    return FBatches;
  }

  std::vector<std::string> Drives;

 private:
  bool Contains(const std::string& ALine) const {
    for (const std::string& line : FLines)
      if (line == ALine) return true;
    return false;
  }
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::vector<std::string> FLines;
  int FBatches = 0;
};

template <typename TPredicate>
bool WaitUntil(TPredicate APredicate) {
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (!APredicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

}  // namespace

TEST(DirWatcher, CreateModifyRenameDeleteInOrder) {
  TTempFolder dir;
  TCollector got;
  TWFS watch(dir.Path(), wfFileName | wfLastWrite, false, got.Callback());
  EXPECT_EQ(watch.Name(), dir.Path() + "/");
  WriteFile(dir.Path("a.txt"), "one");
  ASSERT_TRUE(got.WaitFor("3 a.txt"));
  fs::rename(dir.Path("a.txt"), dir.Path("b.txt"));
  ASSERT_TRUE(got.WaitFor("3 b.txt"));
  fs::remove(dir.Path("b.txt"));
  ASSERT_TRUE(got.WaitFor("2 b.txt"));
  const std::vector<std::string> expected = {"1 a.txt",        "3 a.txt", "4 a.txt",
                                             "5 b.txt<-a.txt", "3 b.txt", "2 b.txt"};
  EXPECT_EQ(got.Lines(), expected);
  for (const std::string& drive : got.Drives) EXPECT_EQ(drive, dir.Path() + "/");
}

// The filter a document watch uses: only "modified", however the new contents came.
TEST(DirWatcher, LastWriteReportsWritesAndReplacementsOnly) {
  TTempFolder dir;
  WriteFile(dir.Path("doc.pas"), "old");
  WriteFile(dir.Path("gone.pas"), "x");
  TCollector got;
  TWFS watch(dir.Path(), wfLastWrite, false, got.Callback());
  fs::remove(dir.Path("gone.pas"));  // no record: names are not asked for
  WriteFile(dir.Path("doc.pas"), "written in place");
  ASSERT_TRUE(got.WaitFor("3 doc.pas"));
  WriteFile(dir.Path("doc.pas.tmp"), "replaced");
  fs::rename(dir.Path("doc.pas.tmp"), dir.Path("doc.pas"));
  const int fd = ::open(dir.Path("sub").c_str(), O_CREAT | O_WRONLY, 0644);  // empty, closed after writing
  ::close(fd);
  ASSERT_TRUE(got.WaitFor("3 sub"));
  const std::vector<std::string> expected = {"3 doc.pas", "3 doc.pas.tmp", "3 doc.pas", "3 sub"};
  EXPECT_EQ(got.Lines(), expected);
}

TEST(DirWatcher, SubTreeNamesAreRelativeAndNewFoldersAreWatched) {
  TTempFolder dir;
  fs::create_directories(dir.Path("src/old"));
  TCollector got;
  TWFS watch(dir.Path(), wfLastWrite, true, got.Callback());
  WriteFile(dir.Path("src/old/a.pas"), "x");
  ASSERT_TRUE(got.WaitFor("3 src/old/a.pas"));
  fs::create_directory(dir.Path("src/new"));
  // The new folder's watch is added when its creation is read, before any later record.
  WriteFile(dir.Path("src/probe"), "p");
  ASSERT_TRUE(got.WaitFor("3 src/probe"));
  WriteFile(dir.Path("src/new/b.pas"), "y");
  EXPECT_TRUE(got.WaitFor("3 src/new/b.pas"));

  TCollector flat;
  TWFS flatWatch(dir.Path(), wfLastWrite, false, flat.Callback());
  WriteFile(dir.Path("src/old/a.pas"), "z");
  WriteFile(dir.Path("top.pas"), "t");
  ASSERT_TRUE(flat.WaitFor("3 top.pas"));
  EXPECT_EQ(flat.Lines(), std::vector<std::string>{"3 top.pas"}) << "without the sub-tree flag";
}

TEST(DirWatcher, FolderThatCannotBeWatchedThrows) {
  TTempFolder dir;
  TCollector got;
  try {
    TWFS watch(dir.Path("missing"), wfLastWrite, false, got.Callback());
    FAIL() << "no error for a missing folder";
  } catch (const WFSError& e) {
    EXPECT_NE(std::string(e.what()).find(dir.Path("missing")), std::string::npos) << e.what();
  }
  WriteFile(dir.Path("plain"), "a file, not a folder");
  EXPECT_THROW(TWFS(dir.Path("plain"), wfLastWrite, false, got.Callback()), WFSError);
}

// Removed or renamed, the folder's names no longer mean what they did: the watch
// ends, and says so with one "lost" record, its last.
TEST(DirWatcher, WatchEndsWhenTheFolderGoes) {
  for (const bool rename : {false, true}) {
    TTempFolder dir;
    const std::string folder = dir.Path("watched");
    fs::create_directory(folder);
    WriteFile(folder + "/a.pas", "x");
    TCollector got;
    TWFS watch(folder, wfLastWrite, true, got.Callback());
    EXPECT_TRUE(watch.Running());
    if (rename) {
      fs::rename(folder, dir.Path("elsewhere"));
    } else {
      fs::remove_all(folder);
    }
    EXPECT_TRUE(WaitUntil([&] { return !watch.Running(); })) << "rename: " << rename;
    // The worker has left its loop: whatever happens now is never reported.
    if (rename) WriteFile(dir.Path("elsewhere/a.pas"), "changed after the move");
    watch.Stop();  // and again in the destructor
    const std::vector<std::string> lines = got.Lines();
    ASSERT_FALSE(lines.empty()) << "rename: " << rename;
    EXPECT_EQ(lines.back(), "0 ") << "rename: " << rename;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "0 "), 1);
    for (const std::string& line : lines) EXPECT_NE(line, "3 a.pas") << "a name under the old folder would be a wrong one";
  }
}

// Stopping while records pour in and while the callback runs: the callback's object
// dies right after the watch, so a late call shows under the address sanitizer.
TEST(DirWatcher, StopWhileBusyJoinsAndCallsBackNoMore) {
  TTempFolder dir;
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    for (int i = 0; writing; ++i) WriteFile(dir.Path("f" + std::to_string(i % 7)), std::to_string(i));
  });
  for (int round = 0; round < 20; ++round) {
    auto calls = std::make_unique<std::atomic<int>>(0);
    std::atomic<bool> inCallback{false};
    {
      TWFS watch(dir.Path(), wfFileName | wfLastWrite, false, [&, counter = calls.get()](TInfoBatch&&) {
        inCallback = true;
        std::this_thread::sleep_for(1ms);
        ++*counter;
      });
      if (round % 2 == 0) {
        ASSERT_TRUE(WaitUntil([&] { return inCallback.load(); }));
      }
      const auto started = std::chrono::steady_clock::now();
      watch.Stop();
      EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms);
      EXPECT_FALSE(watch.Running());
      const int after = *calls;
      std::this_thread::sleep_for(1ms);
      EXPECT_EQ(*calls, after) << "a callback after Stop returned";
    }
    calls.reset();
  }
  writing = false;
  writer.join();
}

TEST(DirWatcher, OverflowGivesOneLostRecord) {
  std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
  int limit = 0;
  if (!(limitFile >> limit) || limit > 100000) GTEST_SKIP() << "queue limit " << limit;
  TTempFolder dir;
  std::mutex gate;
  TCollector got;
  TInfoBatchCallback collect = got.Callback();
  std::atomic<bool> first{true};
  TWFS watch(dir.Path(), wfLastWrite, false, [&](TInfoBatch&& ABatch) {
    if (first.exchange(false)) {
      std::lock_guard wait(gate);  // holds the reader while the queue fills
    }
    collect(std::move(ABatch));
  });
  std::unique_lock hold(gate);  // released before the watch is destroyed
  WriteFile(dir.Path("start"), "s");
  ASSERT_TRUE(WaitUntil([&] { return !first.load(); }));
  const int a = ::open(dir.Path("a").c_str(), O_CREAT | O_WRONLY, 0644);
  const int b = ::open(dir.Path("b").c_str(), O_CREAT | O_WRONLY, 0644);
  for (int i = 0; i <= limit; ++i) {  // alternating names: equal neighbours would merge
    [[maybe_unused]] ssize_t written = ::write(i % 2 ? a : b, "x", 1);
  }
  ::close(a);
  ::close(b);
  hold.unlock();
  EXPECT_TRUE(got.WaitFor("0 "));
}

namespace {

int ThreadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task")) ++count;
  return count;
}

}  // namespace

// The system grants each user few inotify instances (128 by default, shared by
// every program): watches of many folders, and two watches of one folder with
// different filters, share one instance and one worker, and each still hears of
// its own folder only, as its filter says.
TEST(DirWatcher, ManyFoldersShareOneInstanceAndOneWorker) {
  constexpr int Folders = 300;
  TTempFolder dir;
  const int threadsBefore = ThreadCount();
  std::vector<std::unique_ptr<TCollector>> got;
  std::vector<std::unique_ptr<TWFS>> watches;
  for (int i = 0; i < Folders; ++i) {
    const std::string folder = dir.Path("f" + std::to_string(i));
    fs::create_directory(folder);
    got.push_back(std::make_unique<TCollector>());
    ASSERT_NO_THROW(watches.push_back(std::make_unique<TWFS>(folder, wfLastWrite, false, got.back()->Callback())))
        << "folder " << i;
  }
  EXPECT_LE(ThreadCount() - threadsBefore, 1);
  TCollector names;
  TWFS sameFolder(dir.Path("f0"), wfFileName, false, names.Callback());

  WriteFile(dir.Path("f0/a.txt"), "x");
  WriteFile(dir.Path("f" + std::to_string(Folders - 1) + "/z.txt"), "x");
  ASSERT_TRUE(got[0]->WaitFor("3 a.txt"));
  ASSERT_TRUE(got[Folders - 1]->WaitFor("3 z.txt"));
  ASSERT_TRUE(names.WaitFor("1 a.txt"));
  EXPECT_EQ(got[0]->Lines(), std::vector<std::string>{"3 a.txt"});
  EXPECT_EQ(names.Lines(), std::vector<std::string>{"1 a.txt"});
  EXPECT_EQ(got[1]->Batches(), 0);

  // Ending one watch of a folder leaves the other one watching it.
  watches[0].reset();
  fs::remove(dir.Path("f0/a.txt"));
  ASSERT_TRUE(names.WaitFor("2 a.txt"));
  watches.clear();
  EXPECT_TRUE(sameFolder.Running());
}
