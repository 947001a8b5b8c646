// One editor pane: a header with the file name and the pane buttons, three views
// over one client area (editor, image viewer, archive tree), the find bar at the
// bottom and the go-to panel over the views.
//
// The pane keeps the per-document flags and texts the main window reads and writes,
// writes its text to disk, and hands go-to keys and file drops to the window
// through the On... hooks; it does not react to caret moves.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QToolButton;
class QTreeView;
class TQorFMXMemo;

namespace iw {

class THexPane;
class TTagImage;

// True when an item of the go-to list passes the filter typed in the edit: the
// filter, trimmed and lower-cased in the user's locale, is empty or a part of the
// item's text lower-cased the same way.
bool GoToFilterMatches(const QString& AFilter, const QString& AItemText);

class TMemoFrame : public QWidget {
  Q_OBJECT

 public:
  // Go-to panel kinds.
  enum : uint8_t { gkFile = 1, gkLine = 2, gkCommand = 3, gkCode = 4 };

  // ATag is the pane number (1 to 3); the buttons, the editor and the archive tree
  // carry it too.
  TMemoFrame(QWidget* AParent, const QString& AName, int ATag);

  int Tag() const { return FTag; }

  // Writes the editor's lines to AFileName (FPredFileName when empty). OnAfterSave
  // fires before the write, so the window can pause the file watch; a write error
  // (EFileError, EEncodingError) reaches the caller with FFileChanged unchanged.
  void SaveMemoLines(const QString& AFileName);
  void DoAfterSave();
  const QString& SaveFileName() const { return FSaveFileName; }

  // The pane shows nothing more (it is closed, or the window is): what its views
  // run ends and what they hold goes. A hex-view find stops at its next block and
  // reports nothing, the hex view's file is closed, an archive's tree goes with its
  // model (a listing still running is left to end by itself, touching nothing of
  // the pane), an image's picture goes. The editor is left to its owner.
  void ReleaseViews();

  // The view that shows the pane's document: the hex view, the archive tree or the
  // image's scroll box when one of them shows, else the editor.
  QWidget* ShownView() const;
  // Whether AWidget is where the pane's keys may go: its shown view, its find bar or
  // its go-to panel, as shown now.
  bool TakesKeys(const QWidget* AWidget) const;

  // Stores the kind and lays out the go-to panel: the line kind shows only the hint
  // and the filter edit at the top; the others cover the views.
  void SetGotoKind(uint8_t AKind);
  uint8_t GotoKind() const { return FGotoKind; }
  // Applies the filter edit's text to the go-to list's items and highlights the
  // row Enter takes: the first one shown (in the file list, the first whose name
  // is the filter itself), none when none shows.
  void ApplyGoToFilter();
  void HighlightDefaultGoToRow();

  // Children, named as the controls they stand for. The image viewer sits in a
  // scroll box of its own, which shows and hides with the image view.
  QScrollArea* ImageScrollBox;
  QLabel* ImageViewer1;
  QWidget* pnlMemoFind;
  QLineEdit* edFindText;
  QLabel* lbFindText;
  QPushButton* btnFindText;
  QPushButton* btnCloseFindBar;
  QWidget* pnlMemoStatus;
  QLabel* lbFileName;
  QLabel* lbFilePath;
  QToolButton* btnCloseFrame;
  TTagImage* Image1;
  QToolButton* btnSplitEditor;
  TTagImage* Image2;
  TQorFMXMemo* QorFMXMemo1;
  QWidget* pnlGoTo;
  QLabel* lbGoToHint;
  QLineEdit* edGoToFilter;
  QListWidget* ListView1;
  QTreeView* treeZipView;
  THexPane* HexView1;  // the hex view

  // Per-document state, read and written by the main window and the working files.
  bool FMemoChanged = false;  // changed since loaded or saved
  bool FFileChanged = false;  // changed on disk since loaded
  QString FPredFileName;      // the document shown: a file or a new buffer's name
  QString FEncoding;          // status-bar texts
  QString FCRLF;
  // The editor shows a text document (a text file or a new buffer) that saves may
  // write; false for the image, archive and hex views.
  bool FShowsText = false;

  // Hooks into the main window.
  std::function<void(TMemoFrame* Sender)> OnAfterSave;
  // Enter in the filter edit or the list (the sender says which), a double click.
  std::function<void(QObject* Sender)> OnGoToExec;
  std::function<void()> OnGoToHide;
  std::function<void(int AKey)> OnGoToUpDown;
  // The first file of a drop onto the pane or its editor.
  std::function<void(TMemoFrame* Sender, const QString& AFileName)> OnDropFile;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;
  void dragEnterEvent(QDragEnterEvent* AEvent) override;
  void dragMoveEvent(QDragMoveEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;

 private:
  void BuildHeader();
  void BuildViews();
  void BuildFindBar();
  void BuildGoToPanel();
  void SetFormEditorDefaults();
  void LayoutGoToPanel();
  void FitGoToPanelToFont();
  bool GoToFilterKey(int AKey);
  bool GoToListKey(int AKey);
  bool DragEvent(QEvent* AEvent);

  int FTag;
  QString FSaveFileName;
  uint8_t FGotoKind = 0;
};

}  // namespace iw
