// TCodeCompleteInfo: the code-completion engine. Turns Pascal text or files into
// unit models (parser → syntax-tree XML → model), writes a source file's model
// to the unit cache, keeps the registered models with their types in a type
// trie, loads used units on its loader thread (from the cache when its entry was
// made from the source as it is now, else from the source), keeps the
// scope trie of the names visible at the caret and answers completion lookups.
//
// The unit cache is an optimisation and never a source of truth: an entry is
// written only for a model parsed from a source file, carries that file's
// stamp and those of the files it included, and is read back only while the
// source found and every included file have the same stamp; a
// model of an editor's text (possibly unsaved) stays in memory; a cache that
// cannot be written is logged once and otherwise ignored.
//
// Concurrency: one engine lock (FLock) guards every read and change of the
// unit list, both tries, the current unit and method, the previous list, the
// platform, the path list and the log. Parsing, XML loading and cache file I/O
// run outside it on the calling thread (SaveUnits alone holds it throughout,
// so no model changes while it is written). Names for the loader thread are
// gathered under the lock and queued after it is released. Models are shared
// immutable (std::shared_ptr<const TUnit>): a replaced model lives on only as
// long as a reader still holds it, and no trie entry points into it.
#pragma once

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "completion/CodeModel.h"
#include "completion/LifeThread.h"
#include "completion/MemberLists.h"
#include "completion/Serializer.h"
#include "completion/StringTrieList.h"
#include "completion/UnitNames.h"
#include "completion/UnitPrefetch.h"

namespace iw {
class TSyntaxNode;
}  // namespace iw

namespace iw::pascal {
class TFileIncludeHandler;
}  // namespace iw::pascal

namespace iw::completion {

class TUnitFileIndex;

enum TSerializerType : int { stJDO, stJSON };

using TMethodRef = std::shared_ptr<const TMethod>;

// A text too large to be parsed for completion; what() says so for the
// status bar.
class ETextTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TCodeCompleteInfo {
 public:
  // The largest text parsed for completion: UTF-16 code units of a text,
  // bytes of a file. The parse, its XML, the document and the model need about
  // sixty times the text's size at their peak; the largest units of the Free
  // Pascal sources are under 1 MB.
  static constexpr std::size_t kMaxParseSize = 8 * 1024 * 1024;
  // The included files of one parse for completion hold no more than that
  // together (UTF-16 code units): a parse beyond it ends with
  // pascal::EIncludeError, as one beyond the parser's own room does.
  static constexpr std::int64_t kMaxIncludedSize = kMaxParseSize;
  // "Too large for code completion: N MB (at most 8 MB)".
  static std::string TooLargeMessage(uint64_t ASize);

  // AProductFolder holds the unit cache ("Cache/<platform>/").
  explicit TCodeCompleteInfo(std::string AProductFolder);
  // Waits for the loader thread and the readers (see Terminate).
  ~TCodeCompleteInfo();
  TCodeCompleteInfo(const TCodeCompleteInfo&) = delete;
  TCodeCompleteInfo& operator=(const TCodeCompleteInfo&) = delete;

  // Asks the loader thread and the readers to end after the unit each is on,
  // and returns at once: they read and register nothing more, and no used unit
  // is queued any more. One of them may be held for good by a file system that
  // does not answer, and the destructor waits for them: an owner that must not
  // wait calls this and lets the last reference to the engine go on a thread of
  // its own.
  void Terminate();

  // Parses the text (UTF-16 as the editor holds it) or file with the platform
  // define ('' = CurrentPlatform) and registers the model. True when a model was
  // registered; a parse error (iw::EParserException, pascal::ESyntaxError)
  // propagates. The parse runs on a thread with the parser's full stack. Only
  // the file's model is written to the unit cache, with the stamps of the file
  // and of the files it included.
  // Include files are read beside AFileName (the file the text comes from, or the
  // name of the pane that holds it), then in the search path; one that cannot be
  // read is logged and passed over.
  // A text of more than kMaxParseSize code units is not parsed: ETextTooLarge.
  bool ParseFromText(std::u16string_view AText, bool AIsCurrent, std::string_view APlatform = {},
                     const std::string& AFileName = {});
  // A file parsed for another unit (not AIsCurrent) is read up to its
  // implementation part (InterfacePart): that is all another unit sees.
  // A file larger than kMaxParseSize bytes is not read: ETextTooLarge.
  bool ParseFromFile(const std::string& AFileName, bool AIsCurrent,
                     std::string_view APlatform = {});
  // Loads syntax-tree XML into a model and registers it (memory only).
  bool Parse(std::u16string_view AXml, bool AIsCurrent);

  void AddUnit(TUnitRef AUnit);
  // The registered model a uses clause names as AName (FindUsedUnit: ASCII
  // case ignored, a short name matches the one unit registered with a scope
  // prefix); -1 and false when there is none.
  bool FindUnit(std::string_view AName, int& AIndex) const;
  // The registered model with AUnit's name (ASCII case ignored); when found,
  // AUnit takes its slot, its types and its place in the scope.
  bool FindUnit(const TUnitRef& AUnit, int& AIndex);
  // The names of AUses, in order and each once, that name no registered model.
  std::vector<std::string> GetMissingUses(const std::vector<std::string>& AUses) const;
  // The models of AValues, in their order, that a name of AUses names.
  static std::vector<TUnitRef> GetFoundUnits(const std::vector<TUnitRef>& AValues,
                                             const std::vector<std::string>& AUses);

  // The loader thread's task: true when the unit is registered or was loaded.
  bool LoadUnitTask(const std::string& AName);
  // Reads one cache file and registers its model; false when unreadable, or
  // when AName is given and the file holds another unit.
  bool LoadUnitFromCache(const std::string& AFileName, std::string* AError = nullptr,
                         std::string_view AName = {});
  // Reads every cache file of the cache folder, or of APath with the mask
  // AFindName (sub-folders included); only utJson reads anything.
  void LoadUnits();
  void LoadUnits(const std::string& APath, std::string_view AFindName, TUsesType AUsesType);
  // Writes the registered models parsed from a source whose cache file was not
  // written yet (the folder could not be written then); errors are logged.
  void SaveUnits();
  // Used units parsed from their source are written to the cache after the
  // loader has registered every unit queued, not by the readers: writing took
  // a twentieth of a cold first answer's work. The loader thread writes them
  // when its queue runs empty, one file at a time, and leaves the rest for its
  // next pause as soon as a unit is queued; the destructor writes what is left.
  // The count of such models whose write has not been tried yet.
  size_t PendingCacheWrites() const;

  // The routine body of the current unit at the position (X column, Y line,
  // 1-based), made the current method; nullptr without a current unit.
  TMethodRef FindMethod(TPoint APos);

  // The completion lookup: entries for the expression before the caret. With
  // AParams, S is a call's routine (the caret after its "(" or ","): its
  // parameter texts, which later requests for the same S repeat; without it
  // the members S names, or the names in scope for a bare name.
  // AComplete, when given, is false when the list found may grow once more
  // used units are registered (an ancestor of the type it lists is not
  // registered yet).
  bool TryGetValue(std::string_view S, std::vector<std::string>& AValue, bool AOnlyPublic, bool AParams,
                   bool* AComplete = nullptr);

  // The product folder + "/", then ASub + "/" + platform + "/" when ASub is set.
  std::string GetCachePath(std::string_view ASub) const;

  // Properties.
  std::vector<TUnitRef> UnitList() const;
  TUnitRef CurrentUnit() const;
  void SetCurrentUnit(TUnitRef AValue);
  TMethodRef CurrentMethod() const;
  void SetCurrentMethod(TMethodRef AValue);
  std::vector<std::string> PathList() const;
  // The folders of a search path as the runtime-library setting and
  // «complete --path» write it: separated by ";" (line breaks also separate),
  // blanks around each folder ignored, empty entries skipped.
  static std::vector<std::string> SplitSearchPath(std::string_view AText);
  // SplitSearchPath of AText.
  void SetPathList(std::string_view AText);
  // A path other than the one set before retries every used unit that failed
  // to load (a folder that was missing may hold it now).
  void SetPathList(std::vector<std::string> AFolders);
  // What went wrong loading used units since the last call, one line per unit
  // («Used unit Foo: foo.pas [12, 5] message»); each unit's failure is told once.
  std::vector<std::string> TakeUnitFailures();
  TSerializerType SerializerType() const;
  // Only the JDO back end is built; stJSON is refused with std::invalid_argument.
  void SetSerializerType(TSerializerType AValue);
  // The newest lines, oldest first: at most MaxLogLines lines of at most
  // MaxLogLineBytes bytes each (a longer one is cut and ends in "..."), and
  // at most MaxLogBytes bytes in all.
  std::vector<std::string> Log() const;
  static constexpr size_t MaxLogLines = 4000;
  static constexpr size_t MaxLogLineBytes = 1024;
  static constexpr size_t MaxLogBytes = 256 * 1024;
  TLifeThread<std::string>& ThreadLoad() { return FThread; }
  // Whether used units are still to be loaded (queued or being read).
  bool Loading() const { return !FThread.Idle(); }
  // Called after the current text's model was registered and after the
  // loader finished a used unit (registered or failed), on the thread that
  // did it, without the engine lock: a list that found nothing may find
  // something now. Setting it (also to nothing) waits for a call under way,
  // so an owner that clears it before it goes is called no more.
  void SetOnUnitsChanged(std::function<void()> AValue);
  // For tests: called on the loader thread before it registers used unit
  // AName, which arrives once the call returns.
  void SetOnBeforeRegister(std::function<void(const std::string& AName)> AValue);
  // The platform define the parser gets: "MSWINDOWS", "ANDROID", "MACOS",
  // "IOS" or "LINUX"; the platform the program runs on until another is chosen.
  std::string CurrentPlatform() const;
  void SetCurrentPlatform(std::string AValue);
  static std::string DefaultPlatform();
  TPrevList PrevList() const;
  // Leaving parameter mode empties the recorded list.
  void SetPrevListIsParams(bool AValue);
  // The scope trie's names (upper-cased, ascending), for tests and tools.
  std::vector<std::string> ScopeNames();
  // Every value of the scope trie under AName.
  std::vector<TVar> ScopeValues(std::string_view AName) const;
  bool HasType(std::string_view AKey) const;

  // The names in scope a bare name lists (spelled as declared, ascending by
  // their upper-cased keys, no class
  // helper keys), kept by FilterByPrefix when AFilter is not empty.
  std::vector<std::string> BareNames(std::string_view AFilter) const;

  // The lookup's steps, on a given list.
  static void FilterByPrefix(bool AHasTail, std::vector<std::string>& AList,
                             std::string_view AFilter);
  // How many entries this thread's FilterByPrefix widened whole to UTF-16.
  static uint64_t WidenedEntries();
  // How many names of the scope this thread's BareNames read.
  static uint64_t ScopeNamesRead();
  static void ExtractParams(bool AParams, std::vector<std::string>& AList);
  // Keeps the entries named AName (ASCII case ignored).
  static void KeepNamed(std::vector<std::string>& AList, std::string_view AName);

 private:
  // Caller holds FLock.
  int FindUnitLocked(std::string_view AName) const;
  int FindUnitLocked(const TUnitRef& AUnit);
  std::vector<std::string> MissingUsesLocked(const std::vector<std::string>& AUses) const;
  std::vector<std::string> AddUnitLocked(const TUnitRef& AUnit);
  void SetCurrentUnitLocked(TUnitRef AValue);
  // AChain: the routines from the body of the unit down to AValue's routine
  // (Self's type is the outermost one's owner); {AValue} when empty.
  void SetCurrentMethodLocked(TMethodRef AValue, std::vector<const TMethod*> AChain = {});
  void RebuildScopeLocked();
  // The type model under AKey as code written in unit AFrom means it (null:
  // the current unit, whose routine's and implementation's types count too):
  // AFrom's own, else the registered units' public ones, the nearest in
  // AFrom's scope first; for «TObject» without one, the built-in model.
  bool FindTypeLocked(std::string_view AKey, TUnitRef& AModel, const TUnit* AFrom = nullptr) const;
  // The model of the routine's owner type (its type parameters ignored), or null.
  TUnitRef MethodOwnerLocked(const TMethod* AMethod) const;
  // AType's registered ancestors, nearest first; the walk ends at an ancestor
  // that is missing, not a class, or met before. A class declared without an
  // ancestor ends in TObject (a registered one, else BuiltinTObject()).
  // AComplete, when given, is false when the chain may grow once more units
  // are registered: it ends at an ancestor no registered unit declares, or in
  // the built-in TObject while the System unit is queued and not registered.
  std::vector<TUnitRef> AncestorsLocked(const TUnitRef& AType, bool* AComplete = nullptr) const;
  // The type an alias names («TIntBox = specialize TBox<Integer>»,
  // «TAlias = TFoo»), followed to the end; any other model as it is.
  TUnitRef AliasTargetLocked(TUnitRef AType) const;
  // The model a type name written in AContext's declaration or code means:
  // a type nested in AContext, in one of its ancestors, in an outer class
  // (and its ancestors), outermost last; then the name as a whole, as the
  // unit that declares AContext sees it (its own, then its used units'). A
  // null AContext: the name alone, as the current unit sees it. AContext may
  // be a unit model (a name written in its declarations).
  bool ResolveTypeLocked(std::string_view AName, const TUnitRef& AContext, TUnitRef& AModel) const;
  // The type AName names among those declared in the classes around AType,
  // innermost first (not in their ancestors: the ancestor walk and the alias
  // walk use it, so it never walks ancestors itself).
  bool NestedTypeLocked(std::string_view AName, const TUnitRef& AType, TUnitRef& AModel) const;
  // The type a unit-qualified name («Store.TStore») names: the one its unit
  // declares; false when no prefix of AName is a registered unit's name.
  bool UnitQualifiedTypeLocked(std::string_view AName, TUnitRef& AModel) const;
  // The model of the value ALevels indexes into a value of type AType give:
  // an «array of» or a named array per level, and a class's default
  // property (as many levels as it has indexes); false when the levels do
  // not fit the type.
  bool ResolveIndexedTypeLocked(std::string AType, int ALevels, TUnitRef AContext, TUnitRef& AModel) const;
  // The type model that declares AType (an outer class), or null.
  static TUnitRef OuterTypeLocked(const TUnitRef& AType);
  // Where the names of AType's declaration are written: the outer class, else
  // the unit model that declares AType (a context for ResolveTypeLocked).
  static TUnitRef DeclaringScopeLocked(const TUnitRef& AType);
  // The unit model a model belongs to (itself for a unit; a type of a
  // routine, which no section holds, itself).
  static const TUnit& RootUnit(const TUnit& AModel);
  // The unit whose code AModel's declaration is written in: its unit, or the
  // current unit for a type of a routine.
  const TUnit* WrittenInLocked(const TUnit& AModel) const;
  // The property named AName (or, with an empty name, the default
  // property) that AType or its nearest ancestor declares with a type;
  // AOwner is the model that declares it.
  const TUnitItem* TypedPropertyLocked(const TUnitRef& AType, std::string_view AName, TUnitRef& AOwner) const;
  // A property redeclared without its type («property Caption;») lists the
  // type its ancestor declared: AType's ancestors (AncestorsLocked) are
  // walked once for the whole list.
  void FillRedeclaredPropertiesLocked(std::vector<std::string>& AList, const TUnit& AType,
                                      const std::vector<TUnitRef>& AAncestors) const;
  // Whether AName is a constructor of AType or of an ancestor; «Create» of a
  // class (every class has it) also when no declaration of it is registered.
  bool IsConstructorLocked(const TUnitRef& AType, std::string_view AName, bool ADeclared) const;
  // Whether the current unit declares the type (nested types included).
  bool DeclaredHereLocked(const TUnit& AType) const;
  // Which sections of AClass (AListed itself or one of its ancestors) the code
  // at the caret sees through an expression of type AListed, AOwner being
  // Self's type (or null): the class's own code sees every member; the
  // declaring unit's code its private and protected ones; other units the
  // public ones; a descendant's code, through Self's type, an ancestor's
  // protected and strict protected ones.
  TVisibility MemberVisibilityLocked(const TUnit& AListed, const TUnit& AClass, const TUnit* AOwner,
                                     bool AOnlyPublic) const;
  // The outermost routine around the caret: the body whose owner type is Self's.
  const TMethod* OuterMethodLocked() const;
  // Adds (or removes) what the code of the chain's innermost routine sees
  // besides the unit: the locals and parameters of every routine of the chain,
  // innermost first, then Self and the members of the outermost routine's
  // owner type and of that type's ancestors (theirs without the private ones).
  void MethodScopeLocked(const std::vector<const TMethod*>& AChain, bool AAdd);
  void AddUnitsToScopeLocked(TScopeTrie& AScope, const std::vector<TUnitRef>& ASources,
                             const std::vector<std::string>& AUses);
  // Hands the names that name no registered unit to the loader thread,
  // leaving out those it already knows in any spelling. Caller does not hold FLock.
  void QueueNames(const std::vector<std::string>& ANames);
  // The names, each once, that were never handed to the loader; they count as
  // handed from now on.
  std::vector<std::string> NewNamesLocked(const std::vector<std::string>& ANames);
  void LogLocked(std::string ALine);
  void AddLog(std::string ALine);
  std::string CacheFolderLocked() const;
  std::string CacheFolder() const;
  // The used unit's source, or failing that its cache file (a cache file is
  // looked for with the source too).
  void FindUnitFiles(const std::string& AName, const std::vector<std::string>& APaths,
                     const std::string& ACacheFolder, std::string& ASource, std::string& ACache);
  void AddUnitFailureLocked(std::string ALine);
  // A registered model's cache entry: the stamp of the source it was parsed
  // from, and whether its cache file holds it.
  struct TCacheEntry {
    TSourceStamp FSource;
    bool FWritten = false;
    bool FTried = false;  // written or failed to write since registered
    // The cache folder of the platform it was parsed for, when it was read as
    // a used unit (the platform may change before its file is written).
    std::string FCacheFolder;
  };
  // Writes the cache files of registered models not tried yet while the
  // loader stays idle (see PendingCacheWrites); all of them with AAll.
  // False when it stopped early (the loader got work or the engine ends).
  bool WritePendingCacheFiles(bool AAll);
  // Hands the memory freed by a burst of reading back to the system.
  static void ReturnFreedMemory();
  // A used unit read (from its cache file or its source) and not yet registered.
  struct TLoadedUnit {
    TUnitRef FModel{};  // null when it could not be read
    TCacheEntry FEntry{};
    bool FHasEntry = false;
    // The includes its parse could not read: the name as the directive
    // writes it, and the including file.
    std::vector<std::pair<std::string, std::string>> FMissedIncludes{};
    // Read from the cache with a note of missing includes.
    bool FIncomplete = false;
    std::string FPlatform{};  // the platform it was read under
    // A source the parser rejected: its stamp and its includes' stamps, when
    // all of them could be taken (the failure record holds for these).
    TSourceStamp FFailureSource{};
    bool FFailureStamped = false;
  };
  // Reads unit AName as the loader would register it; registers nothing, may
  // run on any thread. What goes wrong is logged, a rejected source remembered.
  TLoadedUnit ReadUsedUnit(const std::string& AName);
  // Parses a used unit's source; a rejected source is remembered (TUnitFailure).
  // ACache: the unit's cache file found beside it (may be empty).
  bool ReadUsedSource(const std::string& AName, const std::string& ASource, const std::string& ACache,
                      const std::string& APlatform, const std::string& ACacheFolder,
                      const std::vector<std::string>& APaths, TLoadedUnit& AOut);
  bool ReadCacheFile(const std::string& AFileName, std::string* AError, std::string_view AName,
                     TLoadedUnit& AOut);
  // ParseFromFile; with AOut the model goes there instead of being registered.
  // AMode: the mode of a unit without {$mode} (empty: the parser's own).
  bool ParseFileTo(const std::string& AFileName, bool AIsCurrent, std::string_view APlatform,
                   TLoadedUnit* AOut, std::u16string_view AMode = {});
  // "fpc" for a source in the runtime library's tree (the folder above the
  // System unit's found on APaths), else empty.
  std::u16string_view RuntimeLibraryMode(const std::string& ASource, const std::vector<std::string>& APaths);
  // The used units the loader registered whose NameKey AWhich takes, marked
  // stale: to be read again, the old model serving meanwhile.
  std::vector<std::string> StaleUnitsLocked(const std::function<bool(const std::string&)>& AWhich);
  // Whether unit AName is registered and was read under the platform in use.
  bool RegisteredAndCurrent(const std::string& AName);
  // The System unit's source on APaths, or empty.
  std::string SystemSource(const std::vector<std::string>& APaths);
  // The units the current unit's code sees: the System unit, then its uses
  // in the order its clauses name them.
  std::vector<std::string> ScopeUsesLocked() const;
  // The units AUnit's code sees, in the same order (ScopeUsesLocked of it).
  static std::vector<std::string> ScopeUsesOf(const TUnit& AUnit);
  // NameKey of each name of ScopeUsesOf(AUnit), to its place there (a name
  // the clauses give twice, in broken code, takes its later place).
  using TScopeRanks = std::unordered_map<std::string, int>;
  static TScopeRanks ScopeRanksOf(const TUnit& AUnit);
  // Where a unit stands in the scope of unit AFrom's code, the one rule of
  // every lookup that finds a name in several units: AFrom itself is nearest
  // (KCurrentUnitRank), then the units its uses clauses name, the last
  // nearest, then the System unit (0); -1 for a unit outside the scope.
  // ARoot: a registered unit model, or the unit of a type model; ARanks:
  // ScopeRanksOf(AFrom). ScopeRankLocked(ARoot): of the current unit's code.
  int ScopeRankLocked(const TUnit& ARoot, const TUnit& AFrom, const TScopeRanks& ARanks) const;
  int ScopeRankLocked(const TUnit& ARoot) const;
  static constexpr int KCurrentUnitRank = std::numeric_limits<int>::max();
  // The models of AModels, nearest first by the scope rank of their units in
  // the scope of AFrom's code (null: the current unit's); of one unit's
  // (class helpers for one type), the last declared first; otherwise in
  // their order.
  std::vector<TUnitRef> NearestFirstLocked(const std::vector<TUnitRef>& AModels,
                                           const TUnit* AFrom = nullptr) const;
  // The registered unit of the current unit's scope that stands at ARank
  // (ScopeRankLocked), or null.
  TUnitRef ScopeUnitOfRankLocked(int ARank) const;
  // The registered units of the current unit's scope, nearest first (not
  // the current unit itself).
  std::vector<TUnitRef> ScopeUnitsLocked() const;
  static constexpr std::string_view SystemUnitName = "System";
  // Hands the names that name no registered unit to the readers.
  void PrefetchNames(const std::vector<std::string>& ANames);

  // The define a parse for APlatform ('' = CurrentPlatform) gets.
  std::u16string DefineOf(std::string_view APlatform) const;
  TUnitRef LoadXml(std::u16string_view AXml);
  // The model of a syntax tree (the XML's model, without the XML); logs its time.
  TUnitRef LoadTree(const TSyntaxNode& ATree);
  // The parser's syntax tree of the text; logs the parser's time.
  // AIncludes, when given, reads the {$I} files (and then tells which it read).
  // AUsed: the text is another unit's, read for its declarations: the brackets
  // of typed constants' array and record values are passed over unread.
  std::unique_ptr<TSyntaxNode> ParseToTree(std::u16string_view AText, std::string_view APlatform,
                                           const std::string& AFileName,
                                           std::shared_ptr<pascal::TFileIncludeHandler> AIncludes = nullptr,
                                           std::u16string_view AMode = {}, bool AUsed = false);
  // Adds the stamps of the files AIncludes read to ASource; false when one was
  // missing, cannot be stamped, or may have changed while the parse that began
  // at AParseStart read it.
  // AMissedAllowed: a missing include does not fail it (the caller notes it).
  static bool StampIncludes(const pascal::TFileIncludeHandler& AIncludes,
                            std::filesystem::file_time_type AParseStart, TSourceStamp& ASource,
                            bool AMissedAllowed = false);
  // The search path as a failure record holds it: the folders, one per line.
  static std::string SearchPathText(const std::vector<std::string>& APaths);
  bool RegisterParsed(TUnitRef AUnit, bool AIsCurrent, const TCacheEntry* AEntry = nullptr);
  // Writes the model with the source stamp into ACacheFolder (empty: the
  // current platform's); a failure is logged once per run.
  bool WriteCacheFile(const TUnit& AUnit, const TSourceStamp& ASource, const std::string& ACacheFolder = {});
  // A cache file's model when it is unit AName made from the source with AStamp.
  TUnitRef ReadCacheFileFor(const std::string& ACacheFile, const TSourceStamp& AStamp,
                            std::string_view AName);
  std::vector<std::string> BareNamesLocked(std::string_view AFilter) const;
  // The entries of the routines named AName that the caret's code calls by
  // that name: the nearest declaring scope's (the routines around the caret,
  // Self's type and its ancestors, the current unit, the used units), its
  // overloads all.
  std::vector<std::string> RoutineEntriesLocked(std::string_view AName) const;
  bool TryGetValueLocked(std::string_view S, std::vector<std::string>& AValue, bool AOnlyPublic, bool AParams,
                         bool* AComplete);
  // What the dotted qualifiers of an expression name: an instance of Type
  // (IsType), the type itself (IsStatic), and the class helper of it.
  struct TWalk {
    bool IsType = false;
    bool IsStatic = false;
    bool HasHelper = false;
    TUnitRef Type;
    TUnitRef Helper;
    std::vector<TUnitRef> Ancestors;  // Type's, nearest first
    bool Complete = true;             // Ancestors may not grow (AncestorsLocked)
  };
  // The helper in scope for the type named by the first of ANames that has
  // one (a built-in type also by its runtime library's name), else for its
  // nearest ancestor (of AAncestors, nearest first) that has one.
  bool HelperLocked(std::initializer_list<std::string_view> ANames, const std::vector<TUnitRef>& AAncestors,
                    TUnitRef& AHelper) const;
  // Adds to AScope the members of AType and of its ancestors that code whose
  // Self's type is AOwner (or null) sees through an expression of AType.
  void LoadTypeMembersLocked(TScopeTrie& AScope, const TUnitRef& AType,
                             const std::vector<TUnitRef>& AAncestors, const TUnit* AOwner) const;
  // AOwner: Self's type or null; AWiths: the types of the «with» blocks
  // around the caret, outermost first, whose members hide other names.
  TWalk WalkLocked(const std::vector<std::string>& AQualifiers, const TUnitRef& AOwner,
                   const std::vector<TUnitRef>& AWiths) const;
  // The types of the «with» expressions around the caret in the current
  // routine, outermost first (those that resolve).
  std::vector<TUnitRef> WithTypesLocked(const TUnitRef& AOwner) const;
  bool WithHoldsLocked(const TWithBlock& ABlock) const;
  // The variables of the exception handlers around the caret, outermost first.
  std::vector<TUnitItem> BlockLocalsLocked() const;

  const std::string FProductFolder;
  mutable std::mutex FLock;
  TPrevList FPrevList;
  // The call expression whose parameter list FPrevList holds.
  std::string FPrevParamsOf;
  std::string FPlatform = DefaultPlatform();
  std::shared_ptr<const TSerializer> FSerializer;
  TSerializerType FSerializerType = stJDO;
  std::vector<std::string> FPathList;
  // The files of FPathList's folders and of the cache folder, each listed
  // once; a new one for each parse of the current text and each new path.
  std::shared_ptr<TUnitFileIndex> FFileIndex;
  std::vector<std::string> FUnitFailures;  // not yet taken by TakeUnitFailures
  // NameKey of the registered used units read under another platform or path.
  std::unordered_set<std::string> FStaleKeys;
  // NameKey of the registered used units read with an include missing.
  std::unordered_set<std::string> FIncompleteKeys;
  // NameKey of every name handed to the loader thread.
  std::unordered_set<std::string> FQueuedKeys;
  std::deque<std::string> FLog;
  size_t FLogBytes = 0;  // the bytes of FLog's lines
  bool FCacheWriteLogged = false;
  std::vector<TUnitRef> FUnitList;
  TUsedUnitIndex FUnitIndex;  // FUnitList's names
  // Keyed by the registered model; an entry leaves with its model.
  std::unordered_map<const TUnit*, TCacheEntry> FCacheEntries;
  TUnitRef FCurrentUnit;
  // ScopeRanksOf(FCurrentUnit).
  TScopeRanks FUsesRank;
  TMethodRef FCurrentMethod;
  // The routines from a body of the unit down to FCurrentMethod's, which
  // keeps them alive (they are parts of the same model).
  std::vector<const TMethod*> FCurrentChain;
  TPoint FCurrentMethodPos{-1, -1};
  TTypeTrie FSvStringTrie;
  // The current unit's types of every section: its own code sees those of its
  // implementation too, and they hide a used unit's of the same name.
  TTypeTrie FOwnTypes;
  TScopeTrie FVariablesTrie;
  // The names BareNames lists from FVariablesTrie while its stamp is FScopeNamesStamp.
  mutable std::vector<std::string> FScopeNames;
  mutable uint64_t FScopeNamesStamp = 0;
  std::atomic<bool> FStopping{false};
  // Each guards its hook and is held while it is called.
  std::mutex FUnitsChangedLock, FBeforeRegisterLock;
  std::function<void()> FOnUnitsChanged;
  std::function<void(const std::string&)> FOnBeforeRegister;
  void UnitsChanged();
  std::unique_ptr<TUnitPrefetch<TLoadedUnit>> FPrefetch;
  // Declared last: destroyed (and joined) first, before anything its task reads.
  TLifeThread<std::string> FThread;
};

}  // namespace iw::completion
