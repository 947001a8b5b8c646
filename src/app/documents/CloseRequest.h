// The main window's close request: the settings are written first, whatever the
// outcome; then every pane is asked about unsaved text, then the working files.
#pragma once

namespace iw {

class TUserDialogs;

// What the close request needs of the main window.
class TCloseRequestHost {
 public:
  virtual ~TCloseRequestHost() = default;
  virtual void SaveSettings() = 0;
  // The save question of one pane (1 to 3); false when the user cancelled.
  virtual bool CheckSaveFrame(int APane) = 0;
  // Working files with changes not written.
  virtual int ModifiedWorkFilesCount() = 0;
  // Writes every modified working file; false when one was not written (the user
  // cancelled its file name, or the write failed and was reported).
  virtual bool SaveModifiedWorkFiles() = 0;
};

// True when the window may close. Every pane is asked, also after a Cancel; any
// Cancel keeps the window open. Then, with modified working files, the question
// "There are some unsaved WorkFiles. Save changes?": No closes the window, Yes
// saves them and closes once all were written, Cancel keeps the window.
// Errors are shown and never escape: a settings file that cannot be written does not
// keep the window open, a failed pane question does (its text is not lost).
bool CloseQuery(TCloseRequestHost& AHost, TUserDialogs& ADialogs);

}  // namespace iw
