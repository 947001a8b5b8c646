// The operator table and expression tree building.
#include "pascal/ExpressionTools.h"
#include "pascal/Operators.h"
#include "pascal/ParserException.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace iw;

namespace {

// Compact dump: an identifier is its name, any other node its type name,
// followed by its children in brackets: "mul(a,add(b,c))".
std::string Dump(const TSyntaxNode& ANode) {
  // Dumps depth-first: the node's own label comes first, then each child's dump. So the run "a mul
  // ( b add c )" under an EXPRESSION root prints as "expression(mul(a,add(b,c)))".
  std::string text;
  if (ANode.Typ() == ntIdentifier) {
    // Each UTF-16 unit is cast to one char, which is enough for the ASCII names and type names
    // these tests use.
    for (char16_t c : ANode.GetAttribute(anName)) text.push_back(static_cast<char>(c));
  } else {
    for (char16_t c : SyntaxNodeTypeName(ANode.Typ())) text.push_back(static_cast<char>(c));
  }
  // A leaf returns here, so brackets appear only around at least one child and a dump never shows
  // "()".
  if (!ANode.HasChildren()) return text;
  text += '(';
  for (const auto& child : ANode.ChildNodes()) text += Dump(*child) + ',';
  // The loop left a comma after the last child. Because a child exists, overwriting it closes the
  // bracket: "mul(a,b," becomes "mul(a,b)".
  text.back() = ')';
  return text;
}

// Raw nodes from words: "(" and ")" are brackets, a node type name is a node
// of that type, any other word an identifier of that name; "indexed[e]" is
// an INDEXED node that already holds the identifier e.
TSyntaxNodeList Raw(const std::vector<std::string_view>& AWords) {
  TSyntaxNodeList nodes;
  for (std::string_view word : AWords) {
    std::u16string name(word.begin(), word.end());
    if (word == "(") {
      nodes.push_back(std::make_unique<TSyntaxNode>(ntRoundOpen));
    } else if (word == ")") {
      nodes.push_back(std::make_unique<TSyntaxNode>(ntRoundClose));
    } else if (word == "indexed[e]") {
      nodes.push_back(std::make_unique<TSyntaxNode>(ntIndexed));
      nodes.back()->AddChild(ntIdentifier)->SetAttribute(anName, u"e");
    } else {
      bool found = false;
      // Linear search over every node type for one whose name equals the word; the first match
      // ends the loop.
      for (std::size_t i = 0; i < kSyntaxNodeTypeCount && !found; ++i) {
        auto typ = static_cast<TSyntaxNodeType>(i);
        if (SyntaxNodeTypeName(typ) == name) {
          nodes.push_back(std::make_unique<TSyntaxNode>(typ));
          found = true;
        }
      }
      // Words that name no node type, such as "a" or "f", become identifiers carrying the word as
      // their name.
      if (!found) {
        nodes.push_back(std::make_unique<TSyntaxNode>(ntIdentifier));
        nodes.back()->SetAttribute(anName, name);
      }
    }
  }
  return nodes;
}

}  // namespace

// Pins the priority, kind and associativity of each operator. A lower priority number binds
// tighter, as the tree rows below show with mul (7) nested under add (8).
TEST(Operators, TableRows) {
  struct Row {
    TSyntaxNodeType Typ;
    int Priority;
    TOperatorKind Kind;
    TOperatorAssocType Assoc;
  };
  // Thirty rows, one per operator type; the count check after the loop keeps this list complete.
  const Row rows[] = {
      {ntAddr, 1, okUnary, atRight},       {ntDeref, 1, okUnary, atLeft},
      {ntGeneric, 1, okBinary, atRight},   {ntIndexed, 1, okUnary, atLeft},
      {ntDot, 2, okBinary, atRight},       {ntCall, 3, okBinary, atRight},
      {ntUnaryMinus, 5, okUnary, atRight}, {ntNot, 6, okUnary, atRight},
      {ntMul, 7, okBinary, atRight},       {ntFDiv, 7, okBinary, atRight},
      {ntDiv, 7, okBinary, atRight},       {ntMod, 7, okBinary, atRight},
      {ntAnd, 7, okBinary, atRight},       {ntShl, 7, okBinary, atRight},
      {ntShr, 7, okBinary, atRight},       {ntAs, 7, okBinary, atRight},
      {ntAdd, 8, okBinary, atRight},       {ntSub, 8, okBinary, atRight},
      {ntOr, 8, okBinary, atRight},        {ntXor, 8, okBinary, atRight},
      {ntEqual, 9, okBinary, atRight},     {ntNotEqual, 9, okBinary, atRight},
      {ntLower, 9, okBinary, atRight},     {ntGreater, 9, okBinary, atRight},
      {ntLowerEqual, 9, okBinary, atRight}, {ntGreaterEqual, 9, okBinary, atRight},
      {ntIn, 9, okBinary, atRight},        {ntIs, 9, okBinary, atRight},
      {ntPower, 4, okBinary, atLeft},      {ntSymmetricDifference, 7, okBinary, atRight},
  };
  for (const Row& r : rows) {
    // Tags any failure with the node type's number so the failing row can be found.
    SCOPED_TRACE(static_cast<int>(r.Typ));
    ASSERT_TRUE(TOperators::IsOpName(r.Typ));
    const TOperatorInfo& info = TOperators::GetItem(r.Typ);
    EXPECT_EQ(info.Typ, r.Typ);
    EXPECT_EQ(info.Priority, r.Priority);
    EXPECT_EQ(info.Kind, r.Kind);
    EXPECT_EQ(info.AssocType, r.Assoc);
  }
  // Each bool adds 0 or 1, so this counts every node type the table calls an operator. A count of
  // thirty, matching the rows, shows no type outside the list is an operator.
  int operators = 0;
  for (std::size_t i = 0; i < kSyntaxNodeTypeCount; ++i)
    operators += TOperators::IsOpName(static_cast<TSyntaxNodeType>(i));
  EXPECT_EQ(operators, 30);
  for (TSyntaxNodeType notOperator : {ntUnknown, ntRoundOpen, ntAssign, ntIdentifier, ntAt})
    EXPECT_FALSE(TOperators::IsOpName(notOperator));
  // GetItem has no fallback entry: a type that is not an operator throws std::out_of_range.
  EXPECT_THROW(TOperators::GetItem(ntIdentifier), std::out_of_range);
}

TEST(ExpressionTools, RawRunsBecomeOperatorTrees) {
  struct Row {
    std::vector<std::string_view> Raw;
    const char* Tree;
  };
  // Each row is a flat raw run and the dump of the finished root. For example, "p deref ( x )"
  // makes deref(p), at priority 1, the first operand of the call, at priority 3.
  const Row rows[] = {
      {{"a", "mul", "(", "b", "add", "c", ")"}, "expression(mul(a,add(b,c)))"},
      {{"a", "add", "b", "mul", "c"}, "expression(add(a,mul(b,c)))"},
      {{"a", "sub", "b", "sub", "c"}, "expression(sub(a,sub(b,c)))"},  // every binary is atRight
      {{"f", "(", "x", ")"}, "expression(call(f,x))"},
      {{"f", "(", "x", ")", "dot", "y"}, "expression(dot(call(f,x),y))"},
      {{"f", "call", "(", "x", ")"}, "expression(call(f,x))"},  // the grammar's own call node is dropped
      {{"unaryminus", "a"}, "expression(unaryminus(a))"},
      {{"p", "deref"}, "expression(deref(p))"},
      {{"p", "deref", "(", "x", ")"}, "expression(call(deref(p),x))"},  // call after a postfix operator
      {{"addr", "(", "x", ")"}, "expression(addr(x))"},  // a prefix operator's bracket groups
      {{"not", "(", "a", ")", "and", "b"}, "expression(and(not(a),b))"},
      {{"a", "indexed[e]"}, "expression(indexed(e,a))"},  // an operator keeps its own children first
      {{"a", "indexed[e]", "(", "x", ")"}, "expression(call(indexed(e,a),x))"},
      {{"tf", "typeargs", "(", "x", ")"}, "expression(call(generic(tf,typeargs),x))"},
      {{"a", "equal", "b", "or", "c"}, "expression(equal(a,or(b,c)))"},
      {{"a", "alignmentparam"}, "expression(a)"},
      {{"a", "b"}, "expression(b)"},  // extra operands: the last one is the expression
      // A bracketed operand does not pull the operator before it into the
      // group: a + (b) * c and a + (b).c keep their priorities.
      {{"a", "add", "(", "b", ")", "mul", "c"}, "expression(add(a,mul(b,c)))"},
      {{"a", "add", "(", "b", ")", "dot", "c"}, "expression(add(a,dot(b,c)))"},
      {{"a", "mul", "(", "b", ")", "add", "c"}, "expression(add(mul(a,b),c))"},
  };
  // Each row gets a fresh raw parent and root, so no tree from an earlier row can show up in the
  // next dump.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Tree);
    TSyntaxNode rawParent(ntExpression);
    TSyntaxNode root(ntExpression);
    TExpressionTools::RawNodeListToTree(rawParent, Raw(r.Raw), root);
    EXPECT_EQ(Dump(root), r.Tree);
  }
}

// The call node inserted for "f ( x )" has no raw node of its own. It takes its line and column
// from the raw parent, not from the root.
TEST(ExpressionTools, InsertedCallTakesTheRawParentsPosition) {
  TSyntaxNode rawParent(ntStatement);
  rawParent.SetLine(5);
  rawParent.SetCol(3);
  TSyntaxNode root(ntCall);
  TExpressionTools::RawNodeListToTree(rawParent, Raw({"f", "(", "x", ")"}), root);
  // at(0) throws if the root got no child, turning a missing tree into a test failure instead of
  // undefined behaviour.
  const TSyntaxNode& call = *root.ChildNodes().at(0);
  EXPECT_EQ(call.Typ(), ntCall);
  EXPECT_EQ(call.Line(), 5);
  EXPECT_EQ(call.Col(), 3);
}

// Compares addresses to show that the builder relinks the raw nodes into the tree instead of
// building copies.
TEST(ExpressionTools, TheTreeIsMadeOfTheRawNodesThemselves) {
  TSyntaxNodeList raw = Raw({"a", "add", "b"});
  // The addresses are taken before the move. Moving a list of unique_ptrs leaves the nodes where
  // they are, so the pointers stay valid.
  const TSyntaxNode* a = raw[0].get();
  const TSyntaxNode* add = raw[1].get();
  TSyntaxNode rawParent(ntExpression);
  TSyntaxNode root(ntExpression);
  TExpressionTools::RawNodeListToTree(rawParent, std::move(raw), root);
  ASSERT_EQ(root.ChildNodes().at(0).get(), add);
  EXPECT_EQ(add->ChildNodes().at(0).get(), a);
  // Parent links are rewritten as well: a hangs under add, and add hangs under the root.
  EXPECT_EQ(a->ParentNode(), add);
  EXPECT_EQ(add->ParentNode(), &root);
}

// A flat chain of a hundred thousand additions nests one level per operator.
TEST(ExpressionTools, LongOperatorChainsBuildWithoutRecursion) {
  // Every binary operator is right-associative, so 100000 operands joined by 99999 additions nest
  // each add inside the last child of the one before.
  constexpr int kOperands = 100'000;
  TSyntaxNodeList raw;
  for (int i = 0; i < kOperands; ++i) {
    if (i > 0) raw.push_back(std::make_unique<TSyntaxNode>(ntAdd));
    raw.push_back(std::make_unique<TSyntaxNode>(ntIdentifier));
  }
  TSyntaxNode rawParent(ntExpression);
  TSyntaxNode root(ntExpression);
  TExpressionTools::RawNodeListToTree(rawParent, std::move(raw), root);
  int depth = 0;
  // Walks down through the last child at each step. The root counts 1 and each of the 99999 adds
  // counts 1; the final identifier has no children, so the depth is 100000.
  for (const TSyntaxNode* n = &root; n->HasChildren(); n = n->ChildNodes().back().get()) ++depth;
  EXPECT_EQ(depth, kOperands);
}

// Every run is malformed: it is empty, has a stray close bracket, has an operator missing an
// operand, or has a close bracket with no open bracket before it.
TEST(ExpressionTools, UnbalancedRunsFailAtTheNewRoot) {
  const std::vector<std::string_view> failing[] = {
      {},
      {")"},
      {"a", ")"},
      {"add"},
      {"a", "add"},
      {"unaryminus"},
      {"a", "mul", ")", "b"},
  };
  for (const auto& words : failing) {
    SCOPED_TRACE(testing::PrintToString(words));
    TSyntaxNode rawParent(ntStatement);
    TSyntaxNode root(ntRHS);
    root.SetLine(7);
    root.SetCol(11);
    try {
      TExpressionTools::RawNodeListToTree(rawParent, Raw(words), root);
      ADD_FAILURE() << "no exception";
    } catch (const EParserException& e) {
      EXPECT_EQ(e.Line(), 7);
      EXPECT_EQ(e.Col(), 11);
      EXPECT_EQ(e.Message(), u"Unbalanced stack or queue operation");
    }
    // A failed build leaves no partial tree under the root.
    EXPECT_FALSE(root.HasChildren());
  }
}
