// File-name splitting and comparison.
#include "platform/Paths.h"
#include "platform/QtPaths.h"

#include <gtest/gtest.h>

using namespace iw;

// The extension starts at the last dot of the name part only, so "dir.d/noext" has none and
// ".hidden" is wholly an extension. Path keeps the trailing "/", and Dir drops it except at the
// root.
TEST(Paths, Splitting) {
  struct Row {
    std::string In, Ext, Name, Path, Dir;
  };
  const Row rows[] = {
      {"/home/u/a.pas", ".pas", "a.pas", "/home/u/", "/home/u"},
      {"a.tar.gz", ".gz", "a.tar.gz", "", ""},
      {"dir.d/noext", "", "noext", "dir.d/", "dir.d"},
      {"/top", "", "top", "/", "/"},
      {".hidden", ".hidden", ".hidden", "", ""},
      {"folder/", "", "", "folder/", "folder"},
      {"", "", "", "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.In);
    EXPECT_EQ(ExtractFileExt(r.In), r.Ext);
    EXPECT_EQ(ExtractFileName(r.In), r.Name);
    EXPECT_EQ(ExtractFilePath(r.In), r.Path);
    EXPECT_EQ(ExtractFileDir(r.In), r.Dir);
  }
  EXPECT_EQ(ExtractFileExt(std::u16string_view(u"x/Unit1.PAS")), u".PAS");
  // The extension of the name part is replaced or added, and the dot in the folder name is left
  // alone.
  EXPECT_EQ(ChangeFileExt(std::string_view("d.x/a.pas"), ".dfm"), "d.x/a.dfm");
  EXPECT_EQ(ChangeFileExt(std::string_view("d.x/a"), ".dfm"), "d.x/a.dfm");
  EXPECT_EQ(IncludeTrailingPathDelimiter(std::string_view("a")), "a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(std::string_view("a/")), "a/");
}

// Comparison is case-sensitive for both the std::string_view and the QString overloads.
TEST(Paths, NamesCompareCaseSensitively) {
  EXPECT_TRUE(SameFileName(std::string_view("/a/B.pas"), std::string_view("/a/B.pas")));
  EXPECT_FALSE(SameFileName(std::string_view("/a/B.pas"), std::string_view("/a/b.pas")));
  EXPECT_FALSE(SameFileName(QStringLiteral("/a/B.pas"), QStringLiteral("/a/b.pas")));
}

TEST(Paths, ProductFolderEndsWithProductName) {
  EXPECT_TRUE(ProductFolder().endsWith(QStringLiteral("/Inkweaver/")));
  // A QString converted to UTF-16 and back keeps its non-ASCII characters.
  EXPECT_EQ(FromU16(ToU16(QStringLiteral("\u00E9x"))), QStringLiteral("\u00E9x"));
}
