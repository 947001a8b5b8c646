// Reading folders by their byte names: the search's folder walk and the folder
// tree's listings open and read every folder here, on threads of their own.
//
// A folder on a file system that does not answer (a network share gone away, a
// stopped FUSE server) holds opendir, readdir and stat for as long as it likes,
// possibly for good, and nothing can cut such a call short. So no part of the
// program waits for a thread that reads folders: a worker whose result is no
// longer wanted is cut off and left to end on its own (ProtoFilesTree.h).
#pragma once

#include <QByteArray>

#include <string>

#include <dirent.h>

namespace iw {

// One folder open for reading, closed with the object.
class TFolderReader {
 public:
  explicit TFolderReader(const std::string& AFolder);
  ~TFolderReader();
  TFolderReader(const TFolderReader&) = delete;
  TFolderReader& operator=(const TFolderReader&) = delete;

  // False when the folder could not be opened; Error() says why.
  bool IsOpen() const { return FDir != nullptr; }
  // The next entry other than "." and "..", valid until the next call; null at
  // the end or when reading fails (Error() is then not 0).
  const dirent* Next();
  // The errno of a failed open or read, else 0.
  int Error() const { return FError; }

 private:
  DIR* FDir = nullptr;
  int FError = 0;
};

// How long a file or a folder may keep a worker in one call before the program
// gives up on it as not answering (a hung network or FUSE mount), leaves the
// worker to end on its own and goes on without it.
inline constexpr int NoAnswerMs = 10000;

enum class TEntryKind { ekFolder, ekLinkToFolder, ekOther };

// What the entry APath (of type AType, as readdir gave it) is: a folder, a link
// to one, or anything else (a file, a link to one, a special file, a dangling
// link).
TEntryKind EntryKind(const std::string& APath, unsigned char AType);

// Whether a name's bytes survive QFile::decodeName and encodeName (on Linux:
// bytes that are UTF-8). Nothing in the program can open a name that does not.
bool NameSurvives(const QByteArray& ABytes);

// Tests only: stands in for the system's opendir in TFolderReader, so that a
// test can make a folder's open wait as on a file system that does not answer.
// Null puts the system's back.
using TOpenDirCall = DIR* (*)(const char* AName);
void SetOpenDirCallForTests(TOpenDirCall ACall);

}  // namespace iw
