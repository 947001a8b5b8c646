// Search in files over a folder through the results controller the window uses
// (walk, read, match, result tree built in the tree view), timed beside
// `grep -rFil` over the same folder. One warm-up run of each first, so both read
// from the page cache; then three runs of each, the best shown (the machine may
// be shared).
//
// Usage: search_files_bench FOLDER [WORD]   (default word: procedure)
#include "app/folders/ProtoFilesTree.h"
#include "platform/DetachedThreads.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QProcess>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

namespace {

struct TRun {
  double Ms = 0;
  qsizetype Files = 0;
  int Nodes = 0;
};

int CountNodes(QTreeWidgetItem* AItem) {
  int count = 1;
  for (int i = 0; i < AItem->childCount(); ++i) count += CountNodes(AItem->child(i));
  return count;
}

TRun RunOurs(QTreeWidget& ATree, const QString& AFolder, const QString& AWord) {
  iw::TProtoFilesTree controller(&ATree);
  QString error;
  controller.OnError = [&](const QString& AText) { error = AText; };
  QEventLoop loop;
  QObject::connect(&controller, &iw::TProtoFilesTree::SearchEnded, &loop, &QEventLoop::quit);
  QElapsedTimer timer;
  timer.start();
  controller.TaskEnumDirSearch(AWord, AFolder);
  if (controller.SearchRunning()) loop.exec();
  TRun run;
  run.Ms = timer.nsecsElapsed() / 1e6;
  if (!error.isEmpty()) std::printf("error: %s\n", qPrintable(error));
  run.Files = controller.SearchFiles().size();
  run.Nodes = CountNodes(ATree.invisibleRootItem()) - 1;
  return run;
}

// The same search without the result tree: the walk, reading and matching alone.
TRun RunScanOnly(const QString& AFolder, const QString& AWord) {
  iw::TSearchOptions options;
  options.DirName = AFolder.endsWith(QLatin1Char('/')) ? AFolder : AFolder + QLatin1Char('/');
  options.SearchString = QLocale().toUpper(AWord);
  options.Prepare();
  QElapsedTimer timer;
  timer.start();
  iw::TSearchFound found;
  iw::SearchFolder(options, nullptr, found);
  TRun run;
  run.Ms = timer.nsecsElapsed() / 1e6;
  run.Files = found.Files.size();
  return run;
}

TRun RunGrep(const QString& AFolder, const QString& AWord) {
  QProcess grep;
  QElapsedTimer timer;
  timer.start();
  grep.start(QStringLiteral("grep"), {QStringLiteral("-rFil"), AWord, AFolder});
  grep.waitForFinished(-1);
  TRun run;
  const QByteArray out = grep.readAllStandardOutput();
  run.Ms = timer.nsecsElapsed() / 1e6;
  run.Files = out.count('\n');
  return run;
}

}  // namespace

static int RunProgram(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: search_files_bench FOLDER [WORD]\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QString word = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("procedure");
  QTreeWidget tree;
  tree.resize(400, 800);
  tree.show();
  RunGrep(folder, word);
  RunOurs(tree, folder, word);
  const auto best = [](const std::function<TRun()>& ARun) {
    TRun run = ARun();
    for (int i = 0; i < 2; ++i) {
      const TRun next = ARun();
      if (next.Ms < run.Ms) run = next;
    }
    return run;
  };
  const TRun grep = best([&] { return RunGrep(folder, word); });
  const TRun ours = best([&] { return RunOurs(tree, folder, word); });
  const TRun scan = best([&] { return RunScanOnly(folder, word); });
  std::printf("word \"%s\" in %s\n", qPrintable(word), qPrintable(folder));
  std::printf("ours   %8.1f ms  %6lld files found, %d result nodes\n", ours.Ms, static_cast<long long>(ours.Files),
              ours.Nodes);
  std::printf("  of which walk, read and match alone %8.1f ms\n", scan.Ms);
  std::printf("grep   %8.1f ms  %6lld files found (every file, whatever its type)\n", grep.Ms,
              static_cast<long long>(grep.Files));
  std::printf("ratio  %8.2f\n", ours.Ms / grep.Ms);
  return 0;
}

int main(int argc, char** argv) {
  return iw::EndProgram(RunProgram(argc, argv));
}
