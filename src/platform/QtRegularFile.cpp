// Regular files through Qt; see QtRegularFile.h.
#include "platform/QtRegularFile.h"

#include "platform/RegularFile.h"
#include "platform/TextFile.h"

#include <QFile>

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
  QFile file;
  QString reason;
  if (!OpenRegularFile(AFileName, file, reason)) throw fail("Cannot open file", reason);
  if (file.size() > AMaxBytes) throw tooLarge();
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) throw fail("Cannot read file", file.errorString());
  if (bytes.size() > AMaxBytes) throw tooLarge();  // it grew while read
  return bytes;
}

}  // namespace iw
