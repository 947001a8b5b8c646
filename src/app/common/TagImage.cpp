// The tagged image; see TagImage.h.
#include "app/common/TagImage.h"

namespace iw {

TTagImage::TTagImage(QWidget* AParent, const QString& AName, int ATag) : QLabel(AParent) {
  setObjectName(AName);
  SetTag(this, ATag);
  setScaledContents(true);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

}  // namespace iw
