// Exceptions of the syntax tree: a parse error with its position, and the
// list error of an unbalanced stack operation.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace iw {

// A parse error at a 1-based line and column (-1 where the lexer gives no
// position). Message() is the error text alone, in UTF-16; what() holds the
// same text in UTF-8.
class EParserException : public std::runtime_error {
 public:
  EParserException(std::int32_t ALine, std::int32_t ACol, const std::u16string& AMessage);

  std::int32_t Line() const { return FLine; }
  std::int32_t Col() const { return FCol; }
  const std::u16string& Message() const { return FMessage; }

 private:
  std::int32_t FLine;
  std::int32_t FCol;
  std::u16string FMessage;
};

// Pop or peek on an empty stack, or an operator short of operands.
class EListError : public std::runtime_error {
 public:
  EListError() : std::runtime_error(kUnbalancedMessage) {}
  static constexpr const char* kUnbalancedMessage = "Unbalanced stack or queue operation";
};

}  // namespace iw
