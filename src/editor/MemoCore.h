// The editor control's model: lines, undo, caret, selection, editing commands,
// view geometry, scrolling arithmetic and bookmarks, without any widget.
//
// TQorFMXMemo (the widget) derives from this class and overrides the few
// virtual view hooks (repaint, scroll bars, caret display, focus); everything
// else runs and is tested without a window. Every editing command runs inside
// BlockUpdate/EndBlockUpdate and repaints once when the outermost bracket
// closes; the cursor and text-change events it gives rise to fire then, once
// each (cursor first). Lines and columns are 0-based; a text offset counts a
// line break as 2.
#pragma once

#include <QString>
#include <vector>
#include <array>
#include <functional>
#include <memory>

#include "editor/FMXMemoStrings.h"
#include "editor/FindOptions.h"
#include "editor/MemoSettings.h"
#include "editor/MemoTypes.h"
#include "editor/MemoUndo.h"

class TQorFMXMemoCustomStyler;

class TMemoCore {
 public:
  TMemoCore();
  virtual ~TMemoCore();
  TMemoCore(const TMemoCore&) = delete;
  TMemoCore& operator=(const TMemoCore&) = delete;

  // ---- line store -----------------------------------------------------------
  TFMXMemoStrings& Lines() { return *FLines; }
  const TFMXMemoStrings& Lines() const { return *FLines; }
  // The Lines setter: clear, add, right-trim when TrimTrailingSpaces, selection event.
  void SetLines(const QStringList& AValue);
  void SetLines(const TFMXMemoStrings& AValue);
  void SetCachedStyle(int ALine, const TStyle& AState) { FLines->SetCachedStyle(ALine, AState); }
  bool GetCachedStyle(int ALine, TStyle& AState) const { return FLines->GetCachedStyle(ALine, AState); }
  void ClearCachedStyles() { FLines->ClearCachedStyles(); }
  void ClearCachedStylesRange(int AFrom, int ATo) { FLines->ClearCachedStylesRange(AFrom, ATo); }

  // ---- undo -----------------------------------------------------------------
  TVellUndoList& UndoList() { return *FUndoList; }
  void Undo() { FUndoList->Undo(); }
  void Redo() { FUndoList->Redo(); }
  bool CanUndo() const { return FUndoList->Pos() < FUndoList->Count(); }
  bool CanRedo() const { return FUndoList->Pos() > 0; }
  void AddUndoStep(std::unique_ptr<TUndo> AUndoStep) { FUndoList->Add(std::move(AUndoStep)); }
  void ClearUndoRedo() { FUndoList->Clear(); }
  // This control, now holding AOther's text, takes its history too: an undo
  // in either takes back the last edit made in either.
  void ShareUndoFrom(const TMemoCore& AOther) { FUndoList->ShareSteps(*AOther.FUndoList); }
  int UndoLimit() const { return FUndoLimit; }
  void SetUndoLimit(int AValue);  // 0 or less -> 1, above 100 -> 100; clears the list
  bool UndoLineByLine() const { return FUndoLineByLine; }
  void SetUndoLineByLine(bool AValue) { FUndoLineByLine = AValue; }
  // The Insert key's mode switch: asks OnOverwriteToggle, records it, inverts Overwrite.
  void ToggleOverwrite();

  // ---- update bracket -------------------------------------------------------
  void BlockUpdate() { ++FUpdateCount; }
  void EndBlockUpdate();
  int UpdateCount() const { return FUpdateCount; }
  // Repaints the control. The model counts repaints (RepaintCount) so tests can
  // see that a command repaints once.
  virtual void UpdateMemo() { ++RepaintCount; }
  int RepaintCount = 0;
  // Repaints now outside an update bracket; inside one the closing repaints.
  void Invalidate() {
    if (FUpdateCount == 0) UpdateMemo();
  }

  // ---- simple properties ----------------------------------------------------
  bool AutoIndent() const { return FAutoIndent; }
  void SetAutoIndent(bool AValue) { FAutoIndent = AValue; }
  bool AutoExpand() const { return FAutoExpand; }
  void SetAutoExpand(bool AValue) { FAutoExpand = AValue; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool AValue);  // keyword matching; repaints
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase AValue) { FCharCase = AValue; }
  bool DelErase() const { return FDelErase; }
  void SetDelErase(bool AValue) { FDelErase = AValue; }
  bool EnhancedHomeKey() const { return FEnhancedHomeKey; }
  void SetEnhancedHomeKey(bool AValue) { FEnhancedHomeKey = AValue; }
  TAlphaColor FontColor() const { return FFontColor; }
  void SetFontColor(TAlphaColor AValue);
  TAlphaColor CaretColor() const { return FCaretColor; }
  virtual void SetCaretColor(TAlphaColor AValue) { FCaretColor = AValue; }
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool AValue) { FHideSelection = AValue; }
  int KeyboardType() const { return FKeyboardType; }
  void SetKeyboardType(int AValue) { FKeyboardType = AValue; }
  int LineSpacing() const { return FLineSpacing; }
  void SetLineSpacing(int AValue);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool AValue) { FReadOnly = AValue; }
  int RightMargin() const { return FRightMargin; }
  void SetRightMargin(int AValue);
  TQorFMXMemoCustomStyler* SyntaxStyles() const { return FSyntaxStyles; }
  virtual void SetSyntaxStyles(TQorFMXMemoCustomStyler* AValue);
  bool ShowBands() const { return FShowBands; }
  void SetShowBands(bool AValue);
  bool ShowRightMargin() const { return FShowRightMargin; }
  void SetShowRightMargin(bool AValue);
  bool SmartTabs() const { return FSmartTabs; }
  void SetSmartTabs(bool AValue) { FSmartTabs = AValue; }
  int TabSize() const { return FTabSize; }
  void SetTabSize(int AValue) { FTabSize = AValue; }
  bool TrimTrailingSpaces() const { return FTrimTrailingSpaces; }
  void SetTrimTrailingSpaces(bool AValue);
  bool UseStyler() const { return FUseStyler; }
  void SetUseStyler(bool AValue);  // repaints
  bool UrlAware() const { return FUrlAware; }
  void SetUrlAware(bool AValue);
  const QString& UrlDelimiters() const { return FUrlDelimiters; }
  QString Version() const { return QStringLiteral("1.5.2.5"); }
  void SetVersion(const QString&) {}
  bool WantTab() const { return FWantTab; }
  void SetWantTab(bool AValue) { FWantTab = AValue; }
  int ActiveLine() const { return FActiveLine; }
  void SetActiveLine(int AValue);
  bool Modified() const { return FModified; }
  void SetModified(bool AValue) { FModified = AValue; }
  const QString& HighlightText() const { return FHighlightText; }
  void SetHighlightText(const QString& AValue);
  TSelectionMode SelectionMode() const { return FSelectionMode; }
  void SetSelectionMode(TSelectionMode AValue);
  bool SelectSingleLine() const { return FSelectSingleLine; }
  void SetSelectSingleLine(bool AValue) { FSelectSingleLine = AValue; }
  bool Overwrite() const { return FOverwrite; }
  void SetOverwrite(bool AValue) { FOverwrite = AValue; }
  int LeftCol() const { return FLeftCol; }
  void SetLeftCol(int AValue);
  int TopLine() const { return FTopLine; }
  void SetTopLine(int AValue);
  int MaxLength() const { return FMaxLength; }  // the widest line, in cells

  // Colours; the style colours are what the painter draws from.
  const TMemoStyleColors& StyleColors() const { return FStyleColors; }
  void SetStyleColors(const TMemoStyleColors& AValue);
  TAlphaColor SelectionTextColor() const { return FStyleColors.SelectionText; }
  void SetSelectionTextColor(TAlphaColor AValue);
  TAlphaColor SelectionBackGroundColor() const { return FStyleColors.Selection; }
  void SetSelectionBackGroundColor(TAlphaColor AValue);
  TAlphaColor BreakPointTextColor() const { return FStyleColors.BreakLineText; }
  void SetBreakPointTextColor(TAlphaColor AValue);
  TAlphaColor BreakPointBackGroundColor() const { return FStyleColors.BreakLine; }
  void SetBreakPointBackGroundColor(TAlphaColor AValue);

  // The colours the painter draws from, by the name of their style part.
  TAlphaColor GetSelectionColor() const { return FStyleColors.Selection; }
  TAlphaColor GetSelectionTextColor() const { return FStyleColors.SelectionText; }
  TAlphaColor GetBreakLineColor() const { return FStyleColors.BreakLine; }
  TAlphaColor GetBreakLineTextColor() const { return FStyleColors.BreakLineText; }
  TAlphaColor GetBandColor() const { return FStyleColors.Band; }
  TAlphaColor GetBkgColor() const { return FStyleColors.MemoFill; }
  TAlphaColor GetActiveLineColor() const { return FStyleColors.ActiveLine; }
  TAlphaColor GetActiveLineTextColor() const { return FStyleColors.ActiveLineText; }

  TQorFMXGutter& Gutter() { return FGutter; }
  void SetGutter(const TQorFMXGutter& AValue);
  TQorFMXActiveLineSettings& ActiveLineSettings() { return FActiveLineSettings; }
  void SetActiveLineSettings(const TQorFMXActiveLineSettings& AValue) { FActiveLineSettings.Assign(AValue); }

  // ---- events ---------------------------------------------------------------
  std::function<void(TMemoCore* Sender)> OnCursorChange;
  std::function<void(TMemoCore* Sender)> OnSelectionChange;
  std::function<void(TMemoCore* Sender, bool CanUndo, bool CanRedo)> OnUndoChange;
  // The text changed through an edit: once per outermost update bracket, or at
  // once outside one. Loads into the store do not fire it.
  std::function<void(TMemoCore* Sender)> OnTextChange;
  std::function<void(TMemoCore* Sender, bool Overwrite, bool& Allow)> OnOverwriteToggle;
  std::function<void(TMemoCore* Sender, TMemoClipboardAction Action, bool& Allow)> OnClipboardAction;
  std::function<void(TMemoCore* Sender, QString& Anchor, int X, int Y, bool& Handled)> OnAnchorClick;

  virtual void DoSelectionChange();
  // Fires OnCursorChange; inside an update bracket it only notes that the
  // caret moved, and the outermost bracket's close fires it once.
  virtual void DoCursorChange();
  virtual void DoUndoChange();
  virtual void DoOverwriteToggle(bool& AAllow);
  virtual void DoClipboardAction(TMemoClipboardAction AAction, bool& AAllow);
  // Fires OnAnchorClick; the widget opens the anchor when it stays unhandled.
  virtual bool DoAnchorClick(QString& AAnchor, int AX, int AY);
  virtual bool IsTokenBoundary(QChar ACh) const;
  virtual bool IsWordBoundary(QChar ACh) const;

  // ---- caret and selection --------------------------------------------------
  int CurX() const { return FCurX; }
  int CurY() const { return FCurY; }
  void SetCurX(int AValue);
  void SetCurY(int AValue);
  void SetCursor(int ACurX, int ACurY);
  // Puts the caret at a position as it stands, without padding the line (beyond
  // its end only with AutoExpand); undo and redo place the caret so.
  void PlaceCaret(int AX, int AY);
  // Column AX of line ALine moved off the middle of a character outside the
  // first plane (forward past it or back before it); reads two code units.
  int WholeColumn(int ALine, int AX, bool AForward) const;
  // Brings the caret and the selection ends onto existing lines, off the middle
  // of a character, and (without AutoExpand) inside their lines.
  void KeepCaretInText();
  int SelStartX() const { return FSelStartX; }
  int SelStartY() const { return FSelStartY; }
  int SelEndX() const { return FSelEndX; }
  int SelEndY() const { return FSelEndY; }
  bool SelectionEmpty() const { return FSelStartX == FSelEndX && FSelStartY == FSelEndY; }
  // Sets anchor and end directly (no events); for the mouse and tests.
  void SetSelectionRange(int AStartX, int AStartY, int AEndX, int AEndY);
  void ClearSelection();
  void SelectAll();
  void SelectWordAtCursor();
  void DeleteSelection();
  QString Selection() const;
  void SetSelection(const QString& AValue);
  int SelStart() const;
  int SelLength() const { return static_cast<int>(Selection().size()); }
  void SetSelStart(int AValue);
  void SetSelLength(int AValue);
  void PosFromText(int ATextPos, int& AX, int& AY) const;
  void TextFromPos(int AX, int AY, int& ATextPos) const;

  // ---- editing commands -----------------------------------------------------
  void InsertChar(QChar C);
  // Types one character: one code point, two code units outside the first plane.
  void InsertChar(const QString& AChar);
  void BlockIndent(int AFromLine, int AToLine, int AIndent, bool AAllowUndo);
  void DeleteLine();
  void Clear();
  QString FullWordAtCursor();
  QString WordAtXY(int AX, int AY) const;
  QString TokenAtXY(int AX, int AY) const;
  QString NextToken(const QString& AText, int AStart, int& AConsumed) const;

  // ---- search (MemoSearch.cpp) ------------------------------------------------
  int FindText(const QString& ASearchStr, TQorFMXFindDialogOptions AOptions);
  int FindTextCount(const QString& ASearchStr, TQorFMXFindDialogOptions AOptions);
  int FindAndReplace(const QString& ASearchStr, const QString& ANewStr, TQorFMXFindDialogOptions AOptions);
  // Replace All over the whole text (with fdoSelection: over the selection),
  // wherever the caret is; one undo step; the count.
  int ReplaceAllInText(const QString& ASearchStr, const QString& ANewStr, TQorFMXFindDialogOptions AOptions);
  // Whether the selection is exactly one match of the search with these options.
  bool SelectionMatches(const QString& ASearchStr, TQorFMXFindDialogOptions AOptions) const;

  // Internal commands used by the keys and by undo.
  void MoveCaret(int ADX, int ADY, bool AShift, bool ACtrl = false);
  void WordLeft();
  void WordRight();
  void KeyHome(bool AShift, bool ACtrl = false);
  void KeyEnd(bool AShift, bool ACtrl = false);
  void PageMove(int ADirection, bool AShift, bool ACtrl = false);
  void ExtendSelection();
  bool RemoveSelection();
  void BackspaceChar();
  void DeleteChar(int AX0, int AY0);
  void DeleteWordLeft();
  void InsertNewLine();
  void InsertTab(bool AShift, bool ACtrl = false);
  QString GetIndentText() const;
  QString SmartTabIndent() const;
  QString GetTrimmedLine(int ALine) const;
  // GetTrimmedLine(ALine).size(), reading the line from its end only as far as
  // its trailing blanks and control characters go.
  int TrimmedLength(int ALine) const;
  bool IsDelimiter(QChar ACh);

  // Plain line operations for undo: split the caret line at the caret, and
  // write a line without any trimming.
  void SplitLineAtCaret();
  void PutLine(int ALine, const QString& AText);

  // ---- geometry, scrolling and caret display --------------------------------
  const TViewMetrics& ViewMetrics() const { return FView; }
  void SetViewMetrics(const TViewMetrics& AValue);
  const TCellSize& CellSize() const { return FCellSize; }
  void SetCellSize(const TCellSize& AValue) { FCellSize = AValue; }
  // Measures the cell from the font (the widget does; the model keeps what it has).
  virtual void UpdateCellSize() {}
  int GetGutterWidth() const;
  TRectD GetTextRect() const;
  TRectD LineRect(int ALine) const;
  TRectD CellRect(int ACol, int ARow) const;
  // Cells against columns: a wide character (CJK, fullwidth, wide emoji of the
  // first plane) takes two cells, a character outside the first plane (a pair
  // of code units) two cells on its first unit, anything else one; columns past a line's end one
  // each. Lines of 8-bit characters and lines longer than WideCellsLimit take
  // one cell per column (no line is scanned further than that).
  static int CharCells(char16_t ACh);
  static constexpr int WideCellsLimit = 65536;
  // Cells before column ACol of line ALine (its x from the text's left edge, in cells).
  int CellOfColumn(int ALine, int ACol) const;
  // The column at cell boundary ACell of line ALine (inside a wide character: its start).
  int ColumnAtCell(int ALine, int ACell) const;
  // The line's cell offsets by column, from column 0 until past cell AEndCell
  // or to the line's end (then the last is the offset of column Length), or
  // false when every column read is one cell (then AOffsets is left empty).
  // Only that part of the line is read.
  bool LineCellOffsets(int ALine, std::vector<int>& AOffsets, int AEndCell = INT_MAX) const;
  // Characters read to measure cells so far (a measure of work, for tests).
  qint64 CellUnitsRead() const { return FCellUnitsRead; }
  // Hit-testing: X is the column under the point less LeftCol (a column, not a
  // cell, on lines with wide characters), Y the row.
  TCellPos CellFromPos(double AX, double AY) const;
  TFullPos CharFromPos(double AX, double AY) const;
  int LinesPerPage() const;
  int VisibleLineCount(int AIndex = 1) const;
  void UpdateScrollBars();
  TScrollBarInfo ScrollBarInfo() const { return FScrollInfo; }
  void HorzScrollChange(double AValue);
  void VertScrollChange(double AValue);
  void SyncVertScroll();
  void ScrollCaretIntoView();
  void UpdateCaret(bool AShow);
  void ShowCaretProc() { UpdateCaret(true); }
  void HideCaret() { UpdateCaret(false); }
  bool CaretVisible() const { return FCaretVisible; }
  void UpdateMaxLength();
  void LinesChanged();

  // ---- bookmarks and breakpoints --------------------------------------------
  bool GetBookmark(int ALine) const;
  void SetBookmark(int ALine, bool AValue);
  int GetBookmarks(int ASlot) const;
  void SetBookmarks(int ASlot, int ALine);
  int GetBookmarkIndex(int ALine) const;
  void SetBookmarkIndex(int ALine, int AValue);
  bool GetBreakPoint(int ALine) const;
  void SetBreakPoint(int ALine, bool AValue);
  void ClearBookmarks();
  void ClearBreakpoints();
  void GotoBookmark(int ASlot);
  bool HasBookmarks() const;
  int BookmarkCount() const;
  int GutterLine() const { return FGutterLine; }

 protected:
  // ---- view hooks (the widget overrides them) -------------------------------
  virtual void ViewScrollBarsChanged(const TScrollBarInfo&) {}
  virtual void ViewVertScrollValue(int) {}
  virtual bool ViewIsFocused() const { return false; }
  virtual void ViewSetFocus() {}
  // The caret's rectangle in control coordinates, or hidden.
  virtual void ViewShowCaret(const TRectD&) {}
  virtual void ViewHideCaret() {}

  // The symbols of the styler's first symbol style (word-movement delimiters);
  // empty without one.
  QString StylerSymbols() const;

  friend class TFMXMemoStrings;
  friend class TInsertCharUndo;
  friend class TDeleteCharUndo;
  friend class TDeleteLineUndo;
  friend class TDeleteBufUndo;
  friend class TPasteUndo;
  friend class TOverwriteCharUndo;
  friend class TVellUndoList;
  friend class TIndentUndo;
  friend class TMemoSearch;
  friend class TReplaceAllUndo;

  // Store interplay.
  void ResetCaretAndSelection();
  void DeleteLineThroughStore(int AIndex);
  void BeginLoad();
  void EndLoad(bool AFromFile);
  void InsertPlain(const QString& AValue, int AX, int AY, bool& ARemoved);
  QString SelectedText(int SX, int SY, int EX, int EY) const;
  void OrderedSelection(int& SX, int& SY, int& EX, int& EY) const;
  void EnsureLine();
  void ExchangeChar(int AX, int AY, QString& AChar);
  void RestoreLine(int AIndex, const QString& AText, bool AInPlace);
  std::vector<int> DoBlockIndent(int AFromLine, int AToLine, int AIndent,
                                 const std::vector<int>* ARestore);
  // The caret and the selection ends follow the text they stand on: on line
  // ALine, after ARemoved leading characters went (came, when negative; a
  // position at the line's start stays there), or after the line was cut
  // from AOldLength to ANewLength (positions beyond the old end stay).
  void ShiftPositions(int ALine, int ARemoved);
  void LineShortened(int ALine, int ANewLength, int AOldLength);
  // The view's limits over the current text, and scrolling within them
  // without moving the caret.
  int MaxTopLine() const;
  int MaxLeftCol() const;
  void ScrollToLine(int AValue);
  void KeepViewInText();
  void BeginRefreshSuppressed(bool& ASaved) { ASaved = FLetRefresh; FLetRefresh = false; }
  void EndRefreshSuppressed(bool ASaved) { FLetRefresh = ASaved; }

  // Fields, in the order of the control's declaration where they exist there.
  QString FImeText;
  bool FDblClicked = false;
  std::array<int, 10> FBookmarkList;
  int FUpdateCount = 0;
  int FActiveLine = -1;
  TCellSize FCellSize;
  TQorFMXGutter FGutter;
  TQorFMXActiveLineSettings FActiveLineSettings;
  TQorFMXMemoCustomStyler* FSyntaxStyles = nullptr;
  int FLeftCol = 0;
  int FTopLine = 0;
  std::unique_ptr<TFMXMemoStrings> FLines;
  bool FCaseSensitive = false;
  bool FHideSelection = false;
  QString FTempdelimiters, FtmpNoStart, FtmpNo, FtmpNoHex;  // highlighter working texts
  int FSelStartX = 0, FSelStartY = 0, FSelEndX = 0, FSelEndY = 0;
  int FPrevSelX = 0, FPrevSelY = 0;
  bool FUseStyler = true;
  bool FUrlAware = true;
  QString FUrlDelimiters = QStringLiteral(" \"',");
  int FTabSize = 4;
  int FbackupTopLine = -1;
  int FCurX = 0, FCurY = 0;
  int FMaxLength = 0;
  int FKeyboardType = 0;
  bool FCaretVisible = false;
  QString FCachedDelimiters;
  bool FDelimitersCached = false;
  bool FOverwrite = false;
  TAlphaColor FFontColor = 0xFF000000;
  bool FSelButtonDown = false;
  bool FLeftButtonDown = false;
  bool FSelClick = false;
  bool FSelChange = false;
  bool FSelectSingleLine = false;
  TSelectionMode FSelectionMode = TSelectionMode::smText;
  bool FTrimTrailingSpaces = false;
  TAlphaColor FSelectionTextColor = 0xFFFFFFFF;
  TAlphaColor FSelectionBackGroundColor = 0xFF000080;
  bool FInternalDelete = false;
  bool FDelErase = true;
  bool FEnhancedHomeKey = false;
  int FClipLine = -1;
  int FRightMargin = 80;
  bool FShowRightMargin = true;
  std::unique_ptr<TVellUndoList> FUndoList;
  int FUndoLimit = 100;
  bool FUndoLineByLine = false;
  bool FAutoIndent = true;
  bool FAutoExpand = true;
  bool FWantTab = false;
  bool FSmartTabs = false;
  TAlphaColor FBreakPointBackGroundColor = 0xFFFF0000;
  TAlphaColor FBreakPointTextColor = 0xFFFFFFFF;
  bool FShowBands = false;
  QString FHighlightText;
  TEditCharCase FCharCase = TEditCharCase::ecNormal;
  int FGutterLine = 0;
  bool FReadOnly = false;
  int FLineSpacing = 2;
  bool FModified = false;
  TAlphaColor FCaretColor = 0xFF000000;
  bool FLetRefresh = true;    // a store change brings the scroll bars up to date
  bool FTextChanged = false;  // OnTextChange is due when the outermost bracket closes
  bool FCursorEventDue = false;  // OnCursorChange is due when the outermost bracket closes
  bool FSetMaxLength = true;  // a scroll-bar refresh takes the widest line again
  TMemoStyleColors FStyleColors;
  TViewMetrics FView;
  TScrollBarInfo FScrollInfo;
  TRectD FCaretRect;
  mutable qint64 FCellUnitsRead = 0;
  // Cell offsets of the first columns of the line last measured (the caret's,
  // mostly), kept while the text is unchanged; grown on demand (see CellPrefix).
  mutable int FCellsLine = -1;
  mutable const void* FCellsStore = nullptr;
  mutable quint64 FCellsChange = 0;
  mutable std::vector<int> FCellsCache;
  mutable QString FCellsText;
  // The cache holding offsets of at least columns 0..min(AColumns, length) of
  // ALine, or null when every column of the line is one cell.
  const std::vector<int>* CellPrefix(int ALine, int AColumns) const;

 public:
  // The widest caret column that padding may reach beyond a line's own length:
  // a column such as 10^9 must not fill a line with gigabytes of blanks.
  static constexpr int MaxCaretColumn = 1 << 16;
};

// Opens the control's update bracket and closes it on every path.
class TMemoUpdateBlock {
 public:
  explicit TMemoUpdateBlock(TMemoCore& AMemo) : FMemo(AMemo) { AMemo.BlockUpdate(); }
  ~TMemoUpdateBlock() { FMemo.EndBlockUpdate(); }
  TMemoUpdateBlock(const TMemoUpdateBlock&) = delete;
  TMemoUpdateBlock& operator=(const TMemoUpdateBlock&) = delete;

 private:
  TMemoCore& FMemo;
};
