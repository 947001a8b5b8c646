// Dialogs that answer from a script and record what was asked, for headless tests.
#pragma once

#include "app/UserDialogs.h"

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

  bool ScriptDone() const { return FAnswers.empty(); }

  QStringList Questions;
  QStringList Messages;

 private:
  std::deque<TDialogAnswer> FAnswers;
};

}  // namespace iw
