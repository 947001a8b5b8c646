// The parser's door to the rest of the system: parse one Pascal source with one
// platform define and return its syntax tree as syntax-tree XML.
#pragma once

#include "pascal/IncludeHandler.h"
#include "pascal/PasLex.h"
#include "pascal/SyntaxNode.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

struct TParseOptions {
  // Supplier of {$I} files; without one, include directives are passed over
  // unless IncludeFolders names folders.
  std::shared_ptr<pascal::IIncludeHandler> IncludeHandler;
  // Without an IncludeHandler: {$I} files are read from disk, looked for beside the
  // file that includes them (for ParseFileToXml's file), then in each of these
  // folders in turn.
  std::vector<std::string> IncludeFolders;
  // Hears the parser's messages before an error ends the parse: meWarning for an
  // include file that cannot be read, meNotSupported for directives passed over.
  pascal::TMessageEvent OnMessage;
  // The mode of a unit until its {$mode} directive, as the compiler's command line
  // gives it (a {$mode} name: "fpc", "objfpc", "tp", "macpas", ...); empty for the other
  // dialect's mode, where comments do not nest, and no mode's defines.
  // It decides whether comments nest, whether macros are on and, for a platform
  // other than Windows, the mode's own defines (FPC_OBJFPC for "objfpc").
  std::u16string Mode;
  // The brackets of array and record values of typed constants and initialised
  // variables are passed over unread (TpqSimplePasPar::SkipBracketedValues):
  // for readers of declarations only.
  bool SkipBracketedValues = false;
  // Room for included text in code units (TpqBasePasLex::CIncludeRoom: 64 MiB of
  // text); a parse whose includes need more ends with pascal::EIncludeError.
  std::int64_t IncludeRoom = pascal::TpqBasePasLex::CIncludeRoom;
  // Indented, one element a line, for people to read; unformatted for programs.
  bool Formatted = true;
};

// The syntax-tree XML of AText, parsed with ADefine and the compiler's built-in
// defines. A parse error leaves as ESyntaxTreeException (line, column, message and
// the partial tree); the grammar's fatal end-of-text expectation as
// pascal::ESyntaxError; spliced include text beyond the lexer's room as
// pascal::EIncludeError. No XML is returned then.
std::u16string ParseTextToXml(std::u16string_view AText, std::u16string_view ADefine,
                              const TParseOptions& AOptions = {});

// The syntax tree that ParseTextToXml writes as XML; errors as there.
std::unique_ptr<TSyntaxNode> ParseTextToTree(std::u16string_view AText, std::u16string_view ADefine,
                                             const TParseOptions& AOptions = {});

// As ParseTextToXml, the XML in UTF-8 (see SyntaxTreeToXmlUtf8).
std::string ParseTextToXmlUtf8(std::u16string_view AText, std::u16string_view ADefine,
                               const TParseOptions& AOptions = {});

// As ParseTextToXml for the text of a file (decoded as the editor loads it), its
// include files read beside it and in AOptions.IncludeFolders (unless AOptions
// gives a handler); an empty string when the file cannot be read.
std::u16string ParseFileToXml(const std::string& AFileName, std::u16string_view ADefine,
                              const TParseOptions& AOptions = {});

}  // namespace iw
