// A document opened in the window and saved keeps its encoding: unedited, the file
// comes back byte for byte; with one line edited, only that line changes.
#include "app/EventLoopSupport.h"
#include "app/WindowFixture.h"

#include "app/documents/Monitoring.h"
#include "app/panes/MemoFrame.h"
#include "app/window/MainWindow.h"
#include "editor/QorFMXMemo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <utility>

using namespace iw;

namespace {

struct TEncodingRow {
  const char* Name;  // also the name the status bar shows
  QStringConverter::Encoding Encoding;  // Latin1 stands for Windows-1252 (the text is in both)
  bool Bom;
};

const TEncodingRow kEncodings[] = {
    {"UTF-8", QStringConverter::Utf8, false},          {"UTF-8", QStringConverter::Utf8, true},
    {"UTF-16 LE", QStringConverter::Utf16LE, false}, {"UTF-16 LE", QStringConverter::Utf16LE, true},
    {"UTF-16 BE", QStringConverter::Utf16BE, false}, {"UTF-16 BE", QStringConverter::Utf16BE, true},
    {"UTF-32 LE", QStringConverter::Utf32LE, true},  {"UTF-32 BE", QStringConverter::Utf32BE, true},
    {"Windows-1252", QStringConverter::Latin1, false},
};

QByteArray Encoded(const TEncodingRow& ARow, const QStringList& ALines) {
  QStringEncoder encoder(ARow.Encoding, ARow.Bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
  return encoder.encode(ALines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Opens ADir/e.pas in a new window, types AType at the start of line ALine (none
// when empty) and saves; the encoding the status bar showed.
QString OpenEditSave(const QString& AFile, int ALine, const QString& AType) {
  TScriptedDialogs* dialogs = nullptr;
  auto w = test::StartWindowWith(std::make_unique<TScriptedDialogs>(), dialogs);
  w->Monitoring()->OnFileChanges = nullptr;
  TMemoFrame* pane = w->GetMemoFrameByTag(2);
  w->LoadFrameFromFile(AFile, pane, 0, false);
  const QString shown = pane->FEncoding;
  w->SetMemoFocus(pane);
  if (!AType.isEmpty()) {
    pane->QorFMXMemo1->SetCursor(0, ALine);
    test::KeyType(pane->QorFMXMemo1, AType);
  }
  w->actSaveFileExecute();
  EXPECT_EQ(dialogs->Messages, QStringList());
  pane->QorFMXMemo1->SetModified(false);
  pane->FMemoChanged = false;
  return shown;
}

TEST(SaveEncodings, UneditedComesBackAndAnEditChangesOnlyItsLine) {
  // Latin letters only, as text without a mark in UTF-16 is known by its zero bytes.
  const QStringList lines{QStringLiteral("unit Caf\u00E9;"), QStringLiteral("begin"), QStringLiteral("end.")};
  QStringList edited = lines;
  edited[1] = QStringLiteral("Xbegin");
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("e.pas"));
  for (const TEncodingRow& row : kEncodings) {
    SCOPED_TRACE(std::string(row.Name) + (row.Bom ? " with mark" : ""));
    const QByteArray bytes = Encoded(row, lines);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    out.close();
    EXPECT_EQ(OpenEditSave(file, 0, {}), QLatin1String(row.Name));
    EXPECT_EQ(test::Bytes(file).toHex().toStdString(), bytes.toHex().toStdString()) << "unedited";
    OpenEditSave(file, 1, QStringLiteral("X"));
    EXPECT_EQ(test::Bytes(file).toHex().toStdString(), Encoded(row, edited).toHex().toStdString()) << "edited";
  }
}

// A text parked in its working file while the pane shows another document, and
// taken back, is still the file as read: saved unedited, every byte comes back
// (tabs, blanks at line ends and mixed line breaks included).
TEST(SaveEncodings, UneditedTextParkedAndTakenBackComesBack) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("e.pas")), other = dir.filePath(QStringLiteral("o.pas"));
  const QByteArray bytes("\tunit E; \r\nbegin\nend.\r");
  for (const auto& [name, content] : {std::pair{file, bytes}, std::pair{other, QByteArray("o\n")}}) {
    QFile out(name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(content);
  }
  TScriptedDialogs* dialogs = nullptr;
  auto w = test::StartWindowWith(std::make_unique<TScriptedDialogs>(), dialogs);
  w->Monitoring()->OnFileChanges = nullptr;
  TMemoFrame* pane = w->GetMemoFrameByTag(2);
  for (const QString& name : {file, other, file}) {
    w->FAddToWorkFiles = true;
    w->LoadFrameFromFile(name, pane, 0, false);
  }
  ASSERT_EQ(pane->FPredFileName, file);
  w->SetMemoFocus(pane);
  w->actSaveFileExecute();
  EXPECT_EQ(dialogs->Messages, QStringList());
  EXPECT_EQ(test::Bytes(file).toHex().toStdString(), bytes.toHex().toStdString());
}

}  // namespace
