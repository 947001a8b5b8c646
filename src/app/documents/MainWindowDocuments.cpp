// The main window's documents: open commands, the dispatcher by file type, the text
// and image loaders, new buffers, Save, Save As, Save All, autosave, the save
// questions and the working files' close image; see MainWindow.h.
//
// Rules that keep text from being lost:
// - only panes that show a text document are ever written (an image, archive or
//   hex pane would overwrite its file with an empty text or a dump);
// - a pane's document is replaced only after its text is parked in its working
//   file, or, without one, after the save question;
// - a load happens before any state of the pane changes, so a failed load leaves
//   the pane with its previous document and name;
// - a save that fails says so and leaves the file as it was; a save keeps the
//   file's owner, group, mode and links, and says so when it could not keep
//   the owner (the line store writes through ReplaceFileBytes).
#include "app/common/Application.h"
#include "app/documents/DiskStamps.h"
#include "app/documents/DocumentFilters.h"
#include "app/documents/FileTypeHelper.h"
#include "app/views/HexView.h"
#include "app/views/HexViewer.h"
#include "app/documents/Monitoring.h"
#include "app/window/MainWindow.h"
#include "app/panes/MemoFrame.h"
#include "app/documents/UntitledNames.h"
#include "app/common/UserDialogs.h"
#include "app/documents/WorkFiles.h"
#include "app/views/ZipView.h"
#include "app/views/ZipArchive.h"
#include "editor/CustomStyler.h"
#include "editor/FMXMemoStrings.h"
#include "editor/QorFMXMemo.h"
#include "editor/TextLoadGuard.h"
#include "platform/QtPaths.h"
#include "platform/QtRegularFile.h"
#include "platform/TextFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <exception>

#include <sys/stat.h>

namespace iw {

namespace {

// The largest image file read (its pixels would pass Qt's own limit anyway).
constexpr qint64 kMaxImageFileBytes = 256 * 1024 * 1024;

bool IsBlank(TQorFMXMemo* AMemo) {
  const TFMXMemoStrings& lines = AMemo->Lines();
  return lines.Count() == 0 || (lines.Count() == 1 && lines.Strings(0).isEmpty());
}

bool PaneChanged(const TMemoFrame* AFrame) { return AFrame->FMemoChanged || AFrame->QorFMXMemo1->Modified(); }

QStringList QtFilters(const QList<TDialogFilter>& AFilters) {
  QStringList result;
  for (const TDialogFilter& filter : AFilters) result << QtFilterText(filter);
  return result;
}

// Whether writing AName writes AFile: the same name, or one file under two names
// (a symbolic link to it, a second hard link).
bool IsOneFile(const QString& AName, const QString& AFile) {
  if (SameFileName(QFileInfo(AName).absoluteFilePath(), QFileInfo(AFile).absoluteFilePath())) return true;
  struct stat name {}, file {};
  return ::stat(QFile::encodeName(AName).constData(), &name) == 0 &&
         ::stat(QFile::encodeName(AFile).constData(), &file) == 0 && name.st_dev == file.st_dev &&
         name.st_ino == file.st_ino;
}

}  // namespace

bool TfrmMain::ShowsText(const TMemoFrame* AFrame) {
  return AFrame && AFrame->FShowsText && !AFrame->QorFMXMemo1->isHidden();
}

// ---- open commands ---------------------------------------------------------------------

void TfrmMain::OpenFile(const QString& AFileName) {
  if (AFileName.trimmed().isEmpty()) throw EFileError("No file name given");
  FActiveProjectDir = QFileInfo(AFileName).absolutePath();
  ShowProjectName();
  ShowCaption();
  FAddToWorkFiles = false;
  FFoldersTree->EnumDir(FActiveProjectDir);
  LoadFrameFromFile(AFileName, FSelectedFrame, 0, false);
  OpenPairedFile(AFileName);
}

void TfrmMain::actOpenFileExecute() {
  if (IsBusy()) return;
  actExploreExecute();
  QString name;
  if (!FDialogs->AskOpenFileName(name, QtFilters(OpenDialogFilters()))) return;
  try {
    OpenFile(name);
  } catch (...) {
    FDialogs->ShowMessage(CurrentErrorText("Error: Open file: "));
  }
}

void TfrmMain::actOpenFolderExecute() {
  if (IsBusy()) return;
  actExploreExecute();
  QString folder;
  if (!SelectFolder(QStringLiteral("Open Folder"), folder)) return;
  // Without a trailing delimiter, so that the caption and the folder root show its name.
  FActiveProjectDir = QDir::cleanPath(folder);
  ShowProjectName();
  ShowCaption();
  FFoldersTree->EnumDir(FActiveProjectDir);
}

bool TfrmMain::SelectFolder(const QString& ATitle, QString& AFolder) {
  AFolder.clear();
  if (FDialogs->AskFolder(ATitle, AFolder) && !AFolder.isEmpty()) return true;
  AFolder.clear();
  return false;
}

// ---- the dispatcher ----------------------------------------------------------------------

void TfrmMain::LoadFrameFromFile(const QString& AFileName, TMemoFrame* AFrame, int ALine, bool AReadOnly) {
  // Emptying and refilling a pane is no edit of the document it showed.
  const TMirrorPause pause(FMirrorPause);
  const bool noPane = MemoFrameVisibleCount() == 0;
  int pane = FPaneLayout.TargetForLoad(AFrame ? AFrame->Tag() : TPaneLayout::MiddlePane);
  if (!FPaneLayout.PaneVisible(pane)) {
    // A hidden pane shows nothing; the focused (or first) visible one takes the file.
    pane = FPaneLayout.PaneVisible(FPaneLayout.Focused()) ? FPaneLayout.Focused() : 0;
    for (int i = 1; pane == 0 && i <= TPaneLayout::PaneCount; ++i) pane = FPaneLayout.PaneVisible(i) ? i : 0;
  }
  if (noPane) {  // the middle pane shows again; widths set by the user stay otherwise
    SyncPaneVisibility();
    ReArrangeMemoFrames();
  }
  TMemoFrame* frame = GetMemoFrameByTag(pane);
  if (!frame) return;

  if (AReadOnly && !IsReadOnlyDocument(AFileName)) FReadOnlyDocuments << AFileName;
  const TWorkItem* item = FWorkFiles->WorkItemByFileName(AFileName);
  // A document lives in its file, its parked text or a pane that shows it.
  if (!QFileInfo(AFileName).isFile() && !(item && item->Parked()) && PanesShowing(AFileName, nullptr).isEmpty()) {
    // A pipe, device or folder under the name is named and refused; a name that
    // has gone (an old history entry) quietly opens nothing.
    if (QFileInfo::exists(AFileName)) {
      FDialogs->ShowMessage(QStringLiteral("Error: Open file: Cannot open file \"%1\": %2")
                                .arg(AFileName, RegularFileProblem(AFileName)));
    }
    if (frame->FPredFileName.isEmpty()) NewFile(frame);
    return;
  }
  const QString oldName = frame->FPredFileName;
  // A new buffer has no extension, yet it is text.
  const TFileType type = IsUntitledName(AFileName) ? ftScript : GetFileType(AFileName);
  QString viewLabel;
  try {
    switch (type) {
      case ftImage:
        ShowImageFile(AFileName, frame);
        viewLabel = QLatin1Char('.') + QFileInfo(AFileName).suffix();
        break;
      case ftArchive:
        SetMemoFocus(frame);  // the headers show the focused pane's name
        ShowZipFile(AFileName, frame, *this);
        viewLabel = QStringLiteral("ZIP");
        break;
      case ftBinary:
      case ftUnknown:
        OpenBinaryFile(AFileName, frame, *this);
        viewLabel = QStringLiteral("Hex");
        break;
      case ftScript:
        OpenTextFile(AFileName, frame, ALine);
        break;
    }
  } catch (const ETextTooLarge& e) {
    // The hex view reads only the rows it shows: offered where it can show the file.
    const QString question =
        QString::fromUtf8(e.what()) + QStringLiteral("\r\nOpen it in the hex view instead?");
    if (e.FileSize > static_cast<uint64_t>(HexDumpMaxFileSize)) {
      FDialogs->ShowMessage(CurrentErrorText("Error: Open file: "));
      return;
    }
    if (FDialogs->AskYesNo(question) != TDialogAnswer::Yes) return;
    try {
      OpenBinaryFile(AFileName, frame, *this, true);  // asked once: no second question on its size
    } catch (...) {
      FDialogs->ShowMessage(CurrentErrorText("Error: Open file: "));
      return;
    }
    viewLabel = QStringLiteral("Hex");
  } catch (...) {
    // A file the archive or hex view cannot read leaves the pane as it was.
    FAddToWorkFiles = false;
    FDialogs->ShowMessage(CurrentErrorText("Error: Open file: "));
    return;
  }
  const bool loaded = SameFileName(frame->FPredFileName, AFileName);
  // A change on disk is asked about until answered or until the pane shows another
  // document (the text loader takes the flag a parked document kept).
  if (type != ftScript && !SameFileName(frame->FPredFileName, oldName)) frame->FFileChanged = false;
  if (loaded && !viewLabel.isEmpty()) {
    frame->FEncoding = viewLabel;
    frame->FCRLF.clear();
    if (frame == FSelectedFrame) {
      lbEncoding->setText(frame->FEncoding);
      lbCRLF->clear();
    }
  }
  MoveWatch(frame, oldName);
  if (AReadOnly || (loaded && IsReadOnlyDocument(AFileName))) frame->QorFMXMemo1->SetReadOnly(true);
  ShowPaneStatus(frame);
}

// The watch follows the pane from the document it left to the one it shows. The
// name left stays watched while a working file or another pane still holds it.
void TfrmMain::MoveWatch(TMemoFrame* AFrame, const QString& AOldName) {
  const QString& name = AFrame->FPredFileName;
  if (!SameFileName(name, AOldName)) ForgetUnlessOpen(AOldName);
  if (FMonitoring && !name.isEmpty() && !IsUntitledName(name)) FMonitoring->StartWatch(name);
}

// A document is open while a visible pane shows it or a working file holds it;
// what the window keeps per document goes with it.
void TfrmMain::ForgetUnlessOpen(const QString& AFileName) {
  if (AFileName.isEmpty() || FWorkFiles->WorkItemByFileName(AFileName)) return;
  for (TMemoFrame* frame : Frames()) {
    if (FPaneLayout.PaneVisible(frame->Tag()) && SameFileName(frame->FPredFileName, AFileName)) return;
  }
  FDiskStamps.Forget(AFileName);
  if (FMonitoring) FMonitoring->StopWatch(AFileName);
}

// Asks before the pane's changed text, which no working file would keep, is
// replaced. False when the user cancelled (or the save failed).
bool TfrmMain::ReplacePaneDocument(TMemoFrame* AFrame) {
  if (!ShowsText(AFrame) || FWorkFiles->WorkItemByFileName(AFrame->FPredFileName)) return true;
  // No document: the reload empties the name of a pane whose text the user has
  // already agreed to replace.
  if (AFrame->FPredFileName.isEmpty()) return true;
  if (!PanesShowing(AFrame->FPredFileName, AFrame).isEmpty()) return true;  // another pane keeps the text
  return CheckSaveFrame(AFrame);
}

TQorFMXMemoCustomStyler* TfrmMain::DocumentStyler(const QString& AFileName, const TMemoFrame* AExcept) const {
  if (const QList<TMemoFrame*> live = PanesShowing(AFileName, AExcept); !live.isEmpty()) {
    return live.first()->QorFMXMemo1->SyntaxStyles();
  }
  if (const TWorkItem* item = FWorkFiles->WorkItemByFileName(AFileName); item && item->StylerKnown()) {
    return item->Styler();
  }
  return GetSyntaxStyler(QLatin1Char('.') + QFileInfo(AFileName).suffix());
}

bool TfrmMain::IsDroppableBuffer(TMemoFrame* AFrame) const {
  return ShowsText(AFrame) && !PaneChanged(AFrame) && IsBlank(AFrame->QorFMXMemo1) &&
         IsUntitledName(AFrame->FPredFileName) && PanesShowing(AFrame->FPredFileName, AFrame).isEmpty();
}

void TfrmMain::ShowTextView(TMemoFrame* AFrame) {
  AFrame->ImageScrollBox->hide();
  AFrame->ImageViewer1->setPixmap(QPixmap());
  HideZipTree(AFrame->treeZipView);
  AFrame->QorFMXMemo1->show();
  AFrame->FShowsText = true;
}

void TfrmMain::ShowDocumentFormat(TMemoFrame* AFrame) {
  const TTextFormat& format = AFrame->QorFMXMemo1->Lines().Encoding();
  AFrame->FEncoding = QString::fromStdString(EncodingName(format.Encoding));
  AFrame->FCRLF = QString::fromStdString(LineBreakName(format.LineBreak));
  if (AFrame == FSelectedFrame) {
    lbEncoding->setText(AFrame->FEncoding);
    lbCRLF->setText(AFrame->FCRLF);
  }
}

// Parks the pane's text in its working file before another document replaces it.
// A blank, unchanged pane is not parked. Errors reach the caller, which then keeps
// the document.
void TfrmMain::ParkOrDrop(TMemoFrame* AFrame) {
  if (!ShowsText(AFrame)) return;
  if (PaneChanged(AFrame) || !IsBlank(AFrame->QorFMXMemo1)) FWorkFiles->MoveToMemoStream(AFrame);
}

// ParkOrDrop with its error shown: false when the pane's text could not be
// parked, and the pane keeps its document.
bool TfrmMain::ParkOrDropShown(TMemoFrame* AFrame) {
  try {
    ParkOrDrop(AFrame);
    return true;
  } catch (...) {
    FDialogs->ShowMessage(CurrentErrorText(""));
    return false;
  }
}

// The archive and hex views replace a pane's document through this: the save
// question for changed text nobody keeps, then parking, then a blank new buffer's
// entry goes.
bool TfrmMain::ParkPaneDocument(TMemoFrame* AFrame) {
  if (!AFrame || !ReplacePaneDocument(AFrame)) return false;
  const QString oldName = AFrame->FPredFileName;
  const bool dropOld = IsDroppableBuffer(AFrame);
  if (!ParkOrDropShown(AFrame)) return false;
  if (dropOld) FWorkFiles->DeleteFromWorkList(oldName, AFrame->Tag());
  return true;
}

void TfrmMain::ShowLanguageLabel(const QString& AText) { lbStyleSetting->setText(AText); }

// ---- file-change watch -----------------------------------------------------------------------

void TfrmMain::WorkFilesSetFileChanges(const QString& AFileName, bool AValue) {
  if (FWorkFiles) FWorkFiles->SetFileChanges(AFileName, AValue);
}

// Only a file the text editor shows is parked from its file: a hex, archive or
// image view reads the file itself, and a binary file read as text must never
// come back as a document.
void TfrmMain::WorkFilesReloadStream(const QString& AFileName) {
  if (FWorkFiles && GetFileType(AFileName) == ftScript) FWorkFiles->ReloadStream(AFileName);
}

void TfrmMain::SetPaneStyler(TMemoFrame* AFrame, TQorFMXMemoCustomStyler* AStyler) {
  TQorFMXMemo* memo = AFrame ? AFrame->QorFMXMemo1 : nullptr;
  if (!memo || !ShowsText(AFrame) || memo->SyntaxStyles() == AStyler) return;
  memo->SetSyntaxStyles(AStyler);
  memo->viewport()->update();
  ShowPaneStatus(AFrame);  // the focused pane's language label, and completion with it
}

std::optional<TDiskStamp> TfrmMain::KnownDiskStamp(const QString& AFileName) const {
  return FDiskStamps.Known(AFileName);
}

void TfrmMain::SetDiskStamp(const QString& AFileName, const std::optional<TDiskStamp>& AStamp) {
  FDiskStamps.Set(AFileName, AStamp);
}

void TfrmMain::actReloadFrameExecute(QObject* ASender) {
  if (FReloadPrompt) FReloadPrompt->actReloadFrameExecute(ASender);
}

// ---- loaders ---------------------------------------------------------------------------------

void TfrmMain::OpenTextFile(const QString& AFileName, TMemoFrame* AFrame, int ALine) {
  SetMemoFocus(AFrame);
  if (SameFileName(AFrame->FPredFileName, AFileName) && ShowsText(AFrame)) {
    if (FAddToWorkFiles) FWorkFiles->AddToWorkList(AFileName, ftScript, AFrame->Tag());
    FAddToWorkFiles = false;
    if (ALine != 0) GoToLine(ALine);
    return;
  }
  const bool addToWorkFiles = FAddToWorkFiles;
  FAddToWorkFiles = false;
  if (!ReplacePaneDocument(AFrame)) return;
  TQorFMXMemo* memo = AFrame->QorFMXMemo1;
  const QString oldName = AFrame->FPredFileName;
  const bool dropOld = IsDroppableBuffer(AFrame);
  if (!ParkOrDropShown(AFrame)) return;
  try {
    TWorkItem* item = FWorkFiles->WorkItemByFileName(AFileName);
    TQorFMXMemoCustomStyler* styler = DocumentStyler(AFileName, AFrame);
    bool modified = false;
    bool fileChanged = false;
    // A pane showing the document holds its newest text; then the parked text, then the file.
    const QList<TMemoFrame*> live = PanesShowing(AFileName, AFrame);
    if (!live.isEmpty()) {
      CopyPaneText(live.first(), AFrame);
      modified = PaneChanged(live.first());
      fileChanged = live.first()->FFileChanged;
    } else if (item && item->StreamIsCurrent()) {
      item->Restore(memo->Lines());
      modified = item->Modified();
      fileChanged = item->FileChanged();
    } else {
      memo->Lines().LoadFromFile(AFileName);
      FDiskStamps.Remember(AFileName);
    }
    // The load went through: from here on the pane shows the new document.
    if (dropOld) FWorkFiles->DeleteFromWorkList(oldName, AFrame->Tag());
    ShowTextView(AFrame);
    memo->SetReadOnly(IsReadOnlyDocument(AFileName));  // an archive or hex view may have set it
    memo->SetSyntaxStyles(styler);
    memo->SetModified(modified);
    AFrame->FMemoChanged = modified;
    AFrame->FFileChanged = fileChanged;
    ShowFileName(AFileName);
    ShowDocumentFormat(AFrame);
    if (ALine != 0) {
      GoToLine(ALine);
    } else {
      memo->SetCursor(0, 0);
    }
    AFrame->pnlMemoFind->hide();
    lbStyleSetting->setText(styler ? styler->Description() : QStringLiteral("Plain Text"));
    if (addToWorkFiles) FWorkFiles->AddToWorkList(AFileName, ftScript, AFrame->Tag());
    AFrame->FPredFileName = AFileName;
    AddToHistoryList(AFileName);
    memo->viewport()->update();
  } catch (const ETextTooLarge&) {
    RemoveFromHistoryList(AFileName);
    throw;  // the dispatcher offers the hex view
  } catch (...) {
    RemoveFromHistoryList(AFileName);
    FDialogs->ShowMessage(CurrentErrorText("Error: Open file: "));
  }
}

void TfrmMain::ShowImageFile(const QString& AFileName, TMemoFrame* AFrame) {
  SetMemoFocus(AFrame);
  if (SameFileName(AFrame->FPredFileName, AFileName) && !AFrame->ImageScrollBox->isHidden()) {
    if (FAddToWorkFiles) FWorkFiles->AddToWorkList(AFileName, ftImage, AFrame->Tag());
    FAddToWorkFiles = false;
    return;
  }
  if (!ReplacePaneDocument(AFrame)) return;
  TQorFMXMemo* memo = AFrame->QorFMXMemo1;
  const QString oldName = AFrame->FPredFileName;
  const bool dropOld = IsDroppableBuffer(AFrame);
  try {
    // Read as bytes first: a pipe or device under the name is refused, not waited on.
    const QByteArray bytes = ReadRegularFile(AFileName, kMaxImageFileBytes);
    QPixmap pixmap;
    if (!pixmap.loadFromData(bytes)) pixmap.loadFromData(bytes, QFileInfo(AFileName).suffix().toLatin1().constData());
    if (pixmap.isNull()) throw EFileError("Cannot read the image \"" + AFileName.toStdString() + "\"");
    ParkOrDrop(AFrame);
    if (dropOld) FWorkFiles->DeleteFromWorkList(oldName, AFrame->Tag());
    AFrame->ImageViewer1->setPixmap(pixmap);
    AFrame->ImageViewer1->adjustSize();
    ShowFileName(AFileName);
    memo->hide();
    memo->Lines().Clear();
    memo->ClearUndoRedo();
    memo->SetModified(false);
    AFrame->FMemoChanged = false;
    AFrame->FShowsText = false;
    AFrame->pnlMemoFind->hide();
    HideZipTree(AFrame->treeZipView);
    AFrame->ImageViewer1->show();
    AFrame->ImageScrollBox->show();
    AFrame->FPredFileName = AFileName;
    AddToHistoryList(AFileName);
    if (FAddToWorkFiles) FWorkFiles->AddToWorkList(AFileName, ftImage, AFrame->Tag());
    FAddToWorkFiles = false;
  } catch (...) {
    FDialogs->ShowMessage(CurrentErrorText("Error: Show image: "));
  }
}

void TfrmMain::GoToLine(int ALine) {
  if (!FSelectedMemo) return;
  FSelectedMemo->ClearSelection();
  FSelectedMemo->SetCursor(0, ALine);
  FSelectedMemo->SetActiveLine(FSelectedMemo->CurY());
  FSelectedMemo->ScrollCaretIntoView();
}

void TfrmMain::NewFile(TMemoFrame* APane) {
  const bool noPane = MemoFrameVisibleCount() == 0;
  const int requested = APane ? APane->Tag() : FPaneLayout.Focused();
  const int target = FPaneLayout.TargetForLoad(requested ? requested : TPaneLayout::MiddlePane);
  if (noPane) {
    SyncPaneVisibility();
    ReArrangeMemoFrames();
  }
  SetMemoFocus(GetMemoFrameByTag(target));
  if (!FSelectedFrame) return;
  TMemoFrame* frame = FSelectedFrame;
  const TMirrorPause pause(FMirrorPause);
  if (!ReplacePaneDocument(frame)) return;
  if (!ParkOrDropShown(frame)) return;
  TQorFMXMemo* memo = frame->QorFMXMemo1;
  ShowTextView(frame);
  memo->SetReadOnly(false);
  memo->Clear();
  memo->ClearUndoRedo();
  memo->Lines().SetEncoding(TTextFormat());  // a new document is UTF-8 with LF
  memo->SetModified(false);
  frame->FMemoChanged = false;
  frame->FFileChanged = false;
  memo->SetCursor(0, 0);
  ShowDocumentFormat(frame);
  // No file yet: the label tells that the buffer will be written in the default form.
  frame->FEncoding = QStringLiteral("default");
  if (frame == FSelectedFrame) lbEncoding->setText(frame->FEncoding);
  const QString name = NextUntitledName(FActiveProjectDir, FNewFileCount);
  AddToHistoryList(name);
  const QString oldName = frame->FPredFileName;
  frame->FPredFileName = name;
  frame->lbFileName->setText(QFileInfo(name).fileName());
  FWorkFiles->AddToWorkList(name, ftUnknown, frame->Tag());
  MoveWatch(frame, oldName);
  ShowPaneStatus(frame);
}

// ---- saving ----------------------------------------------------------------------------------

namespace {

// What the user is told after a save that had to give the file a new owner or
// group, or that could not keep the bits of its mode that the system clears when
// a user without the right to set them writes it (empty when it kept all of that).
QString SaveOutcomeText(const QString& AFileName, const TReplaceOutcome& AOutcome) {
  const unsigned lost = AOutcome.ModeBitsLost;
  const bool both = (lost & 06000) == 06000;
  const QString bits = both            ? QStringLiteral("its set-user-ID and set-group-ID bits")
                       : lost & 04000 ? QStringLiteral("its set-user-ID bit")
                       : lost & 02000 ? QStringLiteral("its set-group-ID bit")
                                      : QStringLiteral("the mode bits %1").arg(lost, 4, 8, QLatin1Char('0'));
  if (AOutcome.OwnerChanged) {
    return QStringLiteral("The file \"%1\" was saved as a new file: it belonged to %2 and now belongs to %3%4")
        .arg(AFileName, QString::fromStdString(OwnerText(AOutcome.OldOwner, AOutcome.OldGroup)),
             QString::fromStdString(OwnerText(AOutcome.NewOwner, AOutcome.NewGroup)),
             lost ? QStringLiteral(", without ") + bits : QString());
  }
  if (lost == 0) return {};
  return QStringLiteral("The file \"%1\" was saved but lost %2: this user may not set %3 again")
      .arg(AFileName, bits, both || !(lost & 06000) ? QStringLiteral("them") : QStringLiteral("it"));
}

}  // namespace

void TfrmMain::TellOwnerChange(const QString& AFileName, const TReplaceOutcome& AOutcome) {
  if (const QString text = SaveOutcomeText(AFileName, AOutcome); !text.isEmpty()) FDialogs->ShowMessage(text);
}

// AFrame's text was written to its own file: every pane showing the document is
// unchanged now, and their one history starts afresh.
void TfrmMain::DocumentSaved(TMemoFrame* AFrame) {
  AFrame->QorFMXMemo1->ClearUndoRedo();
  for (TMemoFrame* other : PanesShowing(AFrame->FPredFileName, AFrame)) other->QorFMXMemo1->ClearUndoRedo();
  SetDocumentChanged(AFrame, false);
  if (TWorkItem* item = FWorkFiles->WorkItemByFileName(AFrame->FPredFileName)) item->SetModified(false);
}

// The save trims the lines in the pane: the other panes take the result once,
// not once per trimmed line.
void TfrmMain::WriteFrame(TMemoFrame* AFrame, const QString& AFileName) {
  {
    const TMirrorPause pause(FMirrorPause);
    AFrame->SaveMemoLines(AFileName);
  }
  TellOwnerChange(AFileName, AFrame->QorFMXMemo1->Lines().LastSave());
  FDiskStamps.Remember(AFileName);
  if (SameFileName(AFileName, AFrame->FPredFileName)) {
    MirrorPaneText(AFrame);
  }
}

bool TfrmMain::SaveFrame(TMemoFrame* AFrame, const QString& AFileName) {
  try {
    WriteFrame(AFrame, AFileName);
  } catch (...) {
    AFrame->FMemoChanged = true;
    FDialogs->ShowMessage(CurrentErrorText("Error: Save file: "));
    return false;
  }
  DocumentSaved(AFrame);
  return true;
}

bool TfrmMain::IsReadOnlyDocument(const QString& AFileName) const {
  return ContainsFileName(FReadOnlyDocuments, AFileName);
}

// Whether a save may write AFileName: the file is as the document last read or
// wrote it, or the user says so. Without AAsk (autosave) a changed or removed file
// is just not written.
bool TfrmMain::MayOverwrite(const QString& AFileName, bool AAsk) {
  switch (FDiskStamps.State(AFileName)) {
    case TDiskState::Unknown:
    case TDiskState::Same:
      return true;
    case TDiskState::Changed:
      return AAsk && FDialogs->AskYesNo(QStringLiteral("Module \"%1\" time/date changed. Overwrite?")
                                            .arg(AFileName)) == TDialogAnswer::Yes;
    case TDiskState::Gone:
      return AAsk && FDialogs->AskYesNo(QStringLiteral("Module \"%1\" was deleted. Save it again?")
                                            .arg(AFileName)) == TDialogAnswer::Yes;
  }
  return false;
}

// Where a document cannot be written under its own name: a new buffer, an archive
// entry (its copy lives in the program's private folder, removed at exit) and a
// file whose folder has gone. Those go through Save As.
bool TfrmMain::NeedsSaveAs(const QString& AFileName) const {
  return IsUntitledName(AFileName) || IsReadOnlyDocument(AFileName) || !QFileInfo(AFileName).absoluteDir().exists();
}

bool TfrmMain::SaveFrameInPlace(TMemoFrame* AFrame, bool AAsk) {
  if (!ShowsText(AFrame) || AFrame->FPredFileName.isEmpty()) return false;
  const QString name = AFrame->FPredFileName;
  if (NeedsSaveAs(name)) return AAsk && SaveFrameAs(AFrame);
  if (!MayOverwrite(name, AAsk)) return false;
  return SaveFrame(AFrame, name);
}

void TfrmMain::actSaveFileExecute() { SaveFrameInPlace(FSelectedFrame, true); }

void TfrmMain::actSaveAsExecute() { SaveFrameAs(FSelectedFrame); }

// The folder a new name for a document is proposed in: its own, but for an archive
// entry, whose copy lies in the program's private folder, removed at exit: there
// the archive's folder (the active folder should the archive be unknown).
QString TfrmMain::ProposedFolder(const QString& AFileName) const {
  const QString archive = ZipArchiveOfExtract(AFileName);
  if (!archive.isEmpty()) return QFileInfo(archive).absolutePath();
  if (!IsReadOnlyDocument(AFileName) && !IsInExtractFolders(AFileName))
    return QFileInfo(AFileName).absolutePath();
  return FActiveProjectDir.isEmpty() ? QDir::homePath() : FActiveProjectDir;
}

// The name Save As proposes: the document's own name in ProposedFolder, so that
// Enter writes it where it was.
QString TfrmMain::SaveAsProposal(const QString& AFileName) const {
  return QDir(ProposedFolder(AFileName)).filePath(QFileInfo(AFileName).fileName());
}

// A name in the program's private folder of archive entries (at any depth: an
// entry from a sub-folder of its archive lies deeper than the folder) is refused,
// and the user is told why: what is written there goes at exit.
bool TfrmMain::RefusedAsPrivate(const QString& AFileName) {
  const QString folder = QFileInfo(AFileName).absolutePath();
  const bool privateFolder =
      IsInExtractFolders(folder) || std::any_of(FReadOnlyDocuments.cbegin(), FReadOnlyDocuments.cend(),
                                                [&](const QString& entry) {
                                                  return SameFileName(QFileInfo(entry).absolutePath(), folder);
                                                });
  if (!privateFolder) return false;
  FDialogs->ShowMessage(
      QStringLiteral("Error: Save file: \"%1\" is in the program's private folder, removed at "
                     "exit; choose another folder")
          .arg(AFileName));
  return true;
}

// Whether the name chosen in a save dialog may be written. The document's own
// file is saved over without a question (Save As onto it is a save); another file
// that exists already is replaced only when the user says so, No being the default:
// Yes writes, No goes back to the dialog, closing the box stops.
TDialogAnswer TfrmMain::MayReplace(const QString& AFileName, const QString& AOwnFile) {
  const QFileInfo chosen(AFileName);
  if (!chosen.exists() && !chosen.isSymLink()) return TDialogAnswer::Yes;
  if (!AOwnFile.isEmpty() && IsOneFile(AFileName, AOwnFile)) return TDialogAnswer::Yes;
  return FDialogs->AskYesNoDefaultNo(QStringLiteral("\"%1\" already exists. Replace it?").arg(AFileName));
}

// Asks for the name a document is to be written under. False when cancelled, or
// when the name is refused (the private folder).
bool TfrmMain::AskSaveAsName(const QString& AFileName, QString& AChosen) {
  AChosen = SaveAsProposal(AFileName);
  for (;;) {
    const int preselected = SaveFilterIndexFor(AChosen, FSaveFilterIndex);
    int index = preselected;
    if (!FDialogs->AskSaveFileName(AChosen, QtFilters(SaveDialogFilters()), index)) return false;
    // The user's own choice is kept for the next new buffer; the one that merely
    // fitted this document's extension is not.
    if (index != preselected) FSaveFilterIndex = index;
    AChosen = WithSaveAsExtension(AChosen, index);
    if (RefusedAsPrivate(AChosen)) return false;
    switch (MayReplace(AChosen, AFileName)) {
      case TDialogAnswer::Yes:
        return true;
      case TDialogAnswer::No:
        continue;
      case TDialogAnswer::Cancel:
        return false;
    }
  }
}

bool TfrmMain::SaveFrameAs(TMemoFrame* AFrame) {
  if (!ShowsText(AFrame)) return false;
  QString name;
  if (!AskSaveAsName(AFrame->FPredFileName, name)) return false;
  return SaveFileAs(name, AFrame);
}

bool TfrmMain::SaveFileAs(const QString& AFileName, TMemoFrame* AFrame) {
  const QString& name = AFileName;
  TMemoFrame* frame = AFrame ? AFrame : FSelectedFrame;
  if (!ShowsText(frame)) return false;
  const QString oldName = frame->FPredFileName;
  // The dialog asked before writing over another file; the document's own file
  // (under its name or another) changed outside is asked about here.
  if (IsOneFile(name, oldName) && !MayOverwrite(oldName, true)) return false;
  try {
    WriteFrame(frame, name);
  } catch (...) {
    frame->FMemoChanged = true;
    FDialogs->ShowMessage(CurrentErrorText("Error: Save file: "));
    return false;
  }
  if (SameFileName(oldName, name)) {
    DocumentSaved(frame);
    return true;
  }
  // The panes still showing the old name keep that document, changes and all.
  frame->QorFMXMemo1->ClearUndoRedo();
  frame->QorFMXMemo1->SetModified(false);
  frame->QorFMXMemo1->SetReadOnly(false);  // a file of the user's now, even when it was an archive entry
  frame->FMemoChanged = false;
  // The file written over is now this document; an entry it had goes.
  if (const TWorkItem* other = FWorkFiles->WorkItemByFileName(name)) {
    FWorkFiles->DeleteFromWorkList(name, other->Tag());
  }
  const TWorkItem* item = FWorkFiles->WorkItemByFileName(oldName);
  if (item && PanesShowing(oldName, frame).isEmpty()) FWorkFiles->RenameWorkItem(oldName, name, item->Tag());
  const QFileInfo info(name);
  frame->lbFileName->setText(info.fileName());
  frame->lbFilePath->setText(info.absolutePath() + QLatin1Char('/'));
  frame->FPredFileName = name;
  ShowDocumentFormat(frame);  // a new buffer's "default" is a format now
  MoveWatch(frame, oldName);
  // A pane showing the file written over shows what it holds now.
  MirrorPaneText(frame);
  UpdateActions();
  return true;
}

// Every changed document is written, shown in a pane or parked in its working
// file; a new buffer or an archive entry goes through Save As. A document not
// written (cancelled, refused or failed, the failure shown) stays changed and the
// others are still written.
void TfrmMain::SaveAll() {
  UpdateActions();
  // Names compare as the file system does: a.pas and A.pas are two documents.
  QStringList done;
  for (TMemoFrame* frame : Frames()) {
    if (!FPaneLayout.PaneVisible(frame->Tag()) || !ShowsText(frame) || !PaneChanged(frame)) continue;
    const QString name = frame->FPredFileName;
    if (name.isEmpty() || ContainsFileName(done, name)) continue;
    done << name;
    SaveFrameInPlace(frame, true);
  }
  QStringList parked;
  for (int i = 0; i < FWorkFiles->Count(); ++i) {
    const TWorkItem* item = FWorkFiles->Items(i);
    if (item->Modified() && !ContainsFileName(done, item->FileName())) parked << item->FileName();
  }
  for (const QString& name : parked) SaveWorkFile(name);
}

namespace {

// The page's name for ADocument in AFolder: the document's with ".html" for its
// extension, but where that is the document itself (an HTML document, or a name
// linked to it), which SaveAsHtml refuses, with ".export" before ".html":
// page.html gives page.export.html.
QString ExportName(const QString& AFolder, const QString& ADocument) {
  QString base = QDir(AFolder).filePath(QFileInfo(ADocument).completeBaseName());
  QString name = base + QStringLiteral(".html");
  for (int tries = 0; tries < 8 && IsOneFile(name, ADocument); ++tries) {
    base += QStringLiteral(".export");
    name = base + QStringLiteral(".html");
  }
  return name;
}

}  // namespace

// The suggested name (ExportName) lies in the folder Save As proposes: accepting
// it must not write the page over the source, nor where it goes at exit.
void TfrmMain::actExportToHTMLExecute() {
  TMemoFrame* frame = FSelectedFrame;
  if (!ShowsText(frame)) return;
  const QString document = frame->FPredFileName;
  QString name = ExportName(ProposedFolder(document), document);
  const QStringList filters{QStringLiteral("HTML file (*.html)")};
  for (;;) {
    int index = 1;
    if (!FDialogs->AskSaveFileName(name, filters, index)) return;
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".html");
    if (RefusedAsPrivate(name)) return;
    // The document itself is no file to replace: SaveAsHtml refuses it.
    const TDialogAnswer answer = MayReplace(name, document);
    if (answer == TDialogAnswer::Cancel) return;
    if (answer == TDialogAnswer::Yes) break;
  }
  SaveAsHtml(name, QStringLiteral(".html"));
}

bool TfrmMain::SaveAsHtml(const QString& AFileName, const QString& ADefaultExtension) {
  QString name = AFileName;
  if (QFileInfo(name).suffix().isEmpty()) name += ADefaultExtension;
  if (!FSelectedFrame || !FSelectedMemo) return false;
  if (IsOneFile(name, FSelectedFrame->FPredFileName)) {
    FDialogs->ShowMessage(QStringLiteral("Error: Save file: the page would overwrite the document \"%1\"").arg(name));
    return false;
  }
  QString error;
  if (FSelectedMemo->SaveToHTML(name, true, &error)) return true;
  FDialogs->ShowMessage(QStringLiteral("Error: Save file: ") + error);
  return false;
}

void TfrmMain::actAutoSaveExecute() {
  FAutoSave = !FAutoSave;
  actAutoSave->setChecked(FAutoSave);
  if (FAutoSave) {
    AutosaveTimer->start();
  } else {
    AutosaveTimer->stop();
  }
}

// Autosave writes the focused pane when it has changes and a file as it left it;
// it never opens a dialog.
void TfrmMain::AutosaveTimerTimer() {
  UpdateActions();
  if (FSelectedFrame && PaneChanged(FSelectedFrame)) SaveFrameInPlace(FSelectedFrame, false);
}

// ---- save questions ------------------------------------------------------------------------

bool TfrmMain::CheckSaveFrame(TMemoFrame* AFrame) {
  UpdateActions();
  if (!AFrame || !ShowsText(AFrame) || !AFrame->FMemoChanged) return true;
  switch (FDialogs->AskYesNoCancel(QStringLiteral("Text has been changed. Save changes?"))) {
    case TDialogAnswer::Cancel:
      return false;
    case TDialogAnswer::Yes:
      return SaveFrameAs(AFrame);
    case TDialogAnswer::No:
      SetDocumentChanged(AFrame, false);
      if (TWorkItem* item = FWorkFiles->WorkItemByFileName(AFrame->FPredFileName)) item->SetModified(false);
      return true;
  }
  return true;
}

QString TfrmMain::ChangedPaneDocument(int APane) {
  UpdateActions();
  TMemoFrame* frame = GetMemoFrameByTag(APane);
  if (!frame || !FPaneLayout.PaneVisible(APane) || !ShowsText(frame) || !PaneChanged(frame)) return {};
  return frame->FPredFileName;
}

bool TfrmMain::SavePaneDocument(int APane) { return SaveFrameAs(GetMemoFrameByTag(APane)); }

QStringList TfrmMain::ModifiedWorkFileNames() {
  QStringList result;
  for (int i = 0; FWorkFiles && i < FWorkFiles->Count(); ++i) {
    if (FWorkFiles->Items(i)->Modified()) result << FWorkFiles->Items(i)->FileName();
  }
  return result;
}

bool TfrmMain::SaveWorkFiles(const QStringList& AFileNames) {
  for (const QString& name : AFileNames) {
    if (!SaveWorkFile(name)) return false;
  }
  return true;
}

int TfrmMain::ModifiedWorkFilesCount() { return FWorkFiles ? FWorkFiles->ModifiedCount() : 0; }

// Writes one working file: from the pane that shows it, else its parked text. A new
// buffer, an archive entry and a file whose folder went are given a name by the
// save dialog. False when not written.
bool TfrmMain::SaveWorkFile(const QString& AFileName) {
  for (TMemoFrame* frame : Frames()) {
    if (!FPaneLayout.PaneVisible(frame->Tag()) || !ShowsText(frame)) continue;
    if (!SameFileName(frame->FPredFileName, AFileName)) continue;
    return SaveFrameInPlace(frame, true);
  }
  TWorkItem* item = FWorkFiles->WorkItemByFileName(AFileName);
  if (!item || !item->Parked()) return true;
  try {
    if (NeedsSaveAs(AFileName)) {
      QString name;
      if (!AskSaveAsName(AFileName, name)) return false;
      if (SameFileName(name, AFileName) && !MayOverwrite(name, true)) return false;
      TFMXMemoStrings lines;
      item->Restore(lines);
      if (FMonitoring) FMonitoring->PauseWatch(name);
      lines.SaveToFile(name);
      TellOwnerChange(name, lines.LastSave());
      FDiskStamps.Remember(name);
      if (const TWorkItem* other = FWorkFiles->WorkItemByFileName(name); other && other != item) {
        FWorkFiles->DeleteFromWorkList(name, other->Tag());
      }
      FWorkFiles->RenameWorkItem(AFileName, name, item->Tag());
      item->SetModified(false);
      ForgetUnlessOpen(AFileName);
      if (FMonitoring) FMonitoring->StartWatch(name);
    } else {
      if (!MayOverwrite(AFileName, true)) return false;
      if (FMonitoring) FMonitoring->PauseWatch(item->FileName());
      TellOwnerChange(AFileName, item->SaveToFile());
      FDiskStamps.Remember(AFileName);
    }
  } catch (...) {
    FDialogs->ShowMessage(CurrentErrorText("Error: Save file: "));
    return false;
  }
  return true;
}

bool TfrmMain::SaveModifiedWorkFiles() {
  UpdateActions();
  return SaveWorkFiles(ModifiedWorkFileNames());
}

// ---- the working files' close image ---------------------------------------------------------

void TfrmMain::CloseItemClick(const QString& AFileName) {
  if (!FWorkFiles->WorkItemByFileName(AFileName)) return;
  UpdateActions();
  QList<TMemoFrame*> showing;
  for (TMemoFrame* frame : Frames()) {
    if (FPaneLayout.PaneVisible(frame->Tag()) && SameFileName(frame->FPredFileName, AFileName)) showing << frame;
  }
  bool changed = FWorkFiles->WorkItemByFileName(AFileName)->Modified();
  for (TMemoFrame* frame : showing) changed = changed || (ShowsText(frame) && PaneChanged(frame));
  if (changed) {
    switch (FDialogs->AskYesNoCancel(QStringLiteral("WorkFile has been changed. Save changes?"))) {
      case TDialogAnswer::Cancel:
        return;
      case TDialogAnswer::Yes:
        if (!SaveWorkFile(AFileName)) return;
        break;
      case TDialogAnswer::No:
        for (TMemoFrame* frame : showing) {
          frame->FMemoChanged = false;
          frame->QorFMXMemo1->SetModified(false);
          frame->QorFMXMemo1->ClearUndoRedo();
        }
        if (TWorkItem* item = FWorkFiles->WorkItemByFileName(AFileName)) item->SetModified(false);
        break;
    }
  }
  // A Save As above may have renamed the document: its entry goes by either name.
  QStringList names{AFileName};
  for (TMemoFrame* frame : showing) names << frame->FPredFileName;
  for (TMemoFrame* frame : showing) {
    if (FPaneLayout.PaneVisible(frame->Tag())) actClosePaneExecute(frame->btnCloseFrame);
  }
  for (const QString& name : names) {
    if (const TWorkItem* item = FWorkFiles->WorkItemByFileName(name)) FWorkFiles->DeleteFromWorkList(name, item->Tag());
    ForgetUnlessOpen(name);
  }
}

}  // namespace iw
