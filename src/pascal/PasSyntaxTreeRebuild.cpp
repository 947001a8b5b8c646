// Syntax-tree builder: the overrides that let their rule build under a temporary
// (or their own) node and rebuild the result into its final shape.
#include "pascal/PasSyntaxTreeBuilder.h"

#include "pascal/ExpressionTools.h"
#include "pascal/Operators.h"
#include "pascal/ParserException.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace iw::pascal {

namespace {

void SetPosition(TSyntaxNode& ANode, std::int32_t ALine, std::int32_t ACol) {
  ANode.SetLine(ALine);
  ANode.SetCol(ACol);
}

void CopyPosition(TSyntaxNode& ANode, const TSyntaxNode& AFrom) {
  SetPosition(ANode, AFrom.Line(), AFrom.Col());
}

// The operator tree of a raw run under ARoot. Most runs are one operand, whose tree
// is that operand as it stands: those skip the expression tools.
void RawNodesToTree(const TSyntaxNode& ARawParent, TSyntaxNodeList ANodes, TSyntaxNode& ARoot) {
  if (ANodes.size() == 1) {
    TSyntaxNodeType Typ = ANodes.front()->Typ();
    if (!TOperators::IsOpName(Typ) && Typ != ntCall && Typ != ntAlignmentParam &&
        Typ != ntRoundOpen && Typ != ntRoundClose) {
      ARoot.AddChild(std::move(ANodes.front()));
      return;
    }
  }
  TExpressionTools::RawNodeListToTree(ARawParent, std::move(ANodes), ARoot);
}

} // namespace

// Joins the anName attributes of AParts' children with dots, e.g. parts System and Classes give
// "System.Classes". No children give an empty string.
std::u16string TPasSyntaxTreeBuilder::JoinPartNames(const TSyntaxNode& AParts) {
  std::u16string Name;
  for (const std::unique_ptr<TSyntaxNode>& Part : AParts.ChildNodes()) {
    if (!Name.empty())
      Name += u'.';
    Name += Part->GetAttribute(anName);
  }
  return Name;
}

// --- expressions and simple statements ------------------------------------------------------

template <class TInherited>
void TPasSyntaxTreeBuilder::ExpressionToTree(TInherited&& AInherited) {
  // The position is taken before the rule runs, because parsing moves the current position past
  // the expression.
  TNodePosition Start = CurrentNodePosition();
  TSyntaxNode Raw(ntExpression);
  // The rule's raw operands and operators collect under Raw. Raw lives on this frame, so its
  // leftovers are dropped on return.
  RunUnder(Raw, AInherited);
  // An empty run adds no EXPRESSION to the open node.
  if (!Raw.HasChildren())
    return;
  // The EXPRESSION is created under the open node and popped on return, also when building the
  // tree throws.
  TSyntaxNode* Expr = FStack.Push(ntExpression, false);
  TPopOnExit Pop(FStack);
  SetPosition(*Expr, Start.Line, Start.Col);
  // Raw's children are extracted and handed over by value, so Raw is left empty. Only the tree
  // built from them stays.
  RawNodesToTree(Raw, Raw.ExtractChildNodes(), *Expr);
}

// Expression and ConstExpr share the same rebuild. Only the inherited rule differs.
void TPasSyntaxTreeBuilder::Expression() { ExpressionToTree([this] { TpqSimplePasPar::Expression(); }); }
void TPasSyntaxTreeBuilder::ConstExpr() { ExpressionToTree([this] { TpqSimplePasPar::ConstExpr(); }); }

// An index is its expression; a range of indexes (a slice) is an ELEMENT holding the
// expressions of its bounds, as a range in a set constructor.
void TPasSyntaxTreeBuilder::IndexElement() {
  TNodePosition Start = CurrentNodePosition();
  TSyntaxNode Raw(ntElement);
  RunUnder(Raw, [this] { TpqSimplePasPar::IndexElement(); });
  // A plain index gives one part. A slice gives the expressions of its two bounds.
  TSyntaxNodeList Parts = Raw.ExtractChildNodes();
  // With one part, «A[I]» keeps I's expression directly under the open node, with no ELEMENT
  // around it.
  if (Parts.size() == 1) {
    FStack.AddChild(std::move(Parts.front()));
    return;
  }
  // Any other count of parts, none included, goes into one ELEMENT placed at the start of the
  // index.
  TSyntaxNode* Element = FStack.AddChild(ntElement, false);
  SetPosition(*Element, Start.Line, Start.Col);
  for (std::unique_ptr<TSyntaxNode>& Part : Parts)
    Element->AddChild(std::move(Part));
}

void TPasSyntaxTreeBuilder::AssignOrCallStmt() {
  TNodePosition Start = CurrentNodePosition();
  TSyntaxNode Raw(ntStatement);
  // The rule's nodes land under Raw. What follows decides from Raw alone whether the statement is
  // an assignment or a call.
  RunUnder(Raw, [this] { TpqSimplePasPar::AssignOrCallStmt(); });
  if (!Raw.HasChildren())
    return;
  TSyntaxNode* Assign = Raw.FindNode(ntAssign);
  // With no ASSIGN among the raw nodes, the whole run becomes the operator tree of a CALL node.
  if (!Assign) {
    TSyntaxNode* Call = FStack.Push(ntCall, false);
    TPopOnExit Pop(FStack);
    SetPosition(*Call, Start.Line, Start.Col);
    RawNodesToTree(Raw, Raw.ExtractChildNodes(), *Call);
    return;
  }
  TSyntaxNode* Node = FStack.Push(ntAssign, false);
  TPopOnExit Pop(FStack);
  SetPosition(*Node, Start.Line, Start.Col);
  TSyntaxNodeList Children = Raw.ExtractChildNodes();
  // This finds the index of the ASSIGN among the extracted children. Nodes before it form the left
  // side, and nodes after it form the right side.
  std::size_t At = 0;
  while (Children[At].get() != Assign)
    ++At;
  auto Side = [&](TSyntaxNodeType ATyp, std::size_t AFrom, std::size_t ATo) {
    // An empty side, as in «:= 5» with nothing before the operator, raises "Illegal expression" at
    // the statement's start.
    if (AFrom >= ATo)
      throw EParserException(Start.Line, Start.Col, u"Illegal expression");
    TSyntaxNode* SideNode = FStack.AddChild(ATyp, false);
    // Each side takes the position of its first node.
    CopyPosition(*SideNode, *Children[AFrom]);
    TSyntaxNodeList Part;
    Part.reserve(ATo - AFrom);
    for (std::size_t I = AFrom; I < ATo; ++I)
      Part.push_back(std::move(Children[I]));
    RawNodesToTree(Raw, std::move(Part), *SideNode);
  };
  // LHS is added before RHS. ExpandCompoundAssign relies on this order, reading the sides as
  // children 0 and 1.
  Side(ntLHS, 0, At);
  Side(ntRHS, At + 1, Children.size());
  // A non-empty anKind on the operator node marks a compound assignment such as «+=». A plain «:=»
  // leaves the tree as built.
  const std::u16string& Operator = Children[At]->GetAttribute(anKind);
  if (!Operator.empty())
    ExpandCompoundAssign(*Node, Operator, *Children[At]);
}

// "X += E" gets the tree of "X := X + (E)": the right side becomes the
// operator with a copy of the left side and the expression as operands.
void TPasSyntaxTreeBuilder::ExpandCompoundAssign(TSyntaxNode& AAssign, std::u16string_view AOperator,
                                                 const TSyntaxNode& AOperatorNode) {
  const TSyntaxNodeList& Sides = AAssign.ChildNodes();
  // The expansion only runs when the assignment has exactly its two sides.
  if (Sides.size() != 2)
    return;
  TSyntaxNode& Lhs = *Sides[0];
  TSyntaxNode* Rhs = Sides[1].get();
  // When the right side holds a single EXPRESSION, the new operator goes inside that EXPRESSION
  // rather than beside it.
  if (Rhs->ChildNodes().size() == 1 && Rhs->ChildNodes().front()->Typ() == ntExpression)
    Rhs = Rhs->ChildNodes().front().get();
  // "+", "-" and "*" map to ADD, SUB and MUL. Any other operator text, "/" for one, maps to FDIV.
  TSyntaxNodeType Typ = AOperator == u"+"   ? ntAdd
                        : AOperator == u"-" ? ntSub
                        : AOperator == u"*" ? ntMul
                                            : ntFDiv;
  auto Op = std::make_unique<TSyntaxNode>(Typ);
  CopyPosition(*Op, AOperatorNode);
  // The left side's nodes are cloned, because the LHS keeps its own. For «X += 1», RHS {1} becomes
  // RHS {ADD {X, 1}}, with the X under ADD being the copy.
  for (const std::unique_ptr<TSyntaxNode>& Part : Lhs.ChildNodes())
    Op->AddChild(Part->Clone());
  // The right side's nodes are moved rather than copied, so the operator replaces them as RHS's
  // only child.
  for (std::unique_ptr<TSyntaxNode>& Part : Rhs->ExtractChildNodes())
    Op->AddChild(std::move(Part));
  Rhs->AddChild(std::move(Op));
}

// --- multi-name declarations --------------------------------------------------------------------

void TPasSyntaxTreeBuilder::ExpandNames(TSyntaxNode& AGroup, TSyntaxNodeType ANodeType,
                                        TSyntaxNodeType AValueType) {
  // None marks a slot not found. For TYPE and the value, only the first occurrence is used.
  constexpr std::size_t None = static_cast<std::size_t>(-1);
  std::u16string Kind = AGroup.GetAttribute(anKind);
  TSyntaxNodeList Parts = AGroup.ExtractChildNodes();
  std::size_t TypeAt = None, ValueAt = None, LastName = None;
  for (std::size_t I = 0; I < Parts.size(); ++I) {
    TSyntaxNodeType Typ = Parts[I]->Typ();
    if (Typ == ntName)
      LastName = I;
    else if (Typ == ntType && TypeAt == None)
      TypeAt = I;
    else if (Typ == AValueType && AValueType != ntUnknown && ValueAt == None)
      ValueAt = I;
  }
  // A group without any NAME adds nothing. Its extracted parts are dropped with Parts.
  if (LastName == None)
    return;
  // The shared TYPE and value are cloned for each name except the last, which then moves the
  // originals. Since the last name comes last in the loop, every clone is made before the slot is
  // emptied.
  auto Shared = [&](std::size_t AAt, bool ALast) {
    return ALast ? std::move(Parts[AAt]) : Parts[AAt]->Clone();
  };
  // For «A, B: Integer = 0», A gets copies of TYPE and VALUE and B takes the originals. Both nodes
  // carry the group's kind.
  for (std::size_t I = 0; I <= LastName; ++I) {
    if (Parts[I]->Typ() != ntName)
      continue;
    bool Last = I == LastName;
    TSyntaxNode* Node = FStack.AddChild(ANodeType, false);
    CopyPosition(*Node, *Parts[I]);
    if (!Kind.empty())
      Node->SetAttribute(anKind, Kind);
    Node->AddChild(std::move(Parts[I]));
    if (TypeAt != None)
      Node->AddChild(Shared(TypeAt, Last));
    if (ValueAt != None)
      Node->AddChild(Shared(ValueAt, Last));
  }
}

template <class TInherited>
void TPasSyntaxTreeBuilder::FieldGroupToTree(TInherited&& AInherited) {
  // A field's own type may hold fields («class var R: record A: Integer; end»): not class ones.
  const bool ClassFields = FClassFields;
  FClassFields = false;
  TSyntaxNode Temp(ntFields);
  RunUnder(Temp, AInherited);
  FClassFields = ClassFields;
  // Type arguments left beside the type belong at the end of it, in every copy.
  if (TSyntaxNode* Type = Temp.FindNode(ntType))
    if (TSyntaxNode* Args = Temp.FindNode(ntTypeArgs))
      Type->AddChild(Args->Clone());
  TSyntaxNode* Parent = FStack.Peek();
  // First records where the new FIELDs start. Only those, not earlier siblings, get class="true".
  const std::size_t First = Parent->ChildNodes().size();
  ExpandNames(Temp, ntField, ntUnknown);
  if (ClassFields)
    for (std::size_t I = First; I < Parent->ChildNodes().size(); ++I)
      Parent->ChildNodes()[I]->SetAttribute(anClass, u"true");
}

void TPasSyntaxTreeBuilder::FieldDecl() {
  FieldGroupToTree([this] { TpqSimplePasPar::FieldDecl(); });
}

void TPasSyntaxTreeBuilder::RecordFieldDecl() {
  FieldGroupToTree([this] { TpqSimplePasPar::RecordFieldDecl(); });
}

void TPasSyntaxTreeBuilder::ObjectFieldDecl() {
  FieldGroupToTree([this] { TpqSimplePasPar::ObjectFieldDecl(); });
}

// --- variant parts ---------------------------------------------------------------------------

// «Kind: Integer» becomes FIELD { NAME, TYPE }; a lone «Integer» names the tag's type.
void TPasSyntaxTreeBuilder::VariantSelector() {
  TSyntaxNode Temp(ntUnknown);
  RunUnder(Temp, [this] { TpqSimplePasPar::VariantSelector(); });
  TSyntaxNodeList Parts = Temp.ExtractChildNodes();
  if (Parts.empty())
    return;
  // A lone valued NAME is a tag type without a tag name. It becomes a TYPE whose name is that
  // NAME's value.
  if (Parts.size() == 1 && Parts.front()->Typ() == ntName && Parts.front()->AsValued()) {
    TSyntaxNode* Type = FStack.AddChild(ntType, false);
    CopyPosition(*Type, *Parts.front());
    Type->SetAttribute(anName, Parts.front()->AsValued()->Value());
    return;
  }
  // Otherwise all parts, such as the NAME and TYPE of «Kind: Integer», move into one FIELD at the
  // first part's position.
  TSyntaxNode* Field = FStack.AddChild(ntField, false);
  CopyPosition(*Field, *Parts.front());
  for (std::unique_ptr<TSyntaxNode>& Part : Parts)
    Field->AddChild(std::move(Part));
}

// One variant: CASESELECTOR { CASELABELS { CASELABEL { EXPRESSION } ... }, FIELD ..., [CASE] }.
void TPasSyntaxTreeBuilder::VariantArm() {
  TNodePosition Start = CurrentNodePosition();
  TSyntaxNode Temp(ntUnknown);
  RunUnder(Temp, [this] { TpqSimplePasPar::VariantArm(); });
  TSyntaxNode* Arm = FStack.AddChild(ntCaseSelector, false);
  SetPosition(*Arm, Start.Line, Start.Col);
  TSyntaxNode* Labels = nullptr;
  // Every EXPRESSION of the arm goes, each wrapped in its own CASELABEL, into one CASELABELS. That
  // CASELABELS is created when the first EXPRESSION is met. Fields and a nested CASE move into the
  // arm in their order.
  for (std::unique_ptr<TSyntaxNode>& Part : Temp.ExtractChildNodes()) {
    if (Part->Typ() != ntExpression) {
      Arm->AddChild(std::move(Part));
      continue;
    }
    if (!Labels) {
      Labels = Arm->AddChild(ntCaseLabels);
      CopyPosition(*Labels, *Part);
    }
    TSyntaxNode* Label = Labels->AddChild(ntCaseLabel);
    CopyPosition(*Label, *Part);
    Label->AddChild(std::move(Part));
  }
}

void TPasSyntaxTreeBuilder::ConstSection() {
  // The real CONSTANTS node is pushed first. The rule then builds its declaration groups under
  // Temp, and once RunUnder pops Temp, ExpandNames adds each CONSTANT to this pushed node.
  FStack.Push(ntConstants, true);
  TPopOnExit Pop(FStack);
  TSyntaxNode Temp(ntConstants);
  RunUnder(Temp, [this] { TpqSimplePasPar::ConstSection(); });
  for (const std::unique_ptr<TSyntaxNode>& Group : Temp.ChildNodes())
    ExpandNames(*Group, ntConstant, ntValue);
}

void TPasSyntaxTreeBuilder::VarSection() {
  FStack.Push(ntVariables, true);
  TPopOnExit Pop(FStack);
  TSyntaxNode Temp(ntUnknown);
  RunUnder(Temp, [this] { TpqSimplePasPar::VarSection(); });
  for (const std::unique_ptr<TSyntaxNode>& Group : Temp.ChildNodes())
    ExpandNames(*Group, ntVariable, ntValue);
}

void TPasSyntaxTreeBuilder::ParameterList() {
  FStack.Push(ntParameters, true);
  TPopOnExit Pop(FStack);
  TSyntaxNode Temp(ntUnknown);
  RunUnder(Temp, [this] { TpqSimplePasPar::ParameterList(); });
  for (const std::unique_ptr<TSyntaxNode>& Group : Temp.ChildNodes())
    ExpandNames(*Group, ntParameter, ntExpression);
}

void TPasSyntaxTreeBuilder::GenericParameter() {
  TSyntaxNode* First = FStack.Push(ntTypeParam, true);
  {
    TPopOnExit Pop(FStack);
    TpqSimplePasPar::GenericParameter();
  }
  // The rule builds one TYPEPARAM holding a TYPE per name. Each name after the first gets its own
  // TYPEPARAM with a copy of its TYPE and of the constraints.
  const TSyntaxNode* Constraints = First->FindNode(ntConstraints);
  std::vector<const TSyntaxNode*> Moved;
  bool SeenFirst = false;
  for (const std::unique_ptr<TSyntaxNode>& Child : First->ChildNodes()) {
    if (Child->Typ() != ntType)
      continue;
    if (!SeenFirst) {
      SeenFirst = true;
      continue;
    }
    // These TYPEPARAMs are pushed and popped at once, which places them after the first one under
    // the same open node.
    TSyntaxNode* Param = FStack.Push(ntTypeParam, true);
    TPopOnExit Pop(FStack);
    Param->AddChild(Child->Clone());
    if (Constraints)
      Param->AddChild(Constraints->Clone());
    Moved.push_back(Child.get());
  }
  // The extra TYPEs are deleted only after the loop, since deleting during the loop over First's
  // children would disturb that loop.
  for (const TSyntaxNode* Type : Moved)
    First->DeleteChild(Type);
}

// --- dotted names -----------------------------------------------------------------------------

void TPasSyntaxTreeBuilder::UnitName() {
  TSyntaxNode Parts(ntUnknown);
  RunUnder(Parts, [this] { TpqSimplePasPar::UnitName(); });
  // The joined dotted name becomes the anName of the open node, not of a node of its own.
  FStack.Peek()->SetAttribute(anName, JoinPartNames(Parts));
}

void TPasSyntaxTreeBuilder::UnitReference() {
  // The start is taken before the rule runs, so the UNIT node points at the first part of the
  // name.
  TNodePosition Start = CurrentNodePosition();
  TSyntaxNode Parts(ntUnit);
  RunUnder(Parts, [this] { TpqSimplePasPar::UnitReference(); });
  TSyntaxNode* Unit = FStack.AddChild(ntUnit, true);
  Unit->SetAttribute(anName, JoinPartNames(Parts));
  SetPosition(*Unit, Start.Line, Start.Col);
}

void TPasSyntaxTreeBuilder::RequiredPackage() {
  TSyntaxNode Parts(ntUnknown);
  RunUnder(Parts, [this] { TpqSimplePasPar::RequiredPackage(); });
  FStack.AddChild(ntPackage, true)->SetAttribute(anName, JoinPartNames(Parts));
}

void TPasSyntaxTreeBuilder::UsedUnit() {
  TSyntaxNode* Entry = FStack.Push(ntUnit, true);
  TPopOnExit Pop(FStack);
  TpqSimplePasPar::UsedUnit();
  // The inner UNIT built by UnitReference lends its name to this entry and is then removed.
  if (const TSyntaxNode* Name = Entry->FindNode(ntUnit)) {
    Entry->SetAttribute(anName, Name->GetAttribute(anName));
    Entry->DeleteChild(Name);
  }
  // An «in 'path'» clause is stored as the path attribute only when its expression has a valued
  // LITERAL. Otherwise the EXPRESSION stays as a child.
  if (const TSyntaxNode* Path = Entry->FindNode(ntExpression)) {
    const TSyntaxNode* Literal = Path->FindNode(ntLiteral);
    if (Literal && Literal->AsValued()) {
      Entry->SetAttribute(anPath, Literal->AsValued()->Value());
      Entry->DeleteChild(Path);
    }
  }
}

void TPasSyntaxTreeBuilder::TypeReference() {
  TSyntaxNode* Result = FStack.Push(ntType, true);
  {
    TPopOnExit Pop(FStack);
    TpqSimplePasPar::TypeReference();
  }
  std::u16string Prefix;
  // The first TYPE part gives the name's start. Its children are appended to the result before it
  // is removed.
  if (TSyntaxNode* First = Result->FindNode(ntType)) {
    Prefix = First->GetAttribute(anName);
    // The first part's children (type arguments, an "of" type) move up into the result.
    for (std::unique_ptr<TSyntaxNode>& Child : First->ExtractChildNodes())
      Result->AddChild(std::move(Child));
    Result->DeleteChild(First);
  }
  // Every remaining TYPE child is a further name part, appended with a dot.
  std::u16string Name = std::move(Prefix);
  // The children are extracted and walked in order. TYPE parts extend the name, so «A.B» gets name
  // "A.B", and every other child is added back in its order.
  TSyntaxNodeList Children = Result->ExtractChildNodes();
  for (std::unique_ptr<TSyntaxNode>& Child : Children) {
    if (Child->Typ() == ntType) {
      Name += u'.';
      Name += Child->GetAttribute(anName);
    } else {
      Result->AddChild(std::move(Child));
    }
  }
  Result->SetAttribute(anName, std::move(Name));
}

void TPasSyntaxTreeBuilder::RoutineName() {
  TSyntaxNode* Method = FStack.Peek();
  std::u16string Full;
  TSyntaxNode Parts(ntName);
  // When the rule throws, the routine still gets a name attribute, empty at that point, before the
  // exception passes on.
  try {
    RunUnder(Parts, [this] { TpqSimplePasPar::RoutineName(); });
  } catch (...) {
    Method->SetAttribute(anName, Full);
    throw;
  }
  for (const std::unique_ptr<TSyntaxNode>& Part : Parts.ChildNodes()) {
    // Type parameters are written after the preceding part with no dot. Parts TList, <T> and Add
    // give "TList<T>.Add".
    if (Part->Typ() == ntTypeParams) {
      std::u16string List;
      for (const std::unique_ptr<TSyntaxNode>& Param : Part->ChildNodes()) {
        if (Param->Typ() != ntTypeParam)
          continue;
        if (const TSyntaxNode* Type = Param->FindNode(ntType)) {
          if (!List.empty())
            List += u',';
          List += Type->GetAttribute(anName);
        }
      }
      Full += u'<' + List + u'>';
    } else if (const TValuedSyntaxNode* Name = Part->AsValued()) {
      if (!Full.empty())
        Full += u'.';
      Full += Name->Value();
    }
  }
  Method->SetAttribute(anName, std::move(Full));
}

// --- string pieces and class sections ------------------------------------------------------------

void TPasSyntaxTreeBuilder::CharStringParts() {
  TSyntaxNode Pieces(ntUnknown);
  RunUnder(Pieces, [this] { TpqSimplePasPar::CharStringParts(); });
  std::u16string Text;
  // Only valued pieces add text. Pieces 'ab' and 'cd' give one string LITERAL "abcd".
  for (const std::unique_ptr<TSyntaxNode>& Piece : Pieces.ChildNodes())
    if (const TValuedSyntaxNode* Valued = Piece->AsValued())
      Text += Valued->Value();
  FStack.AddValuedChild(ntLiteral, std::move(Text))->SetAttribute(anType, u"string");
}

template <class TInherited>
void TPasSyntaxTreeBuilder::VisibilityGroupedType(const char16_t* AKind, TInherited&& AInherited) {
  TSyntaxNode* Type = FStack.Push(ntType, true);
  Type->SetAttribute(anType, AKind);
  // An exception from the body is held back, so that the partial tree is still regrouped. It is
  // rethrown once the regrouping is done.
  std::exception_ptr Failure;
  {
    // The TYPE is popped before regrouping, whether or not the rule threw.
    TPopOnExit Pop(FStack);
    try {
      AInherited();
    } catch (...) {
      Failure = std::current_exception();
    }
  }
  // One pass: every member after a visibility node moves into the nearest one
  // before it, in order.
  TSyntaxNodeList Members = Type->ExtractChildNodes();
  TSyntaxNode* Current = nullptr;
  for (std::unique_ptr<TSyntaxNode>& Member : Members) {
    // A node with an anVisibility attribute opens a new section. Members before the first such
    // node stay directly under the TYPE.
    if (Member->HasAttribute(anVisibility))
      Current = Type->AddChild(std::move(Member));
    else if (Current)
      Current->AddChild(std::move(Member));
    else
      Type->AddChild(std::move(Member));
  }
  if (Failure)
    std::rethrow_exception(Failure);
}

void TPasSyntaxTreeBuilder::ClassTypeDef() {
  // Classes and objects differ only in the anType value given to their TYPE node.
  VisibilityGroupedType(u"class", [this] { TpqSimplePasPar::ClassTypeDef(); });
}

void TPasSyntaxTreeBuilder::ObjectTypeDef() {
  VisibilityGroupedType(u"object", [this] { TpqSimplePasPar::ObjectTypeDef(); });
}

} // namespace iw::pascal
