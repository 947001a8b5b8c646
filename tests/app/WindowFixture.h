// A main window shown offscreen whose questions are answered from a script.
#pragma once

#include "ScriptedDialogs.h"

#include "app/MainWindow.h"

#include <QCoreApplication>

#include <deque>
#include <memory>

namespace iw::test {

// ADialogs receives the window's scripted dialogs (owned by the window).
inline std::unique_ptr<TfrmMain> StartWindow(TScriptedDialogs*& ADialogs, std::deque<TDialogAnswer> AAnswers = {}) {
  auto window = std::make_unique<TfrmMain>();
  auto dialogs = std::make_unique<TScriptedDialogs>(std::move(AAnswers));
  ADialogs = dialogs.get();
  window->SetDialogs(std::move(dialogs));
  window->show();
  QCoreApplication::processEvents();
  return window;
}

}  // namespace iw::test
