// File helpers of the unit cache and of source lookup: find a unit's file in
// a folder list, read and write whole texts, and the cache folder's name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace iw::completion {

// What identifies one version of a source file: its full name, size and
// last-write time. A cache entry carries the stamp of the source it was made
// from and is used only while the source found now has the same stamp, so two
// projects with a unit of the same name never take each other's entry.
struct TSourceStamp {
  std::string FFileName;   // absolute, symlinks resolved
  uint64_t FSize = 0;
  int64_t FWriteTime = 0;  // nanoseconds of the file clock

  bool operator==(const TSourceStamp&) const = default;
};

class TSerializerUtils {
 public:
  // Looks in each existing folder of APathList, in order, and in all its
  // sub-folders for a file matching ASearchPattern («*.JDO») whose name without
  // extension equals AName ignoring the case of ASCII letters. Each folder lists
  // its files in name order before its sub-folders (also in name order), so the
  // result does not depend on the file system's listing order; symlinked
  // folders are not followed. Without a match AOutName is empty and AWriteDate
  // is the earliest time there is.
  static bool FindFIle(const std::vector<std::string>& APathList, std::string_view AName,
                       std::string_view ASearchPattern, std::string& AOutName,
                       std::filesystem::file_time_type& AWriteDate);

  // The stamp of the file as it is now; false when it cannot be read.
  static bool SourceStamp(const std::string& AFileName, TSourceStamp& AStamp);

  // The file's text as lines, each followed by CR LF (decoded by the shared
  // text-file reader: BOM, else UTF-8 when valid, else Windows-1252). False for
  // an empty name or a file that cannot be read.
  static bool LoadString(const std::string& AFileName, std::u16string& AString);
  static bool LoadString(const std::string& AFileName, std::string& AUtf8);

  // Writes UTF-8 text without a BOM through a temporary file renamed over the
  // target, creating missing folders. False for an empty name or a folder that
  // cannot be made; a failing write throws iw::EFileError and leaves any old file.
  // The file is not synced to disk: it serves as a cache only.
  static bool SaveString(std::string_view AUtf8, const std::string& AFileName);

  // AProductFolder/Cache/APlatform/ (with the trailing delimiter).
  static std::string CacheFolder(const std::string& AProductFolder, std::string_view APlatform);

  // A unit name that may become a file name: identifier characters (ASCII
  // letters, digits, "_", and any non-ASCII UTF-8 byte) in dot-separated parts,
  // no empty part (so no leading dot and no ".."), at most MaxUnitNameLength bytes.
  static bool IsSafeUnitName(std::string_view AName);
  static constexpr size_t MaxUnitNameLength = 200;

  // "*" matches any run, "?" one character; ASCII letters match either case.
  static bool MatchesMask(std::string_view AFileName, std::string_view AMask);
};

}  // namespace iw::completion
