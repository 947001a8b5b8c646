// The interface part of a unit's source: what another unit's code can see of
// it, and all that a used unit's model needs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace iw::completion {

// AText up to its "implementation" word, followed by an empty implementation
// part ("implementation end."), so that the parser reads the declarations
// other units see and not the routine bodies. The word counts only outside
// comments, directives and strings and outside every conditional block
// ({$IF...} .. {$ENDIF}/{$IFEND}); AText is returned whole when there is no
// such word. Lines and columns before the cut are those of AText.
std::u16string InterfacePart(std::u16string_view AText);
// The same, made of AText itself (no copy of the text).
void CutToInterfacePart(std::u16string& AText);

// The unit names of AText's uses clauses, in order, each as written («Acme.Text»),
// read by a scan of the text alone: every conditional branch counts, and an
// «in 'file'» part is passed over. A guess that the loader can act on before
// the parse is done; the parsed model's uses list decides what is in scope.
std::vector<std::string> UsesNames(std::u16string_view AText);

// The unit's name as its heading writes it («unit Acme.Text;»), read by a scan
// of the text alone; empty when the text does not begin with a unit heading.
std::string UnitHeadingName(std::u16string_view AText);

}  // namespace iw::completion
