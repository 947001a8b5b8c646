// The documents' disk stamps; see DiskStamps.h.
#include "app/documents/DiskStamps.h"

#include "platform/QtPaths.h"

#include <QDateTime>
#include <QFileInfo>

namespace iw {

TDiskStamp TDiskStamp::Of(const QString& AFileName) {
  const QFileInfo info(AFileName);
  // A missing file or a directory gives the default stamp: Exists false, size and time 0.
  if (!info.isFile()) return {};
  return {true, info.size(), info.lastModified().toMSecsSinceEpoch()};
}

void TDiskStamps::Remember(const QString& AFileName) { Set(AFileName, TDiskStamp::Of(AFileName)); }

// Lookups go through FileNameKey, so two spellings of the same file share one stamp.
std::optional<TDiskStamp> TDiskStamps::Known(const QString& AFileName) const {
  const auto stamp = FStamps.constFind(FileNameKey(AFileName));
  if (stamp == FStamps.cend()) return std::nullopt;
  return *stamp;
}

void TDiskStamps::Set(const QString& AFileName, const std::optional<TDiskStamp>& AStamp) {
  // An empty stamp forgets the file, so Set(name, Known(name)) also brings back the never-known
  // state.
  if (!AStamp) {
    Forget(AFileName);
    return;
  }
  FStamps.insert(FileNameKey(AFileName), *AStamp);
}

void TDiskStamps::Forget(const QString& AFileName) { FStamps.remove(FileNameKey(AFileName)); }

TDiskState TDiskStamps::State(const QString& AFileName) const {
  const std::optional<TDiskStamp> known = Known(AFileName);
  if (!known) return TDiskState::Unknown;
  const TDiskStamp now = TDiskStamp::Of(AFileName);
  // Here the program last saw no file under this name; if one exists now it counts as Changed, if
  // none exists it counts as Same.
  if (!known->Exists) return now.Exists ? TDiskState::Changed : TDiskState::Same;
  if (!now.Exists) return TDiskState::Gone;
  // Size and time must both match, so a rewrite that keeps the size but moves the time reads as
  // Changed.
  return now == *known ? TDiskState::Same : TDiskState::Changed;
}

}  // namespace iw
