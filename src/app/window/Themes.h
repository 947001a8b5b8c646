// The two themes: the Fusion style with a light or a dark palette, the editors' text
// colour and the icon set. Theme index 1 is light, 2 dark; any other index is no theme,
// and the window keeps what it shows.
#pragma once

#include "app/window/ThemeIcons.h"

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

// The contrast ratio of two opaque colours (1 to 21; text wants 3 and more).
double ContrastRatio(uint32_t AColor, uint32_t ABackground);
// AColor when it stands out from ABackground by AMinRatio or more; else AColor moved
// toward black (on a light background) or white (on a dark one) until it does, its
// hue kept. A colour without alpha (0: the control's own) stays as it is.
uint32_t ReadableColor(uint32_t AColor, uint32_t ABackground, double AMinRatio = 3.0);

}  // namespace iw
