// The documents shown during the run, walked by Back and Forward.
//
// The history keeps the first ten distinct documents of the run and then stops
// growing; the position is that of the document last added or last shown through
// the history. Removing an entry leaves the position where it was, so every
// reader checks it against the count.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace iw {

inline constexpr int FileHistoryCapacity = 10;

// Appends AFileName and makes it the position, unless the history is full or holds
// the name already. True when added.
bool AddToHistory(QStringList& AHistory, int32_t& APosition, const QString& AFileName);
// Removes the entry of that name, if any; false when there was none.
bool RemoveFromHistory(QStringList& AHistory, const QString& AFileName);
// Removes the entry at AIndex when there is one; false otherwise.
bool RemoveFromHistoryAt(QStringList& AHistory, qsizetype AIndex);

bool HistoryCanGoBack(const QStringList& AHistory, int32_t APosition);
bool HistoryCanGoForward(const QStringList& AHistory, int32_t APosition);
// One step back or forward when allowed; true when the position moved.
bool HistoryStepBack(const QStringList& AHistory, int32_t& APosition);
bool HistoryStepForward(const QStringList& AHistory, int32_t& APosition);
// The entry at the position, or empty when the position lies outside the history.
QString HistoryEntryAt(const QStringList& AHistory, int32_t APosition);

}  // namespace iw
