// Line-start states, their cache and the runs of a line.
#include "Highlighter.h"

#include "CommentScanner.h"

#include <algorithm>

namespace {

// Comment depth never goes below 0.
int DecrementToZero(int AValue) { return AValue > 0 ? AValue - 1 : 0; }

bool StartsWithAt(QStringView AText, int APos, const QString& AWhat) {
  return !AWhat.isEmpty() && APos < AText.size() && AText.sliced(APos).startsWith(AWhat);
}

void ClearRunFlags(TStyle& AState) {
  AState.isnumber = false;
  AState.iskeyWord = false;
  AState.isdelimiter = false;
  AState.isURL = false;
  AState.isHighlight = false;
}

}  // namespace

// One row being highlighted: the run accumulator and the row's flags.
struct TMemoHighlighter::TLineContext {
  TLineContext(QStringView ALine, TStyle& AState, std::vector<THighlightRun>& ARuns, int AFirstCol, int AEndCol,
               const TMemoHighlighter& AOwner)
      : Line(ALine), State(AState), Runs(ARuns), FirstCol(AFirstCol), EndCol(AEndCol), Owner(AOwner) {}

  QStringView Line;
  TStyle& State;
  std::vector<THighlightRun>& Runs;
  int FirstCol;
  int EndCol;
  const TMemoHighlighter& Owner;
  bool LineComment = false;  // a line comment was found on this row
  bool HasPending = false;
  THighlightRun Pending;

  void Flush() {
    if (!HasPending) return;
    HasPending = false;
    if (Pending.Start + Pending.Length <= FirstCol || Pending.Start >= EndCol) return;
    Pending.Colors = Owner.RunColors(Pending.State);
    Runs.push_back(Pending);
  }
  // Hands the characters [AStart, AStart + ALength) over in the current state,
  // then clears the per-run flags.
  void AddRun(int AStart, int ALength) {
    if (ALength <= 0) return;
    if (HasPending && Pending.Start + Pending.Length == AStart && Pending.State.SameRun(State)) {
      Pending.Length += ALength;
    } else {
      Flush();
      Pending = {AStart, ALength, State, {}};
      HasPending = true;
    }
    ClearRunFlags(State);
  }
};

TMemoHighlighter::TMemoHighlighter(IHighlightLines* ALines) : FLines(ALines) {}

void TMemoHighlighter::SetLines(IHighlightLines* ALines) {
  FLines = ALines;
  Invalidate();
}

void TMemoHighlighter::SetStyler(TQorFMXMemoCustomStyler* AStyler) {
  FStyler = AStyler;
  FTablesValid = false;
  Invalidate();
}

void TMemoHighlighter::SetOptions(const THighlightOptions& AOptions) {
  const bool statesChange = AOptions.UseStyler != FOptions.UseStyler || AOptions.UrlAware != FOptions.UrlAware ||
                            AOptions.UrlDelimiters != FOptions.UrlDelimiters;
  FOptions = AOptions;
  if (statesChange) Invalidate();
}

void TMemoHighlighter::LinesChanged(int AFirstLine) { FWatermark = std::min(FWatermark, std::max(0, AFirstLine)); }

const TScanTables& TMemoHighlighter::Tables() {
  const TQorFMXMemoCustomStyler* styler = FStyler.data();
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

const QString& TMemoHighlighter::TempDelimiters() { return Tables().FTempdelimiters; }

void TMemoHighlighter::SplitTokens(QStringView AText, std::vector<TTextSpan>& ATokens) const {
  SplitUrlTokens(AText, FOptions.UrlAware, FOptions.UrlDelimiters, FTables.Literal, ATokens);
}

bool TMemoHighlighter::IsUrlToken(QStringView AToken) const {
  return FOptions.UrlAware && (FLines ? FLines->IsURL(AToken) : IsURL(AToken));
}

// ---- Line-start states ------------------------------------------------------

TStyle TMemoHighlighter::GetLineStartState(int ALine) {
  Tables();
  const TStyle cleared;
  if (!StylerActive() || !FLines) return cleared;
  const int count = FLines->LineCount();
  if (count == 0) return cleared;
  if (ALine <= 0) {
    TStyle first = cleared;
    first.ctype = -1;
    FLines->SetCachedStyle(0, first);
    return first;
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

  const int last = std::min(ALine, count);
  TStyle cached;
  for (int i = from; i < last; ++i) {
    if (i > from) {
      // Checkpoints every 20 lines; untrusted states on the way are replaced too.
      bool store = i % CheckpointInterval == 0 ? (i >= FWatermark || !FLines->GetCachedStyle(i, cached))
                                               : (i >= FWatermark && FLines->GetCachedStyle(i, cached));
      if (store) {
        TStyle checkpoint = state;
        checkpoint.ctype = -1;
        FLines->SetCachedStyle(i, checkpoint);
      }
    }
    const QStringView text = FLines->LineText(i);
    if (!text.isEmpty()) AdvanceLineStart(text, state);
  }
  state.ctype = -1;
  if (ALine < count) {
    FLines->SetCachedStyle(ALine, state);
    FWatermark = std::max(FWatermark, ALine + 1);
  } else {
    FWatermark = std::max(FWatermark, count);
  }
  return state;
}

void TMemoHighlighter::AdvanceLineStart(QStringView ALine, TStyle& AState) {
  if (!FTables.HasMultiLineComment) return;  // every token is skipped then
  SplitTokens(ALine, FTokens);
  bool lineComment = false;
  for (const TTextSpan& span : FTokens) {
    const QStringView token = ALine.sliced(span.Start, span.Length);
    if (IsUrlToken(token)) continue;
    AdvanceTokenStart(token, AState, lineComment);
    if (lineComment) break;
  }
}

void TMemoHighlighter::AdvanceTokenStart(QStringView AToken, TStyle& AState, bool& ALineComment) const {
  const TScanTables& t = FTables;
  const TCommentScanner scanner(t, AToken);
  const int n = static_cast<int>(AToken.size());
  bool hasPrev = false;
  char16_t prev = 0;
  int i = 0;
  while (i < n) {
    if (!t.IsStateChar(AToken[i].unicode())) {
      // Nothing can start here; the only effect of such characters is that,
      // outside comments and strings, the bracket fields take the last bracket
      // style tried. Skipping them in one go took the walk to the end of a
      // 1,000,000-line Pascal file from 860 ms to 105 ms (highlighter_bench).
      while (i + 1 < n && !t.IsStateChar(AToken[i + 1].unicode())) ++i;
      if (AState.isComment == 0 && !AState.isBracket && !t.Brackets.empty()) {
        AState.StartBracket = t.Brackets.back().Start;
        AState.EndBracket = t.Brackets.back().End;
        AState.index = t.Brackets.back().Index;
      }
      prev = AToken[i].unicode();
      hasPrev = true;
      ++i;
      continue;
    }
    TCommentDelimiter found;
    if (AState.isComment == 0 && !AState.isBracket && scanner.StartsAt(i, found)) {
      ++AState.isComment;
      i += found.Len;
      AState.index = found.ColorIndex;
    }
    if (AState.isComment > 0 && !AState.isBracket && scanner.EndsAt(i, found)) {
      AState.isComment = DecrementToZero(AState.isComment);
      i += found.Len;
    }
    if (AState.isComment == 0 && !AState.isBracket && StartsWithAt(AToken, i, t.LineComment)) {
      ALineComment = true;
      return;
    }
    if (AState.isComment == 0) {
      for (const auto& bracket : t.Brackets) {
        if (!AState.isBracket) {
          AState.StartBracket = bracket.Start;
          AState.EndBracket = bracket.End;
          AState.index = bracket.Index;
        } else if (t.Literal != 0 && i < n && AToken[i].unicode() == t.Literal) {
          i = std::min(i + 2, n);
        }
        if (i < n && (AToken[i].unicode() == AState.StartBracket || AToken[i].unicode() == AState.EndBracket) &&
            !(hasPrev && t.HasEscapeChar && prev == t.EscapeChar)) {
          AState.isBracket = !AState.isBracket;
          break;
        }
      }
    }
    if (i < n) {
      prev = AToken[i].unicode();
      hasPrev = true;
      ++i;
    }
  }
}

// ---- Runs of a line ---------------------------------------------------------

void TMemoHighlighter::HighlightLine(int ALine, TStyle& AState, std::vector<THighlightRun>& ARuns, int AFirstCol,
                                     int AEndCol) {
  ARuns.clear();
  if (!FLines || ALine < 0 || ALine >= FLines->LineCount()) return;
  HighlightLine(FLines->LineText(ALine), AState, ARuns, AFirstCol, AEndCol);
}

void TMemoHighlighter::HighlightLine(QStringView ALine, TStyle& AState, std::vector<THighlightRun>& ARuns,
                                     int AFirstCol, int AEndCol) {
  Tables();
  ARuns.clear();
  TLineContext ctx(ALine, AState, ARuns, AFirstCol, AEndCol, *this);
  const int n = static_cast<int>(ALine.size());
  int pos = 0;
  const QString& highlight = FOptions.HighlightText;
  if (!highlight.isEmpty()) {
    for (qsizetype found; pos < n && (found = ALine.indexOf(highlight, pos)) >= 0;) {
      HighlightSegment(ctx, pos, static_cast<int>(found));
      AState.isHighlight = true;
      ctx.AddRun(static_cast<int>(found), static_cast<int>(highlight.size()));
      pos = static_cast<int>(found + highlight.size());
    }
  }
  HighlightSegment(ctx, pos, n);
  ctx.Flush();
  if (ctx.LineComment) AState.isComment = DecrementToZero(AState.isComment);
  ClearRunFlags(AState);
}

void TMemoHighlighter::HighlightSegment(TLineContext& ACtx, int AStart, int AEnd) {
  if (AEnd <= AStart) return;
  if (!FOptions.UrlAware) {
    HighlightPiece(ACtx, AStart, AEnd, false);
    return;
  }
  std::vector<TTextSpan> tokens;
  SplitTokens(ACtx.Line.sliced(AStart, AEnd - AStart), tokens);
  for (const TTextSpan& span : tokens) {
    const int start = AStart + span.Start;
    HighlightPiece(ACtx, start, start + span.Length, IsUrlToken(ACtx.Line.sliced(start, span.Length)));
  }
}

int TMemoHighlighter::NumberLength(QStringView APiece, int APos) const {
  const TScanTables& t = FTables;
  const int n = static_cast<int>(APiece.size());
  if (!t.FtmpNoStart.contains(APiece[APos].toUpper())) return 0;
  int q = APos;
  bool hex = false;
  if (!t.FtmpNoHex.isEmpty() && APiece.sliced(APos).startsWith(t.FtmpNoHex, Qt::CaseInsensitive)) {
    q += static_cast<int>(t.FtmpNoHex.size());
    hex = true;
  }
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
  return q > digits ? q - APos : 0;
}

void TMemoHighlighter::HighlightPiece(TLineContext& ACtx, int AStart, int AEnd, bool AIsUrl) {
  TStyle& state = ACtx.State;
  const TScanTables& t = FTables;
  if (!StylerActive() || AIsUrl || ACtx.LineComment) {
    // After a line comment the rest of the row stays comment even when it
    // comes in several pieces (URL tokens, highlight occurrences).
    state.isURL = AIsUrl && FOptions.UrlAware;
    ACtx.AddRun(AStart, AEnd - AStart);
    return;
  }
  const QStringView piece = ACtx.Line.sliced(AStart, AEnd - AStart);
  const int n = static_cast<int>(piece.size());
  const TCommentScanner scanner(t, piece);
  auto run = [&](int APos, int ALength) { ACtx.AddRun(AStart + APos, ALength); };

  int p = 0;
  int restStart = 0;  // where the piece counts as starting again (after a comment delimiter)
  bool wordStart = false;
  bool keepWordStart = false;
  while (p < n) {
    const char16_t ch = piece[p].unicode();
    if (!keepWordStart)
      wordStart = p == restStart || ch == u' ' || t.IsTempDelimiter(ch) || t.FTempdelimiters.isEmpty();
    keepWordStart = false;

    if (!state.isBracket && t.HasMultiLineComment) {
      TCommentDelimiter found;
      if (state.isComment > 0) {
        const int end = scanner.FindEnd(p, found);
        if (end < 0 || ACtx.LineComment || (state.ctype != -1 && found.KindIndex != state.ctype)) {
          run(p, n - p);
          break;
        }
        run(p, end + found.Len - p);
        state.isComment = DecrementToZero(state.isComment);
        state.ctype = -1;
        p = restStart = end + found.Len;
        continue;
      }
      if (scanner.StartsAt(p, found)) {
        ++state.isComment;
        state.index = found.ColorIndex;
        state.ctype = found.KindIndex;
        run(p, found.Len);
        p = restStart = p + found.Len;
        keepWordStart = true;
        continue;
      }
    }

    if (state.isComment == 0 && !state.isBracket && StartsWithAt(piece, p, t.LineComment)) {
      ++state.isComment;
      state.index = -1;
      ACtx.LineComment = true;
      run(p, n - p);
      break;
    }

    if (state.isBracket) {
      keepWordStart = true;
      if (t.Literal != 0 && ch == t.Literal) {
        run(p, std::min(2, n - p));
        p += 2;
      } else if (ch == state.EndBracket) {
        run(p, 1);
        state.isBracket = false;
        wordStart = false;
        ++p;
      } else {
        run(p, 1);
        ++p;
      }
      continue;
    }

    const auto bracket = std::find_if(t.Brackets.begin(), t.Brackets.end(),
                                      [&](const TScanTables::TBracket& ABracket) { return ABracket.Start == ch; });
    if (bracket != t.Brackets.end()) {
      state.isBracket = true;
      state.StartBracket = bracket->Start;
      state.EndBracket = bracket->End;
      state.index = bracket->Index;
      run(p, 1);
      ++p;
      continue;
    }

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
      int q = p + 1;
      while (q < n && piece[q] != u' ' && piece[q] != u';' && piece[q] != u':' && !t.IsTempDelimiter(piece[q].unicode()))
        ++q;
      const int keyword = t.KeywordIndex(piece.sliced(p, q - p));
      if (keyword >= 0) {
        state.iskeyWord = true;
        state.index = keyword;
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

    run(p, 1);
    ++p;
  }
  if (state.isBracket && state.EndBracket == u' ') state.isBracket = false;
}

// ---- Colours ----------------------------------------------------------------

TRunColors TMemoHighlighter::RunColors(const TStyle& AState) const {
  TRunColors colors{FOptions.FontColor, 0, 0};
  const TQorFMXMemoCustomStyler* styler = FStyler.data();
  if (!styler || !FOptions.UseStyler) return colors;
  auto fromCharStyle = [&](const TCharStyle& AStyle) { colors = {AStyle.TextColor, AStyle.BkColor, AStyle.Style}; };
  auto fromElement = [&](int AIndex) {
    if (AIndex >= 0 && AIndex < styler->AllStyles().Count()) {
      const TElementStyle* item = styler->AllStyles().GetItem(AIndex);
      colors = {item->FontColor(), item->BGColor(), item->Font().Style};
    } else {
      colors = {FOptions.FontColor, FOptions.BkgColor, 0};
    }
  };
  if (AState.isHighlight) {
    fromCharStyle(styler->HighlightStyle());
  } else if (AState.isComment > 0 && !AState.isURL) {
    fromCharStyle(styler->CommentStyle());
  } else if (AState.isBracket && !AState.isURL) {
    fromElement(AState.index);
  } else {
    if (AState.isnumber) fromCharStyle(styler->NumberStyle());
    if (AState.isdelimiter || AState.iskeyWord) fromElement(AState.index);
    if (AState.isURL) fromCharStyle(styler->URLStyle());
  }
  return colors;
}
