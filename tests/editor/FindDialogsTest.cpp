// Find and replace dialogs: form setup, buttons, history, expanded memos, and
// the bindings that run the editor control's search from the buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "editor/FindDialogs.h"
#include "editor/QorFMXMemo.h"

using Fdo = TQorFMXFindDialogOption;
using Rdo = TQorFMXReplaceDialogOption;
using Fdov = TQorFMXFindDialogVisibleOption;
using Rdov = TVellFindDialogVisibleOption;

namespace {

// Replaces the modal run and the message box for one test: the script drives
// the open form, the messages are collected.
class TScriptedUi {
 public:
  // Swaps the dialog's modal run and message box for hooks that the script and this object
  // control. The message hook captures this, so the object must stay alive for as long as Execute
  // can call it; the destructor removes both hooks. A second object made while the first is still
  // alive overwrites the hooks with its own.
  explicit TScriptedUi(std::function<void(QDialog&)> AScript) {
    // Shows the form without a nested event loop, so the script's clicks and key events run at
    // once against the live form, and their handlers finish before the script's next line.
    TFindDialogUi::RunModal = [AScript](QDialog& AForm) {
      AForm.show();
      AScript(AForm);
      // A form the script has already closed, by Escape or by close-if-found, keeps its own
      // result; only a form still open is rejected, so the run always ends.
      if (AForm.isVisible()) AForm.reject();
      return AForm.result();
    };
    TFindDialogUi::ShowMessage = [this](QWidget*, const QString& AText) { Messages << AText; };
  }
  // Puts back a real exec and a silent message box, so no later test calls a script whose captured
  // locals are gone.
  ~TScriptedUi() {
    TFindDialogUi::RunModal = [](QDialog& AForm) { return AForm.exec(); };
    TFindDialogUi::ShowMessage = [](QWidget*, const QString&) {};
  }
  QStringList Messages;
};

// Looks a widget up by object name. When none matches it records a failure that names the widget
// and returns the pointer unchanged.
template <class T>
T* Child(QDialog& AForm, const char* AName) {
  T* W = AForm.findChild<T*>(QLatin1String(AName));
  EXPECT_NE(W, nullptr) << AName;
  return W;
}

// Sets the combo box's edit text rather than its list items. The dialog reads this text, and the
// button states checked in the first test follow it.
void Type(QDialog& AForm, const char* ABox, const QString& AText) {
  Child<QComboBox>(AForm, ABox)->setEditText(AText);
}

void Click(QDialog& AForm, const char* AButton) { Child<QPushButton>(AForm, AButton)->click(); }

// Options with case sensitivity on and fdoDown off check CheckBox1 and the Up radio. The find
// buttons stay disabled until text is typed. Checking CheckBox2 and RadioButton1 during the run
// comes back as fdoExpression and fdoDown.
TEST(FindDialog, FormSetupCaptionsAndButtons) {
  TQorFMXFindDialog Dialog;
  Dialog.Options.Include(Fdo::fdoCaseSensitive).Exclude(Fdo::fdoDown);
  std::vector<bool> Enabled;
  TScriptedUi Ui([&](QDialog& F) {
    EXPECT_EQ(F.windowTitle(), QStringLiteral("Find"));
    EXPECT_EQ(Child<QLabel>(F, "Label1")->text(), QStringLiteral("Find what:"));
    EXPECT_EQ(Child<QCheckBox>(F, "CheckBox4")->text(), QStringLiteral("Whole word Only"));
    EXPECT_EQ(Child<QPushButton>(F, "Marker")->text(), QStringLiteral("Set Marker"));
    EXPECT_TRUE(Child<QCheckBox>(F, "CheckBox1")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(F, "RadioButton2")->isChecked());  // Up
    EXPECT_FALSE(Child<QCheckBox>(F, "CheckBox6")->isVisible());       // not a default visible option
    EXPECT_FALSE(Child<QCheckBox>(F, "SelCheck")->isVisible());
    // Button states are taken once before and once after typing; the expected vector at the end
    // holds the three earlier states first.
    for (const char* B : {"FindBtn", "PrevBtn", "Marker"}) Enabled.push_back(Child<QPushButton>(F, B)->isEnabled());
    Type(F, "ComboBox1", QStringLiteral("abc"));
    for (const char* B : {"FindBtn", "PrevBtn", "Marker"}) Enabled.push_back(Child<QPushButton>(F, B)->isEnabled());
    Child<QCheckBox>(F, "CheckBox2")->setChecked(true);
    Child<QRadioButton>(F, "RadioButton1")->setChecked(true);
  });
  Dialog.Execute();
  EXPECT_EQ(Enabled, (std::vector<bool>{false, false, false, true, true, true}));
  EXPECT_EQ(Dialog.FindText, QStringLiteral("abc"));
  EXPECT_TRUE(Dialog.Options.Has(Fdo::fdoExpression));
  EXPECT_TRUE(Dialog.Options.Has(Fdo::fdoDown));
  EXPECT_EQ(Dialog.Frm, nullptr);  // freed after the run
}

// Return in the combo's line edit runs one find, and Escape hides the form.
TEST(FindDialog, EnterFindsAndEscapeCloses) {
  TQorFMXFindDialog Dialog;
  int Finds = 0;
  bool Open = true;
  Dialog.OnFind = [&](QObject*) { ++Finds; };
  TScriptedUi Ui([&](QDialog& F) {
    QComboBox* Box = Child<QComboBox>(F, "ComboBox1");
    Box->setFocus();
    Type(F, "ComboBox1", QStringLiteral("abc"));
    // sendEvent delivers the key to the line edit at once, the same widget a user types into, so
    // the key goes through the same handling as real input.
    QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(Box->lineEdit(), &Enter);
    QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(Box->lineEdit(), &Escape);
    // Visibility is read inside the script, before the run hook would reject a form that is still
    // open.
    Open = F.isVisible();
  });
  Dialog.Execute();
  EXPECT_EQ(Finds, 1);
  EXPECT_FALSE(Open);
  EXPECT_EQ(Dialog.FindList, QStringList{QStringLiteral("abc")});  // no history entry from Enter
}

// Two runs that type the same text leave one history entry, and OnClose fires once for each run.
TEST(FindDialog, HistoryGetsANewTextOnce) {
  TQorFMXFindDialog Dialog;
  int Closed = 0;
  Dialog.OnClose = [&](QObject*) { ++Closed; };
  for (int Run = 0; Run < 2; ++Run) {
    // A fresh TScriptedUi in each pass installs the hooks for that Execute and removes them at the
    // end of the pass.
    TScriptedUi Ui([](QDialog& F) { Type(F, "ComboBox1", QStringLiteral("abc")); });
    Dialog.Execute();
  }
  EXPECT_EQ(Dialog.FindList, QStringList{QStringLiteral("abc")});
  EXPECT_EQ(Closed, 2);
}

// Collapsed, the memo is hidden. MoreBtn shows it, grows the form, relabels the button and
// disables the combo box. The memo starts with FindText, and its lines come back joined by CR LF.
// The expanded state is kept in fdoMoreExpanded.
TEST(FindDialog, ExpandedFormEditsInTheMemo) {
  TQorFMXFindDialog Dialog;
  Dialog.FindText = QStringLiteral("x");
  int Height = 0, ExpandedHeight = 0;
  bool MemoShown = true, ExpandedMemoShown = false;
  QString Caption;
  TScriptedUi Ui([&](QDialog& F) {
    Height = F.height();
    MemoShown = Child<QPlainTextEdit>(F, "Memo1")->isVisible();
    Click(F, "MoreBtn");
    ExpandedHeight = F.height();
    ExpandedMemoShown = Child<QPlainTextEdit>(F, "Memo1")->isVisible();
    Caption = Child<QPushButton>(F, "MoreBtn")->text();
    EXPECT_FALSE(Child<QComboBox>(F, "ComboBox1")->isEnabled());
    EXPECT_EQ(Child<QPlainTextEdit>(F, "Memo1")->toPlainText(), QStringLiteral("x"));
    Child<QPlainTextEdit>(F, "Memo1")->setPlainText(QStringLiteral("a\nb"));
  });
  Dialog.Execute();
  EXPECT_FALSE(MemoShown);
  EXPECT_TRUE(ExpandedMemoShown);
  EXPECT_GE(ExpandedHeight - Height, 84);  // the memo's height at least
  EXPECT_EQ(Caption, QStringLiteral("Less"));
  EXPECT_EQ(Dialog.FindText, QStringLiteral("a\r\nb"));
  EXPECT_TRUE(Dialog.Options.Has(Fdo::fdoMoreExpanded));
  // Without the direction group the form is shorter.
  Dialog.VisibleOptions.Exclude(Fdov::fdovDirection);
  Dialog.Options.Exclude(Fdo::fdoMoreExpanded);
  int Short = 0;
  // Ui2 overwrites the hooks Ui installed while Ui is still in scope, so this second Execute runs
  // Ui2's script.
  TScriptedUi Ui2([&](QDialog& F) { Short = F.height(); });
  Dialog.Execute();
  EXPECT_LT(Short, Height);
}

// Every caption is whole and no control covers another, at the default font
// and at a larger one, collapsed and expanded.
void ExpectCaptionsWhole(QDialog& AForm) {
  // Only widgets the form shows are checked. Buttons and labels must reach their size hint; group
  // boxes must reach only their minimum size hint.
  for (QWidget* W : AForm.findChildren<QWidget*>()) {
    if (!W->isVisibleTo(&AForm)) continue;
    const char* Name = W->metaObject()->className();
    SCOPED_TRACE(W->objectName().toStdString() + " " + Name);
    if (qobject_cast<QAbstractButton*>(W) || qobject_cast<QLabel*>(W)) {
      EXPECT_GE(W->width(), W->sizeHint().width());
      EXPECT_GE(W->height(), W->sizeHint().height());
    } else if (qobject_cast<QGroupBox*>(W)) {
      EXPECT_GE(W->width(), W->minimumSizeHint().width());
      EXPECT_GE(W->height(), W->minimumSizeHint().height());
    }
    // Geometry checks apply only to direct children of the form or of a group box. Widgets nested
    // inside other controls, such as a combo box's editor, are skipped.
    if (W->parentWidget() != &AForm && !qobject_cast<QGroupBox*>(W->parentWidget())) continue;
    EXPECT_TRUE(W->parentWidget()->rect().contains(W->geometry()));
    for (QWidget* Other : W->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // Top-level children are skipped, because their geometry is in screen coordinates rather
      // than the parent's.
      if (Other != W && Other->isVisibleTo(&AForm) && !Other->isWindow()) {
        EXPECT_FALSE(W->geometry().intersects(Other->geometry())) << Other->objectName().toStdString();
      }
    }
  }
}

// The application font is set before each dialog is built, so the form is laid out at 1.0 and at
// 1.6 times the normal size. The extra visible options add rows that must fit as well.
TEST(FindDialogs, CaptionsAreWholeAtAnyFont) {
  const QFont Normal = QApplication::font();
  for (const qreal Scale : {1.0, 1.6}) {
    SCOPED_TRACE(Scale);
    QFont Font = Normal;
    Font.setPointSizeF(Normal.pointSizeF() * Scale);
    QApplication::setFont(Font);
    TQorFMXFindDialog Find;
    Find.VisibleOptions.Include(Fdov::fdovSelection).Include(Fdov::fdovContinueToNextFile);
    TScriptedUi Ui([](QDialog& F) {
      ExpectCaptionsWhole(F);
      Click(F, "MoreBtn");
      ExpectCaptionsWhole(F);
    });
    Find.Execute();
    TQorFMXReplaceDialog Replace;
    Replace.VisibleOptions.Include(Rdov::fdovAllOpenFiles);
    TScriptedUi Ui2([](QDialog& F) {
      ExpectCaptionsWhole(F);
      Click(F, "MoreBtn");
      ExpectCaptionsWhole(F);
    });
    Replace.Execute();
  }
  // Restores the font for the tests that run after this one in the same process.
  QApplication::setFont(Normal);
}

// SetOptions refuses a set holding both range options and keeps the earlier value. Once a find
// text and a replace text are typed, the three buttons are enabled. Choosing the Selection radio
// swaps the range flags, and each history gets one entry.
TEST(ReplaceDialog, OptionsButtonsAndRanges) {
  TQorFMXReplaceDialog Dialog;
  // For the replace dialog, Options() and SetOptions() are methods, while the find dialog exposes
  // Options as a field.
  const TQorFMXReplaceDialogOptions Before = Dialog.Options();
  Dialog.SetOptions(Before + Rdo::fdoCurrentFile + Rdo::fdoSelection);
  EXPECT_EQ(Dialog.Options(), Before);
  Dialog.SetOptions(Before + Rdo::fdoCurrentFile);
  std::vector<bool> Enabled;
  TScriptedUi Ui([&](QDialog& F) {
    EXPECT_EQ(F.windowTitle(), QStringLiteral("Replace"));
    EXPECT_EQ(Child<QPushButton>(F, "ReplaceAllBtn")->text(), QStringLiteral("Replace &All"));
    EXPECT_EQ(Child<QGroupBox>(F, "RangeGroup")->title(), QStringLiteral("Replace all range"));
    EXPECT_TRUE(Child<QRadioButton>(F, "CurrentFile")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(F, "AllOpen")->isVisible());
    for (const char* B : {"FindBtn", "ReplaceBtn", "ReplaceAllBtn"})
      Enabled.push_back(Child<QPushButton>(F, B)->isEnabled());
    Type(F, "ComboBox1", QStringLiteral("a"));
    Type(F, "ComboBox2", QStringLiteral("b"));
    for (const char* B : {"FindBtn", "ReplaceBtn", "ReplaceAllBtn"})
      Enabled.push_back(Child<QPushButton>(F, B)->isEnabled());
    Child<QRadioButton>(F, "Selection")->setChecked(true);
  });
  Dialog.Execute();
  EXPECT_EQ(Enabled, (std::vector<bool>{false, false, false, true, true, true}));
  EXPECT_TRUE(Dialog.Options().Has(Rdo::fdoSelection));
  EXPECT_FALSE(Dialog.Options().Has(Rdo::fdoCurrentFile));
  EXPECT_EQ(Dialog.FindList, QStringList{QStringLiteral("a")});
  EXPECT_EQ(Dialog.ReplaceList, QStringList{QStringLiteral("b")});
}

// Starts expanded. A two-line find memo returns "a\r\nb", and a one-line replace memo gets no
// trailing break.
TEST(ReplaceDialog, ExpandedMemosJoinLinesByCrLf) {
  TQorFMXReplaceDialog Dialog;
  Dialog.SetOptions(Dialog.Options() + Rdo::fdoMoreExpanded);
  TScriptedUi Ui([&](QDialog& F) {
    Child<QPlainTextEdit>(F, "Memo1")->setPlainText(QStringLiteral("a\nb"));
    Child<QPlainTextEdit>(F, "Memo2")->setPlainText(QStringLiteral("c"));
  });
  Dialog.Execute();
  EXPECT_EQ(Dialog.FindText, QStringLiteral("a\r\nb"));
  EXPECT_EQ(Dialog.ReplaceText, QStringLiteral("c"));  // no line break the user did not type
}

// With no memo assigned, Execute throws. With one, Find and Previous move the selection among the
// matches at 0 and 8, and AutoHighlight shows the typed text only while the form is open.
TEST(MemoFindDialog, SearchesTheControlFromTheButtons) {
  TQorFMXMemoFindDialog Binding;
  // The inner catch checks the message text and then rethrows, so EXPECT_THROW still sees an
  // EMemoError.
  EXPECT_THROW(
      {
        try {
          Binding.Execute();
        } catch (const EMemoError& E) {
          EXPECT_STREQ(E.what(), "No memo assigned");
          throw;
        }
      },
      EMemoError);
  TQorFMXMemo Memo;
  Memo.SetLines({QStringLiteral("foo bar foo")});
  Binding.SetMemo(&Memo);
  Binding.AutoHighlight = true;
  Binding.Options.Include(Fdo::fdoCloseIfFound);
  QString Highlight;
  std::vector<int> Found;
  int Finds = 0, Previous = 0;
  Binding.OnFind = [&](QObject*) { ++Finds; };
  Binding.OnFindPrevious = [&](QObject*) { ++Previous; };
  TScriptedUi Ui([&](QDialog& F) {
    Child<QCheckBox>(F, "CheckBox3")->setChecked(false);
    Type(F, "ComboBox1", QStringLiteral("foo"));
    // Read after typing and before any search, so the highlight comes from the typed text alone.
    Highlight = Memo.HighlightText();
    Click(F, "FindBtn");
    Found.push_back(Memo.SelStartX());
    Click(F, "FindBtn");
    Found.push_back(Memo.SelStartX());
    Click(F, "PrevBtn");
    Found.push_back(Memo.SelStartX());
    Click(F, "PrevBtn");  // nothing before: no message going up
    Child<QCheckBox>(F, "CheckBox3")->setChecked(true);
    // This press also counts toward Finds, which is why Finds is 3 while only two Find results are
    // recorded.
    Click(F, "FindBtn");  // from the start again, found: closes
    EXPECT_FALSE(F.isVisible());
  });
  EXPECT_EQ(Binding.Execute(), -1);
  EXPECT_EQ(Highlight, QStringLiteral("foo"));
  EXPECT_EQ(Memo.HighlightText(), QString());  // cleared after the dialog
  EXPECT_EQ(Found, (std::vector<int>{0, 8, 0}));
  EXPECT_TRUE(Ui.Messages.isEmpty());
  EXPECT_EQ(Finds, 3);
  EXPECT_EQ(Previous, 2);
  EXPECT_EQ(Binding.FindText, QStringLiteral("foo"));
  EXPECT_EQ(Binding.FindList, QStringList{QStringLiteral("foo")});
  EXPECT_TRUE(Binding.Options.Has(Fdo::fdoCloseIfFound));
}

// A find that fails passes the not-found text to the message hook, and with fdoCloseIfFound the
// form still closes afterwards.
TEST(MemoFindDialog, NotFoundShowsTheMessageThenCloseIfFoundCloses) {
  TQorFMXMemo Memo;
  Memo.SetLines({QStringLiteral("abc")});
  TQorFMXMemoFindDialog Binding;
  Binding.SetMemo(&Memo);
  Binding.Options.Include(Fdo::fdoCloseIfFound);
  bool ClosedAfter = false;
  TScriptedUi Ui([&](QDialog& F) {
    Type(F, "ComboBox1", QStringLiteral("zzz"));
    Click(F, "FindBtn");
    ClosedAfter = !F.isVisible();
  });
  Binding.Execute();
  EXPECT_EQ(Ui.Messages, QStringList{QStringLiteral("Finished searching the document. The search item was not found.")});
  EXPECT_TRUE(ClosedAfter);
}

TEST(MemoFindAndReplaceDialog, ReplaceFindsFirstThenReplacesAndReplaceAllCoversTheText) {
  TQorFMXMemo Memo;
  Memo.SetLines({QStringLiteral("a a"), QStringLiteral("a")});
  Memo.SetCursor(0, 1);
  Memo.ClearSelection();
  TQorFMXMemoFindAndReplaceDialog Binding;
  Binding.SetMemo(&Memo);
  Binding.Options.Exclude(Rdo::fdoDown);  // Up: Replace All still covers the whole text
  Binding.Options.Include(Rdo::fdoCaseSensitive);
  QStringList Texts;
  std::vector<int> Selected;
  TScriptedUi Ui([&](QDialog& F) {
    Type(F, "ComboBox1", QStringLiteral("a"));
    Type(F, "ComboBox2", QStringLiteral("bb"));
    Click(F, "ReplaceBtn");  // nothing selected: finds the last "a" of line 0, changes nothing
    Texts << Memo.Lines().Text();
    Selected.push_back(Memo.SelStartX());
    Click(F, "ReplaceBtn");  // the selection is a match: replaced, then on to the previous match
    Texts << Memo.Lines().Text();
    Selected.push_back(Memo.SelStartX());
    Child<QCheckBox>(F, "CheckBox1")->setChecked(false);
    Memo.SetCursor(1, 1);
    Memo.ClearSelection();
    Click(F, "ReplaceAllBtn");
    Texts << Memo.Lines().Text();
  });
  Binding.Execute();
  EXPECT_EQ(Texts, (QStringList{QStringLiteral("a a\r\na\r\n"), QStringLiteral("a bb\r\na\r\n"),
                                QStringLiteral("bb bb\r\nbb\r\n")}));
  EXPECT_EQ(Selected, (std::vector<int>{2, 0}));
  EXPECT_TRUE(Ui.Messages.isEmpty());
  EXPECT_EQ(Binding.FindText, QStringLiteral("a"));
  EXPECT_EQ(Binding.ReplaceList, QStringList{QStringLiteral("bb")});
  EXPECT_TRUE(Binding.Options.Has(Rdo::fdoCaseSensitive));  // the options stay the binding's own
  // Maps replace options to find options. Case, selection and direction carry over; fdoFindEnabled
  // and fdoCurrentFile have no place in the result.
  EXPECT_EQ(TQorFMXMemoFindAndReplaceDialog::SearchOptions(
                {Rdo::fdoCaseSensitive, Rdo::fdoSelection, Rdo::fdoDown, Rdo::fdoFindEnabled, Rdo::fdoCurrentFile}),
            (TQorFMXFindDialogOptions{Fdo::fdoCaseSensitive, Fdo::fdoSelection, Fdo::fdoDown}));
}

// A selection that is not a match of the search with the dialog's options is
// never replaced: Replace selects the next match instead.
TEST(MemoFindAndReplaceDialog, ReplaceLeavesASelectionThatIsNoMatch) {
  struct TCase {
    const char* Name;
    QString Line, Find;
    int SelFrom, SelTo;
    TQorFMXReplaceDialogOptions Extra;
    QString After;  // the text after one press
    int SelectedAt;  // the selection's start after it; -1 none
  };
  // Offsets in this line: "foo" at 3, "foobar" at 7 to 13, "FOO" at 14. The search starts from the
  // selection's end; for example, a selection ending at 5 leads to the "foo" at 7.
  const QString Line = QStringLiteral("xx foo foobar FOO");
  const TCase Cases[] = {
      {"other text", Line, QStringLiteral("foo"), 0, 2, {}, Line, 3},
      {"part of a match", Line, QStringLiteral("foo"), 3, 5, {}, Line, 7},
      {"longer than a match", Line, QStringLiteral("foo"), 3, 7, {}, Line, 7},
      {"not a whole word", Line, QStringLiteral("foo"), 7, 10, {Rdo::fdoWholeWordOnly}, Line, 14},
      {"other case", Line, QStringLiteral("foo"), 14, 17, {Rdo::fdoCaseSensitive}, Line, -1},
      {"cut expression word", Line, QStringLiteral("foo*"), 7, 10, {Rdo::fdoExpression}, Line, 14},
      {"a match", Line, QStringLiteral("foo"), 3, 6, {}, QStringLiteral("xx X foobar FOO"), 5},
      {"a match ignoring case", Line, QStringLiteral("foo"), 14, 17, {}, QStringLiteral("xx foo foobar X"), -1},
      {"a whole word", Line, QStringLiteral("foo"), 3, 6, {Rdo::fdoWholeWordOnly}, QStringLiteral("xx X foobar FOO"),
       12},
      {"an expression word", Line, QStringLiteral("foo*"), 7, 13, {Rdo::fdoExpression},
       QStringLiteral("xx foo X FOO"), 9},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TQorFMXMemo Memo;
    Memo.SetLines({C.Line});
    // The caret sits at the selection's right end, where the search for the next match begins.
    Memo.SetCursor(C.SelTo, 0);
    Memo.SetSelectionRange(C.SelFrom, 0, C.SelTo, 0);
    TQorFMXMemoFindAndReplaceDialog Binding;
    Binding.SetMemo(&Memo);
    // Several cases find no further match, such as the "other case" case; their not-found text is
    // cleared.
    Binding.NotFoundMessage.clear();
    TQorFMXReplaceDialogOptions Options = Binding.Options;
    // Copies every flag set in Extra among the first 16 enum values into Options, leaving the
    // flags already set in place.
    for (int I = 0; I < 16; ++I)
      if (C.Extra.Has(static_cast<Rdo>(I))) Options.Include(static_cast<Rdo>(I));
    Binding.Options = Options;
    TScriptedUi Ui([&](QDialog& F) {
      Type(F, "ComboBox1", C.Find);
      Type(F, "ComboBox2", QStringLiteral("X"));
      Click(F, "ReplaceBtn");
    });
    Binding.Execute();
    EXPECT_EQ(Memo.Lines()[0], C.After);
    // Worked example: replacing "foo" at 3 with "X" shortens the line by 2, so the next match
    // "foobar" moves from 7 to 5.
    EXPECT_EQ(Memo.SelectionEmpty() ? -1 : Memo.SelStartX(), C.SelectedAt);
    // An undo step exists only when the text changed, so a refused replacement leaves no undo
    // history.
    EXPECT_EQ(Memo.CanUndo(), C.After != C.Line);
  }
}

// Going up, the search after a replacement starts before the new text, so a
// replacement that holds the search text is not replaced again.
TEST(MemoFindAndReplaceDialog, ReplaceUpNeverReplacesItsOwnText) {
  // From the caret at 3, the first press selects the "a" at 2. The second replaces it, giving "a
  // aa", and searches up from 2, finding the "a" at 0. The third replaces that one, giving "aa
  // aa", and finds nothing above 0. The fourth leaves the text unchanged.
  TQorFMXMemo Memo;
  Memo.SetLines({QStringLiteral("a a")});
  Memo.SetCursor(3, 0);
  Memo.ClearSelection();
  TQorFMXMemoFindAndReplaceDialog Binding;
  Binding.SetMemo(&Memo);
  Binding.Options.Exclude(Rdo::fdoDown);
  Binding.NotFoundMessage.clear();
  TScriptedUi Ui([&](QDialog& F) {
    Type(F, "ComboBox1", QStringLiteral("a"));
    Type(F, "ComboBox2", QStringLiteral("aa"));
    for (int Press = 0; Press < 4; ++Press) Click(F, "ReplaceBtn");
  });
  Binding.Execute();
  EXPECT_EQ(Memo.Lines()[0], QStringLiteral("aa aa"));
}

// Replace All with the range "Current File" replaces above the caret too, with
// "Selection" only inside the selection; either way one undo step restores it.
TEST(MemoFindAndReplaceDialog, ReplaceAllRanges) {
  // With whole words only, "FAgeX" on the last line never matches "FAge".
  const QStringList Source = {QStringLiteral("type TPerson = class"), QStringLiteral("  FAge: Integer;"),
                              QStringLiteral("  property Age: Integer read FAge;"), QStringLiteral("end;"),
                              QStringLiteral("function Older(P: TPerson): Integer;"),
                              QStringLiteral("begin Result := P.FAge + 1; FAgeX := 0 end;")};
  struct TCase {
    const char* Name;
    // fdoDown adds nothing to the binding's options in this case, so no range radio is checked;
    // the expected text is then the same as for "current file".
    Rdo Range;  // fdoDown: no range radio checked
    QString Expected;
  };
  const TCase Cases[] = {
      {"current file", Rdo::fdoCurrentFile,
       "type TPerson = class\r\n  FYears: Integer;\r\n  property Age: Integer read FYears;\r\nend;\r\n"
       "function Older(P: TPerson): Integer;\r\nbegin Result := P.FYears + 1; FAgeX := 0 end;\r\n"},
      {"no range chosen", Rdo::fdoDown,
       "type TPerson = class\r\n  FYears: Integer;\r\n  property Age: Integer read FYears;\r\nend;\r\n"
       "function Older(P: TPerson): Integer;\r\nbegin Result := P.FYears + 1; FAgeX := 0 end;\r\n"},
      {"selection", Rdo::fdoSelection,
       "type TPerson = class\r\n  FAge: Integer;\r\n  property Age: Integer read FYears;\r\nend;\r\n"
       "function Older(P: TPerson): Integer;\r\nbegin Result := P.FAge + 1; FAgeX := 0 end;\r\n"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TQorFMXMemo Memo;
    Memo.SetLines(Source);
    const QString Before = Memo.Lines().Text();
    // The caret sits inside the last line, below almost every "FAge", yet "current file" still
    // replaces all of them.
    Memo.SetCursor(4, 5);
    if (C.Range == Rdo::fdoSelection) Memo.SetSelectionRange(0, 2, 4, 4);
    else Memo.ClearSelection();
    TQorFMXMemoFindAndReplaceDialog Binding;
    Binding.SetMemo(&Memo);
    Binding.Options.Include(Rdo::fdoWholeWordOnly).Include(C.Range);
    TScriptedUi Ui([&](QDialog& F) {
      Type(F, "ComboBox1", QStringLiteral("FAge"));
      Type(F, "ComboBox2", QStringLiteral("FYears"));
      Click(F, "ReplaceAllBtn");
    });
    Binding.Execute();
    EXPECT_EQ(Memo.Lines().Text(), C.Expected);
    // A single Undo brings back the original text and leaves nothing more to undo, so each Replace
    // All is one undo step.
    Memo.Undo();
    EXPECT_EQ(Memo.Lines().Text(), Before);
    EXPECT_FALSE(Memo.CanUndo());
  }
}

}  // namespace
