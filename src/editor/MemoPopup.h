// The completion popup's widgets: the list (TMemoComboListBox) and the
// frameless popup window that holds it (TMemoPopup).
//
// The editor control drives both (MemoPopup.cpp); what the list shows and
// which entry is selected lives in the control's TCompletionList, the list
// widget only mirrors it. While the popup is open the list has the keyboard
// focus and hands every key to the control's key handling, so typing, Enter,
// Escape and the list keys take the same road as in the editor itself.
#pragma once

#include <QFrame>
#include <QListWidget>
#include <functional>

class TQorFMXMemo;

class TMemoComboListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit TMemoComboListBox(TQorFMXMemo* AMemo, QWidget* AParent = nullptr);
  // The width that shows the widest item whole: the frame and, when the rows
  // do not all fit, the scroll bar, plus the widest item (0 without items).
  double AutoAdaptWidth() const;
  // The rows a page holds (Page Up and Page Down), at least 1.
  int PageRows() const;
  TQorFMXMemo* Memo() const { return FMemo; }

 protected:
  bool event(QEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void inputMethodEvent(QInputMethodEvent* AEvent) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery AQuery) const override;

 private:
  TQorFMXMemo* FMemo;
};

// A frameless popup window placed at a screen point. A press outside it, the
// window losing the focus or HidePopup closes it; every closing runs
// OnClosePopup once.
class TMemoPopup : public QFrame {
  Q_OBJECT

 public:
  explicit TMemoPopup(QWidget* AParent);
  ~TMemoPopup() override;
  bool IsOpen() const { return isVisible(); }
  // Opens the popup with its top left at AGlobal.topLeft() and AGlobal's size.
  void PopupAt(const QRect& AGlobal);
  void HidePopup();
  std::function<void()> OnClosePopup;

 protected:
  void hideEvent(QHideEvent* AEvent) override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  bool FFiltering = false;
};
