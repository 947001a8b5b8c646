// The editor options that the main window keeps and puts onto every pane's editor.
#pragma once

#include <cstdint>

namespace iw {

// A value: the options overlay edits a copy and the window applies it. The defaults
// below are those of a missing settings file.
struct TMemoSettings {
  bool FShowActiveLine = false;       // paint the caret line with the active-line colours
  bool FShowActiveIndicator = false;  // active-line indicator in the gutter
  bool FAutoOpen = true;              // opening a unit also opens its form file, and back
  bool FMarginVisible = false;        // right margin line
  int32_t FMarginColumn = 80;
  bool FGutterVisible = true;
  bool FGutterShowLineNumbers = true;
  bool FGutterShowLeadingZeroes = false;
  float FGutterWidth = 50;  // pixels; may lie outside the gutter's bounds, see below
  bool FTabStop = false;    // the editor takes part in Tab-key focus navigation
  int32_t FTabSize = 4;
  bool FSmartTabs = false;
  bool FWantTab = true;  // the Tab key inserts a tab

  bool operator==(const TMemoSettings&) const = default;
};

// Tab sizes the options offer; the settings file gives no other.
inline constexpr int32_t MinTabSize = 1;
inline constexpr int32_t MaxTabSize = 16;

// The gutter takes widths from 10 to 100 pixels; an editor without a gutter reports 50.
inline constexpr float MinGutterWidth = 10;
inline constexpr float MaxGutterWidth = 100;
inline constexpr float NoGutterWidth = 50;

// The gutter's width after it is asked to take AWidth: a width out of bounds changes
// nothing, so a stored 5 or 150 stays in the record but not on screen.
inline float GutterWidthAfterSet(float ACurrent, float AWidth) {
  return AWidth >= MinGutterWidth && AWidth <= MaxGutterWidth ? AWidth : ACurrent;
}

}  // namespace iw
