// The editor control's model: construction, properties, store interplay,
// caret setters and the selection.
#include "editor/MemoCore.h"

#include <cmath>

#include "editor/CustomStyler.h"
#include "editor/ElementStyle.h"

using namespace memo;

// Every bookmark slot starts at -1. Gutter and active-line changes repaint through Invalidate, so
// inside an update bracket they wait for its close. The undo list is created and linked to this
// control before the line store is built, and store changes are routed to LinesChanged.
TMemoCore::TMemoCore() {
  FBookmarkList.fill(-1);
  FGutter.OnChange = [this] { Invalidate(); };
  FActiveLineSettings.OnChange = [this] { Invalidate(); };
  FUndoList = std::make_unique<TVellUndoList>();
  FUndoList->SetMemo(this);
  FLines = std::make_unique<TFMXMemoStrings>(this);
  FLines->OnChange = [this] { LinesChanged(); };
}

// The undo list is flagged as destroying before it is freed. The store's callback is then cleared,
// because the store member is destroyed after this body and must not call LinesChanged on a
// control being torn down.
TMemoCore::~TMemoCore() {
  FUndoList->Destroying = true;
  FUndoList.reset();
  FLines->OnChange = nullptr;
}

// ---- properties -------------------------------------------------------------------

void TMemoCore::SetUndoLimit(int AValue) {
  // The equality test runs before clamping, so 0 becomes 1 and 250 becomes 100 only when they
  // differ from the current limit.
  if (AValue == FUndoLimit) return;
  if (AValue <= 0) AValue = 1;
  if (AValue > 100) AValue = 100;
  FUndoLimit = AValue;
  FUndoList->SetLimit(AValue);
}

void TMemoCore::ToggleOverwrite() {
  // Allow starts true and OnOverwriteToggle may veto the switch. A veto leaves both the mode and
  // the undo list untouched.
  bool Allow = true;
  DoOverwriteToggle(Allow);
  if (!Allow) return;
  // A switch step records the mode before inversion. It is added only when the list already holds
  // steps. When its first two items are both switch steps, nothing is added, so a run of toggles
  // stops adding steps.
  const TVellUndoList& List = *FUndoList;
  if (List.Count() > 0) {
    auto IsSwitch = [&](int I) { return dynamic_cast<TInsertOverwriteUndo*>(List.Items(I)) != nullptr; };
    // Items(1) is null when the list holds a single step.
    if (!(IsSwitch(0) && IsSwitch(1))) FUndoList->Add(std::make_unique<TInsertOverwriteUndo>(FOverwrite));
  }
  FOverwrite = !FOverwrite;
}

void TMemoCore::EndBlockUpdate() {
  // An unmatched close does nothing. Only the outermost close repaints and fires the pending
  // cursor event before the text event. Each flag is cleared before its handler runs, so a handler
  // that opens and closes its own bracket cannot fire the event a second time.
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount > 0) return;
  Invalidate();
  if (FCursorEventDue) {
    FCursorEventDue = false;
    DoCursorChange();
  }
  if (!FTextChanged) return;
  FTextChanged = false;
  if (OnTextChange) OnTextChange(this);
}

// Each generated setter ignores an unchanged value; otherwise it stores the value and repaints (or
// defers the repaint inside a bracket).
#define IW_REPAINT_SETTER(Name, Type, Field) \
  void TMemoCore::Set##Name(Type AValue) {   \
    if (Field == AValue) return;             \
    Field = AValue;                          \
    Invalidate();                            \
  }
IW_REPAINT_SETTER(FontColor, TAlphaColor, FFontColor)
IW_REPAINT_SETTER(RightMargin, int, FRightMargin)
IW_REPAINT_SETTER(ShowBands, bool, FShowBands)
IW_REPAINT_SETTER(ShowRightMargin, bool, FShowRightMargin)
IW_REPAINT_SETTER(TrimTrailingSpaces, bool, FTrimTrailingSpaces)
IW_REPAINT_SETTER(UrlAware, bool, FUrlAware)
IW_REPAINT_SETTER(UseStyler, bool, FUseStyler)
IW_REPAINT_SETTER(CaseSensitive, bool, FCaseSensitive)
IW_REPAINT_SETTER(ActiveLine, int, FActiveLine)
IW_REPAINT_SETTER(HighlightText, const QString&, FHighlightText)
#undef IW_REPAINT_SETTER

void TMemoCore::SetLeftCol(int AValue) {
  // Negative columns become 0, and the horizontal scroll value is kept equal to the new column.
  AValue = qMax(AValue, 0);
  if (AValue == FLeftCol) return;
  FLeftCol = AValue;
  FScrollInfo.HorzValue = AValue;
  Invalidate();
}

void TMemoCore::SetLineSpacing(int AValue) {
  // There is no equality test, so every call remeasures the cell through the UpdateCellSize hook
  // and repaints.
  FLineSpacing = AValue;
  UpdateCellSize();
  Invalidate();
}

void TMemoCore::SetSyntaxStyles(TQorFMXMemoCustomStyler* AValue) {
  // The delimiter cache is dropped so the next IsDelimiter rebuilds it from the new styler.
  FSyntaxStyles = AValue;
  FCachedDelimiters.clear();
  FDelimitersCached = false;
}

void TMemoCore::SetSelectionMode(TSelectionMode AValue) {
  if (AValue == FSelectionMode) return;
  // Changing mode collapses the selection to (0,0)-(0,0), wherever the caret is.
  FSelStartX = FSelStartY = FSelEndX = FSelEndY = 0;
  FSelectionMode = AValue;
  Invalidate();
}

void TMemoCore::SetStyleColors(const TMemoStyleColors& AValue) {
  FStyleColors = AValue;
  Invalidate();
}

void TMemoCore::SetSelectionTextColor(TAlphaColor AValue) {
  // The field and the style colour are written together, and the getters read the style colour.
  FSelectionTextColor = FStyleColors.SelectionText = AValue;
  Invalidate();
}

void TMemoCore::SetSelectionBackGroundColor(TAlphaColor AValue) {
  FSelectionBackGroundColor = FStyleColors.Selection = AValue;
  Invalidate();
}

void TMemoCore::SetBreakPointTextColor(TAlphaColor AValue) {
  FBreakPointTextColor = FStyleColors.BreakLineText = AValue;
  Invalidate();
}

void TMemoCore::SetBreakPointBackGroundColor(TAlphaColor AValue) {
  FBreakPointBackGroundColor = FStyleColors.BreakLine = AValue;
  Invalidate();
}

void TMemoCore::SetGutter(const TQorFMXGutter& AValue) {
  FGutter.Assign(AValue);
  Invalidate();
}

// ---- events -------------------------------------------------------------------------

void TMemoCore::DoSelectionChange() {
  if (OnSelectionChange) OnSelectionChange(this);
}

void TMemoCore::DoCursorChange() {
  // Inside a bracket the event is only noted; EndBlockUpdate fires it once when the outermost
  // bracket closes.
  if (FUpdateCount > 0) {
    FCursorEventDue = true;
    return;
  }
  if (OnCursorChange) OnCursorChange(this);
}

void TMemoCore::DoUndoChange() {
  if (OnUndoChange) OnUndoChange(this, CanUndo(), CanRedo());
}

void TMemoCore::DoOverwriteToggle(bool& AAllow) {
  if (OnOverwriteToggle) OnOverwriteToggle(this, FOverwrite, AAllow);
}

void TMemoCore::DoClipboardAction(TMemoClipboardAction AAction, bool& AAllow) {
  if (OnClipboardAction) OnClipboardAction(this, AAction, AAllow);
}

bool TMemoCore::DoAnchorClick(QString& AAnchor, int AX, int AY) {
  // Handled stays false without a handler, so the widget then opens the anchor itself.
  bool Handled = false;
  if (OnAnchorClick) OnAnchorClick(this, AAnchor, AX, AY, Handled);
  return Handled;
}

bool TMemoCore::IsTokenBoundary(QChar ACh) const { return IsDefaultTokenBoundary(ACh); }

bool TMemoCore::IsWordBoundary(QChar ACh) const {
  // Only space, double quote, single quote, comma and semicolon end a word: the URL delimiters
  // plus ';'.
  switch (ACh.unicode()) {
    case u' ': case u'"': case u'\'': case u',': case u';':
      return true;
    default:
      return false;
  }
}

QString TMemoCore::StylerSymbols() const {
  if (!FSyntaxStyles) return QString();
  const TElementStyles& Styles = FSyntaxStyles->AllStyles();
  // Null entries are skipped, and the first stSymbol style wins.
  for (int I = 0; I < Styles.Count(); ++I)
    if (const TElementStyle* Style = Styles[I]; Style && Style->StyleType() == stSymbol)
      return Style->Symbols();
  return QString();
}

bool TMemoCore::IsDelimiter(QChar ACh) {
  // The cache is built on first use: just a space without a styler or with UseStyler off, else the
  // styler's symbols. An empty symbol string makes no character a delimiter.
  if (!FDelimitersCached) {
    FCachedDelimiters = (!FSyntaxStyles || !FUseStyler) ? QStringLiteral(" ") : StylerSymbols();
    FDelimitersCached = true;
  }
  return FCachedDelimiters.contains(ACh);
}

// ---- store interplay -------------------------------------------------------------------

void TMemoCore::SetLines(const QStringList& AValue) {
  // The outer bracket makes the load repaint once. The store's own update bracket groups its
  // change notifications.
  BlockUpdate();
  FLines->BeginUpdate();
  FLines->Clear();
  FLines->InsertRange(0, AValue);
  if (FTrimTrailingSpaces)
    for (int I = 0; I < FLines->Count(); ++I) {
      const QString Trimmed = TrimRightBlanks((*FLines)[I]);
      if (Trimmed.size() != FLines->LineLength(I)) FLines->Put(I, Trimmed);
    }
  UpdateMaxLength();
  DoSelectionChange();
  FLines->EndUpdate();
  EndBlockUpdate();
}

void TMemoCore::SetLines(const TFMXMemoStrings& AValue) {
  // Assigning the control's own store is a no-op.
  if (&AValue != FLines.get()) SetLines(AValue.ToStringList());
}

void TMemoCore::ResetCaretAndSelection() {
  FSelStartX = FSelStartY = FSelEndX = FSelEndY = 0;
  FPrevSelX = FPrevSelY = 0;
  FCurX = FCurY = 0;
}

void TMemoCore::DeleteLineThroughStore(int AIndex) {
  // The guard resets FDeleting on every way out of this method.
  struct TDeletingGuard {
    TFMXMemoStrings& Lines;
    ~TDeletingGuard() { Lines.FDeleting = false; }
  } Guard{*FLines};
  FLines->FDeleting = true;
  int X = FCurX;
  const int Y = AIndex < FCurY ? FCurY - 1 : FCurY;
  if (FLines->Count() == 1) X = 0;
  // Inside a bracket the caret line is set directly, skipping SetCurY's events and scrolling.
  if (FUpdateCount > 0) FCurY = AIndex;
  else SetCurY(AIndex);
  DeleteLine();
  FCurX = X;
  FCurY = qBound(0, Y, qMax(FLines->Count() - 1, 0));
}

void TMemoCore::BeginLoad() {
  // This bracket stays open until EndLoad. FLetRefresh off keeps store changes from refreshing the
  // scroll bars during the load.
  BlockUpdate();
  FSelStartX = FSelStartY = FSelEndX = FSelEndY = 0;
  FPrevSelX = FPrevSelY = 0;
  ClearUndoRedo();
  FCurX = FCurY = 0;
  FLetRefresh = false;
}

void TMemoCore::EndLoad(bool AFromFile) {
  // The view returns to the top-left. The scroll bars are refreshed only after the bracket has
  // closed.
  FCurX = FCurY = 0;
  FTopLine = FLeftCol = 0;
  UpdateMaxLength();
  FLetRefresh = true;
  if (AFromFile) FSetMaxLength = true;
  EndBlockUpdate();
  UpdateScrollBars();
}

void TMemoCore::EnsureLine() {
  if (FLines->Count() == 0) FLines->Add(QString());
}

void TMemoCore::PutLine(int ALine, const QString& AText) { FLines->Put(ALine, AText); }

void TMemoCore::UpdateMaxLength() { FMaxLength = FLines->MaxLength(); }

// ---- positions that follow the text ----------------------------------------------------

void TMemoCore::ShiftPositions(int ALine, int ARemoved) {
  // On line ALine with the caret at 6: removing 2 gives 4, removing 8 gives 0, and inserting 4
  // (ARemoved -4) gives 10. A caret at 0 stays at 0.
  auto Shift = [&](int& AX, int AY) {
    // A position at the line's start stays there when blanks come in front.
    if (AY == ALine && (ARemoved > 0 || AX > 0)) AX = qMax(AX - ARemoved, 0);
  };
  Shift(FCurX, FCurY);
  Shift(FSelStartX, FSelStartY);
  Shift(FSelEndX, FSelEndY);
  Shift(FPrevSelX, FPrevSelY);
}

void TMemoCore::LineShortened(int ALine, int ANewLength, int AOldLength) {
  auto Clamp = [&](int& AX, int AY) {
    // With an old length of 10 and a new length of 4, column 7 becomes 4. Column 12 lay beyond the
    // old end and is kept.
    if (AY == ALine && AX > ANewLength && AX <= AOldLength) AX = ANewLength;
  };
  Clamp(FCurX, FCurY);
  Clamp(FSelStartX, FSelStartY);
  Clamp(FSelEndX, FSelEndY);
  Clamp(FPrevSelX, FPrevSelY);
}

// ---- caret setters -------------------------------------------------------------------

void TMemoCore::SetCurY(int AValue) {
  EnsureLine();
  // EnsureLine makes Count()-1 at least 0, so with 10 lines a value of 50 becomes 9.
  AValue = qBound(0, AValue, FLines->Count() - 1);
  if (AValue == FCurY) return;
  FCurY = AValue;
  // The column kept from the old line may fall inside a character here.
  FCurX = WholeColumn(FCurY, FCurX, false);
  DoCursorChange();
  if (FAutoExpand) {
    ScrollCaretIntoView();
    UpdateScrollBars();
    if (FCaretVisible) UpdateCaret(true);
  } else {
    // Without AutoExpand, SetCurX clamps the kept column to the new line's length.
    SetCurX(FCurX);
  }
}

void TMemoCore::SetCurX(int AValue) {
  // The early exit applies only with AutoExpand. Otherwise an unchanged column still runs through
  // the clamp for the current line.
  if (AValue == FCurX && FAutoExpand) return;
  if (FLines->Count() == 0 && !FAutoExpand) return;
  if (AValue < 0) {
    if (FCurY > 0) {
      SetCurY(FCurY - 1);
      AValue = FLines->LineLength(FCurY);
    } else {
      AValue = 0;
    }
  }
  const int OldX = FCurX;
  if (FCurY >= FLines->Count() && FLines->Count() > 0) FCurY = FLines->Count() - 1;
  if (FCurY >= 0 && FCurY < FLines->Count()) {
    bool Saved;
    BeginRefreshSuppressed(Saved);
    // The line is read only when it must be padded: a caret move on a very
    // long line costs nothing.
    const int Len = FLines->LineLength(FCurY);
    if (Len < AValue) {
      if (FAutoExpand) {
        // Padding is capped. With Len 5 and AValue 100000, the column is min(100000, max(5,
        // 65536)) = 65536, so 65531 blanks are added.
        AValue = qMin(AValue, qMax(Len, MaxCaretColumn));
        if (Len < AValue) PutLine(FCurY, (*FLines)[FCurY] + Blanks(AValue - Len));
      } else {
        AValue = Len;
      }
    }
    // Never between the halves of a character: on past it when moving right.
    AValue = WholeColumn(FCurY, AValue, AValue > OldX);
    UpdateMaxLength();
    EndRefreshSuppressed(Saved);
  } else if (FAutoExpand) {
    AValue = qMin(AValue, MaxCaretColumn);
    FLines->Add(Blanks(AValue));
  } else {
    EnsureLine();
    AValue = 0;
  }
  FCurX = AValue;
  if (FCurX != OldX) DoCursorChange();
  ScrollCaretIntoView();
  UpdateScrollBars();
  if (FCaretVisible) UpdateCaret(true);
}

int TMemoCore::WholeColumn(int ALine, int AX, bool AForward) const {
  // Column 0 and any column at or past the end cannot split a pair. For a pair at columns 1–2, AX
  // 2 moves to 3 going forward and to 1 going back.
  if (AX <= 0 || AX >= FLines->LineLength(ALine)) return AX;
  // Only the two code units around AX matter: a very long line is not read.
  QString Around;
  FLines->ReadLineSlice(ALine, AX - 1, 2, Around);
  return SplitsPair(Around, 1) ? (AForward ? AX + 1 : AX - 1) : AX;
}

void TMemoCore::PlaceCaret(int AX, int AY) {
  EnsureLine();
  const int Y = qBound(0, AY, FLines->Count() - 1);
  const int Len = FLines->LineLength(Y);
  // With AutoExpand the column may reach max(Len, MaxCaretColumn). Unlike SetCurX, this method
  // neither pads the line nor updates the scroll bars.
  int X = qBound(0, AX, FAutoExpand ? qMax(Len, MaxCaretColumn) : Len);
  X = WholeColumn(Y, X, false);
  if (X == FCurX && Y == FCurY) return;
  FCurX = X;
  FCurY = Y;
  DoCursorChange();
  ScrollCaretIntoView();
  if (FCaretVisible) UpdateCaret(true);
}

void TMemoCore::KeepCaretInText() {
  const int N = FLines->Count();
  auto Keep = [&](int& AX, int& AY) {
    AY = qBound(0, AY, qMax(N - 1, 0));
    AX = qMax(AX, 0);
    // An empty store puts every position at (0,0).
    if (N == 0) {
      AX = 0;
      return;
    }
    if (!FAutoExpand) AX = qMin(AX, FLines->LineLength(AY));
    AX = WholeColumn(AY, AX, false);
  };
  Keep(FCurX, FCurY);
  Keep(FSelStartX, FSelStartY);
  Keep(FSelEndX, FSelEndY);
  Keep(FPrevSelX, FPrevSelY);
}

void TMemoCore::SetCursor(int ACurX, int ACurY) {
  ClearSelection();
  // Zeroing the column first lets SetCurY move without testing the old column against the new
  // line, so the final SetCurX alone decides the column.
  FCurX = 0;
  SetCurY(ACurY);
  SetCurX(ACurX);
  // The empty selection goes with the caret: left at the old place, it would
  // hand a find from here the column of another line.
  ClearSelection();
}

// ---- selection ----------------------------------------------------------------------

void TMemoCore::SetSelectionRange(int AStartX, int AStartY, int AEndX, int AEndY) {
  FSelStartX = AStartX;
  FSelStartY = AStartY;
  FSelEndX = AEndX;
  FSelEndY = AEndY;
  // The caret is recorded as the previous selection point. No event fires.
  FPrevSelX = FCurX;
  FPrevSelY = FCurY;
}

void TMemoCore::ClearSelection() {
  // Collapsing an already empty selection is silent. Otherwise the selection event fires inside a
  // bracket.
  const bool WasEmpty = SelectionEmpty();
  if (!WasEmpty) BlockUpdate();
  FSelStartX = FSelEndX = FPrevSelX = FCurX;
  FSelStartY = FSelEndY = FPrevSelY = FCurY;
  if (!WasEmpty) {
    DoSelectionChange();
    EndBlockUpdate();
  }
}

void TMemoCore::SelectAll() {
  BlockUpdate();
  // The caret is not moved. For three lines where the last has length 7, the range is (0,0)-(7,2).
  FSelStartX = FSelStartY = 0;
  if (FLines->Count() > 0) {
    FSelEndY = FLines->Count() - 1;
    FSelEndX = FLines->LineLength(FSelEndY);
  }
  DoSelectionChange();
  EndBlockUpdate();
}

void TMemoCore::ExtendSelection() {
  // The anchor stays fixed and the end follows the caret.
  FSelEndX = FPrevSelX = FCurX;
  FSelEndY = FPrevSelY = FCurY;
  DoSelectionChange();
}

void TMemoCore::OrderedSelection(int& SX, int& SY, int& EX, int& EY) const {
  SX = FSelStartX, SY = FSelStartY, EX = FSelEndX, EY = FSelEndY;
  // A start of (5,2) with an end of (1,2) is swapped. The start is then rounded back and the end
  // forward, so a half character is included whole.
  if (EY < SY || (EY == SY && EX < SX)) {
    std::swap(SX, EX);
    std::swap(SY, EY);
  }
  // Ends set from outside may fall inside a character: it is taken whole.
  const int N = FLines->Count();
  if (SY >= 0 && SY < N) SX = WholeColumn(SY, SX, false);
  if (EY >= 0 && EY < N) EX = WholeColumn(EY, EX, true);
}

QString TMemoCore::SelectedText(int SX, int SY, int EX, int EY) const {
  const int N = FLines->Count();
  // An empty range, or one entirely outside the lines, gives an empty string.
  if (N == 0 || (SX == EX && SY == EY) || SY >= N || EY < 0) return QString();
  SX = qMax(SX, 0), EX = qMax(EX, 0);
  if (SY < 0) SY = 0, SX = 0;
  if (EY >= N) EY = N - 1, EX = FLines->LineLength(N - 1);
  if (SY == EY) return (*FLines)[SY].mid(SX, qMax(EX - SX, 0));
  // Lines are joined with CRLF: for "abc","de","fgh" and (1,0)-(2,2), the result is
  // "bc\r\nde\r\nfg".
  QString R = (*FLines)[SY].mid(SX);
  R += u"\r\n";
  for (int Y = SY + 1; Y < EY; ++Y) {
    R += (*FLines)[Y];
    R += u"\r\n";
  }
  R += (*FLines)[EY].left(EX);
  return R;
}

QString TMemoCore::Selection() const {
  int SX, SY, EX, EY;
  OrderedSelection(SX, SY, EX, EY);
  return SelectedText(SX, SY, EX, EY);
}

int TMemoCore::SelStart() const {
  int SX, SY, EX, EY;
  OrderedSelection(SX, SY, EX, EY);
  int Pos = 0;
  TextFromPos(SX, SY, Pos);
  return Pos;
}

void TMemoCore::SetSelStart(int AValue) {
  BlockUpdate();
  // The length is read before the start moves, so the selection keeps its size.
  const int Len = SelLength();
  PosFromText(AValue, FSelStartX, FSelStartY);
  PosFromText(AValue + Len, FSelEndX, FSelEndY);
  EndBlockUpdate();
}

void TMemoCore::SetSelLength(int AValue) {
  BlockUpdate();
  // The end is placed from the ordered start, so the new range starts at the earlier end.
  PosFromText(SelStart() + AValue, FSelEndX, FSelEndY);
  EndBlockUpdate();
}

void TMemoCore::PosFromText(int ATextPos, int& AX, int& AY) const {
  int Total = 0;
  for (int Y = 0; Y < FLines->Count(); ++Y) {
    // Each line covers its length plus 2 for the break. With "abc","de", offset 6 maps to (1,1).
    // Negative or too-large offsets give (0,0).
    const int Next = Total + FLines->LineLength(Y) + 2;
    if (Next > ATextPos && ATextPos >= 0) {
      AX = ATextPos - Total;
      AY = Y;
      return;
    }
    Total = Next;
  }
  AX = AY = 0;
}

void TMemoCore::TextFromPos(int AX, int AY, int& ATextPos) const {
  int Pos = 0;
  const int N = FLines->Count();
  // Lines past the end count in full, and the column is clamped to its line: (1,1) in "abc","de"
  // gives 5+1=6.
  for (int Y = 0; Y < qMin(AY, N); ++Y) Pos += FLines->LineLength(Y) + 2;
  if (AY >= 0 && AY < N) Pos += qBound(0, AX, FLines->LineLength(AY));
  ATextPos = Pos;
}
