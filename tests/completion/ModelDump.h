// Compact text dump of a unit model for the completion tests: every field
// that reaches a completion entry, one line per model, section, routine and
// local, nested models indented.
#pragma once

#include <string>

#include "completion/CodeModel.h"

namespace iw::completion::test {

// Pos prints a statement range row first, as "beginY:beginX-endY:endX"; the body spanning {1,14}
// to {4,16} in ParsedUnitTest prints as "14:1-16:4", so a dump shows where each routine's
// statements lie.
inline std::string Pos(const TStatements& S) {
  return std::to_string(S.FBegin.Y) + ":" + std::to_string(S.FBegin.X) + "-" +
         std::to_string(S.FEnd.Y) + ":" + std::to_string(S.FEnd.X);
}

// DumpMethod and DumpUnit call each other, because a routine can hold nested types and a unit's
// sections hold routines, so one of them must be declared before both are defined.
inline void DumpUnit(std::string& AOut, const TUnit& AUnit, const std::string& APad);

// Each nesting level adds two spaces to APad, so a line's indentation shows how deep it sits. A
// routine's constants and variables come first, then its local routines, then its local types.
inline void DumpMethod(std::string& AOut, const TMethod& AMethod, const std::string& APad) {
  // " class" is appended only for class methods, so two routines that differ only in that flag
  // still dump differently.
  AOut += APad + "method " + AMethod.Text() + " kind=" + AMethod.Kind() +
          (AMethod.IsClass() ? " class" : "") + " @" + Pos(AMethod.Statements()) + "\n";
  for (const TUnitItem& item : AMethod.Consts()) AOut += APad + "  const " + item.GetText() + "\n";
  for (const TUnitItem& item : AMethod.Variables()) AOut += APad + "  var " + item.GetText() + "\n";
  for (const auto& local : AMethod.Methods()) DumpMethod(AOut, *local, APad + "  ");
  for (const auto& type : AMethod.Classes()) DumpUnit(AOut, *type, APad + "  ");
}

inline void DumpUnit(std::string& AOut, const TUnit& AUnit, const std::string& APad) {
  // The "key=" field uses GetClassName rather than Text, so two units that print the same text but
  // have different lookup keys still differ in the dump.
  AOut += APad + "unit " + AUnit.Text() + " kind=" + std::to_string(AUnit.UnitType()) +
          " key=" + AUnit.GetClassName();
  if (!AUnit.UsesList().empty()) {
    AOut += " uses=";
    for (const std::string& name : AUnit.UsesList()) AOut += name + ",";
  }
  // The order field is written only when the clauses' own order differs from UsesList. A unit
  // whose clauses were already in list order dumps without it, but a change in either list changes
  // the line.
  if (AUnit.UsesOrder() != AUnit.UsesList()) {
    AOut += " order=";
    for (const std::string& name : AUnit.UsesOrder()) AOut += name + ",";
  }
  if (!AUnit.Identifiers().empty()) {
    AOut += " ids=";
    for (const std::string& name : AUnit.Identifiers()) AOut += name + ",";
  }
  AOut += "\n";
  for (const auto& section : AUnit.Sections()) {
    AOut += APad + " section " + std::to_string(section->Section()) + "\n";
    // Entries come as ToList(false) builds them for completion, one per line, so any change in a
    // listed entry shows as a text difference.
    for (const std::string& entry : section->ToList(false)) AOut += APad + "  " + entry + "\n";
    for (const auto& method : section->Methods()) DumpMethod(AOut, *method, APad + "  ");
    // Bodies get "body " inside their pad, and DumpMethod passes that pad on, so a body's locals
    // and nested types also carry "body ". This keeps them apart from the declarations dumped just
    // above.
    for (const auto& body : section->MethodsDescription()) DumpMethod(AOut, *body, APad + "  body ");
    for (const auto& type : section->Classes()) DumpUnit(AOut, *type, APad + "  ");
  }
}

// Tests compare two dumps as strings, so any field that reaches a completion entry and differs
// shows up in the failure diff.
inline std::string Dump(const TUnit& AUnit) {
  std::string out;
  DumpUnit(out, AUnit, "");
  return out;
}

}  // namespace iw::completion::test
