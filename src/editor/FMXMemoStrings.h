// The editor control's line store: one compact string per line (see
// CompactLine.h), optional line properties beside each line, the widest-line
// histogram and file I/O.
//
// Design: lines live in a gap vector, so inserting or removing a run of lines
// near the last edit moves only the lines in between. Line properties are made
// on demand (a line without a mark, cached state or caller object carries a
// null pointer). The widest line comes from a histogram of line lengths, kept
// on every store, so neither caret moves nor edits rescan the text.
// Change notifications (OnChange) are batched inside BeginUpdate/EndUpdate.
// Lines are handed out by value (Strings) or copied into the reader's own
// buffer (ReadLine): walks over many lines (search, save, highlighter) use
// ReadLine and allocate once.
// Measured (bench editor_lines, 1,000,000 lines, 39 MB): load 263 ms, 87 MB
// resident (191 MB with one QString per line), no line property made; a
// keystroke, Undo or Redo under 0.03 ms.
#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "editor/CompactLine.h"
#include "editor/GapVector.h"
#include "editor/LineProp.h"
#include "editor/MemoUtils.h"
#include "platform/FileReplace.h"
#include "platform/TextFile.h"

class QIODevice;
class TMemoCore;
class TTextLoadBudget;

class TFMXMemoStrings {
 public:
  explicit TFMXMemoStrings(TMemoCore* AMemo = nullptr);
  ~TFMXMemoStrings();
  TFMXMemoStrings(const TFMXMemoStrings&) = delete;
  TFMXMemoStrings& operator=(const TFMXMemoStrings&) = delete;

  TMemoCore* Memo = nullptr;  // the owning control, not owned; without it a plain list

  int Count() const { return static_cast<int>(FLines.size()); }
  // Throws EListError outside 0..Count-1 (ReadLine too).
  QString Strings(int AIndex) const;
  QString operator[](int AIndex) const { return Strings(AIndex); }
  // Copies the line into ATo, reusing ATo's buffer when it has room.
  void ReadLine(int AIndex, QString& ATo) const;
  // Copies ALength characters of the line from AFrom (clamped to the line)
  // into ATo; a very long line is not read whole.
  void ReadLineSlice(int AIndex, int AFrom, int ALength, QString& ATo) const;
  // Characters handed out by Strings, ReadLine and ReadLineSlice since the
  // start (tests read it: a caret move on a long line reads only around the caret).
  static inline qint64 ReadUnitCount = 0;
  // True when line AIndex holds the same characters as AOther's line
  // AOtherIndex; compares the stored lines in place.
  bool SameLine(int AIndex, const TFMXMemoStrings& AOther, int AOtherIndex) const;
  void Put(int AIndex, const QString& S);
  // As Put with AText inserted at unit AAt (at most the line's length) of
  // line AIndex; AText holds no tab. A long line is copied once, in place.
  void InsertInLine(int AIndex, int AAt, const QString& AText);
  // Nothing (null) outside 0..Count-1.
  void* Objects(int AIndex) const;
  void PutObject(int AIndex, void* AObject);

  int Add(const QString& S);
  int AddObject(const QString& S, void* AObject);
  void AddStrings(const QStringList& AStrings);
  void AddStrings(const TFMXMemoStrings& AStrings);
  void Assign(const QStringList& ASource);
  void Assign(const TFMXMemoStrings& ASource);
  void Clear();
  void Delete(int AIndex);
  void Insert(int AIndex, const QString& S);
  QStringList ToStringList() const;

  // Every line followed by CR LF.
  QString Text() const;
  // Clears, then one line per piece of AText split at CR LF, CR or LF.
  void SetText(const QString& AText);
  int RealCount() const;

  // The encoding, byte-order mark, line-break kind (the first one found) and
  // whether the text ended with a break, found at load; a new store is UTF-8
  // with LF and a final break. Saves write this format.
  const iw::TTextFormat& Encoding() const { return FEncoding; }
  void SetEncoding(const iw::TTextFormat& AFormat);
  // The bytes the lines were loaded from, while no line has changed since and
  // the format is the one found at load (else null), so that a save without
  // edits writes the file as it was read. Kept only for a file that the lines
  // would not give back as it was (tabs expanded, blanks or control characters
  // at line ends, mixed line breaks): any other file, written from its lines,
  // is the same. Shared with the block that lines borrow from, where they do;
  // measured (editor_lines_bench cyrillic, 46 MB) a clean file costs nothing
  // more, one with a blank at a line end keeps its 46 MB until the first edit.
  const QByteArray* LoadedBytes() const { return FHasLoaded ? &FLoaded : nullptr; }

  // Loads read the whole file into a temporary list first: on any error the
  // store, caret and undo history are unchanged and the error (iw::EFileError)
  // reaches the caller. A file is weighed against the memory available before
  // it is read, and its load keeps to what its size allows: else
  // ETextTooLarge (TextLoadGuard.h).
  void LoadFromFile(const QString& AFileName);
  void LoadFromStream(QIODevice& AStream);
  // Writes the lines right-trimmed (code 32 and below) through
  // iw::ReplaceFileBytes (it keeps the file's owner, mode and links), then trims
  // them in the buffer too; a save that fails changes nothing.
  // A store unchanged since its load writes the bytes it was loaded from,
  // untrimmed, when the format is the one found at load. Throws iw::EFileError
  // or iw::EEncodingError.
  void SaveToFile(const QString& AFileName);
  void SaveToFile(const QString& AFileName, const iw::TTextFormat& AFormat);
  // How a save writes a line of an edited text (SaveToFile trims every line so,
  // in the buffer too): without the characters of code 32 and below at its end.
  static QString SavedForm(const QString& ALine);
  // Line AIndex as SaveToFile in the store's own format writes it: in SavedForm,
  // or as it stands while the save writes back the bytes it was loaded from
  // (LoadedBytes). Exports write the lines so.
  void ReadSavedLine(int AIndex, QString& ATo) const;
  // How the last SaveToFile wrote its file (whether the file changed owner).
  const iw::TReplaceOutcome& LastSave() const { return FLastSave; }
  // Writes the lines untrimmed in the store's format.
  void SaveToStream(QIODevice& AStream);

  // Change notification: fires after every change, once per outermost
  // BeginUpdate/EndUpdate bracket.
  std::function<void()> OnChange;
  // Fires at once (not batched) with the first line whose text changed, or
  // where lines were inserted or removed; 0 on clear and load. The highlighter
  // distrusts its cached states from there down.
  std::function<void(int AFirstLine)> OnLinesChanged;
  // Counts every change of the text (a line's text, lines inserted or removed,
  // a clear or load): equal counts, the same text.
  quint64 ChangeCount() const { return FChangeCount; }
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

  // Building blocks of the control's commands.
  void DoAdd(const QString& S) { Add(S); }
  void DoInsert(int AIndex, const QString& S);
  // Inserts the lines (tabs expanded) at AIndex as one range.
  void InsertRange(int AIndex, const QStringList& ALines);
  // Removes ACount lines from AIndex plainly (no undo, no caret interplay).
  void DeleteRange(int AIndex, int ACount);
  void ClearStrings();

  // Line properties.
  TLineProp* GetLineProp(int AIndex) const;
  TLineProp* CreateLineProp(int AIndex);  // the existing one when there is one
  void SetLineProp(int AIndex, std::unique_ptr<TLineProp> AProp);
  void FreeLineProps(bool ABlankObjects);
  int LinePropCount() const { return FPropCount; }
  // Visits every line that has a property object.
  void ForEachLineProp(const std::function<void(int, TLineProp&)>& AVisit);
  void ForEachLineProp(const std::function<void(int, const TLineProp&)>& AVisit) const;

  // Highlighter state cache.
  void SetCachedStyle(int ALine, const TStyle& AState);
  bool GetCachedStyle(int ALine, TStyle& AState) const;
  void ClearCachedStyles();
  void ClearCachedStylesRange(int AFrom, int ATo);

  // Width of the widest line in cells (0 for an empty store), from the
  // histogram: a line with wide characters counts its cells (see
  // TMemoCore::CharCells) up to TMemoCore::WideCellsLimit, any other its length.
  int MaxLength() const { return FLengthCount.empty() ? 0 : FLengthCount.rbegin()->first; }
  // Whether the line holds a character beyond 8 bits (else every character is
  // one cell wide).
  bool LineIsWide(int AIndex) const {
    CheckIndex(AIndex);
    return FLines[AIndex].Text.IsWide();
  }
  int LineLength(int AIndex) const {
    CheckIndex(AIndex);
    return FLines[AIndex].Text.size();
  }

  // Memory kept for lines that borrow the loaded file's bytes: the block's
  // size, and what copies of the borrowing lines would cost instead (their
  // bytes and the allocator's share). The block stays while it costs at most
  // twice what the copies would.
  qsizetype BlockBytes() const { return FBlock.size(); }
  qsizetype BorrowedCost() const { return FBorrowedCost; }

  // What changed since two stores were last known to hold the same lines. A
  // store marked with AMark (MarkSynced) records every change after it as one
  // span: its first UnchangedHead() lines and last UnchangedTail() lines are
  // still those it held when marked. Two stores marked alike were equal then,
  // so they differ at most between the smaller head and the smaller tail: a
  // copy from one to the other looks at that span, not the whole text. Mark 0
  // (a new store) is never shared. In an unchanged store head and tail are
  // both the whole store.
  quint64 SyncMark() const { return FSyncMark; }
  int UnchangedHead() const { return std::min(FSyncHead, Count()); }
  int UnchangedTail() const { return std::min(FSyncTail, Count()); }
  void MarkSynced(quint64 AMark);
  // This store now holds AOther's lines: it takes AOther's mark and span.
  void TakeSyncFrom(const TFMXMemoStrings& AOther);

  bool FDeleting = false;     // a deletion through the store is being carried out by the control
  bool FNoObjCreate = false;  // kept for compatibility; nothing sets it

 private:
  struct TLineRec {
    TCompactLine Text;
    std::unique_ptr<TLineProp> Prop;
  };
  TGapVector<TLineRec> FLines;
  std::map<int, int> FLengthCount;  // line width in cells -> number of lines that wide
  int FPropCount = 0;
  int FUpdateCount = 0;
  bool FChangePending = false;
  iw::TTextFormat FEncoding;
  QByteArray FLoaded;       // see LoadedBytes
  bool FHasLoaded = false;
  iw::TReplaceOutcome FLastSave;
  // The loaded file's bytes while lines borrow from them (see BlockBytes).
  QByteArray FBlock;
  qsizetype FBorrowedLines = 0;
  qsizetype FBorrowedCost = 0;
  quint64 FSyncMark = 0;
  quint64 FChangeCount = 0;
  int FSyncHead = 0;
  int FSyncTail = 0;

  QString Prepare(const QString& S) const;  // tabs expanded when a control is set
  int LineCells(const TCompactLine& ALine) const;
  void CountLength(const TCompactLine& ALine, int ADelta);
  void Changed();
  // Lines AFirstLine..AEndLine-1 (numbered after the change) are new or
  // changed, or lines were removed at AFirstLine (AEndLine == AFirstLine).
  void LinesTouched(int AFirstLine, int AEndLine) {
    FSyncHead = std::min(FSyncHead, AFirstLine);
    FSyncTail = std::min(FSyncTail, Count() - AEndLine);
    ++FChangeCount;
    DropLoaded();
    if (OnLinesChanged) OnLinesChanged(AFirstLine);
  }
  void CheckIndex(int AIndex) const;
  // Call after borrowing lines (ACount of them, ACost as BorrowedCost counts)
  // are gone or replaced.
  void DropBorrowed(qsizetype ACount, qsizetype ACost);
  void KeepBlockWorthwhile();
  void OwnBorrowedLines();
  void PlainClear();
  void PlainInsert(int AIndex, QStringList ALines);
  // Frees ABytes once decoded, before the lines are cut, unless lines borrow
  // from them or an unedited save needs them (then the caller hands ABytes on
  // to TakeLoadedLines). AExact: the lines, written again, give back the bytes
  // (see LoadedBytes).
  // ABudget, when given, counts what the lines take (and throws ETextTooLarge
  // before they pass its limit).
  std::vector<TLineRec> ReadLines(QByteArray&& ABytes, iw::TTextFormat& AFormat, bool& AExact,
                                  TTextLoadBudget* ABudget) const;
  // A line that owns its text, made from AText with its tabs expanded.
  TCompactLine OwnedLine(const QString& AText, TTextLoadBudget* ABudget) const;
  // Reads the lines of ABytes and takes them, with the bytes for an unedited
  // save where the lines would not give them back.
  void LoadBytes(QByteArray&& ABytes, bool AFromFile, TTextLoadBudget* ABudget);
  // ALoaded: the bytes to keep for an unedited save, or null.
  void TakeLoadedLines(std::vector<TLineRec>&& ALines, const iw::TTextFormat& AFormat, bool AFromFile,
                       QByteArray&& ABlock, const QByteArray* ALoaded);
  void DropLoaded();
  void TrimAllLines();
  void WriteFile(const QString& AFileName, const QByteArray& ABytes);
  // ASavedForm: each line in SavedForm.
  QByteArray EncodedText(const iw::TTextFormat& AFormat, bool ASavedForm) const;
};
