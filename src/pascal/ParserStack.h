// Threads whose stack holds the parser's whole nesting depth.
//
// RunWithParserStack gives each parse such a thread; a thread that parses one
// unit after another (the completion engine's readers) is better started as a
// TParserStackThread once: RunWithParserStack then runs the parse in place.
// A new thread per parse maps and unmaps its gigabyte of stack each time, and
// unmapping the touched pages stops every other thread of the process for the
// page tables: at a cold first completion answer in propedits.pp (about 150
// units read by six readers, tools/complete on lazarus_set.sh's folders) the
// process unmapped memory 190 times and spent a twentieth of its samples in
// the page-table flushes; with these threads, 27 times.
#pragma once

#include <cstddef>
#include <functional>

#include <pthread.h>

namespace iw::pascal {

// The stack a parse may need: the nesting limit times the deepest frame chain
// per level (sanitizer builds included) with room to spare. Only touched
// pages are committed.
constexpr std::size_t CParserStackSize = std::size_t{1024} * 1024 * 1024;

// True on a thread started by TParserStackThread with its full stack.
bool OnParserStack();

// A joinable thread like std::thread's, with a parser stack. When no such
// stack can be had (address space limits) it runs with the default stack, and
// RunWithParserStack goes on starting a thread per parse there.
class TParserStackThread {
 public:
  TParserStackThread() = default;
  // Throws std::system_error when no thread can be started at all.
  explicit TParserStackThread(std::function<void()> ABody);
  TParserStackThread(TParserStackThread&& AOther) noexcept;
  TParserStackThread& operator=(TParserStackThread&& AOther) noexcept;
  TParserStackThread(const TParserStackThread&) = delete;
  TParserStackThread& operator=(const TParserStackThread&) = delete;
  ~TParserStackThread();  // joins

  bool joinable() const { return FStarted; }
  void join();

 private:
  pthread_t FThread{};
  bool FStarted = false;
};

}  // namespace iw::pascal
