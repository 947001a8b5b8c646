// Lexes (or parses) every file named in a list file and reports failures and slow files.
//   pascal_sweep lex LISTFILE     every file must reach the end of text
// Prints one line per problem and a summary; exit code 1 when a file failed.
#include "pascal/PasLex.h"
#include "platform/TextFile.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

using namespace iw::pascal;

namespace {

// Returns false when the lexer did not reach the end within a generous token budget.
bool LexFile(const std::u16string& AText, long& ATokens) {
  TpqPasLex Lex;
  auto Step = [](TpqBasePasLex& L) { L.NextNoJunk(); };
  auto Plain = [](TpqBasePasLex& L) { L.Next(); };
  Lex.OnCompDirect = Lex.OnIfOptDirect = Lex.OnResourceDirect = Plain;
  Lex.OnDefineDirect = Lex.OnUnDefDirect = Plain;
  Lex.OnElseDirect = Lex.OnEndIfDirect = Lex.OnIfDefDirect = Lex.OnIfNDefDirect = Step;
  Lex.OnIfDirect = Lex.OnIfEndDirect = Lex.OnElseIfDirect = Step;
  Lex.AddDefine(u"MSWINDOWS");
  Lex.InitDefinesDefinedByCompiler();
  Lex.SetOrigin(AText);
  const long Budget = static_cast<long>(AText.size()) + 16;
  for (ATokens = 0; Lex.TokenID() != ptNull; ++ATokens) {
    if (ATokens > Budget)
      return false;
    Lex.NextNoJunk();
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: pascal_sweep lex LISTFILE\n";
    return 2;
  }
  std::string Mode = argv[1];
  std::ifstream List(argv[2]);
  std::string Path;
  long Files = 0, Failed = 0, Slow = 0, Tokens = 0;
  double Worst = 0;
  std::string WorstFile;
  while (std::getline(List, Path)) {
    if (Path.empty())
      continue;
    std::u16string Text;
    try {
      Text = iw::ReadTextFile(Path).Text;
    } catch (const std::exception& E) {
      std::cout << "unreadable\t" << Path << "\t" << E.what() << "\n";
      continue;
    }
    ++Files;
    auto Start = std::chrono::steady_clock::now();
    long Count = 0;
    bool Ok = LexFile(Text, Count);
    double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    Tokens += Count;
    if (!Ok) {
      ++Failed;
      std::cout << "no-end\t" << Path << "\n";
    }
    if (Seconds > 1.0) {
      ++Slow;
      std::cout << "slow\t" << Path << "\t" << Seconds << "s\n";
    }
    if (Seconds > Worst) {
      Worst = Seconds;
      WorstFile = Path;
    }
  }
  std::cout << Mode << ": " << Files << " files, " << Tokens << " tokens, " << Failed
            << " failed, " << Slow << " over 1 s; slowest " << Worst << " s (" << WorstFile
            << ")\n";
  return Failed ? 1 : 0;
}
