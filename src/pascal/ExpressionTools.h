// Turns the flat run of operand, operator and bracket nodes that the tree
// builder collects for an expression into an operator tree.
//
// Three steps: PrepareExpr inserts the call and generic operators that the
// source leaves implicit, ExprToReverseNotation orders the run in postfix
// (shunting-yard, by the operator table), NodeListToTree builds the tree.
// The nodes are moved, never copied: the tree is made of the very nodes that
// came in, and a deep expression costs no copying per nesting level.
#pragma once

#include <cstddef>
#include <vector>

#include "pascal/SyntaxNode.h"

namespace iw {

class TExpressionTools {
 public:
  // Takes the raw nodes in source order and returns them without call and
  // alignment nodes, with a new call operator before a "(" and a new generic
  // operator before type arguments that follow an operand or a postfix
  // operator. New operators take the position of ARawParent, the node the raw
  // run was collected under.
  static TSyntaxNodeList PrepareExpr(TSyntaxNodeList ANodes, const TSyntaxNode& ARawParent);

  // Positions in AExpr of its nodes in postfix order, matched round brackets
  // left out. Throws EListError for an unmatched ")".
  static std::vector<std::size_t> ExprToReverseNotation(const TSyntaxNodeList& AExpr);

  // Moves the nodes named by APostfix out of AExpr into an operator tree under
  // ARoot; an operator keeps the children it had and gets its operands after
  // them. With more operands than operators the last complete operand becomes
  // the expression and the rest stay in AExpr. Throws EListError when an
  // operator lacks operands or nothing is left; ARoot is then untouched.
  static void NodeListToTree(TSyntaxNodeList& AExpr, const std::vector<std::size_t>& APostfix,
                             TSyntaxNode& ARoot);

  // The three steps in a row. Nodes that do not enter the tree are freed.
  // Failures are raised as EParserException at ANewRoot's position, and then
  // nothing has been added under ANewRoot. The tree builder takes the raw
  // nodes out of its temporary node (ExtractChildNodes, or a slice of them)
  // and passes that node as ARawParent.
  static void RawNodeListToTree(const TSyntaxNode& ARawParent, TSyntaxNodeList ANodes,
                                TSyntaxNode& ANewRoot);
};

}  // namespace iw
