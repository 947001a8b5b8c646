// Include files read from disk, for the file-based parse entry points.
#pragma once

#include "IncludeHandler.h"
#include "platform/TextFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace iw::pascal {

// Pascal sources read from disk: only regular files, and no larger than AMaxBytes,
// both checked before a byte is read (a device or a pipe would block or never end).
// Throws EFileError naming the file and the cause.
constexpr std::uintmax_t CMaxSourceBytes = 512u * 1024 * 1024;
TDecodedText ReadSourceFile(const std::string& AFileName,
                            std::uintmax_t AMaxBytes = CMaxSourceBytes);

// Finds an included file beside the file that includes it, then in each folder of a
// search path (in each folder the name as written, then in lower and in upper
// case), and decodes it as every text file is read (byte-order mark, else
// UTF-8 when valid, else Windows-1252). "\" in a name stands for "/"; a name
// without an extension is also tried with ".inc", ".pp" and ".pas"; a name between
// percent signs ({$I %DATE%}, compiler information) reads as a string constant
// holding the name. A file larger than the lexer's room for included text is
// refused (EIncludeError) before it is read. One instance
// serves one parse and remembers what it found, because look-ahead reads the same
// directives again.
class TFileIncludeHandler : public IIncludeHandler {
public:
  // AMainFile: the file being parsed (for an editor buffer, the name its pane shows;
  // only its folder counts: the current folder for a bare file name, none when
  // there is no name).
  explicit TFileIncludeHandler(std::string AMainFile, std::vector<std::string> ASearchPath = {});

  TIncludeText ReadIncludeFile(const std::u16string& AFileName,
                               const std::string& AIncludingPath) override;

  // Every file whose text was read, once each, in the order first read (a
  // cache of what the parse made of them is valid only while they stay as read).
  const std::vector<std::string>& ReadFiles() const { return FReadFiles; }
  // True when a directive named a file that could not be found or read: the
  // text may read differently once it is there.
  bool MissedFiles() const { return FMissedFiles; }

private:
  std::optional<std::string> Locate(const std::string& AName, const std::string& AIncludingFile);

  std::string FMainFile;
  std::vector<std::string> FSearchPath;
  // Name and including folder -> where the file is (empty: nowhere).
  std::unordered_map<std::string, std::string> FFound;
  std::unordered_map<std::string, std::u16string> FTexts;
  std::vector<std::string> FReadFiles;
  bool FMissedFiles = false;
};

} // namespace iw::pascal
