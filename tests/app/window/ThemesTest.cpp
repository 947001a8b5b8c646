// Themes by index and the contrast of their palettes.
#include "app/window/Themes.h"

#include <gtest/gtest.h>

using namespace iw;

TEST(Themes, ByIndex) {
  // Index 1 is the light theme and 2 the dark one; any other index gives an empty result.
  const auto light = ThemeByIndex(1);
  ASSERT_TRUE(light);
  EXPECT_FALSE(light->FDark);
  // Colours are ARGB with alpha in the top byte, so this is opaque black.
  EXPECT_EQ(light->FEditorTextColor, 0xFF000000u);
  EXPECT_EQ(light->FIconSet, TIconSet::Gray);
  const auto dark = ThemeByIndex(2);
  ASSERT_TRUE(dark);
  EXPECT_TRUE(dark->FDark);
  EXPECT_EQ(dark->FEditorTextColor, 0xFFF5F5F5u);
  EXPECT_EQ(dark->FIconSet, TIconSet::White);
  for (int index : {0, 3, -1}) EXPECT_FALSE(ThemeByIndex(index)) << index << " applies no theme";
}

TEST(Themes, PalettesKeepTextReadable) {
  for (const auto& [palette, dark] : {std::pair{LightPalette(), false}, std::pair{DarkPalette(), true}}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    for (const auto& [back, fore] :
         {std::pair{QPalette::Window, QPalette::WindowText}, std::pair{QPalette::Base, QPalette::Text},
          std::pair{QPalette::Button, QPalette::ButtonText},
          std::pair{QPalette::Highlight, QPalette::HighlightedText}}) {
      // Contrast here is the gap in lightness on a 0 to 255 scale: black on white gives 255.
      const int contrast = std::abs(palette.color(back).lightness() - palette.color(fore).lightness());
      EXPECT_GT(contrast, 100) << back;
    }
    // A window lighter than the middle of that scale goes with the light palette, a darker one
    // with the dark palette.
    EXPECT_EQ(palette.color(QPalette::Window).lightness() < 128, dark);
    // Disabled text must look different from active text in both palettes.
    EXPECT_NE(palette.color(QPalette::Disabled, QPalette::Text),
              palette.color(QPalette::Active, QPalette::Text));
  }
}

TEST(Themes, ReadableColor) {
  const struct {
    uint32_t Color;
    uint32_t Background;
    bool Kept;
  } rows[] = {
      {0xFFE9E9E9, 0xFFFFFFFF, false},  // light grey symbols on white
      {0xFFE9E9E9, 0xFF1E1E1E, true},
      {0xFF000080, 0xFF1E1E1E, false},  // navy numbers on the dark editor
      {0xFF000080, 0xFFFFFFFF, true},
      {0xFF008EBC, 0xFFFFFFFF, true},   // a designed colour that reads on both
      {0xFF008EBC, 0xFF1E1E1E, true},
      {0xFFFFFF00, 0xFFFFFFFF, false},
      {0x00000000, 0xFFFFFFFF, true},   // no colour: the control's own
  };
  // Kept tells whether ReadableColor returns the colour unchanged on that background.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Color);
    const uint32_t readable = ReadableColor(row.Color, row.Background);
    EXPECT_EQ(readable == row.Color, row.Kept);
    // An alpha of zero means no colour, so its contrast is not checked.
    if (row.Color >> 24) {
      // Every colour that is returned reaches a contrast ratio of at least 3 against its
      // background.
      EXPECT_GE(ContrastRatio(readable, row.Background), 3.0);
    }
    EXPECT_EQ(readable >> 24, row.Color >> 24) << "alpha kept";
  }
  // The hue stays: a too-light blue gets darker, not grey.
  const uint32_t blue = ReadableColor(0xFFB0D0FF, 0xFFFFFFFF);
  // For 0xFFB0D0FF the blue byte is FF and the red B0; after darkening, blue must still exceed
  // red.
  EXPECT_GT(blue & 0xFF, (blue >> 16) & 0xFF);
  // Black on white is the largest possible contrast ratio, 21.
  EXPECT_NEAR(ContrastRatio(0xFF000000, 0xFFFFFFFF), 21.0, 0.01);
}
