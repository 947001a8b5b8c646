// A source's syntax-tree XML for tests that compare trees or look for pieces of
// them: the error with its place instead when the source does not parse, a
// one-line form without positions, a unit to wrap a snippet in, and the check
// that a form gives the tree of its plainer twin.
#pragma once

#include "pascal/ParseToXml.h"
#include "pascal/SyntaxTreeException.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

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

// A form whose tree is that of a plainer twin: words that only matter to the compiler
// leave no trace, a spelling gives the tree of its twin.
struct TTwinCase {
  const char* Name;
  std::u16string Source;
  std::u16string Twin;  // the form that gives the same tree (the source itself where none)
  const char* Shows;    // a piece of that tree
};

inline void ExpectTwins(const TTwinCase& ACase) {
  const std::string Twin = WithoutPositions(XmlOf(ACase.Twin));
  ASSERT_EQ(Twin.rfind("error", 0), std::string::npos) << ACase.Name << ": " << Twin;
  const std::string Xml = WithoutPositions(XmlOf(ACase.Source));
  EXPECT_EQ(Xml, Twin) << ACase.Name;
  EXPECT_NE(Xml.find(ACase.Shows), std::string::npos) << ACase.Name << "\n" << Xml;
}

}  // namespace iw::pascal::test
