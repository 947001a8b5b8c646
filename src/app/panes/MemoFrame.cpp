// The editor pane; see MemoFrame.h.
#include "app/panes/MemoFrame.h"

#include "app/common/TagImage.h"
#include "app/views/HexPane.h"
#include "app/views/ZipView.h"
#include "editor/QorFMXMemo.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <initializer_list>

namespace iw {
namespace {

// The header's fixed height, also used as the width and height of each square header button.
constexpr int HeaderHeight = 33;
constexpr int FindBarHeight = 26;
// Margins of the go-to panel over the views.
constexpr int GoToLeft = 50;
// With GoToLeft, GoToRight and GoToBottom, this places the go-to panel over the views. In a 600 by
// 800 pane, a list panel sits at (50, 32) with width 600-50-50=500 and height 800-32-200=568.
constexpr int GoToTop = 32;
constexpr int GoToRight = 50;
constexpr int GoToBottom = 200;

// Builds a square, flat header button and tags it with the pane's number. The window's handlers
// map a sender's tag back to its pane through GetMemoFrameByTag.
QToolButton* PaneButton(QWidget* AParent, const QString& AName, const QString& AText, int APane) {
  auto* button = new QToolButton(AParent);
  button->setObjectName(AName);
  button->setText(AText);
  button->setFixedSize(HeaderHeight, HeaderHeight);
  button->setAutoRaise(true);
  SetTag(button, APane);
  return button;
}

// Holds the image inside its button with margins of 4, under the button's text.
TTagImage* ButtonImage(QToolButton* AButton, const QString& AName, int AImageTag) {
  auto* image = new TTagImage(AButton, AName, AImageTag);
  auto* layout = new QHBoxLayout(AButton);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(image);
  return image;
}

// Returns the first URL that is a local file and skips any others. It gives an empty string when
// there is no mime data or no local file, and callers read that empty string as nothing to open.
QString FirstDroppedFile(const QMimeData* AData) {
  if (!AData) return {};
  for (const QUrl& url : AData->urls()) {
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return {};
}

}  // namespace

// Compares case-insensitively using the default locale and ignores surrounding blanks in the
// filter. A blank filter matches every row, so " unit " matches "MyUnit1.pas".
bool GoToFilterMatches(const QString& AFilter, const QString& AItemText) {
  const QLocale locale;
  const QString filter = locale.toLower(AFilter.trimmed());
  return filter.isEmpty() || locale.toLower(AItemText).contains(filter);
}

// The order matters. BuildFindBar puts the header and the views built before it into the pane's
// layout. The event filters installed by SetFormEditorDefaults reach pnlGoTo, so the go-to panel
// must exist first.
TMemoFrame::TMemoFrame(QWidget* AParent, const QString& AName, int ATag) : QWidget(AParent), FTag(ATag) {
  setObjectName(AName);
  SetTag(this, ATag);
  setAcceptDrops(true);
  BuildHeader();
  BuildViews();
  BuildFindBar();
  BuildGoToPanel();
  SetFormEditorDefaults();
}

void TMemoFrame::BuildHeader() {
  pnlMemoStatus = new QWidget(this);
  pnlMemoStatus->setObjectName(QStringLiteral("pnlMemoStatus"));
  pnlMemoStatus->setFixedHeight(HeaderHeight);
  lbFileName = new QLabel(QStringLiteral("File"), pnlMemoStatus);
  lbFileName->setObjectName(QStringLiteral("lbFileName"));
  lbFileName->setWordWrap(false);
  lbFilePath = new QLabel(pnlMemoStatus);
  lbFilePath->setObjectName(QStringLiteral("lbFilePath"));
  lbFilePath->setWordWrap(false);
  // An ignored horizontal size policy lets a long folder path shrink instead of widening the pane.
  // Its stretch of 1 gives it whatever width the name and buttons leave.
  lbFilePath->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  btnSplitEditor = PaneButton(pnlMemoStatus, QStringLiteral("btnSplitEditor"), QStringLiteral("Split Editor"), FTag);
  Image2 = ButtonImage(btnSplitEditor, QStringLiteral("Image2"), 12);
  btnCloseFrame = PaneButton(pnlMemoStatus, QStringLiteral("btnCloseFrame"), QStringLiteral("X"), FTag);
  Image1 = ButtonImage(btnCloseFrame, QStringLiteral("Image1"), 13);

  auto* layout = new QHBoxLayout(pnlMemoStatus);
  layout->setContentsMargins(8, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(lbFileName);
  layout->addWidget(lbFilePath, 1);
  layout->addWidget(btnSplitEditor);
  layout->addWidget(btnCloseFrame);
}

void TMemoFrame::BuildViews() {
  ImageScrollBox = new QScrollArea(this);
  ImageScrollBox->setObjectName(QStringLiteral("ImageScrollBox"));
  ImageScrollBox->setAlignment(Qt::AlignCenter);
  ImageScrollBox->setFrameShape(QFrame::NoFrame);
  // Created without a parent; setWidget hands it to the scroll area, which then owns it.
  ImageViewer1 = new QLabel;
  ImageViewer1->setObjectName(QStringLiteral("ImageViewer1"));
  ImageViewer1->setAlignment(Qt::AlignCenter);
  ImageScrollBox->setWidget(ImageViewer1);
  ImageScrollBox->hide();
  if (FTag == 2) SetTag(ImageViewer1, FTag);
  QorFMXMemo1 = new TQorFMXMemo(this);
  QorFMXMemo1->setObjectName(QStringLiteral("QorFMXMemo1"));
  SetTag(QorFMXMemo1, FTag);
  treeZipView = new QTreeView(this);
  treeZipView->setObjectName(QStringLiteral("treeZipView"));
  treeZipView->setHeaderHidden(true);
  treeZipView->setUniformRowHeights(true);
  SetTag(treeZipView, FTag);
  treeZipView->hide();
  HexView1 = new THexPane(this);
  HexView1->setObjectName(QStringLiteral("HexView1"));
  SetTag(HexView1, FTag);
  HexView1->hide();
  HexView1->GiveWayTo({QorFMXMemo1, ImageScrollBox, treeZipView});
}

// Empties and hides the hex, archive and image views, leaving the editor as the shown view. The
// window's close command calls this before it clears the editor's text.
void TMemoFrame::ReleaseViews() {
  HexView1->CloseFile();  // a find running in it stops at its next block
  HexView1->hide();
  HideZipTree(treeZipView);
  ImageViewer1->setPixmap(QPixmap());
  ImageScrollBox->hide();
}

// Checks the hex, archive and image views in that order and returns the first that was not hidden,
// else the editor. isHidden reads each view's own hide flag, so the answer holds even while the
// pane itself is hidden.
QWidget* TMemoFrame::ShownView() const {
  for (QWidget* view : std::initializer_list<QWidget*>{HexView1, treeZipView, ImageScrollBox}) {
    if (!view->isHidden()) return view;
  }
  return QorFMXMemo1;
}

// isVisibleTo asks whether the widget would show once the pane does. A widget anywhere inside the
// shown view, the find bar or the go-to panel counts as already holding the keys, so
// GiveKeysToPane leaves it alone.
bool TMemoFrame::TakesKeys(const QWidget* AWidget) const {
  if (!AWidget || !AWidget->isVisibleTo(this)) return false;
  for (const QWidget* place : std::initializer_list<const QWidget*>{ShownView(), pnlMemoFind, pnlGoTo}) {
    if (place == AWidget || place->isAncestorOf(AWidget)) return true;
  }
  return false;
}

void TMemoFrame::BuildFindBar() {
  pnlMemoFind = new QWidget(this);
  pnlMemoFind->setObjectName(QStringLiteral("pnlMemoFind"));
  pnlMemoFind->setFixedHeight(FindBarHeight);
  lbFindText = new QLabel(QStringLiteral("Find text:"), pnlMemoFind);
  lbFindText->setObjectName(QStringLiteral("lbFindText"));
  edFindText = new QLineEdit(pnlMemoFind);
  edFindText->setObjectName(QStringLiteral("edFindText"));
  btnFindText = new QPushButton(QStringLiteral("Find"), pnlMemoFind);
  btnFindText->setObjectName(QStringLiteral("btnFindText"));
  btnFindText->setFixedWidth(80);
  btnCloseFindBar = new QPushButton(QStringLiteral("X"), pnlMemoFind);
  btnCloseFindBar->setObjectName(QStringLiteral("btnCloseFindBar"));
  btnCloseFindBar->setFixedWidth(28);
  auto* layout = new QHBoxLayout(pnlMemoFind);
  layout->setContentsMargins(4, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(lbFindText);
  layout->addWidget(edFindText, 1);
  layout->addWidget(btnFindText);
  layout->addWidget(btnCloseFindBar);
  pnlMemoFind->hide();

  // Header on top, the three views stacked in one cell, the find bar at the bottom.
  auto* views = new QGridLayout;
  views->setContentsMargins(0, 0, 0, 0);
  views->addWidget(ImageScrollBox, 0, 0);
  views->addWidget(QorFMXMemo1, 0, 0);
  views->addWidget(treeZipView, 0, 0);
  views->addWidget(HexView1, 0, 0);
  auto* layoutAll = new QVBoxLayout(this);
  layoutAll->setContentsMargins(0, 0, 0, 0);
  layoutAll->setSpacing(0);
  layoutAll->addWidget(pnlMemoStatus);
  // The stacked views take all height left between the header and the find bar.
  layoutAll->addLayout(views, 1);
  layoutAll->addWidget(pnlMemoFind);
}

void TMemoFrame::BuildGoToPanel() {
  // The panel is never added to a layout: LayoutGoToPanel places it by hand, floating over the
  // views.
  pnlGoTo = new QWidget(this);
  pnlGoTo->setObjectName(QStringLiteral("pnlGoTo"));
  pnlGoTo->setAutoFillBackground(true);
  lbGoToHint = new QLabel(pnlGoTo);
  lbGoToHint->setObjectName(QStringLiteral("lbGoToHint"));
  lbGoToHint->setFixedHeight(16);
  lbGoToHint->setWordWrap(false);
  edGoToFilter = new QLineEdit(pnlGoTo);
  edGoToFilter->setObjectName(QStringLiteral("edGoToFilter"));
  edGoToFilter->setFixedHeight(22);
  ListView1 = new QListWidget(pnlGoTo);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  auto* layout = new QVBoxLayout(pnlGoTo);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(lbGoToHint);
  layout->addWidget(edGoToFilter);
  layout->addSpacing(4);
  layout->addWidget(ListView1, 1);
  pnlGoTo->hide();

  // textEdited fires only on the user's typing, so text set from code does not refilter the list.
  connect(edGoToFilter, &QLineEdit::textEdited, this, [this] { ApplyGoToFilter(); });
  // A double click runs the go-to only when a row is current, passing the list as the source.
  connect(ListView1, &QListWidget::itemDoubleClicked, this, [this] {
    if (ListView1->currentItem() && OnGoToExec) OnGoToExec(ListView1);
  });
  // Keys in the filter edit and the list are routed through eventFilter to GoToFilterKey and
  // GoToListKey.
  edGoToFilter->installEventFilter(this);
  ListView1->installEventFilter(this);
}

void TMemoFrame::SetFormEditorDefaults() {
  TQorFMXMemo& memo = *QorFMXMemo1;
  memo.SetAdaptToStyle(true);
  memo.ActiveLineSettings().SetShowActiveLine(false);
  memo.ActiveLineSettings().SetShowActiveLineIndicator(false);
  memo.ActiveLineSettings().SetActiveLineAtCursor(true);
  // "(" opens the parameter list, "," moves on to the next parameter.
  memo.AutoCompletion().SetStartToken(QStringLiteral(".,("));
  memo.AutoCompletion().SetWidth(400);
  memo.SetCaseSensitive(false);
  memo.SetFont(TQorFMXMemo::DefaultFont());
  memo.Gutter().SetFont(TQorFMXMemo::DefaultFont());
  memo.SetTabSize(4);
  memo.SetTrimTrailingSpaces(false);
  memo.SetUseStyler(true);
  memo.SetUrlAware(false);
  memo.SetWantTab(true);
  memo.setCursor(Qt::IBeamCursor);
  memo.setAcceptDrops(true);
  // The editor's viewport receives the drops. The filter installed below routes them to DragEvent,
  // so file drops open the file instead of reaching the editor.
  memo.viewport()->setAcceptDrops(true);
  memo.installEventFilter(this);
  memo.viewport()->installEventFilter(this);
}

void TMemoFrame::SaveMemoLines(const QString& AFileName) {
  // An empty name saves under the pane's current file name.
  const QString name = AFileName.isEmpty() ? FPredFileName : AFileName;
  FSaveFileName = name;
  // OnAfterSave runs here, before the lines are written; FFileChanged is cleared only after
  // SaveToFile returns.
  DoAfterSave();
  QorFMXMemo1->Lines().SaveToFile(name);
  FFileChanged = false;
}

void TMemoFrame::DoAfterSave() {
  if (OnAfterSave) OnAfterSave(this);
}

void TMemoFrame::SetGotoKind(uint8_t AKind) {
  FGotoKind = AKind;
  LayoutGoToPanel();
  // Raised so the panel lies above whichever stacked view is shown.
  pnlGoTo->raise();
}

void TMemoFrame::LayoutGoToPanel() {
  // Clamped at 0 so a pane narrower than 100 gives no negative width.
  const int width = qMax(0, this->width() - GoToLeft - GoToRight);
  if (FGotoKind == gkLine) {
    // Only the hint and the filter edit: the panel ends where the list begins.
    pnlGoTo->layout()->activate();
    pnlGoTo->setGeometry(GoToLeft, GoToTop, width, ListView1->geometry().top());
    // Before the layout has any size the list's top may be 0, so the height falls back to the hint
    // plus the filter.
    if (pnlGoTo->height() <= 0) pnlGoTo->setFixedHeight(lbGoToHint->height() + edGoToFilter->height());
  } else {
    // Undoes the fixed height the line kind may have set, so the list panel can take its full
    // height.
    pnlGoTo->setMinimumHeight(0);
    pnlGoTo->setMaximumHeight(QWIDGETSIZE_MAX);
    pnlGoTo->setGeometry(GoToLeft, GoToTop, width, qMax(0, height() - GoToTop - GoToBottom));
  }
}

void TMemoFrame::ApplyGoToFilter() {
  const QString filter = edGoToFilter->text();
  for (int i = 0; i < ListView1->count(); ++i) {
    QListWidgetItem* item = ListView1->item(i);
    item->setHidden(!GoToFilterMatches(filter, item->text()));
  }
  // Hiding rows can hide the current one, so the default row is picked again.
  HighlightDefaultGoToRow();
}

// Enter takes the highlighted row: the first one shown, or in the file list the
// first whose name is the filter itself (Unit1.pas before MyUnit1.pas). None when
// the filter shows no row, so that Enter hands the typed text on.
void TMemoFrame::HighlightDefaultGoToRow() {
  const QString typed = edGoToFilter->text().trimmed();
  int first = -1;
  for (int i = 0; i < ListView1->count(); ++i) {
    const QListWidgetItem* item = ListView1->item(i);
    if (item->isHidden()) continue;
    if (first < 0) first = i;
    // With filter "Unit1.pas" and visible rows "MyUnit1.pas" then "Unit1.pas", first starts at 0
    // and the exact match moves it to 1. In the other kinds the first visible row stays.
    if (FGotoKind == gkFile && !typed.isEmpty() && item->text().compare(typed, Qt::CaseInsensitive) == 0) {
      first = i;
      break;
    }
  }
  // With no visible row this is -1, which clears the current item.
  ListView1->setCurrentRow(first);
}

void TMemoFrame::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  LayoutGoToPanel();
}

void TMemoFrame::changeEvent(QEvent* AEvent) {
  QWidget::changeEvent(AEvent);
  // A zoom reaches the pane as a font change.
  if (AEvent->type() == QEvent::FontChange) FitGoToPanelToFont();
}

// The hint and the filter keep the form's heights (16 and 22) at the usual font
// and grow with a zoomed one, so that their text is never cut.
void TMemoFrame::FitGoToPanelToFont() {
  // A font 20 high gives a hint of 20 and a filter of 26. At the usual size the minimums of 16 and
  // 22 hold.
  const QFontMetrics metrics(font());
  lbGoToHint->setFixedHeight(qMax(16, metrics.height()));
  edGoToFilter->setFixedHeight(qMax(22, metrics.height() + 6));
  // While FGotoKind is still 0 the panel is left as it is.
  if (FGotoKind != 0) LayoutGoToPanel();
}

// Returns true to consume the key. Up and Down go to OnGoToUpDown, so the list moves while typing
// stays in the filter. Other keys return false and reach the edit.
bool TMemoFrame::GoToFilterKey(int AKey) {
  switch (AKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // With a current row the list is passed; otherwise the edit is passed, so the handler acts
      // on the typed text.
      if (OnGoToExec) OnGoToExec(ListView1->currentItem() ? static_cast<QObject*>(ListView1) : edGoToFilter);
      return true;
    case Qt::Key_Escape:
      if (OnGoToHide) OnGoToHide();
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (OnGoToUpDown) OnGoToUpDown(AKey);
      return true;
    default:
      return false;
  }
}

// Unlike the filter, arrows are not consumed here, so the list moves its own selection.
bool TMemoFrame::GoToListKey(int AKey) {
  if (AKey == Qt::Key_Return || AKey == Qt::Key_Enter) {
    if (OnGoToExec) OnGoToExec(ListView1);
    return true;
  }
  if (AKey == Qt::Key_Escape) {
    if (OnGoToHide) OnGoToHide();
    return true;
  }
  return false;
}

bool TMemoFrame::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AEvent->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(AEvent)->key();
    if (AWatched == edGoToFilter) return GoToFilterKey(key);
    if (AWatched == ListView1) return GoToListKey(key);
  }
  if (AWatched == QorFMXMemo1 || AWatched == QorFMXMemo1->viewport()) {
    // A click into the editor closes the go-to panel but is not consumed, so the editor still
    // places its caret.
    if (AEvent->type() == QEvent::MouseButtonPress && pnlGoTo->isVisible() && OnGoToHide) OnGoToHide();
    // Drag events are consumed so the editor's own text drop handling never sees them.
    if (DragEvent(AEvent)) return true;
  }
  return QWidget::eventFilter(AWatched, AEvent);
}

// Drops onto the editor are handled like drops onto the pane.
bool TMemoFrame::DragEvent(QEvent* AEvent) {
  switch (AEvent->type()) {
    case QEvent::DragEnter:
      dragEnterEvent(static_cast<QDragEnterEvent*>(AEvent));
      return true;
    case QEvent::DragMove:
      dragMoveEvent(static_cast<QDragMoveEvent*>(AEvent));
      return true;
    case QEvent::Drop:
      dropEvent(static_cast<QDropEvent*>(AEvent));
      return true;
    default:
      return false;
  }
}

void TMemoFrame::dragEnterEvent(QDragEnterEvent* AEvent) {
  // Refuses drags that carry no local file; the copy action leaves the source file in place.
  if (FirstDroppedFile(AEvent->mimeData()).isEmpty()) return AEvent->ignore();
  AEvent->setDropAction(Qt::CopyAction);
  AEvent->accept();
}

void TMemoFrame::dragMoveEvent(QDragMoveEvent* AEvent) {
  // Qt sends move events only to a widget that accepted the enter, so no check is repeated here.
  AEvent->setDropAction(Qt::CopyAction);
  AEvent->accept();
}

// A drop without a local file opens nothing.
void TMemoFrame::dropEvent(QDropEvent* AEvent) {
  const QString fileName = FirstDroppedFile(AEvent->mimeData());
  if (fileName.isEmpty()) return AEvent->ignore();
  AEvent->setDropAction(Qt::CopyAction);
  AEvent->accept();
  // The owner receives the pane and the path and decides how to open it.
  if (OnDropFile) OnDropFile(this, fileName);
}

}  // namespace iw
