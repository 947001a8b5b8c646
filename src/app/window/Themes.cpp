// Theme palettes; see Themes.h.
#include "app/window/Themes.h"

#include <algorithm>
#include <cmath>

namespace iw {
namespace {

// Only the three text roles of the Disabled group are changed. Every other disabled role keeps the
// colour the earlier setColor calls gave to all groups, so this must run after them.
void SetDisabled(QPalette& APalette, const QColor& AText) {
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    APalette.setColor(QPalette::Disabled, role, AText);
  }
}

// Takes the 8-bit channel at AShift and converts it from sRGB to linear light, with a straight
// segment up to 0.03928 and a 2.4 power curve above it.
double Channel(uint32_t AColor, int AShift) {
  const double c = ((AColor >> AShift) & 0xFF) / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Weights red (bits 16-23), green and blue into one luminance. White gives 1, black 0, and alpha
// is ignored.
double Luminance(uint32_t AColor) {
  return 0.2126 * Channel(AColor, 16) + 0.7152 * Channel(AColor, 8) + 0.0722 * Channel(AColor, 0);
}

// Moves each colour channel AShare of the way to ATarget and keeps AColor's alpha. For example, a
// channel of 0x80 mixed halfway toward 0xFF is 128 + 127 × 0.5 = 191.5, which rounds to 192.
uint32_t Mix(uint32_t AColor, uint32_t ATarget, double AShare) {
  uint32_t result = AColor & 0xFF000000u;
  for (const int shift : {16, 8, 0}) {
    const double from = (AColor >> shift) & 0xFF;
    const double to = (ATarget >> shift) & 0xFF;
    result |= static_cast<uint32_t>(std::lround(from + (to - from) * AShare)) << shift;
  }
  return result;
}

}  // namespace

// The lighter luminance plus 0.05 over the darker plus 0.05, so argument order does not matter.
// Black against white is 1.05 / 0.05 = 21, and equal colours give 1.
double ContrastRatio(uint32_t AColor, uint32_t ABackground) {
  const double a = Luminance(AColor);
  const double b = Luminance(ABackground);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Grey 0xC0 on white has a ratio of about 1.82, below 3, so the target is black. Step 4 (share
// 0.2, channel 154) reaches about 2.82, and step 5 (share 0.25, channel 144) reaches about 3.19,
// so 0xFF909090 is returned.
uint32_t ReadableColor(uint32_t AColor, uint32_t ABackground, double AMinRatio) {
  if ((AColor >> 24) == 0 || ContrastRatio(AColor, ABackground) >= AMinRatio) return AColor;
  // A background with luminance above 0.18 is darkened against; any other is lightened against.
  const uint32_t target = Luminance(ABackground) > 0.18 ? 0xFF000000u : 0xFFFFFFFFu;
  for (int step = 1; step <= 20; ++step) {
    const uint32_t mixed = Mix(AColor, target, step / 20.0);
    if (ContrastRatio(mixed, ABackground) >= AMinRatio) return mixed;
  }
  // Step 20 already gave the pure target. This is reached when even black or white cannot reach
  // AMinRatio, and it returns that target with AColor's alpha.
  return (AColor & 0xFF000000u) | (target & 0x00FFFFFFu);
}

QPalette TTheme::Palette() const {
  return FDark ? DarkPalette() : LightPalette();
}

// Theme 1 is light, with gray icons and black editor text. Theme 2 is dark, with white icons and
// editor text matching the dark palette's Text colour. Any other index has no theme.
std::optional<TTheme> ThemeByIndex(int AThemeIndex) {
  if (AThemeIndex == 1) return TTheme{1, false, 0xFF000000, TIconSet::Gray};
  if (AThemeIndex == 2) return TTheme{2, true, 0xFFF5F5F5, TIconSet::White};
  return std::nullopt;
}

// Light, Midlight and Shadow are not set here; they keep QPalette's defaults. The dark palette
// sets all five shade roles.
QPalette LightPalette() {
  QPalette p;
  p.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
  p.setColor(QPalette::WindowText, QColor(0x16, 0x16, 0x16));
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::AlternateBase, QColor(0xF5, 0xF5, 0xF5));
  p.setColor(QPalette::Text, Qt::black);
  p.setColor(QPalette::Button, QColor(0xE8, 0xE8, 0xE8));
  p.setColor(QPalette::ButtonText, QColor(0x16, 0x16, 0x16));
  p.setColor(QPalette::BrightText, Qt::red);
  p.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xDC));
  p.setColor(QPalette::ToolTipText, Qt::black);
  p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
  p.setColor(QPalette::Link, QColor(0x00, 0x66, 0xCC));
  p.setColor(QPalette::Mid, QColor(0xB8, 0xB8, 0xB8));
  p.setColor(QPalette::Dark, QColor(0xA0, 0xA0, 0xA0));
  SetDisabled(p, QColor(0x9A, 0x9A, 0x9A));
  return p;
}

QPalette DarkPalette() {
  QPalette p;
  p.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
  p.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
  p.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
  p.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
  p.setColor(QPalette::Text, QColor(0xF5, 0xF5, 0xF5));
  p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
  p.setColor(QPalette::ButtonText, QColor(0xE0, 0xE0, 0xE0));
  p.setColor(QPalette::BrightText, QColor(0xFF, 0x60, 0x60));
  p.setColor(QPalette::Highlight, QColor(0x2A, 0x6E, 0xA8));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::ToolTipBase, QColor(0x3A, 0x3A, 0x3A));
  p.setColor(QPalette::ToolTipText, QColor(0xE0, 0xE0, 0xE0));
  p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
  p.setColor(QPalette::Link, QColor(0x5C, 0xB0, 0xFF));
  p.setColor(QPalette::Light, QColor(0x4A, 0x4A, 0x4A));
  p.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x40));
  p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
  p.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
  p.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
  SetDisabled(p, QColor(0x6E, 0x6E, 0x6E));
  return p;
}

}  // namespace iw
