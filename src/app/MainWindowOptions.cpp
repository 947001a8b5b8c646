// The main window's side of the options overlay: opening it with the window's
// values, taking them back on OK, dropping them on Cancel; see OptionsFrame.h.
#include "app/MainWindow.h"
#include "app/MemoFrame.h"
#include "app/OptionsFrame.h"
#include "editor/QorFMXMemo.h"

#include <QPushButton>

namespace iw {

// The frame is built once and reused for every open: Button1 (OK) copies its values into the
// window, Button2 (Cancel) only hides it, and folder picking goes through the window's
// SelectFolder.
void TfrmMain::BuildOptionsFrame() {
  FrameOptions = new TOptionsFrame(this);
  connect(FrameOptions->Button1, &QPushButton::clicked, this, [this] { SaveOptionsFrame(); });
  connect(FrameOptions->Button2, &QPushButton::clicked, this, [this] { CloseOptionsFrame(); });
  FrameOptions->OnSelectFolder = [this](const QString& ATitle, QString& AFolder) {
    return SelectFolder(ATitle, AFolder);
  };
}

// Loads the overlay from the window's own settings on every open, so changes left by an earlier
// Cancel are overwritten rather than shown again.
void TfrmMain::actOptionsExecute() {
  TOptionsValues values;
  values.FMemoSettings = FMemoSettings;
  values.FRTLPath = FRTLPath;
  values.FElementColors = StylerElementColors(Stylers);
  FrameOptions->SetValues(values);
  // The preview memo takes the colours of the selected memo; with no memo selected it keeps the
  // colours it already had.
  if (FSelectedMemo) {
    TQorFMXMemo* preview = FrameOptions->QorFMXMemo1;
    preview->SetStyleColors(FSelectedMemo->StyleColors());
    preview->SetFontColor(FSelectedMemo->FontColor());
    preview->Gutter().SetFontColor(FSelectedMemo->Gutter().FontColor());
  }
  FrameOptions->show();
  FrameOptions->raise();
  FrameOptions->Handle = this;
  FrameOptions->FormShow();
}

// Settings, RTL path and styler colours are applied first; then every pane's memo takes the new
// settings and is repainted, gutter included, before the overlay hides.
void TfrmMain::SaveOptionsFrame() {
  const TOptionsValues values = FrameOptions->Values();
  FMemoSettings = values.FMemoSettings;
  SetRTLPath(values.FRTLPath);
  ApplyStylerElementColors(Stylers, values.FElementColors);
  for (TMemoFrame* frame : Frames()) {
    ApplyMemoSettings(frame->QorFMXMemo1);
    frame->QorFMXMemo1->viewport()->update();
    if (QWidget* gutter = frame->QorFMXMemo1->GetGutter()) gutter->update();
  }
  FrameOptions->hide();
}

void TfrmMain::CloseOptionsFrame() {
  FrameOptions->hide();
}

}  // namespace iw
