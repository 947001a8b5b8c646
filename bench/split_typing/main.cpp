// Typing into a file shown in one pane and in two panes of the main window: the
// time per keystroke (mean and worst of 200) for files of several sizes. With two
// panes each keystroke is copied into the other pane, so the difference is the
// cost of keeping both panes on one text. Then one Undo and one Redo of a run of
// 300 Deletes (one undo step replayed character by character), in one pane and
// in two.
//
// Usage: split_typing_bench [lines...]   (default 1000 10000 100000 1000000)
// Run under QT_QPA_PLATFORM=offscreen; settings go to a temporary home.
#include "app/window/MainWindow.h"
#include "app/panes/MemoFrame.h"
#include "editor/QorFMXMemo.h"
#include "platform/DetachedThreads.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Keystrokes = 200;

QString WriteFile(const QTemporaryDir& ADir, long ALines) {
  const QString name = ADir.filePath(QStringLiteral("f%1.pas").arg(ALines));
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly)) return {};
  for (long i = 0; i < ALines; ++i) file.write("  Value := Value + Compute(Index, 'text of the line');\n");
  return name;
}

// Mean and worst milliseconds per keystroke typed in the middle of the file.
std::pair<double, double> Type(iw::TMemoFrame* AFrame, long ALines) {
  TQorFMXMemo* memo = AFrame->QorFMXMemo1;
  memo->SetCursor(2, static_cast<int>(ALines / 2));
  std::vector<double> times;
  QElapsedTimer timer;
  for (int i = 0; i < Keystrokes; ++i) {
    timer.start();
    memo->InsertChar(QLatin1Char('x'));
    times.push_back(timer.nsecsElapsed() / 1e6);
  }
  double sum = 0;
  for (double t : times) sum += t;
  return {sum / Keystrokes, *std::max_element(times.begin(), times.end())};
}

constexpr int RunDeletes = 300;

// Milliseconds of one Undo and one Redo of a run of Deletes in the middle of the file.
std::pair<double, double> UndoRedoRun(iw::TMemoFrame* AFrame, long ALines) {
  TQorFMXMemo* memo = AFrame->QorFMXMemo1;
  memo->SetCursor(2, static_cast<int>(ALines / 3));
  for (int i = 0; i < RunDeletes; ++i) memo->DeleteChar(-1, -1);
  QElapsedTimer timer;
  timer.start();
  memo->Undo();
  const double undo = timer.nsecsElapsed() / 1e6;
  timer.start();
  memo->Redo();
  return {undo, timer.nsecsElapsed() / 1e6};
}

}  // namespace

static int RunProgram(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  QApplication app(argc, argv);
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {1000, 10000, 100000, 1000000};
  QTemporaryDir dir;
  for (long lines : sizes) {
    const QString name = WriteFile(dir, lines);
    iw::TfrmMain window;
    window.show();
    window.LoadFrameFromFile(name, window.MemoFrame2);
    const auto [oneMean, oneWorst] = Type(window.MemoFrame2, lines);
    const auto [oneUndo, oneRedo] = UndoRedoRun(window.MemoFrame2, lines);
    window.actSplitEditorExecute(nullptr);  // the pane beside shows the file too
    const auto [twoMean, twoWorst] = Type(window.MemoFrame2, lines);
    const auto [twoUndo, twoRedo] = UndoRedoRun(window.MemoFrame2, lines);
    std::printf("lines=%ld one_pane_ms=%.3f one_pane_worst_ms=%.3f two_panes_ms=%.3f two_panes_worst_ms=%.3f "
                "one_pane_undo_run_ms=%.3f one_pane_redo_run_ms=%.3f two_panes_undo_run_ms=%.3f "
                "two_panes_redo_run_ms=%.3f\n",
                lines, oneMean, oneWorst, twoMean, twoWorst, oneUndo, oneRedo, twoUndo, twoRedo);
  }
  return 0;
}

int main(int argc, char** argv) {
  return iw::EndProgram(RunProgram(argc, argv));
}
