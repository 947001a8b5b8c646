// Scanning tables built from a styler.
#include "ScanTables.h"

TScanTables TScanTables::Build(const TQorFMXMemoCustomStyler* AStyler, bool ACaseSensitive) {
  TScanTables t;
  // -1 marks ASCII characters that belong to no symbol style. Value-initialising the array would
  // give 0, which is a valid style index.
  t.FAsciiSymbolIndex.fill(-1);
  t.CaseSensitive = ACaseSensitive;
  // For a null styler the tables stay inactive and every lookup finds nothing, but CaseSensitive
  // is still set.
  if (!AStyler) return t;
  t.Active = true;
  t.HasMultiLineComment = AStyler->HasMultiLineComment();
  t.LineComment = AStyler->LineComment();
  t.MultiCommentLeft = AStyler->MultiCommentLeft();
  t.MultiCommentRight = AStyler->MultiCommentRight();
  // Only the first character of Literal is used as the escape; an empty Literal leaves 0 (none).
  if (!AStyler->Literal().isEmpty()) t.Literal = AStyler->Literal()[0].unicode();
  t.CustomDraw = AStyler->CustomDraw();

  const TElementStyles& styles = AStyler->AllStyles();
  for (int i = 0; i < styles.Count(); ++i) {
    const TElementStyle* item = styles.GetItem(i);
    switch (item->StyleType()) {
      case stComment:
        t.Comments.push_back({i, item->CommentLeft(), item->CommentRight(), AStyler->CommentColorIndex(i)});
        break;
      case stBracket:
        // Brackets missing either character are skipped entirely, and their characters are never
        // added as state characters.
        if (!item->BracketStart().isNull() && !item->BracketEnd().isNull())
          t.Brackets.push_back({i, item->BracketStart().unicode(), item->BracketEnd().unicode()});
        break;
      case stSymbol:
        t.FSymbols.push_back({i, item->Symbols()});
        t.FTempdelimiters += item->Symbols();
        for (QChar ch : item->Symbols()) {
          if (ch.unicode() >= 128) continue;
          t.FAsciiDelimiter[ch.unicode()] = true;
          // When several symbol styles hold one character, the earliest style wins. SymbolIndex's
          // linear search over FSymbols gives the same result for non-ASCII characters.
          if (t.FAsciiSymbolIndex[ch.unicode()] < 0) t.FAsciiSymbolIndex[ch.unicode()] = static_cast<int16_t>(i);
        }
        break;
      case stKeyword: {
        TKeywordList list{i, {}};
        for (const QString& word : item->KeyWords()) {
          // Words are stored upper-cased for case-insensitive matching. MaxKeywordLength lets
          // KeywordIndex reject longer words before building a key.
          list.Words.insert(ACaseSensitive ? word : word.toUpper());
          t.MaxKeywordLength = std::max(t.MaxKeywordLength, static_cast<int>(word.size()));
        }
        t.Keywords.push_back(std::move(list));
        break;
      }
    }
  }

  // Only the first character of each delimiter is registered; IsStateChar is just a quick
  // pre-test, and the full delimiter is matched elsewhere.
  for (const QString* text : {&t.LineComment, &t.MultiCommentLeft, &t.MultiCommentRight})
    if (!text->isEmpty()) t.AddStateChar((*text)[0]);
  for (const auto& pair : t.Comments) {
    if (!pair.Left.isEmpty()) t.AddStateChar(pair.Left[0]);
    if (!pair.Right.isEmpty()) t.AddStateChar(pair.Right[0]);
  }
  for (const auto& bracket : t.Brackets) {
    t.AddStateChar(QChar(bracket.Start));
    t.AddStateChar(QChar(bracket.End));
  }
  if (t.Literal != 0) t.AddStateChar(QChar(t.Literal));

  // Numbers start with a digit or the hexadecimal prefix and go on with digits.
  for (QChar ch : AStyler->NumericChars())
    if (ch.isDigit()) t.FtmpNo += ch;
  // Start characters are the digits plus the hex prefix's first character if it is not already
  // there. For example, digits "0123456789" and HexIdentifier "0x" give FtmpNoHex "0X", and
  // nothing is added because '0' is already present.
  t.FtmpNoStart = t.FtmpNo;
  t.FtmpNoHex = AStyler->HexIdentifier().toUpper();
  if (!t.FtmpNoHex.isEmpty() && !t.FtmpNoStart.contains(t.FtmpNoHex[0])) t.FtmpNoStart += t.FtmpNoHex[0];
  return t;
}

void TScanTables::AddStateChar(QChar ACh) {
  // ASCII characters go into the fixed array; others are appended once to FWideStateChars, which
  // is searched linearly.
  if (ACh.unicode() < 128)
    FAsciiStateChar[ACh.unicode()] = true;
  else if (!FWideStateChars.contains(ACh))
    FWideStateChars += ACh;
}

int TScanTables::SymbolIndex(char16_t ACh) const {
  // ASCII characters come straight from the table filled by Build; others fall back to a search of
  // the symbol styles in order.
  if (ACh < 128) return FAsciiSymbolIndex[ACh];
  for (const auto& set : FSymbols)
    if (set.Symbols.contains(QChar(ACh))) return set.Index;
  return -1;
}

int TScanTables::KeywordIndex(QStringView AWord) const {
  // Rejects cheaply before copying: no lists, or a word longer than every stored keyword.
  if (Keywords.empty() || AWord.size() > MaxKeywordLength) return -1;
  // The key is upper-cased exactly when Build upper-cased the stored words, so both sides use the
  // same form.
  const QString key = CaseSensitive ? AWord.toString() : AWord.toString().toUpper();
  for (const auto& list : Keywords)
    if (list.Words.contains(key)) return list.Index;
  return -1;
}
