// Code model of one Pascal unit as code completion sees it.
//
// A TUnit is a unit or a type declaration; its sections (one per visibility)
// hold constants, variables, fields, properties, routines, routine bodies and
// nested types, each type again a TUnit. Ownership runs down the tree through
// unique_ptr; the back links (a type's section, a section's model) are plain
// pointers, so models are neither copied nor moved once built.
//
// Models are built once (by the XML loader or the cache reader) and then only
// read: the engine shares them as std::shared_ptr<const TUnit>, and a nested
// type is handed out with the aliasing constructor of its root's pointer so
// that a reader keeps the whole tree alive while the engine replaces the unit.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "completion/CodeConst.h"

namespace iw {
class TSyntaxNode;
}  // namespace iw

namespace iw::completion {

class TUnit;

// Syntax-tree XML that does not make a model: a position that is not a number,
// nesting beyond MaxModelNesting. The message names the offending text.
class EUnitLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Types and routines nested deeper than this are refused by the XML loader and
// the cache reader, which keeps every recursive walk over a model bounded.
inline constexpr int MaxModelNesting = 128;

// A statement of a routine body that brings names into scope for its own
// statement: a «with» (its expressions as dotted text: «Box», «Boxes[].Rec»,
// «TBox()» for a call or type cast, in the order written) or an exception
// handler «on E: T do» (E in FLocals). FRange runs from its first word to the
// end of its statement. Read from the current unit's bodies only; the unit
// cache does not keep them (other units' bodies are not read).
struct TWithBlock {
  TStatements FRange;
  std::vector<std::string> FExpressions;
  std::vector<TUnitItem> FLocals;
};

class TMethod {
 public:
  TMethod() = default;
  TMethod(const TMethod&) = delete;
  TMethod& operator=(const TMethod&) = delete;
  ~TMethod();

  const std::string& Name() const { return FName; }  // qualified for bodies: «TFoo.Bar»
  const std::string& Kind() const { return FKind; }  // "procedure", "function", ...
  bool IsClass() const { return FClass; }
  const std::string& ReturnType() const { return FReturnType; }
  const std::vector<TParameter>& Parameters() const { return FPARAMETERS; }
  const TStatements& Statements() const { return FStatements; }
  const std::vector<TUnitItem>& Consts() const { return FConsts; }
  const std::vector<TUnitItem>& Variables() const { return FVariables; }
  const std::vector<std::unique_ptr<TMethod>>& Methods() const { return FMethods; }
  const std::vector<std::unique_ptr<TUnit>>& Classes() const { return FClasses; }
  // In the order of their «with» words, so a block comes before those it holds.
  const std::vector<TWithBlock>& Withs() const { return FWiths; }

  // «Bar^(const A: Integer; B: Byte): Boolean;»
  std::string Text() const;
  // The name without its last dotted part («TFoo.TBar.Baz» gives «TFoo.TBar»).
  std::string Parent() const;
  // A class method, or a routine whose kind is exactly "constructor" or "destructor".
  bool IsStatic() const;
  TUnitItem ToUnitItem() const;
  // Local constants, variables, routines, named types, then the parameters.
  std::vector<TUnitItem> GetVariables() const;
  // Whether the caret (X: column, Y: line, 1-based) lies in the routine's body.
  bool IsMePos(TPoint P) const;

  // Building, before the model is shared.
  void SetName(std::string AValue) { FName = std::move(AValue); }
  void SetKind(std::string AValue) { FKind = std::move(AValue); }
  void SetClass(bool AValue) { FClass = AValue; }
  void SetReturnType(std::string AValue) { FReturnType = std::move(AValue); }
  void SetStatements(const TStatements& AValue) { FStatements = AValue; }
  void AddParametr(TParameter AValue) { FPARAMETERS.push_back(std::move(AValue)); }
  void SetConsts(std::vector<TUnitItem> AValue) { FConsts = std::move(AValue); }
  void SetVariables(std::vector<TUnitItem> AValue) { FVariables = std::move(AValue); }
  void AddMethod(std::unique_ptr<TMethod> AValue);
  void AddWith(TWithBlock AValue) { FWiths.push_back(std::move(AValue)); }
  // A local type belongs to no section, so its FullName is empty.
  void AddUnit(std::unique_ptr<TUnit> AValue);

 private:
  std::vector<TUnitItem> FConsts;
  std::vector<TUnitItem> FVariables;
  std::vector<std::unique_ptr<TMethod>> FMethods;
  std::vector<std::unique_ptr<TUnit>> FClasses;
  std::string FKind;
  std::string FName;
  bool FClass = false;
  std::vector<TParameter> FPARAMETERS;
  TStatements FStatements;
  std::string FReturnType;
  std::vector<TWithBlock> FWiths;
};

class TUnit {
 public:
  // A text that marks a TUnitItem as standing for a type.
  static constexpr std::string_view S_UNIT_VALUE = "{BCC3D7FB-E0D1-4A8F-A37E-AD4776C0A6E3}";

  class TUnitSection {
   public:
    explicit TUnitSection(TSection ASection = scNone) : FSection(ASection) {}
    TUnitSection(const TUnitSection&) = delete;
    TUnitSection& operator=(const TUnitSection&) = delete;

    TSection Section() const { return FSection; }
    const TUnit* Parent() const { return FParent; }
    const std::vector<TUnitItem>& Consts() const { return FConsts; }
    const std::vector<TUnitItem>& Variables() const { return FVariables; }
    const std::vector<std::unique_ptr<TMethod>>& Methods() const { return FMethods; }
    const std::vector<std::unique_ptr<TUnit>>& Classes() const { return FClasses; }
    const std::vector<TUnitItem>& Fields() const { return FFields; }
    const std::vector<TUnitItem>& Properties() const { return FProperties; }
    const std::vector<std::unique_ptr<TMethod>>& MethodsDescription() const {
      return FMethodsDescription;
    }
    // The routines (or with ABodies the bodies) whose name is AName (ASCII
    // letter case ignored), in their order.
    std::vector<const TMethod*> MethodsNamed(std::string_view AName, bool ABodies) const;

    // Entry texts: constants; unless AIsStatic fields; properties (only the
    // class ones with AIsStatic); variables (a type's are its class
    // variables); routines (only the static ones with AIsStatic); named types.
    std::vector<std::string> ToList(bool AIsStatic) const;
    std::vector<TUnitItem> GetVariables(bool AOnlyStatic) const;
    // Routine bodies are not counted.
    bool IsEmpty() const;
    // "PRIVATE", "PROTECTED", "PUBLIC" or "PUBLISHED" (also for scNone).
    std::string_view SectionName() const;

    // Building, before the model is shared.
    void SetConsts(std::vector<TUnitItem> AValue) { FConsts = std::move(AValue); }
    void SetVariables(std::vector<TUnitItem> AValue) { FVariables = std::move(AValue); }
    void SetFields(std::vector<TUnitItem> AValue) { FFields = std::move(AValue); }
    void SetProperties(std::vector<TUnitItem> AValue) { FProperties = std::move(AValue); }
    void AddMethod(std::unique_ptr<TMethod> AValue);
    void AddMethodDescription(std::unique_ptr<TMethod> AValue);
    // Appends a type declared in this section and links it back here.
    void AddUnit(std::unique_ptr<TUnit> AValue);

   private:
    friend class TUnit;
    const TUnit* FParent = nullptr;
    TSection FSection;
    std::vector<TUnitItem> FConsts;
    std::vector<TUnitItem> FVariables;
    std::vector<std::unique_ptr<TMethod>> FMethods;
    std::vector<std::unique_ptr<TUnit>> FClasses;
    std::vector<TUnitItem> FFields;
    std::vector<TUnitItem> FProperties;
    std::vector<std::unique_ptr<TMethod>> FMethodsDescription;
    // The lines each body with its nested routines covers, for the bodies
    // that have any, in their order; while they follow one another in the
    // text (FBodiesInOrder) a caret's routine is found by a binary search.
    struct TBodySpan {
      int32_t Lo;
      int32_t Hi;
      size_t Index;
    };
    std::vector<TBodySpan> FBodySpans;
    bool FBodiesInOrder = true;
    // A hash of each routine's and body's name (NameHash), side by side with
    // them: a search by name reads these, not the routines.
    std::vector<uint64_t> FMethodKeys;
    std::vector<uint64_t> FDescriptionKeys;
  };

  using TTypeEntry = std::pair<std::string, const TUnit*>;

  TUnit() = default;
  TUnit(const TUnit&) = delete;
  TUnit& operator=(const TUnit&) = delete;
  ~TUnit();

  const TUnitSection* ParentSection() const { return FParentSection; }
  const std::string& Name() const { return FName; }
  TUnitType UnitType() const { return FUnitType; }
  const std::string& TypeA() const { return FType; }  // "class", "record", "enum", ...
  const std::string& Parent() const { return FParent; }
  const std::vector<std::unique_ptr<TUnitSection>>& Sections() const { return FSections; }
  const std::vector<std::string>& UsesList() const { return FUsesList; }
  // The used units in the order the uses clauses name them, interface first:
  // of two that declare one name the later wins. A model read from the unit
  // cache keeps no such order: its sorted list.
  const std::vector<std::string>& UsesOrder() const { return FUsesOrder.empty() ? FUsesList : FUsesOrder; }
  const std::vector<std::string>& Identifiers() const { return FIdentifiers; }

  // «TFoo^: class TBase», trimmed as a whole.
  std::string Text() const;
  TUnitItem ToUnitItem() const;
  // Dotted names of the enclosing types and this one; empty for a unit.
  std::string FullName() const;
  // The key in the type trie: the unit name, the helped type + GUID_CLASS_HELPER
  // for a class helper, else FullName.
  std::string GetClassName() const;
  // With AOnlyPublic only public, published and scNone sections.
  std::vector<const TUnitSection*> GetSections(bool AOnlyPublic) const;
  std::vector<TUnitItem> GetVariables(bool AOnlyPublic, bool AOnlyStatic) const;
  // Entry texts of the sections, then an enumeration's bare value names.
  std::vector<std::string> ToList(bool AIsStatic, bool AOnlyPublic) const;
  // (key, model) pairs for the type trie: this model (a helper also under its
  // own name), then every type of its sections with all of that type's pairs.
  std::vector<TTypeEntry> ToList(bool AOnlyPublic) const;
  // The first routine body that holds the caret, or nullptr.
  const TMethod* MethodsDescription(TPoint P) const;
  // The routine whose own body holds the caret, after the routines it is
  // nested in, outermost (a body of the unit) first; empty when none. A
  // nested routine's body lies before its outer routine's begin, so the
  // outer body's position test alone never finds it.
  // ATried, when given, counts the routines looked at.
  std::vector<const TMethod*> MethodChain(TPoint P, size_t* ATried = nullptr) const;
  bool IsEMpty() const { return FName.empty(); }
  // A record type written where it is used (TConst::UNNAMED_RECORD): the
  // lookup finds it through the type its item names, no list offers it.
  bool IsUnnamed() const { return FName.starts_with(TConst::UNNAMED_RECORD); }

  // Building, before the model is shared.
  void SetName(std::string AValue) { FName = std::move(AValue); }
  void SetUnitType(TUnitType AValue) { FUnitType = AValue; }
  void SetTypeA(std::string AValue) { FType = std::move(AValue); }
  void SetParent(std::string AValue) { FParent = std::move(AValue); }
  void SetUsesList(std::vector<std::string> AValue) { FUsesList = std::move(AValue); }
  void SetUsesOrder(std::vector<std::string> AValue) { FUsesOrder = std::move(AValue); }
  void SetIdentifiers(std::vector<std::string> AValue) { FIdentifiers = std::move(AValue); }
  TUnitSection* AddSection(std::unique_ptr<TUnitSection> AValue);

  // Reads the syntax-tree XML of one source. nullptr when the text is empty or
  // names no unit; throws EUnitLoadError for malformed XML or positions.
  static std::unique_ptr<TUnit> LoadFromASTXml(std::string_view AXml);
  static std::unique_ptr<TUnit> LoadFromASTXml(std::u16string_view AXml);
  // As above, the document built inside AXml's own buffer (which it changes)
  // instead of a copy of it.
  static std::unique_ptr<TUnit> LoadFromASTXmlInPlace(std::string& AXml);
  // The model the XML of the syntax tree ARoot gives, read from the tree
  // itself: writing and reading the XML took two fifths of reading a used
  // unit (callgrind, the used units of packagedefs.pas).
  static std::unique_ptr<TUnit> LoadFromSyntaxTree(const TSyntaxNode& ARoot);

 private:
  friend class TUnitSection;
  friend class TMethod;
  const TUnitSection* FParentSection = nullptr;
  std::string FName;
  TUnitType FUnitType = utUnit;
  std::string FType;
  std::string FParent;
  std::vector<std::unique_ptr<TUnitSection>> FSections;
  std::vector<std::string> FUsesList;
  std::vector<std::string> FUsesOrder;
  std::vector<std::string> FIdentifiers;
};

using TSharedTypeEntry = std::pair<std::string, std::shared_ptr<const TUnit>>;

// The pairs of ARoot->ToList(AOnlyPublic), each model held through ARoot's
// ownership: a reader keeps the whole unit alive while the engine drops it.
std::vector<TSharedTypeEntry> SharedTypeList(const std::shared_ptr<const TUnit>& ARoot,
                                             bool AOnlyPublic);

}  // namespace iw::completion
