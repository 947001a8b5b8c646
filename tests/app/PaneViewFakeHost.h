// A main window stand-in for the hex and archive views: three panes, the working
// files, scripted dialogs and a record of what the views asked of the window.
#pragma once

#include "app/ScriptedDialogs.h"
#include "app/panes/MemoFrame.h"
#include "app/panes/PaneViewHost.h"
#include "app/documents/WorkFiles.h"
#include "editor/QorFMXMemo.h"

#include <QStringList>
#include <QTreeWidget>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& AText, std::ostream* AOut) {
  *AOut << '"' << AText.toStdString() << '"';
}

namespace iw {

class TFakePaneHost : public TPaneViewHost {
 public:
  TFakePaneHost()
      : Frame1(nullptr, QStringLiteral("MemoFrame1"), 1),
        Frame2(nullptr, QStringLiteral("MemoFrame2"), 2),
        Frame3(nullptr, QStringLiteral("MemoFrame3"), 3),
        WorkList(nullptr) {}

  TUserDialogs& Dialogs() override { return Scripted; }
  TWorkFilesTree* WorkFiles() const override { return const_cast<TWorkFilesTree*>(&WorkList); }
  void SetMemoFocus(TMemoFrame* AFrame) override { Focused = AFrame; }
  void ShowFileName(const QString& AFileName) override { Shown << AFileName; }
  void ShowCaretPos() override { ++CaretShows; }
  void AddToHistoryList(const QString& AFileName) override { History << AFileName; }
  TMemoFrame* GetFrameForSplit(int ASourcePane) override { return ASourcePane == 2 ? &Frame3 : &Frame2; }
  void LoadFrameFromFile(const QString& AFileName, TMemoFrame* AFrame, int ALine, bool AReadOnly) override {
    Loads << QStringLiteral("%1 pane %2 line %3%4")
                 .arg(AFileName)
                 .arg(AFrame->Tag())
                 .arg(ALine)
                 .arg(AReadOnly ? QStringLiteral(" read-only") : QString());
  }
  void ReArrangeMemoFrames() override { ++Rearranged; }
  // The rule of the window: text worth keeping (or changed) is parked; a blank
  // new buffer's entry goes.
  bool ParkPaneDocument(TMemoFrame* AFrame) override {
    ++Parks;
    if (!AllowPark) return false;
    if (AFrame->FShowsText) {
      const TFMXMemoStrings& lines = AFrame->QorFMXMemo1->Lines();
      const bool keep = lines.Count() > 1 || (lines.Count() == 1 && !lines[0].trimmed().isEmpty());
      if (AFrame->FMemoChanged || keep) WorkList.MoveToMemoStream(AFrame);
    }
    return true;
  }
  bool& AddToWorkFilesFlag() override { return AddToWorkFiles; }
  void ShowLanguageLabel(const QString& AText) override { Language = AText; }

  TMemoFrame Frame1;
  TMemoFrame Frame2;
  TMemoFrame Frame3;
  TWorkFilesTree WorkList;
  TScriptedDialogs Scripted;

  TMemoFrame* Focused = nullptr;
  QStringList Shown;
  QStringList History;
  QStringList Loads;
  QString Language;
  int CaretShows = 0;
  int Rearranged = 0;
  int Parks = 0;
  bool AllowPark = true;
  bool AddToWorkFiles = false;
};

// A pane that shows a text document, as the window leaves it after an open.
inline void ShowText(TMemoFrame& AFrame, const QString& AName, const QStringList& ALines) {
  AFrame.treeZipView->hide();
  AFrame.QorFMXMemo1->show();
  AFrame.QorFMXMemo1->Lines().Assign(ALines);
  AFrame.FShowsText = true;
  AFrame.FPredFileName = AName;
}

}  // namespace iw
