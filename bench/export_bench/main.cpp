// Times the HTML and RTF export of a large Pascal-like text with the Pascal
// styler: the page build, its UTF-8 bytes, and the RTF document.
//   export_bench [LINES]   (default 100,000)
#include "editor/LanguageStylers.h"
#include "editor/MemoCore.h"
#include "editor/MemoExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

namespace {

// Starts with three header lines, then adds seven-line procedure blocks until there are at least
// ALines and drops the surplus; for ALines = 5 that is 3 + 7 = 10 lines cut to 5. The comment line
// carries <, > and &, characters HTML output must escape.
QStringList Generate(int ALines) {
  QStringList lines{"program Bench;", "uses SysUtils, Classes;", ""};
  for (int k = 0; lines.size() < ALines; ++k) {
    const QString K = QString::number(k);
    lines << "procedure TInventory.UpdateItem" + K + "(var Counter: Integer; const ItemName: string);"
          << "{ Updates item " + K + " and keeps the running total <of> all & every entry. }"
          << "begin"
          << "  if (Counter mod 3 = 0) and not FReady then Counter := Counter + " + K + "; // accumulate"
          << "  WriteLn('Item ', ItemName, ' = ', Counter, ' units');"
          << "end;" << "";
  }
  while (lines.size() > ALines) lines.removeLast();
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The count is kept at 1 or more.
  const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
  QObject owner;
  // The styler's parent is owner, so it is freed along with owner at the end of main.
  auto* styler = new TQorFMXMemoPascalStyler(&owner);
  TMemoCore memo;
  memo.SetSyntaxStyles(styler);
  memo.SetUrlAware(false);
  memo.SetLines(Generate(count));

  TMemoExport exporter(memo, {QStringLiteral("Courier New"), 10, 0});
  QElapsedTimer timer;
  timer.start();
  exporter.BuildHtml(true);
  // restart returns the milliseconds since the last start and starts again, so build, encode and
  // rtfTime each cover one phase only.
  const qint64 build = timer.restart();
  const QByteArray bytes = exporter.HtmlBytes();
  const qint64 encode = timer.restart();
  const QByteArray rtf = exporter.BuildRtf();
  const qint64 rtfTime = timer.elapsed();
  std::printf("%d lines: HTML page %lld ms + bytes %lld ms (%lld KB); RTF %lld ms (%lld KB)\n", count,
              static_cast<long long>(build), static_cast<long long>(encode),
              static_cast<long long>(bytes.size() / 1024), static_cast<long long>(rtfTime),
              static_cast<long long>(rtf.size() / 1024));
  return 0;
}
