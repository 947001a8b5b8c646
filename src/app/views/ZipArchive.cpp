// Reading zip archives; see ZipArchive.h.
#include "app/views/ZipArchive.h"

#include "platform/DetachedThreads.h"
#include "platform/FileReplace.h"
#include "platform/QtRegularFile.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace iw {

namespace {

constexpr int64_t ExtractBlockSize = 64 * 1024;

std::atomic<TArchiveReadCall> GArchiveRead{&::pread};

// The archive's bytes as the reader asks for them, through a descriptor known to
// be a regular file (a FIFO under an archive's name would make the reader wait for
// good). The reader reads the directory a few dozen bytes at a time, an entry at a
// time: the reads are served from a block of ReadBlockSize, and from the moment
// the cancel flag is set they fail, so that a listing told to stop ends within one
// entry even while the directory is being read.
class TArchiveSource {
 public:
  // A source over AFd, which it takes (and closes when freed) on success; null
  // with AError otherwise, AFd then still the caller's.
  static zip_source_t* Create(int AFd, const std::atomic<bool>* ACancel, QString& AError) {
    struct stat info {};
    if (::fstat(AFd, &info) != 0) {
      AError = QString::fromLocal8Bit(std::strerror(errno));
      return nullptr;
    }
    auto state = std::make_unique<TArchiveSource>(AFd, static_cast<int64_t>(info.st_size), ACancel);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(&TArchiveSource::Callback, state.get(), &error);
    if (!source) {
      AError = QString::fromUtf8(zip_error_strerror(&error));
      zip_error_fini(&error);
      state->FFd = -1;  // the caller keeps it
      return nullptr;
    }
    zip_error_fini(&error);
    state.release();  // freed by the source's ZIP_SOURCE_FREE
    return source;
  }

  TArchiveSource(int AFd, int64_t ASize, const std::atomic<bool>* ACancel)
      : FFd(AFd), FSize(ASize), FCancel(ACancel) {
    zip_error_init(&FError);
  }
  ~TArchiveSource() {
    zip_error_fini(&FError);
    if (FFd >= 0) ::close(FFd);
  }
  TArchiveSource(const TArchiveSource&) = delete;
  TArchiveSource& operator=(const TArchiveSource&) = delete;

 private:
  static constexpr int64_t ReadBlockSize = 64 * 1024;

  static zip_int64_t Callback(void* AState, void* AData, zip_uint64_t ALength, zip_source_cmd_t ACommand) {
    auto* self = static_cast<TArchiveSource*>(AState);
    switch (ACommand) {
      case ZIP_SOURCE_OPEN:
        self->FOffset = 0;
        return 0;
      case ZIP_SOURCE_READ:
        return self->Read(static_cast<char*>(AData), ALength);
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        if (ALength < sizeof(zip_stat_t)) return self->Fail(ZIP_ER_INVAL, 0);
        auto* stat = static_cast<zip_stat_t*>(AData);
        zip_stat_init(stat);
        stat->size = static_cast<zip_uint64_t>(self->FSize);
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&self->FError, AData, ALength);
      case ZIP_SOURCE_FREE:
        delete self;
        return 0;
      case ZIP_SOURCE_SEEK: {
        const zip_int64_t offset = zip_source_seek_compute_offset(static_cast<zip_uint64_t>(self->FOffset),
                                                                  static_cast<zip_uint64_t>(self->FSize), AData,
                                                                  ALength, &self->FError);
        if (offset < 0) return -1;
        self->FOffset = offset;
        return 0;
      }
      case ZIP_SOURCE_TELL:
        return self->FOffset;
      case ZIP_SOURCE_ACCEPT_EMPTY:
        return 0;  // an empty file is no archive, as the reader's own file source says
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_ACCEPT_EMPTY, -1);
      default:
        return self->Fail(ZIP_ER_OPNOTSUPP, 0);
    }
  }

  zip_int64_t Fail(int ACode, int ASystemCode) {
    zip_error_set(&FError, ACode, ASystemCode);
    return -1;
  }

  // Reads at FOffset; false (and errno) on a read error.
  bool ReadAt(char* AData, int64_t ALength, int64_t& AGot) const {
    const TArchiveReadCall pread = GArchiveRead.load();
    ssize_t got;
    do {
      got = pread(FFd, AData, static_cast<size_t>(ALength), static_cast<off_t>(FOffset));
    } while (got < 0 && errno == EINTR);
    AGot = got;
    return got >= 0;
  }

  zip_int64_t Read(char* AData, zip_uint64_t ALength) {
    if (FCancel && FCancel->load(std::memory_order_relaxed)) return Fail(ZIP_ER_CANCELLED, 0);
    const int64_t length = static_cast<int64_t>(std::min<zip_uint64_t>(ALength, INT32_MAX));
    int64_t got = 0;
    const bool inBlock = FOffset >= FBlockAt && FOffset < FBlockAt + static_cast<int64_t>(FBlock.size());
    if (!inBlock && length >= ReadBlockSize) {  // large reads (entry data) go straight through
      if (!ReadAt(AData, length, got)) return Fail(ZIP_ER_READ, errno);
      FOffset += got;
      return got;
    }
    if (!inBlock) {
      FBlock.resize(static_cast<size_t>(ReadBlockSize));
      if (!ReadAt(FBlock.data(), ReadBlockSize, got)) {
        FBlock.clear();
        return Fail(ZIP_ER_READ, errno);
      }
      FBlock.resize(static_cast<size_t>(got));
      FBlockAt = FOffset;
      if (got == 0) return 0;
    }
    const int64_t from = FOffset - FBlockAt;
    const int64_t count = std::min<int64_t>(length, static_cast<int64_t>(FBlock.size()) - from);
    std::memcpy(AData, FBlock.data() + from, static_cast<size_t>(count));
    FOffset += count;
    return count;
  }

  int FFd;
  int64_t FSize;
  const std::atomic<bool>* FCancel;
  int64_t FOffset = 0;
  std::vector<char> FBlock;  // the bytes from FBlockAt on
  int64_t FBlockAt = 0;
  zip_error_t FError;
};

zip* OpenReader(const QString& AFileName, QString& AError, const std::atomic<bool>* ACancel = nullptr) {
  std::string reason;
  const int fd = OpenRegularFileForRead(QFile::encodeName(AFileName).toStdString(), reason);
  if (fd < 0) {
    AError = QString::fromLocal8Bit(reason.c_str());
    return nullptr;
  }
  zip_source_t* source = TArchiveSource::Create(fd, ACancel, AError);
  if (!source) {
    ::close(fd);
    return nullptr;
  }
  zip_error_t error;
  zip_error_init(&error);
  zip* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!archive) {
    AError = QString::fromUtf8(zip_error_strerror(&error));
    zip_source_free(source);  // closes the descriptor
  }
  zip_error_fini(&error);
  return archive;
}

struct TZipFileCloser {
  void operator()(zip_file_t* AFile) const { zip_fclose(AFile); }
};

// Makes the folders of ARelative ("/"-separated) below AFolder, which must
// exist: nothing above it is made, so that an extraction whose folder has been
// removed meanwhile (the program's end) fails instead of making it again.
void MakeFoldersBelow(const QString& AFolder, const QString& ARelative) {
  QByteArray path = QFile::encodeName(AFolder);
  struct stat info {};
  if (::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
    throw EZipError(QStringLiteral("The folder \"%1\" is gone").arg(AFolder).toStdString());
  for (const QString& part : ARelative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    path += '/' + QFile::encodeName(part);
    if (::mkdir(path.constData(), 0777) == 0) continue;
    const int error = errno;
    if (error == EEXIST && ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    throw EZipError(QStringLiteral("Cannot create the folder \"%1\": %2")
                        .arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(error)))
                        .toStdString());
  }
}

}  // namespace

QString ZipEntryNameProblem(const QString& AEntryName) {
  const qsizetype depth = AEntryName.count(u'/') + AEntryName.count(u'\\');
  if (depth > MaxEntryDepth)
    return QStringLiteral("the name goes %1 folders deep (at most %2)").arg(depth).arg(MaxEntryDepth);
  const qsizetype bytes = AEntryName.toUtf8().size();
  if (bytes > MaxEntryNameBytes)
    return QStringLiteral("the name is %1 bytes long (at most %2)").arg(bytes).arg(MaxEntryNameBytes);
  return {};
}

QString ZipEntryRelativePath(const QString& AEntryName) {
  QString name = AEntryName;
  name.replace(u'\\', u'/');
  if (name.isEmpty() || name.startsWith(u'/') || name.endsWith(u'/')) return {};
  if (name.size() >= 2 && name[1] == u':') return {};  // a drive: "C:x", "C:/x"
  QStringList parts;
  for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
    if (part == u"..") return {};
    if (part != u".") parts << part;
  }
  return parts.join(u'/');
}

QString ZipDirectoryProblem(const QString& AFileName) {
  // The end record: signature, 16 bytes of counts, sizes and offsets, then the
  // comment's length and the comment (at most 65,535 bytes).
  constexpr qint64 EndRecordBytes = 22;
  constexpr qint64 MaxCommentBytes = 65535;
  QFile file;
  QString reason;
  if (!OpenRegularFile(AFileName, file, reason)) return reason;
  const qint64 size = file.size();
  if (size < EndRecordBytes) return QStringLiteral("the file is too short to be an archive");
  const qint64 tailStart = std::max<qint64>(0, size - EndRecordBytes - MaxCommentBytes);
  if (!file.seek(tailStart)) return file.errorString();
  const QByteArray tail = file.read(size - tailStart);
  if (tail.size() != size - tailStart) return file.errorString();
  const auto u16 = [&](qsizetype At) {
    return static_cast<quint32>(static_cast<uchar>(tail[At])) | static_cast<quint32>(static_cast<uchar>(tail[At + 1])) << 8;
  };
  const auto u32 = [&](qsizetype At) { return u16(At) | u16(At + 2) << 16; };
  for (qsizetype at = tail.size() - EndRecordBytes; at >= 0; --at) {
    at = tail.lastIndexOf(QByteArrayView("PK\x05\x06", 4), at);
    if (at < 0) break;
    if (at + EndRecordBytes + u16(at + 20) > tail.size()) continue;  // its comment would run past the end
    const qint64 recordAt = tailStart + at;
    const quint32 directoryBytes = u32(at + 12);
    const quint32 directoryAt = u32(at + 16);
    // A large archive keeps its figures in a second record before this one.
    if (directoryBytes == 0xFFFFFFFFu || directoryAt == 0xFFFFFFFFu || u16(at + 10) == 0xFFFFu) return QString();
    if (qint64{directoryAt} + directoryBytes <= recordAt) return QString();
  }
  return QStringLiteral("the end of the archive's directory is missing (not an archive, or cut short)");
}

bool TZipArchive::IsValidZip(const QString& AFileName) {
  if (!QFileInfo(AFileName).isFile()) return false;
  QString error;
  zip* archive = OpenReader(AFileName, error);
  if (!archive) return false;
  zip_discard(archive);
  return true;
}

TZipArchive::TZipArchive(const QString& AFileName, const std::atomic<bool>* ACancel) : FFileName(AFileName) {
  QString error;
  FZip = OpenReader(AFileName, error, ACancel);
  if (!FZip)
    throw EZipError(QStringLiteral("Cannot open the archive \"%1\": %2").arg(AFileName, error).toStdString());
}

TZipArchive::~TZipArchive() {
  if (FZip) zip_discard(FZip);
}

void TZipArchive::Fail(const QString& AWhat) const {
  throw EZipError(QStringLiteral("%1 in the archive \"%2\": %3")
                      .arg(AWhat, FFileName, QString::fromUtf8(zip_strerror(FZip)))
                      .toStdString());
}

int64_t TZipArchive::Count() const {
  return zip_get_num_entries(FZip, 0);
}

QString TZipArchive::Name(int64_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EZipError("Entry index out of range: " + std::to_string(AIndex));
  const char* name = zip_get_name(FZip, static_cast<zip_uint64_t>(AIndex), ZIP_FL_ENC_GUESS);
  if (!name) Fail(QStringLiteral("Cannot read entry %1").arg(AIndex));
  return QString::fromUtf8(name);
}

TZipEntryHeader TZipArchive::Header(int64_t AIndex) const {
  TZipEntryHeader header;
  header.Index = AIndex;
  header.Name = Name(AIndex);
  const TZipEntryStat stat = Stat(AIndex);
  if (stat.HasModified) header.Modified = QDateTime::fromSecsSinceEpoch(stat.Modified);
  header.CompressedSize = stat.CompressedSize;
  header.UncompressedSize = stat.UncompressedSize;
  header.Crc32 = stat.Crc32;
  return header;
}

TZipEntryStat TZipArchive::Stat(int64_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EZipError("Entry index out of range: " + std::to_string(AIndex));
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(FZip, static_cast<zip_uint64_t>(AIndex), 0, &stat) != 0)
    Fail(QStringLiteral("Cannot read entry %1").arg(AIndex));
  TZipEntryStat result;
  result.HasModified = (stat.valid & ZIP_STAT_MTIME) != 0;
  if (result.HasModified) result.Modified = static_cast<int64_t>(stat.mtime);
  if (stat.valid & ZIP_STAT_COMP_SIZE) result.CompressedSize = static_cast<int64_t>(stat.comp_size);
  if (stat.valid & ZIP_STAT_SIZE) result.UncompressedSize = static_cast<int64_t>(stat.size);
  if (stat.valid & ZIP_STAT_CRC) result.Crc32 = stat.crc;
  return result;
}

QStringList TZipArchive::FileNames() const {
  QStringList names;
  const int64_t count = Count();
  names.reserve(static_cast<qsizetype>(count));
  for (int64_t i = 0; i < count; ++i) names.append(Name(i));
  return names;
}

QString TZipArchive::ExtractToFolder(int64_t AIndex, const QString& AFolder, int64_t AMaxSize,
                                     int64_t* AWritten) const {
  if (AWritten) *AWritten = 0;
  const TZipEntryHeader header = Header(AIndex);
  const auto damaged = [&](const QString& AWhy) {
    return EZipError(QStringLiteral("The entry \"%1\" in the archive \"%2\" is damaged: %3")
                         .arg(header.Name.left(200), FFileName, AWhy)
                         .toStdString());
  };
  if (const QString problem = ZipEntryNameProblem(header.Name); !problem.isEmpty()) throw damaged(problem);
  const QString relative = ZipEntryRelativePath(header.Name);
  if (relative.isEmpty())
    throw EZipError(
        QStringLiteral("The entry \"%1\" names no file inside a folder").arg(header.Name).toStdString());
  const int64_t declared = header.UncompressedSize;
  if (declared > AMaxSize)
    throw EZipError(QStringLiteral("The entry \"%1\" is too large to open: %2 bytes (at most %3)")
                        .arg(header.Name)
                        .arg(declared)
                        .arg(AMaxSize)
                        .toStdString());
  const QString target = QDir(AFolder).filePath(relative);
  const QFileInfo targetInfo(target);
  const QString fileName = targetInfo.fileName();
  const QString targetFolder = targetInfo.path();
  MakeFoldersBelow(AFolder, relative.left(std::max<qsizetype>(relative.lastIndexOf(QLatin1Char('/')), 0)));
  // The header's size may be checked here because the copy below never writes more.
  const QStorageInfo storage(AFolder);
  if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < declared)
    throw EZipError(QStringLiteral("Not enough space in \"%1\" for \"%2\" (%3 bytes)")
                        .arg(AFolder, fileName)
                        .arg(declared)
                        .toStdString());

  std::unique_ptr<zip_file_t, TZipFileCloser> entry(
      zip_fopen_index(FZip, static_cast<zip_uint64_t>(AIndex), 0));
  if (!entry) Fail(QStringLiteral("Cannot read \"%1\"").arg(header.Name));
  // ".<name>.XXXXXX", the name cut where the whole would not fit the folder.
  const std::string fullName = QFile::encodeName(fileName).toStdString();
  const std::string copyName(CutName(fullName, LongestName(QFile::encodeName(targetFolder).toStdString()) - 8));
  QTemporaryFile copy(QDir(targetFolder).filePath(
      QStringLiteral(".%1.XXXXXX").arg(QFile::decodeName(QByteArray::fromStdString(copyName)))));
  if (!copy.open())
    throw EZipError(QStringLiteral("Cannot write \"%1\": %2").arg(target, copy.errorString()).toStdString());
  std::vector<char> block(ExtractBlockSize);
  int64_t written = 0;
  for (;;) {
    // One byte past the declared size is asked for, to tell an entry that holds more.
    const int64_t want = std::min<int64_t>(ExtractBlockSize, declared - written + 1);
    const zip_int64_t got = zip_fread(entry.get(), block.data(), static_cast<zip_uint64_t>(want));
    if (got < 0)
      throw EZipError(QStringLiteral("Cannot read \"%1\" in the archive \"%2\": %3")
                          .arg(header.Name, FFileName, QString::fromUtf8(zip_file_strerror(entry.get())))
                          .toStdString());
    if (got == 0) break;
    if (written + got > declared)
      throw damaged(QStringLiteral("it holds more than the %1 bytes its header gives").arg(declared));
    if (copy.write(block.data(), got) != got)
      throw EZipError(
          QStringLiteral("Cannot write \"%1\": %2").arg(target, copy.errorString()).toStdString());
    written += got;
    if (AWritten) *AWritten = written;
  }
  if (written != declared)
    throw damaged(QStringLiteral("it holds %1 bytes, its header gives %2").arg(written).arg(declared));
  if (!copy.flush())
    throw EZipError(QStringLiteral("Cannot write \"%1\": %2").arg(target, copy.errorString()).toStdString());
  copy.close();
  // rename(2) replaces the directory entry itself: a link under the target name
  // is not followed.
  if (std::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
    throw EZipError(QStringLiteral("Cannot replace \"%1\": %2")
                        .arg(target, QString::fromLocal8Bit(std::strerror(errno)))
                        .toStdString());
  copy.setAutoRemove(false);
  return target;
}

bool ExtractZipEntry(const QString& AArchiveName, int64_t AIndex, const QString& AFolder,
                     QString& AOutFileName, QString* AError, int64_t AMaxSize, int64_t* AWritten) {
  try {
    if (!QFileInfo(AArchiveName).isFile())
      throw EZipError(QStringLiteral("File does not exist: %1").arg(AArchiveName).toStdString());
    const TZipArchive archive(AArchiveName);
    if (AIndex < 0 || AIndex >= archive.Count())
      throw EZipError(
          QStringLiteral("No entry %1 in the archive \"%2\"").arg(AIndex).arg(AArchiveName).toStdString());
    AOutFileName = archive.ExtractToFolder(AIndex, AFolder, AMaxSize, AWritten);
    return true;
  } catch (const std::exception& e) {
    if (AError) *AError = QString::fromUtf8(e.what());
    return false;
  }
}

namespace {

// The program's private folder for extracted entries, with its lock held for as
// long as the program runs; removed with its contents at the program's end
// (an end step, which also runs when the end skips static objects).
class TExtractFolders {
 public:
  ~TExtractFolders() { Remove(); }

  QString FolderFor(const QString& AArchiveName) {
    const std::lock_guard lock(FLock);
    if (FRemoved) return {};
    if (FRoot.isEmpty() && !MakeRoot()) return {};
    const QString key = QFileInfo(AArchiveName).absoluteFilePath();
    auto it = FFolders.find(key);
    if (it == FFolders.end()) {
      it = FFolders.emplace(key, QDir(FRoot).filePath(QString::number(FFolders.size() + 1))).first;
    }
    // Made in the root, not with it: a root that has gone is not made again.
    const QByteArray folder = QFile::encodeName(it->second);
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) return {};
    return it->second;
  }

  // Removes the folder, and makes none after: FolderFor then gives none. An
  // extraction running meanwhile makes nothing above its folder
  // (MakeFoldersBelow), so once the root is gone it only fails; one that made a
  // file inside while the root was being removed makes the removal fail, and it
  // is tried again.
  void Remove() {
    const std::lock_guard lock(FLock);
    if (FRemoved) return;
    FRemoved = true;
    if (FRoot.isEmpty()) return;
    const std::filesystem::path root(QFile::encodeName(FRoot).toStdString());
    std::error_code error;
    for (int attempt = 0; attempt < 100; ++attempt) {
      error.clear();
      std::filesystem::remove_all(root, error);
      if (!error) break;
    }
    ::close(FLockFd);  // after the removal: no other instance takes the folder while it goes
    FLockFd = -1;
  }

  QString ArchiveOf(const QString& APath) {
    const std::lock_guard lock(FLock);
    const QString path = QDir::cleanPath(QFileInfo(APath).absoluteFilePath());
    for (const auto& [archive, folder] : FFolders) {
      if (path.startsWith(folder + QLatin1Char('/'))) return archive;
    }
    return {};
  }

  // The program's private folder; empty until the first entry was extracted.
  QString Root() {
    const std::lock_guard lock(FLock);
    return FRoot;
  }

 private:
  // The folder is made under a name no other instance looks at, its lock file is
  // made and locked inside, and only then does it get its final name: no other
  // instance ever sees the folder of a running program with a free lock.
  bool MakeRoot() {
    const QByteArray base = QFile::encodeName(ExtractFoldersBase());
    QByteArray staging = base + "/inkweaver-new-XXXXXX";
    if (!::mkdtemp(staging.data())) return false;  // owner-only rights
    const QByteArray lockName = staging + '/' + ExtractFolderLockName;
    const int fd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const QByteArray final = base + "/inkweaver-" + QByteArray::number(QCoreApplication::applicationPid()) +
                             '-' + staging.right(6);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 ||
        ::renameat2(AT_FDCWD, staging.constData(), AT_FDCWD, final.constData(), RENAME_NOREPLACE) != 0) {
      if (fd >= 0) {
        ::close(fd);
        ::unlink(lockName.constData());
      }
      ::rmdir(staging.constData());
      return false;
    }
    FLockFd = fd;
    FRoot = QFile::decodeName(final);
    // The static object's end is skipped when the program ends with a thread
    // still running (DetachedThreads.h); the end step is not.
    AtProgramEnd([] { RemoveExtractFolders(); });
    return true;
  }

  std::mutex FLock;
  QString FRoot;
  int FLockFd = -1;
  bool FRemoved = false;
  std::map<QString, QString> FFolders;  // archive's full name -> its folder
};

TExtractFolders& ExtractFolders() {
  static TExtractFolders folders;
  return folders;
}

}  // namespace

QString ExtractFoldersBase() {
  // QDir::tempPath() is empty when TMPDIR names a folder that does not exist; a
  // relative template would then put the folder in the current one.
  const QString temp = QDir::tempPath();
  if (!temp.isEmpty() && QFileInfo(temp).isDir()) return temp;
  return QStringLiteral("/tmp");
}

namespace {

// Opens the lock file of the folder AName in ADir and takes its lock without
// waiting; -1 when there is no such regular file of this user or another
// program holds the lock.
int TakeFolderLock(int ADir, const char* AName) {
  const std::string lockName = std::string(AName) + '/' + ExtractFolderLockName;
  const int fd = ::openat(ADir, lockName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() ||
      ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int RemoveStaleExtractFolders(const QString& ABase) {
  static const QRegularExpression ours(QStringLiteral("^inkweaver-[0-9]{1,9}-[A-Za-z0-9]{6}$"));
  const QByteArray base = QFile::encodeName(ABase);
  DIR* dir = ::opendir(base.constData());
  if (!dir) return 0;
  std::vector<std::pair<QByteArray, int>> stale;  // name, its lock held
  while (const dirent* entry = ::readdir(dir)) {
    if (!ours.match(QString::fromLatin1(entry->d_name)).hasMatch()) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    const int lock = TakeFolderLock(::dirfd(dir), entry->d_name);
    if (lock >= 0) stale.emplace_back(QByteArray(entry->d_name), lock);
  }
  ::closedir(dir);
  int removed = 0;
  for (const auto& [name, lock] : stale) {
    // remove_all looks at each entry without following links: a link is removed, not entered.
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path((base + '/' + name).toStdString()), error);
    ::close(lock);
    if (!error) ++removed;
  }
  return removed;
}

QString ZipExtractFolder(const QString& AArchiveName) {
  return ExtractFolders().FolderFor(AArchiveName);
}

void RemoveExtractFolders() { ExtractFolders().Remove(); }

QString ZipArchiveOfExtract(const QString& APath) {
  return ExtractFolders().ArchiveOf(APath);
}

namespace {

// APath with its links and "." and ".." resolved as far as it exists; the part
// that does not exist yet is appended to its nearest existing folder.
QString ResolvedPath(const QString& APath) {
  QString existing = QDir::cleanPath(QFileInfo(APath).absoluteFilePath());
  QString rest;
  while (!QFileInfo::exists(existing)) {
    const QFileInfo info(existing);
    if (info.path() == existing) break;  // the root
    rest = rest.isEmpty() ? info.fileName() : info.fileName() + QLatin1Char('/') + rest;
    existing = info.path();
  }
  const QString canonical = QFileInfo(existing).canonicalFilePath();
  const QString base = canonical.isEmpty() ? existing : canonical;
  return rest.isEmpty() ? base : QDir(base).filePath(rest);
}

}  // namespace

bool IsInExtractFolders(const QString& APath) {
  const QString root = ExtractFolders().Root();
  if (root.isEmpty() || APath.isEmpty()) return false;
  const QString resolvedRoot = ResolvedPath(root);
  const QString path = ResolvedPath(APath);
  return path == resolvedRoot || path.startsWith(resolvedRoot + QLatin1Char('/'));
}

bool ExtractZipEntryToTemp(const QString& AArchiveName, int64_t AIndex, QString& AOutFileName,
                           QString* AError) {
  const QString folder = ZipExtractFolder(AArchiveName);
  if (folder.isEmpty()) {
    if (AError) *AError = QStringLiteral("Cannot create a private folder in \"%1\"").arg(ExtractFoldersBase());
    return false;
  }
  return ExtractZipEntry(AArchiveName, AIndex, folder, AOutFileName, AError);
}

void SetArchiveReadCallForTests(TArchiveReadCall ACall) {
  GArchiveRead = ACall ? ACall : &::pread;
}

}  // namespace iw
