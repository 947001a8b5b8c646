// The main window's go-to lists (files, line, commands, routines) in the panes'
// go-to panels, and the file history walked by Back and Forward; see MainWindow.h.
// The rows and the rules of choosing one are in GoToLists.h, the history's in
// FileHistory.h.
#include "app/documents/FileHistory.h"
#include "app/panes/GoToLists.h"
#include "app/window/MainWindow.h"
#include "app/panes/MemoFrame.h"
#include "app/common/UserDialogs.h"
#include "editor/FindOptions.h"
#include "editor/QorFMXMemo.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace iw {

namespace {

// These are item data roles on the go-to list items. DetailRole holds a file row's folder part,
// and ActionRole holds a command row's action.
constexpr int DetailRole = Qt::UserRole;
constexpr int ActionRole = Qt::UserRole + 1;

// A go-to row: its text, and under it the detail line (empty but for files).
class TGoToItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The style draws the background, selection and focus with the text cleared. The text then goes
  // in the upper half of the row and the detail, smaller and faded, in the lower half.
  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
             const QModelIndex& AIndex) const override {
    QStyleOptionViewItem option = AOption;
    initStyleOption(&option, AIndex);
    const QString text = option.text;
    option.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &option, APainter, widget);
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette::ColorRole role = selected ? QPalette::HighlightedText : QPalette::Text;
    // The text is inset 6 at the sides and 2 at the top and bottom. For a 44 high row the area is
    // 40, so the text and the detail get 20 each; a 32 row gives 14 to the text.
    const QRect area = option.rect.adjusted(6, 2, -6, -2);
    const int half = area.height() / 2;
    APainter->save();
    APainter->setPen(option.palette.color(QPalette::Active, role));
    APainter->setFont(option.font);
    APainter->drawText(QRect(area.left(), area.top(), area.width(), half), Qt::AlignLeft | Qt::AlignVCenter,
                       option.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
    const QString detail = AIndex.data(DetailRole).toString();
    if (!detail.isEmpty()) {
      QFont small = option.font;
      // pointSizeF is not positive for a font sized in pixels, so 8 points is used then. A 10
      // point font gives 8.5.
      small.setPointSizeF(small.pointSizeF() > 0 ? small.pointSizeF() * 0.85 : 8);
      APainter->setFont(small);
      QColor color = option.palette.color(QPalette::Active, role);
      color.setAlphaF(0.7f);
      APainter->setPen(color);
      // Eliding in the middle keeps both the root and the last folders of a long path visible.
      APainter->drawText(QRect(area.left(), area.top() + half, area.width(), area.height() - half),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(small).elidedText(detail, Qt::ElideMiddle, area.width()));
    }
    APainter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
    // The height comes from the item's size hint that FillGoToList set; the width comes from the
    // base delegate, so the 1 stored as width is never used.
    const QSize size = AIndex.data(Qt::SizeHintRole).toSize();
    return QSize(QStyledItemDelegate::sizeHint(AOption, AIndex).width(), size.height());
  }
};

void FillGoToList(QListWidget* AList, const QList<TGoToRow>& ARows, int ARowHeight) {
  // A list keeps one delegate across fills. The check stops a new one from being made each time
  // the panel opens, and the list, as parent, owns it.
  if (!dynamic_cast<TGoToItemDelegate*>(AList->itemDelegate()))
    AList->setItemDelegate(new TGoToItemDelegate(AList));
  for (const TGoToRow& row : ARows) {
    auto* item = new QListWidgetItem(row.FText, AList);
    item->setData(DetailRole, row.FDetail);
    // The action is stored as a QObject pointer so QVariant can hold it; GoToListCommand turns it
    // back with qobject_cast.
    if (row.FAction) item->setData(ActionRole, QVariant::fromValue(static_cast<QObject*>(row.FAction)));
    item->setSizeHint(QSize(1, ARowHeight));
  }
}

// Hidden rows are kept too, so an index FindGoToFileRow returns is the same row index in the list.
// The action is left null because only file rows are matched here.
QList<TGoToRow> RowsOf(const QListWidget* AList) {
  QList<TGoToRow> rows;
  for (int i = 0; i < AList->count(); ++i) {
    const QListWidgetItem* item = AList->item(i);
    rows.append({item->text(), item->data(DetailRole).toString(), nullptr});
  }
  return rows;
}

// The readable name of an error's class, as the go-to messages show it.
QString ErrorClassName(const std::exception& AError) {
  const char* raw = typeid(AError).name();
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, freed here by std::free. When demangling fails,
  // status is nonzero and the raw type name is shown instead.
  const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(raw, nullptr, nullptr, &status),
                                                         &std::free);
  return QString::fromUtf8(status == 0 && name ? name.get() : raw);
}

// The next row in ADirection that the filter shows, or -1.
int NextShownRow(const QListWidget* AList, int AFrom, int ADirection) {
  // This does not wrap. From -1 going down it starts at row 0; from -1 going up it ends at once
  // with -1. Hidden rows are stepped over.
  for (int i = AFrom + ADirection; i >= 0 && i < AList->count(); i += ADirection) {
    if (!AList->item(i)->isHidden()) return i;
  }
  return -1;
}

}  // namespace

// ---- actions ------------------------------------------------------------------------------

void TfrmMain::BuildGoToActions() {
  actGoBack = AddAction(QStringLiteral("actGoBack"), QStringLiteral("Back"));
  actGoForward = AddAction(QStringLiteral("actGoForward"), QStringLiteral("Forward"));
  actGotoLine = AddAction(QStringLiteral("actGotoLine"), QStringLiteral("Go to line..."),
                          QStringLiteral("Go to line.."), QKeySequence(QStringLiteral("Ctrl+L")));
  actGotoFile = AddAction(QStringLiteral("actGotoFile"), QStringLiteral("Go to file..."), {},
                          QKeySequence(QStringLiteral("Ctrl+Alt+F")));
  actGotoCommand = AddAction(QStringLiteral("actGotoCommand"), QStringLiteral("Goto command"), {},
                             QKeySequence(QStringLiteral("Ctrl+Alt+C")));
  actGoToCode = AddAction(QStringLiteral("actGoToCode"), QStringLiteral("Goto Code"), {},
                          QKeySequence(QStringLiteral("Ctrl+G")));
  actOptions = AddAction(QStringLiteral("actOptions"), QStringLiteral("Options"));
  connect(actGoBack, &QAction::triggered, this, [this] { MoveHistoryBackward(); });
  connect(actGoForward, &QAction::triggered, this, [this] { MoveHistoryForward(); });
  connect(actGotoLine, &QAction::triggered, this, [this] { GoToListShow(TMemoFrame::gkLine); });
  connect(actGotoFile, &QAction::triggered, this, [this] { GoToListShow(TMemoFrame::gkFile); });
  connect(actGotoCommand, &QAction::triggered, this, [this] { GoToListShow(TMemoFrame::gkCommand); });
  connect(actGoToCode, &QAction::triggered, this, [this] { GoToListShow(TMemoFrame::gkCode); });
  connect(actOptions, &QAction::triggered, this, [this] { actOptionsExecute(); });
  // The actions now exist, so Back and Forward are enabled or disabled from the history as it
  // stands.
  UpdateHistoryActions();
}

void TfrmMain::AddGoToMenus() {
  mnuGoto->addActions({actGoBack, actGoForward});
  mnuGoto->addSeparator();
  mnuGoto->addActions({actGotoLine, actGotoFile});
  mnuGoto->addSeparator();
  mnuGoto->addActions({actGotoCommand, actGoToCode});
}

void TfrmMain::WireGoToPanels() {
  for (TMemoFrame* frame : Frames()) {
    // Each callback carries its own frame, so a panel's keys and choices act on that pane and not
    // on whichever pane is selected.
    frame->OnGoToExec = [this, frame](QObject* ASender) { GoToListExec(ASender, frame); };
    frame->OnGoToHide = [this, frame] { GoToListHide(frame); };
    frame->OnGoToUpDown = [this, frame](int AKey) { GoToListUpDown(AKey, frame); };
  }
}

// ---- the go-to panel ------------------------------------------------------------------------

TMemoFrame* TfrmMain::GoToPane(TMemoFrame* APane) const {
  // A null pane falls back to the selected frame. That may be null as well, and every caller
  // returns then.
  return APane ? APane : FSelectedFrame;
}

QStringList TfrmMain::GoToFilesList() const {
  return FFoldersTree ? FFoldersTree->GetFilesList() : QStringList();
}

void TfrmMain::GoToListShow(int AKind, TMemoFrame* APane) {
  TMemoFrame* pane = GoToPane(APane);
  // The line kind passes the range check but fills no rows, only the hint with the editor's line
  // count.
  if (!pane || AKind < TMemoFrame::gkFile || AKind > TMemoFrame::gkCode) return;
  pane->SetGotoKind(static_cast<uint8_t>(AKind));
  QListWidget* list = pane->ListView1;
  // Rows and filter text from the last opening are dropped before the list is refilled.
  list->clear();
  pane->edGoToFilter->clear();
  const int lineCount = pane->QorFMXMemo1->Lines().Count();
  pane->lbGoToHint->setText(GoToHint(AKind, lineCount));
  QList<TGoToRow> rows;
  switch (AKind) {
    case TMemoFrame::gkFile:
      rows = GoToFileRows(GoToFilesList());
      break;
    case TMemoFrame::gkCommand:
      rows = GoToCommandRows(ActionList1);
      break;
    case TMemoFrame::gkCode:
      // Routines are read from the pane's file on disk, not from the editor's text, so unsaved
      // edits are not seen.
      for (const QString& line : ListImplementationRoutines(pane->FPredFileName))
        rows.append({line, {}, nullptr});
      break;
    default:
      break;
  }
  FillGoToList(list, rows, GoToRowHeight(AKind));
  pane->HighlightDefaultGoToRow();
  pane->pnlGoTo->show();
  pane->pnlGoTo->raise();
  pane->edGoToFilter->setFocus();
}

void TfrmMain::GoToListUpDown(int AKey, TMemoFrame* APane) {
  TMemoFrame* pane = GoToPane(APane);
  if (!pane || (AKey != Qt::Key_Up && AKey != Qt::Key_Down)) return;
  QListWidget* list = pane->ListView1;
  const int direction = AKey == Qt::Key_Up ? -1 : 1;
  // With no current row the search starts at -1. Down then picks the first shown row, and Up finds
  // none and leaves the list as it is.
  const int next = NextShownRow(list, list->currentItem() ? list->currentRow() : -1, direction);
  if (next >= 0) list->setCurrentRow(next);
}

void TfrmMain::GoToListExec(QObject* ASender, TMemoFrame* APane) {
  TMemoFrame* pane = GoToPane(APane);
  if (!pane) return;
  QListWidget* list = pane->ListView1;
  // The list is the sender when a row is activated; otherwise the choice comes from Enter in the
  // filter.
  const bool fromList = ASender == list;
  QListWidgetItem* current = list->currentItem();
  // A current row that the filter hid counts as no choice.
  if (current && current->isHidden()) current = nullptr;
  const QString filter = pane->edGoToFilter->text();
  switch (pane->GotoKind()) {
    case TMemoFrame::gkFile:
      if (fromList) {
        // The detail plus the text rebuilds the full name, as GoToFileRows split it.
        if (current) GoToListFileName(current->data(DetailRole).toString() + current->text(), pane);
      } else {
        // The row's own name: on a file system that tells case apart, the typed
        // name may not be the file's.
        const int row = FindGoToFileRow(RowsOf(list), filter);
        if (row >= 0)
          GoToListFileName(list->item(row)->data(DetailRole).toString() + list->item(row)->text(), pane);
      }
      break;
    case TMemoFrame::gkLine: {
      // A number past the end is as invalid as a word: said, and the panel stays
      // with the keyboard in its filter for the next try.
      int line = 0;
      if (ParseGoToLine(filter, line) && line >= 1 && line <= pane->QorFMXMemo1->Lines().Count()) {
        GoToListHide(pane);
        GoToListLineNumber(line, pane);
      } else {
        FDialogs->ShowMessage(QStringLiteral("Invalid line number: ") + filter);
        pane->edGoToFilter->setFocus();
      }
      break;
    }
    case TMemoFrame::gkCommand:
      GoToListCommand(pane);
      break;
    case TMemoFrame::gkCode: {
      // From the list, no current row gives an empty routine. From the filter, the typed text is
      // used, trimmed.
      const QString routine = fromList ? (current ? current->text() : QString()) : filter.trimmed();
      GoToCode(routine);
      GoToListHide(pane);
      break;
    }
    default:
      break;
  }
}

void TfrmMain::GoToListFileName(const QString& AFileName, TMemoFrame* APane) {
  TMemoFrame* pane = GoToPane(APane);
  if (!pane) return;
  // The panel is hidden before the name is checked, so a missing file is reported with the panel
  // already gone.
  GoToListHide(pane);
  if (QFileInfo(AFileName).isFile()) {
    LoadFrameFromFile(AFileName, pane, 0, false);
  } else {
    FDialogs->ShowMessage(QStringLiteral("File doesn't exists: ") + AFileName);
  }
}

void TfrmMain::GoToListHide(TMemoFrame* APane) {
  TMemoFrame* pane = GoToPane(APane);
  if (!pane) return;
  // The keyboard goes back to the pane's editor, not nowhere; a command run from
  // the list may take it elsewhere afterwards.
  const bool hadFocus = pane->pnlGoTo->isAncestorOf(QApplication::focusWidget());
  pane->ListView1->clear();
  pane->edGoToFilter->clear();
  pane->pnlGoTo->hide();
  // The editor takes the focus only while it is shown, and not when the pane shows another view in
  // its place.
  if (hadFocus && !pane->QorFMXMemo1->isHidden()) pane->QorFMXMemo1->setFocus();
}

void TfrmMain::GoToListLineNumber(int ALine, TMemoFrame* APane) {
  TMemoFrame* pane = GoToPane(APane);
  if (!pane) return;
  GoToListHide(pane);
  TQorFMXMemo* memo = pane->QorFMXMemo1;
  if (ALine < 1 || ALine > memo->Lines().Count()) return;
  memo->ClearSelection();
  memo->SetCursor(0, ALine - 1);
  memo->ScrollCaretIntoView();
  memo->setFocus();
}

// The panel goes first: the command may show a go-to panel of its own.
void TfrmMain::GoToListCommand(TMemoFrame* APane) {
  TMemoFrame* pane = GoToPane(APane);
  if (!pane) return;
  QListWidgetItem* current = pane->ListView1->currentItem();
  if (!current || current->isHidden()) return;
  // The action is fetched before GoToListHide, because clearing the list deletes the item that
  // holds it.
  auto* action = qobject_cast<QAction*>(current->data(ActionRole).value<QObject*>());
  GoToListHide(pane);
  // A disabled action is not run. Hiding first lets a go-to command open its own panel.
  if (action && action->isEnabled()) action->trigger();
}

void TfrmMain::GoToCode(const QString& ARoutine) {
  if (!FSelectedFrame || !FSelectedMemo) return;
  try {
    // Searching down and wrapping at the end finds the routine's line wherever the caret is. A
    // failure shows the error's class name, " : " and its message.
    FSelectedMemo->FindText(ARoutine,
                            {TQorFMXFindDialogOption::fdoWrapAtEndOfFile, TQorFMXFindDialogOption::fdoDown});
    FSelectedMemo->setFocus();
  } catch (const std::exception& e) {
    FDialogs->ShowMessage(ErrorClassName(e) + QStringLiteral(" : ") + QString::fromUtf8(e.what()));
  }
}

// ---- file history -----------------------------------------------------------------------------

void TfrmMain::AddToHistoryList(const QString& AFileName) {
  // Each history change refreshes whether Back and Forward can be used.
  AddToHistory(FileHistory, FCurrHistPos, AFileName);
  UpdateHistoryActions();
}

void TfrmMain::RemoveFromHistoryList(const QString& AFileName) {
  RemoveFromHistory(FileHistory, AFileName);
  UpdateHistoryActions();
}

void TfrmMain::RemoveFromHistoryList(int AIndex) {
  RemoveFromHistoryAt(FileHistory, AIndex);
  UpdateHistoryActions();
}

void TfrmMain::MoveHistoryBackward() {
  // The file loads only when the step moved. The actions are refreshed either way.
  if (HistoryStepBack(FileHistory, FCurrHistPos)) ShowHistoryFile();
  UpdateHistoryActions();
}

void TfrmMain::MoveHistoryForward() {
  if (HistoryStepForward(FileHistory, FCurrHistPos)) ShowHistoryFile();
  UpdateHistoryActions();
}

void TfrmMain::ShowHistoryFile() {
  const QString name = HistoryEntryAt(FileHistory, FCurrHistPos);
  // An empty entry, or no selected pane, loads nothing.
  if (name.isEmpty() || !FSelectedFrame) return;
  LoadFrameFromFile(name, FSelectedFrame, 0, false);
}

void TfrmMain::UpdateHistoryActions() {
  if (!actGoBack) return;  // before the actions exist
  actGoBack->setEnabled(HistoryCanGoBack(FileHistory, FCurrHistPos));
  actGoForward->setEnabled(HistoryCanGoForward(FileHistory, FCurrHistPos));
}

}  // namespace iw
