// Qt-side path helpers; see QtPaths.h.
#include "platform/QtPaths.h"

#include <QStandardPaths>

#include "platform/Paths.h"

#include <atomic>
#include <cstring>

namespace iw {

// Falls back to the home folder when Qt reports no Documents location. The result always ends in
// "/".
QString ProductFolder() {
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) documents = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
  return documents + QStringLiteral("/Inkweaver/");
}

namespace {
// A counter only, read by FileNameComparisons, so relaxed ordering is enough.
std::atomic<uint64_t> GFileNameComparisons{0};
}  // namespace

bool SameFileName(const QString& A, const QString& B) {
  GFileNameComparisons.fetch_add(1, std::memory_order_relaxed);
  // A UTF-16 view over the QString's own buffer, with no copy; it stays valid because A and B
  // outlive the call.
  const auto view = [](const QString& AName) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(AName.utf16()),
                               static_cast<size_t>(AName.size()));
  };
  return SameFileName(view(A), view(B));
}

uint64_t FileNameComparisons() { return GFileNameComparisons.load(std::memory_order_relaxed); }

QString FromUtf8(const char* AData, qsizetype ASize) {
  // Counts consecutive leading EF BB BF triples while at least 3 bytes remain. Each becomes a
  // U+FEFF character, so fromUtf8 cannot drop the first one; two marks give two U+FEFF before the
  // rest.
  qsizetype marks = 0;
  while (ASize - 3 * marks >= 3 && std::memcmp(AData + 3 * marks, "\xEF\xBB\xBF", 3) == 0) ++marks;
  if (marks == 0) return QString::fromUtf8(AData, ASize);
  return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(AData + 3 * marks, ASize - 3 * marks);
}

// Linear walk; each comparison adds one to the counter.
bool ContainsFileName(const QStringList& ANames, const QString& AFileName) {
  for (const QString& name : ANames) {
    if (SameFileName(name, AFileName)) return true;
  }
  return false;
}

}  // namespace iw
