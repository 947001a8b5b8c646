// The path tree builder: folders made once in first-met order, folder entries,
// both separators, and cancelling.
#include "app/folders/TreeUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace iw;

namespace {

// Nodes are indexes into a list of "parent>text" records, so a build dumps as text.
struct TRecorder {
  QStringList Nodes;
  std::unique_ptr<TTreeUtils<int>> Builder;

  explicit TRecorder(const QStringList& AFiles) {
    Builder = TTreeUtils<int>::GetTreeUtils(
        AFiles,
        [this](const QString& APart, const QString& APrefix, int AParent) {
          Nodes << QStringLiteral("%1>dir %2 (%3)").arg(AParent).arg(APart, APrefix);
          return static_cast<int>(Nodes.size());
        },
        [this](const QString& AName, const QString& AFullPath, int AIndex, int AParent) {
          Nodes << QStringLiteral("%1>file %2 [%3] %4").arg(AParent).arg(AName).arg(AIndex).arg(AFullPath);
        });
  }
};

TEST(TreeUtils, SplitsPaths) {
  struct TCase {
    const char* Path;
    const char* Name;
    const char* Folder;
  };
  const TCase cases[] = {
      {"readme.txt", "readme.txt", ""},
      {"src/b/c.pas", "c.pas", "src\\b"},
      {"src\\b/c.pas", "c.pas", "src\\b"},
      {"src/", "", "src"},
      {"/abs.txt", "abs.txt", ""},
      {"C:\\x.pas", "x.pas", "C:\\"},
      {"C:x.pas", "x.pas", ""},
      {"a//b", "b", "a\\"},
  };
  for (const TCase& c : cases) {
    QString name;
    QString folder;
    SplitTreePath(QString::fromLatin1(c.Path), name, folder);
    EXPECT_EQ(name, QString::fromLatin1(c.Name)) << c.Path;
    EXPECT_EQ(folder, QString::fromLatin1(c.Folder)) << c.Path;
  }
}

TEST(TreeUtils, FoldersMadeOnceInOrder) {
  TRecorder r({"src/a.pas", "src/b/c.pas", "readme.txt", "src/b/", "docs\\x.md", "../../evil.txt", "a//b"});
  r.Builder->BuildTreeFromFiles(0);
  EXPECT_EQ(r.Nodes, (QStringList{
                         "0>dir src (src)",
                         "1>file a.pas [0] src/a.pas",
                         "1>dir b (src\\b)",
                         "3>file c.pas [1] src/b/c.pas",
                         "0>file readme.txt [2] readme.txt",
                         // "src/" made nothing new
                         "0>dir docs (docs)",
                         "6>file x.md [4] docs\\x.md",
                         "0>dir .. (..)",
                         "8>dir .. (..\\..)",
                         "9>file evil.txt [5] ../../evil.txt",
                         "0>dir a (a)",
                         "11>dir  (a\\)",
                         "12>file b [6] a//b",
                     }));
}

TEST(TreeUtils, CancelStopsBeforeTheNextPathOrFolder) {
  TRecorder r({"a/x", "b/c/y", "z"});
  r.Builder->SetDirFunc([&r](const QString& APart, const QString&, int) {
    r.Nodes << "dir " + APart;
    if (APart == u"b") r.Builder->SetCancel(true);
    return 0;
  });
  r.Builder->BuildTreeFromFiles(0);
  EXPECT_EQ(r.Nodes, (QStringList{"dir a", "0>file x [0] a/x", "dir b"}));

  // A new build starts uncancelled; a missing callback cancels.
  r.Nodes.clear();
  r.Builder->BuildTreeFromFiles(0, {"q"});
  EXPECT_EQ(r.Nodes, QStringList{"0>file q [0] q"});
  r.Builder->SetFileProc({});
  EXPECT_TRUE(r.Builder->IsCancelled());
}

// One path 32,000 folders deep: each folder is made once, and the builder files
// no more characters than the path holds (by whole prefixes it filed 1 G).
TEST(TreeUtils, DeepPathCostsLinearMemory) {
  const QString deep = QStringLiteral("a/").repeated(32000) + QStringLiteral("f");
  int folders = 0;
  int fileParent = -1;
  auto builder = TTreeUtils<int>::GetTreeUtils(
      {deep, QStringLiteral("a/a/g")},
      [&](const QString&, const QString&, int) { return ++folders; },
      [&](const QString& AName, const QString&, int, int AParent) {
        if (AName == u"f") fileParent = AParent;
      });
  builder->BuildTreeFromFiles(0);
  EXPECT_EQ(folders, 32000);
  EXPECT_EQ(fileParent, 32000);
  EXPECT_EQ(builder->KeyChars(), 32000);
}

}  // namespace
