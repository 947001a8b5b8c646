// Opening and reading a regular file without waiting; see RegularFile.h.
#include "platform/RegularFile.h"

#include "platform/TextFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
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
  // Up to the bound, then one read that tells whether the file ends there.
  if (unsized && FTaken < UnsizedFileBytes) ACount = std::min<uint64_t>(ACount, UnsizedFileBytes - FTaken);
  const int64_t n = ReadFromRegularFile(FFd, AData, ACount, FReason);
  if (n <= 0 || !unsized) return n;
  if (FTaken == UnsizedFileBytes) {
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

void SetReadCallForTests(TReadCall ACall) {
  GReadCall = ACall ? ACall : &::read;
}

}  // namespace iw
