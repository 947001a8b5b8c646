// Save, Save As, Save All and the close request, offscreen, as sequences of user
// steps with scripted answers; every row is checked against the files on disk.
// The save dialog behaves as the desktop's does: it fits the suffix of the name
// to the filter preselected (unless that filter takes any name), and Enter takes
// the name it shows.
#include "app/EventLoopSupport.h"
#include "app/ScriptedDialogs.h"
#include "app/WindowFixture.h"

#include "app/documents/DocumentFilters.h"
#include "app/documents/Monitoring.h"
#include "app/documents/WorkFiles.h"
#include "app/panes/MemoFrame.h"
#include "app/settings/SettingsFile.h"
#include "app/window/MainWindow.h"
#include "editor/QorFMXMemo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolButton>

#include <deque>

using namespace iw;

namespace {

using test::Bytes;
using test::KeyType;

// Answers from a string ("Y", "N", "C" per question); the save dialog takes the name
// given, or else the one it proposes, its suffix fitted to the filter as the
// desktop's dialog fits it.
class TSequenceDialogs : public TScriptedDialogs {
 public:
  TDialogAnswer Next(const QString& AText) {
    Questions << AText;
    if (Answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << AText.toStdString();
      return TDialogAnswer::Cancel;
    }
    const char answer = Answers.front();
    Answers.pop_front();
    return answer == 'Y' ? TDialogAnswer::Yes : answer == 'N' ? TDialogAnswer::No : TDialogAnswer::Cancel;
  }
  TDialogAnswer AskYesNoCancel(const QString& AText) override { return Next(AText); }
  TDialogAnswer AskYesNo(const QString& AText) override { return Next(AText); }
  bool AskSaveFileName(QString& AFileName, const QStringList& AFilters, int& AFilterIndex) override {
    SuggestedNames << AFileName;
    if (!SaveName.isEmpty()) {
      AFileName = SaveName;
      return true;
    }
    const QString filter = AFilters.value(AFilterIndex - 1);
    const qsizetype dot = filter.indexOf(QStringLiteral("(*."));
    const QFileInfo info(AFileName);
    if (dot >= 0 && !info.suffix().isEmpty()) {
      const QString extension = filter.mid(dot + 3).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(')'));
      AFileName = info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + extension);
    }
    return true;
  }
  std::deque<char> Answers;
  QString SaveName;
};

class SaveSequencesTest : public ::testing::Test {
 protected:
  void SetUp() override { QFile::remove(TSettingsFile::DefaultFileName()); }
  QTemporaryDir Dir;
};

// Steps: "A<pane>" shows p/a.pas, "B<pane>" p/b.pas, "C<pane>" p/A.pas (a name that
// differs from a.pas in case only), "T<pane>" p/notes.txt, "Z<pane>"
// the archive entry copy priv/entry.pas (read-only), each joining the working files;
// "N<pane>" a new buffer; "E<pane>" types a letter (X, Y, Z, ... in turn) at the
// start; "M<pane>" changes the text of a read-only pane the same way; "S" splits pane
// 2; "V<pane>" Save, "F<pane>" Save As, "L" Save All, "Q" closes the window; outside
// the program: "D" deletes p/a.pas, "W" writes "outside" into it, "R" removes the
// folder p.
struct TSequence {
  const char* Steps;
  const char* Answers;  // Y, N, C in the order the questions come
  const char* SaveName;  // what the save dialog is given (relative), or "" for Enter
  bool Closed;           // the last "Q" closed the window
  // Afterwards; "-" for a file that is not there.
  const char* A;
  const char* B;
  const char* Notes;
  const char* Other;  // the file named by OtherName
  const char* OtherName;
};

const TSequence Sequences[] = {
    // Cancel anywhere ends the close and changes nothing; No before it discards nothing.
    {"A2 E2 S B1 E1 Q Q", "CNY", "", true, "Xa", "b", "n", "-", ""},
    {"A2 E2 S B1 E1 Q Q", "NCYY", "", true, "Xa", "Yb", "n", "-", ""},
    {"A2 E2 B2 Q Q", "CY", "", true, "Xa", "b", "n", "-", ""},
    {"A2 E2 B2 E2 Q", "YC", "", false, "a", "b", "n", "-", ""},
    {"A2 E2 B2 E2 Q Q", "NCNN", "", true, "a", "b", "n", "-", ""},
    // Save All writes parked working files too; a new buffer goes through Save As.
    {"A2 E2 B2 E2 L Q", "", "", true, "Xa", "Yb", "n", "-", ""},
    {"N2 E2 A2 E2 L Q", "", "", true, "Ya", "b", "n", "X", "p/Untitled2.pas"},
    {"A2 E2 S B1 E1 T1 L Q", "", "", true, "Xa", "Yb", "n", "-", ""},
    {"A2 E2 C2 E2 L Q", "", "", true, "Xa", "b", "n", "YA", "p/A.pas"},
    {"C2 E2 A2 E2 L Q", "", "", true, "Ya", "b", "n", "XA", "p/A.pas"},
    // Save on a new buffer, on a file deleted or replaced outside, in a folder gone.
    {"N2 E2 V2 Q", "", "", true, "a", "b", "n", "X", "p/Untitled2.pas"},
    {"A2 E2 D V2 Q", "Y", "", true, "Xa", "b", "n", "-", ""},
    {"A2 E2 D V2 Q", "NN", "", true, "-", "b", "n", "-", ""},
    {"A2 E2 W V2 Q", "Y", "", true, "Xa", "b", "n", "-", ""},
    {"A2 E2 W V2 Q", "NN", "", true, "outside", "b", "n", "-", ""},
    {"A2 E2 B2 W L Q", "NN", "", true, "outside", "b", "n", "-", ""},
    {"A2 E2 R V2 Q", "", "kept.pas", true, "-", "-", "-", "Xa", "kept.pas"},
    // Yes on closing opens Save As with the document's own name, extension and folder.
    {"T2 E2 Q", "Y", "", true, "a", "b", "Xn", "-", "p/notes.pas"},
    {"T2 E2 B2 Q", "Y", "", true, "a", "b", "Xn", "-", "p/notes.pas"},
    // The filter that fitted notes.txt is not the one the next new buffer gets.
    {"T2 E2 F2 N2 E2 F2 Q", "", "", true, "a", "b", "Xn", "Y", "p/Untitled2.pas"},
    // An archive entry: read-only in every pane; a change is saved elsewhere.
    {"Z2 S E1 E2 Q", "", "", true, "a", "b", "n", "e", "priv/entry.pas"},
    {"Z2 S M1 V2 Q", "N", "", true, "a", "b", "n", "Xe", "p/entry.pas"},  // pane 1 keeps the entry
    {"Z2 S M1 Q", "Y", "", true, "a", "b", "n", "Xe", "p/entry.pas"},
    {"Z2 M2 B2 Q", "Y", "", true, "a", "b", "n", "Xe", "p/entry.pas"},
    {"Z2 M2 Q", "N", "", true, "a", "b", "n", "e", "priv/entry.pas"},
    {"Z2 M2 V2 Q", "N", "priv/mine.pas", true, "a", "b", "n", "-", "priv/mine.pas"},
};

QByteArray Expected(const char* AText) {
  const QByteArray text(AText);
  return text == "-" ? QByteArray("<missing>") : text + '\n';
}

TEST_F(SaveSequencesTest, EverySequenceLeavesTheFilesAsTheUserAsked) {
  int rowNumber = 0;
  for (const TSequence& row : Sequences) {
    SCOPED_TRACE(std::string(row.Steps) + " / " + row.Answers);
    QTemporaryDir dir;
    const auto path = [&](const QString& AName) { return dir.filePath(AName); };
    QDir().mkpath(path("p"));
    QDir().mkpath(path("priv"));
    const auto write = [](const QString& AName, const QByteArray& ABytes) {
      QFile file(AName);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(ABytes);
    };
    write(path("p/a.pas"), "a\n");
    write(path("p/b.pas"), "b\n");
    write(path("p/A.pas"), "A\n");
    write(path("p/notes.txt"), "n\n");
    write(path("priv/entry.pas"), "e\n");
    TSequenceDialogs* dialogs = nullptr;
    auto w = test::StartWindowWith(std::make_unique<TSequenceDialogs>(), dialogs);
    for (const char* a = row.Answers; *a; ++a) dialogs->Answers.push_back(*a);
    if (*row.SaveName) dialogs->SaveName = path(QString::fromLatin1(row.SaveName));
    // Reports of the watch would ask at a moment no row can foresee; the saves
    // compare the files themselves.
    w->Monitoring()->OnFileChanges = nullptr;
    w->FActiveProjectDir = path("p");
    bool closed = false;
    QChar letter = QLatin1Char('X');
    for (const QString& step : QString::fromLatin1(row.Steps).split(QLatin1Char(' '))) {
      TMemoFrame* pane = w->GetMemoFrameByTag(step.size() > 1 ? step.mid(1).toInt() : 2);
      const auto show = [&](const QString& AName, bool AReadOnly = false) {
        w->FAddToWorkFiles = true;
        w->LoadFrameFromFile(path(AName), pane, 0, AReadOnly);
      };
      switch (step[0].toLatin1()) {
        case 'A': show(QStringLiteral("p/a.pas")); break;
        case 'B': show(QStringLiteral("p/b.pas")); break;
        case 'C': show(QStringLiteral("p/A.pas")); break;
        case 'T': show(QStringLiteral("p/notes.txt")); break;
        case 'Z': show(QStringLiteral("priv/entry.pas"), true); break;
        case 'N': w->NewFile(pane); break;
        case 'E':
        case 'M': {
          TQorFMXMemo* memo = pane->QorFMXMemo1;
          w->SetMemoFocus(pane);
          memo->SetCursor(0, 0);
          const bool readOnly = memo->ReadOnly();
          if (step[0] == QLatin1Char('M')) memo->SetReadOnly(false);
          KeyType(memo, QString(letter));
          if (step[0] == QLatin1Char('M')) memo->SetReadOnly(readOnly);
          letter = QChar(letter.unicode() + 1);
          break;
        }
        case 'S': w->actSplitEditorExecute(w->MemoFrame2->btnSplitEditor); break;
        case 'V':
          w->SetMemoFocus(pane);
          w->actSaveFileExecute();
          break;
        case 'F':
          w->SetMemoFocus(pane);
          w->actSaveAsExecute();
          break;
        case 'L': w->SaveAll(); break;
        case 'Q': closed = w->close(); break;
        case 'D': QFile::remove(path("p/a.pas")); break;
        case 'W': write(path("p/a.pas"), "outside\n"); break;
        case 'R': QDir(path("p")).removeRecursively(); break;
      }
      w->UpdateActions();
    }
    EXPECT_EQ(closed, row.Closed);
    EXPECT_TRUE(dialogs->Answers.empty()) << "questions not asked: " << dialogs->Answers.size();
    if (*row.SaveName == 0) {
      for (const QString& name : dialogs->SuggestedNames) {
        EXPECT_FALSE(name.startsWith(path("priv"))) << "proposed in the private folder: " << name.toStdString();
      }
    }
    if (row.Closed && !closed) w->close();
    w.reset();
    EXPECT_EQ(Bytes(path("p/a.pas")), Expected(row.A));
    EXPECT_EQ(Bytes(path("p/b.pas")), Expected(row.B));
    EXPECT_EQ(Bytes(path("p/notes.txt")), Expected(row.Notes));
    if (*row.OtherName) {
      EXPECT_EQ(Bytes(path(QString::fromLatin1(row.OtherName))), Expected(row.Other)) << row.OtherName;
    }
    ++rowNumber;
  }
  EXPECT_EQ(rowNumber, static_cast<int>(std::size(Sequences)));
}

}  // namespace
