// Code completion in the main window offscreen: the timed parse and its status
// text, member and parameter lists at the caret, the expression before the
// caret, list items, and shutdown while a parse runs.
#include "app/ScriptedDialogs.h"
#include "common/ReadSeam.h"

#include "app/common/DetachedWork.h"
#include "app/completion/CompletionGlue.h"
#include "app/panes/MemoFrame.h"
#include "app/window/MainWindow.h"
#include "completion/CodeCompleteInfo.h"
#include "editor/CustomStyler.h"
#include "editor/MemoPopup.h"
#include "editor/QorFMXMemo.h"
#include "platform/QtPaths.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidgetItem>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

using namespace iw;

namespace {

const char* const KShapesUnit =
    "unit GlueShapes;\n"
    "interface\n"
    "type\n"
    "  TGlueShape = class\n"
    "  public\n"
    "    Width: Integer;\n"
    "    procedure Draw(ACanvas: Integer; AScale: Double);\n"
    "    function Area: Integer;\n"
    "  end;\n"
    "var\n"
    "  GlueShape: TGlueShape;\n"
    "implementation\n"
    "procedure TGlueShape.Draw(ACanvas: Integer; AScale: Double); begin end;\n"
    "function TGlueShape.Area: Integer; begin Result := 0; end;\n"
    "end.\n";

// Line 6 (0-based 5) is the blank line inside Run.
const char* const KMainUnit =
    "unit GlueMain;\n"
    "interface\n"
    "uses GlueShapes;\n"
    "implementation\n"
    "procedure Run;\n"
    "begin\n"
    "\n"
    "end;\n"
    "end.\n";

bool WaitFor(const std::function<bool()>& ACondition, int AMilliseconds = 30000) {
  QDeadlineTimer deadline(AMilliseconds);
  while (!ACondition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

void SendKey(QWidget* AWidget, int AKey, const QString& AText = {},
             Qt::KeyboardModifiers AModifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, AKey, AModifiers, AText);
  QApplication::sendEvent(AWidget, &press);
  QKeyEvent release(QEvent::KeyRelease, AKey, AModifiers, AText);
  QApplication::sendEvent(AWidget, &release);
}

void Type(QWidget* AWidget, const QString& AText) {
  for (const QChar c : AText) {
    const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
    SendKey(AWidget, key, QString(c));
  }
}

// A class declared without an ancestor lists TObject's members after its own:
// all of them, or (AStatic, a type name) its constructor and class routines.
QStringList WithRoot(QStringList AOwn, bool AStatic = false) {
  static const std::pair<const char*, bool> KRoot[] = {
      {"Create", true}, {"Destroy", true}, {"NewInstance", true}, {"FreeInstance", false},
      {"SafeCallException", false}, {"DefaultHandler", false}, {"Free", false}, {"InitInstance", true},
      {"CleanupInstance", false}, {"ClassType", true}, {"ClassInfo", true}, {"ClassName", true},
      {"ClassNameIs", true}, {"ClassParent", true}, {"InstanceSize", true}, {"InheritsFrom", true},
      {"StringMessageTable", true}, {"MethodAddress", true}, {"MethodName", true}, {"FieldAddress", false},
      {"AfterConstruction", false}, {"BeforeDestruction", false}, {"DefaultHandlerStr", false},
      {"Dispatch", false}, {"DispatchStr", false}, {"GetInterface", false}, {"GetInterfaceByStr", false},
      {"GetInterfaceWeak", false}, {"GetInterfaceEntry", true}, {"GetInterfaceEntryByStr", true},
      {"GetInterfaceTable", true}, {"UnitName", true}, {"QualifiedClassName", true}, {"Equals", false},
      {"GetHashCode", false}, {"ToString", false},
  };
  for (const auto& [name, isStatic] : KRoot)
    if (isStatic || !AStatic) AOwn << QString::fromLatin1(name);
  return AOwn;
}

QStringList ItemTexts(TQorFMXMemo* AMemo) {
  QStringList texts;
  for (int i = 0; i < AMemo->PopupList()->count(); ++i) texts << AMemo->PopupList()->item(i)->text();
  return texts;
}

// A double-click on a list entry as the platform delivers it: the first click
// lands on the list, the second press on whatever lies below it once it closed.
void DoubleClickItem(TQorFMXMemo* AMemo, int ARow) {
  TMemoComboListBox* list = AMemo->PopupList();
  const QPoint global = list->viewport()->mapToGlobal(list->visualItemRect(ARow).center());
  ulong time = 1000;
  const auto send = [&](QWidget* AWidget, QEvent::Type AType) {
    const Qt::MouseButtons buttons = AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(AType, AWidget->mapFromGlobal(global), global, Qt::LeftButton, buttons, {});
    event.setTimestamp(time += 60);
    QApplication::sendEvent(AWidget, &event);
  };
  send(list->viewport(), QEvent::MouseButtonPress);
  send(list->viewport(), QEvent::MouseButtonRelease);
  QWidget* below = AMemo->viewport();
  send(below, QEvent::MouseButtonDblClick);
  send(below, QEvent::MouseButtonRelease);
}

// Holds the engine's loader before it registers one used unit, until opened:
// the unit arrives when the test says so. Open before it goes.
class TLoaderGate {
 public:
  TLoaderGate(completion::TCodeCompleteInfo& AEngine, std::string AUnit)
      : FEngine(AEngine), FUnit(std::move(AUnit)) {
    FEngine.SetOnBeforeRegister([this](const std::string& AName) {
      if (AName != FUnit) return;
      std::unique_lock lock(FLock);
      FReached = true;
      FWake.wait(lock, [this] { return FOpen; });
    });
  }
  ~TLoaderGate() {
    Open();
    FEngine.SetOnBeforeRegister(nullptr);
  }
  TLoaderGate(const TLoaderGate&) = delete;
  TLoaderGate& operator=(const TLoaderGate&) = delete;
  // The loader has read the unit and waits to register it.
  bool Reached() {
    std::lock_guard lock(FLock);
    return FReached;
  }
  void Open() {
    std::lock_guard lock(FLock);
    FOpen = true;
    FWake.notify_all();
  }

 private:
  completion::TCodeCompleteInfo& FEngine;
  const std::string FUnit;
  std::mutex FLock;
  std::condition_variable FWake;
  bool FReached = false;
  bool FOpen = false;
};

class CompletionGlueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FFolder.isValid());
    Window = std::make_unique<TfrmMain>();
    Window->SetDialogs(std::make_unique<TScriptedDialogs>());
    Window->show();
    QCoreApplication::processEvents();
    Glue = Window->Completion();
    ASSERT_NE(Glue, nullptr);
  }

  // A window opened afresh, as at the next start (the unit cache stays).
  void Restart() {
    CloseWindow();
    SetUp();
  }

  // The window writes the unit cache as it goes; this test's units leave it again.
  void TearDown() override {
    CloseWindow();
    ForgetCache();
  }

  // The window goes, and its engine ends on a thread of its own: as the program
  // ends, that is waited for a little.
  void CloseWindow() {
    Window.reset();
    EXPECT_TRUE(WaitForDetachedWork(60000));
  }

  static void ForgetCache() {
    QDirIterator files(ProductFolder() + QStringLiteral("Cache"), {QStringLiteral("Glue*")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) QFile::remove(files.next());
  }

  QString WriteFile(const QString& AName, const char* AText) {
    const QString name = FFolder.filePath(AName);
    WriteFileBytes(name.toStdString(), AText);
    return name;
  }

  TQorFMXMemo* Memo() const { return Window->FSelectedMemo; }
  QString Status() const { return Window->lblCompile->text(); }
  // Opens GlueMain, which uses GlueBroken, a unit the parser rejects at [3, …];
  // true once the loader has tried it.
  bool OpenAUnitUsingABrokenOne() {
    WriteFile(QStringLiteral("GlueBroken.pas"), "unit GlueBroken;\ninterface\nvar X: ;\nimplementation\nend.\n");
    Window->OpenFile(WriteFile(QStringLiteral("GlueMain.pas"),
                               "unit GlueMain;\ninterface\nuses GlueBroken;\nimplementation\nend.\n"));
    ParseNow();
    return WaitFor([&] { return Glue->CodeCompleteInfo()->ThreadLoad().Tasks().empty(); });
  }

  // Parses the focused text now instead of on the next tick and shows the result.
  void ParseNow() {
    Glue->ParseTimerTimer();
    Glue->WaitForParses();
    QCoreApplication::processEvents();
  }

  // Opens the main unit beside its used unit, parses it and waits for the used
  // unit to be loaded.
  void OpenMainUnit() {
    WriteFile(QStringLiteral("GlueShapes.pas"), KShapesUnit);
    Window->OpenFile(WriteFile(QStringLiteral("GlueMain.pas"), KMainUnit));
    ASSERT_EQ(Window->lbStyleSetting->text(), QStringLiteral("Pascal"));
    ParseNow();
    ASSERT_TRUE(Status().startsWith(QStringLiteral("Success Time : "))) << Status().toStdString();
    ASSERT_TRUE(WaitFor([&] {
      std::vector<std::string> entries;
      return Glue->CodeCompleteInfo()->TryGetValue("GlueShape.", entries, true, false);
    }));
    Memo()->setFocus();
    Memo()->SetCursor(2, 6);
  }

  // Closes the list if one is open, empties line 6 to its indent and types
  // ATyped there.
  void RetypeLine(const QString& ATyped) {
    SendKey(Memo(), Qt::Key_Escape);
    Memo()->Lines().Put(6, QStringLiteral("  "));
    Memo()->SetCursor(2, 6);
    Type(Memo(), ATyped);
  }

  QTemporaryDir FFolder;
  std::unique_ptr<TfrmMain> Window;
  TCompletionGlue* Glue = nullptr;
};

TEST_F(CompletionGlueTest, StartUpState) {
  EXPECT_TRUE(Glue->ParseTimer->isActive());
  EXPECT_EQ(Glue->ParseTimer->interval(), 1000);
  // The label names the platform whose defines are in use: this system's.
  EXPECT_EQ(Glue->CodeCompleteInfo()->CurrentPlatform(), completion::TCodeCompleteInfo::DefaultPlatform());
  EXPECT_EQ(Window->lblChangeCCPlatform->text().toStdString(), Glue->CodeCompleteInfo()->CurrentPlatform());
  EXPECT_EQ(Glue->FBktPos, QPoint(-1, -1));
  EXPECT_FALSE(Glue->FOpenParam);
  const TQorFMXMemoCustomStyler* pascal = Window->findChild<TQorFMXMemoCustomStyler*>("QorFMXMemoPascalStyler1");
  ASSERT_NE(pascal, nullptr);
  EXPECT_GE(pascal->AutoCompletion().size(), 118);
  // Every pane editor reports caret moves to the completion glue.
  for (TMemoFrame* frame : {Window->MemoFrame1, Window->MemoFrame2, Window->MemoFrame3}) {
    EXPECT_TRUE(frame->QorFMXMemo1->OnCursorChange);
    EXPECT_TRUE(frame->QorFMXMemo1->OnGetAutoCompletionList);
  }
}

TEST_F(CompletionGlueTest, PascalPaneParsedOnTheTimerTick) {
  Window->OpenFile(WriteFile(QStringLiteral("GlueMain.pas"), KMainUnit));
  // The timer itself, not a direct call.
  ASSERT_TRUE(WaitFor([&] { return !Status().isEmpty(); }, 20000));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Success Time : \\d+$")).match(Status()).hasMatch())
      << Status().toStdString();
  ASSERT_NE(Glue->CodeCompleteInfo()->CurrentUnit(), nullptr);
  // The pane's folder is searched for the units it uses.
  const std::vector<std::string> paths = Glue->CodeCompleteInfo()->PathList();
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(QDir(QString::fromStdString(paths.back())).canonicalPath(), QDir(FFolder.path()).canonicalPath());
}

// Every change of the text is parsed, deletions at either end too: a "."
// typed at the start and deleted again gives Success again, and so does the
// unit's final "." deleted and typed again; the unit's first lines deleted
// give a result of their own.
TEST_F(CompletionGlueTest, DeletingTextAtEitherEndParsesAgain) {
  Window->OpenFile(WriteFile(QStringLiteral("GlueMain.pas"), KMainUnit));
  ParseNow();
  ASSERT_TRUE(Status().startsWith(QStringLiteral("Success Time : "))) << Status().toStdString();
  TFMXMemoStrings& lines = Memo()->Lines();
  const QString first = lines[0];
  const int last = lines.Count() - 1;
  ASSERT_EQ(lines[last], QStringLiteral("end."));
  // A result of this parse that is (or is not) a success.
  const auto parsed = [&](bool ASuccess) {
    Window->lblCompile->setText(QStringLiteral("stale"));
    ParseNow();
    return Status() != QStringLiteral("stale") &&
           Status().startsWith(QStringLiteral("Success Time : ")) == ASuccess;
  };
  const std::pair<int, QString> edits[] = {{0, QStringLiteral(".") + first},
                                           {0, first},
                                           {last, QStringLiteral("end")},
                                           {last, QStringLiteral("end.")}};
  for (const auto& [line, text] : edits) {
    lines.Put(line, text);
    EXPECT_TRUE(parsed(text == first || text == QStringLiteral("end.")))
        << text.toStdString() << ": " << Status().toStdString();
  }
  lines.Delete(0);
  lines.Delete(0);
  EXPECT_TRUE(parsed(false)) << Status().toStdString();
}

// While the focused text stays as it was, a tick neither copies nor compares
// it; an edit reads it again, and so does a tick after the last parsed text
// was dropped.
TEST_F(CompletionGlueTest, AnUnchangedTextIsNotReadAgainOnTheTick) {
  Window->OpenFile(WriteFile(QStringLiteral("GlueMain.pas"), KMainUnit));
  ParseNow();
  ASSERT_TRUE(Status().startsWith(QStringLiteral("Success Time : "))) << Status().toStdString();
  const int reads = Glue->FTextReads;
  for (int i = 0; i < 3; ++i) ParseNow();
  EXPECT_EQ(Glue->FTextReads, reads);
  Memo()->Lines().Insert(4, QStringLiteral("var Counter: Integer;"));
  Window->lblCompile->clear();
  ParseNow();
  EXPECT_EQ(Glue->FTextReads, reads + 1);
  EXPECT_TRUE(Status().startsWith(QStringLiteral("Success Time : "))) << Status().toStdString();
  ParseNow();
  EXPECT_EQ(Glue->FTextReads, reads + 1);
  Glue->FCodeText.clear();  // as a platform change does
  Window->lblCompile->clear();
  ParseNow();
  EXPECT_EQ(Glue->FTextReads, reads + 2);
  EXPECT_TRUE(Status().startsWith(QStringLiteral("Success Time : "))) << Status().toStdString();
}

TEST_F(CompletionGlueTest, ParseErrorsShowLineAndColumn) {
  struct TCase {
    const char* Text;
    const char* Expected;  // the status text before " Time : "
  };
  const TCase cases[] = {
      // A statement the grammar cannot take.
      {"unit Bad;\ninterface\nimplementation\nprocedure X;\nbegin\n  X := (1 + ;\nend;\nend.\n", "^\\[6, \\d+\\] .+"},
      // The text ends where the grammar still expects more: no "Success" left standing.
      {"unit Short;\ninterface\ntype\n  TA = class\n", "^\\[\\d+, \\d+\\] .+"},
  };
  Window->OpenFile(WriteFile(QStringLiteral("GlueMain.pas"), KMainUnit));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    ParseNow();  // a good text first
    Memo()->Lines().SetText(QString::fromUtf8(c.Text));
    ParseNow();
    const QString pattern = QString::fromLatin1(c.Expected) + QStringLiteral(" Time : \\d+$");
    EXPECT_TRUE(QRegularExpression(pattern).match(Status()).hasMatch()) << Status().toStdString();
    Memo()->Lines().SetText(QString::fromUtf8(KMainUnit) + QStringLiteral("\n"));
  }
}

// A text beyond the completion parse's size limit is neither copied nor
// parsed on the tick; the status bar says why, and the last model stays.
TEST_F(CompletionGlueTest, TooLargeTextIsNotParsed) {
  Window->OpenFile(WriteFile(QStringLiteral("GlueMain.pas"), KMainUnit));
  ParseNow();
  const auto before = Glue->CodeCompleteInfo()->CurrentUnit();
  ASSERT_NE(before, nullptr);
  const QString line(1024 * 1024 - 2, u' ');  // with its line break, 1 MiB
  QStringList lines;
  for (int i = 0; i < 8; ++i) lines << line;
  lines.prepend(QStringLiteral("unit Big; interface implementation end."));
  Memo()->Lines().SetText(lines.join(QStringLiteral("\r\n")));
  ParseNow();
  EXPECT_EQ(Status(), QStringLiteral("Too large for code completion: 9 MB (at most 8 MB)"));
  EXPECT_EQ(Glue->CodeCompleteInfo()->CurrentUnit(), before);
  EXPECT_TRUE(Glue->FCodeText.isEmpty());
  // Back under the limit, it is parsed again.
  Memo()->Lines().SetText(lines.first());
  ParseNow();
  EXPECT_TRUE(Status().startsWith(QStringLiteral("Success Time : "))) << Status().toStdString();
  EXPECT_EQ(Glue->CodeCompleteInfo()->CurrentUnit()->Name(), "Big");
}

TEST_F(CompletionGlueTest, NonPascalPanesAreNeverParsed) {
  struct TCase {
    const char* Name;
    bool PascalStyler;  // chosen from the syntax menu after opening
  };
  const TCase cases[] = {{"notes.txt", false}, {"notes.txt", true}, {"Form1.dfm", true}, {"Form1.fmx", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Window->OpenFile(WriteFile(QString::fromLatin1(c.Name), KMainUnit));
    const auto before = Glue->CodeCompleteInfo()->CurrentUnit();
    if (c.PascalStyler) {
      Window->SelectSyntax(Window->findChild<TQorFMXMemoCustomStyler*>("QorFMXMemoPascalStyler1"),
                           QStringLiteral("Pascal"));
    }
    Glue->WaitForParses();
    Window->lblCompile->clear();
    Glue->FCodeText.clear();
    ParseNow();
    // A .txt shown with the Pascal styler is Pascal text; forms never are.
    const bool parsed = c.PascalStyler && QString::fromLatin1(c.Name).endsWith(QStringLiteral(".txt"));
    EXPECT_EQ(Glue->CodeCompleteInfo()->CurrentUnit() != before, parsed);
    EXPECT_EQ(Status().isEmpty(), !parsed);
  }
}

// Each document keeps its parse result: focus moving between two Pascal
// panes shows each one's at once, before any parse.
TEST_F(CompletionGlueTest, EachPanesDocumentKeepsItsParseResult) {
  Glue->ParseTimer->stop();
  Window->OpenFile(WriteFile(QStringLiteral("GlueMain.pas"), KMainUnit));
  ParseNow();
  const QString good = Status();
  ASSERT_TRUE(good.startsWith(QStringLiteral("Success Time : "))) << good.toStdString();
  Window->actSplitEditorExecute(nullptr);  // pane 1 beside pane 2, focused
  ASSERT_EQ(Window->FSelectedFrame, Window->MemoFrame1);
  Window->OpenFile(
      WriteFile(QStringLiteral("GlueBad.pas"), "unit GlueBad;\ninterface\nvar X: ;\nimplementation\nend.\n"));
  ParseNow();
  const QString bad = Status();
  ASSERT_TRUE(bad.startsWith(QStringLiteral("[3, "))) << bad.toStdString();
  for (int i = 0; i < 2; ++i) {
    Window->SetMemoFocus(Window->MemoFrame2);
    EXPECT_EQ(Status(), good);
    Window->SetMemoFocus(Window->MemoFrame1);
    EXPECT_EQ(Status(), bad);
  }
  Glue->WaitForParses();
}

TEST_F(CompletionGlueTest, StaleResultIsNotShownForAnotherPane) {
  Window->OpenFile(WriteFile(QStringLiteral("GlueMain.pas"), KMainUnit));
  Glue->ParseTimerTimer();
  Window->SetMemoFocus(Window->MemoFrame1);  // another pane takes the focus before the result comes
  ASSERT_EQ(Window->FSelectedFrame, Window->MemoFrame1);
  Glue->WaitForParses();
  QCoreApplication::processEvents();
  EXPECT_EQ(Status(), QString());
}

// The result is the document's: a pane split off while the parse runs shows the
// same document, and the result shows there when it comes.
TEST_F(CompletionGlueTest, AResultShowsInTheSplitPaneOfItsDocument) {
  Glue->ParseTimer->stop();
  Window->OpenFile(WriteFile(QStringLiteral("GlueMain.pas"), KMainUnit));
  Glue->ParseTimerTimer();
  Window->actSplitEditorExecute(nullptr);  // before the result comes
  ASSERT_EQ(Window->FSelectedFrame, Window->MemoFrame1);
  ASSERT_EQ(Window->MemoFrame1->FPredFileName, Window->MemoFrame2->FPredFileName);
  Glue->WaitForParses();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Status().startsWith(QStringLiteral("Success Time : "))) << Status().toStdString();
}

TEST_F(CompletionGlueTest, DotAfterAnObjectListsItsMembersAndInsertsOne) {
  OpenMainUnit();
  Type(Memo(), QStringLiteral("GlueShape."));
  ASSERT_TRUE(Memo()->PopupOpen());
  EXPECT_EQ(ItemTexts(Memo()), WithRoot({"Width", "Draw", "Area"}));
  const QListWidgetItem* draw = Memo()->PopupList()->item(1);
  EXPECT_EQ(draw->data(CompletionKindRole).toString(), QStringLiteral("procedure"));
  EXPECT_TRUE(draw->data(CompletionDetailRole).toString().contains(QStringLiteral("ACanvas: Integer")));
  EXPECT_EQ(Memo()->PopupList()->property("DefaultItemStyle").toString(), QStringLiteral("menuAutoCompleteListStyle"));

  // Typing on filters through the engine; the partial name is not shown twice.
  Type(Memo(), QStringLiteral("Ar"));
  ASSERT_TRUE(Memo()->PopupOpen());
  EXPECT_EQ(Glue->FToken, QStringLiteral("Ar"));
  EXPECT_EQ(ItemTexts(Memo()), QStringList{"Area"});
  SendKey(Memo(), Qt::Key_Return);
  EXPECT_FALSE(Memo()->PopupOpen());
  EXPECT_EQ(Memo()->Lines()[6], QStringLiteral("  GlueShape.Area"));
}

// A unit that uses another, opened as a user opens it: the caret goes into
// the routine before the first parse is done, and nothing asks the engine
// directly.
const char* const KCustomersUnit =
    "unit GlueCustomers;\n"
    "interface\n"
    "type\n"
    "  TGlueCustomer = class\n"
    "  public\n"
    "    Age: Integer;\n"
    "    class function DefaultAge: Integer;\n"
    "    constructor Create;\n"
    "  end;\n"
    "function CustomerToString(C: TGlueCustomer): string;\n"
    "implementation\n"
    "class function TGlueCustomer.DefaultAge: Integer; begin Result := 0; end;\n"
    "constructor TGlueCustomer.Create; begin end;\n"
    "function CustomerToString(C: TGlueCustomer): string; begin Result := ''; end;\n"
    "end.\n";

// Line 7 (0-based 6) is the blank line inside Show.
const char* const KOrdersUnit =
    "unit GlueOrders;\n"
    "interface\n"
    "uses GlueCustomers;\n"
    "implementation\n"
    "procedure Show(C: TGlueCustomer);\n"
    "begin\n"
    "\n"
    "end;\n"
    "end.\n";

// Every name in scope comes before the fixed words; a name that is one of
// them (letter case ignored) is listed once, as declared; names outside ASCII
// are listed as they are.
TEST_F(CompletionGlueTest, ANameThatIsAFixedWordIsListedOnce) {
  Window->OpenFile(WriteFile(QStringLiteral("GlueWords.pas"),
                             "unit GlueWords;\ninterface\nprocedure FINAL;\nvar Größe: Integer;\nimplementation\n"
                             "procedure FINAL; begin end;\nprocedure Run;\nbegin\n\nend;\nend.\n"));
  ParseNow();
  ASSERT_TRUE(Status().startsWith(QStringLiteral("Success"))) << Status().toStdString();
  Memo()->setFocus();
  Memo()->SetCursor(0, 8);
  SendKey(Memo(), Qt::Key_Space, QStringLiteral(" "), Qt::ControlModifier);
  ASSERT_TRUE(Memo()->PopupOpen());
  const QStringList items = ItemTexts(Memo());
  EXPECT_EQ(items.count(QStringLiteral("FINAL")), 1) << items.join(u' ').toStdString();
  EXPECT_FALSE(items.contains(QStringLiteral("Final")));
  EXPECT_LT(items.indexOf(QStringLiteral("Größe")), items.indexOf(QStringLiteral("Begin")));
  EXPECT_GE(items.indexOf(QStringLiteral("Größe")), 0);
  SendKey(Memo(), Qt::Key_Escape);
}

// Only a name that may be one of the fixed words is looked up among them: a
// list of thousands of names checks a few, not each.
TEST_F(CompletionGlueTest, ManyNamesAreNotEachLookedUpAmongTheFixedWords) {
  std::string text = "unit GlueMany;\ninterface\n";
  for (int i = 0; i < 2000; ++i) text += "procedure Routine" + std::to_string(i) + ";\n";
  text += "implementation\nprocedure Run;\nbegin\n\nend;\nend.\n";
  Window->OpenFile(WriteFile(QStringLiteral("GlueMany.pas"), text.c_str()));
  ParseNow();
  ASSERT_TRUE(Status().startsWith(QStringLiteral("Success"))) << Status().toStdString();
  Memo()->setFocus();
  Memo()->SetCursor(0, 2005);
  const uint64_t before = TCompletionGlue::FixedWordLookups();
  SendKey(Memo(), Qt::Key_Space, QStringLiteral(" "), Qt::ControlModifier);
  ASSERT_TRUE(Memo()->PopupOpen());
  EXPECT_LE(TCompletionGlue::FixedWordLookups() - before, 100u);
  const QStringList items = ItemTexts(Memo());
  EXPECT_LT(items.indexOf(QStringLiteral("Routine1999")), items.indexOf(QStringLiteral("Begin")));
  EXPECT_GE(items.indexOf(QStringLiteral("Routine1999")), 0);
  SendKey(Memo(), Qt::Key_Escape);
}

TEST_F(CompletionGlueTest, FirstDotAfterOpeningAUnitShowsTheList) {
  WriteFile(QStringLiteral("GlueCustomers.pas"), KCustomersUnit);
  Window->OpenFile(WriteFile(QStringLiteral("GlueOrders.pas"), KOrdersUnit));
  Memo()->setFocus();
  Memo()->SetCursor(2, 6);
  // The timer parses the unit and the loader brings the used one.
  ASSERT_TRUE(WaitFor([&] { return Glue->CodeCompleteInfo()->HasType("TGlueCustomer"); }));
  ASSERT_TRUE(WaitFor([&] { return Status().startsWith(QStringLiteral("Success")); }));
  Type(Memo(), QStringLiteral("C."));
  ASSERT_TRUE(Memo()->PopupOpen());
  EXPECT_EQ(ItemTexts(Memo()), WithRoot({"Age", "DefaultAge"}));
  SendKey(Memo(), Qt::Key_Escape);
  SendKey(Memo(), Qt::Key_Backspace);
  SendKey(Memo(), Qt::Key_Backspace);
  Type(Memo(), QStringLiteral("TGlueCustomer."));
  ASSERT_TRUE(Memo()->PopupOpen());
  EXPECT_EQ(ItemTexts(Memo()), WithRoot({"DefaultAge"}, true));
}

// A member list asked for while the unit that declares the type (or the one
// that declares its ancestor) is still on its way comes whole when the unit
// arrives, with an empty unit cache and with a full one, as long as the caret
// stands after the dot and the text is as it was; nothing is typed again.
TEST_F(CompletionGlueTest, AListAskedWhileItsUnitsLoadComesWhenTheyArrive) {
  WriteFile(QStringLiteral("GlueRoot.pas"),
            "unit GlueRoot;\ninterface\ntype\n  TGlueRoot = class\n  public\n    Depth: Integer;\n  end;\n"
            "implementation\nend.\n");
  WriteFile(QStringLiteral("GlueLate.pas"),
            "unit GlueLate;\ninterface\nuses GlueRoot;\ntype\n  TGlueLate = class(TGlueRoot)\n  public\n"
            "    Size: Integer;\n    procedure Grow;\n  end;\nimplementation\nprocedure TGlueLate.Grow; "
            "begin end;\n"
            "end.\n");
  // Line 8 (0-based 7) is the blank line inside Run.
  const char* const waits =
      "unit GlueWaits;\ninterface\nuses GlueLate;\nimplementation\nprocedure Run;\nvar L: TGlueLate;\n"
      "begin\n\nend;\nend.\n";
  for (const bool warm : {false, true}) {
    for (const char* held : {"GlueLate", "GlueRoot"}) {
      for (const bool caretStays : {true, false}) {
        SCOPED_TRACE(std::string(warm ? "warm, " : "cold, ") + held + " held, " +
                     (caretStays ? "the caret stays" : "the dot is deleted"));
        Restart();  // the window before wrote the cache
        if (!warm) ForgetCache();
        TLoaderGate gate(*Glue->CodeCompleteInfo(), held);
        Window->OpenFile(WriteFile(QStringLiteral("GlueWaits.pas"), waits));
        Memo()->setFocus();
        Memo()->SetCursor(2, 7);
        ASSERT_TRUE(WaitFor([&] { return gate.Reached(); }));
        Type(Memo(), QStringLiteral("L."));
        EXPECT_FALSE(Memo()->PopupOpen());
        if (!caretStays) SendKey(Memo(), Qt::Key_Backspace);
        gate.Open();
        ASSERT_TRUE(WaitFor([&] { return !Glue->ListPending() || Memo()->PopupOpen(); }));
        if (caretStays) {
          ASSERT_TRUE(WaitFor([&] { return Memo()->PopupOpen(); }));
          EXPECT_EQ(ItemTexts(Memo()), WithRoot({"Size", "Grow", "Depth"}));
          SendKey(Memo(), Qt::Key_Escape);
        } else {
          EXPECT_FALSE(Memo()->PopupOpen());
        }
        ASSERT_TRUE(WaitFor([&] { return !Glue->CodeCompleteInfo()->Loading(); }));
      }
    }
  }
}

// «C.» typed right after opening, before any tick of the parse timer: the
// text as it was opened is parsed, and the list comes once it and the used
// unit are known, cold and warm.
TEST_F(CompletionGlueTest, ADotTypedRightAfterOpeningGetsItsList) {
  for (const char* cache : {"cold", "warm"}) {
    SCOPED_TRACE(cache);
    if (std::string(cache) == "warm") Restart();  // the window before wrote the cache
    Glue->ParseTimer->stop();                     // no tick: the list may not depend on one
    WriteFile(QStringLiteral("GlueCustomers.pas"), KCustomersUnit);
    Window->OpenFile(WriteFile(QStringLiteral("GlueOrders.pas"), KOrdersUnit));
    Memo()->setFocus();
    Memo()->SetCursor(2, 6);
    Type(Memo(), QStringLiteral("C."));
    ASSERT_TRUE(WaitFor([&] { return Memo()->PopupOpen(); }));
    EXPECT_EQ(ItemTexts(Memo()), WithRoot({"Age", "DefaultAge"}));
    SendKey(Memo(), Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return !Glue->CodeCompleteInfo()->Loading(); }));
  }
}

TEST_F(CompletionGlueTest, CtrlSpaceListsNamesInScopeBeforeTheFixedWords) {
  WriteFile(QStringLiteral("GlueCustomers.pas"), KCustomersUnit);
  Window->OpenFile(WriteFile(QStringLiteral("GlueOrders.pas"), KOrdersUnit));
  ParseNow();
  ASSERT_TRUE(WaitFor([&] { return Glue->CodeCompleteInfo()->HasType("TGlueCustomer"); }));
  Memo()->setFocus();
  Memo()->SetCursor(2, 6);
  Type(Memo(), QStringLiteral("Cust"));
  SendKey(Memo(), Qt::Key_Space, QStringLiteral(" "), Qt::ControlModifier);
  ASSERT_TRUE(Memo()->PopupOpen());
  QStringList items = ItemTexts(Memo());
  ASSERT_FALSE(items.isEmpty());
  EXPECT_EQ(items.first(), QStringLiteral("CustomerToString"));  // as declared
  SendKey(Memo(), Qt::Key_Return);
  EXPECT_EQ(Memo()->Lines()[6], QStringLiteral("  CustomerToString"));

  // On an empty position: every name in scope, then the fixed Pascal words.
  Memo()->Lines().Insert(7, QString());
  Memo()->SetCursor(0, 7);
  SendKey(Memo(), Qt::Key_Space, QStringLiteral(" "), Qt::ControlModifier);
  ASSERT_TRUE(Memo()->PopupOpen());
  items = ItemTexts(Memo());
  const qsizetype own = items.indexOf(QStringLiteral("CustomerToString"));
  const qsizetype word = items.indexOf(QStringLiteral("Begin"));
  EXPECT_GE(own, 0);
  EXPECT_GT(word, own) << items.join(u' ').toStdString();
  EXPECT_TRUE(items.contains(QStringLiteral("C")));  // the routine's parameter
}

TEST_F(CompletionGlueTest, ParameterListModeShowsParametersAndInsertsNothing) {
  OpenMainUnit();
  Type(Memo(), QStringLiteral("GlueShape.Draw("));
  EXPECT_TRUE(Glue->FOpenParam);
  EXPECT_EQ(Glue->FBktPos, QPoint(16, 6));
  Memo()->StartTokenPopup();
  ASSERT_TRUE(Memo()->PopupOpen());
  const QStringList items = ItemTexts(Memo());
  ASSERT_EQ(items.size(), 1);
  EXPECT_TRUE(items[0].contains(QStringLiteral("ACanvas: Integer"))) << items[0].toStdString();
  EXPECT_TRUE(items[0].contains(QStringLiteral("AScale: Double"))) << items[0].toStdString();
  // Enter inserts nothing of it and breaks the line.
  const int lines = Memo()->Lines().Count();
  SendKey(Memo(), Qt::Key_Return);
  EXPECT_FALSE(Memo()->PopupOpen());
  EXPECT_EQ(Memo()->Lines()[6], QStringLiteral("  GlueShape.Draw("));
  EXPECT_EQ(Memo()->Lines().Count(), lines + 1);
  EXPECT_EQ(Memo()->CurY(), 7);
  Memo()->Lines().Delete(7);
  Memo()->Lines().Put(6, QStringLiteral("  GlueShape.Draw"));
  Memo()->SetCursor(16, 6);
  Type(Memo(), QStringLiteral("("));

  // ")" ends the mode and closes the list.
  EXPECT_TRUE(Glue->FOpenParam);
  Memo()->StartTokenPopup();
  ASSERT_TRUE(Memo()->PopupOpen());
  Type(Memo(), QStringLiteral(")"));
  EXPECT_FALSE(Memo()->PopupOpen());
  EXPECT_FALSE(Glue->FOpenParam);
  EXPECT_TRUE(Glue->CodeCompleteInfo()->PrevList().FList.empty());

  // The caret leaving the bracket's line or going left of it ends the mode too.
  Type(Memo(), QStringLiteral("("));
  EXPECT_TRUE(Glue->FOpenParam);
  Memo()->SetCursor(Memo()->CurX(), 5);
  EXPECT_FALSE(Glue->FOpenParam);
  Type(Memo(), QStringLiteral("("));
  Memo()->SetCursor(Glue->FBktPos.x(), Glue->FBktPos.y());
  EXPECT_FALSE(Glue->FOpenParam);
}

// Inside brackets a "." lists the members of the expression before the caret,
// which begins after the innermost unpaired "(", "[" or ","; only the caret
// right after a call's "(" or "," asks for its parameters. Each line is typed
// as a user types it, so the window is in its parameter mode after any "(".
TEST_F(CompletionGlueTest, MembersInsideBrackets) {
  OpenMainUnit();
  const QStringList members = WithRoot({"Width", "Draw", "Area"});
  const QStringList params{"ACanvas: Integer; AScale: Double"};
  struct TCase {
    const char* Typed;
    QStringList Items;
    bool Params;  // a parameter list: choosing an entry inserts nothing
  };
  const TCase cases[] = {
      {"SetLength(GlueShape.", members, false},
      {"Create(GlueShape.", members, false},
      {"if (GlueShape.", members, false},
      {"Report(GlueShape.Wi", {"Width"}, false},
      {"A[GlueShape.", members, false},
      {"F(X, GlueShape.", members, false},
      {"F(G(1), H(X[2], GlueShape.Ar", {"Area"}, false},
      {"F('(', GlueShape.Dr", {"Draw"}, false},
      {"GlueShape.Draw(", params, true},
      {"GlueShape.Draw(1, ", params, true},
      {"GlueShape.Draw(GlueShape.Area, ", params, true},
      {"GlueShape.Draw('x,(', ", params, true},
      {"GlueShape.Draw(GlueShape.", members, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    RetypeLine(QString::fromUtf8(c.Typed));
    SendKey(Memo(), Qt::Key_Space, QStringLiteral(" "), Qt::ControlModifier);
    ASSERT_TRUE(Memo()->PopupOpen());
    EXPECT_EQ(ItemTexts(Memo()), c.Items);
    EXPECT_EQ(Glue->FParamList, c.Params);
  }
  // Ctrl+Space on a partly typed name inside brackets: the names in scope.
  RetypeLine(QStringLiteral("Report(GlueSh"));
  SendKey(Memo(), Qt::Key_Space, QStringLiteral(" "), Qt::ControlModifier);
  ASSERT_TRUE(Memo()->PopupOpen());
  EXPECT_EQ(ItemTexts(Memo()).value(0), QStringLiteral("GlueShape"));
  SendKey(Memo(), Qt::Key_Return);
  EXPECT_EQ(Memo()->Lines()[6].toStdString(), "  Report(GlueShape");
}

// Accepting an entry, typed as a user types: "|" stands for Ctrl+Space, then
// Enter or a double-click on the selected entry. Only the partly typed name
// after the last "." is replaced, whatever brackets stand before it; a
// character that cannot go on with a name closes the list and is typed; Enter
// inserts only an entry that begins with the typed name, and goes on to break
// the line under a parameter list.
TEST_F(CompletionGlueTest, AcceptingReplacesOnlyTheTypedName) {
  OpenMainUnit();
  enum class TAccept { Enter, DoubleClick };
  struct TCase {
    const char* Keys;
    const char* Selected;  // the list's selected entry before accepting; "" closed; null not looked at
    TAccept Accept;
    const char* Line;  // line 6 afterwards
    bool Break;        // Enter broke the line after it
  };
  const char* const params = "ACanvas: Integer; AScale: Double";
  const TCase cases[] = {
      {"Foo(GlueShape.Ar", "Area", TAccept::Enter, "  Foo(GlueShape.Area", false},
      {"if (GlueShape.Ar", "Area", TAccept::Enter, "  if (GlueShape.Area", false},
      {"x := (GlueShape.Ar", "Area", TAccept::Enter, "  x := (GlueShape.Area", false},
      {"GlueShape.Ar", "Area", TAccept::Enter, "  GlueShape.Area", false},
      {"Foo(GlueShape.Wi", "Width", TAccept::DoubleClick, "  Foo(GlueShape.Width", false},
      {"GlueShape.Wi", "Width", TAccept::DoubleClick, "  GlueShape.Width", false},
      {"GlueShape.Free;", "", TAccept::Enter, "  GlueShape.Free;", true},
      {"x := GlueShape.Area + 1", "", TAccept::Enter, "  x := GlueShape.Area + 1", true},
      // Names the lookup finds near the typed one.
      {"GlueShape.Ares", nullptr, TAccept::Enter, "  GlueShape.Ares", false},
      {"Glu|eShope", nullptr, TAccept::Enter, "  GlueShope", false},
      {"GlueShape.Draw(|", params, TAccept::Enter, "  GlueShape.Draw(", true},
  };
  const int lines = Memo()->Lines().Count();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Keys);
    Memo()->Lines().Put(6, QStringLiteral("  "));
    Memo()->SetCursor(2, 6);
    const QStringList parts = QString::fromUtf8(c.Keys).split(u'|');
    for (qsizetype i = 0; i < parts.size(); ++i) {
      if (i > 0) SendKey(Memo(), Qt::Key_Space, QStringLiteral(" "), Qt::ControlModifier);
      Type(Memo(), parts[i]);
    }
    if (c.Selected) {
      const QListWidgetItem* item = Memo()->PopupOpen() ? Memo()->PopupList()->currentItem() : nullptr;
      EXPECT_EQ(item ? item->text().toStdString() : std::string(), c.Selected);
    }
    if (c.Accept == TAccept::Enter) {
      SendKey(Memo(), Qt::Key_Return, QStringLiteral("\r"));
    } else {
      ASSERT_TRUE(Memo()->PopupOpen());
      DoubleClickItem(Memo(), Memo()->PopupList()->currentRow());
    }
    EXPECT_FALSE(Memo()->PopupOpen());
    EXPECT_EQ(Memo()->Lines()[6].toStdString(), c.Line);
    EXPECT_TRUE(Memo()->SelectionEmpty());
    EXPECT_EQ(Memo()->Lines().Count(), lines + (c.Break ? 1 : 0));
    EXPECT_EQ(Memo()->CurY(), c.Break ? 7 : 6);
    if (c.Break) {
      Memo()->Lines().Delete(7);
    } else {
      EXPECT_EQ(Memo()->CurX(), static_cast<int>(strlen(c.Line)));
    }
  }
}

// Ctrl+Space on a name typed after an operator, bracket or comma lists the
// names in scope for it, and Enter replaces that name alone; after a "." the
// receiver's members, as at the start of a line.
TEST_F(CompletionGlueTest, NameAfterAnOperatorCompletes) {
  OpenMainUnit();
  struct TCase {
    const char* Typed;
    const char* Selected;
    const char* Line;  // line 6 after Enter
  };
  const TCase cases[] = {
      {"x:=x+GlueSh", "GlueShape", "  x:=x+GlueShape"},
      {"x := x-GlueSh", "GlueShape", "  x := x-GlueShape"},
      {"Foo(a,GlueSh", "GlueShape", "  Foo(a,GlueShape"},
      {"if not(GlueSh", "GlueShape", "  if not(GlueShape"},
      {"a[GlueSh", "GlueShape", "  a[GlueShape"},
      {"x:=x*GlueShape.Ar", "Area", "  x:=x*GlueShape.Area"},
      {"if a=GlueShape.Wi", "Width", "  if a=GlueShape.Width"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    RetypeLine(QString::fromUtf8(c.Typed));
    SendKey(Memo(), Qt::Key_Escape);
    SendKey(Memo(), Qt::Key_Space, QStringLiteral(" "), Qt::ControlModifier);
    ASSERT_TRUE(Memo()->PopupOpen());
    EXPECT_EQ(ItemTexts(Memo()).value(0).toStdString(), c.Selected);
    SendKey(Memo(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_FALSE(Memo()->PopupOpen());
    EXPECT_EQ(Memo()->Lines()[6].toStdString(), c.Line);
    EXPECT_EQ(Memo()->CurX(), static_cast<int>(strlen(c.Line)));
  }
}

TEST_F(CompletionGlueTest, ExpressionBeforeTheCaret) {
  struct TCase {
    const char* Line;
    int X;  // -1: the line's end
    const char* Context;
    const char* Token;
  };
  const TCase cases[] = {
      {"  x := Foo(Bar(1), Baz).Qu", -1, "Foo.Qu", "Qu"},
      {"Foo(", -1, "Foo", ""},
      {"Form1.Caption := Foo(", -1, "Foo", ""},
      {"Foo.Bar", 6, "Foo.Ba", "Ba"},  // right of the caret is ignored
      {"Foo.Bar", 5, "Foo.B", "B"},
      {"Foo.", -1, "Foo.", ""},
      {"a) + Foo.Ba", -1, "Foo.Ba", "Ba"},      // a ")" without "(" stays
      {"Foo(A, B(", -1, "B", ""},               // a blank ends the word
      {"  Shape?.Co  ", -1, "Shape.Co", "Co"},  // "?" of the text goes too
      {"", -1, "", ""},
      // Operators end the expression, though not the editor's word.
      {"  x:=Foo.Ba", -1, "Foo.Ba", "Ba"},
      {"if a=Foo.", -1, "Foo.", ""},
      {"p:=@Foo.", -1, "Foo.", ""},
      {"x:=Foo(", -1, "Foo", ""},
      {"x :=", -1, "", ""},  // a bare position: every name in scope
      {"n:=n+Bar.Baz.", -1, "Bar.Baz.", ""},
      {"P^.Ne", -1, "P.Ne", "Ne"},
      // An index stays as brackets, a comma per further dimension; type
      // arguments and the objfpc word before them go.
      {"Items[0].", -1, "Items[].", ""},
      {"x := A[i, f(j)][k].Na", -1, "A[,][].Na", "Na"},
      {"(A)[0].", -1, ".", ""},
      {"specialize TBox<Integer>.Create.", -1, "TBox.Create.", ""},
      {"TMap<string, TList<Byte>>.Create(", -1, "TMap.Create", ""},
      {"if a > Foo.", -1, "Foo.", ""},
      // Comparisons without blanks: «<>», «<=», «>=», and a «<» whose group
      // cannot be a type list, are operators.
      {"if A.X<>B.", -1, "B.", ""},
      {"if X<>Y.Na", -1, "Y.Na", "Na"},
      {"if A<=B.", -1, "B.", ""},
      {"if A>=B.", -1, "B.", ""},
      {"if A<1>B.", -1, "B.", ""},
      {"if A< >B.", -1, "B.", ""},
      {"if A.X<B.Y,2>C.", -1, "C.", ""},
      {"x:=Co", -1, "Co", "Co"},
      // After an operator, bracket or comma the name alone is looked up; the
      // editor's token runs on through some of them.
      {"n:=n+Co", -1, "Co", "n+Co"},
      {"Foo(a,oSec", -1, "oSec", "oSec"},
      {"if not(oSec", -1, "oSec", "oSec"},
      {"a[oSec", -1, "oSec", "oSec"},
      {"x:=x+oSection.Na", -1, "oSection.Na", "Na"},
      {"x:=x-oSection.", -1, "oSection.", ""},
      {"x:=x*", -1, "", "x*"},  // every name in scope, inserted at the caret
      // Nothing to complete unless the caret follows the name: the whole word
      // goes to the lookup, which finds nothing.
      {"x:=x+P^", -1, "x:=x+P^", "x+P^"},
      {"n:=n+Co(1)", -1, "n:=n+Co", "n+Co"},
  };
  TQorFMXMemo* memo = Memo();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    memo->Lines().SetText(QString::fromUtf8(c.Line));
    const int x = c.X < 0 ? static_cast<int>(QString::fromUtf8(c.Line).size()) : c.X;
    EXPECT_EQ(Glue->ExtractCompletionContext(memo, x, 0), QString::fromUtf8(c.Context));
    EXPECT_EQ(Glue->FToken, QString::fromUtf8(c.Token));
  }
  QList<int> positions;
  TCompletionGlue::CollectPositions(positions, 2, QStringLiteral("a(b(c)("), u'(');
  EXPECT_EQ(positions, (QList<int>{2, 4, 7}));
}

TEST_F(CompletionGlueTest, ListItemsSplitIntoNameDetailAndKind) {
  Window->SelectSyntax(Window->findChild<TQorFMXMemoCustomStyler*>("QorFMXMemoPascalStyler1"), QStringLiteral("Pascal"));
  struct TCase {
    const char* Token;
    const char* Entry;  // as the list hands it over
    const char* Name;
    const char* Detail;
    const char* Kind;
  };
  const TCase cases[] = {
      {"Ca", "CaCaption^:~~string^field", "Caption", ":  string", "field"},
      {"Foo", "FooxFooFoo", "xFooFoo", "", ""},  // only the first occurrence goes
      {"", "GLOBAL", "GLOBAL", "", ""},
      {"", "const~A:~Integer", "const A: Integer", "", ""},
      // A detail may hold the delimiter: an unnamed pointer type, a constant.
      {"", "V^:~~^TR^var", "V", ":  ^TR", "var"},
      {"", "Caret^:~'^'^const", "Caret", ": '^'", "const"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Entry);
    Glue->FToken = QString::fromUtf8(c.Token);
    QListWidgetItem item(QString::fromUtf8(c.Entry));
    Glue->CompletionCustomizeItem(Memo(), &item);
    EXPECT_EQ(item.text(), QString::fromUtf8(c.Name));
    EXPECT_EQ(item.data(CompletionDetailRole).toString(), QString::fromUtf8(c.Detail));
    EXPECT_EQ(item.data(CompletionKindRole).toString(), QString::fromUtf8(c.Kind));
  }
  const QFont font = Memo()->Font();
  const TCompletionItemLayout layout =
      TCompletionGlue::CompletionItemApplyStyle(QStringLiteral("Caption"), QStringLiteral(":  string"), {}, font);
  EXPECT_EQ(layout.DescriptLeft, layout.TextWidth);
  EXPECT_EQ(layout.TextWidth, TCompletionGlue::FitTextWidth(QStringLiteral("Caption"), font, 4));
  EXPECT_FALSE(layout.LayDetailVisible);
  EXPECT_TRUE(TCompletionGlue::CompletionItemApplyStyle({}, {}, QStringLiteral("field"), font).LayDetailVisible);
}

TEST_F(CompletionGlueTest, PlatformMenuOnlyForPascal) {
  Window->btnCCPlatform->click();
  EXPECT_FALSE(Glue->popupCCPlatform->isVisible());  // "Plain Text"
  Window->lbStyleSetting->setText(QStringLiteral("pascal"));
  Window->btnCCPlatform->click();
  EXPECT_TRUE(Glue->popupCCPlatform->isVisible());
  Glue->popupCCPlatform->hide();
  Glue->AndroidMI->trigger();
  EXPECT_EQ(Window->lblChangeCCPlatform->text(), QStringLiteral("ANDROID"));
  EXPECT_EQ(Glue->CodeCompleteInfo()->CurrentPlatform(), "ANDROID");
  Glue->ChangeCCPlatform(Window->actSaveFile);  // not a platform item
  EXPECT_EQ(Glue->CodeCompleteInfo()->CurrentPlatform(), "ANDROID");
  // This system's platform has its entry.
  Glue->LinuxMI->trigger();
  EXPECT_EQ(Window->lblChangeCCPlatform->text(), QStringLiteral("LINUX"));
  EXPECT_EQ(Glue->CodeCompleteInfo()->CurrentPlatform(), "LINUX");
}

// A parse that ends while the list is open is shown once the list closes: a
// broken edit never leaves "Success" standing.
TEST_F(CompletionGlueTest, ParseResultHeldWhileTheListIsOpenShowsWhenItCloses) {
  OpenMainUnit();
  Type(Memo(), QStringLiteral("GlueShape."));
  ASSERT_TRUE(Memo()->PopupOpen());
  ParseNow();  // «GlueShape.» before «end;» does not parse
  ASSERT_TRUE(Memo()->PopupOpen());
  EXPECT_TRUE(Status().startsWith(QStringLiteral("Success"))) << Status().toStdString();
  SendKey(Memo(), Qt::Key_Escape);
  ASSERT_FALSE(Memo()->PopupOpen());
  EXPECT_TRUE(WaitFor([&] { return Status().startsWith(QStringLiteral("[")); }, 5000)) << Status().toStdString();
}

// A used unit the parser rejects is named on the status line once, with where and why.
TEST_F(CompletionGlueTest, AUsedUnitThatFailsIsToldOnceOnTheStatusLine) {
  ASSERT_TRUE(OpenAUnitUsingABrokenOne());
  Glue->ParseTimerTimer();
  const QString told = QStringLiteral(" | Used unit GlueBroken: GlueBroken.pas [3, ");
  EXPECT_TRUE(Status().startsWith(QStringLiteral("Success Time : "))) << Status().toStdString();
  EXPECT_TRUE(Status().contains(told)) << Status().toStdString();
  Glue->ParseTimerTimer();
  EXPECT_EQ(Status().count(told), 1) << Status().toStdString();
}

// Failures told on later ticks replace the earlier ones after the parse result:
// the status line does not grow with every batch.
TEST_F(CompletionGlueTest, UsedUnitFailuresDoNotPileUpOnTheStatusLine) {
  ASSERT_TRUE(OpenAUnitUsingABrokenOne());
  // As an earlier tick would have left it.
  Window->lblCompile->setText(Status() + QStringLiteral(" | Used unit GlueOld: GlueOld.pas [1, 1] gone"));
  Glue->ParseTimerTimer();
  EXPECT_TRUE(Status().startsWith(QStringLiteral("Success Time : "))) << Status().toStdString();
  EXPECT_TRUE(Status().contains(QStringLiteral(" | Used unit GlueBroken: "))) << Status().toStdString();
  EXPECT_FALSE(Status().contains(QStringLiteral("GlueOld"))) << Status().toStdString();
  EXPECT_EQ(Status().count(QStringLiteral(" | ")), 1) << Status().toStdString();
}

// The runtime-library setting holds folders as «complete --path» takes them.
TEST_F(CompletionGlueTest, RuntimeLibrarySettingIsAListOfFolders) {
  const QString a = FFolder.filePath(QStringLiteral("rtl/a")), b = FFolder.filePath(QStringLiteral("rtl/b"));
  Window->SetRTLPath(a + QStringLiteral(" ; ") + b + QStringLiteral(";"));
  Window->OpenFile(WriteFile(QStringLiteral("GlueMain.pas"), KMainUnit));
  ParseNow();
  const std::vector<std::string> paths = Glue->CodeCompleteInfo()->PathList();
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[0], a.toStdString());
  EXPECT_EQ(paths[1], b.toStdString());
  EXPECT_EQ(QDir(QString::fromStdString(paths[2])).canonicalPath(), QDir(FFolder.path()).canonicalPath());
}

TEST_F(CompletionGlueTest, ClosingWhileAParseRunsFreesNothingInUse) {
  // A text long enough that the parse still runs when the window goes.
  QString text = QStringLiteral("unit GlueBig;\ninterface\nimplementation\n");
  for (int i = 0; i < 3000; ++i) {
    text += QStringLiteral("procedure P%1(A: Integer; B: string);\nbegin\n  if A > %1 then B := B + 'x';\nend;\n").arg(i);
  }
  text += QStringLiteral("end.\n");
  const QString name = FFolder.filePath(QStringLiteral("GlueBig.pas"));
  WriteFileBytes(name.toStdString(), text.toStdString());
  Window->OpenFile(name);
  Glue->ParseTimerTimer();
  Window->close();
  Window.reset();  // the parse goes on without the window; its result is dropped
  QCoreApplication::processEvents();
  EXPECT_EQ(frmMain, nullptr);
  EXPECT_TRUE(WaitForDetachedWork(60000));
}

// A file on a file system that does not answer, read for completion: a used
// unit by the loader, an include file by the parse of the open text. The window
// goes while the read is held: its engine is let go, not waited for. Once the
// read returns, the parse and the engine end on their own, touching nothing of
// the window. Before, the window's end waited for the parse and the loader for good.
TEST_F(CompletionGlueTest, AReadThatNeverReturnsLetsTheWindowGo) {
  const struct {
    const char* Worker;
    QString Held;
    const char* HeldText;
    const char* MainText;
  } rounds[] = {
      {"the loader reading a used unit", QStringLiteral("GlueHeld.pas"),
       "unit GlueHeld;\ninterface\nimplementation\nend.\n",
       "unit GlueMain;\ninterface\nuses GlueHeld;\nimplementation\nend.\n"},
      {"the parse reading an include file", QStringLiteral("glueheld.inc"), "{ held }\n",
       "unit GlueMain;\ninterface\n{$I glueheld.inc}\nimplementation\nend.\n"},
  };
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.Worker);
    if (!Window) SetUp();
    const QString held = WriteFile(round.Held, round.HeldText);
    test::TReadSeam seam(held.toStdString(), test::TReadSeam::TMode::Hold, std::chrono::seconds(30));
    Window->OpenFile(WriteFile(QStringLiteral("GlueMain.pas"), round.MainText));
    Glue->ParseTimerTimer();
    ASSERT_TRUE(WaitFor([&] { return seam.Holding() == 1; }));
    Window.reset();
    EXPECT_EQ(seam.Holding(), 1) << "the window waited for a worker held in its read";
    seam.Release();
    EXPECT_TRUE(WaitForDetachedWork(20000));
    QCoreApplication::processEvents();
  }
}

}  // namespace
