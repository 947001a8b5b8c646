// Grammar: expressions, designators, string constants, anonymous routines, attributes.
#include "SimplePasPar.h"

namespace iw::pascal {

namespace {

// The operators that continue Expression's chain. CRelOpsAccepted, which RelOperator checks, is
// the same set plus as.
constexpr TTokenSet CRelOps = {ptEqual, ptGreater,    ptGreaterEqual, ptIn,      ptIs,
                               ptLower, ptLowerEqual, ptNotEqual};
constexpr TTokenSet CRelOpsAccepted = {ptAs,    ptEqual, ptGreater,    ptGreaterEqual, ptIn,
                                       ptIs,    ptLower, ptLowerEqual, ptNotEqual};
// The operators that continue AdditiveExpr's loop.
constexpr TTokenSet CAddOps = {ptPlus, ptMinus, ptOr, ptXor};
// The single-token operators that continue MultiplicativeExpr's loop; the two-token signs are
// found by SignPairAt.
constexpr TTokenSet CMulOps = {ptStar, ptSlash, ptDiv, ptMod, ptAnd, ptShl, ptShr};
// The tokens that may start a string expression. The part set below adds the string keyword, which
// may appear only after the first part.
constexpr TTokenSet CCharStringStarts = {ptAsciiChar, ptIdentifier, ptRoundOpen, ptStringConst};
constexpr TTokenSet CCharStringParts = {ptAsciiChar, ptIdentifier, ptRoundOpen, ptString,
                                        ptStringConst};
// Hint words after a constant's value; they end a string expression.
constexpr TTokenSet CHintWords = {ptDeprecated, ptExperimental, ptLibrary, ptPlatform};

} // namespace

// --- expression levels -----------------------------------------------------------------

void TpqSimplePasPar::Expression() {
  // OperandStart and ExpectOperand bracket each operand in the chain. A ":" inside round brackets
  // begins format specifiers, «Write(X:8:2)», which end the expression with no relational part.
  TNestingGuard Guard(*this);
  int Start = OperandStart();
  AdditiveExpr();
  // IsInRound depends on FInRound, the bracket depth that OpenRound and CloseRound keep.
  if (TokenID() == ptColon && IsInRound()) {
    while (TokenID() == ptColon) {
      Consume();
      FormatSpecifier();
    }
    return;
  }
  int Last = -1;
  while (CRelOps.Contains(TokenID()) && Progressed(Last)) {
    ExpectOperand(Start);
    RelOperator();
    Start = OperandStart();
    AdditiveExpr();
    ExpectOperand(Start);
  }
}

void TpqSimplePasPar::FormatSpecifier() { AdditiveExpr(); }

void TpqSimplePasPar::AdditiveExpr() {
  // Operands are joined by + - or xor. A single trailing as then takes a type reference: «X + Y as
  // TFoo».
  int Start = OperandStart();
  MultiplicativeExpr();
  while (CAddOps.Contains(TokenID())) {
    ExpectOperand(Start);
    AddOperator();
    Start = OperandStart();
    MultiplicativeExpr();
    ExpectOperand(Start);
  }
  if (TokenID() == ptAs) {
    ExpectOperand(Start);
    AsOperator();
    Start = OperandStart();
    TypeReference();
    ExpectOperand(Start);
  }
}

void TpqSimplePasPar::MultiplicativeExpr() {
  // Besides single-token operators, the loop continues at the paired signs «<<», «>>», «**» and
  // «><».
  int Start = OperandStart();
  Factor();
  while (CMulOps.Contains(TokenID()) || SignPairAt() != TSignPair::None) {
    ExpectOperand(Start);
    MulOperator();
    Start = OperandStart();
    Factor();
    ExpectOperand(Start);
  }
}

// The operand of a prefix operator.
void TpqSimplePasPar::PrefixOperand() {
  int Start = OperandStart();
  Factor();
  ExpectOperand(Start);
}

void TpqSimplePasPar::ConstExpr() { AdditiveExpr(); }

void TpqSimplePasPar::RelOperator() {
  if (CRelOpsAccepted.Contains(TokenID()))
    Consume();
  else
    SynError(InvalidRelativeOperator);
}

void TpqSimplePasPar::AddOperator() {
  if (CAddOps.Contains(TokenID()))
    Consume();
  else
    SynError(InvalidAdditiveOperator);
}

void TpqSimplePasPar::MulOperator() {
  // A paired sign consumes both of its tokens.
  if (SignPairAt() != TSignPair::None) {
    Consume();
    Consume();
  } else if (CMulOps.Contains(TokenID())) {
    Consume();
  } else {
    SynError(InvalidMultiplicativeOperator);
  }
}

// This returns None unless the current token is "<", ">" or "*". A pair is reported only when the
// ahead token's TokenPos is exactly one past the current one. For «a << 3», "<" followed by "<" at
// the next position gives Shl. «><» gives SymmetricDifference.
TpqSimplePasPar::TSignPair TpqSimplePasPar::SignPairAt() {
  const TptTokenKind First = TokenID();
  if (First != ptLower && First != ptGreater && First != ptStar)
    return TSignPair::None;
  const TptTokenKind Second = AheadTokenID();
  if (FLexer->AheadLex().TokenPos() != FLexer->TokenPos() + 1)
    return TSignPair::None;
  if (First == ptLower && Second == ptLower)
    return TSignPair::Shl;
  if (First == ptGreater && Second == ptGreater)
    return TSignPair::Shr;
  if (First == ptStar && Second == ptStar)
    return TSignPair::Power;
  if (First == ptGreater && Second == ptLower)
    return TSignPair::SymmetricDifference;
  return TSignPair::None;
}

void TpqSimplePasPar::AsOperator() { ExpectToken(ptAs); }

void TpqSimplePasPar::Factor() {
  TNestingGuard Guard(*this);
  // The first operand is read by token kind. Then a trailing "^" is taken, a "(" or "[" starts
  // another Factor, and each "." continues with a further Factor.
  switch (TokenID()) {
  case ptAddressOp:
  case ptDoubleAddressOp:
  case ptIdentifier:
  case ptInherited:
  case ptPointerSymbol: VariableReference(); break;
  case ptFile: {
    // The type "file" as an argument, «SizeOf(file)», or in a typecast, «file(F)».
    TptTokenKind Next = AheadTokenID();
    // When file is not followed by one of these tokens, nothing is consumed here.
    if (Next == ptRoundClose || Next == ptComma || Next == ptRoundOpen)
      VariableReference();
    break;
  }
  case ptAsciiChar:
  case ptStringConst: CharStringExpr(); break;
  case ptFloat:
  case ptIntegerConst: NumberLiteral(); break;
  case ptFunction:
  case ptProcedure: AnonymousRoutine(); break;
  // A prefix operator's operand is a single Factor, so «-a * b» binds the minus to a alone.
  case ptMinus:
    UnaryMinus();
    PrefixOperand();
    break;
  case ptNot:
    NotOperator();
    PrefixOperand();
    break;
  case ptPlus:
    Consume();
    PrefixOperand();
    break;
  case ptNil: NilLiteral(); break;
  // A bracketed expression is read as an argument list, so «(a, b)» is accepted. OpenRound raises
  // the depth, which allows format specifiers inside.
  case ptRoundOpen:
    OpenRound();
    ArgumentList();
    CloseRound();
    break;
  case ptSquareOpen: SetConstructor(); break;
  case ptString: StringKeywordStmt(); break;
  default: break;
  }
  if (TokenID() == ptPointerSymbol)
    DerefOperator();
  if (TokenID() == ptRoundOpen || TokenID() == ptSquareOpen)
    Factor();
  int Last = -1;
  while (TokenID() == ptPoint && Progressed(Last)) {
    DotOperator();
    Factor();
  }
}

void TpqSimplePasPar::UnaryMinus() { ExpectToken(ptMinus); }
void TpqSimplePasPar::NotOperator() { ExpectToken(ptNot); }
void TpqSimplePasPar::NilLiteral() { ExpectToken(ptNil); }
void TpqSimplePasPar::DerefOperator() { ExpectToken(ptPointerSymbol); }
void TpqSimplePasPar::DotOperator() { ExpectToken(ptPoint); }
void TpqSimplePasPar::AddressOfOperator() { ExpectToken(ptAddressOp); }

// OpenRound and CloseRound keep FInRound as the depth of round brackets and must be called in
// pairs; IsInRound reads that depth.
void TpqSimplePasPar::OpenRound() {
  ExpectToken(ptRoundOpen);
  ++FInRound;
}

void TpqSimplePasPar::CloseRound() {
  ExpectToken(ptRoundClose);
  --FInRound;
}

void TpqSimplePasPar::ArgumentList() {
  // An argument may be named, «F(X := 1)». The list ends at the first token after an argument that
  // is not ",".
  for (;;) {
    Expression();
    if (TokenID() == ptAssign) {
      ExpectToken(ptAssign);
      Expression();
    }
    if (TokenID() != ptComma)
      return;
    Consume();
  }
}

void TpqSimplePasPar::NumberLiteral() {
  // An identifier is accepted as a number as well as an integer or float literal.
  if (TokenID() == ptFloat || TokenID() == ptIdentifier || TokenID() == ptIntegerConst)
    Consume();
  else
    SynError(InvalidNumber);
}

void TpqSimplePasPar::SetConstructor() {
  // An empty set, «[]», is allowed. Elements may be ranges: «['a'..'z', '_']».
  ExpectToken(ptSquareOpen);
  if (TokenID() != ptSquareClose) {
    SetElement();
    while (TokenID() == ptComma) {
      Consume();
      SetElement();
    }
  }
  ExpectToken(ptSquareClose);
}

void TpqSimplePasPar::SetElement() {
  Expression();
  if (TokenID() == ptDotDot) {
    Consume();
    Expression();
  }
}

void TpqSimplePasPar::StringKeywordStmt() {
  // The word string is followed by a full Statement.
  ExpectToken(ptString);
  Statement();
}

void TpqSimplePasPar::AnonymousRoutine() {
  // A function needs «: result type» after its optional parameters, while a procedure has none.
  // Both then read a full RoutineBlock.
  if (TokenID() == ptFunction) {
    Consume();
    if (TokenID() == ptRoundOpen)
      ParameterList();
    ExpectToken(ptColon);
    ResultType();
  } else {
    Consume();
    if (TokenID() == ptRoundOpen)
      ParameterList();
  }
  RoutineBlock();
}

// --- string constant expressions ---------------------------------------------------

void TpqSimplePasPar::CharStringExpr() {
  // An invalid first token raises an error, but the loop still runs. Adjacent parts are read in
  // turn. The expression stops before index or a hint word, so «C = 'x' deprecated;» leaves the
  // hint for TypeHints.
  if (!CCharStringStarts.Contains(TokenID()))
    SynError(InvalidCharString);
  int Last = -1;
  while (CCharStringParts.Contains(TokenID()) && Progressed(Last)) {
    if (TokenID() == ptIdentifier || TokenID() == ptRoundOpen) {
      if (ExID() == ptIndex || (TokenID() == ptIdentifier && CHintWords.Contains(ExID())))
        return;
      Designator();
    } else if (TokenID() == ptString) {
      StringKeywordStmt();
    } else {
      CharStringParts();
    }
    // A "." after any part continues with a Designator.
    if (TokenID() == ptPoint) {
      Consume();
      Designator();
    }
  }
}

void TpqSimplePasPar::CharStringParts() {
  // Adjacent literals form one string: «'a'#13#10'b'».
  CharStringPart();
  while (TokenID() == ptAsciiChar || TokenID() == ptStringConst)
    CharStringPart();
}

void TpqSimplePasPar::CharStringPart() { Consume(); }

// --- designators ---------------------------------------------------------------------

void TpqSimplePasPar::VariableReference() { Designator(); }

void TpqSimplePasPar::Designator() {
  // specialize is skipped first. @ and @@ recurse onto their operand. A bracketed expression takes
  // suffixes, «(X as TFoo).Bar». Anything else is a dotted name with suffixes.
  TNestingGuard Guard(*this);
  SkipSpecializeWord();
  switch (TokenID()) {
  case ptAddressOp:
    AddressOfOperator();
    Designator();
    break;
  case ptDoubleAddressOp:
    Consume();
    Designator();
    break;
  case ptInherited: InheritedExpr(); break;
  case ptRoundOpen:
    OpenRound();
    Expression();
    CloseRound();
    DesignatorSuffix();
    break;
  case ptSquareOpen: SetConstructor(); break;
  default: QualifiedDesignator(); break;
  }
}

void TpqSimplePasPar::InheritedExpr() {
  // The name after inherited is optional; a bare inherited consumes only the keyword.
  ExpectToken(ptInherited);
  if (TokenID() == ptIdentifier)
    Designator();
}

void TpqSimplePasPar::QualifiedDesignator() {
  DottedName();
  DesignatorSuffix();
}

void TpqSimplePasPar::DesignatorSuffix() {
  TNestingGuard Guard(*this);
  switch (TokenID()) {
  case ptLower: {
    // Type arguments only when the trial read a whole list without a fault and stands
    // on ">": in «a < (n > 0)» it stops at the ">" inside the bracket, which a
    // comparison reads.
    int Stop = Remembered(TTrialKind::tkTypeArguments, [](TpqSimplePasPar& T) {
      T.Consume();
      T.TypeArgumentList();
      return static_cast<int>(T.FErrors == 0 ? T.TokenID() : ptUnknown);
    });
    // When the trial does not stop on ">", the "<" is left for Expression to read as a comparison.
    if (Stop != ptGreater)
      break;
    Consume();
    TypeArgumentList();
    ExpectToken(ptGreater);
    // After the type arguments, an identifier continues as a designator and a suffix token
    // continues the suffix chain.
    switch (TokenID()) {
    case ptAddressOp:
    case ptDoubleAddressOp:
    case ptIdentifier: Designator(); break;
    case ptPoint:
    case ptPointerSymbol:
    case ptRoundOpen:
    case ptSquareOpen: DesignatorSuffix(); break;
    default: break;
    }
    break;
  }
  case ptPointerSymbol: DerefOperator(); break;
  case ptRoundOpen:
    OpenRound();
    ArgumentList();
    CloseRound();
    break;
  case ptSquareOpen: IndexBrackets(); break;
  default: break;
  }
  // After a suffix, a further suffix, "." or as may follow, so «A[1]^.B(2)» is read through
  // repeated recursion.
  switch (TokenID()) {
  case ptAs: {
    AsOperator();
    int Start = OperandStart();
    AdditiveExpr();
    ExpectOperand(Start);
    break;
  }
  case ptPoint:
    DotOperator();
    QualifiedDesignator();
    break;
  case ptPointerSymbol:
  case ptRoundOpen:
  case ptSquareOpen: DesignatorSuffix(); break;
  default: break;
  }
}

void TpqSimplePasPar::IndexBrackets() {
  // Multi-dimensional indexes are comma separated: «A[i, j]».
  ExpectToken(ptSquareOpen);
  IndexElement();
  while (TokenID() == ptComma) {
    Consume();
    IndexElement();
  }
  ExpectToken(ptSquareClose);
}

// An index, or a range of indexes: "A[1..High(A)]" passes a slice of an array.
void TpqSimplePasPar::IndexElement() {
  Expression();
  if (TokenID() == ptDotDot) {
    Consume();
    Expression();
  }
}

// --- attributes ---------------------------------------------------------------------

void TpqSimplePasPar::AttributeClause() { AttributeSections(); }

void TpqSimplePasPar::AttributeSections() {
  // Consecutive sections, «[A][B]», are read as one clause.
  int Last = -1;
  while (TokenID() == ptSquareOpen && Progressed(Last))
    AttributeSection();
}

void TpqSimplePasPar::AttributeSection() {
  ExpectToken(ptSquareOpen);
  // When ":" is the second token, the first word is a target, as in «[result: Foo]».
  if (AheadTokenID() == ptColon)
    AttributeTarget();
  AttributeList();
  ExpectToken(ptSquareClose);
}

void TpqSimplePasPar::AttributeTarget() {
  AttributeTargetWord();
  ExpectToken(ptColon);
}

void TpqSimplePasPar::AttributeTargetWord() {
  // Besides an identifier, the reserved words property and type are accepted as targets.
  if (TokenID() == ptProperty)
    ExpectToken(ptProperty);
  else if (TokenID() == ptType)
    ExpectToken(ptType);
  else
    ExpectToken(ptIdentifier);
}

void TpqSimplePasPar::AttributeList() {
  // "AttributeItem {, AttributeList}" read as a loop: the same items, no recursion.
  AttributeItem();
  while (TokenID() == ptComma) {
    ExpectToken(ptComma);
    AttributeItem();
  }
}

void TpqSimplePasPar::AttributeItem() {
  AttributeName();
  if (TokenID() == ptRoundOpen)
    AttributeArguments();
}

void TpqSimplePasPar::AttributeName() {
  // The reserved words const, in and var are accepted as attribute names.
  switch (TokenID()) {
  case ptConst:
  case ptIn:
  case ptVar: Consume(); break;
  default: ExpectToken(ptIdentifier); break;
  }
}

void TpqSimplePasPar::AttributeArguments() {
  // «()» takes no arguments. When the second token is "=", the list starts with named arguments.
  // Otherwise positional arguments come first, and an "=" left after them leads to NamedArgList.
  ExpectToken(ptRoundOpen);
  if (TokenID() != ptRoundClose) {
    if (AheadTokenID() == ptEqual)
      NamedArgList();
    else
      PositionalArgList();
    if (TokenID() == ptEqual)
      NamedArgList();
  }
  ExpectToken(ptRoundClose);
}

void TpqSimplePasPar::PositionalArgList() {
  AttributePositionalArg();
  while (TokenID() == ptComma) {
    Consume();
    AttributePositionalArg();
  }
}

void TpqSimplePasPar::AttributePositionalArg() { AttributeArgValue(); }

void TpqSimplePasPar::NamedArgList() {
  // Named arguments take the form «Name = value», separated by commas.
  AttributeNamedArg();
  while (TokenID() == ptComma) {
    Consume();
    AttributeNamedArg();
  }
}

void TpqSimplePasPar::AttributeNamedArg() {
  AttributeArgName();
  ExpectToken(ptEqual);
  AttributeArgValue();
}

void TpqSimplePasPar::AttributeArgName() { ExpectToken(ptIdentifier); }
// An argument value may be any full expression.
void TpqSimplePasPar::AttributeArgValue() { Expression(); }

} // namespace iw::pascal
