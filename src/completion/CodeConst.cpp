// Shared constants and the entry texts of the value records.
#include "completion/CodeConst.h"

namespace iw::completion {

// The length 118 repeats the header's declaration of PASCAL_CONST, and the two must agree for this
// definition to match it.
const std::array<std::string_view, 118> TConst::PASCAL_CONST = {
    "Absolute", "And", "Array", "As", "Asm", "Automated", "Begin", "Case", "Class", "Const",
    "Constructor", "Destructor", "Dispinterface", "Div", "Do", "Downto", "Else", "End", "Except",
    "Exports", "File", "Final", "Finalization", "Finally", "For", "Function", "Goto", "If",
    "Implementation", "In", "Inherited", "Initialization", "Inline", "Interface", "Is", "Label",
    "Library", "Mod", "Not", "Object", "Of", "On", "Or", "Operator", "Out", "Packed", "Private",
    "Procedure", "Program", "Property", "Protected", "Public", "Published", "Raise", "Record",
    "Repeat", "Resourcestring", "Sealed", "Set", "Shl", "Shr", "Static", "Strict", "String",
    "Then", "Threadvar", "To", "Try", "Type", "Unit", "Unsafe", "Until", "Uses", "Var", "While",
    "With", "Xor", "ABSTRACT", "ASSEMBLER", "AUTOMATED", "CDECL", "DELAYED", "DEPRECATED",
    "DISPID", "DYNAMIC", "EXPORT", "EXTERNAL", "FAR", "FORWARD", "MESSAGE", "NEAR", "OVERRIDE",
    "OVERLOAD", "PASCAL", "PLATFORM", "REGISTER", "REINTRODUCE", "RESIDENT", "SAFECALL", "STDCALL",
    "VARARGS", "VIRTUAL", "Contains", "Default", "Experimental", "Implements", "Index", "Local",
    "Name", "Nodefault", "Package", "Read", "Readonly", "Requires", "Resident", "Stored", "Write",
    "Writeonly"
};

std::string Trim(std::string_view AText) {
  // Bytes are compared as unsigned, so tabs, line ends and other control bytes count as blanks,
  // but UTF-8 bytes of 128 and above never do. An empty or all-blank text gives an empty string.
  size_t first = 0;
  size_t last = AText.size();
  while (first < last && static_cast<unsigned char>(AText[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(AText[last - 1]) <= ' ') --last;
  return std::string(AText.substr(first, last - first));
}

std::string_view ShownTypeText(std::string_view AType) {
  const size_t unnamed = AType.find(TConst::UNNAMED_RECORD);
  // Keeps the text up to and including "record" and drops the "@" and the name after it. In «array
  // of record@Cells» the marker is found at 9, so 9 + 7 - 1 = 15 characters remain: «array of
  // record».
  return unnamed == std::string_view::npos ? AType
                                           : AType.substr(0, unnamed + TConst::UNNAMED_RECORD.size() - 1);
}

// The indexed form needs both a leading «[» and a «]», or the plain form below is used. It leaves
// FValue out.
std::string TUnitItem::GetText() const {
  // An indexed property reads as declared: «Items^[I: Integer]: TKey; default».
  if (const size_t close = FIndex.find(']'); FIndex.starts_with('[') && close != std::string::npos)
    return Trim(FName + TConst::DELIMITER + FIndex.substr(0, close + 1) + ": " + FType +
                FIndex.substr(close + 1));
  // With an empty value the two blanks meet: «Count», "" and «Integer» give «Count^:  Integer».
  // With an empty type the trailing blank is trimmed away.
  std::string text;
  const std::string_view type = ShownTypeText(FType);
  text.reserve(FName.size() + FValue.size() + type.size() + 4);
  text += FName;
  text += TConst::DELIMITER;
  text += ": ";
  text += FValue;
  text += ' ';
  text += type;
  return Trim(text);
}

int TUnitItem::IndexCount() const {
  const size_t close = FIndex.find(']');
  if (!FIndex.starts_with('[') || close == std::string::npos) return 0;
  // One index per name: names are separated by "," within a group, groups by ";".
  int count = 1;
  // Only separators before the first «]» are counted. «[X, Y: Integer; Z: Byte]; default» gives 1
  // + 2 = 3, and the «; default» after the «]» adds nothing.
  for (size_t i = 1; i < close; ++i)
    if (FIndex[i] == ',' || FIndex[i] == ';') ++count;
  return count;
}

bool TUnitItem::IsDefaultProperty() const {
  // The index test keeps a text that merely ends in «]; default» without opening with «[» from
  // counting.
  return IndexCount() > 0 && FIndex.ends_with("]; default");
}

std::string TParameter::GetText() const {
  return FKind + " " + FName + ": " + FType;
}

TUnitItem TParameter::ToUnitItem() const {
  // The value stays empty, so the item's text is «A^:  Integer» with no literal between the colon
  // and the type.
  return TUnitItem{FName, FType, {}};
}

}  // namespace iw::completion
