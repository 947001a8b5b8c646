// Path helpers that need Qt: the product folder and QString forms of the shared helpers.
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
inline QString FromU16(std::u16string_view AText) {
  return QString::fromUtf16(AText.data(), static_cast<qsizetype>(AText.size()));
}

}  // namespace iw
