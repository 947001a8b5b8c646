// Program entry: starts the application and its main window.
#include "app/common/Application.h"
#include "app/common/ProcessSignals.h"
#include "app/views/ZipArchive.h"
#include "app/window/MainWindow.h"
#include "platform/DetachedThreads.h"

#include <QMessageBox>
#include <QStyleFactory>

#include <exception>

namespace {

int RunProgram(int& argc, char** argv) {
  iw::TApplication app(argc, argv);
  iw::TApplication::setApplicationName(QStringLiteral("Inkweaver"));
  iw::TApplication::setApplicationVersion(QStringLiteral(INKWEAVER_VERSION));
  iw::TApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // Archive entries that earlier runs opened, left behind when a run was killed.
  iw::RemoveStaleExtractFolders();
  try {
    QStringList arguments = iw::TApplication::arguments();
    arguments.removeFirst();
    iw::TfrmMain window(arguments);
    window.show();
    return iw::TApplication::exec();
  } catch (const std::exception& e) {
    // Start-up could not finish (the product folder cannot be made, ...).
    QMessageBox::critical(nullptr, QStringLiteral("Inkweaver"), QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  iw::SetUpProcessSignals();
  // A thread still running (busy, or held by a file system that does not
  // answer) must not see the program's static objects go.
  return iw::EndProgram(RunProgram(argc, argv));
}
