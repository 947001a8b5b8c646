// Reading folders by their byte names; see FolderReader.h.
#include "app/folders/FolderReader.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace iw {

namespace {

// The call is atomic so a test can replace it while reader threads are loading it.
std::atomic<TOpenDirCall> GOpenDirCall{&::opendir};

}  // namespace

TFolderReader::TFolderReader(const std::string& AFolder) {
  FDir = GOpenDirCall.load()(AFolder.c_str());
  // A failed open that leaves errno at 0 is mapped to EIO, so Error() is never 0 when IsOpen() is
  // false.
  if (!FDir) FError = errno != 0 ? errno : EIO;
}

TFolderReader::~TFolderReader() {
  if (FDir) ::closedir(FDir);
}

const dirent* TFolderReader::Next() {
  // After a failed read, Next keeps returning null without calling readdir again.
  if (!FDir || FError != 0) return nullptr;
  for (;;) {
    // readdir returns null both at the end and on failure. Only a cleared errno tells the two
    // apart.
    errno = 0;
    const dirent* entry = ::readdir(FDir);
    if (!entry) {
      FError = errno;
      return nullptr;
    }
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) return entry;
  }
}

TEntryKind EntryKind(const std::string& APath, unsigned char AType) {
  struct stat st {};
  // With no type from readdir, lstat decides; only a link goes on to the stat below.
  if (AType == DT_UNKNOWN) {
    if (::lstat(APath.c_str(), &st) != 0) return TEntryKind::ekOther;
    if (S_ISDIR(st.st_mode)) return TEntryKind::ekFolder;
    if (!S_ISLNK(st.st_mode)) return TEntryKind::ekOther;
  } else if (AType == DT_DIR) {
    return TEntryKind::ekFolder;
  } else if (AType != DT_LNK) {
    return TEntryKind::ekOther;
  }
  // stat follows the link, so a dangling link or a link to a file gives ekOther.
  return ::stat(APath.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? TEntryKind::ekLinkToFolder
                                                                : TEntryKind::ekOther;
}

bool NameSurvives(const QByteArray& ABytes) { return QFile::encodeName(QFile::decodeName(ABytes)) == ABytes; }

void SetOpenDirCallForTests(TOpenDirCall ACall) { GOpenDirCall = ACall ? ACall : &::opendir; }

}  // namespace iw
