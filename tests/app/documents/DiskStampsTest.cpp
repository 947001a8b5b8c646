// The disk stamps: a stamp per file name (names compare as the file system does),
// lookups that go straight to the name however many files are stamped, and the
// window forgetting a stamp with the document it belongs to, whichever way the
// document closes.
#include "app/WindowFixture.h"

#include "app/documents/DiskStamps.h"
#include "app/documents/Monitoring.h"
#include "app/documents/WorkFiles.h"
#include "app/panes/MemoFrame.h"
#include "app/window/MainWindow.h"
#include "editor/QorFMXMemo.h"
#include "platform/QtPaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeWidget>

using namespace iw;

namespace {

QString NameOf(int AIndex) {
  return QStringLiteral("/stamps/Unit%1.pas").arg(AIndex);
}

TEST(DiskStamps, OneStampPerNameFoundWithoutWalkingTheList) {
  constexpr int Files = 2000;
  TDiskStamps stamps;
  for (int i = 0; i < Files; ++i) stamps.Set(NameOf(i), TDiskStamp{true, i, 1000 + i});
  stamps.Set(NameOf(7), TDiskStamp{true, 70, 7});
  ASSERT_EQ(stamps.Count(), Files);
  EXPECT_EQ(stamps.Known(NameOf(7))->Size, 70);
  EXPECT_EQ(stamps.Known(NameOf(Files - 1))->ModifiedMs, 1000 + Files - 1);
  // Names differing in letter case are two files.
  EXPECT_FALSE(stamps.Known(QStringLiteral("/stamps/UNIT7.pas")));
  EXPECT_EQ(stamps.State(QStringLiteral("/stamps/none.pas")), TDiskState::Unknown);

  // Each lookup, change and removal compares a name or two, not one per file held.
  const uint64_t before = FileNameComparisons();
  for (int i = 0; i < 100; ++i) {
    const QString name = NameOf(Files - 1 - i);
    EXPECT_TRUE(stamps.Known(name));
    EXPECT_NE(stamps.State(name), TDiskState::Unknown);
    stamps.Set(name, TDiskStamp{true, 1, 1});
    stamps.Forget(name);
    stamps.Set(name, std::nullopt);
  }
  EXPECT_LE(FileNameComparisons() - before, 100u * 10u);
  EXPECT_EQ(stamps.Count(), Files - 100);
  EXPECT_FALSE(stamps.Known(NameOf(Files - 1)));
}

TEST(WorkFiles, FoundByNameWithoutWalkingTheList) {
  constexpr int Files = 2000;
  TWorkFilesTree list(nullptr);
  for (int i = 0; i < Files; ++i) list.AddToWorkList(NameOf(i), ftScript, 1 + i % 3);
  const uint64_t before = FileNameComparisons();
  for (int i = 0; i < 100; ++i) {
    const QString name = NameOf(Files - 1 - i);
    ASSERT_NE(list.WorkItemByFileName(name), nullptr);
    EXPECT_EQ(list.WorkItemByFileName(name)->FileName(), name);
    list.AddToWorkList(name, ftScript, 1);  // there already
    list.SetFileChanges(name, true);
  }
  EXPECT_LE(FileNameComparisons() - before, 100u * 10u);
  EXPECT_EQ(list.Count(), Files);
}

// However many working files there are, the tree holds one close image at most,
// on the entry under the pointer: a widget per entry makes each new entry lay out
// every one of them again.
TEST(WorkFiles, OneCloseImageHoweverManyEntries) {
  QTreeWidget tree;
  new QTreeWidgetItem(&tree, QStringList{QStringLiteral("WORKING FILES")});
  tree.resize(300, 400);
  tree.show();
  TWorkFilesTree list(&tree);
  for (int i = 0; i < 300; ++i) list.AddToWorkList(NameOf(i), ftScript, 1);
  QCoreApplication::processEvents();
  EXPECT_LE(tree.viewport()->findChildren<QToolButton*>().size(), 1);
  const QPoint over = tree.visualItemRect(tree.topLevelItem(0)->child(2)).center();
  QMouseEvent move(QEvent::MouseMove, QPointF(over), tree.viewport()->mapToGlobal(QPointF(over)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tree.viewport(), &move);
  EXPECT_EQ(tree.viewport()->findChildren<QToolButton*>().size(), 1);
  EXPECT_NE(tree.itemWidget(tree.topLevelItem(0)->child(2), 1), nullptr);
}

class DocumentStampsTest : public test::TWindowTest {
 protected:
  // Opens AName into APane as the folder tree's double click does.
  void OpenWorkFile(TfrmMain& AWindow, const QString& AName, TMemoFrame* APane) {
    AWindow.FAddToWorkFiles = true;
    AWindow.LoadFrameFromFile(AName, APane);
  }
};

// Every way a document leaves the window takes its stamp and its watch along;
// the documents still open keep theirs.
TEST_F(DocumentStampsTest, StampsAndWatchesFollowTheOpenDocuments) {
  constexpr int Files = 40;
  QStringList names;
  for (int i = 0; i < Files; ++i) names << File(QStringLiteral("u%1.pas").arg(i), "unit u;\n");
  auto w = Start();
  const auto held = [&] { return w->DiskStamps().Count(); };
  const auto watched = [&] { return static_cast<int>(w->Monitoring()->WatchedFiles().size()); };

  // One pane, one file after the other, none of them kept as a working file.
  for (const QString& name : names) w->LoadFrameFromFile(name, w->MemoFrame2);
  EXPECT_EQ(held(), 1);
  EXPECT_EQ(watched(), 1);
  EXPECT_TRUE(w->DiskStamps().Known(names.last()));

  // A new buffer in its place closes it.
  w->NewFile(w->MemoFrame2);
  EXPECT_EQ(held(), 0);
  EXPECT_EQ(watched(), 0);

  // Closing the pane closes the document.
  w->LoadFrameFromFile(names[0], w->MemoFrame2);
  w->actClosePaneExecute(w->MemoFrame2->btnCloseFrame);
  EXPECT_EQ(held(), 0);
  EXPECT_EQ(watched(), 0);

  // Working files stay open after their pane moves on; their close image ends them.
  for (const QString& name : names) OpenWorkFile(*w, name, w->MemoFrame2);
  EXPECT_EQ(held(), Files);
  EXPECT_EQ(watched(), Files);
  for (int i = 0; i < Files / 2; ++i) w->CloseItemClick(names[i]);
  EXPECT_EQ(held(), Files - Files / 2);
  EXPECT_EQ(watched(), Files - Files / 2);
  for (int i = Files / 2; i < Files; ++i) w->CloseItemClick(names[i]);
  EXPECT_EQ(held(), 0);
  EXPECT_EQ(watched(), 0);

  // Save As: the document now lives under its new name only.
  w->LoadFrameFromFile(names[0], w->MemoFrame2);
  w->MemoFrame2->QorFMXMemo1->InsertChar(QLatin1Char('x'));
  ASSERT_TRUE(w->SaveFileAs(Dir.filePath(QStringLiteral("renamed.pas")), w->MemoFrame2));
  EXPECT_EQ(held(), 1);
  EXPECT_TRUE(w->DiskStamps().Known(Dir.filePath(QStringLiteral("renamed.pas"))));

  // A reload replaces the document's stamp, it does not add one.
  File(QStringLiteral("renamed.pas"), "unit renamed; { changed outside }\n");
  w->actReloadFrameExecute(w->MemoFrame2);
  EXPECT_EQ(held(), 1);
  EXPECT_EQ(w->DiskStamps().State(Dir.filePath(QStringLiteral("renamed.pas"))), TDiskState::Same);
}

}  // namespace
