// The close request; see CloseRequest.h.
#include "app/documents/CloseRequest.h"

#include "app/common/Application.h"
#include "app/common/UserDialogs.h"

#include <exception>

namespace iw {

bool CloseQuery(TCloseRequestHost& AHost, TUserDialogs& ADialogs) {
  try {
    AHost.SaveSettings();
  } catch (...) {
    ADialogs.ShowMessage(CurrentErrorText("Error: Save settings: "));
  }
  bool cancelled = false;
  for (int pane = 1; pane <= 3; ++pane) {
    try {
      if (!AHost.CheckSaveFrame(pane)) cancelled = true;
    } catch (...) {
      ADialogs.ShowMessage(CurrentErrorText("Error: Save file: "));
      cancelled = true;
    }
  }
  if (cancelled) return false;
  if (AHost.ModifiedWorkFilesCount() == 0) return true;
  switch (ADialogs.AskYesNoCancel(QStringLiteral("There are some unsaved WorkFiles. Save changes?"))) {
    case TDialogAnswer::No:
      return true;
    case TDialogAnswer::Yes:
      try {
        return AHost.SaveModifiedWorkFiles();
      } catch (...) {
        ADialogs.ShowMessage(CurrentErrorText("Error: Save file: "));
        return false;
      }
    case TDialogAnswer::Cancel:
      break;
  }
  return false;
}

}  // namespace iw
