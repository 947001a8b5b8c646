// Recursive-descent Pascal grammar. Builds nothing by itself and only reports errors;
// every grammar rule is a virtual operation so that a derived class (the syntax-tree
// builder) can wrap any rule: open a node, call the inherited rule, close the node.
//
// Design notes:
// - Errors go to OnMessage (meError, or meNotSupported for directives the grammar
//   does not handle) and parsing goes on from the unchanged token; only a token
//   expected at the end of the text raises ESyntaxError. A receiver may raise from
//   OnMessage to stop the parse.
// - Trial parses run on a second parser (AheadParse) over the same shared text. Their
//   outcomes are remembered by (trial kind, token position) in a table shared by the
//   whole chain of trial parsers, so nested trials cost polynomial, not exponential,
//   time. The same table remembers where typed-constant look-ahead scans stop.
// - Nesting is bounded (CMaxNestingDepth): deeper input raises ESyntaxError with a
//   clear message instead of overflowing the stack. Run deep parses through
//   RunWithParserStack so that the stack holds the whole allowed depth.
// - Every loop consumes a token or stops, so no input makes the parser spin.
// - Measured (release build, tools/pascal sweep): the bare grammar reads the 348 units
//   (221,565 lines) of the parser-peers "fixed" list in about 0.1 s, about 2 million
//   lines/s, 332 of them without an error message.
#pragma once

#include "PasLex.h"
#include "TokenKind.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace iw::pascal {

class ESyntaxError : public std::runtime_error {
public:
  explicit ESyntaxError(const std::u16string& AMsg, TTokenPoint APosXY = {});
  const std::u16string& Message() const { return FMessage; }
  TTokenPoint PosXY;

private:
  std::u16string FMessage;
};

// Runs AWork on a thread whose stack holds the parser's whole nesting depth and
// rethrows whatever AWork throws; on a TParserStackThread (ParserStack.h) in place.
void RunWithParserStack(const std::function<void()>& AWork);

class TpqSimplePasPar {
public:
  // Nesting levels (statements, expressions, types, brackets) allowed before a parse
  // fails; the deepest bracket nesting in a large real-world corpus is 55.
  static constexpr int CMaxNestingDepth = 1500;

  // Where a routine directive that the keyword table does not know may stand, as a
  // mask (FreePascalDirectivePlaces).
  enum : unsigned { fpRoutine = 1, fpMethod = 2, fpRoutineType = 4, fpTakesValue = 8, fpProperty = 16 };

  TpqSimplePasPar();
  virtual ~TpqSimplePasPar();
  TpqSimplePasPar(const TpqSimplePasPar&) = delete;
  TpqSimplePasPar& operator=(const TpqSimplePasPar&) = delete;

  // Parses a whole text.
  virtual void Run(std::u16string_view AText);
  // Parses file bytes: a byte-order mark selects UTF-8 or UTF-16; without one the
  // bytes are UTF-8 when valid, else Windows-1252.
  void RunBytes(std::string_view ABytes);
  virtual void SynError(TpqParseError AError);

  void AddDefine(std::u16string_view ADefine) { FLexer->AddDefine(ADefine); }
  void RemoveDefine(std::u16string_view ADefine) { FLexer->RemoveDefine(ADefine); }
  bool IsDefined(std::u16string_view ADefine) const { return FLexer->IsDefined(ADefine); }
  void ClearDefines() { FLexer->ClearDefines(); }
  void InitDefinesDefinedByCompiler() { FLexer->InitDefinesDefinedByCompiler(); }

  TpqPasLex& Lexer() { return *FLexer; }
  const TpqPasLex& Lexer() const { return *FLexer; }
  TMessageEvent OnMessage;
  bool InterfaceOnly() const { return FInterfaceOnly; }
  void SetInterfaceOnly(bool AValue) { FInterfaceOnly = AValue; }
  // Typed constants and initialised variables whose value is an array or a
  // record written in brackets have the brackets passed over, unread, when they
  // close before any word no bracketed value goes past: a reader of
  // declarations needs none of the value, and tables of many thousand entries
  // are most of such a parse. Off by default.
  bool SkipBracketedValues() const { return FSkipBracketedValues; }
  void SetSkipBracketedValues(bool AValue) { FSkipBracketedValues = AValue; }
  int LastNoJunkPos() const { return FLastNoJunkPos; }
  int LastNoJunkLen() const { return FLastNoJunkLen; }
  bool UseDefines() const { return FLexer->UseDefines(); }
  void SetUseDefines(bool AValue) { FLexer->SetUseDefines(AValue); }
  // Supplier of {$I} files; none by default, so includes are passed over. A file
  // that cannot be read comes to OnMessage as meWarning.
  void SetIncludeHandler(std::shared_ptr<IIncludeHandler> AHandler) {
    FLexer->SetIncludeHandler(std::move(AHandler));
  }
  // Tokens read by the look-ahead of bracketed typed constants in the last Run, trial
  // parses included: the measure that keeps that look-ahead linear in the text.
  std::int64_t ConstantScanTokens() const { return FTrialMemo->ConstantScanTokens; }

protected:
  // Framework operations.
  virtual void ExpectToken(TptTokenKind AToken);
  virtual void ExpectDirective(TptTokenKind AToken);
  virtual void ExpectTokenOrAbort(TptTokenKind AToken);
  virtual void CompDirectHandler(TpqBasePasLex& ASender);
  virtual void DefineDirectHandler(TpqBasePasLex& ASender);
  virtual void ElseDirectHandler(TpqBasePasLex& ASender);
  virtual void EndIfDirectHandler(TpqBasePasLex& ASender);
  virtual void IfDefDirectHandler(TpqBasePasLex& ASender);
  virtual void IfNDefDirectHandler(TpqBasePasLex& ASender);
  virtual void IfOptDirectHandler(TpqBasePasLex& ASender);
  virtual void ResourceDirectHandler(TpqBasePasLex& ASender);
  virtual void UnDefDirectHandler(TpqBasePasLex& ASender);
  virtual void IfDirectHandler(TpqBasePasLex& ASender);
  virtual void IfEndDirectHandler(TpqBasePasLex& ASender);
  virtual void ElseIfDirectHandler(TpqBasePasLex& ASender);
  virtual void Consume();
  virtual void SkipInitialJunk();
  virtual void SemicolonSeparator();
  virtual TptTokenKind CurrentExID();
  virtual TptTokenKind CurrentTokenID();
  virtual TptTokenKind CurrentGenID();

  // Grammar rules.
  virtual void PropertyAccessor();
  virtual void AddOperator();
  virtual void AddressOfOperator();
  virtual void FormatSpecifier();
  virtual void AsOperator();
  virtual void AncestorList();
  virtual void AncestorName();
  virtual void AnonymousRoutine();
  virtual void MethodReferenceType();
  virtual void ReferenceTypeDirectives();
  virtual void ArrayConstantValue();
  virtual void ArrayBounds();
  virtual void ArrayIndexType();
  virtual void ArrayTypeDef();
  virtual void AsmBlock();
  virtual void AssignOperator();
  virtual void RaiseAtClause();
  virtual void RoutineBlock();
  virtual void CaseElsePart();
  virtual void CaseLabel();
  virtual void CaseLabelList();
  virtual void CaseArm();
  virtual void CaseStmt();
  virtual void CharStringExpr();
  virtual void FieldDecl();
  virtual void ClassForward();
  virtual void ClassFunctionHeading();
  virtual void HelperClause();
  virtual void ClassAncestors();
  virtual void MemberList();
  virtual void MethodDirectiveList();
  virtual void MethodHeading();
  virtual void ClassMember();
  virtual void MethodResolution();
  virtual void ClassProcedureHeading();
  virtual void ClassPrefix();
  virtual void ClassConstraint();
  virtual void ClassRoutinePrefix();
  virtual void PropertyDecl();
  // A property after the first of a unit's property section, without the word.
  virtual void FurtherPropertyDecl();
  virtual void PropertyHints();
  virtual void ClassRefTypeDef();
  virtual void ClassTypeDef();
  virtual void StructEndHints();
  virtual void VisibilitySection();
  virtual void CompoundStmt();
  virtual void TypedConstantTail();
  virtual void ConstDecl();
  virtual void PlainConstantTail();
  virtual void ConstExpr();
  virtual void ConstName();
  virtual void ConstTypeRef();
  virtual void ConstValueExpr();
  virtual void ConstTypedValue();
  virtual void ConstParam();
  virtual void ConstRefParam();
  virtual void CompoundAssignOperator();
  virtual void OperatorHeading();
  virtual void OperatorKeyword();
  virtual void OperatorName();
  virtual void ConstructorConstraint();
  virtual void ConstructorHeading();
  virtual void ConstructorName();
  virtual void ConstSection();
  virtual void ContainsClause();
  virtual void AttributeClause();
  virtual void DeclarationItem();
  virtual void DeclarationList();
  virtual void VariableReference();
  virtual void DestructorHeading();
  virtual void DestructorName();
  virtual void FarNearDirective();
  virtual void BindingDirective();
  virtual void MessageDirective();
  virtual void CallingConvention();
  virtual void DeprecatedHint();
  virtual void LibraryHint();
  virtual void LocalDirective();
  virtual void PlatformHint();
  virtual void VarargsDirective();
  virtual void DispInterfaceForward();
  virtual void DispIdDirective();
  virtual void DotOperator();
  virtual void IfElsePart();
  virtual void EmptyStmt();
  virtual void EnumTypeDef();
  virtual void EnumItem();
  virtual void ExceptBlock();
  virtual void ExceptElsePart();
  virtual void HandlerType();
  virtual void OnHandler();
  virtual void HandlerList();
  virtual void HandlerSubject();
  virtual void HandlerVariable();
  virtual void TypeAliasKeyword();
  virtual void ExportedHeading();
  virtual void ExportsClause();
  virtual void ExportsEntry();
  virtual void Expression();
  virtual void ArgumentList();
  virtual void ExternalDirective();
  virtual void ExternalSpec();
  virtual void ExternalBrackets();
  virtual void Factor();
  virtual void RecordFieldDecl();
  virtual void VariantFieldList();
  virtual void FieldNameList();
  virtual void FieldName();
  virtual void FileTypeDef();
  virtual void FinalizationPart();
  virtual void FinallyBlock();
  virtual void ParameterList();
  virtual void ParameterGroup();
  virtual void ForStmt();
  virtual void ForDowntoBound();
  virtual void ForStartValue();
  virtual void ForInCollection();
  virtual void ForToBound();
  virtual void ForwardDirective();
  virtual void FunctionHeading();
  virtual void FunctionRoutine();
  virtual void FunctionName();
  virtual void RoutineBody();
  virtual void RoutineName();
  virtual void GotoStmt();
  virtual void IdentifierWord();
  virtual void IdentifierList();
  virtual void IfStmt();
  virtual void ImplementationPart();
  virtual void ImplementsClause();
  virtual void DeclarationsFile();
  virtual void IndexSpecifier();
  virtual void IndexBrackets();
  virtual void IndexElement();
  virtual void InheritedStmt();
  virtual void InheritedExpr();
  virtual void InitializationPart();
  virtual void InlineCodeStmt();
  virtual void InParam();
  virtual void InterfaceDeclItem();
  virtual void InterfaceForward();
  virtual void InterfaceGuid();
  virtual void InterfaceAncestors();
  virtual void InterfaceMemberList();
  virtual void InterfacePart();
  virtual void InterfaceTypeDef();
  virtual void LabelSection();
  virtual void LabeledStmt();
  virtual void LabelName();
  virtual void LibraryFile();
  virtual void LibraryBlock();
  virtual void UsedUnitPath();
  virtual void UsedUnitName();
  virtual void UsedUnit();
  virtual void ProgramUses();
  virtual void RoutineKeyword();
  virtual void MulOperator();
  virtual void ParamTypeRef();
  virtual void NotOperator();
  virtual void NilLiteral();
  virtual void NumberLiteral();
  virtual void ObjectConstructorHeading();
  virtual void ObjectDestructorHeading();
  virtual void ObjectFieldDecl();
  virtual void ObjectForward();
  virtual void ObjectFunctionHeading();
  virtual void ObjectAncestors();
  virtual void ObjectMemberList();
  virtual void ObjectMethodDirectives();
  virtual void ObjectMethodHeading();
  virtual void QualifiedRoutineName();
  virtual void ObjectPropertyDecl();
  virtual void ObjectPropertySpecifiers();
  virtual void ObjectProcedureHeading();
  virtual void ObjectTypeDef();
  virtual void ObjectTypeEnd();
  virtual void ObjectVisibility();
  virtual void OrdinalTypeName();
  virtual void OrdinalType();
  virtual void OutParam();
  virtual void PackageFile();
  virtual void ValueParam();
  virtual void ParamName();
  virtual void ParamNameList();
  virtual void SourceFile();
  virtual void DerefOperator();
  virtual void PointerTypeDef();
  virtual void RoutineDirective();
  virtual void OfObjectClause();
  virtual void NestedClause();
  // «public», «public name 'X'».
  virtual void PublicNameDirective();
  virtual void FreePascalDirective();
  virtual void ProcTypeDef();
  virtual void RoutineDecl();
  virtual void ProcedureHeading();
  virtual void ProcedureRoutine();
  virtual void ProcedureName();
  virtual void ProgramBlock();
  virtual void ProgramFile();
  virtual void DefaultArrayProperty();
  virtual void PropertyInterface();
  virtual void PropertyName();
  virtual void PropertyParam();
  virtual void ConstModifier();
  virtual void OutModifier();
  virtual void VarModifier();
  virtual void PropertyParamList();
  virtual void PropertySpecifiers();
  virtual void DottedName();
  virtual void RaiseStmt();
  virtual void ReadAccessor();
  virtual void RealTypeName();
  virtual void RealConstant();
  virtual void RecordConstantValue();
  virtual void RecordConstraint();
  virtual void RecordConstantField();
  virtual void RecordTypeDef();
  virtual void VariantArm();
  virtual void RelOperator();
  virtual void RepeatStmt();
  virtual void RequiresClause();
  virtual void RequiredPackage();
  virtual void RequiredPackagePart();
  virtual void ResourceStringDecl();
  virtual void ResultType();
  virtual void CloseRound();
  virtual void OpenRound();
  virtual void SetConstructor();
  virtual void SetElement();
  virtual void SetTypeDef();
  virtual void AdditiveExpr();
  virtual void AssignOrCallStmt();
  virtual void SimpleTypeDef();
  virtual void AnsiCommentJunk();
  virtual void BorCommentJunk();
  virtual void SlashCommentJunk();
  virtual void SpaceJunk();
  virtual void CommentLineBreakJunk();
  virtual void LineBreakJunk();
  virtual void Statement();
  virtual void StatementList();
  virtual void StatementSequence();
  virtual void StorageValue();
  virtual void StoredFieldName();
  virtual void DefaultSpecifier();
  virtual void NoDefaultSpecifier();
  virtual void StorageSpecifier();
  virtual void StoredSpecifier();
  virtual void CharStringParts();
  virtual void CharStringPart();
  virtual void StringTypeName();
  virtual void StringKeywordStmt();
  virtual void StringTypeDef();
  virtual void StructuredTypeDef();
  virtual void SubrangeTypeDef();
  virtual void VariantSelector();
  virtual void VariantSelectorName();
  virtual void VariantSelectorType();
  virtual void MultiplicativeExpr();
  virtual void IfThenPart();
  virtual void TryStmt();
  virtual void TypedConstantValue();
  virtual void TypeDecl();
  virtual void TypeReference();
  virtual void TypeDef();
  virtual void TypeDeclName();
  virtual void TypeHelperDef();
  virtual void TypeOfTypeDef();
  virtual void TypeNamePart();
  virtual void TypeArgumentList();
  virtual void TypeHints();
  virtual void GenericParameterList();
  virtual void GenericParameter();
  virtual void GenericParameterSequence();
  virtual void GenericParameterNames();
  virtual void ConstraintList();
  virtual void Constraint();
  virtual void TypeSection();
  virtual void UnaryMinus();
  virtual void UnitFile();
  virtual void UnitNamePart();
  virtual void UnitName();
  virtual void UnitReference();
  virtual void UsesItems();
  virtual void UsesClause();
  virtual void AbsoluteClause();
  virtual void VarInitialValue();
  virtual void VarDecl();
  virtual void QualifiedDesignator();
  virtual void Designator();
  virtual void VariantTypeName();
  virtual void VariantSection();
  virtual void VarParam();
  virtual void VarName();
  virtual void VarNameList();
  virtual void VarSection();
  virtual void VisibilityAutomated();
  virtual void VisibilityPrivate();
  virtual void VisibilityProtected();
  virtual void VisibilityPublic();
  virtual void VisibilityPublished();
  virtual void WhileStmt();
  virtual void WithTargets();
  virtual void WithStmt();
  virtual void WriteAccessor();
  virtual void AttributeSections();
  virtual void AttributeItem();
  virtual void AttributeName();
  virtual void AttributeArguments();
  virtual void AttributePositionalArg();
  virtual void AttributeNamedArg();
  virtual void AttributeArgName();
  virtual void AttributeArgValue();

  // Operations a derived class cannot hook.
  bool IsInRound() const { return FInRound > 0; }
  void DesignatorSuffix();
  virtual void StrictModifier();
  void PrepareTrialParser();
  void AttributeSection();
  void AttributeTarget();
  void AttributeTargetWord();
  void AttributeList();
  void PositionalArgList();
  void NamedArgList();

  // Shorthands for the current token.
  TptTokenKind TokenID() const { return FLexer->TokenID(); }
  TptTokenKind ExID() const { return FLexer->ExID(); }
  TptTokenKind GenID() const { return FLexer->GenID(); }
  TptTokenKind AheadTokenID();
  // ExID that also counts the reserved word "library" as the hint word.
  bool ExIDIn(const TTokenSet& AWords) const;
  // Free Pascal's "generic" before a generic type or routine and "specialize"
  // before an instance of one. The words are passed over, so that either spelling
  // gives the tree of the other ("generic TBox<T> = class" that of
  // "TBox<T> = class", "specialize TBox<Integer>" that of "TBox<Integer>"). The
  // word counts only before what it can stand before, so it stays a name elsewhere.
  bool AtGenericWord();
  bool SkipGenericWord();
  bool AtSpecializeWord();
  bool SkipSpecializeWord();
  // What follows "const" or "constref" in a parameter list.
  void ConstParamRest();
  // The current token is the identifier AWord (ignoring case) and no directive word.
  bool AtWord(std::u16string_view AWord) const;
  void HintsAfterSemicolon();
  void VarDirectives();
  // Free Pascal's routine directives that the keyword table does not know
  // ("compilerproc", "iocheck", "winapi", «alias: 'X'», ...): the places where the
  // lexer's current word may stand as one (fpRoutine: after a routine heading,
  // fpMethod: after a method heading, fpRoutineType: after a routine type,
  // fpProperty: after a property), with fpTakesValue for a word that is one only
  // before «: value»; 0 for any other word.
  static unsigned FreePascalDirectivePlaces(const TpqBasePasLex& ALex);
  bool AtFreePascalDirective(unsigned APlace = fpRoutine);
  // A routine directive of either kind, or «[public, alias: 'X']»: for the loops
  // after a routine heading outside a class.
  bool AtRoutineDirective(const TTokenSet& AWords);
  bool AtRoutineTypeDirective();
  bool AtMethodDirective(const TTokenSet& AWords);
  bool AtClassConstantName();
  void AnyRoutineDirective();
  void UnitPropertySection();
  // A property from its name on.
  void PropertyRest();
  // Free Pascal's "bitpacked" before a structured type.
  bool AtBitpackedWord();
  bool AtMacVarargs();
  bool AtOtherwiseWord();

  void SendMessage(TMessageEventType ATyp, const std::u16string& AMsg);
  // Where a message about the current token is placed; inside included text it
  // also adds the included file and the token's place there to AMsg.
  TTokenPoint MessagePlace(std::u16string& AMsg) const;
  void ReportNotSupported();
  void MoveOn(TpqBasePasLex& ASender);

  // Bounded nesting: one level per guarded rule activation.
  class TNestingGuard {
  public:
    explicit TNestingGuard(TpqSimplePasPar& AParser);
    ~TNestingGuard() { --FParser.FDepth; }
    TNestingGuard(const TNestingGuard&) = delete;
    TNestingGuard& operator=(const TNestingGuard&) = delete;

  private:
    TpqSimplePasPar& FParser;
  };

  // Trial parses remembered by (kind, token position).
  enum class TTrialKind : int {
    tkTypeArguments,
    tkSubrangeBounds,
    tkTypeDeclStart,
    tkMemberConst,
    tkMethodResolution,
    tkConstantScan
  };
  template <class TTrial>
  int Remembered(TTrialKind AKind, TTrial&& ATrial);
  int ConstantScanStop();
  // For SkipBracketedValues, a look-ahead from the current "(" that remembers
  // nothing: true when the value's brackets close before a word no bracketed
  // value goes past and no remembered scan covers the region (broken or nested
  // code, which the parse reads as usual); AStop := ConstantScanStop's answer.
  bool ScanBracketedValue(int& AStop);
  // From the current "(" past its ")".
  void SkipBrackets();
  bool StartsExpressionSubrange();
  // True when the current word is followed by ":", "," or "=", so that it names a
  // field, parameter or constant rather than acting as a directive.
  bool StartsMemberName();
  bool StartsExternalBrackets();

  // An operator needs an operand on each side: reports "'Expression' expected" at the
  // current token when nothing was read since AStart (a token position).
  void ExpectOperand(int AStart);
  bool AtCompoundAssign();
  // Free Pascal's operators of two signs without a gap: "<<" and ">>" (shl and
  // shr), "**" (power) and "><" (symmetric difference of sets); the first sign
  // is the current token.
  enum class TSignPair { None, Shl, Shr, Power, SymmetricDifference };
  TSignPair SignPairAt();
  bool AtOperatorWord();
  bool AtSectionEndingOperator();
  void OperatorRoutineName();
  std::u16string ReadOperatorName();
  void PrefixOperand();
  int OperandStart() const { return FLexer->TokenPos(); }

  // Loop guard: false when the current token has not moved since the last call with
  // the same ALast (start it at -1), so a loop whose body consumed nothing ends.
  bool Progressed(int& ALast) const {
    int Pos = FLexer->TokenPos();
    if (Pos == ALast)
      return false;
    ALast = Pos;
    return true;
  }

  std::unique_ptr<TpqPasLex> FLexer;
  bool FInterfaceOnly = false;
  bool FSkipBracketedValues = false;
  int FLastNoJunkPos = 0;
  int FLastNoJunkLen = 0;
  std::unique_ptr<TpqSimplePasPar> AheadParse;
  int FInRound = 0;
  bool FOperatorName = false;  // a routine name may be an operator symbol
  int FDepth = 0;
  // Errors met so far: a trial parser reports none but counts them from 0 for each trial.
  int FErrors = 0;
  // Shared by a parser and its chain of trial parsers for one Run.
  struct TTrialMemo {
    std::unordered_map<std::uint64_t, int> Outcomes; // by (trial kind, token position)
    std::int64_t ConstantScanTokens = 0;
  };
  std::shared_ptr<TTrialMemo> FTrialMemo;
  struct TScannedToken {
    int Pos;
    TptTokenKind Token;
  };
  void RememberConstantScan(const std::vector<TScannedToken>& APassed, int AResult);
};

template <class TTrial>
int TpqSimplePasPar::Remembered(TTrialKind AKind, TTrial&& ATrial) {
  std::uint64_t Key = (static_cast<std::uint64_t>(AKind) << 32) |
                      static_cast<std::uint32_t>(FLexer->TokenPos());
  auto It = FTrialMemo->Outcomes.find(Key);
  if (It != FTrialMemo->Outcomes.end())
    return It->second;
  PrepareTrialParser();
  int Result = ATrial(*AheadParse);
  FTrialMemo->Outcomes[Key] = Result;
  return Result;
}

} // namespace iw::pascal
