// The editor control's view geometry, scrolling arithmetic, caret display,
// bookmarks and breakpoints.
#include <algorithm>
#include <cmath>
#include <utility>

#include "editor/MemoCore.h"

namespace {

// nearbyint follows the current rounding mode, which by default sends halves to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double AValue) { return static_cast<int>(std::nearbyint(AValue)); }

void CheckSlot(int ASlot) {
  // Ten slots, 0 to 9; any other slot throws EMemoError.
  if (ASlot < 0 || ASlot > 9) throw EMemoError("Invalid bookmark index");
}

[[noreturn]] void InvalidBookmarkLine() { throw EMemoError("Invalid line index for bookmark"); }

}  // namespace

// ---- positions ---------------------------------------------------------------------------

void TMemoCore::SetViewMetrics(const TViewMetrics& AValue) {
  FView = AValue;
  // New metrics change the text rectangle, so the scroll bars are recomputed at once.
  UpdateScrollBars();
}

int TMemoCore::GetGutterWidth() const { return FView.GutterVisible ? RoundEven(FView.GutterWidth) : 0; }

TRectD TMemoCore::GetTextRect() const {
  // Starts as the whole control, then loses the gutter on the left and each visible bar on the
  // right and bottom: a 400-wide control with a 40-wide gutter and a 16-wide vertical bar gives
  // left 41 and right 384.
  TRectD R{0, 0, FView.Width, FView.Height};
  if (FView.GutterVisible) R.Left = FView.GutterWidth + 1;  // the right edge stays the control's
  if (FView.HasVertScroll) R.Right -= FView.VertScrollWidth;
  if (FView.HasHorzScroll) R.Bottom -= FView.HorzScrollHeight;
  return R;
}

TRectD TMemoCore::LineRect(int ALine) const {
  const TRectD T = GetTextRect();
  const double H = FCellSize.H;
  return {T.Left, T.Top + H * (ALine - FTopLine), T.Right, T.Top + H * (ALine - FTopLine + 1)};
}

TRectD TMemoCore::CellRect(int ACol, int ARow) const {
  const TRectD T = GetTextRect();
  const double Left = T.Left + FCellSize.W * ACol;
  // Unlike LineRect, ACol and ARow are already relative to the view, and the cell is shifted down
  // one pixel.
  return {Left, T.Top + FCellSize.H * ARow + 1, Left + FCellSize.W, T.Top + FCellSize.H * (ARow + 1) + 1};
}

TCellPos TMemoCore::CellFromPos(double AX, double AY) const {
  // Before the cell size is known the result is a zero cell.
  if (FCellSize.W <= 0 || FCellSize.H <= 0) return {};
  const TRectD T = GetTextRect();
  // The row is rounded from the point less half a cell, which picks the row the point lies in:
  // with a height of 16, y 20 below the top gives round(0.75) = 1, the row spanning 16..32. The
  // column is rounded to the nearest cell boundary.
  TCellPos Cell{RoundEven(AX / FCellSize.W), RoundEven((AY - T.Top - FCellSize.H / 2) / FCellSize.H)};
  const int Line = FTopLine + Cell.Y;
  // Inside the text, the visual cell becomes a column of the line, so wide characters to its left
  // are counted; the result is again relative to FLeftCol.
  if (Cell.X >= 0 && Cell.Y >= 0 && Line < FLines->Count()) Cell.X = ColumnAtCell(Line, FLeftCol + Cell.X) - FLeftCol;
  return Cell;
}

int TMemoCore::TrimmedLength(int ALine) const {
  // A line outside the text has length 0.
  if (ALine < 0 || ALine >= FLines->Count()) return 0;
  int N = FLines->LineLength(ALine);
  QString Tail;
  while (N > 0) {
    // Reads backwards in slices of at most 256 units and drops trailing units up to 32 (blanks and
    // control characters), so a long line with a short tail is not read whole: "ab  " gives 2, and
    // an all-blank line gives 0.
    const int From = qMax(0, N - 256);
    FLines->ReadLineSlice(ALine, From, N - From, Tail);
    int I = static_cast<int>(Tail.size());
    while (I > 0 && Tail[I - 1].unicode() <= 32) --I;
    if (I > 0) return From + I;
    N = From;
  }
  return 0;
}

// ---- wide characters --------------------------------------------------------------------------

int TMemoCore::CharCells(char16_t ACh) {
  // East Asian wide and fullwidth characters of the first plane.
  static constexpr char16_t Wide[][2] = {
      {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0},
      {0x23F3, 0x23F3}, {0x25FD, 0x25FE}, {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F},
      {0x2693, 0x2693}, {0x26A1, 0x26A1}, {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5},
      {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5},
      {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728},
      {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797},
      {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
      {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF},
      {0xA960, 0xA97F}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE10, 0xFE19}, {0xFE30, 0xFE6F},
      {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}};
  // Everything below the first range takes one cell without scanning the table.
  if (ACh < 0x1100) return 1;
  // A pair of surrogates is drawn in two cells, all of them on its first unit,
  // so that no cell boundary falls between the two.
  if (QChar::isHighSurrogate(ACh)) return 2;
  // A low surrogate takes no cell, because its high partner already counted both.
  if (QChar::isLowSurrogate(ACh)) return 0;
  // The scan relies on ascending ranges: it stops at the first range that starts past ACh.
  for (const auto& R : Wide) {
    if (ACh < R[0]) return 1;
    if (ACh <= R[1]) return 2;
  }
  return 1;
}

bool TMemoCore::LineCellOffsets(int ALine, std::vector<int>& AOffsets, int AEndCell) const {
  AOffsets.clear();
  // Lines not marked wide, or longer than WideCellsLimit, get no offsets and false.
  if (ALine < 0 || ALine >= FLines->Count() || !FLines->LineIsWide(ALine)) return false;
  const int Length = FLines->LineLength(ALine);
  if (Length > WideCellsLimit) return false;
  bool AnyWide = false;
  int Cells = 0, Col = 0;
  // AOffsets gets a leading 0 and then the running cell count after each code unit: "a" followed
  // by a wide character gives 0, 1, 3.
  AOffsets.push_back(0);
  QString Block;
  // Whole blocks are read, so measuring can run past AEndCell by up to one block.
  while (Col < Length && Cells <= AEndCell) {
    const int N = std::min(Length - Col, 256);
    FLines->ReadLineSlice(ALine, Col, N, Block);
    // FCellUnitsRead counts every unit read for cell measuring, here and in CellPrefix.
    FCellUnitsRead += N;
    for (const QChar Ch : std::as_const(Block)) {
      const int W = CharCells(Ch.unicode());
      AnyWide |= W != 1;
      Cells += W;
      AOffsets.push_back(Cells);
    }
    Col += N;
  }
  // A line with only one-cell characters returns false with the vector emptied.
  if (!AnyWide) AOffsets.clear();
  return AnyWide;
}

const std::vector<int>* TMemoCore::CellPrefix(int ALine, int AColumns) const {
  if (ALine < 0 || ALine >= FLines->Count() || !FLines->LineIsWide(ALine)) return nullptr;
  const int Length = FLines->LineLength(ALine);
  if (Length > WideCellsLimit) return nullptr;
  // The cache holds the same prefix sums for one line and is kept while the line, the store and
  // its change count stay the same; any edit or line switch restarts it at {0}.
  if (FCellsLine != ALine || FCellsStore != FLines.get() || FCellsChange != FLines->ChangeCount()) {
    FCellsLine = ALine;
    FCellsStore = FLines.get();
    FCellsChange = FLines->ChangeCount();
    FCellsCache.assign(1, 0);
  }
  const int Have = static_cast<int>(FCellsCache.size()) - 1;
  // The cache grows only up to AColumns, capped at the line length, so a request for 0 returns
  // what is already measured. A cache of {0,1,3} (Have 2) with Want 4 reads just two more units.
  const int Want = std::min(Length, AColumns);
  if (Want > Have) {
    FLines->ReadLineSlice(ALine, Have, Want - Have, FCellsText);
    FCellUnitsRead += Want - Have;
    int Cells = FCellsCache.back();
    FCellsCache.reserve(Want + 1);
    for (const QChar Ch : std::as_const(FCellsText)) {
      Cells += CharCells(Ch.unicode());
      FCellsCache.push_back(Cells);
    }
  }
  // The pointer is to the member cache, whose contents change with the next call for another line.
  return &FCellsCache;
}

int TMemoCore::CellOfColumn(int ALine, int ACol) const {
  // Columns at or before 0 map to themselves.
  if (ACol <= 0) return ACol;
  const std::vector<int>* Offsets = CellPrefix(ALine, ACol);
  if (!Offsets) return ACol;
  const int Col = std::min(ACol, static_cast<int>(Offsets->size()) - 1);  // short of ACol only at the line's end
  // Columns past the measured prefix, which happens only past the line's end, take one cell each:
  // offsets 0, 1, 3 for a two-unit line turn column 4 into 3 + 4 - 2 = 5.
  return (*Offsets)[Col] + ACol - Col;
}

int TMemoCore::ColumnAtCell(int ALine, int ACell) const {
  if (ACell <= 0) return ACell;
  const std::vector<int>* Offsets = CellPrefix(ALine, 0);
  if (!Offsets) return ACell;
  const int Length = FLines->LineLength(ALine);
  // Measured until a column starts past the cell (so the one at it is known), or to the end.
  int Covered = static_cast<int>(Offsets->size()) - 1;
  while (Covered < Length && Offsets->back() <= ACell) {
    // Extends the cache by at least 64 columns per step, and by more when the cell lies farther
    // ahead.
    Offsets = CellPrefix(ALine, Covered + std::max(ACell - Offsets->back() + 1, 64));
    Covered = static_cast<int>(Offsets->size()) - 1;
  }
  // Past the line's end each cell is one column: offsets 0, 1, 3 with length 2 turn cell 5 into 2
  // + 5 - 3 = 4.
  if (Covered == Length && ACell >= Offsets->back()) return Length + ACell - Offsets->back();
  // The last column starting at or before the cell.
  return static_cast<int>(std::upper_bound(Offsets->begin(), Offsets->end(), ACell) - Offsets->begin()) - 1;
}

TFullPos TMemoCore::CharFromPos(double AX, double AY) const {
  // Unlike CellFromPos this is unrounded and absolute: fractional line and position from the
  // view's origin, plus FTopLine and FLeftCol; with no cell size it returns {1, 1}.
  if (FCellSize.W <= 0 || FCellSize.H <= 0) return {1, 1};
  const TRectD T = GetTextRect();
  return {(AY - T.Top) / FCellSize.H + FTopLine, AX / FCellSize.W + FLeftCol};
}

int TMemoCore::LinesPerPage() const {
  const int H = RoundEven(FCellSize.H);
  if (H <= 0) return 0;
  // Whole rows only: a 300-pixel height with 16-pixel rows gives 300 / 16 = 18 by integer
  // division.
  return RoundEven(GetTextRect().Height()) / H;
}

int TMemoCore::VisibleLineCount(int AIndex) const {
  const TRectD T = GetTextRect();
  // The point used lies one pixel inside the bottom-right of the text area: index 0 counts cells
  // across, 1 gives that point's view row, 2 and 3 give the absolute column and line there less
  // one, and any other index gives 0.
  const double X = T.Right - 1 - T.Left, Y = T.Bottom - 1;
  switch (AIndex) {
    case 0: return FCellSize.W > 0 ? RoundEven(X / FCellSize.W) : 0;  // cells, whatever the row holds
    case 1: return CellFromPos(X, Y).Y;
    case 2: return RoundEven(CharFromPos(X, Y).Pos - 1);
    case 3: return RoundEven(CharFromPos(X, Y).LineNo - 1);
    default: return 0;
  }
}

// ---- scroll bars --------------------------------------------------------------------------

void TMemoCore::UpdateScrollBars() {
  const TRectD T = GetTextRect();
  // The order matters: the widest length is refreshed first, and KeepViewInText may move FTopLine
  // and FLeftCol before they become the bar values.
  if (FSetMaxLength) UpdateMaxLength();  // from the length histogram: no rescan
  KeepViewInText();
  TScrollBarInfo Info;
  Info.VertMax = FLines->Count();
  Info.VertViewport = FCellSize.H > 0 ? T.Height() / FCellSize.H : 0;
  // A bar shows only when the content exceeds the viewport: 30 lines in a 300-pixel area with
  // 16-pixel rows (18.75 rows) shows the vertical bar.
  Info.VertVisible = FCellSize.H > 0 && Info.VertMax > Info.VertViewport;
  Info.HorzMax = FMaxLength;
  Info.HorzViewport = FCellSize.W > 0 ? T.Width() / FCellSize.W : 0;
  Info.HorzVisible = FCellSize.W > 0 && Info.HorzMax > Info.HorzViewport;
  Info.VertValue = FTopLine;
  Info.HorzValue = FLeftCol;
  FScrollInfo = Info;
  ViewScrollBarsChanged(Info);
}

void TMemoCore::LinesChanged() {
  if (FLetRefresh) UpdateScrollBars();
  Invalidate();  // a change from outside any command shows at once
  // While FUpdateCount is positive only FTextChanged is set and the handler is not called;
  // otherwise OnTextChange, when assigned, runs at once.
  if (FUpdateCount > 0) {
    FTextChanged = true;
  } else if (OnTextChange) {
    OnTextChange(this);
  }
}

void TMemoCore::HorzScrollChange(double AValue) {
  // Bar positions arrive as doubles and are rounded to whole columns.
  SetLeftCol(RoundEven(AValue));
  Invalidate();
}

void TMemoCore::VertScrollChange(double AValue) {
  const int NewTop = RoundEven(AValue);
  if (NewTop == FTopLine) return;
  BlockUpdate();
  FTopLine = NewTop;
  FScrollInfo.VertValue = NewTop;
  const int Rows = FCellSize.H > 0 ? RoundEven(GetTextRect().Height() / FCellSize.H) : 0;
  UpdateCaret(CellOfColumn(FCurY, FCurX) >= FLeftCol && FCurY >= FTopLine && FCurY < FTopLine + Rows);
  EndBlockUpdate();
}

void TMemoCore::SyncVertScroll() {
  // The bar is updated only while the view does not reach past the last line.
  if (FTopLine >= 0 && FTopLine + VisibleLineCount() < FLines->Count()) {
    FScrollInfo.VertValue = FTopLine;
    ViewVertScrollValue(FTopLine);
  }
}

int TMemoCore::MaxTopLine() const {
  const int N = FLines->Count();
  // Without geometry the last line is the limit.
  if (FCellSize.H <= 0) return qMax(N - 1, 0);  // no geometry yet
  const int Visible = VisibleLineCount();
  // A text shorter than the view cannot scroll; otherwise the view may go down until one row past
  // the last line is visible: 100 lines with 18 visible rows gives 83.
  return N < Visible ? 0 : qMax(N + 1 - Visible, 0);
}

int TMemoCore::MaxLeftCol() const {
  // The widest line, or the caret padded beyond it, still shows at the right
  // edge (both in cells).
  const int Widest = qMax(FMaxLength, CellOfColumn(FCurY, FCurX));
  // For example, 120 cells widest with 80 columns visible at FLeftCol 0 gives 120 + 2 - 80 = 42.
  return qMax(Widest + 2 - qMax(VisibleLineCount(2) - FLeftCol, 0), 0);
}

void TMemoCore::ScrollToLine(int AValue) {
  // Clamped into 0..MaxTopLine, so a value past the end stops at the last reachable top.
  FTopLine = qBound(0, AValue, MaxTopLine());
  FScrollInfo.VertValue = FTopLine;
  ViewVertScrollValue(FTopLine);
  Invalidate();
}

// A text that shrank beneath the view (a deletion, Replace All, Undo, a
// shorter text loaded) must not leave the view past its end: the pane would
// stay blank and the caret would stand outside the view.
void TMemoCore::KeepViewInText() {
  bool Moved = false;
  if (FTopLine > MaxTopLine()) {
    FTopLine = MaxTopLine();
    Moved = true;
  }
  if (FCellSize.W > 0 && FLeftCol > MaxLeftCol()) {
    FLeftCol = MaxLeftCol();
    Moved = true;
  }
  if (!Moved) return;
  // Only when the view was pulled back is the caret line clamped into the text and the view
  // checked around the caret again.
  FCurY = qBound(0, FCurY, qMax(FLines->Count() - 1, 0));
  ScrollCaretIntoView();
  Invalidate();
}

void TMemoCore::SetTopLine(int AValue) {
  if (AValue == FTopLine) return;
  if (FCellSize.H <= 0) {
    // Without geometry only the clamped value is stored; nothing is scrolled or repainted.
    FTopLine = qBound(0, AValue, MaxTopLine());
    return;
  }
  if (FLines->Count() < VisibleLineCount()) {
    // The text fits: the caret goes home and the view to the first line.
    SetCurY(0);
    SetCurX(0);
    ScrollToLine(0);
  } else {
    // Negative values are ignored once the text is taller than the view.
    if (AValue < 0) return;
    ScrollToLine(AValue);
  }
  // A caret on screen is moved to its new position.
  if (FCaretVisible) UpdateCaret(true);
}

void TMemoCore::ScrollCaretIntoView() {
  if (FCellSize.W <= 0 || FCellSize.H <= 0) return;
  bool Changed = false;
  const int CaretCell = CellOfColumn(FCurY, FCurX);
  if (CaretCell < FLeftCol) {
    // The view keeps a two-cell margin: a caret at cell 5 with FLeftCol 10 sets FLeftCol to 3.
    FLeftCol = qMax(CaretCell - 2, 0);
    Changed = true;
  }
  const int LastCol = VisibleLineCount(2);
  if (CaretCell > LastCol) {
    // A caret past the right edge is brought two cells inside: with LastCol 80, caret cell 85 and
    // FLeftCol 0, the new value is 7.
    FLeftCol = qMax(FLeftCol + CaretCell - LastCol + 2, 0);
    Changed = true;
  }
  // The view moves, the caret never does: it is what is being brought into view.
  if (FCurY < FTopLine) {
    ScrollToLine(qMax(FCurY, 0));
    Changed = true;
  }
  const TRectD T = GetTextRect();
  int Last = RoundEven(CharFromPos(T.Right - T.Left, T.Bottom).LineNo - 1);
  // Last steps back one line when the row after it ends below T.Bottom plus the horizontal bar's
  // height less 3 pixels.
  if (LineRect(Last + 1).Bottom > T.Bottom + FView.HorzScrollHeight - 3) --Last;
  if (FCurY > Last) {
    // Scrolls down just far enough that the caret line becomes the last shown.
    ScrollToLine(FTopLine + FCurY - Last);
    Changed = true;
  }
  if (Changed) {
    FScrollInfo.HorzValue = FLeftCol;
    Invalidate();
  }
}

void TMemoCore::UpdateCaret(bool AShow) {
  // Hiding always takes effect; showing happens only with focus, as a one-pixel-wide bar at the
  // caret's cell, whose x is counted in cells so that wide characters to its left are included.
  if (!AShow) {
    ViewHideCaret();
    FCaretVisible = false;
    return;
  }
  if (!ViewIsFocused()) return;
  const TRectD Cell = CellRect(CellOfColumn(FCurY, FCurX) - FLeftCol, FCurY - FTopLine);
  FCaretRect = {Cell.Left, Cell.Top + 1, Cell.Left + 1, Cell.Top + 1 + FCellSize.H};
  ViewShowCaret(FCaretRect);
  FCaretVisible = true;
}

// ---- bookmarks and breakpoints ----------------------------------------------------------------

bool TMemoCore::GetBookmark(int ALine) const {
  const TLineProp* Prop = FLines->GetLineProp(ALine);
  // A line without properties has no bookmark.
  return Prop && Prop->Bookmark;
}

void TMemoCore::SetBookmark(int ALine, bool AValue) {
  // -1, the empty-slot value, is ignored; any other line outside the text throws. Setting or
  // clearing also resets the line's index to -1.
  if (ALine == -1) return;
  if (ALine < -1 || ALine >= FLines->Count()) InvalidBookmarkLine();
  TLineProp* Prop = FLines->CreateLineProp(ALine);
  Prop->Bookmark = AValue;
  Prop->BookmarkIndex = -1;
  Invalidate();
}

int TMemoCore::GetBookmarks(int ASlot) const {
  CheckSlot(ASlot);
  return FBookmarkList[ASlot];
}

void TMemoCore::SetBookmarks(int ASlot, int ALine) {
  CheckSlot(ASlot);
  // The old line's mark is cleared before the new line's is set, so moving a slot to its own line
  // leaves that line marked.
  if (FBookmarkList[ASlot] != -1) SetBookmark(FBookmarkList[ASlot], false);
  FBookmarkList[ASlot] = ALine;
  if (ALine != -1) SetBookmark(ALine, true);
}

int TMemoCore::GetBookmarkIndex(int ALine) const {
  const TLineProp* Prop = FLines->GetLineProp(ALine);
  return Prop && Prop->Bookmark ? Prop->BookmarkIndex : -1;
}

void TMemoCore::SetBookmarkIndex(int ALine, int AValue) {
  if (ALine < 0 || ALine >= FLines->Count()) InvalidBookmarkLine();
  TLineProp* Prop = FLines->CreateLineProp(ALine);
  // An index of -1 clears the bookmark; any other value marks the line and stores the value.
  Prop->Bookmark = AValue != -1;
  Prop->BookmarkIndex = AValue;
  Invalidate();
}

bool TMemoCore::GetBreakPoint(int ALine) const {
  const TLineProp* Prop = FLines->GetLineProp(ALine);
  return Prop && Prop->BreakPoint;
}

void TMemoCore::SetBreakPoint(int ALine, bool AValue) {
  // Lines outside the text are ignored here, whereas bookmark setters throw.
  if (ALine < 0 || ALine >= FLines->Count()) return;
  FLines->CreateLineProp(ALine)->BreakPoint = AValue;
  Invalidate();
}

void TMemoCore::ClearBookmarks() {
  for (int& Slot : FBookmarkList) {
    // Only lines held by a slot are unmarked; bookmarks set directly on a line without a slot
    // stay.
    if (Slot != -1) SetBookmark(Slot, false);
    Slot = -1;
  }
}

void TMemoCore::ClearBreakpoints() {
  // Visits only lines that have properties.
  FLines->ForEachLineProp([](int, TLineProp& Prop) { Prop.BreakPoint = false; });
  Invalidate();
}

void TMemoCore::GotoBookmark(int ASlot) {
  CheckSlot(ASlot);
  const int Line = FBookmarkList[ASlot];
  if (Line == -1) return;
  // The view moves first, then the caret goes to column 0 of the line.
  SetTopLine(Line);
  SetCurX(0);
  SetCurY(Line);
}

bool TMemoCore::HasBookmarks() const {
  for (int Slot : FBookmarkList)
    if (Slot != -1) return true;
  return false;
}

int TMemoCore::BookmarkCount() const {
  int N = 0;
  // Counts line marks rather than slots, so bookmarks set without a slot are included; the store
  // is walked through a const view.
  std::as_const(*FLines).ForEachLineProp(
      [&](int, const TLineProp& Prop) { N += Prop.Bookmark ? 1 : 0; });
  return N;
}
