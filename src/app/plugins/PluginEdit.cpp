// The plugin editor; see PluginEdit.h.
#include "app/plugins/PluginEdit.h"

#include "app/plugins/Plugins.h"
#include "app/common/UserDialogs.h"
#include "platform/QtRegularFile.h"
#include "platform/TextFile.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace iw {

// Tests set this so that ShowModal returns the hook's result instead of running the dialog's event
// loop. When it is empty, ShowModal calls exec().
std::function<int(TfPluginEdit&)> TfPluginEdit::ShowModalHook;

namespace {

// One height is shared by the name, type and path rows, the add and image buttons, and the
// Save/Cancel strip.
constexpr int RowHeight = 40;
// An icon is kept in the plugins file, which is read back only up to 64 MiB.
constexpr qint64 kMaxIconFileBytes = 16 * 1024 * 1024;

template <class T>
T* Named(T* AWidget, const char* AName) {
  AWidget->setObjectName(QString::fromLatin1(AName));
  return AWidget;
}

}  // namespace

// Builds a fixed-height upper strip with the fields on the left and the icon column on the right,
// then the script memo, which takes the spare height, then the button strip. FormCreate runs after
// the connects, so filling the type list already drives cbbTypesChange.
TfPluginEdit::TfPluginEdit(QWidget* AOwner, TUserDialogs& ADialogs) : QDialog(AOwner), FDialogs(ADialogs) {
  setObjectName(QStringLiteral("fPluginEdit"));
  setWindowTitle(QStringLiteral("Edit plugin"));
  resize(462, 500);
  auto* layout = new QVBoxLayout(this);

  lyt2 = Named(new QWidget(this), "lyt2");
  lyt2->setFixedHeight(177);
  auto* upper = new QHBoxLayout(lyt2);
  upper->setContentsMargins(0, 0, 0, 0);
  auto* fields = new QVBoxLayout;
  fields->setContentsMargins(5, 5, 5, 5);
  txtName = Named(new QLineEdit(lyt2), "txtName");
  cbbTypes = Named(new QComboBox(lyt2), "cbbTypes");
  txtPath = Named(new QLineEdit(lyt2), "txtPath");
  btnAddScript = Named(new QPushButton(QStringLiteral("+"), lyt2), "btnAddScript");
  btnAddScript->setFixedWidth(43);
  for (QWidget* field : {static_cast<QWidget*>(txtName), static_cast<QWidget*>(cbbTypes),
                         static_cast<QWidget*>(txtPath), static_cast<QWidget*>(btnAddScript)}) {
    field->setFixedHeight(RowHeight);
  }
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(txtPath, 1);
  pathRow->addWidget(btnAddScript);
  fields->addWidget(txtName);
  fields->addWidget(cbbTypes);
  fields->addLayout(pathRow);
  fields->addStretch();
  auto* imageColumn = new QVBoxLayout;
  img = Named(new QLabel(lyt2), "img");
  img->setFixedWidth(185);
  img->setAlignment(Qt::AlignCenter);
  img->setScaledContents(true);
  btnLoadImage = Named(new QPushButton(QStringLiteral("Load image"), lyt2), "btnLoadImage");
  btnLoadImage->setFixedSize(185, RowHeight);
  imageColumn->addWidget(img, 1);
  imageColumn->addWidget(btnLoadImage);
  upper->addLayout(fields, 1);
  upper->addLayout(imageColumn);

  mmoScript = Named(new QPlainTextEdit(this), "mmoScript");
  mmoScript->setReadOnly(true);
  mmoScript->setLineWrapMode(QPlainTextEdit::NoWrap);

  lyt1 = Named(new QWidget(this), "lyt1");
  lyt1->setFixedHeight(RowHeight);
  auto* buttons = new QHBoxLayout(lyt1);
  buttons->setContentsMargins(0, 0, 0, 0);
  btnSave = Named(new QPushButton(QStringLiteral("Save"), lyt1), "btnSave");
  btnCancel = Named(new QPushButton(QStringLiteral("Cancel"), lyt1), "btnCancel");
  btnSave->setFixedWidth(100);
  btnCancel->setFixedWidth(100);
  btnSave->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(btnSave);
  buttons->addWidget(btnCancel);

  layout->addWidget(lyt2);
  layout->addWidget(mmoScript, 1);
  layout->addWidget(lyt1);
  layout->addSpacing(10);

  connect(cbbTypes, &QComboBox::currentIndexChanged, this, [this] { cbbTypesChange(); });
  connect(btnAddScript, &QPushButton::clicked, this, [this] { btnAddScriptClick(); });
  connect(btnLoadImage, &QPushButton::clicked, this, [this] { btnLoadImageClick(); });
  // btnSaveClick writes the fields into FPlugin before accept(). A caller that sees Accepted
  // therefore finds the plugin updated, while Cancel leaves it untouched.
  connect(btnSave, &QPushButton::clicked, this, [this] {
    btnSaveClick();
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects as well
  FormCreate();
}

// A plugin given through LoadPLugin is not owned, so it is not freed here. FOwnPlugin, if never
// taken, is freed with the form.
TfPluginEdit::~TfPluginEdit() { FPlugin = nullptr; }

// Each form starts on a fresh plugin it owns, so Save without LoadPLugin fills that plugin for
// TakePlugin. Type index 0 ("url" in PluginTypeNames) hides the script controls.
void TfPluginEdit::FormCreate() {
  FOwnPlugin = std::make_unique<TPlugin>();
  FPlugin = FOwnPlugin.get();
  cbbTypes->clear();
  cbbTypes->addItems(PluginTypeNames());
  cbbTypes->setCurrentIndex(0);
  cbbTypesChange();
}

// A null argument keeps the form on its own plugin. Otherwise FPlugin points at APlugin from here
// on, and TakePlugin then returns null.
void TfPluginEdit::LoadPLugin(TPlugin* APlugin) {
  if (!APlugin) return;
  FPlugin = APlugin;
  txtName->setText(APlugin->FName);
  SetImage(APlugin->FIcon);
  txtPath->setText(APlugin->FPath);
  // A stored type outside the list shows as none; saving keeps it unless the user picks one.
  cbbTypes->setCurrentIndex(APlugin->FType >= 0 && APlugin->FType < cbbTypes->count() ? APlugin->FType : -1);
  // This call is made directly because setCurrentIndex emits no change signal when the index is
  // already the same.
  cbbTypesChange();
  mmoScript->setPlainText(APlugin->FScript);
}

// Index 1 ("plugin") shows the script button and memo and makes the path read-only, since
// btnAddScriptClick fills it. Index 0 or -1 hides them and leaves the path editable.
void TfPluginEdit::cbbTypesChange() {
  const bool script = cbbTypes->currentIndex() == 1;
  btnAddScript->setVisible(script);
  mmoScript->setVisible(script);
  txtPath->setReadOnly(script);
}

// The path and memo change only after the file has been read. A read error shows a message and
// keeps both as they were, and a cancelled choice does nothing.
void TfPluginEdit::btnAddScriptClick() {
  QString fileName;
  if (!FDialogs.AskOpenFileName(fileName, {QStringLiteral("Scripts (*.pas)")})) return;
  try {
    const QString text = QString::fromStdU16String(ReadTextFile(fileName.toStdString()).Text);
    txtPath->setText(fileName);
    mmoScript->setPlainText(text);
  } catch (const std::exception& e) {
    FDialogs.ShowMessage(QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
  }
}

void TfPluginEdit::btnLoadImageClick() {
  QString fileName;
  if (!FDialogs.AskOpenFileName(fileName, {QStringLiteral("Icons (*.png)")})) return;
  // Read as bytes first: a pipe or device under the name is refused, not waited on.
  QByteArray bytes;
  try {
    bytes = ReadRegularFile(fileName, kMaxIconFileBytes);
  } catch (const std::exception& e) {
    FDialogs.ShowMessage(QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
    return;
  }
  // If the bytes cannot be decoded, the message is shown and the previous icon stays.
  QImage image;
  if (!image.loadFromData(bytes)) {
    FDialogs.ShowMessage(QStringLiteral("Error: Cannot read the image \"%1\"").arg(fileName));
    return;
  }
  SetImage(image);
}

// A null image clears the label with an empty pixmap. FImage, not the label, is what btnSaveClick
// writes into the plugin.
void TfPluginEdit::SetImage(const QImage& AImage) {
  FImage = AImage;
  img->setPixmap(AImage.isNull() ? QPixmap() : QPixmap::fromImage(AImage));
}

// A type index of -1 (a stored type outside the list with none picked) leaves FType unchanged.
void TfPluginEdit::btnSaveClick() {
  if (!FPlugin) return;
  FPlugin->FName = txtName->text();
  FPlugin->FIcon = FImage;
  FPlugin->FPath = txtPath->text();
  if (cbbTypes->currentIndex() >= 0) FPlugin->FType = cbbTypes->currentIndex();
  // The memo shows line breaks as LF; a script it did not change keeps its own.
  const QString script = mmoScript->toPlainText();
  // For example, a stored "a\r\nb" becomes "a\nb" here, which equals the memo text, so FScript is
  // not rewritten.
  if (QString(FPlugin->FScript).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) != script) {
    FPlugin->FScript = script;
  }
}

int TfPluginEdit::ShowModal() { return ShowModalHook ? ShowModalHook(*this) : exec(); }

// Returns null when LoadPLugin pointed the form at another plugin or the plugin was already taken.
// Afterwards FPlugin is null, so btnSaveClick does nothing.
std::unique_ptr<TPlugin> TfPluginEdit::TakePlugin() {
  if (FPlugin != FOwnPlugin.get()) return nullptr;
  FPlugin = nullptr;
  return std::move(FOwnPlugin);
}

}  // namespace iw
