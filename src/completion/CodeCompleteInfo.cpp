// The code-completion engine: parsing, registration, loader thread, scope.
// The completion lookup itself lives in CompletionLookup.cpp.
#include "completion/CodeCompleteInfo.h"

#include <chrono>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "completion/SerializerUtils.h"
#include "pascal/IncludeFiles.h"
#include "pascal/ParseToXml.h"
#include "pascal/SimplePasPar.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace iw::completion {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

namespace {

std::string ElapsedMs(TClock::time_point AStart) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - AStart).count();
  return std::to_string(ms);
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

}  // namespace

TCodeCompleteInfo::TCodeCompleteInfo(std::string AProductFolder)
    : FProductFolder(std::move(AProductFolder)), FSerializer(std::make_shared<TSerializerJDO>()) {
  FThread.SetOnExecute([this](const std::string& AName) { return LoadUnitTask(AName); });
}

TCodeCompleteInfo::~TCodeCompleteInfo() {
  // The loader ends before anything it reads goes; its running task finishes.
  FThread.Stop();
  std::lock_guard lock(FLock);
  FVariablesTrie.Clear();
  FSvStringTrie.Clear();
  FCurrentMethod.reset();
  FCurrentUnit.reset();
  FUnitList.clear();
}

// --- Parsing ---------------------------------------------------------------

bool TCodeCompleteInfo::ParseFromText(std::u16string_view AText, bool AIsCurrent,
                                      std::string_view APlatform, const std::string& AFileName) {
  const std::u16string define =
      Utf8ToUtf16(APlatform.empty() ? CurrentPlatform() : std::string(APlatform));
  TParseOptions options;
  options.IncludeHandler = std::make_shared<pascal::TFileIncludeHandler>(AFileName, PathList());
  options.OnMessage = [this, &AFileName](pascal::TMessageEventType ATyp, const std::u16string& AMsg,
                                         int AX, int AY) {
    if (ATyp != pascal::meWarning) return;
    AddLog(TimeOfDay() + "FName : " + AFileName + " (" + std::to_string(AY) + "," +
           std::to_string(AX) + ") " + Utf16ToUtf8(AMsg));
  };
  const auto start = TClock::now();
  std::u16string xml;
  pascal::RunWithParserStack([&] { xml = ParseTextToXml(AText, define, options); });
  AddLog("TSyntaxNode.Parse Time(mc) : " + ElapsedMs(start));
  const auto parseStart = TClock::now();
  const bool result = Parse(xml, AIsCurrent);
  AddLog("Info.Parse Time(mc) : " + ElapsedMs(parseStart));
  return result;
}

bool TCodeCompleteInfo::ParseFromFile(const std::string& AFileName, bool AIsCurrent,
                                      std::string_view APlatform) {
  // Read here rather than through the parser's file entry, so that a file
  // that cannot be read is an error with its reason, not an empty unit.
  const TDecodedText text = ReadTextFile(AFileName);
  return ParseFromText(text.Text, AIsCurrent, APlatform, AFileName);
}

TUnitRef TCodeCompleteInfo::LoadXml(std::u16string_view AXml) {
  const auto start = TClock::now();
  TUnitRef model = TUnit::LoadFromASTXml(AXml);
  AddLog("TUnit.LoadFromASTXml Time(mc) : " + ElapsedMs(start));
  return model;
}

bool TCodeCompleteInfo::Parse(std::u16string_view AXml, bool AIsCurrent) {
  TUnitRef model = LoadXml(AXml);
  if (!model) return false;
  std::shared_ptr<const TSerializer> serializer;
  std::string folder;
  {
    std::lock_guard lock(FLock);
    serializer = FSerializer;
    folder = CacheFolderLocked();
  }
  serializer->MarshalToFile(*model, folder + model->Name());
  return RegisterParsed(std::move(model), AIsCurrent);
}

bool TCodeCompleteInfo::RegisterParsed(TUnitRef AUnit, bool AIsCurrent) {
  std::vector<std::string> queue;
  {
    std::lock_guard lock(FLock);
    // Registered first, so that the scope rebuild finds the new model's
    // types (the owner of the current method among them), not the old one's.
    queue = AddUnitLocked(AUnit);
    if (AIsCurrent) SetCurrentUnitLocked(AUnit);
  }
  if (!queue.empty()) FThread.AddTask(queue);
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
  if (!queue.empty()) FThread.AddTask(queue);
}

std::vector<std::string> TCodeCompleteInfo::AddUnitLocked(const TUnitRef& AUnit) {
  const int index = FindUnitLocked(AUnit->Name());
  if (index >= 0) {
    // The new model takes the old one's slot and its place in the type trie;
    // the old model goes once the last reader lets it go.
    const TUnitRef old = FUnitList[index];
    FUnitList[index] = AUnit;
    for (const auto& [key, model] : SharedTypeList(old, true)) FSvStringTrie.Remove(key, model);
  } else {
    FUnitList.push_back(AUnit);
  }
  for (const auto& [key, model] : SharedTypeList(AUnit, true))
    if (model && !key.empty()) FSvStringTrie.Add(key, model);

  if (FCurrentUnit && FCurrentUnit != AUnit) {
    if (index >= 0) {
      // A replaced unit's old public names must not linger in the scope.
      RebuildScopeLocked();
    } else {
      // Only the new model can add names: the others are in the scope already.
      AddUnitsToScopeLocked(FVariablesTrie, {AUnit}, FCurrentUnit->UsesList());
    }
  }
  return MissingUsesLocked(AUnit->UsesList());
}

bool TCodeCompleteInfo::FindUnit(std::string_view AName, int& AIndex) const {
  std::lock_guard lock(FLock);
  AIndex = FindUnitLocked(AName);
  return AIndex >= 0;
}

int TCodeCompleteInfo::FindUnitLocked(std::string_view AName) const {
  for (size_t i = 0; i < FUnitList.size(); ++i)
    if (FUnitList[i]->Name() == AName) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> TCodeCompleteInfo::GetMissingUses(
    const std::vector<std::string>& AUses) const {
  std::lock_guard lock(FLock);
  return MissingUsesLocked(AUses);
}

std::vector<std::string> TCodeCompleteInfo::MissingUsesLocked(
    const std::vector<std::string>& AUses) const {
  std::vector<std::string> missing;
  for (const std::string& name : AUses)
    if (FindUnitLocked(name) < 0) missing.push_back(name);
  return missing;
}

void TCodeCompleteInfo::QueueUses(const TUnitRef& AUnit) {
  if (!AUnit) return;
  const std::vector<std::string> missing = GetMissingUses(AUnit->UsesList());
  if (!missing.empty()) FThread.AddTask(missing);
}

std::vector<TUnitRef> TCodeCompleteInfo::GetFoundUnits(const std::vector<TUnitRef>& AValues,
                                                       const std::vector<std::string>& AUses) {
  std::vector<TUnitRef> found;
  for (const TUnitRef& model : AValues) {
    for (const std::string& name : AUses) {
      if (model->Name() == name) {
        found.push_back(model);
        break;
      }
    }
  }
  return found;
}

// --- Loader thread ---------------------------------------------------------

bool TCodeCompleteInfo::LoadUnitTask(const std::string& AName) {
  std::vector<std::string> paths;
  std::string platform;
  std::string cacheFolder;
  std::string pattern;
  {
    std::lock_guard lock(FLock);
    paths = FPathList;
    platform = FPlatform;
    cacheFolder = CacheFolderLocked();
    pattern = FSerializer->SEARCH_PATTERN();
  }
  std::string source;
  try {
    fs::file_time_type sourceTime, cacheTime;
    std::string cache;
    TSerializerUtils::FindFIle(paths, AName, "*.pas", source, sourceTime);
    TSerializerUtils::FindFIle({cacheFolder}, AName, pattern, cache, cacheTime);
    if (!source.empty() && sourceTime > cacheTime) return ParseFromFile(source, false, platform);
    if (cache.empty()) return false;
    int index = -1;
    if (FindUnit(AName, index)) return true;
    std::string error;
    if (LoadUnitFromCache(cache, &error)) return true;
    // An unreadable cache file is no reason to lose a unit whose source is at hand.
    if (!source.empty()) return ParseFromFile(source, false, platform);
    throw EUnitCacheError(error.empty() ? "Cannot read " + cache : error);
  } catch (const std::exception& e) {
    AddLog(TimeOfDay() + "FName : " + source + " " + e.what());
    return false;
  }
}

bool TCodeCompleteInfo::LoadUnitFromCache(const std::string& AFileName, std::string* AError) {
  std::shared_ptr<const TSerializer> serializer;
  {
    std::lock_guard lock(FLock);
    serializer = FSerializer;
  }
  TUnitRef model = serializer->UnMarshalFromFile(AFileName, AError);
  if (!model) return false;
  AddUnit(std::move(model));
  return true;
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
  for (const TUnitRef& model : FUnitList) {
    try {
      FSerializer->MarshalToFile(*model, folder + model->Name());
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
  // The current method belongs to the current unit: look it up again in the
  // new model at the caret position it was found at.
  if (FCurrentMethod) {
    const TMethod* method = FCurrentUnit ? FCurrentUnit->MethodsDescription(FCurrentMethodPos)
                                         : nullptr;
    FCurrentMethod = method ? TMethodRef(FCurrentUnit, method) : nullptr;
  }
  RebuildScopeLocked();
}

void TCodeCompleteInfo::RebuildScopeLocked() {
  FVariablesTrie.Clear();
  FVariablesTrie.LoadFromUnit(false, FCurrentUnit.get(), false);
  if (FCurrentMethod) {
    // The routine's owner type is loaded too, as a method switch does, so a
    // rebuild keeps the members of the type whose method holds the caret.
    TUnitRef owner;
    FSvStringTrie.Find(FCurrentMethod->Parent(), owner);
    FVariablesTrie.LoadFromMethod(FCurrentMethod.get(), owner.get());
  }
  if (FCurrentUnit) AddUnitsToScopeLocked(FVariablesTrie, FUnitList, FCurrentUnit->UsesList());
}

void TCodeCompleteInfo::AddUnitsToScopeLocked(TScopeTrie& AScope,
                                              const std::vector<TUnitRef>& ASources,
                                              const std::vector<std::string>& AUses) {
  for (const TUnitRef& model : GetFoundUnits(ASources, AUses))
    AScope.LoadFromUnit(false, model.get(), true);
}

void TCodeCompleteInfo::SetCurrentMethod(TMethodRef AValue) {
  std::lock_guard lock(FLock);
  SetCurrentMethodLocked(std::move(AValue));
}

void TCodeCompleteInfo::SetCurrentMethodLocked(TMethodRef AValue) {
  LogLocked("CurrentMethod : " + (AValue ? AValue->Name() : std::string("nil")));
  TUnitRef owner;
  if (FCurrentMethod && FSvStringTrie.Find(FCurrentMethod->Parent(), owner))
    FVariablesTrie.RemoveFromMethod(FCurrentMethod.get(), owner.get());
  if (AValue && FSvStringTrie.Find(AValue->Parent(), owner))
    FVariablesTrie.LoadFromMethod(AValue.get(), owner.get());
  FCurrentMethod = std::move(AValue);
}

TMethodRef TCodeCompleteInfo::FindMethod(TPoint APos) {
  std::lock_guard lock(FLock);
  FCurrentMethodPos = APos;
  const TMethod* method = FCurrentUnit ? FCurrentUnit->MethodsDescription(APos) : nullptr;
  TMethodRef ref = method ? TMethodRef(FCurrentUnit, method) : nullptr;
  SetCurrentMethodLocked(ref);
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

void TCodeCompleteInfo::SetPathList(std::string_view AText) {
  std::vector<std::string> folders;
  for (std::u16string& line : SplitLines(Utf8ToUtf16(AText)))
    if (!line.empty()) folders.push_back(Utf16ToUtf8(line));
  SetPathList(std::move(folders));
}

void TCodeCompleteInfo::SetPathList(std::vector<std::string> AFolders) {
  std::lock_guard lock(FLock);
  FPathList = std::move(AFolders);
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
  return FLog;
}

void TCodeCompleteInfo::LogLocked(std::string ALine) { FLog.push_back(std::move(ALine)); }

void TCodeCompleteInfo::AddLog(std::string ALine) {
  std::lock_guard lock(FLock);
  LogLocked(std::move(ALine));
}

std::string TCodeCompleteInfo::CurrentPlatform() const {
  std::lock_guard lock(FLock);
  return FPlatform;
}

void TCodeCompleteInfo::SetCurrentPlatform(std::string AValue) {
  std::lock_guard lock(FLock);
  FPlatform = std::move(AValue);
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
