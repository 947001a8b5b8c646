// What the hex view and the archive view need of the main window: TfrmMain
// implements it (most members are its own operations under the same names);
// tests put a small fake in.
#pragma once

#include <QString>

namespace iw {

class TMemoFrame;
class TUserDialogs;
class TWorkFilesTree;

class TPaneViewHost {
 public:
  virtual ~TPaneViewHost() = default;

  // The window's own operations.
  virtual TUserDialogs& Dialogs() = 0;
  virtual TWorkFilesTree* WorkFiles() const = 0;
  virtual void SetMemoFocus(TMemoFrame* AFrame) = 0;
  virtual void ShowFileName(const QString& AFileName) = 0;
  virtual void ShowCaretPos() = 0;
  virtual void AddToHistoryList(const QString& AFileName) = 0;
  virtual TMemoFrame* GetFrameForSplit(int ASourcePane) = 0;
  // The pane beside ASourcePane that takes a document opened from it: a hidden one
  // made visible, else a visible one (TPaneLayout::FrameBeside).
  virtual TMemoFrame* GetFrameBeside(int ASourcePane) { return GetFrameForSplit(ASourcePane); }
  virtual void LoadFrameFromFile(const QString& AFileName, TMemoFrame* AFrame, int ALine, bool AReadOnly) = 0;
  virtual void ReArrangeMemoFrames() = 0;

  // Makes the pane's document ready to be replaced: asks first about changed text
  // no working file would keep, parks the text in its working file, drops a blank
  // new buffer's entry. False (the open stops, the pane keeps its document) when
  // the user cancelled or parking failed (after saying why).
  virtual bool ParkPaneDocument(TMemoFrame* AFrame) = 0;
  // The window's FAddToWorkFiles: whether the file being opened also goes into
  // the working files.
  virtual bool& AddToWorkFilesFlag() = 0;
  // The status bar's language label.
  virtual void ShowLanguageLabel(const QString& AText) = 0;
};

// Clears the window's FAddToWorkFiles when an open ends, on every path: left set,
// it would add the next file opened anywhere to the working files.
class TAddToWorkFilesReset {
 public:
  explicit TAddToWorkFilesReset(TPaneViewHost& AHost) : FFlag(AHost.AddToWorkFilesFlag()) {}
  ~TAddToWorkFilesReset() { FFlag = false; }
  TAddToWorkFilesReset(const TAddToWorkFilesReset&) = delete;
  TAddToWorkFilesReset& operator=(const TAddToWorkFilesReset&) = delete;

 private:
  bool& FFlag;
};

}  // namespace iw
