// Caption texts and the command-line file name; see WindowCaption.h.
#include "app/window/WindowCaption.h"

#include <QDir>

namespace iw {

// lastIndexOf returns -1 when there is no "/", so mid(0) returns the whole text. Only "/" splits
// the path; a backslash does not.
QString ProjectFolderName(const QString& AActiveProjectDir) {
  return AActiveProjectDir.mid(AActiveProjectDir.lastIndexOf(QLatin1Char('/')) + 1);
}

QString FormatMainCaption(const QString& AActiveProjectDir, const QString& AVersion) {
  return QStringLiteral("%1 - Inkweaver v%2").arg(ProjectFolderName(AActiveProjectDir), AVersion);
}

// The argument is trimmed only for the emptiness test; the path is built from the untrimmed text.
// cleanPath removes "." and ".." parts.
QString CommandLineFileName(const QString& AArgument, const QString& ACurrentDir) {
  if (AArgument.trimmed().isEmpty()) return {};
  return QDir::cleanPath(QDir(ACurrentDir).absoluteFilePath(AArgument));
}

}  // namespace iw
