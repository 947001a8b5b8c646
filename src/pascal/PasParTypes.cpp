// Grammar: types other than class, record, interface and object bodies.
#include "SimplePasPar.h"

namespace iw::pascal {

namespace {

// The words OrdinalTypeName accepts, matched against ExID() of the current word. ByteBool,
// Cardinal, LongBool and WordBool are here but not in CTypeRefOrdinalWords, so TypeNamePart never
// sends them to OrdinalTypeName; they reach its final branch instead.
constexpr TTokenSet COrdinalTypeWords = {ptBoolean,  ptByte,     ptByteBool, ptCardinal, ptChar,
                                         ptDWORD,    ptInt64,    ptInteger,  ptLongBool, ptLongint,
                                         ptLongword, ptPChar,    ptShortint, ptSmallint, ptWideChar,
                                         ptWord,     ptWordBool};
// Real type words, checked by TypeNamePart to choose RealTypeName and then again by RealTypeName
// itself.
constexpr TTokenSet CRealTypeWords = {ptComp, ptCurrency, ptDouble, ptExtended,
                                      ptReal, ptReal48,   ptSingle};
constexpr TTokenSet CStringTypeWords = {ptAnsiString, ptShortString, ptWideString};
constexpr TTokenSet CVariantTypeWords = {ptOleVariant, ptVariant};
// The ordinal words a type reference takes through OrdinalTypeName.
constexpr TTokenSet CTypeRefOrdinalWords = {ptBoolean,  ptByte,     ptChar,     ptDWORD, ptInt64,
                                            ptInteger,  ptLongint,  ptLongword, ptPChar,
                                            ptShortint, ptSmallint, ptWideChar, ptWord};
// Directives that may follow a routine type. AtRoutineTypeDirective tests a word against this set
// or against the Free Pascal places that allow fpRoutineType; either one is enough.
constexpr TTokenSet CProcTypeDirectives = {
    ptAbstract, ptCdecl,       ptDynamic,  ptExport,   ptExternal, ptFar,
    ptInline,   ptMessage,     ptNear,     ptOverload, ptOverride, ptPascal,
    ptRegister, ptReintroduce, ptSafeCall, ptStatic,   ptStdcall,  ptVarargs,
    ptVirtual};

} // namespace

// Chooses the type form from the current token alone. The ptObject form is reached only after
// "packed" or "bitpacked", through StructuredTypeDef.
void TpqSimplePasPar::TypeDef() {
  TNestingGuard Guard(*this);
  switch (TokenID()) {
  case ptArray:
  case ptFile:
  case ptPacked:
  case ptRecord:
  case ptSet:
    // "packed" leaves no trace of its own: StructuredTypeDef then sees "array", "file", "record",
    // "set" or "object".
    if (TokenID() == ptPacked)
      Consume();
    StructuredTypeDef();
    break;
  case ptAsciiChar:
  case ptFloat:
  case ptIntegerConst:
  case ptMinus:
  case ptNil:
  case ptPlus:
  case ptStringConst: SimpleTypeDef(); break;
  case ptFunction:
  case ptProcedure: ProcTypeDef(); break;
  case ptIdentifier: {
    // Three readings of a leading word: "bitpacked", an expression subrange whose trial stops at
    // "..", or a type reference. A "specialize" word skips the trial, so «specialize
    // TList<Integer>» always goes to TypeReference.
    if (AtBitpackedWord()) {
      // Free Pascal's "bitpacked" gives the tree of "packed".
      Consume();
      StructuredTypeDef();
    } else if (!AtSpecializeWord() && StartsExpressionSubrange()) {
      AdditiveExpr();
      ExpectToken(ptDotDot);
      AdditiveExpr();
    } else {
      TypeReference();
    }
    break;
  }
  // «(A, B, C)» is an enumeration. A "[" starts SubrangeTypeDef with the bracket still current.
  case ptRoundOpen: EnumTypeDef(); break;
  case ptSquareOpen: SubrangeTypeDef(); break;
  case ptPointerSymbol: PointerTypeDef(); break;
  case ptString: TypeReference(); break;
  // Any other token, such as a keyword that starts no type, is a syntax error.
  default: SynError(InvalidTypeKind); break;
  }
}

// Trial: does an expression followed by ".." start at this identifier?
bool TpqSimplePasPar::StartsExpressionSubrange() {
  // The trial consumes the current word and parses an additive expression after it. Only the kind
  // of the token where it stops is kept. Callers then parse again from the same word, so they
  // depend on the trial not moving the reading position.
  int Stop = Remembered(TTrialKind::tkSubrangeBounds, [](TpqSimplePasPar& T) {
    T.Consume();
    T.AdditiveExpr();
    return static_cast<int>(T.TokenID());
  });
  return Stop == ptDotDot;
}

// Reads an optional sign, then a bound or a value. Integer and character constants go through
// OrdinalType, which also takes an optional ".." upper bound.
void TpqSimplePasPar::SimpleTypeDef() {
  if (TokenID() == ptMinus || TokenID() == ptPlus)
    Consume();
  switch (TokenID()) {
  case ptAsciiChar:
  case ptIntegerConst: OrdinalType(); break;
  case ptFloat: RealConstant(); break;
  case ptIdentifier: {
    if (StartsExpressionSubrange()) {
      AdditiveExpr();
      ExpectToken(ptDotDot);
      AdditiveExpr();
    } else {
      TypeReference();
    }
    break;
  }
  // This branch takes the nil and string-constant tokens that TypeDef sends here, as well as
  // anything following a sign that is not a number or word.
  default: Designator(); break;
  }
}

void TpqSimplePasPar::StructuredTypeDef() {
  switch (TokenID()) {
  case ptArray: ArrayTypeDef(); break;
  case ptFile: FileTypeDef(); break;
  case ptObject: ObjectTypeDef(); break;
  case ptRecord: RecordTypeDef(); break;
  case ptSet: SetTypeDef(); break;
  default: SynError(InvalidStructuredType); break;
  }
}

// --- ordinal, subrange and enumerated types -------------------------------------

void TpqSimplePasPar::OrdinalType() {
  // Peeks one token past a word. ".." or "(" means the word begins a constant, such as a bound or
  // a call. "." means a qualified value, read as a full Expression. Anything else means a type
  // name.
  switch (TokenID()) {
  case ptIdentifier: {
    TptTokenKind Ahead = AheadTokenID();
    if (Ahead == ptDotDot || Ahead == ptRoundOpen)
      ConstExpr();
    else if (Ahead == ptPoint)
      Expression();
    else
      TypeReference();
    break;
  }
  case ptRoundOpen: EnumTypeDef(); break;
  // The bracketed form «[1..5]»: the brackets are consumed here around SubrangeTypeDef.
  case ptSquareOpen:
    Consume();
    SubrangeTypeDef();
    ExpectToken(ptSquareClose);
    break;
  default: ConstExpr(); break;
  }
  // Every branch may be followed by an upper bound. For «1..10», the default branch reads 1, then
  // this step reads ".." and 10. For «Low..High» the word branch reads Low first.
  if (TokenID() == ptDotDot) {
    Consume();
    ConstExpr();
  }
}

void TpqSimplePasPar::SubrangeTypeDef() {
  ConstExpr();
  if (TokenID() == ptDotDot) {
    Consume();
    ConstExpr();
  }
}

// Needs at least one item. «(A, B = 5, C)» gives three EnumItem calls, the second one consuming
// "=" and 5, and then the closing ")".
void TpqSimplePasPar::EnumTypeDef() {
  ExpectToken(ptRoundOpen);
  EnumItem();
  while (TokenID() == ptComma) {
    Consume();
    EnumItem();
  }
  ExpectToken(ptRoundClose);
}

// A value is given with "=" or, in Free Pascal, with ":=".
void TpqSimplePasPar::EnumItem() {
  // DottedName lets an item be qualified.
  DottedName();
  if (TokenID() == ptEqual || TokenID() == ptAssign) {
    Consume();
    ConstExpr();
  }
}

// Kept as a separate rule so that the tree builder can wrap each index in its own DIMENSION node.
void TpqSimplePasPar::ArrayIndexType() { OrdinalType(); }

// --- predefined type words --------------------------------------------------------

void TpqSimplePasPar::OrdinalTypeName() {
  // ExID() is the word's extended kind, so type names that lex as plain identifiers still match
  // their set.
  if (COrdinalTypeWords.Contains(ExID()))
    Consume();
  else
    SynError(InvalidOrdinalIdentifier);
}

void TpqSimplePasPar::RealTypeName() {
  if (CRealTypeWords.Contains(ExID()))
    Consume();
  else
    SynError(InvalidRealIdentifier);
}

void TpqSimplePasPar::StringTypeName() {
  if (CStringTypeWords.Contains(ExID()))
    Consume();
  else
    SynError(InvalidStringIdentifier);
}

void TpqSimplePasPar::VariantTypeName() {
  if (CVariantTypeWords.Contains(ExID()))
    Consume();
  else
    SynError(InvalidVariantIdentifier);
}

// An optional sign, then either a float literal or a designator, such as a named constant.
void TpqSimplePasPar::RealConstant() {
  if (TokenID() == ptMinus || TokenID() == ptPlus)
    Consume();
  if (TokenID() == ptFloat)
    Consume();
  else
    Designator();
}

// «string» may carry a bracketed length, as in «string[20]». Any other token is read as a
// designator.
void TpqSimplePasPar::StringTypeDef() {
  if (TokenID() != ptString) {
    Designator();
    return;
  }
  Consume();
  if (TokenID() == ptSquareOpen) {
    Consume();
    ConstExpr();
    ExpectToken(ptSquareClose);
  }
}

// --- type references -------------------------------------------------------------

void TpqSimplePasPar::TypeReference() {
  // Reads an optional "specialize", then dot-separated name parts, each of which may have its own
  // type arguments. A parenthesised additive expression after the name is read as well. The
  // ExpectToken inside that check always matches.
  TNestingGuard Guard(*this);
  SkipSpecializeWord();
  TypeNamePart();
  while (TokenID() == ptPoint) {
    Consume();
    TypeNamePart();
  }
  if (TokenID() == ptRoundOpen) {
    ExpectToken(ptRoundOpen);
    AdditiveExpr();
    ExpectToken(ptRoundClose);
  }
}

void TpqSimplePasPar::TypeNamePart() {
  // GenID() picks the branch, and the chosen *TypeName routine checks the word again with ExID().
  // «array of const» is accepted as an open array without a type reference.
  TptTokenKind Gen = GenID();
  if (CStringTypeWords.Contains(Gen)) {
    StringTypeName();
  } else if (Gen == ptArray) {
    Consume();
    ExpectToken(ptOf);
    if (TokenID() == ptConst)
      Consume();
    else
      TypeReference();
  } else if (CTypeRefOrdinalWords.Contains(Gen)) {
    OrdinalTypeName();
  } else if (CRealTypeWords.Contains(Gen)) {
    RealTypeName();
  } else if (Gen == ptFile) {
    FileTypeDef();
  } else if (CVariantTypeWords.Contains(Gen)) {
    VariantTypeName();
  } else if (Gen == ptString) {
    StringTypeDef();
  } else {
    // Anything not matched above must be a plain identifier.
    ExpectToken(ptIdentifier);
  }
  // A "<" after any part opens type arguments. In «TDictionary<string, Integer>», each argument is
  // a full TypeDef, so arguments may themselves be generic or structured.
  if (TokenID() == ptLower) {
    ExpectToken(ptLower);
    TypeArgumentList();
    ExpectToken(ptGreater);
  }
}

void TpqSimplePasPar::TypeArgumentList() {
  TypeDef();
  while (TokenID() == ptComma) {
    Consume();
    TypeDef();
  }
}

// --- other type constructors -----------------------------------------------------

void TpqSimplePasPar::ArrayTypeDef() {
  // Bounds are optional, which gives dynamic arrays («array of Byte»). «array[0..9, Boolean] of
  // Byte» reads two index types.
  ExpectToken(ptArray);
  ArrayBounds();
  ExpectToken(ptOf);
  TypeDef();
}

void TpqSimplePasPar::ArrayBounds() {
  if (TokenID() != ptSquareOpen)
    return;
  Consume();
  ArrayIndexType();
  while (TokenID() == ptComma) {
    Consume();
    ArrayIndexType();
  }
  ExpectToken(ptSquareClose);
}

void TpqSimplePasPar::SetTypeDef() {
  ExpectToken(ptSet);
  ExpectToken(ptOf);
  OrdinalType();
}

// «file» alone is untyped. «file of T» takes a type reference.
void TpqSimplePasPar::FileTypeDef() {
  ExpectToken(ptFile);
  if (TokenID() == ptOf) {
    Consume();
    TypeReference();
  }
}

void TpqSimplePasPar::PointerTypeDef() {
  ExpectToken(ptPointerSymbol);
  TypeReference();
}

void TpqSimplePasPar::ClassRefTypeDef() {
  ExpectToken(ptClass);
  ExpectToken(ptOf);
  TypeReference();
}

// Reads the routine heading first. Then "of object" or "is nested" is tried both before and after
// the directive loop, once at each place. The loop ends when no directive follows or when
// Progressed(Last) returns false; Last starts at -1.
void TpqSimplePasPar::ProcTypeDef() {
  switch (TokenID()) {
  case ptFunction:
    Consume();
    if (TokenID() == ptRoundOpen)
      ParameterList();
    ExpectToken(ptColon);
    ResultType();
    break;
  case ptProcedure:
    Consume();
    if (TokenID() == ptRoundOpen)
      ParameterList();
    break;
  default: SynError(InvalidProceduralType); break;
  }
  if (TokenID() == ptOf)
    OfObjectClause();
  else if (TokenID() == ptIs)
    NestedClause();
  int Last = -1;
  TypeHints(); // «function: Integer deprecated; cdecl;»
  // A ";" is consumed only when AtRoutineTypeDirective has already seen a directive after it.
  // Otherwise the ";" is left to the enclosing declaration.
  while (AtRoutineTypeDirective() && Progressed(Last)) {
    if (TokenID() == ptSemiColon)
      SemicolonSeparator();
    AnyRoutineDirective();
    TypeHints();
  }
  if (TokenID() == ptOf)
    OfObjectClause();
  else if (TokenID() == ptIs)
    NestedClause();
}

// A directive of the routine type read so far, at the current word or at the word
// after a ";" («cdecl; varargs;», «cdecl varargs;», «; winapi;»). A word that a ":"
// or "," follows names the next field or variable instead
// («P: procedure; Message: Integer;»), and a ";" before any other word is left for the
// declaration around the type. An "=" may follow a directive: «P: procedure; cdecl = nil;».
bool TpqSimplePasPar::AtRoutineTypeDirective() {
  // The lookahead is reset on each call, so the AheadLex and AheadTokenID reads below start from
  // the current token.
  FLexer->InitAhead();
  const bool AfterSemicolon = TokenID() == ptSemiColon;
  const TpqBasePasLex& Word = AfterSemicolon ? FLexer->AheadLex() : *FLexer;
  if (!CProcTypeDirectives.Contains(Word.ExID()) &&
      (FreePascalDirectivePlaces(Word) & fpRoutineType) == 0)
    return false;
  // The ahead cursor is moved onto the directive word, so that the next ahead token is the one
  // after the directive. With «; Message: Integer» that token is ":", and the result is false.
  if (AfterSemicolon)
    FLexer->AheadNext();
  TptTokenKind Next = FLexer->AheadTokenID();
  return Next != ptColon && Next != ptComma;
}

void TpqSimplePasPar::OfObjectClause() {
  ExpectToken(ptOf);
  ExpectToken(ptObject);
}

// Free Pascal's «is nested»: a routine type that may point at a nested routine.
void TpqSimplePasPar::NestedClause() {
  ExpectToken(ptIs);
  if (AtWord(u"nested"))
    Consume();
  else
    SynError(InvalidProceduralType);
}

// After «reference to», a heading with neither "function" nor "procedure" consumes nothing. In
// that case only directives are read.
void TpqSimplePasPar::MethodReferenceType() {
  ExpectDirective(ptReference);
  ExpectToken(ptTo);
  switch (TokenID()) {
  case ptFunction:
    Consume();
    if (TokenID() == ptRoundOpen)
      ParameterList();
    ExpectToken(ptColon);
    ResultType();
    break;
  case ptProcedure:
    Consume();
    if (TokenID() == ptRoundOpen)
      ParameterList();
    break;
  default: break;
  }
  ReferenceTypeDirectives();
}

// Free Pascal's C blocks: «reference to procedure(A: Integer); cdecl; cblock;».
void TpqSimplePasPar::ReferenceTypeDirectives() {
  // The same directive loop as in ProcTypeDef, but without type hints and without "of object".
  int Last = -1;
  while (AtRoutineTypeDirective() && Progressed(Last)) {
    if (TokenID() == ptSemiColon)
      SemicolonSeparator();
    AnyRoutineDirective();
  }
}

// --- generic parameters and constraints -----------------------------------------

void TpqSimplePasPar::GenericParameterList() {
  ExpectToken(ptLower);
  GenericParameterSequence();
  // In «TFoo<T>= class», the lexer reads ">=" as one token. Moving the run position one character
  // past the token start makes "=" the next thing read, and the ">" counts as consumed.
  if (TokenID() == ptGreaterEqual) {
    // "> =" was read as one token: re-read from the "=".
    FLexer->SetRunPos(FLexer->TokenPos() + 1);
    if (FLexer->IsJunk())
      Consume();
  } else {
    ExpectToken(ptGreater);
  }
}

// Parameters are separated by ";", as in «<T: class; U>».
void TpqSimplePasPar::GenericParameterSequence() {
  GenericParameter();
  while (TokenID() == ptSemiColon) {
    Consume();
    GenericParameter();
  }
}

void TpqSimplePasPar::GenericParameter() {
  GenericParameterNames();
  if (TokenID() == ptColon) {
    Consume();
    ConstraintList();
  }
}

// Each name may carry an attribute section and is read by TypeNamePart.
void TpqSimplePasPar::GenericParameterNames() {
  if (TokenID() == ptSquareOpen)
    AttributeSection();
  TypeNamePart();
  while (TokenID() == ptComma) {
    Consume();
    if (TokenID() == ptSquareOpen)
      AttributeSection();
    TypeNamePart();
  }
}

// «class, constructor, IFoo» is read in one call, because the comma after each constraint is
// consumed here. The loop stops at any other token, or when Progressed(Last) returns false.
void TpqSimplePasPar::Constraint() {
  int Last = -1;
  while ((TokenID() == ptClass || TokenID() == ptConstructor || TokenID() == ptIdentifier ||
          TokenID() == ptRecord) &&
         Progressed(Last)) {
    switch (TokenID()) {
    case ptClass: ClassConstraint(); break;
    case ptConstructor: ConstructorConstraint(); break;
    case ptRecord: RecordConstraint(); break;
    default: TypeReference(); break;
    }
    if (TokenID() == ptComma)
      Consume();
  }
}

// Because Constraint already consumes commas, this loop sees a comma only after Constraint has
// stopped on its Progressed check.
void TpqSimplePasPar::ConstraintList() {
  Constraint();
  int Last = -1;
  while (TokenID() == ptComma && Progressed(Last)) {
    Consume();
    Constraint();
  }
}

void TpqSimplePasPar::ClassConstraint() { ExpectToken(ptClass); }
void TpqSimplePasPar::ConstructorConstraint() { ExpectToken(ptConstructor); }
void TpqSimplePasPar::RecordConstraint() { ExpectToken(ptRecord); }

} // namespace iw::pascal
