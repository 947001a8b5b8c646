// The hex dump builder: the line format, the character column, block edges of
// a larger file, progress events, and the failures (missing, empty, too large,
// truncated while read).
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

struct TDumpCase {
  QByteArray Bytes;
  QStringList Lines;
};

TEST(HexViewer, LinesForSmallFiles) {
  const std::vector<TDumpCase> cases = {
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
    THexViewer viewer(WriteFile(dir, QStringLiteral("f.bin"), c.Bytes));
    ASSERT_TRUE(viewer.ComposeHexData()) << c.Bytes.size();
    EXPECT_EQ(viewer.LinesList(), c.Lines) << c.Bytes.size();
    for (const QString& line : viewer.LinesList()) EXPECT_EQ(line.size(), HexDumpLineLength);
    EXPECT_FALSE(viewer.IsBusy());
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

TEST(HexViewer, LargerFileAcrossBlocksWithProgress) {
  const int64_t size = 3 * THexViewer::BlockSize + 5;
  const QByteArray bytes = Pattern(size);
  QTemporaryDir dir;
  THexViewer viewer(WriteFile(dir, QStringLiteral("big.bin"), bytes));
  std::vector<std::pair<int64_t, int>> events;
  int begins = 0;
  int ends = 0;
  viewer.OnComposeBegin = [&](THexViewer*) { ++begins; };
  viewer.OnComposing = [&](THexViewer* ASender, int64_t ABytes, int APercent) {
    EXPECT_TRUE(ASender->IsBusy());
    events.emplace_back(ABytes, APercent);
  };
  viewer.OnComposeEnd = [&](THexViewer*) { ++ends; };
  ASSERT_TRUE(viewer.ComposeHexData());
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 1);

  const QStringList& lines = viewer.LinesList();
  ASSERT_EQ(lines.size(), size / 16 + 1);
  for (const int64_t at :
       {int64_t(0), THexViewer::BlockSize - 16, THexViewer::BlockSize, 3 * THexViewer::BlockSize}) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData()) + at;
    EXPECT_EQ(lines[static_cast<qsizetype>(at / 16)],
              HexDumpLine(static_cast<uint64_t>(at), data, at == size - 5 ? 5 : 16));
  }
  EXPECT_TRUE(lines.last().startsWith(QStringLiteral("00300000: ")));

  // Each percent from 1 to 99 once, with the first byte index that reaches it.
  ASSERT_EQ(events.size(), 99u);
  for (int p = 1; p <= 99; ++p) {
    EXPECT_EQ(events[static_cast<size_t>(p - 1)].second, p);
    EXPECT_EQ(events[static_cast<size_t>(p - 1)].first, (p * size + 99) / 100);
  }
}

TEST(HexViewer, FailuresAreShownAndLeaveNoLines) {
  QTemporaryDir dir;
  QStringList messages;
  THexViewer viewer;
  viewer.OnShowMessage = [&](const QString& AText) { messages << AText; };

  EXPECT_FALSE(viewer.ComposeHexData());
  EXPECT_EQ(messages.value(0), QStringLiteral("Filename is not assigned!"));

  const QString missing = dir.filePath(QStringLiteral("missing.bin"));
  viewer.SetFileName(missing);
  EXPECT_FALSE(viewer.ComposeHexData());
  EXPECT_TRUE(messages.value(1).startsWith(QStringLiteral("** Could not open file ") + missing +
                                           QStringLiteral("\r\n")));
  EXPECT_THROW(THexViewer::GetMapFileSize(missing), EFileError);
  EXPECT_THROW(THexViewer::GetMapFileSize(QString()), EFileError);

  // An empty file dumps as its last line alone, the offset 0, and says nothing.
  viewer.SetFileName(WriteFile(dir, QStringLiteral("empty.bin"), {}));
  EXPECT_TRUE(viewer.ComposeHexData());
  EXPECT_EQ(messages.size(), 2);
  EXPECT_EQ(viewer.LinesList(), QStringList{QStringLiteral("00000000: ").leftJustified(HexDumpLineLength)});
  viewer.LinesList().clear();

  // A dump that would not fit the memory is refused before anything is read.
  viewer.SetFileName(WriteFile(dir, QStringLiteral("some.bin"), Pattern(100000)));
  viewer.SetMemoryLimit(100000);
  EXPECT_FALSE(viewer.ComposeHexData());
  EXPECT_TRUE(messages.value(2).startsWith(QStringLiteral("** File is too large for the hex view")));
  EXPECT_TRUE(viewer.LinesList().isEmpty());
  // Offsets from 4 GB on would not fit the dump's 8 digits, whatever the memory.
  viewer.SetMemoryLimit(int64_t(1) << 50);
  EXPECT_TRUE(viewer.DumpSizeError(THexViewer::MaxDumpFileSize).isEmpty());
  EXPECT_FALSE(viewer.DumpSizeError(THexViewer::MaxDumpFileSize + 1).isEmpty());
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
    THexViewer viewer(name);
    QStringList messages;
    viewer.OnShowMessage = [&](const QString& AText) { messages << AText; };
    EXPECT_FALSE(viewer.ComposeHexData()) << row.Name;
    EXPECT_EQ(messages.value(0), "** Could not open file " + name + "\r\n" + row.Reason) << row.Name;
    try {
      THexViewer::GetMapFileSize(name);
      ADD_FAILURE() << row.Name;
    } catch (const EFileError& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(QString::fromLatin1(row.Reason))) << e.what();
    }
  }
}

// Another program cuts the file while the dump runs (here: while the progress
// handler lets events run). A mapped file would fault on the next access past
// the new end; the builder reports the short read instead.
TEST(HexViewer, FileTruncatedWhileReadIsAnError) {
  QTemporaryDir dir;
  const QString name = WriteFile(dir, QStringLiteral("shrinks.bin"), Pattern(3 * THexViewer::BlockSize));
  THexViewer viewer(name);
  QStringList messages;
  viewer.OnShowMessage = [&](const QString& AText) { messages << AText; };
  viewer.OnComposing = [&](THexViewer*, int64_t, int APercent) {
    if (APercent == 10) QFile::resize(name, 100);
  };
  EXPECT_FALSE(viewer.ComposeHexData());
  EXPECT_FALSE(viewer.IsBusy());
  EXPECT_TRUE(viewer.LinesList().isEmpty());
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(QStringLiteral("became shorter")));
}

}  // namespace
