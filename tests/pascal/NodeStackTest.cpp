// The stack of open nodes.
#include "pascal/NodeStack.h"
#include "pascal/ParserException.h"

#include <gtest/gtest.h>

using namespace iw;

namespace {

// Stands in for the parser: the stack reads Position from it whenever it creates a positioned
// node, so the test sets Position before each creation.
struct TFakeParser : INodePositionSource {
  TNodePosition Position;
  TNodePosition CurrentNodePosition() const override { return Position; }
};

}  // namespace

TEST(NodeStack, CreatesChildrenOfTheTopAtTheCurrentPosition) {
  TFakeParser parser;
  TNodeStack stack(parser);
  TSyntaxNode root(ntUnit);
  EXPECT_EQ(stack.Push(root, true), &root);  // no text yet: -1, -1
  EXPECT_EQ(root.Line(), -1);
  EXPECT_EQ(root.Col(), -1);
  EXPECT_EQ(root.ParentNode(), nullptr);

  parser.Position = {3, 5};
  TSyntaxNode* intf = stack.Push(ntInterface, true);
  EXPECT_EQ(intf->ParentNode(), &root);
  EXPECT_EQ(intf->Line(), 3);
  EXPECT_EQ(intf->Col(), 5);
  TSyntaxNode* unpositioned = stack.Push(ntUses, false);
  EXPECT_EQ(unpositioned->Line(), 0);
  EXPECT_EQ(stack.Pop(), unpositioned);

  parser.Position = {4, 1};
  TCompoundSyntaxNode* compound = stack.PushCompoundSyntaxNode(ntStatements);
  EXPECT_EQ(stack.Peek(), compound);
  EXPECT_EQ(compound->Line(), 4);
  TValuedSyntaxNode* valued = stack.PushValuedNode(ntName, u"Foo");
  EXPECT_EQ(valued->ParentNode(), compound);
  EXPECT_EQ(valued->Value(), u"Foo");
  EXPECT_EQ(valued->Col(), 1);
  // The stack holds root, intf, compound and valued; the popped uses node is not counted.
  EXPECT_EQ(stack.Count(), 4u);

  parser.Position = {6, 2};
  TSyntaxNode* leaf = stack.AddChild(ntIdentifier, false);
  TValuedSyntaxNode* literal = stack.AddValuedChild(ntLiteral, u"x");  // always positioned
  TSyntaxNode* given = stack.AddChild(std::make_unique<TSyntaxNode>(ntDot));
  EXPECT_EQ(stack.Count(), 4u);  // none of the three is pushed
  EXPECT_EQ(leaf->Line(), 0);
  EXPECT_EQ(literal->Line(), 6);
  EXPECT_EQ(literal->Col(), 2);
  EXPECT_EQ(given->ParentNode(), valued);
  EXPECT_EQ(valued->ChildNodes().size(), 3u);

  stack.Clear();  // frees nothing: the tree still holds every node
  EXPECT_EQ(stack.Count(), 0u);
  EXPECT_EQ(root.ChildNodes().at(0).get(), intf);
  // intf holds the popped uses node and the compound statements node.
  EXPECT_EQ(intf->ChildNodes().size(), 2u);
}

TEST(NodeStack, EmptyStackFailsBeforeCreatingAnything) {
  TFakeParser parser;
  TNodeStack stack(parser);
  // Runs one stack operation and passes only if it throws EListError with this message; returning
  // normally is a failure.
  auto expectUnbalanced = [](auto AOperation) {
    try {
      AOperation();
      ADD_FAILURE() << "no exception";
    } catch (const EListError& e) {
      EXPECT_STREQ(e.what(), "Unbalanced stack or queue operation");
    }
  };
  expectUnbalanced([&] { stack.Pop(); });
  expectUnbalanced([&] { stack.Peek(); });
  // Creating a node needs a top to be its parent, so every creating call on an empty stack throws.
  expectUnbalanced([&] { stack.Push(ntType, true); });
  expectUnbalanced([&] { stack.PushCompoundSyntaxNode(ntType); });
  expectUnbalanced([&] { stack.PushValuedNode(ntName, u"n"); });
  expectUnbalanced([&] { stack.AddChild(ntType, true); });
  expectUnbalanced([&] { stack.AddValuedChild(ntName, u"n"); });
  expectUnbalanced([&] { stack.AddChild(std::make_unique<TSyntaxNode>(ntType)); });

  TSyntaxNode root(ntUnit);
  // A pop that matches a push leaves the stack empty again, so the next pop is unbalanced.
  stack.Push(root, false);
  stack.Pop();
  expectUnbalanced([&] { stack.Pop(); });
}
