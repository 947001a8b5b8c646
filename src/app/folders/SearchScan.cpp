// The file side of search in files; see SearchScan.h.
#include "app/folders/SearchScan.h"

#include "app/documents/FileTypeHelper.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <string>

#include <dirent.h>
#include <unistd.h>
#include <sys/stat.h>

namespace iw {

namespace {

constexpr qint64 BlockSize = 64 * 1024;
constexpr qsizetype WindowFlush = 64 * 1024;  // characters of one line matched at a time

// Windows-1252 bytes 0x80..0x9F; the five unassigned ones map to themselves.
// Keep in sync with the table of platform/TextFile.cpp.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeCp1252(const QByteArray& ABytes) {
  QString out(ABytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < ABytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(ABytes[i]);
    out[i] = QChar((b >= 0x80 && b < 0xA0) ? Cp1252High[b - 0x80] : char16_t(b));
  }
  return out;
}

bool SameAscii(const QString& A, const QString& B, bool ACaseSensitive) {
  if (ACaseSensitive) return A == B;
  if (A.size() != B.size()) return false;
  for (qsizetype i = 0; i < A.size(); ++i) {
    char16_t a = A[i].unicode(), b = B[i].unicode();
    if (a >= 'a' && a <= 'z') a = static_cast<char16_t>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char16_t>(b - 32);
    if (a != b) return false;
  }
  return true;
}

bool InList(const QStringList& AList, const QString& AName, bool ACaseSensitive) {
  for (const QString& piece : AList) {
    const QString name = piece.trimmed();
    if (!name.isEmpty() && SameAscii(name, AName, ACaseSensitive)) return true;
  }
  return false;
}

// Feeds decoded text line by line; keeps only what the result needs.
class TLineMatcher {
 public:
  TLineMatcher(const QString& ASearch, bool ACaseSensitive, TFileScan& AOut)
      : FSearch(ASearch), FCaseSensitive(ACaseSensitive), FOut(AOut) {}

  void Feed(QStringView AText) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < AText.size(); ++i) {
      const QChar c = AText[i];
      if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
      Append(AText.mid(start, i - start));
      start = i + 1;
      if (c == QLatin1Char('\n') && FPendingCR) {  // the LF of a CR LF
        FPendingCR = false;
        continue;
      }
      FPendingCR = c == QLatin1Char('\r');
      EndLine();
    }
    Append(AText.mid(start));
  }

  void Finish() {
    if (!FHead.isEmpty() || !FWindow.isEmpty()) EndLine();
  }

 private:
  void Append(QStringView APiece) {
    if (APiece.isEmpty()) return;
    FPendingCR = false;
    if (FHead.size() < ScanLineChars) FHead += APiece.left(ScanLineChars - FHead.size());
    if (FMatched) return;
    FWindow += APiece;
    if (FWindow.size() > WindowFlush) Match(false);
  }

  // Matches the window; keeps the tail an occurrence across the cut may start in.
  void Match(bool ALineEnd) {
    if (!FMatched) {
      const QString text = FCaseSensitive ? FWindow : FLocale.toUpper(FWindow);
      FMatched = text.contains(FSearch);
    }
    if (FMatched || ALineEnd) {
      FWindow.clear();
    } else {
      FWindow = FWindow.right(FSearch.size() - 1);
    }
  }

  void EndLine() {
    Match(true);
    if (FMatched) {
      ++FOut.Count;
      if (static_cast<int>(FOut.Lines.size()) < ScanLineNodes) FOut.Lines.push_back({FLine, FHead});
    }
    ++FLine;
    FHead.clear();
    FMatched = false;
  }

  const QString& FSearch;
  const bool FCaseSensitive;
  TFileScan& FOut;
  QLocale FLocale;
  int FLine = 0;
  QString FHead;
  QString FWindow;
  bool FMatched = false;
  bool FPendingCR = false;
};

enum class TScanEncoding { Utf8, Utf16LE, Utf16BE, Cp1252 };

bool Cancelled(const std::atomic<bool>* ACancel) { return ACancel && ACancel->load(); }

// One pass over the file in the given encoding; false when it is not valid UTF-8
// (only asked of a file without a BOM), so the caller reads it again as 1252.
bool ScanPass(QFile& AFile, qint64 AStart, TScanEncoding AEncoding, const QString& ASearch, bool ACaseSensitive,
              const std::atomic<bool>* ACancel, TFileScan& AOut) {
  AOut = TFileScan();
  if (!AFile.seek(AStart)) return true;
  TLineMatcher matcher(ASearch, ACaseSensitive, AOut);
  QStringDecoder decoder(AEncoding == TScanEncoding::Utf16LE   ? QStringConverter::Utf16LE
                         : AEncoding == TScanEncoding::Utf16BE ? QStringConverter::Utf16BE
                                                               : QStringConverter::Utf8);
  while (!AFile.atEnd()) {
    if (Cancelled(ACancel)) return true;
    const QByteArray block = AFile.read(BlockSize);
    if (block.isEmpty()) break;
    if (AEncoding == TScanEncoding::Cp1252) {
      matcher.Feed(DecodeCp1252(block));
      continue;
    }
    const QString text = decoder.decode(block);
    if (AEncoding == TScanEncoding::Utf8 && AStart == 0 && decoder.hasError()) return false;
    matcher.Feed(text);
  }
  if (Cancelled(ACancel)) return true;
  matcher.Finish();
  AOut.Readable = true;
  return true;
}

}  // namespace

QStringList SplitToList(const QString& AText) {
  const QString trimmed = AText.trimmed();
  if (trimmed.isEmpty()) return {};
  if (!trimmed.contains(QLatin1Char(';'))) return {AText};
  return trimmed.split(QLatin1Char(';'));
}

void TSearchOptions::Prepare() {
  Masks.clear();
  AllNames = true;
  for (const QString& piece : FilesPattern) {
    const QString mask = piece.trimmed();
    if (mask.isEmpty()) continue;
    if (mask == QStringLiteral("*.*")) {
      Masks.clear();
      AllNames = true;
      return;
    }
    AllNames = false;
    Masks.emplace_back(QRegularExpression::wildcardToRegularExpression(mask),
                       QRegularExpression::CaseInsensitiveOption);
  }
}

bool MatchesFilesPattern(const TSearchOptions& AOptions, const QString& AFileName) {
  if (AOptions.AllNames) return true;
  for (const QRegularExpression& mask : AOptions.Masks) {
    if (mask.isValid() && mask.match(AFileName).hasMatch()) return true;
  }
  return false;
}

bool FolderPasses(const TSearchOptions& AOptions, const QString& AFullName) {
  const QString folder = AFullName.left(std::max<qsizetype>(AFullName.lastIndexOf(QLatin1Char('/')), 0));
  for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (InList(AOptions.ExcludeFolders, part, AOptions.CaseSensitive)) return false;
  }
  bool anyInclude = false;
  for (const QString& piece : AOptions.IncludeFolders) anyInclude = anyInclude || !piece.trimmed().isEmpty();
  if (!anyInclude) return true;
  // Only the folders below the searched one count for the include list.
  const QString below = folder.startsWith(AOptions.DirName) ? folder.mid(AOptions.DirName.size())
                        : (folder + QLatin1Char('/') == AOptions.DirName) ? QString()
                                                                          : folder;
  for (const QString& part : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (InList(AOptions.IncludeFolders, part, AOptions.CaseSensitive)) return true;
  }
  return false;
}

bool FilePasses(const TSearchOptions& AOptions, const QString& AFullName) {
  if (GetFileType(AFullName) != ftScript) return false;
  if (!FolderPasses(AOptions, AFullName)) return false;
  return MatchesFilesPattern(AOptions, AFullName.mid(AFullName.lastIndexOf(QLatin1Char('/')) + 1));
}

TFileScan ScanFile(const QString& AFileName, const QString& ASearch, bool ACaseSensitive,
                   const std::atomic<bool>* ACancel) {
  TFileScan result;
  if (ASearch.isEmpty()) return result;
  std::string reason;
  const int fd = OpenRegularFileForRead(QFile::encodeName(AFileName).toStdString(), reason);
  if (fd < 0) return result;
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return result;
  }
  const QByteArray first = file.peek(8000);
  qint64 start = 0;
  TScanEncoding encoding = TScanEncoding::Utf8;
  if (first.startsWith("\xEF\xBB\xBF")) {
    start = 3;
  } else if (first.startsWith("\xFF\xFE")) {
    start = 2;
    encoding = TScanEncoding::Utf16LE;
  } else if (first.startsWith("\xFE\xFF")) {
    start = 2;
    encoding = TScanEncoding::Utf16BE;
  } else if (first.contains('\0')) {
    return result;  // binary content under a text file's name
  }
  if (!ScanPass(file, start, encoding, ASearch, ACaseSensitive, ACancel, result)) {
    ScanPass(file, 0, TScanEncoding::Cp1252, ASearch, ACaseSensitive, ACancel, result);
  }
  if (Cancelled(ACancel)) result = TFileScan();
  return result;
}

namespace {

bool NameSurvives(const QByteArray& ABytes) { return QFile::encodeName(QFile::decodeName(ABytes)) == ABytes; }

bool IsFolderEntry(const std::string& APath, unsigned char AType, bool& AIsLinkToFolder) {
  AIsLinkToFolder = false;
  struct stat st {};
  if (AType == DT_UNKNOWN) {
    if (::lstat(APath.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return true;
    if (!S_ISLNK(st.st_mode)) return false;
  } else if (AType == DT_DIR) {
    return true;
  } else if (AType != DT_LNK) {
    return false;
  }
  // A link: one to a folder is passed over, as a folder listing that does not
  // follow links would; one to anything else is an entry like a file.
  AIsLinkToFolder = ::stat(APath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return false;
}

}  // namespace

bool WalkSearchFolder(const QString& AFolder, const std::atomic<bool>* ACancel,
                      const std::function<void(const TWalkEntry&)>& AVisit, QString& AError) {
  std::vector<std::string> pending{QFile::encodeName(AFolder).toStdString()};
  bool first = true;
  while (!pending.empty()) {
    if (Cancelled(ACancel)) return true;
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    std::vector<std::string> folders;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
      if (first) {
        AError = QStringLiteral("Cannot read the folder \"%1\": %2")
                     .arg(QFile::decodeName(QByteArray::fromStdString(folder)), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
      }
      continue;  // a folder below that cannot be read is passed over
    }
    first = false;
    while (const dirent* entry = ::readdir(dir)) {
      if (Cancelled(ACancel)) break;
      const QByteArray name(entry->d_name);
      if (name == "." || name == "..") continue;
      std::string path = folder;
      if (path.empty() || path.back() != '/') path += '/';
      path += entry->d_name;
      bool linkToFolder = false;
      const bool isFolder = IsFolderEntry(path, entry->d_type, linkToFolder);
      if (linkToFolder) continue;
      TWalkEntry visit;
      visit.NameLost = !NameSurvives(name);
      if (isFolder && !visit.NameLost) {
        folders.push_back(std::move(path));
        continue;
      }
      visit.Name = QFile::decodeName(QByteArray::fromStdString(path));
      visit.IsFolder = isFolder;
      AVisit(visit);
    }
    ::closedir(dir);
    // Reversed, so that the list pops them in the order read.
    pending.insert(pending.end(), std::make_move_iterator(folders.rbegin()), std::make_move_iterator(folders.rend()));
  }
  return true;
}

}  // namespace iw
