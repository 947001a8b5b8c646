// The status bar's progress display: texts, values and when the animation runs.
#include "app/views/HexViewer.h"
#include "app/common/StatusProgress.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QVariantAnimation>

using namespace iw;

namespace {

TEST(StatusProgress, HexWorkWithoutAnimationFolderWorkWithIt) {
  QProgressBar bar;
  QLabel text;
  QVariantAnimation animation;
  animation.setStartValue(0);
  animation.setEndValue(100);
  animation.setDuration(3000);
  animation.setLoopCount(-1);
  bar.hide();
  TStatusProgress progress(&bar, &text, &animation);
  THexViewer builder;
  progress.Attach(builder);

  builder.OnComposeBegin(&builder);
  EXPECT_FALSE(bar.isHidden());
  EXPECT_EQ(text.text(), QStringLiteral("Prepearing hex data..."));
  EXPECT_NE(animation.state(), QAbstractAnimation::Running);
  builder.OnComposing(&builder, 1234, 42);
  EXPECT_EQ(bar.value(), 42);
  EXPECT_EQ(text.text(), QStringLiteral("42"));
  builder.OnComposeEnd(&builder);
  progress.EndLoad();
  EXPECT_TRUE(bar.isHidden());
  EXPECT_TRUE(text.text().isEmpty());

  progress.ProgressAnimenteBegin();
  EXPECT_EQ(text.text(), QStringLiteral("Prepearing files data..."));
  EXPECT_EQ(animation.state(), QAbstractAnimation::Running);
  progress.HexVWorkEnd();
  EXPECT_NE(animation.state(), QAbstractAnimation::Running);
  EXPECT_FALSE(bar.isHidden());  // the caller hides the bar
  bar.hide();
}

}  // namespace
