// Member lists of deep class hierarchies: «a.» on a variable of the last class
// of a chain in which each class adds one field to its ancestor's, at several
// depths, and of one class that declares all its fields itself.
//
//   completion_depth [DEPTH...]   (default 2500 5000 10000; the flat class has 20000 fields)
//
// Each unit is parsed once as the editor's text; the lookup is asked five
// times and the median printed as key=value: depth_N_ms and depth_N_items
// (every class's field and the built-in root class's members), then
// flat_N_ms and flat_N_items.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "completion/CodeCompleteInfo.h"
#include "platform/TextFile.h"

using namespace iw::completion;
using TClock = std::chrono::steady_clock;

namespace {

constexpr int Repeat = 5;

// TC0 = class, TC1 = class(TC0) with F1, ..., TCn with Fn; «a: TCn».
std::string Chain(int ADepth) {
  std::string text = "unit Chain;\ninterface\ntype\n  TC0 = class\n  public\n    F0: Integer;\n  end;\n";
  for (int i = 1; i <= ADepth; ++i) {
    const std::string n = std::to_string(i), parent = std::to_string(i - 1);
    text += "  TC" + n + " = class(TC" + parent + ")\n  public\n    F" + n + ": Integer;\n  end;\n";
  }
  text += "var\n  a: TC" + std::to_string(ADepth) + ";\nimplementation\nend.\n";
  return text;
}

std::string Flat(int AFields) {
  std::string text = "unit Flat;\ninterface\ntype\n  TWide = class\n  public\n";
  for (int i = 0; i < AFields; ++i) text += "    F" + std::to_string(i) + ": Integer;\n";
  text += "  end;\nvar\n  a: TWide;\nimplementation\nend.\n";
  return text;
}

// The median time of «a.» on the unit, and the entries it lists.
double Lookup(TCodeCompleteInfo& AEngine, const std::string& AText, size_t& AItems) {
  if (!AEngine.ParseFromText(iw::Utf8ToUtf16(AText), true)) {
    std::fprintf(stderr, "completion_depth: the unit did not parse\n");
    std::exit(1);
  }
  AEngine.FindMethod({1, 2});
  std::vector<double> times;
  for (int i = 0; i < Repeat; ++i) {
    std::vector<std::string> entries;
    const auto start = TClock::now();
    AEngine.TryGetValue("a.", entries, true, false);
    times.push_back(std::chrono::duration<double, std::milli>(TClock::now() - start).count());
    AItems = entries.size();
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> depths;
  for (int i = 1; i < argc; ++i) depths.push_back(std::atoi(argv[i]));
  if (depths.empty()) depths = {2500, 5000, 10000};
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("completion_depth." + std::to_string(::getpid()));
  {
    TCodeCompleteInfo engine(folder.string());
    for (const int depth : depths) {
      size_t items = 0;
      const double ms = Lookup(engine, Chain(depth), items);
      std::printf("depth_%d_ms=%.1f depth_%d_items=%zu\n", depth, ms, depth, items);
      std::fflush(stdout);
    }
    constexpr int FlatFields = 20000;
    size_t items = 0;
    const double ms = Lookup(engine, Flat(FlatFields), items);
    std::printf("flat_%d_ms=%.1f flat_%d_items=%zu\n", FlatFields, ms, FlatFields, items);
  }
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  return 0;
}
