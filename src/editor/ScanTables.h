// What the highlighter needs from a styler, gathered once per styler change
// into tables it can test characters against quickly.
#pragma once

#include "CustomStyler.h"

#include <QSet>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

struct TScanTables {
  struct TCommentPair {
    int Index = 0;  // element-style index (the comment's kind)
    QString Left;
    QString Right;
    int ColorIndex = -1;
  };
  struct TBracket {
    int Index = 0;
    char16_t Start = 0;
    char16_t End = 0;
  };
  struct TKeywordList {
    int Index = 0;
    QSet<QString> Words;  // upper-cased unless matching is case-sensitive
  };

  // Builds the tables of AStyler (an empty, inactive set for nullptr).
  static TScanTables Build(const TQorFMXMemoCustomStyler* AStyler, bool ACaseSensitive);

  bool Active = false;  // a styler is set
  bool CaseSensitive = false;
  bool HasMultiLineComment = false;
  QString LineComment;
  QString MultiCommentLeft;
  QString MultiCommentRight;
  std::vector<TCommentPair> Comments;  // stComment styles, in order
  std::vector<TBracket> Brackets;      // stBracket styles with both characters set, in order
  std::vector<TKeywordList> Keywords;  // stKeyword styles, in order
  int MaxKeywordLength = 0;
  QString FTempdelimiters;   // Symbols of all stSymbol styles, in order
  char16_t Literal = 0;      // string escape inside strings (first of Literal), 0 = none
  bool CustomDraw = false;
  // Number runs: start characters, digits and the hexadecimal prefix (upper case).
  QString FtmpNoStart;
  QString FtmpNo;
  QString FtmpNoHex;

  bool IsTempDelimiter(char16_t ACh) const {
    return ACh < 128 ? FAsciiDelimiter[ACh] : FTempdelimiters.contains(QChar(ACh));
  }
  // Whether a line-start state can change at ACh: it begins a comment
  // delimiter, a line comment, a bracket or the string escape.
  bool IsStateChar(char16_t ACh) const {
    return ACh < 128 ? FAsciiStateChar[ACh] : FWideStateChars.contains(QChar(ACh));
  }
  // Index of the first stSymbol style holding ACh, or -1.
  int SymbolIndex(char16_t ACh) const;
  // Index of the first keyword list holding AWord, or -1.
  int KeywordIndex(QStringView AWord) const;

 private:
  struct TSymbolSet {
    int Index;
    QString Symbols;
  };
  std::vector<TSymbolSet> FSymbols;
  std::array<bool, 128> FAsciiDelimiter{};
  std::array<int16_t, 128> FAsciiSymbolIndex{};
  std::array<bool, 128> FAsciiStateChar{};
  QString FWideStateChars;

  void AddStateChar(QChar ACh);
};
