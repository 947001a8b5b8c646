// File types by extension and the first-bytes detectors; see FileTypeHelper.h.
#include "app/documents/FileTypeHelper.h"

#include "editor/StylerTables.h"
#include "platform/Paths.h"
#include "platform/QtPaths.h"
#include "platform/RegularFile.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QStringList>

#include <algorithm>

namespace iw {
namespace {

bool SameExtension(std::u16string_view AExt, std::string_view ARow) {
  if (AExt.size() != ARow.size()) return false;
  for (size_t i = 0; i < AExt.size(); ++i) {
    char16_t a = AExt[i];
    char16_t b = static_cast<unsigned char>(ARow[i]);
    if (a >= u'A' && a <= u'Z') a += 32;
    if (b >= u'A' && b <= u'Z') b += 32;
    if (a != b) return false;
  }
  return true;
}

// Reads a file front to back through a buffer; Next() is -1 at the end.
class TByteReader {
 public:
  explicit TByteReader(const std::string& AFileName) : FFileName(AFileName) {
    // A pipe or device under the name is refused, not waited on.
    if (!FFile.Open(AFileName)) throw EFileError("Cannot open file \"" + AFileName + "\": " + FFile.Reason());
  }

  int Next() {
    if (FPos == FSize) {
      const int64_t n = FFile.Read(FBuffer, sizeof FBuffer);
      if (n < 0) throw EFileError("Cannot read file \"" + FFileName + "\": " + FFile.Reason());
      FSize = static_cast<size_t>(n);
      FPos = 0;
      if (FSize == 0) return -1;
    }
    return static_cast<unsigned char>(FBuffer[FPos++]);
  }

 private:
  std::string FFileName;
  TReadFile FFile;
  char FBuffer[65536];
  size_t FPos = 0;
  size_t FSize = 0;
};

// The next 16-bit unit, or -1 at the end (an odd last byte ends the text too).
int NextUnit(TByteReader& AReader, bool ABigEndian) {
  const int first = AReader.Next();
  const int second = first < 0 ? -1 : AReader.Next();
  if (second < 0) return -1;
  return ABigEndian ? (first << 8 | second) : (second << 8 | first);
}

// ANext gives the next character code, or -1 at the end.
template <class TNext>
std::string ScanLineBreak(TNext ANext) {
  for (int c = ANext(); c >= 0; c = ANext()) {
    if (c == 10) return "LF";
    if (c == 13) return ANext() == 10 ? "CRLF" : "CR";
  }
  return "";
}

std::string LineBreakOf(const std::string& AFileName) {
  TByteReader reader(AFileName);
  const int b0 = reader.Next();
  const int b1 = b0 < 0 ? -1 : reader.Next();
  const bool littleEndian = b0 == 0xFF && b1 == 0xFE;
  if (littleEndian || (b0 == 0xFE && b1 == 0xFF)) {
    // Byte by byte, the zero byte after a UTF-16 CR would read as "CR".
    return ScanLineBreak([&] { return NextUnit(reader, !littleEndian); });
  }
  const int head[2] = {b0, b1};  // hand out the two bytes already read first
  size_t index = 0;
  return ScanLineBreak([&] { return index < 2 ? head[index++] : reader.Next(); });
}

}  // namespace

TFileType GetFileType(std::u16string_view AFileName) {
  const std::u16string ext = ExtractFileExt(AFileName);
  if (ext.empty()) return ftUnknown;
  for (const TFileTypeExtension& row : FileTypeExtensions) {
    if (SameExtension(ext, row.Extension)) return row.FileType;
  }
  return ftUnknown;
}

TFileType GetFileType(const QString& AFileName) {
  const std::u16string name = ToU16(AFileName);
  const TFileType type = GetFileType(name);
  if (type != ftUnknown) return type;
  const std::u16string ext = ExtractFileExt(name);
  if (!ext.empty() && IsStylerExtension(ext)) return ftScript;
  return IsTextFileHead(AFileName) ? ftScript : ftUnknown;
}

std::optional<bool> IsTextFileName(const QString& AFileName) {
  const std::u16string name = ToU16(AFileName);
  const TFileType type = GetFileType(name);
  if (type != ftUnknown) return type == ftScript;
  const std::u16string ext = ExtractFileExt(name);
  if (!ext.empty() && IsStylerExtension(ext)) return true;
  return std::nullopt;
}

bool IsStylerExtension(std::u16string_view AExtension) {
  // Made once from the stylers' tables; read by search workers too.
  static const QStringList claimed = [] {
    QStringList result;
    for (const TConfiguredStylerDef& def : ConfiguredStylerDefs()) {
      const QString list = def.Extensions ? *def.Extensions : StylerClassDef(def.ClassName).Extensions;
      for (const QString& entry : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        result << QLatin1Char('.') + entry.trimmed().toLower();
      }
    }
    return result;
  }();
  const QString extension = QString::fromStdU16String(std::u16string(AExtension)).toLower();
  return extension.size() > 1 && claimed.contains(extension);
}

bool IsTextFileHead(const QString& AFileName, QString* AProblem) {
  if (AProblem) AProblem->clear();
  TReadFile file;
  const auto fail = [&] {
    if (AProblem) *AProblem = QString::fromLocal8Bit(file.Reason());
    return false;
  };
  if (!file.Open(QFile::encodeName(AFileName).toStdString())) return fail();
  // No further than the size the file had when opened: the head of a kernel file
  // whose size says 0 is not read here (the system log would wait for data), and
  // counts as empty; loading and search in files read such a file to its end.
  char head[TextHeadBytes];
  const int64_t got =
      file.ReadUpTo(head, static_cast<size_t>(std::min<uint64_t>(file.Size(), TextHeadBytes)));
  if (got < 0) return fail();
  return IsTextHead(std::string_view(head, static_cast<size_t>(got)));
}

std::string DetectEncodingAndLineBreak(const std::string& AFileName, std::string& ALineBreak) {
  unsigned char head[3] = {0, 0, 0};  // bytes missing from a short file count as zero
  {
    TByteReader reader(AFileName);
    for (unsigned char& b : head) {
      const int c = reader.Next();
      if (c < 0) break;
      b = static_cast<unsigned char>(c);
    }
  }
  std::string encoding;
  switch (head[0]) {
    case 0xEF:
      if (head[1] == 0xBB && head[2] == 0xBF) encoding = "UTF-8";
      break;
    case 0xFE:
      if (head[1] == 0xFF) encoding = "UTF-16 BE";
      break;
    case 0xFF:
      if (head[1] == 0xFE) encoding = "UTF-16 LE";
      break;
    default:
      encoding = "default";
  }
  ALineBreak = LineBreakOf(AFileName);
  return encoding;
}

std::string DetectLineBreak(const std::string& AFileName) {
  return LineBreakOf(AFileName);
}

}  // namespace iw
