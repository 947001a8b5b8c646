// Listing a large archive in a pane's archive view: time to list and to paint
// the first screen, and resident memory of the listing, per entry; then the pane
// closed while the archive is still being listed: how long the close takes, and
// how long the listing's worker runs on after it (what the end of the process
// waits for, a little, before the program's static objects go).
//
// Usage: zip_list_bench [entries]   (default 200000; the archive is made once in
// the system's temporary folder and kept for the next run)
#include "app/common/DetachedWork.h"
#include "app/common/UserDialogs.h"
#include "app/panes/MemoFrame.h"
#include "app/panes/PaneViewHost.h"
#include "app/views/ZipTreeModel.h"
#include "app/views/ZipView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

#include <zip.h>

#include <malloc.h>
#include <algorithm>
#include <vector>
#include <cstdio>
#include <cstdlib>

#include "../common/BenchMemory.h"
#include "platform/DetachedThreads.h"

namespace {

class TQuietDialogs : public iw::TUserDialogs {
 public:
  iw::TDialogAnswer AskYesNoCancel(const QString&) override { return iw::TDialogAnswer::No; }
  void ShowMessage(const QString& AText) override { std::printf("message: %s\n", qPrintable(AText)); }
};

class TBenchHost : public iw::TPaneViewHost {
 public:
  iw::TUserDialogs& Dialogs() override { return Quiet; }
  iw::TWorkFilesTree* WorkFiles() const override { return nullptr; }
  void SetMemoFocus(iw::TMemoFrame*) override {}
  void ShowFileName(const QString&) override {}
  void ShowCaretPos() override {}
  void AddToHistoryList(const QString&) override {}
  iw::TMemoFrame* GetFrameForSplit(int) override { return nullptr; }
  void LoadFrameFromFile(const QString&, iw::TMemoFrame*, int, bool) override {}
  void ReArrangeMemoFrames() override {}
  bool ParkPaneDocument(iw::TMemoFrame*) override { return true; }
  bool& AddToWorkFilesFlag() override { return Flag; }
  void ShowLanguageLabel(const QString&) override {}

  TQuietDialogs Quiet;
  bool Flag = false;
};

// Entries spread over 3 levels of folders, 40 to 60 characters a name, a few bytes each.
bool MakeArchive(const QString& AName, int AEntries) {
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(AName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  static const char data[] = "entry";
  for (int i = 0; i < AEntries; ++i) {
    const QByteArray entry = QStringLiteral("source/module%1/part%2/unit_file_number_%3.pas")
                                 .arg(i / 5000, 3, 10, QLatin1Char('0'))
                                 .arg(i / 100 % 50, 2, 10, QLatin1Char('0'))
                                 .arg(i, 6, 10, QLatin1Char('0'))
                                 .toUtf8();
    zip_source_t* source = zip_source_buffer(archive, data, 5, 0);
    if (zip_file_add(archive, entry.constData(), source, ZIP_FL_ENC_UTF_8) < 0) return false;
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
  }
  return zip_close(archive) == 0;
}

}  // namespace

static int RunProgram(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int entries = argc > 1 ? std::atoi(argv[1]) : 200000;
  const QString name =
      QDir(QDir::tempPath()).filePath(QStringLiteral("iw-zip-list-bench-%1.zip").arg(entries));
  if (!QFileInfo::exists(name) && !MakeArchive(name, entries)) {
    std::printf("cannot make %s\n", qPrintable(name));
    return 1;
  }
  TBenchHost host;
  iw::TMemoFrame frame(nullptr, QStringLiteral("MemoFrame1"), 1);
  frame.resize(900, 700);
  frame.show();
  QApplication::processEvents();
  malloc_trim(0);
  const double before = ResidentMb();
  QElapsedTimer timer;
  timer.start();
  iw::ShowZipFile(name, &frame, host);
  const double returnMs = timer.nsecsElapsed() / 1e6;
  // The listing may go on in the background: the window's events run meanwhile,
  // and the longest gap between two of them is what the user feels.
  auto* model = qobject_cast<iw::TZipTreeModel*>(frame.treeZipView->model());
  QElapsedTimer gap;
  gap.start();
  double longestGapMs = 0;
  while (model && model->Loading() && timer.elapsed() < 60000) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    longestGapMs = std::max(longestGapMs, gap.nsecsElapsed() / 1e6);
    gap.restart();
  }
  const double listMs = timer.nsecsElapsed() / 1e6;
  timer.restart();
  frame.treeZipView->grab();
  const double paintMs = timer.nsecsElapsed() / 1e6;
  const double listed = ResidentMb();
  std::printf("archive %d entries, %lld bytes\n", entries, static_cast<long long>(QFileInfo(name).size()));
  std::printf(
      "open returns after %8.1f ms, listed after %8.1f ms (longest wait for events meanwhile %6.1f ms), "
      "first paint %6.1f ms\n",
      returnMs, listMs, longestGapMs, paintMs);
  std::printf("resident %8.1f MB more (%.0f bytes an entry); peak of the process %8.1f MB, %8.1f MB over the "
              "start\n",
              listed - before, (listed - before) * 1e6 / entries, PeakMb(), PeakMb() - before);
  malloc_trim(0);
  const double trimmed = ResidentMb();
  std::printf("after returning freed heap to the system: %8.1f MB more (%.0f bytes an entry)\n",
              trimmed - before, (trimmed - before) * 1e6 / entries);

  // Closed AfterMs into the listing, as a closed pane lets its tree go.
  const auto median = [](std::vector<double> AValues) {
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
  };
  for (const int afterMs : {0, 50}) {
    std::vector<double> closes, ends;
    for (int round = 0; round < 7; ++round) {
      iw::ShowZipFile(name, &frame, host);
      QElapsedTimer into;
      into.start();
      while (into.elapsed() < afterMs) QApplication::processEvents(QEventLoop::AllEvents, 5);
      timer.restart();
      QAbstractItemModel* shown = frame.treeZipView->model();
      frame.treeZipView->setModel(nullptr);
      delete shown;
      closes.push_back(timer.nsecsElapsed() / 1e6);
      timer.restart();
      iw::WaitForDetachedWork(60000);
      ends.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("closed %3d ms into the listing: the close takes %8.1f ms (median of %zu; max %8.1f), the worker "
                "ends %8.1f ms after it (max %8.1f)\n",
                afterMs, median(closes), closes.size(), *std::max_element(closes.begin(), closes.end()),
                median(ends), *std::max_element(ends.begin(), ends.end()));
  }
  return 0;
}

int main(int argc, char** argv) {
  return iw::EndProgram(RunProgram(argc, argv));
}
