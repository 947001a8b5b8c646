// Opening and reading a file the user named, without ever waiting on it.
//
// A name in a folder may be a FIFO, a device or a socket, or a link to one. A
// plain open of a FIFO waits for a writer for good, and a read of /dev/zero never
// ends. So the file is opened with O_NONBLOCK (a FIFO opens at once), and the
// open descriptor itself is asked what it is (fstat: the link's target, with no
// gap between the test and the use); anything but a regular file is closed again.
//
// O_NONBLOCK stays on for the reads: a regular file on a disk reads as it would
// without it, while a kernel file that hands out data only as it comes (the
// system log /proc/kmsg, a trace pipe) answers at once with EAGAIN instead of
// holding the reader until something happens, which may be never. Such an
// answer is an error with its own reason (WouldWaitReason), not an end of file.
//
// A whole read of a large file is weighed first against the memory the
// process may still take (AvailableMemory), so that it is refused before it
// starts instead of running the machine out of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace iw {

// The descriptor of AFileName opened read-only (O_NONBLOCK kept, close on exec),
// or -1 with AReason saying why: the system's text ("No such file or
// directory"), or "it is not a regular file (a pipe)" and the like.
int OpenRegularFileForRead(const std::string& AFileName, std::string& AReason);

// Many kernel files say their size is 0 whatever they hold (/proc/self/environ,
// /proc/self/status), and a few hand out gigabytes (/proc/self/pagemap). So
// every reader takes such a file to its end, but TReadFile hands out no more
// than this of it: a read past it fails, with the reason "it is larger than 64
// MiB", when the file holds more.
inline constexpr uint64_t UnsizedFileBytes = 64 * 1024 * 1024;

// The reason given for a read that would have to wait for data.
inline constexpr const char* WouldWaitReason = "reading it would wait for data that may never come";

// One read of up to ACount bytes from a descriptor OpenRegularFileForRead gave,
// repeated when a signal cuts it short: the count read (0 at the end), or -1
// with AReason (WouldWaitReason for EAGAIN, else the system's text).
int64_t ReadFromRegularFile(int AFd, char* AData, size_t ACount, std::string& AReason);

// A regular file open for reading, closed with the object.
class TReadFile {
 public:
  TReadFile() = default;
  ~TReadFile();
  TReadFile(const TReadFile&) = delete;
  TReadFile& operator=(const TReadFile&) = delete;

  // False, with Reason() saying why, when AFileName is no regular file or cannot be opened.
  bool Open(const std::string& AFileName);
  // The size the file had when it was opened (0 for many kernel files, whatever they hold).
  uint64_t Size() const { return FSize; }
  // One read (see ReadFromRegularFile); -1: Reason() says why. A file is read
  // up to the size it had when opened, so that every reader of a file that grows
  // meanwhile (a log being written) takes the same bytes and knows their number
  // before it reads; a file whose size says 0, up to UnsizedFileBytes (see there).
  int64_t Read(char* AData, size_t ACount);
  // Reads until ACount bytes are in or the file ends: the count read, or -1.
  int64_t ReadUpTo(char* AData, size_t ACount);
  // Back to the first byte; false with Reason() when the system refuses.
  bool Rewind();
  const std::string& Reason() const { return FReason; }

 private:
  int FFd = -1;
  uint64_t FSize = 0;
  uint64_t FTaken = 0;  // bytes handed out since the open or the last rewind
  std::string FReason;
};

// The memory this process may still take, in bytes, for deciding before a
// large read whether what is read will fit: the least of
// - the system's MemAvailable (/proc/meminfo),
// - the room under the memory limit of the process's control group and of each
//   group above it: cgroup v2 memory.max less memory.current, v1
//   memory.limit_in_bytes (and the limit above it) less memory.usage_in_bytes,
//   in both without the file cache the group drops before it runs out,
// - the room under its address-space limit (RLIMIT_AS) less what it maps.
// UINT64_MAX when none of them can be read. Reads a few small kernel files.
uint64_t AvailableMemory();

// The pieces of AvailableMemory, on the texts of those files. UINT64_MAX where
// they set no bound (no MemAvailable line, "max" or a limit beyond any memory).
uint64_t MemAvailableOf(std::string_view AMeminfo);
// ALimit and AUsage: the texts of memory.max and memory.current (v2) or of
// memory.limit_in_bytes and memory.usage_in_bytes (v1); AStat: memory.stat.
uint64_t CgroupRoomOf(std::string_view ALimit, std::string_view AUsage, std::string_view AStat);

// Tests only: AvailableMemory answers ABytes (0 puts the system's answer back).
void SetAvailableMemoryForTests(uint64_t ABytes);

// Tests only: stands in for the system's read in ReadFromRegularFile, so that a
// test can make a regular file answer as a kernel file does (EAGAIN) or hold a
// reader up. Null puts the system's read back.
using TReadCall = ssize_t (*)(int AFd, void* AData, size_t ACount);
void SetReadCallForTests(TReadCall ACall);

}  // namespace iw
