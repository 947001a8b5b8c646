// The file side of search in files; see SearchScan.h.
#include "app/folders/SearchScan.h"

#include "app/documents/FileTypeHelper.h"
#include "app/folders/FolderReader.h"
#include "platform/DetachedThreads.h"
#include "platform/QtPaths.h"
#include "platform/RegularFile.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include <pthread.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace iw {

namespace {

// A file up to this size is read whole and matched on its bytes; a larger one
// in blocks of BlockBytes, so memory stays bounded.
constexpr qint64 WholeFileBytes = 4 * 1024 * 1024;
constexpr qint64 BlockBytes = 1024 * 1024;
constexpr qsizetype LongLineBytes = 4 * 1024 * 1024;  // a line kept back whole up to this size
constexpr qsizetype WindowFlush = 64 * 1024;  // characters of one line matched at a time

QString DecodeCp1252(QByteArrayView ABytes) {
  QString out(ABytes.size(), Qt::Uninitialized);
  char16_t* to = reinterpret_cast<char16_t*>(out.data());
  for (const char b : ABytes) *to++ = Cp1252Char(static_cast<unsigned char>(b));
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
  // AFirstLine: the number of the line the first text fed starts.
  TLineMatcher(const QString& ASearch, bool ACaseSensitive, TFileScan& AOut, int AFirstLine = 0)
      : FSearch(ASearch), FCaseSensitive(ACaseSensitive), FOut(AOut), FLine(AFirstLine) {}

  void Feed(QStringView AText) {
    const char16_t* const text = AText.utf16();
    const qsizetype size = AText.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
      const char16_t c = text[i];
      if (c != u'\r' && c != u'\n') continue;
      Append(AText.mid(start, i - start));
      start = i + 1;
      if (c == u'\n' && FPendingCR) {  // the LF of a CR LF
        FPendingCR = false;
        continue;
      }
      FPendingCR = c == u'\r';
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
  int FLine;
  QString FHead;
  QString FWindow;
  bool FMatched = false;
  bool FPendingCR = false;
};

bool Cancelled(const std::atomic<bool>* ACancel) { return ACancel && ACancel->load(); }

// 8-bit text: UTF-8 or Windows-1252. A U+FEFF that starts the piece is text.
QString DecodeBytes(const char* AData, qsizetype ASize, TTextEncoding AEncoding) {
  if (AEncoding == TTextEncoding::Windows1252) return DecodeCp1252(QByteArrayView(AData, ASize));
  return FromUtf8(AData, ASize);
}

// Position of the first byte at or after AFrom (before ATo) with its high bit set, else ATo.
qsizetype FindNonAscii(const char* AData, qsizetype AFrom, qsizetype ATo) {
  return static_cast<qsizetype>(
      FirstNonAscii(std::string_view(AData, static_cast<size_t>(ATo)), static_cast<size_t>(AFrom)));
}

bool IsBreak(char AByte) { return AByte == '\n' || AByte == '\r'; }

// Line breaks in [AFrom, ATo) as the editor counts them (CR LF, LF, CR); both
// ends are line starts, so no CR LF is cut.
int CountBreaks(const char* AData, qsizetype AFrom, qsizetype ATo) {
  qsizetype breaks = 0, cr = 0;
  qsizetype i = AFrom;
#ifdef __SSE2__
  // Byte counters, summed before any can wrap.
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr16 = _mm_set1_epi8('\r');
  const auto sum = [](__m128i ACounts) {
    const __m128i halves = _mm_sad_epu8(ACounts, _mm_setzero_si128());
    return static_cast<qsizetype>(_mm_cvtsi128_si32(halves) + _mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
  };
  while (i + 16 <= ATo) {
    __m128i lfs = _mm_setzero_si128(), crs = _mm_setzero_si128();
    for (int round = 0; round < 255 && i + 16 <= ATo; ++round, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AData + i));
      lfs = _mm_sub_epi8(lfs, _mm_cmpeq_epi8(v, lf));
      crs = _mm_sub_epi8(crs, _mm_cmpeq_epi8(v, cr16));
    }
    breaks += sum(lfs);
    cr += sum(crs);
  }
#endif
  for (; i < ATo; ++i) {
    breaks += AData[i] == '\n';
    cr += AData[i] == '\r';
  }
  breaks += cr;
  if (cr > 0) {
    for (qsizetype j = AFrom; j + 1 < ATo; ++j) breaks -= AData[j] == '\r' && AData[j + 1] == '\n';
  }
  return static_cast<int>(breaks);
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
    // folding the byte's a-z gives it.
    qsizetype i = AFrom;
#ifdef __SSE2__
    // Sixteen places at a time: those whose first and last bytes fit are compared whole.
    const auto fits = [](char AChar) {
      const bool letter = AChar >= 'A' && AChar <= 'Z';
      const __m128i want = _mm_set1_epi8(static_cast<char>(letter ? AChar | 0x20 : AChar));
      const __m128i fold = _mm_set1_epi8(letter ? 0x20 : 0);
      return [want, fold](__m128i ABytes) { return _mm_cmpeq_epi8(_mm_or_si128(ABytes, fold), want); };
    };
    const auto first = fits(FBytes[0]);
    const auto last = fits(FBytes[n - 1]);
    for (; i + n - 1 + 16 <= ASize; i += 16) {
      const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AData + i));
      const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AData + i + n - 1));
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(first(head), last(tail))));
      while (mask) {
        const qsizetype at = i + __builtin_ctz(mask);
        if (SameFolded(AData + at, n)) return at;
        mask &= mask - 1;
      }
    }
#endif
    for (; i + n <= ASize; ++i) {
      if (SameFolded(AData + i, n)) return i;
    }
    return ASize;
  }

 private:
  bool SameFolded(const char* AText, qsizetype ACount) const {
    for (qsizetype i = 0; i < ACount; ++i) {
      char c = AText[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (c != FBytes[i]) return false;
    }
    return true;
  }

  QByteArray FBytes;
  const bool FCaseSensitive;
};

// Matches 8-bit text given in pieces of whole lines: the search text's bytes are
// looked for, and only the lines they are found in are cut out and counted. A
// line holding other than ASCII is matched on its decoded, upper-cased text
// (upper-casing may give ASCII from other letters: a ligature, sharp s).
// While the encoding is not known, the lines are tallied as UTF-8 and as
// Windows-1252 side by side; DropUtf8 ends the first.
class TByteScanner {
 public:
  // AUtf8 tallies as AEncoding; ACp1252, when given, as Windows-1252 too.
  TByteScanner(const TAsciiNeedle& ANeedle, const QString& ASearch, bool ACaseSensitive,
               TTextEncoding AEncoding, TFileScan& AOut, TFileScan* ACp1252)
      : FNeedle(ANeedle), FSearch(ASearch), FCaseSensitive(ACaseSensitive) {
    FTally[0] = {&AOut, AEncoding};
    if (ACp1252) FTally[1] = {ACp1252, TTextEncoding::Windows1252};
  }

  void DropUtf8() { FTally[0].Out = nullptr; }
  int Line() const { return FLine; }

  // The lines of [AData, AData + ASize); ASize is a line start or the text's end.
  void Lines(const char* AData, qsizetype ASize) {
    const bool checkOthers = !FCaseSensitive;  // a case-sensitive byte match is exact in both encodings
    qsizetype nextHit = -1, nextOther = -1;    // looked up once, reused until passed
    qsizetype from = 0, counted = 0;
    while (from < ASize) {
      if (nextHit < from) nextHit = FNeedle.Find(AData, ASize, from);
      if (checkOthers && nextOther < from) nextOther = FindNonAscii(AData, from, ASize);
      const qsizetype at = checkOthers ? std::min(nextHit, nextOther) : nextHit;
      if (at >= ASize) break;
      qsizetype start = at;
      while (start > from && !IsBreak(AData[start - 1])) --start;
      qsizetype end = at;
      while (end < ASize && !IsBreak(AData[end])) ++end;
      FLine += CountBreaks(AData, counted, start);
      counted = start;
      const bool found = nextHit < end;
      const bool others = !found && checkOthers && nextOther < end;  // nextOther is never before start
      for (TTally& tally : FTally) {
        if (!tally.Out) continue;
        if (found || (others && FLocale.toUpper(DecodeBytes(AData + start, end - start, tally.Encoding)).contains(FSearch))) {
          Add(tally, AData + start, end - start);
        }
      }
      from = end + (end + 1 < ASize && AData[end] == '\r' && AData[end + 1] == '\n' ? 2 : 1);
    }
    FLine += CountBreaks(AData, counted, ASize);
  }

 private:
  struct TTally {
    TFileScan* Out = nullptr;
    TTextEncoding Encoding = TTextEncoding::Utf8;
  };

  void Add(TTally& ATally, const char* ALine, qsizetype ASize) {
    ++ATally.Out->Count;
    if (static_cast<int>(ATally.Out->Lines.size()) >= ScanLineNodes) return;
    // Enough bytes for ScanLineChars characters in either encoding.
    const qsizetype head = std::min<qsizetype>(ASize, 4 * ScanLineChars);
    ATally.Out->Lines.push_back({FLine, DecodeBytes(ALine, head, ATally.Encoding).left(ScanLineChars)});
  }

  const TAsciiNeedle& FNeedle;
  const QString& FSearch;
  const bool FCaseSensitive;
  QLocale FLocale;
  TTally FTally[2];
  int FLine = 0;
};

// Where the last whole line of AData ends: after its last LF, or after a CR that
// is not the last byte (a CR LF may be cut there); 0 when there is none.
qsizetype WholeLinesEnd(const char* AData, qsizetype ASize) {
  for (qsizetype i = ASize - 1; i >= 0; --i) {
    if (AData[i] == '\n' || (AData[i] == '\r' && i + 1 < ASize)) return i + 1;
  }
  return 0;
}

// Reads up to AMax bytes into AData; the count read, or -1 (AFile.Reason() says why).
qint64 ReadUpTo(TReadFile& AFile, char* AData, qint64 AMax, const std::function<void()>& AAfterRead) {
  qint64 total = 0;
  while (total < AMax) {
    const int64_t got = AFile.Read(AData + total, static_cast<size_t>(AMax - total));
    if (AAfterRead) AAfterRead();
    if (got < 0) return -1;
    if (got == 0) break;
    total += got;
  }
  return total;
}

// A file read whole, in the encoding loading finds for it: 8-bit text matched on
// its bytes, UTF-16 and UTF-32 decoded first.
void ScanWhole(std::string_view ABytes, const QString& ASearch, bool ACaseSensitive, TFileScan& AOut) {
  size_t start = 0;
  const TTextEncoding encoding = DetectEncoding(ABytes, start).Encoding;
  const std::string_view body = ABytes.substr(start);
  const TAsciiNeedle needle(ASearch, ACaseSensitive);
  const bool wide = IsWideEncoding(encoding);
  if (needle.Usable() && !wide) {
    TByteScanner(needle, ASearch, ACaseSensitive, encoding, AOut, nullptr)
        .Lines(body.data(), static_cast<qsizetype>(body.size()));
    return;
  }
  TLineMatcher matcher(ASearch, ACaseSensitive, AOut);
  if (wide) {
    std::string rest;
    const std::u16string text = DecodeWide(body, encoding, rest);
    matcher.Feed(QStringView(text.data(), static_cast<qsizetype>(text.size())));
  } else {
    matcher.Feed(DecodeBytes(body.data(), static_cast<qsizetype>(body.size()), encoding));
  }
  matcher.Finish();
}

enum class TBlocksEnd { Done, Overturned, Cancelled, ReadError };

// A large file, in blocks, as AGuess says it is encoded; AFirst is its first
// block, already read, ALeft what is still to read of it. Whole lines of 8-bit
// text are matched on their bytes, the part of a line that runs on into the
// next block kept back; a line longer than LongLineBytes, a wide text or a
// search text that is not ASCII hand the rest of the file to line matchers fed
// decoded text. With ADual (a text without a mark, UTF-8 unless some byte says
// otherwise) the lines are tallied as UTF-8 and as Windows-1252 side by side
// until a piece fails as UTF-8, so the file is read once whatever it turns out.
// A guess that must hold for every byte (a UTF-8 or UTF-32 mark, UTF-32 without
// one) and that a later block overturns ends with Overturned.
TBlocksEnd ScanBlocks(TReadFile& AFile, QByteArray& ABuffer, QByteArrayView AFirst, qint64 ALeft,
                      const TEncodingGuess& AGuess, bool ADual, const QString& ASearch, bool ACaseSensitive,
                      const std::atomic<bool>* ACancel, const std::function<void()>& AAfterRead,
                      TFileScan& AOut) {
  const TTextEncoding encoding = AGuess.Encoding;
  const bool verify = AGuess.NeedsValid && !ADual;
  const bool wide = IsWideEncoding(encoding);
  const TAsciiNeedle needle(ASearch, ACaseSensitive);
  TFileScan fallback;
  bool utf8 = true;  // no piece has failed as UTF-8 so far
  TByteScanner scanner(needle, ASearch, ACaseSensitive, encoding, AOut, ADual ? &fallback : nullptr);
  std::optional<TLineMatcher> matcher, cp1252;
  std::optional<QStringDecoder> decoder;
  std::string wideBytes;  // the bytes of a wide text's unit cut by the block's end, then the block
  QByteArray work;        // the kept back part of a line, then the block
  QByteArrayView block = AFirst.sliced(static_cast<qsizetype>(AGuess.BodyStart));
  while (true) {
    if (Cancelled(ACancel)) return TBlocksEnd::Cancelled;
    const bool last = ALeft <= 0;
    if (!matcher && needle.Usable() && !wide) {
      work.append(block);
      const qsizetype cut = last ? work.size() : WholeLinesEnd(work.constData(), work.size());
      if ((verify || (ADual && utf8)) &&
          !IsValidUtf8(std::string_view(work.constData(), static_cast<size_t>(cut)))) {
        if (verify) return TBlocksEnd::Overturned;
        utf8 = false;
        scanner.DropUtf8();
      }
      scanner.Lines(work.constData(), cut);
      work.remove(0, cut);
      block = {};
      if (work.size() > LongLineBytes) {
        block = work;  // what the matchers take first
      }
    }
    if (!block.isEmpty() || (!matcher && (!needle.Usable() || wide))) {
      if (!matcher) {
        matcher.emplace(ASearch, ACaseSensitive, AOut, scanner.Line());
        if (ADual) cp1252.emplace(ASearch, ACaseSensitive, fallback, scanner.Line());
        if (!wide) decoder.emplace(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
      }
      if (wide) {
        wideBytes.append(block.constData(), static_cast<size_t>(block.size()));
        if (verify && !IsValidIn(wideBytes, encoding)) return TBlocksEnd::Overturned;
        std::string rest;
        const std::u16string text = DecodeWide(wideBytes, encoding, rest);
        matcher->Feed(QStringView(text.data(), static_cast<qsizetype>(text.size())));
        wideBytes = std::move(rest);
      } else {
        if (utf8) {
          const QString text = decoder->decode(block);
          if (decoder->hasError() && verify) return TBlocksEnd::Overturned;
          if (decoder->hasError() && ADual) {
            utf8 = false;
          } else {
            matcher->Feed(text);
          }
        }
        if (cp1252) cp1252->Feed(DecodeCp1252(block));
      }
      work.clear();
    }
    if (last) break;
    const qint64 read = ReadUpTo(AFile, ABuffer.data(), std::min<qint64>(ALeft, ABuffer.size()), AAfterRead);
    if (read < 0) return TBlocksEnd::ReadError;
    AOut.BytesRead += read;
    ALeft = read == 0 ? 0 : ALeft - read;  // none: it shrank while read
    block = QByteArrayView(ABuffer.constData(), static_cast<qsizetype>(read));
  }
  if (matcher && utf8) matcher->Finish();
  if (cp1252) cp1252->Finish();
  if (!utf8) {
    fallback.BytesRead = AOut.BytesRead;
    AOut = std::move(fallback);
  }
  return TBlocksEnd::Done;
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
  if (AOptions.ExcludeFolders.isEmpty() && AOptions.IncludeFolders.isEmpty()) return true;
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

bool FilePasses(const TSearchOptions& AOptions, const QString& AFullName, QString* AUnreadable) {
  if (AUnreadable) AUnreadable->clear();
  // The name first: the head of a file the folders or masks leave out is not read.
  if (!FolderPasses(AOptions, AFullName)) return false;
  if (!MatchesFilesPattern(AOptions, AFullName.mid(AFullName.lastIndexOf(QLatin1Char('/')) + 1))) return false;
  if (const std::optional<bool> byName = IsTextFileName(AFullName)) return *byName;
  QString problem;
  if (IsTextFileHead(AFullName, &problem)) return true;
  if (problem.isEmpty() || !AUnreadable) return false;
  *AUnreadable = problem;
  return true;
}

TFileScan ScanFile(const QString& AFileName, const QString& ASearch, bool ACaseSensitive,
                   const std::atomic<bool>* ACancel, const std::function<void()>& AAfterRead) {
  TFileScan result;
  if (ASearch.isEmpty() || Cancelled(ACancel)) return result;
  TReadFile file;
  const auto failed = [&] {
    TFileScan problem;
    problem.Problem = QString::fromLocal8Bit(file.Reason());
    return problem;
  };
  if (!file.Open(QFile::encodeName(AFileName).toStdString())) return failed();
  // A file that grows while it is read (a log being written) is read to the size
  // it had when opened, as the other reading tools do. One whose size says 0 (a
  // kernel file) is read to its end as loading reads it: one byte past the most
  // the reader hands out of it tells one that holds more (a read error).
  const qint64 size =
      file.Size() > 0 ? static_cast<qint64>(file.Size()) : static_cast<qint64>(UnsizedFileBytes) + 1;
  const bool whole = size <= WholeFileBytes;
  // One buffer per thread, reused for every file it reads.
  thread_local QByteArray buffer;
  if (buffer.capacity() < WholeFileBytes) buffer.reserve(WholeFileBytes);  // pages are taken as used
  buffer.resize(static_cast<qsizetype>(whole ? size : BlockBytes));
  qint64 got = ReadUpTo(file, buffer.data(), buffer.size(), AAfterRead);
  if (Cancelled(ACancel)) return TFileScan();
  if (got < 0) return failed();
  result.BytesRead = got;
  if (whole || got < buffer.size()) {  // all of it in the first read
    ScanWhole(std::string_view(buffer.constData(), static_cast<size_t>(got)), ASearch, ACaseSensitive,
              result);
    result.Readable = true;
    return result;
  }
  // The first block tells the encodings the file may be in; one that a later
  // block overturns (a mark before what is no UTF-8 or UTF-32, which loading then
  // reads otherwise) has the file read again in the next.
  const TEncodingGuesses guesses = GuessEncodings(
      std::string_view(buffer.constData(), static_cast<size_t>(std::min<qint64>(got, TextHeadBytes))));
  qint64 bytesRead = got;
  for (size_t i = 0; i < guesses.Count; ++i) {
    const TEncodingGuess& guess = guesses.Items[i];
    if (i > 0) {
      if (!file.Rewind()) return failed();
      got = ReadUpTo(file, buffer.data(), BlockBytes, AAfterRead);
      if (got < 0) return failed();
      bytesRead += got;
    }
    // UTF-8 without a mark is tallied beside the Windows-1252 that follows it.
    const bool dual = guess.Encoding == TTextEncoding::Utf8 && !guess.HasBom;
    result = TFileScan();
    result.BytesRead = bytesRead;
    const QByteArrayView first(buffer.constData(), static_cast<qsizetype>(got));
    switch (ScanBlocks(file, buffer, first, size - got, guess, dual, ASearch, ACaseSensitive, ACancel,
                       AAfterRead, result)) {
      case TBlocksEnd::Done:
        result.Readable = true;
        return result;
      case TBlocksEnd::Cancelled:
        return TFileScan();
      case TBlocksEnd::ReadError:
        return failed();
      case TBlocksEnd::Overturned:
        bytesRead = result.BytesRead;
        break;
    }
  }
  return result;  // never reached: the last guess always holds
}

namespace {

// Tree order of the found files: by folder, component by component ignoring
// case, a folder's own files before its sub-folders, then by name.
struct TTreeKey {
  QStringList Parts;
  QStringList Upper;
};

bool KeyBefore(const TTreeKey& A, const TTreeKey& B) {
  const QStringList& a = A.Parts;
  const QStringList& b = B.Parts;
  for (qsizetype i = 0; i < a.size() && i < b.size(); ++i) {
    const bool aFile = i == a.size() - 1;
    const bool bFile = i == b.size() - 1;
    if (aFile != bFile) return aFile;
    const int upper = QString::compare(A.Upper[i], B.Upper[i], Qt::CaseSensitive);
    if (upper != 0) return upper < 0;
    const int exact = QString::compare(a[i], b[i], Qt::CaseSensitive);
    if (exact != 0) return exact < 0;
  }
  return a.size() < b.size();
}

// What one entry gave.
struct TEntryFound {
  std::vector<std::pair<QString, TFileScan>> Files;
  QStringList Skipped;
};

void SearchEntry(const TSearchOptions& AOptions, const TWalkEntry& AEntry, const std::atomic<bool>* ACancel,
                 TEntryFound& AOut) {
  const QString relative = AEntry.Name.mid(AOptions.DirName.size());
  if (AEntry.IsFolder) {
    // Only a folder whose files would be searched counts.
    if (!FolderPasses(AOptions, AEntry.Name + QLatin1Char('/'))) return;
    if (AEntry.NameLost) {
      AOut.Skipped << relative + QStringLiteral("/: the folder name is not valid UTF-8, its files cannot be opened");
    } else {
      AOut.Skipped << relative + QStringLiteral("/: the folder cannot be read: ") + AEntry.Problem;
    }
    return;
  }
  QString unreadable;
  if (!FilePasses(AOptions, AEntry.Name, &unreadable)) return;
  if (!unreadable.isEmpty()) {
    AOut.Skipped << relative + QStringLiteral(": the file cannot be read: ") + unreadable;
    return;
  }
  if (AEntry.NameLost) {
    // Nothing could open it by its name: said in the results instead of passed over.
    AOut.Skipped << relative + QStringLiteral(": the file name is not valid UTF-8, the file cannot be opened");
    return;
  }
  TFileScan scan = ScanFile(AEntry.Name, AOptions.SearchString, AOptions.CaseSensitive, ACancel);
  if (Cancelled(ACancel)) return;
  if (!scan.Problem.isEmpty()) {
    AOut.Skipped << relative + QStringLiteral(": the file cannot be read: ") + scan.Problem;
    return;
  }
  if (scan.Readable && scan.Count > 0) AOut.Files.emplace_back(AEntry.Name, std::move(scan));
}

// Entries the walk hands over, and a reader takes, at a time.
constexpr size_t SearchBatch = 16;

// One reader thread of a search.
struct TReaderSlot {
  std::thread Thread;
  // Guards what follows; taken after the shared lock, never before it, so that
  // a reader takes the shared lock only for a batch of entries.
  std::mutex Lock;
  std::deque<TWalkEntry> Batch;  // taken from the queue, not begun yet
  bool Reading = false;          // in SearchEntry since Since
  QString Current;               // the full name of what it reads
  TSearchClock::time_point Since;
  bool LeftHeld = false;  // given up on: it drops what it finds and ends
  bool Finished = false;
  TSearchResults::TPart* Part = nullptr;  // where it adds what it finds
};

// One walker thread of a search: it lists the folders of its list, one at a
// time, and hands their entries to the readers.
struct TWalkerSlot {
  std::thread Thread;
  // Guards the walker's own state below, which it touches between its calls to
  // the file system. The search's thread takes it (without waiting) to leave a
  // walker held in a folder: it then takes over that state for the next walker,
  // and the walker left behind never touches anything more, the search's
  // caller's entry callback least of all.
  std::mutex VisitLock;
  bool LeftHeld = false;
  std::vector<std::string> Pending;  // folders still to list, the next last
  std::vector<TWalkEntry> Batch;     // entries not handed to the readers yet
  std::string Current;               // the folder it lists
  bool RootListed = false;           // the searched folder was opened
  // When it last met a folder or an entry, or got room from the readers (on
  // the search's clock): its progress.
  std::atomic<TSearchClock::rep> LastStep{0};
  std::atomic<uint64_t> Steps{0};
  std::atomic<bool> WaitingForRoom{false};  // waiting for the readers, not for its folder
  bool Finished = false;                    // under the shared lock
  uint64_t SeenSteps = 0;                   // the search's thread's own: Steps at its last look

  void Step(const TSearchClock::time_point ANow) {
    LastStep = ANow.time_since_epoch().count();
    Steps.fetch_add(1, std::memory_order_relaxed);
  }
};

// What the walk and its readers share. A thread the search has stopped waiting
// for (held up in a read or a folder that does not answer) keeps it alive, with
// its own copy of the options, until that call returns and it sees that it was
// left.
struct TSearchShared {
  TSearchShared(const TSearchOptions& AOptions, std::shared_ptr<TSearchProbe> AProbe,
                std::shared_ptr<TSearchResults> AResults, std::function<void(const TWalkEntry&)> AOnEntry)
      : Options(AOptions), Probe(std::move(AProbe)), Results(std::move(AResults)), OnEntry(std::move(AOnEntry)) {}
  TSearchClock::time_point Now() const { return Probe && Probe->Now ? Probe->Now() : TSearchClock::now(); }

  const TSearchOptions Options;
  const std::shared_ptr<TSearchProbe> Probe;
  const std::shared_ptr<TSearchResults> Results;
  // The caller's (tests): called only under a walker's VisitLock, by one not left held.
  const std::function<void(const TWalkEntry&)> OnEntry;
  // The threads' cancel: the caller's, passed on by the search's thread, which
  // alone may look at the caller's flag (it may be gone once the search has
  // returned); also set when the search stops reading by itself.
  std::atomic<bool> Cancel{false};
  // Guards what follows; taken before the results' own lock, and after a
  // walker's VisitLock (the search's thread only tries that one while it holds
  // this one).
  std::mutex Lock;
  std::condition_variable Ready;  // entries wait, or the walk is over
  std::condition_variable Room;   // a reader took an entry
  std::condition_variable Ended;  // a reader or the walk has finished
  std::deque<TWalkEntry> Queue;
  bool Walked = false;  // no more entries come
  QString WalkError;    // the searched folder itself could not be read
  std::deque<TReaderSlot> Readers;  // deques: a slot stays where it is as threads are added
  std::deque<TWalkerSlot> Walkers;  // the last one walks
  int LeftHeld = 0;  // readers and walkers
};

// A reader takes the entries a batch at a time. One held in a read holds up no
// entry but its own: when it is given up on, the rest of its batch goes back to
// the queue.
void ReadEntries(const std::shared_ptr<TSearchShared>& AShared, size_t AIndex) {
  pthread_setname_np(pthread_self(), "search reader");
  TSearchShared& shared = *AShared;
  TReaderSlot* slotAt = nullptr;
  {
    const std::lock_guard guard(shared.Lock);
    slotAt = &shared.Readers[AIndex];
  }
  TReaderSlot& slot = *slotAt;
  // The next entry, marked as being read; false when there is none to read.
  const auto next = [&](TWalkEntry& AEntry) {
    std::unique_lock own(slot.Lock);
    if (slot.LeftHeld || shared.Cancel) return false;
    if (slot.Batch.empty()) {
      own.unlock();
      {
        std::unique_lock guard(shared.Lock);
        shared.Ready.wait(guard, [&] { return !shared.Queue.empty() || shared.Walked || shared.Cancel; });
        if (shared.Queue.empty() || shared.Cancel) return false;
        own.lock();
        while (!shared.Queue.empty() && slot.Batch.size() < SearchBatch) {
          slot.Batch.push_back(std::move(shared.Queue.front()));
          shared.Queue.pop_front();
        }
      }
      shared.Room.notify_one();
    }
    AEntry = std::move(slot.Batch.front());
    slot.Batch.pop_front();
    if (shared.Probe && shared.Probe->OnRead) {
      own.unlock();
      shared.Probe->OnRead(AEntry);
      own.lock();
      if (slot.LeftHeld || shared.Cancel) return false;
    }
    slot.Reading = true;
    slot.Current = AEntry.Name;
    slot.Since = shared.Now();
    slot.Part->SetReading(AEntry.Name);
    return true;
  };
  TWalkEntry entry;
  while (next(entry)) {
    TEntryFound found;
    SearchEntry(shared.Options, entry, &shared.Cancel, found);
    const std::lock_guard own(slot.Lock);
    slot.Reading = false;
    // Listed as not answering meanwhile: what the read gave now comes too late.
    if (slot.LeftHeld) break;
    slot.Part->SetReading({});
    for (auto& [name, scan] : found.Files) slot.Part->AddFile(std::move(name), std::move(scan));
    for (const QString& line : std::as_const(found.Skipped)) slot.Part->AddSkipped(line);
    if (shared.Probe) ++shared.Probe->Searched;
  }
  {
    // Under the shared lock too, so that the search's thread, which waits on
    // Ended under it, does not miss the end.
    const std::lock_guard guard(shared.Lock);
    const std::lock_guard own(slot.Lock);
    slot.Finished = true;
  }
  shared.Ended.notify_all();
}

// Whether the reader has neither finished nor been given up on. Call with the
// shared lock held.
bool ReaderRuns(TReaderSlot& ASlot) {
  const std::lock_guard own(ASlot.Lock);
  return !ASlot.Finished && !ASlot.LeftHeld;
}

// Starts one more reader; false when no thread can be had. Call with the lock held.
bool StartReader(const std::shared_ptr<TSearchShared>& AShared) {
  TSearchShared& shared = *AShared;
  const size_t index = shared.Readers.size();
  TReaderSlot& slot = shared.Readers.emplace_back();
  slot.Part = &shared.Results->NewPart();
  try {
    slot.Thread = std::thread(ReadEntries, AShared, index);  // waits for the lock held here
    return true;
  } catch (const std::system_error&) {
    slot.Finished = true;
    return false;
  }
}

// Hands the walker's batch of entries to the readers; while SearchQueueBound of
// them wait, waits for room. Call under the walker's VisitLock.
void HandOver(TSearchShared& AShared, TWalkerSlot& ASlot, std::vector<TWalkEntry>& ABatch) {
  {
    std::unique_lock guard(AShared.Lock);
    if (AShared.Queue.size() + ABatch.size() > SearchQueueBound) {
      if (AShared.Probe) ++AShared.Probe->WalkWaits;
      ASlot.WaitingForRoom = true;
      while (AShared.Queue.size() + ABatch.size() > SearchQueueBound && !AShared.Cancel) {
        AShared.Room.wait_for(guard, std::chrono::milliseconds(10));
      }
      ASlot.Step(AShared.Now());
      ASlot.WaitingForRoom = false;
    }
    if (!AShared.Cancel) {
      for (TWalkEntry& entry : ABatch) AShared.Queue.push_back(std::move(entry));
      if (AShared.Probe && AShared.Queue.size() > AShared.Probe->MostQueued) AShared.Probe->MostQueued = AShared.Queue.size();
    }
  }
  ABatch.clear();
  // One reader takes the batch: waking them all would only have them contend
  // for the lock.
  AShared.Ready.notify_one();
}

// The walk: takes the folders from the walker's list one at a time, by their
// byte names, and lists them (sub-folders wait on the list, so depth costs
// neither stack nor descriptors), entering no link to a folder. The readers get
// every entry that is not a folder (links to files and special files included:
// ScanFile refuses what is not a regular file), every folder whose name is lost
// and every folder below that cannot be read (permission, gone meanwhile). A
// folder's entries are met before any folder below it is opened.
void Walk(const std::shared_ptr<TSearchShared>& AShared, size_t AIndex) {
  pthread_setname_np(pthread_self(), "search walk");
  TSearchShared& shared = *AShared;
  TWalkerSlot* slotAt = nullptr;
  {
    const std::lock_guard guard(shared.Lock);
    slotAt = &shared.Walkers[AIndex];
  }
  TWalkerSlot& slot = *slotAt;
  // False once the walker was left held: it then only ends.
  const auto visit = [&](TWalkEntry AEntry) {
    const std::lock_guard visiting(slot.VisitLock);
    if (slot.LeftHeld) return false;
    if (shared.OnEntry) shared.OnEntry(AEntry);
    slot.Batch.push_back(std::move(AEntry));
    if (slot.Batch.size() >= SearchBatch || shared.Cancel) HandOver(shared, slot, slot.Batch);
    return true;
  };
  // A folder that cannot be opened or read to its end, with the reason.
  const auto unreadable = [&](const std::string& APath, int AError) {
    TWalkEntry entry;
    entry.Name = QFile::decodeName(QByteArray::fromStdString(APath));
    entry.IsFolder = true;
    entry.Problem = QString::fromLocal8Bit(std::strerror(AError));
    return visit(std::move(entry));
  };
  for (;;) {
    std::string folder;
    bool root = false;
    {
      const std::lock_guard visiting(slot.VisitLock);
      if (slot.LeftHeld) return;
      if (shared.Cancel || slot.Pending.empty()) break;
      folder = std::move(slot.Pending.back());
      slot.Pending.pop_back();
      slot.Current = folder;
      root = !slot.RootListed;
    }
    slot.Step(shared.Now());
    std::vector<std::string> folders;
    TFolderReader dir(folder);
    if (!dir.IsOpen()) {
      if (root) {
        const std::lock_guard visiting(slot.VisitLock);
        if (slot.LeftHeld) return;
        const std::lock_guard guard(shared.Lock);
        shared.WalkError = QStringLiteral("Cannot read the folder \"%1\": %2")
                               .arg(QFile::decodeName(QByteArray::fromStdString(folder)),
                                    QString::fromLocal8Bit(std::strerror(dir.Error())));
        break;
      }
      // A folder below that cannot be read is said, not passed over.
      if (!unreadable(folder, dir.Error())) return;
      continue;
    }
    if (root) {
      const std::lock_guard visiting(slot.VisitLock);
      slot.RootListed = true;
    }
    while (const dirent* entry = dir.Next()) {
      if (shared.Cancel) break;
      std::string path = folder;
      if (path.empty() || path.back() != '/') path += '/';
      path += entry->d_name;
      // A link to a folder is passed over, as a folder listing that does not
      // follow links would; one to anything else is an entry like a file.
      const TEntryKind kind = EntryKind(path, entry->d_type);
      slot.Step(shared.Now());
      if (kind == TEntryKind::ekLinkToFolder) continue;
      const bool isFolder = kind == TEntryKind::ekFolder;
      TWalkEntry visited;
      visited.NameLost = !NameSurvives(QByteArray(entry->d_name));
      if (isFolder && !visited.NameLost) {
        folders.push_back(std::move(path));
        continue;
      }
      visited.Name = QFile::decodeName(QByteArray::fromStdString(path));
      visited.IsFolder = isFolder;
      if (!visit(std::move(visited))) return;
    }
    if (dir.Error() != 0 && !unreadable(folder, dir.Error())) return;
    // Reversed, so that the list gives them in the order read.
    const std::lock_guard visiting(slot.VisitLock);
    if (slot.LeftHeld) return;
    slot.Pending.insert(slot.Pending.end(), std::make_move_iterator(folders.rbegin()),
                        std::make_move_iterator(folders.rend()));
  }
  {
    const std::lock_guard visiting(slot.VisitLock);
    if (slot.LeftHeld) return;
    if (!slot.Batch.empty()) HandOver(shared, slot, slot.Batch);
    const std::lock_guard guard(shared.Lock);
    slot.Finished = true;
    shared.Walked = true;
  }
  if (shared.Probe) shared.Probe->Walked = true;
  shared.Ready.notify_all();
  shared.Ended.notify_all();
}

// Starts the next walker over APending; false when no thread can be had. Call
// with the lock held.
bool StartWalker(const std::shared_ptr<TSearchShared>& AShared, std::vector<std::string> APending, bool ARootListed) {
  TSearchShared& shared = *AShared;
  const size_t index = shared.Walkers.size();
  TWalkerSlot& slot = shared.Walkers.emplace_back();
  slot.Pending = std::move(APending);
  slot.RootListed = ARootListed;
  slot.Step(shared.Now());
  try {
    slot.Thread = std::thread(Walk, AShared, index);  // waits for the lock held here
    return true;
  } catch (const std::system_error&) {
    slot.Finished = true;
    return false;
  }
}

// Every file or folder given up on so far: with none left to go on, the search
// stops reading. Call with the lock held.
void StopReading(TSearchShared& AShared) {
  AShared.Results->SetStopped(
      QStringLiteral("Search stopped: %1 files or folders did not answer, the rest was not searched")
          .arg(AShared.LeftHeld));
  AShared.Cancel = true;
  AShared.Walked = true;
  AShared.Ready.notify_all();
}

// Gives up on every reader held in one entry for SearchNoAnswerMs or longer: the
// entry is listed as not answering, the rest of its batch goes back to the
// queue, and a new reader takes the place of the held one while fewer than
// SearchMaxHeldReaders threads are held. With no reader left and entries still
// to read, the search stops reading. Call with the lock held.
void LetHeldReadersGo(const std::shared_ptr<TSearchShared>& AShared) {
  TSearchShared& shared = *AShared;
  const TSearchClock::time_point now = shared.Now();
  const size_t count = shared.Readers.size();
  for (size_t i = 0; i < count; ++i) {
    TReaderSlot& slot = shared.Readers[i];
    {
      const std::lock_guard own(slot.Lock);
      if (!slot.Reading || slot.LeftHeld || now - slot.Since < std::chrono::milliseconds(SearchNoAnswerMs)) continue;
      slot.LeftHeld = true;
      for (auto it = slot.Batch.rbegin(); it != slot.Batch.rend(); ++it) shared.Queue.push_front(std::move(*it));
      slot.Batch.clear();
      slot.Part->SetReading({});
      slot.Part->AddSkipped(slot.Current.mid(shared.Options.DirName.size()) +
                            QStringLiteral(": the file did not answer in %1 s, the search went on without it")
                                .arg(SearchNoAnswerMs / 1000));
    }
    shared.Ready.notify_all();
    ++shared.LeftHeld;
    if (shared.LeftHeld < SearchMaxHeldReaders) StartReader(AShared);
  }
  if (shared.Cancel || (shared.Walked && shared.Queue.empty())) return;
  if (std::none_of(shared.Readers.begin(), shared.Readers.end(), ReaderRuns)) StopReading(shared);
}

// Gives up on the walker when it has made no progress for SearchNoAnswerMs while
// not waiting for the readers (held in a folder that does not answer): the
// folder is listed as not answering, and a new walker goes on with the folders
// still listed while fewer than SearchMaxHeldReaders threads are held. The
// searched folder itself not answering is the search's error. Call with the
// lock held.
void LetAHeldWalkerGo(const std::shared_ptr<TSearchShared>& AShared) {
  TSearchShared& shared = *AShared;
  if (shared.Walkers.empty()) return;
  TWalkerSlot& slot = shared.Walkers.back();
  if (slot.Finished || shared.Walked) return;
  // A walker that has made no step since the last look (a slow folder, or one
  // that does not answer) has its entries handed to the readers meanwhile.
  const uint64_t steps = slot.Steps.load(std::memory_order_relaxed);
  const bool stalled = steps == slot.SeenSteps && !slot.WaitingForRoom;
  slot.SeenSteps = steps;
  if (stalled) {
    const std::unique_lock visiting(slot.VisitLock, std::try_to_lock);
    if (visiting.owns_lock() && !slot.LeftHeld && !slot.Batch.empty() && !shared.Cancel) {
      for (TWalkEntry& entry : slot.Batch) shared.Queue.push_back(std::move(entry));
      slot.Batch.clear();
      shared.Ready.notify_all();
    }
  }
  const TSearchClock::time_point lastStep{TSearchClock::duration(slot.LastStep.load())};
  if (slot.WaitingForRoom || shared.Now() - lastStep < std::chrono::milliseconds(SearchNoAnswerMs)) return;
  std::vector<std::string> pending;
  std::vector<TWalkEntry> batch;
  std::string current;
  bool rootListed;
  {
    // A walker between its calls to the file system is not held.
    const std::unique_lock visiting(slot.VisitLock, std::try_to_lock);
    if (!visiting.owns_lock()) return;
    slot.LeftHeld = true;
    pending = std::move(slot.Pending);
    batch = std::move(slot.Batch);
    current = slot.Current;
    rootListed = slot.RootListed;
  }
  ++shared.LeftHeld;
  const QString folder = QFile::decodeName(QByteArray::fromStdString(current));
  const QString noAnswer = QStringLiteral("it did not answer in %1 s").arg(SearchNoAnswerMs / 1000);
  if (!rootListed) {
    shared.WalkError = QStringLiteral("Cannot read the folder \"%1\": %2").arg(folder, noAnswer);
    shared.Walked = true;
    shared.Ready.notify_all();
    return;
  }
  for (TWalkEntry& entry : batch) shared.Queue.push_back(std::move(entry));
  // Said through the readers, which say only what the folder filters let pass
  // (the searched folder itself, held after it was opened, as ".").
  TWalkEntry entry;
  entry.Name = folder + QLatin1Char('/') == shared.Options.DirName ? folder + QStringLiteral("/.") : folder;
  entry.IsFolder = true;
  entry.Problem = noAnswer;
  shared.Queue.push_back(std::move(entry));
  shared.Ready.notify_all();
  if (shared.LeftHeld < SearchMaxHeldReaders && StartWalker(AShared, std::move(pending), true)) return;
  StopReading(shared);
}

// Waits until the walk is over and every reader has finished, leaving the
// threads held longer than SearchNoAnswerMs; once the caller cancels, waits at
// most SearchReaderGraceMs more. The threads still running then are left.
void WaitForSearch(const std::shared_ptr<TSearchShared>& AShared, const std::atomic<bool>* ACancel) {
  TSearchShared& shared = *AShared;
  std::optional<TSearchClock::time_point> giveUp;
  std::unique_lock guard(shared.Lock);
  const auto running = [&] {
    const bool walking = !shared.Walkers.empty() && !shared.Walkers.back().Finished && !shared.Walked;
    return walking || std::any_of(shared.Readers.begin(), shared.Readers.end(), ReaderRuns);
  };
  while (running()) {
    // Nothing signals the caller's cancel or the clock: both are looked at every few milliseconds.
    shared.Ended.wait_for(guard, std::chrono::milliseconds(10));
    LetAHeldWalkerGo(AShared);
    LetHeldReadersGo(AShared);
    if (Cancelled(ACancel) && !shared.Cancel) {
      shared.Cancel = true;
      shared.Ready.notify_all();
    }
    if (!shared.Cancel) continue;
    if (!giveUp) giveUp = TSearchClock::now() + std::chrono::milliseconds(SearchReaderGraceMs);
    if (TSearchClock::now() >= *giveUp) break;
  }
  for (TReaderSlot& slot : shared.Readers) {
    const std::lock_guard own(slot.Lock);
    if (!slot.Finished) slot.LeftHeld = true;
  }
  guard.unlock();
  // A walker still running is left too; one handing an entry over is waited for:
  // with the cancel set it is done at once.
  for (TWalkerSlot& slot : shared.Walkers) {
    const std::lock_guard visiting(slot.VisitLock);
    slot.LeftHeld = true;
  }
}

}  // namespace

void TSearchResults::TPart::AddFile(QString AName, TFileScan AScan) {
  const std::lock_guard guard(FLock);
  FFiles.emplace_back(std::move(AName), std::move(AScan));
}

void TSearchResults::TPart::AddSkipped(const QString& ALine) {
  const std::lock_guard guard(FLock);
  ++FSkippedCount;
  FSkipped << ALine;
  if (FSkipped.size() >= 2 * MaxSkippedShown) {
    FSkipped.sort();
    FSkipped.resize(MaxSkippedShown);
  }
}

void TSearchResults::TPart::SetReading(const QString& AName) {
  const std::lock_guard guard(FLock);
  FReading = AName;
}

TSearchResults::TPart& TSearchResults::NewPart() {
  const std::lock_guard guard(FLock);
  return FParts.emplace_back();
}

void TSearchResults::SetRoot(const QString& ADirName) {
  const std::lock_guard guard(FLock);
  FRoot = ADirName;
}

void TSearchResults::SetStopped(const QString& AWhy) {
  const std::lock_guard guard(FLock);
  FStopped = AWhy;
}

namespace {

// Orders what was found as TSearchFound says.
TSearchFound Ordered(std::vector<std::pair<QString, TFileScan>> AFiles, TSearchFound AFound) {
  std::vector<TTreeKey> keys(AFiles.size());
  for (size_t i = 0; i < AFiles.size(); ++i) {
    keys[i].Parts = AFiles[i].first.split(QLatin1Char('/'));
    for (const QString& part : std::as_const(keys[i].Parts)) keys[i].Upper << part.toUpper();
  }
  std::vector<size_t> order(AFiles.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t A, size_t B) { return KeyBefore(keys[A], keys[B]); });
  for (size_t index : order) {
    AFound.Files << std::move(AFiles[index].first);
    AFound.Scans.push_back(std::move(AFiles[index].second));
  }
  AFound.Skipped.sort();
  if (AFound.Skipped.size() > MaxSkippedShown) AFound.Skipped.resize(MaxSkippedShown);
  return AFound;
}

}  // namespace

TSearchFound TSearchResults::Snapshot(bool AStopping) const {
  std::vector<std::pair<QString, TFileScan>> files;
  TSearchFound found;
  {
    const std::lock_guard guard(FLock);
    for (const TPart& part : FParts) {
      const std::lock_guard partGuard(part.FLock);
      files.insert(files.end(), part.FFiles.begin(), part.FFiles.end());
      found.Skipped += part.FSkipped;
      found.SkippedCount += part.FSkippedCount;
      if (AStopping && !part.FReading.isEmpty()) {
        found.Skipped << part.FReading.mid(FRoot.size()) +
                             QStringLiteral(": the file had not answered when the search was stopped");
        ++found.SkippedCount;
      }
    }
    found.Stopped = FStopped;
    if (AStopping && found.Stopped.isEmpty()) {
      found.Stopped = QStringLiteral("Search stopped before its end: files it had not reached are not listed");
    }
  }
  return Ordered(std::move(files), std::move(found));
}

TSearchFound TSearchResults::Take() {
  std::vector<std::pair<QString, TFileScan>> files;
  TSearchFound found;
  {
    const std::lock_guard guard(FLock);
    for (TPart& part : FParts) {
      const std::lock_guard partGuard(part.FLock);
      files.insert(files.end(), std::make_move_iterator(part.FFiles.begin()),
                   std::make_move_iterator(part.FFiles.end()));
      part.FFiles.clear();
      found.Skipped += part.FSkipped;
      found.SkippedCount += part.FSkippedCount;
      part.FSkipped.clear();
      part.FSkippedCount = 0;
    }
    found.Stopped = FStopped;
  }
  return Ordered(std::move(files), std::move(found));
}

void SearchFolder(const TSearchOptions& AOptions, const std::atomic<bool>* ACancel, TSearchFound& AFound,
                  const std::function<void(const TWalkEntry&)>& AOnEntry, const std::shared_ptr<TSearchProbe>& AProbe,
                  const std::shared_ptr<TSearchResults>& AResults) {
  QString root = AOptions.DirName;
  if (root.size() > 1 && root.endsWith(QLatin1Char('/'))) root.chop(1);
  const auto shared = std::make_shared<TSearchShared>(
      AOptions, AProbe, AResults ? AResults : std::make_shared<TSearchResults>(), AOnEntry);
  shared->Results->SetRoot(AOptions.DirName);
  // The walker hands entries to the readers through the shared queue, a batch at
  // a time. At least two readers, so that one held in a file that does not
  // answer does not stop the others until it is given up on.
  const size_t readers = static_cast<size_t>(std::clamp(QThread::idealThreadCount(), 2, 8));
  bool walking;
  {
    const std::lock_guard guard(shared->Lock);
    for (size_t i = 0; i < readers; ++i) StartReader(shared);
    walking = StartWalker(shared, {QFile::encodeName(root).toStdString()}, false);
  }
  if (!walking) {
    // No thread to be had: the walk runs here, as long as it takes.
    {
      const std::lock_guard guard(shared->Lock);
      shared->Walkers.back().Finished = false;
    }
    Walk(shared, 0);
  }
  WaitForSearch(shared, ACancel);
  // The threads that have finished are joined; a reader held up in a read that
  // does not return, and a walker held in a folder, are left to end on their
  // own: a search, and the program's exit, never wait on them. Until they end
  // they count as detached work, so that the program's end leaves its static
  // objects alone (DetachedThreads.h).
  std::vector<std::thread> finished;
  auto held = std::make_shared<std::vector<std::thread>>();
  {
    const std::lock_guard guard(shared->Lock);
    for (TReaderSlot& slot : shared->Readers) {
      const std::lock_guard own(slot.Lock);
      if (slot.Thread.joinable()) (slot.Finished ? finished : *held).push_back(std::move(slot.Thread));
    }
    for (TWalkerSlot& slot : shared->Walkers) {
      if (slot.Thread.joinable()) (slot.Finished ? finished : *held).push_back(std::move(slot.Thread));
    }
    AFound.Error = shared->WalkError;
  }
  for (std::thread& thread : finished) thread.join();  // it only has to return
  if (!held->empty() && !RunDetached("held search", [held] {
        for (std::thread& thread : *held) thread.join();
      })) {
    for (std::thread& thread : *held) thread.detach();
  }
  if (!AFound.Error.isEmpty()) return;
  AFound = shared->Results->Take();
}

}  // namespace iw
