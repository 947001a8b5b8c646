// The tree controller's search side; see ProtoFilesTree.h and SearchScan.h.
//
// Life of a search: BeginSearch (running, results emptied) -> the search's thread
// walks the folder while helper threads of its own filter and scan the files (see
// SearchFolder) -> back on the UI thread the result
// nodes are built in slices of about 15 ms from the event loop -> EndSearch.
// A cancel request (Clear) stops the thread at its next folder entry, block or
// file and the build at its next slice; EndSearch then empties the tree at once,
// whatever the thread waits on. A stop (StopSearch) leaves the thread as a cancel
// does, and shows what it had found so far (a snapshot of its results).
// A thread replaced by a newer search, stopped, or whose controller is going, is
// ignored when it ends.
#include "app/folders/ProtoFilesTree.h"

#include "app/folders/TreeItemTags.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace iw {

namespace {

constexpr double FileNodeTag = 123;  // the float tag that tells result file nodes
constexpr int BuildSliceMs = 15;
constexpr int BuildSliceFiles = 32;
const QString DetailStyle = QStringLiteral("TreeViewItemDetailStyle");

// Paints a result file node's badge (its count of matching lines) at the right.
class TDetailBadgeDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
    QStyledItemDelegate::paint(APainter, AOption, AIndex);
    if (!AIndex.data(TProtoFilesTree::DetailVisibleRole).toBool()) return;
    const int width = AIndex.data(TProtoFilesTree::DetailWidthRole).toInt();
    const QRect rect(AOption.rect.right() - width - 4, AOption.rect.top() + 2, width, AOption.rect.height() - 4);
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing);
    APainter->setPen(Qt::NoPen);
    APainter->setBrush(AOption.palette.color(QPalette::Highlight));
    APainter->drawRoundedRect(rect, rect.height() / 2.0, rect.height() / 2.0);
    APainter->setPen(AOption.palette.color(QPalette::HighlightedText));
    APainter->drawText(rect, Qt::AlignCenter, AIndex.data(TProtoFilesTree::DetailTextRole).toString());
    APainter->restore();
  }
};

}  // namespace

struct TProtoFilesTree::TSearchJob {
  TSearchOptions Options;
  std::atomic<bool> Cancel{false};
  // What the thread has found so far; the UI thread takes a snapshot when stopped.
  const std::shared_ptr<TSearchResults> Results = std::make_shared<TSearchResults>();
  std::shared_ptr<TSearchProbe> Probe;  // tests
  // Written by the thread before it posts its end, read by the UI thread after.
  TSearchFound Found;
  QString Error;  // the folder could not be searched
};

namespace {

// The search's body, on its own thread: touches only the job.
template <typename TJob>
void SearchBody(TJob& AJob) {
  const TSearchOptions& options = AJob.Options;
  QString root = options.DirName;
  if (root.size() > 1 && root.endsWith(QLatin1Char('/'))) root.chop(1);
  const QFileInfo info(root);
  if (!info.isDir() || !info.isReadable()) {
    AJob.Error = QStringLiteral("Error: Search in files: Cannot read the folder \"%1\"").arg(root);
    return;
  }
  TSearchFound found;
  SearchFolder(options, &AJob.Cancel, found, {}, AJob.Probe, AJob.Results);
  if (!found.Error.isEmpty()) {
    AJob.Error = QStringLiteral("Error: Search in files: ") + found.Error;
    return;
  }
  AJob.Found = std::move(found);
}

}  // namespace

void TProtoFilesTree::SetSearchProgressBar(QProgressBar* AValue) { FSearchProgressBar = AValue; }

void TProtoFilesTree::SetSearchString(const QString& AText) {
  FSearchString = FCaseSensitive ? AText : QLocale().toUpper(AText);
  if (FTreeView) FTreeView->setProperty("TagString", AText);
}

void TProtoFilesTree::ClearSearchOptions() {
  FFilesPatternList.clear();
  FIncludeDirList.clear();
  FExcludeDirlist.clear();
}

void TProtoFilesTree::TaskEnumDirSearch(const QString& AText, const QString& AFolder) {
  if (FSearchRunning) return;
  AsynchEnumDirSearch(AText, AFolder);
}

void TProtoFilesTree::AsynchEnumDirSearch(const QString& AText, const QString& AFolder) {
  BeginSearch();
  SetSearchString(AText.trimmed());
  QString folder = QDir::cleanPath(AFolder.trimmed());
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  FDirName = folder;
  auto job = std::make_shared<TSearchJob>();
  job->Options.FilesPattern = FFilesPatternList;
  job->Options.IncludeFolders = FIncludeDirList;
  job->Options.ExcludeFolders = FExcludeDirlist;
  job->Options.CaseSensitive = FCaseSensitive;
  job->Options.SearchString = FSearchString;
  job->Options.DirName = FDirName;
  job->Options.Prepare();
  job->Probe = FSearchProbe;
  RunSearchTask(job);
  // The last results go while the task runs: nothing is built before it ends.
  EmptyResults();
}

void TProtoFilesTree::BeginSearch() {
  FSearchCancel = false;
  FSearchRunning = true;
  if (FSearchProgressBar) {
    FSearchProgressBar->setValue(0);
    FSearchProgressBar->show();
  }
  FTotalFiles = FCountFiles = FProgress = 0;
  if (FTreeView && !dynamic_cast<TDetailBadgeDelegate*>(FTreeView->itemDelegate())) {
    FTreeView->setItemDelegate(new TDetailBadgeDelegate(FTreeView));
  }
}

void TProtoFilesTree::RunSearchTask(const std::shared_ptr<TSearchJob>& AJob) {
  // An earlier search still running is cancelled and left to end on its own: its
  // result is ignored (it is no longer FSearchJob). Nothing waits for a search.
  if (FSearchJob) FSearchJob->Cancel = true;
  FSearchJob = AJob;
  const auto done = [AJob](TProtoFilesTree& ATree) { ATree.SearchTaskDone(AJob); };
  if (!RunDetached("folder search", [owner = FOwner, AJob, done] {
        SearchBody(*AJob);
        owner->Post(done);
      })) {
    AJob->Error = QStringLiteral("Error: Search in files: no thread could be started");
    FOwner->Post(done);
  }
}

void TProtoFilesTree::SearchTaskDone(const std::shared_ptr<TSearchJob>& AJob) {
  // A stopped search is already showing what it had found.
  if (AJob != FSearchJob || !FSearchRunning || FBuilding) return;
  if (AJob->Cancel || FSearchCancel || !AJob->Error.isEmpty()) {
    const QString error = AJob->Cancel || FSearchCancel ? QString() : AJob->Error;
    EndSearch();
    if (!error.isEmpty() && OnError) OnError(error);
    return;
  }
  ShowFound(std::move(AJob->Found));
}

void TProtoFilesTree::ShowFound(TSearchFound AFound) {
  FBuilding = true;
  FTotalFiles = static_cast<int>(AFound.Files.size());
  FSearchFiles = std::move(AFound.Files);
  FSearchScans = std::move(AFound.Scans);
  FBuildIndex = 0;
  FBuildFolders.clear();
  FSkipped = std::move(AFound.Skipped);
  FSkippedCount = AFound.SkippedCount;
  FStopped = AFound.Stopped;
  BuildStep();
}

void TProtoFilesTree::StopSearch() {
  if (!FSearchRunning || !FSearchJob) return;
  if (!FBuilding) {
    // The thread is told to stop, and nothing waits for it: a reader may be held
    // in a file that does not answer, the walk in a folder.
    FSearchJob->Cancel = true;
    ShowFound(FSearchJob->Results->Snapshot(true));
    return;
  }
  // Everything was found: the tree keeps what is built, and says it is not all.
  FSearchFiles.resize(FBuildIndex);
  if (FStopped.isEmpty()) FStopped = QStringLiteral("Search stopped before its end: the files not shown yet are not listed");
  BuildStep();
}

// Places the next slices of files under the tree through the path tree builder.
void TProtoFilesTree::BuildStep() {
  if (!FSearchRunning || !FSearchJob) return;
  QElapsedTimer slice;
  slice.start();
  while (FBuildIndex < FSearchFiles.size()) {
    if (FSearchCancel || !FTreeView) {
      EndSearch();
      return;
    }
    const int count = std::min(BuildSliceFiles, static_cast<int>(FSearchFiles.size()) - FBuildIndex);
    FBuildOffset = FBuildIndex;
    FTreeUtils->BuildTreeFromFiles(FTreeView->invisibleRootItem(), FSearchFiles.mid(FBuildIndex, count));
    FBuildIndex += count;
    if (slice.elapsed() >= BuildSliceMs) {
      // A slice left for a search that has ended meanwhile (and a new one begun) is dropped.
      QTimer::singleShot(0, this, [this, job = FSearchJob] {
        if (job == FSearchJob) BuildStep();
      });
      return;
    }
  }
  AddSkippedNodes();
  if (!FStopped.isEmpty() && FTreeView) {
    auto* node = new QTreeWidgetItem(QStringList{FStopped});
    node->setToolTip(0, FStopped);
    FTreeView->addTopLevelItem(node);
  }
  EndSearch();
}

// What the search could not read (names, files, folders), last, under a node of its own.
void TProtoFilesTree::AddSkippedNodes() {
  if (FSkippedCount == 0 || !FTreeView) return;
  auto* node = new QTreeWidgetItem;
  node->setText(0, QStringLiteral("Not searched (%1)").arg(FSkippedCount));
  for (const QString& line : std::as_const(FSkipped)) {
    auto* child = new QTreeWidgetItem(node, QStringList{line});
    child->setToolTip(0, line);
  }
  if (FSkippedCount > FSkipped.size()) {
    new QTreeWidgetItem(node, QStringList{QStringLiteral("... and %1 more").arg(FSkippedCount - FSkipped.size())});
  }
  FTreeView->addTopLevelItem(node);
  FSkipped.clear();
  FSkippedCount = 0;
}

QTreeWidgetItem* TProtoFilesTree::AddFolderNode(const QString& AComponent, const QString& APrefix,
                                                QTreeWidgetItem* AParent) {
  // The builder joins prefixes with "\"; our paths use "/".
  QString prefix = APrefix;
  prefix.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // The levels down to the searched folder fold into the tree view itself.
  if (!prefix.startsWith(FDirName)) return FTreeView->invisibleRootItem();
  // Keyed by parent and name, not by the whole prefix: memory stays linear in the
  // names whatever the depth.
  const auto key = qMakePair(AParent, AComponent);
  const auto found = FBuildFolders.constFind(key);
  if (found != FBuildFolders.constEnd()) return found.value();
  TreeViewItemPath* node = TreeViewItemPath::CreateDir(AParent, AComponent);
  FBuildFolders.insert(key, node);
  return node;
}

void TProtoFilesTree::AddFileNode(const QString& AName, const QString& AFullName, int AIndex,
                                  QTreeWidgetItem* AParent) {
  auto* node = new QTreeWidgetItem;
  node->setText(0, AName);
  node->setToolTip(0, AFullName);
  SetTagString(node, AFullName);
  SetTagFloat(node, FileNodeTag);
  const TFileScan& scan = FSearchScans[static_cast<size_t>(AIndex)];
  for (const TMatchLine& line : scan.Lines) AddMatchLine(line.Line, line.Text, node);
  SetTag(node, scan.Count);
  node->setData(0, StyleLookupRole, DetailStyle);
  ApplyDetailStyle(node);
  AParent->addChild(node);
  StepProgress();
}

QTreeWidgetItem* TProtoFilesTree::AddMatchLine(int ALine, const QString& AText, QTreeWidgetItem* AFileNode) {
  auto* node = new QTreeWidgetItem;
  node->setText(0, AText);
  SetTagString(node, AText);
  SetTag(node, 1);
  SetTagFloat(node, ALine);
  if (AFileNode) {
    AFileNode->addChild(node);
  } else if (FTreeView) {
    FTreeView->addTopLevelItem(node);
  }
  return node;
}

void TProtoFilesTree::ApplyDetailStyle(QTreeWidgetItem* AItem) {
  if (!AItem) return;
  const int count = Tag(AItem);
  const QString text = QString::number(count);
  const qsizetype digits = count < 0 ? text.size() - 1 : text.size();
  if (TagFloat(AItem) == FileNodeTag || count > 10) AItem->setData(0, DetailVisibleRole, true);
  AItem->setData(0, DetailWidthRole, static_cast<int>(5 * digits + 20));
  AItem->setData(0, DetailTextRole, text);
}

void TProtoFilesTree::StepProgress() {
  ++FCountFiles;
  const int percent = FTotalFiles > 0 ? static_cast<int>(static_cast<qint64>(FCountFiles) * 100 / FTotalFiles) : 0;
  if (percent == FProgress) return;
  FProgress = percent;
  if (FSearchProgressBar) FSearchProgressBar->setValue(percent);
}

void TProtoFilesTree::EndSearch() {
  if (FSearchProgressBar) {
    FSearchProgressBar->setValue(0);
    FSearchProgressBar->hide();
  }
  if (FSearchCancel) EmptyResults();
  FTotalFiles = FCountFiles = FProgress = 0;
  FBuildIndex = 0;
  FBuildFolders.clear();
  FSearchScans.clear();
  FStopped.clear();
  FBuilding = false;
  FSearchJob.reset();
  FSearchRunning = false;
  emit SearchEnded();
}

void TProtoFilesTree::EmptyResults() {
  FBuildFolders.clear();
  FSkipped.clear();
  FSkippedCount = 0;
  if (FTreeView) FTreeView->clear();
  FSearchFiles.clear();
}

void TProtoFilesTree::Clear() {
  FSearchCancel = true;
  FTreeUtils->SetCancel(true);
  if (!FSearchJob) return;
  // The task stops at its next file or block; the search ends here and now, so a
  // task held up in a slow read never keeps the controller busy.
  FSearchJob->Cancel = true;
  if (FSearchRunning) EndSearch();
}

void TProtoFilesTree::StopSearchTask() {
  FSearchCancel = true;
  if (FSearchJob) FSearchJob->Cancel = true;
}

void TProtoFilesTree::ExpandAll() {
  if (!FTreeView) return;
  FTreeView->setUpdatesEnabled(false);
  FTreeView->expandAll();
  FTreeView->setUpdatesEnabled(true);
}

}  // namespace iw
