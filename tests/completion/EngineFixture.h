// Shared pieces of the engine tests: an engine over a temporary product
// folder, source files beside it, and a wait for the loader thread.
#pragma once

#include <algorithm>
#include <cctype>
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

// The built-in TObject's entries, as they end the list of a class declared
// without an ancestor: every member, or (AStatic) those a type name lists.
inline std::vector<std::string> RootEntries(bool AStatic) {
  std::vector<std::string> list{"Create^();^constructor", "Destroy^();^destructor"};
  if (!AStatic) list.push_back("Free^();^procedure");
  for (const char* entry :
       {"ClassName^(): string;^function", "ClassNameIs^(const Name: string): Boolean;^function",
        "ClassType^(): TClass;^function", "ClassParent^(): TClass;^function",
        "ClassInfo^(): Pointer;^function", "InstanceSize^(): LongInt;^function",
        "InheritsFrom^( AClass: TClass): Boolean;^function",
        "MethodAddress^(const Name: string): Pointer;^function",
        "MethodName^( Address: Pointer): string;^function", "UnitName^(): string;^function"})
    list.push_back(entry);
  if (AStatic) return list;
  for (const char* entry :
       {"FieldAddress^(const Name: string): Pointer;^function",
        "GetInterface^(const IID: TGUID;out Obj: ): Boolean;^function",
        "Equals^( Obj: TObject): Boolean;^function", "GetHashCode^(): PtrInt;^function",
        "ToString^(): string;^function", "AfterConstruction^();^procedure",
        "BeforeDestruction^();^procedure", "Dispatch^(var Message: );^procedure",
        "DefaultHandler^(var Message: );^procedure", "CleanupInstance^();^procedure"})
    list.push_back(entry);
  return list;
}

// AOwn, then the root's entries that no entry of AOwn hides (same name).
inline std::vector<std::string> WithRoot(std::vector<std::string> AOwn, bool AStatic = false) {
  const auto name = [](const std::string& AEntry) {
    std::string key = AEntry.substr(0, AEntry.find('^'));
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
  };
  std::vector<std::string> names;
  for (const std::string& entry : AOwn) names.push_back(name(entry));
  for (std::string& entry : RootEntries(AStatic))
    if (std::find(names.begin(), names.end(), name(entry)) == names.end()) AOwn.push_back(std::move(entry));
  return AOwn;
}

}  // namespace iw::completion::test
