// The completion popup on an offscreen control: opening at start tokens and
// Ctrl+Space, filtering while typing, the list keys, inserting and closing.
// Keys go where the platform would send them: to the list while the popup is
// open, else to the control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyleHints>
#include <QStyledItemDelegate>
#include <memory>

#include "editor/CustomStyler.h"
#include "editor/MemoPopup.h"
#include "editor/QorFMXMemo.h"

namespace {

class TPopup : public ::testing::Test {
 protected:
  void SetUp() override {
    Memo.resize(400, 300);
    Memo.show();
    Memo.activateWindow();
    Memo.setFocus();
    QApplication::processEvents();
    Memo.SetCellSize({8, 16});
    Memo.UpdateScrollBars();
    Memo.AutoCompletion().SetStartToken(".,(");
    Memo.OnBeforeAutoCompletion = [this](TQorFMXMemo*, const QString& AToken, bool& AShow) {
      Before << AToken;
      AShow = Show;
    };
    Memo.OnGetAutoCompletionList = [this](TQorFMXMemo*, const QString& AToken, QStringList& AList) {
      Tokens << AToken;
      AList << Entries;
    };
  }

  void Load(const QString& ALine) {
    Memo.SetLines({ALine});
    Memo.ClearUndoRedo();
    Memo.SetCursor(static_cast<int>(ALine.size()), 0);
  }
  QString Line() const { return Memo.Lines()[0]; }
  bool Open() const { return Memo.PopupOpen(); }
  QStringList Shown() {
    QStringList R;
    for (int I = 0; I < Memo.PopupList()->count(); ++I) R << Memo.PopupList()->item(I)->text();
    EXPECT_EQ(R, Memo.CompletionList().Items());
    return R;
  }
  QString Current() {
    const QListWidgetItem* Item = Memo.PopupList()->currentItem();
    EXPECT_EQ(Memo.PopupList()->currentRow(), Memo.CompletionList().ItemIndex());
    return Item ? Item->text() : QString();
  }

  void Key(int AQtKey, Qt::KeyboardModifiers AMods = {}, const QString& AText = {}) {
    QWidget* Target = Open() ? static_cast<QWidget*>(Memo.PopupList()) : &Memo;
    QKeyEvent E(QEvent::KeyPress, AQtKey, AMods, AText);
    QApplication::sendEvent(Target, &E);
  }
  void Type(const QString& AText) {
    for (QChar C : AText) Key(C.toUpper().unicode(), {}, QString(C));
  }
  void Press(QWidget* AWidget, QPoint APos, QEvent::Type AType = QEvent::MouseButtonPress) {
    QMouseEvent E(AType, APos, AWidget->mapToGlobal(APos), Qt::LeftButton,
                  AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
    QApplication::sendEvent(AWidget, &E);
  }
  void ClickItem(int ARow) {
    TMemoComboListBox* List = Memo.PopupList();
    const QPoint P = List->visualItemRect(ARow).center();
    Press(List->viewport(), P);
    Press(List->viewport(), P, QEvent::MouseButtonRelease);
  }

  TQorFMXMemo Memo;
  QStringList Entries{"Integer foo", "TList.Format", "Format(const S: string)", "Bar", "bar"};
  QStringList Tokens, Before;
  bool Show = true;
};

// After a wide character the list stands at the caret's cell, not its column.
TEST_F(TPopup, PlacedAtTheCaretCellAfterWideCharacters) {
  Load(QString::fromUtf8("中 := obj"));
  Type(".");
  ASSERT_TRUE(Open());
  const TRectD Cell = Memo.CellRect(10, 0);
  EXPECT_EQ(Memo.Popup()->pos(), Memo.mapToGlobal(QPoint(qRound(Cell.Left + 1), qRound(Cell.Top + 17))));
}

TEST_F(TPopup, AFullStopOpensTheListWithTheWordUpperCased) {
  Load("x := obj");
  Type(".");
  ASSERT_TRUE(Open());
  EXPECT_EQ(Line(), "x := obj.");
  EXPECT_EQ(Tokens, QStringList{"OBJ."});
  EXPECT_EQ(Before, QStringList{"OBJ."});
  EXPECT_EQ(Shown(), Entries);  // the opening copy: as given, duplicates and all
  EXPECT_EQ(Current(), "Integer foo");
  EXPECT_EQ(Memo.Popup()->objectName(), "Popup");
  EXPECT_EQ(Memo.PopupList()->objectName(), "PopupList");
  EXPECT_TRUE(Memo.FAutoCompleteDot);
  EXPECT_TRUE(Memo.FDroppedDown);
  // Placed just under the caret line, at the caret's right.
  const TRectD Cell = Memo.CellRect(9, 0);
  EXPECT_EQ(Memo.Popup()->pos(), Memo.mapToGlobal(QPoint(qRound(Cell.Left + 1), qRound(Cell.Top + 17))));
  if (Memo.window()->isActiveWindow()) {
    EXPECT_EQ(QApplication::focusWidget(), Memo.PopupList());
  }
}

TEST_F(TPopup, TypingFiltersAndBackspaceFollowsTheWord) {
  Load("obj");
  Type(".fo");
  ASSERT_TRUE(Open());
  EXPECT_EQ(Line(), "obj.fo");
  EXPECT_EQ(Tokens, (QStringList{"OBJ.", "F", "FO"}));
  EXPECT_EQ(Shown(), (QStringList{"Integer foo", "TList.Format", "Format(const S: string)"}));
  Type("r");
  EXPECT_EQ(Shown(), (QStringList{"TList.Format", "Format(const S: string)"}));
  EXPECT_EQ(Current(), "TList.Format");
  Key(Qt::Key_Backspace, {}, "\b");
  Key(Qt::Key_Backspace, {}, "\b");
  EXPECT_EQ(Shown(), (QStringList{"Integer foo", "TList.Format", "Format(const S: string)"}));
  Key(Qt::Key_Backspace, {}, "\b");
  EXPECT_TRUE(Open());  // "obj." still holds the full stop: every entry once
  EXPECT_EQ(Shown(), (QStringList{"Integer foo", "TList.Format", "Format(const S: string)", "Bar"}));
  Key(Qt::Key_Backspace, {}, "\b");
  EXPECT_FALSE(Open());
  EXPECT_FALSE(Memo.FDroppedDown);
  EXPECT_EQ(Line(), "obj");
  Memo.AutoCompletion().SetFromFirstChar(false);
  Type(".r");
  EXPECT_EQ(Shown(), (QStringList{"TList.Format", "Format(const S: string)", "Bar"}));
}

TEST_F(TPopup, ListKeysMoveTheSelectionAndLeaveTheText) {
  Entries.clear();
  for (int I = 0; I < 30; ++I) Entries << QString("Item%1").arg(I, 2, 10, QChar(u'0'));
  Load("obj");
  Type(".");
  ASSERT_TRUE(Open());
  const int Page = Memo.PopupList()->PageRows();
  EXPECT_EQ(Page, 8);  // the popup is as high as AutoCompletionCount rows
  const struct {
    int Key;
    int Row;
  } Steps[] = {{Qt::Key_Down, 1},   {Qt::Key_Down, 2},    {Qt::Key_Up, 1},   {Qt::Key_PageDown, 9},
               {Qt::Key_End, 29},   {Qt::Key_PageUp, 21}, {Qt::Key_Home, 0}, {Qt::Key_Up, 0},
               {Qt::Key_Insert, 0}, {Qt::Key_Delete, 0}};
  for (const auto& S : Steps) {
    Key(S.Key);
    EXPECT_EQ(Memo.PopupList()->currentRow(), S.Row) << S.Key;
  }
  EXPECT_TRUE(Open());
  EXPECT_EQ(Line(), "obj.");
  EXPECT_EQ(Memo.CurX(), 4);
}

TEST_F(TPopup, EnterInsertsWithBracketsAndAClickWithout) {
  Load("x := obj");
  Type(".fo");
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  ASSERT_EQ(Current(), "Format(const S: string)");
  int Inserted = 0;
  Memo.OnAutoCompletion = [&](TQorFMXMemo*) { ++Inserted; };
  Key(Qt::Key_Return, {}, "\r");
  EXPECT_FALSE(Open());
  EXPECT_EQ(Line(), "x := obj.Format()");
  EXPECT_EQ(Memo.CurX(), 16);  // between the brackets
  EXPECT_EQ(Inserted, 1);

  Load("x := obj");
  Type(".fo");
  ClickItem(2);
  EXPECT_FALSE(Open());
  EXPECT_EQ(Line(), "x := obj.Format");
  EXPECT_EQ(Memo.CurX(), 15);
  EXPECT_EQ(Inserted, 2);
}

// Tab belongs to the list whatever WantTab says: it moves the selection
// (Shift+Tab back) and never edits the text.
TEST_F(TPopup, TabMovesTheListSelectionWhateverWantTabSays) {
  for (bool WantTab : {true, false}) {
    Memo.SetWantTab(WantTab);
    Load("x := obj");
    Type(".fo");
    ASSERT_TRUE(Open());
    ASSERT_EQ(Memo.PopupList()->currentRow(), 0);
    Key(Qt::Key_Tab, {}, "\t");
    EXPECT_EQ(Memo.PopupList()->currentRow(), 1) << WantTab;
    Key(Qt::Key_Tab, {}, "\t");
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Memo.PopupList()->currentRow(), 1) << WantTab;
    EXPECT_TRUE(Open()) << WantTab;
    EXPECT_EQ(Line(), "x := obj.fo") << WantTab;
    Key(Qt::Key_Return, {}, "\r");
    EXPECT_EQ(Line(), "x := TList.Format") << WantTab;  // the chosen entry, not the first
  }
}

// Each refresh asks for the candidates afresh: none piles up or repeats.
TEST_F(TPopup, RefreshesRebuildTheCandidates) {
  Memo.OnGetAutoCompletionList = [](TQorFMXMemo*, const QString& AToken, QStringList& AList) {
    if (AToken == "OBJ.") AList << "Foo" << "Fox" << "Bar";
    else if (AToken == "F") AList << "Foo" << "Fox";
    else if (AToken == "FO") AList << "Fox";
  };
  Load("obj");
  Type(".");
  EXPECT_EQ(Memo.FAutoCompleteList, (QStringList{"Foo", "Fox", "Bar"}));
  Type("f");
  EXPECT_EQ(Memo.FAutoCompleteList, (QStringList{"Foo", "Fox"}));
  Type("o");
  EXPECT_EQ(Memo.FAutoCompleteList, QStringList{"Fox"});
  EXPECT_EQ(Shown(), QStringList{"Fox"});
  Key(Qt::Key_Backspace, {}, "\b");
  EXPECT_EQ(Memo.FAutoCompleteList, (QStringList{"Foo", "Fox"}));
  EXPECT_EQ(Shown(), (QStringList{"Foo", "Fox"}));
}

TEST_F(TPopup, OneUndoRestoresTheTypedToken) {
  Load("obj");
  Type(".fo");
  Key(Qt::Key_Return, {}, "\r");
  EXPECT_EQ(Line(), "obj.foo");
  Memo.Undo();
  EXPECT_EQ(Line(), "obj.fo");
  // A qualified entry replaces the whole dotted word.
  Load("obj");
  Type(".f");
  Key(Qt::Key_Down);
  ASSERT_EQ(Current(), "TList.Format");
  Key(Qt::Key_Return, {}, "\r");
  EXPECT_EQ(Line(), "TList.Format");
  Memo.Undo();
  EXPECT_EQ(Line(), "obj.f");
}

TEST_F(TPopup, EscapeClosesAndReportsTheCancel) {
  int Cancelled = 0;
  Memo.OnCancelAutoCompletion = [&](TQorFMXMemo*) { ++Cancelled; };
  Load("obj");
  Type(".f");
  ASSERT_TRUE(Open());
  Key(Qt::Key_Escape, {}, "\x1b");
  EXPECT_FALSE(Open());
  EXPECT_FALSE(Memo.FDroppedDown);
  EXPECT_EQ(Cancelled, 1);
  EXPECT_EQ(Line(), "obj.f");
  Key(Qt::Key_Escape, {}, "\x1b");  // closed: no second report
  EXPECT_EQ(Cancelled, 1);
}

TEST_F(TPopup, APressOutsideCloses) {
  Load("obj");
  Type(".");
  ASSERT_TRUE(Open());
  Press(Memo.PopupList()->viewport(), QPoint(2, 2));  // inside: stays
  EXPECT_TRUE(Open());
  Press(Memo.viewport(), QPoint(3 * 8, 8));  // on the text: the caret goes there too
  EXPECT_FALSE(Open());
  EXPECT_FALSE(Memo.FDroppedDown);
  EXPECT_EQ(Line(), "obj.");
  Type("x");  // the keys are the editor's again
  EXPECT_EQ(Line(), "objx.");
  Memo.Popup()->HidePopup();  // closing a closed popup is harmless
}

TEST_F(TPopup, HeightFollowsTheRowsAndWidthTheSettings) {
  Entries = {"a", "b", "c"};
  Load("obj");
  Type(".");
  ASSERT_TRUE(Open());
  const int Row = Memo.PopupList()->sizeHintForRow(0);
  EXPECT_EQ(Memo.Popup()->height(), 3 * Row + 4);
  EXPECT_GE(Memo.Popup()->width(), Memo.PopupList()->sizeHintForColumn(0) + 4);
  Key(Qt::Key_Escape);

  Entries = {"a rather long entry text that is wide"};
  Memo.AutoCompletion().SetMaxWidth(60);
  Memo.AutoCompletion().SetAutoCompletionCount(-1);
  Type(".");
  EXPECT_EQ(Memo.Popup()->size(), QSize(60, 100));
  Key(Qt::Key_Escape);

  Memo.AutoCompletion().SetAutoWidth(false);
  Type(".");
  EXPECT_EQ(Memo.Popup()->width(), 200);
}

TEST_F(TPopup, NothingOpensWhenInactiveVetoedOrEmpty) {
  Load("obj");
  Memo.AutoCompletion().SetActive(false);
  Type(".");
  EXPECT_FALSE(Open());
  EXPECT_TRUE(Tokens.isEmpty());
  Memo.AutoCompletion().SetActive(true);

  Show = false;
  Type(".");
  EXPECT_FALSE(Open());
  EXPECT_EQ(Before.size(), 1);
  EXPECT_TRUE(Tokens.isEmpty());  // the list is not asked for
  Show = true;

  Type(".");
  ASSERT_TRUE(Open());
  Show = false;
  Type("f");  // a refresh vetoed closes the open popup
  EXPECT_FALSE(Open());
  Show = true;

  Entries.clear();
  Type(".");
  EXPECT_FALSE(Open());
  EXPECT_EQ(Line(), "obj...f.");

  Entries = {"zed"};
  Type(".");
  ASSERT_TRUE(Open());
  Type("q");  // nothing matches any more
  EXPECT_FALSE(Open());
}

TEST_F(TPopup, CtrlSpaceOffersTheStylersWords) {
  TQorFMXMemoCustomStyler Styler;
  Styler.SetAutoCompletion({"ShowMessage()", "MessageDlg()", "procedure Show"});
  Memo.SetSyntaxStyles(&Styler);
  Memo.SetUseStyler(true);
  Entries.clear();
  Load("  sh");
  Key(Qt::Key_Space, Qt::ControlModifier, " ");
  ASSERT_TRUE(Open());
  EXPECT_EQ(Tokens, QStringList{"SH"});
  EXPECT_EQ(Shown(), (QStringList{"ShowMessage()", "procedure Show"}));
  Key(Qt::Key_Return, {}, "\r");
  EXPECT_EQ(Line(), "  ShowMessage()");
  EXPECT_EQ(Memo.CurX(), 14);

  Memo.SetUseStyler(false);
  Load("");
  Key(Qt::Key_Space, Qt::ControlModifier, " ");
  EXPECT_FALSE(Open());  // no styler words and no entries
  Memo.SetSyntaxStyles(nullptr);
}

TEST_F(TPopup, TheInsertHandlerMayChangeOrEmptyTheEntry) {
  Memo.OnInsertAutoCompletionEntry = [](TQorFMXMemo*, QString& AEntry) { AEntry = "X(a b)"; };
  Load("obj");
  Type(".fo");
  Key(Qt::Key_Return, {}, "\r");
  EXPECT_EQ(Line(), "obj.X(a b)");  // inserted as it is

  // An emptied entry inserts nothing and keeps what was typed; Enter goes on
  // to break the line, a click only closes the list.
  Memo.OnInsertAutoCompletionEntry = [](TQorFMXMemo*, QString& AEntry) { AEntry.clear(); };
  int Inserted = 0;
  Memo.OnAutoCompletion = [&](TQorFMXMemo*) { ++Inserted; };
  Load("f(obj");
  Type(".fo");
  Key(Qt::Key_Return, {}, "\r");
  EXPECT_FALSE(Open());
  EXPECT_EQ(Line(), "f(obj.fo");
  EXPECT_EQ(Memo.Lines().Count(), 2);
  EXPECT_EQ(Memo.CurY(), 1);
  EXPECT_EQ(Inserted, 1);
  Load("f(obj");
  Type(".fo");
  ClickItem(0);
  EXPECT_FALSE(Open());
  EXPECT_EQ(Memo.Lines().Count(), 1);
  EXPECT_EQ(Line(), "f(obj.fo");
}

TEST_F(TPopup, TypingInsideAWordReplacesOnlyTheTokenLeftOfTheCaret) {
  Entries = {"FBarcode"};
  Load("x := obj.Bar;");
  Memo.SetCurX(9);
  Key(Qt::Key_Space, Qt::ControlModifier, " ");
  ASSERT_TRUE(Open());
  Type("F");
  ASSERT_TRUE(Open());
  EXPECT_EQ(Tokens.last(), "FBAR");  // the refresh compares the whole token at the caret
  Key(Qt::Key_Return, {}, "\r");
  EXPECT_EQ(Line(), "x := obj.FBarcodeBar;");
  EXPECT_EQ(Memo.CurX(), 17);
}

// A character that cannot go on with a name closes the list and is typed;
// Enter afterwards breaks the line instead of inserting an entry. A start
// token opens a fresh list for the new word.
TEST_F(TPopup, ACharacterThatEndsTheNameClosesTheList) {
  Entries << "f_1" << "f1";
  const struct {
    const char* Typed;
    bool Open;
  } Rows[] = {{";", false}, {" ", false}, {"+", false}, {")", false}, {":", false}, {"&", false},
              {"o", true},  {"_", true},  {"1", true},  {".", true},  {"(", true}};
  for (const auto& R : Rows) {
    Load("obj");
    Type(".f");
    ASSERT_TRUE(Open()) << R.Typed;
    Type(QString::fromUtf8(R.Typed));
    EXPECT_EQ(Open(), R.Open) << R.Typed;
    EXPECT_EQ(Line(), QString("obj.f") + R.Typed);
    if (R.Open) continue;
    Key(Qt::Key_Return, {}, "\r");
    EXPECT_EQ(Memo.Lines().Count(), 2) << R.Typed;
    EXPECT_EQ(Line(), QString("obj.f") + R.Typed);
  }
  Load("obj");
  Type(".f.");
  EXPECT_EQ(Tokens.last(), "OBJ.F.");  // opened afresh, not refreshed
}

// Entries that merely resemble the typed name may be listed; Enter takes the
// list's own selection only when it goes on from the typed name, a chosen one
// whatever it is.
TEST_F(TPopup, EnterKeepsATypedNameThatNoEntryContinues) {
  Memo.OnGetAutoCompletionList = [](TQorFMXMemo*, const QString&, QStringList& AList) {
    AList << "Bounds" << "Bound";
  };
  Memo.AutoCompletion().SetFromFirstChar(false);
  Load("x.");
  Memo.DoPopup(false);
  Type("oun");
  ASSERT_TRUE(Open());
  Key(Qt::Key_Return, {}, "\r");
  EXPECT_FALSE(Open());
  EXPECT_EQ(Line(), "x.oun");
  EXPECT_EQ(Memo.Lines().Count(), 1);
  Type("d");  // no list: the name goes on
  EXPECT_EQ(Line(), "x.ound");

  Load("x.");
  Memo.DoPopup(false);
  Type("oun");
  Key(Qt::Key_Down);
  Key(Qt::Key_Return, {}, "\r");
  EXPECT_EQ(Line(), "x.Bound");
}

// A double-click on an entry inserts it once: the second press, which comes
// to the control below the closed list, neither moves the caret nor selects.
// A press after the double-click interval, or away from the entry, is the
// user's next click.
TEST_F(TPopup, ADoubleClickInsertsOnceAndSelectsNothing) {
  const QStyleHints* Hints = QGuiApplication::styleHints();
  const int Interval = Hints->mouseDoubleClickInterval();
  const int Far = Hints->mouseDoubleClickDistance() + 1;
  const struct {
    int Pause;
    QPoint Moved;
    bool Swallowed;
  } Rows[] = {{Interval / 2, {}, true}, {Interval + 1, {}, false}, {Interval / 2, {-Far, 0}, false}};
  for (const auto& R : Rows) {
    Load("x := obj");
    Type(".fo");
    TMemoComboListBox* List = Memo.PopupList();
    QPoint Global = List->viewport()->mapToGlobal(List->visualItemRect(0).center());
    ulong Time = 5000;
    const auto Send = [&](QWidget* AWidget, QEvent::Type AType, ulong AAfter) {
      const QPoint P = AWidget->mapFromGlobal(Global);
      QMouseEvent E(AType, P, Global, Qt::LeftButton,
                    AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
      E.setTimestamp(Time += AAfter);
      QApplication::sendEvent(AWidget, &E);
    };
    Send(List->viewport(), QEvent::MouseButtonPress, 0);
    Send(List->viewport(), QEvent::MouseButtonRelease, 40);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Line(), "x := obj.foo");
    Global += R.Moved;
    Send(Memo.viewport(), QEvent::MouseButtonDblClick, R.Pause);
    Send(Memo.viewport(), QEvent::MouseButtonRelease, 40);
    EXPECT_EQ(Line(), "x := obj.foo");
    EXPECT_EQ(Memo.SelectionEmpty(), R.Swallowed) << R.Pause << " " << R.Moved.x();
    if (R.Swallowed) {
      EXPECT_EQ(Memo.CurX(), 12);
    }
  }
}

TEST_F(TPopup, ItemsTakeTheCompletionFontAndTheHandlersSeeThem) {
  int Lists = 0;
  QStringList Items;
  Memo.OnAutoCompletionCustomizeList = [&](TQorFMXMemo*, TMemoComboListBox* AList) {
    ++Lists;
    EXPECT_EQ(AList->objectName(), "PopupList");
  };
  Memo.OnAutoCompletionCustomizeItem = [&](TQorFMXMemo*, QListWidgetItem* AItem) {
    Items << AItem->text();
    if (AItem->text() == "Bar") AItem->setText("Renamed");
  };
  QFont F("Courier New", 17);
  Memo.SetAutoCompletionFont(TMemoLabelPart{F, 0xFF112233});
  Load("obj");
  Type(".");
  ASSERT_TRUE(Open());
  EXPECT_EQ(Lists, 1);
  EXPECT_EQ(Items, Entries);
  const QListWidgetItem* First = Memo.PopupList()->item(0);
  EXPECT_EQ(First->font().pointSize(), 17);
  EXPECT_EQ(First->foreground().color(), QColor(0x11, 0x22, 0x33));
  // The item's own text is what gets inserted.
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  Key(Qt::Key_Return, {}, "\r");
  EXPECT_EQ(Line(), "obj.Renamed");

  Memo.SetAutoCompletionFont(std::nullopt);
  Items.clear();
  Type(".");
  ASSERT_TRUE(Open());
  EXPECT_TRUE(Items.isEmpty());
  EXPECT_EQ(Lists, 1);  // the list applied its style once
  Key(Qt::Key_Escape);
}

// A list of every name in scope (after "(" following a routine the engine
// does not know): opening, refreshing and sizing it make and style the rows
// shown and the few longest entries, not every entry; the width still comes
// from the longest entry wherever it stands.
TEST_F(TPopup, ALongListStylesAndMeasuresOnlyWhatItShows) {
  // Counts the list style's measurements.
  class TCountingDelegate : public QStyledItemDelegate {
   public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
      ++Measured;
      return QStyledItemDelegate::sizeHint(AOption, AIndex);
    }
    mutable int Measured = 0;
  };
  TCountingDelegate* Delegate = nullptr;
  Memo.OnAutoCompletionCustomizeList = [&](TQorFMXMemo*, TMemoComboListBox* AList) {
    AList->setItemDelegate(Delegate = new TCountingDelegate(AList));
  };
  int Styled = 0;
  Memo.OnAutoCompletionCustomizeItem = [&](TQorFMXMemo*, QListWidgetItem*) { ++Styled; };
  Memo.SetAutoCompletionFont(TMemoLabelPart{Memo.font(), 0xFF000000});
  Entries.clear();
  for (int I = 0; I < 30000; ++I) Entries << QStringLiteral("Name%1").arg(I);
  const QString Longest = QStringLiteral("NameWithTheLongestTextOfAllTheEntriesInTheList");
  Entries.insert(17000, Longest);
  Load("obj");
  Type(".");
  ASSERT_TRUE(Open());
  QApplication::processEvents();  // the rows are drawn
  ASSERT_NE(Delegate, nullptr);
  TMemoComboListBox* List = Memo.PopupList();
  EXPECT_EQ(List->count(), 30001);
  const int Bound = List->PageRows() + 2 + TMemoComboListBox::kWidthSample;
  EXPECT_LE(Styled, Bound);
  EXPECT_LE(List->StyledCount(), Bound);
  EXPECT_LE(Delegate->Measured, 4 * Bound);
  EXPECT_GE(Memo.Popup()->width(), List->sizeHintForIndex(List->model()->index(17000, 0)).width() + 4);
  EXPECT_EQ(List->item(17000)->text(), Longest);

  // A refresh (every entry still fits "NA") styles afresh, as little.
  Styled = 0;
  Delegate->Measured = 0;
  Type("na");
  QApplication::processEvents();
  ASSERT_TRUE(Open());
  EXPECT_EQ(List->count(), 30001);
  EXPECT_LE(Styled, 2 * Bound);
  EXPECT_LE(Delegate->Measured, 8 * Bound);
  // The last row, shown and selected, is styled when it comes into view.
  Key(Qt::Key_End);
  QApplication::processEvents();
  EXPECT_EQ(Current(), "Name29999");
  EXPECT_LE(List->StyledCount(), 2 * Bound);
  Key(Qt::Key_Escape);
}

TEST(MemoPopup, AControlDestroyedWithItsPopupOpenLeavesNothingBehind) {
  auto Memo = std::make_unique<TQorFMXMemo>();
  Memo->resize(300, 200);
  Memo->show();
  Memo->SetLines({"obj"});
  Memo->SetCursor(3, 0);
  Memo->OnGetAutoCompletionList = [](TQorFMXMemo*, const QString&, QStringList& AList) { AList << "a"; };
  Memo->DoPopup(false);
  ASSERT_TRUE(Memo->PopupOpen());
  Memo.reset();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  QApplication::processEvents();
}

}  // namespace

namespace {

TEST_F(TPopup, TheCaretStaysVisibleWhileTheListHasTheKeys) {
  Load("obj");
  Type(".f");
  ASSERT_TRUE(Open());
  EXPECT_TRUE(Memo.CaretVisible());
  EXPECT_EQ(Memo.CurX(), 5);
  QWidget Other;
  Other.show();
  Other.activateWindow();
  Other.setFocus();
  Memo.Popup()->HidePopup();
  QApplication::processEvents();
  EXPECT_FALSE(Open());
  EXPECT_EQ(Memo.CaretVisible(), Memo.hasFocus());
}

TEST_F(TPopup, TheListStaysOnTheScreen) {
  const QRect Avail = Memo.screen()->availableGeometry();
  Memo.move(Avail.right() - 60, Avail.bottom() - 40);
  QApplication::processEvents();
  Load("obj");
  Type(".");
  ASSERT_TRUE(Open());
  const QRect R = Memo.Popup()->geometry();
  EXPECT_LE(R.right(), Avail.right());
  EXPECT_LE(R.bottom(), Avail.bottom());
  // Above the caret line.
  EXPECT_LT(R.bottom(), Memo.mapToGlobal(QPoint(0, qRound(Memo.CellRect(0, 0).Top + 1))).y());
}

}  // namespace
