// Where the main window goes when its stored position is applied.
#pragma once

#include <QList>
#include <QRect>

namespace iw {

// The origin that centres a window of ASize on AScreen (truncated halves).
QPoint CentredOrigin(const QRect& AScreen, const QSize& ASize);

// The stored geometry, kept usable: a size larger than the screen it lands on is
// cut to that screen, one below 100 x 100 takes ADefaultSize; a window whose title
// strip would lie off every screen (a screen gone since it was stored) is moved
// onto the nearest screen. AScreens are the screens' available areas; with none,
// the geometry is returned as it is.
QRect KeepOnScreen(const QRect& AStored, const QList<QRect>& AScreens, const QSize& ADefaultSize);
// The same for a geometry as the settings file stores it: any values, those no
// rectangle can hold (a left edge or width near the integer limit) included.
QRect KeepOnScreen(int ALeft, int ATop, int AWidth, int AHeight, const QList<QRect>& AScreens,
                   const QSize& ADefaultSize);

}  // namespace iw
