// Message boxes; see UserDialogs.h.
#include "app/UserDialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace iw {

// Cancel is the default button; any result other than Yes or No answers Cancel.
TDialogAnswer TWidgetDialogs::AskYesNoCancel(const QString& AText) {
  const auto button =
      QMessageBox::warning(FParent, QApplication::applicationName(), AText,
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
  if (button == QMessageBox::Yes) return TDialogAnswer::Yes;
  if (button == QMessageBox::No) return TDialogAnswer::No;
  return TDialogAnswer::Cancel;
}

// Built by hand rather than through the static helper so the clicked button can be compared; a
// clicked button that is neither Yes nor No answers Cancel.
TDialogAnswer TWidgetDialogs::AskYesNo(const QString& AText) {
  QMessageBox box(QMessageBox::Information, QApplication::applicationName(), AText,
                  QMessageBox::Yes | QMessageBox::No, FParent);
  box.exec();
  if (box.clickedButton() == box.button(QMessageBox::Yes)) return TDialogAnswer::Yes;
  if (box.clickedButton() == box.button(QMessageBox::No)) return TDialogAnswer::No;
  return TDialogAnswer::Cancel;
}

// An information box with a single OK button over FParent, titled with the application name.
void TWidgetDialogs::ShowMessage(const QString& AText) {
  QMessageBox::information(FParent, QApplication::applicationName(), AText);
}

}  // namespace iw
