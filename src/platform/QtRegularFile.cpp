// Regular files through Qt; see QtRegularFile.h.
#include "platform/QtRegularFile.h"

#include "platform/RegularFile.h"
#include "platform/TextFile.h"

#include <QFile>

#include <algorithm>
#include <limits>

#include <unistd.h>

namespace iw {

bool OpenRegularFile(const QString& AFileName, QFile& AFile, QString& AReason) {
  std::string reason;
  const int fd = OpenRegularFileForRead(QFile::encodeName(AFileName).toStdString(), reason);
  if (fd < 0) {
    AReason = QString::fromLocal8Bit(reason);
    return false;
  }
  if (!AFile.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    AReason = AFile.errorString();
    ::close(fd);
    return false;
  }
  AReason.clear();
  return true;
}

QString RegularFileProblem(const QString& AFileName) {
  QFile file;
  QString reason;
  return OpenRegularFile(AFileName, file, reason) ? QString() : reason;
}

QByteArray ReadRegularFile(const QString& AFileName, qint64 AMaxBytes) {
  const auto fail = [&](const char* AWhat, const QString& AReason) {
    return EFileError(QStringLiteral("%1 \"%2\": %3").arg(QLatin1String(AWhat), AFileName, AReason).toStdString());
  };
  const auto tooLarge = [&] {
    return fail("Cannot read file", QStringLiteral("it is larger than ") +
                                        QString::fromStdString(SizeText(static_cast<uint64_t>(AMaxBytes))));
  };
  TReadFile file;
  if (!file.Open(QFile::encodeName(AFileName).toStdString()))
    throw fail("Cannot open file", QString::fromLocal8Bit(file.Reason()));
  if (file.Size() > static_cast<uint64_t>(AMaxBytes)) throw tooLarge();
  // A file is read up to its size at the open (TReadFile), so one byte past it
  // leaves room for the read that finds the end; a file whose size says nothing
  // (a kernel file) takes more, up to one byte past the bound, which tells that
  // the file is larger.
  const qint64 most = AMaxBytes < std::numeric_limits<qint64>::max() ? AMaxBytes + 1 : AMaxBytes;
  QByteArray bytes;
  bytes.resize(static_cast<qsizetype>(std::min<qint64>(static_cast<qint64>(file.Size()) + 1, most)));
  qsizetype used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used > AMaxBytes) throw tooLarge();
      bytes.resize(static_cast<qsizetype>(std::min<qint64>(std::max<qint64>(2 * used, 65536), most)));
    }
    const int64_t n = file.Read(bytes.data() + used, static_cast<size_t>(bytes.size() - used));
    if (n < 0) throw fail("Cannot read file", QString::fromLocal8Bit(file.Reason()));
    if (n == 0) break;
    used += static_cast<qsizetype>(n);
  }
  if (used > AMaxBytes) throw tooLarge();
  bytes.resize(used);
  return bytes;
}

}  // namespace iw
