// The go-to lists' rows and choices and the file history's rules, without a window.
#include "app/documents/FileHistory.h"
#include "app/panes/GoToLists.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTemporaryDir>

using namespace iw;

namespace {

// Distinct paths by number: 3 gives "/p/f3.pas".
QString Name(int AIndex) {
  return QStringLiteral("/p/f%1.pas").arg(AIndex);
}

// Raw bytes are written as given, so CRLF endings and bytes that are not UTF-8 reach the reader
// unchanged; the full path is returned.
QString WriteFile(const QTemporaryDir& ADir, const QString& AName, const std::string& ABytes) {
  const QString name = ADir.filePath(AName);
  WriteFileBytes(name.toStdString(), ABytes);
  return name;
}

}  // namespace

// The first ten distinct names of the run are kept; then the history stops growing.
TEST(FileHistory, KeepsTheFirstTenDistinctNames) {
  QStringList history;
  int32_t position = 0;
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(AddToHistory(history, position, Name(i)));
  // After ten additions the position is 9, the index of the last name added.
  EXPECT_EQ(position, 9);
  // An eleventh name is refused and the list keeps its ten entries.
  EXPECT_FALSE(AddToHistory(history, position, Name(10)));  // full
  EXPECT_EQ(history.size(), 10);
  EXPECT_FALSE(history.contains(Name(10)));

  QStringList small{Name(0), Name(1)};
  int32_t at = 0;
  // A name already present returns false and leaves the position where it was.
  EXPECT_FALSE(AddToHistory(small, at, Name(1)));  // already there: position stays
  EXPECT_EQ(at, 0);
}

// Back and Forward: the enabled rules and the steps, over a table of positions.
TEST(FileHistory, BackAndForwardRules) {
  const struct {
    int Count;
    int32_t Position;
    bool Back;
    bool Forward;
  } rows[] = {
      {0, 0, false, false}, {1, 0, false, false}, {2, 0, false, true},
      {2, 1, true, false},  {5, 2, true, true},   {3, 5, true, false},  // past the end after removals
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.Count << " entries, position " << row.Position);
    QStringList history;
    for (int i = 0; i < row.Count; ++i) history << Name(i);
    EXPECT_EQ(HistoryCanGoBack(history, row.Position), row.Back);
    EXPECT_EQ(HistoryCanGoForward(history, row.Position), row.Forward);
    // Each step returns the same answer as its Can check and moves the position by one only when
    // that answer is true.
    int32_t back = row.Position;
    EXPECT_EQ(HistoryStepBack(history, back), row.Back);
    EXPECT_EQ(back, row.Back ? row.Position - 1 : row.Position);
    int32_t forward = row.Position;
    EXPECT_EQ(HistoryStepForward(history, forward), row.Forward);
    EXPECT_EQ(forward, row.Forward ? row.Position + 1 : row.Position);
  }
}

TEST(FileHistory, RemoveByNameOrIndexKeepsThePosition) {
  QStringList history{Name(0), Name(1), Name(2)};
  EXPECT_TRUE(RemoveFromHistory(history, Name(1)));
  EXPECT_FALSE(RemoveFromHistory(history, Name(7)));
  EXPECT_EQ(history, (QStringList{Name(0), Name(2)}));
  // After one removal two entries remain, so index 2 is out of range; so is -1.
  EXPECT_FALSE(RemoveFromHistoryAt(history, 2));
  EXPECT_FALSE(RemoveFromHistoryAt(history, -1));
  EXPECT_TRUE(RemoveFromHistoryAt(history, 0));
  EXPECT_EQ(history, QStringList{Name(2)});
  // A position the removals left behind reads as no entry.
  EXPECT_EQ(HistoryEntryAt(history, 2), QString());
  EXPECT_EQ(HistoryEntryAt(history, 0), Name(2));
  QStringList empty;
  // An empty list refuses index 0.
  EXPECT_FALSE(RemoveFromHistoryAt(empty, 0));
}

TEST(GoToLists, FileRowsSplitNameAndFolder) {
  const QList<TGoToRow> rows =
      GoToFileRows({QStringLiteral("/a/b/Unit1.pas"), QStringLiteral("/a/.gitignore")});
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].FText, QStringLiteral("Unit1.pas"));
  // The folder keeps its trailing slash, so folder plus name rebuilds the path, as the second row
  // shows for a name that starts with a dot.
  EXPECT_EQ(rows[0].FDetail, QStringLiteral("/a/b/"));
  EXPECT_EQ(rows[1].FDetail + rows[1].FText, QStringLiteral("/a/.gitignore"));
}

// Visible actions only, in order; the hint, else the caption.
TEST(GoToLists, CommandRowsShowHintOrCaption) {
  QAction save(QStringLiteral("Save"));
  // The hint is read from the action's "Hint" property; Help's hint is empty, so its caption is
  // shown.
  save.setProperty("Hint", QStringLiteral("Save file"));
  QAction help(QStringLiteral("Help"));
  help.setProperty("Hint", QString());
  QAction hidden(QStringLiteral("Reload Frame"));
  hidden.setVisible(false);
  // The hidden action gets no row, and each row points back to its own action.
  const QList<TGoToRow> rows = GoToCommandRows({&save, &hidden, &help});
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].FText, QStringLiteral("Save file"));
  EXPECT_EQ(rows[0].FAction, &save);
  EXPECT_EQ(rows[1].FText, QStringLiteral("Help"));
  EXPECT_EQ(rows[1].FAction, &help);
}

TEST(GoToLists, ImplementationRoutines) {
  QTemporaryDir dir;
  const struct {
    const char* Name;
    std::string Bytes;
    QStringList Expected;
  } rows[] = {
      {"none.pas", "unit a;\ninterface\nprocedure P;\nfunction F: Integer;\n", {}},
      {"unit.pas",
       "unit a;\r\ninterface\r\nprocedure P;\r\nIMPLEMENTATION\r\n  Procedure P;\r\n// a function "
       "here\r\nbegin\r\n"
       "function F: Integer;\r\n",
       {QStringLiteral("  Procedure P;"), QStringLiteral("// a function here"),
        QStringLiteral("function F: Integer;")}},
      // Only the first "implementation" line starts the list; text that is not UTF-8 reads as Windows-1252.
      {"ansi.pas",
       "implementation\nprocedure \xFC;\n{ implementation }\n",
       {QStringLiteral("procedure \u00FC;")}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(ListImplementationRoutines(WriteFile(dir, QString::fromLatin1(row.Name), row.Bytes)),
              row.Expected);
  }
  // A missing file and a folder both give an empty list.
  EXPECT_TRUE(ListImplementationRoutines(dir.filePath(QStringLiteral("missing.pas"))).isEmpty());
  EXPECT_TRUE(ListImplementationRoutines(dir.path()).isEmpty());  // a folder
}

TEST(GoToLists, TypedFileNameAndLineNumber) {
  const QList<TGoToRow> rows = GoToFileRows(
      {QStringLiteral("/x/Main.pas"), QStringLiteral("/y/Unit1.pas"), QStringLiteral("/z/unit1.PAS")});
  // Names are trimmed and compared whole in any case; of two equal rows the first, row 1, wins.
  EXPECT_EQ(FindGoToFileRow(rows, QStringLiteral("unit1.pas")), 1);  // the first equal one, any case
  EXPECT_EQ(FindGoToFileRow(rows, QStringLiteral("  Main.pas ")), 0);
  EXPECT_EQ(FindGoToFileRow(rows, QStringLiteral("Unit")), -1);  // equal, not a part
  EXPECT_EQ(FindGoToFileRow(rows, QStringLiteral("  ")), -1);

  const struct {
    const char* Text;
    bool Ok;
    int Line;
  } lines[] = {{"12", true, 12}, {" 3 ", true, 3}, {"-1", true, -1},
               {"", false, 0},   {"1a", false, 0}, {"x", false, 0}};
  for (const auto& row : lines) {
    SCOPED_TRACE(row.Text);
    int line = 0;
    EXPECT_EQ(ParseGoToLine(QString::fromLatin1(row.Text), line), row.Ok);
    EXPECT_EQ(line, row.Line);
  }
}

TEST(GoToLists, HintsAndRowHeights) {
  // The kinds 1 to 4 are file, line, command and code; the line hint names the second argument as
  // its upper bound.
  EXPECT_EQ(GoToHint(1, 0), QStringLiteral("Type a file name."));
  EXPECT_EQ(GoToHint(2, 10), QStringLiteral("Type a line number between 1 and 10 to navigate to."));
  EXPECT_EQ(GoToHint(3, 0), QStringLiteral("Select a command."));
  EXPECT_EQ(GoToHint(4, 0), QStringLiteral("Goto Code"));
  // File and line rows are 44 high, command and code rows 32.
  EXPECT_EQ(GoToRowHeight(1), 44);
  EXPECT_EQ(GoToRowHeight(2), 44);
  EXPECT_EQ(GoToRowHeight(3), 32);
  EXPECT_EQ(GoToRowHeight(4), 32);
}
