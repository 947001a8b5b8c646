// The tree controller's folder side and the folder node; see ProtoFilesTree.h.
//
// A listing's life: on the UI thread the target's children move into a holder
// item and the worker starts; the worker reads one level of the folder; back on
// the UI thread the holder (the earlier children) is freed, the nodes of what
// was read are made under the target and the target expands. Items are made,
// moved and freed only on the UI thread. A target whose item is freed meanwhile
// (its parent was listed again) is forgotten, and so is the result of a listing
// that a newer listing of the same target has replaced. The worker sees only its
// folder, its cancel flag and its progress; the job's items stay with the UI
// thread. A listing that makes no progress for NoAnswerMs (held by a folder that
// does not answer) is given up on: the UI thread shows what it had read, and its
// worker is left to end on its own, its result dropped.
#include "app/folders/ProtoFilesTree.h"

#include "app/folders/FolderReader.h"
#include "app/folders/TreeItemTags.h"

#include <QBrush>
#include <QFile>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <numeric>

namespace iw {

namespace {

// The placeholder child of a folder that was not listed yet.
class TFakeItem : public QTreeWidgetItem {
 public:
  explicit TFakeItem(const TItemClickEvent& AEvent) : OnClick(AEvent) { setText(0, FakeItemText); }
  TItemClickEvent OnClick;
};

QString JoinPath(const QString& AFolder, const QString& AName) {
  return AFolder.endsWith(QLatin1Char('/')) ? AFolder + AName : AFolder + QLatin1Char('/') + AName;
}

// The order a listing shows: ordinal by upper-cased name, then by name (the
// order the Windows file system returns; Linux returns an arbitrary one).
bool EntryBefore(const TProtoFilesTree::TFolderEntry& A, const TProtoFilesTree::TFolderEntry& B) {
  const int upper = QString::compare(A.Name.toUpper(), B.Name.toUpper(), Qt::CaseSensitive);
  return upper != 0 ? upper < 0 : QString::compare(A.Name, B.Name, Qt::CaseSensitive) < 0;
}

void SortEntries(std::vector<TProtoFilesTree::TFolderEntry>& AEntries) {
  std::stable_sort(AEntries.begin(), AEntries.end(), EntryBefore);
}

const QString LostFileTip = QStringLiteral("The file name is not valid UTF-8: the file cannot be opened");
const QString LostFolderTip = QStringLiteral("The folder name is not valid UTF-8: the folder cannot be listed");

}  // namespace

// ---- TreeViewItemPath -----------------------------------------------------------------

TreeViewItemPath::TreeViewItemPath() : QTreeWidgetItem(ItemType), FPathItem(std::make_unique<TPathItem>()) {}

TreeViewItemPath::~TreeViewItemPath() = default;

TreeViewItemPath* TreeViewItemPath::CreateDir(QTreeWidgetItem* AParent, const QString& AFolderName) {
  auto* node = new TreeViewItemPath;
  node->setText(0, AFolderName);
  if (AParent) AParent->addChild(node);
  return node;
}

void TreeViewItemPath::CreateFakeItem(const TItemClickEvent& AEvent) { addChild(new TFakeItem(AEvent)); }

bool TreeViewItemPath::FoundFakeItem(TItemClickEvent& AEvent) {
  QTreeWidgetItem* first = childCount() > 0 ? child(0) : nullptr;
  if (!first || first->text(0) != FakeItemText) return false;
  if (auto* fake = dynamic_cast<TFakeItem*>(first)) AEvent = fake->OnClick;
  delete first;
  return true;
}

void TreeViewItemPath::OnFolderClick() {
  TItemClickEvent event;
  if (FoundFakeItem(event)) {
    if (event) event(this);
  } else {
    setExpanded(!isExpanded());
  }
}

// ---- the controller ------------------------------------------------------------------

struct TProtoFilesTree::TListingJob {
  QString Folder;
  std::atomic<bool> Cancel{false};
  TListingProgress Progress;
  // The UI thread's alone:
  QTreeWidgetItem* Target = nullptr;  // null once freed or replaced
  std::unique_ptr<QTreeWidgetItem> Holder = std::make_unique<QTreeWidgetItem>();
};

TProtoFilesTree::TProtoFilesTree(QTreeWidget* ATreeView, QObject* AParent)
    : QObject(AParent), FTreeView(ATreeView), FOwner(std::make_shared<TWorkerOwner<TProtoFilesTree>>(this)) {
  FTreeUtils = TTreeUtils<QTreeWidgetItem*>::GetTreeUtils(
      {},
      [this](const QString& APart, const QString& APrefix, QTreeWidgetItem* AParent) {
        return AddFolderNode(APart, APrefix, AParent);
      },
      [this](const QString& AName, const QString& AFullPath, int AIndex, QTreeWidgetItem* AParent) {
        AddFileNode(AName, AFullPath, FBuildOffset + AIndex, AParent);
      });
  if (!FTreeView) return;
  // The expander of a folder not listed yet shows because of its placeholder; its
  // first opening lists the folder.
  connect(FTreeView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* AItem) {
    auto* node = dynamic_cast<TreeViewItemPath*>(AItem);
    TItemClickEvent event;
    if (node && node->FoundFakeItem(event) && event) event(node);
  });
}

TProtoFilesTree::~TProtoFilesTree() {
  FOwner->CutOff();
  StopSearchTask();
  // The listings' items go here, on the UI thread; their threads are not waited for.
  for (const auto& job : FListings) {
    job->Cancel = true;
    job->Target = nullptr;
    job->Holder.reset();
  }
  FListings.clear();
}

void TProtoFilesTree::EnumDir(const QString& AFolder) {
  if (FTreeView) AsynchEnumDir(AFolder, FTreeView->topLevelItem(1));
}

void TProtoFilesTree::ExpandFolderItem(QTreeWidgetItem* ASender) {
  if (auto* node = dynamic_cast<TreeViewItemPath*>(ASender)) AsynchEnumDir(node->FPath, node);
}

void TProtoFilesTree::AsynchEnumDir(const QString& AFolder, QTreeWidgetItem* ATarget) {
  if (!ATarget) return;
  auto job = std::make_shared<TListingJob>();
  job->Folder = AFolder;
  job->Target = ATarget;
  for (const auto& other : FListings) {
    if (other->Target == ATarget) other->Target = nullptr;  // replaced by this one
  }
  job->Progress.Now = FListingClock;
  job->Progress.Step();
  FListings.push_back(job);
  if (!FListingWatch) {
    FListingWatch = new QTimer(this);
    FListingWatch->setInterval(100);
    connect(FListingWatch, &QTimer::timeout, this, [this] { WatchListings(); });
  }
  FListingWatch->start();
  if (OnBeginEnumDir) OnBeginEnumDir();
  job->Holder->addChildren(ATarget->takeChildren());
  const auto read = [owner = FOwner, job, folder = AFolder] {
    TFolderListing listing = ReadFolder(folder, &job->Cancel, &job->Progress);
    owner->Post(
        [job, listing = std::move(listing)](TProtoFilesTree& ATree) { ATree.EndEnumDir(job, listing); });
  };
  if (!RunDetached("folder listing", read)) {
    TFolderListing failed;
    failed.Error = QStringLiteral("Cannot read the folder \"%1\": no thread could be started").arg(AFolder);
    FOwner->Post([job, failed](TProtoFilesTree& ATree) { ATree.EndEnumDir(job, failed); });
  }
}

void TProtoFilesTree::EndEnumDir(const std::shared_ptr<TListingJob>& AJob, const TFolderListing& AListing,
                                 bool ANoAnswer) {
  const auto it = std::find(FListings.begin(), FListings.end(), AJob);
  if (it == FListings.end()) return;
  FListings.erase(it);
  if (FListings.empty() && FListingWatch) FListingWatch->stop();
  if (OnEndEnumDir) OnEndEnumDir();
  if (FProgressBar) FProgressBar->hide();
  // The earlier children go (with any listing running below them).
  ForgetTargetsUnder(AJob->Holder.get());
  AJob->Holder.reset();
  if (!FTreeView) AJob->Target = nullptr;  // its items went with it
  if (QTreeWidgetItem* target = AJob->Target) {
    InternalEnumDir(AJob->Folder, AListing, target);
    auto* node = dynamic_cast<TreeViewItemPath*>(target);
    if (ANoAnswer && node) {
      // Collapsed, with its placeholder: opening it again lists it again.
      node->CreateFakeItem([this](QTreeWidgetItem* ASender) { ExpandFolderItem(ASender); });
      node->setExpanded(false);
    } else {
      target->setExpanded(true);
    }
  }
  if (!AListing.Error.isEmpty() && OnError) OnError(AListing.Error);
}

void TProtoFilesTree::WatchListings() {
  const TSearchClock::time_point now = FListingClock ? FListingClock() : TSearchClock::now();
  const std::vector<std::shared_ptr<TListingJob>> jobs = FListings;
  for (const std::shared_ptr<TListingJob>& job : jobs) {
    const TSearchClock::time_point lastStep{TSearchClock::duration(job->Progress.LastStep.load())};
    if (now - lastStep < std::chrono::milliseconds(NoAnswerMs)) continue;
    // Its worker, held in a call, ends on its own; what it posts then is dropped.
    job->Cancel = true;
    TFolderListing listing;
    bool read;
    {
      const std::lock_guard guard(job->Progress.Lock);
      listing = job->Progress.Partial;
      read = job->Progress.EntriesRead;
    }
    if (!read) {
      listing.Error = QStringLiteral("Cannot list the folder \"%1\": it did not answer in %2 s")
                          .arg(job->Folder)
                          .arg(NoAnswerMs / 1000);
    }
    EndEnumDir(job, listing, !read);
  }
}

void TProtoFilesTree::ForgetTargetsUnder(QTreeWidgetItem* AItem) {
  for (const auto& job : FListings) {
    for (QTreeWidgetItem* item = job->Target; item; item = item->parent()) {
      if (item == AItem) {
        job->Target = nullptr;
        break;
      }
    }
  }
}

TProtoFilesTree::TFolderListing TProtoFilesTree::ReadFolder(const QString& AFolder, const std::atomic<bool>* ACancel,
                                                           TListingProgress* AProgress) {
  const auto step = [AProgress] {
    if (AProgress) AProgress->Step();
  };
  TFolderListing result;
  std::vector<TFolderEntry> folders;
  std::vector<std::string> folderPaths;  // by the bytes of their names, parallel to folders
  std::vector<TFolderEntry> files;
  const std::string folder = QFile::encodeName(AFolder).toStdString();
  TFolderReader dir(folder);
  step();
  while (const dirent* it = dir.Next()) {
    if (ACancel && ACancel->load()) return result;
    const QByteArray bytes(it->d_name);
    TFolderEntry entry;
    entry.Name = QFile::decodeName(bytes);
    entry.NameLost = !NameSurvives(bytes);
    std::string path = folder + (folder.ends_with('/') ? "" : "/") + it->d_name;
    // A link to a folder lists as the folder.
    entry.IsFolder = EntryKind(path, it->d_type) != TEntryKind::ekOther;
    step();
    if (entry.IsFolder) {
      // Until it is told empty, a folder keeps its expander.
      entry.HasEntries = true;
      folders.push_back(std::move(entry));
      folderPaths.push_back(std::move(path));
    } else {
      files.push_back(std::move(entry));
    }
  }
  if (dir.Error() != 0) {
    result.Error = QStringLiteral("Cannot read the folder \"%1\": %2")
                       .arg(AFolder, QString::fromLocal8Bit(std::strerror(dir.Error())));
  }
  // Sorted with their paths.
  std::vector<size_t> order(folders.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t A, size_t B) { return EntryBefore(folders[A], folders[B]); });
  std::vector<TFolderEntry> sortedFolders;
  std::vector<std::string> sortedPaths;
  for (size_t index : order) {
    sortedFolders.push_back(std::move(folders[index]));
    sortedPaths.push_back(std::move(folderPaths[index]));
  }
  SortEntries(files);
  result.Entries = std::move(sortedFolders);
  result.Entries.insert(result.Entries.end(), std::make_move_iterator(files.begin()),
                        std::make_move_iterator(files.end()));
  if (AProgress) {
    const std::lock_guard guard(AProgress->Lock);
    AProgress->Partial = result;
    AProgress->EntriesRead = true;
  }
  // Each folder is opened to tell whether it is empty; one that cannot be read
  // keeps its expander, so opening it tells why it shows nothing. A folder here
  // that does not answer holds this worker, not the listing already read.
  for (size_t i = 0; i < sortedPaths.size(); ++i) {
    if (ACancel && ACancel->load()) return result;
    TFolderReader sub(sortedPaths[i]);
    const bool hasEntries = !sub.IsOpen() || sub.Next() || sub.Error() != 0;
    result.Entries[i].HasEntries = hasEntries;
    step();
    if (AProgress) {
      const std::lock_guard guard(AProgress->Lock);
      AProgress->Partial.Entries[i].HasEntries = hasEntries;
    }
  }
  return result;
}

void TProtoFilesTree::InternalEnumDir(const QString& AFolder, const TFolderListing& AListing,
                                      QTreeWidgetItem* AParent) {
  QList<QTreeWidgetItem*> nodes;
  nodes.reserve(static_cast<qsizetype>(AListing.Entries.size()));
  for (const TFolderEntry& entry : AListing.Entries) {
    if (entry.NameLost) {
      // Shown, so the folder does not look emptier than it is, but nothing can
      // open or list it by the name the program has for it.
      auto* node = new TreeViewItemPath;
      node->setText(0, entry.Name);
      node->setToolTip(0, entry.IsFolder ? LostFolderTip : LostFileTip);
      node->setForeground(0, QBrush(Qt::gray));
      nodes << node;
      continue;
    }
    if (entry.IsFolder) {
      TreeViewItemPath* node = TreeViewItemPath::CreateDir(nullptr, entry.Name);
      node->FPath = JoinPath(AFolder, entry.Name);
      if (entry.HasEntries) node->CreateFakeItem([this](QTreeWidgetItem* ASender) { ExpandFolderItem(ASender); });
      nodes << node;
    } else {
      auto* node = new TreeViewItemPath;
      node->setText(0, entry.Name);
      SetTagString(node, JoinPath(AFolder, entry.Name));
      nodes << node;
    }
  }
  AParent->addChildren(nodes);
}

QStringList TProtoFilesTree::GetFilesList() {
  QStringList files;
  if (FTreeView) CollectFiles(FTreeView->topLevelItem(1), files);
  return files;
}

// Depth first in tree order, on an explicit stack: a tree as deep as a folder
// chain can be costs no call stack.
void TProtoFilesTree::CollectFiles(QTreeWidgetItem* AItem, QStringList& AFiles) const {
  if (!AItem) return;
  std::vector<std::pair<QTreeWidgetItem*, int>> stack{{AItem, 0}};
  while (!stack.empty()) {
    auto& [item, next] = stack.back();
    if (next >= item->childCount()) {
      stack.pop_back();
      continue;
    }
    QTreeWidgetItem* child = item->child(next++);
    const QString name = TagString(child);
    if (!name.isEmpty()) {
      AFiles << name;
    } else {
      stack.emplace_back(child, 0);
    }
  }
}

}  // namespace iw
