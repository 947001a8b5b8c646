// The reload question in the main window, offscreen, with the real file watch: a
// file deleted outside is said to be deleted and its text kept for Save to write
// back; a reload that fails says why and leaves the document's disk stamp as it
// was, so the next save asks before writing over the outside change.
#include "app/EventLoopSupport.h"
#include "app/ScriptedDialogs.h"
#include "app/WindowFixture.h"

#include "app/panes/MemoFrame.h"
#include "app/settings/SettingsFile.h"
#include "app/window/MainWindow.h"
#include "editor/QorFMXMemo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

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

}  // namespace
