// The hex view of a large file: time to open it and paint the first screen and
// the last, the rows made, the bytes read and the resident memory that takes.
// (Building the whole dump, as the view once did, took 1.0 s and 2.2 GB for
// 100 MB; a 4 GiB file could not be shown.)
//
// Usage: hex_dump_bench [megabytes] [sparse]   (default 100; "sparse": the file
// is only sized, not written, so a 4096 MB file takes no disk)
#include "app/views/HexPane.h"
#include "app/views/HexViewer.h"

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
      file.resize(std::min<qint64>(megabytes * 1024 * 1024, iw::HexDumpMaxFileSize));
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
  return 0;
}
