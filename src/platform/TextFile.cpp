// Text-file decoding and encoding; see TextFile.h.
#include "platform/TextFile.h"

#include "platform/RegularFile.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace iw {
namespace {

// Windows-1252 bytes 0x80..0x9F; the five unassigned ones map to themselves.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool Cp1252Byte(char16_t AChar, unsigned char& AByte) {
  if (AChar < 0x80 || (AChar >= 0xA0 && AChar <= 0xFF)) {
    AByte = static_cast<unsigned char>(AChar);
    return true;
  }
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == AChar) {
      AByte = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  }
  return false;
}

// Length of the valid UTF-8 sequence at ABytes[APos], or 0 when it is invalid.
size_t Utf8SequenceLength(std::string_view ABytes, size_t APos, char32_t& ACode) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(ABytes[i]); };
  const unsigned char b0 = byte(APos);
  size_t len;
  char32_t min;
  if (b0 < 0x80) {
    ACode = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, min = 0x80, ACode = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, min = 0x800, ACode = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, ACode = b0 & 0x07;
  } else {
    return 0;
  }
  if (APos + len > ABytes.size()) return 0;
  for (size_t i = 1; i < len; ++i) {
    const unsigned char b = byte(APos + i);
    if ((b & 0xC0) != 0x80) return 0;
    ACode = (ACode << 6) | (b & 0x3F);
  }
  if (ACode < min || ACode > 0x10FFFF || (ACode >= 0xD800 && ACode <= 0xDFFF)) return 0;
  return len;
}

void AppendCodePoint(std::u16string& AOut, char32_t ACode) {
  if (ACode < 0x10000) {
    AOut.push_back(static_cast<char16_t>(ACode));
  } else {
    ACode -= 0x10000;
    AOut.push_back(static_cast<char16_t>(0xD800 + (ACode >> 10)));
    AOut.push_back(static_cast<char16_t>(0xDC00 + (ACode & 0x3FF)));
  }
}

char32_t Utf32Unit(std::string_view ABytes, size_t APos, bool ABigEndian) {
  char32_t code = 0;
  for (size_t k = 0; k < 4; ++k) {
    const auto b = static_cast<unsigned char>(ABytes[APos + (ABigEndian ? k : 3 - k)]);
    code = (code << 8) | b;
  }
  return code;
}

// An odd last byte is no code unit: it goes to AOddByte.
std::u16string DecodeUtf16(std::string_view ABytes, bool ABigEndian, std::string& AOddByte) {
  std::u16string out(ABytes.size() / 2, u'\0');
  const auto* from = reinterpret_cast<const unsigned char*>(ABytes.data());
  const size_t loAt = ABigEndian ? 1 : 0;
  for (char16_t& unit : out) {
    unit = static_cast<char16_t>(from[loAt] | (from[1 - loAt] << 8));
    from += 2;
  }
  AOddByte = std::string(ABytes.substr(2 * out.size()));
  return out;
}

// Whether every 4-byte unit is a Unicode scalar value (no surrogate, at most
// U+10FFFF); the last 1 to 3 bytes of a file not a multiple of 4 are no unit.
bool IsValidUtf32(std::string_view ABytes, bool ABigEndian) {
  for (size_t i = 0; i + 3 < ABytes.size(); i += 4) {
    const char32_t code = Utf32Unit(ABytes, i, ABigEndian);
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  }
  return true;
}

std::u16string DecodeUtf32(std::string_view ABytes, bool ABigEndian, std::string& AOddBytes) {
  std::u16string out;
  out.reserve(ABytes.size() / 4);
  size_t i = 0;
  for (; i + 3 < ABytes.size(); i += 4) AppendCodePoint(out, Utf32Unit(ABytes, i, ABigEndian));
  AOddBytes = std::string(ABytes.substr(i));
  return out;
}

// Control characters that text files do not hold. Bell, backspace, tab, line
// and page breaks, vertical tab and escape (the colours of a log) are text.
bool IsControl(char32_t ACode) {
  constexpr uint32_t textControls = 1u << 0x07 | 1u << 0x08 | 1u << 0x09 | 1u << 0x0A | 1u << 0x0B |
                                    1u << 0x0C | 1u << 0x0D | 1u << 0x1B;
  return (ACode < 0x20 && !(textControls >> ACode & 1)) || (ACode >= 0x7F && ACode < 0xA0);
}

// Control characters are few in text: fewer than half of its characters below
// U+0100 (ALatin), or none at all. Text may still hold them in numbers (a field
// separator in every line); 16-bit or 32-bit numbers are made mostly of them.
bool FewControls(size_t AControls, size_t ALatin) { return AControls == 0 || 2 * AControls < ALatin; }

// A byte of 8-bit text in the ASCII range: printable, or a tab or line break.
bool IsAsciiTextByte(unsigned char AByte) {
  return (AByte >= 0x20 && AByte < 0x7F) || AByte == '\t' || AByte == '\n' || AByte == '\r';
}

// What a block read as UTF-16 in one byte order looks like.
struct TUtf16Counts {
  size_t Units = 0;
  size_t ZeroHigh = 0;  // characters below U+0100: Latin letters, digits, blanks, line breaks
  size_t ZeroLow = 0;   // others whose low byte is zero (U+3000, U+4E00, U+0400)
  size_t Controls = 0;  // control characters that text does not hold (IsControl)
  // Characters above U+00FF made of two bytes of 8-bit ASCII text: both
  // printable (AsciiPairs), or one a tab or line break (AsciiBreaks).
  size_t AsciiPairs = 0;
  size_t AsciiBreaks = 0;
  bool Valid = true;  // no NUL, no U+FFFE or U+FFFF, surrogates in pairs
};

TUtf16Counts CountUtf16(std::string_view ABlock, bool ABigEndian) {
  TUtf16Counts counts;
  counts.Units = ABlock.size() / 2;
  const auto unit = [&](size_t AIndex) {
    const auto first = static_cast<unsigned char>(ABlock[2 * AIndex]);
    const auto second = static_cast<unsigned char>(ABlock[2 * AIndex + 1]);
    return static_cast<char16_t>(ABigEndian ? (first << 8 | second) : (second << 8 | first));
  };
  for (size_t k = 0; k < counts.Units; ++k) {
    const char16_t u = unit(k);
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    const bool low = u >= 0xDC00 && u <= 0xDFFF;
    if (u == 0 || u == 0xFFFE || u == 0xFFFF || low) {
      counts.Valid = false;
      return counts;
    }
    if (high) {
      if (k + 1 == counts.Units) break;  // its pair lies past the block
      const char16_t next = unit(++k);
      if (next < 0xDC00 || next > 0xDFFF) {
        counts.Valid = false;
        return counts;
      }
      continue;
    }
    const bool zeroHigh = (u >> 8) == 0;
    counts.ZeroHigh += zeroHigh;
    counts.ZeroLow += !zeroHigh && (u & 0xFF) == 0;
    counts.Controls += IsControl(u);
    const auto hiByte = static_cast<unsigned char>(u >> 8), loByte = static_cast<unsigned char>(u);
    if (IsAsciiTextByte(hiByte) && IsAsciiTextByte(loByte)) {
      const bool printable = hiByte >= 0x20 && loByte >= 0x20;
      counts.AsciiPairs += printable;
      counts.AsciiBreaks += !printable;
    }
  }
  return counts;
}

// Whether AHead, a file's first bytes, is valid UTF-8 but for a sequence cut
// short at its end, and holds a character past U+007F.
bool IsUtf8BeyondAscii(std::string_view AHead) {
  size_t end = AHead.size();
  for (size_t back = 1; back <= 3 && back <= AHead.size(); ++back) {
    const auto b = static_cast<unsigned char>(AHead[AHead.size() - back]);
    if ((b & 0xC0) == 0x80) continue;
    if (b >= 0xC0) end = AHead.size() - back;
    break;
  }
  const std::string_view whole = AHead.substr(0, end);
  return FirstNonAscii(whole, 0) < whole.size() && IsValidUtf8(whole);
}

// 8-bit text with a few NUL bytes (a stray one, names ended by one) read as
// UTF-16: most of its characters lie above U+00FF, and seven in eight of those
// are pairs of printable ASCII bytes, not counting the ones with a tab or line
// break (ASCII text holds those once a line, a script at U+0900 or U+0A00 in
// every character); or the bytes are UTF-8 beyond ASCII. UTF-16 text of a
// script above U+00FF has a byte of 0x80 or more in many of its characters
// (kanji, katakana, hangul; hiragana alone are ASCII pairs seven times in ten),
// or one below 0x20 in each (Cyrillic, Greek, Indic scripts).
bool LooksLike8BitText(const TUtf16Counts& ACounts, std::string_view AHead) {
  if (2 * ACounts.ZeroHigh >= ACounts.Units) return false;
  const size_t others = ACounts.Units - ACounts.ZeroHigh;
  return (2 * ACounts.AsciiPairs >= others && 8 * ACounts.AsciiPairs >= 7 * (others - ACounts.AsciiBreaks)) ||
         IsUtf8BeyondAscii(AHead);
}

// Without a mark, UTF-16 text shows in its zero bytes: the high bytes of the
// first 256 characters (Latin letters, digits, blanks, line breaks). Text in
// one byte order has them at one position of its characters, in one character
// of 32 at least, and at most half as many at the other position, where only
// characters such as U+3000, U+4E00 or U+0100 put one; it holds no NUL
// character, its surrogates stand in pairs and control characters are few.
// Binary data fails on its NUL pairs, on zeros as rare as in random bytes or
// spread over both positions, or on its control codes; 8-bit text without a
// zero byte never gets this far, and 8-bit text with a few fails on the rest
// of its bytes (LooksLike8BitText). A block of fewer than 16 characters tells
// too little: there half of the characters must show a zero byte, all at the
// same position, and two of them at least (one NUL is no evidence: "hello" and
// a NUL, "yq" with a NUL between, are UTF-8 texts).
bool Utf16WithoutMark(std::string_view AHead, bool& ABigEndian) {
  const std::string_view block = AHead.substr(0, AHead.size() & ~size_t{1});
  if (block.size() < 4 || block.find('\0') == std::string_view::npos) return false;
  for (const bool big : {false, true}) {
    const TUtf16Counts c = CountUtf16(block, big);
    if (!c.Valid || c.ZeroHigh == 0 || !FewControls(c.Controls, c.ZeroHigh)) continue;
    const bool text = c.Units < 16 ? c.ZeroLow == 0 && 2 * c.ZeroHigh >= c.Units && c.ZeroHigh >= 2
                                   : 32 * c.ZeroHigh >= c.Units && c.ZeroHigh >= 2 * c.ZeroLow;
    if (text && !LooksLike8BitText(c, AHead)) {
      ABigEndian = big;
      return true;
    }
  }
  return false;
}

// Without a mark, UTF-32 shows in its units: every one a character other than
// NUL (so a zero byte in each, and never a unit of 8-bit text without one),
// one in four at least below U+10000, control characters few, two units at
// least. UTF-16 text read so pairs its characters into one unit each, past
// U+FFFF as neither of them is NUL (U+0009 U+0031 makes U+90031): it fails
// there, and only there, as every unit may be a character. Whether the rest
// of the file holds only characters is the caller's to check.
bool Utf32WithoutMark(std::string_view AHead, bool& ABigEndian) {
  const size_t units = AHead.size() / 4;
  if (units < 2) return false;
  for (const bool big : {false, true}) {
    size_t controls = 0, latin = 0, basic = 0;
    bool valid = true;
    for (size_t i = 0; valid && i < units; ++i) {
      const char32_t code = Utf32Unit(AHead, 4 * i, big);
      valid = code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
      controls += IsControl(code);
      latin += code < 0x100;
      basic += code < 0x10000;
    }
    if (valid && 4 * basic >= units && FewControls(controls, latin)) {
      ABigEndian = big;
      return true;
    }
  }
  return false;
}

std::u16string DecodeCp1252(std::string_view ABytes) {
  std::u16string out(ABytes.size(), u'\0');
  for (size_t i = 0; i < ABytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(ABytes[i]);
    out[i] = Cp1252Char(b);
  }
  return out;
}

}  // namespace

std::string EncodingName(TTextEncoding AEncoding) {
  switch (AEncoding) {
    case TTextEncoding::Utf8: return "UTF-8";
    case TTextEncoding::Utf16LE: return "UTF-16 LE";
    case TTextEncoding::Utf16BE: return "UTF-16 BE";
    case TTextEncoding::Utf32LE: return "UTF-32 LE";
    case TTextEncoding::Utf32BE: return "UTF-32 BE";
    case TTextEncoding::Windows1252: return "Windows-1252";
  }
  return {};
}

std::string LineBreakName(TLineBreak ALineBreak) {
  switch (ALineBreak) {
    case TLineBreak::CRLF: return "CRLF";
    case TLineBreak::LF: return "LF";
    case TLineBreak::CR: return "CR";
  }
  return {};
}

std::u16string_view LineBreakText(TLineBreak ALineBreak) {
  switch (ALineBreak) {
    case TLineBreak::CRLF: return u"\r\n";
    case TLineBreak::CR: return u"\r";
    case TLineBreak::LF: break;
  }
  return u"\n";
}

bool IsWideEncoding(TTextEncoding AEncoding) {
  return AEncoding != TTextEncoding::Utf8 && AEncoding != TTextEncoding::Windows1252;
}

size_t FirstNonAscii(std::string_view ABytes, size_t AFrom) {
  const char* data = ABytes.data();
  const size_t size = ABytes.size();
  size_t i = AFrom;
#ifdef __SSE2__
  for (; i + 16 <= size; i += 16) {
    const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)));
    if (high) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(high)));
  }
#endif
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    if (word & 0x8080808080808080ULL) break;
  }
  for (; i < size; ++i) {
    if (static_cast<unsigned char>(data[i]) >= 0x80) return i;
  }
  return size;
}

char16_t Cp1252Char(unsigned char AByte) {
  return (AByte >= 0x80 && AByte < 0xA0) ? kCp1252High[AByte - 0x80] : char16_t(AByte);
}

// Runs of ASCII, the bulk of most text, skip the sequence decoder sixteen bytes
// at a time: measured, skipping them byte by byte already saved some 8% of
// reading and parsing a corpus of Pascal units (pasxml --bench).
bool IsValidUtf8(std::string_view ABytes) {
  char32_t code;
  for (size_t i = FirstNonAscii(ABytes, 0); i < ABytes.size(); i = FirstNonAscii(ABytes, i)) {
    const size_t len = Utf8SequenceLength(ABytes, i, code);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

// Written through a pointer into a string sized for the most units there can
// be (one per byte: no sequence gives more units than it has bytes) and cut
// to what was written: appending unit by unit took two thirds of decoding the
// used units' sources at a cold first completion answer (callgrind). Most
// sources are plain ASCII: those are widened in one pass, several times
// cheaper per character than the general loop.
std::u16string Utf8ToUtf16(std::string_view AUtf8) {
  std::u16string out(AUtf8.size(), u'\0');
  if (FirstNonAscii(AUtf8, 0) == AUtf8.size()) {
    for (size_t i = 0; i < AUtf8.size(); ++i) out[i] = static_cast<unsigned char>(AUtf8[i]);
    return out;
  }
  char16_t* to = out.data();
  char32_t code;
  for (size_t i = 0; i < AUtf8.size();) {
    const unsigned char b = static_cast<unsigned char>(AUtf8[i]);
    if (b < 0x80) {
      *to++ = b;
      ++i;
      continue;
    }
    const size_t len = Utf8SequenceLength(AUtf8, i, code);
    if (len == 0) {
      *to++ = u'\uFFFD';
      ++i;
    } else if (code < 0x10000) {
      *to++ = static_cast<char16_t>(code);
      i += len;
    } else {
      code -= 0x10000;
      *to++ = static_cast<char16_t>(0xD800 + (code >> 10));
      *to++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
      i += len;
    }
  }
  out.resize(static_cast<size_t>(to - out.data()));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view AText) {
  std::string out;
  out.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    char32_t c = AText[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < AText.size() && AText[i + 1] >= 0xDC00 &&
        AText[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (AText[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

TLineBreak DetectLineBreak(std::u16string_view AText) {
  for (size_t i = 0; i < AText.size(); ++i) {
    if (AText[i] == u'\n') return TLineBreak::LF;
    if (AText[i] == u'\r') {
      return (i + 1 < AText.size() && AText[i + 1] == u'\n') ? TLineBreak::CRLF : TLineBreak::CR;
    }
  }
  return TLineBreak::LF;
}

bool EndsWithLineBreak(std::u16string_view AText) {
  return !AText.empty() && (AText.back() == u'\r' || AText.back() == u'\n');
}

std::vector<std::u16string> SplitLines(std::u16string_view AText) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t i = 0; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (c != u'\r' && c != u'\n') continue;
    lines.emplace_back(AText.substr(start, i - start));
    if (c == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < AText.size()) lines.emplace_back(AText.substr(start));
  return lines;
}

TEncodingGuesses GuessEncodings(std::string_view AHead) {
  using enum TTextEncoding;
  TEncodingGuesses guesses;
  const auto add = [&](TTextEncoding AEncoding, bool AHasBom, size_t ABodyStart, bool ANeedsValid) {
    guesses.Items[guesses.Count++] = {AEncoding, AHasBom, ABodyStart, ANeedsValid};
  };
  // The UTF-32 marks begin like the UTF-16 LE one: tried first, and taken only
  // for valid UTF-32 (else FF FE 00 00 is UTF-16 LE, which keeps every byte).
  if (AHead.starts_with(std::string_view("\xFF\xFE\0\0", 4))) add(Utf32LE, true, 4, true);
  if (AHead.starts_with(std::string_view("\0\0\xFE\xFF", 4))) add(Utf32BE, true, 4, true);
  if (AHead.starts_with("\xEF\xBB\xBF")) add(Utf8, true, 3, true);
  if (AHead.starts_with("\xFF\xFE") || AHead.starts_with("\xFE\xFF")) {
    add(AHead[0] == '\xFF' ? Utf16LE : Utf16BE, true, 2, false);
    return guesses;
  }
  const std::string_view block = AHead.substr(0, TextHeadBytes);
  bool bigEndian = false;
  if (Utf32WithoutMark(block, bigEndian)) add(bigEndian ? Utf32BE : Utf32LE, false, 0, true);
  if (Utf16WithoutMark(block, bigEndian)) {
    add(bigEndian ? Utf16BE : Utf16LE, false, 0, false);
    return guesses;
  }
  add(Utf8, false, 0, true);
  // Also a UTF-8 mark followed by invalid bytes: the mark then shows as text,
  // and every byte survives a save.
  add(Windows1252, false, 0, false);
  return guesses;
}

bool IsValidIn(std::string_view ABody, TTextEncoding AEncoding) {
  switch (AEncoding) {
    case TTextEncoding::Utf8:
      return IsValidUtf8(ABody);
    case TTextEncoding::Utf32LE:
      return IsValidUtf32(ABody, false);
    case TTextEncoding::Utf32BE:
      return IsValidUtf32(ABody, true);
    default:
      return true;
  }
}

TTextFormat DetectEncoding(std::string_view ABytes, size_t& ABodyStart) {
  const TEncodingGuesses guesses = GuessEncodings(ABytes.substr(0, TextHeadBytes));
  for (size_t i = 0;; ++i) {
    const TEncodingGuess& guess = guesses.Items[i];
    if (i + 1 == guesses.Count || !guess.NeedsValid ||
        IsValidIn(ABytes.substr(guess.BodyStart), guess.Encoding)) {
      ABodyStart = guess.BodyStart;
      return {guess.Encoding, guess.HasBom};
    }
  }
}

bool IsTextHead(std::string_view AHead) {
  const TEncodingGuesses guesses = GuessEncodings(AHead);
  for (size_t i = 0; i < guesses.Count && IsWideEncoding(guesses.Items[i].Encoding); ++i) {
    const TEncodingGuess& guess = guesses.Items[i];
    if (!guess.NeedsValid || IsValidIn(AHead.substr(guess.BodyStart), guess.Encoding)) return true;
  }
  return AHead.find('\0') == std::string_view::npos;
}

TDecodedText DecodeText(std::string_view ABytes) {
  TDecodedText result;
  size_t start = 0;
  TTextFormat& format = result.Format;
  format = DetectEncoding(ABytes, start);
  const std::string_view body = ABytes.substr(start);
  switch (format.Encoding) {
    case TTextEncoding::Utf8:
      result.Text = Utf8ToUtf16(body);
      break;
    case TTextEncoding::Windows1252:
      result.Text = DecodeCp1252(body);
      break;
    default:
      result.Text = DecodeWide(body, format.Encoding, format.OddByte);
      break;
  }
  format.LineBreak = DetectLineBreak(result.Text);
  format.FinalLineBreak = EndsWithLineBreak(result.Text);
  return result;
}

std::u16string DecodeWide(std::string_view ABytes, TTextEncoding AEncoding, std::string& ARest) {
  switch (AEncoding) {
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE:
      return DecodeUtf16(ABytes, AEncoding == TTextEncoding::Utf16BE, ARest);
    case TTextEncoding::Utf32LE:
    case TTextEncoding::Utf32BE:
      return DecodeUtf32(ABytes, AEncoding == TTextEncoding::Utf32BE, ARest);
    default:
      ARest.clear();
      return {};
  }
}

bool CanEncode(std::u16string_view AText, TTextEncoding AEncoding) {
  if (AEncoding != TTextEncoding::Windows1252) return true;
  unsigned char b;
  for (char16_t c : AText)
    if (!Cp1252Byte(c, b)) return false;
  return true;
}

std::string EncodeText(std::u16string_view AText, const TTextFormat& AFormat) {
  std::string out;
  switch (AFormat.Encoding) {
    case TTextEncoding::Utf8:
      if (AFormat.HasBom) out = "\xEF\xBB\xBF";
      out += Utf16ToUtf8(AText);
      break;
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE: {
      const bool big = AFormat.Encoding == TTextEncoding::Utf16BE;
      if (AFormat.HasBom) out = big ? "\xFE\xFF" : "\xFF\xFE";
      out.reserve(out.size() + AText.size() * 2);
      for (char16_t c : AText) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        out.push_back(big ? hi : lo);
        out.push_back(big ? lo : hi);
      }
      out += AFormat.OddByte;
      break;
    }
    case TTextEncoding::Utf32LE:
    case TTextEncoding::Utf32BE: {
      const bool big = AFormat.Encoding == TTextEncoding::Utf32BE;
      if (AFormat.HasBom) out = big ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
      out.reserve(out.size() + AText.size() * 4);
      for (size_t i = 0; i < AText.size(); ++i) {
        char32_t c = AText[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < AText.size() && AText[i + 1] >= 0xDC00 && AText[i + 1] <= 0xDFFF) {
          c = 0x10000 + ((c - 0xD800) << 10) + (AText[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
          c = 0xFFFD;  // a lone surrogate half has no UTF-32 form
        }
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>(c >> (big ? 24 - 8 * k : 8 * k)));
      }
      out += AFormat.OddByte;
      break;
    }
    case TTextEncoding::Windows1252: {
      out.reserve(AText.size());
      for (size_t i = 0; i < AText.size(); ++i) {
        unsigned char b;
        if (!Cp1252Byte(AText[i], b)) {
          throw EEncodingError("The text holds characters that Windows-1252 cannot store (first at "
                               "position " + std::to_string(i + 1) + ")", i);
        }
        out.push_back(static_cast<char>(b));
      }
      break;
    }
  }
  return out;
}

std::string ReadFileBytes(const std::string& AFileName, uint64_t AMaxBytes) {
  TReadFile file;
  if (!file.Open(AFileName)) throw EFileError("Cannot open file \"" + AFileName + "\": " + file.Reason());
  const auto tooLarge = [&] {
    return EFileError("Cannot read file \"" + AFileName + "\": it is larger than " + SizeText(AMaxBytes));
  };
  if (file.Size() > AMaxBytes) throw tooLarge();
  std::string bytes;
  bytes.reserve(static_cast<size_t>(file.Size()));
  char buffer[65536];
  for (;;) {
    const int64_t n = file.Read(buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) throw EFileError("Cannot read file \"" + AFileName + "\": " + file.Reason());
    // A system file whose size says nothing is cut at the bound (a sized file
    // is read up to its size at the open, TReadFile).
    if (bytes.size() + static_cast<size_t>(n) > AMaxBytes) throw tooLarge();
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

std::string SizeText(uint64_t ABytes) {
  if (ABytes >= (uint64_t{1} << 20) && ABytes % (uint64_t{1} << 20) == 0) return std::to_string(ABytes >> 20) + " MiB";
  if (ABytes >= 1024 && ABytes % 1024 == 0) return std::to_string(ABytes >> 10) + " KiB";
  return std::to_string(ABytes) + " bytes";
}

void WriteFileBytes(const std::string& AFileName, std::string_view ABytes, TWriteSync ASync) {
  ReplaceFileBytes(AFileName, ABytes, ASync, 0644);
}

TDecodedText ReadTextFile(const std::string& AFileName) {
  return DecodeText(ReadFileBytes(AFileName));
}

}  // namespace iw
