// The main window's side of code completion: when the focused Pascal text is
// parsed and how the result shows in the status bar, how the editors' completion
// events are answered from the engine, how the list items are laid out, how the
// caret's place inside a parameter list is followed, and the platform choice.
//
// A Pascal document's text is handed to a parse on every tick of the parse
// timer that finds it changed, and at once when the focused pane comes to
// show a document the engine was not last given (opened, or focused): the
// text as it was opened is parsed before the first keys change it. Each
// document keeps its newest parse result, which the status bar shows while a
// pane showing it has the focus. A list asked for while a parse or the loader
// is on its way, and that found nothing, is asked again when the engine says
// that units arrived, as long as the caret stands where it was asked and the
// text is as it was: the first list never depends on having waited.
//
// Threads: everything here runs on the UI thread except the parse itself. Parses
// run one at a time (ParseQueue.h), so a later text's model is never registered
// before an earlier one's; a parse still waiting when a newer text comes is
// dropped. Each result comes back in a call posted to this object through a
// guard the destructor cuts off, and is shown only when it belongs to the newest
// parse and that editor still has the focus; the engine's word that units
// arrived comes in a queued call too.
// A parse, the engine's loader and its readers read files, and a file system
// that does not answer may hold any of them for good: the window's end waits
// for none. The destructor stops the engine's word (waiting for one under way),
// drops the waiting parse, has the engine write its unit cache and tells it to
// end, and lets it go on a thread of its own. The engine is shared with the
// running parse, so it lives until both have let it go; neither touches the
// window.
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QHash>

#include <atomic>
#include <cstdint>
#include <memory>

#include "app/common/DetachedWork.h"
#include "app/completion/ParseQueue.h"
#include "editor/MemoKeyMap.h"

class QAction;
class QFont;
class QListWidgetItem;
class QMenu;
class TMemoComboListBox;
class TMemoCore;
class TQorFMXMemo;

namespace iw {

namespace completion {
class TCodeCompleteInfo;
}

class TfrmMain;
class TMemoFrame;

// Item data the completion list's item style reads.
inline constexpr int CompletionKindRole = Qt::UserRole + 1;    // the "detail text": the entry's kind
inline constexpr int CompletionDetailRole = Qt::UserRole + 2;  // the "string tag": the entry's detail

// Where an item's parts go: the name from the left, the detail right after it,
// the kind (only when there is one) right-aligned.
struct TCompletionItemLayout {
  int TextWidth = 0;    // "text.width": the name's measured width plus its right margin
  int DescriptLeft = 0;  // "descript.margins.left"
  QString Descript;      // "descript": the detail
  bool LayDetailVisible = false;  // "laydetail.visible": the kind shows
};

// Stops the parse timer for a scope and runs it again however the scope ends.
class TParsePause {
 public:
  explicit TParsePause(QTimer* ATimer);
  ~TParsePause();
  TParsePause(const TParsePause&) = delete;
  TParsePause& operator=(const TParsePause&) = delete;

 private:
  QPointer<QTimer> FTimer;
  bool FWasActive = false;
};

class TCompletionGlue : public QObject {
  Q_OBJECT

 public:
  // Reads the owner's controls; creates the engine on the product folder with the
  // owner's runtime-library folder as its search path.
  explicit TCompletionGlue(TfrmMain* AOwner);
  ~TCompletionGlue() override;

  completion::TCodeCompleteInfo* CodeCompleteInfo() const { return FCodeCompleteInfo.get(); }
  // Gives a pane editor the completion handlers.
  void WireMemo(TQorFMXMemo* AMemo);
  // The engine's search path: the runtime-library folders of the setting
  // (";"-separated, as «complete --path» takes them), then AFolder.
  void SetSourcePath(const QString& AFolder);
  // For tests: waits until no parse runs or waits.
  void WaitForParses();
  // For tests: a list that found nothing waits to be asked again.
  bool ListPending() const { return !FPendingList.Memo.isNull(); }
  // The status bar's parse result for AFrame, the focused pane, as it shows now
  // (none: no pane shows): the document's newest result while the pane shows it
  // as Pascal text, else nothing. A document the engine was not last given is
  // handed to a parse at once.
  void ShowParseStatusOf(const TMemoFrame* AFrame);

  // ---- handlers -------------------------------------------------------------------
  void ParseTimerTimer();
  void ChangeCode(const QString& ASourceCode);
  void MemoKeyDown(TQorFMXMemo* Sender, int& Key, QChar& KeyChar, TShiftState Shift);
  void MemoCursorChange(TMemoCore* Sender);
  void SetOpenParam(bool AValue);
  void CompletionGetList(TQorFMXMemo* Sender, const QString& AToken, QStringList& AList);
  void CompletionInsertEntry(TQorFMXMemo* Sender, QString& AEntry);
  void CompletionCustomizeList(TQorFMXMemo* Sender, TMemoComboListBox* AList);
  void CompletionCustomizeItem(TQorFMXMemo* Sender, QListWidgetItem* AItem);
  void actChangeCCPlatformExecute();
  void ChangeCCPlatform(QObject* Sender);

  // ---- helpers --------------------------------------------------------------------
  // The expression before column X of line Y of AMemo (brackets and their
  // contents taken out); sets FToken. It begins after the innermost unpaired
  // "(", "[" or ","; right after a call's "(" or "," it is the call's routine
  // and *AParams (when given) is set: the caret asks for a parameter list.
  QString ExtractCompletionContext(TQorFMXMemo* AMemo, int X, int Y, bool* AParams = nullptr);
  // The same for the text ALine, read with ATokens' word and token rules (the
  // command-line completion uses it too); AToken := the token at its end.
  static QString ExtractCompletionContext(QString ALine, int X, TMemoCore& ATokens, QString& AToken,
                                          bool* AParams = nullptr);
  // APos and every later 1-based position of ACharacter in AText.
  static void CollectPositions(QList<int>& AList, int AStart, const QString& AText, QChar ACharacter);
  // The word ending at the end of AText; FToken := the token ending there.
  QString ReadTokenAt(const QString& AText);
  static QString ReadTokenAt(TMemoCore& ATokens, const QString& AText, QString& AToken);
  // The name, detail and kind of an entry («name^detail^kind»); a bare name
  // alone. The detail may hold the delimiter itself (an unnamed pointer type
  // «^TR», a constant «'^'»): the name ends at the first, the kind follows the last.
  static QStringList EntryParts(const QString& AEntry);
  // How an item with this name, detail and kind is laid out in AFont.
  static TCompletionItemLayout CompletionItemApplyStyle(const QString& AName, const QString& ADetail,
                                                        const QString& AKind, const QFont& AFont);
  // The measured width of AText in AFont, on one line, plus ARightMargin.
  static int FitTextWidth(const QString& AText, const QFont& AFont, int ARightMargin);
  // How many listed names this thread has looked up among the fixed words.
  static uint64_t FixedWordLookups();

  // ---- components -----------------------------------------------------------------
  QTimer* ParseTimer;
  QMenu* popupCCPlatform;
  QAction* WindowsMI;
  QAction* AndroidMI;
  QAction* MacosMI;
  QAction* IOSMI;
  QAction* LinuxMI;
  QAction* actChangeCCPlatform;

  // ---- fields -----------------------------------------------------------------------
  QString FCodeText;      // the last source handed to a parse
  int FTextReads = 0;     // texts the parse timer copied out of an editor to compare
  QString FToken;         // the partial name at the end of the last completion context
  bool FLock = false;     // "(" typed and the caret stayed right of it on its line since
  bool FOpenParam = false;
  bool FParamList = false;  // the list last given is a call's parameter list
  QPoint FBktPos{-1, -1};  // caret column and line where the last "(" was typed

 private:
  bool IsPascal() const;
  // The tick's work: the focused editor's text to a parse, unless it is as
  // it was handed over last, or too large.
  void HandOverFocusedText();
  // ChangeCode's work; false when the text was not looked at (no Pascal pane,
  // a form file, an empty text).
  bool HandOverCode(const QString& ASourceCode);
  // Asks again for the list that found nothing while units were on their
  // way, when the caret and the text are as they were then.
  void RetryPendingList();
  void ShowParseResult(uint64_t ASerial, const QPointer<TQorFMXMemo>& AMemo, const QString& ADocument,
                       const QString& AText);
  // The held parse result, once the list is closed (dropped when stale).
  void ShowHeldStatus();
  // The status line := AText, the result of the focused pane's document.
  void SetParseStatus(const QString& AText);
  // Whether the focused pane shows the document named ADocument.
  bool ShowsDocument(const QString& ADocument) const;
  // Appends to the status line which used units failed to load since the last call.
  void ShowUnitFailures();
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

  TfrmMain* FOwner;
  std::shared_ptr<TWorkerOwner<TCompletionGlue>> FWorkerOwner;       // this object as the parses see it
  std::shared_ptr<completion::TCodeCompleteInfo> FCodeCompleteInfo;  // shared with the running parse
  TParseQueue FParses;
  uint64_t FParseSerial = 0;  // the newest parse started
  QString FSourcePath;        // the search path last given to the engine
  // The newest parse result, while a completion list is open.
  struct THeldStatus {
    uint64_t Serial = 0;
    QPointer<TQorFMXMemo> Memo;
    QString Document;
    QString Text;
  } FHeldStatus;
  // Each document's (a pane's FPredFileName) newest parse status and the
  // parse it came from.
  struct TParseStatus {
    uint64_t Serial = 0;
    QString Text;
  };
  QHash<QString, TParseStatus> FParseStatuses;
  QString FHandedDocument;  // the document whose text the engine was last given
  // The list asked for while units were on their way: its editor, caret and
  // the editor's change count then.
  struct TPendingList {
    QPointer<TQorFMXMemo> Memo;
    QPoint Caret;
    quint64 Changes = 0;
  } FPendingList;
  std::atomic<bool> FRetryPosted{false};     // a RetryPendingList call is queued
  QList<QPointer<TQorFMXMemo>> FWiredMemos;  // their handlers go with this object
  // The editor and its change count when the timer last handed its text over:
  // while both stay, the text is neither copied nor compared again.
  QPointer<TQorFMXMemo> FLookedMemo;
  quint64 FLookedChanges = 0;
};

}  // namespace iw
