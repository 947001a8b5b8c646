// The code-completion engine: parsing, registration, loader thread, scope.
// The completion lookup itself lives in CompletionLookup.cpp, what a type
// name means in TypeResolution.cpp.
#include "completion/CodeCompleteInfo.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "completion/InterfacePart.h"
#include "completion/MemberLists.h"
#include "completion/SerializerUtils.h"
#include "completion/StringTrieList.h"
#include "completion/UnitNames.h"
#include "pascal/IncludeFiles.h"
#include "pascal/ParserException.h"
#include "pascal/ParseToXml.h"
#include "pascal/SimplePasPar.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace iw::completion {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

namespace {

std::string ElapsedMs(TClock::time_point AStart) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - AStart).count();
  return std::to_string(ms);
}

// The reading workers build and free syntax trees, XML texts and models in
// their own allocator arenas. By default each arena's heap is made writable a
// few pages at a time and handed back when its top frees, and every such call
// takes the process's address-space lock, which the other workers wait for:
// at a cold first answer in propedits.pp (about 150 used units) mprotect
// was called 4,856 times and took with munmap an eighth of the samples;
// padding each heap by 64 MB left 236 calls and brought the answer from about
// 190 to 125 ms (median of six, tools/complete on lazarus_set.sh's folders)
// for 12 MB more peak memory. The pad is address space; only pages once used
// stay with the process.
void PadAllocatorHeaps() {
#if defined(__GLIBC__)
  static std::once_flag once;
  std::call_once(once, [] { mallopt(M_TOP_PAD, 64 * 1024 * 1024); });
#endif
}

// The time of day as "hh:mm:ss".
std::string TimeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// The include reader of a used unit's parse, which also keeps the includes it
// could not read: the name as the directive writes it, and the including file.
class TNotingIncludeHandler : public pascal::TFileIncludeHandler {
 public:
  using pascal::TFileIncludeHandler::TFileIncludeHandler;
  pascal::TIncludeText ReadIncludeFile(const std::u16string& AFileName,
                                       const std::string& AIncludingPath) override {
    try {
      return pascal::TFileIncludeHandler::ReadIncludeFile(AFileName, AIncludingPath);
    } catch (const pascal::EIncludeFileError&) {
      std::pair<std::string, std::string> missed{Utf16ToUtf8(AFileName), AIncludingPath};
      if (std::find(FMissed.begin(), FMissed.end(), missed) == FMissed.end())
        FMissed.push_back(std::move(missed));
      throw;
    }
  }
  const std::vector<std::pair<std::string, std::string>>& Missed() const { return FMissed; }

 private:
  std::vector<std::pair<std::string, std::string>> FMissed;
};

// A used unit's note of its missing includes (its parse gave a model): the
// line that tells it, then a line per include, its name and the including
// file separated by a tab.
constexpr std::string_view KMissingInclude = " missing include: ";

bool IsMissingIncludeNote(const TUnitFailure& AFailure) {
  return AFailure.FMessage.starts_with(fs::path(AFailure.FSource.FFileName).filename().string() +
                                       std::string(KMissingInclude));
}

std::string NoteText(const TUnitFailure& AFailure) {
  return AFailure.FMessage.substr(0, AFailure.FMessage.find('\n'));
}

// Whether every include the note names is still missing where the parse
// looked for it (beside the including file, then in the search path).
bool NoteHolds(const TUnitFailure& AFailure, const std::string& ASource,
               const std::vector<std::string>& APaths) {
  pascal::TFileIncludeHandler includes(ASource, APaths);
  std::string_view rest(AFailure.FMessage);
  for (size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
    rest.remove_prefix(end + 1);
    const std::string_view line = rest.substr(0, rest.find('\n'));
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    try {
      includes.ReadIncludeFile(Utf8ToUtf16(std::string(line.substr(0, tab))),
                               std::string(line.substr(tab + 1)));
      return false;  // there now
    } catch (const std::exception&) {
    }
  }
  return true;
}

}  // namespace

TCodeCompleteInfo::TCodeCompleteInfo(std::string AProductFolder)
    : FProductFolder(std::move(AProductFolder)), FSerializer(std::make_shared<TSerializerJDO>()) {
  PadAllocatorHeaps();
  // Reading units is I/O and parsing without a lock: up to six workers,
  // leaving a core for the editor and the parse of the current text.
  const size_t cores = std::max(2u, std::thread::hardware_concurrency());
  FPrefetch = std::make_unique<TUnitPrefetch<TLoadedUnit>>(
      std::min<size_t>(6, cores - 1), [this](const std::string& AName) { return ReadUsedUnit(AName); });
  FThread.SetOnExecute([this](const std::string& AName) { return LoadUnitTask(AName); });
  FThread.SetOnExecuteStep([this](const std::string&, bool) { UnitsChanged(); });
  FThread.SetOnPause([this](TLifeThread<std::string>&) {
    if (WritePendingCacheFiles(false)) ReturnFreedMemory();
  });
}

TCodeCompleteInfo::~TCodeCompleteInfo() {
  // The readers and the loader end before anything they read goes; the units
  // being read are finished, and nothing is registered any more.
  Terminate();
  FPrefetch->Stop();
  FThread.Stop();
  // Nothing reads or registers any more: the cache files not written yet.
  WritePendingCacheFiles(true);
  std::lock_guard lock(FLock);
  FVariablesTrie.Clear();
  FSvStringTrie.Clear();
  FOwnTypes.Clear();
  FCurrentChain.clear();
  FCurrentMethod.reset();
  FCurrentUnit.reset();
  FCacheEntries.clear();
  FUnitList.clear();
  FUnitIndex.Clear();
}

void TCodeCompleteInfo::Terminate() {
  FStopping = true;
  // The loader first: a reader told to stop hands the loader nothing, which it
  // must not record as a unit that failed.
  FThread.Terminate();
  FPrefetch->RequestStop();
}

// --- Parsing ---------------------------------------------------------------

std::unique_ptr<TSyntaxNode> TCodeCompleteInfo::ParseToTree(std::u16string_view AText, std::string_view APlatform,
                                                           const std::string& AFileName,
                                                           std::shared_ptr<pascal::TFileIncludeHandler> AIncludes,
                                                           std::u16string_view AMode, bool AUsed) {
  const std::u16string define = DefineOf(APlatform);
  TParseOptions options;
  options.IncludeHandler =
      AIncludes ? std::move(AIncludes)
                : std::make_shared<pascal::TFileIncludeHandler>(AFileName, PathList());
  options.Mode = AMode;
  options.IncludeRoom = kMaxIncludedSize;
  // A used unit's model keeps nothing of a bracketed value, and its tables
  // (the character-set tables of an encoding unit: 1.4 MB, a third of all
  // the used units of packagedefs.pas) took ten times as long to parse as the
  // rest of such a unit's declarations: 525 ms alone against about 35 ms
  // passed over (bench/completion_cache --used). The current text is parsed
  // whole, so that an error in a value shows in the status bar.
  options.SkipBracketedValues = AUsed;
  options.OnMessage = [this, &AFileName](pascal::TMessageEventType ATyp, const std::u16string& AMsg,
                                         int AX, int AY) {
    if (ATyp != pascal::meWarning) return;
    AddLog(TimeOfDay() + "FName : " + AFileName + " (" + std::to_string(AY) + "," +
           std::to_string(AX) + ") " + Utf16ToUtf8(AMsg));
  };
  const auto start = TClock::now();
  std::unique_ptr<TSyntaxNode> tree;
  pascal::RunWithParserStack([&] { tree = ParseTextToTree(AText, define, options); });
  AddLog("TSyntaxNode.Parse Time(mc) : " + ElapsedMs(start));
  return tree;
}

std::u16string TCodeCompleteInfo::DefineOf(std::string_view APlatform) const {
  return Utf8ToUtf16(APlatform.empty() ? CurrentPlatform() : std::string(APlatform));
}

std::string TCodeCompleteInfo::TooLargeMessage(uint64_t ASize) {
  const auto mb = [](uint64_t ABytes) { return std::to_string((ABytes + 1024 * 1024 - 1) / (1024 * 1024)); };
  return "Too large for code completion: " + mb(ASize) + " MB (at most " + mb(kMaxParseSize) + " MB)";
}

bool TCodeCompleteInfo::ParseFromText(std::u16string_view AText, bool AIsCurrent,
                                      std::string_view APlatform, const std::string& AFileName) {
  if (AText.size() > kMaxParseSize) throw ETextTooLarge(TooLargeMessage(AText.size()));
  // One reader of the include files for the scan and the parse: each is read once.
  const auto includes = std::make_shared<pascal::TFileIncludeHandler>(AFileName, PathList());
  // The loader starts on the units the text names while the text is parsed:
  // the first answer then waits for the longer of the two, not for both.
  if (AIsCurrent) {
    std::vector<std::string> names = UsesNames(AText, {DefineOf(APlatform), {}, includes});
    {
      // New names of the current text are looked for in the folders as they
      // are now (a unit file may have been made since the last look).
      std::lock_guard lock(FLock);
      if (std::any_of(names.begin(), names.end(), [this](const std::string& AName) {
            return !FQueuedKeys.contains(NameKey(AName)) && FindUnitLocked(AName) < 0;
          }))
        FFileIndex.reset();
    }
    // The System unit comes right after them, always at that place in the
    // loader's order, not wherever the loader has got to when this parse ends:
    // the order decides which of two declarations of a name the scope holds
    // first, and an answer made from the cache must be the one made without.
    if (!SameName(UnitHeadingName(AText), SystemUnitName) && !SystemSource(PathList()).empty())
      names.emplace_back(SystemUnitName);
    QueueNames(names);
  }
  // An editor's text may be unsaved: its model is never written to the cache.
  std::unique_ptr<TSyntaxNode> tree = ParseToTree(AText, APlatform, AFileName, includes);
  const auto start = TClock::now();
  TUnitRef model = LoadTree(*tree);
  // Freeing a large text's syntax tree takes a fifth of its parse (callgrind,
  // fpreport.pp: 49 of 220 million instructions): it is freed while the
  // model is registered, not before.
  std::jthread freeing;
  try {
    freeing = std::jthread([dead = std::move(tree)]() mutable { dead.reset(); });
  } catch (const std::system_error&) {
    // no thread to spare: the tree went with the callable that was not started
  }
  const bool result = model && RegisterParsed(std::move(model), AIsCurrent);
  AddLog("Info.Parse Time(mc) : " + ElapsedMs(start));
  if (result && AIsCurrent) UnitsChanged();
  return result;
}

void TCodeCompleteInfo::SetOnUnitsChanged(std::function<void()> AValue) {
  std::lock_guard hook(FUnitsChangedLock);
  FOnUnitsChanged = std::move(AValue);
}

void TCodeCompleteInfo::SetOnBeforeRegister(std::function<void(const std::string&)> AValue) {
  std::lock_guard hook(FBeforeRegisterLock);
  FOnBeforeRegister = std::move(AValue);
}

void TCodeCompleteInfo::UnitsChanged() {
  std::lock_guard hook(FUnitsChangedLock);
  if (FOnUnitsChanged) FOnUnitsChanged();
}

bool TCodeCompleteInfo::ParseFromFile(const std::string& AFileName, bool AIsCurrent,
                                      std::string_view APlatform) {
  return ParseFileTo(AFileName, AIsCurrent, APlatform, nullptr);
}

bool TCodeCompleteInfo::ParseFileTo(const std::string& AFileName, bool AIsCurrent, std::string_view APlatform,
                                    TLoadedUnit* AOut, std::u16string_view AMode) {
  // The stamp is taken before the read: a file changed meanwhile has a newer
  // stamp by the next load, so this model's cache file is not used for it.
  TCacheEntry entry;
  const fs::file_time_type parseStart = fs::file_time_type::clock::now();
  bool stamped = TSerializerUtils::SourceStamp(AFileName, entry.FSource);
  // Read here rather than through the parser's file entry, so that a file
  // that cannot be read is an error with its reason, not an empty unit.
  std::error_code sizeError;
  const uintmax_t size = fs::file_size(AFileName, sizeError);
  if (!sizeError && size > kMaxParseSize) throw ETextTooLarge(TooLargeMessage(size));
  std::unique_ptr<TSyntaxNode> tree;
  const auto includes = std::make_shared<TNotingIncludeHandler>(AFileName, PathList());
  {
    TDecodedText text = ReadTextFile(AFileName);
    // Another unit's code sees only the interface: its routine bodies are not
    // read (they are most of a unit's text and of its parse).
    if (!AIsCurrent) CutToInterfacePart(text.Text, {DefineOf(APlatform), std::u16string(AMode), includes});
    try {
      tree = ParseToTree(text.Text, APlatform, AFileName, includes, AMode, !AIsCurrent);
    } catch (...) {
      // A used unit's rejection is remembered with the stamps of the files it
      // included too, as the error may be in one of them.
      if (AOut) {
        AOut->FFailureStamped = stamped && StampIncludes(*includes, parseStart, entry.FSource, true);
        AOut->FFailureSource = std::move(entry.FSource);
      }
      throw;
    }
  }
  // A used unit's model made with an include missing is cached all the same:
  // its reader keeps a note of the missing include beside the entry.
  if (stamped) stamped = StampIncludes(*includes, parseStart, entry.FSource, AOut != nullptr);
  const auto start = TClock::now();
  TUnitRef model = LoadTree(*tree);
  tree.reset();
  bool result = false;
  if (model) {
    // A used unit's file is written once the loader is idle (PendingCacheWrites).
    if (stamped && !AOut) entry.FWritten = entry.FTried = WriteCacheFile(*model, entry.FSource);
    if (AOut) {
      *AOut = {.FModel = std::move(model), .FEntry = std::move(entry), .FHasEntry = stamped,
               .FMissedIncludes = includes->Missed()};
      result = true;
    } else {
      result = RegisterParsed(std::move(model), AIsCurrent, stamped ? &entry : nullptr);
    }
  }
  AddLog("Info.Parse Time(mc) : " + ElapsedMs(start));
  return result;
}

bool TCodeCompleteInfo::StampIncludes(const pascal::TFileIncludeHandler& AIncludes,
                                      fs::file_time_type AParseStart, TSourceStamp& ASource,
                                      bool AMissedAllowed) {
  // A file that was missing may turn up later and change the text: such a
  // model is not cached. Included files are stamped after the parse read them:
  // one written since the parse began may have been read before the change,
  // and its new stamp would then vouch for the old text. The margin covers file
  // systems that keep write times in whole seconds (two on some); such a model
  // is not cached either.
  if (AIncludes.MissedFiles() && !AMissedAllowed) return false;
  const auto since =
      std::chrono::duration_cast<std::chrono::nanoseconds>(
          (AParseStart - std::chrono::seconds(2)).time_since_epoch())
          .count();
  for (const std::string& file : AIncludes.ReadFiles()) {
    TSourceStamp stamp;
    if (!TSerializerUtils::SourceStamp(file, stamp) || stamp.FWriteTime >= since) return false;
    ASource.FIncludes.push_back(std::move(stamp));
  }
  return true;
}

TUnitRef TCodeCompleteInfo::LoadXml(std::u16string_view AXml) {
  const auto start = TClock::now();
  TUnitRef model = TUnit::LoadFromASTXml(AXml);
  AddLog("TUnit.LoadFromASTXml Time(mc) : " + ElapsedMs(start));
  return model;
}

TUnitRef TCodeCompleteInfo::LoadTree(const TSyntaxNode& ATree) {
  const auto start = TClock::now();
  TUnitRef model = TUnit::LoadFromSyntaxTree(ATree);
  AddLog("TUnit.LoadFromASTXml Time(mc) : " + ElapsedMs(start));
  return model;
}

bool TCodeCompleteInfo::Parse(std::u16string_view AXml, bool AIsCurrent) {
  TUnitRef model = LoadXml(AXml);
  if (!model) return false;
  return RegisterParsed(std::move(model), AIsCurrent);
}

bool TCodeCompleteInfo::RegisterParsed(TUnitRef AUnit, bool AIsCurrent, const TCacheEntry* AEntry) {
  std::vector<std::string> queue;
  bool system = false;
  {
    std::lock_guard lock(FLock);
    // Registered first, so that the scope rebuild finds the new model's
    // types (the owner of the current method among them), not the old one's.
    queue = AddUnitLocked(AUnit);
    if (AEntry) FCacheEntries[AUnit.get()] = *AEntry;
    if (AIsCurrent) SetCurrentUnitLocked(AUnit);
    queue = NewNamesLocked(queue);
    // The current text names units not looked for yet: they are looked for in
    // the folders as they are now (a unit file may have been made since).
    if (AIsCurrent && !queue.empty()) FFileIndex.reset();
    system = AIsCurrent && !SameName(AUnit->Name(), SystemUnitName) && FindUnitLocked(SystemUnitName) < 0 &&
             !FQueuedKeys.contains(NameKey(SystemUnitName));
  }
  // Every unit uses the System unit without naming it: one found on the path
  // is loaded after the unit's own used units (the built-in TObject serves
  // until then).
  if (system) {
    const auto start = TClock::now();
    const bool found = !SystemSource(PathList()).empty();
    std::lock_guard lock(FLock);
    LogLocked("System unit lookup Time(mc) : " + ElapsedMs(start));
    if (found)
      for (std::string& name : NewNamesLocked({std::string(SystemUnitName)}))
        queue.push_back(std::move(name));
  }
  if (!queue.empty()) {
    FThread.AddTask(queue);
    FPrefetch->Add(queue);
  }
  return true;
}

// --- Registry --------------------------------------------------------------

void TCodeCompleteInfo::AddUnit(TUnitRef AUnit) {
  if (!AUnit) return;
  std::vector<std::string> queue;
  {
    std::lock_guard lock(FLock);
    queue = AddUnitLocked(AUnit);
  }
  QueueNames(queue);
}

std::vector<std::string> TCodeCompleteInfo::AddUnitLocked(const TUnitRef& AUnit) {
  if (FindUnitLocked(AUnit) < 0) {
    const TUnitRef owner = MethodOwnerLocked(OuterMethodLocked());
    const std::vector<TUnitRef> ancestors = owner ? AncestorsLocked(owner) : std::vector<TUnitRef>{};
    FUnitIndex.Add(AUnit->Name(), static_cast<int>(FUnitList.size()));
    FUnitList.push_back(AUnit);
    for (const auto& [key, model] : SharedTypeList(AUnit, true))
      if (model && !key.empty()) FSvStringTrie.Add(key, model);
    if (FCurrentUnit && FCurrentUnit != AUnit) {
      // A unit with a scope prefix may make a short uses name ambiguous; one
      // that declares an ancestor of the current routine's type adds members.
      if (AUnit->Name().find('.') != std::string::npos ||
          (owner && AncestorsLocked(owner) != ancestors)) {
        RebuildScopeLocked();
      } else {
        // Only the new model can add names: the others are in the scope
        // already. A name without a scope prefix is used only under its own
        // name: one look-up, not a pass over the uses clause per loaded unit.
        if (FUsesRank.contains(NameKey(AUnit->Name())))
          FVariablesTrie.LoadFromUnit(false, AUnit.get(), true, ScopeRankLocked(*AUnit));
      }
    }
  }
  return MissingUsesLocked(AUnit->UsesList());
}

bool TCodeCompleteInfo::FindUnit(std::string_view AName, int& AIndex) const {
  std::lock_guard lock(FLock);
  AIndex = FindUnitLocked(AName);
  return AIndex >= 0;
}

bool TCodeCompleteInfo::FindUnit(const TUnitRef& AUnit, int& AIndex) {
  std::lock_guard lock(FLock);
  AIndex = AUnit ? FindUnitLocked(AUnit) : -1;
  return AIndex >= 0;
}

int TCodeCompleteInfo::FindUnitLocked(std::string_view AName) const {
  return FUnitIndex.Find(AName);
}

int TCodeCompleteInfo::FindUnitLocked(const TUnitRef& AUnit) {
  int index = FUnitIndex.Find(AUnit->Name());
  // A short name may stand for a dotted one; only the very name is this unit's.
  if (index >= 0 && !SameName(FUnitList[index]->Name(), AUnit->Name())) index = -1;
  if (index < 0 || FUnitList[index] == AUnit) return index;
  // The new model takes the old one's slot and its place in the type trie;
  // the old model goes once the last reader lets it go.
  const TUnitRef old = FUnitList[index];
  FUnitList[index] = AUnit;
  FCacheEntries.erase(old.get());
  for (const auto& [key, model] : SharedTypeList(old, true)) FSvStringTrie.Remove(key, model);
  for (const auto& [key, model] : SharedTypeList(AUnit, true))
    if (model && !key.empty()) FSvStringTrie.Add(key, model);
  // A replaced unit's old public names must not linger in the scope.
  if (FCurrentUnit && FCurrentUnit != AUnit) RebuildScopeLocked();
  return index;
}

std::vector<std::string> TCodeCompleteInfo::GetMissingUses(
    const std::vector<std::string>& AUses) const {
  std::lock_guard lock(FLock);
  return MissingUsesLocked(AUses);
}

std::vector<std::string> TCodeCompleteInfo::MissingUsesLocked(
    const std::vector<std::string>& AUses) const {
  std::vector<std::string> missing;
  std::unordered_set<std::string> listed;
  for (const std::string& name : AUses) {
    if (FindUnitLocked(name) >= 0) continue;
    if (listed.insert(NameKey(name)).second) missing.push_back(name);
  }
  return missing;
}

void TCodeCompleteInfo::QueueNames(const std::vector<std::string>& ANames) {
  std::vector<std::string> queue;
  {
    std::lock_guard lock(FLock);
    queue = NewNamesLocked(MissingUsesLocked(ANames));
  }
  if (queue.empty()) return;
  FThread.AddTask(queue);
  FPrefetch->Add(queue);
}

void TCodeCompleteInfo::PrefetchNames(const std::vector<std::string>& ANames) {
  std::vector<std::string> names;
  {
    std::lock_guard lock(FLock);
    names = MissingUsesLocked(ANames);
  }
  FPrefetch->Add(names);
}

std::vector<std::string> TCodeCompleteInfo::NewNamesLocked(const std::vector<std::string>& ANames) {
  std::vector<std::string> queue;
  for (const std::string& name : ANames)
    if (FQueuedKeys.insert(NameKey(name)).second) queue.push_back(name);
  return queue;
}

std::vector<TUnitRef> TCodeCompleteInfo::GetFoundUnits(const std::vector<TUnitRef>& AValues,
                                                       const std::vector<std::string>& AUses) {
  std::vector<bool> used(AValues.size(), false);
  const TUsedUnitIndex index(AValues);
  for (const std::string& name : AUses) {
    const int found = index.Find(name);
    if (found >= 0) used[found] = true;
  }
  std::vector<TUnitRef> found;
  for (size_t i = 0; i < AValues.size(); ++i)
    if (used[i]) found.push_back(AValues[i]);
  return found;
}

// --- Loader thread ---------------------------------------------------------

bool TCodeCompleteInfo::LoadUnitTask(const std::string& AName) {
  if (FStopping) return false;
  if (RegisteredAndCurrent(AName)) return true;
  TLoadedUnit loaded = FPrefetch->Take(AName);
  // A read that began before the platform changed is done again.
  if (loaded.FModel && loaded.FPlatform != CurrentPlatform() && !FStopping) loaded = ReadUsedUnit(AName);
  if (!loaded.FModel || FStopping) return false;
  {
    std::lock_guard hook(FBeforeRegisterLock);
    if (FOnBeforeRegister) FOnBeforeRegister(AName);
  }
  if (FStopping) return false;
  if (RegisteredAndCurrent(AName)) return true;
  {
    // Read under the platform and path in use now (a change meanwhile queued
    // it again).
    std::lock_guard lock(FLock);
    FStaleKeys.erase(NameKey(AName));
    if (loaded.FIncomplete || !loaded.FMissedIncludes.empty())
      FIncompleteKeys.insert(NameKey(AName));
    else
      FIncompleteKeys.erase(NameKey(AName));
  }
  return RegisterParsed(std::move(loaded.FModel), false, loaded.FHasEntry ? &loaded.FEntry : nullptr);
}

TCodeCompleteInfo::TLoadedUnit TCodeCompleteInfo::ReadUsedUnit(const std::string& AName) {
  std::vector<std::string> paths;
  std::string platform;
  std::string cacheFolder;
  {
    std::lock_guard lock(FLock);
    paths = FPathList;
    platform = FPlatform;
    cacheFolder = CacheFolderLocked();
  }
  TLoadedUnit loaded;
  std::string source;
  try {
    std::string cache;
    FindUnitFiles(AName, paths, cacheFolder, source, cache);
    if (!source.empty()) {
      // The cache file stands in for the source only when it was made from this
      // very file as it is now (another project's unit of the same name, or an
      // older version of this one, is parsed again).
      TCacheEntry entry;
      entry.FWritten = true;  // read from its file
      if (!cache.empty() && TSerializerUtils::SourceStamp(source, entry.FSource)) {
        if (TUnitRef model = ReadCacheFileFor(cache, entry.FSource, AName)) {
          // A model made with an include missing holds only while its note
          // does (the same search path, the source and its includes as they were).
          TUnitFailure note;
          std::error_code error;
          if (!fs::exists(TUnitFailure::FileName(cacheFolder, source), error)) {
            loaded = {.FModel = std::move(model), .FEntry = std::move(entry), .FHasEntry = true};
          } else if (TUnitFailure::Load(cacheFolder, entry.FSource, SearchPathText(paths), note) &&
                     IsMissingIncludeNote(note) && NoteHolds(note, source, paths)) {
            loaded = {.FModel = std::move(model), .FEntry = std::move(entry), .FHasEntry = true,
                      .FIncomplete = true};
            std::lock_guard lock(FLock);
            AddUnitFailureLocked("Used unit " + AName + ": " + NoteText(note) + " (as before)");
          }
        }
      }
      if (!loaded.FModel) ReadUsedSource(AName, source, cache, platform, cacheFolder, paths, loaded);
    } else if (!cache.empty()) {
      std::string error;
      if (!ReadCacheFile(cache, &error, AName, loaded))
        throw EUnitCacheError(error.empty() ? "Cannot read " + cache : error);
    }
  } catch (const std::exception& e) {
    AddLog(TimeOfDay() + "FName : " + source + " " + e.what());
    loaded = {};
  }
  loaded.FPlatform = platform;
  // The units it uses are read meanwhile, before the loader asks for them.
  if (loaded.FModel && !FStopping) PrefetchNames(loaded.FModel->UsesList());
  return loaded;
}

void TCodeCompleteInfo::FindUnitFiles(const std::string& AName, const std::vector<std::string>& APaths,
                                      const std::string& ACacheFolder, std::string& ASource,
                                      std::string& ACache) {
  std::shared_ptr<TUnitFileIndex> files;
  std::string pattern;
  {
    std::lock_guard lock(FLock);
    if (!FFileIndex) FFileIndex = std::make_shared<TUnitFileIndex>();
    files = FFileIndex;
    pattern = FSerializer->SEARCH_PATTERN();
  }
  fs::file_time_type time;
  // Folder by folder, a unit's ".pas" file before its ".pp" file.
  files->FindFirst(APaths, AName, {"*.pas", "*.pp"}, ASource, time);
  files->Find(ACacheFolder, AName, pattern, ACache, time);
}

bool TCodeCompleteInfo::ReadUsedSource(const std::string& AName, const std::string& ASource,
                                       const std::string& ACache, const std::string& APlatform, const std::string& ACacheFolder,
                                       const std::vector<std::string>& APaths, TLoadedUnit& AOut) {
  const std::string searchPath = SearchPathText(APaths);
  TUnitFailure failure;
  failure.FSearchPath = searchPath;
  const bool stamped = TSerializerUtils::SourceStamp(ASource, failure.FSource);
  // A unit the parser rejected is not parsed again until it, a file it
  // included or the search path changes.
  if (stamped && TUnitFailure::Load(ACacheFolder, failure.FSource, searchPath, failure) &&
      !IsMissingIncludeNote(failure)) {
    std::lock_guard lock(FLock);
    AddUnitFailureLocked("Used unit " + AName + ": " + failure.FMessage + " (as before)");
    return false;
  }
  std::string why;
  try {
    if (!ParseFileTo(ASource, false, APlatform, &AOut, RuntimeLibraryMode(ASource, APaths))) return false;
    AOut.FEntry.FCacheFolder = ACacheFolder;
    const std::string note = TUnitFailure::FileName(ACacheFolder, ASource);
    if (AOut.FMissedIncludes.empty()) {
      // Parsed whole (its cache file is written once the loader is idle): an
      // earlier note or failure record no longer applies. A note's cache file
      // goes first: its stamps still match, and without the note a run ending
      // before the new file is written would take it for a whole model.
      std::error_code error;
      if (AOut.FHasEntry && fs::exists(note, error) &&
          (ACache.empty() || fs::remove(ACache, error) || !fs::exists(ACache, error)))
        fs::remove(note, error);
      return true;
    }
    std::string message = fs::path(ASource).filename().string() + std::string(KMissingInclude);
    std::string where;
    for (size_t i = 0; i < AOut.FMissedIncludes.size(); ++i) {
      const auto& [name, including] = AOut.FMissedIncludes[i];
      message += (i ? ", " : "") + name;
      where += "\n" + name + "\t" + including;
    }
    // The note goes before the cache file it holds for, which is written later.
    if (AOut.FHasEntry) TUnitFailure::Save(ACacheFolder, {AOut.FEntry.FSource, searchPath, message + where});
    std::lock_guard lock(FLock);
    AddUnitFailureLocked("Used unit " + AName + ": " + message);
    return true;
  } catch (const EParserException& e) {
    why = "[" + std::to_string(e.Line()) + ", " + std::to_string(e.Col()) + "] " + Utf16ToUtf8(e.Message());
  } catch (const pascal::ESyntaxError& e) {
    why = "[" + std::to_string(e.PosXY.Y) + ", " + std::to_string(e.PosXY.X) + "] " + Utf16ToUtf8(e.Message());
  } catch (const pascal::EIncludeError& e) {
    why = e.what();  // included text beyond the room of a parse
  } catch (const ETextTooLarge& e) {
    why = e.what();
  }
  const std::string message = fs::path(ASource).filename().string() + " " + why;
  // The record holds for the file, the files its parse included and the
  // search path; without a sure stamp of each (one written during the parse)
  // none is kept, and the unit is parsed again next time.
  if (AOut.FFailureStamped) TUnitFailure::Save(ACacheFolder, {AOut.FFailureSource, searchPath, message});
  std::lock_guard lock(FLock);
  LogLocked(TimeOfDay() + "FName : " + ASource + " " + why);
  AddUnitFailureLocked("Used unit " + AName + ": " + message);
  return false;
}

std::u16string_view TCodeCompleteInfo::RuntimeLibraryMode(const std::string& ASource,
                                                          const std::vector<std::string>& APaths) {
  // The runtime library is compiled without a mode switch: its units that name
  // no {$mode} are in the compiler's default mode (comments nest), whatever a
  // project's own units are read with. Its tree is the one above the folder of
  // the System unit found on the path (rtl/ of rtl/linux/system.pp).
  const std::string system = SystemSource(APaths);
  if (system.empty()) return {};
  const fs::path root = fs::path(system).parent_path().parent_path();
  if (root.empty() || root == root.root_path()) return {};
  const fs::path source = fs::path(ASource).parent_path();
  const auto [rootEnd, sourceAt] = std::mismatch(root.begin(), root.end(), source.begin(), source.end());
  return rootEnd == root.end() ? std::u16string_view(u"fpc") : std::u16string_view();
}

std::string TCodeCompleteInfo::SystemSource(const std::vector<std::string>& APaths) {
  std::shared_ptr<TUnitFileIndex> files;
  {
    std::lock_guard lock(FLock);
    if (!FFileIndex) FFileIndex = std::make_shared<TUnitFileIndex>();
    files = FFileIndex;
  }
  std::string system;
  fs::file_time_type time;
  files->FindFirst(APaths, SystemUnitName, {"*.pas", "*.pp"}, system, time);
  return system;
}

std::string TCodeCompleteInfo::SearchPathText(const std::vector<std::string>& APaths) {
  std::string text;
  for (const std::string& folder : APaths) text += folder + "\n";
  return text;
}

void TCodeCompleteInfo::AddUnitFailureLocked(std::string ALine) {
  // Bounded like the log: a uses clause may name thousands of broken units.
  if (FUnitFailures.size() < MaxLogLines) FUnitFailures.push_back(std::move(ALine));
}

std::vector<std::string> TCodeCompleteInfo::TakeUnitFailures() {
  std::lock_guard lock(FLock);
  return std::exchange(FUnitFailures, {});
}

bool TCodeCompleteInfo::LoadUnitFromCache(const std::string& AFileName, std::string* AError,
                                          std::string_view AName) {
  TLoadedUnit loaded;
  if (!ReadCacheFile(AFileName, AError, AName, loaded)) return false;
  return RegisterParsed(std::move(loaded.FModel), false, loaded.FHasEntry ? &loaded.FEntry : nullptr);
}

bool TCodeCompleteInfo::ReadCacheFile(const std::string& AFileName, std::string* AError,
                                      std::string_view AName, TLoadedUnit& AOut) {
  std::shared_ptr<const TSerializer> serializer;
  {
    std::lock_guard lock(FLock);
    serializer = FSerializer;
  }
  TCacheEntry entry;
  entry.FWritten = true;  // read from its file
  TUnitRef model = serializer->UnMarshalFromFile(AFileName, AError, &entry.FSource);
  if (!model) return false;
  if (!AName.empty() && !SameName(model->Name(), AName)) {
    if (AError) *AError = AFileName + " holds unit " + model->Name() + ", not " + std::string(AName);
    return false;
  }
  const bool stamped = !entry.FSource.FFileName.empty();
  AOut = {.FModel = std::move(model), .FEntry = std::move(entry), .FHasEntry = stamped};
  return true;
}

TUnitRef TCodeCompleteInfo::ReadCacheFileFor(const std::string& ACacheFile, const TSourceStamp& AStamp,
                                             std::string_view AName) {
  std::shared_ptr<const TSerializer> serializer;
  {
    std::lock_guard lock(FLock);
    serializer = FSerializer;
  }
  TSourceStamp stored;
  TUnitRef model = serializer->UnMarshalFromFile(ACacheFile, nullptr, &stored);
  // A file that holds another unit is stale, however well its stamp fits.
  if (!model || !SameName(model->Name(), AName)) return nullptr;
  // The files it included must be as they were too.
  const bool sameSource = stored.FFileName == AStamp.FFileName && stored.FSize == AStamp.FSize &&
                          stored.FWriteTime == AStamp.FWriteTime;
  return sameSource && TSerializerUtils::IncludesUnchanged(stored) ? model : nullptr;
}

bool TCodeCompleteInfo::WriteCacheFile(const TUnit& AUnit, const TSourceStamp& ASource,
                                       const std::string& ACacheFolder) {
  std::shared_ptr<const TSerializer> serializer;
  std::string folder = ACacheFolder;
  {
    std::lock_guard lock(FLock);
    serializer = FSerializer;
    if (folder.empty()) folder = CacheFolderLocked();
  }
  try {
    serializer->MarshalToFile(AUnit, folder + AUnit.Name(), &ASource);
    return true;
  } catch (const std::exception& e) {
    // Completion goes on without the cache; one line says why it is slower.
    std::lock_guard lock(FLock);
    if (!FCacheWriteLogged) LogLocked(std::string("Unit cache not written : ") + e.what());
    FCacheWriteLogged = true;
    return false;
  }
}

bool TCodeCompleteInfo::WritePendingCacheFiles(bool AAll) {
  std::vector<std::pair<TUnitRef, TCacheEntry>> pending;
  {
    std::lock_guard lock(FLock);
    for (const TUnitRef& model : FUnitList) {
      const auto entry = FCacheEntries.find(model.get());
      if (entry != FCacheEntries.end() && !entry->second.FTried && !entry->second.FWritten)
        pending.emplace_back(model, entry->second);
    }
  }
  for (const auto& [model, pendingEntry] : pending) {
    // A unit queued meanwhile goes first; an ending engine writes the rest itself.
    if (!AAll && (FStopping || !FThread.Idle())) return false;
    const bool written = WriteCacheFile(*model, pendingEntry.FSource, pendingEntry.FCacheFolder);
    std::lock_guard lock(FLock);
    // The entry may have gone (the unit replaced): the file is still right
    // for the source it was made from.
    const auto entry = FCacheEntries.find(model.get());
    if (entry == FCacheEntries.end()) continue;
    entry->second.FTried = true;
    entry->second.FWritten = written;
  }
  return true;
}

void TCodeCompleteInfo::ReturnFreedMemory() {
#if defined(__GLIBC__)
  // The heap pad (PadAllocatorHeaps) lets each allocator arena keep up to
  // 64 MB of freed memory at its top, and free() never hands back the free
  // pages below an arena's top: the readers', the loader's and the parse
  // threads' arenas would hold the memory of a cold load's trees and texts
  // for the rest of the session. Once the loader is idle and its files are
  // written, that memory goes back to the system (the pad setting stays, so
  // the next burst of reading grows its heaps in large steps again).
  malloc_trim(0);
#endif
}

size_t TCodeCompleteInfo::PendingCacheWrites() const {
  std::lock_guard lock(FLock);
  return static_cast<size_t>(std::count_if(FCacheEntries.begin(), FCacheEntries.end(), [](const auto& AEntry) {
    return !AEntry.second.FTried && !AEntry.second.FWritten;
  }));
}

void TCodeCompleteInfo::LoadUnits() {
  const auto start = TClock::now();
  std::string folder;
  std::string pattern;
  {
    std::lock_guard lock(FLock);
    folder = CacheFolderLocked();
    pattern = FSerializer->SEARCH_PATTERN();
  }
  LoadUnits(folder, pattern, utJson);
  AddLog("LoadUnits Time(mc) : " + ElapsedMs(start));
}

void TCodeCompleteInfo::LoadUnits(const std::string& APath, std::string_view AFindName,
                                  TUsesType AUsesType) {
  if (AUsesType != utJson) return;
  std::error_code error;
  fs::recursive_directory_iterator it(APath, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    std::error_code statusError;
    if (!it->is_regular_file(statusError)) continue;
    if (!TSerializerUtils::MatchesMask(it->path().filename().string(), AFindName)) continue;
    try {
      LoadUnitFromCache(it->path().string());
    } catch (const std::exception&) {
      // one unreadable file does not stop the others
    }
  }
}

void TCodeCompleteInfo::SaveUnits() {
  const auto start = TClock::now();
  std::lock_guard lock(FLock);
  const std::string folder = CacheFolderLocked();
  // Only what is not in the cache yet: a model written earlier keeps the file,
  // and a rewrite would not make it any truer.
  for (const TUnitRef& model : FUnitList) {
    const auto entry = FCacheEntries.find(model.get());
    if (entry == FCacheEntries.end() || entry->second.FWritten) continue;
    try {
      const std::string& modelFolder = entry->second.FCacheFolder.empty() ? folder : entry->second.FCacheFolder;
      FSerializer->MarshalToFile(*model, modelFolder + model->Name(), &entry->second.FSource);
      entry->second.FWritten = true;
    } catch (const std::exception& e) {
      LogLocked(std::string("SaveUnits Error : ") + e.what());
    }
  }
  LogLocked("SaveUnits Time(mc) : " + ElapsedMs(start));
}

// --- Scope -----------------------------------------------------------------

void TCodeCompleteInfo::SetCurrentUnit(TUnitRef AValue) {
  std::lock_guard lock(FLock);
  SetCurrentUnitLocked(std::move(AValue));
}

void TCodeCompleteInfo::SetCurrentUnitLocked(TUnitRef AValue) {
  FCurrentUnit = std::move(AValue);
  FUsesRank = FCurrentUnit ? ScopeRanksOf(*FCurrentUnit) : TScopeRanks();
  FOwnTypes.Clear();
  for (const auto& [key, model] : SharedTypeList(FCurrentUnit, false))
    if (model && !key.empty()) FOwnTypes.Add(key, model);
  // The current method belongs to the current unit: look it up again in the
  // new model at the caret's last position, also when the caret came there
  // before the unit's first parse.
  FCurrentChain = FCurrentUnit && FCurrentMethodPos != TPoint{-1, -1}
                      ? FCurrentUnit->MethodChain(FCurrentMethodPos)
                      : std::vector<const TMethod*>{};
  FCurrentMethod = FCurrentChain.empty() ? nullptr : TMethodRef(FCurrentUnit, FCurrentChain.back());
  RebuildScopeLocked();
}

void TCodeCompleteInfo::RebuildScopeLocked() {
  FVariablesTrie.Clear();
  FVariablesTrie.LoadFromUnit(false, FCurrentUnit.get(), false, KCurrentUnitRank);
  MethodScopeLocked(FCurrentChain, true);
  if (FCurrentUnit) AddUnitsToScopeLocked(FVariablesTrie, FUnitList, ScopeUsesLocked());
}

const TMethod* TCodeCompleteInfo::OuterMethodLocked() const {
  return FCurrentChain.empty() ? nullptr : FCurrentChain.front();
}

void TCodeCompleteInfo::MethodScopeLocked(const std::vector<const TMethod*>& AChain, bool AAdd) {
  if (AChain.empty()) return;
  // A scope name's first value is the one a lookup takes among equals: the
  // innermost routine's locals go in before those of the routines around it.
  for (auto routine = AChain.rbegin(); routine != AChain.rend(); ++routine) {
    std::vector<TUnitItem> locals = (*routine)->GetVariables();
    // A function's code reads its value as Result.
    if (!(*routine)->ReturnType().empty()) locals.push_back({"Result", (*routine)->ReturnType(), {}});
    if (AAdd) FVariablesTrie.AddItems(locals, vtLocal);
    else FVariablesTrie.RemoveItems(locals, vtLocal);
  }
  const TUnitRef owner = MethodOwnerLocked(AChain.front());
  if (!owner) return;
  if (AAdd) FVariablesTrie.LoadFromUnit(false, owner.get(), false);
  else FVariablesTrie.RemoveFromUnit(false, owner.get(), false);
  // A helper's code has the helped type as Self, with its members (a type
  // without a model, «string», has the helper's alone).
  TUnitRef selfType = owner;
  const bool helper = owner->UnitType() == utClassHelper;
  const TUnitItem self{"Self", helper ? owner->Parent() : owner->GetClassName(), {}};
  if (AAdd) FVariablesTrie.AddItems({self}, vtLocal);
  else FVariablesTrie.RemoveItems({self}, vtLocal);
  if (helper) {
    TUnitRef helped;
    if (!ResolveTypeLocked(WithoutTypeParams(owner->Parent()), nullptr, helped)) return;
    selfType = AliasTargetLocked(std::move(helped));
    LoadMembers(FVariablesTrie, *selfType, MemberVisibilityLocked(*selfType, *selfType, nullptr, true), AAdd);
  }
  // An ancestor declared in this unit shows its private members too.
  for (const TUnitRef& ancestor : AncestorsLocked(selfType))
    LoadMembers(FVariablesTrie, *ancestor,
                MemberVisibilityLocked(*selfType, *ancestor, selfType == owner ? owner.get() : nullptr, true),
                AAdd);
}

void TCodeCompleteInfo::SetCurrentMethod(TMethodRef AValue) {
  std::lock_guard lock(FLock);
  SetCurrentMethodLocked(std::move(AValue));
}

void TCodeCompleteInfo::SetCurrentMethodLocked(TMethodRef AValue, std::vector<const TMethod*> AChain) {
  LogLocked("CurrentMethod : " + (AValue ? AValue->Name() : std::string("nil")));
  if (AChain.empty() && AValue) AChain = {AValue.get()};
  // Still in the same routine (the caret moved inside it): the scope stays.
  if (AChain == FCurrentChain && AValue == FCurrentMethod) return;
  // A plain routine has no owner type, but its locals and parameters are in
  // scope all the same.
  MethodScopeLocked(FCurrentChain, false);
  MethodScopeLocked(AChain, true);
  FCurrentMethod = std::move(AValue);
  FCurrentChain = std::move(AChain);
}

TMethodRef TCodeCompleteInfo::FindMethod(TPoint APos) {
  std::lock_guard lock(FLock);
  FCurrentMethodPos = APos;
  std::vector<const TMethod*> chain =
      FCurrentUnit ? FCurrentUnit->MethodChain(APos) : std::vector<const TMethod*>{};
  TMethodRef ref = chain.empty() ? nullptr : TMethodRef(FCurrentUnit, chain.back());
  SetCurrentMethodLocked(ref, std::move(chain));
  return ref;
}

// --- Properties ------------------------------------------------------------

std::string TCodeCompleteInfo::GetCachePath(std::string_view ASub) const {
  std::lock_guard lock(FLock);
  std::string path = IncludeTrailingPathDelimiter(FProductFolder);
  if (!ASub.empty()) path += std::string(ASub) + PathDelim + FPlatform + PathDelim;
  return path;
}

std::string TCodeCompleteInfo::CacheFolderLocked() const {
  return TSerializerUtils::CacheFolder(FProductFolder, FPlatform);
}

std::vector<TUnitRef> TCodeCompleteInfo::UnitList() const {
  std::lock_guard lock(FLock);
  return FUnitList;
}

TUnitRef TCodeCompleteInfo::CurrentUnit() const {
  std::lock_guard lock(FLock);
  return FCurrentUnit;
}

TMethodRef TCodeCompleteInfo::CurrentMethod() const {
  std::lock_guard lock(FLock);
  return FCurrentMethod;
}

std::vector<std::string> TCodeCompleteInfo::PathList() const {
  std::lock_guard lock(FLock);
  return FPathList;
}

std::vector<std::string> TCodeCompleteInfo::SplitSearchPath(std::string_view AText) {
  std::vector<std::string> folders;
  size_t start = 0;
  while (start <= AText.size()) {
    size_t end = AText.find_first_of(";\r\n", start);
    if (end == std::string_view::npos) end = AText.size();
    std::string_view folder = AText.substr(start, end - start);
    while (!folder.empty() && (folder.front() == ' ' || folder.front() == '\t')) folder.remove_prefix(1);
    while (!folder.empty() && (folder.back() == ' ' || folder.back() == '\t')) folder.remove_suffix(1);
    if (!folder.empty()) folders.emplace_back(folder);
    start = end + 1;
  }
  return folders;
}

void TCodeCompleteInfo::SetPathList(std::string_view AText) {
  SetPathList(SplitSearchPath(AText));
}

void TCodeCompleteInfo::SetPathList(std::vector<std::string> AFolders) {
  std::vector<std::string> again;
  {
    std::lock_guard lock(FLock);
    if (FPathList == AFolders) return;
    FPathList = std::move(AFolders);
    FFileIndex.reset();
    // A unit read with an include missing is read again: the new folders may
    // hold the include.
    again = StaleUnitsLocked([this](const std::string& AKey) { return FIncompleteKeys.contains(AKey); });
  }
  FPrefetch->Clear();  // read from the old folders
  FThread.ExecuteFailedTask();
  if (!again.empty()) {
    FThread.RetryTasks(again);
    FPrefetch->Add(again);
  }
}

std::vector<std::string> TCodeCompleteInfo::StaleUnitsLocked(
    const std::function<bool(const std::string&)>& AWhich) {
  // Only used units the loader registered: the others have no file it reads.
  std::vector<std::string> names;
  for (const TUnitRef& model : FUnitList) {
    const std::string key = NameKey(model->Name());
    if (model != FCurrentUnit && FQueuedKeys.contains(key) && AWhich(key)) {
      FStaleKeys.insert(key);
      names.push_back(model->Name());
    }
  }
  return names;
}

TSerializerType TCodeCompleteInfo::SerializerType() const {
  std::lock_guard lock(FLock);
  return FSerializerType;
}

void TCodeCompleteInfo::SetSerializerType(TSerializerType AValue) {
  if (AValue != stJDO) throw std::invalid_argument("Only the JDO unit cache is available");
  std::lock_guard lock(FLock);
  if (FSerializerType == AValue) return;
  FSerializer = std::make_shared<TSerializerJDO>();
  FSerializerType = AValue;
}

std::vector<std::string> TCodeCompleteInfo::Log() const {
  std::lock_guard lock(FLock);
  return {FLog.begin(), FLog.end()};
}

void TCodeCompleteInfo::LogLocked(std::string ALine) {
  // A line per caret move, and lines that quote names from the text (an
  // include's): only the newest lines are kept, each cut to a bounded length.
  if (ALine.size() > MaxLogLineBytes) {
    size_t cut = MaxLogLineBytes - 3;
    while (cut > 0 && (static_cast<unsigned char>(ALine[cut]) & 0xC0) == 0x80) --cut;
    ALine.resize(cut);
    ALine += "...";
  }
  FLogBytes += ALine.size();
  FLog.push_back(std::move(ALine));
  while (FLog.size() > MaxLogLines || FLogBytes > MaxLogBytes) {
    FLogBytes -= FLog.front().size();
    FLog.pop_front();
  }
}

void TCodeCompleteInfo::AddLog(std::string ALine) {
  std::lock_guard lock(FLock);
  LogLocked(std::move(ALine));
}

std::string TCodeCompleteInfo::CurrentPlatform() const {
  std::lock_guard lock(FLock);
  return FPlatform;
}

void TCodeCompleteInfo::SetCurrentPlatform(std::string AValue) {
  std::vector<std::string> again;
  {
    std::lock_guard lock(FLock);
    if (FPlatform == AValue) return;
    FPlatform = std::move(AValue);
    // The used units the loader registered were read with the old platform's
    // defines: each is read again (they serve until their new model comes).
    again = StaleUnitsLocked([](const std::string&) { return true; });
  }
  FPrefetch->Clear();  // read with the old platform's defines and cache folder
  FThread.ExecuteFailedTask();
  if (!again.empty()) {
    FThread.RetryTasks(again);
    FPrefetch->Add(again);
  }
}

bool TCodeCompleteInfo::RegisteredAndCurrent(const std::string& AName) {
  std::lock_guard lock(FLock);
  return FindUnitLocked(AName) >= 0 && !FStaleKeys.contains(NameKey(AName));
}

std::string TCodeCompleteInfo::DefaultPlatform() {
#if defined(__linux__)
  return "LINUX";
#else
  return "MSWINDOWS";
#endif
}

TPrevList TCodeCompleteInfo::PrevList() const {
  std::lock_guard lock(FLock);
  return FPrevList;
}

void TCodeCompleteInfo::SetPrevListIsParams(bool AValue) {
  std::lock_guard lock(FLock);
  if (FPrevList.FIsParams && !AValue) FPrevList.FList.clear();
  FPrevList.FIsParams = AValue;
}

std::vector<std::string> TCodeCompleteInfo::ScopeNames() {
  std::lock_guard lock(FLock);
  return FVariablesTrie.Names();
}

std::vector<TVar> TCodeCompleteInfo::ScopeValues(std::string_view AName) const {
  std::lock_guard lock(FLock);
  const std::vector<TVar>* values = FVariablesTrie.Values(AName);
  return values ? *values : std::vector<TVar>{};
}

bool TCodeCompleteInfo::HasType(std::string_view AKey) const {
  std::lock_guard lock(FLock);
  return FSvStringTrie.Contains(AKey);
}

}  // namespace iw::completion
