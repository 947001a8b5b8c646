// Caption texts and command-line file names.
#include "app/window/WindowCaption.h"

#include <gtest/gtest.h>

using namespace iw;

TEST(WindowCaption, FromTheActiveFolder) {
  // A folder path ending in a separator, like an empty one, gives an empty name, so the caption
  // starts with " - ".
  const std::pair<const char*, const char*> rows[] = {
      {"/home/u/Documents/Inkweaver/", " - Inkweaver v0.55"},  // the product folder at start-up
      {"/home/u/src/project", "project - Inkweaver v0.55"},
      {"project", "project - Inkweaver v0.55"},
      {"", " - Inkweaver v0.55"},
  };
  for (const auto& [dir, caption] : rows) {
    // The version is passed bare and shows with a "v" in front.
    EXPECT_EQ(FormatMainCaption(QString::fromUtf8(dir), QStringLiteral("0.55")), QString::fromUtf8(caption))
        << dir;
  }
  EXPECT_EQ(ProjectFolderName(QStringLiteral("/a/b")), QStringLiteral("b"));
}

TEST(WindowCaption, CommandLineFileNames) {
  // Blank arguments give no file name; relative ones resolve against the given folder and are
  // normalised, so "../lib/a.pas" from /work/src becomes /work/lib/a.pas.
  const std::pair<const char*, const char*> rows[] = {
      {"", ""},
      {"  ", ""},
      {"unit1.pas", "/work/src/unit1.pas"},
      {"../lib/a.pas", "/work/lib/a.pas"},
      {"/abs/./b.pas", "/abs/b.pas"},
  };
  for (const auto& [argument, file] : rows) {
    EXPECT_EQ(CommandLineFileName(QString::fromUtf8(argument), QStringLiteral("/work/src")),
              QString::fromUtf8(file))
        << argument;
  }
}
