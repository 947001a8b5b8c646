// The status bar's progress display: texts, values and when the animation runs.
#include "app/common/StatusProgress.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QVariantAnimation>

using namespace iw;

namespace {

TEST(StatusProgress, WorkWithoutAnimationFolderWorkWithIt) {
  QProgressBar bar;
  QLabel text;
  QVariantAnimation animation;
  animation.setStartValue(0);
  animation.setEndValue(100);
  animation.setDuration(3000);
  animation.setLoopCount(-1);
  // The bar starts hidden, so the first begin is seen to show it.
  bar.hide();
  TStatusProgress progress(&bar, &text, &animation);

  // Plain work shows the bar and its text but leaves the animation still.
  progress.ProgressWorkBegin(QStringLiteral("Working..."), false);
  EXPECT_FALSE(bar.isHidden());
  EXPECT_EQ(text.text(), QStringLiteral("Working..."));
  EXPECT_NE(animation.state(), QAbstractAnimation::Running);
  // EndLoad hides the bar and empties the text again.
  progress.EndLoad();
  EXPECT_TRUE(bar.isHidden());
  EXPECT_TRUE(text.text().isEmpty());

  progress.ProgressAnimenteBegin();
  EXPECT_EQ(text.text(), QStringLiteral("Prepearing files data..."));
  EXPECT_EQ(animation.state(), QAbstractAnimation::Running);
  // HexVWorkEnd only stops the animation and leaves the bar shown, so the test hides the bar
  // itself.
  progress.HexVWorkEnd();
  EXPECT_NE(animation.state(), QAbstractAnimation::Running);
  EXPECT_FALSE(bar.isHidden());  // the caller hides the bar
  bar.hide();
}

}  // namespace
