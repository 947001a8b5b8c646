// Reading zip archives (.zip, .apk, .ipa): the entry list with each entry's
// header, and extraction of one entry into a folder under its bare file name.
//
// Extraction never leaves the folder: the file name is the entry name's last
// component, and a name that is empty, "." or ".." is refused. The copy is
// written to a new file in the folder and renamed over the target, so a symbolic
// link planted under the target's name is replaced, not followed, and a failed
// or damaged entry leaves no half-written file. Entries are streamed in blocks:
// memory stays small whatever an entry inflates to.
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

// The entry name's last component (after the last "/", "\" or ":"); empty when
// that is empty, "." or "..", so that no file name made from it leaves a folder.
QString ZipEntryFileName(const QString& AEntryName);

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

  // Writes entry AIndex into AFolder under ZipEntryFileName of its name, replacing
  // a file of that name; returns the copy's full name. Throws EZipError.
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
// The same into the system's temporary folder. The copy stays there.
bool ExtractZipEntryToTemp(const QString& AArchiveName, int64_t AIndex, QString& AOutFileName,
                           QString* AError = nullptr);

}  // namespace iw
