// The hex dump of a large file: time to compose, resident memory of the dump in
// the builder and once handed over to an editor line store, bytes per line.
//
// Usage: hex_dump_bench [megabytes]   (default 100)
#include "app/views/HexViewer.h"
#include "editor/MemoCore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

double ResidentMb() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toDouble() * 4096 / 1e6 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 100;
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("big.bin"));
  {
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + i / 7);
    for (qint64 i = 0; i < megabytes; ++i) file.write(block);
  }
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

  std::printf("file %lld MB, %lld lines, %d progress events\n", static_cast<long long>(megabytes),
              static_cast<long long>(lines), events);
  std::printf("compose %10.1f ms, builder list %8.1f MB resident (%.0f bytes a line)\n", composeMs,
              composed - before, (composed - before) * 1e6 / lines);
  std::printf("hand over %8.1f ms, editor only %8.1f MB resident (%.0f bytes a line)\n", assignMs,
              handed - before, (handed - before) * 1e6 / lines);
  return 0;
}
