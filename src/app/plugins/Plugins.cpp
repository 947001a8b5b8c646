// The plugin list and its file; see Plugins.h.
#include "app/plugins/Plugins.h"

#include "platform/QtPaths.h"
#include "platform/TextFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

namespace iw {

namespace {

constexpr qsizetype Base64LineLength = 76;

// A plugins file nests two levels (the array and its objects); anything far deeper
// is no plugins file. The parse is iterative as well, so the stack never limits it.
constexpr int MaxJsonDepth = 64;
constexpr unsigned JsonParseFlags = rapidjson::kParseIterativeFlag;
// Reading takes a few times the file's size in memory; a plugins file, icons and
// scripts included, is far smaller than this.
constexpr qint64 MaxPluginsFileSize = qint64{64} << 20;

// Proper JSON strings: the double quote, the backslash and every control character
// (the CR LF of Base64 lines too) escaped.
void AppendJsonString(QString& AOut, const QString& AValue) {
  AOut += u'"';
  for (const QChar c : AValue) {
    switch (c.unicode()) {
      case u'"': AOut += QStringLiteral("\\\""); break;
      case u'\\': AOut += QStringLiteral("\\\\"); break;
      case u'\r': AOut += QStringLiteral("\\r"); break;
      case u'\n': AOut += QStringLiteral("\\n"); break;
      case u'\t': AOut += QStringLiteral("\\t"); break;
      default:
        if (c.unicode() < 0x20) {
          AOut += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
          AOut += c;
        }
    }
  }
  AOut += u'"';
}

void AppendPair(QString& AOut, const char* AKey, const QString& AValue, bool AFirst = false) {
  if (!AFirst) AOut += u',';
  AppendJsonString(AOut, QString::fromLatin1(AKey));
  AOut += u':';
  AppendJsonString(AOut, AValue);
}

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

QString StringMember(const rapidjson::Value& AObject, const char* AKey, bool* AFound = nullptr) {
  const auto it = AObject.FindMember(AKey);
  const bool found = it != AObject.MemberEnd() && it->value.IsString();
  if (AFound) *AFound = found;
  if (!found) return {};
  return QString::fromUtf8(it->value.GetString(), static_cast<qsizetype>(it->value.GetStringLength()));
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
  if (AText.isEmpty()) return;
  QByteArray bytes;
  if (!DecodeBase64Text(AText, bytes)) return;
  QImage image;
  if (image.loadFromData(bytes)) AImage = image;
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

bool TPlugin::LoadFromJson(const void* AJson) {
  const auto* value = static_cast<const rapidjson::Value*>(AJson);
  if (!value || !value->IsObject()) return false;
  FName = StringMember(*value, "name");
  bool found = false;
  const QString icon = StringMember(*value, "icon", &found);
  if (found) LoadFromBase64(FIcon, icon);
  const auto type = value->FindMember("type");
  if (type != value->MemberEnd()) {
    if (type->value.IsString()) {
      bool ok = false;
      const int number = StringMember(*value, "type").trimmed().toInt(&ok);
      if (ok) FType = number;
    } else if (type->value.IsInt()) {
      FType = type->value.GetInt();
    }
  }
  FPath = StringMember(*value, "path");
  FPath.replace(BackslashToken, QStringLiteral("\\"), Qt::CaseInsensitive);
  const QString script = StringMember(*value, "script", &found);
  if (found) SetScript(script);
  FIndex = -1;
  FChanged = true;
  return true;
}

QString TPlugin::SaveToJson() const {
  QString out = QStringLiteral("{");
  AppendPair(out, "name", FName, true);
  AppendPair(out, "type", QString::number(FType));
  AppendPair(out, "path", QString(FPath).replace(u'\\', BackslashToken));
  AppendPair(out, "script", Script());
  AppendPair(out, "icon", SaveToBase64(FIcon));
  out += u'}';
  return out;
}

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
  const int index = Count() - 1;
  Notify(FItems.back().get(), TPluginNotification::Added);
  SetItemIndex(index);
  return index;
}

void TPlugins::RemoveCurrent() {
  if (Current()) {
    std::unique_ptr<TPlugin> removed = std::move(FItems[static_cast<size_t>(FItemIndex)]);
    FItems.erase(FItems.begin() + FItemIndex);
    Notify(removed.get(), TPluginNotification::Removed);
  }
  SetItemIndex(Count() - 1);
}

void TPlugins::Clear() {
  while (!FItems.empty()) {
    std::unique_ptr<TPlugin> removed = std::move(FItems.back());
    FItems.pop_back();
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

bool TPlugins::LoadFromFile(const QString& AFileName) {
  FLoadError.clear();
  FBadFile.clear();
  const QFileInfo info(AFileName);
  if (!info.exists()) return true;  // no plugins yet
  QString text;
  try {
    if (info.isFile() && info.size() > MaxPluginsFileSize) {
      throw EFileError("The plugins file \"" + AFileName.toStdString() + "\" is larger than " +
                       std::to_string(MaxPluginsFileSize >> 20) + " MiB; it was not read");
    }
    // A pipe, device or folder in its place is refused, not waited on; the bound
    // holds for a file that grows meanwhile too.
    text = QString::fromUtf8(ReadFileBytes(QFile::encodeName(AFileName).toStdString(),
                                           static_cast<uint64_t>(MaxPluginsFileSize)));
  } catch (const std::exception& e) {
    FLoadError = QString::fromUtf8(e.what());
    FBadFile = AFileName;
    FBadFileError = FLoadError;
    return false;
  }
  if (LoadFromJson(text)) return true;
  FLoadError = QStringLiteral("The plugins file \"%1\" cannot be read: %2").arg(AFileName, FLoadError);
  FBadFile = AFileName;
  FBadFileError = FLoadError;
  return false;
}

bool TPlugins::LoadFromJson(const QString& AText) {
  FLoadError.clear();
  QByteArray json;
  if (!DecodeBase64Text(AText, json)) {
    FLoadError = QStringLiteral("the text is not Base64 or is cut short");
    return false;
  }
  return LoadFromJsonText(json);
}

bool TPlugins::LoadFromJsonText(const QByteArray& AJson) {
  const QByteArray json = MendJsonStrings(AJson);
  if (const qsizetype at = TooDeepAt(json, MaxJsonDepth); at >= 0) {
    FLoadError = QStringLiteral("bad JSON at offset %1: nested deeper than %2 levels").arg(at).arg(MaxJsonDepth);
    return false;
  }
  rapidjson::Document document;
  document.Parse<JsonParseFlags>(json.constData(), static_cast<size_t>(json.size()));
  if (document.HasParseError()) {
    FLoadError = QStringLiteral("bad JSON at offset %1: %2")
                     .arg(document.GetErrorOffset())
                     .arg(QString::fromUtf8(rapidjson::GetParseError_En(document.GetParseError())));
    return false;
  }
  if (!document.IsArray()) {
    FLoadError = QStringLiteral("the JSON text is not an array");
    return false;
  }
  Clear();
  for (const rapidjson::Value& element : document.GetArray()) {
    auto plugin = std::make_unique<TPlugin>();
    plugin->LoadFromJson(&element);
    Add(std::move(plugin));
  }
  return true;
}

QString TPlugins::SaveToJson() const {
  QString json = QStringLiteral("[");
  for (int i = 0; i < Count(); ++i) {
    if (i > 0) json += u',';
    json += FItems[static_cast<size_t>(i)]->SaveToJson();
  }
  json += u']';
  return EncodeBase64Lines(json.toUtf8());
}

bool TPlugins::SaveToFile() {
  if (FFileName.isEmpty()) return false;
  if (LoadFailed()) {
    throw EFileError("The plugins were not written, so as not to replace a file that could not be read (" +
                     FBadFileError.toStdString() + ")");
  }
  WriteFile(FFileName);
  return true;
}

QString TPlugins::SaveBeside() const {
  QString name = FFileName + QStringLiteral(".unsaved");
  for (int n = 1; QFileInfo::exists(name); ++n) name = FFileName + QStringLiteral(".unsaved%1").arg(n);
  WriteFile(name);
  return name;
}

void TPlugins::WriteFile(const QString& AFileName) const {
  const QFileInfo info(AFileName);
  if (!QDir().mkpath(info.absolutePath())) {
    throw EFileError("Cannot create the folder " + info.absolutePath().toStdString());
  }
  const QString text = SaveToJson();
  QByteArray bytes;
  for (const QString& line : text.split(QStringLiteral("\r\n"))) bytes += line.toLatin1() + "\r\n";
  // As every save: the file keeps its owner, mode and links.
  WriteFileBytes(QFile::encodeName(AFileName).toStdString(),
                 std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace iw
