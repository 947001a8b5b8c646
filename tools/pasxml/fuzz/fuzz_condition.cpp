// libFuzzer target: the {$IF} condition on arbitrary text, against names of every
// kind (defined or not, with a value or not, values at the ends of the range), and
// the same text as a directive the lexer meets. Neither may throw, hang or make a
// sanitizer report.
#include "pascal/Condition.h"
#include "pascal/PasLex.h"
#include "platform/TextFile.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace {

class TNames : public iw::pascal::IConditionNames {
 public:
  bool IsDefined(std::u16string_view AName) const override { return AName.size() % 2 == 0; }
  std::optional<std::int64_t> ValueOf(std::u16string_view AName) const override {
    switch (AName.size() % 4) {
      case 0:
        return std::numeric_limits<std::int64_t>::min();
      case 2:
        return static_cast<std::int64_t>(AName.size());
      default:
        return std::nullopt;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  std::string_view Bytes(reinterpret_cast<const char*>(AData), ASize);
  const std::u16string Text = iw::DecodeText(Bytes).Text;
  (void)iw::pascal::EvaluateCondition(Text, TNames());
  // As a directive: the lexer's own names, the condition up to the first "}".
  iw::pascal::TpqBasePasLex Lex;
  Lex.AddDefine(u"LINUX");
  Lex.InitDefinesDefinedByCompiler();
  Lex.SetOrigin(u"{$IF " + Text + u"}x");
  while (Lex.TokenID() != iw::pascal::ptNull) Lex.Next();
  return 0;
}
