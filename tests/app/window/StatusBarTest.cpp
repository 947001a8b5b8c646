// The status bar speaks of the focused pane's document as the pane shows it: the
// parse result stays with the Pascal text it is of, the caret label follows every
// caret move (with or without a key) and is empty where there is no caret, and
// each field changes with the document, the view, the focused pane and a close.
#include "app/EventLoopSupport.h"
#include "app/WindowFixture.h"

#include "app/completion/CompletionGlue.h"
#include "app/panes/MemoFrame.h"
#include "app/views/HexPane.h"
#include "editor/CustomStyler.h"
#include "editor/FindDialogs.h"
#include "editor/QorFMXMemo.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

#include <zip.h>

#include <functional>

using namespace iw;

namespace {

class StatusBarTest : public test::TWindowTest {
 protected:
  void TearDown() override {
    TFindDialogUi::RunModal = [](QDialog& AForm) { return AForm.exec(); };
  }

  // The focused pane's text parsed now, its result shown.
  static void ParseNow(TfrmMain& AWindow) {
    AWindow.Completion()->ParseTimerTimer();
    AWindow.Completion()->WaitForParses();
    QCoreApplication::processEvents();
  }

  QString Png(const QString& AName) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return File(AName, buffer.data());
  }

  QString Zip(const QString& AName) {
    const QString name = Dir.filePath(AName);
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(name).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    zip_source_t* source = zip_source_buffer(archive, "x", 1, 0);
    EXPECT_GE(zip_file_add(archive, "a.txt", source, ZIP_FL_ENC_UTF_8), 0);
    EXPECT_EQ(zip_close(archive), 0);
    return name;
  }

  // What the status bar says: caret | encoding | line breaks | language | parse result.
  static std::string Status(const TfrmMain& AWindow) {
    return QStringList{AWindow.lbCaretPos->text(), AWindow.lbEncoding->text(), AWindow.lbCRLF->text(),
                       AWindow.lbStyleSetting->text(), AWindow.lblCompile->text()}
        .join(QLatin1Char('|'))
        .toStdString();
  }
};

// The result of a Pascal unit with a syntax error goes when its pane shows another
// document or view, comes back with the unit, and stays while the focus moves
// between panes that show the unit.
TEST_F(StatusBarTest, FieldsFollowThePanesDocumentAndView) {
  auto w = Start();
  const QString broken = File(QStringLiteral("Broken.pas"),
                              "unit Broken;\ninterface\nimplementation\nprocedure X;\nbegin\n  X := (1 + ;\nend;\nend.\n");
  TMemoFrame* pane = w->MemoFrame2;
  w->LoadFrameFromFile(broken, pane);
  ParseNow(*w);
  const QString error = w->lblCompile->text();
  ASSERT_TRUE(error.startsWith(QStringLiteral("[6, "))) << error.toStdString();
  EXPECT_EQ(Status(*w), "Ln 1, Col 1|UTF-8|LF|Pascal|" + error.toStdString());

  const struct {
    QString File;
    const char* Expected;  // Status() after showing it
  } cases[] = {
      {File(QStringLiteral("Makefile"), "all:\n\techo hi\n"), "Ln 1, Col 1|UTF-8|LF|Plain Text|"},
      {File(QStringLiteral("notes.txt"), "some notes\r\n"), "Ln 1, Col 1|UTF-8|CRLF|Plain Text|"},
      {File(QStringLiteral("tool.bin"), QByteArray("\x7f" "ELF\0\0\0", 7)), "|Hex||Plain Text|"},
      {Zip(QStringLiteral("pack.zip")), "|ZIP||Plain Text|"},
      {Png(QStringLiteral("logo.png")), "|.png||Plain Text|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File.toStdString());
    w->LoadFrameFromFile(c.File, pane);
    ASSERT_EQ(pane->FPredFileName, c.File);
    ParseNow(*w);
    EXPECT_EQ(Status(*w), c.Expected);
    // A click in a view without a caret gives it none.
    for (QWidget* view : {static_cast<QWidget*>(pane->HexView1->viewport()), pane->treeZipView->viewport(),
                          static_cast<QWidget*>(pane->ImageViewer1)}) {
      if (!view->isVisible()) continue;
      QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
      QCoreApplication::sendEvent(view, &release);
      EXPECT_EQ(Status(*w), c.Expected);
    }
    // The unit again: its result again, without a new parse.
    w->LoadFrameFromFile(broken, pane);
    EXPECT_EQ(w->lblCompile->text().toStdString(), error.toStdString());
  }

  // Two panes on the unit keep its result; a pane on a text file has none.
  w->actSplitEditorExecute(pane->btnSplitEditor);
  TMemoFrame* other = w->MemoFrame1;
  ASSERT_EQ(other->FPredFileName, broken);
  w->SetMemoFocus(other);
  EXPECT_EQ(w->lblCompile->text().toStdString(), error.toStdString());
  w->LoadFrameFromFile(cases[1].File, other);
  EXPECT_EQ(Status(*w), cases[1].Expected);
  w->SetMemoFocus(pane);
  EXPECT_EQ(w->lblCompile->text().toStdString(), error.toStdString());
  // The syntax menu: not Pascal, no result; Pascal again, the result again.
  w->SelectSyntax(nullptr, QStringLiteral("Plain Text"));
  EXPECT_EQ(w->lblCompile->text().toStdString(), "");
  w->SelectSyntax(w->findChild<TQorFMXMemoCustomStyler*>(QStringLiteral("QorFMXMemoPascalStyler1")),
                  QStringLiteral("Pascal"));
  EXPECT_EQ(w->lblCompile->text().toStdString(), error.toStdString());

  // Closing the focused pane: the status of the one left; closing that: nothing.
  w->actClosePaneExecute(pane->btnCloseFrame);
  EXPECT_EQ(w->FSelectedFrame, other);
  EXPECT_EQ(Status(*w), cases[1].Expected);
  w->actClosePaneExecute(other->btnCloseFrame);
  EXPECT_EQ(w->MemoFrameVisibleCount(), 0);
  EXPECT_EQ(Status(*w), "|||Plain Text|");
}

// Every way the caret moves without a key of its own shows at once.
TEST_F(StatusBarTest, CaretLabelFollowsMovesWithoutKeys) {
  auto w = Start();
  const QString text = File(QStringLiteral("moves.txt"), "alpha\n  beta needle\ngamma\nneedle two\ndelta\n");
  TMemoFrame* pane = w->MemoFrame2;
  w->LoadFrameFromFile(text, pane);
  TQorFMXMemo* memo = pane->QorFMXMemo1;
  const auto caret = [memo] { return QStringLiteral("Ln %1, Col %2").arg(memo->CurY() + 1).arg(memo->CurX() + 1); };

  const struct {
    const char* Name;
    std::function<void()> Move;
  } moves[] = {
      {"find in the replace dialog",
       [&] {
         TFindDialogUi::RunModal = [&](QDialog& AForm) {
           AForm.show();
           AForm.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("needle"));
           AForm.findChild<QPushButton*>(QStringLiteral("FindBtn"))->click();
           EXPECT_EQ(w->lbCaretPos->text().toStdString(), caret().toStdString());  // the dialog still open
           AForm.reject();
           return 0;
         };
         w->ReplaceEdit();
       }},
      {"find bar",
       [&] {
         pane->edFindText->setText(QStringLiteral("needle"));
         w->ShowFindBar();
       }},
      {"go to line", [&] { w->GoToListLineNumber(5); }},
      {"search result", [&] { w->LoadFrameFromFile(text, pane, 2); }},
      {"bookmark",
       [&] {
         memo->SetBookmarks(1, 3);
         memo->SetCursor(0, 0);
         w->lbCaretPos->setText(QStringLiteral("stale"));
         memo->GotoBookmark(1);
       }},
      {"edit, then undo",
       [&] {
         memo->SetCursor(5, 4);
         memo->InsertChar(QStringLiteral("xyz"));
         w->lbCaretPos->setText(QStringLiteral("stale"));
         w->UndoEdit();
       }},
      {"redo", [&] { w->RedoEdit(); }},
      {"paste",
       [&] {
         QGuiApplication::clipboard()->setText(QStringLiteral("one\ntwo"));
         w->PasteEdit();
       }},
  };
  for (const auto& move : moves) {
    SCOPED_TRACE(move.Name);
    const QString before = caret();
    w->lbCaretPos->setText(QStringLiteral("stale"));
    move.Move();
    EXPECT_NE(caret(), before);
    EXPECT_EQ(w->lbCaretPos->text().toStdString(), caret().toStdString());
  }
  // A pane without the focus moves its caret: the label keeps the focused one's.
  w->actSplitEditorExecute(pane->btnSplitEditor);
  w->SetMemoFocus(pane);
  const QString shown = w->lbCaretPos->text();
  w->MemoFrame1->QorFMXMemo1->SetCursor(2, 2);
  EXPECT_EQ(w->lbCaretPos->text().toStdString(), shown.toStdString());
}

}  // namespace
