// The control's highlighter bound to its line store and settings.
#include "editor/MemoHighlight.h"

#include "editor/MemoCore.h"

// Wires the store's change callback so each edit only passes its first changed line to the
// highlighter, then gives the highlighter the control's current styler.
TMemoHighlight::TMemoHighlight(TMemoCore& AMemo) : FMemo(AMemo), FHighlighter(this) {
  FMemo.Lines().OnLinesChanged = [this](int AFirstLine) { FHighlighter.LinesChanged(AFirstLine); };
  FHighlighter.SetStyler(FMemo.SyntaxStyles());
}

// Clears the callback so the store cannot call back into this object's highlighter through the
// captured this after it is gone.
TMemoHighlight::~TMemoHighlight() { FMemo.Lines().OnLinesChanged = nullptr; }

TMemoHighlighter& TMemoHighlight::Sync() {
  if (FHighlighter.Styler() != FMemo.SyntaxStyles()) FHighlighter.SetStyler(FMemo.SyntaxStyles());
  // The options are rebuilt from the control on every call; SetOptions runs only when some field
  // differs, so a repaint with unchanged settings leaves the highlighter as it was.
  THighlightOptions Options;
  Options.UseStyler = FMemo.UseStyler();
  Options.UrlAware = FMemo.UrlAware();
  Options.CaseSensitive = FMemo.CaseSensitive();
  Options.UrlDelimiters = FMemo.UrlDelimiters();
  Options.HighlightText = FMemo.HighlightText();
  Options.FontColor = FMemo.FontColor();
  Options.BkgColor = FMemo.GetBkgColor();
  if (!(Options == FHighlighter.Options())) FHighlighter.SetOptions(Options);
  return FHighlighter;
}

// Unlike Sync, sets the styler even when the pointer has not changed.
void TMemoHighlight::StylerChanged() { FHighlighter.SetStyler(FMemo.SyntaxStyles()); }

int TMemoHighlight::LineCount() const { return FMemo.Lines().Count(); }

// The view points into FLineBuffer, so it stays valid only until the next LineText or LineSlice
// call on this object.
QStringView TMemoHighlight::LineText(int ALine) const {
  FMemo.Lines().ReadLine(ALine, FLineBuffer);
  return FLineBuffer;
}

int TMemoHighlight::LineLength(int ALine) const { return FMemo.Lines().LineLength(ALine); }

QStringView TMemoHighlight::LineSlice(int ALine, int AFrom, int ALength) const {
  FMemo.Lines().ReadLineSlice(ALine, AFrom, ALength, FLineBuffer);
  return FLineBuffer;
}

// The per-line states are kept in the line store, not in the highlighter.
bool TMemoHighlight::GetCachedStyle(int ALine, TStyle& AState) const {
  return FMemo.Lines().GetCachedStyle(ALine, AState);
}

void TMemoHighlight::SetCachedStyle(int ALine, const TStyle& AState) {
  FMemo.Lines().SetCachedStyle(ALine, AState);
}
