// A main window shown offscreen whose questions are answered from a script.
#pragma once

#include "app/ScriptedDialogs.h"

#include "app/window/MainWindow.h"
#include "app/documents/Monitoring.h"

#include <QCoreApplication>
#include <QTimer>

#include <deque>
#include <memory>

namespace iw::test {

// Shows a main window offscreen with ADialogs (owned by the window; AShown points
// at them). AWatchTick shortens the file watch's coalescing period when given.
template <class TDialogs>
std::unique_ptr<TfrmMain> StartWindowWith(std::unique_ptr<TDialogs> ADialogs, TDialogs*& AShown, int AWatchTick = 0) {
  auto window = std::make_unique<TfrmMain>();
  AShown = ADialogs.get();
  window->SetDialogs(std::move(ADialogs));
  if (AWatchTick > 0) window->Monitoring()->Timer()->setInterval(AWatchTick);
  window->show();
  QCoreApplication::processEvents();
  return window;
}

// ADialogs receives the window's scripted dialogs (owned by the window).
inline std::unique_ptr<TfrmMain> StartWindow(TScriptedDialogs*& ADialogs, std::deque<TDialogAnswer> AAnswers = {}) {
  return StartWindowWith(std::make_unique<TScriptedDialogs>(std::move(AAnswers)), ADialogs);
}

}  // namespace iw::test
