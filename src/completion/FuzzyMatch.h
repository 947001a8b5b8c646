// Tolerant match used to filter completion entries by the partly typed name.
#pragma once

#include <string>
#include <string_view>

namespace iw::completion {

// True when B matches A within ALimit edits, both upper-cased first: a prefix
// test when A has at most ALimit characters (an empty A matches), else a
// Levenshtein distance over UTF-16 code units of at most ALimit. An empty B
// never matches. Texts are UTF-8.
bool FuzzyMatch(std::string_view A, std::string_view B, int ALimit);
bool FuzzyMatch(std::u16string_view A, std::u16string_view B, int ALimit);

// Upper-casing of one UTF-16 code unit for the match: ASCII, Latin-1, Latin
// Extended-A pairs, Greek and Cyrillic; other code units stay as they are.
char16_t UpperCaseChar(char16_t AChar);

}  // namespace iw::completion
