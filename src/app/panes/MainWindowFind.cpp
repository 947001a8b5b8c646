// The find bar of each pane and the Replace command of the main window.
#include "app/window/MainWindow.h"

#include "app/panes/MemoFrame.h"
#include "app/common/UserDialogs.h"
#include "app/views/HexPane.h"
#include "editor/FindDialogs.h"
#include "editor/QorFMXMemo.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace iw {

void TfrmMain::BuildFindActions() {
  actFind = AddAction(QStringLiteral("actFind"), QStringLiteral("Find..."), {},
                      QKeySequence(Qt::CTRL | Qt::Key_F));
  actFindText = AddAction(QStringLiteral("actFindText"), QStringLiteral("Find"));
  actCloseFindBar = AddAction(QStringLiteral("actCloseFindBar"), QStringLiteral("X"), QStringLiteral("Close FindBar"));
  actReplace = AddAction(QStringLiteral("actReplace"), QStringLiteral("Replace..."));
  connect(actFind, &QAction::triggered, this, [this] { ShowFindBar(); });
  connect(actFindText, &QAction::triggered, this, [this] { ShowFindBar(); });
  connect(actCloseFindBar, &QAction::triggered, this, [this] { actCloseFindBarExecute(sender()); });
  connect(actReplace, &QAction::triggered, this, [this] { ReplaceEdit(); });
  QorFMXMemoFindAndReplaceDialog1 = new TQorFMXMemoFindAndReplaceDialog(this);
  QorFMXMemoFindAndReplaceDialog1->setObjectName(QStringLiteral("QorFMXMemoFindAndReplaceDialog1"));
}

void TfrmMain::WireFindBars() {
  for (TMemoFrame* frame : Frames()) {
    connect(frame->btnFindText, &QPushButton::clicked, actFindText, &QAction::trigger);
    connect(frame->btnCloseFindBar, &QPushButton::clicked, this,
            [this, frame] { actCloseFindBarExecute(frame->btnCloseFindBar); });
    connect(frame->edFindText, &QLineEdit::returnPressed, actFindText, &QAction::trigger);
    // Typed, pasted or set by a search result: Find can run on it at once.
    connect(frame->edFindText, &QLineEdit::textChanged, this, [this] { UpdateFindActions(); });
  }
}

THexPane* TfrmMain::ShownHexPane() const {
  return FSelectedFrame && !FSelectedFrame->HexView1->isHidden() ? FSelectedFrame->HexView1 : nullptr;
}

void TfrmMain::UpdateFindActions() {
  // A hex view is searched but never changed.
  const THexPane* hex = ShownHexPane();
  const bool hasLines = hex ? hex->RowCount() > 0 : FSelectedMemo && FSelectedMemo->Lines().Count() > 0;
  actFind->setEnabled(hasLines);
  actReplace->setEnabled(hasLines && !hex);
  actFindText->setEnabled(hasLines && FSelectedFrame && !FSelectedFrame->edFindText->text().isEmpty());
}

void TfrmMain::ShowFindBar() {
  if (!FSelectedFrame || !FSelectedMemo) return;
  FSelectedFrame->pnlMemoFind->show();
  const QString text = FSelectedFrame->edFindText->text();
  if (THexPane* hex = ShownHexPane()) {
    FSelectedFrame->edFindText->setFocus();
    if (!text.isEmpty()) FindInHexPane(hex, text);
    return;
  }
  if (!text.isEmpty()) {
    TQorFMXFindDialogOptions options;
    options.Include(TQorFMXFindDialogOption::fdoWrapAtEndOfFile).Include(TQorFMXFindDialogOption::fdoDown);
    EditCommand("Error: Find edit: ", [&](TQorFMXMemo* AMemo) { AMemo->FindText(text, options); });
  }
  FSelectedFrame->edFindText->setFocus();
}

// The scan lets events through: the window may close or the pane move on meanwhile.
void TfrmMain::FindInHexPane(THexPane* APane, const QString& AText) {
  const QPointer<TfrmMain> self(this);
  const THexFindResult result = APane->Find(AText);
  if (self && result == THexFindResult::NotFound)
    FDialogs->ShowMessage(QStringLiteral("Finished searching the document. The search item was not found."));
}

void TfrmMain::actCloseFindBarExecute(QObject* ASender) {
  // Only a close button knows which find bar it belongs to.
  auto* button = qobject_cast<QPushButton*>(ASender);
  if (button && button->parentWidget()) button->parentWidget()->hide();
  // A search running in that pane's hex view stops with its bar.
  for (TMemoFrame* frame : Frames())
    if (button && frame->btnCloseFindBar == button) frame->HexView1->StopFind();
}

void TfrmMain::ReplaceEdit() {
  EditCommand("Error: Replace edit: ", [this](TQorFMXMemo* AMemo) {
    QorFMXMemoFindAndReplaceDialog1->SetMemo(AMemo);
    QorFMXMemoFindAndReplaceDialog1->Execute();
  });
}

}  // namespace iw
