// A source's syntax-tree XML for tests that compare trees or look for pieces of
// them: the error with its place instead when the source does not parse, a
// one-line form without positions, and a unit to wrap a snippet in.
#pragma once

#include "pascal/ParseToXml.h"
#include "pascal/SyntaxTreeException.h"
#include "platform/TextFile.h"

#include <exception>
#include <regex>
#include <string>
#include <string_view>

namespace iw::pascal::test {

inline std::string XmlOf(const std::u16string& AText) {
  try {
    return Utf16ToUtf8(ParseTextToXml(AText, u"MSWINDOWS"));
  } catch (const EParserException& E) {
    return "error (" + std::to_string(E.Line()) + "," + std::to_string(E.Col()) + "): " + E.what();
  } catch (const std::exception& E) {
    return std::string("error: ") + E.what();
  }
}

// An objfpc unit around an interface part and an implementation part.
inline std::u16string Unit(std::u16string_view AInterface, std::u16string_view AImplementation = {}) {
  return u"unit U;\n{$mode objfpc}\ninterface\n" + std::u16string(AInterface) + u"\nimplementation\n" +
         std::u16string(AImplementation) + u"\nend.\n";
}

// Without positions and the blanks between elements, to compare pieces in one line.
inline std::string WithoutPositions(const std::string& AXml) {
  static const std::regex Position(R"( (begin_|end_)?(line|col)="-?[0-9]+")");
  static const std::regex Between(R"(>\s+<)");
  return std::regex_replace(std::regex_replace(AXml, Position, ""), Between, "><");
}

}  // namespace iw::pascal::test
