// The editor pane: go-to filter, go-to panel layout, saving and its after-save hook.
#include "app/panes/MemoFrame.h"

#include "editor/QorFMXMemo.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

using namespace iw;

TEST(MemoFrame, GoToFilter) {
  struct TCase {
    const char* Filter;
    const char* Item;
    bool Matches;
  };
  // Each case pairs a filter with an item: the filter is expected to be trimmed and compared
  // without case, so "  Form " finds "TMainForm.pas", a blank filter matches anything, "Ä" matches
  // "bär", and "forms" fails because the item does not contain it.
  const TCase cases[] = {
      {"  Form ", "TMainForm.pas", true}, {"", "anything", true},     {"   ", "x", true},
      {"MAIN", "tmainform.pas", true},     {"forms", "TMainForm", false}, {"Ä", "bär", true},
  };
  for (const TCase& c : cases) {
    // Streaming the filter names the failing case in the report.
    EXPECT_EQ(GoToFilterMatches(QString::fromUtf8(c.Filter), QString::fromUtf8(c.Item)), c.Matches) << c.Filter;
  }
}

// The pane's editor asks for completions at ".", "(" (the parameter list after a
// routine name) and ","; other characters ask nothing.
TEST(MemoFrame, StartTokensAskForCompletions) {
  TMemoFrame frame(nullptr, QStringLiteral("MemoFrame1"), 1);
  frame.resize(600, 400);
  frame.show();
  TQorFMXMemo* memo = frame.QorFMXMemo1;
  EXPECT_EQ(memo->AutoCompletion().Width(), 400);
  int asked = 0;
  // Counting in the handler shows each request, and a list that stays empty is enough for that.
  memo->OnGetAutoCompletionList = [&](TQorFMXMemo*, const QString&, QStringList&) { ++asked; };
  memo->setFocus();
  // Each character goes to the editor as its own key press that carries text but no key code.
  const auto type = [memo](const QString& AText) {
    for (const QChar c : AText) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(memo, &press);
    }
  };
  type(QStringLiteral("ShowMessage"));
  EXPECT_EQ(asked, 0);
  type(QStringLiteral("("));
  EXPECT_EQ(asked, 1) << "the parameter list is asked for";
  type(QStringLiteral("a"));
  EXPECT_EQ(asked, 1);
  type(QStringLiteral(","));
  EXPECT_EQ(asked, 2);
  // The stored text ends its last line with "\r\n", so the typed characters all landed on one
  // line.
  EXPECT_EQ(memo->Lines().Text(), QStringLiteral("ShowMessage(a,\r\n"));
}

TEST(MemoFrame, FilterHidesItemsAndKindLaysOutThePanel) {
  TMemoFrame frame(nullptr, QStringLiteral("MemoFrame1"), 1);
  frame.resize(600, 500);
  frame.ListView1->addItems({QStringLiteral("TMainForm.pas"), QStringLiteral("unit2.pas")});
  // The leading space is trimmed, so only "TMainForm.pas" contains "form" and "unit2.pas" is
  // hidden.
  frame.edGoToFilter->setText(QStringLiteral(" form"));
  frame.ApplyGoToFilter();
  EXPECT_FALSE(frame.ListView1->item(0)->isHidden());
  EXPECT_TRUE(frame.ListView1->item(1)->isHidden());

  frame.pnlGoTo->show();
  frame.SetGotoKind(TMemoFrame::gkFile);
  // With the frame at 600 by 500, the file panel is expected at x 50 and y 32, 500 wide and 500 -
  // 32 - 200 = 268 high.
  EXPECT_EQ(frame.pnlGoTo->geometry(), QRect(50, 32, 500, 500 - 32 - 200));
  frame.SetGotoKind(TMemoFrame::gkLine);
  EXPECT_EQ(frame.pnlGoTo->geometry().top(), 32);
  EXPECT_EQ(frame.pnlGoTo->height(), frame.ListView1->geometry().top());
  EXPECT_LT(frame.pnlGoTo->height(), 60);
}

TEST(MemoFrame, SaveFiresAfterSaveFirstEvenWhenTheWriteFails) {
  QTemporaryDir dir;
  TMemoFrame frame(nullptr, QStringLiteral("MemoFrame2"), 2);
  frame.QorFMXMemo1->SetLines(QStringList{QStringLiteral("one"), QStringLiteral("two")});
  // Setting the name and the changed flag directly lets an empty name in SaveMemoLines fall back
  // to FPredFileName.
  frame.FPredFileName = dir.filePath(QStringLiteral("a.txt"));
  frame.FFileChanged = true;
  QStringList seen;
  frame.OnAfterSave = [&](TMemoFrame* ASender) {
    seen << ASender->SaveFileName();
    EXPECT_FALSE(QFile::exists(ASender->SaveFileName()));  // before the write
  };
  frame.SaveMemoLines(QString());
  EXPECT_EQ(seen, QStringList{frame.FPredFileName});
  EXPECT_FALSE(frame.FFileChanged);
  // Lines are written with "\n" endings, including the last one.
  EXPECT_EQ(ReadFileBytes(frame.FPredFileName.toStdString()), "one\ntwo\n");

  frame.FFileChanged = true;
  const QString bad = dir.filePath(QStringLiteral("no/such/folder/b.txt"));
  // The missing folder makes the write throw, yet the hook still sees the new name and the changed
  // flag stays set.
  EXPECT_ANY_THROW(frame.SaveMemoLines(bad));
  EXPECT_EQ(seen.last(), bad);
  EXPECT_TRUE(frame.FFileChanged);
}
