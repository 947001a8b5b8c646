// The completion popup with a list of every name in scope: opening it after
// "(", refreshing it on a typed letter, and moving through it, on a real
// (offscreen) editor control. Each item is styled as the application styles
// its entries (name^detail^kind split into the name and two roles).
//   completion_popup_bench [ITEMS]   (default 30000)
// Run under QT_QPA_PLATFORM=offscreen. Printed as key=value (ms, medians of 5).
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListWidgetItem>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "editor/MemoPopup.h"
#include "editor/QorFMXMemo.h"

namespace {

double Ms(const QElapsedTimer& ATimer) { return ATimer.nsecsElapsed() / 1e6; }

void Key(TQorFMXMemo& AMemo, int AKey, const QString& AText = {}) {
  QWidget* Target = AMemo.PopupOpen() ? static_cast<QWidget*>(AMemo.PopupList()) : &AMemo;
  QKeyEvent E(QEvent::KeyPress, AKey, Qt::NoModifier, AText);
  QApplication::sendEvent(Target, &E);
}

// The time of AStep with the events it causes (painting included).
template <class F>
double Timed(F AStep) {
  QElapsedTimer T;
  T.start();
  AStep();
  QApplication::processEvents();
  return Ms(T);
}

double Median(std::vector<double> A) {
  std::sort(A.begin(), A.end());
  return A[A.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  const int N = argc > 1 ? std::atoi(argv[1]) : 30000;
  QStringList Entries;
  Entries.reserve(N);
  for (int I = 0; I < N; ++I)
    Entries << QStringLiteral("Routine%1^(const~AValue:~Integer;~AText:~string)^procedure").arg(I);

  TQorFMXMemo Memo;
  Memo.resize(800, 600);
  Memo.show();
  QApplication::processEvents();
  Memo.AutoCompletion().SetStartToken(QStringLiteral(".,("));
  Memo.SetAutoCompletionFont(TMemoLabelPart{Memo.font(), 0xFF202020});
  Memo.OnGetAutoCompletionList = [&](TQorFMXMemo*, const QString&, QStringList& AList) { AList << Entries; };
  Memo.OnAutoCompletionCustomizeItem = [](TQorFMXMemo*, QListWidgetItem* AItem) {
    QStringList Parts = AItem->text().split(u'^');
    for (QString& P : Parts) P.replace(u'~', u' ');
    AItem->setText(Parts.value(0));
    AItem->setData(Qt::UserRole + 1, Parts.value(2));
    AItem->setData(Qt::UserRole + 2, Parts.value(1));
  };
  std::vector<double> Open, Refresh, Down, End;
  for (int Run = 0; Run < 5; ++Run) {
    Memo.SetLines(QStringList{QStringLiteral("  x := Length")});
    Memo.SetCursor(13, 0);
    Open.push_back(Timed([&] { Key(Memo, '(', QStringLiteral("(")); }));
    if (!Memo.PopupOpen()) {
      std::fprintf(stderr, "the popup did not open\n");
      return 1;
    }
    Refresh.push_back(Timed([&] { Key(Memo, 'R', QStringLiteral("R")); }));
    Down.push_back(Timed([&] { Key(Memo, Qt::Key_Down); }));
    End.push_back(Timed([&] { Key(Memo, Qt::Key_End); }));
    Key(Memo, Qt::Key_Escape);
    QApplication::processEvents();
  }
  std::printf("items=%d\nopen_ms=%.2f\nrefresh_ms=%.2f\ndown_ms=%.2f\nend_ms=%.2f\n", N, Median(Open),
              Median(Refresh), Median(Down), Median(End));
  return 0;
}
