// A parse error that carries the syntax tree built up to the error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pascal/ParserException.h"
#include "pascal/SyntaxNode.h"

namespace iw {

class ESyntaxTreeException : public EParserException {
 public:
  ESyntaxTreeException(std::int32_t ALine, std::int32_t ACol, const std::u16string& AMessage,
                       std::unique_ptr<TSyntaxNode> ASyntaxTree)
      : EParserException(ALine, ACol, AMessage), FSyntaxTree(std::move(ASyntaxTree)) {}

  // The partial tree; lives as long as the exception (or its last copy).
  TSyntaxNode* SyntaxTree() const { return FSyntaxTree.get(); }

 private:
  // Shared, not unique: an exception object must stay copyable, and the
  // copies the runtime makes while throwing must not free the tree twice.
  std::shared_ptr<TSyntaxNode> FSyntaxTree;
};

}  // namespace iw
