// The archive view of a pane; see ZipView.h.
#include "app/views/ZipView.h"

#include "app/documents/FileTypeHelper.h"
#include "app/panes/MemoFrame.h"
#include "app/panes/PaneViewHost.h"
#include "app/common/TagImage.h"
#include "app/common/UserDialogs.h"
#include "app/documents/WorkFiles.h"
#include "app/views/HexPane.h"
#include "app/views/ZipArchive.h"
#include "app/views/ZipTreeModel.h"
#include "editor/QorFMXMemo.h"
#include "platform/TextFile.h"

#include <QEvent>
#include <QFileInfo>
#include <QLocale>
#include <QPixmap>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTreeView>

#include <exception>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>

namespace iw {

namespace {

// The reader's copy of the archive's directory and the listing's scratch are
// gone; their pages go back to the system rather than stay with the heap.
void ReturnFreedMemory() {
#ifdef __GLIBC__
  // Hands freed heap pages back to the system (glibc only).
  malloc_trim(0);
#endif
}

// The tree shows the new model; the one it showed goes.
void InstallModel(QTreeView* ATree, std::unique_ptr<TZipTreeModel> AModel) {
  // The tree takes ownership of the new model. The old one is deleted only when the tree owned it,
  // and only after the tree no longer shows it.
  QAbstractItemModel* old = ATree->model();
  AModel->setParent(ATree);
  ATree->setModel(AModel.release());
  if (old && old->parent() == ATree) delete old;
}

// The editor is emptied and marked unmodified, and the image is dropped, so that the pane keeps no
// text or picture behind the tree.
void ShowTreeView(TMemoFrame* AFrame) {
  TQorFMXMemo* memo = AFrame->QorFMXMemo1;
  memo->hide();
  memo->Lines().Clear();
  memo->ClearUndoRedo();
  memo->SetModified(false);
  AFrame->FMemoChanged = false;
  AFrame->FFileChanged = false;
  AFrame->FShowsText = false;
  AFrame->pnlMemoFind->hide();
  AFrame->ImageScrollBox->hide();
  AFrame->ImageViewer1->setPixmap(QPixmap());
  AFrame->treeZipView->show();
}

class TPaneMouseUpWatch : public QObject {
 public:
  // Parented to the frame, so it goes with it.
  TPaneMouseUpWatch(TMemoFrame* AFrame, TPaneViewHost& AHost)
      : QObject(AFrame), FFrame(AFrame), FHost(AHost) {}

 protected:
  // A mouse release in any watched view makes this pane the focused one and shows its file and
  // caret; false lets the view still get the event.
  bool eventFilter(QObject*, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::MouseButtonRelease) {
      FHost.SetMemoFocus(FFrame);
      FHost.ShowFileName(FFrame->FPredFileName);
      FHost.ShowCaretPos();
    }
    return false;
  }

 private:
  TMemoFrame* FFrame;
  TPaneViewHost& FHost;
};

}  // namespace

namespace {

// The locale's long time format without its time-zone field: an entry's time is
// a local time without a zone.
QString LongTimeFormat(const QLocale& ALocale) {
  // Removes a run of "t" standing as a word outside quotes, with its spaces, replaced by one
  // space. Example: "HH:mm:ss t" becomes "HH:mm:ss".
  static const QRegularExpression zone(QStringLiteral("\\s*(?<!')\\bt+\\b(?!')\\s*"));
  return ALocale.timeFormat(QLocale::LongFormat).replace(zone, QStringLiteral(" ")).trimmed();
}

}  // namespace

// The four lines in the order the model's rows use. The CRC is eight upper-case hex digits: 0x1a2b
// shows as "00001A2B".
QStringList ZipEntryDetails(const TZipEntryHeader& AHeader) {
  const QLocale locale;
  const QString modified = locale.toString(AHeader.Modified.date(), QLocale::ShortFormat) + u' ' +
                           locale.toString(AHeader.Modified.time(), LongTimeFormat(locale));
  return {QStringLiteral("%1 %2").arg(QStringLiteral("Modified:"), modified),
          QStringLiteral("%1 %2").arg(QStringLiteral("Compressed size:")).arg(AHeader.CompressedSize),
          QStringLiteral("%1 %2").arg(QStringLiteral("Uncompressed size:")).arg(AHeader.UncompressedSize),
          QStringLiteral("%1 %2").arg(
              QStringLiteral("CRC32:"),
              QStringLiteral("%1").arg(AHeader.Crc32, 8, 16, QLatin1Char('0')).toUpper())};
}

void ShowZipFile(const QString& AFileName, TMemoFrame* AFrame, TPaneViewHost& AHost) {
  // Lives for the whole call, so every return and throw below undoes the flag.
  const TAddToWorkFilesReset resetFlag(AHost);  // an archive always goes into the working files
  // A missing file is refused before anything in the pane changes.
  if (!QFileInfo(AFileName).isFile())
    throw EFileError(("File does not exists: \r\n" + AFileName).toStdString());
  if (!AFrame) return;
  auto model = std::make_unique<TZipTreeModel>();
  const bool inBackground = QFileInfo(AFileName).size() > ZipListInBackgroundBytes;
  // A file that is no archive, or one cut short, is refused here, before the pane
  // changes: the end of its directory tells, read at once. Reading the directory
  // itself (a few hundred milliseconds for 200,000 entries) waits for the worker.
  if (inBackground) {
    if (const QString problem = ZipDirectoryProblem(AFileName); !problem.isEmpty())
      throw EZipError(QStringLiteral("Cannot open the archive \"%1\": %2").arg(AFileName, problem).toStdString());
    // The model is then empty; the error shows in a message.
    model->OnLoaded = [&AHost](const QString& AError) {
      if (!AError.isEmpty()) AHost.Dialogs().ShowMessage(QStringLiteral("Error: Open file: ") + AError);
    };
  } else {
    {
      // The archive is closed at the block's end, before the trim; a read error throws out of here
      // while the pane still shows what it had.
      const TZipArchive archive(AFileName);
      model->Load(archive);
    }
    ReturnFreedMemory();
  }
  // When the pane's document cannot be parked, the new model is deleted with its pointer.
  if (!AHost.ParkPaneDocument(AFrame)) return;
  ShowTreeView(AFrame);
  AHost.ShowFileName(AFileName);
  AFrame->FPredFileName = AFileName;
  AHost.AddToHistoryList(AFileName);
  if (TWorkFilesTree* workFiles = AHost.WorkFiles())
    workFiles->AddToWorkList(AFileName, ftArchive, AFrame->Tag());
  // Kept before the move: the tree owns the model from here on.
  TZipTreeModel* shown = model.get();
  InstallModel(AFrame->treeZipView, std::move(model));
  // Started after the model is installed, so the tree shows the waiting line while it runs.
  if (inBackground) shown->LoadInBackground(AFileName);
  SetZipTreeHandlers(AFrame->treeZipView, AFileName, AHost);
}

// The model leaves the view before it is deleted; memory is returned only when one was deleted.
void HideZipTree(QTreeView* ATree) {
  ATree->hide();
  QAbstractItemModel* old = ATree->model();
  ATree->setModel(nullptr);
  if (!old || old->parent() != ATree) return;
  delete old;
  ReturnFreedMemory();
}

void SetZipTreeHandlers(QTreeView* ATree, const QString& AArchiveName, TPaneViewHost& AHost) {
  if (!ATree) return;
  // actOpenZipFileExecute reads the archive's name back from this property.
  ATree->setProperty("TagString", AArchiveName.trimmed());
  // Drops every earlier double-click handler, so that reopening the tree for another archive does
  // not stack them.
  QObject::disconnect(ATree, &QTreeView::doubleClicked, nullptr, nullptr);
  QObject::connect(ATree, &QTreeView::doubleClicked, ATree,
                   [ATree, &AHost](const QModelIndex&) { actOpenZipFileExecute(ATree, AHost); });
}

void actOpenZipFileExecute(QTreeView* ASender, TPaneViewHost& AHost) {
  if (!ASender) return;
  // The pane's number picks the frame beside it that shows the copy.
  const int pane = TagOf(ASender);
  const QString archiveName = ASender->property("TagString").toString();
  const QModelIndex node = ASender->currentIndex();
  if (!node.isValid() || archiveName.isEmpty()) return;
  // Folders, detail lines and damaged entries have no entry name, so nothing is opened for them.
  if (node.data(ZipEntryNameRole).toString().isEmpty()) return;  // a folder or a detail line
  try {
    QString copy;
    QString error;
    if (!ExtractZipEntryToTemp(archiveName, node.data(ZipEntryIndexRole).toLongLong(), copy, &error)) {
      AHost.Dialogs().ShowMessage(QStringLiteral("Error: Open file: ") + error);
      return;
    }
    // With no frame beside, the extracted copy stays in the private folder unopened.
    TMemoFrame* target = AHost.GetFrameBeside(pane);
    if (!target) return;
    AHost.LoadFrameFromFile(copy, target, 0, true);
    AHost.ReArrangeMemoFrames();
  } catch (...) {
    try {
      // Rethrown so that a std::exception's message can be shown and anything else gets a fixed
      // text.
      throw;
    } catch (const std::exception& e) {
      AHost.Dialogs().ShowMessage(QStringLiteral("Error: Open file: ") + QString::fromUtf8(e.what()));
    } catch (...) {
      AHost.Dialogs().ShowMessage(QStringLiteral("Error: Open file: unknown error"));
    }
  }
}

void WatchPaneViewMouseUp(TMemoFrame* AFrame, TPaneViewHost& AHost) {
  // Owned by the frame; one watch serves all four views below.
  auto* watch = new TPaneMouseUpWatch(AFrame, AHost);
  AFrame->ImageViewer1->installEventFilter(watch);
  AFrame->ImageScrollBox->viewport()->installEventFilter(watch);
  AFrame->treeZipView->viewport()->installEventFilter(watch);
  AFrame->HexView1->viewport()->installEventFilter(watch);
}

}  // namespace iw
