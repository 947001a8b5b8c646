// Saves screenshots of the main window, drawn offscreen, for review by eye:
//   window-shots OUT_FOLDER
// writes window-dark.png, window-light.png (two panes) and window-about.png. The
// window runs in a home folder of its own, so no settings of the user are read or
// written.
#include "app/window/MainWindow.h"
#include "app/panes/MemoFrame.h"
#include "editor/CustomStyler.h"
#include "editor/QorFMXMemo.h"
#include "platform/DetachedThreads.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The lines put into each pane: a small unit with a uses list, a class with a commented field, a
// routine body and a string literal.
const QStringList SampleText{
    QStringLiteral("unit MainUnit;"),
    QStringLiteral(""),
    QStringLiteral("interface"),
    QStringLiteral(""),
    QStringLiteral("uses"),
    QStringLiteral("  SysUtils, Classes;"),
    QStringLiteral(""),
    QStringLiteral("type"),
    QStringLiteral("  TCounter = class"),
    QStringLiteral("  private"),
    QStringLiteral("    FCount: Integer; // number of ticks"),
    QStringLiteral("  public"),
    QStringLiteral("    procedure Tick;"),
    QStringLiteral("  end;"),
    QStringLiteral(""),
    QStringLiteral("implementation"),
    QStringLiteral(""),
    QStringLiteral("{ TCounter }"),
    QStringLiteral(""),
    QStringLiteral("procedure TCounter.Tick;"),
    QStringLiteral("begin"),
    QStringLiteral("  Inc(FCount, 1);"),
    QStringLiteral("  Writeln('Ticks: ', FCount, ' see https://example.org');"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("end."),
};

// Hands the pane's memo the styler and the sample lines, then sets its cursor; a null styler is
// passed on as it is.
void FillPane(iw::TMemoFrame* AFrame, TQorFMXMemoCustomStyler* AStyler) {
  AFrame->QorFMXMemo1->SetSyntaxStyles(AStyler);
  AFrame->QorFMXMemo1->SetLines(SampleText);
  AFrame->QorFMXMemo1->SetCursor(4, 21);
}

// Pending events run first, so the window that was just shown, split or re-themed is laid out and
// painted before grab() renders it; a failed write is reported on stderr and gives false.
bool Save(QWidget* AWindow, const QDir& AFolder, const char* AName) {
  QApplication::processEvents();
  const QString fileName = AFolder.filePath(QString::fromLatin1(AName));
  if (AWindow->grab().save(fileName)) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
  return false;
}

}  // namespace

static int RunProgram(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window-shots OUT_FOLDER\n");
    return 2;
  }
  // The offscreen platform is chosen only when none is set, so a platform given in the environment
  // is kept.
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  // HOME points at the temporary folder, which lives until RunProgram returns; this and the unset
  // below happen before QApplication is built.
  qputenv("HOME", home.path().toLocal8Bit());
  qunsetenv("XDG_DOCUMENTS_DIR");
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(out.path())) return 1;

  iw::TfrmMain window;
  window.resize(1000, 640);
  window.show();
  // value(0) yields null when there are no stylers; the label then reads Plain Text.
  TQorFMXMemoCustomStyler* pascal = window.Stylers.value(0);
  FillPane(window.MemoFrame2, pascal);
  window.lbStyleSetting->setText(pascal ? pascal->Description() : QStringLiteral("Plain Text"));
  // ok gathers every shot's result; in "Save(...) && ok" Save runs first, so one failure does not
  // skip the later shots.
  bool ok = Save(&window, out, "window-dark.png");

  // Splitting gives the light shot its two panes, and the first pane gets the same sample.
  window.actSplitEditorExecute(nullptr);
  FillPane(window.MemoFrame1, pascal);
  window.SetTheme(1);
  ok = Save(&window, out, "window-light.png") && ok;

  window.SetTheme(2);
  window.ShowAbout();
  ok = Save(&window, out, "window-about.png") && ok;
  return ok ? 0 : 1;
}

int main(int argc, char** argv) {
  // EndProgram gets the exit code only after RunProgram's window and QApplication are destroyed.
  return iw::EndProgram(RunProgram(argc, argv));
}
