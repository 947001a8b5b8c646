// The open and save dialogs' filter tables, the extension Save As appends to a
// name typed without one, the styler lookups by extension and by name, and the
// bounds of the pane area's zoom.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TQorFMXMemoCustomStyler;

namespace iw {

struct TDialogFilter {
  QString Description;
  QString Patterns;   // ";"-separated
  QString Extension;  // what Save As appends (save filters only)
};

// In dialog order; the dialogs count filter indexes from 1.
const QList<TDialogFilter>& OpenDialogFilters();
const QList<TDialogFilter>& SaveDialogFilters();
// A filter as a Qt file dialog reads it: its description up to the patterns, then
// the patterns in parentheses, blank-separated.
QString QtFilterText(const TDialogFilter& AFilter);

// The extension of save filter AFilterIndex (1-based); ".pas" outside the table.
QString SaveAsExtension(int AFilterIndex);
// AFileName with the filter's extension appended when its last part has no
// extension; a name with any extension keeps it.
QString WithSaveAsExtension(const QString& AFileName, int AFilterIndex);

// The save filter that takes any name as it is: the last one.
int AnyFileSaveFilter();
// The save filter to preselect for AFileName: the first one whose patterns take
// the name's extension (ignoring case), "any file" for another extension,
// ARemembered for a name without one. A dialog that fits the suffix to the filter then leaves the
// name as it is.
int SaveFilterIndexFor(const QString& AFileName, int ARemembered);

// The styler for AExtension (with its dot): the last styler in list order whose
// Extensions hold the extension without its dot as a whole entry (ignoring
// case). None for an empty extension or no match.
TQorFMXMemoCustomStyler* GetSyntaxStyler(const QList<TQorFMXMemoCustomStyler*>& AStylers, const QString& AExtension);
// The last styler whose StylerName equals AName ignoring case; none without one.
TQorFMXMemoCustomStyler* GetSyntaxStylerByName(const QList<TQorFMXMemoCustomStyler*>& AStylers,
                                               const QString& AName);

// The pane area's zoom: steps of 0.2, kept within 0.2 and 5 so the text never
// vanishes or turns over.
constexpr double ZoomStep = 0.2;
constexpr double MinZoom = 0.2;
constexpr double MaxZoom = 5.0;
double ZoomedScale(double AScale, int ASteps);

}  // namespace iw
