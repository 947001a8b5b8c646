// The hex dump line format; see HexViewer.h.
#include "app/views/HexViewer.h"

#include "platform/QtRegularFile.h"
#include "platform/TextFile.h"

#include <QFile>

#include <algorithm>
#include <array>

namespace iw {

namespace {

// Indexed by a nibble from 0 to 15.
constexpr char16_t HexDigits[] = u"0123456789ABCDEF";
// 10 + 3 * 16 = 58, so the characters start right after the blank that follows the last hex group,
// which sits at 55 and 56.
constexpr int CharColumn = 58;  // 0-based start of the 16 characters

// Punctuation, symbols, spaces and numbers other than decimal digits fail this test and are shown
// as '.'.
bool IsLetterOrDigit(QChar AChar) {
  switch (AChar.category()) {
    case QChar::Letter_Lowercase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Uppercase:
    case QChar::Number_DecimalDigit:
      return true;
    default:
      return false;
  }
}

// Built once on first use; later calls return the same table.
const std::array<char16_t, 256>& CharTable() {
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> result{};
    // Windows-1252 and Latin-1 differ only in 0x80-0x9F, which are control
    // characters in Latin-1 and so never pass the test.
    for (int b = 0; b < 256; ++b) result[b] = IsLetterOrDigit(QChar(b)) ? char16_t(b) : u'.';
    return result;
  }();
  return table;
}

// ALine must already hold 76 blanks. The loop writes the offset right to left, one nibble at a
// time, so 0x1A2B becomes "00001A2B".
void WriteLine(char16_t* ALine, uint64_t AOffset, const uint8_t* ABytes, int ACount) {
  const std::array<char16_t, 256>& chars = CharTable();
  for (int i = 7; i >= 0; --i, AOffset >>= 4) ALine[i] = HexDigits[AOffset & 0xF];
  ALine[8] = u':';
  for (int n = 0; n < ACount; ++n) {
    // Byte n fills positions 10+3n and 11+3n: for example, 0x4F at n = 0 gives "4F" at 10 and 11.
    ALine[10 + 3 * n] = HexDigits[ABytes[n] >> 4];
    ALine[11 + 3 * n] = HexDigits[ABytes[n] & 0xF];
    ALine[CharColumn + n] = chars[ABytes[n]];
  }
}

}  // namespace

void OpenHexDumpFile(const QString& AFileName, QFile& AFile) {
  QString reason;
  if (!OpenRegularFile(AFileName, AFile, reason))
    throw EFileError(("** Could not open file " + AFileName + "\r\n" + reason).toStdString());
}

QString HexDumpLine(uint64_t AOffset, const uint8_t* ABytes, int ACount) {
  QString line(HexDumpLineLength, u' ');
  // qBound clamps the count: a negative count writes only the offset, and one above 16 writes 16
  // bytes.
  WriteLine(reinterpret_cast<char16_t*>(line.data()), AOffset, ABytes,
            qBound(0, ACount, HexDumpBytesPerLine));
  return line;
}

int64_t HexDumpFileSize(const QString& AFileName) {
  // The empty name is rejected before any open is tried.
  if (AFileName.isEmpty()) throw EFileError("Filename is not assigned!");
  QFile file;
  OpenHexDumpFile(AFileName, file);
  return file.size();
}

}  // namespace iw
