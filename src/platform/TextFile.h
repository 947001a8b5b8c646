// Text-file bytes to UTF-16 and back, with the encoding and line-break kind found.
//
// A byte-order mark names UTF-8, UTF-16 or UTF-32. Without one, UTF-32 and UTF-16
// are known by their zero bytes (see GuessEncodings), bytes that are valid UTF-8
// are UTF-8 and anything else is Windows-1252. Its five unassigned bytes map to
// the code points of the same value, so decoding and encoding again gives back
// every byte of any file. The same rules decide, for everything that reads a
// file (loading, the file type, search in files), whether it is text at all
// (IsTextHead).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileReplace.h"

namespace iw {

enum class TTextEncoding { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Windows1252 };
enum class TLineBreak { CRLF, LF, CR };

struct TTextFormat {
  TTextEncoding Encoding = TTextEncoding::Utf8;
  bool HasBom = false;
  TLineBreak LineBreak = TLineBreak::LF;
  // Whether the last line ends with a line break (an empty text has none), so
  // that a file saved unedited keeps its ending either way.
  bool FinalLineBreak = true;
  // The bytes after the last whole unit of a UTF-16 or UTF-32 file (one byte, or
  // up to three; empty for every other file): not text, but written back after
  // the text, so such a file survives a save byte for byte.
  std::string OddByte{};

  bool operator==(const TTextFormat&) const = default;
};

struct TDecodedText {
  std::u16string Text;
  TTextFormat Format;
};

// A file that cannot be read or written; the message names the file and the cause.
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text that the target encoding cannot hold (Windows-1252 and a character outside it).
class EEncodingError : public std::runtime_error {
 public:
  EEncodingError(const std::string& AMessage, size_t APosition)
      : std::runtime_error(AMessage), Position(APosition) {}
  size_t Position;  // index of the first code unit that cannot be encoded
};

// Display name for the status bar: "UTF-8", "UTF-16 LE", "UTF-16 BE", "UTF-32 LE",
// "UTF-32 BE", "Windows-1252".
std::string EncodingName(TTextEncoding AEncoding);
// "CRLF", "LF" or "CR".
std::string LineBreakName(TLineBreak ALineBreak);
std::u16string_view LineBreakText(TLineBreak ALineBreak);

bool IsValidUtf8(std::string_view ABytes);
// UTF-16 or UTF-32, whose characters take more than one byte each.
bool IsWideEncoding(TTextEncoding AEncoding);
// The position of the first byte from AFrom on with its high bit set, else the size.
size_t FirstNonAscii(std::string_view ABytes, size_t AFrom);
// The character a Windows-1252 byte stands for.
char16_t Cp1252Char(unsigned char AByte);

// A file's first bytes tell whether it is text, and whether it is UTF-16 or
// UTF-32 without a mark: as many as the hex view's first screens show.
constexpr size_t TextHeadBytes = 4096;

// One encoding a file may be in, as its first bytes tell.
struct TEncodingGuess {
  TTextEncoding Encoding = TTextEncoding::Utf8;
  bool HasBom = false;
  size_t BodyStart = 0;     // where the text begins, after the mark
  bool NeedsValid = false;  // holds only when every byte after BodyStart is valid in it (IsValidIn)
};

// The encodings a file's first bytes (its first TextHeadBytes, or all of a
// shorter file) leave open, in the order they are tried; the first that holds
// for the whole file is its encoding, and the last always holds. In turn: UTF-32
// by its mark (FF FE 00 00 or 00 00 FE FF, before valid UTF-32 only); UTF-8 by
// its mark (before valid UTF-8 only); UTF-16 by its mark; UTF-32 without a mark
// (every unit of the head a character other than NUL, one in four at least
// below U+10000, few control characters; valid to the end); UTF-16 without a
// mark (the zero bytes of its characters below U+0100 at one position in one
// character of 32 at least, at most half as many at the other, surrogates in
// pairs, no NUL character, few control characters, and not 8-bit text with a
// few NUL bytes); UTF-8 (valid to the end); Windows-1252. Control characters
// are few when fewer than half of the characters below U+0100; bell,
// backspace, tabs, line and page breaks and escape are text. UTF-16 text is
// never taken for UTF-32 (read so, its units lie past U+FFFF), nor UTF-32 for
// UTF-16 (its NUL characters). Text without a zero byte among its first bytes
// is never taken for UTF-16 or UTF-32, and neither is binary data with NUL
// pairs, zeros as rare as in random bytes or spread over both positions, or
// control codes (an executable, an image, random bytes).
struct TEncodingGuesses {
  TEncodingGuess Items[5];
  size_t Count = 0;
};
TEncodingGuesses GuessEncodings(std::string_view AHead);
// Whether ABody is valid UTF-8 or UTF-32 (the last 1 to 3 bytes of UTF-32 that
// make no unit count as valid); any bytes are valid in the other encodings.
bool IsValidIn(std::string_view ABody, TTextEncoding AEncoding);

// The encoding of a whole file's bytes (the format's line-break fields left as
// default) and where its text begins, after the byte-order mark: the first of
// GuessEncodings that holds.
TTextFormat DetectEncoding(std::string_view ABytes, size_t& ABodyStart);
// Whether a file whose first bytes are AHead (TextHeadBytes of them, or the
// whole of a shorter file) is text: UTF-16 or UTF-32 by a mark or by the rules
// of GuessEncodings, else no NUL byte among them.
bool IsTextHead(std::string_view AHead);
// Decodes a whole file's bytes. Never throws; the odd last bytes of a UTF-16 or
// UTF-32 file go into the format's OddByte.
TDecodedText DecodeText(std::string_view ABytes);
// The whole units of UTF-16 or UTF-32 text, as DecodeText gives them (a lone
// surrogate stays); the 1 to 3 bytes after the last whole unit go to ARest.
std::u16string DecodeWide(std::string_view ABytes, TTextEncoding AEncoding, std::string& ARest);
// Encodes text in the given format (with its BOM when it had one, and in
// UTF-16 with its odd last byte). Line breaks are written as they stand in the text. Throws EEncodingError when a character
// has no Windows-1252 byte.
std::string EncodeText(std::u16string_view AText, const TTextFormat& AFormat);
bool CanEncode(std::u16string_view AText, TTextEncoding AEncoding);

// The first line break in the text (CR LF, LF or CR); LF when there is none.
TLineBreak DetectLineBreak(std::u16string_view AText);
// Whether the text's last character is CR or LF.
bool EndsWithLineBreak(std::u16string_view AText);
// Splits at CR LF, CR and LF. An empty text is no lines; a text ending in a
// break has no empty last line.
std::vector<std::u16string> SplitLines(std::u16string_view AText);

std::u16string Utf8ToUtf16(std::string_view AUtf8);  // invalid sequences become U+FFFD
std::string Utf16ToUtf8(std::u16string_view AText);   // lone surrogates become U+FFFD

// Whole-file I/O with clear errors. WriteFileBytes replaces the file's contents
// as ReplaceFileBytes does (FileReplace.h): a failed write leaves the old file,
// and the file keeps its owner, group, mode and links. A new file is 0644 less
// the umask. With wsSync it waits until the bytes are on disk; a file whose loss
// in a crash costs nothing (a cache that checks what it reads) skips that wait.
// ReadFileBytes reads regular files only: a pipe, device, socket or folder (or a
// link to one) is refused at once, never waited on, and so is a file longer than
// AMaxBytes or a kernel file that would hold the read until data comes
// (RegularFile.h). A file is read up to the size it had when opened.
constexpr uint64_t NoSizeLimit = UINT64_MAX;
std::string ReadFileBytes(const std::string& AFileName, uint64_t AMaxBytes = NoSizeLimit);
// "64 MiB", "4 KiB", "100 bytes".
std::string SizeText(uint64_t ABytes);
void WriteFileBytes(const std::string& AFileName, std::string_view ABytes,
                    TWriteSync ASync = TWriteSync::wsSync);
TDecodedText ReadTextFile(const std::string& AFileName);

}  // namespace iw
