// The hex view of a large file: time to open it and paint the first screen, and
// the resident memory that takes; then, for files up to 512 MB, the whole dump as
// the builder composes it (time, resident memory in the builder and once handed
// over to an editor line store, bytes per line) for comparison.
//
// Usage: hex_dump_bench [megabytes] [sparse]   (default 100; "sparse": the file
// is only sized, not written, so a 4096 MB file takes no disk)
#include "app/views/HexPane.h"
#include "app/views/HexViewer.h"
#include "editor/MemoCore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../common/BenchMemory.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 100;
  const bool sparse = argc > 2 && std::strcmp(argv[2], "sparse") == 0;
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("big.bin"));
  {
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    if (sparse) {
      // 4096 MB is one byte past what the 8-digit offsets allow.
      file.resize(std::min<qint64>(megabytes * 1024 * 1024, iw::THexViewer::MaxDumpFileSize));
    } else {
      QByteArray block(1 << 20, '\0');
      for (int i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + i / 7);
      for (qint64 i = 0; i < megabytes; ++i) file.write(block);
    }
  }
  const qint64 size = QFileInfo(name).size();
  std::printf("file %lld bytes%s\n", static_cast<long long>(size), sparse ? " (sparse)" : "");

  {
    const double before = ResidentMb();
    QElapsedTimer timer;
    timer.start();
    iw::THexPane pane;
    pane.resize(900, 700);
    pane.OpenFile(name);
    pane.show();
    pane.grab();
    const double firstPaintMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    pane.SetTopRow(pane.RowCount());
    pane.grab();
    const double endPaintMs = timer.nsecsElapsed() / 1e6;
    std::printf(
        "hex view: open + first paint %8.1f ms, paint at the end %6.1f ms, %lld rows made, %lld bytes "
        "read, %8.1f MB resident more\n",
        firstPaintMs, endPaintMs, static_cast<long long>(pane.RowsMade()),
        static_cast<long long>(pane.BytesRead()), ResidentMb() - before);
  }
  if (size > 512LL * 1024 * 1024) return 0;

  const double before = ResidentMb();
  iw::THexViewer viewer(name);
  int events = 0;
  viewer.OnComposing = [&](iw::THexViewer*, int64_t, int) { ++events; };
  QElapsedTimer timer;
  timer.start();
  if (!viewer.ComposeHexData()) {
    std::printf("compose failed: %s\n", qPrintable(viewer.LastError()));
    return 1;
  }
  const double composeMs = timer.nsecsElapsed() / 1e6;
  const double composed = ResidentMb();
  const qsizetype lines = viewer.LinesList().size();

  TMemoCore memo;
  timer.restart();
  memo.Lines().Assign(viewer.LinesList());
  viewer.LinesList().clear();
  const double assignMs = timer.nsecsElapsed() / 1e6;
  const double handed = ResidentMb();

  std::printf("whole dump: %lld lines, %d progress events\n", static_cast<long long>(lines), events);
  std::printf("compose %10.1f ms, builder list %8.1f MB resident (%.0f bytes a line)\n", composeMs,
              composed - before, (composed - before) * 1e6 / lines);
  std::printf("hand over %8.1f ms, editor only %8.1f MB resident (%.0f bytes a line)\n", assignMs,
              handed - before, (handed - before) * 1e6 / lines);
  return 0;
}
