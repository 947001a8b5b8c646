// Line store and editing commands on a 1,000,000-line, ~42 MB text: load,
// keystrokes in the middle, undo, save. Prints milliseconds per step.
// With "cyrillic" (or "cyrillic-only"): the memory a ~46 MB file of Cyrillic
// lines holds after load, with one ASCII line at its top (or without it), and
// how much of the file's bytes the store still keeps for borrowing lines.
//
// Usage: editor_lines_bench [lines]   (QT_QPA_PLATFORM=offscreen is not needed)
//        editor_lines_bench cyrillic|cyrillic-only
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "editor/MemoCore.h"

#include "../common/BenchMemory.h"

namespace {

// Runs AStep ARepeat times and prints and returns the mean milliseconds per call; 1000 calls
// taking 50 ms in all print 0.0500. ARepeat must be above zero.
double Measure(const char* AName, int ARepeat, const std::function<void()>& AStep) {
  QElapsedTimer Timer;
  Timer.start();
  for (int I = 0; I < ARepeat; ++I) AStep();
  const double Ms = Timer.nsecsElapsed() / 1e6 / ARepeat;
  std::printf("%-34s %10.4f ms\n", AName, Ms);
  return Ms;
}

// Builds a UTF-8 file of one repeated line, led by an ASCII line when AAsciiLine is set, loads it,
// and prints resident memory and the store's own byte figures.
int MixedFile(bool AAsciiLine) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("cyrillic.txt"));
  {
    const QByteArray Line = QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю\n").toUtf8();
    QByteArray Text;
    if (AAsciiLine) Text += "program Mixed;\n";
    while (Text.size() < 46000000) Text += Line;
    QFile F(File);
    if (!F.open(QIODevice::WriteOnly)) return 1;
    F.write(Text);
    std::printf("file: %.1f MB, %s\n", Text.size() / 1e6, AAsciiLine ? "one ASCII line" : "no ASCII line");
  }
  const double Before = ResidentMb();
  TMemoCore Memo;
  Measure("LoadFromFile", 1, [&] { Memo.Lines().LoadFromFile(File); });
  // store_mb is resident memory after the load minus resident memory taken before the store was
  // made.
  std::printf("resident_after_load_mb=%.0f store_mb=%.0f block_bytes=%lld borrowed_cost=%lld\n", ResidentMb(),
              ResidentMb() - Before, static_cast<long long>(Memo.Lines().BlockBytes()),
              static_cast<long long>(Memo.Lines().BorrowedCost()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  // Only the exact word "cyrillic" keeps the ASCII line; any other argument starting with it, such
  // as "cyrillic-only", leaves that line out.
  if (argc > 1 && QByteArray(argv[1]).startsWith("cyrillic")) return MixedFile(QByteArray(argv[1]) == "cyrillic");
  const int Lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("big.pas"));
  {
    QByteArray Text;
    Text.reserve(Lines * 43);
    for (int I = 0; I < Lines; ++I) {
      Text += "  WriteLn('line number ";
      // Pads the number to seven digits with zeros, e.g. 42 becomes 0000042; longer numbers are
      // kept whole.
      Text += QByteArray::number(I).rightJustified(7, '0');
      Text += "', X);\t\r\n";
    }
    QFile F(File);
    if (!F.open(QIODevice::WriteOnly)) return 1;
    F.write(Text);
    std::printf("file: %d lines, %.1f MB\n", Lines, Text.size() / 1e6);
  }
  TMemoCore Memo;
  TViewMetrics View;
  View.Width = 1200;
  View.Height = 900;
  Memo.SetCellSize({8, 16});
  Memo.SetViewMetrics(View);
  Measure("LoadFromFile", 1, [&] { Memo.Lines().LoadFromFile(File); });
  std::printf("line properties after load: %d\n", Memo.Lines().LinePropCount());
  std::printf("resident after load: %.0f MB\n", ResidentMb());
  const int Mid = Lines / 2;
  Memo.SetCursor(10, Mid);
  // Alternates between Mid and Mid+1, so each call really moves the caret by one line.
  Measure("caret move (CurY +-1)", 1000, [&] { Memo.SetCurY(Memo.CurY() == Mid ? Mid + 1 : Mid); });
  Memo.SetCursor(10, Mid);
  Measure("InsertChar", 1000, [&] { Memo.InsertChar(u'x'); });
  Measure("InsertNewLine", 1000, [&] { Memo.InsertNewLine(); });
  Measure("BackspaceChar (joins)", 1000, [&] {
    // Puts the caret at column 0 first, so each backspace joins the current line onto the one
    // above.
    Memo.SetCurX(0);
    Memo.BackspaceChar();
  });
  Measure("DeleteLine", 1000, [&] { Memo.DeleteLine(); });
  // Three lines separated by CR LF, matching the line ends the file was written with.
  Measure("paste 3 lines", 1000, [&] { Memo.SetSelection(QStringLiteral("a\r\nb\r\nc")); });
  Measure("Undo", 50, [&] { Memo.Undo(); });
  Measure("Redo", 50, [&] { Memo.Redo(); });
  Memo.SetSelectionRange(0, 1000, 0, Lines - 1000);
  Measure("remove 998,000-line selection", 1, [&] { Memo.RemoveSelection(); });
  std::printf("resident after the removal: %.0f MB\n", ResidentMb());
  Measure("undo of it", 1, [&] { Memo.Undo(); });
  Measure("Lines.Text read", 1, [&] { (void)Memo.Lines().Text(); });
  Measure("SaveToFile", 1, [&] { Memo.Lines().SaveToFile(Dir.filePath(QStringLiteral("out.pas"))); });
  return 0;
}
