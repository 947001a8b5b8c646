// The control's highlighter bound to its line store and settings.
//
// The store reports the first changed line of every text change (typing, line
// inserts and removals, paste, undo and redo, replace, trimming on save, clear
// and load); that lowers the highlighter's watermark and nothing else, so an
// edit costs nothing until a row below it is painted. Scrolling leaves the
// cached states alone. Settings are pulled from the control before each use.
#pragma once

#include "editor/Highlighter.h"

class TMemoCore;

class TMemoHighlight : public IHighlightLines {
 public:
  explicit TMemoHighlight(TMemoCore& AMemo);
  ~TMemoHighlight() override;
  TMemoHighlight(const TMemoHighlight&) = delete;
  TMemoHighlight& operator=(const TMemoHighlight&) = delete;

  // Brings styler and options up to date with the control; call before painting.
  TMemoHighlighter& Sync();
  TMemoHighlighter& Highlighter() { return FHighlighter; }
  // Takes a styler and drops every cached state, even for the same styler.
  void StylerChanged();

  int LineCount() const override;
  QStringView LineText(int ALine) const override;
  int LineLength(int ALine) const override;
  QStringView LineSlice(int ALine, int AFrom, int ALength) const override;
  bool GetCachedStyle(int ALine, TStyle& AState) const override;
  void SetCachedStyle(int ALine, const TStyle& AState) override;

 private:
  TMemoCore& FMemo;
  TMemoHighlighter FHighlighter;
  mutable QString FLineBuffer;  // LineText's result, reused line after line
};
