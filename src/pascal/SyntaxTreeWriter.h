// Writes a syntax tree as syntax-tree XML text.
//
// The format: the header line <?xml version="1.0"?>, then one element per
// node named by its upper-case node type, indented two blanks per level up to
// 32 levels (deeper elements stay at 64 blanks, so the text is linear in the tree).
// Attributes in this order: begin_line, begin_col, end_line, end_col for a
// compound node, else line and col; value for a valued node; then the node's
// attributes ordered by TAttributeName. A childless node ends in "/>". Every
// line ends in CR LF, the last one included. Only " & ' < > are escaped:
// control characters and non-ASCII code units are written as they stand, but
// for NUL, which no XML reader loads: it is written as U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pascal/SyntaxNode.h"

namespace iw {

// The XML text of the tree. Unformatted, the indentation and the line breaks
// after the elements are left out (the header keeps its line break).
std::u16string SyntaxTreeToXml(const TSyntaxNode& ARoot, bool AFormatted = true);
// The same text in UTF-8, as Utf16ToUtf8 would make it of SyntaxTreeToXml's
// (a lone surrogate becomes U+FFFD), written directly: half the bytes, and no
// second copy for a reader that takes UTF-8.
std::string SyntaxTreeToXmlUtf8(const TSyntaxNode& ARoot, bool AFormatted = true);

// Appends the element of ANode, and those of its descendants, as if ANode
// stood ADepth levels below the root. Walks the tree with an explicit stack.
void WriteNodeXml(const TSyntaxNode& ANode, std::u16string& AOut, std::size_t ADepth,
                  bool AFormatted = true);

std::u16string XmlEscape(std::u16string_view AText);
void AppendXmlEscaped(std::u16string& AOut, std::u16string_view AText);

}  // namespace iw
