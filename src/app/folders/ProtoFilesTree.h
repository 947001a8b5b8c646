// The side bar's tree controller, used twice: on TreeView1 it shows the active
// folder lazily (one level per listing, a placeholder under every folder that is
// not empty), on TreeView2 it runs search in files and shows the results.
//
// Threads. A folder listing runs on a short-lived thread of its own that only
// reads the file system; it hands its entries to the UI thread, which makes the
// tree items. A search runs on a thread of its own too: it walks the folder,
// filters and scans the files and keeps the matches (never touching a widget);
// the UI thread then builds the result nodes in slices from its event loop, so
// the window stays responsive without nested event processing.
// Nothing ever waits for these threads (Clear, a new search and the destructor
// alike): a folder on a file system that does not answer may hold one for good
// (FolderReader.h), and neither the window nor the program's exit may wait on
// it. Each works on a job of its own (shared with the controller, holding no
// pointer to it or to a tree item) and posts its end through a guard that the
// destructor cuts off; the destructor cancels every job and leaves its thread
// to end on its own. None runs on the global thread pool, which the
// application waits for when it ends.
#pragma once

#include "app/common/DetachedWork.h"
#include "app/folders/SearchScan.h"
#include "app/folders/TreeUtils.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QProgressBar;
class QTimer;
class QTreeWidget;
class QWidget;

namespace iw {

using TItemClickEvent = std::function<void(QTreeWidgetItem* ASender)>;

// A node of a path tree; folder nodes carry one, empty (nothing fills or reads it).
struct TPathItem {
  QString FName;
  QString FFullName;
  std::vector<std::unique_ptr<TPathItem>> FItems;
  bool IsDirectory() const { return FFullName.isEmpty(); }
};

// Text of a folder's placeholder child: U+00E8 U+00BD "|".
inline const QString FakeItemText = QStringLiteral(u"\u00E8\u00BD|");

// A folder node (of the folder tree and of the search results).
class TreeViewItemPath : public QTreeWidgetItem {
 public:
  static constexpr int ItemType = QTreeWidgetItem::UserType + 1;

  TreeViewItemPath();
  ~TreeViewItemPath() override;

  // A new node, child of AParent (none: not placed), with the folder name as text.
  static TreeViewItemPath* CreateDir(QTreeWidgetItem* AParent, const QString& AFolderName);
  // Adds the placeholder child whose click event is AEvent; it gives the node its expander.
  void CreateFakeItem(const TItemClickEvent& AEvent);
  // True when the first child is the placeholder: AEvent takes its event, and it is freed.
  bool FoundFakeItem(TItemClickEvent& AEvent);
  // The expander: lists the folder the first time, else toggles the node.
  void OnFolderClick();

  QString FPath;  // the folder's full path
  std::unique_ptr<TPathItem> FPathItem;
};

class TProtoFilesTree : public QObject {
  Q_OBJECT

 public:
  explicit TProtoFilesTree(QTreeWidget* ATreeView, QObject* AParent = nullptr);
  ~TProtoFilesTree() override;

  QTreeWidget* TreeView() const { return FTreeView; }

  // ---- folder side ----------------------------------------------------------------
  // Lists AFolder into the tree view's second top-level item (the folder root).
  void EnumDir(const QString& AFolder);
  // Lists one level of AFolder into ATarget on a thread of its own.
  void AsynchEnumDir(const QString& AFolder, QTreeWidgetItem* ATarget);
  // The placeholder's click event: lists a folder node.
  void ExpandFolderItem(QTreeWidgetItem* ASender);
  // Full names of every file node listed so far under the folder root, in tree order.
  QStringList GetFilesList();
  // How many listings run (for tests).
  int RunningListings() const { return static_cast<int>(FListings.size()); }

  std::function<void()> OnBeginEnumDir;
  std::function<void()> OnEndEnumDir;
  // Told the text of an error (a folder that cannot be read, a search that failed).
  std::function<void(const QString& AText)> OnError;
  // The status-bar busy bar a listing's end hides, and the search's own bar.
  void SetProgressBar(QWidget* AValue) { FProgressBar = AValue; }
  void SetSearchProgressBar(QProgressBar* AValue);

  // One folder read on a worker: its entries, sub-folders first, then an error.
  struct TFolderEntry {
    QString Name;
    bool IsFolder = false;
    bool HasEntries = false;  // a folder that is not empty (or cannot be read)
    bool NameLost = false;    // bytes that do not survive QFile::decodeName (not UTF-8)
  };
  struct TFolderListing {
    std::vector<TFolderEntry> Entries;
    QString Error;
  };
  // What a listing has read so far: the UI thread takes it when it gives up on a
  // listing held by a folder that does not answer.
  struct TListingProgress {
    std::function<TSearchClock::time_point()> Now;  // the clock of LastStep; the steady clock when not set
    std::atomic<TSearchClock::rep> LastStep{0};      // when the listing last made progress
    std::mutex Lock;
    TFolderListing Partial;    // under Lock: the folder's entries once read, its folders not told empty yet
    bool EntriesRead = false;  // under Lock
    void Step() { LastStep = (Now ? Now() : TSearchClock::now()).time_since_epoch().count(); }
  };
  // Reads one level of AFolder: sub-folders first, each told empty or not.
  static TFolderListing ReadFolder(const QString& AFolder, const std::atomic<bool>* ACancel = nullptr,
                                   TListingProgress* AProgress = nullptr);
  // Tests: the clock the listings' progress is measured on (NoAnswerMs).
  void SetListingClockForTests(std::function<TSearchClock::time_point()> AClock) { FListingClock = std::move(AClock); }
  // Makes the nodes of a read folder under AParent.
  void InternalEnumDir(const QString& AFolder, const TFolderListing& AListing, QTreeWidgetItem* AParent);

  // ---- search side (SearchInFiles.cpp) ------------------------------------------------
  void SetFilesPattern(const QString& AText) { FFilesPatternList = SplitToList(AText); }
  void SetIncludeFolders(const QString& AText) { FIncludeDirList = SplitToList(AText); }
  void SetExcludeFolders(const QString& AText) { FExcludeDirlist = SplitToList(AText); }
  const QStringList& FilesPattern() const { return FFilesPatternList; }
  const QStringList& IncludeFolders() const { return FIncludeDirList; }
  const QStringList& ExcludeFolders() const { return FExcludeDirlist; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool AValue) { FCaseSensitive = AValue; }
  const QString& SearchString() const { return FSearchString; }
  // Upper-cased in the user's locale unless case-sensitive; the tree view's string
  // tag keeps the text as given.
  void SetSearchString(const QString& AText);
  bool SearchRunning() const { return FSearchRunning; }
  // Full names of the matching files, in the order found.
  const QStringList& SearchFiles() const { return FSearchFiles; }

  // Ignored while a search runs; else starts one.
  void TaskEnumDirSearch(const QString& AText, const QString& AFolder);
  void AsynchEnumDirSearch(const QString& AText, const QString& AFolder);
  // Cancels a running search and ends it at once, emptying the result tree; the
  // task stops at its next file or block, unwaited.
  void Clear();
  // Ends a running search at once as Clear does, but shows what it had found:
  // the files found so far, under "Not searched" the files it was still reading,
  // and last a node saying that it was stopped. Nothing when no search runs.
  void StopSearch();
  // Tests: the probe every later search is given (SearchScan.h).
  void SetSearchProbeForTests(std::shared_ptr<TSearchProbe> AProbe) { FSearchProbe = std::move(AProbe); }
  void CancelSearch() { Clear(); }
  void ExpandAll();
  void ClearSearchOptions();
  // Fills the badge of a result file node.
  static void ApplyDetailStyle(QTreeWidgetItem* AItem);
  // One matching-line node under AFileNode (under the tree view when none).
  QTreeWidgetItem* AddMatchLine(int ALine, const QString& AText, QTreeWidgetItem* AFileNode);

  // Role of the badge data a result file node carries.
  static constexpr int DetailVisibleRole = Qt::UserRole + 10;
  static constexpr int DetailWidthRole = Qt::UserRole + 11;
  static constexpr int DetailTextRole = Qt::UserRole + 12;
  static constexpr int StyleLookupRole = Qt::UserRole + 13;

 signals:
  // A search has ended (found, cancelled or failed).
  void SearchEnded();

 private:
  struct TListingJob;
  struct TSearchJob;
  // ANoAnswer: the folder did not answer; it keeps its placeholder, to be listed again.
  void EndEnumDir(const std::shared_ptr<TListingJob>& AJob, const TFolderListing& AListing, bool ANoAnswer = false);
  // Gives up on the listings that have made no progress for NoAnswerMs.
  void WatchListings();
  void ForgetTargetsUnder(QTreeWidgetItem* AItem);
  void CollectFiles(QTreeWidgetItem* AItem, QStringList& AFiles) const;

  // Cancels the search (shutdown).
  void StopSearchTask();
  void AddSkippedNodes();
  void BeginSearch();
  void RunSearchTask(const std::shared_ptr<TSearchJob>& AJob);
  void SearchTaskDone(const std::shared_ptr<TSearchJob>& AJob);
  // Builds the result tree of AFound in slices, then ends the search.
  void ShowFound(TSearchFound AFound);
  void BuildStep();
  QTreeWidgetItem* AddFolderNode(const QString& AComponent, const QString& APrefix, QTreeWidgetItem* AParent);
  void AddFileNode(const QString& AName, const QString& AFullName, int AIndex, QTreeWidgetItem* AParent);
  void StepProgress();
  void EndSearch();
  void EmptyResults();

  QPointer<QTreeWidget> FTreeView;
  QPointer<QWidget> FProgressBar;
  QPointer<QProgressBar> FSearchProgressBar;
  std::vector<std::shared_ptr<TListingJob>> FListings;
  QTimer* FListingWatch = nullptr;
  std::function<TSearchClock::time_point()> FListingClock;

  QStringList FFilesPatternList;
  QStringList FIncludeDirList;
  QStringList FExcludeDirlist;
  bool FCaseSensitive = false;
  // The controller as its threads see it (DetachedWork.h).
  std::shared_ptr<TWorkerOwner<TProtoFilesTree>> FOwner;
  std::shared_ptr<TSearchJob> FSearchJob;
  std::shared_ptr<TSearchProbe> FSearchProbe;
  QStringList FSkipped;  // the job's names not searched, shown after the results
  int FSkippedCount = 0;
  std::vector<TFileScan> FSearchScans;  // the lines of FSearchFiles, parallel to it
  QString FStopped;       // shown last when the search ended before it had read every file
  bool FBuilding = false;  // the result tree is being built: the thread's part is over
  QString FSearchString;
  QString FDirName;
  QStringList FSearchFiles;
  int FTotalFiles = 0;
  int FCountFiles = 0;
  int FProgress = 0;
  bool FSearchRunning = false;
  bool FSearchCancel = false;
  // The result tree is built a slice of files at a time; the folder callback keeps
  // the node of each folder prefix, so a folder met again in a later slice is reused.
  std::unique_ptr<TTreeUtils<QTreeWidgetItem*>> FTreeUtils;
  int FBuildIndex = 0;   // the next file to place
  int FBuildOffset = 0;  // index of the slice's first file in FSearchFiles
  QHash<QPair<QTreeWidgetItem*, QString>, QTreeWidgetItem*> FBuildFolders;
};

}  // namespace iw
