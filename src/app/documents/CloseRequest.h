// The main window's close request: the settings are written first, whatever the
// outcome; then every document with unsaved text is asked about, and only once
// every question is answered is anything written.
#pragma once

#include <QString>
#include <QStringList>

namespace iw {

class TUserDialogs;

// What the close request needs of the main window.
class TCloseRequestHost {
 public:
  virtual ~TCloseRequestHost() = default;
  // Writes the settings file; what the user is to be told of a file kept aside
  // meanwhile (empty for nothing). Throws when the settings were not written.
  virtual QString SaveSettings() = 0;
  // The document pane APane (1 to 3) shows when its text has unsaved changes;
  // empty otherwise.
  virtual QString ChangedPaneDocument(int APane) = 0;
  // Saves the pane's text as its save question's Yes does; false when it was not
  // written (the user cancelled its file name, or the write failed and was reported).
  virtual bool SavePaneDocument(int APane) = 0;
  // The working files with changes not written.
  virtual QStringList ModifiedWorkFileNames() = 0;
  // Writes those working files; false when one was not written.
  virtual bool SaveWorkFiles(const QStringList& AFileNames) = 0;
};

// True when the window may close. Each changed document a pane shows is asked
// about once ("Text has been changed. Save changes?"), then, when working files
// not asked about have changes, "There are some unsaved WorkFiles. Save changes?"
// covers them all. Cancel anywhere ends the close at once and changes nothing. No
// changes nothing either: the text is only dropped when the window goes. Once
// every question is answered the documents answered Yes are written; one not
// written keeps the window, with every text that was not written still changed.
// Errors are shown and never escape: a settings file that cannot be written does
// not keep the window open, a failed save does (its text is not lost). A settings
// file that was kept aside is told as a settings error is.
bool CloseQuery(TCloseRequestHost& AHost, TUserDialogs& ADialogs);

}  // namespace iw
