// The highlighter's state at a position: what a line inherits from the one above.
#pragma once

#include <cstdint>

// Cached at line starts in the line properties. The default is the cleared
// state the highlighter starts from (index -1, everything else zero).
struct TStyle {
  int32_t isComment = 0;       // comment depth, above 0 inside a comment
  bool isBracket = false;      // inside a string
  bool isnumber = false;       // run is a number          (per run)
  bool iskeyWord = false;      // run is a keyword         (per run)
  bool isdelimiter = false;    // run is a symbol          (per run)
  bool isURL = false;          // run is a URL             (per run)
  bool isHighlight = false;    // run is an occurrence of the highlight text
  char16_t EndBracket = 0;     // closing character of the open string
  char16_t StartBracket = 0;   // its opening character
  int32_t index = -1;          // element-style index whose colours the run takes; -1 = none
  int32_t ctype = 0;           // kind of the open comment: 255 = the styler's own pair, -1 = not known

  // Run merging compares every field but ctype.
  bool SameRun(const TStyle& AOther) const {
    return isComment == AOther.isComment && isBracket == AOther.isBracket &&
           isnumber == AOther.isnumber && iskeyWord == AOther.iskeyWord &&
           isdelimiter == AOther.isdelimiter && isURL == AOther.isURL &&
           isHighlight == AOther.isHighlight && EndBracket == AOther.EndBracket &&
           StartBracket == AOther.StartBracket && index == AOther.index;
  }
  bool operator==(const TStyle&) const = default;
};
