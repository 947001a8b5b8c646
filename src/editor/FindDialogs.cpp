// Find and replace dialogs and their bindings to the editor control.
#include "editor/FindDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "editor/QorFMXMemo.h"

using Fdo = TQorFMXFindDialogOption;
using Rdo = TQorFMXReplaceDialogOption;
using Fdov = TQorFMXFindDialogVisibleOption;
using Rdov = TVellFindDialogVisibleOption;

// RunModal is the hook both dialogs run their forms through. The default calls QDialog::exec,
// which blocks in a local event loop until the form closes, so Execute returns only once the user
// is done. Assigning another function lets a form be driven without a real modal loop.
std::function<int(QDialog&)> TFindDialogUi::RunModal = [](QDialog& AForm) { return AForm.exec(); };
// ShowMessage is the hook the memo bindings use to report a failed search. The default shows a Qt
// information box titled with the application's display name, over AParent (the open form).
std::function<void(QWidget*, const QString&)> TFindDialogUi::ShowMessage = [](QWidget* AParent,
                                                                               const QString& AText) {
  QMessageBox::information(AParent, QGuiApplication::applicationDisplayName(), AText);
};

// Sets the English defaults of the find form's texts. SetupForm copies each string into its
// widget, so a change made here shows only in forms built after it.
void TFindUILanguage::Init() {
  FindCaption = QStringLiteral("Find");
  FindWhat = QStringLiteral("Find what:");
  CaseSensitive = QStringLiteral("Case sensitive");
  Expression = QStringLiteral("Expression");
  CloseIfFound = QStringLiteral("Close if Found");
  WholeWordOnly = QStringLiteral("Whole word Only");
  WrapAtEndOfFile = QStringLiteral("Wrap at the end of file");
  ContinueToNextFile = QStringLiteral("Continue to next file");
  Find = QStringLiteral("Find");
  Previous = QStringLiteral("Previous");
  SetMarker = QStringLiteral("Set Marker");
  Close = QStringLiteral("Close");
  More = QStringLiteral("More");
  Less = QStringLiteral("Less");
  Direction = QStringLiteral("Direction");
  Up = QStringLiteral("Up");
  Down = QStringLiteral("Down");
  Selection = QStringLiteral("Selection");
}

// Sets the replace form's defaults. In "Replace &All" the ampersand makes QPushButton underline
// the A and bind Alt+A to the button.
void TReplaceUILanguage::Init() {
  ReplaceCaption = QStringLiteral("Replace");
  FindWhat = QStringLiteral("Find what:");
  ReplaceWith = QStringLiteral("Replace with:");
  CaseSensitive = QStringLiteral("Case sensitive");
  Expression = QStringLiteral("Expression");
  WholeWordOnly = QStringLiteral("Whole word Only");
  WrapAtEndOfFile = QStringLiteral("Wrap at the end of file");
  Find = QStringLiteral("Find");
  Replace = QStringLiteral("Replace");
  ReplaceAll = QStringLiteral("Replace &All");
  ReplaceAllRange = QStringLiteral("Replace all range");
  Close = QStringLiteral("Close");
  More = QStringLiteral("More");
  Less = QStringLiteral("Less");
  CurrentFile = QStringLiteral("Current File");
  Selection = QStringLiteral("Selection");
  AllOpenFiles = QStringLiteral("All open files");
  Direction = QStringLiteral("Direction");
  Up = QStringLiteral("Up");
  Down = QStringLiteral("Down");
}

namespace {

// Creates the widget as a child of AParent, so Qt frees it together with its parent. The object
// name lets findChild reach it by name.
template <class W>
W* Make(QWidget* AParent, const char* AName) {
  W* Widget = new W(AParent);
  Widget->setObjectName(QLatin1String(AName));
  return Widget;
}

// NoInsert keeps Enter from adding the typed text to the list. The history then grows only through
// AddToHistory when a form closes with AutoHistory on. The box widens with the form, keeps a fixed
// height and is never narrower than AMinWidth pixels.
QComboBox* MakeCombo(QWidget* AParent, const char* AName, int AMinWidth) {
  QComboBox* Box = Make<QComboBox>(AParent, AName);
  Box->setEditable(true);
  Box->setInsertPolicy(QComboBox::NoInsert);
  Box->setMinimumWidth(AMinWidth);
  Box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return Box;
}

// The multi-line box used while a form is expanded, at least 415 by 84 pixels.
QPlainTextEdit* MakeMemo(QWidget* AParent, const char* AName) {
  QPlainTextEdit* Memo = Make<QPlainTextEdit>(AParent, AName);
  Memo->setMinimumSize(415, 84);
  return Memo;
}

// The forms are laid out by Qt layouts and take the size their contents ask
// for, so every caption stays whole at any font and in any style; a form
// grows and shrinks as parts are shown or hidden (More / Less, the direction
// group).
void SetupDialogFrame(QDialog& AForm) {
  // CustomizeWindowHint with explicit title, system menu, minimise and close hints and no maximise
  // hint leaves the frame without a maximise button. The fixed-size hint asks Windows for a fixed
  // border; together with SetFixedSize in LayOutForm, the user cannot resize the form.
  AForm.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                       Qt::MSWindowsFixedSizeDialogHint);
}

// A column of buttons of one width, at least the classic 75 pixels.
QVBoxLayout* ButtonColumn(std::initializer_list<QPushButton*> ATop, std::initializer_list<QPushButton*> ABottom) {
  // The stretch between the two lists keeps the top buttons at the head of the column and pushes
  // the bottom ones (More, Close) to its foot when the left side is taller.
  auto* Column = new QVBoxLayout;
  for (QPushButton* B : ATop) Column->addWidget(B);
  Column->addStretch(1);
  for (QPushButton* B : ABottom) Column->addWidget(B);
  for (QPushButton* B : ATop) B->setMinimumWidth(75);
  for (QPushButton* B : ABottom) B->setMinimumWidth(75);
  return Column;
}

// A group box holding a row of radio buttons.
void RadioRow(QGroupBox* AGroup, std::initializer_list<QRadioButton*> ARadios) {
  // The layout is constructed with the group as parent, so it becomes the group's own layout. The
  // trailing stretch keeps the radios packed to the left.
  auto* Row = new QHBoxLayout(AGroup);
  for (QRadioButton* R : ARadios) Row->addWidget(R);
  Row->addStretch(1);
}

// The frame both forms share: the text boxes, check boxes and groups on the
// left, the button column on the right, the multi-line boxes below.
void LayOutForm(QDialog& AForm, QLayout* ABoxes, QLayout* AChecks, std::initializer_list<QGroupBox*> AGroups,
                QLayout* AButtons, std::initializer_list<QWidget*> ABelow) {
  // The left column stacks boxes, check boxes and groups in that order. Its closing stretch takes
  // up spare height when the button column is taller.
  auto* Left = new QVBoxLayout;
  Left->addLayout(ABoxes);
  Left->addLayout(AChecks);
  for (QGroupBox* Group : AGroups) Left->addWidget(Group);
  Left->addStretch(1);
  auto* Top = new QHBoxLayout;
  // Stretch factor 1 gives the left column any extra width, so the button column keeps its own
  // width.
  Top->addLayout(Left, 1);
  Top->addLayout(AButtons);
  auto* Root = new QVBoxLayout(&AForm);
  // SetFixedSize pins the form to its layout's size hint, so showing or hiding memos or groups
  // resizes the window immediately.
  Root->setSizeConstraint(QLayout::SetFixedSize);
  Root->addLayout(Top);
  for (QWidget* W : ABelow) Root->addWidget(W);
}

// Applies pending shows and hides to the form's size at once.
void Relayout(QDialog& AForm) {
  // A layout normally recomputes on a later event-loop pass. activate() recomputes now, so width()
  // and height() read straight afterwards already reflect the latest shows and hides.
  if (QLayout* L = AForm.layout()) L->activate();
}

// Relayout runs first so the size used is final. Example: available geometry 1920x1040 at the
// origin has centre (959,519); a 500x200 form then moves to (709,419). Without a primary screen
// the form keeps its position.
void CentreOnScreen(QDialog& AForm) {
  Relayout(AForm);
  if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
    const QRect R = Screen->availableGeometry();
    AForm.move(R.center() - QPoint(AForm.width() / 2, AForm.height() / 2));
  }
}

// Lines of a multi-line box joined by CR LF.
QString MemoText(const QPlainTextEdit& AMemo) {
  // QPlainTextEdit separates lines with LF only; replacing gives the CR LF convention of
  // TFMXMemoStrings::Text. Example: "a\nb" becomes "a\r\nb".
  return AMemo.toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

// The blocker suppresses textChanged, so this programmatic fill never reaches FindEditChanged or
// ReplaceEditChanged and fires no edit handlers. CR LF becomes LF first; a bare CR is left as it
// is.
void SetMemoText(QPlainTextEdit& AMemo, const QString& AText) {
  const QSignalBlocker Block(&AMemo);
  QString T = AText;
  T.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  AMemo.setPlainText(T);
}

// Blocks editTextChanged for the same reason as SetMemoText: a programmatic change must not be
// reported as user typing.
void SetBoxText(QComboBox& ABox, const QString& AText) {
  const QSignalBlocker Block(&ABox);
  ABox.setEditText(AText);
}

// Skips empty text and exact, case-sensitive duplicates. New entries go to the end, so the list
// runs from oldest to newest.
void AddToHistory(QStringList& AList, const QString& AText) {
  if (!AText.isEmpty() && !AList.contains(AText)) AList.append(AText);
}

}  // namespace

// ---- find form ----------------------------------------------------------------------------------

TQorFMXFindDialogForm::TQorFMXFindDialogForm(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("QorFMXFindDialogForm"));
  SetupDialogFrame(*this);
  // Every widget is a child of the form, the radios of DirGroup, so deleting the form frees them
  // all.
  Label1 = Make<QLabel>(this, "Label1");
  ComboBox1 = MakeCombo(this, "ComboBox1", 249);
  FindBtn = Make<QPushButton>(this, "FindBtn");
  PrevBtn = Make<QPushButton>(this, "PrevBtn");
  Marker = Make<QPushButton>(this, "Marker");
  CloseBtn = Make<QPushButton>(this, "CloseBtn");
  MoreBtn = Make<QPushButton>(this, "MoreBtn");
  CheckBox1 = Make<QCheckBox>(this, "CheckBox1");
  CheckBox2 = Make<QCheckBox>(this, "CheckBox2");
  CheckBox3 = Make<QCheckBox>(this, "CheckBox3");
  CheckBox4 = Make<QCheckBox>(this, "CheckBox4");
  CheckBox5 = Make<QCheckBox>(this, "CheckBox5");
  CheckBox6 = Make<QCheckBox>(this, "CheckBox6");
  SelCheck = Make<QCheckBox>(this, "SelCheck");
  DirGroup = Make<QGroupBox>(this, "DirGroup");
  RadioButton1 = Make<QRadioButton>(DirGroup, "RadioButton1");
  RadioButton2 = Make<QRadioButton>(DirGroup, "RadioButton2");
  Label2 = Make<QLabel>(this, "Label2");
  Memo1 = MakeMemo(this, "Memo1");

  auto* FindRow = new QHBoxLayout;
  FindRow->addWidget(Label1);
  FindRow->addWidget(ComboBox1, 1);
  // Two columns of check boxes: case, expression, close-if-found and selection on the left; whole
  // word, wrap and continue on the right.
  auto* Checks = new QGridLayout;
  Checks->addWidget(CheckBox1, 0, 0);
  Checks->addWidget(CheckBox2, 1, 0);
  Checks->addWidget(CheckBox3, 2, 0);
  Checks->addWidget(SelCheck, 3, 0);
  Checks->addWidget(CheckBox4, 0, 1);
  Checks->addWidget(CheckBox5, 1, 1);
  Checks->addWidget(CheckBox6, 2, 1);
  RadioRow(DirGroup, {RadioButton1, RadioButton2});
  LayOutForm(*this, FindRow, Checks, {DirGroup}, ButtonColumn({FindBtn, PrevBtn, Marker}, {MoreBtn, CloseBtn}),
             {Label2, Memo1});

  // Find is the default button, so Enter presses it. The other buttons have autoDefault off, so
  // tabbing onto one does not make it take Enter.
  FindBtn->setDefault(true);
  FindBtn->setAutoDefault(true);
  for (QPushButton* B : {PrevBtn, Marker, CloseBtn, MoreBtn}) B->setAutoDefault(false);
  // Tab order walks the grid row by row: the combo, then Find, then each row's two check boxes
  // followed by the button beside them. setTabOrder is chained pair by pair along the array.
  QWidget* Order[] = {ComboBox1, FindBtn, CheckBox1, CheckBox4, PrevBtn, CheckBox2, CheckBox5, Marker,
                      CheckBox3, CheckBox6, MoreBtn, CloseBtn, SelCheck, RadioButton1, RadioButton2, Memo1};
  for (size_t I = 1; I < std::size(Order); ++I) setTabOrder(Order[I - 1], Order[I]);
  // reject() ends the modal run and emits finished, which SetupForm connects to FormClosed, so
  // Close records history and calls OnClose.
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(MoreBtn, &QPushButton::clicked, this, &TQorFMXFindDialogForm::ToggleMore);
  // Applies the starting expanded state and memo permission, hiding the memo and its label until
  // both allow it.
  ShowMemo();
}

// Records whether the dialog's visible options allow the memo. It still shows only while the form
// is also expanded.
void TQorFMXFindDialogForm::SetMemoAllowed(bool AValue) {
  FMemoAllowed = AValue;
  ShowMemo();
}

// The multi-line box shows only while the form is expanded.
void TQorFMXFindDialogForm::ShowMemo() {
  Label2->setVisible(FExpanded && FMemoAllowed);
  Memo1->setVisible(FExpanded && FMemoAllowed);
  Relayout(*this);
}

// Expanded, the search text is the memo's lines joined by CR LF; collapsed, it is the combo's edit
// text.
QString TQorFMXFindDialogForm::CurrentFindText() const {
  return FExpanded ? MemoText(*Memo1) : ComboBox1->currentText();
}

// Carries the text into whichever box becomes visible, with signals blocked so the transfer is not
// reported as an edit. With a dialog, the More/Less caption and the fdoMoreExpanded option follow,
// so the next Execute opens the form the same way.
void TQorFMXFindDialogForm::ToggleMore() {
  FExpanded = !FExpanded;
  // With a dialog, the text comes from Dialog->FindText, the last value reported through
  // FindEditChanged.
  const QString Text = Dialog ? Dialog->FindText : CurrentFindText();
  if (FExpanded) SetMemoText(*Memo1, Text);
  else SetBoxText(*ComboBox1, Text);
  if (Dialog) {
    MoreBtn->setText(FExpanded ? Dialog->UILanguage().Less : Dialog->UILanguage().More);
    Dialog->Options.Set(Fdo::fdoMoreExpanded, FExpanded);
  }
  // While expanded, the single-line row is disabled and only the memo edits the search text.
  Label1->setEnabled(!FExpanded);
  ComboBox1->setEnabled(!FExpanded);
  ShowMemo();
}

// ---- find dialog component ---------------------------------------------------------------------

TQorFMXFindDialog::TQorFMXFindDialog(QObject* AOwner) : QObject(AOwner) {}

// Frees any form still held.
TQorFMXFindDialog::~TQorFMXFindDialog() { delete Frm; }

// The form has no parent and is a top-level window; the argument is not used. Execute deletes the
// form.
TQorFMXFindDialogForm* TQorFMXFindDialog::CreateForm(QObject*) { return new TQorFMXFindDialogForm(); }

void TQorFMXFindDialog::SetupForm(TQorFMXFindDialogForm& F) {
  // Dialog is set first so that the ToggleMore call at the end takes this dialog's text and
  // captions.
  F.Dialog = this;
  SetBoxText(*F.ComboBox1, FindText);
  // After OnFind returns, closes the form when CheckBox3 (close if found) is checked.
  connect(F.FindBtn, &QPushButton::clicked, this, [this, &F] {
    if (OnFind) OnFind(this);
    if (F.CheckBox3->isChecked()) F.reject();
  });
  connect(F.PrevBtn, &QPushButton::clicked, this, [this] {
    if (OnFindPrevious) OnFindPrevious(this);
  });
  connect(F.Marker, &QPushButton::clicked, this, [this] {
    if (OnSetMarker) OnSetMarker(this);
  });
  // Each source reports only while it is the one shown, so text changed in a hidden box is never
  // taken as the search text.
  connect(F.ComboBox1, &QComboBox::editTextChanged, this, [this, &F] {
    if (!F.Expanded()) FindEditChanged(F.CurrentFindText());
  });
  connect(F.Memo1, &QPlainTextEdit::textChanged, this, [this, &F] {
    if (F.Expanded()) FindEditChanged(F.CurrentFindText());
  });
  // finished fires on every way the form closes (button, Escape, window close), so FormClosed runs
  // once per run.
  connect(&F, &QDialog::finished, this, &TQorFMXFindDialog::FormClosed);
  // Each box starts from its option and writes back on toggle, so Options follows the boxes while
  // the form is open.
  const std::pair<QCheckBox*, Fdo> Checks[] = {
      {F.CheckBox1, Fdo::fdoCaseSensitive},  {F.CheckBox2, Fdo::fdoExpression},
      {F.CheckBox3, Fdo::fdoCloseIfFound},   {F.CheckBox4, Fdo::fdoWholeWordOnly},
      {F.CheckBox5, Fdo::fdoWrapAtEndOfFile}, {F.CheckBox6, Fdo::fdoContinueToNextFile},
      {F.SelCheck, Fdo::fdoSelection}};
  for (const auto& [Box, Option] : Checks) {
    Box->setChecked(Options.Has(Option));
    connect(Box, &QCheckBox::toggled, this, [this, Option](bool AOn) { Options.Set(Option, AOn); });
  }
  (Options.Has(Fdo::fdoDown) ? F.RadioButton1 : F.RadioButton2)->setChecked(true);
  // Only RadioButton1 (Down) is connected. Choosing Up unchecks it and emits toggled(false), so
  // this one connection covers both radios.
  connect(F.RadioButton1, &QRadioButton::toggled, this, [this](bool AOn) { Options.Set(Fdo::fdoDown, AOn); });

  // Enables from the options alone. UpdateButtons, called after SetupForm, also requires non-empty
  // text for Find, Previous and Set Marker.
  F.FindBtn->setEnabled(Options.Has(Fdo::fdoFindEnabled));
  F.PrevBtn->setEnabled(Options.Has(Fdo::fdoPreviousEnabled));
  F.Marker->setEnabled(Options.Has(Fdo::fdoSetMarkerEnabled));
  F.CloseBtn->setEnabled(Options.Has(Fdo::fdoCloseEnabled));
  F.MoreBtn->setEnabled(Options.Has(Fdo::fdoMoreEnabled));
  const std::pair<QWidget*, Fdov> Visible[] = {
      {F.CheckBox1, Fdov::fdovCaseSensitive},  {F.CheckBox2, Fdov::fdovExpression},
      {F.CheckBox3, Fdov::fdovCloseIfFound},   {F.CheckBox4, Fdov::fdovWholeWordOnly},
      {F.CheckBox5, Fdov::fdovWrapAtEndOfFile}, {F.CheckBox6, Fdov::fdovContinueToNextFile},
      {F.SelCheck, Fdov::fdovSelection},       {F.FindBtn, Fdov::fdovFind},
      {F.PrevBtn, Fdov::fdovPrevious},         {F.Marker, Fdov::fdovSetMarker},
      {F.CloseBtn, Fdov::fdovClose},           {F.MoreBtn, Fdov::fdovMore},
      {F.ComboBox1, Fdov::fdovFindCombo},      {F.DirGroup, Fdov::fdovDirection}};
  // Each listed widget shows only when its visible option is set; the memo is handled separately
  // through SetMemoAllowed.
  for (const auto& [Widget, Option] : Visible) Widget->setVisible(VisibleOptions.Has(Option));
  F.SetMemoAllowed(VisibleOptions.Has(Fdov::fdovFindMemo));

  const TFindUILanguage& L = FUILanguage;
  F.Label1->setText(L.FindWhat);
  F.Label2->setText(L.FindWhat);
  F.CheckBox1->setText(L.CaseSensitive);
  F.CheckBox2->setText(L.Expression);
  F.CheckBox3->setText(L.CloseIfFound);
  F.CheckBox4->setText(L.WholeWordOnly);
  F.CheckBox5->setText(L.WrapAtEndOfFile);
  F.CheckBox6->setText(L.ContinueToNextFile);
  F.SelCheck->setText(L.Selection);
  F.FindBtn->setText(L.Find);
  F.PrevBtn->setText(L.Previous);
  F.Marker->setText(L.SetMarker);
  F.CloseBtn->setText(L.Close);
  F.MoreBtn->setText(L.More);
  F.DirGroup->setTitle(L.Direction);
  F.RadioButton1->setText(L.Down);
  F.RadioButton2->setText(L.Up);
  {
    // Blocked because addItems on an empty editable combo makes the first item current and emits
    // editTextChanged. That would store the item in FindText before setEditText puts back the
    // saved text.
    const QSignalBlocker Block(F.ComboBox1);
    F.ComboBox1->addItems(FindList);
    F.ComboBox1->setEditText(FindText);
  }
  // The history box completes typed text from its items unless the list mode is on.
  if (Options.Has(Fdo::fdoFindList)) F.ComboBox1->setCompleter(nullptr);

  // The caption comes from the dialog's language strings.
  F.setWindowTitle(L.FindCaption);
  // Runs last, after texts, captions and memo permission are set, so ToggleMore copies the loaded
  // FindText into the memo and shows the Less caption.
  if (F.Expanded() != Options.Has(Fdo::fdoMoreExpanded)) F.ToggleMore();
}

// Does nothing without a form. Close and More are left as SetupForm set them.
void TQorFMXFindDialog::UpdateButtons() {
  if (!Frm) return;
  const bool HasText = !FindText.isEmpty();
  Frm->FindBtn->setEnabled(HasText && Options.Has(Fdo::fdoFindEnabled));
  Frm->PrevBtn->setEnabled(HasText && Options.Has(Fdo::fdoPreviousEnabled));
  Frm->Marker->setEnabled(HasText && Options.Has(Fdo::fdoSetMarkerEnabled));
}

// OnFindEditChange is called before FindText updates, so a handler still sees the previous text in
// FindText.
void TQorFMXFindDialog::FindEditChanged(const QString& AText) {
  if (OnFindEditChange) OnFindEditChange(this, AText);
  FindText = AText;
  UpdateButtons();
}

// History is updated before OnClose, so OnClose handlers see the new list.
void TQorFMXFindDialog::FormClosed() {
  if (AutoHistory) AddToHistory(FindList, FindText);
  if (OnClose) OnClose(this);
}

// A fresh form each run, so its widgets start from the current options, texts and language.
void TQorFMXFindDialog::Execute() {
  delete Frm;
  Frm = CreateForm(this);
  // The form is freed on every path, also when a handler throws.
  struct TFree {
    TQorFMXFindDialogForm*& Form;
    ~TFree() {
      delete Form;
      // Resetting Frm leaves UpdateButtons, Close and the destructor seeing no form once the run
      // is over.
      Form = nullptr;
    }
  } Free{Frm};
  // SetupForm enables buttons from the options; UpdateButtons then narrows them by whether there
  // is text.
  SetupForm(*Frm);
  UpdateButtons();
  // Centred after setup, because the size depends on which widgets setup showed.
  CentreOnScreen(*Frm);
  // Blocks until the form closes; the dialog result is not used.
  TFindDialogUi::RunModal(*Frm);
}

// Ends a running form through reject, which still emits finished; without a form, nothing happens.
void TQorFMXFindDialog::Close() {
  if (Frm) Frm->reject();
}

// Copies settings, texts and history but not the handlers or the form, so the copy keeps its own
// bindings.
void TQorFMXFindDialog::Assign(const TQorFMXFindDialog& ASource) {
  Options = ASource.Options;
  VisibleOptions = ASource.VisibleOptions;
  FUILanguage.Assign(ASource.FUILanguage);
  AutoHistory = ASource.AutoHistory;
  FindText = ASource.FindText;
  FindList = ASource.FindList;
}

// ---- replace form --------------------------------------------------------------------------------

TQorFMXReplaceDialogForm::TQorFMXReplaceDialogForm(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("QorFMXReplaceDialogForm"));
  SetupDialogFrame(*this);
  Label1 = Make<QLabel>(this, "Label1");
  Label3 = Make<QLabel>(this, "Label3");
  // Both combos share the minimum width of 242, so the find and replace rows line up.
  ComboBox1 = MakeCombo(this, "ComboBox1", 242);
  ComboBox2 = MakeCombo(this, "ComboBox2", 242);
  FindBtn = Make<QPushButton>(this, "FindBtn");
  ReplaceBtn = Make<QPushButton>(this, "ReplaceBtn");
  ReplaceAllBtn = Make<QPushButton>(this, "ReplaceAllBtn");
  CloseBtn = Make<QPushButton>(this, "CloseBtn");
  MoreBtn = Make<QPushButton>(this, "MoreBtn");
  CheckBox1 = Make<QCheckBox>(this, "CheckBox1");
  CheckBox2 = Make<QCheckBox>(this, "CheckBox2");
  CheckBox4 = Make<QCheckBox>(this, "CheckBox4");
  CheckBox5 = Make<QCheckBox>(this, "CheckBox5");
  DirGroup = Make<QGroupBox>(this, "DirGroup");
  RadioButton2 = Make<QRadioButton>(DirGroup, "RadioButton2");
  RadioButton3 = Make<QRadioButton>(DirGroup, "RadioButton3");
  RangeGroup = Make<QGroupBox>(this, "RangeGroup");
  CurrentFile = Make<QRadioButton>(RangeGroup, "CurrentFile");
  Selection = Make<QRadioButton>(RangeGroup, "Selection");
  AllOpen = Make<QRadioButton>(RangeGroup, "AllOpen");
  Label2 = Make<QLabel>(this, "Label2");
  Memo1 = MakeMemo(this, "Memo1");
  Label4 = Make<QLabel>(this, "Label4");
  Memo2 = MakeMemo(this, "Memo2");

  // Labels in column 0 and combos in column 1. Only column 1 stretches, so the two combos widen
  // together from one left edge.
  auto* Boxes = new QGridLayout;
  Boxes->addWidget(Label1, 0, 0);
  Boxes->addWidget(ComboBox1, 0, 1);
  Boxes->addWidget(Label3, 1, 0);
  Boxes->addWidget(ComboBox2, 1, 1);
  Boxes->setColumnStretch(1, 1);
  auto* Checks = new QGridLayout;
  Checks->addWidget(CheckBox1, 0, 0);
  Checks->addWidget(CheckBox2, 1, 0);
  Checks->addWidget(CheckBox4, 0, 1);
  Checks->addWidget(CheckBox5, 1, 1);
  RadioRow(DirGroup, {RadioButton2, RadioButton3});
  // The range radios sit in their own group, so their exclusivity is separate from the direction
  // radios.
  RadioRow(RangeGroup, {CurrentFile, Selection, AllOpen});
  LayOutForm(*this, Boxes, Checks, {DirGroup, RangeGroup},
             ButtonColumn({FindBtn, ReplaceBtn, ReplaceAllBtn}, {MoreBtn, CloseBtn}), {Label2, Memo1, Label4, Memo2});

  FindBtn->setDefault(true);
  FindBtn->setAutoDefault(true);
  for (QPushButton* B : {ReplaceBtn, ReplaceAllBtn, CloseBtn, MoreBtn}) B->setAutoDefault(false);
  // Tab order goes from find to replace, then check boxes, direction, range, buttons and finally
  // the memos.
  QWidget* Order[] = {ComboBox1, FindBtn,      ComboBox2,   ReplaceBtn, CheckBox1, CheckBox4,
                      CheckBox2, CheckBox5,    RadioButton2, RadioButton3, CurrentFile, Selection,
                      AllOpen,   MoreBtn,      CloseBtn,    Memo1,      Memo2};
  for (size_t I = 1; I < std::size(Order); ++I) setTabOrder(Order[I - 1], Order[I]);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(MoreBtn, &QPushButton::clicked, this, &TQorFMXReplaceDialogForm::ToggleMore);
  ShowMemos();
}

// Each memo has its own permission; each shows only while the form is expanded.
void TQorFMXReplaceDialogForm::SetMemosAllowed(bool AFind, bool AReplace) {
  FFindMemoAllowed = AFind;
  FReplaceMemoAllowed = AReplace;
  ShowMemos();
}

// The multi-line boxes show only while the form is expanded.
void TQorFMXReplaceDialogForm::ShowMemos() {
  Label2->setVisible(FExpanded && FFindMemoAllowed);
  Memo1->setVisible(FExpanded && FFindMemoAllowed);
  Label4->setVisible(FExpanded && FReplaceMemoAllowed);
  Memo2->setVisible(FExpanded && FReplaceMemoAllowed);
  Relayout(*this);
}

// Expanded, Memo1's lines joined by CR LF; collapsed, the combo's edit text.
QString TQorFMXReplaceDialogForm::CurrentFindText() const {
  return FExpanded ? MemoText(*Memo1) : ComboBox1->currentText();
}

// Same rule for the replace text: Memo2 when expanded, ComboBox2 when collapsed.
QString TQorFMXReplaceDialogForm::CurrentReplaceText() const {
  return FExpanded ? MemoText(*Memo2) : ComboBox2->currentText();
}

// Carries both texts into the boxes being shown, with signals blocked so the transfer is not
// reported as edits.
void TQorFMXReplaceDialogForm::ToggleMore() {
  FExpanded = !FExpanded;
  const QString Find = Dialog ? Dialog->FindText : ComboBox1->currentText();
  const QString Replace = Dialog ? Dialog->ReplaceText : ComboBox2->currentText();
  if (FExpanded) {
    SetMemoText(*Memo1, Find);
    SetMemoText(*Memo2, Replace);
  } else {
    SetBoxText(*ComboBox1, Find);
    SetBoxText(*ComboBox2, Replace);
  }
  if (Dialog) {
    MoreBtn->setText(FExpanded ? Dialog->UILanguage().Less : Dialog->UILanguage().More);
    // The expanded flag goes through SetOptions, so the one-range rule still applies to the set
    // being stored.
    Dialog->SetOptions(TQorFMXReplaceDialogOptions(Dialog->Options()).Set(Rdo::fdoMoreExpanded, FExpanded));
  }
  // While expanded, both single-line rows are disabled and only the memos edit the texts.
  for (QWidget* W : std::initializer_list<QWidget*>{Label1, ComboBox1, Label3, ComboBox2}) W->setEnabled(!FExpanded);
  ShowMemos();
}

// ---- replace dialog component ----------------------------------------------------------------------

TQorFMXReplaceDialog::TQorFMXReplaceDialog(QObject* AOwner) : QObject(AOwner) {
  // Includes every visible option from value 0 through fdovDirection except fdovAllOpenFiles.
  // Options ordered after fdovDirection start excluded.
  for (int I = 0; I <= static_cast<int>(Rdov::fdovDirection); ++I)
    if (static_cast<Rdov>(I) != Rdov::fdovAllOpenFiles) VisibleOptions.Include(static_cast<Rdov>(I));
}

TQorFMXReplaceDialog::~TQorFMXReplaceDialog() { delete Frm; }

void TQorFMXReplaceDialog::SetOptions(TQorFMXReplaceDialogOptions AValue) {
  // Has gives a bool, summed as 0 or 1 per option. Example: fdoCurrentFile plus fdoSelection gives
  // 2, and the new set is ignored while the old one stays. No range, or exactly one, is accepted.
  const int Ranges = AValue.Has(Rdo::fdoCurrentFile) + AValue.Has(Rdo::fdoSelection) + AValue.Has(Rdo::fdoAllOpenFiles);
  if (Ranges > 1) return;
  FOptions = AValue;
}

TQorFMXReplaceDialogForm* TQorFMXReplaceDialog::CreateForm(QObject*) { return new TQorFMXReplaceDialogForm(); }

void TQorFMXReplaceDialog::SetupForm(TQorFMXReplaceDialogForm& F) {
  // Set first so ToggleMore at the end of setup uses this dialog's texts and captions.
  F.Dialog = this;
  connect(F.FindBtn, &QPushButton::clicked, this, [this] {
    if (OnFind) OnFind(this);
  });
  connect(F.ReplaceBtn, &QPushButton::clicked, this, [this] {
    if (OnReplace) OnReplace(this);
  });
  connect(F.ReplaceAllBtn, &QPushButton::clicked, this, [this] {
    if (OnReplaceAll) OnReplaceAll(this);
  });
  connect(F.ComboBox1, &QComboBox::editTextChanged, this, [this, &F] {
    if (!F.Expanded()) FindEditChanged(F.CurrentFindText());
  });
  connect(F.Memo1, &QPlainTextEdit::textChanged, this, [this, &F] {
    if (F.Expanded()) FindEditChanged(F.CurrentFindText());
  });
  connect(F.ComboBox2, &QComboBox::editTextChanged, this, [this, &F] {
    if (!F.Expanded()) ReplaceEditChanged(F.CurrentReplaceText());
  });
  connect(F.Memo2, &QPlainTextEdit::textChanged, this, [this, &F] {
    if (F.Expanded()) ReplaceEditChanged(F.CurrentReplaceText());
  });
  connect(&F, &QDialog::finished, this, &TQorFMXReplaceDialog::FormClosed);
  // Every check box and the direction radio write through SetOptions, so each change respects the
  // one-range rule.
  auto Toggle = [this](Rdo AOption, bool AOn) {
    SetOptions(TQorFMXReplaceDialogOptions(FOptions).Set(AOption, AOn));
  };
  const std::pair<QCheckBox*, Rdo> Checks[] = {{F.CheckBox1, Rdo::fdoCaseSensitive},
                                                {F.CheckBox2, Rdo::fdoExpression},
                                                {F.CheckBox4, Rdo::fdoWholeWordOnly},
                                                {F.CheckBox5, Rdo::fdoWrapAtEndOfFile}};
  for (const auto& [Box, Option] : Checks) {
    Box->setChecked(FOptions.Has(Option));
    connect(Box, &QCheckBox::toggled, this, [Toggle, Option](bool AOn) { Toggle(Option, AOn); });
  }
  (FOptions.Has(Rdo::fdoDown) ? F.RadioButton2 : F.RadioButton3)->setChecked(true);
  // Only RadioButton2 (Down) is connected; choosing Up emits toggled(false) on it, which clears
  // fdoDown.
  connect(F.RadioButton2, &QRadioButton::toggled, this, [Toggle](bool AOn) { Toggle(Rdo::fdoDown, AOn); });
  // Each radio is checked before it is connected, so the initial state writes nothing back. With
  // no range option set, no radio starts checked.
  const std::pair<QRadioButton*, Rdo> Ranges[] = {
      {F.CurrentFile, Rdo::fdoCurrentFile}, {F.Selection, Rdo::fdoSelection}, {F.AllOpen, Rdo::fdoAllOpenFiles}};
  for (const auto& [Radio, Option] : Ranges) {
    Radio->setChecked(FOptions.Has(Option));
    connect(Radio, &QRadioButton::toggled, this, [this, Option](bool AOn) {
      // The radio being turned off is ignored, because the one turned on writes the new range.
      // Clearing all three first makes the set pass SetOptions' check.
      if (!AOn) return;
      TQorFMXReplaceDialogOptions O = FOptions;
      O.Exclude(Rdo::fdoCurrentFile).Exclude(Rdo::fdoSelection).Exclude(Rdo::fdoAllOpenFiles);
      SetOptions(O.Include(Option));
    });
  }

  // Enabled from the options alone here. UpdateButtons then also requires non-empty find text for
  // Find, Replace and Replace All.
  F.FindBtn->setEnabled(FOptions.Has(Rdo::fdoFindEnabled));
  F.ReplaceBtn->setEnabled(FOptions.Has(Rdo::fdoReplaceEnabled));
  F.ReplaceAllBtn->setEnabled(FOptions.Has(Rdo::fdoReplaceAllEnabled));
  F.CloseBtn->setEnabled(FOptions.Has(Rdo::fdoCloseEnabled));
  F.MoreBtn->setEnabled(FOptions.Has(Rdo::fdoMoreEnabled));
  const std::pair<QWidget*, Rdov> Visible[] = {
      {F.CheckBox1, Rdov::fdovCaseSensitive},   {F.CheckBox2, Rdov::fdovExpression},
      {F.CheckBox4, Rdov::fdovWholeWordOnly},   {F.CheckBox5, Rdov::fdovWrapAtEndOfFile},
      {F.MoreBtn, Rdov::fdovMore},              {F.ReplaceBtn, Rdov::fdovReplace},
      {F.ReplaceAllBtn, Rdov::fdovReplaceAll},  {F.FindBtn, Rdov::fdovFind},
      {F.CloseBtn, Rdov::fdovClose},            {F.ComboBox1, Rdov::fdovFindCombo},
      {F.ComboBox2, Rdov::fdovReplaceCombo},    {F.CurrentFile, Rdov::fdovCurrentFile},
      {F.Selection, Rdov::fdovSelection},       {F.AllOpen, Rdov::fdovAllOpenFiles},
      {F.DirGroup, Rdov::fdovDirection}};
  for (const auto& [Widget, Option] : Visible) Widget->setVisible(VisibleOptions.Has(Option));
  F.SetMemosAllowed(VisibleOptions.Has(Rdov::fdovFindMemo), VisibleOptions.Has(Rdov::fdovReplaceMemo));
  // The range group shows only when fdovReplaceAllRange is set and at least one of its radios is
  // visible, so it never appears as an empty frame.
  const bool RangeControls = VisibleOptions.Has(Rdov::fdovCurrentFile) || VisibleOptions.Has(Rdov::fdovSelection) ||
                             VisibleOptions.Has(Rdov::fdovAllOpenFiles);
  F.RangeGroup->setVisible(VisibleOptions.Has(Rdov::fdovReplaceAllRange) && RangeControls);

  const TReplaceUILanguage& L = FUILanguage;
  F.Label1->setText(L.FindWhat);
  F.Label2->setText(L.FindWhat);
  F.Label3->setText(L.ReplaceWith);
  F.Label4->setText(L.ReplaceWith);
  F.CheckBox1->setText(L.CaseSensitive);
  F.CheckBox2->setText(L.Expression);
  F.CheckBox4->setText(L.WholeWordOnly);
  F.CheckBox5->setText(L.WrapAtEndOfFile);
  F.FindBtn->setText(L.Find);
  F.ReplaceBtn->setText(L.Replace);
  F.ReplaceAllBtn->setText(L.ReplaceAll);
  F.CloseBtn->setText(L.Close);
  F.MoreBtn->setText(L.More);
  F.DirGroup->setTitle(L.Direction);
  F.RadioButton2->setText(L.Down);
  F.RadioButton3->setText(L.Up);
  F.RangeGroup->setTitle(L.ReplaceAllRange);
  F.CurrentFile->setText(L.CurrentFile);
  F.Selection->setText(L.Selection);
  F.AllOpen->setText(L.AllOpenFiles);
  {
    // Both combos are blocked for the reason given in the find dialog's setup: addItems would
    // otherwise report its first item as typed text.
    const QSignalBlocker Block1(F.ComboBox1), Block2(F.ComboBox2);
    F.ComboBox1->addItems(FindList);
    F.ComboBox1->setEditText(FindText);
    F.ComboBox2->addItems(ReplaceList);
    F.ComboBox2->setEditText(ReplaceText);
  }
  if (FOptions.Has(Rdo::fdoFindList)) F.ComboBox1->setCompleter(nullptr);
  if (FOptions.Has(Rdo::fdoReplaceList)) F.ComboBox2->setCompleter(nullptr);

  F.setWindowTitle(L.ReplaceCaption);
  // Runs last so ToggleMore copies the loaded find and replace texts into the memos.
  if (F.Expanded() != FOptions.Has(Rdo::fdoMoreExpanded)) F.ToggleMore();
}

// Only the find text gates the buttons; an empty replace text still allows replacing.
void TQorFMXReplaceDialog::UpdateButtons() {
  if (!Frm) return;
  const bool HasText = !FindText.isEmpty();
  Frm->FindBtn->setEnabled(HasText && FOptions.Has(Rdo::fdoFindEnabled));
  Frm->ReplaceBtn->setEnabled(HasText && FOptions.Has(Rdo::fdoReplaceEnabled));
  Frm->ReplaceAllBtn->setEnabled(HasText && FOptions.Has(Rdo::fdoReplaceAllEnabled));
}

void TQorFMXReplaceDialog::FindEditChanged(const QString& AText) {
  if (OnFindEditChange) OnFindEditChange(this, AText);
  FindText = AText;
  UpdateButtons();
}

// The handler is called before ReplaceText updates. Replace text does not affect the buttons.
void TQorFMXReplaceDialog::ReplaceEditChanged(const QString& AText) {
  if (OnReplaceEditChange) OnReplaceEditChange(this, AText);
  ReplaceText = AText;
}

// Both histories are updated before OnClose runs.
void TQorFMXReplaceDialog::FormClosed() {
  if (AutoHistory) {
    AddToHistory(FindList, FindText);
    AddToHistory(ReplaceList, ReplaceText);
  }
  if (OnClose) OnClose(this);
}

// After RunModal returns, the form stays in Frm until the next Execute or the destructor frees it.
void TQorFMXReplaceDialog::Execute() {
  delete Frm;  // the form of an earlier Execute
  Frm = CreateForm(this);
  SetupForm(*Frm);
  UpdateButtons();
  CentreOnScreen(*Frm);
  TFindDialogUi::RunModal(*Frm);
}

// Ends a running form through reject; without a form, nothing happens.
void TQorFMXReplaceDialog::Close() {
  if (Frm) Frm->reject();
}

// ---- bindings -----------------------------------------------------------------------------------

TQorFMXMemoFindDialog::TQorFMXMemoFindDialog(QObject* AOwner) : QObject(AOwner) {}

TQorFMXMemo* TQorFMXMemoFindDialog::Memo() const { return FMemo; }
// The memo is held as a plain pointer and not owned; Execute checks it again inside each handler.
void TQorFMXMemoFindDialog::SetMemo(TQorFMXMemo* AValue) { FMemo = AValue; }

// Throws EMemoError when no memo is set. Otherwise copies the binding's settings into a temporary
// dialog, runs it, then copies back FindText, Options and FindList. The dialog is freed on return,
// and the result is always -1.
int TQorFMXMemoFindDialog::Execute() {
  if (!FMemo) throw EMemoError("No memo assigned");
  const std::unique_ptr<TQorFMXFindDialog> Dialog = std::make_unique<TQorFMXFindDialog>(this);
  Dialog->Options = Options;
  Dialog->VisibleOptions = VisibleOptions;
  Dialog->FindText = FindText;
  Dialog->FindList = FindList;
  Dialog->SetUILanguage(UILanguage);
  TQorFMXFindDialog* D = Dialog.get();
  // Searches with the dialog's current text and options. The memo's FindText returning -1 counts
  // as not found, and only a non-empty NotFoundMessage is then shown, over the open form.
  Dialog->OnFind = [this, D](QObject*) {
    if (!FMemo) return;
    if (FMemo->FindText(D->FindText, D->Options) == -1 && !NotFoundMessage.isEmpty())
      TFindDialogUi::ShowMessage(D->Frm, NotFoundMessage);
    if (OnFind) OnFind(this);
  };
  Dialog->OnFindPrevious = [this, D](QObject*) {
    // Removes fdoDown from the options, so Previous always searches the other way from Find Next
    // with Down checked.
    if (FMemo) FMemo->FindText(D->FindText, D->Options - Fdo::fdoDown);
    if (OnFindPrevious) OnFindPrevious(this);
  };
  Dialog->OnFindEditChange = [this](QObject*, const QString& AText) {
    if (OnFindEditChange) OnFindEditChange(this, AText);
    // With AutoHighlight, the memo highlights the text as it is typed.
    if (AutoHighlight && FMemo) FMemo->SetHighlightText(AText);
  };
  Dialog->OnClose = [this](QObject*) {
    if (OnClose) OnClose(this);
  };
  Dialog->Execute();
  // After the form closes, the highlight is cleared by setting an empty text.
  if (AutoHighlight && FMemo) FMemo->SetHighlightText(QString());
  FindText = Dialog->FindText;
  Options = Dialog->Options;
  FindList = Dialog->FindList;
  return -1;
}

TQorFMXMemoFindAndReplaceDialog::TQorFMXMemoFindAndReplaceDialog(QObject* AOwner) : QObject(AOwner) {}

TQorFMXMemo* TQorFMXMemoFindAndReplaceDialog::Memo() const { return FMemo; }
void TQorFMXMemoFindAndReplaceDialog::SetMemo(TQorFMXMemo* AValue) { FMemo = AValue; }

// Carries over only the flags both option sets share. Example: case sensitive, down and all open
// files becomes case sensitive and down; the range, list, enabled and expanded flags are dropped.
TQorFMXFindDialogOptions TQorFMXMemoFindAndReplaceDialog::SearchOptions(TQorFMXReplaceDialogOptions AOptions) {
  const std::pair<Rdo, Fdo> Map[] = {{Rdo::fdoCaseSensitive, Fdo::fdoCaseSensitive},
                                     {Rdo::fdoExpression, Fdo::fdoExpression},
                                     {Rdo::fdoWholeWordOnly, Fdo::fdoWholeWordOnly},
                                     {Rdo::fdoWrapAtEndOfFile, Fdo::fdoWrapAtEndOfFile},
                                     {Rdo::fdoSelection, Fdo::fdoSelection},
                                     {Rdo::fdoDown, Fdo::fdoDown}};
  TQorFMXFindDialogOptions R;
  for (const auto& [From, To] : Map) R.Set(To, AOptions.Has(From));
  return R;
}

// Throws EMemoError without a memo. Handlers are bound before the dialog runs; afterwards the two
// texts and two histories are copied back.
int TQorFMXMemoFindAndReplaceDialog::Execute() {
  if (!FMemo) throw EMemoError("No memo assigned");
  const std::unique_ptr<TQorFMXReplaceDialog> Dialog = std::make_unique<TQorFMXReplaceDialog>(this);
  TQorFMXReplaceDialog* D = Dialog.get();
  Dialog->OnFind = [this, D](QObject*) {
    if (!FMemo) return;
    if (FMemo->FindText(D->FindText, SearchOptions(D->Options())) == -1 && !NotFoundMessage.isEmpty())
      TFindDialogUi::ShowMessage(D->Frm, NotFoundMessage);
    if (OnFind) OnFind(this);
  };
  Dialog->OnFindEditChange = [this](QObject*, const QString& AText) {
    if (OnFindEditChange) OnFindEditChange(this, AText);
    if (AutoHighlight && FMemo) FMemo->SetHighlightText(AText);
  };
  // Replace changes only a selection that is a match; otherwise it first
  // finds the next match, so the user sees what the next press replaces.
  // After a replacement it goes on to the next match. The range radios
  // belong to Replace All.
  Dialog->OnReplace = [this, D](QObject*) {
    if (!FMemo) return;
    // fdoSelection is dropped so Replace checks and searches the whole text; the Selection range
    // applies only to Replace All.
    const TQorFMXFindDialogOptions Options = SearchOptions(D->Options()) - Fdo::fdoSelection;
    if (FMemo->SelectionMatches(D->FindText, Options)) {
      // Captured before SetSelection replaces the text. qMin picks the left edge even when the
      // selection was made right to left.
      const int StartX = qMin(FMemo->SelStartX(), FMemo->SelEndX()), Line = FMemo->SelStartY();
      FMemo->SetSelection(D->ReplaceText);
      if (!Options.Has(Fdo::fdoDown)) {  // going up: on from before the new text, never inside it
        FMemo->SetCursor(StartX, Line);
        FMemo->ClearSelection();
      }
      // Moves to the next match after a replacement; nothing is reported when none is found.
      FMemo->FindText(D->FindText, Options);
    } else if (FMemo->FindText(D->FindText, Options) == -1 && !NotFoundMessage.isEmpty()) {
      TFindDialogUi::ShowMessage(D->Frm, NotFoundMessage);
    }
    if (OnReplace) OnReplace(this);
  };
  // Replace All covers the selection with the range "Selection", else the
  // whole text wherever the caret is.
  Dialog->OnReplaceAll = [this, D](QObject*) {
    // fdoDown is always added, so the direction radios do not change Replace All. fdoSelection
    // passes through from the range radio.
    if (FMemo) FMemo->ReplaceAllInText(D->FindText, D->ReplaceText, SearchOptions(D->Options()) + Fdo::fdoDown);
    if (OnReplaceAll) OnReplaceAll(this);
  };
  // SetOptions rather than plain assignment, so Options holding more than one range leaves the
  // dialog's defaults in place.
  Dialog->SetOptions(Options);
  Dialog->VisibleOptions = VisibleOptions;
  Dialog->FindText = FindText;
  Dialog->ReplaceText = ReplaceText;
  Dialog->FindList = FindList;
  Dialog->ReplaceList = ReplaceList;
  Dialog->SetUILanguage(UILanguage);
  Dialog->Execute();
  FindText = Dialog->FindText;
  FindList = Dialog->FindList;
  ReplaceText = Dialog->ReplaceText;
  ReplaceList = Dialog->ReplaceList;
  return -1;
}
