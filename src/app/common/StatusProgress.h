// The status bar's progress display: the progress bar, the bold text over it and
// the bar's looping animation, shown while a folder is listed. The window counts
// as busy while the bar shows.
#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QProgressBar;
class QVariantAnimation;

namespace iw {

class TStatusProgress : public QObject {
  Q_OBJECT

 public:
  // AAnimation (may be null) runs while the bar shows, when the work asked for it.
  TStatusProgress(QProgressBar* ABar, QLabel* AText, QVariantAnimation* AAnimation,
                  QObject* AParent = nullptr);

  // Value 0, the animation on or off, the bar shown with AText; pending events run.
  void ProgressWorkBegin(const QString& AText, bool AAnimated);
  // A folder listing starts: "Prepearing files data..." with the animation.
  void ProgressAnimenteBegin();
  // The animation off; pending events run.
  void HexVWorkEnd();
  // The bar hidden with its text emptied.
  void EndLoad();

  bool AnimationEnabled() const { return FAnimationEnabled; }

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void SetAnimation(bool AEnabled);

  QProgressBar* FBar;
  QLabel* FText;
  QVariantAnimation* FAnimation;
  bool FAnimationEnabled = false;
};

}  // namespace iw
