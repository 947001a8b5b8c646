// Opening a regular file without waiting; see RegularFile.h.
#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace iw {

namespace {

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
    AReason = std::strerror(errno);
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
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace iw
