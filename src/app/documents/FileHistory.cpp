// The file history's rules; see FileHistory.h.
#include "app/documents/FileHistory.h"

#include "platform/QtPaths.h"

namespace iw {

bool AddToHistory(QStringList& AHistory, int32_t& APosition, const QString& AFileName) {
  // A full history refuses a new name before the duplicate check; a name already held leaves the
  // position unchanged.
  if (AHistory.size() >= FileHistoryCapacity) return false;
  if (ContainsFileName(AHistory, AFileName)) return false;
  AHistory << AFileName;
  APosition = static_cast<int32_t>(AHistory.size()) - 1;
  return true;
}

bool RemoveFromHistory(QStringList& AHistory, const QString& AFileName) {
  // Only the first entry that names the same file is removed, compared with SameFileName.
  for (qsizetype i = 0; i < AHistory.size(); ++i) {
    if (SameFileName(AHistory[i], AFileName)) return RemoveFromHistoryAt(AHistory, i);
  }
  return false;
}

bool RemoveFromHistoryAt(QStringList& AHistory, qsizetype AIndex) {
  if (AIndex < 0 || AIndex >= AHistory.size()) return false;
  AHistory.removeAt(AIndex);
  return true;
}

// The list is not read here, so a position left past the end by a removal still reports that Back
// is possible.
bool HistoryCanGoBack(const QStringList&, int32_t APosition) {
  return APosition > 0;
}

bool HistoryCanGoForward(const QStringList& AHistory, int32_t APosition) {
  // Example: with 3 entries, position 1 can go forward and position 2 cannot; a single entry never
  // can.
  return AHistory.size() >= 2 && APosition < AHistory.size() - 1;
}

bool HistoryStepBack(const QStringList& AHistory, int32_t& APosition) {
  if (!HistoryCanGoBack(AHistory, APosition)) return false;
  --APosition;
  return true;
}

bool HistoryStepForward(const QStringList& AHistory, int32_t& APosition) {
  if (!HistoryCanGoForward(AHistory, APosition)) return false;
  ++APosition;
  return true;
}

QString HistoryEntryAt(const QStringList& AHistory, int32_t APosition) {
  // A position outside the list, for example one left behind by a removal, gives the empty text.
  return APosition >= 0 && APosition < AHistory.size() ? AHistory[APosition] : QString();
}

}  // namespace iw
