// The focused pane is one pane in every way: the one whose name is bold, the one the
// status bar speaks of, and the one that takes the keys typed, whatever moved it.
#include "app/EventLoopSupport.h"
#include "app/WindowFixture.h"

#include "app/panes/MemoFrame.h"
#include "app/views/HexPane.h"
#include "app/window/MainWindow.h"
#include "editor/QorFMXMemo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

using namespace iw;

namespace {

using test::KeyType;
using test::WaitFor;

class PaneFocusTest : public test::TWindowTest {
 protected:
  std::unique_ptr<TfrmMain> StartActive() {
    auto w = Start();
    w->activateWindow();
    // Keys reach only the active window; activation comes through the event loop.
    EXPECT_TRUE(WaitFor([&] { return w->isActiveWindow(); }, 10000));
    return w;
  }

  // The pane holding the keyboard focus, or none.
  static TMemoFrame* KeysPane(const TfrmMain& AWindow) {
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
      for (TMemoFrame* frame : {AWindow.MemoFrame1, AWindow.MemoFrame2, AWindow.MemoFrame3}) {
        if (widget == frame) return frame;
      }
    }
    return nullptr;
  }

  // Bold name, status bar and keys all speak of the focused pane.
  static void ExpectOnePane(const TfrmMain& AWindow) {
    TMemoFrame* selected = AWindow.FSelectedFrame;
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(KeysPane(AWindow), selected)
        << "pane " << selected->Tag() << ": keys in "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("none"));
    for (TMemoFrame* frame : {AWindow.MemoFrame1, AWindow.MemoFrame2, AWindow.MemoFrame3}) {
      EXPECT_EQ(frame->lbFileName->font().bold(), frame == selected) << "pane " << frame->Tag();
    }
    // A dump or an image has no caret.
    const TQorFMXMemo* memo = selected->QorFMXMemo1;
    EXPECT_EQ(AWindow.lbCaretPos->text(),
              memo->isHidden() ? QString()
                               : QStringLiteral("Ln %1, Col %2").arg(memo->CurY() + 1).arg(memo->CurX() + 1));
  }

  static void Click(QWidget* AWidget) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent click(type, QPointF(5, 5), AWidget->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(AWidget, &click);
    }
  }
};

QByteArray Lines(int ACount) {
  QByteArray text;
  for (int i = 1; i <= ACount; ++i) text += "line" + QByteArray::number(i) + '\n';
  return text;
}

// Caret on line 18, the split button, then Z: the letter goes where the new pane's
// caret is, line 1, and the new pane is the one shown focused.
TEST_F(PaneFocusTest, SplitGivesTheKeysToTheNewPane) {
  auto w = StartActive();
  const QString name = File(QStringLiteral("a.txt"), Lines(30));
  w->OpenFile(name);
  TMemoFrame* source = w->MemoFrame2;
  source->QorFMXMemo1->setFocus();
  source->QorFMXMemo1->SetCursor(0, 17);
  source->btnSplitEditor->click();
  ASSERT_EQ(w->FSelectedFrame, w->MemoFrame1);
  ExpectOnePane(*w);
  KeyType(QApplication::focusWidget(), QStringLiteral("Z"));
  EXPECT_EQ(w->MemoFrame1->QorFMXMemo1->Lines().Strings(0), QStringLiteral("Zline1"));
  EXPECT_EQ(w->MemoFrame1->QorFMXMemo1->Lines().Strings(17), QStringLiteral("line18"));
  ExpectOnePane(*w);
}

// Every other way the focused pane changes, or its view: the keys follow.
TEST_F(PaneFocusTest, KeysFollowTheFocusedPaneWhateverMovesIt) {
  auto w = StartActive();
  const QString text = File(QStringLiteral("a.txt"), Lines(5));
  const QString dump = File(QStringLiteral("b.bin"), QByteArray("\0\1\2\3", 4));
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const QString image = Dir.filePath(QStringLiteral("c.png"));
  ASSERT_TRUE(picture.save(image));
  w->OpenFile(text);
  w->MemoFrame2->btnSplitEditor->click();  // pane 1 beside pane 2
  w->MemoFrame1->btnSplitEditor->click();  // and pane 3
  ASSERT_EQ(w->FSelectedFrame, w->MemoFrame3);
  ExpectOnePane(*w);

  // A click on another pane's header.
  Click(w->MemoFrame1->lbFileName);
  ASSERT_EQ(w->FSelectedFrame, w->MemoFrame1);
  ExpectOnePane(*w);
  // The focused pane shows a dump, then an image: its editor, which had the keys, hides.
  w->LoadFrameFromFile(dump, w->MemoFrame1, 0, false);
  ASSERT_FALSE(w->MemoFrame1->HexView1->isHidden());
  ExpectOnePane(*w);
  w->LoadFrameFromFile(image, w->MemoFrame1, 0, false);
  ExpectOnePane(*w);
  w->LoadFrameFromFile(text, w->MemoFrame1, 0, false);
  ExpectOnePane(*w);
  // Closing the focused pane hands everything to the first pane left.
  w->MemoFrame1->btnCloseFrame->click();
  ASSERT_EQ(w->FSelectedFrame, w->MemoFrame2);
  ExpectOnePane(*w);
  // A file opened into a pane other than the focused one focuses that pane.
  w->LoadFrameFromFile(dump, w->MemoFrame3, 0, false);
  ASSERT_EQ(w->FSelectedFrame, w->MemoFrame3);
  ExpectOnePane(*w);
  EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(QLatin1Char('|')).toStdString();
}

}  // namespace
