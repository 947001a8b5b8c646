// The editor control's line store.
#include "editor/FMXMemoStrings.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>

#include "editor/MemoCore.h"
#include "platform/QtPaths.h"

TFMXMemoStrings::TFMXMemoStrings(TMemoCore* AMemo) : Memo(AMemo) {}

TFMXMemoStrings::~TFMXMemoStrings() = default;

// ---- basic access -------------------------------------------------------------

void TFMXMemoStrings::CheckIndex(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError(AIndex);
}

const QString& TFMXMemoStrings::Strings(int AIndex) const {
  CheckIndex(AIndex);
  return FLines[AIndex].Text;
}

QString TFMXMemoStrings::Prepare(const QString& S) const {
  return Memo ? memo::ExpandTabs(S, Memo->TabSize()) : S;
}

void TFMXMemoStrings::CountLength(int ALength, int ADelta) {
  auto It = FLengthCount.try_emplace(ALength, 0).first;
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
  QString& Line = FLines[AIndex].Text;
  CountLength(static_cast<int>(Line.size()), -1);
  Line = Prepare(S);
  CountLength(static_cast<int>(Line.size()), 1);
  LinesTouched(AIndex);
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
    CountLength(static_cast<int>(ALines[I].size()), 1);
    Recs[I].Text = std::move(ALines[I]);
  }
  FLines.InsertMove(AIndex, std::make_move_iterator(Recs.begin()),
                    std::make_move_iterator(Recs.end()));
  LinesTouched(AIndex);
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
  for (int I = 0; I < Count(); ++I) R.append(FLines[I].Text);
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
  for (int I = AIndex; I < AIndex + ACount; ++I) {
    CountLength(static_cast<int>(FLines[I].Text.size()), -1);
    if (FLines[I].Prop) --FPropCount;
  }
  FLines.Erase(AIndex, ACount);
  LinesTouched(AIndex);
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
  FLengthCount.clear();
  FPropCount = 0;
  LinesTouched(0);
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
  for (int I = 0; I < Count(); ++I) {
    R.append(FLines[I].Text);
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

template <typename TChar>
iw::TLineBreak FirstLineBreak(const TChar* AText, size_t ASize) {
  for (size_t I = 0; I < ASize; ++I) {
    if (AText[I] == TChar('\n')) return iw::TLineBreak::LF;
    if (AText[I] == TChar('\r'))
      return I + 1 < ASize && AText[I + 1] == TChar('\n') ? iw::TLineBreak::CRLF : iw::TLineBreak::CR;
  }
  return iw::TLineBreak::LF;
}

}  // namespace

std::vector<TFMXMemoStrings::TLineRec> TFMXMemoStrings::ReadLines(QByteArray&& ABytes,
                                                                  iw::TTextFormat& AFormat) const {
  std::vector<TLineRec> Recs;
  const std::string_view All(ABytes.constData(), static_cast<size_t>(ABytes.size()));
  const bool Bom = All.starts_with("\xEF\xBB\xBF");
  const std::string_view Body = Bom ? All.substr(3) : All;
  if (iw::IsValidUtf8(Body)) {
    // Valid UTF-8 (the usual case) is cut into lines straight from the bytes,
    // each decoded on its own: no whole-text UTF-16 copy. Same result as
    // DecodeText; a 42 MB load went from 300 to 205 ms and its peak from 260 to
    // 213 MB (editor_bench).
    AFormat = {iw::TTextEncoding::Utf8, Bom, FirstLineBreak(Body.data(), Body.size()),
               !Body.empty() && (Body.back() == '\r' || Body.back() == '\n')};
    CutLines(Body.data(), Body.size(), [&](size_t AStart, size_t AEnd) {
      TLineRec Rec;
      Rec.Text = Prepare(QString::fromUtf8(Body.data() + AStart, static_cast<qsizetype>(AEnd - AStart)));
      Recs.push_back(std::move(Rec));
    });
    return Recs;
  }
  iw::TDecodedText Decoded = iw::DecodeText(All);
  AFormat = Decoded.Format;
  // The file's bytes are not needed once decoded: freed before the lines are made.
  ABytes = QByteArray();
  const std::u16string& Text = Decoded.Text;
  CutLines(Text.data(), Text.size(), [&](size_t AStart, size_t AEnd) {
    TLineRec Rec;
    Rec.Text = Prepare(iw::FromU16(std::u16string_view(Text).substr(AStart, AEnd - AStart)));
    Recs.push_back(std::move(Rec));
  });
  return Recs;
}

void TFMXMemoStrings::TakeLoadedLines(std::vector<TLineRec>&& ALines, const iw::TTextFormat& AFormat,
                                      bool AFromFile) {
  if (Memo) Memo->BeginLoad();
  BeginUpdate();
  FLines.Clear();
  FLengthCount.clear();
  FPropCount = 0;
  for (const TLineRec& Rec : ALines) CountLength(static_cast<int>(Rec.Text.size()), 1);
  FLines.Assign(std::move(ALines));
  FEncoding = AFormat;
  LinesTouched(0);
  FChangePending = false;  // the control refreshes once at the end of the load
  EndUpdate();
  if (Memo) Memo->EndLoad(AFromFile);
  else Changed();
}

void TFMXMemoStrings::LoadFromFile(const QString& AFileName) {
  QFile File(AFileName);
  if (!File.open(QIODevice::ReadOnly))
    throw iw::EFileError("Cannot open file \"" + AFileName.toStdString() + "\": " +
                         File.errorString().toStdString());
  QByteArray Bytes = File.readAll();
  if (File.error() != QFileDevice::NoError)
    throw iw::EFileError("Cannot read file \"" + AFileName.toStdString() + "\": " +
                         File.errorString().toStdString());
  iw::TTextFormat Format;
  std::vector<TLineRec> Recs = ReadLines(std::move(Bytes), Format);
  TakeLoadedLines(std::move(Recs), Format, true);
}

void TFMXMemoStrings::LoadFromStream(QIODevice& AStream) {
  QByteArray Bytes = AStream.readAll();
  iw::TTextFormat Format;
  std::vector<TLineRec> Recs = ReadLines(std::move(Bytes), Format);
  TakeLoadedLines(std::move(Recs), Format, false);
}

void TFMXMemoStrings::TrimAllLines() {
  for (int I = 0; I < Count(); ++I) {
    QString& Line = FLines[I].Text;
    const QString Trimmed = memo::TrimRightControl(Line);
    if (Trimmed.size() == Line.size()) continue;
    CountLength(static_cast<int>(Line.size()), -1);
    Line = Trimmed;
    CountLength(static_cast<int>(Line.size()), 1);
    LinesTouched(I);
    Changed();
  }
}

QByteArray TFMXMemoStrings::EncodedText(const iw::TTextFormat& AFormat) const {
  const std::u16string_view Break = iw::LineBreakText(AFormat.LineBreak);
  size_t Size = 0;
  for (int I = 0; I < Count(); ++I) Size += FLines[I].Text.size() + Break.size();
  std::u16string Text;
  Text.reserve(Size);
  for (int I = 0; I < Count(); ++I) {
    const QString& Line = FLines[I].Text;
    Text.append(reinterpret_cast<const char16_t*>(Line.utf16()), Line.size());
    if (I + 1 < Count() || AFormat.FinalLineBreak) Text += Break;
  }
  const std::string Bytes = iw::EncodeText(Text, AFormat);
  return QByteArray(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
}

void TFMXMemoStrings::WriteFile(const QString& AFileName, const iw::TTextFormat& AFormat) const {
  const QByteArray Bytes = EncodedText(AFormat);
  QSaveFile File(AFileName);
  if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size() || !File.commit())
    throw iw::EFileError("Cannot write file \"" + AFileName.toStdString() + "\": " +
                         File.errorString().toStdString());
}

void TFMXMemoStrings::SaveToFile(const QString& AFileName) {
  BeginUpdate();
  TrimAllLines();
  EndUpdate();
  WriteFile(AFileName, FEncoding);
  if (Memo) Memo->UpdateMemo();
}

void TFMXMemoStrings::SaveToFile(const QString& AFileName, const iw::TTextFormat& AFormat) {
  TrimAllLines();
  WriteFile(AFileName, AFormat);
}

void TFMXMemoStrings::SaveToStream(QIODevice& AStream) {
  const QByteArray Bytes = EncodedText(FEncoding);
  if (AStream.write(Bytes) != Bytes.size())
    throw iw::EFileError("Cannot write stream: " + AStream.errorString().toStdString());
  if (Memo) Memo->UpdateMemo();
}
