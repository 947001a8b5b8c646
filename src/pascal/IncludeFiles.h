// Include files read from disk, for the file-based parse entry points.
#pragma once

#include "IncludeHandler.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace iw::pascal {

// Finds an included file beside the file that includes it, then in each folder of a
// search path, and decodes it as every text file is read (byte-order mark, else
// UTF-8 when valid, else Windows-1252). "\" in a name stands for "/"; a name
// without an extension is also tried with ".inc", ".pp" and ".pas"; a name between
// percent signs ({$I %DATE%}, compiler information) reads as a string constant
// holding the name. One instance
// serves one parse and remembers what it found, because look-ahead reads the same
// directives again.
class TFileIncludeHandler : public IIncludeHandler {
public:
  // AMainFile: the file being parsed (for an editor buffer, the name its pane shows;
  // only its folder counts, and none when it has no folder).
  explicit TFileIncludeHandler(std::string AMainFile, std::vector<std::string> ASearchPath = {});

  TIncludeText ReadIncludeFile(const std::u16string& AFileName,
                               const std::string& AIncludingPath) override;

private:
  std::optional<std::string> Locate(const std::string& AName, const std::string& AIncludingFile);

  std::string FMainFile;
  std::vector<std::string> FSearchPath;
  // Name and including folder -> where the file is (empty: nowhere).
  std::unordered_map<std::string, std::string> FFound;
  std::unordered_map<std::string, std::u16string> FTexts;
};

} // namespace iw::pascal
