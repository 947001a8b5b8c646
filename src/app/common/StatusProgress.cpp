// The status bar's progress display; see StatusProgress.h.
#include "app/common/StatusProgress.h"

#include "app/views/HexViewer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVariantAnimation>

namespace iw {

TStatusProgress::TStatusProgress(QProgressBar* ABar, QLabel* AText, QVariantAnimation* AAnimation,
                                 QObject* AParent)
    : QObject(AParent), FBar(ABar), FText(AText), FAnimation(AAnimation) {
  FBar->installEventFilter(this);
}

bool TStatusProgress::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == FBar && FAnimation) {
    if (AEvent->type() == QEvent::Show && FAnimationEnabled) FAnimation->start();
    if (AEvent->type() == QEvent::Hide) FAnimation->stop();
  }
  return false;
}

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
  QCoreApplication::processEvents();
}

void TStatusProgress::ProgressAnimenteBegin() {
  FBar->setValue(0);
  ProgressWorkBegin(QStringLiteral("Prepearing files data..."), true);
}

void TStatusProgress::HexVWorkBegin() {
  ProgressWorkBegin(QStringLiteral("Prepearing hex data..."), false);
}

void TStatusProgress::HexVProgress(int APercent) {
  FBar->setValue(APercent);
  FBar->repaint();
  FText->setText(QString::number(APercent));
  FText->repaint();
  QCoreApplication::processEvents();
}

void TStatusProgress::HexVWorkEnd() {
  SetAnimation(false);
  QCoreApplication::processEvents();
}

void TStatusProgress::Attach(THexViewer& ABuilder) {
  ABuilder.OnComposeBegin = [this](THexViewer*) { HexVWorkBegin(); };
  ABuilder.OnComposing = [this](THexViewer*, int64_t, int APercent) { HexVProgress(APercent); };
  ABuilder.OnComposeEnd = [this](THexViewer*) { HexVWorkEnd(); };
}

void TStatusProgress::BeginLoad(const QString& AText) {
  FBar->setValue(0);
  FBar->show();
  FText->show();
  FText->setText(AText);
  FBar->repaint();
  FText->repaint();
  QCoreApplication::processEvents();
}

void TStatusProgress::EndLoad() {
  FBar->hide();
  FText->clear();
  QCoreApplication::processEvents();
}

}  // namespace iw
