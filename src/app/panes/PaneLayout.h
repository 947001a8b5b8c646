// Which of the three editor panes and their two splitters show, and which pane has
// the focus: the arrangement rules of split, close and open, kept apart from the
// widgets so that the window only mirrors them.
//
// Panes are numbered 1 to 3 from left to right. Splitter2 stands between pane 1 and
// the panes to its right, Splitter3 between pane 3 and the panes to its left.
#pragma once

namespace iw {

class TPaneLayout {
 public:
  static constexpr int PaneCount = 3;
  static constexpr int MiddlePane = 2;

  // At start only the middle pane shows, both splitters are hidden, no pane has the focus.
  TPaneLayout() = default;

  bool PaneVisible(int APane) const;
  bool Splitter2Visible() const { return FSplitter2; }
  bool Splitter3Visible() const { return FSplitter3; }
  int VisibleCount() const;
  // The focused pane, 0 before the first focus. It may be hidden after the last pane was closed.
  int Focused() const { return FFocused; }
  void SetFocused(int APane);

  // Shows the first hidden pane of the split table for the source pane, together with
  // its splitter, and returns its number; 0 (nothing changes) when both are visible
  // or the source is no pane.
  int FrameForSplit(int ASourcePane);
  // The pane a document opened from ASourcePane goes to: the hidden pane
  // FrameForSplit shows, else the nearest visible neighbour (so an archive entry
  // opens beside its archive even when every pane shows); 0 for no source pane.
  int FrameBeside(int ASourcePane);
  // Hides the pane and the splitters beside it. The first visible pane (form order)
  // takes the focus and is returned; with none left, 0 is returned and the focus stays.
  int Close(int APane);
  // The pane an open loads into: APane while any pane shows; when none does, the
  // middle pane is shown, focused and returned, so nothing loads into a hidden pane.
  int TargetForLoad(int APane);

  // Width of each visible pane in a layout of ALayoutWidth: the whole width for one
  // pane, else an equal share less 8; 0 when none shows.
  double PaneWidth(double ALayoutWidth) const;
  // The split buttons show while fewer than three panes do.
  bool SplitButtonsVisible() const { return VisibleCount() < PaneCount; }

 private:
  bool FVisible[PaneCount] = {false, true, false};
  bool FSplitter2 = false;
  bool FSplitter3 = false;
  int FFocused = 0;
};

}  // namespace iw
