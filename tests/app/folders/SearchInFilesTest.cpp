// Search in files: option lists, the per-file filter, the line scan of one file,
// and the result tree of the controller with cancel, restart and shutdown.
#include "app/TreeTestSupport.h"

#include "app/documents/FileTypeHelper.h"
#include "app/folders/HungFolder.h"
#include "app/folders/ProtoFilesTree.h"
#include "app/folders/SearchScan.h"
#include "app/folders/TreeItemTags.h"
#include "common/ReadSeam.h"
#include "platform/DetachedThreads.h"
#include "platform/QtRegularFile.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTreeWidget>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace iw;
using namespace iw::test;

namespace {

TEST(SearchOptionsTest, SplitToList) {
  const struct {
    const char* Text;
    QStringList Expected;
  } rows[] = {
      {"", {}},
      {"   ", {}},
      {" *.pas ", {" *.pas "}},           // whole, untrimmed
      {" *.pas;*.inc ", {"*.pas", "*.inc"}},
      {"a;;b;", {"a", "", "b", ""}},       // empty pieces kept
  };
  for (const auto& row : rows) EXPECT_EQ(SplitToList(QString::fromUtf8(row.Text)), row.Expected) << row.Text;
}

TEST(SearchOptionsTest, FilePassesFoldersMasksAndTypes) {
  TSearchOptions options;
  options.DirName = QStringLiteral("/p/");
  options.ExcludeFolders = SplitToList(QStringLiteral("__history;__recovery"));
  options.FilesPattern = SplitToList(QStringLiteral("*.pas; *.inc"));
  options.Prepare();
  const struct {
    const char* Name;
    bool Passes;
  } rows[] = {
      {"/p/a.pas", true},
      {"/p/src/b.INC", true},              // masks ignore case
      {"/p/form.dfm", false},              // a text file, but no mask takes it
      {"/p/src/__history/a.pas", false},   // excluded at any depth
      {"/p/__recovery/x/y/a.pas", false},
      {"/p/__History/a.pas", false},       // folder names ignore ASCII case
      {"/p/tool.exe", false},              // never searched, whatever the mask
  };
  for (const auto& row : rows) EXPECT_EQ(FilePasses(options, QString::fromUtf8(row.Name)), row.Passes) << row.Name;

  options.CaseSensitive = true;
  EXPECT_TRUE(FilePasses(options, QStringLiteral("/p/__History/a.pas")));
  options.FilesPattern = SplitToList(QStringLiteral("*.*"));
  options.Prepare();
  EXPECT_TRUE(FilePasses(options, QStringLiteral("/p/form.dfm")));
  EXPECT_FALSE(FilePasses(options, QStringLiteral("/p/image.png")));

  // The include list looks only at the folders below the searched one.
  options.IncludeFolders = SplitToList(QStringLiteral("src"));
  EXPECT_TRUE(FilePasses(options, QStringLiteral("/p/src/a.pas")));
  EXPECT_TRUE(FilePasses(options, QStringLiteral("/p/src/deep/a.pas")));
  EXPECT_FALSE(FilePasses(options, QStringLiteral("/p/lib/a.pas")));
  EXPECT_FALSE(FilePasses(options, QStringLiteral("/p/a.pas")));
}

class ScanTest : public ::testing::Test {
 protected:
  TFileScan Scan(const QByteArray& AContent, const QString& ASearch, bool ACaseSensitive = false) {
    const QString name = Files.File(QStringLiteral("f.txt"), AContent);
    return ScanFile(name, ACaseSensitive ? ASearch : QLocale().toUpper(ASearch), ACaseSensitive);
  }
  TFolderFixture Files;
};

TEST_F(ScanTest, CountsLinesAsTheEditorDoes) {
  const TFileScan scan = Scan("begin\r\nx\rBegin;\n\nend BEGIN\r\n", QStringLiteral("begin"));
  EXPECT_TRUE(scan.Readable);
  EXPECT_EQ(scan.Count, 3);
  ASSERT_EQ(scan.Lines.size(), 3u);
  EXPECT_EQ(scan.Lines[0].Line, 0);
  EXPECT_EQ(scan.Lines[1].Line, 2);  // CR alone breaks a line too
  EXPECT_EQ(scan.Lines[1].Text, QStringLiteral("Begin;"));
  EXPECT_EQ(scan.Lines[2].Line, 4);
  EXPECT_EQ(Scan("begin\r\nx\rBegin;\n", QStringLiteral("Begin"), true).Count, 1);
}

TEST_F(ScanTest, KeepsTenLinesAndCountsAll) {
  QByteArray text;
  for (int i = 0; i < 25; ++i) text += "procedure P" + QByteArray::number(i) + ";\n";
  const TFileScan scan = Scan(text, QStringLiteral("procedure"));
  EXPECT_EQ(scan.Count, 25);
  ASSERT_EQ(scan.Lines.size(), 10u);
  EXPECT_EQ(scan.Lines[9].Line, 9);
}

TEST_F(ScanTest, EncodingsAndBinaryContent) {
  // Not valid UTF-8: read as Windows-1252, as a document would load.
  EXPECT_EQ(Scan("x\ncaf\xE9 \x80\n", QStringLiteral(u"caf\u00E9 \u20AC")).Count, 1);
  EXPECT_EQ(Scan("caf\xC3\xA9\n", QStringLiteral(u"CAF\u00C9")).Count, 1);
  const QByteArray utf16("\xFF\xFE" "a\0b\0\n\0k\0e\0y\0", 14);
  const TFileScan wide = Scan(utf16, QStringLiteral("key"));
  EXPECT_EQ(wide.Count, 1);
  ASSERT_EQ(wide.Lines.size(), 1u);
  EXPECT_EQ(wide.Lines[0].Line, 1);
  // NUL bytes under a text file's name: the editor opens such a file as text, so
  // it is searched as text (before, it was passed over without a word).
  const TFileScan binary = Scan(QByteArray("key\0\0\x01key\n", 10), QStringLiteral("key"));
  EXPECT_TRUE(binary.Readable);
  EXPECT_EQ(binary.Count, 1);
}

// ---- files read as loading reads them ----------------------------------------------------

QByteArray Bytes(const std::string& AText) {
  return QByteArray::fromStdString(AText);
}

std::string Encoded(std::u16string_view AText, TTextEncoding AEncoding, bool ABom) {
  return EncodeText(AText, {AEncoding, ABom, TLineBreak::CRLF});
}

// The lines of a file as loading decodes them, and upper-cased as a scan compares.
struct TLoadedLines {
  explicit TLoadedLines(const std::string& ABytes) {
    for (const std::u16string& line : SplitLines(DecodeText(ABytes).Text)) {
      Lines << QString::fromStdU16String(line);
      Upper << QLocale().toUpper(Lines.back());
    }
  }
  // What a scan for ASearch must find.
  TFileScan Find(const QString& ASearch) const {
    TFileScan expected;
    const QString search = QLocale().toUpper(ASearch);
    for (qsizetype i = 0; i < Lines.size(); ++i) {
      if (!Upper[i].contains(search)) continue;
      ++expected.Count;
      if (expected.Lines.size() < size_t(ScanLineNodes))
        expected.Lines.push_back({int(i), Lines[i].left(ScanLineChars)});
    }
    return expected;
  }
  QStringList Lines, Upper;
};

// One text in every encoding loading knows, with a mark and without, small (read
// whole) and large (read in blocks), and files whose later bytes overturn what
// their mark says: each scan finds exactly the lines the editor shows, for an
// ASCII search text (matched on the bytes where it can be) and for one that is
// not. Before, UTF-16 without a mark was passed over as binary and UTF-32 was
// decoded as UTF-16, so neither matched.
TEST_F(ScanTest, EveryEncodingIsReadAsLoadingReadsIt) {
  using enum TTextEncoding;
  constexpr size_t LargeFile = (4 << 20) + 200000;  // past the size read whole
  const auto text = [](std::u16string_view ALine, size_t ABytesAtLeast, size_t ABytesPerChar) {
    std::u16string all;
    for (int i = 0; i < 30 || all.size() * ABytesPerChar < ABytesAtLeast; ++i) {
      all += i % 7 == 3 ? std::u16string(u"  key ") + std::u16string(ALine) : std::u16string(ALine);
      all += u"\r\n";
    }
    return all + u"last KEY";
  };
  const std::u16string cjk = u"Writeln('x'); // \u51E6\u7406\u3000\u958B\u59CB";
  const std::u16string latin = u"Writeln('x'); // caf\u00E9 \u20AC";
  const struct {
    const char* Name;
    TTextEncoding Encoding;
    bool Bom;
    bool Large;  // also read in blocks (one of each way through them)
  } encodings[] = {
      {"UTF-8", Utf8, false, true},
      {"UTF-8 with a mark", Utf8, true, false},
      {"UTF-16 LE", Utf16LE, true, false},
      {"UTF-16 BE", Utf16BE, true, false},
      {"UTF-16 LE without a mark", Utf16LE, false, true},
      {"UTF-16 BE without a mark", Utf16BE, false, false},
      {"UTF-32 LE", Utf32LE, true, false},
      {"UTF-32 BE", Utf32BE, true, false},
      {"UTF-32 LE without a mark", Utf32LE, false, false},
      {"UTF-32 BE without a mark", Utf32BE, false, true},
      {"Windows-1252", Windows1252, false, true},
  };
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& encoding : encodings) {
    const std::u16string& line = encoding.Encoding == Windows1252 ? latin : cjk;
    const size_t perChar = encoding.Encoding == Utf8 || encoding.Encoding == Windows1252  ? 1
                           : encoding.Encoding == Utf16LE || encoding.Encoding == Utf16BE ? 2
                                                                                          : 4;
    files.emplace_back(encoding.Name, Encoded(text(line, 2000, perChar), encoding.Encoding, encoding.Bom));
    if (encoding.Large) {
      files.emplace_back(std::string(encoding.Name) + ", large",
                         Encoded(text(line, LargeFile, perChar), encoding.Encoding, encoding.Bom));
    }
  }
  // A mark and then bytes that are not what it says: loading takes the next
  // guess (Windows-1252, UTF-16 LE), and so does the scan, also past the first block.
  std::string utf8Bad = Encoded(text(latin, LargeFile, 1), Utf8, true);
  utf8Bad.insert(utf8Bad.size() - 3, "caf\xE9 key\r\n");
  files.emplace_back("UTF-8 mark, then no UTF-8", utf8Bad);
  std::string utf32Bad = Encoded(text(cjk, LargeFile, 4), Utf32LE, true);
  utf32Bad += std::string("\0\0\x11\0", 4);
  files.emplace_back("UTF-32 mark, then no UTF-32", utf32Bad);
  for (const auto& [name, bytes] : files) {
    const TLoadedLines loaded(bytes);
    const QString other = name.starts_with("Windows") || name.starts_with("UTF-8 mark")
                              ? QStringLiteral(u"CAF\u00C9")
                              : QStringLiteral(u"\u7406\u3000\u958B");
    for (const QString& search : {QStringLiteral("key"), other}) {
      SCOPED_TRACE(name + ", " + search.toStdString());
      const TFileScan scan = Scan(Bytes(bytes), search);
      const TFileScan expected = loaded.Find(search);
      EXPECT_TRUE(scan.Readable);
      EXPECT_EQ(scan.Count, expected.Count);
      ASSERT_EQ(scan.Lines.size(), expected.Lines.size());
      for (size_t i = 0; i < scan.Lines.size(); ++i) {
        EXPECT_EQ(scan.Lines[i].Line, expected.Lines[i].Line);
        EXPECT_EQ(scan.Lines[i].Text, expected.Lines[i].Text);
      }
    }
  }
}

// An ASCII search text is looked for in the bytes; a line of other characters
// must still match on its upper-cased text, and the line numbers count every
// kind of break before and between the matches.
TEST_F(ScanTest, MatchesOnBytesAsOnTheDecodedText) {
  const struct {
    QByteArray Text;
    const char* Search;
    bool CaseSensitive;
    std::vector<int> Lines;
  } rows[] = {
      {"a\r\nb\rc\n\nx KEY\r\r\nkey\n", "key", false, {4, 6}},
      {"\xEF\xAC\x81le\nfile\nFILE\n", "file", false, {0, 1, 2}},  // the ligature fi upper-cases to FI
      {"stra\xC3\x9F" "e\nstrasse\n", "strasse", false, {0, 1}},   // sharp s to SS
      {"stra\xDF" "e \xFF\nx\n", "STRASSE", false, {0}},            // the same in Windows-1252
      {"\xC3\xA9t\xC3\xA9 key\nKey\n", "key", true, {0}},
      {"kekey\nkkey\nke\ny\n", "key", false, {0, 1}},
      {"x\nkey", "key", true, {1}},                                  // no break at the end
      {"x\r", "key", false, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Text.toStdString());
    const TFileScan scan = Scan(row.Text, QString::fromLatin1(row.Search), row.CaseSensitive);
    EXPECT_TRUE(scan.Readable);
    EXPECT_EQ(scan.Count, static_cast<int>(row.Lines.size()));
    std::vector<int> lines;
    for (const TMatchLine& line : scan.Lines) lines.push_back(line.Line);
    EXPECT_EQ(lines, row.Lines);
  }
}

TEST_F(ScanTest, HugeLinesStayBoundedAndMatchAcrossBlocks) {
  // One line of 300 000 characters with the word across a 64 KiB block boundary.
  QByteArray line(300000, 'x');
  line.replace(65536 - 3, 6, "needle");
  const TFileScan scan = Scan(line + "\nneedle\n", QStringLiteral("needle"));
  EXPECT_EQ(scan.Count, 2);
  ASSERT_EQ(scan.Lines.size(), 2u);
  EXPECT_EQ(scan.Lines[0].Text.size(), ScanLineChars);  // kept text is cut
  EXPECT_EQ(scan.Lines[1].Line, 1);
  EXPECT_EQ(Scan(QByteArray(200000, 'y'), QStringLiteral("needle")).Count, 0);
}

// A file that grows while it is read (a log being written) is read to the size
// it had when opened, once, whatever its encoding: small and large files, valid
// UTF-8 and not (Windows-1252 from the first byte on).
TEST_F(ScanTest, AGrowingFileIsReadOnceToItsSizeAtOpen) {
  const struct {
    const char* What;
    int Lines;
    QByteArray Tail;  // the last line
  } rows[] = {
      {"small, UTF-8", 2000, "key \xC3\xA9\n"},
      {"small, Windows-1252", 2000, "key \xE9\n"},
      {"large, UTF-8", 280000, "key \xC3\xA9\n"},
      {"large, Windows-1252", 280000, "key \xE9\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    QByteArray text;
    for (int i = 0; i < row.Lines; ++i) text += "line " + QByteArray::number(i) + " key\n";
    text += row.Tail;
    const QString name = Files.File(QStringLiteral("log.txt"), text);
    QFile writer(name);
    ASSERT_TRUE(writer.open(QIODevice::Append));
    int appends = 0;
    const auto grow = [&] {
      // Bounded only so that a scan that follows the growth still ends here.
      if (appends++ < 2000) {
        writer.write(QByteArray(4096, 'k') + "key\n");
        writer.flush();
      }
    };
    const TFileScan scan = ScanFile(name, QStringLiteral("KEY"), false, nullptr, grow);
    EXPECT_TRUE(scan.Readable);
    EXPECT_EQ(scan.BytesRead, text.size());
    EXPECT_EQ(scan.Count, row.Lines + 1);
    ASSERT_FALSE(scan.Lines.empty());
    EXPECT_EQ(scan.Lines[0].Text, QStringLiteral("line 0 key"));
  }
  // The last line decoded as the whole file is: é in both encodings.
  Files.File(QStringLiteral("w.txt"), "x\nkey \xE9\n");
  const TFileScan scan = ScanFile(Files.Path("w.txt"), QStringLiteral("KEY"), false);
  ASSERT_EQ(scan.Lines.size(), 1u);
  EXPECT_EQ(scan.Lines[0].Text, QStringLiteral(u"key \u00E9"));
}

// A large file is read in blocks: lines that run across blocks, CR LF cut
// between two blocks, a line longer than any block kept back, and a byte that
// is not UTF-8 only at the end, after all of that.
TEST_F(ScanTest, LargeFilesCountLinesAcrossBlocks) {
  QByteArray text;
  for (int i = 0; i < 700000; ++i) text += "x\r\n";
  text += "key one\n";
  for (int i = 0; i < 700000; ++i) text += "y\r";
  text += "key two\n";
  QByteArray giant(4800000, 'z');
  giant.replace(3000000, 3, "key");
  text += giant + "\nkey three \xE9";
  const TFileScan scan = Scan(text, QStringLiteral("key"));
  EXPECT_TRUE(scan.Readable);
  EXPECT_EQ(scan.BytesRead, text.size());
  std::vector<int> lines;
  for (const TMatchLine& line : scan.Lines) lines.push_back(line.Line);
  EXPECT_EQ(lines, (std::vector<int>{700000, 1400001, 1400002, 1400003}));
  ASSERT_EQ(scan.Lines.size(), 4u);
  EXPECT_EQ(scan.Lines[3].Text, QStringLiteral(u"key three \u00E9"));
  EXPECT_EQ(scan.Lines[2].Text.size(), ScanLineChars);
}

// A cancel stops a large file at the next block: no read follows it.
TEST_F(ScanTest, ACancelStopsALargeFileAtTheNextBlock) {
  const QString name = Files.File(QStringLiteral("big.txt"), QByteArray(12 << 20, 'k') + "key\n");
  std::atomic<bool> cancel{false};
  int reads = 0, readsAfterCancel = 0;
  const TFileScan scan = ScanFile(name, QStringLiteral("KEY"), false, &cancel, [&] {
    if (cancel) ++readsAfterCancel;
    if (++reads == 2) cancel = true;
  });
  EXPECT_FALSE(scan.Readable);
  EXPECT_EQ(scan.Count, 0);
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(readsAfterCancel, 0);
}

// Special files under text names, directly or through links: none is read, and
// none makes the scan wait (a plain open of a FIFO waits for a writer for good,
// /dev/zero never ends).
TEST_F(ScanTest, ReadsRegularFilesOnly) {
  const QString pipe = Files.Path(QStringLiteral("pipe.txt"));
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString text = Files.File(QStringLiteral("a.txt"), "key\n");
  const struct {
    const char* Name;
    QString Target;  // empty: the name itself is the special file
    bool Readable;
  } rows[] = {
      {"pipe.txt", {}, false},
      {"link.txt", pipe, false},
      {"zero.txt", QStringLiteral("/dev/zero"), false},
      {"folder.txt", Files.Root(), false},
      {"loop.txt", Files.Path(QStringLiteral("loop.txt")), false},
      {"gone.txt", Files.Path(QStringLiteral("nowhere")), false},
      {"tofile.txt", text, true},
  };
  for (const auto& row : rows) {
    const QString name = Files.Path(QString::fromLatin1(row.Name));
    if (!row.Target.isEmpty()) {
      ASSERT_TRUE(QFile::link(row.Target, name)) << row.Name;
    }
    const TFileScan scan = ScanFile(name, QStringLiteral("KEY"), false);
    EXPECT_EQ(scan.Readable, row.Readable) << row.Name;
    EXPECT_EQ(scan.Count, row.Readable ? 1 : 0) << row.Name;
  }
}

// ---- the folder search ------------------------------------------------------------

TSearchOptions OptionsFor(const TFolderFixture& AFiles, const QString& ASearch) {
  TSearchOptions options;
  options.DirName = AFiles.Root() + QLatin1Char('/');
  options.SearchString = QLocale().toUpper(ASearch);
  options.Prepare();
  return options;
}

QStringList Relative(const TFolderFixture& AFiles, const QStringList& ANames) {
  QStringList names;
  for (const QString& name : ANames) names << name.mid(AFiles.Root().size() + 1);
  return names;
}

// Files and folders that vanish while the search runs, and what is not a regular
// file: each is listed as not searched with the reason, the rest is still found.
TEST(SearchFolderTest, WhatCouldNotBeReadIsListedWithTheReason) {
  TFolderFixture files;
  for (const char* name : {"a.txt", "gone.txt", "moved/b.txt", "deleted/c.txt", "kept/d.txt"}) {
    files.File(QString::fromLatin1(name), "key\n");
  }
  ASSERT_EQ(mkfifo(QFile::encodeName(files.Path("pipe.txt")).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(files.Path("nowhere"), files.Path("dangling.txt")));
  TSearchFound found;
  // The folder's own entries are all met before any folder below is opened.
  SearchFolder(OptionsFor(files, QStringLiteral("key")), nullptr, found, [&](const TWalkEntry& AEntry) {
    if (AEntry.Name == files.Path("a.txt")) {
      ASSERT_TRUE(QDir().rename(files.Path("moved"), files.Path("moved2")));
      ASSERT_TRUE(QDir(files.Path("deleted")).removeRecursively());
    } else if (AEntry.Name == files.Path("gone.txt")) {
      ASSERT_TRUE(QFile::remove(AEntry.Name));
    }
  });
  EXPECT_TRUE(found.Error.isEmpty());
  EXPECT_EQ(Relative(files, found.Files), (QStringList{"a.txt", "kept/d.txt"}));
  EXPECT_EQ(found.SkippedCount, 5);
  EXPECT_EQ(found.Skipped, (QStringList{
                               "dangling.txt: the file cannot be read: No such file or directory",
                               "deleted/: the folder cannot be read: No such file or directory",
                               "gone.txt: the file cannot be read: No such file or directory",
                               "moved/: the folder cannot be read: No such file or directory",
                               "pipe.txt: the file cannot be read: it is not a regular file (a pipe)",
                           }));
}

// A file and a folder the user may not read. Root reads them all, so as root the
// test runs again as the user nobody.
TEST(SearchFolderTest, WhatTheUserMayNotReadIsListedWithTheReason) {
  if (::geteuid() == 0) {
    QProcess child;
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                 QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=SearchFolderTest.WhatTheUserMayNotReadIsListedWithTheReason")});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit) {
      GTEST_SKIP() << "runs as root and could not run itself as the user nobody (setpriv)";
    }
    const QByteArray out = child.readAllStandardOutput() + child.readAllStandardError();
    if (!out.contains("[ RUN      ]")) GTEST_SKIP() << "could not run as the user nobody: " << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[       OK ]")) << out.toStdString();
    return;
  }
  TFolderFixture files;
  for (const char* name : {"a.txt", "locked.txt", "LockedNotes", "closed/b.txt", "open/c.txt"}) {
    files.File(QString::fromLatin1(name), "key\n");
  }
  ASSERT_EQ(::chmod(QFile::encodeName(files.Path("locked.txt")).constData(), 0), 0);
  // Without an extension only the file's head tells whether it is text.
  ASSERT_EQ(::chmod(QFile::encodeName(files.Path("LockedNotes")).constData(), 0), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(files.Path("closed")).constData(), 0), 0);
  TSearchFound found;
  SearchFolder(OptionsFor(files, QStringLiteral("key")), nullptr, found);
  ::chmod(QFile::encodeName(files.Path("closed")).constData(), 0700);
  EXPECT_EQ(Relative(files, found.Files), (QStringList{"a.txt", "open/c.txt"}));
  EXPECT_EQ(found.Skipped, (QStringList{
                               "LockedNotes: the file cannot be read: Permission denied",
                               "closed/: the folder cannot be read: Permission denied",
                               "locked.txt: the file cannot be read: Permission denied",
                           }));
}

// Readers slower than the walk: the walk waits while SearchQueueBound entries wait
// for them, and still hands every entry over; a cancel ends the walk's wait.
TEST(SearchFolderTest, TheWalkWaitsForSlowReaders) {
  TFolderFixture files;
  constexpr int Count = 12000;  // well past the bound
  for (int d = 0; d < 4; ++d) files.Folder(QStringLiteral("d%1").arg(d));
  for (int i = 0; i < Count; ++i) {
    const int fd = ::open(QFile::encodeName(files.Path(QStringLiteral("d%1/f%2.txt").arg(i % 4).arg(i))).constData(),
                          O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  const TSearchOptions options = OptionsFor(files, QStringLiteral("key"));
  {
    std::atomic<int> walked{0};
    std::atomic<int> read{0};
    const auto probe = std::make_shared<TSearchProbe>();
    // A reader waits until the walk has met every entry or had to wait for room.
    probe->OnRead = [&](const TWalkEntry&) {
      while (walked.load() < Count && probe->WalkWaits.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ++read;
    };
    TSearchFound found;
    SearchFolder(options, nullptr, found, [&](const TWalkEntry&) { ++walked; }, probe);
    EXPECT_EQ(walked.load(), Count);
    EXPECT_EQ(read.load(), Count) << "every entry met is searched";
    EXPECT_GT(probe->MostQueued.load(), size_t(0));
    EXPECT_LE(probe->MostQueued.load(), SearchQueueBound);
    EXPECT_TRUE(found.Files.isEmpty());
    EXPECT_EQ(found.SkippedCount, 0);
  }
  {
    std::atomic<bool> cancel{false};
    const auto probe = std::make_shared<TSearchProbe>();
    probe->OnRead = [&](const TWalkEntry&) {
      while (!cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::thread canceller([&] {
      while (probe->WalkWaits.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      cancel = true;
    });
    TSearchFound found;
    SearchFolder(options, &cancel, found, {}, probe);  // returns: the waiting walk saw the cancel
    canceller.join();
    EXPECT_LE(probe->MostQueued.load(), SearchQueueBound);
  }
}

// One unit stored three ways, under a unit's name and under names whose type
// only the head tells: the editor opens every one as the same text, and search
// in files finds every one. A file passed over as binary is exactly one the
// editor shows as a hex dump (and, like an image, is not listed as not searched).
TEST(SearchFolderTest, OneUnitStoredThreeWaysIsFoundThreeTimes) {
  using enum TTextEncoding;
  TFolderFixture files;
  const std::u16string unit =
      u"unit Work;\r\ninterface\r\nprocedure Run; // "
      u"\u51E6\u7406\u3000\u958B\u59CB\r\nimplementation\r\nend.\r\n";
  const struct {
    const char* Stem;
    TTextFormat Format;
  } ways[] = {{"utf8", {Utf8, false}}, {"utf16", {Utf16LE, false}}, {"utf32", {Utf32LE, true}}};
  QStringList expected;
  for (const auto& way : ways) {
    for (const char* extension : {".pas", ".xyz", ""}) {
      const QString name = QString::fromLatin1(way.Stem) + QString::fromLatin1(extension);
      files.File(name, Bytes(EncodeText(unit, way.Format)));
      expected << name;
    }
  }
  files.File(QStringLiteral("program"), QByteArray("\x7F" "ELF\2\1\1", 7) + QByteArray(9, '\0') + "procedure Run");
  files.File(QStringLiteral("nuls.txt"), Bytes(EncodeText(unit, {Utf8, false}) + std::string(3, '\0')));
  expected << QStringLiteral("nuls.txt");
  expected.sort();
  const TSearchOptions options = OptionsFor(files, QStringLiteral(u"procedure run; // \u51E6\u7406\u3000"));
  TSearchFound found;
  SearchFolder(options, nullptr, found);
  QStringList names = Relative(files, found.Files);
  names.sort();
  EXPECT_EQ(names, expected);
  EXPECT_EQ(found.SkippedCount, 0) << found.Skipped.join(u'\n').toStdString();
  for (const TFileScan& scan : found.Scans) {
    ASSERT_EQ(scan.Lines.size(), 1u);
    EXPECT_EQ(scan.Lines[0].Line, 2);
    EXPECT_EQ(scan.Lines[0].Text, QStringLiteral(u"procedure Run; // \u51E6\u7406\u3000\u958B\u59CB"));
  }
  for (const QString& name : QDir(files.Root()).entryList(QDir::Files)) {
    EXPECT_EQ(FilePasses(options, files.Path(name)), GetFileType(files.Path(name)) == ftScript)
        << name.toStdString();
  }
}

// A file whose reads would wait (a kernel file such as the system log, answering
// at once as it is opened without blocking) is listed as not searched with the
// reason, under a text name and under one whose head is read for its type; the
// search ends. Before, such a read held its reader, and the search, for good.
TEST(SearchFolderTest, AFileWhoseReadsWouldWaitIsListedWithTheReason) {
  TFolderFixture files;
  files.File(QStringLiteral("a.pas"), "key\n");
  const QString waits = files.File(QStringLiteral("log.pas"), "key\n");
  ASSERT_EQ(::link(QFile::encodeName(waits).constData(), QFile::encodeName(files.Path("kmsg")).constData()),
            0);
  const TReadSeam seam(waits.toStdString(), TReadSeam::TMode::WouldWait);
  TSearchFound found;
  SearchFolder(OptionsFor(files, QStringLiteral("key")), nullptr, found);
  EXPECT_EQ(Relative(files, found.Files), QStringList{"a.pas"});
  const QString reason = QString::fromLatin1(WouldWaitReason);
  EXPECT_EQ(found.Skipped, (QStringList{"kmsg: the file cannot be read: " + reason,
                                        "log.pas: the file cannot be read: " + reason}));
}

// Kernel files say their size is 0 whatever they hold. Reached through links
// with text names, each is read as loading reads it: the process's environment
// and status are searched, their lines as the editor shows them; the system log
// with nothing new (an empty file whose reads would wait stands for it: reading
// the real one takes its messages out of the log) and a pipe (a file that never
// answers) are listed with the reason. Before, such files were read to the 0
// bytes their size says: never searched, never listed.
TEST(SearchFolderTest, KernelFilesOfSizeZeroAreReadAsLoadingReadsThem) {
  TFolderFixture files;
  QString statusSearch;
  for (const char* name : {"environ.txt", "status.txt"}) {
    SCOPED_TRACE(name);
    const QString link = files.Path(QString::fromLatin1(name));
    ASSERT_TRUE(
        QFile::link(QStringLiteral("/proc/self/") + QString::fromLatin1(name).section(u'.', 0, 0), link));
    const TLoadedLines loaded(ReadRegularFile(link).toStdString());
    ASSERT_FALSE(loaded.Lines.isEmpty());
    // The first line's text up to its first blank, control character or "=".
    const QString search =
        loaded.Lines[0].section(QRegularExpression(QStringLiteral("[\\x00-\\x20=]")), 0, 0);
    ASSERT_FALSE(search.isEmpty());
    const TFileScan expected = loaded.Find(search);
    const TFileScan scan = ScanFile(link, QLocale().toUpper(search), false);
    EXPECT_TRUE(scan.Readable);
    EXPECT_EQ(scan.Count, expected.Count);
    ASSERT_FALSE(scan.Lines.empty());
    EXPECT_EQ(scan.Lines[0].Line, expected.Lines[0].Line);
    EXPECT_EQ(scan.Lines[0].Text, expected.Lines[0].Text);
    if (std::string_view(name) == "status.txt") statusSearch = search;
  }
  const QString log = files.File(QStringLiteral("log.txt"));
  const TReadSeam seam(log.toStdString(), TReadSeam::TMode::WouldWait);
  ASSERT_EQ(mkfifo(QFile::encodeName(files.Path("pipe.txt")).constData(), 0600), 0);
  TSearchFound found;
  SearchFolder(OptionsFor(files, statusSearch), nullptr, found);
  EXPECT_TRUE(Relative(files, found.Files).contains(QStringLiteral("status.txt")));
  EXPECT_EQ(found.Skipped,
            (QStringList{"log.txt: the file cannot be read: " + QString::fromLatin1(WouldWaitReason),
                         "pipe.txt: the file cannot be read: it is not a regular file (a pipe)"}));
}

// A file whose size says 0 and that never ends (some kernel files hand out
// gigabytes) is read no further than loading reads it, and refused as loading
// refuses it. Before, the search read nothing of it and found nothing.
TEST(SearchFolderTest, AFileOfSizeZeroIsReadNoFurtherThanLoadingReadsIt) {
  TFolderFixture files;
  const QString name = files.File(QStringLiteral("endless.txt"));
  const TReadSeam seam(name.toStdString(), TReadSeam::TMode::Endless);
  const QString reason =
      QStringLiteral("it is larger than ") + QString::fromStdString(SizeText(UnsizedFileBytes));
  const TFileScan scan = ScanFile(name, QStringLiteral("KEY"), false);
  EXPECT_FALSE(scan.Readable);
  EXPECT_EQ(scan.Problem, reason);
  for (const bool qtReader : {false, true}) {
    try {
      if (qtReader) {
        ReadRegularFile(name);
      } else {
        ReadFileBytes(name.toStdString());
      }
      ADD_FAILURE() << "a file without end was read whole";
    } catch (const EFileError& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(reason)) << e.what();
    }
  }
}

// A reader held up in a read that never returns (a file system that does not
// answer): a cancel still ends the search, and the reader is left to end on its
// own once its read returns, counted as detached work meanwhile so that the
// program's end does not take its static objects from under it.
TEST(SearchFolderTest, ACancelDoesNotWaitForAReaderHeldInARead) {
  ASSERT_TRUE(WaitForDetachedWork(60000)) << "an earlier test left a thread running";
  TFolderFixture files;
  for (int i = 0; i < 50; ++i) files.File(QStringLiteral("f%1.pas").arg(i), "key\n");
  const QString held = files.File(QStringLiteral("held.pas"), "key\n");
  // Let go by itself only if the search waits for the reader, failing the test.
  TReadSeam seam(held.toStdString(), TReadSeam::TMode::Hold, std::chrono::seconds(60));
  std::atomic<bool> cancel{false};
  std::thread canceller([&] {
    seam.WaitUntilHolding(1);
    cancel = true;
  });
  TSearchFound found;
  SearchFolder(OptionsFor(files, QStringLiteral("key")), &cancel, found);
  canceller.join();
  EXPECT_EQ(seam.Holding(), 1) << "the search waited for the held reader";
  EXPECT_EQ(DetachedWorkRunning(), 1);
  seam.Release();
  EXPECT_TRUE(WaitForDetachedWork(60000));
}

// A probe whose clock moves only when AClock does.
std::shared_ptr<TSearchProbe> ProbeOn(const std::shared_ptr<TTestClock>& AClock) {
  auto probe = std::make_shared<TSearchProbe>();
  probe->Now = [AClock] { return AClock->Now(); };
  return probe;
}

// Waits, on a thread without an event loop, until ACondition holds; false
// after a generous deadline.
bool WaitUntil(const std::function<bool()>& ACondition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!ACondition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A search's files: f0.pas ... f9.pas holding "key", and z/held.pas holding it
// too, whose reads the seam holds. The walk enters z only once the others have
// been searched (the walk, kept at z's door, hands them to the readers), so that
// when the test moves the search's clock, held.pas alone is being read.
struct THeldLast {
  explicit THeldLast(const TFolderFixture& AFiles)
      : Held(AFiles.File(QStringLiteral("z/held.pas"), "key\n")),
        Door(AFiles.Path(QStringLiteral("z")), std::chrono::seconds(120), true),
        Seam(Held.toStdString(), TReadSeam::TMode::Hold, std::chrono::seconds(120)) {
    for (int i = 0; i < 10; ++i) Others << AFiles.File(QStringLiteral("f%1.pas").arg(i), "key\n");
  }
  // Lets the walk into z once the others are searched, then waits until
  // held.pas's read is held; false after a generous deadline. On a thread of its own.
  bool HeldAlone() {
    const bool searched = WaitUntil([this] { return Probe->Searched.load() >= Others.size(); });
    Door.Release();
    return searched && Seam.WaitUntilHolding(1);
  }

  const QString Held;
  QStringList Others;  // in tree order
  const std::shared_ptr<TTestClock> Clock = std::make_shared<TTestClock>();
  const std::shared_ptr<TSearchProbe> Probe = ProbeOn(Clock);
  THungFolder Door;
  // Lets go by itself only if the search waits for the reader, failing the test.
  TReadSeam Seam;
};

// A file whose read never answers (a hung network or FUSE mount) keeps its reader
// no longer than SearchNoAnswerMs: it is listed as not searched with the reason,
// and the search ends with what the other files gave. Its reader is left in the
// read, counted as detached work until it ends. Before, the search waited for it
// for good.
TEST(SearchFolderTest, AFileThatNeverAnswersIsListedAndTheSearchEnds) {
  ASSERT_TRUE(WaitForDetachedWork(60000)) << "an earlier test left a thread running";
  TFolderFixture files;
  THeldLast search(files);
  std::thread mover([&] {
    if (search.HeldAlone()) search.Clock->Advance(SearchNoAnswerMs);
  });
  TSearchFound found;
  SearchFolder(OptionsFor(files, QStringLiteral("key")), nullptr, found, {}, search.Probe);
  mover.join();
  EXPECT_EQ(found.Files, search.Others);
  EXPECT_EQ(found.Skipped, QStringList{"z/held.pas: the file did not answer in 10 s, the search went on without it"});
  EXPECT_TRUE(found.Stopped.isEmpty());
  EXPECT_EQ(search.Seam.Holding(), 1) << "the reader is still in its read";
  EXPECT_EQ(DetachedWorkRunning(), 1);
  search.Seam.Release();
  EXPECT_TRUE(WaitForDetachedWork(60000));
}

// A folder whose listing never answers (a hung mount below the searched folder)
// keeps the walk no longer than SearchNoAnswerMs: it is listed as not searched,
// and the search ends with what the other files gave; the searched folder itself
// not answering is the search's error. The lister held in the folder is left, as
// detached work, until the folder answers. Before, the walk waited for it for good.
TEST(SearchFolderTest, AFolderThatNeverAnswersIsListedAndTheSearchEnds) {
  ASSERT_TRUE(WaitForDetachedWork(60000)) << "an earlier test left a thread running";
  TFolderFixture files;
  QStringList expected;
  for (int i = 0; i < 5; ++i) expected << files.File(QStringLiteral("f%1.pas").arg(i), "key\n");
  files.File(QStringLiteral("hung/g.pas"), "key\n");
  for (const bool root : {false, true}) {
    SCOPED_TRACE(root ? "the searched folder" : "a folder below");
    const QString folder = files.Path(QStringLiteral("hung"));
    // Lets go by itself only if the search waits for the folder, failing the test.
    const THungFolder hung(folder, std::chrono::seconds(120));
    const auto clock = std::make_shared<TTestClock>();
    const auto probe = ProbeOn(clock);
    // The clock moves once nothing but the folder is left: the other files searched.
    std::thread mover([&, others = root ? 0 : 5] {
      if (WaitUntil([&] { return hung.Holding() == 1 && probe->Searched.load() >= others; })) {
        clock->Advance(SearchNoAnswerMs);
      }
    });
    TSearchOptions options = OptionsFor(files, QStringLiteral("key"));
    if (root) options.DirName = folder + QLatin1Char('/');
    TSearchFound found;
    SearchFolder(options, nullptr, found, {}, probe);
    mover.join();
    if (root) {
      EXPECT_EQ(found.Error,
                QStringLiteral("Cannot read the folder \"%1\": it did not answer in 10 s").arg(folder));
    } else {
      EXPECT_TRUE(found.Error.isEmpty()) << found.Error.toStdString();
      EXPECT_EQ(found.Files, expected);
      EXPECT_EQ(found.Skipped, QStringList{"hung/: the folder cannot be read: it did not answer in 10 s"});
    }
    EXPECT_EQ(hung.Holding(), 1) << "the lister is still in the folder";
    EXPECT_EQ(DetachedWorkRunning(), 1);
  }  // the folder lets the lister go
  EXPECT_TRUE(WaitForDetachedWork(60000));
}

// A folder whose every file hangs (its mount gone away): each held reader is
// replaced until SearchMaxHeldReaders are held, no more; once every reader is
// held, the search stops reading and says why.
TEST(SearchFolderTest, FilesThatAllHangLeaveABoundedNumberOfReaders) {
  ASSERT_TRUE(WaitForDetachedWork(60000)) << "an earlier test left a thread running";
  TFolderFixture files;
  constexpr int Count = 40;  // more than the readers a search ever starts
  std::vector<std::string> names;
  for (int i = 0; i < Count; ++i) names.push_back(files.File(QStringLiteral("h%1.pas").arg(i), "key\n").toStdString());
  TReadSeam seam(names, TReadSeam::TMode::Hold, std::chrono::seconds(120));
  const auto clock = std::make_shared<TTestClock>();
  const auto probe = ProbeOn(clock);
  // Every file hangs, so once the walk is over the clock may move whenever a
  // reader is newly held.
  std::atomic<bool> done{false};
  std::thread mover([&] {
    int seen = 0;
    while (!done) {
      const int holding = probe->Walked ? seam.Holding() : 0;
      if (holding > seen) clock->Advance(SearchNoAnswerMs);
      seen = std::max(seen, holding);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  TSearchFound found;
  SearchFolder(OptionsFor(files, QStringLiteral("key")), nullptr, found, {}, probe);
  done = true;
  mover.join();
  EXPECT_TRUE(found.Files.isEmpty());
  EXPECT_GE(found.SkippedCount, SearchMaxHeldReaders);
  EXPECT_LT(found.SkippedCount, SearchMaxHeldReaders + 8) << "the readers given up on, and no more";
  for (const QString& line : std::as_const(found.Skipped)) {
    EXPECT_TRUE(line.endsWith(QStringLiteral(": the file did not answer in 10 s, the search went on without it")))
        << line.toStdString();
  }
  EXPECT_EQ(found.Stopped,
            QStringLiteral("Search stopped: %1 files or folders did not answer, the rest was not searched")
                .arg(found.SkippedCount));
  EXPECT_TRUE(seam.WaitUntilHolding(found.SkippedCount)) << "each reader given up on is in its read";
  seam.Release();
  EXPECT_TRUE(WaitForDetachedWork(60000));
}

// More entries not searched than are listed: every run lists the same ones, the
// first in name order, and counts them all.
TEST(SearchFolderTest, TheSameEntriesNotSearchedAreListedEveryRun) {
  TFolderFixture files;
  constexpr int Count = 1000;
  QStringList expected;
  for (int i = 0; i < Count; ++i) {
    const QString name = QStringLiteral("p%1.txt").arg(i, 4, 10, QLatin1Char('0'));
    ASSERT_EQ(mkfifo(QFile::encodeName(files.Path(name)).constData(), 0600), 0);
    if (i < MaxSkippedShown) expected << name + QStringLiteral(": the file cannot be read: it is not a regular file (a pipe)");
  }
  for (int run = 0; run < 3; ++run) {
    TSearchFound found;
    SearchFolder(OptionsFor(files, QStringLiteral("key")), nullptr, found);
    EXPECT_EQ(found.SkippedCount, Count) << run;
    EXPECT_EQ(found.Skipped, expected) << run;
  }
}

// ---- the controller -------------------------------------------------------------------

class SearchTreeTest : public ::testing::Test {
 protected:
  SearchTreeTest() {
    Controller = std::make_unique<TProtoFilesTree>(&Tree);
    Controller->OnError = [this](const QString& AText) { Errors << AText; };
  }

  void Search(const QString& AText) {
    Controller->TaskEnumDirSearch(AText, Files.Root());
    ASSERT_TRUE(WaitFor([this] { return !Controller->SearchRunning(); }));
  }

  QTreeWidgetItem* Top(const QString& AText) const {
    for (int i = 0; i < Tree.topLevelItemCount(); ++i) {
      if (Tree.topLevelItem(i)->text(0) == AText) return Tree.topLevelItem(i);
    }
    return nullptr;
  }

  QStringList TopTexts() const {
    QStringList texts;
    for (int i = 0; i < Tree.topLevelItemCount(); ++i) texts << Tree.topLevelItem(i)->text(0);
    return texts;
  }

  void ManyFiles(int ACount) {
    for (int i = 0; i < ACount; ++i) Files.File(QStringLiteral("m%1/f%2.pas").arg(i % 20).arg(i), "begin end\n");
  }

  TFolderFixture Files;
  QTreeWidget Tree;
  std::unique_ptr<TProtoFilesTree> Controller;
  QStringList Errors;
};

TEST_F(SearchTreeTest, ResultTreeWithCountsAndLineTags) {
  Files.File(QStringLiteral("src/a.pas"), "procedure A;\nbegin\nend;\nprocedure B;\nProcedure C;\n");
  QByteArray many;
  for (int i = 0; i < 12; ++i) many += "line " + QByteArray::number(i) + " procedure\n";
  Files.File(QStringLiteral("b.txt"), many);
  Files.File(QStringLiteral("c.txt"), "nothing here\n");
  Files.File(QStringLiteral("tool.exe"), "procedure\n");
  Files.File(QStringLiteral("pic.png"), "procedure\n");
  Search(QStringLiteral("  procedure "));

  EXPECT_EQ(Tree.property("TagString").toString(), QStringLiteral("procedure"));
  EXPECT_EQ(TopTexts(), (QStringList{"b.txt", "src"}));
  QTreeWidgetItem* b = Top("b.txt");
  EXPECT_EQ(TagString(b), Files.Path("b.txt"));
  EXPECT_EQ(Tag(b), 12);
  EXPECT_EQ(TagFloat(b), 123);
  EXPECT_EQ(b->childCount(), 10);
  EXPECT_EQ(b->child(4)->text(0), QStringLiteral("line 4 procedure"));
  EXPECT_EQ(Tag(b->child(4)), 1);
  EXPECT_EQ(TagFloat(b->child(4)), 4);
  EXPECT_TRUE(b->data(0, TProtoFilesTree::DetailVisibleRole).toBool());
  EXPECT_EQ(b->data(0, TProtoFilesTree::DetailWidthRole).toInt(), 30);
  EXPECT_EQ(b->data(0, TProtoFilesTree::DetailTextRole).toString(), QStringLiteral("12"));

  QTreeWidgetItem* src = Top("src");
  ASSERT_NE(dynamic_cast<TreeViewItemPath*>(src), nullptr);
  EXPECT_TRUE(TagString(src).isEmpty());
  ASSERT_EQ(src->childCount(), 1);
  QTreeWidgetItem* a = src->child(0);
  EXPECT_EQ(a->text(0), QStringLiteral("a.pas"));
  EXPECT_EQ(Tag(a), 3);
  ASSERT_EQ(a->childCount(), 3);
  EXPECT_EQ(TagFloat(a->child(2)), 4);
  EXPECT_EQ(TagString(a->child(2)), QStringLiteral("Procedure C;"));
  EXPECT_EQ(Controller->SearchFiles(), (QStringList{Files.Path("b.txt"), Files.Path("src/a.pas")}));
  EXPECT_TRUE(Errors.isEmpty());
}

// "*.*" means every file: files without an extension are searched when their
// head is text; a binary one without an extension is not.
TEST_F(SearchTreeTest, EveryFileMaskTakesFilesWithoutExtension) {
  Files.File(QStringLiteral("Makefile"), "all:\n\tprocedure\n");
  Files.File(QStringLiteral("a.pas"), "procedure A;\n");
  Files.File(QStringLiteral("program"), QByteArray("\x7F" "ELF\0\0procedure", 14));
  for (const char* mask : {"*.*", "", "*.pas;*.*"}) {
    SCOPED_TRACE(mask);
    Controller->SetFilesPattern(QString::fromLatin1(mask));
    Search(QStringLiteral("procedure"));
    QStringList found = TopTexts();
    found.sort();
    EXPECT_EQ(found, (QStringList{"Makefile", "a.pas"}));
  }
  Controller->SetFilesPattern(QStringLiteral("*.pas"));
  Search(QStringLiteral("procedure"));
  EXPECT_EQ(TopTexts(), (QStringList{"a.pas"}));
  EXPECT_TRUE(Errors.isEmpty());
}

// The default mask (empty) searches every file a styler claims, the Pascal
// units of every extension among them, and text files of other extensions;
// never a binary one.
TEST_F(SearchTreeTest, DefaultMaskTakesEveryClaimedExtensionAndText) {
  const char* found[] = {"a.pas", "b.pp", "c.lpr", "d.dpr", "e.inc", "f.lfm", "g.lpi", "h.cfg"};
  for (const char* name : found) Files.File(QString::fromLatin1(name), "procedure\n");
  Files.File(QStringLiteral("i.xyz"), QByteArray("procedure\0", 10));
  Files.File(QStringLiteral("j.exe"), "procedure\n");
  Controller->SetFilesPattern(QString());
  Search(QStringLiteral("procedure"));
  QStringList texts = TopTexts();
  texts.sort();
  QStringList expected;
  for (const char* name : found) expected << QString::fromLatin1(name);
  EXPECT_EQ(texts, expected);
  EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(SearchTreeTest, CaseSensitivity) {
  Files.File(QStringLiteral("a.pas"), "BEGIN\nbegin\nBegin\n");
  Search(QStringLiteral("Begin"));
  ASSERT_NE(Top("a.pas"), nullptr);
  EXPECT_EQ(Tag(Top("a.pas")), 3);
  Controller->SetCaseSensitive(true);
  Search(QStringLiteral("Begin"));
  ASSERT_NE(Top("a.pas"), nullptr);
  EXPECT_EQ(Tag(Top("a.pas")), 1);
  EXPECT_EQ(TagFloat(Top("a.pas")->child(0)), 2);
}

TEST_F(SearchTreeTest, MasksAndExcludedFolders) {
  Files.File(QStringLiteral("a.pas"), "key\n");
  Files.File(QStringLiteral("b.inc"), "key\n");
  Files.File(QStringLiteral("f.dfm"), "key\n");
  Files.File(QStringLiteral("__history/c.pas"), "key\n");
  // A FIFO under a text name: reading it would block the search for good.
  ASSERT_EQ(mkfifo(Files.Path("pipe.pas").toLocal8Bit().constData(), 0600), 0);
  Controller->SetFilesPattern(QStringLiteral("*.pas;*.inc"));
  Controller->SetExcludeFolders(QStringLiteral("__history;__recovery"));
  Search(QStringLiteral("key"));
  EXPECT_EQ(TopTexts(), (QStringList{"a.pas", "b.inc", "Not searched (1)"}));
  ASSERT_NE(Top("Not searched (1)"), nullptr);
  ASSERT_EQ(Top("Not searched (1)")->childCount(), 1);
  EXPECT_EQ(Top("Not searched (1)")->child(0)->text(0),
            QStringLiteral("pipe.pas: the file cannot be read: it is not a regular file (a pipe)"));
}

// A searched folder full of traps: the search ends, finds the files it can read
// (a link to a file too), enters no link to a folder, and lists as not searched,
// with the reason, the names nothing could open (bytes that are not UTF-8) and
// what is not a regular file under a text name.
TEST_F(SearchTreeTest, HostileFolderEndsAndSaysWhatWasNotSearched) {
  Files.File(QStringLiteral("a.txt"), "key\n");
  Files.File(QStringLiteral("sub/b.pas"), "key\n");
  const QByteArray root = QFile::encodeName(Files.Root());
  ASSERT_EQ(mkfifo((root + "/pipe.txt").constData(), 0600), 0);
  const struct {
    const char* Link;
    QByteArray Target;
  } links[] = {
      {"link.txt", root + "/pipe.txt"}, {"zero.txt", "/dev/zero"},  {"loop.txt", root + "/loop.txt"},
      {"tofile.txt", root + "/a.txt"},  {"cycle", root},             {"sub/up", root + "/sub"},
  };
  for (const auto& link : links) ASSERT_EQ(symlink(link.Target.constData(), (root + "/" + link.Link).constData()), 0);
  // Latin-1 names: a file, a folder holding a file, and one whose type is never searched.
  for (const QByteArray& name : {QByteArray("caf\xE9.txt"), QByteArray("b\xE9" "d/x.txt"), QByteArray("pic\xE9.png")}) {
    if (name.contains('/')) {
      ASSERT_EQ(mkdir((root + "/" + name.left(name.indexOf('/'))).constData(), 0700), 0);
    }
    const int fd = ::open((root + "/" + name).constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "key\n", 4), 4);
    ::close(fd);
  }

  Search(QStringLiteral("key"));
  EXPECT_EQ(TopTexts(), (QStringList{"a.txt", "tofile.txt", "sub", "Not searched (6)"}));
  QTreeWidgetItem* skipped = Top("Not searched (6)");
  ASSERT_NE(skipped, nullptr);
  QStringList lines;
  for (int i = 0; i < skipped->childCount(); ++i) lines << skipped->child(i)->text(0);
  EXPECT_EQ(lines, (QStringList{
                       QStringLiteral(u"b\uFFFDd/: the folder name is not valid UTF-8, its files cannot be opened"),
                       QStringLiteral(u"caf\uFFFD.txt: the file name is not valid UTF-8, the file cannot be opened"),
                       "link.txt: the file cannot be read: it is not a regular file (a pipe)",
                       "loop.txt: the file cannot be read: Too many levels of symbolic links",
                       "pipe.txt: the file cannot be read: it is not a regular file (a pipe)",
                       "zero.txt: the file cannot be read: it is not a regular file (a device)",
                   }));
  EXPECT_TRUE(TagString(skipped->child(0)).isEmpty()) << "a click opens nothing";
  ASSERT_NE(Top("sub"), nullptr);
  EXPECT_EQ(Top("sub")->childCount(), 1) << "sub/up leads back to sub: not entered";
  EXPECT_TRUE(Errors.isEmpty());

  // The same folder searched again gives the same (nothing left behind by the first).
  Search(QStringLiteral("key"));
  EXPECT_EQ(Tree.topLevelItemCount(), 4);
  // QDir cannot remove what it cannot name.
  for (const char* name : {"caf\xE9.txt", "b\xE9" "d/x.txt", "pic\xE9.png"}) ::unlink((root + "/" + name).constData());
  ::rmdir((root + "/b\xE9" "d").constData());
}

TEST_F(SearchTreeTest, AFolderThatCannotBeSearchedIsReportedNotShownAsNoMatch) {
  Controller->TaskEnumDirSearch(QStringLiteral("key"), Files.Path("gone"));
  ASSERT_TRUE(WaitFor([this] { return !Controller->SearchRunning(); }));
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].startsWith(QStringLiteral("Error: Search in files: "))) << Errors[0].toStdString();
}

TEST_F(SearchTreeTest, CancelIgnoreWhileRunningAndRestart) {
  ManyFiles(1500);
  int ended = 0;
  QObject::connect(Controller.get(), &TProtoFilesTree::SearchEnded, [&] { ++ended; });
  Controller->TaskEnumDirSearch(QStringLiteral("begin"), Files.Root());
  EXPECT_TRUE(Controller->SearchRunning());
  Controller->TaskEnumDirSearch(QStringLiteral("end"), Files.Root());  // ignored
  EXPECT_EQ(Controller->SearchString(), QStringLiteral("BEGIN"));
  Controller->Clear();
  ASSERT_TRUE(WaitFor([this] { return !Controller->SearchRunning(); }));
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(Tree.topLevelItemCount(), 0);
  EXPECT_EQ(ended, 1);

  Search(QStringLiteral("end"));
  EXPECT_EQ(Controller->SearchFiles().size(), 1500);
  EXPECT_EQ(Tree.topLevelItemCount(), 20);
  EXPECT_EQ(ended, 2);

  // A cancel during the tree phase ends the search too and empties the tree.
  Controller->TaskEnumDirSearch(QStringLiteral("begin"), Files.Root());
  ASSERT_TRUE(WaitFor([this] { return Tree.topLevelItemCount() > 0 || !Controller->SearchRunning(); }));
  if (Controller->SearchRunning()) {  // still building (it almost always is)
    Controller->Clear();
    EXPECT_FALSE(Controller->SearchRunning());
    EXPECT_EQ(Tree.topLevelItemCount(), 0);
  }
}

// A search with a file that never answers, through the result tree: once that
// file has kept its reader for SearchNoAnswerMs the search ends by itself; a stop
// before that ends it at once. Either way the files found show, and the held
// file is listed under "Not searched" with the reason; a stopped search says so
// last. Before, the search never ended, and stopping it showed nothing.
TEST_F(SearchTreeTest, AFileThatNeverAnswersNeitherHoldsTheSearchNorHidesItsResults) {
  ASSERT_TRUE(WaitForDetachedWork(60000)) << "an earlier test left a thread running";
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "ended by itself");
    TFolderFixture files;
    THeldLast search(files);
    Controller->SetSearchProbeForTests(search.Probe);
    Controller->TaskEnumDirSearch(QStringLiteral("key"), files.Root());
    std::atomic<bool> held{false};
    std::thread mover([&] {
      held = search.HeldAlone();
      if (held && !stop) search.Clock->Advance(SearchNoAnswerMs);
    });
    const bool waited = WaitFor([&] { return stop ? held.load() : !Controller->SearchRunning(); }, 60000);
    mover.join();
    ASSERT_TRUE(waited && held);
    if (stop) Controller->StopSearch();
    ASSERT_TRUE(WaitFor([this] { return !Controller->SearchRunning(); }));
    QStringList expected;
    for (const QString& name : std::as_const(search.Others)) expected << QFileInfo(name).fileName();
    expected << QStringLiteral("Not searched (1)");
    if (stop) expected << QStringLiteral("Search stopped before its end: files it had not reached are not listed");
    EXPECT_EQ(TopTexts(), expected);
    ASSERT_NE(Top("Not searched (1)"), nullptr);
    ASSERT_EQ(Top("Not searched (1)")->childCount(), 1);
    EXPECT_EQ(Top("Not searched (1)")->child(0)->text(0),
              stop ? QStringLiteral("z/held.pas: the file had not answered when the search was stopped")
                   : QStringLiteral("z/held.pas: the file did not answer in 10 s, the search went on without it"));
    EXPECT_EQ(Controller->SearchFiles(), search.Others);
    // The search's thread, told to stop, ends (its held reader left) without a word
    // to the tree; the reader ends once its read returns.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(Tree.topLevelItemCount(), expected.size());
    EXPECT_EQ(search.Seam.Holding(), 1);
    search.Seam.Release();
    ASSERT_TRUE(WaitForDetachedWork(60000));
  }
  Controller->SetSearchProbeForTests(nullptr);
  const int shown = Tree.topLevelItemCount();
  Controller->StopSearch();  // none runs: nothing
  EXPECT_EQ(Tree.topLevelItemCount(), shown);
  EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(SearchTreeTest, ShutdownDuringARunningSearch) {
  ManyFiles(1500);
  // During the pool task, then during the tree phase: nothing reaches freed
  // objects afterwards (ASan watches).
  for (int round = 0; round < 2; ++round) {
    auto tree = std::make_unique<QTreeWidget>();
    auto controller = std::make_unique<TProtoFilesTree>(tree.get());
    controller->TaskEnumDirSearch(QStringLiteral("begin"), Files.Root());
    if (round == 1) {
      ASSERT_TRUE(WaitFor([&] { return tree->topLevelItemCount() > 0; }));
    }
    controller.reset();
    tree.reset();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
}

}  // namespace
