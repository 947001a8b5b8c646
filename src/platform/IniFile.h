// An INI file held in memory: read whole, changed in memory, written whole.
//
// Text form:
//   [Section]          a section; later "[Section]" headers with the same name add to the first
//   Key=Value          a key of the section above; the value is raw, everything after the first "="
//   ; note  or  # note a comment line, kept in place
//   (blank lines)      ignored; one blank line is written between sections
// Sections and keys keep their order. Section and key names are trimmed of blanks and
// compare ignoring the case of ASCII letters; other characters compare exactly. Values
// are neither trimmed, quoted nor escaped, so a written value reads back as it was.
// The text is UTF-8 (a byte-order mark is kept; UTF-16 with a mark is read too) and is
// written with the line break it was read with (LF for a new file).
//
// A line that is none of the above (no "=", a header without "]" or without a name, a
// key without a name or before the first section, bytes that are not UTF-8) is
// skipped, as every INI reader does: the rest of the file is taken, the line is listed
// in SkippedLines() and written back where it stood, so a hand-edited file loses
// nothing. Only text holding a NUL byte is no INI text at all.
//
// Value forms: integers in decimal, read also as hexadecimal ("$FF", "0xFF"); Booleans
// written 1/0 and read as integers, non-zero being true; colours as the signed 32-bit
// value of their ARGB number (0xFF000000 is written "-16777216"). Reading a key that is
// missing or whose value is not a number of the asked kind gives the caller's default.
//
// A key stands once in its section: writing it replaces the first of repeated keys
// (as a hand-edited file or a skipped header may hold them) and drops the others.
//
// All strings are UTF-8. Sections and keys are found through hash indexes, so a file
// of 100,000 sections loads and saves in linear time.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace iw {

// Text that is not an INI file, or a name or value that cannot be written as one.
class EIniFileError : public std::runtime_error {
 public:
  explicit EIniFileError(const std::string& AMessage, int ALine = 0)
      : std::runtime_error(AMessage), Line(ALine) {}
  int Line;  // 1-based line of the fault in the text read; 0 when no line is at fault
};

class TIniFile {
 public:
  // A line of the text read that was skipped; Message reads "line N: <why>".
  struct TSkippedLine {
    int Line = 0;  // 1-based
    std::string Message;
  };

  // Parses INI text; bad lines are skipped (SkippedLines). Throws EIniFileError
  // naming the line for text that holds a NUL byte.
  static TIniFile FromText(std::string_view AText);
  std::string ToText() const;

  // A missing file reads as empty. Throws EFileError when the file cannot be read and
  // EIniFileError (with the file name in front) when it is not INI text at all.
  static TIniFile LoadFromFile(const std::string& AFileName);
  // Writes the whole text at once (WriteFileBytes); throws EFileError.
  void SaveToFile(const std::string& AFileName) const;

  std::string ReadString(std::string_view ASection, std::string_view AKey, std::string_view ADefault) const;
  int32_t ReadInteger(std::string_view ASection, std::string_view AKey, int32_t ADefault) const;
  bool ReadBool(std::string_view ASection, std::string_view AKey, bool ADefault) const;
  double ReadFloat(std::string_view ASection, std::string_view AKey, double ADefault) const;
  // A 32-bit ARGB colour stored as a signed integer.
  uint32_t ReadColor(std::string_view ASection, std::string_view AKey, uint32_t ADefault) const;

  // Adds the section and the key when they are missing, else replaces the value in place.
  // Throws EIniFileError for an empty name, a key name holding "=" or starting with "[",
  // ";" or "#", a value holding a line break or NUL, or text that is not UTF-8.
  void WriteString(std::string_view ASection, std::string_view AKey, std::string_view AValue);
  void WriteInteger(std::string_view ASection, std::string_view AKey, int32_t AValue);
  void WriteBool(std::string_view ASection, std::string_view AKey, bool AValue);
  // Shortest decimal text that reads back as the same double, with "." as separator.
  void WriteFloat(std::string_view ASection, std::string_view AKey, double AValue);
  void WriteColor(std::string_view ASection, std::string_view AKey, uint32_t AValue);

  // The lines the last FromText skipped, in text order.
  const std::vector<TSkippedLine>& SkippedLines() const { return FSkipped; }

  bool SectionExists(std::string_view ASection) const;
  bool ValueExists(std::string_view ASection, std::string_view AKey) const;
  std::vector<std::string> ReadSections() const;
  // Key names of the section in file order, each once.
  std::vector<std::string> ReadSection(std::string_view ASection) const;
  void EraseSection(std::string_view ASection);
  void DeleteKey(std::string_view ASection, std::string_view AKey);
  void Clear();

  // The number forms of the readers above (blanks around the number allowed);
  // false when the text is not such a number.
  static bool TryParseInteger(std::string_view AText, int32_t& AValue);
  static bool TryParseFloat(std::string_view AText, double& AValue);

 private:
  struct TEntry {
    std::string Name;   // empty for a comment or skipped line
    std::string Value;  // the value, or the comment or skipped line's text
  };
  // Names folded to lower-case ASCII letters: the key of an index.
  using TIndex = std::unordered_map<std::string, size_t>;
  struct TSection {
    std::string Name;
    std::vector<TEntry> Entries;
    TIndex Keys;  // folded key name -> index of its first entry
    void AddEntry(TEntry AEntry);
    void Reindex();
  };

  const TSection* FindSection(std::string_view ASection) const;
  TSection* FindSection(std::string_view ASection);
  TSection& AddSection(std::string_view AName);
  void ReindexSections();
  const TEntry* FindEntry(std::string_view ASection, std::string_view AKey) const;
  // ACurrent: index of the section that takes key lines; npos before the first header.
  void ParseLine(std::string_view ALine, int ALineNo, size_t& ACurrent);
  // Keeps a bad line where it stood and lists it.
  void SkipLine(std::string_view ALine, int ALineNo, size_t ACurrent, const std::string& AWhy);

  std::vector<std::string> FPreamble;  // comment and skipped lines before the first section
  std::vector<TSection> FSections;
  TIndex FSectionIndex;  // folded section name -> index in FSections
  bool FHasBom = false;
  std::string FLineBreak = "\n";
  std::vector<TSkippedLine> FSkipped;
};

}  // namespace iw
