// Reading zip archives; see ZipArchive.h.
#include "app/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace iw {

namespace {

// Size of each read in ExtractToFolder: an entry is copied 64 KiB at a time, however large it
// inflates.
constexpr int64_t ExtractBlockSize = 64 * 1024;

// Turns a libzip error code from zip_open into its text; the zip_error_t is finalised once the
// text has been copied.
QString ReaderError(int ACode) {
  zip_error_t error;
  zip_error_init_with_code(&error, ACode);
  const QString text = QString::fromUtf8(zip_error_strerror(&error));
  zip_error_fini(&error);
  return text;
}

// AErrorCode is reset first, so a success leaves no stale code; the name is passed in the file
// system's encoding, and ZIP_RDONLY opens without creating or changing the file.
zip* OpenReader(const QString& AFileName, int& AErrorCode) {
  AErrorCode = 0;
  return zip_open(QFile::encodeName(AFileName).constData(), ZIP_RDONLY, &AErrorCode);
}

// Deleter that lets unique_ptr close an opened entry on every exit from ExtractToFolder, thrown
// errors included.
struct TZipFileCloser {
  void operator()(zip_file_t* AFile) const { zip_fclose(AFile); }
};

}  // namespace

// Keeps the text after the last separator: "a/b\\c:d.txt" gives "d.txt", "dir/" gives an empty
// name, and "x/.." gives "..", which the check below turns into an empty name.
QString ZipEntryFileName(const QString& AEntryName) {
  qsizetype start = 0;
  for (qsizetype i = 0; i < AEntryName.size(); ++i) {
    const QChar c = AEntryName[i];
    if (c == u'/' || c == u'\\' || c == u':') start = i + 1;
  }
  QString name = AEntryName.mid(start);
  if (name == u"." || name == u"..") name.clear();
  return name;
}

// The archive is opened only to test it and is then discarded, which frees the handle without
// writing anything back.
bool TZipArchive::IsValidZip(const QString& AFileName) {
  if (!QFileInfo(AFileName).isFile()) return false;
  int code = 0;
  zip* archive = OpenReader(AFileName, code);
  if (!archive) return false;
  zip_discard(archive);
  return true;
}

// A failed open throws, so a constructed TZipArchive holds an open reader until its destructor
// runs.
TZipArchive::TZipArchive(const QString& AFileName) : FFileName(AFileName) {
  int code = 0;
  FZip = OpenReader(AFileName, code);
  if (!FZip)
    throw EZipError(
        QStringLiteral("Cannot open the archive \"%1\": %2").arg(AFileName, ReaderError(code)).toStdString());
}

// zip_discard closes without saving, which suits an archive opened read-only.
TZipArchive::~TZipArchive() {
  if (FZip) zip_discard(FZip);
}

// zip_strerror reports the archive's last error, so Fail is called straight after the libzip call
// that failed.
void TZipArchive::Fail(const QString& AWhat) const {
  throw EZipError(QStringLiteral("%1 in the archive \"%2\": %3")
                      .arg(AWhat, FFileName, QString::fromUtf8(zip_strerror(FZip)))
                      .toStdString());
}

int64_t TZipArchive::Count() const {
  return zip_get_num_entries(FZip, 0);
}

QString TZipArchive::Name(int64_t AIndex) const {
  // The range check comes before the cast to zip_uint64_t, where a negative index would become a
  // huge one.
  if (AIndex < 0 || AIndex >= Count()) throw EZipError("Entry index out of range: " + std::to_string(AIndex));
  // ZIP_FL_ENC_GUESS makes libzip guess the stored name's encoding and return it as UTF-8, which
  // fromUtf8 then reads.
  const char* name = zip_get_name(FZip, static_cast<zip_uint64_t>(AIndex), ZIP_FL_ENC_GUESS);
  if (!name) Fail(QStringLiteral("Cannot read entry %1").arg(AIndex));
  return QString::fromUtf8(name);
}

TZipEntryHeader TZipArchive::Header(int64_t AIndex) const {
  TZipEntryHeader header;
  header.Index = AIndex;
  header.Name = Name(AIndex);
  // Name above has already checked the index. Fields the archive does not supply keep their
  // defaults: an invalid date, zero sizes and a zero CRC.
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

// Checks the file name and the free space, streams the entry into a temporary file beside the
// target, then renames that file over the target.
QString TZipArchive::ExtractToFolder(int64_t AIndex, const QString& AFolder) const {
  const TZipEntryHeader header = Header(AIndex);
  const QString fileName = ZipEntryFileName(header.Name);
  // A name whose last component is empty, "." or ".." is refused before any file is made.
  if (fileName.isEmpty())
    throw EZipError(QStringLiteral("The entry \"%1\" names no file").arg(header.Name).toStdString());
  const QString target = QDir(AFolder).filePath(fileName);
  // The space check is skipped when the storage is unknown or reports a negative figure; 10 bytes
  // free for an entry of 100 bytes throws, while a header with no size (0) always passes.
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
  // The temporary file is named ".name.XXXXXX" in the target's own folder, so the final rename
  // stays on one file system; on any throw QTemporaryFile removes it.
  QTemporaryFile copy(QDir(AFolder).filePath(QStringLiteral(".%1.XXXXXX").arg(fileName)));
  if (!copy.open())
    throw EZipError(QStringLiteral("Cannot write \"%1\": %2").arg(target, copy.errorString()).toStdString());
  std::vector<char> block(ExtractBlockSize);
  for (;;) {
    // zip_fread returns the bytes read, 0 at the end of the entry and a negative value on error.
    const zip_int64_t got = zip_fread(entry.get(), block.data(), block.size());
    if (got < 0)
      throw EZipError(QStringLiteral("Cannot read \"%1\" in the archive \"%2\": %3")
                          .arg(header.Name, FFileName, QString::fromUtf8(zip_file_strerror(entry.get())))
                          .toStdString());
    if (got == 0) break;
    // A short write throws, and the temporary file is then removed as the stack unwinds.
    if (copy.write(block.data(), got) != got)
      throw EZipError(
          QStringLiteral("Cannot write \"%1\": %2").arg(target, copy.errorString()).toStdString());
  }
  if (!copy.flush())
    throw EZipError(QStringLiteral("Cannot write \"%1\": %2").arg(target, copy.errorString()).toStdString());
  // Flushed and closed before the rename, so all data has reached the file and the handle is
  // released.
  copy.close();
  // rename(2) replaces the directory entry itself: a link under the target name
  // is not followed.
  if (std::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
    throw EZipError(QStringLiteral("Cannot replace \"%1\": %2")
                        .arg(target, QString::fromLocal8Bit(std::strerror(errno)))
                        .toStdString());
  // After the rename the temporary name is gone; turning off auto-removal keeps the destructor
  // away from the renamed file.
  copy.setAutoRemove(false);
  return target;
}

// Any std::exception becomes false, with its text in AError when AError is given; AOutFileName is
// set only on success.
bool ExtractZipEntry(const QString& AArchiveName, int64_t AIndex, const QString& AFolder,
                     QString& AOutFileName, QString* AError) {
  try {
    if (!QFileInfo(AArchiveName).isFile())
      throw EZipError(QStringLiteral("File does not exist: %1").arg(AArchiveName).toStdString());
    // The existence check runs first, so a missing file is reported as "File does not exist"
    // rather than with the reader's reason.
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

// The folder comes from QDir::tempPath(); nothing here removes the copy afterwards.
bool ExtractZipEntryToTemp(const QString& AArchiveName, int64_t AIndex, QString& AOutFileName,
                           QString* AError) {
  return ExtractZipEntry(AArchiveName, AIndex, QDir::tempPath(), AOutFileName, AError);
}

}  // namespace iw
