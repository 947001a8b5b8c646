// Find and replace dialogs: form setup, buttons, history, expanded memos, and
// the bindings that run the editor control's search from the buttons.
#include <gtest/gtest.h>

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

namespace {

// Replaces the modal run and the message box for one test: the script drives
// the open form, the messages are collected.
class TScriptedUi {
 public:
  explicit TScriptedUi(std::function<void(QDialog&)> AScript) {
    TFindDialogUi::RunModal = [AScript](QDialog& AForm) {
      AForm.show();
      AScript(AForm);
      if (AForm.isVisible()) AForm.reject();
      return AForm.result();
    };
    TFindDialogUi::ShowMessage = [this](QWidget*, const QString& AText) { Messages << AText; };
  }
  ~TScriptedUi() {
    TFindDialogUi::RunModal = [](QDialog& AForm) { return AForm.exec(); };
    TFindDialogUi::ShowMessage = [](QWidget*, const QString&) {};
  }
  QStringList Messages;
};

template <class T>
T* Child(QDialog& AForm, const char* AName) {
  T* W = AForm.findChild<T*>(QLatin1String(AName));
  EXPECT_NE(W, nullptr) << AName;
  return W;
}

void Type(QDialog& AForm, const char* ABox, const QString& AText) {
  Child<QComboBox>(AForm, ABox)->setEditText(AText);
}

void Click(QDialog& AForm, const char* AButton) { Child<QPushButton>(AForm, AButton)->click(); }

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
    EXPECT_EQ(Child<QComboBox>(F, "ComboBox1")->geometry(), QRect(80, 13, 249, 21));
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

TEST(FindDialog, EnterFindsAndEscapeCloses) {
  TQorFMXFindDialog Dialog;
  int Finds = 0;
  bool Open = true;
  Dialog.OnFind = [&](QObject*) { ++Finds; };
  TScriptedUi Ui([&](QDialog& F) {
    QComboBox* Box = Child<QComboBox>(F, "ComboBox1");
    Box->setFocus();
    Type(F, "ComboBox1", QStringLiteral("abc"));
    QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(Box->lineEdit(), &Enter);
    QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(Box->lineEdit(), &Escape);
    Open = F.isVisible();
  });
  Dialog.Execute();
  EXPECT_EQ(Finds, 1);
  EXPECT_FALSE(Open);
  EXPECT_EQ(Dialog.FindList, QStringList{QStringLiteral("abc")});  // no history entry from Enter
}

TEST(FindDialog, HistoryGetsANewTextOnce) {
  TQorFMXFindDialog Dialog;
  int Closed = 0;
  Dialog.OnClose = [&](QObject*) { ++Closed; };
  for (int Run = 0; Run < 2; ++Run) {
    TScriptedUi Ui([](QDialog& F) { Type(F, "ComboBox1", QStringLiteral("abc")); });
    Dialog.Execute();
  }
  EXPECT_EQ(Dialog.FindList, QStringList{QStringLiteral("abc")});
  EXPECT_EQ(Closed, 2);
}

TEST(FindDialog, ExpandedFormEditsInTheMemo) {
  TQorFMXFindDialog Dialog;
  Dialog.FindText = QStringLiteral("x");
  int Height = 0, ExpandedHeight = 0;
  QString Caption;
  TScriptedUi Ui([&](QDialog& F) {
    Height = F.height();
    Click(F, "MoreBtn");
    ExpandedHeight = F.height();
    Caption = Child<QPushButton>(F, "MoreBtn")->text();
    EXPECT_FALSE(Child<QComboBox>(F, "ComboBox1")->isEnabled());
    EXPECT_EQ(Child<QPlainTextEdit>(F, "Memo1")->toPlainText(), QStringLiteral("x"));
    Child<QPlainTextEdit>(F, "Memo1")->setPlainText(QStringLiteral("a\nb"));
  });
  Dialog.Execute();
  EXPECT_EQ(ExpandedHeight - Height, 315 - 210);
  EXPECT_EQ(Caption, QStringLiteral("Less"));
  EXPECT_EQ(Dialog.FindText, QStringLiteral("a\r\nb"));
  EXPECT_TRUE(Dialog.Options.Has(Fdo::fdoMoreExpanded));
  // Without the direction group the form is shorter and the memo moves up.
  Dialog.VisibleOptions.Exclude(Fdov::fdovDirection);
  Dialog.Options.Exclude(Fdo::fdoMoreExpanded);
  int Short = 0, MemoY = 0;
  TScriptedUi Ui2([&](QDialog& F) {
    Short = F.height();
    MemoY = Child<QPlainTextEdit>(F, "Memo1")->y();
  });
  Dialog.Execute();
  EXPECT_EQ(Height - Short, 210 - 157);
  EXPECT_EQ(MemoY, 198 - 54);
}

TEST(ReplaceDialog, OptionsButtonsAndRanges) {
  TQorFMXReplaceDialog Dialog;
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

TEST(MemoFindDialog, SearchesTheControlFromTheButtons) {
  TQorFMXMemoFindDialog Binding;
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
    Highlight = Memo.HighlightText();
    Click(F, "FindBtn");
    Found.push_back(Memo.SelStartX());
    Click(F, "FindBtn");
    Found.push_back(Memo.SelStartX());
    Click(F, "PrevBtn");
    Found.push_back(Memo.SelStartX());
    Click(F, "PrevBtn");  // nothing before: no message going up
    Child<QCheckBox>(F, "CheckBox3")->setChecked(true);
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

TEST(MemoFindAndReplaceDialog, ReplaceAndReplaceAll) {
  TQorFMXMemo Memo;
  Memo.SetLines({QStringLiteral("a a"), QStringLiteral("a")});
  Memo.SetCursor(0, 1);
  Memo.ClearSelection();
  TQorFMXMemoFindAndReplaceDialog Binding;
  Binding.SetMemo(&Memo);
  Binding.Options.Exclude(Rdo::fdoDown);  // Up: Replace All still goes down
  Binding.Options.Include(Rdo::fdoCaseSensitive);
  QStringList Texts;
  TScriptedUi Ui([&](QDialog& F) {
    Type(F, "ComboBox1", QStringLiteral("a"));
    Type(F, "ComboBox2", QStringLiteral("bb"));
    Click(F, "ReplaceBtn");  // nothing selected: nothing changes
    Texts << Memo.Lines().Text();
    Click(F, "FindBtn");     // up from line 1 column 0: the last "a" of line 0
    Click(F, "ReplaceBtn");
    Texts << Memo.Lines().Text();
    Child<QCheckBox>(F, "CheckBox1")->setChecked(false);
    Memo.SetCursor(0, 0);
    Memo.ClearSelection();
    Click(F, "ReplaceAllBtn");
    Texts << Memo.Lines().Text();
  });
  Binding.Execute();
  EXPECT_EQ(Texts, (QStringList{QStringLiteral("a a\r\na\r\n"), QStringLiteral("a bb\r\na\r\n"),
                                QStringLiteral("bb bb\r\nbb\r\n")}));
  EXPECT_EQ(Binding.FindText, QStringLiteral("a"));
  EXPECT_EQ(Binding.ReplaceList, QStringList{QStringLiteral("bb")});
  EXPECT_TRUE(Binding.Options.Has(Rdo::fdoCaseSensitive));  // the options stay the binding's own
  EXPECT_EQ(TQorFMXMemoFindAndReplaceDialog::SearchOptions(
                {Rdo::fdoCaseSensitive, Rdo::fdoSelection, Rdo::fdoDown, Rdo::fdoFindEnabled, Rdo::fdoCurrentFile}),
            (TQorFMXFindDialogOptions{Fdo::fdoCaseSensitive, Fdo::fdoSelection, Fdo::fdoDown}));
}

}  // namespace
