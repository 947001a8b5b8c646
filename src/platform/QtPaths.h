// Path helpers that need Qt: the product folder and QString forms of the shared helpers.
#pragma once

#include <QString>
#include <QStringList>

namespace iw {

// Documents/Inkweaver/ (with the trailing delimiter). Does not create it.
QString ProductFolder();

bool SameFileName(const QString& A, const QString& B);
// Whether ANames holds AFileName, compared as SameFileName does.
bool ContainsFileName(const QStringList& ANames, const QString& AFileName);

inline std::u16string ToU16(const QString& AText) {
  return std::u16string(reinterpret_cast<const char16_t*>(AText.utf16()), AText.size());
}
inline QString FromU16(std::u16string_view AText) {
  return QString::fromUtf16(AText.data(), static_cast<qsizetype>(AText.size()));
}

}  // namespace iw
