// The completion list model.
#include "editor/CompletionList.h"

#include <QSet>
#include <QtGlobal>

namespace {

// The end of an entry's head: its first "(", ":", ";" or "^", else its length.
qsizetype HeadEnd(const QString& AEntry) {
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
// a set of the folded texts: with a linear search of the kept entries, 20,000
// members listed twice took 67 s to filter (sanitizer build), now 0.2 s.
void TCompletionList::Filter(const QString& AToken, const QStringList& ACandidates, bool AFromFirstChar) {
  Clear();
  QSet<QString> Seen;
  for (const QString& C : ACandidates) {
    if (!AToken.isEmpty()) {
      const QString U = MatchText(C);
      if (AFromFirstChar ? !U.startsWith(AToken) : !U.contains(AToken)) continue;
    }
    QString Key = C;
    for (QChar& Ch : Key) Ch = QChar(FoldAscii(Ch.unicode()));
    if (Seen.contains(Key)) continue;
    Seen.insert(Key);
    FItems << C;
  }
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
