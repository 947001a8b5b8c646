// The file side of search in files; see SearchScan.h.
#include "app/folders/SearchScan.h"

#include "app/documents/FileTypeHelper.h"
#include "platform/QtRegularFile.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <string>

#include <dirent.h>
#include <sys/stat.h>

namespace iw {

namespace {

// A file up to this size is read whole and matched on its bytes; a larger one
// in blocks of BlockBytes, so memory stays bounded.
constexpr qint64 WholeFileBytes = 4 << 20;
constexpr qint64 BlockBytes = 1 << 20;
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

QString DecodeBytes(const char* AData, qsizetype ASize, TScanEncoding AEncoding) {
  if (AEncoding == TScanEncoding::Cp1252) return DecodeCp1252(QByteArray::fromRawData(AData, ASize));
  return QString::fromUtf8(AData, ASize);
}

// Position of the first byte at or after AFrom (before ATo) with its high bit set, else ATo.
qsizetype FindNonAscii(const char* AData, qsizetype AFrom, qsizetype ATo) {
  qsizetype i = AFrom;
  for (; i + 8 <= ATo; i += 8) {
    quint64 word;
    std::memcpy(&word, AData + i, 8);
    if (word & 0x8080808080808080ULL) break;
  }
  for (; i < ATo; ++i) {
    if (static_cast<unsigned char>(AData[i]) >= 0x80) return i;
  }
  return ATo;
}

bool IsBreak(char AByte) { return AByte == '\n' || AByte == '\r'; }

// Line breaks in [AFrom, ATo) as the editor counts them (CR LF, LF, CR); both
// ends are line starts, so no CR LF is cut.
int CountBreaks(const char* AData, qsizetype AFrom, qsizetype ATo) {
  qsizetype lf = 0, cr = 0;
  for (qsizetype i = AFrom; i < ATo; ++i) {
    lf += AData[i] == '\n';
    cr += AData[i] == '\r';
  }
  if (cr > 0) {
    for (qsizetype i = AFrom; i + 1 < ATo; ++i) lf -= AData[i] == '\r' && AData[i + 1] == '\n';
  }
  return static_cast<int>(lf + cr);
}

// Upper-casing in the user's locale leaves ASCII letters ASCII (not so in a
// Turkish locale, where i becomes a dotted capital I).
bool LocaleUpperIsAscii() {
  static const bool simple = QLocale().toUpper(QStringLiteral("abcdefghijklmnopqrstuvwxyz")) ==
                             QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  return simple;
}

// The bytes of an ASCII search text, matched on the file's bytes without
// decoding them: ASCII bytes stand for the same characters in UTF-8 and in
// Windows-1252, and no byte of another character is ASCII in either.
class TAsciiNeedle {
 public:
  TAsciiNeedle(const QString& ASearch, bool ACaseSensitive) : FCaseSensitive(ACaseSensitive) {
    if (!ACaseSensitive && !LocaleUpperIsAscii()) return;
    for (const QChar c : ASearch) {
      if (c.unicode() >= 0x80) {
        FBytes.clear();
        return;
      }
      FBytes += static_cast<char>(c.unicode());
    }
  }
  bool Usable() const { return !FBytes.isEmpty(); }

  // The first occurrence at or after AFrom, or ASize.
  qsizetype Find(const char* AData, qsizetype ASize, qsizetype AFrom) const {
    const qsizetype n = FBytes.size();
    if (FCaseSensitive) {
      const qsizetype at = QByteArrayView(AData + AFrom, ASize - AFrom).indexOf(FBytes);
      return at < 0 ? ASize : AFrom + at;
    }
    // The search text is upper-cased: a byte equals one of its characters when
    // folding the byte's a-z gives it. Candidates by the first character in both cases.
    const char first = FBytes[0];
    const char other = first >= 'A' && first <= 'Z' ? static_cast<char>(first + 32) : first;
    const char* end = AData + ASize - n + 1;
    for (const char* p = AData + AFrom; p < end;) {
      const char* a = static_cast<const char*>(std::memchr(p, first, static_cast<size_t>(end - p)));
      const char* b = other == first ? nullptr : static_cast<const char*>(std::memchr(p, other, static_cast<size_t>((a ? a : end) - p)));
      const char* hit = b ? b : a;
      if (!hit) break;
      if (SameFolded(hit + 1, n - 1)) return hit - AData;
      p = hit + 1;
    }
    return ASize;
  }

 private:
  bool SameFolded(const char* AText, qsizetype ACount) const {
    for (qsizetype i = 0; i < ACount; ++i) {
      char c = AText[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (c != FBytes[i + 1]) return false;
    }
    return true;
  }

  QByteArray FBytes;
  const bool FCaseSensitive;
};

// A whole 8-bit text in memory, in a known encoding: the search text's bytes are
// looked for, and only the lines they are found in are cut out and counted. A
// line holding other than ASCII is matched on its decoded, upper-cased text
// (upper-casing may give ASCII from other letters: a ligature, sharp s).
void ScanBytes(const char* AData, qsizetype ASize, TScanEncoding AEncoding, const QString& ASearch,
               bool ACaseSensitive, TFileScan& AOut) {
  const TAsciiNeedle needle(ASearch, ACaseSensitive);
  if (!needle.Usable()) {
    TLineMatcher matcher(ASearch, ACaseSensitive, AOut);
    matcher.Feed(DecodeBytes(AData, ASize, AEncoding));
    matcher.Finish();
    return;
  }
  QLocale locale;
  const bool checkOthers = !ACaseSensitive;  // a case-sensitive byte match is exact in both encodings
  qsizetype nextHit = -1, nextOther = -1;    // looked up once, reused until passed
  qsizetype from = 0, counted = 0;
  int line = 0;
  while (from < ASize) {
    if (nextHit < from) nextHit = needle.Find(AData, ASize, from);
    if (checkOthers && nextOther < from) nextOther = FindNonAscii(AData, from, ASize);
    const qsizetype at = checkOthers ? std::min(nextHit, nextOther) : nextHit;
    if (at >= ASize) break;
    qsizetype start = at;
    while (start > from && !IsBreak(AData[start - 1])) --start;
    qsizetype end = at;
    while (end < ASize && !IsBreak(AData[end])) ++end;
    line += CountBreaks(AData, counted, start);
    counted = start;
    bool matched = nextHit < end;
    if (!matched && FindNonAscii(AData, start, end) < end) {
      const QString text = locale.toUpper(DecodeBytes(AData + start, end - start, AEncoding));
      matched = text.contains(ASearch);
    }
    if (matched) {
      ++AOut.Count;
      if (static_cast<int>(AOut.Lines.size()) < ScanLineNodes) {
        // Enough bytes for ScanLineChars characters in either encoding.
        const qsizetype head = std::min<qsizetype>(end - start, 4 * ScanLineChars);
        AOut.Lines.push_back({line, DecodeBytes(AData + start, head, AEncoding).left(ScanLineChars)});
      }
    }
    from = end + (end + 1 < ASize && AData[end] == '\r' && AData[end + 1] == '\n' ? 2 : 1);
  }
}

// Reads up to AMax bytes into AData; the count read, or -1 on an error.
qint64 ReadUpTo(QFile& AFile, char* AData, qint64 AMax, const std::function<void()>& AAfterRead) {
  qint64 total = 0;
  while (total < AMax) {
    const qint64 got = AFile.read(AData + total, AMax - total);
    if (AAfterRead) AAfterRead();
    if (got < 0) return -1;
    if (got == 0) break;
    total += got;
  }
  return total;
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
                   const std::atomic<bool>* ACancel, const std::function<void()>& AAfterRead) {
  TFileScan result;
  if (ASearch.isEmpty()) return result;
  QFile file;
  if (!OpenRegularFile(AFileName, file, result.Problem)) return result;
  // A file that grows while it is read (a log being written) is read to the size
  // it had when opened, as the other reading tools do.
  const qint64 size = file.size();
  const bool whole = size <= WholeFileBytes;
  // One buffer per thread, reused for every file it reads.
  thread_local QByteArray buffer;
  buffer.resize(static_cast<qsizetype>(whole ? size : BlockBytes));
  const qint64 got = ReadUpTo(file, buffer.data(), buffer.size(), AAfterRead);
  if (got < 0) {
    result.Problem = file.errorString();
    return result;
  }
  result.BytesRead = got;
  const QByteArrayView first(buffer.constData(), static_cast<qsizetype>(got));
  qsizetype start = 0;
  TScanEncoding encoding = TScanEncoding::Utf8;
  bool known = true;  // the encoding is known from a byte-order mark
  if (first.startsWith("\xEF\xBB\xBF")) {
    start = 3;
  } else if (first.startsWith("\xFF\xFE")) {
    start = 2;
    encoding = TScanEncoding::Utf16LE;
  } else if (first.startsWith("\xFE\xFF")) {
    start = 2;
    encoding = TScanEncoding::Utf16BE;
  } else if (first.first(std::min<qsizetype>(first.size(), 8000)).contains('\0')) {
    return result;  // binary content under a text file's name
  } else {
    known = false;
  }
  if (Cancelled(ACancel)) return TFileScan();
  if (whole) {
    const char* data = first.data() + start;
    const qsizetype count = first.size() - start;
    if (!known) {
      const qsizetype other = FindNonAscii(data, 0, count);
      if (other < count && !QByteArrayView(data + other, count - other).isValidUtf8()) {
        encoding = TScanEncoding::Cp1252;
      }
    }
    if (encoding == TScanEncoding::Utf16LE || encoding == TScanEncoding::Utf16BE) {
      TLineMatcher matcher(ASearch, ACaseSensitive, result);
      QStringDecoder decoder(encoding == TScanEncoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
      matcher.Feed(QString(decoder.decode(QByteArrayView(data, count))));
      matcher.Finish();
    } else {
      ScanBytes(data, count, encoding, ASearch, ACaseSensitive, result);
    }
    result.Readable = true;
    return result;
  }
  // A large file, in blocks. Without a byte-order mark its encoding is known only
  // at its end: the text is matched as UTF-8 and as Windows-1252 side by side
  // until a block fails as UTF-8, so the file is read once whatever it turns out.
  TFileScan fallback;
  TLineMatcher matcher(ASearch, ACaseSensitive, result);
  TLineMatcher cp1252(ASearch, ACaseSensitive, fallback);
  QStringDecoder decoder(encoding == TScanEncoding::Utf16LE   ? QStringConverter::Utf16LE
                         : encoding == TScanEncoding::Utf16BE ? QStringConverter::Utf16BE
                                                              : QStringConverter::Utf8);
  bool utf8 = true;  // no block has failed as UTF-8 so far
  QByteArrayView block = first.sliced(start);
  qint64 left = size - got;
  while (true) {
    if (Cancelled(ACancel)) return TFileScan();
    if (utf8) {
      const QString text = decoder.decode(block);
      if (!known && decoder.hasError()) {
        utf8 = false;
      } else {
        matcher.Feed(text);
      }
    }
    if (!known) cp1252.Feed(DecodeCp1252(block.toByteArray()));
    if (left <= 0) break;
    const qint64 read = ReadUpTo(file, buffer.data(), std::min<qint64>(left, buffer.size()), AAfterRead);
    if (read < 0) {
      result = TFileScan();
      result.Problem = file.errorString();
      return result;
    }
    if (read == 0) break;  // it shrank while read
    result.BytesRead += read;
    left -= read;
    block = QByteArrayView(buffer.constData(), static_cast<qsizetype>(read));
  }
  if (utf8) {
    matcher.Finish();
  } else {
    cp1252.Finish();
    fallback.BytesRead = result.BytesRead;
    result = std::move(fallback);
  }
  result.Readable = true;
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
