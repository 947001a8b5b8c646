// The main window with its archive and hex views and its file-change watch,
// offscreen with scripted dialogs: the dispatcher picks the view, errors reach the
// open command's display, a dump is never saved over its file, an outside change
// asks on focus and reloads, an own save asks nothing, and closing the window
// while a watch, a hex find or an archive listing runs ends them cleanly.
#include "app/EventLoopSupport.h"
#include "app/ScriptedDialogs.h"
#include "app/WindowFixture.h"
#include "app/common/DetachedWork.h"
#include "app/views/ZipFixture.h"

#include "app/window/MainWindow.h"
#include "app/panes/MemoFrame.h"
#include "app/documents/Monitoring.h"
#include "app/settings/SettingsFile.h"
#include "app/documents/WorkFiles.h"
#include "app/views/HexPane.h"
#include "app/views/HexViewer.h"
#include "app/views/ZipTreeModel.h"
#include "app/views/ZipView.h"
#include "editor/QorFMXMemo.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <filesystem>
#include <functional>

using namespace iw;

namespace {

using test::Bytes;
using test::MakeZip;
using test::Noise;
using test::Text;
using test::TZipEntries;
using test::WaitFor;

// Whether this process holds a descriptor open on AFileName.
bool HoldsOpen(const QString& AFileName) {
  const std::filesystem::path target = std::filesystem::canonical(AFileName.toStdString());
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    if (std::filesystem::read_symlink(fd.path(), error) == target) return true;
  }
  return false;
}

class WindowViewsTest : public test::TWindowTest {
 protected:
  QString Zip(const QString& AName, const TZipEntries& AEntries) {
    return MakeZip(Dir.filePath(AName), AEntries);
  }

  QString SparseFile(const QString& AName, int64_t ASize) {
    const QString name = File(AName, {});
    EXPECT_TRUE(QFile::resize(name, ASize));
    return name;
  }

  // The open command, once the folder listing of the one before is done.
  void Open(TfrmMain& AWindow, const QString& AName) {
    EXPECT_TRUE(WaitFor([&] { return !AWindow.IsBusy(); }, 10000));
    Dialogs->OpenNames.push_back(AName);
    AWindow.actOpenFileExecute();
  }
};

TEST_F(WindowViewsTest, ArchiveOpensAsATreeAndItsEntriesOpenBeside) {
  auto w = Start();
  const QString zip = Zip(QStringLiteral("pack.zip"), {{"src/a.pas", "unit a;\n"}, {"readme.txt", "hi\n"}});
  Open(*w, zip);
  TMemoFrame* pane = w->MemoFrame2;
  EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(pane->FPredFileName, zip);
  EXPECT_FALSE(pane->treeZipView->isHidden());
  EXPECT_TRUE(pane->QorFMXMemo1->isHidden());
  EXPECT_EQ(w->lbEncoding->text(), QStringLiteral("ZIP"));
  const QAbstractItemModel* model = pane->treeZipView->model();
  ASSERT_EQ(model->rowCount(), 2);
  const QModelIndex src = model->index(0, 0);
  EXPECT_EQ(src.data().toString(), QStringLiteral("src"));
  ASSERT_EQ(model->rowCount(src), 1);

  // A double click on the entry opens a read-only copy in the pane beside.
  pane->treeZipView->setCurrentIndex(model->index(0, 0, src));
  actOpenZipFileExecute(pane->treeZipView, *w);
  TMemoFrame* beside = nullptr;
  for (int tag : {1, 3}) {
    if (w->PaneLayout().PaneVisible(tag)) beside = w->GetMemoFrameByTag(tag);
  }
  ASSERT_NE(beside, nullptr);
  EXPECT_EQ(QFileInfo(beside->FPredFileName).fileName(), QStringLiteral("a.pas"));
  EXPECT_EQ(Text(beside->QorFMXMemo1), QStringLiteral("unit a;"));
  EXPECT_TRUE(beside->QorFMXMemo1->ReadOnly());
  // Nothing a save could write over the archive.
  w->SetMemoFocus(pane);
  w->SaveAll();
  w->actSaveFileExecute();
  EXPECT_TRUE(w->CheckSaveFrame(pane));
}

// With all three panes showing, a double click on an entry opens it in the pane
// beside the archive's, as it does when that pane is hidden.
TEST_F(WindowViewsTest, DoubleClickOpensTheEntryWhenEveryPaneShows) {
  auto w = Start();
  const QString zip = Zip(QStringLiteral("pack.zip"), {{"readme.txt", "hi\n"}});
  const QString other = File(QStringLiteral("other.txt"), "o\n");
  w->actSplitEditorExecute(w->MemoFrame2->btnSplitEditor);
  w->actSplitEditorExecute(w->MemoFrame2->btnSplitEditor);
  ASSERT_EQ(w->MemoFrameVisibleCount(), 3);
  w->LoadFrameFromFile(other, w->MemoFrame1);
  w->LoadFrameFromFile(zip, w->MemoFrame2);
  QTreeView* tree = w->MemoFrame2->treeZipView;
  ASSERT_EQ(tree->model()->rowCount(), 1);
  const QPoint at = tree->visualRect(tree->model()->index(0, 0)).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(tree->viewport(), &press);
  QMouseEvent twice(QEvent::MouseButtonDblClick, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tree->viewport(), &twice);
  EXPECT_EQ(QFileInfo(w->MemoFrame1->FPredFileName).fileName(), QStringLiteral("readme.txt"));
  EXPECT_EQ(Text(w->MemoFrame1->QorFMXMemo1), QStringLiteral("hi"));
  EXPECT_TRUE(w->MemoFrame1->QorFMXMemo1->ReadOnly());
  EXPECT_EQ(w->MemoFrame2->FPredFileName, zip);
  EXPECT_EQ(w->MemoFrameVisibleCount(), 3);
  EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(QLatin1Char('|')).toStdString();
}

// An archive that cannot be read, a missing file behind a working file's name and
// an unreadable binary: the open command says why, the pane keeps its document.
TEST_F(WindowViewsTest, UnreadableFilesReachTheOpenError) {
  auto w = Start();
  const QString text = File(QStringLiteral("a.pas"), "a\n");
  const QString broken = File(QStringLiteral("broken.zip"), "PK\x05\x06 not an archive");
  const QString locked = File(QStringLiteral("locked.bin"), "0123456789");
  QFile::setPermissions(locked, QFileDevice::Permissions());
  QStringList names{broken};
  if (!QFile(locked).open(QIODevice::ReadOnly)) names << locked;  // root reads it anyway
  Open(*w, text);
  for (const QString& name : names) {
    Dialogs->Messages.clear();
    Open(*w, name);
    ASSERT_EQ(Dialogs->Messages.size(), 1) << name.toStdString();
    EXPECT_TRUE(Dialogs->Messages.first().startsWith(QStringLiteral("Error: Open file: ")))
        << Dialogs->Messages.first().toStdString();
    EXPECT_EQ(w->MemoFrame2->FPredFileName, text);
    EXPECT_EQ(Text(w->MemoFrame2->QorFMXMemo1), QStringLiteral("a"));
    // A failed open leaves no progress display behind to block the next one.
    EXPECT_TRUE(WaitFor([&] { return !w->IsBusy(); }, 10000));
  }
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(WindowViewsTest, BinaryOpensAsAReadOnlyDumpThatNoSaveWrites) {
  auto w = Start({TDialogAnswer::No});
  QByteArray bytes("Aa0 .");
  bytes.append(char(0x00)).append(QByteArray(11, char(0xFF)));  // 17 bytes
  const QString bin = File(QStringLiteral("data.bin"), bytes);
  // No extension and a NUL byte in its head: a dump too.
  const QString plain = File(QStringLiteral("program"), QByteArray("text\n\0", 6));
  Open(*w, bin);
  TQorFMXMemo* memo = w->MemoFrame2->QorFMXMemo1;
  THexPane* hex = w->MemoFrame2->HexView1;
  EXPECT_EQ(w->MemoFrame2->FPredFileName, bin);
  EXPECT_EQ(w->lbEncoding->text(), QStringLiteral("Hex"));
  EXPECT_EQ(w->lbStyleSetting->text(), QStringLiteral("Plain Text"));
  EXPECT_TRUE(memo->ReadOnly());
  EXPECT_TRUE(memo->isHidden());
  EXPECT_FALSE(hex->isHidden());
  ASSERT_EQ(hex->RowCount(), 2);
  EXPECT_TRUE(hex->RowText(0).startsWith(QStringLiteral("00000000: 41 61 30 20 2E 00 FF")));
  EXPECT_TRUE(hex->RowText(1).startsWith(QStringLiteral("00000010: FF ")));
  EXPECT_TRUE(WaitFor([&] { return !w->IsBusy(); }, 10000));  // the folder listing the open started
  EXPECT_TRUE(w->ProgressBar1->isHidden());
  EXPECT_EQ(w->ProgressBar1->width(), 265);

  // Every save path leaves the file alone, even with the pane marked changed.
  w->MemoFrame2->FMemoChanged = true;
  w->actSaveFileExecute();
  w->SaveAll();
  w->AutosaveTimerTimer();
  EXPECT_TRUE(w->SaveModifiedWorkFiles());
  EXPECT_TRUE(w->CheckSaveFrame(w->MemoFrame2));
  w->MemoFrame2->FMemoChanged = false;
  // Moving on to another dump and back rebuilds it from the file.
  Open(*w, plain);
  EXPECT_EQ(w->MemoFrame2->FPredFileName, plain);
  EXPECT_TRUE(hex->RowText(0).startsWith(QStringLiteral("00000000: 74 65 78 74 0A 00")));
  Open(*w, bin);
  EXPECT_EQ(hex->RowCount(), 2);
  w->SaveAll();
  EXPECT_EQ(Bytes(bin), bytes);
  EXPECT_EQ(Bytes(plain), QByteArray("text\n\0", 6));
  EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(QLatin1Char('|')).toStdString();
}

// A dump pane takes the find bar, Copy and Select All, and no editing command:
// the find reads the file from the row after the current one and shows the row
// found; a copy of the selected rows puts their text on the clipboard, one over
// the bound is refused with a message and reads nothing.
TEST_F(WindowViewsTest, DumpPaneFindsCopiesAndSelectsAll) {
  auto w = Start();
  QByteArray bytes(64 * 1024, char(0x01));
  const int64_t row = 3000;  // far past the first screen
  bytes.replace(row * 16 + 4, 8, "FindMeIt");
  const QString bin = File(QStringLiteral("found.bin"), bytes);
  Open(*w, bin);
  TMemoFrame* frame = w->MemoFrame2;
  THexPane* hex = frame->HexView1;
  ASSERT_FALSE(hex->isHidden());
  w->UpdateActions();
  EXPECT_TRUE(w->actFind->isEnabled());
  EXPECT_FALSE(w->actReplace->isEnabled());
  EXPECT_FALSE(w->actCut->isEnabled());
  EXPECT_FALSE(w->actPaste->isEnabled());
  EXPECT_FALSE(w->actUndo->isEnabled());
  EXPECT_FALSE(w->actCopy->isEnabled());  // nothing selected yet
  EXPECT_TRUE(w->actSelectAll->isEnabled());

  w->actFind->trigger();
  EXPECT_FALSE(frame->pnlMemoFind->isHidden());
  frame->edFindText->setText(QStringLiteral("findmeIT"));
  w->UpdateActions();
  EXPECT_TRUE(w->actFindText->isEnabled());
  const int64_t read = hex->BytesRead();
  w->actFindText->trigger();
  ASSERT_EQ(hex->CurrentRow(), row);
  EXPECT_GE(row, hex->TopRow());
  EXPECT_LT(row, hex->TopRow() + hex->VisibleRows());
  EXPECT_LE(hex->BytesRead() - read, int64_t{16} * (row + 1 + THexPane::FindBlockRows));
  EXPECT_TRUE(Dialogs->Messages.isEmpty());
  // The one match again: found where it was after the wrap.
  w->actFindText->trigger();
  EXPECT_EQ(hex->CurrentRow(), row);
  frame->edFindText->setText(QStringLiteral("not in it"));
  w->actFindText->trigger();
  EXPECT_EQ(Dialogs->Messages,
            QStringList{QStringLiteral("Finished searching the document. The search item was not found.")});
  Dialogs->Messages.clear();

  // Two rows selected and copied.
  hex->SelectRows(row, row + 1);
  w->UpdateActions();
  EXPECT_TRUE(w->actCopy->isEnabled());
  w->actCopy->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            hex->RowText(row) + QLatin1Char('\n') + hex->RowText(row + 1) + QLatin1Char('\n'));
  w->actCut->trigger();  // nothing happens to the file or the clipboard
  w->actPaste->trigger();
  EXPECT_EQ(Bytes(bin), bytes);

  // Select All over a file whose text passes the bound: refused, nothing read.
  const int64_t rows = HexCopyMaxChars / (HexDumpLineLength + 1) + 1;
  Open(*w, SparseFile(QStringLiteral("sparse.bin"), rows * 16));
  ASSERT_EQ(hex->RowCount(), rows + 1);
  w->UpdateActions();
  w->actSelectAll->trigger();
  EXPECT_EQ(hex->SelectionFirst(), 0);
  EXPECT_EQ(hex->SelectionLast(), rows);
  w->UpdateActions();
  const int64_t before = hex->BytesRead();
  QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
  w->actCopy->trigger();
  EXPECT_EQ(hex->BytesRead(), before);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
  ASSERT_EQ(Dialogs->Messages.size(), 1);
  EXPECT_TRUE(Dialogs->Messages[0].startsWith(QStringLiteral("** The selection is too large to copy")));
  // Closing the find bar while its search runs stops it, and nothing is reported.
  frame->edFindText->setText(QStringLiteral("absent"));
  w->UpdateActions();
  hex->SelectRows(0, 0);
  QTimer::singleShot(0, w.get(), [&] { frame->btnCloseFindBar->click(); });
  w->actFindText->trigger();
  EXPECT_TRUE(frame->pnlMemoFind->isHidden());
  EXPECT_FALSE(hex->Finding());
  EXPECT_LT(hex->BytesRead() - before, rows * 16);
  EXPECT_EQ(Dialogs->Messages.size(), 1);
  EXPECT_TRUE(w->MemoFrame2->QorFMXMemo1->Lines().Count() <= 1);

  // Back to text: the editor's rules again.
  Open(*w, File(QStringLiteral("a.txt"), "some text\n"));
  w->UpdateActions();
  EXPECT_TRUE(w->actFind->isEnabled());
  EXPECT_TRUE(w->actReplace->isEnabled());
  EXPECT_TRUE(w->actPaste->isEnabled());
}

// Pascal files of every extension open as Pascal text; an extension no styler
// claims opens by its content: text without NUL bytes in the editor, else the dump.
TEST_F(WindowViewsTest, FilesOpenAsTextByExtensionOrContent) {
  auto w = Start();
  const struct {
    const char* Name;
    QByteArray Bytes;
    const char* Label;  // the status bar's language label
    bool Dump;
  } rows[] = {
      {"sysutils.pp", "unit sysutils;\n", "Pascal", false},
      {"prog.lpr", "program p;\n", "Pascal", false},
      {"prog.dpr", "program q;\n", "Pascal", false},
      {"defs.inc", "{$define x}\n", "Pascal", false},
      {"form.lfm", "object Form1: TForm1\nend\n", "Pascal", false},
      {"settings.cfg", "key=v\xC3\xA4lue\n", "Plain Text", false},
      {"blob.xyz", QByteArray("ab\0cd", 5), "Plain Text", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const QString name = File(QString::fromLatin1(row.Name), row.Bytes);
    w->LoadFrameFromFile(name, w->MemoFrame2);
    EXPECT_EQ(w->MemoFrame2->FPredFileName, name);
    EXPECT_EQ(w->lbStyleSetting->text(), QString::fromLatin1(row.Label));
    EXPECT_EQ(w->lbEncoding->text() == QStringLiteral("Hex"), row.Dump);
    EXPECT_EQ(w->MemoFrame2->QorFMXMemo1->ReadOnly(), row.Dump);
    if (!row.Dump) {
      EXPECT_EQ(Text(w->MemoFrame2->QorFMXMemo1) + '\n', QString::fromUtf8(row.Bytes));
    }
  }
  EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(WindowViewsTest, OutsideChangeAsksOnFocusAndReloads) {
  auto w = Start({TDialogAnswer::Cancel, TDialogAnswer::Yes, TDialogAnswer::No});
  const QString name = File(QStringLiteral("a.pas"), "one\ntwo\nthree\n");
  Open(*w, name);
  TMemoFrame* pane = w->MemoFrame2;
  pane->QorFMXMemo1->SetCursor(0, 2);
  EXPECT_TRUE(w->Monitoring()->IsWatched(name));

  File(QStringLiteral("a.pas"), "ONE\nTWO\nTHREE\n");
  ASSERT_TRUE(WaitFor([&] { return pane->FFileChanged; }, 5000));
  // Closing the box leaves the question for the next focus; Yes reloads.
  w->SetMemoFocus(pane);
  EXPECT_TRUE(pane->FFileChanged);
  EXPECT_EQ(Text(pane->QorFMXMemo1), QStringLiteral("one\ntwo\nthree"));
  w->SetMemoFocus(pane);
  ASSERT_EQ(Dialogs->Questions.size(), 2);
  EXPECT_EQ(Dialogs->Questions[1], QStringLiteral("Module \"%1\" time/date changed. Reload?").arg(name));
  EXPECT_FALSE(pane->FFileChanged);
  EXPECT_EQ(pane->FPredFileName, name);
  EXPECT_EQ(Text(pane->QorFMXMemo1), QStringLiteral("ONE\nTWO\nTHREE"));
  EXPECT_EQ(pane->QorFMXMemo1->CurY(), 2);
  EXPECT_TRUE(w->Monitoring()->IsWatched(name));

  // Opening the file the pane shows asks too; No keeps the text and forgets the change.
  File(QStringLiteral("a.pas"), "four\n");
  ASSERT_TRUE(WaitFor([&] { return pane->FFileChanged; }, 5000));
  w->LoadFrameFromFile(name, pane);
  EXPECT_EQ(Dialogs->Questions.size(), 3);
  EXPECT_FALSE(pane->FFileChanged);
  EXPECT_EQ(Text(pane->QorFMXMemo1), QStringLiteral("ONE\nTWO\nTHREE"));
  EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(QLatin1Char('|')).toStdString();
}

// A dump reloads from the file's bytes, as a dump, even when the file is a working file.
TEST_F(WindowViewsTest, ChangedBinaryReloadsAsADump) {
  auto w = Start({TDialogAnswer::Yes});
  const QString bin = File(QStringLiteral("data.bin"), "AB");
  w->FAddToWorkFiles = true;
  w->LoadFrameFromFile(bin, w->MemoFrame2);
  ASSERT_NE(w->WorkFiles()->WorkItemByFileName(bin), nullptr);
  TQorFMXMemo* memo = w->MemoFrame2->QorFMXMemo1;
  THexPane* hex = w->MemoFrame2->HexView1;
  EXPECT_TRUE(hex->RowText(0).startsWith(QStringLiteral("00000000: 41 42 ")));
  File(QStringLiteral("data.bin"), "CD");
  ASSERT_TRUE(WaitFor([&] { return w->MemoFrame2->FFileChanged; }, 5000));
  w->SetMemoFocus(w->MemoFrame2);
  EXPECT_EQ(w->MemoFrame2->FPredFileName, bin);
  ASSERT_EQ(hex->RowCount(), 1);
  EXPECT_TRUE(hex->RowText(0).startsWith(QStringLiteral("00000000: 43 44 ")));
  EXPECT_TRUE(memo->ReadOnly());
  EXPECT_EQ(w->lbEncoding->text(), QStringLiteral("Hex"));
  EXPECT_EQ(Bytes(bin), QByteArray("CD"));
}

// A dump whose file is emptied outside, or an empty file that grows: the reload
// shows the new dump (an empty file dumps as its one offset line), takes the
// file's stamp and asks no more.
TEST_F(WindowViewsTest, DumpReloadsWhenTheFileIsEmptiedOrGrowsFromEmpty) {
  struct TRow {
    QByteArray Before;
    QByteArray After;
    QStringList Dump;  // the starts of the new dump's lines
  };
  const std::vector<TRow> rows = {
      {QByteArray(500, 'x'), {}, {QStringLiteral("00000000: ")}},
      {{}, "0123456789ABCDEFG", {QStringLiteral("00000000: 30 31 "), QStringLiteral("00000010: 47 ")}},
  };
  for (const TRow& row : rows) {
    auto w = Start({TDialogAnswer::Yes, TDialogAnswer::Yes});
    const QString bin = File(QStringLiteral("data.bin"), row.Before);
    w->LoadFrameFromFile(bin, w->MemoFrame2);
    THexPane* hex = w->MemoFrame2->HexView1;
    ASSERT_EQ(w->MemoFrame2->FPredFileName, bin);  // an empty file opens too
    EXPECT_EQ(hex->RowCount(), (row.Before.size() + 16) / 16);
    EXPECT_TRUE(Dialogs->Messages.isEmpty());
    File(QStringLiteral("data.bin"), row.After);
    ASSERT_TRUE(WaitFor([&] { return w->MemoFrame2->FFileChanged; }, 5000));
    w->SetMemoFocus(w->MemoFrame2);
    EXPECT_EQ(Dialogs->Questions.size(), 1);
    EXPECT_FALSE(w->MemoFrame2->FFileChanged);
    EXPECT_EQ(w->MemoFrame2->FPredFileName, bin);
    ASSERT_EQ(hex->RowCount(), row.Dump.size());
    for (int i = 0; i < row.Dump.size(); ++i) EXPECT_TRUE(hex->RowText(i).startsWith(row.Dump[i])) << i;
    EXPECT_EQ(w->KnownDiskStamp(bin), TDiskStamp::Of(bin));
    w->SetMemoFocus(w->MemoFrame1);
    w->SetMemoFocus(w->MemoFrame2);
    EXPECT_EQ(Dialogs->Questions.size(), 1);
    EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(QLatin1Char('|')).toStdString();
    w.reset();
    QFile::remove(bin);
  }
}

// The watch follows the pane; an own save, from the pane or from a parked working
// file, raises no question.
TEST_F(WindowViewsTest, OwnSavesAskNothingAndTheWatchFollowsThePane) {
  auto w = Start();
  const QString a = File(QStringLiteral("a.pas"), "a\n");
  const QString b = File(QStringLiteral("b.pas"), "b\n");
  // Waits until the watch has passed on every change made so far in the folder: a
  // marker written now is reported after them.
  const QString marker = File(QStringLiteral("marker.txt"), "0");
  QStringList reported;
  TMonitoring* monitoring = w->Monitoring();
  monitoring->OnFileChanges = [&, handler = monitoring->OnFileChanges](const QString& AName) {
    reported << AName;
    handler(AName);
  };
  const auto settle = [&] {
    monitoring->StartWatch(marker);
    reported.clear();
    File(QStringLiteral("marker.txt"), QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
    ASSERT_TRUE(WaitFor([&] { return reported.contains(marker); }));
  };
  Open(*w, a);
  TMemoFrame* pane = w->MemoFrame2;
  pane->QorFMXMemo1->InsertChar(QLatin1Char('X'));
  pane->FMemoChanged = true;
  w->actSaveFileExecute();
  EXPECT_EQ(Bytes(a), QByteArray("Xa\n"));
  settle();
  EXPECT_FALSE(pane->FFileChanged);

  // b replaces a (no working file keeps a): only b is watched, and no new buffer.
  w->LoadFrameFromFile(b, pane);
  EXPECT_FALSE(monitoring->IsWatched(a));
  EXPECT_TRUE(monitoring->IsWatched(b));
  for (const QString& watched : monitoring->WatchedFiles())
    EXPECT_FALSE(watched.contains(QStringLiteral("Untitled"))) << watched.toStdString();

  // A parked working file written by the close request is an own save too.
  w->FAddToWorkFiles = true;
  w->LoadFrameFromFile(a, pane);
  pane->QorFMXMemo1->InsertChar(QLatin1Char('Y'));
  pane->FMemoChanged = true;
  w->LoadFrameFromFile(b, pane);  // a is parked, changed, and stays watched
  EXPECT_TRUE(monitoring->IsWatched(a));
  EXPECT_TRUE(w->SaveModifiedWorkFiles());
  EXPECT_EQ(Bytes(a), QByteArray("YXa\n"));
  settle();
  EXPECT_FALSE(w->WorkFiles()->WorkItemByFileName(a)->FileChanged());
  w->LoadFrameFromFile(a, pane);
  EXPECT_FALSE(pane->FFileChanged);
  EXPECT_TRUE(Dialogs->Questions.isEmpty()) << Dialogs->Questions.join(QLatin1Char('|')).toStdString();
}

// A find over a large dump runs while the window's events go on; closing its pane
// or the window ends it at its next block: no block is read after the close,
// nothing is reported afterwards, and the file is let go.
TEST_F(WindowViewsTest, HexFindEndsWithItsPaneAndWindow) {
  for (const bool closeWindow : {false, true}) {
    SCOPED_TRACE(closeWindow ? "window" : "pane");
    auto w = Start({TDialogAnswer::Yes});  // the size question
    const QString big = SparseFile(QStringLiteral("big.bin"), int64_t{400} * 1024 * 1024);
    Open(*w, big);
    TMemoFrame* frame = w->MemoFrame2;
    THexPane* hex = frame->HexView1;
    ASSERT_EQ(frame->FPredFileName, big);
    ASSERT_TRUE(HoldsOpen(big));
    w->actFind->trigger();
    frame->edFindText->setText(QStringLiteral("zzqq"));
    // The close comes at the first turn of the event loop that the running find
    // lets through, whenever that is.
    bool closed = false;
    int64_t readAtClose = -1;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, w.get(), [&] {
      if (!hex->Finding()) return;
      closer.stop();
      closed = true;
      readAtClose = hex->BytesRead();
      if (closeWindow) {
        w->close();
      } else {
        w->actClosePaneExecute(frame->btnCloseFrame);
      }
    });
    closer.start();
    w->actFindText->trigger();
    closer.stop();
    ASSERT_TRUE(closed) << "the find never let the event loop run";
    EXPECT_EQ(hex->BytesRead(), readAtClose);
    EXPECT_LT(readAtClose, int64_t{400} * 1024 * 1024) << "the find read the whole file";
    EXPECT_FALSE(hex->Finding());
    EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(HoldsOpen(big));
    EXPECT_EQ(hex->RowCount(), 0);
    w.reset();
    QFile::remove(big);
  }
}

// A large archive still being listed when its pane or the window closes, or when
// its pane shows another file: the tree's model goes at once, the listing ends by
// itself without touching it, and nothing is reported.
TEST_F(WindowViewsTest, ClosingDuringAnArchiveListingKeepsNothing) {
  TZipEntries entries;
  for (int i = 0; i < 30000; ++i) {
    entries.emplace_back(QByteArray("src/m") + QByteArray::number(i / 500) + "/unit" + QByteArray::number(i) + ".pas",
                         "x");
  }
  entries.emplace_back("data/noise.bin", Noise(ZipListInBackgroundBytes, 7));
  const QString big = Zip(QStringLiteral("big.zip"), entries);
  ASSERT_GT(QFileInfo(big).size(), ZipListInBackgroundBytes);

  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const QString image = Dir.filePath(QStringLiteral("picture.png"));
  ASSERT_TRUE(picture.save(image));
  const QString text = File(QStringLiteral("unit1.pas"), "unit unit1;\n");
  const QString dump = File(QStringLiteral("data.bin"), QByteArray("\0\1\2\3", 4));
  enum class TEnd { ClosePane, CloseWindow, DropWindow, ShowOther };
  const struct {
    const char* Way;
    TEnd End;
    QString Next;  // what the pane shows instead (ShowOther)
  } rounds[] = {
      {"the pane closes", TEnd::ClosePane, {}},
      {"the window closes", TEnd::CloseWindow, {}},
      {"the window goes", TEnd::DropWindow, {}},
      {"the pane shows a text", TEnd::ShowOther, text},
      {"the pane shows a dump", TEnd::ShowOther, dump},
      {"the pane shows an image", TEnd::ShowOther, image},
  };
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.Way);
    auto w = Start();
    w->LoadFrameFromFile(big, w->MemoFrame2);
    QPointer<QAbstractItemModel> model = w->MemoFrame2->treeZipView->model();
    ASSERT_TRUE(model);
    ASSERT_TRUE(qobject_cast<TZipTreeModel*>(model.data())->Loading());
    switch (round.End) {
      case TEnd::ClosePane:
        w->actClosePaneExecute(w->MemoFrame2->btnCloseFrame);
        break;
      case TEnd::CloseWindow:
        w->close();
        break;
      case TEnd::DropWindow:
        w.reset();
        break;
      case TEnd::ShowOther:
        w->LoadFrameFromFile(round.Next, w->MemoFrame2);
        EXPECT_EQ(w->MemoFrame2->FPredFileName, round.Next);
        EXPECT_TRUE(w->MemoFrame2->treeZipView->isHidden());
        break;
    }
    EXPECT_TRUE(model.isNull());
    EXPECT_TRUE(WaitForDetachedWork(20000));
    QCoreApplication::processEvents();
    if (w) {
      EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(QLatin1Char('|')).toStdString();
    }
  }
}

// The window goes while the watch has reports on their way.
TEST_F(WindowViewsTest, ClosingWhileWatchingEndsCleanly) {
  for (int round = 0; round < 5; ++round) {
    auto w = Start();
    const QString name = File(QStringLiteral("w%1.pas").arg(round), "x\n");
    Open(*w, name);
    for (int i = 0; i < 20; ++i) File(QStringLiteral("w%1.pas").arg(round), QByteArray::number(i));
    if (round % 2) WaitFor([&] { return w->MemoFrame2->FFileChanged; }, 50);
    w.reset();
    QCoreApplication::processEvents();
  }
}

}  // namespace
