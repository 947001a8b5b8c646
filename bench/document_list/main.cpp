// The per-document lists with many documents open: the disk stamps and the working
// files on their own (N names each: add, look every name up, remove), then the
// window opening M small files through the open path as working files and closing
// them through their close images, with what the window still holds afterwards;
// last, F files each in a folder of its own opened at once: the folders whose
// changes are watched and the threads the process runs meanwhile.
//
// Usage: document_list_bench [N names] [M window files] [F folders]   (defaults 20000, 2000, 200)
#include "app/documents/DiskStamps.h"
#include "app/documents/Monitoring.h"
#include "app/documents/WorkFiles.h"
#include "app/window/MainWindow.h"
#include "platform/DetachedThreads.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Returns the milliseconds since the timer last started or restarted and restarts it, so
// back-to-back calls time back-to-back phases; add, look and forget below each cover only their
// own loop.
double Ms(QElapsedTimer& ATimer) {
  const double ms = static_cast<double>(ATimer.nsecsElapsed()) / 1e6;
  ATimer.restart();
  return ms;
}

// Counts the entries of /proc/self/task, which on Linux holds one directory per thread of this
// process; where that directory does not exist the list is empty and the count is 0.
int Threads() {
  return static_cast<int>(
      QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

}  // namespace

static int RunProgram(int argc, char** argv) {
  // Chooses the offscreen platform only when the variable is unset or empty, so a platform the
  // caller picked is kept; this has to happen before QApplication is built, because the platform
  // is read there.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int names = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int windowFiles = argc > 2 ? std::atoi(argv[2]) : 2000;
  const int folders = argc > 3 ? std::atoi(argv[3]) : 200;
  QTemporaryDir dir;
  QStringList files;
  // Writes one file per index up to the larger of the two counts, so the list phases and the
  // window phase draw on one list of names; with the defaults 20000 and 2000 that makes 20000
  // files. A file that cannot be opened ends the run with 1.
  for (int i = 0; i < std::max(names, windowFiles); ++i) {
    files << dir.filePath(QStringLiteral("unit%1.pas").arg(i));
    QFile file(files.last());
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write("unit u;\ninterface\nimplementation\nend.\n");
  }

  QElapsedTimer timer;
  {
    iw::TDiskStamps stamps;
    timer.start();
    for (int i = 0; i < names; ++i) stamps.Remember(files[i]);
    const double add = Ms(timer);
    int found = 0;
    // found counts the names Known reports after Remember, so it can be checked against names.
    for (int i = 0; i < names; ++i) found += stamps.Known(files[i]) ? 1 : 0;
    const double look = Ms(timer);
    for (int i = 0; i < names; ++i) stamps.Forget(files[i]);
    const double forget = Ms(timer);
    std::printf("disk stamps, %d files: add %.1f ms, look up %.1f ms (%d found), forget %.1f ms\n", names,
                add, look, found, forget);
  }
  {
    // The list is built with a null argument, the case the printed line calls "no tree".
    iw::TWorkFilesTree list(nullptr);
    timer.start();
    for (int i = 0; i < names; ++i) list.AddToWorkList(files[i], iw::ftScript, 2);
    const double add = Ms(timer);
    int found = 0;
    for (int i = 0; i < names; ++i) found += list.WorkItemByFileName(files[i]) ? 1 : 0;
    const double look = Ms(timer);
    for (int i = 0; i < names; ++i) list.DeleteFromWorkList(files[i], 2);
    const double remove = Ms(timer);
    std::printf(
        "working files (no tree), %d names: add %.1f ms, look up %.1f ms (%d found), remove %.1f ms\n", names,
        add, look, found, remove);
  }
  // With both window counts zero or negative the window is never built and only the two list
  // timings are printed.
  if (windowFiles <= 0 && folders <= 0) return 0;

  iw::TfrmMain window;
  window.show();
  // Handles the events that showing the window queued before the timer starts, so they are not
  // charged to the first load.
  QCoreApplication::processEvents();
  timer.start();
  for (int i = 0; i < windowFiles; ++i) {
    // The flag is set again before every load rather than once, so each file is asked for as a
    // working file.
    window.FAddToWorkFiles = true;
    window.LoadFrameFromFile(files[i], window.MemoFrame2);
  }
  // Handles the events the loads queued before the timer is read, so their work counts toward the
  // open time.
  QCoreApplication::processEvents();
  const double open = Ms(timer);
  // These counts are taken while every file is open, to set beside the same counts printed after
  // the closes.
  const int stampsOpen = window.DiskStamps().Count();
  const auto watchedOpen = window.Monitoring()->WatchedFiles().size();
  const int workOpen = window.WorkFiles()->Count();
  // Closes in the reverse of the opening order, last opened first.
  for (int i = windowFiles - 1; i >= 0; --i) window.CloseItemClick(files[i]);
  QCoreApplication::processEvents();
  const double close = Ms(timer);
  std::printf(
      "window, %d files opened as working files: %.0f ms (%.2f ms a file); held open: %d stamps, %lld "
      "watched, %d working files\n",
      windowFiles, open, open / windowFiles, stampsOpen, static_cast<long long>(watchedOpen), workOpen);
  std::printf(
      "window, all closed by their close images: %.0f ms (%.2f ms a file); held after: %d stamps, %lld "
      "watched, %d working files\n",
      close, close / windowFiles, window.DiskStamps().Count(),
      static_cast<long long>(window.Monitoring()->WatchedFiles().size()), window.WorkFiles()->Count());

  // Puts each file in a folder of its own, folder0 to folderF-1, all named unit.pas, so the number
  // of folders equals the number of files and each folder can be asked about on its own.
  QStringList spread;
  for (int i = 0; i < folders; ++i) {
    const QString folder = dir.filePath(QStringLiteral("folder%1").arg(i));
    QDir().mkpath(folder);
    spread << folder + QStringLiteral("/unit.pas");
    QFile file(spread.last());
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write("unit u;\n");
  }
  // The thread count before these loads is set beside the count taken once all F files are open.
  const int threadsBefore = Threads();
  timer.start();
  for (const QString& name : spread) {
    window.FAddToWorkFiles = true;
    window.LoadFrameFromFile(name, window.MemoFrame2);
  }
  QCoreApplication::processEvents();
  const double spreadOpen = Ms(timer);
  int watching = 0;
  for (const QString& name : spread)
    watching += window.Monitoring()->Watching(QFileInfo(name).absolutePath()) ? 1 : 0;
  std::printf(
      "window, %d files in %d folders: %.0f ms; folders watched %d; threads %d before, %d with them open\n",
      folders, folders, spreadOpen, watching, threadsBefore, Threads());
  return 0;
}

int main(int argc, char** argv) {
  // main returns whatever iw::EndProgram makes of RunProgram's exit code.
  return iw::EndProgram(RunProgram(argc, argv));
}
