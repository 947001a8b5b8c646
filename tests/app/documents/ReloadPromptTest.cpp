// The reload question and the reload with scripted answers and a fake window.
#include "app/documents/ReloadPrompt.h"

#include "app/ScriptedDialogs.h"
#include "app/common/UserDialogs.h"
#include "app/panes/MemoFrame.h"
#include "editor/FMXMemoStrings.h"
#include "editor/QorFMXMemo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace iw;

namespace {

// A window of three panes whose loader and working files only record what they are asked.
class TFakeWindow : public TReloadHost {
 public:
  // Builds the panes with tags 1 to 3, stored at index tag - 1. Each has FShowsText set, so the
  // prompt treats all three as text panes.
  TFakeWindow() {
    for (int i = 0; i < 3; ++i) {
      Frames[static_cast<size_t>(i)] = std::make_unique<TMemoFrame>(nullptr, QStringLiteral("Frame"), i + 1);
      Frames[static_cast<size_t>(i)]->FShowsText = true;  // text panes
    }
  }
  // Maps tags 1..3 onto Frames[0..2] and returns nullptr for any other tag. This lets the prompt's
  // lookups miss without the fake failing.
  TMemoFrame* GetMemoFrameByTag(int ATag) const override {
    return ATag >= 1 && ATag <= 3 ? Frames[static_cast<size_t>(ATag - 1)].get() : nullptr;
  }
  // Appends every call in order. Tests can then check a clear (false) followed by a re-mark (true)
  // after a failed reload, not just the final state.
  void WorkFilesSetFileChanges(const QString& AFileName, bool AValue) override {
    WorkFileChanges.emplace_back(AFileName, AValue);
  }
  void WorkFilesReloadStream(const QString& AFileName) override { Reloaded << AFileName; }
  void LoadFrameFromFile(const QString& AFileName, TMemoFrame* AFrame, int ALine, bool AReadOnly) override {
    Loads << QStringLiteral("%1 pane %2 line %3%4")
                 .arg(AFileName)
                 .arg(AFrame->Tag())
                 .arg(ALine)
                 .arg(AReadOnly ? " read-only" : "");
    if (AFrame->FMemoChanged || AFrame->QorFMXMemo1->Modified()) Loads << QStringLiteral("with unsaved text");
    // Two ways a load can fail. LoadThrows throws after recording. LoadFails returns normally but
    // leaves FPredFileName as it was. The failed-reload test runs both.
    if (LoadThrows) throw std::runtime_error("cannot read");
    if (!LoadFails) AFrame->FPredFileName = AFileName;
  }
  // Hands the styler straight to the memo, so a reload's styling ends up on the pane itself.
  void SetPaneStyler(TMemoFrame* AFrame, TQorFMXMemoCustomStyler* AStyler) override {
    AFrame->QorFMXMemo1->SetSyntaxStyles(AStyler);
  }
  void OpenPairedFile(const QString& AFileName) override { Paired << AFileName; }
  // Stamps is a real TDiskStamps. Remember() in a test therefore stores the file's actual stamp,
  // which the prompt compares against the disk.
  std::optional<TDiskStamp> KnownDiskStamp(const QString& AFileName) const override {
    return Stamps.Known(AFileName);
  }
  void SetDiskStamp(const QString& AFileName, const std::optional<TDiskStamp>& AStamp) override {
    Stamps.Set(AFileName, AStamp);
  }

  // Only valid for tags 1 to 3. Any other tag dereferences the nullptr from GetMemoFrameByTag.
  TMemoFrame& Frame(int ATag) const { return *GetMemoFrameByTag(ATag); }

  std::array<std::unique_ptr<TMemoFrame>, 3> Frames;
  std::vector<std::pair<QString, bool>> WorkFileChanges;
  QStringList Reloaded, Loads, Paired;
  TDiskStamps Stamps;
  // LoadFails and LoadThrows are both false by default, so loads succeed unless a test asks
  // otherwise.
  bool LoadFails = false;
  bool LoadThrows = false;
};

// These texts must match the prompt's wording exactly, because tests compare the recorded
// questions against them as whole strings.
QString Question(const QString& AName) {
  return QStringLiteral("Module \"%1\" time/date changed. Reload?").arg(AName);
}
QString LoseQuestion(const QString& AName) {
  return QStringLiteral("Module \"%1\" has unsaved changes. Reload and lose them?").arg(AName);
}

class ReloadPromptTest : public ::testing::Test {
 protected:
  // Writes a real unit1.pas into a fresh temporary folder before each test. The prompt checks the
  // file on disk, and FileThatHasGoneLeavesThePane removes it to take the other path.
  void SetUp() override {
    ASSERT_TRUE(FTemp.isValid());
    FName = FTemp.filePath("unit1.pas");
    QFile file(FName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("unit unit1;\n");
  }
  // Pane 2 shows the file, caret on line 3 (0-based), marked changed.
  TMemoFrame& ChangedPane() {
    TMemoFrame& frame = FWindow.Frame(2);
    frame.FPredFileName = FName;
    // Five lines, so later checks of Lines().Count() == 5 show the text was not replaced by a
    // load.
    frame.QorFMXMemo1->Lines().SetText(QStringLiteral("a\nb\nc\nd\ne"));
    frame.QorFMXMemo1->SetCursor(0, 3);
    frame.FFileChanged = true;
    return frame;
  }

  QTemporaryDir FTemp;
  QString FName;
  TFakeWindow FWindow;
};

}  // namespace

// Three panes: the exact name, the name padded with blanks, and the name in another letter case.
// The first two are marked and the third is not.
TEST_F(ReloadPromptTest, ChangeMarksPanesByTrimmedExactName) {
  FWindow.Frame(1).FPredFileName = FName;
  FWindow.Frame(2).FPredFileName = QStringLiteral("  %1\t").arg(FName);
  FWindow.Frame(3).FPredFileName = FTemp.filePath("Unit1.pas");
  TScriptedDialogs dialogs;
  TReloadPrompt prompt(FWindow, dialogs);
  // The reported name carries a trailing blank. The work files still get one call, with the
  // trimmed name, even though two panes matched.
  prompt.SetFileChanged(FName + QStringLiteral(" "));
  EXPECT_TRUE(FWindow.Frame(1).FFileChanged);
  EXPECT_TRUE(FWindow.Frame(2).FFileChanged);
  EXPECT_FALSE(FWindow.Frame(3).FFileChanged) << "another letter case is another file";
  EXPECT_EQ(FWindow.WorkFileChanges, (std::vector<std::pair<QString, bool>>{{FName, true}}));
}

// A report of a file that is as the documents last wrote it is the program's own
// save, however late it comes: nothing is marked. A change after it is.
TEST_F(ReloadPromptTest, ReportOfAnOwnSaveMarksNothing) {
  FWindow.Frame(2).FPredFileName = FName;
  // Remember stores the file's current stamp as the program's own save. The report that follows
  // matches it and marks nothing. Appending a line changes the stamp, so the second report marks
  // the pane.
  FWindow.Stamps.Remember(FName);
  TScriptedDialogs dialogs;
  TReloadPrompt prompt(FWindow, dialogs);
  prompt.SetFileChanged(FName);
  EXPECT_FALSE(FWindow.Frame(2).FFileChanged);
  EXPECT_TRUE(FWindow.WorkFileChanges.empty());
  QFile file(FName);
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write("interface\n");
  file.close();
  prompt.SetFileChanged(FName);
  EXPECT_TRUE(FWindow.Frame(2).FFileChanged);
}

TEST_F(ReloadPromptTest, Answers) {
  struct TCase {
    TDialogAnswer Answer;
    bool Reloads;
    bool StillChanged;
  };
  // Yes reloads and clears the mark. No clears the mark and keeps the text. Cancel leaves the mark
  // set and tells the work files nothing.
  const TCase cases[] = {
      {TDialogAnswer::Yes, true, false},
      {TDialogAnswer::No, false, false},
      {TDialogAnswer::Cancel, false, true},  // closed: asked again at the next focus
  };
  for (const TCase& c : cases) {
    TFakeWindow window;
    TMemoFrame& frame = window.Frame(2);
    frame.FPredFileName = FName;
    frame.QorFMXMemo1->Lines().SetText(QStringLiteral("a\nb\nc\nd"));
    frame.QorFMXMemo1->SetCursor(0, 3);
    frame.QorFMXMemo1->SetReadOnly(true);
    frame.FFileChanged = true;
    TScriptedDialogs dialogs({c.Answer});
    TReloadPrompt prompt(window, dialogs);
    prompt.CheckFileChanged(&frame);
    EXPECT_EQ(dialogs.Questions, QStringList{Question(FName)});
    EXPECT_EQ(frame.FFileChanged, c.StillChanged);
    EXPECT_EQ(frame.FPredFileName, FName);
    if (c.Reloads) {
      EXPECT_EQ(window.Reloaded, QStringList{FName});
      EXPECT_EQ(window.Loads, QStringList{FName + " pane 2 line 3 read-only"});
      // Yes also opens the file's paired file, here recorded once under the same name.
      EXPECT_EQ(window.Paired, QStringList{FName});
    } else {
      EXPECT_TRUE(window.Loads.isEmpty());
    }
    if (c.StillChanged) {
      EXPECT_TRUE(window.WorkFileChanges.empty());
    } else {
      EXPECT_EQ(window.WorkFileChanges, (std::vector<std::pair<QString, bool>>{{FName, false}}));
    }
  }
}

TEST_F(ReloadPromptTest, NothingToAsk) {
  // The script is empty, so each of these calls must return without asking. The cases are: no
  // pane, a pane never marked changed, no sender, and a sender that is not a pane.
  TScriptedDialogs dialogs;  // any question fails the test
  TReloadPrompt prompt(FWindow, dialogs);
  prompt.CheckFileChanged(nullptr);
  FWindow.Frame(1).FPredFileName = FName;
  prompt.CheckFileChanged(&FWindow.Frame(1));
  prompt.actReloadFrameExecute(nullptr);
  QObject notAPane;
  prompt.actReloadFrameExecute(&notAPane);
  EXPECT_TRUE(FWindow.Loads.isEmpty());
  EXPECT_TRUE(FWindow.WorkFileChanges.empty());
}

// Yes throws the pane's unsaved text away only after a second question.
TEST_F(ReloadPromptTest, UnsavedTextIsNotLostWithoutAsking) {
  struct TCase {
    TDialogAnswer Second;
    bool Reloads;
    bool StillChanged;
  };
  const TCase cases[] = {
      {TDialogAnswer::Yes, true, false},
      {TDialogAnswer::No, false, false},  // keeps the text; the user saves it over the file
      {TDialogAnswer::Cancel, false, true},
  };
  for (const TCase& c : cases) {
    TFakeWindow window;
    TMemoFrame& frame = window.Frame(1);
    frame.FPredFileName = FName;
    frame.FFileChanged = true;
    frame.FMemoChanged = true;
    // The first Yes means "reload"; the case's answer goes to the second, lose-the-text question.
    // Both questions are expected in that order in every case.
    TScriptedDialogs dialogs({TDialogAnswer::Yes, c.Second});
    TReloadPrompt prompt(window, dialogs);
    prompt.CheckFileChanged(&frame);
    EXPECT_EQ(dialogs.Questions, QStringList({Question(FName), LoseQuestion(FName)}));
    // Only the second Yes reaches the loader. No and Cancel both stop before it.
    EXPECT_EQ(window.Loads.size(), c.Reloads ? 1 : 0);
    EXPECT_EQ(frame.FFileChanged, c.StillChanged);
  }
}

// The real message boxes: Enter on the first question reloads, Enter on the second
// keeps the unsaved text, so two presses of Enter lose nothing.
TEST_F(ReloadPromptTest, EnterTwiceKeepsUnsavedText) {
  TMemoFrame& frame = ChangedPane();
  frame.FMemoChanged = true;
  // Real message boxes rather than a script, so the boxes' default buttons decide what Enter does.
  TWidgetDialogs dialogs(nullptr);
  TReloadPrompt prompt(FWindow, dialogs);
  QStringList asked;
  QTimer enter;
  // Every 20 ms this acts on whatever modal box is up. It records the box's label and sends Return
  // to the focused button, or to the box itself if nothing has focus.
  QObject::connect(&enter, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    asked << box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
    QWidget* target = box->focusWidget() ? box->focusWidget() : box;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
  });
  enter.start(20);
  // This blocks inside each box's own event loop. The timer keeps firing there, which is how both
  // boxes get answered.
  prompt.CheckFileChanged(&frame);
  enter.stop();
  EXPECT_EQ(asked, QStringList({Question(FName), LoseQuestion(FName)}));
  EXPECT_TRUE(FWindow.Loads.isEmpty());
  // Still five lines, still changed: the second Enter kept the unsaved text, so nothing was
  // loaded.
  EXPECT_EQ(frame.QorFMXMemo1->Lines().Count(), 5);
  EXPECT_TRUE(frame.FMemoChanged);
}

TEST_F(ReloadPromptTest, FailedReloadKeepsTheDocumentAndTheQuestion) {
  // Runs both failure kinds: a load that returns without taking the file, and one that throws.
  for (const bool throws : {false, true}) {
    TFakeWindow window;
    TMemoFrame& frame = window.Frame(2);
    frame.FPredFileName = FName;
    frame.FFileChanged = true;
    frame.FMemoChanged = true;
    frame.QorFMXMemo1->SetModified(true);
    window.LoadFails = !throws;
    window.LoadThrows = throws;
    TScriptedDialogs dialogs({TDialogAnswer::Yes, TDialogAnswer::Yes});
    TReloadPrompt prompt(window, dialogs);
    prompt.CheckFileChanged(&frame);
    EXPECT_EQ(window.Loads.size(), 1) << "the loader is not offered text to save";
    EXPECT_EQ(frame.FPredFileName, FName) << "the pane still knows its document";
    EXPECT_TRUE(frame.FMemoChanged && frame.QorFMXMemo1->Modified()) << "and that it has unsaved changes";
    EXPECT_TRUE(frame.FFileChanged);
    // The work files are first cleared (false) for the reload. After the failure they are marked
    // again (true), so the question comes back at the next focus.
    EXPECT_EQ(window.WorkFileChanges, (std::vector<std::pair<QString, bool>>{{FName, false}, {FName, true}}));
    EXPECT_TRUE(window.Paired.isEmpty());
    // The fake loader records no message of its own. An empty Messages list shows the prompt adds
    // no second report on top of the loader's.
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << "the loader reports its own errors";
  }
}

TEST_F(ReloadPromptTest, FileThatHasGoneLeavesThePane) {
  TMemoFrame& frame = ChangedPane();
  // With the file gone, the answer does not lead to a reload. The mark is cleared, and the pane
  // keeps both its name and its five lines of text.
  ASSERT_TRUE(QFile::remove(FName));
  TScriptedDialogs dialogs({TDialogAnswer::Yes});
  TReloadPrompt prompt(FWindow, dialogs);
  prompt.CheckFileChanged(&frame);
  EXPECT_FALSE(frame.FFileChanged);
  EXPECT_EQ(frame.FPredFileName, FName);
  EXPECT_TRUE(FWindow.Reloaded.isEmpty()) << "nothing to read the parked text from";
  EXPECT_TRUE(FWindow.Loads.isEmpty());
  EXPECT_EQ(frame.QorFMXMemo1->Lines().Count(), 5);
}

// The message box moves the focus away and back; the pane's focus handler must not
// ask a second time while the first question is open.
TEST_F(ReloadPromptTest, NoSecondQuestionWhileOneIsOpen) {
  TMemoFrame& frame = ChangedPane();
  // Calls Refocus from inside the question, before the scripted answer is taken. This mimics a
  // focus handler that fires while the box is open.
  class TRefocusingDialogs : public TScriptedDialogs {
   public:
    using TScriptedDialogs::TScriptedDialogs;
    TDialogAnswer AskYesNoCancel(const QString& AText) override {
      if (Refocus) Refocus();
      return TScriptedDialogs::AskYesNoCancel(AText);
    }
    std::function<void()> Refocus;
  } dialogs({TDialogAnswer::No});
  TReloadPrompt prompt(FWindow, dialogs);
  // The nested call runs while the first question is still open. One recorded question shows it
  // returned without asking. With a script of one answer, a second question would also have had
  // nothing left to answer.
  dialogs.Refocus = [&] { prompt.CheckFileChanged(&frame); };
  prompt.CheckFileChanged(&frame);
  EXPECT_EQ(dialogs.Questions.size(), 1);
  EXPECT_FALSE(frame.FFileChanged);
}
