// The hex view's own viewport: a read-only dump of a file (HexDumpLine rows, 16
// bytes a row) made from the file for the rows on screen only, each time they
// are painted. Nothing of the dump is kept: memory is one read buffer of the
// rows shown, whatever the size of the file. The file is read through its open
// handle, never mapped, so a file another program truncates gives short rows,
// not a crash.
//
// Whole rows can be selected (mouse, Shift with the arrow and page keys) and
// copied, and the dump's text searched; both read the file in blocks and keep
// nothing of it either.
//
// The size is taken when the file is opened; a reload opens it again. The pane
// gives way to the pane's other views: when one of them is shown, it hides and
// lets its file go.
#pragma once

#include <QAbstractScrollArea>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

class QFile;

namespace iw {

// The most text a copy of rows puts on the clipboard, in characters.
inline constexpr int64_t HexCopyMaxChars = int64_t{64} * 1024 * 1024;

enum class THexFindResult { Found, NotFound, Stopped };

class THexPane : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit THexPane(QWidget* AParent = nullptr);
  ~THexPane() override;

  // Shows AFileName from its first row, or from ATopRow. Throws EFileError ("** Could
  // not open file " + name + CR LF + the reason); the pane then keeps what it showed.
  void OpenFile(const QString& AFileName, int64_t ATopRow = 0);
  // Shows nothing and closes the file.
  void CloseFile();
  const QString& FileName() const { return FFileName; }
  int64_t FileSize() const { return FFileSize; }
  // Rows of the dump: one per 16 bytes and the last one (see HexDumpLine); 0 when no
  // file is open.
  int64_t RowCount() const;
  int64_t TopRow() const;
  void SetTopRow(int64_t ARow);
  // Rows that fit the viewport, the last one maybe in part.
  int VisibleRows() const;

  // The dump line of a row, read from the file now.
  QString RowText(int64_t ARow);
  // Rows made and bytes read since the pane was made.
  int64_t RowsMade() const { return FRowsMade; }
  int64_t BytesRead() const { return FBytesRead; }

  // The selection: whole rows from an anchor row to the current row, both included.
  bool HasSelection() const { return FCurrentRow >= 0; }
  int64_t CurrentRow() const { return FCurrentRow; }
  int64_t SelectionFirst() const { return std::min(FAnchorRow, FCurrentRow); }
  int64_t SelectionLast() const { return std::max(FAnchorRow, FCurrentRow); }
  // Selects the rows from AAnchor to ACurrent (clamped to the rows there are) and
  // scrolls ACurrent into view.
  void SelectRows(int64_t AAnchor, int64_t ACurrent);
  void SelectAll();
  void ClearSelection();
  // The selected rows' text, each row followed by LF. False with AError when the
  // text would pass HexCopyMaxChars (nothing is read then) or nothing is selected.
  bool SelectedText(QString& AText, QString& AError);
  // Puts SelectedText on the clipboard; false with AError as there.
  bool CopyToClipboard(QString& AError);

  // Looks for AText, ignoring case, in the rows as shown (offset, bytes and
  // characters; a match lies within one row): from the row after the current one
  // (with none, from the top row shown) to the last, then from the first on. The
  // row found is selected and scrolled into view. The file is read in blocks of
  // FindBlockRows rows, and pending events are processed after each so the window
  // stays live; the search stops (Stopped) when meanwhile the pane opens or closes
  // a file, is destroyed, StopFind is called, or a search runs already.
  THexFindResult Find(const QString& AText);
  void StopFind() { ++FFindGeneration; }
  bool Finding() const { return FFinding; }
  static constexpr int FindBlockRows = 16384;

  // The pane hides and closes its file when one of these is shown.
  void GiveWayTo(std::initializer_list<QWidget*> AViews);

 signals:
  // The file or the selection changed: what the window's commands can do with the
  // pane (Copy, Select All, Find) changed with it.
  void StateChanged();

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  int LineHeight() const;
  int CharWidth() const;
  void UpdateScrollBars();
  // The rows AFirst to AFirst + ACount - 1 (as many as there are).
  QStringList MakeRows(int64_t AFirst, int ACount);

  QString FFileName;
  std::unique_ptr<QFile> FFile;
  int64_t FFileSize = 0;
  int64_t FRowsMade = 0;
  int64_t FBytesRead = 0;
  std::vector<uint8_t> FBuffer;
  std::vector<QWidget*> FOthers;
  int64_t FAnchorRow = -1;
  int64_t FCurrentRow = -1;
  // Changes whenever a running search must stop.
  uint64_t FFindGeneration = 0;
  bool FFinding = false;
  int64_t RowAt(int AY) const;
};

}  // namespace iw
