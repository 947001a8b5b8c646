// The key map: Qt keys to key codes, the exact-Ctrl shortcuts, key routes and command keys.
#include <gtest/gtest.h>

#include "editor/MemoKeyMap.h"

namespace {

using KA = TMemoKeyAction;
using KC = TMemoKeyCommand;

// Each row runs a Qt key, its modifiers and its event text through MemoKeyFromQt, and the result
// is checked as a key code, a typed character and a shift state; an empty QChar in the expected
// key means the key types nothing.
TEST(MemoKeyMap, QtKeysBecomeKeyCodesCharactersAndShiftStates) {
  struct TRow {
    int QtKey;
    Qt::KeyboardModifiers Mods;
    QString Text;
    TMemoKey Expected;
  };
  // A default-constructed flag set, so rows marked None carry no modifier at all.
  const Qt::KeyboardModifiers None;
  const TRow Rows[] = {
      {Qt::Key_A, None, "a", {'A', u'a', 0}},
      {Qt::Key_A, Qt::ShiftModifier, "A", {'A', u'A', ssShift}},
      // Ctrl+letter is key and modifier; its control character types nothing,
      // nor does a letter some platforms put in the text.
      {Qt::Key_Z, Qt::ControlModifier, "\x1a", {'Z', QChar(), ssCtrl}},
      {Qt::Key_C, Qt::ControlModifier, "c", {'C', QChar(), ssCtrl}},
      {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "\x1a", {'Z', QChar(), ssCtrl | ssShift}},
      // Ctrl+Alt (AltGr on some layouts) may type.
      {Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, "@", {'Q', u'@', ssCtrl | ssAlt}},
#ifndef Q_OS_MACOS
      // Alt+letter belongs to the menu bar.
      {Qt::Key_F, Qt::AltModifier, "f", {'F', QChar(), ssAlt}},
#endif
      {Qt::Key_Backtab, None, "", {vkTab, QChar(), ssShift}},
      {Qt::Key_Tab, None, "\t", {vkTab, QChar(), 0}},
      {Qt::Key_Return, None, "\r", {vkReturn, QChar(), 0}},
      {Qt::Key_Enter, Qt::KeypadModifier, "\r", {vkReturn, QChar(), 0}},
      {Qt::Key_Backspace, None, "\b", {vkBack, QChar(), 0}},
      {Qt::Key_Delete, None, "\x7f", {vkDelete, QChar(), 0}},
      {Qt::Key_Escape, None, "\x1b", {vkEscape, QChar(), 0}},
      {Qt::Key_Space, None, " ", {vkSpace, u' ', 0}},
      {Qt::Key_ParenLeft, Qt::ShiftModifier, "(", {0, u'(', ssShift}},
      {Qt::Key_Eacute, None, QString(QChar(0xE9)), {0, QChar(0xE9), 0}},
      {Qt::Key_PageDown, None, "", {vkNext, QChar(), 0}},
      {Qt::Key_Insert, Qt::ShiftModifier, "", {vkInsert, QChar(), ssShift}},
      {Qt::Key_F5, None, "", {vkF1 + 4, QChar(), 0}},
      {Qt::Key_7, None, "7", {'7', u'7', 0}},
      {Qt::Key_Up, Qt::MetaModifier, "", {vkUp, QChar(), ssCommand}},
  };
  // The three fields are compared one by one, and each message streams the Qt key, so a failure
  // names both the row and the field that differs.
  for (const TRow& R : Rows) {
    const TMemoKey K = MemoKeyFromQt(R.QtKey, R.Mods, R.Text);
    EXPECT_EQ(K.Key, R.Expected.Key) << R.QtKey;
    EXPECT_EQ(K.KeyChar, R.Expected.KeyChar) << R.QtKey;
    EXPECT_EQ(K.Shift, R.Expected.Shift) << R.QtKey;
  }
  // Keyboard modifiers and mouse buttons end up in one shift state: Ctrl with the left button held
  // gives ssCtrl | ssLeft.
  EXPECT_EQ(ShiftStateFromQt(Qt::ControlModifier, Qt::LeftButton), ssCtrl | ssLeft);
}

// ExactCtrlAction answers only when Ctrl is the sole flag: Shift, Alt, Command or a held mouse
// button next to it gives kaNone, and so do keys without an entry, such as B or Insert.
TEST(MemoKeyMap, ExactCtrlShortcutsNeedCtrlAlone) {
  struct TRow {
    int Key;
    TShiftState Shift;
    KA Expected;
  };
  const TRow Rows[] = {
      {'Z', ssCtrl, KA::kaUndo},
      {'Y', ssCtrl, KA::kaRedo},
      {'A', ssCtrl, KA::kaSelectAll},
      {'C', ssCtrl, KA::kaCopy},
      {'V', ssCtrl, KA::kaPaste},
      {'X', ssCtrl, KA::kaCut},
      {vkSpace, ssCtrl, KA::kaStartTokenPopup},
      {'Z', ssCtrl | ssShift, KA::kaNone},
      {'Z', ssCtrl | ssAlt, KA::kaNone},
      {'Z', ssCtrl | ssCommand, KA::kaNone},
      {'C', ssCtrl | ssLeft, KA::kaNone},  // a mouse button held
      {'Z', 0, KA::kaNone},
      {'B', ssCtrl, KA::kaNone},
      {vkInsert, ssCtrl, KA::kaNone},
  };
  // The key character is left empty in every row, so only the key code and the shift state decide
  // the action.
  for (const TRow& R : Rows)
    EXPECT_EQ(ExactCtrlAction({R.Key, QChar(), R.Shift}), R.Expected) << R.Key << " " << R.Shift;
}

// KeyRoute chooses an action for a key depending on whether the popup is open, for example Return
// handles the key without a popup and selects from the popup with one.
TEST(MemoKeyMap, KeyRoutesWithAndWithoutThePopup) {
  struct TRow {
    TMemoKey Key;
    bool Popup;
    TMemoKeyRoute Expected;
  };
  // R fills the expected route with defaults of no caret movement, no refresh and the last flag
  // true, so a row writes only what differs; Ctrl+Up, for example, spells out a one-line upward
  // scroll with both flags false.
  auto R = [](KA A, int DX = 0, int DY = 0, bool Refresh = false, bool Check = true) {
    return TMemoKeyRoute{A, DX, DY, Refresh, Check};
  };
  const TRow Rows[] = {
      {{vkBack, QChar(), 0}, false, R(KA::kaHandleKey)},
      {{vkBack, QChar(), ssAlt}, false, R(KA::kaUndo)},
      {{vkBack, QChar(), ssAlt | ssShift}, false, R(KA::kaRedo)},
      {{vkBack, QChar(), 0}, true, R(KA::kaHandleKey, 0, 0, true)},
      {{vkTab, QChar(), 0}, false, R(KA::kaHandleKey)},
      {{vkDelete, QChar(), ssShift}, false, R(KA::kaHandleKey)},
      {{vkHome, QChar(), 0}, true, R(KA::kaPopupList)},
      {{vkReturn, QChar(), 0}, false, R(KA::kaHandleKey)},
      {{vkReturn, QChar(), 0}, true, R(KA::kaPopupSelect)},
      {{vkEscape, QChar(), 0}, false, R(KA::kaHandleKey)},
      {{vkEscape, QChar(), 0}, true, R(KA::kaPopupClose)},
      {{vkLeft, QChar(), ssShift}, true, R(KA::kaMoveCaret, -1, 0)},
      {{vkRight, QChar(), 0}, false, R(KA::kaMoveCaret, 1, 0)},
      {{vkUp, QChar(), 0}, false, R(KA::kaMoveCaret, 0, -1)},
      {{vkUp, QChar(), ssCtrl}, false, R(KA::kaScrollLine, 0, -1, false, false)},
      {{vkDown, QChar(), ssCtrl | ssShift}, false, R(KA::kaMoveCaret, 0, 1)},
      {{vkDown, QChar(), ssCtrl}, true, R(KA::kaPopupList)},
      {{'A', u'a', 0}, false, R(KA::kaTypeChar)},
      {{0, QChar(0xE9), 0}, true, R(KA::kaTypeChar)},
      {{'Z', QChar(), ssCtrl | ssShift}, false, R(KA::kaHandleKeyPlain)},
      {{vkF1, QChar(), 0}, false, R(KA::kaHandleKeyPlain)},
      {{vkCtrlC, QChar(), 0}, false, R(KA::kaNone)},
  };
  // Some keys need the popup flag to route correctly: Down with Ctrl scrolls without the popup but
  // goes to the list with it.
  for (const TRow& Row : Rows) {
    const TMemoKeyRoute Got = KeyRoute(Row.Key, Row.Popup);
    // The action is compared on its own first, so a wrong action shows up plainly before the full
    // comparison that also covers movement and flags.
    EXPECT_EQ(Got.Action, Row.Expected.Action) << Row.Key.Key << " popup " << Row.Popup;
    EXPECT_EQ(Got, Row.Expected) << Row.Key.Key << " popup " << Row.Popup;
  }
}

// KeyCommand maps a key code and shift state to an editor command; Insert shows how the shift
// state decides: none or Alt toggles overwrite, Shift pastes, Ctrl with or without Shift copies.
TEST(MemoKeyMap, CommandKeys) {
  struct TRow {
    int Key;
    TShiftState Shift;
    KC Expected;
  };
  const TRow Rows[] = {
      {vkInsert, 0, KC::kcOverwrite},
      {vkInsert, ssAlt, KC::kcOverwrite},
      {vkInsert, ssShift, KC::kcPaste},
      {vkInsert, ssCtrl, KC::kcCopyAsk},
      {vkInsert, ssCtrl | ssShift, KC::kcCopyAsk},  // copies only, pastes nothing back
      {vkDelete, ssShift, KC::kcDelete},
      {vkPrior, ssCtrl, KC::kcPageUp},
      {vkNext, 0, KC::kcPageDown},
      {vkHome, ssShift, KC::kcHome},
      {vkEnd, 0, KC::kcEnd},
      {vkBack, ssCtrl, KC::kcBackspace},
      {vkTab, ssShift, KC::kcTab},
      {vkReturn, 0, KC::kcEnter},
      {vkCtrlA, 0, KC::kcSelectAll},
      {vkCtrlC, 0, KC::kcCopyAsk},
      {vkCtrlV, 0, KC::kcPaste},
      {vkCtrlX, 0, KC::kcCut},
      {vkEscape, 0, KC::kcNone},
      {'C', ssCtrl | ssShift, KC::kcNone},
  };
  // Key and shift are streamed with each failure because several rows share the same key.
  for (const TRow& R : Rows) EXPECT_EQ(KeyCommand(R.Key, R.Shift), R.Expected) << R.Key << " " << R.Shift;
}

// IsEditorKey tells whether the editor takes a key before any shortcut: Ctrl+Z, a typed letter and
// Ctrl+Shift+Home qualify, while Ctrl+H, Ctrl+Alt+S, F11 and Escape do not.
TEST(MemoKeyMap, EditorKeysWinOverShortcuts) {
  EXPECT_TRUE(IsEditorKey({'Z', QChar(), ssCtrl}));
  EXPECT_TRUE(IsEditorKey({'A', u'a', 0}));
  EXPECT_TRUE(IsEditorKey({vkHome, QChar(), ssCtrl | ssShift}));
  EXPECT_FALSE(IsEditorKey({'H', QChar(), ssCtrl}));
  EXPECT_FALSE(IsEditorKey({'S', QChar(), ssCtrl | ssAlt}));
  EXPECT_FALSE(IsEditorKey({vkF1 + 10, QChar(), 0}));
  EXPECT_FALSE(IsEditorKey({vkEscape, QChar(), 0}));
}

}  // namespace
