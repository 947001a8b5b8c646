// The in-memory INI file: text form, value forms, listing and errors.
#include "platform/IniFile.h"
#include "platform/TextFile.h"
#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace iw;
using iw::test::TTempFolder;

// Writes to three sections in mixed order, then checks the text form. Keys are grouped under their
// section in first-write order, with a blank line between sections. A bool is written as 1, and a
// colour as the signed 32-bit integer of its pattern, so 0xFF000000 becomes -16777216. Section and
// key lookups ignore case.
TEST(IniFile, WritesInOrderAndReadsBack) {
  TIniFile ini;
  ini.WriteString("General", "Path", "/home/ünï/src");
  ini.WriteInteger("Theme", "Index", 2);
  ini.WriteString("General", "Mask", "  *.pas;a=b ");  // raw: blanks and "=" kept
  ini.WriteBool("General", "WantTab", true);
  ini.WriteColor("Stylers", "Pascal.Simple Quote", 0xFF000000);
  // The differently cased name finds the existing General/Path entry. Its value changes, but the
  // first-written spelling "Path" and its place stay, as the expected text shows.
  ini.WriteString("general", "PATH", "/opt");  // same key, replaced in place
  const std::string text = ini.ToText();
  EXPECT_EQ(text,
            "[General]\nPath=/opt\nMask=  *.pas;a=b \nWantTab=1\n"
            "\n[Theme]\nIndex=2\n"
            "\n[Stylers]\nPascal.Simple Quote=-16777216\n");

  // Parsing the written text and writing it again must give the same bytes.
  const TIniFile back = TIniFile::FromText(text);
  EXPECT_EQ(back.ToText(), text);
  EXPECT_EQ(back.ReadString("GENERAL", "mask", "?"), "  *.pas;a=b ");
  EXPECT_EQ(back.ReadColor("Stylers", "pascal.simple quote", 0), 0xFF000000u);
  // The colour stored as -16777216 also reads as an integer, so both readers share one stored
  // form.
  EXPECT_EQ(back.ReadInteger("Stylers", "Pascal.Simple Quote", 0), -16777216);
  EXPECT_TRUE(back.ReadBool("General", "WantTab", false));
}

// Hand-written text with a UTF-8 byte order mark, comments, CR LF breaks, a padded header and key,
// a key repeated in another case, and a header repeated in another case.
TEST(IniFile, ReadsHandWrittenText) {
  const TIniFile ini = TIniFile::FromText(
      "\xEF\xBB\xBF; written by hand\r\n"
      "  [ General ]  \r\n"
      "   Key One = value \r\n"
      "# a note\r\n"
      "Dup=first\r\n"
      "dup=second\r\n"
      "\r\n"
      "[Other]\r\n"
      "Empty=\r\n"
      "[GENERAL]\r\n"
      "Late=yes");
  // Blanks around the header name and the key name are trimmed, but the value keeps its blank on
  // each side. The line is written back as "Key One= value ".
  EXPECT_EQ(ini.ReadString("General", "Key One", "?"), " value ");
  // Of two keys that differ only in case, the first one answers a read.
  EXPECT_EQ(ini.ReadString("General", "Dup", "?"), "first");
  EXPECT_EQ(ini.ReadString("General", "Late", "?"), "yes") << "a repeated header adds to the first";
  EXPECT_EQ(ini.ReadString("Other", "Empty", "?"), "");
  EXPECT_EQ(ini.ReadString("Other", "Missing", "?"), "?");
  // Each section is listed once, in its first-seen spelling and order, though "GENERAL" appears
  // twice.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"General", "Other"}));
  // The repeated Dup is listed once. Late, under the repeated header, joins the first General.
  EXPECT_EQ(ini.ReadSection("general"), (std::vector<std::string>{"Key One", "Dup", "Late"}));
  // Comments, the mark and the CR LF breaks survive; repeated keys are kept too.
  EXPECT_EQ(ini.ToText(),
            "\xEF\xBB\xBF; written by hand\r\n"
            "\r\n[General]\r\nKey One= value \r\n# a note\r\nDup=first\r\ndup=second\r\nLate=yes\r\n"
            "\r\n[Other]\r\nEmpty=\r\n");
}

// Bytes that start with FF FE are read as UTF-16 little-endian. The value comes back as UTF-8, and
// ToText writes the text as UTF-8 with the UTF-8 mark in front.
TEST(IniFile, ReadsUtf16WithMark) {
  // The explicit length of 16 keeps the embedded zero bytes, which would end a C string.
  const std::string bytes("\xFF\xFE[\0S\0]\0\n\0K\0=\0\xE9\0", 16);
  const TIniFile ini = TIniFile::FromText(bytes);
  EXPECT_EQ(ini.ReadString("S", "K", "?"), "\xC3\xA9");
  EXPECT_EQ(ini.ToText(), "\xEF\xBB\xBF[S]\nK=\xC3\xA9\n");
}

// Each row is a value text and whether ReadInteger accepts it. Accepted forms are an optional
// sign, then decimal digits or hex after "$" or "0x"/"0X", with blanks around the whole allowed.
TEST(IniFile, NumberForms) {
  struct Row {
    const char* Text;
    bool IsInteger;
    int32_t Integer;
  };
  // Up to eight hex digits are taken as the 32-bit pattern, so $FF000000 gives -16777216. Decimal
  // outside the int32 range and hex wider than 32 bits are refused. A sign goes before "$", never
  // after it, and must touch the digits.
  const Row rows[] = {
      {"42", true, 42},
      {" -7\t", true, -7},
      {"+5", true, 5},
      {"$FF000000", true, -16777216},
      {"0xff", true, 255},
      {"0XA9A9A9", true, 0xA9A9A9},
      {"-$10", true, -16},
      {"-16777216", true, -16777216},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"$100000000", false, 0},
      {"", false, 0},
      {"abc", false, 0},
      {"12abc", false, 0},
      {"1.5", false, 0},
      {"$", false, 0},
      {"--5", false, 0},
      {"- 5", false, 0},
      {"$-5", false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Text);
    TIniFile ini;
    ini.WriteString("S", "K", r.Text);
    // Text that is no integer gives the default, 99.
    EXPECT_EQ(ini.ReadInteger("S", "K", 99), r.IsInteger ? r.Integer : 99);
    // ReadBool uses the same parse: a non-zero integer is true, zero is false, and unreadable text
    // gives the default.
    EXPECT_EQ(ini.ReadBool("S", "K", true), r.IsInteger ? r.Integer != 0 : true);
  }
  TIniFile ini;
  EXPECT_EQ(ini.ReadInteger("S", "Missing", -3), -3);
  EXPECT_EQ(ini.ReadColor("S", "Missing", 0xFFA9A9A9), 0xFFA9A9A9u);
  ini.WriteColor("S", "C", 0xFFA9A9A9);
  // A colour is written as the signed decimal of its 32-bit pattern: 0xFFA9A9A9 less 2^32 is
  // -5658199.
  EXPECT_EQ(ini.ReadString("S", "C", ""), "-5658199");
  ini.WriteString("S", "C", "not a colour");
  // Unreadable text makes ReadColor return its default.
  EXPECT_EQ(ini.ReadColor("S", "C", 0x12345678), 0x12345678u);
}

// ReadFloat takes a comma or a point as the decimal separator, and exponent forms. It refuses nan,
// inf, two separators and a doubled sign, giving the default -1.
TEST(IniFile, FloatForms) {
  struct Row {
    const char* Text;
    double Value;  // -1 when the text is not a number
  };
  const Row rows[] = {{"50", 50},       {" 42.5 ", 42.5}, {"42,5", 42.5}, {"1e2", 100},
                      {"-0.25", -0.25}, {"abc", -1},      {"", -1},       {"nan", -1},
                      {"inf", -1},      {"1.5.5", -1},    {"1,5.5", -1},  {"++1", -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Text);
    TIniFile ini;
    ini.WriteString("S", "K", r.Text);
    EXPECT_EQ(ini.ReadFloat("S", "K", -1), r.Value);
  }
  TIniFile ini;
  // Each value written by WriteFloat must read back exactly, 0.1 included, so the written text
  // must carry enough digits.
  for (const double value : {50.0, 0.1, 12.75, -3.0}) {
    ini.WriteFloat("S", "F", value);
    EXPECT_EQ(ini.ReadFloat("S", "F", -1), value);
  }
  ini.WriteFloat("S", "F", 50);
  // A whole number is written with no fraction or exponent.
  EXPECT_EQ(ini.ReadString("S", "F", ""), "50");
}

// A bad line is skipped, named with its number, and written back where it stood;
// the lines around it are taken.
TEST(IniFile, BadLinesAreSkippedAndKept) {
  // Each row puts one bad line among good ones, with its 1-based line number and a piece of the
  // expected message.
  struct Row {
    const char* Name;
    std::string Text;
    int Line;
    const char* Quoted;  // a piece the message must show
  };
  const Row rows[] = {
      {"KeyBeforeSection", "Key=1\n\n[S]\nA=1\n", 1, "\"Key\""},
      {"HeaderWithoutBracket", "[S]\nA=1\n[General\nB=2\n", 3, "\"[General\""},
      {"HeaderWithoutName", "[S]\nA=1\n[ ]\nB=2\n", 3, "\"[ ]\""},
      {"NeitherKeyNorHeader", "[S]\r\nA=1\r\njust text\r\nB=2\r\n", 3, "\"just text\""},
      {"KeyWithoutName", "[S]\nA=1\n = 1\nB=2\n", 3, "\"= 1\""},
      {"NotUtf8", "[S]\nA=1\nC=caf\xE9\nB=2\n", 3, "not UTF-8"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    const TIniFile ini = TIniFile::FromText(r.Text);
    // ASSERT stops the row when the count is wrong, since the [0] below would read past an empty
    // list.
    ASSERT_EQ(ini.SkippedLines().size(), 1u);
    EXPECT_EQ(ini.SkippedLines()[0].Line, r.Line);
    const std::string& message = ini.SkippedLines()[0].Message;
    // rfind from position 0 checks that the message starts with "line N: ".
    EXPECT_EQ(message.rfind("line " + std::to_string(r.Line) + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(r.Quoted), std::string::npos) << message;
    EXPECT_EQ(ini.ReadString("S", "A", "?"), "1");
    if (r.Line > 1) {
      EXPECT_EQ(ini.ReadString("S", "B", "?"), "2") << "a key after the bad line counts";
    }
    // Written back unchanged, and still the only line skipped when read again.
    EXPECT_EQ(ini.ToText(), r.Text);
    // The bad line is written back as it stood, so a second read skips it again.
    EXPECT_EQ(TIniFile::FromText(ini.ToText()).SkippedLines().size(), 1u);
  }
  // Good text leaves the list of skipped lines empty.
  EXPECT_TRUE(TIniFile::FromText("[S]\nA=1\n").SkippedLines().empty());
}

// A key repeated in a section (a skipped header leaves the keys under it to the
// section above; a repeated header adds to the first) is written once, with the
// value written, where the first one stood; the lines around it stay.
TEST(IniFile, RepeatedKeysAreWrittenOnce) {
  // GutterWidth appears more than once under General in each row: under a skipped header, under a
  // repeated header, or repeated outright. Written is the text after setting it to 60.
  const struct {
    const char* Name;
    std::string Text;
    std::string Written;
  } rows[] = {
      {"UnderASkippedHeader", "[General]\nGutterWidth=50\n[Gen eral\nGutterWidth=70\nTabSize=4\n",
       "[General]\nGutterWidth=60\n[Gen eral\nTabSize=4\n"},
      {"UnderARepeatedHeader", "[General]\nGutterWidth=50\n\n[Theme]\nIndex=1\n[general]\ngutterwidth=70\n",
       "[General]\nGutterWidth=60\n\n[Theme]\nIndex=1\n"},
      {"ThreeTimes", "[General]\n# note\ngutterWidth=1\nGUTTERWIDTH=2\nx=1\nGutterWidth=3\n",
       "[General]\n# note\ngutterWidth=60\nx=1\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    TIniFile ini = TIniFile::FromText(row.Text);
    EXPECT_NE(ini.ReadString("General", "GutterWidth", "?"), "?");
    // The write replaces the first occurrence's value, keeping its spelling (gutterWidth in the
    // third row), and removes every later occurrence.
    ini.WriteString("General", "GutterWidth", "60");
    EXPECT_EQ(ini.ToText(), row.Written);
    EXPECT_EQ(ini.ReadString("General", "GutterWidth", "?"), "60");
    ini.WriteString("General", "New", "1");  // the index follows the removals
    EXPECT_EQ(ini.ReadString("General", "New", "?"), "1");
    // Reading the written text back finds only the new value.
    EXPECT_EQ(TIniFile::FromText(ini.ToText()).ReadString("General", "GutterWidth", "?"), "60");
  }
}

// A file of 100,000 sections reads, finds, changes and writes back in file order.
// (The lookups are indexed; the settings bench figure is in the commit that made them.)
TEST(IniFile, ManySections) {
  // Each of the 100,000 sections holds one key K whose value is the section's number.
  std::string text;
  for (int i = 0; i < 100'000; ++i) text += "[S" + std::to_string(i) + "]\nK=" + std::to_string(i) + "\n";
  TIniFile ini = TIniFile::FromText(text);
  const std::vector<std::string> sections = ini.ReadSections();
  ASSERT_EQ(sections.size(), 100'000u);
  EXPECT_EQ(sections[99'999], "S99999");
  EXPECT_EQ(ini.ReadInteger("s99999", "k", -1), 99'999);
  EXPECT_EQ(ini.ReadInteger("S50000", "K", -1), 50'000);
  // ToText puts a blank line between sections, which the input lacks, so the expected text is
  // built apart from it.
  std::string expected;
  for (int i = 0; i < 100'000; ++i) {
    if (i > 0) expected += "\n";
    expected += "[S" + std::to_string(i) + "]\nK=" + std::to_string(i) + "\n";
  }
  EXPECT_EQ(ini.ToText(), expected);
  // S500 changes in place, while General is new and goes after the last section, as the read-back
  // checks show.
  ini.WriteInteger("S500", "K", -5);
  ini.WriteInteger("General", "TabSize", 8);
  // Erasing the first section moves every later one, and S99999 must still be found after it.
  ini.EraseSection("S0");
  EXPECT_EQ(ini.ReadInteger("S500", "K", 0), -5);
  EXPECT_EQ(ini.ReadInteger("S99999", "K", 0), 99'999) << "the index follows an erased section";
  const TIniFile back = TIniFile::FromText(ini.ToText());
  const std::vector<std::string> backSections = back.ReadSections();
  EXPECT_EQ(backSections.front(), "S1");
  EXPECT_EQ(backSections.back(), "General");
  EXPECT_EQ(back.ReadInteger("General", "TabSize", 0), 8);
}

// A NUL byte means the text is no INI text at all.
TEST(IniFile, NulByteFailsWithItsLine) {
  try {
    TIniFile::FromText(std::string("[S]\nA=\0\n", 8));
    // Reaching this line means FromText returned without an error.
    ADD_FAILURE() << "no error";
  } catch (const EIniFileError& e) {
    EXPECT_EQ(e.Line, 2);
    EXPECT_NE(std::string(e.what()).find("line 2: "), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("NUL"), std::string::npos) << e.what();
  }
}

// These inputs make WriteString throw EIniFileError: a name that is empty, holds "=", starts with
// ";" or "[", or holds a line break; and a value with a line break, a NUL or bytes that are not
// UTF-8. The last check shows no throw left a change behind, not even a new section T.
TEST(IniFile, UnwritableNamesAndValuesChangeNothing) {
  TIniFile ini;
  ini.WriteString("S", "A", "1");
  const std::string before = ini.ToText();
  const std::pair<std::string, std::string> badKeys[] = {{"S", ""}, {"S", "a=b"}, {"S", ";x"},  {"S", "[x"},
                                                         {"", "K"}, {"S\n", "K"}, {"S", "a\rb"}};
  for (const auto& [section, key] : badKeys) {
    SCOPED_TRACE(section + "/" + key);
    EXPECT_THROW(ini.WriteString(section, key, "v"), EIniFileError);
  }
  EXPECT_THROW(ini.WriteString("S", "A", "two\nlines"), EIniFileError);
  EXPECT_THROW(ini.WriteString("T", "A", std::string("nul\0", 4)), EIniFileError);
  EXPECT_THROW(ini.WriteString("T", "A", "\xFF"), EIniFileError);
  EXPECT_EQ(ini.ToText(), before);
}

TEST(IniFile, ListingAndErasing) {
  // X repeats x in another case, and section C has no keys.
  TIniFile ini = TIniFile::FromText("[A]\nx=1\nX=2\ny=3\n[B]\nz=4\n[C]\n");
  EXPECT_TRUE(ini.SectionExists("c"));
  // The key name is trimmed and compared without case.
  EXPECT_TRUE(ini.ValueExists("a", " Y "));
  EXPECT_FALSE(ini.ValueExists("A", "z"));
  // The repeated x is listed once, in its first spelling.
  EXPECT_EQ(ini.ReadSection("A"), (std::vector<std::string>{"x", "y"}));
  ini.DeleteKey("A", "x");  // every repeat of the key goes
  EXPECT_FALSE(ini.ValueExists("A", "x"));
  EXPECT_EQ(ini.ReadString("A", "y", ""), "3");
  ini.EraseSection("b");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "C"}));
  // Erasing B removed its header and its key. C stays without keys, after a blank line.
  EXPECT_EQ(ini.ToText(), "[A]\ny=3\n\n[C]\n");
  ini.Clear();
  EXPECT_EQ(ini.ToText(), "");
}

TEST(IniFile, Files) {
  TTempFolder temp;
  const std::string dir = temp.Path() + "/";
  // A missing file gives an empty INI, not an error.
  EXPECT_EQ(TIniFile::LoadFromFile(dir + "missing.ini").ToText(), "") << "a missing file reads as empty";

  TIniFile ini;
  ini.WriteString("SearchInFiles", "RTL", "/usr/src/rtl");
  ini.SaveToFile(dir + "settings.ini");
  EXPECT_EQ(TIniFile::LoadFromFile(dir + "settings.ini").ReadString("searchinfiles", "rtl", ""),
            "/usr/src/rtl");

  const std::string bad("[S]\nA=1\n[Broken\0\n", 17);
  WriteFileBytes(dir + "bad.ini", bad);
  try {
    TIniFile::LoadFromFile(dir + "bad.ini");
    ADD_FAILURE() << "no error";
  } catch (const EIniFileError& e) {
    // The error from a file names the file in quotes before the line number.
    EXPECT_NE(std::string(e.what()).find("bad.ini\", line 3: "), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadFileBytes(dir + "bad.ini"), bad) << "reading a bad file leaves it as it was";
  // A folder path gives EFileError, not EIniFileError.
  EXPECT_THROW(TIniFile::LoadFromFile(dir), EFileError) << "a folder is not a file";
}

// Random INI-like text either fails with EIniFileError (a NUL byte) or parses into
// something whose written text reads back to the same text, values and skipped lines.
TEST(IniFile, RandomTextRoundTrips) {
  // The pieces include "\xFF", which is not UTF-8 and makes a skipped line, and a NUL, which makes
  // FromText throw.
  const std::string pieces[] = {"[",
                                "]",
                                "=",
                                "k=v",
                                "[S]",
                                ";",
                                "#",
                                " ",
                                "\t",
                                "\r\n",
                                "\n",
                                "\r",
                                "ab",
                                "A",
                                "\xC3\xA9",
                                "\xFF",
                                std::string(1, '\0')};
  // A fixed seed gives the same inputs on every run, so a failure repeats.
  std::mt19937 random(20261212);
  int parsed = 0;
  for (int round = 0; round < 3000; ++round) {
    // Half the rounds start with a header, so keys do not always come before any section.
    std::string text = random() % 2 ? "[S]\n" : "";
    const size_t count = random() % 16;
    for (size_t i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    // PrintToString escapes control bytes so that the failing input shows in the trace.
    SCOPED_TRACE(testing::PrintToString(text));
    TIniFile ini;
    try {
      ini = TIniFile::FromText(text);
    } catch (const EIniFileError& e) {
      EXPECT_GT(e.Line, 0);
      continue;
    }
    ++parsed;
    const std::string written = ini.ToText();
    const TIniFile back = TIniFile::FromText(written);
    // The written text must read and write back unchanged.
    EXPECT_EQ(back.ToText(), written);
    EXPECT_EQ(back.SkippedLines().size(), ini.SkippedLines().size());
    for (const std::string& section : ini.ReadSections()) {
      // Each listed key must read the same in both. The different defaults "?" and "!" make the
      // check fail when either one lacks the key.
      for (const std::string& key : ini.ReadSection(section)) {
        EXPECT_EQ(back.ReadString(section, key, "?"), ini.ReadString(section, key, "!"));
      }
    }
  }
  // Guards against the NUL piece making nearly every round throw and leaving the round trip
  // untested.
  EXPECT_GT(parsed, 400) << "too few inputs parse to test the round trip";
}
