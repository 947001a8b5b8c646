// Syntax tree nodes: a node type, a 1-based position, named attributes and
// owned children. TCompoundSyntaxNode adds the position of the token after the
// construct, TValuedSyntaxNode a text value.
//
// Trees can be as deep as the input nests (and an expression chain nests one
// level per operator), so destroying and cloning walk the tree with an
// explicit stack: no operation here recurses per tree level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "pascal/SyntaxNodeType.h"

namespace iw {

class TSyntaxNode;
class TCompoundSyntaxNode;
class TValuedSyntaxNode;

// Blocks for nodes and for their child and attribute lists, from a pool per
// thread (see SyntaxNode.cpp); a block may be freed on any thread.
void* AllocateNodeBlock(std::size_t ABytes);
void FreeNodeBlock(void* APtr, std::size_t ABytes) noexcept;
// How many chunks the pool has cut blocks from in all (memory it holds).
std::size_t NodeBlockChunks();

template <class T>
struct TNodePoolAllocator {
  using value_type = T;
  TNodePoolAllocator() noexcept = default;
  template <class U>
  TNodePoolAllocator(const TNodePoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t ACount) {
    if (ACount > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateNodeBlock(ACount * sizeof(T)));
  }
  void deallocate(T* APtr, std::size_t ACount) noexcept { FreeNodeBlock(APtr, ACount * sizeof(T)); }
  template <class U>
  bool operator==(const TNodePoolAllocator<U>&) const noexcept { return true; }
};

using TSyntaxNodeList =
    std::vector<std::unique_ptr<TSyntaxNode>, TNodePoolAllocator<std::unique_ptr<TSyntaxNode>>>;

struct TSyntaxAttribute {
  TAttributeName Name;
  std::u16string Value;
};
using TSyntaxAttributeList = std::vector<TSyntaxAttribute, TNodePoolAllocator<TSyntaxAttribute>>;

class TSyntaxNode {
 public:
  explicit TSyntaxNode(TSyntaxNodeType ATyp) : TSyntaxNode(ATyp, TNodeClass::Plain) {}
  virtual ~TSyntaxNode();
  TSyntaxNode(const TSyntaxNode&) = delete;
  TSyntaxNode& operator=(const TSyntaxNode&) = delete;

  // Nodes on the heap come from the pool of node blocks.
  static void* operator new(std::size_t ASize);
  static void operator delete(void* APtr, std::size_t ASize) noexcept;

  // A deep copy of the same class: type, position, attributes, value or end
  // position, and copies of the children in order. The copy has no parent.
  std::unique_ptr<TSyntaxNode> Clone() const;

  // Appends ANode (which must not have a parent) and becomes its parent.
  TSyntaxNode* AddChild(std::unique_ptr<TSyntaxNode> ANode);
  // Appends a new plain node of that type.
  TSyntaxNode* AddChild(TSyntaxNodeType ATyp);
  // Removes the first occurrence of ANode from the children and frees it;
  // nothing when it is not a child.
  void DeleteChild(const TSyntaxNode* ANode);
  // Takes every child out, in order, without freeing them; they lose their parent.
  TSyntaxNodeList ExtractChildNodes();
  // The first direct child of that type, or nullptr.
  TSyntaxNode* FindNode(TSyntaxNodeType ATyp) const;

  // Attributes are kept ordered by name, at most one value per name.
  const std::u16string& GetAttribute(TAttributeName AName) const;  // empty when absent
  void SetAttribute(TAttributeName AName, std::u16string AValue);
  bool HasAttribute(TAttributeName AName) const;
  const TSyntaxAttributeList& Attributes() const { return FAttributes; }
  bool HasAttributes() const { return !FAttributes.empty(); }

  const TSyntaxNodeList& ChildNodes() const { return FChildNodes; }
  bool HasChildren() const { return !FChildNodes.empty(); }

  TSyntaxNodeType Typ() const { return FTyp; }
  TSyntaxNode* ParentNode() const { return FParentNode; }
  std::int32_t Col() const { return FCol; }
  void SetCol(std::int32_t ACol) { FCol = ACol; }
  std::int32_t Line() const { return FLine; }
  void SetLine(std::int32_t ALine) { FLine = ALine; }

  // The node as its subclass, or nullptr when it is of another class.
  TCompoundSyntaxNode* AsCompound();
  const TCompoundSyntaxNode* AsCompound() const;
  TValuedSyntaxNode* AsValued();
  const TValuedSyntaxNode* AsValued() const;

 protected:
  enum class TNodeClass : std::uint8_t { Plain, Compound, Valued };
  TSyntaxNode(TSyntaxNodeType ATyp, TNodeClass AClass) : FTyp(ATyp), FClass(AClass) {}
  // A copy of this node alone: class, type, position, attributes and the
  // subclass's own fields; no children, no parent.
  virtual std::unique_ptr<TSyntaxNode> CloneShallow() const;
  void CopyBaseFields(TSyntaxNode& ACopy) const;

 private:
  std::int32_t FCol = 0;
  std::int32_t FLine = 0;
  TSyntaxAttributeList FAttributes;
  TSyntaxNodeList FChildNodes;
  TSyntaxNodeType FTyp;
  TNodeClass FClass;
  TSyntaxNode* FParentNode = nullptr;
};

class TCompoundSyntaxNode : public TSyntaxNode {
 public:
  explicit TCompoundSyntaxNode(TSyntaxNodeType ATyp) : TSyntaxNode(ATyp, TNodeClass::Compound) {}

  std::int32_t EndCol() const { return FEndCol; }
  void SetEndCol(std::int32_t AEndCol) { FEndCol = AEndCol; }
  std::int32_t EndLine() const { return FEndLine; }
  void SetEndLine(std::int32_t AEndLine) { FEndLine = AEndLine; }

 protected:
  std::unique_ptr<TSyntaxNode> CloneShallow() const override;

 private:
  std::int32_t FEndCol = 0;
  std::int32_t FEndLine = 0;
};

class TValuedSyntaxNode : public TSyntaxNode {
 public:
  explicit TValuedSyntaxNode(TSyntaxNodeType ATyp) : TSyntaxNode(ATyp, TNodeClass::Valued) {}

  const std::u16string& Value() const { return FValue; }
  void SetValue(std::u16string AValue) { FValue = std::move(AValue); }

 protected:
  std::unique_ptr<TSyntaxNode> CloneShallow() const override;

 private:
  std::u16string FValue;
};

inline TCompoundSyntaxNode* TSyntaxNode::AsCompound() {
  return FClass == TNodeClass::Compound ? static_cast<TCompoundSyntaxNode*>(this) : nullptr;
}
inline const TCompoundSyntaxNode* TSyntaxNode::AsCompound() const {
  return FClass == TNodeClass::Compound ? static_cast<const TCompoundSyntaxNode*>(this) : nullptr;
}
inline TValuedSyntaxNode* TSyntaxNode::AsValued() {
  return FClass == TNodeClass::Valued ? static_cast<TValuedSyntaxNode*>(this) : nullptr;
}
inline const TValuedSyntaxNode* TSyntaxNode::AsValued() const {
  return FClass == TNodeClass::Valued ? static_cast<const TValuedSyntaxNode*>(this) : nullptr;
}

}  // namespace iw
