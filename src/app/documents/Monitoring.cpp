// The watch over the open documents' files; see Monitoring.h.
#include "app/documents/Monitoring.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QtGlobal>

#include <exception>

namespace iw {
namespace {

// "dir/name" → "dir"; "/name" → "/"; "" without a folder.
QString DirectoryOf(const QString& AFileName) {
  const qsizetype slash = AFileName.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return QString();
  return slash == 0 ? QStringLiteral("/") : AFileName.left(slash);
}

}  // namespace

TMonitoring::TMonitoring(QObject* AParent)
    : QObject(AParent), FTimer(new QTimer(this)), FRearmTimer(new QTimer(this)) {
  FTimer->setInterval(500);
  FTimer->setSingleShot(false);
  connect(FTimer, &QTimer::timeout, this, &TMonitoring::TimerTick);
  FRearmTimer->setInterval(500);
  connect(FRearmTimer, &QTimer::timeout, this, &TMonitoring::RearmTick);
}

TMonitoring::~TMonitoring() {
  StopWatch();
}

void TMonitoring::StartWatch(const QString& AFileName) {
  StartWatch(AFileName, wfLastWrite | wfFileName, false,
             [this](const TInfoCallback& AInfo) { InfoCallback(AInfo); });
}

void TMonitoring::StartWatch(const QString& AFileName, uint32_t AFilter, bool ASubTree,
                             TWatchFileSystemCallback ACallback) {
  if (AFileName.isEmpty()) return;
  const QString dir = DirectoryOf(AFileName);
  FInfoCallback = std::move(ACallback);
  TFolderWatch& watch = FFolders[dir];
  watch.Filter = AFilter;
  watch.SubTree = ASubTree;
  if (!watch.WFS || !watch.WFS->Running()) StartThread(dir, watch, AFilter, ASubTree);
  FFiles.try_emplace(AFileName, false);
}

void TMonitoring::StartThread(const QString& AFolder, TFolderWatch& AWatch, uint32_t AFilter, bool ASubTree) {
  AWatch.WFS.reset();
  const uint64_t watchId = ++FLastWatchId;
  AWatch.Id = watchId;
  if (AFolder.isEmpty()) return;
  try {
    // The worker only posts; the join in StopFolder keeps `this` alive for it.
    AWatch.WFS = std::make_unique<TWFS>(
        QFile::encodeName(AFolder).toStdString(), AFilter, ASubTree, [this, watchId](TInfoBatch&& ABatch) {
          ++FBatchesPosted;
          QMetaObject::invokeMethod(
              this, [this, watchId, batch = std::move(ABatch)] { HandleChanges(watchId, batch); },
              Qt::QueuedConnection);
        });
  } catch (const WFSError&) {
    // Not shown: the folder's files are just not reported; opening one of them again
    // tries again.
  }
}

void TMonitoring::StopFolder(const QString& AFolder) {
  const auto folder = FFolders.find(AFolder);
  if (folder == FFolders.end()) return;
  if (folder->second.WFS) folder->second.WFS->Stop();
  FFolders.erase(folder);  // batches it posted are stale now
}

void TMonitoring::StopWatch(const QString& AFileName) {
  if (AFileName.isEmpty() || FFiles.erase(AFileName) == 0) return;
  const QString dir = DirectoryOf(AFileName);
  for (const auto& [name, changed] : FFiles) {
    if (DirectoryOf(name) == dir) return;
  }
  StopFolder(dir);
}

void TMonitoring::StopWatch() {
  while (!FFolders.empty()) StopFolder(FFolders.begin()->first);
  FFiles.clear();
}

bool TMonitoring::Watching(const QString& AFolder) const {
  const auto folder = FFolders.find(AFolder);
  return folder != FFolders.end() && folder->second.WFS && folder->second.WFS->Running();
}

QStringList TMonitoring::WatchedFiles() const {
  QStringList result;
  for (const auto& [name, changed] : FFiles) result << name;
  return result;
}

QStringList TMonitoring::WatchedFolders() const {
  QStringList result;
  for (const auto& [folder, watch] : FFolders) result << folder;
  return result;
}

void TMonitoring::PauseWatch(const QString& AFileName) {
  if (AFileName.isEmpty()) return;
  for (const TIgnoreFile& ignore : FIgnoreFiles)
    if (ignore.FileName == AFileName) return;
  FIgnoreFiles.push_back({AFileName});
  if (!FTimer->isActive()) FTimer->start();
}

void TMonitoring::HandleChanges(uint64_t AWatchId, const TInfoBatch& ABatch) {
  if (!FInfoCallback) return;
  bool current = false;
  for (const auto& [folder, watch] : FFolders) current = current || watch.Id == AWatchId;
  if (!current) return;
  for (const TInfoCallback& info : ABatch) {
    try {
      FInfoCallback(info);
    } catch (const std::exception& e) {
      qWarning("File watch: %s", e.what());
    }
  }
}

void TMonitoring::InfoCallback(const TInfoCallback& AInfo) {
  if (AInfo.FAction == waLost) {
    // Changes went unseen, or the folder itself went: every name in it may differ
    // now, and an ended watch is armed again once its folder is back.
    QString folder = QFile::decodeName(QByteArray::fromStdString(AInfo.FDrive));
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    FolderChanged(folder);
    if (!FRearmTimer->isActive()) FRearmTimer->start();
    return;
  }
  // Written, replaced, created, removed or moved away: the name holds another text now.
  FileModified(QFile::decodeName(QByteArray::fromStdString(AInfo.FDrive + AInfo.FNewFileName)));
}

void TMonitoring::FolderChanged(const QString& AFolder) {
  for (const auto& [name, changed] : FFiles) {
    if (DirectoryOf(name) == AFolder) FileModified(name);
  }
}

void TMonitoring::RearmTick() {
  bool waiting = false;
  for (auto& [folder, watch] : FFolders) {
    if (watch.WFS && watch.WFS->Running()) continue;
    if (!QFileInfo(folder).isDir()) {
      waiting = true;  // not back yet
      continue;
    }
    StartThread(folder, watch, watch.Filter, watch.SubTree);
    // What came to the folder before the watch was armed again went unseen.
    if (watch.WFS) {
      for (const auto& [name, changed] : FFiles) {
        if (DirectoryOf(name) == folder && QFileInfo::exists(name)) FileModified(name);
      }
    }
  }
  if (!waiting) FRearmTimer->stop();
}

void TMonitoring::FileModified(const QString& AFileName) {
  const auto file = FFiles.find(AFileName);
  if (file == FFiles.end()) return;
  // Started only when idle: the tick comes one period after the first change.
  if (!FTimer->isActive()) FTimer->start();
  file->second = true;
}

void TMonitoring::TimerTick() {
  FTimer->stop();
  for (auto ignore = FIgnoreFiles.begin(); ignore != FIgnoreFiles.end();) {
    const auto file = FFiles.find(ignore->FileName);
    if (file != FFiles.end() && file->second) {
      file->second = false;  // the own save's report
      ignore = FIgnoreFiles.erase(ignore);
    } else if (file == FFiles.end() || ignore->Aged) {
      ignore = FIgnoreFiles.erase(ignore);
    } else {
      ignore->Aged = true;  // its report may still be on its way
      ++ignore;
    }
  }
  // Names first: a handler may start or stop watches.
  QStringList changed;
  for (auto& [name, flag] : FFiles) {
    if (!flag) continue;
    flag = false;
    changed << name;
  }
  if (!FIgnoreFiles.empty()) FTimer->start();
  for (const QString& name : changed) {
    if (!OnFileChanges) break;
    try {
      OnFileChanges(name);
    } catch (const std::exception& e) {
      qWarning("File change of %s: %s", qUtf8Printable(name), e.what());
    }
  }
}

}  // namespace iw
