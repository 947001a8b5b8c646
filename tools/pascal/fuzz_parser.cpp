// libFuzzer target for the lexer and the bare grammar (built by fuzz.sh, not by CMake).
// Input bytes are decoded as file bytes are; every parse must end without a crash, a
// hang or a sanitizer report.
#include "pascal/SimplePasPar.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  using namespace iw::pascal;
  std::string_view Bytes(reinterpret_cast<const char*>(AData), ASize);
  for (bool WithReceiver : {false, true}) {
    TpqSimplePasPar Parser;
    if (WithReceiver)
      Parser.OnMessage = [](TMessageEventType, const std::u16string&, int, int) {};
    Parser.AddDefine(u"MSWINDOWS");
    Parser.InitDefinesDefinedByCompiler();
    try {
      Parser.RunBytes(Bytes);
    } catch (const ESyntaxError&) {
    }
  }
  return 0;
}
