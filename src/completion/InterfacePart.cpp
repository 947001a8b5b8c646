// The interface part of a unit's source; see InterfacePart.h.
#include "completion/InterfacePart.h"

#include "pascal/PasLex.h"

namespace iw::completion {

namespace {

constexpr std::u16string_view KEmptyImplementation = u"implementation\r\nend.\r\n";

bool IsLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

// Reads AText's tokens as its parse reads them: the platform's define and the
// compiler's own, the mode of a text without {$mode}, its includes. Junk
// (comments, directives, switched-off code) is passed over.
class TDirectiveReader {
 public:
  TDirectiveReader(std::u16string_view AText, const TDirectiveContext& AContext) {
    if (!AContext.Define.empty()) FLexer.AddDefine(AContext.Define);
    FLexer.InitDefinesDefinedByCompiler();
    if (!AContext.Mode.empty()) FLexer.SetMode(AContext.Mode);
    FLexer.SetIncludeHandler(AContext.Includes);
    FLexer.SetOrigin(AText);
    if (FLexer.IsJunk()) Next();
  }
  void Next() {
    do FLexer.Next();
    while (FLexer.IsJunk());
  }
  pascal::TptTokenKind Kind() const { return FLexer.TokenID(); }
  bool AtEnd() const { return Kind() == pascal::ptNull; }
  // A token that is a name («Classes», «&Begin» as «Begin»), else empty.
  std::u16string_view Name() const {
    std::u16string_view token = FLexer.TokenView();
    if (token.starts_with(u'&')) token.remove_prefix(1);
    return !token.empty() && IsLetter(token.front()) ? token : std::u16string_view();
  }
  // Where the token stands in the given text; npos for one of an included
  // file or of a macro's text.
  size_t TextPos(std::u16string_view AText) const {
    const auto pos = static_cast<size_t>(FLexer.TokenPos());
    if (FLexer.IncludeDepth() > 0 || pos >= AText.size() ||
        !AText.substr(pos).starts_with(FLexer.TokenView()))
      return std::u16string_view::npos;
    return pos;
  }

 private:
  pascal::TpqBasePasLex FLexer;
};

// Where the "implementation" word of the given text starts, or npos. The
// parse sees the same tokens up to there, so what it reads of the text cut
// there is what it reads of the whole interface.
size_t ImplementationAt(std::u16string_view AText, const TDirectiveContext& AContext) {
  try {
    for (TDirectiveReader reader(AText, AContext); !reader.AtEnd(); reader.Next())
      if (reader.Kind() == pascal::ptImplementation)
        if (const size_t at = reader.TextPos(AText); at != std::u16string_view::npos) return at;
  } catch (const std::exception&) {
    // Included text beyond the lexer's room: the text stays whole, and its
    // parse tells why.
  }
  return std::u16string_view::npos;
}

// «Acme» then «Text» make «Acme.Text».
void AppendNamePart(std::string& AName, std::u16string_view AWord) {
  if (!AName.empty()) AName += '.';
  for (const char16_t c : AWord) AName += static_cast<char>(c);
}

// The dotted name from the reader's token on, up to the first token that
// cannot go on with it; false when the text ended in it.
bool ReadDottedName(TDirectiveReader& AReader, std::string& AName) {
  for (bool wantPart = true; !AReader.AtEnd(); AReader.Next()) {
    if (AReader.Kind() == pascal::ptPoint) {
      wantPart = true;
    } else if (const std::u16string_view word = AReader.Name(); !word.empty() && wantPart) {
      AppendNamePart(AName, word);
      wantPart = false;
    } else {
      return true;
    }
  }
  return false;
}

}  // namespace

std::u16string InterfacePart(std::u16string_view AText, const TDirectiveContext& AContext) {
  const size_t at = ImplementationAt(AText, AContext);
  if (at == std::u16string_view::npos) return std::u16string(AText);
  std::u16string part;
  part.reserve(at + KEmptyImplementation.size());
  part.append(AText.substr(0, at)).append(KEmptyImplementation);
  return part;
}

void CutToInterfacePart(std::u16string& AText, const TDirectiveContext& AContext) {
  const size_t at = ImplementationAt(AText, AContext);
  if (at == std::u16string_view::npos) return;
  AText.resize(at);
  AText.append(KEmptyImplementation);
}

std::vector<std::string> UsesNames(std::u16string_view AText, const TDirectiveContext& AContext) {
  std::vector<std::string> names;
  try {
    TDirectiveReader reader(AText, AContext);
    // A unit has a clause after its heading and one after each of its
    // interface and implementation words; a program or library one.
    const bool unit = reader.Kind() == pascal::ptUnit;
    bool implementation = false;
    for (; !reader.AtEnd(); reader.Next()) {
      if (reader.Kind() == pascal::ptImplementation) {
        implementation = true;
        continue;
      }
      if (reader.Kind() != pascal::ptUses) {
        if (implementation) break;  // no clause after it
        continue;
      }
      // Names separated by ",", each with an «in 'file'» part or none, up to ";".
      for (reader.Next(); !reader.AtEnd() && reader.Kind() != pascal::ptSemiColon; reader.Next()) {
        std::string name;
        if (!ReadDottedName(reader, name)) break;  // cut off: the name is not finished
        while (!reader.AtEnd() && reader.Kind() != pascal::ptComma && reader.Kind() != pascal::ptSemiColon)
          reader.Next();
        if (reader.AtEnd()) break;
        if (!name.empty()) names.push_back(std::move(name));
        if (reader.Kind() == pascal::ptSemiColon) break;
      }
      if (implementation || !unit) break;
    }
  } catch (const std::exception&) {
    // Included text beyond the lexer's room: the names read before it.
  }
  return names;
}

std::string UnitHeadingName(std::u16string_view AText, const TDirectiveContext& AContext) {
  std::string name;
  try {
    TDirectiveReader reader(AText, AContext);
    if (reader.Kind() != pascal::ptUnit) return {};
    reader.Next();
    if (!ReadDottedName(reader, name) || reader.Kind() != pascal::ptSemiColon) return {};
  } catch (const std::exception&) {
    return {};
  }
  return name;
}

}  // namespace iw::completion
