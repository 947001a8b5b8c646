// Syntax-tree XML writer; see SyntaxTreeWriter.h.
//
// A first walk adds up the exact length of the text, so the output is
// allocated once; the second walk writes each tag through a raw cursor.
// Measured on unit-sized trees (bench/syntaxtree): growing the string as it
// was written spent half the writing time in reallocation and page faults.
#include "pascal/SyntaxTreeWriter.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <vector>

namespace iw {
namespace {

constexpr std::u16string_view kHeader = u"<?xml version=\"1.0\"?>\r\n";
constexpr std::size_t kMaxEscapedLength = 6;  // "&quot;" and "&apos;"
constexpr std::size_t kMaxNumberLength = 11;  // "-2147483648"

// Writes into the string's room as sized by ReserveExact. Every write still
// checks the room (and grows it) so that a wrong size can never write past it.
// TString is std::u16string, or std::string for UTF-8 (what Utf16ToUtf8 makes
// of the UTF-16 text, written without the UTF-16 text in between). Names and
// numbers are ASCII.
template <class TString>
class TXmlCursor {
 public:
  using TChar = typename TString::value_type;
  explicit TXmlCursor(TString& AOut) : FOut(AOut), FPos(AOut.size()) {}

  // Room for ALength more code units, exactly.
  void ReserveExact(std::size_t ALength) {
    if (FPos + ALength > FOut.size()) FOut.resize(FPos + ALength);
  }
  void Reserve(std::size_t ALength) {
    if (FPos + ALength > FOut.size()) FOut.resize(std::max(FOut.size() * 2, FPos + ALength));
  }
  // Cuts the string to what was written.
  void Finish() { FOut.resize(FPos); }
  bool AtEnd() const { return FPos == FOut.size(); }

  void Put(char16_t AChar) {
    if (FPos == FOut.size()) Reserve(64);
    FOut[FPos++] = static_cast<TChar>(AChar);
  }
  void Put(std::u16string_view AText) {
    Reserve(AText.size());
    std::transform(AText.begin(), AText.end(), FOut.begin() + static_cast<std::ptrdiff_t>(FPos),
                   [](char16_t AChar) { return static_cast<TChar>(AChar); });
    FPos += AText.size();
  }
  void PutBlanks(std::size_t ACount) {
    Reserve(ACount);
    std::fill_n(FOut.begin() + static_cast<std::ptrdiff_t>(FPos), ACount, TChar(' '));
    FPos += ACount;
  }
  // Room for ALength units, written by the caller through the pointer.
  TChar* Claim(std::size_t ALength) {
    Reserve(ALength);
    TChar* at = FOut.data() + FPos;
    FPos += ALength;
    return at;
  }
  void PutEscaped(std::u16string_view AText) {
    for (std::size_t i = 0; i < AText.size(); ++i) {
      const char16_t c = AText[i];
      switch (c) {
        case u'"': Put(u"&quot;"); break;
        case u'&': Put(u"&amp;"); break;
        case u'\'': Put(u"&apos;"); break;
        case u'<': Put(u"&lt;"); break;
        case u'>': Put(u"&gt;"); break;
        // No XML reader takes a NUL, even as a character reference; writing it
        // would make the whole text unloadable. It becomes U+FFFD.
        case u'\0': PutCode(0xFFFD); break;
        default:
          if constexpr (sizeof(TChar) == 2) {
            Put(c);
          } else if (c < 0x80) {
            Put(c);
          } else {
            PutCode(CodePointAt(AText, i));
          }
      }
    }
  }

  // The code point at AText[AIndex] as Utf16ToUtf8 reads it: a surrogate pair
  // (AIndex then moves to its second half) or U+FFFD for a lone surrogate.
  static char32_t CodePointAt(std::u16string_view AText, std::size_t& AIndex) {
    const char32_t c = AText[AIndex];
    if (c >= 0xD800 && c <= 0xDBFF && AIndex + 1 < AText.size() && AText[AIndex + 1] >= 0xDC00 &&
        AText[AIndex + 1] <= 0xDFFF)
      return 0x10000 + ((c - 0xD800) << 10) + (AText[++AIndex] - 0xDC00);
    return c >= 0xD800 && c <= 0xDFFF ? char32_t{0xFFFD} : c;
  }
  static std::size_t CodeLength(char32_t ACode) {
    if constexpr (sizeof(TChar) == 2) return ACode >= 0x10000 ? 2 : 1;
    return ACode < 0x80 ? 1 : ACode < 0x800 ? 2 : ACode < 0x10000 ? 3 : 4;
  }

 private:
  void PutCode(char32_t ACode) {
    Reserve(4);
    if constexpr (sizeof(TChar) == 2) {
      FOut[FPos++] = static_cast<TChar>(ACode);  // only U+FFFD comes here
    } else if (ACode < 0x800) {
      FOut[FPos++] = static_cast<TChar>(0xC0 | (ACode >> 6));
      FOut[FPos++] = static_cast<TChar>(0x80 | (ACode & 0x3F));
    } else if (ACode < 0x10000) {
      FOut[FPos++] = static_cast<TChar>(0xE0 | (ACode >> 12));
      FOut[FPos++] = static_cast<TChar>(0x80 | ((ACode >> 6) & 0x3F));
      FOut[FPos++] = static_cast<TChar>(0x80 | (ACode & 0x3F));
    } else {
      FOut[FPos++] = static_cast<TChar>(0xF0 | (ACode >> 18));
      FOut[FPos++] = static_cast<TChar>(0x80 | ((ACode >> 12) & 0x3F));
      FOut[FPos++] = static_cast<TChar>(0x80 | ((ACode >> 6) & 0x3F));
      FOut[FPos++] = static_cast<TChar>(0x80 | (ACode & 0x3F));
    }
  }

 public:

 private:
  TString& FOut;
  std::size_t FPos;
};

template <class TString>
std::size_t EscapedLength(std::u16string_view AText) {
  using TCursor = TXmlCursor<TString>;
  std::size_t length = 0;
  for (std::size_t i = 0; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    switch (c) {
      case u'"': case u'\'': length += 6; break;
      case u'&': length += 5; break;
      case u'<': case u'>': length += 4; break;
      case u'\0': length += TCursor::CodeLength(0xFFFD); break;
      default:
        if (sizeof(typename TString::value_type) == 2 || c < 0x80) ++length;
        else length += TCursor::CodeLength(TCursor::CodePointAt(AText, i));
    }
  }
  return length;
}

std::size_t NumberLength(std::int32_t AValue) {
  std::size_t length = AValue < 0 ? 2 : 1;
  for (std::int64_t value = AValue < 0 ? -std::int64_t{AValue} : AValue; value >= 10; value /= 10) ++length;
  return length;
}

// ` name="value"`
std::size_t NumberAttributeLength(std::u16string_view AName, std::int32_t AValue) {
  return AName.size() + 4 + NumberLength(AValue);
}
template <class TString>
std::size_t TextAttributeLength(std::u16string_view AName, std::u16string_view AValue) {
  return AName.size() + 4 + EscapedLength<TString>(AValue);
}

// Deeper elements keep the indentation of this depth, so that a deep tree (a long
// chain of binary operators nests one level per operand) costs text linear in its
// nodes rather than in their depths.
constexpr std::size_t kMaxIndentDepth = 32;

std::size_t IndentOf(std::size_t ADepth, bool AFormatted) {
  return AFormatted ? 2 * std::min(ADepth, kMaxIndentDepth) : 0;
}

// The exact lengths of what WriteStartTag and WriteEndTag write.
template <class TString>
std::size_t StartTagLength(const TSyntaxNode& ANode, std::size_t ADepth, bool AFormatted) {
  std::size_t length = IndentOf(ADepth, AFormatted) + 1 + SyntaxNodeTypeXmlName(ANode.Typ()).size();
  if (const TCompoundSyntaxNode* compound = ANode.AsCompound()) {
    length += NumberAttributeLength(u"begin_line", compound->Line()) +
              NumberAttributeLength(u"begin_col", compound->Col()) +
              NumberAttributeLength(u"end_line", compound->EndLine()) +
              NumberAttributeLength(u"end_col", compound->EndCol());
  } else {
    length += NumberAttributeLength(u"line", ANode.Line()) + NumberAttributeLength(u"col", ANode.Col());
  }
  if (const TValuedSyntaxNode* valued = ANode.AsValued())
    length += TextAttributeLength<TString>(u"value", valued->Value());
  for (const TSyntaxAttribute& attribute : ANode.Attributes())
    length += TextAttributeLength<TString>(AttributeNameText(attribute.Name), attribute.Value);
  length += ANode.HasChildren() ? 1 : 2;
  return length + (AFormatted ? 2 : 0);
}

std::size_t EndTagLength(const TSyntaxNode& ANode, std::size_t ADepth, bool AFormatted) {
  return IndentOf(ADepth, AFormatted) + 3 + SyntaxNodeTypeXmlName(ANode.Typ()).size() + (AFormatted ? 2 : 0);
}

// Calls AStart for every element in document order and AEnd after the
// children of every element that has some, with the element's depth; an
// explicit stack keeps deep trees off the call stack.
template <class TStart, class TEnd>
void WalkElements(const TSyntaxNode& ANode, std::size_t ADepth, TStart AStart, TEnd AEnd) {
  struct TOpenElement {
    const TSyntaxNode* Node;
    std::size_t NextChild;
  };
  AStart(ANode, ADepth);
  std::vector<TOpenElement> open;
  if (ANode.HasChildren()) open.push_back({&ANode, 0});
  while (!open.empty()) {
    TOpenElement& top = open.back();
    std::size_t depth = ADepth + open.size() - 1;
    if (top.NextChild < top.Node->ChildNodes().size()) {
      const TSyntaxNode& child = *top.Node->ChildNodes()[top.NextChild++];
      AStart(child, depth + 1);
      if (child.HasChildren()) open.push_back({&child, 0});  // invalidates top
    } else {
      AEnd(*top.Node, depth);
      open.pop_back();
    }
  }
}

// Most of an element's text is its positions: each attribute is formatted by
// to_chars and written in one step (a checked write per character was a
// twentieth of reading the used units at a cold first completion answer,
// callgrind).
template <class TString>
void PutNumberAttribute(TXmlCursor<TString>& AOut, std::u16string_view AName, std::int32_t AValue) {
  char digits[kMaxNumberLength];
  const char* end = std::to_chars(digits, digits + kMaxNumberLength, AValue).ptr;
  const auto count = static_cast<std::size_t>(end - digits);
  using TChar = typename TString::value_type;
  TChar* to = AOut.Claim(AName.size() + 4 + count);  // NumberAttributeLength
  *to++ = ' ';
  to = std::transform(AName.begin(), AName.end(), to, [](char16_t AChar) { return static_cast<TChar>(AChar); });
  *to++ = '=';
  *to++ = '"';
  to = std::copy(static_cast<const char*>(digits), end, to);
  *to = '"';
}

template <class TString>
void PutTextAttribute(TXmlCursor<TString>& AOut, std::u16string_view AName, std::u16string_view AValue) {
  AOut.Put(u' ');
  AOut.Put(AName);
  AOut.Put(u"=\"");
  AOut.PutEscaped(AValue);
  AOut.Put(u'"');
}

template <class TString>
void WriteStartTag(TXmlCursor<TString>& AOut, const TSyntaxNode& ANode, std::size_t ADepth, bool AFormatted) {
  const std::u16string_view name = SyntaxNodeTypeXmlName(ANode.Typ());
  const TValuedSyntaxNode* valued = ANode.AsValued();
  AOut.PutBlanks(IndentOf(ADepth, AFormatted));
  AOut.Put(u'<');
  AOut.Put(name);
  if (const TCompoundSyntaxNode* compound = ANode.AsCompound()) {
    PutNumberAttribute(AOut, u"begin_line", compound->Line());
    PutNumberAttribute(AOut, u"begin_col", compound->Col());
    PutNumberAttribute(AOut, u"end_line", compound->EndLine());
    PutNumberAttribute(AOut, u"end_col", compound->EndCol());
  } else {
    PutNumberAttribute(AOut, u"line", ANode.Line());
    PutNumberAttribute(AOut, u"col", ANode.Col());
  }
  if (valued) PutTextAttribute(AOut, u"value", valued->Value());
  for (const TSyntaxAttribute& attribute : ANode.Attributes())
    PutTextAttribute(AOut, AttributeNameText(attribute.Name), attribute.Value);
  AOut.Put(ANode.HasChildren() ? u">" : u"/>");
  if (AFormatted) AOut.Put(u"\r\n");
}

template <class TString>
void WriteEndTag(TXmlCursor<TString>& AOut, const TSyntaxNode& ANode, std::size_t ADepth, bool AFormatted) {
  const std::u16string_view name = SyntaxNodeTypeXmlName(ANode.Typ());
  AOut.PutBlanks(IndentOf(ADepth, AFormatted));
  AOut.Put(u"</");
  AOut.Put(name);
  AOut.Put(u'>');
  if (AFormatted) AOut.Put(u"\r\n");
}

template <class TString>
void WriteElements(const TSyntaxNode& ANode, TString& AOut, std::size_t ADepth, bool AFormatted) {
  std::size_t length = 0;
  WalkElements(
      ANode, ADepth,
      [&](const TSyntaxNode& AElement, std::size_t ALevel) {
        length += StartTagLength<TString>(AElement, ALevel, AFormatted);
      },
      [&](const TSyntaxNode& AElement, std::size_t ALevel) { length += EndTagLength(AElement, ALevel, AFormatted); });
  TXmlCursor<TString> out(AOut);
  out.ReserveExact(length);
  WalkElements(
      ANode, ADepth,
      [&](const TSyntaxNode& AElement, std::size_t ALevel) { WriteStartTag(out, AElement, ALevel, AFormatted); },
      [&](const TSyntaxNode& AElement, std::size_t ALevel) { WriteEndTag(out, AElement, ALevel, AFormatted); });
  assert(out.AtEnd() && "the lengths counted differ from the text written");
  out.Finish();
}

}  // namespace

std::u16string SyntaxTreeToXml(const TSyntaxNode& ARoot, bool AFormatted) {
  std::u16string result(kHeader);
  WriteNodeXml(ARoot, result, 0, AFormatted);
  return result;
}

std::string SyntaxTreeToXmlUtf8(const TSyntaxNode& ARoot, bool AFormatted) {
  std::string result(kHeader.begin(), kHeader.end());
  WriteElements(ARoot, result, 0, AFormatted);
  return result;
}

void WriteNodeXml(const TSyntaxNode& ANode, std::u16string& AOut, std::size_t ADepth, bool AFormatted) {
  WriteElements(ANode, AOut, ADepth, AFormatted);
}

std::u16string XmlEscape(std::u16string_view AText) {
  std::u16string result;
  AppendXmlEscaped(result, AText);
  return result;
}

void AppendXmlEscaped(std::u16string& AOut, std::u16string_view AText) {
  TXmlCursor<std::u16string> out(AOut);
  out.ReserveExact(kMaxEscapedLength * AText.size());
  out.PutEscaped(AText);
  out.Finish();
}

}  // namespace iw
