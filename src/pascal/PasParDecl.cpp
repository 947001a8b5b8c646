// Grammar: files, sections, uses clauses and declarations.
#include "SimplePasPar.h"

namespace iw::pascal {

namespace {

// The hint words that TypeHints loops over; HintsAfterSemicolon and VarDirectives also use them,
// and VarDirectives widens them with linking words. library is a reserved token, so TypeHints
// matches it by TokenID while matching the others by ExID.
constexpr TTokenSet CHintWords = {ptDeprecated, ptExperimental, ptLibrary, ptPlatform,
                                  ptUnimplemented};
// The tokens that keep InterfacePart reading items. Unlike CDeclarationItems it lacks class,
// constructor, destructor and label, because an interface gives only routine headings, which
// ExportedHeading reads.
constexpr TTokenSet CInterfaceItems = {ptConst,          ptExports,    ptFunction,
                                       ptProcedure,      ptProperty,   ptResourcestring,
                                       ptSquareOpen,     ptThreadvar,  ptType,
                                       ptVar};
// The tokens that keep ImplementationPart and DeclarationList calling DeclarationItem; every token
// here has a case in DeclarationItem's switch.
constexpr TTokenSet CDeclarationItems = {ptClass,     ptConst,     ptConstructor, ptDestructor,
                                         ptExports,   ptFunction,  ptLabel,       ptProcedure,
                                         ptProperty,  ptResourcestring, ptSquareOpen, ptThreadvar,
                                         ptType,      ptVar};
// Operators that make a bracketed typed constant an expression.
constexpr TTokenSet CConstantExprOps = {ptPlus, ptMinus, ptStar, ptSlash, ptAnd,
                                        ptOr,   ptXor,   ptShl,  ptShr};

} // namespace

// --- files ----------------------------------------------------------------------

void TpqSimplePasPar::SourceFile() {
  // Leading junk is skipped before the first real token is examined. A file that starts with none
  // of the four heading words is read by DeclarationsFile as a bare run of declarations.
  SkipInitialJunk();
  switch (GenID()) {
  case ptUnit: UnitFile(); break;
  case ptProgram: ProgramFile(); break;
  case ptLibrary: LibraryFile(); break;
  case ptPackage: PackageFile(); break;
  default: DeclarationsFile(); break;
  }
}

void TpqSimplePasPar::UnitFile() {
  ExpectToken(ptUnit);
  UnitName();
  // Hints may stand before the heading's ";" («unit U platform;») or after it; HintsAfterSemicolon
  // reads the second form.
  TypeHints();
  SemicolonSeparator();
  HintsAfterSemicolon(); // «unit U; deprecated;»
  InterfacePart();
  // In interface-only mode parsing stops here, so neither the implementation nor the final "." is
  // read.
  if (FInterfaceOnly)
    return;
  // The Mac dialect lets a unit end after its interface part, as the compiler
  // reads «end» there in that mode only.
  if (TokenID() == ptEnd && FLexer->MacPascal()) {
    Consume();
    ExpectToken(ptPoint);
    return;
  }
  ImplementationPart();
  // After the implementation part a unit may end with a begin...end block, whose end CompoundStmt
  // reads, or with a bare end, or with an initialization part and/or a finalization part closed by
  // end. Any other token goes straight to the "." check.
  switch (TokenID()) {
  case ptBegin: CompoundStmt(); break;
  case ptEnd: Consume(); break;
  // A finalization part may follow an initialization part, or may stand alone as in the next case.
  case ptInitialization:
    InitializationPart();
    if (TokenID() == ptFinalization)
      FinalizationPart();
    ExpectToken(ptEnd);
    break;
  case ptFinalization:
    FinalizationPart();
    ExpectToken(ptEnd);
    break;
  default: break;
  }
  ExpectToken(ptPoint);
}

void TpqSimplePasPar::ProgramFile() {
  ExpectToken(ptProgram);
  UnitName();
  // The optional program parameters, «program P(Input, Output);», are read as a plain identifier
  // list.
  if (TokenID() == ptRoundOpen) {
    Consume();
    IdentifierList();
    ExpectToken(ptRoundClose);
  }
  // In interface-only mode only the heading is read, and the ";" after it is left unread.
  if (FInterfaceOnly)
    return;
  SemicolonSeparator();
  ProgramBlock();
  ExpectToken(ptPoint);
}

void TpqSimplePasPar::ProgramBlock() {
  // A program's uses clause may stand only at the head of its block; RoutineBlock then reads the
  // declarations and the main code.
  if (TokenID() == ptUses)
    ProgramUses();
  RoutineBlock();
}

void TpqSimplePasPar::LibraryFile() {
  ExpectToken(ptLibrary);
  UnitName();
  SemicolonSeparator();
  LibraryBlock();
  ExpectToken(ptPoint);
}

void TpqSimplePasPar::LibraryBlock() {
  // Unlike ProgramBlock, this block's main code is optional: after the declarations comes either
  // begin...end or just the closing end.
  if (TokenID() == ptUses)
    ProgramUses();
  DeclarationList();
  if (TokenID() == ptBegin)
    CompoundStmt();
  else
    ExpectToken(ptEnd);
}

void TpqSimplePasPar::PackageFile() {
  // package, requires and contains are matched with ExpectDirective and ExID rather than as
  // reserved tokens. The two clauses are optional but, when both are present, must come in this
  // order. Attribute sections may follow before the closing «end.».
  ExpectDirective(ptPackage);
  UnitName();
  SemicolonSeparator();
  if (ExID() == ptRequires)
    RequiresClause();
  if (ExID() == ptContains)
    ContainsClause();
  int Last = -1;
  while (TokenID() == ptSquareOpen && Progressed(Last))
    AttributeClause();
  ExpectToken(ptEnd);
  ExpectToken(ptPoint);
}

void TpqSimplePasPar::RequiresClause() {
  // A comma list of dotted package names, «requires rtl, Vcl.Core;», closed by ";".
  ExpectDirective(ptRequires);
  RequiredPackage();
  while (TokenID() == ptComma) {
    Consume();
    RequiredPackage();
  }
  SemicolonSeparator();
}

void TpqSimplePasPar::RequiredPackage() {
  // Each part is a single identifier, and the parts are joined by ".".
  RequiredPackagePart();
  while (TokenID() == ptPoint) {
    Consume();
    RequiredPackagePart();
  }
}

void TpqSimplePasPar::RequiredPackagePart() { ExpectToken(ptIdentifier); }

void TpqSimplePasPar::ContainsClause() {
  // Entries are read by UsedUnit, so «contains A in 'a.pas', B;» is accepted.
  ExpectDirective(ptContains);
  UsedUnit();
  while (TokenID() == ptComma) {
    Consume();
    UsedUnit();
  }
  SemicolonSeparator();
}

void TpqSimplePasPar::DeclarationsFile() {
  // The loop reads declarations in any order until the end of input. A token that starts none of
  // them is consumed one by one, so the loop always reaches ptNull.
  while (TokenID() != ptNull) {
    // The position is saved so the check at the end of the round can tell whether this round
    // consumed anything.
    int Before = FLexer->TokenPos();
    switch (TokenID()) {
    case ptClass:
    case ptConstructor:
    case ptDestructor:
    case ptFunction:
    case ptProcedure: RoutineDecl(); break;
    case ptConst:
    case ptResourcestring: ConstSection(); break;
    case ptExports: ExportsClause(); break;
    case ptLabel: LabelSection(); break;
    case ptVar:
    case ptThreadvar: VarSection(); break;
    case ptType: TypeSection(); break;
    case ptIdentifier: {
      // A generic word is skipped and ends the round. An operator word starts a routine. An
      // identifier followed by ":" or "=" is a constant, as in «C = 5;» or «C: Integer = 5;». Any
      // other identifier is dropped.
      if (SkipGenericWord())
        break;
      if (AtOperatorWord()) {
        RoutineDecl();
        break;
      }
      TptTokenKind Next = AheadTokenID();
      if (Next == ptColon || Next == ptEqual) {
        ConstDecl();
        // Here the ";" after the constant is optional.
        if (TokenID() == ptSemiColon)
          SemicolonSeparator();
      } else {
        Consume();
      }
      break;
    }
    default: Consume(); break;
    }
    // Without this step, a rule that consumed nothing would leave the while loop on the same token
    // forever.
    if (FLexer->TokenPos() == Before && TokenID() != ptNull)
      Consume(); // a rule that took nothing: step over the token
  }
}

// --- names and uses -----------------------------------------------------------

void TpqSimplePasPar::UnitName() {
  // A dotted name such as «System.SysUtils», where each part must be an identifier.
  UnitNamePart();
  while (TokenID() == ptPoint) {
    Consume();
    UnitNamePart();
  }
}

void TpqSimplePasPar::UnitNamePart() { ExpectToken(ptIdentifier); }

void TpqSimplePasPar::UsesClause() {
  ExpectToken(ptUses);
  UsesItems();
  SemicolonSeparator();
}

// A unit's uses clause may name a unit's file as a program's does ("uses X in 'x.pas'").
void TpqSimplePasPar::UsesItems() {
  // The clause is a comma list ended by the first token that is not ",".
  UsedUnit();
  while (TokenID() == ptComma) {
    Consume();
    UsedUnit();
  }
}

void TpqSimplePasPar::UnitReference() {
  // This has the same shape as UnitName: identifier parts joined by ".".
  UnitNamePart();
  while (TokenID() == ptPoint) {
    Consume();
    UnitNamePart();
  }
}

void TpqSimplePasPar::ProgramUses() {
  // This takes the same steps as UsesClause followed by UsesItems.
  ExpectToken(ptUses);
  UsedUnit();
  while (TokenID() == ptComma) {
    Consume();
    UsedUnit();
  }
  SemicolonSeparator();
}

void TpqSimplePasPar::UsedUnit() {
  UsedUnitName();
  // The optional path after in is read as a constant expression, so a concatenated string is
  // accepted as well as a literal.
  if (TokenID() == ptIn) {
    Consume();
    UsedUnitPath();
  }
}

void TpqSimplePasPar::UsedUnitName() { UnitReference(); }
void TpqSimplePasPar::UsedUnitPath() { ConstExpr(); }

void TpqSimplePasPar::IdentifierList() {
  // The entries are comma separated; IdentifierWord does not check each entry's kind.
  IdentifierWord();
  while (TokenID() == ptComma) {
    Consume();
    IdentifierWord();
  }
}

// Whatever token stands is taken without checking its kind, so a keyword or a literal passes as a
// name here.
void TpqSimplePasPar::IdentifierWord() { Consume(); }

// «TBitConverter.specialize UnsafeFrom<T>»: "specialize" may stand before any part.
void TpqSimplePasPar::DottedName() {
  // specialize may stand before the first part and before each part after a ".".
  SkipSpecializeWord();
  IdentifierWord();
  while (TokenID() == ptPoint) {
    DotOperator();
    SkipSpecializeWord();
    IdentifierWord();
  }
}

// --- sections -------------------------------------------------------------------

void TpqSimplePasPar::InterfacePart() {
  ExpectToken(ptInterface);
  // Only a uses clause directly after interface is read; after that the loop reads items until a
  // token that cannot start one, such as implementation.
  if (TokenID() == ptUses)
    UsesClause();
  int Last = -1;
  while ((CInterfaceItems.Contains(TokenID()) || AtGenericWord() || AtOperatorWord()) && Progressed(Last))
    InterfaceDeclItem();
}

void TpqSimplePasPar::InterfaceDeclItem() {
  // A generic word before an item is skipped first. Routines in an interface are headings only, so
  // they go to ExportedHeading rather than to RoutineDecl.
  SkipGenericWord();
  if (AtOperatorWord()) {
    ExportedHeading();
    return;
  }
  switch (TokenID()) {
  case ptConst:
  case ptResourcestring: ConstSection(); break;
  case ptExports: ExportsClause(); break;
  case ptFunction:
  case ptProcedure: ExportedHeading(); break;
  case ptProperty: UnitPropertySection(); break;
  case ptSquareOpen: AttributeClause(); break;
  case ptVar:
  case ptThreadvar: VarSection(); break;
  case ptType: TypeSection(); break;
  // This is reached when the token left after SkipGenericWord has no case above.
  default: SynError(InvalidInterfaceDeclaration); break;
  }
}

void TpqSimplePasPar::ImplementationPart() {
  // This mirrors InterfacePart, but the items are full declarations, so routines here have bodies.
  ExpectToken(ptImplementation);
  if (TokenID() == ptUses)
    UsesClause();
  int Last = -1;
  while ((CDeclarationItems.Contains(TokenID()) || AtGenericWord() || AtOperatorWord()) && Progressed(Last))
    DeclarationItem();
}

void TpqSimplePasPar::DeclarationList() {
  // This is ImplementationPart's item loop without the leading keyword and uses clause;
  // LibraryBlock uses it.
  int Last = -1;
  while ((CDeclarationItems.Contains(TokenID()) || AtGenericWord() || AtOperatorWord()) && Progressed(Last))
    DeclarationItem();
}

void TpqSimplePasPar::DeclarationItem() {
  // This matches InterfaceDeclItem, but routines are read with their bodies, and class methods,
  // constructors, destructors and labels are allowed.
  SkipGenericWord();
  if (AtOperatorWord()) {
    RoutineDecl();
    return;
  }
  switch (TokenID()) {
  case ptClass:
  case ptConstructor:
  case ptDestructor:
  case ptFunction:
  case ptProcedure: RoutineDecl(); break;
  case ptConst:
  case ptResourcestring: ConstSection(); break;
  case ptExports: ExportsClause(); break;
  case ptLabel: LabelSection(); break;
  case ptProperty: UnitPropertySection(); break;
  case ptSquareOpen: AttributeClause(); break;
  case ptVar:
  case ptThreadvar: VarSection(); break;
  case ptType: TypeSection(); break;
  default: SynError(InvalidDeclarationSection); break;
  }
}

// Properties of a unit: "property" and one or more properties, the further ones
// without the word: «property A: Integer read GetA; B: Integer read GetB;».
void TpqSimplePasPar::UnitPropertySection() {
  // After the first property, an identifier followed by ":" or by "[" (an indexed property) is
  // read as a further property without the word property. Any other follower, such as «X =», ends
  // the section and leaves the identifier to the caller.
  PropertyDecl();
  int Last = -1;
  while (TokenID() == ptIdentifier && !AtOperatorWord() && !AtGenericWord() && Progressed(Last)) {
    TptTokenKind Next = AheadTokenID();
    if (Next != ptColon && Next != ptSquareOpen)
      break;
    FurtherPropertyDecl();
  }
}

void TpqSimplePasPar::InitializationPart() {
  ExpectToken(ptInitialization);
  StatementSequence();
}

void TpqSimplePasPar::FinalizationPart() {
  ExpectToken(ptFinalization);
  StatementSequence();
}

// Labels may be identifiers or integers, as in «label 10, Done;».
void TpqSimplePasPar::LabelSection() {
  ExpectToken(ptLabel);
  LabelName();
  while (TokenID() == ptComma) {
    Consume();
    LabelName();
  }
  SemicolonSeparator();
}

void TpqSimplePasPar::LabelName() {
  // An integer is accepted as a label as well as an identifier.
  if (TokenID() == ptIdentifier || TokenID() == ptIntegerConst)
    Consume();
  else
    SynError(InvalidLabelId);
}

void TpqSimplePasPar::ExportsClause() {
  // A comma list of exported routines closed by ";".
  ExpectToken(ptExports);
  ExportsEntry();
  while (TokenID() == ptComma) {
    Consume();
    ExportsEntry();
  }
  SemicolonSeparator();
}

void TpqSimplePasPar::ExportsEntry() {
  // Optional parts are taken in a fixed order: index, then name, then resident, as in «Foo index 3
  // name 'Bar' resident». The name is read as an additive expression, so a concatenated string is
  // accepted.
  ExpectToken(ptIdentifier);
  if (ExID() == ptIndex) {
    Consume();
    ExpectToken(ptIntegerConst);
  }
  if (ExID() == ptName) {
    Consume();
    AdditiveExpr();
  }
  if (ExID() == ptResident)
    Consume();
}

// --- constants ------------------------------------------------------------------

void TpqSimplePasPar::ConstSection() {
  // Last is shared by both loops, and only one of them runs in a given call.
  int Last = -1;
  switch (TokenID()) {
  case ptConst:
    Consume();
    // Attribute sections may stand between constants. Each constant is followed by its ";" and
    // then by any directives, because a typed constant can carry linking words.
    while ((TokenID() == ptIdentifier || TokenID() == ptSquareOpen) && !AtSectionEndingOperator() &&
           Progressed(Last)) {
      if (TokenID() == ptSquareOpen) {
        AttributeClause();
      } else {
        ConstDecl();
        SemicolonSeparator();
        VarDirectives(); // typed constants are variables: «C: Pointer = nil; public name 'X';»
      }
    }
    break;
  case ptResourcestring:
    Consume();
    // Each resourcestring entry must be an identifier followed by its own ";".
    while (TokenID() == ptIdentifier && Progressed(Last)) {
      ResourceStringDecl();
      SemicolonSeparator();
    }
    break;
  default: SynError(InvalidConstSection); break;
  }
}

void TpqSimplePasPar::ConstDecl() {
  // A ":" after the name means a typed constant, «C: T = (1, 2)»; an "=" means a plain constant,
  // «C = 1 + 2». Hints follow the value: «C = 1 deprecated;».
  ConstName();
  switch (TokenID()) {
  case ptColon: TypedConstantTail(); break;
  case ptEqual: PlainConstantTail(); break;
  default: SynError(InvalidConstantDeclaration); break;
  }
  TypeHints();
}

void TpqSimplePasPar::ConstName() { ExpectToken(ptIdentifier); }

void TpqSimplePasPar::TypedConstantTail() {
  // The type may be a full TypeDef, such as an inline array type. The value is read by
  // TypedConstantValue, so it can be bracketed.
  ExpectToken(ptColon);
  ConstTypeRef();
  ExpectToken(ptEqual);
  ConstTypedValue();
}

void TpqSimplePasPar::ConstTypeRef() { TypeDef(); }
void TpqSimplePasPar::ConstTypedValue() { TypedConstantValue(); }

void TpqSimplePasPar::PlainConstantTail() {
  // A plain constant's value is a full expression, so relational operators are allowed.
  ExpectToken(ptEqual);
  ConstValueExpr();
}

void TpqSimplePasPar::ConstValueExpr() { Expression(); }

void TpqSimplePasPar::ResourceStringDecl() {
  // A resource string is made of string expressions joined by "+"; hints may follow the last
  // piece.
  IdentifierWord();
  ExpectToken(ptEqual);
  CharStringExpr();
  while (TokenID() == ptPlus) {
    Consume();
    CharStringExpr();
  }
  TypeHints();
}

void TpqSimplePasPar::TypedConstantValue() {
  TNestingGuard Guard(*this);
  // A value that does not start with "(" is an ordinary constant expression.
  if (TokenID() != ptRoundOpen) {
    ConstExpr();
    return;
  }
  // With skipping enabled, a bracketed value whose scan reports a token other than ptNull, and not
  // one of CConstantExprOps, is passed over whole instead of being parsed.
  if (int Ahead = ptNull; FSkipBracketedValues && ScanBracketedValue(Ahead) && Ahead != ptNull &&
                          !CConstantExprOps.Contains(static_cast<TptTokenKind>(Ahead))) {
    SkipBrackets();  // an array or record value, brackets and all
    return;
  }
  // ConstantScanStop picks the reading. For «(1 + 2) * 3» it reports an operator, so the whole
  // value is an expression. For «(X: 1; Y: 2)» it reports ":", so the value is a record. For «(1,
  // 2)» it reports another token, so the value is an array. For ptNull nothing is read.
  TptTokenKind Stop = static_cast<TptTokenKind>(ConstantScanStop());
  if (CConstantExprOps.Contains(Stop))
    ConstExpr();
  else if (Stop == ptColon)
    RecordConstantValue();
  else if (Stop != ptNull)
    ArrayConstantValue();
}

void TpqSimplePasPar::ArrayConstantValue() {
  // Each element is itself a typed constant value, so «((1, 2), (3, 4))» nests through recursion.
  // An element may also be a «lo..hi» pair.
  ExpectToken(ptRoundOpen);
  for (;;) {
    TypedConstantValue();
    if (TokenID() == ptDotDot) {
      Consume();
      TypedConstantValue();
    }
    if (TokenID() != ptComma)
      break;
    Consume();
  }
  ExpectToken(ptRoundClose);
}

void TpqSimplePasPar::RecordConstantValue() {
  // Fields are separated by ";", and a trailing ";" before ")" is accepted: «(X: 1; Y: 2;)».
  ExpectToken(ptRoundOpen);
  RecordConstantField();
  int Last = -1;
  while (TokenID() == ptSemiColon && Progressed(Last)) {
    SemicolonSeparator();
    if (TokenID() != ptRoundClose)
      RecordConstantField();
  }
  ExpectToken(ptRoundClose);
}

void TpqSimplePasPar::RecordConstantField() {
  // The field value is parsed recursively, so it may itself be a record or an array.
  ExpectToken(ptIdentifier);
  ExpectToken(ptColon);
  TypedConstantValue();
}

// --- variables ------------------------------------------------------------------

void TpqSimplePasPar::VarSection() {
  // If the section word is missing, an error is raised but the declarations are still read.
  if (TokenID() == ptVar || TokenID() == ptThreadvar)
    Consume();
  else
    SynError(InvalidVarSection);
  int Last = -1;
  // The loop stops at an operator word so that an operator declaration after the section is left
  // to the caller.
  while ((TokenID() == ptIdentifier || TokenID() == ptSquareOpen) && !AtOperatorWord() &&
         Progressed(Last)) {
    if (TokenID() == ptSquareOpen) {
      AttributeClause();
    } else {
      VarDecl();
      SemicolonSeparator();
      VarDirectives();
    }
  }
}

void TpqSimplePasPar::VarDecl() {
  // For example, «A, B: Integer deprecated = 5 platform». Hints are checked both before and after
  // the absolute clause or the initial value.
  VarNameList();
  ExpectToken(ptColon);
  TypeDef();
  TypeHints();
  if (GenID() == ptAbsolute)
    AbsoluteClause();
  else if (GenID() == ptEqual)
    VarInitialValue();
  TypeHints();
  // Linking words before the ";": «COLORS: cint cvar; external;», «F: T external 'lib';».
  if (AtWord(u"cvar"))
    Consume();
  // After external comes an optional library expression, skipped when ";" or name follows at once,
  // as in «external name 'X'». ExternalSpec then reads the rest.
  if (ExID() == ptExternal) {
    Consume();
    if (TokenID() != ptSemiColon && ExID() != ptName)
      AdditiveExpr();
    ExternalSpec();
  }
}

void TpqSimplePasPar::VarNameList() {
  VarName();
  while (TokenID() == ptComma) {
    Consume();
    VarName();
  }
}

void TpqSimplePasPar::VarName() { ExpectToken(ptIdentifier); }

void TpqSimplePasPar::AbsoluteClause() {
  // The address after absolute is a full expression, such as another variable's name.
  ExpectDirective(ptAbsolute);
  ConstValueExpr();
}

void TpqSimplePasPar::VarInitialValue() {
  // The initial value is read as a typed constant, so «A: array[0..1] of Integer = (1, 2)» is
  // accepted.
  ExpectToken(ptEqual);
  ConstTypedValue();
}

// --- types ----------------------------------------------------------------------

void TpqSimplePasPar::TypeSection() {
  ExpectToken(ptType);
  // Attribute sections may stand between type declarations. The section ends at a token that is
  // neither an identifier nor "[".
  int Last = -1;
  while ((TokenID() == ptIdentifier || TokenID() == ptSquareOpen) && !AtSectionEndingOperator() &&
         Progressed(Last)) {
    if (TokenID() == ptSquareOpen) {
      AttributeClause();
      continue;
    }
    SkipGenericWord();
    // Remembered runs the lambda as a trial of kind tkTypeDeclStart and returns the token after
    // the name and any generic parameters. For «TList<T> = class», the trial reads TList and <T>
    // and reports "=". TypeDecl then reads the name again.
    int Stop = Remembered(TTrialKind::tkTypeDeclStart, [](TpqSimplePasPar& T) {
      T.Consume();
      if (T.TokenID() == ptLower)
        T.GenericParameterList();
      return static_cast<int>(T.TokenID());
    });
    // Only an "=" after the name makes this a type declaration; any other token ends the section
    // without being consumed.
    if (Stop != ptEqual)
      break;
    TypeDecl();
    // An "=" left after the type is read as a typed constant value.
    if (TokenID() == ptEqual)
      TypedConstantValue();
    SemicolonSeparator();
    // Hints are also accepted after the declaration's ";": «T = Integer; deprecated;».
    HintsAfterSemicolon();
  }
}

void TpqSimplePasPar::TypeDecl() {
  TypeDeclName();
  ExpectToken(ptEqual);
  // Ahead is the token after the first token of the type. The class and interface choices below
  // test it for "of" or ";".
  TptTokenKind Ahead = AheadTokenID();
  bool AfterType = false;
  // «T = type of X» is read whole and returns early with its own hints. «T = type Integer»
  // consumes the word type and sets AfterType, which is the only way the type helper branch can be
  // taken.
  if (TokenID() == ptType) {
    if (Ahead == ptOf) {
      TypeOfTypeDef();
      TypeHints();
      return;
    }
    TypeAliasKeyword();
    AfterType = true;
  }
  // «packed class» and «bitpacked class» give the tree of «class».
  if ((TokenID() == ptPacked || AtBitpackedWord()) && AheadTokenID() == ptClass) {
    // The packed or bitpacked word is dropped, and Ahead is read again so that the class branch
    // tests the token after class.
    Consume();
    Ahead = AheadTokenID();
  }
  switch (TokenID()) {
  // «class of T» is a class reference, «class;» is a forward declaration, and anything else is a
  // class body. The forward readers consume only the keyword and leave the ";" to TypeSection.
  case ptClass:
    if (Ahead == ptOf)
      ClassRefTypeDef();
    else if (Ahead == ptSemiColon)
      ClassForward();
    else
      ClassTypeDef();
    break;
  case ptDispinterface:
    if (Ahead == ptSemiColon)
      DispInterfaceForward();
    else
      InterfaceTypeDef();
    break;
  case ptInterface:
    if (Ahead == ptSemiColon)
      InterfaceForward();
    else
      InterfaceTypeDef();
    break;
  case ptObject:
    if (Ahead == ptSemiColon)
      ObjectForward();
    else
      ObjectTypeDef();
    break;
  case ptPointerSymbol: PointerTypeDef(); break;
  default:
    // «reference to» starts a method reference type. helper is taken as a type helper only after
    // the word type, «T = type helper for Integer». Everything else is an ordinary type
    // definition.
    if (ExID() == ptReference && AheadTokenID() == ptTo)
      MethodReferenceType();
    else if (AfterType && ExID() == ptHelper && (AheadTokenID() == ptFor || AheadTokenID() == ptRoundOpen))
      TypeHelperDef();
    else
      TypeDef();
    break;
  }
  TypeHints();
}

// «type helper for Integer ... end», which gives the tree of «record helper for Integer».
void TpqSimplePasPar::TypeHelperDef() {
  TNestingGuard Guard(*this);
  // This follows the record helper path: the helper clause, then the members, then end and its
  // hints.
  HelperClause();
  MemberList();
  ExpectToken(ptEnd);
  StructEndHints();
}

void TpqSimplePasPar::TypeDeclName() {
  // Generic parameters may follow the name: «TList<T>».
  ExpectToken(ptIdentifier);
  if (TokenID() == ptLower)
    GenericParameterList();
}

void TpqSimplePasPar::TypeOfTypeDef() {
  ExpectToken(ptType);
  ExpectToken(ptOf);
  TypeReference();
}

// Each forward declaration consumes only its keyword; the ";" after it is read by TypeSection.
void TpqSimplePasPar::TypeAliasKeyword() { ExpectToken(ptType); }
void TpqSimplePasPar::ClassForward() { ExpectToken(ptClass); }
void TpqSimplePasPar::DispInterfaceForward() { ExpectToken(ptDispinterface); }
void TpqSimplePasPar::InterfaceForward() { ExpectToken(ptInterface); }
void TpqSimplePasPar::ObjectForward() { ExpectToken(ptObject); }

// --- hints ----------------------------------------------------------------------

void TpqSimplePasPar::TypeHints() {
  int Last = -1;
  // Several hints may follow one another, «platform deprecated 'x'». library is matched by TokenID
  // because it is reserved; deprecated and platform are read with their own rules, and
  // experimental and unimplemented are just consumed.
  while (ExIDIn(CHintWords) && Progressed(Last)) {
    if (TokenID() == ptLibrary)
      LibraryHint();
    else if (ExID() == ptDeprecated)
      DeprecatedHint();
    else if (ExID() == ptPlatform)
      PlatformHint();
    else
      Consume(); // experimental, unimplemented
  }
}

// Hint words after the ";" that ends a declaration, each with or without a ";"
// of its own: «C = 1; deprecated 'use D';». A hint word followed by ":", "," or
// "=" names the next declaration instead.
void TpqSimplePasPar::HintsAfterSemicolon() {
  int Last = -1;
  // StartsMemberName keeps a hint word that begins the next declaration («platform: Integer;»)
  // from being taken as a hint.
  while (ExIDIn(CHintWords) && !StartsMemberName() && Progressed(Last)) {
    TypeHints();
    if (TokenID() == ptSemiColon)
      SemicolonSeparator();
  }
}

// What may follow a variable's or constant's ";": hints, and Free Pascal's linking words
// «cvar;», «external;», «external 'lib' name 'X';», «public name 'X';», «export;».
void TpqSimplePasPar::VarDirectives() {
  // The hint words plus the linking words export, external and public; cvar is matched separately
  // by its spelling through AtWord.
  static constexpr TTokenSet Words = CHintWords + TTokenSet{ptExport, ptExternal, ptPublic};
  int Last = -1;
  for (;;) {
    // The loop returns when no directive word stands, when the word starts the next declaration,
    // or when Progressed fails.
    if (!(ExIDIn(Words) || AtWord(u"cvar")) || StartsMemberName() || !Progressed(Last))
      return;
    if (ExIDIn(CHintWords)) {
      TypeHints();
    } else if (ExID() == ptExternal) {
      Consume();
      if (TokenID() != ptSemiColon && ExID() != ptName)
        AdditiveExpr();
      ExternalSpec();
    } else if (ExID() == ptPublic) {
      PublicNameDirective();
    } else {
      Consume(); // export, cvar
    }
    // Each directive may carry its own ";", as in «cvar; external;», or share one with the next
    // directive.
    if (TokenID() == ptSemiColon)
      SemicolonSeparator();
  }
}

void TpqSimplePasPar::DeprecatedHint() {
  // A message is optional; «deprecated;» consumes only the word.
  ExpectDirective(ptDeprecated);
  // The message is one string, which may be a single character ('x') or pieces
  // ('a'#13'b').
  int Last = -1;
  while ((TokenID() == ptStringConst || TokenID() == ptAsciiChar) && Progressed(Last))
    Consume();
}

void TpqSimplePasPar::LibraryHint() { ExpectToken(ptLibrary); }
void TpqSimplePasPar::PlatformHint() { ExpectDirective(ptPlatform); }

void TpqSimplePasPar::StructEndHints() {
  // Only one hint is read after a structure's end, and platform and library are not among the
  // accepted words.
  if (ExID() == ptDeprecated)
    DeprecatedHint();
  else if (ExID() == ptExperimental || ExID() == ptUnimplemented)
    Consume();
}

} // namespace iw::pascal
