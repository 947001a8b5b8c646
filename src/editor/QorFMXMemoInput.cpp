// The editor control's keyboard, mouse, wheel, input-method and context-menu
// handling. The Qt event handlers translate their events and call the
// control's own handlers (KeyDown, DialogKey, MouseDown, ...), which work in
// control coordinates and key codes (MemoKeyMap.h). No exception leaves an
// event handler.
#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>

#include "editor/QorFMXMemo.h"
#include "editor/UrlTokens.h"

namespace {



// Puts a flag back on every path.
class TRestoreBool {
 public:
  explicit TRestoreBool(bool& AFlag) : FFlag(AFlag), FSaved(AFlag) {}
  ~TRestoreBool() { FFlag = FSaved; }
  TRestoreBool(const TRestoreBool&) = delete;
  TRestoreBool& operator=(const TRestoreBool&) = delete;

 private:
  bool& FFlag;
  bool FSaved;
};

// One wheel notch in Qt's angle units (eighths of a degree).
constexpr int WheelNotch = 120;

}  // namespace

void TQorFMXMemo::InitInput() {
  viewport()->setMouseTracking(true);  // the pointer becomes a hand over URLs
}

// ---- keys ----------------------------------------------------------------------------------

bool TQorFMXMemo::KeyDown(int& AKey, QChar& AKeyChar, TShiftState AShift) {
  // Read-only refuses only what would edit the text, before and after OnKeyDown.
  if (FReadOnly && !KeyKeepsText({AKey, AKeyChar, AShift}, PopupOpen())) return false;
  if (const TMemoKeyAction Action = ExactCtrlAction({AKey, AKeyChar, AShift});
      Action != TMemoKeyAction::kaNone) {
    TMemoKeyRoute Route;
    Route.Action = Action;
    RunKeyAction(Route, AKey, AKeyChar, AShift);
    if (Action != TMemoKeyAction::kaStartTokenPopup) AKeyChar = QChar(0);
    return true;
  }
  const int Key0 = AKey;
  const QChar Char0 = AKeyChar;
  if (OnKeyDown) OnKeyDown(this, AKey, AKeyChar, AShift);
  if (FReadOnly && !KeyKeepsText({AKey, AKeyChar, AShift}, PopupOpen())) return false;
  const TMemoKeyRoute Route = KeyRoute({AKey, AKeyChar, AShift}, PopupOpen());
  RunKeyAction(Route, AKey, AKeyChar, AShift);
  if (Route.CheckStartToken) CheckStartToken(AKeyChar);
  // A key that did nothing goes on to the parent (Escape may close a dialog).
  bool Acted = Route.Action != TMemoKeyAction::kaNone;
  if (Route.Action == TMemoKeyAction::kaHandleKey) Acted = KeyCommand(AKey, AShift) != TMemoKeyCommand::kcNone;
  if (Route.Action == TMemoKeyAction::kaHandleKeyPlain) Acted = KeyCommand(AKey, 0) != TMemoKeyCommand::kcNone;
  return Acted || Key0 != AKey || Char0 != AKeyChar;
}

void TQorFMXMemo::RunKeyAction(const TMemoKeyRoute& ARoute, int AKey, QChar AKeyChar, TShiftState AShift) {
  switch (ARoute.Action) {
    case TMemoKeyAction::kaNone: break;
    case TMemoKeyAction::kaStartTokenPopup:
      FAutoCompleteDot = false;
      StartTokenPopup();
      break;
    case TMemoKeyAction::kaSelectAll: SelectAll(); break;
    case TMemoKeyAction::kaCopy: CopyToClipboard(); break;
    case TMemoKeyAction::kaPaste: PasteFromClipboard(); break;
    case TMemoKeyAction::kaCut: CutToClipboard(); break;
    case TMemoKeyAction::kaRedo: Redo(); break;
    case TMemoKeyAction::kaUndo: Undo(); break;
    case TMemoKeyAction::kaHandleKey: HandleKey(AKey, AShift); break;
    case TMemoKeyAction::kaHandleKeyPlain: HandleKey(AKey, 0); break;
    case TMemoKeyAction::kaPopupList: PopupKeyDown(AKey, AShift); break;
    case TMemoKeyAction::kaPopupSelect:
      // Under a list that offers nothing to insert (a parameter list) Enter breaks the line.
      if (SelectPopupValue(true) == TPopupAccept::paEmptied) HandleKey(AKey, AShift);
      break;
    case TMemoKeyAction::kaPopupClose:
      DoPopup(false);
      if (OnCancelAutoCompletion) OnCancelAutoCompletion(this);
      break;
    case TMemoKeyAction::kaMoveCaret:
      MoveCaret(ARoute.DX, ARoute.DY, AShift & ssShift, AShift & ssCtrl);
      break;
    case TMemoKeyAction::kaScrollLine: {
      TMemoUpdateBlock Block(*this);
      SetTopLine(FTopLine + ARoute.DY);
      MoveCaret(0, ARoute.DY, false);
      Invalidate();
      break;
    }
    case TMemoKeyAction::kaTypeChar:
      TypeChar(AKeyChar);
      // A character that cannot go on with the name ends it: the list closes,
      // so that Enter afterwards breaks the line; a start token opens a new
      // list. Closed after the character is in, as the focus coming back
      // reports the caret where the character left it.
      if (PopupOpen()) DoPopup(TCompletionList::IsNameChar(AKeyChar));
      break;
  }
  if (ARoute.RefreshPopup && PopupOpen()) {
    // A popup opened at a word closes once the word no longer holds "." or ")".
    const QString Word = FullWordAtCursor();
    const bool Close = FAutoCompleteDot && !Word.contains(u'.') && !Word.contains(u')');
    DoPopup(!Close);
  }
}

void TQorFMXMemo::TypeChar(QChar AKeyChar) {
  TMemoUpdateBlock Block(*this);
  // A character outside the first plane comes as its two halves: it is typed
  // once whole; a half without its partner is dropped.
  QString Text(AKeyChar);
  if (AKeyChar.isLowSurrogate() && !FHighSurrogate.isNull()) Text.prepend(FHighSurrogate);
  FHighSurrogate = AKeyChar.isHighSurrogate() ? AKeyChar : QChar();
  if (AKeyChar.isSurrogate() && Text.size() < 2) return;
  if (FDelErase && !SelectionEmpty()) RemoveSelection();
  if (FCharCase == TEditCharCase::ecUpperCase) Text = QLocale().toUpper(Text);
  else if (FCharCase == TEditCharCase::ecLowerCase) Text = QLocale().toLower(Text);
  for (qsizetype I = 0, N = 0; I < Text.size(); I += N) {
    N = memo::CharUnits(Text, I);
    InsertChar(Text.mid(I, N));
  }
}

void TQorFMXMemo::HandleKey(int AKey, TShiftState AShift) {
  TMemoUpdateBlock Block(*this);
  const bool Shift = AShift & ssShift, Ctrl = AShift & ssCtrl;
  switch (KeyCommand(AKey, AShift)) {
    case TMemoKeyCommand::kcNone: break;
    case TMemoKeyCommand::kcCopyAsk: DoClipboardCopy(); break;
    case TMemoKeyCommand::kcPageUp: PageMove(-1, Shift, Ctrl); break;
    case TMemoKeyCommand::kcPageDown: PageMove(1, Shift, Ctrl); break;
    case TMemoKeyCommand::kcEnd: HomeEndKey(true, AShift); break;
    case TMemoKeyCommand::kcHome: HomeEndKey(false, AShift); break;
    case TMemoKeyCommand::kcSelectAll: SelectAll(); break;
    case TMemoKeyCommand::kcBackspace: BackspaceKey(AShift); break;
    case TMemoKeyCommand::kcTab: InsertTab(Shift, Ctrl); break;
    case TMemoKeyCommand::kcEnter:
      RemoveSelection();
      InsertNewLine();
      if (hasFocus()) QGuiApplication::inputMethod()->reset();
      break;
    case TMemoKeyCommand::kcPaste: PasteFromClipboard(); break;
    case TMemoKeyCommand::kcCut: CutToClipboard(); break;
    case TMemoKeyCommand::kcOverwrite: ToggleOverwrite(); break;
    case TMemoKeyCommand::kcDelete: DeleteKey(AShift); break;
  }
}

void TQorFMXMemo::HomeEndKey(bool AEnd, TShiftState AShift) {
  if (FLines->Count() == 0) {
    SetCurX(0);
    return;
  }
  const bool Shift = AShift & ssShift, Ctrl = AShift & ssCtrl;
  const int AnchorX = FSelStartX, AnchorY = FSelStartY;
  if (AEnd) KeyEnd(Shift, Ctrl);
  else KeyHome(Shift, Ctrl);
  if (Shift && Ctrl) {
    // The jump to the first or last line cleared the selection: it runs
    // from the old anchor to the new caret.
    FSelStartX = AnchorX;
    FSelStartY = AnchorY;
    DoSelectionChange();
    Invalidate();
  }
}

// The editing commands set Modified when they change the text; a key that
// changes nothing (Backspace at the start, Delete at the end) leaves it.
void TQorFMXMemo::BackspaceKey(TShiftState AShift) {
  if (FLines->Count() == 0) return;
  if (AShift & ssCtrl) DeleteWordLeft();
  else if (FDelErase && !SelectionEmpty()) RemoveSelection();
  else BackspaceChar();
}

void TQorFMXMemo::DeleteKey(TShiftState AShift) {
  if (FLines->Count() == 0) return;
  if (AShift & ssShift) {
    CutToClipboard();
  } else if (FDelErase && !SelectionEmpty()) {
    // The removal runs with AutoExpand on, whatever the setting.
    TRestoreBool KeepAutoExpand(FAutoExpand);
    FAutoExpand = true;
    RemoveSelection();
  } else {
    DeleteChar(-1, -1);
  }
  FPrevSelX = FCurX;
  FPrevSelY = FCurY;
}

// Tab and Shift+Tab with WantTab. Tab key presses reach only the focused control.
void TQorFMXMemo::DialogKey(int& AKey, TShiftState AShift) {
  if (AKey != vkTab || !FWantTab || FReadOnly) return;
  // The selection's ends in text order, whichever way it was made: a
  // selection made upward indents the same lines as one made downward.
  int SX, SY, EX, EY;
  OrderedSelection(SX, SY, EX, EY);
  const int Last = EY - (EX == 0 ? 1 : 0);
  if (SY < Last) BlockIndent(SY, Last, (AShift & ssShift) ? -FTabSize : FTabSize, true);
  else HandleKey(vkTab, AShift);
  int Key = vkTab;
  QChar KeyChar(0);
  if (OnKeyDown) OnKeyDown(this, Key, KeyChar, AShift);
  AKey = 0;
}

bool TQorFMXMemo::event(QEvent* AEvent) {
  const QEvent::Type Type = AEvent->type();
  if (Type == QEvent::ShortcutOverride || Type == QEvent::KeyPress) {
    auto* Event = static_cast<QKeyEvent*>(AEvent);
    const TMemoKey Key = MemoKeyFromQt(Event->key(), Event->modifiers(), Event->text());
    const bool IsTab = Key.Key == vkTab;
    if (Type == QEvent::ShortcutOverride) {
      // The control's own keys win over the application's shortcuts.
      if (IsEditorKey(Key) && (!FReadOnly || KeyKeepsText(Key, PopupOpen())) && (!IsTab || FWantTab)) {
        Event->accept();
        return true;
      }
    } else if (IsTab && FWantTab && !FReadOnly && !PopupOpen()) {
      // Before the framework moves the focus with it. With the completion
      // popup open Tab goes to its list through the key handler.
      int Code = vkTab;
      memo::Guarded("Editor", "key", [&] { DialogKey(Code, Key.Shift); });
      Event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(AEvent);
}

void TQorFMXMemo::keyPressEvent(QKeyEvent* AEvent) {
  FSwallowListClick = FSwallowRelease = false;  // a key comes between: no double-click
  const TMemoKey Key =
      MemoKeyFromQt(AEvent->key(), AEvent->modifiers(), AEvent->text(), QGuiApplication::mouseButtons());
  if (Key.Key == vkTab && !FWantTab) {
    AEvent->ignore();  // the framework moves the focus
    return;
  }
  bool Used = false;
  FHighSurrogate = QChar();
  memo::Guarded("Editor", "key", [&] {
    int Code = Key.Key;
    QChar KeyChar = Key.KeyChar;
    Used = KeyDown(Code, KeyChar, Key.Shift);
    // The rest of a key's text (the second half of a surrogate pair, a
    // composed sequence) is typed character by character.
    const QString Text = AEvent->text();
    if (!Used || Key.KeyChar.isNull()) return;
    for (qsizetype I = 1; I < Text.size(); ++I) {
      int More = 0;
      QChar C = Text[I];
      if (IsPrintableKeyChar(C)) KeyDown(More, C, Key.Shift);
    }
  });
  AEvent->setAccepted(Used);
}

void TQorFMXMemo::keyReleaseEvent(QKeyEvent* AEvent) {
  if (AEvent->isAutoRepeat() || !OnKeyUp) {
    QAbstractScrollArea::keyReleaseEvent(AEvent);
    return;
  }
  const TMemoKey Key = MemoKeyFromQt(AEvent->key(), AEvent->modifiers(), AEvent->text());
  memo::Guarded("Editor", "key", [&] {
    int Code = Key.Key;
    QChar KeyChar = Key.KeyChar;
    OnKeyUp(this, Code, KeyChar, Key.Shift);
  });
  AEvent->accept();
}

// Composed text arrives like typed characters; the preedit text is left to
// the input method's own window.
void TQorFMXMemo::inputMethodEvent(QInputMethodEvent* AEvent) {
  AEvent->accept();
  if (FReadOnly) return;
  const QString Text = AEvent->commitString();
  FHighSurrogate = QChar();
  memo::Guarded("Editor", "input method", [&] {
    TMemoUpdateBlock Block(*this);  // one commit, one text change
    for (QChar C : Text) {
      if (!IsPrintableKeyChar(C)) continue;
      int Key = 0;
      KeyDown(Key, C, 0);
    }
  });
}

// ---- mouse ---------------------------------------------------------------------------------

bool TQorFMXMemo::IsUrlAt(double AX, double AY, QString* AWord, int* ACol, int* ALine) const {
  const TCellPos Cell = CellFromPos(AX, AY);
  // Left of the text: the line's start. Over a wide character cut by the left
  // edge, X is its column less LeftCol, which may be below zero.
  const int Col = AX < 0 && Cell.X < 0 ? 0 : qMax(FLeftCol + Cell.X, 0);
  const int Line = Cell.Y < 0 ? 0 : FTopLine + Cell.Y;
  const QString Word = WordAtXY(Col, Line);
  if (Word.isEmpty() || !IsURL(Word)) return false;
  if (AWord) *AWord = Word;
  if (ACol) *ACol = Col;
  if (ALine) *ALine = Line;
  return true;
}

void TQorFMXMemo::MouseDown(Qt::MouseButton AButton, TShiftState AShift, double AX, double AY) {
  if (OnMouseDown) OnMouseDown(this, AButton, AShift, AX, AY);
  if (AButton == Qt::RightButton) {
    if (FMemoContext && contextMenuPolicy() == Qt::DefaultContextMenu)
      ShowContextMenu(mapToGlobal(QPointF(AX, AY)).toPoint());
    return;
  }
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  const double X = AX - GetGutterWidth();
  QString Word;
  int Col = 0, Line = 0;
  if (FUrlAware && IsUrlAt(X, AY, &Word, &Col, &Line)) {
    DoAnchorClick(Word, Col, Line);
    return;
  }
  PositionCaretAtMouse(X, AY, true, AShift, AButton);
}

void TQorFMXMemo::PositionCaretAtMouse(double AX, double AY, bool APress, TShiftState AShift,
                                       Qt::MouseButton AButton) {
  const TRectD Text = GetTextRect();
  if (AX < 0 || AX > Text.Width() || AY < Text.Top || AY > Text.Bottom) return;
  TMemoUpdateBlock Block(*this);
  TCellPos Cell = CellFromPos(AX, AY);
  if (APress && !SelectionEmpty()) {
    // Strictly inside the selection, as text offsets compare: columns beyond
    // a line's end count as its end, lines beyond the text as its end.
    const int N = FLines->Count();
    auto Offset = [&](int AX, int AY) -> std::pair<int, int> {
      if (AY < 0) return {0, 0};
      if (AY >= N) return {N, 0};
      return {AY, qBound(0, AX, FLines->LineLength(AY))};
    };
    int SX, SY, EX, EY;
    OrderedSelection(SX, SY, EX, EY);
    const auto P = Offset(FLeftCol + Cell.X, FTopLine + Cell.Y);
    if (Offset(SX, SY) < P && P < Offset(EX, EY)) {
      FSelButtonDown = true;
      return;
    }
  }
  UpdateCaret(false);
  Cell.X = qMax(Cell.X, 0);
  Cell.Y = qMax(Cell.Y, 0);
  // The line is set directly: a press that changes only the line reports no caret change.
  FCurY = qBound(0, FTopLine + Cell.Y, qMax(FLines->Count() - 1, 0));
  SetCurX(qMin(FLeftCol + Cell.X, MaxCaretColumn));
  SetCurY(FCurY);
  ScrollCaretIntoView();
  if (APress && AButton == Qt::LeftButton) {
    if (AShift & ssShift) ExtendSelection();
    else ClearSelection();
    FLeftButtonDown = true;
  }
  UpdateCaret(true);
}

void TQorFMXMemo::MouseMove(TShiftState AShift, double AX, double AY) {
  if (FSelClick) {
    FSelClick = false;
    return;
  }
  const double X = AX - GetGutterWidth();
  const Qt::CursorShape Shape = FUrlAware && IsUrlAt(X, AY) ? Qt::PointingHandCursor : Qt::IBeamCursor;
  if (viewport()->cursor().shape() != Shape) viewport()->setCursor(Shape);
  // A drag that starts inside the selection moves nothing (text is not dragged).
  if (!(AShift & ssLeft) || !FLeftButtonDown || FSelButtonDown) return;
  TMemoUpdateBlock Block(*this);
  const TCellPos Cell = CellFromPos(X, AY);
  SetCurY(FTopLine + Cell.Y);
  if (Cell.X < 0) {
    SetCurX(0);
    SetLeftCol(0);
  } else {
    // A drag never pads lines.
    SetCurX(qMin(FLeftCol + Cell.X, FLines->LineLength(FCurY)));
  }
  ExtendSelection();
  Invalidate();
}

void TQorFMXMemo::MouseUp(Qt::MouseButton AButton, TShiftState AShift, double AX, double AY) {
  if (OnMouseUp) OnMouseUp(this, AButton, AShift, AX, AY);
  if (FDblClicked) {
    FDblClicked = false;
    return;
  }
  if (AButton != Qt::LeftButton) return;
  UpdateCaret(true);
  FLeftButtonDown = false;
  if (!FSelButtonDown) return;
  // A click inside the selection without a drag: the caret goes to the release point.
  TMemoUpdateBlock Block(*this);
  ClearSelection();
  FSelButtonDown = false;
  PositionCaretAtMouse(AX - GetGutterWidth(), AY, false, AShift, AButton);
}

void TQorFMXMemo::DblClick() {
  FDblClicked = true;
  SelectWordAtCursor();
}

// Every notch scrolls half a page; the caret stays. Finer wheels and
// touchpads send parts of a notch, which add up to one.
void TQorFMXMemo::MouseWheel(int AWheelDelta) {
  if (!FScrollInfo.VertVisible || AWheelDelta == 0 || FCellSize.H <= 0) return;
  if ((FWheelDelta > 0) != (AWheelDelta > 0)) FWheelDelta = 0;
  FWheelDelta += AWheelDelta;
  if (std::abs(FWheelDelta) < WheelNotch) return;
  FWheelDelta = 0;
  const int Half = static_cast<int>(std::nearbyint(height() / FCellSize.H)) / 2;
  verticalScrollBar()->setValue(FTopLine + (AWheelDelta > 0 ? -Half : Half));
}

void TQorFMXMemo::ShowContextMenu(const QPoint& AGlobalPos) {
  PrepareContextMenu();
  FMemoContext->popup(AGlobalPos);
}

// The first press after a click on the list accepted an entry: within the
// double-click interval it is that double-click's second press, which the
// closed list can no longer take; it must not move the caret or select. The
// platform may send it as a press, a double-click or both, then a release.
bool TQorFMXMemo::SwallowsListDoubleClick(const QMouseEvent* AEvent) {
  if (FSwallowRelease) return true;
  if (!FSwallowListClick) return false;
  FSwallowListClick = false;
  const QStyleHints* Hints = QGuiApplication::styleHints();
  const quint64 Time = AEvent->timestamp();
  const quint64 Interval = static_cast<quint64>(qMax(Hints->mouseDoubleClickInterval(), 0));
  const QPointF Moved = AEvent->globalPosition() - FListClickAt;
  const bool Soon = Time >= FListClickTime && Time - FListClickTime <= Interval;
  const bool Near = qMax(qAbs(Moved.x()), qAbs(Moved.y())) <= Hints->mouseDoubleClickDistance();
  FSwallowRelease = AEvent->button() == Qt::LeftButton && Soon && Near;
  return FSwallowRelease;
}

void TQorFMXMemo::mousePressEvent(QMouseEvent* AEvent) {
  if (SwallowsListDoubleClick(AEvent)) {
    AEvent->accept();
    return;
  }
  const QPointF P = AEvent->position();
  memo::Guarded("Editor", "mouse", [&] {
    MouseDown(AEvent->button(), ShiftStateFromQt(AEvent->modifiers(), AEvent->buttons()),
              P.x() + GetGutterWidth(), P.y());
  });
  AEvent->accept();
}

void TQorFMXMemo::mouseMoveEvent(QMouseEvent* AEvent) {
  const QPointF P = AEvent->position();
  memo::Guarded("Editor", "mouse", [&] {
    MouseMove(ShiftStateFromQt(AEvent->modifiers(), AEvent->buttons()), P.x() + GetGutterWidth(), P.y());
  });
  AEvent->accept();
}

void TQorFMXMemo::mouseReleaseEvent(QMouseEvent* AEvent) {
  if (FSwallowRelease) {
    FSwallowRelease = false;
    AEvent->accept();
    return;
  }
  const QPointF P = AEvent->position();
  memo::Guarded("Editor", "mouse", [&] {
    MouseUp(AEvent->button(), ShiftStateFromQt(AEvent->modifiers(), AEvent->buttons()),
            P.x() + GetGutterWidth(), P.y());
    if (AEvent->button() == Qt::LeftButton && viewport()->rect().contains(P.toPoint()) && OnClick)
      OnClick(this);
  });
  AEvent->accept();
}

void TQorFMXMemo::mouseDoubleClickEvent(QMouseEvent* AEvent) {
  if (SwallowsListDoubleClick(AEvent)) {
    AEvent->accept();
    return;
  }
  if (AEvent->button() != Qt::LeftButton) {
    mousePressEvent(AEvent);
    return;
  }
  memo::Guarded("Editor", "mouse", [&] { DblClick(); });
  AEvent->accept();
}

void TQorFMXMemo::wheelEvent(QWheelEvent* AEvent) {
  memo::Guarded("Editor", "wheel", [&] { MouseWheel(AEvent->angleDelta().y()); });
  AEvent->accept();
}

// The menu opens on the right button's press; the context-menu key opens it at the caret.
void TQorFMXMemo::contextMenuEvent(QContextMenuEvent* AEvent) {
  AEvent->accept();
  if (AEvent->reason() != QContextMenuEvent::Keyboard || !FMemoContext) return;
  memo::Guarded("Editor", "context menu", [&] { ShowContextMenu(mapToGlobal(CaretRect().bottomLeft()).toPoint()); });
}
