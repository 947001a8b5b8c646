// Every question and message box of the application goes through TUserDialogs, so
// that each question flow runs headless in tests with scripted answers.
#pragma once

#include <QString>
#include <QStringList>

class QUrl;
class QWidget;

namespace iw {

enum class TDialogAnswer { Yes, No, Cancel };

class TUserDialogs {
 public:
  virtual ~TUserDialogs() = default;
  // An information box with the buttons Yes and No; closing it answers Cancel.
  // Dialogs without such a box ask with AskYesNoCancel.
  virtual TDialogAnswer AskYesNo(const QString& AText) { return AskYesNoCancel(AText); }
  // The same box with No as its default button: for a question whose Yes throws
  // something away, so that Enter does not.
  virtual TDialogAnswer AskYesNoDefaultNo(const QString& AText) { return AskYesNo(AText); }
  // A warning with the buttons Yes, No and Cancel; closing the box answers Cancel.
  virtual TDialogAnswer AskYesNoCancel(const QString& AText) = 0;
  // A message with an OK button, such as "Error: Open file: " and the error text.
  virtual void ShowMessage(const QString& AText) = 0;
  // The save dialog: AFileName comes in as the suggested name and goes out as the
  // chosen one; AFilterIndex (1-based into AFilters) likewise. False when cancelled.
  // It does not ask before overwriting a file: the caller knows the name it writes
  // (an extension may be added) and whether that file is the document's own.
  virtual bool AskSaveFileName(QString& AFileName, const QStringList& AFilters, int& AFilterIndex);
  // The open dialog; False when cancelled.
  virtual bool AskOpenFileName(QString& AFileName, const QStringList& AFilters);
  // A folder picker with a title; False (and an empty folder) when cancelled.
  virtual bool AskFolder(const QString& ATitle, QString& AFolder);
  // Opens an address in the browser.
  virtual void OpenUrl(const QString& AUrl);
};

// Message boxes over a parent window.
class TWidgetDialogs : public TUserDialogs {
 public:
  explicit TWidgetDialogs(QWidget* AParent) : FParent(AParent) {}
  TDialogAnswer AskYesNo(const QString& AText) override;
  TDialogAnswer AskYesNoDefaultNo(const QString& AText) override;
  TDialogAnswer AskYesNoCancel(const QString& AText) override;
  void ShowMessage(const QString& AText) override;
  bool AskSaveFileName(QString& AFileName, const QStringList& AFilters, int& AFilterIndex) override;
  bool AskOpenFileName(QString& AFileName, const QStringList& AFilters) override;
  bool AskFolder(const QString& ATitle, QString& AFolder) override;
  void OpenUrl(const QString& AUrl) override;

 private:
  TDialogAnswer AskYesNoWithDefault(const QString& AText, bool ADefaultNo);

  QWidget* FParent;
};

}  // namespace iw
