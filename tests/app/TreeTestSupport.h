// Small helpers of the folder-tree and search tests: a folder of files made on
// the fly, waiting for work that ends through the event loop, and a clock the
// test moves.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace iw::test {

// Runs the event loop until ACondition holds; false on time-out.
inline bool WaitFor(const std::function<bool()>& ACondition, int AMilliseconds = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!ACondition()) {
    if (timer.elapsed() > AMilliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return true;
}

// A clock that moves only when the test moves it: a search or a listing measures
// its bound on it (NoAnswerMs), so no test waits that long.
struct TTestClock {
  std::atomic<int64_t> Ms{0};
  std::chrono::steady_clock::time_point Now() const {
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(Ms.load()));
  }
  void Advance(int AMs) { Ms += AMs; }
};

class TFolderFixture {
 public:
  QString Root() const { return FDir.path(); }
  QString Path(const QString& ARelative) const { return FDir.path() + QLatin1Char('/') + ARelative; }
  void Folder(const QString& ARelative) const { QDir().mkpath(Path(ARelative)); }
  QString File(const QString& ARelative, const QByteArray& AContent = {}) const {
    const QString name = Path(ARelative);
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile file(name);
    if (file.open(QIODevice::WriteOnly)) file.write(AContent);
    return name;
  }

 private:
  QTemporaryDir FDir;
};

}  // namespace iw::test
