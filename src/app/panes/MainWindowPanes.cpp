// The main window's panes: arrangement, split, close, focus, header labels and new
// buffers; see MainWindow.h. Which panes show is decided by TPaneLayout; the
// widgets mirror it.
#include "app/window/MainWindow.h"

#include "app/completion/CompletionGlue.h"
#include "app/panes/MemoFrame.h"
#include "app/panes/PaneMirror.h"
#include "app/settings/OptionsFrame.h"
#include "app/common/TagImage.h"
#include "app/documents/UntitledNames.h"
#include "app/common/UserDialogs.h"
#include "app/documents/WorkFiles.h"
#include "editor/CustomStyler.h"
#include "editor/QorFMXMemo.h"
#include "platform/QtPaths.h"

#include <QFileInfo>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <exception>
#include <functional>
#include <initializer_list>
#include <utility>

namespace iw {

QList<TMemoFrame*> TfrmMain::Frames() const { return {MemoFrame1, MemoFrame2, MemoFrame3}; }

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
  for (QObject* object = AControl; object; object = object->parent()) {
    if (auto* frame = qobject_cast<TMemoFrame*>(object)) return Frames().contains(frame) ? frame : nullptr;
  }
  return nullptr;
}

void TfrmMain::SyncPaneVisibility() {
  for (TMemoFrame* frame : Frames()) frame->setVisible(FPaneLayout.PaneVisible(frame->Tag()));
}

void TfrmMain::ReArrangeMemoFrames() {
  const int count = MemoFrameVisibleCount();
  if (count == 0) return;
  const int width = static_cast<int>(FPaneLayout.PaneWidth(Layout2->width()));
  QList<int> sizes;
  for (TMemoFrame* frame : Frames()) sizes << (FPaneLayout.PaneVisible(frame->Tag()) ? width : 0);
  Layout2->setSizes(sizes);
  for (TMemoFrame* frame : Frames()) frame->btnSplitEditor->setVisible(FPaneLayout.SplitButtonsVisible());
}

TMemoFrame* TfrmMain::GetFrameForSplit(int ASourcePane) {
  const int pane = FPaneLayout.FrameForSplit(ASourcePane);
  SyncPaneVisibility();
  return GetMemoFrameByTag(pane);
}

TMemoFrame* TfrmMain::GetFrameBeside(int ASourcePane) {
  const int pane = FPaneLayout.FrameBeside(ASourcePane);
  SyncPaneVisibility();
  return GetMemoFrameByTag(pane);
}

void TfrmMain::actSplitEditorExecute(QObject* ASender) {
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
  // Another pane showing the document keeps its text: nothing to ask or park.
  const bool shownElsewhere = ShowsText(frame) && !PanesShowing(frame->FPredFileName, frame).isEmpty();
  if (!shownElsewhere && !CheckSaveFrame(frame)) return;
  const TParsePause parsePause(FCompletion ? FCompletion->ParseTimer : nullptr);  // runs again however this ends
  const TMirrorPause pause(FMirrorPause);  // emptying this pane is no edit of the document
  if (ShowsText(frame) && !shownElsewhere) {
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
  if (!shownElsewhere && !frame->FMemoChanged && frame->QorFMXMemo1->Lines().Count() <= 1 &&
      IsUntitledName(frame->FPredFileName)) {
    FWorkFiles->DeleteFromWorkList(frame->FPredFileName, frame->Tag());
  }
  const int next = FPaneLayout.Close(frame->Tag());
  SyncPaneVisibility();
  frame->ReleaseViews();
  frame->pnlGoTo->hide();
  frame->QorFMXMemo1->Clear();
  frame->QorFMXMemo1->ClearUndoRedo();
  frame->QorFMXMemo1->SetModified(false);
  frame->FMemoChanged = false;
  const QString oldName = frame->FPredFileName;
  frame->FPredFileName.clear();
  MoveWatch(frame, oldName);
  ReArrangeMemoFrames();
  if (TMemoFrame* focus = GetMemoFrameByTag(next)) {
    SetMemoFocus(focus);
    ShowFileName(focus->FPredFileName);
  }
  ShowPaneStatus(FSelectedFrame);  // with no pane left, the closed one: nothing to tell
}

void TfrmMain::SetMemoFocus(TMemoFrame* AFrame) {
  if (!AFrame) return;
  // A pane whose file changed on disk asks first whether to reload it.
  if (FReloadPrompt) FReloadPrompt->CheckFileChanged(AFrame);
  FPaneLayout.SetFocused(AFrame->Tag());
  if (AFrame == FSelectedFrame) {
    GiveKeysToPane(AFrame);
    UpdateActions();  // the reload question may have changed the document
    return;
  }
  FSelectedFrame = AFrame;
  FSelectedMemo = AFrame->QorFMXMemo1;
  ShowPaneStatus(AFrame);
  if (FCompletion && lbStyleSetting->text() == QStringLiteral("Pascal")) {
    FCompletion->SetSourcePath(AFrame->lbFilePath->text());
  }
}

// The keys go where the focused pane shows its document, so that the pane shown
// focused and the one typed into are one. They stay where they are when they are in
// that pane already (its view, find bar or go-to list) or in a place of their own
// outside the panes (the side bar, the plugin panel, the options and about
// overlays); from anywhere else (another pane, a button, a view that hid with
// them, nowhere) they move.
void TfrmMain::GiveKeysToPane(TMemoFrame* AFrame) {
  if (!AFrame || !FPaneLayout.PaneVisible(AFrame->Tag())) return;
  QWidget* keys = focusWidget();
  if (AFrame->TakesKeys(keys)) return;
  if (keys && keys->isVisible()) {
    for (const QWidget* place :
         std::initializer_list<const QWidget*>{TabControl1, PluginsPanel, FrameOptions, rectAbout}) {
      if (place && place->isAncestorOf(keys)) return;
    }
  }
  AFrame->ShownView()->setFocus(Qt::OtherFocusReason);
}

// Every field of the status bar speaks of the focused pane's document as the pane
// shows it: an image, archive or hex view has no caret and no language (its hidden
// editor may still hold the styler of the text it showed before), a closed pane
// shows nothing, and the parse result stays only with the Pascal text it is of. The
// keys and the commands go with it.
void TfrmMain::ShowPaneStatus(TMemoFrame* AFrame) {
  if (!AFrame || AFrame != FSelectedFrame) return;
  GiveKeysToPane(AFrame);
  ShowCaretPos();
  const bool shown = FPaneLayout.PaneVisible(AFrame->Tag());
  lbEncoding->setText(shown ? AFrame->FEncoding : QString());
  lbCRLF->setText(shown ? AFrame->FCRLF : QString());
  const TQorFMXMemoCustomStyler* styler = shown && ShowsText(AFrame) ? AFrame->QorFMXMemo1->SyntaxStyles() : nullptr;
  lbStyleSetting->setText(styler ? styler->Description() : QStringLiteral("Plain Text"));
  if (FCompletion) FCompletion->ShowParseStatusOf(shown ? AFrame : nullptr);
  UpdateActions();
}

void TfrmMain::ShowFileName(const QString& AFileName) {
  if (!FSelectedFrame) return;
  // Only the weight is set: the size stays the pane area's, which the zoom scales.
  const auto setBold = [](QLabel* ALabel, bool ABold) {
    QFont weight;
    weight.setBold(ABold);
    ALabel->setFont(weight);
  };
  for (TMemoFrame* frame : Frames()) setBold(frame->lbFileName, false);
  const QFileInfo info(AFileName);
  QLabel* name = FSelectedFrame->lbFileName;
  name->setText(info.fileName());
  // A new buffer has no folder yet; a file deleted outside keeps its own, where
  // Save writes it back.
  const bool hasFolder = !AFileName.isEmpty() && (info.exists() || !IsUntitledName(AFileName));
  FSelectedFrame->lbFilePath->setText(hasFolder ? info.absolutePath() + QLatin1Char('/') : QString());
  setBold(name, true);
}

// ---- one text per file ------------------------------------------------------------------

QList<TMemoFrame*> TfrmMain::PanesShowing(const QString& AFileName, const TMemoFrame* AExcept) const {
  QList<TMemoFrame*> result;
  if (AFileName.isEmpty()) return result;
  for (TMemoFrame* frame : Frames()) {
    if (frame == AExcept || !FPaneLayout.PaneVisible(frame->Tag()) || !ShowsText(frame)) continue;
    if (SameFileName(frame->FPredFileName, AFileName)) result << frame;
  }
  return result;
}

void TfrmMain::MemoTextChanged(TMemoFrame* AFrame) {
  if (FMirrorPause > 0 || !ShowsText(AFrame) || !FPaneLayout.PaneVisible(AFrame->Tag())) return;
  MirrorPaneText(AFrame);
}

// Every other pane showing AFrame's document takes its lines; then all of them
// start tracking changes afresh from this common text.
void TfrmMain::MirrorPaneText(TMemoFrame* AFrame) {
  const QList<TMemoFrame*> others = PanesShowing(AFrame->FPredFileName, AFrame);
  if (others.isEmpty()) return;
  for (TMemoFrame* other : others) CopyPaneText(AFrame, other);
  const quint64 mark = NewSyncMark();
  AFrame->QorFMXMemo1->Lines().MarkSynced(mark);
  for (TMemoFrame* other : others) other->QorFMXMemo1->Lines().MarkSynced(mark);
}

// The lines are copied as they are (no re-encoding, no trimming), so the two panes
// hold the same characters.
void TfrmMain::CopyPaneText(TMemoFrame* ASource, TMemoFrame* ATarget) {
  const TMirrorPause pause(FMirrorPause);
  TQorFMXMemo* from = ASource->QorFMXMemo1;
  TQorFMXMemo* to = ATarget->QorFMXMemo1;
  const int line = to->CurY();
  const int column = to->CurX();
  const int top = to->TopLine();
  // The user moved no caret: the target's caret handlers (code completion's) stay quiet.
  struct TQuietCaret {
    TQorFMXMemo* Memo;
    std::function<void(TMemoCore*)> Saved = std::exchange(Memo->OnCursorChange, nullptr);
    ~TQuietCaret() { Memo->OnCursorChange = std::move(Saved); }
  } quiet{to};
  {
    const TMemoUpdateBlock block(*to);
    TFMXMemoStrings& lines = to->Lines();
    lines.BeginUpdate();
    CopyChangedLines(from->Lines(), lines, FMirrorCost);
    lines.SetEncoding(from->Lines().Encoding());
    lines.EndUpdate();
    to->ShareUndoFrom(*from);  // one text, one history
    to->ClearSelection();
    if (lines.Count() > 0) {
      // Within the line: a caret past its end would pad the line with blanks.
      const int y = std::clamp(line, 0, lines.Count() - 1);
      to->SetCursor(std::clamp(column, 0, lines.LineLength(y)), y);
      to->SetTopLine(std::clamp(top, 0, lines.Count() - 1));
    }
  }
  const bool changed = ASource->FMemoChanged || from->Modified();
  to->SetModified(changed);
  ATarget->FMemoChanged = changed;
}

void TfrmMain::SetDocumentChanged(TMemoFrame* AFrame, bool AValue) {
  QList<TMemoFrame*> frames = PanesShowing(AFrame->FPredFileName, AFrame);
  frames << AFrame;
  for (TMemoFrame* frame : frames) {
    frame->QorFMXMemo1->SetModified(AValue);
    frame->FMemoChanged = AValue;
  }
  UpdateActions();
}

// ---- caret and focus ---------------------------------------------------------------------

void TfrmMain::MemoMouseUp(TMemoFrame* AFrame) {
  SetMemoFocus(AFrame);
  ShowFileName(AFrame->FPredFileName);
  ShowCaretPos();
}

void TfrmMain::MemoKeyUp(TMemoFrame* AFrame) {
  SetMemoFocus(AFrame);
  ShowCaretPos();
}

// Most caret moves come with no key or click of their own: a find or replace, a
// go-to, a bookmark, undo and redo, a search result, a paste, a completion
// inserted. The editor tells of a move (once per command), but not of the caret
// an edit carries along (typing, redo, a paste): the label follows both. The
// commands follow every change at once, after the handlers AMemo had (the other
// panes of the document take an edit first): Save, Undo, Cut and Copy are ready
// the moment there is something to save, undo or copy.
void TfrmMain::FollowEditor(TQorFMXMemo* AMemo) {
  const auto follow = [this](std::function<void(TMemoCore*)> ANext, bool ACaret) {
    return [this, next = std::move(ANext), ACaret](TMemoCore* ASender) {
      if (ACaret && ASender == FSelectedMemo) ShowCaretPos();
      if (next) next(ASender);
      UpdateActions();
    };
  };
  AMemo->OnCursorChange = follow(std::move(AMemo->OnCursorChange), true);
  AMemo->OnTextChange = follow(std::move(AMemo->OnTextChange), true);
  AMemo->OnSelectionChange = follow(std::move(AMemo->OnSelectionChange), false);
  AMemo->OnUndoChange = [this, next = std::move(AMemo->OnUndoChange)](TMemoCore* ASender, bool ACanUndo,
                                                                      bool ACanRedo) {
    if (next) next(ASender, ACanUndo, ACanRedo);
    UpdateActions();
  };
}

}  // namespace iw
