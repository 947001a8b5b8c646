// The main window's side of the options overlay: opening it with the window's
// values, taking them back on OK, dropping them on Cancel; see OptionsFrame.h.
#include "app/window/MainWindow.h"
#include "app/panes/MemoFrame.h"
#include "app/settings/OptionsFrame.h"
#include "editor/QorFMXMemo.h"

#include <QPushButton>

namespace iw {

// Built once per window: OK (Button1) copies the overlay's values back through SaveOptionsFrame,
// while Cancel (Button2) only hides the overlay, so the window's own values change only on OK. The
// folder button asks the window's SelectFolder.
void TfrmMain::BuildOptionsFrame() {
  FrameOptions = new TOptionsFrame(this);
  connect(FrameOptions->Button1, &QPushButton::clicked, this, [this] { SaveOptionsFrame(); });
  connect(FrameOptions->Button2, &QPushButton::clicked, this, [this] { CloseOptionsFrame(); });
  FrameOptions->OnSelectFolder = [this](const QString& ATitle, QString& AFolder) {
    return SelectFolder(ATitle, AFolder);
  };
}

// Fills the overlay with the window's current values, one colour vector per styler in StylerColors
// order; SetValues then pads or trims these to the overlay's styler count.
void TfrmMain::actOptionsExecute() {
  TOptionsValues values;
  values.FMemoSettings = FMemoSettings;
  values.FRTLPath = FRTLPath;
  // The user's colours, not those the editors show in this theme.
  for (const TStylerColors& colors : StylerColors()) {
    std::vector<uint32_t>& element = values.FElementColors.emplace_back();
    for (const TElementColor& color : colors.FElements) element.push_back(color.FColor);
  }
  FrameOptions->SetValues(values);
  // The preview takes the selected editor's style colours, font colour and gutter font colour, so
  // it looks like that editor in the current theme; with no selected editor it keeps the colours
  // the overlay set when it was built.
  if (FSelectedMemo) {
    TQorFMXMemo* preview = FrameOptions->QorFMXMemo1;
    preview->SetStyleColors(FSelectedMemo->StyleColors());
    preview->SetFontColor(FSelectedMemo->FontColor());
    preview->Gutter().SetFontColor(FSelectedMemo->Gutter().FontColor());
  }
  FrameOptions->show();
  FrameOptions->raise();
  FrameOptions->Handle = this;
  // Comes after SetValues because FormShow rebuilds the colour editors from the colours just set.
  FrameOptions->FormShow();
}

// Colours are copied by index only where both sides have an entry, so any styler or element
// without a counterpart keeps its colour. Every pane's editor then takes the new settings and
// repaints its text area and gutter.
void TfrmMain::SaveOptionsFrame() {
  const TOptionsValues values = FrameOptions->Values();
  FMemoSettings = values.FMemoSettings;
  SetRTLPath(values.FRTLPath);
  std::vector<TStylerColors>& own = StylerColors();
  for (size_t s = 0; s < own.size() && s < values.FElementColors.size(); ++s) {
    for (size_t i = 0; i < own[s].FElements.size() && i < values.FElementColors[s].size(); ++i) {
      own[s].FElements[i].FColor = values.FElementColors[s][i];
    }
  }
  ShowStylerColors();
  for (TMemoFrame* frame : Frames()) {
    ApplyMemoSettings(frame->QorFMXMemo1);
    frame->QorFMXMemo1->viewport()->update();
    if (QWidget* gutter = frame->QorFMXMemo1->GetGutter()) gutter->update();
  }
  FrameOptions->hide();
}

// Nothing is copied back here; the next opening refills the overlay from the window's values.
void TfrmMain::CloseOptionsFrame() {
  FrameOptions->hide();
}

}  // namespace iw
