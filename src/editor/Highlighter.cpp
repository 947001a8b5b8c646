// Line-start states, their cache and the runs of a line.
#include "Highlighter.h"

#include "CommentScanner.h"

#include <algorithm>

namespace {

// Comment depth never goes below 0.
int DecrementToZero(int AValue) { return AValue > 0 ? AValue - 1 : 0; }

// An empty AWhat never matches, so an unset line-comment marker opens nothing, and a position at
// or past the end answers false before slicing. For example, text "a//b" at position 1 with AWhat
// "//" answers true.
bool StartsWithAt(QStringView AText, int APos, const QString& AWhat) {
  return !AWhat.isEmpty() && APos < AText.size() && AText.sliced(APos).startsWith(AWhat);
}

// Only the per-run flags are reset. Comment depth, the open string, its characters, the element
// index and ctype carry on to the next run and the next line.
void ClearRunFlags(TStyle& AState) {
  AState.isnumber = false;
  AState.iskeyWord = false;
  AState.isdelimiter = false;
  AState.isURL = false;
  AState.isHighlight = false;
}

}  // namespace

// One row being highlighted: the run accumulator, the highlight occurrences
// in view and the row's flags.
struct TMemoHighlighter::TLineContext {
  TLineContext(QStringView ALine, int ABase, TStyle& AState, std::vector<THighlightRun>& ARuns, int AFirstCol,
               int AEndCol, const TMemoHighlighter& AOwner)
      : Line(ALine), Base(ABase), State(AState), Runs(ARuns), FirstCol(AFirstCol), EndCol(AEndCol), Owner(AOwner) {}

  QStringView Line;  // the text walked; its column 0 is column Base of the line
  // Added to every position in Line to give a line column. A chunk text starting at column 65482
  // has Base 65482, so its position 54 is column 65536.
  int Base;
  TStyle& State;
  std::vector<THighlightRun>& Runs;
  // FirstCol and EndCol are the visible window in line columns, end excluded. Flush drops runs
  // lying wholly outside it.
  int FirstCol;
  int EndCol;
  const TMemoHighlighter& Owner;
  std::vector<std::pair<int, int>> Highlights;  // occurrences [start, end) in line columns, in order
  // Cursor into Highlights that only moves forward, so AddRun must be called with increasing
  // positions.
  size_t NextHighlight = 0;
  // The run being grown. Adjacent runs in the same state merge here and are handed over only when
  // a different run starts or at Flush.
  bool HasPending = false;
  THighlightRun Pending;

  // A run that only partly overlaps the window is kept whole, not cut. Colours are looked up once
  // per merged run. With FirstCol 10, a run at 5 of length 5 ends at 10 and is dropped.
  void Flush() {
    if (!HasPending) return;
    HasPending = false;
    if (Pending.Start + Pending.Length <= FirstCol || Pending.Start >= EndCol) return;
    Pending.Colors = Owner.RunColors(Pending.State);
    Runs.push_back(Pending);
  }
  void Append(int AStart, int ALength, const TStyle& AState) {
    // Merging needs contiguity and SameRun, so a difference in ctype alone does not split a run.
    // Pending {3, 2} followed by Append(5, 4) in the same state becomes {3, 6}.
    if (HasPending && Pending.Start + Pending.Length == AStart && Pending.State.SameRun(AState)) {
      Pending.Length += ALength;
    } else {
      Flush();
      Pending = {AStart, ALength, AState, {}};
      HasPending = true;
    }
  }
  // Hands the characters [AStart, AStart + ALength) of the walked text over
  // in the current state, split where highlight occurrences begin and end,
  // then clears the per-run flags.
  void AddRun(int AStart, int ALength) {
    // Empty or negative lengths add nothing.
    if (ALength <= 0) return;
    int from = Base + AStart;
    const int to = from + ALength;
    // Occurrences are only split out when the range overlaps the visible window. Otherwise the
    // whole range is appended at once, and Flush discards it later.
    if (to > FirstCol && from < EndCol) {
      while (from < to) {
        while (NextHighlight < Highlights.size() && Highlights[NextHighlight].second <= from) ++NextHighlight;
        // When no remaining occurrence starts inside the range, the rest is plain and is appended
        // below.
        if (NextHighlight == Highlights.size() || Highlights[NextHighlight].first >= to) break;
        const auto [hlFrom, hlTo] = Highlights[NextHighlight];
        if (hlFrom > from) {
          Append(from, hlFrom - from, State);
          from = hlFrom;
        }
        // The occurrence is cut to this run. For a run [10, 20) and an occurrence [15, 25), this
        // appends 10..15 plain and 15..20 highlighted. NextHighlight stays on the occurrence, so
        // the next AddRun colours 20..25.
        TStyle highlight = State;
        highlight.isHighlight = true;
        const int end = std::min(to, hlTo);
        Append(from, end - from, highlight);
        from = end;
      }
    }
    // Covers the part after the last occurrence, or the whole range when it lies outside the
    // window.
    if (from < to) Append(from, to - from, State);
    ClearRunFlags(State);
  }
};

// With no line store, GetLineStartState answers the cleared state and HighlightLine gives no runs.
// The watermark starts at 0, so no cached state is trusted.
TMemoHighlighter::TMemoHighlighter(IHighlightLines* ALines) : FLines(ALines) {}

// States cached by another store say nothing about this one, so none is trusted.
void TMemoHighlighter::SetLines(IHighlightLines* ALines) {
  FLines = ALines;
  Invalidate();
}

// Clearing FTablesValid makes the next Tables() call rebuild from the new styler.
void TMemoHighlighter::SetStyler(TQorFMXMemoCustomStyler* AStyler) {
  FStyler = AStyler;
  FTablesValid = false;
  Invalidate();
}

void TMemoHighlighter::SetOptions(const THighlightOptions& AOptions) {
  // Only these options change where comments and strings are seen. Highlight text and colours only
  // change runs. CaseSensitive is picked up by Tables() through FTablesCase.
  const bool statesChange = AOptions.UseStyler != FOptions.UseStyler || AOptions.UrlAware != FOptions.UrlAware ||
                            AOptions.UrlDelimiters != FOptions.UrlDelimiters;
  FOptions = AOptions;
  if (statesChange) Invalidate();
}

// The watermark only goes down; a negative line counts as 0. With a watermark of 500,
// LinesChanged(120) gives 120, and a later LinesChanged(300) leaves it at 120.
void TMemoHighlighter::LinesChanged(int AFirstLine) { FWatermark = std::min(FWatermark, std::max(0, AFirstLine)); }

const TScanTables& TMemoHighlighter::Tables() {
  const TQorFMXMemoCustomStyler* styler = FStyler.data();
  // The tables are keyed by the styler's address, its revision (0 without a styler) and case
  // sensitivity.
  const uint64_t revision = styler ? styler->Revision() : 0;
  if (FTablesValid && FTablesStyler == styler && FTablesRevision == revision &&
      FTablesCase == FOptions.CaseSensitive)
    return FTables;
  // A styler changed in place (or destroyed) invalidates what was computed with it.
  if (FTablesValid && (FTablesStyler != styler || FTablesRevision != revision)) Invalidate();
  FTables = TScanTables::Build(styler, FOptions.CaseSensitive);
  FTablesStyler = styler;
  FTablesRevision = revision;
  FTablesCase = FOptions.CaseSensitive;
  FTablesValid = true;
  return FTables;
}

// Goes through Tables(), so it may rebuild the tables and, after a styler change, drop trust in
// cached states.
const QString& TMemoHighlighter::TempDelimiters() { return Tables().FTempdelimiters; }

void TMemoHighlighter::SplitTokens(QStringView AText, std::vector<TTextSpan>& ATokens) const {
  // Reads FTables directly, so Tables() must have been called before; both public entry points do
  // so.
  SplitUrlTokens(AText, FOptions.UrlAware, FOptions.UrlDelimiters, FTables.Literal, ATokens);
}

bool TMemoHighlighter::IsUrlToken(QStringView AToken) const {
  // False whenever URL awareness is off. Otherwise the store's own test is used when there is a
  // store.
  return FOptions.UrlAware && (FLines ? FLines->IsURL(AToken) : IsURL(AToken));
}

// ---- Line-start states ------------------------------------------------------

TStyle TMemoHighlighter::GetLineStartState(int ALine) {
  // Called first because a styler change lowers the watermark inside Tables(), and the watermark
  // is read below.
  Tables();
  const TStyle cleared;
  if (!StylerActive() || !FLines) return cleared;
  const int count = FLines->LineCount();
  if (count == 0) return cleared;
  if (ALine <= 0) {
    FLines->SetCachedStyle(0, cleared);
    return cleared;
  }

  // Nearest trusted cached state at or above the line.
  int from = 0;
  TStyle state = cleared;
  for (int i = std::min({ALine, FWatermark - 1, count - 1}); i > 0; --i) {
    if (FLines->GetCachedStyle(i, state)) {
      from = i;
      break;
    }
  }
  if (from == 0) state = cleared;

  // An ALine past the end walks every line.
  const int last = std::min(ALine, count);
  TStyle cached;
  for (int i = from; i < last; ++i) {
    if (i > from) {
      // Checkpoints every 20 lines; untrusted states on the way are replaced too.
      bool store = i % CheckpointInterval == 0 ? (i >= FWatermark || !FLines->GetCachedStyle(i, cached))
                                               : (i >= FWatermark && FLines->GetCachedStyle(i, cached));
      if (store) FLines->SetCachedStyle(i, state);
    }
    // A line-start state has already passed through EndLine, so an empty line would leave it
    // unchanged and is skipped.
    const int length = FLines->LineLength(i);
    if (length > 0) {
      // Slices are read on demand, so a long line is not read whole.
      const TSliceReader read = [&](int AFrom, int ALength) { return FLines->LineSlice(i, AFrom, ALength); };
      AdvanceLine(length, read, state);
    }
  }
  // Every state stored below ALine + 1 is now freshly computed, which lets the watermark rise past
  // ALine.
  if (ALine < count) {
    FLines->SetCachedStyle(ALine, state);
    FWatermark = std::max(FWatermark, ALine + 1);
  } else {
    FWatermark = std::max(FWatermark, count);
  }
  return state;
}

// ---- The state walk ----------------------------------------------------------

// Outside comments and strings a line leaves nothing behind: the element index
// the last symbol or keyword took is not carried.
void TMemoHighlighter::EndLine(TStyle& AState) {
  // A line comment ends with its line; block comments and strings carry on.
  if (AState.isComment > 0 && AState.ctype == LineCommentKind) {
    AState.isComment = 0;
    AState.ctype = 0;
  }
  if (AState.isComment == 0 && !AState.isBracket) AState.index = -1;
}

// Block comment openers are tried first, then the line comment, then single-character string
// openers. An opener shared between them opens the earlier kind.
int TMemoHighlighter::OpenStateAt(QStringView APiece, int APos, TStyle& AState) const {
  const TScanTables& t = FTables;
  TCommentDelimiter found;
  if (TCommentScanner::OpensAt(t, APiece, APos, found)) {
    // Depth is set to 1, not increased, and ctype records the kind so that only that kind's closer
    // ends it.
    AState.isComment = 1;
    AState.ctype = found.KindIndex;
    AState.index = found.ColorIndex;
    return found.Len;
  }
  if (StartsWithAt(APiece, APos, t.LineComment)) {
    AState.isComment = 1;
    AState.ctype = LineCommentKind;
    AState.index = -1;
    return static_cast<int>(t.LineComment.size());
  }
  const char16_t ch = APiece[APos].unicode();
  const auto bracket = std::find_if(t.Brackets.begin(), t.Brackets.end(),
                                    [&](const TScanTables::TBracket& ABracket) { return ABracket.Start == ch; });
  if (bracket == t.Brackets.end()) return 0;
  AState.isBracket = true;
  AState.StartBracket = bracket->Start;
  AState.EndBracket = bracket->End;
  AState.index = bracket->Index;
  // A string opener is always one character.
  return 1;
}

int TMemoHighlighter::WalkPiece(QStringView APiece, int APos, int AStop, TStyle& AState) {
  const TScanTables& t = FTables;
  const int n = static_cast<int>(APiece.size());
  // AStop is clamped to the piece, but p may still end beyond it.
  AStop = std::min(AStop, n);
  const int from = APos;
  int p = APos;
  TCommentDelimiter found;
  while (p < AStop) {
    if (AState.isComment > 0) {
      // Everything after a line-comment opener is comment up to AStop.
      if (AState.ctype == LineCommentKind) {
        p = AStop;
        break;
      }
      const int end = TCommentScanner::FindClose(t, APiece, p, AState.ctype, found);
      // No closer, or one starting at or after AStop, leaves the comment open. A closer that
      // starts before AStop is consumed whole even if it reaches past AStop.
      if (end < 0 || end >= AStop) {
        p = AStop;
        break;
      }
      AState.isComment = DecrementToZero(AState.isComment);
      p = end + found.Len;
      continue;
    }
    if (AState.isBracket) {
      while (p < AStop) {
        const char16_t ch = APiece[p].unicode();
        // With '\' as the literal, an escaped closing character does not end the string. The
        // escape and the character after it are skipped, which can carry p past AStop.
        if (t.Literal != 0 && ch == t.Literal) {
          p += 2;
        } else if (ch == AState.EndBracket) {
          break;
        } else {
          ++p;
        }
      }
      // The string is still open at AStop.
      if (p >= AStop) break;
      AState.isBracket = false;
      ++p;
      continue;
    }
    while (p < AStop && !t.IsStateChar(APiece[p].unicode())) ++p;
    if (p >= AStop) break;
    const int opener = OpenStateAt(APiece, p, AState);
    // After a line-comment opener, nothing further on the line can change the state.
    if (AState.isComment > 0 && AState.ctype == LineCommentKind) {
      p = AStop;
      break;
    }
    // A state character that opened nothing still moves the walk by at least one.
    p += std::max(opener, 1);
  }
  // A string whose closing character is a space ends at the end of the text once the walk has
  // reached it.
  if (p >= n && AState.isBracket && AState.EndBracket == u' ') AState.isBracket = false;
  FCounters.Walked += std::max(0, std::min(p, n) - from);
  return p;
}

void TMemoHighlighter::WalkText(QStringView AText, TStyle& AState) {
  // When nothing in the tables can open a state, the state cannot change and the text is not
  // walked.
  if (!FTables.HasMultiLineComment && FTables.LineComment.isEmpty() && FTables.Brackets.empty()) return;
  const int n = static_cast<int>(AText.size());
  if (!FOptions.UrlAware) {
    WalkPiece(AText, 0, n, AState);
    return;
  }
  std::vector<TTextSpan> tokens;
  SplitTokens(AText, tokens);
  for (const TTextSpan& span : tokens) {
    const QStringView token = AText.sliced(span.Start, span.Length);
    // URL tokens are not walked, so a comment or string opener inside a URL changes no state.
    if (!IsUrlToken(token)) WalkPiece(token, 0, span.Length, AState);
  }
}

TStyle TMemoHighlighter::ChunkStartState(int AChunk, const TSliceReader& ARead, int ALength,
                                         const TStyle& ALineStart, int AEnd) {
  TStyle state = ALineStart;
  // The walk covers the chunk before AChunk. For AChunk 2 it runs from 65536 to 131072, or to AEnd
  // when AEnd is given.
  int from = (AChunk - 1) * LongLineChunk;
  const int end = AEnd < 0 ? std::min(from + LongLineChunk, ALength) : AEnd;
  // The walk starts at a token boundary: begun inside a string or a comment's
  // closer it would take the rest of the chunk for the other side.
  if (from > 0) {
    // Looks at the 64 characters before the start. For a start of 65536 and a boundary found at
    // 10, the start moves to 65536 - 64 + 10 = 65482. When there is no boundary, the start stays
    // put.
    const int back = TokenStart(ARead(from - TokenLookBack, TokenLookBack), TokenLookBack, false);
    if (back >= 0) from = from - TokenLookBack + back;
  }
  if (end > from) WalkText(ARead(from, end - from), state);
  return state;
}

bool TMemoHighlighter::IsNumberChar(char16_t ACh) const {
  const TScanTables& t = FTables;
  const QChar upper = QChar(ACh).toUpper();
  // A to F count for any number, not only hexadecimal ones, as do the characters of the start,
  // digit and prefix tables.
  return ACh == u'.' || (upper >= u'A' && upper <= u'F') || t.FtmpNoStart.contains(upper) ||
         t.FtmpNo.contains(upper) || t.FtmpNoHex.contains(upper);
}

bool TMemoHighlighter::IsTokenBoundary(char16_t ACh) const {
  // A boundary is a styler symbol that neither opens a comment or string nor may belong in a
  // number.
  return FTables.SymbolIndex(ACh) >= 0 && !FTables.IsStateChar(ACh) && !IsNumberChar(ACh);
}

int TMemoHighlighter::TokenStart(QStringView AText, int AFrom, bool AStartIsBoundary) const {
  // b is the position just after ch. For AFrom 64 and a boundary at index 53, the answer is 54.
  for (int b = AFrom; b > 0; --b) {
    const char16_t ch = AText[b - 1].unicode();
    if (IsTokenBoundary(ch)) return b;
    // Past TokenLookBack characters back, the search continues only across characters that may
    // belong in a number.
    if (AFrom - b >= TokenLookBack && !IsNumberChar(ch)) return -1;
  }
  return AStartIsBoundary ? 0 : -1;
}

void TMemoHighlighter::AdvanceLine(int ALength, const TSliceReader& ARead, TStyle& AState) {
  if (ALength <= LongLineChunk) {
    if (ALength > 0) WalkText(ARead(0, ALength), AState);
  } else {
    // The chunk before the last and the last in one walk, so that no token is cut.
    const int last = (ALength - 1) / LongLineChunk;
    AState = ChunkStartState(last, ARead, ALength, AState, ALength);
  }
  EndLine(AState);
}

// ---- Runs of a line ---------------------------------------------------------

void TMemoHighlighter::HighlightLine(int ALine, TStyle& AState, std::vector<THighlightRun>& ARuns, int AFirstCol,
                                     int AEndCol) {
  // Runs are cleared even for a line out of range, and AState is then left as it was.
  ARuns.clear();
  if (!FLines || ALine < 0 || ALine >= FLines->LineCount()) return;
  // HighlightLineAt reads FTables, so the tables are brought up to date first.
  Tables();
  const TSliceReader read = [&](int AFrom, int ALength) { return FLines->LineSlice(ALine, AFrom, ALength); };
  HighlightLineAt(FLines->LineLength(ALine), read, AState, ARuns, AFirstCol, AEndCol);
}

void TMemoHighlighter::HighlightLine(QStringView ALine, TStyle& AState, std::vector<THighlightRun>& ARuns,
                                     int AFirstCol, int AEndCol) {
  ARuns.clear();
  Tables();
  const TSliceReader read = [&](int AFrom, int ALength) { return ALine.sliced(AFrom, ALength); };
  HighlightLineAt(static_cast<int>(ALine.size()), read, AState, ARuns, AFirstCol, AEndCol);
}

void TMemoHighlighter::HighlightLineAt(int ALength, const TSliceReader& ARead, TStyle& AState,
                                       std::vector<THighlightRun>& ARuns, int AFirstCol, int AEndCol) {
  AFirstCol = std::max(0, AFirstCol);
  // A short line is styled and walked to its end in one pass (AToEnd). Its state then ends the
  // line and loses the per-run flags.
  if (ALength <= LongLineChunk) {
    HighlightText(ARead(0, ALength), 0, AState, ARuns, AFirstCol, AEndCol, true);
    EndLine(AState);
    ClearRunFlags(AState);
    return;
  }
  // A long line: each visible chunk from its own start state, then the end
  // state. A chunk's text reaches back to the token boundary before it and a
  // little past its end, so that a word across a boundary is seen whole from
  // either side; its runs are cut to the chunk.
  const int lastChunk = (ALength - 1) / LongLineChunk;
  // For a line of 200000 with columns 70000 to 70100 visible, lastChunk is 3 and both firstVisible
  // and lastVisible are 1, so only chunk 1 is styled. With AEndCol INT_MAX, lastVisible is 3.
  const int firstVisible = std::min(AFirstCol / LongLineChunk, lastChunk + 1);
  const int lastVisible = std::min(lastChunk, (std::max(AFirstCol, AEndCol) - 1) / LongLineChunk);
  std::vector<THighlightRun> chunkRuns;
  // An empty window styles no chunk, but the end state is still computed below.
  for (int chunk = firstVisible; chunk <= lastVisible && AEndCol > AFirstCol; ++chunk) {
    const int from = chunk * LongLineChunk;
    const int to = std::min(from + LongLineChunk, ALength);
    int textFrom = from;
    bool continues = false;
    TStyle state = AState;
    // continues is set when no boundary lies within TokenLookBack, so the chunk starts inside a
    // word. The state is walked from the chunk before up to textFrom, and AState itself is not
    // touched.
    if (chunk > 0) {
      const int back = TokenStart(ARead(from - TokenLookBack, TokenLookBack), TokenLookBack, false);
      if (back >= 0) textFrom = from - TokenLookBack + back;
      continues = back < 0;
      state = ChunkStartState(chunk, ARead, ALength, AState, textFrom);
    }
    // Reaches TokenLookBack past the chunk's end so that a word crossing it is seen whole.
    const int textEnd = std::min(ALength, to + TokenLookBack);
    // AToEnd is false because the line's end state comes from AdvanceLine below.
    HighlightText(ARead(textFrom, textEnd - textFrom), textFrom, state, chunkRuns, std::max(AFirstCol, from),
                  std::min(AEndCol, to), false, continues);
    for (THighlightRun run : chunkRuns) {
      // Runs are cut to the chunk, since the parts beyond belong to the neighbouring chunk. A run
      // at 65530 of length 12 in chunk 0 becomes 65530 with length 6.
      const int start = std::max(run.Start, from), stop = std::min(run.Start + run.Length, to);
      if (stop <= start) continue;
      run.Start = start;
      run.Length = stop - start;
      ARuns.push_back(run);
    }
  }
  // The end state is computed from the line's start state, independent of which chunks were
  // painted.
  AdvanceLine(ALength, ARead, AState);
  ClearRunFlags(AState);
}

void TMemoHighlighter::HighlightText(QStringView AText, int ABase, TStyle& AState, std::vector<THighlightRun>& ARuns,
                                     int AFirstCol, int AEndCol, bool AToEnd, bool AContinuesWord) {
  ARuns.clear();
  const int n = static_cast<int>(AText.size());
  TLineContext ctx(AText, ABase, AState, ARuns, AFirstCol, AEndCol, *this);
  // Visible columns in the text's own positions; the ones before are walked
  // for their state only, except a few so that a word crossing the edge is seen.
  const int first = std::clamp(AFirstCol - ABase, 0, n);
  // end lies between first and n; the default INT_MAX means the text's end.
  const int end = std::clamp(AEndCol > INT_MAX - 1 ? INT_MAX : AEndCol - ABase, first, n);
  const QString& highlight = FOptions.HighlightText;
  if (!highlight.isEmpty() && end > first) {
    // The search window is widened by the highlight's length minus one on each side, so
    // occurrences crossing the visible edges are found. For "abc", first 10 and end 20, it covers
    // [8, 22).
    const int hlFrom = std::max(0, first - static_cast<int>(highlight.size()) + 1);
    const int hlTo = static_cast<int>(std::min<qsizetype>(n, end + highlight.size() - 1));
    const QStringView window = AText.sliced(hlFrom, hlTo - hlFrom);
    // Each search resumes after the previous match, so occurrences never overlap: "aaa" is found
    // once in "aaaa".
    for (qsizetype at = window.indexOf(highlight); at >= 0; at = window.indexOf(highlight, at + highlight.size()))
      ctx.Highlights.push_back({ABase + hlFrom + static_cast<int>(at),
                                ABase + hlFrom + static_cast<int>(at + highlight.size())});
  }
  if (!FOptions.UrlAware) {
    // Styling starts at a token boundary, so that the middle of a word is
    // never taken for its start.
    int p = 0;
    bool continues = AContinuesWord;
    // Columns before lead are only walked for their state; from lead on they are styled.
    int lead = first - StyleLookBack;
    if (lead > 0 && StylerActive()) {
      // The text's own start counts as a boundary here. continues holds when no boundary is found,
      // or when the boundary found is the start of a text that itself continues a word.
      const int start = TokenStart(AText, lead, true);
      continues = start < 0 || (start == 0 && AContinuesWord);
      if (start >= 0) lead = start;
      p = WalkPiece(AText, 0, lead, AState);
      if (p != lead) continues = false;  // carried past a delimiter
    }
    // When the visible part reaches the text's end, the piece is styled even if the walk already
    // passed it, so its end-of-text handling still runs.
    if (p < end || end == n) p = HighlightPiece(ctx, 0, n, p, end, false, continues);
    ctx.Flush();
    // Columns after the visible ones are walked only to leave AState at the text's end.
    if (AToEnd && p < n && StylerActive()) WalkPiece(AText, p, n, AState);
    return;
  }
  std::vector<TTextSpan> tokens;
  SplitTokens(AText, tokens);
  for (const TTextSpan& span : tokens) {
    const int start = span.Start, stop = span.Start + span.Length;
    const bool isUrl = IsUrlToken(AText.sliced(start, span.Length));
    // Tokens wholly before the styled lead-in or at or after the end are only walked, and URL
    // tokens not even that. Past the end without AToEnd, the loop stops.
    if (stop <= first - StyleLookBack || start >= end) {
      if (start >= end && !AToEnd) break;
      if (!isUrl && StylerActive()) WalkPiece(AText.sliced(start, span.Length), 0, span.Length, AState);
      continue;
    }
    // Only a token at the text's start can continue a word from before the text.
    HighlightPiece(ctx, start, stop, 0, span.Length, isUrl, start == 0 && AContinuesWord);
  }
  ctx.Flush();
}

int TMemoHighlighter::NumberLength(QStringView APiece, int APos) const {
  const TScanTables& t = FTables;
  const int n = static_cast<int>(APiece.size());
  // A number must start with a character of FtmpNoStart, compared upper-cased.
  if (!t.FtmpNoStart.contains(APiece[APos].toUpper())) return 0;
  int q = APos;
  bool hex = false;
  if (!t.FtmpNoHex.isEmpty() && APiece.sliced(APos).startsWith(t.FtmpNoHex, Qt::CaseInsensitive)) {
    q += static_cast<int>(t.FtmpNoHex.size());
    hex = true;
  }
  // digits marks the position after any hexadecimal prefix; at least one digit must follow it.
  const int digits = q;
  bool dot = false;
  auto isDigit = [&](int AIndex) {
    const QChar ch = APiece[AIndex].toUpper();
    return t.FtmpNo.contains(ch) || (hex && ch >= u'A' && ch <= u'F');
  };
  while (q < n) {
    if (isDigit(q)) {
      ++q;
    } else if (APiece[q] == u'.' && !hex && !dot && q > digits && q + 1 < n && isDigit(q + 1)) {
      // One decimal point between digits; "1..5" stays two numbers around a range.
      dot = true;
      ++q;
    } else {
      break;
    }
  }
  // A prefix with no digit after it is no number.
  return q > digits ? q - APos : 0;
}

int TMemoHighlighter::HighlightPiece(TLineContext& ACtx, int AStart, int AEnd, int APos, int AStop, bool AIsUrl,
                                     bool AContinuesWord) {
  TStyle& state = ACtx.State;
  const TScanTables& t = FTables;
  // Without a styler, or for a URL token, the rest of the piece is one run. It is marked URL only
  // when URL awareness is on.
  if (!StylerActive() || AIsUrl) {
    state.isURL = AIsUrl && FOptions.UrlAware;
    ACtx.AddRun(AStart + APos, AEnd - AStart - APos);
    return AEnd - AStart;
  }
  const QStringView piece = ACtx.Line.sliced(AStart, AEnd - AStart);
  const int n = static_cast<int>(piece.size());
  AStop = std::min(AStop, n);
  auto run = [&](int APosition, int ALength) { ACtx.AddRun(AStart + APosition, ALength); };

  int p = APos;
  // Where the piece counts as starting again (after a comment delimiter).
  int restStart = AContinuesWord ? -1 : APos;
  bool wordStart = false;
  bool keepWordStart = false;
  TCommentDelimiter found;
  while (p < AStop) {
    const char16_t ch = piece[p].unicode();
    // keepWordStart carries the previous step's decision across symbols, keywords, string
    // characters and comment openers.
    if (!keepWordStart)
      wordStart = p == restStart || ch == u' ' || t.IsTempDelimiter(ch) || t.FTempdelimiters.isEmpty();
    keepWordStart = false;

    if (state.isComment > 0) {
      // A line comment never closes inside the line. An unclosed comment colours the rest of the
      // piece, and p jumps to its end, beyond AStop.
      const int end = state.ctype == LineCommentKind ? -1 : TCommentScanner::FindClose(t, piece, p, state.ctype, found);
      if (end < 0) {
        run(p, n - p);
        p = n;
        break;
      }
      // The closer is coloured as part of the comment, and a word may start right after it.
      run(p, end + found.Len - p);
      state.isComment = DecrementToZero(state.isComment);
      p = restStart = end + found.Len;
      continue;
    }

    if (state.isBracket) {
      keepWordStart = true;
      if (t.Literal != 0 && ch == t.Literal) {
        // The escape and the character after it form one run, cut at the piece's end.
        run(p, std::min(2, n - p));
        p += 2;
      } else if (ch == state.EndBracket) {
        // The closing character takes the string's colours, and the character after it does not
        // start a word.
        run(p, 1);
        state.isBracket = false;
        wordStart = false;
        ++p;
      } else {
        // Plain string characters are taken up to the closer, an escape or AStop.
        int q = p + 1;
        while (q < n && q < AStop) {
          const char16_t c = piece[q].unicode();
          if (c == state.EndBracket || (t.Literal != 0 && c == t.Literal)) break;
          ++q;
        }
        run(p, q - p);
        p = q;
      }
      continue;
    }

    if (t.IsStateChar(ch)) {
      if (const int opener = OpenStateAt(piece, p, state)) {
        // A line comment colours everything to the end of the piece.
        if (state.isComment > 0 && state.ctype == LineCommentKind) {
          run(p, n - p);
          p = n;
          break;
        }
        run(p, opener);
        p += opener;
        if (state.isComment > 0) {
          restStart = p;
          keepWordStart = true;
        }
        continue;
      }
    }

    // A symbol is a one-character run in its element's colours, and the character after it starts
    // a word.
    const int symbol = t.SymbolIndex(ch);
    if (symbol >= 0) {
      state.isdelimiter = true;
      state.index = symbol;
      run(p, 1);
      ++p;
      wordStart = true;
      keepWordStart = true;
      continue;
    }

    if (wordStart) {
      const int number = NumberLength(piece, p);
      if (number > 0) {
        state.isnumber = true;
        run(p, number);
        p += number;
        continue;
      }
      // A word ends where a comment or string could begin, too, so that the
      // runs and the line-start states agree.
      int q = p + 1;
      while (q < n && piece[q] != u' ' && piece[q] != u';' && piece[q] != u':' &&
             !t.IsTempDelimiter(piece[q].unicode()) && !t.IsStateChar(piece[q].unicode()))
        ++q;
      // With a keyword, the state keeps its element index.
      const int keyword = t.KeywordIndex(piece.sliced(p, q - p));
      if (keyword >= 0) {
        state.iskeyWord = true;
        state.index = keyword;
        // With CustomDraw, the keyword gets no run and its flags are cleared, so these columns are
        // left out of the runs.
        if (t.CustomDraw) {
          ClearRunFlags(state);  // consumed; someone else draws it
        } else {
          run(p, q - p);
        }
        p = q;
        keepWordStart = true;
        continue;
      }
    }

    // Any other character is a one-character run, merged with its neighbours by Append.
    run(p, 1);
    ++p;
  }
  // As in the walk, a string closed by a space ends at the end of the piece.
  if (p >= n && state.isBracket && state.EndBracket == u' ') state.isBracket = false;
  FCounters.Styled += std::max(0, std::min(p, n) - APos);
  return p;
}

// ---- Colours ----------------------------------------------------------------

TRunColors TMemoHighlighter::RunColors(const TStyle& AState) const {
  // A plain run takes the control's text colour, no background of its own and no style.
  TRunColors colors{FOptions.FontColor, 0, 0};
  const TQorFMXMemoCustomStyler* styler = FStyler.data();
  if (!styler || !FOptions.UseStyler) return colors;
  auto fromCharStyle = [&](const TCharStyle& AStyle) { colors = {AStyle.TextColor, AStyle.BkColor, AStyle.Style}; };
  auto fromElement = [&](int AIndex) {
    // An index outside the styler's element styles gives the control's colours, including its
    // background.
    if (AIndex >= 0 && AIndex < styler->AllStyles().Count()) {
      const TElementStyle* item = styler->AllStyles().GetItem(AIndex);
      colors = {item->FontColor(), item->BGColor(), item->Font().Style};
    } else {
      colors = {FOptions.FontColor, FOptions.BkgColor, 0};
    }
  };
  // Precedence runs: highlight occurrence, then comment, then string, then per-run flags. A URL
  // inside a comment or string skips those branches and takes the URL style.
  if (AState.isHighlight) {
    fromCharStyle(styler->HighlightStyle());
  } else if (AState.isComment > 0 && !AState.isURL) {
    // A comment of an element style's kind takes that element's colours.
    if (AState.index >= 0 && AState.index < styler->AllStyles().Count() &&
        styler->AllStyles().GetItem(AState.index)->StyleType() == stComment)
      fromElement(AState.index);
    else
      fromCharStyle(styler->CommentStyle());
  } else if (AState.isBracket && !AState.isURL) {
    fromElement(AState.index);
  } else {
    // Later lines override earlier ones: an element colour wins over the number style, and the URL
    // style wins over both.
    if (AState.isnumber) fromCharStyle(styler->NumberStyle());
    if (AState.isdelimiter || AState.iskeyWord) fromElement(AState.index);
    if (AState.isURL) fromCharStyle(styler->URLStyle());
  }
  return colors;
}
