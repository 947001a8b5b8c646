// The name table of node types and attribute names; see SyntaxNodeType.h.
#include "pascal/SyntaxNodeType.h"
#include "pascal/AsciiCase.h"

#include <cstdint>
#include <iterator>

namespace iw {
namespace {

// Each listed name becomes a UTF-16 literal of its own spelling, so X(TypeDecl) gives u"TypeDecl",
// and the arrays follow the enum order.
#define IW_NAME_TEXT(AName) u"" #AName,
constexpr std::u16string_view kNodeTypeSpelling[] = {IW_SYNTAX_NODE_TYPES(IW_NAME_TEXT)};
constexpr std::u16string_view kAttributeSpelling[] = {IW_ATTRIBUTE_NAMES(IW_NAME_TEXT)};
#undef IW_NAME_TEXT
// Equal sizes let an enum value index its spelling directly.
static_assert(std::size(kNodeTypeSpelling) == kSyntaxNodeTypeCount);
static_assert(std::size(kAttributeSpelling) == kAttributeNameCount);

// The summed length sizes the packed character array of a TNameBlock.
template <std::size_t N>
constexpr std::size_t TotalLength(const std::u16string_view (&ANames)[N]) {
  std::size_t length = 0;
  for (std::u16string_view name : ANames) length += name.size();
  return length;
}

constexpr char16_t WithCase(char16_t AChar, bool AUpper) {
  return AUpper ? pascal::AsciiUpper(AChar) : pascal::AsciiLower(AChar);
}

// The names in one case, packed into one array at compile time, so the
// table needs no start-up code and is read-only from the outset.
template <std::size_t N, std::size_t L>
class TNameBlock {
 public:
  // Names are copied end to end in one case, and each start offset is recorded; for names "Add"
  // and "Addr", FStart is 0, 3, 7.
  constexpr TNameBlock(const std::u16string_view (&ANames)[N], bool AUpper) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < N; ++i) {
      // Offsets are held in 16 bits, so the packed names must total fewer than 65536 characters.
      FStart[i] = static_cast<std::uint16_t>(at);
      for (char16_t c : ANames[i]) FChars[at++] = WithCase(c, AUpper);
    }
    // The closing offset lets every name's length be the next start minus its own.
    FStart[N] = static_cast<std::uint16_t>(at);
  }
  constexpr std::u16string_view operator[](std::size_t AIndex) const {
    // An index past the table gives an empty view instead of reading beyond it.
    if (AIndex >= N) return {};
    return {FChars + FStart[AIndex], static_cast<std::size_t>(FStart[AIndex + 1] - FStart[AIndex])};
  }

 private:
  char16_t FChars[L]{};
  std::uint16_t FStart[N + 1]{};
};

constexpr TNameBlock<kSyntaxNodeTypeCount, TotalLength(kNodeTypeSpelling)> kNodeTypeNames(kNodeTypeSpelling, false);
// XML element names are the node type names in upper case.
constexpr TNameBlock<kSyntaxNodeTypeCount, TotalLength(kNodeTypeSpelling)> kXmlNames(kNodeTypeSpelling, true);
constexpr TNameBlock<kAttributeNameCount, TotalLength(kAttributeSpelling)> kAttributeNames(kAttributeSpelling, false);

static_assert(kNodeTypeNames[ntCaseLabels] == u"caselabels");
static_assert(kXmlNames[ntLHS] == u"LHS");
static_assert(kAttributeNames[anCallingConvention] == u"callingconvention");

}  // namespace

// Each lookup is a constant-time index into a table built at compile time.
std::u16string_view SyntaxNodeTypeName(TSyntaxNodeType ATyp) { return kNodeTypeNames[ATyp]; }

std::u16string_view AttributeNameText(TAttributeName AName) { return kAttributeNames[AName]; }

std::u16string_view SyntaxNodeTypeXmlName(TSyntaxNodeType ATyp) { return kXmlNames[ATyp]; }

}  // namespace iw
