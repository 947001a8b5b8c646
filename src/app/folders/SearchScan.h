// The file side of search in files, free of widgets so that a worker thread may
// run it: the option lists, the per-file filter and the scan of one file's lines.
//
// A file is read once, up to the size it had when opened, in the encoding loading
// finds for it: a small one whole, its bytes searched for an ASCII search text
// and only the lines found decoded (UTF-16 and UTF-32 are decoded first); a
// large one in blocks matched line by line, so memory stays bounded whatever the
// file's size or the length of its lines: only the first ScanLineChars
// characters of a kept line are stored. (A large file that a mark calls UTF-8 or
// UTF-32 and whose later bytes are not is read again, as loading reads it.)
// Which files are text is the file type's decision (GetFileType): a file the
// editor opens as text is searched whatever bytes it holds, one it shows as a
// hex dump is passed over without a word, as images and archives are. The
// search text holds no line break (it comes from a one-line edit), so a
// line-by-line match finds exactly the files a whole-text match would.
#pragma once

#include "app/folders/FolderReader.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace iw {

// ";"-separated option text to a list: blank gives none; a trimmed text without
// ";" is taken whole (untrimmed); else the trimmed text is cut at every ";",
// pieces kept as they stand (empty ones too).
QStringList SplitToList(const QString& AText);

// The options of one search, fixed before the task starts.
struct TSearchOptions {
  QStringList FilesPattern;
  QStringList IncludeFolders;
  QStringList ExcludeFolders;
  bool CaseSensitive = false;
  QString SearchString;  // upper-cased (QLocale::toUpper) unless CaseSensitive
  QString DirName;       // the searched folder with a trailing "/"

  // Compiles the masks of FilesPattern; call once before FilePasses.
  void Prepare();
  std::vector<QRegularExpression> Masks;
  bool AllNames = true;  // no mask, or a "*.*" among them
};

// The wildcard mask match of a file name ("*", "?", "[set]"), ignoring case;
// "*.*" matches every name. An empty list matches everything; pieces are trimmed
// and empty pieces ignored.
bool MatchesFilesPattern(const TSearchOptions& AOptions, const QString& AFileName);

// Every folder component of AFullName's folder part must not be excluded; with a
// non-empty include list, some folder below the searched folder must be included.
bool FolderPasses(const TSearchOptions& AOptions, const QString& AFullName);

constexpr int ScanLineNodes = 10;     // matching lines kept per file
constexpr int ScanLineChars = 1000;   // characters kept of a matching line

struct TMatchLine {
  int Line = 0;  // 0-based, counted as the editor counts lines (CR LF, LF, CR)
  QString Text;  // the line as in the file, cut at ScanLineChars
};

struct TFileScan {
  bool Readable = false;  // false: unreadable (see Problem) or cancelled
  int Count = 0;          // matching lines
  std::vector<TMatchLine> Lines;  // the first ScanLineNodes of them
  QString Problem;                // why the file could not be read, else empty
  qint64 BytesRead = 0;           // bytes taken from the file
};

// Reads AFileName in the encoding documents load it with (DetectEncoding: a
// mark, UTF-32 or UTF-16 without one, UTF-8 when valid, else Windows-1252) and
// matches every line against ASearch (already upper-cased unless
// ACaseSensitive), reading no further than the size the file had when opened;
// one whose size says 0 (a kernel file) is read to its end as loading reads it,
// and is unreadable, with the reason, when it holds more than UnsizedFileBytes.
// Stops early, unreadable, when ACancel becomes true. Only a regular file is
// read (a link's target counts): a FIFO, a device or a socket under a text name
// is unreadable, opening it never waits, and neither does a read (a kernel file
// that would wait for data is unreadable, with the reason).
// AAfterRead, when given, is called after every read from the file.
TFileScan ScanFile(const QString& AFileName, const QString& ASearch, bool ACaseSensitive,
                   const std::atomic<bool>* ACancel = nullptr, const std::function<void()>& AAfterRead = {});

// The per-file predicate: not cancelled, a text file type, folders and mask pass.
// A file whose type only its head can tell and that cannot be read passes when
// AUnreadable is given, which then receives why (so that it is listed as not
// searched rather than passed over); without AUnreadable it does not pass.
bool FilePasses(const TSearchOptions& AOptions, const QString& AFullName, QString* AUnreadable = nullptr);

// One entry the folder walk met. A name is lost when its bytes do not survive
// QFile::decodeName and encodeName (on Linux: bytes that are not UTF-8): Name then
// shows U+FFFD in their place, and nothing in the program could open the file.
struct TWalkEntry {
  QString Name;           // the full name, "/"-separated
  bool IsFolder = false;  // only for a folder not entered: its name is lost, or see Problem
  bool NameLost = false;
  QString Problem;        // a folder that could not be read (to its end): the system's reason
};

constexpr int MaxSkippedShown = 100;  // names not searched listed by name

// What one search found.
struct TSearchFound {
  QStringList Files;             // matching files, in tree order
  std::vector<TFileScan> Scans;  // their lines, parallel to Files
  // What could not be searched, relative name and reason, sorted: names nothing
  // could open, files and folders that could not be read, files that did not
  // answer. At most MaxSkippedShown of them; SkippedCount counts all.
  QStringList Skipped;
  int SkippedCount = 0;
  QString Error;    // the folder itself could not be searched
  QString Stopped;  // the search ended before it had read every file: why, as shown to the user
};

// What a search has found so far. Its threads add to it as they go, and another
// thread may take a snapshot at any time: a search that the user stops shows
// what it had found.
class TSearchResults {
 public:
  // What one thread of the search adds, under a lock of its own so that the
  // threads do not contend for one.
  class TPart {
   public:
    void AddFile(QString AName, TFileScan AScan);
    // One line of the "Not searched" list: the relative name, ": ", the reason.
    void AddSkipped(const QString& ALine);
    // The file the thread is searching now (its full name), or none (empty).
    void SetReading(const QString& AName);

   private:
    friend class TSearchResults;
    mutable std::mutex FLock;
    std::vector<std::pair<QString, TFileScan>> FFiles;  // in the order found
    // The first 2 x MaxSkippedShown lines in name order of those met (a snapshot
    // keeps MaxSkippedShown of all), so that the list does not depend on which
    // thread met which entry.
    QStringList FSkipped;
    int FSkippedCount = 0;
    QString FReading;
  };

  // A new part, which lives as long as the results.
  TPart& NewPart();
  // The searched folder with a trailing "/", which names are relative to.
  void SetRoot(const QString& ADirName);
  // The search ends before it has read every file; AWhy is shown to the user.
  void SetStopped(const QString& AWhy);
  // What was found so far, ordered as TSearchFound says. AStopping: the search is
  // being stopped, so the files still being read are listed as not searched, and
  // Stopped says so unless it already says why.
  TSearchFound Snapshot(bool AStopping = false) const;
  // What was found, as Snapshot gives it, taken out: the search has ended.
  TSearchFound Take();

 private:
  mutable std::mutex FLock;
  std::deque<TPart> FParts;  // a deque: a part stays where it is as parts are added
  QString FRoot;
  QString FStopped;
};

// Entries the walk has met and the readers have not taken yet: the walk waits
// while this many wait.
constexpr size_t SearchQueueBound = 4096;

using TSearchClock = std::chrono::steady_clock;

// What tests watch of a search, and the clock they move.
struct TSearchProbe {
  // Called on a reader thread with every entry, before it is searched (and
  // before its time counts towards SearchNoAnswerMs).
  std::function<void(const TWalkEntry&)> OnRead;
  // The clock SearchNoAnswerMs is measured on; the steady clock when not set.
  std::function<TSearchClock::time_point()> Now;
  std::atomic<size_t> MostQueued{0};  // the most entries that waited at once
  std::atomic<int> WalkWaits{0};      // times the walk waited for room
  std::atomic<int> Searched{0};       // entries searched to their end
  std::atomic<bool> Walked{false};    // the walk is over
};

// How long a cancelled search waits for a reader still in a read: one held up
// longer (a file system that does not answer) is left to end on its own.
constexpr int SearchReaderGraceMs = 500;
// How long one file may keep its reader, or one folder the walk, before the
// search lists it as not answering and goes on without it (a hung network or
// FUSE mount): the thread is left in its call, to end on its own, and a new one
// takes its place.
constexpr int SearchNoAnswerMs = NoAnswerMs;
// Threads one search leaves held in calls that do not return; once that many are
// held, no new one is started, and when none is left the search stops reading.
constexpr int SearchMaxHeldReaders = 16;

// Searches the folder of AOptions (prepared) for its search string: a walker
// thread walks the folders while reader threads read and match the files, and
// the calling thread watches them. Ends soon after ACancel becomes true (AFound
// is then partial), at the latest SearchReaderGraceMs after the calling thread
// has seen it, whatever a thread waits on. The walk goes through AOptions.DirName
// and every folder below it by their byte names, one folder at a time
// (sub-folders wait on an explicit list, so depth costs neither stack nor
// descriptors), without entering links to folders. A file that keeps its reader,
// or a folder that keeps the walker, longer than SearchNoAnswerMs is listed as
// not searched, and the search goes on and ends without it (the searched folder
// itself not answering is an error).
// AResults, when given, gathers what is found as it is found (the caller may
// take snapshots meanwhile); AFound is what it holds at the end, taken out.
// AOnEntry (tests) is called on the walking thread with every entry met, before
// it is searched.
void SearchFolder(const TSearchOptions& AOptions, const std::atomic<bool>* ACancel, TSearchFound& AFound,
                  const std::function<void(const TWalkEntry&)>& AOnEntry = {},
                  const std::shared_ptr<TSearchProbe>& AProbe = {},
                  const std::shared_ptr<TSearchResults>& AResults = {});

}  // namespace iw
