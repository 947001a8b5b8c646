// The tree controller's folder side and the folder node; see ProtoFilesTree.h.
//
// A listing's life: on the UI thread the target's children move into a holder
// item and the worker starts; the worker reads one level of the folder; back on
// the UI thread the holder (the earlier children) is freed, the nodes of what
// was read are made under the target and the target expands. Items are made,
// moved and freed only on the UI thread. A target whose item is freed meanwhile
// (its parent was listed again) is forgotten, and so is the result of a listing
// that a newer listing of the same target has replaced. The worker sees only its
// folder and its cancel flag; the job's items stay with the UI thread.
#include "app/folders/ProtoFilesTree.h"

#include "app/folders/FolderReader.h"
#include "app/folders/TreeItemTags.h"

#include <QBrush>
#include <QFile>
#include <QProgressBar>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>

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
void SortEntries(std::vector<TProtoFilesTree::TFolderEntry>& AEntries) {
  std::stable_sort(AEntries.begin(), AEntries.end(), [](const auto& A, const auto& B) {
    const int upper = QString::compare(A.Name.toUpper(), B.Name.toUpper(), Qt::CaseSensitive);
    return upper != 0 ? upper < 0 : QString::compare(A.Name, B.Name, Qt::CaseSensitive) < 0;
  });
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
  FListings.push_back(job);
  if (OnBeginEnumDir) OnBeginEnumDir();
  job->Holder->addChildren(ATarget->takeChildren());
  const auto read = [owner = FOwner, job, folder = AFolder] {
    TFolderListing listing = ReadFolder(folder, &job->Cancel);
    owner->Post(
        [job, listing = std::move(listing)](TProtoFilesTree& ATree) { ATree.EndEnumDir(job, listing); });
  };
  if (!RunDetached("folder listing", read)) {
    TFolderListing failed;
    failed.Error = QStringLiteral("Cannot read the folder \"%1\": no thread could be started").arg(AFolder);
    FOwner->Post([job, failed](TProtoFilesTree& ATree) { ATree.EndEnumDir(job, failed); });
  }
}

void TProtoFilesTree::EndEnumDir(const std::shared_ptr<TListingJob>& AJob, const TFolderListing& AListing) {
  const auto it = std::find(FListings.begin(), FListings.end(), AJob);
  if (it == FListings.end()) return;
  FListings.erase(it);
  if (OnEndEnumDir) OnEndEnumDir();
  if (FProgressBar) FProgressBar->hide();
  // The earlier children go (with any listing running below them).
  ForgetTargetsUnder(AJob->Holder.get());
  AJob->Holder.reset();
  if (!FTreeView) AJob->Target = nullptr;  // its items went with it
  if (QTreeWidgetItem* target = AJob->Target) {
    InternalEnumDir(AJob->Folder, AListing, target);
    target->setExpanded(true);
  }
  if (!AListing.Error.isEmpty() && OnError) OnError(AListing.Error);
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

TProtoFilesTree::TFolderListing TProtoFilesTree::ReadFolder(const QString& AFolder, const std::atomic<bool>* ACancel) {
  TFolderListing result;
  std::vector<TFolderEntry> folders;
  std::vector<TFolderEntry> files;
  const std::string folder = QFile::encodeName(AFolder).toStdString();
  TFolderReader dir(folder);
  while (const dirent* it = dir.Next()) {
    if (ACancel && ACancel->load()) return result;
    const QByteArray bytes(it->d_name);
    TFolderEntry entry;
    entry.Name = QFile::decodeName(bytes);
    entry.NameLost = !NameSurvives(bytes);
    const std::string path = folder + (folder.ends_with('/') ? "" : "/") + it->d_name;
    // A link to a folder lists as the folder.
    entry.IsFolder = EntryKind(path, it->d_type) != TEntryKind::ekOther;
    if (entry.IsFolder) {
      // An unreadable folder keeps its expander, so opening it tells why it shows nothing.
      TFolderReader sub(path);
      entry.HasEntries = !sub.IsOpen() || sub.Next() || sub.Error() != 0;
      folders.push_back(std::move(entry));
    } else {
      files.push_back(std::move(entry));
    }
  }
  if (dir.Error() != 0) {
    result.Error = QStringLiteral("Cannot read the folder \"%1\": %2")
                       .arg(AFolder, QString::fromLocal8Bit(std::strerror(dir.Error())));
  }
  SortEntries(folders);
  SortEntries(files);
  result.Entries = std::move(folders);
  result.Entries.insert(result.Entries.end(), std::make_move_iterator(files.begin()),
                        std::make_move_iterator(files.end()));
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
