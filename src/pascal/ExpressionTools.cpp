// Expression tree building; see ExpressionTools.h.
#include "pascal/ExpressionTools.h"

#include <cstdint>
#include <memory>

#include "pascal/Operators.h"
#include "pascal/ParserException.h"
#include "platform/TextFile.h"

namespace iw {
namespace {

bool IsPostfixOperator(TSyntaxNodeType ATyp) {
  if (!TOperators::IsOpName(ATyp)) return false;
  const TOperatorInfo& info = TOperators::GetItem(ATyp);
  return info.Kind == okUnary && info.AssocType == atLeft;
}

// Whether an opening bracket or type argument list after APrevious applies
// an operand (a call or a generic instantiation) rather than grouping.
bool AppliesTo(const TSyntaxNode* APrevious) {
  if (!APrevious) return false;
  TSyntaxNodeType prev = APrevious->Typ();
  return (!TOperators::IsOpName(prev) && prev != ntRoundOpen) || IsPostfixOperator(prev);
}

// Pops that run out of entries throw, as an unbalanced expression must.
template <class T>
T PopChecked(std::vector<T>& AStack) {
  if (AStack.empty()) throw EListError();
  T top = AStack.back();
  AStack.pop_back();
  return top;
}

struct TTreeCell {
  std::size_t Node;        // position in the prepared list
  std::int32_t Child1 = -1;  // cell indexes, -1 for none
  std::int32_t Child2 = -1;
};

}  // namespace

TSyntaxNodeList TExpressionTools::PrepareExpr(TSyntaxNodeList ANodes, const TSyntaxNode& ARawParent) {
  TSyntaxNodeList result;
  result.reserve(ANodes.size() + ANodes.size() / 2);
  auto addOperator = [&](TSyntaxNodeType ATyp) {
    auto node = std::make_unique<TSyntaxNode>(ATyp);
    node->SetLine(ARawParent.Line());
    node->SetCol(ARawParent.Col());
    result.push_back(std::move(node));
  };
  const TSyntaxNode* previous = nullptr;
  for (std::unique_ptr<TSyntaxNode>& node : ANodes) {
    TSyntaxNodeType typ = node->Typ();
    if (typ == ntCall) continue;
    if (typ == ntRoundOpen && AppliesTo(previous)) addOperator(ntCall);
    if (typ == ntTypeArgs && AppliesTo(previous)) addOperator(ntGeneric);
    // An alignment node is left out but still counts as the previous node;
    // it stays alive in ANodes until the end of this function.
    previous = node.get();
    if (typ != ntAlignmentParam) result.push_back(std::move(node));
  }
  return result;
}

std::vector<std::size_t> TExpressionTools::ExprToReverseNotation(const TSyntaxNodeList& AExpr) {
  std::vector<std::size_t> output;
  output.reserve(AExpr.size());
  // Every expression of a parse runs through here: the operator stack keeps its room
  // from one expression to the next.
  thread_local std::vector<std::size_t> stack;
  stack.clear();
  auto typeAt = [&](std::size_t AIndex) { return AExpr[AIndex]->Typ(); };
  auto topIsOperator = [&] { return !stack.empty() && TOperators::IsOpName(typeAt(stack.back())); };

  for (std::size_t i = 0; i < AExpr.size(); ++i) {
    TSyntaxNodeType typ = typeAt(i);
    if (TOperators::IsOpName(typ)) {
      const TOperatorInfo& info = TOperators::GetItem(typ);
      while (topIsOperator()) {
        std::uint8_t topPriority = TOperators::GetItem(typeAt(stack.back())).Priority;
        bool popTop = info.AssocType == atLeft ? info.Priority >= topPriority
                                               : info.Priority > topPriority;
        if (!popTop) break;
        output.push_back(PopChecked(stack));
      }
      stack.push_back(i);
    } else if (typ == ntRoundOpen) {
      stack.push_back(i);
    } else if (typ == ntRoundClose) {
      while (stack.empty() || typeAt(stack.back()) != ntRoundOpen) output.push_back(PopChecked(stack));
      stack.pop_back();
      // Only the call or generic operator inserted before the bracket takes
      // the bracketed list as its operand here. Any other operator waits for
      // its priority to decide: a + (b) * c is a + ((b) * c).
      if (!stack.empty() && (typeAt(stack.back()) == ntCall || typeAt(stack.back()) == ntGeneric))
        output.push_back(PopChecked(stack));
    } else {
      output.push_back(i);
    }
  }
  while (!stack.empty()) output.push_back(PopChecked(stack));
  return output;
}

void TExpressionTools::NodeListToTree(TSyntaxNodeList& AExpr, const std::vector<std::size_t>& APostfix,
                                      TSyntaxNode& ARoot) {
  // Scratch lists that keep their room from one expression to the next.
  thread_local std::vector<TTreeCell> cells;
  thread_local std::vector<std::int32_t> stack;
  thread_local std::vector<std::pair<std::int32_t, TSyntaxNode*>> pending;
  cells.clear();
  stack.clear();
  pending.clear();
  cells.reserve(APostfix.size());
  for (std::size_t nodeIndex : APostfix) {
    TTreeCell cell{nodeIndex};
    TSyntaxNodeType typ = AExpr.at(nodeIndex)->Typ();
    if (TOperators::IsOpName(typ)) {
      if (TOperators::GetItem(typ).Kind == okUnary) {
        cell.Child1 = PopChecked(stack);
      } else {
        cell.Child2 = PopChecked(stack);
        cell.Child1 = PopChecked(stack);
      }
    }
    cells.push_back(cell);
    stack.push_back(static_cast<std::int32_t>(cells.size() - 1));
  }
  std::int32_t top = PopChecked(stack);

  // Attach depth first with an explicit stack: an operator chain a-b-c-...
  // nests one level per operator, however flat the source.
  pending.emplace_back(top, &ARoot);
  while (!pending.empty()) {
    auto [cellIndex, parent] = pending.back();
    pending.pop_back();
    const TTreeCell& cell = cells[cellIndex];
    TSyntaxNode* node = parent->AddChild(std::move(AExpr[cell.Node]));
    if (cell.Child2 >= 0) pending.emplace_back(cell.Child2, node);
    if (cell.Child1 >= 0) pending.emplace_back(cell.Child1, node);
  }
}

void TExpressionTools::RawNodeListToTree(const TSyntaxNode& ARawParent, TSyntaxNodeList ANodes,
                                         TSyntaxNode& ANewRoot) {
  try {
    TSyntaxNodeList prepared = PrepareExpr(std::move(ANodes), ARawParent);
    NodeListToTree(prepared, ExprToReverseNotation(prepared), ANewRoot);
  } catch (const EListError& e) {
    throw EParserException(ANewRoot.Line(), ANewRoot.Col(), Utf8ToUtf16(e.what()));
  }
}

}  // namespace iw
