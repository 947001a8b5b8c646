// Whether a file may be opened as text, and the memory its load may take.
//
// The rule: the line store of a file's text may take TextLoadMultiple times the
// file's size (TextLoadExtra more for a small file), and never more than half
// of the memory the process may still take (iw::AvailableMemory); the other
// half stays with the rest of the system. A file whose TextLoadMultiple times
// does not fit in that half is refused before anything is read. The load keeps
// to its allowance as it makes the lines: a text that would take more (very
// many empty or short lines, lines of tabs) stops it with the same error, and
// the store keeps what it held.
//
// Measured (bench editor_open, 64 MB files, Release), the peak of a load per
// byte of file: source lines with a tab 2.85, UTF-8 Cyrillic 2.5, UTF-8 CJK 2.4,
// Windows-1252 4.3, UTF-16 2.0, one long line 1.0, lines of 5 bytes 5.8: each
// line costs its record (24 bytes) and an owned line its allocation, so lines
// of three tabs took 12.2 and empty lines 26 (now refused, the first after
// 1.6 s, the second at once). A 2 GiB file is refused in 0.3 ms, reading nothing.
#pragma once

#include <QString>

#include <cstdint>

#include "platform/TextFile.h"

inline constexpr uint64_t TextLoadMultiple = 8;
inline constexpr uint64_t TextLoadExtra = uint64_t{64} * 1024 * 1024;

// Whether a file of AFileSize bytes may be opened as text with AAvailable bytes
// of memory available: TextLoadMultiple times its size fits in half of them.
bool TextLoadFits(uint64_t AFileSize, uint64_t AAvailable);
// The most a load of a file of AFileSize bytes may take: TextLoadMultiple times
// its size and TextLoadExtra more, within half of AAvailable.
uint64_t TextLoadAllowance(uint64_t AFileSize, uint64_t AAvailable);
// The largest file TextLoadFits lets open (a kernel file whose size says 0 is
// read up to it).
uint64_t LargestTextFile(uint64_t AAvailable);

// A file too large to open as text: refused before it was read (its size), or
// while its lines were made (they would pass the allowance).
class ETextTooLarge : public iw::EFileError {
 public:
  ETextTooLarge(const std::string& AMessage, uint64_t AFileSize)
      : iw::EFileError(AMessage), FileSize(AFileSize) {}
  uint64_t FileSize;
};

// Throws ETextTooLarge unless TextLoadFits.
void CheckTextLoad(const QString& AFileName, uint64_t AFileSize, uint64_t AAvailable);

// The memory a load has taken so far, kept within its allowance: Take throws
// ETextTooLarge, before the memory is taken, when it would pass it.
class TTextLoadBudget {
 public:
  TTextLoadBudget(const QString& AFileName, uint64_t AFileSize, uint64_t AAvailable);
  void Take(uint64_t ABytes);
  void Give(uint64_t ABytes) { FUsed -= ABytes < FUsed ? ABytes : FUsed; }
  // Throws ETextTooLarge for a line of AUnits characters (tabs expanded) that
  // no line of the store can hold.
  void CheckLine(uint64_t AUnits) const;

 private:
  QString FFileName;
  uint64_t FFileSize;
  uint64_t FLimit;
  uint64_t FUsed = 0;
};
