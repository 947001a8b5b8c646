// Every question and message box of the application goes through TUserDialogs, so
// that each question flow runs headless in tests with scripted answers.
#pragma once

#include <QString>

class QWidget;

namespace iw {

enum class TDialogAnswer { Yes, No, Cancel };

class TUserDialogs {
 public:
  virtual ~TUserDialogs() = default;
  // An information box with the buttons Yes and No; closing it answers Cancel.
  // Dialogs without such a box ask with AskYesNoCancel.
  virtual TDialogAnswer AskYesNo(const QString& AText) { return AskYesNoCancel(AText); }
  // A warning with the buttons Yes, No and Cancel; closing the box answers Cancel.
  virtual TDialogAnswer AskYesNoCancel(const QString& AText) = 0;
  // A message with an OK button, such as "Error: Open file: " and the error text.
  virtual void ShowMessage(const QString& AText) = 0;
};

// Message boxes over a parent window.
class TWidgetDialogs : public TUserDialogs {
 public:
  explicit TWidgetDialogs(QWidget* AParent) : FParent(AParent) {}
  TDialogAnswer AskYesNo(const QString& AText) override;
  TDialogAnswer AskYesNoCancel(const QString& AText) override;
  void ShowMessage(const QString& AText) override;

 private:
  QWidget* FParent;
};

}  // namespace iw
