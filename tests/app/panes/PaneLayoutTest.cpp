// Pane arrangement: split, close, open into a pane and widths.
#include "app/panes/PaneLayout.h"

#include <gtest/gtest.h>

#include <string>

using namespace iw;

namespace {

// "<panes shown> <splitters shown> f<focus>", e.g. "12. 2- f2".
std::string Dump(const TPaneLayout& ALayout) {
  std::string dump;
  for (int pane = 1; pane <= 3; ++pane) dump += ALayout.PaneVisible(pane) ? char('0' + pane) : '.';
  dump += ' ';
  dump += ALayout.Splitter2Visible() ? '2' : '-';
  dump += ALayout.Splitter3Visible() ? '3' : '-';
  return dump + " f" + std::to_string(ALayout.Focused());
}

}  // namespace

TEST(PaneLayout, SplitTable) {
  struct Row {
    const char* Steps;  // "s<pane>": split from it; "c<pane>": close it
    const char* Dump;
  };
  // Each row starts from the start layout (only pane 2, focused).
  const Row rows[] = {
      {"", ".2. -- f2"},
      {"s2", "12. 2- f2"},
      {"s2 s1", "123 23 f2"},
      {"s2 s1 s3", "123 23 f2"},  // all three show: nothing changes
      {"s2 s2", "123 23 f2"},
      {"s2 c1", ".2. -- f2"},
      {"s2 s1 c2", "1.3 -- f1"},  // closing the middle pane hides both splitters
      {"s2 s1 c1", ".23 -3 f2"},
      {"s2 s1 c1 s3", "123 23 f2"},  // splitting pane 3 next to 2 brings pane 1 with Splitter2
      {"s2 s1 c3", "12. 2- f1"},
      {"s2 s1 c3 s1", "123 23 f1"},
      {"c2", "... -- f2"},  // the last pane closed: the focus stays on it
      {"s2 c2 c1", "... -- f1"},
      {"s0", ".2. -- f2"},
      {"s4", ".2. -- f2"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Steps);
    TPaneLayout layout;
    layout.SetFocused(2);
    const std::string steps = r.Steps;
    for (size_t i = 0; i + 1 < steps.size(); i += 3) {
      const int pane = steps[i + 1] - '0';
      if (steps[i] == 's') {
        layout.FrameForSplit(pane);
      } else {
        layout.Close(pane);
      }
    }
    EXPECT_EQ(Dump(layout), r.Dump);
  }
}

TEST(PaneLayout, SplitAndCloseResults) {
  TPaneLayout layout;
  layout.SetFocused(2);
  EXPECT_EQ(layout.FrameForSplit(2), 1);
  EXPECT_EQ(layout.FrameForSplit(1), 3);
  EXPECT_FALSE(layout.SplitButtonsVisible());
  EXPECT_EQ(layout.FrameForSplit(3), 0);
  EXPECT_EQ(layout.Close(2), 1) << "the first visible pane takes the focus";
  EXPECT_TRUE(layout.SplitButtonsVisible());
  EXPECT_EQ(layout.PaneWidth(1000), 492) << "two panes: half the width less 8";
  EXPECT_EQ(layout.Close(1), 3);
  EXPECT_EQ(layout.PaneWidth(1000), 1000);
  EXPECT_EQ(layout.Close(3), 0);
  EXPECT_EQ(layout.PaneWidth(1000), 0);
}

// A document opened beside a pane takes a hidden neighbour first, else a visible one.
TEST(PaneLayout, FrameBeside) {
  const struct {
    const char* Steps;  // splits before, as in SplitTable
    int Source;
    int Beside;
    const char* Dump;
  } rows[] = {
      {"", 2, 1, "12. 2- f2"},  {"s2", 2, 3, "123 23 f2"}, {"s2 s1", 2, 1, "123 23 f2"},
      {"s2 s1", 1, 2, "123 23 f2"}, {"s2 s1", 3, 2, "123 23 f2"}, {"s2 s1", 0, 0, "123 23 f2"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.Steps) + " from " + std::to_string(row.Source));
    TPaneLayout layout;
    layout.SetFocused(2);
    const std::string steps = row.Steps;
    for (size_t i = 0; i + 1 < steps.size(); i += 3) layout.FrameForSplit(steps[i + 1] - '0');
    EXPECT_EQ(layout.FrameBeside(row.Source), row.Beside);
    EXPECT_EQ(Dump(layout), row.Dump);
  }
}

// After the last pane was closed, an open used to load into the hidden focused pane.
TEST(PaneLayout, OpenAfterTheLastPaneClosedShowsTheMiddlePane) {
  TPaneLayout layout;
  layout.SetFocused(2);
  layout.FrameForSplit(2);
  layout.Close(2);
  layout.Close(1);
  ASSERT_EQ(layout.VisibleCount(), 0);
  ASSERT_EQ(layout.Focused(), 1);
  EXPECT_EQ(layout.TargetForLoad(layout.Focused()), 2);
  EXPECT_EQ(Dump(layout), ".2. -- f2");

  layout.FrameForSplit(2);
  EXPECT_EQ(layout.TargetForLoad(1), 1) << "with a pane shown the asked pane stays the target";
  EXPECT_EQ(Dump(layout), "12. 2- f2");
}

TEST(PaneLayout, ThreePaneWidths) {
  TPaneLayout layout;
  layout.FrameForSplit(2);
  layout.FrameForSplit(1);
  EXPECT_DOUBLE_EQ(layout.PaneWidth(900), 292);
}
