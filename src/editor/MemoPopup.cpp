// The completion popup: when it opens, refreshes and closes, what it lists
// and what the chosen entry inserts.
#include "editor/MemoPopup.h"

#include <QApplication>
#include <QHideEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <numeric>
#include <vector>

#include "editor/CustomStyler.h"
#include "editor/QorFMXMemo.h"

namespace {

// The list's frame: 2 pixels a side, so a popup as high as its rows plus 4
// shows them without a scroll bar.
constexpr int ListFrame = 2;

// Selected and hovered items keep their own text colour.
class TCompletionItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override {
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    const QVariant Fore = AIndex.data(Qt::ForegroundRole);
    if (Fore.canConvert<QBrush>()) AOption->palette.setBrush(QPalette::HighlightedText, Fore.value<QBrush>());
  }
};

}  // namespace

// ---- list ----------------------------------------------------------------------------------

// The list's rows over its shared entries: each role is read from the row's
// item, made and styled on first use.
class TCompletionItemModel : public QAbstractListModel {
 public:
  explicit TCompletionItemModel(TMemoComboListBox* AList) : QAbstractListModel(AList), FList(AList) {}

  int rowCount(const QModelIndex& AParent = {}) const override {
    return AParent.isValid() ? 0 : static_cast<int>(FList->FEntries.size());
  }
  QVariant data(const QModelIndex& AIndex, int ARole) const override {
    const QListWidgetItem* Item = AIndex.isValid() ? FList->item(AIndex.row()) : nullptr;
    return Item ? Item->data(ARole) : QVariant();
  }
  Qt::ItemFlags flags(const QModelIndex& AIndex) const override {
    return AIndex.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }
  void Reset(const QStringList& AEntries) {
    beginResetModel();
    FList->FEntries = AEntries;
    FList->FStyled.clear();
    FList->FWidest = -1;
    endResetModel();
  }

 private:
  TMemoComboListBox* FList;
};

TMemoComboListBox::TMemoComboListBox(TQorFMXMemo* AMemo, QWidget* AParent)
    : QListView(AParent), FMemo(AMemo), FModel(new TCompletionItemModel(this)) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setViewportMargins(ListFrame - 1, ListFrame - 1, ListFrame - 1, ListFrame - 1);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(true);
  setAttribute(Qt::WA_InputMethodEnabled);
  setMinimumSize(1, 1);  // the popup decides the size, however few the rows
  setItemDelegate(new TCompletionItemDelegate(this));
  setModel(FModel);
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& ACurrent) { emit currentRowChanged(ACurrent.isValid() ? ACurrent.row() : -1); });
}

TMemoComboListBox::~TMemoComboListBox() {
  setModel(nullptr);  // the view asks nothing of the rows while it goes
}

void TMemoComboListBox::SetItems(const QStringList& AEntries) { FModel->Reset(AEntries); }

int TMemoComboListBox::count() const { return static_cast<int>(FEntries.size()); }

int TMemoComboListBox::currentRow() const {
  const QModelIndex I = currentIndex();
  return I.isValid() ? I.row() : -1;
}

void TMemoComboListBox::setCurrentRow(int ARow) { setCurrentIndex(FModel->index(ARow, 0)); }

QListWidgetItem* TMemoComboListBox::item(int ARow) const {
  if (ARow < 0 || ARow >= FEntries.size()) return nullptr;
  const auto It = FStyled.find(ARow);
  if (It != FStyled.end()) return It->second.get();
  // Kept before it is styled: a handler that asks for the row again gets it.
  QListWidgetItem* Item = FStyled.emplace(ARow, std::make_unique<QListWidgetItem>(FEntries[ARow])).first->second.get();
  FMemo->CustomizeCompletionItem(Item);
  return Item;
}

QRect TMemoComboListBox::visualItemRect(int ARow) const { return visualRect(FModel->index(ARow, 0)); }

int TMemoComboListBox::RowHeight() const { return count() > 0 ? sizeHintForRow(0) : 0; }

// The widest item is looked for among the entries with the most characters,
// measured in their row order; a list of many thousand entries is not styled
// whole to find it.
double TMemoComboListBox::AutoAdaptWidth() const {
  const int N = count();
  if (FWidest < 0) {
    std::vector<int> Rows(N);
    std::iota(Rows.begin(), Rows.end(), 0);
    if (N > kWidthSample) {
      std::nth_element(Rows.begin(), Rows.begin() + kWidthSample, Rows.end(),
                       [this](int A, int B) { return FEntries[A].size() > FEntries[B].size(); });
      Rows.resize(kWidthSample);
      std::sort(Rows.begin(), Rows.end());
    }
    FWidest = 0;
    for (int Row : Rows) FWidest = qMax(FWidest, sizeHintForIndex(FModel->index(Row, 0)).width());
  }
  const int Inner = height() - 2 * ListFrame;
  const bool Bar = N > 0 && static_cast<qint64>(N) * RowHeight() > Inner;
  return 2 * ListFrame + (Bar ? verticalScrollBar()->sizeHint().width() : 0) + FWidest;
}

int TMemoComboListBox::PageRows() const {
  const int Row = RowHeight();
  return Row > 0 ? qMax(viewport()->height() / Row, 1) : 1;
}

// Keys typed into the open list go to the editor's key handling; Tab belongs
// to the list whatever the editor's WantTab says.
bool TMemoComboListBox::event(QEvent* AEvent) {
  if (AEvent->type() != QEvent::KeyPress && AEvent->type() != QEvent::ShortcutOverride)
    return QListView::event(AEvent);
  auto* Key = static_cast<QKeyEvent*>(AEvent);
  if (AEvent->type() == QEvent::ShortcutOverride) return FMemo->event(AEvent);  // the editor's keys win
  memo::Guarded("Completion", "key", [&] {
    TShiftState Shift = ShiftStateFromQt(Key->modifiers());
    if (Key->key() == Qt::Key_Backtab) Shift |= ssShift;
    if (Key->key() == Qt::Key_Tab || Key->key() == Qt::Key_Backtab)
      FMemo->PopupKeyDown(vkTab, Shift);
    else
      FMemo->keyPressEvent(Key);
  });
  Key->accept();
  return true;
}

// A click accepts on its release (the list's clicked signal): the control
// learns when, to tell the second press of a double-click from a new click.
void TMemoComboListBox::mouseReleaseEvent(QMouseEvent* AEvent) {
  FMemo->FListClickTime = AEvent->timestamp();
  FMemo->FListClickAt = AEvent->globalPosition();
  QListView::mouseReleaseEvent(AEvent);
}

void TMemoComboListBox::inputMethodEvent(QInputMethodEvent* AEvent) {
  FMemo->inputMethodEvent(AEvent);
}

// The input method places its window at the editor's caret, not in the list.
QVariant TMemoComboListBox::inputMethodQuery(Qt::InputMethodQuery AQuery) const {
  if (AQuery != Qt::ImCursorRectangle) return QListView::inputMethodQuery(AQuery);
  QRect R = FMemo->inputMethodQuery(AQuery).toRect();
  R.moveTopLeft(mapFromGlobal(FMemo->mapToGlobal(R.topLeft())));
  return R;
}

// ---- popup window ------------------------------------------------------------------------

TMemoPopup::TMemoPopup(QWidget* AParent) : QFrame(AParent, Qt::Popup | Qt::FramelessWindowHint) {
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
}

TMemoPopup::~TMemoPopup() {
  if (FFiltering) qApp->removeEventFilter(this);
}

void TMemoPopup::PopupAt(const QRect& AGlobal) {
  setGeometry(AGlobal);
  if (!FFiltering) {
    qApp->installEventFilter(this);
    FFiltering = true;
  }
  show();
}

void TMemoPopup::HidePopup() {
  if (isVisible()) hide();
}

void TMemoPopup::hideEvent(QHideEvent* AEvent) {
  QFrame::hideEvent(AEvent);
  if (FFiltering) {
    qApp->removeEventFilter(this);
    FFiltering = false;
  }
  if (OnClosePopup) OnClosePopup();
}

// A press on any other window closes the popup; the press goes on to its target.
bool TMemoPopup::eventFilter(QObject* AWatched, QEvent* AEvent) {
  const QEvent::Type Type = AEvent->type();
  if (Type == QEvent::MouseButtonPress || Type == QEvent::MouseButtonDblClick) {
    auto* W = qobject_cast<QWidget*>(AWatched);
    if (W && W->window() != this) HidePopup();
  } else if (Type == QEvent::ApplicationDeactivate) {
    HidePopup();
  }
  return false;
}

// ---- the control's completion -------------------------------------------------------------

TMemoPopup* TQorFMXMemo::Popup() {
  CreatePopup();
  return FPopup;
}

TMemoComboListBox* TQorFMXMemo::PopupList() {
  CreatePopup();
  return FListBox;
}

const TMemoLabelPart* TQorFMXMemo::GetAutoCompletionFont() const {
  return FAutoCompletionFont ? &*FAutoCompletionFont : nullptr;
}

bool TQorFMXMemo::PopupOpen() const {
  return FPopup && FPopup->IsOpen();
}

bool TQorFMXMemo::IsStartToken(QChar AKey) const {
  return !AKey.isNull() && FAutoCompletion.StartToken().contains(AKey);
}

TMemoComboListBox* TQorFMXMemo::CreateListBox() {
  return new TMemoComboListBox(this);
}

void TQorFMXMemo::CreatePopup() {
  if (FPopup) return;
  FPopup = new TMemoPopup(this);
  FPopup->setObjectName(QStringLiteral("Popup"));
  FListBox = CreateListBox();
  FListBox->setParent(FPopup);
  FListBox->setObjectName(QStringLiteral("PopupList"));
  FPopup->layout()->addWidget(FListBox);
  FPopup->setFocusProxy(FListBox);
  connect(FListBox, &TMemoComboListBox::currentRowChanged, this, [this](int ARow) {
    if (ARow >= 0) FCompletion.SetItemIndex(ARow);
  });
  connect(FListBox, &QAbstractItemView::clicked, this, [this](const QModelIndex& AIndex) {
    memo::Guarded("Completion", "click", [&] {
      FCompletion.Choose(AIndex.row());
      SelectPopupValue(false);
      FSwallowListClick = true;
    });
  });
  FPopup->OnClosePopup = [this] { PopupClosed(); };
  if (OnAutoCompletionCustomizeList) OnAutoCompletionCustomizeList(this, FListBox);
}

void TQorFMXMemo::DestroyPopup() {
  if (!FPopup) return;
  FPopup->OnClosePopup = nullptr;
  FListBox->disconnect(this);
  delete FPopup;
  FPopup = nullptr;
  FListBox = nullptr;
}

void TQorFMXMemo::PopupClosed() {
  FDroppedDown = false;
  // The caret was kept on for the list; once the platform has handed the
  // focus on, it goes out unless the control got the focus back.
  QTimer::singleShot(0, this, [this] {
    if (!hasFocus() && !PopupOpen()) UpdateCaret(false);
  });
}

void TQorFMXMemo::ClosePopup() {
  const bool WasOpen = PopupOpen();
  if (WasOpen) FPopup->HidePopup();
  FDroppedDown = false;
  if (WasOpen && isVisible()) setFocus(Qt::PopupFocusReason);
}

void TQorFMXMemo::StartTokenPopup() {
  if (!FAutoCompletion.Active() || PopupOpen()) return;
  FAutoCompleteDot = !FullWordAtCursor().isEmpty();
  if (FAutoCompleteDot) FDotPoint = QPoint(FCurX, FCurY);
  DoPopup(false);
}

void TQorFMXMemo::DoPopup(bool AUpdate) {
  if (!FAutoCompletion.Active()) return;
  if (PopupOpen() && !AUpdate) {
    ClosePopup();
    return;
  }
  CreatePopup();
  FDroppedDown = true;
  FCompletion.Clear();
  if (AUpdate) {
    FDotPoint = QPoint(FCurX, FCurY);
    const QString Token = TokenAtXY(FCurX, FCurY).toUpper();
    if (!BeforeAutoCompletion(Token)) {
      ClosePopup();
      return;
    }
    UpdateCompletionList(Token);
  } else {
    const QString Word = FullWordAtCursor().toUpper();
    FAutoCompleteList.clear();
    if (!BeforeAutoCompletion(Word)) {
      ClosePopup();
      return;
    }
    GetAutoCompletionList(Word, FAutoCompleteList);
    FCompletion.Assign(FAutoCompleteList);
  }
  if (FCompletion.Count() > 0 && !FAutoCompleteList.isEmpty())
    ShowCompletionList();
  else
    ClosePopup();
}

void TQorFMXMemo::GetAutoCompletionList(const QString& AToken, QStringList& AList) {
  if (SyntaxStyles() && UseStyler()) {
    for (const QString& W : SyntaxStyles()->AutoCompletion())
      if (TCompletionList::WordMatches(W, AToken)) AList << W;
  }
  if (OnGetAutoCompletionList) OnGetAutoCompletionList(this, AToken, AList);
}

// The candidates are asked for afresh on every refresh: kept from earlier
// tokens they would pile up, repeat and offer entries the token no longer fits.
void TQorFMXMemo::UpdateCompletionList(const QString& AToken) {
  FAutoCompleteList.clear();
  GetAutoCompletionList(AToken, FAutoCompleteList);
  FCompletion.Filter(AToken, FAutoCompleteList, FAutoCompletion.FromFirstChar());
}

void TQorFMXMemo::CustomizeCompletionItem(QListWidgetItem* AItem) {
  const TMemoLabelPart* Part = GetAutoCompletionFont();
  if (!Part) return;
  AItem->setFont(Part->Font);
  if (Part->Color != 0) AItem->setForeground(QColor::fromRgba(Part->Color));
  if (OnAutoCompletionCustomizeItem) OnAutoCompletionCustomizeItem(this, AItem);
}

// Placement under the caret line, height from the rows, width from the items.
void TQorFMXMemo::ShowCompletionList() {
  const bool WasOpen = PopupOpen();
  FListBox->setUpdatesEnabled(false);
  FListBox->SetItems(FCompletion.Items());  // styled row by row as they are shown
  FListBox->setCurrentRow(FCompletion.ItemIndex());
  FListBox->setUpdatesEnabled(true);

  const TRectD Cell = CellRect(CellOfColumn(FCurY, FCurX) - FLeftCol, FCurY - FTopLine);
  const QPoint CaretTop = mapToGlobal(QPoint(qRound(Cell.Left + 1), qRound(Cell.Top + 1)));
  const QPoint At = CaretTop + QPoint(0, qRound(FCellSize.H));
  int H = FAutoCompletion.Height();
  if (FAutoCompletion.AutoCompletionCount() != -1) {
    const int N = qMin(qMax(FAutoCompletion.AutoCompletionCount(), 0), FListBox->count());
    H = 2 * ListFrame + N * FListBox->RowHeight();
  }
  FListBox->resize(FListBox->width(), H);
  int W = FAutoCompletion.Width();
  if (FAutoCompletion.AutoWidth()) {
    W = qCeil(FListBox->AutoAdaptWidth());
    if (FAutoCompletion.MaxWidth() > 0) W = qMin(W, FAutoCompletion.MaxWidth());
  }
  FPopup->PopupAt(KeepOnScreen(QRect(At, QSize(W, H)), CaretTop.y()));
  if (!WasOpen) FListBox->setFocus(Qt::PopupFocusReason);
  if (FListBox->currentRow() >= 0) FListBox->scrollTo(FListBox->currentIndex());
  UpdateCaret(true);  // the caret stays in sight while the list has the keys
}

// A list that would leave the screen at the right moves left; one that would
// leave it at the bottom opens above the caret line when it fits there.
QRect TQorFMXMemo::KeepOnScreen(const QRect& AWanted, int ACaretTop) const {
  const QScreen* Screen = QGuiApplication::screenAt(AWanted.topLeft());
  if (!Screen) Screen = screen();
  if (!Screen) return AWanted;
  const QRect Avail = Screen->availableGeometry();
  QRect R = AWanted;
  if (R.right() > Avail.right()) R.moveLeft(qMax(Avail.left(), Avail.right() - R.width() + 1));
  if (R.bottom() > Avail.bottom() && ACaretTop - R.height() >= Avail.top()) R.moveBottom(ACaretTop - 1);
  return R;
}

void TQorFMXMemo::PopupKeyDown(int AKey, TShiftState AShift) {
  if (!PopupOpen()) return;
  TCompletionMove Move;
  switch (AKey) {
    case vkUp:
      Move = TCompletionMove::cmUp;
      break;
    case vkDown:
      Move = TCompletionMove::cmDown;
      break;
    case vkPrior:
      Move = TCompletionMove::cmPageUp;
      break;
    case vkNext:
      Move = TCompletionMove::cmPageDown;
      break;
    case vkHome:
      Move = TCompletionMove::cmHome;
      break;
    case vkEnd:
      Move = TCompletionMove::cmEnd;
      break;
    case vkTab:  // moves like Down (Shift+Tab like Up); Enter inserts
      Move = (AShift & ssShift) ? TCompletionMove::cmUp : TCompletionMove::cmDown;
      break;
    default:
      return;  // Insert and Delete do nothing in the list
  }
  FCompletion.Move(Move, FListBox->PageRows());
  FListBox->setCurrentRow(FCompletion.ItemIndex());
}

TPopupAccept TQorFMXMemo::SelectPopupValue(bool AAutoParenthesis) {
  if (FCompletion.ItemIndex() < 0) return TPopupAccept::paKept;
  // The item's own text: the application's item handler may have changed it.
  const QListWidgetItem* Item = FListBox ? FListBox->item(FCompletion.ItemIndex()) : nullptr;
  const QString ItemText = Item ? Item->text() : FCompletion.Selected();
  QString Entry = ItemText;
  DoInsertAutoCompletionEntry(Entry);
  bool StepBack = false;
  const bool Own = Entry == ItemText;
  if (Own) Entry = TCompletionList::InsertText(Entry, AAutoParenthesis, StepBack);
  const QString Line = FCurY >= 0 && FCurY < FLines->Count() ? (*FLines)[FCurY] : QString();
  int From = 0, To = 0;
  TCompletionList::NameRange(Line, FCurX, Entry.contains(u'.'), From, To);
  TPopupAccept Result = TPopupAccept::paInserted;
  if (Entry.isEmpty()) {
    Result = TPopupAccept::paEmptied;  // inserts nothing and removes nothing
  } else if (Own && !FCompletion.Chosen()) {
    // An entry the list merely found near the typed name is not put in its place.
    int NameFrom = 0, NameTo = 0;
    TCompletionList::NameRange(Line, FCurX, false, NameFrom, NameTo);
    if (!TCompletionList::ContinuesTyped(Entry, Line.mid(NameFrom, NameTo - NameFrom)))
      Result = TPopupAccept::paKept;
  }
  if (Result == TPopupAccept::paInserted && FCurY >= 0 && FCurY < FLines->Count()) {
    TMemoUpdateBlock Block(*this);
    const TSelectionMode Mode = FSelectionMode;
    FSelectionMode = TSelectionMode::smText;
    SetCurX(From);
    SetSelectionRange(From, FCurY, To, FCurY);
    SetSelection(Entry);
    FSelectionMode = Mode;
    if (StepBack) SetCurX(FCurX - 1);
  }
  if (PopupOpen()) DoPopup(false);
  ShowCaretProc();
  if (Result != TPopupAccept::paKept && OnAutoCompletion) OnAutoCompletion(this);
  return Result;
}
