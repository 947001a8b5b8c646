// A main window shown offscreen whose questions are answered from a script.
#pragma once

#include "app/ScriptedDialogs.h"

#include "app/window/MainWindow.h"
#include "app/documents/Monitoring.h"
#include "app/settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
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

// Tests of the main window over files in a temporary folder, with no settings
// file left by an earlier test; Start shows a window whose questions AAnswers
// answers (Dialogs records them), its file watch on a short tick.
class TWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { QFile::remove(TSettingsFile::DefaultFileName()); }

  std::unique_ptr<TfrmMain> Start(std::deque<TDialogAnswer> AAnswers = {}) {
    return StartWindowWith(std::make_unique<TScriptedDialogs>(std::move(AAnswers)), Dialogs, 20);
  }

  // Written in place, as another program would.
  QString File(const QString& AName, const QByteArray& ABytes) {
    const QString name = Dir.filePath(AName);
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ABytes);
    return name;
  }

  QTemporaryDir Dir;
  TScriptedDialogs* Dialogs = nullptr;
};

}  // namespace iw::test
