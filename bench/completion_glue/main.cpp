// Code completion in the main window on a unit of many routines: "(" after a
// routine the engine does not know ("Length") lists every name in scope. The
// time of that "(" and of the next letter (the list refreshed), and of a parse
// timer tick while the text stays unchanged.
//   completion_glue_bench [ROUTINES]   (default 30000)
// Run under QT_QPA_PLATFORM=offscreen; settings go to a temporary home.
// Printed as key=value (ms, medians of 5).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/completion/CompletionGlue.h"
#include "app/window/MainWindow.h"
#include "completion/CodeCompleteInfo.h"
#include "editor/MemoPopup.h"
#include "editor/QorFMXMemo.h"
#include "platform/DetachedThreads.h"

namespace {

double Median(std::vector<double> A) {
  std::sort(A.begin(), A.end());
  return A[A.size() / 2];
}

void SendKey(QWidget* AWidget, int AKey, const QString& AText = {}) {
  QKeyEvent Press(QEvent::KeyPress, AKey, Qt::NoModifier, AText);
  QApplication::sendEvent(AWidget, &Press);
  QKeyEvent Release(QEvent::KeyRelease, AKey, Qt::NoModifier, AText);
  QApplication::sendEvent(AWidget, &Release);
}

// The key goes where the platform would send it: to the open list, else to the editor.
double TimedKey(TQorFMXMemo* AMemo, int AKey, const QString& AText) {
  QWidget* Target = AMemo->PopupOpen() ? static_cast<QWidget*>(AMemo->PopupList()) : AMemo;
  QElapsedTimer T;
  T.start();
  SendKey(Target, AKey, AText);
  QApplication::processEvents();
  return T.nsecsElapsed() / 1e6;
}

}  // namespace

static int RunProgram(int argc, char** argv) {
  QTemporaryDir Home;
  qputenv("HOME", Home.path().toUtf8());
  QApplication App(argc, argv);
  const int N = argc > 1 ? std::atoi(argv[1]) : 30000;
  QTemporaryDir Dir;
  const QString Name = Dir.filePath(QStringLiteral("BigUnit.pas"));
  {
    QFile F(Name);
    if (!F.open(QIODevice::WriteOnly)) return 1;
    F.write("unit BigUnit;\ninterface\n");
    for (int I = 0; I < N; ++I) F.write(QStringLiteral("procedure Routine%1(A: Integer);\n").arg(I).toUtf8());
    F.write("implementation\n");
    for (int I = 0; I < N; ++I)
      F.write(QStringLiteral("procedure Routine%1(A: Integer); begin end;\n").arg(I).toUtf8());
    F.write("procedure Run;\nbegin\n\nend;\nend.\n");
  }
  iw::TfrmMain Window;
  Window.show();
  QApplication::processEvents();
  Window.OpenFile(Name);
  iw::TCompletionGlue* Glue = Window.Completion();
  TQorFMXMemo* Memo = Window.FSelectedMemo;
  QElapsedTimer Parse;
  Parse.start();
  Glue->ParseTimerTimer();
  Glue->WaitForParses();
  QApplication::processEvents();
  const double ParseMs = Parse.nsecsElapsed() / 1e6;
  if (!Window.lblCompile->text().startsWith(QStringLiteral("Success"))) {
    std::fprintf(stderr, "parse: %s\n", qPrintable(Window.lblCompile->text()));
    return 1;
  }
  std::vector<double> Tick;
  for (int I = 0; I < 5; ++I) {
    QElapsedTimer T;
    T.start();
    Glue->ParseTimerTimer();
    Tick.push_back(T.nsecsElapsed() / 1e6);
  }
  Glue->ParseTimer->stop();
  const int Line = 2 * N + 5;  // the blank line inside Run
  std::vector<double> SameText;
  for (int I = 0; I < 5; ++I) {
    Memo->Lines().Put(Line, Memo->Lines()[Line]);
    QElapsedTimer T;
    T.start();
    Glue->ParseTimerTimer();
    SameText.push_back(T.nsecsElapsed() / 1e6);
  }
  std::vector<double> Open, Refresh;
  int Items = 0;
  for (int Run = 0; Run < 5; ++Run) {
    Memo->Lines().Put(Line, QStringLiteral("  x := Length"));
    Memo->setFocus();
    Memo->SetCursor(13, Line);
    Open.push_back(TimedKey(Memo, '(', QStringLiteral("(")));
    if (!Memo->PopupOpen()) {
      std::fprintf(stderr, "the list did not open\n");
      return 1;
    }
    Items = Memo->PopupList()->count();
    Refresh.push_back(TimedKey(Memo, 'R', QStringLiteral("R")));
    TimedKey(Memo, Qt::Key_Escape, {});
  }
  std::printf(
      "routines=%d\nfile_bytes=%lld\nparse_ms=%.0f\nunchanged_tick_ms=%.3f\nsame_text_tick_ms=%.2f\n"
      "list_items=%d\nopen_paren_ms=%.2f\nrefresh_ms=%.2f\n",
      N, static_cast<long long>(QFile(Name).size()), ParseMs, Median(Tick), Median(SameText), Items,
      Median(Open), Median(Refresh));
  return 0;
}

int main(int argc, char** argv) {
  return iw::EndProgram(RunProgram(argc, argv));
}
