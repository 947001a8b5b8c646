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
// An archive is hostile input. An entry's header gives its size, and the copy
// stops there: an entry that inflates to more (or less) is damaged, and its copy
// is removed. No entry larger than the limit (MaxExtractSize unless given) is
// written at all, so one double click writes at most that much. An entry whose
// name goes deeper than MaxEntryDepth folders or is longer than the system's path
// limit is damaged: the view lists it apart and nothing extracts it.
//
// Entries opened from the archive view go to a private folder of the running
// program (owner-only rights, in the system's temporary folder, removed at the
// program's end, however it ends), one sub-folder per archive, so two archives'
// "readme.txt" stay apart and no other user of the machine can plant or read the
// copies.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <stdexcept>

#include <sys/types.h>

struct zip;

namespace iw {

class EZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An entry's header as the reader gives it, without its name.
struct TZipEntryStat {
  bool HasModified = false;
  int64_t Modified = 0;  // seconds since the epoch
  int64_t CompressedSize = 0;
  int64_t UncompressedSize = 0;
  uint32_t Crc32 = 0;
};

struct TZipEntryHeader {
  int64_t Index = 0;
  QString Name;  // as stored, "/"-separated
  QDateTime Modified;
  int64_t CompressedSize = 0;
  int64_t UncompressedSize = 0;
  uint32_t Crc32 = 0;
};

// The most one extraction writes: 1 GiB (the copy is opened in the editor or the
// hex view, which do not take much more).
inline constexpr int64_t MaxExtractSize = int64_t{1024} * 1024 * 1024;
// Folders an entry name may go down.
inline constexpr int MaxEntryDepth = 256;
// Bytes (UTF-8) an entry name may have: the system's path limit less its NUL.
inline constexpr int MaxEntryNameBytes = 4095;

// Why an entry of this name is damaged ("the name goes 300 folders deep (at most
// 256)"), or empty for a name within the limits.
QString ZipEntryNameProblem(const QString& AEntryName);

// The entry name as a relative "/"-separated path ("\" counts as "/", "." and
// empty components are dropped); empty when the name is refused (see above).
QString ZipEntryRelativePath(const QString& AEntryName);

// Why the file cannot be an archive as far as the end of its directory tells
// (a file that is not one, or one cut short), or empty when that end is there
// and points inside the file. Reads at most the last 64 KiB; what only reading
// the whole directory would find is left to TZipArchive. Throws nothing.
QString ZipDirectoryProblem(const QString& AFileName);

class TZipArchive {
 public:
  // Whether the reader accepts the file as an archive.
  static bool IsValidZip(const QString& AFileName);

  // Opens the archive for reading. Throws EZipError: "Cannot open the archive"
  // with the name and the reader's reason. From the moment ACancel (when given)
  // is set, reading the archive fails: the open (its directory read) or a later
  // read ends with an error within one entry.
  explicit TZipArchive(const QString& AFileName, const std::atomic<bool>* ACancel = nullptr);
  ~TZipArchive();
  TZipArchive(const TZipArchive&) = delete;
  TZipArchive& operator=(const TZipArchive&) = delete;

  const QString& FileName() const { return FFileName; }
  int64_t Count() const;
  // Throw EZipError for an index out of range or an unreadable entry.
  QString Name(int64_t AIndex) const;
  TZipEntryHeader Header(int64_t AIndex) const;
  TZipEntryStat Stat(int64_t AIndex) const;
  // Every entry's name, in index order.
  QStringList FileNames() const;

  // Writes entry AIndex into AFolder under ZipEntryRelativePath of its name (making
  // the sub-folders), replacing a file of that name; returns the copy's full name.
  // AFolder must exist: nothing above the entry's sub-folders is made, so an
  // extraction whose folder is removed while it runs fails and leaves nothing.
  // Throws EZipError, also for an entry over AMaxSize bytes or damaged (see above).
  // AWritten, when given, tells the bytes written, copy removed or not.
  QString ExtractToFolder(int64_t AIndex, const QString& AFolder, int64_t AMaxSize = MaxExtractSize,
                          int64_t* AWritten = nullptr) const;

 private:
  [[noreturn]] void Fail(const QString& AWhat) const;

  QString FFileName;
  zip* FZip = nullptr;
};

// Extracts entry AIndex of AArchiveName into AFolder; False (AError says why)
// when the file is gone, is not an archive, the index is out of range or the
// entry cannot be written.
bool ExtractZipEntry(const QString& AArchiveName, int64_t AIndex, const QString& AFolder,
                     QString& AOutFileName, QString* AError = nullptr, int64_t AMaxSize = MaxExtractSize,
                     int64_t* AWritten = nullptr);
// The private folder that takes the entries of AArchiveName (one per archive for the
// program's run, made on first use, under ExtractFoldersBase); empty when it
// cannot be made.
QString ZipExtractFolder(const QString& AArchiveName);
// Removes the program's private folder with every entry extracted into it, and
// makes no other for the rest of the run: a later extraction fails, and one still
// running fails without making the folder again. The program's end does this (an
// end step of EndProgram, DetachedThreads.h), once the window is gone.
void RemoveExtractFolders();
// The archive whose private folder holds APath (an entry opened from it, at any
// depth); empty for any other path.
QString ZipArchiveOfExtract(const QString& APath);
// Whether APath is the program's private folder of extracted entries or anything
// below it (links and ".." resolved, missing folders allowed); false before the
// first entry was extracted.
bool IsInExtractFolders(const QString& APath);
// Where the private folders go: the system's temporary folder (TMPDIR), or /tmp
// when that names no folder.
QString ExtractFoldersBase();
// The lock file in each private folder. The program holds an advisory lock
// (flock) on it from the moment the folder is made until the program ends, so a
// folder whose lock can be taken belongs to no running program, whatever process
// id its name holds (ids mean nothing across PID namespaces and are reused).
inline constexpr char ExtractFolderLockName[] = ".lock";
// Removes the private folders that earlier runs left in ABase (a run ended by a
// signal leaves its folder): only folders of ours (the name "inkweaver-PID-XXXXXX",
// a real folder, not a link, owned by this user) that hold a lock file whose lock
// can be taken; the lock is held while the folder is removed. A folder without a
// lock file is left alone. Links inside are removed, never followed. Returns how
// many were removed.
int RemoveStaleExtractFolders(const QString& ABase = ExtractFoldersBase());
// ExtractZipEntry into ZipExtractFolder of the archive.
bool ExtractZipEntryToTemp(const QString& AArchiveName, int64_t AIndex, QString& AOutFileName,
                           QString* AError = nullptr);

// Tests only: stands in for the system's pread in the archive reader, so that a
// test can hold a read up as a file system that does not answer does. Null puts
// the system's pread back.
using TArchiveReadCall = ssize_t (*)(int AFd, void* AData, size_t ACount, off_t AOffset);
void SetArchiveReadCallForTests(TArchiveReadCall ACall);

}  // namespace iw
