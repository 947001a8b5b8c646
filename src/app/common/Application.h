// The application object: no exception raised inside an event handler ends the
// program; it is shown as "Error: " and its text, and the event loop goes on.
#pragma once

#include <QApplication>

#include <functional>

namespace iw {

class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& AArgc, char** AArgv);
  bool notify(QObject* AReceiver, QEvent* AEvent) override;

  // Shows the text of a caught error; a message box unless replaced (tests).
  std::function<void(const QString& AText)> OnError;
};

// APrefix (by default "Error: ") followed by the text of the exception being
// handled; call it only inside a catch block.
QString CurrentErrorText(const char* APrefix = "Error: ");

// Runs ACall; an exception it raises goes to AOnError as CurrentErrorText() and
// gives false. An exception of AOnError itself is dropped.
bool GuardedCall(const std::function<bool()>& ACall, const std::function<void(const QString&)>& AOnError);

}  // namespace iw
