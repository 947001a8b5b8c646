// The lexer's supplier of included files ({$I name}, {$INCLUDE name}) and the
// errors of splicing them into the text.
#pragma once

#include <stdexcept>
#include <string>

namespace iw::pascal {

// An included file's text and where it was found.
struct TIncludeText {
  std::u16string Text;
  // Where the file was found: the base for the includes inside it.
  std::string Path;
};

class IIncludeHandler {
public:
  virtual ~IIncludeHandler() = default;
  // The file AFileName names as the directive writes it. AIncludingPath is the Path
  // of the included file the directive stands in, empty in the main text. Throws
  // EIncludeFileError when no such file can be read.
  virtual TIncludeText ReadIncludeFile(const std::u16string& AFileName,
                                       const std::string& AIncludingPath) = 0;
};

// Spliced text does not fit the lexer's buffer: ends the parse.
class EIncludeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// An included file that cannot be read: the lexer reports it and passes the
// directive over. The message names the file and the cause.
class EIncludeFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace iw::pascal
