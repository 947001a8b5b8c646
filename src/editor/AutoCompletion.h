// The editor control's completion settings (property AutoCompletion).
#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

class TQorFMXMemo;

// The label part "autocompletionfont" of the control's style: the font and
// colour of the completion items. Color 0 is the list's own text colour (the
// application style's).
struct TMemoLabelPart {
  QFont Font;
  uint32_t Color = 0;  // ARGB
};

class TAutoCompletion {
 public:
  explicit TAutoCompletion(TQorFMXMemo* AOwner = nullptr) : FOwner(AOwner) {}
  TAutoCompletion(const TAutoCompletion&) = delete;
  TAutoCompletion& operator=(const TAutoCompletion&) = delete;

  // Copies every setting; the owner stays.
  void Assign(const TAutoCompletion& ASource);

  TQorFMXMemo* Owner() const { return FOwner; }
  // Every character of it opens the popup when typed.
  const QString& StartToken() const { return FStartToken; }
  void SetStartToken(const QString& AValue) { FStartToken = AValue; }
  int Width() const { return FWidth; }  // when AutoWidth is off
  void SetWidth(int AValue) { FWidth = AValue; }
  int MaxWidth() const { return FMaxWidth; }  // caps the automatic width when above 0
  void SetMaxWidth(int AValue) { FMaxWidth = AValue; }
  // A refresh keeps entries that start with the typed token; off: that contain it.
  bool FromFirstChar() const { return FFromFirstChar; }
  void SetFromFirstChar(bool AValue) { FFromFirstChar = AValue; }
  bool AutoWidth() const { return FAutoWidth; }  // as wide as the widest entry
  void SetAutoWidth(bool AValue) { FAutoWidth = AValue; }
  bool Active() const { return FActive; }
  void SetActive(bool AValue) { FActive = AValue; }
  int Height() const { return FHeight; }  // when AutoCompletionCount is -1
  void SetHeight(int AValue) { FHeight = AValue; }
  // As high as this many entries (fewer when the list has fewer); -1 uses Height.
  int AutoCompletionCount() const { return FAutoCompletionCount; }
  void SetAutoCompletionCount(int AValue) { FAutoCompletionCount = AValue; }

 private:
  TQorFMXMemo* FOwner;
  QString FStartToken = QStringLiteral(".");
  int FWidth = 200;
  int FMaxWidth = 0;
  bool FFromFirstChar = true;
  bool FAutoWidth = true;
  bool FActive = true;
  int FHeight = 100;
  int FAutoCompletionCount = 8;
};
