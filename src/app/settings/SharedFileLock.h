// The one rule for locking a file the program's instances share (the settings
// file, a plugins file) around its read-change-write; see FileLock.h.
#pragma once

#include "platform/FileLock.h"

#include <QString>

#include <chrono>

namespace iw {

// Another instance's read and write of such a file take milliseconds.
inline constexpr std::chrono::milliseconds SharedFileLockWait{10000};

// TFileLock on AFileName, the product folder being the program's own (a lock file
// is made there only), waiting up to AWait through AWaiter when given.
TFileLock LockSharedFile(const QString& AFileName, std::chrono::milliseconds AWait = SharedFileLockWait,
                         const TLockWaiter& AWaiter = {});

}  // namespace iw
