// Reading and writing the settings file's sections; see AppSettings.h.
#include "app/settings/AppSettings.h"

#include "platform/IniFile.h"

#include <charconv>
#include <cmath>
#include <exception>

namespace iw {
namespace {

constexpr const char* kStylers = "Stylers";
constexpr const char* kTheme = "Theme";
constexpr const char* kControls = "Controls";
constexpr const char* kGutterColor = "MemoGutterFontColor";
constexpr const char* kSearch = "SearchInFiles";
constexpr const char* kGeneral = "General";
constexpr const char* kPosition = "Position";

// Keys in the Stylers section are the styler's component name, a dot, then the element's display
// name, e.g. component "X" and element "Y" give "X.Y"; renaming a display name leaves its stored
// colour unread.
std::string StylerKey(const TStylerColors& AStyler, const QString& AName) {
  return (AStyler.FComponentName + QLatin1Char('.') + AName).toStdString();
}

// The gutter width as the shortest decimal text that reads back as the same float.
std::string FloatText(float AValue) {
  // 32 characters hold the longest shortest-form float text; std::to_chars without a precision
  // picks the shortest round-tripping digits, so 0.1f gives "0.1", not "0.100000001".
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, AValue);
  return std::string(buffer, static_cast<size_t>(result.ptr - buffer));
}

// Every write goes through here, so that one bad key does not stop the rest.
class TWriter {
 public:
  // Keeps only a reference: the writer must not outlive the ini file it was given.
  explicit TWriter(TIniFile& AIni) : FIni(AIni) {}

  template <class TWrite>
  void Guard(TWrite AWrite) {
    try {
      AWrite(FIni);
    } catch (const EIniFileError&) {
      if (!FError) FError = std::current_exception();
    }
  }
  void String(const char* ASection, const std::string& AKey, const QString& AValue) {
    Guard([&](TIniFile& ini) { ini.WriteString(ASection, AKey, AValue.toStdString()); });
  }
  void Integer(const char* ASection, const std::string& AKey, int32_t AValue) {
    Guard([&](TIniFile& ini) { ini.WriteInteger(ASection, AKey, AValue); });
  }
  void Bool(const char* ASection, const std::string& AKey, bool AValue) {
    Guard([&](TIniFile& ini) { ini.WriteBool(ASection, AKey, AValue); });
  }
  void Color(const char* ASection, const std::string& AKey, uint32_t AValue) {
    Guard([&](TIniFile& ini) { ini.WriteColor(ASection, AKey, AValue); });
  }
  // Must come after the last write: it rethrows the first stored failure, which would otherwise go
  // unreported.
  void Finish() {
    if (FError) std::rethrow_exception(FError);
  }

 private:
  TIniFile& FIni;
  std::exception_ptr FError;
};

// Each read falls back to the colour already in ASettings, so a missing key keeps the caller's
// value, not a fresh default.
void ReadStylers(const TIniFile& AIni, TAppSettings& ASettings) {
  for (TStylerColors& styler : ASettings.FStylers) {
    for (TElementColor& element : styler.FElements) {
      element.FColor = AIni.ReadColor(kStylers, StylerKey(styler, element.FDisplayName), element.FColor);
    }
    // These five names must match the ones WriteStylers uses, or a saved colour is not read back.
    auto read = [&](const char* AName, uint32_t& AColor) {
      AColor = AIni.ReadColor(kStylers, StylerKey(styler, QLatin1String(AName)), AColor);
    };
    read("CommentStyle", styler.FCommentStyle);
    read("NumberStyle", styler.FNumberStyle);
    read("HighlightStyle", styler.FHighlightStyle);
    read("HighlightStyleBackground", styler.FHighlightStyleBackground);
    read("URLStyle", styler.FURLStyle);
  }
}

void WriteStylers(TWriter& AWriter, const TAppSettings& ASettings) {
  for (const TStylerColors& styler : ASettings.FStylers) {
    for (const TElementColor& element : styler.FElements) {
      AWriter.Color(kStylers, StylerKey(styler, element.FDisplayName), element.FColor);
    }
    auto write = [&](const char* AName, uint32_t AColor) {
      AWriter.Color(kStylers, StylerKey(styler, QLatin1String(AName)), AColor);
    };
    write("CommentStyle", styler.FCommentStyle);
    write("NumberStyle", styler.FNumberStyle);
    write("HighlightStyle", styler.FHighlightStyle);
    write("HighlightStyleBackground", styler.FHighlightStyleBackground);
    write("URLStyle", styler.FURLStyle);
  }
}

// Text goes through UTF-8 both ways (toStdString and fromStdString), matching the writer's
// conversion.
QString ReadQString(const TIniFile& AIni, const char* ASection, const char* AKey, const QString& ADefault) {
  return QString::fromStdString(AIni.ReadString(ASection, AKey, ADefault.toStdString()));
}

void ReadMemoSettings(const TIniFile& AIni, TMemoSettings& AMemo) {
  // Defaults come from a fresh TMemoSettings, so a missing key resets a memo setting to its
  // default, whatever AMemo held before.
  const TMemoSettings d;
  AMemo.FShowActiveLine = AIni.ReadBool(kGeneral, "ShowActiveLine", d.FShowActiveLine);
  AMemo.FShowActiveIndicator = AIni.ReadBool(kGeneral, "ShowActiveLineIndicator", d.FShowActiveIndicator);
  AMemo.FAutoOpen = AIni.ReadBool(kGeneral, "AutoOpenForm", d.FAutoOpen);
  AMemo.FMarginVisible = AIni.ReadBool(kGeneral, "MarginVisible", d.FMarginVisible);
  AMemo.FMarginColumn = AIni.ReadInteger(kGeneral, "MarginColumn", d.FMarginColumn);
  AMemo.FGutterVisible = AIni.ReadBool(kGeneral, "GutterVisible", d.FGutterVisible);
  AMemo.FGutterShowLineNumbers = AIni.ReadBool(kGeneral, "GutterLine", d.FGutterShowLineNumbers);
  AMemo.FGutterShowLeadingZeroes = AIni.ReadBool(kGeneral, "GutterZeroes", d.FGutterShowLeadingZeroes);
  // Read as a double so an out-of-range value can be caught before narrowing; 1e40 or NaN (its
  // comparison is false) falls back to the default.
  const double width = AIni.ReadFloat(kGeneral, "GutterWidth", d.FGutterWidth);
  // A width beyond float's range is no gutter width a person wrote.
  AMemo.FGutterWidth = std::fabs(width) <= 1e30 ? static_cast<float>(width) : d.FGutterWidth;
  AMemo.FTabStop = AIni.ReadBool(kGeneral, "TabStop", d.FTabStop);
  // Tabs are expanded to this many blanks on every store: a size below 1 or far beyond
  // what the options allow would wreck or flood every loaded text.
  const int32_t tabSize = AIni.ReadInteger(kGeneral, "TabSize", d.FTabSize);
  // An out-of-range size, e.g. 0, takes the default rather than being clamped.
  AMemo.FTabSize = tabSize >= MinTabSize && tabSize <= MaxTabSize ? tabSize : d.FTabSize;
  AMemo.FSmartTabs = AIni.ReadBool(kGeneral, "SmartSize", d.FSmartTabs);
  AMemo.FWantTab = AIni.ReadBool(kGeneral, "WantTab", d.FWantTab);
}

void WriteMemoSettings(TWriter& AWriter, const TMemoSettings& AMemo) {
  AWriter.Bool(kGeneral, "ShowActiveLine", AMemo.FShowActiveLine);
  AWriter.Bool(kGeneral, "ShowActiveLineIndicator", AMemo.FShowActiveIndicator);
  AWriter.Bool(kGeneral, "AutoOpenForm", AMemo.FAutoOpen);
  AWriter.Bool(kGeneral, "MarginVisible", AMemo.FMarginVisible);
  AWriter.Integer(kGeneral, "MarginColumn", AMemo.FMarginColumn);
  AWriter.Bool(kGeneral, "GutterVisible", AMemo.FGutterVisible);
  AWriter.Bool(kGeneral, "GutterLine", AMemo.FGutterShowLineNumbers);
  AWriter.Bool(kGeneral, "GutterZeroes", AMemo.FGutterShowLeadingZeroes);
  // Written through Guard directly, as TWriter has no float writer; the shortest-form text reads
  // back through ReadFloat as the same float.
  AWriter.Guard(
      [&](TIniFile& ini) { ini.WriteString(kGeneral, "GutterWidth", FloatText(AMemo.FGutterWidth)); });
  AWriter.Bool(kGeneral, "TabStop", AMemo.FTabStop);
  AWriter.Integer(kGeneral, "TabSize", AMemo.FTabSize);
  AWriter.Bool(kGeneral, "SmartSize", AMemo.FSmartTabs);
  AWriter.Bool(kGeneral, "WantTab", AMemo.FWantTab);
}

}  // namespace

void TAppSettings::CentreOn(int AScreenWidth, int AScreenHeight) {
  // Halves are computed in double and truncated toward zero: screen 1920 and width 800 give 560;
  // screen 1000 and width 1201 give -100.5, so -100, and a window wider than the screen gets a
  // negative origin.
  FLeft = static_cast<int32_t>(std::trunc(AScreenWidth / 2.0 - FWidth / 2.0));
  FTop = static_cast<int32_t>(std::trunc(AScreenHeight / 2.0 - FHeight / 2.0));
}

void ReadAppSettings(const TIniFile& AIni, TAppSettings& ASettings) {
  // Most values fall back to a fresh TAppSettings, but TabControl1.Visible, Splitter1.Visible,
  // Left and Top fall back to what ASettings already holds, e.g. a position set by CentreOn before
  // this call.
  const TAppSettings d;
  TAppSettings& s = ASettings;
  ReadStylers(AIni, s);
  s.FThemeIndex = AIni.ReadInteger(kTheme, "Index", d.FThemeIndex);
  s.FPluginsPanelVisible = AIni.ReadBool(kControls, "PluginsPanel.Visible", d.FPluginsPanelVisible);
  s.FTabControl1Visible = AIni.ReadBool(kControls, "TabControl1.Visible", s.FTabControl1Visible);
  s.FSplitter1Visible = AIni.ReadBool(kControls, "Splitter1.Visible", s.FSplitter1Visible);
  s.FMemoGutterLightFontColor = AIni.ReadColor(kGutterColor, "Light", d.FMemoGutterLightFontColor);
  s.FMemoGutterDarkFontColor = AIni.ReadColor(kGutterColor, "Dark", d.FMemoGutterDarkFontColor);
  s.FRTLPath = ReadQString(AIni, kSearch, "RTL", d.FRTLPath);
  s.FSearchPath = ReadQString(AIni, kSearch, "SearchPath", d.FSearchPath);
  s.FFileNameMask = ReadQString(AIni, kSearch, "FileNameMask", d.FFileNameMask);
  s.FFoldersInclude = ReadQString(AIni, kSearch, "FoldersInclude", d.FFoldersInclude);
  s.FFoldersExclude = ReadQString(AIni, kSearch, "FoldersExclude", d.FFoldersExclude);
  s.FCaseSensitive = AIni.ReadBool(kSearch, "CaseSensitive", d.FCaseSensitive);
  ReadMemoSettings(AIni, s.FMemoSettings);
  s.FFullScreen = AIni.ReadBool(kPosition, "FullScreen", d.FFullScreen);
  // In full screen the position keys are not read, so Left, Top, Width and Height keep the
  // caller's values; WriteAppSettings likewise skips them.
  if (s.FFullScreen) return;
  s.FLeft = AIni.ReadInteger(kPosition, "Left", s.FLeft);
  s.FTop = AIni.ReadInteger(kPosition, "Top", s.FTop);
  s.FWidth = AIni.ReadInteger(kPosition, "Width", d.FWidth);
  s.FHeight = AIni.ReadInteger(kPosition, "Height", d.FHeight);
}

void WriteAppSettings(TIniFile& AIni, const TAppSettings& ASettings) {
  const TAppSettings& s = ASettings;
  // Every write below goes through w, so one failing key does not stop the others; the first
  // failure surfaces at Finish.
  TWriter w(AIni);
  WriteStylers(w, s);
  w.Integer(kTheme, "Index", s.FThemeIndex);
  w.Bool(kControls, "PluginsPanel.Visible", s.FPluginsPanelVisible);
  w.Bool(kControls, "TabControl1.Visible", s.FTabControl1Visible);
  w.Bool(kControls, "Splitter1.Visible", s.FSplitter1Visible);
  w.Color(kGutterColor, "Light", s.FMemoGutterLightFontColor);
  w.Color(kGutterColor, "Dark", s.FMemoGutterDarkFontColor);
  w.String(kSearch, "RTL", s.FRTLPath);
  w.String(kSearch, "SearchPath", s.FSearchPath);
  w.String(kSearch, "FileNameMask", s.FFileNameMask);
  w.String(kSearch, "FoldersInclude", s.FFoldersInclude);
  w.String(kSearch, "FoldersExclude", s.FFoldersExclude);
  w.Bool(kSearch, "CaseSensitive", s.FCaseSensitive);
  WriteMemoSettings(w, s.FMemoSettings);
  w.Bool(kPosition, "FullScreen", s.FFullScreen);
  // Position keys are written only outside full screen, the same condition under which
  // ReadAppSettings reads them.
  if (!s.FFullScreen) {
    w.Integer(kPosition, "Left", s.FLeft);
    w.Integer(kPosition, "Top", s.FTop);
    w.Integer(kPosition, "Width", s.FWidth);
    w.Integer(kPosition, "Height", s.FHeight);
  }
  // Rethrows the first write failure only after every section has been attempted.
  w.Finish();
}

}  // namespace iw
