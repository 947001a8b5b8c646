// The main window's layout, themes, status bar, about overlay and hints; see
// MainWindow.h. Start-up, shutdown and settings are in MainWindowStartup.cpp, the
// panes in MainWindowPanes.cpp.
#include "app/window/MainWindow.h"

#include "app/window/AppVersion.h"
#include "app/completion/CompletionGlue.h"
#include "app/documents/Monitoring.h"
#include "app/panes/MemoFrame.h"
#include "app/plugins/Plugins.h"
#include "app/common/TagImage.h"
#include "app/window/ThemeIcons.h"
#include "app/window/Themes.h"
#include "app/documents/WorkFiles.h"
#include "app/common/UserDialogs.h"
#include "completion/CodeCompleteInfo.h"
#include "editor/LanguageStylers.h"
#include "editor/QorFMXMemo.h"
#include "editor/StylerTables.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace iw {

// Set by the first window that is constructed; later windows leave it as it is. ApplyTheme changes
// the application-wide palette only for the window held here.
TfrmMain* frmMain = nullptr;

namespace {

// Edge of each tool-strip button in pixels. The button's 4-pixel layout margins leave its image 32
// by 32, the size UpdateImages asks ThemeIcon for.
constexpr int ToolButtonSize = 40;
// Starting width of the side bar; BuildPanes gives the three panes DefaultWidth minus this.
constexpr int SideBarWidth = 220;
// The plugins panel at the right keeps this width whenever it is shown; it starts hidden.
constexpr int PluginsPanelWidth = 192;

// Colours of the editor's two looks. Both draw the gutter without a fill of its own,
// with a 1-pixel separator of $FFA9A9A9 at its right.
TMemoStyleColors EditorStyleColors(bool ADark) {
  // Only the fields set below differ from the control's defaults. The light look changes just the
  // current line and the selection.
  TMemoStyleColors colors;  // the control's default (light) style
  if (!ADark) {
    // A quiet current line that keeps the element colours readable.
    colors.ActiveLine = 0xFFE8F0FA;
    colors.ActiveLineText = 0;  // 0: each element keeps its colour
    colors.Selection = 0xFF3875D7;
  } else {
    colors.MemoFill = 0xFF1E1E1E;
    colors.MemoStroke = 0xFF3C3C3C;
    colors.ActiveLine = 0xFF2C3E50;
    colors.ActiveLineText = 0xFFFFFFFF;
    colors.Band = 0xFF262626;
    colors.Selection = 0xFF264F78;
    colors.SelectionText = 0xFFFFFFFF;
  }
  // Set after the branch, so the gutter takes the dark fill in the dark look and the default fill
  // in the light one.
  colors.GutterGradientFrom = colors.GutterGradientTo = colors.MemoFill;
  colors.GutterStroke = 0xFFA9A9A9;
  return colors;
}

// A label owned by AParent, carrying AName as its object name; AText may be empty and be filled in
// later.
QLabel* StatusLabel(QWidget* AParent, const QString& AName, const QString& AText) {
  auto* label = new QLabel(AText, AParent);
  label->setObjectName(AName);
  return label;
}

// A flat status-bar button showing a label.
QToolButton* LabelButton(QWidget* AParent, const QString& AName, QLabel* ALabel) {
  auto* button = new QToolButton(AParent);
  button->setObjectName(AName);
  button->setAutoRaise(true);
  auto* layout = new QHBoxLayout(button);
  layout->setContentsMargins(6, 0, 6, 0);
  layout->addWidget(ALabel);
  // Clicks must reach the button underneath: without this the label would take the mouse press and
  // clicked would never fire.
  ALabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The label's preferred width plus the 6-pixel margins on both sides: a label 80 pixels wide
  // gives a button at least 92 wide.
  button->setMinimumWidth(ALabel->sizeHint().width() + 12);
  return button;
}

QLineEdit* OptionEdit(QWidget* AParent, const QString& AName) {
  auto* edit = new QLineEdit(AParent);
  edit->setObjectName(AName);
  return edit;
}

// The logo of the about overlay: the program's initial on a soft gradient.
QPixmap DrawLogo() {
  // A 96-pixel square, cleared to transparent so that whatever lies behind shows past the rounded
  // corners.
  QPixmap pixmap(96, 96);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, 96, 96);
  // The gradient runs diagonally, from green at the top-left corner to blue at the bottom-right.
  gradient.setColorAt(0, QColor(0x09, 0xFF, 0x77));
  gradient.setColorAt(1, QColor(0x1E, 0x6F, 0xB8));
  painter.setBrush(gradient);
  painter.setPen(Qt::NoPen);
  // Inset by 4 pixels, giving an 88-pixel square with 18-pixel corner radii.
  painter.drawRoundedRect(QRectF(4, 4, 88, 88), 18, 18);
  QFont font = painter.font();
  font.setPixelSize(56);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRectF(0, 0, 96, 96), Qt::AlignCenter, QStringLiteral("I"));
  return pixmap;
}

}  // namespace

TfrmMain::TfrmMain(const QStringList& AArguments, QWidget* AParent)
    : QMainWindow(AParent), FDialogs(std::make_unique<TWidgetDialogs>(this)) {
  setObjectName(QStringLiteral("frmMain"));
  // Only the first window registers itself, and a later one never replaces it.
  if (!frmMain) frmMain = this;
  resize(DefaultWidth, DefaultHeight);
  Stylers = CreateConfiguredStylers(this);
  // Actions come before the status bar, because BuildStatusBar connects btnStyleSetting to
  // actSyntaxSelect.
  BuildActions();
  BuildStatusBar();
  BuildMenu();
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("centralWidget"));
  setCentralWidget(central);
  // BuildToolStrip parents Panel1 to centralWidget(), so the central widget has to be set first.
  BuildToolStrip();
  BindToolStrip();
  // ZoomLayout must exist before BuildSideBar places SideSplitter in it. BuildSideBar in turn must
  // run before BuildPanes, which adds Layout2 to SideSplitter.
  ZoomLayout = new QWidget(central);
  ZoomLayout->setObjectName(QStringLiteral("ZoomLayout"));
  BuildSideBar();
  BuildPanes();
  WireFindBars();
  PluginsPanel = new QWidget(central);
  PluginsPanel->setObjectName(QStringLiteral("PluginsPanel"));
  PluginsPanel->setFixedWidth(PluginsPanelWidth);
  PluginsPanel->hide();
  BuildPluginsPanel();
  // ZoomLayout only holds the side splitter, with no margins.
  auto* zoom = new QHBoxLayout(ZoomLayout);
  zoom->setContentsMargins(0, 0, 0, 0);
  zoom->addWidget(SideSplitter);
  // Tool strip at the left, the side bar and panes in the middle taking all spare width (stretch
  // 1), and the plugins panel at the right.
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel1);
  layout->addWidget(ZoomLayout, 1);
  layout->addWidget(PluginsPanel);
  BuildAbout();
  BuildOptionsFrame();

  // The form's initial look is the dark style book; the editors keep the form's
  // colours until a theme action runs.
  setPalette(DarkPalette());
  for (TMemoFrame* frame : Frames()) ApplyFormEditorSettings(frame);
  // Runs once every TTagImage has been made, because UpdateImages reaches only the images that
  // exist at the time of the call.
  UpdateImages(TIconSet::White);

  // Start-up work runs last, after every widget it may touch has been built.
  OnCreateEvent(AArguments);
}

void TfrmMain::SetDialogs(std::unique_ptr<TUserDialogs> ADialogs) {
  // A null ADialogs falls back to widget dialogs, so FDialogs is never null after this call.
  FDialogs = ADialogs ? std::move(ADialogs) : std::make_unique<TWidgetDialogs>(this);
  // The reload question asks through the dialogs it was given.
  if (FReloadPrompt) FReloadPrompt = std::make_unique<TReloadPrompt>(*this, *FDialogs);
}

// ---- layout ----------------------------------------------------------------------------

void TfrmMain::BuildStatusBar() {
  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setSizeGripEnabled(true);
  setStatusBar(bar);
  // The fill rectangle: the bar's own background, bold dark labels on it.
  StatusBar1Fill = bar;
  // The ::item rule removes the frame Qt draws around each status-bar item.
  bar->setStyleSheet(QStringLiteral("QStatusBar { background: #09FF77; }"
                                    "QStatusBar QLabel { color: #161616; font-weight: bold; }"
                                    "QStatusBar::item { border: none; }"));
  // Hidden until work is under way. While it shows, IsBusy reports true.
  ProgressBar1 = new QProgressBar(bar);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  // The range matches the 0-to-100 values of FProgressAnimation.
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setFixedWidth(265);
  ProgressBar1->setMaximumHeight(12);
  ProgressBar1->hide();
  txtHexViewProgress = StatusLabel(bar, QStringLiteral("txtHexViewProgress"), {});
  lblCompile = StatusLabel(bar, QStringLiteral("lblCompile"), {});
  // Texts of any length (a parse message, the progress text): they take the room
  // left and are cut, rather than make the window wider than the screen.
  for (QLabel* label : {txtHexViewProgress, lblCompile}) label->setMinimumWidth(1);
  lbCaretPos = StatusLabel(bar, QStringLiteral("lbCaretPos"), QStringLiteral("Ln 1, Col 1"));
  lbStyleSetting = StatusLabel(bar, QStringLiteral("lbStyleSetting"), QStringLiteral("Plain Text"));
  btnStyleSetting = LabelButton(bar, QStringLiteral("btnStyleSetting"), lbStyleSetting);
  // A click on the style button triggers the syntax-select action, just as the menu does.
  connect(btnStyleSetting, &QToolButton::clicked, actSyntaxSelect, &QAction::trigger);
  // A click on btnCCPlatform changes the completion platform (wired by the completion glue).
  lbEncoding = StatusLabel(bar, QStringLiteral("lbEncoding"), QStringLiteral("default"));
  lbCRLF = StatusLabel(bar, QStringLiteral("lbCRLF"), {});
  // Names the platform whose defines completion uses (the glue keeps it so).
  lblChangeCCPlatform = StatusLabel(bar, QStringLiteral("lblChangeCCPlatform"),
                                    QString::fromStdString(completion::TCodeCompleteInfo::DefaultPlatform()));
  btnCCPlatform = LabelButton(bar, QStringLiteral("btnCCPlatform"), lblChangeCCPlatform);
  // Plain widgets sit at the left, where a temporary status message may cover them. The permanent
  // ones sit at the right in the order added, which puts the caret position at the far right.
  bar->addWidget(ProgressBar1);
  bar->addWidget(txtHexViewProgress);
  bar->addWidget(lblCompile);
  bar->addPermanentWidget(btnCCPlatform);
  bar->addPermanentWidget(lbCRLF);
  bar->addPermanentWidget(lbEncoding);
  bar->addPermanentWidget(btnStyleSetting);
  bar->addPermanentWidget(lbCaretPos);

  // Busy animation: 0 to 100 over 3 s and back, for as long as the bar shows.
  FProgressAnimation = new QVariantAnimation(this);
  FProgressAnimation->setStartValue(0);
  FProgressAnimation->setKeyValueAt(0.5, 100);
  FProgressAnimation->setEndValue(0);
  // 6000 ms is the whole round trip: the key value at 0.5 reaches 100 after 3 s, then falls back
  // to 0.
  FProgressAnimation->setDuration(6000);
  // A loop count of -1 repeats the animation until it is stopped.
  FProgressAnimation->setLoopCount(-1);
  // ProgressBar1 is the connection's context, so the connection ends when the bar is destroyed.
  connect(FProgressAnimation, &QVariantAnimation::valueChanged, ProgressBar1,
          [this](const QVariant& AValue) { ProgressBar1->setValue(AValue.toInt()); });
}

QToolButton* TfrmMain::ToolButton(QWidget* AParent, const QString& AName, const QString& ACaption, int AImageTag) {
  auto* button = new QToolButton(AParent);
  button->setObjectName(AName);
  button->setText(ACaption);
  button->setAutoRaise(true);
  // Fixed square size; BuildSearchTab shrinks some of these buttons to 28.
  button->setFixedSize(ToolButtonSize, ToolButtonSize);
  // The image's name is "img" plus the button's name after its first three letters ("btnSave"
  // gives "imgSave"). AImageTag is what UpdateImages passes to ThemeIcon to pick the icon.
  auto* image = new TTagImage(button, QStringLiteral("img") + AName.mid(3), AImageTag);
  auto* layout = new QHBoxLayout(button);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(image);
  return button;
}

void TfrmMain::BuildToolStrip() {
  Panel1 = new QWidget(centralWidget());
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* layout = new QVBoxLayout(Panel1);
  layout->setContentsMargins(2, 4, 2, 4);
  layout->setSpacing(2);
  // btnExplore and btnOpenFile both use tag 1, so they show the same icon.
  btnExplore = ToolButton(Panel1, QStringLiteral("btnExplore"), QStringLiteral("Explore"), 1);
  btnSave = ToolButton(Panel1, QStringLiteral("btnSave"), QStringLiteral("Save"), 2);
  btnCut = ToolButton(Panel1, QStringLiteral("btnCut"), QStringLiteral("Cut"), 4);
  btnCopy = ToolButton(Panel1, QStringLiteral("btnCopy"), QStringLiteral("Copy"), 5);
  btnPaste = ToolButton(Panel1, QStringLiteral("btnPaste"), QStringLiteral("Paste"), 6);
  btnUndo = ToolButton(Panel1, QStringLiteral("btnUndo"), QStringLiteral("Undo"), 7);
  btnRedo = ToolButton(Panel1, QStringLiteral("btnRedo"), QStringLiteral("Redo"), 8);
  btnSwitchToSearch = ToolButton(Panel1, QStringLiteral("btnSwitchToSearch"), QStringLiteral("Search in files"), 9);
  btnOpenFile = ToolButton(Panel1, QStringLiteral("btnOpenFile"), QStringLiteral("Open File"), 1);
  for (QToolButton* button : {btnExplore, btnSave, btnCut, btnCopy, btnPaste, btnUndo, btnRedo, btnSwitchToSearch,
                              btnOpenFile}) {
    layout->addWidget(button);
  }
  // The stretch keeps the buttons packed at the top of the strip.
  layout->addStretch(1);
}

void TfrmMain::BuildSideBar() {
  SideSplitter = new QSplitter(Qt::Horizontal, ZoomLayout);
  SideSplitter->setObjectName(QStringLiteral("SideSplitter"));
  // Neither the side bar nor the panes can be dragged down to nothing.
  SideSplitter->setChildrenCollapsible(false);
  TabControl1 = new QTabWidget(SideSplitter);
  TabControl1->setObjectName(QStringLiteral("TabControl1"));
  TabControl1->setMinimumWidth(100);
  // Created without a parent; addTab reparents it to the tab widget.
  TabItem1 = new QWidget;
  TabItem1->setObjectName(QStringLiteral("TabItem1"));
  TreeView1 = new QTreeWidget(TabItem1);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  // Two top-level items: the working-files list first, then the folder root, whose text starts
  // empty.
  new QTreeWidgetItem(TreeView1, QStringList{QStringLiteral("WORKING FILES")});
  new QTreeWidgetItem(TreeView1, QStringList{QString()});  // the folder root
  // A hidden editor that lives in the explore tab but is not put into its layout.
  GetTokenMemo = new TQorFMXMemo(TabItem1);
  GetTokenMemo->setObjectName(QStringLiteral("GetTokenMemo"));
  GetTokenMemo->hide();
  auto* explore = new QVBoxLayout(TabItem1);
  explore->setContentsMargins(0, 0, 0, 0);
  explore->addWidget(TreeView1);
  TabControl1->addTab(TabItem1, QStringLiteral("EXPLORE"));
  TabItem2 = BuildSearchTab();
  TabControl1->addTab(TabItem2, QStringLiteral("SEARCH"));
  SideSplitter->addWidget(TabControl1);
}

QWidget* TfrmMain::BuildSearchTab() {
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("TabItem2"));
  edFindInFiles = OptionEdit(tab, QStringLiteral("edFindInFiles"));
  edFindInFiles->setPlaceholderText(QStringLiteral("Search"));
  btnSearchInFiles = ToolButton(tab, QStringLiteral("btnSearchInFiles"), QStringLiteral("Search In Files..."), 16);
  btnClearSearch = ToolButton(tab, QStringLiteral("btnClearSearch"), QStringLiteral("Clear search"), 13);
  btnSearchRefresh = ToolButton(tab, QStringLiteral("btnSearchRefresh"), QStringLiteral("Search refresh"), 14);
  btnExpandAllSearch = ToolButton(tab, QStringLiteral("btnExpandAllSearch"), QStringLiteral("Ex[pand all Search"), 15);
  for (QToolButton* button : {btnSearchInFiles, btnClearSearch, btnSearchRefresh, btnExpandAllSearch}) {
    // These four are smaller than the 40-pixel default. Their 4-pixel margins leave each image 20
    // pixels.
    button->setFixedSize(28, 28);
  }
  SearchProgressBar = new QProgressBar(tab);
  SearchProgressBar->setObjectName(QStringLiteral("SearchProgressBar"));
  SearchProgressBar->setTextVisible(false);
  // A 3-pixel strip under the search row, shown only while a search runs.
  SearchProgressBar->setFixedHeight(3);
  SearchProgressBar->hide();

  pnlSearchOption = new QWidget(tab);
  pnlSearchOption->setObjectName(QStringLiteral("pnlSearchOption"));
  edFileNameMask = OptionEdit(pnlSearchOption, QStringLiteral("edFileNameMask"));
  edFoldersInclude = OptionEdit(pnlSearchOption, QStringLiteral("edFoldersInclude"));
  edFoldersExclude = OptionEdit(pnlSearchOption, QStringLiteral("edFoldersExclude"));
  edPathToRtl = OptionEdit(pnlSearchOption, QStringLiteral("edPathToRtl"));
  chkCaseSensitive = new QCheckBox(QStringLiteral("Case sensitive"), pnlSearchOption);
  chkCaseSensitive->setObjectName(QStringLiteral("chkCaseSensitive"));
  auto* options = new QFormLayout(pnlSearchOption);
  // Every label goes above its field, so each field gets the panel's full width.
  options->setRowWrapPolicy(QFormLayout::WrapAllRows);
  options->addRow(QStringLiteral("Files to search in"), edFileNameMask);
  options->addRow(QStringLiteral("Folders to include"), edFoldersInclude);
  options->addRow(QStringLiteral("Folders to exclude"), edFoldersExclude);
  options->addRow(QStringLiteral("Runtime-library folders"), edPathToRtl);
  edPathToRtl->setPlaceholderText(QStringLiteral("folder;folder;..."));
  edPathToRtl->setToolTip(QStringLiteral("Folders searched for the units a Pascal text uses, separated by \";\" "
                                         "(sub-folders included), e.g. rtl/objpas;rtl/inc;rtl/unix;rtl/linux "
                                         "of a Free Pascal source tree"));
  options->addRow(chkCaseSensitive);
  // textEdited fires only for the user's own edits, not for setText. Text placed in the field from
  // code therefore does not reach FRTLPath through this connection.
  connect(edPathToRtl, &QLineEdit::textEdited, this, [this](const QString& AText) { FRTLPath = AText; });

  TreeView2 = new QTreeWidget(tab);
  TreeView2->setObjectName(QStringLiteral("TreeView2"));
  TreeView2->setHeaderHidden(true);

  lblSearchOptions = new QToolButton(tab);
  lblSearchOptions->setObjectName(QStringLiteral("lblSearchOptions"));
  lblSearchOptions->setText(QStringLiteral("..."));
  lblSearchOptions->setAutoRaise(true);
  auto* searchRow = new QHBoxLayout;
  searchRow->setSpacing(2);
  searchRow->addWidget(edFindInFiles, 1);
  searchRow->addWidget(lblSearchOptions);
  searchRow->addWidget(btnSearchInFiles);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->setSpacing(2);
  buttonRow->addStretch(1);
  buttonRow->addWidget(btnClearSearch);
  buttonRow->addWidget(btnSearchRefresh);
  buttonRow->addWidget(btnExpandAllSearch);
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(2);
  layout->addLayout(searchRow);
  layout->addWidget(SearchProgressBar);
  layout->addLayout(buttonRow);
  layout->addWidget(pnlSearchOption);
  // The results tree takes the height the other rows leave.
  layout->addWidget(TreeView2, 1);
  return tab;
}

void TfrmMain::BuildPanes() {
  Layout2 = new QSplitter(Qt::Horizontal, SideSplitter);
  Layout2->setObjectName(QStringLiteral("Layout2"));
  Layout2->setChildrenCollapsible(false);
  // The third argument is the pane's tag, 1 to 3. ShowCaretPos reads it back through Tag() to ask
  // FPaneLayout whether the pane is visible.
  MemoFrame1 = new TMemoFrame(Layout2, QStringLiteral("MemoFrame1"), 1);
  MemoFrame2 = new TMemoFrame(Layout2, QStringLiteral("MemoFrame2"), 2);
  MemoFrame3 = new TMemoFrame(Layout2, QStringLiteral("MemoFrame3"), 3);
  for (TMemoFrame* frame : Frames()) Layout2->addWidget(frame);
  // A splitter's handle 0 is never shown. Handles 1 and 2 sit between panes 1 and 2 and between
  // panes 2 and 3.
  Layout2->handle(1)->setObjectName(QStringLiteral("Splitter2"));
  Layout2->handle(2)->setObjectName(QStringLiteral("Splitter3"));
  SideSplitter->addWidget(Layout2);
  SideSplitter->handle(1)->setObjectName(QStringLiteral("Splitter1"));
  // On a resize the side bar keeps its width and the panes take the change.
  SideSplitter->setStretchFactor(0, 0);
  SideSplitter->setStretchFactor(1, 1);
  SideSplitter->setSizes({SideBarWidth, DefaultWidth - SideBarWidth});
  SyncPaneVisibility();

  for (TMemoFrame* frame : Frames()) {
    // Each lambda captures its own frame and passes that frame's button as the sender, so the
    // action knows which pane was clicked.
    connect(frame->btnCloseFrame, &QToolButton::clicked, this, [this, frame] { actClosePaneExecute(frame->btnCloseFrame); });
    connect(frame->btnSplitEditor, &QToolButton::clicked, this,
            [this, frame] { actSplitEditorExecute(frame->btnSplitEditor); });
    // Both the editor and its viewport are filtered, since events reach each of them separately
    // and the window's event filter has to see both.
    frame->QorFMXMemo1->installEventFilter(this);
    frame->QorFMXMemo1->viewport()->installEventFilter(this);
  }
}

// The form's settings of the window's three editors, on top of the pane's own.
void TfrmMain::ApplyFormEditorSettings(TMemoFrame* AFrame) {
  TQorFMXMemo* memo = AFrame->QorFMXMemo1;
  // These are always the dark colours, matching the dark palette the constructor sets, whatever
  // theme is chosen later.
  memo->SetStyleColors(EditorStyleColors(true));
  memo->SetFontColor(0xFFE0E0E0);
  memo->SetCaretColor(0xFFE0E0E0);
  memo->Gutter().SetFontColor(0xFFE0E0E0);
  // Only the middle pane's editor highlights its current line.
  if (AFrame == MemoFrame2) memo->ActiveLineSettings().SetShowActiveLine(true);
}

void TfrmMain::BuildAbout() {
  // The logo is drawn once and kept; ShowAbout hands the label a copy of it.
  FBGLogo = DrawLogo();
  rectAbout = new QFrame(centralWidget());
  rectAbout->setObjectName(QStringLiteral("rectAbout"));
  rectAbout->setAutoFillBackground(true);
  static_cast<QFrame*>(rectAbout)->setFrameShape(QFrame::Box);
  // A fixed size, so PlaceAboutOverlay can centre the panel from its width and height.
  rectAbout->setFixedSize(360, 300);
  AboutLogo = new QLabel(rectAbout);
  AboutLogo->setObjectName(QStringLiteral("AboutLogo"));
  AboutLogo->setFixedSize(96, 96);
  AboutLogo->setScaledContents(true);
  auto* name = new QLabel(QStringLiteral("Inkweaver"), rectAbout);
  QFont font = name->font();
  // The program name is shown 1.6 times the label's default point size, in bold.
  font.setPointSizeF(font.pointSizeF() * 1.6);
  font.setBold(true);
  name->setFont(font);
  txtNameVer = new QLabel(rectAbout);
  txtNameVer->setObjectName(QStringLiteral("txtNameVer"));
  Memo1 = new QPlainTextEdit(rectAbout);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setPlainText(QStringLiteral(
      "A source-code editor with Pascal code completion.\n\n"
      "Built with Qt, libzip, pugixml and RapidJSON.\n"
      "Icons drawn for this program."));
  btnCloseAbout = new QToolButton(rectAbout);
  btnCloseAbout->setObjectName(QStringLiteral("btnCloseAbout"));
  btnCloseAbout->setText(QStringLiteral("X"));
  btnCloseAbout->setAutoRaise(true);
  connect(btnCloseAbout, &QToolButton::clicked, this, [this] { btnCloseAboutClick(); });
  auto* top = new QHBoxLayout;
  top->addWidget(AboutLogo);
  auto* title = new QVBoxLayout;
  title->addWidget(name);
  title->addWidget(txtNameVer);
  title->addStretch(1);
  top->addLayout(title, 1);
  top->addWidget(btnCloseAbout, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(rectAbout);
  layout->addLayout(top);
  layout->addWidget(Memo1, 1);
  // Starts hidden; ShowAbout places it and brings it to the front.
  rectAbout->hide();
}

void TfrmMain::PlaceAboutOverlay() {
  const QRect area = centralWidget()->rect();
  // With a central area of 1000 by 700, rect().center() is (499, 349). Taking away half of 360 by
  // 300 puts the panel at (319, 199).
  rectAbout->move(area.center() - QPoint(rectAbout->width() / 2, rectAbout->height() / 2));
}

void TfrmMain::resizeEvent(QResizeEvent* AEvent) {
  QMainWindow::resizeEvent(AEvent);
  // The overlay sits in no layout, so it must be re-centred on every resize or it would stay where
  // it was.
  PlaceAboutOverlay();  // the panes keep their shares: the splitter scales them
}

// ---- about, status bar ----------------------------------------------------------------

void TfrmMain::ShowAbout() {
  // Asking for the overlay while it already shows does nothing.
  if (!rectAbout->isHidden()) return;
  txtNameVer->setText(QStringLiteral("v") + GetAppVersion());
  // The label gets a copy; closing the overlay clears the label's pixmap, and FBGLogo is kept.
  AboutLogo->setPixmap(FBGLogo.copy());
  PlaceAboutOverlay();
  rectAbout->show();
  // Brought above its siblings, since it overlaps the widgets laid out in the central area.
  rectAbout->raise();
}

void TfrmMain::btnCloseAboutClick() {
  AboutLogo->setPixmap(QPixmap());
  rectAbout->hide();
}

// The window counts as busy exactly while ProgressBar1 is visible.
bool TfrmMain::IsBusy() const { return !ProgressBar1->isHidden(); }

void TfrmMain::ShowCaretPos() {
  // With no editor selected the label keeps whatever it showed before.
  if (!FSelectedMemo) return;
  // An image, archive or hex view has no caret, nor has a closed pane: the hidden
  // editor's position is no position of what the pane shows.
  if (FSelectedMemo->isHidden() || !FSelectedFrame || !FPaneLayout.PaneVisible(FSelectedFrame->Tag())) {
    lbCaretPos->clear();
    return;
  }
  // CurY and CurX count from 0, while the label counts from 1: CurY 0 and CurX 4 show "Ln 1, Col
  // 5".
  lbCaretPos->setText(
      QStringLiteral("Ln %1, Col %2").arg(FSelectedMemo->CurY() + 1).arg(FSelectedMemo->CurX() + 1));
}

// ---- hints and themes ------------------------------------------------------------------

void TfrmMain::AddHints(QWidget* ASender) {
  for (QAbstractButton* button : ASender->findChildren<QAbstractButton*>()) {
    // A button that already has a tooltip keeps it. This has to run before EmptyButtonsText, or
    // the captions it copies would already be empty.
    if (button->toolTip().isEmpty()) button->setToolTip(button->text());
  }
}

// The speed buttons are those that hold an icon image: the tool strip, the search
// tab's buttons and the pane headers. Other buttons keep their captions.
void TfrmMain::EmptyButtonsText() {
  for (QToolButton* button : findChildren<QToolButton*>()) {
    // Only direct children are checked, so a button whose TTagImage is nested deeper keeps its
    // caption.
    if (button->findChild<TTagImage*>(QString(), Qt::FindDirectChildrenOnly)) button->setText(QString());
  }
}

void TfrmMain::SetTheme(int AIndex) {
  // Going through the actions runs everything connected to them. Any index other than 1 or 2 does
  // nothing.
  if (AIndex == 1) actLightTheme->trigger();
  if (AIndex == 2) actDarkTheme->trigger();
}

void TfrmMain::DarkTheme() {
  // Theme 2 is the dark theme and theme 1 the light one, each with its own gutter font colour.
  ApplyTheme(*ThemeByIndex(2), FMemoGutterDarkFontColor);
}

void TfrmMain::LightTheme() {
  ApplyTheme(*ThemeByIndex(1), FMemoGutterLightFontColor);
}

void TfrmMain::ApplyTheme(const TTheme& ATheme, uint32_t AGutterColor) {
  // FThemeIndex records which theme was last applied.
  FThemeIndex = ATheme.FIndex;
  ApplyEditorTheme(ATheme.FDark, ATheme.FEditorTextColor, AGutterColor);
  ShowStylerColors();
  const QPalette palette = ATheme.Palette();
  setPalette(palette);
  // Only the window registered in frmMain changes the application-wide palette; any other window
  // changes just its own.
  if (frmMain == this) QApplication::setPalette(palette);
  UpdateImages(ATheme.FIconSet);
}

void TfrmMain::ApplyEditorTheme(bool ADark, uint32_t ATextColor, uint32_t AGutterColor) {
  // The theme applies to all three panes' editors at once.
  for (TMemoFrame* frame : Frames()) {
    TQorFMXMemo* memo = frame->QorFMXMemo1;
    memo->SetStyleColors(EditorStyleColors(ADark));
    memo->SetFontColor(ATextColor);
    memo->SetCaretColor(ATextColor);
    memo->Gutter().SetFontColor(AGutterColor);
    // Both the text area and the gutter are repainted, so the new colours show without waiting for
    // another change.
    memo->viewport()->update();
    if (QWidget* gutter = memo->GetGutter()) gutter->update();
  }
}

void TfrmMain::UpdateImages(TIconSet ASet) {
  // The device pixel ratio is passed on so the icons are drawn at the screen's real resolution.
  const qreal ratio = devicePixelRatioF();
  for (TTagImage* image : findChildren<TTagImage*>()) {
    const QPixmap icon = ThemeIcon(image->Tag(), ASet, 32, ratio);
    // If no icon comes back for an image's tag, the image keeps the pixmap it had.
    if (!icon.isNull()) image->setPixmap(icon);
  }
}

}  // namespace iw
