// Syntax tree nodes; see SyntaxNode.h.
#include "pascal/SyntaxNode.h"

#include <algorithm>
#include <cassert>
#include <mutex>
#include <tuple>
#include <vector>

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
// class and cuts new blocks from large chunks. Blocks move between threads through
// one shared depot, in batches, so that memory is reused whichever thread frees it:
// - a thread that ends (a parse often runs on a thread of its own) hands its free
//   blocks and the rest of its chunk to the depot;
// - a thread that frees more than it keeps (trees others built) hands each further
//   batch to the depot;
// - a thread whose lists are empty takes a batch from the depot before it cuts a
//   new chunk.
// Every step is constant time: batches move whole, never walked. The memory kept is
// therefore about the most that the live trees ever took at once, however many
// threads came and went. Chunks are never given back: they stay listed (reachable)
// for the life of the process, as nodes may be freed by any thread at any time,
// static destructors and thread exits included.
constexpr std::size_t kGranule = 16;
constexpr std::size_t kPooledClasses = 8;  // blocks of up to 128 bytes
constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kBatch = 1024;           // blocks handed to the depot at once
constexpr std::size_t kKeepMost = 8 * kBatch;  // free blocks a thread keeps for itself

struct TFreeBlock {
  TFreeBlock* Next;
};

#if defined(IW_POISON_FREE_NODES)
// Free blocks are poisoned, so that a use after free is still reported.
void Poison(void* APtr, std::size_t ASize) { ASAN_POISON_MEMORY_REGION(APtr, ASize); }
void Unpoison(void* APtr, std::size_t ASize) { ASAN_UNPOISON_MEMORY_REGION(APtr, ASize); }
#else
void Poison(void*, std::size_t) {}
void Unpoison(void*, std::size_t) {}
#endif

// The link of a free (poisoned) block.
TFreeBlock* NextOf(TFreeBlock* ABlock) {
  Unpoison(ABlock, sizeof(TFreeBlock));
  TFreeBlock* next = ABlock->Next;
  Poison(ABlock, sizeof(TFreeBlock));
  return next;
}

void SetNext(TFreeBlock* ABlock, TFreeBlock* ANext) {
  Unpoison(ABlock, sizeof(TFreeBlock));
  ABlock->Next = ANext;
  Poison(ABlock, sizeof(TFreeBlock));
}

// A singly linked list of free blocks of one class, with its length.
struct TFreeList {
  TFreeBlock* Head = nullptr;
  std::size_t Count = 0;

  void Push(TFreeBlock* ABlock) {
    SetNext(ABlock, Head);
    Head = ABlock;
    ++Count;
  }
  TFreeBlock* Pop() {
    TFreeBlock* block = Head;
    Head = NextOf(block);
    --Count;
    return block;
  }
};

// What every thread shares: batches of free blocks handed over, blocks freed by
// ending threads, and the unused rest of the chunks of threads that ended. Never
// destroyed (threads may end after static destruction).
struct TDepot {
  std::mutex Lock;
  std::vector<TFreeList> Batches[kPooledClasses];
  TFreeList Loose[kPooledClasses];
  std::vector<std::pair<char*, char*>> Rests;
  std::vector<char*> Chunks;
};

TDepot& Depot() {
  static auto* depot = new TDepot();
  return *depot;
}

// A thread's own lists and the chunk it cuts from. Trivially destructible, so it
// stays usable after the thread's guard below has run (a node freed later by a
// thread_local destructor of another unit): a retired pool sends every block
// straight to the depot.
struct TNodePool {
  TFreeList Free[kPooledClasses];   // kept for this thread, at most kKeepMost
  TFreeList Spill[kPooledClasses];  // the batch being gathered for the depot
  char* Cur = nullptr;
  char* End = nullptr;
  bool Guarded = false;
  bool Retired = false;
};

thread_local TNodePool GNodePool;

void HandOver(TDepot& ADepot, std::size_t AClass, TFreeList& AList) {
  if (AList.Head) ADepot.Batches[AClass].push_back(AList);
  AList = {};
}

// Hands the thread's pool to the depot when the thread ends.
struct TPoolGuard {
  ~TPoolGuard() {
    TNodePool& pool = GNodePool;
    TDepot& depot = Depot();
    std::lock_guard<std::mutex> guard(depot.Lock);
    for (std::size_t c = 0; c < kPooledClasses; ++c) {
      HandOver(depot, c, pool.Free[c]);
      HandOver(depot, c, pool.Spill[c]);
    }
    if (pool.Cur != pool.End) depot.Rests.emplace_back(pool.Cur, pool.End);
    pool.Cur = pool.End = nullptr;
    pool.Retired = true;
  }
};

void Guard(TNodePool& APool) {
  if (APool.Guarded) return;
  APool.Guarded = true;
  static thread_local TPoolGuard guard;
  (void)guard;
}

// Cuts what is left of the pool's chunk into blocks of the smallest class, so that
// nothing of it is lost when a larger block does not fit.
void KeepRest(TNodePool& APool) {
  while (static_cast<std::size_t>(APool.End - APool.Cur) >= kGranule) {
    APool.Free[0].Push(reinterpret_cast<TFreeBlock*>(APool.Cur));
    APool.Cur += kGranule;
  }
}

// Refills the pool for a block of class AClass (0-based): a batch of free blocks
// from the depot, else the rest of an ended thread's chunk, else a new chunk.
void Refill(TNodePool& APool, std::size_t AClass) {
  Guard(APool);
  TDepot& depot = Depot();
  std::lock_guard<std::mutex> guard(depot.Lock);
  if (!depot.Batches[AClass].empty()) {
    APool.Free[AClass] = depot.Batches[AClass].back();
    depot.Batches[AClass].pop_back();
    return;
  }
  if (depot.Loose[AClass].Head) {
    APool.Free[AClass] = depot.Loose[AClass];
    depot.Loose[AClass] = {};
    return;
  }
  const std::size_t bytes = (AClass + 1) * kGranule;
  KeepRest(APool);
  while (!depot.Rests.empty()) {
    std::tie(APool.Cur, APool.End) = depot.Rests.back();
    depot.Rests.pop_back();
    if (static_cast<std::size_t>(APool.End - APool.Cur) >= bytes) return;
    KeepRest(APool);
  }
  char* chunk = static_cast<char*>(::operator new(kChunkBytes));
  depot.Chunks.push_back(chunk);
  Poison(chunk, kChunkBytes);
  APool.Cur = chunk;
  APool.End = chunk + kChunkBytes;
}

}  // namespace

void* AllocateNodeBlock(std::size_t ABytes) {
  const std::size_t Class = (ABytes + kGranule - 1) / kGranule;
  if (Class == 0 || Class > kPooledClasses) return ::operator new(ABytes);
  const std::size_t Bytes = Class * kGranule;
  TNodePool& Pool = GNodePool;
  if (Pool.Retired) return ::operator new(Bytes);  // the thread is ending: one block, unpooled
  TFreeList* List = &Pool.Free[Class - 1];
  if (!List->Head && Pool.Spill[Class - 1].Head) List = &Pool.Spill[Class - 1];
  if (!List->Head && static_cast<std::size_t>(Pool.End - Pool.Cur) < Bytes) {
    Refill(Pool, Class - 1);
    List = &Pool.Free[Class - 1];
  }
  if (List->Head) {
    TFreeBlock* Block = List->Pop();
    Unpoison(Block, Bytes);
    return Block;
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
  auto* Block = static_cast<TFreeBlock*>(APtr);
  Poison(Block, Class * kGranule);
  TNodePool& Pool = GNodePool;
  if (Pool.Retired) {
    TDepot& depot = Depot();
    std::lock_guard<std::mutex> guard(depot.Lock);
    depot.Loose[Class - 1].Push(Block);
    return;
  }
  TFreeList& Own = Pool.Free[Class - 1];
  if (Own.Count < kKeepMost) {
    Own.Push(Block);
    Guard(Pool);
    return;
  }
  TFreeList& Spill = Pool.Spill[Class - 1];
  Spill.Push(Block);
  if (Spill.Count >= kBatch) {
    TDepot& depot = Depot();
    std::lock_guard<std::mutex> guard(depot.Lock);
    HandOver(depot, Class - 1, Spill);
  }
}

std::size_t NodeBlockChunks() {
  TDepot& depot = Depot();
  std::lock_guard<std::mutex> guard(depot.Lock);
  return depot.Chunks.size();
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
