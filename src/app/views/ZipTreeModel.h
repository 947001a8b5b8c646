// The entries of a zip archive as a path tree for the pane's archive view: one
// node per folder and one per entry, with four detail lines under an entry
// (ZipEntryDetails). The tree is read once from the archive and held compactly,
// a small record a node and the names' characters, with no object per node; the
// detail lines are made only when a view asks for them, so a view costs what it
// shows, not what the archive holds.
//
// A large archive is listed in the background: meanwhile the model shows one line,
// "Reading the archive...", and the window answers. Dropping the model tells the
// listing to stop (within one entry, also while the archive's directory is read)
// and does not wait for it; the listing touches nothing but its own data. It runs
// on a thread nothing joins (DetachedWork.h): one held by a file system that does
// not answer keeps neither the window nor the program's end waiting.
//
// Entries whose names are damaged (too deep, too long) stay out of the path tree:
// after it, one node each with the name cut short and one line with the reason;
// neither carries the entry roles, so no double click opens them.
#pragma once

#include "app/common/DetachedWork.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace iw {

class TZipArchive;

class TZipTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit TZipTreeModel(QObject* AParent = nullptr);
  ~TZipTreeModel() override;

  // Reads the archive's entries and builds the tree; on a reader error
  // (EZipError) the model keeps what it had.
  void Load(const TZipArchive& AArchive);
  // Opens and lists the archive on a worker thread; OnLoaded follows on this
  // model's thread with the reader's error (the tree is then empty) or an empty
  // text, unless the listing was stopped or replaced meanwhile.
  void LoadInBackground(const QString& AFileName);
  bool Loading() const { return FLoading; }
  std::function<void(const QString& AError)> OnLoaded;

  int64_t EntryCount() const { return static_cast<int64_t>(FEntries.size()); }
  // Bytes the tree holds (its records and names, capacity included).
  int64_t BytesHeld() const;
  // Detail lines made so far, for the views that asked.
  int64_t DetailLinesMade() const { return FDetailLinesMade; }

  QModelIndex index(int ARow, int AColumn, const QModelIndex& AParent = {}) const override;
  QModelIndex parent(const QModelIndex& AChild) const override;
  int rowCount(const QModelIndex& AParent = {}) const override;
  int columnCount(const QModelIndex& AParent = {}) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;

 private:
  struct TNode {
    int32_t Parent = -1;     // -1: a top-level node
    int32_t Row = 0;         // among its parent's children
    int32_t FirstChild = 0;  // into FChildren
    int32_t ChildCount = 0;  // folders only
    int32_t Entry = -1;      // into FEntries; -1 for a folder
    uint32_t TextAt = 0;     // into FTexts
    uint32_t TextLength = 0;
  };
  struct TEntry {
    int64_t Index = 0;
    int64_t Modified = 0;  // seconds since the epoch
    int64_t CompressedSize = 0;
    int64_t UncompressedSize = 0;
    uint32_t Crc32 = 0;
    bool Damaged = false;
    uint32_t NameAt = 0;  // into FNames (UTF-8, the name as stored)
    uint32_t NameLength = 0;
  };
  struct TTree {
    std::vector<TNode> Nodes;
    std::vector<int32_t> Children;  // each node's children side by side, in order
    std::vector<int32_t> TopLevel;
    std::vector<TEntry> Entries;
    QString Texts;
    QByteArray Names;
  };

  struct TLoadResult;

  static TTree BuildTree(const TZipArchive& AArchive, const std::atomic<bool>* ACancel);
  void Install(TTree& ATree);
  void StopLoading();
  // The listing's end, on this model's thread; nothing when it is not the one
  // awaited (ACancel is its flag).
  void EndLoading(const std::shared_ptr<std::atomic<bool>>& ACancel, TLoadResult& AResult);
  static int32_t AddNode(TTree& ATree, int32_t AParent, const QString& AText, int32_t AEntry);
  static void LinkChildren(TTree& ATree);
  QString NodeText(const TNode& ANode) const;
  QString EntryName(const TEntry& AEntry) const;
  int ChildrenOf(quintptr AId) const;
  QModelIndex NodeIndex(int32_t ANode) const;

  std::vector<TNode> FNodes;
  std::vector<int32_t> FChildren;
  std::vector<int32_t> FTopLevel;
  std::vector<TEntry> FEntries;
  QString FTexts;
  QByteArray FNames;
  mutable int64_t FDetailLinesMade = 0;
  bool FLoading = false;
  std::shared_ptr<std::atomic<bool>> FCancel;           // the running listing's; null when none runs
  std::shared_ptr<TWorkerOwner<TZipTreeModel>> FOwner;  // the model as the listings see it
};

}  // namespace iw
