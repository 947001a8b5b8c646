// New-buffer names, and telling them from real files.
#include "app/documents/UntitledNames.h"

#include <gtest/gtest.h>

using namespace iw;

TEST(UntitledNames, CountUpInTheActiveFolder) {
  int count = 0;
  EXPECT_EQ(NextUntitledName(QStringLiteral("/home/u/Documents/Inkweaver/"), count),
            QStringLiteral("/home/u/Documents/Inkweaver/Untitled1"));
  EXPECT_EQ(NextUntitledName(QStringLiteral("/src/project"), count),
            QStringLiteral("/src/project/Untitled2"));
  EXPECT_EQ(count, 2);
}

// "Untitled" used to be a substring test, so Save All skipped real files such as these.
TEST(UntitledNames, OnlyTheExactFormIsANewBuffer) {
  const std::pair<const char*, bool> rows[] = {
      {"/p/Untitled1", true},      {"/p/Untitled12", true},
      {"Untitled3", true},         {"/p/UntitledNotes.pas", false},
      {"/p/Untitled1.pas", false}, {"/Untitled/readme.txt", false},
      {"/p/Untitled", false},      {"/p/untitled1", false},
      {"/p/Untitled1a", false},    {"", false},
  };
  for (const auto& [name, untitled] : rows)
    EXPECT_EQ(IsUntitledName(QString::fromUtf8(name)), untitled) << name;
}
