// The parses of the focused text, one at a time and in the order they were
// asked for, so that a later text's model is never registered before an
// earlier one's; a parse still waiting when a newer one is asked for is dropped
// (its text is older).
//
// A parse reads files (the include files of the text, the units' folders), and
// a file system that does not answer may hold it for good: so the parses run on
// a thread nothing joins (DetachedWork.h), and Stop drops the waiting parse and
// returns at once, leaving the running one to end on its own. A parse owns or
// shares everything it uses.
#pragma once

#include <functional>
#include <memory>

namespace iw {

class TParseQueue {
 public:
  TParseQueue();
  ~TParseQueue();  // Stop
  TParseQueue(const TParseQueue&) = delete;
  TParseQueue& operator=(const TParseQueue&) = delete;

  // Runs AParse once the running parse has ended, in place of a parse still
  // waiting; nothing after Stop. False when no thread could be started: the
  // parse is dropped. AParse and what it captured are freed on the parse thread.
  bool Run(std::function<void()> AParse);
  // A parse runs or waits.
  bool Busy() const;
  // Drops the waiting parse; no parse starts from now on.
  void Stop();
  // For tests: waits until no parse runs or waits.
  void WaitUntilIdle();

 private:
  struct TState;
  static void RunParses(const std::shared_ptr<TState>& AState);
  std::shared_ptr<TState> FState;
};

}  // namespace iw
