// The inotify folder watch; see DirWatcher.h.
#include "platform/DirWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace iw {
namespace {

constexpr uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// One read of the queue; inotify never splits a record.
constexpr std::int64_t kEventBufferBytes = 64 * 1024;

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

// The one inotify instance and worker of the process, alive while any watch is. A
// folder watched twice has one descriptor (the kernel's rule) with the union of the
// masks; each watch sorts out the records its filter asks for.
class TInotifyHub {
 public:
  // The hub, started when there is none; null (errno set) when the system refuses.
  static std::shared_ptr<TInotifyHub> Shared() {
    static std::mutex mutex;
    static std::weak_ptr<TInotifyHub> shared;
    std::lock_guard lock(mutex);
    if (std::shared_ptr<TInotifyHub> hub = shared.lock()) return hub;
    auto hub = std::make_shared<TInotifyHub>();
    if (hub->FNotify < 0 || hub->FWake < 0) return nullptr;
    hub->FThread = std::thread([raw = hub.get()] { raw->Execute(); });
    shared = hub;
    return hub;
  }

  TInotifyHub() {
    FNotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    const int error = errno;
    FWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (FNotify < 0) errno = error;
    if (FNotify < 0 || FWake < 0) {
      const int reason = errno;
      CloseFd(FNotify);
      CloseFd(FWake);
      errno = reason;
    }
  }

  ~TInotifyHub() {
    if (FThread.joinable()) {
      const uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = ::write(FWake, &one, sizeof one);
      if (FThread.get_id() == std::this_thread::get_id()) {
        FThread.detach();
      } else {
        FThread.join();
      }
    }
    CloseFd(FNotify);
    CloseFd(FWake);
  }

  bool OnWorker() const { return FThread.get_id() == std::this_thread::get_id(); }

  // Held while records are handed over and while watches are added or removed.
  std::mutex Mutex;

  // With Mutex held: the descriptor, or -1 with errno set.
  int AddWatch(TWFS* AOwner, const std::string& APath, uint32_t AMask) {
    const int watch = ::inotify_add_watch(FNotify, APath.c_str(), AMask | IN_MASK_ADD);
    if (watch < 0) return -1;
    std::vector<TWFS*>& owners = FOwners[watch];
    if (std::find(owners.begin(), owners.end(), AOwner) == owners.end()) owners.push_back(AOwner);
    if (std::find(FWatchers.begin(), FWatchers.end(), AOwner) == FWatchers.end()) FWatchers.push_back(AOwner);
    return watch;
  }

  // With Mutex held; the descriptor goes with its last watch.
  void RemoveWatch(TWFS* AOwner, int AWatch) {
    const auto owners = FOwners.find(AWatch);
    if (owners == FOwners.end()) return;
    std::erase(owners->second, AOwner);
    if (!owners->second.empty()) return;
    FOwners.erase(owners);
    ::inotify_rm_watch(FNotify, AWatch);
  }

  // With Mutex held: every descriptor of the watch; no record reaches it afterwards.
  void Forget(TWFS* AOwner) {
    for (const auto& [watch, folder] : AOwner->FWatches) RemoveWatch(AOwner, watch);
    AOwner->FWatches.clear();
    std::erase(FWatchers, AOwner);
  }

 private:
  void Execute() {
    std::vector<char> storage(static_cast<size_t>(kEventBufferBytes) + alignof(inotify_event));
    char* buffer = storage.data();
    while (reinterpret_cast<uintptr_t>(buffer) % alignof(inotify_event) != 0) ++buffer;
    pollfd fds[2] = {{FNotify, POLLIN, 0}, {FWake, POLLIN, 0}};
    for (;;) {
      const int ready = ::poll(fds, 2, -1);
      if (ready < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[1].revents != 0) break;
      if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) break;
      if (!(fds[0].revents & POLLIN)) continue;
      const ssize_t length = ::read(FNotify, buffer, static_cast<size_t>(kEventBufferBytes));
      if (length < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        break;
      }
      std::lock_guard lock(Mutex);
      Dispatch(buffer, static_cast<size_t>(length));
    }
    // The queue cannot be read any more: every watch has ended.
    std::lock_guard lock(Mutex);
    for (TWFS* owner : FWatchers) owner->FRunning = false;
  }

  void Dispatch(const char* ABuffer, size_t ALength) {
    for (size_t offset = 0; offset + sizeof(inotify_event) <= ALength;) {
      inotify_event event;
      std::memcpy(&event, ABuffer + offset, sizeof event);
      const char* name = ABuffer + offset + sizeof event;
      offset += sizeof event + event.len;
      // A copy: handling a record may add or remove descriptors.
      std::vector<TWFS*> owners;
      if (event.mask & IN_Q_OVERFLOW) {
        owners = FWatchers;
      } else if (const auto found = FOwners.find(event.wd); found != FOwners.end()) {
        owners = found->second;
      }
      for (TWFS* owner : owners) {
        if (!owner->FEnded && !owner->FStopping && !owner->HandleEvent(event, name)) owner->FEnded = true;
      }
      // The kernel has dropped the descriptor (its folder went, or it was removed).
      if (event.mask & IN_IGNORED) FOwners.erase(event.wd);
    }
    for (TWFS* owner : std::vector<TWFS*>(FWatchers)) {
      if (!owner->FPending.empty() && !owner->FStopping) {
        try {
          owner->FInfoCallback(std::move(owner->FPending));
        } catch (...) {
          // A failing receiver must not end the process; the next batch goes to it again.
        }
      }
      owner->FPending.clear();
      if (owner->FEnded || owner->FStopping) {
        Forget(owner);
        owner->FRunning = false;
      }
    }
  }

  int FNotify = -1;
  int FWake = -1;                             // tells the worker to end
  std::map<int, std::vector<TWFS*>> FOwners;  // descriptor → the watches using it
  std::vector<TWFS*> FWatchers;               // every watch with a descriptor
  std::thread FThread;
};

TWFS::TWFS(const std::string& AFolder, uint32_t AFilter, bool ASubTree, TInfoBatchCallback AInfoCallback)
    : FName(AFolder), FFilter(AFilter), FSubTree(ASubTree), FInfoCallback(std::move(AInfoCallback)) {
  if (FName.empty() || FName.back() != '/') FName += '/';
  if (AFolder.empty() || AFolder.find('\0') != std::string::npos)
    throw WFSError("Cannot watch the folder \"" + AFolder + "\": invalid folder name");
  FHub = TInotifyHub::Shared();
  if (!FHub) throw WFSError("Cannot watch the folder \"" + AFolder + "\": " + std::strerror(errno));
  std::lock_guard lock(FHub->Mutex);
  if (!AddWatch("")) {
    const std::string reason = std::strerror(errno);
    FHub->Forget(this);
    throw WFSError("Cannot watch the folder \"" + AFolder + "\": " + reason);
  }
  FRunning = true;
}

TWFS::~TWFS() {
  Stop();
  FHub.reset();  // the last watch ends the worker
}

void TWFS::Stop() {
  FStopping = true;
  // From the worker (a callback): the hub drops the watch once the call returns.
  if (!FHub || FHub->OnWorker()) return;
  std::lock_guard lock(FHub->Mutex);
  FHub->Forget(this);
  FRunning = false;
}

bool TWFS::AddWatch(const std::string& ARelative) {
  const uint32_t mask = InotifyMask(FFilter, FSubTree) | (ARelative.empty() ? 0 : IN_DONT_FOLLOW);
  const int root = FHub->AddWatch(this, FName + ARelative, mask);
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
      const int watch = FHub->AddWatch(this, FName + relative, mask | IN_DONT_FOLLOW);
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
      FHub->RemoveWatch(this, it->first);
      it = FWatches.erase(it);
    } else {
      ++it;
    }
  }
}

void TWFS::Emit(int32_t AAction, const std::string& AName, const std::string& AOld) {
  // A long write arrives as many write records for one name; one is enough.
  if (!FPending.empty() && AAction == waModified && FPending.back().FAction == waModified &&
      FPending.back().FNewFileName == AName)
    return;
  FPending.push_back(TInfoCallback{AAction, FName, AOld, AName});
}

bool TWFS::HandleEvent(const inotify_event& AEvent, const char* ARawName) {
  const inotify_event& event = AEvent;
  const char* rawName = ARawName;
  {
    if (event.mask & IN_Q_OVERFLOW) {
      Emit(waLost, std::string());
      return true;
    }
    if (event.wd == FRootWatch && (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))) {
      // The folder is gone or elsewhere: its names mean nothing now, and whatever
      // comes to its path later is not seen. The receiver hears of it.
      Emit(waLost, std::string());
      return false;
    }
    const auto watch = FWatches.find(event.wd);
    if (watch == FWatches.end()) return true;
    if (event.mask & IN_IGNORED) {
      FWatches.erase(watch);
      return true;
    }
    if (event.len == 0) return true;  // about a watched folder itself
    const std::string name = watch->second + std::string(rawName, ::strnlen(rawName, event.len));
    const bool isDir = (event.mask & IN_ISDIR) != 0;
    const bool names = (FFilter & (isDir ? wfDirName : wfFileName)) != 0;
    if (event.mask & IN_CREATE) {
      if (names) Emit(waAdded, name);
      if (isDir && FSubTree) AddWatch(name + '/');
    } else if (event.mask & IN_DELETE) {
      if (names) Emit(waRemoved, name);
    } else if (event.mask & IN_MOVED_FROM) {
      FOldCookie = event.cookie;
      FOldFileName = name;
      if (names) Emit(waRenamedOld, name);
      if (isDir && FSubTree) ForgetWatchesUnder(name + '/');
    } else if (event.mask & IN_MOVED_TO) {
      const bool paired = FOldCookie != 0 && event.cookie == FOldCookie;
      if (names) Emit(paired ? waRenamedNew : waAdded, name, paired ? FOldFileName : std::string());
      if (paired) FOldCookie = 0;
      if (!isDir && (FFilter & wfLastWrite)) Emit(waModified, name);
      if (isDir && FSubTree) AddWatch(name + '/');
    } else if (event.mask & IN_MODIFY) {
      if (!isDir && (FFilter & (wfSize | wfLastWrite))) Emit(waModified, name);
    } else if (event.mask & IN_CLOSE_WRITE) {
      if (FFilter & wfLastWrite) Emit(waModified, name);
    } else if (event.mask & IN_ATTRIB) {
      if (FFilter & (wfAttributes | wfSecurity)) Emit(waModified, name);
    } else if (event.mask & IN_ACCESS) {
      if (FFilter & wfLastAccess) Emit(waModified, name);
    }
  }
  return true;
}

}  // namespace iw
