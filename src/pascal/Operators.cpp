// The operator table; see Operators.h.
#include "pascal/Operators.h"

#include <array>
#include <stdexcept>

namespace iw {
namespace {

constexpr TOperatorInfo kOperatorRows[] = {
    {ntAddr, 1, okUnary, atRight},
    {ntDeref, 1, okUnary, atLeft},
    {ntGeneric, 1, okBinary, atRight},
    {ntIndexed, 1, okUnary, atLeft},
    {ntDot, 2, okBinary, atRight},
    {ntCall, 3, okBinary, atRight},
    // Free Pascal's "**": tighter than a sign before it (-a ** b is -(a ** b)),
    // and a ** b ** c is (a ** b) ** c, as the compiler groups them.
    {ntPower, 4, okBinary, atLeft},
    {ntUnaryMinus, 5, okUnary, atRight},
    {ntNot, 6, okUnary, atRight},
    {ntMul, 7, okBinary, atRight},
    {ntFDiv, 7, okBinary, atRight},
    {ntDiv, 7, okBinary, atRight},
    {ntMod, 7, okBinary, atRight},
    {ntAnd, 7, okBinary, atRight},
    {ntShl, 7, okBinary, atRight},
    {ntShr, 7, okBinary, atRight},
    {ntAs, 7, okBinary, atRight},
    {ntSymmetricDifference, 7, okBinary, atRight},
    {ntAdd, 8, okBinary, atRight},
    {ntSub, 8, okBinary, atRight},
    {ntOr, 8, okBinary, atRight},
    {ntXor, 8, okBinary, atRight},
    {ntEqual, 9, okBinary, atRight},
    {ntNotEqual, 9, okBinary, atRight},
    {ntLower, 9, okBinary, atRight},
    {ntGreater, 9, okBinary, atRight},
    {ntLowerEqual, 9, okBinary, atRight},
    {ntGreaterEqual, 9, okBinary, atRight},
    {ntIn, 9, okBinary, atRight},
    {ntIs, 9, okBinary, atRight},
};
static_assert(std::size(kOperatorRows) == 30);

// Indexed by node type: lookups are on the hot path of expression building.
struct TOperatorMap {
  std::array<const TOperatorInfo*, kSyntaxNodeTypeCount> ByType{};
  constexpr TOperatorMap() {
    for (const TOperatorInfo& row : kOperatorRows) ByType[row.Typ] = &row;
  }
};
constexpr TOperatorMap kOperatorMap;

}  // namespace

bool TOperators::IsOpName(TSyntaxNodeType ATyp) {
  return ATyp < kSyntaxNodeTypeCount && kOperatorMap.ByType[ATyp] != nullptr;
}

const TOperatorInfo& TOperators::GetItem(TSyntaxNodeType ATyp) {
  if (!IsOpName(ATyp)) throw std::out_of_range("not an operator node type");
  return *kOperatorMap.ByType[ATyp];
}

}  // namespace iw
