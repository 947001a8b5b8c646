// The main window's plugin panel and commands: the list views, add, edit, remove,
// load and save, and running the script on a double click; see MainWindow.h.
#include "app/common/Application.h"
#include "app/window/MainWindow.h"
#include "app/settings/OptionsFrame.h"
#include "app/plugins/PluginEdit.h"
#include "app/plugins/Plugins.h"
#include "app/plugins/ScriptRunner.h"
#include "app/settings/KeptCopy.h"
#include "app/settings/LiveLockWait.h"
#include "app/common/UserDialogs.h"
#include "editor/QorFMXMemo.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace iw {

namespace {

constexpr int PluginItemHeight = 100;
constexpr int PluginImageSize = 80;

// Why the list was not written to its file, and where it went instead.
QString KeptPluginsText(const TPlugins::TExitSave& ADone) {
  return KeptCopyText(ADone.Error, QStringLiteral("The plugins were"), ADone.KeptIn);
}

}  // namespace

void TfrmMain::BuildPluginActions() {
  const QString category = QStringLiteral("Plugins");
  actAddPlugin = AddAction(QStringLiteral("actAddPlugin"), QStringLiteral("Add Plugin"), {}, {}, category);
  actEditPlugin = AddAction(QStringLiteral("actEditPlugin"), QStringLiteral("Edit Plugin"), {}, {}, category);
  actLoadPlugin = AddAction(QStringLiteral("actLoadPlugin"), QStringLiteral("Load Plugin"), {}, {}, category);
  actSavePlugin = AddAction(QStringLiteral("actSavePlugin"), QStringLiteral("Save Plugin"), {}, {}, category);
  actRemovePlugin = AddAction(QStringLiteral("actRemovePlugin"), QStringLiteral("Remove Plugin"), {}, {}, category);
  connect(actAddPlugin, &QAction::triggered, this, [this] { AddPlugin(); });
  connect(actEditPlugin, &QAction::triggered, this, [this] { EditPlugin(); });
  connect(actLoadPlugin, &QAction::triggered, this, [this] { ChoosePluginsFile(); });
  connect(actSavePlugin, &QAction::triggered, this, [this] { SavePlugins(); });
  connect(actRemovePlugin, &QAction::triggered, this, [this] { RemovePlugin(); });
}

void TfrmMain::BuildPluginsPanel() {
  auto* layout = new QVBoxLayout(PluginsPanel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  MenuBar1 = new QMenuBar(PluginsPanel);
  MenuBar1->setObjectName(QStringLiteral("MenuBar1"));
  MenuBar1->setNativeMenuBar(false);
  QMenu* preferences = MenuBar1->addMenu(QStringLiteral("Preferences"));
  preferences->addAction(actAddPlugin);
  lvPlugins = new QListWidget(PluginsPanel);
  lvPlugins->setObjectName(QStringLiteral("lvPlugins"));
  lvPlugins->setIconSize(QSize(PluginImageSize, PluginImageSize));
  lvPlugins->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(MenuBar1);
  layout->addWidget(lvPlugins, 1);
  connect(lvPlugins, &QListWidget::currentRowChanged, this, [this] { lvPluginsChange(lvPlugins); });
  connect(lvPlugins, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* AItem) { lvPluginsItemClick(lvPlugins, AItem); });
  connect(lvPlugins, &QListWidget::itemDoubleClicked, this, [this] { lvPluginsDblClick(); });
  FPluginLists = {lvPlugins};
}

void TfrmMain::AddPluginListView(QListWidget* AList) {
  if (!AList || FPluginLists.contains(AList)) return;
  AList->setIconSize(QSize(PluginImageSize, PluginImageSize));
  FPluginLists << AList;
  FillPluginList(AList);
}

// Start-up: the list on the product folder's plugins file. A file that cannot be
// read is told once the window shows; the list starts empty and the file is never
// written over. Entries that cannot be taken whole are told the same way.
void TfrmMain::StartPlugins() {
  FPlugins = std::make_unique<TPlugins>(GetProductFolder() + QStringLiteral("filePlugins.plugins"));
  FPlugins->OnNotify = [this](TPlugin*, TPluginNotification) { PluginsNotify(); };
  FPlugins->OnChangeCurrent = [this](int AIndex) {
    for (QListWidget* list : FPluginLists) {
      if (list->currentRow() != AIndex) list->setCurrentRow(AIndex);
    }
    if (FrameOptions) FrameOptions->lvPluginsChange(FrameOptions->lvPlugins);
  };
  if (FrameOptions) {
    FrameOptions->OnPluginsChange = [this](QObject* ASender) { lvPluginsChange(ASender); };
    FrameOptions->OnPluginsItemClick = [this](QObject* ASender, QListWidgetItem* AItem) {
      lvPluginsItemClick(ASender, AItem);
    };
    FrameOptions->SetPluginActions(actAddPlugin, actEditPlugin, actRemovePlugin);
    AddPluginListView(FrameOptions->lvPlugins);
  }
  RefreshPluginLists();
  if (!FPlugins->LoadError().isEmpty()) {
    const QString text = QStringLiteral("Error: Load plugins: ") + FPlugins->LoadError();
    QTimer::singleShot(0, this, [this, text] { FDialogs->ShowMessage(text); });
  } else if (!FPlugins->LoadNote().isEmpty()) {
    const QString text = FPlugins->LoadNote();
    QTimer::singleShot(0, this, [this, text] { FDialogs->ShowMessage(text); });
  }
}

// The close: the list is written while the window still shows (merged with what
// another instance wrote meanwhile), so a wait for that instance keeps the window
// live and a list that cannot be written is told where it went. A file that could
// not be read is never written over: a changed list goes to a file beside it.
bool TfrmMain::KeepPluginsAtClose() {
  if (!FPlugins || FPluginsKept) return true;
  try {
    TLiveLockWait wait = LiveLockWait(FPlugins->FileName());
    const TPlugins::TExitSave done = FPlugins->SaveAtExit(wait.Waiter());
    if (!done.KeptIn.isEmpty()) {
      FDialogs->ShowMessage(QStringLiteral("Error: Save plugins: ") + KeptPluginsText(done));
    }
    if (!done.Note.isEmpty()) qWarning("Save plugins: %s", qPrintable(done.Note));
  } catch (const std::exception&) {
    // Neither written nor kept: closing now would lose the list.
    const QString text = CurrentErrorText("Error: Save plugins: ") +
                         QStringLiteral("\r\nThe plugins could not be kept beside their file either. Close and lose "
                                        "the changes to them?");
    if (FDialogs->AskYesNoDefaultNo(text) != TDialogAnswer::Yes) return false;
  }
  FPluginsKept = true;
  return true;
}

// Shutdown of a window that was not closed (the close keeps the list): the same,
// told on stderr, the window being gone.
void TfrmMain::FinishPlugins() {
  if (!FPlugins) return;
  FPlugins->OnNotify = nullptr;
  FPlugins->OnChangeCurrent = nullptr;
  if (FrameOptions) {
    FrameOptions->OnPluginsChange = nullptr;
    FrameOptions->OnPluginsItemClick = nullptr;
  }
  if (!FPluginsKept) {
    try {
      const TPlugins::TExitSave done = FPlugins->SaveAtExit();
      if (!done.KeptIn.isEmpty()) qWarning("Save plugins: %s", qPrintable(KeptPluginsText(done)));
      if (!done.Note.isEmpty()) qWarning("Save plugins: %s", qPrintable(done.Note));
    } catch (const std::exception& e) {
      qWarning("Save plugins: %s", e.what());
    }
  }
  FPlugins.reset();
}

// The status bar tells the wait, the file's name first: a narrow window cuts the
// text at its end (the tooltip has it whole). Save Plugin and Load Plugin wait
// with it (one save at a time; the list waiting is the one written). A close asked
// for meanwhile comes once the wait ends.
TLiveLockWait TfrmMain::LiveLockWait(const QString& AFileName) {
  const QString text = QStringLiteral("\"%1\" is being written by another program; waiting for it to finish...")
                           .arg(QFileInfo(AFileName).fileName());
  return TLiveLockWait([this, text, AFileName](bool AWaiting) {
    FLockWaiting = AWaiting;
    for (QAction* action : {actSavePlugin, actLoadPlugin}) action->setEnabled(!AWaiting);
    if (AWaiting) {
      txtHexViewProgress->setText(text);
      txtHexViewProgress->setToolTip(AFileName);
      return;
    }
    if (txtHexViewProgress->text() == text) {  // not taken over by a folder listing meanwhile
      txtHexViewProgress->clear();
      txtHexViewProgress->setToolTip({});
    }
    if (std::exchange(FCloseAfterWait, false)) QTimer::singleShot(0, this, &QWidget::close);
  });
}

void TfrmMain::lvPluginsChange(QObject* ASender) {
  if (auto* list = qobject_cast<QListWidget*>(ASender); list && FPlugins) FPlugins->SetItemIndex(list->currentRow());
}

void TfrmMain::lvPluginsItemClick(QObject* ASender, QListWidgetItem*) { lvPluginsChange(ASender); }

void TfrmMain::lvPluginsDblClick() { RunPlugin(); }

void TfrmMain::AddPlugin() {
  auto form = std::make_unique<TfPluginEdit>(this, *FDialogs);
  if (form->ShowModal() == QDialog::Accepted) FPlugins->Add(form->TakePlugin());
}

void TfrmMain::EditPlugin() {
  auto form = std::make_unique<TfPluginEdit>(this, *FDialogs);
  form->LoadPLugin(FPlugins->Current());
  if (form->ShowModal() == QDialog::Accepted) RefreshPluginLists();
}

// The current list is written to its own file before another one replaces it, so
// plugins added since the last save are not lost; a failed write keeps the list.
void TfrmMain::ChoosePluginsFile() {
  if (FLockWaiting) return;  // the list is being saved
  QString fileName = FPlugins->FileName();
  if (!FDialogs->AskOpenFileName(fileName, {QStringLiteral("Plugins (*.plugins)"), QStringLiteral("All files (*)")}))
    return;
  if (fileName == FPlugins->FileName()) return;
  // A file that could not be read is never written over; it stays as it is. A list
  // nobody changed is not written.
  if (!FPlugins->FileName().isEmpty() && !FPlugins->LoadFailed() && FPlugins->Modified() && !SavePlugins())
    return;
  // The lists are filled once for the whole file, not once per plugin read (a long
  // file would cost its length squared).
  auto onNotify = std::exchange(FPlugins->OnNotify, nullptr);
  auto onChangeCurrent = std::exchange(FPlugins->OnChangeCurrent, nullptr);
  FPlugins->SetFileName(fileName);
  FPlugins->OnNotify = std::move(onNotify);
  FPlugins->OnChangeCurrent = std::move(onChangeCurrent);
  RefreshPluginLists();
  if (!FPlugins->LoadError().isEmpty()) {
    FDialogs->ShowMessage(QStringLiteral("Error: Load plugins: ") + FPlugins->LoadError());
  } else if (!FPlugins->LoadNote().isEmpty()) {
    FDialogs->ShowMessage(FPlugins->LoadNote());
  }
}

void TfrmMain::RemovePlugin() { FPlugins->RemoveCurrent(); }

// A file changed elsewhere meanwhile is merged with the list: the lists show the
// result and the message says what came in. While another instance saves, this
// save waits with the window live; a Save Plugin meanwhile starts none (the one
// waiting writes the list as it is when its turn comes).
bool TfrmMain::SavePlugins() {
  if (FLockWaiting) return false;
  try {
    TLiveLockWait wait = LiveLockWait(FPlugins->FileName());
    if (!FPlugins->SaveToFile(wait.Waiter())) return false;
  } catch (const std::exception&) {
    FDialogs->ShowMessage(CurrentErrorText("Error: Save plugins: "));
    return false;
  }
  if (!FPlugins->SaveNote().isEmpty()) {
    RefreshPluginLists();
    FDialogs->ShowMessage(FPlugins->SaveNote());
  }
  return true;
}

void TfrmMain::PluginsNotify() { RefreshPluginLists(); }

// The options overlay's Edit and Remove buttons follow whether its list has items.
void TfrmMain::RefreshPluginLists() {
  for (QListWidget* list : FPluginLists) FillPluginList(list);
  if (FrameOptions) FrameOptions->lvPluginsChange(FrameOptions->lvPlugins);
}

// Filling sends no selection changes: the selection is the list's current plugin.
// Each item is built whole before it joins the list: a change to an item already in
// a list looks the item up there, which would make filling cost the list's length
// squared.
void TfrmMain::FillPluginList(QListWidget* AList) {
  if (!AList || !FPlugins) return;
  const QSignalBlocker blocker(AList);
  AList->setUpdatesEnabled(false);
  AList->clear();
  for (int i = 0; i < FPlugins->Count(); ++i) {
    const TPlugin* plugin = FPlugins->Items(i);
    auto* item = new QListWidgetItem(plugin->FName);
    if (!plugin->FIcon.isNull()) {
      item->setIcon(QIcon(QPixmap::fromImage(plugin->FIcon.scaled(PluginImageSize, PluginImageSize,
                                                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation))));
    }
    item->setSizeHint(QSize(PluginImageSize, PluginItemHeight));
    AList->addItem(item);
  }
  AList->setCurrentRow(FPlugins->ItemIndex());
  AList->setUpdatesEnabled(true);
}

// Only a pane showing text is changed: an image, archive or hex view keeps its
// hidden or read-only editor as it is.
void TfrmMain::RunPlugin() {
  if (!FSelectedMemo || !ShowsText(FSelectedFrame)) return;
  RunMemoScript(FSelectedMemo, *FDialogs);
}

}  // namespace iw
