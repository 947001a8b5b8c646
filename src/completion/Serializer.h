// The unit cache file: one compact JSON object per unit model.
//
// Keys are written in a fixed order and an array key only when the array has
// elements; every other key is always written. Reading is strict about what a
// file may contain: a wrong JSON type, an enumeration ordinal out of range, a
// unit name that is not safe as a file name, or nesting deeper than
// MaxModelNesting make the whole file unreadable, never a partial model.
//
// A cache file starts with "FVersion", the format it was written in: a file
// without it or with another version (written by another build, whose loader
// may have left out declarations this one keeps) is unreadable, so its unit is
// parsed again and the file rewritten. Marshal's text carries no version.
//
// A file written from a parsed source ends with "FSource", the stamp of that
// source (file name, size, last-write time, and "FIncludes" with those of the
// files it included, when there are any); the loader uses the file only while
// the source found now and every included file have the same stamp.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "completion/CodeModel.h"
#include "completion/SerializerUtils.h"

namespace iw::completion {

// A cache text that does not describe a unit model; the message says why.
class EUnitCacheError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TSerializer {
 public:
  virtual ~TSerializer() = default;

  // The model as the back end's text.
  virtual std::string Marshal(const TUnit& AValue) const = 0;
  // Marshals (with the source's stamp when given) and writes AFileName + "." +
  // extension; returns the text. Throws EUnitCacheError for a unit name that
  // cannot name a file and iw::EFileError when the file or its folder cannot be written.
  virtual std::string MarshalToFile(const TUnit& AValue, const std::string& AFileName,
                                    const TSourceStamp* ASource = nullptr) const = 0;
  // nullptr when the file cannot be read or does not hold a valid model (the
  // caller then treats the unit as not cached); AError, when given, gets why.
  // ASource, when given, gets the stored source stamp (empty without one).
  virtual std::unique_ptr<TUnit> UnMarshalFromFile(const std::string& AFileName,
                                                   std::string* AError = nullptr,
                                                   TSourceStamp* ASource = nullptr) const = 0;
  // Throws EUnitCacheError for text that is not a valid unit object.
  virtual std::unique_ptr<TUnit> UnMarshal(std::string_view AValue) const = 0;
  // The file mask of the back end («*.JDO»).
  virtual std::string SEARCH_PATTERN() const = 0;
};

class TSerializerJDO final : public TSerializer {
 public:
  static constexpr std::string_view EXTENSION = "JDO";
  // Raise it whenever the model or the loader changes what a file would hold.
  // 1 (files without "FVersion"): before class constants, class variables,
  // nested types and the index and class marks of properties were kept.
  // 2: sources read with the old fixed defines and {$IF} rule, and before an
  // unnamed pointer type was kept as written («^TR»).
  // 3: before the uses clauses' own order was kept ("FUsesOrder").
  // 4: before a record type written without a name was kept as a type of its
  // own, and while a method resolution clause was kept as a routine.
  static constexpr int FORMAT_VERSION = 5;

  std::string Marshal(const TUnit& AValue) const override;
  std::string MarshalToFile(const TUnit& AValue, const std::string& AFileName,
                            const TSourceStamp* ASource = nullptr) const override;
  std::unique_ptr<TUnit> UnMarshalFromFile(const std::string& AFileName,
                                           std::string* AError = nullptr,
                                           TSourceStamp* ASource = nullptr) const override;
  std::unique_ptr<TUnit> UnMarshal(std::string_view AValue) const override;
  std::string SEARCH_PATTERN() const override;
};

}  // namespace iw::completion
