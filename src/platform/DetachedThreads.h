// Threads that nothing joins, and the program's end that they may outlive.
//
// A thread held for good by a file system that does not answer (a stopped FUSE
// server, a network share gone away) can be neither joined nor stopped, so work
// that may read such files runs on a thread of its own, detached, that owns (or
// shares) everything it uses.
//
// Such a thread may still run when main returns, and would then use static
// objects (the lexer's keyword table, for one) while the process destroys
// them. So main ends through EndProgram: it gives the threads still running
// DetachedWorkGraceMs to finish, and when one is left, busy on a loaded
// machine or held in a read, the process ends at once without destroying its
// static objects. What must be done at the end whichever way it goes (removing
// the program's private folders) is an end step (AtProgramEnd), not the work
// of a static object's destructor.
#pragma once

#include <functional>

namespace iw {

inline constexpr int DetachedWorkGraceMs = 500;

// Runs ABody on a thread of its own named AName (at most 15 characters), which
// nothing joins; false when no thread can be started (the system's limit).
// ABody and what it captured are freed on that thread before it counts as ended.
bool RunDetached(const char* AName, std::function<void()> ABody);
// Threads started by RunDetached that have not ended.
int DetachedWorkRunning();
// Waits until no thread started by RunDetached runs, at most AMilliseconds;
// true when none runs.
bool WaitForDetachedWork(int AMilliseconds);

// Has EndProgram run AStep at the program's end, whichever way it ends. Steps
// run once each, in the order given, on the thread that calls EndProgram, after
// the grace given to detached threads; one that throws is passed over. A
// thread still running then may still be using what a step takes away: a step
// must leave such a thread a clean failure.
void AtProgramEnd(std::function<void()> AStep);

// What main returns: ACode, once no thread started by RunDetached runs. One
// still running after DetachedWorkGraceMs ends the process with ACode here,
// its output flushed, without running the destructors of static objects.
// Either way the end steps (AtProgramEnd) run first. Called after the objects
// that start such threads (the application object and its windows) are gone.
int EndProgram(int ACode);

}  // namespace iw
