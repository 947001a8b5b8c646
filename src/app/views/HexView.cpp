// The hex view of a pane; see HexView.h.
#include "app/views/HexView.h"

#include "app/common/Application.h"
#include "app/documents/FileTypeHelper.h"
#include "app/views/HexViewer.h"
#include "app/panes/MemoFrame.h"
#include "app/panes/PaneViewHost.h"
#include "app/common/StatusProgress.h"
#include "app/common/UserDialogs.h"
#include "app/documents/WorkFiles.h"
#include "editor/QorFMXMemo.h"
#include "platform/QtPaths.h"

#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QScrollArea>
#include <QTreeWidget>

#include <exception>

namespace iw {

namespace {

bool ShowsName(const TMemoFrame* AFrame, const QString& AFileName) {
  return SameFileName(AFrame->FPredFileName, AFileName) && !AFrame->QorFMXMemo1->isHidden() &&
         !AFrame->FShowsText;
}

// The editor's state once it holds a dump, a parked one or a new one.
void FinishHexLoad(const QString& AFileName, TMemoFrame* AFrame, TPaneViewHost& AHost) {
  TQorFMXMemo* memo = AFrame->QorFMXMemo1;
  memo->SetSyntaxStyles(nullptr);
  memo->SetReadOnly(true);
  memo->ClearUndoRedo();
  memo->SetModified(false);
  memo->SetCursor(0, 0);
  AFrame->FMemoChanged = false;
  AFrame->FFileChanged = false;
  AHost.ShowLanguageLabel(QStringLiteral("Plain Text"));
  AFrame->FPredFileName = AFileName;
  AHost.ShowFileName(AFileName);
}

void RestoreParkedDump(const QString& AFileName, TMemoFrame* AFrame, TWorkItem& AItem, TPaneViewHost& AHost) {
  if (!AHost.ParkPaneDocument(AFrame)) return;
  ShowHexView(AFrame);
  TQorFMXMemo* memo = AFrame->QorFMXMemo1;
  memo->BlockUpdate();
  AItem.Restore(memo->Lines());
  memo->EndBlockUpdate();
  FinishHexLoad(AFileName, AFrame, AHost);
}


}  // namespace

QString HexViewSizeQuestion(int64_t ASize) {
  return QStringLiteral(
             "File size is over 20 MB. (%1MB)\r\nOpening the file takes a few seconds and depends file "
             "size.\r\n"
             "Continue opening?")
      .arg(QLocale().toString(static_cast<qlonglong>(ASize / 1048576)));
}

void ShowHexView(TMemoFrame* AFrame) {
  AFrame->ImageScrollBox->hide();
  AFrame->ImageViewer1->setPixmap(QPixmap());
  AFrame->treeZipView->hide();
  AFrame->QorFMXMemo1->show();
  AFrame->FShowsText = false;
}

void OpenBinaryFile(const QString& AFileName, TMemoFrame* AFrame, TPaneViewHost& AHost) {
  const TAddToWorkFilesReset resetFlag(AHost);
  THexViewer& builder = AHost.HexViewer();
  if (builder.IsBusy() || !AFrame) return;
  const bool addToWorkFiles = AHost.AddToWorkFilesFlag();
  TWorkFilesTree* workFiles = AHost.WorkFiles();
  if (ShowsName(AFrame, AFileName)) {
    if (addToWorkFiles && workFiles) workFiles->AddToWorkList(AFileName, ftBinary, AFrame->Tag());
    return;
  }
  AHost.SetMemoFocus(AFrame);
  if (TWorkItem* item = workFiles ? workFiles->WorkItemByFileName(AFileName) : nullptr;
      item && item->Parked()) {
    RestoreParkedDump(AFileName, AFrame, *item, AHost);
    return;
  }

  const int64_t size = THexViewer::GetMapFileSize(AFileName);
  if (const QString tooLarge = builder.DumpSizeError(size); !tooLarge.isEmpty()) {
    AHost.Dialogs().ShowMessage(tooLarge + "\r\n" + AFileName);
    return;
  }
  if (size > HexViewAskSize && AHost.Dialogs().AskYesNo(HexViewSizeQuestion(size)) != TDialogAnswer::Yes)
    return;

  builder.SetFileName(AFileName);
  TStatusProgress& progress = AHost.StatusProgress();
  progress.BeginLoad(QStringLiteral("Loading hex data..."));
  bool composed = false;
  try {
    composed = builder.ComposeHexData();
  } catch (...) {
    builder.LinesList().clear();
    progress.EndLoad();
    AHost.Dialogs().ShowMessage(CurrentErrorText(""));
    return;
  }
  progress.EndLoad();
  if (!composed) return;  // the builder has said why, when there was a reason

  if (!AHost.ParkPaneDocument(AFrame)) {
    builder.LinesList().clear();
    return;
  }
  TQorFMXMemo* memo = AFrame->QorFMXMemo1;
  ShowHexView(AFrame);
  memo->BlockUpdate();
  try {
    // The lines' text is shared, not copied; emptying the list leaves the editor
    // the only holder, so the dump is in memory once.
    memo->Lines().Assign(builder.LinesList());
  } catch (...) {
    builder.LinesList().clear();
    memo->Lines().Clear();
    memo->EndBlockUpdate();
    AHost.Dialogs().ShowMessage(CurrentErrorText(""));
    return;
  }
  builder.LinesList().clear();
  memo->EndBlockUpdate();
  FinishHexLoad(AFileName, AFrame, AHost);
  AHost.AddToHistoryList(AFileName);
  if (addToWorkFiles && workFiles) workFiles->AddToWorkList(AFileName, ftBinary, AFrame->Tag());
  memo->viewport()->update();
}

}  // namespace iw
