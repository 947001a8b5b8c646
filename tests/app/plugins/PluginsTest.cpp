// The plugin list and its file: the exact file layout (Base64 lines, the compact
// JSON inside, Base64 scripts and icons), round trips, the current plugin, files
// that cannot be read (list kept, error told, file never written over), entries
// that cannot be taken kept as they are, and two lists merging on one file, in one
// process and in several saving at once.
#include "app/plugins/Plugins.h"

#include "app/common/ProcessSignals.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace iw;

namespace {

QByteArray FileBytes(const QString& AName) {
  QFile file(AName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& AName, const QByteArray& ABytes) {
  WriteFileBytes(AName.toStdString(), std::string_view(ABytes.constData(), static_cast<size_t>(ABytes.size())));
}

// The text a plugins file must hold for AJson: Base64 in 76-character lines, each
// ended by CR LF.
QByteArray FileFor(const QByteArray& AJson) {
  const QByteArray base64 = AJson.toBase64();
  QByteArray out;
  for (qsizetype i = 0; i < base64.size(); i += 76) out += base64.mid(i, 76) + "\r\n";
  return out;
}

QImage Icon() {
  QImage image(5, 3, QImage::Format_ARGB32);
  image.fill(QColor(10, 200, 30));
  image.setPixelColor(1, 1, Qt::blue);
  return image;
}

std::unique_ptr<TPlugin> MakePlugin(const QString& AName, int AType, const QString& APath, const QString& AScript,
                                    const QImage& AIcon = {}) {
  auto plugin = std::make_unique<TPlugin>();
  plugin->FName = AName;
  plugin->FType = AType;
  plugin->FPath = APath;
  plugin->FScript = AScript;
  plugin->FIcon = AIcon;
  return plugin;
}

class PluginsTest : public ::testing::Test {
 protected:
  QString Name(const char* AFile = "filePlugins.plugins") { return Dir.filePath(QString::fromLatin1(AFile)); }
  QTemporaryDir Dir;
};

}  // namespace

TEST(Base64Lines, SeventySixCharactersPerLineJoinedByCrLf) {
  EXPECT_EQ(EncodeBase64Lines({}), QString());
  EXPECT_EQ(EncodeBase64Lines("[]"), QStringLiteral("W10="));
  const QByteArray bytes(57 * 2 + 1, 'a');  // 57 bytes make one full line
  const QStringList lines = EncodeBase64Lines(bytes).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0].size(), 76);
  EXPECT_EQ(lines[1].size(), 76);
  EXPECT_EQ(lines[2], QStringLiteral("YQ=="));
  QByteArray back;
  ASSERT_TRUE(DecodeBase64Text(lines.join(QStringLiteral("\r\n")), back));
  EXPECT_EQ(back, bytes);
  for (const char* bad : {"W10", "W1=0", "W10=!", "\xC3\xA4W10="}) {
    EXPECT_FALSE(DecodeBase64Text(QString::fromUtf8(bad), back)) << bad;
  }
}

// The whole file, byte for byte: CR LF lines of Base64 around the compact JSON,
// backslashes of paths as the token, the script and icon as Base64 lines whose
// CR LF are escaped inside the JSON strings; reading it back gives every field.
TEST_F(PluginsTest, FileLayoutAndRoundTrip) {
  const QString script = QStringLiteral("begin\r\n  Memo1.Lines.Text := UpperCase('äöü – a script over 57 bytes');\r\nend.");
  ASSERT_GT(script.toUtf8().size(), 57);
  {
    TPlugins plugins;
    plugins.Add(MakePlugin(QStringLiteral("Run \"it\""), 1, QStringLiteral("C:\\Tools\\run.exe"), script, Icon()));
    plugins.Add(MakePlugin(QStringLiteral("Web"), 0, QStringLiteral("https://example.org/a?b=1"), {}));
    plugins.SetFileName(Name());
    ASSERT_TRUE(plugins.SaveToFile());
  }
  const QByteArray bytes = FileBytes(Name());
  const QList<QByteArray> lines = bytes.split('\n');
  ASSERT_GT(lines.size(), 3);
  EXPECT_TRUE(lines.last().isEmpty());  // the last line ends with CR LF too
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
    ASSERT_TRUE(lines[i].endsWith('\r'));
    if (i + 2 < lines.size()) EXPECT_EQ(lines[i].size() - 1, 76);
    else EXPECT_LE(lines[i].size() - 1, 76);
  }
  QByteArray json;
  ASSERT_TRUE(DecodeBase64Text(QString::fromLatin1(bytes), json));
  const QByteArray scriptBase64 = EncodeBase64Lines(script.toUtf8()).toLatin1().replace("\r\n", "\\r\\n");
  ASSERT_TRUE(scriptBase64.contains("\\r\\n"));
  QImage decodedIcon;
  const QByteArray iconBase64 = SaveToBase64(Icon()).toLatin1().replace("\r\n", "\\r\\n");
  LoadFromBase64(decodedIcon, SaveToBase64(Icon()));
  EXPECT_EQ(decodedIcon.size(), QSize(5, 3));
  const QByteArray expected = "[{\"name\":\"Run \\\"it\\\"\",\"type\":\"1\",\"path\":\"C:89*78_03Tools89*78_03run.exe\","
                              "\"script\":\"" + scriptBase64 + "\",\"icon\":\"" + iconBase64 +
                              "\"},{\"name\":\"Web\",\"type\":\"0\",\"path\":\"https://example.org/a?b=1\","
                              "\"script\":\"\",\"icon\":\"\"}]";
  EXPECT_EQ(json, expected);
  EXPECT_EQ(bytes, FileFor(expected));

  TPlugins back;
  std::vector<int> changes;
  back.OnChangeCurrent = [&](int AIndex) { changes.push_back(AIndex); };
  back.SetFileName(Name());
  EXPECT_TRUE(back.LoadError().isEmpty());
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(changes, (std::vector<int>{0, 1}));
  EXPECT_EQ(back.ItemIndex(), 1);
  const TPlugin* first = back.Items(0);
  EXPECT_EQ(first->FName, QStringLiteral("Run \"it\""));
  EXPECT_EQ(first->FType, 1);
  EXPECT_EQ(first->FPath, QStringLiteral("C:\\Tools\\run.exe"));
  EXPECT_EQ(first->FScript, script);
  EXPECT_EQ(first->FIcon.convertToFormat(QImage::Format_ARGB32), Icon());
  EXPECT_EQ(first->FIndex, -1);
  EXPECT_TRUE(first->FChanged);
  EXPECT_TRUE(back.Items(1)->FIcon.isNull());
  EXPECT_TRUE(back.Items(1)->FScript.isEmpty());
}

// A name with a backslash is written escaped; a raw one would turn into an escape
// sequence (or break the array) when read back.
TEST_F(PluginsTest, BackslashesInNamesSurvive) {
  for (const QString& name : {QStringLiteral("a\\b"), QStringLiteral("ends with \\"), QStringLiteral("\\\"")}) {
    TPlugins plugins;
    plugins.Add(MakePlugin(name, 0, {}, {}));
    TPlugins back;
    ASSERT_TRUE(back.LoadFromJson(plugins.SaveToJson())) << back.LoadError().toStdString();
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Items(0)->FName, name);
  }
}

TEST_F(PluginsTest, EmptyListAndMissingFile) {
  TPlugins plugins(Name());
  EXPECT_TRUE(plugins.IsEmpty());
  EXPECT_EQ(plugins.ItemIndex(), -1);
  EXPECT_TRUE(plugins.LoadError().isEmpty());
  EXPECT_FALSE(QFile::exists(Name()));
  ASSERT_TRUE(plugins.SaveToFile());
  EXPECT_EQ(FileBytes(Name()), QByteArray("W10=\r\n"));
  TPlugins unnamed;
  EXPECT_FALSE(unnamed.SaveToFile());
}

TEST_F(PluginsTest, SaveCreatesTheFolderChain) {
  TPlugins plugins;
  plugins.SetFileName(Dir.filePath(QStringLiteral("a/b/c.plugins")));
  ASSERT_TRUE(plugins.SaveToFile());
  EXPECT_EQ(FileBytes(Dir.filePath(QStringLiteral("a/b/c.plugins"))), QByteArray("W10=\r\n"));
}

// Entries that are not objects still count; bad values leave defaults; a stored
// number for "type" is read as well as the text form.
TEST_F(PluginsTest, ForgivingEntries) {
  const QByteArray json =
      "[1,{\"name\":\"x\",\"type\":\"abc\",\"icon\":\"not an image\"},{\"type\":1,\"path\":\"a89*78_03b\"}]";
  TPlugins plugins;
  ASSERT_TRUE(plugins.LoadFromJson(QString::fromLatin1(FileFor(json))));
  ASSERT_EQ(plugins.Count(), 3);
  EXPECT_TRUE(plugins.Items(0)->FName.isEmpty());
  EXPECT_EQ(plugins.Items(1)->FName, QStringLiteral("x"));
  EXPECT_EQ(plugins.Items(1)->FType, 0);
  EXPECT_TRUE(plugins.Items(1)->FIcon.isNull());
  EXPECT_EQ(plugins.Items(2)->FType, 1);
  EXPECT_EQ(plugins.Items(2)->FPath, QStringLiteral("a\\b"));
  EXPECT_EQ(plugins.ItemIndex(), 2);
}

// A file that is not Base64 of a JSON array: the list keeps what it had, the error
// says why, and the file is never written over until a load of it succeeds.
TEST_F(PluginsTest, BadFilesLoseNothing) {
  QByteArray good;
  {
    TPlugins plugins;
    plugins.Add(MakePlugin(QStringLiteral("one"), 1, QStringLiteral("p"), QString(200, u'x')));
    plugins.Add(MakePlugin(QStringLiteral("two"), 0, QStringLiteral("q"), {}));
    good = plugins.SaveToJson().toLatin1();
  }
  // Cut inside a group of four Base64 characters.
  QByteArray truncated = good.left(good.size() / 2);
  if ((truncated.size() - truncated.count('\r') - truncated.count('\n')) % 4 == 0) truncated.chop(1);
  const struct {
    const char* Case;
    QByteArray Bytes;
    const char* Error;
  } rows[] = {
      {"not Base64", "this is not Base64 text!\r\n", "not Base64"},
      {"truncated Base64", truncated, "cut short"},
      {"truncated JSON", FileFor("[{\"name\":\"one\",\"type\":\"1\""), "bad JSON"},
      {"an object", FileFor("{\"name\":\"one\"}"), "not an array"},
      {"a string", FileFor("\"plugins\""), "not an array"},
      {"binary", QByteArray("\x00\x01\xFF\xFE", 4), "not Base64"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Case);
    WriteBytes(Name(), row.Bytes);
    TPlugins plugins;
    plugins.Add(MakePlugin(QStringLiteral("kept"), 0, {}, {}));
    plugins.SetFileName(Name());
    EXPECT_NE(plugins.LoadError().indexOf(QString::fromLatin1(row.Error)), -1) << plugins.LoadError().toStdString();
    ASSERT_EQ(plugins.Count(), 1);
    EXPECT_EQ(plugins.Items(0)->FName, QStringLiteral("kept"));
    EXPECT_TRUE(plugins.LoadFailed());
    EXPECT_THROW(plugins.SaveToFile(), EFileError);
    EXPECT_EQ(FileBytes(Name()), row.Bytes) << "a file that failed to load is left as it is";
    EXPECT_FALSE(QFile::exists(Name() + QStringLiteral(".bak")));
    // Saved elsewhere, the list is written.
    plugins.SetFileName(Name("other.plugins"));
    EXPECT_FALSE(plugins.LoadFailed());
    ASSERT_TRUE(plugins.SaveToFile());
  }
  // Mended by hand and loaded again, the file is written as usual.
  WriteBytes(Name(), good);
  TPlugins plugins(Name());
  EXPECT_FALSE(plugins.LoadFailed());
  EXPECT_EQ(plugins.Count(), 2);
  ASSERT_TRUE(plugins.SaveToFile());
  EXPECT_EQ(TPlugins(Name()).Count(), 2);
}

// Hostile plugins files: nesting far beyond a plugins file's two levels is refused
// with an error (the parse neither recurses nor crashes), the list is kept and the
// file is never written over; deep text inside strings and long flat arrays load.
TEST_F(PluginsTest, HostileFiles) {
  const QByteArray deepArrays(1'000'000, '[');
  QByteArray deepObjects;
  for (int i = 0; i < 200'000; ++i) deepObjects += "{\"a\":";
  const QByteArray closed = QByteArray(100'000, '[') + QByteArray(100'000, ']');
  const QByteArray deepInEntry = "[{\"name\":" + QByteArray(63, '[') + QByteArray(63, ']') + "}]";
  const QByteArray brackets(100'000, '[');
  QByteArray flat = "[";
  for (int i = 0; i < 20'000; ++i) flat += i ? ",{}" : "{}";
  flat += "]";
  const struct {
    const char* Case;
    QByteArray Json;
    int Count;  // plugins after the load; -1: refused, the list kept
    const char* Error;
  } rows[] = {
      {"a million \"[\"", deepArrays, -1, "nested deeper than 64 levels"},
      {"deep objects", deepObjects, -1, "nested deeper than 64 levels"},
      {"deep and closed", closed, -1, "nested deeper than 64 levels"},
      {"an entry one level too deep", deepInEntry, -1, "bad JSON at offset 71: nested deeper"},
      {"an entry at the limit", "[{\"name\":" + QByteArray(62, '[') + QByteArray(62, ']') + "}]", 1, ""},
      {"brackets inside a string", "[{\"name\":\"" + brackets + "\\\"{\"}]", 1, ""},
      {"a long flat array", flat, 20'000, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Case);
    WriteBytes(Name(), FileFor(row.Json));
    TPlugins plugins;
    plugins.Add(MakePlugin(QStringLiteral("kept"), 0, {}, {}));
    plugins.SetFileName(Name());
    if (row.Count < 0) {
      EXPECT_NE(plugins.LoadError().indexOf(QString::fromLatin1(row.Error)), -1) << plugins.LoadError().toStdString();
      ASSERT_EQ(plugins.Count(), 1);
      EXPECT_EQ(plugins.Items(0)->FName, QStringLiteral("kept"));
      EXPECT_TRUE(plugins.LoadFailed());
      EXPECT_THROW(plugins.SaveToFile(), EFileError);
    } else {
      EXPECT_TRUE(plugins.LoadError().isEmpty()) << plugins.LoadError().toStdString();
      EXPECT_EQ(plugins.Count(), row.Count);
    }
  }
  // A file too large to be a plugins file is not read at all.
  {
    QFile file(Name());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize((qint64{64} << 20) + 1));  // sparse: costs no disk
  }
  TPlugins large;
  large.Add(MakePlugin(QStringLiteral("kept"), 0, {}, {}));
  large.SetFileName(Name());
  EXPECT_NE(large.LoadError().indexOf(QStringLiteral("larger than 64 MiB")), -1) << large.LoadError().toStdString();
  EXPECT_EQ(large.Count(), 1);
  EXPECT_TRUE(large.LoadFailed());
  EXPECT_EQ(QFileInfo(Name()).size(), (qint64{64} << 20) + 1);

  TPlugins strings;
  WriteBytes(Name(), FileFor("[{\"name\":\"" + brackets + "\\\"{\"}]"));
  strings.LoadFromFile(Name());
  ASSERT_EQ(strings.Count(), 1);
  EXPECT_EQ(strings.Items(0)->FName, QString::fromLatin1(brackets + "\"{"));
}

// Files of earlier versions escape only the double quote: single backslashes and
// raw CR LF stand inside the strings. They are read, and written back as proper JSON.
TEST_F(PluginsTest, FilesWithRawBackslashesAreRead) {
  const QByteArray script = EncodeBase64Lines(QByteArray(100, 's')).toLatin1();
  ASSERT_TRUE(script.contains("\r\n"));
  const QByteArray json = "[{\"name\":\"C:\\Tools\\x \\\"q\\\" \\u00e9\",\"type\":\"0\",\"path\":\"D:\\a\\c.exe\","
                          "\"script\":\"" + script + "\",\"icon\":\"\"}]";
  WriteBytes(Name(), FileFor(json));
  TPlugins plugins(Name());
  ASSERT_TRUE(plugins.LoadError().isEmpty()) << plugins.LoadError().toStdString();
  ASSERT_EQ(plugins.Count(), 1);
  // "\T" and "\x" start no escape: backslashes; "\"" and "\u00e9" are escapes.
  EXPECT_EQ(plugins.Items(0)->FName, QStringLiteral("C:\\Tools\\x \"q\" \u00e9"));
  EXPECT_EQ(plugins.Items(0)->FPath, QStringLiteral("D:\\a\\c.exe"));
  EXPECT_EQ(plugins.Items(0)->FScript, QString(100, u's'));
  ASSERT_TRUE(plugins.SaveToFile());

  QByteArray written;
  ASSERT_TRUE(DecodeBase64Text(QString::fromLatin1(FileBytes(Name())), written));
  EXPECT_TRUE(written.startsWith("[{\"name\":\"C:\\\\Tools\\\\x \\\"q\\\" \xC3\xA9\",")) << written.constData();
  for (const char c : written) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "control characters are escaped";
  TPlugins back(Name());
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.Items(0)->FName, plugins.Items(0)->FName);
  EXPECT_EQ(back.Items(0)->FScript, plugins.Items(0)->FScript);
}

QStringList Names(const TPlugins& APlugins) {
  QStringList names;
  for (int i = 0; i < APlugins.Count(); ++i) names << APlugins.Items(i)->FName;
  return names;
}

// Entries the program cannot take whole (values of the wrong kind, scripts and
// icons that do not decode, pictures over the image size limit, non-objects, deep
// nesting) and keys it does not know: told once when the file is read, and kept as
// they were when the list is written after an edit; a list nobody changed needs no
// writing. The last entry is renamed and a plugin is added before the write.
TEST_F(PluginsTest, EntriesNotTakenAndUnknownKeysAreKept) {
  const QByteArray hugePicture = QByteArray("P6\n40000 40000\n255\n").append(12, '\0').toBase64();
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Icon().save(&buffer, "PNG"));
  }
  const QByteArray pngOneLine = png.toBase64();  // no line breaks: another layout than ours
  const QByteArray deep = QByteArray(60, '[') + QByteArray(60, ']');
  const QByteArray script = QByteArray(100, 's').toBase64();
  const QByteArray rawScript = EncodeBase64Lines(QByteArray(100, 's')).toLatin1();
  const struct {
    const char* Case;
    QByteArray Json;
    const char* Note;    // a part of what is told; "" for nothing
    QByteArray Renamed;  // the array written once the last entry is renamed
  } rows[] = {
      {"values of the wrong kind", R"([{"name":5,"path":["a"]},{"name":"b","type":"x"}])",
       "2 entries could not be read whole",
       R"([{"name":5,"path":["a"]},{"name":"renamed","type":"x","path":"","script":"","icon":""}])"},
      {"not objects", R"([1,null,)" + deep + R"(,"text",{"name":"ok","type":"1"}])", "entry 3: not an object",
       R"([1,null,)" + deep + R"(,"text",{"name":"renamed","type":"1","path":"","script":"","icon":""}])"},
      {"a script that is not Base64", R"([{"name":"s","type":"1","path":"","script":"%%% no","icon":""}])",
       "entry 1: \"script\"", R"([{"name":"renamed","type":"1","path":"","script":"%%% no","icon":""}])"},
      {"icons that are no pictures",
       R"([{"name":"i","icon":"not Base64!"},{"name":"j","icon":"bm90IGEgcGljdHVyZQ=="}])",
       "entry 2: \"icon\"",
       R"([{"name":"i","icon":"not Base64!"},{"name":"renamed","type":"0","path":"","script":"","icon":"bm90IGEgcGljdHVyZQ=="}])"},
      {"a picture over the image size limit", R"([{"name":"big","icon":")" + hugePicture + R"("}])",
       "entry 1: \"icon\"",
       R"([{"name":"renamed","type":"0","path":"","script":"","icon":")" + hugePicture + R"("}])"},
      {"unknown keys",
       R"([{"name":"k","type":"0","path":"p","script":"","icon":"","extra":"keepme","more":{"a":[1,2.5]}}])",
       "",
       R"([{"name":"renamed","type":"0","path":"p","script":"","icon":"","extra":"keepme","more":{"a":[1,2.5]}}])"},
      {"a picture and a script in another layout",
       R"([{"name":"g","type":1,"script":")" + script + R"(","icon":")" + pngOneLine +
           R"("},{"name":"last"}])",
       "",
       R"([{"name":"g","type":1,"script":")" + script + R"(","icon":")" + pngOneLine +
           R"("},{"name":"renamed","type":"0","path":"","script":"","icon":""}])"},
      {"an earlier version's file", "[{\"name\":\"C:\\x\",\"script\":\"" + rawScript + "\"}]", "",
       R"([{"name":"renamed","type":"0","path":"","script":")" +
           QByteArray(rawScript).replace("\r\n", "\\r\\n") + R"(","icon":""}])"},
  };
  const QByteArray added = R"({"name":"new","type":"0","path":"","script":"","icon":""})";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Case);
    WriteBytes(Name(), FileFor(row.Json));
    TPlugins plugins(Name());
    EXPECT_TRUE(plugins.LoadError().isEmpty()) << plugins.LoadError().toStdString();
    if (*row.Note) {
      EXPECT_NE(plugins.LoadNote().indexOf(QString::fromUtf8(row.Note)), -1)
          << plugins.LoadNote().toStdString();
      EXPECT_NE(plugins.LoadNote().indexOf(Name()), -1);
    } else {
      EXPECT_TRUE(plugins.LoadNote().isEmpty()) << plugins.LoadNote().toStdString();
    }
    EXPECT_FALSE(plugins.Modified());
    ASSERT_GT(plugins.Count(), 0);
    plugins.Items(plugins.Count() - 1)->FName = QStringLiteral("renamed");
    EXPECT_TRUE(plugins.Modified());
    plugins.Add(MakePlugin(QStringLiteral("new"), 0, {}, {}));
    ASSERT_TRUE(plugins.SaveToFile());
    EXPECT_FALSE(plugins.Modified());
    QByteArray json;
    ASSERT_TRUE(DecodeBase64Text(QString::fromLatin1(FileBytes(Name())), json));
    EXPECT_EQ(json, row.Renamed.chopped(1) + "," + added + "]");
    TPlugins back(Name());
    EXPECT_EQ(back.Count(), plugins.Count());
    EXPECT_EQ(back.LoadNote().isEmpty(), !*row.Note);
  }
  // Adding or removing marks a list changed until it is written.
  WriteBytes(Name(), FileFor("[{},{}]"));
  TPlugins plugins(Name());
  EXPECT_FALSE(plugins.Modified());
  plugins.RemoveCurrent();
  EXPECT_TRUE(plugins.Modified());
  ASSERT_TRUE(plugins.SaveToFile());
  EXPECT_FALSE(plugins.Modified());
  EXPECT_EQ(TPlugins(Name()).Count(), 1);
}

// Two lists read from one file and written in turn: the second write takes in
// what the first added, removed and changed, keeps its own changes, and says so.
// A plugin changed on both sides is kept in both versions; a file that cannot be
// read any more is not written over.
TEST_F(PluginsTest, TwoListsOnOneFileKeepEachOthersChanges) {
  {
    TPlugins base;
    for (const char* name : {"p1", "p2", "p3"}) base.Add(MakePlugin(QString::fromLatin1(name), 0, {}, {}));
    base.SetFileName(Name());
    ASSERT_TRUE(base.SaveToFile());
  }
  TPlugins a(Name());
  TPlugins b(Name());
  b.SetItemIndex(2);
  b.RemoveCurrent();
  b.Add(MakePlugin(QStringLiteral("p4"), 0, {}, {}));
  ASSERT_TRUE(b.SaveToFile());
  EXPECT_TRUE(b.SaveNote().isEmpty()) << "the file was as b read it";
  a.SetItemIndex(0);
  a.RemoveCurrent();
  a.Items(0)->FName = QStringLiteral("p2 here");
  a.Add(MakePlugin(QStringLiteral("p5"), 0, {}, {}));
  ASSERT_TRUE(a.SaveToFile());
  const QStringList merged = {"p2 here", "p5", "p4"};
  EXPECT_EQ(Names(TPlugins(Name())), merged);
  EXPECT_EQ(Names(a), merged);
  EXPECT_EQ(a.Current()->FName, QStringLiteral("p5"));
  EXPECT_NE(a.SaveNote().indexOf(QStringLiteral("changed elsewhere")), -1) << a.SaveNote().toStdString();
  EXPECT_FALSE(a.Modified());

  TPlugins c(Name());
  TPlugins d(Name());
  c.Items(0)->FName = QStringLiteral("from c");
  d.Items(0)->FName = QStringLiteral("from d");
  ASSERT_TRUE(c.SaveToFile());
  ASSERT_TRUE(d.SaveToFile());
  EXPECT_EQ(Names(TPlugins(Name())), (QStringList{"from d", "from c", "p5", "p4"}));

  TPlugins e(Name());
  e.Add(MakePlugin(QStringLiteral("mine"), 0, {}, {}));
  WriteBytes(Name(), "not Base64 any more!\r\n");
  EXPECT_THROW(e.SaveToFile(), EFileError);
  EXPECT_EQ(FileBytes(Name()), QByteArray("not Base64 any more!\r\n"));
  ASSERT_TRUE(QFile::remove(Name()));
  ASSERT_TRUE(e.SaveToFile());  // removed meanwhile: written anew
  EXPECT_EQ(TPlugins(Name()).Count(), 5);
}

// A merged save whose write fails leaves the list as it was; the next save merges
// the same changes again and takes each of them in once.
TEST_F(PluginsTest, AFailedMergedSaveLeavesTheListForTheNextSave) {
  {
    TPlugins base;
    base.Add(MakePlugin(QStringLiteral("p1"), 0, {}, {}));
    base.SetFileName(Name());
    ASSERT_TRUE(base.SaveToFile());
  }
  TPlugins a(Name());
  TPlugins b(Name());
  b.Add(MakePlugin(QStringLiteral("theirs"), 0, {}, {}));
  ASSERT_TRUE(b.SaveToFile());
  a.Add(MakePlugin(QStringLiteral("mine"), 0, {}, {}));
  const QByteArray before = FileBytes(Name());
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  SetUpProcessSignals();  // the write fails with EFBIG instead of a signal
  struct rlimit limit = old;
  limit.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  bool threw = false;
  try {
    a.SaveToFile();
  } catch (const EFileError&) {
    threw = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_TRUE(threw);
  EXPECT_EQ(FileBytes(Name()), before);
  EXPECT_EQ(Names(a), (QStringList{"p1", "mine"})) << "a failed save changes nothing";
  EXPECT_EQ(a.Current()->FName, QStringLiteral("mine"));
  EXPECT_TRUE(a.Modified());

  ASSERT_TRUE(a.SaveToFile());
  const QStringList merged = {"p1", "mine", "theirs"};
  EXPECT_EQ(Names(TPlugins(Name())), merged);
  EXPECT_EQ(Names(a), merged);
  EXPECT_FALSE(a.Modified());
  ASSERT_TRUE(a.SaveToFile());  // nothing changed since: written as it is
  EXPECT_EQ(Names(TPlugins(Name())), merged);
}

// One saver of ManyInstancesSavingAtOnceKeepEveryAddition, in a process of its
// own: loads the file, adds its plugin, tells it is ready, saves (or keeps the
// list beside the file) once the others are ready too and writes what it said.
TEST(PluginsSaver, Child) {
  const QString file = qEnvironmentVariable("INKWEAVER_PLUGINS_SAVER");
  if (file.isEmpty()) GTEST_SKIP() << "run by ManyInstancesSavingAtOnceKeepEveryAddition only";
  const QString name = qEnvironmentVariable("INKWEAVER_PLUGIN_NAME");
  TPlugins plugins(file);
  // Eight savers take turns: on a loaded machine a turn may come after the usual
  // limit, and the test is of taking turns, not of how fast they come.
  plugins.SetLockWait(std::chrono::minutes(5));
  plugins.Add(MakePlugin(name, 0, {}, {}));
  const int ready = qEnvironmentVariableIntValue("INKWEAVER_READY_FD");
  const int start = qEnvironmentVariableIntValue("INKWEAVER_START_FD");
  ASSERT_EQ(::write(ready, "r", 1), 1);
  char c = 0;
  while (::read(start, &c, 1) > 0) {
  }  // the end of the pipe is the start: every saver sees it at once
  QString result;
  try {
    if (qEnvironmentVariableIsSet("INKWEAVER_PLUGINS_RESCUE")) {
      result = QStringLiteral("kept\n") + plugins.SaveBeside();
    } else {
      result = plugins.SaveToFile() ? QStringLiteral("saved\n") + plugins.SaveNote() : QStringLiteral("not saved");
    }
  } catch (const std::exception& e) {
    result = QStringLiteral("error\n") + QString::fromUtf8(e.what());
  }
  QFile out(file + QStringLiteral(".said.") + name);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(result.toUtf8());
}

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Runs ACount savers (PluginsSaver.Child) on AFile at the same moment, as the user
// nobody when AAsNobody; saver i adds "saver<i>"; with ARescue each keeps its list
// beside the file instead. False when one did not end well.
bool RunSaversAtOnce(const QString& AFile, int ACount, bool AAsNobody, bool ARescue = false) {
  int ready[2], start[2];
  if (::pipe(ready) != 0 || ::pipe(start) != 0) return false;
  std::vector<pid_t> savers;
  for (int i = 0; i < ACount; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      ::close(start[1]);
      ::setenv("INKWEAVER_PLUGINS_SAVER", QFile::encodeName(AFile).constData(), 1);
      ::setenv("INKWEAVER_PLUGIN_NAME", ("saver" + std::to_string(i)).c_str(), 1);
      ::setenv("INKWEAVER_READY_FD", std::to_string(ready[1]).c_str(), 1);
      ::setenv("INKWEAVER_START_FD", std::to_string(start[0]).c_str(), 1);
      if (ARescue) ::setenv("INKWEAVER_PLUGINS_RESCUE", "1", 1);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      const gid_t groups[] = {kNoGroup};
      if (AAsNobody && (::setgroups(1, groups) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0)) ::_exit(97);
      const char* args[] = {"app_tests", "--gtest_filter=PluginsSaver.Child", nullptr};
      ::execv("/proc/self/exe", const_cast<char* const*>(args));
      ::_exit(98);
    }
    if (pid < 0) return false;
    savers.push_back(pid);
  }
  ::close(ready[1]);
  ::close(start[0]);
  int readyCount = 0;
  char c = 0;
  while (readyCount < ACount && ::read(ready[0], &c, 1) == 1) ++readyCount;
  ::close(start[1]);  // go
  ::close(ready[0]);
  bool good = readyCount == ACount;
  for (const pid_t pid : savers) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    good = good && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return good;
}

}  // namespace

// Instances of the program on one plugins file, each adding a plugin and saving
// at the same moment: the file ends with every addition, and every saver but the
// first to write took in what was written before it and says so. Also when a lock
// file that another user left (root's, mode 600) lies beside the file: the savers,
// run as the user nobody, cannot open it, and must still take turns.
TEST_F(PluginsTest, ManyInstancesSavingAtOnceKeepEveryAddition) {
  if (!qEnvironmentVariable("INKWEAVER_PLUGINS_SAVER").isEmpty()) GTEST_SKIP() << "the child runs its own part";
  constexpr int kSavers = 8;
  struct TRow {
    const char* Name;
    bool RootsLockFile;  // run as nobody beside a lock file only root may open
  };
  for (const TRow& row : {TRow{"own lock file", false}, TRow{"another user's lock file", true}}) {
    SCOPED_TRACE(row.Name);
    if (row.RootsLockFile && ::geteuid() != 0) {
      std::printf("row \"%s\" skipped: setting it up needs root\n", row.Name);
      continue;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("filePlugins.plugins"));
    {
      TPlugins base;
      base.Add(MakePlugin(QStringLiteral("p0"), 0, {}, {}));
      base.SetFileName(file);
      ASSERT_TRUE(base.SaveToFile());
    }
    if (row.RootsLockFile) {
      const QByteArray lock = QFile::encodeName(file + QStringLiteral(".lock"));
      const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      ASSERT_GE(fd, 0);
      ::close(fd);
      ASSERT_EQ(::chmod(lock.constData(), 0600), 0);
      ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), kNobody, kNoGroup), 0);
      ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kNobody, kNoGroup), 0);
    }
    ASSERT_TRUE(RunSaversAtOnce(file, kSavers, row.RootsLockFile)) << "a saver failed";
    QStringList added{QStringLiteral("p0")};
    for (int i = 0; i < kSavers; ++i) added << QStringLiteral("saver%1").arg(i);
    QStringList written = Names(TPlugins(file));
    written.sort();
    added.sort();
    EXPECT_EQ(written.join(u',').toStdString(), added.join(u',').toStdString()) << "additions were lost";
    int merged = 0;
    for (int i = 0; i < kSavers; ++i) {
      const QString said = QString::fromUtf8(FileBytes(file + QStringLiteral(".said.saver%1").arg(i)));
      EXPECT_TRUE(said.startsWith(QStringLiteral("saved\n"))) << said.toStdString();
      if (said.contains(QStringLiteral("changed elsewhere"))) ++merged;
    }
    EXPECT_EQ(merged, kSavers - 1) << "a saver that took in another's plugins did not say so, or one said so wrongly";
  }
}

// Lists kept beside the file, by instances closing at the same moment or one
// after another: each goes to a file of its own, made by that instance, and
// whatever stands under a name already (another's copy, a link to elsewhere) is
// left as it is.
TEST_F(PluginsTest, ListsKeptBesideTheFileNeverShareAName) {
  if (!qEnvironmentVariable("INKWEAVER_PLUGINS_SAVER").isEmpty()) GTEST_SKIP() << "the child runs its own part";
  const QString outside = Dir.filePath(QStringLiteral("outside"));
  ASSERT_TRUE(QFile::link(outside, Name() + QStringLiteral(".unsaved")));
  WriteBytes(Name() + QStringLiteral(".unsaved1"), "another's copy");
  TPlugins plugins;
  plugins.SetFileName(Name());
  plugins.Add(MakePlugin(QStringLiteral("mine"), 0, {}, {}));
  EXPECT_EQ(plugins.SaveBeside().toStdString(), (Name() + QStringLiteral(".unsaved2")).toStdString());
  EXPECT_FALSE(QFileInfo::exists(outside)) << "written through a link";
  EXPECT_EQ(FileBytes(Name() + QStringLiteral(".unsaved1")), QByteArray("another's copy"));
  EXPECT_EQ(Names(TPlugins(Name() + QStringLiteral(".unsaved2"))), QStringList{QStringLiteral("mine")});

  constexpr int kSavers = 8;
  ASSERT_TRUE(RunSaversAtOnce(Name(), kSavers, false, true)) << "a saver failed";
  QStringList names;
  for (int i = 0; i < kSavers; ++i) {
    const QString said = QString::fromUtf8(FileBytes(Name() + QStringLiteral(".said.saver%1").arg(i)));
    ASSERT_TRUE(said.startsWith(QStringLiteral("kept\n"))) << said.toStdString();
    const QString kept = said.mid(5);
    names << kept;
    EXPECT_EQ(Names(TPlugins(kept)).join(u',').toStdString(), QStringLiteral("saver%1").arg(i).toStdString())
        << kept.toStdString();
  }
  names.removeDuplicates();
  EXPECT_EQ(names.size(), kSavers) << "two lists were kept under one name";
}

// A save that cannot get the file to itself (another program holds the lock and
// does not let go within the wait, or the waiter ends the wait) says so and changes
// nothing: the list keeps its changes for the next save, which writes them once
// the lock is free. The waiter is called while the lock is held; one that runs
// the window's events sees the other program let go and the save go through.
TEST_F(PluginsTest, ASaveThatCannotGetTheFileKeepsTheList) {
  TPlugins plugins(Name());
  plugins.Add(MakePlugin(QStringLiteral("mine"), 0, {}, {}));
  // What another instance's save holds: the folder.
  int held = ::open(QFile::encodeName(Dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  plugins.SetLockWait(std::chrono::milliseconds(300));
  int waits = 0;
  const TLockWaiter giveUp = [&](std::chrono::milliseconds) { return ++waits < 3; };
  for (const TLockWaiter& waiter : {TLockWaiter(), giveUp}) {
    try {
      plugins.SaveToFile(waiter);
      ADD_FAILURE() << "saved while another program held the file";
    } catch (const EFileError& e) {
      EXPECT_NE(std::string(e.what()).find("another program"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(Name()));
    EXPECT_TRUE(plugins.Modified());
  }
  EXPECT_EQ(waits, 3);
  plugins.SetLockWait(std::chrono::hours(1));
  const TLockWaiter letGo = [&](std::chrono::milliseconds) {
    if (held >= 0 && ++waits == 5) held = (::close(held), -1);
    return true;
  };
  ASSERT_TRUE(plugins.SaveToFile(letGo));
  EXPECT_EQ(waits, 5);
  EXPECT_EQ(Names(TPlugins(Name())), QStringList{QStringLiteral("mine")});
  EXPECT_FALSE(plugins.Modified());
}

TEST_F(PluginsTest, AnUnwritableFileIsAnError) {
  ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("taken")));
  TPlugins plugins;
  plugins.SetFileName(Dir.filePath(QStringLiteral("taken")));  // a folder: cannot be written
  EXPECT_THROW(plugins.SaveToFile(), EFileError);
}

TEST(PluginList, CurrentFollowsAddAndRemove) {
  TPlugins plugins;
  std::vector<int> changes;
  std::vector<std::pair<QString, TPluginNotification>> notes;
  plugins.OnChangeCurrent = [&](int AIndex) { changes.push_back(AIndex); };
  plugins.OnNotify = [&](TPlugin* APlugin, TPluginNotification AAction) { notes.emplace_back(APlugin->FName, AAction); };
  plugins.RemoveCurrent();  // nothing to remove
  EXPECT_TRUE(plugins.IsEmpty());
  EXPECT_EQ(plugins.Add(MakePlugin(QStringLiteral("a"), 0, {}, {})), 0);
  EXPECT_EQ(plugins.Add(MakePlugin(QStringLiteral("b"), 0, {}, {})), 1);
  EXPECT_EQ(plugins.Add(MakePlugin(QStringLiteral("c"), 0, {}, {})), 2);
  plugins.SetItemIndex(0);
  plugins.SetItemIndex(0);  // the same index tells nobody
  EXPECT_EQ(plugins.Current()->FName, QStringLiteral("a"));
  plugins.RemoveCurrent();
  EXPECT_EQ(plugins.Current()->FName, QStringLiteral("c"));  // the last one becomes current
  plugins.SetCurrent(plugins.Items(0));
  EXPECT_EQ(plugins.ItemIndex(), 0);
  plugins.SetItemIndex(7);
  EXPECT_EQ(plugins.Current(), nullptr);
  plugins.SetCurrent(nullptr);
  EXPECT_EQ(changes, (std::vector<int>{0, 1, 2, 0, 1, 0, 7, -1}));
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_EQ(notes[3], std::make_pair(QStringLiteral("a"), TPluginNotification::Removed));

  TPlugins one;
  one.Add(MakePlugin(QStringLiteral("only"), 0, {}, {}));
  one.RemoveCurrent();
  EXPECT_TRUE(one.IsEmpty());
  EXPECT_EQ(one.ItemIndex(), -1);
}

TEST(PluginList, ScriptPropertyIsBase64OfUtf8) {
  TPlugin plugin;
  EXPECT_EQ(plugin.Script(), QString());
  plugin.FScript = QStringLiteral("ä");
  EXPECT_EQ(plugin.Script(), QStringLiteral("w6Q="));
  plugin.SetScript(QStringLiteral("YWJj"));
  EXPECT_EQ(plugin.FScript, QStringLiteral("abc"));
  plugin.SetScript(QStringLiteral("%%%"));  // not Base64: kept
  EXPECT_EQ(plugin.FScript, QStringLiteral("abc"));
  EXPECT_TRUE(GetProductFolder().endsWith(QStringLiteral("Inkweaver/")));
  EXPECT_TRUE(GetProductFolder(QStringLiteral("cache")).endsWith(QStringLiteral("Inkweaver/cache/")));
}
