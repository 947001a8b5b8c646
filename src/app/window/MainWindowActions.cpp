// The main window's action list, main menu, tool-strip bindings, syntax menu,
// editing commands, zoom, side-bar toggles and help; see MainWindow.h.
#include "app/common/Application.h"
#include "app/documents/DocumentFilters.h"
#include "app/window/MainWindow.h"
#include "app/completion/CompletionGlue.h"
#include "app/panes/MemoFrame.h"
#include "app/common/UserDialogs.h"
#include "app/views/HexPane.h"
#include "editor/CustomStyler.h"
#include "editor/QorFMXMemo.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <exception>

namespace iw {

namespace {

// Autosave timer interval in milliseconds, so 60000 is one tick a minute; each tick runs
// AutosaveTimerTimer.
constexpr int AutosaveInterval = 60000;


}  // namespace

const QString TfrmMain::HelpUrl = QStringLiteral("https://www.freepascal.org/docs-html/current/");
// A query prefix with no search words: HelpSearch appends the percent-encoded word, so "for each"
// is added as "for%20each".
const QString TfrmMain::HelpSearchUrl =
    QStringLiteral("https://duckduckgo.com/?q=site%3Afreepascal.org%2Fdocs-html+");

// ---- the action list ---------------------------------------------------------------------

QAction* TfrmMain::AddAction(const QString& AName, const QString& AText, const QString& AHint,
                             const QKeySequence& AShortcut, const QString& ACategory) {
  // Parented to the window, which owns and frees every action built here.
  auto* action = new QAction(AText, this);
  action->setObjectName(AName);
  action->setProperty("Category", ACategory);
  // Category and Hint are stored even when empty, so code that reads these properties from
  // ActionList1 finds both on every action.
  action->setProperty("Hint", AHint);
  if (!AHint.isEmpty()) {
    action->setToolTip(AHint);
    action->setStatusTip(AHint);
  }
  // An empty sequence leaves the action with no key; AssignStandardKeys later replaces the keys of
  // the file and editing commands.
  if (!AShortcut.isEmpty()) action->setShortcut(AShortcut);
  addAction(action);  // shortcuts work whether or not a menu shows the action
  // ActionList1 keeps creation order, so the order of the calls in BuildActions is the order of
  // the list.
  ActionList1 << action;
  return action;
}

// Creation order matters: BuildSyntaxPopup needs actPAS and actCPP from BuildSyntaxActions,
// AssignStandardKeys and ConnectActions need every action set, and BuildMenu adds these actions by
// pointer, so it must run after this.
void TfrmMain::BuildActions() {
  actNewFile = AddAction(QStringLiteral("actNewFile"), QStringLiteral("New File"));
  actOpenFile = AddAction(QStringLiteral("actOpenFile"), QStringLiteral("Open File"), QStringLiteral("Open file"));
  actOpenFolder =
      AddAction(QStringLiteral("actOpenFolder"), QStringLiteral("Open Folder"), QStringLiteral("Open folder"));
  actSaveFile = AddAction(QStringLiteral("actSaveFile"), QStringLiteral("Save"), QStringLiteral("Save file"));
  actSaveAs = AddAction(QStringLiteral("actSaveAs"), QStringLiteral("Save As..."));
  actExportToHTML = AddAction(QStringLiteral("actExportToHTML"), QStringLiteral("Export to HTML"));
  actSaveAll = AddAction(QStringLiteral("actSaveAll"), QStringLiteral("Save All"));
  actAutoSave = AddAction(QStringLiteral("actAutoSave"), QStringLiteral("Auto Save"), QStringLiteral("Auto save"));
  actAutoSave->setCheckable(true);
  actQuit = AddAction(QStringLiteral("actQuit"), QStringLiteral("Quit"));
  actShowAbout = AddAction(QStringLiteral("actShowAbout"), QStringLiteral("About"));
  actHelp = AddAction(QStringLiteral("actHelp"), QStringLiteral("Help"), {}, QKeySequence(QStringLiteral("Ctrl+H")));
  actUndo = AddAction(QStringLiteral("actUndo"), QStringLiteral("Undo"));
  actRedo = AddAction(QStringLiteral("actRedo"), QStringLiteral("Redo"));
  actCut = AddAction(QStringLiteral("actCut"), QStringLiteral("Cut"));
  actCopy = AddAction(QStringLiteral("actCopy"), QStringLiteral("Copy"));
  actPaste = AddAction(QStringLiteral("actPaste"), QStringLiteral("Paste"));
  // The editor's own select-all action; it follows the focused editor.
  actSelectAll = new TQorFMXMemoSelectAll(this);
  actSelectAll->setObjectName(QStringLiteral("actSelectAll"));
  actSelectAll->setText(QStringLiteral("Select All"));
  actSelectAll->setProperty("Category", QStringLiteral("MainProgram"));
  actSelectAll->setProperty("Hint", QString());
  addAction(actSelectAll);
  ActionList1 << actSelectAll;
  actSwitchToSearch = AddAction(QStringLiteral("actSwitchToSearch"), QStringLiteral("Search in files"));
  actToggleFullscreen = AddAction(QStringLiteral("actToggleFullscreen"), QStringLiteral("Toggle Fullscreen"), {},
                                  QKeySequence(Qt::Key_F11));
  actZoomIn = AddAction(QStringLiteral("actZoomIn"), QStringLiteral("Zoom In"), QStringLiteral("Zoom in"));
  actZoomOut = AddAction(QStringLiteral("actZoomOut"), QStringLiteral("Zoom Out"));
  actToggleSideBar = AddAction(QStringLiteral("actToggleSideBar"), QStringLiteral("Toggle Side Bar"));
  actTogglePluginBar = AddAction(QStringLiteral("actTogglePluginBar"), QStringLiteral("Toggle Plugin Bar"));
  actExplore = AddAction(QStringLiteral("actExplore"), QStringLiteral("Explore"));
  actDarkTheme = AddAction(QStringLiteral("actDarkTheme"), QStringLiteral("Dark Theme"));
  actLightTheme = AddAction(QStringLiteral("actLightTheme"), QStringLiteral("Light Theme"));
  actSyntaxSelect = AddAction(QStringLiteral("actSyntaxSelect"), QStringLiteral("Syntax select"));
  actClosePane = AddAction(QStringLiteral("actClosePane"), QStringLiteral("X"), QStringLiteral("Close pane"));
  actSplitEditor = AddAction(QStringLiteral("actSplitEditor"), QStringLiteral("Split Editor"));
  BuildFindActions();
  BuildPluginActions();
  actReloadFrame = AddAction(QStringLiteral("actReloadFrame"), QStringLiteral("Reload Frame"));
  // Hidden, so no menu shows it; the shortcut-free action is only triggered from code.
  actReloadFrame->setVisible(false);
  // FSelectedFrame is read when the action fires, not when it is built, so the reload applies to
  // whichever pane is focused then.
  connect(actReloadFrame, &QAction::triggered, this, [this] { actReloadFrameExecute(FSelectedFrame); });
  BuildGoToActions();
  BuildSyntaxActions();
  BuildSyntaxPopup();
  AssignStandardKeys();
  ConnectActions();

  // Only the interval is set here; the timer does not start in this method.
  AutosaveTimer = new QTimer(this);
  AutosaveTimer->setObjectName(QStringLiteral("AutosaveTimer"));
  AutosaveTimer->setInterval(AutosaveInterval);
  connect(AutosaveTimer, &QTimer::timeout, this, [this] { AutosaveTimerTimer(); });
  // An application-wide filter: eventFilter sees the events of every object, not just this
  // window's.
  qApp->installEventFilter(this);  // modal boxes closing, mouse and key releases in the panes
}

// The platform's keys for the file commands, and the editor control's own keys for
// the editing commands, so the menus show them. The editor takes its keys itself
// when it has the focus (its shortcut override), so these run only elsewhere: in a
// read-only editor, or with the focus on a button or the side bar. Ctrl+Shift+Z is
// not an editor key; it reaches Redo here.
void TfrmMain::AssignStandardKeys() {
  // Some platform themes leave Save As and Quit without a key: the usual ones then.
  const auto standard = [](QAction* AAction, QKeySequence::StandardKey AKey, const char* AFallback) {
    // keyBindings gives an empty list when the platform theme defines no key; for example, with no
    // Save As binding the action gets Ctrl+Shift+S.
    const QList<QKeySequence> keys = QKeySequence::keyBindings(AKey);
    // setShortcuts replaces any key AddAction set; the first sequence is the one menus display.
    AAction->setShortcuts(keys.isEmpty() ? QList<QKeySequence>{QKeySequence(QString::fromLatin1(AFallback))} : keys);
  };
  standard(actNewFile, QKeySequence::New, "Ctrl+N");
  standard(actOpenFile, QKeySequence::Open, "Ctrl+O");
  standard(actSaveFile, QKeySequence::Save, "Ctrl+S");
  standard(actSaveAs, QKeySequence::SaveAs, "Ctrl+Shift+S");
  standard(actQuit, QKeySequence::Quit, "Ctrl+Q");
  // Turns Latin-1 key texts into a list of sequences for setShortcuts.
  const auto keys = [](std::initializer_list<const char*> ATexts) {
    QList<QKeySequence> list;
    for (const char* text : ATexts) list << QKeySequence(QString::fromLatin1(text));
    return list;
  };
  actUndo->setShortcuts(keys({"Ctrl+Z", "Alt+Backspace"}));
  actRedo->setShortcuts(keys({"Ctrl+Y", "Ctrl+Shift+Z", "Alt+Shift+Backspace"}));
  actCut->setShortcuts(keys({"Ctrl+X"}));
  actCopy->setShortcuts(keys({"Ctrl+C", "Ctrl+Insert"}));
  actPaste->setShortcuts(keys({"Ctrl+V", "Shift+Insert"}));
  actSelectAll->setShortcuts(keys({"Ctrl+A"}));
}

void TfrmMain::BuildSyntaxActions() {
  const QString syntax = QStringLiteral("Syntax");
  // The "Syntax" category separates these from the "MainProgram" commands in ActionList1.
  actPAS = AddAction(QStringLiteral("actPAS"), QStringLiteral("Pascal Syntax"), {}, {}, syntax);
  actCPP = AddAction(QStringLiteral("actCPP"), QStringLiteral("C++ Syntax"), {}, {}, syntax);
  // These carry no command: running one does nothing.
  const char* const idle[][2] = {{"actXML", "XML Syntax"},       {"actHTML", "Web Syntax"},
                                 {"actJava", "Java Syntax"},     {"actCSharp", "C# Syntax"},
                                 {"actJS", "JavaScript Syntax"}, {"actVB", "Visual Basix Syntax"},
                                 {"actCSS", "CSS Syntax"},       {"actSQL", "SQL Syntax"},
                                 {"actPlain", "Plain Text"}};
  // These nine actions are kept in no field; ActionList1 and their objectNames are the only way to
  // reach them.
  for (const auto& row : idle) AddAction(QString::fromLatin1(row[0]), QString::fromLatin1(row[1]), {}, {}, syntax);
}

void TfrmMain::BuildSyntaxPopup() {
  // The popup is parented to the window; actSyntaxSelect shows it.
  SyntaxSelectPopup = new QMenu(this);
  SyntaxSelectPopup->setObjectName(QStringLiteral("SyntaxSelectPopup"));
  const struct {
    const char* Item;
    const char* Text;  // null: the action's caption
    const char* Styler;
    const char* Label;
  } rows[] = {
      {"PascalSynMI", nullptr, "QorFMXMemoPascalStyler1", "Pascal"},
      {"CSharpSynMI", "CSharp syntax", "QorFMXMemoCSharpStyler1", "C#"},
      {"CPPSynMI", nullptr, "QorFMXMemoCPPStyler", "C++"},
      {"VBSynMI", "Visual Basic syntax", "QorFMXMemoBasicStyler1", "Basic"},
      {"JavaSynMI", "Java syntax", "QorFMXMemoJavaStyler", "Java"},
      {"JSSynMI", "JavaScript syntax", "QorFMXMemoJavaScriptStyler1", "JavaScript"},
      {"HTMLSynMI", "Web syntax", "QorFMXMemoWebStyler1", "Web"},
      {"SQLSynMI", "SQL script syntax", "QorFMXMemoSQLStyler1", "SQL"},
      {"PlainSynMI", "Plain Text", nullptr, "Plain Text"},
      {"CSSSynMI", "CSS syntax", "QorFMXMemoCSSStyler1", "CSS"},
      {"XMLSynMI", "Xml syntax", "QorFMXMemoXMLStyler1", "XML"},
  };
  // Each row becomes one popup item; a row whose styler name matches nothing in Stylers, or has
  // none (Plain Text), selects a null styler.
  for (const auto& row : rows) {
    TQorFMXMemoCustomStyler* styler = nullptr;
    // No break: if two stylers had the same objectName, the last one would win.
    for (TQorFMXMemoCustomStyler* candidate : Stylers) {
      if (row.Styler && candidate->objectName() == QLatin1String(row.Styler)) styler = candidate;
    }
    const QString label = QString::fromLatin1(row.Label);
    // The styler and label are captured when the popup is built, so Stylers must already be
    // filled; later changes to Stylers do not reach these items.
    auto select = [this, styler, label] { SelectSyntax(styler, label); };
    QAction* item = nullptr;
    if (!row.Text) {
      // The Pascal and C++ items are their actions.
      item = QLatin1String(row.Item) == QLatin1String("PascalSynMI") ? actPAS : actCPP;
      SyntaxSelectPopup->addAction(item);
      // Because the selection is wired to actPAS and actCPP themselves, triggering them from
      // anywhere selects the syntax; ConnectActions adds nothing for them.
      connect(item, &QAction::triggered, this, select);
    } else {
      // Items created here belong to the popup and are not in ActionList1.
      item = SyntaxSelectPopup->addAction(QString::fromLatin1(row.Text));
      item->setObjectName(QString::fromLatin1(row.Item));
      connect(item, &QAction::triggered, this, select);
    }
  }
}

void TfrmMain::ConnectActions() {
  // The window is the context of every connection, so the lambdas stop firing once it is
  // destroyed.
  auto on = [this](QAction* AAction, auto ACall) { connect(AAction, &QAction::triggered, this, ACall); };
  on(actNewFile, [this] { NewFile(nullptr); });
  on(actOpenFile, [this] { actOpenFileExecute(); });
  on(actOpenFolder, [this] { actOpenFolderExecute(); });
  on(actSaveFile, [this] { actSaveFileExecute(); });
  on(actSaveAs, [this] { actSaveAsExecute(); });
  on(actExportToHTML, [this] { actExportToHTMLExecute(); });
  on(actSaveAll, [this] { SaveAll(); });
  on(actAutoSave, [this] { actAutoSaveExecute(); });
  // close() passes through closeEvent, so the close request can still keep the window open.
  on(actQuit, [this] { close(); });
  on(actShowAbout, [this] { ShowAbout(); });
  on(actHelp, [this] { actHelpExecute(); });
  on(actUndo, [this] { UndoEdit(); });
  on(actRedo, [this] { RedoEdit(); });
  on(actCut, [this] { CutEdit(); });
  on(actCopy, [this] { CopyEdit(); });
  on(actPaste, [this] { PasteEdit(); });
  // The editor's select-all runs on its own; a hex view has its own.
  on(actSelectAll, [this] {
    if (THexPane* hex = ShownHexPane()) hex->SelectAll();
  });
  on(actSwitchToSearch, [this] { actSwitchToSearchExecute(); });
  // XOR flips only the full-screen bit, so a maximised state survives toggling in and out.
  on(actToggleFullscreen, [this] { setWindowState(windowState() ^ Qt::WindowFullScreen); });
  on(actZoomIn, [this] { Zoom(1); });
  on(actZoomOut, [this] { Zoom(-1); });
  on(actToggleSideBar, [this] { actToggleSideBarExecute(); });
  // The panel's hidden state decides: hidden shows it, shown hides it.
  on(actTogglePluginBar, [this] { ShowPluginsPanel(PluginsPanel->isHidden()); });
  on(actExplore, [this] { actExploreExecute(); });
  on(actDarkTheme, [this] { DarkTheme(); });
  on(actLightTheme, [this] { LightTheme(); });
  // Opens at the mouse pointer, even when the command came from the keyboard.
  on(actSyntaxSelect, [this] { SyntaxSelectPopup->popup(QCursor::pos()); });
  on(actClosePane, [this] { actClosePaneExecute(nullptr); });
  on(actSplitEditor, [this] { actSplitEditorExecute(nullptr); });
}

void TfrmMain::BuildMenu() {
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  // setMenuBar hands the bar to the window, which replaces any earlier one.
  setMenuBar(MainMenu1);
  mnuFile = MainMenu1->addMenu(QStringLiteral("File"));
  mnuFile->addAction(actNewFile);
  mnuFile->addSeparator();
  mnuFile->addActions({actOpenFile, actOpenFolder});
  mnuFile->addSeparator();
  mnuFile->addActions({actSaveFile, actSaveAs});
  mnuExport = mnuFile->addMenu(QStringLiteral("Export..."));
  mnuExport->addAction(actExportToHTML);
  mnuFile->addAction(actSaveAll);
  mnuFile->addSeparator();
  mnuFile->addAction(actAutoSave);
  mnuFile->addSeparator();
  mnuFile->addAction(actQuit);
  mnuEdit = MainMenu1->addMenu(QStringLiteral("Edit"));
  mnuEdit->addActions({actUndo, actRedo});
  mnuEdit->addSeparator();
  mnuEdit->addActions({actCut, actCopy, actPaste, actSelectAll});
  mnuSearch = MainMenu1->addMenu(QStringLiteral("Search"));
  mnuSearch->addAction(actFind);
  mnuSearch->addAction(actSwitchToSearch);
  mnuSearch->addAction(actReplace);
  mnuView = MainMenu1->addMenu(QStringLiteral("View"));
  mnuView->addAction(actToggleFullscreen);
  mnuView->addSeparator();
  mnuView->addActions({actZoomIn, actZoomOut});
  mnuView->addSeparator();
  mnuView->addActions({actToggleSideBar, actTogglePluginBar});
  mnuView->addSeparator();
  mnuTheme = mnuView->addMenu(QStringLiteral("Theme"));
  mnuTheme->addAction(actDarkTheme);
  mnuTheme->addAction(actLightTheme);
  mnuGoto = MainMenu1->addMenu(QStringLiteral("Goto"));
  // mnuGoto must exist before AddGoToMenus fills it.
  AddGoToMenus();
  mnuPreferences = MainMenu1->addMenu(QStringLiteral("Preferences"));
  mnuPreferences->addAction(actSyntaxSelect);
  mnuPreferences->addAction(actOptions);
  // The ampersand makes H the menu's mnemonic.
  mnuHelp = MainMenu1->addMenu(QStringLiteral("&Help"));
  mnuHelp->addActions({actHelp, actShowAbout});
}

// The buttons run their actions on click; their icons stay their own.
void TfrmMain::BindToolStrip() {
  const std::pair<QToolButton*, QAction*> bindings[] = {
      {btnExplore, actExplore}, {btnSave, actSaveFile}, {btnCut, actCut},
      {btnCopy, actCopy},       {btnPaste, actPaste},   {btnUndo, actUndo},
      {btnRedo, actRedo},       {btnSwitchToSearch, actSwitchToSearch}, {btnOpenFile, actOpenFile}};
  for (const auto& [button, action] : bindings) {
    // A click fires the action, so the button and the menu item run the same code.
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    // enabledChanged fires only on a change, so the current state is copied once below.
    connect(action, &QAction::enabledChanged, button, &QToolButton::setEnabled);
    button->setEnabled(action->isEnabled());
  }
}

// ---- update rules ------------------------------------------------------------------------

void TfrmMain::UpdateActions() {
  // An editor command marks its editor modified; that is a change of the pane's
  // document, focused or not.
  for (TMemoFrame* frame : Frames()) {
    // Only visible panes showing text count; the flag is set here but never cleared, so a saved
    // pane needs another step to reset it.
    if (FPaneLayout.PaneVisible(frame->Tag()) && ShowsText(frame) && frame->QorFMXMemo1->Modified()) {
      frame->FMemoChanged = true;
    }
  }
  // The find actions are updated before the early return, so they stay current even with no
  // focused editor.
  UpdateFindActions();
  // Without a focused pane and editor the remaining actions keep their previous states.
  if (!FSelectedFrame || !FSelectedMemo) return;
  if (const THexPane* hex = ShownHexPane()) {
    // Read-only rows: copied and selected, never changed.
    for (QAction* action : {actUndo, actRedo, actSaveFile, actSaveAs, actCut, actPaste}) action->setEnabled(false);
    actCopy->setEnabled(hex->HasSelection());
    // Detached so select-all does not act on a hidden editor behind the hex view.
    static_cast<TQorFMXMemoSelectAll*>(actSelectAll)->SetMemo(nullptr);
    actSelectAll->setEnabled(hex->RowCount() > 0);
    return;
  }
  actPaste->setEnabled(true);
  TQorFMXMemo* memo = FSelectedMemo;
  const bool canUndo = memo->CanUndo();
  actUndo->setEnabled(canUndo);
  // An editor with undo steps counts as changed even if Modified() is false, which keeps Save
  // enabled.
  if (canUndo) FSelectedFrame->FMemoChanged = true;
  actRedo->setEnabled(memo->CanRedo());
  const bool changed = FSelectedFrame->FMemoChanged || memo->Modified();
  actSaveFile->setEnabled(changed);
  // Any text document can be written under another name, changed or not: an
  // archive entry, read-only, has no other way to be kept.
  actSaveAs->setEnabled(ShowsText(FSelectedFrame));
  // Cut needs a selection and a writable editor; copy needs only the selection.
  actCut->setEnabled(!memo->SelectionEmpty() && !memo->ReadOnly());
  actCopy->setEnabled(!memo->SelectionEmpty());
  // Its own rule would copy the whole text on every pass; a line count says the same.
  static_cast<TQorFMXMemoSelectAll*>(actSelectAll)->SetMemo(memo);
  // An editor with no lines disables Select All.
  actSelectAll->setEnabled(memo->Lines().Count() > 0);
}

// ---- editing commands ------------------------------------------------------------------------

bool TfrmMain::EditCommand(const char* APrefix, const std::function<void(TQorFMXMemo*)>& ACommand) {
  // A hidden editor (an image or archive pane) takes no edits.
  if (!FSelectedMemo || FSelectedMemo->isHidden()) return false;
  // Any exception from the command becomes a message built from APrefix by CurrentErrorText; the
  // caller gets false and the exception goes no further.
  try {
    ACommand(FSelectedMemo);
    return true;
  } catch (...) {
    FDialogs->ShowMessage(CurrentErrorText(APrefix));
    return false;
  }
}

void TfrmMain::UndoEdit() {
  // The result is ignored: a failure has already been shown to the user.
  EditCommand("Error: Undo edit: ", [](TQorFMXMemo* AMemo) { AMemo->Undo(); });
}

void TfrmMain::RedoEdit() {
  EditCommand("Error: Redo edit: ", [](TQorFMXMemo* AMemo) { AMemo->Redo(); });
}

void TfrmMain::CutEdit() {
  EditCommand("Error: Cut edit: ", [](TQorFMXMemo* AMemo) { AMemo->CutToClipboard(); });
}

void TfrmMain::CopyEdit() {
  // A shown hex view takes the copy instead of the hidden editor; with no selection nothing is
  // copied and nothing is said.
  if (THexPane* hex = ShownHexPane()) {
    QString error;
    // CopyToClipboard fills error on failure, and only then is the text shown.
    if (hex->HasSelection() && !hex->CopyToClipboard(error)) FDialogs->ShowMessage(error);
    return;
  }
  EditCommand("Error: Copy edit: ", [](TQorFMXMemo* AMemo) { AMemo->CopyToClipboard(); });
}

void TfrmMain::PasteEdit() {
  EditCommand("Error: Paste edit: ", [](TQorFMXMemo* AMemo) { AMemo->PasteFromClipboard(); });
}

// ---- stylers ------------------------------------------------------------------------------------

TQorFMXMemoCustomStyler* TfrmMain::GetSyntaxStyler(const QString& AExtension) const {
  // The iw:: qualification reaches the namespace function; unqualified, name lookup would stop at
  // this member.
  return iw::GetSyntaxStyler(Stylers, AExtension);
}

TQorFMXMemoCustomStyler* TfrmMain::GetSyntaxStylerByName(const QString& AName) const {
  return iw::GetSyntaxStylerByName(Stylers, AName);
}

void TfrmMain::SelectSyntax(TQorFMXMemoCustomStyler* AStyler, const QString& ALabel) {
  // With no focused editor the label is not changed either.
  if (!FSelectedMemo) return;
  FSelectedMemo->SetSyntaxStyles(AStyler);
  // The label is set before ShowParseStatusOf and SetSourcePath run, because the glue reads it.
  lbStyleSetting->setText(ALabel);
  if (FCompletion) FCompletion->ShowParseStatusOf(FSelectedFrame);  // of Pascal text only
  // Repaints the visible area so the new styles show at once.
  FSelectedMemo->viewport()->update();
  // "Pascal" switches code completion on for the pane (the glue reads the label).
  if (FCompletion && FSelectedFrame && ALabel == QStringLiteral("Pascal")) {
    // The source path is the text of the pane's file-path label.
    FCompletion->SetSourcePath(FSelectedFrame->lbFilePath->text());
  }
}

// ---- view ---------------------------------------------------------------------------------------

void TfrmMain::Zoom(int ASteps) {
  // On the first zoom the fonts at scale 1 are recorded; later zooms always scale from these, so
  // steps in and out do not compound rounding.
  if (FZoomMemoFonts.isEmpty()) {
    FZoomBaseFont = ZoomLayout->font();
    // Recorded in Frames() order; ApplyZoom matches fonts to panes by index, so Frames() must keep
    // that order.
    for (TMemoFrame* frame : Frames()) FZoomMemoFonts << frame->QorFMXMemo1->Font();
  }
  // The new scale comes from the current one and the step count; ApplyZoom then rescales every
  // font from its base.
  FZoomScale = ZoomedScale(FZoomScale, ASteps);
  ApplyZoom();
}

void TfrmMain::ApplyZoom() {
  auto scaled = [this](QFont AFont) {
    // A font sized in pixels reports a point size of -1, so it goes to the pixel branch.
    if (AFont.pointSizeF() > 0) {
      AFont.setPointSizeF(AFont.pointSizeF() * FZoomScale);
    } else {
      // Example: 13 px at scale 1.2 gives 15.6, rounded to 16 px; qMax keeps at least 1 px.
      AFont.setPixelSize(qMax(1, qRound(AFont.pixelSize() * FZoomScale)));
    }
    return AFont;
  };
  ZoomLayout->setFont(scaled(FZoomBaseFont));
  const QList<TMemoFrame*> frames = Frames();
  // Bounded by both lists, so a pane added after the fonts were recorded is left unscaled.
  for (int i = 0; i < frames.size() && i < FZoomMemoFonts.size(); ++i) {
    TQorFMXMemo* memo = frames[i]->QorFMXMemo1;
    memo->SetFont(scaled(FZoomMemoFonts[i]));
    // The gutter gets the same scaled font, so its line numbers stay in line with the text rows.
    memo->Gutter().SetFont(scaled(FZoomMemoFonts[i]));
    memo->SetGutterScale(FZoomScale);
  }
}

void TfrmMain::actToggleSideBarExecute() {
  // The tab control and the splitter flag are flipped together, each from its own current state.
  TabControl1->setVisible(TabControl1->isHidden());
  SetSplitter1Visible(!FSplitter1Visible);
}

void TfrmMain::ShowPluginsPanel(bool AShow) { PluginsPanel->setVisible(AShow); }

void TfrmMain::actExploreExecute() {
  // Shows the side bar even when it was hidden.
  TabControl1->show();
  TabControl1->setCurrentWidget(TabItem1);
  // Lets pending layout and paint events run so the tab is visible before the method returns.
  QCoreApplication::processEvents();
}

void TfrmMain::actSwitchToSearchExecute() {
  TabControl1->show();
  TabControl1->setCurrentWidget(TabItem2);
  edFindInFiles->setFocus();
  QCoreApplication::processEvents();
  // Runs after the pending events, so the search tab is shown and the box has the focus first.
  PrepareSearchBox();
}

// Goes through FDialogs, so tests can replace opening the browser with scripted dialogs.
void TfrmMain::actHelpExecute() { FDialogs->OpenUrl(HelpUrl); }

void TfrmMain::HelpSearch(const QString& AWord) {
  // Percent-encoding keeps spaces and symbols in AWord from breaking the query.
  FDialogs->OpenUrl(HelpSearchUrl + QString::fromLatin1(QUrl::toPercentEncoding(AWord)));
}

}  // namespace iw
