// Themes by index and the contrast of their palettes.
#include "app/Themes.h"

#include <gtest/gtest.h>

using namespace iw;

// Only indices 1 and 2 give a theme; the loop checks that 0, 3 and -1 each give an empty result,
// so an index outside those two applies nothing.
TEST(Themes, ByIndex) {
  const auto light = ThemeByIndex(1);
  ASSERT_TRUE(light);
  EXPECT_FALSE(light->FDark);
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
  // Each palette is paired with whether it must be dark, and SCOPED_TRACE names the one that
  // failed.
  for (const auto& [palette, dark] : {std::pair{LightPalette(), false}, std::pair{DarkPalette(), true}}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    for (const auto& [back, fore] :
         {std::pair{QPalette::Window, QPalette::WindowText}, std::pair{QPalette::Base, QPalette::Text},
          std::pair{QPalette::Button, QPalette::ButtonText},
          std::pair{QPalette::Highlight, QPalette::HighlightedText}}) {
      // Qt lightness runs from 0 to 255, so each background and foreground pair must differ by
      // more than 100; for example, 240 against 20 gives 220.
      const int contrast = std::abs(palette.color(back).lightness() - palette.color(fore).lightness());
      EXPECT_GT(contrast, 100) << back;
    }
    // A dark palette's window lightness falls below 128, the middle of that range, and a light
    // palette's does not.
    EXPECT_EQ(palette.color(QPalette::Window).lightness() < 128, dark);
    EXPECT_NE(palette.color(QPalette::Disabled, QPalette::Text),
              palette.color(QPalette::Active, QPalette::Text));
  }
}
