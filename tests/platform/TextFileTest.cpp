// Decoding, encoding and file I/O of text files.
#include "common/HostilePaths.h"
#include "common/TempFolder.h"
#include "platform/IniFile.h"
#include "platform/RegularFile.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

using namespace iw;
using iw::test::EndsWith;
using iw::test::MakeHostilePaths;
using iw::test::THostilePath;
using iw::test::TTempFolder;

namespace {

struct DecodeCase {
  const char* Name;
  std::string Bytes;
  std::u16string Text;
  TTextEncoding Encoding;
  bool HasBom;
  TLineBreak LineBreak;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.Name; }

class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, DecodesAndRoundTrips) {
  const DecodeCase& c = GetParam();
  const TDecodedText decoded = DecodeText(c.Bytes);
  EXPECT_EQ(decoded.Text, c.Text);
  EXPECT_EQ(decoded.Format.Encoding, c.Encoding);
  EXPECT_EQ(decoded.Format.HasBom, c.HasBom);
  EXPECT_EQ(decoded.Format.LineBreak, c.LineBreak);
  EXPECT_EQ(EncodeText(decoded.Text, decoded.Format), c.Bytes) << "bytes changed on the way back";
}

const DecodeCase kDecodeCases[] = {
    {"Empty", "", u"", TTextEncoding::Utf8, false, TLineBreak::LF},
    {"Ascii", "begin\r\nend.", u"begin\r\nend.", TTextEncoding::Utf8, false, TLineBreak::CRLF},
    {"Utf8NoBom", "caf\xC3\xA9\n", u"caf\u00E9\n", TTextEncoding::Utf8, false, TLineBreak::LF},
    {"Utf8Astral", "\xF0\x9F\x98\x80", u"\U0001F600", TTextEncoding::Utf8, false, TLineBreak::LF},
    {"Utf8Bom", "\xEF\xBB\xBFx\ry", u"x\ry", TTextEncoding::Utf8, true, TLineBreak::CR},
    {"Utf8BomOnly", "\xEF\xBB\xBF", u"", TTextEncoding::Utf8, true, TLineBreak::LF},
    {"Utf16LE", std::string("\xFF\xFE" "a\0\n\0", 6), u"a\n", TTextEncoding::Utf16LE, true,
     TLineBreak::LF},
    {"Utf16BE", std::string("\xFE\xFF\0a\0\r\0\n", 8), u"a\r\n", TTextEncoding::Utf16BE, true,
     TLineBreak::CRLF},
    {"InvalidUtf8IsCp1252", "caf\xE9", u"caf\u00E9", TTextEncoding::Windows1252, false, TLineBreak::LF},
    // Past a block of sixteen ASCII bytes, and across a block's edge.
    {"InvalidAfterLongAsciiIsCp1252", "unit LongAsciiName;\xE9", u"unit LongAsciiName;\u00E9",
     TTextEncoding::Windows1252, false, TLineBreak::LF},
    {"Utf8AcrossABlockEdge", "unit LongAsciiN\xE2\x82\xAC;", u"unit LongAsciiN\u20AC;", TTextEncoding::Utf8,
     false, TLineBreak::LF},
    {"Cp1252Specials", "\x80\x96\x9F", u"\u20AC\u2013\u0178", TTextEncoding::Windows1252, false,
     TLineBreak::LF},
    {"Cp1252Unassigned", "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D",
     TTextEncoding::Windows1252, false, TLineBreak::LF},
    {"OverlongIsCp1252", "\xC0\xAF", u"\u00C0\u00AF", TTextEncoding::Windows1252, false, TLineBreak::LF},
    {"EncodedSurrogateIsCp1252", "\xED\xA0\x80", u"\u00ED\u00A0\u20AC", TTextEncoding::Windows1252, false,
     TLineBreak::LF},
    {"TruncatedUtf8IsCp1252", "ab\xE2\x82", u"ab\u00E2\u201A", TTextEncoding::Windows1252, false,
     TLineBreak::LF},
    {"BomThenInvalidKeepsBytes", "\xEF\xBB\xBF\xFF", u"\u00EF\u00BB\u00BF\u00FF", TTextEncoding::Windows1252,
     false, TLineBreak::LF},
    {"MixedBreaksFirstWins", "a\nb\r\nc\rd", u"a\nb\r\nc\rd", TTextEncoding::Utf8, false, TLineBreak::LF},
    {"MixedBreaksCrFirst", "a\rb\nc", u"a\rb\nc", TTextEncoding::Utf8, false, TLineBreak::CR},
    // An odd byte count: the last byte is no character, and it comes back.
    {"Utf16LEOddByte", std::string("\xFF\xFE" "a\0\n\0" "b", 7), u"a\n", TTextEncoding::Utf16LE, true,
     TLineBreak::LF},
    {"Utf16BEOddByte", std::string("\xFE\xFF\0a\0\r\0\n" "\xD8", 9), u"a\r\n", TTextEncoding::Utf16BE,
     true, TLineBreak::CRLF},
    {"Utf16LEOddByteAfterLoneSurrogate", std::string("\xFF\xFE\x00\xD8\x00", 5), u"\xD800",
     TTextEncoding::Utf16LE, true, TLineBreak::LF},
    {"Utf16LEMarkAndOneByte", std::string("\xFF\xFE\0", 3), u"", TTextEncoding::Utf16LE, true, TLineBreak::LF},
    {"Utf16BEMarkAndOneByte", "\xFE\xFFz", u"", TTextEncoding::Utf16BE, true, TLineBreak::LF},
    // UTF-32 with its mark; FF FE 00 00 before what is no UTF-32 stays UTF-16 LE.
    {"Utf32LE", std::string("\xFF\xFE\0\0" "a\0\0\0" "\n\0\0\0", 12), u"a\n", TTextEncoding::Utf32LE, true,
     TLineBreak::LF},
    {"Utf32BEAstral", std::string("\0\0\xFE\xFF" "\0\x01\xF6\x00" "\0\0\0\r", 12), u"\U0001F600\r",
     TTextEncoding::Utf32BE, true, TLineBreak::CR},
    {"Utf32LEOddBytes", std::string("\xFF\xFE\0\0" "a\0\0\0" "b\0", 10), u"a", TTextEncoding::Utf32LE, true,
     TLineBreak::LF},
    {"NoUtf32IsUtf16LE", std::string("\xFF\xFE\0\0" "\0\0\x11\0", 8), std::u16string(u"\0\0\u0011", 3),
     TTextEncoding::Utf16LE, true, TLineBreak::LF},
    // Without a mark, UTF-16 shows in its zero bytes.
    {"Utf16LEWithoutMark", std::string("a\0\xE9\0\r\0\n\0", 8), u"a\u00E9\r\n", TTextEncoding::Utf16LE, false,
     TLineBreak::CRLF},
    {"Utf16LEWithoutMarkCyrillic",
     std::string("\x1F\x04\x40\x04 \0\x3E\x04\n\0" "\x1F\x04\x40\x04 \0\x3E\x04\n\0"
                 "\x1F\x04\x40\x04 \0\x3E\x04\n\0" "\x1F\x04\x40\x04 \0\x3E\x04\n\0", 40),
     u"\u041F\u0440 \u043E\n\u041F\u0440 \u043E\n\u041F\u0440 \u043E\n\u041F\u0440 \u043E\n", TTextEncoding::Utf16LE,
     false, TLineBreak::LF},
    {"Utf16BEWithoutMark", std::string("\0a\0b\0\n", 6), u"ab\n", TTextEncoding::Utf16BE, false, TLineBreak::LF},
    {"ZeroBytesThatAreNoUtf16", std::string("ab\0\0", 4), std::u16string(u"ab\0\0", 4), TTextEncoding::Utf8, false,
     TLineBreak::LF},
    // A short text with a NUL or two is no UTF-16: too few characters to tell.
    {"ShortTextWithANulIsUtf8", std::string("hello\0", 6), std::u16string(u"hello\0", 6), TTextEncoding::Utf8,
     false, TLineBreak::LF},
    {"NulAfterThreeLettersIsUtf8", std::string("abc\0", 4), std::u16string(u"abc\0", 4), TTextEncoding::Utf8, false,
     TLineBreak::LF},
    {"ShortCp1252WithANul", std::string("caf\xE9\0x", 6), std::u16string(u"caf\u00E9\0x", 6),
     TTextEncoding::Windows1252, false, TLineBreak::LF},
    // Too short for UTF-16 without a mark: its bytes are UTF-8 or Windows-1252.
    {"OddUtf16WithoutMarkIsUtf8", std::string("a\0b", 3), std::u16string(u"a\0b", 3), TTextEncoding::Utf8,
     false, TLineBreak::LF},
    {"OddUtf16WithoutMarkIsCp1252", std::string("\x00\xD8\x41", 3), std::u16string(u"\0\u00D8A", 3),
     TTextEncoding::Windows1252, false, TLineBreak::LF},
};

INSTANTIATE_TEST_SUITE_P(Bytes, DecodeTable, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- UTF-16 and UTF-32 without a mark ----------------------------------------------

std::string Wide(std::u16string_view AText, TTextEncoding AEncoding) {
  return EncodeText(AText, {AEncoding, false, TLineBreak::CRLF});
}

std::u16string Repeated(std::u16string_view AText, int ACount) {
  std::u16string text;
  for (int i = 0; i < ACount; ++i) text += AText;
  return text;
}

std::u16string Lines(std::u16string_view ALine, int ACount) { return Repeated(std::u16string(ALine) + u"\r\n", ACount); }

// Bytes that are no text of any kind, or only 8-bit text, whatever their zeros.
std::vector<std::pair<std::string, std::string>> NoWideText() {
  std::vector<std::pair<std::string, std::string>> rows;
  TReadFile self;  // this program: a real executable
  std::string elf(TextHeadBytes, '\0');
  if (self.Open("/proc/self/exe"))
    elf.resize(static_cast<size_t>(std::max<int64_t>(self.ReadUpTo(elf.data(), elf.size()), 0)));
  rows.emplace_back("ELF", elf);
  // A whole 1x1 PNG image.
  rows.emplace_back(
      "PNG", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1F\x15\xC4\x89"
                         "\0\0\0\x0AIDAT\x78\x9C\x63\0\x01\0\0\x05\0\x01\x0D\x0A\x2D\xB4"
                         "\0\0\0\0IEND\xAE\x42\x60\x82",
                         67));
  std::mt19937 random(12345);
  for (int i = 0; i < 200; ++i) {
    std::string bytes(TextHeadBytes + i, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    rows.emplace_back("random " + std::to_string(i), bytes);
  }
  // 16-bit little numbers: zeros at one position only, but control codes.
  std::string numbers;
  for (int i = 0; i < 500; ++i) numbers += std::string{static_cast<char>(i % 40 + 1), '\0'};
  rows.emplace_back("little numbers", numbers);
  // 8-bit text with NUL bytes here and there.
  std::string padded;
  for (int i = 0; i < 100; ++i) padded += std::string("procedure Run;") + std::string(i % 3 + 1, '\0');
  rows.emplace_back("8-bit text with NULs", padded);
  return rows;
}

// Without a mark, UTF-16 and UTF-32 are known by where their zero bytes stand,
// also when characters such as U+3000, U+0400 or U+0100 put a zero at the other
// position; 8-bit text without a zero byte never is, nor is binary data. Each
// text comes back byte for byte. Before, any zero at both positions gave up, so
// the rows with U+3000, U+0400 and U+0100 opened as Windows-1252 or UTF-8.
TEST(TextFile, WideTextWithoutAMark) {
  using enum TTextEncoding;
  const std::u16string cjk = Lines(u"  Writeln('line'); // \u51E6\u7406\u3000\u958B\u59CB", 20);
  const std::u16string blank = Lines(u"  Writeln('line'); // \u51E6\u7406 \u958B\u59CB", 20);
  const std::u16string cyrillic = Lines(u"  Writeln('\u0400\u0442\u043E'); // \u0442\u0435\u0441\u0442", 20);
  const std::u16string latin = Lines(u"  \u0100bc := \u0101; // \u0100", 20);
  const std::u16string prose = Lines(
      u"\u51E6\u7406\u3092\u958B\u59CB\u3057\u307E\u3059\u3002\u4E00\u89A7\u3092\u8868\u793A\u3057\u307E"
      u"\u3059\u3002",
      12);
  const std::u16string astral = Lines(u"x = '\U0001F600'; // \U00020BB7", 10);
  const std::u16string log = Lines(u"\x1B[32mINFO\x1B[0m step 7 done", 20);
  const std::u16string typed = Lines(u"Name\b\b\b\b____\a \v total\f", 20);
  const std::u16string fields = Lines(u"35=D\u000149=ACME\u000156=X\u0001", 20);
  const std::u16string tabs = Repeated(u"1\t0\t1\t0\n", 20);
  const std::u16string devanagari = Lines(u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E", 20);
  const std::u16string hiragana = Lines(u"\u3072\u3089\u304C\u306A\u3060\u3051\u306E\u3076\u3093\u3057\u3087\u3046", 20);
  // 57 bytes with one NUL; 43 bytes of names each ended by a NUL (all at even
  // offsets, where the zeros of UTF-16 BE stand).
  const std::string strayNul = std::string("unit A;\ninterface\nimplementation\0\nbegin\nend.\n{ the end }\n", 57);
  const std::string nulList = std::string("main.pas\0unit1.pas\0unit2.pas\0utils.pas\0a.p\0", 43);
  const std::string cp1252Nul = "The caf\xE9 opens at eight; the station is next door." + std::string("\0\r\n", 3);
  const std::string utf8Nul = Utf16ToUtf8(u"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440! \u041A\u0430\u043A \u0434\u0435\u043B\u0430?") + std::string("\0\n", 2);
  const struct {
    const char* Name;
    std::string Bytes;
    TTextEncoding Encoding;
    std::u16string Text;  // empty: not checked
  } rows[] = {
      {"CJK with U+3000, LE", Wide(cjk, Utf16LE), Utf16LE, cjk},
      {"CJK with U+3000, BE", Wide(cjk, Utf16BE), Utf16BE, cjk},
      {"CJK with a blank, LE", Wide(blank, Utf16LE), Utf16LE, blank},
      {"Cyrillic with U+0400, LE", Wide(cyrillic, Utf16LE), Utf16LE, cyrillic},
      {"Cyrillic with U+0400, BE", Wide(cyrillic, Utf16BE), Utf16BE, cyrillic},
      {"Latin with U+0100, BE", Wide(latin, Utf16BE), Utf16BE, latin},
      {"Japanese prose with U+4E00, LE", Wide(prose, Utf16LE), Utf16LE, prose},
      {"surrogate pairs, LE", Wide(astral, Utf16LE), Utf16LE, astral},
      {"CJK, UTF-32 LE", Wide(cjk, Utf32LE), Utf32LE, cjk},
      {"Cyrillic, UTF-32 BE", Wide(cyrillic, Utf32BE), Utf32BE, cyrillic},
      {"surrogate pairs, UTF-32 BE", Wide(astral, Utf32BE), Utf32BE, astral},
      // 8-bit text has no zero byte: never wide.
      {"Latin-1 8-bit", std::string(80, '\xE9') + "caf\xE9 na\xEFve\r\n", Windows1252, {}},
      {"CJK in UTF-8", Utf16ToUtf8(cjk), Utf8, cjk},
      // Short texts: two characters tell, one zero at the end alone does not.
      {"short, LE", std::string("a\0b\0", 4), Utf16LE, u"ab"},
      {"short, BE", std::string("\0a\0\n", 4), Utf16BE, u"a\n"},
      {"short, UTF-32 LE", std::string("a\0\0\0b\0\0\0", 8), Utf32LE, u"ab"},
      {"one UTF-32 character is too few", std::string("a\0\0\0", 4), Utf8, {}},
      {"short, a lone low surrogate", std::string("a\0\x00\xDC", 4), Windows1252, {}},
      // Too short to tell without a single character below U+0100: 8-bit.
      {"short CJK without ASCII", Wide(u"\u51E6\u7406\u3000\u958B\u59CB", Utf16LE), Windows1252, {}},
      // Control characters that text holds (escape sequences, bell, backspace,
      // vertical tab, page break, field separators) are text in any width.
      {"coloured log, LE", Wide(log, Utf16LE), Utf16LE, log},
      {"coloured log, BE", Wide(log, Utf16BE), Utf16BE, log},
      {"coloured log, UTF-32 LE", Wide(log, Utf32LE), Utf32LE, log},
      {"bell, backspace, vertical tab, page break, LE", Wide(typed, Utf16LE), Utf16LE, typed},
      {"fields split by U+0001, LE", Wide(fields, Utf16LE), Utf16LE, fields},
      // Every second character below U+0011: as UTF-32 each pair of them would
      // be one character past U+FFFF, which text hardly ever holds.
      {"tabs, LE", Wide(tabs, Utf16LE), Utf16LE, tabs},
      {"one line of tabs, LE", Wide(u"1\t0\t1\t0\n", Utf16LE), Utf16LE, u"1\t0\t1\t0\n"},
      {"one line split by U+0001, LE", Wide(u"a\u0001b\u0001c\u0001d\n", Utf16LE), Utf16LE,
       u"a\u0001b\u0001c\u0001d\n"},
      {"a character past U+FFFF in each pair, UTF-32 LE", Wide(u"\U0001F600 \U0001F601\n", Utf32LE), Utf32LE, {}},
      // Few zero bytes, and the rest 8-bit text: a stray NUL or two, not UTF-16.
      {"a unit with a stray NUL", strayNul, Utf8, {}},
      {"names split by NULs", nulList, Utf8, {}},
      {"Windows-1252 with a stray NUL", cp1252Nul, Windows1252, {}},
      {"UTF-8 Cyrillic with a stray NUL", utf8Nul, Utf8, {}},
      // Scripts whose characters may be made of two ASCII bytes.
      {"Devanagari, LE", Wide(devanagari, Utf16LE), Utf16LE, devanagari},
      {"hiragana, LE", Wide(hiragana, Utf16LE), Utf16LE, hiragana},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const TDecodedText decoded = DecodeText(row.Bytes);
    EXPECT_EQ(EncodingName(decoded.Format.Encoding), EncodingName(row.Encoding));
    EXPECT_FALSE(decoded.Format.HasBom);
    if (!row.Text.empty()) {
      EXPECT_EQ(decoded.Text, row.Text);
    }
    EXPECT_EQ(EncodeText(decoded.Text, decoded.Format), row.Bytes) << "bytes changed on the way back";
    // Text by its head: wide, or 8-bit without a NUL byte.
    const bool wide = row.Encoding != Utf8 && row.Encoding != Windows1252;
    EXPECT_EQ(IsTextHead(std::string_view(row.Bytes).substr(0, TextHeadBytes)),
              wide || row.Bytes.find('\0') == std::string::npos);
  }
  for (const auto& [name, bytes] : NoWideText()) {
    SCOPED_TRACE(name);
    const TTextEncoding found = DecodeText(bytes).Format.Encoding;
    EXPECT_TRUE(found == Utf8 || found == Windows1252) << EncodingName(found);
    EXPECT_EQ(IsTextHead(std::string_view(bytes).substr(0, TextHeadBytes)),
              bytes.find('\0') == std::string::npos);
  }
}

// A UTF-32 guess needs every unit valid to the end (else a save would not give
// the bytes back); a later bad unit leaves the next guess, as with a mark.
TEST(TextFile, Utf32WithoutAMarkMustHoldToTheEnd) {
  std::string bytes = Wide(Lines(u"begin end;", 500), TTextEncoding::Utf32LE);
  EXPECT_EQ(DecodeText(bytes).Format.Encoding, TTextEncoding::Utf32LE);
  bytes += std::string("\0\0\x11\0", 4);  // past U+10FFFF, after the first 4 KiB
  const TDecodedText decoded = DecodeText(bytes);
  EXPECT_EQ(decoded.Format.Encoding, TTextEncoding::Utf8);
  EXPECT_EQ(EncodeText(decoded.Text, decoded.Format), bytes);
  EXPECT_TRUE(IsTextHead(std::string_view(bytes).substr(0, TextHeadBytes)))
      << "the head alone looks like UTF-32";
}

TEST(TextFile, EveryByteSurvivesCp1252) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const TDecodedText decoded = DecodeText(all);
  ASSERT_EQ(decoded.Format.Encoding, TTextEncoding::Windows1252);
  EXPECT_EQ(EncodeText(decoded.Text, decoded.Format), all);
}

// The odd byte stays after the text, edited or not, and only in UTF-16.
TEST(TextFile, OddUtf16ByteIsKeptOutsideTheText) {
  const TDecodedText decoded = DecodeText(std::string("\xFF\xFE" "a\0b", 5));
  EXPECT_EQ(decoded.Text, u"a");
  EXPECT_EQ(decoded.Format.OddByte, "b");
  EXPECT_EQ(EncodeText(u"xy", decoded.Format), std::string("\xFF\xFE" "x\0y\0b", 7));
  TTextFormat utf8 = decoded.Format;
  utf8.Encoding = TTextEncoding::Utf8;
  utf8.HasBom = false;
  EXPECT_EQ(EncodeText(u"xy", utf8), "xy");
  EXPECT_TRUE(DecodeText(std::string("\xFF\xFE" "a\0", 4)).Format.OddByte.empty());
}

TEST(TextFile, Cp1252RefusesCharactersItCannotHold) {
  const TTextFormat cp1252{TTextEncoding::Windows1252, false, TLineBreak::LF};
  EXPECT_FALSE(CanEncode(u"ab\u4E2D", TTextEncoding::Windows1252));
  EXPECT_TRUE(CanEncode(u"ab\u4E2D", TTextEncoding::Utf8));
  try {
    EncodeText(u"ab\u4E2D", cp1252);
    FAIL() << "expected EEncodingError";
  } catch (const EEncodingError& e) {
    EXPECT_EQ(e.Position, 2u);
  }
}

TEST(TextFile, Utf8EncodingOfLoneSurrogate) {
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
}

// Every kind of sequence, and bad bytes anywhere (one U+FFFD each), give the
// right units however many the text ends up with.
TEST(TextFile, Utf8DecodingTable) {
  const struct {
    std::string Utf8;
    std::u16string Utf16;
  } rows[] = {
      {"", u""},
      {"plain ASCII", u"plain ASCII"},
      {"\xC3\xA9t\xC3\xA9", u"\u00e9t\u00e9"},
      {"\xE2\x82\xAC", u"\u20ac"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},                 // four bytes, two units
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", u"\U0001F600\U0001F600"},
      {"\xFF", u"\uFFFD"},
      {"ab\xE2\x82", u"ab\uFFFD\uFFFD"},                    // cut short at the end
      {"\x80\x80x", u"\uFFFD\uFFFDx"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& row : rows) EXPECT_EQ(Utf8ToUtf16(row.Utf8), row.Utf16) << row.Utf8;
}

TEST(TextFile, SplitLines) {
  using V = std::vector<std::u16string>;
  EXPECT_EQ(SplitLines(u""), V{});
  EXPECT_EQ(SplitLines(u"a"), V{u"a"});
  EXPECT_EQ(SplitLines(u"a\r\nb\rc\nd"), (V{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(SplitLines(u"a\n"), V{u"a"});
  EXPECT_EQ(SplitLines(u"\n\n"), (V{u"", u""}));
  EXPECT_EQ(SplitLines(u"a\r\n\r\n"), (V{u"a", u""}));
}

TEST(TextFile, FileRoundTripAndErrors) {
  TTempFolder temp;
  const std::filesystem::path dir = temp.Path();
  const std::string name = (dir / "a.txt").string();
  WriteFileBytes(name, "old");
  WriteFileBytes(name, "\xEF\xBB\xBFnew\r\n");
  const TDecodedText t = ReadTextFile(name);
  EXPECT_EQ(t.Text, u"new\r\n");
  EXPECT_EQ(t.Format, (TTextFormat{TTextEncoding::Utf8, true, TLineBreak::CRLF}));
  EXPECT_FALSE(std::filesystem::exists(name + ".iwtmp"));

  // Settings and caches are rewritten as documents are: the file keeps its mode,
  // owner and hard links, and a link to it stays a link.
  ::chmod(name.c_str(), 0600);
  if (::geteuid() == 0) { ASSERT_EQ(::chown(name.c_str(), 65534, 65534), 0); }
  const std::string link = (dir / "hard.txt").string(), symlink = (dir / "sym.txt").string();
  ASSERT_EQ(::link(name.c_str(), link.c_str()), 0);
  std::filesystem::create_symlink("a.txt", symlink);
  WriteFileBytes(symlink, "shared");
  struct stat st {};
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_nlink, 2u);
  if (::geteuid() == 0) { EXPECT_EQ(st.st_uid, 65534u); }
  EXPECT_EQ(ReadFileBytes(link), "shared");
  EXPECT_TRUE(std::filesystem::is_symlink(symlink));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 3) << "a temporary or backup file left";
  // A link to nowhere makes the file it names; a pipe under the name is refused, not replaced.
  std::filesystem::create_symlink("made.txt", dir / "dangling.txt");
  WriteFileBytes((dir / "dangling.txt").string(), "made");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.txt"));
  EXPECT_EQ(ReadFileBytes((dir / "made.txt").string()), "made");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  EXPECT_THROW(WriteFileBytes((dir / "pipe").string(), "x"), EFileError);
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe"));

  EXPECT_THROW(ReadFileBytes((dir / "missing.txt").string()), EFileError);
  EXPECT_THROW(ReadFileBytes(dir.string()), EFileError);
  EXPECT_THROW(WriteFileBytes((dir / "no" / "such" / "b.txt").string(), "x"), EFileError);
  try {
    ReadFileBytes((dir / "missing.txt").string());
  } catch (const EFileError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.txt"), std::string::npos);
  }
}

// Every whole-file read (settings, plugins, unit cache, include files) refuses
// what is not a regular file with an error that names it and says why, and
// never waits on it: before, the FIFO rows blocked in open and /dev/zero read on
// until memory ran out.
TEST(TextFile, ReadsRefuseWhatIsNotARegularFile) {
  TTempFolder temp;
  using TRead = std::function<void(const std::string&)>;
  const std::pair<const char*, TRead> reads[] = {
      {"ReadFileBytes", [](const std::string& AName) { ReadFileBytes(AName); }},
      {"ReadTextFile", [](const std::string& AName) { ReadTextFile(AName); }},
      {"TIniFile::LoadFromFile", [](const std::string& AName) { TIniFile::LoadFromFile(AName); }},
  };
  for (const THostilePath& path : MakeHostilePaths(temp, ".ini")) {
    for (const auto& [what, read] : reads) {
      if (path.Kind == "missing" && std::string(what) == "TIniFile::LoadFromFile") continue;  // defaults
      try {
        read(path.Path);
        ADD_FAILURE() << what << " read " << path.Kind;
      } catch (const EFileError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("\"" + path.Path + "\""), std::string::npos) << what << ": " << text;
        EXPECT_TRUE(EndsWith(text, path.Reason)) << what << ": " << text;
      }
    }
  }
}

// A bound on the size holds however the file came to be that long.
TEST(TextFile, ReadStopsAtTheBound) {
  TTempFolder temp;
  const std::string name = temp.Write("big.txt", std::string(5000, 'x'));
  EXPECT_EQ(ReadFileBytes(name, 5000).size(), 5000u);
  try {
    ReadFileBytes(name, 4096);
    ADD_FAILURE();
  } catch (const EFileError& e) {
    EXPECT_TRUE(EndsWith(e.what(), "big.txt\": it is larger than 4 KiB")) << e.what();
  }
}

}  // namespace
