// The plugin panel in the main window offscreen, with scripted dialogs: adding,
// editing and removing plugins through the plugin editor, the plugins file at
// start-up and shutdown (a bad one kept as .bak), switching files, running the
// script on the focused editor with undo, and the URL opener.
#include "app/ScriptedDialogs.h"
#include "app/TreeTestSupport.h"
#include "app/WindowFixture.h"

#include "app/window/MainWindow.h"
#include "app/panes/MemoFrame.h"
#include "app/settings/OptionsFrame.h"
#include "app/plugins/PluginEdit.h"
#include "app/plugins/Plugins.h"
#include "app/plugins/ScriptRunner.h"
#include "app/settings/SettingsFile.h"
#include "app/common/ShellOpen.h"
#include "editor/QorFMXMemo.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace iw;

namespace {

QString PluginsFile() { return GetProductFolder() + QStringLiteral("filePlugins.plugins"); }

QByteArray FileBytes(const QString& AName) {
  QFile file(AName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& AName, const QByteArray& ABytes) {
  WriteFileBytes(AName.toStdString(), std::string_view(ABytes.constData(), static_cast<size_t>(ABytes.size())));
}

QStringList ItemTexts(const QListWidget* AList) {
  QStringList texts;
  for (int i = 0; i < AList->count(); ++i) texts << AList->item(i)->text();
  return texts;
}

QString Text(TQorFMXMemo* AMemo) { return AMemo->Lines().ToStringList().join(QLatin1Char('\n')); }

// Another program holding the lock of the shared files in AFolder (the folder and
// the lock files named) from its construction until Release.
class THeldLock {
 public:
  THeldLock(const QString& AFolder, const QStringList& ALockFiles) {
    const QByteArray folder = QFile::encodeName(AFolder);
    std::vector<QByteArray> lockFiles;
    for (const QString& name : ALockFiles) lockFiles.push_back(QFile::encodeName(name));
    int held[2];
    if (::pipe(held) != 0 || ::pipe(FGo) != 0) return;
    FPid = ::fork();
    if (FPid == 0) {
      ::close(held[0]);
      ::close(FGo[1]);
      ::flock(::open(folder.constData(), O_RDONLY | O_DIRECTORY), LOCK_EX);
      for (const QByteArray& name : lockFiles) ::flock(::open(name.constData(), O_RDWR | O_CREAT, 0644), LOCK_EX);
      if (::write(held[1], "h", 1) != 1) ::_exit(1);
      char c = 0;
      while (::read(FGo[0], &c, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(held[1]);
    ::close(FGo[0]);
    char c = 0;
    EXPECT_EQ(::read(held[0], &c, 1), 1) << "the other program did not take the lock";
    ::close(held[0]);
  }
  ~THeldLock() { Release(); }
  THeldLock(const THeldLock&) = delete;
  THeldLock& operator=(const THeldLock&) = delete;

  void Release() {
    if (FPid <= 0) return;
    ::close(FGo[1]);
    ::waitpid(FPid, nullptr, 0);
    FPid = -1;
  }

 private:
  int FGo[2] = {-1, -1};
  pid_t FPid = -1;
};

class PluginPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(TSettingsFile::DefaultFileName());
    QFile::remove(PluginsFile());
    QFile::remove(PluginsFile() + QStringLiteral(".bak"));
    QFile::remove(PluginsFile() + QStringLiteral(".unsaved"));
  }
  void TearDown() override { TfPluginEdit::ShowModalHook = nullptr; }

  std::unique_ptr<TfrmMain> Start() { return test::StartWindow(Dialogs); }

  // The next plugin editor is answered by AFill, then saved (or cancelled).
  static void Answer(std::function<void(TfPluginEdit&)> AFill, bool ASave = true) {
    TfPluginEdit::ShowModalHook = [AFill, ASave](TfPluginEdit& AForm) {
      AFill(AForm);
      if (ASave) {
        AForm.btnSave->click();
      } else {
        AForm.btnCancel->click();
      }
      return AForm.result();
    };
  }

  static void AddNamed(TfrmMain& AWindow, const QString& AName) {
    Answer([AName](TfPluginEdit& AForm) { AForm.txtName->setText(AName); });
    AWindow.actAddPlugin->trigger();
  }

  QTemporaryDir Dir;
  TScriptedDialogs* Dialogs = nullptr;
};

}  // namespace

TEST_F(PluginPanelTest, PanelActionsAndMenu) {
  auto w = Start();
  EXPECT_TRUE(w->PluginsPanel->isHidden());
  w->actTogglePluginBar->trigger();
  EXPECT_FALSE(w->PluginsPanel->isHidden());
  EXPECT_TRUE(w->lvPlugins->isVisible());
  const struct {
    QAction* Action;
    const char* Name;
    const char* Text;
  } actions[] = {{w->actAddPlugin, "actAddPlugin", "Add Plugin"},
                 {w->actEditPlugin, "actEditPlugin", "Edit Plugin"},
                 {w->actLoadPlugin, "actLoadPlugin", "Load Plugin"},
                 {w->actSavePlugin, "actSavePlugin", "Save Plugin"},
                 {w->actRemovePlugin, "actRemovePlugin", "Remove Plugin"}};
  for (const auto& row : actions) {
    EXPECT_EQ(row.Action->objectName(), QLatin1String(row.Name));
    EXPECT_EQ(row.Action->text(), QLatin1String(row.Text));
    EXPECT_EQ(row.Action->property("Category").toString(), QStringLiteral("Plugins"));
    EXPECT_TRUE(w->ActionList1.contains(row.Action));
  }
  const QList<QAction*> menus = w->MenuBar1->actions();
  ASSERT_EQ(menus.size(), 1);
  EXPECT_EQ(menus[0]->text(), QStringLiteral("Preferences"));
  EXPECT_EQ(menus[0]->menu()->actions(), QList<QAction*>{w->actAddPlugin});
}

// Add (cancelled, then saved), edit, remove: the list view follows and selects the
// current plugin; the file written at shutdown is read at the next start.
TEST_F(PluginPanelTest, AddEditRemoveAndKeepAcrossRuns) {
  {
    auto w = Start();
    Answer([](TfPluginEdit& AForm) { AForm.txtName->setText(QStringLiteral("never")); }, false);
    w->actAddPlugin->trigger();
    EXPECT_TRUE(w->Plugins()->IsEmpty());
    EXPECT_EQ(w->lvPlugins->count(), 0);

    AddNamed(*w, QStringLiteral("one"));
    Answer([](TfPluginEdit& AForm) {
      AForm.txtName->setText(QStringLiteral("two"));
      AForm.cbbTypes->setCurrentIndex(1);
      QImage icon(8, 8, QImage::Format_ARGB32);
      icon.fill(Qt::red);
      AForm.SetImage(icon);
    });
    w->actAddPlugin->trigger();
    AddNamed(*w, QStringLiteral("three"));
    EXPECT_EQ(ItemTexts(w->lvPlugins), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(w->lvPlugins->currentRow(), 2);
    EXPECT_EQ(w->Plugins()->ItemIndex(), 2);
    EXPECT_FALSE(w->lvPlugins->item(1)->icon().isNull());

    // Selecting in the view makes the plugin current; Edit works on it.
    w->lvPlugins->setCurrentRow(0);
    EXPECT_EQ(w->Plugins()->ItemIndex(), 0);
    Answer([](TfPluginEdit& AForm) {
      EXPECT_EQ(AForm.txtName->text(), QStringLiteral("one"));
      AForm.txtName->setText(QStringLiteral("first"));
    });
    w->actEditPlugin->trigger();
    EXPECT_EQ(ItemTexts(w->lvPlugins), (QStringList{"first", "two", "three"}));
    EXPECT_EQ(w->lvPlugins->currentRow(), 0);  // a refresh keeps the selection

    w->lvPlugins->setCurrentRow(2);
    w->actRemovePlugin->trigger();
    EXPECT_EQ(ItemTexts(w->lvPlugins), (QStringList{"first", "two"}));
    EXPECT_EQ(w->lvPlugins->currentRow(), 1);
    EXPECT_FALSE(QFile::exists(PluginsFile()));
  }
  ASSERT_TRUE(QFile::exists(PluginsFile()));
  auto w = Start();
  EXPECT_EQ(ItemTexts(w->lvPlugins), (QStringList{"first", "two"}));
  EXPECT_EQ(w->lvPlugins->currentRow(), 1);
  EXPECT_EQ(w->Plugins()->Items(1)->FType, 1);
  EXPECT_EQ(w->Plugins()->Items(1)->FIcon.size(), QSize(8, 8));
  EXPECT_TRUE(Dialogs->Messages.isEmpty());
}

// The options overlay's list shows the same plugins and selection; choosing there
// makes a plugin current in both; its buttons run the plugin commands.
TEST_F(PluginPanelTest, OptionsOverlayListFollows) {
  auto w = Start();
  QListWidget* overlay = w->FrameOptions->lvPlugins;
  EXPECT_EQ(overlay->count(), 0);
  EXPECT_FALSE(w->FrameOptions->btnEdit->isEnabled());
  EXPECT_FALSE(w->FrameOptions->btnRemove->isEnabled());
  AddNamed(*w, QStringLiteral("a"));
  Answer([](TfPluginEdit& AForm) { AForm.txtName->setText(QStringLiteral("b")); });
  w->FrameOptions->btnAdd->click();
  EXPECT_EQ(ItemTexts(overlay), (QStringList{"a", "b"}));
  EXPECT_EQ(overlay->currentRow(), 1);
  EXPECT_TRUE(w->FrameOptions->btnEdit->isEnabled());
  EXPECT_TRUE(w->FrameOptions->btnRemove->isEnabled());
  overlay->setCurrentRow(0);
  EXPECT_EQ(w->Plugins()->ItemIndex(), 0);
  EXPECT_EQ(w->lvPlugins->currentRow(), 0);
  w->FrameOptions->btnRemove->click();
  EXPECT_EQ(ItemTexts(overlay), QStringList{"b"});
  EXPECT_EQ(ItemTexts(w->lvPlugins), QStringList{"b"});
  w->FrameOptions->btnRemove->click();
  EXPECT_EQ(overlay->count(), 0);
  EXPECT_FALSE(w->FrameOptions->btnEdit->isEnabled());
  EXPECT_FALSE(w->FrameOptions->btnRemove->isEnabled());
}

// Editing with no current plugin edits one outside the list: OK only refreshes.
TEST_F(PluginPanelTest, EditWithoutCurrentPluginChangesNoListEntry) {
  auto w = Start();
  Answer([](TfPluginEdit& AForm) { AForm.txtName->setText(QStringLiteral("loose")); });
  w->actEditPlugin->trigger();
  EXPECT_TRUE(w->Plugins()->IsEmpty());
  EXPECT_EQ(w->lvPlugins->count(), 0);
}

TEST_F(PluginPanelTest, PluginEditorFields) {
  auto w = Start();
  TfPluginEdit form(w.get(), *Dialogs);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit plugin"));
  EXPECT_EQ(form.cbbTypes->count(), 2);
  EXPECT_EQ(form.cbbTypes->itemText(0), QStringLiteral("url"));
  EXPECT_EQ(form.cbbTypes->itemText(1), QStringLiteral("plugin"));
  EXPECT_EQ(form.cbbTypes->currentIndex(), 0);
  EXPECT_FALSE(form.btnAddScript->isVisibleTo(&form));
  EXPECT_FALSE(form.mmoScript->isVisibleTo(&form));
  EXPECT_FALSE(form.txtPath->isReadOnly());
  form.cbbTypes->setCurrentIndex(1);
  EXPECT_TRUE(form.btnAddScript->isVisibleTo(&form));
  EXPECT_TRUE(form.mmoScript->isVisibleTo(&form));
  EXPECT_TRUE(form.txtPath->isReadOnly());
  EXPECT_TRUE(form.mmoScript->isReadOnly());
  form.cbbTypes->setCurrentIndex(0);
  EXPECT_FALSE(form.btnAddScript->isVisibleTo(&form));
  EXPECT_FALSE(form.txtPath->isReadOnly());

  // A script file fills the path and the memo; a cancelled choice changes nothing;
  // an unreadable image is told and the picture stays.
  const QString script = Dir.filePath(QStringLiteral("up.pas"));
  WriteBytes(script, "begin\r\nend.\r\n");
  Dialogs->OpenNames = {QString(), script};
  form.btnAddScript->click();
  EXPECT_TRUE(form.txtPath->text().isEmpty());
  form.btnAddScript->click();
  EXPECT_EQ(form.txtPath->text(), script);
  EXPECT_EQ(form.mmoScript->toPlainText(), QStringLiteral("begin\nend.\n"));
  const QString png = Dir.filePath(QStringLiteral("icon.png"));
  QImage icon(6, 4, QImage::Format_RGB32);
  icon.fill(Qt::green);
  ASSERT_TRUE(icon.save(png, "PNG"));
  const QString bad = Dir.filePath(QStringLiteral("bad.png"));
  WriteBytes(bad, "not a picture");
  Dialogs->OpenNames = {png, bad};
  form.btnLoadImage->click();
  EXPECT_EQ(form.Image().size(), QSize(6, 4));
  form.btnLoadImage->click();
  EXPECT_EQ(form.Image().size(), QSize(6, 4));
  ASSERT_EQ(Dialogs->Messages.size(), 1);
  EXPECT_TRUE(Dialogs->Messages[0].startsWith(QStringLiteral("Error: Cannot read the image")));
  // A pipe under an image's name is refused at once with the reason, not waited on.
  const QString pipe = Dir.filePath(QStringLiteral("pipe.png"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  Dialogs->OpenNames = {pipe};
  form.btnLoadImage->click();
  EXPECT_EQ(form.Image().size(), QSize(6, 4));
  ASSERT_EQ(Dialogs->Messages.size(), 2);
  EXPECT_TRUE(Dialogs->Messages[1].contains(QStringLiteral("not a regular file"))) << Dialogs->Messages[1].toStdString();

  // Escape closes the form like Cancel.
  form.show();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &escape);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_FALSE(form.isVisible());
}

// A plugins file that cannot be read: told at start-up, the list starts empty and
// the old bytes are kept as .bak when the new list is written.
// A plugins file that cannot be read is never written over; plugins added in the
// meantime are kept beside it.
TEST_F(PluginPanelTest, BadPluginsFileIsNeverOverwritten) {
  const QByteArray bad = "W3sibmFtZSI6ImEi\r\n";  // [{"name":"a" cut short
  QDir().mkpath(GetProductFolder());
  WriteBytes(PluginsFile(), bad);
  {
    auto w = Start();
    ASSERT_EQ(Dialogs->Messages.size(), 1);
    EXPECT_TRUE(Dialogs->Messages[0].startsWith(QStringLiteral("Error: Load plugins: "))) << Dialogs->Messages[0].toStdString();
    EXPECT_TRUE(w->Plugins()->IsEmpty());
    AddNamed(*w, QStringLiteral("new"));
  }
  EXPECT_EQ(FileBytes(PluginsFile()), bad);
  TPlugins back(PluginsFile() + QStringLiteral(".unsaved"));
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.Items(0)->FName, QStringLiteral("new"));
  QFile::remove(PluginsFile() + QStringLiteral(".unsaved"));
}

// A plugins file with entries the program cannot take and keys it does not know:
// told once at start-up; a run without edits leaves the file untouched, and a run
// with an edit keeps those entries and keys as they were.
TEST_F(PluginPanelTest, OddEntriesAreToldOnceAndKept) {
  const QByteArray json =
      R"([1,null,{"name":5,"path":["a"]},{"name":"s","script":"%%%","icon":"not Base64!"},)"
      R"({"name":"k","type":"0","path":"p","script":"","icon":"","extra":"keepme"}])";
  const QByteArray bytes = json.toBase64() + "\r\n";  // one long line: another layout than ours
  QDir().mkpath(GetProductFolder());
  WriteBytes(PluginsFile(), bytes);
  const QDateTime stamp = QDateTime::currentDateTime().addDays(-3);
  {
    QFile file(PluginsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
  }
  {
    auto w = Start();
    ASSERT_EQ(Dialogs->Messages.size(), 1);
    EXPECT_NE(Dialogs->Messages[0].indexOf(QStringLiteral("4 entries could not be read whole")), -1)
        << Dialogs->Messages[0].toStdString();
    EXPECT_EQ(w->lvPlugins->count(), 5);
  }
  EXPECT_EQ(FileBytes(PluginsFile()), bytes);
  EXPECT_EQ(QFileInfo(PluginsFile()).lastModified().toSecsSinceEpoch(), stamp.toSecsSinceEpoch())
      << "not written";
  {
    auto w = Start();
    AddNamed(*w, QStringLiteral("new"));
  }
  QByteArray written;
  ASSERT_TRUE(DecodeBase64Text(QString::fromLatin1(FileBytes(PluginsFile())), written));
  EXPECT_EQ(written, json.chopped(1) + R"(,{"name":"new","type":"0","path":"","script":"","icon":""}])");
}

// Two windows on one home folder: what each adds survives the other's close, and
// a window that changed nothing writes nothing.
TEST_F(PluginPanelTest, TwoWindowsKeepEachOthersPlugins) {
  auto first = Start();
  AddNamed(*first, QStringLiteral("first"));
  TScriptedDialogs* idleDialogs = nullptr;
  auto idle = test::StartWindow(idleDialogs);
  {
    TScriptedDialogs* secondDialogs = nullptr;
    auto second = test::StartWindow(secondDialogs);
    AddNamed(*second, QStringLiteral("second"));
  }
  idle.reset();
  first.reset();
  TPlugins back(PluginsFile());
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Items(0)->FName, QStringLiteral("first"));
  EXPECT_EQ(back.Items(1)->FName, QStringLiteral("second"));
  // Save Plugin in a window takes in what another one wrote, and shows it.
  auto w = Start();
  {
    TScriptedDialogs* otherDialogs = nullptr;
    auto other = test::StartWindow(otherDialogs);
    AddNamed(*other, QStringLiteral("third"));
  }
  AddNamed(*w, QStringLiteral("fourth"));
  w->actSavePlugin->trigger();
  EXPECT_EQ(ItemTexts(w->lvPlugins), (QStringList{"first", "second", "fourth", "third"}));
  ASSERT_EQ(Dialogs->Messages.size(), 1);
  EXPECT_NE(Dialogs->Messages[0].indexOf(QStringLiteral("changed elsewhere")), -1)
      << Dialogs->Messages[0].toStdString();
}

// Hostile plugins files in the window: one nested a million levels deep is told at
// start-up and by Load Plugin, and neither crashes nor changes the list; a long
// file fills the lists once, not once per plugin.
TEST_F(PluginPanelTest, HostilePluginsFiles) {
  const QByteArray deep = QByteArray(1'000'000, '[').toBase64() + "\r\n";
  QDir().mkpath(GetProductFolder());
  WriteBytes(PluginsFile(), deep);
  auto w = Start();
  ASSERT_EQ(Dialogs->Messages.size(), 1);
  EXPECT_NE(Dialogs->Messages[0].indexOf(QStringLiteral("nested deeper")), -1) << Dialogs->Messages[0].toStdString();
  AddNamed(*w, QStringLiteral("mine"));

  const QString deepOther = Dir.filePath(QStringLiteral("deep.plugins"));
  WriteBytes(deepOther, deep);
  Dialogs->OpenNames = {deepOther};
  w->actLoadPlugin->trigger();
  ASSERT_EQ(Dialogs->Messages.size(), 2);
  EXPECT_TRUE(Dialogs->Messages[1].startsWith(QStringLiteral("Error: Load plugins: ")));
  EXPECT_EQ(ItemTexts(w->lvPlugins), QStringList{"mine"});

  QByteArray json = "[";
  for (int i = 0; i < 3000; ++i) json += (i ? ",{\"name\":\"p" : "{\"name\":\"p") + QByteArray::number(i) + "\"}";
  json += "]";
  const QString longOther = Dir.filePath(QStringLiteral("long.plugins"));
  WriteBytes(longOther, json.toBase64() + "\r\n");
  int resets = 0;
  QObject::connect(w->lvPlugins->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
  // An item changed once it is in a list is looked up there, item by item: each is
  // built whole before it joins, so filling is linear in the length of the list.
  int changedInList = 0;
  for (QListWidget* list : {w->lvPlugins, w->FrameOptions->lvPlugins}) {
    QObject::connect(list->model(), &QAbstractItemModel::dataChanged, [&] { ++changedInList; });
  }
  Dialogs->OpenNames = {longOther};
  w->actLoadPlugin->trigger();
  EXPECT_EQ(w->lvPlugins->count(), 3000);
  EXPECT_EQ(w->FrameOptions->lvPlugins->count(), 3000);
  EXPECT_EQ(w->lvPlugins->currentRow(), 2999);
  EXPECT_EQ(w->Plugins()->ItemIndex(), 2999);
  EXPECT_LE(resets, 2);
  EXPECT_EQ(changedInList, 0);
  EXPECT_EQ(Dialogs->Messages.size(), 2);
}

// Another program holding the lock while the plugins or (at a close) the settings
// are saved: the save waits with the window live (a timer keeps firing, and here
// lets the other program go), the status bar says what it waits for, Save Plugin and
// Load Plugin wait with it, and then the save goes through. A close asked for during
// a Save Plugin comes after it.
TEST_F(PluginPanelTest, WaitingForAnotherProgramsSaveKeepsTheWindowLive) {
  const QStringList lockFiles = {PluginsFile() + QStringLiteral(".lock"),
                                 TSettingsFile::DefaultFileName() + QStringLiteral(".lock")};
  for (const bool atClose : {false, true}) {
    SCOPED_TRACE(atClose ? "close" : "Save Plugin");
    auto w = Start();
    AddNamed(*w, atClose ? QStringLiteral("at close") : QStringLiteral("saved"));
    THeldLock held(GetProductFolder(), lockFiles);
    int ticks = 0;
    QString told;
    bool closedAtOnce = false;
    bool pluginFileCommands = true;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (++ticks == 1) {
        told = w->txtHexViewProgress->text();
        pluginFileCommands = w->actSavePlugin->isEnabled() || w->actLoadPlugin->isEnabled();
        if (!atClose) closedAtOnce = w->close();
      }
      if (ticks == 3) held.Release();
    });
    timer.start(1);
    EXPECT_TRUE(atClose ? w->close() : w->SavePlugins());
    timer.stop();
    EXPECT_GE(ticks, 3) << "the window stood still while the save waited";
    const QString file = atClose ? QStringLiteral("settings.ini") : QStringLiteral("filePlugins.plugins");
    EXPECT_TRUE(told.startsWith(QStringLiteral("\"%1\" is being written by another program").arg(file)))
        << told.toStdString();
    EXPECT_TRUE(w->txtHexViewProgress->text().isEmpty());
    // Save Plugin and Load Plugin wait with the save: they show it.
    EXPECT_FALSE(pluginFileCommands);
    EXPECT_TRUE(w->actSavePlugin->isEnabled() && w->actLoadPlugin->isEnabled());
    EXPECT_FALSE(closedAtOnce);
    EXPECT_TRUE(test::WaitFor([&] { return !w->isVisible(); })) << "the close asked for meanwhile never came";
    EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(u'\n').toStdString();
  }
  TPlugins back(PluginsFile());
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Items(0)->FName, QStringLiteral("saved"));
  EXPECT_EQ(back.Items(1)->FName, QStringLiteral("at close"));
  EXPECT_TRUE(QFileInfo::exists(TSettingsFile::DefaultFileName()));
}

// A close that waits for another program's turn (on the settings, or on the
// plugins after the questions about unsaved text) takes no key or click meanwhile:
// typed then, a text would go with the window unasked, and options changed then
// would not be the ones the close wrote. The window still repaints and the close
// goes through once the turn comes.
TEST_F(PluginPanelTest, ACloseWaitingForItsTurnTakesNoEdits) {
  const struct {
    const char* Name;
    QString Folder;
    QStringList LockFiles;
  } rows[] = {
      {"the settings' turn", GetProductFolder(),
       {PluginsFile() + QStringLiteral(".lock"), TSettingsFile::DefaultFileName() + QStringLiteral(".lock")}},
      {"the plugins' turn, after the questions", QString(), {PluginsFile() + QStringLiteral(".lock")}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    auto w = Start();
    AddNamed(*w, QStringLiteral("written at the close"));
    TQorFMXMemo* memo = w->FSelectedMemo;
    ASSERT_NE(memo, nullptr);
    const QString before = Text(memo);
    THeldLock held(row.Folder, row.LockFiles);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (++ticks == 1) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
          QKeyEvent key(type, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
          QCoreApplication::sendEvent(memo, &key);
        }
      }
      if (ticks == 3) held.Release();
    });
    timer.start(1);
    EXPECT_TRUE(w->close());
    timer.stop();
    EXPECT_GE(ticks, 3) << "the window stood still while the close waited";
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(Text(memo), before) << "a key typed while the close waited was taken, and went unasked";
    EXPECT_TRUE(Dialogs->Questions.isEmpty()) << Dialogs->Questions.join(u'\n').toStdString();
  }
}

// A list that cannot be written when the window closes (its file could not be
// read at start, or has become a folder) is kept in a new file beside it, and the
// window says where before it goes.
TEST_F(PluginPanelTest, AListNotWrittenAtCloseIsKeptAndTheWindowSaysWhere) {
  const QString other = Dir.filePath(QStringLiteral("other.plugins"));
  struct TRow {
    const char* Name;
    QString File;
  };
  for (const TRow& row : {TRow{"unreadable at start", PluginsFile()}, TRow{"now a folder", other}}) {
    SCOPED_TRACE(row.Name);
    QDir().mkpath(GetProductFolder());
    WriteBytes(PluginsFile(), "W3sibmFtZSI6ImEi\r\n");  // [{"name":"a" cut short
    auto w = Start();
    Dialogs->Messages.clear();
    if (row.File == other) {
      Dialogs->OpenNames = {other};
      w->actLoadPlugin->trigger();
      ASSERT_EQ(w->Plugins()->FileName(), other);
    }
    AddNamed(*w, QStringLiteral("mine"));
    if (row.File == other) {
      ASSERT_TRUE(QDir().mkpath(other));
    }
    ASSERT_TRUE(w->close());
    const QString kept = row.File + QStringLiteral(".unsaved");
    ASSERT_EQ(Dialogs->Messages.size(), 1);
    EXPECT_TRUE(Dialogs->Messages[0].startsWith(QStringLiteral("Error: Save plugins: ")));
    EXPECT_TRUE(Dialogs->Messages[0].contains(QStringLiteral("kept in \"%1\"").arg(kept)))
        << Dialogs->Messages[0].toStdString();
    w.reset();
    TPlugins back(kept);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Items(0)->FName, QStringLiteral("mine"));
    EXPECT_FALSE(QFileInfo::exists(kept + QStringLiteral("1"))) << "kept twice";
    QFile::remove(kept);
    QDir(other).removeRecursively();
  }
  // Neither written nor kept (a file now stands where its folder was): closing
  // would lose the list, so the window asks, and No keeps it open.
  const QString inFolder = Dir.filePath(QStringLiteral("sub/other.plugins"));
  auto w = test::StartWindow(Dialogs, {TDialogAnswer::No, TDialogAnswer::Yes});
  Dialogs->OpenNames = {inFolder};
  w->actLoadPlugin->trigger();
  AddNamed(*w, QStringLiteral("mine"));
  ASSERT_TRUE(QDir(Dir.filePath(QStringLiteral("sub"))).removeRecursively());
  WriteBytes(Dir.filePath(QStringLiteral("sub")), "a file");
  Dialogs->Messages.clear();
  for (const TDialogAnswer answer : {TDialogAnswer::No, TDialogAnswer::Yes}) {
    Dialogs->Questions.clear();
    EXPECT_EQ(w->close(), answer == TDialogAnswer::Yes);
    ASSERT_EQ(Dialogs->Questions.size(), 1);
    EXPECT_TRUE(Dialogs->Questions[0].startsWith(QStringLiteral("Error: Save plugins: ")));
    EXPECT_TRUE(Dialogs->Questions[0].endsWith(QStringLiteral("Close and lose the changes to them?")))
        << Dialogs->Questions[0].toStdString();
  }
  EXPECT_TRUE(Dialogs->Messages.isEmpty());
}

// Load Plugin writes the current list to its own file first (plugins added since
// the last save are not lost), then shows the chosen file's list; Save Plugin
// writes, and a failed write is told, not passed off as done.
TEST_F(PluginPanelTest, LoadAndSavePluginFiles) {
  const QString other = Dir.filePath(QStringLiteral("other.plugins"));
  {
    TPlugins list;
    list.SetFileName(other);
    auto plugin = std::make_unique<TPlugin>();
    plugin->FName = QStringLiteral("from other");
    list.Add(std::move(plugin));
    ASSERT_TRUE(list.SaveToFile());
  }
  auto w = Start();
  AddNamed(*w, QStringLiteral("mine"));
  Dialogs->OpenNames = {QString(), other};
  w->actLoadPlugin->trigger();  // cancelled
  EXPECT_EQ(ItemTexts(w->lvPlugins), QStringList{"mine"});
  w->actLoadPlugin->trigger();
  EXPECT_EQ(ItemTexts(w->lvPlugins), QStringList{"from other"});
  EXPECT_EQ(w->Plugins()->FileName(), other);
  TPlugins saved(PluginsFile());
  ASSERT_EQ(saved.Count(), 1);
  EXPECT_EQ(saved.Items(0)->FName, QStringLiteral("mine"));

  AddNamed(*w, QStringLiteral("added"));
  w->actSavePlugin->trigger();
  TPlugins written(other);
  EXPECT_EQ(written.Count(), 2);
  EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral(".lock"))) << "a lock file left beside the user's file";
  EXPECT_TRUE(Dialogs->Messages.isEmpty());
  ASSERT_TRUE(QFile::remove(other));
  ASSERT_TRUE(QDir().mkpath(other));  // now a folder: the write must fail
  EXPECT_FALSE(w->SavePlugins());
  ASSERT_EQ(Dialogs->Messages.size(), 1);
  EXPECT_TRUE(Dialogs->Messages[0].startsWith(QStringLiteral("Error: Save plugins: ")));
  QDir(other).removeRecursively();
}

// A double click upper-cases the focused editor's whole text as one undo step;
// without a focused text pane nothing happens; a read-only editor is told and kept.
TEST_F(PluginPanelTest, RunningAPluginUpperCasesTheFocusedEditor) {
  auto w = Start();
  AddNamed(*w, QStringLiteral("any"));
  TQorFMXMemo* memo = w->FSelectedMemo;
  ASSERT_NE(memo, nullptr);
  memo->Lines().SetText(QStringLiteral("unit a;\r\n\r\nbegin writeln('hi') end."));
  memo->ClearUndoRedo();
  memo->SetModified(false);
  memo->SetCursor(3, 2);
  emit w->lvPlugins->itemDoubleClicked(w->lvPlugins->item(0));
  EXPECT_EQ(Text(memo), QStringLiteral("UNIT A;\n\nBEGIN WRITELN('HI') END."));
  EXPECT_TRUE(memo->Modified());
  EXPECT_EQ(memo->CurX(), 3);
  EXPECT_EQ(memo->CurY(), 2);
  ASSERT_TRUE(memo->CanUndo());
  memo->Undo();
  EXPECT_EQ(Text(memo), QStringLiteral("unit a;\n\nbegin writeln('hi') end."));
  EXPECT_FALSE(memo->CanUndo());
  memo->Redo();
  EXPECT_EQ(Text(memo), QStringLiteral("UNIT A;\n\nBEGIN WRITELN('HI') END."));

  // Already upper case: nothing to undo is added.
  memo->ClearUndoRedo();
  w->RunPlugin();
  EXPECT_FALSE(memo->CanUndo());

  memo->Lines().SetText(QStringLiteral("keep me"));
  memo->SetReadOnly(true);
  w->RunPlugin();
  EXPECT_EQ(Text(memo), QStringLiteral("keep me"));
  ASSERT_EQ(Dialogs->Messages.size(), 1);
  EXPECT_NE(Dialogs->Messages[0].indexOf(QStringLiteral("read-only")), -1);
  memo->SetReadOnly(false);

  // A hidden editor (the pane shows something else) is left alone.
  memo->hide();
  w->RunPlugin();
  EXPECT_EQ(Text(memo), QStringLiteral("keep me"));
  memo->show();
  w->FSelectedMemo = nullptr;
  w->RunPlugin();
  EXPECT_EQ(Text(memo), QStringLiteral("keep me"));
}

// A script that fails after writing into the editor, once or many times, leaves
// the editor as it was: text, undo history, caret and modified flag. (The engine's
// tests stop runaway writers by their budgets; here a run-time error ends the run.)
TEST_F(PluginPanelTest, AFailedScriptLeavesTheEditorAsItWas) {
  auto w = Start();
  TQorFMXMemo* memo = w->FSelectedMemo;
  const QStringList scripts[] = {
      {"var i: Integer;", "begin", "  Memo1.Lines.Text := 'changed';", "  i := 1 div i", "end."},
      // More writes than the editor keeps undo steps.
      {"var i: Integer;", "begin", "  for i := 1 to 300 do Memo1.Lines.Text := Memo1.Lines.Text + 'line';",
       "  i := 1 div (i - i)", "end."},
  };
  for (const QStringList& script : scripts) {
    SCOPED_TRACE(script.join(u' ').toStdString());
    memo->Lines().SetText(QStringLiteral("first"));
    memo->ClearUndoRedo();
    SetMemoText(*memo, QStringLiteral("first line\r\nsecond"));
    memo->SetModified(false);
    memo->SetCursor(2, 1);
    Dialogs->Messages.clear();
    EXPECT_FALSE(RunMemoScript(memo, *Dialogs, script));
    ASSERT_EQ(Dialogs->Messages.size(), 1);
    EXPECT_TRUE(Dialogs->Messages[0].startsWith(QStringLiteral("Error: Run script: "))) << Dialogs->Messages[0].toStdString();
    EXPECT_EQ(Text(memo), QStringLiteral("first line\nsecond"));
    EXPECT_FALSE(memo->Modified());
    EXPECT_EQ(std::make_pair(memo->CurX(), memo->CurY()), std::make_pair(2, 1));
    EXPECT_FALSE(memo->CanRedo());
    ASSERT_TRUE(memo->CanUndo());
    memo->Undo();
    EXPECT_EQ(Text(memo), QStringLiteral("first"));
    EXPECT_FALSE(memo->CanUndo()) << "the undo history is the one from before the run";
  }
  // A script that writes several times and ends well leaves one undo step.
  memo->Lines().SetText(QStringLiteral("a"));
  memo->ClearUndoRedo();
  ASSERT_TRUE(RunMemoScript(memo, *Dialogs, {"begin", "  Memo1.Lines.Text := 'b'#9'x';", "  Memo1.Lines.Text := "
                                             "Memo1.Lines.Text + GetMemoText(Memo1) + 'c'", "end."}));
  const QString line = memo::ExpandTabs(QStringLiteral("b\tx"), memo->TabSize());  // to the next tab stop
  EXPECT_EQ(Text(memo), line + u'\n' + line + QStringLiteral("\nc")) << "the script reads what the editor would hold";
  memo->Undo();
  EXPECT_EQ(Text(memo), QStringLiteral("a"));
  EXPECT_FALSE(memo->CanUndo());
}

// UpperCase maps the ASCII letters only, as the runtime function of that name does:
// the text keeps its length and its other letters.
TEST_F(PluginPanelTest, UpperCaseMapsAsciiLettersOnly) {
  auto w = Start();
  TQorFMXMemo* memo = w->FSelectedMemo;
  memo->Lines().SetText(QStringLiteral("straße ähm ı ǆ abc"));
  ASSERT_TRUE(RunMemoScript(memo, *Dialogs, MemoScriptLines));
  EXPECT_EQ(Text(memo), QStringLiteral("STRAßE äHM ı ǆ ABC"));
  EXPECT_TRUE(Dialogs->Messages.isEmpty());
  // A text that starts with U+FEFF or U+FFFE keeps it as a character: before, the
  // script's text came back without it, or byte-swapped after U+FFFE.
  for (const char16_t mark : {char16_t(0xFEFF), char16_t(0xFFFE)}) {
    memo->Lines().SetText(QString(QChar{mark}) + QStringLiteral("abc\r\n") + QChar{mark} + QStringLiteral("d"));
    ASSERT_TRUE(RunMemoScript(memo, *Dialogs, MemoScriptLines));
    EXPECT_EQ(Text(memo), QString(QChar{mark}) + QStringLiteral("ABC\n") + QChar{mark} + QStringLiteral("D"));
  }
}

// The runner shows every compile error in its own message and changes nothing.
TEST_F(PluginPanelTest, CompileErrorsAreShownOneByOne) {
  auto w = Start();
  TQorFMXMemo* memo = w->FSelectedMemo;
  memo->Lines().SetText(QStringLiteral("text"));
  EXPECT_FALSE(RunMemoScript(memo, *Dialogs, {QStringLiteral("begin"), QStringLiteral("  Foo := 1;"),
                                              QStringLiteral("  MemoText := 2;"), QStringLiteral("end")}));
  ASSERT_EQ(Dialogs->Messages.size(), 3);
  EXPECT_NE(Dialogs->Messages[0].indexOf(QStringLiteral("line 2, column 3: Undeclared identifier: \"Foo\"")), -1)
      << Dialogs->Messages[0].toStdString();
  EXPECT_NE(Dialogs->Messages[1].indexOf(QStringLiteral("line 3")), -1) << Dialogs->Messages[1].toStdString();
  EXPECT_NE(Dialogs->Messages[1].indexOf(QStringLiteral("Incompatible types")), -1);
  EXPECT_NE(Dialogs->Messages[2].indexOf(QStringLiteral("\".\" expected")), -1) << Dialogs->Messages[2].toStdString();
  EXPECT_EQ(Text(memo), QStringLiteral("text"));
  EXPECT_EQ(MemoScriptLines, (QStringList{"begin", "  MemoText := GetMemoText(Memo1);",
                                           "  Memo1.Lines.Text := UpperCase(MemoText);", "end."}));
}

TEST_F(PluginPanelTest, OpenUrlOpensOnlyWebAndMailAddresses) {
  QList<QUrl> opened;
  SetShellOpener([&](const QUrl& AUrl) {
    opened << AUrl;
    return true;
  });
  TScriptedDialogs dialogs;
  EXPECT_TRUE(OpenUrl(QStringLiteral("https://example.org/x"), true, &dialogs));
  EXPECT_TRUE(OpenUrl(QStringLiteral("mailto:someone@example.org"), true, &dialogs));
  EXPECT_FALSE(OpenUrl(QString(), false, &dialogs));
  EXPECT_TRUE(dialogs.Messages.isEmpty());
  for (const char* refused : {"", "file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "smb://host/x"}) {
    EXPECT_FALSE(OpenUrl(QString::fromLatin1(refused), true, &dialogs)) << refused;
  }
  ASSERT_EQ(dialogs.Messages.size(), 5);
  for (const QString& message : dialogs.Messages) EXPECT_TRUE(message.startsWith(QStringLiteral("Error: ")));
  EXPECT_EQ(opened.size(), 2);
  SetShellOpener([](const QUrl&) { return false; });
  EXPECT_FALSE(OpenUrl(QStringLiteral("http://example.org"), true, &dialogs));
  EXPECT_TRUE(dialogs.Messages.last().startsWith(QStringLiteral("Error: The system could not open")));
  SetShellOpener(nullptr);
}
