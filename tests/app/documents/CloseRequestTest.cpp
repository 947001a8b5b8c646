// The close request with scripted answers.
#include "app/ScriptedDialogs.h"
#include "app/documents/CloseRequest.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace iw;

namespace {

// A window whose panes answer their save question from a script.
class TFakeWindow : public TCloseRequestHost {
 public:
  void SaveSettings() override {
    ++SettingsWritten;
    if (SettingsFail) throw std::runtime_error("Cannot write file \"settings.ini\": disk full");
  }
  bool CheckSaveFrame(int APane) override {
    Asked.push_back(APane);
    if (APane == FailingPane) throw std::runtime_error("Cannot write file \"a.pas\"");
    return APane != CancelledPane;
  }
  int ModifiedWorkFilesCount() override { return ModifiedWorkFiles; }
  bool SaveModifiedWorkFiles() override {
    ++WorkFilesSaved;
    return WorkFilesSaveResult;
  }

  int SettingsWritten = 0;
  bool SettingsFail = false;
  int CancelledPane = 0;
  int FailingPane = 0;
  int ModifiedWorkFiles = 0;
  int WorkFilesSaved = 0;
  bool WorkFilesSaveResult = true;
  std::vector<int> Asked;
};

const QString kWorkFilesQuestion = QStringLiteral("There are some unsaved WorkFiles. Save changes?");

}  // namespace

TEST(CloseRequest, CancelOnOnePaneKeepsTheWindowAfterAskingEveryPane) {
  TFakeWindow window;
  window.CancelledPane = 1;
  window.ModifiedWorkFiles = 2;
  TScriptedDialogs dialogs;
  EXPECT_FALSE(CloseQuery(window, dialogs));
  EXPECT_EQ(window.SettingsWritten, 1);
  EXPECT_EQ(window.Asked, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(dialogs.Questions.isEmpty()) << "no working-files question after a Cancel";
}

// Yes writes the working files and closes only when every one was written.
TEST(CloseRequest, ModifiedWorkFilesQuestion) {
  const struct {
    TDialogAnswer Answer;
    bool SaveResult;
    bool Closes;
    int Saved;
  } rows[] = {{TDialogAnswer::Yes, true, true, 1},
              {TDialogAnswer::Yes, false, false, 1},
              {TDialogAnswer::No, true, true, 0},
              {TDialogAnswer::Cancel, true, false, 0}};
  for (const auto& row : rows) {
    TFakeWindow window;
    window.ModifiedWorkFiles = 1;
    window.WorkFilesSaveResult = row.SaveResult;
    TScriptedDialogs dialogs({row.Answer});
    EXPECT_EQ(CloseQuery(window, dialogs), row.Closes);
    EXPECT_EQ(window.WorkFilesSaved, row.Saved);
    EXPECT_EQ(dialogs.Questions, QStringList{kWorkFilesQuestion});
  }
  TFakeWindow clean;
  TScriptedDialogs dialogs;
  EXPECT_TRUE(CloseQuery(clean, dialogs));
  EXPECT_TRUE(dialogs.Questions.isEmpty());
}

TEST(CloseRequest, ErrorsAreShownAndNeverEscape) {
  TFakeWindow settingsFail;
  settingsFail.SettingsFail = true;
  TScriptedDialogs dialogs;
  EXPECT_TRUE(CloseQuery(settingsFail, dialogs)) << "an unwritable settings file must not trap the user";
  EXPECT_EQ(
      dialogs.Messages,
      QStringList{QStringLiteral("Error: Save settings: Cannot write file \"settings.ini\": disk full")});

  TFakeWindow paneFails;
  paneFails.FailingPane = 2;
  TScriptedDialogs paneDialogs;
  EXPECT_FALSE(CloseQuery(paneFails, paneDialogs)) << "a pane whose text could not be saved keeps the window";
  EXPECT_EQ(paneFails.Asked, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(paneDialogs.Messages,
            QStringList{QStringLiteral("Error: Save file: Cannot write file \"a.pas\"")});
}
