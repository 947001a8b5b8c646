// The editor's syntax highlighter without any widget: line-start states with
// their cache, and the runs of one line with their colours.
//
// States at line starts are cached in the line store every 20 lines (and at
// every line asked for). Caches at or below the watermark, the first line an
// edit touched since they were computed, are not trusted: an edit only lowers
// the watermark, and the states below are recomputed lazily when a row there
// is painted. Scrolling never drops states. The painter asks for the top row's
// state and carries it from row to row through HighlightLine.
//
// One state machine decides where comments and strings begin and end, for the
// line-start walk and for the runs alike: a comment ends only at the closer of
// its own kind (kept in the state, cached with it), a line comment at the line
// end; so colours do not depend on where painting starts.
//
// Long lines: a line is cut into chunks of LongLineChunk columns. The state at
// the start of a chunk other than the first is the state reached by walking
// the chunk before it from the line's start state, so no column looks back
// further than two chunks (a comment or string opened earlier in the same line
// and still open two chunks on is not seen): styling the visible columns of a line, or its end state,
// costs O(LongLineChunk + visible columns) whatever the line's length. Lines
// up to one chunk are walked whole.
#pragma once

#include "CharStyle.h"
#include "CustomStyler.h"
#include "HighlightState.h"
#include "ScanTables.h"
#include "UrlTokens.h"

#include <QPointer>
#include <QString>
#include <QStringView>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

// What the highlighter reads from the editor's line store.
class IHighlightLines {
 public:
  virtual ~IHighlightLines() = default;
  virtual int LineCount() const = 0;
  // The text of a line (0 <= ALine < LineCount); valid until the next LineText call or
  // a change of the store, whichever comes first.
  virtual QStringView LineText(int ALine) const = 0;
  // The state cached at the start of a line; false when none.
  virtual bool GetCachedStyle(int ALine, TStyle& AState) const = 0;
  // Caches a state at the start of a line (ignored at or beyond LineCount), without repainting.
  virtual void SetCachedStyle(int ALine, const TStyle& AState) = 0;
  // The control's URL test (virtual there too).
  virtual bool IsURL(QStringView AToken) const { return ::IsURL(AToken); }
  // Length of a line, and ALength characters of it from AFrom (inside the line),
  // valid like LineText's result. A store override reads no more than asked.
  virtual int LineLength(int ALine) const { return static_cast<int>(LineText(ALine).size()); }
  virtual QStringView LineSlice(int ALine, int AFrom, int ALength) const {
    return LineText(ALine).sliced(AFrom, ALength);
  }
};

// Work done by the highlighter, in columns (characters), since the last reset.
struct THighlightCounters {
  qint64 Walked = 0;  // columns walked for their state only
  qint64 Styled = 0;  // columns turned into runs (keywords, symbols, numbers looked at)
};

// The control's settings the highlighter reads.
struct THighlightOptions {
  bool UseStyler = true;
  bool UrlAware = true;
  bool CaseSensitive = false;  // keyword matching
  QString UrlDelimiters = DefaultUrlDelimiters;
  QString HighlightText;       // occurrences (case-sensitive) take the styler's highlight style
  TAlphaColor FontColor = TAlphaColors::Black;  // the control's text colour
  TAlphaColor BkgColor = TAlphaColors::White;   // the control's background colour

  bool operator==(const THighlightOptions&) const = default;
};

struct TRunColors {
  TAlphaColor TextColor = 0;
  TAlphaColor BkColor = 0;  // 0: no background of its own
  TFontStyles Style = 0;
  bool operator==(const TRunColors&) const = default;
};

// Consecutive characters of one line drawn in one state.
struct THighlightRun {
  int Start = 0;   // 0-based column
  int Length = 0;
  TStyle State;
  TRunColors Colors;
};

class TMemoHighlighter {
 public:
  static constexpr int CheckpointInterval = 20;
  static constexpr int LongLineChunk = 65536;
  // Comment kind of a line comment (it ends with its line).
  static constexpr int LineCommentKind = 254;
  // Columns before the first visible one that are styled rather than walked,
  // so that a word crossing the left edge is recognised.
  static constexpr int StyleLookBack = 256;
  // Where styling starts inside a line (after the walk-ahead, at a chunk
  // boundary), it moves back to the nearest token boundary at most this far;
  // without one, the start is taken as the tail of a plain word.
  static constexpr int TokenLookBack = 64;

  explicit TMemoHighlighter(IHighlightLines* ALines = nullptr);

  void SetLines(IHighlightLines* ALines);
  // Setting a styler (or none) drops every cached state.
  void SetStyler(TQorFMXMemoCustomStyler* AStyler);
  TQorFMXMemoCustomStyler* Styler() const { return FStyler.data(); }
  const THighlightOptions& Options() const { return FOptions; }
  // Drops the cached states when an option that changes line-start states changed.
  void SetOptions(const THighlightOptions& AOptions);

  // Text changed from AFirstLine on (lines inserted or removed there count too):
  // cached states from that line down are no longer trusted.
  void LinesChanged(int AFirstLine);
  // No cached state is trusted any more (styler or text replaced).
  void Invalidate() { LinesChanged(0); }
  // First line whose cached state is not trusted.
  int Watermark() const { return FWatermark; }

  // The state at the start of ALine, from the nearest trusted cached state
  // above it; caches it at ALine and every 20th line on the way. The cleared
  // state without a styler, with UseStyler off or with no lines.
  TStyle GetLineStartState(int ALine);

  // The runs of one line, starting in AState and leaving AState at the state
  // the next line starts in. Runs ending at or before AFirstCol or starting at
  // or after AEndCol are left out (the line is still walked for its state).
  void HighlightLine(QStringView ALine, TStyle& AState, std::vector<THighlightRun>& ARuns, int AFirstCol = 0,
                     int AEndCol = INT_MAX);
  void HighlightLine(int ALine, TStyle& AState, std::vector<THighlightRun>& ARuns, int AFirstCol = 0,
                     int AEndCol = INT_MAX);

  // Colours of a run in a state (before row overrides such as the active line).
  TRunColors RunColors(const TStyle& AState) const;
  // The symbol characters of the styler (FTempdelimiters).
  const QString& TempDelimiters();

  const THighlightCounters& Counters() const { return FCounters; }
  void ResetCounters() { FCounters = {}; }

 private:
  struct TLineContext;
  using TSliceReader = std::function<QStringView(int AFrom, int ALength)>;

  const TScanTables& Tables();
  bool StylerActive() const { return FStyler && FOptions.UseStyler; }
  void SplitTokens(QStringView AText, std::vector<TTextSpan>& ATokens) const;
  bool IsUrlToken(QStringView AToken) const;
  // The state walk: over a piece from APos until at least AStop (a delimiter
  // or escape may carry it past); answers where it stopped.
  int WalkPiece(QStringView APiece, int APos, int AStop, TStyle& AState);
  // Opens a comment, a line comment or a string when one starts at APos (the
  // walk and the painting both decide so): sets AState and returns the units of
  // the opener, 0 when none starts there.
  int OpenStateAt(QStringView APiece, int APos, TStyle& AState) const;
  // Over a whole text (a line or a chunk of one), URL tokens left alone.
  void WalkText(QStringView AText, TStyle& AState);
  static void EndLine(TStyle& AState);
  // The state at the end of a line of ALength characters read through ARead
  // (the line-start state of the next line).
  void AdvanceLine(int ALength, const TSliceReader& ARead, TStyle& AState);
  // The state at the start of chunk AChunk (> 0) of a long line: the chunk
  // before it walked from the line's start state.
  // AEnd (a column of the chunk before, or -1 for the chunk's start): the
  // state there instead.
  TStyle ChunkStartState(int AChunk, const TSliceReader& ARead, int ALength, const TStyle& ALineStart,
                         int AEnd = -1);
  // Whether a word starts right after ACh, whatever came before it: a symbol
  // that neither begins a comment or string nor belongs in a number.
  bool IsTokenBoundary(char16_t ACh) const;
  // Whether ACh may belong in a number (a digit, hexadecimal digit, prefix or point).
  bool IsNumberChar(char16_t ACh) const;
  // The last position at or before AFrom that starts a word after a token
  // boundary, or the text's start when AStartIsBoundary: looked for
  // TokenLookBack characters back, further only across characters that may
  // belong in a number (a long number is coloured from its start). -1 for none.
  int TokenStart(QStringView AText, int AFrom, bool AStartIsBoundary) const;
  // Runs of the visible columns of a text whose first column is ABase.
  // AContinuesWord: the text starts in the middle of a word of the line.
  void HighlightText(QStringView AText, int ABase, TStyle& AState, std::vector<THighlightRun>& ARuns,
                     int AFirstCol, int AEndCol, bool AToEnd, bool AContinuesWord = false);
  void HighlightLineAt(int ALength, const TSliceReader& ARead, TStyle& AState, std::vector<THighlightRun>& ARuns,
                       int AFirstCol, int AEndCol);
  // Painter walk of a piece from APos until at least AStop; answers where it stopped.
  // AContinuesWord: APos is inside a word, so no keyword or number starts there.
  int HighlightPiece(TLineContext& ACtx, int AStart, int AEnd, int APos, int AStop, bool AIsUrl,
                     bool AContinuesWord = false);
  int NumberLength(QStringView APiece, int APos) const;

  IHighlightLines* FLines;
  QPointer<TQorFMXMemoCustomStyler> FStyler;
  THighlightOptions FOptions;
  int FWatermark = 0;

  // Tables of the styler as of FTablesRevision; rebuilt when it changes.
  TScanTables FTables;
  const void* FTablesStyler = nullptr;
  uint64_t FTablesRevision = 0;
  bool FTablesValid = false;
  bool FTablesCase = false;
  THighlightCounters FCounters;
};
