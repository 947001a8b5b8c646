// Writing a whole file's new contents so that it stays the same file.
//
// A file is more than its bytes: it has an owner, a group, a mode, perhaps other
// hard links, perhaps a symbolic link that names it. The usual safe save (write a
// temporary file, rename it over the old one) keeps none of that unless the new
// file can be given the old one's owner, group and mode. So:
// - a symbolic link is followed: its target is written and the link stays a link;
// - a file with one link whose owner, group and mode the temporary file takes
//   (fchown/fchmod succeed) is replaced by rename, so a failure at any step leaves
//   the old file untouched;
// - any other file (more than one link, another owner that cannot be given, a
//   folder where no temporary file can be made, a disk without room for a
//   second copy) is written in place: its old
//   bytes go to a backup copy beside it (and stay in memory), space for the new
//   bytes is reserved first, the new bytes are written over the old ones, and on
//   any failure the old bytes are written back. The backup is removed only after
//   success; it stays (and the error names it) only when even the way back fails.
// A failed write therefore leaves the old text or the new one, never less.
//
// Copies of the file (the temporary file, the backup, copies kept by callers:
// WriteNewFile) are at no moment readable by more people than the file: the
// temporary file is made readable by the saver only and takes the file's owner,
// group and mode before a byte is written; a backup or kept copy takes the
// file's owner and group where the saver may give them and its read and write
// bits, and its group's bits only with its group (CopyMode).
//
// The mode is set again after the last write on both ways: the system clears the
// set-user-ID and set-group-ID bits when a user without the right to keep them
// writes a file. Only the owner may set them again, and the set-group-ID bit only
// as a member of the file's group; a save that could not keep a bit reports it
// (TReplaceOutcome::ModeBitsLost). A file that had to take a new owner or group
// (a running program of another user's) never takes these bits: they would make
// the program run as the one who saved it.
//
// Names made beside the file (the temporary file, the backup) always fit the
// folder: a long name is shortened for them, never inside a UTF-8 character.
// The temporary file has no name at all while it is written where the file
// system allows (O_TMPFILE). It gets one, "<name>.iwtmp.<pid>.<n>", only for
// the moment between linking it and the rename that puts it in the file's
// place, as the system has no call that puts a file without a name in the
// place of another: a save killed in that moment (or a machine down before the
// rename reached the disk) leaves that name, holding the whole new text; a
// save killed at any other moment leaves nothing. Where the file system makes
// no unnamed files, the temporary file has that name from the start and is
// held locked (flock) while open. The first save in a folder in a run removes
// such files when they are provably leftovers of ours: a name only we make
// (<n> ends in a check of the name), a regular file of this user with one
// link, unchanged for ten minutes (a save in progress, perhaps another
// machine's, writes its file), and held by nobody: no flock, no record lock,
// open or mapped by no process that /proc shows. PIDs are not asked: they are
// reused, and another machine may share the folder. Anything else stays. The
// backup of a write in place, "<name>.iwbak.<pid>.<n>", is never removed so:
// after a save cut short while it overwrote the file, it is the one whole copy
// of the old text.
#pragma once

#include <string>
#include <string_view>

namespace iw {

enum class TWriteSync { wsSync, wsNoSync };

struct TReplaceOutcome {
  bool InPlace = false;       // the existing file was written in place
  bool OwnerChanged = false;  // the file now has another owner or group than before
  // User and group ids before and after; set when OwnerChanged.
  unsigned OldOwner = 0, OldGroup = 0, NewOwner = 0, NewGroup = 0;
  // Set-user-ID and set-group-ID bits of the old mode that the system cleared
  // and this user may not set again, or that a new owner or group did not take
  // (07777 bits; 0 when the mode was kept).
  unsigned ModeBitsLost = 0;
};

// "user:group" by name, or by number where the system has no name.
std::string OwnerText(unsigned AOwner, unsigned AGroup);

// Writes ABytes as the whole contents of AFileName (see above). A new file gets
// ANewFileMode less the umask. With wsSync the bytes are on disk before it
// returns. Throws EFileError (TextFile.h) naming the file and the cause; a file
// that is not a regular file, or one that the user may not write, is refused.
TReplaceOutcome ReplaceFileBytes(const std::string& AFileName, std::string_view ABytes,
                                 TWriteSync ASync = TWriteSync::wsSync, unsigned ANewFileMode = 0666);

// Writes ABytes to a file this call makes under AFileName (on disk when it
// returns), a copy kept of the file ACopyOf (its text, or what was to be written
// to it). The copy takes that file's owner and group where this process may give
// them, and its read and write bits (CopyMode), before a byte is written, and is
// at no moment readable by more than that file; where ACopyOf cannot be looked
// at, by this user only. False, with nothing written, when something stands
// under the name already (a file, a link to elsewhere). Throws EFileError for
// any other failure, leaving no file.
bool WriteNewFile(const std::string& AFileName, std::string_view ABytes, const std::string& ACopyOf);

// The permission bits of a copy of a file of mode AMode (its read and write
// bits: a copy is no program and takes no set-id bits). A copy in another group
// than the file's (ASameGroup false: one the copy could not be given) gives its
// group no more than the file gives everybody.
unsigned CopyMode(unsigned AMode, bool ASameGroup);

// A name that a save gives its new file beside AFileName (a new one at every
// call), as a save cut short may leave it.
std::string TemporaryNameBeside(const std::string& AFileName);

// A name beside AFileName, in its folder: its last part followed by ASuffix,
// where that part is first cut (never inside a UTF-8 character) so that the
// whole, with AReserve bytes more, fits the longest name the folder takes.
std::string NameBeside(const std::string& AFileName, std::string_view ASuffix, size_t AReserve = 0);
// The longest prefix of AName of at most AMax bytes that does not end inside a
// UTF-8 character.
std::string_view CutName(std::string_view AName, size_t AMax);
// The longest name (in bytes) that the folder AFolder takes.
size_t LongestName(const std::string& AFolder);

}  // namespace iw
