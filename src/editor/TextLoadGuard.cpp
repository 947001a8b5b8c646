// Whether a file may be opened as text; see TextLoadGuard.h.
#include "editor/TextLoadGuard.h"

#include <QLocale>

#include <algorithm>
#include <limits>

namespace {

constexpr uint64_t MaxBytes = std::numeric_limits<uint64_t>::max();

// Multiplies with saturation: when A times B would pass the uint64_t maximum, the result is
// MaxBytes instead of a wrapped value.
uint64_t Times(uint64_t A, uint64_t B) {
  return A > MaxBytes / B ? MaxBytes : A * B;
}

// Megabytes of 1,048,576 bytes, rounded, with the user's digit grouping.
QString MbText(uint64_t ABytes) {
  // The result is rounded to the nearest megabyte, with halves rounded up. For example, 1,572,864
  // bytes is 1 MB with a remainder of 524,288, which gives 2 MB, while 1,572,863 bytes gives 1 MB.
  return QLocale().toString(
             static_cast<qulonglong>(ABytes / (1024 * 1024) + (ABytes % (1024 * 1024) >= 512 * 1024))) +
         QStringLiteral(" MB");
}

std::string CannotOpen(const QString& AFileName, const QString& AWhy) {
  return QStringLiteral("Cannot open file \"%1\" as text: %2").arg(AFileName, AWhy).toStdString();
}

}  // namespace

bool TextLoadFits(uint64_t AFileSize, uint64_t AAvailable) {
  // A file fits when TextLoadMultiple times its size is at most half of AAvailable. Because the
  // multiply saturates, a very large size fails the check instead of wrapping to a small number.
  return Times(AFileSize, TextLoadMultiple) <= AAvailable / 2;
}

uint64_t TextLoadAllowance(uint64_t AFileSize, uint64_t AAvailable) {
  const uint64_t Own = Times(AFileSize, TextLoadMultiple);
  // The file's own share plus TextLoadExtra, held at MaxBytes if it would overflow, then capped at
  // half of AAvailable.
  return std::min(Own > MaxBytes - TextLoadExtra ? MaxBytes : Own + TextLoadExtra, AAvailable / 2);
}

uint64_t LargestTextFile(uint64_t AAvailable) {
  // The size at which TextLoadFits stops holding, rounded down by integer division.
  return AAvailable / 2 / TextLoadMultiple;
}

void CheckTextLoad(const QString& AFileName, uint64_t AFileSize, uint64_t AAvailable) {
  if (TextLoadFits(AFileSize, AAvailable)) return;
  throw ETextTooLarge(
      CannotOpen(AFileName,
                 QStringLiteral("its %1 would take up to %2 of memory, more than half of the %3 available")
                     .arg(MbText(AFileSize), MbText(Times(AFileSize, TextLoadMultiple)), MbText(AAvailable))),
      AFileSize);
}

TTextLoadBudget::TTextLoadBudget(const QString& AFileName, uint64_t AFileSize, uint64_t AAvailable)
    : FFileName(AFileName), FFileSize(AFileSize), FLimit(TextLoadAllowance(AFileSize, AAvailable)) {}

void TTextLoadBudget::Take(uint64_t ABytes) {
  // ABytes is checked against FLimit first, so FLimit - ABytes cannot wrap below zero. On failure,
  // FUsed is left unchanged.
  if (ABytes <= FLimit && FUsed <= FLimit - ABytes) {
    FUsed += ABytes;
    return;
  }
  throw ETextTooLarge(
      CannotOpen(FFileName,
                 QStringLiteral("its %1 would take more than the %2 of memory a text of that size may take")
                                .arg(MbText(FFileSize), MbText(FLimit))),
      FFileSize);
}

void TTextLoadBudget::CheckLine(uint64_t AUnits) const {
  // Lines longer than the largest int are refused.
  constexpr uint64_t Longest = std::numeric_limits<int>::max();
  if (AUnits <= Longest) return;
  throw ETextTooLarge(CannotOpen(FFileName, QStringLiteral("it has a line of more than %1 characters")
                                                .arg(QLocale().toString(static_cast<qulonglong>(Longest)))),
                      FFileSize);
}
