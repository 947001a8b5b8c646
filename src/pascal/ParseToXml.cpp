// Parse entry points; see ParseToXml.h.
#include "pascal/ParseToXml.h"

#include "pascal/IncludeFiles.h"
#include "pascal/PasSyntaxTreeBuilder.h"
#include "pascal/SyntaxTreeWriter.h"
#include "platform/TextFile.h"

namespace iw {

std::unique_ptr<TSyntaxNode> ParseTextToTree(std::u16string_view AText, std::u16string_view ADefine,
                                             const TParseOptions& AOptions) {
  // A new builder for each call, so the defines, include handler and lexer settings of one parse
  // never reach the next.
  pascal::TPasSyntaxTreeBuilder Builder;
  // The caller's defines go in first, then the ones the compiler itself defines.
  Builder.AddDefine(ADefine);
  Builder.InitDefinesDefinedByCompiler();
  // A handler the caller gives wins; otherwise include folders get a file handler with no main
  // file, so names are looked for only in those folders; with neither, no handler is set.
  if (AOptions.IncludeHandler)
    Builder.SetIncludeHandler(AOptions.IncludeHandler);
  else if (!AOptions.IncludeFolders.empty())
    Builder.SetIncludeHandler(
        std::make_shared<pascal::TFileIncludeHandler>(std::string(), AOptions.IncludeFolders));
  Builder.OnMessage = AOptions.OnMessage;
  Builder.SetSkipBracketedValues(AOptions.SkipBracketedValues);
  // An empty mode leaves the lexer's own mode in place.
  if (!AOptions.Mode.empty())
    Builder.Lexer().SetMode(AOptions.Mode);
  Builder.Lexer().SetIncludeRoom(AOptions.IncludeRoom);
  return Builder.RunTree(AText);
}

std::u16string ParseTextToXml(std::u16string_view AText, std::u16string_view ADefine,
                              const TParseOptions& AOptions) {
  // Formatted decides only how the XML is laid out, not what the tree holds.
  return SyntaxTreeToXml(*ParseTextToTree(AText, ADefine, AOptions), AOptions.Formatted);
}

std::string ParseTextToXmlUtf8(std::u16string_view AText, std::u16string_view ADefine,
                               const TParseOptions& AOptions) {
  return SyntaxTreeToXmlUtf8(*ParseTextToTree(AText, ADefine, AOptions), AOptions.Formatted);
}

std::u16string ParseFileToXml(const std::string& AFileName, std::u16string_view ADefine,
                              const TParseOptions& AOptions) {
  TDecodedText Text;
  try {
    // Read with the default size limit; a missing, oversized or non-regular file ends the parse
    // here.
    Text = pascal::ReadSourceFile(AFileName);
  } catch (const EFileError&) {
    // A file that cannot be read gives an empty string rather than an exception.
    return {};
  }
  // A copy, so the caller's options keep their handler as given.
  TParseOptions Options = AOptions;
  // Includes are then looked for beside AFileName first, then in the include folders.
  if (!Options.IncludeHandler)
    Options.IncludeHandler =
        std::make_shared<pascal::TFileIncludeHandler>(AFileName, Options.IncludeFolders);
  return ParseTextToXml(Text.Text, ADefine, Options);
}

}  // namespace iw
