// The working files: one entry per open document (and per new buffer), holding
// the document's text while its pane shows another one, with its modified and
// changed-on-disk flags and its styler. The list lives for the run only.
//
// TWorkFilesTree is the list, kept by name as well as in order (a lookup costs
// the same however many documents are open); given a tree view it also keeps one
// item per entry under the view's first top-level item ("WORKING FILES"). The
// entry under the pointer shows a close image: one widget, made for that entry
// (a widget per entry would make every new entry lay out all of them again).
// Without a tree view the list runs headless.
//
// Parked text is kept as UTF-8 with a byte-order mark (UTF-16 with one when a
// line holds a lone surrogate half, which UTF-8 cannot carry) and the document's
// own line breaks, beside the document's real format: restoring gives back exactly the
// characters parked, whatever encoding the file had (Windows-1252 text that would
// read as UTF-8 once parked in its own bytes cannot come back altered).
#pragma once

#include "app/documents/FileTypeHelper.h"
#include "editor/CustomStyler.h"
#include "platform/TextFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QLabel;
class QWidget;
class TFMXMemoStrings;

namespace iw {

class TMemoFrame;
class TWorkFilesTree;

class TWorkItem {
 public:
  TWorkItem(const QString& AFileName, TFileType AFileType, int APane);
  ~TWorkItem();
  TWorkItem(const TWorkItem&) = delete;
  TWorkItem& operator=(const TWorkItem&) = delete;

  const QString& FileName() const { return FFileName; }
  // The pane the name was first opened in (1 to 3).
  int Tag() const { return FTag; }
  TFileType FileType() const { return FFileType; }
  bool Modified() const { return FModified; }
  // False also clears FileChanged; True leaves it.
  void SetModified(bool AValue);
  bool FileChanged() const { return FFileChanged; }
  void SetFileChanged(bool AValue) { FFileChanged = AValue; }
  // The styler the document was shown with when it was parked or read again; none
  // is a choice too (plain text), so StylerKnown tells whether one was kept at all.
  TQorFMXMemoCustomStyler* Styler() const { return FStyler; }
  bool StylerKnown() const { return FStylerKnown; }
  void SetStyler(TQorFMXMemoCustomStyler* AValue) {
    FStyler = AValue;
    FStylerKnown = true;
  }
  // The parked bytes; empty until the document is first parked.
  const QByteArray& Stream() const { return FStream; }

  // Writes ALines into the stream (see the note at the top); the lines keep their format.
  void Park(TFMXMemoStrings& ALines);
  // Loads the parked text into ALines with the document's own format. False (ALines
  // untouched) when nothing was parked.
  bool Restore(TFMXMemoStrings& ALines) const;
  bool Parked() const { return FParked; }
  // Whether an open should take the parked text rather than the file: the entry
  // holds parked text, and that text has changes of its own, or there is no file,
  // or the file is not newer than the moment it was parked.
  bool StreamIsCurrent() const;
  // Replaces the parked text by the file's text (a reload); not modified afterwards.
  void ReloadFromFile();
  // Writes the parked text to FileName in the document's own format (as the line
  // store's SaveToFile does); clears Modified. Throws EFileError or
  // EEncodingError; nothing parked: nothing to write. Returns how the file was
  // written.
  TReplaceOutcome SaveToFile();

  QTreeWidgetItem* TreeViewItem() const { return FTreeViewItem; }

 private:
  friend class TWorkFilesTree;
  // Only the list renames an entry: it keeps the entries by name.
  void SetFileName(const QString& AValue);
  QTreeWidgetItem* FTreeViewItem = nullptr;  // owned through the tree view
  QByteArray FStream;
  bool FModified = false;
  bool FFileChanged = false;
  QPointer<TQorFMXMemoCustomStyler> FStyler;
  bool FStylerKnown = false;
  TFileType FFileType;
  QString FFileName;
  int FTag;
  bool FParked = false;
  QDateTime FParkedAt;
  TTextFormat FFormat;
};

class TWorkFilesTree : public QObject {
  Q_OBJECT

 public:
  // ATreeView may be null (no visible list).
  explicit TWorkFilesTree(QTreeWidget* ATreeView, QObject* AParent = nullptr);
  ~TWorkFilesTree() override;

  int Count() const { return static_cast<int>(FWorkList.size()); }
  TWorkItem* Items(int AIndex) const { return FWorkList[static_cast<size_t>(AIndex)].get(); }
  int ModifiedCount() const;

  // Nothing when the name is listed already (in whatever pane).
  void AddToWorkList(const QString& AFileName, TFileType AFileType, int APane);
  bool FilenameExists(const QString& AFileName, int APane = 0) const;
  int IndexOfByFileName(const QString& AFileName) const;
  TWorkItem* WorkItemByFileName(const QString& AFileName) const;
  // Parks the pane's text in the entry of its document; nothing without one.
  // Errors reach the caller (the entry keeps an emptied stream).
  void MoveToMemoStream(TMemoFrame* AFrame);
  // Removes the first entry whose name and pane both match.
  void DeleteFromWorkList(const QString& AFileName, int APane);
  void RenameWorkItem(const QString& AOldName, const QString& ANewName, int APane);
  void SetFileChanges(const QString& AFileName, bool AValue);
  void ReloadStream(const QString& AFileName);

  // A click on an entry's close image, with the entry's name. The handler runs
  // after the click has returned, so it may free the entry.
  std::function<void(const QString& AFileName)> OnCloseItemClick;
  // A new close image, for its icon of the current theme.
  std::function<void(QLabel* AImage)> OnNewCloseImage;
  // Shows the close image on the entry of AItem (none, or not an entry: on none),
  // as the pointer moving over it does.
  void ShowCloseImage(QTreeWidgetItem* AItem);

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void AddTreeItem(TWorkItem& AItem);
  void HideCloseImage();

  QTreeWidget* FTreeView;
  std::vector<std::unique_ptr<TWorkItem>> FWorkList;  // in the order of addition
  QHash<QString, TWorkItem*> FByName;                 // the same entries by FileNameKey
  QTreeWidgetItem* FCloseImageItem = nullptr;         // the entry showing the close image
};

}  // namespace iw
