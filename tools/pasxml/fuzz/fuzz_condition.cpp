// libFuzzer target: the {$IF} condition on arbitrary text, against names of every
// kind (defined or not, with a value or not, values at the ends of the range, types
// with and without a highest value), and the same text as directives the lexer
// meets: {$IF}, {$IFOPT} and a switch. None may throw, hang or make a sanitizer
// report.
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
  std::optional<std::u16string> ValueText(std::u16string_view AName) const override {
    switch (AName.size() % 8) {
      case 0:
        return u"-9223372036854775808";
      case 2:
        return u"18446744073709551615";
      case 4:
        return u"1.5e4000";
      case 6:
        return std::nullopt;
      default:
        return std::u16string(AName);
    }
  }
  std::optional<iw::pascal::TTypeFacts> CompilerType(std::u16string_view AName, bool) const override {
    if (AName.size() % 3 == 0) return std::nullopt;
    return iw::pascal::TTypeFacts{static_cast<std::int64_t>(AName.size()),
                                  iw::pascal::TConditionInt{~std::uint64_t(0), AName.size() % 3 == 1}};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  std::string_view Bytes(reinterpret_cast<const char*>(AData), ASize);
  const std::u16string Text = iw::DecodeText(Bytes).Text;
  (void)iw::pascal::EvaluateCondition(Text, TNames());
  (void)iw::pascal::ConditionNumber(Text);
  // As directives: the lexer's own names, the text up to the first "}": the
  // condition, a switch test, and a directive that may set switches.
  iw::pascal::TpqBasePasLex Lex;
  Lex.AddDefine(u"LINUX");
  Lex.InitDefinesDefinedByCompiler();
  Lex.SetOrigin(u"{$IF " + Text + u"}x{$IFOPT " + Text + u"}y{$" + Text + u"}{$IFOPT R+}z");
  while (Lex.TokenID() != iw::pascal::ptNull) Lex.Next();
  return 0;
}
