// The options overlay: editor options, the runtime-library path, the stylers'
// element colours and the plugin list, over the whole main window.
//
// The overlay edits a copy (TOptionsValues): the window hands it the current
// values when it opens and takes them back on OK; Cancel drops the copy. The colour
// editors show the copy's colours of the styler chosen in the list, so colours
// changed for one styler stay changed while another is looked at, and the preview
// draws them with a copy of that styler, never touching the real one.
#pragma once

#include "app/settings/MemoSettings.h"

#include <QComboBox>
#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class TQorFMXMemo;
class TQorFMXMemoCustomStyler;

namespace iw {

// Element font colours (ARGB) of each styler, in styler order, then element order.
using TStylerElementColors = std::vector<std::vector<uint32_t>>;

TStylerElementColors StylerElementColors(const QList<TQorFMXMemoCustomStyler*>& AStylers);
// Writes the colours back by index: colour i of a styler to its element style i,
// as far as both reach. Stylers whose colours change are told so.
void ApplyStylerElementColors(const QList<TQorFMXMemoCustomStyler*>& AStylers,
                              const TStylerElementColors& AColors);

// What the overlay edits.
struct TOptionsValues {
  TMemoSettings FMemoSettings;
  QString FRTLPath;
  TStylerElementColors FElementColors;

  bool operator==(const TOptionsValues&) const = default;
};

// A combo box of the named colours with a swatch each. A colour that has no name
// is listed too, as "#AARRGGBB", so showing a colour never changes it.
class TColorComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TColorComboBox(QWidget* AParent = nullptr);
  uint32_t Color() const;
  void SetColor(uint32_t AColor);

 private:
  void AddColor(const QString& AName, uint32_t AColor);
};

class TOptionsFrame : public QWidget {
  Q_OBJECT

 public:
  // Builds the overlay, the Plugins tab included; hidden.
  explicit TOptionsFrame(QWidget* AParent);

  // Fills the styler list with the stylers' names, in their order.
  void FormCreate(const QList<TQorFMXMemoCustomStyler*>& AStylers);
  // The first styler and the first tab; the colour editors are built afresh.
  void FormShow();

  void SetValues(const TOptionsValues& AValues);
  // The controls' values (spin values truncated) and the edited colours.
  TOptionsValues Values() const;

  // Replaces the colour editors by those of the named styler.
  void BuildStyleEditors(const QString& AStylerName);
  void btnSearchPathClick();
  // The plugin list's selection: the window is told, then Edit and Remove follow
  // whether the sender list holds an item.
  void lvPluginsChange(QObject* ASender);
  // The Plugins tab's buttons run these actions.
  void SetPluginActions(QAction* AAdd, QAction* AEdit, QAction* ARemove);

  // Hooks into the main window.
  std::function<bool(const QString& ATitle, QString& AFolder)> OnSelectFolder;
  std::function<void(QObject* Sender)> OnPluginsChange;
  std::function<void(QObject* Sender, QListWidgetItem* AItem)> OnPluginsItemClick;

  QWidget* Handle = nullptr;  // the window that owns the folder dialog

  // Controls, named as the rest of the program knows them.
  QTabWidget* TabControl1;
  QWidget* tbiGeneral;
  QWidget* tbiPaths;
  QWidget* tbiHighlighting;
  QWidget* tbiPlugins;
  QWidget* BottomLayout;
  QPushButton* Button1;  // OK
  QPushButton* Button2;  // Cancel
  QWidget* GreenRect;
  QCheckBox* chkGutterVisible;
  QSpinBox* spinGutterWidth;
  QCheckBox* chkGutterLineNumbers;
  QCheckBox* chkGutterZeroes;
  QCheckBox* chkMemoRightMargin;
  QSpinBox* spinMemoRightColumn;
  QCheckBox* chkMemoTabStop;
  QSpinBox* SpinMemoTabSize;
  QCheckBox* chkMemoSmartTabs;
  QCheckBox* chkMemoWantTab;
  QCheckBox* chkMemoActiveLine;
  QCheckBox* chkMemoActiveLineIndicator;
  QCheckBox* chkAutoOpen;
  QLineEdit* edSearchPath;
  QPushButton* btnSearchPath;
  TQorFMXMemo* QorFMXMemo1;  // the preview
  QComboBox* cbStylesList;
  QScrollArea* ScrollBox1;
  QListWidget* lvPlugins;
  QWidget* lytBtn;
  QPushButton* btnAdd;
  QPushButton* btnEdit;
  QPushButton* btnRemove;

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void BuildGeneralTab();
  void BuildPathsTab();
  void BuildHighlightingTab();
  void BuildPluginsTab();
  void BuildBottom();
  void RebuildStyleEditors();
  void ColorChanged(int AStyler, int AElement, uint32_t AColor);
  uint32_t PreviewColor(uint32_t AColor) const;
  void FollowParent();
  // The gutter controls follow chkGutterVisible, the margin column chkMemoRightMargin.
  void SyncDependentControls();

  QList<TQorFMXMemoCustomStyler*> FStylers;
  TStylerElementColors FColors;  // the copy the colour editors edit
  TQorFMXMemoCustomStyler* FPreviewStyler;
};

}  // namespace iw
