// Threads with a parser stack (see ParserStack.h).
#include "pascal/ParserStack.h"

#include <cerrno>
#include <memory>
#include <system_error>
#include <utility>

namespace iw::pascal {

namespace {

// Set by RunBody on each thread it starts. It is true only when that thread got the full
// CParserStackSize stack, and false on the default-stack fallback and on every thread not started
// here.
thread_local bool tOnParserStack = false;

struct TStart {
  std::function<void()> FBody;
  bool FFullStack = false;
};

// Thread entry. It takes ownership of the TStart the constructor handed over, so the TStart is
// deleted once the body returns.
void* RunBody(void* AStart) {
  const std::unique_ptr<TStart> start(static_cast<TStart*>(AStart));
  tOnParserStack = start->FFullStack;
  start->FBody();
  return nullptr;
}

}  // namespace

bool OnParserStack() {
  return tOnParserStack;
}

// Asks first for a thread with the parser stack. When that fails, it tries again with the default
// attributes.
TParserStackThread::TParserStackThread(std::function<void()> ABody) {
  auto start = std::make_unique<TStart>(TStart{std::move(ABody), true});
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, CParserStackSize);
  int rc = pthread_create(&FThread, &attr, RunBody, start.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // Cleared before the second pthread_create, because the new thread reads FFullStack in RunBody
    // as soon as it starts.
    start->FFullStack = false;
    rc = pthread_create(&FThread, nullptr, RunBody, start.get());
  }
  if (rc != 0) throw std::system_error(rc, std::generic_category(), "Cannot start a thread");
  start.release();  // RunBody owns it now
  FStarted = true;
}

// The source is left not joinable, so only one object ever joins the thread.
TParserStackThread::TParserStackThread(TParserStackThread&& AOther) noexcept
    : FThread(AOther.FThread), FStarted(std::exchange(AOther.FStarted, false)) {}

// Joins the thread this object held before taking over the other's, so no started thread is
// dropped unjoined.
TParserStackThread& TParserStackThread::operator=(TParserStackThread&& AOther) noexcept {
  if (this != &AOther) {
    join();
    FThread = AOther.FThread;
    FStarted = std::exchange(AOther.FStarted, false);
  }
  return *this;
}

TParserStackThread::~TParserStackThread() {
  join();
}

// A no-op for a thread never started or already joined. Clearing FStarted keeps the destructor
// from joining twice.
void TParserStackThread::join() {
  if (!FStarted) return;
  pthread_join(FThread, nullptr);
  FStarted = false;
}

}  // namespace iw::pascal
