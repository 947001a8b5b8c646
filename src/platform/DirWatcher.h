// A folder watch on inotify: one folder (optionally with its sub-folders), and change
// records handed to a callback in batches.
//
// Every watch of the process shares one inotify instance and one worker thread that
// blocks on it: the system grants each user few instances (128 by default, shared by
// every program he runs), and a thread per folder would cost more than its records.
//
// Arming happens in the constructor, on the caller's thread: a change made after the
// constructor has returned is always reported, and a folder that cannot be watched
// is known at once (WFSError). The callback runs on the worker thread, one call per
// read of the inotify queue that holds records of its folder; it must not block for
// long and must not stop or destroy any watch. Stop (and the destructor) waits for a
// call under way to end: once it returns, the callback is never called again, so the
// callback may capture objects that live exactly as long as the watch.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct inotify_event;

namespace iw {

class TInotifyHub;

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
  // Arms the watch on AFolder (the shared worker starts with the first watch). Throws WFSError.
  TWFS(const std::string& AFolder, uint32_t AFilter, bool ASubTree, TInfoBatchCallback AInfoCallback);
  ~TWFS();
  TWFS(const TWFS&) = delete;
  TWFS& operator=(const TWFS&) = delete;

  // Ends the watch; no callback runs after this returns. Idempotent.
  void Stop();
  // False once stopped, or when the watched folder itself was removed, renamed or
  // unmounted (its names no longer mean what they did), or reading failed.
  bool Running() const { return FRunning.load(); }
  // The watched folder with a trailing "/".
  const std::string& Name() const { return FName; }

 private:
  friend class TInotifyHub;
  // Adds a watch on the folder ARelative (relative to FName; "" for the folder
  // itself), and on its sub-folders when FSubTree. False when it cannot be added.
  // These and HandleEvent run with the hub's lock held.
  bool AddWatch(const std::string& ARelative);
  void ForgetWatchesUnder(const std::string& ARelative);
  // Turns one record of the queue into records of FPending; false when the watch has ended.
  bool HandleEvent(const inotify_event& AEvent, const char* AName);
  void Emit(int32_t AAction, const std::string& AName, const std::string& AOld = {});

  std::string FName;
  uint32_t FFilter;
  bool FSubTree;
  TInfoBatchCallback FInfoCallback;
  std::shared_ptr<TInotifyHub> FHub;
  int FRootWatch = -1;
  std::map<int, std::string> FWatches;  // watch descriptor → folder relative to FName ("" or "sub/")
  uint32_t FOldCookie = 0;              // the last renamed-from record, for the renamed-to one
  std::string FOldFileName;
  TInfoBatch FPending;  // records of the read being handled
  bool FEnded = false;  // the folder went: the hub drops the watch after handing FPending over
  std::atomic<bool> FRunning{false};
  std::atomic<bool> FStopping{false};
};

}  // namespace iw
