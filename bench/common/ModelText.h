// A unit model as text, for checks that two ways of making a model agree: its
// cache file's text, then the «with» blocks of every routine body (which the
// cache file does not keep), one line each.
#pragma once

#include <string>

#include "completion/CodeModel.h"
#include "completion/Serializer.h"

namespace iw::bench {

inline void AppendWiths(std::string& AOut, const completion::TUnit& AUnit);

inline void AppendWiths(std::string& AOut, const completion::TMethod& AMethod) {
  for (const completion::TWithBlock& block : AMethod.Withs()) {
    AOut += AMethod.Name();
    for (const int value : {block.FRange.FBegin.Y, block.FRange.FBegin.X, block.FRange.FEnd.Y, block.FRange.FEnd.X})
      AOut.append(" ").append(std::to_string(value));
    for (const std::string& expression : block.FExpressions) AOut.append(" ").append(expression);
    for (const completion::TUnitItem& local : block.FLocals) AOut.append(" ").append(local.GetText());
    AOut += "\n";
  }
  for (const auto& local : AMethod.Methods()) AppendWiths(AOut, *local);
  for (const auto& type : AMethod.Classes()) AppendWiths(AOut, *type);
}

inline void AppendWiths(std::string& AOut, const completion::TUnit& AUnit) {
  for (const auto& section : AUnit.Sections()) {
    for (const auto& body : section->MethodsDescription()) AppendWiths(AOut, *body);
    for (const auto& type : section->Classes()) AppendWiths(AOut, *type);
  }
}

inline std::string ModelText(const completion::TUnit& AUnit) {
  std::string text = completion::TSerializerJDO().Marshal(AUnit);
  AppendWiths(text, AUnit);
  return text;
}

}  // namespace iw::bench
