// Reading zip archives; see ZipArchive.h.
#include "app/views/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace iw {

namespace {

constexpr int64_t ExtractBlockSize = 64 * 1024;

QString ReaderError(int ACode) {
  zip_error_t error;
  zip_error_init_with_code(&error, ACode);
  const QString text = QString::fromUtf8(zip_error_strerror(&error));
  zip_error_fini(&error);
  return text;
}

zip* OpenReader(const QString& AFileName, int& AErrorCode) {
  AErrorCode = 0;
  return zip_open(QFile::encodeName(AFileName).constData(), ZIP_RDONLY, &AErrorCode);
}

struct TZipFileCloser {
  void operator()(zip_file_t* AFile) const { zip_fclose(AFile); }
};

}  // namespace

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

bool TZipArchive::IsValidZip(const QString& AFileName) {
  if (!QFileInfo(AFileName).isFile()) return false;
  int code = 0;
  zip* archive = OpenReader(AFileName, code);
  if (!archive) return false;
  zip_discard(archive);
  return true;
}

TZipArchive::TZipArchive(const QString& AFileName) : FFileName(AFileName) {
  int code = 0;
  FZip = OpenReader(AFileName, code);
  if (!FZip)
    throw EZipError(
        QStringLiteral("Cannot open the archive \"%1\": %2").arg(AFileName, ReaderError(code)).toStdString());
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
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(FZip, static_cast<zip_uint64_t>(AIndex), 0, &stat) != 0)
    Fail(QStringLiteral("Cannot read entry %1").arg(AIndex));
  if (stat.valid & ZIP_STAT_MTIME) header.Modified = QDateTime::fromSecsSinceEpoch(stat.mtime);
  if (stat.valid & ZIP_STAT_COMP_SIZE) header.CompressedSize = static_cast<int64_t>(stat.comp_size);
  if (stat.valid & ZIP_STAT_SIZE) header.UncompressedSize = static_cast<int64_t>(stat.size);
  if (stat.valid & ZIP_STAT_CRC) header.Crc32 = stat.crc;
  return header;
}

QStringList TZipArchive::FileNames() const {
  QStringList names;
  const int64_t count = Count();
  names.reserve(static_cast<qsizetype>(count));
  for (int64_t i = 0; i < count; ++i) names.append(Name(i));
  return names;
}

QString TZipArchive::ExtractToFolder(int64_t AIndex, const QString& AFolder) const {
  const TZipEntryHeader header = Header(AIndex);
  const QString relative = ZipEntryRelativePath(header.Name);
  if (relative.isEmpty())
    throw EZipError(
        QStringLiteral("The entry \"%1\" names no file inside a folder").arg(header.Name).toStdString());
  const QString target = QDir(AFolder).filePath(relative);
  const QFileInfo targetInfo(target);
  const QString fileName = targetInfo.fileName();
  const QString targetFolder = targetInfo.path();
  if (!QDir().mkpath(targetFolder))
    throw EZipError(QStringLiteral("Cannot create the folder \"%1\"").arg(targetFolder).toStdString());
  const QStorageInfo storage(AFolder);
  if (storage.isValid() && storage.bytesAvailable() >= 0 &&
      storage.bytesAvailable() < header.UncompressedSize)
    throw EZipError(QStringLiteral("Not enough space in \"%1\" for \"%2\" (%3 bytes)")
                        .arg(AFolder, fileName)
                        .arg(header.UncompressedSize)
                        .toStdString());

  std::unique_ptr<zip_file_t, TZipFileCloser> entry(
      zip_fopen_index(FZip, static_cast<zip_uint64_t>(AIndex), 0));
  if (!entry) Fail(QStringLiteral("Cannot read \"%1\"").arg(header.Name));
  QTemporaryFile copy(QDir(targetFolder).filePath(QStringLiteral(".%1.XXXXXX").arg(fileName)));
  if (!copy.open())
    throw EZipError(QStringLiteral("Cannot write \"%1\": %2").arg(target, copy.errorString()).toStdString());
  std::vector<char> block(ExtractBlockSize);
  for (;;) {
    const zip_int64_t got = zip_fread(entry.get(), block.data(), block.size());
    if (got < 0)
      throw EZipError(QStringLiteral("Cannot read \"%1\" in the archive \"%2\": %3")
                          .arg(header.Name, FFileName, QString::fromUtf8(zip_file_strerror(entry.get())))
                          .toStdString());
    if (got == 0) break;
    if (copy.write(block.data(), got) != got)
      throw EZipError(
          QStringLiteral("Cannot write \"%1\": %2").arg(target, copy.errorString()).toStdString());
  }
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
                     QString& AOutFileName, QString* AError) {
  try {
    if (!QFileInfo(AArchiveName).isFile())
      throw EZipError(QStringLiteral("File does not exist: %1").arg(AArchiveName).toStdString());
    const TZipArchive archive(AArchiveName);
    if (AIndex < 0 || AIndex >= archive.Count())
      throw EZipError(
          QStringLiteral("No entry %1 in the archive \"%2\"").arg(AIndex).arg(AArchiveName).toStdString());
    AOutFileName = archive.ExtractToFolder(AIndex, AFolder);
    return true;
  } catch (const std::exception& e) {
    if (AError) *AError = QString::fromUtf8(e.what());
    return false;
  }
}

namespace {

// The program's private folder for extracted entries; removed with its contents
// when the program ends.
class TExtractFolders {
 public:
  QString FolderFor(const QString& AArchiveName) {
    const std::lock_guard lock(FLock);
    if (!FRoot) {
      FRoot = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("inkweaver-XXXXXX")));
      if (!FRoot->isValid()) {
        FRoot.reset();
        return {};
      }
      QFile::setPermissions(FRoot->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString key = QFileInfo(AArchiveName).absoluteFilePath();
    auto it = FFolders.find(key);
    if (it == FFolders.end()) {
      it = FFolders.emplace(key, QDir(FRoot->path()).filePath(QString::number(FFolders.size() + 1))).first;
    }
    if (!QDir().mkpath(it->second)) return {};
    return it->second;
  }

 private:
  std::mutex FLock;
  std::unique_ptr<QTemporaryDir> FRoot;
  std::map<QString, QString> FFolders;  // archive's full name -> its folder
};

TExtractFolders& ExtractFolders() {
  static TExtractFolders folders;
  return folders;
}

}  // namespace

QString ZipExtractFolder(const QString& AArchiveName) {
  return ExtractFolders().FolderFor(AArchiveName);
}

bool ExtractZipEntryToTemp(const QString& AArchiveName, int64_t AIndex, QString& AOutFileName,
                           QString* AError) {
  const QString folder = ZipExtractFolder(AArchiveName);
  if (folder.isEmpty()) {
    if (AError) *AError = QStringLiteral("Cannot create a private folder in \"%1\"").arg(QDir::tempPath());
    return false;
  }
  return ExtractZipEntry(AArchiveName, AIndex, folder, AOutFileName, AError);
}

}  // namespace iw
