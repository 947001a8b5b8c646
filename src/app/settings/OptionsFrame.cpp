// The options overlay; see OptionsFrame.h.
#include "app/settings/OptionsFrame.h"

#include "app/documents/DocumentFilters.h"
#include "app/window/Themes.h"
#include "editor/CustomStyler.h"
#include "editor/ElementStyle.h"
#include "editor/QorFMXMemo.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

namespace iw {

namespace {

// Painted by paintEvent over the whole overlay at this opacity, so the window behind stays faintly
// visible.
constexpr uint32_t OverlayFill = 0xFF161616;
constexpr double OverlayOpacity = 0.9;
// Row height the plugin list's delegate reports; the width stays the default one.
constexpr int PluginItemHeight = 100;
// Smallest width and height of a colour row; BuildStyleEditors widens or heightens them when a
// colour box needs more.
constexpr int ColorBoxWidth = 94;
constexpr int ColorRowHeight = 22;

// Shown in the read-only preview editor; it is loaded as Latin-1.
const char* const PreviewText =
    "{ Syntax example }\n"
    "procedure TForm1.Button1Click(Sender: TObject);\n"
    "var\n"
    "  I: Integer;\n"
    "begin\n"
    "  for I := 1 to 10 do\n"
    "    ShowMessage('Hello ' + IntToStr(I));\n"
    "end;";

QCheckBox* Check(QWidget* AParent, const QString& AName, const QString& AText) {
  auto* box = new QCheckBox(AText, AParent);
  box->setObjectName(AName);
  return box;
}

// QSpinBox clamps setValue to this range, so a stored value outside it is shown, and read back by
// Values, as the nearest bound.
QSpinBox* Spin(QWidget* AParent, const QString& AName, int AMin, int AMax) {
  auto* spin = new QSpinBox(AParent);
  spin->setObjectName(AName);
  spin->setRange(AMin, AMax);
  return spin;
}

// The colour is ARGB with its alpha, as every colour in these settings is.
QColor ToQColor(uint32_t AColor) {
  return QColor::fromRgba(AColor);
}

// Plugin rows are 100 high, their pictures 80 x 80.
class TPluginItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Keeps the width the base delegate computes and fixes the height at PluginItemHeight.
  QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
    return QSize(QStyledItemDelegate::sizeHint(AOption, AIndex).width(), PluginItemHeight);
  }
};

}  // namespace

// ---- styler colours -----------------------------------------------------------------------

TStylerElementColors StylerElementColors(const QList<TQorFMXMemoCustomStyler*>& AStylers) {
  // One vector per styler, in AStylers order, holding each element style's current font colour in
  // AllStyles order.
  TStylerElementColors result;
  for (const TQorFMXMemoCustomStyler* styler : AStylers) {
    std::vector<uint32_t> colors;
    const TElementStyles& styles = styler->AllStyles();
    for (int i = 0; i < styles.Count(); ++i) colors.push_back(styles[i]->FontColor());
    result.push_back(std::move(colors));
  }
  return result;
}

// Pairs stylers and colour vectors by index and stops at the shorter list. Within each pair it
// also stops at the shorter list, so missing colours leave those styles unchanged. ContentChanged
// runs only for a styler whose colours actually changed.
void ApplyStylerElementColors(const QList<TQorFMXMemoCustomStyler*>& AStylers,
                              const TStylerElementColors& AColors) {
  for (qsizetype s = 0; s < AStylers.size() && s < static_cast<qsizetype>(AColors.size()); ++s) {
    const TElementStyles& styles = AStylers[s]->AllStyles();
    const std::vector<uint32_t>& colors = AColors[static_cast<size_t>(s)];
    bool changed = false;
    for (int i = 0; i < styles.Count() && i < static_cast<int>(colors.size()); ++i) {
      if (styles[i]->FontColor() == colors[static_cast<size_t>(i)]) continue;
      styles[i]->SetFontColor(colors[static_cast<size_t>(i)]);
      changed = true;
    }
    if (changed) AStylers[s]->ContentChanged();
  }
}

// ---- the colour box --------------------------------------------------------------------------

TColorComboBox::TColorComboBox(QWidget* AParent) : QComboBox(AParent) {
  // One entry for every colour name Qt knows, each carrying its ARGB value as item data.
  for (const QString& name : QColor::colorNames()) AddColor(name, QColor(name).rgba());
}

void TColorComboBox::AddColor(const QString& AName, uint32_t AColor) {
  QPixmap swatch(16, 16);
  swatch.fill(ToQColor(AColor));
  addItem(QIcon(swatch), AName, QVariant::fromValue(AColor));
}

// With no entry selected (index -1) the colour is 0.
uint32_t TColorComboBox::Color() const {
  return currentIndex() < 0 ? 0 : currentData().value<uint32_t>();
}

// findData selects the first entry holding this value, so when several names share one value the
// first of them is shown. A value no name has gets an entry of its own named by its hex digits;
// for example, 0xFF123456 becomes "#FF123456".
void TColorComboBox::SetColor(uint32_t AColor) {
  int index = findData(QVariant::fromValue(AColor));
  if (index < 0) {
    AddColor(QStringLiteral("#%1").arg(AColor, 8, 16, QLatin1Char('0')).toUpper(), AColor);
    index = count() - 1;
  }
  setCurrentIndex(index);
}

// ---- the overlay -------------------------------------------------------------------------------

TOptionsFrame::TOptionsFrame(QWidget* AParent) : QWidget(AParent) {
  // The preview styler belongs to the overlay. The tabs are added in build order: General, Paths,
  // Highlighting and Plugins, at indexes 0 to 3.
  setObjectName(QStringLiteral("FrameOptions"));
  FPreviewStyler = new TQorFMXMemoCustomStyler(this);
  FPreviewStyler->setObjectName(QStringLiteral("PreviewStyler"));
  TabControl1 = new QTabWidget(this);
  TabControl1->setObjectName(QStringLiteral("TabControl1"));
  BuildGeneralTab();
  BuildPathsTab();
  BuildHighlightingTab();
  BuildPluginsTab();
  BuildBottom();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 0);
  layout->addWidget(TabControl1, 1);
  layout->addWidget(BottomLayout);

  // The colour editors are rebuilt when another styler is chosen or when the tab changes.
  connect(cbStylesList, &QComboBox::currentIndexChanged, this, [this] { RebuildStyleEditors(); });
  connect(TabControl1, &QTabWidget::currentChanged, this, [this] { RebuildStyleEditors(); });
  // Any change of the boxes, by the user or by SetValues.
  connect(chkGutterVisible, &QCheckBox::toggled, this, [this] { SyncDependentControls(); });
  connect(chkMemoRightMargin, &QCheckBox::toggled, this, [this] { SyncDependentControls(); });
  connect(btnSearchPath, &QPushButton::clicked, this, [this] { btnSearchPathClick(); });
  // The overlay follows its parent's resizes through eventFilter. It starts sized to the parent
  // and hidden until the window shows it.
  if (AParent) AParent->installEventFilter(this);
  FollowParent();
  hide();
}

void TOptionsFrame::BuildGeneralTab() {
  tbiGeneral = new QWidget;
  tbiGeneral->setObjectName(QStringLiteral("tbiGeneral"));
  auto* gutter = new QGroupBox(QStringLiteral(" Gutter and Margin "), tbiGeneral);
  chkGutterVisible = Check(gutter, QStringLiteral("chkGutterVisible"), QStringLiteral("Visible Gutter"));
  // The same bounds as MinGutterWidth and MaxGutterWidth.
  spinGutterWidth = Spin(gutter, QStringLiteral("spinGutterWidth"), 10, 100);
  chkGutterLineNumbers =
      Check(gutter, QStringLiteral("chkGutterLineNumbers"), QStringLiteral("Show Line Numbers"));
  chkGutterZeroes = Check(gutter, QStringLiteral("chkGutterZeroes"), QStringLiteral("Show Leading Zeros"));
  chkMemoRightMargin =
      Check(gutter, QStringLiteral("chkMemoRightMargin"), QStringLiteral("Visible Right Margin"));
  // The margin column is offered from 10 to 200; SetValues clamps a stored value into this range.
  spinMemoRightColumn = Spin(gutter, QStringLiteral("spinMemoRightColumn"), 10, 200);
  auto* gutterLayout = new QFormLayout(gutter);
  gutterLayout->addRow(chkGutterVisible);
  gutterLayout->addRow(QStringLiteral("Gutter Width"), spinGutterWidth);
  gutterLayout->addRow(chkGutterLineNumbers);
  gutterLayout->addRow(chkGutterZeroes);
  gutterLayout->addRow(chkMemoRightMargin);
  gutterLayout->addRow(QStringLiteral("Right Margin Column"), spinMemoRightColumn);

  auto* tabs = new QGroupBox(QStringLiteral(" Tab Settings "), tbiGeneral);
  chkMemoTabStop = Check(tabs, QStringLiteral("chkMemoTabStop"), QStringLiteral("Tab Stop"));
  SpinMemoTabSize = Spin(tabs, QStringLiteral("SpinMemoTabSize"), MinTabSize, MaxTabSize);
  chkMemoSmartTabs = Check(tabs, QStringLiteral("chkMemoSmartTabs"), QStringLiteral("Smart Tabs"));
  chkMemoWantTab = Check(tabs, QStringLiteral("chkMemoWantTab"), QStringLiteral("Want Tab"));
  auto* tabsLayout = new QFormLayout(tabs);
  tabsLayout->addRow(chkMemoTabStop);
  tabsLayout->addRow(QStringLiteral("Tab Size"), SpinMemoTabSize);
  tabsLayout->addRow(chkMemoSmartTabs);
  tabsLayout->addRow(chkMemoWantTab);

  auto* misc = new QGroupBox(QStringLiteral(" Miscellaneous "), tbiGeneral);
  chkMemoActiveLine = Check(misc, QStringLiteral("chkMemoActiveLine"), QStringLiteral("Show Active Line"));
  chkMemoActiveLineIndicator =
      Check(misc, QStringLiteral("chkMemoActiveLineIndicator"), QStringLiteral("Show Active Line Indicator"));
  chkAutoOpen = Check(misc, QStringLiteral("chkAutoOpen"), QStringLiteral("Auto Open DFM/FMX/LFM"));
  auto* miscLayout = new QVBoxLayout(misc);
  miscLayout->addWidget(chkMemoActiveLine);
  miscLayout->addWidget(chkMemoActiveLineIndicator);
  miscLayout->addWidget(chkAutoOpen);

  // The gutter group sits in the left column and the tab and miscellaneous groups in the right;
  // both columns take equal stretch.
  auto* right = new QVBoxLayout;
  right->addWidget(tabs);
  right->addWidget(misc);
  right->addStretch(1);
  auto* left = new QVBoxLayout;
  left->addWidget(gutter);
  left->addStretch(1);
  auto* layout = new QHBoxLayout(tbiGeneral);
  layout->addLayout(left, 1);
  layout->addLayout(right, 1);
  TabControl1->addTab(tbiGeneral, QStringLiteral("General"));
}

void TOptionsFrame::BuildPathsTab() {
  tbiPaths = new QWidget;
  tbiPaths->setObjectName(QStringLiteral("tbiPaths"));
  auto* label = new QLabel(QStringLiteral("Search Path:"), tbiPaths);
  // Shows and edits the runtime-library path (FRTLPath) through SetValues and Values.
  edSearchPath = new QLineEdit(tbiPaths);
  edSearchPath->setObjectName(QStringLiteral("edSearchPath"));
  btnSearchPath = new QPushButton(QStringLiteral("..."), tbiPaths);
  btnSearchPath->setObjectName(QStringLiteral("btnSearchPath"));
  btnSearchPath->setFixedWidth(32);
  auto* row = new QHBoxLayout;
  row->addWidget(edSearchPath, 1);
  row->addWidget(btnSearchPath);
  auto* layout = new QVBoxLayout(tbiPaths);
  layout->addWidget(label);
  layout->addLayout(row);
  layout->addStretch(1);
  TabControl1->addTab(tbiPaths, QStringLiteral("Paths"));
}

void TOptionsFrame::BuildHighlightingTab() {
  tbiHighlighting = new QWidget;
  tbiHighlighting->setObjectName(QStringLiteral("tbiHighlighting"));
  auto* example = new QGroupBox(QStringLiteral(" Syntax example "), tbiHighlighting);
  QorFMXMemo1 = new TQorFMXMemo(example);
  QorFMXMemo1->setObjectName(QStringLiteral("QorFMXMemo1"));
  QorFMXMemo1->SetFont(TQorFMXMemo::DefaultFont());
  QorFMXMemo1->Gutter().SetFont(TQorFMXMemo::DefaultFont());
  QorFMXMemo1->SetUseStyler(true);
  QorFMXMemo1->Lines().SetText(QString::fromLatin1(PreviewText));
  // Default colours for the preview; actOptionsExecute replaces them with the selected editor's
  // colours when there is one.
  QorFMXMemo1->SetFontColor(0xFFF5F5F5);           // white smoke
  QorFMXMemo1->Gutter().SetFontColor(0xFFA9A9A9);  // dark grey
  QorFMXMemo1->SetReadOnly(true);
  auto* exampleLayout = new QVBoxLayout(example);
  exampleLayout->addWidget(QorFMXMemo1);

  auto* settings = new QGroupBox(QStringLiteral(" Syntax settings "), tbiHighlighting);
  auto* label = new QLabel(QStringLiteral("Select Syntax Styler:"), settings);
  cbStylesList = new QComboBox(settings);
  cbStylesList->setObjectName(QStringLiteral("cbStylesList"));
  ScrollBox1 = new QScrollArea(settings);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  // The content keeps the size BuildStyleEditors gives it, so rows wider than the view scroll
  // sideways instead of being squeezed.
  ScrollBox1->setWidgetResizable(false);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("ScrollBox1Content"));
  ScrollBox1->setWidget(content);
  auto* settingsLayout = new QVBoxLayout(settings);
  settingsLayout->addWidget(label);
  settingsLayout->addWidget(cbStylesList);
  settingsLayout->addWidget(ScrollBox1, 1);

  auto* layout = new QHBoxLayout(tbiHighlighting);
  layout->addWidget(example, 1);
  layout->addWidget(settings, 1);
  TabControl1->addTab(tbiHighlighting, QStringLiteral("Highlighting"));
}

void TOptionsFrame::BuildPluginsTab() {
  tbiPlugins = new QWidget;
  tbiPlugins->setObjectName(QStringLiteral("tbiPlugins"));
  lvPlugins = new QListWidget(tbiPlugins);
  lvPlugins->setObjectName(QStringLiteral("lvPlugins"));
  lvPlugins->setIconSize(QSize(80, 80));
  lvPlugins->setItemDelegate(new TPluginItemDelegate(lvPlugins));
  lytBtn = new QWidget(tbiPlugins);
  lytBtn->setObjectName(QStringLiteral("lytBtn"));
  // Button height plus the 4-pixel top and bottom margins set below.
  lytBtn->setFixedHeight(37 + 8);
  auto button = [this](const QString& AName, const QString& AText) {
    auto* result = new QPushButton(AText, lytBtn);
    result->setObjectName(AName);
    result->setFixedSize(80, 37);
    return result;
  };
  btnAdd = button(QStringLiteral("btnAdd"), QStringLiteral("Add"));
  btnEdit = button(QStringLiteral("btnEdit"), QStringLiteral("Edit"));
  btnRemove = button(QStringLiteral("btnRemove"), QStringLiteral("Remove"));
  // Both stay disabled until lvPluginsChange finds at least one item in the list.
  btnEdit->setEnabled(false);
  btnRemove->setEnabled(false);
  auto* buttons = new QHBoxLayout(lytBtn);
  buttons->setContentsMargins(0, 4, 8, 4);
  buttons->setSpacing(8);
  buttons->addStretch(1);
  buttons->addWidget(btnAdd);
  buttons->addWidget(btnEdit);
  buttons->addWidget(btnRemove);
  // Tab moves Add, then Remove, then Edit, which is not the order the buttons appear in.
  setTabOrder(btnAdd, btnRemove);
  setTabOrder(btnRemove, btnEdit);
  auto* layout = new QVBoxLayout(tbiPlugins);
  layout->addWidget(lvPlugins, 1);
  layout->addWidget(lytBtn);
  TabControl1->addTab(tbiPlugins, QStringLiteral("Plugins"));

  // A click runs the same check as a row change, then passes the clicked item to
  // OnPluginsItemClick.
  connect(lvPlugins, &QListWidget::currentRowChanged, this, [this] { lvPluginsChange(lvPlugins); });
  connect(lvPlugins, &QListWidget::itemClicked, this, [this](QListWidgetItem* AItem) {
    lvPluginsChange(lvPlugins);
    if (OnPluginsItemClick) OnPluginsItemClick(lvPlugins, AItem);
  });
}

// OK and Cancel sit at the right, with a 4-pixel coloured strip beneath them.
void TOptionsFrame::BuildBottom() {
  BottomLayout = new QWidget(this);
  BottomLayout->setObjectName(QStringLiteral("BottomLayout"));
  Button1 = new QPushButton(QStringLiteral("OK"), BottomLayout);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = new QPushButton(QStringLiteral("Cancel"), BottomLayout);
  Button2->setObjectName(QStringLiteral("Button2"));
  GreenRect = new QWidget(BottomLayout);
  GreenRect->setObjectName(QStringLiteral("GreenRect"));
  GreenRect->setFixedHeight(4);
  GreenRect->setStyleSheet(QStringLiteral("background: #09FF77;"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto* layout = new QVBoxLayout(BottomLayout);
  layout->setContentsMargins(0, 8, 0, 0);
  layout->addLayout(buttons);
  layout->addWidget(GreenRect);
}

// Fills the whole rect; the child widgets are painted on top of this fill.
void TOptionsFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setOpacity(OverlayOpacity);
  painter.fillRect(rect(), ToQColor(OverlayFill));
}

// The overlay covers its parent whatever its size.
bool TOptionsFrame::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // Only the parent's resizes are acted on, and the event is passed on rather than consumed.
  if (AWatched == parent() && AEvent->type() == QEvent::Resize) FollowParent();
  return QWidget::eventFilter(AWatched, AEvent);
}

// Above the window's status bar, so that OK and Cancel never sit on it.
void TOptionsFrame::FollowParent() {
  // Only a direct, visible status bar counts. For example, in a window 600 high whose bar starts
  // at y 578, the bottom becomes 577 and the overlay is 578 high.
  QWidget* owner = parentWidget();
  if (!owner) return;
  QRect area = owner->rect();
  if (auto* window = qobject_cast<QMainWindow*>(owner)) {
    const QStatusBar* bar = window->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (bar && !bar->isHidden()) area.setBottom(qMin(area.bottom(), bar->geometry().top() - 1));
  }
  setGeometry(area);
}

// ---- filling and reading ---------------------------------------------------------------------

void TOptionsFrame::FormCreate(const QList<TQorFMXMemoCustomStyler*>& AStylers) {
  // Must run before SetValues, because SetValues sizes FColors to FStylers. Signals are blocked so
  // that clearing and refilling the list does not rebuild the editors midway. Until SetValues
  // runs, FColors holds the stylers' own colours.
  FStylers = AStylers;
  const QSignalBlocker blocker(cbStylesList);
  cbStylesList->clear();
  for (const TQorFMXMemoCustomStyler* styler : FStylers) cbStylesList->addItem(styler->StylerName());
  FColors = StylerElementColors(FStylers);
}

// The width and both gutter boxes are usable only with a visible gutter, and the margin column
// only with a visible margin.
void TOptionsFrame::SyncDependentControls() {
  const bool gutter = chkGutterVisible->isChecked();
  chkGutterLineNumbers->setEnabled(gutter);
  chkGutterZeroes->setEnabled(gutter);
  spinGutterWidth->setEnabled(gutter);
  spinMemoRightColumn->setEnabled(chkMemoRightMargin->isChecked());
}

void TOptionsFrame::FormShow() {
  SyncDependentControls();
  {
    // Blocked so that resetting to the first styler and the first tab does not rebuild the
    // editors, possibly twice; the single rebuild follows.
    const QSignalBlocker styles(cbStylesList);
    const QSignalBlocker tabs(TabControl1);
    cbStylesList->setCurrentIndex(cbStylesList->count() > 0 ? 0 : -1);
    TabControl1->setCurrentIndex(0);
  }
  // Always afresh: the editors must show this opening's colours, not those a
  // cancelled one left in them.
  RebuildStyleEditors();
}

// setChecked emits toggled only when the state changes, so SyncDependentControls is called again
// at the end. The gutter width is truncated; for example, 50.7 shows as 50. FColors is padded with
// empty vectors or cut down to the number of stylers.
void TOptionsFrame::SetValues(const TOptionsValues& AValues) {
  const TMemoSettings& s = AValues.FMemoSettings;
  chkMemoActiveLine->setChecked(s.FShowActiveLine);
  chkMemoActiveLineIndicator->setChecked(s.FShowActiveIndicator);
  chkAutoOpen->setChecked(s.FAutoOpen);
  chkMemoRightMargin->setChecked(s.FMarginVisible);
  spinMemoRightColumn->setValue(s.FMarginColumn);
  chkGutterVisible->setChecked(s.FGutterVisible);
  chkGutterLineNumbers->setChecked(s.FGutterShowLineNumbers);
  chkGutterZeroes->setChecked(s.FGutterShowLeadingZeroes);
  spinGutterWidth->setValue(static_cast<int>(s.FGutterWidth));
  chkMemoTabStop->setChecked(s.FTabStop);
  SpinMemoTabSize->setValue(s.FTabSize);
  chkMemoWantTab->setChecked(s.FWantTab);
  chkMemoSmartTabs->setChecked(s.FSmartTabs);
  edSearchPath->setText(AValues.FRTLPath);
  FColors = AValues.FElementColors;
  FColors.resize(static_cast<size_t>(FStylers.size()));
  SyncDependentControls();
}

// Reads every box back, so out-of-range stored values return clamped and the gutter width returns
// as whole pixels. The colours are those ColorChanged recorded.
TOptionsValues TOptionsFrame::Values() const {
  TOptionsValues values;
  TMemoSettings& s = values.FMemoSettings;
  s.FShowActiveLine = chkMemoActiveLine->isChecked();
  s.FShowActiveIndicator = chkMemoActiveLineIndicator->isChecked();
  s.FAutoOpen = chkAutoOpen->isChecked();
  s.FMarginVisible = chkMemoRightMargin->isChecked();
  s.FMarginColumn = spinMemoRightColumn->value();
  s.FGutterVisible = chkGutterVisible->isChecked();
  s.FGutterShowLineNumbers = chkGutterLineNumbers->isChecked();
  s.FGutterShowLeadingZeroes = chkGutterZeroes->isChecked();
  s.FGutterWidth = static_cast<float>(spinGutterWidth->value());
  s.FTabStop = chkMemoTabStop->isChecked();
  s.FTabSize = SpinMemoTabSize->value();
  s.FWantTab = chkMemoWantTab->isChecked();
  s.FSmartTabs = chkMemoSmartTabs->isChecked();
  values.FRTLPath = edSearchPath->text();
  values.FElementColors = FColors;
  return values;
}

// ---- colour editors ------------------------------------------------------------------------------

void TOptionsFrame::RebuildStyleEditors() {
  // The styler is found by the name shown in the list.
  BuildStyleEditors(cbStylesList->currentText());
}

// Each colour box is a child of its label, so deleting the labels named MyText also deletes their
// boxes. The preview styler copies the chosen styler and then takes FColors' colours, passed
// through PreviewColor. FColors must hold a row for every styler, as FormCreate and SetValues
// ensure.
void TOptionsFrame::BuildStyleEditors(const QString& AStylerName) {
  QWidget* content = ScrollBox1->widget();
  // Only the colour editors go (each box with its label); the overlay's other
  // labels stay.
  const QList<QLabel*> oldLabels = content->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  for (qsizetype i = oldLabels.size() - 1; i >= 0; --i) {
    if (oldLabels[i]->objectName().startsWith(QLatin1String("MyText"))) delete oldLabels[i];
  }
  TQorFMXMemoCustomStyler* styler = GetSyntaxStylerByName(FStylers, AStylerName);
  if (!styler) return;
  const int stylerIndex = static_cast<int>(FStylers.indexOf(styler));
  FPreviewStyler->Assign(styler);
  const std::vector<uint32_t>& colors = FColors[static_cast<size_t>(stylerIndex)];
  const TElementStyles& preview = FPreviewStyler->AllStyles();
  for (int i = 0; i < preview.Count() && i < static_cast<int>(colors.size()); ++i) {
    preview[i]->SetFontColor(PreviewColor(colors[static_cast<size_t>(i)]));
  }
  FPreviewStyler->ContentChanged();
  QorFMXMemo1->SetSyntaxStyles(FPreviewStyler);
  QorFMXMemo1->viewport()->update();

  // Each row: the element's name, then its colour box as wide as its longest value
  // needs; rows wider than the view scroll sideways rather than clip a value.
  const TElementStyles& styles = styler->AllStyles();
  QList<QLabel*> labels;
  QList<TColorComboBox*> boxes;
  int textWidth = 0;
  int boxWidth = ColorBoxWidth;
  int rowHeight = ColorRowHeight;
  for (int i = 0; i < styles.Count(); ++i) {
    auto* label = new QLabel(styles[i]->Info(), content);
    label->setObjectName(QStringLiteral("MyText%1").arg(i));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* box = new TColorComboBox(label);
    box->setObjectName(QStringLiteral("MyColorBox%1").arg(i));
    // Where FColors' row is shorter than the styler's styles, the box shows the styler's current
    // colour, and ColorChanged ignores edits to it.
    const bool known = i < static_cast<int>(colors.size());
    box->SetColor(known ? colors[static_cast<size_t>(i)] : styles[i]->FontColor());
    // Connected after SetColor, so setting the first colour does not count as an edit.
    connect(box, &QComboBox::currentIndexChanged, this,
            [this, box, stylerIndex, i] { ColorChanged(stylerIndex, i, box->Color()); });
    textWidth = qMax(textWidth, label->fontMetrics().horizontalAdvance(label->text()));
    boxWidth = qMax(boxWidth, box->sizeHint().width());
    rowHeight = qMax(rowHeight, box->sizeHint().height());
    labels << label;
    boxes << box;
  }
  constexpr int Gap = 8;
  // Rows take the view's width less three gaps, or the label text plus a gap plus the box,
  // whichever is more. For example, a 400-wide view gives 376 against 120 + 8 + 94 = 222, so rows
  // are 376 wide.
  const int width = qMax(ScrollBox1->viewport()->width() - 3 * Gap, textWidth + Gap + boxWidth);
  int y = Gap;
  for (qsizetype i = 0; i < labels.size(); ++i) {
    labels[i]->setGeometry(Gap, y, width, rowHeight);
    // Measured inside the label, so the box sits flush with the label's right end.
    boxes[i]->setGeometry(width - boxWidth, 0, boxWidth, rowHeight);
    labels[i]->show();
    y += rowHeight + Gap;
  }
  // The content adds a gap on each side of the rows, and its height ends one gap below the last
  // row.
  content->resize(width + 2 * Gap, y);
}

// As the editors draw it: readable on the preview's background.
uint32_t TOptionsFrame::PreviewColor(uint32_t AColor) const {
  // Uses the preview's own memo fill, so the colour shown depends on the colours the preview took
  // when it was opened.
  return ReadableColor(AColor, QorFMXMemo1->StyleColors().MemoFill);
}

void TOptionsFrame::ColorChanged(int AStyler, int AElement, uint32_t AColor) {
  // Indexes outside FColors are ignored, so an edit reaches neither FColors nor the preview.
  if (AStyler < 0 || AStyler >= static_cast<int>(FColors.size())) return;
  std::vector<uint32_t>& colors = FColors[static_cast<size_t>(AStyler)];
  if (AElement >= static_cast<int>(colors.size())) return;
  colors[static_cast<size_t>(AElement)] = AColor;
  const TElementStyles& preview = FPreviewStyler->AllStyles();
  // Only the edited element of the preview changes; the value kept in FColors is the user's
  // colour, not the readable one.
  if (AElement < preview.Count()) preview[AElement]->SetFontColor(PreviewColor(AColor));
  FPreviewStyler->ContentChanged();
  QorFMXMemo1->viewport()->update();
}

// ---- paths and plugins -------------------------------------------------------------------------

void TOptionsFrame::btnSearchPathClick() {
  // The box changes only when OnSelectFolder returns true; the path is kept only if the user then
  // presses OK.
  QString folder;
  if (OnSelectFolder && OnSelectFolder(QStringLiteral("Please select directory..."), folder)) {
    edSearchPath->setText(folder);
  }
}

// OnPluginsChange runs first. Edit and Remove are enabled whenever the list holds at least one
// item, whether or not a row is selected.
void TOptionsFrame::lvPluginsChange(QObject* ASender) {
  if (OnPluginsChange) OnPluginsChange(ASender);
  auto* list = qobject_cast<QListWidget*>(ASender);
  const bool any = list && list->count() >= 1;
  btnEdit->setEnabled(any);
  btnRemove->setEnabled(any);
}

// Each button triggers its action on click; a null action leaves that button unconnected. Each
// call adds new connections alongside any made before.
void TOptionsFrame::SetPluginActions(QAction* AAdd, QAction* AEdit, QAction* ARemove) {
  const std::pair<QPushButton*, QAction*> bindings[] = {
      {btnAdd, AAdd}, {btnEdit, AEdit}, {btnRemove, ARemove}};
  for (const auto& [button, action] : bindings) {
    if (action) connect(button, &QPushButton::clicked, action, &QAction::trigger);
  }
}

}  // namespace iw
