// The working files: the list's rules, parking and restoring text, when the parked
// text is preferred over the file, writing parked text, and the tree adapter.
#include "app/common/TagImage.h"
#include "app/documents/WorkFiles.h"
#include "common/LineStartMarks.h"
#include "editor/FMXMemoStrings.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using namespace iw;

namespace {

QByteArray FileBytes(const QString& AName) {
  QFile file(AName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void SetFileTime(const QString& AName, const QDateTime& ATime) {
  QFile file(AName);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(ATime, QFileDevice::FileModificationTime));
}

TEST(WorkFiles, OneEntryPerNameInThePaneFirstOpened) {
  TWorkFilesTree list(nullptr);
  EXPECT_EQ(list.ModifiedCount(), 0);
  list.AddToWorkList(QStringLiteral("/a/Unit1.pas"), ftScript, 1);
  list.AddToWorkList(QStringLiteral("/a/Unit1.pas"), ftScript, 2);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0)->Tag(), 1);
  // File names on this system differ by case: two files, two entries.
  list.AddToWorkList(QStringLiteral("/a/UNIT1.PAS"), ftScript, 2);
  EXPECT_EQ(list.Count(), 2);
  list.DeleteFromWorkList(QStringLiteral("/a/Unit1.pas"), 2);  // wrong pane: nothing
  EXPECT_EQ(list.Count(), 2);
  list.DeleteFromWorkList(QStringLiteral("/a/Unit1.pas"), 1);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.IndexOfByFileName(QStringLiteral("/a/Unit1.pas")), -1);
  list.RenameWorkItem(QStringLiteral("/a/UNIT1.PAS"), QStringLiteral("/b/x.pas"), 1);  // wrong pane
  EXPECT_NE(list.WorkItemByFileName(QStringLiteral("/a/UNIT1.PAS")), nullptr);
  list.RenameWorkItem(QStringLiteral("/a/UNIT1.PAS"), QStringLiteral("/b/x.pas"), 2);
  EXPECT_NE(list.WorkItemByFileName(QStringLiteral("/b/x.pas")), nullptr);
}

TEST(WorkFiles, ModifiedFalseClearsFileChanged) {
  TWorkItem item(QStringLiteral("/a/x.pas"), ftScript, 1);
  item.SetFileChanged(true);
  item.SetModified(true);
  EXPECT_TRUE(item.FileChanged());
  item.SetModified(false);
  EXPECT_FALSE(item.FileChanged());
  TWorkFilesTree list(nullptr);
  list.AddToWorkList(QStringLiteral("/a/x.pas"), ftScript, 1);
  list.Items(0)->SetModified(true);
  list.SetFileChanges(QStringLiteral("/a/x.pas"), true);
  EXPECT_EQ(list.ModifiedCount(), 1);
  EXPECT_TRUE(list.Items(0)->FileChanged());
}

// Parked text comes back with the same characters and format; text in
// Windows-1252 whose bytes would read as UTF-8 is no exception, nor are lone
// surrogate halves.
TEST(WorkFiles, ParkAndRestoreKeepTextAndFormat) {
  const TTextFormat formats[] = {{TTextEncoding::Windows1252, false, TLineBreak::CRLF},
                                 {TTextEncoding::Utf16BE, true, TLineBreak::CR},
                                 {TTextEncoding::Utf8, false, TLineBreak::LF}};
  for (const TTextFormat& format : formats) {
    TFMXMemoStrings lines;
    lines.Add(QStringLiteral("caf\u00C3\u00A9 \u00FC"));  // "Ã©" in Windows-1252 is C3 A9, valid UTF-8
    lines.Add(QString());
    lines.Add(QStringLiteral("end.  "));
    // Lone surrogate halves, as a UTF-16 file may hold them: UTF-8 has no form for them.
    lines.Add(QString(QChar(0xD800)) + QStringLiteral(" x ") + QChar(0xDC01) + QChar(0xDBFF));
    lines.SetEncoding(format);
    TWorkItem item(QStringLiteral("/a/x.pas"), ftScript, 1);
    EXPECT_FALSE(item.Parked());
    item.Park(lines);
    EXPECT_TRUE(item.Parked());
    EXPECT_EQ(lines.Encoding(), format) << "parking leaves the pane's format";
    TFMXMemoStrings restored;
    ASSERT_TRUE(item.Restore(restored));
    EXPECT_EQ(restored.ToStringList(), lines.ToStringList());
    EXPECT_EQ(restored.Encoding(), format);
  }
  TWorkItem empty(QStringLiteral("/a/y.pas"), ftScript, 1);
  TFMXMemoStrings untouched;
  untouched.Add(QStringLiteral("kept"));
  EXPECT_FALSE(empty.Restore(untouched));
  EXPECT_EQ(untouched.ToStringList(), QStringList{QStringLiteral("kept")});
}

// Lines that start with U+FEFF or U+FFFE come back from the working file as they
// were parked, unedited (the file's bytes), edited (UTF-8 with a mark) or with a
// lone surrogate half (UTF-16 with a mark), and after a reload; written from the
// working file, the document is byte for byte the file.
TEST(WorkFiles, ParkedLinesThatStartWithAMarkComeBack) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("m.txt"));
  for (const test::TLineStartMarkCase& row : test::LineStartMarkCases()) {
    SCOPED_TRACE(row.Name);
    WriteFileBytes(name.toStdString(), std::string_view(row.Bytes.constData(), size_t(row.Bytes.size())));
    TWorkItem item(name, ftScript, 1);
    TFMXMemoStrings lines;
    lines.LoadFromFile(name);
    for (const bool edited : {false, true}) {
      if (edited) lines.Put(1, lines.Strings(1));
      item.Park(lines);
      TFMXMemoStrings restored;
      ASSERT_TRUE(item.Restore(restored));
      EXPECT_EQ(restored.ToStringList(), row.Lines) << "edited " << edited;
      item.SetModified(true);
      item.SaveToFile();
      EXPECT_EQ(FileBytes(name).toHex().toStdString(), row.Bytes.toHex().toStdString()) << "edited " << edited;
    }
    lines.Add(QString(QChar(0xDC01)));
    item.Park(lines);
    TFMXMemoStrings wide;
    ASSERT_TRUE(item.Restore(wide));
    EXPECT_EQ(wide.ToStringList(), row.Lines + QStringList{QString(QChar(0xDC01))});
    item.ReloadFromFile();
    TFMXMemoStrings reloaded;
    ASSERT_TRUE(item.Restore(reloaded));
    EXPECT_EQ(reloaded.ToStringList(), row.Lines);
  }
}

// An empty or stale stream never wins over the file.
TEST(WorkFiles, ParkedTextWinsOnlyWhenNewerOrChanged) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("a.pas"));
  WriteFileBytes(name.toStdString(), "on disk\n");
  SetFileTime(name, QDateTime::currentDateTimeUtc().addSecs(-60));
  TWorkItem item(name, ftScript, 1);
  EXPECT_FALSE(item.StreamIsCurrent()) << "never parked";
  TFMXMemoStrings lines;
  lines.Add(QStringLiteral("parked"));
  item.Park(lines);
  EXPECT_TRUE(item.StreamIsCurrent()) << "parked after the file's last write";
  SetFileTime(name, QDateTime::currentDateTimeUtc().addSecs(60));
  EXPECT_FALSE(item.StreamIsCurrent()) << "the file changed after parking";
  item.SetModified(true);
  EXPECT_TRUE(item.StreamIsCurrent()) << "unsaved edits are never dropped";
  TWorkItem untitled(dir.filePath(QStringLiteral("Untitled3")), ftUnknown, 2);
  untitled.Park(lines);
  EXPECT_TRUE(untitled.StreamIsCurrent()) << "no file at all";
}

TEST(WorkFiles, SaveToFileWritesTheParkedTextInItsFormat) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("a.pas"));
  WriteFileBytes(name.toStdString(), "old\r\n");
  TFMXMemoStrings lines;
  lines.LoadFromFile(name);
  lines.Put(0, QStringLiteral("new \u00E9  "));
  TWorkItem item(name, ftScript, 1);
  item.Park(lines);
  item.SetModified(true);
  item.SaveToFile();
  EXPECT_EQ(FileBytes(name), QByteArray("new \xC3\xA9\r\n"));
  EXPECT_FALSE(item.Modified());

  TWorkItem nothingParked(dir.filePath(QStringLiteral("b.pas")), ftScript, 1);
  nothingParked.SaveToFile();
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("b.pas"))));
}

TEST(WorkFiles, ReloadStreamTakesTheFile) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("a.pas"));
  WriteFileBytes(name.toStdString(), "from disk\n");
  TWorkFilesTree list(nullptr);
  list.AddToWorkList(name, ftScript, 1);
  list.Items(0)->SetModified(true);
  list.ReloadStream(name);
  list.ReloadStream(dir.filePath(QStringLiteral("missing.pas")));  // nothing
  TFMXMemoStrings lines;
  ASSERT_TRUE(list.Items(0)->Restore(lines));
  EXPECT_EQ(lines.ToStringList(), QStringList{QStringLiteral("from disk")});
  EXPECT_FALSE(list.Items(0)->Modified());
}

// The tree shows one item per entry under "WORKING FILES"; the close image asks
// the window after its own click has returned.
TEST(WorkFiles, TreeItemsAndCloseImage) {
  QTreeWidget tree;
  new QTreeWidgetItem(&tree, QStringList{QStringLiteral("WORKING FILES")});
  auto list = std::make_unique<TWorkFilesTree>(&tree);
  QStringList closed;
  list->OnCloseItemClick = [&](const QString& AName) {
    closed << AName;
    list->DeleteFromWorkList(AName, 1);  // frees the entry and its button
  };
  list->AddToWorkList(QStringLiteral("/a/one.pas"), ftScript, 1);
  list->AddToWorkList(QStringLiteral("/a/two.pas"), ftScript, 1);
  QTreeWidgetItem* root = tree.topLevelItem(0);
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_EQ(root->child(0)->text(0), QStringLiteral("one.pas"));
  EXPECT_TRUE(root->isExpanded());
  list->RenameWorkItem(QStringLiteral("/a/one.pas"), QStringLiteral("/b/three.pas"), 1);
  EXPECT_EQ(root->child(0)->text(0), QStringLiteral("three.pas"));
  auto image = [&](int AIndex) -> TTagImage* {
    QWidget* button = tree.itemWidget(root->child(AIndex), 1);
    return button ? button->findChild<TTagImage*>() : nullptr;
  };
  EXPECT_EQ(image(0), nullptr);
  // The pointer over an entry shows its close image only.
  tree.resize(300, 200);
  tree.show();
  QCoreApplication::processEvents();
  const auto moveOver = [&](int AIndex) {
    const QPoint over = tree.visualItemRect(root->child(AIndex)).center();
    QMouseEvent move(QEvent::MouseMove, QPointF(over), tree.viewport()->mapToGlobal(QPointF(over)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &move);
  };
  moveOver(1);
  EXPECT_EQ(image(0), nullptr);
  ASSERT_NE(image(1), nullptr);
  EXPECT_FALSE(image(1)->isHidden());
  moveOver(0);
  EXPECT_EQ(image(1), nullptr);
  auto* button = qobject_cast<QToolButton*>(tree.itemWidget(root->child(0), 1));
  ASSERT_NE(button, nullptr);
  button->click();
  EXPECT_TRUE(closed.isEmpty()) << "deferred";
  QCoreApplication::processEvents();
  EXPECT_EQ(closed, QStringList{QStringLiteral("/b/three.pas")});
  EXPECT_EQ(root->childCount(), 1);
  list.reset();
  EXPECT_EQ(root->childCount(), 0);
}

}  // namespace
