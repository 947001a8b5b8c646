// Reading zip archives (.zip, .apk, .ipa): the entry list with each entry's
// header, and extraction of one entry into a folder under its path in the archive.
//
// Extraction never leaves the folder: an entry name that is empty, names a folder,
// is absolute ("/x", "\x", "C:x") or has a ".." component is refused. The copy is
// written to a new file beside the target and renamed over it, so a symbolic link
// planted under the target's name is replaced, not followed, and a failed or
// damaged entry leaves no half-written file. Entries are streamed in blocks:
// memory stays small whatever an entry inflates to.
//
// Entries opened from the archive view go to a private folder of the running
// program (owner-only rights, in the system's temporary folder, removed at exit),
// one sub-folder per archive, so two archives' "readme.txt" stay apart and no other
// user of the machine can plant or read the copies.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>

struct zip;

namespace iw {

class EZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TZipEntryHeader {
  int64_t Index = 0;
  QString Name;  // as stored, "/"-separated
  QDateTime Modified;
  int64_t CompressedSize = 0;
  int64_t UncompressedSize = 0;
  uint32_t Crc32 = 0;
};

// The entry name as a relative "/"-separated path ("\" counts as "/", "." and
// empty components are dropped); empty when the name is refused (see above).
QString ZipEntryRelativePath(const QString& AEntryName);

class TZipArchive {
 public:
  // Whether the reader accepts the file as an archive.
  static bool IsValidZip(const QString& AFileName);

  // Opens the archive for reading. Throws EZipError: "Cannot open the archive"
  // with the name and the reader's reason.
  explicit TZipArchive(const QString& AFileName);
  ~TZipArchive();
  TZipArchive(const TZipArchive&) = delete;
  TZipArchive& operator=(const TZipArchive&) = delete;

  const QString& FileName() const { return FFileName; }
  int64_t Count() const;
  // Throw EZipError for an index out of range or an unreadable entry.
  QString Name(int64_t AIndex) const;
  TZipEntryHeader Header(int64_t AIndex) const;
  // Every entry's name, in index order.
  QStringList FileNames() const;

  // Writes entry AIndex into AFolder under ZipEntryRelativePath of its name (making
  // the sub-folders), replacing a file of that name; returns the copy's full name.
  // Throws EZipError.
  QString ExtractToFolder(int64_t AIndex, const QString& AFolder) const;

 private:
  [[noreturn]] void Fail(const QString& AWhat) const;

  QString FFileName;
  zip* FZip = nullptr;
};

// Extracts entry AIndex of AArchiveName into AFolder; False (AError says why)
// when the file is gone, is not an archive, the index is out of range or the
// entry cannot be written.
bool ExtractZipEntry(const QString& AArchiveName, int64_t AIndex, const QString& AFolder,
                     QString& AOutFileName, QString* AError = nullptr);
// The private folder that takes the entries of AArchiveName (one per archive for the
// program's run, made on first use); empty when it cannot be made.
QString ZipExtractFolder(const QString& AArchiveName);
// ExtractZipEntry into ZipExtractFolder of the archive.
bool ExtractZipEntryToTemp(const QString& AArchiveName, int64_t AIndex, QString& AOutFileName,
                           QString* AError = nullptr);

}  // namespace iw
