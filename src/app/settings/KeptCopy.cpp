// Copies kept beside a file under a name of their own; see KeptCopy.h.
#include "app/settings/KeptCopy.h"

#include "platform/FileReplace.h"
#include "platform/TextFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Writes ABytes to a file this call makes under AName; false, with nothing written,
// when something stands under the name already. Throws EFileError for any other
// failure, leaving no file.
bool WriteNewFile(const std::string& AName, std::string_view ABytes) {
  const int fd = ::open(AName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    throw EFileError("Cannot write file \"" + AName + "\": " + std::strerror(errno));
  }
  int error = 0;
  for (size_t done = 0; done < ABytes.size() && error == 0;) {
    const ssize_t n = ::write(fd, ABytes.data() + done, ABytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      error = n == 0 ? EIO : errno;
    }
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(AName.c_str());
    throw EFileError("Cannot write file \"" + AName + "\": " + std::strerror(error));
  }
  return true;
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
    if (WriteNewFile(name, bytes)) return QFile::decodeName(QByteArray::fromStdString(name));
  }
  throw EFileError("No free name for a copy beside \"" + fileName + "\"");
}

}  // namespace iw
