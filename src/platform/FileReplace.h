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
};

// "user:group" by name, or by number where the system has no name.
std::string OwnerText(unsigned AOwner, unsigned AGroup);

// Writes ABytes as the whole contents of AFileName (see above). A new file gets
// ANewFileMode less the umask. With wsSync the bytes are on disk before it
// returns. Throws EFileError (TextFile.h) naming the file and the cause; a file
// that is not a regular file, or one that the user may not write, is refused.
TReplaceOutcome ReplaceFileBytes(const std::string& AFileName, std::string_view ABytes,
                                 TWriteSync ASync = TWriteSync::wsSync, unsigned ANewFileMode = 0666);

}  // namespace iw
