// The two themes: the Fusion style with a light or a dark palette, the editors' text
// colour and the icon set. Theme index 1 is light, 2 dark; any other index is no theme,
// and the window keeps what it shows.
#pragma once

#include "app/ThemeIcons.h"

#include <QPalette>

#include <cstdint>
#include <optional>

namespace iw {

struct TTheme {
  int FIndex = 0;
  bool FDark = false;
  uint32_t FEditorTextColor = 0;  // ARGB; the gutter's comes from the settings of the theme
  TIconSet FIconSet = TIconSet::Gray;

  QPalette Palette() const;
};

std::optional<TTheme> ThemeByIndex(int AThemeIndex);

QPalette LightPalette();
QPalette DarkPalette();

}  // namespace iw
