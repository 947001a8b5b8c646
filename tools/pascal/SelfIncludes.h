// Include handler for the fuzz targets: every include file name reads the fuzz input
// itself, so that the splice, its nesting and its limits see arbitrary text. With
// AMissSome, names whose length is a multiple of three are not found instead.
#pragma once

#include "pascal/IncludeHandler.h"

#include <cstdint>
#include <string>
#include <utility>

// The room for included text the fuzz targets give a parse: the room of a real
// parse (64 MiB) would let an input that includes itself run for seconds under
// the sanitizers before it is refused; a smaller one meets the same code.
constexpr std::int64_t CFuzzIncludeRoom = 2 * 1024 * 1024;

class TSelfIncludes : public iw::pascal::IIncludeHandler {
public:
  explicit TSelfIncludes(std::u16string AText, bool AMissSome = true)
      : FText(std::move(AText)), FMissSome(AMissSome) {}

  iw::pascal::TIncludeText ReadIncludeFile(const std::u16string& AFileName,
                                           const std::string&) override {
    if (FMissSome && AFileName.size() % 3 == 0)
      throw iw::pascal::EIncludeFileError("not found");
    return {FText, "self"};
  }

private:
  std::u16string FText;
  bool FMissSome;
};
