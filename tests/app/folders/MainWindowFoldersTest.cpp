// The folder tree and search in files inside the main window: Open Folder, clicks
// that open files, the paired unit/form file, the search commands and result
// clicks, and closing the window while a listing and a search run.
#include "app/ProgramEnd.h"
#include "app/ScriptedDialogs.h"
#include "app/TreeTestSupport.h"
#include "app/folders/HungFolder.h"

#include "app/window/AppVersion.h"
#include "app/window/MainWindow.h"
#include "app/panes/MemoFrame.h"
#include "app/settings/SettingsFile.h"
#include "app/folders/TreeItemTags.h"
#include "app/documents/WorkFiles.h"
#include "common/ReadSeam.h"
#include "editor/QorFMXMemo.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace iw;
using namespace iw::test;

namespace {

class MainWindowFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(TSettingsFile::DefaultFileName());
    Window = std::make_unique<TfrmMain>();
    auto dialogs = std::make_unique<TScriptedDialogs>();
    Dialogs = dialogs.get();
    Window->SetDialogs(std::move(dialogs));
    Window->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    Window.reset();
    QFile::remove(TSettingsFile::DefaultFileName());
  }

  void OpenFolder() {
    Dialogs->Folder = Files.Root();
    Window->actOpenFolderExecute();
    ASSERT_TRUE(WaitFor([this] { return !Window->IsBusy() && Window->FoldersTree()->RunningListings() == 0; }));
  }

  QTreeWidgetItem* Node(const QString& AText) const {
    QTreeWidgetItem* root = Window->TreeView1->topLevelItem(1);
    for (int i = 0; i < root->childCount(); ++i) {
      if (root->child(i)->text(0) == AText) return root->child(i);
    }
    return nullptr;
  }

  void Click(QTreeWidgetItem* AItem, bool ADouble = false) {
    Window->TreeView1->setCurrentItem(AItem);
    Window->TreeView1Click();
    if (ADouble) Window->TreeView1DblClick();
  }

  TFolderFixture Files;
  std::unique_ptr<TfrmMain> Window;
  TScriptedDialogs* Dialogs = nullptr;
};

TEST_F(MainWindowFoldersTest, OpenFolderListsItAndClicksOpenFiles) {
  Files.File(QStringLiteral("a.pas"), "unit a;\n");
  Files.File(QStringLiteral("b.txt"), "b\n");
  Files.File(QStringLiteral("sub/c.txt"), "c\n");
  OpenFolder();
  EXPECT_EQ(Dialogs->FolderTitles, QStringList{"Open Folder"});
  // The caption and the folder root name the opened folder.
  const QString name = QFileInfo(QDir::cleanPath(Files.Root())).fileName();
  EXPECT_EQ(Window->windowTitle(), name + QStringLiteral(" - Inkweaver v") + GetAppVersion());
  EXPECT_EQ(Window->TreeView1->topLevelItem(1)->text(0), name);
  ASSERT_NE(Node("a.pas"), nullptr);
  EXPECT_TRUE(Window->ProgressBar1->isHidden());

  Click(Node("a.pas"));
  EXPECT_EQ(Window->MemoFrame2->FPredFileName, Files.Path("a.pas"));
  EXPECT_FALSE(Window->WorkFiles()->FilenameExists(Files.Path("a.pas")));
  // Folder nodes, the folder root and "WORKING FILES" open nothing.
  Click(Node("sub"));
  Click(Window->TreeView1->topLevelItem(1));
  Click(Window->TreeView1->topLevelItem(0));
  EXPECT_EQ(Window->MemoFrame2->FPredFileName, Files.Path("a.pas"));
  // While the busy bar shows, clicks are ignored.
  Window->ProgressBar1->show();
  Click(Node("b.txt"), true);
  EXPECT_EQ(Window->MemoFrame2->FPredFileName, Files.Path("a.pas"));
  Window->ProgressBar1->hide();
  // A double click also adds the file to the working files.
  Click(Node("b.txt"), true);
  EXPECT_EQ(Window->MemoFrame2->FPredFileName, Files.Path("b.txt"));
  EXPECT_TRUE(Window->WorkFiles()->FilenameExists(Files.Path("b.txt")));
  EXPECT_EQ(Window->FoldersTree()->GetFilesList(), (QStringList{Files.Path("a.pas"), Files.Path("b.txt")}));
  EXPECT_TRUE(Dialogs->Messages.isEmpty());
}

// A double click adds only the file it opens to the working files, whatever view
// shows it and whether the view opened at all; the next plain click adds nothing.
TEST_F(MainWindowFoldersTest, DoubleClickAddsOnlyItsOwnFile) {
  Files.File(QStringLiteral("z.zip"), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));  // an empty archive
  Files.File(QStringLiteral("empty.bin"));  // a hex view of one offset line
  Files.File(QStringLiteral("b.txt"), "b\n");
  Files.File(QStringLiteral("c.txt"), "c\n");
  OpenFolder();
  Click(Node("z.zip"), true);
  EXPECT_EQ(Window->MemoFrame2->FPredFileName, Files.Path("z.zip"));
  EXPECT_TRUE(Window->WorkFiles()->FilenameExists(Files.Path("z.zip")));
  Click(Node("b.txt"));
  EXPECT_EQ(Window->MemoFrame2->FPredFileName, Files.Path("b.txt"));
  EXPECT_FALSE(Window->WorkFiles()->FilenameExists(Files.Path("b.txt")));

  Click(Node("empty.bin"), true);
  EXPECT_EQ(Window->MemoFrame2->FPredFileName, Files.Path("empty.bin"));
  EXPECT_TRUE(Window->WorkFiles()->FilenameExists(Files.Path("empty.bin")));
  Click(Node("c.txt"));
  EXPECT_EQ(Window->MemoFrame2->FPredFileName, Files.Path("c.txt"));
  EXPECT_FALSE(Window->WorkFiles()->FilenameExists(Files.Path("c.txt")));
  EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(u'|').toStdString();
}

// A real double click (press, release, double click, release) whose first
// click opens an archive, which adds a WORKING FILES entry and moves the rows
// down: it still opens the archive, not the file that moved under the mouse.
TEST_F(MainWindowFoldersTest, DoubleClickOpensTheItemItWasMadeOn) {
  Files.File(QStringLiteral("b.txt"), "b\n");
  Files.File(QStringLiteral("picture.png"), "not really\n");
  Files.File(QStringLiteral("sample.zip"), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
  OpenFolder();
  Click(Node("b.txt"), true);  // the pane shows a file of its own, in the working files
  QTreeWidget* tree = Window->TreeView1;
  tree->expandAll();
  QCoreApplication::processEvents();
  QTreeWidgetItem* zip = Node("sample.zip");
  const QPoint at = tree->visualItemRect(zip).center();
  ulong time = 100000;
  const auto send = [&](QEvent::Type AType) {
    QMouseEvent event(AType, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                      AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    event.setTimestamp(time += 30);
    QCoreApplication::sendEvent(tree->viewport(), &event);
  };
  send(QEvent::MouseButtonPress);
  send(QEvent::MouseButtonRelease);
  ASSERT_EQ(Window->MemoFrame2->FPredFileName, Files.Path("sample.zip"));
  ASSERT_NE(tree->itemAt(at), zip) << "the first click moved the rows";
  // Qt 6 gives widgets no second press: the double click comes in its place.
  send(QEvent::MouseButtonDblClick);
  send(QEvent::MouseButtonRelease);
  EXPECT_EQ(Window->MemoFrame2->FPredFileName, Files.Path("sample.zip"));
  EXPECT_EQ(tree->currentItem(), zip);
  EXPECT_TRUE(Window->WorkFiles()->FilenameExists(Files.Path("sample.zip")));
  EXPECT_FALSE(Window->WorkFiles()->FilenameExists(Files.Path("picture.png")));
  for (TMemoFrame* frame : {Window->MemoFrame1, Window->MemoFrame2, Window->MemoFrame3}) {
    EXPECT_NE(frame->FPredFileName, Files.Path("picture.png"));
  }
  EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(u'|').toStdString();

  // Without moved rows a double click goes to the view as ever.
  QTreeWidgetItem* text = Node("b.txt");
  const QPoint textAt = tree->visualItemRect(text).center();
  time += 10000;
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, textAt, tree->viewport()->mapToGlobal(textAt), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    event.setTimestamp(time += 30);
    QCoreApplication::sendEvent(tree->viewport(), &event);
  }
  EXPECT_EQ(Window->MemoFrame2->FPredFileName, Files.Path("b.txt"));
}

// A text file without an extension opens in the editor, not as a hex dump.
TEST_F(MainWindowFoldersTest, MakefileOpensAsText) {
  Files.File(QStringLiteral("Makefile"), "all:\n\tcc a.c\n");
  OpenFolder();
  ASSERT_NE(Node("Makefile"), nullptr);
  Click(Node("Makefile"));
  EXPECT_EQ(Window->MemoFrame2->FPredFileName, Files.Path("Makefile"));
  EXPECT_TRUE(Window->MemoFrame2->FShowsText);
  EXPECT_TRUE(Window->MemoFrame2->QorFMXMemo1->Lines().Text().startsWith(QStringLiteral("all:\r\n")));
}

TEST_F(MainWindowFoldersTest, PairedUnitAndFormFiles) {
  Files.File(QStringLiteral("Unit1"), "not a form\n");  // no extension: never the pair
  Files.File(QStringLiteral("Unit1.pas"), "unit Unit1;\n");
  Files.File(QStringLiteral("unit1.DFM"), "object Form1\n");
  Files.File(QStringLiteral("Form2.fmx"), "object Form2\n");
  Files.File(QStringLiteral("Form3.lfm"), "object Form3\n");
  Files.File(QStringLiteral("Form3.pas"), "unit Form3;\n");
  Files.File(QStringLiteral("Readme.txt"), "read me\n");
  const struct {
    const char* Name;
    const char* Pair;
  } rows[] = {
      {"Unit1.pas", "unit1.DFM"}, {"Form2.fmx", ""}, {"Form3.lfm", "Form3.pas"}, {"Readme.txt", ""}, {"Unit1", ""},
  };
  for (const auto& row : rows) {
    const QString expected = *row.Pair ? Files.Path(QString::fromUtf8(row.Pair)) : QString();
    EXPECT_EQ(Window->GetPairedFile(Files.Path(QString::fromUtf8(row.Name))), expected) << row.Name;
  }

  OpenFolder();
  TMemoSettings settings = Window->MemoSettings();
  settings.FAutoOpen = false;
  Window->SetMemoSettings(settings);
  Click(Node("Unit1.pas"));  // AutoOpenForm off: no pair
  EXPECT_EQ(Window->MemoFrameVisibleCount(), 1);
  settings.FAutoOpen = true;
  Window->SetMemoSettings(settings);
  Click(Node("Readme.txt"));
  Click(Node("Unit1.pas"));
  EXPECT_EQ(Window->MemoFrameVisibleCount(), 2);
  EXPECT_EQ(Window->FSelectedFrame, Window->MemoFrame2);
  EXPECT_EQ(Window->MemoFrame2->FPredFileName, Files.Path("Unit1.pas"));
  const bool inPane1 = Window->MemoFrame1->FPredFileName == Files.Path("unit1.DFM");
  const bool inPane3 = Window->MemoFrame3->FPredFileName == Files.Path("unit1.DFM");
  EXPECT_TRUE(inPane1 || inPane3);
}

// The pair of a unit is looked for among its folder's names alone: a folder
// beside it on a mount that does not answer is not opened. Before, every folder
// beside the unit was opened (to tell whether it was empty) on the UI thread,
// and such a folder froze the window, at start-up too for a unit named on the
// command line.
TEST_F(MainWindowFoldersTest, ThePairedFileIsFoundWithoutOpeningTheFoldersBeside) {
  Files.File(QStringLiteral("Unit1.pas"), "unit Unit1;\n");
  Files.File(QStringLiteral("Unit1.lfm"), "object Form1\n");
  Files.File(QStringLiteral("hung/x.pas"), "unit x;\n");
  // Lets go by itself only if the folder is opened, failing the test.
  const THungFolder hung(Files.Path(QStringLiteral("hung")), std::chrono::seconds(60));
  EXPECT_EQ(Window->GetPairedFile(Files.Path(QStringLiteral("Unit1.pas"))), Files.Path(QStringLiteral("Unit1.lfm")));
  EXPECT_EQ(hung.Opens(), 0);
}

TEST_F(MainWindowFoldersTest, SearchCommandsAndResultClicks) {
  Files.File(QStringLiteral("src/a.pas"), "unit a;\ninterface\nprocedure Run;\nimplementation\n");
  Files.File(QStringLiteral("b.txt"), "nothing\n");
  OpenFolder();
  Window->edFindInFiles->setText(QStringLiteral("   "));
  Window->actSearchInFiles->trigger();
  EXPECT_FALSE(Window->SearchTree()->SearchRunning());
  EXPECT_EQ(Window->TreeView2->topLevelItemCount(), 0);

  Window->edFindInFiles->setText(QStringLiteral("Procedure"));
  Window->edFileNameMask->setText(QStringLiteral(" *.pas "));
  Window->SetRTLPath(QStringLiteral("/rtl/inc; /rtl/unix;"));
  Window->actSearchInFiles->trigger();
  EXPECT_TRUE(Window->pnlSearchOption->isHidden());
  ASSERT_TRUE(WaitFor([this] { return !Window->SearchTree()->SearchRunning(); }));
  ASSERT_EQ(Window->TreeView2->topLevelItemCount(), 1);
  QTreeWidgetItem* src = Window->TreeView2->topLevelItem(0);
  ASSERT_EQ(src->childCount(), 1);
  QTreeWidgetItem* file = src->child(0);
  EXPECT_EQ(Tag(file), 1);
  ASSERT_EQ(file->childCount(), 1);

  // The line node opens the file at its line and seeks the text as typed.
  Window->TreeView2->setCurrentItem(file->child(0));
  Window->TreeView2Click();
  EXPECT_EQ(Window->MemoFrame2->FPredFileName, Files.Path("src/a.pas"));
  EXPECT_EQ(Window->FSelectedMemo->CurY(), 2);
  EXPECT_EQ(Window->MemoFrame2->edFindText->text(), QStringLiteral("Procedure"));
  // A folder node opens nothing; a file node whose file is gone says so.
  Window->TreeView2->setCurrentItem(src);
  Window->TreeView2Click();
  EXPECT_TRUE(Dialogs->Messages.isEmpty());
  QFile::remove(Files.Path("src/a.pas"));
  Window->TreeView2->setCurrentItem(file);
  Window->TreeView2Click();
  EXPECT_EQ(Dialogs->Messages.size(), 1);

  Window->actClearSearch->trigger();
  EXPECT_TRUE(Window->edFindInFiles->text().isEmpty());
}

// A search started from the search box while one runs replaces it; Clear stops
// one at once, keeping what it found and saying that it stopped; pressed again,
// it empties the search box.
TEST_F(MainWindowFoldersTest, ANewSearchReplacesARunningOne) {
  for (int i = 0; i < 1500; ++i) Files.File(QStringLiteral("d%1/f%2.pas").arg(i % 30).arg(i), "begin\n");
  Files.File(QStringLiteral("e.txt"), "end\n");
  OpenFolder();
  Window->edFindInFiles->setText(QStringLiteral("begin"));
  Window->actSearchInFiles->trigger();
  ASSERT_TRUE(Window->SearchTree()->SearchRunning());
  Window->edFindInFiles->setText(QStringLiteral("end"));
  Window->actSearchInFiles->trigger();
  EXPECT_EQ(Window->SearchTree()->SearchString(), QStringLiteral("END"));
  ASSERT_TRUE(WaitFor([this] { return !Window->SearchTree()->SearchRunning(); }));
  EXPECT_EQ(Window->SearchTree()->SearchFiles(), QStringList{Files.Path("e.txt")});

  Window->edFindInFiles->setText(QStringLiteral("begin"));
  Window->actSearchInFiles->trigger();
  Window->actClearSearch->trigger();
  ASSERT_TRUE(WaitFor([this] { return !Window->SearchTree()->SearchRunning(); }));
  QTreeWidget* results = Window->TreeView2;
  ASSERT_GT(results->topLevelItemCount(), 0);
  EXPECT_EQ(results->topLevelItem(results->topLevelItemCount() - 1)->text(0),
            QStringLiteral("Search stopped before its end: files it had not reached are not listed"));
  EXPECT_EQ(Window->edFindInFiles->text(), QStringLiteral("begin"));
  Window->actClearSearch->trigger();
  EXPECT_TRUE(Window->edFindInFiles->text().isEmpty());
}

TEST_F(MainWindowFoldersTest, ClosingTheWindowWhileAListingAndASearchRun) {
  for (int i = 0; i < 1500; ++i) Files.File(QStringLiteral("d%1/f%2.pas").arg(i % 30).arg(i), "begin end\n");
  Dialogs->Folder = Files.Root();
  Window->actOpenFolderExecute();
  Window->TreeView1->topLevelItem(1)->setExpanded(true);
  Window->edFindInFiles->setText(QStringLiteral("begin"));
  Window->actSearchInFiles->trigger();
  EXPECT_TRUE(Window->SearchTree()->SearchRunning());
  Window.reset();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

// A search whose reader is held in a read that never returns (a file system that
// does not answer): Clear ends the search at once, showing what was found and the
// held file among those not searched, and closing the window does not wait for
// the reader: both return while the reader is still in its read. Before, the
// search waited for its reader for good, and then Clear showed nothing.
TEST_F(MainWindowFoldersTest, ASearchHeldInAReadLetsTheWindowGo) {
  for (int i = 0; i < 20; ++i) Files.File(QStringLiteral("f%1.pas").arg(i), "key\n");
  const QString held = Files.File(QStringLiteral("held.pas"), "key\n");
  OpenFolder();
  for (const bool closeWindow : {false, true}) {
    SCOPED_TRACE(closeWindow ? "window closed" : "search cleared");
    TReadSeam seam(held.toStdString(), TReadSeam::TMode::Hold);
    Window->edFindInFiles->setText(QStringLiteral("key"));
    Window->actSearchInFiles->trigger();
    ASSERT_TRUE(WaitFor([&] { return seam.Holding() > 0; }));
    if (closeWindow) {
      Window.reset();
    } else {
      Window->actClearSearch->trigger();
      ASSERT_TRUE(WaitFor([this] { return !Window->SearchTree()->SearchRunning(); }));
      QStringList texts;
      for (QTreeWidgetItemIterator it(Window->TreeView2); *it; ++it) texts << (*it)->text(0);
      EXPECT_TRUE(texts.contains(QStringLiteral("held.pas: the file had not answered when the search was stopped")))
          << texts.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(seam.Holding(), 1) << "the reader is still in its read";
  }  // the seam lets the reader go
}

// The program's end with a folder that never answers (a link into a stopped FUSE
// mount) in the open folder: its listing and a search's folder walk are both
// held in it when the window is closed. The window goes, and the process ends
// through the usual exit (the application object, which waits for the global
// thread pool, then the statics) while both are still held: nothing waits for
// them. Run in a process of its own, which must end by itself. Before, the walk
// ran on the global thread pool, and the window waited for the listing: the
// process stayed until the folder answered, which may be never.
TEST(ProgramEndTest, AFolderThatNeverAnswersLetsTheProgramEnd) {
  if (!ChildFolder().isEmpty()) GTEST_SKIP() << "the child runs its own part";
  TFolderFixture files;
  files.File(QStringLiteral("a.pas"), "key\n");
  files.File(QStringLiteral("hung/b.pas"), "key\n");
  const TChildEnd end = RunChildTest("ProgramEndTest.Child", files.Root());
  EXPECT_EQ(end.Steps, "held\nclosed\n") << "held: both wait; closed: the window went";
  EXPECT_TRUE(end.Ended) << "the process did not end after its window closed";
  EXPECT_TRUE(end.ExitedWell()) << "status " << end.Status;
}

// The child of the test above: opens the folder, searches it, and closes the
// window once the listing and the walk are both held.
TEST(ProgramEndTest, Child) {
  const QString root = ChildFolder();
  if (root.isEmpty()) GTEST_SKIP() << "run by AFolderThatNeverAnswersLetsTheProgramEnd";
  TChildSteps said;
  // Never let go: the process must end while both wait.
  static THungFolder* const hung = new THungFolder(root + QStringLiteral("/hung"));
  auto window = std::make_unique<TfrmMain>();
  auto dialogs = std::make_unique<TScriptedDialogs>();
  dialogs->Folder = root;
  window->SetDialogs(std::move(dialogs));
  window->show();
  window->actOpenFolderExecute();
  window->edFindInFiles->setText(QStringLiteral("key"));
  window->actSearchInFiles->trigger();
  ASSERT_TRUE(WaitFor([&] { return hung->Holding() == 2; }));
  said.Reached("held");
  window->close();
  window.reset();
  said.Reached("closed");
}

}  // namespace
