// Undo steps of the editor control and the bounded undo list.
//
// The list holds the newest step at index 0; items 0..Pos-1 are undone (can
// be redone). A step replays itself through the control's own commands while
// the list's IsPerforming is set, so those commands record nothing.
//
// Controls that show one text keep one history: after an edit in one, the
// others take its lines and its steps (ShareSteps). A step is then held by
// several lists and replays on the control whose list runs it; a merge into
// the newest step or a replay changes it for all of them, which is right while
// they hold the same text, and they do after each edit.
#pragma once

#include <QString>
#include <memory>
#include <vector>

class TMemoCore;

class TUndo {
 public:
  TUndo(int ACurX0, int ACurY0, int ACurX, int ACurY, const QString& AText);
  virtual ~TUndo() = default;

  TMemoCore* Memo = nullptr;  // the control it replays on: set by the list that adds or runs it

  bool LinkedUndo() const { return FLinkedUndo; }
  void SetLinkedUndo(bool AValue) { FLinkedUndo = AValue; }
  int UndoCurX0() const { return FUndoCurX0; }
  int UndoCurY0() const { return FUndoCurY0; }
  int UndoCurX() const { return FUndoCurX; }
  int UndoCurY() const { return FUndoCurY; }
  const QString& UndoText() const { return FUndoText; }

  // Merges a newer step into this one; True when it did (the caller frees it).
  virtual bool Append(TUndo& ANewUndo);
  // Caret to the after-position, PerformUndo, caret to the before-position.
  void Undo();
  // Caret to the before-position, PerformRedo, caret to the after-position.
  void Redo();

 protected:
  virtual void PerformUndo() = 0;
  virtual void PerformRedo() = 0;
  void MoveCaret(int AX, int AY);
  // Takes away the APad blanks before column AX of line AY that the step
  // padded past the line's end before it edited there.
  void RemovePad(int AX, int AY, int APad);

  int FUndoCurX0, FUndoCurY0;  // caret before the action
  int FUndoCurX, FUndoCurY;    // caret after the action
  QString FUndoText;           // CR (13) stands for a line break
  bool FLinkedUndo = false;    // undone and redone together with the next older step
};

// Characters typed (CR for a line break, then the new line's indentation).
// A line break that trimmed or stripped blanks keeps what it removed, so that
// Undo gives them back and Redo removes them again; such a step starts a step
// of its own (nothing merges it into an older run).
class TInsertCharUndo : public TUndo {
 public:
  using TUndo::TUndo;
  bool Append(TUndo& ANewUndo) override;
  void SetTrimmed(const QString& ALead, const QString& ATail) {
    FTrimLead = ALead;
    FTrimTail = ATail;
    FHasTrim = !ALead.isEmpty() || !ATail.isEmpty();
  }
  // The column where the line break split its line. Undo joins there: blanks
  // that placing the caret later padded onto that line are dropped first.
  void SetSplitColumn(int AColumn) { FSplitCols.assign(1, AColumn); }

 protected:
  void PerformUndo() override;
  void PerformRedo() override;

 private:
  QString FTrimLead;  // leading blanks stripped from the split-off rest
  QString FTrimTail;  // characters of code 32 or below trimmed from its end
  bool FHasTrim = false;
  std::vector<int> FSplitCols;  // one per CR of the text, in order
};

class TNewLineUndo : public TInsertCharUndo {
 public:
  using TInsertCharUndo::TInsertCharUndo;
  bool Append(TUndo& ANewUndo) override;
};

// One overwritten character; recorded with before- and after-position both at
// the overwritten column.
class TOverwriteCharUndo : public TUndo {
 public:
  using TUndo::TUndo;

 protected:
  void PerformUndo() override;
  void PerformRedo() override;
};

class TDeleteCharUndo : public TUndo {
 public:
  TDeleteCharUndo(int ACurX0, int ACurY0, int ACurX, int ACurY, const QString& AText,
                  bool AIsBackspace)
      : TUndo(ACurX0, ACurY0, ACurX, ACurY, AText), FIsBackspace(AIsBackspace) {}
  bool Append(TUndo& ANewUndo) override;
  bool IsBackspace() const { return FIsBackspace; }
  // Blanks the join padded past the line's end (it then starts a step of its own).
  void SetPad(int APad) { FPad = APad; }

 protected:
  void PerformUndo() override;
  void PerformRedo() override;

 private:
  bool FIsBackspace;
  int FPad = 0;
};

// A deleted line. Undo puts it back at its old index (the only line of a text
// is restored in place).
class TDeleteLineUndo : public TUndo {
 public:
  TDeleteLineUndo(int ACurX0, int ACurY0, int ACurX, int ACurY, const QString& AText,
                  int ALineIndex, bool AWasOnlyLine)
      : TUndo(ACurX0, ACurY0, ACurX, ACurY, AText), FLineIndex(ALineIndex),
        FWasOnlyLine(AWasOnlyLine) {}

 protected:
  void PerformUndo() override;
  void PerformRedo() override;

 private:
  int FLineIndex;
  bool FWasOnlyLine;
};

class TSelUndo : public TUndo {
 public:
  TSelUndo(int ACurX0, int ACurY0, int ACurX, int ACurY, const QString& AText, int ASelStartX,
           int ASelStartY, int ASelEndX, int ASelEndY)
      : TUndo(ACurX0, ACurY0, ACurX, ACurY, AText), FUndoSelStartX(ASelStartX),
        FUndoSelStartY(ASelStartY), FUndoSelEndX(ASelEndX), FUndoSelEndY(ASelEndY) {}

 protected:
  int FUndoSelStartX, FUndoSelStartY, FUndoSelEndX, FUndoSelEndY;
};

// A removed selection; the text holds it with CR LF between lines.
class TDeleteBufUndo : public TSelUndo {
 public:
  using TSelUndo::TSelUndo;
  // Blanks padded past the start line's end, where the selection began.
  void SetPad(int APad) { FPad = APad; }

 protected:
  void PerformUndo() override;
  void PerformRedo() override;

 private:
  int FPad = 0;
};

// Text inserted in place of the selection; linked to the TDeleteBufUndo of the
// selection it replaced.
class TPasteUndo : public TUndo {
 public:
  TPasteUndo(int ACurX0, int ACurY0, int ACurX, int ACurY, const QString& AText, bool AIsLinked)
      : TUndo(ACurX0, ACurY0, ACurX, ACurY, AText) {
    FLinkedUndo = AIsLinked;
  }

 protected:
  void PerformUndo() override;
  void PerformRedo() override;
};

class TInsertOverwriteUndo : public TUndo {
 public:
  explicit TInsertOverwriteUndo(bool AInsertMode) : TUndo(0, 0, 0, 0, QString()), FInsertMode(AInsertMode) {}

 protected:
  void PerformUndo() override;
  void PerformRedo() override;

 private:
  bool FInsertMode;
};

// A block indent of a line range. An unindent keeps how many blanks each line
// lost, so Undo gives every line back exactly its own blanks.
class TIndentUndo : public TUndo {
 public:
  TIndentUndo(int ASelFrom, int ASelTo, int AIndent, std::vector<int> ARemoved = {})
      : TUndo(0, 0, 0, 0, QString()), FIndent(AIndent), FSelRowFrom(ASelFrom), FSelRowTo(ASelTo),
        FRemoved(std::move(ARemoved)) {}

 protected:
  void PerformUndo() override;
  void PerformRedo() override;

 private:
  int FIndent, FSelRowFrom, FSelRowTo;
  std::vector<int> FRemoved;  // blanks removed per line of the range, for an unindent
};

// The blanks and control characters a save trimmed from line ends. Linked to
// the step before it: the trim is undone and redone with that step, so that
// every later step replays on the text it was made on.
class TTrimUndo : public TUndo {
 public:
  struct TTrimmed {
    int Line;
    QString Tail;
  };
  TTrimUndo(int ACurX, int ACurY, std::vector<TTrimmed> ATrimmed)
      : TUndo(ACurX, ACurY, ACurX, ACurY, QString()), FTrimmed(std::move(ATrimmed)) {
    FLinkedUndo = true;
  }

 protected:
  void PerformUndo() override;
  void PerformRedo() override;

 private:
  std::vector<TTrimmed> FTrimmed;
};

class TVellUndoList {
 public:
  TVellUndoList() = default;
  ~TVellUndoList();
  TVellUndoList(const TVellUndoList&) = delete;
  TVellUndoList& operator=(const TVellUndoList&) = delete;

  int Pos() const { return FPos; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TUndo* Items(int AIndex) const;  // index 0 is the newest
  TMemoCore* Memo() const { return FMemo; }
  void SetMemo(TMemoCore* AMemo) { FMemo = AMemo; }
  bool IsPerforming() const { return FIsPerforming; }
  void SetIsPerforming(bool AValue) { FIsPerforming = AValue; }
  int Limit() const { return FLimit; }
  void SetLimit(int AValue);

  // 0 when stored; -1 when discarded or merged (the step is then freed).
  int Add(std::unique_ptr<TUndo> AItem);
  void Undo();
  void Redo();
  void Delete(int AIndex);
  void Clear();
  // This list holds AOther's steps (the same objects) at AOther's position,
  // the oldest beyond the own limit left out.
  void ShareSteps(const TVellUndoList& AOther);

  bool Destroying = false;  // set by the control's destructor: Clear fires nothing

 private:
  std::vector<std::shared_ptr<TUndo>> FItems;  // shared with the lists of controls showing the same text
  int FPos = 0;
  TMemoCore* FMemo = nullptr;
  bool FIsPerforming = false;
  int FLimit = 100;

  void Changed();
  // Step AIndex, set to replay on this list's control.
  TUndo& Bound(int AIndex);
  class TPerformGuard;
  class TReplayGuard;
};
