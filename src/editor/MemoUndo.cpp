// Undo steps of the editor control and the bounded undo list.
#include "editor/MemoUndo.h"

#include <typeinfo>

#include "editor/MemoCore.h"
#include "editor/MemoUtils.h"

namespace {

// Undo and redo replay text in insert mode whatever the control's mode is:
// an inserted character must come back as an insertion.
class TInsertModeGuard {
 public:
  explicit TInsertModeGuard(TMemoCore& AMemo) : FMemo(AMemo), FSaved(AMemo.Overwrite()) {
    AMemo.SetOverwrite(false);
  }
  ~TInsertModeGuard() { FMemo.SetOverwrite(FSaved); }

 private:
  TMemoCore& FMemo;
  bool FSaved;
};

class TBlockGuard {
 public:
  explicit TBlockGuard(TMemoCore& AMemo) : FMemo(AMemo) { AMemo.BlockUpdate(); }
  ~TBlockGuard() { FMemo.EndBlockUpdate(); }

 private:
  TMemoCore& FMemo;
};

}  // namespace

// Undo and Redo replay a step through the control's commands, one per
// character of a run: the whole replay runs in one update bracket, so the
// control repaints and reports the caret and the text change once each.
class TVellUndoList::TReplayGuard {
 public:
  explicit TReplayGuard(TMemoCore* AMemo) : FMemo(AMemo) {
    if (FMemo) FMemo->BlockUpdate();
  }
  ~TReplayGuard() {
    if (FMemo) FMemo->EndBlockUpdate();
  }
  TReplayGuard(const TReplayGuard&) = delete;
  TReplayGuard& operator=(const TReplayGuard&) = delete;

 private:
  TMemoCore* FMemo;
};

// ---- TUndo ----------------------------------------------------------------------

TUndo::TUndo(int ACurX0, int ACurY0, int ACurX, int ACurY, const QString& AText)
    : FUndoCurX0(ACurX0), FUndoCurY0(ACurY0), FUndoCurX(ACurX), FUndoCurY(ACurY), FUndoText(AText) {}

bool TUndo::Append(TUndo&) { return false; }

// Without padding: a step's own command pads the line where the original did,
// so that replaying it changes exactly what the original changed.
void TUndo::MoveCaret(int AX, int AY) { Memo->PlaceCaret(AX, AY); }

void TUndo::RemovePad(int AX, int AY, int APad) {
  TFMXMemoStrings& Lines = Memo->Lines();
  if (APad <= 0 || AY < 0 || AY >= Lines.Count() || AX < APad || Lines.LineLength(AY) < AX) return;
  const QString Line = Lines[AY];
  for (int I = AX - APad; I < AX; ++I)
    if (Line[I] != u' ') return;
  Memo->PutLine(AY, Line.left(AX - APad) + Line.mid(AX));
}

void TUndo::Undo() {
  if (!Memo) return;
  MoveCaret(FUndoCurX, FUndoCurY);
  PerformUndo();
  MoveCaret(FUndoCurX0, FUndoCurY0);
}

void TUndo::Redo() {
  if (!Memo) return;
  MoveCaret(FUndoCurX0, FUndoCurY0);
  PerformRedo();
  MoveCaret(FUndoCurX, FUndoCurY);
}

// ---- typing -----------------------------------------------------------------------

bool TInsertCharUndo::Append(TUndo& ANewUndo) {
  if (typeid(ANewUndo) != typeid(*this)) return false;
  auto& New = static_cast<TInsertCharUndo&>(ANewUndo);
  if (New.FHasTrim || New.FUndoCurX0 != FUndoCurX || New.FUndoCurY0 != FUndoCurY) return false;
  FUndoText += New.FUndoText;
  FSplitCols.insert(FSplitCols.end(), New.FSplitCols.begin(), New.FSplitCols.end());
  FUndoCurX = New.FUndoCurX;
  FUndoCurY = New.FUndoCurY;
  return true;
}

bool TNewLineUndo::Append(TUndo& ANewUndo) { return TInsertCharUndo::Append(ANewUndo); }

void TInsertCharUndo::PerformUndo() {
  TInsertModeGuard Mode(*Memo);
  TFMXMemoStrings& Lines = Memo->Lines();
  const bool HaveCols = static_cast<qsizetype>(FSplitCols.size()) == FUndoText.count(u'\r');
  int Cr = static_cast<int>(FSplitCols.size());
  for (qsizetype I = FUndoText.size() - 1; I >= 0; --I) {
    const QChar Ch = FUndoText[I];
    if (Memo->CurY() >= Lines.Count()) break;
    const QString& Line = Lines[Memo->CurY()];
    const int X = Memo->CurX();
    if (Ch == u'\r') {
      --Cr;
      if (X != 0) continue;
      const int Above = Memo->CurY() - 1;
      if (HaveCols && Above >= 0) {
        const QString& Upper = Lines[Above];
        const int Col = FSplitCols[Cr];
        if (Upper.size() > Col && memo::TrimRightBlanks(Upper).size() <= Col) Memo->PutLine(Above, Upper.left(Col));
      }
      Memo->BackspaceChar();
      if (I == 0 && FHasTrim) {
        const QString& Joined = Lines[Memo->CurY()];
        const int J = qMin<int>(Memo->CurX(), Joined.size());
        Memo->PutLine(Memo->CurY(), Joined.left(J) + FTrimLead + Joined.mid(J) + FTrimTail);
      }
    } else {
      // A character outside the first plane goes as one (its two units).
      const int Units = Ch.isLowSurrogate() && I > 0 && FUndoText[I - 1].isHighSurrogate() ? 2 : 1;
      const QStringView Typed = QStringView(FUndoText).mid(I + 1 - Units, Units);
      if (X >= Units && X <= Line.size() && QStringView(Line).mid(X - Units, Units) == Typed) Memo->BackspaceChar();
      I -= Units - 1;
    }
  }
}

void TInsertCharUndo::PerformRedo() {
  TInsertModeGuard Mode(*Memo);
  for (qsizetype I = 0; I < FUndoText.size(); ++I) {
    const QChar Ch = FUndoText[I];
    if (Ch != u'\r') {
      const int Units = memo::CharUnits(FUndoText, I);
      Memo->InsertChar(FUndoText.mid(I, Units));
      I += Units - 1;
      continue;
    }
    Memo->SplitLineAtCaret();
    // The split-off rest never ended in blanks (the new line trims them, and
    // a trim starts a step of its own): any there now the caret padded later.
    if (!FHasTrim) {
      const int Y = Memo->CurY();
      const QString Rest = Memo->Lines()[Y];
      if (const QString Kept = memo::TrimRightBlanks(Rest); Kept.size() != Rest.size()) Memo->PutLine(Y, Kept);
    }
    if (I == 0 && FHasTrim) {
      const int Y = Memo->CurY();
      // Trimmed again rather than cut by the recorded lengths: blanks that
      // caret placement once padded may be missing now.
      const QString Rest = memo::TrimRightControl(Memo->Lines()[Y]);
      Memo->PutLine(Y, Rest.mid(qMin<qsizetype>(memo::LeadingBlanks(Rest), FTrimLead.size())));
    }
  }
}

// ---- overwrite --------------------------------------------------------------------

void TOverwriteCharUndo::PerformUndo() {
  TBlockGuard Block(*Memo);
  Memo->ExchangeChar(FUndoCurX, FUndoCurY, FUndoText);
}

void TOverwriteCharUndo::PerformRedo() {
  TBlockGuard Block(*Memo);
  Memo->ExchangeChar(Memo->CurX(), Memo->CurY(), FUndoText);
}

// ---- Delete and Backspace ------------------------------------------------------------

bool TDeleteCharUndo::Append(TUndo& ANewUndo) {
  if (typeid(ANewUndo) != typeid(*this)) return false;
  auto& New = static_cast<TDeleteCharUndo&>(ANewUndo);
  if (New.FIsBackspace != FIsBackspace || New.FPad > 0 || New.FUndoCurX0 != FUndoCurX ||
      New.FUndoCurY0 != FUndoCurY)
    return false;
  FUndoText = New.FUndoText + FUndoText;
  FUndoCurX = New.FUndoCurX;
  FUndoCurY = New.FUndoCurY;
  return true;
}

void TDeleteCharUndo::PerformUndo() {
  TBlockGuard Block(*Memo);
  TInsertModeGuard Mode(*Memo);
  for (qsizetype I = 0; I < FUndoText.size(); ++I) {
    if (!FIsBackspace) MoveCaret(FUndoCurX0, FUndoCurY0);
    const int Units = memo::CharUnits(FUndoText, I);
    if (FUndoText[I] == u'\r') Memo->SplitLineAtCaret();
    else Memo->InsertChar(FUndoText.mid(I, Units));
    I += Units - 1;
  }
  if (!FIsBackspace) RemovePad(FUndoCurX0, FUndoCurY0, FPad);
}

// Both kinds remove the recorded text forward from where it began (a
// Backspace run holds it in text order, a Delete run in reverse). Blanks that
// caret placement once padded are not in the history: a recorded blank at or
// beyond the line's end is padded again before it goes, and a line break is
// joined at the caret, so that a join lands at the column where it did.
void TDeleteCharUndo::PerformRedo() {
  MoveCaret(FUndoCurX, FUndoCurY);
  TFMXMemoStrings& Lines = Memo->Lines();
  // Character by character: each DeleteChar takes a whole one (a surrogate
  // pair is one character and two units of the text).
  for (qsizetype I = 0; I < FUndoText.size(); ++I) {
    const qsizetype At = FIsBackspace ? I : FUndoText.size() - 1 - I;
    const QChar Ch = FUndoText[At];
    if (FIsBackspace ? memo::CharUnits(FUndoText, At) == 2 : memo::SplitsPair(FUndoText, At)) ++I;
    const int X = Memo->CurX(), Y = Memo->CurY();
    if (Ch != u'\r' && Y < Lines.Count() && X >= Lines.LineLength(Y))
      Memo->PutLine(Y, Lines[Y] + memo::Blanks(X + 1 - Lines.LineLength(Y)));
    // A join happened at the line's end: only blanks the caret padded later
    // can stand after it now, and they go first.
    if (Ch == u'\r' && Y < Lines.Count() && X < Lines.LineLength(Y) &&
        memo::TrimRightBlanks(Lines[Y]).size() <= X)
      Memo->PutLine(Y, Lines[Y].left(X));
    Memo->DeleteChar(-1, -1);
  }
}

// ---- lines and selections ------------------------------------------------------------

void TDeleteLineUndo::PerformUndo() { Memo->RestoreLine(FLineIndex, FUndoText, FWasOnlyLine); }

void TDeleteLineUndo::PerformRedo() { Memo->DeleteLine(); }

void TDeleteBufUndo::PerformUndo() {
  Memo->ClearSelection();
  Memo->SetSelection(FUndoText);
  RemovePad(FUndoCurX, FUndoCurY, FPad);
  Memo->ViewSetFocus();
  Memo->SetSelectionRange(FUndoSelStartX, FUndoSelStartY, FUndoSelEndX, FUndoSelEndY);
  Memo->DoSelectionChange();
}

void TDeleteBufUndo::PerformRedo() {
  Memo->SetSelectionRange(FUndoSelStartX, FUndoSelStartY, FUndoSelEndX, FUndoSelEndY);
  Memo->RemoveSelection();
  Memo->DoSelectionChange();
}

void TPasteUndo::PerformUndo() {
  Memo->SetSelectionRange(FUndoCurX0, FUndoCurY0, FUndoCurX, FUndoCurY);
  Memo->RemoveSelection();
}

void TPasteUndo::PerformRedo() {
  Memo->ClearSelection();
  Memo->SetSelection(FUndoText);
}

void TInsertOverwriteUndo::PerformUndo() { Memo->SetOverwrite(FInsertMode); }

void TInsertOverwriteUndo::PerformRedo() { Memo->SetOverwrite(!FInsertMode); }

void TIndentUndo::PerformUndo() {
  if (!FRemoved.empty()) {
    TBlockGuard Block(*Memo);
    Memo->DoBlockIndent(FSelRowFrom, FSelRowTo, 0, &FRemoved);
    Memo->SetModified(true);
  } else {
    Memo->BlockIndent(FSelRowFrom, FSelRowTo, -FIndent, false);
  }
}

void TIndentUndo::PerformRedo() { Memo->BlockIndent(FSelRowFrom, FSelRowTo, FIndent, false); }

void TTrimUndo::PerformUndo() {
  TBlockGuard Block(*Memo);
  TFMXMemoStrings& Lines = Memo->Lines();
  for (const TTrimmed& T : FTrimmed)
    if (T.Line < Lines.Count()) Memo->PutLine(T.Line, Lines[T.Line] + T.Tail);
}

void TTrimUndo::PerformRedo() {
  TBlockGuard Block(*Memo);
  TFMXMemoStrings& Lines = Memo->Lines();
  // Trimmed again rather than cut by the recorded length: blanks the caret
  // padded outside the history may be missing now.
  for (const TTrimmed& T : FTrimmed)
    if (T.Line < Lines.Count()) Memo->PutLine(T.Line, TFMXMemoStrings::SavedForm(Lines[T.Line]));
}

// ---- TVellUndoList ---------------------------------------------------------------------

// Sets IsPerforming and switches AutoIndent off for one undo or redo, and puts
// both back also when a step throws.
class TVellUndoList::TPerformGuard {
 public:
  explicit TPerformGuard(TVellUndoList& AList) : FList(AList), FSavedPerforming(AList.FIsPerforming) {
    if (AList.FMemo) {
      FSavedAutoIndent = AList.FMemo->AutoIndent();
      AList.FMemo->SetAutoIndent(false);
    }
    AList.FIsPerforming = true;
  }
  ~TPerformGuard() {
    FList.FIsPerforming = FSavedPerforming;
    if (FList.FMemo) FList.FMemo->SetAutoIndent(FSavedAutoIndent);
  }

 private:
  TVellUndoList& FList;
  bool FSavedPerforming;
  bool FSavedAutoIndent = false;
};

TVellUndoList::~TVellUndoList() {
  Destroying = true;
  Clear();
}

TUndo* TVellUndoList::Items(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) return nullptr;
  return FItems[AIndex].get();
}

void TVellUndoList::SetLimit(int AValue) {
  if (AValue == FLimit) return;
  if (AValue <= 0) AValue = 10;
  if (AValue > 100) AValue = 100;
  FLimit = AValue;
  Clear();
}

int TVellUndoList::Add(std::unique_ptr<TUndo> AItem) {
  if (FIsPerforming || !AItem) return -1;
  // Undone steps go first: a new action merging into an undone step would be
  // replayed twice by Redo.
  const bool Dropped = FPos > 0;
  while (FPos > 0) {
    Delete(0);
    --FPos;
  }
  if (!FItems.empty() && FItems.front()->Append(*AItem)) {
    if (Dropped) Changed();
    return -1;
  }
  AItem->Memo = FMemo;
  FItems.insert(FItems.begin(), std::move(AItem));
  if (Count() > FLimit) Delete(Count() - 1);
  Changed();
  return 0;
}

void TVellUndoList::Undo() {
  if (FPos >= Count()) return;
  TReplayGuard Replay(FMemo);
  {
    TPerformGuard Guard(*this);
    TUndo& Step = Bound(FPos);
    Step.Undo();
    // A linked step whose older partner the limit dropped is undone alone.
    if (Step.LinkedUndo() && FPos + 1 < Count()) {
      ++FPos;
      Bound(FPos).Undo();
    }
    ++FPos;
  }
  if (FMemo) FMemo->KeepCaretInText();
  Changed();
}

void TVellUndoList::Redo() {
  if (FPos <= 0) return;
  TReplayGuard Replay(FMemo);
  {
    TPerformGuard Guard(*this);
    --FPos;
    Bound(FPos).Redo();
    if (FPos > 0 && FItems[FPos - 1]->LinkedUndo()) {
      --FPos;
      Bound(FPos).Redo();
    }
  }
  if (FMemo) FMemo->KeepCaretInText();
  Changed();
}

void TVellUndoList::Delete(int AIndex) {
  if (AIndex < 0 || AIndex >= Count()) return;
  FItems.erase(FItems.begin() + AIndex);
}

void TVellUndoList::Clear() {
  FItems.clear();
  FPos = 0;
  if (!Destroying) Changed();
}

void TVellUndoList::ShareSteps(const TVellUndoList& AOther) {
  if (&AOther == this) return;
  FItems.assign(AOther.FItems.begin(), AOther.FItems.begin() + qMin(AOther.Count(), FLimit));
  FPos = qMin(AOther.FPos, Count());
  Changed();
}

TUndo& TVellUndoList::Bound(int AIndex) {
  TUndo& Step = *FItems[AIndex];
  Step.Memo = FMemo;
  return Step;
}

void TVellUndoList::Changed() {
  if (FMemo) FMemo->DoUndoChange();
}
