// Colours and font styles of the stylers: ARGB colours and a character style.
#pragma once

#include <QString>
#include <cstdint>

// 32-bit ARGB colour; 0 means "no colour of its own" wherever a background is optional.
using TAlphaColor = uint32_t;

namespace TAlphaColors {
inline constexpr TAlphaColor Black = 0xFF000000;
inline constexpr TAlphaColor White = 0xFFFFFFFF;
inline constexpr TAlphaColor Green = 0xFF008000;
inline constexpr TAlphaColor Blue = 0xFF0000FF;
inline constexpr TAlphaColor Teal = 0xFF008080;
inline constexpr TAlphaColor Navy = 0xFF000080;
inline constexpr TAlphaColor Fuchsia = 0xFFFF00FF;
inline constexpr TAlphaColor Silver = 0xFFC0C0C0;
inline constexpr TAlphaColor Red = 0xFFFF0000;
inline constexpr TAlphaColor Yellow = 0xFFFFFF00;
}  // namespace TAlphaColors

// Font style set: bold, italic, underline, strike-out (one bit each).
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

// Colours of one kind of text (comments, numbers, URLs, highlight occurrences).
struct TCharStyle {
  TAlphaColor TextColor = 0;
  TAlphaColor BkColor = 0;  // 0: no background of its own
  TFontStyles Style = 0;

  void Assign(const TCharStyle& ASource) { *this = ASource; }
  bool operator==(const TCharStyle&) const = default;
};

// The font of an element style. Only the style set is used for drawing; family
// and size are kept because stored stylers carry them.
struct TElementFont {
  QString Family = QStringLiteral("Courier New");
  double Size = 8;
  TFontStyles Style = 0;

  bool operator==(const TElementFont&) const = default;
};
