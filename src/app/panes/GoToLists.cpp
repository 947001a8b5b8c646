// The go-to lists' rows and choices; see GoToLists.h.
#include "app/panes/GoToLists.h"

#include "platform/QtPaths.h"
#include "platform/TextFile.h"

#include <QAction>
#include <QFileInfo>

#include <exception>

namespace iw {

int GoToRowHeight(int AKind) {
  // Only kinds 1 and 2 get the taller row; every other value, unknown kinds included, gets 32.
  return AKind == 1 || AKind == 2 ? 44 : 32;
}

QString GoToHint(int AKind, int ALineCount) {
  switch (AKind) {
    case 1:
      return QStringLiteral("Type a file name.");
    case 2:
      return QStringLiteral("Type a line number between 1 and %1 to navigate to.").arg(ALineCount);
    case 3:
      return QStringLiteral("Select a command.");
    case 4:
      return QStringLiteral("Goto Code");
    default:
      // An unknown kind gets an empty hint, so the label above the filter shows nothing.
      return {};
  }
}

QList<TGoToRow> GoToFileRows(const QStringList& AFileNames) {
  QList<TGoToRow> rows;
  rows.reserve(AFileNames.size());
  for (const QString& name : AFileNames) {
    // Only "/" separates here. With no slash, lastIndexOf gives -1, so the text is the whole name
    // and the detail is empty. For "/src/a.pas" the text is "a.pas" and the detail is "/src/".
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    rows.append({name.mid(slash + 1), name.left(slash + 1), nullptr});
  }
  return rows;
}

QList<TGoToRow> GoToCommandRows(const QList<QAction*>& AActions) {
  QList<TGoToRow> rows;
  for (QAction* action : AActions) {
    // Null actions and hidden actions give no row.
    if (!action || !action->isVisible()) continue;
    const QString hint = action->property("Hint").toString();
    rows.append({hint.isEmpty() ? action->text() : hint, QString(), action});
  }
  return rows;
}

QStringList ListImplementationRoutines(const QString& AFileName) {
  QStringList result;
  // A missing name or a folder gives no routines before any read is tried.
  if (!QFileInfo(AFileName).isFile()) return result;
  std::vector<std::u16string> lines;
  try {
    lines = SplitLines(ReadTextFile(AFileName.toStdString()).Text);
  } catch (const std::exception&) {
    return result;  // unreadable: no routines to offer
  }
  bool inImplementation = false;
  for (const std::u16string& line : lines) {
    const QString text = FromU16(line);
    // The "implementation" line itself is never tested for "procedure" or "function", so a routine
    // on that same line is not listed.
    if (!inImplementation) {
      inImplementation = text.contains(QLatin1String("implementation"), Qt::CaseInsensitive);
      continue;
    }
    if (text.contains(QLatin1String("procedure"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("function"), Qt::CaseInsensitive)) {
      result << text;
    }
  }
  return result;
}

int FindGoToFileRow(const QList<TGoToRow>& ARows, const QString& AFilter) {
  const QString filter = AFilter.trimmed();
  if (filter.isEmpty()) return -1;
  for (qsizetype i = 0; i < ARows.size(); ++i) {
    // With duplicate names from different folders, the earliest row in the list wins.
    if (ARows[i].FText.compare(filter, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  }
  return -1;
}

bool ParseGoToLine(const QString& AFilter, int& ALine) {
  bool ok = false;
  // Surrounding blanks are trimmed, so " 12 " gives 12. A sign is accepted, so "-3" parses and the
  // caller must check the range. On failure ALine keeps its old value.
  const int line = AFilter.trimmed().toInt(&ok);
  if (ok) ALine = line;
  return ok;
}

}  // namespace iw
