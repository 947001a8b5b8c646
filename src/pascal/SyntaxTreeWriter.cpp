// Syntax-tree XML writer; see SyntaxTreeWriter.h.
#include "pascal/SyntaxTreeWriter.h"

#include <cstdint>
#include <vector>

namespace iw {
namespace {

constexpr std::u16string_view kHeader = u"<?xml version=\"1.0\"?>\r\n";

void AppendNumber(std::u16string& AOut, std::int32_t AValue) {
  char16_t digits[12];
  std::size_t count = 0;
  std::int64_t value = AValue;
  bool negative = value < 0;
  if (negative) value = -value;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (negative) AOut.push_back(u'-');
  while (count > 0) AOut.push_back(digits[--count]);
}

void AppendNumberAttribute(std::u16string& AOut, std::u16string_view AName, std::int32_t AValue) {
  AOut.push_back(u' ');
  AOut.append(AName);
  AOut.append(u"=\"");
  AppendNumber(AOut, AValue);
  AOut.push_back(u'"');
}

void AppendTextAttribute(std::u16string& AOut, std::u16string_view AName, std::u16string_view AValue) {
  AOut.push_back(u' ');
  AOut.append(AName);
  AOut.append(u"=\"");
  AppendXmlEscaped(AOut, AValue);
  AOut.push_back(u'"');
}

void AppendLineStart(std::u16string& AOut, std::size_t ADepth, bool AFormatted) {
  if (AFormatted) AOut.append(2 * ADepth, u' ');
}

void AppendLineEnd(std::u16string& AOut, bool AFormatted) {
  if (AFormatted) AOut.append(u"\r\n");
}

void AppendStartTag(std::u16string& AOut, const TSyntaxNode& ANode, std::size_t ADepth, bool AFormatted) {
  AppendLineStart(AOut, ADepth, AFormatted);
  AOut.push_back(u'<');
  AOut.append(SyntaxNodeTypeXmlName(ANode.Typ()));
  if (const TCompoundSyntaxNode* compound = ANode.AsCompound()) {
    AppendNumberAttribute(AOut, u"begin_line", compound->Line());
    AppendNumberAttribute(AOut, u"begin_col", compound->Col());
    AppendNumberAttribute(AOut, u"end_line", compound->EndLine());
    AppendNumberAttribute(AOut, u"end_col", compound->EndCol());
  } else {
    AppendNumberAttribute(AOut, u"line", ANode.Line());
    AppendNumberAttribute(AOut, u"col", ANode.Col());
  }
  if (const TValuedSyntaxNode* valued = ANode.AsValued()) AppendTextAttribute(AOut, u"value", valued->Value());
  for (const TSyntaxAttribute& attribute : ANode.Attributes())
    AppendTextAttribute(AOut, AttributeNameText(attribute.Name), attribute.Value);
  AOut.append(ANode.HasChildren() ? u">" : u"/>");
  AppendLineEnd(AOut, AFormatted);
}

void AppendEndTag(std::u16string& AOut, const TSyntaxNode& ANode, std::size_t ADepth, bool AFormatted) {
  AppendLineStart(AOut, ADepth, AFormatted);
  AOut.append(u"</");
  AOut.append(SyntaxNodeTypeXmlName(ANode.Typ()));
  AOut.push_back(u'>');
  AppendLineEnd(AOut, AFormatted);
}

}  // namespace

std::u16string SyntaxTreeToXml(const TSyntaxNode& ARoot, bool AFormatted) {
  std::u16string result(kHeader);
  WriteNodeXml(ARoot, result, 0, AFormatted);
  return result;
}

void WriteNodeXml(const TSyntaxNode& ANode, std::u16string& AOut, std::size_t ADepth, bool AFormatted) {
  struct TOpenElement {
    const TSyntaxNode* Node;
    std::size_t NextChild;
  };
  AppendStartTag(AOut, ANode, ADepth, AFormatted);
  if (!ANode.HasChildren()) return;
  std::vector<TOpenElement> open{{&ANode, 0}};
  while (!open.empty()) {
    TOpenElement& top = open.back();
    std::size_t depth = ADepth + open.size() - 1;
    if (top.NextChild < top.Node->ChildNodes().size()) {
      const TSyntaxNode& child = *top.Node->ChildNodes()[top.NextChild++];
      AppendStartTag(AOut, child, depth + 1, AFormatted);
      if (child.HasChildren()) open.push_back({&child, 0});  // invalidates top
    } else {
      AppendEndTag(AOut, *top.Node, depth, AFormatted);
      open.pop_back();
    }
  }
}

std::u16string XmlEscape(std::u16string_view AText) {
  std::u16string result;
  result.reserve(AText.size());
  AppendXmlEscaped(result, AText);
  return result;
}

void AppendXmlEscaped(std::u16string& AOut, std::u16string_view AText) {
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < AText.size(); ++i) {
    std::u16string_view replacement;
    switch (AText[i]) {
      case u'"': replacement = u"&quot;"; break;
      case u'&': replacement = u"&amp;"; break;
      case u'\'': replacement = u"&apos;"; break;
      case u'<': replacement = u"&lt;"; break;
      case u'>': replacement = u"&gt;"; break;
      default: continue;
    }
    AOut.append(AText.substr(runStart, i - runStart));
    AOut.append(replacement);
    runStart = i + 1;
  }
  AOut.append(AText.substr(runStart));
}

}  // namespace iw
