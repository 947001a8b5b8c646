// The interface part of a unit's source: what another unit's code can see of
// it, and all that a used unit's model needs.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace iw::pascal {
class IIncludeHandler;
}  // namespace iw::pascal

namespace iw::completion {

// How a text's directives are read: as its parse reads them, so that a scan
// and the parse take the same conditional branches.
struct TDirectiveContext {
  std::u16string Define;  // the platform define the parse gets; the compiler's own come with it
  std::u16string Mode;    // the {$mode} of a text without one; empty: the parser's own
  std::shared_ptr<pascal::IIncludeHandler> Includes;  // null: {$I} passed over
};

// AText up to its "implementation" word, followed by an empty implementation
// part ("implementation end."), so that the parser reads the declarations
// other units see and not the routine bodies. The text is read as its parse
// reads it (AContext): the word counts where the parse would meet it, not in
// comments, strings, switched-off code or included files; AText is returned
// whole when there is no such word. Lines and columns before the cut are
// those of AText.
std::u16string InterfacePart(std::u16string_view AText, const TDirectiveContext& AContext = {});
// The same, made of AText itself (no copy of the text).
void CutToInterfacePart(std::u16string& AText, const TDirectiveContext& AContext = {});

// The unit names of AText's uses clauses, in order, each as written («Acme.Text»),
// read by the parser's lexer alone, with the defines and the directives of
// AContext: a name in a switched-off branch is not one, and an «in 'file'»
// part is passed over. The loader acts on them before the parse is done (or
// when the text does not parse); the parsed model's uses list decides what
// is in scope.
std::vector<std::string> UsesNames(std::u16string_view AText, const TDirectiveContext& AContext = {});

// The unit's name as its heading writes it («unit Acme.Text;»), read by the
// lexer alone; empty when the text does not begin with a unit heading.
std::string UnitHeadingName(std::u16string_view AText, const TDirectiveContext& AContext = {});

}  // namespace iw::completion
