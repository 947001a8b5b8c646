// Find and replace dialogs: caption sets, the two modal forms, the two dialog
// components that report the user's actions through events, and the two
// components that bind them to an editor control's search engine.
//
// The forms are QDialogs laid out by Qt layouts (they size themselves to their
// captions); their children carry the names the rest of the program and the
// tests look them up by.
// Every dialog component makes a new form per Execute and runs it modally
// through TFindDialogUi::RunModal, which tests replace to drive the form.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "editor/FindOptions.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TQorFMXMemo;

// Hooks for the modal parts, so that tests can drive them.
struct TFindDialogUi {
  // Shows a form modally; exec() unless replaced.
  static std::function<int(QDialog& AForm)> RunModal;
  // Shows a message box over AParent; QMessageBox unless replaced.
  static std::function<void(QWidget* AParent, const QString& AText)> ShowMessage;
};

class TFindUILanguage {
 public:
  TFindUILanguage() { Init(); }
  void Init();
  void Assign(const TFindUILanguage& ASource) { *this = ASource; }
  QString FindCaption, FindWhat, CaseSensitive, Expression, CloseIfFound, WholeWordOnly,
      WrapAtEndOfFile, ContinueToNextFile, Find, Previous, SetMarker, Close, More, Less, Direction,
      Up, Down, Selection;
};

class TReplaceUILanguage {
 public:
  TReplaceUILanguage() { Init(); }
  void Init();
  void Assign(const TReplaceUILanguage& ASource) { *this = ASource; }
  QString ReplaceCaption, FindWhat, ReplaceWith, CaseSensitive, Expression, WholeWordOnly,
      WrapAtEndOfFile, Find, Replace, ReplaceAll, ReplaceAllRange, Close, More, Less, CurrentFile,
      Selection, AllOpenFiles, Direction, Up, Down;
};

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TFindEditChangeEvent = std::function<void(QObject* Sender, const QString& AText)>;
using TEditChangeEvent = TFindEditChangeEvent;

// ---- the find form and its component -------------------------------------------------------

class TQorFMXFindDialog;

class TQorFMXFindDialogForm : public QDialog {
  Q_OBJECT

 public:
  explicit TQorFMXFindDialogForm(QWidget* AParent = nullptr);

  QLabel *Label1, *Label2;
  QComboBox* ComboBox1;
  QPushButton *FindBtn, *PrevBtn, *Marker, *CloseBtn, *MoreBtn;
  QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox5, *CheckBox6, *SelCheck;
  QGroupBox* DirGroup;
  QRadioButton *RadioButton1, *RadioButton2;
  QPlainTextEdit* Memo1;

  TQorFMXFindDialog* Dialog = nullptr;
  bool Expanded() const { return FExpanded; }
  void ToggleMore();
  // The find text the form shows: the box, or the memo's lines joined by CR LF.
  QString CurrentFindText() const;
  // Whether the multi-line box may show (it does while the form is expanded).
  void SetMemoAllowed(bool AValue);

 private:
  bool FExpanded = false;
  bool FMemoAllowed = true;
  void ShowMemo();
};

class TQorFMXFindDialog : public QObject {
  Q_OBJECT

 public:
  explicit TQorFMXFindDialog(QObject* AOwner = nullptr);
  ~TQorFMXFindDialog() override;

  QString FindText;
  TNotifyEvent OnFind, OnSetMarker, OnFindPrevious, OnClose;
  TQorFMXFindDialogOptions Options{
      TQorFMXFindDialogOption::fdoMoreEnabled, TQorFMXFindDialogOption::fdoSetMarkerEnabled,
      TQorFMXFindDialogOption::fdoPreviousEnabled, TQorFMXFindDialogOption::fdoFindEnabled,
      TQorFMXFindDialogOption::fdoCloseEnabled, TQorFMXFindDialogOption::fdoDown};
  QStringList FindList;
  const TFindUILanguage& UILanguage() const { return FUILanguage; }
  void SetUILanguage(const TFindUILanguage& AValue) { FUILanguage.Assign(AValue); }
  TQorFMXFindDialogVisibleOptions VisibleOptions{
      TQorFMXFindDialogVisibleOption::fdovCaseSensitive, TQorFMXFindDialogVisibleOption::fdovExpression,
      TQorFMXFindDialogVisibleOption::fdovCloseIfFound, TQorFMXFindDialogVisibleOption::fdovWholeWordOnly,
      TQorFMXFindDialogVisibleOption::fdovWrapAtEndOfFile, TQorFMXFindDialogVisibleOption::fdovPrevious,
      TQorFMXFindDialogVisibleOption::fdovFind, TQorFMXFindDialogVisibleOption::fdovClose,
      TQorFMXFindDialogVisibleOption::fdovFindCombo, TQorFMXFindDialogVisibleOption::fdovFindMemo,
      TQorFMXFindDialogVisibleOption::fdovDirection};
  TFindEditChangeEvent OnFindEditChange;
  bool AutoHistory = true;
  TQorFMXFindDialogForm* Frm = nullptr;

  // Builds the form, shows it modally and frees it.
  void Execute();
  void Close();
  void Assign(const TQorFMXFindDialog& ASource);

 protected:
  virtual TQorFMXFindDialogForm* CreateForm(QObject* AOwner);
  void SetupForm(TQorFMXFindDialogForm& AForm);
  void UpdateButtons();

 private:
  TFindUILanguage FUILanguage;
  void FindEditChanged(const QString& AText);
  void FormClosed();
};

// ---- the replace form and its component ------------------------------------------------------

class TQorFMXReplaceDialog;

class TQorFMXReplaceDialogForm : public QDialog {
  Q_OBJECT

 public:
  explicit TQorFMXReplaceDialogForm(QWidget* AParent = nullptr);

  QLabel *Label1, *Label2, *Label3, *Label4;
  QComboBox *ComboBox1, *ComboBox2;
  QPushButton *FindBtn, *ReplaceBtn, *ReplaceAllBtn, *CloseBtn, *MoreBtn;
  QCheckBox *CheckBox1, *CheckBox2, *CheckBox4, *CheckBox5;
  QGroupBox *DirGroup, *RangeGroup;
  QRadioButton *RadioButton2, *RadioButton3, *CurrentFile, *Selection, *AllOpen;
  QPlainTextEdit *Memo1, *Memo2;

  TQorFMXReplaceDialog* Dialog = nullptr;
  bool Expanded() const { return FExpanded; }
  void ToggleMore();
  QString CurrentFindText() const;
  QString CurrentReplaceText() const;
  // Whether the multi-line boxes may show (they do while the form is expanded).
  void SetMemosAllowed(bool AFind, bool AReplace);

 private:
  bool FExpanded = false;
  bool FFindMemoAllowed = true, FReplaceMemoAllowed = true;
  void ShowMemos();
};

class TQorFMXReplaceDialog : public QObject {
  Q_OBJECT

 public:
  explicit TQorFMXReplaceDialog(QObject* AOwner = nullptr);
  ~TQorFMXReplaceDialog() override;

  QString ReplaceText;
  TNotifyEvent OnReplace, OnReplaceAll, OnClose;
  const TQorFMXReplaceDialogOptions& Options() const { return FOptions; }
  // Keeps the old options when more than one range option would be set.
  void SetOptions(TQorFMXReplaceDialogOptions AValue);
  QStringList ReplaceList;
  TNotifyEvent OnFind;
  QString FindText;
  QStringList FindList;
  const TReplaceUILanguage& UILanguage() const { return FUILanguage; }
  void SetUILanguage(const TReplaceUILanguage& AValue) { FUILanguage.Assign(AValue); }
  TQorFMXReplaceDialogVisibleOptions VisibleOptions;
  TEditChangeEvent OnFindEditChange, OnReplaceEditChange;
  bool AutoHistory = true;
  TQorFMXReplaceDialogForm* Frm = nullptr;

  // Builds the form and shows it modally; the form stays until the next
  // Execute or until the dialog goes.
  void Execute();
  void Close();

 protected:
  virtual TQorFMXReplaceDialogForm* CreateForm(QObject* AOwner);
  void SetupForm(TQorFMXReplaceDialogForm& AForm);
  void UpdateButtons();

 private:
  TQorFMXReplaceDialogOptions FOptions{
      TQorFMXReplaceDialogOption::fdoMoreEnabled, TQorFMXReplaceDialogOption::fdoFindEnabled,
      TQorFMXReplaceDialogOption::fdoReplaceAllEnabled, TQorFMXReplaceDialogOption::fdoReplaceEnabled,
      TQorFMXReplaceDialogOption::fdoCloseEnabled, TQorFMXReplaceDialogOption::fdoDown};
  TReplaceUILanguage FUILanguage;
  void FindEditChanged(const QString& AText);
  void ReplaceEditChanged(const QString& AText);
  void FormClosed();
};

// ---- bound to an editor control ----------------------------------------------------------------

class TQorFMXMemoFindDialog : public QObject {
  Q_OBJECT

 public:
  explicit TQorFMXMemoFindDialog(QObject* AOwner = nullptr);

  TQorFMXMemo* Memo() const;
  void SetMemo(TQorFMXMemo* AValue);
  TFindUILanguage UILanguage;
  TQorFMXFindDialogOptions Options = TQorFMXFindDialog().Options;
  TQorFMXFindDialogVisibleOptions VisibleOptions = TQorFMXFindDialog().VisibleOptions;
  QString FindText;
  QStringList FindList;
  bool AutoHighlight = false;
  QString NotFoundMessage =
      QStringLiteral("Finished searching the document. The search item was not found.");
  TNotifyEvent OnClose, OnFind;
  TFindEditChangeEvent OnFindEditChange;
  TNotifyEvent OnFindPrevious;

  // Runs the find dialog on the control; always -1. Throws EMemoError
  // "No memo assigned" without a control.
  int Execute();

 private:
  QPointer<TQorFMXMemo> FMemo;
};

class TQorFMXMemoFindAndReplaceDialog : public QObject {
  Q_OBJECT

 public:
  explicit TQorFMXMemoFindAndReplaceDialog(QObject* AOwner = nullptr);

  TQorFMXMemo* Memo() const;
  void SetMemo(TQorFMXMemo* AValue);
  TReplaceUILanguage UILanguage;
  TQorFMXReplaceDialogOptions Options = TQorFMXReplaceDialog().Options();
  TQorFMXReplaceDialogVisibleOptions VisibleOptions = TQorFMXReplaceDialog().VisibleOptions;
  QString FindText;
  QStringList FindList;
  QString ReplaceText;
  QStringList ReplaceList;
  bool AutoHighlight = false;
  QString NotFoundMessage =
      QStringLiteral("Finished searching the document. The search item was not found.");
  TNotifyEvent OnFind, OnReplace;
  TFindEditChangeEvent OnFindEditChange, OnReplaceEditChange;
  TNotifyEvent OnReplaceAll, OnClose;

  // The search options a replace option set maps to.
  static TQorFMXFindDialogOptions SearchOptions(TQorFMXReplaceDialogOptions AOptions);
  int Execute();

 private:
  QPointer<TQorFMXMemo> FMemo;
};
