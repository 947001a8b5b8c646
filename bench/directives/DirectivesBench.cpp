// Times reading texts made mostly of compiler directives with the lexer alone,
// as the uses scan and the parse read them: N names defined and then tested,
// N macros defined and then N identifiers read where macros are on (each one
// looked for among the macros), N {$IF} conditions, one name defined N times and
// then undefined N times, and one name defined and undefined in turn N times.
// Each size doubles the one before, so a time that grows by more than about
// twice per row grows faster than the text.
//   directives_bench [N...]   (defaults 10000 20000 40000 80000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pascal/PasLex.h"

using namespace iw::pascal;

namespace {

using TClock = std::chrono::steady_clock;

std::u16string Ascii(const std::string& AText) {
  return std::u16string(AText.begin(), AText.end());
}

std::u16string Defines(int AN) {
  std::string text;
  for (int i = 0; i < AN; ++i) text += "{$DEFINE NAME" + std::to_string(i) + "}\n";
  for (int i = 0; i < AN; ++i)
    text += "{$IFDEF NAME" + std::to_string(i) + "} C" + std::to_string(i) + " {$ENDIF}\n";
  return Ascii(text);
}

std::u16string Redefines(int AN) {
  std::string text;
  for (int i = 0; i < AN; ++i) text += "{$DEFINE X}\n";
  for (int i = 0; i < AN; ++i) text += "{$UNDEF X}\n";
  return Ascii(text + "{$IFDEF X} C {$ENDIF}\n");
}

std::u16string Toggles(int AN) {
  std::string text;
  for (int i = 0; i < AN; ++i)
    text += "{$DEFINE X}{$IFDEF X} C" + std::to_string(i) + " {$ENDIF}{$UNDEF X}\n";
  return Ascii(text);
}

std::u16string Macros(int AN) {
  std::string text = "{$macro on}\n";
  for (int i = 0; i < AN; ++i) text += "{$DEFINE M" + std::to_string(i) + " := " + std::to_string(i) + "}\n";
  for (int i = 0; i < AN; ++i) text += "C" + std::to_string(i) + " = X" + std::to_string(i) + ";\n";
  return Ascii(text);
}

std::u16string Conditions(int AN) {
  std::string text;
  for (int i = 0; i < AN; ++i)
    text += "{$IF defined(FPC) and (FPC_FULLVERSION >= 30000) or not defined(N" + std::to_string(i) + ")} C" +
            std::to_string(i) + " {$IFEND}\n";
  return Ascii(text);
}

// Milliseconds to read AText to its end, and the tokens the grammar would see.
double Read(const std::u16string& AText, long& ATokens) {
  const auto start = TClock::now();
  TpqBasePasLex lexer;
  lexer.AddDefine(u"LINUX");
  lexer.InitDefinesDefinedByCompiler();
  lexer.SetOrigin(AText);
  ATokens = 0;
  for (; lexer.TokenID() != ptNull; lexer.NextNoJunk()) ++ATokens;
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 20000, 40000, 80000};
  std::printf("%-12s %8s %10s %10s\n", "text", "N", "ms", "tokens");
  for (const auto& [name, make] :
       {std::pair{"defines", &Defines}, std::pair{"macros", &Macros}, std::pair{"conditions", &Conditions},
        std::pair{"redefines", &Redefines}, std::pair{"toggles", &Toggles}})
    for (const int n : sizes) {
      const std::u16string text = make(n);
      long tokens = 0;
      const double ms = Read(text, tokens);
      std::printf("%-12s %8d %10.1f %10ld\n", name, n, ms, tokens);
    }
  return 0;
}
