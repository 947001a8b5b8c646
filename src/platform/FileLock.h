// One program at a time for a read-change-write of a file shared by several
// instances (the plugins file, the settings file).
//
// The lock is an flock(2) on a lock file beside the file, "<name>.lock", which is
// made once and stays: removing it would let a waiter hold a lock on a file that
// has no name any more while a newcomer locks a new one. flock locks hold between
// processes of this machine and, on NFS, of the machines sharing the folder; they
// go with the process, so a program that dies frees the file at once.
//
// Where the lock file cannot be made (a read-only folder) the file itself is
// locked: no instance can replace it by a new file there either, so all of them
// write it in place and lock the same file. Without either (a read-only folder
// and no file) nothing can be written, and nothing is locked; nor is anything on
// a file system that cannot lock.
#pragma once

#include <chrono>
#include <string>

namespace iw {

class TFileLock {
 public:
  // Takes the lock of AFileName, waiting up to AWait for another program to let
  // go of it. Throws EFileError (TextFile.h) naming the file when the wait ends
  // without it, or when something else stands under the lock file's name.
  TFileLock(const std::string& AFileName, std::chrono::milliseconds AWait);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  // The lock file's name (beside AFileName, shortened where a long name needs it).
  static std::string LockFileName(const std::string& AFileName);

 private:
  int FFd = -1;
};

}  // namespace iw
