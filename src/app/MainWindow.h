// The main window: tool strip, side bar, three editor panes, status bar and the
// about overlay, with its start-up, first show, close request and shutdown.
//
// The window is built in code in the order of its layout; every control carries
// the objectName the rest of the program knows it by. Start-up runs in the
// constructor (OnCreateEvent), the first show applies the theme and the caption,
// the close request writes the settings and asks every pane, and the destructor
// frees what start-up created, in reverse dependence.
//
// Steps that belong to parts of the program that are not here yet (working files,
// folder tree, search, hex viewer, watcher, plugins, code completion, options) are
// marked "slot:" where they go in the order.
#pragma once

#include "app/CloseRequest.h"
#include "app/MemoSettings.h"
#include "app/PaneLayout.h"

#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPoint>
#include <QStringList>

#include <cstdint>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QVariantAnimation;
class TQorFMXMemo;
class TQorFMXMemoCustomStyler;

namespace iw {

class TMemoFrame;
class TTagImage;
class TUserDialogs;
struct TAppSettings;
enum class TIconSet;

class TfrmMain : public QMainWindow, public TCloseRequestHost {
  Q_OBJECT

 public:
  // The form's size before the settings are applied.
  static constexpr int DefaultWidth = 712;
  static constexpr int DefaultHeight = 480;

  // Builds the window and runs the start-up sequence. AArguments are the
  // command-line arguments without the program name.
  explicit TfrmMain(const QStringList& AArguments = {}, QWidget* AParent = nullptr);
  ~TfrmMain() override;

  // Every question and message goes through these; tests put scripted ones in.
  void SetDialogs(std::unique_ptr<TUserDialogs> ADialogs);
  TUserDialogs& Dialogs() { return *FDialogs; }

  // ---- themes and captions ------------------------------------------------------
  // 1 light, 2 dark; any other index changes nothing.
  void SetTheme(int AIndex);
  void UpdateImages(TIconSet ASet);
  void ShowCaption();
  void ShowProjectName();
  void ShowCaretPos();
  void ShowAbout();
  void btnCloseAboutClick();
  // Busy while the status-bar progress bar shows; the open commands wait for it.
  bool IsBusy() const;

  // ---- settings -------------------------------------------------------------------
  void LoadSettings();
  void SaveSettings() override;
  void ApplyMemoSettings(TQorFMXMemo* AMemo);
  static void SetGutterVisible(TQorFMXMemo* AMemo, bool AValue);
  static void SetGutterWidth(TQorFMXMemo* AMemo, float AValue);
  static bool GetGutterVisible(const TQorFMXMemo* AMemo);
  static float GetGutterWidth(const TQorFMXMemo* AMemo);
  const TMemoSettings& MemoSettings() const { return FMemoSettings; }
  void SetMemoSettings(const TMemoSettings& AValue) { FMemoSettings = AValue; }
  // The runtime-library folder(s): one value, shown in the search options box and
  // the options overlay; whichever changes it changes this.
  const QString& RTLPath() const { return FRTLPath; }
  void SetRTLPath(const QString& AValue);
  bool Splitter1Visible() const { return FSplitter1Visible; }
  // The file named on the command line (absolute; empty without one), for the open
  // command to open once start-up is done.
  const QString& StartupFile() const { return FStartupFile; }
  void SetSplitter1Visible(bool AValue);

  // ---- panes --------------------------------------------------------------------------
  TMemoFrame* GetMemoFrameByTag(int ATag) const;
  int MemoFrameVisibleCount() const;
  void ReArrangeMemoFrames();
  TMemoFrame* GetFrameForSplit(int ASourcePane);
  void SetMemoFocus(TMemoFrame* AFrame);
  void ShowFileName(const QString& AFileName);
  // ASender: the pane button that triggered the command (its tag is the pane), or
  // none for the focused pane.
  void actSplitEditorExecute(QObject* ASender);
  void actClosePaneExecute(QObject* ATarget);
  const TPaneLayout& PaneLayout() const { return FPaneLayout; }
  // A new, empty buffer in APane (none: the focused pane); when no pane shows, the
  // middle one is shown and takes it.
  void NewFile(TMemoFrame* APane);
  // False when the user cancelled the save question.
  bool CheckSaveFrame(TMemoFrame* AFrame);

  // ---- the close request (TCloseRequestHost) ---------------------------------------
  bool FormCloseQuery();
  bool CheckSaveFrame(int APane) override;
  int ModifiedWorkFilesCount() override;

  // ---- controls -------------------------------------------------------------------------
  QWidget* StatusBar1Fill;
  QLabel* lbCaretPos;
  QToolButton* btnStyleSetting;
  QLabel* lbStyleSetting;
  QLabel* lbEncoding;
  QLabel* lbCRLF;
  QProgressBar* ProgressBar1;
  QLabel* txtHexViewProgress;
  QToolButton* btnCCPlatform;
  QLabel* lblChangeCCPlatform;
  QLabel* lblCompile;
  QMenuBar* MainMenu1;
  QMenu* mnuFile;
  QMenu* mnuEdit;
  QMenu* mnuSearch;
  QMenu* mnuView;
  QMenu* mnuTheme;
  QMenu* mnuGoto;
  QMenu* mnuPreferences;
  QMenu* mnuHelp;
  QWidget* ZoomLayout;
  QSplitter* SideSplitter;  // side bar | panes; its handle is Splitter1
  QTabWidget* TabControl1;
  QWidget* TabItem1;
  QTreeWidget* TreeView1;
  TQorFMXMemo* GetTokenMemo;
  QWidget* TabItem2;
  QLineEdit* edFindInFiles;
  QToolButton* btnSearchInFiles;
  QToolButton* btnClearSearch;
  QToolButton* btnSearchRefresh;
  QToolButton* btnExpandAllSearch;
  QProgressBar* SearchProgressBar;
  QWidget* pnlSearchOption;
  QLineEdit* edFileNameMask;
  QLineEdit* edFoldersInclude;
  QLineEdit* edFoldersExclude;
  QLineEdit* edPathToRtl;
  QCheckBox* chkCaseSensitive;
  QTreeWidget* TreeView2;
  QSplitter* Layout2;  // the panes; its handles are Splitter2 and Splitter3
  TMemoFrame* MemoFrame1;
  TMemoFrame* MemoFrame2;
  TMemoFrame* MemoFrame3;
  QWidget* PluginsPanel;
  QWidget* rectAbout;
  QLabel* AboutLogo;
  QLabel* txtNameVer;
  QPlainTextEdit* Memo1;
  QToolButton* btnCloseAbout;
  QWidget* Panel1;  // tool strip, top to bottom:
  QToolButton* btnExplore;
  QToolButton* btnSave;
  QToolButton* btnCut;
  QToolButton* btnCopy;
  QToolButton* btnPaste;
  QToolButton* btnUndo;
  QToolButton* btnRedo;
  QToolButton* btnSwitchToSearch;
  QToolButton* btnOpenFile;
  QAction* actDarkTheme;
  QAction* actLightTheme;
  QAction* actShowAbout;
  QAction* actClosePane;
  QAction* actSplitEditor;
  // The ten language stylers, in component order.
  QList<TQorFMXMemoCustomStyler*> Stylers;

  // ---- fields ---------------------------------------------------------------------------
  bool FAddToWorkFiles = false;
  TQorFMXMemo* FSelectedMemo = nullptr;
  TMemoFrame* FSelectedFrame = nullptr;
  int32_t FThemeIndex = 2;
  QStringList FileHistory;  // visited files, compared ignoring case
  int32_t FCurrHistPos = 0;
  QString FActiveProjectDir;
  int32_t FNewFileCount = 0;
  bool FAutoSave = false;

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void closeEvent(QCloseEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  // Layout, in form order.
  void BuildStatusBar();
  void BuildMenu();
  void BuildSideBar();
  QWidget* BuildSearchTab();
  void BuildPanes();
  void BuildAbout();
  void BuildToolStrip();
  void BuildActions();
  void ApplyFormEditorSettings(TMemoFrame* AFrame);
  QToolButton* ToolButton(QWidget* AParent, const QString& AName, const QString& ACaption, int AImageTag);

  // Start-up and first show.
  void OnCreateEvent(const QStringList& AArguments);
  void FormShow();
  void AddHints(QWidget* ASender);
  void EmptyButtonsText();
  void DarkTheme();
  void LightTheme();
  void ApplyEditorTheme(bool ADark, uint32_t ATextColor, uint32_t AGutterColor);
  void PlaceAboutOverlay();

  // Settings glue: the window's state as settings values and back.
  TAppSettings CurrentSettings();
  void ApplySettings(const TAppSettings& ASettings);
  void ApplyPosition(const TAppSettings& ASettings);
  TQorFMXMemo* SettingsSourceMemo() const;

  // Panes.
  QList<TMemoFrame*> Frames() const;
  void SyncPaneVisibility();
  TMemoFrame* FrameOf(QObject* AControl) const;
  void MemoMouseUp(TMemoFrame* AFrame);
  void MemoKeyUp(TMemoFrame* AFrame);

  uint32_t FMemoGutterLightFontColor = 0xFF000000;
  uint32_t FMemoGutterDarkFontColor = 0xFFA9A9A9;
  QString FSearchPath;
  QString FRTLPath;
  TMemoSettings FMemoSettings;
  bool FSplitter1Visible = true;
  TPaneLayout FPaneLayout;
  std::unique_ptr<TUserDialogs> FDialogs;
  QVariantAnimation* FProgressAnimation = nullptr;
  QPixmap FBGLogo;  // the logo the about overlay tiles
  bool FShown = false;
  QString FStartupFile;  // the command-line file, for the open command
};

// The one main window of the program (null before it is built and after it is gone).
extern TfrmMain* frmMain;

}  // namespace iw
