// The completion list model.
#include "editor/CompletionList.h"

#include <QtGlobal>
#include <bit>
#include <vector>

namespace {

// The end of an entry's head: its first "(", ":", ";" or "^", else its length.
qsizetype HeadEnd(QStringView AEntry) {
  for (qsizetype I = 0; I < AEntry.size(); ++I) {
    const QChar C = AEntry[I];
    if (C == u'(' || C == u':' || C == u';' || C == u'^') return I;
  }
  return AEntry.size();
}

// Removes everything up to and including the first AChar of the head.
QString DropThrough(const QString& AEntry, QChar AChar) {
  const qsizetype P = AEntry.indexOf(AChar);
  if (P < 0 || P >= HeadEnd(AEntry)) return AEntry;
  return AEntry.mid(P + 1);
}

char16_t FoldAscii(char16_t C) {
  return C >= u'a' && C <= u'z' ? char16_t(C - 32) : C;
}

bool IsAscii(QStringView AText) {
  for (QChar C : AText)
    if (C.unicode() >= 128) return false;
  return true;
}

// AText, ASCII letters upper-cased, holds AToken at AAt.
bool AsciiUpperAt(QStringView AText, qsizetype AAt, QStringView AToken) {
  if (AAt + AToken.size() > AText.size()) return false;
  for (qsizetype I = 0; I < AToken.size(); ++I)
    if (FoldAscii(AText[AAt + I].unicode()) != AToken[I].unicode()) return false;
  return true;
}

// The refresh's test of one candidate, as MatchText and startsWith/contains
// would answer it, without copies: the blank and the full stop MatchText cuts
// at are looked for in the head only, and where the compared characters are
// ASCII, upper-casing them is the ASCII rule (a later character never changes
// an earlier one's upper case).
bool EntryMatches(const QString& AEntry, const QString& AToken, bool AFromFirstChar) {
  const QStringView Entry(AEntry);
  const qsizetype Head = HeadEnd(Entry);
  qsizetype Start = 0;
  for (const QChar Cut : {QChar(u' '), QChar(u'.')}) {
    const qsizetype P = Entry.first(Head).indexOf(Cut, Start);
    if (P >= 0) Start = P + 1;
  }
  const QStringView Text = Entry.sliced(Start);
  if (AFromFirstChar && IsAscii(Text.first(qMin(Text.size(), AToken.size())))) return AsciiUpperAt(Text, 0, AToken);
  if (!AFromFirstChar && IsAscii(Text)) {
    for (qsizetype I = 0; I + AToken.size() <= Text.size(); ++I)
      if (AsciiUpperAt(Text, I, AToken)) return true;
    return false;
  }
  const QString U = TCompletionList::MatchText(AEntry);
  return AFromFirstChar ? U.startsWith(AToken) : U.contains(AToken);
}

// Texts equal when the letters a to z are compared ignoring case. The hash
// reads the length, the first 24 and the last 8 characters.
struct TFoldHash {
  size_t operator()(QStringView AText) const noexcept {
    size_t H = 1469598103934665603ull ^ static_cast<size_t>(AText.size());
    const auto Mix = [&H](QStringView APart) {
      for (QChar C : APart) H = (H ^ FoldAscii(C.unicode())) * 1099511628211ull;
    };
    if (AText.size() <= 32) {
      Mix(AText);
    } else {
      Mix(AText.first(24));
      Mix(AText.last(8));
    }
    return H;
  }
};
struct TFoldEqual {
  bool operator()(QStringView A, QStringView B) const noexcept {
    if (A.size() != B.size()) return false;
    for (qsizetype I = 0; I < A.size(); ++I)
      if (FoldAscii(A[I].unicode()) != FoldAscii(B[I].unicode())) return false;
    return true;
  }
};

}  // namespace

void TCompletionList::SetItemIndex(int AValue) {
  FItemIndex = FItems.isEmpty() ? -1 : qBound(0, AValue, Count() - 1);
}

void TCompletionList::Choose(int AIndex) {
  SetItemIndex(AIndex);
  FChosen = FItemIndex >= 0;
}

void TCompletionList::Clear() {
  FItems.clear();
  FItemIndex = -1;
  FChosen = false;
}

void TCompletionList::Assign(const QStringList& ACandidates) {
  FItems = ACandidates;
  FChosen = false;
  SetItemIndex(0);
}

// Runs on every keystroke over every candidate. Duplicates are found through
// a set of the candidates' texts hashed and compared ignoring the case of a to
// z: with a linear search of the kept entries, 20,000 members listed twice
// took 67 s to filter (sanitizer build). ASCII entries are matched in place:
// 30,000 entries took 60 ms a keystroke with an upper-cased copy and a folded
// key of each (bench completion_popup, Release).
void TCompletionList::Filter(const QString& AToken, const QStringList& ACandidates, bool AFromFirstChar) {
  Clear();
  // The kept candidates by their index, in an open-addressed table at most
  // half full: no allocation per entry.
  const size_t Mask = std::bit_ceil(2 * static_cast<size_t>(ACandidates.size()) + 2) - 1;
  std::vector<int> Seen(Mask + 1, -1);
  const TFoldHash Hash;
  const TFoldEqual Equal;
  FItems.reserve(ACandidates.size());
  for (int I = 0; I < ACandidates.size(); ++I) {
    const QString& C = ACandidates[I];
    if (!AToken.isEmpty() && !EntryMatches(C, AToken, AFromFirstChar)) continue;
    size_t Slot = Hash(C) & Mask;
    bool Repeated = false;
    for (; Seen[Slot] >= 0 && !Repeated; Slot = (Slot + 1) & Mask) Repeated = Equal(ACandidates[Seen[Slot]], C);
    if (Repeated) continue;
    Seen[Slot] = I;
    FItems << C;
  }
  FItems.squeeze();
  SetItemIndex(0);
}

void TCompletionList::Move(TCompletionMove AMove, int APageRows) {
  if (FItems.isEmpty()) return;
  FChosen = true;
  const int Page = qMax(APageRows, 1);
  const int From = qMax(FItemIndex, 0);
  switch (AMove) {
    case TCompletionMove::cmUp:
      SetItemIndex(FItemIndex < 0 ? 0 : From - 1);
      break;
    case TCompletionMove::cmDown:
      SetItemIndex(FItemIndex < 0 ? 0 : From + 1);
      break;
    case TCompletionMove::cmPageUp:
      SetItemIndex(From - Page);
      break;
    case TCompletionMove::cmPageDown:
      SetItemIndex(From + Page);
      break;
    case TCompletionMove::cmHome:
      SetItemIndex(0);
      break;
    case TCompletionMove::cmEnd:
      SetItemIndex(Count() - 1);
      break;
  }
}

QString TCompletionList::MatchText(const QString& AEntry) {
  return DropThrough(DropThrough(AEntry.toUpper(), u' '), u'.');
}

bool TCompletionList::WordMatches(const QString& AWord, const QString& AToken) {
  return AToken.isEmpty() || DropThrough(AWord.toUpper(), u' ').startsWith(AToken);
}

QString TCompletionList::InsertText(const QString& AEntry, bool AAutoParenthesis, bool& AStepBack) {
  const QString Entry = DropThrough(AEntry, u' ');
  qsizetype N = 0;
  while (N < Entry.size() && Entry[N] != u'(' && Entry[N] != u';' && Entry[N] != u' ' && Entry[N] != u':' &&
         Entry[N] != u'^')
    ++N;
  const QString Name = Entry.left(N);
  AStepBack = AAutoParenthesis && Entry.contains(u'(');
  return AStepBack ? Name + QStringLiteral("()") : Name;
}

bool TCompletionList::IsNameChar(QChar AChar) {
  return AChar.isLetterOrNumber() || AChar == u'_';
}

void TCompletionList::NameRange(const QString& ALine, int AX, bool ADotted, int& AFrom, int& ATo) {
  ATo = qMax(AX, 0);
  AFrom = ATo;
  if (AX > ALine.size()) return;
  while (AFrom > 0 && (IsNameChar(ALine[AFrom - 1]) || (ADotted && ALine[AFrom - 1] == u'.'))) --AFrom;
  // A dotted name starts with a name, not with the full stop of «(.Foo».
  while (ADotted && AFrom < ATo && ALine[AFrom] == u'.') ++AFrom;
}

bool TCompletionList::ContinuesTyped(const QString& AInserted, const QString& ATyped) {
  qsizetype End = AInserted.indexOf(u'(');
  if (End < 0) End = AInserted.size();
  const QString Name = AInserted.left(End);
  return Name.mid(Name.lastIndexOf(u'.') + 1).startsWith(ATyped, Qt::CaseInsensitive);
}
