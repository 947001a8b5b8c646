// Window placement; see WindowPlacement.h.
#include "app/window/WindowPlacement.h"

#include <algorithm>
#include <limits>

namespace iw {
namespace {

constexpr int MinSide = 100;
constexpr int TitleStrip = 30;  // the part of the window a user must reach to move it

// The distance is zero for a point inside the screen. QRect's right() and bottom() are the last
// pixel inside. qint64 keeps the squares of large offsets from overflowing.
qint64 DistanceSquared(const QRect& AScreen, const QPoint& APoint) {
  const qint64 dx = APoint.x() < AScreen.left() ? AScreen.left() - APoint.x()
                    : APoint.x() > AScreen.right() ? APoint.x() - AScreen.right() : 0;
  const qint64 dy = APoint.y() < AScreen.top() ? AScreen.top() - APoint.y()
                    : APoint.y() > AScreen.bottom() ? APoint.y() - AScreen.bottom() : 0;
  return dx * dx + dy * dy;
}

}  // namespace

// The halves are taken in double and the difference is truncated toward zero. For example, a 1920
// screen and a 1001 window give 960 − 500.5 = 459.5, so 459. A window larger than the screen gets
// a negative offset.
QPoint CentredOrigin(const QRect& AScreen, const QSize& ASize) {
  return QPoint(AScreen.left() + static_cast<int>(AScreen.width() / 2.0 - ASize.width() / 2.0),
                AScreen.top() + static_cast<int>(AScreen.height() / 2.0 - ASize.height() / 2.0));
}

QRect KeepOnScreen(int ALeft, int ATop, int AWidth, int AHeight, const QList<QRect>& AScreens,
                   const QSize& ADefaultSize) {
  // Far beyond any screen, and small enough that a rectangle's right and bottom
  // edges (left + width) never overflow.
  constexpr int Far = 1 << 24;
  // Each value is clamped before the QRect is built, so a stored value near the integer limit
  // cannot overflow left + width.
  return KeepOnScreen(QRect(std::clamp(ALeft, -Far, Far), std::clamp(ATop, -Far, Far), std::clamp(AWidth, 0, Far),
                            std::clamp(AHeight, 0, Far)),
                      AScreens, ADefaultSize);
}

QRect KeepOnScreen(const QRect& AStored, const QList<QRect>& AScreens, const QSize& ADefaultSize) {
  // With no screens, even a size below 100 is returned unchanged.
  if (AScreens.isEmpty()) return AStored;
  QRect rect = AStored;
  // If either side is below 100, both sides are reset to ADefaultSize.
  if (rect.width() < MinSide || rect.height() < MinSide) rect.setSize(ADefaultSize);
  // The first screen in list order that the top 30 rows touch is the one used.
  const QRect title(rect.left(), rect.top(), rect.width(), TitleStrip);
  const QRect* screen = nullptr;
  for (const QRect& candidate : AScreens) {
    if (candidate.intersects(title)) {
      screen = &candidate;
      break;
    }
  }
  const bool reachable = screen != nullptr;
  // When no screen is reached, the nearest screen to the window's centre is used; on a tie the
  // earlier screen wins. The list is not empty here, so a screen is always found.
  if (!screen) {
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect& candidate : AScreens) {
      const qint64 distance = DistanceSquared(candidate, rect.center());
      if (distance < best) {
        best = distance;
        screen = &candidate;
      }
    }
  }
  // The size is cut after the default-size step, so a default that is too large is cut as well.
  rect.setWidth(std::min(rect.width(), screen->width()));
  rect.setHeight(std::min(rect.height(), screen->height()));
  // Only a window that was off every screen is centred; a reachable one keeps its left and top.
  if (!reachable) rect.moveTopLeft(CentredOrigin(*screen, rect.size()));
  // The title strip stays on the screen it is on.
  if (rect.top() < screen->top()) rect.moveTop(screen->top());
  // The left edge is never changed. For example, on a screen whose bottom is 1079, any top past
  // 1049 moves to 1049.
  if (rect.top() > screen->bottom() - TitleStrip) rect.moveTop(screen->bottom() - TitleStrip);
  return rect;
}

}  // namespace iw
