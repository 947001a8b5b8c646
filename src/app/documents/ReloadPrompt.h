// The reload question of a pane whose file changed on disk, and the reload itself.
//
// The file watch (TMonitoring) reports a changed name; SetFileChanged marks the panes
// showing it and its working file. When such a pane gets the focus CheckFileChanged
// asks "Module "..." time/date changed. Reload?": Yes reloads the file into every
// pane showing it, each at the same caret line, with the same read-only state and
// in the language it showed the text in (one chosen in the syntax menu too); No
// forgets the change, closing the box leaves it for the next focus. A pane with
// unsaved changes asks once more before they are thrown away, with No as the
// default, so that Enter twice loses nothing.
//
// A file deleted outside is asked about as deleted: Yes keeps the pane's text as an
// unsaved document under its name, which Save writes back without asking again.
//
// The documents' disk stamp of the file (what a save compares with) moves only when
// every pane has the new text; a reload that fails says why and leaves it as it
// was, so that the next save asks before writing over the outside change.
#pragma once

#include "app/documents/DiskStamps.h"

#include <QString>

#include <optional>

class QObject;
class TQorFMXMemoCustomStyler;

namespace iw {

class TMemoFrame;
class TUserDialogs;

// What the reload needs of the main window.
class TReloadHost {
 public:
  virtual ~TReloadHost() = default;
  // The pane numbered ATag (1 to 3), or none.
  virtual TMemoFrame* GetMemoFrameByTag(int ATag) const = 0;
  // The working files: the changed flag of the entry of a name, and its parked text
  // read again from the file.
  virtual void WorkFilesSetFileChanges(const QString& AFileName, bool AValue) = 0;
  virtual void WorkFilesReloadStream(const QString& AFileName) = 0;
  // The text loader. It reports its own errors (or throws); when the load went
  // through, the pane's FPredFileName is AFileName.
  virtual void LoadFrameFromFile(const QString& AFileName, TMemoFrame* AFrame, int ALine, bool AReadOnly) = 0;
  // AFrame's text shown in AStyler's language (none: plain text), the status bar
  // following when it is the focused pane.
  virtual void SetPaneStyler(TMemoFrame* AFrame, TQorFMXMemoCustomStyler* AStyler) = 0;
  // Opens the file paired with AFileName beside it, when there is one.
  virtual void OpenPairedFile(const QString& AFileName) = 0;
  // The disk stamp the documents know for the file (TDiskStamps::Known), and
  // setting it (none forgets it).
  virtual std::optional<TDiskStamp> KnownDiskStamp(const QString& AFileName) const = 0;
  virtual void SetDiskStamp(const QString& AFileName, const std::optional<TDiskStamp>& AStamp) = 0;
};

class TReloadPrompt {
 public:
  TReloadPrompt(TReloadHost& AHost, TUserDialogs& ADialogs) : FHost(AHost), FDialogs(ADialogs) {}

  // The watch's OnFileChanges handler: every pane whose document, trimmed, is the
  // trimmed name exactly is marked changed, and so is the name's working file;
  // nothing when the file is as the documents last read or wrote it (an own save).
  void SetFileChanged(const QString& AFileName);
  // Asks about a pane marked changed; nothing for none or an unmarked pane, nor while
  // the question is already open (the box moves the focus about).
  void CheckFileChanged(TMemoFrame* AFrame);
  // Reloads the pane's file (the sender). A file that has gone leaves the pane as it
  // is, still marked changed (the next question tells it is deleted); a load that
  // fails leaves the pane showing its document, still marked changed.
  void actReloadFrameExecute(QObject* ASender);

 private:
  void AskChanged(TMemoFrame* AFrame);
  void AskDeleted(TMemoFrame* AFrame);
  void ForgetChange(TMemoFrame* AFrame);
  void MarkChanged(TMemoFrame* AFrame, const QString& AFileName);

  TReloadHost& FHost;
  TUserDialogs& FDialogs;
  bool FAsking = false;
};

}  // namespace iw
