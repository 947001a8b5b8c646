// The main window's documents offscreen, with scripted dialogs: open, edit, save
// and reopen round trips, the save rules (only changed text panes are written),
// the questions before text could be lost, failed loads and saves, and the
// working files' close image.
#include "app/EventLoopSupport.h"
#include "app/ScriptedDialogs.h"
#include "app/WindowFixture.h"
#include "app/TreeTestSupport.h"

#include "app/documents/DocumentFilters.h"
#include "app/window/MainWindow.h"
#include "app/panes/MemoFrame.h"
#include "app/settings/SettingsFile.h"
#include "app/documents/WorkFiles.h"
#include "editor/CustomStyler.h"
#include "editor/QorFMXMemo.h"
#include "platform/QtPaths.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollArea>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using namespace iw;

namespace {

QByteArray FileBytes(const QString& AName) {
  QFile file(AName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Type(TQorFMXMemo* AMemo, const QString& AText) {
  for (QChar c : AText) AMemo->InsertChar(c);
}

using test::KeyType;

QString Text(TQorFMXMemo* AMemo) { return AMemo->Lines().ToStringList().join(QLatin1Char('\n')); }

class DocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override { QFile::remove(TSettingsFile::DefaultFileName()); }

  std::unique_ptr<TfrmMain> Start(std::deque<TDialogAnswer> AAnswers = {}) {
    return test::StartWindow(Dialogs, std::move(AAnswers));
  }

  QString File(const QString& AName, const QByteArray& ABytes) {
    const QString name = Dir.filePath(AName);
    WriteFileBytes(name.toStdString(), std::string_view(ABytes.constData(), static_cast<size_t>(ABytes.size())));
    return name;
  }

  QString Png(const QString& AName) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString name = Dir.filePath(AName);
    image.save(name, "PNG");
    return name;
  }

  QTemporaryDir Dir;
  TScriptedDialogs* Dialogs = nullptr;
};

// Open from disk, type, save: the bytes keep the file's encoding and line breaks;
// a new window reads back what was written.
TEST_F(DocumentsTest, OpenEditSaveReopenKeepsEncodingAndLineBreaks) {
  const struct {
    const char* Name;
    QByteArray Bytes;
    QByteArray Saved;
    const char* Encoding;
    const char* LineBreak;
  } rows[] = {
      {"utf8.pas", "unit a;\r\nend.\r\n", "Xunit a;\r\nend.\r\n", "UTF-8", "CRLF"},
      {"ansi.pas", "unit \xFC;\nend.\n", "Xunit \xFC;\nend.\n", "Windows-1252", "LF"},
      {"bom.pas", "\xEF\xBB\xBFunit b;\rend.", "\xEF\xBB\xBFXunit b;\rend.", "UTF-8", "CR"},  // no final break added
      {"wide.pas", QByteArray("\xFF\xFEu\0;\0\r\0\n\0", 10), QByteArray("\xFF\xFEX\0u\0;\0\r\0\n\0", 12),
       "UTF-16 LE", "CRLF"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const QString name = File(QString::fromLatin1(row.Name), row.Bytes);
    QStringList expected;
    {
      auto w = Start();
      w->OpenFile(name);
      TQorFMXMemo* memo = w->FSelectedMemo;
      EXPECT_EQ(w->MemoFrame2->FPredFileName, name);
      EXPECT_EQ(w->lbEncoding->text(), QString::fromLatin1(row.Encoding));
      EXPECT_EQ(w->lbCRLF->text(), QString::fromLatin1(row.LineBreak));
      EXPECT_EQ(w->lbStyleSetting->text(), QStringLiteral("Pascal"));
      EXPECT_EQ(w->FActiveProjectDir, Dir.path());
      KeyType(memo, QStringLiteral("X"));
      w->UpdateActions();
      EXPECT_TRUE(w->MemoFrame2->FMemoChanged);
      EXPECT_TRUE(w->actSaveFile->isEnabled());
      w->btnSave->click();
      EXPECT_EQ(FileBytes(name), row.Saved);
      EXPECT_FALSE(w->MemoFrame2->FMemoChanged);
      EXPECT_FALSE(memo->CanUndo());
      expected = memo->Lines().ToStringList();
      EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(QLatin1Char('|')).toStdString();
    }
    auto again = Start();
    again->OpenFile(name);
    EXPECT_EQ(again->FSelectedMemo->Lines().ToStringList(), expected);
  }
}

// Only changed panes that show a text document with a file are written: an image
// pane, an unchanged text pane and a new buffer are left alone.
TEST_F(DocumentsTest, SaveAllWritesOnlyChangedTextPanes) {
  auto w = Start();
  const QString png = Png(QStringLiteral("pic.png"));
  const QByteArray pngBytes = FileBytes(png);
  const QString changed = File(QStringLiteral("changed.pas"), "a\n");
  // Trailing blanks would be trimmed by any save: they show whether it was written.
  const QString clean = File(QStringLiteral("clean.pas"), "b  \n");
  const QString zip = File(QStringLiteral("pack.zip"), "PK\x05\x06 not really");

  w->LoadFrameFromFile(changed, w->MemoFrame2);
  Type(w->MemoFrame2->QorFMXMemo1, QStringLiteral("Y"));
  w->actSplitEditorExecute(w->MemoFrame2->btnSplitEditor);  // pane 1: changed.pas as typed
  w->LoadFrameFromFile(png, w->MemoFrame1);
  EXPECT_FALSE(w->MemoFrame1->ImageScrollBox->isHidden());
  EXPECT_TRUE(w->MemoFrame1->QorFMXMemo1->isHidden());
  EXPECT_EQ(w->lbEncoding->text(), QStringLiteral(".png"));
  w->actSplitEditorExecute(w->MemoFrame1->btnSplitEditor);  // pane 3
  w->LoadFrameFromFile(clean, w->MemoFrame3);
  w->LoadFrameFromFile(zip, w->MemoFrame3);  // a damaged archive: a message, nothing else
  ASSERT_EQ(Dialogs->Messages.size(), 1);
  EXPECT_TRUE(Dialogs->Messages.first().startsWith(QStringLiteral("Error: Open file: ")));
  EXPECT_EQ(w->MemoFrame3->FPredFileName, clean);

  w->SaveAll();
  EXPECT_EQ(FileBytes(changed), QByteArray("Ya\n"));
  EXPECT_EQ(FileBytes(clean), QByteArray("b  \n"));
  EXPECT_EQ(FileBytes(png), pngBytes);
  // Save and autosave of the image pane write nothing either.
  w->SetMemoFocus(w->MemoFrame1);
  w->actSaveFileExecute();
  w->actAutoSaveExecute();
  EXPECT_TRUE(w->actAutoSave->isChecked());
  EXPECT_TRUE(w->AutosaveTimer->isActive());
  w->AutosaveTimerTimer();
  w->SetMemoFocus(w->MemoFrame3);
  w->AutosaveTimerTimer();
  EXPECT_EQ(FileBytes(png), pngBytes);
  EXPECT_EQ(FileBytes(clean), QByteArray("b  \n"));
  w->actAutoSaveExecute();
  EXPECT_FALSE(w->AutosaveTimer->isActive());
  EXPECT_EQ(Dialogs->Messages.size(), 1);
}

TEST_F(DocumentsTest, NewBuffersSaveOnlyThroughSaveAs) {
  auto w = Start();
  TQorFMXMemo* memo = w->FSelectedMemo;
  Type(memo, QStringLiteral("hello"));
  // A new buffer has no file: Save and Save All open Save As; cancelled, nothing is written.
  Dialogs->SaveNames = {QString(), QString()};
  w->actSaveFileExecute();
  EXPECT_FALSE(QFile::exists(w->MemoFrame2->FPredFileName));
  w->SaveAll();
  EXPECT_FALSE(QFile::exists(w->MemoFrame2->FPredFileName));
  EXPECT_EQ(Dialogs->SuggestedNames.size(), 2);
  EXPECT_TRUE(w->MemoFrame2->FMemoChanged);
  EXPECT_TRUE(QDir(ProductFolder()).entryList(QDir::Files).filter(QStringLiteral("Untitled")).isEmpty());
  Dialogs->SuggestedNames.clear();

  // Save As with the Java filter and a name typed without extension.
  Dialogs->SaveNames = {Dir.filePath(QStringLiteral("Hello"))};
  Dialogs->SaveFilterIndex = 12;
  w->actSaveAsExecute();
  const QString saved = Dir.filePath(QStringLiteral("Hello.java"));
  EXPECT_EQ(Dialogs->SuggestedNames, QStringList{ProductFolder() + QStringLiteral("Untitled1")});
  EXPECT_EQ(Dialogs->SaveFilters.size(), 19);
  EXPECT_EQ(FileBytes(saved), QByteArray("hello\n"));
  EXPECT_EQ(w->MemoFrame2->FPredFileName, saved);
  EXPECT_EQ(w->MemoFrame2->lbFileName->text(), QStringLiteral("Hello.java"));
  EXPECT_EQ(w->MemoFrame2->FEncoding, QStringLiteral("UTF-8"));
  EXPECT_NE(w->WorkFiles()->WorkItemByFileName(saved), nullptr) << "the entry follows the name";
  EXPECT_EQ(w->WorkFiles()->WorkItemByFileName(ProductFolder() + QStringLiteral("Untitled1")), nullptr);
  // From now on Save writes the new file.
  memo->SetCursor(0, 0);
  Type(memo, QStringLiteral("!"));
  w->actSaveFileExecute();
  EXPECT_EQ(FileBytes(saved), QByteArray("!hello\n"));
}

// Opening another file into a pane whose changed text has no working file asks
// first; Cancel keeps everything, and a Yes whose Save As is cancelled too.
TEST_F(DocumentsTest, ReplacingUnparkedChangedTextAsks) {
  auto w = Start({TDialogAnswer::Cancel, TDialogAnswer::Yes, TDialogAnswer::No});
  const QString a = File(QStringLiteral("a.pas"), "a\n");
  const QString b = File(QStringLiteral("b.pas"), "b\n");
  w->OpenFile(a);  // the open command adds no working file
  EXPECT_EQ(w->WorkFiles()->WorkItemByFileName(a), nullptr);
  Type(w->FSelectedMemo, QStringLiteral("Z"));
  w->OpenFile(b);  // Cancel
  EXPECT_EQ(w->MemoFrame2->FPredFileName, a);
  EXPECT_EQ(Text(w->FSelectedMemo), QStringLiteral("Za"));
  Dialogs->SaveNames = {QString()};
  w->OpenFile(b);  // Yes, then the save dialog is cancelled
  EXPECT_EQ(w->MemoFrame2->FPredFileName, a);
  EXPECT_TRUE(w->MemoFrame2->FMemoChanged);
  w->OpenFile(b);  // No
  EXPECT_EQ(w->MemoFrame2->FPredFileName, b);
  EXPECT_EQ(Text(w->FSelectedMemo), QStringLiteral("b"));
  EXPECT_EQ(FileBytes(a), QByteArray("a\n"));
  EXPECT_EQ(Dialogs->Questions.size(), 3);
}

// A split of a file that joined the working files shows the file, not an empty
// stream; the next Save All leaves the file whole.
TEST_F(DocumentsTest, SplitShowsTheFileNotAnEmptyStream) {
  auto w = Start();
  const QString a = File(QStringLiteral("a.pas"), "line one\nline two\n");
  w->FAddToWorkFiles = true;
  w->LoadFrameFromFile(a, w->MemoFrame2);
  EXPECT_FALSE(w->FAddToWorkFiles);
  ASSERT_NE(w->WorkFiles()->WorkItemByFileName(a), nullptr);
  // The first buffer was blank and unchanged: its working file went.
  EXPECT_EQ(w->WorkFiles()->Count(), 1);
  w->actSplitEditorExecute(nullptr);
  EXPECT_EQ(w->MemoFrame1->FPredFileName, a);
  EXPECT_EQ(Text(w->MemoFrame1->QorFMXMemo1), QStringLiteral("line one\nline two"));
  w->LoadFrameFromFile(a, w->MemoFrame1, 1);  // shown already: only the line moves
  EXPECT_EQ(w->MemoFrame1->QorFMXMemo1->CurY(), 1);
  EXPECT_EQ(w->MemoFrame1->QorFMXMemo1->ActiveLine(), 1);
  w->MemoFrame1->FMemoChanged = true;
  w->SaveAll();
  EXPECT_EQ(FileBytes(a), QByteArray("line one\nline two\n"));
  // The same file in pane 1 keeps its one entry, of pane 2; the widths the user
  // gave the panes stay.
  w->Layout2->setSizes({150, 450, 0});
  const QList<int> sizes = w->Layout2->sizes();
  w->FAddToWorkFiles = true;
  w->LoadFrameFromFile(a, w->MemoFrame1);
  EXPECT_EQ(w->Layout2->sizes(), sizes);
  EXPECT_EQ(w->WorkFiles()->Count(), 1);
  EXPECT_EQ(w->WorkFiles()->Items(0)->Tag(), 2);
}

// Switching documents parks the text; switching back restores it unsaved. A blank
// unchanged buffer is dropped, one with a blank typed in is kept.
TEST_F(DocumentsTest, ParkedTextComesBack) {
  auto w = Start();
  const QString a = File(QStringLiteral("a.pas"), "a\n");
  const QString b = File(QStringLiteral("b.PAS"), "b\n");
  const QString untitled1 = ProductFolder() + QStringLiteral("Untitled1");
  w->FAddToWorkFiles = true;
  w->LoadFrameFromFile(a, w->MemoFrame2);
  EXPECT_EQ(w->WorkFiles()->WorkItemByFileName(untitled1), nullptr);
  Type(w->FSelectedMemo, QStringLiteral("Q"));
  w->UpdateActions();
  w->FAddToWorkFiles = true;
  w->LoadFrameFromFile(b, w->MemoFrame2);  // upper-case extension: text
  EXPECT_EQ(Text(w->FSelectedMemo), QStringLiteral("b"));
  EXPECT_EQ(w->lbStyleSetting->text(), QStringLiteral("Pascal"));
  EXPECT_EQ(w->ModifiedWorkFilesCount(), 1);
  w->LoadFrameFromFile(a, w->MemoFrame2);
  EXPECT_EQ(Text(w->FSelectedMemo), QStringLiteral("Qa"));
  EXPECT_TRUE(w->MemoFrame2->FMemoChanged);
  EXPECT_EQ(FileBytes(a), QByteArray("a\n"));

  // Reopening the shown file reloads nothing; it moves to the line asked for.
  w->LoadFrameFromFile(a, w->MemoFrame2, 0);
  EXPECT_EQ(Text(w->FSelectedMemo), QStringLiteral("Qa"));

  w->NewFile(nullptr);  // parks a.pas (changed)
  const QString untitled2 = ProductFolder() + QStringLiteral("Untitled2");
  EXPECT_EQ(w->MemoFrame2->FPredFileName, untitled2);
  Type(w->FSelectedMemo, QStringLiteral(" "));
  w->LoadFrameFromFile(b, w->MemoFrame2);
  const TWorkItem* parked = w->WorkFiles()->WorkItemByFileName(untitled2);
  ASSERT_NE(parked, nullptr);
  EXPECT_TRUE(parked->Parked());
  w->LoadFrameFromFile(untitled2, w->MemoFrame2);
  EXPECT_EQ(Text(w->FSelectedMemo), QStringLiteral(" "));
  EXPECT_TRUE(w->FileHistory.contains(untitled2));
}

// "Yes" to the working-files question at close writes the parked text.
TEST_F(DocumentsTest, CloseWritesModifiedWorkFilesOnYes) {
  auto w = Start({TDialogAnswer::Yes});
  const QString a = File(QStringLiteral("a.pas"), "a\n");
  const QString b = File(QStringLiteral("b.pas"), "b\n");
  w->FAddToWorkFiles = true;
  w->LoadFrameFromFile(a, w->MemoFrame2);
  Type(w->FSelectedMemo, QStringLiteral("W"));
  w->UpdateActions();
  w->LoadFrameFromFile(b, w->MemoFrame2);
  EXPECT_EQ(w->ModifiedWorkFilesCount(), 1);
  EXPECT_TRUE(w->close());
  EXPECT_EQ(FileBytes(a), QByteArray("Wa\n"));
  EXPECT_EQ(w->ModifiedWorkFilesCount(), 0);
  EXPECT_EQ(Dialogs->Questions, QStringList{QStringLiteral("There are some unsaved WorkFiles. Save changes?")});
}

// The pane's save question: Yes runs Save As; a cancelled dialog cancels.
TEST_F(DocumentsTest, SaveQuestionYesNeedsASave) {
  auto w = Start({TDialogAnswer::Yes, TDialogAnswer::Yes});
  const QString a = File(QStringLiteral("a.pas"), "a\n");
  w->OpenFile(a);
  Type(w->FSelectedMemo, QStringLiteral("V"));
  Dialogs->SaveNames = {QString(), a};
  EXPECT_FALSE(w->CheckSaveFrame(w->MemoFrame2));
  EXPECT_TRUE(w->MemoFrame2->FMemoChanged);
  EXPECT_EQ(Dialogs->SuggestedNames.first(), a);
  EXPECT_TRUE(w->CheckSaveFrame(w->MemoFrame2));
  EXPECT_EQ(FileBytes(a), QByteArray("Va\n"));
  EXPECT_FALSE(w->MemoFrame2->FMemoChanged);
}

// A failed load leaves the pane with its document and name; an unreadable image
// likewise.
TEST_F(DocumentsTest, FailedLoadKeepsThePreviousDocument) {
  auto w = Start();
  const QString a = File(QStringLiteral("a.pas"), "a\n");
  const QString bad = Dir.filePath(QStringLiteral("bad.pas"));
  ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), bad));  // a file whose reading fails
  const QString badPng = File(QStringLiteral("bad.png"), "not an image");
  w->FAddToWorkFiles = true;
  w->LoadFrameFromFile(a, w->MemoFrame2);
  Type(w->FSelectedMemo, QStringLiteral("K"));
  w->LoadFrameFromFile(bad, w->MemoFrame2);
  ASSERT_EQ(Dialogs->Messages.size(), 1);
  EXPECT_TRUE(Dialogs->Messages[0].startsWith(QStringLiteral("Error: Open file: "))) << Dialogs->Messages[0].toStdString();
  EXPECT_EQ(w->MemoFrame2->FPredFileName, a);
  EXPECT_EQ(Text(w->FSelectedMemo), QStringLiteral("Ka"));
  EXPECT_FALSE(w->FileHistory.contains(bad));
  w->LoadFrameFromFile(badPng, w->MemoFrame2);
  ASSERT_EQ(Dialogs->Messages.size(), 2);
  EXPECT_TRUE(Dialogs->Messages[1].startsWith(QStringLiteral("Error: Show image: ")));
  EXPECT_EQ(w->MemoFrame2->FPredFileName, a);
  EXPECT_FALSE(w->FSelectedMemo->isHidden());
  w->actSaveFileExecute();
  EXPECT_EQ(FileBytes(a), QByteArray("Ka\n"));
}

// A save that fails says so; the pane stays changed under its old name.
TEST_F(DocumentsTest, FailedSaveIsReported) {
  auto w = Start();
  const QString a = File(QStringLiteral("a.pas"), "a\n");
  QDir(Dir.path()).mkdir(QStringLiteral("folder.pas"));
  w->OpenFile(a);
  Type(w->FSelectedMemo, QStringLiteral("F"));
  EXPECT_FALSE(w->SaveFileAs(Dir.filePath(QStringLiteral("folder.pas"))));
  ASSERT_EQ(Dialogs->Messages.size(), 1);
  EXPECT_TRUE(Dialogs->Messages[0].startsWith(QStringLiteral("Error: Save file: ")));
  EXPECT_TRUE(w->MemoFrame2->FMemoChanged);
  EXPECT_EQ(w->MemoFrame2->FPredFileName, a);
  EXPECT_EQ(FileBytes(a), QByteArray("a\n"));
}

// Read-only set on a pane (as the hex view does) ends with the next text file.
TEST_F(DocumentsTest, TextFileResetsReadOnly) {
  auto w = Start();
  const QString a = File(QStringLiteral("a.pas"), "a\n");
  const QString b = File(QStringLiteral("b.pas"), "b\n");
  w->LoadFrameFromFile(a, w->MemoFrame2, 0, true);
  EXPECT_TRUE(w->FSelectedMemo->ReadOnly());
  w->LoadFrameFromFile(b, w->MemoFrame2);
  EXPECT_FALSE(w->FSelectedMemo->ReadOnly());
  // A binary file without extension is a read-only dump, until the next text file.
  const QString plain = File(QStringLiteral("program"), QByteArray("text\n\0", 6));
  w->LoadFrameFromFile(plain, w->MemoFrame2);
  EXPECT_EQ(w->MemoFrame2->FPredFileName, plain);
  EXPECT_TRUE(w->FSelectedMemo->ReadOnly());
  const QString c = File(QStringLiteral("c.pas"), "c\n");
  w->LoadFrameFromFile(c, w->MemoFrame2);
  EXPECT_FALSE(w->FSelectedMemo->ReadOnly());
  // A document opened read-only (an archive entry) is read-only wherever it shows.
  w->LoadFrameFromFile(a, w->MemoFrame2);
  EXPECT_TRUE(w->FSelectedMemo->ReadOnly());
  w->actSplitEditorExecute(nullptr);
  EXPECT_TRUE(w->MemoFrame1->QorFMXMemo1->ReadOnly());
  EXPECT_EQ(Dialogs->Messages.size(), 0);
}

// The close image of a working file shown in a pane that is not focused closes
// that pane; a changed one asks first.
TEST_F(DocumentsTest, CloseImageClosesThePaneShowingTheFile) {
  auto w = Start({TDialogAnswer::No});
  const QString a = File(QStringLiteral("a.pas"), "a\n");
  w->FAddToWorkFiles = true;
  w->LoadFrameFromFile(a, w->MemoFrame2);
  w->actSplitEditorExecute(nullptr);  // pane 1 shows a.pas too, now focused
  w->NewFile(w->MemoFrame2);          // pane 2 turns to a new buffer
  w->SetMemoFocus(w->MemoFrame2);
  w->SetMemoFocus(w->MemoFrame1);
  Type(w->MemoFrame1->QorFMXMemo1, QStringLiteral("C"));
  w->SetMemoFocus(w->MemoFrame2);
  QToolButton* close = nullptr;
  QTreeWidgetItem* root = w->TreeView1->topLevelItem(0);
  for (int i = 0; i < root->childCount(); ++i) {
    if (root->child(i)->text(0) == QStringLiteral("a.pas")) {
      w->WorkFiles()->ShowCloseImage(root->child(i));  // the pointer over the entry
      close = qobject_cast<QToolButton*>(w->TreeView1->itemWidget(root->child(i), 1));
    }
  }
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(close->findChild<QLabel*>()->pixmap().isNull()) << "the theme's icon";
  close->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(Dialogs->Questions, QStringList{QStringLiteral("WorkFile has been changed. Save changes?")});
  EXPECT_TRUE(w->MemoFrame1->isHidden());
  EXPECT_FALSE(w->MemoFrame2->isHidden());
  EXPECT_EQ(w->WorkFiles()->WorkItemByFileName(a), nullptr);
  EXPECT_EQ(FileBytes(a), QByteArray("a\n"));

  // An unchanged entry goes without a question, with the pane that shows it.
  const QString untitled = w->MemoFrame2->FPredFileName;
  for (int i = 0; i < root->childCount(); ++i) {
    if (root->child(i)->text(0) == QFileInfo(untitled).fileName()) {
      w->WorkFiles()->ShowCloseImage(root->child(i));
      qobject_cast<QToolButton*>(w->TreeView1->itemWidget(root->child(i), 1))->click();
    }
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(Dialogs->Questions.size(), 1);
  EXPECT_EQ(w->WorkFiles()->Count(), 0);
  EXPECT_EQ(w->MemoFrameVisibleCount(), 0);
}

TEST_F(DocumentsTest, OpenCommandsWaitWhileBusy) {
  auto w = Start();
  w->ProgressBar1->show();
  w->actOpenFileExecute();    // no dialog may open
  w->actOpenFolderExecute();  // nor here
  EXPECT_TRUE(Dialogs->FolderTitles.isEmpty());
  w->ProgressBar1->hide();
  const QString a = File(QStringLiteral("a.pas"), "a\n");
  Dialogs->OpenNames = {a};
  w->actOpenFileExecute();
  EXPECT_EQ(w->MemoFrame2->FPredFileName, a);
  // The open lists the file's folder in the folder tree: busy until that ends.
  ASSERT_TRUE(test::WaitFor([&] { return !w->IsBusy(); }));
  Dialogs->Folder = Dir.path();
  w->actOpenFolderExecute();
  EXPECT_EQ(Dialogs->FolderTitles, QStringList{QStringLiteral("Open Folder")});
  EXPECT_EQ(w->FActiveProjectDir, Dir.path());
  // A file dropped on a pane opens there.
  const QString b = File(QStringLiteral("b.pas"), "b\n");
  w->MemoFrame2->OnDropFile(w->MemoFrame2, b);
  EXPECT_EQ(w->MemoFrame2->FPredFileName, b);
}

// The command-line file opens at start-up; a missing one is reported once the
// window shows, and the new buffer stays.
TEST_F(DocumentsTest, CommandLineFile) {
  const QString a = File(QStringLiteral("a.pas"), "from the command line\n");
  {
    TfrmMain w({a});
    EXPECT_EQ(w.MemoFrame2->FPredFileName, a);
    EXPECT_EQ(Text(w.MemoFrame2->QorFMXMemo1), QStringLiteral("from the command line"));
    EXPECT_EQ(w.FActiveProjectDir, Dir.path());  // the folder, named in the caption
  }
  TfrmMain w({Dir.filePath(QStringLiteral("missing.pas"))});
  auto* dialogs = new TScriptedDialogs;
  w.SetDialogs(std::unique_ptr<TUserDialogs>(dialogs));
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.MemoFrame2->FPredFileName, ProductFolder() + QStringLiteral("Untitled1"));
  ASSERT_EQ(dialogs->Messages.size(), 1);
  EXPECT_TRUE(dialogs->Messages[0].startsWith(QStringLiteral("Error: Open file: ")));
  EXPECT_TRUE(dialogs->Messages[0].contains(QStringLiteral("missing.pas")));
}

TEST_F(DocumentsTest, ActionsMenusAndShortcuts) {
  auto w = Start();
  const struct {
    QAction* Action;
    const char* Text;
    const char* Shortcut;
  } rows[] = {
      {w->actSaveFile, "Save", "Ctrl+S"},    {w->actSaveAs, "Save As...", "Ctrl+Shift+S"},
      {w->actHelp, "Help", "Ctrl+H"},        {w->actToggleFullscreen, "Toggle Fullscreen", "F11"},
      {w->actQuit, "Quit", "Ctrl+Q"},        {w->actSelectAll, "Select All", "Ctrl+A"},
      {w->actSwitchToSearch, "Search in files", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.Action->text(), QString::fromLatin1(row.Text));
    EXPECT_EQ(row.Action->shortcut(), QKeySequence(QString::fromLatin1(row.Shortcut))) << row.Text;
    EXPECT_TRUE(w->ActionList1.contains(row.Action));
  }
  EXPECT_EQ(w->actSaveFile->property("Hint").toString(), QStringLiteral("Save file"));
  EXPECT_EQ(w->actPAS->property("Category").toString(), QStringLiteral("Syntax"));
  EXPECT_EQ(w->actOpenFile->property("Category").toString(), QStringLiteral("MainProgram"));
  QStringList file;
  for (QAction* action : w->mnuFile->actions()) file << (action->isSeparator() ? QStringLiteral("-") : action->text());
  EXPECT_EQ(file.join(QLatin1Char('|')),
            QStringLiteral("New File|-|Open File|Open Folder|-|Save|Save As...|Export...|Save All|-|Auto Save|-|Quit"));
  EXPECT_EQ(w->mnuExport->actions(), QList<QAction*>{w->actExportToHTML});
  EXPECT_TRUE(w->mnuHelp->actions().contains(w->actHelp));
  EXPECT_EQ(w->SyntaxSelectPopup->actions().size(), 11);

  // The syntax menu sets the styler and the label; Java shows "Java" here.
  for (QAction* item : w->SyntaxSelectPopup->actions()) {
    if (item->text() == QStringLiteral("Java syntax")) item->trigger();
  }
  EXPECT_EQ(w->lbStyleSetting->text(), QStringLiteral("Java"));
  EXPECT_EQ(w->FSelectedMemo->SyntaxStyles()->objectName(), QStringLiteral("QorFMXMemoJavaStyler"));

  // Help and the tool strip run their actions.
  w->actHelp->trigger();
  EXPECT_EQ(Dialogs->Urls, QStringList{TfrmMain::HelpUrl});
  w->actToggleSideBar->trigger();
  EXPECT_TRUE(w->TabControl1->isHidden());
  w->btnExplore->click();
  EXPECT_FALSE(w->TabControl1->isHidden());
  w->btnSwitchToSearch->click();
  EXPECT_EQ(w->TabControl1->currentWidget(), w->TabItem2);
  Type(w->FSelectedMemo, QStringLiteral("ab"));
  w->UpdateActions();
  EXPECT_TRUE(w->MemoFrame2->FMemoChanged);
  w->btnUndo->click();
  EXPECT_NE(Text(w->FSelectedMemo), QStringLiteral("ab"));
  w->UpdateActions();
  w->btnRedo->click();
  EXPECT_EQ(Text(w->FSelectedMemo), QStringLiteral("ab"));
}

// The export writes a page beside the document and leaves the document as it is:
// still changed, same name, same working file; never written over the source.
TEST_F(DocumentsTest, ExportToHtmlLeavesTheDocumentAlone) {
  auto w = Start();
  const QString a = File(QStringLiteral("unit1.pas"), "begin <x> end.\n");
  w->FAddToWorkFiles = true;
  w->LoadFrameFromFile(a, w->MemoFrame2);
  Type(w->FSelectedMemo, QStringLiteral("Q"));
  w->UpdateActions();
  Dialogs->SaveNames = {Dir.filePath(QStringLiteral("page"))};
  w->actExportToHTML->trigger();
  EXPECT_EQ(Dialogs->SuggestedNames, QStringList{Dir.filePath(QStringLiteral("unit1.html"))});
  const QByteArray page = FileBytes(Dir.filePath(QStringLiteral("page.html")));
  EXPECT_TRUE(page.contains("Qbegin") && page.contains("&lt;")) << page.toStdString();
  EXPECT_TRUE(w->MemoFrame2->FMemoChanged);
  EXPECT_TRUE(w->FSelectedMemo->CanUndo());
  EXPECT_EQ(w->MemoFrame2->FPredFileName, a);
  EXPECT_NE(w->WorkFiles()->WorkItemByFileName(a), nullptr);
  Dialogs->SaveNames = {a};
  w->actExportToHTML->trigger();
  EXPECT_EQ(FileBytes(a), QByteArray("begin <x> end.\n"));
  ASSERT_EQ(Dialogs->Messages.size(), 1);
  EXPECT_TRUE(Dialogs->Messages[0].startsWith(QStringLiteral("Error: Save file: ")));
}

// Zoom out stays at its bound; the editors' font never reaches 0.
TEST_F(DocumentsTest, ZoomKeepsAPositiveScale) {
  auto w = Start();
  const qreal size = w->FSelectedMemo->Font().pointSizeF();
  for (int i = 0; i < 6; ++i) w->actZoomOut->trigger();
  EXPECT_DOUBLE_EQ(w->ZoomScale(), MinZoom);
  EXPECT_GT(w->FSelectedMemo->Font().pointSizeF(), 0);
  EXPECT_NEAR(w->FSelectedMemo->Font().pointSizeF(), size * MinZoom, 0.01);
  for (int i = 0; i < 4; ++i) w->actZoomIn->trigger();
  EXPECT_DOUBLE_EQ(w->ZoomScale(), 1.0);
  EXPECT_NEAR(w->FSelectedMemo->Font().pointSizeF(), size, 0.01);
}

}  // namespace
