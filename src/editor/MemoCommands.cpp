// The editor control's editing commands: typing, deleting, new line, tab,
// block indent, selections, lines, caret movement, words and tokens.
#include <algorithm>
#include <cmath>

#include "editor/MemoCore.h"

using namespace memo;

namespace {

// Opens the control's update bracket for one command and closes it on every path.
class TBlock {
 public:
  explicit TBlock(TMemoCore& AMemo) : FMemo(AMemo) { AMemo.BlockUpdate(); }
  ~TBlock() { FMemo.EndBlockUpdate(); }

 private:
  TMemoCore& FMemo;
};

int RoundEven(double AValue) { return static_cast<int>(std::nearbyint(AValue)); }


}  // namespace

// ---- removing and inserting selections ------------------------------------------------

bool TMemoCore::RemoveSelection() {
  if (SelectionEmpty()) return false;
  TBlock Block(*this);
  FModified = true;
  if (FSelectionMode == TSelectionMode::smBlock) {
    ClearSelection();
    return true;
  }
  const int N = FLines->Count();
  if (N == 0 || FSelStartY < 0 || FSelStartY >= N || FSelEndY < 0 || FSelEndY >= N) {
    FSelStartX = FSelStartY = FSelEndX = FSelEndY = 0;
    return false;
  }
  const int CaretX = FCurX, CaretY = FCurY;
  int SX, SY, EX, EY;
  OrderedSelection(SX, SY, EX, EY);
  SX = qMax(SX, 0), EX = qMax(EX, 0);
  const QString Removed = SelectedText(SX, SY, EX, EY);
  // A start beyond its line's end counts as padded to it, as the caret would
  // have padded it: the text after the selection lands at column SX.
  QString Head = (*FLines)[SY].left(SX);
  const int Pad = SX - static_cast<int>(Head.size());
  if (Pad > 0) Head += Blanks(Pad);
  QString Joined = Head + (*FLines)[EY].mid(EX);
  if (FTrimTrailingSpaces) Joined = TrimRightBlanks(Joined);
  bool Saved;
  BeginRefreshSuppressed(Saved);
  PutLine(SY, Joined);
  if (EY > SY) {
    // Internal removal: no line-deletion steps, and the list's own state is
    // put back afterwards (it is set while Redo replays this).
    const bool WasPerforming = FUndoList->IsPerforming();
    const bool WasInternal = FInternalDelete;
    FUndoList->SetIsPerforming(true);
    FInternalDelete = true;
    FLines->DeleteRange(SY + 1, EY - SY);
    FInternalDelete = WasInternal;
    FUndoList->SetIsPerforming(WasPerforming);
  }
  FCurY = SY;
  FCurX = SX;
  DoCursorChange();
  ClearSelection();
  DoSelectionChange();
  EndRefreshSuppressed(Saved);
  ScrollCaretIntoView();
  UpdateScrollBars();
  auto Step = std::make_unique<TDeleteBufUndo>(CaretX, CaretY, FCurX, FCurY, Removed, SX, SY, EX, EY);
  Step->SetPad(Pad);
  FUndoList->Add(std::move(Step));
  return true;
}

void TMemoCore::DeleteSelection() {
  TBlock Block(*this);
  RemoveSelection();
}

void TMemoCore::InsertPlain(const QString& AValue, int AX, int AY, bool& ARemoved) {
  // Tabs reach the next tab stop of the column where their piece lands.
  const bool Block = FSelectionMode == TSelectionMode::smBlock;
  const QStringList Raw = memo::SplitPieces(AValue);
  QStringList Pieces = Raw;
  for (qsizetype I = 0; I < Pieces.size(); ++I) Pieces[I] = ExpandTabs(Pieces[I], FTabSize, I == 0 || Block ? AX : 0);
  const QString& Value = Pieces.first();
  QString Line = (*FLines)[AY];
  if (Line.size() < AX) Line += Blanks(AX - static_cast<int>(Line.size()));
  if (FSelectionMode == TSelectionMode::smBlock && Pieces.size() > 1) {
    // Column block: each piece at the caret's cell on successive lines.
    const int Cell = CellOfColumn(AY, AX);
    for (int I = 0; I + 1 < Pieces.size(); ++I) {
      const int Y = AY + I;
      if (Y >= FLines->Count()) FLines->Add(QString());
      const int X = I == 0 ? AX : ColumnAtCell(Y, Cell);
      QString L = (*FLines)[Y];
      if (L.size() < X) L += Blanks(X - static_cast<int>(L.size()));
      PutLine(Y, L.left(X) + (X == AX ? Pieces[I] : ExpandTabs(Raw[I], FTabSize, X)) + L.mid(X));
    }
    ARemoved = false;
    return;
  }
  const QString Rest = Line.mid(AX);
  if (Pieces.size() == 1) {
    PutLine(AY, Line.left(AX) + Value + Rest);
    SetCurY(AY);
    SetCurX(AX);
    SetCurX(AX + static_cast<int>(Value.size()));
    return;
  }
  bool Saved;
  BeginRefreshSuppressed(Saved);
  PutLine(AY, Line.left(AX) + Pieces.first());
  QStringList Below = Pieces.mid(1);
  Below.last() += Rest;
  FLines->InsertRange(AY + 1, Below);
  EndRefreshSuppressed(Saved);
  const int LastLen = static_cast<int>(Pieces.last().size());
  SetCurY(AY + static_cast<int>(Pieces.size()) - 1);
  SetCurX(LastLen);
  ScrollCaretIntoView();
  UpdateScrollBars();
}

void TMemoCore::SetSelection(const QString& AValue) {
  TBlock Block(*this);
  bool Removed = RemoveSelection();
  EnsureLine();
  if (FCurY >= FLines->Count()) FCurY = FLines->Count() - 1;
  // The insertion point is the caret: after a removal it stands at the start
  // of the removed range, else where the user left it.
  const int X0 = qMax(FCurX, 0), Y0 = FCurY;
  const int OldLength = FLines->LineLength(Y0);
  const bool Block0 = FSelectionMode == TSelectionMode::smBlock;
  InsertPlain(AValue, X0, Y0, Removed);
  FModified = true;
  if (!Block0) {
    // Blanks up to a caret beyond the line's end are part of the insertion.
    const int Pad = qMax(X0 - OldLength, 0);
    FUndoList->Add(std::make_unique<TPasteUndo>(X0 - Pad, Y0, FCurX, FCurY, Blanks(Pad) + AValue, Removed));
  }
  ClearSelection();
}

// ---- typing ----------------------------------------------------------------------------

void TMemoCore::InsertChar(QChar C) { InsertChar(QString(C)); }

void TMemoCore::InsertChar(const QString& AChar) {
  if (AChar.isEmpty()) return;
  const QChar C = AChar[0];
  TBlock Block(*this);
  EnsureLine();
  if (FCurY >= FLines->Count()) FCurY = FLines->Count() - 1;
  int X0 = FCurX;
  const int Y0 = FCurY;
  // Plain typing goes into the line in place: a long line is neither read
  // nor copied through a string.
  const bool InPlace = C != u'\t' && !FOverwrite;
  QString Line = InPlace ? QString() : (*FLines)[FCurY];
  QString Insertion;
  bool Overwritten = false;
  int NewX = FCurX;
  if (InPlace) {
    const int Length = FLines->LineLength(FCurY);
    if (Length < FCurX) {
      // The blanks up to a caret beyond the end are part of what is typed.
      Insertion = Blanks(FCurX - Length);
      X0 = Length;
    }
    Insertion += AChar;
    NewX = FCurX + static_cast<int>(AChar.size());
  } else if (C != u'\t') {
    QString Pad;
    if (Line.size() < FCurX) {
      // The blanks up to a caret beyond the end are part of what is typed:
      // undo takes them away with the character.
      Pad = Blanks(FCurX - static_cast<int>(Line.size()));
      X0 = static_cast<int>(Line.size());
      Line += Pad;
    }
    if (FOverwrite && FCurX < Line.size()) {
      // One character (one or two code units) for one: one step.
      const int Old = CharUnits(Line, FCurX);
      FUndoList->Add(std::make_unique<TOverwriteCharUndo>(FCurX, FCurY, FCurX, FCurY, Line.mid(FCurX, Old)));
      Line.replace(FCurX, Old, AChar);
      Overwritten = true;
    } else {
      Insertion = Pad + AChar;
      Line.insert(FCurX, AChar);
    }
    NewX = FCurX + static_cast<int>(AChar.size());
  } else if (FOverwrite) {
    NewX = WholeCharColumn(Line, FCurX + FTabSize, true);
    if (NewX > Line.size()) {
      // Blanks appended from the line's end: that is where the text went.
      X0 = static_cast<int>(Line.size());
      Insertion = Blanks(NewX - X0);
      Line += Insertion;
    }
  } else {
    // As a character: blanks up to a caret beyond the end go with the tab.
    QString Pad;
    if (Line.size() < FCurX) {
      Pad = Blanks(FCurX - static_cast<int>(Line.size()));
      X0 = static_cast<int>(Line.size());
      Line += Pad;
    }
    Line.insert(FCurX, Blanks(FTabSize));
    Insertion = Pad + Blanks(FTabSize);
    NewX = FCurX + FTabSize;
  }
  bool Saved;
  BeginRefreshSuppressed(Saved);
  if (InPlace) FLines->InsertInLine(FCurY, X0, Insertion);
  else if (Overwritten || !Insertion.isEmpty()) PutLine(FCurY, Line);
  EndRefreshSuppressed(Saved);
  FCurX = NewX;
  ScrollCaretIntoView();
  UpdateScrollBars();
  if (FCaretVisible) UpdateCaret(true);
  ClearSelection();
  if (Overwritten || !Insertion.isEmpty()) FModified = true;
  if (!Overwritten && !Insertion.isEmpty())
    FUndoList->Add(std::make_unique<TInsertCharUndo>(X0, Y0, FCurX, FCurY, Insertion));
}

void TMemoCore::ExchangeChar(int AX, int AY, QString& AChar) {
  if (AY < 0 || AY >= FLines->Count() || AChar.isEmpty()) return;
  QString Line = (*FLines)[AY];
  // Any column of the line itself, and beyond its end as far as the caret pads.
  if (AX < 0 || AX > qMax<int>(Line.size(), MaxCaretColumn)) return;
  // Beyond the end the character was a blank the caret had padded.
  if (AX >= Line.size()) Line += Blanks(AX + 1 - static_cast<int>(Line.size()));
  // Whole characters both ways: the one at AX and the one given may each be
  // one or two code units.
  const int Units = CharUnits(Line, AX);
  const QString Old = Line.mid(AX, Units);
  Line.replace(AX, Units, AChar.left(CharUnits(AChar, 0)));
  AChar = Old;
  PutLine(AY, Line);
}

// ---- deleting characters ------------------------------------------------------------------

void TMemoCore::DeleteChar(int AX0, int AY0) {
  TBlock Block(*this);
  bool Saved;
  BeginRefreshSuppressed(Saved);
  const bool FromBackspace = AX0 >= 0;
  if (!FromBackspace) AX0 = FCurX, AY0 = FCurY;
  ClearSelection();
  if (FCurY >= 0 && FCurY < FLines->Count()) {
    QString Line = (*FLines)[FCurY];
    if (FCurX < Line.size()) {
      const int Units = CharUnits(Line, FCurX);
      const QString Ch = Line.mid(FCurX, Units);
      Line.remove(FCurX, Units);
      PutLine(FCurY, Line);
      FModified = true;
      FUndoList->Add(std::make_unique<TDeleteCharUndo>(AX0, AY0, FCurX, FCurY, Ch, FromBackspace));
    } else if (FCurY + 1 < FLines->Count()) {
      // The join point is the caret, so that Undo splits the line where it was
      // joined (a caret beyond the end pads the line first).
      const int Pad = FCurX - static_cast<int>(Line.size());
      if (Pad > 0) Line += Blanks(Pad);
      PutLine(FCurY, Line + (*FLines)[FCurY + 1]);
      const bool WasInternal = FInternalDelete;
      FInternalDelete = true;
      FLines->DeleteRange(FCurY + 1, 1);
      FInternalDelete = WasInternal;
      FModified = true;
      auto Step = std::make_unique<TDeleteCharUndo>(AX0, AY0, FCurX, FCurY, QStringLiteral("\r"), FromBackspace);
      Step->SetPad(Pad);
      FUndoList->Add(std::move(Step));
    }
  }
  ClearSelection();
  EndRefreshSuppressed(Saved);
  UpdateScrollBars();
}

void TMemoCore::BackspaceChar() {
  if (FLines->Count() == 0) return;
  TBlock Block(*this);
  const int X0 = FCurX, Y0 = FCurY;
  if (FCurY < FLines->Count() && FCurX > FLines->LineLength(FCurY)) {
    // Beyond the end of the line: only move left (nothing is deleted or joined).
    --FCurX;
    DoCursorChange();
    ClearSelection();
    ScrollCaretIntoView();
    if (FCaretVisible) UpdateCaret(true);
    return;
  }
  MoveCaret(-1, 0, false);
  if (FCurX == X0 && FCurY == Y0) return;
  DeleteChar(X0, Y0);
}

void TMemoCore::DeleteWordLeft() {
  TBlock Block(*this);
  QString Before;  // the character before the caret, read alone
  for (;;) {
    const int X = FCurX, Y = FCurY;
    BackspaceChar();
    if ((FCurX == X && FCurY == Y) || FCurY != Y) break;
    if (FCurX <= 0 || FCurX > FLines->LineLength(FCurY)) continue;
    FLines->ReadLineSlice(FCurY, FCurX - 1, 1, Before);
    if (Before == u' ') break;
  }
}

void TMemoCore::SplitLineAtCaret() {
  EnsureLine();
  const int Y = qBound(0, FCurY, FLines->Count() - 1);
  const QString Line = (*FLines)[Y];
  PutLine(Y, Line.left(FCurX));
  FLines->InsertRange(Y + 1, QStringList{Line.mid(FCurX)});
  FCurY = Y;
  SetCurY(Y + 1);
  SetCurX(0);
}

// ---- new line and tab ------------------------------------------------------------------

QString TMemoCore::GetIndentText() const {
  if (!FAutoIndent || FCurY < 0 || FCurY >= FLines->Count()) return QString();
  const QString& Line = (*FLines)[FCurY];
  const int N = LeadingBlanks(Line);
  if (N == Line.size()) return Blanks(FCurX >= N ? N : N - 1);
  return Blanks(N);
}

void TMemoCore::InsertNewLine() {
  TBlock Block(*this);
  FImeText.clear();
  bool Saved;
  BeginRefreshSuppressed(Saved);
  EnsureLine();
  if (FCurY >= FLines->Count()) FCurY = FLines->Count() - 1;
  const int X0 = FCurX, Y0 = FCurY;
  const QString Indent = GetIndentText();
  const QString Line = (*FLines)[FCurY];
  QString Rest = Line.mid(FCurX);
  const QString Trimmed = TrimRightControl(Rest);
  const QString Tail = Rest.mid(Trimmed.size());
  Rest = Trimmed;
  QString Lead;
  if (FAutoIndent) {
    Lead = Rest.left(LeadingBlanks(Rest));
    Rest = Rest.mid(Lead.size());
  }
  PutLine(FCurY, Line.left(FCurX));
  FLines->InsertRange(FCurY + 1, QStringList{Indent + Rest});
  SetCurY(FCurY + 1);
  SetCurX(static_cast<int>(Indent.size()));
  ClearSelection();
  FModified = true;
  std::unique_ptr<TInsertCharUndo> Step;
  const QString Text = QStringLiteral("\r") + Indent;
  if (FUndoLineByLine) Step = std::make_unique<TNewLineUndo>(X0, Y0, FCurX, FCurY, Text);
  else Step = std::make_unique<TInsertCharUndo>(X0, Y0, FCurX, FCurY, Text);
  Step->SetTrimmed(Lead, Tail);
  Step->SetSplitColumn(qMin<int>(X0, Line.size()));
  FUndoList->Add(std::move(Step));
  EndRefreshSuppressed(Saved);
  UpdateScrollBars();
}

QString TMemoCore::SmartTabIndent() const {
  int Target = FCurX + 1;  // 1-based
  for (int Y = qMin(FCurY, FLines->Count()) - 1; Y >= 0; --Y) {
    const QString S = (*FLines)[Y] + QStringLiteral("\r\n");
    if (S.size() < FCurX + 1) continue;
    qsizetype I = Target - 1;
    auto IsBlank = [&](qsizetype J) { return S[J] == u' ' || S[J] == u'\t'; };
    while (I < S.size() && !IsBlank(I) && S[I] != u'\r' && S[I] != u'\n') ++I;
    while (I < S.size() && IsBlank(I)) ++I;
    Target = static_cast<int>(I) + 1;
    break;
  }
  return Target - 1 > FCurX ? Blanks(Target - 1 - FCurX) : QString();
}

void TMemoCore::InsertTab(bool AShift, bool ACtrl) {
  TBlock Block(*this);
  if (FSmartTabs && FLines->Count() > 0) {
    bool Saved;
    BeginRefreshSuppressed(Saved);
    const QString Pad = SmartTabIndent();
    if (!Pad.isEmpty() && FCurY < FLines->Count()) {
      int X0 = FCurX;
      const int Y0 = FCurY;
      QString Line = (*FLines)[FCurY];
      QString Typed = Pad;
      if (Line.size() < FCurX) {
        // Blanks up to a caret beyond the end go with the indent.
        Typed.prepend(Blanks(FCurX - static_cast<int>(Line.size())));
        X0 = static_cast<int>(Line.size());
        Line += Blanks(FCurX - X0);
      }
      // The rest of the line is kept as it is (not right-trimmed), so that
      // Undo, which removes the blanks, gives back the line exactly.
      PutLine(FCurY, Line.left(FCurX) + Pad + Line.mid(FCurX));
      FCurX += static_cast<int>(Pad.size());
      DoCursorChange();
      ScrollCaretIntoView();
      FModified = true;
      FUndoList->Add(std::make_unique<TInsertCharUndo>(X0, Y0, FCurX, FCurY, Typed));
    } else {
      InsertChar(u'\t');
      Invalidate();
    }
    EndRefreshSuppressed(Saved);
    UpdateScrollBars();
    return;
  }
  if (ACtrl) return;
  if (!AShift) {
    InsertChar(u'\t');
    Invalidate();
  } else {
    SetCurX(FCurX <= FTabSize ? 0 : FCurX - FTabSize);
  }
}

// ---- block indent, lines, clearing --------------------------------------------------------

std::vector<int> TMemoCore::DoBlockIndent(int AFromLine, int AToLine, int AIndent,
                                          const std::vector<int>* ARestore) {
  std::vector<int> Removed;
  const int Last = qMin(AToLine, FLines->Count() - 1);
  for (int Y = qMax(AFromLine, 0); Y <= Last; ++Y) {
    const QString& Line = (*FLines)[Y];
    if (ARestore) {
      const size_t I = static_cast<size_t>(Y - AFromLine);
      if (I < ARestore->size() && (*ARestore)[I] > 0) PutLine(Y, Blanks((*ARestore)[I]) + Line);
    } else if (AIndent >= 1) {
      PutLine(Y, Blanks(AIndent) + Line);
      ShiftPositions(Y, -AIndent);
    } else {
      const int N = qMin(LeadingBlanks(Line), -AIndent);
      Removed.push_back(N);
      if (N > 0) {
        PutLine(Y, Line.mid(N));
        ShiftPositions(Y, N);
      }
    }
  }
  return Removed;
}

void TMemoCore::BlockIndent(int AFromLine, int AToLine, int AIndent, bool AAllowUndo) {
  if (AToLine < AFromLine) std::swap(AFromLine, AToLine);
  AFromLine = qMax(AFromLine, 0);
  TBlock Block(*this);
  bool Saved;
  BeginRefreshSuppressed(Saved);
  std::vector<int> Removed = DoBlockIndent(AFromLine, AToLine, AIndent, nullptr);
  // An unindent of lines without leading blanks changes nothing: no step, not modified.
  const bool Changed = AIndent >= 1 ? AFromLine < FLines->Count()
                                    : std::any_of(Removed.begin(), Removed.end(), [](int N) { return N > 0; });
  if (Changed) FModified = true;
  if (Changed && AAllowUndo)
    FUndoList->Add(std::make_unique<TIndentUndo>(AFromLine, AToLine, AIndent,
                                                 AIndent <= 0 ? std::move(Removed) : std::vector<int>{}));
  EndRefreshSuppressed(Saved);
  UpdateScrollBars();
  Invalidate();
}

void TMemoCore::DeleteLine() {
  TBlock Block(*this);
  const int N = FLines->Count();
  if (N == 0) return;
  if (FCurY >= N) FCurY = N - 1;
  const QString Text = (*FLines)[FCurY];
  // A real position on the deleted line, so that Undo does not pad it.
  const int X0 = qMin<int>(FCurX, Text.size()), Y0 = FCurY;
  const bool Only = N == 1;
  SetCurX(0);
  if (Only && Text.isEmpty()) return;  // the one empty line stays: nothing changes
  const bool WasInternal = FInternalDelete;
  FInternalDelete = true;
  if (Only) {
    PutLine(0, QString());
  } else if (FCurY == N - 1) {
    SetCurY(FCurY - 1);
    FLines->DeleteRange(FCurY + 1, 1);
  } else {
    FLines->DeleteRange(FCurY, 1);
  }
  FInternalDelete = WasInternal;
  FModified = true;
  FUndoList->Add(std::make_unique<TDeleteLineUndo>(X0, Y0, FCurX, FCurY, Text, Y0, Only));
}

void TMemoCore::RestoreLine(int AIndex, const QString& AText, bool AInPlace) {
  TBlock Block(*this);
  ClearSelection();
  if (AInPlace && FLines->Count() > 0) PutLine(0, AText);
  else FLines->InsertRange(qBound(0, AIndex, FLines->Count()), QStringList{AText});
  FModified = true;
}

void TMemoCore::Clear() {
  TBlock Block(*this);
  FCurX = FCurY = 0;
  FLeftCol = FTopLine = 0;
  bool Saved;
  BeginRefreshSuppressed(Saved);
  FLines->Clear();
  SetCurY(0);
  SetCurX(0);
  FSelStartX = FSelStartY = FSelEndX = FSelEndY = 0;
  EndRefreshSuppressed(Saved);
  ClearCachedStyles();
  FLines->Clear();
}

QString TMemoCore::GetTrimmedLine(int ALine) const {
  if (ALine < 0 || ALine >= FLines->Count()) return QString();
  return TrimRightControl((*FLines)[ALine]);
}

// ---- caret movement -----------------------------------------------------------------------

namespace {

// One line's characters read a slice at a time around the columns asked for,
// so that a caret move on a very long line reads only what it walks over.
class TLineReader {
 public:
  TLineReader(const TFMXMemoStrings& ALines, int ALine, int ALength)
      : FLines(ALines), FLine(ALine), FLength(ALength) {}
  int Length() const { return FLength; }
  QChar operator[](int AX) {
    if (AX < FFrom || AX >= FFrom + FSlice.size()) Load(AX);
    return FSlice[AX - FFrom];
  }

 private:
  const TFMXMemoStrings& FLines;
  int FLine, FLength, FFrom = 0, FSize = 128;
  QString FSlice;

  void Load(int AX) {
    // Each further read takes a larger slice, so a long walk reads its span once or twice.
    FSize = qMin(FSize * 2, 1 << 16);
    FFrom = qBound(0, AX - FSize / 2, qMax(0, FLength - FSize));
    FLines.ReadLineSlice(FLine, FFrom, qMin(FSize, FLength - FFrom), FSlice);
  }
};

}  // namespace

void TMemoCore::MoveCaret(int ADX, int ADY, bool AShift, bool ACtrl) {
  BlockUpdate();
  const bool Extend = AShift && FCurX == FPrevSelX && FCurY == FPrevSelY;
  if (ACtrl && ADX != 0) {
    if (ADX > 0) WordRight();
    else WordLeft();
  } else {
    SetCurY(FCurY + ADY);
    if (AShift && FSelectSingleLine && !FAutoExpand) {
      SetCurX(qBound(0, FCurX + ADX, FLines->LineLength(FCurY)));
      if (FSelStartY != FSelEndY) FSelStartY = FSelEndY;
    } else if (FAutoExpand || ADX < 0 || ADY != 0) {
      SetCurX(FCurX + ADX);
      if (ADX >= 0 && (ADX != 0 || FCurX == 0)) {
        ScrollCaretIntoView();
        if (FCaretVisible) UpdateCaret(true);
      }
    } else if (FCurX >= TrimmedLength(FCurY) && FCurY < FLines->Count() - 1) {
      FCurX = 0;
      SetCurY(FCurY + 1);
      SetCurX(0);
    } else {
      SetCurX(FCurX + ADX);
    }
    if (ADY != 0 && ADX == 0 && !FAutoExpand)
      SetCurX(qMin(FCurX, TrimmedLength(FCurY)));
  }
  if (Extend) ExtendSelection();
  else ClearSelection();
  UpdateScrollBars();
  EndBlockUpdate();
  SyncVertScroll();
}

void TMemoCore::WordLeft() {
  bool Saved;
  BeginRefreshSuppressed(Saved);
  SetCurX(FCurX - 1);
  TLineReader S(*FLines, FCurY, TrimmedLength(FCurY));
  const int L = S.Length();
  int X = qMin(FCurX, L);
  while (X > 0 && !(IsDelimiter(S[X - 1]) && X < L && S[X] != u' ')) --X;
  if (X != FCurX) SetCurX(X);
  EndRefreshSuppressed(Saved);
}

void TMemoCore::WordRight() {
  bool Saved;
  BeginRefreshSuppressed(Saved);
  TLineReader S(*FLines, FCurY, TrimmedLength(FCurY));
  const int L = S.Length();
  int X = FCurX + 1;
  while (X < L && !(IsDelimiter(S[X - 1]) && S[X] != u' ')) ++X;
  if (X > L && FCurY < FLines->Count() - 1) {
    FCurX = 0;
    SetCurY(FCurY + 1);
    SetCurX(0);
  } else {
    SetCurX(X);
  }
  EndRefreshSuppressed(Saved);
}

void TMemoCore::KeyHome(bool AShift, bool ACtrl) {
  TBlock Block(*this);
  if (ACtrl) {
    SetCurY(0);
    SetCurX(0);
  }
  const bool Extend = AShift && FCurX == FPrevSelX && FCurY == FPrevSelY;
  if (FEnhancedHomeKey && FCurY < FLines->Count()) {
    TLineReader S(*FLines, FCurY, FLines->LineLength(FCurY));
    const int L = S.Length();
    int C = qBound(0, FCurX - 1, L);
    while (C > 0 && !(S[C - 1] == u' ' && C < L && S[C] != u' ')) --C;
    SetCurX(C);
  } else {
    SetCurX(0);
    SetLeftCol(0);
  }
  if (Extend) ExtendSelection();
  else ClearSelection();
}

void TMemoCore::KeyEnd(bool AShift, bool ACtrl) {
  TBlock Block(*this);
  if (ACtrl && FLines->Count() > 0) {
    SetCurY(FLines->Count() - 1);
    SetCurX(TrimmedLength(FCurY));
  }
  const bool Extend = AShift && FCurX == FPrevSelX && FCurY == FPrevSelY;
  SetCurX(TrimmedLength(FCurY));
  if (Extend) ExtendSelection();
  else ClearSelection();
}

void TMemoCore::PageMove(int ADirection, bool AShift, bool ACtrl) {
  const int H = RoundEven(FCellSize.H);
  if (H <= 0) return;
  TBlock Block(*this);
  const bool Extend = AShift && FCurX == FPrevSelX && FCurY == FPrevSelY;
  const int N = RoundEven(GetTextRect().Height()) / H;
  const int OldTop = FTopLine;
  if (N < FLines->Count()) {
    SetCurY(FCurY + N * ADirection);
    SetTopLine(OldTop + N * ADirection);
  } else {
    SetCurY(ADirection < 0 ? 0 : FLines->Count() - 1);
  }
  if (ACtrl) {
    if (ADirection < 0) {
      SetCurY(0);
      SetCurX(0);
    } else {
      SetCurY(FLines->Count() - 1);
      SetCurX(FLines->LineLength(FCurY));
    }
  }
  if (Extend) ExtendSelection();
  else ClearSelection();
}

// ---- words and tokens -----------------------------------------------------------------------

void TMemoCore::SelectWordAtCursor() {
  if (FLines->Count() == 0 || FCurY < 0 || FCurY >= FLines->Count()) return;
  const QString& Line = (*FLines)[FCurY];
  if (Line.isEmpty()) return;
  TBlock Block(*this);
  const int P = qBound(0, FCurX - 1, static_cast<int>(Line.size()) - 1);
  ClearSelection();
  if (!IsWordBoundary(Line[P])) {
    int S = P, E = P + 1;
    while (S > 0 && !IsWordBoundary(Line[S - 1])) --S;
    while (E < Line.size() && !IsWordBoundary(Line[E])) ++E;
    FSelStartX = S;
    FSelEndX = E;
    FSelStartY = FSelEndY = FCurY;
  }
  DoSelectionChange();
}

namespace {

template <class TIsStop>
QString WordAround(const QString& ALine, int AX, TIsStop AIsStop) {
  if (AX < 0 || AX > ALine.size()) return QString();
  int E = AX;
  while (E < ALine.size() && !AIsStop(ALine[E])) ++E;
  int S = AX;
  while (S > 0 && !AIsStop(ALine[S - 1])) --S;
  return ALine.mid(S, E - S);
}

}  // namespace

QString TMemoCore::WordAtXY(int AX, int AY) const {
  if (AY < 0 || AY >= FLines->Count()) return QString();
  return WordAround((*FLines)[AY], AX, [this](QChar C) { return IsWordBoundary(C); });
}

QString TMemoCore::TokenAtXY(int AX, int AY) const {
  if (AY < 0 || AY >= FLines->Count()) return QString();
  return WordAround((*FLines)[AY], AX, [this](QChar C) { return IsTokenBoundary(C); });
}

QString TMemoCore::FullWordAtCursor() {
  if (FLines->Count() == 0) return QString();
  if (FCurY >= FLines->Count()) SetCurY(FLines->Count() - 1);
  return WordAround((*FLines)[FCurY], FCurX, [](QChar C) {
    return C == u' ' || C == u'"' || C == u'\'' || C == u'(' || C == u')';
  });
}

QString TMemoCore::NextToken(const QString& AText, int AStart, int& AConsumed) const {
  const qsizetype From = qMax(AStart, 1) - 1;
  qsizetype I = From;
  while (I < AText.size() && IsTokenBoundary(AText[I])) ++I;
  const qsizetype S = I;
  while (I < AText.size() && !IsTokenBoundary(AText[I])) ++I;
  AConsumed = From < AText.size() ? static_cast<int>(I - From) : 0;
  return AText.mid(S, I - S);
}
