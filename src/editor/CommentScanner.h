// Comment-delimiter tests at every position of one piece of text, in linear time.
//
// The styler's FindCommentStart/FindCommentEnd search the whole remaining text,
// and the highlighter asks them at every character, which made a long line
// quadratic. A delimiter occurs somewhere in the rest from position p exactly
// when its last occurrence in the piece starts at p or later; with the last
// occurrences found once per piece, each test costs a few comparisons and
// gives the same answers.
#pragma once

#include "CustomStyler.h"
#include "ScanTables.h"

#include <QStringView>
#include <QVarLengthArray>

class TCommentScanner {
 public:
  TCommentScanner(const TScanTables& ATables, QStringView APiece);

  // FindCommentStart on the rest from APos answers 1 (its first position).
  bool StartsAt(int APos, TCommentDelimiter& AFound) const;
  // FindCommentEnd on the rest from APos answers 1.
  bool EndsAt(int APos, TCommentDelimiter& AFound) const;
  // The closing delimiter FindCommentEnd picks in the rest from APos: its
  // 0-based position in the piece, or -1.
  int FindEnd(int APos, TCommentDelimiter& AFound) const;

 private:
  static constexpr int Unknown = -2;
  // Start of the last occurrence of ADelimiter in the piece (-1 when none).
  int LastOf(const QString& ADelimiter, int& ACache) const;
  bool At(int APos, const QString& ADelimiter) const;
  // First closing delimiter, in the styler's order, that occurs in the rest.
  const QString* PickEnd(int APos, TCommentDelimiter& AFound) const;

  const TScanTables& FTables;
  QStringView FPiece;
  mutable int FOwnLeft = Unknown;
  mutable int FOwnRight = Unknown;
  mutable QVarLengthArray<int, 4> FLeft;
  mutable QVarLengthArray<int, 4> FRight;
};
