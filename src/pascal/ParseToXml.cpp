// Parse entry points; see ParseToXml.h.
#include "pascal/ParseToXml.h"

#include "pascal/IncludeFiles.h"
#include "pascal/PasSyntaxTreeBuilder.h"
#include "pascal/SyntaxTreeWriter.h"
#include "platform/TextFile.h"

namespace iw {

std::u16string ParseTextToXml(std::u16string_view AText, std::u16string_view ADefine,
                              const TParseOptions& AOptions) {
  pascal::TPasSyntaxTreeBuilder Builder;
  Builder.AddDefine(ADefine);
  Builder.InitDefinesDefinedByCompiler();
  Builder.SetIncludeHandler(AOptions.IncludeHandler);
  Builder.OnMessage = AOptions.OnMessage;
  std::unique_ptr<TSyntaxNode> Root = Builder.RunTree(AText);
  return SyntaxTreeToXml(*Root, AOptions.Formatted);
}

std::u16string ParseFileToXml(const std::string& AFileName, std::u16string_view ADefine) {
  TDecodedText Text;
  try {
    Text = pascal::ReadSourceFile(AFileName);
  } catch (const EFileError&) {
    return {};
  }
  TParseOptions Options;
  Options.IncludeHandler = std::make_shared<pascal::TFileIncludeHandler>(AFileName);
  return ParseTextToXml(Text.Text, ADefine, Options);
}

}  // namespace iw
