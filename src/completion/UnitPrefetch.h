// TUnitPrefetch: loads used units on a few worker threads ahead of the loader
// thread, which still registers them one at a time in its own order (so the
// scope is built in the same order as without it). Reading a unit (finding its
// file, parsing it or reading its cache file) is most of a first answer and
// needs no lock; registering is cheap. The cold first answer in propedits.pp
// (about 150 used units from source) went from 709 ms to 226 with three
// workers; in synedittextbuffer.pp from about 200 to 110 ms with six rather
// than three (tools/complete/lazarus_set.sh's folders, single runs on a busy
// machine).
//
// Names are keyed ignoring ASCII case. Each name is produced at most once per
// generation; Clear starts a new generation (a new search path or platform):
// results of the old one are dropped, also those still being produced.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "completion/UnitNames.h"
#include "pascal/ParserStack.h"

namespace iw::completion {

template <typename TResult>
class TUnitPrefetch {
 public:
  using TProduce = std::function<TResult(const std::string& AName)>;

  TUnitPrefetch(size_t AWorkers, TProduce AProduce) : FWorkers(AWorkers), FProduce(std::move(AProduce)) {}
  TUnitPrefetch(const TUnitPrefetch&) = delete;
  TUnitPrefetch& operator=(const TUnitPrefetch&) = delete;
  ~TUnitPrefetch() { Stop(); }

  // Asks the workers to end after the units they are reading, and returns at
  // once; nothing is produced afterwards.
  void RequestStop() {
    {
      std::lock_guard lock(FLock);
      FStopped = true;
    }
    FChanged.notify_all();
  }

  // RequestStop, then waits for the workers to end.
  void Stop() {
    RequestStop();
    for (pascal::TParserStackThread& thread : FThreads)
      if (thread.joinable()) thread.join();
  }

  // Queues, in order, the names not seen in this generation; the workers start
  // with the first names ever queued.
  void Add(const std::vector<std::string>& ANames) {
    {
      std::lock_guard lock(FLock);
      if (FStopped) return;
      for (const std::string& name : ANames)
        if (FSeen.insert(NameKey(name)).second) FQueue.push_back(name);
      while (FThreads.size() < FWorkers && !FQueue.empty()) FThreads.emplace_back([this] { Work(); });
    }
    FChanged.notify_all();
  }

  // AName's result: one produced already, or being produced (waited for), or
  // produced here when it was still queued or never queued; after Stop, an
  // empty result unless one was done.
  TResult Take(const std::string& AName) {
    const std::string key = NameKey(AName);
    std::unique_lock lock(FLock);
    FSeen.insert(key);
    for (;;) {
      if (const auto done = FDone.find(key); done != FDone.end()) {
        TResult result = std::move(done->second);
        FDone.erase(done);
        return result;
      }
      if (FStopped) return TResult{};
      if (!FRunning.contains(key)) break;
      FChanged.wait(lock);
    }
    // Queued (taken out of the queue) or never queued: read here.
    for (auto it = FQueue.begin(); it != FQueue.end(); ++it)
      if (NameKey(*it) == key) {
        FQueue.erase(it);
        break;
      }
    lock.unlock();
    return FProduce(AName);
  }

  // A new generation: queued and finished results are dropped, running ones
  // are dropped when they end, and every name may be queued again.
  void Clear() {
    std::lock_guard lock(FLock);
    ++FGeneration;
    FQueue.clear();
    FDone.clear();
    FSeen.clear();
  }

 private:
  void Work() {
    std::unique_lock lock(FLock);
    for (;;) {
      FChanged.wait(lock, [this] { return FStopped || !FQueue.empty(); });
      if (FStopped) return;
      const std::string name = std::move(FQueue.front());
      FQueue.pop_front();
      const std::string key = NameKey(name);
      const unsigned generation = FGeneration;
      FRunning.insert(key);
      lock.unlock();
      std::optional<TResult> result;
      try {
        result.emplace(FProduce(name));
      } catch (...) {
        // the loader reads it again itself and reports what goes wrong
      }
      lock.lock();
      FRunning.erase(key);
      if (result && generation == FGeneration && !FStopped) FDone.emplace(key, std::move(*result));
      FChanged.notify_all();
    }
  }

  const size_t FWorkers;
  const TProduce FProduce;
  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<std::string> FQueue;
  std::unordered_set<std::string> FSeen;     // keys queued, running, done or taken
  std::unordered_set<std::string> FRunning;  // keys being produced by a worker
  std::unordered_map<std::string, TResult> FDone;
  unsigned FGeneration = 0;
  bool FStopped = false;
  // Each worker parses unit after unit on its own parser stack, not on a new
  // thread per parse (pascal/ParserStack.h).
  std::vector<pascal::TParserStackThread> FThreads;
};

}  // namespace iw::completion
