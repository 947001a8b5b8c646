// The reload question and the reload; see ReloadPrompt.h.
#include "app/ReloadPrompt.h"

#include "app/MemoFrame.h"
#include "app/UserDialogs.h"
#include "editor/QorFMXMemo.h"

#include <QFileInfo>
#include <QPointer>

#include <stdexcept>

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
  for (int tag = 1; tag <= 3; ++tag) {
    TMemoFrame* frame = FHost.GetMemoFrameByTag(tag);
    if (frame && TrimName(frame->FPredFileName) == name) frame->FFileChanged = true;
  }
  FHost.WorkFilesSetFileChanges(name, true);
}

void TReloadPrompt::CheckFileChanged(TMemoFrame* AFrame) {
  if (!AFrame || !AFrame->FFileChanged || FAsking) return;
  FAsking = true;
  const QPointer<TMemoFrame> frame(AFrame);
  const QString name = AFrame->FPredFileName;
  TDialogAnswer answer =
      FDialogs.AskYesNo(QStringLiteral("Module \"%1\" time/date changed. Reload?").arg(name));
  if (answer == TDialogAnswer::Yes && frame && HasUnsavedText(frame)) {
    answer = FDialogs.AskYesNo(
        QStringLiteral("Module \"%1\" has unsaved changes. Reload and lose them?").arg(name));
  }
  FAsking = false;
  if (!frame || frame->FPredFileName != name) return;  // the pane moved on meanwhile
  if (answer == TDialogAnswer::Yes) {
    actReloadFrameExecute(frame);
  } else if (answer == TDialogAnswer::No) {
    ForgetChange(frame);
  }
}

void TReloadPrompt::ForgetChange(TMemoFrame* AFrame) {
  AFrame->FFileChanged = false;
  FHost.WorkFilesSetFileChanges(AFrame->FPredFileName, false);
}

void TReloadPrompt::MarkChanged(TMemoFrame* AFrame, const QString& AFileName) {
  AFrame->FFileChanged = true;
  FHost.WorkFilesSetFileChanges(AFileName, true);
}

void TReloadPrompt::actReloadFrameExecute(QObject* ASender) {
  auto* frame = qobject_cast<TMemoFrame*>(ASender);
  if (!frame) return;
  const QString name = frame->FPredFileName;
  ForgetChange(frame);
  // A file that has gone cannot be reloaded; the pane's text is all that is left.
  if (name.isEmpty() || !QFileInfo(name).isFile()) return;
  TQorFMXMemo* memo = frame->QorFMXMemo1;
  const bool memoChanged = frame->FMemoChanged;
  const bool modified = memo->Modified();
  try {
    FHost.WorkFilesReloadStream(name);
    const int line = memo->CurY();
    const bool readOnly = memo->ReadOnly();
    frame->FPredFileName.clear();  // so the loader does not take the file for the one shown
    // The text is to be replaced (asked before when it had changes): the loader must
    // not offer to save it over the file.
    frame->FMemoChanged = false;
    memo->SetModified(false);
    FHost.LoadFrameFromFile(name, frame, line, readOnly);
    if (frame->FPredFileName != name) throw std::runtime_error("not reloaded");
    FHost.OpenPairedFile(name);
  } catch (...) {
    // The pane keeps its document, its changes and the question; the loader has said
    // what went wrong.
    if (frame->FPredFileName.isEmpty()) {
      frame->FPredFileName = name;
      frame->FMemoChanged = memoChanged;
      memo->SetModified(modified);
    }
    MarkChanged(frame, name);
  }
}

}  // namespace iw
