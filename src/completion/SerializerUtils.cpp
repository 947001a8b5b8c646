// File helpers of the unit cache: lookup, whole-text reads and safe writes.
#include "completion/SerializerUtils.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include <dirent.h>
#include <sys/stat.h>

#include "platform/FileReplace.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace iw::completion {

namespace fs = std::filesystem;

std::atomic<uint64_t> TSerializerUtils::FFoldersListed{0};
std::atomic<uint64_t> TSerializerUtils::FBytesRead{0};

namespace {

char UpperAscii(char AChar) {
  return AChar >= 'a' && AChar <= 'z' ? static_cast<char>(AChar - 'a' + 'A') : AChar;
}

bool SameTextAscii(std::string_view A, std::string_view B) {
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(),
                    [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

bool IsNameChar(char AChar) {
  const auto c = static_cast<unsigned char>(AChar);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || c >= 0x80;
}

std::string JoinPath(const std::string& AFolder, std::string_view AName) {
  std::string path = AFolder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += AName;
  return path;
}

// The names in one folder, split into files and real (not symlinked) folders,
// each sorted. Unreadable folders and entries are passed over. Read with
// readdir and the entry types it gives: std::filesystem's entries and path
// comparisons took three quarters of listing a runtime-library tree.
void ListFolder(const std::string& AFolder, std::vector<std::string>& AFiles,
                std::vector<std::string>& AFolders, std::atomic<uint64_t>& ACount) {
  ACount.fetch_add(1, std::memory_order_relaxed);
  DIR* dir = ::opendir(AFolder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN || type == DT_LNK) {
      const std::string full = JoinPath(AFolder, name);
      struct stat st {};
      if (::lstat(full.c_str(), &st) != 0) continue;
      if (S_ISLNK(st.st_mode)) {
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) AFiles.emplace_back(name);
        continue;  // a symlinked folder may loop back: never followed
      }
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) AFolders.emplace_back(name);
    else if (type == DT_REG) AFiles.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(AFiles.begin(), AFiles.end());
  std::sort(AFolders.begin(), AFolders.end());
}

// The part of a file name before its last ".", the whole name without one.
std::string_view Stem(std::string_view AFileName) {
  const size_t dot = AFileName.rfind('.');
  return AFileName.substr(0, dot == std::string_view::npos ? AFileName.size() : dot);
}

std::string UpperAsciiText(std::string_view AText) {
  std::string upper(AText);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

// Calls AOnFile for every file under AFolder in FindFIle's order, until it
// gives true. An explicit stack keeps deep folder trees off the call stack;
// folders are pushed in reverse so they are visited in name order.
template <typename TOnFile>
void WalkFolder(const std::string& AFolder, std::atomic<uint64_t>& ACount, TOnFile AOnFile) {
  std::vector<std::string> pending{AFolder};
  std::vector<std::string> files;
  std::vector<std::string> folders;
  while (!pending.empty()) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    files.clear();
    folders.clear();
    ListFolder(folder, files, folders, ACount);
    for (const std::string& file : files)
      if (AOnFile(JoinPath(folder, file), file)) return;
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) pending.push_back(JoinPath(folder, *it));
  }
}

bool FindInFolder(const std::string& AFolder, std::string_view AName, std::string_view AMask,
                  std::string& AOutName, fs::file_time_type& AWriteDate,
                  std::atomic<uint64_t>& ACount) {
  bool found = false;
  WalkFolder(AFolder, ACount, [&](const std::string& AFile, std::string_view AFileName) {
    if (!TSerializerUtils::MatchesMask(AFileName, AMask) || !SameTextAscii(Stem(AFileName), AName))
      return false;
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(AFile, error);
    if (error) return false;
    AOutName = AFile;
    AWriteDate = time;
    return found = true;
  });
  return found;
}

// The lines of AText (broken at CR LF, CR or LF), each followed by CR LF.
template <typename TChar>
std::basic_string<TChar> JoinLinesCrLf(std::basic_string_view<TChar> AText) {
  std::basic_string<TChar> text;
  text.reserve(AText.size() + 2);
  size_t start = 0;
  for (size_t i = 0; i < AText.size(); ++i) {
    const TChar c = AText[i];
    if (c != TChar('\r') && c != TChar('\n')) continue;
    text.append(AText.substr(start, i - start));
    text += TChar('\r');
    text += TChar('\n');
    if (c == TChar('\r') && i + 1 < AText.size() && AText[i + 1] == TChar('\n')) ++i;
    start = i + 1;
  }
  if (start < AText.size()) {
    text.append(AText.substr(start));
    text += TChar('\r');
    text += TChar('\n');
  }
  return text;
}

}  // namespace

bool TSerializerUtils::FindFIle(const std::vector<std::string>& APathList, std::string_view AName,
                                std::string_view ASearchPattern, std::string& AOutName,
                                fs::file_time_type& AWriteDate) {
  AOutName.clear();
  AWriteDate = fs::file_time_type::min();
  for (const std::string& path : APathList) {
    std::error_code error;
    if (path.empty() || !fs::is_directory(path, error)) continue;
    if (FindInFolder(path, AName, ASearchPattern, AOutName, AWriteDate, FFoldersListed)) return true;
  }
  return false;
}

bool TSerializerUtils::SourceStamp(const std::string& AFileName, TSourceStamp& AStamp) {
  std::error_code error;
  fs::path full = fs::weakly_canonical(AFileName, error);
  if (error) full = fs::absolute(AFileName, error).lexically_normal();
  const uintmax_t size = fs::file_size(full, error);
  if (error) return false;
  const fs::file_time_type time = fs::last_write_time(full, error);
  if (error) return false;
  AStamp.FFileName = full.string();
  AStamp.FSize = size;
  AStamp.FWriteTime =
      std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
  return true;
}

bool TSerializerUtils::IncludesUnchanged(const TSourceStamp& AStamp) {
  return std::all_of(AStamp.FIncludes.begin(), AStamp.FIncludes.end(),
                     [](const TSourceStamp& AInclude) {
                       TSourceStamp now;
                       return SourceStamp(AInclude.FFileName, now) && now == AInclude;
                     });
}

bool TSerializerUtils::LoadString(const std::string& AFileName, std::u16string& AString) {
  if (AFileName.empty()) return false;
  try {
    AString = JoinLinesCrLf<char16_t>(ReadTextFile(AFileName).Text);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Same decoding as the UTF-16 form, but UTF-8 files (every cache file) skip
// the round trip through UTF-16, which took about a third of a cache read
// (bench/completion_cache).
bool TSerializerUtils::LoadString(const std::string& AFileName, std::string& AUtf8,
                                  uint64_t AMaxBytes) {
  if (AFileName.empty()) return false;
  try {
    const std::string bytes = ReadFileBytes(AFileName, AMaxBytes);
    FBytesRead.fetch_add(bytes.size(), std::memory_order_relaxed);
    std::string_view text = bytes;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (IsValidUtf8(text)) {
      AUtf8 = JoinLinesCrLf<char>(text);
    } else {
      AUtf8 = Utf16ToUtf8(JoinLinesCrLf<char16_t>(DecodeText(bytes).Text));
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TSerializerUtils::SaveString(std::string_view AUtf8, const std::string& AFileName) {
  if (AFileName.empty()) return false;
  const std::string folder = ExtractFileDir(AFileName);
  if (!folder.empty()) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error)) return false;
  }
  // Not synced: a cache file lost or torn in a crash reads as invalid or
  // stale and the source is parsed again, and the wait for the disk was most
  // of a cold first list (bench: tools/complete/compare.sh).
  WriteFileBytes(AFileName, AUtf8, TWriteSync::wsNoSync);
  return true;
}

std::string TSerializerUtils::CacheFolder(const std::string& AProductFolder,
                                          std::string_view APlatform) {
  return IncludeTrailingPathDelimiter(AProductFolder) + "Cache" + PathDelim +
         std::string(APlatform) + PathDelim;
}

bool TSerializerUtils::IsSafeUnitName(std::string_view AName) {
  if (AName.empty() || AName.size() > MaxUnitNameLength) return false;
  bool partStart = true;
  for (const char c : AName) {
    if (c == '.') {
      if (partStart) return false;  // leading dot or ".."
      partStart = true;
    } else if (IsNameChar(c)) {
      partStart = false;
    } else {
      return false;
    }
  }
  return !partStart;  // no trailing dot
}

bool TSerializerUtils::MatchesMask(std::string_view AFileName, std::string_view AMask) {
  // Iterative glob with one backtrack point for the last "*".
  size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < AFileName.size()) {
    if (m < AMask.size() && AMask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (m < AMask.size() &&
               (AMask[m] == '?' || UpperAscii(AMask[m]) == UpperAscii(AFileName[n]))) {
      ++m;
      ++n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < AMask.size() && AMask[m] == '*') ++m;
  return m == AMask.size();
}

// --- TUnitFileIndex ---------------------------------------------------------

const TUnitFileIndex::TFolder& TUnitFileIndex::Listed(const std::string& AFolder) {
  // Caller holds FLock.
  const auto known = FFolders.find(AFolder);
  if (known != FFolders.end()) return known->second;
  TFolder listing;
  std::error_code error;
  if (!AFolder.empty() && fs::is_directory(AFolder, error)) {
    WalkFolder(AFolder, TSerializerUtils::FFoldersListed, [&](const std::string& AFile, std::string_view AName) {
      listing.FByStem[UpperAsciiText(Stem(AName))].push_back(listing.FFiles.size());
      listing.FFiles.push_back(AFile);
      return false;
    });
  }
  return FFolders.emplace(AFolder, std::move(listing)).first->second;
}

bool TUnitFileIndex::Find(const std::string& AFolder, std::string_view AName, std::string_view AMask,
                          std::string& AOutName, fs::file_time_type& AWriteDate) {
  std::lock_guard lock(FLock);
  return FindLocked(AFolder, UpperAsciiText(AName), AMask, AOutName, AWriteDate);
}

bool TUnitFileIndex::FindFirst(const std::vector<std::string>& AFolders, std::string_view AName,
                               std::initializer_list<std::string_view> AMasks, std::string& AOutName,
                               fs::file_time_type& AWriteDate) {
  const std::string key = UpperAsciiText(AName);
  std::lock_guard lock(FLock);
  for (const std::string& folder : AFolders)
    for (const std::string_view mask : AMasks)
      if (FindLocked(folder, key, mask, AOutName, AWriteDate)) return true;
  return false;
}

bool TUnitFileIndex::FindLocked(const std::string& AFolder, const std::string& AKey, std::string_view AMask,
                                std::string& AOutName, fs::file_time_type& AWriteDate) {
  AOutName.clear();
  AWriteDate = fs::file_time_type::min();
  const TFolder& folder = Listed(AFolder);
  const auto candidates = folder.FByStem.find(AKey);
  if (candidates == folder.FByStem.end()) return false;
  for (const size_t index : candidates->second) {
    const std::string& file = folder.FFiles[index];
    const size_t slash = file.rfind('/');
    if (!TSerializerUtils::MatchesMask(std::string_view(file).substr(slash + 1), AMask)) continue;
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(file, error);
    if (error) continue;  // gone since the listing
    AOutName = file;
    AWriteDate = time;
    return true;
  }
  return false;
}

// --- TUnitFailure -----------------------------------------------------------

namespace {

// A record written by another build may judge the text by another parser.
constexpr std::string_view KFailureHeader = "Inkweaver unit failure 1 " __DATE__ " " __TIME__;

void StampLines(const TSourceStamp& AStamp, std::string& AText) {
  AText += AStamp.FFileName + "\n" + std::to_string(AStamp.FSize) + "\n" +
           std::to_string(AStamp.FWriteTime) + "\n";
}

}  // namespace

// A source of the longest names has its name cut to make room for ".failed":
// two such sources may then share a record, which holds only for the source
// named in it (Load), so the other is merely parsed again.
std::string TUnitFailure::FileName(const std::string& ACacheFolder, const std::string& ASourceFile) {
  return NameBeside(IncludeTrailingPathDelimiter(ACacheFolder) + fs::path(ASourceFile).filename().string(),
                    ".failed");
}

// Line by line: the header, the source's stamp, the count of included files
// and their stamps, the count of search-path folders and the folders, then the
// message (the rest of the file).
bool TUnitFailure::Save(const std::string& ACacheFolder, const TUnitFailure& AFailure) {
  std::string text = std::string(KFailureHeader) + "\n";
  StampLines(AFailure.FSource, text);
  text += std::to_string(AFailure.FSource.FIncludes.size()) + "\n";
  for (const TSourceStamp& include : AFailure.FSource.FIncludes) StampLines(include, text);
  text += AFailure.FSearchPath + "\n" + AFailure.FMessage;
  try {
    return TSerializerUtils::SaveString(text, FileName(ACacheFolder, AFailure.FSource.FFileName));
  } catch (const std::exception&) {
    return false;
  }
}

bool TUnitFailure::Load(const std::string& ACacheFolder, const TSourceStamp& ASource,
                        const std::string& ASearchPath, TUnitFailure& AFailure) {
  std::string text;
  try {
    text = ReadFileBytes(FileName(ACacheFolder, ASource.FFileName), MaxBytes);
  } catch (const std::exception&) {
    return false;  // none, or not readable: the source is parsed
  }
  std::string head = std::string(KFailureHeader) + "\n";
  StampLines(ASource, head);
  // The included files are those of the failed parse: taken from the record
  // and each checked as it is now.
  size_t at = head.size();
  if (text.compare(0, head.size(), head) != 0) return false;
  const size_t countEnd = text.find('\n', at);
  if (countEnd == std::string::npos) return false;
  size_t includes = 0;
  try {
    includes = std::stoul(text.substr(at, countEnd - at));
  } catch (const std::exception&) {
    return false;
  }
  at = countEnd + 1;
  TSourceStamp stored = ASource;
  stored.FIncludes.clear();
  for (size_t i = 0; i < includes; ++i) {
    std::string fields[3];
    for (std::string& field : fields) {
      const size_t end = text.find('\n', at);
      if (end == std::string::npos) return false;
      field = text.substr(at, end - at);
      at = end + 1;
    }
    TSourceStamp include;
    include.FFileName = fields[0];
    try {
      include.FSize = std::stoull(fields[1]);
      include.FWriteTime = std::stoll(fields[2]);
    } catch (const std::exception&) {
      return false;
    }
    stored.FIncludes.push_back(std::move(include));
  }
  const std::string path = ASearchPath + "\n";
  if (text.compare(at, path.size(), path) != 0) return false;
  if (!TSerializerUtils::IncludesUnchanged(stored)) return false;
  AFailure = {std::move(stored), ASearchPath, text.substr(at + path.size())};
  return true;
}

}  // namespace iw::completion
