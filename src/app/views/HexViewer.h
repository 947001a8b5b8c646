// The hex dump builder: one 76-character text line per 16 bytes of a file, with
// the offset, the bytes in hexadecimal and their printable characters. The pane's
// hex view (HexPane.h) makes its rows with HexDumpLine as it paints them and
// builds no dump; THexViewer composes a whole dump at once, for what needs all
// of it.
//
// The file is read in blocks of BlockSize bytes through its open handle instead
// of being mapped: a mapped file that another program truncates while the dump
// runs kills the process with SIGBUS on the next access past the new end, while
// a short read is only an error. Memory is bounded by the dump itself (one
// UTF-16 string per line, shared with the editor once handed over) plus one
// block; a file whose dump would not fit the memory available is refused before
// anything is read.
//
// Measured (bench hex_dump, 100 MB file, release build): compose 1.0 s, 1.4 GB
// resident for the builder's lines; handed over to the editor 0.8 s, 1.6 GB
// (248 bytes a line: 76 UTF-16 characters, the string header and the list entry).
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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

class THexViewer {
 public:
  using TOnComposeBegin = std::function<void(THexViewer* Sender)>;
  using TOnComposing = std::function<void(THexViewer* Sender, int64_t BytesCount, int Percent)>;
  using TOnComposeEnd = std::function<void(THexViewer* Sender)>;

  static constexpr int64_t BlockSize = 1024 * 1024;
  // Memory one dump line takes, text and list entries of the builder and the
  // editor together (bench hex_dump measured 248 bytes a line).
  static constexpr int64_t BytesPerDumpLine = 256;
  static constexpr int64_t MaxDumpFileSize = HexDumpMaxFileSize;

  THexViewer();
  explicit THexViewer(const QString& AFileName);
  ~THexViewer();
  THexViewer(const THexViewer&) = delete;
  THexViewer& operator=(const THexViewer&) = delete;

  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& AValue) { FFileName = AValue; }
  // The last dump; the loader hands it over to the editor and empties it.
  QStringList& LinesList() { return FLinesList; }
  bool IsBusy() const { return FBusy; }

  // Builds the dump of FileName into LinesList (an empty file gives its last line
  // alone). False (LinesList empty) for a file that cannot be opened or read, or
  // whose dump would not fit the memory, after showing why.
  bool ComposeHexData();
  // Opens the file for reading and takes its size; False on failure (shown).
  bool OpenMapping();
  // Closes the file; the size goes back to 0.
  void CloseMapping();

  // The size of a file. Throws EFileError: "Filename is not assigned!" for an empty
  // name, "** Could not open file " + name + CR LF + the reason.
  static int64_t GetMapFileSize(const QString& AFileName);

  // Empty when the dump of a file of ASize bytes fits, else the reason (offsets
  // past 8 hexadecimal digits, or more memory than is available).
  QString DumpSizeError(int64_t ASize) const;
  // Bytes a dump may take; 0 (the default) means what the system has available.
  void SetMemoryLimit(int64_t ABytes) { FMemoryLimit = ABytes; }

  TOnComposeBegin OnComposeBegin;
  TOnComposing OnComposing;
  TOnComposeEnd OnComposeEnd;
  // Shows a failure (the window: a message box).
  std::function<void(const QString& AText)> OnShowMessage;
  // The last failure shown; empty after a composition that succeeded.
  const QString& LastError() const { return FLastError; }

 protected:
  virtual void DoComposeBegin();
  virtual void DoComposing(int64_t ABytesCount, int APercent);
  virtual void DoComposeEnd();

 private:
  void ShowError(const QString& AText);
  bool ComposeLines();

  QString FFileName;
  std::unique_ptr<QFile> FFileHandle;
  int64_t FFileSize = 0;
  QStringList FLinesList;
  bool FBusy = false;
  int64_t FMemoryLimit = 0;
  QString FLastError;
  std::vector<uint8_t> FBlock;
};

}  // namespace iw
