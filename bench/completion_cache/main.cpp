// Unit cache benchmark.
//
//   completion_cache [LIST [FOLDER]]
//   completion_cache --generated [UNITS [FOLDER]]
//   completion_cache --used [--xml] [--whole] LIST [SEARCH_PATH]
//
// Real units (default): LIST names one Pascal source per line (default
// /tmp/inkweaver-peers/lists/fixed.txt). Per unit it times the cold path the
// loader takes without a cache (read source → parse to a syntax tree → model
// → cache file) and the warm path it takes with one (cache file → model), and
// prints the totals and their ratio. Sources that fail to parse or name no unit
// are counted and left out of both sums.
//
// Used units (--used [--xml] [--whole] LIST [SEARCH_PATH]): per unit, the
// steps the loader takes to read a used unit from its source (read, cut to the
// interface part, parse to a syntax tree with its include files from
// SEARCH_PATH, ";"-separated, model, freeing the tree), their sums, and the
// units that cost most. --xml also makes each model through the syntax-tree
// XML and checks that both models agree (exit code 1 when one differs);
// --whole parses each text whole, as the current text is parsed.
//
// Generated units (--generated): UNITS (default 100) units of syntax-tree XML
// shaped like a mid-sized runtime-library unit; the cold path then starts at
// the XML (no parse), which isolates the model and cache costs.
//
// Cache files go under FOLDER (default: a fresh temporary folder, removed afterwards).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../common/ModelText.h"
#include "completion/CodeModel.h"
#include "completion/CodeCompleteInfo.h"
#include "completion/InterfacePart.h"
#include "completion/Serializer.h"
#include "completion/SerializerUtils.h"
#include "pascal/IncludeFiles.h"
#include "pascal/ParseToXml.h"
#include "pascal/SyntaxTreeWriter.h"
#include "pascal/SimplePasPar.h"
#include "platform/TextFile.h"

using namespace iw::completion;
using TClock = std::chrono::steady_clock;

namespace {

class TXmlBuilder {
 public:
  void Open(const std::string& AName, const std::string& AAttributes = {}) {
    Indent();
    FText += "<" + AName + " line=\"" + std::to_string(++FLine) + "\" col=\"3\"" + AAttributes + ">\r\n";
    FStack.push_back(AName);
  }
  void Leaf(const std::string& AName, const std::string& AAttributes) {
    Indent();
    FText += "<" + AName + " line=\"" + std::to_string(++FLine) + "\" col=\"5\"" + AAttributes +
             "/>\r\n";
  }
  void Close() {
    const std::string name = FStack.back();
    FStack.pop_back();
    Indent();
    FText += "</" + name + ">\r\n";
  }
  int Line() const { return FLine; }
  std::string Take() { return std::move(FText); }

 private:
  void Indent() { FText.append(FStack.size() * 2, ' '); }
  std::string FText = "<?xml version=\"1.0\"?>\r\n";
  std::vector<std::string> FStack;
  int FLine = 0;
};

// "L" + number, spelled out: GCC 12 warns falsely (-Wrestrict) on literal + temporary.
std::string Num(const char* APrefix, int ANumber) {
  std::string text(APrefix);
  text += std::to_string(ANumber);
  return text;
}

std::string Attr(const char* AName, const std::string& AValue) {
  return std::string(" ") + AName + "=\"" + AValue + "\"";
}

void Item(TXmlBuilder& X, const char* AElement, const std::string& AName, const char* AType) {
  X.Open(AElement);
  X.Leaf("NAME", Attr("value", AName));
  X.Leaf("TYPE", Attr("name", AType));
  X.Close();
}

void Method(TXmlBuilder& X, const std::string& AName, int AParams, bool ABody) {
  X.Open("METHOD", Attr("kind", "function") + Attr("name", AName));
  X.Open("PARAMETERS");
  for (int p = 0; p < AParams; ++p) {
    X.Open("PARAMETER", p == 0 ? Attr("kind", "const") : "");
    X.Leaf("NAME", Attr("value", Num("AParam", p)));
    X.Leaf("TYPE", Attr("name", "Integer"));
    X.Close();
  }
  X.Close();
  X.Open("RETURNTYPE");
  X.Leaf("TYPE", Attr("name", "Boolean"));
  X.Close();
  if (ABody) {
    X.Open("VARIABLES");
    for (int v = 0; v < 3; ++v) Item(X, "VARIABLE", Num("L", v), "Integer");
    X.Close();
    const int begin = X.Line() + 1;
    X.Open("STATEMENTS", Attr("begin_line", std::to_string(begin)) + Attr("begin_col", "1") +
                             Attr("end_line", std::to_string(begin + 40)) + Attr("end_col", "4"));
    for (int s = 0; s < 8; ++s) {
      X.Open("ASSIGN");
      X.Open("LHS");
      X.Leaf("IDENTIFIER", Attr("name", Num("L", s % 3)));
      X.Close();
      X.Open("RHS");
      X.Open("EXPRESSION");
      X.Open("ADD");
      X.Leaf("IDENTIFIER", Attr("name", "AParam0"));
      X.Leaf("LITERAL", Attr("value", std::to_string(s)) + Attr("type", "numeric"));
      X.Close();
      X.Close();
      X.Close();
      X.Close();
    }
    X.Close();
  }
  X.Close();
}

std::string GenerateUnit(int AIndex) {
  TXmlBuilder X;
  const std::string prefix = Num("U", AIndex) + "_";
  X.Open("UNIT", Attr("name", Num("Gen.Unit", AIndex)));
  X.Open("INTERFACE");
  X.Open("USES");
  for (int u = 0; u < 10; ++u) X.Leaf("UNIT", Attr("name", Num("Gen.Unit", u)));
  X.Close();
  X.Open("CONSTANTS");
  for (int c = 0; c < 40; ++c) {
    X.Open("CONSTANT");
    X.Leaf("NAME", Attr("value", prefix + Num("Const", c)));
    X.Open("VALUE");
    X.Open("EXPRESSION");
    X.Leaf("LITERAL", Attr("value", std::to_string(c * 7)) + Attr("type", "numeric"));
    X.Close();
    X.Close();
    X.Close();
  }
  X.Close();
  X.Open("TYPESECTION");
  for (int e = 0; e < 3; ++e) {
    X.Open("TYPEDECL", Attr("name", prefix + Num("TEnum", e)));
    X.Open("TYPE", Attr("name", "enum"));
    for (int v = 0; v < 12; ++v) X.Leaf("IDENTIFIER", Attr("name", Num("ev", v)));
    X.Close();
    X.Close();
  }
  for (int c = 0; c < 15; ++c) {
    X.Open("TYPEDECL", Attr("name", prefix + Num("TClass", c)));
    X.Open("TYPE", Attr("type", "class"));
    X.Leaf("TYPE", Attr("name", "TObject"));
    for (const char* block : {"PRIVATE", "PROTECTED", "PUBLIC", "PUBLISHED"}) {
      X.Open(block, Attr("visibility", "true"));
      for (int f = 0; f < 4; ++f) Item(X, "FIELD", std::string("F") + block + std::to_string(f), "Integer");
      for (int m = 0; m < 4; ++m) Method(X, std::string("Do") + block + std::to_string(m), m, false);
      X.Open("PROPERTY", Attr("name", std::string("Prop") + block));
      X.Leaf("TYPE", Attr("name", "Integer"));
      X.Close();
      X.Close();
    }
    X.Close();
    X.Close();
  }
  X.Close();
  for (int r = 0; r < 40; ++r) Method(X, prefix + Num("Routine", r), r % 4, false);
  X.Close();
  X.Open("IMPLEMENTATION");
  for (int c = 0; c < 15; ++c)
    for (int m = 0; m < 16; ++m)
      Method(X, prefix + Num("TClass", c) + Num(".Do", m), m % 4, true);
  for (int r = 0; r < 40; ++r) Method(X, prefix + Num("Routine", r), r % 4, true);
  X.Close();
  X.Close();
  return X.Take();
}

double Ms(TClock::duration ADuration) {
  return std::chrono::duration<double, std::milli>(ADuration).count();
}


// Cold and warm paths over the sources named in AList.
int RunRealUnits(const std::string& AList, const std::string& AFolder) {
  std::ifstream list(AList);
  if (!list) {
    std::fprintf(stderr, "cannot read %s\n", AList.c_str());
    return 1;
  }
  const TSerializerJDO jdo;
  TClock::duration read{}, parse{}, load{}, save{}, warm{};
  size_t units = 0, failed = 0, lines = 0, cacheBytes = 0;
  std::string fileName;
  while (std::getline(list, fileName)) {
    if (fileName.empty()) continue;
    try {
      const auto t0 = TClock::now();
      const iw::TDecodedText text = iw::ReadTextFile(fileName);
      const auto t1 = TClock::now();
      std::unique_ptr<iw::TSyntaxNode> tree;
      // The engine parses on a thread with the parser's full stack, so do the
      // same, and makes the model from the syntax tree.
      iw::pascal::RunWithParserStack([&] { tree = iw::ParseTextToTree(text.Text, u"MSWINDOWS"); });
      const auto t2 = TClock::now();
      const std::unique_ptr<TUnit> unit = TUnit::LoadFromSyntaxTree(*tree);
      tree.reset();
      const auto t3 = TClock::now();
      if (!unit) {
        ++failed;
        continue;
      }
      cacheBytes += jdo.MarshalToFile(*unit, AFolder + unit->Name()).size();
      const auto t4 = TClock::now();
      const std::unique_ptr<TUnit> back = jdo.UnMarshalFromFile(AFolder + unit->Name() + ".JDO");
      const auto t5 = TClock::now();
      if (!back || back->ToList(false, false) != unit->ToList(false, false)) {
        std::fprintf(stderr, "round trip of %s differs\n", fileName.c_str());
        return 1;
      }
      read += t1 - t0;
      parse += t2 - t1;
      load += t3 - t2;
      save += t4 - t3;
      warm += t5 - t4;
      lines += iw::SplitLines(text.Text).size();
      ++units;
    } catch (const std::exception&) {
      ++failed;
    }
  }
  const double cold = Ms(read + parse + load + save);
  std::printf("units: %zu (%zu lines), left out: %zu, cache files %.1f MB\n", units, lines, failed,
              cacheBytes / 1e6);
  std::printf(
      "cold (source -> tree -> model -> cache file): %.1f ms (read %.1f, parse %.1f, load %.1f, "
      "write %.1f)\n",
      cold, Ms(read), Ms(parse), Ms(load), Ms(save));
  std::printf("warm (cache file -> model):                   %.1f ms\n", Ms(warm));
  std::printf("cold / warm: %.1fx\n", cold / Ms(warm));
  return 0;
}

// The loader's steps for a used unit, timed one by one over the sources of
// AList: read, cut to the interface part, parse (tables passed over), model
// from the syntax tree, freeing the tree. With AXml the model is also made
// through the syntax-tree XML (timed apart) and the two models are compared;
// with AWhole each text is parsed whole, as the current text is.
int RunUsedUnits(const std::string& AList, const std::string& ASearchPath, bool AXml, bool AWhole) {
  std::ifstream list(AList);
  if (!list) {
    std::fprintf(stderr, "cannot read %s\n", AList.c_str());
    return 1;
  }
  const std::vector<std::string> paths = TCodeCompleteInfo::SplitSearchPath(ASearchPath);
  enum TStep { sRead, sCut, sParse, sModel, sFree, sXml, sXmlModel, sCount };
  static constexpr const char* kStepNames[sCount] = {"read", "cut", "parse", "model", "free", "xml", "xml model"};
  TClock::duration sums[sCount]{};
  std::vector<std::pair<TClock::duration, std::string>> costs;
  size_t units = 0, failed = 0, differ = 0;
  std::string fileName;
  while (std::getline(list, fileName)) {
    if (fileName.empty()) continue;
    TClock::duration took[sCount]{};
    try {
      auto at = TClock::now();
      const auto step = [&](TStep AStep) {
        const auto now = TClock::now();
        took[AStep] = now - at;
        at = now;
      };
      iw::TDecodedText text = iw::ReadTextFile(fileName);
      step(sRead);
      iw::TParseOptions options;
      options.IncludeHandler = std::make_shared<iw::pascal::TFileIncludeHandler>(fileName, paths);
      options.SkipBracketedValues = !AWhole;
      // The runtime library's units are read in the compiler's default mode.
      if (fileName.find("/rtl/") != std::string::npos) options.Mode = u"fpc";
      // The cut reads the text as the parse does (and its includes for it).
      if (!AWhole) CutToInterfacePart(text.Text, {u"LINUX", options.Mode, options.IncludeHandler});
      const std::u16string& part = text.Text;
      step(sCut);
      std::unique_ptr<iw::TSyntaxNode> tree;
      iw::pascal::RunWithParserStack([&] { tree = iw::ParseTextToTree(part, u"LINUX", options); });
      step(sParse);
      const std::unique_ptr<TUnit> unit = TUnit::LoadFromSyntaxTree(*tree);
      step(sModel);
      if (AXml) {
        std::string xml = iw::SyntaxTreeToXmlUtf8(*tree, false);
        step(sXml);
        const std::unique_ptr<TUnit> fromXml = TUnit::LoadFromASTXmlInPlace(xml);
        step(sXmlModel);
        if (!unit != !fromXml || (unit && iw::bench::ModelText(*unit) != iw::bench::ModelText(*fromXml))) {
          std::fprintf(stderr, "%s: the model from the tree differs from the one from its XML\n", fileName.c_str());
          ++differ;
        }
      }
      tree.reset();
      step(sFree);
      if (!unit) {
        ++failed;
        continue;
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", fileName.c_str(), e.what());
      ++failed;
      continue;
    }
    TClock::duration total{};
    for (int s = 0; s < sCount; ++s) {
      sums[s] += took[s];
      if (s < sXml) total += took[s];
    }
    costs.emplace_back(total, fileName);
    ++units;
  }
  TClock::duration total{};
  for (int s = 0; s < sXml; ++s) total += sums[s];
  std::printf("units: %zu, left out: %zu, total %.1f ms\n", units, failed, Ms(total));
  for (int s = 0; s < (AXml ? sCount : sXml); ++s)
    std::printf("  %-9s %8.1f ms %5.1f%%\n", kStepNames[s], Ms(sums[s]), 100.0 * Ms(sums[s]) / Ms(total));
  if (AXml) std::printf("models from the tree and from its XML differ: %zu\n", differ);
  std::sort(costs.begin(), costs.end(), [](const auto& A, const auto& B) { return A.first > B.first; });
  std::printf("costliest units:\n");
  for (size_t i = 0; i < std::min<size_t>(10, costs.size()); ++i)
    std::printf("  %8.2f ms  %s\n", Ms(costs[i].first), costs[i].second.c_str());
  return differ ? 1 : 0;
}

int RunGenerated(int argc, char** argv, const std::string& AFolder) {
  const int units = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
  const std::string folder = AFolder;

  // The parser hands its XML over as UTF-16 text.
  std::vector<std::u16string> xml;
  size_t xmlBytes = 0;
  for (int i = 0; i < units; ++i) {
    xml.push_back(iw::Utf8ToUtf16(GenerateUnit(i)));
    xmlBytes += xml.back().size() * sizeof(char16_t);
  }

  const TSerializerJDO jdo;
  TClock::duration load{}, save{}, warm{};
  size_t cacheBytes = 0, entries = 0;
  for (int i = 0; i < units; ++i) {
    const auto t0 = TClock::now();
    const std::unique_ptr<TUnit> unit = TUnit::LoadFromASTXml(std::u16string_view(xml[i]));
    const auto t1 = TClock::now();
    cacheBytes += jdo.MarshalToFile(*unit, folder + unit->Name()).size();
    const auto t2 = TClock::now();
    const std::unique_ptr<TUnit> back = jdo.UnMarshalFromFile(folder + unit->Name() + ".JDO");
    const auto t3 = TClock::now();
    if (!back || back->ToList(false, false) != unit->ToList(false, false)) {
      std::fprintf(stderr, "round trip of %s differs\n", unit->Name().c_str());
      return 1;
    }
    entries += unit->ToList(false, false).size();
    load += t1 - t0;
    save += t2 - t1;
    warm += t3 - t2;
  }
  const double cold = Ms(load + save);
  std::printf("units: %d, XML %.1f MB, cache files %.1f MB, unit-level entries %zu\n", units,
              xmlBytes / 1e6, cacheBytes / 1e6, entries);
  std::printf("cold (XML -> model -> cache file): %.1f ms (load %.1f, write %.1f), %.2f ms/unit\n",
              cold, Ms(load), Ms(save), cold / units);
  std::printf("warm (cache file -> model):        %.1f ms, %.2f ms/unit\n", Ms(warm),
              Ms(warm) / units);
  std::printf("cold / warm: %.1fx (parser time not included in cold)\n", cold / Ms(warm));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--used") {
    bool xml = false, whole = false;
    std::vector<std::string> rest;
    for (int i = 2; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg == "--xml") xml = true;
      else if (arg == "--whole") whole = true;
      else rest.push_back(arg);
    }
    if (rest.empty()) {
      std::fprintf(stderr, "usage: completion_cache --used [--xml] [--whole] LIST [SEARCH_PATH]\n");
      return 2;
    }
    return RunUsedUnits(rest[0], rest.size() > 1 ? rest[1] : "", xml, whole);
  }
  const bool generated = argc > 1 && std::string(argv[1]) == "--generated";
  const int folderArg = generated ? 3 : 2;
  const bool ownFolder = argc <= folderArg;
  const std::filesystem::path root =
      ownFolder ? std::filesystem::temp_directory_path() / (Num("iw_cache_bench_", ::getpid()))
                : std::filesystem::path(argv[folderArg]);
  const std::string folder = TSerializerUtils::CacheFolder(root.string(), "MSWINDOWS");
  int result;
  if (generated) {
    result = RunGenerated(argc, argv, folder);
  } else {
    result = RunRealUnits(argc > 1 ? argv[1] : "/tmp/inkweaver-peers/lists/fixed.txt", folder);
  }
  if (ownFolder) std::filesystem::remove_all(root);
  return result;
}
