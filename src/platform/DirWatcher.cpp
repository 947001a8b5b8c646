// The inotify folder watch; see DirWatcher.h.
#include "platform/DirWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace iw {
namespace {

constexpr uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

uint32_t InotifyMask(uint32_t AFilter, bool ASubTree) {
  uint32_t mask = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  if (AFilter & (wfFileName | wfDirName)) mask |= kNameEvents;
  if (ASubTree) mask |= kNameEvents;  // keeps the sub-folder watches in step
  if (AFilter & (wfAttributes | wfSecurity)) mask |= IN_ATTRIB;
  if (AFilter & wfSize) mask |= IN_MODIFY;
  if (AFilter & wfLastWrite) mask |= IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO;
  if (AFilter & wfLastAccess) mask |= IN_ACCESS;
  return mask;
}

void CloseFd(int& AFd) {
  if (AFd >= 0) ::close(AFd);
  AFd = -1;
}

}  // namespace

TWFS::TWFS(const std::string& AFolder, uint32_t AFilter, bool ASubTree, TInfoBatchCallback AInfoCallback)
    : FName(AFolder), FFilter(AFilter), FSubTree(ASubTree), FInfoCallback(std::move(AInfoCallback)) {
  if (FName.empty() || FName.back() != '/') FName += '/';
  if (AFolder.empty() || AFolder.find('\0') != std::string::npos)
    throw WFSError("Cannot watch the folder \"" + AFolder + "\": invalid folder name");
  FNotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  FWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (FNotify < 0 || FWake < 0 || !AddWatch("")) {
    const std::string reason = std::strerror(errno);
    CloseFd(FNotify);
    CloseFd(FWake);
    throw WFSError("Cannot watch the folder \"" + AFolder + "\": " + reason);
  }
  FRunning = true;
  FThread = std::thread([this] { Execute(); });
}

TWFS::~TWFS() {
  Stop();
  CloseFd(FNotify);
  CloseFd(FWake);
}

void TWFS::Stop() {
  FStopping = true;
  if (!FThread.joinable() || FThread.get_id() == std::this_thread::get_id()) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(FWake, &one, sizeof one);
  FThread.join();
  FRunning = false;
}

bool TWFS::AddWatch(const std::string& ARelative) {
  const uint32_t mask = InotifyMask(FFilter, FSubTree) | (ARelative.empty() ? 0 : IN_DONT_FOLLOW);
  const int root = ::inotify_add_watch(FNotify, (FName + ARelative).c_str(), mask);
  if (root < 0) return false;
  if (ARelative.empty()) FRootWatch = root;
  FWatches[root] = ARelative;
  if (!FSubTree) return true;
  // Sub-folders with an explicit stack; symbolic links to folders are not followed.
  std::vector<std::string> pending{ARelative};
  while (!pending.empty()) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    std::error_code error;
    for (std::filesystem::directory_iterator it(FName + folder, error), end; !error && it != end;
         it.increment(error)) {
      if (!it->is_directory(error) || it->is_symlink(error)) continue;
      const std::string relative = folder + it->path().filename().string() + '/';
      const int watch = ::inotify_add_watch(FNotify, (FName + relative).c_str(), mask | IN_DONT_FOLLOW);
      if (watch < 0) continue;
      FWatches[watch] = relative;
      pending.push_back(relative);
    }
  }
  return true;
}

void TWFS::ForgetWatchesUnder(const std::string& ARelative) {
  for (auto it = FWatches.begin(); it != FWatches.end();) {
    if (it->first != FRootWatch && it->second.compare(0, ARelative.size(), ARelative) == 0) {
      ::inotify_rm_watch(FNotify, it->first);
      it = FWatches.erase(it);
    } else {
      ++it;
    }
  }
}

void TWFS::Execute() {
  // Room for many records per read; inotify never splits a record.
  alignas(inotify_event) char buffer[64 * 1024];
  pollfd fds[2] = {{FNotify, POLLIN, 0}, {FWake, POLLIN, 0}};
  while (!FStopping) {
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) break;
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) break;
    if (!(fds[0].revents & POLLIN)) continue;
    const ssize_t length = ::read(FNotify, buffer, sizeof buffer);
    if (length < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      break;
    }
    TInfoBatch batch;
    const bool alive = HandleChanges(buffer, static_cast<size_t>(length), batch);
    if (!batch.empty() && !FStopping) {
      try {
        FInfoCallback(std::move(batch));
      } catch (...) {
        // A failing receiver must not end the process; the next batch goes to it again.
      }
    }
    if (!alive) break;
  }
  FRunning = false;
}

void TWFS::Emit(TInfoBatch& ABatch, int32_t AAction, const std::string& AName, const std::string& AOld) {
  // A long write arrives as many write records for one name; one is enough.
  if (!ABatch.empty() && AAction == waModified && ABatch.back().FAction == waModified &&
      ABatch.back().FNewFileName == AName)
    return;
  ABatch.push_back(TInfoCallback{AAction, FName, AOld, AName});
}

bool TWFS::HandleChanges(const char* ABuffer, size_t ALength, TInfoBatch& ABatch) {
  for (size_t offset = 0; offset + sizeof(inotify_event) <= ALength && !FStopping;) {
    inotify_event event;
    std::memcpy(&event, ABuffer + offset, sizeof event);
    const char* rawName = ABuffer + offset + sizeof event;
    offset += sizeof event + event.len;
    if (event.mask & IN_Q_OVERFLOW) {
      Emit(ABatch, waLost, std::string());
      continue;
    }
    if (event.wd == FRootWatch && (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))) {
      // The folder is gone or elsewhere: its names mean nothing now, and whatever
      // comes to its path later is not seen. The receiver hears of it.
      Emit(ABatch, waLost, std::string());
      return false;
    }
    const auto watch = FWatches.find(event.wd);
    if (watch == FWatches.end()) continue;
    if (event.mask & IN_IGNORED) {
      FWatches.erase(watch);
      continue;
    }
    if (event.len == 0) continue;  // about a watched folder itself
    const std::string name = watch->second + std::string(rawName, ::strnlen(rawName, event.len));
    const bool isDir = (event.mask & IN_ISDIR) != 0;
    const bool names = (FFilter & (isDir ? wfDirName : wfFileName)) != 0;
    if (event.mask & IN_CREATE) {
      if (names) Emit(ABatch, waAdded, name);
      if (isDir && FSubTree) AddWatch(name + '/');
    } else if (event.mask & IN_DELETE) {
      if (names) Emit(ABatch, waRemoved, name);
    } else if (event.mask & IN_MOVED_FROM) {
      FOldCookie = event.cookie;
      FOldFileName = name;
      if (names) Emit(ABatch, waRenamedOld, name);
      if (isDir && FSubTree) ForgetWatchesUnder(name + '/');
    } else if (event.mask & IN_MOVED_TO) {
      const bool paired = FOldCookie != 0 && event.cookie == FOldCookie;
      if (names) Emit(ABatch, paired ? waRenamedNew : waAdded, name, paired ? FOldFileName : std::string());
      if (paired) FOldCookie = 0;
      if (!isDir && (FFilter & wfLastWrite)) Emit(ABatch, waModified, name);
      if (isDir && FSubTree) AddWatch(name + '/');
    } else if (event.mask & IN_MODIFY) {
      if (!isDir && (FFilter & (wfSize | wfLastWrite))) Emit(ABatch, waModified, name);
    } else if (event.mask & IN_CLOSE_WRITE) {
      if (FFilter & wfLastWrite) Emit(ABatch, waModified, name);
    } else if (event.mask & IN_ATTRIB) {
      if (FFilter & (wfAttributes | wfSecurity)) Emit(ABatch, waModified, name);
    } else if (event.mask & IN_ACCESS) {
      if (FFilter & wfLastAccess) Emit(ABatch, waModified, name);
    }
  }
  return true;
}

}  // namespace iw
