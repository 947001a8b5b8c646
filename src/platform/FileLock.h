// One program at a time for a read-change-write of a file shared by several
// instances (the plugins file, the settings file).
//
// Every instance locks the file's folder (flock on the folder itself). A save
// replaces the file, never its folder, and whoever may read the folder may lock
// it, so the instances of this machine all lock one thing, whatever each of them
// may open in it. (A lock file is no such thing: one left by another user, which
// this one may not open, once made instances lock different things, and both
// wrote.) A folder that cannot be opened is refused: nothing is written unlocked
// while another instance may be writing.
//
// A file in the program's own folder is also locked through its lock file
// "<name>.lock" there, when that can be opened: a folder lock holds on one machine
// only where the folder is on a network file system, a lock file's between the
// machines sharing it (and earlier versions lock only the lock file). It is made
// once and stays: removing it would let a waiter hold a lock on a file that has no
// name any more while a newcomer locks a new one. No lock file is made anywhere
// else, so a file the user keeps elsewhere gets nothing beside it.
//
// The locks go with the process: a program that dies frees them at once. On a file
// system that cannot lock, nothing is locked (no instance can lock there) and the
// file is written as it was before there were locks.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace iw {

// Called while another program holds the lock, in place of a pause of APause
// between two tries; false ends the wait without the lock. A window's waiter runs
// its event loop through the pause, so it stays live.
using TLockWaiter = std::function<bool(std::chrono::milliseconds APause)>;

class TFileLock {
 public:
  // Takes the lock of AFileName, waiting up to AWait for another program to let go
  // of it (through AWaiter when given, else by sleeping). AOwnFolder is the
  // program's own folder (see above). Throws EFileError (TextFile.h) naming the
  // file when the wait ends without the lock, and when the folder cannot be opened.
  TFileLock(const std::string& AFileName, const std::string& AOwnFolder, std::chrono::milliseconds AWait,
            const TLockWaiter& AWaiter = {});
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  // The lock file's name (beside AFileName, shortened where a long name needs it).
  static std::string LockFileName(const std::string& AFileName);

 private:
  void Release();

  int FFolderFd = -1;
  int FLockFileFd = -1;
};

}  // namespace iw
