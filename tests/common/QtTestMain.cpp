// Test main for programs that need a QApplication: runs headless, and with a
// home folder of its own so that no test reads or writes the user's files.
#include "platform/DetachedThreads.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // keeps an existing choice
  std::string home = "/tmp/inkweaver-test-XXXXXX";
  const bool ownHome = mkdtemp(home.data()) != nullptr;
  if (ownHome) {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
  }
  int result = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  std::error_code ignored;
  if (ownHome) std::filesystem::remove_all(home, ignored);
  // A parse or listing that a test started may still run: it must not see the
  // static objects go.
  return iw::EndProgram(result);
}
