// Dialog filters and the Save As extension, the styler lookups and the zoom bounds.
#include "app/documents/DocumentFilters.h"
#include "editor/CustomStyler.h"
#include "editor/StylerTables.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QObject>

using namespace iw;

namespace {

TEST(DocumentFilters, SaveAsAppendsTheFilterExtension) {
  // The index given to WithSaveAsExtension counts from 1: index 12 is SaveDialogFilters()[11], the
  // Java filter.
  ASSERT_EQ(SaveDialogFilters().size(), 19);
  EXPECT_EQ(QtFilterText(SaveDialogFilters().last()), QStringLiteral("Any file (*)"));
  EXPECT_EQ(SaveDialogFilters()[11].Description, QStringLiteral("Java file (*.java)"));
  // A name that already has an extension keeps it, as a.txt does. The dot in "d.v2" is not an
  // extension. Index 99 is out of range and gives ".pas", the first filter's extension. Index 19,
  // Any file, adds nothing.
  const struct {
    const char* Name;
    int Index;
    const char* Expected;
  } rows[] = {
      {"/d/unit1", 12, "/d/unit1.java"}, {"/d/unit1", 18, "/d/unit1.php"}, {"/d/unit1", 1, "/d/unit1.pas"},
      {"/d/unit1", 15, "/d/unit1.html"}, {"/d/a.txt", 12, "/d/a.txt"},     {"/d.v2/unit1", 8, "/d.v2/unit1.h"},
      {"/d/unit1", 99, "/d/unit1.pas"}, {"/d/unit1", 19, "/d/unit1"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(WithSaveAsExtension(QString::fromLatin1(row.Name), row.Index), QString::fromLatin1(row.Expected))
        << row.Name << " " << row.Index;
  }
}

// The filter preselected fits the document's own extension, so that the dialog
// never changes it: Enter saves the document where it was.
TEST(DocumentFilters, SaveFilterFitsTheDocumentsExtension) {
  // The second argument is the index returned for a name without extension: Untitled1 and Makefile
  // get 7. Extensions no filter holds, such as .txt and .lpr, get 19. Matching ignores case.
  const struct {
    const char* Name;
    int Expected;
  } rows[] = {
      {"/d/notes.txt", 19}, {"/d/a.pas", 1}, {"/d/A.PAS", 1}, {"/d/page.html", 15}, {"/d/page.htm", 14},
      {"/d/prog.lpr", 19},  {"/d/sysutils.pp", 1}, {"/d/Untitled1", 7}, {"/d.v2/Makefile", 7},
  };
  for (const auto& row : rows) {
    const int index = SaveFilterIndexFor(QString::fromLatin1(row.Name), 7);
    EXPECT_EQ(index, row.Expected) << row.Name;
    // Filter 7 adds ".cpp", so only names without extension may gain it; the others come back
    // unchanged.
    EXPECT_EQ(WithSaveAsExtension(QString::fromLatin1(row.Name), index).endsWith(QStringLiteral(".cpp")),
              QFileInfo(QString::fromLatin1(row.Name)).suffix().isEmpty())
        << row.Name;
  }
}

// QtFilterText rebuilds the bracketed list from Patterns. Semicolons become spaces, and a whole
// "*.*" entry becomes "*".
TEST(DocumentFilters, QtFilterTexts) {
  ASSERT_EQ(OpenDialogFilters().size(), 12);
  EXPECT_EQ(QtFilterText(OpenDialogFilters()[1]), QStringLiteral("C++ files (*.cpp *.h *.c *.cc *.cxx *.hpp *.hh)"));
  EXPECT_EQ(QtFilterText(OpenDialogFilters()[7]), QStringLiteral("HTML Document (*.htm *.html)"));
  EXPECT_EQ(QtFilterText(SaveDialogFilters()[0]), QStringLiteral("Pascal unit (*.pas *.pp)"));
  EXPECT_TRUE(QtFilterText(OpenDialogFilters()[0]).contains(QStringLiteral("*.pas *.pp ")));
  // "*.*" is every file, "Makefile" too; the dialog itself would want a dot.
  EXPECT_EQ(OpenDialogFilters().last().Patterns, QStringLiteral("*.*"));
  EXPECT_EQ(QtFilterText(OpenDialogFilters().last()), QStringLiteral("Any files (*)"));
  // Only an entry that is exactly "*.*" turns into "*"; "a*.*b" stays as written.
  EXPECT_EQ(QtFilterText({QStringLiteral("Mixed (*.x;*.*)"), QStringLiteral("*.x;*.*;a*.*b"), {}}),
            QStringLiteral("Mixed (*.x * a*.*b)"));
}

// An extension matches a styler only as a whole entry of its list, ignoring case. An empty
// extension or a lone dot finds none.
TEST(DocumentFilters, StylerByWholeExtensionOnly) {
  QObject owner;
  const QList<TQorFMXMemoCustomStyler*> stylers = CreateConfiguredStylers(&owner);
  const struct {
    const char* Extension;
    const char* Styler;  // null: none
  } rows[] = {
      {".h", "QorFMXMemoCPPStyler"},      {".java", "QorFMXMemoJavaStyler"},
      {".PAS", "QorFMXMemoPascalStyler1"}, {".html", "QorFMXMemoWebStyler1"}, {".txt", nullptr},
      {".pp", "QorFMXMemoPascalStyler1"},  // not C++'s "cpp;"
      // Only whole entries count: "inc;" does not hold "c", nor "cs;" "s".
      {".c", "QorFMXMemoCPPStyler"},      {".C", "QorFMXMemoCPPStyler"},     {".s", nullptr},
      {".local", nullptr},                {".lpi", "QorFMXMemoXMLStyler1"},
      {".hpp", "QorFMXMemoCPPStyler"},    {".cc", "QorFMXMemoCPPStyler"},    {".cxx", "QorFMXMemoCPPStyler"},
      {".hh", "QorFMXMemoCPPStyler"},     {".nc", nullptr},
      {"", nullptr},                       {".", nullptr},
  };
  for (const auto& row : rows) {
    const TQorFMXMemoCustomStyler* styler = GetSyntaxStyler(stylers, QString::fromLatin1(row.Extension));
    EXPECT_EQ(styler ? styler->objectName() : QString(), row.Styler ? QString::fromLatin1(row.Styler) : QString())
        << row.Extension;
  }
  // .java finds the Java styler, whose Description is "JavaScript".
  EXPECT_EQ(GetSyntaxStyler(stylers, QStringLiteral(".java"))->Description(), QStringLiteral("JavaScript"));
  // The lookup by name ignores case: "c++ files" finds the C++ styler.
  const TQorFMXMemoCustomStyler* byName = GetSyntaxStylerByName(stylers, QStringLiteral("c++ files"));
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->objectName(), QStringLiteral("QorFMXMemoCPPStyler"));
  EXPECT_EQ(GetSyntaxStylerByName(stylers, QStringLiteral("Cobol")), nullptr);
}

// Five steps out from 1.0 reach MinZoom, and further steps stay there. One step in from 1.0 gives
// 1.2, and forty steps in stop at MaxZoom.
TEST(DocumentFilters, ZoomStaysWithinItsBounds) {
  double scale = 1.0;
  for (int i = 0; i < 5; ++i) scale = ZoomedScale(scale, -1);
  EXPECT_DOUBLE_EQ(scale, MinZoom);
  EXPECT_DOUBLE_EQ(ZoomedScale(scale, -1), MinZoom);
  EXPECT_DOUBLE_EQ(ZoomedScale(1.0, 1), 1.2);
  double up = 1.0;
  for (int i = 0; i < 40; ++i) up = ZoomedScale(up, 1);
  EXPECT_DOUBLE_EQ(up, MaxZoom);
}

}  // namespace
