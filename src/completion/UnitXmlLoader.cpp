// Reads the parser's syntax-tree XML into a unit model.
//
// Two walks share the work. The unit level and every type declaration go
// through a dictionary of node lists keyed by SectionKeys; the locals of a
// routine are read by a walk over the routine element's children. Element and
// attribute names compare exactly. Recursion (nested types, nested routines,
// visibility blocks) is bounded by MaxModelNesting.
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "completion/CodeModel.h"

namespace iw::completion {

namespace {

using TNodeList = std::vector<pugi::xml_node>;
using TUnitSection = TUnit::TUnitSection;

// Keys of a declaration dictionary; the index is the slot in TDict.
enum TSectionKey : int {
  skTypes,         // "TYPESECTION/TYPEDECL"
  skMethod,        // "METHOD"
  skMethodDescr,   // "METHODDESCR": routine bodies, unit level only
  skVariables,     // "VARIABLES"
  skConstants,     // "CONSTANTS"
  skName,          // "NAME": the element that carries the declaration's name
  skProperty,      // "PROPERTY"
  skPrivate,       // "PRIVATE" .. "PUBLISHED": the children of the merged blocks
  skProtected,
  skPublic,
  skPublished,
  skField,         // "FIELD"
  skCount
};

// A key is present when its list holds at least one node.
using TDict = std::array<TNodeList, skCount>;

bool Named(pugi::xml_node ANode, const char* AName) {
  return std::strcmp(ANode.name(), AName) == 0;
}

// Steps to the first child element of each name in turn; a null node when a step fails.
pugi::xml_node FindChild(pugi::xml_node ANode, std::initializer_list<const char*> AChildNames) {
  for (const char* name : AChildNames) {
    if (!ANode) break;
    ANode = ANode.child(name);
  }
  return ANode;
}

std::string Attr(pugi::xml_node ANode, const char* AName) {
  return ANode.attribute(AName).value();
}

// -1 for a missing attribute; a value that is not a decimal integer is an error.
int32_t IntAttr(pugi::xml_node ANode, const char* AName) {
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

void AppendChildren(TNodeList& AList, pugi::xml_node AParent, const char* AName) {
  for (pugi::xml_node child = AParent.child(AName); child; child = child.next_sibling(AName))
    AList.push_back(child);
}

// One VARIABLE, CONSTANT, FIELD, PROPERTY or PARAMETER element.
TUnitItem ReadItem(pugi::xml_node AElement) {
  TUnitItem item;
  item.FName = Attr(AElement.child("NAME"), "value");
  if (item.FName.empty()) item.FName = Attr(AElement, "name");
  item.FType = Attr(AElement.child("TYPE"), "name");
  item.FValue = Attr(FindChild(AElement, {"VALUE", "EXPRESSION", "LITERAL"}), "value");
  return item;
}

std::vector<TUnitItem> ReadItems(const TNodeList& ANodes) {
  std::vector<TUnitItem> items;
  items.reserve(ANodes.size());
  for (pugi::xml_node node : ANodes) items.push_back(ReadItem(node));
  return items;
}

TParameter ReadParameter(pugi::xml_node AElement) {
  TUnitItem item = ReadItem(AElement);
  return TParameter{std::move(item.FName), std::move(item.FType), Attr(AElement, "kind")};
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

std::unique_ptr<TUnit> TXmlUnitLoader::LoadUnit(const pugi::xml_document& ADocument) {
  const pugi::xml_node root = ADocument.child("UNIT");
  TDict dict;
  if (root) dict[skName].push_back(root);
  for (pugi::xml_node part = root.child("INTERFACE"); part; part = part.next_sibling("INTERFACE")) {
    for (pugi::xml_node types = part.child("TYPESECTION"); types;
         types = types.next_sibling("TYPESECTION"))
      AppendChildren(dict[skTypes], types, "TYPEDECL");
    AppendChildren(dict[skMethod], part, "METHOD");
    for (pugi::xml_node vars = part.child("VARIABLES"); vars; vars = vars.next_sibling("VARIABLES"))
      AppendChildren(dict[skVariables], vars, "VARIABLE");
    for (pugi::xml_node consts = part.child("CONSTANTS"); consts;
         consts = consts.next_sibling("CONSTANTS"))
      AppendChildren(dict[skConstants], consts, "CONSTANT");
  }
  for (pugi::xml_node part = root.child("IMPLEMENTATION"); part;
       part = part.next_sibling("IMPLEMENTATION"))
    AppendChildren(dict[skMethodDescr], part, "METHOD");

  std::unique_ptr<TUnit> unit = LoadFromDict(dict, utUnit);
  if (!unit) return nullptr;

  // Both uses clauses, interface first, then sorted by ordinal comparison.
  std::vector<std::string> uses;
  for (const char* partName : {"INTERFACE", "IMPLEMENTATION"}) {
    for (pugi::xml_node part = root.child(partName); part; part = part.next_sibling(partName))
      for (pugi::xml_node clause = part.child("USES"); clause; clause = clause.next_sibling("USES"))
        for (pugi::xml_node used : clause.children())
          if (used.type() == pugi::node_element) uses.push_back(Attr(used, "name"));
  }
  std::sort(uses.begin(), uses.end());
  unit->SetUsesList(std::move(uses));
  return unit;
}

// AContent: the children of a type's TYPE element, or of merged visibility blocks.
TDict TXmlUnitLoader::CreateDict(pugi::xml_node ANameNode, const TNodeList& AContent) {
  TDict dict;
  if (ANameNode) dict[skName].push_back(ANameNode);
  std::array<TNodeList, 4> blocks;  // PRIVATE .. PUBLISHED, in document order
  for (pugi::xml_node node : AContent) {
    if (node.type() != pugi::node_element) continue;
    if (Named(node, "TYPESECTION")) AppendChildren(dict[skTypes], node, "TYPEDECL");
    else if (Named(node, "METHOD")) dict[skMethod].push_back(node);
    else if (Named(node, "VARIABLES")) AppendChildren(dict[skVariables], node, "VARIABLE");
    else if (Named(node, "CONSTANTS")) AppendChildren(dict[skConstants], node, "CONSTANT");
    else if (Named(node, "PROPERTY")) dict[skProperty].push_back(node);
    else if (Named(node, "FIELD")) dict[skField].push_back(node);
    else if (Named(node, "PRIVATE")) blocks[0].push_back(node);
    else if (Named(node, "PROTECTED")) blocks[1].push_back(node);
    else if (Named(node, "PUBLIC")) blocks[2].push_back(node);
    else if (Named(node, "PUBLISHED")) blocks[3].push_back(node);
  }
  // Repeated blocks of one visibility merge into the first: its own children,
  // then those of the last block, then of the one before it, down to the second.
  for (size_t k = 0; k < blocks.size(); ++k) {
    TNodeList& merged = dict[skPrivate + k];
    const TNodeList& list = blocks[k];
    if (list.empty()) continue;
    for (pugi::xml_node child : list[0].children()) merged.push_back(child);
    for (size_t i = list.size() - 1; i >= 1; --i)
      for (pugi::xml_node child : list[i].children()) merged.push_back(child);
  }
  return dict;
}

void TXmlUnitLoader::ParseHeader(TUnit& AUnit, pugi::xml_node ANode) {
  AUnit.SetName(Attr(ANode, "name"));
  const pugi::xml_node type = ANode.child("TYPE");
  std::string kind = Attr(type, "type");
  if (kind.empty()) kind = Attr(type, "name");

  std::vector<std::string> identifiers;
  for (pugi::xml_node t = ANode.child("TYPE"); t; t = t.next_sibling("TYPE"))
    for (pugi::xml_node id = t.child("IDENTIFIER"); id; id = id.next_sibling("IDENTIFIER"))
      if (const pugi::xml_attribute name = id.attribute("name")) identifiers.push_back(name.value());
  AUnit.SetIdentifiers(std::move(identifiers));

  std::string parent = Attr(FindChild(ANode, {"TYPE", "TYPE"}), "name");
  bool helper = false;
  if (parent.empty()) {
    const pugi::xml_node helped = FindChild(ANode, {"TYPE", "HELPER", "TYPE"});
    parent = Attr(helped, "name");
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
  section->SetVariables(ReadItems(ADict[skVariables]));
  section->SetConsts(ReadItems(ADict[skConstants]));
  section->SetProperties(ReadItems(ADict[skProperty]));
  static constexpr TSection kVisibility[] = {scPrivate, scProtected, scPublic, scPublished};
  for (int k = 0; k < 4; ++k) {
    const TNodeList& merged = ADict[skPrivate + k];
    if (!merged.empty()) SectionLoadFromDict(CreateDict({}, merged), kVisibility[k], AParent);
  }
  section->SetFields(ReadItems(ADict[skField]));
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
    statements.FBegin.Y = IntAttr(body, "begin_line");
    statements.FBegin.X = IntAttr(body, "begin_col");
    statements.FEnd.Y = IntAttr(body, "end_line");
    statements.FEnd.X = IntAttr(body, "end_col");
    method->SetStatements(statements);
  }
  method->SetName(Attr(AMethod, "name"));
  method->SetKind(Attr(AMethod, "kind"));
  method->SetClass(static_cast<bool>(AMethod.attribute("class")));
  for (pugi::xml_node parameter : AMethod.child("PARAMETERS").children())
    if (parameter.type() == pugi::node_element) method->AddParametr(ReadParameter(parameter));
  method->SetReturnType(Attr(FindChild(AMethod, {"RETURNTYPE", "TYPE"}), "name"));
  LoadLocals(*method, AMethod);
  return method;
}

// Local constants, variables, types and nested routines, from every group of
// the routine in document order (a routine may have several var blocks).
void TXmlUnitLoader::LoadLocals(TMethod& AMethod, pugi::xml_node AElement) {
  std::vector<TUnitItem> consts;
  std::vector<TUnitItem> variables;
  for (pugi::xml_node node : AElement.children()) {
    if (node.type() != pugi::node_element) continue;
    if (Named(node, "CONSTANTS")) {
      for (pugi::xml_node item = node.child("CONSTANT"); item; item = item.next_sibling("CONSTANT"))
        consts.push_back(ReadItem(item));
    } else if (Named(node, "VARIABLES")) {
      for (pugi::xml_node item = node.child("VARIABLE"); item; item = item.next_sibling("VARIABLE"))
        variables.push_back(ReadItem(item));
    } else if (Named(node, "TYPESECTION")) {
      for (pugi::xml_node decl = node.child("TYPEDECL"); decl; decl = decl.next_sibling("TYPEDECL"))
        AMethod.AddUnit(LoadFromXMLNode(decl));
    } else if (Named(node, "METHOD")) {
      AMethod.AddMethod(LoadMethod(node));
    }
  }
  AMethod.SetConsts(std::move(consts));
  AMethod.SetVariables(std::move(variables));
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

std::unique_ptr<TUnit> TUnit::LoadFromASTXml(std::u16string_view AXml) {
  if (AXml.empty()) return nullptr;
  pugi::xml_document document;
  const pugi::xml_parse_result result = document.load_buffer(
      AXml.data(), AXml.size() * sizeof(char16_t), kParseFlags, pugi::encoding_utf16);
  return LoadDocument(document, result);
}

}  // namespace iw::completion
