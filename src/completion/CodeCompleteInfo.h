// TCodeCompleteInfo: the code-completion engine. Turns Pascal text or files into
// unit models (parser → syntax-tree XML → model), writes each to the unit cache,
// keeps the registered models with their types in a type trie, loads used units
// on its loader thread (from source or cache, whichever is newer), keeps the
// scope trie of the names visible at the caret and answers completion lookups.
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

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "completion/CodeModel.h"
#include "completion/LifeThread.h"
#include "completion/Serializer.h"
#include "completion/StringTrieList.h"

namespace iw::completion {

enum TSerializerType : int { stJDO, stJSON };

using TMethodRef = std::shared_ptr<const TMethod>;

class TCodeCompleteInfo {
 public:
  // AProductFolder holds the unit cache ("Cache/<platform>/").
  explicit TCodeCompleteInfo(std::string AProductFolder);
  ~TCodeCompleteInfo();
  TCodeCompleteInfo(const TCodeCompleteInfo&) = delete;
  TCodeCompleteInfo& operator=(const TCodeCompleteInfo&) = delete;

  // Parses the text (UTF-16 as the editor holds it) or file with the platform
  // define ('' = CurrentPlatform) and registers the model. True when a model was
  // registered; a parse error (iw::EParserException, pascal::ESyntaxError) and
  // a cache write error propagate. The parse runs on a thread with the parser's
  // full stack. Include files are read beside AFileName (the file the text comes
  // from, or the name of the pane that holds it), then in the search path; one
  // that cannot be read is logged and passed over.
  bool ParseFromText(std::u16string_view AText, bool AIsCurrent, std::string_view APlatform = {},
                     const std::string& AFileName = {});
  bool ParseFromFile(const std::string& AFileName, bool AIsCurrent,
                     std::string_view APlatform = {});
  // Loads syntax-tree XML into a model, writes its cache file, registers it.
  bool Parse(std::u16string_view AXml, bool AIsCurrent);

  void AddUnit(TUnitRef AUnit);
  bool FindUnit(std::string_view AName, int& AIndex) const;
  std::vector<std::string> GetMissingUses(const std::vector<std::string>& AUses) const;
  void QueueUses(const TUnitRef& AUnit);
  static std::vector<TUnitRef> GetFoundUnits(const std::vector<TUnitRef>& AValues,
                                             const std::vector<std::string>& AUses);

  // The loader thread's task: true when the unit is registered or was loaded.
  bool LoadUnitTask(const std::string& AName);
  // Reads one cache file and registers its model; false when unreadable.
  bool LoadUnitFromCache(const std::string& AFileName, std::string* AError = nullptr);
  // Reads every cache file of the cache folder, or of APath with the mask
  // AFindName (sub-folders included); only utJson reads anything.
  void LoadUnits();
  void LoadUnits(const std::string& APath, std::string_view AFindName, TUsesType AUsesType);
  // Writes every registered model to its cache file; errors are logged.
  void SaveUnits();

  // The routine body of the current unit at the position (X column, Y line,
  // 1-based), made the current method; nullptr without a current unit.
  TMethodRef FindMethod(TPoint APos);

  // The completion lookup: entries for the expression before the caret.
  bool TryGetValue(std::string_view S, std::vector<std::string>& AValue, bool AOnlyPublic,
                   bool AParams);

  // The product folder + "/", then ASub + "/" + platform + "/" when ASub is set.
  std::string GetCachePath(std::string_view ASub) const;

  // Properties.
  std::vector<TUnitRef> UnitList() const;
  TUnitRef CurrentUnit() const;
  void SetCurrentUnit(TUnitRef AValue);
  TMethodRef CurrentMethod() const;
  void SetCurrentMethod(TMethodRef AValue);
  std::vector<std::string> PathList() const;
  // One folder per line (LF or CR LF); a line is one folder even with ';' in it.
  void SetPathList(std::string_view AText);
  void SetPathList(std::vector<std::string> AFolders);
  TSerializerType SerializerType() const;
  // Only the JDO back end is built; stJSON is refused with std::invalid_argument.
  void SetSerializerType(TSerializerType AValue);
  std::vector<std::string> Log() const;
  TLifeThread<std::string>& ThreadLoad() { return FThread; }
  std::string CurrentPlatform() const;
  void SetCurrentPlatform(std::string AValue);
  TPrevList PrevList() const;
  // Leaving parameter mode empties the recorded list.
  void SetPrevListIsParams(bool AValue);
  // The scope trie's names (upper-cased, ascending), for tests and tools.
  std::vector<std::string> ScopeNames();
  // Every value of the scope trie under AName.
  std::vector<TVar> ScopeValues(std::string_view AName) const;
  bool HasType(std::string_view AKey) const;

  // The lookup's steps, on a given list.
  static void FilterByPrefix(bool AHasTail, std::vector<std::string>& AList,
                             std::string_view AFilter);
  static void ExtractParams(bool AParams, std::vector<std::string>& AList);

 private:
  // Caller holds FLock.
  int FindUnitLocked(std::string_view AName) const;
  std::vector<std::string> MissingUsesLocked(const std::vector<std::string>& AUses) const;
  std::vector<std::string> AddUnitLocked(const TUnitRef& AUnit);
  void SetCurrentUnitLocked(TUnitRef AValue);
  void SetCurrentMethodLocked(TMethodRef AValue);
  void RebuildScopeLocked();
  void AddUnitsToScopeLocked(TScopeTrie& AScope, const std::vector<TUnitRef>& ASources,
                             const std::vector<std::string>& AUses);
  void LogLocked(std::string ALine);
  void AddLog(std::string ALine);
  std::string CacheFolderLocked() const;
  std::string CacheFolder() const;
  TUnitRef LoadXml(std::u16string_view AXml);
  bool RegisterParsed(TUnitRef AUnit, bool AIsCurrent);
  bool TryGetValueLocked(std::string_view S, std::vector<std::string>& AValue, bool AOnlyPublic,
                         bool AParams);

  const std::string FProductFolder;
  mutable std::mutex FLock;
  TPrevList FPrevList;
  std::string FPlatform = "MSWINDOWS";
  std::shared_ptr<const TSerializer> FSerializer;
  TSerializerType FSerializerType = stJDO;
  std::vector<std::string> FPathList;
  std::vector<std::string> FLog;
  std::vector<TUnitRef> FUnitList;
  TUnitRef FCurrentUnit;
  TMethodRef FCurrentMethod;
  TPoint FCurrentMethodPos{-1, -1};
  TTypeTrie FSvStringTrie;
  TScopeTrie FVariablesTrie;
  // Declared last: destroyed (and joined) first, before anything its task reads.
  TLifeThread<std::string> FThread;
};

}  // namespace iw::completion
