// The panes' find bar and the search commands of the main window.
#include "app/ScriptedDialogs.h"

#include "app/window/MainWindow.h"
#include "app/panes/MemoFrame.h"
#include "editor/QorFMXMemo.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

using namespace iw;

namespace {

TEST(FindBar, FindSelectsEachMatchInTurnAndWraps) {
  TfrmMain w;
  auto* dialogs = new TScriptedDialogs;
  // The window takes ownership of the scripted dialogs; the raw pointer stays usable while w
  // lives, and its Messages list shows at the end that no search raised a message.
  w.SetDialogs(std::unique_ptr<TUserDialogs>(dialogs));
  TMemoFrame* pane = w.MemoFrame2;
  TQorFMXMemo* memo = pane->QorFMXMemo1;
  memo->Lines().SetText(QStringLiteral("alpha beta\ngamma beta\nbeta"));
  // The caret starts at the top, so the first match found is the one in row 0.
  memo->SetCursor(0, 0);
  ASSERT_EQ(w.findChild<QAction*>(QStringLiteral("actFind"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));

  // Enabled states are read only after UpdateActions has been called on the current text and find
  // box.
  w.UpdateActions();
  EXPECT_TRUE(w.actFind->isEnabled());
  EXPECT_FALSE(w.actFindText->isEnabled()) << "nothing to find yet";
  w.actFind->trigger();
  EXPECT_TRUE(pane->pnlMemoFind->isVisibleTo(pane));

  pane->edFindText->setText(QStringLiteral("beta"));
  w.UpdateActions();
  EXPECT_TRUE(w.actFindText->isEnabled());
  // "alpha " and "gamma " are six characters long, so beta starts at column 6 in rows 0 and 1 and
  // at column 0 in row 2; a fourth search passes the end and finds row 0 again.
  const int expected[][2] = {{0, 6}, {1, 6}, {2, 0}, {0, 6}};  // the last one wraps to the top
  for (const auto& at : expected) {
    pane->btnFindText->click();
    EXPECT_EQ(memo->Selection(), QStringLiteral("beta"));
    EXPECT_EQ(memo->SelStartY(), at[0]);
    EXPECT_EQ(memo->SelStartX(), at[1]);
  }
  pane->btnCloseFindBar->click();
  EXPECT_FALSE(pane->pnlMemoFind->isVisibleTo(pane));
  EXPECT_TRUE(dialogs->Messages.isEmpty());
}

TEST(FindBar, CommandsNeedText) {
  TfrmMain w;
  w.MemoFrame2->QorFMXMemo1->Lines().SetText(QString());
  w.UpdateActions();
  // An empty editor disables both find and replace.
  EXPECT_FALSE(w.actFind->isEnabled());
  EXPECT_FALSE(w.actReplace->isEnabled());
  // A close request from anything but a close button hides nothing.
  w.MemoFrame2->pnlMemoFind->show();
  // The window itself is passed as the sender instead of a close button, so the panel must stay
  // shown.
  w.actCloseFindBarExecute(&w);
  EXPECT_TRUE(w.MemoFrame2->pnlMemoFind->isVisibleTo(w.MemoFrame2));
}

}  // namespace
