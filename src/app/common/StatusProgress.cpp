// The status bar's progress display; see StatusProgress.h.
#include "app/common/StatusProgress.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVariantAnimation>

namespace iw {

// ABar and AText are used without a null check; only AAnimation may be null. The filter ties the
// animation to the bar's visibility.
TStatusProgress::TStatusProgress(QProgressBar* ABar, QLabel* AText, QVariantAnimation* AAnimation,
                                 QObject* AParent)
    : QObject(AParent), FBar(ABar), FText(AText), FAnimation(AAnimation) {
  FBar->installEventFilter(this);
}

// Returns false, so the bar still gets every event. The animation starts on Show only when it was
// asked for, and stops on every Hide.
bool TStatusProgress::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == FBar && FAnimation) {
    if (AEvent->type() == QEvent::Show && FAnimationEnabled) FAnimation->start();
    if (AEvent->type() == QEvent::Hide) FAnimation->stop();
  }
  return false;
}

// Enabling while the bar is hidden only records the flag; the bar's later Show event starts the
// animation.
void TStatusProgress::SetAnimation(bool AEnabled) {
  FAnimationEnabled = AEnabled;
  if (!FAnimation) return;
  if (!AEnabled) {
    FAnimation->stop();
  } else if (FBar->isVisible()) {
    FAnimation->start();
  }
}

void TStatusProgress::ProgressWorkBegin(const QString& AText, bool AAnimated) {
  FBar->setValue(0);
  SetAnimation(AAnimated);
  FBar->show();
  FText->setText(AText);
  // Lets the bar and text paint before the caller's work holds up the event loop.
  QCoreApplication::processEvents();
}

void TStatusProgress::ProgressAnimenteBegin() {
  FBar->setValue(0);
  ProgressWorkBegin(QStringLiteral("Prepearing files data..."), true);
}

void TStatusProgress::HexVWorkEnd() {
  SetAnimation(false);
  QCoreApplication::processEvents();
}

void TStatusProgress::EndLoad() {
  // The hide sends the Hide event that stops the animation through the filter; FAnimationEnabled
  // keeps its value for the next Show.
  FBar->hide();
  FText->clear();
  QCoreApplication::processEvents();
}

}  // namespace iw
