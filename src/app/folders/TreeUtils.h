// Builds a node tree from a list of slash- or backslash-separated paths through
// two callbacks of the caller: one makes a folder node, the other a file node.
// Each distinct folder prefix gets one node, made when it is first met; nodes
// follow the order of the paths. The builder never looks into a node: TNode is
// whatever the callbacks make (tree items for the archive view and the search
// results, plain values in tests).
//
// Folders are filed by (parent folder, name), not by their whole prefix: a path
// d folders deep would otherwise file d prefixes of up to its whole length, and
// one archive entry "a/" x 32,000 (64 KB) cost 2 GB. So the builder holds no more
// characters than the paths themselves (KeyChars tells how many it held).
#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace iw {

// Splits APath into its name (after the last "\", "/" or ":") and its folder part
// (before the last "\" or "/", every "/" turned into "\"; a drive root such as
// "C:\" keeps its separator).
void SplitTreePath(const QString& APath, QString& AName, QString& AFolder);

template <typename TNode>
class TTreeUtils {
 public:
  // Makes the node of one folder: (the folder's name, its prefix from the root
  // joined with "\", the parent node); returns the new node.
  using TDirFunc = std::function<TNode(const QString& APart, const QString& APrefix, TNode AParent)>;
  // Makes the node of one file: (its name, the path as given, the path's index in
  // the list, the parent node).
  using TFileProc =
      std::function<void(const QString& AName, const QString& AFullPath, int AIndex, TNode AParent)>;

  static std::unique_ptr<TTreeUtils> GetTreeUtils(const QStringList& AFiles, TDirFunc ADirFunc,
                                                  TFileProc AFileProc) {
    auto result = std::make_unique<TTreeUtils>();
    result->FFiles = AFiles;
    result->FDirFunc = std::move(ADirFunc);
    result->FFileProc = std::move(AFileProc);
    return result;
  }

  bool Cancel() const { return FCancel; }
  // Stops a running build before its next path or folder component; the nodes
  // made so far stay.
  void SetCancel(bool AValue) { FCancel = AValue; }
  bool IsCancelled() const { return FCancel || !FDirFunc || !FFileProc; }

  const QStringList& Files() const { return FFiles; }
  void SetDirFunc(TDirFunc AValue) { FDirFunc = std::move(AValue); }
  void SetFileProc(TFileProc AValue) { FFileProc = std::move(AValue); }

  void BuildTreeFromFiles(TNode AParent, const QStringList& AFiles) {
    FFiles = AFiles;
    BuildTreeFromFiles(AParent);
  }

  void BuildTreeFromFiles(TNode AParent) {
    FCancel = false;
    FKeyChars = 0;
    // Folder ids index into nodes; -1 stands for AParent.
    std::vector<TNode> nodes;
    QHash<QPair<int, QString>, int> folders;
    QString name;
    QString folder;
    QString prefix;
    for (int index = 0; index < FFiles.size(); ++index) {
      if (IsCancelled()) return;
      const QString& path = FFiles[index];
      SplitTreePath(path, name, folder);
      TNode parent = AParent;
      if (!folder.isEmpty()) {
        int parentId = -1;
        prefix.clear();
        const QStringList parts = folder.split(u'\\');
        for (int i = 0; i < parts.size(); ++i) {
          if (IsCancelled()) return;
          if (i > 0) prefix += u'\\';
          prefix += parts[i];
          const QPair<int, QString> key(parentId, parts[i]);
          auto found = folders.constFind(key);
          if (found == folders.constEnd()) {
            nodes.push_back(FDirFunc(parts[i], prefix, parent));
            found = folders.insert(key, static_cast<int>(nodes.size()) - 1);
            FKeyChars += parts[i].size();
          }
          parentId = found.value();
          parent = nodes[static_cast<size_t>(parentId)];
        }
      }
      if (!name.isEmpty()) FFileProc(name, path, index, parent);
    }
  }

  // Characters of folder names the last build filed (at most those of its paths).
  qsizetype KeyChars() const { return FKeyChars; }

 private:
  bool FCancel = false;
  qsizetype FKeyChars = 0;
  QStringList FFiles;
  TDirFunc FDirFunc;
  TFileProc FFileProc;
};

}  // namespace iw
