// The editor control's line store.
#include "editor/FMXMemoStrings.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <limits>
#include <type_traits>

#include "editor/MemoCore.h"
#include "editor/TextLoadGuard.h"
#include "platform/FileReplace.h"
#include "platform/QtPaths.h"
#include "platform/QtRegularFile.h"
#include "platform/RegularFile.h"

TFMXMemoStrings::TFMXMemoStrings(TMemoCore* AMemo) : Memo(AMemo) {}

TFMXMemoStrings::~TFMXMemoStrings() = default;

// ---- basic access -------------------------------------------------------------

void TFMXMemoStrings::CheckIndex(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError(AIndex);
}

QString TFMXMemoStrings::Strings(int AIndex) const {
  CheckIndex(AIndex);
  ReadUnitCount += FLines[AIndex].Text.size();
  return FLines[AIndex].Text.ToString();
}

void TFMXMemoStrings::ReadLine(int AIndex, QString& ATo) const {
  CheckIndex(AIndex);
  FLines[AIndex].Text.ReadInto(ATo);
  ReadUnitCount += ATo.size();
}

void TFMXMemoStrings::ReadLineSlice(int AIndex, int AFrom, int ALength, QString& ATo) const {
  CheckIndex(AIndex);
  FLines[AIndex].Text.ReadSliceInto(AFrom, ALength, ATo);
  ReadUnitCount += ATo.size();
}

void TFMXMemoStrings::MarkSynced(quint64 AMark) {
  FSyncMark = AMark;
  FSyncHead = FSyncTail = std::numeric_limits<int>::max();
}

void TFMXMemoStrings::TakeSyncFrom(const TFMXMemoStrings& AOther) {
  FSyncMark = AOther.FSyncMark;
  FSyncHead = AOther.FSyncHead;
  FSyncTail = AOther.FSyncTail;
}

bool TFMXMemoStrings::SameLine(int AIndex, const TFMXMemoStrings& AOther, int AOtherIndex) const {
  CheckIndex(AIndex);
  AOther.CheckIndex(AOtherIndex);
  return FLines[AIndex].Text.SameText(AOther.FLines[AOtherIndex].Text);
}

namespace {

// What an owned copy of a line of ASize bytes takes from the allocator: the
// bytes and a header of 8, rounded up to 16, at least 32.
qsizetype OwnedCost(qsizetype ASize) { return qMax<qsizetype>(32, (ASize + 8 + 15) / 16 * 16); }

}  // namespace

void TFMXMemoStrings::DropBorrowed(qsizetype ACount, qsizetype ACost) {
  if (ACount == 0) return;
  FBorrowedLines -= ACount;
  FBorrowedCost -= ACost;
  Q_ASSERT(FBorrowedLines >= 0 && FBorrowedCost >= 0);
  KeepBlockWorthwhile();
}

// Copies cost what the lines hold; the block costs the whole file however few
// lines still point into it. Each line is copied at most once per load.
void TFMXMemoStrings::KeepBlockWorthwhile() {
  if (FBorrowedLines > 0 && FBlock.size() <= 2 * FBorrowedCost) return;
  for (int I = 0; I < Count() && FBorrowedLines > 0; ++I) {
    TCompactLine& Line = FLines[I].Text;
    if (!Line.IsBorrowed()) continue;
    Line.Own();
    --FBorrowedLines;
  }
  Q_ASSERT(FBorrowedLines == 0);
  FBorrowedLines = FBorrowedCost = 0;
  FBlock = QByteArray();
}

QString TFMXMemoStrings::Prepare(const QString& S) const {
  return Memo ? memo::ExpandTabs(S, Memo->TabSize()) : S;
}

// A line's width in cells: its length, or for a line with wide characters
// (up to TMemoCore::WideCellsLimit long) the cells its characters take.
int TFMXMemoStrings::LineCells(const TCompactLine& ALine) const {
  const int Length = ALine.size();
  if (!ALine.IsWide() || Length > TMemoCore::WideCellsLimit) return Length;
  int Cells = 0;
  for (const QChar Ch : ALine.WideView()) Cells += TMemoCore::CharCells(Ch.unicode());
  return Cells;
}

void TFMXMemoStrings::CountLength(const TCompactLine& ALine, int ADelta) {
  auto It = FLengthCount.try_emplace(LineCells(ALine), 0).first;
  It->second += ADelta;
  if (It->second <= 0) FLengthCount.erase(It);
}

void TFMXMemoStrings::Changed() {
  if (FUpdateCount > 0) {
    FChangePending = true;
    return;
  }
  if (OnChange) OnChange();
}

void TFMXMemoStrings::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangePending) {
    FChangePending = false;
    if (OnChange) OnChange();
  }
}

void TFMXMemoStrings::Put(int AIndex, const QString& S) {
  CheckIndex(AIndex);
  TCompactLine& Line = FLines[AIndex].Text;
  const bool WasBorrowed = Line.IsBorrowed();
  const int OldSize = Line.size();
  CountLength(Line, -1);
  Line = TCompactLine(Prepare(S));
  CountLength(Line, 1);
  if (WasBorrowed) DropBorrowed(1, OwnedCost(OldSize));
  LinesTouched(AIndex, AIndex + 1);
  Changed();
}

void TFMXMemoStrings::InsertInLine(int AIndex, int AAt, const QString& AText) {
  CheckIndex(AIndex);
  Q_ASSERT(!AText.contains(u'\t'));
  TCompactLine& Line = FLines[AIndex].Text;
  const bool WasBorrowed = Line.IsBorrowed();
  const int OldSize = Line.size();
  CountLength(Line, -1);
  Line.Insert(qBound(0, AAt, OldSize), AText);
  CountLength(Line, 1);
  if (WasBorrowed) DropBorrowed(1, OwnedCost(OldSize));
  LinesTouched(AIndex, AIndex + 1);
  Changed();
}

void* TFMXMemoStrings::Objects(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) return nullptr;
  const TLineProp* Prop = FLines[AIndex].Prop.get();
  return Prop ? Prop->FObject : nullptr;
}

void TFMXMemoStrings::PutObject(int AIndex, void* AObject) {
  if (AIndex < 0 || AIndex >= Count()) return;
  if (!AObject && !FLines[AIndex].Prop) return;
  CreateLineProp(AIndex)->FObject = AObject;
}

// ---- adding and inserting -------------------------------------------------------

void TFMXMemoStrings::PlainInsert(int AIndex, QStringList ALines) {
  std::vector<TLineRec> Recs(ALines.size());
  for (qsizetype I = 0; I < ALines.size(); ++I) {
    Recs[I].Text = TCompactLine(ALines.at(I));
    CountLength(Recs[I].Text, 1);
  }
  FLines.InsertMove(AIndex, std::make_move_iterator(Recs.begin()),
                    std::make_move_iterator(Recs.end()));
  LinesTouched(AIndex, AIndex + static_cast<int>(ALines.size()));
  Changed();
}

int TFMXMemoStrings::Add(const QString& S) {
  if (!Memo) return AddObject(S, nullptr);
  QString T = Prepare(S);
  T.remove(u'\n');
  const QStringList Pieces = T.split(u'\r');
  PlainInsert(Count(), Pieces);
  return Count() - 1;
}

int TFMXMemoStrings::AddObject(const QString& S, void* AObject) {
  PlainInsert(Count(), QStringList{S});
  if (AObject) PutObject(Count() - 1, AObject);
  return Count() - 1;
}

void TFMXMemoStrings::DoInsert(int AIndex, const QString& S) { InsertRange(AIndex, QStringList{S}); }

void TFMXMemoStrings::InsertRange(int AIndex, const QStringList& ALines) {
  if (AIndex < 0 || AIndex > Count()) throw EListError(AIndex);
  QStringList Prepared;
  Prepared.reserve(ALines.size());
  for (const QString& S : ALines) Prepared.append(Prepare(S));
  PlainInsert(AIndex, std::move(Prepared));
}

// Whole-text operations open the control's bracket outside the store's, so
// the change notification and every repaint collapse into one repaint.
void TFMXMemoStrings::AddStrings(const QStringList& AStrings) {
  if (Memo) Memo->BlockUpdate();
  BeginUpdate();
  InsertRange(Count(), AStrings);
  EndUpdate();
  if (Memo) Memo->EndBlockUpdate();
}

void TFMXMemoStrings::AddStrings(const TFMXMemoStrings& AStrings) { AddStrings(AStrings.ToStringList()); }

QStringList TFMXMemoStrings::ToStringList() const {
  QStringList R;
  R.reserve(Count());
  for (int I = 0; I < Count(); ++I) R.append(FLines[I].Text.ToString());
  return R;
}

void TFMXMemoStrings::Assign(const QStringList& ASource) {
  if (Memo) Memo->BlockUpdate();
  BeginUpdate();
  if (Memo) {
    Memo->Clear();
    Memo->SetLines(ASource);
  } else {
    PlainClear();
    AddStrings(ASource);
  }
  EndUpdate();
  if (Memo) Memo->EndBlockUpdate();
}

void TFMXMemoStrings::Assign(const TFMXMemoStrings& ASource) {
  if (&ASource != this) Assign(ASource.ToStringList());
}

void TFMXMemoStrings::Insert(int AIndex, const QString& S) {
  if (AIndex < 0 || AIndex > Count()) throw EListError(AIndex);
  BeginUpdate();
  if (Memo) Memo->ClearSelection();
  InsertRange(AIndex, memo::SplitAtCrLf(S));
  if (Memo) {
    Memo->SetCurX(Memo->CurX());
    Memo->SetCurY(Memo->CurY());
  }
  EndUpdate();
}

// ---- removing -------------------------------------------------------------------

void TFMXMemoStrings::DeleteRange(int AIndex, int ACount) {
  if (AIndex < 0 || ACount <= 0 || AIndex + ACount > Count()) return;
  qsizetype Borrowed = 0, BorrowedCost = 0;
  for (int I = AIndex; I < AIndex + ACount; ++I) {
    CountLength(FLines[I].Text, -1);
    if (FLines[I].Prop) --FPropCount;
    if (FLines[I].Text.IsBorrowed()) {
      ++Borrowed;
      BorrowedCost += OwnedCost(FLines[I].Text.size());
    }
  }
  FLines.Erase(AIndex, ACount);
  DropBorrowed(Borrowed, BorrowedCost);
  LinesTouched(AIndex, AIndex);
  Changed();
}

void TFMXMemoStrings::Delete(int AIndex) {
  if (AIndex < 0 || AIndex >= Count()) return;
  if (FDeleting || !Memo || Memo->FInternalDelete) {
    DeleteRange(AIndex, 1);
    return;
  }
  Memo->DeleteLineThroughStore(AIndex);
}

void TFMXMemoStrings::PlainClear() {
  FLines.Clear();
  DropBorrowed(FBorrowedLines, FBorrowedCost);
  FLengthCount.clear();
  FPropCount = 0;
  LinesTouched(0, 0);
  Changed();
}

void TFMXMemoStrings::Clear() {
  if (Memo) {
    Memo->BlockUpdate();
    Memo->ResetCaretAndSelection();
  }
  PlainClear();
  if (Memo) Memo->EndBlockUpdate();
}

void TFMXMemoStrings::ClearStrings() { PlainClear(); }

// ---- text ---------------------------------------------------------------------

QString TFMXMemoStrings::Text() const {
  qsizetype Size = 0;
  for (int I = 0; I < Count(); ++I) Size += FLines[I].Text.size() + 2;
  QString R;
  R.reserve(Size);
  QString Line;
  for (int I = 0; I < Count(); ++I) {
    FLines[I].Text.ReadInto(Line);
    R.append(Line);
    R.append(u"\r\n");
  }
  return R;
}

void TFMXMemoStrings::SetText(const QString& AText) {
  if (Memo) Memo->BlockUpdate();
  BeginUpdate();
  Clear();
  InsertRange(0, memo::SplitLinesAnyBreak(AText));
  EndUpdate();
  if (Memo) Memo->EndBlockUpdate();
}

int TFMXMemoStrings::RealCount() const {
  if (Count() == 0 || (Count() == 1 && FLines[0].Text.isEmpty())) return 0;
  return Count();
}

// ---- line properties --------------------------------------------------------------

TLineProp* TFMXMemoStrings::GetLineProp(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) return nullptr;
  return FLines[AIndex].Prop.get();
}

TLineProp* TFMXMemoStrings::CreateLineProp(int AIndex) {
  CheckIndex(AIndex);
  auto& Prop = FLines[AIndex].Prop;
  if (!Prop) {
    Prop = std::make_unique<TLineProp>();
    ++FPropCount;
  }
  return Prop.get();
}

void TFMXMemoStrings::SetLineProp(int AIndex, std::unique_ptr<TLineProp> AProp) {
  if (AIndex < 0 || AIndex >= Count()) return;
  auto& Prop = FLines[AIndex].Prop;
  FPropCount += (AProp ? 1 : 0) - (Prop ? 1 : 0);
  Prop = std::move(AProp);
}

void TFMXMemoStrings::FreeLineProps(bool ABlankObjects) {
  ForEachLineProp([&](int I, TLineProp& Prop) {
    void* Object = ABlankObjects ? nullptr : Prop.FObject;
    SetLineProp(I, nullptr);
    if (Object) PutObject(I, Object);
  });
}

void TFMXMemoStrings::ForEachLineProp(const std::function<void(int, TLineProp&)>& AVisit) {
  for (int I = 0; I < Count() && FPropCount > 0; ++I)
    if (TLineProp* Prop = FLines[I].Prop.get()) AVisit(I, *Prop);
}

void TFMXMemoStrings::ForEachLineProp(const std::function<void(int, const TLineProp&)>& AVisit) const {
  for (int I = 0; I < Count() && FPropCount > 0; ++I)
    if (const TLineProp* Prop = FLines[I].Prop.get()) AVisit(I, *Prop);
}

void TFMXMemoStrings::SetCachedStyle(int ALine, const TStyle& AState) {
  if (ALine < 0 || ALine >= Count()) return;
  TLineProp* Prop = CreateLineProp(ALine);
  Prop->Style = AState;
  Prop->CachedStyle = true;
}

bool TFMXMemoStrings::GetCachedStyle(int ALine, TStyle& AState) const {
  const TLineProp* Prop = GetLineProp(ALine);
  if (!Prop || !Prop->CachedStyle) return false;
  AState = Prop->Style;
  return true;
}

void TFMXMemoStrings::ClearCachedStyles() {
  ForEachLineProp([](int, TLineProp& Prop) { Prop.CachedStyle = false; });
}

void TFMXMemoStrings::ClearCachedStylesRange(int AFrom, int ATo) {
  if (FPropCount == 0) return;
  for (int I = qMax(AFrom, 0); I <= ATo && I < Count(); ++I)
    if (TLineProp* Prop = FLines[I].Prop.get()) Prop->CachedStyle = false;
}

// ---- files and streams --------------------------------------------------------------

namespace {

// Calls AMake(start, end) for every line of AText, split at CR LF, LF or CR.
template <typename TChar, typename TMake>
void CutLines(const TChar* AText, size_t ASize, TMake AMake) {
  size_t Start = 0;
  for (size_t I = 0; I < ASize; ++I) {
    const TChar C = AText[I];
    if (C != TChar('\r') && C != TChar('\n')) continue;
    AMake(Start, I);
    if (C == TChar('\r') && I + 1 < ASize && AText[I + 1] == TChar('\n')) ++I;
    Start = I + 1;
  }
  if (Start < ASize) AMake(Start, ASize);
}

// How many lines CutLines makes of AText.
template <typename TChar>
size_t CountLines(const TChar* AText, size_t ASize) {
  size_t Lines = 0, Start = 0;
  for (size_t I = 0; I < ASize; ++I) {
    const TChar C = AText[I];
    if (C != TChar('\r') && C != TChar('\n')) continue;
    ++Lines;
    if (C == TChar('\r') && I + 1 < ASize && AText[I + 1] == TChar('\n')) ++I;
    Start = I + 1;
  }
  return Lines + (Start < ASize ? 1 : 0);
}

// True when every byte is ASCII (a tab only with AKeepTabs): then the bytes
// are the line's Latin-1 text as they stand.
bool IsPlainAscii(const char* AData, qsizetype ASize, bool AKeepTabs) {
  unsigned char Any = 0;
  bool Tab = false;
  for (qsizetype I = 0; I < ASize; ++I) {
    Any |= static_cast<unsigned char>(AData[I]);
    Tab |= AData[I] == '\t';
  }
  return Any < 0x80 && (AKeepTabs || !Tab);
}

template <typename TChar>
iw::TLineBreak FirstLineBreak(const TChar* AText, size_t ASize) {
  for (size_t I = 0; I < ASize; ++I) {
    if (AText[I] == TChar('\n')) return iw::TLineBreak::LF;
    if (AText[I] == TChar('\r'))
      return I + 1 < ASize && AText[I + 1] == TChar('\n') ? iw::TLineBreak::CRLF : iw::TLineBreak::CR;
  }
  return iw::TLineBreak::LF;
}

// Whether the line AText[AStart, AEnd) and the break after it come back as they
// stand when the store writes them again: no blank or control character at its
// end (a save trims it), no tab (when loads expand tabs), a break of the kind
// that saves write.
template <typename TChar>
bool LineComesBack(const TChar* AText, size_t ASize, size_t AStart, size_t AEnd, iw::TLineBreak ABreak,
                   bool ATabsExpanded) {
  using TUnsigned = std::make_unsigned_t<TChar>;
  if (AEnd > AStart && static_cast<TUnsigned>(AText[AEnd - 1]) <= 32) return false;
  if (ATabsExpanded && std::find(AText + AStart, AText + AEnd, TChar('\t')) != AText + AEnd) return false;
  if (AEnd == ASize) return true;
  const bool CrLf = AText[AEnd] == TChar('\r') && AEnd + 1 < ASize && AText[AEnd + 1] == TChar('\n');
  const iw::TLineBreak Kind = CrLf ? iw::TLineBreak::CRLF : AText[AEnd] == TChar('\r') ? iw::TLineBreak::CR
                                                                                     : iw::TLineBreak::LF;
  return Kind == ABreak;
}

// What a line's own text takes from the allocator (0 for a line that borrows it).
qsizetype LineCost(const TCompactLine& ALine) {
  return ALine.IsBorrowed() ? 0 : OwnedCost(qsizetype{ALine.size()} * (ALine.IsWide() ? 2 : 1));
}

}  // namespace

TCompactLine TFMXMemoStrings::OwnedLine(const QString& AText, TTextLoadBudget* ABudget) const {
  if (!ABudget) return TCompactLine(Prepare(AText));
  // In passing: the copy with tabs expanded (twice its size as it grows) and
  // the line's own copy of it; each tab up to a tab size of blanks.
  const uint64_t Tabs = Memo ? static_cast<uint64_t>(AText.count(u'\t')) : 0;
  const uint64_t Units =
      static_cast<uint64_t>(AText.size()) + Tabs * static_cast<uint64_t>(qMax(Memo ? Memo->TabSize() : 1, 1));
  ABudget->CheckLine(Units);
  const uint64_t Passing =
      (Tabs > 0 ? 4 * Units : 0) + static_cast<uint64_t>(OwnedCost(static_cast<qsizetype>(2 * Units)));
  ABudget->Take(Passing);
  TCompactLine Line(Prepare(AText));
  ABudget->Give(Passing);
  ABudget->Take(static_cast<uint64_t>(LineCost(Line)));
  return Line;
}

std::vector<TFMXMemoStrings::TLineRec> TFMXMemoStrings::ReadLines(QByteArray&& ABytes,
                                                                  iw::TTextFormat& AFormat, bool& AExact,
                                                                  TTextLoadBudget* ABudget) const {
  std::vector<TLineRec> Recs;
  // The list is made once at its size: no block copied as it grows, and the
  // budget knows what it takes before it is taken.
  const auto Reserve = [&](size_t ALines) {
    if (ABudget) ABudget->Take(ALines * sizeof(TLineRec));
    Recs.reserve(ALines);
  };
  // A converted line in passing: its UTF-16 units.
  const auto Converting = [&](qsizetype AUnits) {
    if (ABudget) ABudget->Take(static_cast<uint64_t>(2 * AUnits));
  };
  const auto Converted = [&](qsizetype AUnits) {
    if (ABudget) ABudget->Give(static_cast<uint64_t>(2 * AUnits));
  };
  if (ABudget) ABudget->Take(static_cast<uint64_t>(ABytes.capacity()));
  const std::string_view All(ABytes.constData(), static_cast<size_t>(ABytes.size()));
  size_t BodyStart = 0;
  const iw::TTextFormat Found = iw::DetectEncoding(All, BodyStart);
  const bool Bom = Found.HasBom;
  const std::string_view Body = All.substr(BodyStart);
  if (Found.Encoding == iw::TTextEncoding::Utf8) {
    // Valid UTF-8 (the usual case) is cut into lines straight from the bytes,
    // each decoded on its own: no whole-text UTF-16 copy. Same result as
    // DecodeText; a 42 MB load went from 300 to 205 ms and its peak from 260 to
    // 213 MB (editor_bench).
    AFormat = {iw::TTextEncoding::Utf8, Bom, FirstLineBreak(Body.data(), Body.size()),
               !Body.empty() && (Body.back() == '\r' || Body.back() == '\n')};
    // An ASCII line needing no tab expansion borrows its bytes from ABytes,
    // which the store then keeps (FBlock): no copy of the usual line at all.
    const bool KeepTabs = !Memo;
    AExact = true;
    Reserve(CountLines(Body.data(), Body.size()));
    CutLines(Body.data(), Body.size(), [&](size_t AStart, size_t AEnd) {
      AExact = AExact && LineComesBack(Body.data(), Body.size(), AStart, AEnd, AFormat.LineBreak, !KeepTabs);
      TLineRec Rec;
      const char* Start = Body.data() + AStart;
      const qsizetype Size = static_cast<qsizetype>(AEnd - AStart);
      if (IsPlainAscii(Start, Size, KeepTabs)) {
        if (ABudget) ABudget->CheckLine(static_cast<uint64_t>(Size));
        Rec.Text = TCompactLine::Borrow(Start, Size);
      } else {
        Converting(Size);  // no more units than bytes
        Rec.Text = OwnedLine(iw::FromUtf8(Start, Size), ABudget);
        Converted(Size);
      }
      Recs.push_back(std::move(Rec));
    });
    return Recs;
  }
  // At most one unit per byte (Windows-1252; wide encodings take two or four).
  Converting(static_cast<qsizetype>(All.size()));
  iw::TDecodedText Decoded = iw::DecodeText(All);
  Converted(static_cast<qsizetype>(All.size()));
  if (ABudget) ABudget->Take(2 * static_cast<uint64_t>(Decoded.Text.capacity()));
  AFormat = Decoded.Format;
  const std::u16string& Text = Decoded.Text;
  AExact = true;
  CutLines(Text.data(), Text.size(), [&](size_t AStart, size_t AEnd) {
    AExact = AExact && LineComesBack(Text.data(), Text.size(), AStart, AEnd, AFormat.LineBreak, Memo != nullptr);
  });
  // The file's bytes serve again only for an unedited save of a text whose
  // lines would not give them back: else they are freed before the lines are
  // made, so that the load's peak holds no copy of them.
  if (AExact) {
    if (ABudget) ABudget->Give(static_cast<uint64_t>(ABytes.capacity()));
    ABytes = QByteArray();
  }
  Reserve(CountLines(Text.data(), Text.size()));
  CutLines(Text.data(), Text.size(), [&](size_t AStart, size_t AEnd) {
    TLineRec Rec;
    const qsizetype Units = static_cast<qsizetype>(AEnd - AStart);
    Converting(Units);
    Rec.Text = OwnedLine(iw::FromU16(std::u16string_view(Text).substr(AStart, Units)), ABudget);
    Converted(Units);
    Recs.push_back(std::move(Rec));
  });
  return Recs;
}

void TFMXMemoStrings::TakeLoadedLines(std::vector<TLineRec>&& ALines, const iw::TTextFormat& AFormat,
                                      bool AFromFile, QByteArray&& ABlock, const QByteArray* ALoaded) {
  if (Memo) Memo->BeginLoad();
  BeginUpdate();
  FLines.Clear();
  DropBorrowed(FBorrowedLines, FBorrowedCost);
  FLengthCount.clear();
  FPropCount = 0;
  qsizetype Borrowed = 0, BorrowedCost = 0;
  for (const TLineRec& Rec : ALines) {
    CountLength(Rec.Text, 1);
    if (Rec.Text.IsBorrowed()) {
      ++Borrowed;
      BorrowedCost += OwnedCost(Rec.Text.size());
    }
  }
  FLines.Assign(std::move(ALines));
  if (Borrowed > 0) {
    FBlock = std::move(ABlock);
    FBorrowedLines = Borrowed;
    FBorrowedCost = BorrowedCost;
    KeepBlockWorthwhile();  // a file of mostly non-ASCII lines: its few ASCII lines take copies
  }
  FEncoding = AFormat;
  LinesTouched(0, Count());
  if (ALoaded) FLoaded = *ALoaded;
  FHasLoaded = ALoaded != nullptr;
  FChangePending = false;  // the control refreshes once at the end of the load
  EndUpdate();
  if (Memo) Memo->EndLoad(AFromFile);
  else Changed();
}

void TFMXMemoStrings::LoadBytes(QByteArray&& ABytes, bool AFromFile, TTextLoadBudget* ABudget) {
  iw::TTextFormat Format;
  bool Exact = false;
  std::vector<TLineRec> Recs = ReadLines(std::move(ABytes), Format, Exact, ABudget);
  if (ABudget) {
    // Lines that borrow from a block they mostly leave unused take copies once
    // the store has them (KeepBlockWorthwhile): those copies count too.
    qsizetype Borrowed = 0;
    for (const TLineRec& Rec : Recs)
      if (Rec.Text.IsBorrowed()) Borrowed += OwnedCost(Rec.Text.size());
    if (Borrowed > 0 && ABytes.size() > 2 * Borrowed) ABudget->Take(static_cast<uint64_t>(Borrowed));
  }
  // The bytes as read, for an unedited save (shared with the block, no copy).
  const QByteArray Loaded = Exact ? QByteArray() : ABytes;
  TakeLoadedLines(std::move(Recs), Format, AFromFile, std::move(ABytes), Exact ? nullptr : &Loaded);
}

void TFMXMemoStrings::LoadFromFile(const QString& AFileName) {
  // Weighed before it is read: a file whose text would not fit is refused at
  // once, and the load keeps to what its size allows (TextLoadGuard.h). A pipe
  // or device under the name is refused, not waited on; a file that grows
  // meanwhile (a log being written) is read up to its size at the open, a
  // kernel file whose size says 0 to its end, within the largest file that
  // would fit and UnsizedFileBytes (RegularFile.h).
  const uint64_t Available = iw::AvailableMemory();
  CheckTextLoad(AFileName, static_cast<uint64_t>(qMax<qint64>(QFileInfo(AFileName).size(), 0)), Available);
  QByteArray Bytes = iw::ReadRegularFile(
      AFileName,
      static_cast<qint64>(qMin<uint64_t>(LargestTextFile(Available), std::numeric_limits<qint64>::max())));
  TTextLoadBudget Budget(AFileName, static_cast<uint64_t>(Bytes.size()), Available);
  LoadBytes(std::move(Bytes), true, &Budget);
}

void TFMXMemoStrings::LoadFromStream(QIODevice& AStream) {
  LoadBytes(AStream.readAll(), false, nullptr);
}

void TFMXMemoStrings::SetEncoding(const iw::TTextFormat& AFormat) {
  if (AFormat == FEncoding) return;
  FEncoding = AFormat;
  DropLoaded();
}

void TFMXMemoStrings::DropLoaded() {
  FLoaded = QByteArray();
  FHasLoaded = false;
}

QString TFMXMemoStrings::SavedForm(const QString& ALine) { return memo::TrimRightControl(ALine); }

void TFMXMemoStrings::ReadSavedLine(int AIndex, QString& ATo) const {
  ReadLine(AIndex, ATo);
  if (!FHasLoaded) ATo = SavedForm(ATo);
}

void TFMXMemoStrings::TrimAllLines() {
  QString Line;
  std::vector<TTrimUndo::TTrimmed> Trims;
  for (int I = 0; I < Count(); ++I) {
    TCompactLine& Rec = FLines[I].Text;
    Rec.ReadInto(Line);
    const QString Trimmed = SavedForm(Line);
    if (Trimmed.size() == Line.size()) continue;
    if (Memo) Trims.push_back({I, Line.mid(Trimmed.size())});
    const bool WasBorrowed = Rec.IsBorrowed();
    CountLength(Rec, -1);
    Rec = TCompactLine(Trimmed);
    CountLength(Rec, 1);
    if (WasBorrowed) DropBorrowed(1, OwnedCost(Line.size()));
    LinesTouched(I, I + 1);
    if (Memo) Memo->LineShortened(I, Rec.size(), static_cast<int>(Line.size()));
    Changed();
  }
  // In the history when there is one, so that undo and redo replay every
  // step on the text it was made on.
  if (Memo && !Trims.empty() && Memo->CanUndo())
    Memo->AddUndoStep(std::make_unique<TTrimUndo>(Memo->CurX(), Memo->CurY(), std::move(Trims)));
}

QByteArray TFMXMemoStrings::EncodedText(const iw::TTextFormat& AFormat, bool ASavedForm) const {
  const std::u16string_view Break = iw::LineBreakText(AFormat.LineBreak);
  size_t Size = 0;
  for (int I = 0; I < Count(); ++I) Size += FLines[I].Text.size() + Break.size();
  std::u16string Text;
  Text.reserve(Size);
  QString Line;
  for (int I = 0; I < Count(); ++I) {
    FLines[I].Text.ReadInto(Line);
    if (ASavedForm) Line = SavedForm(Line);
    Text.append(reinterpret_cast<const char16_t*>(Line.utf16()), Line.size());
    if (I + 1 < Count() || AFormat.FinalLineBreak) Text += Break;
  }
  const std::string Bytes = iw::EncodeText(Text, AFormat);
  return QByteArray(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
}

void TFMXMemoStrings::WriteFile(const QString& AFileName, const QByteArray& ABytes) {
  FLastSave = iw::ReplaceFileBytes(QFile::encodeName(AFileName).toStdString(),
                                   std::string_view(ABytes.constData(), static_cast<size_t>(ABytes.size())));
}

void TFMXMemoStrings::SaveToFile(const QString& AFileName) {
  SaveToFile(AFileName, FEncoding);
  if (Memo) Memo->UpdateMemo();
}

// An unedited store writes the bytes it was loaded from: whatever the load made
// of them (an encoding guessed wrong, tabs expanded, blanks at line ends, mixed
// line breaks), the file comes back as it was.
// The file gets the trimmed lines first, and the buffer is trimmed only once the
// write went through: a save that fails (a character the encoding cannot store,
// a write the system refuses) leaves the lines and their history as they were,
// and the other panes of the document, which take the trim only from a save
// that succeeded, hold the same text.
void TFMXMemoStrings::SaveToFile(const QString& AFileName, const iw::TTextFormat& AFormat) {
  if (FHasLoaded && AFormat == FEncoding) {
    WriteFile(AFileName, FLoaded);
    return;
  }
  WriteFile(AFileName, EncodedText(AFormat, true));
  BeginUpdate();  // one change notification for the whole trim
  TrimAllLines();
  EndUpdate();
}

void TFMXMemoStrings::SaveToStream(QIODevice& AStream) {
  const QByteArray Bytes = EncodedText(FEncoding, false);
  if (AStream.write(Bytes) != Bytes.size())
    throw iw::EFileError("Cannot write stream: " + AStream.errorString().toStdString());
  if (Memo) Memo->UpdateMemo();
}
