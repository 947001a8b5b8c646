// Find and replace dialogs and their bindings to the editor control.
#include "editor/FindDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "editor/QorFMXMemo.h"

using Fdo = TQorFMXFindDialogOption;
using Rdo = TQorFMXReplaceDialogOption;
using Fdov = TQorFMXFindDialogVisibleOption;
using Rdov = TVellFindDialogVisibleOption;

std::function<int(QDialog&)> TFindDialogUi::RunModal = [](QDialog& AForm) { return AForm.exec(); };
std::function<void(QWidget*, const QString&)> TFindDialogUi::ShowMessage = [](QWidget* AParent,
                                                                               const QString& AText) {
  QMessageBox::information(AParent, QGuiApplication::applicationDisplayName(), AText);
};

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

// The layout's heights are the form's outer heights; the title bar and frame
// take this much of them.
constexpr int FrameAllowance = 30;

template <class W>
W* Make(QWidget* AParent, const char* AName, int AX, int AY, int AW = -1, int AH = -1) {
  W* Widget = new W(AParent);
  Widget->setObjectName(QLatin1String(AName));
  if (AW < 0) {
    Widget->move(AX, AY);
    Widget->adjustSize();
  } else {
    Widget->setGeometry(AX, AY, AW, AH);
  }
  return Widget;
}

QComboBox* MakeCombo(QWidget* AParent, const char* AName, int AX, int AY, int AW, int AH) {
  QComboBox* Box = Make<QComboBox>(AParent, AName, AX, AY, AW, AH);
  Box->setEditable(true);
  Box->setInsertPolicy(QComboBox::NoInsert);
  return Box;
}

void SetupDialogFrame(QDialog& AForm, int AWidth) {
  AForm.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                       Qt::MSWindowsFixedSizeDialogHint);
  AForm.setFixedWidth(AWidth);
}

void SetFormHeight(QDialog& AForm, int AHeight) { AForm.setFixedHeight(AHeight - FrameAllowance); }

void CentreOnScreen(QDialog& AForm) {
  if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
    const QRect R = Screen->availableGeometry();
    AForm.move(R.center() - QPoint(AForm.width() / 2, AForm.height() / 2));
  }
}

// Lines of a multi-line box joined by CR LF.
QString MemoText(const QPlainTextEdit& AMemo) {
  return AMemo.toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

void SetMemoText(QPlainTextEdit& AMemo, const QString& AText) {
  const QSignalBlocker Block(&AMemo);
  QString T = AText;
  T.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  AMemo.setPlainText(T);
}

void SetBoxText(QComboBox& ABox, const QString& AText) {
  const QSignalBlocker Block(&ABox);
  ABox.setEditText(AText);
}

// Labels and radio buttons have no fixed size: they fit their caption.
void FitCaptions(QDialog& AForm) {
  for (QLabel* L : AForm.findChildren<QLabel*>()) L->adjustSize();
  for (QRadioButton* R : AForm.findChildren<QRadioButton*>()) R->adjustSize();
}

void MoveUp(QWidget* AWidget, int ABy) { AWidget->move(AWidget->x(), AWidget->y() - ABy); }

void AddToHistory(QStringList& AList, const QString& AText) {
  if (!AText.isEmpty() && !AList.contains(AText)) AList.append(AText);
}

}  // namespace

// ---- find form ----------------------------------------------------------------------------------

TQorFMXFindDialogForm::TQorFMXFindDialogForm(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("QorFMXFindDialogForm"));
  SetupDialogFrame(*this, 445);
  Label1 = Make<QLabel>(this, "Label1", 16, 16);
  ComboBox1 = MakeCombo(this, "ComboBox1", 80, 13, 249, 21);
  FindBtn = Make<QPushButton>(this, "FindBtn", 358, 11, 75, 25);
  PrevBtn = Make<QPushButton>(this, "PrevBtn", 358, 38, 75, 25);
  Marker = Make<QPushButton>(this, "Marker", 358, 64, 75, 25);
  CloseBtn = Make<QPushButton>(this, "CloseBtn", 358, 90, 75, 25);
  MoreBtn = Make<QPushButton>(this, "MoreBtn", 296, 90, 59, 25);
  CheckBox1 = Make<QCheckBox>(this, "CheckBox1", 16, 46, 130, 17);
  CheckBox2 = Make<QCheckBox>(this, "CheckBox2", 16, 69, 130, 17);
  CheckBox3 = Make<QCheckBox>(this, "CheckBox3", 16, 92, 130, 17);
  CheckBox4 = Make<QCheckBox>(this, "CheckBox4", 152, 46, 138, 17);
  CheckBox5 = Make<QCheckBox>(this, "CheckBox5", 152, 69, 138, 17);
  CheckBox6 = Make<QCheckBox>(this, "CheckBox6", 152, 92, 138, 17);
  SelCheck = Make<QCheckBox>(this, "SelCheck", 16, 116, 138, 17);
  DirGroup = Make<QGroupBox>(this, "DirGroup", 16, 137, 274, 40);
  RadioButton1 = Make<QRadioButton>(DirGroup, "RadioButton1", 8, 16);
  RadioButton2 = Make<QRadioButton>(DirGroup, "RadioButton2", 120, 16);
  Label2 = Make<QLabel>(this, "Label2", 16, 180);
  Memo1 = Make<QPlainTextEdit>(this, "Memo1", 14, 198, 415, 84);
  FindBtn->setDefault(true);
  FindBtn->setAutoDefault(true);
  for (QPushButton* B : {PrevBtn, Marker, CloseBtn, MoreBtn}) B->setAutoDefault(false);
  QWidget* Order[] = {ComboBox1, FindBtn, CheckBox1, CheckBox4, PrevBtn, CheckBox2, CheckBox5, Marker,
                      CheckBox3, CheckBox6, MoreBtn, CloseBtn, SelCheck, RadioButton1, RadioButton2, Memo1};
  for (size_t I = 1; I < std::size(Order); ++I) setTabOrder(Order[I - 1], Order[I]);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(MoreBtn, &QPushButton::clicked, this, &TQorFMXFindDialogForm::ToggleMore);
  SetFormHeight(*this, 210);
}

QString TQorFMXFindDialogForm::CurrentFindText() const {
  return FExpanded ? MemoText(*Memo1) : ComboBox1->currentText();
}

void TQorFMXFindDialogForm::ToggleMore() {
  const bool Direction = DirGroup->isVisibleTo(this);
  FExpanded = !FExpanded;
  const QString Text = Dialog ? Dialog->FindText : CurrentFindText();
  if (FExpanded) SetMemoText(*Memo1, Text);
  else SetBoxText(*ComboBox1, Text);
  if (Dialog) {
    MoreBtn->setText(FExpanded ? Dialog->UILanguage().Less : Dialog->UILanguage().More);
    Dialog->Options.Set(Fdo::fdoMoreExpanded, FExpanded);
  }
  SetFormHeight(*this, FExpanded ? (Direction ? 315 : 258) : (Direction ? 200 : 147));
  Label1->setEnabled(!FExpanded);
  ComboBox1->setEnabled(!FExpanded);
}

// ---- find dialog component ---------------------------------------------------------------------

TQorFMXFindDialog::TQorFMXFindDialog(QObject* AOwner) : QObject(AOwner) {}

TQorFMXFindDialog::~TQorFMXFindDialog() { delete Frm; }

TQorFMXFindDialogForm* TQorFMXFindDialog::CreateForm(QObject*) { return new TQorFMXFindDialogForm(); }

void TQorFMXFindDialog::SetupForm(TQorFMXFindDialogForm& F) {
  F.Dialog = this;
  SetBoxText(*F.ComboBox1, FindText);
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
  connect(F.ComboBox1, &QComboBox::editTextChanged, this, [this, &F] {
    if (!F.Expanded()) FindEditChanged(F.CurrentFindText());
  });
  connect(F.Memo1, &QPlainTextEdit::textChanged, this, [this, &F] {
    if (F.Expanded()) FindEditChanged(F.CurrentFindText());
  });
  connect(&F, &QDialog::finished, this, &TQorFMXFindDialog::FormClosed);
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
  connect(F.RadioButton1, &QRadioButton::toggled, this, [this](bool AOn) { Options.Set(Fdo::fdoDown, AOn); });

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
      {F.ComboBox1, Fdov::fdovFindCombo},      {F.Memo1, Fdov::fdovFindMemo},
      {F.DirGroup, Fdov::fdovDirection}};
  for (const auto& [Widget, Option] : Visible) Widget->setVisible(VisibleOptions.Has(Option));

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
    const QSignalBlocker Block(F.ComboBox1);
    F.ComboBox1->addItems(FindList);
    F.ComboBox1->setEditText(FindText);
  }
  // The history box completes typed text from its items unless the list mode is on.
  if (Options.Has(Fdo::fdoFindList)) F.ComboBox1->setCompleter(nullptr);

  const bool Direction = VisibleOptions.Has(Fdov::fdovDirection);
  SetFormHeight(F, Direction ? 210 : 157);
  if (!Direction) {
    MoveUp(F.Memo1, 54);
    MoveUp(F.Label2, 54);
  }
  FitCaptions(F);
  F.setWindowTitle(L.FindCaption);
  if (F.Expanded() != Options.Has(Fdo::fdoMoreExpanded)) F.ToggleMore();
}

void TQorFMXFindDialog::UpdateButtons() {
  if (!Frm) return;
  const bool HasText = !FindText.isEmpty();
  Frm->FindBtn->setEnabled(HasText && Options.Has(Fdo::fdoFindEnabled));
  Frm->PrevBtn->setEnabled(HasText && Options.Has(Fdo::fdoPreviousEnabled));
  Frm->Marker->setEnabled(HasText && Options.Has(Fdo::fdoSetMarkerEnabled));
}

void TQorFMXFindDialog::FindEditChanged(const QString& AText) {
  if (OnFindEditChange) OnFindEditChange(this, AText);
  FindText = AText;
  UpdateButtons();
}

void TQorFMXFindDialog::FormClosed() {
  if (AutoHistory) AddToHistory(FindList, FindText);
  if (OnClose) OnClose(this);
}

void TQorFMXFindDialog::Execute() {
  delete Frm;
  Frm = CreateForm(this);
  // The form is freed on every path, also when a handler throws.
  struct TFree {
    TQorFMXFindDialogForm*& Form;
    ~TFree() {
      delete Form;
      Form = nullptr;
    }
  } Free{Frm};
  SetupForm(*Frm);
  UpdateButtons();
  CentreOnScreen(*Frm);
  TFindDialogUi::RunModal(*Frm);
}

void TQorFMXFindDialog::Close() {
  if (Frm) Frm->reject();
}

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
  SetupDialogFrame(*this, 447);
  Label1 = Make<QLabel>(this, "Label1", 16, 16);
  Label3 = Make<QLabel>(this, "Label3", 16, 43);
  ComboBox1 = MakeCombo(this, "ComboBox1", 87, 13, 242, 21);
  ComboBox2 = MakeCombo(this, "ComboBox2", 87, 40, 242, 21);
  FindBtn = Make<QPushButton>(this, "FindBtn", 358, 11, 75, 25);
  ReplaceBtn = Make<QPushButton>(this, "ReplaceBtn", 358, 42, 75, 25);
  ReplaceAllBtn = Make<QPushButton>(this, "ReplaceAllBtn", 358, 73, 75, 25);
  CloseBtn = Make<QPushButton>(this, "CloseBtn", 358, 174, 75, 25);
  MoreBtn = Make<QPushButton>(this, "MoreBtn", 296, 174, 59, 25);
  CheckBox1 = Make<QCheckBox>(this, "CheckBox1", 16, 70, 130, 17);
  CheckBox2 = Make<QCheckBox>(this, "CheckBox2", 16, 93, 130, 17);
  CheckBox4 = Make<QCheckBox>(this, "CheckBox4", 152, 70, 138, 17);
  CheckBox5 = Make<QCheckBox>(this, "CheckBox5", 152, 93, 138, 17);
  DirGroup = Make<QGroupBox>(this, "DirGroup", 16, 116, 279, 40);
  RadioButton2 = Make<QRadioButton>(DirGroup, "RadioButton2", 8, 16);
  RadioButton3 = Make<QRadioButton>(DirGroup, "RadioButton3", 99, 16);
  RangeGroup = Make<QGroupBox>(this, "RangeGroup", 16, 162, 279, 37);
  CurrentFile = Make<QRadioButton>(RangeGroup, "CurrentFile", 8, 15);
  Selection = Make<QRadioButton>(RangeGroup, "Selection", 97, 14);
  AllOpen = Make<QRadioButton>(RangeGroup, "AllOpen", 175, 14);
  Label2 = Make<QLabel>(this, "Label2", 16, 206);
  Memo1 = Make<QPlainTextEdit>(this, "Memo1", 16, 224, 415, 84);
  Label4 = Make<QLabel>(this, "Label4", 18, 310);
  Memo2 = Make<QPlainTextEdit>(this, "Memo2", 18, 328, 415, 84);
  FindBtn->setDefault(true);
  FindBtn->setAutoDefault(true);
  for (QPushButton* B : {ReplaceBtn, ReplaceAllBtn, CloseBtn, MoreBtn}) B->setAutoDefault(false);
  QWidget* Order[] = {ComboBox1, FindBtn,      ComboBox2,   ReplaceBtn, CheckBox1, CheckBox4,
                      CheckBox2, CheckBox5,    RadioButton2, RadioButton3, CurrentFile, Selection,
                      AllOpen,   MoreBtn,      CloseBtn,    Memo1,      Memo2};
  for (size_t I = 1; I < std::size(Order); ++I) setTabOrder(Order[I - 1], Order[I]);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(MoreBtn, &QPushButton::clicked, this, &TQorFMXReplaceDialogForm::ToggleMore);
  SetFormHeight(*this, 235);
}

QString TQorFMXReplaceDialogForm::CurrentFindText() const {
  return FExpanded ? MemoText(*Memo1) : ComboBox1->currentText();
}

QString TQorFMXReplaceDialogForm::CurrentReplaceText() const {
  return FExpanded ? MemoText(*Memo2) : ComboBox2->currentText();
}

void TQorFMXReplaceDialogForm::ToggleMore() {
  const bool Direction = DirGroup->isVisibleTo(this);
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
    Dialog->SetOptions(TQorFMXReplaceDialogOptions(Dialog->Options()).Set(Rdo::fdoMoreExpanded, FExpanded));
  }
  SetFormHeight(*this, FExpanded ? (Direction ? 446 : 396) : (Direction ? 235 : 185));
  for (QWidget* W : std::initializer_list<QWidget*>{Label1, ComboBox1, Label3, ComboBox2}) W->setEnabled(!FExpanded);
}

// ---- replace dialog component ----------------------------------------------------------------------

TQorFMXReplaceDialog::TQorFMXReplaceDialog(QObject* AOwner) : QObject(AOwner) {
  for (int I = 0; I <= static_cast<int>(Rdov::fdovDirection); ++I)
    if (static_cast<Rdov>(I) != Rdov::fdovAllOpenFiles) VisibleOptions.Include(static_cast<Rdov>(I));
}

TQorFMXReplaceDialog::~TQorFMXReplaceDialog() { delete Frm; }

void TQorFMXReplaceDialog::SetOptions(TQorFMXReplaceDialogOptions AValue) {
  const int Ranges = AValue.Has(Rdo::fdoCurrentFile) + AValue.Has(Rdo::fdoSelection) + AValue.Has(Rdo::fdoAllOpenFiles);
  if (Ranges > 1) return;
  FOptions = AValue;
}

TQorFMXReplaceDialogForm* TQorFMXReplaceDialog::CreateForm(QObject*) { return new TQorFMXReplaceDialogForm(); }

void TQorFMXReplaceDialog::SetupForm(TQorFMXReplaceDialogForm& F) {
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
  connect(F.RadioButton2, &QRadioButton::toggled, this, [Toggle](bool AOn) { Toggle(Rdo::fdoDown, AOn); });
  const std::pair<QRadioButton*, Rdo> Ranges[] = {
      {F.CurrentFile, Rdo::fdoCurrentFile}, {F.Selection, Rdo::fdoSelection}, {F.AllOpen, Rdo::fdoAllOpenFiles}};
  for (const auto& [Radio, Option] : Ranges) {
    Radio->setChecked(FOptions.Has(Option));
    connect(Radio, &QRadioButton::toggled, this, [this, Option](bool AOn) {
      if (!AOn) return;
      TQorFMXReplaceDialogOptions O = FOptions;
      O.Exclude(Rdo::fdoCurrentFile).Exclude(Rdo::fdoSelection).Exclude(Rdo::fdoAllOpenFiles);
      SetOptions(O.Include(Option));
    });
  }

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
      {F.Memo1, Rdov::fdovFindMemo},            {F.ComboBox2, Rdov::fdovReplaceCombo},
      {F.Memo2, Rdov::fdovReplaceMemo},         {F.CurrentFile, Rdov::fdovCurrentFile},
      {F.Selection, Rdov::fdovSelection},       {F.AllOpen, Rdov::fdovAllOpenFiles},
      {F.DirGroup, Rdov::fdovDirection}};
  for (const auto& [Widget, Option] : Visible) Widget->setVisible(VisibleOptions.Has(Option));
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
    const QSignalBlocker Block1(F.ComboBox1), Block2(F.ComboBox2);
    F.ComboBox1->addItems(FindList);
    F.ComboBox1->setEditText(FindText);
    F.ComboBox2->addItems(ReplaceList);
    F.ComboBox2->setEditText(ReplaceText);
  }
  if (FOptions.Has(Rdo::fdoFindList)) F.ComboBox1->setCompleter(nullptr);
  if (FOptions.Has(Rdo::fdoReplaceList)) F.ComboBox2->setCompleter(nullptr);

  const bool Direction = VisibleOptions.Has(Rdov::fdovDirection);
  SetFormHeight(F, Direction ? 235 : 185);
  if (!Direction)
    for (QWidget* W : std::initializer_list<QWidget*>{F.MoreBtn, F.CloseBtn, F.RangeGroup, F.Memo1, F.Memo2,
                                                      F.Label2, F.Label4})
      MoveUp(W, 50);
  FitCaptions(F);
  F.setWindowTitle(L.ReplaceCaption);
  if (F.Expanded() != FOptions.Has(Rdo::fdoMoreExpanded)) F.ToggleMore();
}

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

void TQorFMXReplaceDialog::ReplaceEditChanged(const QString& AText) {
  if (OnReplaceEditChange) OnReplaceEditChange(this, AText);
  ReplaceText = AText;
}

void TQorFMXReplaceDialog::FormClosed() {
  if (AutoHistory) {
    AddToHistory(FindList, FindText);
    AddToHistory(ReplaceList, ReplaceText);
  }
  if (OnClose) OnClose(this);
}

void TQorFMXReplaceDialog::Execute() {
  delete Frm;  // the form of an earlier Execute
  Frm = CreateForm(this);
  SetupForm(*Frm);
  UpdateButtons();
  CentreOnScreen(*Frm);
  TFindDialogUi::RunModal(*Frm);
}

void TQorFMXReplaceDialog::Close() {
  if (Frm) Frm->reject();
}

// ---- bindings -----------------------------------------------------------------------------------

TQorFMXMemoFindDialog::TQorFMXMemoFindDialog(QObject* AOwner) : QObject(AOwner) {}

TQorFMXMemo* TQorFMXMemoFindDialog::Memo() const { return FMemo; }
void TQorFMXMemoFindDialog::SetMemo(TQorFMXMemo* AValue) { FMemo = AValue; }

int TQorFMXMemoFindDialog::Execute() {
  if (!FMemo) throw EMemoError("No memo assigned");
  const std::unique_ptr<TQorFMXFindDialog> Dialog = std::make_unique<TQorFMXFindDialog>(this);
  Dialog->Options = Options;
  Dialog->VisibleOptions = VisibleOptions;
  Dialog->FindText = FindText;
  Dialog->FindList = FindList;
  Dialog->SetUILanguage(UILanguage);
  TQorFMXFindDialog* D = Dialog.get();
  Dialog->OnFind = [this, D](QObject*) {
    if (!FMemo) return;
    if (FMemo->FindText(D->FindText, D->Options) == -1 && !NotFoundMessage.isEmpty())
      TFindDialogUi::ShowMessage(D->Frm, NotFoundMessage);
    if (OnFind) OnFind(this);
  };
  Dialog->OnFindPrevious = [this, D](QObject*) {
    if (FMemo) FMemo->FindText(D->FindText, D->Options - Fdo::fdoDown);
    if (OnFindPrevious) OnFindPrevious(this);
  };
  Dialog->OnFindEditChange = [this](QObject*, const QString& AText) {
    if (OnFindEditChange) OnFindEditChange(this, AText);
    if (AutoHighlight && FMemo) FMemo->SetHighlightText(AText);
  };
  Dialog->OnClose = [this](QObject*) {
    if (OnClose) OnClose(this);
  };
  Dialog->Execute();
  if (AutoHighlight && FMemo) FMemo->SetHighlightText(QString());
  FindText = Dialog->FindText;
  Options = Dialog->Options;
  FindList = Dialog->FindList;
  return -1;
}

TQorFMXMemoFindAndReplaceDialog::TQorFMXMemoFindAndReplaceDialog(QObject* AOwner) : QObject(AOwner) {}

TQorFMXMemo* TQorFMXMemoFindAndReplaceDialog::Memo() const { return FMemo; }
void TQorFMXMemoFindAndReplaceDialog::SetMemo(TQorFMXMemo* AValue) { FMemo = AValue; }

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
  Dialog->OnReplace = [this, D](QObject*) {
    if (FMemo && !FMemo->Selection().isEmpty()) FMemo->SetSelection(D->ReplaceText);
    if (OnReplace) OnReplace(this);
  };
  Dialog->OnReplaceAll = [this, D](QObject*) {
    if (FMemo) FMemo->FindAndReplace(D->FindText, D->ReplaceText, SearchOptions(D->Options()) + Fdo::fdoDown);
    if (OnReplaceAll) OnReplaceAll(this);
  };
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
