// libFuzzer target: ParseTextToXml on arbitrary bytes (decoded as a file would be).
// Every outcome but a crash, a leak, a hang or a sanitizer report is fine: XML that
// pugixml (the completion's reader) loads, a parse error with the partial tree, or
// the grammar's end-of-text error. The second pass reads every include file name as
// the input itself (the splice, its nesting and its limits), where an include too
// big for the lexer's room is one more outcome.
#include "pascal/ParseToXml.h"
#include "pascal/SimplePasPar.h"
#include "pascal/SyntaxTreeException.h"
#include "platform/TextFile.h"
#include "../../pascal/SelfIncludes.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

void ParseOnce(const std::u16string& AText, const iw::TParseOptions& AOptions) {
  try {
    std::u16string Xml = iw::ParseTextToXml(AText, u"ANDROID", AOptions);
    if (Xml.rfind(u"<?xml version=\"1.0\"?>\r\n<UNIT", 0) != 0)
      __builtin_trap();
    std::string Utf8 = iw::Utf16ToUtf8(Xml);
    pugi::xml_document Doc;
    if (!Doc.load_buffer(Utf8.data(), Utf8.size(), pugi::parse_default, pugi::encoding_utf8))
      __builtin_trap();
  } catch (const iw::ESyntaxTreeException& E) {
    if (!E.SyntaxTree())
      __builtin_trap();
  } catch (const iw::pascal::ESyntaxError&) {
  } catch (const iw::pascal::EIncludeError&) {
    if (!AOptions.IncludeHandler)
      __builtin_trap();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  std::string_view Bytes(reinterpret_cast<const char*>(AData), ASize);
  std::u16string Text = iw::DecodeText(Bytes).Text;
  ParseOnce(Text, {});
  iw::TParseOptions Options;
  Options.IncludeHandler = std::make_shared<TSelfIncludes>(Text, false);
  Options.IncludeRoom = CFuzzIncludeRoom;
  ParseOnce(Text, Options);
  return 0;
}
