// The stack of open nodes; see NodeStack.h.
#include "pascal/NodeStack.h"

#include "pascal/ParserException.h"

namespace iw {

// Reads the lexer's position anew on every call, so a node is stamped with wherever the parser
// stands at that moment; before any text or inside included text this gives (-1, -1).
void TNodeStack::SetPosition(TSyntaxNode& ANode) const {
  TNodePosition position = FParser->CurrentNodePosition();
  ANode.SetLine(position.Line);
  ANode.SetCol(position.Col);
}

// The node joins the stack first and is stamped after, and it stays owned by whoever holds it;
// popping it later frees nothing.
TSyntaxNode* TNodeStack::Push(TSyntaxNode& ANode, bool ASetPositionAttributes) {
  FStack.push_back(&ANode);
  if (ASetPositionAttributes) SetPosition(ANode);
  return &ANode;
}

TSyntaxNode* TNodeStack::Push(TSyntaxNodeType ATyp, bool ASetPositionAttributes) {
  // The child is made unstamped so that Push stamps it once, at the same position.
  TSyntaxNode* node = AddChild(ATyp, false);
  return Push(*node, ASetPositionAttributes);
}

TCompoundSyntaxNode* TNodeStack::PushCompoundSyntaxNode(TSyntaxNodeType ATyp) {
  TSyntaxNode* top = Peek();
  auto* node = static_cast<TCompoundSyntaxNode*>(top->AddChild(std::make_unique<TCompoundSyntaxNode>(ATyp)));
  Push(*node, true);
  return node;
}

TValuedSyntaxNode* TNodeStack::PushValuedNode(TSyntaxNodeType ATyp, std::u16string AValue) {
  TSyntaxNode* top = Peek();
  auto* node = static_cast<TValuedSyntaxNode*>(top->AddChild(std::make_unique<TValuedSyntaxNode>(ATyp)));
  Push(*node, true);
  node->SetValue(std::move(AValue));
  return node;
}

TSyntaxNode* TNodeStack::AddChild(TSyntaxNodeType ATyp, bool ASetPositionAttributes) {
  TSyntaxNode* node = Peek()->AddChild(ATyp);
  if (ASetPositionAttributes) SetPosition(*node);
  return node;
}

TSyntaxNode* TNodeStack::AddChild(std::unique_ptr<TSyntaxNode> ANode) {
  return Peek()->AddChild(std::move(ANode));
}

TValuedSyntaxNode* TNodeStack::AddValuedChild(TSyntaxNodeType ATyp, std::u16string AValue) {
  TSyntaxNode* top = Peek();
  auto* node = static_cast<TValuedSyntaxNode*>(top->AddChild(std::make_unique<TValuedSyntaxNode>(ATyp)));
  // Unlike AddChild, which takes a flag, this always stamps the new node.
  SetPosition(*node);
  node->SetValue(std::move(AValue));
  return node;
}

TSyntaxNode* TNodeStack::Pop() {
  // The node leaves the stack but stays in the tree under its parent.
  TSyntaxNode* top = Peek();
  FStack.pop_back();
  return top;
}

TSyntaxNode* TNodeStack::Peek() const {
  // This check is what makes Pop and every creating operation throw on an empty stack instead of
  // reading past the vector.
  if (FStack.empty()) throw EListError();
  return FStack.back();
}

}  // namespace iw
