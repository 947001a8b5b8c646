// Times building, cloning, writing as XML and freeing a syntax tree shaped
// like a large unit: many routines, each with statements and expressions.
//   syntaxtree_bench [UNITS [ROUTINES]]   (defaults 1000 units of 60 routines)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "pascal/SyntaxNode.h"
#include "pascal/SyntaxTreeWriter.h"

using namespace iw;

namespace {

using TClock = std::chrono::steady_clock;

// Gives the time in fractional milliseconds, so summing many short steps over all units keeps
// their parts under a millisecond.
double MillisecondsSince(TClock::time_point AStart) {
  return std::chrono::duration<double, std::milli>(TClock::now() - AStart).count();
}

// Returns the node it was given, so a node can be placed at a line and column in the same
// expression that adds it.
TSyntaxNode* Positioned(TSyntaxNode* ANode, int ALine, int ACol) {
  ANode->SetLine(ALine);
  ANode->SetCol(ACol);
  return ANode;
}

void AddRoutine(TSyntaxNode& AParent, int ALine) {
  TSyntaxNode* method = Positioned(AParent.AddChild(ntMethod), ALine, 1);
  method->SetAttribute(anKind, u"procedure");
  method->SetAttribute(anName, u"TSomething.DoTheWork");
  TSyntaxNode* params = Positioned(method->AddChild(ntParameters), ALine, 30);
  for (int p = 0; p < 2; ++p) {
    TSyntaxNode* param = Positioned(params->AddChild(ntParameter), ALine, 31 + p * 12);
    // AddChild is handed a node made here, and the pointer it returns is cast back to the valued
    // type to reach SetValue. This relies on AddChild returning the very node it was given.
    auto* name = static_cast<TValuedSyntaxNode*>(param->AddChild(std::make_unique<TValuedSyntaxNode>(ntName)));
    name->SetValue(u"AValue");
    Positioned(param->AddChild(ntType), ALine, 40)->SetAttribute(anName, u"Integer");
  }
  auto* statements = static_cast<TCompoundSyntaxNode*>(method->AddChild(std::make_unique<TCompoundSyntaxNode>(ntStatements)));
  // The statements block ends eight lines after the routine starts. That fits inside the ten lines
  // each routine is given in BuildUnit.
  statements->SetEndLine(ALine + 8);
  statements->SetEndCol(4);
  for (int s = 0; s < 3; ++s) {
    TSyntaxNode* assign = Positioned(statements->AddChild(ntAssign), ALine + 2 + s, 3);
    Positioned(assign->AddChild(ntLHS), ALine + 2 + s, 3)->AddChild(ntIdentifier)->SetAttribute(anName, u"FCount");
    TSyntaxNode* add = Positioned(assign->AddChild(ntRHS)->AddChild(ntExpression)->AddChild(ntAdd), ALine, 15);
    add->AddChild(ntIdentifier)->SetAttribute(anName, u"FCount");
    auto* literal = static_cast<TValuedSyntaxNode*>(add->AddChild(std::make_unique<TValuedSyntaxNode>(ntLiteral)));
    // The value has quotes, an ampersand and angle brackets, so writing it as XML has characters
    // to escape.
    literal->SetValue(u"'It''s' & <1>");
    literal->SetAttribute(anType, u"string");
  }
}

// One unit's tree of ARoutines routines.
std::unique_ptr<TSyntaxNode> BuildUnit(int ARoutines) {
  auto root = std::make_unique<TSyntaxNode>(ntUnit);
  TSyntaxNode* impl = root->AddChild(ntImplementation);
  for (int r = 0; r < ARoutines; ++r) AddRoutine(*impl, r * 10 + 1);
  return root;
}

}  // namespace

// The trees are unit-sized (the corpus averages some 640 lines a file), built
// and freed one after another as the parse entry point does.
int main(int argc, char** argv) {
  const int units = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int routines = argc > 2 ? std::atoi(argv[2]) : 60;
  double buildMs = 0, cloneMs = 0, writeMs = 0, freeMs = 0;
  std::size_t codeUnits = 0;
  // Each unit is built, cloned, written and freed before the next, so no more than two trees are
  // alive at once.
  for (int u = 0; u < units; ++u) {
    TClock::time_point start = TClock::now();
    std::unique_ptr<TSyntaxNode> root = BuildUnit(routines);
    buildMs += MillisecondsSince(start);

    start = TClock::now();
    std::unique_ptr<TSyntaxNode> copy = root->Clone();
    cloneMs += MillisecondsSince(start);

    start = TClock::now();
    std::u16string xml = SyntaxTreeToXml(*root);
    writeMs += MillisecondsSince(start);
    // Counts UTF-16 code units, not bytes.
    codeUnits += xml.size();

    start = TClock::now();
    root.reset();
    copy.reset();
    // Two trees are freed here, so half the time is added as the cost of freeing one tree.
    freeMs += MillisecondsSince(start) / 2;
  }
  std::printf("%d units of %d routines (%d nodes each), xml %zu code units\n", units, routines,
              2 + routines * 23, codeUnits);
  // Each code unit is two bytes, and bytes per millisecond divided by 1e3 gives MB/s. For example,
  // 5e6 units written in 100 ms is 1e7 bytes, and 1e7 / 1e3 / 100 gives 100 MB/s.
  std::printf("build %.1f ms, clone %.1f ms, write %.1f ms (%.0f MB/s of UTF-16), free %.1f ms\n", buildMs,
              cloneMs, writeMs, codeUnits * 2 / 1e3 / writeMs, freeMs);
  return 0;
}
