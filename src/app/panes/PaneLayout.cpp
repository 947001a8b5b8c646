// Pane arrangement rules; see PaneLayout.h.
#include "app/panes/PaneLayout.h"

namespace iw {
namespace {

bool IsPane(int APane) {
  return APane >= 1 && APane <= TPaneLayout::PaneCount;
}

// The hidden panes a split may show, in the order they are tried, each with the
// splitter that comes with it (2 or 3).
struct TCandidate {
  int Pane, Splitter;
};
constexpr TCandidate kSplit[TPaneLayout::PaneCount][2] = {
    {{2, 2}, {3, 3}},  // from pane 1
    {{1, 2}, {3, 3}},  // from pane 2
    {{1, 2}, {2, 2}},  // from pane 3
};
// The visible panes next to each pane, the nearer first.
constexpr int kNeighbours[TPaneLayout::PaneCount][2] = {{2, 3}, {1, 3}, {2, 1}};

}  // namespace

bool TPaneLayout::PaneVisible(int APane) const {
  return IsPane(APane) && FVisible[APane - 1];
}

int TPaneLayout::VisibleCount() const {
  int count = 0;
  for (bool visible : FVisible) count += visible ? 1 : 0;
  return count;
}

void TPaneLayout::SetFocused(int APane) {
  if (IsPane(APane)) FFocused = APane;
}

int TPaneLayout::FrameForSplit(int ASourcePane) {
  if (!IsPane(ASourcePane)) return 0;
  for (const TCandidate& candidate : kSplit[ASourcePane - 1]) {
    if (PaneVisible(candidate.Pane)) continue;
    FVisible[candidate.Pane - 1] = true;
    (candidate.Splitter == 2 ? FSplitter2 : FSplitter3) = true;
    return candidate.Pane;
  }
  return 0;
}

int TPaneLayout::FrameBeside(int ASourcePane) {
  if (const int hidden = FrameForSplit(ASourcePane)) return hidden;
  if (!IsPane(ASourcePane)) return 0;
  for (const int pane : kNeighbours[ASourcePane - 1]) {
    if (PaneVisible(pane)) return pane;
  }
  return 0;
}

int TPaneLayout::Close(int APane) {
  if (!IsPane(APane)) return 0;
  FVisible[APane - 1] = false;
  if (APane == 1) FSplitter2 = false;
  if (APane == 3) FSplitter3 = false;
  if (APane == 2) {
    if (PaneVisible(3)) FSplitter3 = false;
    if (PaneVisible(1)) FSplitter2 = false;
  }
  for (int pane = 1; pane <= PaneCount; ++pane) {
    if (PaneVisible(pane)) {
      FFocused = pane;
      return pane;
    }
  }
  return 0;
}

int TPaneLayout::TargetForLoad(int APane) {
  if (VisibleCount() > 0) return APane;
  FVisible[MiddlePane - 1] = true;
  FFocused = MiddlePane;
  return MiddlePane;
}

double TPaneLayout::PaneWidth(double ALayoutWidth) const {
  const int count = VisibleCount();
  if (count == 0) return 0;
  return count == 1 ? ALayoutWidth : ALayoutWidth / count - 8;
}

}  // namespace iw
