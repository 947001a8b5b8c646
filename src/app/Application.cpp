// The application object; see Application.h.
#include "app/Application.h"

#include "app/MainWindow.h"
#include "app/UserDialogs.h"

#include <exception>

namespace iw {

// Must only be called inside a catch block, since it rethrows the exception in flight. A
// std::exception yields its what() text and anything else a fixed text.
QString CurrentErrorText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return QStringLiteral("Error: ") + QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Error: unknown error");
  }
}

TApplication::TApplication(int& AArgc, char** AArgv) : QApplication(AArgc, AArgv) {}

// An exception escaping an event handler goes to OnError first, then to the main window's dialogs,
// and otherwise to a parentless dialog. The event is then reported as not handled.
bool TApplication::notify(QObject* AReceiver, QEvent* AEvent) {
  try {
    return QApplication::notify(AReceiver, AEvent);
  } catch (...) {
    const QString text = CurrentErrorText();
    try {
      if (OnError) {
        OnError(text);
      } else if (frmMain) {
        frmMain->Dialogs().ShowMessage(text);
      } else {
        TWidgetDialogs(nullptr).ShowMessage(text);
      }
    } catch (...) {
      // Nothing more can be told; the event loop goes on.
    }
    return false;
  }
}

}  // namespace iw
