// Opening binary files in a pane's hex view: the pane it leaves, the size
// question, the working files, a file of gigabytes, and opens that must leave
// the pane as it was.
#include "app/PaneViewFakeHost.h"
#include "app/views/HexPane.h"
#include "app/views/HexView.h"
#include "app/views/HexViewer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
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
  THexPane* hex = pane.HexView1;
  ASSERT_EQ(hex->RowCount(), 2);
  EXPECT_TRUE(hex->RowText(1).startsWith(QStringLiteral("00000010: 47 ")));
  EXPECT_FALSE(hex->isHidden());
  EXPECT_TRUE(pane.QorFMXMemo1->isHidden());
  EXPECT_TRUE(pane.QorFMXMemo1->ReadOnly());
  EXPECT_LE(pane.QorFMXMemo1->Lines().Count(), 1);  // the parked text is not kept twice
  EXPECT_EQ(pane.QorFMXMemo1->Lines()[0], QString());
  EXPECT_FALSE(pane.FShowsText);
  EXPECT_TRUE(pane.treeZipView->isHidden());
  EXPECT_EQ(pane.FPredFileName, name);
  EXPECT_EQ(host.Language, QStringLiteral("Plain Text"));
  EXPECT_EQ(host.History, QStringList{name});
  EXPECT_EQ(host.Shown.value(0), name);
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

  // Another view of the pane shown: the hex view gives way and lets its file go.
  ShowText(pane, dir.filePath(QStringLiteral("b.pas")), {QStringLiteral("unit b;")});
  EXPECT_TRUE(hex->isHidden());
  EXPECT_EQ(hex->RowCount(), 0);
}

// A file of gigabytes: the view reads and makes only the rows it paints, at the
// start and wherever it is scrolled to; nothing of the dump is built ahead.
TEST(HexView, LargeFileMakesOnlyTheRowsShown) {
  QTemporaryDir dir;
  TFakePaneHost host;
  TMemoFrame& pane = host.Frame1;
  const int64_t size = HexDumpMaxFileSize;  // 4 GiB less one byte, sparse
  const QString name = SparseFile(dir, QStringLiteral("big.bin"), size);
  {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(size - 3));
    file.write("xyz");
  }
  host.Scripted = TScriptedDialogs({TDialogAnswer::Yes});
  pane.resize(600, 400);
  OpenBinaryFile(name, &pane, host);
  THexPane* hex = pane.HexView1;
  ASSERT_EQ(pane.FPredFileName, name);
  EXPECT_EQ(hex->RowCount(), size / 16 + 1);
  EXPECT_EQ(hex->RowsMade(), 0);
  EXPECT_EQ(hex->BytesRead(), 0);
  hex->resize(600, 400);
  hex->grab();
  const int visible = hex->VisibleRows();
  ASSERT_GT(visible, 10);
  EXPECT_LE(hex->RowsMade(), visible);
  EXPECT_LE(hex->BytesRead(), int64_t{16} * visible);
  hex->SetTopRow(hex->RowCount());
  const int64_t made = hex->RowsMade();
  hex->grab();
  EXPECT_LE(hex->RowsMade() - made, visible);
  EXPECT_LE(hex->BytesRead(), int64_t{32} * visible);
  EXPECT_TRUE(hex->RowText(hex->RowCount() - 1).startsWith(QStringLiteral("FFFFFFF0: ")));
  EXPECT_TRUE(hex->RowText(hex->RowCount() - 1)
                  .mid(10)
                  .startsWith(QStringLiteral("00 00 00 00 00 00 00 00 00 00 00 00 78 79 7A")));
}

// A file another program cuts short while it is shown: the rows past its new end
// come out blank (the offset alone) until the reload, never a crash.
TEST(HexView, FileCutShortOutsideShowsBlankRows) {
  QTemporaryDir dir;
  THexPane pane;
  const QString name = WriteFile(dir, QStringLiteral("x.bin"), QByteArray(100, 'A'));
  pane.OpenFile(name);
  ASSERT_EQ(pane.RowCount(), 7);
  ASSERT_TRUE(QFile::resize(name, 20));
  EXPECT_TRUE(pane.RowText(0).startsWith(QStringLiteral("00000000: 41 41 ")));
  EXPECT_EQ(pane.RowText(1), HexDumpLine(16, reinterpret_cast<const uint8_t*>("AAAA"), 4));
  EXPECT_EQ(pane.RowText(3), HexDumpLine(48, nullptr, 0));
  EXPECT_EQ(pane.RowText(6), HexDumpLine(96, nullptr, 0));
  EXPECT_EQ(pane.RowText(7), QString());  // past the rows
  pane.grab();
}

// A refused park, a declined question, a file past the offsets' 8 digits, a file
// that cannot be opened: the pane keeps its document and its name everywhere, and
// a refused file is not read.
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
    EXPECT_TRUE(pane.HexView1->isHidden());
    EXPECT_TRUE(host.Shown.isEmpty());
  };

  host.AllowPark = false;
  OpenBinaryFile(WriteFile(dir, QStringLiteral("x.bin"), "xyz"), &pane, host);
  unchanged();
  EXPECT_EQ(pane.HexView1->RowCount(), 0);
  host.AllowPark = true;

  OpenBinaryFile(SparseFile(dir, QStringLiteral("4g.bin"), HexDumpMaxFileSize + 1), &pane, host);
  ASSERT_EQ(host.Scripted.Messages.size(), 1);
  EXPECT_TRUE(host.Scripted.Messages[0].startsWith(QStringLiteral("** File is too large for the hex view")));
  EXPECT_TRUE(host.Scripted.Questions.isEmpty());
  EXPECT_EQ(pane.HexView1->BytesRead(), 0);
  unchanged();

  // One byte over 20 MB asks, with the whole MiB count.
  host.Scripted = TScriptedDialogs({TDialogAnswer::Cancel});
  OpenBinaryFile(SparseFile(dir, QStringLiteral("21.bin"), HexViewAskSize + 1), &pane, host);
  EXPECT_EQ(host.Scripted.Questions,
            QStringList{
                QStringLiteral("File size is over 20 MB. (20MB)\r\nOpening the file takes a few seconds and "
                               "depends file size.\r\nContinue opening?")});
  unchanged();

  EXPECT_THROW(OpenBinaryFile(dir.filePath(QStringLiteral("gone.bin")), &pane, host), EFileError);
  unchanged();

  // 20 MB exactly opens without a question.
  host.Scripted = TScriptedDialogs();
  OpenBinaryFile(SparseFile(dir, QStringLiteral("20.bin"), HexViewAskSize), &pane, host);
  EXPECT_TRUE(host.Scripted.Questions.isEmpty());
  EXPECT_EQ(pane.HexView1->RowCount(), HexViewAskSize / 16 + 1);
}

// Rows selected with the mouse and the keys, and the text a copy takes: the rows
// as shown, LF after each; a selection whose text would pass the bound is refused
// before anything is read.
TEST(HexView, SelectedRowsGiveTheirDumpText) {
  QTemporaryDir dir;
  THexPane pane;
  pane.resize(600, 200);
  QByteArray bytes;
  for (int i = 0; i < 1000; ++i) bytes.append(char('a' + i % 26));
  pane.OpenFile(WriteFile(dir, QStringLiteral("rows.bin"), bytes));
  const int height = QFontMetrics(pane.font()).lineSpacing();
  const auto key = [&](int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, AKey, AModifiers);
    QCoreApplication::sendEvent(&pane, &press);
  };
  const auto click = [&](int ARowOnScreen, Qt::KeyboardModifiers AModifiers = Qt::NoModifier) {
    const QPointF at(20, ARowOnScreen * height + height / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, pane.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, AModifiers);
    QCoreApplication::sendEvent(pane.viewport(), &press);
  };
  QString text, error;
  EXPECT_FALSE(pane.SelectedText(text, error));

  click(2);
  click(3, Qt::ShiftModifier);
  EXPECT_EQ(pane.SelectionFirst(), 2);
  EXPECT_EQ(pane.SelectionLast(), 3);
  ASSERT_TRUE(pane.SelectedText(text, error)) << error.toStdString();
  EXPECT_EQ(text, pane.RowText(2) + QLatin1Char('\n') + pane.RowText(3) + QLatin1Char('\n'));

  key(Qt::Key_Down);  // moves, the selection collapses
  EXPECT_EQ(pane.SelectionFirst(), 4);
  EXPECT_EQ(pane.SelectionLast(), 4);
  key(Qt::Key_PageDown, Qt::ShiftModifier);
  key(Qt::Key_PageDown, Qt::ShiftModifier);
  EXPECT_EQ(pane.SelectionFirst(), 4);
  EXPECT_GT(pane.CurrentRow(), 4 + pane.VisibleRows());
  // The current row stays in view.
  EXPECT_GE(pane.CurrentRow(), pane.TopRow());
  EXPECT_LT(pane.CurrentRow(), pane.TopRow() + pane.VisibleRows());
  key(Qt::Key_Up, Qt::ShiftModifier);
  key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(pane.SelectionLast(), pane.RowCount() - 1);
  key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(pane.SelectionFirst(), 0);
  EXPECT_EQ(pane.SelectionLast(), 0);
  EXPECT_EQ(pane.TopRow(), 0);

  pane.SelectAll();
  ASSERT_TRUE(pane.SelectedText(text, error));
  EXPECT_EQ(text.count(QLatin1Char('\n')), pane.RowCount());
  EXPECT_TRUE(text.endsWith(pane.RowText(pane.RowCount() - 1) + QLatin1Char('\n')));
  pane.grab();  // painted with the selection

  // Over the bound: refused, nothing read.
  const int64_t rows = HexCopyMaxChars / (HexDumpLineLength + 1) + 1;
  pane.OpenFile(SparseFile(dir, QStringLiteral("big.bin"), rows * 16));
  EXPECT_FALSE(pane.HasSelection());  // a new file starts without one
  pane.SelectRows(0, rows - 2);       // just under
  const int64_t read = pane.BytesRead();
  ASSERT_TRUE(pane.SelectedText(text, error));
  EXPECT_EQ(text.size(), (rows - 1) * (HexDumpLineLength + 1));
  pane.SelectAll();
  text.clear();
  const int64_t before = pane.BytesRead();
  EXPECT_GT(before, read);
  EXPECT_FALSE(pane.SelectedText(text, error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("** The selection is too large to copy"))) << error.toStdString();
  EXPECT_TRUE(text.isEmpty());
  EXPECT_EQ(pane.BytesRead(), before);
}

// Find reads the file block by block from the row after the current one, wraps
// at the end, ignores case, and matches the offsets, the hex bytes and the
// characters as shown.
TEST(HexView, FindScansTheDumpFromTheRowAfterTheCurrent) {
  QTemporaryDir dir;
  THexPane pane;
  pane.resize(600, 200);
  const int64_t rows = 3 * THexPane::FindBlockRows + 5;
  QByteArray bytes(rows * 16 - 3, '\0');
  const int64_t first = 2 * THexPane::FindBlockRows + 7, second = first + 100;
  bytes.replace(first * 16, 6, "Needle");
  bytes.replace(second * 16 + 10, 6, "NEEDLE");
  const QString name = WriteFile(dir, QStringLiteral("find.bin"), bytes);
  pane.OpenFile(name);

  const struct {
    const char* Text;
    int64_t Row;
  } cases[] = {
      {"needle", first}, {"needle", second}, {"needle", first},  // wraps
      {"4E 45 45 44", second},                                      // bytes
      {"00000020:", 2},                                             // an offset
      {"........NEEDLE", second},                                   // characters across the groups
  };
  for (const auto& row : cases) {
    ASSERT_EQ(pane.Find(QString::fromLatin1(row.Text)), THexFindResult::Found) << row.Text;
    EXPECT_EQ(pane.CurrentRow(), row.Row) << row.Text;
    EXPECT_EQ(pane.SelectionFirst(), row.Row);
    EXPECT_GE(row.Row, pane.TopRow());
    EXPECT_LT(row.Row, pane.TopRow() + pane.VisibleRows());
  }
  // Not there: every row once, the file read once.
  const int64_t read = pane.BytesRead();
  EXPECT_EQ(pane.Find(QStringLiteral("haystack")), THexFindResult::NotFound);
  EXPECT_EQ(pane.BytesRead() - read, static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(pane.CurrentRow(), second);  // the selection stays

  // Another file opened while the search runs (from the events it lets through) stops it.
  pane.SelectRows(0, 0);
  QTimer::singleShot(0, &pane, [&] { pane.OpenFile(name); });
  EXPECT_EQ(pane.Find(QStringLiteral("haystack")), THexFindResult::Stopped);
  EXPECT_FALSE(pane.Finding());
  EXPECT_FALSE(pane.HasSelection());
  QTimer::singleShot(0, &pane, [&] { pane.StopFind(); });
  EXPECT_EQ(pane.Find(QStringLiteral("haystack")), THexFindResult::Stopped);
}

// A pane destroyed while its search runs: the search ends without touching it.
TEST(HexView, FindStopsWhenThePaneGoes) {
  QTemporaryDir dir;
  QPointer<THexPane> pane = new THexPane;
  pane->OpenFile(WriteFile(dir, QStringLiteral("gone.bin"), QByteArray(4 * THexPane::FindBlockRows * 16, 'x')));
  QTimer::singleShot(0, [&] { delete pane.data(); });
  EXPECT_EQ(pane->Find(QStringLiteral("needle")), THexFindResult::Stopped);
  EXPECT_TRUE(pane.isNull());
}

TEST(HexView, SizeQuestionGroupsThousands) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_TRUE(HexViewSizeQuestion(int64_t(2000) * 1048576 + 5)
                  .startsWith(QStringLiteral("File size is over 20 MB. (2,000MB)\r\n")));
  QLocale::setDefault(QLocale::system());
}

}  // namespace
