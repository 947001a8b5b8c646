// Everything the settings file keeps, as one value, and its reading and writing.
//
// The main window copies its state into a TAppSettings before writing and takes it
// back after reading; the widgets never touch the INI file themselves. Sections, in
// the order they are written: Stylers, Theme, Controls, MemoGutterFontColor,
// SearchInFiles, General, Position.
#pragma once

#include "app/settings/MemoSettings.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace iw {

class TIniFile;

// One element style's font colour, keyed in the file by its display name.
struct TElementColor {
  QString FDisplayName;
  uint32_t FColor = 0;  // ARGB

  bool operator==(const TElementColor&) const = default;
};

// The colours of one language styler, under keys "<component name>.<element>".
struct TStylerColors {
  QString FComponentName;                // e.g. "QorFMXMemoPascalStyler1"
  std::vector<TElementColor> FElements;  // in the order of the styler's element styles
  uint32_t FCommentStyle = 0;            // text colours of the styler's own styles...
  uint32_t FNumberStyle = 0;
  uint32_t FHighlightStyle = 0;
  uint32_t FHighlightStyleBackground = 0;  // ...and the highlight background
  uint32_t FURLStyle = 0;

  bool operator==(const TStylerColors&) const = default;
};

struct TAppSettings {
  // Stylers. Read with the stylers' current colours as defaults.
  std::vector<TStylerColors> FStylers;
  // Theme: 1 light, 2 dark; any other value applies no theme.
  int32_t FThemeIndex = 2;
  // Controls. The side bar and its splitter default to their current visibility.
  bool FPluginsPanelVisible = false;
  bool FTabControl1Visible = true;
  bool FSplitter1Visible = true;
  // MemoGutterFontColor
  uint32_t FMemoGutterLightFontColor = 0xFF000000;
  uint32_t FMemoGutterDarkFontColor = 0xFFA9A9A9;
  // SearchInFiles. FRTLPath is the one copy of the runtime-library source folder:
  // the options overlay and the search panel's box both show and change this value.
  QString FRTLPath;
  QString FSearchPath;  // kept only to be written back
  QString FFileNameMask;
  QString FFoldersInclude;
  QString FFoldersExclude = QStringLiteral("__history;__recovery");
  bool FCaseSensitive = false;
  // General. Before writing, the window fills this from the source editor (the
  // focused one, else the middle pane's), FAutoOpen excepted.
  TMemoSettings FMemoSettings;
  // Position. Left and Top default to the centred position (CentreOn).
  bool FFullScreen = false;
  int32_t FLeft = 0;
  int32_t FTop = 0;
  int32_t FWidth = 712;
  int32_t FHeight = 480;

  // FLeft, FTop := the origin that centres a window of FWidth x FHeight on the screen.
  void CentreOn(int AScreenWidth, int AScreenHeight);

  bool operator==(const TAppSettings&) const = default;
};

// Reads every key. Missing keys and values that are not numbers keep the default:
// the value ASettings holds for the stylers, TabControl1, Splitter1 and the window
// position, the TAppSettings{} value for everything else. With "FullScreen" set, the
// position keys are not read.
void ReadAppSettings(const TIniFile& AIni, TAppSettings& ASettings);

// Writes every key in file order. In full screen only "FullScreen" of the Position
// section is written; the position keys keep what the file held. A key or value that
// cannot be written does not stop the others: the first such error is thrown
// (EIniFileError) after everything else was written.
void WriteAppSettings(TIniFile& AIni, const TAppSettings& ASettings);

}  // namespace iw
