// The archive's path tree for the archive view; see ZipTreeModel.h.
#include "app/views/ZipTreeModel.h"

#include "app/common/DetachedWork.h"
#include "app/folders/TreeUtils.h"
#include "app/views/ZipArchive.h"
#include "app/views/ZipView.h"

#include <QStringList>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace iw {

namespace {

// A damaged entry's name is shown cut to this many characters plus an ellipsis; its full name
// stays in Names.
constexpr int DamagedNameChars = 80;  // shown of a damaged entry's name
// Lines under an entry whose name is not damaged, one per item of ZipEntryDetails; a damaged entry
// has a single line instead.
constexpr int DetailLineCount = 4;

// A model index's id: the node's number and what of it the row is (0 the node
// itself, 1 to 4 one of its detail lines).
constexpr int KindBits = 3;
constexpr quintptr KindMask = (quintptr{1} << KindBits) - 1;

quintptr MakeId(int32_t ANode, int AKind) {
  return (static_cast<quintptr>(ANode) << KindBits) | static_cast<quintptr>(AKind);
}
int32_t NodeOf(quintptr AId) {
  return static_cast<int32_t>(AId >> KindBits);
}
int KindOf(quintptr AId) {
  return static_cast<int>(AId & KindMask);
}

// Bytes reserved by the vector, not bytes in use, so that BytesHeld counts what the tree really
// holds.
template <typename T>
int64_t Capacity(const std::vector<T>& AVector) {
  return static_cast<int64_t>(AVector.capacity() * sizeof(T));
}

// The records address the names with 32 bits.
void CheckRoom(qsizetype AHeld, qsizetype AMore) {
  // Offsets and lengths into Texts and Names are uint32_t, so the append that would pass
  // UINT32_MAX throws first. Load then keeps the old tree, and the background listing reports the
  // text as its error.
  if (AHeld + AMore > static_cast<qsizetype>(UINT32_MAX))
    throw EZipError("The archive's entry names are too long to list");
}

}  // namespace

// The owner is how the listings reach this model; the destructor cuts it off before anything else.
TZipTreeModel::TZipTreeModel(QObject* AParent)
    : QAbstractItemModel(AParent), FOwner(std::make_shared<TWorkerOwner<TZipTreeModel>>(this)) {}

// The text is appended to the one shared Texts string and the node keeps only its offset and
// length. Example: with Texts "docs", adding "a.txt" gives TextAt 4 and TextLength 5. Returns the
// new node's number.
int32_t TZipTreeModel::AddNode(TTree& ATree, int32_t AParent, const QString& AText, int32_t AEntry) {
  CheckRoom(ATree.Texts.size(), AText.size());
  TNode node;
  node.Parent = AParent;
  node.Entry = AEntry;
  node.TextAt = static_cast<uint32_t>(ATree.Texts.size());
  node.TextLength = static_cast<uint32_t>(AText.size());
  ATree.Texts += AText;
  ATree.Nodes.push_back(node);
  return static_cast<int32_t>(ATree.Nodes.size()) - 1;
}

// Files every node among its parent's children, in the order the nodes were made.
void TZipTreeModel::LinkChildren(TTree& ATree) {
  // Three passes: count each parent's children, give each node a run of slots in Children by
  // running sum, then fill the runs. Example: node 0 a top folder, nodes 1 and 2 its children,
  // node 3 top level gives counts 2,0,0,0, FirstChild 0,2,2,2, Children [1,2] and TopLevel [0,3].
  // ChildCount is added to, so this runs once on fresh nodes.
  std::vector<TNode>& nodes = ATree.Nodes;
  for (TNode& node : nodes) {
    if (node.Parent >= 0) ++nodes[static_cast<size_t>(node.Parent)].ChildCount;
  }
  int32_t next = 0;
  for (TNode& node : nodes) {
    node.FirstChild = next;
    next += node.ChildCount;
  }
  ATree.Children.assign(static_cast<size_t>(next), 0);
  // How many slots of each parent's run are filled so far; it is also the next child's row.
  std::vector<int32_t> filled(nodes.size(), 0);
  // Nodes are visited in the order they were made, so children keep that order in their run.
  for (int32_t n = 0; n < static_cast<int32_t>(nodes.size()); ++n) {
    TNode& node = nodes[static_cast<size_t>(n)];
    if (node.Parent < 0) {
      node.Row = static_cast<int32_t>(ATree.TopLevel.size());
      ATree.TopLevel.push_back(n);
      continue;
    }
    TNode& parent = nodes[static_cast<size_t>(node.Parent)];
    int32_t& count = filled[static_cast<size_t>(node.Parent)];
    node.Row = count;
    ATree.Children[static_cast<size_t>(parent.FirstChild + count)] = n;
    ++count;
  }
}

// What a listing hands back to the model's thread: the tree, empty on failure, and the reader's
// error text.
struct TZipTreeModel::TLoadResult {
  TTree Tree;
  QString Error;
};

// Cut off first, so a result posted from here on reaches no model; then the listing's flag is set.
TZipTreeModel::~TZipTreeModel() {
  FOwner->CutOff();
  StopLoading();
}

TZipTreeModel::TTree TZipTreeModel::BuildTree(const TZipArchive& AArchive, const std::atomic<bool>* ACancel) {
  TTree tree;
  const int64_t count = AArchive.Count();
  tree.Entries.reserve(static_cast<size_t>(count));
  // Reads the entry's header (EZipError on an unreadable one) and appends its name as UTF-8 to
  // Names; returns the entry's number in Entries.
  const auto addEntry = [&](int64_t AIndex, const QString& AName, bool ADamaged) {
    const TZipEntryStat stat = AArchive.Stat(AIndex);
    TEntry entry;
    entry.Index = AIndex;
    // INT64_MIN marks a header without a time; data() then leaves the detail line's time unset.
    entry.Modified = stat.HasModified ? stat.Modified : INT64_MIN;
    entry.CompressedSize = stat.CompressedSize;
    entry.UncompressedSize = stat.UncompressedSize;
    entry.Crc32 = stat.Crc32;
    entry.Damaged = ADamaged;
    const QByteArray name = AName.toUtf8();
    CheckRoom(tree.Names.size(), name.size());
    entry.NameAt = static_cast<uint32_t>(tree.Names.size());
    entry.NameLength = static_cast<uint32_t>(name.size());
    tree.Names += name;
    tree.Entries.push_back(entry);
    return static_cast<int32_t>(tree.Entries.size()) - 1;
  };

  QStringList names = AArchive.FileNames();
  // Reading every name can take long, so the flag is checked before the tree is built.
  if (ACancel && ACancel->load()) return {};
  std::vector<int64_t> damaged;
  // A damaged name is blanked rather than removed, so each name's position still equals its
  // entry's index in the archive.
  for (qsizetype i = 0; i < names.size(); ++i) {
    if (ZipEntryNameProblem(names[i]).isEmpty()) continue;
    damaged.push_back(i);
    names[i].clear();  // in place, so that the other entries keep their index
  }
  // The entry callback needs the builder to stop it, but the builder is made only after the
  // callbacks; the pointer is filled in right after.
  TTreeUtils<int32_t>* building = nullptr;
  auto builder = TTreeUtils<int32_t>::GetTreeUtils(
      names,
      [&tree](const QString& APart, const QString&, int32_t AParent) {
        return AddNode(tree, AParent, APart, -1);
      },
      [&](const QString& AName, const QString& AFullName, int AIndex, int32_t AParent) {
        AddNode(tree, AParent, AName, addEntry(AIndex, AFullName, false));
        // Checked once per entry, so a stop takes effect within one entry.
        if (ACancel && ACancel->load(std::memory_order_relaxed)) building->SetCancel(true);
      });
  building = builder.get();
  builder->BuildTreeFromFiles(-1);
  // The builder and the name list are freed here, before the damaged entries are added and the
  // tree is compacted.
  builder.reset();
  names = QStringList();
  if (ACancel && ACancel->load()) return {};
  // Damaged entries become top-level nodes after the path tree. Their names are read again from
  // the archive, since the list above was blanked.
  for (const int64_t index : damaged) {
    const QString name = AArchive.Name(index);
    const QString shown = name.size() > DamagedNameChars ? name.left(DamagedNameChars) + QChar(0x2026) : name;
    AddNode(tree, -1, shown, addEntry(index, name, true));
  }
  // Linked after every node is made, so damaged nodes come last among the top-level rows.
  LinkChildren(tree);
  // Capacity counts in BytesHeld, so spare room from the build is given back.
  tree.Nodes.shrink_to_fit();
  tree.Entries.shrink_to_fit();
  tree.Texts.squeeze();
  tree.Names.squeeze();
  return tree;
}

// Swapping hands the model's old data back in ATree, freed with it by the caller. The counter
// restarts with the new tree.
void TZipTreeModel::Install(TTree& ATree) {
  beginResetModel();
  FNodes.swap(ATree.Nodes);
  FChildren.swap(ATree.Children);
  FTopLevel.swap(ATree.TopLevel);
  FEntries.swap(ATree.Entries);
  FTexts.swap(ATree.Texts);
  FNames.swap(ATree.Names);
  FDetailLinesMade = 0;
  endResetModel();
}

void TZipTreeModel::Load(const TZipArchive& AArchive) {
  // Stopping first replaces FCancel, so a pending listing's result is ignored by EndLoading; if
  // BuildTree throws, Install is not reached and the model keeps what it had.
  StopLoading();
  TTree tree = BuildTree(AArchive, nullptr);
  Install(tree);
}

// The listing is told to stop and left to end by itself, nothing waits for it:
// the worker owns all it uses (the name, the flag, its archive and tree), its
// archive's reads fail once the flag is set, and its result, posted to nothing
// or no longer awaited, goes with it. A read the file system never answers holds
// only the worker.
void TZipTreeModel::StopLoading() {
  // No flag: no listing is running.
  if (!FCancel) return;
  FCancel->store(true);
  // Dropping the model's copy makes EndLoading's comparison fail for that listing.
  FCancel.reset();
  FLoading = false;
}

void TZipTreeModel::LoadInBackground(const QString& AFileName) {
  StopLoading();
  // A single top-level folder node without children that shows the waiting text.
  TTree placeholder;
  AddNode(placeholder, -1, QStringLiteral("Reading the archive..."), -1);
  LinkChildren(placeholder);
  Install(placeholder);
  FLoading = true;
  FCancel = std::make_shared<std::atomic<bool>>(false);
  // Each result carries the flag of the listing that made it, and EndLoading compares it with the
  // awaited one.
  const auto done = [cancel = FCancel](const std::shared_ptr<TLoadResult>& AResult) {
    return [cancel, AResult](TZipTreeModel& AModel) { AModel.EndLoading(cancel, *AResult); };
  };
  // The worker holds its own copies: the name, the flag, its archive and tree.
  const auto list = [owner = FOwner, name = AFileName, cancel = FCancel, done] {
    auto result = std::make_shared<TLoadResult>();
    try {
      auto archive = std::make_unique<TZipArchive>(name, cancel.get());
      result->Tree = BuildTree(*archive, cancel.get());
      // The archive is closed before the trim, so that the memory it held can be returned too.
      archive.reset();
#ifdef __GLIBC__
      // The reader's copy of the directory and the listing's scratch went: their
      // pages go back to the system here, not on the window's thread.
      malloc_trim(0);
#endif
    } catch (const std::exception& e) {
      // A partial tree is dropped: on an error the model shows an empty tree and OnLoaded gets the
      // text.
      result->Tree = TTree();
      result->Error = QString::fromUtf8(e.what());
    } catch (...) {
      result->Tree = TTree();
      result->Error = QStringLiteral("Cannot list the archive \"%1\"").arg(name);
    }
    owner->Post(done(result));
  };
  // With no thread, the error goes through the same path; FCancel is still this listing's, so
  // EndLoading accepts it and OnLoaded runs.
  if (!RunDetached("archive listing", list)) {
    auto result = std::make_shared<TLoadResult>();
    result->Error = QStringLiteral("Cannot list the archive \"%1\": no thread could be started");
    result->Error = result->Error.arg(AFileName);
    FOwner->Post(done(result));
  }
}

void TZipTreeModel::EndLoading(const std::shared_ptr<std::atomic<bool>>& ACancel, TLoadResult& AResult) {
  // The flags are compared as pointers, so only the listing started last is accepted.
  if (ACancel != FCancel) return;  // stopped, or replaced by a newer listing
  FCancel.reset();
  FLoading = false;
  // The placeholder swaps into the result and goes with it.
  Install(AResult.Tree);
  // Called after Install, so the handler already sees the new tree.
  if (OnLoaded) OnLoaded(AResult.Error);
}

int64_t TZipTreeModel::BytesHeld() const {
  // QString capacity is in UTF-16 units, two bytes each; Names is one byte a unit.
  return Capacity(FNodes) + Capacity(FChildren) + Capacity(FTopLevel) + Capacity(FEntries) +
         FTexts.capacity() * 2 + FNames.capacity();
}

QString TZipTreeModel::NodeText(const TNode& ANode) const {
  return FTexts.mid(ANode.TextAt, ANode.TextLength);
}

QString TZipTreeModel::EntryName(const TEntry& AEntry) const {
  // Names are held as UTF-8 and decoded anew on each call.
  return QString::fromUtf8(FNames.constData() + AEntry.NameAt, AEntry.NameLength);
}

QModelIndex TZipTreeModel::NodeIndex(int32_t ANode) const {
  // Every node index is in column 0 with kind 0; its row is the one LinkChildren stored.
  return createIndex(FNodes[static_cast<size_t>(ANode)].Row, 0, MakeId(ANode, 0));
}

int TZipTreeModel::ChildrenOf(quintptr AId) const {
  // Detail lines have no children. A folder has its linked children; an entry has four detail
  // lines, or one for a damaged name.
  if (KindOf(AId) != 0) return 0;
  const TNode& node = FNodes[static_cast<size_t>(NodeOf(AId))];
  if (node.Entry < 0) return node.ChildCount;
  return FEntries[static_cast<size_t>(node.Entry)].Damaged ? 1 : DetailLineCount;
}

QModelIndex TZipTreeModel::index(int ARow, int AColumn, const QModelIndex& AParent) const {
  if (AColumn != 0 || ARow < 0) return {};
  if (!AParent.isValid()) {
    return ARow < static_cast<int>(FTopLevel.size()) ? NodeIndex(FTopLevel[static_cast<size_t>(ARow)])
                                                     : QModelIndex();
  }
  const quintptr id = AParent.internalId();
  if (ARow >= ChildrenOf(id)) return {};
  const TNode& node = FNodes[static_cast<size_t>(NodeOf(id))];
  // Under an entry, row r is detail line r + 1. Example: row 0 gets kind 1, the first item of
  // ZipEntryDetails.
  if (node.Entry >= 0) return createIndex(ARow, 0, MakeId(NodeOf(id), ARow + 1));
  return NodeIndex(FChildren[static_cast<size_t>(node.FirstChild + ARow)]);
}

QModelIndex TZipTreeModel::parent(const QModelIndex& AChild) const {
  if (!AChild.isValid()) return {};
  const quintptr id = AChild.internalId();
  // A detail line's parent is the node it belongs to.
  if (KindOf(id) != 0) return NodeIndex(NodeOf(id));
  const int32_t parent = FNodes[static_cast<size_t>(NodeOf(id))].Parent;
  return parent < 0 ? QModelIndex() : NodeIndex(parent);
}

int TZipTreeModel::rowCount(const QModelIndex& AParent) const {
  if (!AParent.isValid()) return static_cast<int>(FTopLevel.size());
  return ChildrenOf(AParent.internalId());
}

int TZipTreeModel::columnCount(const QModelIndex&) const {
  return 1;
}

QVariant TZipTreeModel::data(const QModelIndex& AIndex, int ARole) const {
  if (!AIndex.isValid()) return {};
  const quintptr id = AIndex.internalId();
  const TNode& node = FNodes[static_cast<size_t>(NodeOf(id))];
  const TEntry* entry = node.Entry >= 0 ? &FEntries[static_cast<size_t>(node.Entry)] : nullptr;
  const int kind = KindOf(id);
  if (ARole == Qt::DisplayRole) {
    if (kind == 0) return NodeText(node);
    // A damaged entry has one line, kind 1, with the reason worked out again from its stored name.
    if (entry->Damaged) return QStringLiteral("Damaged: ") + ZipEntryNameProblem(EntryName(*entry));
    // Counts each display request, so a line drawn twice counts twice.
    ++FDetailLinesMade;
    TZipEntryHeader header;
    header.Index = entry->Index;
    if (entry->Modified != INT64_MIN) header.Modified = QDateTime::fromSecsSinceEpoch(entry->Modified);
    header.CompressedSize = entry->CompressedSize;
    header.UncompressedSize = entry->UncompressedSize;
    header.Crc32 = entry->Crc32;
    // All four lines are made and the one for this kind is picked.
    return ZipEntryDetails(header).value(kind - 1);
  }
  // The entry roles exist only on the node row of an entry with a sound name, so folders, detail
  // lines and damaged entries return nothing.
  if (kind != 0 || !entry || entry->Damaged) return {};
  if (ARole == ZipEntryIndexRole) return QVariant::fromValue<qlonglong>(entry->Index);
  if (ARole == ZipEntryNameRole) return EntryName(*entry);
  return {};
}

}  // namespace iw
