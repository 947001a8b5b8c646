// Shared pieces of the engine tests: an engine over a temporary product
// folder, source files beside it, and a wait for the loader thread.
#pragma once

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "common/TempFolder.h"
#include "completion/CodeCompleteInfo.h"
#include "completion/MemberLists.h"
#include "platform/TextFile.h"

namespace iw::completion::test {

using iw::test::TTempFolder;

// Waits until the loader thread has no queued value (a running value stays
// queued until its result is recorded).
// Until the loader has registered every queued unit and written their cache files.
inline bool WaitForLoader(TCodeCompleteInfo& AEngine) {
  for (int i = 0; i < 4000; ++i) {
    if (AEngine.ThreadLoad().Tasks().empty() && AEngine.PendingCacheWrites() == 0) return true;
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

// The caret in the line of AText that holds AMarker (a comment such as
// "// in-run"), at column 3.
inline TPoint CaretAt(std::string_view AText, std::string_view AMarker) {
  const size_t at = AText.find(AMarker);
  return {3, static_cast<int32_t>(std::count(AText.begin(), AText.begin() + at, '\n') + 1)};
}

inline bool ParseText(TCodeCompleteInfo& AEngine, const std::string& AText, bool AIsCurrent = true) {
  return AEngine.ParseFromText(iw::Utf8ToUtf16(AText), AIsCurrent);
}

// The built-in TObject's entries, as they end the list of a class declared
// without an ancestor: every member, or (AStatic) those a type name lists
// (constructors, destructors and class routines), in declaration order.
inline std::vector<std::string> RootEntries(bool AStatic) {
  static const std::pair<const char*, bool> KEntries[] = {
      {"Create^();^constructor", true},
      {"Destroy^();^destructor", true},
      {"NewInstance^(): TObject;^function", true},
      {"FreeInstance^();^procedure", false},
      {"SafeCallException^( ExceptObject: TObject; ExceptAddr: CodePointer): HResult;^function", false},
      {"DefaultHandler^(var Message: );^procedure", false},
      {"Free^();^procedure", false},
      {"InitInstance^( Instance: Pointer): TObject;^function", true},
      {"CleanupInstance^();^procedure", false},
      {"ClassType^(): TClass;^function", true},
      {"ClassInfo^(): Pointer;^function", true},
      {"ClassName^(): ShortString;^function", true},
      {"ClassNameIs^(const Name: string): Boolean;^function", true},
      {"ClassParent^(): TClass;^function", true},
      {"InstanceSize^(): SizeInt;^function", true},
      {"InheritsFrom^( AClass: TClass): Boolean;^function", true},
      {"StringMessageTable^(): PStringMessageTable;^function", true},
      {"MethodAddress^(const Name: ShortString): CodePointer;^function", true},
      {"MethodName^( Address: CodePointer): ShortString;^function", true},
      {"FieldAddress^(const Name: ShortString): Pointer;^function", false},
      {"AfterConstruction^();^procedure", false},
      {"BeforeDestruction^();^procedure", false},
      {"DefaultHandlerStr^(var Message: );^procedure", false},
      {"Dispatch^(var Message: );^procedure", false},
      {"DispatchStr^(var Message: );^procedure", false},
      {"GetInterface^(const IID: TGUID;out Obj: ): Boolean;^function", false},
      {"GetInterfaceByStr^(const IIDStr: ShortString;out Obj: ): Boolean;^function", false},
      {"GetInterfaceWeak^(const IID: TGUID;out Obj: ): Boolean;^function", false},
      {"GetInterfaceEntry^(const IID: TGUID): PInterfaceEntry;^function", true},
      {"GetInterfaceEntryByStr^(const IIDStr: ShortString): PInterfaceEntry;^function", true},
      {"GetInterfaceTable^(): PInterfaceTable;^function", true},
      {"UnitName^(): RawByteString;^function", true},
      {"QualifiedClassName^(): string;^function", true},
      {"Equals^( Obj: TObject): Boolean;^function", false},
      {"GetHashCode^(): PtrInt;^function", false},
      {"ToString^(): string;^function", false},
  };
  std::vector<std::string> list;
  for (const auto& [entry, isStatic] : KEntries)
    if (isStatic || !AStatic) list.push_back(entry);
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

// The names of completion entries, in order.
inline std::vector<std::string> EntryNames(const std::vector<std::string>& AEntries) {
  std::vector<std::string> names;
  for (const std::string& entry : AEntries) names.push_back(EntryName(entry));
  return names;
}

// A class's own names, then those of TObject's members it does not hide.
inline std::vector<std::string> Rooted(std::vector<std::string> ANames, bool AStatic = false) {
  for (std::string& name : EntryNames(RootEntries(AStatic)))
    if (std::find(ANames.begin(), ANames.end(), name) == ANames.end()) ANames.push_back(std::move(name));
  return ANames;
}

// A lookup at Caret and the names it lists.
struct TNamesCase {
  TPoint Caret;
  const char* Expression;
  std::vector<std::string> Expected;  // the whole list of names; empty: nothing listed
};

}  // namespace iw::completion::test
