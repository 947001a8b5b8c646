// The reload question and the reload; see ReloadPrompt.h.
#include "app/documents/ReloadPrompt.h"

#include "app/common/Application.h"
#include "app/common/UserDialogs.h"
#include "app/panes/MemoFrame.h"
#include "editor/QorFMXMemo.h"
#include "platform/QtPaths.h"
#include "platform/QtRegularFile.h"

#include <QFileInfo>
#include <QPointer>

#include <stdexcept>
#include <vector>

namespace iw {
namespace {

// Blanks and control characters off both ends.
QString TrimName(const QString& AName) {
  qsizetype first = 0;
  qsizetype last = AName.size();
  while (first < last && AName[first].unicode() <= u' ') ++first;
  while (last > first && AName[last - 1].unicode() <= u' ') --last;
  return AName.mid(first, last - first);
}

bool HasUnsavedText(const TMemoFrame* AFrame) {
  return AFrame->FMemoChanged || AFrame->QorFMXMemo1->Modified();
}

}  // namespace

void TReloadPrompt::SetFileChanged(const QString& AFileName) {
  const QString name = TrimName(AFileName);
  // The file is as the documents last read or wrote it: the report is of the
  // program's own save (or of no change at all). The watch drops the report of a
  // save only within a tick or two of it, which a loaded machine may outlast; the
  // file itself tells for good.
  const std::optional<TDiskStamp> known = FHost.KnownDiskStamp(name);
  if (known && known->Exists && *known == TDiskStamp::Of(name)) return;
  for (int tag = 1; tag <= 3; ++tag) {
    TMemoFrame* frame = FHost.GetMemoFrameByTag(tag);
    if (frame && TrimName(frame->FPredFileName) == name) frame->FFileChanged = true;
  }
  FHost.WorkFilesSetFileChanges(name, true);
}

void TReloadPrompt::CheckFileChanged(TMemoFrame* AFrame) {
  if (!AFrame || !AFrame->FFileChanged || FAsking) return;
  FAsking = true;
  try {
    // A link whose target went counts as deleted too.
    if (QFileInfo::exists(AFrame->FPredFileName)) {
      AskChanged(AFrame);
    } else {
      AskDeleted(AFrame);
    }
  } catch (...) {
    FAsking = false;
    throw;
  }
  FAsking = false;
}

void TReloadPrompt::AskChanged(TMemoFrame* AFrame) {
  const QPointer<TMemoFrame> frame(AFrame);
  const QString name = AFrame->FPredFileName;
  TDialogAnswer answer =
      FDialogs.AskYesNo(QStringLiteral("Module \"%1\" time/date changed. Reload?").arg(name));
  if (answer == TDialogAnswer::Yes && frame && HasUnsavedText(frame)) {
    answer = FDialogs.AskYesNoDefaultNo(
        QStringLiteral("Module \"%1\" has unsaved changes. Reload and lose them?").arg(name));
  }
  if (!frame || frame->FPredFileName != name) return;  // the pane moved on meanwhile
  if (answer == TDialogAnswer::Yes) {
    actReloadFrameExecute(frame);
  } else if (answer == TDialogAnswer::No) {
    ForgetChange(frame);
  }
}

// Yes keeps the text as a document whose file is to be written again: changed,
// and known to be gone, so that Save writes it without asking once more. No only
// forgets the report; a save then asks first.
void TReloadPrompt::AskDeleted(TMemoFrame* AFrame) {
  const QPointer<TMemoFrame> frame(AFrame);
  const QString name = AFrame->FPredFileName;
  if (!AFrame->FShowsText) {  // a dump, an image or an archive has no text to keep
    FDialogs.ShowMessage(QStringLiteral("Module \"%1\" was deleted.").arg(name));
    if (frame && frame->FPredFileName == name) ForgetChange(frame);
    return;
  }
  const TDialogAnswer answer =
      FDialogs.AskYesNo(QStringLiteral("Module \"%1\" was deleted. Keep its text?").arg(name));
  if (!frame || frame->FPredFileName != name) return;
  if (answer == TDialogAnswer::Yes) {
    ForgetChange(frame);
    frame->FMemoChanged = true;
    FHost.SetDiskStamp(name, TDiskStamp{});
  } else if (answer == TDialogAnswer::No) {
    ForgetChange(frame);
  }
}

// Answered for the file: no other pane showing it asks again.
void TReloadPrompt::ForgetChange(TMemoFrame* AFrame) {
  const QString name = TrimName(AFrame->FPredFileName);
  AFrame->FFileChanged = false;
  for (int tag = 1; tag <= 3; ++tag) {
    TMemoFrame* frame = FHost.GetMemoFrameByTag(tag);
    if (frame && TrimName(frame->FPredFileName) == name) frame->FFileChanged = false;
  }
  FHost.WorkFilesSetFileChanges(AFrame->FPredFileName, false);
}

void TReloadPrompt::MarkChanged(TMemoFrame* AFrame, const QString& AFileName) {
  AFrame->FFileChanged = true;
  FHost.WorkFilesSetFileChanges(AFileName, true);
}

// Every pane showing the document reloads, the one asked about last: it keeps the
// focus, and the others never hold a text of their own meanwhile.
void TReloadPrompt::actReloadFrameExecute(QObject* ASender) {
  auto* frame = qobject_cast<TMemoFrame*>(ASender);
  if (!frame) return;
  const QString name = frame->FPredFileName;
  if (name.isEmpty()) return;
  // A file that has gone cannot be reloaded; the pane's text is all that is left,
  // and the next question says the file was deleted.
  if (!QFileInfo::exists(name)) {
    MarkChanged(frame, name);
    return;
  }
  ForgetChange(frame);
  // A pipe or device put in its place is not read, and the user hears why.
  if (!QFileInfo(name).isFile()) {
    FDialogs.ShowMessage(
        QStringLiteral("Error: Open file: Cannot open file \"%1\": %2").arg(name, RegularFileProblem(name)));
    return;
  }
  struct TView {
    QPointer<TMemoFrame> Frame;
    bool MemoChanged = false;
    bool Modified = false;
    int Line = 0;
    bool ReadOnly = false;
    bool ShowedText = false;
    TQorFMXMemoCustomStyler* Styler = nullptr;  // the language it showed its text in
  };
  std::vector<TView> views;
  for (int tag = 1; tag <= 3; ++tag) {
    TMemoFrame* other = FHost.GetMemoFrameByTag(tag);
    if (other && other != frame && SameFileName(other->FPredFileName, name)) views.push_back(TView{other});
  }
  views.push_back(TView{frame});
  for (TView& view : views) {
    TQorFMXMemo* memo = view.Frame->QorFMXMemo1;
    view.MemoChanged = view.Frame->FMemoChanged;
    view.Modified = memo->Modified();
    view.Line = memo->CurY();
    // The document's own read-only state; a dump's editor is read-only by itself,
    // and passing that on would make the file a read-only document for good.
    view.ReadOnly = view.Frame->FShowsText && memo->ReadOnly();
    view.ShowedText = view.Frame->FShowsText;
    view.Styler = memo->SyntaxStyles();
  }
  // Taken before the file is read: a change after it is asked about at the next save.
  const std::optional<TDiskStamp> known = FHost.KnownDiskStamp(name);
  const TDiskStamp read = TDiskStamp::Of(name);
  try {
    FHost.WorkFilesReloadStream(name);
  } catch (...) {
    FDialogs.ShowMessage(CurrentErrorText("Error: Open file: "));
    MarkChanged(frame, name);
    return;
  }
  try {
    for (TView& view : views) {
      view.Frame->FPredFileName.clear();  // so the loader does not take the file for the one shown
      // The text is to be replaced (asked before when it had changes): the loader must
      // not offer to save it over the file.
      view.Frame->FMemoChanged = false;
      view.Frame->QorFMXMemo1->SetModified(false);
    }
    for (TView& view : views) {
      if (!view.Frame) continue;
      FHost.LoadFrameFromFile(name, view.Frame, view.Line, view.ReadOnly);
      if (view.Frame->FPredFileName != name) throw std::runtime_error("not reloaded");
      // The loader takes the language of the file's extension: the pane's stays.
      if (view.ShowedText && view.Frame->FShowsText) FHost.SetPaneStyler(view.Frame, view.Styler);
    }
  } catch (...) {
    // The panes keep their document, their changes and the question; the loader has
    // said what went wrong. The documents still hold the text of the file as it was.
    for (TView& view : views) {
      if (!view.Frame || !view.Frame->FPredFileName.isEmpty()) continue;
      view.Frame->FPredFileName = name;
      view.Frame->FMemoChanged = view.MemoChanged;
      view.Frame->QorFMXMemo1->SetModified(view.Modified);
    }
    FHost.SetDiskStamp(name, known);
    if (views.back().Frame) MarkChanged(views.back().Frame, name);
    return;
  }
  FHost.SetDiskStamp(name, read);
  FHost.OpenPairedFile(name);
}

}  // namespace iw
