// pasxml [--path DIR[;DIR...]] [--mode NAME] FILE [DEFINE]: prints the syntax-tree
//   XML of FILE (UTF-8), or the parse error with its line and column (exit code 1).
//   Include files are looked for beside the file that includes them, then in each
//   folder of the path; one that cannot be read is reported on stderr. --mode gives
//   the mode until the file's {$mode} (a {$mode} name: fpc, objfpc, ...; default:
//   the other dialect's mode, where comments do not nest).
// pasxml --bench [--xml] [--includes] LISTFILE OUT.tsv: parses every file named in
//   LISTFILE once, single-threaded, and writes "path<TAB>ok|fail<TAB>microseconds"
//   per file. The time covers reading, lexing, parsing, building and freeing the
//   tree (and, with --xml, writing the XML). Include directives are skipped, so that
//   the times compare with parsers that do not read them, unless --includes is given.
#include "pascal/IncludeFiles.h"
#include "pascal/ParseToXml.h"
#include "pascal/PasSyntaxTreeBuilder.h"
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
               "       pasxml --bench [--xml] [--includes] LISTFILE OUT.tsv\n";
  return 2;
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

// One file as the entry point parses it; true when the parse succeeded.
bool ParseOnce(const std::string& AFile, bool AWithXml, bool AWithIncludes) {
  try {
    TDecodedText Text = pascal::ReadSourceFile(AFile);
    pascal::TPasSyntaxTreeBuilder Builder;
    Builder.AddDefine(u"MSWINDOWS");
    Builder.InitDefinesDefinedByCompiler();
    if (AWithIncludes)
      Builder.SetIncludeHandler(std::make_shared<pascal::TFileIncludeHandler>(AFile));
    std::unique_ptr<TSyntaxNode> Root = Builder.RunTree(Text.Text);
    if (AWithXml) {
      std::u16string Xml = SyntaxTreeToXml(*Root, true);
      if (Xml.empty())
        return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

int Bench(const std::string& AList, const std::string& AOut, bool AWithXml, bool AWithIncludes) {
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
    bool Ok = ParseOnce(File, AWithXml, AWithIncludes);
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
    bool WithXml = false;
    bool WithIncludes = false;
    std::vector<std::string> Rest;
    for (std::size_t I = 1; I < Args.size(); ++I) {
      if (Args[I] == "--xml")
        WithXml = true;
      else if (Args[I] == "--includes")
        WithIncludes = true;
      else
        Rest.push_back(Args[I]);
    }
    if (Rest.size() != 2)
      return Usage();
    return Bench(Rest[0], Rest[1], WithXml, WithIncludes);
  }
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
  if (Args.empty() || Args.size() > 2 || Args[0].starts_with("--"))
    return Usage();
  return PrintXml(Args[0], Args.size() == 2 ? Args[1] : "MSWINDOWS", Folders, Mode);
}
