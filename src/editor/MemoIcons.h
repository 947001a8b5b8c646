// The context menu's icons (Cut, Copy, Paste, Undo, Redo): line art on a
// 24 x 24 grid with 2-unit round strokes, drawn in a stroke colour that suits
// the menu's background, so they read in the light and the dark theme alike.
#pragma once

#include <QColor>
#include <QPixmap>

class QPainter;

namespace memo {

enum class TMenuIcon { Cut, Copy, Paste, Undo, Redo };

// Light strokes on a dark background, grey ones on a light background (the
// colours of the application's white and gray icon sets).
QColor IconStrokeFor(const QColor& ABackground);
// Draws the icon's lines on the 24 x 24 grid with the painter's pen.
void DrawMenuIcon(TMenuIcon AIcon, QPainter& APainter);
// The icon at ASize x ASize device-independent pixels.
QPixmap MenuIcon(TMenuIcon AIcon, const QColor& AStroke, int ASize = 16, qreal ADevicePixelRatio = 1);

}  // namespace memo
