// The application object; see Application.h.
#include "app/common/Application.h"

#include "app/window/MainWindow.h"
#include "app/common/UserDialogs.h"

#include <exception>

namespace iw {

// Call only inside a catch block: the bare throw re-raises the exception being handled, which is
// turned into APrefix followed by its text, or "unknown error" when it is not a std::exception.
QString CurrentErrorText(const char* APrefix) {
  try {
    throw;
  } catch (const std::exception& e) {
    return QString::fromUtf8(APrefix) + QString::fromUtf8(e.what());
  } catch (...) {
    return QString::fromUtf8(APrefix) + QStringLiteral("unknown error");
  }
}

TApplication::TApplication(int& AArgc, char** AArgv) : QApplication(AArgc, AArgv) {}

// Runs ACall and returns its result; any exception makes the result false once AOnError has its
// text, and an exception thrown by AOnError itself is swallowed.
bool GuardedCall(const std::function<bool()>& ACall, const std::function<void(const QString&)>& AOnError) {
  try {
    return ACall();
  } catch (...) {
    const QString text = CurrentErrorText();
    try {
      AOnError(text);
    } catch (...) {
      // Nothing more can be told; the caller goes on.
    }
    return false;
  }
}

// Every event Qt delivers passes through GuardedCall, so an exception thrown in a handler is shown
// as a message and notify returns false instead of leaving the event loop.
bool TApplication::notify(QObject* AReceiver, QEvent* AEvent) {
  return GuardedCall([&] { return QApplication::notify(AReceiver, AEvent); },
                     [this](const QString& AText) {
                       // The message goes to OnError when set, else to the main window's dialogs,
                       // else to a message box with no parent when there is no main window.
                       if (OnError) {
                         OnError(AText);
                       } else if (frmMain) {
                         frmMain->Dialogs().ShowMessage(AText);
                       } else {
                         TWidgetDialogs(nullptr).ShowMessage(AText);
                       }
                     });
}

}  // namespace iw
