// Panes showing one document hold the same lines after every edit, and keeping
// them so costs what the edit touched, not the size of the file.
#include "app/EventLoopSupport.h"
#include "app/WindowFixture.h"

#include "app/panes/MemoFrame.h"
#include "app/panes/PaneMirror.h"
#include "app/settings/SettingsFile.h"
#include "app/window/MainWindow.h"
#include "editor/FMXMemoStrings.h"
#include "editor/QorFMXMemo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <random>

using namespace iw;

namespace {

QStringList Lines(const TFMXMemoStrings& AStore) { return AStore.ToStringList(); }

// A random edit of the store through the calls the editor makes: a line put,
// lines inserted, lines removed, and now and then a clear or a new text.
void RandomEdit(TFMXMemoStrings& AStore, std::mt19937& ARandom) {
  const auto pick = [&](int AMax) { return static_cast<int>(ARandom() % static_cast<unsigned>(AMax + 1)); };
  const QString text = QString::number(ARandom() % 7);  // few distinct lines: equal runs are common
  switch (pick(9)) {
    case 0: case 1: case 2: case 3:
      if (AStore.Count() > 0) AStore.Put(pick(AStore.Count() - 1), text);
      break;
    case 4: case 5:
      AStore.InsertRange(pick(AStore.Count()), QStringList(pick(3) + 1, text));
      break;
    case 6: case 7:
      if (AStore.Count() > 0) {
        const int at = pick(AStore.Count() - 1);
        AStore.DeleteRange(at, std::min(pick(3) + 1, AStore.Count() - at));
      }
      break;
    case 8:
      if (pick(5) == 0) AStore.ClearStrings();
      break;
    default:
      if (pick(5) == 0) AStore.SetText(QStringLiteral("1\r\n2\r\n3"));
  }
}

}  // namespace

// Three stores, edited in any order, copied into one another in any order, and
// marked together now and then (as the window does after copying into every
// pane): a copy always leaves the target equal to the source.
TEST(PaneMirrorStoreTest, RandomEditsAndCopiesLeaveEqualStores) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    TFMXMemoStrings stores[3];
    for (TFMXMemoStrings& store : stores) store.AddStrings(QStringList{"0", "1", "2", "3", "4", "5"});
    TMirrorCost cost;
    for (int step = 0; step < 400; ++step) {
      const int roll = static_cast<int>(random() % 10);
      if (roll < 6) {
        RandomEdit(stores[random() % 3], random);
      } else if (roll < 9) {
        const int from = static_cast<int>(random() % 3);
        const int to = (from + 1 + static_cast<int>(random() % 2)) % 3;
        CopyChangedLines(stores[from], stores[to], cost);
        ASSERT_EQ(Lines(stores[to]), Lines(stores[from])) << "seed " << seed << " step " << step;
      } else {
        // The group mark: only stores that are equal now take it together.
        const quint64 mark = NewSyncMark();
        stores[0].MarkSynced(mark);
        for (int i = 1; i < 3; ++i) {
          if (Lines(stores[i]) == Lines(stores[0])) stores[i].MarkSynced(mark);
        }
      }
    }
  }
}

class PaneMirrorTest : public ::testing::Test {
 protected:
  void SetUp() override { QFile::remove(TSettingsFile::DefaultFileName()); }

  // AFileLines lines "line <n>" in a.pas, shown in pane 2 and, split, in pane 1.
  std::unique_ptr<TfrmMain> StartSplit(int AFileLines) {
    const QString name = Dir.filePath(QStringLiteral("a.pas"));
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < AFileLines; ++i) file.write(QByteArray("line ") + QByteArray::number(i) + '\n');
    file.close();
    auto w = test::StartWindow(Dialogs);
    w->LoadFrameFromFile(name, w->MemoFrame2);
    w->actSplitEditorExecute(nullptr);
    EXPECT_EQ(Lines(w->MemoFrame1->QorFMXMemo1->Lines()), Lines(w->MemoFrame2->QorFMXMemo1->Lines()));
    return w;
  }

  QTemporaryDir Dir;
  TScriptedDialogs* Dialogs = nullptr;
};

// Typing, new lines, deletes, pastes, indents, clicks past a line's end, undo,
// redo, replace all and saves in either pane, in a random order: the two panes
// hold one text and one history. Each edit is made as well in a third control
// that shows the document alone (the hidden pane 3): after each, both panes hold
// its lines and can undo and redo what it can, so an undo in either pane takes
// back the last edit made in either. Before, an edit in one pane (a click that
// padded a line was enough) emptied the other pane's history.
TEST_F(PaneMirrorTest, EditsInEitherPaneShareOneTextAndOneHistory) {
  auto w = StartSplit(40);
  TMemoFrame* frames[2] = {w->MemoFrame1, w->MemoFrame2};
  TQorFMXMemo* alone = w->MemoFrame3->QorFMXMemo1;
  const QString copy = Dir.filePath(QStringLiteral("alone.pas"));
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    alone->SetLines(Lines(frames[0]->QorFMXMemo1->Lines()));
    for (TQorFMXMemo* memo : {alone, frames[0]->QorFMXMemo1, frames[1]->QorFMXMemo1}) memo->ClearUndoRedo();
    std::string log;
    for (int step = 0; step < 150; ++step) {
      TMemoFrame* frame = frames[random() % 2];
      TQorFMXMemo* memo = frame->QorFMXMemo1;
      const int count = memo->Lines().Count();
      const int y = count > 0 ? static_cast<int>(random() % static_cast<unsigned>(count)) : 0;
      const int x = static_cast<int>(random() % 12);  // now and then past the line's end: the click pads it
      const int other = count > 0 ? static_cast<int>(random() % static_cast<unsigned>(count)) : 0;
      const unsigned kind = random() % 15;
      log += std::to_string(frame->Tag()) + ":" + std::to_string(kind) + "@" + std::to_string(x) + "," +
             std::to_string(y) + " ";
      for (TQorFMXMemo* target : {memo, alone}) {
        target->SetCursor(x, y);
        switch (kind) {
          case 0: target->InsertChar(QLatin1Char('x')); break;
          case 1: target->InsertNewLine(); break;
          case 2: target->BackspaceChar(); break;
          case 3: target->DeleteChar(-1, -1); break;
          case 4: target->DeleteLine(); break;
          case 5: target->SetSelection(QStringLiteral("p1\r\np2\r\np3")); break;
          case 6: target->Undo(); break;
          case 7: target->Redo(); break;
          case 8: target->ReplaceAllInText(QStringLiteral("ine 1"), QStringLiteral("INE"), {}); break;
          case 9: target->InsertTab(false); break;
          case 10: target->BlockIndent(std::min(y, other), std::max(y, other), 4, true); break;
          case 11:
            target->SetSelectionRange(0, std::min(y, other), 2, std::max(y, other));
            target->RemoveSelection();
            break;
          case 12: target->DeleteWordLeft(); break;
          case 13:
            // Saved through the window; the control alone saves and forgets its history as
            // the window does.
            if (target == alone) {
              alone->Lines().SaveToFile(copy);
              alone->ClearUndoRedo();
            } else {
              w->SetMemoFocus(frame);
              w->actSaveFileExecute();
            }
            break;
          default: break;  // a click only
        }
      }
      for (TMemoFrame* pane : frames) {
        const TQorFMXMemo* shown = pane->QorFMXMemo1;
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " pane " << pane->Tag() << "\n" << log);
        ASSERT_EQ(Lines(shown->Lines()), Lines(alone->Lines()));
        ASSERT_EQ(shown->CanUndo(), alone->CanUndo());
        ASSERT_EQ(shown->CanRedo(), alone->CanRedo());
      }
    }
  }
  EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(u'\n').toStdString();
}

// One keystroke, a three-line paste, its undo and redo in a file of 200,000 lines
// shown in two panes: the other pane compares and copies a few lines each time.
TEST_F(PaneMirrorTest, OneEditCostsTheLinesItTouched) {
  auto w = StartSplit(200000);
  TQorFMXMemo* left = w->MemoFrame1->QorFMXMemo1;
  TQorFMXMemo* right = w->MemoFrame2->QorFMXMemo1;
  right->SetCursor(2, 100000);
  right->InsertChar(QLatin1Char('x'));  // the first copy after the split may look at everything once
  const struct {
    const char* Name;
    std::function<void()> Edit;
  } edits[] = {
      {"keystroke", [&] { right->InsertChar(QLatin1Char('y')); }},
      {"keystroke in the other pane", [&] { left->SetCursor(1, 5000); left->InsertChar(QLatin1Char('z')); }},
      {"paste", [&] { right->SetSelection(QStringLiteral("p1\r\np2\r\np3")); }},
      {"undo", [&] { right->Undo(); }},
      {"redo", [&] { right->Redo(); }},
      {"backspace", [&] { right->BackspaceChar(); }},
  };
  for (const auto& edit : edits) {
    const TMirrorCost before = w->MirrorCost();
    edit.Edit();
    EXPECT_LE(w->MirrorCost().Compared - before.Compared, 8) << edit.Name;
    EXPECT_LE(w->MirrorCost().Copied - before.Copied, 4) << edit.Name;
    EXPECT_EQ(right->Lines().Count(), left->Lines().Count()) << edit.Name;
  }
  EXPECT_EQ(Lines(left->Lines()), Lines(right->Lines()));
}
