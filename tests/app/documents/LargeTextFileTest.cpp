// A text file too large for the memory available is not read: the window says so
// and offers the hex view, which reads only the rows it shows. Declined, the
// pane keeps its document; taken, the pane shows the file's dump.
#include "app/ScriptedDialogs.h"
#include "app/WindowFixture.h"

#include "app/panes/MemoFrame.h"
#include "app/views/HexPane.h"
#include "app/window/MainWindow.h"
#include "editor/QorFMXMemo.h"
#include "platform/RegularFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>

using namespace iw;

namespace {

class LargeTextFileTest : public test::TWindowTest {
 protected:
  void TearDown() override { SetAvailableMemoryForTests(0); }
};

TEST_F(LargeTextFileTest, ATextTooLargeIsOfferedInTheHexView) {
  const QString kept = File(QStringLiteral("a.pas"), "unit a;\n");
  // 40 MiB of zeros, taking no room on disk; with 256 MiB available a text file
  // may have 16 MiB at most (8 times its size in half of them). Over 20 MB, the
  // hex view asks nothing more once its offer is taken.
  const QString large = File(QStringLiteral("large.txt"), {});
  {
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(40 * 1024 * 1024));
  }
  SetAvailableMemoryForTests(256 * 1024 * 1024);
  auto w = Start({TDialogAnswer::No, TDialogAnswer::Yes});
  TMemoFrame* pane = w->MemoFrame2;
  w->LoadFrameFromFile(kept, pane, 0, false);

  w->LoadFrameFromFile(large, pane, 0, false);
  ASSERT_EQ(Dialogs->Questions.size(), 1);
  const QString question = Dialogs->Questions[0];
  EXPECT_TRUE(question.startsWith(QStringLiteral("Cannot open file \"%1\" as text: ").arg(large)))
      << question.toStdString();
  EXPECT_TRUE(question.endsWith(QStringLiteral("\r\nOpen it in the hex view instead?")))
      << question.toStdString();
  EXPECT_EQ(pane->FPredFileName, kept);
  EXPECT_EQ(pane->QorFMXMemo1->Lines().Text(), QStringLiteral("unit a;\r\n"));
  EXPECT_FALSE(pane->QorFMXMemo1->isHidden());

  w->LoadFrameFromFile(large, pane, 0, false);
  EXPECT_EQ(Dialogs->Questions.size(), 2);
  EXPECT_EQ(pane->FPredFileName, large);
  EXPECT_FALSE(pane->HexView1->isHidden());
  EXPECT_EQ(pane->HexView1->FileSize(), 40 * 1024 * 1024);
  EXPECT_EQ(w->lbEncoding->text(), QStringLiteral("Hex"));
  EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(u'\n').toStdString();
}

}  // namespace
