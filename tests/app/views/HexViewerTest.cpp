// The hex dump's rows as the pane makes them: the line format, the character
// column, rows far into a larger file, and the files that cannot be shown
// (missing, unnamed, not regular).
#include "app/views/HexPane.h"
#include "app/views/HexViewer.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

using namespace iw;

namespace {

QString WriteFile(const QTemporaryDir& ADir, const QString& AName, const QByteArray& ABytes) {
  const QString name = ADir.filePath(AName);
  QFile file(name);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  EXPECT_EQ(file.write(ABytes), ABytes.size());
  return name;
}

// Offset, the byte groups padded to 48, the characters padded to 16, two blanks.
QString Line(const char* AOffset, const char* AGroups, const QString& AChars) {
  return QString::fromLatin1(AOffset) + QStringLiteral(": ") +
         QString::fromLatin1(AGroups).leftJustified(48) + AChars.leftJustified(16) + QStringLiteral("  ");
}

QByteArray Pattern(int64_t ASize) {
  QByteArray bytes(static_cast<qsizetype>(ASize), '\0');
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// Every row of AFileName as the pane shows it.
QStringList Rows(const QString& AFileName) {
  THexPane pane;
  pane.OpenFile(AFileName);
  QStringList rows;
  for (int64_t row = 0; row < pane.RowCount(); ++row) rows << pane.RowText(row);
  return rows;
}

struct TDumpCase {
  QByteArray Bytes;
  QStringList Lines;
};

TEST(HexViewer, LinesForSmallFiles) {
  const std::vector<TDumpCase> cases = {
      {"", {Line("00000000", "", "")}},
      {"A", {Line("00000000", "41 ", "A")}},
      {"0123456789ABCDE",
       {Line("00000000", "30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 ", "0123456789ABCDE")}},
      {"0123456789ABCDEF",
       {Line("00000000", "30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 ", "0123456789ABCDEF"),
        Line("00000010", "", "")}},
      {"0123456789ABCDEFG",
       {Line("00000000", "30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 ", "0123456789ABCDEF"),
        Line("00000010", "47 ", "G")}},
  };
  QTemporaryDir dir;
  for (const TDumpCase& c : cases) {
    const QStringList rows = Rows(WriteFile(dir, QStringLiteral("f.bin"), c.Bytes));
    EXPECT_EQ(rows, c.Lines) << c.Bytes.size();
    for (const QString& line : rows) EXPECT_EQ(line.size(), HexDumpLineLength);
  }
}

TEST(HexViewer, CharacterColumnShowsLettersAndDigitsOnly) {
  // 41 61 30: themselves; blank and dot: "."; FF, AA, B5: letters of the code
  // page; 80 (a control code in Latin-1), B2 (superscript two, not a decimal
  // digit), D7 (multiplication sign), 00: ".".
  const uint8_t bytes[] = {0x41, 0x61, 0x30, 0x20, 0x2E, 0xFF, 0xAA, 0xB5, 0x80, 0xB2, 0xD7, 0x00};
  const QString line = HexDumpLine(0x1234ABCD, bytes, 12);
  EXPECT_EQ(line,
            Line("1234ABCD", "41 61 30 20 2E FF AA B5 80 B2 D7 00 ",
                 QStringLiteral("Aa0..") + QChar(0xFF) + QChar(0xAA) + QChar(0xB5) + QStringLiteral("....")));
}

// Rows far into a file hold the bytes at their offsets, the last one the rest.
TEST(HexViewer, RowsOfALargerFile) {
  const int64_t size = 3 * 1024 * 1024 + 5;
  const QByteArray bytes = Pattern(size);
  QTemporaryDir dir;
  THexPane pane;
  pane.OpenFile(WriteFile(dir, QStringLiteral("big.bin"), bytes));
  ASSERT_EQ(pane.RowCount(), size / 16 + 1);
  for (const int64_t at : {int64_t(0), int64_t(1024 * 1024 - 16), int64_t(1024 * 1024), size - 5}) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData()) + at;
    EXPECT_EQ(pane.RowText(at / 16), HexDumpLine(static_cast<uint64_t>(at), data, at == size - 5 ? 5 : 16));
  }
  EXPECT_TRUE(pane.RowText(pane.RowCount() - 1).startsWith(QStringLiteral("00300000: ")));
}

TEST(HexViewer, MissingAndUnnamedFilesAreErrors) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("missing.bin"));
  try {
    HexDumpFileSize(missing);
    ADD_FAILURE() << "no error";
  } catch (const EFileError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("** Could not open file ") + missing +
                                                      QStringLiteral("\r\n")))
        << e.what();
  }
  EXPECT_THROW(HexDumpFileSize(QString()), EFileError);
  THexPane pane;
  EXPECT_THROW(pane.OpenFile(missing), EFileError);
  EXPECT_EQ(pane.RowCount(), 0);
}

// Special files, directly or through a link, are refused with the reason, and
// opening them never waits (a FIFO waits for a writer, /dev/zero never ends).
TEST(HexViewer, RefusesWhatIsNotARegularFile) {
  QTemporaryDir dir;
  const QString pipe = dir.filePath(QStringLiteral("pipe.bin"));
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const struct {
    const char* Name;
    QString Target;  // empty: the name itself
    const char* Reason;
  } rows[] = {
      {"pipe.bin", {}, "it is not a regular file (a pipe)"},
      {"link.bin", pipe, "it is not a regular file (a pipe)"},
      {"zero.bin", QStringLiteral("/dev/zero"), "it is not a regular file (a device)"},
      {"folder.bin", dir.path(), "it is not a regular file (a folder)"},
  };
  for (const auto& row : rows) {
    const QString name = dir.filePath(QString::fromLatin1(row.Name));
    if (!row.Target.isEmpty()) {
      ASSERT_TRUE(QFile::link(row.Target, name));
    }
    for (const bool sizeOnly : {true, false}) {
      try {
        if (sizeOnly) {
          HexDumpFileSize(name);
        } else {
          THexPane pane;
          pane.OpenFile(name);
        }
        ADD_FAILURE() << row.Name;
      } catch (const EFileError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "** Could not open file " + name + "\r\n" + row.Reason) << row.Name;
      }
    }
  }
}

}  // namespace
