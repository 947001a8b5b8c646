// The reload question in the main window, offscreen, with the real file watch: a
// file deleted outside is said to be deleted and its text kept for Save to write
// back; a reload that fails says why and leaves the document's disk stamp as it
// was, so the next save asks before writing over the outside change.
#include "app/EventLoopSupport.h"
#include "app/ScriptedDialogs.h"
#include "app/WindowFixture.h"

#include "app/documents/WorkFiles.h"
#include "app/folders/ProtoFilesTree.h"
#include "app/panes/MemoFrame.h"
#include "app/settings/SettingsFile.h"
#include "app/window/MainWindow.h"
#include "editor/CustomStyler.h"
#include "editor/QorFMXMemo.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using namespace iw;

namespace {

using test::Bytes;
using test::KeyType;
using test::Text;
using test::WaitFor;

class ReloadWindowTest : public test::TWindowTest {};

QString Deleted(const QString& AName) {
  return QStringLiteral("Module \"%1\" was deleted. Keep its text?").arg(AName);
}

TEST_F(ReloadWindowTest, DeletedFileIsSaidKeptAndSavedBack) {
  for (const bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "edited" : "unedited");
    auto w = Start({TDialogAnswer::Yes});
    const QString name = File(QStringLiteral("a.pas"), "one\ntwo\n");
    TMemoFrame* pane = w->MemoFrame2;
    w->OpenFile(name);
    ASSERT_EQ(pane->FPredFileName, name);
    if (edited) KeyType(pane->QorFMXMemo1, QStringLiteral("x"));
    const QString text = Text(pane->QorFMXMemo1);
    ASSERT_TRUE(QFile::remove(name));
    ASSERT_TRUE(WaitFor([&] { return pane->FFileChanged; }, 5000));
    w->SetMemoFocus(pane);
    EXPECT_EQ(Dialogs->Questions, QStringList{Deleted(name)});
    EXPECT_FALSE(pane->FFileChanged);
    EXPECT_EQ(pane->FPredFileName, name);
    EXPECT_EQ(Text(pane->QorFMXMemo1), text);
    EXPECT_EQ(pane->lbFileName->text(), QStringLiteral("a.pas"));
    EXPECT_EQ(pane->lbFilePath->text(), Dir.path() + QLatin1Char('/'));
    EXPECT_TRUE(pane->FMemoChanged) << "the text is on disk no more";

    // Save writes it back, without a question the user has answered already.
    w->actSaveFileExecute();
    EXPECT_EQ(Bytes(name), text.toUtf8() + '\n');
    EXPECT_EQ(Dialogs->Questions.size(), 1);
    EXPECT_FALSE(pane->FMemoChanged);
    EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Dialogs->ScriptDone());
  }
}

// A dump has no text to keep: the deletion is said, nothing is asked.
TEST_F(ReloadWindowTest, DeletedDumpIsSaid) {
  auto w = Start({});
  const QString bin = File(QStringLiteral("data.bin"), QByteArray("AB\0", 3));
  TMemoFrame* pane = w->MemoFrame2;
  w->LoadFrameFromFile(bin, pane);
  ASSERT_EQ(pane->FPredFileName, bin);
  ASSERT_TRUE(QFile::remove(bin));
  ASSERT_TRUE(WaitFor([&] { return pane->FFileChanged; }, 5000));
  w->SetMemoFocus(pane);
  EXPECT_EQ(Dialogs->Messages, QStringList{QStringLiteral("Module \"%1\" was deleted.").arg(bin)});
  EXPECT_TRUE(Dialogs->Questions.isEmpty());
  EXPECT_FALSE(pane->FFileChanged);
  EXPECT_EQ(pane->FPredFileName, bin);
}

// The file is put back as something even root cannot read: a link to the
// process's own memory, whose first page is never mapped.
TEST_F(ReloadWindowTest, FailedReloadSaysWhyAndTheNextSaveAsks) {
  auto w = Start({TDialogAnswer::Yes, TDialogAnswer::No, TDialogAnswer::No});
  const QString name = File(QStringLiteral("a.pas"), "a\n");
  TMemoFrame* pane = w->MemoFrame2;
  w->OpenFile(name);
  ASSERT_EQ(pane->FPredFileName, name);
  const QString link = Dir.filePath(QStringLiteral("link"));
  ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), link));
  ASSERT_TRUE(QFile::remove(name));
  ASSERT_TRUE(QFile::rename(link, name));
  ASSERT_TRUE(WaitFor([&] { return pane->FFileChanged; }, 5000));
  w->SetMemoFocus(pane);  // Yes: the reload fails
  ASSERT_EQ(Dialogs->Questions.size(), 1);
  ASSERT_EQ(Dialogs->Messages.size(), 1);
  EXPECT_TRUE(Dialogs->Messages[0].startsWith(QStringLiteral("Error: Open file: ")))
      << Dialogs->Messages[0].toStdString();
  EXPECT_EQ(pane->FPredFileName, name);
  EXPECT_EQ(Text(pane->QorFMXMemo1), QStringLiteral("a"));

  // The question comes again at the next key; No keeps the text. The document still
  // knows the file it read is not what lies there now: Save asks, No writes nothing.
  KeyType(pane->QorFMXMemo1, QStringLiteral("b"));
  w->actSaveFileExecute();
  const QString reload = QStringLiteral("Module \"%1\" time/date changed. Reload?").arg(name);
  EXPECT_EQ(Dialogs->Questions,
            QStringList({reload, reload, QStringLiteral("Module \"%1\" time/date changed. Overwrite?").arg(name)}));
  EXPECT_EQ(QFileInfo(name).symLinkTarget(), QStringLiteral("/proc/self/mem"));
  EXPECT_EQ(Text(pane->QorFMXMemo1), QStringLiteral("ba"));
  EXPECT_TRUE(pane->QorFMXMemo1->Modified());
  QFile::remove(name);
}

// A working file (double-clicked in the folder tree) shown in two panes, changed
// outside and reloaded from a click into its pane: both panes keep Pascal, and the
// new text is parsed.
TEST_F(ReloadWindowTest, ReloadedWorkingFileKeepsItsLanguageInEveryPane) {
  auto w = Start({TDialogAnswer::Yes});
  const QString name = File(QStringLiteral("unit1.pas"), "unit unit1;\ninterface\n");
  Dialogs->Folder = Dir.path();
  w->actOpenFolderExecute();
  ASSERT_TRUE(WaitFor([&] { return !w->IsBusy() && w->FoldersTree()->RunningListings() == 0; }));
  QTreeWidgetItem* root = w->TreeView1->topLevelItem(1);
  ASSERT_EQ(root->childCount(), 1);
  w->TreeView1->setCurrentItem(root->child(0));
  w->TreeView1Click();
  w->TreeView1DblClick();
  TMemoFrame* pane = w->MemoFrame2;
  ASSERT_EQ(pane->FPredFileName, name);
  ASSERT_TRUE(w->WorkFiles()->FilenameExists(name));
  pane->btnSplitEditor->click();
  TMemoFrame* other = w->MemoFrame1;
  ASSERT_EQ(other->FPredFileName, name);
  // The unit is not finished yet: its parse result is an error.
  ASSERT_TRUE(WaitFor([&] { return !w->lblCompile->text().isEmpty(); }));
  ASSERT_FALSE(w->lblCompile->text().startsWith(QStringLiteral("Success")));

  {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("implementation\nend.\n");
  }
  ASSERT_TRUE(WaitFor([&] { return pane->FFileChanged && other->FFileChanged; }, 5000));
  QWidget* viewport = pane->QorFMXMemo1->viewport();
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &click);
  }
  EXPECT_EQ(Dialogs->Questions,
            QStringList{QStringLiteral("Module \"%1\" time/date changed. Reload?").arg(name)});
  for (TMemoFrame* frame : {pane, other}) {
    EXPECT_EQ(Text(frame->QorFMXMemo1), QStringLiteral("unit unit1;\ninterface\nimplementation\nend."));
    ASSERT_NE(frame->QorFMXMemo1->SyntaxStyles(), nullptr) << frame->Tag();
    EXPECT_EQ(frame->QorFMXMemo1->SyntaxStyles()->Description(), QStringLiteral("Pascal")) << frame->Tag();
  }
  EXPECT_EQ(w->FSelectedFrame, pane);
  EXPECT_EQ(w->lbStyleSetting->text(), QStringLiteral("Pascal"));
  EXPECT_TRUE(WaitFor([&] { return w->lblCompile->text().startsWith(QStringLiteral("Success")); }))
      << w->lblCompile->text().toStdString();
  EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(QLatin1Char('|')).toStdString();
}

// The language chosen in the syntax menu is the document's: a reload keeps it
// rather than going back to the extension's, whether the document is a working
// file (double-clicked) or only shown (a single click, the command line).
TEST_F(ReloadWindowTest, ReloadKeepsTheLanguageChosenInTheSyntaxMenu) {
  for (const bool workingFile : {true, false}) {
    SCOPED_TRACE(workingFile ? "a working file" : "not a working file");
    auto w = Start({TDialogAnswer::Yes});
    const QString name = File(QStringLiteral("unit1.pas"), "unit unit1;\n");
    TMemoFrame* pane = w->MemoFrame2;
    w->FAddToWorkFiles = workingFile;
    w->LoadFrameFromFile(name, pane, 0, false);
    ASSERT_EQ(w->WorkFiles()->FilenameExists(name), workingFile);
    ASSERT_EQ(w->lbStyleSetting->text(), QStringLiteral("Pascal"));
    w->SyntaxSelectPopup->findChild<QAction*>(QStringLiteral("CSSSynMI"))->trigger();
    File(QStringLiteral("unit1.pas"), "unit unit1;\ninterface\n");
    ASSERT_TRUE(WaitFor([&] { return pane->FFileChanged; }, 5000));
    w->SetMemoFocus(pane);
    EXPECT_EQ(Text(pane->QorFMXMemo1), QStringLiteral("unit unit1;\ninterface"));
    ASSERT_NE(pane->QorFMXMemo1->SyntaxStyles(), nullptr);
    EXPECT_EQ(pane->QorFMXMemo1->SyntaxStyles()->Description(), QStringLiteral("CSS"));
    EXPECT_EQ(w->lbStyleSetting->text(), QStringLiteral("CSS"));
  }
}

}  // namespace
