// The folder tree controller: lazy listing, placeholders, order, hidden files,
// the files list, errors, and listings that outlive their items or the controller.
#include "app/TreeTestSupport.h"
#include "app/folders/HungFolder.h"

#include "app/folders/FolderReader.h"
#include "app/folders/ProtoFilesTree.h"
#include "app/folders/TreeItemTags.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace iw;
using namespace iw::test;

namespace {

QStringList ChildTexts(const QTreeWidgetItem* AItem) {
  QStringList texts;
  for (int i = 0; i < AItem->childCount(); ++i) texts << AItem->child(i)->text(0);
  return texts;
}

QTreeWidgetItem* Child(const QTreeWidgetItem* AItem, const QString& AText) {
  for (int i = 0; i < AItem->childCount(); ++i) {
    if (AItem->child(i)->text(0) == AText) return AItem->child(i);
  }
  return nullptr;
}

class FolderTreeTest : public ::testing::Test {
 protected:
  FolderTreeTest() {
    Tree.setHeaderHidden(true);
    new QTreeWidgetItem(&Tree, QStringList{QStringLiteral("WORKING FILES")});
    Root = new QTreeWidgetItem(&Tree, QStringList{QStringLiteral("project")});
    Controller = std::make_unique<TProtoFilesTree>(&Tree);
    Controller->OnBeginEnumDir = [this] { ++Begins; };
    Controller->OnEndEnumDir = [this] { ++Ends; };
    Controller->OnError = [this](const QString& AText) { Errors << AText; };
  }

  void ListRoot() {
    Controller->EnumDir(Files.Root());
    ASSERT_TRUE(WaitFor([this] { return Controller->RunningListings() == 0; }));
  }

  void Expand(QTreeWidgetItem* AItem) {
    AItem->setExpanded(true);
    ASSERT_TRUE(WaitFor([this] { return Controller->RunningListings() == 0; }));
  }

  TFolderFixture Files;
  QTreeWidget Tree;
  QTreeWidgetItem* Root;
  std::unique_ptr<TProtoFilesTree> Controller;
  int Begins = 0;
  int Ends = 0;
  QStringList Errors;
};

TEST_F(FolderTreeTest, ListsOneLevelWithPlaceholdersFoldersFirstHiddenIncluded) {
  Files.File(QStringLiteral("b.txt"));
  Files.File(QStringLiteral("A.pas"));
  Files.File(QStringLiteral(".hidden"));
  Files.File(QStringLiteral("sub/x.pas"));
  Files.File(QStringLiteral("sub/deeper/y.txt"));
  Files.Folder(QStringLiteral("empty"));
  Files.Folder(QStringLiteral("onlyEmpty/e"));
  ListRoot();

  EXPECT_EQ(Begins, 1);
  EXPECT_EQ(Ends, 1);
  EXPECT_TRUE(Root->isExpanded());
  EXPECT_EQ(ChildTexts(Root), (QStringList{"empty", "onlyEmpty", "sub", ".hidden", "A.pas", "b.txt"}));
  // An empty folder has no expander; a folder holding only an empty one has.
  EXPECT_EQ(Child(Root, "empty")->childCount(), 0);
  EXPECT_EQ(ChildTexts(Child(Root, "onlyEmpty")), QStringList{FakeItemText});
  QTreeWidgetItem* sub = Child(Root, "sub");
  ASSERT_NE(dynamic_cast<TreeViewItemPath*>(sub), nullptr);
  EXPECT_EQ(static_cast<TreeViewItemPath*>(sub)->FPath, Files.Path("sub"));
  EXPECT_TRUE(TagString(sub).isEmpty());
  EXPECT_EQ(TagString(Child(Root, "A.pas")), Files.Path("A.pas"));
  EXPECT_EQ(TagString(Child(Root, "sub")->child(0)), QString());  // the placeholder

  // Folders never opened contribute nothing; after one opens, its files follow in tree order.
  EXPECT_EQ(Controller->GetFilesList(),
            (QStringList{Files.Path(".hidden"), Files.Path("A.pas"), Files.Path("b.txt")}));
  Expand(sub);
  EXPECT_EQ(ChildTexts(sub), (QStringList{"deeper", "x.pas"}));
  EXPECT_EQ(ChildTexts(Child(sub, "deeper")), QStringList{FakeItemText});
  EXPECT_EQ(Controller->GetFilesList(), (QStringList{Files.Path("sub/x.pas"), Files.Path(".hidden"),
                                                     Files.Path("A.pas"), Files.Path("b.txt")}));
}

// Names whose bytes are not UTF-8 show (with U+FFFD), greyed with the reason,
// and carry no file name: no click opens or lists them by a name that is not theirs.
TEST_F(FolderTreeTest, NamesThatAreNotUtf8AreShownButNotOpened) {
  Files.File(QStringLiteral("a.txt"));
  const QByteArray root = QFile::encodeName(Files.Root());
  ASSERT_EQ(::mkdir((root + "/b\xE9" "d").constData(), 0700), 0);
  const QByteArray lostFile = root + "/caf\xE9.txt";
  FILE* f = std::fopen(lostFile.constData(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  ListRoot();
  EXPECT_EQ(ChildTexts(Root), (QStringList{u"b\uFFFDd"_qs, "a.txt", u"caf\uFFFD.txt"_qs}));
  for (const QString& text : {u"b\uFFFDd"_qs, u"caf\uFFFD.txt"_qs}) {
    QTreeWidgetItem* node = Child(Root, text);
    EXPECT_TRUE(TagString(node).isEmpty());
    EXPECT_EQ(node->childCount(), 0);
    EXPECT_TRUE(node->toolTip(0).contains(QStringLiteral("not valid UTF-8")));
  }
  EXPECT_EQ(Controller->GetFilesList(), QStringList{Files.Path("a.txt")});
  std::remove(lostFile.constData());
  ::rmdir((root + "/b\xE9" "d").constData());
}

TEST_F(FolderTreeTest, AListedFolderIsNotListedAgain) {
  Files.File(QStringLiteral("sub/x.pas"));
  ListRoot();
  QTreeWidgetItem* sub = Child(Root, "sub");
  Expand(sub);
  EXPECT_EQ(ChildTexts(sub), QStringList{"x.pas"});
  Files.File(QStringLiteral("sub/new.pas"));
  sub->setExpanded(false);
  sub->setExpanded(true);
  EXPECT_EQ(Controller->RunningListings(), 0);
  EXPECT_EQ(ChildTexts(sub), QStringList{"x.pas"});
  // The expander of a listed folder only toggles it.
  static_cast<TreeViewItemPath*>(sub)->OnFolderClick();
  EXPECT_FALSE(sub->isExpanded());
  EXPECT_EQ(Controller->RunningListings(), 0);
}

TEST_F(FolderTreeTest, OpeningAFolderAgainReplacesTheListingOnce) {
  Files.File(QStringLiteral("a.txt"));
  Files.File(QStringLiteral("b.txt"));
  // Twice in a row: the second listing replaces the first, nothing shows twice.
  Controller->EnumDir(Files.Root());
  Controller->EnumDir(Files.Root());
  ASSERT_TRUE(WaitFor([this] { return Controller->RunningListings() == 0; }));
  EXPECT_EQ(ChildTexts(Root), (QStringList{"a.txt", "b.txt"}));
  Files.File(QStringLiteral("c.txt"));
  ListRoot();
  EXPECT_EQ(ChildTexts(Root), (QStringList{"a.txt", "b.txt", "c.txt"}));
}

TEST_F(FolderTreeTest, AFolderThatCannotBeReadIsReportedAndTheListingEnds) {
  Controller->EnumDir(Files.Path("missing"));
  ASSERT_TRUE(WaitFor([this] { return Controller->RunningListings() == 0; }));
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains(Files.Path("missing"))) << Errors[0].toStdString();
  EXPECT_EQ(Ends, 1);
  EXPECT_EQ(Root->childCount(), 0);
}

TEST_F(FolderTreeTest, ASubFolderListingWhoseItemIsFreedMeanwhileIsDropped) {
  for (int i = 0; i < 300; ++i) Files.File(QStringLiteral("sub/f%1.txt").arg(i));
  Files.File(QStringLiteral("top.txt"));
  ListRoot();
  // The sub-folder's listing runs while the root is listed again, which frees the
  // sub-folder's item: the late listing must not touch it (ASan watches).
  Child(Root, "sub")->setExpanded(true);
  Controller->EnumDir(Files.Root());
  ASSERT_TRUE(WaitFor([this] { return Controller->RunningListings() == 0; }));
  EXPECT_EQ(ChildTexts(Root), (QStringList{"sub", "top.txt"}));
  EXPECT_EQ(ChildTexts(Child(Root, "sub")), QStringList{FakeItemText});
}

TEST_F(FolderTreeTest, ShutdownDuringRunningListings) {
  for (int i = 0; i < 2000; ++i) Files.File(QStringLiteral("many/f%1.txt").arg(i));
  ListRoot();
  for (int round = 0; round < 2; ++round) {
    auto tree = std::make_unique<QTreeWidget>();
    new QTreeWidgetItem(tree.get());
    QTreeWidgetItem* root = new QTreeWidgetItem(tree.get());
    auto controller = std::make_unique<TProtoFilesTree>(tree.get());
    controller->EnumDir(Files.Root());
    controller->AsynchEnumDir(Files.Path("many"), root);
    EXPECT_GT(controller->RunningListings(), 0);
    if (round == 0) {
      controller.reset();  // the window's order: controller, then the tree view
      tree.reset();
    } else {
      tree.reset();  // even a tree view gone first leaves nothing dangling
      controller.reset();
    }
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
}

// A listing held in a folder that does not answer (a link into a stopped FUSE
// mount): the controller goes at once and leaves the listing's thread to end on
// its own, touching nothing of the controller or the tree when it does. Before,
// the controller waited for the thread, so closing the window did too, for good.
TEST_F(FolderTreeTest, AListingHeldByAFolderThatDoesNotAnswerLetsTheControllerGo) {
  Files.File(QStringLiteral("a.txt"));
  Files.File(QStringLiteral("hung/b.txt"));
  THungFolder hung(Files.Path("hung"), std::chrono::seconds(60));
  Controller->EnumDir(Files.Root());
  ASSERT_TRUE(WaitFor([&] { return hung.Holding() == 1; }));
  EXPECT_EQ(Controller->RunningListings(), 1);
  Controller.reset();
  EXPECT_EQ(hung.Holding(), 1) << "the controller waited for its listing";
  hung.Release();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(Root->childCount(), 0);
}

// A listing held by a folder that does not answer keeps the tree busy no longer
// than NoAnswerMs: a folder whose emptiness could not be told is listed with its
// expander among what was read; a folder that could not be listed at all says
// so, and keeps its placeholder, to be listed when opened again. Before, the
// listing never ended, and the window, busy with it, ignored every click on the
// tree and every open command.
TEST_F(FolderTreeTest, AListingHeldByAFolderThatDoesNotAnswerEndsAfterTheBound) {
  Files.File(QStringLiteral("a.txt"));
  Files.File(QStringLiteral("hung/b.txt"));
  const auto clock = std::make_shared<TTestClock>();
  Controller->SetListingClockForTests([clock] { return clock->Now(); });
  // Lets go by itself only if the listing waits for it, failing the test.
  THungFolder hung(Files.Path("hung"), std::chrono::seconds(60));
  Controller->EnumDir(Files.Root());
  ASSERT_TRUE(WaitFor([&] { return hung.Holding() == 1; }));  // telling whether hung is empty
  clock->Advance(NoAnswerMs);
  ASSERT_TRUE(WaitFor([this] { return Controller->RunningListings() == 0; }));
  EXPECT_EQ(ChildTexts(Root), (QStringList{"hung", "a.txt"}));
  EXPECT_EQ(Ends, 1);
  EXPECT_TRUE(Errors.isEmpty());
  QTreeWidgetItem* node = Child(Root, QStringLiteral("hung"));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->childCount(), 1) << "its expander";

  node->setExpanded(true);  // lists it: its open is held
  ASSERT_TRUE(WaitFor([&] { return hung.Holding() == 2; }));
  clock->Advance(NoAnswerMs);
  ASSERT_TRUE(WaitFor([this] { return Controller->RunningListings() == 0; }));
  EXPECT_EQ(Errors, QStringList{QStringLiteral("Cannot list the folder \"%1\": it did not answer in 10 s")
                                    .arg(Files.Path("hung"))});
  EXPECT_FALSE(node->isExpanded());
  ASSERT_EQ(node->childCount(), 1);
  EXPECT_EQ(node->child(0)->text(0), FakeItemText) << "listed again when opened again";
  EXPECT_EQ(hung.Holding(), 2) << "the listings' threads are left in their calls";
}

}  // namespace
