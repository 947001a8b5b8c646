// The parser's door to the rest of the system: parse one Pascal source with one
// platform define and return its syntax tree as syntax-tree XML.
#pragma once

#include <string>
#include <string_view>

namespace iw {

// The syntax-tree XML of AText, parsed with ADefine and the compiler's built-in
// defines. A parse error leaves as ESyntaxTreeException (line, column, message and
// the partial tree); the grammar's fatal end-of-text expectation as
// pascal::ESyntaxError. No XML is returned then.
std::u16string ParseTextToXml(std::u16string_view AText, std::u16string_view ADefine);

// As ParseTextToXml for the text of a file (decoded as the editor loads it); an
// empty string when the file cannot be read.
std::u16string ParseFileToXml(const std::string& AFileName, std::u16string_view ADefine);

}  // namespace iw
