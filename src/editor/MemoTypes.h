// Plain types of the editor control: positions, cells, modes and view metrics.
#pragma once

enum class TSelectionMode { smText, smBlock };
enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum class TMemoClipboardAction { caCopy, caCut, caPaste };

// One character cell: W the width of the letter W, H the line height.
struct TCellSize {
  double W = 0;
  double H = 0;
};

// A cell relative to the first visible column and line.
struct TCellPos {
  int X = 0;
  int Y = 0;
  bool operator==(const TCellPos&) const = default;
};

// An unrounded line and column under a point, TopLine and LeftCol included.
struct TFullPos {
  double LineNo = 0;
  double Pos = 0;
};

struct TRectD {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  double Width() const { return Right - Left; }
  double Height() const { return Bottom - Top; }
  bool operator==(const TRectD&) const = default;
};

// What the widget tells the model about its size. Width and Height span the
// gutter and the text area; scroll bars lying inside that area are subtracted
// from the text area when their Has flag is set.
struct TViewMetrics {
  double Width = 0;
  double Height = 0;
  bool GutterVisible = false;
  double GutterWidth = 0;
  bool HasVertScroll = false;
  double VertScrollWidth = 0;
  bool HasHorzScroll = false;
  double HorzScrollHeight = 0;  // also used by the keep-in-view rule for the last line
};

// The scroll bars as the model wants them.
struct TScrollBarInfo {
  int VertMax = 0;          // the line count
  double VertViewport = 0;  // lines the text area shows
  bool VertVisible = false;
  int VertValue = 0;        // TopLine
  int HorzMax = 0;          // the widest line
  double HorzViewport = 0;  // columns the text area shows
  bool HorzVisible = false;
  int HorzValue = 0;        // LeftCol
};
