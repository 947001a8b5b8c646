// The completion list without a widget: the entries it shows, the selected
// one, the refresh filter, and the text and range an entry replaces.
//
// Entries are shown as given: "Integer foo", "TList.Format",
// "Format(const S: string)", or name^detail^kind with "~" for the blanks of
// the detail. What is compared with the typed token and what is inserted is
// the entry's head (the text before its first "(", ":", ";" or "^") with a
// leading type word ("Integer ") and qualifier ("TList.") taken off; blanks
// and full stops inside a parameter list, a type or a detail never count.
//
// An entry replaces only the name typed left of the caret. The list may show
// entries that merely resemble the typed name; Enter takes the one the list
// selected by itself only when it goes on from the typed name.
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
  // A character that goes on with a name being typed: a letter, a digit or "_".
  static bool IsNameChar(QChar AChar);
  // The part of ALine an entry replaces when the caret stands at column AX:
  // the name typed left of the caret, from its first character to the caret.
  // With ADotted (an entry that brings its own qualifier) the dotted name
  // left of the caret. Never anything before it: no bracket, blank, operator
  // or receiver. A caret beyond the line's end replaces nothing.
  static void NameRange(const QString& ALine, int AX, bool ADotted, int& AFrom, int& ATo);
  // The name an entry inserts (AInserted, as InsertText gives it) goes on
  // from ATyped: its last dotted part starts with ATyped, letter case ignored.
  static bool ContinuesTyped(const QString& AInserted, const QString& ATyped);

  // The user picked the selected entry (a list key moved to it, or a click):
  // not the one the list selected by itself.
  bool Chosen() const { return FChosen; }
  void Choose(int AIndex);

 private:
  QStringList FItems;
  int FItemIndex = -1;
  bool FChosen = false;
};
