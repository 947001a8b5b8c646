// The archive view of a pane; see ZipView.h.
#include "app/views/ZipView.h"

#include "app/documents/FileTypeHelper.h"
#include "app/panes/MemoFrame.h"
#include "app/panes/PaneViewHost.h"
#include "app/common/TagImage.h"
#include "app/folders/TreeUtils.h"
#include "app/common/UserDialogs.h"
#include "app/documents/WorkFiles.h"
#include "app/views/ZipArchive.h"
#include "editor/QorFMXMemo.h"
#include "platform/TextFile.h"

#include <QEvent>
#include <QFileInfo>
#include <QLocale>
#include <QPixmap>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTreeWidget>

#include <exception>
#include <memory>

namespace iw {

namespace {

using TItemTree = TTreeUtils<QTreeWidgetItem*>;

constexpr int DamagedNameChars = 80;  // shown of a damaged entry's name

// The entries as items under a root of their own, so that a reader error while
// listing leaves the tree view as it was. Entries whose names are damaged (too
// deep, too long) stay out of the path tree: after it, one node each with the
// name cut short and the reason, which no double click opens.
std::unique_ptr<QTreeWidgetItem> BuildZipItems(const TZipArchive& AArchive) {
  auto root = std::make_unique<QTreeWidgetItem>();
  QStringList names = AArchive.FileNames();
  QList<QTreeWidgetItem*> damaged;
  for (QString& name : names) {
    const QString problem = ZipEntryNameProblem(name);
    if (problem.isEmpty()) continue;
    const QString shown = name.size() > DamagedNameChars ? name.left(DamagedNameChars) + QChar(0x2026) : name;
    auto* item = new QTreeWidgetItem(QStringList{shown});
    new QTreeWidgetItem(item, QStringList{QStringLiteral("Damaged: ") + problem});
    damaged << item;
    name.clear();  // in place, so that the other entries keep their index
  }
  auto builder = TItemTree::GetTreeUtils(
      names,
      [](const QString& APart, const QString&, QTreeWidgetItem* AParent) {
        return new QTreeWidgetItem(AParent, QStringList{APart});
      },
      [&AArchive](const QString& AName, const QString&, int AIndex, QTreeWidgetItem* AParent) {
        const TZipEntryHeader header = AArchive.Header(AIndex);
        auto* item = new QTreeWidgetItem(AParent, QStringList{AName});
        item->setData(0, ZipEntryIndexRole, QVariant::fromValue<qlonglong>(header.Index));
        item->setData(0, ZipEntryNameRole, header.Name);
        for (const QString& line : ZipEntryDetails(header)) new QTreeWidgetItem(item, QStringList{line});
      });
  try {
    builder->BuildTreeFromFiles(root.get());
  } catch (...) {
    qDeleteAll(damaged);
    throw;
  }
  root->addChildren(damaged);
  return root;
}

void InstallItems(QTreeWidget* ATree, std::unique_ptr<QTreeWidgetItem> ARoot) {
  ATree->setUpdatesEnabled(false);
  ATree->clear();
  ATree->addTopLevelItems(ARoot->takeChildren());
  ATree->setUpdatesEnabled(true);
}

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
  TPaneMouseUpWatch(TMemoFrame* AFrame, TPaneViewHost& AHost)
      : QObject(AFrame), FFrame(AFrame), FHost(AHost) {}

 protected:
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
  static const QRegularExpression zone(QStringLiteral("\\s*(?<!')\\bt+\\b(?!')\\s*"));
  return ALocale.timeFormat(QLocale::LongFormat).replace(zone, QStringLiteral(" ")).trimmed();
}

}  // namespace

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
  const TAddToWorkFilesReset resetFlag(AHost);  // an archive always goes into the working files
  if (!QFileInfo(AFileName).isFile())
    throw EFileError(("File does not exists: \r\n" + AFileName).toStdString());
  if (!AFrame) return;
  std::unique_ptr<QTreeWidgetItem> items;
  {
    const TZipArchive archive(AFileName);
    items = BuildZipItems(archive);
  }
  if (!AHost.ParkPaneDocument(AFrame)) return;
  ShowTreeView(AFrame);
  AHost.ShowFileName(AFileName);
  AFrame->FPredFileName = AFileName;
  AHost.AddToHistoryList(AFileName);
  if (TWorkFilesTree* workFiles = AHost.WorkFiles())
    workFiles->AddToWorkList(AFileName, ftArchive, AFrame->Tag());
  InstallItems(AFrame->treeZipView, std::move(items));
  SetZipTreeHandlers(AFrame->treeZipView, AFileName, AHost);
}

void SetZipTreeHandlers(QTreeWidget* ATree, const QString& AArchiveName, TPaneViewHost& AHost) {
  if (!ATree) return;
  ATree->setProperty("TagString", AArchiveName.trimmed());
  QObject::disconnect(ATree, &QTreeWidget::itemDoubleClicked, nullptr, nullptr);
  QObject::connect(ATree, &QTreeWidget::itemDoubleClicked, ATree,
                   [ATree, &AHost](QTreeWidgetItem*, int) { actOpenZipFileExecute(ATree, AHost); });
}

void actOpenZipFileExecute(QTreeWidget* ASender, TPaneViewHost& AHost) {
  if (!ASender) return;
  const int pane = TagOf(ASender);
  const QString archiveName = ASender->property("TagString").toString();
  const QTreeWidgetItem* node = ASender->currentItem();
  if (!node || archiveName.isEmpty()) return;
  if (node->data(0, ZipEntryNameRole).toString().isEmpty()) return;  // a folder or a detail line
  try {
    QString copy;
    QString error;
    if (!ExtractZipEntryToTemp(archiveName, node->data(0, ZipEntryIndexRole).toLongLong(), copy, &error)) {
      AHost.Dialogs().ShowMessage(QStringLiteral("Error: Open file: ") + error);
      return;
    }
    TMemoFrame* target = AHost.GetFrameBeside(pane);
    if (!target) return;
    AHost.LoadFrameFromFile(copy, target, 0, true);
    AHost.ReArrangeMemoFrames();
  } catch (...) {
    try {
      throw;
    } catch (const std::exception& e) {
      AHost.Dialogs().ShowMessage(QStringLiteral("Error: Open file: ") + QString::fromUtf8(e.what()));
    } catch (...) {
      AHost.Dialogs().ShowMessage(QStringLiteral("Error: Open file: unknown error"));
    }
  }
}

void WatchPaneViewMouseUp(TMemoFrame* AFrame, TPaneViewHost& AHost) {
  auto* watch = new TPaneMouseUpWatch(AFrame, AHost);
  AFrame->ImageViewer1->installEventFilter(watch);
  AFrame->ImageScrollBox->viewport()->installEventFilter(watch);
  AFrame->treeZipView->viewport()->installEventFilter(watch);
}

}  // namespace iw
