// Draws the editor control with any QPainter: the text rows with their syntax
// colours, selection, breakpoint, band and active-line backgrounds, highlight
// occurrences and right margin; and the gutter with line numbers, ticks and the
// bookmark, breakpoint and active-line marks.
//
// Only the visible rows are highlighted, and of each only the visible columns
// are turned into runs (the line is still walked for its end state). The top
// row's state comes from the highlighter's cache, at most 20 lines back from a
// checkpoint. Text is drawn as pre-shaped glyph runs on the character grid: the
// font is monospaced by contract and shaping every run on every repaint was the
// bulk of a repaint's cost.
#pragma once

#include <QFont>
#include <QImage>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QStringView>
#include <array>
#include <memory>
#include <vector>

#include "editor/Highlighter.h"
#include "editor/MemoHighlight.h"

class QPainter;
class TMemoCore;
class TQorFMXGutter;

class TMemoPainter {
 public:
  explicit TMemoPainter(TMemoCore& AMemo);
  ~TMemoPainter();
  TMemoPainter(const TMemoPainter&) = delete;
  TMemoPainter& operator=(const TMemoPainter&) = delete;

  TMemoHighlight& Highlight() { return FHighlight; }
  // The text font (the cell size stays the control's).
  void SetFont(const QFont& AFont);
  const QFont& Font() const { return FFont; }

  // The text area in control coordinates (GetTextRect). AFocused decides
  // whether a hidden selection shows.
  void PaintText(QPainter& APainter, const QRectF& AArea, bool AFocused);
  // One row: its background, the runs of line ALine starting in AState, which
  // is left at the state of the next line.
  void PaintLine(QPainter& APainter, int ALine, TStyle& AState, const QRectF& ARow, bool AFocused);
  // The gutter, in its own coordinates.
  void PaintGutter(QPainter& APainter, const QRectF& AArea);

  // What the gutter shows for a line: its number with the suffix, or an empty
  // text for a tick (numbers only every LineNumberAt lines and on the caret line).
  QString GutterLabel(int ALine) const;
  // Decimal text, left-padded with "0" to DigitCount when ShowLeadingZeros.
  static QString FormatLineNumber(const TQorFMXGutter& AGutter, int ANumber);
  // Side of the gutter marks (bookmark, breakpoint, active line) for a line height.
  static double MarkSize(double ALineHeight);
  static constexpr TAlphaColor RightMarginColor = 0xFF808080;
  static constexpr TAlphaColor BookmarkColor = 0xFF2060C0;
  static constexpr TAlphaColor BreakpointColor = 0xFFD02020;
  static constexpr TAlphaColor ActiveLineMarkColor = 0xFF20A020;

 private:
  struct TFace;
  TMemoCore& FMemo;
  TMemoHighlight FHighlight;
  QFont FFont;
  std::array<std::unique_ptr<TFace>, 4> FFaces;  // by bold | italic << 1
  std::vector<THighlightRun> FRuns;               // scratch
  QString FVisible;                               // scratch: the visible columns of a row
  std::vector<int> FCells;                        // scratch: cell offsets of a row with wide characters
  QImage FGutterBack;  // the gutter's gradient, drawn once per size and colours
  TAlphaColor FGutterFrom = 0, FGutterTo = 0;
  double FAscent = 0;
  double FFontHeight = 0;

  TFace& Face(TFontStyles AStyle);
  void DrawChars(QPainter& APainter, QStringView AText, double AX, double ABaseline, TFontStyles AStyle,
                 TAlphaColor AColor, const int* ACells = nullptr);
  void SelectedColumns(int ALine, bool AFocused, int& AFrom, int& ATo) const;
};
