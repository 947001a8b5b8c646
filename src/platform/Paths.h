// File-name helpers. "/" is the only path delimiter; names compare case-sensitively.
#pragma once

#include <string>
#include <string_view>

namespace iw {

inline constexpr char PathDelim = '/';

// The one comparison of file names used everywhere (case-sensitive on Linux).
bool SameFileName(std::string_view A, std::string_view B);
bool SameFileName(std::u16string_view A, std::u16string_view B);

// "dir/name.ext" → ".ext"; "" when the name has no dot after its last delimiter.
std::string ExtractFileExt(std::string_view AFileName);
std::u16string ExtractFileExt(std::u16string_view AFileName);
// "dir/name.ext" → "name.ext".
std::string ExtractFileName(std::string_view AFileName);
std::u16string ExtractFileName(std::u16string_view AFileName);
// "dir/name.ext" → "dir/" (with the delimiter); "" without a folder.
std::string ExtractFilePath(std::string_view AFileName);
std::u16string ExtractFilePath(std::u16string_view AFileName);
// "dir/name.ext" → "dir" (without the delimiter, except for the root "/").
std::string ExtractFileDir(std::string_view AFileName);
std::u16string ExtractFileDir(std::u16string_view AFileName);
// Replaces the extension (AExt with its dot, or "" to drop it).
std::string ChangeFileExt(std::string_view AFileName, std::string_view AExt);
std::u16string ChangeFileExt(std::u16string_view AFileName, std::u16string_view AExt);
std::string IncludeTrailingPathDelimiter(std::string_view APath);
std::u16string IncludeTrailingPathDelimiter(std::u16string_view APath);

}  // namespace iw
