// pasxml [--path DIR[;DIR...]] [--mode NAME] FILE [DEFINE]: prints the syntax-tree
//   XML of FILE (UTF-8), or the parse error with its line and column (exit code 1).
//   Include files are looked for beside the file that includes them, then in each
//   folder of the path; one that cannot be read is reported on stderr. --mode gives
//   the mode until the file's {$mode} (a {$mode} name: fpc, objfpc, ...; default:
//   the other dialect's mode, where comments do not nest, and no mode's defines).
//   DEFINE is the platform define (default: this system's, LINUX here).
// pasxml --defines [--mode NAME] [DEFINE]: prints the defines a unit without a
//   {$mode} is read with, one a line (NAME=VALUE for those that stand for a number).
// pasxml --bench [--xml] [--includes] [--mode NAME] [--define NAME] LISTFILE OUT.tsv:
//   parses every file named in LISTFILE once, single-threaded, with this system's
//   platform define (or NAME), and writes "path<TAB>ok|fail<TAB>microseconds" per
//   file. The time covers reading, lexing, parsing, building and freeing the tree
//   (and, with --xml, writing the XML). Include directives are skipped, so that the
//   times compare with parsers that do not read them, unless --includes is given.
#include "pascal/IncludeFiles.h"
#include "pascal/ParseToXml.h"
#include "pascal/PasLex.h"
#include "pascal/SimplePasPar.h"
#include "pascal/SyntaxTreeException.h"
#include "pascal/SyntaxTreeWriter.h"
#include "platform/TextFile.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace iw;

int Usage() {
  std::cerr << "usage: pasxml [--path DIR[;DIR...]] [--mode NAME] FILE [DEFINE]\n"
               "       pasxml --defines [--mode NAME] [DEFINE]\n"
               "       pasxml --bench [--xml] [--includes] [--mode NAME] [--define NAME] LISTFILE OUT.tsv\n";
  return 2;
}

// The platform define of the system pasxml runs on, as the editor's default.
#if defined(_WIN32)
constexpr const char* CSystemPlatform = "MSWINDOWS";
#elif defined(__APPLE__)
constexpr const char* CSystemPlatform = "MACOS";
#else
constexpr const char* CSystemPlatform = "LINUX";
#endif

int PrintDefines(const std::string& ADefine, const std::string& AMode) {
  pascal::TpqBasePasLex Lex;
  Lex.AddDefine(Utf8ToUtf16(ADefine));
  Lex.InitDefinesDefinedByCompiler();
  if (!AMode.empty())
    Lex.SetMode(Utf8ToUtf16(AMode));
  for (const std::u16string& Name : Lex.Defines()) {
    std::cout << Utf16ToUtf8(Name);
    if (const std::optional<std::int64_t> Value = Lex.DefineValue(Name))
      std::cout << "=" << *Value;
    std::cout << "\n";
  }
  return 0;
}

// The folders of a "--path" value: separated by ";", empty ones left out.
std::vector<std::string> SplitPath(const std::string& AText) {
  std::vector<std::string> Folders;
  std::size_t Start = 0;
  while (Start <= AText.size()) {
    std::size_t End = AText.find(';', Start);
    if (End == std::string::npos)
      End = AText.size();
    if (End > Start)
      Folders.push_back(AText.substr(Start, End - Start));
    Start = End + 1;
  }
  return Folders;
}

int PrintXml(const std::string& AFile, const std::string& ADefine,
             const std::vector<std::string>& AFolders, const std::string& AMode) {
  TDecodedText Text;
  try {
    Text = pascal::ReadSourceFile(AFile);
  } catch (const EFileError& E) {
    std::cerr << E.what() << "\n";
    return 1;
  }
  try {
    TParseOptions Options;
    Options.IncludeHandler = std::make_shared<pascal::TFileIncludeHandler>(AFile, AFolders);
    Options.Mode = Utf8ToUtf16(AMode);
    Options.OnMessage = [&AFile](pascal::TMessageEventType ATyp, const std::u16string& AMsg,
                                 int AX, int AY) {
      if (ATyp == pascal::meWarning)
        std::cerr << AFile << "(" << AY << "," << AX << "): warning: " << Utf16ToUtf8(AMsg) << "\n";
    };
    std::u16string Xml = ParseTextToXml(Text.Text, Utf8ToUtf16(ADefine), Options);
    std::string Out = Utf16ToUtf8(Xml);
    std::fwrite(Out.data(), 1, Out.size(), stdout);
    return 0;
  } catch (const EParserException& E) {
    std::cerr << AFile << "(" << E.Line() << "," << E.Col() << "): " << E.what() << "\n";
  } catch (const pascal::ESyntaxError& E) {
    std::cerr << AFile << "(" << E.PosXY.Y << "," << E.PosXY.X << "): " << E.what() << "\n";
  } catch (const std::exception& E) {
    std::cerr << AFile << ": " << E.what() << "\n";
  }
  return 1;
}

struct TBenchOptions {
  bool WithXml = false;
  bool WithIncludes = false;
  std::string Define = CSystemPlatform;
  std::string Mode;
};

// One file as the entry point parses it; true when the parse succeeded.
bool ParseOnce(const std::string& AFile, const TBenchOptions& AOptions) {
  try {
    TDecodedText Text = pascal::ReadSourceFile(AFile);
    TParseOptions Options;
    if (AOptions.WithIncludes)
      Options.IncludeHandler = std::make_shared<pascal::TFileIncludeHandler>(AFile);
    Options.Mode = Utf8ToUtf16(AOptions.Mode);
    std::unique_ptr<TSyntaxNode> Root = ParseTextToTree(Text.Text, Utf8ToUtf16(AOptions.Define), Options);
    if (AOptions.WithXml) {
      std::u16string Xml = SyntaxTreeToXml(*Root, true);
      if (Xml.empty())
        return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

int Bench(const std::string& AList, const std::string& AOut, const TBenchOptions& AOptions) {
  std::ifstream List(AList);
  if (!List) {
    std::cerr << "cannot read " << AList << "\n";
    return 1;
  }
  std::vector<std::string> Files;
  for (std::string Line; std::getline(List, Line);) {
    if (!Line.empty() && Line.back() == '\r')
      Line.pop_back();
    if (!Line.empty())
      Files.push_back(Line);
  }
  std::ofstream Out(AOut, std::ios::binary);
  if (!Out) {
    std::cerr << "cannot write " << AOut << "\n";
    return 1;
  }
  for (const std::string& File : Files) {
    auto Start = std::chrono::steady_clock::now();
    bool Ok = ParseOnce(File, AOptions);
    auto Micros = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - Start)
                      .count();
    Out << File << '\t' << (Ok ? "ok" : "fail") << '\t' << Micros << '\n';
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> Args(argv + 1, argv + argc);
  if (!Args.empty() && Args[0] == "--bench") {
    TBenchOptions Options;
    std::vector<std::string> Rest;
    for (std::size_t I = 1; I < Args.size(); ++I) {
      if (Args[I] == "--xml") {
        Options.WithXml = true;
      } else if (Args[I] == "--includes") {
        Options.WithIncludes = true;
      } else if (Args[I] == "--define" || Args[I] == "--mode") {
        if (I + 1 >= Args.size())
          return Usage();
        (Args[I] == "--define" ? Options.Define : Options.Mode) = Args[I + 1];
        ++I;
      } else {
        Rest.push_back(Args[I]);
      }
    }
    if (Rest.size() != 2)
      return Usage();
    return Bench(Rest[0], Rest[1], Options);
  }
  const bool Defines = !Args.empty() && Args[0] == "--defines";
  if (Defines)
    Args.erase(Args.begin());
  std::vector<std::string> Folders;
  std::string Mode;
  while (!Args.empty() && (Args[0] == "--path" || Args[0] == "--mode")) {
    if (Args.size() < 2)
      return Usage();
    if (Args[0] == "--path")
      Folders = SplitPath(Args[1]);
    else
      Mode = Args[1];
    Args.erase(Args.begin(), Args.begin() + 2);
  }
  if (Defines) {
    if (Args.size() > 1 || !Folders.empty() || (!Args.empty() && Args[0].starts_with("--")))
      return Usage();
    return PrintDefines(Args.empty() ? CSystemPlatform : Args[0], Mode);
  }
  if (Args.empty() || Args.size() > 2 || Args[0].starts_with("--"))
    return Usage();
  return PrintXml(Args[0], Args.size() == 2 ? Args[1] : CSystemPlatform, Folders, Mode);
}
