// The archive view of a pane: the entries of a zip archive as a tree in the
// pane's treeZipView (a TZipTreeModel), one node per folder and one per entry
// with four detail lines; a double click on an entry opens a copy of it, read-only, in the pane
// beside.
#pragma once

#include <QString>

#include <cstdint>

class QTreeView;

namespace iw {

class TMemoFrame;
class TPaneViewHost;
struct TZipEntryHeader;

// Data roles of an entry node: its index in the archive (the tag) and its full
// name as stored (the tag string). Folder nodes and detail lines carry neither.
inline constexpr int ZipEntryIndexRole = 0x0100;  // Qt::UserRole
inline constexpr int ZipEntryNameRole = 0x0101;

// The four detail lines of an entry: "Modified: ", "Compressed size: ",
// "Uncompressed size: ", "CRC32: ".
QStringList ZipEntryDetails(const TZipEntryHeader& AHeader);

// Archives larger than this are listed in the background (TZipTreeModel).
inline constexpr int64_t ZipListInBackgroundBytes = 4 * 1024 * 1024;

// Shows the archive AFileName in AFrame's tree. A missing file raises EFileError
// "File does not exists: \r\n" + name. The archive is opened first (its
// directory read) and one up to ZipListInBackgroundBytes listed too: one the
// reader does not accept or cannot list (EZipError) reaches the caller with the
// pane as it was. Then the pane's document is parked (ParkPaneDocument; a refusal
// stops here), the tree replaces the editor, and the name goes into the headers,
// the history and the working files (ftArchive). A larger archive is listed after
// that, in the background, while the tree says so; a reader error is then shown
// ("Error: Open file: " and the reason) and the tree stays empty.
void ShowZipFile(const QString& AFileName, TMemoFrame* AFrame, TPaneViewHost& AHost);

// The tree is hidden and shows nothing: the model it showed goes at once, and with
// it any listing still running (which ends by itself, touches nothing of the tree
// and reports nothing). Every way a pane stops showing an archive comes here:
// another file shown in it, the pane or the window closed.
void HideZipTree(QTreeView* ATree);

// The tree's "TagString" property := the archive's name (trimmed); a double
// click runs actOpenZipFileExecute. Nothing for no tree.
void SetZipTreeHandlers(QTreeView* ATree, const QString& AArchiveName, TPaneViewHost& AHost);

// The double click: the selected entry node is extracted to the temporary folder
// and opened read-only in the pane beside the tree's pane. Folder nodes and
// detail lines open nothing; an entry that cannot be extracted says why.
void actOpenZipFileExecute(QTreeView* ASender, TPaneViewHost& AHost);

// A mouse-up on the pane's image viewer, archive tree or hex view makes the pane the
// focused one, shows its document's name and the caret position. Installs the
// watch on each of them.
void WatchPaneViewMouseUp(TMemoFrame* AFrame, TPaneViewHost& AHost);

}  // namespace iw
