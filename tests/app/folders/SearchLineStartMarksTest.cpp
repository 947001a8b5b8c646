// Search in files reads a line that starts with U+FEFF or U+FFFE as loading
// reads it: the character is text, found when searched for and shown in the
// result, in a file read whole and in one read in blocks.
#include "app/folders/SearchScan.h"
#include "common/LineStartMarks.h"
#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <QString>

using namespace iw;
using namespace iw::test;

namespace {

// ASearch (case-sensitive, or upper-cased) in AFile: the first matching line's
// number and text, or -1.
std::pair<int, QString> FirstMatch(const std::string& AFile, const QString& ASearch, bool ACaseSensitive) {
  const TFileScan scan = ScanFile(QString::fromStdString(AFile), ASearch, ACaseSensitive);
  EXPECT_TRUE(scan.Readable) << scan.Problem.toStdString();
  if (scan.Lines.empty()) return {-1, QString()};
  return {scan.Lines[0].Line, scan.Lines[0].Text};
}

// Before, a UTF-8 line lost a leading U+FEFF in the result's text, and a search
// for it missed the file's first line behind its mark.
TEST(SearchLineStartMarks, TheCharacterIsTextAsLoadingReadsIt) {
  TTempFolder temp;
  for (const TLineStartMarkCase& row : LineStartMarkCases()) {
    SCOPED_TRACE(row.Name);
    const std::string file = temp.Write("m.txt", std::string_view(row.Bytes.constData(), size_t(row.Bytes.size())));
    // A search text beyond ASCII is matched on decoded lines, an ASCII one on the
    // bytes (the result's text decoded on its own).
    for (int line : {0, 1}) {
      const auto [at, text] = FirstMatch(file, row.Lines[line], true);
      EXPECT_EQ(at, line);
      EXPECT_EQ(text, row.Lines[line]);
    }
    const auto [at, text] = FirstMatch(file, QStringLiteral("SECOND"), false);
    EXPECT_EQ(at, 1);
    EXPECT_EQ(text, row.Lines[1]);
  }
  // A file read in blocks: the first block's first line, behind the file's mark.
  std::string large = "\xEF\xBB\xBF\xEF\xBB\xBF" "first\n";
  while (large.size() < 6 * 1024 * 1024) large += "  Total := Total + Item[I];\n";
  const std::string file = temp.Write("large.txt", large);
  const QString first = QString(QChar(0xFEFF)) + QStringLiteral("first");
  const auto [at, text] = FirstMatch(file, first, true);
  EXPECT_EQ(at, 0);
  EXPECT_EQ(text, first);
}

}  // namespace
