// The options overlay in the main window, offscreen: opening it fills it from the
// window, OK takes the copy over (editors, stylers, the next settings file), Cancel
// leaves everything as it was; the colour editors follow the chosen styler.
#include "app/ScriptedDialogs.h"
#include "app/WindowFixture.h"

#include "app/window/MainWindow.h"
#include "app/panes/MemoFrame.h"
#include "app/settings/OptionsFrame.h"
#include "app/plugins/PluginEdit.h"
#include "app/settings/SettingsFile.h"
#include "app/window/Themes.h"
#include "editor/CustomStyler.h"
#include "editor/ElementStyle.h"
#include "editor/QorFMXMemo.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>

using namespace iw;

namespace {

// Each test starts a full main window offscreen with scripted dialogs. The default settings file
// is removed before and after each test, since the window loads and saves that shared file and one
// test's save would otherwise change the next test's start.
class OptionsFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { QFile::remove(TSettingsFile::DefaultFileName()); }
  void TearDown() override { QFile::remove(TSettingsFile::DefaultFileName()); }

  // Start hands Dialogs to the window fixture, and the tests use Dialogs only after Start has run.
  std::unique_ptr<TfrmMain> Start() { return test::StartWindow(Dialogs); }

  // Collects the colour editors' labels, named MyText plus an index, from the scroll box's content
  // widget only, so the overlay's other labels are not counted.
  static QList<QLabel*> ColorLabels(TOptionsFrame* AFrame) {
    QList<QLabel*> result;
    for (QLabel* label : AFrame->ScrollBox1->widget()->findChildren<QLabel*>()) {
      if (label->objectName().startsWith(QLatin1String("MyText"))) result << label;
    }
    return result;
  }

  // Finds the colour box with the given index. The result is null past the current styler's last
  // element.
  static TColorComboBox* Box(TOptionsFrame* AFrame, int AIndex) {
    return AFrame->findChild<TColorComboBox*>(QStringLiteral("MyColorBox%1").arg(AIndex));
  }

  static TQorFMXMemoCustomStyler* Styler(TfrmMain* AWindow, const char* AName) {
    return AWindow->GetSyntaxStylerByName(QString::fromLatin1(AName));
  }

  // The font colour of each of a styler's styles, in style order, for comparing a styler before
  // and after.
  static std::vector<uint32_t> Colors(const TQorFMXMemoCustomStyler* AStyler) {
    std::vector<uint32_t> colors;
    for (int i = 0; i < AStyler->AllStyles().Count(); ++i)
      colors.push_back(AStyler->AllStyles()[i]->FontColor());
    return colors;
  }

  // Sets every control of the General and Paths tabs away from AWindow's values.
  static void ChangeEveryControl(TOptionsFrame* AFrame) {
    // click rather than setChecked, so each box's click handling runs and its dependent controls
    // follow. Each box ends opposite to the window's value.
    for (QCheckBox* box : AFrame->tbiGeneral->findChildren<QCheckBox*>()) box->click();
    // 77, 120 and 7 lie inside the spins' ranges (10 to 100, 10 to 200, 1 to 16), so none is
    // clamped.
    AFrame->spinGutterWidth->setValue(77);
    AFrame->spinMemoRightColumn->setValue(120);
    AFrame->SpinMemoTabSize->setValue(7);
    AFrame->edSearchPath->setText(QStringLiteral("/elsewhere/rtl"));
  }

  TScriptedDialogs* Dialogs = nullptr;
};

TEST_F(OptionsFrameTest, OpensWithTheWindowsValuesAndTheFirstStyler) {
  auto w = Start();
  TOptionsFrame* frame = w->FrameOptions;
  EXPECT_FALSE(frame->isVisible());
  TMemoSettings settings = w->MemoSettings();
  settings.FTabSize = 6;
  settings.FMarginColumn = 100;
  settings.FGutterVisible = false;
  w->SetMemoSettings(settings);
  w->SetRTLPath(QStringLiteral("/rtl/source"));
  // The list has one entry per styler, with Pascal first.
  ASSERT_EQ(frame->cbStylesList->count(), w->Stylers.size());
  EXPECT_EQ(frame->cbStylesList->itemText(0), QStringLiteral("Pascal"));

  // Two openings show that each one starts over from the window: Pascal and the General tab return
  // although the previous opening was left on SQL and the Plugins tab.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    w->actOptions->trigger();
    EXPECT_TRUE(frame->isVisible());
    // The overlay spans the window's full width and ends where the status bar begins.
    EXPECT_EQ(frame->geometry(), QRect(0, 0, w->width(), w->statusBar()->geometry().top()));
    EXPECT_EQ(frame->cbStylesList->currentText(), QStringLiteral("Pascal"));
    EXPECT_EQ(frame->TabControl1->currentWidget(), frame->tbiGeneral);
    EXPECT_EQ(frame->Values().FMemoSettings, settings);
    EXPECT_EQ(frame->edSearchPath->text(), QStringLiteral("/rtl/source"));
    const TQorFMXMemoCustomStyler* pascal = Styler(w.get(), "Pascal");
    // There is one label and one box per style; each label shows the style's Info text and each
    // box its font colour.
    ASSERT_EQ(ColorLabels(frame).size(), pascal->AllStyles().Count());
    for (int i = 0; i < pascal->AllStyles().Count(); ++i) {
      EXPECT_EQ(frame->findChild<QLabel*>(QStringLiteral("MyText%1").arg(i))->text(),
                pascal->AllStyles()[i]->Info());
      EXPECT_EQ(Box(frame, i)->Color(), pascal->AllStyles()[i]->FontColor());
    }
    // Leave it on another styler and tab; the next opening starts over.
    frame->cbStylesList->setCurrentText(QStringLiteral("SQL"));
    frame->TabControl1->setCurrentWidget(frame->tbiPlugins);
    w->CloseOptionsFrame();
    EXPECT_FALSE(frame->isVisible());
  }
}

// Another styler replaces every colour editor; the overlay's other labels stay.
TEST_F(OptionsFrameTest, StylerChoiceRebuildsTheColourEditors) {
  auto w = Start();
  TOptionsFrame* frame = w->FrameOptions;
  w->actOptions->trigger();
  const int pascalCount = Styler(w.get(), "Pascal")->AllStyles().Count();
  const int sqlCount = Styler(w.get(), "SQL")->AllStyles().Count();
  // The counts must differ, so that editors left over from Pascal would show in the totals.
  ASSERT_NE(pascalCount, sqlCount);
  frame->cbStylesList->setCurrentText(QStringLiteral("SQL"));
  // processEvents lets any queued work of the rebuild finish before the editors are counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(ColorLabels(frame).size(), sqlCount);
  EXPECT_EQ(frame->findChildren<TColorComboBox*>().size(), sqlCount);
  // No label past the last SQL index, so no Pascal editor is left over.
  EXPECT_EQ(frame->findChild<QLabel*>(QStringLiteral("MyText%1").arg(sqlCount)), nullptr);
  EXPECT_EQ(Box(frame, 0)->Color(), Styler(w.get(), "SQL")->AllStyles()[0]->FontColor());
  // The overlay's preview editor follows the chosen styler too.
  EXPECT_EQ(frame->QorFMXMemo1->SyntaxStyles()->StylerName(), QStringLiteral("SQL"));
  // A label outside the colour editors, showing the rebuild removed only those.
  bool searchPathLabel = false;
  for (QLabel* label : frame->findChildren<QLabel*>())
    searchPathLabel |= label->text() == QStringLiteral("Search Path:");
  EXPECT_TRUE(searchPathLabel);
}

// The dependent controls follow their boxes however the boxes were set: by a click,
// or by settings changed while the overlay was hidden.
TEST_F(OptionsFrameTest, DependentControlsFollowTheSettingsAtEachOpening) {
  auto w = Start();
  TOptionsFrame* frame = w->FrameOptions;
  // false, true, false makes each opening change the state the one before left, so a control that
  // kept its old enabled state fails.
  for (const bool on : {false, true, false}) {
    SCOPED_TRACE(on);
    TMemoSettings settings = w->MemoSettings();
    settings.FGutterVisible = on;
    settings.FMarginVisible = on;
    w->SetMemoSettings(settings);
    w->actOptions->trigger();
    EXPECT_EQ(frame->spinGutterWidth->isEnabled(), on);
    EXPECT_EQ(frame->chkGutterLineNumbers->isEnabled(), on);
    EXPECT_EQ(frame->chkGutterZeroes->isEnabled(), on);
    EXPECT_EQ(frame->spinMemoRightColumn->isEnabled(), on);
    w->CloseOptionsFrame();
  }
}

// At the default window size and larger, every colour value shows whole and OK and
// Cancel stand whole above the status bar.
TEST_F(OptionsFrameTest, ValuesAndButtonsShowWhole) {
  auto w = Start();
  TOptionsFrame* frame = w->FrameOptions;
  // 712 by 480 is the window's default size.
  for (const QSize size : {QSize(712, 480), QSize(1200, 800)}) {
    SCOPED_TRACE(size.width());
    w->resize(size);
    w->actOptions->trigger();
    frame->TabControl1->setCurrentWidget(frame->tbiHighlighting);
    QCoreApplication::processEvents();
    const QList<TColorComboBox*> boxes = frame->findChildren<TColorComboBox*>();
    ASSERT_FALSE(boxes.isEmpty());
    for (TColorComboBox* box : boxes) {
      box->SetColor(0xFF008000);  // a value of its own: "#FF008000"
      EXPECT_GE(box->width(), box->sizeHint().width()) << box->currentText().toStdString();
      // Each box is a child of its element's label, so its x within the label must clear the
      // label's text width.
      const QWidget* label = box->parentWidget();
      EXPECT_GE(box->x(), label->fontMetrics().horizontalAdvance(static_cast<const QLabel*>(label)->text()))
          << "the box leaves its element's name whole";
    }
    const QRect bar = w->statusBar()->geometry();
    for (const QPushButton* button : {frame->Button1, frame->Button2}) {
      // The button's rectangle in window coordinates, to compare against the window and the status
      // bar.
      const QRect area(button->mapTo(w.get(), QPoint(0, 0)), button->size());
      EXPECT_TRUE(w->rect().contains(area));
      EXPECT_FALSE(area.intersects(bar)) << button->text().toStdString();
      EXPECT_GE(button->width(), button->sizeHint().width());
    }
    w->CloseOptionsFrame();
  }
}

TEST_F(OptionsFrameTest, SpinLimitsAndDependentControls) {
  auto w = Start();
  TOptionsFrame* frame = w->FrameOptions;
  w->actOptions->trigger();
  const struct {
    QSpinBox* Spin;
    int Low;
    int High;
  } rows[] = {{frame->spinGutterWidth, 10, 100},
              {frame->SpinMemoTabSize, 1, 16},
              {frame->spinMemoRightColumn, 10, 200}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Spin->objectName().toStdString());
    // Setting one below the lower limit or one above the upper is clamped to the limit.
    row.Spin->setValue(row.Low - 1);
    EXPECT_EQ(row.Spin->value(), row.Low);
    row.Spin->setValue(row.High + 1);
    EXPECT_EQ(row.Spin->value(), row.High);
  }
  // setChecked(true) and then click leaves the box unchecked through its click handling, which
  // disables the three gutter controls. A second click enables them again.
  frame->chkGutterVisible->setChecked(true);
  frame->chkGutterVisible->click();
  for (QWidget* control :
       {static_cast<QWidget*>(frame->chkGutterLineNumbers), static_cast<QWidget*>(frame->chkGutterZeroes),
        static_cast<QWidget*>(frame->spinGutterWidth)}) {
    EXPECT_FALSE(control->isEnabled());
  }
  frame->chkGutterVisible->click();
  EXPECT_TRUE(frame->chkGutterLineNumbers->isEnabled() && frame->chkGutterZeroes->isEnabled() &&
              frame->spinGutterWidth->isEnabled());
  // The same for the right margin, starting unchecked: one click enables the column spin, the next
  // disables it.
  frame->chkMemoRightMargin->setChecked(false);
  frame->chkMemoRightMargin->click();
  EXPECT_TRUE(frame->spinMemoRightColumn->isEnabled());
  frame->chkMemoRightMargin->click();
  EXPECT_FALSE(frame->spinMemoRightColumn->isEnabled());
}

// OK: the record, the path, the three editors and the stylers take the overlay's
// values, a colour changed before looking at another styler included; the next
// settings file holds them.
TEST_F(OptionsFrameTest, OkAppliesTheCopyEverywhere) {
  auto w = Start();
  TOptionsFrame* frame = w->FrameOptions;
  TQorFMXMemoCustomStyler* pascal = Styler(w.get(), "Pascal");
  TQorFMXMemoCustomStyler* sql = Styler(w.get(), "SQL");
  const std::vector<uint32_t> sqlBefore = Colors(sql);
  // Element 1 of Pascal is changed in the window's colour record, not in the styler. The overlay
  // must therefore take its colours from that record.
  for (TStylerColors& colors : w->StylerColors()) {  // a colour without a name stays as it is
    if (colors.FComponentName == pascal->objectName()) colors.FElements[1].FColor = 0xFF123457;
  }
  w->actOptions->trigger();
  EXPECT_EQ(Box(frame, 1)->Color(), 0xFF123457u) << "the overlay edits the user's colours";
  ChangeEveryControl(frame);
  // Colour 0 changes before the switch to SQL, so a change made before looking at another styler
  // must survive the rebuild.
  Box(frame, 0)->SetColor(0xFFFF0000);
  frame->cbStylesList->setCurrentText(QStringLiteral("SQL"));
  // Read before OK, so the expectation comes from the overlay and not from what OK applied.
  const TMemoSettings chosen = frame->Values().FMemoSettings;
  frame->Button1->click();

  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(w->MemoSettings(), chosen);
  EXPECT_EQ(w->MemoSettings().FTabSize, 7);
  EXPECT_EQ(w->RTLPath(), QStringLiteral("/elsewhere/rtl"));
  EXPECT_EQ(w->edPathToRtl->text(), QStringLiteral("/elsewhere/rtl"));
  // All three editor panes take the chosen settings.
  for (TMemoFrame* pane : {w->MemoFrame1, w->MemoFrame2, w->MemoFrame3}) {
    SCOPED_TRACE(pane->objectName().toStdString());
    TQorFMXMemo* memo = pane->QorFMXMemo1;
    EXPECT_EQ(memo->TabSize(), 7);
    EXPECT_EQ(memo->RightMargin(), 120);
    EXPECT_EQ(memo->GutterWidthSetting(), 77);
    EXPECT_EQ(memo->ShowRightMargin(), chosen.FMarginVisible);
    EXPECT_EQ(memo->WantTab(), chosen.FWantTab);
  }
  // The editors draw each colour made readable on their background.
  const uint32_t fill = w->MemoFrame2->QorFMXMemo1->StyleColors().MemoFill;
  EXPECT_EQ(pascal->AllStyles()[0]->FontColor(), ReadableColor(0xFFFF0000u, fill));
  EXPECT_EQ(pascal->AllStyles()[1]->FontColor(), ReadableColor(0xFF123457u, fill));
  // The SQL styler, untouched in the overlay, keeps its colours.
  EXPECT_EQ(Colors(sql), sqlBefore);

  // SaveSettings writes the default settings file, which SetUp and TearDown remove.
  w->SaveSettings();
  const TIniFile ini = TIniFile::LoadFromFile(TSettingsFile::DefaultFileName().toStdString());
  EXPECT_EQ(ini.ReadInteger("General", "TabSize", 0), 7);
  EXPECT_EQ(ini.ReadInteger("General", "MarginColumn", 0), 120);
  EXPECT_EQ(ini.ReadString("SearchInFiles", "RTL", ""), "/elsewhere/rtl");
  // A styler key is the styler's object name, a dot and the style's display name.
  const std::string key =
      pascal->objectName().toStdString() + "." + pascal->AllStyles()[0]->DisplayName().toStdString();
  // ReadInteger gives back the signed decimal the file holds; the cast restores the colour's bits.
  EXPECT_EQ(static_cast<uint32_t>(ini.ReadInteger("Stylers", key, 0)), 0xFFFF0000u);
  const std::string second =
      pascal->objectName().toStdString() + "." + pascal->AllStyles()[1]->DisplayName().toStdString();
  EXPECT_EQ(static_cast<uint32_t>(ini.ReadInteger("Stylers", second, 0)), 0xFF123457u) << "the user's own colour";
}

// Cancel after changing every control and a colour: nothing changes, and the next
// opening shows the stylers' colours again, which a later OK keeps.
TEST_F(OptionsFrameTest, CancelChangesNothing) {
  auto w = Start();
  TOptionsFrame* frame = w->FrameOptions;
  // Snapshots taken before opening, to compare after Cancel.
  const TMemoSettings settings = w->MemoSettings();
  const QString rtl = w->RTLPath();
  TQorFMXMemoCustomStyler* pascal = Styler(w.get(), "Pascal");
  const std::vector<uint32_t> colors = Colors(pascal);
  const int tabSize = w->MemoFrame2->QorFMXMemo1->TabSize();
  w->actOptions->trigger();
  ChangeEveryControl(frame);
  Box(frame, 0)->SetColor(0xFF00FF00);
  frame->Button2->click();
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(w->MemoSettings(), settings);
  EXPECT_EQ(w->RTLPath(), rtl);
  EXPECT_EQ(Colors(pascal), colors);
  EXPECT_EQ(w->MemoFrame2->QorFMXMemo1->TabSize(), tabSize);

  // After Cancel the overlay shows the styler's colour, not the cancelled green. OK with nothing
  // changed then leaves colours and settings as they were.
  w->actOptions->trigger();
  EXPECT_EQ(Box(frame, 0)->Color(), colors[0]);
  frame->Button1->click();
  EXPECT_EQ(Colors(pascal), colors);
  EXPECT_EQ(w->MemoSettings(), settings);
}

TEST_F(OptionsFrameTest, FolderChoiceAndPluginButtons) {
  auto w = Start();
  TOptionsFrame* frame = w->FrameOptions;
  w->actOptions->trigger();
  // An empty Folder answers the folder dialog as cancelled, so the path box keeps its text.
  Dialogs->Folder = QString();
  frame->edSearchPath->setText(QStringLiteral("/kept"));
  frame->btnSearchPath->click();
  EXPECT_EQ(frame->edSearchPath->text(), QStringLiteral("/kept"));
  Dialogs->Folder = QStringLiteral("/chosen/folder");
  frame->btnSearchPath->click();
  EXPECT_EQ(frame->edSearchPath->text(), QStringLiteral("/chosen/folder"));
  // The title the folder dialog was opened with.
  EXPECT_EQ(Dialogs->FolderTitles.last(), QStringLiteral("Please select directory..."));

  // With an empty plugin list, only Add is enabled.
  EXPECT_TRUE(frame->btnAdd->isEnabled());
  EXPECT_FALSE(frame->btnEdit->isEnabled());
  EXPECT_FALSE(frame->btnRemove->isEnabled());
  QList<QObject*> told;
  frame->OnPluginsChange = [&](QObject* ASender) { told << ASender; };
  frame->lvPlugins->addItem(QStringLiteral("plugin"));
  // lvPluginsChange is called directly after each list change. It enables Edit and Remove only
  // while the list has items, and passes its sender on to OnPluginsChange each time.
  frame->lvPluginsChange(frame->lvPlugins);
  EXPECT_TRUE(frame->btnEdit->isEnabled());
  EXPECT_TRUE(frame->btnRemove->isEnabled());
  frame->lvPlugins->clear();
  frame->lvPluginsChange(frame->lvPlugins);
  EXPECT_FALSE(frame->btnEdit->isEnabled());
  EXPECT_EQ(told.size(), 2);
  EXPECT_EQ(told.first(), frame->lvPlugins);

  QAction add;
  int added = 0;
  QObject::connect(&add, &QAction::triggered, [&] { ++added; });
  // btnAdd triggers the action given for Add; Edit and Remove get none here.
  frame->SetPluginActions(&add, nullptr, nullptr);
  // The window's own Add Plugin runs too: its editor is answered with Cancel.
  TfPluginEdit::ShowModalHook = [](TfPluginEdit&) { return static_cast<int>(QDialog::Rejected); };
  frame->btnAdd->click();
  TfPluginEdit::ShowModalHook = nullptr;
  EXPECT_EQ(added, 1);
}

}  // namespace
