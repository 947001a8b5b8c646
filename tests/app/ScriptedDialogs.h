// Dialogs that answer from a script and record what was asked, for headless tests.
#pragma once

#include "app/common/UserDialogs.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <deque>

namespace iw {

class TScriptedDialogs : public TUserDialogs {
 public:
  // Answers AskYesNoCancel in this order; a question beyond the script fails the test.
  explicit TScriptedDialogs(std::deque<TDialogAnswer> AAnswers = {}) : FAnswers(std::move(AAnswers)) {}

  TDialogAnswer AskYesNoCancel(const QString& AText) override {
    Questions << AText;
    if (FAnswers.empty()) {
      ADD_FAILURE() << "unexpected question: " << AText.toStdString();
      return TDialogAnswer::Cancel;
    }
    const TDialogAnswer answer = FAnswers.front();
    FAnswers.pop_front();
    return answer;
  }
  void ShowMessage(const QString& AText) override { Messages << AText; }

  // Save and open dialogs answer from SaveNames / OpenNames (an empty name
  // cancels); the filter index chosen is SaveFilterIndex when set.
  bool AskSaveFileName(QString& AFileName, const QStringList& AFilters, int& AFilterIndex) override {
    SuggestedNames << AFileName;
    SaveFilters = AFilters;
    if (SaveNames.empty()) {
      ADD_FAILURE() << "unexpected save dialog for " << AFileName.toStdString();
      return false;
    }
    AFileName = SaveNames.front();
    SaveNames.pop_front();
    if (SaveFilterIndex > 0) AFilterIndex = SaveFilterIndex;
    return !AFileName.isEmpty();
  }
  bool AskOpenFileName(QString& AFileName, const QStringList&) override {
    if (OpenNames.empty()) {
      ADD_FAILURE() << "unexpected open dialog";
      return false;
    }
    AFileName = OpenNames.front();
    OpenNames.pop_front();
    return !AFileName.isEmpty();
  }
  bool AskFolder(const QString& ATitle, QString& AFolder) override {
    FolderTitles << ATitle;
    AFolder = Folder;
    return !AFolder.isEmpty();
  }
  void OpenUrl(const QString& AUrl) override { Urls << AUrl; }

  bool ScriptDone() const { return FAnswers.empty(); }

  QStringList Questions;
  QStringList Messages;
  std::deque<QString> SaveNames;
  int SaveFilterIndex = 0;
  QStringList SuggestedNames;
  QStringList SaveFilters;
  std::deque<QString> OpenNames;
  QString Folder;
  QStringList FolderTitles;
  QStringList Urls;

 private:
  std::deque<TDialogAnswer> FAnswers;
};

}  // namespace iw
