// The editor control's key map without any widget: Qt key events turned into
// the control's key codes, and what each key does.
//
// The control works with Windows-style virtual key codes (Backspace 8, Tab 9,
// Enter 13, ..., letters by their upper-case character) plus a typed
// character and a shift state, so that the application's key handlers see the
// same values on every platform. A Qt key event carries all three at once.
// Ctrl+letter chords are recognised by key and modifiers; the control
// characters Qt puts in their text never type anything.
#pragma once

#include <QChar>
#include <QString>
#include <Qt>

// Key codes.
inline constexpr int vkBack = 8;
inline constexpr int vkTab = 9;
inline constexpr int vkReturn = 13;
inline constexpr int vkShift = 16;
inline constexpr int vkControl = 17;
inline constexpr int vkMenu = 18;  // Alt
inline constexpr int vkPause = 19;
inline constexpr int vkCapital = 20;
inline constexpr int vkEscape = 27;
inline constexpr int vkSpace = 32;
inline constexpr int vkPrior = 33;  // Page Up
inline constexpr int vkNext = 34;   // Page Down
inline constexpr int vkEnd = 35;
inline constexpr int vkHome = 36;
inline constexpr int vkLeft = 37;
inline constexpr int vkUp = 38;
inline constexpr int vkRight = 39;
inline constexpr int vkDown = 40;
inline constexpr int vkSnapshot = 44;
inline constexpr int vkInsert = 45;
inline constexpr int vkDelete = 46;
inline constexpr int vkLWin = 91;
inline constexpr int vkApps = 93;  // the context-menu key
inline constexpr int vkF1 = 112;   // F1..F24 follow in order
inline constexpr int vkNumLock = 144;
inline constexpr int vkScroll = 145;

// Control codes that HandleKey also accepts as keys (the codes of Ctrl+A,
// Ctrl+C, Ctrl+V and Ctrl+X).
inline constexpr int vkCtrlA = 1;
inline constexpr int vkCtrlC = 3;
inline constexpr int vkCtrlV = 22;
inline constexpr int vkCtrlX = 24;

// Modifier keys and mouse buttons held during a key or mouse event.
enum TShiftStateFlag : unsigned {
  ssShift = 1u << 0,
  ssAlt = 1u << 1,
  ssCtrl = 1u << 2,
  ssLeft = 1u << 3,
  ssRight = 1u << 4,
  ssMiddle = 1u << 5,
  ssDouble = 1u << 6,
  ssCommand = 1u << 7,  // the Meta (Windows, Super) key
};
using TShiftState = unsigned;

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers AModifiers, Qt::MouseButtons AButtons = Qt::NoButton);

// One key as the key handler sees it.
struct TMemoKey {
  int Key = 0;
  QChar KeyChar;  // 0 when the key types nothing
  TShiftState Shift = 0;
  bool operator==(const TMemoKey&) const = default;
};

// The key code of a Qt key; 0 for keys without one (punctuation: its character
// comes as KeyChar).
int KeyCodeFromQt(int AQtKey);

// A Qt key event's key, first typed character and modifiers. Backtab is Tab
// with Shift. Ctrl or Alt chords type nothing (Ctrl+Alt is AltGr on some
// layouts and may type); control characters never type.
TMemoKey MemoKeyFromQt(int AQtKey, Qt::KeyboardModifiers AModifiers, const QString& AText,
                       Qt::MouseButtons AButtons = Qt::NoButton);

// Typed characters: codes 32 to 126 and 128 and above.
inline bool IsPrintableKeyChar(QChar C) {
  const char16_t U = C.unicode();
  return (U >= 32 && U <= 126) || U >= 128;
}

// True when the shift state is Ctrl and nothing else (no other modifier, no button).
inline bool IsExactlyCtrl(TShiftState AShift) {
  return (AShift & ~ssDouble) == ssCtrl;
}

// What a key does.
enum class TMemoKeyAction {
  kaNone,
  kaStartTokenPopup,  // Ctrl+Space: the completion popup at the caret's word
  kaSelectAll,
  kaCopy,
  kaPaste,
  kaCut,
  kaRedo,
  kaUndo,
  kaHandleKey,       // the command keys (HandleKey) with the shift state
  kaHandleKeyPlain,  // a key that types nothing: HandleKey without modifiers
  kaPopupList,       // the completion list moves its selection
  kaPopupSelect,     // the completion list's entry is inserted
  kaPopupClose,      // the completion popup closes (cancelled)
  kaMoveCaret,       // MoveCaret (DX, DY, Shift)
  kaScrollLine,      // exactly Ctrl+Up/Down: the view and the caret move one line
  kaTypeChar,
};

struct TMemoKeyRoute {
  TMemoKeyAction Action = TMemoKeyAction::kaNone;
  int DX = 0;  // kaMoveCaret, kaScrollLine
  int DY = 0;
  bool RefreshPopup = false;    // Backspace: the open completion list follows the word
  bool CheckStartToken = true;  // a start-token character may open the popup afterwards
  bool operator==(const TMemoKeyRoute&) const = default;
};

// The exact-Ctrl shortcuts, taken before the key events fire (kaNone for any
// other key): Ctrl+Space, A, C, V, X, Y, Z.
TMemoKeyAction ExactCtrlAction(const TMemoKey& AKey);

// Every other key, after OnKeyDown had its say.
TMemoKeyRoute KeyRoute(const TMemoKey& AKey, bool APopupOpen);

// The command keys.
enum class TMemoKeyCommand {
  kcNone,
  kcCopyAsk,  // copy, asking OnClipboardAction first
  kcPageUp,
  kcPageDown,
  kcEnd,
  kcHome,
  kcSelectAll,
  kcBackspace,
  kcTab,
  kcEnter,
  kcPaste,
  kcCut,
  kcOverwrite,  // Insert: the insert/overwrite switch
  kcDelete,
};

// The command of a key with its shift state. Ctrl+Insert copies and
// Shift+Insert pastes; Ctrl+Shift+Insert only copies.
TMemoKeyCommand KeyCommand(int AKey, TShiftState AShift);

// Whether a key leaves the text as it is (moving, selecting, copying,
// scrolling, the completion list's moves): what a read-only control still does.
bool KeyKeepsText(const TMemoKey& AKey, bool APopupOpen);

// Keys that the control takes before the application's shortcuts: the
// exact-Ctrl shortcuts, typed characters and the editing and caret keys.
bool IsEditorKey(const TMemoKey& AKey);
