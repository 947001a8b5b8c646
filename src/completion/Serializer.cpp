// JSON mapping of the code model for the unit cache (RapidJSON: a SAX writer
// for the fixed key order, an iterative parse so deep text cannot exhaust the stack).
#include "completion/Serializer.h"

#include <algorithm>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "completion/SerializerUtils.h"
#include "platform/TextFile.h"

namespace iw::completion {

namespace {

using TWriter = rapidjson::Writer<rapidjson::StringBuffer>;
using TJson = rapidjson::Value;

// --- writing ---------------------------------------------------------------

void Key(TWriter& W, const char* AKey) {
  // Writes one object key.
  W.Key(AKey);
}

// Hands the writer the bytes with their explicit length, not up to a terminator.
void Str(TWriter& W, const std::string& AValue) {
  W.String(AValue.data(), static_cast<rapidjson::SizeType>(AValue.size()));
}

void UnitToJson(TWriter& W, const TUnit& AUnit);
void MethodToJson(TWriter& W, const TMethod& AMethod);

// FIndex and FClass are written only when non-empty or true. The reader turns a missing key back
// into an empty string or false, so leaving them out loses nothing.
void UnitItemToJson(TWriter& W, const TUnitItem& AItem) {
  W.StartObject();
  Key(W, "FName");
  Str(W, AItem.FName);
  Key(W, "FType");
  Str(W, AItem.FType);
  Key(W, "FValue");
  Str(W, AItem.FValue);
  if (!AItem.FIndex.empty()) {
    Key(W, "FIndex");
    Str(W, AItem.FIndex);
  }
  if (AItem.FClass) {
    Key(W, "FClass");
    W.Bool(true);
  }
  W.EndObject();
}

void ParameterToJson(TWriter& W, const TParameter& AParameter) {
  W.StartObject();
  Key(W, "FName");
  Str(W, AParameter.FName);
  Key(W, "FType");
  Str(W, AParameter.FType);
  Key(W, "FKind");
  Str(W, AParameter.FKind);
  W.EndObject();
}

// The begin and end points are flattened to four integer keys. AnyIntKey reads them back with no
// range check.
void StatementsToJson(TWriter& W, const TStatements& AStatements) {
  W.StartObject();
  Key(W, "FBeginX");
  W.Int(AStatements.FBegin.X);
  Key(W, "FBeginY");
  W.Int(AStatements.FBegin.Y);
  Key(W, "FEndX");
  W.Int(AStatements.FEnd.X);
  Key(W, "FEndY");
  W.Int(AStatements.FEnd.Y);
  W.EndObject();
}

// An array key only when the array has elements.
template <typename TItems, typename TWriteOne>
void ArrayToJson(TWriter& W, const char* AKey, const TItems& AItems, TWriteOne AWriteOne) {
  if (AItems.empty()) return;
  Key(W, AKey);
  W.StartArray();
  for (const auto& item : AItems) AWriteOne(W, item);
  W.EndArray();
}

void ItemsToJson(TWriter& W, const char* AKey, const std::vector<TUnitItem>& AItems) {
  ArrayToJson(W, AKey, AItems, UnitItemToJson);
}

void MethodsToJson(TWriter& W, const char* AKey,
                   const std::vector<std::unique_ptr<TMethod>>& AMethods) {
  // The elements are owned through unique_ptr; the lambda writes the object each one points to.
  ArrayToJson(W, AKey, AMethods,
              [](TWriter& w, const std::unique_ptr<TMethod>& m) { MethodToJson(w, *m); });
}

void UnitsToJson(TWriter& W, const char* AKey, const std::vector<std::unique_ptr<TUnit>>& AUnits) {
  ArrayToJson(W, AKey, AUnits,
              [](TWriter& w, const std::unique_ptr<TUnit>& u) { UnitToJson(w, *u); });
}

// Nested routines and classes recurse through MethodsToJson and UnitsToJson. FClass and
// FStatements are always written here, unlike in items.
void MethodToJson(TWriter& W, const TMethod& AMethod) {
  W.StartObject();
  Key(W, "FName");
  Str(W, AMethod.Name());
  Key(W, "FReturnTypeType");
  Str(W, AMethod.ReturnType());
  Key(W, "FKind");
  Str(W, AMethod.Kind());
  Key(W, "FClass");
  W.Bool(AMethod.IsClass());
  Key(W, "FStatements");
  StatementsToJson(W, AMethod.Statements());
  // The upper-case key must stay as it is, because MethodFromJson looks up exactly "FPARAMETERS".
  ArrayToJson(W, "FPARAMETERS", AMethod.Parameters(), ParameterToJson);
  ItemsToJson(W, "FConsts", AMethod.Consts());
  ItemsToJson(W, "FVariables", AMethod.Variables());
  MethodsToJson(W, "FMethods", AMethod.Methods());
  UnitsToJson(W, "FClasses", AMethod.Classes());
  W.EndObject();
}

// The section kind is written as its integer. On reading, IntKey requires it to lie from 0 to
// SectionCount - 1 before it is cast back.
void SectionToJson(TWriter& W, const TUnit::TUnitSection& ASection) {
  W.StartObject();
  Key(W, "FSection");
  W.Int(ASection.Section());
  ItemsToJson(W, "FConsts", ASection.Consts());
  ItemsToJson(W, "FVariables", ASection.Variables());
  ItemsToJson(W, "FFields", ASection.Fields());
  ItemsToJson(W, "FProperties", ASection.Properties());
  MethodsToJson(W, "FMethods", ASection.Methods());
  MethodsToJson(W, "FMethodsDescription", ASection.MethodsDescription());
  UnitsToJson(W, "FClasses", ASection.Classes());
  W.EndObject();
}

// Included files nest through the same function. The size goes out as an unsigned 64-bit value and
// the time as a signed one, because FileStampFromJson requires exactly those JSON types.
void SourceToJson(TWriter& W, const TSourceStamp& ASource) {
  W.StartObject();
  Key(W, "FFileName");
  Str(W, ASource.FFileName);
  Key(W, "FSize");
  W.Uint64(ASource.FSize);
  Key(W, "FWriteTime");
  W.Int64(ASource.FWriteTime);
  ArrayToJson(W, "FIncludes", ASource.FIncludes, SourceToJson);
  W.EndObject();
}

// AVersion and ASource only for the top-level unit object of a file.
void UnitToJson(TWriter& W, const TUnit& AUnit, const TSourceStamp* ASource, bool AVersion) {
  W.StartObject();
  // Only the top-level object of a cache file carries the version. RequireFormatVersion checks it
  // before the reader is built.
  if (AVersion) {
    Key(W, "FVersion");
    W.Int(TSerializerJDO::FORMAT_VERSION);
  }
  Key(W, "FName");
  Str(W, AUnit.Name());
  Key(W, "FType");
  Str(W, AUnit.TypeA());
  Key(W, "FParent");
  Str(W, AUnit.Parent());
  Key(W, "FUnitType");
  W.Int(AUnit.UnitType());
  // Written with Str for each name. UnitFromJson compares a sorted copy of FUsesOrder against this
  // list, so the two keys must name the same units.
  ArrayToJson(W, "FUsesList", AUnit.UsesList(), Str);
  // The clauses' own order, which decides between two units that declare one
  // name, when it is not the sorted list's.
  if (AUnit.UsesOrder() != AUnit.UsesList()) ArrayToJson(W, "FUsesOrder", AUnit.UsesOrder(), Str);
  ArrayToJson(W, "FIdentifiers", AUnit.Identifiers(), Str);
  ArrayToJson(W, "FSections", AUnit.Sections(),
              [](TWriter& w, const std::unique_ptr<TUnit::TUnitSection>& s) {
                SectionToJson(w, *s);
              });
  // The source stamp appears only in file text; nested units and Marshal pass null.
  if (ASource) {
    Key(W, "FSource");
    SourceToJson(W, *ASource);
  }
  W.EndObject();
}

// The form used for nested units: no version and no source stamp.
void UnitToJson(TWriter& W, const TUnit& AUnit) {
  UnitToJson(W, AUnit, nullptr, false);
}

// --- reading ---------------------------------------------------------------

// Reads one unit object. Missing keys give empty strings, 0, false or no
// elements; anything present must have the right JSON type and range.
class TJsonUnitReader {
 public:
  // Not static, because it shares FDepth with the section and routine readers that it calls and
  // that call it back.
  std::unique_ptr<TUnit> UnitFromJson(const TJson& AObject);
  // The "FSource" stamp of a top-level unit object; empty without one.
  static TSourceStamp SourceFromJson(const TJson& AUnitObject);
  // One file's name, size and time.
  static TSourceStamp FileStampFromJson(const TJson& AObject, const char* AWhat);

 private:
  // Every reading error becomes an EUnitCacheError with the same prefix. UnMarshalFromFile catches
  // these and turns them into its error text.
  [[noreturn]] static void Fail(const std::string& AWhy) {
    throw EUnitCacheError("Unit cache: " + AWhy);
  }

  // Counts the nesting across units, sections and routines together, since each of their readers
  // holds one guard for its call. Reading stops with an error once the count would pass
  // MaxModelNesting.
  class TDepthGuard {
   public:
    explicit TDepthGuard(int& ADepth) : FDepth(ADepth) {
      if (++FDepth > MaxModelNesting) {
        // The count is undone here because a constructor that throws never runs its destructor.
        --FDepth;
        Fail("declarations nested too deeply");
      }
    }
    ~TDepthGuard() { --FDepth; }
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;

   private:
    int& FDepth;
  };

  static void RequireObject(const TJson& AValue, const char* AWhat) {
    if (!AValue.IsObject()) Fail(std::string(AWhat) + " is not an object");
  }
  // Null for a missing key. The callers decide whether that means a default or an error.
  static const TJson* Member(const TJson& AObject, const char* AKey) {
    const auto it = AObject.FindMember(AKey);
    return it == AObject.MemberEnd() ? nullptr : &it->value;
  }
  // Copies with the stored length, so the string keeps every byte RapidJSON stored for it.
  static std::string String(const TJson& AValue, const char* AKey) {
    if (!AValue.IsString()) Fail(std::string("\"") + AKey + "\" is not a string");
    return std::string(AValue.GetString(), AValue.GetStringLength());
  }
  static std::string StringKey(const TJson& AObject, const char* AKey) {
    const TJson* value = Member(AObject, AKey);
    return value ? String(*value, AKey) : std::string();
  }
  // A missing key gives 0. A present value must be an int within the given bounds. For example,
  // with bounds 0 to 3, the values 2 pass, 4 fails, and 2.5 fails the IsInt test.
  static int IntKey(const TJson& AObject, const char* AKey, int AMin, int AMax) {
    const TJson* value = Member(AObject, AKey);
    if (!value) return 0;
    if (!value->IsInt() || value->GetInt() < AMin || value->GetInt() > AMax)
      Fail(std::string("\"") + AKey + "\" is not an integer from " + std::to_string(AMin) +
           " to " + std::to_string(AMax));
    return value->GetInt();
  }
  // Any 32-bit integer passes; only a non-integer fails.
  static int32_t AnyIntKey(const TJson& AObject, const char* AKey) {
    const TJson* value = Member(AObject, AKey);
    if (!value) return 0;
    if (!value->IsInt()) Fail(std::string("\"") + AKey + "\" is not an integer");
    return value->GetInt();
  }
  static bool BoolKey(const TJson& AObject, const char* AKey) {
    const TJson* value = Member(AObject, AKey);
    if (!value) return false;
    if (!value->IsBool()) Fail(std::string("\"") + AKey + "\" is not a Boolean");
    return value->GetBool();
  }
  // The array's elements, or none for a missing key.
  static TJson::ConstArray ArrayKey(const TJson& AObject, const char* AKey) {
    // The static keeps the empty array alive after the call returns, because the returned view
    // refers to it; a local value would be gone before the caller used the view.
    static const TJson empty(rapidjson::kArrayType);
    const TJson* value = Member(AObject, AKey);
    if (!value) return empty.GetArray();
    if (!value->IsArray()) Fail(std::string("\"") + AKey + "\" is not an array");
    return value->GetArray();
  }

  static TUnitItem UnitItemFromJson(const TJson& AObject);
  static TParameter ParameterFromJson(const TJson& AObject);
  static TStatements StatementsFromJson(const TJson& AObject);
  static std::vector<TUnitItem> ItemsFromJson(const TJson& AObject, const char* AKey);
  static std::vector<std::string> NamesFromJson(const TJson& AObject, const char* AKey);
  std::unique_ptr<TMethod> MethodFromJson(const TJson& AObject);
  std::unique_ptr<TUnit::TUnitSection> SectionFromJson(const TJson& AObject);

  int FDepth = 0;
};

// A missing "FSource" gives a default stamp; one that is present must be well formed.
TSourceStamp TJsonUnitReader::SourceFromJson(const TJson& AUnitObject) {
  const TJson* source = Member(AUnitObject, "FSource");
  if (!source) return {};
  TSourceStamp stamp = FileStampFromJson(*source, "\"FSource\"");
  // Entries written before included files were stamped have no list: no includes.
  for (const TJson& element : ArrayKey(*source, "FIncludes"))
    stamp.FIncludes.push_back(FileStampFromJson(element, "an included file"));
  return stamp;
}

// Unlike most keys, FSize and FWriteTime are required: a missing one fails. A missing FFileName
// only gives an empty name.
TSourceStamp TJsonUnitReader::FileStampFromJson(const TJson& AObject, const char* AWhat) {
  RequireObject(AObject, AWhat);
  TSourceStamp stamp;
  stamp.FFileName = StringKey(AObject, "FFileName");
  const TJson* size = Member(AObject, "FSize");
  const TJson* time = Member(AObject, "FWriteTime");
  // IsUint64 rejects negative and fractional sizes, and IsInt64 rejects fractional times and
  // values outside the signed 64-bit range.
  if (!size || !size->IsUint64()) Fail("\"FSize\" is not a file size");
  if (!time || !time->IsInt64()) Fail("\"FWriteTime\" is not a time");
  stamp.FSize = size->GetUint64();
  stamp.FWriteTime = time->GetInt64();
  return stamp;
}

TUnitItem TJsonUnitReader::UnitItemFromJson(const TJson& AObject) {
  RequireObject(AObject, "an item");
  // A braced initializer list evaluates its elements left to right, so the first bad key in this
  // order is the one reported.
  return TUnitItem{StringKey(AObject, "FName"), StringKey(AObject, "FType"), StringKey(AObject, "FValue"),
                   StringKey(AObject, "FIndex"), BoolKey(AObject, "FClass")};
}

TParameter TJsonUnitReader::ParameterFromJson(const TJson& AObject) {
  RequireObject(AObject, "a parameter");
  return TParameter{StringKey(AObject, "FName"), StringKey(AObject, "FType"),
                    StringKey(AObject, "FKind")};
}

// The reader lets a missing "FStatements" keep the routine's default positions; one that is
// present must be an object.
TStatements TJsonUnitReader::StatementsFromJson(const TJson& AObject) {
  RequireObject(AObject, "\"FStatements\"");
  TStatements statements;
  statements.FBegin.X = AnyIntKey(AObject, "FBeginX");
  statements.FBegin.Y = AnyIntKey(AObject, "FBeginY");
  statements.FEnd.X = AnyIntKey(AObject, "FEndX");
  statements.FEnd.Y = AnyIntKey(AObject, "FEndY");
  return statements;
}

// Reserves for the array's whole size; a non-object element throws partway through.
std::vector<TUnitItem> TJsonUnitReader::ItemsFromJson(const TJson& AObject, const char* AKey) {
  std::vector<TUnitItem> items;
  const auto array = ArrayKey(AObject, AKey);
  items.reserve(array.Size());
  for (const TJson& element : array) items.push_back(UnitItemFromJson(element));
  return items;
}

std::vector<std::string> TJsonUnitReader::NamesFromJson(const TJson& AObject, const char* AKey) {
  std::vector<std::string> names;
  const auto array = ArrayKey(AObject, AKey);
  names.reserve(array.Size());
  for (const TJson& element : array) names.push_back(String(element, AKey));
  return names;
}

// The guard comes first, so the depth is checked before anything is read. Nested routines recurse
// here and local classes go through UnitFromJson, both under the same count.
std::unique_ptr<TMethod> TJsonUnitReader::MethodFromJson(const TJson& AObject) {
  TDepthGuard guard(FDepth);
  RequireObject(AObject, "a routine");
  auto method = std::make_unique<TMethod>();
  method->SetName(StringKey(AObject, "FName"));
  method->SetReturnType(StringKey(AObject, "FReturnTypeType"));
  method->SetKind(StringKey(AObject, "FKind"));
  method->SetClass(BoolKey(AObject, "FClass"));
  if (const TJson* statements = Member(AObject, "FStatements"))
    method->SetStatements(StatementsFromJson(*statements));
  // Parameters are added one by one, in their array order.
  for (const TJson& element : ArrayKey(AObject, "FPARAMETERS"))
    method->AddParametr(ParameterFromJson(element));
  method->SetConsts(ItemsFromJson(AObject, "FConsts"));
  method->SetVariables(ItemsFromJson(AObject, "FVariables"));
  for (const TJson& element : ArrayKey(AObject, "FMethods"))
    method->AddMethod(MethodFromJson(element));
  for (const TJson& element : ArrayKey(AObject, "FClasses")) method->AddUnit(UnitFromJson(element));
  return method;
}

// The section kind is range-checked by IntKey before the cast, so every value the cast receives is
// a declared section kind.
std::unique_ptr<TUnit::TUnitSection> TJsonUnitReader::SectionFromJson(const TJson& AObject) {
  TDepthGuard guard(FDepth);
  RequireObject(AObject, "a section");
  auto section = std::make_unique<TUnit::TUnitSection>(
      static_cast<TSection>(IntKey(AObject, "FSection", 0, SectionCount - 1)));
  section->SetConsts(ItemsFromJson(AObject, "FConsts"));
  section->SetVariables(ItemsFromJson(AObject, "FVariables"));
  section->SetFields(ItemsFromJson(AObject, "FFields"));
  section->SetProperties(ItemsFromJson(AObject, "FProperties"));
  for (const TJson& element : ArrayKey(AObject, "FMethods"))
    section->AddMethod(MethodFromJson(element));
  for (const TJson& element : ArrayKey(AObject, "FMethodsDescription"))
    section->AddMethodDescription(MethodFromJson(element));
  for (const TJson& element : ArrayKey(AObject, "FClasses"))
    section->AddUnit(UnitFromJson(element));
  return section;
}

// Reads the fields in the order the writer wrote them. The uses order is checked against the
// sorted list before it is set.
std::unique_ptr<TUnit> TJsonUnitReader::UnitFromJson(const TJson& AObject) {
  TDepthGuard guard(FDepth);
  RequireObject(AObject, "a unit");
  auto unit = std::make_unique<TUnit>();
  unit->SetName(StringKey(AObject, "FName"));
  unit->SetTypeA(StringKey(AObject, "FType"));
  unit->SetParent(StringKey(AObject, "FParent"));
  unit->SetUnitType(static_cast<TUnitType>(IntKey(AObject, "FUnitType", 0, UnitTypeCount - 1)));
  unit->SetUsesList(NamesFromJson(AObject, "FUsesList"));
  // FUsesOrder must be a permutation of FUsesList. A sorted copy is compared with the list: [B, A]
  // against [A, B] passes; [B, C] fails, and so does [A, A] against [A].
  if (std::vector<std::string> order = NamesFromJson(AObject, "FUsesOrder"); !order.empty()) {
    // The same names as the sorted list, only in another order.
    std::vector<std::string> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    if (sorted != unit->UsesList())
      throw EUnitCacheError("Unit cache: \"FUsesOrder\" does not name the units of \"FUsesList\"");
    unit->SetUsesOrder(std::move(order));
  }
  unit->SetIdentifiers(NamesFromJson(AObject, "FIdentifiers"));
  for (const TJson& element : ArrayKey(AObject, "FSections"))
    unit->AddSection(SectionFromJson(element));
  return unit;
}

// An iterative parse does not recurse on nested JSON, and encoding validation rejects text that is
// not valid UTF-8.
constexpr unsigned kParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;

// A file's text must carry this build's format version before anything else is read.
void RequireFormatVersion(const rapidjson::Document& ADocument) {
  // Looked up by key, so it can stand anywhere in the object. A missing, non-integer or different
  // version throws.
  const auto version = ADocument.FindMember("FVersion");
  if (version == ADocument.MemberEnd())
    throw EUnitCacheError("Unit cache: no format version (written by an older build)");
  if (!version->value.IsInt() || version->value.GetInt() != TSerializerJDO::FORMAT_VERSION)
    throw EUnitCacheError("Unit cache: not format version " +
                          std::to_string(TSerializerJDO::FORMAT_VERSION) + " (written by another build)");
}

// The steps run in order: parse error, top-level object, version when asked for, model, name
// checks, source stamp. So no stamp is handed back for text that failed any earlier step.
std::unique_ptr<TUnit> UnitFromDocument(const rapidjson::Document& ADocument,
                                        TSourceStamp* ASource = nullptr, bool AVersioned = false) {
  if (ADocument.HasParseError())
    throw EUnitCacheError(std::string("Unit cache: ") +
                          rapidjson::GetParseError_En(ADocument.GetParseError()) + " at offset " +
                          std::to_string(ADocument.GetErrorOffset()));
  if (!ADocument.IsObject()) throw EUnitCacheError("Unit cache: the text is not a JSON object");
  if (AVersioned) RequireFormatVersion(ADocument);
  TJsonUnitReader reader;
  std::unique_ptr<TUnit> unit = reader.UnitFromJson(ADocument);
  // Names of the unit and of the units it uses become cache file names.
  if (!TSerializerUtils::IsSafeUnitName(unit->Name()))
    throw EUnitCacheError("Unit cache: \"" + unit->Name() + "\" is not a unit name");
  for (const std::string& used : unit->UsesList())
    if (!TSerializerUtils::IsSafeUnitName(used))
      throw EUnitCacheError("Unit cache: \"" + used + "\" is not a unit name");
  // The stamp is read only when the caller asks for it.
  if (ASource) *ASource = TJsonUnitReader::SourceFromJson(ADocument);
  return unit;
}

// Writes the unit compactly into a memory buffer and returns a copy of its bytes.
std::string MarshalWith(const TUnit& AValue, const TSourceStamp* ASource, bool AVersion) {
  rapidjson::StringBuffer buffer;
  TWriter writer(buffer);
  UnitToJson(writer, AValue, ASource, AVersion);
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

// No version and no source stamp. UnMarshal reads this text without asking for a version.
std::string TSerializerJDO::Marshal(const TUnit& AValue) const {
  return MarshalWith(AValue, nullptr, false);
}

// The name is checked before any writing, since it names the file. The text written gains the
// version and the optional stamp, and is returned to the caller as well.
std::string TSerializerJDO::MarshalToFile(const TUnit& AValue, const std::string& AFileName,
                                          const TSourceStamp* ASource) const {
  if (!TSerializerUtils::IsSafeUnitName(AValue.Name()))
    throw EUnitCacheError("Unit cache: \"" + AValue.Name() + "\" cannot name a cache file");
  std::string text = MarshalWith(AValue, ASource, true);
  const std::string fileName = AFileName + "." + std::string(EXTENSION);
  // A false result from SaveString is reported as a folder that cannot be created.
  if (!TSerializerUtils::SaveString(text, fileName))
    throw EFileError("Cannot create the folder of \"" + fileName + "\"");
  return text;
}

// Reads text without a version. Errors are thrown to the caller rather than returned as null.
std::unique_ptr<TUnit> TSerializerJDO::UnMarshal(std::string_view AValue) const {
  rapidjson::Document document;
  document.Parse<kParseFlags>(AValue.data(), AValue.size());
  return UnitFromDocument(document);
}

// Returns null and, when AError is given, its reason, for an unreadable or oversized file, a NUL
// byte, or any EUnitCacheError. Other exceptions still propagate.
std::unique_ptr<TUnit> TSerializerJDO::UnMarshalFromFile(const std::string& AFileName,
                                                         std::string* AError,
                                                         TSourceStamp* ASource) const {
  std::string text;
  // A cache file is never trusted with more than a model's size of memory:
  // a larger one is refused on its open descriptor, unread, and counts as stale.
  if (!TSerializerUtils::LoadString(AFileName, text, TSerializerUtils::MaxCacheFileBytes)) {
    if (AError)
      *AError = "Cannot read \"" + AFileName + "\" (missing, unreadable or larger than " +
                SizeText(TSerializerUtils::MaxCacheFileBytes) + ")";
    return nullptr;
  }
  // ParseInsitu reads up to the terminating NUL of text.data(), so an inner NUL would end the text
  // there. Such a file is therefore refused before the parse.
  if (text.find('\0') != std::string::npos) {
    if (AError) *AError = "Unit cache: a NUL character in \"" + AFileName + "\"";
    return nullptr;
  }
  try {
    // Parsing in place spares a copy of every string (bench/completion_cache).
    rapidjson::Document document;
    // The in-place parse rewrites text and leaves the document's strings inside it; text is
    // declared in the enclosing scope, so it outlives the document.
    document.ParseInsitu<kParseFlags>(text.data());
    return UnitFromDocument(document, ASource, true);
  } catch (const EUnitCacheError& error) {
    if (AError) *AError = std::string(error.what()) + " in \"" + AFileName + "\"";
    return nullptr;
  }
}

// Matches every file with the cache extension that MarshalToFile appends.
std::string TSerializerJDO::SEARCH_PATTERN() const {
  return "*." + std::string(EXTENSION);
}

}  // namespace iw::completion
