// Opening binary files in a pane as a hex dump: the pane it leaves, the size
// question, the working files, parked dumps, and opens that must leave the pane
// as it was.
#include "app/PaneViewFakeHost.h"
#include "app/views/HexView.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace iw;

namespace {

QString WriteFile(const QTemporaryDir& ADir, const QString& AName, const QByteArray& ABytes) {
  const QString name = ADir.filePath(AName);
  QFile file(name);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(ABytes);
  return name;
}

QString SparseFile(const QTemporaryDir& ADir, const QString& AName, int64_t ASize) {
  const QString name = WriteFile(ADir, AName, {});
  EXPECT_TRUE(QFile::resize(name, ASize));
  return name;
}

TEST(HexView, DumpReplacesTheTextReadOnlyAndIsNeverSaveable) {
  QTemporaryDir dir;
  TFakePaneHost host;
  TMemoFrame& pane = host.Frame2;
  ShowText(pane, dir.filePath(QStringLiteral("a.pas")), {QStringLiteral("unit a;")});
  host.WorkList.AddToWorkList(pane.FPredFileName, ftScript, 2);
  pane.treeZipView->show();
  const QString name = WriteFile(dir, QStringLiteral("x.bin"), "0123456789ABCDEFG");
  host.AddToWorkFiles = true;

  OpenBinaryFile(name, &pane, host);
  EXPECT_EQ(host.Focused, &pane);
  TQorFMXMemo* memo = pane.QorFMXMemo1;
  ASSERT_EQ(memo->Lines().Count(), 2);
  EXPECT_TRUE(memo->Lines()[1].startsWith(QStringLiteral("00000010: 47 ")));
  EXPECT_TRUE(memo->ReadOnly());
  EXPECT_FALSE(pane.FShowsText);
  EXPECT_TRUE(pane.treeZipView->isHidden());
  EXPECT_EQ(pane.FPredFileName, name);
  EXPECT_EQ(host.Language, QStringLiteral("Plain Text"));
  EXPECT_EQ(host.History, QStringList{name});
  EXPECT_EQ(host.Shown.value(0), name);
  EXPECT_TRUE(host.Bar.isHidden());
  EXPECT_TRUE(host.Builder.LinesList().isEmpty());  // handed over to the editor
  // The text document was parked; the dump joined the working files.
  EXPECT_TRUE(host.WorkList.WorkItemByFileName(dir.filePath(QStringLiteral("a.pas")))->Parked());
  ASSERT_NE(host.WorkList.WorkItemByFileName(name), nullptr);
  EXPECT_EQ(host.WorkList.WorkItemByFileName(name)->FileType(), ftBinary);
  EXPECT_FALSE(host.AddToWorkFiles);

  // Shown already: only the working files, and only when asked.
  host.WorkList.DeleteFromWorkList(name, 2);
  const int parks = host.Parks;
  OpenBinaryFile(name, &pane, host);
  EXPECT_EQ(host.WorkList.WorkItemByFileName(name), nullptr);
  host.AddToWorkFiles = true;
  OpenBinaryFile(name, &pane, host);
  EXPECT_NE(host.WorkList.WorkItemByFileName(name), nullptr);
  EXPECT_EQ(host.Parks, parks);
  EXPECT_EQ(host.History.size(), 1);
}

TEST(HexView, ParkedDumpComesBackReadOnlyWithoutANewDump) {
  QTemporaryDir dir;
  TFakePaneHost host;
  TMemoFrame& pane = host.Frame1;
  const QString name = WriteFile(dir, QStringLiteral("x.dll"), "abc");
  host.WorkList.AddToWorkList(name, ftBinary, 1);
  ShowText(pane, name, {QStringLiteral("00000000: parked dump")});
  pane.FShowsText = false;
  host.WorkList.MoveToMemoStream(&pane);
  ShowText(pane, dir.filePath(QStringLiteral("b.pas")), {QStringLiteral("text")});
  pane.QorFMXMemo1->SetReadOnly(false);
  int begins = 0;
  host.Builder.OnComposeBegin = [&](THexViewer*) { ++begins; };

  OpenBinaryFile(name, &pane, host);
  EXPECT_EQ(begins, 0);
  ASSERT_EQ(pane.QorFMXMemo1->Lines().Count(), 1);
  EXPECT_EQ(pane.QorFMXMemo1->Lines()[0], QStringLiteral("00000000: parked dump"));
  EXPECT_TRUE(pane.QorFMXMemo1->ReadOnly());
  EXPECT_EQ(pane.FPredFileName, name);
  EXPECT_EQ(host.Language, QStringLiteral("Plain Text"));
}

// A refused park, a declined question, a dump too large: the pane
// keeps its document and its name everywhere.
TEST(HexView, FailedOpensLeaveThePaneAsItWas) {
  QTemporaryDir dir;
  TFakePaneHost host;
  TMemoFrame& pane = host.Frame2;
  const QString text = dir.filePath(QStringLiteral("a.pas"));
  ShowText(pane, text, {QStringLiteral("unit a;")});
  const auto unchanged = [&] {
    EXPECT_EQ(pane.FPredFileName, text);
    EXPECT_TRUE(pane.FShowsText);
    EXPECT_EQ(pane.QorFMXMemo1->Lines()[0], QStringLiteral("unit a;"));
    EXPECT_TRUE(host.Shown.isEmpty());
    EXPECT_TRUE(host.Bar.isHidden());
  };

  host.AllowPark = false;
  OpenBinaryFile(WriteFile(dir, QStringLiteral("x.bin"), "xyz"), &pane, host);
  unchanged();
  EXPECT_TRUE(host.Builder.LinesList().isEmpty());
  host.AllowPark = true;

  // 20 MB exactly asks nothing (here the memory check answers instead); one
  // byte more asks, with the whole MiB count.
  host.Builder.SetMemoryLimit(1024);
  OpenBinaryFile(SparseFile(dir, QStringLiteral("20.bin"), HexViewAskSize), &pane, host);
  EXPECT_TRUE(host.Scripted.Questions.isEmpty());
  ASSERT_EQ(host.Scripted.Messages.size(), 1);
  EXPECT_TRUE(host.Scripted.Messages[0].startsWith(QStringLiteral("** File is too large for the hex view")));
  host.Builder.SetMemoryLimit(0);
  unchanged();

  host.Scripted = TScriptedDialogs({TDialogAnswer::Cancel});
  OpenBinaryFile(SparseFile(dir, QStringLiteral("21.bin"), HexViewAskSize + 1), &pane, host);
  EXPECT_EQ(host.Scripted.Questions,
            QStringList{
                QStringLiteral("File size is over 20 MB. (20MB)\r\nOpening the file takes a few seconds and "
                               "depends file size.\r\nContinue opening?")});
  unchanged();

  EXPECT_THROW(OpenBinaryFile(dir.filePath(QStringLiteral("gone.bin")), &pane, host), EFileError);
  unchanged();
}

TEST(HexView, SizeQuestionGroupsThousands) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_TRUE(HexViewSizeQuestion(int64_t(2000) * 1048576 + 5)
                  .startsWith(QStringLiteral("File size is over 20 MB. (2,000MB)\r\n")));
  QLocale::setDefault(QLocale::system());
}

TEST(HexView, NothingWhileTheBuilderIsBusy) {
  QTemporaryDir dir;
  TFakePaneHost host;
  const QString first = WriteFile(dir, QStringLiteral("a.bin"), QByteArray(4000, 'a'));
  const QString second = WriteFile(dir, QStringLiteral("b.bin"), "b");
  bool tried = false;
  host.Builder.OnComposing = [&](THexViewer*, int64_t, int) {
    if (tried) return;
    tried = true;
    OpenBinaryFile(second, &host.Frame3, host);  // a second open while events run
  };
  OpenBinaryFile(first, &host.Frame2, host);
  EXPECT_TRUE(tried);
  EXPECT_EQ(host.Frame2.FPredFileName, first);
  EXPECT_TRUE(host.Frame3.FPredFileName.isEmpty());
}

}  // namespace
