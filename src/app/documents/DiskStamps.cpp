// The documents' disk stamps; see DiskStamps.h.
#include "app/documents/DiskStamps.h"

#include "platform/QtPaths.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace iw {

TDiskStamp TDiskStamp::Of(const QString& AFileName) {
  const QFileInfo info(AFileName);
  if (!info.isFile()) return {};
  return {true, info.size(), info.lastModified().toMSecsSinceEpoch()};
}

void TDiskStamps::Remember(const QString& AFileName) {
  const TDiskStamp stamp = TDiskStamp::Of(AFileName);
  for (TEntry& entry : FEntries) {
    if (SameFileName(entry.FileName, AFileName)) {
      entry.Stamp = stamp;
      return;
    }
  }
  FEntries.push_back({AFileName, stamp});
}

void TDiskStamps::Forget(const QString& AFileName) {
  std::erase_if(FEntries, [&](const TEntry& AEntry) { return SameFileName(AEntry.FileName, AFileName); });
}

TDiskState TDiskStamps::State(const QString& AFileName) const {
  for (const TEntry& entry : FEntries) {
    if (!SameFileName(entry.FileName, AFileName)) continue;
    const TDiskStamp now = TDiskStamp::Of(AFileName);
    if (!entry.Stamp.Exists) return now.Exists ? TDiskState::Changed : TDiskState::Same;
    if (!now.Exists) return TDiskState::Gone;
    return now == entry.Stamp ? TDiskState::Same : TDiskState::Changed;
  }
  return TDiskState::Unknown;
}

}  // namespace iw
