// Comment delimiters at a position of a piece of text, as the highlighter sees
// them: a comment opens where one of the styler's openers starts, and ends only
// at the closer of its own kind, so "(* a { b } c *)" is one comment and so is
// "{ a (* b *) c }".
#pragma once

#include "CustomStyler.h"
#include "ScanTables.h"

#include <QStringView>

class TCommentScanner {
 public:
  // The comment opener starting at APos: the longest one when several do, an
  // element style's before the styler's own pair of the same length.
  static bool OpensAt(const TScanTables& ATables, QStringView APiece, int APos, TCommentDelimiter& AFound);
  // Where the closer of comment kind AKind (a KindIndex; -1: any kind, the
  // first found) occurs first from APos on, or -1.
  static int FindClose(const TScanTables& ATables, QStringView APiece, int APos, int AKind,
                       TCommentDelimiter& AFound);
};
