// File-name helpers; see Paths.h.
#include "platform/Paths.h"

namespace iw {
namespace {

// Index of the first character after the last "/", or 0 when there is none; "a/b.txt" gives 2.
template <class Ch>
size_t NameStart(std::basic_string_view<Ch> AFileName) {
  const size_t slash = AFileName.rfind(Ch('/'));
  return slash == std::basic_string_view<Ch>::npos ? 0 : slash + 1;
}

// A dot counts only when it lies in the name part. For "dir.d/name" the last dot is at 3 and the
// name starts at 6, so the size is returned and there is no extension. A leading dot does count:
// ".rc" has ".rc" as its extension.
template <class Ch>
size_t ExtStart(std::basic_string_view<Ch> AFileName) {
  const size_t dot = AFileName.rfind(Ch('.'));
  if (dot == std::basic_string_view<Ch>::npos || dot < NameStart(AFileName)) return AFileName.size();
  return dot;
}

template <class Ch>
std::basic_string<Ch> FileExt(std::basic_string_view<Ch> AFileName) {
  return std::basic_string<Ch>(AFileName.substr(ExtStart(AFileName)));
}

template <class Ch>
std::basic_string<Ch> FileName(std::basic_string_view<Ch> AFileName) {
  return std::basic_string<Ch>(AFileName.substr(NameStart(AFileName)));
}

template <class Ch>
std::basic_string<Ch> FilePath(std::basic_string_view<Ch> AFileName) {
  return std::basic_string<Ch>(AFileName.substr(0, NameStart(AFileName)));
}

// Start 1 means the name follows a leading "/", so the root is kept as "/". Otherwise the
// delimiter before the name is dropped: "a/b" gives "a".
template <class Ch>
std::basic_string<Ch> FileDir(std::basic_string_view<Ch> AFileName) {
  const size_t start = NameStart(AFileName);
  if (start == 0) return {};
  if (start == 1) return std::basic_string<Ch>(1, Ch('/'));
  return std::basic_string<Ch>(AFileName.substr(0, start - 1));
}

// Keeps everything before the extension and appends AExt. "x/n.txt" with ".bak" gives "x/n.bak",
// and a name without an extension just gets AExt added.
template <class Ch>
std::basic_string<Ch> NewExt(std::basic_string_view<Ch> AFileName, std::basic_string_view<Ch> AExt) {
  std::basic_string<Ch> result(AFileName.substr(0, ExtStart(AFileName)));
  result += AExt;
  return result;
}

// Adds "/" only when it is not already last, so an empty path becomes "/".
template <class Ch>
std::basic_string<Ch> TrailingDelim(std::basic_string_view<Ch> APath) {
  std::basic_string<Ch> result(APath);
  if (result.empty() || result.back() != Ch('/')) result += Ch('/');
  return result;
}

}  // namespace

// Names that compare equal here share one FileNameKey (QtPaths.h): change both together.
bool SameFileName(std::string_view A, std::string_view B) { return A == B; }
bool SameFileName(std::u16string_view A, std::u16string_view B) { return A == B; }

// Each narrow and UTF-16 pair forwards to the same template, with Ch deduced from the view type,
// so both forms split a name identically.
std::string ExtractFileExt(std::string_view F) { return FileExt(F); }
std::u16string ExtractFileExt(std::u16string_view F) { return FileExt(F); }
std::string ExtractFileName(std::string_view F) { return FileName(F); }
std::u16string ExtractFileName(std::u16string_view F) { return FileName(F); }
std::string ExtractFilePath(std::string_view F) { return FilePath(F); }
std::u16string ExtractFilePath(std::u16string_view F) { return FilePath(F); }
std::string ExtractFileDir(std::string_view F) { return FileDir(F); }
std::u16string ExtractFileDir(std::u16string_view F) { return FileDir(F); }
std::string ChangeFileExt(std::string_view F, std::string_view E) { return NewExt(F, E); }
std::u16string ChangeFileExt(std::u16string_view F, std::u16string_view E) { return NewExt(F, E); }
std::string IncludeTrailingPathDelimiter(std::string_view P) { return TrailingDelim(P); }
std::u16string IncludeTrailingPathDelimiter(std::u16string_view P) { return TrailingDelim(P); }

}  // namespace iw
