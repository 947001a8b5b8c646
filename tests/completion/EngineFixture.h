// Shared pieces of the engine tests: an engine over a temporary product
// folder, source files beside it, and a wait for the loader thread.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/TempFolder.h"
#include "completion/CodeCompleteInfo.h"
#include "platform/TextFile.h"

namespace iw::completion::test {

using iw::test::TTempFolder;

// Waits until the loader thread has no queued value (a running value stays
// queued until its result is recorded).
inline bool WaitForLoader(TCodeCompleteInfo& AEngine) {
  for (int i = 0; i < 4000; ++i) {
    if (AEngine.ThreadLoad().Tasks().empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

inline int CountLines(const std::vector<std::string>& ALog, const std::string& APrefix) {
  int count = 0;
  for (const std::string& line : ALog)
    if (line.rfind(APrefix, 0) == 0) ++count;
  return count;
}

inline bool ParseText(TCodeCompleteInfo& AEngine, const std::string& AText, bool AIsCurrent = true) {
  return AEngine.ParseFromText(iw::Utf8ToUtf16(AText), AIsCurrent);
}

}  // namespace iw::completion::test
