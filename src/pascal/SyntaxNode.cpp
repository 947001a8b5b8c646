// Syntax tree nodes; see SyntaxNode.h.
#include "pascal/SyntaxNode.h"

#include <algorithm>
#include <cassert>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define IW_POISON_FREE_NODES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IW_POISON_FREE_NODES 1
#endif
#endif
#if defined(IW_POISON_FREE_NODES)
#include <sanitizer/asan_interface.h>
#endif
#include <utility>

namespace iw {
namespace {

const std::u16string kNoAttribute;

// A parse makes and frees nodes and their child and attribute lists by the hundred
// thousand, nearly all small and of a few sizes, and the general allocator costs
// more per node than building it. Each thread keeps freed blocks on a list per size
// class and cuts new blocks from large chunks. A block freed on another thread than made it serves
// that thread next. Chunks are never given back: they stay listed here (so that they
// remain reachable) for the life of the process, as nodes may be freed by any
// thread at any time, static destructors and thread exits included; the memory
// kept is the most the nodes of each thread ever took at once.
constexpr std::size_t kGranule = 16;
constexpr std::size_t kPooledClasses = 8;  // blocks of up to 128 bytes
constexpr std::size_t kChunkBytes = 64 * 1024;

struct TFreeBlock {
  TFreeBlock* Next;
};

struct TNodePool {
  TFreeBlock* Free[kPooledClasses] = {};
  char* Cur = nullptr;
  char* End = nullptr;
};

thread_local TNodePool GNodePool;

char* NewChunk() {
  static std::mutex Lock;
  static auto* Chunks = new std::vector<char*>();  // never freed, see above
  char* Chunk = static_cast<char*>(::operator new(kChunkBytes));
  std::lock_guard<std::mutex> Guard(Lock);
  Chunks->push_back(Chunk);
  return Chunk;
}

#if defined(IW_POISON_FREE_NODES)
// Free blocks are poisoned, so that a use after free is still reported.
void Poison(void* APtr, std::size_t ASize) { ASAN_POISON_MEMORY_REGION(APtr, ASize); }
void Unpoison(void* APtr, std::size_t ASize) { ASAN_UNPOISON_MEMORY_REGION(APtr, ASize); }
#else
void Poison(void*, std::size_t) {}
void Unpoison(void*, std::size_t) {}
#endif

}  // namespace

void* AllocateNodeBlock(std::size_t ABytes) {
  const std::size_t Class = (ABytes + kGranule - 1) / kGranule;
  if (Class == 0 || Class > kPooledClasses) return ::operator new(ABytes);
  const std::size_t Bytes = Class * kGranule;
  TNodePool& Pool = GNodePool;
  if (TFreeBlock* Block = Pool.Free[Class - 1]) {
    Unpoison(Block, Bytes);
    Pool.Free[Class - 1] = Block->Next;
    return Block;
  }
  if (static_cast<std::size_t>(Pool.End - Pool.Cur) < Bytes) {
    Pool.Cur = NewChunk();
    Pool.End = Pool.Cur + kChunkBytes;
    Poison(Pool.Cur, kChunkBytes);
  }
  void* Block = Pool.Cur;
  Pool.Cur += Bytes;
  Unpoison(Block, Bytes);
  return Block;
}

void FreeNodeBlock(void* APtr, std::size_t ABytes) noexcept {
  if (!APtr) return;
  const std::size_t Class = (ABytes + kGranule - 1) / kGranule;
  if (Class == 0 || Class > kPooledClasses) {
    ::operator delete(APtr);
    return;
  }
  TNodePool& Pool = GNodePool;
  auto* Block = static_cast<TFreeBlock*>(APtr);
  Block->Next = Pool.Free[Class - 1];
  Pool.Free[Class - 1] = Block;
  Poison(Block, Class * kGranule);
}

void* TSyntaxNode::operator new(std::size_t ASize) { return AllocateNodeBlock(ASize); }

void TSyntaxNode::operator delete(void* APtr, std::size_t ASize) noexcept { FreeNodeBlock(APtr, ASize); }

// Frees the subtree without recursion and without a work list: walk down the
// last children to a leaf, free it from its parent's list, and step back up.
// Every node is freed childless, so its own destructor returns at once.
TSyntaxNode::~TSyntaxNode() {
  TSyntaxNode* node = this;
  while (!FChildNodes.empty()) {
    while (!node->FChildNodes.empty()) node = node->FChildNodes.back().get();
    node = node->FParentNode;
    node->FChildNodes.pop_back();
  }
}

std::unique_ptr<TSyntaxNode> TSyntaxNode::Clone() const {
  std::unique_ptr<TSyntaxNode> root = CloneShallow();
  std::vector<std::pair<const TSyntaxNode*, TSyntaxNode*>> pending{{this, root.get()}};
  while (!pending.empty()) {
    auto [source, copy] = pending.back();
    pending.pop_back();
    copy->FChildNodes.reserve(source->FChildNodes.size());
    for (const std::unique_ptr<TSyntaxNode>& child : source->FChildNodes) {
      TSyntaxNode* childCopy = copy->AddChild(child->CloneShallow());
      if (child->HasChildren()) pending.emplace_back(child.get(), childCopy);
    }
  }
  return root;
}

std::unique_ptr<TSyntaxNode> TSyntaxNode::CloneShallow() const {
  auto copy = std::make_unique<TSyntaxNode>(FTyp);
  CopyBaseFields(*copy);
  return copy;
}

void TSyntaxNode::CopyBaseFields(TSyntaxNode& ACopy) const {
  ACopy.FCol = FCol;
  ACopy.FLine = FLine;
  ACopy.FAttributes = FAttributes;
}

TSyntaxNode* TSyntaxNode::AddChild(std::unique_ptr<TSyntaxNode> ANode) {
  assert(ANode && "AddChild needs a node");
  if (!ANode) return nullptr;
  assert(!ANode->FParentNode && "a node has one parent");
  ANode->FParentNode = this;
  // Room for four at once: the allocator's smallest block holds that much anyway,
  // and it saves the 1-2-4 regrowth of the common short child list.
  if (FChildNodes.capacity() == 0) FChildNodes.reserve(4);
  FChildNodes.push_back(std::move(ANode));
  return FChildNodes.back().get();
}

TSyntaxNode* TSyntaxNode::AddChild(TSyntaxNodeType ATyp) {
  return AddChild(std::make_unique<TSyntaxNode>(ATyp));
}

void TSyntaxNode::DeleteChild(const TSyntaxNode* ANode) {
  auto found = std::find_if(FChildNodes.begin(), FChildNodes.end(),
                            [ANode](const std::unique_ptr<TSyntaxNode>& c) { return c.get() == ANode; });
  if (found != FChildNodes.end()) FChildNodes.erase(found);
}

TSyntaxNodeList TSyntaxNode::ExtractChildNodes() {
  TSyntaxNodeList children = std::move(FChildNodes);
  FChildNodes.clear();
  for (std::unique_ptr<TSyntaxNode>& child : children) child->FParentNode = nullptr;
  return children;
}

TSyntaxNode* TSyntaxNode::FindNode(TSyntaxNodeType ATyp) const {
  for (const std::unique_ptr<TSyntaxNode>& child : FChildNodes)
    if (child->FTyp == ATyp) return child.get();
  return nullptr;
}

const std::u16string& TSyntaxNode::GetAttribute(TAttributeName AName) const {
  for (const TSyntaxAttribute& a : FAttributes)
    if (a.Name == AName) return a.Value;
  return kNoAttribute;
}

void TSyntaxNode::SetAttribute(TAttributeName AName, std::u16string AValue) {
  auto at = std::find_if(FAttributes.begin(), FAttributes.end(),
                         [AName](const TSyntaxAttribute& a) { return a.Name >= AName; });
  if (at != FAttributes.end() && at->Name == AName) {
    at->Value = std::move(AValue);
    return;
  }
  // Most nodes with attributes have one or two (a name and a kind, a value and a
  // type): room for two at once saves the regrowth.
  if (FAttributes.capacity() == 0) {
    FAttributes.reserve(2);
    at = FAttributes.begin();
  }
  FAttributes.insert(at, TSyntaxAttribute{AName, std::move(AValue)});
}

bool TSyntaxNode::HasAttribute(TAttributeName AName) const {
  return std::any_of(FAttributes.begin(), FAttributes.end(),
                     [AName](const TSyntaxAttribute& a) { return a.Name == AName; });
}

std::unique_ptr<TSyntaxNode> TCompoundSyntaxNode::CloneShallow() const {
  auto copy = std::make_unique<TCompoundSyntaxNode>(Typ());
  CopyBaseFields(*copy);
  copy->FEndCol = FEndCol;
  copy->FEndLine = FEndLine;
  return copy;
}

std::unique_ptr<TSyntaxNode> TValuedSyntaxNode::CloneShallow() const {
  auto copy = std::make_unique<TValuedSyntaxNode>(Typ());
  CopyBaseFields(*copy);
  copy->FValue = FValue;
  return copy;
}

}  // namespace iw
