// Node types and attribute names of the syntax tree, with their name table.
//
// The names are the vocabulary of syntax-tree XML: an element is named by its
// node type in upper case ("TYPEDECL"), an attribute by its lower-case name.
// The enumerations and the table come from one list each below, so they stay
// in sync; the order of the lists is the declared order of the values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace iw {

#define IW_SYNTAX_NODE_TYPES(X)                                                \
  X(Unknown) X(Add) X(Addr) X(AlignmentParam) X(And) X(AnonymousMethod)        \
  X(Arguments) X(As) X(Assign) X(At) X(Attribute) X(Attributes) X(Bounds)      \
  X(Call) X(Case) X(CaseElse) X(CaseLabel) X(CaseLabels) X(CaseSelector)       \
  X(ClassConstraint) X(Constant) X(Constants) X(Constraints)                   \
  X(ConstructorConstraint) X(Contains) X(Default) X(Deref) X(Dimension) X(Div) \
  X(Dot) X(DownTo) X(Element) X(Else) X(EmptyStatement) X(Enum) X(Equal)       \
  X(Except) X(ExceptionHandler) X(Exports) X(Expression) X(Expressions)        \
  X(FDiv) X(Field) X(Fields) X(Finalization) X(Finally) X(For) X(From)         \
  X(Generic) X(Goto) X(Greater) X(GreaterEqual) X(Guid) X(Helper)              \
  X(Identifier) X(If) X(Implementation) X(Implements) X(In) X(Indexed)         \
  X(Inherited) X(Initialization) X(Interface) X(Is) X(Label) X(LHS) X(Literal) \
  X(Lower) X(LowerEqual) X(Message) X(Method) X(Mod) X(Mul) X(Name)            \
  X(NamedArgument) X(NotEqual) X(Not) X(Or) X(Package) X(Parameter)            \
  X(Parameters) X(Path) X(PositionalArgument) X(Protected) X(Private)          \
  X(Property) X(Public) X(Published) X(Raise) X(Read) X(RecordConstraint)      \
  X(Repeat) X(Requires) X(ReturnType) X(RHS) X(RoundClose) X(RoundOpen) X(Set) \
  X(Shl) X(Shr) X(Statement) X(Statements) X(Sub) X(Subrange) X(Then) X(To)    \
  X(Try) X(Type) X(TypeArgs) X(TypeDecl) X(TypeParam) X(TypeParams)            \
  X(TypeSection) X(Value) X(Variable) X(Variables) X(Xor) X(UnaryMinus)        \
  X(Unit) X(Uses) X(While) X(With) X(Write) X(Power) X(SymmetricDifference)

#define IW_ATTRIBUTE_NAMES(X)                                                  \
  X(Type) X(Class) X(Forwarded) X(Kind) X(Name) X(Visibility)                  \
  X(CallingConvention) X(Path) X(MethodBinding) X(Reintroduce) X(Overload)     \
  X(Abstract)

#define IW_NODE_TYPE_VALUE(AName) nt##AName,
enum TSyntaxNodeType : std::uint8_t { IW_SYNTAX_NODE_TYPES(IW_NODE_TYPE_VALUE) };
#undef IW_NODE_TYPE_VALUE

#define IW_ATTRIBUTE_VALUE(AName) an##AName,
enum TAttributeName : std::uint8_t { IW_ATTRIBUTE_NAMES(IW_ATTRIBUTE_VALUE) };
#undef IW_ATTRIBUTE_VALUE

inline constexpr std::size_t kSyntaxNodeTypeCount = ntSymmetricDifference + 1;
inline constexpr std::size_t kAttributeNameCount = anAbstract + 1;
static_assert(kSyntaxNodeTypeCount == 125);
static_assert(kAttributeNameCount == 12);

// Lower-case names: "typedecl", "lhs"; "callingconvention".
std::u16string_view SyntaxNodeTypeName(TSyntaxNodeType ATyp);
std::u16string_view AttributeNameText(TAttributeName AName);
// The element name of syntax-tree XML: "TYPEDECL", "LHS".
std::u16string_view SyntaxNodeTypeXmlName(TSyntaxNodeType ATyp);

}  // namespace iw
