// The archive view: listing with the path tree, the entry details, what a
// crafted, empty or damaged archive gives, extraction under the entry's path
// that never leaves the target folder, the private folder, and the double click.
#include "app/EventLoopSupport.h"
#include "app/ProgramEnd.h"
#include "app/PaneViewFakeHost.h"
#include "app/common/DetachedWork.h"
#include "app/common/TagImage.h"
#include "app/views/ZipArchive.h"
#include "app/views/ZipFixture.h"
#include "app/views/ZipTreeModel.h"
#include "app/views/ZipView.h"
#include "common/ReadSeam.h"
#include "platform/DetachedThreads.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTreeView>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace iw;

namespace {

using TEntries = test::TZipEntries;
using test::Noise;

QString MakeZip(const QTemporaryDir& ADir, const QString& AName, const TEntries& AEntries) {
  return test::MakeZip(ADir.filePath(AName), AEntries);
}

QString WriteFile(const QTemporaryDir& ADir, const QString& AName, const QByteArray& ABytes) {
  const QString name = ADir.filePath(AName);
  QFile file(name);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(ABytes);
  return name;
}

QByteArray ReadFile(const QString& AName) {
  QFile file(AName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One line per node, indented by depth; entry nodes show their tags.
void Dump(const QModelIndex& AItem, int ADepth, QStringList& AOut) {
  QString line = QString(ADepth * 2, u' ') + AItem.data().toString();
  const QString full = AItem.data(ZipEntryNameRole).toString();
  if (!full.isEmpty())
    line += QStringLiteral(" [%1 %2]").arg(AItem.data(ZipEntryIndexRole).toLongLong()).arg(full);
  AOut << line;
  if (!full.isEmpty()) return;  // details checked apart
  for (int i = 0; i < AItem.model()->rowCount(AItem); ++i)
    Dump(AItem.model()->index(i, 0, AItem), ADepth + 1, AOut);
}

QStringList Dump(const QTreeView* ATree) {
  QStringList out;
  const QAbstractItemModel* model = ATree->model();
  for (int i = 0; model && i < model->rowCount(); ++i) Dump(model->index(i, 0), 0, out);
  return out;
}

QModelIndex FindNode(const QTreeView* ATree, const QString& AText) {
  const QAbstractItemModel* model = ATree->model();
  return model->match(model->index(0, 0), Qt::DisplayRole, AText, 1, Qt::MatchExactly | Qt::MatchRecursive)
      .value(0);
}

QString Child(const QModelIndex& AItem, int ARow) {
  return AItem.model()->index(ARow, 0, AItem).data().toString();
}

const TEntries Sample = {
    {"src/a.pas", "unit a;"}, {"src/b/c.pas", "unit c;"},     {"readme.txt", "hello"},
    {"src/empty/", ""},       {"../../evil.txt", "escaped?"}, {"/abs/root.txt", "absolute?"},
};

TEST(ZipView, ShowsTheArchiveAsAPathTree) {
  QTemporaryDir dir;
  TFakePaneHost host;
  TMemoFrame& pane = host.Frame2;
  ShowText(pane, dir.filePath(QStringLiteral("a.pas")), {QStringLiteral("unit a;")});
  const QString name = MakeZip(dir, QStringLiteral("s.zip"), Sample);

  ShowZipFile(name, &pane, host);
  EXPECT_EQ(Dump(pane.treeZipView), (QStringList{
                                        "src",
                                        "  a.pas [0 src/a.pas]",
                                        "  b",
                                        "    c.pas [1 src/b/c.pas]",
                                        "  empty",
                                        "readme.txt [2 readme.txt]",
                                        "..",
                                        "  ..",
                                        "    evil.txt [4 ../../evil.txt]",
                                        // "/abs": an empty first component, kept
                                        "",
                                        "  abs",
                                        "    root.txt [5 /abs/root.txt]",
                                    }));
  EXPECT_FALSE(pane.treeZipView->isHidden());
  EXPECT_TRUE(pane.QorFMXMemo1->isHidden());
  EXPECT_EQ(pane.QorFMXMemo1->Lines().Count(), 0);
  EXPECT_FALSE(pane.FShowsText);
  EXPECT_EQ(pane.FPredFileName, name);
  EXPECT_EQ(pane.treeZipView->property("TagString").toString(), name);
  EXPECT_EQ(host.History, QStringList{name});
  ASSERT_NE(host.WorkList.WorkItemByFileName(name), nullptr);
  EXPECT_EQ(host.WorkList.WorkItemByFileName(name)->FileType(), ftArchive);
  EXPECT_EQ(host.Parks, 1);

  const QModelIndex readme = FindNode(pane.treeZipView, QStringLiteral("readme.txt"));
  ASSERT_EQ(readme.model()->rowCount(readme), 4);
  EXPECT_TRUE(Child(readme, 0).startsWith(QStringLiteral("Modified: ")));
  EXPECT_EQ(Child(readme, 2), QStringLiteral("Uncompressed size: 5"));
  EXPECT_TRUE(Child(readme, 1).startsWith(QStringLiteral("Compressed size: ")));
  EXPECT_EQ(Child(readme, 3), QStringLiteral("CRC32: 3610A686"));  // crc32("hello")
  EXPECT_EQ(readme.model()->rowCount(readme.model()->index(0, 0, readme)), 0);

  // Opening it again rebuilds the tree, not adds to it.
  ShowZipFile(name, &pane, host);
  EXPECT_EQ(Dump(pane.treeZipView).size(), 12);
}

// A large archive is held as compact records, not an object per node: the bytes
// held grow with the entries' names, and detail lines are made only for the
// entries a view shows open.
TEST(ZipView, LargeListingHoldsRecordsAndMakesDetailsWhenShown) {
  QTemporaryDir dir;
  TFakePaneHost host;
  TMemoFrame& pane = host.Frame1;
  TEntries entries;
  int64_t nameBytes = 0;
  for (int i = 0; i < 3000; ++i) {
    entries.emplace_back(QStringLiteral("src/m%1/unit%2.pas").arg(i / 100).arg(i).toUtf8(), "x");
    nameBytes += entries.back().first.size();
  }
  ShowZipFile(MakeZip(dir, QStringLiteral("big.zip"), entries), &pane, host);
  QTreeView* tree = pane.treeZipView;
  const auto* model = qobject_cast<const TZipTreeModel*>(tree->model());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->EntryCount(), 3000);
  // Per entry: its records (about 90 bytes) and its name twice, stored and shown.
  EXPECT_LE(model->BytesHeld(), 3000 * 100 + 3 * nameBytes);
  tree->resize(400, 300);
  tree->expandAll();  // every folder and entry open: only the rows on screen are asked for
  tree->grab();
  EXPECT_GT(model->DetailLinesMade(), 0);
  EXPECT_LE(model->DetailLinesMade(), 200);
  tree->collapseAll();
}

// An archive over ZipListInBackgroundBytes is listed on a worker: the tree says so
// meanwhile, and the window's events go on. One replaced while it is read stops
// and leaves nothing behind (a damaged one: LargeDamagedArchiveLeavesThePaneAsItWas).
TEST(ZipView, LargeArchiveIsListedInTheBackground) {
  QTemporaryDir dir;
  TFakePaneHost host;
  TMemoFrame& pane = host.Frame1;
  const QByteArray noise = Noise(ZipListInBackgroundBytes + 1024, 12345);
  const QString big =
      MakeZip(dir, QStringLiteral("big.zip"), {{"src/a.pas", "unit a;"}, {"data/noise.bin", noise}});
  ASSERT_GT(QFileInfo(big).size(), ZipListInBackgroundBytes);

  ShowZipFile(big, &pane, host);
  auto* model = qobject_cast<TZipTreeModel*>(pane.treeZipView->model());
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->Loading());
  EXPECT_EQ(Dump(pane.treeZipView), QStringList{"Reading the archive..."});
  EXPECT_EQ(pane.FPredFileName, big);
  ASSERT_TRUE(test::WaitFor([&] { return !model->Loading(); }, 10000));
  EXPECT_EQ(Dump(pane.treeZipView),
            (QStringList{"src", "  a.pas [0 src/a.pas]", "data", "  noise.bin [1 data/noise.bin]"}));
  EXPECT_TRUE(host.Scripted.Messages.isEmpty());

  // Replaced while read: the listing stops, the new tree stays.
  ShowZipFile(big, &pane, host);
  ShowZipFile(MakeZip(dir, QStringLiteral("small.zip"), {{"b.txt", "b"}}), &pane, host);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(Dump(pane.treeZipView), QStringList{"b.txt [0 b.txt]"});
  EXPECT_TRUE(host.Scripted.Messages.isEmpty());
}

// A large archive on a file system that does not answer: its listing is held in
// a read that never returns. The pane and the model go while it is held, and the
// listing runs on no thread the program's end waits for (the application object
// waits for the global thread pool, with no limit); once the read returns, the
// listing ends and touches nothing of the model. Before, it ran on that pool.
TEST(ZipView, AListingHeldInAReadLetsThePaneAndTheProgramGo) {
  QTemporaryDir dir;
  const QString big =
      MakeZip(dir, QStringLiteral("big.zip"),
              {{"a.pas", "unit a;"}, {"noise.bin", Noise(ZipListInBackgroundBytes + 1024, 99)}});
  SetArchiveReadCallForTests(&test::TReadSeam::Pread);
  test::TReadSeam seam(QFile::encodeName(big).toStdString(), test::TReadSeam::TMode::Hold,
                       std::chrono::seconds(30));
  {
    TFakePaneHost host;
    ShowZipFile(big, &host.Frame1, host);
    ASSERT_TRUE(test::WaitFor([&] { return seam.Holding() == 1; }));
  }
  EXPECT_EQ(seam.Holding(), 1) << "the pane waited for its listing";
  EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(0))
      << "the program's end would wait for the listing";
  seam.Release();
  EXPECT_TRUE(WaitForDetachedWork(20000));
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  SetArchiveReadCallForTests(nullptr);
}

// A read told to stop fails at once: an open that has not read the directory yet,
// and a read of an open archive.
TEST(ZipArchive, CancelledReadsFail) {
  QTemporaryDir dir;
  TEntries entries;
  for (int i = 0; i < 2000; ++i) entries.emplace_back(QByteArray("d/e") + QByteArray::number(i), "x");
  const QString name = MakeZip(dir, QStringLiteral("many.zip"), entries);
  std::atomic<bool> cancel{true};
  EXPECT_THROW(TZipArchive(name, &cancel), EZipError);
  cancel = false;
  const TZipArchive whole(name, &cancel);  // not told to stop: read as without a flag
  EXPECT_EQ(whole.Count(), 2000);
  QDir(dir.path()).mkdir(QStringLiteral("out"));
  try {
    TZipArchive archive(name, &cancel);
    cancel = true;
    archive.ExtractToFolder(5, dir.filePath(QStringLiteral("out")));
    ADD_FAILURE() << "a read went on after the stop";
  } catch (const EZipError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("cancelled"), Qt::CaseInsensitive)) << e.what();
  }
}

// The quick check made before a large archive is listed in the background agrees
// with the reader on whole files and on files that cannot be archives.
TEST(ZipArchive, DirectoryEndTellsFilesThatCannotBeArchives) {
  QTemporaryDir dir;
  const QByteArray good = ReadFile(MakeZip(dir, QStringLiteral("good.zip"), {{"a.pas", "unit a;"}, {"b/c.txt", "c"}}));
  QByteArray commented = good;
  commented[commented.size() - 2] = 5;  // the comment's length
  commented.append("hello");
  QByteArray cut = good;
  cut.chop(30);
  QByteArray pointsOut = good;
  pointsOut[pointsOut.size() - 5] = 0x7F;  // the directory's offset far past the file
  const struct {
    const char* Name;
    QByteArray Bytes;
    bool Archive;
  } rows[] = {
      {"good", good, true},
      {"with a comment", commented, true},
      {"empty", QByteArray(), false},
      {"short", QByteArray("PK\x05\x06", 4), false},
      {"text", QByteArray(100000, 'x'), false},
      {"cut short", cut, false},
      {"directory outside the file", pointsOut, false},
  };
  for (const auto& row : rows) {
    const QString name = WriteFile(dir, QStringLiteral("t.zip"), row.Bytes);
    EXPECT_EQ(ZipDirectoryProblem(name).isEmpty(), row.Archive) << row.Name << ": " << ZipDirectoryProblem(name).toStdString();
    EXPECT_EQ(TZipArchive::IsValidZip(name), row.Archive) << row.Name;
  }
  EXPECT_FALSE(ZipDirectoryProblem(dir.filePath(QStringLiteral("missing.zip"))).isEmpty());
}

// A large file the reader does not take as an archive (random bytes, or an
// archive whose directory's end is cut off) is refused before the pane changes:
// the error reaches the caller, which shows it, and the pane keeps its document,
// off the history and the working files.
TEST(ZipView, LargeDamagedArchiveLeavesThePaneAsItWas) {
  QTemporaryDir dir;
  TFakePaneHost host;
  TMemoFrame& pane = host.Frame1;
  const QByteArray noise = Noise(ZipListInBackgroundBytes + 1024, 4711);
  QByteArray cut = ReadFile(MakeZip(dir, QStringLiteral("big.zip"), {{"a.pas", "unit a;"}, {"noise.bin", noise}}));
  cut.truncate(cut.size() - 30);  // the directory's end is gone
  const QString text = dir.filePath(QStringLiteral("a.pas"));
  for (const QString& bad : {WriteFile(dir, QStringLiteral("x.zip"), noise), WriteFile(dir, QStringLiteral("cut.zip"), cut)}) {
    ASSERT_GT(QFileInfo(bad).size(), ZipListInBackgroundBytes);
    ShowText(pane, text, {QStringLiteral("unit a;")});
    try {
      ShowZipFile(bad, &pane, host);
      ADD_FAILURE() << "no error for " << bad.toStdString();
    } catch (const EZipError& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Cannot open the archive \"" + bad + "\": ")) << e.what();
    }
    EXPECT_EQ(pane.FPredFileName, text);
    EXPECT_TRUE(pane.treeZipView->isHidden());
    EXPECT_FALSE(pane.QorFMXMemo1->isHidden());
    EXPECT_EQ(pane.QorFMXMemo1->Lines()[0], QStringLiteral("unit a;"));
    EXPECT_FALSE(host.WorkList.FilenameExists(bad)) << bad.toStdString();
    EXPECT_FALSE(host.History.contains(bad)) << bad.toStdString();
  }
  EXPECT_EQ(host.Parks, 0);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(host.Scripted.Messages.isEmpty()) << "told once, by the caller";
}

TEST(ZipView, DetailLinesFormat) {
  TZipEntryHeader header;
  header.Modified = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
  header.CompressedSize = 3000000000LL;
  header.UncompressedSize = 0;
  header.Crc32 = 0xAB;
  // The locale's short date and long time, without a time zone (an entry's time has none).
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const QStringList us = ZipEntryDetails(header);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const QStringList de = ZipEntryDetails(header);
  QLocale::setDefault(QLocale::system());
  EXPECT_EQ(us, (QStringList{"Modified: 3/5/24 2:07:09 PM", "Compressed size: 3000000000",
                             "Uncompressed size: 0", "CRC32: 000000AB"}));
  EXPECT_EQ(de.value(0), QStringLiteral("Modified: 05.03.24 14:07:09"));
}

TEST(ZipView, EmptyDamagedAndMissingArchives) {
  QTemporaryDir dir;
  TFakePaneHost host;
  TMemoFrame& pane = host.Frame1;

  // Only the end record: an archive without entries.
  const QString empty =
      WriteFile(dir, QStringLiteral("empty.zip"), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
  ShowZipFile(MakeZip(dir, QStringLiteral("old.zip"), {{"old.txt", "old"}}), &pane, host);
  ShowZipFile(empty, &pane, host);
  EXPECT_EQ(pane.treeZipView->model()->rowCount(), 0);
  EXPECT_EQ(pane.FPredFileName, empty);

  // Not an archive, or cut short: a clear error, and the pane keeps what it shows.
  const QString text = dir.filePath(QStringLiteral("a.pas"));
  ShowText(pane, text, {QStringLiteral("unit a;")});
  QByteArray cut = ReadFile(MakeZip(dir, QStringLiteral("whole.zip"), Sample));
  cut.truncate(cut.size() / 2);
  for (const QString& bad : {WriteFile(dir, QStringLiteral("junk.zip"), "PK\x03\x04 this is not an archive"),
                             WriteFile(dir, QStringLiteral("cut.zip"), cut)}) {
    try {
      ShowZipFile(bad, &pane, host);
      ADD_FAILURE() << "no error for " << bad.toStdString();
    } catch (const EZipError& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Cannot open the archive \"" + bad + "\": "))
          << e.what();
    }
    EXPECT_EQ(pane.FPredFileName, text);
    EXPECT_TRUE(pane.treeZipView->isHidden());
    EXPECT_EQ(pane.QorFMXMemo1->Lines()[0], QStringLiteral("unit a;"));
    EXPECT_FALSE(TZipArchive::IsValidZip(bad));
  }

  const QString gone = dir.filePath(QStringLiteral("gone.zip"));
  try {
    ShowZipFile(gone, &pane, host);
    ADD_FAILURE() << "no error for a missing file";
  } catch (const EFileError& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), "File does not exists: \r\n" + gone);
  }
  EXPECT_EQ(host.Parks, 2);  // the two archives shown
}

// An archive name that is a FIFO or a device, or a link to one: refused with the
// reason, and the reader never waits on it.
TEST(ZipArchive, ArchivesThatAreNotRegularFilesAreRefused) {
  QTemporaryDir dir;
  const QString pipe = dir.filePath(QStringLiteral("pipe.zip"));
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString link = dir.filePath(QStringLiteral("link.zip"));
  ASSERT_TRUE(QFile::link(pipe, link));
  const QString zero = dir.filePath(QStringLiteral("zero.zip"));
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
  for (const QString& name : {pipe, link, zero}) {
    EXPECT_FALSE(TZipArchive::IsValidZip(name));
    try {
      TZipArchive archive(name);
      ADD_FAILURE() << name.toStdString();
    } catch (const EZipError& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral(": it is not a regular file ("))) << e.what();
    }
    QString copy;
    EXPECT_FALSE(ExtractZipEntry(name, 0, dir.path(), copy));
  }
}

TEST(ZipArchive, ExtractsUnderTheEntryPathAndRefusesUnsafeNames) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir(QStringLiteral("out"));
  const QString out = dir.filePath(QStringLiteral("out"));
  const QString name = MakeZip(dir, QStringLiteral("s.zip"),
                               {{"src/b/c.pas", "unit c;"},
                                {"../../evil.txt", "escaped?"},
                                {"/abs/root.txt", "absolute?"},
                                {"sub/..", "dots"},
                                {"src/empty/", ""},
                                {"..\\..\\win.txt", "backslashes"},
                                {"C:/drive.txt", "drive"},
                                {"a/./b//c.txt", "dots and doubles"},
                                {"doc\\readme.txt", "backslash folder"},
                                {"src/..x..", "dots in a name"}});
  struct TCase {
    int Index;
    const char* File;  // expected below out/; empty: refused
    QByteArray Data;
  };
  const TCase cases[] = {{0, "src/b/c.pas", "unit c;"},
                         {1, "", ""},
                         {2, "", ""},
                         {3, "", ""},
                         {4, "", ""},
                         {5, "", ""},
                         {6, "", ""},
                         {7, "a/b/c.txt", "dots and doubles"},
                         {8, "doc/readme.txt", "backslash folder"},
                         {9, "src/..x..", "dots in a name"},
                         {10, "", ""} /* no such entry */};
  for (const TCase& c : cases) {
    QString copy;
    QString error;
    const bool ok = ExtractZipEntry(name, c.Index, out, copy, &error);
    EXPECT_EQ(ok, *c.File != 0) << c.Index << " " << error.toStdString();
    if (!ok) continue;
    EXPECT_EQ(copy, QDir(out).filePath(QString::fromLatin1(c.File)));
    EXPECT_EQ(ReadFile(copy), c.Data);
  }
  // Nothing landed outside the folder, nor any half-written copy inside.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"s.zip"});
  QStringList inside;
  for (QDirIterator it(out, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
    inside << QDir(out).relativeFilePath(it.next());
  inside.sort();
  EXPECT_EQ(inside, (QStringList{"a/b/c.txt", "doc/readme.txt", "src/..x..", "src/b/c.pas"}));
  QString copy;
  EXPECT_FALSE(ExtractZipEntry(dir.filePath(QStringLiteral("gone.zip")), 0, out, copy));
}

// Entries opened from the view go to a private folder of this run, one per archive.
TEST(ZipArchive, PrivateFolderPerArchive) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir(QStringLiteral("b"));
  const QString first = MakeZip(dir, QStringLiteral("a.zip"), {{"readme.txt", "first"}});
  const QString second = MakeZip(dir, QStringLiteral("b/a.zip"), {{"readme.txt", "second"}});
  QString copy1, copy2;
  ASSERT_TRUE(ExtractZipEntryToTemp(first, 0, copy1));
  ASSERT_TRUE(ExtractZipEntryToTemp(second, 0, copy2));
  EXPECT_NE(copy1, copy2);
  EXPECT_EQ(ReadFile(copy1), "first") << "the second archive's readme.txt does not replace the first's";
  EXPECT_EQ(ReadFile(copy2), "second");
  EXPECT_EQ(ZipExtractFolder(first), ZipExtractFolder(QDir(dir.path()).filePath(QStringLiteral("./a.zip"))));

  const QFileInfo root(QFileInfo(ZipExtractFolder(first)).path());
  EXPECT_EQ(root.path(), QFileInfo(QDir::tempPath()).absoluteFilePath());
  EXPECT_NE(root.absoluteFilePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
  EXPECT_EQ(root.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                  QFile::WriteOther | QFile::ExeOther),
            QFile::Permissions()) << "only the owner may enter the folder";
}

TEST(ZipArchive, ExtractionReplacesFilesAndLinksButNeverFollowsThem) {
  QTemporaryDir dir;
  const QString name = MakeZip(dir, QStringLiteral("s.zip"), {{"a.txt", "new"}, {"b.txt", "link"}});
  const QString victim = WriteFile(dir, QStringLiteral("victim.txt"), "keep me");
  QDir(dir.path()).mkdir(QStringLiteral("out"));
  const QString out = dir.filePath(QStringLiteral("out"));
  WriteFile(dir, QStringLiteral("out/a.txt"), "old");
  ASSERT_TRUE(QFile::link(victim, QDir(out).filePath(QStringLiteral("b.txt"))));

  QString copy;
  ASSERT_TRUE(ExtractZipEntry(name, 0, out, copy));
  EXPECT_EQ(ReadFile(copy), "new");
  ASSERT_TRUE(ExtractZipEntry(name, 1, out, copy));
  EXPECT_EQ(ReadFile(copy), "link");
  EXPECT_FALSE(QFileInfo(copy).isSymLink());
  EXPECT_EQ(ReadFile(victim), "keep me");
}

// Entries named up to the longest name a folder takes (255 bytes, multi-byte
// letters too) are extracted: the copy made on the way has a name that fits.
TEST(ZipArchive, EntriesWithTheLongestNamesAreExtracted) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir(QStringLiteral("out"));
  const QString out = dir.filePath(QStringLiteral("out"));
  for (const QString& letter : {QStringLiteral("a"), QStringLiteral("\u51E6")}) {
    QString entry;
    while (QFile::encodeName(entry + letter).size() <= 251) entry += letter;
    while (QFile::encodeName(entry).size() < 251) entry += u'x';
    entry += QStringLiteral(".pas");
    const QString name = MakeZip(dir, QStringLiteral("long.zip"), {{entry.toUtf8(), "unit long;"}});
    QString copy;
    QString error;
    ASSERT_TRUE(ExtractZipEntry(name, 0, out, copy, &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(copy), "unit long;");
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{entry});
    QFile::remove(copy);
  }
}

TEST(ZipArchive, DamagedEntryIsAnErrorAndLeavesNoFile) {
  QTemporaryDir dir;
  QByteArray data(5000, 'x');
  QByteArray bytes = ReadFile(MakeZip(dir, QStringLiteral("s.zip"), {{"x.txt", data}}));
  // Flip a byte of the stored data (after the 30-byte local header and the name).
  const qsizetype at = 30 + 5 + 2;
  bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
  const QString name = WriteFile(dir, QStringLiteral("bad.zip"), bytes);
  QDir(dir.path()).mkdir(QStringLiteral("out"));
  QString copy;
  QString error;
  EXPECT_FALSE(ExtractZipEntry(name, 0, dir.filePath(QStringLiteral("out")), copy, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Sets the uncompressed size that the local and the central header of entry
// AName give; false when a header is not found.
bool PatchDeclaredSize(QByteArray& AZip, const QByteArray& AName, quint32 ASize) {
  const auto put = [&](qsizetype AAt) {
    for (int i = 0; i < 4; ++i) AZip[AAt + i] = static_cast<char>((ASize >> (8 * i)) & 0xFF);
  };
  const auto u16 = [&](qsizetype AAt) {
    return static_cast<unsigned char>(AZip[AAt]) | (static_cast<unsigned char>(AZip[AAt + 1]) << 8);
  };
  int patched = 0;
  for (qsizetype at = 0; (at = AZip.indexOf("PK\x03\x04", at)) >= 0; ++at) {
    if (AZip.mid(at + 30, u16(at + 26)) == AName) put(at + 22), ++patched;
  }
  for (qsizetype at = 0; (at = AZip.indexOf("PK\x01\x02", at)) >= 0; ++at) {
    if (AZip.mid(at + 46, u16(at + 28)) == AName) put(at + 24), ++patched;
  }
  return patched == 2;
}

// Entries whose header lies about their size, or that are larger than the limit:
// refused with the reason, never more written than the header gives (nor than
// the limit), no copy left, nothing written outside the target folder.
TEST(ZipArchive, EntriesAreBoundByTheirHeaderAndTheLimit) {
  QTemporaryDir dir;
  QByteArray bytes = ReadFile(MakeZip(dir, QStringLiteral("s.zip"),
                                      {{"honest.txt", QByteArray(2000, 'x')},
                                       {"liar.txt", QByteArray(1 << 20, '\0')},
                                       {"short.txt", QByteArray(100, 'y')},
                                       {"big.txt", QByteArray(5000, 'z')}}));
  ASSERT_TRUE(PatchDeclaredSize(bytes, "liar.txt", 10));
  ASSERT_TRUE(PatchDeclaredSize(bytes, "short.txt", 5000));
  const QString name = WriteFile(dir, QStringLiteral("lies.zip"), bytes);
  QDir(dir.path()).mkdir(QStringLiteral("out"));
  const QString out = dir.filePath(QStringLiteral("out"));
  const struct {
    int Index;
    int64_t MaxWritten;
    const char* Error;  // empty: extracted
  } rows[] = {
      {0, 2000, ""},
      {1, 10, "is damaged: it holds more than the 10 bytes its header gives"},
      {2, 5000, ""},  // the reader or the copy tells that it holds less; either way an error
      {3, 0, "is too large to open: 5000 bytes (at most 4096)"},
  };
  for (const auto& row : rows) {
    QString copy;
    QString error;
    int64_t written = -1;
    const bool ok = ExtractZipEntry(name, row.Index, out, copy, &error, 4096, &written);
    EXPECT_EQ(ok, row.Index == 0) << row.Index << " " << error.toStdString();
    EXPECT_LE(written, row.MaxWritten) << row.Index;
    if (*row.Error) {
      EXPECT_TRUE(error.contains(QString::fromLatin1(row.Error))) << error.toStdString();
    }
  }
  EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"honest.txt"});
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"lies.zip", "s.zip"}));
  EXPECT_EQ(ReadFile(QDir(out).filePath(QStringLiteral("honest.txt"))), QByteArray(2000, 'x'));
}

// Names too deep or too long for any folder: listed apart as damaged (the listing
// stays small and the tree shallow enough to expand whole), and never extracted.
TEST(ZipView, DeepAndLongNamesAreListedAsDamaged) {
  QTemporaryDir dir;
  TFakePaneHost host;
  TMemoFrame& pane = host.Frame1;
  const QByteArray deep = QByteArray("a/").repeated(32000) + "f.txt";
  const QByteArray lessDeep = QByteArray("d/").repeated(MaxEntryDepth + 1) + "x.txt";
  const QByteArray deepEnough = QByteArray("e/").repeated(MaxEntryDepth) + "y.txt";
  const QByteArray tooLong = QByteArray(MaxEntryNameBytes + 1, 'n');
  const QString name = MakeZip(
      dir, QStringLiteral("deep.zip"),
      {{deep, "1"}, {"ok/b.txt", "2"}, {lessDeep, "3"}, {tooLong, "4"}, {deepEnough, "5"}});
  ShowZipFile(name, &pane, host);
  QTreeView* tree = pane.treeZipView;
  const QAbstractItemModel* model = tree->model();
  QStringList top;
  for (int i = 0; i < model->rowCount(); ++i) top << model->index(i, 0).data().toString().left(12);
  EXPECT_EQ(top, (QStringList{"ok", "e", "a/a/a/a/a/a/", "d/d/d/d/d/d/", "nnnnnnnnnnnn"}));
  const QStringList reasons = {"Damaged: the name goes 32000 folders deep (at most 256)",
                               "Damaged: the name goes 257 folders deep (at most 256)",
                               "Damaged: the name is 4096 bytes long (at most 4095)"};
  for (int i = 0; i < 3; ++i) {
    const QModelIndex item = model->index(2 + i, 0);
    EXPECT_LE(item.data().toString().size(), 81);
    ASSERT_EQ(model->rowCount(item), 1);
    EXPECT_EQ(Child(item, 0), reasons[i]);
    EXPECT_TRUE(item.data(ZipEntryNameRole).toString().isEmpty()) << "a double click opens nothing";
  }
  // "*" on the deepest branch expands it all.
  tree->setCurrentIndex(model->index(1, 0));
  QKeyEvent asterisk(QEvent::KeyPress, Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
  QCoreApplication::sendEvent(tree, &asterisk);
  const QModelIndex deepest = FindNode(tree, QStringLiteral("y.txt"));
  ASSERT_TRUE(deepest.isValid());
  EXPECT_TRUE(tree->isExpanded(deepest.parent()));

  QDir(dir.path()).mkdir(QStringLiteral("out"));
  for (int index : {0, 2, 3}) {
    QString copy;
    QString error;
    EXPECT_FALSE(ExtractZipEntry(name, index, dir.filePath(QStringLiteral("out")), copy, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("is damaged: the name "))) << error.left(300).toStdString();
  }
  EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("out"))).isEmpty());
}

// TMPDIR naming no folder: the private folders go to /tmp, not the current folder.
TEST(ZipArchive, PrivateFoldersBaseFallsBackToTmp) {
  const QByteArray saved = qgetenv("TMPDIR");
  qputenv("TMPDIR", "/nonexistent-iw/tmp");
  const QString base = ExtractFoldersBase();
  if (saved.isNull()) {
    qunsetenv("TMPDIR");
  } else {
    qputenv("TMPDIR", saved);
  }
  EXPECT_EQ(base, QStringLiteral("/tmp"));
  EXPECT_EQ(ExtractFoldersBase(), QFileInfo(QDir::tempPath()).absoluteFilePath());
}

// Folders earlier runs left (ended by a signal): a folder of ours is stale exactly
// when the lock file in it can be taken, whatever process id its name holds (a
// live instance in another PID namespace, a reused id). Links in a stale folder
// are removed, never followed.
TEST(ZipArchive, RemovesFoldersWhoseLockIsFree) {
  QTemporaryDir dir;
  const QString base = dir.path();
  const QString victim = WriteFile(dir, QStringLiteral("victim.txt"), "keep me");
  QDir(base).mkdir(QStringLiteral("victim-folder"));
  const QString victimFolder = dir.filePath(QStringLiteral("victim-folder"));
  WriteFile(dir, QStringLiteral("victim-folder/inside.txt"), "keep me too");
  const auto makeFolder = [&](const QString& AName) {
    QDir(base).mkpath(AName + "/1");
    WriteFile(dir, AName + "/" + ExtractFolderLockName, {});
    return QFile::encodeName(dir.filePath(AName + "/" + ExtractFolderLockName));
  };

  // Ended runs: the lock file is there and nobody holds it; the ids in the names
  // are a running process (this one) and one that never ran.
  const QString ended = QStringLiteral("inkweaver-%1-abcDEF").arg(QCoreApplication::applicationPid());
  makeFolder(ended);
  WriteFile(dir, ended + "/1/copy.txt", "old copy");
  ASSERT_TRUE(QFile::link(victim, dir.filePath(ended + "/1/link.txt")));
  ASSERT_TRUE(QFile::link(victimFolder, dir.filePath(ended + "/1/linked-folder")));
  makeFolder(QStringLiteral("inkweaver-999999999-endEND"));
  // Live runs whose ids mean nothing here: one holds its lock through another open
  // file description of this process, one is a child process.
  const QByteArray heldLock = makeFolder(QStringLiteral("inkweaver-999999998-heldAA"));
  const int held = ::open(heldLock.constData(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const QByteArray childLock = makeFolder(QStringLiteral("inkweaver-1-childA"));
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = fork();
  if (child == 0) {
    const int fd = ::open(childLock.constData(), O_RDWR);
    const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    char wait = 0;
    (void)!::read(release[0], &wait, 1);
    _exit(0);
  }
  ASSERT_GT(child, 0);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  // Nothing tells whether a folder without a lock file is in use: it stays.
  QDir(base).mkpath(QStringLiteral("inkweaver-2-nolock/1"));
  QDir(base).mkpath(QStringLiteral("other-1-abcDEF"));  // not our name
  ASSERT_TRUE(QFile::link(victimFolder, dir.filePath(QStringLiteral("inkweaver-3-linkdd"))));  // a link
  WriteFile(dir, QStringLiteral("inkweaver-4-fileff"), "a file");
  const QStringList kept = {QStringLiteral("inkweaver-1-childA"), QStringLiteral("inkweaver-2-nolock"),
                            QStringLiteral("inkweaver-3-linkdd"), QStringLiteral("inkweaver-4-fileff"),
                            QStringLiteral("inkweaver-999999998-heldAA"), QStringLiteral("other-1-abcDEF"),
                            QStringLiteral("victim-folder"), QStringLiteral("victim.txt")};
  const auto left = [&] {
    QStringList names = QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    names.sort();
    return names;
  };

  EXPECT_EQ(RemoveStaleExtractFolders(base), 2);
  EXPECT_EQ(left(), kept);
  EXPECT_EQ(ReadFile(victim), "keep me");
  EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("victim-folder/inside.txt"))), "keep me too");

  // The holders end: their folders are stale now.
  ::close(held);
  const char go = 'x';
  ASSERT_EQ(::write(release[1], &go, 1), 1);
  waitpid(child, nullptr, 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
  EXPECT_EQ(RemoveStaleExtractFolders(base), 2);
  EXPECT_FALSE(left().contains(QStringLiteral("inkweaver-1-childA")));
  EXPECT_FALSE(left().contains(QStringLiteral("inkweaver-999999998-heldAA")));
}

// The running program's own folder holds its lock for as long as it runs: no
// other instance takes it for stale.
TEST(ZipArchive, OwnFolderHoldsItsLock) {
  QTemporaryDir dir;
  const QString folder = ZipExtractFolder(dir.filePath(QStringLiteral("a.zip")));
  ASSERT_FALSE(folder.isEmpty());
  const QString root = QFileInfo(folder).path();
  EXPECT_TRUE(QFileInfo(root).fileName().startsWith(QStringLiteral("inkweaver-")));
  const int fd = ::open(QFile::encodeName(root + "/" + ExtractFolderLockName).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ::close(fd);
  RemoveStaleExtractFolders(QFileInfo(root).path());
  EXPECT_TRUE(QFileInfo(folder).isDir());
}

// The private folder of the entries opened in a run goes at the program's end,
// also at an end that skips the static objects because a thread still runs (a
// read held by a mount that does not answer). Before, only a static object's
// destructor removed it, and the folder stayed until the same user started the
// program again. Run in a process of its own, which ends through the usual end.
TEST(ZipArchive, ThePrivateFolderGoesAtAnEndWithAThreadStillRunning) {
  if (!test::ChildFolder().isEmpty()) GTEST_SKIP() << "the child runs its own part";
  QTemporaryDir dir;
  MakeZip(dir, QStringLiteral("a.zip"), {{"readme.txt", "x"}});
  const test::TChildEnd end = test::RunChildTest("ZipArchive.EndWithAThreadStillRunningChild", dir.path());
  EXPECT_TRUE(end.ExitedWell()) << "status " << end.Status;
  const QStringList steps = QString::fromStdString(end.Steps).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(steps.size(), 2) << end.Steps;  // the private folder, then "held"
  EXPECT_EQ(steps[1], QStringLiteral("held"));
  EXPECT_TRUE(QFileInfo(steps[0]).fileName().startsWith(QStringLiteral("inkweaver-"))) << end.Steps;
  EXPECT_FALSE(QFileInfo::exists(steps[0])) << "the private folder outlived the program";
}

// The child of the test above: opens an entry, then leaves a thread held for good.
TEST(ZipArchive, EndWithAThreadStillRunningChild) {
  const QString root = test::ChildFolder();
  if (root.isEmpty()) GTEST_SKIP() << "run by ThePrivateFolderGoesAtAnEndWithAThreadStillRunning";
  test::TChildSteps said;
  const QString archive = root + QStringLiteral("/a.zip");
  QString copy;
  ASSERT_TRUE(ExtractZipEntryToTemp(archive, 0, copy));
  said.Reached(QFile::encodeName(QFileInfo(ZipExtractFolder(archive)).path()).constData());
  ASSERT_TRUE(RunDetached("test held", [] {
    for (;;) ::pause();
  }));
  said.Reached("held");
}

// Holds the archive reader's ANth read from Arm on until Release, as a mount that
// stops answering in the middle of a copy.
class THeldArchiveRead {
 public:
  static void Arm(int ANth) {
    {
      const std::lock_guard guard(State().Lock);
      State().Left = ANth;
    }
    SetArchiveReadCallForTests(&Read);
  }
  static bool WaitUntilHeld() {
    std::unique_lock guard(State().Lock);
    return State().Changed.wait_for(guard, std::chrono::seconds(60), [] { return State().Held; });
  }
  static void Release() {
    {
      const std::lock_guard guard(State().Lock);
      State().Released = true;
    }
    State().Changed.notify_all();
  }

 private:
  struct TState {
    std::mutex Lock;
    std::condition_variable Changed;
    int Left = 0;
    bool Held = false;
    bool Released = false;
  };
  // Never freed: see ReadSeam.h.
  static TState& State() {
    static TState* const state = new TState;
    return *state;
  }
  static ssize_t Read(int AFd, void* AData, size_t ACount, off_t AOffset) {
    {
      std::unique_lock guard(State().Lock);
      if (--State().Left == 0) {
        State().Held = true;
        State().Changed.notify_all();
        State().Changed.wait(guard, [] { return State().Released; });
      }
    }
    return ::pread(AFd, AData, ACount, AOffset);
  }
};

// An extraction still copying into the private folder when the folder is
// removed (the program's end) fails: it neither makes the folder again nor
// leaves a file, and no later extraction makes one. Run in a process of its own:
// the removal is for the rest of the run.
TEST(ZipArchive, AnExtractionIntoTheRemovedFolderFailsAndMakesNothing) {
  if (!test::ChildFolder().isEmpty()) GTEST_SKIP() << "the child runs its own part";
  QTemporaryDir dir;
  MakeZip(dir, QStringLiteral("a.zip"), {{"small.txt", "x"}, {"docs/big.bin", Noise(1024 * 1024, 7)}});
  const test::TChildEnd end = test::RunChildTest("ZipArchive.ExtractionIntoTheRemovedFolderChild", dir.path());
  EXPECT_EQ(end.Steps, "held\nremoved\nfailed\n") << "held: the copy is being written; failed: as it should";
  EXPECT_TRUE(end.ExitedWell()) << "status " << end.Status;
}

TEST(ZipArchive, ExtractionIntoTheRemovedFolderChild) {
  const QString root = test::ChildFolder();
  if (root.isEmpty()) GTEST_SKIP() << "run by AnExtractionIntoTheRemovedFolderFailsAndMakesNothing";
  test::TChildSteps said;
  const QString archive = root + QStringLiteral("/a.zip");
  QString copy;
  ASSERT_TRUE(ExtractZipEntryToTemp(archive, 0, copy));
  const QString folder = ZipExtractFolder(archive);
  const QString privateFolder = QFileInfo(folder).path();
  const TZipArchive zip(archive);  // its directory read
  // The entry's header and first block are read, its folder and its copy (an
  // unnamed file, named when whole) are made, and the next read waits.
  THeldArchiveRead::Arm(2);
  std::string outcome;
  std::thread extraction([&] {
    try {
      zip.ExtractToFolder(1, folder);
      outcome = "extracted";
    } catch (const EZipError& e) {
      outcome = e.what();
    }
  });
  const bool held = THeldArchiveRead::WaitUntilHeld();
  EXPECT_TRUE(held);
  EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/docs")).isDir()) << "the copy is being written";
  if (held) said.Reached("held");
  RemoveExtractFolders();
  EXPECT_FALSE(QFileInfo::exists(privateFolder));
  said.Reached("removed");
  THeldArchiveRead::Release();
  extraction.join();
  SetArchiveReadCallForTests(nullptr);
  EXPECT_NE(outcome, "extracted");
  EXPECT_FALSE(QFileInfo::exists(privateFolder)) << "made again by the extraction: " << outcome;
  QString error;
  EXPECT_FALSE(ExtractZipEntryToTemp(archive, 0, copy, &error));
  EXPECT_FALSE(QFileInfo::exists(privateFolder)) << "made again by a later extraction";
  if (!HasFailure()) said.Reached("failed");
}

TEST(ZipView, DoubleClickOpensOnlyEntriesBesideThePane) {
  QTemporaryDir dir;
  TFakePaneHost host;
  TMemoFrame& pane = host.Frame2;
  const QString unique = QStringLiteral("iw-zipview-%1.txt").arg(QCoreApplication::applicationPid());
  const QString name =
      MakeZip(dir, QStringLiteral("s.zip"), {{"src/b/c.pas", "unit c;"}, {"docs/" + unique.toUtf8(), "doc"}});
  ShowZipFile(name, &pane, host);
  QTreeView* tree = pane.treeZipView;
  EXPECT_EQ(TagOf(tree), 2);

  for (const QString& text : {QStringLiteral("src"), QStringLiteral("b")}) {
    tree->setCurrentIndex(FindNode(tree, text));
    actOpenZipFileExecute(tree, host);
  }
  const QModelIndex entryOfC = FindNode(tree, QStringLiteral("c.pas"));
  tree->setCurrentIndex(tree->model()->index(3, 0, entryOfC));  // a detail line
  actOpenZipFileExecute(tree, host);
  EXPECT_TRUE(host.Loads.isEmpty());

  const QModelIndex entry = FindNode(tree, unique);
  tree->setCurrentIndex(entry);
  emit tree->doubleClicked(entry);
  const QString copy = QDir(ZipExtractFolder(name)).filePath(QStringLiteral("docs/") + unique);
  EXPECT_EQ(host.Loads, QStringList{copy + " pane 3 line 0 read-only"});
  EXPECT_EQ(host.Rearranged, 1);
  EXPECT_EQ(ReadFile(copy), "doc");
  QFile::remove(copy);

  // The archive went away: the double click says why instead of doing nothing.
  QFile::remove(name);
  actOpenZipFileExecute(tree, host);
  EXPECT_EQ(host.Loads.size(), 1);
  ASSERT_EQ(host.Scripted.Messages.size(), 1);
  EXPECT_TRUE(host.Scripted.Messages[0].startsWith(QStringLiteral("Error: Open file: ")));
}

TEST(ZipView, MouseUpFocusesThePane) {
  TFakePaneHost host;
  host.Frame3.FPredFileName = QStringLiteral("/x/a.zip");
  WatchPaneViewMouseUp(&host.Frame3, host);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(host.Frame3.treeZipView->viewport(), &release);
  EXPECT_EQ(host.Focused, &host.Frame3);
  EXPECT_EQ(host.Shown, QStringList{"/x/a.zip"});
  EXPECT_EQ(host.CaretShows, 1);
}

}  // namespace
