// What a grammar sees of a text read for a platform, as the parse entry points
// read it: the platform's define, then the compiler's own, then the mode.
#pragma once

#include "Narrow.h"
#include "pascal/PasLex.h"

#include <string>
#include <string_view>

namespace iw::pascal::test {

// The non-junk tokens of AText, joined by blanks, with the events wired the way
// the grammar wires them: conditionals move on to the next non-junk token, and
// switches ({$R+}, {$IFOPT}, {$R file}) are stepped over, each written to
// AReports in brackets when it is given. No platform define: the Windows set.
inline std::string PlatformTokens(std::u16string_view AText, std::u16string_view APlatform = u"LINUX",
                                  std::u16string_view AMode = u"", std::string* AReports = nullptr) {
  TpqPasLex Lex;
  auto Step = [](TpqBasePasLex& L) { L.NextNoJunk(); };
  auto Plain = [](TpqBasePasLex& L) { L.Next(); };
  auto Report = [AReports](TpqBasePasLex& L) {
    if (AReports) *AReports += "[" + Narrow(L.TokenView()) + "]";
    L.Next();
  };
  Lex.OnCompDirect = Lex.OnIfOptDirect = Lex.OnResourceDirect = Report;
  Lex.OnDefineDirect = Lex.OnUnDefDirect = Plain;
  Lex.OnElseDirect = Lex.OnEndIfDirect = Lex.OnIfDefDirect = Lex.OnIfNDefDirect = Step;
  Lex.OnIfDirect = Lex.OnIfEndDirect = Lex.OnElseIfDirect = Step;
  if (!APlatform.empty()) Lex.AddDefine(APlatform);
  Lex.InitDefinesDefinedByCompiler();
  if (!AMode.empty()) Lex.SetMode(AMode);
  Lex.SetOrigin(AText);
  if (Lex.IsJunk()) Lex.NextNoJunk();
  std::string R;
  while (Lex.TokenID() != ptNull) {
    R += (R.empty() ? "" : " ") + Narrow(Lex.TokenView());
    Lex.NextNoJunk();
  }
  return R;
}

}  // namespace iw::pascal::test
