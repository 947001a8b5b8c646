// Times the headless highlighter on a large Pascal-like text: the top-row
// state after a jump to the end, and after edits at the top and at the end,
// each followed by the runs of one screen of rows.
//   highlighter_bench [LINES]   (default 1,000,000)
#include "editor/Highlighter.h"
#include "editor/StylerTables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <cstdio>
#include <map>

namespace {

// Hands the highlighter the line text and a cache of per-line start states; States and Cached must
// be sized to the line count before use, as main does.
class TBenchLines : public IHighlightLines {
 public:
  int LineCount() const override { return static_cast<int>(Lines.size()); }
  QStringView LineText(int ALine) const override { return Lines[ALine]; }
  bool GetCachedStyle(int ALine, TStyle& AState) const override {
    // ALine must be below the size of Cached.
    if (!Cached[ALine]) return false;
    AState = States[ALine];
    return true;
  }
  void SetCachedStyle(int ALine, const TStyle& AState) override {
    // States for lines at or past LineCount are dropped.
    if (ALine >= LineCount()) return;
    States[ALine] = AState;
    Cached[ALine] = true;
  }
  QStringList Lines;
  std::vector<TStyle> States;
  std::vector<bool> Cached;
};

QStringList Generate(int ALines) {
  QStringList lines{"program Bench;", "uses SysUtils, Classes;", ""};
  // Adds 16-line procedure blocks while fewer than ALines - 24 lines exist, then pads with Finish
  // lines to exactly ALines; for 100 the blocks stop at 83 lines and 17 Finish lines follow.
  for (int k = 0; lines.size() < ALines - 24; ++k) {
    const QString K = QString::number(k), M = QString::number(k % 97);
    lines << "procedure TInventory.UpdateItem" + K + "(var Counter: Integer; const ItemName: string);"
          << "{ Updates inventory item " + K + " and keeps the running"
          << "  total of all processed entries in Counter. }"
          << "var" << "  RunningTotal, LoopIndex, Remainder: Integer;" << "begin"
          << "  RunningTotal := Counter * " + M + " + Length(ItemName) + FOffset;"
          << "  for LoopIndex := 0 to RunningTotal - 1 do" << "    if (LoopIndex mod 3 = 0) and not FReady then"
          << "      Counter := Counter + LoopIndex; // accumulate the value"
          << "  while RunningTotal > 0 do Dec(RunningTotal, 7);"
          << "  WriteLn('Item ', ItemName, ' = ', Counter, ' units');"
          << "  Result := Format('%d items in %s', [Counter, ItemName]);" << "end;" << ""
          << "// ---------------------------------------- item " + K;
  }
  while (lines.size() < ALines) lines << "  Finish;";
  return lines;
}

// One screen is 40 rows, both for the paints and for endTop.
constexpr int Rows = 40;

// The top row's state and one screen of runs, as a paint needs them.
size_t Paint(TMemoHighlighter& AHighlighter, int ATop) {
  // Fetches the top row's state once, then carries one state variable through every row of the
  // screen in order.
  TStyle state = AHighlighter.GetLineStartState(ATop);
  std::vector<THighlightRun> runs;
  size_t total = 0;
  for (int row = ATop; row < ATop + Rows; ++row) {
    AHighlighter.HighlightLine(row, state, runs, 0, 120);
    // Returns the total of runs across the screen; main ignores it.
    total += runs.size();
  }
  return total;
}

double Ms(QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
  QObject owner;
  const QList<TQorFMXMemoCustomStyler*> stylers = CreateConfiguredStylers(&owner);
  TBenchLines lines;
  lines.Lines = Generate(count);
  // Both vectors are sized before the highlighter is built, because TBenchLines indexes them
  // without growing them.
  lines.States.resize(count);
  lines.Cached.resize(count);
  TMemoHighlighter highlighter(&lines);
  THighlightOptions options;
  options.UrlAware = false;
  highlighter.SetOptions(options);
  highlighter.SetStyler(stylers[0]);
  // The top row of the last screen; count must be at least 40.
  const int endTop = count - Rows;

  QElapsedTimer timer;
  timer.start();
  Paint(highlighter, 0);
  std::printf("first_paint_ms=%.2f\n", Ms(timer));
  timer.restart();
  Paint(highlighter, endTop);
  std::printf("end_paint_ms=%.2f\n", Ms(timer));
  timer.restart();
  // Repeats exactly the same paint, to set its time beside the first end paint.
  Paint(highlighter, endTop);
  std::printf("end_paint_again_ms=%.2f\n", Ms(timer));

  // The text is changed before the timer restarts, so only LinesChanged and the repaint are timed.
  lines.Lines[endTop + 5].insert(2, u'x');
  timer.restart();
  highlighter.LinesChanged(endTop + 5);
  Paint(highlighter, endTop);
  std::printf("type_end_ms=%.3f\n", Ms(timer));

  lines.Lines[1].insert(0, u'x');
  timer.restart();
  highlighter.LinesChanged(1);
  Paint(highlighter, 0);
  std::printf("type_top_ms=%.3f\n", Ms(timer));

  lines.Lines[1].insert(0, QStringLiteral("(*"));
  timer.restart();
  highlighter.LinesChanged(1);
  Paint(highlighter, 0);
  std::printf("type_open_comment_ms=%.3f\n", Ms(timer));

  // The end screen again, now lying inside the comment opened at the top.
  timer.restart();
  Paint(highlighter, endTop);
  std::printf("end_paint_after_comment_ms=%.2f\n", Ms(timer));
  return 0;
}
