// Drawing of the context menu's icons; see MemoIcons.h.
#include "editor/MemoIcons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace memo {
namespace {

// Draws the points as one connected open line; the size is cast because drawPolyline takes an int
// count.
void Polyline(QPainter& APainter, std::initializer_list<QPointF> APoints) {
  APainter.drawPolyline(APoints.begin(), static_cast<int>(APoints.size()));
}

// Two rings of radius 3 at the bottom, with blades crossing from the rings' inner sides to the top
// corners.
void Cut(QPainter& P) {
  P.drawEllipse(QPointF(6.5, 17.5), 3, 3);
  P.drawEllipse(QPointF(17.5, 17.5), 3, 3);
  P.drawLine(QPointF(8.6, 15.4), QPointF(18, 4));
  P.drawLine(QPointF(15.4, 15.4), QPointF(6, 4));
}

// A front sheet at (9, 9) and the visible corner of the sheet behind it, drawn as an open outline
// that stops where the front sheet covers it.
void Copy(QPainter& P) {
  P.drawRoundedRect(QRectF(9, 9, 11, 11), 1.5, 1.5);
  Polyline(P, {{9, 15}, {4, 15}, {4, 4}, {15, 4}, {15, 9}});
}

// The board's outline is left open at the top between x 9 and 15, where the clip rectangle sits.
void Paste(QPainter& P) {
  Polyline(P, {{9, 5}, {5, 5}, {5, 21}, {19, 21}, {19, 5}, {15, 5}});
  P.drawRoundedRect(QRectF(9, 3, 6, 4), 1, 1);
}

// An arrowhead pointing left at (4, 9), then a shaft running right and bending down through two
// cubics of radius 5.5 back to x 11 at y 20.
void Undo(QPainter& P) {
  Polyline(P, {{9, 14}, {4, 9}, {9, 4}});
  QPainterPath Path(QPointF(4, 9));
  Path.lineTo(14.5, 9);
  Path.cubicTo(17.5, 9, 20, 11.5, 20, 14.5);
  Path.cubicTo(20, 17.5, 17.5, 20, 14.5, 20);
  Path.lineTo(11, 20);
  P.drawPath(Path);
}

// Mirrors Undo across the grid's vertical centre: x becomes 24 - x, so the arrowhead at x 4 lands
// at x 20. The transform is not restored afterwards.
void Redo(QPainter& P) {
  P.translate(24, 0);
  P.scale(-1, 1);
  Undo(P);
}

}  // namespace

void DrawMenuIcon(TMenuIcon AIcon, QPainter& APainter) {
  switch (AIcon) {
    case TMenuIcon::Cut: return Cut(APainter);
    case TMenuIcon::Copy: return Copy(APainter);
    case TMenuIcon::Paste: return Paste(APainter);
    case TMenuIcon::Undo: return Undo(APainter);
    case TMenuIcon::Redo: return Redo(APainter);
  }
}

QColor IconStrokeFor(const QColor& ABackground) {
  // Lightness is on Qt's 0 to 255 scale, so 128 splits dark from light backgrounds.
  return ABackground.lightness() < 128 ? QColor(0xE0, 0xE0, 0xE0) : QColor(0x5A, 0x5A, 0x5A);
}

QPixmap MenuIcon(TMenuIcon AIcon, const QColor& AStroke, int ASize, qreal ADevicePixelRatio) {
  if (ASize <= 0) return {};
  // For example, ASize 16 at ratio 1.25 gives ceil(20) = 20 pixels and a scale of 20/24; ASize 16
  // at ratio 1.5 gives 24 pixels and a scale of 1.
  const int Pixels = static_cast<int>(std::ceil(ASize * ADevicePixelRatio));
  QImage Image(Pixels, Pixels, QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::transparent);
  {
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.scale(Pixels / 24.0, Pixels / 24.0);
    Painter.setPen(QPen(AStroke, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    Painter.setBrush(Qt::NoBrush);
    DrawMenuIcon(AIcon, Painter);
  }
  QPixmap Pixmap = QPixmap::fromImage(Image);
  // With the ratio set, the pixmap reports ASize logical pixels, not Pixels.
  Pixmap.setDevicePixelRatio(ADevicePixelRatio);
  return Pixmap;
}

}  // namespace memo
