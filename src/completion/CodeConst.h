// Constants, enumerations and value records shared by the code-completion engine.
//
// Model strings are UTF-8 (std::string): the XML reader and the JSON cache both
// work in UTF-8, so no text is converted on the way from either into a model.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace iw::completion {

// Ordinals are stored in the unit cache file: keep the values in this order.
// "strict private" and "strict protected" come after the original values.
enum TSection : int {
  scPrivate, scProtected, scPublic, scPublished, scNone, scStrictPrivate, scStrictProtected
};
enum TUnitType : int { utUnit, utClass, utClassHelper, utRecord, utEnum, utPointer };
// Nearest first: a name declared in several kinds resolves to the first kind
// (TScopeTrie::FindNearest).
enum TVarType : int { vtLocal, vtParam, vtClass, vtUnit, vtGlobal };
enum TUsesType : int { utPas, utJson };

inline constexpr int SectionCount = scStrictProtected + 1;
inline constexpr int UnitTypeCount = utPointer + 1;

struct TConst {
  static constexpr char DELIMITER = '^';      // between the fields of a completion entry
  static constexpr char SPACE_REPLACE = '~';  // a blank while the list sits in the popup
  static constexpr char OPEN = '(';
  static constexpr char CLOSE = ')';
  static constexpr char TEMP = '?';
  static constexpr std::string_view AST_STRING_BUG = "string.string";
  static constexpr std::string_view AST_STRING_FIX = "string";
  // Appended to a type name to key that type's class helper.
  static constexpr std::string_view GUID_CLASS_HELPER = "{B27E58E2-635E-43EC-A515-2816E810056C}";
  // A record type written where it is used («FCircle: record … end») is a type
  // of the model all the same, beside what it types and named after it:
  // «record@FCircle». No Pascal name holds an "@", so it meets no other name,
  // and an item's type text shows it as "record" (ShownTypeText).
  static constexpr std::string_view UNNAMED_RECORD = "record@";
  // Words added once to the Pascal styler's completion list. Spelling and case
  // are part of the value ("RESIDENT" and "Resident" both occur).
  static const std::array<std::string_view, 118> PASCAL_CONST;
};

// Removes characters at or below the blank from both ends.
std::string Trim(std::string_view AText);

// A type text as a list shows it: an unnamed record's name, which stands last
// in the text («array of record@Cells»), as "record" («array of record»).
std::string_view ShownTypeText(std::string_view AType);

struct TUnitItem {
  std::string FName;
  std::string FType;   // declared type; return type of a routine; ancestor of a type
  std::string FValue;  // literal of a constant; S_UNIT_VALUE for a type
  // An indexed property's index list «[X, Y: Integer]», followed by
  // «; default» for the default property; empty for any other item.
  std::string FIndex = {};
  // A class property: the type itself has it.
  bool FClass = false;

  // «Count^:  Integer»: name, "^", ": ", value, " ", type, trimmed as a whole;
  // an indexed property «Items^[I: Integer]: TKey; default».
  std::string GetText() const;
  // The number of indexes an indexed property takes; 0 for any other item.
  int IndexCount() const;
  bool IsDefaultProperty() const;
};

struct TParameter {
  std::string FName;
  std::string FType;
  std::string FKind;  // "const", "var", "out" or empty

  // «const A: Integer»; without a modifier the text starts with a blank.
  std::string GetText() const;
  TUnitItem ToUnitItem() const;
};

// X is a column, Y a line, as the syntax-tree XML gives them (1-based);
// -1 for a missing attribute.
struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TStatements {
  TPoint FBegin;
  TPoint FEnd;
  bool operator==(const TStatements&) const = default;
};

// Engine records, shared by the lookup and the glue.
struct TVar {
  TVarType FType = vtLocal;
  TUnitItem FValue;
  // Where the unit that declares it stands in the scope of the code at the
  // caret (TCodeCompleteInfo::ScopeRankLocked): of two values of one kind,
  // the higher rank is the nearer. Not part of a value's identity.
  int FRank = 0;
};

struct TPrevList {
  bool FIsParams = false;
  std::vector<std::string> FList;
};

}  // namespace iw::completion
