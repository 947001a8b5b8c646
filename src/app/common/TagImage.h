// Tags on widgets, and the tagged image that shows one theme icon.
//
// A control that must be traced back to its pane carries the pane number as its
// tag; an image carries the index of its icon in the theme's icon set.
#pragma once

#include <QLabel>
#include <QObject>

namespace iw {

inline void SetTag(QObject* AObject, int ATag) { AObject->setProperty("Tag", ATag); }
// 0 for an object without a tag (and for none).
inline int TagOf(const QObject* AObject) { return AObject ? AObject->property("Tag").toInt() : 0; }

// An image control: its tag names its icon; UpdateImages gives it the icon of the
// current theme. It lets mouse events through to the button that holds it.
class TTagImage : public QLabel {
  Q_OBJECT

 public:
  TTagImage(QWidget* AParent, const QString& AName, int ATag);
  int Tag() const { return TagOf(this); }
};

}  // namespace iw
