// The rows of the panes' go-to lists and the rules of choosing one, apart from the
// widgets: file rows from the folder tree's list, command rows from the window's
// actions, routine rows from a Pascal file on disk, the hints, and the line number
// and file-name choices typed into the filter.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAction;

namespace iw {

// One row: its text and the detail line under it (only file rows fill it).
struct TGoToRow {
  QString FText;
  QString FDetail;
  QAction* FAction = nullptr;  // command rows: the action the row runs

  bool operator==(const TGoToRow&) const = default;
};

// Row heights of the kinds: files and lines 44, commands and routines 32.
int GoToRowHeight(int AKind);

// The hint above the filter for a kind; the line kind names the line count.
QString GoToHint(int AKind, int ALineCount);

// Files in the order given: text = the name without folder, detail = the folder
// with its trailing "/", so that detail + text is the full name again.
QList<TGoToRow> GoToFileRows(const QStringList& AFileNames);

// Every visible action in the order given; text = its hint (the "Hint" property),
// or its caption when the hint is empty.
QList<TGoToRow> GoToCommandRows(const QList<QAction*>& AActions);

// The routine lines of a Pascal file on disk: after the first line that contains
// "implementation", every line that contains "procedure" or "function" (each test
// ignoring case, comments and strings included), as read. A file that is missing
// or cannot be read gives none.
QStringList ListImplementationRoutines(const QString& AFileName);

// The file row typed into the filter: the first row whose text equals the trimmed
// filter, ignoring case; -1 for an empty filter or no such row.
int FindGoToFileRow(const QList<TGoToRow>& ARows, const QString& AFilter);

// The line number typed into the filter; false when it is not an integer.
bool ParseGoToLine(const QString& AFilter, int& ALine);

}  // namespace iw
