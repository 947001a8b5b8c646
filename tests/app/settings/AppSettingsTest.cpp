// The settings file: defaults, round trip, full screen, gutter bounds and bad files.
#include "app/settings/AppSettings.h"
#include "app/settings/SettingsFile.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace iw;

namespace {

// What the window holds before reading the file: its stylers' own colours, its
// side bar's visibility (hidden here, unlike TAppSettings{}) and the centred position.
TAppSettings WindowState() {
  // WindowState starts from TAppSettings{} and overrides only what the window holds before
  // loading. LoadFresh and several tests compare against it, so a field changed here changes what
  // every "unchanged" expectation means.
  TAppSettings s;
  // Two stylers: the Pascal one with two named elements and the SQL one with a single element and
  // 1 to 5 as its further colours. The Pascal styler's fourth colour, 0xFF303030, is what
  // RoundTripOfEveryKey finds as HighlightStyleBackground=-13619152.
  s.FStylers = {
      {QStringLiteral("QorFMXMemoPascalStyler1"),
       {{QStringLiteral("Pascal Standard Default"), 0xFF008EBC},
        {QStringLiteral("Simple Quote"), 0xFFB87A38}},
       0xFF009B05,
       0xFF0000FF,
       0xFFFFFF00,
       0xFF303030,
       0xFF0000EE},
      {QStringLiteral("QorFMXMemoSQLStyler1"),
       {{QStringLiteral("TElementStyle"), 0xFF112233}},
       1,
       2,
       3,
       4,
       5},
  };
  s.FThemeIndex = 0;  // not set yet: the file's default (2) applies
  s.FTabControl1Visible = false;
  // With the default 712 by 480 size, this screen gives Left 604 and Top 300, the values
  // MissingFileGivesTheDefaults expects.
  s.CentreOn(1920, 1080);
  return s;
}

// These wrappers let the tests pass QString paths to the byte-level file helpers. Tests compare
// whole files with them, NUL bytes included, so the bytes must go through as they are.
std::string ReadBytes(const QString& AFileName) {
  return ReadFileBytes(AFileName.toStdString());
}
void WriteBytes(const QString& AFileName, const std::string& ABytes) {
  WriteFileBytes(AFileName.toStdString(), ABytes);
}

// Each test gets a fresh temporary folder, so settings.ini starts missing and the folder a save
// locks belongs to that test alone.
class AppSettingsFile : public ::testing::Test {
 protected:
  // The assert stops the test before any file path is built from a folder that could not be made.
  void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
  QString FileName() const { return FDir.filePath(QStringLiteral("settings.ini")); }
  // LoadFresh reads the file through a new TSettingsFile into a new WindowState and requires an
  // empty message, so it also checks that the file has no bad line. Tests use it to see what the
  // next start would load.
  TAppSettings LoadFresh() {
    TSettingsFile file(FileName());
    TAppSettings s = WindowState();
    EXPECT_EQ(LoadAppSettings(file, s), QString());
    return s;
  }
  QTemporaryDir FDir;
};

}  // namespace

// CentreOn puts the default 712 by 480 window at half the leftover space, with integer division
// truncating toward zero. 1365 gives (1365-712)/2 = 326 and 767 gives 143. A 600 by 400 screen,
// smaller than the window, gives -56 and -40, and 601 by 401 gives -55 and -39.
TEST(AppSettings, CentredPosition) {
  struct Row {
    int ScreenWidth, ScreenHeight, Left, Top;
  };
  const Row rows[] = {
      {1920, 1080, 604, 300}, {1365, 767, 326, 143}, {600, 400, -56, -40}, {601, 401, -55, -39}};
  for (const Row& r : rows) {
    TAppSettings s;
    s.CentreOn(r.ScreenWidth, r.ScreenHeight);
    EXPECT_EQ(s.FLeft, r.Left) << r.ScreenWidth;
    EXPECT_EQ(s.FTop, r.Top) << r.ScreenHeight;
  }
}

TEST_F(AppSettingsFile, MissingFileGivesTheDefaults) {
  const TAppSettings s = LoadFresh();
  TAppSettings expected = WindowState();
  // A missing file applies the file's theme default of 2 over the window's 0. Everything else
  // stays as the window had it.
  expected.FThemeIndex = 2;
  EXPECT_EQ(s, expected);
  EXPECT_EQ(s.FMemoSettings, TMemoSettings());
  EXPECT_EQ(s.FFoldersExclude, QStringLiteral("__history;__recovery"));
  EXPECT_EQ(s.FMemoGutterDarkFontColor, 0xFFA9A9A9u);
  EXPECT_EQ(std::make_pair(s.FLeft, s.FTop), std::make_pair(604, 300));
  EXPECT_EQ(std::make_pair(s.FWidth, s.FHeight), std::make_pair(712, 480));
  // Loading must not create the file, so a run that never saves leaves no settings file behind.
  EXPECT_FALSE(QFile::exists(FileName())) << "reading creates no file";
}

TEST_F(AppSettingsFile, RoundTripOfEveryKey) {
  TAppSettings s = WindowState();
  // XOR with 0x00FFFFFF flips the colour bits but keeps alpha, so every element differs from the
  // styler's own colour and a key that was not written shows in the comparison.
  for (TStylerColors& styler : s.FStylers) {
    for (TElementColor& element : styler.FElements) element.FColor ^= 0x00FFFFFF;
    styler.FURLStyle = 0xFF000000;
  }
  s.FThemeIndex = 1;
  s.FPluginsPanelVisible = true;
  s.FTabControl1Visible = true;
  s.FSplitter1Visible = false;
  s.FMemoGutterLightFontColor = 0xFF101010;
  s.FMemoGutterDarkFontColor = 0x80FFFFFF;
  s.FRTLPath = QStringLiteral("/usr/share/rtl/source");
  s.FSearchPath = QStringLiteral("/home/ünï/lib");
  s.FFileNameMask = QStringLiteral("*.pas;*.inc");
  s.FFoldersInclude = QStringLiteral("src");
  s.FFoldersExclude = QString();
  s.FCaseSensitive = true;
  s.FMemoSettings = {true, true, false, true, 120, false, false, true, 42.5f, true, 8, true, false};
  // A negative Left is kept: the position is written and read back without being moved onto the
  // screen.
  s.FLeft = -20;
  s.FTop = 15;
  s.FWidth = 1000;
  s.FHeight = 700;
  TSettingsFile file(FileName());
  SaveAppSettings(file, s);
  EXPECT_EQ(LoadFresh(), s);

  const std::string text = ReadBytes(FileName());
  // The [Stylers] section opens the file, with nothing before it.
  EXPECT_EQ(text.find("[Stylers]\n"), 0u);
  // Each piece pins order and format. Colours are written as signed 32-bit decimals: 0xFF303030
  // becomes -13619152, 0xFF000000 becomes -16777216 and 0x80FFFFFF becomes -2130706433. Booleans
  // are 1 or 0, one blank line separates sections, an empty value leaves a bare "key=", and
  // non-ASCII path text is written as is.
  for (const char* piece :
       {"QorFMXMemoPascalStyler1.Simple Quote=", "QorFMXMemoSQLStyler1.TElementStyle=",
        "QorFMXMemoPascalStyler1.HighlightStyleBackground=-13619152\n",
        "QorFMXMemoPascalStyler1.URLStyle=-16777216\nQorFMXMemoSQLStyler1.TElementStyle=",
        "QorFMXMemoSQLStyler1.URLStyle=-16777216\n\n[Theme]",
        "\n[Theme]\nIndex=1\n\n[Controls]\nPluginsPanel.Visible=1\nTabControl1.Visible=1\nSplitter1.Visible="
        "0\n",
        "\n[MemoGutterFontColor]\nLight=-15724528\nDark=-2130706433\n",
        "\n[SearchInFiles]\nRTL=/usr/share/rtl/source\nSearchPath=/home/ünï/lib\nFileNameMask=*.pas;*.inc\n"
        "FoldersInclude=src\nFoldersExclude=\nCaseSensitive=1\n",
        "\n[General]\nShowActiveLine=1\nShowActiveLineIndicator=1\nAutoOpenForm=0\nMarginVisible=1\n"
        "MarginColumn=120\nGutterVisible=0\nGutterLine=0\nGutterZeroes=1\nGutterWidth=42.5\nTabStop=1\n"
        "TabSize=8\nSmartSize=1\nWantTab=0\n",
        "\n[Position]\nFullScreen=0\nLeft=-20\nTop=15\nWidth=1000\nHeight=700\n"}) {
    EXPECT_NE(text.find(piece), std::string::npos) << piece << "\nnot in\n" << text;
  }
}

TEST_F(AppSettingsFile, FullScreenKeepsTheStoredPosition) {
  // FullScreen=1 with a position different from the window's centred one.
  const std::string position = "[Position]\nFullScreen=1\nLeft=5\nTop=6\nWidth=700\nHeight=500\n";
  WriteBytes(FileName(), position);
  TAppSettings s = LoadFresh();
  EXPECT_TRUE(s.FFullScreen);
  EXPECT_EQ(std::make_tuple(s.FLeft, s.FTop, s.FWidth, s.FHeight), std::make_tuple(604, 300, 712, 480))
      << "in full screen the position keys are not read";

  // In full screen the save writes FullScreen and leaves the stored Left, Top, Width and Height
  // keys as the file had them.
  TSettingsFile file(FileName());
  SaveAppSettings(file, s);
  const std::string text = ReadBytes(FileName());
  EXPECT_NE(text.find(position), std::string::npos) << "only FullScreen is written:\n" << text;

  // Out of full screen, the window's own centred position replaces the stored one.
  s.FFullScreen = false;
  SaveAppSettings(file, s);
  EXPECT_NE(
      ReadBytes(FileName()).find("[Position]\nFullScreen=0\nLeft=604\nTop=300\nWidth=712\nHeight=480\n"),
      std::string::npos);
  // The position written out of full screen loads back as saved.
  EXPECT_EQ(LoadFresh(), s);
}

TEST_F(AppSettingsFile, GutterWidthOutOfBoundsStaysOffScreen) {
  // GutterWidthAfterSet keeps the current width, 50, for any request outside 10 to 100, both ends
  // included. So 9.5, 100.5, 5 and 150 give 50, while 10 and 100 are taken.
  const std::pair<float, float> bounds[] = {{9.5f, 50},   {10, 10}, {100, 100},
                                            {100.5f, 50}, {5, 50},  {150, 50}};
  for (const auto& [asked, shown] : bounds) EXPECT_EQ(GutterWidthAfterSet(50, asked), shown) << asked;

  // An out-of-range stored width loads into the record as is, but the editor, starting from
  // NoGutterWidth, shows 50. Once the window saves the editor's width, the file holds 50 and the
  // bad value is gone.
  for (const char* stored : {"5", "150"}) {
    SCOPED_TRACE(stored);
    WriteBytes(FileName(), std::string("[General]\nGutterWidth=") + stored + "\n");
    TAppSettings s = LoadFresh();
    EXPECT_EQ(s.FMemoSettings.FGutterWidth, std::stof(stored)) << "the record keeps the stored width";
    const float onScreen = GutterWidthAfterSet(NoGutterWidth, s.FMemoSettings.FGutterWidth);
    EXPECT_EQ(onScreen, 50);
    s.FMemoSettings.FGutterWidth = onScreen;  // the window saves the editor's own width
    TSettingsFile file(FileName());
    SaveAppSettings(file, s);
    EXPECT_NE(ReadBytes(FileName()).find("\nGutterWidth=50\n"), std::string::npos);
  }
}

TEST_F(AppSettingsFile, ValuesThatAreNotNumbersKeepTheirDefaults) {
  // Each value that fails to parse keeps what the record held before loading, key by key. A bad
  // Left keeps the window's Left while Width=800 in the same section is taken. The lower-case key
  // with a $ hex value and the 0x hex value are both read, and MarginColumn with blanks around it
  // still gives 100.
  WriteBytes(FileName(),
             "[Stylers]\nQorFMXMemoPascalStyler1.Simple "
             "Quote=orange\nqorfmxmemopascalstyler1.commentstyle=$FF00FF00\n"
             "[Theme]\nIndex=dark\n[MemoGutterFontColor]\nLight=0xFF112233\n"
             "[General]\nTabSize=four\nGutterWidth=wide\nMarginColumn= 100 \n"
             "[Position]\nFullScreen=yes\nLeft=left\nWidth=800\n");
  const TAppSettings s = LoadFresh();
  const TAppSettings window = WindowState();
  // "orange" is no number, so the Pascal styler's own colour for Simple Quote stays.
  EXPECT_EQ(s.FStylers[0].FElements[1].FColor, 0xFFB87A38u) << "the styler's own colour stays";
  EXPECT_EQ(s.FStylers[0].FCommentStyle, 0xFF00FF00u);
  // Index=dark leaves the file's default of 2, not the window's 0.
  EXPECT_EQ(s.FThemeIndex, 2);
  EXPECT_EQ(s.FMemoGutterLightFontColor, 0xFF112233u);
  EXPECT_EQ(s.FMemoSettings.FTabSize, 4);
  EXPECT_EQ(s.FMemoSettings.FGutterWidth, 50);
  EXPECT_EQ(s.FMemoSettings.FMarginColumn, 100);
  // "yes" is not read as true.
  EXPECT_FALSE(s.FFullScreen);
  EXPECT_EQ(s.FLeft, window.FLeft);
  EXPECT_EQ(s.FWidth, 800);
}

// Every tab of a loaded text is expanded to FTabSize blanks.
TEST_F(AppSettingsFile, TabSizeOutsideTheOptionsRangeKeepsTheDefault) {
  // TabSize is taken only from 1 to 16, the options spin's range. 0, a negative value, 17 and
  // 100000000 all give 4.
  const std::pair<const char*, int> rows[] = {{"1", 1},  {"16", 16}, {"0", 4},
                                              {"-3", 4}, {"17", 4},  {"100000000", 4}};
  for (const auto& [stored, taken] : rows) {
    WriteBytes(FileName(), std::string("[General]\nTabSize=") + stored + "\n");
    EXPECT_EQ(LoadFresh().FMemoSettings.FTabSize, taken) << stored;
  }
}

// The options overlay sets FRTLPath; the search panel's box no longer overrides it on save.
TEST_F(AppSettingsFile, RuntimeLibraryPathHasOneSource) {
  // The stored path loads into FRTLPath, and a changed FRTLPath is what the next load sees.
  WriteBytes(FileName(), "[SearchInFiles]\nRTL=/old/rtl\n");
  TAppSettings s = LoadFresh();
  EXPECT_EQ(s.FRTLPath, QStringLiteral("/old/rtl"));
  s.FRTLPath = QStringLiteral("/new/rtl");
  TSettingsFile file(FileName());
  SaveAppSettings(file, s);
  EXPECT_EQ(LoadFresh().FRTLPath, QStringLiteral("/new/rtl"));
}

// One bad line costs that line, not the whole file: the rest is read, the line is
// named, and saving keeps it where it stood (no ".bak" copy).
TEST_F(AppSettingsFile, BadLineIsSkippedAndTheRestRead) {
  const std::string bad = "[Theme]\nIndex=1\nthis is no key\n[General]\nTabSize=8\n";
  WriteBytes(FileName(), bad);
  TSettingsFile file(FileName());
  TAppSettings s = WindowState();
  const QString message = LoadAppSettings(file, s);
  EXPECT_TRUE(message.contains(FileName())) << message.toStdString();
  // The message quotes the bad line with its number counted from 1.
  EXPECT_TRUE(message.contains(QStringLiteral("line 3: \"this is no key\""))) << message.toStdString();
  EXPECT_FALSE(message.contains(QStringLiteral(".bak"))) << message.toStdString();
  EXPECT_EQ(s.FThemeIndex, 1) << "the keys around the bad line are read";
  EXPECT_EQ(s.FMemoSettings.FTabSize, 8);
  EXPECT_EQ(ReadBytes(FileName()), bad) << "reading changes nothing";

  // Changing a field makes the save write something new, so the survival of the bad line is
  // checked across a real rewrite.
  s.FLeft = 55;
  SaveAppSettings(file, s);
  EXPECT_FALSE(QFileInfo::exists(FileName() + QStringLiteral(".bak")));
  const std::string saved = ReadBytes(FileName());
  // The bad line stays where it stood, under [Theme] right after Index=1.
  EXPECT_NE(saved.find("\nIndex=1\nthis is no key\n"), std::string::npos) << saved;
  TSettingsFile again(FileName());
  TAppSettings back = WindowState();
  // The kept bad line is reported again on the next load, yet every key still reads back as saved.
  EXPECT_TRUE(LoadAppSettings(again, back).contains(QStringLiteral("line 3: ")));
  EXPECT_EQ(back, s);
}

// Another instance saving the file at the same moment: this save waits until the
// other one has written, then reads what it wrote, so a key only the other one
// writes (a later version's, say) stays.
TEST_F(AppSettingsFile, AnotherInstancesKeysSurviveASaveAtTheSameMoment) {
  WriteBytes(FileName(), "[Theme]\nIndex=1\n");
  std::promise<void> holding;
  // The thread takes the same folder lock a save takes, and releases it only when it closes the
  // descriptor after its write.
  std::thread other([&] {
    // What every instance's save locks: the file's folder.
    const int fd = ::open(QFile::encodeName(FDir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::flock(fd, LOCK_EX);
    // The promise makes sure the lock is held before the main thread starts its save.
    holding.set_value();
    // The 300 ms sleep holds the lock long enough that the save must block on it. A save that did
    // not wait could read the old file and drop NewKey.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    WriteBytes(FileName(), "[Theme]\nIndex=1\n[Later]\nNewKey=kept\n");
    ::close(fd);
  });
  holding.get_future().wait();
  TSettingsFile file(FileName());
  TAppSettings s = WindowState();
  s.FLeft = 77;
  // The save blocks here until the other thread's close releases the lock. It then reads the file
  // as that thread left it.
  SaveAppSettings(file, s);
  other.join();
  const std::string saved = ReadBytes(FileName());
  EXPECT_NE(saved.find("NewKey=kept"), std::string::npos) << saved;
  // The save still wrote its own Left=77 next to the other instance's key.
  EXPECT_EQ(LoadFresh().FLeft, 77);
}

// Hostile settings files: each is read (the settings from the keys it holds) and
// saved keeping what the program does not write, every key once.
TEST_F(AppSettingsFile, HostileFiles) {
  std::string manySections;
  // 100,000 sections, each of which must be kept in order ahead of the program's own sections.
  for (int i = 0; i < 100'000; ++i) manySections += "[S" + std::to_string(i) + "]\nK=1\n";
  const std::string longValue(1 << 20, 'p');
  const struct {
    const char* Case;
    std::string Text;
    std::function<void(const TAppSettings&, const std::string& ASaved)> Check;
  } rows[] = {
      {"100,000 sections", manySections + "[General]\nTabSize=8\n",
       [&](const TAppSettings& A, const std::string& ASaved) {
         EXPECT_EQ(A.FMemoSettings.FTabSize, 8);
         // rfind from position 0 checks a prefix: the file's own sections come first, separated by
         // blank lines.
         EXPECT_EQ(ASaved.rfind("[S0]\nK=1\n\n[S1]\nK=1\n\n[S2]\n", 0), 0u) << "the file's sections first";
         EXPECT_NE(ASaved.find("\n[S99998]\nK=1\n\n[S99999]\nK=1\n\n[General]\n"), std::string::npos);
       }},
      // Bad lines leave the keys under them to the section above: one of each is written.
      {"a key under a skipped header", "[General]\nGutterWidth=50\n[Gen eral\nGutterWidth=70\n",
       [](const TAppSettings& A, const std::string& ASaved) {
         // "[Gen eral" lacks its closing bracket, so it is a bad line, not a header, and
         // GutterWidth=70 falls under [General]. The first value, 50, is the one loaded, and the
         // save replaces both with a single GutterWidth=33.
         EXPECT_EQ(A.FMemoSettings.FGutterWidth, 50.0f);
         EXPECT_NE(ASaved.find("GutterWidth=33\n"), std::string::npos) << ASaved;
         EXPECT_EQ(ASaved.find("GutterWidth=50"), std::string::npos) << ASaved;
         EXPECT_EQ(ASaved.find("GutterWidth=70"), std::string::npos) << ASaved;
         EXPECT_NE(ASaved.find("\n[Gen eral\n"), std::string::npos) << "the skipped line stays";
       }},
      {"a repeated header", "[General]\nTabSize=2\n[Theme]\nIndex=1\n[GENERAL]\ntabsize=6\n",
       [](const TAppSettings& A, const std::string& ASaved) {
         // Section names match regardless of case, so [GENERAL] repeats [General]. Its tabsize=6
         // is neither loaded nor kept, and searching for "abSize=6" catches either spelling of the
         // key.
         EXPECT_EQ(A.FMemoSettings.FTabSize, 2);
         EXPECT_EQ(ASaved.find("abSize=6"), std::string::npos) << ASaved;
       }},
      {"a value of a megabyte", "[SearchInFiles]\nRTL=" + longValue + "\n",
       [&](const TAppSettings& A, const std::string& ASaved) {
         EXPECT_EQ(A.FRTLPath.size(), longValue.size());
         // The megabyte value is written back whole.
         EXPECT_NE(ASaved.find("RTL=" + longValue + "\n"), std::string::npos);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Case);
    WriteBytes(FileName(), row.Text);
    TSettingsFile file(FileName());
    TAppSettings s = WindowState();
    LoadAppSettings(file, s);
    // loaded is copied before the gutter width becomes 33. Check thus sees what the file gave,
    // while the save writes GutterWidth=33.
    const TAppSettings loaded = s;
    s.FMemoSettings.FGutterWidth = 33;
    SaveAppSettings(file, s);
    row.Check(loaded, ReadBytes(FileName()));
    TSettingsFile again(FileName());
    TAppSettings back = WindowState();
    LoadAppSettings(again, back);
    EXPECT_EQ(back, s) << "the saved file reads back as saved";
  }
}

TEST_F(AppSettingsFile, FileThatIsNoTextIsKeptAside) {
  const std::string bad("[Theme]\nIndex=1\n\0\x01\x02", 19);
  WriteBytes(FileName(), bad);
  TSettingsFile file(FileName());
  TAppSettings s = WindowState();
  const QString error = LoadAppSettings(file, s);
  EXPECT_TRUE(error.contains(FileName())) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("line 3: "))) << error.toStdString();
  // The load message already names the .bak copy a save will make, though the load itself writes
  // nothing.
  EXPECT_TRUE(error.endsWith(QStringLiteral("settings.ini.bak\"."))) << error.toStdString();
  // Unlike a bad line, a file that is no text is dropped whole, so even Index=1 before the NUL is
  // not taken.
  EXPECT_EQ(s.FThemeIndex, 2) << "nothing of a file that is no text is taken";
  EXPECT_EQ(ReadBytes(FileName()), bad) << "reading changes nothing";

  // The first save keeps the bad bytes in settings.ini.bak and returns a message saying so. The
  // second save has nothing to keep and returns an empty string.
  const QString told = SaveAppSettings(file, s);
  EXPECT_TRUE(told.startsWith(QStringLiteral("\"%1\" could not be read (line 3: ").arg(FileName()))) << told.toStdString();
  EXPECT_TRUE(told.endsWith(QStringLiteral(" kept in \"%1.bak\".").arg(FileName()))) << told.toStdString();
  EXPECT_EQ(ReadBytes(FileName() + QStringLiteral(".bak")), bad);
  EXPECT_EQ(LoadFresh(), s);
  EXPECT_EQ(SaveAppSettings(file, s), QString()) << "nothing was kept this time";

  // Another bad file later: kept under a name of its own, the first copy left as
  // it is; a link under a name is not written through.
  const std::string worse("[Theme]\nIndex=1\n\0\x03", 18);
  WriteBytes(FileName(), worse);
  // settings.ini.bak already exists, and .bak1 is a symbolic link to a missing "elsewhere", so the
  // copy goes to .bak2. Since the link is not followed, "elsewhere" is never created.
  ASSERT_TRUE(QFile::link(FDir.filePath(QStringLiteral("elsewhere")), FileName() + QStringLiteral(".bak1")));
  TSettingsFile again(FileName());
  EXPECT_TRUE(LoadAppSettings(again, s).endsWith(QStringLiteral("settings.ini.bak2\".")));
  EXPECT_TRUE(SaveAppSettings(again, s).endsWith(QStringLiteral(" kept in \"%1.bak2\".").arg(FileName())));
  EXPECT_EQ(ReadBytes(FileName() + QStringLiteral(".bak")), bad);
  EXPECT_FALSE(QFileInfo::exists(FDir.filePath(QStringLiteral("elsewhere"))));
  EXPECT_EQ(ReadBytes(FileName() + QStringLiteral(".bak2")), worse);
}

TEST_F(AppSettingsFile, AnUnwritableKeyStillSavesTheRest) {
  TAppSettings s = WindowState();
  // The save writes every other key and then lets EIniFileError out.
  s.FStylers[0].FElements[0].FDisplayName = QStringLiteral("a=b");  // "=" cannot stand in a key
  s.FLeft = 77;
  TSettingsFile file(FileName());
  EXPECT_THROW(SaveAppSettings(file, s), EIniFileError);
  const std::string text = ReadBytes(FileName());
  EXPECT_NE(text.find("QorFMXMemoPascalStyler1.Simple Quote="), std::string::npos);
  // Left=77 sits under [Position], written after the stylers, which shows the save went on past
  // the bad key.
  EXPECT_NE(text.find("\nLeft=77\n"), std::string::npos);
}

// A settings file kept elsewhere (a link to it in the product folder, a second
// hard link, a mode of its own) is written as every save writes: the link stays
// a link, both names show the new settings, the mode stays.
TEST_F(AppSettingsFile, SavingKeepsLinksAndMode) {
  // The real file sits in kept/ with mode 0600. settings.ini is a relative symbolic link to it,
  // and kept/settings.ini.link is a second hard link.
  const QString real = QFileInfo(FileName()).dir().filePath(QStringLiteral("kept/settings.ini"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(real).absolutePath()));
  WriteBytes(real, "[Main]\n");
  ASSERT_TRUE(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  const QString second = real + QStringLiteral(".link");
  ASSERT_TRUE(QFile::link(QStringLiteral("kept/settings.ini"), FileName()));
  ASSERT_EQ(::link(QFile::encodeName(real).constData(), QFile::encodeName(second).constData()), 0);
  TAppSettings s = WindowState();
  s.FLeft = 77;
  TSettingsFile file(FileName());
  SaveAppSettings(file, s);
  // A save that replaced the real file by a new one would leave the hard link on the old content
  // and drop the link count to 1. Equal contents and a count of 2 show the same file was written.
  EXPECT_TRUE(QFileInfo(FileName()).isSymLink());
  EXPECT_NE(ReadBytes(second).find("\nLeft=77\n"), std::string::npos);
  EXPECT_EQ(ReadBytes(second), ReadBytes(real));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_nlink, 2u);
}

TEST(AppSettings, DefaultFileNameIsInTheProductFolder) {
  EXPECT_TRUE(TSettingsFile::DefaultFileName().endsWith(QStringLiteral("/Inkweaver/settings.ini")))
      << TSettingsFile::DefaultFileName().toStdString();
}

// A file far larger than any settings file is not read, and not written over.
TEST_F(AppSettingsFile, AFileTooLargeIsNotReadNorReplaced) {
  {
    QFile file(FileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // (64 << 20) + 1 is 67,108,865 bytes, one past the 64 MiB limit named in the message.
    ASSERT_TRUE(file.resize((qint64{64} << 20) + 1));  // sparse: costs no disk
  }
  TSettingsFile file(FileName());
  TAppSettings s = WindowState();
  const QString error = LoadAppSettings(file, s);
  EXPECT_TRUE(error.endsWith(QStringLiteral("larger than 64 MiB"))) << error.toStdString();
  EXPECT_EQ(s.FThemeIndex, 2);
  // The save refuses with EFileError rather than write over a file it could not read, and the size
  // check shows the file untouched.
  EXPECT_THROW(SaveAppSettings(file, s), EFileError);
  EXPECT_EQ(QFileInfo(FileName()).size(), (qint64{64} << 20) + 1);
}

TEST_F(AppSettingsFile, AFileThatCannotBeReadIsNotReplaced) {
  // A folder under the file's name makes reading fail.
  ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("settings.ini")));  // a folder in its place
  TSettingsFile file(FileName());
  TAppSettings s = WindowState();
  EXPECT_TRUE(LoadAppSettings(file, s).startsWith(QStringLiteral("Cannot read file")));
  EXPECT_THROW(SaveAppSettings(file, s), EFileError);
  EXPECT_TRUE(QFileInfo(FileName()).isDir());
}
