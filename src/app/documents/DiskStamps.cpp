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

void TDiskStamps::Remember(const QString& AFileName) { Set(AFileName, TDiskStamp::Of(AFileName)); }

std::optional<TDiskStamp> TDiskStamps::Known(const QString& AFileName) const {
  for (const TEntry& entry : FEntries) {
    if (SameFileName(entry.FileName, AFileName)) return entry.Stamp;
  }
  return std::nullopt;
}

void TDiskStamps::Set(const QString& AFileName, const std::optional<TDiskStamp>& AStamp) {
  if (!AStamp) {
    Forget(AFileName);
    return;
  }
  for (TEntry& entry : FEntries) {
    if (SameFileName(entry.FileName, AFileName)) {
      entry.Stamp = *AStamp;
      return;
    }
  }
  FEntries.push_back({AFileName, *AStamp});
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
