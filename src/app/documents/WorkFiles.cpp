// The working files; see WorkFiles.h.
#include "app/documents/WorkFiles.h"

#include "app/panes/MemoFrame.h"
#include "app/common/TagImage.h"
#include "editor/FMXMemoStrings.h"
#include "editor/QorFMXMemo.h"
#include "platform/QtPaths.h"

#include <QBuffer>
#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace iw {
namespace {

constexpr int CloseImageTag = 13;
// The width of the close column, and also the fixed width of the close button.
constexpr int CloseImageWidth = 24;
// Both values are stored on column 0. ShowCloseImage reads the full name back from FileNameRole to
// find the row's entry.
constexpr int FileNameRole = Qt::UserRole;
constexpr int PaneRole = Qt::UserRole + 1;

}  // namespace

// ---- TWorkItem --------------------------------------------------------------------------

TWorkItem::TWorkItem(const QString& AFileName, TFileType AFileType, int APane)
    : FFileType(AFileType), FFileName(AFileName), FTag(APane) {}

// The tree view owns the row. Deleting a QTreeWidgetItem takes it out of its parent, so erasing an
// entry from the list also removes its row.
TWorkItem::~TWorkItem() { delete FTreeViewItem; }

void TWorkItem::SetFileName(const QString& AValue) {
  FFileName = AValue;
  if (!FTreeViewItem) return;
  // Column 0 shows only the bare file name. The full path goes into the data role and the tooltip,
  // which is where ShowCloseImage looks it up.
  FTreeViewItem->setText(0, QFileInfo(AValue).fileName());
  FTreeViewItem->setData(0, FileNameRole, AValue);
  FTreeViewItem->setToolTip(0, AValue);
}

void TWorkItem::SetModified(bool AValue) {
  FModified = AValue;
  if (!AValue) FFileChanged = false;
}

namespace {

// UTF-8 keeps most text small; a line holding a lone surrogate half has no UTF-8
// form, and UTF-16 keeps every code unit as it is.
TTextEncoding ParkingEncoding(const TFMXMemoStrings& ALines) {
  QString line;
  for (int i = 0; i < ALines.Count(); ++i) {
    ALines.ReadLine(i, line);
    // Example: one line with an unpaired surrogate fails this check, and the whole text is parked
    // as UTF-16LE. If every line passes, the text is parked as UTF-8.
    if (!QStringView(line).isValidUtf16()) return TTextEncoding::Utf16LE;
  }
  return TTextEncoding::Utf8;
}

}  // namespace

void TWorkItem::Park(TFMXMemoStrings& ALines) {
  // The format is saved first so the lines can get it back after being written with the parking
  // encoding, whether the write succeeds or throws.
  const TTextFormat format = ALines.Encoding();
  // The entry is cleared before anything is written. If the save below throws, the entry is left
  // unparked with an empty stream, and Restore then returns false.
  FStream.clear();
  FParked = false;
  // An unedited text parks as the bytes it was read from: restored, it decodes
  // as before and a save still writes the file as it was.
  if (const QByteArray* loaded = ALines.LoadedBytes()) {
    FStream = *loaded;
    FFormat = format;
    FParked = true;
    FParkedAt = QDateTime::currentDateTimeUtc();
    return;
  }
  // The second field is set so the parked bytes carry their own encoding, which Restore decodes
  // by. Line breaks stay the document's own.
  ALines.SetEncoding({ParkingEncoding(ALines), true, format.LineBreak});
  try {
    QBuffer buffer(&FStream);
    buffer.open(QIODevice::WriteOnly);
    ALines.SaveToStream(buffer);
  } catch (...) {
    // On a failed write, the lines get their own format back before the exception goes on to the
    // caller.
    ALines.SetEncoding(format);
    FStream.clear();
    throw;
  }
  ALines.SetEncoding(format);
  FFormat = format;
  FParked = true;
  FParkedAt = QDateTime::currentDateTimeUtc();
}

bool TWorkItem::Restore(TFMXMemoStrings& ALines) const {
  if (!FParked) return false;
  // QBuffer needs a non-const array and this method is const, so it reads a copy. The parked bytes
  // stay in place for later restores.
  QByteArray bytes = FStream;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  ALines.LoadFromStream(buffer);
  // The lines were decoded from the parked bytes. Setting the document's real format back here
  // makes a later save write the file in that format.
  ALines.SetEncoding(FFormat);
  return true;
}

bool TWorkItem::StreamIsCurrent() const {
  if (!FParked) return false;
  // Parked text that is modified wins over the file, and a missing file leaves only the stream.
  // Otherwise compare times: a file written one second after parking makes this false, so the open
  // reads the file.
  if (FModified) return true;
  const QFileInfo info(FFileName);
  if (!info.exists()) return true;
  return info.lastModified().toUTC() <= FParkedAt;
}

void TWorkItem::ReloadFromFile() {
  TFMXMemoStrings lines;
  lines.LoadFromFile(FFileName);
  // Parking a freshly read copy makes the stream and the park time match the file.
  // SetModified(false) also clears FileChanged.
  Park(lines);
  SetModified(false);
}

TReplaceOutcome TWorkItem::SaveToFile() {
  TFMXMemoStrings lines;
  // With nothing parked, a default outcome is returned and Modified stays as it was.
  if (!Restore(lines)) return {};
  lines.SaveToFile(FFileName);
  SetModified(false);
  return lines.LastSave();
}

// ---- TWorkFilesTree -----------------------------------------------------------------------

TWorkFilesTree::TWorkFilesTree(QTreeWidget* ATreeView, QObject* AParent) : QObject(AParent), FTreeView(ATreeView) {
  // With no tree view, nothing is set up here. AddTreeItem and ShowCloseImage then do nothing.
  if (!FTreeView) return;
  FTreeView->setMouseTracking(true);
  // Mouse tracking delivers moves without a pressed button. The filter turns each move over the
  // viewport into a ShowCloseImage call.
  FTreeView->viewport()->installEventFilter(this);
  if (FTreeView->columnCount() < 2) FTreeView->setColumnCount(2);
  QHeaderView* header = FTreeView->header();
  // Column 0 takes all the spare width, while column 1 keeps the close image's width.
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  header->setSectionResizeMode(1, QHeaderView::Fixed);
  header->resizeSection(1, CloseImageWidth);
  // The first top-level item is the root that the entries go under.
  if (QTreeWidgetItem* root = FTreeView->topLevelItem(0)) {
    QFont font = root->font(0);
    font.setBold(true);
    root->setFont(0, font);
  }
}

TWorkFilesTree::~TWorkFilesTree() {
  if (FTreeView) FTreeView->viewport()->removeEventFilter(this);
  FCloseImageItem = nullptr;
  // Clearing the list destroys each entry, and each destructor deletes that entry's row.
  FWorkList.clear();
}

int TWorkFilesTree::ModifiedCount() const {
  int count = 0;
  for (const auto& item : FWorkList) count += item->Modified() ? 1 : 0;
  return count;
}

void TWorkFilesTree::AddToWorkList(const QString& AFileName, TFileType AFileType, int APane) {
  // The check ignores the pane, so a name already listed in another pane is not added a second
  // time.
  if (FilenameExists(AFileName, APane)) return;
  auto item = std::make_unique<TWorkItem>(AFileName, AFileType, APane);
  AddTreeItem(*item);
  // The hash holds raw pointers to objects owned by FWorkList. Both must change together, as
  // DeleteFromWorkList and RenameWorkItem do.
  FByName.insert(FileNameKey(AFileName), item.get());
  FWorkList.push_back(std::move(item));
}

// The pane argument is not used: existence is decided by name alone, through the FileNameKey hash.
bool TWorkFilesTree::FilenameExists(const QString& AFileName, int) const {
  return WorkItemByFileName(AFileName);
}

int TWorkFilesTree::IndexOfByFileName(const QString& AFileName) const {
  const TWorkItem* item = WorkItemByFileName(AFileName);
  if (!item) return -1;
  const auto it = std::find_if(FWorkList.begin(), FWorkList.end(),
                               [&](const auto& AEntry) { return AEntry.get() == item; });
  return static_cast<int>(it - FWorkList.begin());
}

TWorkItem* TWorkFilesTree::WorkItemByFileName(const QString& AFileName) const {
  return FByName.value(FileNameKey(AFileName), nullptr);
}

void TWorkFilesTree::MoveToMemoStream(TMemoFrame* AFrame) {
  if (!AFrame) return;
  // FPredFileName names the document the pane held before; that is the text parked here.
  TWorkItem* item = WorkItemByFileName(AFrame->FPredFileName);
  if (!item) return;
  TQorFMXMemo* memo = AFrame->QorFMXMemo1;
  // This only ever raises Modified. An entry modified earlier stays modified even when the memo
  // itself is now unmodified.
  if (AFrame->FMemoChanged || memo->Modified()) item->SetModified(true);
  item->SetFileChanged(AFrame->FFileChanged);
  item->SetStyler(memo->SyntaxStyles());
  item->Park(memo->Lines());
}

void TWorkFilesTree::DeleteFromWorkList(const QString& AFileName, int APane) {
  TWorkItem* item = WorkItemByFileName(AFileName);
  // Both the name and the pane must match. An entry opened in another pane is left alone.
  if (!item || item->Tag() != APane) return;
  // The row and its button are deleted together with the entry, so the pointer is only dropped
  // rather than used to remove the widget.
  if (item->FTreeViewItem && item->FTreeViewItem == FCloseImageItem) FCloseImageItem = nullptr;  // goes with it
  FByName.remove(FileNameKey(AFileName));
  std::erase_if(FWorkList, [&](const auto& AEntry) { return AEntry.get() == item; });
}

void TWorkFilesTree::RenameWorkItem(const QString& AOldName, const QString& ANewName, int APane) {
  TWorkItem* item = WorkItemByFileName(AOldName);
  if (!item || item->Tag() != APane) return;
  // The button's click handler captured the old name, so the button is removed first. The next
  // pointer move builds a new one with the new name.
  if (item->FTreeViewItem && item->FTreeViewItem == FCloseImageItem) HideCloseImage();  // it closes the old name
  // The entry is rekeyed: removed under the old key, renamed, which updates its row, then inserted
  // under the new key.
  FByName.remove(FileNameKey(AOldName));
  item->SetFileName(ANewName);
  FByName.insert(FileNameKey(ANewName), item);
}

void TWorkFilesTree::SetFileChanges(const QString& AFileName, bool AValue) {
  if (TWorkItem* item = WorkItemByFileName(AFileName)) item->SetFileChanged(AValue);
}

void TWorkFilesTree::ReloadStream(const QString& AFileName) {
  TWorkItem* item = WorkItemByFileName(AFileName);
  // Only reloads when the file exists; otherwise the parked text stays as it is.
  if (item && QFileInfo::exists(AFileName)) item->ReloadFromFile();
}

// ---- the tree ------------------------------------------------------------------------------

void TWorkFilesTree::AddTreeItem(TWorkItem& AItem) {
  // Headless, or with no root item, the entry gets no row. FTreeViewItem stays null, and
  // SetFileName then skips the view.
  if (!FTreeView || !FTreeView->topLevelItem(0)) return;
  QTreeWidgetItem* root = FTreeView->topLevelItem(0);
  AItem.FTreeViewItem = new QTreeWidgetItem(root);
  AItem.FTreeViewItem->setData(0, PaneRole, AItem.Tag());
  // This fills the row's text, name data and tooltip through the same path a rename uses.
  AItem.SetFileName(AItem.FileName());
  root->setExpanded(true);
}

void TWorkFilesTree::HideCloseImage() {
  // The view frees the button with its item.
  if (FCloseImageItem) FTreeView->removeItemWidget(FCloseImageItem, 1);
  FCloseImageItem = nullptr;
}

// Called on every move of the pointer over the list: the close image moves only
// when the pointer reaches another entry.
void TWorkFilesTree::ShowCloseImage(QTreeWidgetItem* AItem) {
  if (!FTreeView) return;
  // The item is resolved back to its entry by the stored name. The root, or any row that is not
  // the entry's own, counts as no entry.
  const TWorkItem* item = AItem ? WorkItemByFileName(AItem->data(0, FileNameRole).toString()) : nullptr;
  if (!item || item->FTreeViewItem != AItem) AItem = nullptr;
  if (AItem == FCloseImageItem) return;
  HideCloseImage();
  if (!AItem) return;
  // The close image has a narrow column of its own at the right, so the name
  // stays readable and the pointer over the name reaches the tree.
  auto* button = new QToolButton;
  button->setObjectName(QStringLiteral("imgCloseWorkFile"));
  button->setAutoRaise(true);
  button->setFixedSize(CloseImageWidth, 20);
  button->setToolTip(QStringLiteral("Close"));
  auto* image = new TTagImage(button, QStringLiteral("imgCloseWorkFileImage"), CloseImageTag);
  auto* buttonLayout = new QHBoxLayout(button);
  buttonLayout->setContentsMargins(2, 0, 2, 0);
  buttonLayout->addWidget(image);
  // The handler receives the label so it can set the themed icon.
  if (OnNewCloseImage) OnNewCloseImage(image);
  // Queued: the entry (and this button) may be freed by the handler.
  const QString fileName = item->FileName();
  connect(button, &QToolButton::clicked, this, [this, fileName] {
    // Because this object is the context, the queued call is dropped if the tree is destroyed
    // first.
    QTimer::singleShot(0, this, [this, fileName] {
      if (OnCloseItemClick) OnCloseItemClick(fileName);
    });
  });
  // The view takes the button and frees it together with the row or on removeItemWidget.
  FTreeView->setItemWidget(AItem, 1, button);
  FCloseImageItem = AItem;
}

bool TWorkFilesTree::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (FTreeView && AWatched == FTreeView->viewport()) {
    if (AEvent->type() == QEvent::MouseMove) {
      // itemAt returns null over empty space, which hides the image.
      ShowCloseImage(FTreeView->itemAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint()));
    } else if (AEvent->type() == QEvent::Leave) {
      // Moving onto a close image leaves the viewport too: that one stays.
      QWidget* viewport = FTreeView->viewport();
      if (!viewport->rect().contains(viewport->mapFromGlobal(QCursor::pos()))) ShowCloseImage(nullptr);
    }
  }
  // No event is consumed here; the viewport still receives every move and leave.
  return QObject::eventFilter(AWatched, AEvent);
}

}  // namespace iw
