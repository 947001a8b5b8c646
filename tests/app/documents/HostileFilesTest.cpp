// Every way the application reads a file the user named refuses a FIFO, a link
// to one, a device, a folder: at once, with an error that names the file and
// says why. Before, the FIFO rows blocked the UI thread in open for good (ctest's
// timeout ended them) and /dev/zero was read until memory ran out.
#include "app/ScriptedDialogs.h"
#include "app/TreeTestSupport.h"
#include "app/WindowFixture.h"
#include "common/HostilePaths.h"
#include "common/ReadSeam.h"

#include "app/documents/FileTypeHelper.h"
#include "app/panes/MemoFrame.h"
#include "app/plugins/Plugins.h"
#include "app/settings/SettingsFile.h"
#include "app/window/MainWindow.h"
#include "editor/QorFMXMemo.h"
#include "platform/RegularFile.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace iw;
using test::THostilePath;

namespace {

QString Q(const std::string& AText) { return QString::fromStdString(AText); }

// The error text of what a read of APath threw; empty when nothing was thrown.
template <class TRead>
std::string ErrorOf(TRead ARead) {
  try {
    ARead();
  } catch (const EFileError& e) {
    return e.what();
  }
  return {};
}

}  // namespace

TEST(HostileFiles, DetectorsRefuse) {
  test::TTempFolder temp;
  for (const THostilePath& path : test::MakeHostilePaths(temp, "")) {
    EXPECT_FALSE(IsTextFileHead(Q(path.Path))) << path.Kind;
    std::string lineBreak;
    const std::string error = ErrorOf([&] { DetectEncodingAndLineBreak(path.Path, lineBreak); });
    EXPECT_EQ(error, "Cannot open file \"" + path.Path + "\": " + path.Reason) << path.Kind;
    EXPECT_EQ(ErrorOf([&] { DetectLineBreak(path.Path); }), error) << path.Kind;
  }
}

// The settings and plugins files: a special file in their place is reported
// (and so never written over at exit); a missing one means defaults.
TEST(HostileFiles, SettingsAndPluginsFilesRefuse) {
  test::TTempFolder temp;
  for (const THostilePath& path : test::MakeHostilePaths(temp, ".ini")) {
    TSettingsFile settings(Q(path.Path));
    TPlugins plugins;
    const QString settingsError = settings.Load();
    const bool pluginsLoaded = plugins.LoadFromFile(Q(path.Path));
    if (path.Kind == "missing") {
      EXPECT_TRUE(settingsError.isEmpty());
      EXPECT_TRUE(pluginsLoaded);
      continue;
    }
    EXPECT_EQ(settingsError, Q("Cannot read file \"" + path.Path + "\": " + path.Reason)) << path.Kind;
    EXPECT_FALSE(pluginsLoaded) << path.Kind;
    EXPECT_EQ(plugins.LoadError(), Q("Cannot open file \"" + path.Path + "\": " + path.Reason)) << path.Kind;
  }
}

// Opening in the window as text, image or file without extension, or a file whose
// reads would wait: a message that names the file and the reason, and the pane
// keeps what it showed.
TEST(HostileFiles, WindowOpensRefuse) {
  QFile::remove(TSettingsFile::DefaultFileName());
  test::TTempFolder temp;
  TScriptedDialogs* dialogs = nullptr;
  auto w = test::StartWindow(dialogs);
  const QString kept = Q(temp.Write("kept.pas", "kept\n"));
  w->LoadFrameFromFile(kept, w->MemoFrame2);
  for (const char* extension : {".pas", ".png", ""}) {
    for (const THostilePath& path : test::MakeHostilePaths(temp, extension)) {
      dialogs->Messages.clear();
      w->LoadFrameFromFile(Q(path.Path), w->MemoFrame2);
      EXPECT_EQ(w->MemoFrame2->FPredFileName, kept) << path.Kind << extension;
      EXPECT_EQ(w->MemoFrame2->QorFMXMemo1->Lines().Strings(0), QStringLiteral("kept"));
      if (path.Kind == "missing") {
        EXPECT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join('\n').toStdString();
      } else {
        ASSERT_EQ(dialogs->Messages.size(), 1) << path.Kind << extension;
        EXPECT_TRUE(dialogs->Messages[0].contains(Q(path.Path))) << dialogs->Messages[0].toStdString();
        EXPECT_TRUE(dialogs->Messages[0].endsWith(Q(path.Reason))) << dialogs->Messages[0].toStdString();
      }
    }
  }
  // A kernel file that hands out data only as it comes (the system log: a regular
  // file whose size says 0) answers a read at once instead of holding it, as
  // O_NONBLOCK stays on: the message says why nothing was read. Its type is
  // decided without reading it (its head is read no further than its size).
  // Before, the open froze the window.
  for (const auto& [name, bytes] : {std::pair<const char*, const char*>{"kmsg", ""}, {"log.pas", "text\n"}}) {
    SCOPED_TRACE(name);
    const std::string path = temp.Write(name, bytes);
    const test::TReadSeam seam(path, test::TReadSeam::TMode::WouldWait);
    if (std::string(bytes).empty()) {
      EXPECT_EQ(GetFileType(Q(path)), ftScript);
      EXPECT_EQ(seam.Reads(), 0);
    }
    dialogs->Messages.clear();
    w->LoadFrameFromFile(Q(path), w->MemoFrame2);
    EXPECT_EQ(w->MemoFrame2->FPredFileName, kept);
    EXPECT_EQ(w->MemoFrame2->QorFMXMemo1->Lines().Strings(0), QStringLiteral("kept"));
    EXPECT_EQ(dialogs->Messages,
              QStringList{Q("Error: Open file: Cannot read file \"" + path + "\": " + WouldWaitReason)});
  }
}

// The same names on the command line: the message that comes once the window
// shows says what lies there, not "no such file".
TEST(HostileFiles, CommandLineNamesTheReason) {
  QFile::remove(TSettingsFile::DefaultFileName());
  test::TTempFolder temp;
  for (const THostilePath& path : test::MakeHostilePaths(temp, ".pas")) {
    TfrmMain w({Q(path.Path)});
    auto dialogs = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs* shown = dialogs.get();
    w.SetDialogs(std::move(dialogs));
    ASSERT_TRUE(test::WaitFor([&] { return !shown->Messages.isEmpty(); }, 10000)) << path.Kind;
    const std::string reason = path.Kind == "missing" ? "no such file" : path.Reason;
    EXPECT_EQ(shown->Messages.value(0), Q("Error: Open file: Cannot open file \"" + path.Path + "\": " + reason));
  }
}

// A file replaced by a FIFO outside, then reloaded: the pane keeps its text and
// the user hears why nothing was read.
TEST(HostileFiles, ReloadOfAFileTurnedPipeRefuses) {
  QFile::remove(TSettingsFile::DefaultFileName());
  test::TTempFolder temp;
  TScriptedDialogs* dialogs = nullptr;
  auto w = test::StartWindow(dialogs);
  const std::string name = temp.Write("a.pas", "text\n");
  w->LoadFrameFromFile(Q(name), w->MemoFrame2);
  std::filesystem::remove(name);
  ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
  w->actReloadFrameExecute(w->MemoFrame2);
  EXPECT_EQ(w->MemoFrame2->QorFMXMemo1->Lines().Strings(0), QStringLiteral("text"));
  EXPECT_EQ(dialogs->Messages.value(0),
            Q("Error: Open file: Cannot open file \"" + name + "\": it is not a regular file (a pipe)"));
}
