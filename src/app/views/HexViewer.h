// The hex dump's line format: one 76-character text line per 16 bytes of a file,
// with the offset, the bytes in hexadecimal and their printable characters. The
// pane's hex view (HexPane.h) makes its rows with HexDumpLine as it paints them;
// no whole dump is ever built.
#pragma once

#include <QString>

#include <cstdint>

class QFile;

namespace iw {

inline constexpr int HexDumpLineLength = 76;
inline constexpr int HexDumpBytesPerLine = 16;
// The largest file a dump shows: the last line's offset must fit its 8 hexadecimal digits.
inline constexpr int64_t HexDumpMaxFileSize = int64_t{4} * 1024 * 1024 * 1024 - 1;

// One dump line for the ACount (0 to 16) bytes at AOffset: the offset as 8 upper-case
// hexadecimal digits and ": ", one group "XX " per byte, the bytes' characters from
// position 59 (a letter or a decimal digit as itself, anything else as "."), and
// blanks for every byte past ACount and at the end.
QString HexDumpLine(uint64_t AOffset, const uint8_t* ABytes, int ACount);

// Opens a file the dump may show into AFile without waiting (a FIFO or device
// under the name, or a link to one, is refused). Throws EFileError: "** Could not
// open file " + name + CR LF + the reason.
void OpenHexDumpFile(const QString& AFileName, QFile& AFile);
// The size of such a file; also throws "Filename is not assigned!" for an empty name.
int64_t HexDumpFileSize(const QString& AFileName);

}  // namespace iw
