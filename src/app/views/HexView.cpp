// The hex view of a pane; see HexView.h.
#include "app/views/HexView.h"

#include "app/common/Application.h"
#include "app/documents/FileTypeHelper.h"
#include "app/views/HexPane.h"
#include "app/views/HexViewer.h"
#include "app/views/ZipView.h"
#include "app/panes/MemoFrame.h"
#include "app/panes/PaneViewHost.h"
#include "app/common/UserDialogs.h"
#include "app/documents/WorkFiles.h"
#include "editor/QorFMXMemo.h"
#include "platform/QtPaths.h"

#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QScrollArea>
#include <QTreeView>

#include <exception>

namespace iw {

namespace {

// True only when the frame's last opened name matches, its hex view is visible and it is not
// showing text, so the same file shown as text is still reopened as hex.
bool ShowsName(const TMemoFrame* AFrame, const QString& AFileName) {
  return SameFileName(AFrame->FPredFileName, AFileName) && !AFrame->HexView1->isHidden() &&
         !AFrame->FShowsText;
}

}  // namespace

// Integer division truncates to whole megabytes: 25,165,824 bytes prints as 24, and 20,971,521
// bytes prints as 20 even though the file is over the limit.
QString HexViewSizeQuestion(int64_t ASize) {
  return QStringLiteral(
             "File size is over 20 MB. (%1MB)\r\nOpening the file takes a few seconds and depends file "
             "size.\r\n"
             "Continue opening?")
      .arg(QLocale().toString(static_cast<qlonglong>(ASize / (1024 * 1024))));
}

// Clearing FShowsText here is what lets ShowsName recognise this pane on the next open of the same
// name.
void ShowHexView(TMemoFrame* AFrame) {
  AFrame->ImageScrollBox->hide();
  AFrame->ImageViewer1->setPixmap(QPixmap());
  HideZipTree(AFrame->treeZipView);
  AFrame->pnlMemoFind->hide();
  TQorFMXMemo* memo = AFrame->QorFMXMemo1;
  memo->hide();
  memo->Lines().Clear();
  memo->ClearUndoRedo();
  memo->SetSyntaxStyles(nullptr);
  memo->SetReadOnly(true);
  memo->SetModified(false);
  memo->SetCursor(0, 0);
  AFrame->HexView1->setFont(memo->Font());
  AFrame->HexView1->show();
  AFrame->FShowsText = false;
  AFrame->FMemoChanged = false;
}

void OpenBinaryFile(const QString& AFileName, TMemoFrame* AFrame, TPaneViewHost& AHost, bool AChosen) {
  // The guard is made before the null check, so it is in place for every return, including an
  // early one.
  const TAddToWorkFilesReset resetFlag(AHost);
  if (!AFrame) return;
  const bool addToWorkFiles = AHost.AddToWorkFilesFlag();
  TWorkFilesTree* workFiles = AHost.WorkFiles();
  // The file is already on screen, so nothing is reread; only the working-files entry is added
  // when asked for.
  if (ShowsName(AFrame, AFileName)) {
    if (addToWorkFiles && workFiles) workFiles->AddToWorkList(AFileName, ftBinary, AFrame->Tag());
    return;
  }
  AHost.SetMemoFocus(AFrame);

  const int64_t size = HexDumpFileSize(AFileName);
  // HexDumpMaxFileSize is 4 GB minus 1, so the last offset still fits 8 hexadecimal digits.
  if (size > HexDumpMaxFileSize) {
    AHost.Dialogs().ShowMessage(
        QStringLiteral(
            "** File is too large for the hex view: offsets from 4 GB on do not fit its 8 digits\r\n") +
        AFileName);
    return;
  }
  // The && order means a file the user chose for the hex view, or one at or under HexViewAskSize,
  // never brings up the dialog.
  if (size > HexViewAskSize && !AChosen && AHost.Dialogs().AskYesNo(HexViewSizeQuestion(size)) != TDialogAnswer::Yes)
    return;

  // Opened before the pane's document is parked, so that a failure leaves the pane
  // as it was; a reload keeps the rows in view.
  THexPane* pane = AFrame->HexView1;
  const int64_t topRow = SameFileName(pane->FileName(), AFileName) ? pane->TopRow() : 0;
  try {
    pane->OpenFile(AFileName, topRow);
  } catch (const std::exception& e) {
    AHost.Dialogs().ShowMessage(QString::fromUtf8(e.what()));
    return;
  }
  // When the park is refused, a hidden pane closes the file it just opened, so nothing stays open
  // behind it.
  if (!AHost.ParkPaneDocument(AFrame)) {
    if (pane->isHidden()) pane->CloseFile();
    return;
  }
  ShowHexView(AFrame);
  AFrame->FFileChanged = false;
  AHost.ShowLanguageLabel(QStringLiteral("Plain Text"));
  // Set only after every earlier step succeeded, because ShowsName compares against this name.
  AFrame->FPredFileName = AFileName;
  AHost.ShowFileName(AFileName);
  AHost.AddToHistoryList(AFileName);
  if (addToWorkFiles && workFiles) workFiles->AddToWorkList(AFileName, ftBinary, AFrame->Tag());
}

}  // namespace iw
