// Syntax-tree builder: run, error translation and the rule overrides that open a
// node, add a leaf or set attributes. The overrides that rebuild what their rule
// produced live in PasSyntaxTreeRebuild.cpp.
#include "pascal/PasSyntaxTreeBuilder.h"

#include <utility>

#include "pascal/AsciiCase.h"
#include "pascal/ParserException.h"
#include "pascal/SyntaxTreeException.h"

#include <cassert>

namespace iw::pascal {

namespace {

// A quoted piece without its quotes and with doubled quotes made single; any other
// piece (#13, ^M) as written.
std::u16string StringPieceValue(std::u16string_view AToken) {
  // Strips the surrounding quotes and turns doubled quotes into single ones. «'It''s'» becomes
  // It''s after stripping; the loop then copies I, t and one quote, skips the second quote, and
  // copies s, giving It's. A missing closing quote is tolerated.
  if (AToken.empty() || AToken.front() != u'\'')
    return std::u16string(AToken);
  AToken.remove_prefix(1);
  if (!AToken.empty() && AToken.back() == u'\'')
    AToken.remove_suffix(1);
  std::u16string R;
  R.reserve(AToken.size());
  for (std::size_t I = 0; I < AToken.size(); ++I) {
    R += AToken[I];
    if (AToken[I] == u'\'' && I + 1 < AToken.size() && AToken[I + 1] == u'\'')
      ++I;
  }
  return R;
}

} // namespace

// The stack is given this builder as its position source, so the nodes it creates take positions
// from CurrentNodePosition.
TPasSyntaxTreeBuilder::TPasSyntaxTreeBuilder() : FStack(static_cast<const INodePositionSource&>(*this)) {}

TPasSyntaxTreeBuilder::~TPasSyntaxTreeBuilder() = default;

// The lexer point is (X = column, Y = line), and the order is swapped into {line, column}.
TNodePosition TPasSyntaxTreeBuilder::CurrentNodePosition() const {
  TTokenPoint P = FLexer->PosXY();
  return {P.Y, P.X};
}

// The root UNIT node is pushed before parsing, and UnitFile sets its start position. OnMessage is
// replaced by a wrapper that first calls the caller's receiver, moved into the lambda, and then
// throws on errors.
std::unique_ptr<TSyntaxNode> TPasSyntaxTreeBuilder::RunTree(std::u16string_view AText) {
  auto Root = std::make_unique<TSyntaxNode>(ntUnit);
  FStack.Clear();
  FStack.Push(*Root, true);
  // A receiver set by the caller hears every message first (warnings included).
  OnMessage = [this, Receiver = std::move(OnMessage)](TMessageEventType ATyp,
                                                      const std::u16string& AMsg, int AX, int AY) {
    if (Receiver)
      Receiver(ATyp, AMsg, AX, AY);
    RaiseOnErrorMessage(ATyp, AMsg, AX, AY);
  };
  try {
    TpqSimplePasPar::Run(AText);
    // A successful run pops only the root. The assert below checks that every override has popped
    // what it pushed.
    FStack.Pop();
  } catch (const EParserException& E) {
    // The stack only refers to nodes of the tree that leaves with the exception.
    FStack.Clear();
    // The partial tree goes out inside the exception, so the caller can look at what was built up
    // to the error.
    throw ESyntaxTreeException(E.Line(), E.Col(), E.Message(), std::move(Root));
  } catch (...) {
    // For any other exception, Root is destroyed on the way out, so the stack is emptied first.
    FStack.Clear();
    throw;
  }
  assert(FStack.Count() == 0 && "every rule override leaves the stack as it found it");
  return Root;
}

// Only meError messages throw; warnings return. AY is passed as the line and AX as the column.
void TPasSyntaxTreeBuilder::RaiseOnErrorMessage(TMessageEventType ATyp, const std::u16string& AMsg,
                                                int AX, int AY) {
  if (ATyp == meError)
    throw EParserException(AY, AX, AMsg);
}

// The end position is the lexer's position when the node closes, that is, the token after the
// rule. The top node must be compound.
void TPasSyntaxTreeBuilder::CloseCompoundNode() {
  TCompoundSyntaxNode* Node = FStack.Peek()->AsCompound();
  assert(Node && "only compound nodes are closed");
  TNodePosition P = CurrentNodePosition();
  Node->SetEndLine(P.Line);
  Node->SetEndCol(P.Col);
}

// --- shapes ---------------------------------------------------------------------------

void TPasSyntaxTreeBuilder::SetOnTop(TAttributeName AName, std::u16string AValue) {
  FStack.Peek()->SetAttribute(AName, std::move(AValue));
}

// Adds a child that holds the current token text as its value.
void TPasSyntaxTreeBuilder::AddValued(TSyntaxNodeType ATyp) {
  FStack.AddValuedChild(ATyp, FLexer->Token());
}

// PushRule wraps the base rule in a node of type Typ. In every macro, FLexer->Token() is read
// before the base rule runs, so it is the rule's first token. For example,
// IW_PUSH_NAMED(TypeNamePart, ntType) names the TYPE node "Integer". SET_ON_TOP, ADD and
// ADD_VALUED create no node around the rule: they set an attribute on the current top or add a
// leaf before parsing.
#define IW_PUSH(Rule, Typ)                                                                     \
  void TPasSyntaxTreeBuilder::Rule() { PushRule(Typ, [this] { TpqSimplePasPar::Rule(); }); }
#define IW_PUSH_COMPOUND(Rule, Typ)                                                            \
  void TPasSyntaxTreeBuilder::Rule() { PushCompoundRule(Typ, [this] { TpqSimplePasPar::Rule(); }); }
#define IW_PUSH_WITH(Rule, Typ, Name, Value)                                                   \
  void TPasSyntaxTreeBuilder::Rule() { PushRuleWith(Typ, Name, Value, [this] { TpqSimplePasPar::Rule(); }); }
#define IW_PUSH_NAMED(Rule, Typ)                                                               \
  void TPasSyntaxTreeBuilder::Rule() {                                                         \
    PushRuleWith(Typ, anName, FLexer->Token(), [this] { TpqSimplePasPar::Rule(); });                        \
  }
#define IW_SET_ON_TOP(Rule, Name, Value)                                                       \
  void TPasSyntaxTreeBuilder::Rule() {                                                         \
    SetOnTop(Name, Value);                                                                     \
    TpqSimplePasPar::Rule();                                                                   \
  }
#define IW_ADD(Rule, Typ)                                                                      \
  void TPasSyntaxTreeBuilder::Rule() {                                                         \
    FStack.AddChild(Typ, true);                                                                \
    TpqSimplePasPar::Rule();                                                                   \
  }
#define IW_ADD_VALUED(Rule, Typ)                                                               \
  void TPasSyntaxTreeBuilder::Rule() {                                                         \
    AddValued(Typ);                                                                            \
    TpqSimplePasPar::Rule();                                                                   \
  }

// --- files, sections, uses, exports ----------------------------------------------------

void TPasSyntaxTreeBuilder::UnitFile() {
  TNodePosition P = CurrentNodePosition();
  TSyntaxNode* Root = FStack.Peek();
  Root->SetLine(P.Line);
  Root->SetCol(P.Col);
  TpqSimplePasPar::UnitFile();
}

void TPasSyntaxTreeBuilder::UnitNamePart() {
  // Each dotted part of a unit name becomes its own child carrying that part as its name.
  FStack.AddChild(ntUnknown, false)->SetAttribute(anName, FLexer->Token());
  TpqSimplePasPar::UnitNamePart();
}

void TPasSyntaxTreeBuilder::RequiredPackagePart() {
  FStack.AddChild(ntUnknown, false)->SetAttribute(anName, FLexer->Token());
  TpqSimplePasPar::RequiredPackagePart();
}

IW_PUSH_COMPOUND(InterfacePart, ntInterface)
IW_PUSH_COMPOUND(ImplementationPart, ntImplementation)
IW_PUSH_COMPOUND(InitializationPart, ntInitialization)
IW_PUSH_COMPOUND(FinalizationPart, ntFinalization)
IW_PUSH_COMPOUND(UsesClause, ntUses)
IW_PUSH_COMPOUND(ProgramUses, ntUses)
IW_PUSH(ContainsClause, ntContains)
IW_PUSH(RequiresClause, ntRequires)
IW_PUSH(ExportsClause, ntExports)
IW_PUSH_NAMED(ExportsEntry, ntElement)

// --- declarations -----------------------------------------------------------------------

IW_PUSH(TypeSection, ntTypeSection)

void TPasSyntaxTreeBuilder::TypeDecl() {
  // The declaration is named by its first token. CloseCompoundNode runs after the rule but before
  // Pop's destructor, while the node is still on top. An exception skips the end position but
  // still pops.
  FStack.PushCompoundSyntaxNode(ntTypeDecl)->SetAttribute(anName, FLexer->Token());
  TPopOnExit Pop(FStack);
  TpqSimplePasPar::TypeDecl();
  CloseCompoundNode();
}

IW_PUSH(ConstDecl, ntConstant)
IW_ADD_VALUED(ConstName, ntName)
IW_PUSH(ConstValueExpr, ntValue)
IW_PUSH(ConstTypedValue, ntValue)
IW_PUSH(VarDecl, ntVariables)
IW_ADD_VALUED(VarName, ntName)
IW_ADD_VALUED(LabelName, ntLabel)
IW_ADD_VALUED(FieldName, ntName)
IW_PUSH(PropertyDecl, ntProperty)
IW_PUSH(ObjectPropertyDecl, ntProperty)
IW_PUSH(FurtherPropertyDecl, ntProperty)
IW_SET_ON_TOP(PropertyName, anName, FLexer->Token())
IW_PUSH(PropertyParamList, ntParameters)

void TPasSyntaxTreeBuilder::PropertyAccessor() {
  // Accessors other than read and write are wrapped in an UNKNOWN node.
  TSyntaxNodeType Typ = ntUnknown;
  if (ExID() == ptRead)
    Typ = ntRead;
  else if (ExID() == ptWrite)
    Typ = ntWrite;
  PushRule(Typ, [this] { TpqSimplePasPar::PropertyAccessor(); });
}

IW_PUSH(DefaultSpecifier, ntDefault)
IW_PUSH(ImplementsClause, ntImplements)

void TPasSyntaxTreeBuilder::RecordConstantField() {
  // A valued FIELD named by the field's first token, with type="name".
  TValuedSyntaxNode* Node = FStack.PushValuedNode(ntField, FLexer->Token());
  Node->SetAttribute(anType, u"name");
  TPopOnExit Pop(FStack);
  TpqSimplePasPar::RecordConstantField();
}

IW_PUSH(ArrayConstantValue, ntExpressions)

// --- types ----------------------------------------------------------------------------------

IW_PUSH_NAMED(TypeNamePart, ntType)
IW_PUSH(TypeArgumentList, ntTypeArgs)
IW_PUSH_NAMED(SimpleTypeDef, ntType)

void TPasSyntaxTreeBuilder::StructuredTypeDef() {
  // An object type («packed object») opens its own TYPE node.
  if (TokenID() == ptObject)
    TpqSimplePasPar::StructuredTypeDef();
  else
    PushRuleWith(ntType, anType, FLexer->Token(), [this] { TpqSimplePasPar::StructuredTypeDef(); });
}

// Subrange and enum types mark themselves through the name attribute, while pointer and class-of
// types use the type attribute.
IW_PUSH_WITH(SubrangeTypeDef, ntType, anName, u"subrange")
IW_PUSH_WITH(EnumTypeDef, ntType, anName, u"enum")
IW_PUSH_WITH(PointerTypeDef, ntType, anType, u"pointer")
IW_PUSH_WITH(ClassRefTypeDef, ntType, anType, u"classof")
IW_SET_ON_TOP(ClassForward, anForwarded, u"true")
IW_PUSH_WITH(InterfaceTypeDef, ntType, anType, u"interface")
IW_SET_ON_TOP(InterfaceForward, anForwarded, u"true")
IW_PUSH(InterfaceGuid, ntGuid)
IW_PUSH_NAMED(ProcTypeDef, ntType)
IW_PUSH(HelperClause, ntHelper)
IW_PUSH_WITH(TypeHelperDef, ntType, anType, u"record")
// A variant part is a CASE holding its tag (a FIELD, or only a TYPE when the tag
// has no name) and one CASESELECTOR per variant.
IW_PUSH(VariantSection, ntCase)
IW_ADD_VALUED(VariantSelectorName, ntName)
IW_PUSH(ArrayBounds, ntBounds)
IW_PUSH(ArrayIndexType, ntDimension)

void TPasSyntaxTreeBuilder::StringKeywordStmt() {
  // The string keyword becomes a leaf TYPE named by the keyword as written.
  FStack.AddChild(ntType, true)->SetAttribute(anName, FLexer->Token());
  TpqSimplePasPar::StringKeywordStmt();
}

IW_PUSH(GenericParameterList, ntTypeParams)
IW_PUSH(ConstraintList, ntConstraints)
IW_PUSH(ClassConstraint, ntClassConstraint)
IW_PUSH(ConstructorConstraint, ntConstructorConstraint)
IW_PUSH(RecordConstraint, ntRecordConstraint)
// A strict block says so in its visibility attribute ("strict" for "true").
void TPasSyntaxTreeBuilder::StrictModifier() {
  // FStrictNext is set only if the word was "strict" and the base rule moved past it. The next
  // private or protected section reads it and clears it with std::exchange, so it marks one
  // section only.
  const bool strict = ExID() == ptStrict;
  TpqSimplePasPar::StrictModifier();
  FStrictNext = strict && ExID() != ptStrict;
}
void TPasSyntaxTreeBuilder::VisibilityPrivate() {
  const bool strict = std::exchange(FStrictNext, false);
  PushRuleWith(ntPrivate, anVisibility, strict ? u"strict" : u"true",
               [this] { TpqSimplePasPar::VisibilityPrivate(); });
}
void TPasSyntaxTreeBuilder::VisibilityProtected() {
  const bool strict = std::exchange(FStrictNext, false);
  PushRuleWith(ntProtected, anVisibility, strict ? u"strict" : u"true",
               [this] { TpqSimplePasPar::VisibilityProtected(); });
}
IW_PUSH_WITH(VisibilityPublic, ntPublic, anVisibility, u"true")
IW_PUSH_WITH(VisibilityPublished, ntPublished, anVisibility, u"true")

// --- routines -------------------------------------------------------------------------------

IW_PUSH_COMPOUND(MethodHeading, ntMethod)
IW_PUSH_COMPOUND(ObjectMethodHeading, ntMethod)
IW_SET_ON_TOP(ObjectFunctionHeading, anKind, u"function")
IW_SET_ON_TOP(ObjectProcedureHeading, anKind, u"procedure")
IW_PUSH_COMPOUND(ExportedHeading, ntMethod)
IW_PUSH_COMPOUND(RoutineDecl, ntMethod)
IW_SET_ON_TOP(ClassFunctionHeading, anKind, u"function")
IW_SET_ON_TOP(ClassProcedureHeading, anKind, u"procedure")
IW_SET_ON_TOP(FunctionHeading, anKind, u"function")
// A unit-level operator is a METHOD of kind "operator" named by its symbol or word.
IW_SET_ON_TOP(OperatorKeyword, anKind, u"operator")

// Names the METHOD on top; inside a routine name ("TFoo.**") it completes the
// name part that QualifiedRoutineName added with the first sign.
void TPasSyntaxTreeBuilder::OperatorName() {
  // Inside a qualified routine name, the top is a NAME whose last child holds the first sign. That
  // child's value is replaced by the full operator name. Otherwise the operator name becomes the
  // top node's name attribute.
  std::u16string Name = ReadOperatorName();
  TSyntaxNode* Top = FStack.Peek();
  if (Top->Typ() == ntName && Top->HasChildren()) {
    if (TValuedSyntaxNode* Part = Top->ChildNodes().back()->AsValued())
      Part->SetValue(std::move(Name));
    return;
  }
  SetOnTop(anName, std::move(Name));
}
IW_SET_ON_TOP(ProcedureHeading, anKind, u"procedure")
IW_SET_ON_TOP(RoutineKeyword, anKind, AsciiLowerCase(FLexer->TokenView()))
IW_SET_ON_TOP(ProcedureRoutine, anName, FLexer->Token())
IW_ADD_VALUED(QualifiedRoutineName, ntName)
IW_SET_ON_TOP(FunctionName, anName, FLexer->Token())
IW_SET_ON_TOP(ProcedureName, anName, FLexer->Token())

void TPasSyntaxTreeBuilder::ConstructorName() {
  SetOnTop(anKind, u"constructor");
  SetOnTop(anName, FLexer->Token());
  TpqSimplePasPar::ConstructorName();
}

void TPasSyntaxTreeBuilder::DestructorName() {
  SetOnTop(anKind, u"destructor");
  SetOnTop(anName, FLexer->Token());
  TpqSimplePasPar::DestructorName();
}

IW_SET_ON_TOP(ClassPrefix, anClass, u"true")

// The fields of a «class var» block are marked class="true", as class routines are.
void TPasSyntaxTreeBuilder::ClassMember() {
  const bool Saved = FClassFields;
  // The flag is true only for «class var» or «class threadvar». The saved value is restored
  // afterwards, so members read later do not inherit it.
  FClassFields = TokenID() == ptClass && (AheadTokenID() == ptVar || AheadTokenID() == ptThreadvar);
  TpqSimplePasPar::ClassMember();
  FClassFields = Saved;
}
IW_SET_ON_TOP(ClassRoutinePrefix, anClass, u"true")
IW_PUSH_WITH(ConstParam, ntParameters, anKind, u"const")
IW_PUSH_WITH(ConstRefParam, ntParameters, anKind, u"constref")
// The grammar's "in" group would otherwise lose its parameters: it gets kind "in".
IW_PUSH_WITH(InParam, ntParameters, anKind, u"in")
IW_PUSH_WITH(OutParam, ntParameters, anKind, u"out")
IW_PUSH_WITH(VarParam, ntParameters, anKind, u"var")
IW_PUSH(ValueParam, ntParameters)
IW_ADD_VALUED(ParamName, ntName)
IW_PUSH(ResultType, ntReturnType)

void TPasSyntaxTreeBuilder::BindingDirective() {
  // Words are compared case-insensitively, but the binding is stored as written: «Override» stays
  // «Override».
  std::u16string_view Word = FLexer->TokenView();
  if (SameTextAscii(Word, u"override") || SameTextAscii(Word, u"virtual") || SameTextAscii(Word, u"dynamic"))
    SetOnTop(anMethodBinding, std::u16string(Word));
  else if (SameTextAscii(Word, u"reintroduce"))
    SetOnTop(anReintroduce, u"true");
  else if (SameTextAscii(Word, u"overload"))
    SetOnTop(anOverload, u"true");
  TpqSimplePasPar::BindingDirective();
}

IW_PUSH(MessageDirective, ntMessage)

// Linking names and Free Pascal's own directives mean nothing to the tree: what
// they read is dropped.
void TPasSyntaxTreeBuilder::PublicNameDirective() {
  // The base rule runs under a local node that is destroyed when this method returns, so what the
  // rule adds never reaches the tree.
  TSyntaxNode Dropped(ntUnknown);
  RunUnder(Dropped, [this] { TpqSimplePasPar::PublicNameDirective(); });
}

void TPasSyntaxTreeBuilder::FreePascalDirective() {
  TSyntaxNode Dropped(ntUnknown);
  RunUnder(Dropped, [this] { TpqSimplePasPar::FreePascalDirective(); });
}

// A reference type has no node of its own to hold a calling convention: the
// directives of a C block («cdecl; cblock;») are dropped as well.
void TPasSyntaxTreeBuilder::ReferenceTypeDirectives() {
  TSyntaxNode Dropped(ntUnknown);
  RunUnder(Dropped, [this] { TpqSimplePasPar::ReferenceTypeDirectives(); });
}
IW_SET_ON_TOP(CallingConvention, anCallingConvention, FLexer->Token())
IW_PUSH(AnonymousRoutine, ntAnonymousMethod)

// --- statements -----------------------------------------------------------------------------

IW_PUSH_COMPOUND(CompoundStmt, ntStatements)
IW_PUSH_COMPOUND(StatementSequence, ntStatements)

void TPasSyntaxTreeBuilder::AsmBlock() {
  FStack.PushCompoundSyntaxNode(ntStatements)->SetAttribute(anType, u"asm");
  TPopOnExit Pop(FStack);
  TpqSimplePasPar::AsmBlock();
  CloseCompoundNode();
}

IW_PUSH(EmptyStmt, ntEmptyStatement)
IW_PUSH(IfStmt, ntIf)
IW_PUSH(IfThenPart, ntThen)
IW_PUSH(IfElsePart, ntElse)
IW_PUSH(CaseStmt, ntCase)
IW_PUSH(CaseArm, ntCaseSelector)
IW_PUSH(CaseLabelList, ntCaseLabels)
IW_PUSH(CaseLabel, ntCaseLabel)
IW_PUSH(CaseElsePart, ntCaseElse)
IW_PUSH(ForStmt, ntFor)
IW_PUSH(ForStartValue, ntFrom)
IW_PUSH(ForToBound, ntTo)
IW_PUSH(ForDowntoBound, ntDownTo)
IW_PUSH(ForInCollection, ntIn)
IW_PUSH(WhileStmt, ntWhile)
IW_PUSH(RepeatStmt, ntRepeat)
IW_PUSH(WithStmt, ntWith)
IW_PUSH(WithTargets, ntExpressions)
IW_PUSH(TryStmt, ntTry)
IW_PUSH(ExceptBlock, ntExcept)
IW_PUSH(ExceptElsePart, ntElse)
IW_PUSH(OnHandler, ntExceptionHandler)

void TPasSyntaxTreeBuilder::HandlerVariable() {
  FStack.Push(ntVariable, true);
  TPopOnExit Pop(FStack);
  AddValued(ntName);
  TpqSimplePasPar::HandlerVariable();
}

IW_PUSH(FinallyBlock, ntFinally)
IW_PUSH(RaiseStmt, ntRaise)
IW_PUSH(RaiseAtClause, ntAt)
IW_PUSH(GotoStmt, ntGoto)
IW_PUSH(InheritedStmt, ntInherited)

// --- expressions ----------------------------------------------------------------------------

void TPasSyntaxTreeBuilder::AddOperator() {
  // Only +, -, or and xor get a node. Any other token adds nothing before the base rule runs.
  switch (TokenID()) {
  case ptPlus: FStack.AddChild(ntAdd, true); break;
  case ptMinus: FStack.AddChild(ntSub, true); break;
  case ptOr: FStack.AddChild(ntOr, true); break;
  case ptXor: FStack.AddChild(ntXor, true); break;
  default: break;
  }
  TpqSimplePasPar::AddOperator();
}

void TPasSyntaxTreeBuilder::MulOperator() {
  TSyntaxNodeType Typ = ntUnknown;
  // SignPairAt() is checked before the single token, so a recognised pair wins. Unlike
  // AddOperator, a node is always added here, of type UNKNOWN when nothing matches.
  switch (SignPairAt()) {
  case TSignPair::Shl: Typ = ntShl; break;
  case TSignPair::Shr: Typ = ntShr; break;
  case TSignPair::Power: Typ = ntPower; break;
  case TSignPair::SymmetricDifference: Typ = ntSymmetricDifference; break;
  case TSignPair::None:
    switch (TokenID()) {
    case ptStar: Typ = ntMul; break;
    case ptSlash: Typ = ntFDiv; break;
    case ptDiv: Typ = ntDiv; break;
    case ptMod: Typ = ntMod; break;
    case ptAnd: Typ = ntAnd; break;
    case ptShl: Typ = ntShl; break;
    case ptShr: Typ = ntShr; break;
    default: break;
    }
    break;
  }
  FStack.AddChild(Typ, true);
  TpqSimplePasPar::MulOperator();
}

void TPasSyntaxTreeBuilder::RelOperator() {
  TSyntaxNodeType Typ = ntUnknown;
  switch (TokenID()) {
  case ptEqual: Typ = ntEqual; break;
  case ptNotEqual: Typ = ntNotEqual; break;
  case ptLower: Typ = ntLower; break;
  case ptLowerEqual: Typ = ntLowerEqual; break;
  case ptGreater: Typ = ntGreater; break;
  case ptGreaterEqual: Typ = ntGreaterEqual; break;
  case ptIn: Typ = ntIn; break;
  case ptIs: Typ = ntIs; break;
  case ptAs: Typ = ntAs; break;
  default: break;
  }
  // A node is always added, of type UNKNOWN when the token is not one of the listed relations.
  FStack.AddChild(Typ, true);
  TpqSimplePasPar::RelOperator();
}

IW_ADD(AsOperator, ntAs)
IW_ADD(NotOperator, ntNot)
IW_ADD(UnaryMinus, ntUnaryMinus)
IW_PUSH(AddressOfOperator, ntAddr)
IW_ADD(DerefOperator, ntDeref)
IW_ADD(DotOperator, ntDot)
IW_ADD(AssignOperator, ntAssign)

// The raw assignment node keeps the operator of "+=" and its kin for
// AssignOrCallStmt, which builds the tree of "X := X + (...)".
void TPasSyntaxTreeBuilder::CompoundAssignOperator() {
  // The kind attribute keeps the operator text, for example "+=".
  FStack.AddChild(ntAssign, true)->SetAttribute(anKind, FLexer->Token());
  TpqSimplePasPar::CompoundAssignOperator();
}
IW_ADD(OpenRound, ntRoundOpen)
IW_ADD(CloseRound, ntRoundClose)
IW_PUSH(IndexBrackets, ntIndexed)
IW_PUSH(ArgumentList, ntExpressions)
IW_PUSH(FormatSpecifier, ntAlignmentParam)
IW_PUSH(SetConstructor, ntSet)
IW_PUSH(SetElement, ntElement)
IW_PUSH(InheritedExpr, ntInherited)

void TPasSyntaxTreeBuilder::IdentifierWord() {
  FStack.AddChild(ntIdentifier, true)->SetAttribute(anName, FLexer->Token());
  TpqSimplePasPar::IdentifierWord();
}

void TPasSyntaxTreeBuilder::NumberLiteral() {
  // The numeric value is kept exactly as written, so «$FF» stays «$FF».
  FStack.AddValuedChild(ntLiteral, FLexer->Token())->SetAttribute(anType, u"numeric");
  TpqSimplePasPar::NumberLiteral();
}

void TPasSyntaxTreeBuilder::NilLiteral() {
  FStack.AddChild(ntLiteral, true)->SetAttribute(anType, u"nil");
  TpqSimplePasPar::NilLiteral();
}

void TPasSyntaxTreeBuilder::CharStringPart() {
  // Each piece becomes its own literal. «'a'#13» gives two literals: a (quotes stripped) and #13,
  // unchanged.
  FStack.AddValuedChild(ntLiteral, StringPieceValue(FLexer->TokenView()));
  TpqSimplePasPar::CharStringPart();
}

// Passes straight through and adds no node; the parts of the reference build their own nodes.
void TPasSyntaxTreeBuilder::VariableReference() { TpqSimplePasPar::VariableReference(); }

// --- attribute sections -----------------------------------------------------------------------

IW_PUSH(AttributeSections, ntAttributes)
IW_PUSH(AttributeItem, ntAttribute)
IW_ADD_VALUED(AttributeName, ntName)
IW_PUSH(AttributeArguments, ntArguments)
IW_PUSH(AttributePositionalArg, ntPositionalArgument)
IW_PUSH(AttributeNamedArg, ntNamedArgument)
IW_ADD_VALUED(AttributeArgName, ntName)
IW_PUSH(AttributeArgValue, ntValue)

#undef IW_PUSH
#undef IW_PUSH_COMPOUND
#undef IW_PUSH_WITH
#undef IW_PUSH_NAMED
#undef IW_SET_ON_TOP
#undef IW_ADD
#undef IW_ADD_VALUED

} // namespace iw::pascal
