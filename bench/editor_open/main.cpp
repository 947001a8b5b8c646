// What opening a file as text costs: the memory the line store takes at its
// peak and after the load, per byte of file, for files of several kinds (the
// usual source text, short and empty lines, tabs, text outside ASCII in UTF-8,
// Windows-1252 and UTF-16, one long line), and how soon a file too large for
// its allowance (TextLoadGuard.h) is refused. Each kind is loaded in a process
// of its own, so that each peak is its own. "sparse" is a file of zeros that
// takes no room on disk, made at once whatever its size.
//
// Usage: editor_open_bench [MB]          every kind but sparse, MB megabytes each (default 64)
//        editor_open_bench KIND [MB]     one kind (sparse 2048: the 2 GiB file)
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "editor/MemoCore.h"
#include "editor/TextLoadGuard.h"

#include "../common/BenchMemory.h"

namespace {

struct TKind {
  const char* Name;
  QByteArray Head;  // written once at the start (a byte-order mark)
  QByteArray Unit;  // repeated up to the size
};

QByteArray Utf16(const QString& AText) {
  return QByteArray(reinterpret_cast<const char*>(AText.utf16()), AText.size() * 2);
}

const std::vector<TKind>& Kinds() {
  static const std::vector<TKind> List = {
      {"source", {}, "  WriteLn('line number 0001234', X);\t\r\n"},
      {"short-lines", {}, "end;\n"},
      {"empty-lines", {}, "\n"},
      {"tabs", {}, "\t\t\tx\n"},
      {"utf8-cyrillic", {}, QStringLiteral("Съешь же ещё этих мягких французских булок\n").toUtf8()},
      {"utf8-cjk", {}, QStringLiteral("中文的文本行，每行二十个字符左右。\n").toUtf8()},
      {"windows-1252", {}, "caf\351 cr\350me br\373l\351e et th\351 glac\351\n"},
      {"utf16", "\xFF\xFE", Utf16(QStringLiteral("  WriteLn('line number 0001234', X);\r\n"))},
      {"one-line", {}, "x"},
      {"zeros", {}, QByteArray(1, '\0')},
      {"sparse", {}, {}},
  };
  return List;
}

// Written a block at a time, so that the peak measured is the load's alone.
qsizetype WriteKind(const TKind& AKind, const QString& AFile, qsizetype ASize) {
  QFile F(AFile);
  if (!F.open(QIODevice::WriteOnly)) return 0;
  if (AKind.Unit.isEmpty()) return F.resize(ASize) ? ASize : 0;
  QByteArray Block;
  while (Block.size() < 1 << 20) Block += AKind.Unit;
  qsizetype Written = F.write(AKind.Head);
  while (Written < ASize)
    Written += F.write(Block.left(qMin<qsizetype>(Block.size(), ASize - Written + AKind.Unit.size() - 1) /
                                  AKind.Unit.size() * AKind.Unit.size()));
  return Written;
}

int LoadOne(const char* AKind, qsizetype ASize) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("text.txt"));
  qsizetype Bytes = 0;
  for (const TKind& Kind : Kinds())
    if (std::strcmp(Kind.Name, AKind) == 0) Bytes = WriteKind(Kind, File, ASize);
  if (Bytes == 0) {
    std::fprintf(stderr, "no kind %s\n", AKind);
    return 1;
  }
  // The high-water mark starts again from here (Linux: 5 to clear_refs).
  QFile ClearRefs(QStringLiteral("/proc/self/clear_refs"));
  if (ClearRefs.open(QIODevice::WriteOnly)) ClearRefs.write("5");
  ClearRefs.close();
  const double Resident0 = ResidentMb(), Peak0 = Resident0;
  TMemoCore Memo;
  QElapsedTimer Timer;
  Timer.start();
  const double Mb = Bytes / 1e6;
  try {
    Memo.Lines().LoadFromFile(File);
  } catch (const ETextTooLarge& e) {
    std::printf("%-14s %7.1f MB  refused after %.1f ms, peak %.0f MB: %s\n", AKind, Mb,
                Timer.nsecsElapsed() / 1e6, PeakMb() - Peak0, e.what());
    return 0;
  }
  const double Ms = Timer.nsecsElapsed() / 1e6;
  std::printf(
      "%-14s %7.1f MB %10d lines %8.0f ms  peak %7.0f MB (%.2f per byte)  kept %7.0f MB (%.2f per byte)\n",
      AKind, Mb, Memo.Lines().Count(), Ms, PeakMb() - Peak0, (PeakMb() - Peak0) / Mb,
      ResidentMb() - Resident0, (ResidentMb() - Resident0) / Mb);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  // A first argument that is a number is the size: every kind, each in a child.
  bool IsSize = argc < 2;
  const int Given = argc > 1 ? QByteArray(argv[1]).toInt(&IsSize) : 64;
  if (!IsSize) return LoadOne(argv[1], qsizetype{argc > 2 ? std::atoi(argv[2]) : 64} * 1000 * 1000);
  const int Mb = argc > 1 ? Given : 64;
  for (const auto& Kind : Kinds()) {
    if (Kind.Unit.isEmpty()) continue;
    QProcess Child;
    Child.setProcessChannelMode(QProcess::ForwardedChannels);
    Child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(Kind.Name), QString::number(Mb)});
    Child.waitForFinished(-1);
  }
  return 0;
}
