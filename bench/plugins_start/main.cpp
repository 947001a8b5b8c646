// Start-up and shutdown of the main window with a long plugins file: the time to
// read the list, to show the window with both plugin lists filled, and to close it;
// then a save, and a save that merges what another list wrote meanwhile.
// Runs offscreen in a home folder of its own.
//
// Usage: plugins_start_bench [entries]   (default 200000)
#include "app/plugins/Plugins.h"
#include "app/window/MainWindow.h"
#include "platform/DetachedThreads.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

static int RunProgram(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string home = "/tmp/inkweaver-bench-XXXXXX";
  if (!mkdtemp(home.data())) return 1;
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_DATA_HOME");
  QApplication app(argc, argv);
  const int entries = argc > 1 ? std::atoi(argv[1]) : 200000;

  const QString fileName = iw::GetProductFolder() + QStringLiteral("filePlugins.plugins");
  {
    iw::TPlugins plugins;
    plugins.SetFileName(fileName);
    for (int i = 0; i < entries; ++i) {
      auto plugin = std::make_unique<iw::TPlugin>();
      plugin->FName = QStringLiteral("plugin %1").arg(i);
      plugin->FPath = QStringLiteral("https://example.org/tool/%1").arg(i);
      plugins.Add(std::move(plugin));
    }
    if (!plugins.SaveToFile()) return 1;
  }
  std::printf("%d entries, file %.1f MB\n", entries, QFile(fileName).size() / 1e6);

  QElapsedTimer timer;
  timer.start();
  {
    iw::TPlugins plugins(fileName);
    std::printf("read the list: %.0f ms (%d plugins)\n", timer.nsecsElapsed() / 1e6, plugins.Count());
  }

  timer.restart();
  auto window = std::make_unique<iw::TfrmMain>();
  window->show();
  QApplication::processEvents();
  std::printf("window ready: %.0f ms (%d items in the panel)\n", timer.nsecsElapsed() / 1e6,
              window->lvPlugins->count());
  timer.restart();
  window.reset();
  std::printf("window closed, nothing changed: %.0f ms\n", timer.nsecsElapsed() / 1e6);

  // Two lists on the file: one adds a plugin and saves, the other renames one and
  // saves, which merges the first one's addition.
  iw::TPlugins first(fileName);
  iw::TPlugins second(fileName);
  first.Add(std::make_unique<iw::TPlugin>());
  timer.restart();
  first.SaveToFile();
  std::printf("save after an add: %.0f ms\n", timer.nsecsElapsed() / 1e6);
  second.Items(0)->FName = QStringLiteral("renamed");
  timer.restart();
  second.SaveToFile();
  std::printf("save merging the other list's add: %.0f ms (%d plugins)\n", timer.nsecsElapsed() / 1e6,
              second.Count());

  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return 0;
}

int main(int argc, char** argv) {
  return iw::EndProgram(RunProgram(argc, argv));
}
