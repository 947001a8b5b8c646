// What a grammar sees of a text read for a platform, as the parse entry points
// read it: the platform's define, then the compiler's own, then the mode.
#pragma once

#include "pascal/PasLex.h"
#include "Narrow.h"

#include <string>
#include <string_view>

namespace iw::pascal::test {

// The non-junk tokens of AText, joined by blanks.
inline std::string PlatformTokens(std::u16string_view AText, std::u16string_view APlatform = u"LINUX",
                                  std::u16string_view AMode = u"") {
  TpqPasLex Lex;
  auto Step = [](TpqBasePasLex& L) { L.NextNoJunk(); };
  auto Plain = [](TpqBasePasLex& L) { L.Next(); };
  Lex.OnCompDirect = Lex.OnDefineDirect = Lex.OnUnDefDirect = Plain;
  Lex.OnElseDirect = Lex.OnEndIfDirect = Lex.OnIfDefDirect = Lex.OnIfNDefDirect = Step;
  Lex.OnIfDirect = Lex.OnIfEndDirect = Lex.OnElseIfDirect = Step;
  Lex.AddDefine(APlatform);
  Lex.InitDefinesDefinedByCompiler();
  if (!AMode.empty())
    Lex.SetMode(AMode);
  Lex.SetOrigin(AText);
  if (Lex.IsJunk())
    Lex.NextNoJunk();
  std::string R;
  while (Lex.TokenID() != ptNull) {
    R += (R.empty() ? "" : " ") + Narrow(Lex.TokenView());
    Lex.NextNoJunk();
  }
  return R;
}

} // namespace iw::pascal::test
