// The main window's side of code completion; see CompletionGlue.h.
#include "app/completion/CompletionGlue.h"

#include "app/window/MainWindow.h"
#include "app/panes/MemoFrame.h"
#include "completion/CodeCompleteInfo.h"
#include "completion/CodeConst.h"
#include "editor/CustomStyler.h"
#include "editor/MemoPopup.h"
#include "editor/QorFMXMemo.h"
#include "pascal/ParserException.h"
#include "pascal/SimplePasPar.h"
#include "platform/QtPaths.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidgetItem>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace iw {

namespace {

using completion::TConst;

// Runs a handler body; nothing an engine call throws leaves a Qt event.
template <class TFunc>
void Guarded(const char* AWhat, TFunc&& AFunc) {
  try {
    AFunc();
  } catch (const std::exception& e) {
    qWarning("Completion %s failed: %s", AWhat, e.what());
  } catch (...) {
    qWarning("Completion %s failed", AWhat);
  }
}

thread_local uint64_t GFixedWordLookups = 0;

QString Utf8(std::string_view AText) { return QString::fromUtf8(AText.data(), static_cast<qsizetype>(AText.size())); }

// Blanks and control characters off both ends.
QString TrimControls(const QString& AText) {
  qsizetype from = 0, to = AText.size();
  while (from < to && AText[from].unicode() <= 32) ++from;
  while (to > from && AText[to - 1].unicode() <= 32) --to;
  return AText.mid(from, to - from);
}

bool IsNameChar(QChar AChar) {
  return AChar.isLetterOrNumber() || AChar == u'_';
}

// Where the bracket group that ends just before AEnd opens (AOpen ... AClose,
// nested pairs skipped), or -1; ACommas counts the commas at its own level.
// AAllowed says which other characters a group may hold.
qsizetype GroupStart(const QString& AText, qsizetype AEnd, QChar AOpen, QChar AClose, int& ACommas,
                     bool (*AAllowed)(QChar)) {
  ACommas = 0;
  int depth = 0;
  for (qsizetype i = AEnd - 1; i >= 0; --i) {
    const QChar c = AText[i];
    if (c == AClose)
      ++depth;
    else if (c == AOpen && --depth == 0)
      return i;
    else if (c == u',' && depth == 1)
      ++ACommas;
    else if (AAllowed && !AAllowed(c) && c != u',')
      return -1;
  }
  return -1;
}

// Whether the text between a "<" and its ">" can be type arguments: names
// (dotted, with their own arguments), separated by commas. «A<>B», «A<1>B»
// and «A< >B» are comparisons.
bool IsTypeList(QStringView AText) {
  int depth = 0;
  bool atStart = true;
  for (const QChar c : AText) {
    if (c == u' ') continue;
    if (atStart && !(c.isLetter() || c == u'_' || c == u'&')) return false;
    atStart = false;
    if (c == u'<') {
      ++depth;
      atStart = true;
    } else if (c == u'>') {
      --depth;
    } else if (c == u',') {
      atStart = true;
    }
  }
  return !atStart && depth == 0;
}

// The dotted name at the end of an editor word, which runs on through
// operators («x:=Foo.», «a+Bar.Ba»): the operand the lookup resolves;
// «Foo(Bar).Baz.Qu» gives «Baz.Qu». An index stays as its brackets with a comma
// per further dimension («A[i, j].» gives «A[,].»), type arguments go
// («TBox<Integer>.Create» gives «TBox.Create»). A "^" of «P^.X» goes, as the
// lookup follows a pointer by itself, and so does the "&" of an escaped name.
QString TrailingName(const QString& AWord) {
  QString name;
  qsizetype end = AWord.size();
  while (end > 0) {
    const QChar c = AWord[end - 1];
    if (IsNameChar(c) || c == u'.') {
      name.prepend(c);
      --end;
      continue;
    }
    if (c == u'^' || c == u'&') {
      --end;
      continue;
    }
    int commas = 0;
    qsizetype start = -1;
    if (c == u']')
      start = GroupStart(AWord, end, u'[', u']', commas, nullptr);
    else if (c == u'>')
      start = GroupStart(AWord, end, u'<', u'>', commas, [](QChar x) {
        return IsNameChar(x) || x == u'.' || x == u' ' || x == u'<' || x == u'>';
      });
    // A group counts only right after a name or another index: «(A)[0]» and a
    // comparison «a > b» end the name.
    if (start <= 0) break;
    if (c == u'>' && !IsTypeList(QStringView(AWord).mid(start + 1, end - start - 2))) break;
    const QChar before = AWord[start - 1];
    if (!IsNameChar(before) && !(c == u']' && before == u']') && before != u'^') break;
    if (c == u']') name.prepend(u'[' + QString(commas, u',') + u']');
    end = start;
  }
  return name;
}

bool HasText(const TQorFMXMemo* AMemo) {
  const TFMXMemoStrings& lines = AMemo->Lines();
  return lines.Count() > 1 || (lines.Count() == 1 && !lines[0].isEmpty());
}

// The right margin of an item's name: the gap before its detail.
constexpr int TextRightMargin = 4;
constexpr int ItemPadding = 3;

// The list style "menuAutoCompleteListStyle": the name, the detail right after
// it, dimmed, and the kind (when there is one) at the right edge.
class TCompletionItemStyle : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
    QStyleOptionViewItem option = AOption;
    initStyleOption(&option, AIndex);
    const QString name = option.text;
    option.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &option, APainter, widget);

    const QString kind = AIndex.data(CompletionKindRole).toString();
    const TCompletionItemLayout layout = TCompletionGlue::CompletionItemApplyStyle(
        name, AIndex.data(CompletionDetailRole).toString(), kind, option.font);
    const bool selected = option.state & QStyle::State_Selected;
    QColor pen = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QVariant fore = AIndex.data(Qt::ForegroundRole);
    if (fore.canConvert<QBrush>()) pen = fore.value<QBrush>().color();
    QColor dim = pen;
    dim.setAlphaF(0.6f);

    const QRect r = option.rect.adjusted(ItemPadding, 0, -ItemPadding, 0);
    APainter->save();
    APainter->setFont(option.font);
    APainter->setPen(pen);
    APainter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, name);
    APainter->setPen(dim);
    APainter->drawText(r.adjusted(layout.DescriptLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, layout.Descript);
    if (layout.LayDetailVisible) APainter->drawText(r, Qt::AlignRight | Qt::AlignVCenter, kind);
    APainter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
    QStyleOptionViewItem option = AOption;
    initStyleOption(&option, AIndex);
    const QString kind = AIndex.data(CompletionKindRole).toString();
    const TCompletionItemLayout layout = TCompletionGlue::CompletionItemApplyStyle(
        option.text, AIndex.data(CompletionDetailRole).toString(), kind, option.font);
    int width = layout.DescriptLeft + TCompletionGlue::FitTextWidth(layout.Descript, option.font, 0);
    if (layout.LayDetailVisible) width += 2 * TextRightMargin + TCompletionGlue::FitTextWidth(kind, option.font, 0);
    QSize size = QStyledItemDelegate::sizeHint(AOption, AIndex);
    size.setWidth(qMax(size.width(), width + 2 * ItemPadding));
    return size;
  }
};

}  // namespace

// ---- TParsePause ---------------------------------------------------------------------------

TParsePause::TParsePause(QTimer* ATimer) : FTimer(ATimer) {
  if (!FTimer) return;
  FWasActive = FTimer->isActive();
  FTimer->stop();
}

TParsePause::~TParsePause() {
  if (FTimer && FWasActive) FTimer->start();
}

// ---- start-up and shutdown ------------------------------------------------------------------

TCompletionGlue::TCompletionGlue(TfrmMain* AOwner)
    : QObject(AOwner), FOwner(AOwner), FWorkerOwner(std::make_shared<TWorkerOwner<TCompletionGlue>>(this)) {
  setObjectName(QStringLiteral("CompletionGlue"));

  ParseTimer = new QTimer(this);
  ParseTimer->setObjectName(QStringLiteral("ParseTimer"));
  ParseTimer->setInterval(1000);
  connect(ParseTimer, &QTimer::timeout, this, [this] { ParseTimerTimer(); });

  popupCCPlatform = new QMenu(AOwner);
  popupCCPlatform->setObjectName(QStringLiteral("popupCCPlatform"));
  const auto addItem = [this](const char* AName, const char* AText) {
    QAction* item = popupCCPlatform->addAction(QString::fromLatin1(AText));
    item->setObjectName(QString::fromLatin1(AName));
    connect(item, &QAction::triggered, this, [this, item] { ChangeCCPlatform(item); });
    return item;
  };
  WindowsMI = addItem("WindowsMI", "MSWINDOWS");
  AndroidMI = addItem("AndroidMI", "ANDROID");
  MacosMI = addItem("MacosMI", "MACOS");
  IOSMI = addItem("IOSMI", "IOS");
  LinuxMI = addItem("LinuxMI", "LINUX");

  const QString caption = QStringLiteral("Change Code Completion Platform");
  actChangeCCPlatform = new QAction(caption, AOwner);
  actChangeCCPlatform->setObjectName(QStringLiteral("actChangeCCPlatform"));
  actChangeCCPlatform->setProperty("Category", QStringLiteral("MainProgram"));
  actChangeCCPlatform->setProperty("Hint", caption);
  actChangeCCPlatform->setToolTip(caption);
  AOwner->addAction(actChangeCCPlatform);
  AOwner->ActionList1 << actChangeCCPlatform;
  connect(actChangeCCPlatform, &QAction::triggered, this, [this] { actChangeCCPlatformExecute(); });

  QToolButton* button = AOwner->btnCCPlatform;
  button->setFixedWidth(104);
  button->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(button, &QToolButton::clicked, actChangeCCPlatform, &QAction::trigger);
  connect(button, &QWidget::customContextMenuRequested, this,
          [this] { Guarded("platform menu", [&] { actChangeCCPlatformExecute(); }); });

  // The hidden editor that reads words and tokens: trailing blanks count.
  TQorFMXMemo* tokens = AOwner->GetTokenMemo;
  tokens->AutoCompletion().SetStartToken(QStringLiteral("."));
  tokens->SetCaseSensitive(false);
  tokens->SetTabSize(4);
  tokens->SetTrimTrailingSpaces(false);

  FLock = false;
  FBktPos = QPoint(-1, -1);
  FToken.clear();
  FCodeText.clear();
  QString folder = ProductFolder();
  while (folder.endsWith(u'/')) folder.chop(1);
  FCodeCompleteInfo = std::make_shared<completion::TCodeCompleteInfo>(folder.toStdString());
  // Units arrived: a list that found nothing is asked again, once per burst.
  FCodeCompleteInfo->SetOnUnitsChanged([this] {
    if (!FRetryPosted.exchange(true))
      QMetaObject::invokeMethod(
          this, [this] { RetryPendingList(); }, Qt::QueuedConnection);
  });
  SetOpenParam(false);
  for (TQorFMXMemoCustomStyler* styler : AOwner->Stylers) {
    if (!styler || styler->objectName() != QStringLiteral("QorFMXMemoPascalStyler1")) continue;
    QStringList words = styler->AutoCompletion();
    for (std::string_view word : TConst::PASCAL_CONST) words << Utf8(word);
    styler->SetAutoCompletion(words);
  }
  FSourcePath = AOwner->RTLPath();
  FCodeCompleteInfo->SetPathList(FSourcePath.toStdString());
  // The platform whose defines the engine uses from the start.
  AOwner->lblChangeCCPlatform->setText(QString::fromStdString(FCodeCompleteInfo->CurrentPlatform()));
  ParseTimer->start();
}

TCompletionGlue::~TCompletionGlue() {
  // No parse result and no word from the engine reaches this object from here on.
  FWorkerOwner->CutOff();
  if (FCodeCompleteInfo) FCodeCompleteInfo->SetOnUnitsChanged(nullptr);
  ParseTimer->stop();
  // The editors outlive this object by a little: a focus change while the window
  // is taken down must not reach it.
  for (const QPointer<TQorFMXMemo>& memo : FWiredMemos) {
    if (!memo) continue;
    memo->OnKeyDown = nullptr;
    memo->OnEnter = nullptr;
    memo->OnCursorChange = nullptr;
    memo->OnGetAutoCompletionList = nullptr;
    memo->OnInsertAutoCompletionEntry = nullptr;
    memo->OnAutoCompletionCustomizeList = nullptr;
    memo->OnAutoCompletionCustomizeItem = nullptr;
  }
  FParses.Stop();
  FCodeText.clear();
  try {
    FCodeCompleteInfo->SaveUnits();
  } catch (...) {
    // Shutdown goes on: a unit cache that cannot be written is only slower next time.
  }
  // The engine's destructor waits for its loader and readers, and the running
  // parse may still use it: it ends on a thread of its own (or on the parse's,
  // whichever lets it go last). Without a thread to be had it ends here, waiting.
  FCodeCompleteInfo->Terminate();
  RunDetached("completion end", [engine = std::move(FCodeCompleteInfo)]() mutable { engine.reset(); });
}

void TCompletionGlue::WaitForParses() {
  FParses.WaitUntilIdle();
}

void TCompletionGlue::WireMemo(TQorFMXMemo* AMemo) {
  FWiredMemos << AMemo;
  AMemo->OnKeyDown = [this](TQorFMXMemo* Sender, int& Key, QChar& KeyChar, TShiftState Shift) {
    MemoKeyDown(Sender, Key, KeyChar, Shift);
  };
  AMemo->OnEnter = [this](TQorFMXMemo* Sender) { MemoCursorChange(Sender); };
  AMemo->OnCursorChange = [this](TMemoCore* Sender) { MemoCursorChange(Sender); };
  AMemo->OnGetAutoCompletionList = [this](TQorFMXMemo* Sender, const QString& AToken, QStringList& AList) {
    CompletionGetList(Sender, AToken, AList);
  };
  AMemo->OnInsertAutoCompletionEntry = [this](TQorFMXMemo* Sender, QString& AEntry) {
    CompletionInsertEntry(Sender, AEntry);
  };
  AMemo->OnAutoCompletionCustomizeList = [this](TQorFMXMemo* Sender, TMemoComboListBox* AList) {
    CompletionCustomizeList(Sender, AList);
  };
  AMemo->OnAutoCompletionCustomizeItem = [this](TQorFMXMemo* Sender, QListWidgetItem* AItem) {
    CompletionCustomizeItem(Sender, AItem);
  };
}

void TCompletionGlue::SetSourcePath(const QString& AFolder) {
  const QString path = FOwner->RTLPath() + QStringLiteral("\n") + AFolder;
  if (path == FSourcePath) return;
  FSourcePath = path;
  // The setting's folders as «complete --path» reads them; the document's
  // folder as it is, whatever characters its name holds.
  std::vector<std::string> folders = completion::TCodeCompleteInfo::SplitSearchPath(FOwner->RTLPath().toStdString());
  if (!AFolder.isEmpty()) folders.push_back(AFolder.toStdString());
  Guarded("search path", [&] { FCodeCompleteInfo->SetPathList(std::move(folders)); });
}

bool TCompletionGlue::IsPascal() const { return FOwner->lbStyleSetting->text() == QStringLiteral("Pascal"); }

// ---- parsing ---------------------------------------------------------------------------------

void TCompletionGlue::ParseTimerTimer() {
  ShowHeldStatus();
  TQorFMXMemo* memo = FOwner->FSelectedMemo;
  if (!memo) return;
  if (!FHeldStatus.Memo && !memo->PopupOpen() && IsPascal()) ShowUnitFailures();
  HandOverFocusedText();
}

void TCompletionGlue::HandOverFocusedText() {
  TQorFMXMemo* memo = FOwner->FSelectedMemo;
  if (!memo) return;
  // Nothing changed since the text was last handed over: a tick costs nothing
  // however large the text (copying and comparing 7 MB took 30 ms a second).
  const quint64 changes = memo->Lines().ChangeCount();
  if (memo == FLookedMemo && changes == FLookedChanges && !FCodeText.isEmpty()) return;
  // A text too large to be parsed is not even copied (the tick comes every
  // second): the status bar says why completion has nothing new.
  // The engine is given the lines joined by CR LF; the status names the
  // text's own size, a line break counted once.
  const TFMXMemoStrings& lines = memo->Lines();
  size_t characters = 0;
  for (int i = 0; i < lines.Count(); ++i) characters += static_cast<size_t>(lines.LineLength(i));
  const size_t breaks = static_cast<size_t>(lines.Count());
  if (characters + 2 * breaks > completion::TCodeCompleteInfo::kMaxParseSize) {
    if (!IsPascal()) return;
    FCodeText.clear();
    ++FParseSerial;  // a parse still running is of an older text
    const QString status =
        QString::fromStdString(completion::TCodeCompleteInfo::TooLargeMessage(characters + breaks));
    if (FOwner->lblCompile->text() != status) SetParseStatus(status);
    return;
  }
  ++FTextReads;
  const bool looked = HandOverCode(memo->Lines().Text());
  FLookedMemo = looked ? memo : nullptr;
  FLookedChanges = changes;
}

void TCompletionGlue::ChangeCode(const QString& ASourceCode) { HandOverCode(ASourceCode); }

bool TCompletionGlue::HandOverCode(const QString& ASourceCode) {
  TMemoFrame* frame = FOwner->FSelectedFrame;
  if (!frame || !IsPascal()) return false;
  const QString suffix = QFileInfo(frame->lbFileName->text()).suffix();
  const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
  if (extension == QStringLiteral(".fmx") || extension == QStringLiteral(".dfm")) return false;
  const QString& source = ASourceCode;
  if (source.isEmpty()) return false;
  // Only the very text parsed last counts as unchanged: one cut at either end
  // (a typed character deleted again, the first lines deleted) is parsed
  // again. Texts of different lengths differ at once, and the text is kept
  // shared, not copied (completion_glue_bench, a tick after an edit that left
  // 2.4 MB as they were: 2.1 to 2.5 ms, most of it reading the text out of the
  // editor; a search for the text inside the last one, rebuilt from its
  // lines, took 7 to 11 ms).
  if (source == FCodeText) return true;
  // The units it uses are looked for beside the document it came from, whichever
  // way that document reached the pane.
  SetSourcePath(frame->lbFilePath->text());
  FCodeText = source;
  FHandedDocument = frame->FPredFileName;

  const uint64_t serial = ++FParseSerial;
  const QPointer<TQorFMXMemo> memo = frame->QorFMXMemo1;
  const QString document = frame->FPredFileName;
  const std::u16string text = ToU16(source);
  // Include files are read beside the document, as when it is parsed from disk.
  const std::string fileName = (frame->lbFilePath->text() + frame->lbFileName->text()).toStdString();
  auto parse = [owner = FWorkerOwner, engine = FCodeCompleteInfo, text, fileName, serial, memo, document] {
    QElapsedTimer clock;
    clock.start();
    QString result;
    try {
      result = engine->ParseFromText(text, true, {}, fileName) ? QStringLiteral("Success")
                                                                : QString();
    } catch (const EParserException& e) {
      result = QStringLiteral("[%1, %2] %3").arg(e.Line()).arg(e.Col()).arg(FromU16(e.Message()));
    } catch (const pascal::ESyntaxError& e) {
      // The text ended where the grammar still expected something: as much a
      // failure of this text as any other syntax error.
      result = QStringLiteral("[%1, %2] %3").arg(e.PosXY.Y).arg(e.PosXY.X).arg(FromU16(e.Message()));
    } catch (const std::exception& e) {
      result = QString::fromUtf8(e.what());
    } catch (...) {
      return;
    }
    const QString status = result + QStringLiteral(" Time : ") + QString::number(clock.elapsed());
    owner->Post([serial, memo, document, status](TCompletionGlue& AGlue) {
      AGlue.ShowParseResult(serial, memo, document, status);
    });
  };
  // It takes the place of a text still waiting, which is older. Without a
  // thread to parse it, the next tick hands it over again.
  if (!FParses.Run(std::move(parse))) FCodeText.clear();
  return true;
}

void TCompletionGlue::ShowParseResult(uint64_t ASerial, const QPointer<TQorFMXMemo>& AMemo,
                                      const QString& ADocument, const QString& AText) {
  // The newest result of the document, whichever pane shows it now: it shows
  // again when the document comes back to a focused pane.
  TParseStatus& status = FParseStatuses[ADocument];
  if (ASerial >= status.Serial) status = {ASerial, AText};
  RetryPendingList();                   // the text's own names are known now
  if (ASerial != FParseSerial) return;  // a newer parse is on its way
  // The result is of a document the focused pane no longer shows. Another pane
  // may show it now (Split while the parse ran): the result is the document's.
  if (!AMemo || !ShowsDocument(ADocument)) return;
  // The list covers nothing of the status bar, but a status that changes under
  // it distracts: the result waits until the list closes.
  FHeldStatus = {ASerial, FOwner->FSelectedMemo, ADocument, AText};
  ShowHeldStatus();
}

void TCompletionGlue::ShowHeldStatus() {
  if (!FHeldStatus.Memo) return;
  TQorFMXMemo* memo = FHeldStatus.Memo;
  if (FHeldStatus.Serial != FParseSerial || memo != FOwner->FSelectedMemo || !ShowsDocument(FHeldStatus.Document)) {
    FHeldStatus = {};  // a newer parse, another editor or document: this result is stale
    return;
  }
  if (memo->PopupOpen()) return;
  if (HasText(memo)) SetParseStatus(FHeldStatus.Text);
  FHeldStatus = {};
}

// ---- the parse status ------------------------------------------------------------------------

bool TCompletionGlue::ShowsDocument(const QString& ADocument) const {
  const TMemoFrame* frame = FOwner->FSelectedFrame;
  return frame && !ADocument.isEmpty() && frame->FPredFileName == ADocument;
}

void TCompletionGlue::SetParseStatus(const QString& AText) {
  FOwner->lblCompile->setText(AText);
  if (const TMemoFrame* frame = FOwner->FSelectedFrame) FParseStatuses[frame->FPredFileName].Text = AText;
}

void TCompletionGlue::ShowParseStatusOf(const TMemoFrame* AFrame) {
  const bool pascalText = AFrame && AFrame == FOwner->FSelectedFrame && TfrmMain::ShowsText(AFrame) && IsPascal();
  const auto status = pascalText ? FParseStatuses.constFind(AFrame->FPredFileName) : FParseStatuses.cend();
  FOwner->lblCompile->setText(status != FParseStatuses.cend() ? status->Text : QString());
  // The engine's current unit is of another document: this one's text, as
  // it is before any key changes it, is parsed now rather than on the tick.
  if (pascalText && AFrame->FPredFileName != FHandedDocument)
    Guarded("parse", [&] { HandOverFocusedText(); });
}

void TCompletionGlue::ShowUnitFailures() {
  if (!FCodeCompleteInfo) return;
  const std::vector<std::string> failures = FCodeCompleteInfo->TakeUnitFailures();
  if (failures.empty()) return;
  // Each used unit that failed to load is told once, after the parse result;
  // a later batch takes the place of an earlier one, so the line never grows.
  QString text = QString::fromStdString(failures.front());
  if (failures.size() > 1) text += QStringLiteral(" (and %1 more)").arg(failures.size() - 1);
  const QString status = FOwner->lblCompile->text().section(QStringLiteral(" | "), 0, 0);
  SetParseStatus(status.isEmpty() ? text : status + QStringLiteral(" | ") + text);
}

bool TCompletionGlue::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // A completion list closed: a parse result held while it was open shows now
  // (once the editor has seen the list go).
  if (AEvent->type() == QEvent::Hide)
    QTimer::singleShot(0, this, [this] { ShowHeldStatus(); });
  return QObject::eventFilter(AWatched, AEvent);
}

// ---- caret and keys ------------------------------------------------------------------------

void TCompletionGlue::MemoKeyDown(TQorFMXMemo* Sender, int& Key, QChar& KeyChar, TShiftState Shift) {
  Q_UNUSED(Key);
  Q_UNUSED(Shift);
  Guarded("key", [&] {
    if (KeyChar == u'(') {
      FLock = true;
      SetOpenParam(true);
      FBktPos = QPoint(Sender->CurX(), Sender->CurY());
    } else if (KeyChar == u')') {
      SetOpenParam(false);
      if (Sender->PopupOpen()) {
        Sender->Popup()->HidePopup();
        if (Sender->isVisible()) Sender->setFocus(Qt::PopupFocusReason);
      }
    }
  });
}

void TCompletionGlue::MemoCursorChange(TMemoCore* Sender) {
  if (!Sender || !IsPascal()) return;
  Guarded("caret", [&] {
    FLock = FLock && Sender->CurY() == FBktPos.y() && FBktPos.x() < Sender->CurX();
    SetOpenParam(FLock && FOpenParam);
    FCodeCompleteInfo->FindMethod({Sender->CurX(), Sender->CurY() + 1});
  });
}

void TCompletionGlue::SetOpenParam(bool AValue) {
  FOpenParam = AValue;
  if (!AValue && FCodeCompleteInfo) FCodeCompleteInfo->SetPrevListIsParams(false);
}

// ---- the completion list -------------------------------------------------------------------

void TCompletionGlue::CompletionGetList(TQorFMXMemo* Sender, const QString& AToken, QStringList& AList) {
  Q_UNUSED(AToken);
  if (!Sender || !IsPascal()) return;
  Guarded("list", [&] {
    FPendingList = {};
    // Asked before the lookup: what is on its way now may decide the answer.
    const bool coming = FParses.Busy() || FCodeCompleteInfo->Loading();
    bool params = false;
    const QString context = ExtractCompletionContext(Sender, Sender->CurX(), Sender->CurY(), &params);
    std::vector<std::string> entries;
    bool complete = true;
    const bool found =
        FCodeCompleteInfo->TryGetValue(context.toStdString(), entries, true, params, &complete);
    FParamList = found && params;
    // Members of what is not known yet, or of a type whose ancestors are not
    // all known yet: asked again when units arrive, shown whole.
    if ((!found && !context.isEmpty() && !params) || (found && !complete && coming)) {
      if (coming)
        FPendingList = {Sender, QPoint(Sender->CurX(), Sender->CurY()), Sender->Lines().ChangeCount()};
      return;
    }
    if (!found) {
      // Nothing typed yet, or a bracket that opens no known call: every name in scope.
      entries = FCodeCompleteInfo->BareNames({});
      if (entries.empty()) return;
    }
    const QString bug = Utf8(TConst::AST_STRING_BUG);
    const QString fix = Utf8(TConst::AST_STRING_FIX);
    // A member or parameter list replaces the editor's words; the names a bare
    // name lists come before the fixed Pascal words, which stay after them,
    // each word once (letter case ignored). The few words are looked up, not
    // the names (every name in scope may be tens of thousands): only a name no
    // longer than the longest word can be one, as upper-casing never shortens
    // a text.
    const bool replaces = FParamList || context.contains(u'.');
    QSet<QString> words, named;
    qsizetype longest = 0;
    // Per upper-case ASCII first and last letter, the lengths of the words
    // (bit N: N letters): a name that fits neither is no word, unhashed.
    std::array<uint64_t, 128> byFirst{}, byLast{};
    bool lookAll = false;
    if (!replaces) {
      for (const QString& word : std::as_const(AList)) {
        const QString upper = word.toUpper();
        words.insert(upper);
        longest = qMax(longest, word.size());
        if (upper.isEmpty()) continue;
        const char16_t first = upper.front().unicode(), last = upper.back().unicode();
        if (upper.size() >= 64 || first >= 128 || last >= 128) {
          lookAll = true;
          continue;
        }
        byFirst[first] |= uint64_t(1) << upper.size();
        byLast[last] |= uint64_t(1) << upper.size();
      }
    }
    const auto mayBeWord = [&](qsizetype ASize, char16_t AFirst, char16_t ALast) {
      if (lookAll) return true;
      return ASize < 64 && AFirst < 128 && ALast < 128 && (byFirst[AFirst] >> ASize & 1) != 0 &&
             (byLast[ALast] >> ASize & 1) != 0;
    };
    QStringList list;
    list.reserve(static_cast<qsizetype>(entries.size()) + (replaces ? 0 : AList.size()));
    QString upper;  // one buffer for the ASCII names
    const auto upperAscii = [](char c) { return char16_t(c >= 'a' && c <= 'z' ? c - 32 : c); };
    for (const std::string& entry : entries) {
      // An ASCII entry (nearly all) is widened, its blanks replaced and the
      // token put before it in one pass into one allocation.
      const bool plain = std::all_of(entry.begin(), entry.end(), [](char c) { return (c & 0x80) == 0; }) &&
                         entry.find(TConst::AST_STRING_BUG) == std::string::npos;
      if (plain) {
        const auto size = static_cast<qsizetype>(entry.size());
        if (size <= longest && size > 0 && mayBeWord(size, upperAscii(entry.front()), upperAscii(entry.back()))) {
          upper.resize(size);
          for (qsizetype i = 0; i < size; ++i) {
            const char c = entry[static_cast<size_t>(i)];
            upper[i] = QChar(upperAscii(c));
          }
          ++GFixedWordLookups;
          if (words.contains(upper)) named.insert(upper);
        }
        QString text(FToken.size() + size, Qt::Uninitialized);
        QChar* out = std::copy(FToken.cbegin(), FToken.cend(), text.data());
        for (const char c : entry) *out++ = QChar(char16_t(c == ' ' ? TConst::SPACE_REPLACE : c));
        list << text;
        continue;
      }
      QString text = Utf8(entry);
      if (text.size() <= longest) {
        QString name = text.toUpper();
        if (!name.isEmpty() && mayBeWord(name.size(), name.front().unicode(), name.back().unicode())) {
          ++GFixedWordLookups;
          if (words.contains(name)) named.insert(std::move(name));
        }
      }
      text.replace(u' ', QChar(TConst::SPACE_REPLACE));
      text.replace(bug, fix);
      list << (FToken.isEmpty() ? text : FToken + text);
    }
    if (!replaces) {
      for (const QString& word : std::as_const(AList)) {
        if (!named.contains(word.toUpper())) list << word;
      }
    }
    AList = list;
  });
}

uint64_t TCompletionGlue::FixedWordLookups() { return GFixedWordLookups; }

void TCompletionGlue::RetryPendingList() {
  FRetryPosted = false;
  const TPendingList pending = std::exchange(FPendingList, {});
  TQorFMXMemo* memo = pending.Memo;
  if (!memo || memo != FOwner->FSelectedMemo || !memo->isVisible() || memo->PopupOpen() || !IsPascal() ||
      QApplication::activeModalWidget())
    return;
  if (QPoint(memo->CurX(), memo->CurY()) != pending.Caret || memo->Lines().ChangeCount() != pending.Changes)
    return;
  // As the typed "." asked: the list, or again pending while units still come.
  Guarded("list", [&] { memo->StartTokenPopup(); });
}

void TCompletionGlue::CompletionInsertEntry(TQorFMXMemo* Sender, QString& AEntry) {
  Q_UNUSED(Sender);
  // A parameter list is shown to be read, not inserted.
  if (FParamList) AEntry.clear();
}

void TCompletionGlue::CompletionCustomizeList(TQorFMXMemo* Sender, TMemoComboListBox* AList) {
  Q_UNUSED(Sender);
  // The popup holding the list: its closing shows a held parse result.
  if (AList && AList->parentWidget()) AList->parentWidget()->installEventFilter(this);
  if (!AList || !IsPascal()) return;
  AList->setProperty("DefaultItemStyle", QStringLiteral("menuAutoCompleteListStyle"));
  if (!dynamic_cast<TCompletionItemStyle*>(AList->itemDelegate())) AList->setItemDelegate(new TCompletionItemStyle(AList));
}

void TCompletionGlue::CompletionCustomizeItem(TQorFMXMemo* Sender, QListWidgetItem* AItem) {
  Q_UNUSED(Sender);
  if (!AItem || !IsPascal()) return;
  QStringList parts = EntryParts(AItem->text());
  for (QString& part : parts) part.replace(QChar(TConst::SPACE_REPLACE), u' ');
  QString name = parts.value(0);
  if (!FToken.isEmpty()) {
    const qsizetype at = name.indexOf(FToken, 0, Qt::CaseSensitive);
    if (at >= 0) name.remove(at, FToken.size());
  }
  AItem->setText(name.trimmed());
  AItem->setData(CompletionKindRole, parts.value(2));
  AItem->setData(CompletionDetailRole, parts.value(1));
}

QStringList TCompletionGlue::EntryParts(const QString& AEntry) {
  const QChar delimiter(TConst::DELIMITER);
  const qsizetype first = AEntry.indexOf(delimiter);
  if (first < 0) return {AEntry};
  const qsizetype last = AEntry.lastIndexOf(delimiter);
  if (last == first) return {AEntry.left(first), AEntry.mid(first + 1)};
  return {AEntry.left(first), AEntry.mid(first + 1, last - first - 1), AEntry.mid(last + 1)};
}

TCompletionItemLayout TCompletionGlue::CompletionItemApplyStyle(const QString& AName, const QString& ADetail,
                                                                const QString& AKind, const QFont& AFont) {
  TCompletionItemLayout layout;
  layout.Descript = ADetail;
  layout.LayDetailVisible = !AKind.isEmpty();
  layout.TextWidth = FitTextWidth(AName, AFont, TextRightMargin);
  layout.DescriptLeft = layout.TextWidth;
  return layout;
}

int TCompletionGlue::FitTextWidth(const QString& AText, const QFont& AFont, int ARightMargin) {
  const QFontMetrics metrics(AFont);
  return metrics.horizontalAdvance(AText) + ARightMargin;
}

// ---- the expression before the caret -------------------------------------------------------

void TCompletionGlue::CollectPositions(QList<int>& AList, int AStart, const QString& AText, QChar ACharacter) {
  int pos = AStart;
  while (pos > 0) {
    AList << pos;
    pos = static_cast<int>(AText.indexOf(ACharacter, pos)) + 1;  // after pos, 1-based
  }
}

QString TCompletionGlue::ExtractCompletionContext(TQorFMXMemo* AMemo, int X, int Y, bool* AParams) {
  const QString line = Y >= 0 && Y < AMemo->Lines().Count() ? AMemo->Lines()[Y] : QString();
  return ExtractCompletionContext(line, X, *FOwner->GetTokenMemo, FToken, AParams);
}

QString TCompletionGlue::ExtractCompletionContext(QString ALine, int X, TMemoCore& ATokens, QString& AToken,
                                                  bool* AParams) {
  QString& line = ALine;
  if (X >= 0 && X < line.size()) line.truncate(X);
  const QString typed = line;
  if (AParams) *AParams = false;
  // Brackets inside string literals pair with nothing.
  QString scan = line;
  for (qsizetype i = 0, open = -1; i < scan.size(); ++i) {
    if (scan[i] == u'\'') open = open < 0 ? i : -1;
    else if (open >= 0 && scan[i] != QChar(TConst::TEMP)) scan[i] = u' ';  // "?" goes from both
  }
  QList<int> opens;
  QList<int> closes;
  const int firstOpen = static_cast<int>(scan.indexOf(u'(')) + 1;
  CollectPositions(opens, firstOpen, scan, u'(');
  if (firstOpen > 0) {
    CollectPositions(closes, static_cast<int>(scan.indexOf(u')', firstOpen - 1)) + 1, scan, u')');
  }
  // Each ")" closes the nearest unpaired "(" before it; the pair and what it
  // holds are marked, then taken out.
  for (const int c : closes) {
    int best = -1;
    for (int i = 0; i < opens.size(); ++i) {
      if (opens[i] < c && (best < 0 || opens[i] > opens[best])) best = i;
    }
    if (best < 0) continue;
    for (int p = opens[best]; p <= c; ++p) line[p - 1] = scan[p - 1] = QChar(TConst::TEMP);
    opens.removeAt(best);
  }
  line.remove(QChar(TConst::TEMP));
  scan.remove(QChar(TConst::TEMP));
  const QString text = TrimControls(line);
  const QString scanned = TrimControls(scan);
  // After a "," the call is the one whose "(" is the innermost unpaired
  // bracket: its routine is the expression before that "(".
  if (scanned.endsWith(u',')) {
    qsizetype open = -1, depth = 0;
    for (qsizetype i = scanned.size() - 1; i >= 0 && open < 0; --i) {
      const QChar c = scanned[i];
      if (c == u']') ++depth;
      else if (c == u'[' && depth-- == 0) break;  // an index list, not a call
      else if (c == u'(') open = i;
    }
    if (open < 0) return {};
    const QString call = ExtractCompletionContext(text.left(open + 1), -1, ATokens, AToken, AParams);
    AToken.clear();
    return call;
  }
  QString word = ReadTokenAt(ATokens, text, AToken);
  const bool call = word.endsWith(u'(');
  if (AParams) *AParams = call;
  if (call) word.chop(1);
  // The editor's word stops at brackets the name may hold («A[0].», «TBox<T>.»).
  QString ending = text;
  if (call && ending.endsWith(u'(')) ending.chop(1);
  const QString name = ending.endsWith(word) ? TrailingName(ending) : TrailingName(word);
  // The editor's token runs on through some operators («n+Co»); an entry
  // replaces only the name typed left of the caret, so the name after the
  // last operator or bracket is what the lookup completes. Where the caret
  // does not stand right after that name («P^», «Co(1)») there is nothing to
  // complete.
  if (!call && !name.contains(u'.') && !typed.endsWith(name)) return word;
  return name;
}

QString TCompletionGlue::ReadTokenAt(const QString& AText) {
  return ReadTokenAt(*FOwner->GetTokenMemo, AText, FToken);
}

QString TCompletionGlue::ReadTokenAt(TMemoCore& ATokens, const QString& AText, QString& AToken) {
  ATokens.Lines().Clear();
  ATokens.Lines().Add(AText);
  const int length = static_cast<int>(AText.size());
  const QString word = ATokens.WordAtXY(length - 1, 0);
  AToken = ATokens.TokenAtXY(length, 0);
  return word;
}

// ---- platform --------------------------------------------------------------------------------

void TCompletionGlue::actChangeCCPlatformExecute() {
  if (FOwner->lbStyleSetting->text().compare(QStringLiteral("Pascal"), Qt::CaseInsensitive) != 0) return;
  popupCCPlatform->popup(QCursor::pos());
}

void TCompletionGlue::ChangeCCPlatform(QObject* Sender) {
  auto* item = qobject_cast<QAction*>(Sender);
  if (!item || (item != WindowsMI && item != AndroidMI && item != MacosMI && item != IOSMI && item != LinuxMI))
    return;
  FOwner->lblChangeCCPlatform->setText(item->text());
  Guarded("platform", [&] { FCodeCompleteInfo->SetCurrentPlatform(item->text().toStdString()); });
  // The current text is read again under the new platform's defines.
  FCodeText.clear();
}

}  // namespace iw
