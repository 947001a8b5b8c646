// The main window offscreen: first start, themes, settings glue, panes and the
// close request with scripted answers.
#include "app/ScriptedDialogs.h"
#include "app/TreeTestSupport.h"
#include "app/WindowFixture.h"

#include "app/common/Application.h"
#include "app/window/MainWindow.h"
#include "app/panes/MemoFrame.h"
#include "app/settings/SettingsFile.h"
#include "app/common/TagImage.h"
#include "app/window/ThemeIcons.h"
#include "app/window/Themes.h"
#include "app/window/WindowPlacement.h"
#include "editor/CustomStyler.h"
#include "editor/ElementStyle.h"
#include "editor/QorFMXMemo.h"
#include "platform/IniFile.h"
#include "platform/QtPaths.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <limits>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>

using namespace iw;

// What a key press on the screen goes through first: the focused widget may claim
// the key, else a shortcut takes it (the function the framework's test library uses).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* AReceiver, ulong ATimestamp, int AKey,
                                               Qt::KeyboardModifiers AModifiers, const QString& AText,
                                               bool AAutoRepeat, ushort ACount);

namespace {

void PressKey(QWidget* ATarget, int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier,
              const QString& AText = {}) {
  if (qt_sendShortcutOverrideEvent(ATarget, 0, AKey, AModifiers, AText, false, 1)) return;
  QKeyEvent press(QEvent::KeyPress, AKey, AModifiers, AText);
  QApplication::sendEvent(ATarget, &press);
}

QString SettingsName() { return TSettingsFile::DefaultFileName(); }

void WriteSettings(const std::string& AText) {
  QDir().mkpath(ProductFolder());
  WriteFileBytes(SettingsName().toStdString(), AText);
}

TIniFile ReadSettings() { return TIniFile::LoadFromFile(SettingsName().toStdString()); }

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { QFile::remove(SettingsName()); }
  void TearDown() override { QFile::remove(SettingsName()); }

  // A shown window whose questions are answered from the script.
  std::unique_ptr<TfrmMain> Start(std::deque<TDialogAnswer> AAnswers = {}) {
    return test::StartWindow(Dialogs, std::move(AAnswers));
  }

  static bool Shown(const QWidget* AWidget) { return !AWidget->isHidden(); }

  TScriptedDialogs* Dialogs = nullptr;
};

TEST_F(MainWindowTest, FirstStartWithoutSettingsFile) {
  auto w = Start();
  EXPECT_EQ(frmMain, w.get());
  EXPECT_EQ(w->FThemeIndex, 2);
  EXPECT_EQ(w->palette().color(QPalette::Window), DarkPalette().color(QPalette::Window));
  EXPECT_EQ(w->width(), 712);
  EXPECT_EQ(w->height(), 480);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(w->geometry().topLeft(), CentredOrigin(screen, QSize(712, 480)));
  EXPECT_FALSE(Shown(w->MemoFrame1));
  EXPECT_TRUE(Shown(w->MemoFrame2));
  EXPECT_FALSE(Shown(w->MemoFrame3));
  EXPECT_EQ(w->FSelectedFrame, w->MemoFrame2);
  EXPECT_EQ(w->FSelectedMemo, w->MemoFrame2->QorFMXMemo1);
  EXPECT_EQ(w->MemoFrame2->FPredFileName, ProductFolder() + QStringLiteral("Untitled1"));
  EXPECT_EQ(w->MemoFrame2->lbFileName->text(), QStringLiteral("Untitled1"));
  EXPECT_EQ(w->FNewFileCount, 1);
  EXPECT_EQ(w->windowTitle(), QStringLiteral(" - Inkweaver v0.55"));
  EXPECT_EQ(w->TreeView1->topLevelItem(0)->text(0), QStringLiteral("WORKING FILES"));
  EXPECT_EQ(w->TreeView1->topLevelItem(1)->text(0), QString());
  EXPECT_EQ(w->lbStyleSetting->text(), QStringLiteral("Plain Text"));
  EXPECT_EQ(w->lbEncoding->text(), QStringLiteral("default")) << "no document shown yet";
  EXPECT_EQ(w->lbCaretPos->text(), QStringLiteral("Ln 1, Col 1"));
  EXPECT_FALSE(w->IsBusy());
  EXPECT_FALSE(Shown(w->rectAbout));
  EXPECT_FALSE(Shown(w->pnlSearchOption));
  // The dark theme ran: editor text, gutter text and icons of the dark set.
  const TQorFMXMemo* memo = w->MemoFrame2->QorFMXMemo1;
  EXPECT_EQ(memo->FontColor(), 0xFFF5F5F5u);
  EXPECT_EQ(w->MemoFrame2->QorFMXMemo1->Gutter().FontColor(), 0xFFA9A9A9u);
  // Buttons show icons only, their captions became hints.
  EXPECT_EQ(w->btnSave->text(), QString());
  EXPECT_EQ(w->btnSave->toolTip(), QStringLiteral("Save"));
  EXPECT_EQ(w->MemoFrame2->btnCloseFrame->text(), QString());
  EXPECT_EQ(w->MemoFrame2->btnCloseFrame->toolTip(), QStringLiteral("X"));
  EXPECT_EQ(w->btnCloseAbout->text(), QStringLiteral("X"));
  EXPECT_EQ(w->StartupFile(), QString());
  EXPECT_TRUE(QDir(ProductFolder()).exists());
}

// A command-line argument never stops start-up; a relative one is taken from the
// current folder and kept for the open command.
TEST_F(MainWindowTest, CommandLineArgument) {
  const struct {
    QString Argument;
    QString Expected;
  } cases[] = {
      {QString(), QString()},
      {QStringLiteral("  "), QString()},
      {QStringLiteral("src/missing.pas"), QDir::currentPath() + QStringLiteral("/src/missing.pas")},
      {QStringLiteral("/no/such/file.pas"), QStringLiteral("/no/such/file.pas")},
  };
  for (const auto& c : cases) {
    TfrmMain w({c.Argument});
    EXPECT_EQ(w.StartupFile(), c.Expected) << c.Argument.toStdString();
    EXPECT_EQ(w.MemoFrame2->FPredFileName, ProductFolder() + QStringLiteral("Untitled1"));
  }
}

TEST_F(MainWindowTest, ControlsCarryTheirNames) {
  auto w = Start();
  for (const char* name : {"StatusBar1", "MainMenu1", "ZoomLayout", "Layout2", "TabControl1", "TabItem1", "TabItem2",
                           "TreeView1", "TreeView2", "GetTokenMemo", "PluginsPanel", "rectAbout", "Panel1",
                           "Splitter1", "Splitter2", "Splitter3", "lbCaretPos", "lbEncoding", "lbCRLF",
                           "ProgressBar1", "lbStyleSetting", "lblChangeCCPlatform", "lblCompile", "edPathToRtl"}) {
    EXPECT_NE(w->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
  }
  for (const char* name : {"ImageViewer1", "pnlMemoFind", "edFindText", "pnlMemoStatus", "lbFileName", "lbFilePath",
                           "btnCloseFrame", "Image1", "btnSplitEditor", "Image2", "QorFMXMemo1", "pnlGoTo",
                           "lbGoToHint", "edGoToFilter", "ListView1", "treeZipView"}) {
    EXPECT_NE(w->MemoFrame3->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
  }
  EXPECT_EQ(w->TabControl1->tabText(0), QStringLiteral("EXPLORE"));
  EXPECT_EQ(w->TabControl1->tabText(1), QStringLiteral("SEARCH"));
  for (QWidget* control : std::initializer_list<QWidget*>{w->MemoFrame3->btnCloseFrame, w->MemoFrame3->btnSplitEditor,
                                                          w->MemoFrame3->QorFMXMemo1, w->MemoFrame3->treeZipView}) {
    EXPECT_EQ(TagOf(control), 3) << control->objectName().toStdString();
  }
}

// Index 3 is no theme: the form's dark look stays and the editors keep the form's colours.
TEST_F(MainWindowTest, ThemeIndexFromSettings) {
  struct TCase {
    const char* Index;
    QColor Window;
    uint32_t TextColor;
    uint32_t GutterColor;
    TIconSet Icons;
  };
  const TCase cases[] = {
      {"1", LightPalette().color(QPalette::Window), 0xFF000000, 0xFF102030, TIconSet::Gray},
      {"2", DarkPalette().color(QPalette::Window), 0xFFF5F5F5, 0xFF405060, TIconSet::White},
      {"3", DarkPalette().color(QPalette::Window), 0xFFE0E0E0, 0xFFE0E0E0, TIconSet::White},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Index);
    WriteSettings(std::string("[Theme]\nIndex=") + c.Index +
                  "\n[MemoGutterFontColor]\nLight=-15720400\nDark=-12562336\n");
    auto w = Start();
    EXPECT_EQ(w->FThemeIndex, std::atoi(c.Index));
    EXPECT_EQ(w->palette().color(QPalette::Window), c.Window);
    EXPECT_EQ(w->MemoFrame1->QorFMXMemo1->FontColor(), c.TextColor);
    EXPECT_EQ(w->MemoFrame1->QorFMXMemo1->Gutter().FontColor(), c.GutterColor);
    EXPECT_EQ(w->MemoFrame2->Image1->pixmap().toImage(),
              ThemeIcon(13, c.Icons, 32, w->devicePixelRatioF()).toImage());
  }
}

TEST_F(MainWindowTest, CloseRequestWithScriptedAnswers) {
  auto w = Start({TDialogAnswer::No, TDialogAnswer::Cancel});
  w->actSplitEditorExecute(nullptr);  // pane 1 beside pane 2
  w->NewFile(w->MemoFrame1);           // with a document of its own
  w->MemoFrame1->FMemoChanged = true;
  w->MemoFrame2->FMemoChanged = true;
  EXPECT_FALSE(w->close());
  // The settings were written first; both changed panes were asked; the window
  // stays, and the No before the Cancel threw nothing away.
  EXPECT_TRUE(QFile::exists(SettingsName()));
  EXPECT_EQ(Dialogs->Questions,
            QStringList(2, QStringLiteral("Text has been changed. Save changes?")));
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->MemoFrame1->FMemoChanged);
  EXPECT_TRUE(w->MemoFrame2->FMemoChanged);

  auto* dialogs = new TScriptedDialogs({TDialogAnswer::No, TDialogAnswer::No});
  w->SetDialogs(std::unique_ptr<TUserDialogs>(dialogs));
  EXPECT_TRUE(w->close());
  EXPECT_EQ(dialogs->Questions.size(), 2);
  EXPECT_TRUE(dialogs->Messages.isEmpty());
}

// Gutter bounds, tab size and the rest of General reach every editor; the next save
// writes what the editor really shows.
TEST_F(MainWindowTest, EditorSettingsLoadAndSave) {
  WriteSettings(
      "[General]\nShowActiveLine=1\nMarginVisible=1\nMarginColumn=100\nGutterWidth=5\nTabSize=8\n"
      "WantTab=0\nGutterZeroes=1\nAutoOpenForm=0\n[Position]\nLeft=20\nTop=30\nWidth=760\nHeight=520\n");
  auto w = Start();
  EXPECT_EQ(w->MemoSettings().FGutterWidth, 5.0f);
  EXPECT_FALSE(w->MemoSettings().FAutoOpen);
  for (TMemoFrame* frame : {w->MemoFrame1, w->MemoFrame2, w->MemoFrame3}) {
    TQorFMXMemo* memo = frame->QorFMXMemo1;
    EXPECT_EQ(TfrmMain::GetGutterWidth(memo), 50.0f);
    EXPECT_EQ(memo->TabSize(), 8);
    EXPECT_FALSE(memo->WantTab());
    EXPECT_TRUE(memo->ShowRightMargin());
    EXPECT_EQ(memo->RightMargin(), 100);
    EXPECT_TRUE(memo->ActiveLineSettings().ShowActiveLine());
    EXPECT_TRUE(memo->Gutter().ShowLeadingZeros());
  }
  EXPECT_EQ(w->geometry(), QRect(20, 30, 760, 520));
  TfrmMain::SetGutterWidth(w->MemoFrame2->QorFMXMemo1, 150);
  EXPECT_EQ(TfrmMain::GetGutterWidth(w->MemoFrame2->QorFMXMemo1), 50.0f);
  TfrmMain::SetGutterWidth(w->MemoFrame2->QorFMXMemo1, 64);
  // One value for the runtime-library path: typed in the search box or set by the
  // options, the last change is what the file gets.
  emit w->edPathToRtl->textEdited(QStringLiteral("/typed"));
  EXPECT_EQ(w->RTLPath(), QStringLiteral("/typed"));
  w->SetRTLPath(QStringLiteral("/opt/rtl"));  // as the options overlay does
  EXPECT_EQ(w->edPathToRtl->text(), QStringLiteral("/opt/rtl"));
  w->SaveSettings();
  const TIniFile ini = ReadSettings();
  EXPECT_EQ(ini.ReadString("General", "GutterWidth", ""), "64");
  EXPECT_EQ(ini.ReadString("General", "TabSize", ""), "8");
  EXPECT_EQ(ini.ReadString("General", "AutoOpenForm", ""), "0");
  EXPECT_EQ(ini.ReadString("SearchInFiles", "RTL", ""), "/opt/rtl");
  EXPECT_EQ(ini.ReadString("Position", "Width", ""), "760");
  EXPECT_TRUE(ini.ValueExists("Stylers", "QorFMXMemoPascalStyler1.CommentStyle"));
}

// Zoom scales the line-number gutter with the text; the gutter width of the
// settings stays the one at scale 1.
TEST_F(MainWindowTest, ZoomScalesTheGutter) {
  auto w = Start();
  TQorFMXMemo* memo = w->MemoFrame2->QorFMXMemo1;
  const int base = memo->GetGutter()->width();
  ASSERT_EQ(base, 50);
  w->actZoomIn->trigger();
  w->actZoomIn->trigger();
  EXPECT_EQ(memo->GetGutter()->width(), 70);
  EXPECT_EQ(memo->viewport()->geometry().left() - memo->contentsRect().left(), 70);
  EXPECT_EQ(TfrmMain::GetGutterWidth(memo), 50.0f);
  TfrmMain::SetGutterWidth(memo, 60);  // as the options overlay does while zoomed
  EXPECT_EQ(memo->GetGutter()->width(), 84);
  for (int i = 0; i < 4; ++i) w->actZoomOut->trigger();  // 0.6
  EXPECT_EQ(memo->GetGutter()->width(), 36);
  w->actZoomIn->trigger();
  w->actZoomIn->trigger();
  EXPECT_EQ(memo->GetGutter()->width(), 60);
  EXPECT_EQ(w->MemoFrame1->QorFMXMemo1->GetGutter()->width(), 50) << "each pane scales its own width";
}

// The pane headers' names follow the zoom back and forth, bold or not, and the
// go-to panel's hint and filter grow with the text they hold.
TEST_F(MainWindowTest, HeaderNamesAndGoToPanelFollowTheZoom) {
  auto w = Start();
  QLabel* name = w->MemoFrame2->lbFileName;
  w->ShowFileName(w->MemoFrame2->FPredFileName);
  const double size = name->font().pointSizeF();
  ASSERT_TRUE(name->font().bold());
  w->actZoomIn->trigger();
  w->actZoomIn->trigger();
  w->ShowFileName(w->MemoFrame2->FPredFileName);  // as every focus change does
  EXPECT_GT(name->font().pointSizeF(), size);
  w->actZoomIn->trigger();
  w->actZoomIn->trigger();
  w->actGotoLine->trigger();
  TMemoFrame* pane = w->MemoFrame2;
  EXPECT_GE(pane->lbGoToHint->height(), pane->lbGoToHint->fontMetrics().height());
  EXPECT_GE(pane->edGoToFilter->height(), pane->edGoToFilter->fontMetrics().height() + 4);
  EXPECT_GE(pane->pnlGoTo->height(), pane->lbGoToHint->height() + pane->edGoToFilter->height());
  w->GoToListHide(pane);
  w->actZoomOut->trigger();
  w->actZoomOut->trigger();
  w->actZoomOut->trigger();
  w->actZoomOut->trigger();
  EXPECT_DOUBLE_EQ(name->font().pointSizeF(), size);
  EXPECT_TRUE(name->font().bold());
}

// A bad line of the settings file is skipped and named once the window shows; the
// rest of the file is taken.
TEST_F(MainWindowTest, BadSettingsLineIsReported) {
  WriteSettings("[Theme]\nIndex=1\nthis is no key\n");
  auto w = Start();
  QCoreApplication::processEvents();
  EXPECT_EQ(w->FThemeIndex, 1);
  ASSERT_EQ(Dialogs->Messages.size(), 1);
  EXPECT_TRUE(Dialogs->Messages.first().contains(QStringLiteral("settings.ini"))) << Dialogs->Messages.first().toStdString();
  EXPECT_TRUE(Dialogs->Messages.first().contains(QStringLiteral("line 3: "))) << Dialogs->Messages.first().toStdString();
}

// A settings file that cannot be read when the close writes the settings (edited
// by hand while the program runs, or so since it started) is kept beside it, and
// the close says where it went. Before, a hand edit with a NUL byte while the
// program ran went to "settings.ini.bak" without a word.
TEST_F(MainWindowTest, ASettingsFileThatCannotBeReadAtTheCloseIsToldWhereItWent) {
  const std::string bad("[Theme]\nIndex=1\n\0", 17);
  const QString kept = SettingsName() + QStringLiteral(".bak");
  for (const bool badAtStart : {false, true}) {
    SCOPED_TRACE(badAtStart ? "unreadable from the start" : "edited while the program runs");
    QFile::remove(kept);
    WriteSettings(badAtStart ? bad : "[Theme]\nIndex=1\n");
    auto w = Start();
    QCoreApplication::processEvents();
    ASSERT_EQ(Dialogs->Messages.size(), badAtStart ? 1 : 0);
    Dialogs->Messages.clear();
    if (!badAtStart) WriteSettings(bad);
    ASSERT_TRUE(w->close());
    ASSERT_EQ(Dialogs->Messages.size(), 1);
    const QString& said = Dialogs->Messages.first();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Error: Save settings: \"%1\"").arg(SettingsName()))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("line 3: "))) << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral(" kept in \"%1\".").arg(kept))) << said.toStdString();
    EXPECT_EQ(ReadFileBytes(kept.toStdString()), bad);
    EXPECT_EQ(ReadSettings().ReadString("Theme", "Index", ""), badAtStart ? "2" : "1") << "the settings were written";
  }
  QFile::remove(kept);
}

TEST_F(MainWindowTest, FullScreenKeepsStoredPosition) {
  WriteSettings("[Position]\nFullScreen=1\nLeft=7\nTop=8\nWidth=300\nHeight=200\n");
  auto w = Start();
  EXPECT_TRUE(w->windowState() & Qt::WindowFullScreen);
  w->SaveSettings();
  const TIniFile ini = ReadSettings();
  EXPECT_EQ(ini.ReadString("Position", "FullScreen", ""), "1");
  EXPECT_EQ(ini.ReadString("Position", "Left", ""), "7");
  EXPECT_EQ(ini.ReadString("Position", "Width", ""), "300");
}

TEST_F(MainWindowTest, StoredPositionOffEveryScreenComesBack) {
  WriteSettings("[Position]\nLeft=-9000\nTop=-9000\nWidth=700\nHeight=500\n");
  auto w = Start();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.intersects(w->geometry()));
  EXPECT_EQ(w->size(), QSize(700, 500));
}

// The largest values the settings file can hold start a window on the screen.
TEST_F(MainWindowTest, StoredPositionAtTheIntegerLimitComesBack) {
  WriteSettings("[Position]\nLeft=2147483647\nTop=2147483647\nWidth=2147483647\nHeight=2147483647\n");
  auto w = Start();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.intersects(w->geometry()));
  EXPECT_LE(w->width(), screen.width());
}

TEST_F(MainWindowTest, SplitAndCloseMirrorThePaneLayout) {
  auto w = Start();
  w->resize(1000, 600);
  w->actSplitEditorExecute(w->MemoFrame2->btnSplitEditor);
  EXPECT_TRUE(Shown(w->MemoFrame1));
  w->actSplitEditorExecute(w->MemoFrame1->btnSplitEditor);
  EXPECT_TRUE(Shown(w->MemoFrame3));
  EXPECT_EQ(w->MemoFrameVisibleCount(), 3);
  for (TMemoFrame* frame : {w->MemoFrame1, w->MemoFrame2, w->MemoFrame3}) EXPECT_FALSE(Shown(frame->btnSplitEditor));
  w->actSplitEditorExecute(w->MemoFrame3->btnSplitEditor);  // all three show: nothing
  EXPECT_EQ(w->MemoFrameVisibleCount(), 3);

  w->actClosePaneExecute(w->MemoFrame2->btnCloseFrame);
  EXPECT_FALSE(Shown(w->MemoFrame2));
  EXPECT_EQ(w->MemoFrame2->FPredFileName, QString());
  EXPECT_EQ(w->FSelectedFrame, w->MemoFrame1);
  EXPECT_TRUE(Shown(w->MemoFrame1->btnSplitEditor));
  QCoreApplication::processEvents();
  EXPECT_NEAR(w->MemoFrame1->width(), w->MemoFrame3->width(), 2);

  w->actClosePaneExecute(w->MemoFrame1->btnCloseFrame);
  w->actClosePaneExecute(nullptr);  // the focused pane, now 3
  EXPECT_EQ(w->MemoFrameVisibleCount(), 0);
  EXPECT_EQ(w->FSelectedFrame, w->MemoFrame3);  // stays on the closed pane
  // A new buffer after the last pane closed goes to the middle pane, shown again.
  w->NewFile(nullptr);
  EXPECT_TRUE(Shown(w->MemoFrame2));
  EXPECT_FALSE(Shown(w->MemoFrame3));
  EXPECT_EQ(w->FSelectedFrame, w->MemoFrame2);
  // The splits showed the one new buffer, which went with its last pane.
  EXPECT_EQ(w->MemoFrame2->FPredFileName, ProductFolder() + QStringLiteral("Untitled2"));
}

TEST_F(MainWindowTest, CancelledCloseKeepsThePane) {
  auto w = Start({TDialogAnswer::Cancel});
  w->MemoFrame2->FMemoChanged = true;
  w->actClosePaneExecute(nullptr);
  EXPECT_TRUE(Shown(w->MemoFrame2));
  EXPECT_TRUE(w->MemoFrame2->FMemoChanged);
  EXPECT_FALSE(w->MemoFrame2->FPredFileName.isEmpty());
}

TEST_F(MainWindowTest, ShowFileNameAndFocus) {
  auto w = Start();
  const QString existing = ProductFolder() + QStringLiteral("unit1.pas");
  WriteFileBytes(existing.toStdString(), "unit unit1;\n");
  w->MemoFrame2->FEncoding = QStringLiteral("UTF-8");
  w->MemoFrame2->FCRLF = QStringLiteral("LF");
  w->actSplitEditorExecute(nullptr);
  w->SetMemoFocus(w->MemoFrame1);
  w->SetMemoFocus(w->MemoFrame2);
  EXPECT_EQ(w->lbEncoding->text(), QStringLiteral("UTF-8"));
  EXPECT_EQ(w->lbCRLF->text(), QStringLiteral("LF"));
  w->ShowFileName(existing);
  EXPECT_EQ(w->MemoFrame2->lbFileName->text(), QStringLiteral("unit1.pas"));
  EXPECT_EQ(w->MemoFrame2->lbFilePath->text(), ProductFolder());
  EXPECT_TRUE(w->MemoFrame2->lbFileName->font().bold());
  EXPECT_FALSE(w->MemoFrame1->lbFileName->font().bold());
  // A file gone keeps its folder in the header; a new buffer has none yet.
  w->ShowFileName(ProductFolder() + QStringLiteral("missing.pas"));
  EXPECT_EQ(w->MemoFrame2->lbFilePath->text(), ProductFolder());
  w->ShowFileName(ProductFolder() + QStringLiteral("Untitled3"));
  EXPECT_EQ(w->MemoFrame2->lbFilePath->text(), QString());

  // A click in another pane's editor focuses that pane and bolds its name.
  w->MemoFrame1->FPredFileName = existing;
  QWidget* viewport = w->MemoFrame1->QorFMXMemo1->viewport();
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &release);
  EXPECT_EQ(w->FSelectedFrame, w->MemoFrame1);
  EXPECT_TRUE(w->MemoFrame1->lbFileName->font().bold());
  EXPECT_EQ(w->MemoFrame1->lbFileName->text(), QStringLiteral("unit1.pas"));
}

// The file commands have the platform's keys and the editing commands show the
// editor's own; no key belongs to two actions. Keys pressed in the editor reach
// the right command.
TEST_F(MainWindowTest, StandardKeys) {
  auto w = Start();
  const std::pair<QAction*, const char*> rows[] = {
      {w->actNewFile, "Ctrl+N"}, {w->actOpenFile, "Ctrl+O"}, {w->actSaveFile, "Ctrl+S"},
      {w->actSaveAs, "Ctrl+Shift+S"}, {w->actQuit, "Ctrl+Q"}, {w->actUndo, "Ctrl+Z"},
      {w->actRedo, "Ctrl+Y"}, {w->actCut, "Ctrl+X"}, {w->actCopy, "Ctrl+C"},
      {w->actPaste, "Ctrl+V"}, {w->actSelectAll, "Ctrl+A"}, {w->actHelp, "Ctrl+H"}};
  for (const auto& [action, key] : rows) {
    EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(key))) << action->objectName().toStdString();
  }
  QMap<QString, QString> owners;
  for (QAction* action : w->findChildren<QAction*>()) {
    for (const QKeySequence& key : action->shortcuts()) {
      const QString text = key.toString();
      EXPECT_FALSE(owners.contains(text)) << text.toStdString() << " on " << owners.value(text).toStdString()
                                          << " and " << action->objectName().toStdString();
      owners.insert(text, action->objectName());
    }
  }

  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("a.pas"));
  WriteFileBytes(name.toStdString(), "unit a;\n");
  w->OpenFile(name);
  w->activateWindow();
  // Window shortcuts answer only in the active window; activation comes through
  // the event loop, later on a loaded machine.
  ASSERT_TRUE(test::WaitFor([&] { return w->isActiveWindow(); }, 10000));
  TQorFMXMemo* memo = w->MemoFrame2->QorFMXMemo1;
  memo->setFocus();
  QCoreApplication::processEvents();
  PressKey(memo, Qt::Key_X, Qt::NoModifier, QStringLiteral("X"));
  EXPECT_EQ(memo->Lines().Text(), QStringLiteral("Xunit a;\r\n"));
  PressKey(memo, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(memo->Lines().Text(), QStringLiteral("unit a;\r\n")) << "the editor's own undo, once";
  PressKey(memo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(memo->Lines().Text(), QStringLiteral("Xunit a;\r\n")) << "Ctrl+Shift+Z redoes";
  PressKey(memo, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ReadFileBytes(name.toStdString()), "Xunit a;\n") << "Ctrl+S saves";
}

// Every element of every styler reads on the editor's background in both themes, the
// light theme's current line keeps the element colours, and the user's own colours
// are what the settings keep whatever the theme.
TEST_F(MainWindowTest, ElementsReadableInBothThemes) {
  auto w = Start();
  const std::vector<TStylerColors> own = w->StylerColors();
  for (QAction* theme : {w->actLightTheme, w->actDarkTheme, w->actLightTheme}) {
    SCOPED_TRACE(theme->objectName().toStdString());
    theme->trigger();
    const TMemoStyleColors& colors = w->MemoFrame2->QorFMXMemo1->StyleColors();
    for (const TQorFMXMemoCustomStyler* styler : w->Stylers) {
      for (int i = 0; i < styler->AllStyles().Count(); ++i) {
        EXPECT_GE(ContrastRatio(styler->AllStyles()[i]->FontColor(), colors.MemoFill), 3.0)
            << styler->objectName().toStdString() << " " << styler->AllStyles()[i]->DisplayName().toStdString();
      }
      EXPECT_GE(ContrastRatio(styler->CommentStyle().TextColor, colors.MemoFill), 3.0);
      EXPECT_GE(ContrastRatio(styler->NumberStyle().TextColor, colors.MemoFill), 3.0);
    }
    EXPECT_EQ(w->StylerColors(), own);
  }
  const TMemoStyleColors& light = w->MemoFrame2->QorFMXMemo1->StyleColors();
  EXPECT_EQ(light.ActiveLineText, 0u) << "the current line keeps the element colours";
  EXPECT_GE(ContrastRatio(0xFF000000, light.ActiveLine), 12.0) << "a quiet current line";
}

TEST_F(MainWindowTest, BusyWhileTheProgressBarShows) {
  auto w = Start();
  EXPECT_FALSE(w->IsBusy());
  w->ProgressBar1->show();
  EXPECT_TRUE(w->IsBusy());
  w->ProgressBar1->hide();
  EXPECT_FALSE(w->IsBusy());
}

// A long parse message and the progress display of a hex dump share the status
// bar with the rest; they never push the window wider than it is (off the screen).
TEST_F(MainWindowTest, StatusBarTextsNeverWidenTheWindow) {
  auto w = Start();
  w->resize(800, 480);
  QCoreApplication::processEvents();
  const int width = w->width();
  w->lblCompile->setText(QStringLiteral("[5, 29] 'Implementation' expected found 'x' ").repeated(4));
  w->txtHexViewProgress->setText(QStringLiteral("Loading hex data..."));
  w->ProgressBar1->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w->width(), width);
  EXPECT_LE(w->minimumSizeHint().width(), width);
  w->ProgressBar1->hide();
}

TEST(ApplicationGuard, ErrorsAreShownAndTheCallerGoesOn) {
  QStringList shown;
  auto show = [&](const QString& AText) { shown << AText; };
  EXPECT_TRUE(GuardedCall([] { return true; }, show));
  EXPECT_FALSE(GuardedCall([]() -> bool { throw EFileError("disk full"); }, show));
  EXPECT_FALSE(GuardedCall([]() -> bool { throw 42; }, show));
  EXPECT_FALSE(GuardedCall([]() -> bool { throw EFileError("x"); }, [](const QString&) { throw 1; }));
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Error: disk full"), QStringLiteral("Error: unknown error")}));
}

TEST_F(MainWindowTest, AboutOverlay) {
  auto w = Start();
  w->ShowAbout();
  EXPECT_TRUE(Shown(w->rectAbout));
  EXPECT_EQ(w->txtNameVer->text(), QStringLiteral("v0.55"));
  EXPECT_FALSE(w->AboutLogo->pixmap().isNull());
  w->txtNameVer->setText(QStringLiteral("kept"));
  w->ShowAbout();  // open already: nothing
  EXPECT_EQ(w->txtNameVer->text(), QStringLiteral("kept"));
  w->btnCloseAboutClick();
  EXPECT_FALSE(Shown(w->rectAbout));
  EXPECT_TRUE(w->AboutLogo->pixmap().isNull());
}

TEST(WindowPlacement, KeepOnScreen) {
  const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
  const QSize defaults(712, 480);
  struct TCase {
    QRect Stored;
    QRect Expected;
  };
  const TCase cases[] = {
      {QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},    // on screen: kept
      {QRect(2000, 50, 800, 600), QRect(2000, 50, 800, 600)},    // on the second screen
      {QRect(-5000, 40, 800, 600), QRect(560, 240, 800, 600)},   // off every screen: centred
      {QRect(100, -300, 800, 600), QRect(560, 240, 800, 600)},   // title above the screen: centred
      {QRect(0, 0, 5000, 3000), QRect(0, 0, 1920, 1080)},        // larger than its screen
      {QRect(10, 10, 0, 0), QRect(10, 10, 712, 480)},            // no size: the form's
  };
  for (const TCase& c : cases) EXPECT_EQ(KeepOnScreen(c.Stored, screens, defaults), c.Expected) << c.Stored.x();
  EXPECT_EQ(KeepOnScreen(QRect(1, 2, 3, 4), {}, defaults), QRect(1, 2, 3, 4));
  // Settings values no rectangle can hold are clamped before any arithmetic.
  constexpr int Max = std::numeric_limits<int>::max();
  constexpr int Min = std::numeric_limits<int>::min();
  const struct {
    int Left, Top, Width, Height;
    QRect Expected;
  } raw[] = {
      {100, 100, 800, 600, QRect(100, 100, 800, 600)},
      {Max, 0, 800, 600, QRect(3200 - 1280 + 240, 212, 800, 600)},  // off every screen: centred on the nearest
      {0, 0, Max, Max, QRect(0, 0, 1920, 1080)},
      {Min, Min, Max, Max, QRect(0, 0, 1920, 1080)},
      {100, 100, Min, 600, QRect(100, 100, 712, 480)},
  };
  for (const auto& r : raw) {
    EXPECT_EQ(KeepOnScreen(r.Left, r.Top, r.Width, r.Height, screens, defaults), r.Expected) << r.Left << " " << r.Width;
  }
}

}  // namespace

// A modal box closed over the window hands the activation back to it, so the
// window's keys work at once wherever its focus is: here Ctrl+Q with the focus
// in the plugin list, right after a message box, with no click in between.
TEST_F(MainWindowTest, KeysWorkRightAfterAModalBox) {
  auto w = Start();
  w->ShowPluginsPanel(true);
  w->activateWindow();
  ASSERT_TRUE(test::WaitFor([&] { return w->isActiveWindow(); }, 10000));
  w->lvPlugins->setFocus();
  QTimer::singleShot(0, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  QMessageBox::information(w.get(), QStringLiteral("Inkweaver"), QStringLiteral("Done."));
  EXPECT_TRUE(test::WaitFor([&] { return w->isActiveWindow(); }, 10000));
  PressKey(w->lvPlugins, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(w->isVisible()) << "Ctrl+Q closed the window";
}
