// The main window's start-up, first show, close request, shutdown and settings;
// see MainWindow.h.
#include "app/settings/AppSettings.h"
#include "app/completion/CompletionGlue.h"
#include "app/documents/Monitoring.h"
#include "app/common/StatusProgress.h"
#include "app/views/HexPane.h"
#include "app/views/ZipView.h"
#include "app/common/Application.h"
#include "app/window/AppVersion.h"
#include "app/window/MainWindow.h"
#include "app/window/Themes.h"
#include "app/panes/MemoFrame.h"
#include "app/plugins/Plugins.h"
#include "app/settings/OptionsFrame.h"
#include "app/settings/LiveLockWait.h"
#include "app/settings/SettingsFile.h"
#include "app/common/TagImage.h"
#include "app/window/ThemeIcons.h"
#include "app/documents/UntitledNames.h"
#include "app/common/UserDialogs.h"
#include "app/window/WindowCaption.h"
#include "app/window/WindowPlacement.h"
#include "app/documents/WorkFiles.h"
#include "editor/CustomStyler.h"
#include "editor/ElementStyle.h"
#include "editor/QorFMXMemo.h"
#include "platform/QtRegularFile.h"
#include "platform/QtPaths.h"
#include "platform/TextFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVariantAnimation>

namespace iw {

namespace {

// Keys, clicks, drops and typed text: what the user does to the window (moving the
// pointer over it or turning the wheel changes nothing).
bool IsUserInput(QEvent::Type AType) {
  switch (AType) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- start-up --------------------------------------------------------------------------

void TfrmMain::OnCreateEvent(const QStringList& AArguments) {
  const QString productFolder = ProductFolder();
  if (!QDir().mkpath(productFolder)) {
    throw EFileError("Cannot create the folder " + productFolder.toStdString());
  }
  SetMemoFocus(MemoFrame2);
  FNewFileCount = 0;
  for (TMemoFrame* frame : Frames()) {
    frame->pnlGoTo->hide();
    frame->OnDropFile = [this](TMemoFrame* ASender, const QString& AFileName) {
      GuardedCall(
          [&] {
            LoadFrameFromFile(AFileName, ASender, 0, false);
            return true;
          },
          [this](const QString& AText) { FDialogs->ShowMessage(AText); });
    };
    // The code-completion handlers of every editor are given with the engine below.
    // An own save must not come back as a change on disk.
    frame->OnAfterSave = [this](TMemoFrame* ASender) {
      if (FMonitoring) FMonitoring->PauseWatch(ASender->SaveFileName());
    };
    frame->QorFMXMemo1->OnTextChange = [this, frame](TMemoCore*) { MemoTextChanged(frame); };
  }
  WireGoToPanels();
  CreateFolderTree();  // its listing drives the busy bar
  FWorkFiles = std::make_unique<TWorkFilesTree>(TreeView1);
  FWorkFiles->OnCloseItemClick = [this](const QString& AFileName) { CloseItemClick(AFileName); };
  FWorkFiles->OnNewCloseImage = [this](QLabel* AImage) {
    const TIconSet icons = FThemeIndex == 1 ? TIconSet::Gray : TIconSet::White;
    AImage->setPixmap(ThemeIcon(TagOf(AImage), icons, 32, devicePixelRatioF()));
  };
  CreateSearchTree();
  // The busy bar of the status line.
  FStatusProgress = new TStatusProgress(ProgressBar1, txtHexViewProgress, FProgressAnimation, this);
  for (TMemoFrame* frame : Frames()) WatchPaneViewMouseUp(frame, *this);
  FileHistory.clear();
  FileHistory.reserve(10);
  FCurrHistPos = 0;
  for (TMemoFrame* frame : Frames()) AddHints(frame);
  AddHints(this);
  EmptyButtonsText();
  lbStyleSetting->setText(QStringLiteral("Plain Text"));
  FActiveProjectDir = productFolder;
  ShowProjectName();
  if (FSelectedMemo) FSelectedMemo->SetCursor(0, 0);
  NewFile(FSelectedFrame);
  for (TMemoFrame* frame : Frames()) frame->ImageViewer1->hide();
  ProgressBar1->hide();
  FAutoSave = false;
  LoadSettings();
  rectAbout->hide();
  pnlSearchOption->hide();
  StartPlugins();
  // The file-change watcher: a changed file marks its panes, which ask on focus.
  FReloadPrompt = std::make_unique<TReloadPrompt>(*this, *FDialogs);
  FMonitoring = std::make_unique<TMonitoring>();
  FMonitoring->OnFileChanges = [this](const QString& AFileName) { FReloadPrompt->SetFileChanged(AFileName); };
  // The completion glue state, the code-completion engine with the Pascal
  // constants and FRTLPath as its search path, then every editor's handlers.
  FCompletion = std::make_unique<TCompletionGlue>(this);
  for (TMemoFrame* frame : Frames()) {
    FCompletion->WireMemo(frame->QorFMXMemo1);
    FollowEditor(frame->QorFMXMemo1);
    connect(frame->HexView1, &THexPane::StateChanged, this, [this] { UpdateActions(); });
  }
  FrameOptions->FormCreate(Stylers);
  // The command-line file, taken from the current folder when relative. A missing
  // one is reported once the window shows.
  if (!AArguments.isEmpty()) FStartupFile = CommandLineFileName(AArguments.first(), QDir::currentPath());
  if (FStartupFile.isEmpty()) return;
  if (QFileInfo(FStartupFile).isFile()) {
    try {
      OpenFile(FStartupFile);
    } catch (const std::exception& e) {
      const QString text = QStringLiteral("Error: Open file: ") + QString::fromUtf8(e.what());
      QTimer::singleShot(0, this, [this, text] { FDialogs->ShowMessage(text); });
    }
  } else {
    // A pipe or device is named as such; the plain "no such file" otherwise.
    const QString problem = QFileInfo::exists(FStartupFile) ? RegularFileProblem(FStartupFile) : QString();
    const QString text = QStringLiteral("Error: Open file: Cannot open file \"%1\": %2")
                             .arg(FStartupFile, problem.isEmpty() ? QStringLiteral("no such file") : problem);
    QTimer::singleShot(0, this, [this, text] { FDialogs->ShowMessage(text); });
  }
}

void TfrmMain::showEvent(QShowEvent* AEvent) {
  QMainWindow::showEvent(AEvent);
  if (FShown) return;
  FShown = true;
  FormShow();
}

void TfrmMain::FormShow() {
  SetTheme(FThemeIndex);
  ShowCaption();
  ReArrangeMemoFrames();
}

void TfrmMain::ShowCaption() { setWindowTitle(FormatMainCaption(FActiveProjectDir, GetAppVersion())); }

void TfrmMain::ShowProjectName() {
  if (QTreeWidgetItem* root = TreeView1->topLevelItem(1)) root->setText(0, ProjectFolderName(FActiveProjectDir));
}

// ---- close request and shutdown ---------------------------------------------------------

void TfrmMain::closeEvent(QCloseEvent* AEvent) {
  // A close asked for while a save waits for another instance's turn comes once
  // the wait ends; one asked for while closing is this close.
  if (FClosing || FLockWaiting) {
    FCloseAfterWait = FCloseAfterWait || !FClosing;
    AEvent->ignore();
    return;
  }
  FClosing = true;
  const bool close = FormCloseQuery() && KeepPluginsAtClose();
  FClosing = false;
  if (!close) {
    AEvent->ignore();
    return;
  }
  AEvent->accept();
  // What the panes run ends with the window, as with a closed pane: a find that
  // lets events through would otherwise hold the program's loop (and the process)
  // after the window has gone, and report to nobody when done.
  for (TMemoFrame* frame : Frames()) frame->ReleaseViews();
}

bool TfrmMain::FormCloseQuery() { return CloseQuery(*this, *FDialogs); }

TfrmMain::~TfrmMain() {
  qApp->removeEventFilter(this);
  // The editors and hex views outlive this object by a little: their changes must
  // not reach it.
  for (TMemoFrame* frame : Frames()) {
    TQorFMXMemo* memo = frame->QorFMXMemo1;
    memo->OnTextChange = nullptr;
    memo->OnCursorChange = nullptr;
    memo->OnSelectionChange = nullptr;
    memo->OnUndoChange = nullptr;
    disconnect(frame->HexView1, nullptr, this, nullptr);
  }
  if (FCompletion) FCompletion->ParseTimer->stop();
  delete FStatusProgress;
  FStatusProgress = nullptr;
  FinishPlugins();
  // The watch's worker is joined here; no batch arrives after this.
  FMonitoring.reset();
  FProgressAnimation->stop();
  AutosaveTimer->stop();
  // Then (FileHistory is a value) the search-results controller, the folder-tree
  // controller and the working-files list, once nothing can call them.
  FSearchTree.reset();   // cancels a running search task without waiting for it
  FFoldersTree.reset();  // waits for running listings
  FWorkFiles.reset();  // its tree items go before the tree view
  // The completion engine goes last: it waits for a running parse, then writes
  // its unit cache (errors swallowed).
  FCompletion.reset();
  if (frmMain == this) frmMain = nullptr;
}

bool TfrmMain::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // A close that waits for another instance's turn has asked about unsaved text
  // (or will) and taken the settings as they were: the window repaints and says
  // what it waits for, but takes no keys or clicks that would change either. The
  // boxes the close shows are windows of their own and take theirs.
  if (FClosing && FLockWaiting && IsUserInput(AEvent->type()) && AWatched->isWidgetType() &&
      static_cast<QWidget*>(AWatched)->window() == this) {
    AEvent->accept();  // a shortcut override accepted: no shortcut runs for the key
    return true;
  }
  // A dialog or message box of this window closed: without a window manager (or
  // with one that does not) nothing gives the activation back, and until a click
  // the window's keys (Ctrl+Q, Ctrl+S...) go nowhere. Take it back when no other
  // window has it.
  if (AEvent->type() == QEvent::Hide && AWatched->isWidgetType() && AWatched != this) {
    const auto* widget = static_cast<QWidget*>(AWatched);
    if (widget->isWindow() && widget->parentWidget() && widget->parentWidget()->window() == this &&
        !(widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip)) {
      QTimer::singleShot(0, this, [this] {
        const QWidget* active = QApplication::activeWindow();
        if (isVisible() && (!active || !active->isVisible())) activateWindow();
      });
    }
  }
  if (AEvent->type() == QEvent::MouseButtonRelease || AEvent->type() == QEvent::KeyRelease) {
    if (TMemoFrame* frame = FrameOf(AWatched)) {
      if (AEvent->type() == QEvent::MouseButtonRelease) {
        MemoMouseUp(frame);
      } else {
        if (static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_F1 && !static_cast<QKeyEvent*>(AEvent)->isAutoRepeat()) {
          HelpSearch(frame->QorFMXMemo1->FullWordAtCursor());
        }
        MemoKeyUp(frame);
      }
    }
  }
  return QMainWindow::eventFilter(AWatched, AEvent);
}

// ---- settings ---------------------------------------------------------------------------

TQorFMXMemo* TfrmMain::SettingsSourceMemo() const {
  return FSelectedMemo ? FSelectedMemo : MemoFrame2->QorFMXMemo1;
}

// The window's state as settings: the values that reading falls back on, and what
// writing stores.
std::vector<TStylerColors>& TfrmMain::StylerColors() {
  if (FStylerColors.empty()) {  // first call: the stylers still show the user's colours
    for (const TQorFMXMemoCustomStyler* styler : Stylers) {
      TStylerColors colors;
      colors.FComponentName = styler->objectName();
      const TElementStyles& styles = styler->AllStyles();
      for (int i = 0; i < styles.Count(); ++i) {
        colors.FElements.push_back({styles[i]->DisplayName(), styles[i]->FontColor()});
      }
      colors.FCommentStyle = styler->CommentStyle().TextColor;
      colors.FNumberStyle = styler->NumberStyle().TextColor;
      colors.FHighlightStyle = styler->HighlightStyle().TextColor;
      colors.FHighlightStyleBackground = styler->HighlightStyle().BkColor;
      colors.FURLStyle = styler->URLStyle().TextColor;
      FStylerColors.push_back(std::move(colors));
    }
  }
  return FStylerColors;
}

// The stylers draw the user's colours, each made readable on the editors' background:
// a colour chosen for one theme (light grey symbols for the dark one) stays visible
// in the other, and the user's own choice is what the settings keep.
void TfrmMain::ShowStylerColors() {
  const uint32_t fill = SettingsSourceMemo()->StyleColors().MemoFill;
  const auto readable = [fill](uint32_t AColor) { return ReadableColor(AColor, fill); };
  for (const TStylerColors& colors : StylerColors()) {
    for (TQorFMXMemoCustomStyler* styler : Stylers) {
      if (styler->objectName() != colors.FComponentName) continue;
      const TElementStyles& styles = styler->AllStyles();
      for (int i = 0; i < styles.Count() && i < static_cast<int>(colors.FElements.size()); ++i) {
        styles[i]->SetFontColor(readable(colors.FElements[static_cast<size_t>(i)].FColor));
      }
      TCharStyle comment = styler->CommentStyle();
      comment.TextColor = readable(colors.FCommentStyle);
      styler->SetCommentStyle(comment);
      TCharStyle number = styler->NumberStyle();
      number.TextColor = readable(colors.FNumberStyle);
      styler->SetNumberStyle(number);
      TCharStyle highlight = styler->HighlightStyle();
      highlight.TextColor = colors.FHighlightStyle;  // drawn on its own background
      highlight.BkColor = colors.FHighlightStyleBackground;
      styler->SetHighlightStyle(highlight);
      TCharStyle url = styler->URLStyle();
      url.TextColor = readable(colors.FURLStyle);
      styler->SetURLStyle(url);
      styler->ContentChanged();
    }
  }
}

TAppSettings TfrmMain::CurrentSettings() {
  TAppSettings settings;
  settings.FStylers = StylerColors();
  settings.FThemeIndex = FThemeIndex;
  settings.FPluginsPanelVisible = !PluginsPanel->isHidden();
  settings.FTabControl1Visible = !TabControl1->isHidden();
  settings.FSplitter1Visible = FSplitter1Visible;
  settings.FMemoGutterLightFontColor = FMemoGutterLightFontColor;
  settings.FMemoGutterDarkFontColor = FMemoGutterDarkFontColor;
  settings.FRTLPath = FRTLPath;
  settings.FSearchPath = FSearchPath;
  settings.FFileNameMask = edFileNameMask->text();
  settings.FFoldersInclude = edFoldersInclude->text();
  settings.FFoldersExclude = edFoldersExclude->text();
  settings.FCaseSensitive = chkCaseSensitive->isChecked();

  TQorFMXMemo* memo = SettingsSourceMemo();
  TMemoSettings& general = settings.FMemoSettings;
  general.FShowActiveLine = memo->ActiveLineSettings().ShowActiveLine();
  general.FShowActiveIndicator = memo->ActiveLineSettings().ShowActiveLineIndicator();
  general.FAutoOpen = FMemoSettings.FAutoOpen;
  general.FMarginVisible = memo->ShowRightMargin();
  general.FMarginColumn = memo->RightMargin();
  general.FGutterVisible = GetGutterVisible(memo);
  general.FGutterShowLineNumbers = memo->Gutter().ShowLineNumbers();
  general.FGutterShowLeadingZeroes = memo->Gutter().ShowLeadingZeros();
  general.FGutterWidth = GetGutterWidth(memo);
  general.FTabStop = (memo->focusPolicy() & Qt::TabFocus) != 0;
  general.FTabSize = memo->TabSize();
  general.FSmartTabs = memo->SmartTabs();
  general.FWantTab = memo->WantTab();

  settings.FFullScreen = isFullScreen();
  const QRect geometry = isMaximized() ? normalGeometry() : this->geometry();
  settings.FLeft = geometry.left();
  settings.FTop = geometry.top();
  settings.FWidth = geometry.width();
  settings.FHeight = geometry.height();
  return settings;
}

void TfrmMain::ApplySettings(const TAppSettings& ASettings) {
  for (const TStylerColors& colors : ASettings.FStylers) {
    for (TStylerColors& own : StylerColors()) {
      if (own.FComponentName == colors.FComponentName) own = colors;
    }
  }
  ShowStylerColors();
  FThemeIndex = ASettings.FThemeIndex;
  PluginsPanel->setVisible(ASettings.FPluginsPanelVisible);
  TabControl1->setVisible(ASettings.FTabControl1Visible);
  SetSplitter1Visible(ASettings.FSplitter1Visible);
  FMemoGutterLightFontColor = ASettings.FMemoGutterLightFontColor;
  FMemoGutterDarkFontColor = ASettings.FMemoGutterDarkFontColor;
  SetRTLPath(ASettings.FRTLPath);
  FSearchPath = ASettings.FSearchPath;
  edFileNameMask->setText(ASettings.FFileNameMask);
  edFoldersInclude->setText(ASettings.FFoldersInclude);
  edFoldersExclude->setText(ASettings.FFoldersExclude);
  chkCaseSensitive->setChecked(ASettings.FCaseSensitive);
  FMemoSettings = ASettings.FMemoSettings;
}

void TfrmMain::ApplyPosition(const TAppSettings& ASettings) {
  if (ASettings.FFullScreen) {
    setWindowState(windowState() | Qt::WindowFullScreen);
    return;
  }
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  setGeometry(KeepOnScreen(ASettings.FLeft, ASettings.FTop, ASettings.FWidth, ASettings.FHeight, screens,
                           QSize(DefaultWidth, DefaultHeight)));
}

void TfrmMain::LoadSettings() {
  TSettingsFile file(TSettingsFile::DefaultFileName());
  // Defaults: the stylers' colours and the side bar as the window shows them, the
  // window centred at the form's size, everything else as a missing file gives it.
  const TAppSettings current = CurrentSettings();
  TAppSettings settings;
  settings.FStylers = current.FStylers;
  settings.FTabControl1Visible = current.FTabControl1Visible;
  settings.FSplitter1Visible = current.FSplitter1Visible;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, DefaultWidth, DefaultHeight);
  const QPoint centre = CentredOrigin(area, QSize(DefaultWidth, DefaultHeight));
  settings.FLeft = centre.x();
  settings.FTop = centre.y();
  const QString error = LoadAppSettings(file, settings);
  ApplySettings(settings);
  for (TMemoFrame* frame : Frames()) ApplyMemoSettings(frame->QorFMXMemo1);
  ApplyPosition(settings);
  if (!error.isEmpty()) {
    // Told once the window shows; the defaults stand meanwhile.
    QTimer::singleShot(0, this, [this, error] { FDialogs->ShowMessage(error); });
  }
}

QString TfrmMain::SaveSettings() {
  TSettingsFile file(TSettingsFile::DefaultFileName());
  TLiveLockWait wait = LiveLockWait(file.FileName());
  return SaveAppSettings(file, CurrentSettings(), wait.Waiter());
}

void TfrmMain::SetRTLPath(const QString& AValue) {
  FRTLPath = AValue;
  if (edPathToRtl->text() != AValue) edPathToRtl->setText(AValue);
}

void TfrmMain::SetSplitter1Visible(bool AValue) {
  FSplitter1Visible = AValue;
  if (QWidget* handle = SideSplitter->handle(1)) handle->setEnabled(AValue);
  SideSplitter->setHandleWidth(AValue ? style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, SideSplitter) : 0);
}

void TfrmMain::ApplyMemoSettings(TQorFMXMemo* AMemo) {
  if (!AMemo) return;
  const TMemoSettings& s = FMemoSettings;
  AMemo->ActiveLineSettings().SetShowActiveLine(s.FShowActiveLine);
  AMemo->ActiveLineSettings().SetShowActiveLineIndicator(s.FShowActiveIndicator);
  AMemo->SetShowRightMargin(s.FMarginVisible);
  AMemo->SetRightMargin(s.FMarginColumn);
  SetGutterVisible(AMemo, s.FGutterVisible);
  AMemo->Gutter().SetShowLineNumbers(s.FGutterShowLineNumbers);
  AMemo->Gutter().SetShowLeadingZeros(s.FGutterShowLeadingZeroes);
  SetGutterWidth(AMemo, s.FGutterWidth);
  AMemo->setFocusPolicy(s.FTabStop ? Qt::StrongFocus : Qt::ClickFocus);
  AMemo->SetTabSize(s.FTabSize);
  AMemo->SetSmartTabs(s.FSmartTabs);
  AMemo->SetWantTab(s.FWantTab);
}

void TfrmMain::SetGutterVisible(TQorFMXMemo* AMemo, bool AValue) {
  if (AMemo && AMemo->GetGutter()) AMemo->SetGutterVisible(AValue);
}

void TfrmMain::SetGutterWidth(TQorFMXMemo* AMemo, float AValue) {
  if (!AMemo || !AMemo->GetGutter()) return;
  const float width = GutterWidthAfterSet(static_cast<float>(AMemo->GutterWidthSetting()), AValue);
  AMemo->SetGutterWidth(static_cast<int>(width));
}

bool TfrmMain::GetGutterVisible(const TQorFMXMemo* AMemo) {
  return AMemo && AMemo->GetGutter() && AMemo->GutterVisible();
}

float TfrmMain::GetGutterWidth(const TQorFMXMemo* AMemo) {
  if (!AMemo || !AMemo->GetGutter()) return NoGutterWidth;
  return static_cast<float>(AMemo->GutterWidthSetting());
}

}  // namespace iw
