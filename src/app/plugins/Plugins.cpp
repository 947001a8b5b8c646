// The plugin list and its file; see Plugins.h.
#include "app/plugins/Plugins.h"

#include "app/settings/KeptCopy.h"
#include "app/settings/SharedFileLock.h"
#include "platform/FileReplace.h"
#include "platform/QtPaths.h"
#include "platform/TextFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

namespace iw {

namespace {

constexpr qsizetype Base64LineLength = 76;

// A plugins file nests two levels (the array and its objects); anything far deeper
// is no plugins file. The parse is iterative as well, so the stack never limits it.
constexpr int MaxJsonDepth = 64;
constexpr unsigned JsonParseFlags = rapidjson::kParseIterativeFlag;
// Reading takes a few times the file's size in memory; a plugins file, icons and
// scripts included, is far smaller than this.
constexpr qint64 MaxPluginsFileSize = 64 * 1024 * 1024;

bool IsHexDigit(char AChar) {
  return (AChar >= '0' && AChar <= '9') || (AChar >= 'a' && AChar <= 'f') || (AChar >= 'A' && AChar <= 'F');
}

// The length of the JSON escape starting at the backslash AJson[AIndex]; 0 when the
// backslash starts none.
qsizetype JsonEscapeLength(const QByteArray& AJson, qsizetype AIndex) {
  if (AIndex + 1 >= AJson.size()) return 0;
  const char next = AJson[AIndex + 1];
  if (next == 'u') {
    if (AIndex + 5 >= AJson.size()) return 0;
    for (qsizetype i = AIndex + 2; i < AIndex + 6; ++i) {
      if (!IsHexDigit(AJson[i])) return 0;
    }
    return 6;
  }
  return QByteArrayView("\"\\/bfnrt").contains(next) ? 2 : 0;
}

// Files written by earlier versions escape only the double quote inside strings:
// backslashes and control characters (the Base64 line breaks) stand raw. Inside
// strings, a raw control character is escaped and a backslash that starts no JSON
// escape is taken as a backslash of its own, so those files parse; proper JSON
// passes unchanged.
QByteArray MendJsonStrings(const QByteArray& AJson) {
  QByteArray out;
  out.reserve(AJson.size() + AJson.size() / 32);
  bool inString = false;
  for (qsizetype i = 0; i < AJson.size(); ++i) {
    const char c = AJson[i];
    if (inString && c == '\\') {
      const qsizetype length = JsonEscapeLength(AJson, i);
      if (length == 0) {
        out += "\\\\";
      } else {
        out += AJson.mid(i, length);
        i += length - 1;
      }
      continue;
    }
    if (c == '"') inString = !inString;
    if (inString && static_cast<unsigned char>(c) < 0x20) {
      out += QByteArrayLiteral("\\u00") + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
      continue;
    }
    out += c;
  }
  return out;
}

// The offset of the first "[" or "{" nested deeper than AMaxDepth in proper JSON
// text; -1 when there is none.
qsizetype TooDeepAt(const QByteArray& AJson, int AMaxDepth) {
  int depth = 0;
  bool inString = false;
  for (qsizetype i = 0; i < AJson.size(); ++i) {
    const char c = AJson[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > AMaxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return -1;
}

// Compact JSON: strings proper JSON (quote, backslash and control characters, the
// CR LF of Base64 lines too, escaped), everything else as the value holds it.
QByteArray WriteJson(const rapidjson::Value& AValue) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  AValue.Accept(writer);
  return QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
}

QByteArray Digest(const QByteArray& ABytes) { return QCryptographicHash::hash(ABytes, QCryptographicHash::Sha1); }

// The JSON array of a plugins file (earlier versions' strings mended); false with
// AError otherwise.
bool ParseJsonArray(const QByteArray& AJson, rapidjson::Document& ADocument, QString& AError) {
  const QByteArray json = MendJsonStrings(AJson);
  if (const qsizetype at = TooDeepAt(json, MaxJsonDepth); at >= 0) {
    AError = QStringLiteral("bad JSON at offset %1: nested deeper than %2 levels").arg(at).arg(MaxJsonDepth);
    return false;
  }
  ADocument.Parse<JsonParseFlags>(json.constData(), static_cast<size_t>(json.size()));
  if (ADocument.HasParseError()) {
    AError = QStringLiteral("bad JSON at offset %1: %2")
                 .arg(ADocument.GetErrorOffset())
                 .arg(QString::fromUtf8(rapidjson::GetParseError_En(ADocument.GetParseError())));
    return false;
  }
  if (!ADocument.IsArray()) {
    AError = QStringLiteral("the JSON text is not an array");
    return false;
  }
  return true;
}

bool ParseFileText(const QString& AText, rapidjson::Document& ADocument, QString& AError) {
  QByteArray json;
  if (!DecodeBase64Text(AText, json)) {
    AError = QStringLiteral("the text is not Base64 or is cut short");
    return false;
  }
  return ParseJsonArray(json, ADocument, AError);
}

// The whole file: Base64 of the JSON array in 76-character lines, each ended by CR LF.
QByteArray FileBytesFor(const std::vector<QByteArray>& AEntries) {
  qsizetype size = 2;
  for (const QByteArray& entry : AEntries) size += entry.size() + 1;
  QByteArray json;
  json.reserve(size);
  json += '[';
  for (size_t i = 0; i < AEntries.size(); ++i) {
    if (i > 0) json += ',';
    json += AEntries[i];
  }
  json += ']';
  const QByteArray base64 = json.toBase64();
  QByteArray bytes;
  bytes.reserve(base64.size() + base64.size() / Base64LineLength * 2 + 2);
  for (qsizetype i = 0; i < base64.size(); i += Base64LineLength) bytes += base64.mid(i, Base64LineLength) + "\r\n";
  return bytes;
}

bool DecodeImage(const QString& AText, QImage& AImage) {
  QByteArray bytes;
  if (!DecodeBase64Text(AText, bytes)) return false;
  QImage image;
  if (!image.loadFromData(bytes)) return false;
  AImage = image;
  return true;
}

// Where each of AEntries stands in ATexts, equal texts matched in order; ATexts.size()
// for one that is not there.
std::vector<size_t> FindInOrder(const std::vector<QByteArray>& AEntries, const std::vector<QByteArray>& ATexts) {
  QHash<QByteArray, std::vector<size_t>> places;
  for (size_t p = ATexts.size(); p-- > 0;) places[ATexts[p]].push_back(p);  // the first place last: taken first
  std::vector<size_t> found(AEntries.size(), ATexts.size());
  for (size_t i = 0; i < AEntries.size(); ++i) {
    const auto it = places.find(AEntries[i]);
    if (it == places.end() || it->empty()) continue;
    found[i] = it->back();
    it->pop_back();
  }
  return found;
}

constexpr const char* PluginKeys[] = {"name", "type", "path", "script", "icon"};

bool IsPluginKey(const rapidjson::Value& AName) {
  const std::string_view name(AName.GetString(), AName.GetStringLength());
  return std::any_of(std::begin(PluginKeys), std::end(PluginKeys), [&](const char* AKey) { return name == AKey; });
}

}  // namespace

QString EncodeBase64Lines(const QByteArray& ABytes) {
  const QByteArray base64 = ABytes.toBase64();
  QString out;
  out.reserve(base64.size() + base64.size() / Base64LineLength * 2);
  for (qsizetype i = 0; i < base64.size(); i += Base64LineLength) {
    if (i > 0) out += QStringLiteral("\r\n");
    out += QString::fromLatin1(base64.mid(i, Base64LineLength));
  }
  return out;
}

bool DecodeBase64Text(const QString& AText, QByteArray& AOut) {
  QByteArray compact;
  compact.reserve(AText.size());
  for (const QChar c : AText) {
    if (c == u'\r' || c == u'\n' || c == u' ' || c == u'\t') continue;
    if (c.unicode() > 127) return false;
    compact += static_cast<char>(c.unicode());
  }
  if (compact.size() % 4 != 0) return false;  // a truncated text
  auto result = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
  if (!result) return false;
  AOut = std::move(*result);
  return true;
}

QString SaveToBase64(const QImage& AImage) {
  if (AImage.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!AImage.save(&buffer, "PNG")) return {};
  return EncodeBase64Lines(bytes);
}

void LoadFromBase64(QImage& AImage, const QString& AText) {
  if (!AText.isEmpty()) DecodeImage(AText, AImage);
}

QString GetProductFolder(const QString& ASubFolder) {
  QString folder = ProductFolder();
  if (!folder.endsWith(u'/')) folder += u'/';
  if (!ASubFolder.isEmpty()) folder += ASubFolder + u'/';
  return folder;
}

const QStringList& PluginTypeNames() {
  static const QStringList names = {QStringLiteral("url"), QStringLiteral("plugin")};
  return names;
}

// ---- TPlugin ---------------------------------------------------------------------------

QString TPlugin::Script() const {
  if (FScript.isEmpty()) return {};
  return EncodeBase64Lines(FScript.toUtf8());
}

void TPlugin::SetScript(const QString& AValue) {
  QByteArray bytes;
  if (DecodeBase64Text(AValue, bytes)) FScript = QString::fromUtf8(bytes);
}

bool TPlugin::LoadFromJson(const void* AJson, QString* AProblem) {
  const auto* value = static_cast<const rapidjson::Value*>(AJson);
  if (!value || !value->IsObject()) {
    if (AProblem) *AProblem = QStringLiteral("not an object");
    return false;
  }
  QStringList bad;
  // The text of AKey; false when missing or not text (then told).
  const auto text = [&](const char* AKey, QString& AOut) {
    const auto it = value->FindMember(AKey);
    if (it == value->MemberEnd()) return false;
    if (!it->value.IsString()) {
      bad << QStringLiteral("\"%1\"").arg(QLatin1String(AKey));
      return false;
    }
    AOut = QString::fromUtf8(it->value.GetString(), static_cast<qsizetype>(it->value.GetStringLength()));
    return true;
  };
  FName.clear();
  text("name", FName);
  QString icon;
  if (text("icon", icon) && !icon.isEmpty() && !DecodeImage(icon, FIcon)) bad << QStringLiteral("\"icon\"");
  const auto type = value->FindMember("type");
  if (type != value->MemberEnd()) {
    bool ok = false;
    int number = 0;
    if (type->value.IsString()) {
      number = QString::fromUtf8(type->value.GetString(), static_cast<qsizetype>(type->value.GetStringLength()))
                   .trimmed()
                   .toInt(&ok);
    } else if (type->value.IsInt()) {
      number = type->value.GetInt();
      ok = true;
    }
    if (ok) FType = number;
    else bad << QStringLiteral("\"type\"");
  }
  FPath.clear();
  if (text("path", FPath)) FPath.replace(BackslashToken, QStringLiteral("\\"), Qt::CaseInsensitive);
  QString script;
  if (text("script", script)) {
    QByteArray bytes;
    if (DecodeBase64Text(script, bytes)) FScript = QString::fromUtf8(bytes);
    else bad << QStringLiteral("\"script\"");
  }
  FIndex = -1;
  FChanged = true;
  if (AProblem) *AProblem = bad.isEmpty() ? QString() : bad.join(QStringLiteral(", ")) + QStringLiteral(" cannot be read");
  return true;
}

bool TPlugin::Edited() const {
  return !FSource || FName != FSource->Name || FPath != FSource->Path || FScript != FSource->ScriptText ||
         FType != FSource->Type || FIcon != FSource->Icon;
}

void TPlugin::Remember(const QByteArray& AJson, int ABaseIndex) {
  FSource = TSource{AJson, ABaseIndex, FName, FPath, FScript, FType, FIcon};
}

QByteArray TPlugin::EntryJson() const {
  if (FSource && !Edited()) return FSource->Json;
  rapidjson::Document source;
  if (FSource) source.Parse<JsonParseFlags>(FSource->Json.constData(), static_cast<size_t>(FSource->Json.size()));
  const bool object = FSource && !source.HasParseError() && source.IsObject();
  rapidjson::Document out(rapidjson::kObjectType);
  auto& allocator = out.GetAllocator();
  // A value the user did not change is written as it was read, taken or not.
  const auto add = [&](const char* AKey, bool AUnchanged, const QString& AValue) {
    if (object && AUnchanged) {
      const auto it = source.FindMember(AKey);
      if (it != source.MemberEnd()) {
        out.AddMember(rapidjson::Value(AKey, allocator), rapidjson::Value(it->value, allocator), allocator);
        return;
      }
    }
    const QByteArray utf8 = AValue.toUtf8();
    out.AddMember(rapidjson::Value(AKey, allocator),
                  rapidjson::Value(utf8.constData(), static_cast<rapidjson::SizeType>(utf8.size()), allocator),
                  allocator);
  };
  add("name", FSource && FName == FSource->Name, FName);
  add("type", FSource && FType == FSource->Type, QString::number(FType));
  add("path", FSource && FPath == FSource->Path, QString(FPath).replace(u'\\', BackslashToken));
  add("script", FSource && FScript == FSource->ScriptText, Script());
  add("icon", FSource && FIcon == FSource->Icon, SaveToBase64(FIcon));
  if (object) {
    for (const auto& member : source.GetObject()) {
      if (!IsPluginKey(member.name)) {
        out.AddMember(rapidjson::Value(member.name, allocator), rapidjson::Value(member.value, allocator), allocator);
      }
    }
  }
  return WriteJson(out);
}

QString TPlugin::SaveToJson() const { return QString::fromUtf8(EntryJson()); }

// ---- TPlugins --------------------------------------------------------------------------

TPlugins::TPlugins() = default;

TPlugins::TPlugins(const QString& AFileName) { SetFileName(AFileName); }

TPlugins::~TPlugins() {
  OnNotify = nullptr;
  OnChangeCurrent = nullptr;
}

TPlugin* TPlugins::Items(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) return nullptr;
  return FItems[static_cast<size_t>(AIndex)].get();
}

void TPlugins::Notify(TPlugin* APlugin, TPluginNotification AAction) {
  if (OnNotify) OnNotify(APlugin, AAction);
}

int TPlugins::Add(std::unique_ptr<TPlugin> APlugin) {
  if (!APlugin) return -1;
  FItems.push_back(std::move(APlugin));
  FListChanged = true;
  const int index = Count() - 1;
  Notify(FItems.back().get(), TPluginNotification::Added);
  SetItemIndex(index);
  return index;
}

void TPlugins::RemoveCurrent() {
  if (Current()) {
    std::unique_ptr<TPlugin> removed = std::move(FItems[static_cast<size_t>(FItemIndex)]);
    FItems.erase(FItems.begin() + FItemIndex);
    FListChanged = true;
    Notify(removed.get(), TPluginNotification::Removed);
  }
  SetItemIndex(Count() - 1);
}

void TPlugins::Clear() {
  while (!FItems.empty()) {
    std::unique_ptr<TPlugin> removed = std::move(FItems.back());
    FItems.pop_back();
    FListChanged = true;
    Notify(removed.get(), TPluginNotification::Removed);
  }
  SetItemIndex(-1);
}

void TPlugins::SetCurrent(const TPlugin* APlugin) {
  int index = -1;
  for (int i = 0; APlugin && i < Count(); ++i) {
    if (FItems[static_cast<size_t>(i)].get() == APlugin) index = i;
  }
  SetItemIndex(index);
}

void TPlugins::SetItemIndex(int AIndex) {
  if (AIndex == FItemIndex) return;
  FItemIndex = AIndex;
  if (OnChangeCurrent) OnChangeCurrent(AIndex);
}

void TPlugins::SetFileName(const QString& AFileName) {
  if (AFileName == FFileName) return;
  FFileName = AFileName;
  LoadFromFile(AFileName);
}

bool TPlugins::LoadFailed() const {
  return !FBadFile.isEmpty() && SameFileName(FBadFile, FFileName) && QFileInfo::exists(FFileName);
}

bool TPlugins::Modified() const {
  return FListChanged || std::any_of(FItems.begin(), FItems.end(), [](const auto& AItem) { return AItem->Edited(); });
}

void TPlugins::ForgetBase() {
  FBaseEntries.clear();
  FBaseDigest.clear();
  for (const auto& item : FItems) {
    if (item->FSource) item->FSource->BaseIndex = -1;
  }
  FListChanged = !FItems.empty();
}

bool TPlugins::LoadFromFile(const QString& AFileName) {
  FLoadError.clear();
  FLoadNote.clear();
  FBadFile.clear();
  const QFileInfo info(AFileName);
  if (!info.exists()) {  // no plugins yet; the list is written there as it is
    ForgetBase();
    return true;
  }
  QByteArray bytes;
  try {
    if (info.isFile() && info.size() > MaxPluginsFileSize) {
      throw EFileError("The plugins file \"" + AFileName.toStdString() + "\" is larger than " +
                       std::to_string(MaxPluginsFileSize >> 20) + " MiB; it was not read");
    }
    // A pipe, device or folder in its place is refused, not waited on; the bound
    // holds for a file that grows meanwhile too.
    bytes = QByteArray::fromStdString(ReadFileBytes(QFile::encodeName(AFileName).toStdString(),
                                                    static_cast<uint64_t>(MaxPluginsFileSize)));
  } catch (const std::exception& e) {
    FLoadError = QString::fromUtf8(e.what());
    FBadFile = AFileName;
    FBadFileError = FLoadError;
    ForgetBase();
    return false;
  }
  rapidjson::Document document;
  QString error;
  if (ParseFileText(QString::fromLatin1(bytes), document, error)) {
    TakeEntries(&document);
    FBaseDigest = Digest(bytes);
    if (!FLoadNote.isEmpty()) FLoadNote = QStringLiteral("The plugins file \"%1\": %2").arg(AFileName, FLoadNote);
    return true;
  }
  FLoadError = QStringLiteral("The plugins file \"%1\" cannot be read: %2").arg(AFileName, error);
  FBadFile = AFileName;
  FBadFileError = FLoadError;
  ForgetBase();
  return false;
}

bool TPlugins::LoadFromJson(const QString& AText) {
  FLoadError.clear();
  FLoadNote.clear();
  rapidjson::Document document;
  if (!ParseFileText(AText, document, FLoadError)) return false;
  TakeEntries(&document);
  ForgetBase();  // read from no file
  return true;
}

void TPlugins::TakeEntries(const void* ADocument) {
  constexpr int MaxToldEntries = 5;
  const auto& array = static_cast<const rapidjson::Document*>(ADocument)->GetArray();
  Clear();
  std::vector<QByteArray> entries;
  entries.reserve(array.Size());
  QStringList told;
  int problems = 0;
  for (const rapidjson::Value& element : array) {
    const int index = static_cast<int>(entries.size());
    entries.push_back(WriteJson(element));
    auto plugin = std::make_unique<TPlugin>();
    QString problem;
    plugin->LoadFromJson(&element, &problem);  // what it cannot take is kept as it was
    if (!problem.isEmpty() && ++problems <= MaxToldEntries) told << QStringLiteral("entry %1: %2").arg(index + 1).arg(problem);
    plugin->Remember(entries.back(), index);
    Add(std::move(plugin));
  }
  FBaseEntries = std::move(entries);
  FBaseDigest.clear();
  FListChanged = false;
  if (problems == 0) return;
  FLoadNote = problems == 1 ? QStringLiteral("an entry could not be read whole and is kept in the file as it is:")
                            : QStringLiteral("%1 entries could not be read whole and are kept in the file as they are:")
                                  .arg(problems);
  FLoadNote += QStringLiteral("\r\n") + told.join(QStringLiteral("\r\n"));
  if (problems > MaxToldEntries) FLoadNote += QStringLiteral("\r\n...");
}

std::vector<QByteArray> TPlugins::OwnEntries() const {
  std::vector<QByteArray> entries;
  entries.reserve(FItems.size());
  for (const auto& item : FItems) entries.push_back(item->EntryJson());
  return entries;
}

QString TPlugins::SaveToJson() const {
  QByteArray bytes = FileBytesFor(OwnEntries());
  bytes.chop(2);  // no line break after the last line
  return QString::fromLatin1(bytes);
}

bool TPlugins::SaveToFile(const TLockWaiter& AWaiter) {
  if (FFileName.isEmpty()) return false;
  if (LoadFailed()) {
    throw EFileError("The plugins were not written, so as not to replace a file that could not be read (" +
                     FBadFileError.toStdString() + ")");
  }
  FSaveNote.clear();
  MakeFolderOf(FFileName);  // the folder is what is locked
  // Another instance saving now waits from here until its turn, and then reads
  // what this one wrote: no read, merge and write of two instances interleave.
  const TFileLock lock = LockSharedFile(FFileName, FLockWait, AWaiter);
  std::optional<TMerged> merged;
  std::vector<QByteArray> entries;
  if (QFileInfo::exists(FFileName)) {
    // Read again: another instance may have written it since.
    const QByteArray now = QByteArray::fromStdString(ReadFileBytes(QFile::encodeName(FFileName).toStdString(),
                                                                   static_cast<uint64_t>(MaxPluginsFileSize)));
    if (FBaseDigest.isEmpty() || Digest(now) != FBaseDigest) merged = MergeWith(now);
  }
  entries = merged ? std::move(merged->Entries) : OwnEntries();
  const QByteArray bytes = FileBytesFor(entries);
  // Nothing changes before the file is written: a failed write leaves the list and
  // what it knows of the file as they were, and the next save merges again.
  WriteFile(FFileName, bytes);
  if (merged) {
    TakeMerged(*merged);
    FSaveNote = std::move(merged->Note);
  }
  for (size_t i = 0; i < entries.size(); ++i) FItems[i]->Remember(entries[i], static_cast<int>(i));
  FBaseEntries = std::move(entries);
  FBaseDigest = Digest(bytes);
  FListChanged = false;
  return true;
}

// Entries are told apart by their text. Each entry the list was read from is looked
// up in the file as it is now (equal texts matched in order): found, it is where this
// list's plugin goes, edited or not, or it goes when removed here; not found, it
// was removed or changed there, and the plugin stays only when edited here too.
// Entries new there stay in place; plugins new here follow the plugin before them.
TPlugins::TMerged TPlugins::MergeWith(const QByteArray& AFileBytes) const {
  rapidjson::Document theirs;
  QString error;
  if (!ParseFileText(QString::fromLatin1(AFileBytes), theirs, error)) {
    throw EFileError("The plugins file \"" + FFileName.toStdString() +
                     "\" was changed elsewhere since it was read and cannot be read now (" + error.toStdString() +
                     "); it was not written over");
  }
  const auto& array = theirs.GetArray();
  const size_t count = array.Size();
  std::vector<QByteArray> texts(count);
  for (size_t p = 0; p < count; ++p) texts[p] = WriteJson(array[static_cast<rapidjson::SizeType>(p)]);
  const size_t none = count;
  const std::vector<size_t> baseAt = FindInOrder(FBaseEntries, texts);
  const auto goneThere = static_cast<size_t>(std::count(baseAt.begin(), baseAt.end(), none));
  std::vector<bool> keptHere(FBaseEntries.size(), false);
  for (const auto& item : FItems) {
    if (item->FSource && item->FSource->BaseIndex >= 0 && static_cast<size_t>(item->FSource->BaseIndex) < keptHere.size())
      keptHere[static_cast<size_t>(item->FSource->BaseIndex)] = true;
  }
  std::vector<bool> removedHere(count, false);
  std::vector<bool> fromBase(count, false);
  for (size_t i = 0; i < baseAt.size(); ++i) {
    if (baseAt[i] == none) continue;
    fromBase[baseAt[i]] = true;
    if (!keptHere[i]) removedHere[baseAt[i]] = true;
  }
  std::vector<int> ownerOf(count, -1);
  std::vector<std::vector<int>> following(count + 1);  // [0]: before every entry; [p + 1]: after entry p
  size_t anchor = 0;
  size_t bothChanged = 0;
  for (int k = 0; k < Count(); ++k) {
    const TPlugin& item = *FItems[static_cast<size_t>(k)];
    const int base = item.FSource ? item.FSource->BaseIndex : -1;
    const bool fromFile = base >= 0 && static_cast<size_t>(base) < baseAt.size();
    if (fromFile && baseAt[static_cast<size_t>(base)] != none) {
      ownerOf[baseAt[static_cast<size_t>(base)]] = k;
      anchor = baseAt[static_cast<size_t>(base)] + 1;
      continue;
    }
    const bool edited = item.Edited();
    if (fromFile && !edited) continue;  // removed or changed there, untouched here
    if (fromFile) ++bothChanged;
    following[anchor].push_back(k);
  }

  TMerged merged;
  merged.Own.reserve(count + FItems.size());
  merged.Theirs.reserve(count + FItems.size());
  merged.Entries.reserve(count + FItems.size());
  size_t addedThere = 0;
  const auto takeOwn = [&](int AIndex) {
    merged.Own.push_back(AIndex);
    merged.Theirs.emplace_back();
    merged.Entries.push_back(FItems[static_cast<size_t>(AIndex)]->EntryJson());
  };
  for (size_t p = 0; p <= count; ++p) {
    if (p > 0 && !removedHere[p - 1]) {
      if (ownerOf[p - 1] >= 0) {
        takeOwn(ownerOf[p - 1]);
      } else {
        auto plugin = std::make_unique<TPlugin>();
        plugin->LoadFromJson(&array[static_cast<rapidjson::SizeType>(p - 1)]);
        merged.Own.push_back(-1);
        merged.Theirs.push_back(std::move(plugin));
        merged.Entries.push_back(texts[p - 1]);
        if (!fromBase[p - 1]) ++addedThere;
      }
    }
    for (const int k : following[p]) takeOwn(k);
  }

  merged.Note = QStringLiteral("The plugins file \"%1\" was changed elsewhere since it was read; its changes were "
                               "kept with these (there: %2 added or changed, %3 removed or changed)")
                    .arg(FFileName)
                    .arg(addedThere)
                    .arg(goneThere);
  if (bothChanged > 0) {
    merged.Note += QStringLiteral("; %1 changed on both sides, kept in both versions").arg(bothChanged);
  }
  merged.Note += u'.';
  return merged;
}

void TPlugins::TakeMerged(TMerged& AMerged) {
  const TPlugin* current = Current();
  std::vector<std::unique_ptr<TPlugin>> items;
  items.reserve(AMerged.Own.size());
  int currentIndex = -1;
  for (size_t i = 0; i < AMerged.Own.size(); ++i) {
    const int own = AMerged.Own[i];
    items.push_back(own >= 0 ? std::move(FItems[static_cast<size_t>(own)]) : std::move(AMerged.Theirs[i]));
    if (items.back().get() == current) currentIndex = static_cast<int>(i);
  }
  std::vector<std::unique_ptr<TPlugin>> replaced = std::exchange(FItems, std::move(items));
  SetItemIndex(currentIndex >= 0 ? currentIndex : Count() - 1);
}

TPlugins::TExitSave TPlugins::SaveAtExit(const TLockWaiter& AWaiter) {
  TExitSave done;
  if (LoadFailed()) {
    if (IsEmpty()) return done;  // nothing of the user's but the file, which stays as it is
    done.Error = FBadFileError;
  } else {
    if (!Modified()) return done;
    try {
      SaveToFile(AWaiter);
      done.Note = FSaveNote;
      return done;
    } catch (const std::exception& e) {
      done.Error = QString::fromUtf8(e.what());
    }
  }
  done.KeptIn = SaveBeside();
  return done;
}

QString TPlugins::SaveBeside() const {
  const QByteArray bytes = FileBytesFor(OwnEntries());
  MakeFolderOf(FFileName);
  return WriteCopyBeside(FFileName, QStringLiteral(".unsaved"), bytes);
}

void TPlugins::MakeFolderOf(const QString& AFileName) {
  const QFileInfo info(AFileName);
  if (!QDir().mkpath(info.absolutePath())) {
    throw EFileError("Cannot create the folder " + info.absolutePath().toStdString());
  }
}

void TPlugins::WriteFile(const QString& AFileName, const QByteArray& ABytes) const {
  MakeFolderOf(AFileName);
  // As every save: the file keeps its owner, mode and links.
  WriteFileBytes(QFile::encodeName(AFileName).toStdString(),
                 std::string_view(ABytes.constData(), static_cast<size_t>(ABytes.size())));
}

}  // namespace iw
