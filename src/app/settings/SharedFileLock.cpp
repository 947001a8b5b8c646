// Locking a file the program's instances share; see SharedFileLock.h.
#include "app/settings/SharedFileLock.h"

#include "platform/QtPaths.h"

#include <QFile>

namespace iw {

TFileLock LockSharedFile(const QString& AFileName, std::chrono::milliseconds AWait, const TLockWaiter& AWaiter) {
  return TFileLock(QFile::encodeName(AFileName).toStdString(), QFile::encodeName(ProductFolder()).toStdString(),
                   AWait, AWaiter);
}

}  // namespace iw
