// The version text of the caption and the about overlay.
#include "app/window/AppVersion.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace iw;

TEST(AppVersion, Format) {
  EXPECT_EQ(FormatAppVersion(0, 5, 5), QStringLiteral("0.55"));
  EXPECT_EQ(FormatAppVersion(1, 0, 0), QStringLiteral("1.00"));
  // Minor and patch are written one after the other behind the dot, with no padding: 2, 12, 3
  // gives "2.123".
  EXPECT_EQ(FormatAppVersion(2, 12, 3), QStringLiteral("2.123"));
}

TEST(AppVersion, ComesFromTheProjectVersion) {
  const QStringList parts = QStringLiteral(INKWEAVER_VERSION).split(QLatin1Char('.'));
  ASSERT_EQ(parts.size(), 3);
  // A project version such as 0.5.5 shows as "0.55": the second and third parts join with no dot
  // between them.
  EXPECT_EQ(GetAppVersion(), parts[0] + QLatin1Char('.') + parts[1] + parts[2]);
}
