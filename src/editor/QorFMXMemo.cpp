// The editor control widget.
#include "editor/QorFMXMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QInputMethod>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>
#include <cmath>

#include "editor/CustomStyler.h"
#include "editor/ElementStyle.h"
#include "editor/MemoIcons.h"
#include "editor/MemoPainter.h"
#include "editor/UrlTokens.h"

namespace {

// TAlphaColor uses QRgb's layout (alpha in the top byte, then red, green, blue), so QColor reads
// it directly.
QColor ToColor(TAlphaColor C) { return QColor::fromRgba(C); }

}  // namespace

// The gutter: a child of the scroll area placed in the viewport's left margin.
class TMemoGutterWidget : public QWidget {
 public:
  // The gutter widget owns no state: it paints and reports mouse presses through the control that
  // is its parent.
  explicit TMemoGutterWidget(TQorFMXMemo* AMemo) : QWidget(AMemo), FMemo(AMemo) {
    setObjectName(QStringLiteral("gutter"));
  }

 protected:
  void paintEvent(QPaintEvent* AEvent) override {
    QPainter Painter(this);
    FMemo->PaintGutterWidget(Painter, AEvent->rect());
  }
  void mousePressEvent(QMouseEvent* AEvent) override {
    // The y is in gutter coordinates, which share the viewport's rows because the gutter sits at
    // the viewport's top.
    FMemo->GutterMouseDown(AEvent->position().y());
  }
  // A double click follows a press, so FGutterLine already holds the line that press hit.
  void mouseDoubleClickEvent(QMouseEvent*) override { FMemo->GutterDblClick(); }

 private:
  TQorFMXMemo* FMemo;
};

// ---- construction -----------------------------------------------------------------

TQorFMXMemo::TQorFMXMemo(QWidget* AParent) : QAbstractScrollArea(AParent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAutoFillBackground(false);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The font reaches the gutter and the painter before UpdateCellSize and UpdateViewMetrics
  // measure with it.
  FFont = DefaultFont();
  FGutter.SetFont(FFont);
  FPainter = std::make_unique<TMemoPainter>(*this);
  FPainter->SetFont(FFont);
  // The gutter widget must exist before the margins and view metrics are set, because
  // UpdateViewMetrics positions it.
  FGutterWidget = new TMemoGutterWidget(this);
  setViewportMargins(GutterPixels(), 0, 0, 0);
  // Marking the gutter dirty makes the next UpdateGutterWidth measure it again even when the line
  // count is unchanged.
  FGutter.OnChange = [this] {
    FGutterDirty = true;
    Invalidate();
  };
  // FApplyingScroll is set while the control itself moves the bars, so only the user's scrolling
  // reaches VertScrollChange and HorzScrollChange.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int V) {
    if (!FApplyingScroll) VertScrollChange(V);
  });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int V) {
    if (!FApplyingScroll) HorzScrollChange(V);
  });
  FBlinkTimer.setInterval(500);
  // Each tick flips the caret between shown and hidden every 500 ms and repaints the viewport.
  connect(&FBlinkTimer, &QTimer::timeout, this, [this] {
    FBlinkOn = !FBlinkOn;
    viewport()->update();
  });
  BuildContextMenu();
  InitInput();
  // The cell size is measured before the first metrics. UpdateViewMetrics runs again after resize
  // so the model sees the 400 by 300 size.
  UpdateCellSize();
  resize(400, 300);
  UpdateViewMetrics();
}

TQorFMXMemo::~TQorFMXMemo() {
  // The scroll bars are disconnected so that value changes during teardown do not call back into
  // the control.
  DestroyPopup();
  disconnect(FStylerGone);
  FBlinkTimer.stop();
  verticalScrollBar()->disconnect(this);
  horizontalScrollBar()->disconnect(this);
  // The undo list is marked so that its Clear during destruction fires nothing.
  FUndoList->Destroying = true;
}

QFont TQorFMXMemo::DefaultFont() {
  // The control uses Courier New at 12 points when it is installed, else the system's fixed-pitch
  // font.
  if (QFontDatabase::families().contains(QStringLiteral("Courier New"))) {
    QFont F(QStringLiteral("Courier New"));
    F.setPointSize(12);
    return F;
  }
  return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

void TQorFMXMemo::BuildContextMenu() {
  FMemoContext = new QMenu(this);
  struct TItem {
    const char* Caption;
    int Tag;
  };
  // Each action keeps its tag in data(); PrepareContextMenu, ContextMenuItemClick and
  // GetContextMenuItem all find the command by that number.
  auto AddGroup = [this](const char* ACaption, std::initializer_list<TItem> AItems) {
    QMenu* Sub = FMemoContext->addMenu(QString::fromLatin1(ACaption));
    for (const TItem& I : AItems) {
      QAction* Item = Sub->addAction(QString::fromLatin1(I.Caption));
      Item->setData(I.Tag);
      connect(Item, &QAction::triggered, this, [this, Item] { ContextMenuItemClick(Item); });
    }
  };
  AddGroup("ClipBoard", {{"Redo", 1}, {"Undo", 2}, {"Cut", 3}, {"Copy", 4}, {"Paste", 5}});
  AddGroup("Select", {{"Select Word", 6}, {"Select All", 7}});
  AddGroup("Delete", {{"Delete Selection", 8}, {"Delete Line", 9}});
  UpdateContextMenuIcons();
}

void TQorFMXMemo::UpdateContextMenuIcons() {
  if (!FMemoContext) return;
  // The stroke colour follows the menu's window colour. Icons are rebuilt only when the stroke
  // differs from the cached FMenuIconStroke, at 16 px scaled by the device pixel ratio.
  const QColor Stroke = memo::IconStrokeFor(FMemoContext->palette().color(QPalette::Window));
  if (Stroke == FMenuIconStroke) return;
  FMenuIconStroke = Stroke;
  const std::pair<int, memo::TMenuIcon> Icons[] = {{3, memo::TMenuIcon::Cut},
                                                   {4, memo::TMenuIcon::Copy},
                                                   {5, memo::TMenuIcon::Paste},
                                                   {2, memo::TMenuIcon::Undo},
                                                   {1, memo::TMenuIcon::Redo}};
  for (const auto& [Tag, Icon] : Icons)
    if (QAction* Item = GetContextMenuItem(Tag))
      Item->setIcon(QIcon(memo::MenuIcon(Icon, Stroke, 16, devicePixelRatioF())));
}

// ---- font, cell and view metrics ------------------------------------------------------

void TQorFMXMemo::SetFont(const QFont& AValue) {
  FFont = AValue;
  // The painter gets the font first. UpdateCellSize then marks the gutter dirty, so the line
  // number width is measured again with the new metrics.
  FPainter->SetFont(FFont);
  UpdateCellSize();
  UpdateViewMetrics();
  Invalidate();
}

void TQorFMXMemo::UpdateCellSize() {
  const QFontMetricsF Metrics(FFont);
  // The cell width is the advance of 'W' and the height is the font height plus FLineSpacing, so
  // each row is a fixed number of pixels.
  FCellSize.W = Metrics.horizontalAdvance(QLatin1Char('W'));
  FCellSize.H = Metrics.height() + FLineSpacing;
  FGutterDirty = true;
  // UpdateViewMetrics positions FGutterWidget, so it is skipped until the gutter widget exists.
  if (FGutterWidget) UpdateViewMetrics();
}

void TQorFMXMemo::UpdateViewMetrics() {
  TViewMetrics V;
  V.GutterVisible = FGutterVisible;
  V.GutterWidth = GutterPixels();
  // The model's width includes the gutter because control coordinates start at the gutter's left
  // edge.
  V.Width = V.GutterWidth + viewport()->width();
  V.Height = viewport()->height();
  V.HorzScrollHeight = horizontalScrollBar()->sizeHint().height();
  const QRect Inner = contentsRect();
  // The gutter fills the margin left of the viewport, matching the viewport's height.
  FGutterWidget->setGeometry(Inner.left(), Inner.top(), GutterPixels(), viewport()->height());
  FGutterWidget->setVisible(FGutterVisible);
  SetViewMetrics(V);
}

void TQorFMXMemo::resizeEvent(QResizeEvent* AEvent) {
  QAbstractScrollArea::resizeEvent(AEvent);
  UpdateViewMetrics();
}

void TQorFMXMemo::changeEvent(QEvent* AEvent) {
  QAbstractScrollArea::changeEvent(AEvent);
  // A style change can alter the scroll bar's size hint, which feeds HorzScrollHeight.
  if (AEvent->type() == QEvent::StyleChange) UpdateViewMetrics();
}

// ---- gutter ----------------------------------------------------------------------------

QWidget* TQorFMXMemo::GetGutter() const { return FGutterWidget; }

int TQorFMXMemo::GetVertScrollWidth() const {
  // A hidden vertical bar takes no width.
  return verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
}

int TQorFMXMemo::GetHorzScrollHeight() const { return horizontalScrollBar()->sizeHint().height(); }

void TQorFMXMemo::SetGutterVisible(bool AValue) {
  if (FGutterVisible == AValue) return;
  FGutterVisible = AValue;
  // The margin is set before the metrics so that viewport()->width() already excludes the new
  // gutter.
  setViewportMargins(GutterPixels(), 0, 0, 0);
  UpdateViewMetrics();
  Invalidate();
}

void TQorFMXMemo::SetGutterWidth(int AValue) {
  // A negative width is stored as 0.
  AValue = qMax(AValue, 0);
  if (FGutterWidth == AValue) return;
  FGutterWidth = AValue;
  setViewportMargins(GutterPixels(), 0, 0, 0);
  UpdateViewMetrics();
  Invalidate();
}

void TQorFMXMemo::SetGutterScale(double AValue) {
  // The test rejects zero, negative values and NaN, since NaN fails "> 0".
  if (!(AValue > 0) || AValue == FGutterScale) return;
  FGutterScale = AValue;
  setViewportMargins(GutterPixels(), 0, 0, 0);
  UpdateViewMetrics();
  Invalidate();
}

int TQorFMXMemo::GutterPixels() const {
  if (!FGutterVisible) return 0;
  // The gutter never shrinks below its line numbers. With width 30 and scale 1.5 it is 45 px,
  // unless the numbers need more, say 52.
  return qMax(qRound(FGutterWidth * FGutterScale), LineNumberPixels());
}

// The width the widest line number of the text takes in the gutter font, with
// the gutter's margins and the room for a mark at its right edge. The widest
// digit stands for every digit, so the width changes only with the count of digits.
int TQorFMXMemo::LineNumberPixels() const {
  if (!FGutter.ShowLineNumbers()) return 0;
  // The largest number shown is the last index plus the start. For 250 lines from 1, that is 250;
  // an empty text counts as one line.
  const int Largest = qMax(FLines->Count(), 1) - 1 + FGutter.LineNumberStart();
  // A negative number gets one more place for its minus sign. The loop then adds a digit per power
  // of ten: 250 gives 3.
  int Digits = Largest < 0 ? 2 : 1;
  for (int N = Largest; N >= 10 || N <= -10; N /= 10) ++Digits;
  const QFont& Font = FGutter.Font();
  // Measured again only when the count of digits, the font or the row height changes.
  const TLineNumberShape Shape{Digits, FGutter.ShowLeadingZeros() ? FGutter.DigitCount() : 0, FCellSize.H,
                               FGutter.NumberSuffix()};
  if (Shape == FLineNumberShape && Font == FLineNumberFont) return FLineNumberPixels;
  // The real label, suffix included, is measured with each digit replaced by '0' and priced at the
  // widest digit's advance. Zero padding and the suffix are therefore counted correctly.
  QString Label = TMemoPainter::FormatLineNumber(FGutter, Largest) + FGutter.NumberSuffix();
  for (QChar& C : Label)
    if (C.isDigit()) C = u'0';
  const QFontMetricsF Metrics(Font);
  double Digit = 0;
  for (char16_t C = u'0'; C <= u'9'; ++C) Digit = qMax(Digit, Metrics.horizontalAdvance(QChar(C)));
  double Width = 0;
  for (const QChar C : Label) Width += C == u'0' ? Digit : Metrics.horizontalAdvance(C);
  FLineNumberShape = Shape;
  FLineNumberFont = Font;
  // There is 2 px of margin on each side of the number, then room for the mark and 3 px more,
  // rounded up to whole pixels.
  FLineNumberPixels = static_cast<int>(std::ceil(2 + Width + 2 + TMemoPainter::MarkSize(FCellSize.H) + 3));
  return FLineNumberPixels;
}

// The margin follows the gutter's width whenever the text or the gutter's font changes it.
void TQorFMXMemo::UpdateGutterWidth() {
  // FUpdatingGutter stops the margin and metrics calls below from entering this method again while
  // it runs.
  if (FUpdatingGutter || !FGutterWidget) return;
  // Only a new line count or a gutter or font change can change the width.
  if (!FGutterDirty && FLines->Count() == FGutterCountSeen) return;
  FGutterDirty = false;
  FGutterCountSeen = FLines->Count();
  const int Pixels = GutterPixels();
  // An unchanged width skips the relayout.
  if (Pixels == viewportMargins().left()) return;
  FUpdatingGutter = true;
  setViewportMargins(Pixels, 0, 0, 0);
  UpdateViewMetrics();
  FUpdatingGutter = false;
}

void TQorFMXMemo::GutterMouseDown(double AY) {
  // Only the row matters, so x is 0. The row is kept for a following double click.
  FGutterLine = CellFromPos(0, AY).Y;
  if (OnGutterClick) OnGutterClick(FGutterWidget, FGutterLine);
}

void TQorFMXMemo::GutterDblClick() {
  if (OnGutterDblClick) OnGutterDblClick(FGutterWidget, FGutterLine);
}

// ---- scroll bars and caret --------------------------------------------------------------

void TQorFMXMemo::ViewScrollBarsChanged(const TScrollBarInfo& AInfo) {
  // The gutter is brought up to date first, because the text behind these values may have a new
  // line count.
  UpdateGutterWidth();
  FApplyingScroll = true;
  const int VPage = qMax(1, static_cast<int>(std::floor(AInfo.VertViewport)));
  QScrollBar* V = verticalScrollBar();
  // The maximum is the last row minus a page. With VertMax 99 and a 20-row page, the bar runs 0 to
  // 80. A bar the model marks hidden gets range 0, which hides it under the as-needed policy.
  V->setRange(0, AInfo.VertVisible ? qMax(1, AInfo.VertMax + 1 - VPage) : 0);
  V->setPageStep(VPage);
  V->setValue(AInfo.VertValue);
  const int HPage = qMax(1, static_cast<int>(std::floor(AInfo.HorzViewport)));
  QScrollBar* H = horizontalScrollBar();
  H->setRange(0, AInfo.HorzVisible ? qMax(1, AInfo.HorzMax + 1 - HPage) : 0);
  H->setPageStep(HPage);
  H->setValue(AInfo.HorzValue);
  FApplyingScroll = false;
}

void TQorFMXMemo::ViewVertScrollValue(int AValue) {
  // The flag keeps this programmatic move from being reported back as a user scroll.
  FApplyingScroll = true;
  verticalScrollBar()->setValue(AValue);
  FApplyingScroll = false;
}

void TQorFMXMemo::ViewShowCaret(const TRectD&) {
  // A newly shown caret starts in its visible phase, and the timer restarts so it stays lit for a
  // full interval.
  FBlinkOn = true;
  FBlinkTimer.start();
  viewport()->update();
  // The input method is told only while focused, so a candidate window follows this control's
  // caret.
  if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

void TQorFMXMemo::ViewHideCaret() {
  FBlinkTimer.stop();
  FBlinkOn = false;
  viewport()->update();
}

void TQorFMXMemo::focusInEvent(QFocusEvent* AEvent) {
  QAbstractScrollArea::focusInEvent(AEvent);
  // Composition text left from before the focus loss is dropped. The caret is updated hidden and
  // then shown as the control gains focus.
  FImeText.clear();
  UpdateCaret(false);
  UpdateCaret(true);
  if (OnEnter) OnEnter(this);
}

void TQorFMXMemo::focusOutEvent(QFocusEvent* AEvent) {
  QAbstractScrollArea::focusOutEvent(AEvent);
  // The caret is hidden before OnExit runs.
  UpdateCaret(false);
  if (OnExit) OnExit(this);
}

QVariant TQorFMXMemo::inputMethodQuery(Qt::InputMethodQuery AQuery) const {
  // Control coordinates are the widget's: the gutter starts at its left edge.
  if (AQuery == Qt::ImCursorRectangle) return CaretRect().toRect();
  return QAbstractScrollArea::inputMethodQuery(AQuery);
}

void TQorFMXMemo::SetCaretColor(TAlphaColor AValue) {
  TMemoCore::SetCaretColor(AValue);
  viewport()->update();
}

void TQorFMXMemo::UpdateMemo() {
  // The gutter is a separate widget, so it needs its own update besides the viewport's.
  TMemoCore::UpdateMemo();
  UpdateGutterWidth();
  viewport()->update();
  if (FGutterWidget) FGutterWidget->update();
}

// ---- painting ---------------------------------------------------------------------------

void TQorFMXMemo::paintEvent(QPaintEvent* AEvent) {
  QPainter Painter(viewport());
  // The model works in control coordinates, which start at the gutter's left edge.
  const int Offset = GetGutterWidth();
  // The painter and clip are shifted by the gutter's width. With a 40 px gutter, viewport x 0
  // becomes control x 40.
  Painter.translate(-Offset, 0);
  PaintText(Painter, AEvent->rect().translated(Offset, 0));
}

void TQorFMXMemo::PaintGutterWidget(QPainter& APainter, const QRect& AClip) {
  PaintGutter(APainter, AClip);
}

void TQorFMXMemo::PaintText(QPainter& APainter, const QRect&) {
  const TRectD T = GetTextRect();
  FPainter->PaintText(APainter, QRectF(T.Left, T.Top, T.Width(), T.Height()), hasFocus());
  // The caret is a 1 px bar one row tall, drawn only while visible and in the lit phase of its
  // blink.
  if (FCaretVisible && FBlinkOn)
    APainter.fillRect(QRectF(FCaretRect.Left, FCaretRect.Top, 1, FCellSize.H), ToColor(FCaretColor));
}

void TQorFMXMemo::PaintGutter(QPainter& APainter, const QRect&) {
  // The whole gutter is painted each time; the clip rectangle is not used.
  FPainter->PaintGutter(APainter, QRectF(0, 0, FGutterWidget->width(), FGutterWidget->height()));
}

QString TQorFMXMemo::FormatLineNumber(int ANumber) const { return TMemoPainter::FormatLineNumber(FGutter, ANumber); }

// ---- style adaptation -------------------------------------------------------------------

void TQorFMXMemo::ResetAdaptedColors() {
  // These are opaque defaults; the Adapt methods below replace them with colours taken from the
  // style.
  SetCaretColor(0xFF000000);
  FGutter.SetFontColor(0xFF000000);
  SetFontColor(0xFF000000);
  SetSelectionBackGroundColor(0xFF000080);
}

void TQorFMXMemo::AdaptTextColor(TAlphaColor AColor) {
  SetCaretColor(AColor);
  FGutter.SetFontColor(AColor);
  SetFontColor(AColor);
}

void TQorFMXMemo::AdaptFill(TAlphaColor AColor) {
  FStyleColors.MemoFill = AColor;
  // Both gradient ends get the same colour, so the gutter is a flat fill.
  FStyleColors.GutterGradientFrom = FStyleColors.GutterGradientTo = AColor;
  Invalidate();
}

void TQorFMXMemo::AdaptStroke(TAlphaColor AColor) {
  FStyleColors.MemoStroke = FStyleColors.GutterStroke = AColor;
  Invalidate();
}

void TQorFMXMemo::AdaptSelectionFill(const QBrush& ABrush) {
  QColor Color = ABrush.color();
  // For a gradient brush the first stop's colour is used. Alpha is forced to 255, so the selection
  // is always opaque.
  if (const QGradient* G = ABrush.gradient(); G && !G->stops().isEmpty()) Color = G->stops().first().second;
  Color.setAlpha(255);
  SetSelectionBackGroundColor(Color.rgba());
}

void TQorFMXMemo::SetSyntaxStyles(TQorFMXMemoCustomStyler* AValue) {
  // The destroyed-signal link to the previous styler is removed before a new one is made, so only
  // the current styler can clear itself.
  disconnect(FStylerGone);
  TMemoCore::SetSyntaxStyles(AValue);
  if (AValue)
    FStylerGone = connect(AValue, &QObject::destroyed, this, [this, AValue] { StylerRemoved(AValue); });
  // Even the same styler again drops the cached states: its tables may have changed.
  if (FPainter) FPainter->Highlight().StylerChanged();
  Invalidate();
}

void TQorFMXMemo::StylerRemoved(TQorFMXMemoCustomStyler* AStyler) {
  // The styler is cleared only while it is still the current one, since a styler replaced earlier
  // must not clear its successor.
  if (AStyler && FSyntaxStyles == AStyler) SetSyntaxStyles(nullptr);
}

// ---- clipboard and anchors ----------------------------------------------------------------

// Other programs read the platform's own line break; the selection holds CR LF.
void TQorFMXMemo::CopyToClipboard() {
  QString Text = Selection();
  // An empty selection leaves the clipboard as it was.
  if (Text.isEmpty()) return;
#ifndef Q_OS_WIN
  Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
  QGuiApplication::clipboard()->setText(Text);
}

void TQorFMXMemo::CutToClipboard() {
  CopyToClipboard();
  RemoveSelection();
}

void TQorFMXMemo::PasteFromClipboard() {
  QString Text = QGuiApplication::clipboard()->text();
  if (Text.isEmpty()) return;
  TMemoUpdateBlock Block(*this);
  // Every break becomes CR LF in three steps. CR LF is first reduced to LF so it is not counted
  // twice, then lone CR becomes LF, then each LF becomes CR LF.
  Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  Text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  // The block batches the updates. The pasted text replaces the selection, which is then cleared,
  // and the text is marked modified.
  SetSelection(Text);
  ClearSelection();
  FModified = true;
  UpdateScrollBars();
}

void TQorFMXMemo::DoClipboardCopy() {
  bool Allow = true;
  // A handler of the clipboard event can set Allow to false to cancel the copy; cut and paste work
  // the same way.
  DoClipboardAction(TMemoClipboardAction::caCopy, Allow);
  if (Allow) CopyToClipboard();
}

void TQorFMXMemo::DoClipboardCut() {
  bool Allow = true;
  DoClipboardAction(TMemoClipboardAction::caCut, Allow);
  if (Allow) CutToClipboard();
}

void TQorFMXMemo::DoClipboardPaste() {
  bool Allow = true;
  DoClipboardAction(TMemoClipboardAction::caPaste, Allow);
  if (Allow) PasteFromClipboard();
}

// Only web and mail addresses go to the system; a file:// or nntp:// word is
// reported through OnAnchorClick but never opened (a text must not launch files).
bool TQorFMXMemo::DoAnchorClick(QString& AAnchor, int AX, int AY) {
  const bool Handled = TMemoCore::DoAnchorClick(AAnchor, AX, AY);
  // The URL is opened only when no handler claimed the click.
  if (!Handled && IsSystemOpenableURL(AAnchor)) QDesktopServices::openUrl(QUrl::fromUserInput(AAnchor));
  return Handled;
}

void TQorFMXMemo::DoInsertAutoCompletionEntry(QString& AEntry) {
  if (OnInsertAutoCompletionEntry) OnInsertAutoCompletionEntry(this, AEntry);
}

bool TQorFMXMemo::BeforeAutoCompletion(const QString& AToken) {
  // Completion shows unless an OnBeforeAutoCompletion handler turns Show off.
  bool Show = true;
  if (OnBeforeAutoCompletion) OnBeforeAutoCompletion(this, AToken, Show);
  return Show;
}

// ---- context menu -----------------------------------------------------------------------

QAction* TQorFMXMemo::GetContextMenuItem(int ACommand) const {
  if (!FMemoContext) return nullptr;
  // The search runs depth first through submenus and returns the first action whose data equals
  // the tag, or null.
  std::function<QAction*(const QMenu*)> Find = [&](const QMenu* AMenu) -> QAction* {
    for (QAction* Item : AMenu->actions()) {
      if (Item->data().isValid() && Item->data().toInt() == ACommand) return Item;
      if (Item->menu())
        if (QAction* Found = Find(Item->menu())) return Found;
    }
    return nullptr;
  };
  return Find(FMemoContext);
}

void TQorFMXMemo::PrepareContextMenu() {
  auto Enable = [this](int ATag, bool AValue) {
    if (QAction* Item = GetContextMenuItem(ATag)) Item->setEnabled(AValue);
  };
  // A read-only control offers only the commands that leave the text alone.
  const bool Editable = !ReadOnly();
  // Copy, Select Word and Select All stay available on a read-only control. Cut follows CanCut
  // alone.
  Enable(1, CanRedo() && Editable);
  Enable(2, CanUndo() && Editable);
  Enable(3, CanCut());
  Enable(4, CanCopy());
  Enable(5, Editable);
  Enable(8, Editable);
  Enable(9, Editable);
  UpdateContextMenuIcons();  // the theme may have changed since the last time
  DoShowContextMenu(FMemoContext);
}

void TQorFMXMemo::ContextMenuItemClick(QAction* AItem) {
  if (!AItem) return;
  const int Tag = AItem->data().toInt();
  // The read-only check is repeated here, since the enabled states are set only when the menu is
  // prepared.
  if (ReadOnly() && (Tag == 1 || Tag == 2 || Tag == 3 || Tag == 5 || Tag == 8 || Tag == 9)) return;
  // Exceptions are logged and not passed out of the Qt slot; tags other than 1 to 9 go to
  // OnContextMenuItemClick.
  try {
    switch (Tag) {
      case 1: Redo(); break;
      case 2: Undo(); break;
      case 3: DoClipboardCut(); break;
      case 4: DoClipboardCopy(); break;
      case 5: DoClipboardPaste(); break;
      case 6: SelectWordAtCursor(); break;
      case 7: SelectAll(); break;
      case 8: DeleteSelection(); break;
      case 9: DeleteLine(); break;
      default: DoContextMenuItemClick(FMemoContext, AItem); break;
    }
  } catch (const std::exception& E) {
    qWarning("Editor command failed: %s", E.what());
  }
}

void TQorFMXMemo::DoShowContextMenu(QMenu* AMenu) {
  if (OnShowContextMenu) OnShowContextMenu(this, AMenu);
}

void TQorFMXMemo::DoContextMenuItemClick(QMenu* AMenu, QAction* AItem) {
  if (OnContextMenuItemClick) OnContextMenuItemClick(this, AMenu, AItem);
}

// ---- actions -----------------------------------------------------------------------------

TQorFMXMemoAction::TQorFMXMemoAction(QObject* AParent) : QAction(AParent) {
  connect(this, &QAction::triggered, this, [this] {
    // The action runs only when it handles its target, and a failure is logged instead of leaving
    // the slot.
    if (!HandlesTarget()) return;
    try {
      ExecuteTarget();
    } catch (const std::exception& E) {
      qWarning("Editor action failed: %s", E.what());
    }
  });
}

void TQorFMXMemoCut::ExecuteTarget() { Memo()->CutToClipboard(); }
// Cut and Copy are enabled only with a control and a non-empty selection; Select All needs at
// least one line.
void TQorFMXMemoCut::UpdateTarget() { setEnabled(Memo() && Memo()->SelLength() > 0); }
void TQorFMXMemoCopy::ExecuteTarget() { Memo()->CopyToClipboard(); }
void TQorFMXMemoCopy::UpdateTarget() { setEnabled(Memo() && Memo()->SelLength() > 0); }
void TQorFMXMemoSelectAll::ExecuteTarget() { Memo()->SelectAll(); }
void TQorFMXMemoSelectAll::UpdateTarget() { setEnabled(Memo() && Memo()->Lines().Count() > 0); }
