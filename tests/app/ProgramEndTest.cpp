// The program's end while files that never answer hold its workers: an archive
// being listed, a used unit the completion loader reads and an include file a
// parse of the open text reads, all on a file system that does not answer.
#include "app/ProgramEnd.h"
#include "app/ScriptedDialogs.h"
#include "app/TreeTestSupport.h"
#include "app/views/ZipFixture.h"
#include "common/ReadSeam.h"

#include "app/completion/CompletionGlue.h"
#include "app/panes/MemoFrame.h"
#include "app/views/ZipArchive.h"
#include "app/views/ZipView.h"
#include "app/window/MainWindow.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace iw;
using namespace iw::test;

namespace {

const char* const KMainUnit = "unit Main;\ninterface\nuses Held;\nimplementation\nend.\n";

// The three reads are held when the window is closed. The window goes, and the
// process ends through its usual exit while all three are still held: nothing
// waits for them for good. Run in a process of its own, which must end by
// itself. Before, the listing ran on the global thread pool, which the
// application object waits for, and the window's end waited for the parse and
// for the loader: the process stayed until the files answered, which may be never.
TEST(ProgramEndTest, ReadsThatNeverReturnLetTheProgramEnd) {
  if (!ChildFolder().isEmpty()) GTEST_SKIP() << "the child runs its own part";
  TFolderFixture files;
  files.File(QStringLiteral("Main.pas"), KMainUnit);
  files.File(QStringLiteral("Held.pas"), "unit Held;\ninterface\nimplementation\nend.\n");
  files.File(QStringLiteral("held.inc"), "{ held }\n");
  MakeZip(files.Path(QStringLiteral("big.zip")),
          {{"a.pas", "unit a;"}, {"noise.bin", Noise(ZipListInBackgroundBytes + 1024, 5)}});
  const TChildEnd end = RunChildTest("ProgramEndTest.HeldReadsChild", files.Root());
  EXPECT_EQ(end.Steps, "held\nclosed\n") << "held: all three wait; closed: the window went";
  EXPECT_TRUE(end.Ended) << "the process did not end after its window closed";
  EXPECT_TRUE(end.ExitedWell()) << "status " << end.Status;
}

// The child of the test above: opens the unit (the loader reads the unit it
// uses), has a text that includes a file parsed, and shows the archive in the
// other pane, then closes the window once the three reads are held.
TEST(ProgramEndTest, HeldReadsChild) {
  const QString root = ChildFolder();
  if (root.isEmpty()) GTEST_SKIP() << "run by ReadsThatNeverReturnLetTheProgramEnd";
  TChildSteps said;
  const auto path = [&](const char* AName) { return root + QLatin1Char('/') + QLatin1String(AName); };
  SetArchiveReadCallForTests(&TReadSeam::Pread);
  // Never let go: the process must end while all three wait.
  static TReadSeam* const seam = new TReadSeam(
      {QFile::encodeName(path("Held.pas")).toStdString(), QFile::encodeName(path("held.inc")).toStdString(),
       QFile::encodeName(path("big.zip")).toStdString()},
      TReadSeam::TMode::Hold);
  auto window = std::make_unique<TfrmMain>();
  window->SetDialogs(std::make_unique<TScriptedDialogs>());
  window->show();
  window->OpenFile(path("Main.pas"));
  window->Completion()->ParseTimerTimer();
  ASSERT_TRUE(WaitFor([&] { return seam->Holding() == 1; }));
  window->Completion()->ChangeCode(QString::fromLatin1(KMainUnit) + QStringLiteral("{$I held.inc}\n"));
  ASSERT_TRUE(WaitFor([&] { return seam->Holding() == 2; }));
  window->LoadFrameFromFile(path("big.zip"), window->MemoFrame1);
  ASSERT_TRUE(WaitFor([&] { return seam->Holding() == 3; }));
  said.Reached("held");
  window->close();
  window.reset();
  said.Reached("closed");
}

}  // namespace
