// A command is ready as soon as what it acts on is there: a button or key pressed
// right after typing, pasting or selecting does its work, with no pause between.
#include "app/EventLoopSupport.h"
#include "app/WindowFixture.h"

#include "app/folders/ProtoFilesTree.h"
#include "app/panes/MemoFrame.h"
#include "app/views/HexPane.h"
#include "app/window/MainWindow.h"
#include "editor/QorFMXMemo.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

// What a key press on the screen goes through first: the focused widget may claim
// the key, else a shortcut takes it (the function the framework's test library uses).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* AReceiver, ulong ATimestamp, int AKey,
                                               Qt::KeyboardModifiers AModifiers, const QString& AText,
                                               bool AAutoRepeat, ushort ACount);

using namespace iw;

namespace {

using test::Bytes;
using test::KeyType;
using test::Text;
using test::WaitFor;

void PressKey(QWidget* ATarget, int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier) {
  if (qt_sendShortcutOverrideEvent(ATarget, 0, AKey, AModifiers, QString(), false, 1)) return;
  QKeyEvent press(QEvent::KeyPress, AKey, AModifiers);
  QApplication::sendEvent(ATarget, &press);
  QKeyEvent release(QEvent::KeyRelease, AKey, AModifiers);
  QApplication::sendEvent(ATarget, &release);
}

class ActionStatesTest : public test::TWindowTest {};

// Each row: what the user does in the window, then the button pressed at once, and
// what must have come of it.
TEST_F(ActionStatesTest, ButtonsActRightAfterTheirTextChanges) {
  const QString dump = File(QStringLiteral("b.bin"), QByteArray("\0\1\2\3", 4));
  const struct {
    const char* What;
    std::function<void(TfrmMain&)> Do;
    std::function<void(TfrmMain&)> Press;
    std::function<void(TfrmMain&, const QString&)> Check;
  } rows[] = {
      {"one letter typed into the empty find box, then Find",
       [](TfrmMain& w) { KeyType(w.MemoFrame2->edFindText, QStringLiteral("g")); },
       [](TfrmMain& w) { w.MemoFrame2->btnFindText->click(); },
       [](TfrmMain& w, const QString&) { EXPECT_EQ(w.FSelectedMemo->Selection(), QStringLiteral("g")); }},
      {"a word pasted into the empty find box, then Find",
       [](TfrmMain& w) {
         QApplication::clipboard()->setText(QStringLiteral("gamma"));
         PressKey(w.MemoFrame2->edFindText, Qt::Key_V, Qt::ControlModifier);
         ASSERT_EQ(w.MemoFrame2->edFindText->text(), QStringLiteral("gamma"));
       },
       [](TfrmMain& w) { w.MemoFrame2->btnFindText->click(); },
       [](TfrmMain& w, const QString&) {
         EXPECT_EQ(w.FSelectedMemo->Selection(), QStringLiteral("gamma"));
         EXPECT_EQ(w.FSelectedMemo->SelStartY(), 1);
       }},
      {"one letter typed into the editor, then Save",
       [](TfrmMain& w) { KeyType(w.MemoFrame2->QorFMXMemo1, QStringLiteral("x")); },
       [](TfrmMain& w) { w.btnSave->click(); },
       [](TfrmMain&, const QString& AName) { EXPECT_EQ(Bytes(AName), QByteArray("xalpha beta\ngamma\n")); }},
      {"one letter typed into the editor, then Undo",
       [](TfrmMain& w) { KeyType(w.MemoFrame2->QorFMXMemo1, QStringLiteral("x")); },
       [](TfrmMain& w) { w.btnUndo->click(); },
       [](TfrmMain& w, const QString&) {
         EXPECT_EQ(Text(w.FSelectedMemo), QStringLiteral("alpha beta\ngamma"));
       }},
      {"a word selected with Shift+Ctrl+Right, then Copy",
       [](TfrmMain& w) {
         QApplication::clipboard()->clear();
         PressKey(w.MemoFrame2->QorFMXMemo1, Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
         ASSERT_FALSE(w.FSelectedMemo->Selection().isEmpty());
       },
       [](TfrmMain& w) { w.btnCopy->click(); },
       [](TfrmMain& w, const QString&) {
         EXPECT_EQ(QApplication::clipboard()->text(), w.FSelectedMemo->Selection());
       }},
      {"a row of a dump clicked, then Copy",
       [&dump](TfrmMain& w) {
         QApplication::clipboard()->clear();
         w.LoadFrameFromFile(dump, w.MemoFrame2, 0, false);
         QWidget* rows = w.MemoFrame2->HexView1->viewport();
         QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), rows->mapToGlobal(QPointF(5, 5)),
                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(rows, &press);
       },
       [](TfrmMain& w) { w.btnCopy->click(); },
       [](TfrmMain&, const QString&) {
         EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("00000000: 00 01 02 03")));
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    auto w = Start();
    const QString name = File(QStringLiteral("a.txt"), "alpha beta\ngamma\n");
    w->OpenFile(name);
    w->actFind->trigger();  // Ctrl+F: the find bar, its box empty
    w->UpdateActions();     // the actions as the window shows them now
    row.Do(*w);
    row.Press(*w);
    row.Check(*w, name);
    EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(QLatin1Char('|')).toStdString();
  }
}

// The first search result picked while the pane's find box is empty selects its
// match: the find box takes the searched text and the find runs on it at once.
TEST_F(ActionStatesTest, FirstSearchResultSelectsItsMatch) {
  auto w = Start();
  const QString name = File(QStringLiteral("a.pas"), "unit a;\ninterface\nprocedure Run;\nimplementation\n");
  Dialogs->Folder = Dir.path();
  w->actOpenFolderExecute();
  ASSERT_TRUE(WaitFor([&] { return !w->IsBusy() && w->FoldersTree()->RunningListings() == 0; }));
  w->edFindInFiles->setText(QStringLiteral("procedure"));
  w->actSearchInFiles->trigger();
  ASSERT_TRUE(WaitFor([&] { return w->TreeView2->topLevelItemCount() == 1; }));
  QTreeWidgetItem* file = w->TreeView2->topLevelItem(0);
  ASSERT_TRUE(WaitFor([&] { return file->childCount() == 1; }));
  ASSERT_TRUE(w->MemoFrame2->edFindText->text().isEmpty());
  w->UpdateActions();  // the actions as the window shows them now: Find has nothing to find
  ASSERT_FALSE(w->actFindText->isEnabled());
  w->TreeView2->setCurrentItem(file->child(0));
  w->TreeView2Click();
  EXPECT_EQ(w->MemoFrame2->FPredFileName, name);
  EXPECT_EQ(w->FSelectedMemo->Selection(), QStringLiteral("procedure"));
  EXPECT_EQ(w->FSelectedMemo->SelStartY(), 2);
}

}  // namespace
