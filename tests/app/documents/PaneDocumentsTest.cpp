// One document in several panes, offscreen with answering dialogs: whatever the
// order of edits, splits, pane switches, pane closes and saves, every pane showing
// the file holds the same text and the file gets the newest one; a parked new
// buffer comes back from the working files; a file in any pane's folder is
// watched; the status bar describes what the focused pane shows.
#include "app/EventLoopSupport.h"
#include "app/ScriptedDialogs.h"
#include "app/WindowFixture.h"

#include "app/window/MainWindow.h"
#include "app/common/ProcessSignals.h"
#include "app/panes/MemoFrame.h"
#include "app/documents/Monitoring.h"
#include "app/settings/SettingsFile.h"
#include "app/documents/WorkFiles.h"
#include "editor/QorFMXMemo.h"
#include "platform/QtPaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <sys/resource.h>

using namespace iw;

namespace {

void WriteBytes(const QString& AName, const QByteArray& ABytes) {
  QDir().mkpath(QFileInfo(AName).path());
  QFile file(AName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(ABytes);
}

using test::Bytes;
using test::KeyType;
using test::Text;
using test::WaitFor;

// Every question gets one answer; a save dialog keeps the name it suggests.
class TAnsweringDialogs : public TScriptedDialogs {
 public:
  explicit TAnsweringDialogs(TDialogAnswer AAnswer) : FAnswer(AAnswer) {}
  TDialogAnswer AskYesNoCancel(const QString& AText) override {
    Questions << AText;
    return FAnswer;
  }
  bool AskSaveFileName(QString& AFileName, const QStringList&, int&) override {
    SuggestedNames << AFileName;
    return true;
  }

 private:
  TDialogAnswer FAnswer;
};

class PaneDocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override { QFile::remove(TSettingsFile::DefaultFileName()); }

  std::unique_ptr<TfrmMain> Start(TDialogAnswer AAnswer = TDialogAnswer::Cancel) {
    return test::StartWindowWith(std::make_unique<TAnsweringDialogs>(AAnswer), Dialogs, 20);
  }

  QString File(const QString& AName, const QByteArray& ABytes) {
    const QString name = Dir.filePath(AName);
    WriteBytes(name, ABytes);
    return name;
  }

  // As a double click on the folder tree does: the file joins the working files.
  static void Show(TfrmMain& AWindow, const QString& AName, TMemoFrame* AFrame) {
    AWindow.FAddToWorkFiles = true;
    AWindow.LoadFrameFromFile(AName, AFrame);
  }

  QTemporaryDir Dir;
  TAnsweringDialogs* Dialogs = nullptr;
};

// Steps: "E<pane>" types a letter (X, Y, Z, ... in turn) in the pane, "S" splits pane
// 2, "W<pane>" shows b.pas in the pane, "B<pane>" shows a.pas again, "C<pane>" closes
// the pane, "V<pane>" saves from the pane, "U<pane>" undoes in the pane. Then the
// window is closed with every question answered as the row says.
struct TSequence {
  const char* Steps;
  TDialogAnswer Answer;
  const char* Shown;  // the text of every pane showing a.pas before the close
  QByteArray Disk;    // a.pas afterwards
};

const TSequence Sequences[] = {
    {"E2 S", TDialogAnswer::Yes, "Xa", "Xa\n"},
    {"S E2", TDialogAnswer::Yes, "Xa", "Xa\n"},
    {"E2 S W2", TDialogAnswer::Yes, "Xa", "Xa\n"},
    {"S E2 W2", TDialogAnswer::Yes, "Xa", "Xa\n"},
    {"E2 S E1", TDialogAnswer::Yes, "YXa", "YXa\n"},
    {"E2 S E1 E2", TDialogAnswer::Yes, "YZXa", "YZXa\n"},
    {"E2 S C2", TDialogAnswer::Yes, "Xa", "Xa\n"},
    {"E2 S C1", TDialogAnswer::Yes, "Xa", "Xa\n"},
    {"S E1 C1", TDialogAnswer::Yes, "Xa", "Xa\n"},
    {"E2 S W1 W2", TDialogAnswer::Yes, "", "Xa\n"},
    {"E2 S W2 W1", TDialogAnswer::Yes, "", "Xa\n"},
    {"E2 S W2 E1 W1", TDialogAnswer::Yes, "", "YXa\n"},
    {"E2 S W2 B2", TDialogAnswer::Yes, "Xa", "Xa\n"},
    {"E2 S W2 W1 B1 E1", TDialogAnswer::Yes, "YXa", "YXa\n"},
    {"E2 S W1 W2 B2 S", TDialogAnswer::Yes, "Xa", "Xa\n"},
    {"E2 S V1 E2", TDialogAnswer::Yes, "XYa", "XYa\n"},
    {"E2 S E1 U1", TDialogAnswer::Yes, "Xa", "Xa\n"},
    {"E2 S W2", TDialogAnswer::No, "Xa", "a\n"},
    {"E2 S E1 W1 W2", TDialogAnswer::No, "", "a\n"},
};

TEST_F(PaneDocumentsTest, EveryOrderOfEditsSplitsSwitchesAndClosesKeepsTheNewestText) {
  for (const TSequence& row : Sequences) {
    SCOPED_TRACE(row.Steps + std::string(row.Answer == TDialogAnswer::Yes ? " / Yes" : " / No"));
    const QString a = File(QStringLiteral("a.pas"), "a\n");
    const QString b = File(QStringLiteral("b.pas"), "b\n");
    auto w = Start(row.Answer);
    Show(*w, a, w->MemoFrame2);
    QChar letter = QLatin1Char('X');
    for (const QString& step : QString::fromLatin1(row.Steps).split(QLatin1Char(' '))) {
      TMemoFrame* pane = w->GetMemoFrameByTag(step.size() > 1 ? step.mid(1).toInt() : 2);
      switch (step[0].toLatin1()) {
        case 'E':
          w->SetMemoFocus(pane);
          KeyType(pane->QorFMXMemo1, QString(letter));
          letter = QChar(letter.unicode() + 1);
          break;
        case 'S':
          w->actSplitEditorExecute(pane->btnSplitEditor);
          break;
        case 'W':
          Show(*w, b, pane);
          break;
        case 'B':
          Show(*w, a, pane);
          break;
        case 'C':
          w->actClosePaneExecute(pane->btnCloseFrame);
          break;
        case 'V':
          w->SetMemoFocus(pane);
          w->actSaveFileExecute();
          break;
        case 'U':
          pane->QorFMXMemo1->Undo();
          break;
      }
      w->UpdateActions();
    }
    for (int tag = 1; tag <= 3; ++tag) {
      TMemoFrame* pane = w->GetMemoFrameByTag(tag);
      if (!w->PaneLayout().PaneVisible(tag) || !SameFileName(pane->FPredFileName, a)) continue;
      EXPECT_EQ(Text(pane->QorFMXMemo1), QString::fromLatin1(row.Shown)) << "pane " << tag;
    }
    EXPECT_TRUE(w->close());
    EXPECT_EQ(Bytes(a), row.Disk);
    EXPECT_EQ(Bytes(b), QByteArray("b\n"));
  }
}

// A pane showing the document holds one text with the others: an edit shows at
// once beside, with the changed state; a save leaves both unchanged; closing one
// of two panes asks nothing.
TEST_F(PaneDocumentsTest, PanesOfOneFileShowOneText) {
  const QString a = File(QStringLiteral("a.pas"), "one\ntwo\n");
  auto w = Start();
  w->LoadFrameFromFile(a, w->MemoFrame2);  // no working file
  TQorFMXMemo* right = w->MemoFrame2->QorFMXMemo1;
  right->SetCursor(3, 1);
  w->actSplitEditorExecute(nullptr);
  TQorFMXMemo* left = w->MemoFrame1->QorFMXMemo1;
  left->SetCursor(1, 0);
  int rightCaretEvents = 0;
  right->OnCursorChange = [&](TMemoCore*) { ++rightCaretEvents; };
  KeyType(left, QStringLiteral("ab"));
  EXPECT_EQ(Text(right), Text(left));
  EXPECT_TRUE(right->Modified());
  EXPECT_EQ(right->CurY(), 1) << "the other pane's caret stays";
  EXPECT_EQ(rightCaretEvents, 0) << "its caret handlers hear of no move";
  right->SetCursor(3, 0);
  EXPECT_GT(rightCaretEvents, 0) << "and hear of the user's own again";
  right->SetCursor(3, 1);
  KeyType(right, QStringLiteral("?"));
  EXPECT_EQ(Text(left), Text(right));
  EXPECT_EQ(Text(left).count(QLatin1Char('?')), 1);
  // Lines split, joined and removed.
  left->InsertNewLine();
  EXPECT_EQ(Text(right), Text(left));
  right->SetCursor(0, 1);
  right->BackspaceChar();
  EXPECT_EQ(Text(left), Text(right));
  left->SetCursor(0, 0);
  left->DeleteLine();
  EXPECT_EQ(Text(right), Text(left));
  EXPECT_EQ(Text(right), QStringLiteral("two?"));
  w->SetMemoFocus(w->MemoFrame1);
  w->actSaveFileExecute();
  EXPECT_EQ(Bytes(a), (Text(left) + QLatin1Char('\n')).toUtf8());
  w->UpdateActions();
  EXPECT_FALSE(w->MemoFrame2->FMemoChanged);
  EXPECT_FALSE(right->Modified());
  KeyType(right, QStringLiteral("+"));
  w->actClosePaneExecute(w->MemoFrame2->btnCloseFrame);
  EXPECT_TRUE(Dialogs->Questions.isEmpty());
  EXPECT_TRUE(Text(left).contains(QLatin1Char('+')));
  EXPECT_TRUE(w->MemoFrame1->FMemoChanged);
}

// A save that fails changes neither pane of the file: a character the file's
// encoding cannot store, a write the system refuses (a file-size limit, which
// holds for root too), Save As onto a folder. Both keep the blanks at their
// line ends and one history; once the save goes through, both are trimmed
// alike. Before, the saving pane was trimmed before the write and the other
// pane only after one that succeeded: the panes differed, undo counts 2 and 1.
TEST_F(PaneDocumentsTest, AFailedSaveChangesNeitherPane) {
  const struct {
    const char* Name;
    QByteArray Bytes;
    const char* Typed;
    const char* Failure;  // part of what the user is told
  } rows[] = {
      {"Windows-1252 cannot store it", "caf\xE9  \r\nend. \r\n", "\u4E2D", "cannot store"},
      {"file-size limit", "unit a;  \nend. \n", "X", "File too large"},
      {"Save As onto a folder", "unit a;  \nend. \n", "X", "Error: Save file: "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const QString a = File(QStringLiteral("a.pas"), row.Bytes);
    QDir(Dir.path()).mkdir(QStringLiteral("folder.pas"));
    auto w = Start();
    w->LoadFrameFromFile(a, w->MemoFrame2);
    w->actSplitEditorExecute(nullptr);
    TQorFMXMemo* panes[2] = {w->MemoFrame1->QorFMXMemo1, w->MemoFrame2->QorFMXMemo1};
    const QString before = Text(panes[0]);
    panes[1]->SetCursor(0, 1);
    KeyType(panes[1], QString::fromUtf8(row.Typed));
    const QString typed = Text(panes[1]);
    w->SetMemoFocus(w->MemoFrame2);
    if (QLatin1String(row.Name) == QLatin1String("Save As onto a folder")) {
      EXPECT_FALSE(w->SaveFileAs(Dir.filePath(QStringLiteral("folder.pas"))));
    } else {
      struct rlimit old {};
      ::getrlimit(RLIMIT_FSIZE, &old);
      if (QLatin1String(row.Name) == QLatin1String("file-size limit")) {
        SetUpProcessSignals();  // as the program's start does: EFBIG instead of a signal
        struct rlimit limit = old;
        limit.rlim_cur = 4;
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      w->actSaveFileExecute();
      ::setrlimit(RLIMIT_FSIZE, &old);
    }
    ASSERT_EQ(Dialogs->Messages.size(), 1);
    EXPECT_TRUE(Dialogs->Messages[0].contains(QLatin1String(row.Failure))) << Dialogs->Messages[0].toStdString();
    EXPECT_EQ(Bytes(a), row.Bytes);
    for (TQorFMXMemo* memo : panes) {
      EXPECT_EQ(Text(memo).toStdString(), typed.toStdString());
      EXPECT_EQ(memo->UndoList().Count(), 1);
      EXPECT_TRUE(memo->Modified());
    }
    EXPECT_TRUE(w->MemoFrame1->FMemoChanged);
    EXPECT_TRUE(w->MemoFrame2->FMemoChanged);
    // One history: an undo in the other pane takes the typing back in both.
    panes[0]->Undo();
    EXPECT_EQ(Text(panes[0]), before);
    EXPECT_EQ(Text(panes[1]), before);
    panes[0]->Redo();
    EXPECT_EQ(Text(panes[1]), typed);
    if (QString::fromUtf8(row.Typed) == QStringLiteral("\u4E2D")) {
      panes[1]->Undo();
      KeyType(panes[1], QStringLiteral("X"));
    }
    QStringList trimmed = Text(panes[1]).split(QLatin1Char('\n'));
    for (QString& line : trimmed) line = line.trimmed();
    Dialogs->Messages.clear();
    w->actSaveFileExecute();
    EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(u'|').toStdString();
    EXPECT_EQ(Text(panes[0]).toStdString(), trimmed.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(Text(panes[1]).toStdString(), trimmed.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(panes[0]->UndoList().Count(), panes[1]->UndoList().Count());
    w->UpdateActions();
    EXPECT_FALSE(w->MemoFrame1->FMemoChanged);
    EXPECT_FALSE(w->MemoFrame2->FMemoChanged);
  }
}

// Reloading a file shown in two panes reloads both: neither keeps a text of its own.
TEST_F(PaneDocumentsTest, ReloadReachesEveryPaneOfTheFile) {
  const QString a = File(QStringLiteral("a.pas"), "a\n");
  auto w = Start(TDialogAnswer::Yes);
  Show(*w, a, w->MemoFrame2);
  w->actSplitEditorExecute(nullptr);
  WriteBytes(a, "outside\n");
  w->actReloadFrameExecute(w->MemoFrame1);
  EXPECT_EQ(Text(w->MemoFrame1->QorFMXMemo1), QStringLiteral("outside"));
  EXPECT_EQ(Text(w->MemoFrame2->QorFMXMemo1), QStringLiteral("outside"));
  EXPECT_EQ(w->FSelectedFrame, w->MemoFrame1);
  KeyType(w->MemoFrame2->QorFMXMemo1, QStringLiteral("!"));
  EXPECT_EQ(Text(w->MemoFrame1->QorFMXMemo1), QStringLiteral("!outside"));
}

// The reload replaces text the user agreed to lose: no save question comes in
// between, even for a document without a working file whose undo history remains.
TEST_F(PaneDocumentsTest, ReloadAsksNoSaveQuestion) {
  const QString a = File(QStringLiteral("a.pas"), "a\n");
  auto w = Start(TDialogAnswer::Yes);
  w->LoadFrameFromFile(a, w->MemoFrame2);
  KeyType(w->MemoFrame2->QorFMXMemo1, QStringLiteral("mine "));
  w->UpdateActions();
  WriteBytes(a, "outside\n");
  w->actReloadFrameExecute(w->MemoFrame2);
  EXPECT_TRUE(Dialogs->Questions.isEmpty()) << Dialogs->Questions.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Text(w->MemoFrame2->QorFMXMemo1), QStringLiteral("outside"));
  EXPECT_EQ(Bytes(a), QByteArray("outside\n"));
}

// Declining the reload of a file shown in two panes answers for both.
TEST_F(PaneDocumentsTest, DecliningAReloadAsksOncePerFile) {
  const QString a = File(QStringLiteral("a.pas"), "a\n");
  auto w = Start(TDialogAnswer::No);
  Show(*w, a, w->MemoFrame2);
  w->actSplitEditorExecute(nullptr);
  w->MemoFrame1->FFileChanged = true;
  w->MemoFrame2->FFileChanged = true;
  w->SetMemoFocus(w->MemoFrame2);
  w->SetMemoFocus(w->MemoFrame1);
  EXPECT_EQ(Dialogs->Questions.size(), 1);
}

// A new buffer that was never saved comes back from WORKING FILES, as does one shown
// in another pane.
TEST_F(PaneDocumentsTest, ParkedNewBufferOpensFromTheWorkingFiles) {
  const QString b = File(QStringLiteral("b.pas"), "b\n");
  auto w = Start();
  const QString untitled = w->MemoFrame2->FPredFileName;
  KeyType(w->MemoFrame2->QorFMXMemo1, QStringLiteral("draft"));
  w->UpdateActions();
  Show(*w, b, w->MemoFrame2);  // the buffer is parked
  ASSERT_FALSE(QFileInfo::exists(untitled));
  QTreeWidgetItem* workFiles = w->TreeView1->topLevelItem(0);
  QTreeWidgetItem* entry = nullptr;
  for (int i = 0; i < workFiles->childCount(); ++i) {
    if (workFiles->child(i)->toolTip(0) == untitled) entry = workFiles->child(i);
  }
  ASSERT_NE(entry, nullptr);
  w->TreeView1->setCurrentItem(entry);
  w->TreeView1Click();
  EXPECT_EQ(w->MemoFrame2->FPredFileName, untitled);
  EXPECT_EQ(Text(w->MemoFrame2->QorFMXMemo1), QStringLiteral("draft"));
  EXPECT_TRUE(w->MemoFrame2->FMemoChanged);

  // Split, then the first pane shows b: the buffer is still there for it.
  w->actSplitEditorExecute(nullptr);
  Show(*w, b, w->MemoFrame1);
  w->SetMemoFocus(w->MemoFrame1);
  w->TreeView1->setCurrentItem(entry);
  w->TreeView1Click();
  EXPECT_EQ(w->MemoFrame1->FPredFileName, untitled);
  EXPECT_EQ(Text(w->MemoFrame1->QorFMXMemo1), QStringLiteral("draft"));
}

// Files open in panes and parked in working files are watched in their own
// folders: a change outside the program asks on focus, whichever folder it is in.
TEST_F(PaneDocumentsTest, FilesInEveryPanesFolderAreWatched) {
  const QString a = File(QStringLiteral("one/a.pas"), "a\n");
  const QString b = File(QStringLiteral("two/b.pas"), "b\n");
  const QString c = File(QStringLiteral("three/c.pas"), "c\n");
  auto w = Start(TDialogAnswer::Yes);
  Show(*w, a, w->MemoFrame2);
  w->actSplitEditorExecute(nullptr);
  Show(*w, c, w->MemoFrame1);
  w->LoadFrameFromFile(b, w->MemoFrame1);  // c is parked; b has no working file
  EXPECT_EQ(w->Monitoring()->WatchedFiles(), QStringList({a, c, b}));

  WriteBytes(a, "a changed\n");
  WriteBytes(c, "c changed\n");
  ASSERT_TRUE(WaitFor([&] { return w->MemoFrame2->FFileChanged; }, 3000)) << "the second pane's folder";
  ASSERT_TRUE(WaitFor([&] { return w->WorkFiles()->WorkItemByFileName(c)->FileChanged(); }, 3000));
  w->SetMemoFocus(w->MemoFrame2);
  ASSERT_EQ(Dialogs->Questions.size(), 1);
  EXPECT_EQ(Dialogs->Questions.first(), QStringLiteral("Module \"%1\" time/date changed. Reload?").arg(a));
  EXPECT_EQ(Text(w->MemoFrame2->QorFMXMemo1), QStringLiteral("a changed"));

  // A folder whose last document went is no longer watched.
  w->actClosePaneExecute(w->MemoFrame1->btnCloseFrame);
  EXPECT_FALSE(w->Monitoring()->IsWatched(b));
  EXPECT_FALSE(w->Monitoring()->Watching(QFileInfo(b).path()));
  EXPECT_TRUE(w->Monitoring()->IsWatched(c));
}

// A folder replaced under the window, as build tools and branch switches do: the
// pane hears of it, the watch goes on in the new folder, and a save asks before
// writing the user's text over the new file.
TEST_F(PaneDocumentsTest, FolderReplacedUnderTheWindowIsNoticed) {
  const QString f = File(QStringLiteral("sub/f.txt"), "old\n");
  auto w = Start(TDialogAnswer::No);
  w->Monitoring()->RearmTimer()->setInterval(20);
  Show(*w, f, w->MemoFrame2);
  KeyType(w->MemoFrame2->QorFMXMemo1, QStringLiteral("mine "));
  w->UpdateActions();
  ASSERT_TRUE(QDir(Dir.filePath(QStringLiteral("sub"))).removeRecursively());
  WriteBytes(f, "new\n");
  ASSERT_TRUE(WaitFor([&] { return w->MemoFrame2->FFileChanged; }, 3000));
  ASSERT_TRUE(WaitFor([&] { return w->Monitoring()->Watching(Dir.filePath(QStringLiteral("sub"))); }, 3000));
  w->SetMemoFocus(w->MemoFrame1);
  w->SetMemoFocus(w->MemoFrame2);
  ASSERT_EQ(Dialogs->Questions.size(), 1);
  EXPECT_EQ(Dialogs->Questions.first(), QStringLiteral("Module \"%1\" time/date changed. Reload?").arg(f));
  w->actSaveFileExecute();  // answered No: the new file stays
  ASSERT_EQ(Dialogs->Questions.size(), 2);
  EXPECT_EQ(Dialogs->Questions.last(), QStringLiteral("Module \"%1\" time/date changed. Overwrite?").arg(f));
  EXPECT_EQ(Bytes(f), QByteArray("new\n"));
  EXPECT_TRUE(w->MemoFrame2->FMemoChanged);
  // The watch goes on in the folder made again.
  WriteBytes(f, "newer\n");
  ASSERT_TRUE(WaitFor([&] { return w->MemoFrame2->FFileChanged; }, 3000));
}

// Parking gives back exactly the characters parked: a UTF-16 file's lone surrogate
// halves too, and the next save writes them as they were.
TEST_F(PaneDocumentsTest, ParkingKeepsLoneSurrogates) {
  const QByteArray utf16("\xFF\xFE" "a\0\x00\xD8" "\n\0", 8);
  const QString u = File(QStringLiteral("u.txt"), utf16);
  const QString b = File(QStringLiteral("b.pas"), "b\n");
  auto w = Start();
  Show(*w, u, w->MemoFrame2);
  Show(*w, b, w->MemoFrame2);
  Show(*w, u, w->MemoFrame2);
  EXPECT_EQ(Text(w->MemoFrame2->QorFMXMemo1), QStringLiteral("a") + QChar(0xD800));
  EXPECT_FALSE(w->MemoFrame2->FMemoChanged);
  w->MemoFrame2->QorFMXMemo1->SetCursor(0, 0);
  KeyType(w->MemoFrame2->QorFMXMemo1, QStringLiteral("X"));
  w->actSaveFileExecute();
  EXPECT_EQ(Bytes(u), QByteArray("\xFF\xFE" "X\0a\0\x00\xD8" "\n\0", 10));
}

// After a switch the status bar tells the caret, language and format of what the
// pane shows now; an image has no caret and no language.
TEST_F(PaneDocumentsTest, StatusBarDescribesWhatThePaneShows) {
  const QString a = File(QStringLiteral("a.pas"), "unit a;\ninterface\nend.\n");
  const QString b = File(QStringLiteral("b.txt"), "b\r\n");
  const QString png = Dir.filePath(QStringLiteral("p.png"));
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(png, "PNG"));
  auto w = Start();
  Show(*w, a, w->MemoFrame2);
  w->MemoFrame2->QorFMXMemo1->SetCursor(4, 2);
  w->ShowCaretPos();
  EXPECT_EQ(w->lbCaretPos->text(), QStringLiteral("Ln 3, Col 5"));
  EXPECT_EQ(w->lbStyleSetting->text(), QStringLiteral("Pascal"));

  Show(*w, b, w->MemoFrame2);
  EXPECT_EQ(w->lbCaretPos->text(), QStringLiteral("Ln 1, Col 1"));
  EXPECT_EQ(w->lbStyleSetting->text(), QStringLiteral("Plain Text"));
  EXPECT_EQ(w->lbCRLF->text(), QStringLiteral("CRLF"));
  Show(*w, a, w->MemoFrame2);
  EXPECT_EQ(w->lbStyleSetting->text(), QStringLiteral("Pascal"));
  Show(*w, png, w->MemoFrame2);
  EXPECT_EQ(w->lbCaretPos->text(), QString());
  EXPECT_EQ(w->lbStyleSetting->text(), QStringLiteral("Plain Text"));
  EXPECT_EQ(w->lbEncoding->text(), QStringLiteral(".png"));

  // Focus moving between an image pane and a text pane.
  w->actSplitEditorExecute(nullptr);  // pane 1 shows the image too
  Show(*w, a, w->MemoFrame2);
  w->MemoFrame2->QorFMXMemo1->SetCursor(2, 1);
  w->SetMemoFocus(w->MemoFrame1);
  EXPECT_EQ(w->lbStyleSetting->text(), QStringLiteral("Plain Text"));
  EXPECT_EQ(w->lbCaretPos->text(), QString());
  w->SetMemoFocus(w->MemoFrame2);
  EXPECT_EQ(w->lbStyleSetting->text(), QStringLiteral("Pascal"));
  EXPECT_EQ(w->lbCaretPos->text(), QStringLiteral("Ln 2, Col 3"));
}

}  // namespace
