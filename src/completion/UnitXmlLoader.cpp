// Reads the parser's syntax-tree XML into a unit model.
//
// Two walks share the work. The unit level and every type declaration go
// through a dictionary of node lists keyed by SectionKeys; the locals of a
// routine are read by a walk over the routine element's children driven by
// ChildGroupNames and ChildItemNames. TParser holds the small XML queries both
// use. Element and attribute names compare exactly. Recursion (nested types,
// nested routines, visibility blocks) is bounded by MaxModelNesting.
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

#include "completion/CodeModel.h"
#include "completion/UnitNames.h"

namespace iw::completion {

namespace {

using TNodeList = std::vector<pugi::xml_node>;
using TUnitSection = TUnit::TUnitSection;

// Keys of a declaration dictionary, in the order of SectionKeys (keep in sync).
enum TSectionKey : int {
  skTypes,
  skMethod,
  skMethodDescr,
  skVariables,
  skConstants,
  skName,
  skProperty,
  skPrivate,
  skProtected,
  skPublic,
  skPublished,
  skField,
  skStrictPrivate,
  skStrictProtected,
  skCount
};

// What each list of a declaration dictionary holds, by the element path that
// selects it; the index is the slot in TDict.
constexpr std::array<std::string_view, skCount> SectionKeys = {
    "TYPESECTION/TYPEDECL",  // type declarations
    "METHOD",                // routine declarations
    "METHODDESCR",           // routine bodies, unit level only
    "VARIABLES",             // variable declarations
    "CONSTANTS",             // constant declarations
    "NAME",                  // the element that carries the declaration's name
    "PROPERTY",              // property declarations
    "PRIVATE",               // the children of the merged blocks of each visibility
    "PROTECTED",
    "PUBLIC",
    "PUBLISHED",
    "FIELD",           // field declarations
    "PRIVATE@strict",  // blocks marked visibility="strict" (no element path)
    "PROTECTED@strict",
};

// Group elements of a declaration body, sorted ordinally for a binary search,
// and the item elements each group holds, at the same positions (keep in sync).
// A group whose item is itself (FIELD, METHOD, the visibility blocks) is its
// own item.
constexpr std::array<std::string_view, 9> ChildGroupNames = {
    "CONSTANTS", "FIELD", "METHOD", "PRIVATE", "PROTECTED", "PUBLIC", "PUBLISHED", "TYPESECTION",
    "VARIABLES"};
constexpr std::array<std::string_view, 9> ChildItemNames = {
    "CONSTANT", "FIELD", "METHOD", "PRIVATE", "PROTECTED", "PUBLIC", "PUBLISHED", "TYPEDECL",
    "VARIABLE"};
static_assert(std::is_sorted(ChildGroupNames.begin(), ChildGroupNames.end()));

// A key is present when its list holds at least one node.
using TDict = std::array<TNodeList, skCount>;

// The small XML queries both walks use.
class TParser {
 public:
  // Steps to the first child element of each name in turn; a null node when a step fails.
  static pugi::xml_node FindChild(pugi::xml_node ANode,
                                  std::initializer_list<const char*> AChildNames) {
    for (const char* name : AChildNames) {
      if (!ANode) break;
      ANode = ANode.child(name);
    }
    return ANode;
  }

  // The attribute's value; empty when the node or the attribute is missing.
  static std::string SetAttribute(pugi::xml_node ANode, const char* AName) {
    return ANode.attribute(AName).value();
  }

  // -1 for a missing attribute; a value that is not a decimal integer is an error.
  static int32_t SetIntAttribute(pugi::xml_node ANode, const char* AName) {
    const pugi::xml_attribute attribute = ANode.attribute(AName);
    if (!attribute) return -1;
    const char* text = attribute.value();
    const char* end = text + std::strlen(text);
    int32_t value = 0;
    const auto [ptr, error] = std::from_chars(text, end, value);
    if (error != std::errc() || ptr != end || ptr == text)
      throw EUnitLoadError(std::string("Syntax-tree XML: \"") + text + "\" in attribute " + AName +
                           " of " + ANode.name() + " is not an integer");
    return value;
  }

  static std::string FindAndSetAttribute(pugi::xml_node ANode,
                                         std::initializer_list<const char*> AChildNames,
                                         const char* AName) {
    return SetAttribute(FindChild(ANode, AChildNames), AName);
  }

  // The type a TYPE element names; an unnamed array type as «array of T»
  // (one «array of» per dimension), so that an element access finds T. An
  // open array parameter comes named «array.T», an array of const «array».
  static std::string TypeText(pugi::xml_node AType) {
    std::string prefix;
    for (int depth = 0; AType && depth < MaxModelNesting; ++depth) {
      if (const pugi::xml_attribute name = AType.attribute("name")) {
        const std::string_view text = name.value();
        if (text == "array") return prefix + "array of const";
        if (text.starts_with("array.")) return prefix + "array of " + std::string(text.substr(6));
        return prefix + std::string(text);
      }
      if (std::string_view(AType.attribute("type").value()) != "array") break;
      const pugi::xml_node bounds = AType.child("BOUNDS");
      int dimensions = 0;
      for (pugi::xml_node bound : bounds.children())
        if (bound.type() == pugi::node_element) ++dimensions;
      for (int i = 0; i < std::max(dimensions, 1); ++i) prefix += "array of ";
      AType = AType.child("TYPE");
    }
    return {};
  }

  // One VARIABLE, CONSTANT, FIELD, PROPERTY or PARAMETER element.
  static TUnitItem GetConstOrVariable(pugi::xml_node AElement) {
    TUnitItem item;
    item.FName = FindAndSetAttribute(AElement, {"NAME"}, "value");
    if (item.FName.empty()) item.FName = SetAttribute(AElement, "name");
    item.FType = TypeText(AElement.child("TYPE"));
    if (Named(AElement, "PROPERTY")) {
      item.FIndex = IndexList(AElement);
      item.FClass = static_cast<bool>(AElement.attribute("class"));
      return item;
    }
    item.FValue = FindAndSetAttribute(AElement, {"VALUE", "EXPRESSION", "LITERAL"}, "value");
    return item;
  }

  // «[X, Y: Integer; S: string]» from a property's PARAMETERS (IDENTIFIER
  // names, each group ended by its TYPE); empty without index parameters.
  static std::string IndexList(pugi::xml_node AProperty) {
    std::string list, names;
    for (pugi::xml_node part : AProperty.child("PARAMETERS").children()) {
      if (Named(part, "IDENTIFIER")) {
        if (!names.empty()) names += ", ";
        names += SetAttribute(part, "name");
      } else if (Named(part, "TYPE") && !names.empty()) {
        if (!list.empty()) list += "; ";
        list += names + ": " + TypeText(part);
        names.clear();
      }
    }
    if (!names.empty()) list += list.empty() ? names : "; " + names;
    if (list.empty()) return list;
    list = "[" + list + "]";
    // «default» alone marks the default property; «default 0» is a stored default.
    const pugi::xml_node isDefault = AProperty.child("DEFAULT");
    if (isDefault && !isDefault.first_child()) list += "; default";
    return list;
  }

  static std::vector<TUnitItem> GetConstOrVariables(const TNodeList& ANodes) {
    std::vector<TUnitItem> items;
    items.reserve(ANodes.size());
    for (pugi::xml_node node : ANodes) items.push_back(GetConstOrVariable(node));
    return items;
  }

  // The value names of an enumeration: TYPE/IDENTIFIER/@name, in document order.
  static std::vector<std::string> GetIdentifiers(pugi::xml_node ANode) {
    std::vector<std::string> identifiers;
    for (pugi::xml_node t = ANode.child("TYPE"); t; t = t.next_sibling("TYPE"))
      for (pugi::xml_node id = t.child("IDENTIFIER"); id; id = id.next_sibling("IDENTIFIER"))
        if (const pugi::xml_attribute name = id.attribute("name")) identifiers.push_back(name.value());
    return identifiers;
  }

  // The names of every element of the USES clauses, sorted ordinally.
  static std::vector<std::string> GetUses(const TNodeList& AClauses) {
    std::vector<std::string> uses;
    for (pugi::xml_node clause : AClauses)
      for (pugi::xml_node used : clause.children())
        if (used.type() == pugi::node_element) uses.push_back(SetAttribute(used, "name"));
    std::sort(uses.begin(), uses.end());
    return uses;
  }

  // Appends the children of AParent named AName (every child element without a name).
  static void GetChildXMLNodeList(pugi::xml_node AParent, TNodeList& AList,
                                  const char* AName = nullptr) {
    for (pugi::xml_node child : AParent.children())
      if (child.type() == pugi::node_element && (!AName || Named(child, AName)))
        AList.push_back(child);
  }

  // Repeated blocks of one visibility read as one: the first block's children,
  // then those of the last block, then of the one before it, down to the second.
  static TNodeList GetXMLListOneNode(const TNodeList& ABlocks) {
    TNodeList merged;
    if (ABlocks.empty()) return merged;
    GetChildXMLNodeList(ABlocks[0], merged);
    for (size_t i = ABlocks.size() - 1; i >= 1; --i) GetChildXMLNodeList(ABlocks[i], merged);
    return merged;
  }

  // The position of an element name in ChildGroupNames, or -1.
  static int ChildGroup(const char* AName) {
    const std::string_view name(AName);
    const auto it = std::lower_bound(ChildGroupNames.begin(), ChildGroupNames.end(), name);
    return it != ChildGroupNames.end() && *it == name
               ? static_cast<int>(it - ChildGroupNames.begin())
               : -1;
  }

  // The key whose path starts with the element's name, or -1; the keys that
  // no element of a body selects (NAME, METHODDESCR) are left out.
  static int SectionKey(const char* AName) {
    const std::string_view name(AName);
    for (int k = 0; k < skCount; ++k) {
      if (k == skName || k == skMethodDescr) continue;
      const std::string_view key = SectionKeys[k];
      if (key.substr(0, key.find('/')) == name) return k;
    }
    return -1;
  }

  static bool Named(pugi::xml_node ANode, std::string_view AName) { return ANode.name() == AName; }

  // The fields of a record's variant part, in document order: the CASE's tag FIELD
  // (absent when the tag has no name), then those of each CASESELECTOR, whose last
  // child may be a nested CASE. An explicit stack bounds the walk for any nesting.
  static void GetVariantFields(pugi::xml_node ACase, TNodeList& AFields) {
    TNodeList pending{ACase};
    while (!pending.empty()) {
      const pugi::xml_node node = pending.back();
      pending.pop_back();
      if (Named(node, "FIELD")) {
        AFields.push_back(node);
      } else if (Named(node, "CASE") || Named(node, "CASESELECTOR")) {
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
          pending.push_back(child);
      }
    }
  }
};

// --- «with» blocks of a routine body ---------------------------------------

// The dotted text of a «with» expression («Boxes[].Rec», «TBox()», «F().G»);
// empty for a shape the lookup cannot follow (an operator, a literal).
std::string ExpressionText(pugi::xml_node ANode, int ADepth = 0) {
  if (!ANode || ADepth > MaxModelNesting) return {};
  const auto child = [](pugi::xml_node AParent, int AIndex) {
    for (pugi::xml_node c : AParent.children())
      if (c.type() == pugi::node_element && AIndex-- == 0) return c;
    return pugi::xml_node();
  };
  const std::string_view name = ANode.name();
  if (name == "IDENTIFIER") return TParser::SetAttribute(ANode, "name");
  if (name == "EXPRESSION" || name == "DEREF") {
    // A bare operand only: «with A + B do» names no record.
    if (child(ANode, 1)) return {};
    return ExpressionText(child(ANode, 0), ADepth + 1);
  }
  if (name == "DOT") {
    const std::string left = ExpressionText(child(ANode, 0), ADepth + 1);
    const std::string right = ExpressionText(child(ANode, 1), ADepth + 1);
    return left.empty() || right.empty() ? std::string() : left + "." + right;
  }
  if (name == "CALL") {
    const std::string callee = ExpressionText(child(ANode, 0), ADepth + 1);
    return callee.empty() ? callee : callee + "()";
  }
  if (name == "INDEXED") {
    // The indexes come first, then what they index.
    int indexes = 0;
    pugi::xml_node indexed;
    for (pugi::xml_node c : ANode.children()) {
      if (c.type() != pugi::node_element) continue;
      if (TParser::Named(c, "EXPRESSION"))
        ++indexes;
      else
        indexed = c;
    }
    const std::string text = ExpressionText(indexed, ADepth + 1);
    if (text.empty() || indexes == 0) return {};
    return text + "[" + std::string(static_cast<size_t>(indexes - 1), ',') + "]";
  }
  return {};
}

TPoint StartOf(pugi::xml_node ANode) {
  return {TParser::SetIntAttribute(ANode, "col"), TParser::SetIntAttribute(ANode, "line")};
}

// Where a «with» statement (or an exception handler) ends: its compound body's «end», else the end of
// the last line its statement reaches.
bool WithEnd(pugi::xml_node AWith, TPoint& AEnd) {
  const pugi::xml_node body = AWith.last_child();
  if (!body || TParser::Named(body, "EXPRESSIONS")) return false;
  if (TParser::Named(body, "STATEMENTS") && body.attribute("end_line")) {
    AEnd = {TParser::SetIntAttribute(body, "end_col"), TParser::SetIntAttribute(body, "end_line")};
    return true;
  }
  int32_t last = -1;
  std::vector<pugi::xml_node> pending{body};
  while (!pending.empty()) {
    const pugi::xml_node node = pending.back();
    pending.pop_back();
    for (const char* name : {"line", "end_line"})
      if (node.attribute(name)) last = std::max(last, TParser::SetIntAttribute(node, name));
    for (pugi::xml_node child : node.children())
      if (child.type() == pugi::node_element) pending.push_back(child);
  }
  AEnd = {std::numeric_limits<int32_t>::max(), last};
  return last >= 0;
}

// Every «with» statement and named exception handler of a body, in document order. Expressions and
// assignments hold none: the walk does not enter them.
void ReadWiths(TMethod& AMethod, pugi::xml_node ABody) {
  std::vector<pugi::xml_node> pending{ABody};
  while (!pending.empty()) {
    const pugi::xml_node node = pending.back();
    pending.pop_back();
    if (TParser::Named(node, "WITH")) {
      TWithBlock block;
      for (pugi::xml_node expression : node.child("EXPRESSIONS").children("EXPRESSION"))
        block.FExpressions.push_back(ExpressionText(expression));
      block.FRange.FBegin = StartOf(node);
      if (WithEnd(node, block.FRange.FEnd) && !block.FExpressions.empty()) AMethod.AddWith(std::move(block));
    } else if (TParser::Named(node, "EXCEPTIONHANDLER") && node.child("VARIABLE")) {
      TWithBlock block;
      block.FLocals.push_back(TParser::GetConstOrVariable(node.child("VARIABLE")));
      block.FRange.FBegin = StartOf(node);
      if (WithEnd(node, block.FRange.FEnd) && !block.FLocals.front().FName.empty())
        AMethod.AddWith(std::move(block));
    }
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling()) {
      if (child.type() != pugi::node_element) continue;
      const std::string_view name = child.name();
      if (name == "EXPRESSION" || name == "EXPRESSIONS" || name == "ASSIGN" || name == "CALL" ||
          name == "IDENTIFIER" || name == "LITERAL")
        continue;
      pending.push_back(child);
    }
  }
}

TParameter ReadParameter(pugi::xml_node AElement) {
  TUnitItem item = TParser::GetConstOrVariable(AElement);
  return TParameter{std::move(item.FName), std::move(item.FType),
                    TParser::SetAttribute(AElement, "kind")};
}

class TXmlUnitLoader {
 public:
  std::unique_ptr<TUnit> LoadUnit(const pugi::xml_document& ADocument);

 private:
  // Counts the open levels of recursion; throws past MaxModelNesting.
  class TDepthGuard {
   public:
    explicit TDepthGuard(int& ADepth) : FDepth(ADepth) {
      if (++FDepth > MaxModelNesting) {
        --FDepth;
        throw EUnitLoadError("Syntax-tree XML: declarations nested too deeply");
      }
    }
    ~TDepthGuard() { --FDepth; }
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;

   private:
    int& FDepth;
  };

  static TDict CreateDict(pugi::xml_node ANameNode, const TNodeList& AContent);
  static void ParseHeader(TUnit& AUnit, pugi::xml_node ANode);
  std::unique_ptr<TUnit> LoadFromDict(const TDict& ADict, TUnitType AUnitType);
  std::unique_ptr<TUnit> LoadFromXMLNode(pugi::xml_node ATypeDecl);
  void SectionLoadFromDict(const TDict& ADict, TSection ASection, TUnit& AParent);
  std::unique_ptr<TMethod> LoadMethod(pugi::xml_node AMethod);
  void LoadLocals(TMethod& AMethod, pugi::xml_node AElement);

  int FDepth = 0;
};

// The types, variables and constants a unit part declares, into ADict.
void ReadPartDeclarations(pugi::xml_node APart, TDict& ADict) {
  for (pugi::xml_node types = APart.child("TYPESECTION"); types;
       types = types.next_sibling("TYPESECTION"))
    TParser::GetChildXMLNodeList(types, ADict[skTypes], "TYPEDECL");
  for (pugi::xml_node vars = APart.child("VARIABLES"); vars; vars = vars.next_sibling("VARIABLES"))
    TParser::GetChildXMLNodeList(vars, ADict[skVariables], "VARIABLE");
  for (pugi::xml_node consts = APart.child("CONSTANTS"); consts;
       consts = consts.next_sibling("CONSTANTS"))
    TParser::GetChildXMLNodeList(consts, ADict[skConstants], "CONSTANT");
  // A unit-level property is read and written like a variable.
  TParser::GetChildXMLNodeList(APart, ADict[skProperty], "PROPERTY");
}

std::unique_ptr<TUnit> TXmlUnitLoader::LoadUnit(const pugi::xml_document& ADocument) {
  const pugi::xml_node root = ADocument.child("UNIT");
  TDict dict;
  if (root) dict[skName].push_back(root);
  for (pugi::xml_node part = root.child("INTERFACE"); part; part = part.next_sibling("INTERFACE")) {
    ReadPartDeclarations(part, dict);
    TParser::GetChildXMLNodeList(part, dict[skMethod], "METHOD");
  }
  // The implementation's own types, variables and constants form a private
  // section: the unit's code sees them, a unit that uses it does not.
  TDict hidden;
  for (pugi::xml_node part = root.child("IMPLEMENTATION"); part;
       part = part.next_sibling("IMPLEMENTATION")) {
    TParser::GetChildXMLNodeList(part, dict[skMethodDescr], "METHOD");
    ReadPartDeclarations(part, hidden);
  }

  std::unique_ptr<TUnit> unit = LoadFromDict(dict, utUnit);
  if (!unit) return nullptr;
  SectionLoadFromDict(hidden, scPrivate, *unit);

  // Both uses clauses, interface first, then sorted by ordinal comparison.
  TNodeList clauses;
  for (const char* partName : {"INTERFACE", "IMPLEMENTATION"})
    for (pugi::xml_node part = root.child(partName); part; part = part.next_sibling(partName))
      TParser::GetChildXMLNodeList(part, clauses, "USES");
  unit->SetUsesList(TParser::GetUses(clauses));
  return unit;
}

// AContent: the children of a type's TYPE element, or of merged visibility blocks.
TDict TXmlUnitLoader::CreateDict(pugi::xml_node ANameNode, const TNodeList& AContent) {
  TDict dict;
  if (ANameNode) dict[skName].push_back(ANameNode);
  // PRIVATE .. PUBLISHED, then strict PRIVATE and PROTECTED, in document order
  std::array<TNodeList, 6> blocks;
  for (pugi::xml_node node : AContent) {
    if (node.type() != pugi::node_element) continue;
    if (TParser::Named(node, "CASE")) {
      TParser::GetVariantFields(node, dict[skField]);
      continue;
    }
    // A class's «const» block and its «class var» block come as bare items.
    if (TParser::Named(node, "CONSTANT")) {
      dict[skConstants].push_back(node);
      continue;
    }
    if (TParser::Named(node, "FIELD") && node.attribute("class")) {
      dict[skVariables].push_back(node);
      continue;
    }
    const int key = TParser::SectionKey(node.name());
    if (key < 0) continue;
    if (key >= skPrivate && key <= skPublished) {
      const bool strict =
          std::string_view(node.attribute("visibility").value()) == "strict" && key <= skProtected;
      blocks[strict ? 4 + (key - skPrivate) : key - skPrivate].push_back(node);
      continue;
    }
    // A group holds its items (TYPESECTION its TYPEDECLs); any other element is its own item.
    const int group = TParser::ChildGroup(node.name());
    const std::string_view item = group < 0 ? std::string_view() : ChildItemNames[group];
    if (group < 0 || item == node.name()) {
      dict[key].push_back(node);
    } else {
      TParser::GetChildXMLNodeList(node, dict[key], std::string(item).c_str());
    }
  }
  for (size_t k = 0; k < 4; ++k) dict[skPrivate + k] = TParser::GetXMLListOneNode(blocks[k]);
  dict[skStrictPrivate] = TParser::GetXMLListOneNode(blocks[4]);
  dict[skStrictProtected] = TParser::GetXMLListOneNode(blocks[5]);
  return dict;
}

void TXmlUnitLoader::ParseHeader(TUnit& AUnit, pugi::xml_node ANode) {
  AUnit.SetName(TParser::SetAttribute(ANode, "name"));
  std::string kind = TParser::FindAndSetAttribute(ANode, {"TYPE"}, "type");
  if (kind.empty()) kind = TParser::FindAndSetAttribute(ANode, {"TYPE"}, "name");
  AUnit.SetIdentifiers(TParser::GetIdentifiers(ANode));

  std::string parent = TParser::FindAndSetAttribute(ANode, {"TYPE", "TYPE"}, "name");
  // A named array keeps the type of one index into it: «array[0..1, 0..1] of
  // T» and «array of array of T» keep «array of T».
  if (kind == "array") {
    parent = TParser::TypeText(ANode.child("TYPE"));
    static constexpr std::string_view ArrayOf = "array of ";
    if (parent.starts_with(ArrayOf)) parent.erase(0, ArrayOf.size());
  }
  bool helper = false;
  if (parent.empty()) {
    // «helper(TBaseHelper) for TFoo»: the helped type is the last one.
    const pugi::xml_node helped = TParser::FindChild(ANode, {"TYPE", "HELPER"}).last_child();
    parent = TParser::SetAttribute(helped, "name");
    helper = static_cast<bool>(helped);
  }
  if (helper) AUnit.SetUnitType(utClassHelper);
  else if (kind == "enum") AUnit.SetUnitType(utEnum);
  else if (kind == "record") AUnit.SetUnitType(utRecord);
  else if (kind == "pointer") AUnit.SetUnitType(utPointer);
  AUnit.SetTypeA(std::move(kind));
  AUnit.SetParent(std::move(parent));
}

std::unique_ptr<TUnit> TXmlUnitLoader::LoadFromDict(const TDict& ADict, TUnitType AUnitType) {
  if (ADict[skName].empty()) return nullptr;
  auto unit = std::make_unique<TUnit>();
  unit->SetUnitType(AUnitType);
  ParseHeader(*unit, ADict[skName].front());
  if (unit->Name().empty()) return nullptr;
  SectionLoadFromDict(ADict, scNone, *unit);
  return unit;
}

std::unique_ptr<TUnit> TXmlUnitLoader::LoadFromXMLNode(pugi::xml_node ATypeDecl) {
  if (!ATypeDecl.first_child()) return nullptr;
  TDepthGuard guard(FDepth);
  // A generic declaration starts with its TYPEPARAMS: the body is the TYPE child.
  TNodeList content;
  for (pugi::xml_node child : ATypeDecl.child("TYPE").children()) content.push_back(child);
  return LoadFromDict(CreateDict(ATypeDecl, content), utClass);
}

// Visibility sections found in the dictionary are appended to AParent first,
// so a class's sections stand as private, protected, public, published, scNone.
void TXmlUnitLoader::SectionLoadFromDict(const TDict& ADict, TSection ASection, TUnit& AParent) {
  TDepthGuard guard(FDepth);
  auto section = std::make_unique<TUnitSection>(ASection);
  for (pugi::xml_node node : ADict[skTypes])
    section->AddUnit(LoadFromXMLNode(node));
  for (pugi::xml_node node : ADict[skMethod]) section->AddMethod(LoadMethod(node));
  for (pugi::xml_node node : ADict[skMethodDescr]) section->AddMethodDescription(LoadMethod(node));
  section->SetVariables(TParser::GetConstOrVariables(ADict[skVariables]));
  section->SetConsts(TParser::GetConstOrVariables(ADict[skConstants]));
  section->SetProperties(TParser::GetConstOrVariables(ADict[skProperty]));
  static constexpr std::pair<int, TSection> kVisibility[] = {
      {skPrivate, scPrivate},     {skProtected, scProtected},         {skPublic, scPublic},
      {skPublished, scPublished}, {skStrictPrivate, scStrictPrivate}, {skStrictProtected, scStrictProtected}};
  for (const auto& [key, visibility] : kVisibility) {
    const TNodeList& merged = ADict[key];
    if (!merged.empty()) SectionLoadFromDict(CreateDict({}, merged), visibility, AParent);
  }
  section->SetFields(TParser::GetConstOrVariables(ADict[skField]));
  // A section that holds only routine bodies (a unit whose interface declares
  // nothing) stays, so that the caret still finds its current routine.
  if (section->IsEmpty() && section->MethodsDescription().empty()) return;
  AParent.AddSection(std::move(section));
}

std::unique_ptr<TMethod> TXmlUnitLoader::LoadMethod(pugi::xml_node AMethod) {
  if (!AMethod) return nullptr;
  TDepthGuard guard(FDepth);
  auto method = std::make_unique<TMethod>();
  if (const pugi::xml_node body = AMethod.child("STATEMENTS")) {
    TStatements statements;
    statements.FBegin.Y = TParser::SetIntAttribute(body, "begin_line");
    statements.FBegin.X = TParser::SetIntAttribute(body, "begin_col");
    statements.FEnd.Y = TParser::SetIntAttribute(body, "end_line");
    statements.FEnd.X = TParser::SetIntAttribute(body, "end_col");
    method->SetStatements(statements);
    ReadWiths(*method, body);
  }
  // A generic routine is called by its bare name: «MaxOf<T>» is «MaxOf»;
  // an operator's name («<», «<=») stays as it is.
  std::string name = TParser::SetAttribute(AMethod, "name");
  if (!name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
    name = WithoutTypeParams(name);
  method->SetName(std::move(name));
  method->SetKind(TParser::SetAttribute(AMethod, "kind"));
  method->SetClass(static_cast<bool>(AMethod.attribute("class")));
  for (pugi::xml_node parameter : AMethod.child("PARAMETERS").children())
    if (parameter.type() == pugi::node_element) method->AddParametr(ReadParameter(parameter));
  method->SetReturnType(TParser::FindAndSetAttribute(AMethod, {"RETURNTYPE", "TYPE"}, "name"));
  LoadLocals(*method, AMethod);
  return method;
}

// Local constants, variables, types and nested routines, from every group of
// the routine in document order (a routine may have several var blocks).
void TXmlUnitLoader::LoadLocals(TMethod& AMethod, pugi::xml_node AElement) {
  TNodeList consts;
  TNodeList variables;
  for (pugi::xml_node node : AElement.children()) {
    if (node.type() != pugi::node_element) continue;
    const int group = TParser::ChildGroup(node.name());
    if (group < 0) continue;
    const std::string item(ChildItemNames[group]);
    if (ChildGroupNames[group] == "CONSTANTS") {
      TParser::GetChildXMLNodeList(node, consts, item.c_str());
    } else if (ChildGroupNames[group] == "VARIABLES") {
      TParser::GetChildXMLNodeList(node, variables, item.c_str());
    } else if (ChildGroupNames[group] == "TYPESECTION") {
      TNodeList decls;
      TParser::GetChildXMLNodeList(node, decls, item.c_str());
      for (pugi::xml_node decl : decls) AMethod.AddUnit(LoadFromXMLNode(decl));
    } else if (ChildGroupNames[group] == "METHOD") {
      AMethod.AddMethod(LoadMethod(node));
    }
    // Fields and visibility blocks belong to types, not to routines.
  }
  AMethod.SetConsts(TParser::GetConstOrVariables(consts));
  AMethod.SetVariables(TParser::GetConstOrVariables(variables));
}

// Default flags without attribute whitespace conversion: a tab inside a
// literal value survives.
constexpr unsigned kParseFlags = pugi::parse_default & ~pugi::parse_wconv_attribute;

std::unique_ptr<TUnit> LoadDocument(const pugi::xml_document& ADocument,
                                    const pugi::xml_parse_result& AResult) {
  if (!AResult)
    throw EUnitLoadError(std::string("Syntax-tree XML: ") + AResult.description() +
                         " at offset " + std::to_string(AResult.offset));
  TXmlUnitLoader loader;
  return loader.LoadUnit(ADocument);
}

}  // namespace

std::unique_ptr<TUnit> TUnit::LoadFromASTXml(std::string_view AXml) {
  if (AXml.empty()) return nullptr;
  pugi::xml_document document;
  const pugi::xml_parse_result result =
      document.load_buffer(AXml.data(), AXml.size(), kParseFlags, pugi::encoding_utf8);
  return LoadDocument(document, result);
}

std::unique_ptr<TUnit> TUnit::LoadFromASTXmlInPlace(std::string& AXml) {
  if (AXml.empty()) return nullptr;
  pugi::xml_document document;
  const pugi::xml_parse_result result =
      document.load_buffer_inplace(AXml.data(), AXml.size(), kParseFlags, pugi::encoding_utf8);
  return LoadDocument(document, result);
}

std::unique_ptr<TUnit> TUnit::LoadFromASTXml(std::u16string_view AXml) {
  if (AXml.empty()) return nullptr;
  pugi::xml_document document;
  const pugi::xml_parse_result result = document.load_buffer(
      AXml.data(), AXml.size() * sizeof(char16_t), kParseFlags, pugi::encoding_utf16);
  return LoadDocument(document, result);
}

}  // namespace iw::completion
