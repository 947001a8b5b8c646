// File helpers of the unit cache: lookup, whole-text reads and safe writes.
#include "completion/SerializerUtils.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace iw::completion {

namespace fs = std::filesystem;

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

// Entries of one folder, split into files and real (not symlinked) folders,
// each sorted by name. Unreadable folders and entries are passed over.
void ListFolder(const fs::path& AFolder, std::vector<fs::path>& AFiles,
                std::vector<fs::path>& AFolders) {
  std::error_code error;
  fs::directory_iterator it(AFolder, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const fs::directory_entry& entry = *it;
    std::error_code statusError;
    if (entry.is_symlink(statusError)) {
      if (entry.is_regular_file(statusError)) AFiles.push_back(entry.path());
      continue;  // a symlinked folder may loop back: never followed
    }
    if (entry.is_directory(statusError)) AFolders.push_back(entry.path());
    else if (entry.is_regular_file(statusError)) AFiles.push_back(entry.path());
  }
  std::sort(AFiles.begin(), AFiles.end());
  std::sort(AFolders.begin(), AFolders.end());
}

bool FindInFolder(const fs::path& AFolder, std::string_view AName, std::string_view AMask,
                  std::string& AOutName, fs::file_time_type& AWriteDate) {
  // An explicit stack keeps deep folder trees off the call stack; folders are
  // pushed in reverse so they are visited in name order.
  std::vector<fs::path> pending{AFolder};
  while (!pending.empty()) {
    const fs::path folder = std::move(pending.back());
    pending.pop_back();
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    ListFolder(folder, files, folders);
    for (const fs::path& file : files) {
      const std::string fileName = file.filename().string();
      if (!TSerializerUtils::MatchesMask(fileName, AMask)) continue;
      const size_t dot = fileName.rfind('.');
      const std::string_view stem =
          std::string_view(fileName).substr(0, dot == std::string::npos ? fileName.size() : dot);
      if (!SameTextAscii(stem, AName)) continue;
      std::error_code error;
      const fs::file_time_type time = fs::last_write_time(file, error);
      if (error) continue;
      AOutName = file.string();
      AWriteDate = time;
      return true;
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) pending.push_back(*it);
  }
  return false;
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
    if (FindInFolder(path, AName, ASearchPattern, AOutName, AWriteDate)) return true;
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
bool TSerializerUtils::LoadString(const std::string& AFileName, std::string& AUtf8) {
  if (AFileName.empty()) return false;
  try {
    const std::string bytes = ReadFileBytes(AFileName);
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

}  // namespace iw::completion
