// libFuzzer target for the lexer and the bare grammar (built by fuzz.sh, not by CMake).
// Input bytes are decoded as file bytes are; every parse must end without a crash, a
// hang or a sanitizer report. The last pass gives an include handler under which
// every file name reads the input itself, so that the splice, its nesting and its
// limits see arbitrary text.
#include "pascal/SimplePasPar.h"
#include "platform/TextFile.h"
#include "SelfIncludes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  using namespace iw::pascal;
  std::string_view Bytes(reinterpret_cast<const char*>(AData), ASize);
  for (int Pass = 0; Pass < 3; ++Pass) {
    TpqSimplePasPar Parser;
    if (Pass > 0)
      Parser.OnMessage = [](TMessageEventType, const std::u16string&, int, int) {};
    if (Pass == 2)
      Parser.SetIncludeHandler(std::make_shared<TSelfIncludes>(iw::DecodeText(Bytes).Text));
    Parser.Lexer().SetIncludeRoom(CFuzzIncludeRoom);
    Parser.AddDefine(u"MSWINDOWS");
    Parser.InitDefinesDefinedByCompiler();
    try {
      Parser.RunBytes(Bytes);
    } catch (const ESyntaxError&) {
    } catch (const EIncludeError&) {
    }
  }
  return 0;
}
