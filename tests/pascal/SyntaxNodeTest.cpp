// Syntax tree nodes and the name table.
#include "pascal/SyntaxNode.h"
#include "pascal/SyntaxTreeException.h"
#include "pascal/SyntaxTreeWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace iw;

TEST(SyntaxNodeNames, TableFollowsTheDeclaredOrder) {
  struct Row {
    TSyntaxNodeType Typ;
    std::size_t Ordinal;
    std::u16string_view Name, XmlName;
  };
  const Row rows[] = {
      {ntUnknown, 0, u"unknown", u"UNKNOWN"},
      {ntAlignmentParam, 3, u"alignmentparam", u"ALIGNMENTPARAM"},
      {ntCaseLabels, 17, u"caselabels", u"CASELABELS"},
      {ntLHS, 65, u"lhs", u"LHS"},
      {ntNotEqual, 75, u"notequal", u"NOTEQUAL"},
      {ntNot, 76, u"not", u"NOT"},
      {ntTypeDecl, 109, u"typedecl", u"TYPEDECL"},
      {ntXor, 116, u"xor", u"XOR"},
      {ntUnaryMinus, 117, u"unaryminus", u"UNARYMINUS"},
      {ntWrite, 122, u"write", u"WRITE"},
      {ntPower, 123, u"power", u"POWER"},
      {ntSymmetricDifference, 124, u"symmetricdifference", u"SYMMETRICDIFFERENCE"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(static_cast<std::size_t>(r.Typ), r.Ordinal);
    EXPECT_EQ(SyntaxNodeTypeName(r.Typ), r.Name);
    EXPECT_EQ(SyntaxNodeTypeXmlName(r.Typ), r.XmlName);
  }
  std::set<std::u16string_view> distinct;
  for (std::size_t i = 0; i < kSyntaxNodeTypeCount; ++i)
    distinct.insert(SyntaxNodeTypeName(static_cast<TSyntaxNodeType>(i)));
  EXPECT_EQ(distinct.size(), 125u);

  const std::u16string_view attributes[] = {
      u"type", u"class", u"forwarded", u"kind", u"name", u"visibility",
      u"callingconvention", u"path", u"methodbinding", u"reintroduce", u"overload", u"abstract"};
  ASSERT_EQ(std::size(attributes), kAttributeNameCount);
  for (std::size_t i = 0; i < kAttributeNameCount; ++i)
    EXPECT_EQ(AttributeNameText(static_cast<TAttributeName>(i)), attributes[i]);
}

TEST(SyntaxNode, ChildrenAndFindNode) {
  TSyntaxNode root(ntTypeDecl);
  TSyntaxNode* first = root.AddChild(ntType);
  TSyntaxNode* name = root.AddChild(ntName);
  TSyntaxNode* second = root.AddChild(ntType);
  name->AddChild(ntValue);
  EXPECT_EQ(first->ParentNode(), &root);
  EXPECT_EQ(root.FindNode(ntType), first);     // the first of two
  EXPECT_EQ(root.FindNode(ntValue), nullptr);  // grandchildren are not searched
  EXPECT_EQ(root.ChildNodes().size(), 3u);

  root.DeleteChild(first);
  EXPECT_EQ(root.FindNode(ntType), second);
  TSyntaxNode stranger(ntType);
  root.DeleteChild(&stranger);  // not a child: nothing happens
  root.DeleteChild(nullptr);
  EXPECT_EQ(root.ChildNodes().size(), 2u);

  TSyntaxNodeList taken = root.ExtractChildNodes();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].get(), name);
  EXPECT_EQ(taken[0]->ParentNode(), nullptr);
  EXPECT_FALSE(root.HasChildren());
  // A taken node can join another parent.
  TSyntaxNode other(ntFields);
  EXPECT_EQ(other.AddChild(std::move(taken[1])), second);
  EXPECT_EQ(second->ParentNode(), &other);
}

TEST(SyntaxNode, Attributes) {
  TSyntaxNode node(ntMethod);
  EXPECT_FALSE(node.HasAttributes());
  EXPECT_EQ(node.GetAttribute(anName), u"");
  node.SetAttribute(anName, u"Foo");
  node.SetAttribute(anKind, u"procedure");
  node.SetAttribute(anName, u"Bar");  // replaces
  EXPECT_TRUE(node.HasAttribute(anName));
  EXPECT_FALSE(node.HasAttribute(anType));
  EXPECT_EQ(node.GetAttribute(anName), u"Bar");
  ASSERT_EQ(node.Attributes().size(), 2u);
  // Kept in the order of the names, whatever the order of setting.
  EXPECT_EQ(node.Attributes()[0].Name, anKind);
  EXPECT_EQ(node.Attributes()[1].Name, anName);
  node.SetAttribute(anType, u"");  // an empty value is still an attribute
  EXPECT_TRUE(node.HasAttribute(anType));
}

TEST(SyntaxNode, CloneIsADeepCopyOfTheSameClasses) {
  TValuedSyntaxNode root(ntLiteral);
  root.SetValue(u"x");
  root.SetLine(3);
  root.SetCol(7);
  root.SetAttribute(anType, u"string");
  auto* compound = static_cast<TCompoundSyntaxNode*>(root.AddChild(std::make_unique<TCompoundSyntaxNode>(ntStatements)));
  compound->SetEndLine(9);
  compound->SetEndCol(4);
  compound->AddChild(ntCall)->SetAttribute(anName, u"c");

  std::unique_ptr<TSyntaxNode> copy = compound->ParentNode()->Clone();
  ASSERT_NE(copy->AsValued(), nullptr);
  EXPECT_EQ(copy->ParentNode(), nullptr);
  EXPECT_EQ(SyntaxTreeToXml(*copy), SyntaxTreeToXml(root));
  ASSERT_NE(copy->ChildNodes()[0]->AsCompound(), nullptr);
  EXPECT_NE(copy->ChildNodes()[0].get(), compound);
  EXPECT_EQ(copy->ChildNodes()[0]->ParentNode(), copy.get());
  EXPECT_NE(copy->ChildNodes()[0]->ChildNodes()[0].get(), compound->ChildNodes()[0].get());

  // The copy is independent of the original.
  copy->ChildNodes()[0]->ChildNodes()[0]->SetAttribute(anName, u"changed");
  copy->AsValued()->SetValue(u"y");
  EXPECT_EQ(compound->ChildNodes()[0]->GetAttribute(anName), u"c");
  EXPECT_EQ(root.Value(), u"x");
}

// A chain far deeper than any call stack allows one frame per level for
// (under the sanitizers a frame is larger still).
TEST(SyntaxNode, VeryDeepTreesAreClonedWrittenAndFreedWithoutRecursion) {
  constexpr int kDepth = 300'000;
  auto root = std::make_unique<TSyntaxNode>(ntExpression);
  TSyntaxNode* tip = root.get();
  for (int i = 0; i < kDepth; ++i) tip = tip->AddChild(i % 2 ? ntAdd : ntUnaryMinus);
  tip->AddChild(std::make_unique<TValuedSyntaxNode>(ntLiteral));

  std::unique_ptr<TSyntaxNode> copy = root->Clone();
  std::u16string xml = SyntaxTreeToXml(*copy, false);
  EXPECT_EQ(xml.size(), SyntaxTreeToXml(*root, false).size());
  EXPECT_NE(xml.find(u"<LITERAL line=\"0\" col=\"0\" value=\"\"/></ADD></UNARYMINUS>"), std::u16string::npos);
  copy.reset();
  root.reset();
}

// Trees are built on worker threads and freed wherever their last owner lets go,
// also after the thread that made them has ended; their memory serves new nodes.
TEST(SyntaxNode, TreesOutliveTheThreadThatMadeThem) {
  auto Build = [](int AIndex) {
    auto Root = std::make_unique<TCompoundSyntaxNode>(ntUnit);
    for (int I = 0; I < 2000; ++I) {
      TSyntaxNode* Child = Root->AddChild(ntIdentifier);
      Child->SetAttribute(anName, u"N" + std::u16string(1, char16_t(u'a' + I % 26)));
      auto Value = std::make_unique<TValuedSyntaxNode>(ntLiteral);
      Value->SetValue(std::u16string(40, char16_t(u'0' + AIndex)));
      Child->AddChild(std::move(Value));
    }
    return Root;
  };
  std::vector<std::unique_ptr<TSyntaxNode>> Trees(4);
  {
    std::vector<std::thread> Workers;
    for (int I = 0; I < 4; ++I)
      Workers.emplace_back([&Trees, &Build, I] { Trees[I] = Build(I); });
    for (std::thread& W : Workers)
      W.join();
  }
  for (int I = 0; I < 4; ++I) {
    ASSERT_EQ(Trees[I]->ChildNodes().size(), 2000u);
    const auto* Value = Trees[I]->ChildNodes()[1999]->ChildNodes()[0]->AsValued();
    ASSERT_NE(Value, nullptr);
    EXPECT_EQ(Value->Value(), std::u16string(40, char16_t(u'0' + I)));
  }
  Trees[0].reset();
  std::thread([&Trees] { Trees[1].reset(); }).join();
  std::unique_ptr<TSyntaxNode> Again = Build(7);
  std::unique_ptr<TSyntaxNode> Copy = Trees[2]->Clone();
  Trees.clear();
  EXPECT_EQ(Copy->ChildNodes()[5]->GetAttribute(anName), u"Nf");
  EXPECT_EQ(Again->ChildNodes()[0]->ChildNodes()[0]->AsValued()->Value(), std::u16string(40, u'7'));
}

// An editor parses its text again and again, each time on a thread of its own,
// and may free the tree on yet another thread: the memory of the trees gone must
// serve the next ones, or the program grows with every parse.
TEST(SyntaxNode, RepeatedParsesOnShortLivedThreadsReuseTheirMemory) {
  auto Build = [] {
    auto Root = std::make_unique<TCompoundSyntaxNode>(ntUnit);
    for (int I = 0; I < 3000; ++I) {
      TSyntaxNode* Child = Root->AddChild(ntIdentifier);
      Child->SetAttribute(anName, u"N");
      Child->AddChild(std::make_unique<TValuedSyntaxNode>(ntLiteral));
    }
    return Root;
  };
  auto Round = [&Build](bool AFreeElsewhere) {
    std::unique_ptr<TSyntaxNode> Tree;
    std::thread([&] {
      Tree = Build();
      if (!AFreeElsewhere) Tree.reset();
    }).join();
    if (AFreeElsewhere) std::thread([&Tree] { Tree.reset(); }).join();
  };
  for (bool FreeElsewhere : {false, true}) {
    SCOPED_TRACE(FreeElsewhere ? "freed on another thread" : "freed where built");
    Round(FreeElsewhere);
    const std::size_t After = NodeBlockChunks();
    for (int I = 0; I < 40; ++I) Round(FreeElsewhere);
    // A round takes a few chunks; forty rounds without reuse would take forty times that.
    EXPECT_LE(NodeBlockChunks(), After + 8);
  }
}

TEST(SyntaxTreeException, OwnsThePartialTreeAndStaysCopyable) {
  auto tree = std::make_unique<TSyntaxNode>(ntUnit);
  tree->AddChild(ntInterface);
  TSyntaxNode* raw = tree.get();
  try {
    throw ESyntaxTreeException(4, 12, u"'End' expected found 'é'", std::move(tree));
  } catch (const ESyntaxTreeException& e) {
    ESyntaxTreeException copy = e;  // both hold the one tree; it is freed once
    EXPECT_EQ(copy.SyntaxTree(), raw);
    EXPECT_EQ(e.SyntaxTree(), raw);
    EXPECT_EQ(raw->FindNode(ntInterface)->ParentNode(), raw);
    EXPECT_EQ(copy.Line(), 4);
    EXPECT_EQ(copy.Col(), 12);
    EXPECT_EQ(copy.Message(), u"'End' expected found 'é'");
    EXPECT_STREQ(copy.what(), "'End' expected found '\xC3\xA9'");
  }
  // Caught as a plain parse error and copied as one: the tree still goes
  // with the thrown object.
  try {
    throw ESyntaxTreeException(1, 2, u"m", std::make_unique<TSyntaxNode>(ntUnit));
  } catch (const EParserException& e) {
    EParserException plain = e;
    EXPECT_EQ(plain.Line(), 1);
    EXPECT_EQ(plain.Col(), 2);
  }
}
