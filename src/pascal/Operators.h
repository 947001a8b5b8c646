// The operator table: priority, arity and associativity of the 30 node types
// that act as operators when an expression's flat node run becomes a tree.
#pragma once

#include <cstdint>

#include "pascal/SyntaxNodeType.h"

namespace iw {

enum TOperatorKind : std::uint8_t { okUnary, okBinary };
// A unary atLeft operator is postfix (follows its operand), a unary atRight
// operator prefix.
enum TOperatorAssocType : std::uint8_t { atLeft, atRight };

struct TOperatorInfo {
  TSyntaxNodeType Typ;
  std::uint8_t Priority;  // a smaller number binds tighter
  TOperatorKind Kind;
  TOperatorAssocType AssocType;
};

class TOperators {
 public:
  static bool IsOpName(TSyntaxNodeType ATyp);
  // Throws std::out_of_range for a type that IsOpName refuses.
  static const TOperatorInfo& GetItem(TSyntaxNodeType ATyp);
};

}  // namespace iw
