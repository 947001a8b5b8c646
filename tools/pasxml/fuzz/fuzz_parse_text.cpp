// libFuzzer target: ParseTextToXml on arbitrary bytes (decoded as a file would be).
// Every outcome but a crash, a leak, a hang or a sanitizer report is fine: XML that
// pugixml (the completion's reader) loads, a parse error with the partial tree, or
// the grammar's end-of-text error.
#include "pascal/ParseToXml.h"
#include "pascal/SimplePasPar.h"
#include "pascal/SyntaxTreeException.h"
#include "platform/TextFile.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  std::string_view Bytes(reinterpret_cast<const char*>(AData), ASize);
  std::u16string Text = iw::DecodeText(Bytes).Text;
  try {
    std::u16string Xml = iw::ParseTextToXml(Text, u"ANDROID");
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
  }
  return 0;
}
