// The modal plugin editor: name, type, path, icon and (for the "plugin" type) the
// script text read from a file.
#pragma once

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace iw {

class TPlugin;
class TUserDialogs;

class TfPluginEdit : public QDialog {
  Q_OBJECT

 public:
  // ADialogs answers the file choices and shows errors; it outlives the form.
  TfPluginEdit(QWidget* AOwner, TUserDialogs& ADialogs);
  ~TfPluginEdit() override;

  // Edits APlugin (the form does not own it); none keeps the form's own new plugin.
  void LoadPLugin(TPlugin* APlugin);
  void cbbTypesChange();
  void btnAddScriptClick();
  void btnLoadImageClick();
  // Writes the form into FPlugin.
  void btnSaveClick();
  // exec(), or the test hook when one is set.
  int ShowModal();
  // The form's own new plugin, handed over (none once LoadPLugin gave another).
  std::unique_ptr<TPlugin> TakePlugin();
  const QImage& Image() const { return FImage; }
  void SetImage(const QImage& AImage);

  // Tests answer the modal form through this.
  static std::function<int(TfPluginEdit&)> ShowModalHook;

  TPlugin* FPlugin = nullptr;
  QWidget* lyt2;
  QLineEdit* txtName;
  QComboBox* cbbTypes;
  QLineEdit* txtPath;
  QPushButton* btnAddScript;
  QLabel* img;
  QPushButton* btnLoadImage;
  QPlainTextEdit* mmoScript;
  QWidget* lyt1;
  QPushButton* btnSave;
  QPushButton* btnCancel;

 private:
  void FormCreate();

  TUserDialogs& FDialogs;
  std::unique_ptr<TPlugin> FOwnPlugin;
  QImage FImage;
};

}  // namespace iw
