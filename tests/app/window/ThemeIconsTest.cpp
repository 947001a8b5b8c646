// Theme icons: every tag of the form has one, in its set's colour.
#include "app/window/ThemeIcons.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace iw;

namespace {

// Count of clearly drawn pixels and the colour of the most opaque one.
std::pair<int, QColor> Ink(const QPixmap& APixmap) {
  // The conversion gives every pixel an alpha channel, so pixelColor reports a real alpha whatever
  // format the pixmap was drawn in.
  const QImage image = APixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  int count = 0;
  QColor strongest(0, 0, 0, 0);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Only pixels more than half opaque count as ink, which keeps faint antialiased edges out of
      // the count.
      if (c.alpha() > 128) ++count;
      // The strict comparison keeps the first pixel of the highest alpha; on a fully transparent
      // image the result stays transparent black.
      if (c.alpha() > strongest.alpha()) strongest = c;
    }
  }
  return {count, strongest};
}

}  // namespace

TEST(ThemeIcons, EveryTagOfTheFormHasAnIconInItsSetsColour) {
  for (int tag : {1, 2, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16}) {
    SCOPED_TRACE(tag);
    EXPECT_TRUE(HasThemeIcon(tag));
    const QPixmap white = ThemeIcon(tag, TIconSet::White);
    const QPixmap gray = ThemeIcon(tag, TIconSet::Gray);
    ASSERT_FALSE(white.isNull());
    EXPECT_EQ(white.size(), QSize(32, 32));
    const auto [whiteInk, whiteColor] = Ink(white);
    const auto [grayInk, grayColor] = Ink(gray);
    // Ink must lie between 30 and 512 of the 1024 pixels of a 32 by 32 icon.
    EXPECT_GT(whiteInk, 30) << "something is drawn";
    EXPECT_LT(whiteInk, 32 * 32 / 2) << "line art, not a filled block";
    // Both sets draw the same shape, so they differ only in colour.
    EXPECT_EQ(whiteInk, grayInk);
    EXPECT_GT(whiteColor.lightness(), 200);
    EXPECT_LT(grayColor.lightness(), 120);
  }
}

TEST(ThemeIcons, TagsWithoutIconsAndScaling) {
  for (int tag : {0, 3, 10, 11, 17, -1}) {
    EXPECT_FALSE(HasThemeIcon(tag)) << tag;
    EXPECT_TRUE(ThemeIcon(tag, TIconSet::White).isNull()) << tag;
  }
  // With 32 and 2 the pixmap holds 64 by 64 pixels yet lays out as 32 by 32, as the two checks
  // below require.
  const QPixmap sharp = ThemeIcon(2, TIconSet::Gray, 32, 2);
  EXPECT_EQ(sharp.size(), QSize(64, 64));
  EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(32, 32));
}
