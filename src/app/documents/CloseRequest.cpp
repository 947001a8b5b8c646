// The close request; see CloseRequest.h.
#include "app/documents/CloseRequest.h"

#include "app/common/Application.h"
#include "app/common/UserDialogs.h"
#include "platform/QtPaths.h"

#include <QList>

#include <exception>

namespace iw {
bool CloseQuery(TCloseRequestHost& AHost, TUserDialogs& ADialogs) {
  // Settings are written first, and their failure is only shown: the close goes on to the
  // questions.
  try {
    const QString kept = AHost.SaveSettings();
    if (!kept.isEmpty()) ADialogs.ShowMessage(QStringLiteral("Error: Save settings: ") + kept);
  } catch (...) {
    ADialogs.ShowMessage(CurrentErrorText("Error: Save settings: "));
  }
  try {
    QStringList asked;
    QList<int> panesToSave;
    // Every question is asked before anything is written, so a Cancel at any point leaves every
    // document untouched.
    for (int pane = 1; pane <= 3; ++pane) {
      const QString document = AHost.ChangedPaneDocument(pane);
      if (document.isEmpty() || ContainsFileName(asked, document)) continue;  // two panes, one document: one question
      asked << document;
      switch (ADialogs.AskYesNoCancel(QStringLiteral("Text has been changed. Save changes?"))) {
        case TDialogAnswer::Cancel:
          return false;
        case TDialogAnswer::Yes:
          panesToSave << pane;
          break;
        case TDialogAnswer::No:
          break;
      }
    }
    QStringList workFiles;
    // Working files that a pane question already covered are left out, so one file is never asked
    // about twice.
    for (const QString& name : AHost.ModifiedWorkFileNames()) {
      if (!ContainsFileName(asked, name)) workFiles << name;
    }
    bool saveWorkFiles = false;
    if (!workFiles.isEmpty()) {
      switch (ADialogs.AskYesNoCancel(QStringLiteral("There are some unsaved WorkFiles. Save changes?"))) {
        case TDialogAnswer::Cancel:
          return false;
        case TDialogAnswer::Yes:
          saveWorkFiles = true;
          break;
        case TDialogAnswer::No:
          break;
      }
    }
    // Saves run in pane order; the first one that fails returns at once, so later panes and the
    // working files stay unwritten.
    for (const int pane : panesToSave) {
      if (!AHost.SavePaneDocument(pane)) return false;
    }
    return !saveWorkFiles || AHost.SaveWorkFiles(workFiles);
  } catch (...) {
    // This catches an error thrown by the questions or by the saves, and either one keeps the
    // window open.
    ADialogs.ShowMessage(CurrentErrorText("Error: Save file: "));
    return false;
  }
}

}  // namespace iw
