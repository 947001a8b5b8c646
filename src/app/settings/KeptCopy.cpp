// Copies kept beside a file under a name of their own; see KeptCopy.h.
#include "app/settings/KeptCopy.h"

#include "platform/FileReplace.h"
#include "platform/TextFile.h"

#include <QFile>

#include <string>
#include <string_view>

#include <sys/stat.h>

namespace iw {
namespace {

// Far more copies than a folder holds of one file.
constexpr int MaxCopyNames = 10000;

std::string NameFor(const std::string& AFileName, const std::string& ASuffix, int AIndex) {
  return NameBeside(AFileName, AIndex == 0 ? ASuffix : ASuffix + std::to_string(AIndex));
}

bool Taken(const std::string& AName) {
  struct stat st {};
  return ::lstat(AName.c_str(), &st) == 0;
}

}  // namespace

QString FreeNameBeside(const QString& AFileName, const QString& ASuffix) {
  const std::string fileName = QFile::encodeName(AFileName).toStdString();
  const std::string suffix = QFile::encodeName(ASuffix).toStdString();
  int n = 0;
  while (n + 1 < MaxCopyNames && Taken(NameFor(fileName, suffix, n))) ++n;
  return QFile::decodeName(QByteArray::fromStdString(NameFor(fileName, suffix, n)));
}

QString WriteCopyBeside(const QString& AFileName, const QString& ASuffix, const QByteArray& ABytes) {
  const std::string fileName = QFile::encodeName(AFileName).toStdString();
  const std::string suffix = QFile::encodeName(ASuffix).toStdString();
  const std::string_view bytes(ABytes.constData(), static_cast<size_t>(ABytes.size()));
  // Made here or not at all: another instance keeping its copy at the same moment
  // takes the next name.
  for (int n = 0; n < MaxCopyNames; ++n) {
    const std::string name = NameFor(fileName, suffix, n);
    if (WriteNewFile(name, bytes, fileName)) return QFile::decodeName(QByteArray::fromStdString(name));
  }
  throw EFileError("No free name for a copy beside \"" + fileName + "\"");
}

QString KeptCopyText(const QString& AWhy, const QString& AWhat, const QString& AKeptIn) {
  return QStringLiteral("%1\r\n%2 kept in \"%3\".").arg(AWhy, AWhat, AKeptIn);
}

}  // namespace iw
