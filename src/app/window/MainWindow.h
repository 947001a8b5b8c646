// The main window: tool strip, side bar, three editor panes, status bar and the
// about overlay, with its start-up, first show, close request and shutdown.
//
// The window is built in code in the order of its layout; every control carries
// the objectName the rest of the program knows it by. Start-up runs in the
// constructor (OnCreateEvent), the first show applies the theme and the caption,
// the close request writes the settings and asks every pane, and the destructor
// frees what start-up created, in reverse dependence.
//
// The window's other parts live in files of their own: documents, actions, panes,
// folders and search, go-to lists, options, plugins, the find bar and code
// completion (MainWindow*.cpp, CompletionGlue).
#pragma once

#include "app/settings/AppSettings.h"
#include "app/documents/CloseRequest.h"
#include "app/documents/DiskStamps.h"
#include "app/settings/MemoSettings.h"
#include "app/panes/PaneLayout.h"
#include "app/panes/PaneMirror.h"
#include "app/panes/PaneViewHost.h"
#include "app/folders/ProtoFilesTree.h"
#include "app/documents/ReloadPrompt.h"

#include <QList>
#include <QMainWindow>
#include <QFont>
#include <QKeySequence>
#include <QPixmap>
#include <QPoint>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVariantAnimation;
class TQorFMXMemo;
class TQorFMXMemoCustomStyler;
class TQorFMXMemoFindAndReplaceDialog;

namespace iw {

class TCompletionGlue;
class TLiveLockWait;
class THexPane;
class TMonitoring;
class TStatusProgress;
class TMemoFrame;
class TPlugins;
class TOptionsFrame;
class TTagImage;
class TWorkFilesTree;
class TUserDialogs;
struct TAppSettings;
struct TReplaceOutcome;
struct TTheme;
enum class TIconSet;
enum class TDialogAnswer;

class TfrmMain : public QMainWindow,
                 public TCloseRequestHost,
                 public TPaneViewHost,
                 public TReloadHost {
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
  TUserDialogs& Dialogs() override { return *FDialogs; }

  // ---- themes and captions ------------------------------------------------------
  // 1 light, 2 dark; any other index changes nothing.
  void SetTheme(int AIndex);
  void UpdateImages(TIconSet ASet);
  void ShowCaption();
  void ShowProjectName();
  void ShowCaretPos() override;
  void ShowAbout();
  void btnCloseAboutClick();
  // Busy while the status-bar progress bar shows; the open commands wait for it.
  bool IsBusy() const;

  // ---- settings -------------------------------------------------------------------
  void LoadSettings();
  QString SaveSettings() override;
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
  TMemoFrame* GetMemoFrameByTag(int ATag) const override;
  int MemoFrameVisibleCount() const;
  void ReArrangeMemoFrames() override;
  TMemoFrame* GetFrameForSplit(int ASourcePane) override;
  TMemoFrame* GetFrameBeside(int ASourcePane) override;
  void SetMemoFocus(TMemoFrame* AFrame) override;
  void ShowFileName(const QString& AFileName) override;
  // ASender: the pane button that triggered the command (its tag is the pane), or
  // none for the focused pane.
  void actSplitEditorExecute(QObject* ASender);
  // Lines compared and copied so far to keep panes on one document equal.
  const TMirrorCost& MirrorCost() const { return FMirrorCost; }
  void actClosePaneExecute(QObject* ATarget);
  const TPaneLayout& PaneLayout() const { return FPaneLayout; }
  // A new, empty buffer in APane (none: the focused pane); when no pane shows, the
  // middle one is shown and takes it.
  void NewFile(TMemoFrame* APane);
  // False when the user cancelled the save question.
  bool CheckSaveFrame(TMemoFrame* AFrame);

  // ---- the close request (TCloseRequestHost) ---------------------------------------
  bool FormCloseQuery();
  QString ChangedPaneDocument(int APane) override;
  bool SavePaneDocument(int APane) override;
  QStringList ModifiedWorkFileNames() override;
  bool SaveWorkFiles(const QStringList& AFileNames) override;
  int ModifiedWorkFilesCount();
  bool SaveModifiedWorkFiles();

  // ---- documents (MainWindowDocuments.cpp) ------------------------------------------
  // The file's folder becomes the active folder, then the file opens in the focused
  // pane. Throws EFileError for an empty name.
  void OpenFile(const QString& AFileName);
  void actOpenFileExecute();
  void actOpenFolderExecute();
  bool SelectFolder(const QString& ATitle, QString& AFolder);
  // Every open ends here: the view follows the file's type. ALine is 0-based (0:
  // none); AReadOnly makes the pane's editor read-only afterwards.
  void LoadFrameFromFile(const QString& AFileName, TMemoFrame* AFrame, int ALine = 0,
                         bool AReadOnly = false) override;
  void OpenTextFile(const QString& AFileName, TMemoFrame* AFrame, int ALine);
  void ShowImageFile(const QString& AFileName, TMemoFrame* AFrame);
  void GoToLine(int ALine);
  void actSaveFileExecute();
  void actSaveAsExecute();
  // Saves AFrame's text under a name from the save dialog; false when the dialog
  // was cancelled or the write failed.
  bool SaveFrameAs(TMemoFrame* AFrame);
  // Writes AFrame (none: the focused pane) to AFileName as given (the save dialog's
  // step has added the filter's extension where the filter gives one); false on
  // failure (reported).
  bool SaveFileAs(const QString& AFileName, TMemoFrame* AFrame = nullptr);
  void SaveAll();
  // The focused text pane as an HTML page; the document itself stays as it is.
  void actExportToHTMLExecute();
  bool SaveAsHtml(const QString& AFileName, const QString& ADefaultExtension);
  void actAutoSaveExecute();
  void AutosaveTimerTimer();
  // True when the pane shows a text document that a save may write: a text file or
  // a new buffer in the editor, not an image, archive or hex view.
  static bool ShowsText(const TMemoFrame* AFrame);
  // The close image of a working file.
  void CloseItemClick(const QString& AFileName);
  // The find bar and Replace (MainWindowFind.cpp).
  void ShowFindBar();
  void actCloseFindBarExecute(QObject* ASender);
  void ReplaceEdit();
  TWorkFilesTree* WorkFiles() const override { return FWorkFiles.get(); }

  // ---- hex and archive views (TPaneViewHost) ------------------------------------------
  bool ParkPaneDocument(TMemoFrame* AFrame) override;
  bool& AddToWorkFilesFlag() override { return FAddToWorkFiles; }
  void ShowLanguageLabel(const QString& AText) override;

  // ---- file-change watch and reload (TReloadHost) -------------------------------------
  void WorkFilesSetFileChanges(const QString& AFileName, bool AValue) override;
  void WorkFilesReloadStream(const QString& AFileName) override;
  void SetPaneStyler(TMemoFrame* AFrame, TQorFMXMemoCustomStyler* AStyler) override;
  std::optional<TDiskStamp> KnownDiskStamp(const QString& AFileName) const override;
  void SetDiskStamp(const QString& AFileName, const std::optional<TDiskStamp>& AStamp) override;
  // Reloads the pane (ASender) from its file; the reload question's Yes runs it.
  void actReloadFrameExecute(QObject* ASender);
  TMonitoring* Monitoring() const { return FMonitoring.get(); }
  const TDiskStamps& DiskStamps() const { return FDiskStamps; }
  // Code completion (CompletionGlue.h): parse timer, engine and editor handlers.
  TCompletionGlue* Completion() const { return FCompletion.get(); }

  // ---- go-to lists and file history (MainWindowGoTo.cpp) -----------------------------
  // APane none: the focused pane; without one these do nothing. AKind is one of
  // TMemoFrame's go-to kinds.
  void GoToListShow(int AKind, TMemoFrame* APane = nullptr);
  // ASender: the filter edit or the list, whichever took Enter or the double click.
  void GoToListExec(QObject* ASender, TMemoFrame* APane = nullptr);
  void GoToListUpDown(int AKey, TMemoFrame* APane = nullptr);
  void GoToListHide(TMemoFrame* APane = nullptr);
  void GoToListFileName(const QString& AFileName, TMemoFrame* APane = nullptr);
  // ALine is 1-based; the caret goes to the line's first column. A number outside
  // the pane's lines changes nothing (the panel refuses it before).
  void GoToListLineNumber(int ALine, TMemoFrame* APane = nullptr);
  void GoToListCommand(TMemoFrame* APane = nullptr);
  // Finds the routine's text in the focused editor from the caret.
  void GoToCode(const QString& ARoutine);
  // The visited files, kept to the first ten distinct names of the run.
  void AddToHistoryList(const QString& AFileName) override;
  void RemoveFromHistoryList(const QString& AFileName);
  void RemoveFromHistoryList(int AIndex);
  void MoveHistoryBackward();
  void MoveHistoryForward();
  void ShowHistoryFile();

  // ---- options overlay (MainWindowOptions.cpp) ---------------------------------------
  void actOptionsExecute();
  // OK: the overlay's values become the window's and reach the three editors.
  void SaveOptionsFrame();
  // Cancel: the overlay goes, nothing is taken over.
  void CloseOptionsFrame();

  // ---- folder tree and search in files (MainWindowFolders.cpp) -----------------------
  // Clicks on TreeView1 open the selected file node (not while IsBusy); a double
  // click also adds it to the working files.
  void TreeView1Click();
  void TreeView1DblClick();
  void OpenTreeItem(QTreeWidgetItem* AItem);
  // With "AutoOpenForm" on, the unit's form (or the form's unit) opens in a
  // neighbouring pane; the focus stays where it was.
  void OpenPairedFile(const QString& AFileName) override;
  QString GetPairedFile(const QString& AFileName);
  QString GetUnitForForm(const QString& AFileName);
  void actSearchInFilesExecute();
  void actSearchRefreshExecute();
  void actClearSearchExecute();
  void actExpandAllSearchExecute();
  void ShowSearchOptions(bool AShow);
  // Opens a result's file (at a matching line's line) and seeks the search text.
  void TreeView2Click();
  TProtoFilesTree* FoldersTree() const { return FFoldersTree.get(); }
  TProtoFilesTree* SearchTree() const { return FSearchTree.get(); }
  QAction* actSearchInFiles = nullptr;
  QAction* actSearchRefresh = nullptr;
  QAction* actClearSearch = nullptr;
  QAction* actExpandAllSearch = nullptr;
  QToolButton* lblSearchOptions = nullptr;  // the "..." that shows the search options

  // ---- actions and editing commands (MainWindowActions.cpp) --------------------------
  // The update rules of the actions. They run whenever what they read changes (an
  // editor's text, selection or undo list, a find box, a hex view, the focused pane
  // and what it shows, a save), so a command is ready the moment it can act; every
  // save question runs them too, so the changed flags are current when asked.
  void UpdateActions();
  void UndoEdit();
  void RedoEdit();
  void CutEdit();
  void CopyEdit();
  void PasteEdit();
  TQorFMXMemoCustomStyler* GetSyntaxStyler(const QString& AExtension) const;
  TQorFMXMemoCustomStyler* GetSyntaxStylerByName(const QString& AName) const;
  // A syntax-menu choice: the focused editor's styler and the status label.
  void SelectSyntax(TQorFMXMemoCustomStyler* AStyler, const QString& ALabel);
  // Zoom of the pane area by steps of 0.2 (Qt widgets cannot scale a subtree: the
  // fonts of the side bar and the panes are scaled).
  void Zoom(int ASteps);
  double ZoomScale() const { return FZoomScale; }
  void actToggleSideBarExecute();
  void ShowPluginsPanel(bool AShow);
  void actExploreExecute();
  void actSwitchToSearchExecute();
  void actHelpExecute();
  void HelpSearch(const QString& AWord);
  static const QString HelpUrl;
  static const QString HelpSearchUrl;

  // ---- plugins (MainWindowPlugins.cpp) -----------------------------------------------------
  // ASender: the plugin list view whose selection changed.
  void lvPluginsChange(QObject* ASender);
  void lvPluginsItemClick(QObject* ASender, QListWidgetItem* AItem);
  void lvPluginsDblClick();
  void AddPlugin();
  void EditPlugin();
  void ChoosePluginsFile();
  void RemovePlugin();
  // False when the list has no file; a write error is reported and gives false.
  bool SavePlugins();
  void PluginsNotify();
  void RefreshPluginLists();
  void FillPluginList(QListWidget* AList);
  void RunPlugin();
  // Another plugin list view (the options overlay's) kept in step with lvPlugins.
  void AddPluginListView(QListWidget* AList);
  TPlugins* Plugins() const { return FPlugins.get(); }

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
  QMenu* mnuExport;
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
  QListWidget* lvPlugins;
  QMenuBar* MenuBar1;  // the plugin panel's menu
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
  // Every command of the window, in component order; each carries its category
  // ("MainProgram", "Syntax") in the property "Category" and its hint in "Hint".
  QList<QAction*> ActionList1;
  QAction* actNewFile;
  QAction* actOpenFile;
  QAction* actOpenFolder;
  QAction* actSaveFile;
  QAction* actSaveAs;
  QAction* actExportToHTML;
  QAction* actSaveAll;
  QAction* actAutoSave;
  QAction* actQuit;
  QAction* actShowAbout;
  QAction* actHelp;
  QAction* actUndo;
  QAction* actRedo;
  QAction* actCut;
  QAction* actCopy;
  QAction* actPaste;
  QAction* actSelectAll;
  QAction* actSwitchToSearch;
  QAction* actFind;
  QAction* actFindText;
  QAction* actCloseFindBar;
  QAction* actReplace;
  TQorFMXMemoFindAndReplaceDialog* QorFMXMemoFindAndReplaceDialog1 = nullptr;
  QAction* actToggleFullscreen;
  QAction* actZoomIn;
  QAction* actZoomOut;
  QAction* actToggleSideBar;
  QAction* actTogglePluginBar;
  QAction* actExplore;
  QAction* actDarkTheme;
  QAction* actLightTheme;
  QAction* actSyntaxSelect;
  QAction* actClosePane;
  QAction* actSplitEditor;
  QAction* actAddPlugin;
  QAction* actEditPlugin;
  QAction* actLoadPlugin;
  QAction* actSavePlugin;
  QAction* actRemovePlugin;
  QAction* actPAS;
  QAction* actGoBack = nullptr;
  QAction* actGoForward = nullptr;
  QAction* actGotoLine = nullptr;
  QAction* actGotoFile = nullptr;
  QAction* actGotoCommand = nullptr;
  QAction* actGoToCode = nullptr;
  QAction* actOptions = nullptr;
  TOptionsFrame* FrameOptions = nullptr;  // the options overlay, hidden until Options
  QAction* actCPP;
  QAction* actReloadFrame = nullptr;  // hidden: never listed as a command
  QMenu* SyntaxSelectPopup;
  QTimer* AutosaveTimer;
  // The ten language stylers, in component order.
  QList<TQorFMXMemoCustomStyler*> Stylers;
  // The user's styler colours (filled from the stylers on first use); the stylers
  // show them made readable on the editors' background (ShowStylerColors).
  std::vector<TStylerColors>& StylerColors();

  // ---- fields ---------------------------------------------------------------------------
  bool FAddToWorkFiles = false;
  std::vector<TStylerColors> FStylerColors;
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
  QAction* AddAction(const QString& AName, const QString& AText, const QString& AHint = {},
                     const QKeySequence& AShortcut = {}, const QString& ACategory = QStringLiteral("MainProgram"));
  void AssignStandardKeys();
  void BuildSyntaxActions();
  void BuildSyntaxPopup();
  void BindToolStrip();
  void ConnectActions();
  bool SaveFrame(TMemoFrame* AFrame, const QString& AFileName);
  // Save of the pane's document under its own name (Save As where it has none that
  // may be written); AAsk false (autosave) opens no dialog. False when not written.
  bool SaveFrameInPlace(TMemoFrame* AFrame, bool AAsk);
  bool MayOverwrite(const QString& AFileName, bool AAsk);
  bool NeedsSaveAs(const QString& AFileName) const;
  bool IsReadOnlyDocument(const QString& AFileName) const;
  QString ProposedFolder(const QString& AFileName) const;
  QString SaveAsProposal(const QString& AFileName) const;
  bool RefusedAsPrivate(const QString& AFileName);
  TDialogAnswer MayReplace(const QString& AFileName, const QString& AOwnFile);
  bool AskSaveAsName(const QString& AFileName, QString& AChosen);
  void WriteFrame(TMemoFrame* AFrame, const QString& AFileName);
  // Tells the user when a save had to give AFileName another owner or group, or
  // could not keep its set-user-ID or set-group-ID bit.
  void TellOwnerChange(const QString& AFileName, const TReplaceOutcome& AOutcome);
  bool SaveWorkFile(const QString& AFileName);
  void DocumentSaved(TMemoFrame* AFrame);
  bool ReplacePaneDocument(TMemoFrame* AFrame);
  void ParkOrDrop(TMemoFrame* AFrame);
  bool ParkOrDropShown(TMemoFrame* AFrame);
  void ShowTextView(TMemoFrame* AFrame);
  void MoveWatch(TMemoFrame* AFrame, const QString& AOldName);
  // Ends the watch and drops the disk stamp of a name no pane shows and no working
  // file holds.
  void ForgetUnlessOpen(const QString& AFileName);
  void ShowDocumentFormat(TMemoFrame* AFrame);
  void ApplyZoom();
  bool EditCommand(const char* APrefix, const std::function<void(TQorFMXMemo*)>& ACommand);
  void BuildFindActions();
  void WireFindBars();  // the panes' find-bar buttons and boxes
  void UpdateFindActions();
  // The focused pane's hex view when it shows one, else nullptr.
  THexPane* ShownHexPane() const;
  // Looks for the find bar's text in the focused pane's hex view; says when not found.
  void FindInHexPane(THexPane* APane, const QString& AText);
  void ApplyFormEditorSettings(TMemoFrame* AFrame);
  QToolButton* ToolButton(QWidget* AParent, const QString& AName, const QString& ACaption, int AImageTag);

  // Plugins.
  void BuildPluginsPanel();
  void BuildPluginActions();
  void StartPlugins();
  // The close: the list is written, or kept beside its file and the user told
  // where; false when it could be neither and the user keeps the window.
  bool KeepPluginsAtClose();
  void FinishPlugins();
  // A save of AFileName that waits for another instance's with the window live,
  // the status bar saying so.
  TLiveLockWait LiveLockWait(const QString& AFileName);
  // Go-to lists and the options overlay.
  void BuildGoToActions();
  void AddGoToMenus();
  void WireGoToPanels();
  TMemoFrame* GoToPane(TMemoFrame* APane) const;
  QStringList GoToFilesList() const;
  void UpdateHistoryActions();
  void BuildOptionsFrame();

  // Start-up and first show.
  void OnCreateEvent(const QStringList& AArguments);
  void FormShow();
  void AddHints(QWidget* ASender);
  void EmptyButtonsText();
  void DarkTheme();
  void LightTheme();
  void ApplyTheme(const TTheme& ATheme, uint32_t AGutterColor);
  void ApplyEditorTheme(bool ADark, uint32_t ATextColor, uint32_t AGutterColor);
  void PlaceAboutOverlay();

  // Settings glue: the window's state as settings values and back.
  TAppSettings CurrentSettings();
  void ApplySettings(const TAppSettings& ASettings);
  void ShowStylerColors();
  void ApplyPosition(const TAppSettings& ASettings);
  TQorFMXMemo* SettingsSourceMemo() const;

  // Folder tree and search in files.
  void CreateFolderTree();
  void CreateSearchTree();
  void PrepareSearchBox();
  std::unique_ptr<TProtoFilesTree> FFoldersTree;
  std::unique_ptr<TProtoFilesTree> FSearchTree;

  // Panes.
  QList<TMemoFrame*> Frames() const;
  void SyncPaneVisibility();
  TMemoFrame* FrameOf(QObject* AControl) const;
  void MemoMouseUp(TMemoFrame* AFrame);
  void MemoKeyUp(TMemoFrame* AFrame);
  // The caret label follows AMemo's caret (its moves and its edits) whenever it
  // is the focused editor's, before the handlers AMemo had; the commands' enabled
  // states follow its text, selection and undo list, after them.
  void FollowEditor(TQorFMXMemo* AMemo);
  // The status bar's caret, language, encoding and line-break labels for what the
  // focused pane shows; the keys go to that pane (GiveKeysToPane).
  void ShowPaneStatus(TMemoFrame* AFrame);
  // The keyboard focus into AFrame's shown view, when it is in another pane, in
  // a view that hid, or nowhere.
  void GiveKeysToPane(TMemoFrame* AFrame);

  // Panes that show one file hold one text: an edit in one is copied at once into
  // the others, with the modified state (MainWindowPanes.cpp). Document switches
  // that empty or refill a pane pause the copying.
  class TMirrorPause {
   public:
    explicit TMirrorPause(int& ACount) : FCount(ACount) { ++FCount; }
    ~TMirrorPause() { --FCount; }
    TMirrorPause(const TMirrorPause&) = delete;
    TMirrorPause& operator=(const TMirrorPause&) = delete;

   private:
    int& FCount;
  };
  // The visible text panes showing AFileName, AExcept left out.
  QList<TMemoFrame*> PanesShowing(const QString& AFileName, const TMemoFrame* AExcept) const;
  void MemoTextChanged(TMemoFrame* AFrame);
  // ATarget takes ASource's lines, format, changed state and undo history; its
  // caret stays where the text allows.
  void CopyPaneText(TMemoFrame* ASource, TMemoFrame* ATarget);
  // CopyPaneText into every other pane showing AFrame's document.
  void MirrorPaneText(TMemoFrame* AFrame);
  // The changed state of AFrame's document, in every pane that shows it.
  void SetDocumentChanged(TMemoFrame* AFrame, bool AValue);
  // A blank, unchanged new buffer no other pane shows: replacing it drops its entry.
  bool IsDroppableBuffer(TMemoFrame* AFrame) const;
  // The language of a document shown again, by one rule for every way it comes back
  // (another pane, its parked text, a reload, the file itself): the styler of a
  // pane showing it (AExcept left out), else the one its working file kept, else
  // its extension's.
  TQorFMXMemoCustomStyler* DocumentStyler(const QString& AFileName, const TMemoFrame* AExcept) const;
  int FMirrorPause = 0;
  TMirrorCost FMirrorCost;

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
  std::unique_ptr<TWorkFilesTree> FWorkFiles;
  int FSaveFilterIndex = 1;  // the save dialog's filter, kept between runs of it
  TDiskStamps FDiskStamps;  // each document's file as last read or written
  // Documents opened read-only (archive entries, whose copies live in the
  // program's private folder): every pane shows them read-only, and they are
  // written only through Save As, elsewhere.
  QStringList FReadOnlyDocuments;
  double FZoomScale = 1.0;
  QFont FZoomBaseFont;       // the pane area's font at scale 1
  QList<QFont> FZoomMemoFonts;  // every editor's font at scale 1
  TStatusProgress* FStatusProgress = nullptr;  // owned by the window
  std::unique_ptr<TReloadPrompt> FReloadPrompt;
  std::unique_ptr<TMonitoring> FMonitoring;
  std::unique_ptr<TPlugins> FPlugins;
  QList<QListWidget*> FPluginLists;  // lvPlugins first
  bool FPluginsKept = false;  // the close wrote the list or kept it beside its file
  // A save waits for another instance's turn (LiveLockWait); a close asked for
  // meanwhile comes once the wait ends. FClosing: the close request is running;
  // while it waits, the window takes no keys or clicks (eventFilter).
  bool FLockWaiting = false;
  bool FCloseAfterWait = false;
  bool FClosing = false;
  std::unique_ptr<TCompletionGlue> FCompletion;  // freed last: its engine writes the unit cache
};

// The one main window of the program (null before it is built and after it is gone).
extern TfrmMain* frmMain;

}  // namespace iw
