// Finding unit files, reading and writing whole texts, unit-name checks.
#include "completion/SerializerUtils.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/TempFolder.h"
#include "platform/TextFile.h"

using namespace iw::completion;
using iw::test::TTempFolder;
namespace fs = std::filesystem;

namespace {

// Find checks that FindFIle's result, path and time agree, meaning a hit has a non-empty path and
// a time above min. It then asks TUnitFileIndex folder by folder, stopping at the first folder
// that answers, and returns the path or "" on a miss.
std::string Find(const std::vector<std::string>& APaths, std::string_view AName,
                 std::string_view AMask = "*.pas") {
  std::string found;
  fs::file_time_type time;
  const bool ok = TSerializerUtils::FindFIle(APaths, AName, AMask, found, time);
  EXPECT_EQ(ok, !found.empty());
  EXPECT_EQ(ok, time != fs::file_time_type::min());
  // The loader's index of listed folders answers the same, folder by folder.
  TUnitFileIndex index;
  std::string indexed;
  for (const std::string& path : APaths)
    if (index.Find(path, AName, AMask, indexed, time)) break;
  EXPECT_EQ(indexed, found) << AName;
  return found;
}

TEST(SerializerUtils, FindFileIgnoresAsciiCaseAndNeedsTheWholeName) {
  TTempFolder temp;
  const std::string cached = temp.Write("Cache/Acme.Text.Parsing.JDO", "{}");
  temp.Write("Cache/Other.JDO", "{}");
  const std::string source = temp.Write("src/Acme.Text.Parsing.pas", "unit X;");

  // Both the unit name and the mask match regardless of ASCII case.
  EXPECT_EQ(Find({temp.Path("Cache")}, "acme.text.parsing", "*.JDO"), cached);
  EXPECT_EQ(Find({temp.Path("Cache")}, "ACME.TEXT.PARSING", "*.jdo"), cached);
  EXPECT_EQ(Find({temp.Path("src")}, "Acme.Text.Parsing"), source);
  // The whole file stem must equal the name, so a dotted unit is never found by its last part or
  // its first.
  EXPECT_EQ(Find({temp.Path("src")}, "Parsing"), "");         // no namespace-less match
  EXPECT_EQ(Find({temp.Path("src")}, "Acme"), "");
  EXPECT_EQ(Find({temp.Path("Cache")}, "Acme.Text.Parsing"), "");  // mask filters
  // A missing folder and an empty entry are skipped, and the search goes on to the next folder.
  EXPECT_EQ(Find({temp.Path("missing"), "", temp.Path("src")}, "acme.text.parsing"), source);

  // The outputs start with stale values to show that a miss resets them, leaving the path empty
  // and the time at min.
  std::string found = "stale";
  fs::file_time_type time = fs::file_time_type::max();
  EXPECT_FALSE(TSerializerUtils::FindFIle({temp.Path("src")}, "Nope", "*.pas", found, time));
  EXPECT_EQ(found, "");
  EXPECT_EQ(time, fs::file_time_type::min());
}

// Listing order on disk is arbitrary: files of a folder in name order first,
// then its sub-folders in name order; the first folder of the list wins.
TEST(SerializerUtils, FindFileOrderIsDeterministic) {
  TTempFolder temp;
  const std::string top = temp.Write("a/zeta/Unit1.pas", "");
  temp.Write("a/beta/sub/Unit1.pas", "");
  const std::string beta = temp.Write("a/beta/unit1.pas", "");
  temp.Write("b/Unit1.pas", "");
  // Folder a has no file of its own yet, so its sub-folders are searched in name order, beta
  // before zeta. Inside beta, its own unit1.pas comes before sub/. Folder a wins over b.
  EXPECT_EQ(Find({temp.Path("a"), temp.Path("b")}, "UNIT1"), beta);
  const std::string upper = temp.Write("a/Unit1.pas", "");
  const std::string lower = temp.Write("a/unit1.pas", "");
  // Both spellings exist side by side, and byte order puts 'U' before 'u', so the upper-case file
  // wins.
  EXPECT_EQ(Find({temp.Path("a")}, "unit1"), upper);  // "U" sorts before "u"
  fs::remove(upper);
  fs::remove(lower);
  fs::remove_all(temp.Path("a/beta"));
  // With beta gone, zeta's file is a's only match, and it still comes before b's file.
  EXPECT_EQ(Find({temp.Path("a"), temp.Path("b")}, "Unit1"), top);
}

TEST(SerializerUtils, FindFileDoesNotFollowSymlinkedFolders) {
  TTempFolder temp;
  const std::string target = temp.Write("elsewhere/Hidden.pas", "");
  fs::create_directories(temp.Path("lib"));
  fs::create_directory_symlink(temp.Path("elsewhere"), temp.Path("lib/link"));
  // The loop points lib at itself. Not following links is what keeps this walk from repeating
  // forever.
  fs::create_directory_symlink(temp.Path("lib"), temp.Path("lib/loop"));
  EXPECT_EQ(Find({temp.Path("lib")}, "Hidden"), "");
  EXPECT_EQ(Find({temp.Path("elsewhere")}, "Hidden"), target);
}

// Both overloads are checked against the same cases. Lone CR and lone LF each become CR LF, a
// missing final break is added, an empty file stays empty, and bytes that are not UTF-8 are read
// as Windows-1252.
TEST(SerializerUtils, LoadStringEndsEveryLineWithCrLf) {
  TTempFolder temp;
  const struct {
    const char* Why;
    std::string Bytes;
    std::u16string Text;
  } cases[] = {
      {"no final break", "unit A;\nend.", u"unit A;\r\nend.\r\n"},
      {"CR LF kept", "a\r\nb\r\n", u"a\r\nb\r\n"},
      {"CR and LF breaks", "a\rb\n\nc", u"a\r\nb\r\n\r\nc\r\n"},
      {"empty file", "", u""},
      {"UTF-8 with BOM", "\xEF\xBB\xBF\xC3\xA9", u"\u00e9\r\n"},
      {"Windows-1252", "caf\xE9", u"caf\u00e9\r\n"},
  };
  for (const auto& c : cases) {
    const std::string name = temp.Write("f.pas", c.Bytes);
    // The output starts as "old" to show that LoadString replaces it rather than appending to it.
    std::u16string text = u"old";
    EXPECT_TRUE(TSerializerUtils::LoadString(name, text)) << c.Why;
    EXPECT_EQ(text, c.Text) << c.Why;
    std::string utf8 = "old";
    EXPECT_TRUE(TSerializerUtils::LoadString(name, utf8)) << c.Why;
    EXPECT_EQ(utf8, iw::Utf16ToUtf8(c.Text)) << c.Why;
  }

  std::u16string text;
  // An empty name, a missing file and a folder all fail.
  EXPECT_FALSE(TSerializerUtils::LoadString("", text));
  EXPECT_FALSE(TSerializerUtils::LoadString(temp.Path("missing.pas"), text));
  EXPECT_FALSE(TSerializerUtils::LoadString(temp.Path(), text));  // a folder
}

TEST(SerializerUtils, SaveStringMakesFoldersAndWritesUtf8) {
  TTempFolder temp;
  const std::string name = temp.Path("x/y/z.JDO");
  // The folders x and y don't exist yet, and SaveString has to create them. The bytes are written
  // unchanged as UTF-8.
  EXPECT_TRUE(TSerializerUtils::SaveString("{\"FName\":\"Größe\"}", name));
  EXPECT_EQ(iw::ReadFileBytes(name), "{\"FName\":\"Größe\"}");
  EXPECT_FALSE(TSerializerUtils::SaveString("x", ""));
  temp.Write("blocker", "");
  // The path passes through a regular file, so no folder can be made there and the save returns
  // false.
  EXPECT_FALSE(TSerializerUtils::SaveString("x", temp.Path("blocker/z.JDO")));
}

// A source's failure record is kept for sources of the longest names the folder
// takes, in one-byte and multi-byte letters: its own name is cut to fit.
TEST(SerializerUtils, FailureRecordsOfLongSourceNames) {
  TTempFolder temp;
  std::string wide;
  // Each ü is two bytes in UTF-8, so this stem is 250 bytes and the other is 251 bytes. With
  // ".pas" the file names are 254 and 255 bytes long.
  for (int i = 0; i < 125; ++i) wide += "\xC3\xBC";  // ü
  for (const std::string& stem : {std::string(251, 'a'), wide}) {
    const std::string source = temp.Write(stem + ".pas", "unit x;");
    TUnitFailure failure;
    failure.FSource.FFileName = source;
    failure.FSource.FSize = 7;
    failure.FSearchPath = temp.Path();
    failure.FMessage = "[1, 8] 'Interface' expected found ''";
    // The stem's length is streamed into the failure message, so a failing case shows which of the
    // two it was.
    ASSERT_TRUE(TUnitFailure::Save(temp.Path("Cache"), failure)) << stem.size();
    TUnitFailure loaded;
    ASSERT_TRUE(TUnitFailure::Load(temp.Path("Cache"), failure.FSource, failure.FSearchPath, loaded));
    EXPECT_EQ(loaded.FMessage, failure.FMessage);
  }
}

TEST(SerializerUtils, SafeUnitNamesAndMasks) {
  for (const char* name : {"System", "Acme.Text.Parsing", "_x1", "Größe.Maß"})
    EXPECT_TRUE(TSerializerUtils::IsSafeUnitName(name)) << name;
  for (const char* name : {"", ".", "..", "../x", ".x", "x.", "a..b", "a/b", "a\\b", "a b",
                           "a:b", "a\nb", "-x"})
    EXPECT_FALSE(TSerializerUtils::IsSafeUnitName(name)) << name;
  // The limit falls between 200 and 201 characters.
  EXPECT_TRUE(TSerializerUtils::IsSafeUnitName(std::string(200, 'a')));
  EXPECT_FALSE(TSerializerUtils::IsSafeUnitName(std::string(201, 'a')));

  EXPECT_TRUE(TSerializerUtils::MatchesMask("A.JDO", "*.JDO"));
  EXPECT_TRUE(TSerializerUtils::MatchesMask("a.b.jdo", "*.JDO"));
  EXPECT_FALSE(TSerializerUtils::MatchesMask("a.JDO.bak", "*.JDO"));
  // The dot in "*.JDO" is literal and required, so a bare "JDO" fails. "?" matches exactly one
  // character.
  EXPECT_FALSE(TSerializerUtils::MatchesMask("JDO", "*.JDO"));
  EXPECT_TRUE(TSerializerUtils::MatchesMask("x.pas", "?.pas"));
  EXPECT_TRUE(TSerializerUtils::MatchesMask("anything", "*"));
}

}  // namespace
