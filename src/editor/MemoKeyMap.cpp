// The editor control's key map: Qt keys to key codes, key codes to actions.
#include "editor/MemoKeyMap.h"

// Each modifier and mouse button maps to its own flag, with Meta becoming ssCommand; ssDouble is
// never set here.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers AModifiers, Qt::MouseButtons AButtons) {
  TShiftState S = 0;
  if (AModifiers & Qt::ShiftModifier) S |= ssShift;
  if (AModifiers & Qt::AltModifier) S |= ssAlt;
  if (AModifiers & Qt::ControlModifier) S |= ssCtrl;
  if (AModifiers & Qt::MetaModifier) S |= ssCommand;
  if (AButtons & Qt::LeftButton) S |= ssLeft;
  if (AButtons & Qt::RightButton) S |= ssRight;
  if (AButtons & Qt::MiddleButton) S |= ssMiddle;
  return S;
}

namespace {

struct TKeyCodePair {
  int QtKey;
  int Code;
};

// This table is searched linearly. Backtab and Tab share vkTab, and Enter and Return share
// vkReturn.
constexpr TKeyCodePair KeyCodes[] = {
    {Qt::Key_Backspace, vkBack},   {Qt::Key_Tab, vkTab},         {Qt::Key_Backtab, vkTab},
    {Qt::Key_Return, vkReturn},    {Qt::Key_Enter, vkReturn},    {Qt::Key_Shift, vkShift},
    {Qt::Key_Control, vkControl},  {Qt::Key_Alt, vkMenu},        {Qt::Key_Pause, vkPause},
    {Qt::Key_CapsLock, vkCapital}, {Qt::Key_Escape, vkEscape},   {Qt::Key_Space, vkSpace},
    {Qt::Key_PageUp, vkPrior},     {Qt::Key_PageDown, vkNext},   {Qt::Key_End, vkEnd},
    {Qt::Key_Home, vkHome},        {Qt::Key_Left, vkLeft},       {Qt::Key_Up, vkUp},
    {Qt::Key_Right, vkRight},      {Qt::Key_Down, vkDown},       {Qt::Key_Print, vkSnapshot},
    {Qt::Key_Insert, vkInsert},    {Qt::Key_Delete, vkDelete},   {Qt::Key_Meta, vkLWin},
    {Qt::Key_Menu, vkApps},        {Qt::Key_NumLock, vkNumLock}, {Qt::Key_ScrollLock, vkScroll},
};

}  // namespace

// Letters and digits map to their ASCII codes, for example Key_C gives 'C' = 67. F keys count up
// from vkF1, so Key_F3 gives 112 + 2 = 114. Any other key goes through the table, and a key it
// lacks gives 0.
int KeyCodeFromQt(int AQtKey) {
  if (AQtKey >= Qt::Key_A && AQtKey <= Qt::Key_Z) return 'A' + (AQtKey - Qt::Key_A);
  if (AQtKey >= Qt::Key_0 && AQtKey <= Qt::Key_9) return '0' + (AQtKey - Qt::Key_0);
  if (AQtKey >= Qt::Key_F1 && AQtKey <= Qt::Key_F24) return vkF1 + (AQtKey - Qt::Key_F1);
  for (const TKeyCodePair& P : KeyCodes)
    if (P.QtKey == AQtKey) return P.Code;
  return 0;
}

TMemoKey MemoKeyFromQt(int AQtKey, Qt::KeyboardModifiers AModifiers, const QString& AText,
                       Qt::MouseButtons AButtons) {
  TMemoKey K;
  K.Key = KeyCodeFromQt(AQtKey);
  K.Shift = ShiftStateFromQt(AModifiers, AButtons);
  // Shift is added here, so Backtab is always Tab with Shift, whatever modifiers the event
  // reported.
  if (AQtKey == Qt::Key_Backtab) K.Shift |= ssShift;
  // Ctrl or Alt alone makes a chord (Alt+F belongs to the menu bar); both
  // together are AltGr on some layouts, which types. On macOS Option types.
  const bool Ctrl = K.Shift & ssCtrl, Alt = K.Shift & ssAlt;
#ifdef Q_OS_MACOS
  // Here Alt alone or Ctrl+Alt types, while Ctrl alone or anything with ssCommand is a chord.
  const bool Chord = (Ctrl && !Alt) || (K.Shift & ssCommand);
#else
  // Elsewhere Ctrl+Q is a chord, but Ctrl+Alt+Q is not, so the character AltGr produces is kept as
  // KeyChar.
  const bool Chord = Ctrl != Alt || (K.Shift & ssCommand);
#endif
  // Only the first character counts. The control character Qt gives for Ctrl+C fails
  // IsPrintableKeyChar and leaves KeyChar null.
  if (!AText.isEmpty() && !Chord && IsPrintableKeyChar(AText[0])) K.KeyChar = AText[0];
  return K;
}

// Letters are matched by their upper-case codes from KeyCodeFromQt. Ctrl+Shift+Z is not exactly
// Ctrl, so it gives kaNone and goes on to KeyRoute.
TMemoKeyAction ExactCtrlAction(const TMemoKey& AKey) {
  if (!IsExactlyCtrl(AKey.Shift)) return TMemoKeyAction::kaNone;
  switch (AKey.Key) {
    case vkSpace: return TMemoKeyAction::kaStartTokenPopup;
    case 'A': return TMemoKeyAction::kaSelectAll;
    case 'C': return TMemoKeyAction::kaCopy;
    case 'V': return TMemoKeyAction::kaPaste;
    case 'X': return TMemoKeyAction::kaCut;
    case 'Y': return TMemoKeyAction::kaRedo;
    case 'Z': return TMemoKeyAction::kaUndo;
    default: return TMemoKeyAction::kaNone;
  }
}

namespace {

// Builds a route with default fields: no movement, no popup refresh, and CheckStartToken true.
TMemoKeyRoute Route(TMemoKeyAction AAction) {
  TMemoKeyRoute R;
  R.Action = AAction;
  return R;
}

TMemoKeyRoute Move(int ADX, int ADY) {
  TMemoKeyRoute R = Route(TMemoKeyAction::kaMoveCaret);
  R.DX = ADX;
  R.DY = ADY;
  return R;
}

// While the popup is open, Up and Down always move its list. Exactly Ctrl scrolls the view without
// the start-token check. Any other state, Shift included, moves the caret.
TMemoKeyRoute VerticalKey(const TMemoKey& AKey, int ADY, bool APopupOpen) {
  if (APopupOpen) return Route(TMemoKeyAction::kaPopupList);
  if (!IsExactlyCtrl(AKey.Shift)) return Move(0, ADY);
  TMemoKeyRoute R = Route(TMemoKeyAction::kaScrollLine);
  R.DY = ADY;
  R.CheckStartToken = false;
  return R;
}

TMemoKeyRoute OtherKey(const TMemoKey& AKey) {
  if (IsPrintableKeyChar(AKey.KeyChar)) return Route(TMemoKeyAction::kaTypeChar);
  if (AKey.Key == vkCtrlC) return Route(TMemoKeyAction::kaNone);  // Backspace and Tab never come here
  // Keys that type nothing, such as F keys or Ctrl+Q, get HandleKey with the modifiers dropped.
  return Route(TMemoKeyAction::kaHandleKeyPlain);
}

}  // namespace

TMemoKeyRoute KeyRoute(const TMemoKey& AKey, bool APopupOpen) {
  switch (AKey.Key) {
    case vkBack: {
      TMemoKeyRoute R;
      // Alt+Backspace undoes and Alt+Shift+Backspace redoes; RefreshPopup follows the popup for
      // all three outcomes.
      if (!(AKey.Shift & ssAlt)) R = Route(TMemoKeyAction::kaHandleKey);
      else if (AKey.Shift & ssShift) R = Route(TMemoKeyAction::kaRedo);
      else R = Route(TMemoKeyAction::kaUndo);
      R.RefreshPopup = APopupOpen;
      return R;
    }
    // While the popup is open these keys move its list, so Tab, Insert and Delete do not edit
    // then.
    case vkTab: case vkPrior: case vkNext: case vkEnd: case vkHome: case vkInsert: case vkDelete:
      return Route(APopupOpen ? TMemoKeyAction::kaPopupList : TMemoKeyAction::kaHandleKey);
    case vkReturn:
      return Route(APopupOpen ? TMemoKeyAction::kaPopupSelect : TMemoKeyAction::kaHandleKey);
    case vkEscape:
      return Route(APopupOpen ? TMemoKeyAction::kaPopupClose : TMemoKeyAction::kaHandleKey);
    // Left and Right move the caret even while the popup is open.
    case vkLeft: return Move(-1, 0);
    case vkRight: return Move(1, 0);
    case vkUp: return VerticalKey(AKey, -1, APopupOpen);
    case vkDown: return VerticalKey(AKey, 1, APopupOpen);
    default: return OtherKey(AKey);
  }
}

TMemoKeyCommand KeyCommand(int AKey, TShiftState AShift) {
  const bool Shift = AShift & ssShift, Ctrl = AShift & ssCtrl;
  switch (AKey) {
    case vkCtrlC: return TMemoKeyCommand::kcCopyAsk;
    case vkPrior: return TMemoKeyCommand::kcPageUp;
    case vkNext: return TMemoKeyCommand::kcPageDown;
    case vkEnd: return TMemoKeyCommand::kcEnd;
    case vkHome: return TMemoKeyCommand::kcHome;
    case vkCtrlA: return TMemoKeyCommand::kcSelectAll;
    case vkBack: return TMemoKeyCommand::kcBackspace;
    case vkTab: return TMemoKeyCommand::kcTab;
    case vkReturn: return TMemoKeyCommand::kcEnter;
    case vkCtrlV: return TMemoKeyCommand::kcPaste;
    case vkCtrlX: return TMemoKeyCommand::kcCut;
    // Ctrl is tested first, so Ctrl+Shift+Insert copies instead of pasting.
    case vkInsert:
      if (Ctrl) return TMemoKeyCommand::kcCopyAsk;
      return Shift ? TMemoKeyCommand::kcPaste : TMemoKeyCommand::kcOverwrite;
    case vkDelete: return TMemoKeyCommand::kcDelete;
    default: return TMemoKeyCommand::kcNone;
  }
}

namespace {

bool CommandKeepsText(TMemoKeyCommand ACommand) {
  switch (ACommand) {
    case TMemoKeyCommand::kcNone: case TMemoKeyCommand::kcCopyAsk: case TMemoKeyCommand::kcPageUp:
    case TMemoKeyCommand::kcPageDown: case TMemoKeyCommand::kcEnd: case TMemoKeyCommand::kcHome:
    case TMemoKeyCommand::kcSelectAll:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Follows the dispatch order: the exact-Ctrl shortcuts first, then KeyRoute. Paste, cut, undo,
// redo, popup select, start-token popup and typing all give false. Example: Shift+Insert routes to
// kaHandleKey and then kcPaste, so false; Ctrl+Insert gives kcCopyAsk, so true.
bool KeyKeepsText(const TMemoKey& AKey, bool APopupOpen) {
  TMemoKeyRoute R;
  R.Action = ExactCtrlAction(AKey);
  if (R.Action == TMemoKeyAction::kaNone) R = KeyRoute(AKey, APopupOpen);
  switch (R.Action) {
    case TMemoKeyAction::kaNone: case TMemoKeyAction::kaSelectAll: case TMemoKeyAction::kaCopy:
    case TMemoKeyAction::kaPopupList: case TMemoKeyAction::kaPopupClose: case TMemoKeyAction::kaMoveCaret:
    case TMemoKeyAction::kaScrollLine:
      return true;
    case TMemoKeyAction::kaHandleKey: return CommandKeepsText(KeyCommand(AKey.Key, AKey.Shift));
    // The shift state 0 matches how kaHandleKeyPlain calls HandleKey without modifiers.
    case TMemoKeyAction::kaHandleKeyPlain: return CommandKeepsText(KeyCommand(AKey.Key, 0));
    default: return false;
  }
}

// Escape and the F keys are not in this list, so they reach the application's shortcuts. The caret
// keys are taken with any modifiers.
bool IsEditorKey(const TMemoKey& AKey) {
  if (ExactCtrlAction(AKey) != TMemoKeyAction::kaNone) return true;
  if (IsPrintableKeyChar(AKey.KeyChar)) return true;
  switch (AKey.Key) {
    case vkBack: case vkTab: case vkReturn: case vkPrior: case vkNext: case vkEnd: case vkHome:
    case vkLeft: case vkUp: case vkRight: case vkDown: case vkInsert: case vkDelete:
      return true;
    default:
      return false;
  }
}
