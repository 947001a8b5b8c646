// The interface part of a unit's source; see InterfacePart.h.
#include "completion/InterfacePart.h"

namespace iw::completion {

namespace {

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool IsWordChar(char16_t c) { return IsLetter(c) || (c >= u'0' && c <= u'9'); }

bool SameWord(std::u16string_view AText, std::u16string_view AWord) {
  if (AText.size() != AWord.size()) return false;
  for (size_t i = 0; i < AText.size(); ++i) {
    char16_t c = AText[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != AWord[i]) return false;
  }
  return true;
}

// How a directive text (after its "$") changes the depth of conditional blocks.
int DepthChange(std::u16string_view ADirective) {
  size_t end = 0;
  while (end < ADirective.size() && IsWordChar(ADirective[end])) ++end;
  const std::u16string_view name = ADirective.substr(0, end);
  if (SameWord(name, u"IF") || SameWord(name, u"IFDEF") || SameWord(name, u"IFNDEF") ||
      SameWord(name, u"IFOPT"))
    return 1;
  if (SameWord(name, u"ENDIF") || SameWord(name, u"IFEND")) return -1;
  return 0;
}

// Where the comment or string starting at AAt ends (past its close; the line's
// end for a "//" comment), or AAt itself when none starts there. A comment
// whose text begins with "$" is a directive: ADirective, when given, receives
// its text after the "$".
size_t SkipCommentOrString(std::u16string_view AText, size_t AAt, std::u16string_view* ADirective = nullptr) {
  const size_t n = AText.size();
  const char16_t c = AText[AAt];
  if (c == u'{' || (c == u'(' && AAt + 1 < n && AText[AAt + 1] == u'*')) {
    const bool brace = c == u'{';
    const size_t body = AAt + (brace ? 1 : 2);
    const std::u16string_view closing = brace ? u"}" : u"*)";
    const size_t close = AText.find(closing, body);
    const size_t next = close == std::u16string_view::npos ? n : close + closing.size();
    if (ADirective && body < n && AText[body] == u'$') *ADirective = AText.substr(body + 1, next - body - 1);
    return next;
  }
  if (c == u'/' && AAt + 1 < n && AText[AAt + 1] == u'/') {
    const size_t end = AText.find_first_of(u"\r\n", AAt);
    return end == std::u16string_view::npos ? n : end;
  }
  if (c == u'\'') {
    const size_t end = AText.find_first_of(u"'\r\n", AAt + 1);
    return end == std::u16string_view::npos ? n : end + 1;
  }
  return AAt;
}

}  // namespace

namespace {

constexpr std::u16string_view KEmptyImplementation = u"implementation\r\nend.\r\n";

// Where the "implementation" word starts, or npos. Code between words is
// passed over a character at a time without a call: a used unit's interface
// is scanned before every parse of it (a twelfth of reading the used units of
// packagedefs.pas went here, callgrind).
size_t ImplementationAt(std::u16string_view AText) {
  int depth = 0;
  size_t i = 0;
  const size_t n = AText.size();
  while (i < n) {
    const char16_t c = AText[i];
    if (IsLetter(c)) {
      size_t end = i + 1;
      while (end < n && IsWordChar(AText[end])) ++end;
      const bool escaped = i > 0 && AText[i - 1] == u'&';
      if (depth == 0 && !escaped && SameWord(AText.substr(i, end - i), u"IMPLEMENTATION")) return i;
      i = end;
    } else if (c == u'{' || c == u'(' || c == u'/' || c == u'\'') {
      std::u16string_view directive;
      const size_t next = SkipCommentOrString(AText, i, &directive);
      if (next == i) {
        ++i;  // a "(" or "/" that opens nothing
      } else {
        depth += DepthChange(directive);  // none: no change
        if (depth < 0) depth = 0;
        i = next;
      }
    } else {
      ++i;
    }
  }
  return std::u16string_view::npos;
}

// «Acme» then «Text» make «Acme.Text».
void AppendNamePart(std::string& AName, std::u16string_view AWord) {
  if (!AName.empty()) AName += '.';
  for (const char16_t c : AWord) AName += static_cast<char>(c);
}

}  // namespace

std::u16string InterfacePart(std::u16string_view AText) {
  const size_t at = ImplementationAt(AText);
  if (at == std::u16string_view::npos) return std::u16string(AText);
  std::u16string part;
  part.reserve(at + KEmptyImplementation.size());
  part.append(AText.substr(0, at)).append(KEmptyImplementation);
  return part;
}

void CutToInterfacePart(std::u16string& AText) {
  const size_t at = ImplementationAt(AText);
  if (at == std::u16string_view::npos) return;
  AText.resize(at);
  AText.append(KEmptyImplementation);
}

std::vector<std::string> UsesNames(std::u16string_view AText) {
  std::vector<std::string> names;
  const size_t n = AText.size();
  bool inUses = false;
  bool afterIn = false;  // «in 'file'»: the string is no name
  std::string name;      // the dotted name being read
  bool wantPart = true;  // a name part may come next
  const auto endName = [&] {
    if (!name.empty()) names.push_back(std::move(name));
    name.clear();
    wantPart = true;
  };
  size_t i = 0;
  while (i < n) {
    const char16_t c = AText[i];
    if (const size_t next = SkipCommentOrString(AText, i); next != i) {
      i = next;
    } else if (IsLetter(c) || (c == u'&' && i + 1 < n && IsLetter(AText[i + 1]))) {
      const size_t start = c == u'&' ? i + 1 : i;
      size_t end = start;
      while (end < n && IsWordChar(AText[end])) ++end;
      const std::u16string_view word = AText.substr(start, end - start);
      if (!inUses) {
        inUses = c != u'&' && SameWord(word, u"USES");
      } else if (c != u'&' && SameWord(word, u"IN")) {
        endName();
        afterIn = true;
      } else if (!afterIn && wantPart) {
        AppendNamePart(name, word);
        wantPart = false;
      }
      i = end;
    } else if (inUses && c == u'.') {
      wantPart = true;
      ++i;
    } else if (inUses && (c == u',' || c == u';')) {
      endName();
      afterIn = false;
      if (c == u';') inUses = false;
      ++i;
    } else {
      ++i;
    }
  }
  return names;
}

std::string UnitHeadingName(std::u16string_view AText) {
  std::string name;
  bool heading = false;  // «unit» was read
  bool wantPart = true;
  const size_t n = AText.size();
  size_t i = 0;
  while (i < n) {
    const char16_t c = AText[i];
    if (const size_t next = SkipCommentOrString(AText, i); next != i) {
      i = next;
    } else if (IsLetter(c)) {
      size_t end = i;
      while (end < n && IsWordChar(AText[end])) ++end;
      const std::u16string_view word = AText.substr(i, end - i);
      if (!heading) {
        if (!SameWord(word, u"UNIT")) return {};
        heading = true;
      } else {
        if (!wantPart) return {};
        AppendNamePart(name, word);
        wantPart = false;
      }
      i = end;
    } else if (heading && c == u'.') {
      wantPart = true;
      ++i;
    } else if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
      ++i;
    } else {
      return heading && c == u';' ? name : std::string();
    }
  }
  return {};
}

}  // namespace iw::completion
