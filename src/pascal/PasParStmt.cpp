// Grammar: routines, parameters, routine directives and statements.
#include "SimplePasPar.h"
#include "AsciiCase.h"

namespace iw::pascal {

namespace {

// Directive words that may follow the heading of an implemented routine. AtRoutineDirective
// compares the current token's ExID with this set, so a word counts here only when the lexer gave
// it that extended ID. It holds the same words as CHeadingDirectives.
constexpr TTokenSet CBodyDirectives = {
    ptAbstract,   ptAssembler, ptCdecl,    ptDeprecated, ptDynamic, ptExport,   ptExternal,
    ptFar,        ptExperimental, ptDelayed, ptForward,  ptInline,  ptLibrary,  ptLocal,
    ptMessage,    ptNear,      ptOverload, ptOverride,   ptPascal,  ptPlatform, ptPublic,
    ptRegister,   ptReintroduce, ptSafeCall, ptStatic,   ptStdcall, ptUnimplemented, ptVarargs,
    ptVirtual};
// Directive words that may follow a heading in an interface part, used by ExportedHeading. Its
// members match those of CBodyDirectives.
constexpr TTokenSet CHeadingDirectives = {
    ptAbstract,   ptAssembler, ptCdecl,    ptDeprecated, ptDynamic, ptExperimental, ptExport,
    ptExternal,   ptFar,       ptDelayed,  ptForward,    ptInline,  ptLibrary, ptLocal,
    ptMessage,    ptNear,      ptOverload, ptOverride,   ptPascal,  ptPlatform, ptPublic,
    ptRegister,   ptReintroduce, ptSafeCall, ptStatic,   ptStdcall, ptUnimplemented, ptVarargs,
    ptVirtual};
// Free Pascal's routine directives that are no words of the keyword table, with the
// places they may stand. The words that take «: value» are directives only when a ":"
// follows.
constexpr unsigned CRoutine = TpqSimplePasPar::fpRoutine;
// A flag set for a directive that is allowed after standalone routines and also after methods.
constexpr unsigned CRoutineAndMethod = CRoutine | TpqSimplePasPar::fpMethod;
// Adds procedural types to routines and methods. These are calling-convention words that may also
// stand after a routine type.
constexpr unsigned CEverywhere = CRoutineAndMethod | TpqSimplePasPar::fpRoutineType;
// fpTakesValue makes AtFreePascalDirective accept the word only when the next token is ":". So
// «alias: 'X'» is a directive, and a bare "alias" is left as an ordinary identifier.
constexpr unsigned CWithValue = CRoutine | TpqSimplePasPar::fpTakesValue;
// FreePascalDirectivePlaces searches this table in order, comparing ASCII text without regard to
// case. The first entry that matches gives the places. A word not in the table gets 0 and is never
// a Free Pascal directive.
constexpr struct {
  std::u16string_view Word;
  unsigned Places;
} CFreePascalDirectives[] = {
    {u"alias", CWithValue},
    {u"internconst", CWithValue},
    {u"internproc", CWithValue},
    {u"cblock", TpqSimplePasPar::fpRoutineType},
    {u"compilerproc", CRoutineAndMethod},
    {u"cppdecl", CEverywhere},
    // «function Next: Boolean; enumerator MoveNext», «property Value: T read F; enumerator Current»
    {u"enumerator", TpqSimplePasPar::fpMethod | TpqSimplePasPar::fpProperty},
    {u"far16", CRoutine | TpqSimplePasPar::fpRoutineType},
    {u"hardfloat", CEverywhere},
    {u"interrupt", CRoutine},
    {u"iocheck", CRoutineAndMethod},
    {u"ms_abi_cdecl", CEverywhere},
    {u"ms_abi_default", CEverywhere},
    {u"mwpascal", CEverywhere},
    {u"noinline", CRoutineAndMethod},
    {u"noreturn", CRoutineAndMethod},
    {u"nostackframe", CRoutineAndMethod},
    {u"oldfpccall", CEverywhere},
    {u"rtlproc", CRoutineAndMethod},
    {u"saveregisters", CRoutineAndMethod},
    {u"softfloat", CEverywhere},
    {u"syscall", CRoutine},
    {u"sysv_abi_cdecl", CEverywhere},
    {u"sysv_abi_default", CEverywhere},
    {u"vectorcall", CEverywhere},
    {u"weakexternal", CRoutine},
    {u"winapi", CEverywhere}};
// StatementList reads statements only while the current token is in this set. Any other token,
// such as "end", "until", "except" or "else", ends the list and returns control to the construct
// that closes it. "goto" is in the set because Statement sends it to AssignOrCallStmt, which
// handles it.
constexpr TTokenSet CStatementStarts = {
    ptAddressOp, ptAsm,      ptBegin,       ptCase,    ptDoubleAddressOp, ptFor,  ptGoto,
    ptIdentifier, ptIf,      ptInherited,   ptInline,  ptIntegerConst,    ptPointerSymbol,
    ptRaise,     ptRepeat,   ptRoundOpen,   ptSemiColon, ptString,        ptTry,  ptWhile,
    ptWith};
// Tokens that end an asm block early. When AsmBlock meets one of them it switches off asm mode and
// demands "end". This way a block whose "end" is missing does not swallow the Pascal code that
// follows it.
constexpr TTokenSet CAsmBlockEnders = {ptBegin,     ptCase,   ptFunction, ptIf,
                                       ptProcedure, ptRepeat, ptWhile};

} // namespace

// --- implemented routines -----------------------------------------------------------

void TpqSimplePasPar::RoutineDecl() {
  // RoutineDecl, ParameterList, QualifiedRoutineName and Statement each hold a TNestingGuard for
  // as long as they run.
  TNestingGuard Guard(*this);
  // A unit-level operator is tested first because "operator" is lexed as an identifier.
  // AtOperatorWord also requires an operator symbol or word after it.
  if (AtOperatorWord()) {
    OperatorHeading();
    RoutineBody();
    return;
  }
  // After «class», control reaches the switch below with "procedure", "function", "constructor",
  // "destructor" or "operator" as the current token.
  if (TokenID() == ptClass)
    ClassRoutinePrefix();
  switch (TokenID()) {
  case ptConstructor:
  case ptDestructor:
  case ptProcedure: ProcedureRoutine(); break;
  case ptFunction: FunctionRoutine(); break;
  default:
    // The «class operator» case: ClassRoutinePrefix has taken "class", and FunctionRoutine reads
    // the operator's name and its result.
    if (TokenID() == ptIdentifier && ExID() == ptOperator)
      FunctionRoutine();
    else
      SynError(InvalidProcedureDeclarationSection);
    break;
  }
}

// Serves constructors and destructors as well as procedures. None of them has a result type, so
// the parameter list leads straight to the directives and the body.
void TpqSimplePasPar::ProcedureRoutine() {
  RoutineKeyword();
  RoutineName();
  if (TokenID() == ptRoundOpen)
    ParameterList();
  RoutineBody();
}

void TpqSimplePasPar::FunctionRoutine() {
  // This is decided before anything is consumed. An operator's name may be a symbol, so it must be
  // read through OperatorRoutineName rather than RoutineKeyword and RoutineName.
  const bool IsOperator = TokenID() == ptIdentifier && ExID() == ptOperator;
  if (IsOperator) {
    Consume();
    OperatorRoutineName();
  } else {
    RoutineKeyword();
    RoutineName();
  }
  if (TokenID() == ptRoundOpen)
    ParameterList();
  // Any token other than ";" must be ":" followed by a result type. «function F: Integer;» reads
  // the type, while «function F;», a body whose result was declared earlier, skips it.
  if (TokenID() != ptSemiColon) {
    // An operator's result may be named: «class operator TFoo.=(A, B: TFoo) R: Boolean».
    if (IsOperator && TokenID() == ptIdentifier && AheadTokenID() == ptColon)
      Consume();
    ExpectToken(ptColon);
    ResultType();
  }
  RoutineBody();
}

// On a wrong token this reports InvalidProcedureMethodDeclaration and consumes nothing.
void TpqSimplePasPar::RoutineKeyword() {
  switch (TokenID()) {
  case ptConstructor:
  case ptDestructor:
  case ptFunction:
  case ptProcedure: Consume(); break;
  default: SynError(InvalidProcedureMethodDeclaration); break;
  }
}

void TpqSimplePasPar::RoutineName() { QualifiedRoutineName(); }

// A class operator's name may be a symbol, also after the type's name: "TFoo.:=".
void TpqSimplePasPar::OperatorRoutineName() {
  // FOperatorName lets QualifiedRoutineName read a non-identifier part as an operator symbol. The
  // flag is cleared on both the normal path and the exception path. If it stayed set, later
  // routine names would accept symbols.
  FOperatorName = true;
  try {
    RoutineName();
  } catch (...) {
    FOperatorName = false;
    throw;
  }
  FOperatorName = false;
}

void TpqSimplePasPar::QualifiedRoutineName() {
  // One call per part of the dotted name, so that a derived class sees each part;
  // the nesting guard bounds the recursion.
  TNestingGuard Guard(*this);
  // "in" is accepted as a name part so that the "in" operator can be named, as in «TFoo.in».
  if (TokenID() == ptIn)
    ExpectToken(ptIn);
  else if (FOperatorName && TokenID() != ptIdentifier)
    OperatorName();
  else
    ExpectToken(ptIdentifier);
  // Each part may carry its own generic parameters. For «TList<T>.Add», the parser reads "TList",
  // then "<T>" through GenericParameterList, then ".", and recurses on "Add".
  if (TokenID() == ptLower)
    GenericParameterList();
  if (TokenID() != ptPoint)
    return;
  ExpectToken(ptPoint);
  QualifiedRoutineName();
}

void TpqSimplePasPar::RoutineBody() {
  if (TokenID() == ptSemiColon)
    SemicolonSeparator();
  bool HasBody = true;
  int Last = -1;
  // Progressed(Last) is checked alongside the directive test, with Last starting at -1 for each
  // loop. The same pattern guards every loop in this file that repeats on a token.
  while (AtRoutineDirective(CBodyDirectives) && Progressed(Last)) {
    if (TokenID() == ptSquareOpen) {
      // «[external name 'X']» has no body; «[public, alias: 'X']» has one.
      FLexer->InitAhead();
      if (FLexer->AheadExID() == ptExternal)
        HasBody = false;
      ExternalBrackets();
    } else if (ExID() == ptExternal || AtWord(u"weakexternal")) {
      AnyRoutineDirective();
      HasBody = false;
    } else if (ExID() == ptForward) {
      ForwardDirective();
      HasBody = false;
    } else {
      AnyRoutineDirective();
    }
    if (TokenID() == ptSemiColon)
      SemicolonSeparator();
  }
  // External and forward declarations end after their directives. Neither a block nor a trailing
  // ";" is read for them.
  if (!HasBody)
    return;
  if (TokenID() == ptAsm)
    AsmBlock();
  else
    RoutineBlock();
  SemicolonSeparator();
}

// Local labels, constants, types, variables and nested routines come first. Then comes either an
// assembler body or a begin…end block.
void TpqSimplePasPar::RoutineBlock() {
  DeclarationList();
  if (TokenID() == ptAsm)
    AsmBlock();
  else
    CompoundStmt();
}

// Takes "forward" and the ";" that must follow it. The caller's own ";" check then finds the next
// directive or the end of the list.
void TpqSimplePasPar::ForwardDirective() {
  Consume();
  SemicolonSeparator();
}

// --- headings in interface parts ----------------------------------------------------

void TpqSimplePasPar::ExportedHeading() {
  // Interface headings never have bodies. The directive loop therefore matches RoutineBody's loop
  // but has no HasBody tracking, and it takes "assembler" directly.
  switch (TokenID()) {
  case ptFunction: FunctionHeading(); break;
  case ptProcedure: ProcedureHeading(); break;
  default:
    if (AtOperatorWord())
      OperatorHeading();
    else
      SynError(InvalidExportedHeading);
    break;
  }
  if (TokenID() == ptSemiColon)
    SemicolonSeparator();
  int Last = -1;
  while (AtRoutineDirective(CHeadingDirectives) && Progressed(Last)) {
    if (TokenID() == ptSquareOpen)
      ExternalBrackets();
    else if (ExID() == ptAssembler)
      Consume();
    else if (ExID() == ptForward)
      ForwardDirective();
    else
      AnyRoutineDirective();
    if (TokenID() == ptSemiColon)
      SemicolonSeparator();
  }
}

// --- Free Pascal's unit-level operators ----------------------------------------------

// "operator" before an operator symbol or word: "operator + (...)", "operator := (...)",
// "operator explicit (...)".
bool TpqSimplePasPar::AtOperatorWord() {
  // Tokens that may follow "operator" for it to begin an operator heading. ptIdentifier covers
  // word operators such as «explicit», and ptLower and ptIn cover "<" and "in".
  static constexpr TTokenSet Names = {ptAnd,     ptAssign, ptDiv,        ptEqual, ptGreater,
                                      ptGreaterEqual, ptIdentifier, ptIn, ptLower, ptLowerEqual,
                                      ptMinus,   ptMod,    ptNot,        ptNotEqual, ptOr,
                                      ptPlus,    ptShl,    ptShr,        ptSlash, ptStar,
                                      ptXor};
  // "operator" is an identifier token that carries the extended ID ptOperator. The next token
  // decides whether it starts a heading.
  return TokenID() == ptIdentifier && ExID() == ptOperator && Names.Contains(AheadTokenID());
}

// A unit-level operator after a constant or type section ends it. "operator = "
// there is an operator when a ":" stands inside the bracket that follows
// («operator = (A, B: TPoint): Boolean;»); else it declares a constant or type of
// that name («operator = (opAdd, opSub);»).
bool TpqSimplePasPar::AtSectionEndingOperator() {
  // Anything but "=" after "operator" can only be an operator heading, so that case returns true
  // straight away.
  if (!AtOperatorWord())
    return false;
  if (AheadTokenID() != ptEqual)
    return true;
  // A second lexer reads on from the token after "=", so this scan is kept apart from the main
  // token stream.
  TpqBasePasLex& A = FLexer->AheadLex();
  A.NextNoJunk();
  if (A.TokenID() != ptRoundOpen)
    return false;
  // Depth counts brackets opened after the first "(". Only a ":" or ";" at depth 0 counts. For
  // «operator = (A, B: TPoint): Boolean», "A", "," and "B" are passed over and the ":" at depth 0
  // gives true. For «operator = (opAdd, opSub);» the ")" at depth 0 gives false.
  int Depth = 0;
  for (A.NextNoJunk(); A.TokenID() != ptNull; A.NextNoJunk()) {
    switch (A.TokenID()) {
    case ptRoundOpen:
    case ptSquareOpen: ++Depth; break;
    case ptRoundClose:
    case ptSquareClose:
      if (Depth == 0)
        return false;
      --Depth;
      break;
    case ptColon:
      if (Depth == 0)
        return true;
      break;
    case ptSemiColon: return Depth == 0; // «(var A; const B: TFoo)»
    // "begin", "end" or the end of input before any ":" means this is no parameter list.
    case ptBegin:
    case ptEnd: return false;
    default: break;
    }
  }
  return false;
}

// "operator", the operator, the parameters, an optional name of the result and its type:
// "operator + (const A, B: TFoo) R: TFoo".
void TpqSimplePasPar::OperatorHeading() {
  // Word operators such as «explicit» and the "in" operator are identifier-like, so they go
  // through RoutineName. Symbols go through OperatorName. Unlike FunctionHeading, a result type is
  // required here.
  OperatorKeyword();
  if (TokenID() == ptIdentifier || TokenID() == ptIn)
    RoutineName();
  else
    OperatorName();
  if (TokenID() == ptRoundOpen)
    ParameterList();
  if (TokenID() == ptIdentifier && AheadTokenID() == ptColon)
    Consume();
  ExpectToken(ptColon);
  ResultType();
}

void TpqSimplePasPar::OperatorKeyword() { ExpectDirective(ptOperator); }

// The operator's text is read and then discarded. Only the tokens are consumed.
void TpqSimplePasPar::OperatorName() { ReadOperatorName(); }

// A symbol or a word: "**" and "><" are two tokens each.
std::u16string TpqSimplePasPar::ReadOperatorName() {
  // The pair is detected before anything is consumed. For "**", Name starts as "*", and the second
  // "*" token is appended to give "**". The same happens for "><".
  const TSignPair Pair = SignPairAt();
  std::u16string Name = FLexer->Token();
  Consume();
  if (Pair == TSignPair::Power || Pair == TSignPair::SymmetricDifference) {
    Name += FLexer->Token();
    Consume();
  }
  return Name;
}

// The result type is optional here. A heading with no ":" passes without error.
void TpqSimplePasPar::FunctionHeading() {
  ExpectToken(ptFunction);
  RoutineName();
  if (TokenID() == ptRoundOpen)
    ParameterList();
  if (TokenID() == ptColon) {
    ExpectToken(ptColon);
    ResultType();
  }
}

void TpqSimplePasPar::ProcedureHeading() {
  ExpectToken(ptProcedure);
  RoutineName();
  if (TokenID() == ptRoundOpen)
    ParameterList();
}

// --- parameters and result ----------------------------------------------------------

void TpqSimplePasPar::ParameterList() {
  // The first group is read unconditionally. For "()" ParameterGroup consumes nothing, and the ")"
  // closes the list.
  TNestingGuard Guard(*this);
  ExpectToken(ptRoundOpen);
  ParameterGroup();
  int Last = -1;
  while (TokenID() == ptSemiColon && Progressed(Last)) {
    SemicolonSeparator();
    // A Mac varargs mark may only follow a ";". The return skips the closing ExpectToken, because
    // the mark has already taken the bracket.
    if (AtMacVarargs()) {
      // The routine takes C's variable arguments: a mark for the compiler only,
      // and the last parameter.
      Consume();
      if (TokenID() == ptSquareClose) // «...)»: ".)" is the last dot and the bracket
        Consume();
      else {
        Consume();
        ExpectToken(ptRoundClose);
      }
      return;
    }
    ParameterGroup();
  }
  ExpectToken(ptRoundClose);
}

// «...» in the Mac dialect, read as ".." and then "." (or ".)" before a closing
// bracket) with no gap between them.
bool TpqSimplePasPar::AtMacVarargs() {
  // Two tests are made. The ".." must be in the Mac dialect, and the next token must start exactly
  // where ".." ends. For ".." at offset 10 with length 2, After is 12, so a "." at 12 matches and
  // a "." at 13 does not.
  if (TokenID() != ptDotDot || !FLexer->MacPascal())
    return false;
  const int After = FLexer->TokenPos() + FLexer->TokenLen();
  const TptTokenKind Next = AheadTokenID();
  const TpqBasePasLex& Ahead = FLexer->AheadLex();
  return Ahead.TokenPos() == After &&
         (Next == ptPoint || (Next == ptSquareClose && Ahead.TokenView() == u".)"));
}

// Attributes come first. A token that starts no group, such as the ")" of an empty list, is left
// for the caller.
void TpqSimplePasPar::ParameterGroup() {
  int Last = -1;
  while (TokenID() == ptSquareOpen && Progressed(Last))
    AttributeClause();
  switch (TokenID()) {
  case ptConst: ConstParam(); break;
  case ptIdentifier:
    // "out" and "constref" followed by a name are modifiers; else they name
    // the parameter.
    if (ExID() == ptOut && AheadTokenID() == ptIdentifier)
      OutParam();
    else if (SameTextAscii(FLexer->TokenView(), u"constref") && AheadTokenID() == ptIdentifier)
      ConstRefParam();
    else
      ValueParam();
    break;
  case ptIn: InParam(); break;
  case ptVar: VarParam(); break;
  default: break;
  }
}

void TpqSimplePasPar::ConstParam() {
  ExpectToken(ptConst);
  ConstParamRest();
}

// Free Pascal's "constref": read as "const" is.
void TpqSimplePasPar::ConstRefParam() {
  Consume();
  ConstParamRest();
}

// The names of a const parameter list, then its type and default value, if any.
void TpqSimplePasPar::ConstParamRest() {
  ParamNameList();
  if (TokenID() == ptColon) {
    Consume();
    ParamTypeRef();
    if (TokenID() == ptEqual) {
      Consume();
      TypedConstantValue();
    }
  }
}

// "in" parameters follow the same rules as const parameters: the type is optional, and a default
// is allowed after a type.
void TpqSimplePasPar::InParam() {
  ExpectToken(ptIn);
  ParamNameList();
  if (TokenID() == ptColon) {
    Consume();
    ParamTypeRef();
    if (TokenID() == ptEqual) {
      Consume();
      TypedConstantValue();
    }
  }
}

// Untyped var parameters are allowed. No default value is read.
void TpqSimplePasPar::VarParam() {
  ExpectToken(ptVar);
  ParamNameList();
  if (TokenID() == ptColon) {
    Consume();
    ParamTypeRef();
  }
}

void TpqSimplePasPar::OutParam() {
  ExpectDirective(ptOut);
  ParamNameList();
  if (TokenID() == ptColon) {
    Consume();
    ParamTypeRef();
  }
}

// A value parameter needs an identifier and a type. On any other token the error is reported and
// nothing is consumed.
void TpqSimplePasPar::ValueParam() {
  if (TokenID() != ptIdentifier) {
    SynError(InvalidParameter);
    return;
  }
  ParamNameList();
  ExpectToken(ptColon);
  ParamTypeRef();
  if (TokenID() == ptEqual) {
    Consume();
    TypedConstantValue();
  }
}

// Each name in the list may carry its own attributes, as in «[A] X, [B] Y: Integer».
void TpqSimplePasPar::ParamNameList() {
  int Last = -1;
  while (TokenID() == ptSquareOpen && Progressed(Last))
    AttributeClause();
  ParamName();
  while (TokenID() == ptComma) {
    Consume();
    Last = -1;
    while (TokenID() == ptSquareOpen && Progressed(Last))
      AttributeClause();
    ParamName();
  }
}

void TpqSimplePasPar::ParamName() { ExpectToken(ptIdentifier); }
// The register a parameter is passed in on some systems follows its type and leaves no
// trace: «Num: LongWord location 'd0'».
void TpqSimplePasPar::ParamTypeRef() {
  TypeReference();
  // Both "location" and the string are consumed only when the string follows. Otherwise "location"
  // is left alone.
  if (AtWord(u"location") && AheadTokenID() == ptStringConst) {
    Consume();
    Consume();
  }
}

// Attributes may come before the result type.
void TpqSimplePasPar::ResultType() {
  int Last = -1;
  while (TokenID() == ptSquareOpen && Progressed(Last))
    AttributeClause();
  TypeReference();
}

// --- routine directives ---------------------------------------------------------------

void TpqSimplePasPar::RoutineDirective() {
  // "library" is checked by TokenID because the lexer gives it its own token kind, while the other
  // directives are matched by ExID.
  if (TokenID() == ptLibrary) {
    LibraryHint();
    return;
  }
  // Words with no argument are consumed here. The others are handed to helpers that may read an
  // argument. Any word not listed is reported as InvalidProceduralDirective.
  switch (ExID()) {
  case ptAbstract:
  case ptAssembler:
  case ptFinal:
  case ptExperimental:
  case ptDelayed:
  case ptInline:
  case ptUnimplemented:
  case ptStatic: Consume(); break;
  case ptCdecl:
  case ptPascal:
  case ptRegister:
  case ptSafeCall:
  case ptStdcall: CallingConvention(); break;
  case ptDynamic:
  case ptMessage:
  case ptOverload:
  case ptOverride:
  case ptReintroduce:
  case ptVirtual: BindingDirective(); break;
  case ptExport:
  case ptFar:
  case ptNear: FarNearDirective(); break;
  case ptExternal: ExternalDirective(); break;
  case ptDeprecated: DeprecatedHint(); break;
  case ptLocal: LocalDirective(); break;
  case ptPlatform: PlatformHint(); break;
  case ptVarargs: VarargsDirective(); break;
  default: SynError(InvalidProceduralDirective); break;
  }
}

// The set is checked again because this method can be reached from places other than
// RoutineDirective's switch.
void TpqSimplePasPar::CallingConvention() {
  static constexpr TTokenSet Words = {ptCdecl, ptPascal, ptRegister, ptSafeCall, ptStdcall};
  if (Words.Contains(ExID()))
    Consume();
  else
    SynError(InvalidDirectiveCalling);
}

void TpqSimplePasPar::BindingDirective() {
  static constexpr TTokenSet Words = {ptDynamic, ptOverload, ptOverride, ptReintroduce,
                                      ptVirtual};
  if (Words.Contains(ExID()))
    Consume();
  else if (ExID() == ptMessage)
    MessageDirective();
  else
    SynError(InvalidDirectiveBinding);
}

// Takes "message" and the constant that follows it, such as «message WM_PAINT».
void TpqSimplePasPar::MessageDirective() {
  Consume();
  ConstExpr();
}

void TpqSimplePasPar::FarNearDirective() {
  if (ExID() == ptExport || ExID() == ptFar || ExID() == ptNear)
    Consume();
  else
    SynError(InvalidDirective16Bit);
}

void TpqSimplePasPar::LocalDirective() { ExpectDirective(ptLocal); }
void TpqSimplePasPar::VarargsDirective() { ExpectDirective(ptVarargs); }

// A bare «external;» consumes its ";" here. Otherwise a library expression comes first unless
// "name" follows directly. For «external LibName name 'X'», AdditiveExpr reads LibName and
// ExternalSpec reads «name 'X'».
void TpqSimplePasPar::ExternalDirective() {
  ExpectDirective(ptExternal);
  if (TokenID() == ptSemiColon) {
    SemicolonSeparator();
    return;
  }
  if (ExID() != ptName)
    AdditiveExpr();
  ExternalSpec();
}

// The bracketed directive list: «[external name 'X']», «[public, alias: 'X']».
void TpqSimplePasPar::ExternalBrackets() {
  ExpectToken(ptSquareOpen);
  int Last = -1;
  for (;;) {
    if (ExID() == ptExternal)
      ExternalDirective();
    else if (ExID() == ptPublic)
      PublicNameDirective();
    else if (AtFreePascalDirective())
      FreePascalDirective();
    else if (TokenID() == ptIdentifier && Progressed(Last))
      Consume();
    if (TokenID() != ptComma)
      break;
    Consume();
  }
  ExpectToken(ptSquareClose);
}

// True at "[" before a directive list: "external" followed by a library or "name"
// (an attribute named External is followed by "]", "(" or ","), "public" followed
// by ",", "]" or "name", or a Free Pascal directive word.
bool TpqSimplePasPar::StartsExternalBrackets() {
  // The test runs on a trial parser, so the main parser's position does not move. «[External]»
  // gives false because "]" does not follow. «[external 'lib']» gives true.
  if (TokenID() != ptSquareOpen)
    return false;
  PrepareTrialParser();
  AheadParse->Consume();
  if (AheadParse->ExID() == ptExternal) {
    AheadParse->Consume();
    static constexpr TTokenSet Follow = {ptAsciiChar, ptIdentifier, ptStringConst, ptStringDQConst};
    return Follow.Contains(AheadParse->TokenID());
  }
  if (AheadParse->ExID() == ptPublic) {
    AheadParse->Consume();
    return AheadParse->TokenID() == ptComma || AheadParse->TokenID() == ptSquareClose ||
           AheadParse->ExID() == ptName;
  }
  return AheadParse->AtFreePascalDirective();
}

// "name" and its expression are optional after "public".
void TpqSimplePasPar::PublicNameDirective() {
  ExpectDirective(ptPublic);
  if (ExID() == ptName) {
    Consume();
    AdditiveExpr();
  }
}

// Only plain identifiers, meaning those without an extended ID, are looked up. For example,
// "CppDecl" matches "cppdecl" and returns CEverywhere.
unsigned TpqSimplePasPar::FreePascalDirectivePlaces(const TpqBasePasLex& ALex) {
  if (ALex.TokenID() != ptIdentifier || ALex.ExID() != ptUnknown)
    return 0;
  std::u16string_view Word = ALex.TokenView();
  for (const auto& Directive : CFreePascalDirectives) {
    if (SameTextAscii(Word, Directive.Word))
      return Directive.Places;
  }
  return 0;
}

bool TpqSimplePasPar::AtFreePascalDirective(unsigned APlace) {
  unsigned Places = FreePascalDirectivePlaces(*FLexer);
  if ((Places & APlace) == 0)
    return false;
  // A word whose entry has fpTakesValue needs ":" next. Other words need only the place bit.
  return (Places & fpTakesValue) == 0 || AheadTokenID() == ptColon;
}

// The word, then «: value» where one follows («compilerproc: fpc_in_copy_x»), what
// "external" takes after "weakexternal", the member that "enumerator" names, or the
// library base and offsets of a "syscall" («syscall SocketBase 5», «syscall 1 0»).
void TpqSimplePasPar::FreePascalDirective() {
  // The flags are taken before Consume, which moves past the word.
  bool WeakExternal = AtWord(u"weakexternal");
  bool Enumerator = AtWord(u"enumerator");
  bool SysCall = AtWord(u"syscall");
  Consume();
  if (Enumerator) {
    if (TokenID() == ptIdentifier)
      Consume();
  } else if (SysCall) {
    // «syscall sysTrapA, sysTrapB», «syscall sysLibTrapCustom + 1»
    int Last = -1;
    // Identifiers, integers and commas continue the argument list. Each non-comma part is read as
    // an additive expression, so «sysLibTrapCustom + 1» is one part.
    while ((TokenID() == ptIdentifier || TokenID() == ptIntegerConst || TokenID() == ptComma) &&
           Progressed(Last)) {
      if (TokenID() == ptComma)
        Consume();
      else
        AdditiveExpr();
    }
  } else if (TokenID() == ptColon) {
    Consume();
    ConstExpr();
  } else if (WeakExternal && TokenID() != ptSemiColon) {
    if (ExID() != ptName)
      AdditiveExpr();
    ExternalSpec();
  }
}

// A listed word is a directive unless it is "public" and StartsMemberName holds. Otherwise the
// Free Pascal words and bracketed lists are tried.
bool TpqSimplePasPar::AtRoutineDirective(const TTokenSet& AWords) {
  if (ExIDIn(AWords))
    return ExID() != ptPublic || !StartsMemberName();
  return AtFreePascalDirective() || StartsExternalBrackets();
}

// Plain identifiers reach FreePascalDirective, and keyword directives reach RoutineDirective.
void TpqSimplePasPar::AnyRoutineDirective() {
  if (ExID() == ptPublic)
    PublicNameDirective();
  else if (TokenID() == ptIdentifier && ExID() == ptUnknown)
    FreePascalDirective();
  else
    RoutineDirective();
}

// If the next word is neither "index" nor "name", nothing is consumed.
void TpqSimplePasPar::ExternalSpec() {
  if (ExID() == ptIndex) {
    IndexSpecifier();
  } else if (ExID() == ptName) {
    Consume();
    AdditiveExpr();
  }
}

// --- statements ---------------------------------------------------------------------

void TpqSimplePasPar::CompoundStmt() {
  ExpectToken(ptBegin);
  StatementList();
  ExpectToken(ptEnd);
}

void TpqSimplePasPar::StatementSequence() { StatementList(); }

// Each statement is followed by a call to SemicolonSeparator before the start set is tested again.
void TpqSimplePasPar::StatementList() {
  int Last = -1;
  // A statement that takes nothing (such as one starting with "^") ends the list.
  while (CStatementStarts.Contains(TokenID()) && Progressed(Last)) {
    Statement();
    SemicolonSeparator();
  }
}

void TpqSimplePasPar::Statement() {
  // An identifier or an integer followed by ":" is a label. An integer in any other position is
  // reported and consumed, so parsing can move on past it.
  TNestingGuard Guard(*this);
  switch (TokenID()) {
  case ptAsm: AsmBlock(); break;
  case ptBegin: CompoundStmt(); break;
  case ptCase: CaseStmt(); break;
  case ptFor: ForStmt(); break;
  case ptIdentifier:
    if (AheadTokenID() == ptColon)
      LabeledStmt();
    else
      AssignOrCallStmt();
    break;
  case ptIf: IfStmt(); break;
  case ptInherited: InheritedStmt(); break;
  case ptInline: InlineCodeStmt(); break;
  case ptIntegerConst:
    if (AheadTokenID() == ptColon) {
      LabeledStmt();
    } else {
      SynError(InvalidLabeledStatement);
      Consume();
    }
    break;
  case ptRaise: RaiseStmt(); break;
  case ptRepeat: RepeatStmt(); break;
  case ptSemiColon: EmptyStmt(); break;
  case ptTry: TryStmt(); break;
  case ptWhile: WhileStmt(); break;
  case ptWith: WithStmt(); break;
  default: AssignOrCallStmt(); break;
  }
}

void TpqSimplePasPar::EmptyStmt() {}

// Calls and assignment targets both start as a variable reference. Only a following ":=" or a
// compound operator turns the statement into an assignment. A "^" start matches no case and
// consumes nothing.
void TpqSimplePasPar::AssignOrCallStmt() {
  switch (TokenID()) {
  case ptAddressOp:
  case ptDoubleAddressOp:
  case ptIdentifier:
  case ptRoundOpen:
  case ptString:
    VariableReference();
    if (TokenID() == ptAssign) {
      AssignOperator();
      Expression();
    } else if (AtCompoundAssign()) {
      CompoundAssignOperator();
      Expression();
    }
    break;
  case ptGoto: GotoStmt(); break;
  default: break;
  }
}

void TpqSimplePasPar::AssignOperator() { ExpectToken(ptAssign); }

// Free Pascal's "+=", "-=", "*=" and "/=": the operator and "=" without a gap.
bool TpqSimplePasPar::AtCompoundAssign() {
  // The "=" must start exactly one character after the operator. In «A += 1», "+" at offset p and
  // "=" at p+1 match, while «A + = 1» does not.
  static constexpr TTokenSet Operators = {ptMinus, ptPlus, ptSlash, ptStar};
  return Operators.Contains(TokenID()) && AheadTokenID() == ptEqual &&
         FLexer->AheadLex().TokenPos() == FLexer->TokenPos() + 1;
}

void TpqSimplePasPar::CompoundAssignOperator() {
  Consume();
  ExpectToken(ptEqual);
}

void TpqSimplePasPar::GotoStmt() {
  ExpectToken(ptGoto);
  LabelName();
}

void TpqSimplePasPar::LabeledStmt() {
  if (TokenID() == ptIdentifier || TokenID() == ptIntegerConst)
    Consume();
  else
    SynError(InvalidLabeledStatement);
  ExpectToken(ptColon);
  Statement();
}

// The inner IfStmt checks for "else" first, so an "else" binds to the nearest "if".
void TpqSimplePasPar::IfStmt() {
  ExpectToken(ptIf);
  Expression();
  IfThenPart();
  if (TokenID() == ptElse)
    IfElsePart();
}

void TpqSimplePasPar::IfThenPart() {
  ExpectToken(ptThen);
  Statement();
}

void TpqSimplePasPar::IfElsePart() {
  ExpectToken(ptElse);
  Statement();
}

// At least one arm is required. After each ";" a new arm is read only if the next token is not
// "else", "end" or "otherwise". This allows a ";" before the else part or before "end".
void TpqSimplePasPar::CaseStmt() {
  ExpectToken(ptCase);
  Expression();
  ExpectToken(ptOf);
  CaseArm();
  int Last = -1;
  while (TokenID() == ptSemiColon && Progressed(Last)) {
    SemicolonSeparator();
    if (TokenID() != ptElse && TokenID() != ptEnd && !AtOtherwiseWord())
      CaseArm();
  }
  if (TokenID() == ptElse || AtOtherwiseWord())
    CaseElsePart();
  ExpectToken(ptEnd);
}

// Free Pascal's "otherwise" for the "else" of a case statement; followed by ":",
// "," or ".." it is a case label.
bool TpqSimplePasPar::AtOtherwiseWord() {
  // «otherwise: X;» and «otherwise, B: X;» treat "otherwise" as a case label. «otherwise WriteLn»
  // begins the else part.
  if (!AtWord(u"otherwise"))
    return false;
  TptTokenKind Next = AheadTokenID();
  return Next != ptColon && Next != ptComma && Next != ptDotDot;
}

void TpqSimplePasPar::CaseArm() {
  CaseLabelList();
  ExpectToken(ptColon);
  // An arm with nothing after ":" takes the empty statement, and the ";" is left for CaseStmt.
  if (TokenID() == ptSemiColon)
    EmptyStmt();
  else
    Statement();
}

void TpqSimplePasPar::CaseLabelList() {
  CaseLabel();
  while (TokenID() == ptComma) {
    Consume();
    CaseLabel();
  }
}

void TpqSimplePasPar::CaseLabel() {
  ConstExpr();
  if (TokenID() == ptDotDot) {
    Consume();
    ConstExpr();
  }
}

// The else part holds a statement sequence, not a single statement. Its optional trailing ";" is
// consumed before "end".
void TpqSimplePasPar::CaseElsePart() {
  if (AtOtherwiseWord())
    Consume();
  else
    ExpectToken(ptElse);
  StatementSequence();
  SemicolonSeparator();
}

void TpqSimplePasPar::ForStmt() {
  ExpectToken(ptFor);
  // An identifier followed by "(" can only be a typecast, because a plain loop variable is
  // followed by ":=" or "in".
  if (TokenID() == ptIdentifier && AheadTokenID() == ptRoundOpen) {
    // «for TDbgThread(T) in List do»: the loop variable under a typecast. The tree
    // keeps the variable, as if written without the cast.
    Consume();
    ExpectToken(ptRoundOpen);
    DottedName();
    ExpectToken(ptRoundClose);
  } else {
    DottedName();
  }
  // If neither ":=" nor "in" follows, the error comes from ExpectToken(ptDo).
  if (TokenID() == ptAssign) {
    ExpectToken(ptAssign);
    ForStartValue();
    if (TokenID() == ptTo)
      ForToBound();
    else if (TokenID() == ptDownto)
      ForDowntoBound();
    else
      SynError(InvalidForStatement);
  } else if (TokenID() == ptIn) {
    ForInCollection();
  }
  ExpectToken(ptDo);
  Statement();
}

void TpqSimplePasPar::ForStartValue() { Expression(); }

void TpqSimplePasPar::ForToBound() {
  ExpectToken(ptTo);
  Expression();
}

void TpqSimplePasPar::ForDowntoBound() {
  ExpectToken(ptDownto);
  Expression();
}

void TpqSimplePasPar::ForInCollection() {
  ExpectToken(ptIn);
  Expression();
}

void TpqSimplePasPar::WhileStmt() {
  ExpectToken(ptWhile);
  Expression();
  ExpectToken(ptDo);
  Statement();
}

void TpqSimplePasPar::RepeatStmt() {
  ExpectToken(ptRepeat);
  StatementSequence();
  ExpectToken(ptUntil);
  Expression();
}

void TpqSimplePasPar::WithStmt() {
  ExpectToken(ptWith);
  WithTargets();
  ExpectToken(ptDo);
  Statement();
}

void TpqSimplePasPar::WithTargets() {
  Expression();
  while (TokenID() == ptComma) {
    Consume();
    Expression();
  }
}

// A try needs either "except" or "finally". Any other token is reported and no "end" is expected.
void TpqSimplePasPar::TryStmt() {
  ExpectToken(ptTry);
  StatementSequence();
  switch (TokenID()) {
  case ptExcept:
    Consume();
    ExceptBlock();
    ExpectToken(ptEnd);
    break;
  case ptFinally:
    Consume();
    FinallyBlock();
    ExpectToken(ptEnd);
    break;
  default: SynError(InvalidTryStatement); break;
  }
}

void TpqSimplePasPar::FinallyBlock() { StatementSequence(); }

// Without "on", the except part holds plain statements. The else part is recognised only after a
// list of handlers.
void TpqSimplePasPar::ExceptBlock() {
  if (ExID() != ptOn) {
    StatementSequence();
    return;
  }
  HandlerList();
  if (TokenID() == ptElse)
    ExceptElsePart();
}

void TpqSimplePasPar::ExceptElsePart() {
  Consume();
  StatementSequence();
}

void TpqSimplePasPar::HandlerList() {
  int Last = -1;
  while (ExID() == ptOn && Progressed(Last)) {
    OnHandler();
    SemicolonSeparator();
  }
}

void TpqSimplePasPar::OnHandler() {
  ExpectDirective(ptOn);
  HandlerSubject();
  ExpectToken(ptDo);
  Statement();
}

void TpqSimplePasPar::HandlerSubject() {
  // «on E: Exception do» names a variable, while «on Exception do» names only the type.
  if (AheadTokenID() == ptColon)
    HandlerVariable();
  else
    HandlerType();
}

void TpqSimplePasPar::HandlerVariable() {
  ExpectToken(ptIdentifier);
  ExpectToken(ptColon);
  HandlerType();
}

void TpqSimplePasPar::HandlerType() { TypeDef(); }

void TpqSimplePasPar::RaiseStmt() {
  ExpectToken(ptRaise);
  // A bare «raise» re-raises the current exception. An expression is read only when one of these
  // tokens starts it.
  switch (TokenID()) {
  case ptAddressOp:
  case ptDoubleAddressOp:
  case ptIdentifier:
  case ptRoundOpen: Expression(); break;
  default: break;
  }
  if (ExID() == ptAt)
    RaiseAtClause();
}

// "at Address" or "at Address, Frame": where the exception appears to come from.
void TpqSimplePasPar::RaiseAtClause() {
  ExpectDirective(ptAt);
  Expression();
  if (TokenID() == ptComma) {
    Consume();
    Expression();
  }
}

void TpqSimplePasPar::InheritedStmt() {
  ExpectToken(ptInherited);
  // «inherited;» alone calls the same routine in the ancestor. «inherited Create(A)» is read as a
  // statement that starts with "Create".
  if (TokenID() == ptIdentifier)
    Statement();
}

// Machine code written inline, such as «inline($90/$90)»: integer constants separated by "/".
void TpqSimplePasPar::InlineCodeStmt() {
  ExpectToken(ptInline);
  ExpectToken(ptRoundOpen);
  ExpectToken(ptIntegerConst);
  while (TokenID() == ptSlash) {
    Consume();
    ExpectToken(ptIntegerConst);
  }
  ExpectToken(ptRoundClose);
}

void TpqSimplePasPar::AsmBlock() {
  // Asm mode is set before "asm" is consumed, so the lexer reads the block's contents as
  // assembler.
  FLexer->SetAsmCode(true);
  ExpectToken(ptAsm);
  while (TokenID() != ptEnd) {
    // A local label such as «@@loop» is two tokens, and both are consumed together.
    if (TokenID() == ptAddressOp || TokenID() == ptDoubleAddressOp) {
      Consume();
      Consume();
    } else if (CAsmBlockEnders.Contains(TokenID())) {
      FLexer->SetAsmCode(false);
      ExpectToken(ptEnd);
      return;
    } else if (TokenID() == ptNull) {
      FLexer->SetAsmCode(false);
      ExpectToken(ptEnd);
      return;
    } else {
      Consume();
    }
  }
  // Asm mode is switched off before "end" is taken.
  FLexer->SetAsmCode(false);
  ExpectToken(ptEnd);
  // The registers the block changes: «end ['rax', 'rbx'];».
  if (TokenID() == ptSquareOpen) {
    Consume();
    int Last = -1;
    while ((TokenID() == ptStringConst || TokenID() == ptComma) && Progressed(Last))
      Consume();
    ExpectToken(ptSquareClose);
  }
}

} // namespace iw::pascal
