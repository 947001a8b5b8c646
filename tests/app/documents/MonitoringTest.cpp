// The document watch: folder bookkeeping, coalescing, own saves, stale batches and
// shutdown, on a temporary folder with the real inotify watch underneath.
#include "app/documents/Monitoring.h"

#include "app/EventLoopSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

using namespace iw;

namespace {

using test::WaitFor;

void WriteFile(const QString& AFileName, const QByteArray& ABytes) {
  QFile file(AFileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(ABytes);
}

// The way documents are saved: a temporary file renamed over the name.
void SaveFile(const QString& AFileName, const QByteArray& ABytes) {
  QSaveFile file(AFileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(ABytes);
  ASSERT_TRUE(file.commit());
}

constexpr int kTick = 100;  // the coalescing period in these tests

class MonitoringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FTemp.isValid());
    FMonitor.Timer()->setInterval(kTick);
    FMonitor.OnFileChanges = [this](const QString& AFileName) { FReports << AFileName; };
  }
  QString Folder(const QString& AName) {
    const QString path = FTemp.filePath(AName);
    QDir().mkpath(path);
    return path;
  }
  // Waits until every change made in AFolder so far has been handled and reported:
  // a marker written after them is reported after them (a watch reads its folder's
  // records in order, and each tick reports every name marked before it).
  void Sync(const QString& AFolder) {
    const QString marker = AFolder + "/sync.marker";
    FMonitor.StartWatch(marker);
    WriteFile(marker, QByteArray::number(++FSyncs));
    ASSERT_TRUE(WaitFor([&] { return FReports.contains(marker); }));
    FReports.removeAll(marker);
    FMonitor.StopWatch(marker);
  }

  QTemporaryDir FTemp;
  TMonitoring FMonitor;
  QStringList FReports;
  int FSyncs = 0;
};

}  // namespace

// Every folder holding a watched name has one watch, shared by its names; it ends
// with the folder's last name.
TEST_F(MonitoringTest, OneWatchPerFolder) {
  EXPECT_EQ(FMonitor.Timer()->interval(), kTick);
  TMonitoring fresh;
  EXPECT_EQ(fresh.Timer()->interval(), 500);
  EXPECT_FALSE(fresh.Timer()->isActive());

  const QString a = Folder("a"), b = Folder("b");
  FMonitor.StartWatch(QString());
  EXPECT_TRUE(FMonitor.WatchedFolders().isEmpty());
  FMonitor.StartWatch(a + "/x.pas");
  FMonitor.StartWatch(a + "/y.pas");
  FMonitor.StartWatch(a + "/x.pas");
  FMonitor.StartWatch(b + "/z.pas");
  EXPECT_EQ(FMonitor.WatchedFolders(), QStringList({a, b}));
  EXPECT_EQ(FMonitor.WatchedFiles(), QStringList({a + "/x.pas", a + "/y.pas", b + "/z.pas"}));
  EXPECT_TRUE(FMonitor.Watching(a));
  EXPECT_TRUE(FMonitor.Watching(b));

  FMonitor.StopWatch(a + "/x.pas");
  EXPECT_TRUE(FMonitor.Watching(a)) << "y.pas still needs the folder";
  FMonitor.StopWatch(a + "/y.pas");
  EXPECT_FALSE(FMonitor.Watching(a));
  EXPECT_EQ(FMonitor.WatchedFolders(), QStringList{b});
  FMonitor.StopWatch();
  EXPECT_TRUE(FMonitor.WatchedFiles().isEmpty());
  EXPECT_FALSE(FMonitor.Watching(b));
  FMonitor.StartWatch(b + "/w.pas");
  EXPECT_TRUE(FMonitor.Watching(b)) << "a stopped watch of the same folder starts again";

  FMonitor.StartWatch(FTemp.filePath("missing/q.pas"));
  EXPECT_FALSE(FMonitor.Watching(FTemp.filePath("missing"))) << "a folder that cannot be watched is not reported";
  EXPECT_TRUE(FMonitor.IsWatched(FTemp.filePath("missing/q.pas")));
  EXPECT_TRUE(FMonitor.Watching(b));
}

// Writes in two folders are both reported.
TEST_F(MonitoringTest, ChangesInEveryWatchedFolderAreReported) {
  const QString x = Folder("a") + "/x.pas", z = Folder("b") + "/z.pas";
  WriteFile(x, "0");
  WriteFile(z, "0");
  FMonitor.StartWatch(x);
  FMonitor.StartWatch(z);
  WriteFile(x, "1");
  SaveFile(z, "1");
  ASSERT_TRUE(WaitFor([this] { return FReports.size() >= 2; }));
  FReports.sort();
  EXPECT_EQ(FReports, QStringList({x, z}));
}

TEST_F(MonitoringTest, WritesCoalesceIntoOneReportPerName) {
  const QString dir = Folder("src");
  const QString x = dir + "/x.pas", y = dir + "/y.pas";
  WriteFile(x, "0");
  WriteFile(y, "0");
  FMonitor.StartWatch(x);
  FMonitor.StartWatch(y);
  FMonitor.StartWatch(dir + "/Case.pas");
  for (const char* text : {"1", "22", "333"}) WriteFile(x, text);
  WriteFile(dir + "/other.pas", "not watched");
  WriteFile(dir + "/case.pas", "another letter case is another file");
  Sync(dir);
  EXPECT_EQ(FReports, QStringList{x});

  FReports.clear();
  SaveFile(y, "replaced by another program's save");
  WriteFile(x, "4");
  Sync(dir);
  FReports.sort();
  EXPECT_EQ(FReports, QStringList({x, y}));
}

TEST_F(MonitoringTest, OwnSavesRaiseNoReport) {
  const QString dir = Folder("src");
  const QString x = dir + "/x.pas";
  WriteFile(x, "0");
  FMonitor.StartWatch(x);
  FMonitor.PauseWatch(x);
  SaveFile(x, "our save");
  Sync(dir);
  EXPECT_TRUE(FReports.isEmpty());

  WriteFile(x, "their change");
  Sync(dir);
  EXPECT_EQ(FReports, QStringList{x}) << "the pause covers one save only";
}

// A save that failed writes nothing; its pause must not swallow a later change.
TEST_F(MonitoringTest, PauseWithoutAWriteEnds) {
  const QString dir = Folder("src");
  const QString x = dir + "/x.pas";
  WriteFile(x, "0");
  FMonitor.StartWatch(x);
  FMonitor.PauseWatch(x);
  FMonitor.TimerTick();  // two ticks without the save's report end the pause
  FMonitor.TimerTick();
  WriteFile(x, "their change, long after");
  Sync(dir);
  EXPECT_EQ(FReports, QStringList{x});
}

// The tick may come between the end of a long save and the arrival of its report.
TEST_F(MonitoringTest, OwnSaveReportAfterATickIsStillDropped) {
  const QString x = Folder("src") + "/x.pas";
  FMonitor.StartWatch(x);
  FMonitor.PauseWatch(x);
  FMonitor.TimerTick();
  FMonitor.FileModified(x);
  FMonitor.TimerTick();
  EXPECT_TRUE(FReports.isEmpty());
  FMonitor.FileModified(x);
  FMonitor.TimerTick();
  EXPECT_EQ(FReports, QStringList{x});

  FReports.clear();
  FMonitor.FileModified(x);  // an outside change already waiting is overwritten by the save
  FMonitor.PauseWatch(x);
  FMonitor.PauseWatch(x);
  FMonitor.TimerTick();
  EXPECT_TRUE(FReports.isEmpty());
}

// Every record of a watched name marks it; a "lost" record marks every name of
// its folder; names of other folders and other names are left alone.
TEST_F(MonitoringTest, InfoCallbackMarksTheNamesARecordConcerns) {
  const QString x = Folder("src") + "/x.pas";
  const QString y = Folder("src") + "/y.pas";
  const QString z = Folder("other") + "/z.pas";
  FMonitor.StartWatch(x);
  FMonitor.StartWatch(y);
  FMonitor.StartWatch(z);
  const std::string drive = QFile::encodeName(FTemp.filePath("src")).toStdString() + "/";
  for (int32_t action : {waAdded, waRemoved, waRenamedOld, waRenamedNew, waModified}) {
    FMonitor.InfoCallback({action, drive, "", "x.pas"});
    FMonitor.InfoCallback({action, drive, "", "other.pas"});
    FMonitor.TimerTick();
    EXPECT_EQ(FReports, QStringList{x}) << action;
    FReports.clear();
  }
  FMonitor.InfoCallback({waLost, drive, "", ""});
  FMonitor.TimerTick();
  EXPECT_EQ(FReports, QStringList({x, y}));
}

// Changes made before a file was opened again were read by that open.
TEST_F(MonitoringTest, BatchesOfAStoppedWatchAreDropped) {
  const QString a = Folder("a") + "/x.pas";
  const QString b = Folder("b") + "/z.pas";
  WriteFile(a, "0");
  FMonitor.StartWatch(a);
  FMonitor.StartWatch(b);
  const uint64_t posted = FMonitor.BatchesPosted();
  WriteFile(a, "1");
  // The worker posts its batch; the event loop has not run.
  const QDeadlineTimer deadline(20000);
  while (FMonitor.BatchesPosted() == posted && !deadline.hasExpired()) QThread::msleep(1);
  ASSERT_GT(FMonitor.BatchesPosted(), posted);
  FMonitor.StopWatch(a);  // closed: its folder's watch ends
  EXPECT_TRUE(FMonitor.Watching(QFileInfo(b).path()));
  FMonitor.StartWatch(a);
  QCoreApplication::sendPostedEvents();  // the stale batch arrives now
  FMonitor.TimerTick();
  EXPECT_TRUE(FReports.isEmpty());
}

// A folder replaced under its watch, as build tools and branch switches do: the
// change is reported and the watch armed again, so later writes are reported too;
// a plain removal of a name is reported as well.
TEST_F(MonitoringTest, FolderReplacedIsReportedAndWatchedAgain) {
  const QString dir = Folder("sub");
  const QString x = dir + "/f.txt";
  WriteFile(x, "old");
  FMonitor.StartWatch(x);
  FMonitor.RearmTimer()->setInterval(kTick);
  ASSERT_TRUE(QDir(dir).removeRecursively());
  Folder("sub");
  WriteFile(x, "new");
  ASSERT_TRUE(WaitFor([this] { return !FReports.isEmpty(); }));
  EXPECT_EQ(FReports.first(), x);
  ASSERT_TRUE(WaitFor([&] { return FMonitor.Watching(dir); })) << "armed again";
  ASSERT_TRUE(WaitFor([&] { return !FMonitor.RearmTimer()->isActive() && !FMonitor.Timer()->isActive(); }));
  FReports.clear();
  WriteFile(x, "newer");
  ASSERT_TRUE(WaitFor([this] { return !FReports.isEmpty(); }));
  EXPECT_EQ(FReports.first(), x);
  FReports.clear();
  ASSERT_TRUE(QFile::remove(x));
  ASSERT_TRUE(WaitFor([this] { return !FReports.isEmpty(); }));
  EXPECT_EQ(FReports.first(), x);

  // Swapped by renames.
  const QString next = Folder("sub.next");
  WriteFile(next + "/f.txt", "swapped");
  ASSERT_TRUE(WaitFor([&] { return !FMonitor.Timer()->isActive(); }));
  FReports.clear();
  ASSERT_TRUE(QDir().rename(dir, FTemp.filePath("sub.old")));
  ASSERT_TRUE(QDir().rename(next, dir));
  ASSERT_TRUE(WaitFor([this] { return !FReports.isEmpty(); }));
  EXPECT_EQ(FReports.first(), x);
  ASSERT_TRUE(WaitFor([&] { return FMonitor.Watching(dir); }));
}

TEST_F(MonitoringTest, FolderRemovedAndMadeAgain) {
  const QString dir = Folder("gone");
  const QString x = dir + "/x.pas";
  WriteFile(x, "0");
  FMonitor.StartWatch(x);
  ASSERT_TRUE(QDir(dir).removeRecursively());
  ASSERT_TRUE(WaitFor([this, dir] { return !FMonitor.Watching(dir); }));
  Folder("gone");
  WriteFile(x, "1");
  FMonitor.StartWatch(x);  // opened again
  EXPECT_TRUE(FMonitor.Watching(dir));
  WriteFile(x, "2");
  Sync(dir);
  ASSERT_FALSE(FReports.isEmpty());
  EXPECT_EQ(FReports.count(x), FReports.size()) << "the removal and the writes, of x only";
}

// Destroyed while a writer keeps the worker busy and batches are queued for it.
TEST(Monitoring, DestroyedWhileBusy) {
  QTemporaryDir temp;
  const QString x = temp.filePath("x.pas");
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    for (int i = 0; writing; ++i) {
      QFile file(x);
      if (file.open(QIODevice::WriteOnly)) file.write(QByteArray::number(i));
    }
  });
  int reports = 0;
  for (int round = 0; round < 10; ++round) {
    auto monitor = std::make_unique<TMonitoring>();
    monitor->Timer()->setInterval(1);
    monitor->OnFileChanges = [&](const QString&) { ++reports; };
    monitor->StartWatch(x);
    WaitFor([&] { return reports > round; }, 1000);
    QThread::msleep(5);  // more batches queued
    monitor.reset();
    QCoreApplication::processEvents();
  }
  writing = false;
  writer.join();
  EXPECT_GE(reports, 1);
}

// A caller's own callback gets every record, on the UI thread, with the filter asked for.
TEST_F(MonitoringTest, OwnCallbackRunsOnTheUiThread) {
  const QString dir = Folder("src");
  QStringList records;
  bool onUiThread = true;
  FMonitor.StartWatch(dir + "/x.pas", wfFileName, false, [&](const TInfoCallback& AInfo) {
    onUiThread = onUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    records << QString::number(AInfo.FAction) + " " + QString::fromStdString(AInfo.FNewFileName);
  });
  WriteFile(dir + "/new.pas", "x");
  QFile::rename(dir + "/new.pas", dir + "/x.pas");
  ASSERT_TRUE(WaitFor([&] { return records.size() >= 3; }));
  EXPECT_EQ(records, QStringList({"1 new.pas", "4 new.pas", "5 x.pas"}));
  EXPECT_TRUE(onUiThread);
  FMonitor.TimerTick();
  EXPECT_TRUE(FReports.isEmpty()) << "the monitor's own marking is not wired to a caller's callback";
}
