// Writes every theme icon, white set on the dark background and grey set on the
// light one, at 32 and 64 pixels, into one PNG for review:
//   icon-sheet OUT.png
#include "app/window/ThemeIcons.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icon-sheet OUT.png\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const int tags[] = {1, 2, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16};
  const int count = static_cast<int>(std::size(tags));
  QImage sheet(count * 80 + 16, 4 * 80, QImage::Format_ARGB32);
  QPainter painter(&sheet);
  painter.fillRect(0, 0, sheet.width(), 160, QColor(0x2B, 0x2B, 0x2B));
  painter.fillRect(0, 160, sheet.width(), 160, QColor(0xF0, 0xF0, 0xF0));
  for (int i = 0; i < count; ++i) {
    const int x = 16 + i * 80;
    painter.drawPixmap(x, 16, iw::ThemeIcon(tags[i], iw::TIconSet::White, 32));
    painter.drawPixmap(x, 72, iw::ThemeIcon(tags[i], iw::TIconSet::White, 64));
    painter.drawPixmap(x, 176, iw::ThemeIcon(tags[i], iw::TIconSet::Gray, 32));
    painter.drawPixmap(x, 232, iw::ThemeIcon(tags[i], iw::TIconSet::Gray, 64));
  }
  painter.end();
  if (!sheet.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
