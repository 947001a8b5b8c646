// Qt-side path helpers; see QtPaths.h.
#include "platform/QtPaths.h"

#include <QStandardPaths>

#include "platform/Paths.h"

namespace iw {

QString ProductFolder() {
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) documents = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
  return documents + QStringLiteral("/Inkweaver/");
}

bool SameFileName(const QString& A, const QString& B) { return SameFileName(ToU16(A), ToU16(B)); }

bool ContainsFileName(const QStringList& ANames, const QString& AFileName) {
  for (const QString& name : ANames) {
    if (SameFileName(name, AFileName)) return true;
  }
  return false;
}

}  // namespace iw
