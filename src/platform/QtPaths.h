// Helpers that need Qt: the product folder, QString forms of the shared path
// helpers, and text turned into QStrings as it stands.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace iw {

// Documents/Inkweaver/ (with the trailing delimiter). Does not create it.
QString ProductFolder();

// The one comparison of file names (Paths.h) for QStrings; neither name is copied.
bool SameFileName(const QString& A, const QString& B);
// The form of a file name that keys it in a hash or a map: names that
// SameFileName holds for one file share it. Names compare case-sensitively, so it
// is the name itself (keep the two in step).
inline const QString& FileNameKey(const QString& AFileName) { return AFileName; }
// How many times SameFileName has compared two QStrings since the program
// started: tests check with it that a lookup by name does not walk a list.
uint64_t FileNameComparisons();
// Whether ANames holds AFileName, compared as SameFileName does.
bool ContainsFileName(const QStringList& ANames, const QString& AFileName);

inline std::u16string ToU16(const QString& AText) {
  return std::u16string(reinterpret_cast<const char16_t*>(AText.utf16()), AText.size());
}
// Text turned into a QString as it stands. Only the start of a file holds a
// byte-order mark, and its readers take it off before they decode; in a piece of
// text (a line, a block) U+FEFF and U+FFFE are characters. Qt's own conversions
// take them for a mark at the start of every piece: QString::fromUtf16 drops
// either and swaps every unit after U+FFFE, QString::fromUtf8 drops EF BB BF.
inline QString FromU16(std::u16string_view AText) {
  return QString(reinterpret_cast<const QChar*>(AText.data()), static_cast<qsizetype>(AText.size()));
}
QString FromUtf8(const char* AData, qsizetype ASize);

}  // namespace iw
