// New-buffer names; see UntitledNames.h.
#include "app/documents/UntitledNames.h"

namespace iw {

namespace {
const QString kUntitled = QStringLiteral("Untitled");
}

QString NextUntitledName(const QString& AActiveProjectDir, int& ANewFileCount) {
  // The counter rises before it is used, so a count of 0 gives "Untitled1" and each call gives a
  // new number.
  ++ANewFileCount;
  QString folder = AActiveProjectDir;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder + kUntitled + QString::number(ANewFileCount);
}

bool IsUntitledName(const QString& AFileName) {
  const QString name = AFileName.mid(AFileName.lastIndexOf(QLatin1Char('/')) + 1);
  // Example: "a/Untitled12" passes; a bare "Untitled" fails here, and "UntitledNotes" or
  // "Untitled1x" fail at the first non-digit in the loop below.
  if (!name.startsWith(kUntitled) || name.size() == kUntitled.size()) return false;
  for (qsizetype i = kUntitled.size(); i < name.size(); ++i) {
    if (name[i] < QLatin1Char('0') || name[i] > QLatin1Char('9')) return false;
  }
  return true;
}

}  // namespace iw
