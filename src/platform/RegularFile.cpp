// Opening and reading a regular file without waiting, and the memory a read may take; see RegularFile.h.
#include "platform/RegularFile.h"

#include "platform/TextFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace iw {

namespace {

std::atomic<TReadCall> GReadCall{&::read};

const char* KindOf(mode_t AMode) {
  if (S_ISDIR(AMode)) return "a folder";
  if (S_ISFIFO(AMode)) return "a pipe";
  if (S_ISSOCK(AMode)) return "a socket";
  if (S_ISCHR(AMode) || S_ISBLK(AMode)) return "a device";
  return "of an unknown kind";
}

}  // namespace

int OpenRegularFileForRead(const std::string& AFileName, std::string& AReason) {
  AReason.clear();
  const int fd = ::open(AFileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    struct stat st {};
    // A socket cannot be opened at all ("No such device or address"): named as what it is.
    AReason = error == ENXIO && ::stat(AFileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode)
                  ? std::string("it is not a regular file (") + KindOf(st.st_mode) + ")"
                  : std::strerror(error);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    AReason = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    AReason = std::string("it is not a regular file (") + KindOf(st.st_mode) + ")";
    ::close(fd);
    return -1;
  }
  return fd;
}

int64_t ReadFromRegularFile(int AFd, char* AData, size_t ACount, std::string& AReason) {
  const TReadCall read = GReadCall.load();
  for (;;) {
    const ssize_t n = read(AFd, AData, ACount);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    AReason = (errno == EAGAIN || errno == EWOULDBLOCK) ? WouldWaitReason : std::strerror(errno);
    return -1;
  }
}

TReadFile::~TReadFile() {
  if (FFd >= 0) ::close(FFd);
}

bool TReadFile::Open(const std::string& AFileName) {
  if (FFd >= 0) ::close(FFd);
  FSize = 0;
  FTaken = 0;
  FFd = OpenRegularFileForRead(AFileName, FReason);
  if (FFd < 0) return false;
  struct stat st {};
  if (::fstat(FFd, &st) == 0 && st.st_size > 0) FSize = static_cast<uint64_t>(st.st_size);
  return true;
}

int64_t TReadFile::Read(char* AData, size_t ACount) {
  const bool unsized = FSize == 0;
  if (!unsized) {
    // What grows after the open (a log being written) is not read.
    ACount = std::min<uint64_t>(ACount, FSize - std::min(FTaken, FSize));
    if (ACount == 0) return 0;
  } else if (FTaken < UnsizedFileBytes) {
    // Up to the bound, then one read that tells whether the file ends there.
    ACount = std::min<uint64_t>(ACount, UnsizedFileBytes - FTaken);
  }
  const int64_t n = ReadFromRegularFile(FFd, AData, ACount, FReason);
  if (n <= 0) return n;
  if (unsized && FTaken == UnsizedFileBytes) {
    FReason = "it is larger than " + SizeText(UnsizedFileBytes);
    return -1;
  }
  FTaken += static_cast<uint64_t>(n);
  return n;
}

int64_t TReadFile::ReadUpTo(char* AData, size_t ACount) {
  size_t total = 0;
  while (total < ACount) {
    const int64_t n = Read(AData + total, ACount - total);
    if (n < 0) return -1;
    if (n == 0) break;
    total += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(total);
}

bool TReadFile::Rewind() {
  FTaken = 0;
  if (::lseek(FFd, 0, SEEK_SET) == 0) return true;
  FReason = std::strerror(errno);
  return false;
}

// ---- memory available ---------------------------------------------------------

namespace {

constexpr uint64_t NoBound = std::numeric_limits<uint64_t>::max();
// A limit at or above this is no limit (cgroup v1 writes "no limit" as the
// largest page-aligned 63-bit number).
constexpr uint64_t NoLimitFrom = uint64_t{1} << 60;

std::atomic<uint64_t> GAvailableForTests{0};

// A small kernel file's text, or empty when it cannot be read.
std::string ReadSmallFile(const std::string& AFileName) {
  const int fd = ::open(AFileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || text.size() > 65536) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

bool ParseNumber(std::string_view AText, uint64_t& AValue) {
  const size_t start = AText.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  AText.remove_prefix(start);
  const auto [end, error] = std::from_chars(AText.data(), AText.data() + AText.size(), AValue);
  return error == std::errc() && end != AText.data();
}

// The number after AKey at the start of a line ("MemAvailable:  123 kB", "inactive_file 4096").
bool ValueOf(std::string_view AText, std::string_view AKey, uint64_t& AValue) {
  for (size_t at = 0; at < AText.size();) {
    const size_t end = std::min(AText.find('\n', at), AText.size());
    const std::string_view line = AText.substr(at, end - at);
    if (line.starts_with(AKey) && line.size() > AKey.size() &&
        (line[AKey.size()] == ' ' || line[AKey.size()] == ':'))
      return ParseNumber(line.substr(AKey.size() + 1), AValue);
    at = end + 1;
  }
  return false;
}

bool Exists(const std::string& APath) {
  struct stat st {};
  return ::stat(APath.c_str(), &st) == 0;
}

// The least room under the limits of the process's control groups.
uint64_t CgroupRoom() {
  const std::string groups = ReadSmallFile("/proc/self/cgroup");
  uint64_t room = NoBound;
  for (size_t at = 0; at < groups.size();) {
    const size_t end = std::min(groups.find('\n', at), groups.size());
    const std::string_view line = std::string_view(groups).substr(at, end - at);
    at = end + 1;
    const size_t colon1 = line.find(':'), colon2 = line.find(':', colon1 + 1);
    if (colon1 == std::string_view::npos || colon2 == std::string_view::npos) continue;
    const std::string_view controllers = line.substr(colon1 + 1, colon2 - colon1 - 1);
    const std::string path(line.substr(colon2 + 1));
    if (line.substr(0, colon1) == "0" && controllers.empty()) {
      // v2: this group and each one above it may have its own limit.
      const std::string base =
          Exists("/sys/fs/cgroup/cgroup.controllers") ? "/sys/fs/cgroup" : "/sys/fs/cgroup/unified";
      std::string dir =
          Exists(base + path) ? base + path : base;  // a group namespace shows its own as the root
      for (;;) {
        if (Exists(dir + "/memory.max")) {
          room = std::min(
              room, CgroupRoomOf(ReadSmallFile(dir + "/memory.max"), ReadSmallFile(dir + "/memory.current"),
                                 ReadSmallFile(dir + "/memory.stat")));
        }
        if (dir.size() <= base.size()) break;
        dir.erase(dir.rfind('/'));
      }
    } else if (("," + std::string(controllers) + ",").find(",memory,") != std::string::npos) {
      // v1: memory.stat carries the least limit of the groups above.
      const std::string base = "/sys/fs/cgroup/memory";
      const std::string dir = Exists(base + path) ? base + path : base;
      room = std::min(room, CgroupRoomOf(ReadSmallFile(dir + "/memory.limit_in_bytes"),
                                         ReadSmallFile(dir + "/memory.usage_in_bytes"),
                                         ReadSmallFile(dir + "/memory.stat")));
    }
  }
  return room;
}

// The room under RLIMIT_AS: the limit less the size of what the process maps.
uint64_t AddressSpaceRoom() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return NoBound;
  uint64_t pages = 0;
  if (!ParseNumber(ReadSmallFile("/proc/self/statm"), pages)) return NoBound;
  const uint64_t mapped = pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  return limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
}

}  // namespace

uint64_t MemAvailableOf(std::string_view AMeminfo) {
  uint64_t kib = 0;
  return ValueOf(AMeminfo, "MemAvailable", kib) ? kib * 1024 : NoBound;
}

uint64_t CgroupRoomOf(std::string_view ALimit, std::string_view AUsage, std::string_view AStat) {
  uint64_t limit = NoBound, above = NoBound;
  if (!ParseNumber(ALimit, limit)) limit = NoBound;  // "max"
  if (ValueOf(AStat, "hierarchical_memory_limit", above)) limit = std::min(limit, above);
  if (limit >= NoLimitFrom) return NoBound;
  uint64_t usage = 0, cache = 0;
  ParseNumber(AUsage, usage);
  // File cache the group drops before it runs out of room (v1 counts it over the hierarchy).
  if (!ValueOf(AStat, "total_inactive_file", cache)) ValueOf(AStat, "inactive_file", cache);
  const uint64_t used = usage - std::min(cache, usage);
  return limit > used ? limit - used : 0;
}

uint64_t AvailableMemory() {
  if (const uint64_t forced = GAvailableForTests.load(); forced != 0) return forced;
  return std::min({MemAvailableOf(ReadSmallFile("/proc/meminfo")), CgroupRoom(), AddressSpaceRoom()});
}

void SetAvailableMemoryForTests(uint64_t ABytes) {
  GAvailableForTests = ABytes;
}

void SetReadCallForTests(TReadCall ACall) {
  GReadCall = ACall ? ACall : &::read;
}

}  // namespace iw
