// Grammar: class, record, interface and object types.
#include "SimplePasPar.h"

namespace iw::pascal {

namespace {

// Tokens that keep MemberList looping. Besides member keywords, ptIdentifier admits fields and
// constants, ptSquareOpen an attribute, ptType a nested type section and ptCase a variant part.
constexpr TTokenSet CMemberStarts = {ptCase,     ptClass,    ptConst,    ptConstructor, ptDestructor,
                                     ptFunction, ptIdentifier, ptLibrary, ptProcedure, ptProperty,
                                     ptSquareOpen, ptType,     ptVar};
// The subset that MemberList hands to ClassMember. Identifiers, attributes, "type" and "case" are
// left out because MemberList parses them itself.
constexpr TTokenSet CClassMemberStarts = {ptClass,     ptConst,     ptConstructor, ptDestructor,
                                          ptFunction,  ptProcedure, ptProperty,    ptVar};
// Visibility words are tested against ExID rather than TokenID, because they reach the parser as
// identifier tokens carrying an extended id.
constexpr TTokenSet CVisibilityWords = {ptAutomated, ptPrivate, ptProtected, ptPublic,
                                        ptPublished};
// CVisibilityWords without ptAutomated. MemberList checks it so that an identifier token holding
// one of these words is not parsed as a field or constant name.
constexpr TTokenSet CFieldVisibilityWords = {ptPrivate, ptProtected, ptPublic, ptPublished};
// Directives accepted after a class method heading. MethodDirectiveList routes ptDispid to
// DispIdDirective, because that directive takes a constant argument, and sends every other word to
// AnyRoutineDirective.
constexpr TTokenSet CMethodDirectives = {
    ptAbstract, ptCdecl,   ptDeprecated, ptDispid,      ptDynamic,  ptFinal,
    ptExperimental, ptInline, ptLibrary, ptLocal,       ptMessage,  ptNear,
    ptOverload, ptOverride, ptPascal,    ptPlatform,    ptRegister, ptReintroduce,
    ptSafeCall, ptStatic,  ptStdcall,    ptUnimplemented, ptVarargs, ptVirtual};
// PropertyAccessor reads a dotted name after add and remove and a designator after read and write.
// Readonly and writeonly stand alone.
constexpr TTokenSet CAccessorWords = {ptAdd, ptRead, ptReadonly, ptRemove, ptWrite, ptWriteonly};
constexpr TTokenSet CStorageWords = {ptDefault, ptNodefault, ptStored};
// Unlike CObjectMethodStarts, this set includes ptIdentifier. ObjectMemberList sends identifiers
// to its field loop and the other tokens to its method loop.
constexpr TTokenSet CObjectMemberStarts = {ptClass,      ptConst,     ptConstructor, ptDestructor,
                                           ptFunction,   ptIdentifier, ptProcedure,  ptProperty,
                                           ptThreadvar,  ptType,      ptVar};
constexpr TTokenSet CObjectMethodStarts = {ptClass,     ptConst,      ptConstructor, ptDestructor,
                                           ptFunction,  ptProcedure,  ptProperty,    ptThreadvar,
                                           ptType,      ptVar};
constexpr TTokenSet CObjectVisibilityWords = {ptPrivate, ptProtected, ptPublic};
// Compared with CMethodDirectives, this set adds ptExport, ptExternal and ptFar, and omits
// ptDispid, ptFinal, ptOverride and ptVarargs.
constexpr TTokenSet CObjectMethodDirectives = {
    ptAbstract, ptCdecl,     ptDeprecated, ptDynamic,  ptExperimental, ptExport, ptExternal,
    ptFar,      ptInline,    ptLibrary,    ptLocal,    ptMessage,      ptNear,   ptOverload,
    ptPascal,   ptPlatform,  ptRegister,   ptReintroduce, ptSafeCall,  ptStatic, ptStdcall,
    ptUnimplemented, ptVirtual};
// Same as CAccessorWords without add and remove, so object properties take only read/write style
// accessors.
constexpr TTokenSet CObjectAccessorWords = {ptRead, ptReadonly, ptWrite, ptWriteonly};
// Hint words that PropertyHints and ObjectMemberList accept after a member's ";".
constexpr TTokenSet CPropertyHintWords = {ptDeprecated, ptExperimental, ptLibrary, ptPlatform,
                                          ptUnimplemented};

} // namespace

// --- classes ----------------------------------------------------------------------

void TpqSimplePasPar::ClassTypeDef() {
  // Guard lives until ClassTypeDef returns, so it spans the whole nested member parse, including
  // nested types and variant sections.
  TNestingGuard Guard(*this);
  ExpectToken(ptClass);
  // Modifier words after "class" are identifiers, and they are only treated as modifiers when
  // StartsMemberName says they do not begin a member. "abstract" is consumed as a plain
  // identifier, then "helper" or "sealed" may follow.
  if (TokenID() == ptIdentifier && !StartsMemberName()) {
    if (ExID() == ptAbstract)
      ExpectToken(ptIdentifier);
    if (ExID() == ptHelper && !StartsMemberName())
      HelperClause();
    else if (ExID() == ptSealed)
      ExpectDirective(ptSealed);
  }
  // The token after the modifiers picks the form. "end" gives an empty body. "(" reads the
  // ancestors, after which "end", ";" or a member list may follow. ";" alone is the short
  // declaration «TA = class;» and is left unconsumed. For «TA = class(TB);» ClassAncestors takes
  // "(TB)" and only StructEndHints runs.
  switch (TokenID()) {
  case ptEnd:
    StructEndHints();
    Consume();
    break;
  case ptRoundOpen:
    ClassAncestors();
    if (TokenID() == ptEnd) {
      ExpectToken(ptEnd);
      StructEndHints();
    } else if (TokenID() == ptSemiColon) {
      StructEndHints();
    } else {
      MemberList();
      ExpectToken(ptEnd);
      StructEndHints();
    }
    break;
  case ptSemiColon: StructEndHints(); break;
  default:
    MemberList();
    ExpectToken(ptEnd);
    StructEndHints();
    break;
  }
}

// Parses «helper(TBaseHelper) for TTarget». The ancestor list is optional, but "for" and the
// target type are required.
void TpqSimplePasPar::HelperClause() {
  ExpectDirective(ptHelper);
  if (TokenID() == ptRoundOpen)
    ClassAncestors();
  ExpectToken(ptFor);
  TypeReference();
}

void TpqSimplePasPar::ClassAncestors() {
  ExpectToken(ptRoundOpen);
  AncestorList();
  ExpectToken(ptRoundClose);
}

// At least one name is required, and each further name needs a preceding comma, so «(TBase, IFoo,
// IBar)» loops twice.
void TpqSimplePasPar::AncestorList() {
  AncestorName();
  while (TokenID() == ptComma) {
    Consume();
    AncestorName();
  }
}

void TpqSimplePasPar::AncestorName() { TypeReference(); }

void TpqSimplePasPar::MemberList() {
  // Last starts at -1 for Progressed, which guards this loop together with the token test. The
  // same pattern is used by every loop below that passes a Last variable.
  int Last = -1;
  while (CMemberStarts.Contains(TokenID()) && Progressed(Last)) {
    // Hints of the member before, after its ";", and Free Pascal's «F: T; static;».
    HintsAfterSemicolon();
    // A Free Pascal "static" following a field's ";" is consumed along with its own optional ";".
    // The StartsMemberName test leaves a field actually named Static in place.
    if (ExID() == ptStatic && !StartsMemberName()) {
      Consume();
      if (TokenID() == ptSemiColon)
        SemicolonSeparator();
    }
    VisibilitySection();
    if (TokenID() == ptSquareOpen)
      AttributeClause();
    SkipGenericWord();
    // An identifier here may start either a constant or a field. The trial lambda skips the name
    // on its parser argument T and returns the following token. "=" selects ConstDecl, as in «Max
    // = 10;». Anything else, such as ":" in «Count: Integer;» or "," in «A, B: Integer;», selects
    // FieldDecl.
    if (TokenID() == ptIdentifier && !CFieldVisibilityWords.Contains(ExID())) {
      int Stop = Remembered(TTrialKind::tkMemberConst, [](TpqSimplePasPar& T) {
        T.Consume();
        return static_cast<int>(T.TokenID());
      });
      if (Stop == ptEqual)
        ConstDecl();
      else
        FieldDecl();
      SemicolonSeparator();
    } else if (CClassMemberStarts.Contains(TokenID())) {
      ClassMember();
    }
    // A nested "type" section or a "case" variant part can close the same iteration after an
    // ordinary member.
    if (TokenID() == ptType)
      TypeSection();
    if (TokenID() == ptCase)
      VariantSection();
  }
}

// Only "strict private" and "strict protected" make the word a modifier; anywhere
// else "strict" is a name.
void TpqSimplePasPar::StrictModifier() {
  if (ExID() != ptStrict)
    return;
  // The lookahead reads the next extended id through the lexer alone. When it is neither private
  // nor protected, "strict" stays the current token, so MemberList can still parse it as a field
  // name.
  FLexer->InitAhead();
  TptTokenKind Next = FLexer->AheadExID();
  if (Next == ptPrivate || Next == ptProtected)
    ExpectDirective(ptStrict);
}

void TpqSimplePasPar::VisibilitySection() {
  StrictModifier();
  int Last = -1;
  // Loops so that consecutive sections with no members, such as «private public», are each
  // consumed. StrictModifier runs again after each word, so «public strict private» works.
  while (CVisibilityWords.Contains(ExID()) && Progressed(Last)) {
    switch (ExID()) {
    case ptAutomated: VisibilityAutomated(); break;
    case ptPrivate: VisibilityPrivate(); break;
    case ptProtected: VisibilityProtected(); break;
    case ptPublic: VisibilityPublic(); break;
    // ptPublished is the only member of CVisibilityWords not matched by an earlier case.
    default: VisibilityPublished(); break;
    }
    StrictModifier();
  }
}

void TpqSimplePasPar::VisibilityAutomated() { ExpectDirective(ptAutomated); }
void TpqSimplePasPar::VisibilityPrivate() { ExpectDirective(ptPrivate); }
void TpqSimplePasPar::VisibilityProtected() { ExpectDirective(ptProtected); }
void TpqSimplePasPar::VisibilityPublic() { ExpectDirective(ptPublic); }
void TpqSimplePasPar::VisibilityPublished() { ExpectDirective(ptPublished); }

void TpqSimplePasPar::ClassMember() {
  // Kind, not TokenID, drives the switch. For «class var» Kind becomes ptVar while the current
  // token is still "class", which is why the const and var branches call ClassPrefix first.
  TptTokenKind Kind = TokenID();
  if (Kind == ptClass) {
    // The word after "class" decides; read it without moving.
    PrepareTrialParser();
    AheadParse->Consume();
    Kind = AheadParse->TokenID();
  }
  int Last = -1;
  switch (Kind) {
  case ptConst:
    if (TokenID() == ptClass)
      ClassPrefix();
    Consume();
    // The constant section ends at the first token AtClassConstantName rejects, for example a
    // visibility word or "procedure".
    while (AtClassConstantName() && Progressed(Last)) {
      ConstDecl();
      SemicolonSeparator();
    }
    break;
  case ptProperty: PropertyDecl(); break;
  case ptVar:
  case ptThreadvar:
    if (TokenID() == ptClass)
      ClassPrefix();
    Consume();
    // Only identifiers with no extended id (ptUnknown) are taken as field names. Any keyword-like
    // word, such as "private" or "property", therefore ends the var section.
    while (TokenID() == ptIdentifier && ExID() == ptUnknown && Progressed(Last)) {
      FieldDecl();
      SemicolonSeparator();
    }
    break;
  // Remaining kinds reach MethodHeading: function, procedure, constructor, destructor, identifiers
  // such as "operator", and "class" followed by one of these.
  default: MethodHeading(); break;
  }
}

// A name in a class's constant section. A directive word is one when ":" or "="
// follows it («const Name: Byte = 1; Default = 4;»), a visibility word never.
bool TpqSimplePasPar::AtClassConstantName() {
  if (TokenID() != ptIdentifier)
    return false;
  if (ExID() == ptUnknown)
    return true;
  if (CVisibilityWords.Contains(ExID()) || ExID() == ptStrict)
    return false;
  // With «Default = 4» Next is ptEqual and the word counts as a name. With «default;» Next is
  // ptSemiColon and it does not.
  TptTokenKind Next = AheadTokenID();
  return Next == ptColon || Next == ptEqual;
}

void TpqSimplePasPar::ClassPrefix() { ExpectToken(ptClass); }
void TpqSimplePasPar::ClassRoutinePrefix() { ExpectToken(ptClass); }

// An attribute clause directly before the names is allowed. The type is followed by optional hint
// words via TypeHints.
void TpqSimplePasPar::FieldDecl() {
  if (TokenID() == ptSquareOpen)
    AttributeClause();
  FieldNameList();
  ExpectToken(ptColon);
  TypeDef();
  TypeHints();
}

void TpqSimplePasPar::FieldNameList() {
  FieldName();
  while (TokenID() == ptComma) {
    Consume();
    FieldName();
  }
}

void TpqSimplePasPar::FieldName() { ExpectToken(ptIdentifier); }

// --- method headings --------------------------------------------------------------

void TpqSimplePasPar::MethodHeading() {
  // "class" is consumed before the resolution trial runs, so «class function» is tested the same
  // way as «function».
  if (TokenID() == ptClass)
    ClassPrefix();
  SkipGenericWord();
  // "operator =" names an operator, never a method resolution.
  bool OperatorSymbol = TokenID() == ptIdentifier && ExID() == ptOperator &&
                        AheadTokenID() != ptIdentifier && AheadTokenID() != ptIn;
  // The trial skips the keyword and the routine name, then reports the next token. "=" means a
  // method resolution such as «function IFoo.Bar = DoBar;». The trial is skipped for operator
  // symbols, which would otherwise mistake «operator =» for a resolution.
  int Stop = OperatorSymbol ? ptUnknown : Remembered(TTrialKind::tkMethodResolution, [](TpqSimplePasPar& T) {
    T.Consume();
    T.RoutineName();
    return static_cast<int>(T.TokenID());
  });
  if (Stop == ptEqual) {
    MethodResolution();
    return;
  }
  switch (TokenID()) {
  case ptConstructor: ConstructorHeading(); break;
  case ptDestructor: DestructorHeading(); break;
  case ptFunction: ClassFunctionHeading(); break;
  // An identifier is only valid here as the word "operator", whose heading is parsed like a
  // function. ExpectDirective(ptOperator) is called only when the word is something else.
  case ptIdentifier:
    if (ExID() != ptOperator)
      ExpectDirective(ptOperator);
    ClassFunctionHeading();
    break;
  case ptProcedure: ClassProcedureHeading(); break;
  // Any other token, such as a stray number, reports InvalidClassMethodHeading.
  default: SynError(InvalidClassMethodHeading); break;
  }
}

// The keyword is optional. Then come a routine name, "=", a single identifier naming the
// implementing method, and the separator.
void TpqSimplePasPar::MethodResolution() {
  if (TokenID() == ptFunction || TokenID() == ptProcedure ||
      (TokenID() == ptIdentifier && ExID() == ptOperator))
    Consume();
  RoutineName();
  ExpectToken(ptEqual);
  ExpectToken(ptIdentifier);
  SemicolonSeparator();
}

void TpqSimplePasPar::ClassFunctionHeading() {
  bool IsOperator = TokenID() == ptIdentifier && ExID() == ptOperator;
  if (IsOperator)
    ExpectDirective(ptOperator);
  else
    ExpectToken(ptFunction);
  if (IsOperator)
    OperatorRoutineName();
  else
    RoutineName();
  if (TokenID() == ptRoundOpen)
    ParameterList();
  // Free Pascal's management operators (Initialize, Finalize, ...) have no result.
  if (!IsOperator || TokenID() == ptColon) {
    ExpectToken(ptColon);
    ResultType();
  }
  if (TokenID() == ptSemiColon)
    SemicolonSeparator();
  if (AtMethodDirective(CMethodDirectives))
    MethodDirectiveList();
}

void TpqSimplePasPar::ClassProcedureHeading() {
  ExpectToken(ptProcedure);
  RoutineName();
  if (TokenID() == ptRoundOpen)
    ParameterList();
  if (TokenID() == ptSemiColon)
    SemicolonSeparator();
  // A dispid directive is read before the general directive list, with its own optional ";".
  if (ExID() == ptDispid) {
    DispIdDirective();
    if (TokenID() == ptSemiColon)
      SemicolonSeparator();
  }
  if (AtMethodDirective(CMethodDirectives))
    MethodDirectiveList();
}

void TpqSimplePasPar::ConstructorHeading() {
  ExpectToken(ptConstructor);
  ConstructorName();
  if (TokenID() == ptRoundOpen)
    ParameterList();
  if (TokenID() == ptSemiColon)
    SemicolonSeparator();
  // Called unconditionally because MethodDirectiveList's loop itself checks AtMethodDirective, so
  // it consumes nothing when no directive follows.
  MethodDirectiveList();
}

void TpqSimplePasPar::ConstructorName() { ExpectToken(ptIdentifier); }

void TpqSimplePasPar::DestructorHeading() {
  ExpectToken(ptDestructor);
  DestructorName();
  if (TokenID() == ptRoundOpen)
    ParameterList();
  if (TokenID() == ptSemiColon)
    SemicolonSeparator();
  MethodDirectiveList();
}

void TpqSimplePasPar::DestructorName() { ExpectToken(ptIdentifier); }

// A directive word of AWords or a Free Pascal one («winapi», «nostackframe») after a
// method heading; followed by ":", "," or "=" the word names the next member.
bool TpqSimplePasPar::AtMethodDirective(const TTokenSet& AWords) {
  return (ExIDIn(AWords) || AtFreePascalDirective(fpMethod)) && !StartsMemberName();
}

void TpqSimplePasPar::MethodDirectiveList() {
  int Last = -1;
  // Each directive may or may not be followed by ";", so both «virtual; abstract;» and «virtual
  // abstract;» run the loop twice.
  while (AtMethodDirective(CMethodDirectives) && Progressed(Last)) {
    if (ExID() == ptDispid)
      DispIdDirective();
    else
      AnyRoutineDirective();
    if (TokenID() == ptSemiColon)
      SemicolonSeparator();
  }
}

void TpqSimplePasPar::DispIdDirective() {
  ExpectDirective(ptDispid);
  ConstExpr();
}

// --- properties ---------------------------------------------------------------------

void TpqSimplePasPar::PropertyDecl() {
  if (TokenID() == ptClass)
    ClassPrefix();
  ExpectToken(ptProperty);
  PropertyRest();
}

// Shares PropertyRest with PropertyDecl but starts after the "property" keyword.
void TpqSimplePasPar::FurtherPropertyDecl() { PropertyRest(); }

void TpqSimplePasPar::PropertyRest() {
  PropertyName();
  // Without ":" or "[" this is a redeclaration such as «property Tag default 0;», which goes
  // straight to the specifiers.
  if (TokenID() == ptColon || TokenID() == ptSquareOpen)
    PropertyInterface();
  PropertySpecifiers();
  // An array property's "default" marker takes no value and must be followed by ";". The
  // StartsMemberName test lets a next member named Default pass.
  if (ExID() == ptDefault && !StartsMemberName()) {
    DefaultArrayProperty();
    SemicolonSeparator();
  }
  PropertyHints();
}

// Hint words after the specifiers, each with or without a ";" before it:
// «property P: Integer read F; deprecated;», and what "enumerator" names
// («enumerator Current»). A word followed by ":" or "," starts the next field
// instead.
void TpqSimplePasPar::PropertyHints() {
  int Last = -1;
  // A hint word keeps the loop going unless StartsMemberName says it begins the next member. Each
  // hint may be followed by its own ";".
  while ((ExIDIn(CPropertyHintWords) || AtFreePascalDirective(fpProperty)) && !StartsMemberName() &&
         Progressed(Last)) {
    if (ExIDIn(CPropertyHintWords))
      TypeHints();
    else
      FreePascalDirective();
    if (TokenID() == ptSemiColon)
      SemicolonSeparator();
  }
}

void TpqSimplePasPar::PropertyName() { ExpectToken(ptIdentifier); }
void TpqSimplePasPar::DefaultArrayProperty() { ExpectDirective(ptDefault); }

void TpqSimplePasPar::PropertyInterface() {
  // Index parameters are optional, but ": Type" is always required once PropertyInterface is
  // entered.
  if (TokenID() == ptSquareOpen)
    PropertyParamList();
  ExpectToken(ptColon);
  TypeReference();
}

void TpqSimplePasPar::PropertyParamList() {
  ExpectToken(ptSquareOpen);
  PropertyParam();
  int Last = -1;
  // Parameters are separated by ";", as in «[Row: Integer; const Col: string]», and at least one
  // is required.
  while (TokenID() == ptSemiColon && Progressed(Last)) {
    SemicolonSeparator();
    PropertyParam();
  }
  ExpectToken(ptSquareClose);
}

void TpqSimplePasPar::PropertyParam() {
  if (TokenID() == ptConst)
    ConstModifier();
  else if (TokenID() == ptIdentifier && ExID() == ptOut && AheadTokenID() == ptIdentifier)
    OutModifier();
  else if (TokenID() == ptVar)
    VarModifier();
  IdentifierList();
  if (TokenID() == ptColon) {
    Consume();
    TypeReference();
    // A parameter may carry a default value, «[I: Integer = 0]», read as a constant expression.
    if (TokenID() == ptEqual) {
      ExpectToken(ptEqual);
      ConstExpr();
    }
  }
}

void TpqSimplePasPar::ConstModifier() { ExpectToken(ptConst); }
void TpqSimplePasPar::OutModifier() { ExpectDirective(ptOut); }
void TpqSimplePasPar::VarModifier() { ExpectToken(ptVar); }

// A specifier word followed by ":" or "," after a ";" names the next field
// («property P: Integer read F; Read: Boolean;»): it ends the specifiers.
void TpqSimplePasPar::PropertySpecifiers() {
  // Specifiers are read in a fixed order: index, accessors, dispid, storage words, implements. For
  // «read F write SetF default 0;» the accessor loop runs twice, the storage loop once, and the
  // final ";" is consumed. A ";" after an accessor or storage word is taken with Consume and keeps
  // the loop going.
  if (ExID() == ptIndex)
    IndexSpecifier();
  int Last = -1;
  while (CAccessorWords.Contains(ExID()) && !StartsMemberName() && Progressed(Last)) {
    PropertyAccessor();
    if (TokenID() == ptSemiColon)
      Consume();
  }
  if (ExID() == ptDispid && !StartsMemberName())
    DispIdDirective();
  Last = -1;
  while (CStorageWords.Contains(ExID()) && !StartsMemberName() && Progressed(Last)) {
    StorageSpecifier();
    if (TokenID() == ptSemiColon)
      Consume();
  }
  if (ExID() == ptImplements && !StartsMemberName())
    ImplementsClause();
  if (TokenID() == ptSemiColon)
    Consume();
}

void TpqSimplePasPar::IndexSpecifier() {
  ExpectDirective(ptIndex);
  ConstExpr();
}

// Several interfaces may be listed, separated by commas, as in «implements IFoo, IBar».
void TpqSimplePasPar::ImplementsClause() {
  ExpectDirective(ptImplements);
  TypeReference();
  while (TokenID() == ptComma) {
    Consume();
    TypeReference();
  }
}

// The caller's loop only admits CAccessorWords or CObjectAccessorWords, so the default case is
// reached only if those sets and this switch disagree.
void TpqSimplePasPar::PropertyAccessor() {
  switch (ExID()) {
  case ptAdd:
  case ptRemove:
    Consume();
    DottedName();
    break;
  case ptRead:
    Consume();
    ReadAccessor();
    break;
  case ptReadonly:
  case ptWriteonly: Consume(); break;
  case ptWrite:
    Consume();
    WriteAccessor();
    break;
  default: SynError(InvalidAccessSpecifier); break;
  }
}

void TpqSimplePasPar::ReadAccessor() { QualifiedDesignator(); }
void TpqSimplePasPar::WriteAccessor() { QualifiedDesignator(); }

void TpqSimplePasPar::StorageSpecifier() {
  switch (ExID()) {
  case ptDefault: DefaultSpecifier(); break;
  case ptNodefault: NoDefaultSpecifier(); break;
  case ptStored: StoredSpecifier(); break;
  default: SynError(InvalidStorageSpecifier); break;
  }
}

void TpqSimplePasPar::DefaultSpecifier() {
  ExpectDirective(ptDefault);
  StorageValue();
}

void TpqSimplePasPar::NoDefaultSpecifier() { ExpectDirective(ptNodefault); }

void TpqSimplePasPar::StoredSpecifier() {
  ExpectDirective(ptStored);
  // An identifier after "stored" is read as one name via StoredFieldName. Any other token except
  // ";" starts a constant expression, and a bare «stored;» takes neither.
  if (TokenID() == ptIdentifier)
    StoredFieldName();
  else if (TokenID() != ptSemiColon)
    StorageValue();
}

void TpqSimplePasPar::StoredFieldName() { ExpectToken(ptIdentifier); }
void TpqSimplePasPar::StorageValue() { ConstExpr(); }

// --- records ------------------------------------------------------------------------

void TpqSimplePasPar::RecordTypeDef() {
  TNestingGuard Guard(*this);
  ExpectToken(ptRecord);
  // «record;» returns at once with the ";" unconsumed. So does «record(TBase);» after its
  // ancestors.
  if (TokenID() == ptSemiColon)
    return;
  // Handles «record helper for TPoint», followed by the usual member list.
  if (ExID() == ptHelper && !StartsMemberName())
    HelperClause();
  if (TokenID() == ptRoundOpen) {
    ClassAncestors();
    if (TokenID() == ptSemiColon)
      return;
  }
  MemberList();
  ExpectToken(ptEnd);
  StructEndHints();
}

void TpqSimplePasPar::VariantSection() {
  TNestingGuard Guard(*this);
  // Parses «case Kind: Byte of 0: (A: Integer); 1: (B: Char);». The selector type is optional, as
  // in «case Integer of».
  ExpectToken(ptCase);
  VariantSelector();
  ExpectToken(ptOf);
  VariantArm();
  int Last = -1;
  while (TokenID() == ptSemiColon && Progressed(Last)) {
    SemicolonSeparator();
    // A ";" after the last arm is allowed before the "end" of a record or the ")" of an enclosing
    // arm.
    if (TokenID() == ptEnd || TokenID() == ptRoundClose)
      break;
    VariantArm();
  }
}

void TpqSimplePasPar::VariantSelector() {
  VariantSelectorName();
  if (TokenID() == ptColon) {
    Consume();
    VariantSelectorType();
  }
}

void TpqSimplePasPar::VariantSelectorName() { ExpectToken(ptIdentifier); }
void TpqSimplePasPar::VariantSelectorType() { OrdinalType(); }

// One or more comma-separated labels, then ":" and a parenthesised field list. The list may be
// empty, as in «0: ()», in which case VariantFieldList is skipped.
void TpqSimplePasPar::VariantArm() {
  ConstExpr();
  while (TokenID() == ptComma) {
    Consume();
    ConstExpr();
  }
  ExpectToken(ptColon);
  ExpectToken(ptRoundOpen);
  if (TokenID() != ptRoundClose)
    VariantFieldList();
  ExpectToken(ptRoundClose);
}

void TpqSimplePasPar::VariantFieldList() {
  int Last = -1;
  // Each field needs its separator, then any trailing hints. A nested "case" may follow the
  // fields, and VariantSection recurses through VariantArm.
  while (TokenID() == ptIdentifier && Progressed(Last)) {
    RecordFieldDecl();
    SemicolonSeparator();
    HintsAfterSemicolon();
  }
  if (TokenID() == ptCase)
    VariantSection();
}

void TpqSimplePasPar::RecordFieldDecl() {
  FieldNameList();
  ExpectToken(ptColon);
  TypeDef();
  TypeHints();
}

// --- interfaces -----------------------------------------------------------------------

void TpqSimplePasPar::InterfaceTypeDef() {
  // Only "interface" and "dispinterface" are accepted. Anything else reports InvalidInterfaceType
  // before the rest is parsed.
  if (TokenID() == ptInterface || TokenID() == ptDispinterface)
    Consume();
  else
    SynError(InvalidInterfaceType);
  if (TokenID() == ptEnd) {
    Consume();
    return;
  }
  // «interface(IBase) end» and «interface(IBase);» both return right after the ancestors.
  if (TokenID() == ptRoundOpen) {
    InterfaceAncestors();
    if (TokenID() == ptEnd) {
      Consume();
      return;
    }
    if (TokenID() == ptSemiColon)
      return;
  }
  // The GUID comes after the ancestors and before the members, written as a character string
  // expression inside brackets.
  if (TokenID() == ptSquareOpen)
    InterfaceGuid();
  InterfaceMemberList();
  ExpectToken(ptEnd);
}

void TpqSimplePasPar::InterfaceAncestors() {
  ExpectToken(ptRoundOpen);
  AncestorList();
  ExpectToken(ptRoundClose);
}

void TpqSimplePasPar::InterfaceGuid() {
  ExpectToken(ptSquareOpen);
  CharStringExpr();
  ExpectToken(ptSquareClose);
}

void TpqSimplePasPar::InterfaceMemberList() {
  int Last = -1;
  // Only methods, properties and attributes are accepted. Any number of attribute clauses may
  // precede each member before ClassMember parses it.
  while ((TokenID() == ptFunction || TokenID() == ptProcedure || TokenID() == ptProperty ||
          TokenID() == ptSquareOpen) &&
         Progressed(Last)) {
    int LastAttr = -1;
    while (TokenID() == ptSquareOpen && Progressed(LastAttr))
      AttributeClause();
    ClassMember();
  }
}

// --- object types ---------------------------------------------------------------------

void TpqSimplePasPar::ObjectTypeDef() {
  ExpectToken(ptObject);
  // Mirrors ClassTypeDef without modifiers or a nesting guard. ObjectTypeEnd has an empty body, so
  // every call to it does nothing.
  switch (TokenID()) {
  case ptEnd:
    ObjectTypeEnd();
    Consume();
    break;
  case ptRoundOpen:
    ObjectAncestors();
    if (TokenID() == ptEnd) {
      ExpectToken(ptEnd);
      ObjectTypeEnd();
    } else if (TokenID() == ptSemiColon) {
      ObjectTypeEnd();
    } else {
      ObjectMemberList();
      ExpectToken(ptEnd);
      ObjectTypeEnd();
    }
    break;
  default:
    ObjectMemberList();
    ExpectToken(ptEnd);
    ObjectTypeEnd();
    break;
  }
}

void TpqSimplePasPar::ObjectAncestors() {
  ExpectToken(ptRoundOpen);
  AncestorList();
  ExpectToken(ptRoundClose);
}

void TpqSimplePasPar::ObjectTypeEnd() {}

// Fields, methods and properties, and, as in a class, constant, type and variable
// sections («const», «type», «var», «class var»).
void TpqSimplePasPar::ObjectMemberList() {
  // Each outer pass reads visibility, then a run of fields, then a run of methods, properties and
  // sections, then visibility again. The pass repeats while a member-start token remains.
  ObjectVisibility();
  int Last = -1;
  while (CObjectMemberStarts.Contains(TokenID()) && Progressed(Last)) {
    int LastField = -1;
    while (TokenID() == ptIdentifier && Progressed(LastField)) {
      // Hints of a section's last member, after its ";".
      if (ExIDIn(CPropertyHintWords) && !StartsMemberName()) {
        HintsAfterSemicolon();
        continue;
      }
      ObjectFieldDecl();
      SemicolonSeparator();
      HintsAfterSemicolon();
      ObjectVisibility();
    }
    int LastMethod = -1;
    while (CObjectMethodStarts.Contains(TokenID()) && Progressed(LastMethod)) {
      // For «class function» Kind comes from the token after "class", so a class method is routed
      // by its keyword while the current token is still "class".
      TptTokenKind Kind = TokenID() == ptClass ? AheadTokenID() : TokenID();
      if (Kind == ptProperty)
        ObjectPropertyDecl();
      else if (Kind == ptConst || Kind == ptVar || Kind == ptThreadvar)
        ClassMember();
      else if (Kind == ptType)
        TypeSection();
      else
        ObjectMethodHeading();
    }
    ObjectVisibility();
  }
}

void TpqSimplePasPar::ObjectVisibility() {
  StrictModifier();
  int Last = -1;
  // Objects take only private, protected and public. "published" and "automated" end the loop.
  while (CObjectVisibilityWords.Contains(ExID()) && Progressed(Last)) {
    switch (ExID()) {
    case ptPrivate: VisibilityPrivate(); break;
    case ptProtected: VisibilityProtected(); break;
    default: VisibilityPublic(); break;
    }
    StrictModifier();
  }
}

void TpqSimplePasPar::ObjectFieldDecl() {
  FieldNameList();
  ExpectToken(ptColon);
  TypeDef();
  TypeHints();
}

void TpqSimplePasPar::ObjectMethodHeading() {
  // "class function F: T; static;" and the like.
  if (TokenID() == ptClass)
    ClassPrefix();
  switch (TokenID()) {
  case ptConstructor: ObjectConstructorHeading(); break;
  case ptDestructor: ObjectDestructorHeading(); break;
  case ptFunction: ObjectFunctionHeading(); break;
  case ptProcedure: ObjectProcedureHeading(); break;
  default: SynError(InvalidMethodHeading); break;
  }
}

void TpqSimplePasPar::ObjectFunctionHeading() {
  ExpectToken(ptFunction);
  FunctionName();
  if (TokenID() == ptRoundOpen)
    ParameterList();
  // Unlike ClassFunctionHeading, there is no operator form here, so ": ResultType" is always
  // required.
  ExpectToken(ptColon);
  ResultType();
  if (TokenID() == ptSemiColon)
    SemicolonSeparator();
  ObjectMethodDirectives();
}

void TpqSimplePasPar::ObjectProcedureHeading() {
  ExpectToken(ptProcedure);
  ProcedureName();
  if (TokenID() == ptRoundOpen)
    ParameterList();
  if (TokenID() == ptSemiColon)
    SemicolonSeparator();
  ObjectMethodDirectives();
}

void TpqSimplePasPar::ObjectConstructorHeading() {
  ExpectToken(ptConstructor);
  ConstructorName();
  if (TokenID() == ptRoundOpen)
    ParameterList();
  if (TokenID() == ptSemiColon)
    SemicolonSeparator();
  ObjectMethodDirectives();
}

void TpqSimplePasPar::ObjectDestructorHeading() {
  ExpectToken(ptDestructor);
  DestructorName();
  if (TokenID() == ptRoundOpen)
    ParameterList();
  if (TokenID() == ptSemiColon)
    SemicolonSeparator();
  ObjectMethodDirectives();
}

void TpqSimplePasPar::FunctionName() { ExpectToken(ptIdentifier); }
void TpqSimplePasPar::ProcedureName() { ExpectToken(ptIdentifier); }

// Same loop shape as MethodDirectiveList but without the dispid branch, since
// CObjectMethodDirectives has no ptDispid.
void TpqSimplePasPar::ObjectMethodDirectives() {
  int Last = -1;
  while (AtMethodDirective(CObjectMethodDirectives) && Progressed(Last)) {
    AnyRoutineDirective();
    if (TokenID() == ptSemiColon)
      SemicolonSeparator();
  }
}

// «property P: T read F;» or «class property P: T read F;».
void TpqSimplePasPar::ObjectPropertyDecl() {
  if (TokenID() == ptClass)
    ClassPrefix();
  ExpectToken(ptProperty);
  PropertyName();
  if (TokenID() == ptColon || TokenID() == ptSquareOpen)
    PropertyInterface();
  ObjectPropertySpecifiers();
  // Unlike PropertyRest, this check does not consult StartsMemberName.
  if (ExID() == ptDefault) {
    DefaultArrayProperty();
    SemicolonSeparator();
  }
  PropertyHints();
}

void TpqSimplePasPar::ObjectPropertySpecifiers() {
  if (ExID() == ptIndex)
    IndexSpecifier();
  int Last = -1;
  // Unlike PropertySpecifiers, no ";" is consumed between specifiers, and there is no dispid or
  // implements step. The single SemicolonSeparator afterwards expects the ";" that ends the
  // specifiers.
  while (CObjectAccessorWords.Contains(ExID()) && Progressed(Last))
    PropertyAccessor();
  Last = -1;
  while (CStorageWords.Contains(ExID()) && Progressed(Last))
    StorageSpecifier();
  SemicolonSeparator();
}

} // namespace iw::pascal
