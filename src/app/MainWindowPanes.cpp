// The main window's panes: arrangement, split, close, focus, header labels and new
// buffers; see MainWindow.h. Which panes show is decided by TPaneLayout; the
// widgets mirror it.
#include "app/MainWindow.h"

#include "app/CompletionGlue.h"
#include "app/MemoFrame.h"
#include "app/TagImage.h"
#include "app/UntitledNames.h"
#include "app/UserDialogs.h"
#include "app/WorkFiles.h"
#include "editor/CustomStyler.h"
#include "editor/QorFMXMemo.h"

#include <QFileInfo>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>

#include <exception>

namespace iw {

// The three panes in tag order 1, 2, 3, visible or not; the size list handed to the splitter in
// ReArrangeMemoFrames is built in this same order.
QList<TMemoFrame*> TfrmMain::Frames() const { return {MemoFrame1, MemoFrame2, MemoFrame3}; }

// Tags outside 1 to 3 give nullptr, which callers treat as no pane.
TMemoFrame* TfrmMain::GetMemoFrameByTag(int ATag) const {
  switch (ATag) {
    case 1:
      return MemoFrame1;
    case 2:
      return MemoFrame2;
    case 3:
      return MemoFrame3;
    default:
      return nullptr;
  }
}

int TfrmMain::MemoFrameVisibleCount() const { return FPaneLayout.VisibleCount(); }

// The pane a control belongs to: the control's own pane tag, else the pane it sits in.
TMemoFrame* TfrmMain::FrameOf(QObject* AControl) const {
  // Walks up the parent chain to the nearest TMemoFrame; a TMemoFrame that is not one of the three
  // panes stops the walk with nullptr instead of searching further up.
  for (QObject* object = AControl; object; object = object->parent()) {
    if (auto* frame = qobject_cast<TMemoFrame*>(object)) return Frames().contains(frame) ? frame : nullptr;
  }
  return nullptr;
}

// The widgets only follow FPaneLayout, which holds which panes show; call this after each change
// to the layout.
void TfrmMain::SyncPaneVisibility() {
  for (TMemoFrame* frame : Frames()) frame->setVisible(FPaneLayout.PaneVisible(frame->Tag()));
}

void TfrmMain::ReArrangeMemoFrames() {
  const int count = MemoFrameVisibleCount();
  // With no pane visible the splitter keeps its sizes.
  if (count == 0) return;
  // Visible panes get the width FPaneLayout derives from the splitter's width and hidden ones get
  // 0, so the space is shared among the visible panes only.
  const int width = static_cast<int>(FPaneLayout.PaneWidth(Layout2->width()));
  QList<int> sizes;
  for (TMemoFrame* frame : Frames()) sizes << (FPaneLayout.PaneVisible(frame->Tag()) ? width : 0);
  Layout2->setSizes(sizes);
  for (TMemoFrame* frame : Frames()) frame->btnSplitEditor->setVisible(FPaneLayout.SplitButtonsVisible());
}

// FrameForSplit may change which panes show, so the widgets are synced before the target pane is
// looked up and returned.
TMemoFrame* TfrmMain::GetFrameForSplit(int ASourcePane) {
  const int pane = FPaneLayout.FrameForSplit(ASourcePane);
  SyncPaneVisibility();
  return GetMemoFrameByTag(pane);
}

void TfrmMain::actSplitEditorExecute(QObject* ASender) {
  // A sender carrying a pane tag names the source pane; otherwise the selected pane is split.
  TMemoFrame* source = ASender ? GetMemoFrameByTag(TagOf(ASender)) : nullptr;
  if (!source) source = FSelectedFrame;
  if (!source) return;
  TMemoFrame* target = GetFrameForSplit(source->Tag());
  if (!target) return;
  LoadFrameFromFile(source->FPredFileName, target, 0, false);
  ReArrangeMemoFrames();
}

void TfrmMain::actClosePaneExecute(QObject* ATarget) {
  TMemoFrame* frame = ATarget ? GetMemoFrameByTag(TagOf(ATarget)) : nullptr;
  if (!frame) frame = FSelectedFrame;
  if (!frame) return;
  // When CheckSaveFrame returns false the pane stays open and untouched.
  if (!CheckSaveFrame(frame)) return;
  const TParsePause parsePause(FCompletion ? FCompletion->ParseTimer : nullptr);  // runs again however this ends
  // Before the pane is cleared, its text is moved into the working files' memo stream.
  if (ShowsText(frame)) {
    try {
      FWorkFiles->MoveToMemoStream(frame);
    } catch (const std::exception& e) {
      // The text stays in the pane: closing it now would lose it.
      FDialogs->ShowMessage(QString::fromUtf8(e.what()));
      return;
    }
  }
  // An unchanged one-line new buffer (told by IsUntitledName, not by a substring
  // test) leaves the working files.
  if (!frame->FMemoChanged && frame->QorFMXMemo1->Lines().Count() <= 1 && IsUntitledName(frame->FPredFileName)) {
    FWorkFiles->DeleteFromWorkList(frame->FPredFileName, frame->Tag());
  }
  // Close returns the tag of the pane to focus next; a tag outside 1 to 3 leaves focus as it is,
  // because GetMemoFrameByTag then gives nullptr.
  const int next = FPaneLayout.Close(frame->Tag());
  SyncPaneVisibility();
  // The pane is emptied for reuse: go-to panel hidden, text and undo history cleared, both change
  // flags reset and FPredFileName left empty.
  frame->pnlGoTo->hide();
  frame->QorFMXMemo1->Clear();
  frame->QorFMXMemo1->ClearUndoRedo();
  frame->QorFMXMemo1->SetModified(false);
  frame->FMemoChanged = false;
  frame->FPredFileName.clear();
  ReArrangeMemoFrames();
  if (TMemoFrame* focus = GetMemoFrameByTag(next)) {
    SetMemoFocus(focus);
    ShowFileName(focus->FPredFileName);
  }
}

// FPaneLayout is told of every focus, but FSelectedFrame, FSelectedMemo and the status labels
// change only when the focused pane is a different one.
void TfrmMain::SetMemoFocus(TMemoFrame* AFrame) {
  if (!AFrame) return;
  // slot: the file-change check of the pane (it may ask to reload).
  FPaneLayout.SetFocused(AFrame->Tag());
  if (AFrame == FSelectedFrame) return;
  FSelectedFrame = AFrame;
  FSelectedMemo = AFrame->QorFMXMemo1;
  lbEncoding->setText(AFrame->FEncoding);
  lbCRLF->setText(AFrame->FCRLF);
  const TQorFMXMemoCustomStyler* styler = FSelectedMemo->SyntaxStyles();
  lbStyleSetting->setText(styler ? styler->Description() : QStringLiteral("Plain Text"));
  // The completion's source path follows the focused pane only when that pane's styler describes
  // itself as "Pascal".
  if (FCompletion && lbStyleSetting->text() == QStringLiteral("Pascal")) {
    FCompletion->SetSourcePath(AFrame->lbFilePath->text());
  }
}

// Every pane's name label loses its bold; only the selected pane's labels are refilled and made
// bold. The path ends in "/" and is empty for a name that does not exist on disk.
void TfrmMain::ShowFileName(const QString& AFileName) {
  if (!FSelectedFrame) return;
  for (TMemoFrame* frame : Frames()) {
    QFont font = frame->lbFileName->font();
    font.setBold(false);
    frame->lbFileName->setFont(font);
  }
  const QFileInfo info(AFileName);
  QLabel* name = FSelectedFrame->lbFileName;
  name->setText(info.fileName());
  FSelectedFrame->lbFilePath->setText(info.exists() ? info.absolutePath() + QLatin1Char('/') : QString());
  QFont font = name->font();
  font.setBold(true);
  name->setFont(font);
}

// A mouse-up also refreshes the pane header; the key-up handler below does not.
void TfrmMain::MemoMouseUp(TMemoFrame* AFrame) {
  SetMemoFocus(AFrame);
  ShowFileName(AFrame->FPredFileName);
  ShowCaretPos();
}

void TfrmMain::MemoKeyUp(TMemoFrame* AFrame) {
  SetMemoFocus(AFrame);
  ShowCaretPos();
}

}  // namespace iw
