// File helpers of the unit cache and of source lookup: find a unit's file in
// a folder list, read and write whole texts, and the cache folder's name.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace iw::completion {

// What identifies one version of a source file: its full name, size and
// last-write time. A cache entry carries the stamp of the source it was made
// from and is used only while the source found now has the same stamp, so two
// projects with a unit of the same name never take each other's entry.
// The files the parse read through {$I} are part of the source: each has its
// own stamp in FIncludes (whose FIncludes stay empty), and an entry serves only
// while every one of them is still there as it was.
struct TSourceStamp {
  std::string FFileName;   // absolute, symlinks resolved
  uint64_t FSize = 0;
  int64_t FWriteTime = 0;  // nanoseconds of the file clock
  std::vector<TSourceStamp> FIncludes;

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
  // True when each of AStamp's included files has its recorded stamp now (a
  // file that is gone or cannot be read does not).
  static bool IncludesUnchanged(const TSourceStamp& AStamp);

  // The file's text as lines, each followed by CR LF (decoded by the shared
  // text-file reader: BOM, else UTF-8 when valid, else Windows-1252). False for
  // an empty name, a file that cannot be read, or one of more than AMaxBytes
  // bytes (checked on the open file, before anything is read).
  static bool LoadString(const std::string& AFileName, std::u16string& AString);
  static bool LoadString(const std::string& AFileName, std::string& AUtf8,
                         uint64_t AMaxBytes = UINT64_MAX);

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

  // The largest unit cache file read: a model written from a source of at
  // most 8 MB (the engine's limit) takes a few MB; a larger file is not read
  // and counts as stale.
  static constexpr uint64_t MaxCacheFileBytes = 64 * 1024 * 1024;

  // Running totals of the whole process, for tests and tools: folders listed
  // by FindFIle and TUnitFileIndex, and bytes read by the UTF-8 LoadString.
  static uint64_t FoldersListed() { return FFoldersListed.load(std::memory_order_relaxed); }
  static uint64_t BytesRead() { return FBytesRead.load(std::memory_order_relaxed); }

 private:
  friend class TUnitFileIndex;
  static std::atomic<uint64_t> FFoldersListed;
  static std::atomic<uint64_t> FBytesRead;
};

// The files under the folders of a search path, each folder (with its
// sub-folders) listed once, on its first lookup: the loader looks up every
// used unit in every folder, first for a ".pas", then for a ".pp" file, and
// listing the folders again for each look-up cost seconds on a large tree
// (tools/complete/lazarus_set.sh). Find answers as FindFIle would have when
// the folder was listed; a file created since is not seen: the engine starts
// a new index for each parse of the current text and for each new search
// path. Safe to use from several threads.
class TUnitFileIndex {
 public:
  // FindFIle({AFolder}, AName, AMask, ...) on the listing of AFolder.
  bool Find(const std::string& AFolder, std::string_view AName, std::string_view AMask,
            std::string& AOutName, std::filesystem::file_time_type& AWriteDate);
  // Find in each folder in turn with each mask in turn, the first file found;
  // one lock for the whole walk (the readers look up units all at once).
  bool FindFirst(const std::vector<std::string>& AFolders, std::string_view AName,
                 std::initializer_list<std::string_view> AMasks, std::string& AOutName,
                 std::filesystem::file_time_type& AWriteDate);

 private:
  struct TFolder {
    std::vector<std::string> FFiles;  // full names, in FindFIle's order
    // Upper-cased name without extension -> indexes into FFiles, ascending.
    std::unordered_map<std::string, std::vector<size_t>> FByStem;
  };
  const TFolder& Listed(const std::string& AFolder);
  // Find with the lock held and the name upper-cased.
  bool FindLocked(const std::string& AFolder, const std::string& AKey, std::string_view AMask,
                  std::string& AOutName, std::filesystem::file_time_type& AWriteDate);

  std::mutex FLock;
  std::unordered_map<std::string, TFolder> FFolders;
};

// A used unit whose source the parser rejected, remembered in the cache
// folder ("<file name>.failed") so that later runs do not parse it again
// while the file, the files it included and the search path are as they were.
struct TUnitFailure {
  TSourceStamp FSource;
  std::string FSearchPath;  // the folders, one per line
  std::string FMessage;     // why it failed

  // Writes the record; false when it cannot be written (nothing else happens).
  static bool Save(const std::string& ACacheFolder, const TUnitFailure& AFailure);
  // The record for ASourceFile when there is one that still holds: same stamp
  // of the source and of its included files, same search path.
  static bool Load(const std::string& ACacheFolder, const TSourceStamp& ASource,
                   const std::string& ASearchPath, TUnitFailure& AFailure);
  // "<cache folder><file name of the source>.failed", the name cut to fit.
  static std::string FileName(const std::string& ACacheFolder, const std::string& ASourceFile);
  static constexpr uint64_t MaxBytes = 64 * 1024;
};

}  // namespace iw::completion
