// Message boxes; see UserDialogs.h.
#include "app/common/UserDialogs.h"

#include "app/common/ShellOpen.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace iw {

// Cancel is the default button, and any button other than Yes or No maps to Cancel.
TDialogAnswer TWidgetDialogs::AskYesNoCancel(const QString& AText) {
  const auto button =
      QMessageBox::warning(FParent, QApplication::applicationName(), AText,
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
  if (button == QMessageBox::Yes) return TDialogAnswer::Yes;
  if (button == QMessageBox::No) return TDialogAnswer::No;
  return TDialogAnswer::Cancel;
}

TDialogAnswer TWidgetDialogs::AskYesNo(const QString& AText) { return AskYesNoWithDefault(AText, false); }

TDialogAnswer TWidgetDialogs::AskYesNoDefaultNo(const QString& AText) { return AskYesNoWithDefault(AText, true); }

// Without ADefaultNo, the box picks its default itself. A close that clicks neither Yes nor No
// leaves clickedButton matching neither, and answers Cancel.
TDialogAnswer TWidgetDialogs::AskYesNoWithDefault(const QString& AText, bool ADefaultNo) {
  QMessageBox box(QMessageBox::Information, QApplication::applicationName(), AText,
                  QMessageBox::Yes | QMessageBox::No, FParent);
  if (ADefaultNo) box.setDefaultButton(QMessageBox::No);
  box.exec();
  if (box.clickedButton() == box.button(QMessageBox::Yes)) return TDialogAnswer::Yes;
  if (box.clickedButton() == box.button(QMessageBox::No)) return TDialogAnswer::No;
  return TDialogAnswer::Cancel;
}

void TWidgetDialogs::ShowMessage(const QString& AText) {
  QMessageBox::information(FParent, QApplication::applicationName(), AText);
}

// The plain questions answer "cancelled": a dialog set without them opens and
// saves nothing.
bool TUserDialogs::AskSaveFileName(QString&, const QStringList&, int&) { return false; }
bool TUserDialogs::AskOpenFileName(QString&, const QStringList&) { return false; }
bool TUserDialogs::AskFolder(const QString&, QString& AFolder) {
  // A caller that reads AFolder after a false answer gets an empty text.
  AFolder.clear();
  return false;
}
void TUserDialogs::OpenUrl(const QString&) {}

// AFilterIndex is 1-based: 2 preselects AFilters[1]. An index out of range, such as 0, gives an
// empty text and preselects nothing. If the user then picks the third filter, indexOf gives 2 and
// AFilterIndex becomes 3.
bool TWidgetDialogs::AskSaveFileName(QString& AFileName, const QStringList& AFilters, int& AFilterIndex) {
  QString selected = AFilters.value(AFilterIndex - 1);
  const QString name = QFileDialog::getSaveFileName(
      FParent, QString(), AFileName, AFilters.join(QStringLiteral(";;")), &selected,
      QFileDialog::DontUseCustomDirectoryIcons | QFileDialog::DontConfirmOverwrite);
  if (name.isEmpty()) return false;
  AFileName = name;
  // A selected filter text found in none of AFilters leaves AFilterIndex as it came in.
  const qsizetype index = AFilters.indexOf(selected);
  if (index >= 0) AFilterIndex = static_cast<int>(index) + 1;
  return true;
}

bool TWidgetDialogs::AskOpenFileName(QString& AFileName, const QStringList& AFilters) {
  // AFileName is the dialog's starting file or folder. It changes only when a name is chosen.
  const QString name = QFileDialog::getOpenFileName(FParent, QString(), AFileName, AFilters.join(QStringLiteral(";;")));
  if (name.isEmpty()) return false;
  AFileName = name;
  return true;
}

bool TWidgetDialogs::AskFolder(const QString& ATitle, QString& AFolder) {
  // getExistingDirectory returns an empty text when cancelled, which gives false with an empty
  // AFolder.
  AFolder = QFileDialog::getExistingDirectory(FParent, ATitle);
  return !AFolder.isEmpty();
}

// The qualified name calls the free function, not this member. Passing this shows a failure as a
// message box over FParent.
void TWidgetDialogs::OpenUrl(const QString& AUrl) { iw::OpenUrl(AUrl, true, this); }

}  // namespace iw
