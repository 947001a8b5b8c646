// The editor control widget: a scroll area around the model in TMemoCore.
//
// The widget is thin: it measures the font, keeps the gutter (a child widget in
// the viewport's left margin), maps the model's scroll-bar wishes onto Qt's
// scroll bars, blinks the caret and paints through two virtual entry points
// (PaintText, PaintGutter) that the highlighting painter overrides.
// Control coordinates: x = gutter width + viewport x, y = viewport y.
#pragma once

#include <QAbstractScrollArea>
#include <QAction>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "editor/AutoCompletion.h"
#include "editor/CompletionList.h"
#include "editor/MemoCore.h"
#include "editor/MemoKeyMap.h"

class QIODevice;
class QMenu;
class QPainter;
class TMemoGutterWidget;
class QListWidgetItem;
class TMemoComboListBox;
class TMemoPainter;
class TMemoPopup;

// What accepting a completion entry did.
enum class TPopupAccept {
  paInserted,  // the entry replaced the typed name
  paKept,      // the selected entry does not go on from the typed name: the text stays
  paEmptied,   // OnInsertAutoCompletionEntry emptied the entry: nothing to insert
};

class TQorFMXMemo : public QAbstractScrollArea, public TMemoCore {
  Q_OBJECT

 public:
  explicit TQorFMXMemo(QWidget* AParent = nullptr);
  ~TQorFMXMemo() override;

  // ---- font and cell ---------------------------------------------------------
  const QFont& Font() const { return FFont; }
  void SetFont(const QFont& AValue);
  void UpdateCellSize() override;
  // "Courier New" when installed, else the system's fixed font.
  static QFont DefaultFont();

  // ---- parts ---------------------------------------------------------------------
  QWidget* GetGutter() const;
  QWidget* GetMemoRect() const { return viewport(); }
  QScrollBar* GetVScroll() const { return verticalScrollBar(); }
  QScrollBar* GetHScroll() const { return horizontalScrollBar(); }
  int GetVertScrollWidth() const;
  int GetHorzScrollHeight() const;
  bool GutterVisible() const { return FGutterVisible; }
  void SetGutterVisible(bool AValue);
  int GutterWidthSetting() const { return FGutterWidth; }
  void SetGutterWidth(int AValue);  // pixels at scale 1; 50 by default
  // The zoom of the text: the gutter is the width setting times this wide, so the
  // line numbers keep their room as the font grows. 1 by default; not positive: no change.
  void SetGutterScale(double AValue);
  double GutterScale() const { return FGutterScale; }
  // The gutter's width on the screen: 0 while it is hidden.
  // The gutter's width in pixels: the width setting (scaled), or more when the
  // largest line number needs it; 0 when hidden.
  int GutterPixels() const;
  int LineNumberPixels() const;
  void UpdateGutterWidth();
  void GutterMouseDown(double AY);
  void GutterDblClick();

  // ---- completion state kept by the control (the popup itself lives elsewhere)
  QStringList FAutoCompleteList;
  bool FAutoCompleteDot = false;
  QPoint FDotPoint;
  bool FDroppedDown = false;

  // ---- colours adapted to the application style --------------------------------
  bool AdaptToStyle() const { return FAdaptToStyle; }
  void SetAdaptToStyle(bool AValue) { FAdaptToStyle = AValue; }
  void ResetAdaptedColors();
  void AdaptTextColor(TAlphaColor AColor);
  void AdaptFill(TAlphaColor AColor);
  void AdaptStroke(TAlphaColor AColor);
  void AdaptSelectionFill(const QBrush& ABrush);
  void SetCaretColor(TAlphaColor AValue) override;

  // ---- styler --------------------------------------------------------------------
  // The control drops a styler that is destroyed while it uses it.
  void SetSyntaxStyles(TQorFMXMemoCustomStyler* AValue) override;
  void StylerRemoved(TQorFMXMemoCustomStyler* AStyler);

  // ---- painting -------------------------------------------------------------------
  TMemoPainter& Painter() { return *FPainter; }
  QString FormatLineNumber(int ANumber) const;

  // ---- export (QorFMXMemoExport.cpp) ------------------------------------------------
  // The text in its syntax colours as an HTML page (UTF-8) or as RTF, written
  // to a file as a save writes it (ReplaceFileBytes) or into an open stream (HTML at its position,
  // RTF from the start). False, with the reason in AError when given, when
  // the text could not be written; never throws.
  bool SaveToHTML(const QString& AFileName, bool AFixedfonts, QString* AError = nullptr);
  bool SaveToHTMLStream(QIODevice& AStream, bool AFixedfonts, QString* AError = nullptr);
  bool SaveToRTF(const QString& AFileName, bool AFixedfonts, QString* AError = nullptr);
  bool SaveToRTFStream(QIODevice& AStream, bool AFixedfonts, QString* AError = nullptr);

  // ---- clipboard -------------------------------------------------------------------
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  bool CanCopy() const { return !Selection().isEmpty(); }
  bool CanCut() const { return !Selection().isEmpty() && !ReadOnly(); }
  virtual void DoClipboardCopy();
  virtual void DoClipboardCut();
  virtual void DoClipboardPaste();

  // ---- context menu -------------------------------------------------------------------
  QMenu* MemoContext() const { return FMemoContext; }
  void SetMemoContext(QMenu* AValue) {
    FMemoContext = AValue;
    FMenuIconStroke = QColor();  // a new menu gets its icons when it next shows
  }
  // The first item (depth first) whose tag is ACommand, or null.
  QAction* GetContextMenuItem(int ACommand) const;
  // Enables the items as the menu's state rules say and fires OnShowContextMenu.
  void PrepareContextMenu();
  void ContextMenuItemClick(QAction* AItem);
  virtual void DoShowContextMenu(QMenu* AMenu);
  virtual void DoContextMenuItemClick(QMenu* AMenu, QAction* AItem);

  bool DoAnchorClick(QString& AAnchor, int AX, int AY) override;
  // Completion hooks that need no popup: the entry about to be inserted may be
  // changed; the list is shown only when OnBeforeAutoCompletion leaves Show True.
  virtual void DoInsertAutoCompletionEntry(QString& AEntry);
  virtual bool BeforeAutoCompletion(const QString& AToken);
  void UpdateMemo() override;

  // ---- widget events ----------------------------------------------------------------
  std::function<void(QWidget* Sender, int LineNo)> OnGutterClick;
  std::function<void(QWidget* Sender, int LineNo)> OnGutterDblClick;
  std::function<void(TQorFMXMemo* Sender, QMenu* Menu)> OnShowContextMenu;
  std::function<void(TQorFMXMemo* Sender, QMenu* Menu, QAction* Item)> OnContextMenuItemClick;
  std::function<void(TQorFMXMemo* Sender)> OnAutoCompletion;
  std::function<void(TQorFMXMemo* Sender)> OnCancelAutoCompletion;
  std::function<void(TQorFMXMemo* Sender, const QString& AToken, bool& Show)> OnBeforeAutoCompletion;
  std::function<void(TQorFMXMemo* Sender, const QString& AToken, QStringList& AList)> OnGetAutoCompletionList;
  std::function<void(TQorFMXMemo* Sender, QString& AEntry)> OnInsertAutoCompletionEntry;
  std::function<void(TQorFMXMemo* Sender, TMemoComboListBox* AList)> OnAutoCompletionCustomizeList;
  std::function<void(TQorFMXMemo* Sender, QListWidgetItem* AItem)> OnAutoCompletionCustomizeItem;

  // ---- keyboard and mouse (QorFMXMemoInput.cpp) ---------------------------------
  // The key handler. Key and KeyChar may be changed by OnKeyDown; returns
  // whether the key was used.
  bool KeyDown(int& AKey, QChar& AKeyChar, TShiftState AShift);
  // The command keys; every path inside the update bracket.
  void HandleKey(int AKey, TShiftState AShift);
  // Tab with WantTab: block indent or a tab, then OnKeyDown; sets AKey to 0
  // when the key is consumed.
  void DialogKey(int& AKey, TShiftState AShift);
  // Mouse handling in control coordinates (the gutter's left edge is 0).
  void MouseDown(Qt::MouseButton AButton, TShiftState AShift, double AX, double AY);
  void MouseMove(TShiftState AShift, double AX, double AY);
  void MouseUp(Qt::MouseButton AButton, TShiftState AShift, double AX, double AY);
  void DblClick();
  void MouseWheel(int AWheelDelta);
  // AX from the text area's left edge.
  void PositionCaretAtMouse(double AX, double AY, bool APress, TShiftState AShift, Qt::MouseButton AButton);
  // Prepares the context menu and pops it up at a screen point.
  void ShowContextMenu(const QPoint& AGlobalPos);

  // ---- completion popup (MemoPopup.cpp) ------------------------------------------
  TAutoCompletion& AutoCompletion() { return FAutoCompletion; }
  void SetAutoCompletion(const TAutoCompletion& AValue) { FAutoCompletion.Assign(AValue); }
  // The popup and its list, made on first use.
  TMemoPopup* Popup();
  TMemoComboListBox* PopupList();
  // What the list shows and which entry is selected.
  const TCompletionList& CompletionList() const { return FCompletion; }
  // The style's "autocompletionfont" label, or null when the style has none.
  const TMemoLabelPart* GetAutoCompletionFont() const;
  void SetAutoCompletionFont(const std::optional<TMemoLabelPart>& AValue) { FAutoCompletionFont = AValue; }
  virtual bool PopupOpen() const;
  virtual void DoPopup(bool AUpdate);
  // Inserts the selected entry; says what became of it (Enter goes on to
  // break the line when the entry was emptied by OnInsertAutoCompletionEntry).
  virtual TPopupAccept SelectPopupValue(bool AAutoParenthesis);
  virtual void StartTokenPopup();
  virtual bool IsStartToken(QChar AKey) const;
  // The completion list's own handling of Tab, Page Up/Down, End, Home, Insert, Delete, Up, Down.
  virtual void PopupKeyDown(int AKey, TShiftState AShift);
  virtual TMemoComboListBox* CreateListBox();
  virtual void GetAutoCompletionList(const QString& AToken, QStringList& AList);
  virtual void UpdateCompletionList(const QString& AToken);
  // The popup's close handler.
  void PopupClosed();
  // Gives an item the completion font and colour, then asks OnAutoCompletionCustomizeItem.
  void CustomizeCompletionItem(QListWidgetItem* AItem);
  void CheckStartToken(QChar AKeyChar) {
    if (IsStartToken(AKeyChar)) StartTokenPopup();
  }

  std::function<void(TQorFMXMemo* Sender, int& Key, QChar& KeyChar, TShiftState Shift)> OnKeyDown;
  std::function<void(TQorFMXMemo* Sender, int& Key, QChar& KeyChar, TShiftState Shift)> OnKeyUp;
  std::function<void(TQorFMXMemo* Sender, Qt::MouseButton Button, TShiftState Shift, double X, double Y)>
      OnMouseDown;
  std::function<void(TQorFMXMemo* Sender, Qt::MouseButton Button, TShiftState Shift, double X, double Y)>
      OnMouseUp;
  std::function<void(TQorFMXMemo* Sender)> OnClick;
  std::function<void(TQorFMXMemo* Sender)> OnEnter;
  std::function<void(TQorFMXMemo* Sender)> OnExit;

  bool CaretBlinkOn() const { return FBlinkOn; }
  QRectF CaretRect() const { return QRectF(FCaretRect.Left, FCaretRect.Top, 1, FCellSize.H); }

 protected:
  // Paint entry points; the control's coordinates with the painter already
  // translated (the text painter gets the viewport, the gutter its own widget).
  virtual void PaintText(QPainter& APainter, const QRect& AClip);
  virtual void PaintGutter(QPainter& APainter, const QRect& AClip);

  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void focusInEvent(QFocusEvent* AEvent) override;
  void focusOutEvent(QFocusEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery AQuery) const override;
  bool event(QEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void keyReleaseEvent(QKeyEvent* AEvent) override;
  void inputMethodEvent(QInputMethodEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
  void wheelEvent(QWheelEvent* AEvent) override;
  void contextMenuEvent(QContextMenuEvent* AEvent) override;
  void scrollContentsBy(int, int) override {}

  void ViewScrollBarsChanged(const TScrollBarInfo& AInfo) override;
  void ViewVertScrollValue(int AValue) override;
  bool ViewIsFocused() const override { return hasFocus() || PopupOpen(); }
  void ViewSetFocus() override { setFocus(); }
  void ViewShowCaret(const TRectD& ARect) override;
  void ViewHideCaret() override;

 private:
  friend class TMemoGutterWidget;
  friend class TMemoComboListBox;  // hands the keys typed into the open list over
  TAutoCompletion FAutoCompletion{this};
  TCompletionList FCompletion;
  std::optional<TMemoLabelPart> FAutoCompletionFont = TMemoLabelPart{};
  TMemoPopup* FPopup = nullptr;
  TMemoComboListBox* FListBox = nullptr;
  // A click on the list accepted an entry at FListClickTime (the release's
  // time stamp) and FListClickAt (its screen point): the second press of a
  // double-click comes to the control once the list has closed, and it and
  // its release are swallowed.
  bool FSwallowListClick = false;
  QChar FHighSurrogate;  // the first half of a character typed in two key characters
  bool FSwallowRelease = false;
  quint64 FListClickTime = 0;
  QPointF FListClickAt;
  bool SwallowsListDoubleClick(const QMouseEvent* AEvent);
  void CreatePopup();
  void ClosePopup();
  void ShowCompletionList();
  void DestroyPopup();
  QRect KeepOnScreen(const QRect& AWanted, int ACaretTop) const;
  QFont FFont;
  QMenu* FMemoContext = nullptr;
  TMemoGutterWidget* FGutterWidget = nullptr;
  bool FGutterVisible = true;
  int FGutterWidth = 50;
  bool FUpdatingGutter = false;
  bool FGutterDirty = true;    // the gutter's settings or the font changed since its width was set
  int FGutterCountSeen = -1;  // the line count its width was set for
  // What FLineNumberPixels was measured for.
  struct TLineNumberShape {
    int Digits = -1, ZeroDigits = 0;
    double RowHeight = 0;
    QString Suffix;
    bool operator==(const TLineNumberShape&) const = default;
  };
  mutable TLineNumberShape FLineNumberShape;
  mutable QFont FLineNumberFont;
  mutable int FLineNumberPixels = 0;
  double FGutterScale = 1.0;
  bool FAdaptToStyle = false;
  QTimer FBlinkTimer;
  bool FBlinkOn = false;
  bool FApplyingScroll = false;
  QMetaObject::Connection FStylerGone;
  std::unique_ptr<TMemoPainter> FPainter;

  QColor FMenuIconStroke;  // the stroke the menu's icons were drawn in
  void BuildContextMenu();
  // Draws the icons of Cut, Copy, Paste, Undo and Redo to suit the menu's palette.
  void UpdateContextMenuIcons();
  void InitInput();
  void TypeChar(QChar AKeyChar);
  void HomeEndKey(bool AEnd, TShiftState AShift);
  void BackspaceKey(TShiftState AShift);
  void DeleteKey(TShiftState AShift);
  void RunKeyAction(const TMemoKeyRoute& ARoute, int AKey, QChar AKeyChar, TShiftState AShift);
  bool IsUrlAt(double AX, double AY, QString* AWord = nullptr, int* ACol = nullptr,
               int* ALine = nullptr) const;
  int FWheelDelta = 0;  // wheel angle not yet scrolled (fine-grained wheels and touchpads)
  void UpdateViewMetrics();
  void PaintGutterWidget(QPainter& APainter, const QRect& AClip);
};

// Actions bound to a control; they follow the control's lifetime.
class TQorFMXMemoAction : public QAction {
  Q_OBJECT

 public:
  explicit TQorFMXMemoAction(QObject* AParent = nullptr);
  TQorFMXMemo* Memo() const { return FMemo; }
  void SetMemo(TQorFMXMemo* AValue) { FMemo = AValue; }
  bool HandlesTarget() const { return FMemo != nullptr; }
  virtual void ExecuteTarget() {}
  // Brings Enabled up to date; the application calls it from its update pass.
  virtual void UpdateTarget() {}

 private:
  QPointer<TQorFMXMemo> FMemo;
};

class TQorFMXMemoCut : public TQorFMXMemoAction {
  Q_OBJECT
 public:
  using TQorFMXMemoAction::TQorFMXMemoAction;
  void ExecuteTarget() override;
  void UpdateTarget() override;
};

class TQorFMXMemoCopy : public TQorFMXMemoAction {
  Q_OBJECT
 public:
  using TQorFMXMemoAction::TQorFMXMemoAction;
  void ExecuteTarget() override;
  void UpdateTarget() override;
};

class TQorFMXMemoSelectAll : public TQorFMXMemoAction {
  Q_OBJECT
 public:
  using TQorFMXMemoAction::TQorFMXMemoAction;
  void ExecuteTarget() override;
  void UpdateTarget() override;
};
