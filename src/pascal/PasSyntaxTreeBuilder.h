// The syntax-tree builder: the grammar with rule overrides that build a tree of
// TSyntaxNode objects while the source is parsed.
//
// Design notes:
// - An override opens a node on FStack, calls the inherited rule and closes the
//   node again (also when an exception passes), adds a leaf, or sets attributes on
//   the open node. Nodes of nested rules become children of the open node.
// - A few overrides let their rule build under a temporary node and rebuild the
//   result (expressions into operator trees, assignments, multi-name declarations,
//   dotted names, string pieces, class and object visibility sections, variant
//   parts of records). Nodes are moved into their final place wherever the source
//   has one owner for them; only parts shared by several names (the TYPE of
//   «A, B: Integer») are copied.
// - The first grammar error ends the parse: OnMessage raises EParserException and
//   RunTree turns it into ESyntaxTreeException holding the partial tree.
// - Trial parses run on a plain grammar object, so they build nothing.
#pragma once

#include "pascal/NodeStack.h"
#include "pascal/SimplePasPar.h"
#include "pascal/SyntaxNode.h"

#include <memory>
#include <string>
#include <string_view>

namespace iw::pascal {

class TPasSyntaxTreeBuilder : public TpqSimplePasPar, private INodePositionSource {
public:
  TPasSyntaxTreeBuilder();
  ~TPasSyntaxTreeBuilder() override;

  // Parses AText and returns the tree's root, a UNIT node for every kind of source
  // file. Throws ESyntaxTreeException (with the partial tree) on the first grammar
  // error or expression that cannot be built; ESyntaxError from the grammar's fatal
  // end-of-text expectation and any other exception pass unchanged. The grammar's
  // own Run returns nothing, hence the name. An OnMessage set before the call
  // hears every message (warnings of include files among them) before errors raise.
  virtual std::unique_ptr<TSyntaxNode> RunTree(std::u16string_view AText);

protected:
  TNodeStack FStack;
  bool FStrictNext = false;  // "strict" was read before the coming visibility word
  bool FClassFields = false;  // the fields coming are a «class var» block's

  // Files, sections, uses, exports.
  void UnitFile() override;
  void UnitName() override;
  void UnitNamePart() override;
  void InterfacePart() override;
  void ImplementationPart() override;
  void InitializationPart() override;
  void FinalizationPart() override;
  void UsesClause() override;
  void ProgramUses() override;
  void UnitReference() override;
  void UsedUnit() override;
  void ContainsClause() override;
  void RequiresClause() override;
  void RequiredPackage() override;
  void RequiredPackagePart() override;
  void ExportsClause() override;
  void ExportsEntry() override;

  // Declarations.
  void TypeSection() override;
  void TypeDecl() override;
  void ConstSection() override;
  void ConstDecl() override;
  void ConstName() override;
  void ConstValueExpr() override;
  void ConstTypedValue() override;
  void VarSection() override;
  void VarDecl() override;
  void VarName() override;
  void LabelName() override;
  void FieldDecl() override;
  void RecordFieldDecl() override;
  void ObjectFieldDecl() override;
  void FieldName() override;
  void PropertyDecl() override;
  void ObjectPropertyDecl() override;
  void FurtherPropertyDecl() override;
  void PropertyName() override;
  void PropertyParamList() override;
  void PropertyAccessor() override;
  void DefaultSpecifier() override;
  void ImplementsClause() override;
  void RecordConstantField() override;
  void ArrayConstantValue() override;

  // Types.
  void TypeReference() override;
  void TypeNamePart() override;
  void TypeArgumentList() override;
  void SimpleTypeDef() override;
  void StructuredTypeDef() override;
  void SubrangeTypeDef() override;
  void EnumTypeDef() override;
  void PointerTypeDef() override;
  void ClassRefTypeDef() override;
  void ClassTypeDef() override;
  void ObjectTypeDef() override;
  void ClassForward() override;
  void InterfaceTypeDef() override;
  void InterfaceForward() override;
  void InterfaceGuid() override;
  void ProcTypeDef() override;
  void HelperClause() override;
  void TypeHelperDef() override;
  void PublicNameDirective() override;
  void FreePascalDirective() override;
  void ReferenceTypeDirectives() override;
  void VariantSection() override;
  void VariantSelector() override;
  void VariantSelectorName() override;
  void VariantArm() override;
  void ArrayBounds() override;
  void ArrayIndexType() override;
  void StringKeywordStmt() override;
  void GenericParameterList() override;
  void GenericParameter() override;
  void ConstraintList() override;
  void ClassConstraint() override;
  void ConstructorConstraint() override;
  void RecordConstraint() override;
  void StrictModifier() override;
  void VisibilityPrivate() override;
  void VisibilityProtected() override;
  void VisibilityPublic() override;
  void VisibilityPublished() override;

  // Routines.
  void MethodHeading() override;
  void ObjectMethodHeading() override;
  void ObjectFunctionHeading() override;
  void ObjectProcedureHeading() override;
  void ExportedHeading() override;
  void RoutineDecl() override;
  void ClassFunctionHeading() override;
  void ClassProcedureHeading() override;
  void FunctionHeading() override;
  void ProcedureHeading() override;
  void RoutineKeyword() override;
  void ProcedureRoutine() override;
  void RoutineName() override;
  void QualifiedRoutineName() override;
  void FunctionName() override;
  void ProcedureName() override;
  void ConstructorName() override;
  void DestructorName() override;
  void ClassPrefix() override;
  void ClassMember() override;
  void ClassRoutinePrefix() override;
  void ParameterList() override;
  void ConstParam() override;
  void ConstRefParam() override;
  void InParam() override;
  void OutParam() override;
  void VarParam() override;
  void ValueParam() override;
  void ParamName() override;
  void ResultType() override;
  void BindingDirective() override;
  void MessageDirective() override;
  void CallingConvention() override;
  void AnonymousRoutine() override;

  // Statements.
  void CompoundStmt() override;
  void StatementSequence() override;
  void AsmBlock() override;
  void AssignOrCallStmt() override;
  void EmptyStmt() override;
  void IfStmt() override;
  void IfThenPart() override;
  void IfElsePart() override;
  void CaseStmt() override;
  void CaseArm() override;
  void CaseLabelList() override;
  void CaseLabel() override;
  void CaseElsePart() override;
  void ForStmt() override;
  void ForStartValue() override;
  void ForToBound() override;
  void ForDowntoBound() override;
  void ForInCollection() override;
  void WhileStmt() override;
  void RepeatStmt() override;
  void WithStmt() override;
  void WithTargets() override;
  void TryStmt() override;
  void ExceptBlock() override;
  void ExceptElsePart() override;
  void OnHandler() override;
  void HandlerVariable() override;
  void FinallyBlock() override;
  void RaiseStmt() override;
  void RaiseAtClause() override;
  void GotoStmt() override;
  void InheritedStmt() override;

  // Expressions.
  void Expression() override;
  void ConstExpr() override;
  void AddOperator() override;
  void MulOperator() override;
  void RelOperator() override;
  void AsOperator() override;
  void NotOperator() override;
  void UnaryMinus() override;
  void AddressOfOperator() override;
  void DerefOperator() override;
  void DotOperator() override;
  void AssignOperator() override;
  void CompoundAssignOperator() override;
  void OperatorKeyword() override;
  void OperatorName() override;
  void OpenRound() override;
  void CloseRound() override;
  void IndexBrackets() override;
  void IndexElement() override;
  void ArgumentList() override;
  void FormatSpecifier() override;
  void SetConstructor() override;
  void SetElement() override;
  void InheritedExpr() override;
  void IdentifierWord() override;
  void NumberLiteral() override;
  void NilLiteral() override;
  void CharStringParts() override;
  void CharStringPart() override;
  void VariableReference() override;

  // Attribute sections.
  void AttributeSections() override;
  void AttributeItem() override;
  void AttributeName() override;
  void AttributeArguments() override;
  void AttributePositionalArg() override;
  void AttributeNamedArg() override;
  void AttributeArgName() override;
  void AttributeArgValue() override;

private:
  // Pops the node its owner pushed, also when an exception passes.
  class TPopOnExit {
  public:
    explicit TPopOnExit(TNodeStack& AStack) : FStack(AStack) {}
    ~TPopOnExit() { FStack.Pop(); }
    TPopOnExit(const TPopOnExit&) = delete;
    TPopOnExit& operator=(const TPopOnExit&) = delete;

  private:
    TNodeStack& FStack;
  };

  TNodePosition CurrentNodePosition() const override;
  void RaiseOnErrorMessage(TMessageEventType ATyp, const std::u16string& AMsg, int AX, int AY);
  void CloseCompoundNode();
  void SetOnTop(TAttributeName AName, std::u16string AValue);
  void AddValued(TSyntaxNodeType ATyp);

  // Shapes shared by most overrides; AInherited calls the inherited rule.
  template <class TInherited>
  void PushRule(TSyntaxNodeType ATyp, TInherited&& AInherited) {
    FStack.Push(ATyp, true);
    TPopOnExit Pop(FStack);
    AInherited();
  }
  template <class TInherited>
  void PushCompoundRule(TSyntaxNodeType ATyp, TInherited&& AInherited) {
    FStack.PushCompoundSyntaxNode(ATyp);
    TPopOnExit Pop(FStack);
    AInherited();
    CloseCompoundNode();
  }
  template <class TInherited>
  void PushRuleWith(TSyntaxNodeType ATyp, TAttributeName AName, std::u16string AValue,
                    TInherited&& AInherited) {
    FStack.Push(ATyp, true)->SetAttribute(AName, std::move(AValue));
    TPopOnExit Pop(FStack);
    AInherited();
  }
  // Runs the rule with ATemp, a temporary node the caller owns, on the stack, so
  // that what the rule builds lands under it; ATemp is popped also on an exception.
  template <class TInherited>
  void RunUnder(TSyntaxNode& ATemp, TInherited&& AInherited) {
    FStack.Push(ATemp, true);
    TPopOnExit Pop(FStack);
    AInherited();
  }

  template <class TInherited>
  void ExpressionToTree(TInherited&& AInherited);
  // One ANodeType node per NAME child of AGroup, added to the open node at that
  // NAME's position, holding the NAME, the group's first TYPE and its first
  // AValueType child (none when AValueType is ntUnknown), and the group's kind.
  // AGroup is emptied: each NAME moves, the shared parts are copied for all names
  // but the last, which takes the originals.
  void ExpandNames(TSyntaxNode& AGroup, TSyntaxNodeType ANodeType, TSyntaxNodeType AValueType);
  static void ExpandCompoundAssign(TSyntaxNode& AAssign, std::u16string_view AOperator,
                                   const TSyntaxNode& AOperatorNode);
  // One FIELD per name of the field group the rule reads.
  template <class TInherited>
  void FieldGroupToTree(TInherited&& AInherited);
  // A TYPE node of kind AKind around a class or object body, whose members end
  // up inside the visibility section before them.
  template <class TInherited>
  void VisibilityGroupedType(const char16_t* AKind, TInherited&& AInherited);
  static std::u16string JoinPartNames(const TSyntaxNode& AParts);
};

} // namespace iw::pascal
