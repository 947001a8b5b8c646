// The stack of open nodes while a syntax tree is built.
//
// The stack holds references only: a pushed node belongs to its parent in the
// tree (or, for the root and temporary nodes, to whoever created it). Every
// creating operation appends the new node as the last child of the top node
// and can stamp it with the parser's current token position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pascal/SyntaxNode.h"

namespace iw {

// A 1-based token position; (-1, -1) where the lexer has none (no text yet,
// or inside included text).
struct TNodePosition {
  std::int32_t Line = -1;
  std::int32_t Col = -1;
};

// What the stack needs of the parser: where its lexer stands.
class INodePositionSource {
 public:
  virtual TNodePosition CurrentNodePosition() const = 0;

 protected:
  ~INodePositionSource() = default;
};

class TNodeStack {
 public:
  explicit TNodeStack(const INodePositionSource& AParser) : FParser(&AParser) {}
  TNodeStack(const TNodeStack&) = delete;
  TNodeStack& operator=(const TNodeStack&) = delete;

  // Pushes ANode without attaching it anywhere.
  TSyntaxNode* Push(TSyntaxNode& ANode, bool ASetPositionAttributes);
  // Creates a plain node as the last child of the top node and pushes it.
  TSyntaxNode* Push(TSyntaxNodeType ATyp, bool ASetPositionAttributes);
  // As Push, always positioned; the end position is set when its rule closes.
  TCompoundSyntaxNode* PushCompoundSyntaxNode(TSyntaxNodeType ATyp);
  TValuedSyntaxNode* PushValuedNode(TSyntaxNodeType ATyp, std::u16string AValue);

  // Create (or take) a child of the top node without pushing it.
  TSyntaxNode* AddChild(TSyntaxNodeType ATyp, bool ASetPositionAttributes);
  TSyntaxNode* AddChild(std::unique_ptr<TSyntaxNode> ANode);
  TValuedSyntaxNode* AddValuedChild(TSyntaxNodeType ATyp, std::u16string AValue);

  // Pop and Peek throw EListError on an empty stack; as every creating
  // operation looks at the top first, they throw before allocating anything.
  TSyntaxNode* Pop();
  TSyntaxNode* Peek() const;
  void Clear() { FStack.clear(); }
  std::size_t Count() const { return FStack.size(); }

 private:
  void SetPosition(TSyntaxNode& ANode) const;

  const INodePositionSource* FParser;
  std::vector<TSyntaxNode*> FStack;
};

}  // namespace iw
