// Value-like settings of the editor control: gutter, active line.
#include "editor/MemoSettings.h"

// Writes the fields directly instead of going through the setters, so neither the equal-value
// check nor DoChange runs; a caller that wants the control to react must notify it itself.
void TQorFMXGutter::Assign(const TQorFMXGutter& ASource) {
  FFont = ASource.FFont;
  FDigitCount = ASource.FDigitCount;
  FNumberSuffix = ASource.FNumberSuffix;
  FLineNumberAt = ASource.FLineNumberAt;
  FLineNumberStart = ASource.FLineNumberStart;
  FShowLeadingZeros = ASource.FShowLeadingZeros;
  FShowLineNumbers = ASource.FShowLineNumbers;
  FFontColor = ASource.FFontColor;
}

// Virtual so a subclass can react to a change; the base only forwards to OnChange, and an empty
// OnChange leaves the change unreported.
void TQorFMXGutter::DoChange() {
  if (OnChange) OnChange();
}

// Each generated setter returns early on an equal value, so only a real change notifies:
// SetDigitCount(4) on a fresh gutter, whose default is 4, fires nothing.
#define IW_GUTTER_SETTER(Name, Type, Field) \
  void TQorFMXGutter::Set##Name(Type AValue) { \
    if (Field == AValue) return;             \
    Field = AValue;                          \
    DoChange();                              \
  }
IW_GUTTER_SETTER(DigitCount, int, FDigitCount)
IW_GUTTER_SETTER(Font, const QFont&, FFont)
IW_GUTTER_SETTER(FontColor, TAlphaColor, FFontColor)
IW_GUTTER_SETTER(LineNumberStart, int, FLineNumberStart)
IW_GUTTER_SETTER(NumberSuffix, const QString&, FNumberSuffix)
IW_GUTTER_SETTER(ShowLineNumbers, bool, FShowLineNumbers)
IW_GUTTER_SETTER(ShowLeadingZeros, bool, FShowLeadingZeros)
#undef IW_GUTTER_SETTER

void TQorFMXGutter::SetLineNumberAt(int AValue) {
  // FLineNumberAt stays 1 or more, since only this setter and Assign write it.
  if (AValue <= 0 || AValue == FLineNumberAt) return;
  FLineNumberAt = AValue;
  DoChange();
}

// Unlike the gutter's Assign, this one notifies once after copying, even when every value was
// already equal.
void TQorFMXActiveLineSettings::Assign(const TQorFMXActiveLineSettings& ASource) {
  FActiveLineAtCursor = ASource.FActiveLineAtCursor;
  FShowActiveLine = ASource.FShowActiveLine;
  FShowActiveLineIndicator = ASource.FShowActiveLineIndicator;
  Changed();
}

void TQorFMXActiveLineSettings::SetShowActiveLine(bool AValue) {
  if (FShowActiveLine == AValue) return;
  FShowActiveLine = AValue;
  Changed();
}

void TQorFMXActiveLineSettings::SetShowActiveLineIndicator(bool AValue) {
  if (FShowActiveLineIndicator == AValue) return;
  FShowActiveLineIndicator = AValue;
  Changed();
}

void TQorFMXActiveLineSettings::SetActiveLineAtCursor(bool AValue) {
  if (FActiveLineAtCursor == AValue) return;
  FActiveLineAtCursor = AValue;
  Changed();
}
