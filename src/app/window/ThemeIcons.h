// The icons of the tool strip and the pane headers, drawn as line art in the colour
// of a theme's set: light strokes for the dark theme, grey ones for the light theme.
// An image asks for its icon by its tag.
#pragma once

#include <QPixmap>

namespace iw {

enum class TIconSet {
  White,  // on the dark theme
  Gray,   // on the light theme
};

// Tags: 1 explore and open file, 2 save, 4 cut, 5 copy, 6 paste, 7 undo, 8 redo,
// 9 search in files, 12 split, 13 close pane and clear search, 14 refresh,
// 15 expand all, 16 search.
bool HasThemeIcon(int ATag);
// The icon of a tag at ASize x ASize device-independent pixels; a null pixmap for a
// tag without an icon (such an image keeps its picture).
QPixmap ThemeIcon(int ATag, TIconSet ASet, int ASize = 32, qreal ADevicePixelRatio = 1);

}  // namespace iw
