// Icon drawing; see ThemeIcons.h. Every icon is drawn on a 24 x 24 grid with 2-unit
// round strokes and scaled to the asked size.
#include "app/window/ThemeIcons.h"

#include "editor/MemoIcons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace iw {
namespace {

// The pen colour of every icon: a light grey for the White set and a darker grey for any other
// set.
QColor SetColor(TIconSet ASet) {
  return ASet == TIconSet::White ? QColor(0xE0, 0xE0, 0xE0) : QColor(0x5A, 0x5A, 0x5A);
}

// Draws the points as an open line. Polygon below also joins the last point back to the first.
void Polyline(QPainter& APainter, std::initializer_list<QPointF> APoints) {
  APainter.drawPolyline(APoints.begin(), static_cast<int>(APoints.size()));
}

void Polygon(QPainter& APainter, std::initializer_list<QPointF> APoints) {
  APainter.drawPolygon(APoints.begin(), static_cast<int>(APoints.size()));
}

void Folder(QPainter& p) {
  Polygon(p, {{3, 5}, {9, 5}, {11, 7.5}, {21, 7.5}, {21, 19}, {3, 19}});
}

void Save(QPainter& p) {
  Polygon(p, {{4, 4}, {17, 4}, {20, 7}, {20, 20}, {4, 20}});
  Polyline(p, {{8, 4}, {8, 9}, {15, 9}, {15, 4}});
  Polyline(p, {{7.5, 20}, {7.5, 13.5}, {16.5, 13.5}, {16.5, 20}});
}

// The editing icons are the editor's own context-menu drawings.
void Cut(QPainter& p) { memo::DrawMenuIcon(memo::TMenuIcon::Cut, p); }
void Copy(QPainter& p) { memo::DrawMenuIcon(memo::TMenuIcon::Copy, p); }
void Paste(QPainter& p) { memo::DrawMenuIcon(memo::TMenuIcon::Paste, p); }
void Undo(QPainter& p) { memo::DrawMenuIcon(memo::TMenuIcon::Undo, p); }
void Redo(QPainter& p) { memo::DrawMenuIcon(memo::TMenuIcon::Redo, p); }

// The handle starts on the lens rim at 45 degrees down and to the right: d = r/√2 makes (d, d)
// exactly r long. For Search, r 6.5 gives d ≈ 4.6, so the handle runs from about (15.1, 15.1) to
// (21, 21).
void Magnifier(QPainter& p, QPointF ACentre, qreal ARadius, QPointF AHandleEnd) {
  p.drawEllipse(ACentre, ARadius, ARadius);
  const qreal d = ARadius / std::sqrt(2.0);
  p.drawLine(ACentre + QPointF(d, d), AHandleEnd);
}

void SearchInFiles(QPainter& p) {
  Polyline(p, {{10, 22}, {4, 22}, {4, 2}, {13, 2}, {18, 7}, {18, 10}});
  Polyline(p, {{13, 2}, {13, 7}, {18, 7}});
  Magnifier(p, {14.5, 15.5}, 3.5, {21, 22});
}

void Split(QPainter& p) {
  p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
  p.drawLine(QPointF(12, 4), QPointF(12, 20));
}

void Close(QPainter& p) {
  p.drawLine(QPointF(6, 6), QPointF(18, 18));
  p.drawLine(QPointF(18, 6), QPointF(6, 18));
}

void Refresh(QPainter& p) {
  QPainterPath arc;
  const QRectF circle(4, 4, 16, 16);
  arc.arcMoveTo(circle, 30);
  // Qt counts angles counterclockwise from three o'clock, so starting at 30 degrees and sweeping
  // 300 leaves a 60-degree gap on the right side of the circle.
  arc.arcTo(circle, 30, 300);
  p.drawPath(arc);
  const QPointF tip = arc.pointAtPercent(0);  // the arc's start, at the upper right
  // The arrowhead's two strokes meet at the arc's start point.
  Polyline(p, {tip + QPointF(-4, -1.5), tip, tip + QPointF(1, -4.5)});
}

void ExpandAll(QPainter& p) {
  Polyline(p, {{6, 6}, {12, 12}, {18, 6}});
  Polyline(p, {{6, 12}, {12, 18}, {18, 12}});
}

void Search(QPainter& p) {
  Magnifier(p, {10.5, 10.5}, 6.5, {21, 21});
}

using TDraw = void (*)(QPainter&);

// Only the tags listed here have a drawer. Any other tag, such as 3, 10, 11 or anything above 16,
// gives nullptr, which makes HasThemeIcon false and ThemeIcon return a null pixmap.
TDraw DrawerOf(int ATag) {
  switch (ATag) {
    case 1:
      return Folder;
    case 2:
      return Save;
    case 4:
      return Cut;
    case 5:
      return Copy;
    case 6:
      return Paste;
    case 7:
      return Undo;
    case 8:
      return Redo;
    case 9:
      return SearchInFiles;
    case 12:
      return Split;
    case 13:
      return Close;
    case 14:
      return Refresh;
    case 15:
      return ExpandAll;
    case 16:
      return Search;
    default:
      return nullptr;
  }
}

}  // namespace

bool HasThemeIcon(int ATag) {
  return DrawerOf(ATag) != nullptr;
}

// The image is sized in device pixels, rounded up. For example, ASize 32 at ratio 1.5 gives 48
// pixels and a scale of 48/24 = 2, so the 2-unit stroke becomes 4 pixels wide. The ratio is set on
// the pixmap so it still lays out at 32 logical pixels. A size of zero or less returns a null
// pixmap.
QPixmap ThemeIcon(int ATag, TIconSet ASet, int ASize, qreal ADevicePixelRatio) {
  const TDraw draw = DrawerOf(ATag);
  if (draw == nullptr || ASize <= 0) return {};
  const int pixels = static_cast<int>(std::ceil(ASize * ADevicePixelRatio));
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  // A new QImage's pixels are not initialised, so the image is cleared to transparent before
  // anything is drawn.
  image.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it ends, and finishes painting, before the image
    // is turned into a pixmap.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / 24.0, pixels / 24.0);
    painter.setPen(QPen(SetColor(ASet), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    draw(painter);
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(ADevicePixelRatio);
  return pixmap;
}

}  // namespace iw
