// The completion popup's widgets: the list (TMemoComboListBox) and the
// frameless popup window that holds it (TMemoPopup).
//
// The editor control drives both (MemoPopup.cpp); what the list shows and
// which entry is selected lives in the control's TCompletionList, the list
// widget only mirrors it. While the popup is open the list has the keyboard
// focus and hands every key to the control's key handling, so typing, Enter,
// Escape and the list keys take the same road as in the editor itself.
//
// A list may hold every name in scope (tens of thousands): showing, filtering
// and sizing it cost what the visible rows cost. The entries are shared with
// the control's list, not copied into items; all rows are as high as the
// first; an item is made and styled (the control's item styling and
// OnAutoCompletionCustomizeItem) when a row is first drawn or asked for; the
// width is measured on the longest entries only, once per list.
#pragma once

#include <QFrame>
#include <QListView>
#include <QListWidgetItem>
#include <functional>
#include <memory>
#include <unordered_map>

class TQorFMXMemo;
class TCompletionItemModel;

class TMemoComboListBox : public QListView {
  Q_OBJECT

 public:
  explicit TMemoComboListBox(TQorFMXMemo* AMemo, QWidget* AParent = nullptr);
  ~TMemoComboListBox() override;
  // Shows AEntries (shared with the caller, not copied); no row is styled yet.
  void SetItems(const QStringList& AEntries);
  int count() const;
  int currentRow() const;
  void setCurrentRow(int ARow);
  // Row ARow as shown: an item holding the entry, styled the first time it is
  // asked for; nullptr outside the list. The list owns it.
  QListWidgetItem* item(int ARow) const;
  QListWidgetItem* currentItem() const { return item(currentRow()); }
  QRect visualItemRect(int ARow) const;
  // The height of every row (the first row's), 0 without items.
  int RowHeight() const;
  // The width that shows the widest item whole: the frame and, when the rows
  // do not all fit, the scroll bar, plus the widest of the longest entries
  // (0 without items).
  double AutoAdaptWidth() const;
  // The rows a page holds (Page Up and Page Down), at least 1.
  int PageRows() const;
  // The rows styled since the entries were set (tests count them).
  int StyledCount() const { return static_cast<int>(FStyled.size()); }
  TQorFMXMemo* Memo() const { return FMemo; }
  // How many of the longest entries the automatic width measures.
  static constexpr int kWidthSample = 32;

 signals:
  void currentRowChanged(int ARow);

 protected:
  bool event(QEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void inputMethodEvent(QInputMethodEvent* AEvent) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery AQuery) const override;

 private:
  TQorFMXMemo* FMemo;
  TCompletionItemModel* FModel;
  QStringList FEntries;
  mutable std::unordered_map<int, std::unique_ptr<QListWidgetItem>> FStyled;
  mutable int FWidest = -1;  // the measured width, -1 until measured

  friend class TCompletionItemModel;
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
