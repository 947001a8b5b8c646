// The hex dump builder; see HexViewer.h.
#include "app/views/HexViewer.h"

#include "platform/QtRegularFile.h"
#include "platform/TextFile.h"

#include <QFile>

#include <algorithm>
#include <array>

namespace iw {

namespace {

constexpr char16_t HexDigits[] = u"0123456789ABCDEF";
constexpr int CharColumn = 58;  // 0-based start of the 16 characters
constexpr int64_t MiB = 1024 * 1024;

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

void WriteLine(char16_t* ALine, uint64_t AOffset, const uint8_t* ABytes, int ACount) {
  const std::array<char16_t, 256>& chars = CharTable();
  for (int i = 7; i >= 0; --i, AOffset >>= 4) ALine[i] = HexDigits[AOffset & 0xF];
  ALine[8] = u':';
  for (int n = 0; n < ACount; ++n) {
    ALine[10 + 3 * n] = HexDigits[ABytes[n] >> 4];
    ALine[11 + 3 * n] = HexDigits[ABytes[n] & 0xF];
    ALine[CharColumn + n] = chars[ABytes[n]];
  }
}

// The memory the system can still give, from /proc/meminfo; -1 when unknown.
int64_t AvailableMemory() {
  QFile info(QStringLiteral("/proc/meminfo"));
  if (!info.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
  while (!info.atEnd()) {
    const QByteArray line = info.readLine();
    if (!line.startsWith("MemAvailable:")) continue;
    bool ok = false;
    const qint64 kib = line.mid(13).trimmed().split(' ').value(0).toLongLong(&ok);
    return ok ? kib * 1024 : -1;
  }
  return -1;
}

// Opens AFileName into AFile without waiting: a FIFO or device under the name (or
// a link to one) is refused, not read. Throws EFileError "** Could not open file ".
void OpenForDump(const QString& AFileName, QFile& AFile) {
  QString reason;
  if (!OpenRegularFile(AFileName, AFile, reason))
    throw EFileError(("** Could not open file " + AFileName + "\r\n" + reason).toStdString());
}

}  // namespace

QString HexDumpLine(uint64_t AOffset, const uint8_t* ABytes, int ACount) {
  QString line(HexDumpLineLength, u' ');
  WriteLine(reinterpret_cast<char16_t*>(line.data()), AOffset, ABytes,
            qBound(0, ACount, HexDumpBytesPerLine));
  return line;
}

THexViewer::THexViewer() = default;

THexViewer::THexViewer(const QString& AFileName) : FFileName(AFileName) {}

THexViewer::~THexViewer() {
  FLinesList.clear();
  CloseMapping();
}

void THexViewer::DoComposeBegin() {
  if (OnComposeBegin) OnComposeBegin(this);
}

void THexViewer::DoComposing(int64_t ABytesCount, int APercent) {
  if (OnComposing) OnComposing(this, ABytesCount, APercent);
}

void THexViewer::DoComposeEnd() {
  if (OnComposeEnd) OnComposeEnd(this);
}

void THexViewer::ShowError(const QString& AText) {
  FLastError = AText;
  if (OnShowMessage) OnShowMessage(AText);
}

int64_t THexViewer::GetMapFileSize(const QString& AFileName) {
  if (AFileName.isEmpty()) throw EFileError("Filename is not assigned!");
  QFile file;
  OpenForDump(AFileName, file);
  return file.size();
}

QString THexViewer::DumpSizeError(int64_t ASize) const {
  if (ASize > MaxDumpFileSize)
    return QStringLiteral(
        "** File is too large for the hex view: offsets from 4 GB on do not fit its 8 digits");
  const int64_t need = (ASize / HexDumpBytesPerLine + 1) * BytesPerDumpLine;
  const int64_t available = FMemoryLimit > 0 ? FMemoryLimit : AvailableMemory();
  if (available >= 0 && need > available)
    return QStringLiteral(
               "** File is too large for the hex view: the dump needs about %1 MB of memory, %2 MB are "
               "available")
        .arg(need / MiB)
        .arg(available / MiB);
  return {};
}

bool THexViewer::OpenMapping() {
  CloseMapping();
  try {
    if (FFileName.isEmpty()) throw EFileError("Filename is not assigned!");
    auto file = std::make_unique<QFile>();
    OpenForDump(FFileName, *file);
    const int64_t size = file->size();
    const QString tooLarge = DumpSizeError(size);
    if (!tooLarge.isEmpty()) throw EFileError((tooLarge + "\r\n" + FFileName).toStdString());
    FFileHandle = std::move(file);
    FFileSize = size;
    return true;
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()));
    return false;
  }
}

void THexViewer::CloseMapping() {
  FFileHandle.reset();
  FFileSize = 0;
  FBlock.clear();
  FBlock.shrink_to_fit();
}

bool THexViewer::ComposeHexData() {
  FLinesList.clear();
  FLastError.clear();
  DoComposeBegin();
  if (!OpenMapping()) {
    DoComposeEnd();
    return false;
  }
  FBusy = true;
  bool ok = false;
  try {
    ok = ComposeLines();
  } catch (...) {
    FLinesList.clear();
    CloseMapping();
    FBusy = false;
    DoComposeEnd();
    throw;
  }
  if (!ok) FLinesList.clear();
  CloseMapping();
  FBusy = false;
  DoComposeEnd();
  return ok;
}

// Reads block after block; each percent from 1 to 99 is reported at most once,
// with the index of the first byte that reaches it.
bool THexViewer::ComposeLines() {
  const int64_t size = FFileSize;
  FLinesList.reserve(static_cast<qsizetype>(size / HexDumpBytesPerLine + 1));
  FBlock.resize(static_cast<size_t>(std::min(size, BlockSize)));
  int lastPercent = 0;
  int64_t nextReport = (size + 99) / 100;  // the first byte of percent 1
  int64_t offset = 0;
  const uint8_t* tail = FBlock.data();
  int tailCount = 0;
  while (offset < size) {
    const int64_t want = std::min<int64_t>(BlockSize, size - offset);
    const qint64 got = FFileHandle->read(reinterpret_cast<char*>(FBlock.data()), want);
    if (got != want) {
      ShowError("** Could not read file " + FFileName + "\r\n" +
                (got < 0 ? FFileHandle->errorString()
                         : QStringLiteral("The file became shorter while it was read.")));
      return false;
    }
    for (int64_t at = 0; at < want; at += HexDumpBytesPerLine) {
      const int count = static_cast<int>(std::min<int64_t>(HexDumpBytesPerLine, want - at));
      if (count == HexDumpBytesPerLine) {
        FLinesList.append(HexDumpLine(static_cast<uint64_t>(offset + at), FBlock.data() + at, count));
      } else {  // the file's last bytes: they go into the last line below
        tail = FBlock.data() + at;
        tailCount = count;
      }
      const int64_t last = offset + at + count - 1;
      while (nextReport <= last) {
        const int percent = static_cast<int>(nextReport * 100 / size);
        if (percent != lastPercent) {
          lastPercent = percent;
          DoComposing(nextReport, percent);
        }
        nextReport = ((percent + 1) * size + 99) / 100;
      }
    }
    offset += want;
  }
  FLinesList.append(HexDumpLine(static_cast<uint64_t>(size - tailCount), tail, tailCount));
  return true;
}

}  // namespace iw
