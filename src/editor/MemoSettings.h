// Value-like settings of the editor control: gutter, active line, default colours.
#pragma once

#include <QFont>
#include <QString>
#include <functional>

#include "editor/MemoUtils.h"

// Colours of the control's default style (the parts the painter draws from).
struct TMemoStyleColors {
  TAlphaColor GutterGradientFrom = 0xFFE2E2E2;
  TAlphaColor GutterGradientTo = 0xFFFFFFFF;
  TAlphaColor GutterStroke = 0xFFC4C4C4;
  TAlphaColor MemoFill = 0xFFFFFFFF;  // background of the text area
  TAlphaColor MemoStroke = 0xFFC4C4C4;
  TAlphaColor ActiveLine = 0xFF1B26B5;
  TAlphaColor ActiveLineText = 0xFFFFFF00;
  TAlphaColor Band = 0xFFF8F6CF;
  TAlphaColor Selection = 0xFF0000FF;
  TAlphaColor SelectionText = 0xFFFFFFFF;
  TAlphaColor BreakLine = 0xFFFF0000;
  TAlphaColor BreakLineText = 0xFFFFFFFF;
  // Compares all twelve colours member by member, so a difference in any one makes two sets
  // unequal.
  bool operator==(const TMemoStyleColors&) const = default;
};

// Copying is deleted, so a gutter with the same settings is made by default construction followed
// by Assign, which leaves the target's OnChange in place.
class TQorFMXGutter {
 public:
  TQorFMXGutter() = default;
  virtual ~TQorFMXGutter() = default;
  TQorFMXGutter(const TQorFMXGutter&) = delete;
  TQorFMXGutter& operator=(const TQorFMXGutter&) = delete;

  // Copies every setting without firing OnChange.
  void Assign(const TQorFMXGutter& ASource);

  int DigitCount() const { return FDigitCount; }
  void SetDigitCount(int AValue);
  const QFont& Font() const { return FFont; }
  void SetFont(const QFont& AValue);
  TAlphaColor FontColor() const { return FFontColor; }
  void SetFontColor(TAlphaColor AValue);
  int LineNumberAt() const { return FLineNumberAt; }
  void SetLineNumberAt(int AValue);  // 0 or less is ignored
  int LineNumberStart() const { return FLineNumberStart; }
  void SetLineNumberStart(int AValue);
  const QString& NumberSuffix() const { return FNumberSuffix; }
  void SetNumberSuffix(const QString& AValue);
  bool ShowLineNumbers() const { return FShowLineNumbers; }
  void SetShowLineNumbers(bool AValue);
  bool ShowLeadingZeros() const { return FShowLeadingZeros; }
  void SetShowLeadingZeros(bool AValue);

  // Called by DoChange after a setter changes a value; when empty, changes pass unnoticed.
  std::function<void()> OnChange;

 protected:
  virtual void DoChange();

 private:
  // Defaults: four digits, line numbers shown and counted from 1, no suffix, leading zeros off.
  bool FShowLeadingZeros = false;
  int FDigitCount = 4;
  QString FNumberSuffix;
  // Kept at 1 or more by SetLineNumberAt.
  int FLineNumberAt = 1;
  bool FShowLineNumbers = true;
  int FLineNumberStart = 1;
  QFont FFont;
  TAlphaColor FFontColor = 0xFF000000;
};

// Copyable, unlike the gutter; each setter and Assign report through Changed.
class TQorFMXActiveLineSettings {
 public:
  void Assign(const TQorFMXActiveLineSettings& ASource);
  bool ShowActiveLine() const { return FShowActiveLine; }
  void SetShowActiveLine(bool AValue);
  bool ShowActiveLineIndicator() const { return FShowActiveLineIndicator; }
  void SetShowActiveLineIndicator(bool AValue);
  bool ActiveLineAtCursor() const { return FActiveLineAtCursor; }
  void SetActiveLineAtCursor(bool AValue);

  std::function<void()> OnChange;  // the control repaints

 private:
  // Defaults: the active line follows the cursor, but neither it nor its indicator is shown.
  bool FActiveLineAtCursor = true;
  bool FShowActiveLine = false;
  bool FShowActiveLineIndicator = false;
  // The single notification point of these settings; with no OnChange set, a change only updates
  // the field.
  void Changed() { if (OnChange) OnChange(); }
};
