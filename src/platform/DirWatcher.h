// A folder watch on inotify: one folder (optionally with its sub-folders), a worker
// thread that blocks on the inotify descriptor and an eventfd, and change records
// handed to a callback in batches.
//
// Arming happens in the constructor, on the caller's thread: a change made after the
// constructor has returned is always reported, and a folder that cannot be watched
// is known at once (WFSError). The callback runs on the worker thread, one call per
// read of the inotify queue; it must not block for long and must not destroy the
// watch. Stop (and the destructor) wakes the worker and joins it: once it returns,
// the callback is never called again, so the callback may capture objects that live
// exactly as long as the watch.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace iw {

// Notify filter bits (the kinds of change a watch reports).
enum : uint32_t {
  wfFileName = 0x1,     // files added, removed, renamed
  wfDirName = 0x2,      // folders added, removed, renamed
  wfAttributes = 0x4,   // attributes changed: modified
  wfSize = 0x8,         // contents written: modified
  wfLastWrite = 0x10,   // contents written or replaced: modified
  wfLastAccess = 0x20,  // read: modified
  wfSecurity = 0x100,   // permissions or owner changed: modified
};

// Record actions.
enum : int32_t {
  waLost = 0,  // changes were not seen: the system dropped some (queue overflow), or the
               // watch ended (the folder went); no name
  waAdded = 1,
  waRemoved = 2,
  waModified = 3,
  waRenamedOld = 4,  // renamed: the old name
  waRenamedNew = 5,  // renamed: the new name; FOldFileName holds the old one
};

// One change record. Names are the file system's bytes (UTF-8 in practice), exactly
// as the system gives them: Linux names may begin or end with blanks.
struct TInfoCallback {
  int32_t FAction = waLost;
  std::string FDrive;        // the watched folder with a trailing "/"
  std::string FOldFileName;  // for waRenamedNew: the name it had before
  std::string FNewFileName;  // the name, relative to the watched folder
};

using TInfoBatch = std::vector<TInfoCallback>;
using TInfoBatchCallback = std::function<void(TInfoBatch&& ABatch)>;

// The folder cannot be watched; the message names it and gives the system's reason.
class WFSError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What "modified" means under wfLastWrite on Linux: a write to the file, and also a
// file moved onto the name (how most programs, this one included, save: write a
// temporary file, then rename it over the document).
class TWFS {
 public:
  // Arms the watch on AFolder and starts the worker. Throws WFSError.
  TWFS(const std::string& AFolder, uint32_t AFilter, bool ASubTree, TInfoBatchCallback AInfoCallback);
  ~TWFS();
  TWFS(const TWFS&) = delete;
  TWFS& operator=(const TWFS&) = delete;

  // Wakes the worker and joins it; no callback runs after this returns. Idempotent.
  void Stop();
  // False once stopped, or when the watched folder itself was removed, renamed or
  // unmounted (its names no longer mean what they did), or reading failed.
  bool Running() const { return FRunning.load(); }
  // The watched folder with a trailing "/".
  const std::string& Name() const { return FName; }

 private:
  void Execute();
  // Adds a watch on the folder ARelative (relative to FName; "" for the folder
  // itself), and on its sub-folders when FSubTree. False when it cannot be added.
  bool AddWatch(const std::string& ARelative);
  void ForgetWatchesUnder(const std::string& ARelative);
  // Turns one read of the queue into records; false when the watch has ended.
  bool HandleChanges(const char* ABuffer, size_t ALength, TInfoBatch& ABatch);
  void Emit(TInfoBatch& ABatch, int32_t AAction, const std::string& AName, const std::string& AOld = {});

  std::string FName;
  uint32_t FFilter;
  bool FSubTree;
  TInfoBatchCallback FInfoCallback;
  int FNotify = -1;  // the inotify descriptor
  int FWake = -1;    // the eventfd that tells the worker to stop
  int FRootWatch = -1;
  std::map<int, std::string> FWatches;  // watch descriptor → folder relative to FName ("" or "sub/")
  uint32_t FOldCookie = 0;              // the last renamed-from record, for the renamed-to one
  std::string FOldFileName;
  std::atomic<bool> FRunning{false};
  std::atomic<bool> FStopping{false};
  std::thread FThread;
};

}  // namespace iw
