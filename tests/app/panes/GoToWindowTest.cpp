// The panes' go-to panels and the file history in the main window, offscreen:
// line, command, routine and file choices, Back and Forward.
#include "app/EventLoopSupport.h"
#include "app/ScriptedDialogs.h"
#include "app/WindowFixture.h"

#include "app/folders/ProtoFilesTree.h"
#include "app/window/MainWindow.h"
#include "app/panes/MemoFrame.h"
#include "app/settings/SettingsFile.h"
#include "editor/QorFMXMemo.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

using namespace iw;

namespace {

using test::KeyType;

class GoToWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { QFile::remove(TSettingsFile::DefaultFileName()); }
  void TearDown() override { QFile::remove(TSettingsFile::DefaultFileName()); }

  std::unique_ptr<TfrmMain> Start() { return test::StartWindow(Dialogs); }

  QString File(const QString& AName, const std::string& ABytes) {
    const QString name = Dir.filePath(AName);
    WriteFileBytes(name.toStdString(), ABytes);
    return name;
  }

  // Keys as the user presses them in the filter box.
  static void Key(QWidget* AWidget, int AKey, const QString& AText = {}) {
    QKeyEvent press(QEvent::KeyPress, AKey, Qt::NoModifier, AText);
    QCoreApplication::sendEvent(AWidget, &press);
  }
  static void Type(QWidget* AWidget, const QString& AText) {
    for (QChar c : AText) Key(AWidget, c.toUpper().unicode(), QString(c));
  }
  static void Enter(QWidget* AWidget) { Key(AWidget, Qt::Key_Return); }

  static QStringList Rows(const QListWidget* AList) {
    QStringList rows;
    for (int i = 0; i < AList->count(); ++i) rows << AList->item(i)->text();
    return rows;
  }

  QTemporaryDir Dir;
  TScriptedDialogs* Dialogs = nullptr;
};

// A 10-line file takes 1 to 10, the caret in column 1; a word or a number outside
// is refused, and the panel stays with the keyboard in its filter.
TEST_F(GoToWindowTest, GoToLine) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "line " + std::to_string(i) + "\n";
  const QString name = File(QStringLiteral("ten.txt"), text);
  auto w = Start();
  w->OpenFile(name);
  QApplication::setActiveWindow(w.get());
  TMemoFrame* pane = w->MemoFrame2;
  TQorFMXMemo* memo = pane->QorFMXMemo1;

  w->actGotoLine->trigger();
  EXPECT_TRUE(pane->pnlGoTo->isVisible());
  EXPECT_EQ(pane->GotoKind(), TMemoFrame::gkLine);
  EXPECT_EQ(pane->lbGoToHint->text(), QStringLiteral("Type a line number between 1 and 10 to navigate to."));

  for (int line : {1, 10, 4}) {
    SCOPED_TRACE(line);
    w->GoToListShow(TMemoFrame::gkLine, pane);
    Type(pane->edGoToFilter, QString::number(line));
    Enter(pane->edGoToFilter);
    EXPECT_FALSE(pane->pnlGoTo->isVisible());
    EXPECT_EQ(memo->CurY(), line - 1);
    EXPECT_EQ(memo->CurX(), 0);
    EXPECT_TRUE(memo->hasFocus());
  }
  for (const char* refused : {"abc", "11", "0", "-2"}) {
    SCOPED_TRACE(refused);
    Dialogs->Messages.clear();
    w->GoToListShow(TMemoFrame::gkLine, pane);
    Type(pane->edGoToFilter, QString::fromLatin1(refused));
    Enter(pane->edGoToFilter);
    EXPECT_EQ(Dialogs->Messages, QStringList{QStringLiteral("Invalid line number: ") + QString::fromLatin1(refused)});
    EXPECT_TRUE(pane->pnlGoTo->isVisible());
    EXPECT_TRUE(pane->edGoToFilter->hasFocus());
    EXPECT_EQ(memo->CurY(), 3);
  }
}

// Enter in the filter takes the row the list highlights: the first shown one until
// Up or Down moves it, in every list with rows.
TEST_F(GoToWindowTest, EnterTakesTheHighlightedRow) {
  const QString unit = File(QStringLiteral("u.pas"),
                            "unit u;\ninterface\nimplementation\n\nprocedure A;\nbegin\nend;\n\n"
                            "procedure B;\nbegin\nend;\n\nend.\n");
  const QString other = File(QStringLiteral("Other.pas"), "unit Other;\n");
  auto w = Start();
  w->OpenFile(unit);
  ASSERT_TRUE(test::WaitFor([&] { return !w->IsBusy() && w->FoldersTree()->GetFilesList().size() == 2; }, 10000));
  TMemoFrame* pane = w->MemoFrame2;
  TQorFMXMemo* memo = pane->QorFMXMemo1;

  w->actGoToCode->trigger();
  EXPECT_EQ(pane->ListView1->currentRow(), 0);
  Enter(pane->edGoToFilter);
  EXPECT_EQ(memo->Selection(), QStringLiteral("procedure A;"));
  w->actGoToCode->trigger();
  Key(pane->edGoToFilter, Qt::Key_Down);
  Enter(pane->edGoToFilter);
  EXPECT_EQ(memo->Selection(), QStringLiteral("procedure B;"));
  EXPECT_FALSE(pane->pnlGoTo->isVisible());

  // A filter that leaves one row: Enter opens it.
  w->actGotoFile->trigger();
  Type(pane->edGoToFilter, QStringLiteral("oth"));
  Enter(pane->edGoToFilter);
  EXPECT_EQ(pane->FPredFileName, other);
  EXPECT_FALSE(pane->pnlGoTo->isVisible());

  w->actGotoCommand->trigger();
  Type(pane->edGoToFilter, QStringLiteral("hel"));
  const QListWidgetItem* highlighted = pane->ListView1->currentItem();
  ASSERT_NE(highlighted, nullptr);
  EXPECT_FALSE(highlighted->isHidden());
  EXPECT_EQ(highlighted->text(), QStringLiteral("Help"));
  Enter(pane->edGoToFilter);
  EXPECT_EQ(Dialogs->Urls, QStringList{TfrmMain::HelpUrl});
  EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(QLatin1Char('|')).toStdString();
}

// Escape, a chosen command and a chosen routine give the keyboard back to the
// pane's editor: typing goes on where it was.
TEST_F(GoToWindowTest, ClosingThePanelGivesTheKeyboardBack) {
  const QString name = File(QStringLiteral("a.txt"), "text\n");
  auto w = Start();
  w->OpenFile(name);
  QApplication::setActiveWindow(w.get());
  TMemoFrame* pane = w->MemoFrame2;
  TQorFMXMemo* memo = pane->QorFMXMemo1;
  w->actGotoCommand->trigger();
  ASSERT_TRUE(pane->edGoToFilter->hasFocus());
  Key(pane->edGoToFilter, Qt::Key_Escape);
  EXPECT_FALSE(pane->pnlGoTo->isVisible());
  EXPECT_TRUE(memo->hasFocus());

  w->actGotoCommand->trigger();
  Type(pane->edGoToFilter, QStringLiteral("zoom in"));
  Enter(pane->edGoToFilter);
  EXPECT_DOUBLE_EQ(w->ZoomScale(), 1.2);
  EXPECT_TRUE(memo->hasFocus());
  KeyType(memo, QStringLiteral("x"));
  EXPECT_EQ(test::Text(memo), QStringLiteral("xtext"));
}

// Hints of visible actions, captions where there is none; hidden actions are not
// offered; a chosen row runs its action, even one that opens a go-to panel.
TEST_F(GoToWindowTest, CommandList) {
  auto w = Start();
  TMemoFrame* pane = w->MemoFrame2;
  w->actGotoCommand->trigger();
  EXPECT_EQ(pane->lbGoToHint->text(), QStringLiteral("Select a command."));
  const QStringList rows = Rows(pane->ListView1);
  EXPECT_TRUE(rows.contains(QStringLiteral("Save file")));
  EXPECT_TRUE(rows.contains(QStringLiteral("Help")));
  EXPECT_TRUE(rows.contains(QStringLiteral("Go to line..")));
  EXPECT_FALSE(rows.contains(QStringLiteral("Save")));
  EXPECT_EQ(pane->ListView1->item(0)->sizeHint().height(), 32);

  pane->ListView1->setCurrentRow(static_cast<int>(rows.indexOf(QStringLiteral("Help"))));
  w->GoToListExec(pane->ListView1, pane);
  EXPECT_EQ(Dialogs->Urls, QStringList{TfrmMain::HelpUrl});
  EXPECT_FALSE(pane->pnlGoTo->isVisible());

  w->GoToListShow(TMemoFrame::gkCommand, pane);
  pane->ListView1->setCurrentRow(static_cast<int>(rows.indexOf(QStringLiteral("Go to line.."))));
  w->GoToListExec(pane->edGoToFilter, pane);
  EXPECT_TRUE(pane->pnlGoTo->isVisible());
  EXPECT_EQ(pane->GotoKind(), TMemoFrame::gkLine);

  // A disabled action's row only closes the panel.
  w->GoToListShow(TMemoFrame::gkCommand, pane);
  w->actHelp->setEnabled(false);
  pane->ListView1->setCurrentRow(static_cast<int>(rows.indexOf(QStringLiteral("Help"))));
  w->GoToListExec(pane->ListView1, pane);
  EXPECT_EQ(Dialogs->Urls.size(), 1);
  EXPECT_FALSE(pane->pnlGoTo->isVisible());
}

// Up and Down move over the rows the filter shows and stop at either end.
TEST_F(GoToWindowTest, UpDownSkipsFilteredRows) {
  auto w = Start();
  TMemoFrame* pane = w->MemoFrame2;
  w->GoToListShow(TMemoFrame::gkCommand, pane);
  pane->edGoToFilter->setText(QStringLiteral("save"));
  pane->ApplyGoToFilter();
  QStringList shown;
  for (int i = 0; i < pane->ListView1->count(); ++i) {
    if (!pane->ListView1->item(i)->isHidden()) shown << pane->ListView1->item(i)->text();
  }
  ASSERT_GE(shown.size(), 2);
  for (int i = 0; i < shown.size() + 2; ++i) w->GoToListUpDown(Qt::Key_Down, pane);
  EXPECT_EQ(pane->ListView1->currentItem()->text(), shown.last());
  for (int i = 0; i < shown.size() + 2; ++i) w->GoToListUpDown(Qt::Key_Up, pane);
  EXPECT_EQ(pane->ListView1->currentItem()->text(), shown.first());
}

// The routine list is read from disk; choosing a row finds it in the editor.
TEST_F(GoToWindowTest, CodeListReadsTheFileAndFindsTheRoutine) {
  const QString name =
      File(QStringLiteral("u.pas"),
           "unit u;\ninterface\nprocedure A;\nprocedure B;\nimplementation\n\nprocedure A;\nbegin\nend;"
           "\n\nprocedure B;\nbegin\nend;\n\nend.\n");
  auto w = Start();
  w->OpenFile(name);
  TMemoFrame* pane = w->MemoFrame2;
  TQorFMXMemo* memo = pane->QorFMXMemo1;
  memo->SetCursor(0, 15);
  memo->InsertChar(QLatin1Char(' '));  // an unsaved change: the list still shows the disk's routines
  w->actGoToCode->trigger();
  EXPECT_EQ(pane->lbGoToHint->text(), QStringLiteral("Goto Code"));
  ASSERT_EQ(Rows(pane->ListView1),
            (QStringList{QStringLiteral("procedure A;"), QStringLiteral("procedure B;")}));

  memo->SetCursor(0, 4);  // after the interface's declarations
  pane->ListView1->setCurrentRow(1);
  w->GoToListExec(pane->ListView1, pane);
  EXPECT_FALSE(pane->pnlGoTo->isVisible());
  EXPECT_EQ(memo->Selection(), QStringLiteral("procedure B;"));
  EXPECT_EQ(memo->SelStartY(), 10);

  // Typed text, searched on from the caret and round from the top.
  w->GoToListShow(TMemoFrame::gkCode, pane);
  pane->edGoToFilter->setText(QStringLiteral("  PROCEDURE a; "));
  w->GoToListExec(pane->edGoToFilter, pane);
  EXPECT_EQ(memo->Selection(), QStringLiteral("procedure A;"));
  EXPECT_EQ(memo->SelStartY(), 2);

  w->GoToListShow(TMemoFrame::gkCode, pane);
  pane->edGoToFilter->setText(QStringLiteral("no such routine"));
  w->GoToListExec(pane->edGoToFilter, pane);
  EXPECT_TRUE(memo->SelectionEmpty());
  EXPECT_TRUE(Dialogs->Messages.isEmpty());
}

// A typed name opens the first row of that name (any case) from the row's folder,
// under the row's own spelling; a vanished file is reported.
TEST_F(GoToWindowTest, FileListOpensTypedOrChosenFile) {
  const QString unit = File(QStringLiteral("Unit1.pas"), "unit Unit1;\n");
  const QString other = File(QStringLiteral("Other.pas"), "unit Other;\n");
  auto w = Start();
  TMemoFrame* pane = w->MemoFrame2;
  auto fill = [&](const QStringList& ANames) {
    w->GoToListShow(TMemoFrame::gkFile, pane);
    EXPECT_EQ(pane->lbGoToHint->text(), QStringLiteral("Type a file name."));
    for (const QString& fileName : ANames) {
      auto* item = new QListWidgetItem(fileName.section(QLatin1Char('/'), -1), pane->ListView1);
      item->setData(Qt::UserRole, fileName.section(QLatin1Char('/'), 0, -2) + QLatin1Char('/'));
    }
  };
  fill({other, unit});
  pane->edGoToFilter->setText(QStringLiteral("unit1.PAS"));
  w->GoToListExec(pane->edGoToFilter, pane);
  EXPECT_FALSE(pane->pnlGoTo->isVisible());
  EXPECT_EQ(pane->FPredFileName, unit);
  EXPECT_TRUE(Dialogs->Messages.isEmpty());

  fill({other, unit});
  pane->ListView1->setCurrentRow(0);
  w->GoToListExec(pane->ListView1, pane);
  EXPECT_EQ(pane->FPredFileName, other);

  QFile::remove(unit);
  fill({unit});
  pane->edGoToFilter->setText(QStringLiteral("Unit1.pas"));
  w->GoToListExec(pane->edGoToFilter, pane);
  EXPECT_EQ(Dialogs->Messages, QStringList{QStringLiteral("File doesn't exists: ") + unit});
  EXPECT_EQ(pane->FPredFileName, other);
}

// The history keeps the first ten documents (the start-up buffer is the first);
// Back and Forward walk them in the focused pane and are enabled as they may go.
TEST_F(GoToWindowTest, HistoryBackAndForward) {
  auto w = Start();
  ASSERT_EQ(w->FileHistory.size(), 1);  // the start-up buffer
  QStringList names;
  for (int i = 0; i < 10; ++i) names << File(QStringLiteral("f%1.txt").arg(i), "text\n");
  for (const QString& name : names) w->OpenFile(name);
  ASSERT_EQ(w->FileHistory.size(), 10);
  EXPECT_EQ(w->FileHistory.last(), names[8]);
  EXPECT_FALSE(w->FileHistory.contains(names[9]));
  EXPECT_EQ(w->FCurrHistPos, 9);
  EXPECT_TRUE(w->actGoBack->isEnabled());
  EXPECT_FALSE(w->actGoForward->isEnabled());

  w->actGoBack->trigger();
  EXPECT_EQ(w->FSelectedFrame->FPredFileName, names[7]);
  w->actGoBack->trigger();
  EXPECT_EQ(w->FSelectedFrame->FPredFileName, names[6]);
  EXPECT_TRUE(w->actGoForward->isEnabled());
  w->actGoForward->trigger();
  EXPECT_EQ(w->FSelectedFrame->FPredFileName, names[7]);
  EXPECT_EQ(w->FCurrHistPos, 8);

  // Back to the start-up buffer, which is neither on disk nor changed: nothing moves.
  while (w->actGoBack->isEnabled()) w->actGoBack->trigger();
  EXPECT_EQ(w->FCurrHistPos, 0);
  EXPECT_FALSE(w->actGoBack->isEnabled());
  EXPECT_TRUE(Dialogs->Messages.isEmpty());

  w->RemoveFromHistoryList(0);
  EXPECT_EQ(w->FileHistory.first(), names[0]);
  EXPECT_EQ(w->FileHistory.size(), 9);
}

}  // namespace
