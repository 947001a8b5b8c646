// Save As in the main window, offscreen: the name written is the one typed (with
// the filter's extension only where the filter gives one), and nothing a hex view
// leaves behind after a reload keeps a save from writing or from saying why not;
// the program's private folder of archive entries takes no save at any depth.
#include "app/EventLoopSupport.h"
#include "app/ScriptedDialogs.h"
#include "app/WindowFixture.h"

#include "app/common/UserDialogs.h"
#include "app/documents/DocumentFilters.h"
#include "app/panes/MemoFrame.h"
#include "app/settings/SettingsFile.h"
#include "app/views/HexPane.h"
#include "app/views/ZipArchive.h"
#include "app/views/ZipView.h"
#include "app/window/MainWindow.h"
#include "editor/QorFMXMemo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <zip.h>

using namespace iw;

namespace {

using test::Bytes;
using test::KeyType;
using test::WaitFor;

constexpr char kUnitText[] = "unit a;\n";

class SaveAsNamesTest : public test::TWindowTest {
 protected:
  // An archive ANAME (a path below the folder) of one entry AEntry holding kUnitText.
  QString Zip(const QString& AName, const char* AEntry) {
    const QString archive = Dir.filePath(AName);
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(zip, nullptr);
    zip_source_t* source = zip_source_buffer(zip, kUnitText, sizeof kUnitText - 1, 0);
    EXPECT_GE(zip_file_add(zip, AEntry, source, ZIP_FL_ENC_UTF_8), 0);
    EXPECT_EQ(zip_close(zip), 0);
    return archive;
  }
};

// notes.txt preselects "Any file"; a new buffer the Pascal unit filter.
TEST_F(SaveAsNamesTest, NameIsWrittenAsTypedUnlessTheFilterGivesAnExtension) {
  struct TCase {
    bool NewBuffer;
    int Filter;  // 0: "Any file"
    const char* Typed;
    const char* Written;
  };
  const TCase cases[] = {
      {false, 0, "README2", "README2"},   {false, 1, "README2", "README2.pas"},
      {false, 1, "unit2.pp", "unit2.pp"}, {true, 0, "Makefile", "Makefile"},
      {true, 1, "unit3", "unit3.pas"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    TScriptedDialogs* dialogs = nullptr;
    auto w = test::StartWindow(dialogs);
    w->FActiveProjectDir = Dir.path();
    TMemoFrame* pane = w->MemoFrame2;
    if (c.NewBuffer) {
      w->NewFile(pane);
    } else {
      w->LoadFrameFromFile(File(QStringLiteral("notes.txt"), "n\n"), pane);
    }
    w->SetMemoFocus(pane);
    pane->QorFMXMemo1->SetCursor(0, 0);
    KeyType(pane->QorFMXMemo1, QStringLiteral("x"));
    dialogs->SaveNames.push_back(Dir.filePath(QString::fromLatin1(c.Typed)));
    dialogs->SaveFilterIndex = c.Filter == 0 ? AnyFileSaveFilter() : c.Filter;
    w->actSaveAsExecute();
    EXPECT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join(QLatin1Char('|')).toStdString();
    const QString written = Dir.filePath(QString::fromLatin1(c.Written));
    EXPECT_EQ(pane->FPredFileName, written);
    EXPECT_EQ(Bytes(written), c.NewBuffer ? QByteArray("x\n") : QByteArray("xn\n"));
    if (QString::fromLatin1(c.Typed) != QString::fromLatin1(c.Written)) {
      EXPECT_FALSE(QFile::exists(Dir.filePath(QString::fromLatin1(c.Typed))));
    }
    QFile::remove(written);
  }
}

// A new buffer saved under names up to the longest the folder takes (255 bytes),
// in one-byte and in multi-byte letters, and saved again after an edit.
TEST_F(SaveAsNamesTest, NamesUpToTheLongestAreSaved) {
  for (const QString& letter : {QStringLiteral("a"), QStringLiteral("\u00E4"), QStringLiteral("\u51E6")}) {
    for (const int bytes : {236, 243, 250, 255}) {
      QString typed;
      while (QFile::encodeName(typed + letter).size() <= bytes - 4) typed += letter;
      while (QFile::encodeName(typed).size() < bytes - 4) typed += u'x';
      typed += QStringLiteral(".pas");
      ASSERT_EQ(QFile::encodeName(typed).size(), bytes);
      SCOPED_TRACE(typed.toStdString());
      TScriptedDialogs* dialogs = nullptr;
      auto w = test::StartWindow(dialogs);
      w->FActiveProjectDir = Dir.path();
      TMemoFrame* pane = w->MemoFrame2;
      w->NewFile(pane);
      w->SetMemoFocus(pane);
      KeyType(pane->QorFMXMemo1, QStringLiteral("x"));
      const QString written = Dir.filePath(typed);
      dialogs->SaveNames.push_back(written);
      w->actSaveAsExecute();
      EXPECT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join(QLatin1Char('|')).toStdString();
      EXPECT_EQ(Bytes(written), QByteArray("x\n"));
      pane->QorFMXMemo1->SetCursor(0, 0);
      KeyType(pane->QorFMXMemo1, QStringLiteral("y"));
      w->actSaveFileExecute();
      EXPECT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join(QLatin1Char('|')).toStdString();
      EXPECT_EQ(Bytes(written), QByteArray("yx\n"));
      EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{typed});
      pane->QorFMXMemo1->SetModified(false);
      pane->FMemoChanged = false;
      w.reset();
      QFile::remove(written);
    }
  }
}

// A dump reloaded after an outside change is still only a dump: a new buffer in the
// same pane is saved beside the binary file, and so is any other document.
TEST_F(SaveAsNamesTest, ReloadedHexViewBlocksNoSaveInItsFolder) {
  TScriptedDialogs* dialogs = nullptr;
  auto w =
      test::StartWindowWith(std::make_unique<TScriptedDialogs>(std::deque{TDialogAnswer::Yes}), dialogs, 20);
  const QString bin = File(QStringLiteral("data.bin"), QByteArray("AB\0", 3));
  TMemoFrame* pane = w->MemoFrame2;
  w->LoadFrameFromFile(bin, pane);
  ASSERT_EQ(pane->FPredFileName, bin);
  File(QStringLiteral("data.bin"), QByteArray("CD\0", 3));
  ASSERT_TRUE(WaitFor([&] { return pane->FFileChanged; }, 5000));
  w->SetMemoFocus(pane);  // asks; Yes reloads the dump
  ASSERT_EQ(dialogs->Questions.size(), 1);
  ASSERT_TRUE(pane->HexView1->RowText(0).startsWith(QStringLiteral("00000000: 43 44 00")));

  w->NewFile(pane);
  KeyType(pane->QorFMXMemo1, QStringLiteral("x"));
  const QString saved = Dir.filePath(QStringLiteral("x1.pas"));
  dialogs->SaveNames.push_back(saved);
  w->actSaveAsExecute();
  EXPECT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Bytes(saved), QByteArray("x\n"));
  EXPECT_EQ(pane->FPredFileName, saved);
  EXPECT_FALSE(pane->QorFMXMemo1->ReadOnly());

  // The binary file itself opens as a dump again, and a text file beside it saves in place.
  const QString text = File(QStringLiteral("t.pas"), "t\n");
  w->LoadFrameFromFile(text, pane);
  EXPECT_FALSE(pane->QorFMXMemo1->ReadOnly());
  KeyType(pane->QorFMXMemo1, QStringLiteral("y"));
  w->actSaveFileExecute();
  EXPECT_EQ(Bytes(text), QByteArray("yt\n"));
  EXPECT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join(QLatin1Char('|')).toStdString();
}

// An archive entry in a sub-folder is extracted below the archive's private folder,
// which is itself in the program's; Save As refuses every folder in there, not only
// the entry's own, and writes anywhere else.
TEST_F(SaveAsNamesTest, SaveAsRefusesThePrivateFolderAtEveryDepth) {
  const QString archive = Zip(QStringLiteral("units.zip"), "src/deep/a.pas");
  QString copy;
  ASSERT_TRUE(ExtractZipEntryToTemp(archive, 0, copy));
  const QString folder = ZipExtractFolder(archive);  // <private>/<n>
  ASSERT_TRUE(copy.startsWith(folder + QLatin1Char('/'))) << copy.toStdString();

  TScriptedDialogs* dialogs = nullptr;
  auto w = test::StartWindow(dialogs);
  TMemoFrame* pane = w->MemoFrame2;
  w->LoadFrameFromFile(copy, pane, 0, true);
  ASSERT_EQ(pane->FPredFileName, copy);

  struct TCase {
    QString Name;
    bool Refused;
  };
  const TCase cases[] = {
      {folder + QStringLiteral("/src/deep/b.pas"), true},      // the entry's own folder
      {folder + QStringLiteral("/src/b.pas"), true},           // above it, in the archive's folder
      {folder + QStringLiteral("/b.pas"), true},               // the archive's folder
      {folder + QStringLiteral("/../b.pas"), true},            // the program's private folder
      {folder + QStringLiteral("/src/deep/new/b.pas"), true},  // a folder not made yet
      {Dir.filePath(QStringLiteral("b.pas")), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    dialogs->Messages.clear();
    dialogs->SaveNames.push_back(c.Name);
    dialogs->SaveFilterIndex = AnyFileSaveFilter();
    w->actSaveAsExecute();
    if (c.Refused) {
      ASSERT_EQ(dialogs->Messages.size(), 1);
      EXPECT_TRUE(dialogs->Messages[0].contains(QStringLiteral("is in the program's private folder")))
          << dialogs->Messages[0].toStdString();
      EXPECT_FALSE(QFile::exists(c.Name));
      EXPECT_EQ(pane->FPredFileName, copy);
    } else {
      EXPECT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join(QLatin1Char('|')).toStdString();
      EXPECT_EQ(Bytes(c.Name), QByteArray(kUnitText));
      EXPECT_EQ(pane->FPredFileName, c.Name);
    }
  }
}

// An archive entry (read-only, its copy in the program's private folder) can be
// saved and exported, unchanged, and both propose the archive's own folder, which
// outlives the run: accepting the proposal writes beside the archive.
TEST_F(SaveAsNamesTest, ArchiveEntryIsSavedAndExportedBesideItsArchive) {
  ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("pack")));
  const QString archive = Zip(QStringLiteral("pack/units.zip"), "src/a.pas");

  auto w = Start();
  w->LoadFrameFromFile(archive, w->MemoFrame2);
  QTreeView* tree = w->MemoFrame2->treeZipView;
  const QModelIndex src = tree->model()->index(0, 0);
  tree->setCurrentIndex(tree->model()->index(0, 0, src));
  actOpenZipFileExecute(tree, *w);
  TMemoFrame* entry = w->FSelectedFrame;
  ASSERT_NE(entry, w->MemoFrame2);
  ASSERT_TRUE(entry->QorFMXMemo1->ReadOnly());
  ASSERT_TRUE(IsInExtractFolders(entry->FPredFileName)) << entry->FPredFileName.toStdString();

  const QString page = Dir.filePath(QStringLiteral("pack/a.html"));
  Dialogs->SaveNames = {page};  // the proposal, as Enter takes it
  w->actExportToHTML->trigger();
  EXPECT_EQ(Dialogs->SuggestedNames, QStringList{page});
  EXPECT_TRUE(Bytes(page).contains("unit")) << Bytes(page).toStdString();

  const QString saved = Dir.filePath(QStringLiteral("pack/a.pas"));
  Dialogs->SaveNames = {saved};
  ASSERT_TRUE(w->actSaveAs->isEnabled()) << "an unchanged document can be saved under another name";
  w->actSaveAs->trigger();
  EXPECT_EQ(Dialogs->SuggestedNames, (QStringList{page, saved}));
  EXPECT_EQ(Bytes(saved), QByteArray(kUnitText));
  EXPECT_EQ(entry->FPredFileName, saved);
  EXPECT_FALSE(entry->QorFMXMemo1->ReadOnly());
  EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(Dialogs->Questions.isEmpty()) << Dialogs->Questions.join(QLatin1Char('|')).toStdString();
}

// Save As onto the document's own file is a save, without a question; onto another
// file that exists, a question whose No goes back to the dialog. The name asked
// about is the one written, extension added.
TEST_F(SaveAsNamesTest, OnlyAnotherExistingFileIsAskedAbout) {
  struct TCase {
    const char* What;
    const char* Typed;
    int Filter;  // 0: "Any file"
    std::deque<TDialogAnswer> Answers;
    const char* Written;  // null: nothing written, the document keeps its name
  };
  const TCase cases[] = {
      {"its own file", "doc.pas", 0, {}, "doc.pas"},
      {"another file, Yes", "other.pas", 0, {TDialogAnswer::Yes}, "other.pas"},
      {"another file, No, then cancelled", "other.pas", 0, {TDialogAnswer::No}, nullptr},
      {"another file, closed box", "other.pas", 0, {TDialogAnswer::Cancel}, nullptr},
      {"another file by the filter's extension, No", "other", 1, {TDialogAnswer::No}, nullptr},
      {"a new name", "new.pas", 0, {}, "new.pas"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const QString doc = File(QStringLiteral("doc.pas"), "d\n");
    const QString other = File(QStringLiteral("other.pas"), "o\n");
    QFile::remove(Dir.filePath(QStringLiteral("new.pas")));
    auto w = Start(c.Answers);
    w->LoadFrameFromFile(doc, w->MemoFrame2);
    KeyType(w->MemoFrame2->QorFMXMemo1, QStringLiteral("x"));
    const QString typed = Dir.filePath(QString::fromLatin1(c.Typed));
    Dialogs->SaveNames = {typed, QString()};  // a second dialog is cancelled
    Dialogs->SaveFilterIndex = c.Filter == 0 ? AnyFileSaveFilter() : c.Filter;
    w->actSaveAs->trigger();
    const bool asked = !c.Answers.empty();
    EXPECT_EQ(
        Dialogs->Questions,
        asked ? QStringList{QStringLiteral("\"%1\" already exists. Replace it?").arg(other)} : QStringList());
    EXPECT_TRUE(Dialogs->ScriptDone());
    EXPECT_EQ(Dialogs->SuggestedNames.size(), c.Answers == std::deque{TDialogAnswer::No} ? 2 : 1)
        << "No goes back to the dialog";
    if (c.Written) {
      const QString written = Dir.filePath(QString::fromLatin1(c.Written));
      EXPECT_EQ(Bytes(written), QByteArray("xd\n"));
      EXPECT_EQ(w->MemoFrame2->FPredFileName, written);
      EXPECT_FALSE(w->MemoFrame2->FMemoChanged);
    } else {
      EXPECT_EQ(Bytes(doc), QByteArray("d\n"));
      EXPECT_EQ(Bytes(other), QByteArray("o\n"));
      EXPECT_EQ(w->MemoFrame2->FPredFileName, doc);
      EXPECT_TRUE(w->MemoFrame2->FMemoChanged);
    }
    EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(QLatin1Char('|')).toStdString();
  }
}

// The export asks the same way before a page takes another file's place.
TEST_F(SaveAsNamesTest, ExportAsksBeforeReplacingAFile) {
  const QString doc = File(QStringLiteral("doc.pas"), "d\n");
  const QString page = File(QStringLiteral("doc.html"), "old\n");
  auto w = Start({TDialogAnswer::No, TDialogAnswer::Yes});
  w->LoadFrameFromFile(doc, w->MemoFrame2);
  Dialogs->SaveNames = {Dir.filePath(QStringLiteral("doc")), QString()};  // ".html" is added
  w->actExportToHTML->trigger();
  EXPECT_EQ(Bytes(page), QByteArray("old\n"));
  Dialogs->SaveNames = {page};
  w->actExportToHTML->trigger();
  EXPECT_TRUE(Bytes(page).contains("<HTML>")) << Bytes(page).toStdString();
  const QString question = QStringLiteral("\"%1\" already exists. Replace it?").arg(page);
  EXPECT_EQ(Dialogs->Questions, (QStringList{question, question}));
  EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(QLatin1Char('|')).toStdString();
}

// Save As onto a link to the document's own file is a save of that file: a change
// made outside since it was read is asked about first, as Save asks.
TEST_F(SaveAsNamesTest, SaveAsOntoALinkToItsOwnFileAsksAsASaveDoes) {
  const QString doc = File(QStringLiteral("doc.pas"), "d\n");
  const QString link = Dir.filePath(QStringLiteral("link.pas"));
  ASSERT_TRUE(QFile::link(doc, link));
  auto w = Start({TDialogAnswer::No});
  w->LoadFrameFromFile(doc, w->MemoFrame2);
  KeyType(w->MemoFrame2->QorFMXMemo1, QStringLiteral("x"));
  File(QStringLiteral("doc.pas"), "changed outside\n");
  Dialogs->SaveNames = {link};
  Dialogs->SaveFilterIndex = AnyFileSaveFilter();
  w->actSaveAs->trigger();
  EXPECT_EQ(Dialogs->Questions, QStringList{QStringLiteral("Module \"%1\" time/date changed. Overwrite?").arg(doc)});
  EXPECT_EQ(Bytes(doc), QByteArray("changed outside\n"));
  EXPECT_TRUE(w->MemoFrame2->FMemoChanged);
}

// The page never goes over the document it is made of, by its own name or by a
// link to it: the export says so and writes nothing.
TEST_F(SaveAsNamesTest, ExportNeverWritesOverItsDocument) {
  const QString doc = File(QStringLiteral("doc.pas"), "d\n");
  const QString link = Dir.filePath(QStringLiteral("doc.html"));
  ASSERT_TRUE(QFile::link(doc, link));
  for (const QString& name : {doc, link}) {
    SCOPED_TRACE(name.toStdString());
    auto w = Start();
    w->LoadFrameFromFile(doc, w->MemoFrame2);
    Dialogs->SaveNames = {name};
    w->actExportToHTML->trigger();
    EXPECT_EQ(Bytes(doc), QByteArray("d\n"));
    EXPECT_EQ(Dialogs->Messages.size(), 1);
    EXPECT_TRUE(Dialogs->Messages.value(0).contains(QStringLiteral("would overwrite the document")))
        << Dialogs->Messages.join(QLatin1Char('|')).toStdString();
  }
}

// The name the export proposes is one it writes: never the document's own file
// (an HTML document, or a page name that is a link to the document), but the
// document's name with ".export" before ".html". Before, exporting page.html
// proposed page.html, and Enter was refused.
TEST_F(SaveAsNamesTest, ExportProposesANameItAccepts) {
  const struct {
    const char* Document;
    const char* Link;  // a name linked to the document, or none
    const char* Proposed;
  } rows[] = {{"page.html", "", "page.export.html"},
              {"page.htm", "", "page.html"},
              {"unit.pas", "unit.html", "unit.export.html"},
              {"page.export.html", "", "page.export.export.html"}};
  int folder = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Document);
    const QString in = QString::number(++folder) + QLatin1Char('/');
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QString::number(folder)));
    const QString doc = File(in + QLatin1String(row.Document), "<p>d</p>\n");
    if (*row.Link) {
      ASSERT_TRUE(QFile::link(doc, Dir.filePath(in + QLatin1String(row.Link))));
    }
    auto w = Start();
    w->LoadFrameFromFile(doc, w->MemoFrame2);
    Dialogs->SaveNames = {QString()};  // cancelled: the proposal only
    w->actExportToHTML->trigger();
    const QString proposed = Dir.filePath(in + QLatin1String(row.Proposed));
    EXPECT_EQ(Dialogs->SuggestedNames.join(QLatin1Char('|')).toStdString(), proposed.toStdString());
    Dialogs->SaveNames = {Dialogs->SuggestedNames.value(0)};  // Enter on it
    w->actExportToHTML->trigger();
    EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Bytes(proposed).contains("<HTML>"));
    EXPECT_EQ(Bytes(doc), QByteArray("<p>d</p>\n"));
  }
}

// The save dialog itself takes an existing file without a question of its own (the
// window asks, knowing the name it writes and the document's own file): Enter on a
// document's own name is a save.
TEST_F(SaveAsNamesTest, SaveDialogLeavesTheReplaceQuestionToTheWindow) {
  const QString doc = File(QStringLiteral("doc.pas"), "d\n");
  QWidget parent;
  TWidgetDialogs dialogs(&parent);
  QStringList boxes;
  bool clicked = false;
  QTimer driver;  // acts on whatever modal window is up, as soon as it is
  driver.setInterval(0);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      boxes << box->text();
      box->reject();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      if (!clicked) {
        clicked = true;
        dialog->selectFile(doc);
        // Clicked once this call is over: a box the click brings up runs a loop of
        // its own, in which the driver must go on.
        QPushButton* save = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
        QTimer::singleShot(0, save, &QPushButton::click);
      } else if (!boxes.isEmpty()) {
        dialog->reject();  // the box said No: the dialog stays, and is cancelled
      }
    }
  });
  driver.start();
  QString name = doc;
  int index = 1;
  const bool chosen = dialogs.AskSaveFileName(name, {QStringLiteral("Any file (*)")}, index);
  driver.stop();
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(chosen);
  EXPECT_EQ(name, doc);
}

}  // namespace
