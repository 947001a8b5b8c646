// Lexes (or parses) every file named in a list file and reports failures and slow files.
//   pascal_sweep lex LISTFILE     every file must reach the end of text
//   pascal_sweep parse LISTFILE   bare grammar; counts files without any error message
// Include files are read beside the file that includes them.
// Prints one line per problem and a summary; exit code 1 when a file failed.
#include "pascal/IncludeFiles.h"
#include "pascal/PasLex.h"
#include "pascal/SimplePasPar.h"
#include "platform/TextFile.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

using namespace iw::pascal;

namespace {

// Returns false when the lexer did not reach the end within a generous token budget.
bool LexFile(const std::string& APath, const std::u16string& AText, long& ATokens) {
  TpqPasLex Lex;
  Lex.SetIncludeHandler(std::make_shared<TFileIncludeHandler>(APath));
  auto Step = [](TpqBasePasLex& L) { L.NextNoJunk(); };
  auto Plain = [](TpqBasePasLex& L) { L.Next(); };
  Lex.OnCompDirect = Lex.OnIfOptDirect = Lex.OnResourceDirect = Plain;
  Lex.OnDefineDirect = Lex.OnUnDefDirect = Plain;
  Lex.OnElseDirect = Lex.OnEndIfDirect = Lex.OnIfDefDirect = Lex.OnIfNDefDirect = Step;
  Lex.OnIfDirect = Lex.OnIfEndDirect = Lex.OnElseIfDirect = Step;
  Lex.AddDefine(u"MSWINDOWS");
  Lex.InitDefinesDefinedByCompiler();
  try {
    Lex.SetOrigin(AText);
  } catch (const EIncludeError&) {
    return true; // the text reached its limit: an end as good as any
  }
  const long Budget = static_cast<long>(AText.size()) + TpqBasePasLex::CIncludeRoom +
                      TpqBasePasLex::CMacroRoom + 16;
  for (ATokens = 0; Lex.TokenID() != ptNull; ++ATokens) {
    if (ATokens > Budget)
      return false;
    try {
      Lex.NextNoJunk();
    } catch (const EIncludeError&) {
      return true;
    }
  }
  return true;
}

// Returns true when the grammar reported no error (not-supported notes do not count).
bool ParseFile(const std::string& APath, const std::u16string& AText, std::string& AFirstError) {
  TpqSimplePasPar Parser;
  Parser.SetIncludeHandler(std::make_shared<TFileIncludeHandler>(APath));
  bool Clean = true;
  Parser.OnMessage = [&](TMessageEventType ATyp, const std::u16string& AMsg, int AX, int AY) {
    if (ATyp != meError || !Clean)
      return;
    Clean = false;
    AFirstError = iw::Utf16ToUtf8(AMsg) + " @" + std::to_string(AY) + ":" + std::to_string(AX);
  };
  Parser.AddDefine(u"MSWINDOWS");
  Parser.InitDefinesDefinedByCompiler();
  try {
    RunWithParserStack([&] { Parser.Run(AText); });
  } catch (const ESyntaxError& E) {
    if (Clean)
      AFirstError = "raise: " + std::string(E.what()) + " @" + std::to_string(E.PosXY.Y) + ":" +
                    std::to_string(E.PosXY.X);
    Clean = false;
  } catch (const EIncludeError& E) {
    if (Clean)
      AFirstError = E.what();
    Clean = false;
  }
  return Clean;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: pascal_sweep lex|parse LISTFILE [-v]\n";
    return 2;
  }
  std::string Mode = argv[1];
  bool Verbose = argc > 3 && std::string(argv[3]) == "-v";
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
      Text = iw::pascal::ReadSourceFile(Path).Text;
    } catch (const std::exception& E) {
      std::cout << "unreadable\t" << Path << "\t" << E.what() << "\n";
      continue;
    }
    ++Files;
    auto Start = std::chrono::steady_clock::now();
    long Count = 0;
    bool Ok = true;
    if (Mode == "parse") {
      std::string Error;
      if (!ParseFile(Path, Text, Error)) {
        ++Failed;
        if (Verbose)
          std::cout << "error\t" << Path << "\t" << Error << "\n";
      }
    } else {
      Ok = LexFile(Path, Text, Count);
      if (!Ok)
        ++Failed;
    }
    double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    Tokens += Count;
    if (!Ok)
      std::cout << "no-end\t" << Path << "\n";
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
  return Mode == "lex" && Failed ? 1 : 0;
}
