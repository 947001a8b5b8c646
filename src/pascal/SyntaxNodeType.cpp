// The name table of node types and attribute names; see SyntaxNodeType.h.
#include "pascal/SyntaxNodeType.h"

#include <array>
#include <string>

namespace iw {
namespace {

#define IW_NAME_TEXT(AName) u"" #AName,
constexpr std::u16string_view kNodeTypeSpelling[] = {IW_SYNTAX_NODE_TYPES(IW_NAME_TEXT)};
constexpr std::u16string_view kAttributeSpelling[] = {IW_ATTRIBUTE_NAMES(IW_NAME_TEXT)};
#undef IW_NAME_TEXT
static_assert(std::size(kNodeTypeSpelling) == kSyntaxNodeTypeCount);
static_assert(std::size(kAttributeSpelling) == kAttributeNameCount);

std::u16string WithCase(std::u16string_view AText, bool AUpper) {
  std::u16string result(AText);
  for (char16_t& c : result) {
    if (AUpper && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (!AUpper && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  return result;
}

// Built once, on first use (thread-safe), and only read afterwards.
struct TNameTable {
  std::array<std::u16string, kSyntaxNodeTypeCount> NodeTypes;
  std::array<std::u16string, kSyntaxNodeTypeCount> XmlNames;
  std::array<std::u16string, kAttributeNameCount> Attributes;

  TNameTable() {
    for (std::size_t i = 0; i < kSyntaxNodeTypeCount; ++i) {
      NodeTypes[i] = WithCase(kNodeTypeSpelling[i], false);
      XmlNames[i] = WithCase(kNodeTypeSpelling[i], true);
    }
    for (std::size_t i = 0; i < kAttributeNameCount; ++i)
      Attributes[i] = WithCase(kAttributeSpelling[i], false);
  }
};

const TNameTable& Names() {
  static const TNameTable table;
  return table;
}

}  // namespace

std::u16string_view SyntaxNodeTypeName(TSyntaxNodeType ATyp) {
  return Names().NodeTypes.at(ATyp);
}

std::u16string_view AttributeNameText(TAttributeName AName) {
  return Names().Attributes.at(AName);
}

std::u16string_view SyntaxNodeTypeXmlName(TSyntaxNodeType ATyp) {
  return Names().XmlNames.at(ATyp);
}

}  // namespace iw
