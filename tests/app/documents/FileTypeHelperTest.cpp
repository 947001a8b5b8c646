// File types by extension and the encoding and line-break detectors.
#include "app/documents/FileTypeHelper.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <QString>
#include <filesystem>

#include <unistd.h>

using namespace iw;

TEST(FileTypeHelper, TypeByExtension) {
  const std::pair<const char16_t*, TFileType> rows[] = {
      {u"/src/unit1.PAS", ftScript},
      {u"/fpc/rtl/sysutils.pp", ftScript},
      {u"Logo.JPG", ftImage},
      {u"/src/Makefile", ftUnknown},
      {u"a.xyz", ftUnknown},
      {u"/home/u/project/.gitignore", ftScript},
      {u".gitignore", ftScript},
      {u"x.dproj.local", ftUnknown},  // the extension is ".local"
      {u"x.dproj", ftScript},
      {u"lib.a", ftBinary},
      {u"app.Zip", ftArchive},
      {u"build.log", ftScript},
      {u"dir.pas/readme", ftUnknown},  // a dot in a folder name is no extension
      {u"name.", ftUnknown},
      {u"", ftUnknown},
  };
  for (const auto& [name, type] : rows) {
    SCOPED_TRACE(QString::fromUtf16(name).toStdString());
    EXPECT_EQ(GetFileType(std::u16string_view(name)), type);
    EXPECT_EQ(GetFileType(QString::fromUtf16(name)), type);
  }
}

// A file on disk whose extension no row or styler claims (or that has none) is text
// when its head is, by the rule loading decodes with: UTF-16 or UTF-32 with a mark
// or without one, else no NUL byte. Before, UTF-16 without a mark and UTF-32 went
// to the hex view under such a name while their .txt twins opened as text.
TEST(FileTypeHelper, FilesWithoutExtensionByTheirHead) {
  const std::string dir = ::testing::TempDir() + "iw-filetype-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const struct {
    const char* Name;
    std::string Bytes;  // empty name: no file is written
    TFileType Type;
  } rows[] = {
      {"Makefile", "all:\n\tcc a.c\n", ftScript},
      {"README", "", ftScript},  // empty
      {"program", std::string("\x7F" "ELF\0\1", 6), ftUnknown},
      {"data.unknownext", "text", ftScript},  // an extension no table or styler holds: by content
      {"data.blob", std::string("ab\0c", 4), ftUnknown},
      {"wide.xyz", std::string("\xFF\xFEw\0", 4), ftScript},  // UTF-16 after its mark
      {"wide32.xyz", std::string("\xFF\xFE\0\0w\0\0\0", 8), ftScript},
      {"unmarked16.xyz", EncodeText(u"unit a;\r\n", {TTextEncoding::Utf16LE, false}), ftScript},
      {"UNMARKED16BE", EncodeText(u"unit\u3000a;\r\nend.\r\n\r\n", {TTextEncoding::Utf16BE, false}),
       ftScript},
      {"unmarked32", EncodeText(u"unit", {TTextEncoding::Utf32LE, false}), ftScript},
      {"form.lfm", std::string("\0", 1), ftScript},  // a styler claims it: no look inside
      {"tool.exe", "text", ftBinary},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const std::string name = dir + "/" + row.Name;
    WriteFileBytes(name, row.Bytes);
    EXPECT_EQ(GetFileType(QString::fromStdString(name)), row.Type);
  }
  EXPECT_EQ(GetFileType(QString::fromStdString(dir + "/missing")), ftUnknown);
  EXPECT_EQ(GetFileType(QString::fromStdString(dir)), ftUnknown) << "a folder";
  std::filesystem::remove_all(dir);
}

TEST(FileTypeHelper, TableRows) {
  int counts[5] = {};
  for (const TFileTypeExtension& row : FileTypeExtensions) {
    ++counts[row.FileType];
    EXPECT_EQ(row.Extension.substr(0, 1), ".");
  }
  EXPECT_EQ(counts[ftImage], 9);
  EXPECT_EQ(counts[ftBinary], 10);
  EXPECT_EQ(counts[ftArchive], 3);
  EXPECT_EQ(counts[ftScript], 57);
  EXPECT_EQ(FileTypeExtensions.front().Extension, ".jpeg");
  EXPECT_EQ(FileTypeExtensions.back().Extension, ".sql");
}

TEST(FileTypeHelper, EncodingAndLineBreak) {
  struct Row {
    const char* Name;
    std::string Bytes;
    const char* Encoding;
    const char* LineBreak;
  };
  const Row rows[] = {
      {"Utf8BomCrLf", "\xEF\xBB\xBFunit a;\r\nend.\n", "UTF-8", "CRLF"},
      {"Utf16LEMarkOnly", "\xFF\xFE", "UTF-16 LE", ""},
      {"Utf16LECrLf",
       std::string("\xFF\xFE"
                   "a\0\r\0\n\0",
                   8),
       "UTF-16 LE", "CRLF"},
      {"Utf16BECr", std::string("\xFE\xFF\0a\0\r\0b", 8), "UTF-16 BE", "CR"},
      {"Utf16BELf", std::string("\xFE\xFF\0\n", 4), "UTF-16 BE", "LF"},
      {"Empty", "", "default", ""},
      {"NoLineBreak", "program p; begin end.", "default", ""},
      {"LoneCrAtEnd", "end.\r", "default", "CR"},
      {"CrFirst", "a\rb\r\nc", "default", "CR"},
      {"LfFirst", "a\nb\r\n", "default", "LF"},
      {"CrLfAtStart", "\r\n", "default", "CRLF"},
      {"PartialUtf8Mark", "\xEF\xBB", "", ""},
      {"PartialUtf8MarkThenText", "\xEF\xBBx\n", "", "LF"},
      {"LoneFF", "\xFF", "", ""},
      {"FEThenText", "\xFEx\r\n", "", "CRLF"},
  };
  const auto dir = std::filesystem::temp_directory_path() / ("iw_filetype_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    const std::string file = (dir / r.Name).string();
    WriteFileBytes(file, r.Bytes);
    std::string lineBreak = "?";
    EXPECT_EQ(DetectEncodingAndLineBreak(file, lineBreak), r.Encoding);
    EXPECT_EQ(lineBreak, r.LineBreak);
    EXPECT_EQ(DetectLineBreak(file), r.LineBreak);
  }
  EXPECT_THROW(DetectLineBreak((dir / "missing").string()), EFileError);
  std::string lineBreak;
  EXPECT_THROW(DetectEncodingAndLineBreak((dir / "missing").string(), lineBreak), EFileError);
  std::filesystem::remove_all(dir);
}

TEST(FileTypeHelper, LineBreakFarIntoALargeFile) {
  const auto file =
      std::filesystem::temp_directory_path() / ("iw_filetype_big_" + std::to_string(::getpid()));
  WriteFileBytes(file.string(), std::string(200000, 'x') + "\r");  // past several read buffers
  EXPECT_EQ(DetectLineBreak(file.string()), "CR");
  std::filesystem::remove(file);
}
