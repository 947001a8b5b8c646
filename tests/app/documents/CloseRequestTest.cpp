// The close request with scripted answers.
#include "app/ScriptedDialogs.h"
#include "app/documents/CloseRequest.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace iw;

namespace {

// A window whose panes show the documents given; saves are recorded.
class TFakeWindow : public TCloseRequestHost {
 public:
  // SaveSettings counts the call before it may throw, so a failed write still shows as one attempt
  // in SettingsWritten.
  QString SaveSettings() override {
    ++SettingsWritten;
    if (SettingsFail) throw std::runtime_error("Cannot write file \"settings.ini\": disk full");
    return {};
  }
  // Panes count from 1 and PaneDocuments from 0; value() gives an empty string past the list's
  // end, so panes beyond it read as unchanged.
  QString ChangedPaneDocument(int APane) override { return PaneDocuments.value(APane - 1); }
  // The name goes into Saved before the throw or the false return, so Saved lists every save
  // attempted, failed ones too.
  bool SavePaneDocument(int APane) override {
    Saved << PaneDocuments.value(APane - 1);
    if (APane == FailingPane) throw std::runtime_error("Cannot write file \"a.pas\"");
    return APane != UnsavedPane;
  }
  QStringList ModifiedWorkFileNames() override { return WorkFiles; }
  bool SaveWorkFiles(const QStringList& AFileNames) override {
    Saved << AFileNames;
    return WorkFilesSaveResult;
  }

  int SettingsWritten = 0;
  bool SettingsFail = false;
  QStringList PaneDocuments;  // by pane, empty for unchanged
  QStringList WorkFiles;
  // 0 in UnsavedPane or FailingPane matches no pane, because panes count from 1.
  int UnsavedPane = 0;
  int FailingPane = 0;
  bool WorkFilesSaveResult = true;
  QStringList Saved;
};

const QString kPaneQuestion = QStringLiteral("Text has been changed. Save changes?");
const QString kWorkFilesQuestion = QStringLiteral("There are some unsaved WorkFiles. Save changes?");

}  // namespace

// Every answer is given before anything is written; Cancel anywhere writes nothing.
TEST(CloseRequest, AnswersThenSaves) {
  // Answers are used in the order the questions come. Row five traces as follows: Yes for a.pas in
  // pane 1, no question for pane 2, No for c.pas, Yes for the working files. Saved then holds
  // a.pas and w.pas. Row two answers Yes and then Cancel, and nothing is saved.
  const struct {
    std::deque<TDialogAnswer> Answers;
    int Questions;
    bool Closes;
    QStringList Saved;
  } rows[] = {
      {{TDialogAnswer::Cancel}, 1, false, {}},
      {{TDialogAnswer::Yes, TDialogAnswer::Cancel}, 2, false, {}},
      {{TDialogAnswer::No, TDialogAnswer::Yes, TDialogAnswer::Cancel}, 3, false, {}},
      {{TDialogAnswer::No, TDialogAnswer::No, TDialogAnswer::No}, 3, true, {}},
      {{TDialogAnswer::Yes, TDialogAnswer::No, TDialogAnswer::Yes}, 3, true, {"/p/a.pas", "/p/w.pas"}},
      {{TDialogAnswer::No, TDialogAnswer::Yes, TDialogAnswer::No}, 3, true, {"/p/c.pas"}},
  };
  for (const auto& row : rows) {
    TFakeWindow window;
    // Pane 2 shows a.pas too: one question for the document.
    window.PaneDocuments = {"/p/a.pas", "/p/a.pas", "/p/c.pas"};
    // a.pas was asked about in its pane; only w.pas is left for the working-files question.
    window.WorkFiles = {"/p/a.pas", "/p/w.pas"};
    TScriptedDialogs dialogs(row.Answers);
    EXPECT_EQ(CloseQuery(window, dialogs), row.Closes);
    // The settings are written once on every close request, including those cancelled.
    EXPECT_EQ(window.SettingsWritten, 1);
    EXPECT_EQ(dialogs.Questions.size(), row.Questions);
    EXPECT_EQ(dialogs.Questions.value(0), kPaneQuestion);
    // When three questions are asked, the working-files question is the last.
    if (row.Questions == 3) { EXPECT_EQ(dialogs.Questions.value(2), kWorkFilesQuestion); }
    EXPECT_EQ(window.Saved, row.Saved);
  }
  // With no changed pane and no working file, the window closes without a question.
  TFakeWindow clean;
  TScriptedDialogs dialogs;
  EXPECT_TRUE(CloseQuery(clean, dialogs));
  EXPECT_TRUE(dialogs.Questions.isEmpty());
}

// A save not done keeps the window, and what comes after it is not written.
TEST(CloseRequest, SaveNotDoneKeepsTheWindow) {
  // Three Yes answers are given, but pane 1's save returns false. b.pas and w.pas are never
  // attempted, so Saved holds a.pas only.
  TFakeWindow window;
  window.PaneDocuments = {"/p/a.pas", "/p/b.pas"};
  window.WorkFiles = {"/p/w.pas"};
  window.UnsavedPane = 1;
  TScriptedDialogs dialogs({TDialogAnswer::Yes, TDialogAnswer::Yes, TDialogAnswer::Yes});
  EXPECT_FALSE(CloseQuery(window, dialogs));
  EXPECT_EQ(window.Saved, QStringList{"/p/a.pas"});

  // No changed pane, so the working-files question is the only one; its failed save keeps the
  // window.
  TFakeWindow workFiles;
  workFiles.WorkFiles = {"/p/w.pas"};
  workFiles.WorkFilesSaveResult = false;
  TScriptedDialogs workDialogs({TDialogAnswer::Yes});
  EXPECT_FALSE(CloseQuery(workFiles, workDialogs));
  EXPECT_EQ(workDialogs.Questions, QStringList{kWorkFilesQuestion});
}

TEST(CloseRequest, ErrorsAreShownAndNeverEscape) {
  // The settings exception is shown as "Error: Save settings: " plus its text, and the window
  // still closes.
  TFakeWindow settingsFail;
  settingsFail.SettingsFail = true;
  TScriptedDialogs dialogs;
  EXPECT_TRUE(CloseQuery(settingsFail, dialogs)) << "an unwritable settings file must not trap the user";
  EXPECT_EQ(
      dialogs.Messages,
      QStringList{QStringLiteral("Error: Save settings: Cannot write file \"settings.ini\": disk full")});

  // Pane 1 is unchanged, so only pane 2 is asked about. Its throwing save is shown as "Error: Save
  // file: " plus the text, and the window stays.
  TFakeWindow paneFails;
  paneFails.PaneDocuments = {"", "/p/a.pas"};
  paneFails.FailingPane = 2;
  TScriptedDialogs paneDialogs({TDialogAnswer::Yes});
  EXPECT_FALSE(CloseQuery(paneFails, paneDialogs)) << "a pane whose text could not be saved keeps the window";
  EXPECT_EQ(paneDialogs.Messages,
            QStringList{QStringLiteral("Error: Save file: Cannot write file \"a.pas\"")});
}
