// The main window's folder tree and search in files: the two tree controllers,
// the clicks that open files from them, the paired unit/form file and the search
// commands; see MainWindow.h and ProtoFilesTree.h.
#include "app/common/Application.h"
#include "app/documents/DocumentFilters.h"
#include "app/window/MainWindow.h"
#include "app/panes/MemoFrame.h"
#include "app/folders/FolderReader.h"
#include "app/folders/TreeItemTags.h"
#include "app/common/UserDialogs.h"
#include "app/documents/WorkFiles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QProgressBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVariantAnimation>

#include <algorithm>
#include <cstring>

namespace iw {

namespace {

constexpr double ResultFileTag = 123;

// A form file's extension: one of ".dfm", ".fmx", ".lfm", ignoring case.
bool IsFormExtension(const QString& AExtension) {
  for (const char* form : {".dfm", ".fmx", ".lfm"}) {
    if (AExtension.compare(QLatin1String(form), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

QString ExtensionOf(const QFileInfo& AInfo) {
  const QString name = AInfo.fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot);
}

QString BaseNameOf(const QFileInfo& AInfo) {
  const QString name = AInfo.fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.left(dot);
}

// A double click acts on the item its first click was made on. That click may
// open a file that adds a WORKING FILES entry above the folder root, moving the
// rows down: the double click then lands on the row below, and the view takes it
// as a press there (the item of the press it remembers is another), selects that
// row and reports a click on it (sample.zip, then picture.png opened). So a
// double click within the double-click distance of the last press that meets
// another item than that press is kept from the view and goes to the pressed
// item. (Qt 6 does not deliver the second press of a double click to widgets;
// should one come, it is kept from the view the same way.)
class TDoubleClickGuard : public QObject {
 public:
  TDoubleClickGuard(QTreeWidget* ATree, std::function<void()> AOnDoubleClick)
      : QObject(ATree), FTree(ATree), FOnDoubleClick(std::move(AOnDoubleClick)) {
    ATree->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::MouseButtonPress) return Pressed(*static_cast<QMouseEvent*>(AEvent));
    if (AEvent->type() != QEvent::MouseButtonDblClick) return false;
    const auto& event = *static_cast<QMouseEvent*>(AEvent);
    QPersistentModelIndex first = FRedirect;
    if (!first.isValid() && MovedUnder(event)) first = FPressed;
    FRedirect = QPersistentModelIndex();
    if (!first.isValid()) return false;
    FPressed = QPersistentModelIndex();
    FTree->setCurrentIndex(first);
    FOnDoubleClick();
    return true;
  }

 private:
  // The pressed item is no longer under the mouse, though the mouse has not moved.
  bool MovedUnder(const QMouseEvent& AEvent) const {
    const QPoint pos = AEvent.position().toPoint();
    return FPressed.isValid() && AEvent.button() == Qt::LeftButton &&
           AEvent.timestamp() - FPressTime <= static_cast<quint64>(QApplication::doubleClickInterval()) &&
           (pos - FPressPos).manhattanLength() <= QApplication::startDragDistance() &&
           QPersistentModelIndex(FTree->indexAt(pos)) != FPressed;
  }

  bool Pressed(const QMouseEvent& AEvent) {
    if (MovedUnder(AEvent)) {
      FRedirect = FPressed;
      return true;
    }
    FRedirect = QPersistentModelIndex();
    const QPoint pos = AEvent.position().toPoint();
    FPressed = AEvent.button() == Qt::LeftButton ? QPersistentModelIndex(FTree->indexAt(pos)) : QPersistentModelIndex();
    FPressPos = pos;
    FPressTime = AEvent.timestamp();
    return false;
  }

  QTreeWidget* FTree;
  std::function<void()> FOnDoubleClick;
  QPersistentModelIndex FPressed;   // the item of the last press (it follows the row when rows move)
  QPoint FPressPos;
  quint64 FPressTime = 0;
  QPersistentModelIndex FRedirect;  // the item a pending double click belongs to
};

}  // namespace

void TfrmMain::CreateFolderTree() {
  FFoldersTree = std::make_unique<TProtoFilesTree>(TreeView1);
  FFoldersTree->SetProgressBar(ProgressBar1);
  FFoldersTree->OnBeginEnumDir = [this] {
    ProgressBar1->setValue(0);
    txtHexViewProgress->setText(QStringLiteral("Prepearing files data..."));
    ProgressBar1->show();
    FProgressAnimation->start();  // a listing has no percent: the bar loops until hidden
  };
  FFoldersTree->OnEndEnumDir = [this] { txtHexViewProgress->clear(); };
  FFoldersTree->OnError = [this](const QString& AText) { FDialogs->ShowMessage(AText); };
  if (QTreeWidgetItem* root = TreeView1->topLevelItem(1)) {
    QFont font = root->font(0);
    font.setBold(true);
    root->setFont(0, font);
  }
  connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
  connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView1DblClick(); });
  new TDoubleClickGuard(TreeView1, [this] { TreeView1DblClick(); });
}

void TfrmMain::CreateSearchTree() {
  FSearchTree = std::make_unique<TProtoFilesTree>(TreeView2);
  FSearchTree->SetSearchProgressBar(SearchProgressBar);
  FSearchTree->OnError = [this](const QString& AText) { FDialogs->ShowMessage(AText); };
  actSearchInFiles = AddAction(QStringLiteral("actSearchInFiles"), QStringLiteral("Search In Files..."),
                               QStringLiteral("Search in files"), QKeySequence(QStringLiteral("Ctrl+Alt+S")));
  actSearchRefresh = AddAction(QStringLiteral("actSearchRefresh"), QStringLiteral("Search refresh"));
  actClearSearch = AddAction(QStringLiteral("actClearSearch"), QStringLiteral("Clear search"));
  actExpandAllSearch = AddAction(QStringLiteral("actExpandAllSearch"), QStringLiteral("Ex[pand all Search"));
  connect(actSearchInFiles, &QAction::triggered, this, [this] { actSearchInFilesExecute(); });
  connect(actSearchRefresh, &QAction::triggered, this, [this] { actSearchRefreshExecute(); });
  connect(actClearSearch, &QAction::triggered, this, [this] { actClearSearchExecute(); });
  connect(actExpandAllSearch, &QAction::triggered, this, [this] { actExpandAllSearchExecute(); });
  connect(btnSearchInFiles, &QToolButton::clicked, actSearchInFiles, &QAction::trigger);
  connect(btnSearchRefresh, &QToolButton::clicked, actSearchRefresh, &QAction::trigger);
  connect(btnClearSearch, &QToolButton::clicked, actClearSearch, &QAction::trigger);
  btnClearSearch->setToolTip(QStringLiteral("Clear search (a running search stops and shows what it has found)"));
  connect(btnExpandAllSearch, &QToolButton::clicked, actExpandAllSearch, &QAction::trigger);
  connect(edFindInFiles, &QLineEdit::returnPressed, actSearchInFiles, &QAction::trigger);
  connect(lblSearchOptions, &QToolButton::clicked, this, [this] { ShowSearchOptions(pnlSearchOption->isHidden()); });
  connect(TreeView2, &QTreeWidget::itemClicked, this, [this] { TreeView2Click(); });
}

// ---- the folder tree ------------------------------------------------------------------

void TfrmMain::TreeView1Click() {
  if (IsBusy()) return;
  QTreeWidgetItem* item = TreeView1->currentItem();
  if (item && item->parent() && !TagString(item).isEmpty()) OpenTreeItem(item);
}

void TfrmMain::TreeView1DblClick() {
  if (IsBusy()) return;
  QTreeWidgetItem* item = TreeView1->currentItem();
  // Only a file node sets the flag: left set, it would add the next file opened.
  if (!item || !item->parent() || TagString(item).isEmpty()) return;
  FAddToWorkFiles = true;
  OpenTreeItem(item);
}

void TfrmMain::OpenTreeItem(QTreeWidgetItem* AItem) {
  const QString name = TagString(AItem);
  // A working file opens from its parked text or the pane showing it, file or not.
  const TWorkItem* item = FWorkFiles->WorkItemByFileName(name);
  const bool kept = (item && item->Parked()) || !PanesShowing(name, nullptr).isEmpty();
  if (!kept && !QFileInfo(name).isFile()) {
    FAddToWorkFiles = false;
    return;
  }
  try {
    LoadFrameFromFile(name, FSelectedFrame, 0, false);
    OpenPairedFile(name);
  } catch (...) {
    FDialogs->ShowMessage(CurrentErrorText("Error: Open file: "));
  }
}

void TfrmMain::OpenPairedFile(const QString& AFileName) {
  if (!FMemoSettings.FAutoOpen) return;
  const QString paired = GetPairedFile(AFileName);
  if (paired.isEmpty()) return;
  TMemoFrame* remembered = FSelectedFrame;
  if (!remembered) return;
  // The neighbour to try first, then the other one, by the focused pane's number.
  static constexpr int Neighbours[4][2] = {{0, 0}, {2, 3}, {1, 3}, {2, 1}};
  const int pane = remembered->Tag();
  TMemoFrame* target = nullptr;
  if (pane >= 1 && pane <= 3) {
    for (int candidate : Neighbours[pane]) {
      if (FPaneLayout.PaneVisible(candidate)) {
        target = GetMemoFrameByTag(candidate);
        break;
      }
    }
  }
  if (!target) target = GetFrameForSplit(pane);
  if (target) {
    LoadFrameFromFile(paired, target, 0, false);
    ShowFileName(target->FPredFileName);
    ReArrangeMemoFrames();
  }
  SetMemoFocus(remembered);
  ShowFileName(remembered->FPredFileName);
}

QString TfrmMain::GetPairedFile(const QString& AFileName) {
  const QFileInfo info(AFileName);
  if (ExtensionOf(info).compare(QLatin1String(".pas"), Qt::CaseInsensitive) != 0) return GetUnitForForm(AFileName);
  const QString folder = info.absolutePath();
  // The folder's names only, on the UI thread: nothing below it is opened, so a
  // folder there on a mount that does not answer cannot hold the window.
  TFolderReader dir(QFile::encodeName(folder).toStdString());
  if (!dir.IsOpen()) {
    FDialogs->ShowMessage(QStringLiteral("Cannot read the folder \"%1\": %2")
                              .arg(folder, QString::fromLocal8Bit(std::strerror(dir.Error()))));
    return {};
  }
  const QString base = BaseNameOf(info);
  QStringList forms;
  while (const dirent* entry = dir.Next()) {
    const QString name = QFile::decodeName(QByteArray(entry->d_name));
    const QFileInfo candidate(name);
    if (BaseNameOf(candidate).compare(base, Qt::CaseInsensitive) == 0 && IsFormExtension(ExtensionOf(candidate))) {
      forms << name;
    }
  }
  if (dir.Error() != 0) {
    FDialogs->ShowMessage(QStringLiteral("Cannot read the folder \"%1\": %2")
                              .arg(folder, QString::fromLocal8Bit(std::strerror(dir.Error()))));
    return {};
  }
  // In the order the folder tree shows them: by upper-cased name, then by name.
  std::sort(forms.begin(), forms.end(), [](const QString& A, const QString& B) {
    const int upper = QString::compare(A.toUpper(), B.toUpper(), Qt::CaseSensitive);
    return upper != 0 ? upper < 0 : QString::compare(A, B, Qt::CaseSensitive) < 0;
  });
  for (const QString& name : std::as_const(forms)) {
    const QString full = folder + QLatin1Char('/') + name;
    if (QFileInfo(full).isFile()) return full;
  }
  return {};
}

QString TfrmMain::GetUnitForForm(const QString& AFileName) {
  const QFileInfo info(AFileName);
  if (!IsFormExtension(ExtensionOf(info))) return {};
  const QString unit = info.absolutePath() + QLatin1Char('/') + BaseNameOf(info) + QStringLiteral(".pas");
  return QFileInfo(unit).isFile() ? unit : QString();
}

// ---- search in files ---------------------------------------------------------------------

void TfrmMain::actSearchInFilesExecute() {
  if (FActiveProjectDir.isEmpty()) return;
  // A new search replaces one still running (its task is cancelled, not waited for).
  if (FSearchTree->SearchRunning() && !edFindInFiles->text().trimmed().isEmpty()) FSearchTree->Clear();
  FSearchTree->SetFilesPattern(edFileNameMask->text().trimmed());
  FSearchTree->SetIncludeFolders(edFoldersInclude->text().trimmed());
  FSearchTree->SetExcludeFolders(edFoldersExclude->text().trimmed());
  FSearchTree->SetCaseSensitive(chkCaseSensitive->isChecked());
  ShowSearchOptions(false);
  if (!edFindInFiles->text().trimmed().isEmpty()) FSearchTree->TaskEnumDirSearch(edFindInFiles->text(), FActiveProjectDir);
}

void TfrmMain::actSearchRefreshExecute() { actSearchInFiles->trigger(); }

void TfrmMain::actClearSearchExecute() {
  // A running search is stopped and shows what it has found (one held by a file
  // that does not answer among them); the next press clears.
  if (FSearchTree->SearchRunning()) {
    FSearchTree->StopSearch();
    return;
  }
  FSearchTree->Clear();
  edFindInFiles->clear();
}

void TfrmMain::actExpandAllSearchExecute() { FSearchTree->ExpandAll(); }

void TfrmMain::ShowSearchOptions(bool AShow) { pnlSearchOption->setVisible(AShow); }

void TfrmMain::PrepareSearchBox() {
  if (FSearchTree->SearchRunning()) return;
  edFindInFiles->clear();
  if (!FActiveProjectDir.isEmpty()) return;
  QString name;
  QStringList filters;
  for (const TDialogFilter& filter : OpenDialogFilters()) filters << QtFilterText(filter);
  if (!FDialogs->AskOpenFileName(name, filters) || name.isEmpty()) return;
  FActiveProjectDir = QFileInfo(name).absolutePath();
  ShowProjectName();
  ShowCaption();
  FFoldersTree->EnumDir(FActiveProjectDir);
}

void TfrmMain::TreeView2Click() {
  QTreeWidgetItem* item = TreeView2->currentItem();
  if (!item) return;
  QTreeWidgetItem* node = item;
  int line = 0;
  QTreeWidgetItem* parent = item->parent();
  if (parent && Tag(item) == 1 && TagFloat(parent) == ResultFileTag) {
    node = parent;
    line = static_cast<int>(TagFloat(item));
  }
  const QString name = TagString(node);
  if (name.isEmpty()) return;  // a folder node
  if (!QFileInfo(name).isFile()) {
    // Said plainly, and no find runs over whatever the pane shows.
    FDialogs->ShowMessage(QStringLiteral("Error: Open file: Cannot open file \"%1\": no such file").arg(name));
    return;
  }
  try {
    LoadFrameFromFile(name, FSelectedFrame, line, false);
  } catch (...) {
    FDialogs->ShowMessage(CurrentErrorText("Error: Open file: "));
    return;
  }
  if (!FSelectedFrame) return;
  FSelectedFrame->edFindText->setText(TreeView2->property("TagString").toString());
  if (auto* find = findChild<QAction*>(QStringLiteral("actFindText"), Qt::FindDirectChildrenOnly)) find->trigger();
}

}  // namespace iw
