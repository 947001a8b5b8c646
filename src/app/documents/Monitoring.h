// The watch over the open documents' files: TMonitoring keeps the names watched, with
// one folder watch per folder that holds any of them (shared by its names, ended with
// the last of them), turns "modified" records of those names into changed flags,
// coalesces them with a 500 ms timer, drops the reports of the program's own saves and
// fires OnFileChanges once per changed name.
//
// Everything here runs on the UI thread. The folder watches' one worker (TWFS) hands
// each batch of records over with a queued call; a batch of a watch that has been
// stopped since is dropped, and stopping a watch waits for a hand-over under way, so
// nothing runs after the monitor is gone.
#pragma once

#include "platform/DirWatcher.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTimer;

namespace iw {

// Called once per change record, on the UI thread.
using TWatchFileSystemCallback = std::function<void(const TInfoCallback& AInfo)>;
using TFileChange = std::function<void(const QString& AFileName)>;

class TMonitoring : public QObject {
  Q_OBJECT

 public:
  explicit TMonitoring(QObject* AParent = nullptr);
  ~TMonitoring() override;

  // Watches AFileName for writes and for the name's coming and going (wfLastWrite
  // and wfFileName, no sub-folders, InfoCallback).
  void StartWatch(const QString& AFileName);
  // Nothing for an empty name. The name's folder is watched with the filter and the
  // sub-tree flag given (a watch of it that has ended, because the folder was removed
  // or could not be watched, is started again); the callback given takes the records
  // of every folder from then on. Then the name is watched, unchanged. A folder that
  // cannot be watched is not reported.
  void StartWatch(const QString& AFileName, uint32_t AFilter, bool ASubTree,
                  TWatchFileSystemCallback ACallback);
  // Forgets the name; its folder's watch ends with the folder's last name.
  void StopWatch(const QString& AFileName);
  // Ends every watch and forgets every name.
  void StopWatch();
  // The next change report of the name is the program's own save: call it before
  // the write. The pause ends with the tick after that report arrives, or with the
  // second tick without one (a failed save must not swallow a later change).
  void PauseWatch(const QString& AFileName);

  // The default callback: a record of a watched name marks it (written, replaced,
  // created, removed, moved away); a "lost" record marks every name of its folder
  // and, when the watch ended with its folder, arms it again once the folder is
  // back (RearmTick, every 500 ms until then).
  void InfoCallback(const TInfoCallback& AInfo);
  // Marks a watched name changed and starts the coalescing timer if it is idle.
  void FileModified(const QString& AFileName);
  // The coalescing timer's tick: drops own saves, fires OnFileChanges per changed name.
  void TimerTick();

  TFileChange OnFileChanges;

  bool IsWatched(const QString& AFileName) const { return FFiles.count(AFileName) != 0; }
  QStringList WatchedFiles() const;
  // The folders of the names watched, sorted.
  QStringList WatchedFolders() const;
  // A watch runs on AFolder.
  bool Watching(const QString& AFolder) const;
  // Arms every ended watch whose folder exists again; the names in it that exist
  // are marked, since what came before the new watch went unseen.
  void RearmTick();
  // The coalescing timer (500 ms); tests shorten it.
  QTimer* Timer() const { return FTimer; }
  QTimer* RearmTimer() const { return FRearmTimer; }
  // Batches the workers have handed over so far (tests wait for one).
  uint64_t BatchesPosted() const { return FBatchesPosted.load(); }

 private:
  struct TIgnoreFile {
    QString FileName;
    bool Aged = false;  // survived one tick without a report
  };

  struct TFolderWatch {
    std::unique_ptr<TWFS> WFS;
    uint64_t Id = 0;  // batches of this watch carry it
    uint32_t Filter = wfLastWrite;
    bool SubTree = false;
  };
  void FolderChanged(const QString& AFolder);

  void StartThread(const QString& AFolder, TFolderWatch& AWatch, uint32_t AFilter, bool ASubTree);
  void StopFolder(const QString& AFolder);
  void HandleChanges(uint64_t AWatchId, const TInfoBatch& ABatch);

  QTimer* FTimer;
  QTimer* FRearmTimer;
  std::atomic<uint64_t> FBatchesPosted{0};
  std::map<QString, TFolderWatch> FFolders;  // folder → its watch
  std::map<QString, bool> FFiles;  // name → changed since the last tick
  std::vector<TIgnoreFile> FIgnoreFiles;
  TWatchFileSystemCallback FInfoCallback;
  uint64_t FLastWatchId = 0;  // batches of a watch no folder holds any more are dropped
};

}  // namespace iw
