// The completion list without a widget: the entries it shows, the selected
// one, the refresh filter, and the text and range an entry replaces.
//
// Entries are shown as given: "Integer foo", "TList.Format",
// "Format(const S: string)", or name^detail^kind with "~" for the blanks of
// the detail. What is compared with the typed token and what is inserted is
// the entry's head (the text before its first "(", ":", ";" or "^") with a
// leading type word ("Integer ") and qualifier ("TList.") taken off; blanks
// and full stops inside a parameter list, a type or a detail never count.
#pragma once

#include <QString>
#include <QStringList>

enum class TCompletionMove { cmUp, cmDown, cmPageUp, cmPageDown, cmHome, cmEnd };

class TCompletionList {
 public:
  const QStringList& Items() const { return FItems; }
  int Count() const { return static_cast<int>(FItems.size()); }
  // -1 when nothing is selected.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int AValue);
  QString Selected() const { return FItemIndex >= 0 ? FItems[FItemIndex] : QString(); }

  void Clear();
  // The opening copy: every candidate as it is, in order; the first selected.
  void Assign(const QStringList& ACandidates);
  // The refresh: the candidates that match AToken (upper-cased; empty keeps
  // all), each text once (letters a to z compared ignoring case); the first
  // kept entry is selected.
  void Filter(const QString& AToken, const QStringList& ACandidates, bool AFromFirstChar);
  // Up/Down step one entry, Page Up/Down APageRows entries, Home/End to the ends.
  void Move(TCompletionMove AMove, int APageRows);

  // The entry as the token is compared with it: upper-cased, the type word
  // and qualifier of its head removed.
  static QString MatchText(const QString& AEntry);
  // A styler completion word is offered for AToken (upper-cased; empty: every word).
  static bool WordMatches(const QString& AWord, const QString& AToken);
  // The text an unchanged entry inserts: its name, with "()" when it has a
  // parameter list and AAutoParenthesis is set (AStepBack then says the caret
  // goes back between the brackets).
  static QString InsertText(const QString& AEntry, bool AAutoParenthesis, bool& AStepBack);
  // The word around column AX of ALine that an entry replaces: from just after
  // the nearest blank or bracket before AX (0 when none) to the first one at
  // or after AX (the line's end when none).
  static void WordRange(const QString& ALine, int AX, int& AFrom, int& ATo);

 private:
  QStringList FItems;
  int FItemIndex = -1;
};
