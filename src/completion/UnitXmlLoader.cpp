// Reads the parser's syntax tree into a unit model: from its XML text, or from
// the tree itself through TTreeNode, which reads a node as its XML element
// reads (the same names, the same attribute texts), so both give one model.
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
#include <unordered_map>
#include <unordered_set>

#include "completion/CodeModel.h"
#include "completion/UnitNames.h"
#include "pascal/SyntaxNode.h"
#include "platform/TextFile.h"

namespace iw::completion {

namespace {

template <class TNode>
using TNodeList = std::vector<TNode>;
using TUnitSection = TUnit::TUnitSection;

// --- the syntax tree read as its XML -----------------------------------------

// An attribute value as the XML text gives it back: what the writer makes of
// the text (a NUL and a lone surrogate become U+FFFD, UTF-8) and what the
// reader makes of that (line breaks "\r\n" and "\r" become "\n").
std::string XmlText(std::u16string_view AText) {
  // Names and types are ASCII but for a few: a byte per character, at once.
  if (std::all_of(AText.begin(), AText.end(), [](char16_t c) { return c < 0x80 && c != u'\0' && c != u'\r'; }))
    return std::string(AText.begin(), AText.end());
  if (AText.find_first_of(std::u16string_view(u"\0\r", 2)) == std::u16string_view::npos)
    return Utf16ToUtf8(AText);
  std::u16string text;
  text.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (c == u'\0') {
      text += u'\uFFFD';
    } else if (c == u'\r') {
      text += u'\n';
      if (i + 1 < AText.size() && AText[i + 1] == u'\n') ++i;
    } else {
      text += c;
    }
  }
  return Utf16ToUtf8(text);
}

// An attribute of a TTreeNode: present or not, and its text, made when asked
// for (most attributes are only looked for, or read once).
class TTreeAttribute {
 public:
  TTreeAttribute() = default;
  explicit TTreeAttribute(int32_t ANumber) : FPresent(true), FNumber(ANumber) {}
  explicit TTreeAttribute(const std::u16string* AText) : FPresent(true), FText(AText) {}
  explicit operator bool() const { return FPresent; }
  const char* value() const {
    if (FPresent && !FMade) {
      FValue = FText ? XmlText(*FText) : std::to_string(FNumber);
      FMade = true;
    }
    return FValue.c_str();
  }

 private:
  bool FPresent = false;
  int32_t FNumber = 0;
  const std::u16string* FText = nullptr;
  mutable bool FMade = false;
  mutable std::string FValue;
};

// The element names of the node types, in ASCII.
const std::array<std::string, kSyntaxNodeTypeCount> KXmlNames = [] {
  std::array<std::string, kSyntaxNodeTypeCount> table;
  for (size_t i = 0; i < kSyntaxNodeTypeCount; ++i)
    for (const char16_t c : SyntaxNodeTypeXmlName(static_cast<TSyntaxNodeType>(i))) table[i] += static_cast<char>(c);
  return table;
}();

const char* XmlName(TSyntaxNodeType ATyp) { return KXmlNames[ATyp].c_str(); }

bool SameAscii(std::u16string_view A, std::string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char16_t X, char Y) {
           return X == static_cast<unsigned char>(Y);
         });
}

// A syntax-tree node as the XML writer writes it and the XML reader reads it
// back (pugi::xml_node's names, so the loader takes either): its element name,
// its attributes as texts (positions, the value, the named attributes) and its
// children, which are all elements.
class TTreeNode {
 public:
  TTreeNode() = default;
  TTreeNode(const TSyntaxNode* ANode, const TSyntaxNode* AParent, size_t AIndex)
      : FNode(ANode), FParent(AParent), FIndex(AIndex) {}

  explicit operator bool() const { return FNode != nullptr; }
  const char* name() const { return FNode ? XmlName(FNode->Typ()) : ""; }

  // The children (named AName, when given), in order.
  class TChildren {
   public:
    class iterator {
     public:
      iterator(const TSyntaxNode* AParent, size_t AIndex, const char* AName)
          : FParent(AParent), FIndex(AIndex), FName(AName) {
        Settle();
      }
      TTreeNode operator*() const { return {FParent->ChildNodes()[FIndex].get(), FParent, FIndex}; }
      iterator& operator++() {
        ++FIndex;
        Settle();
        return *this;
      }
      bool operator!=(const iterator& AOther) const { return FIndex != AOther.FIndex; }

     private:
      void Settle() {
        if (!FName) return;
        const TSyntaxNodeList& list = FParent->ChildNodes();
        while (FIndex < list.size() && std::strcmp(XmlName(list[FIndex]->Typ()), FName) != 0) ++FIndex;
      }
      const TSyntaxNode* FParent;
      size_t FIndex;
      const char* FName;
    };
    TChildren(const TSyntaxNode* ANode, const char* AName) : FNode(ANode), FName(AName) {}
    iterator begin() const { return {FNode, 0, FNode ? FName : nullptr}; }
    iterator end() const { return {FNode, FNode ? FNode->ChildNodes().size() : 0, nullptr}; }

   private:
    const TSyntaxNode* FNode;
    const char* FName;
  };
  TChildren children(const char* AName = nullptr) const { return {FNode, AName}; }

  TTreeNode child(const char* AName) const { return FNode ? Next(FNode, 0, AName) : TTreeNode(); }
  TTreeNode next_sibling(const char* AName) const {
    return FNode && FParent ? Next(FParent, FIndex + 1, AName) : TTreeNode();
  }
  TTreeNode previous_sibling() const {
    return FNode && FParent && FIndex > 0
               ? TTreeNode(FParent->ChildNodes()[FIndex - 1].get(), FParent, FIndex - 1)
               : TTreeNode();
  }
  TTreeNode first_child() const { return FNode && FNode->HasChildren() ? Child(0) : TTreeNode(); }
  TTreeNode last_child() const {
    return FNode && FNode->HasChildren() ? Child(FNode->ChildNodes().size() - 1) : TTreeNode();
  }

  TTreeAttribute attribute(const char* AName) const {
    if (!FNode) return {};
    const std::string_view name(AName);
    if (const TCompoundSyntaxNode* compound = FNode->AsCompound()) {
      if (name == "begin_line") return TTreeAttribute(compound->Line());
      if (name == "begin_col") return TTreeAttribute(compound->Col());
      if (name == "end_line") return TTreeAttribute(compound->EndLine());
      if (name == "end_col") return TTreeAttribute(compound->EndCol());
    } else {
      if (name == "line") return TTreeAttribute(FNode->Line());
      if (name == "col") return TTreeAttribute(FNode->Col());
    }
    if (const TValuedSyntaxNode* valued = FNode->AsValued(); valued && name == "value")
      return TTreeAttribute(&valued->Value());
    for (const TSyntaxAttribute& attribute : FNode->Attributes())
      if (SameAscii(AttributeNameText(attribute.Name), name)) return TTreeAttribute(&attribute.Value);
    return {};
  }

 private:
  TTreeNode Child(size_t AIndex) const { return {FNode->ChildNodes()[AIndex].get(), FNode, AIndex}; }
  static TTreeNode Next(const TSyntaxNode* AParent, size_t AFrom, const char* AName) {
    const TSyntaxNodeList& list = AParent->ChildNodes();
    for (size_t i = AFrom; i < list.size(); ++i)
      if (std::strcmp(XmlName(list[i]->Typ()), AName) == 0) return {list[i].get(), AParent, i};
    return {};
  }

  const TSyntaxNode* FNode = nullptr;
  const TSyntaxNode* FParent = nullptr;
  size_t FIndex = 0;  // among FParent's children
};

bool IsElement(pugi::xml_node ANode) { return ANode.type() == pugi::node_element; }
bool IsElement(const TTreeNode&) { return true; }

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
template <class TNode>
using TDict = std::array<TNodeList<TNode>, skCount>;

// The small XML queries both walks use.
template <class TNode>
class TParser {
 public:
  // Steps to the first child element of each name in turn; a null node when a step fails.
  static TNode FindChild(TNode ANode,
                                  std::initializer_list<const char*> AChildNames) {
    for (const char* name : AChildNames) {
      if (!ANode) break;
      ANode = ANode.child(name);
    }
    return ANode;
  }

  // The attribute's value; empty when the node or the attribute is missing.
  static std::string SetAttribute(TNode ANode, const char* AName) {
    return ANode.attribute(AName).value();
  }

  // -1 for a missing attribute; a value that is not a decimal integer is an error.
  static int32_t SetIntAttribute(TNode ANode, const char* AName) {
    const auto attribute = ANode.attribute(AName);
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

  static std::string FindAndSetAttribute(TNode ANode,
                                         std::initializer_list<const char*> AChildNames,
                                         const char* AName) {
    return SetAttribute(FindChild(ANode, AChildNames), AName);
  }

  // The type a TYPE element names; an unnamed array type as «array of T»
  // (one «array of» per dimension), so that an element access finds T, and
  // an unnamed pointer type as written, «^T», so that a dereference finds T.
  // An open array parameter comes named «array.T», an array of const «array».
  // With ARecord, an unnamed record type is named after AOwner, what it types
  // («record@FCircle», «array of record@Cells»), and ARecord gets its element;
  // without, it gives an empty text.
  static std::string TypeText(TNode AType, TNode* ARecord = nullptr, std::string_view AOwner = {}) {
    std::string prefix;
    for (int depth = 0; AType && depth < MaxModelNesting; ++depth) {
      if (const auto name = AType.attribute("name")) {
        const std::string_view text = name.value();
        if (text == "array") return prefix + "array of const";
        if (text.starts_with("array.")) return prefix + "array of " + std::string(text.substr(6));
        return prefix + std::string(text);
      }
      const auto kindAttribute = AType.attribute("type");  // holds the text kind views
      const std::string_view kind = kindAttribute.value();
      if (kind == "pointer") {
        prefix += '^';
        AType = AType.child("TYPE");
        continue;
      }
      if (kind == "record" && ARecord) {
        *ARecord = AType;
        return prefix + std::string(TConst::UNNAMED_RECORD) + std::string(AOwner);
      }
      if (kind != "array") break;
      const TNode bounds = AType.child("BOUNDS");
      int dimensions = 0;
      for (TNode bound : bounds.children())
        if (IsElement(bound)) ++dimensions;
      for (int i = 0; i < std::max(dimensions, 1); ++i) prefix += "array of ";
      AType = AType.child("TYPE");
    }
    return {};
  }

  // One VARIABLE, CONSTANT, FIELD, PROPERTY or PARAMETER element; with
  // ARecord, the element of the record type it writes without a name (see
  // TypeText).
  static TUnitItem GetConstOrVariable(TNode AElement, TNode* ARecord = nullptr) {
    TUnitItem item;
    item.FName = FindAndSetAttribute(AElement, {"NAME"}, "value");
    if (item.FName.empty()) item.FName = SetAttribute(AElement, "name");
    item.FType = TypeText(AElement.child("TYPE"), ARecord, item.FName);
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
  static std::string IndexList(TNode AProperty) {
    std::string list, names;
    for (TNode part : AProperty.child("PARAMETERS").children()) {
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
    const TNode isDefault = AProperty.child("DEFAULT");
    if (isDefault && !isDefault.first_child()) list += "; default";
    return list;
  }

  static std::vector<TUnitItem> GetConstOrVariables(const TNodeList<TNode>& ANodes) {
    std::vector<TUnitItem> items;
    items.reserve(ANodes.size());
    for (TNode node : ANodes) items.push_back(GetConstOrVariable(node));
    return items;
  }

  // The value names of an enumeration: TYPE/IDENTIFIER/@name, in document order.
  static std::vector<std::string> GetIdentifiers(TNode ANode) {
    std::vector<std::string> identifiers;
    for (TNode t = ANode.child("TYPE"); t; t = t.next_sibling("TYPE"))
      for (TNode id = t.child("IDENTIFIER"); id; id = id.next_sibling("IDENTIFIER"))
        if (const auto name = id.attribute("name")) identifiers.push_back(name.value());
    return identifiers;
  }

  // The names of every element of the USES clauses, in their order.
  static std::vector<std::string> GetUses(const TNodeList<TNode>& AClauses) {
    std::vector<std::string> uses;
    for (TNode clause : AClauses)
      for (TNode used : clause.children())
        if (IsElement(used)) uses.push_back(SetAttribute(used, "name"));
    return uses;
  }

  // Appends the children of AParent named AName (every child element without a name).
  static void GetChildXMLNodeList(TNode AParent, TNodeList<TNode>& AList,
                                  const char* AName = nullptr) {
    for (TNode child : AParent.children())
      if (IsElement(child) && (!AName || Named(child, AName)))
        AList.push_back(child);
  }

  // Repeated blocks of one visibility read as one: the first block's children,
  // then those of the last block, then of the one before it, down to the second.
  static TNodeList<TNode> GetXMLListOneNode(const TNodeList<TNode>& ABlocks) {
    TNodeList<TNode> merged;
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

  static bool Named(TNode ANode, std::string_view AName) { return ANode.name() == AName; }

  // A routine declaration named with a dot is a method resolution clause
  // («function IFoo.GetComponent = IntfGetComponent;»): it maps an
  // interface's routine to one of the type's own and declares no member.
  // Only a body's name is dotted otherwise.
  static bool IsMethodResolution(TNode ADeclaration) {
    return std::string_view(ADeclaration.attribute("name").value()).find('.') != std::string_view::npos;
  }

  // The fields of a record's variant part, in document order: the CASE's tag FIELD
  // (absent when the tag has no name), then those of each CASESELECTOR, whose last
  // child may be a nested CASE. An explicit stack bounds the walk for any nesting.
  static void GetVariantFields(TNode ACase, TNodeList<TNode>& AFields) {
    TNodeList<TNode> pending{ACase};
    while (!pending.empty()) {
      const TNode node = pending.back();
      pending.pop_back();
      if (Named(node, "FIELD")) {
        AFields.push_back(node);
      } else if (Named(node, "CASE") || Named(node, "CASESELECTOR")) {
        for (TNode child = node.last_child(); child; child = child.previous_sibling())
          pending.push_back(child);
      }
    }
  }
};

// --- «with» blocks of a routine body ---------------------------------------

// The dotted text of a «with» expression («Boxes[].Rec», «TBox()», «F().G»);
// empty for a shape the lookup cannot follow (an operator, a literal).
template <class TNode>
std::string ExpressionText(TNode ANode, int ADepth = 0) {
  if (!ANode || ADepth > MaxModelNesting) return {};
  const auto child = [](TNode AParent, int AIndex) {
    for (TNode c : AParent.children())
      if (IsElement(c) && AIndex-- == 0) return c;
    return TNode();
  };
  const std::string_view name = ANode.name();
  if (name == "IDENTIFIER") return TParser<TNode>::SetAttribute(ANode, "name");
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
    TNode indexed;
    for (TNode c : ANode.children()) {
      if (!IsElement(c)) continue;
      if (TParser<TNode>::Named(c, "EXPRESSION"))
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

template <class TNode>
TPoint StartOf(TNode ANode) {
  return {TParser<TNode>::SetIntAttribute(ANode, "col"), TParser<TNode>::SetIntAttribute(ANode, "line")};
}

// Where a «with» statement (or an exception handler) ends: its compound body's «end», else the end of
// the last line its statement reaches.
template <class TNode>
bool WithEnd(TNode AWith, TPoint& AEnd) {
  const TNode body = AWith.last_child();
  if (!body || TParser<TNode>::Named(body, "EXPRESSIONS")) return false;
  if (TParser<TNode>::Named(body, "STATEMENTS") && body.attribute("end_line")) {
    AEnd = {TParser<TNode>::SetIntAttribute(body, "end_col"), TParser<TNode>::SetIntAttribute(body, "end_line")};
    return true;
  }
  int32_t last = -1;
  std::vector<TNode> pending{body};
  while (!pending.empty()) {
    const TNode node = pending.back();
    pending.pop_back();
    for (const char* name : {"line", "end_line"})
      if (node.attribute(name)) last = std::max(last, TParser<TNode>::SetIntAttribute(node, name));
    for (TNode child : node.children())
      if (IsElement(child)) pending.push_back(child);
  }
  AEnd = {std::numeric_limits<int32_t>::max(), last};
  return last >= 0;
}

// Every «with» statement and named exception handler of a body, in document order. Expressions and
// assignments hold none: the walk does not enter them.
template <class TNode>
void ReadWiths(TMethod& AMethod, TNode ABody) {
  std::vector<TNode> pending{ABody};
  while (!pending.empty()) {
    const TNode node = pending.back();
    pending.pop_back();
    if (TParser<TNode>::Named(node, "WITH")) {
      TWithBlock block;
      for (TNode expression : node.child("EXPRESSIONS").children("EXPRESSION"))
        block.FExpressions.push_back(ExpressionText(expression));
      block.FRange.FBegin = StartOf(node);
      if (WithEnd(node, block.FRange.FEnd) && !block.FExpressions.empty()) AMethod.AddWith(std::move(block));
    } else if (TParser<TNode>::Named(node, "EXCEPTIONHANDLER") && node.child("VARIABLE")) {
      TWithBlock block;
      block.FLocals.push_back(TParser<TNode>::GetConstOrVariable(node.child("VARIABLE")));
      block.FRange.FBegin = StartOf(node);
      if (WithEnd(node, block.FRange.FEnd) && !block.FLocals.front().FName.empty())
        AMethod.AddWith(std::move(block));
    }
    for (TNode child = node.last_child(); child; child = child.previous_sibling()) {
      if (!IsElement(child)) continue;
      const std::string_view name = child.name();
      if (name == "EXPRESSION" || name == "EXPRESSIONS" || name == "ASSIGN" || name == "CALL" ||
          name == "IDENTIFIER" || name == "LITERAL")
        continue;
      pending.push_back(child);
    }
  }
}

template <class TNode>
TParameter ReadParameter(TNode AElement) {
  TUnitItem item = TParser<TNode>::GetConstOrVariable(AElement);
  return TParameter{std::move(item.FName), std::move(item.FType),
                    TParser<TNode>::SetAttribute(AElement, "kind")};
}

template <class TNode>
class TXmlUnitLoader {
 public:
  // The model of a UNIT element (null: none).
  std::unique_ptr<TUnit> LoadUnit(TNode AUnitElement);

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

  // Types read beside the declarations that write them without a name.
  using TTypes = std::vector<std::unique_ptr<TUnit>>;

  static TDict<TNode> CreateDict(TNode ANameNode, const TNodeList<TNode>& AContent);
  static void ParseHeader(TUnit& AUnit, TNode ANode, TNode* ARecord);
  std::unique_ptr<TUnit> LoadFromDict(const TDict<TNode>& ADict, TUnitType AUnitType,
                                      TNode* ARecord = nullptr);
  std::unique_ptr<TUnit> LoadFromXMLNode(TNode ATypeDecl, TTypes& ARecords);
  // The record type ARecord, an element an item's (or a named array's) type
  // holds, named as TypeText named it in AType.
  std::unique_ptr<TUnit> LoadUnnamedRecord(TNode ARecord, std::string_view AType);
  // The items of ANodes; the record types they write without a name go to ARecords.
  std::vector<TUnitItem> ReadItems(const TNodeList<TNode>& ANodes, TTypes& ARecords);
  void SectionLoadFromDict(const TDict<TNode>& ADict, TSection ASection, TUnit& AParent);
  std::unique_ptr<TMethod> LoadMethod(TNode AMethod);
  void LoadLocals(TMethod& AMethod, TNode AElement);
  // Gives each body written without a parameter list the parameters (and a
  // function's result type) of the one declaration it implements.
  void CompleteShortBodies(const TUnit& AUnit);

  int FDepth = 0;
  // Bodies written without a parameter list, and declarations marked overload.
  std::vector<TMethod*> FShortBodies;
  std::unordered_set<const TMethod*> FOverloaded;
};

// The types, variables and constants a unit part declares, into ADict.
template <class TNode>
void ReadPartDeclarations(TNode APart, TDict<TNode>& ADict) {
  for (TNode types = APart.child("TYPESECTION"); types;
       types = types.next_sibling("TYPESECTION"))
    TParser<TNode>::GetChildXMLNodeList(types, ADict[skTypes], "TYPEDECL");
  for (TNode vars = APart.child("VARIABLES"); vars; vars = vars.next_sibling("VARIABLES"))
    TParser<TNode>::GetChildXMLNodeList(vars, ADict[skVariables], "VARIABLE");
  for (TNode consts = APart.child("CONSTANTS"); consts;
       consts = consts.next_sibling("CONSTANTS"))
    TParser<TNode>::GetChildXMLNodeList(consts, ADict[skConstants], "CONSTANT");
  // A unit-level property is read and written like a variable.
  TParser<TNode>::GetChildXMLNodeList(APart, ADict[skProperty], "PROPERTY");
}

template <class TNode>
std::unique_ptr<TUnit> TXmlUnitLoader<TNode>::LoadUnit(TNode AUnitElement) {
  const TNode root = AUnitElement;
  TDict<TNode> dict;
  if (root) dict[skName].push_back(root);
  for (TNode part = root.child("INTERFACE"); part; part = part.next_sibling("INTERFACE")) {
    ReadPartDeclarations(part, dict);
    TParser<TNode>::GetChildXMLNodeList(part, dict[skMethod], "METHOD");
  }
  // The implementation's own types, variables and constants form a private
  // section: the unit's code sees them, a unit that uses it does not.
  TDict<TNode> hidden;
  for (TNode part = root.child("IMPLEMENTATION"); part;
       part = part.next_sibling("IMPLEMENTATION")) {
    TParser<TNode>::GetChildXMLNodeList(part, dict[skMethodDescr], "METHOD");
    ReadPartDeclarations(part, hidden);
  }

  std::unique_ptr<TUnit> unit = LoadFromDict(dict, utUnit);
  if (!unit) return nullptr;
  SectionLoadFromDict(hidden, scPrivate, *unit);
  CompleteShortBodies(*unit);

  // Both uses clauses, interface first, then sorted by ordinal comparison.
  TNodeList<TNode> clauses;
  for (const char* partName : {"INTERFACE", "IMPLEMENTATION"})
    for (TNode part = root.child(partName); part; part = part.next_sibling(partName))
      TParser<TNode>::GetChildXMLNodeList(part, clauses, "USES");
  std::vector<std::string> uses = TParser<TNode>::GetUses(clauses);
  unit->SetUsesOrder(uses);
  std::sort(uses.begin(), uses.end());
  unit->SetUsesList(std::move(uses));
  return unit;
}

// AContent: the children of a type's TYPE element, or of merged visibility blocks.
template <class TNode>
TDict<TNode> TXmlUnitLoader<TNode>::CreateDict(TNode ANameNode, const TNodeList<TNode>& AContent) {
  TDict<TNode> dict;
  if (ANameNode) dict[skName].push_back(ANameNode);
  // PRIVATE .. PUBLISHED, then strict PRIVATE and PROTECTED, in document order
  std::array<TNodeList<TNode>, 6> blocks;
  for (TNode node : AContent) {
    if (!IsElement(node)) continue;
    if (TParser<TNode>::Named(node, "CASE")) {
      TParser<TNode>::GetVariantFields(node, dict[skField]);
      continue;
    }
    // A class's «const» block and its «class var» block come as bare items.
    if (TParser<TNode>::Named(node, "CONSTANT")) {
      dict[skConstants].push_back(node);
      continue;
    }
    if (TParser<TNode>::Named(node, "FIELD") && node.attribute("class")) {
      dict[skVariables].push_back(node);
      continue;
    }
    const int key = TParser<TNode>::SectionKey(node.name());
    if (key < 0) continue;
    if (key >= skPrivate && key <= skPublished) {
      const bool strict =
          std::string_view(node.attribute("visibility").value()) == "strict" && key <= skProtected;
      blocks[strict ? 4 + (key - skPrivate) : key - skPrivate].push_back(node);
      continue;
    }
    // A group holds its items (TYPESECTION its TYPEDECLs); any other element is its own item.
    const int group = TParser<TNode>::ChildGroup(node.name());
    const std::string_view item = group < 0 ? std::string_view() : ChildItemNames[group];
    if (group < 0 || item == node.name()) {
      dict[key].push_back(node);
    } else {
      TParser<TNode>::GetChildXMLNodeList(node, dict[key], std::string(item).c_str());
    }
  }
  for (size_t k = 0; k < 4; ++k) dict[skPrivate + k] = TParser<TNode>::GetXMLListOneNode(blocks[k]);
  dict[skStrictPrivate] = TParser<TNode>::GetXMLListOneNode(blocks[4]);
  dict[skStrictProtected] = TParser<TNode>::GetXMLListOneNode(blocks[5]);
  return dict;
}

template <class TNode>
void TXmlUnitLoader<TNode>::ParseHeader(TUnit& AUnit, TNode ANode, TNode* ARecord) {
  AUnit.SetName(TParser<TNode>::SetAttribute(ANode, "name"));
  std::string kind = TParser<TNode>::FindAndSetAttribute(ANode, {"TYPE"}, "type");
  if (kind.empty()) kind = TParser<TNode>::FindAndSetAttribute(ANode, {"TYPE"}, "name");
  AUnit.SetIdentifiers(TParser<TNode>::GetIdentifiers(ANode));

  std::string parent = TParser<TNode>::FindAndSetAttribute(ANode, {"TYPE", "TYPE"}, "name");
  // A named array keeps the type of one index into it: «array[0..1, 0..1] of
  // T» and «array of array of T» keep «array of T».
  if (kind == "array") {
    parent = TParser<TNode>::TypeText(ANode.child("TYPE"), ARecord, AUnit.Name());
    static constexpr std::string_view ArrayOf = "array of ";
    if (parent.starts_with(ArrayOf)) parent.erase(0, ArrayOf.size());
  }
  bool helper = false;
  if (parent.empty()) {
    // «helper(TBaseHelper) for TFoo»: the helped type is the last one.
    const TNode helped = TParser<TNode>::FindChild(ANode, {"TYPE", "HELPER"}).last_child();
    parent = TParser<TNode>::SetAttribute(helped, "name");
    helper = static_cast<bool>(helped);
  }
  if (helper) AUnit.SetUnitType(utClassHelper);
  else if (kind == "enum") AUnit.SetUnitType(utEnum);
  else if (kind == "record") AUnit.SetUnitType(utRecord);
  else if (kind == "pointer") AUnit.SetUnitType(utPointer);
  AUnit.SetTypeA(std::move(kind));
  AUnit.SetParent(std::move(parent));
}

template <class TNode>
std::unique_ptr<TUnit> TXmlUnitLoader<TNode>::LoadFromDict(const TDict<TNode>& ADict, TUnitType AUnitType,
                                                           TNode* ARecord) {
  if (ADict[skName].empty()) return nullptr;
  auto unit = std::make_unique<TUnit>();
  unit->SetUnitType(AUnitType);
  ParseHeader(*unit, ADict[skName].front(), ARecord);
  if (unit->Name().empty()) return nullptr;
  SectionLoadFromDict(ADict, scNone, *unit);
  return unit;
}

template <class TNode>
std::unique_ptr<TUnit> TXmlUnitLoader<TNode>::LoadFromXMLNode(TNode ATypeDecl, TTypes& ARecords) {
  if (!ATypeDecl.first_child()) return nullptr;
  TDepthGuard guard(FDepth);
  // A generic declaration starts with its TYPEPARAMS: the body is the TYPE child.
  TNodeList<TNode> content;
  for (TNode child : ATypeDecl.child("TYPE").children()) content.push_back(child);
  // «TSlots = array[0..3] of record … end»: the element's record type stands beside it.
  TNode record;
  std::unique_ptr<TUnit> unit = LoadFromDict(CreateDict(ATypeDecl, content), utClass, &record);
  if (unit && record) ARecords.push_back(LoadUnnamedRecord(record, unit->Parent()));
  return unit;
}

template <class TNode>
std::unique_ptr<TUnit> TXmlUnitLoader<TNode>::LoadUnnamedRecord(TNode ARecord, std::string_view AType) {
  TDepthGuard guard(FDepth);
  auto unit = std::make_unique<TUnit>();
  unit->SetName(std::string(AType.substr(AType.find(TConst::UNNAMED_RECORD))));
  unit->SetUnitType(utRecord);
  unit->SetTypeA("record");
  TNodeList<TNode> content;
  for (TNode child : ARecord.children()) content.push_back(child);
  SectionLoadFromDict(CreateDict({}, content), scNone, *unit);
  return unit;
}

template <class TNode>
std::vector<TUnitItem> TXmlUnitLoader<TNode>::ReadItems(const TNodeList<TNode>& ANodes, TTypes& ARecords) {
  std::vector<TUnitItem> items;
  items.reserve(ANodes.size());
  for (TNode node : ANodes) {
    TNode record;
    items.push_back(TParser<TNode>::GetConstOrVariable(node, &record));
    if (record) ARecords.push_back(LoadUnnamedRecord(record, items.back().FType));
  }
  return items;
}

// Visibility sections found in the dictionary are appended to AParent first,
// so a class's sections stand as private, protected, public, published, scNone.
template <class TNode>
void TXmlUnitLoader<TNode>::SectionLoadFromDict(const TDict<TNode>& ADict, TSection ASection, TUnit& AParent) {
  TDepthGuard guard(FDepth);
  auto section = std::make_unique<TUnitSection>(ASection);
  TTypes records;
  for (TNode node : ADict[skTypes]) section->AddUnit(LoadFromXMLNode(node, records));
  for (TNode node : ADict[skMethod]) {
    if (TParser<TNode>::IsMethodResolution(node)) continue;
    std::unique_ptr<TMethod> method = LoadMethod(node);
    if (node.attribute("overload")) FOverloaded.insert(method.get());
    section->AddMethod(std::move(method));
  }
  for (TNode node : ADict[skMethodDescr]) {
    std::unique_ptr<TMethod> method = LoadMethod(node);
    if (node.child("STATEMENTS") && !node.child("PARAMETERS"))
      FShortBodies.push_back(method.get());
    else if (node.attribute("overload"))
      FOverloaded.insert(method.get());  // a forward declaration
    section->AddMethodDescription(std::move(method));
  }
  section->SetVariables(ReadItems(ADict[skVariables], records));
  section->SetConsts(ReadItems(ADict[skConstants], records));
  section->SetProperties(TParser<TNode>::GetConstOrVariables(ADict[skProperty]));
  static constexpr std::pair<int, TSection> kVisibility[] = {
      {skPrivate, scPrivate},     {skProtected, scProtected},         {skPublic, scPublic},
      {skPublished, scPublished}, {skStrictPrivate, scStrictPrivate}, {skStrictProtected, scStrictProtected}};
  for (const auto& [key, visibility] : kVisibility) {
    const TNodeList<TNode>& merged = ADict[key];
    if (!merged.empty()) SectionLoadFromDict(CreateDict({}, merged), visibility, AParent);
  }
  section->SetFields(ReadItems(ADict[skField], records));
  for (std::unique_ptr<TUnit>& record : records) section->AddUnit(std::move(record));
  // A section that holds only routine bodies (a unit whose interface declares
  // nothing) stays, so that the caret still finds its current routine.
  if (section->IsEmpty() && section->MethodsDescription().empty()) return;
  AParent.AddSection(std::move(section));
}

// In the other dialect's modes (and Turbo Pascal's) a body may leave out the
// parameter list and a function's result type: «procedure TFoo.Draw;» for
// «procedure Draw(Pixf: TPixFmt)». The compiler then takes those of the one
// routine of that name its type (or the unit) declares; an overloaded name
// takes the body as the declaration without parameters, and a single
// declaration marked overload refuses it (fpc -Mdelphi). The unit's mode is
// not known here: in the modes that refuse such a body the unit does not
// compile anyway.
template <class TNode>
void TXmlUnitLoader<TNode>::CompleteShortBodies(const TUnit& AUnit) {
  if (FShortBodies.empty()) return;
  // Every type of the unit by its dotted name, upper-cased, as a body names it.
  std::unordered_map<std::string, const TUnit*> types;
  std::vector<const TUnit*> pending{&AUnit};
  while (!pending.empty()) {
    const TUnit* type = pending.back();
    pending.pop_back();
    for (const auto& section : type->Sections())
      for (const auto& nested : section->Classes()) {
        if (!nested->IsUnnamed()) types.try_emplace(NameKey(nested->FullName()), nested.get());
        pending.push_back(nested.get());
      }
  }
  // The routines a type (or the unit) declares, by name, made once per type:
  // a search of its routines for each body cost the product of their numbers
  // (every body without parameters counts, «procedure P;» too).
  using TByName = std::unordered_map<std::string, std::vector<const TMethod*>>;
  std::unordered_map<const TUnit*, TByName> declared;
  const auto declarationsOf = [&](const TUnit& AType) -> const TByName& {
    const auto [at, made] = declared.try_emplace(&AType);
    if (made)
      for (const auto& section : AType.Sections()) {
        for (const auto& method : section->Methods())
          at->second[NameKey(method->Name())].push_back(method.get());
        // A plain routine may be declared forward in the implementation: a body without statements.
        if (&AType == &AUnit)
          for (const auto& forward : section->MethodsDescription())
            if (forward->Statements() == TStatements{})
              at->second[NameKey(forward->Name())].push_back(forward.get());
      }
    return at->second;
  };
  for (TMethod* body : FShortBodies) {
    const std::string owner = body->Parent();
    const TUnit* declaring = &AUnit;
    if (!owner.empty()) {
      const auto found = types.find(NameKey(owner));
      if (found == types.end()) continue;
      declaring = found->second;
    }
    const TByName& byName = declarationsOf(*declaring);
    const auto declarations = byName.find(NameKey(LastNamePart(body->Name())));
    if (declarations == byName.end() || declarations->second.size() != 1) continue;
    const TMethod& declaration = *declarations->second.front();
    if (&declaration == body || FOverloaded.contains(&declaration)) continue;
    if (declaration.Kind() != body->Kind()) continue;
    for (const TParameter& parameter : declaration.Parameters()) body->AddParametr(parameter);
    if (body->ReturnType().empty()) body->SetReturnType(declaration.ReturnType());
  }
}

template <class TNode>
std::unique_ptr<TMethod> TXmlUnitLoader<TNode>::LoadMethod(TNode AMethod) {
  if (!AMethod) return nullptr;
  TDepthGuard guard(FDepth);
  auto method = std::make_unique<TMethod>();
  if (const TNode body = AMethod.child("STATEMENTS")) {
    TStatements statements;
    statements.FBegin.Y = TParser<TNode>::SetIntAttribute(body, "begin_line");
    statements.FBegin.X = TParser<TNode>::SetIntAttribute(body, "begin_col");
    statements.FEnd.Y = TParser<TNode>::SetIntAttribute(body, "end_line");
    statements.FEnd.X = TParser<TNode>::SetIntAttribute(body, "end_col");
    method->SetStatements(statements);
    ReadWiths(*method, body);
  }
  // A generic routine is called by its bare name: «MaxOf<T>» is «MaxOf»;
  // an operator's name («<», «<=») stays as it is.
  std::string name = TParser<TNode>::SetAttribute(AMethod, "name");
  if (!name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
    name = WithoutTypeParams(name);
  method->SetName(std::move(name));
  method->SetKind(TParser<TNode>::SetAttribute(AMethod, "kind"));
  method->SetClass(static_cast<bool>(AMethod.attribute("class")));
  for (TNode parameter : AMethod.child("PARAMETERS").children())
    if (IsElement(parameter)) method->AddParametr(ReadParameter(parameter));
  method->SetReturnType(TParser<TNode>::FindAndSetAttribute(AMethod, {"RETURNTYPE", "TYPE"}, "name"));
  LoadLocals(*method, AMethod);
  return method;
}

// Local constants, variables, types and nested routines, from every group of
// the routine in document order (a routine may have several var blocks).
template <class TNode>
void TXmlUnitLoader<TNode>::LoadLocals(TMethod& AMethod, TNode AElement) {
  TNodeList<TNode> consts;
  TNodeList<TNode> variables;
  TTypes records;
  for (TNode node : AElement.children()) {
    if (!IsElement(node)) continue;
    const int group = TParser<TNode>::ChildGroup(node.name());
    if (group < 0) continue;
    const std::string item(ChildItemNames[group]);
    if (ChildGroupNames[group] == "CONSTANTS") {
      TParser<TNode>::GetChildXMLNodeList(node, consts, item.c_str());
    } else if (ChildGroupNames[group] == "VARIABLES") {
      TParser<TNode>::GetChildXMLNodeList(node, variables, item.c_str());
    } else if (ChildGroupNames[group] == "TYPESECTION") {
      TNodeList<TNode> decls;
      TParser<TNode>::GetChildXMLNodeList(node, decls, item.c_str());
      for (TNode decl : decls) AMethod.AddUnit(LoadFromXMLNode(decl, records));
    } else if (ChildGroupNames[group] == "METHOD") {
      AMethod.AddMethod(LoadMethod(node));
    }
    // Fields and visibility blocks belong to types, not to routines.
  }
  AMethod.SetConsts(ReadItems(consts, records));
  AMethod.SetVariables(ReadItems(variables, records));
  for (std::unique_ptr<TUnit>& record : records) AMethod.AddUnit(std::move(record));
}

// Default flags without attribute whitespace conversion: a tab inside a
// literal value survives.
constexpr unsigned kParseFlags = pugi::parse_default & ~pugi::parse_wconv_attribute;

std::unique_ptr<TUnit> LoadDocument(const pugi::xml_document& ADocument,
                                    const pugi::xml_parse_result& AResult) {
  if (!AResult)
    throw EUnitLoadError(std::string("Syntax-tree XML: ") + AResult.description() +
                         " at offset " + std::to_string(AResult.offset));
  TXmlUnitLoader<pugi::xml_node> loader;
  return loader.LoadUnit(ADocument.child("UNIT"));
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

std::unique_ptr<TUnit> TUnit::LoadFromSyntaxTree(const TSyntaxNode& ARoot) {
  TXmlUnitLoader<TTreeNode> loader;
  const TTreeNode root(&ARoot, nullptr, 0);
  return loader.LoadUnit(TParser<TTreeNode>::Named(root, "UNIT") ? root : TTreeNode());
}

std::unique_ptr<TUnit> TUnit::LoadFromASTXml(std::u16string_view AXml) {
  if (AXml.empty()) return nullptr;
  pugi::xml_document document;
  const pugi::xml_parse_result result = document.load_buffer(
      AXml.data(), AXml.size() * sizeof(char16_t), kParseFlags, pugi::encoding_utf16);
  return LoadDocument(document, result);
}

}  // namespace iw::completion
