// In-memory INI file; see IniFile.h.
#include "platform/IniFile.h"

#include "platform/TextFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

namespace iw {
namespace {

// Only space and tab count as blanks for trimming, so other whitespace such as a form feed stays
// part of a name or value.
constexpr std::string_view kBlanks = " \t";
// FromText strips this mark and sets FHasBom, and ToText writes it back first, so a file read with
// a mark is saved with one.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A text of only blanks gives an empty view rather than a view at npos.
std::string_view TrimLeft(std::string_view AText) {
  const size_t start = AText.find_first_not_of(kBlanks);
  return start == std::string_view::npos ? std::string_view() : AText.substr(start);
}

std::string_view Trim(std::string_view AText) {
  AText = TrimLeft(AText);
  const size_t end = AText.find_last_not_of(kBlanks);
  return end == std::string_view::npos ? std::string_view() : AText.substr(0, end + 1);
}

// Only bytes 'A' to 'Z' change ('A' + 32 is 'a'); bytes of 0x80 and up pass unchanged, so UTF-8
// letters never compare equal across case.
char LowerAscii(char AChar) {
  return AChar >= 'A' && AChar <= 'Z' ? static_cast<char>(AChar + 32) : AChar;
}

// Names compare ignoring the case of ASCII letters only; the folded form is the
// index key.
std::string Folded(std::string_view AName) {
  // For example, "Main" and "MAIN" both fold to "main", which is the key FSectionIndex and
  // TSection::Keys are looked up by.
  std::string folded(AName);
  for (char& c : folded) c = LowerAscii(c);
  return folded;
}

// Gives the same answer as comparing the two folded forms, without building strings; the erase
// paths use it for each element.
bool SameName(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    if (LowerAscii(A[i]) != LowerAscii(B[i])) return false;
  }
  return true;
}

// The line as an error message shows it: quoted, cut after 60 characters.
std::string Quote(std::string_view ALine) {
  ALine = Trim(ALine);
  // The cut counts bytes, not characters: a line of 80 bytes keeps its first 60 before the walk
  // back below.
  size_t length = std::min<size_t>(ALine.size(), 60);
  // While the byte at the cut is a continuation byte (10xxxxxx), the cut moves left. Example: a
  // 2-byte character at bytes 59 and 60 makes byte 60 a continuation byte, so length drops to 59
  // and the whole character is left out.
  while (length < ALine.size() && (static_cast<unsigned char>(ALine[length]) & 0xC0) == 0x80) {
    --length;  // never cut a UTF-8 sequence
  }
  std::string result(1, '"');
  result.append(ALine.substr(0, length));
  if (length < ALine.size()) result += "...";
  result += '"';
  return result;
}

[[noreturn]] void Fail(int ALineNo, const std::string& AMessage) {
  // The line number goes both into the message and into the exception, so LoadFromFile can add the
  // file name and keep the number.
  throw EIniFileError("line " + std::to_string(ALineNo) + ": " + AMessage, ALineNo);
}

bool HasLineBreakOrNul(std::string_view AText) {
  // The view is built with length 3 so that the NUL byte is one of the bytes searched for; a plain
  // literal would end before it.
  return AText.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A line break would split the line when the file is read back, a NUL makes FromText fail the
// whole load, and bytes that are not UTF-8 would be skipped when read, so none of these may be
// written.
void CheckWritable(std::string_view AText, const char* AWhat) {
  if (HasLineBreakOrNul(AText)) {
    throw EIniFileError(std::string("The ") + AWhat + " " + Quote(AText) + " holds a line break or NUL");
  }
  if (!IsValidUtf8(AText)) throw EIniFileError(std::string("The ") + AWhat + " is not UTF-8 text");
}

void CheckSectionName(std::string_view AName) {
  if (AName.empty()) throw EIniFileError("A section name must not be empty");
  CheckWritable(AName, "section name");
}

void CheckKeyName(std::string_view AName) {
  if (AName.empty()) throw EIniFileError("A key name must not be empty");
  CheckWritable(AName, "key name");
  // On reading, a '=' would end the name at the first one, a leading '[' would make a section
  // header and a leading ';' or '#' a comment, so such a key could not be read back under its
  // name.
  if (AName.find('=') != std::string_view::npos || AName[0] == '[' || AName[0] == ';' || AName[0] == '#') {
    throw EIniFileError("The key name " + Quote(AName) + " cannot stand in an INI file");
  }
}

}  // namespace

// --- Text form --------------------------------------------------------------

TIniFile TIniFile::FromText(std::string_view AText) {
  TIniFile ini;
  // Owns the converted text that AText points into after a UTF-16 mark, so it must live until
  // parsing ends.
  std::string converted;
  if (AText.substr(0, 3) == kUtf8Bom) {
    ini.FHasBom = true;
    AText.remove_prefix(3);
  } else if (AText.substr(0, 2) == "\xFF\xFE" || AText.substr(0, 2) == "\xFE\xFF") {
    converted = Utf16ToUtf8(DecodeText(AText).Text);  // written back as UTF-8 with a mark
    ini.FHasBom = true;
    AText = converted;
  }
  // Only the first line break decides FLineBreak, which ToText then uses for every line.
  bool breakSeen = false;
  // npos means no section has been seen yet: comments and skipped lines go to FPreamble.
  size_t current = std::string_view::npos;
  int lineNo = 0;
  size_t pos = 0;
  while (pos < AText.size()) {
    // A lone "\r", a lone "\n" and "\r\n" each end a line; "\n\r" counts as two breaks, with an
    // empty line between them.
    const size_t end = AText.find_first_of("\r\n", pos);
    const std::string_view line = AText.substr(pos, end == std::string_view::npos ? end : end - pos);
    ++lineNo;
    // A NUL fails the whole load instead of skipping the line like other bad lines.
    if (line.find('\0') != std::string_view::npos) Fail(lineNo, "the text holds a NUL byte");
    if (IsValidUtf8(line)) {
      ini.ParseLine(line, lineNo, current);
    } else {
      ini.SkipLine(line, lineNo, current, "the line is not UTF-8 text");
    }
    // Text that ends with a break stops at the loop test, since pos then equals the size, so no
    // empty last line is counted.
    if (end == std::string_view::npos) break;
    // Near the end of the text compare sees fewer than two bytes, so a final lone "\r" counts as a
    // break of length 1.
    const size_t breakLength = AText.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    if (!breakSeen) {
      ini.FLineBreak = std::string(AText.substr(end, breakLength));
      breakSeen = true;
    }
    pos = end + breakLength;
  }
  return ini;
}

// Before the first section the line goes to FPreamble; inside one it becomes an entry without a
// name, which ToText writes as its bare text.
void TIniFile::SkipLine(std::string_view ALine, int ALineNo, size_t ACurrent, const std::string& AWhy) {
  // Kept byte for byte, so writing the file back changes nothing of it.
  const std::string text(ALine);
  if (ACurrent == std::string_view::npos) {
    FPreamble.push_back(text);
  } else {
    FSections[ACurrent].AddEntry({std::string(), text});
  }
  FSkipped.push_back({ALineNo, "line " + std::to_string(ALineNo) + ": " + AWhy});
}

void TIniFile::ParseLine(std::string_view ALine, int ALineNo, size_t& ACurrent) {
  const std::string_view text = TrimLeft(ALine);  // indentation is not part of a name
  const std::string_view trimmed = Trim(ALine);
  if (trimmed.empty()) return;
  // Comments are kept trimmed at both ends, so their indentation and trailing blanks are lost when
  // the file is written back.
  if (text[0] == ';' || text[0] == '#') {
    if (ACurrent == std::string_view::npos) {
      FPreamble.emplace_back(trimmed);
    } else {
      FSections[ACurrent].AddEntry({std::string(), std::string(trimmed)});
    }
    return;
  }
  if (text[0] == '[') {
    // Trailing blanks were already trimmed, so "[a]  " is a header, but "[a] ; note" ends in 'e'
    // and is skipped.
    if (trimmed.back() != ']') {
      return SkipLine(ALine, ALineNo, ACurrent, Quote(ALine) + " is a section header without \"]\"");
    }
    // Blanks inside the brackets are trimmed too: "[ Main ]" names the section "Main".
    const std::string_view name = Trim(trimmed.substr(1, trimmed.size() - 2));
    if (name.empty()) {
      return SkipLine(ALine, ALineNo, ACurrent, Quote(ALine) + " is a section header without a name");
    }
    // A repeated header adds to the first one.
    if (const auto it = FSectionIndex.find(Folded(name)); it != FSectionIndex.end()) {
      // The section keeps the first header's spelling, and later entries are appended after the
      // first section's entries, so ToText writes them all under one header.
      ACurrent = it->second;
      return;
    }
    AddSection(name);
    ACurrent = FSections.size() - 1;
    return;
  }
  // Only the first '=' splits: "a=b=c" is key "a" with value "b=c".
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) {
    return SkipLine(ALine, ALineNo, ACurrent, Quote(ALine) + " is neither a section header, a key nor a comment");
  }
  const std::string_view name = Trim(text.substr(0, eq));
  if (name.empty()) return SkipLine(ALine, ALineNo, ACurrent, Quote(ALine) + " is a key without a name");
  if (ACurrent == std::string_view::npos) {
    return SkipLine(ALine, ALineNo, ACurrent, "the key " + Quote(name) + " stands before the first section");
  }
  // Only the key is trimmed; the value keeps every byte after '=', so "k = v " gives key "k" and
  // value " v ".
  FSections[ACurrent].AddEntry({std::string(name), std::string(text.substr(eq + 1))});
}

std::string TIniFile::ToText() const {
  std::string out;
  if (FHasBom) out += kUtf8Bom;
  for (const std::string& line : FPreamble) out.append(line).append(FLineBreak);
  for (size_t i = 0; i < FSections.size(); ++i) {
    // Exactly one empty line goes before each header except the first one of a file without
    // preamble; the file's own empty lines are dropped by ParseLine and not kept.
    if (i > 0 || !FPreamble.empty()) out += FLineBreak;
    out.append("[").append(FSections[i].Name).append("]").append(FLineBreak);
    for (const TEntry& entry : FSections[i].Entries) {
      // Entries without a name (comments, skipped lines) are written as their text alone; every
      // line, the last included, ends with FLineBreak.
      if (!entry.Name.empty()) out.append(entry.Name).append("=");
      out.append(entry.Value).append(FLineBreak);
    }
  }
  return out;
}

TIniFile TIniFile::LoadFromFile(const std::string& AFileName) {
  std::error_code error;
  // Only a missing file gives an empty TIniFile; any other status, even a failed one, falls
  // through to ReadFileBytes, which reports the error.
  if (std::filesystem::status(AFileName, error).type() == std::filesystem::file_type::not_found) {
    return TIniFile();
  }
  const std::string bytes = ReadFileBytes(AFileName);
  try {
    return FromText(bytes);
  } catch (const EIniFileError& e) {
    // The file name is put in front of the message, and the line number is carried over.
    throw EIniFileError("\"" + AFileName + "\", " + e.what(), e.Line);
  }
}

void TIniFile::SaveToFile(const std::string& AFileName) const {
  WriteFileBytes(AFileName, ToText());
}

// --- Lookup -----------------------------------------------------------------

void TIniFile::TSection::AddEntry(TEntry AEntry) {
  // try_emplace leaves an existing key unchanged, so for repeated keys the index keeps pointing at
  // the first.
  if (!AEntry.Name.empty()) Keys.try_emplace(Folded(AEntry.Name), Entries.size());
  Entries.push_back(std::move(AEntry));
}

// Needed after entries are erased, since every later entry then has a lower position than Keys
// holds.
void TIniFile::TSection::Reindex() {
  Keys.clear();
  for (size_t i = 0; i < Entries.size(); ++i) {
    if (!Entries[i].Name.empty()) Keys.try_emplace(Folded(Entries[i].Name), i);
  }
}

TIniFile::TSection& TIniFile::AddSection(std::string_view AName) {
  // emplace does not replace an existing key; both callers add a section only after finding none
  // of that name.
  FSectionIndex.emplace(Folded(AName), FSections.size());
  FSections.push_back({std::string(AName), {}, {}});
  return FSections.back();
}

void TIniFile::ReindexSections() {
  FSectionIndex.clear();
  // Should two sections fold to the same name, the first one is the one found.
  for (size_t i = 0; i < FSections.size(); ++i) FSectionIndex.try_emplace(Folded(FSections[i].Name), i);
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view ASection) const {
  // The name is trimmed and folded, so " MAIN " finds the section "main".
  const auto it = FSectionIndex.find(Folded(Trim(ASection)));
  return it == FSectionIndex.end() ? nullptr : &FSections[it->second];
}

TIniFile::TSection* TIniFile::FindSection(std::string_view ASection) {
  // The non-const overload reuses the const lookup; the cast is sound because *this is not const
  // here.
  return const_cast<TSection*>(std::as_const(*this).FindSection(ASection));
}

const TIniFile::TEntry* TIniFile::FindEntry(std::string_view ASection, std::string_view AKey) const {
  const TSection* section = FindSection(ASection);
  AKey = Trim(AKey);
  if (section == nullptr || AKey.empty()) return nullptr;
  const auto it = section->Keys.find(Folded(AKey));  // the first of repeated keys counts
  return it == section->Keys.end() ? nullptr : &section->Entries[it->second];
}

bool TIniFile::SectionExists(std::string_view ASection) const {
  return FindSection(ASection) != nullptr;
}

bool TIniFile::ValueExists(std::string_view ASection, std::string_view AKey) const {
  return FindEntry(ASection, AKey) != nullptr;
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const TSection& section : FSections) names.push_back(section.Name);
  return names;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view ASection) const {
  std::vector<std::string> names;
  const TSection* section = FindSection(ASection);
  if (section == nullptr) return names;
  for (size_t i = 0; i < section->Entries.size(); ++i) {
    const std::string& name = section->Entries[i].Name;
    // Only the position Keys holds is listed, so a repeated key appears once; at() finds each
    // named entry, since Keys holds every folded name.
    if (!name.empty() && section->Keys.at(Folded(name)) == i) names.push_back(name);
  }
  return names;
}

// --- Reading values ---------------------------------------------------------

bool TIniFile::TryParseInteger(std::string_view AText, int32_t& AValue) {
  AText = Trim(AText);
  bool negative = false;
  if (!AText.empty() && (AText[0] == '-' || AText[0] == '+')) {
    negative = AText[0] == '-';
    AText.remove_prefix(1);
  }
  int base = 10;
  // from_chars takes no "$" or "0x" prefix itself, so the prefix is removed here and only the base
  // is kept.
  if (AText.substr(0, 1) == "$") {
    base = 16, AText.remove_prefix(1);
  } else if (AText.substr(0, 2) == "0x" || AText.substr(0, 2) == "0X") {
    base = 16, AText.remove_prefix(2);
  }
  // A second sign, as in "--5" or "0x+5", is refused, as is a prefix with no digits such as "$".
  if (AText.empty() || AText[0] == '-' || AText[0] == '+') return false;
  uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(AText.data(), AText.data() + AText.size(), magnitude, base);
  if (error != std::errc() || end != AText.data() + AText.size()) return false;
  int64_t value;
  if (base == 16) {
    // Up to eight digits, the top bit being the sign: "$FF000000" is -16777216.
    if (magnitude > 0xFFFFFFFFu) return false;
    value = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
  } else {
    // One above the maximum is allowed so that "-2147483648" parses; "2147483648" without the sign
    // fails the range check below.
    if (magnitude > uint64_t(std::numeric_limits<int32_t>::max()) + 1) return false;
    value = static_cast<int64_t>(magnitude);
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return false;
  AValue = static_cast<int32_t>(value);
  return true;
}

bool TIniFile::TryParseFloat(std::string_view AText, double& AValue) {
  std::string text(Trim(AText));
  if (!text.empty() && text[0] == '+') text.erase(0, 1);  // from_chars takes "-" only
  // After one '+' is removed, a second one ("++1") is still refused here.
  if (text.empty() || text[0] == '+') return false;
  // A decimal comma, as files written under some locales have it.
  if (text.find('.') == std::string::npos) {
    const size_t comma = text.find(',');
    if (comma != std::string::npos) text[comma] = '.';
  }
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // isfinite refuses "inf" and "nan", which from_chars would otherwise accept.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return false;
  AValue = value;
  return true;
}

std::string TIniFile::ReadString(std::string_view ASection, std::string_view AKey,
                                 std::string_view ADefault) const {
  const TEntry* entry = FindEntry(ASection, AKey);
  // The default is given only when the key is missing; a key with an empty value gives "".
  return std::string(entry != nullptr ? std::string_view(entry->Value) : ADefault);
}

int32_t TIniFile::ReadInteger(std::string_view ASection, std::string_view AKey, int32_t ADefault) const {
  const TEntry* entry = FindEntry(ASection, AKey);
  int32_t value;
  // A value that does not parse, such as "abc", also gives the default.
  return entry != nullptr && TryParseInteger(entry->Value, value) ? value : ADefault;
}

bool TIniFile::ReadBool(std::string_view ASection, std::string_view AKey, bool ADefault) const {
  // Any integer other than 0 is true; "true" is no integer and so gives the default.
  return ReadInteger(ASection, AKey, ADefault ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(std::string_view ASection, std::string_view AKey, double ADefault) const {
  const TEntry* entry = FindEntry(ASection, AKey);
  double value;
  return entry != nullptr && TryParseFloat(entry->Value, value) ? value : ADefault;
}

uint32_t TIniFile::ReadColor(std::string_view ASection, std::string_view AKey, uint32_t ADefault) const {
  // The casts round-trip: a default of 0xFF000000 goes in as -16777216 and comes back as
  // 0xFF000000, and the signed decimal that WriteColor writes reads back the same way.
  return static_cast<uint32_t>(ReadInteger(ASection, AKey, static_cast<int32_t>(ADefault)));
}

// --- Changing values --------------------------------------------------------

void TIniFile::WriteString(std::string_view ASection, std::string_view AKey, std::string_view AValue) {
  // Trimming comes before the checks, so a name of only blanks is refused as empty.
  ASection = Trim(ASection);
  AKey = Trim(AKey);
  CheckSectionName(ASection);
  CheckKeyName(AKey);
  CheckWritable(AValue, "value");
  TSection* section = FindSection(ASection);
  if (section == nullptr) section = &AddSection(ASection);
  const auto it = section->Keys.find(Folded(AKey));
  if (it == section->Keys.end()) {
    section->AddEntry({std::string(AKey), std::string(AValue)});
    return;
  }
  // The first stays in its place with the new value; repeats of it would be written
  // too, with their stale values, and read back by readers that take the last one.
  const size_t first = it->second;
  // The loop runs from the last entry down to just after the first, so an erase never moves an
  // entry not yet looked at.
  section->Entries[first].Value = std::string(AValue);
  const size_t before = section->Entries.size();
  for (size_t i = section->Entries.size(); i-- > first + 1;) {
    if (SameName(section->Entries[i].Name, AKey)) section->Entries.erase(section->Entries.begin() + i);
  }
  // The index is rebuilt only when repeats were erased, as erasing moves the later entries.
  if (section->Entries.size() != before) section->Reindex();
}

void TIniFile::WriteInteger(std::string_view ASection, std::string_view AKey, int32_t AValue) {
  WriteString(ASection, AKey, std::to_string(AValue));
}

void TIniFile::WriteBool(std::string_view ASection, std::string_view AKey, bool AValue) {
  WriteString(ASection, AKey, AValue ? "1" : "0");
}

void TIniFile::WriteFloat(std::string_view ASection, std::string_view AKey, double AValue) {
  char buffer[64];
  // to_chars writes the shortest text that reads back as the same double, e.g. 0.1 as "0.1", and
  // that text fits in the buffer.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, AValue);
  WriteString(ASection, AKey, std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

void TIniFile::WriteColor(std::string_view ASection, std::string_view AKey, uint32_t AValue) {
  // The colour is written as a signed decimal, e.g. 0xFF000000 as "-16777216".
  WriteInteger(ASection, AKey, static_cast<int32_t>(AValue));
}

void TIniFile::EraseSection(std::string_view ASection) {
  ASection = Trim(ASection);
  // Every section of that name is erased, not just the first, and the section index is rebuilt
  // because positions have shifted.
  if (std::erase_if(FSections, [&](const TSection& s) { return SameName(s.Name, ASection); }) > 0) {
    ReindexSections();
  }
}

void TIniFile::DeleteKey(std::string_view ASection, std::string_view AKey) {
  TSection* section = FindSection(ASection);
  AKey = Trim(AKey);
  if (section == nullptr || AKey.empty()) return;
  // Every repeat of the key is erased, not only the one that lookups find.
  if (std::erase_if(section->Entries, [&](const TEntry& e) { return SameName(e.Name, AKey); }) > 0) {
    section->Reindex();
  }
}

void TIniFile::Clear() {
  // FHasBom and FLineBreak are kept, so a cleared file written again keeps its byte order mark and
  // line breaks.
  FPreamble.clear();
  FSections.clear();
  FSectionIndex.clear();
  FSkipped.clear();
}

}  // namespace iw
