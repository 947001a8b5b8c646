// The hex view's viewport; see HexPane.h.
#include "app/views/HexPane.h"

#include "app/views/HexViewer.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStringMatcher>

#include <algorithm>

namespace iw {

// Shows a file as a hex dump in a scroll area whose vertical scroll value is the top row.
// Painting, copying and searching all go through MakeRows, which seeks and reads only the
// requested rows into one reused buffer and formats them with HexDumpLine. The selection is two
// row indices, anchor and current, with -1 meaning none. SelectRows clamps them, scrolls the
// current row into view and emits StateChanged, as opening and closing a file also do. Find reads
// in blocks and processes events between them, and it stops when FFindGeneration changes.
THexPane::THexPane(QWidget* AParent) : QAbstractScrollArea(AParent) {
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));  // the editor's font once shown
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  viewport()->setAutoFillBackground(true);
  viewport()->setBackgroundRole(QPalette::Base);
  verticalScrollBar()->setSingleStep(1);
}

THexPane::~THexPane() = default;

void THexPane::OpenFile(const QString& AFileName, int64_t ATopRow) {
  auto file = std::make_unique<QFile>();
  // The file is opened into a fresh QFile before any member changes, so if this throws, the old
  // file, name, size and selection stay as they were.
  OpenHexDumpFile(AFileName, *file);
  FFile = std::move(file);
  // Bumping the generation makes a Find still running inside processEvents stop instead of going
  // on over the new file.
  ++FFindGeneration;
  FAnchorRow = FCurrentRow = -1;
  FFileName = AFileName;
  FFileSize = FFile->size();
  // The scroll range is set before SetTopRow because SetTopRow clamps to the range's maximum; in
  // the other order ATopRow would be clamped against the previous file's rows.
  UpdateScrollBars();
  SetTopRow(ATopRow);
  viewport()->update();
  emit StateChanged();
}

void THexPane::CloseFile() {
  ++FFindGeneration;
  FAnchorRow = FCurrentRow = -1;
  FFile.reset();
  FFileName.clear();
  FFileSize = 0;
  FBuffer.clear();
  // shrink_to_fit gives back the buffer, which copying and searching grow to FindBlockRows rows.
  FBuffer.shrink_to_fit();
  UpdateScrollBars();
  viewport()->update();
  emit StateChanged();
}

int64_t THexPane::RowCount() const {
  // Integer division plus one: a 20-byte file gives 2 rows, a 32-byte file 3 rows (the last with
  // no bytes) and an empty file 1 row.
  return FFile ? FFileSize / HexDumpBytesPerLine + 1 : 0;
}

int64_t THexPane::TopRow() const {
  return verticalScrollBar()->value();
}

void THexPane::SetTopRow(int64_t ARow) {
  // Clamping in 64 bits before the cast keeps a large or negative ARow from wrapping in the
  // conversion to int.
  verticalScrollBar()->setValue(
      static_cast<int>(std::clamp<int64_t>(ARow, 0, verticalScrollBar()->maximum())));
}

int THexPane::LineHeight() const {
  // At least 1, because RowAt, VisibleRows, UpdateScrollBars and SelectRows divide by it.
  return std::max(1, QFontMetrics(font()).lineSpacing());
}

int THexPane::CharWidth() const {
  return std::max(1, QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')));
}

int THexPane::VisibleRows() const {
  // Rounds up so a partial bottom row is painted too: a 100-pixel viewport with 14-pixel lines
  // gives (100 + 13) / 14 = 8 rows.
  return (viewport()->height() + LineHeight() - 1) / LineHeight();
}

void THexPane::UpdateScrollBars() {
  const int whole = std::max(1, viewport()->height() / LineHeight());
  // The offsets' 8 digits bound the file to 4 GiB: the rows fit an int.
  const int64_t rows = RowCount();
  // Only whole rows count here, so at the maximum the last row is fully visible: 1000 rows with 20
  // whole rows on screen give a maximum of 980.
  verticalScrollBar()->setRange(0, static_cast<int>(std::max<int64_t>(0, rows - whole)));
  verticalScrollBar()->setPageStep(whole);
  const int width = (HexDumpLineLength + 1) * CharWidth();
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(CharWidth());
}

QStringList THexPane::MakeRows(int64_t AFirst, int ACount) {
  QStringList rows;
  // Past the end the count is zero or negative and the check below returns no rows.
  const int64_t count = std::min<int64_t>(ACount, RowCount() - AFirst);
  if (!FFile || AFirst < 0 || count <= 0) return rows;
  const int64_t offset = AFirst * HexDumpBytesPerLine;
  // The read stops at the file's size: rows 0 and 1 of a 20-byte file ask for min(32, 20) = 20
  // bytes.
  const int64_t want = std::min<int64_t>(count * HexDumpBytesPerLine, FFileSize - offset);
  FBuffer.resize(static_cast<size_t>(std::max<int64_t>(want, 0)));
  int64_t got = 0;
  if (want > 0 && FFile->seek(offset)) {
    // A failed seek or a read returning -1 leaves got at 0, so the rows come out without bytes.
    got = std::max<int64_t>(0, FFile->read(reinterpret_cast<char*>(FBuffer.data()), want));
    FBytesRead += got;
  }
  rows.reserve(static_cast<qsizetype>(count));
  for (int64_t i = 0; i < count; ++i) {
    const int64_t at = i * HexDumpBytesPerLine;
    // A file that became shorter since it was opened shows blank rows.
    const int bytes = static_cast<int>(std::clamp<int64_t>(got - at, 0, HexDumpBytesPerLine));
    // min(at, got) keeps the pointer inside the buffer for rows that got no bytes.
    rows << HexDumpLine(static_cast<uint64_t>(offset + at), FBuffer.data() + std::min(at, got), bytes);
  }
  FRowsMade += count;
  return rows;
}

QString THexPane::RowText(int64_t ARow) {
  return MakeRows(ARow, 1).value(0);
}

void THexPane::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::Text));
  const int height = LineHeight();
  const int ascent = QFontMetrics(font()).ascent();
  // A 4-pixel margin, moved left by the horizontal scroll.
  const int left = 4 - horizontalScrollBar()->value();
  const int64_t top = TopRow();
  const QStringList rows = MakeRows(top, VisibleRows());
  for (int i = 0; i < rows.size(); ++i) {
    const int64_t row = top + i;
    // The pen is set again for every row because a selected row changes it.
    if (HasSelection() && row >= SelectionFirst() && row <= SelectionLast()) {
      painter.fillRect(0, i * height, viewport()->width(), height, palette().color(QPalette::Highlight));
      painter.setPen(palette().color(QPalette::HighlightedText));
    } else {
      painter.setPen(palette().color(QPalette::Text));
    }
    painter.drawText(left, i * height + ascent, rows[i]);
  }
}

void THexPane::resizeEvent(QResizeEvent* AEvent) {
  QAbstractScrollArea::resizeEvent(AEvent);
  UpdateScrollBars();
}

void THexPane::changeEvent(QEvent* AEvent) {
  QAbstractScrollArea::changeEvent(AEvent);
  if (AEvent->type() == QEvent::FontChange) UpdateScrollBars();
}

// ---- selection ----------------------------------------------------------------------------

void THexPane::SelectRows(int64_t AAnchor, int64_t ACurrent) {
  const int64_t last = RowCount() - 1;
  if (last < 0) return;
  FAnchorRow = std::clamp<int64_t>(AAnchor, 0, last);
  FCurrentRow = std::clamp<int64_t>(ACurrent, 0, last);
  // Scrolls as little as needed: with 20 whole rows, top 0 and current row 25, the top becomes 6.
  const int whole = std::max(1, viewport()->height() / LineHeight());
  if (FCurrentRow < TopRow()) SetTopRow(FCurrentRow);
  else if (FCurrentRow >= TopRow() + whole) SetTopRow(FCurrentRow - whole + 1);
  viewport()->update();
  emit StateChanged();
}

void THexPane::SelectAll() {
  if (RowCount() == 0) return;
  const int64_t top = TopRow();
  SelectRows(0, RowCount() - 1);
  // SelectRows scrolled to the last row; restoring the top keeps the view where it was.
  SetTopRow(top);  // the view stays where it was
}

void THexPane::ClearSelection() {
  FAnchorRow = FCurrentRow = -1;
  viewport()->update();
  emit StateChanged();
}

bool THexPane::SelectedText(QString& AText, QString& AError) {
  AText.clear();
  if (!HasSelection()) {
    AError = QStringLiteral("Nothing is selected.");
    return false;
  }
  const int64_t first = SelectionFirst();
  const int64_t count = SelectionLast() - first + 1;
  // Each row plus its LF; the limit is checked before anything is read.
  const int64_t chars = count * (HexDumpLineLength + 1);
  if (chars > HexCopyMaxChars) {
    AError = QStringLiteral("** The selection is too large to copy: %1 rows make %2 MB of text, more than %3 MB.")
                 .arg(QLocale().toString(static_cast<qlonglong>(count)))
                 .arg(QLocale().toString(static_cast<qlonglong>(chars / (1024 * 1024))))
                 .arg(HexCopyMaxChars / (1024 * 1024));
    return false;
  }
  AText.reserve(static_cast<qsizetype>(chars));
  // Reading in blocks of FindBlockRows keeps the buffer at one block however large the selection
  // is.
  for (int64_t at = first; at < first + count; at += FindBlockRows) {
    const QStringList rows = MakeRows(at, static_cast<int>(std::min<int64_t>(FindBlockRows, first + count - at)));
    for (const QString& row : rows) AText.append(row).append(QLatin1Char('\n'));
  }
  return true;
}

bool THexPane::CopyToClipboard(QString& AError) {
  QString text;
  if (!SelectedText(text, AError)) return false;
  QGuiApplication::clipboard()->setText(text);
  return true;
}

// ---- find -------------------------------------------------------------------------------------

THexFindResult THexPane::Find(const QString& AText) {
  // A second call while a search runs, which processEvents can cause, returns Stopped; empty text
  // is NotFound.
  if (FFinding || AText.isEmpty()) return AText.isEmpty() ? THexFindResult::NotFound : THexFindResult::Stopped;
  const int64_t count = RowCount();
  if (count == 0) return THexFindResult::NotFound;
  // The QPointer tells whether the pane was destroyed during processEvents, after which no member
  // may be touched.
  const QPointer<THexPane> self(this);
  const uint64_t generation = FFindGeneration;
  FFinding = true;
  const QStringMatcher matcher(AText, Qt::CaseInsensitive);
  // With the current row on the last row, the search wraps to row 0: with 10 rows and current row
  // 9, it starts at row 0.
  const int64_t start = HasSelection() ? (FCurrentRow + 1) % count : std::clamp<int64_t>(TopRow(), 0, count - 1);
  // From start to the end, then from the first row up to start.
  for (int64_t done = 0; done < count;) {
    const int64_t at = (start + done) % count;
    // A block ends at the file's end, where the search wraps, or where the rows still to search
    // run out, so the second pass stops just before start.
    const int64_t block = std::min<int64_t>({FindBlockRows, count - at, count - done});
    const QStringList rows = MakeRows(at, static_cast<int>(block));
    for (qsizetype i = 0; i < rows.size(); ++i) {
      if (matcher.indexIn(rows[i]) >= 0) {
        // FFinding is cleared before SelectRows emits StateChanged, so handlers of that signal see
        // no search running.
        FFinding = false;
        SelectRows(at + i, at + i);
        return THexFindResult::Found;
      }
    }
    done += block;
    QCoreApplication::processEvents();
    // Returns without clearing FFinding because the object no longer exists.
    if (!self) return THexFindResult::Stopped;
    if (FFindGeneration != generation) {
      FFinding = false;
      return THexFindResult::Stopped;
    }
  }
  FFinding = false;
  return THexFindResult::NotFound;
}

// ---- keys and mouse ------------------------------------------------------------------------

int64_t THexPane::RowAt(int AY) const {
  // A negative Y rounds down, so dragging above the viewport gives rows above the top: -1 gives
  // -1, and -(line height) - 1 gives -2; the result is then clamped.
  const int64_t row = TopRow() + (AY < 0 ? -1 - (-AY - 1) / LineHeight() : AY / LineHeight());
  return std::clamp<int64_t>(row, 0, std::max<int64_t>(0, RowCount() - 1));
}

void THexPane::keyPressEvent(QKeyEvent* AEvent) {
  // The current row moves (with none, from the top row shown); Shift extends the selection.
  const int64_t whole = std::max(1, viewport()->height() / LineHeight());
  const bool selected = HasSelection();
  const int64_t current = selected ? FCurrentRow : TopRow();
  const bool control = AEvent->modifiers() & Qt::ControlModifier;
  int64_t to = 0;
  switch (AEvent->key()) {
    // With no selection, Up and Down select the top row itself instead of moving from it.
    case Qt::Key_Up: to = current - (selected ? 1 : 0); break;
    case Qt::Key_Down: to = current + (selected ? 1 : 0); break;
    case Qt::Key_PageUp: to = current - whole; break;
    case Qt::Key_PageDown: to = current + whole; break;
    case Qt::Key_Home:
      // Without Control, Home and End go to the base class.
      if (!control) return QAbstractScrollArea::keyPressEvent(AEvent);
      to = 0;
      break;
    case Qt::Key_End:
      if (!control) return QAbstractScrollArea::keyPressEvent(AEvent);
      to = RowCount() - 1;
      break;
    default: return QAbstractScrollArea::keyPressEvent(AEvent);
  }
  // The key is accepted even with no file open, so it is not passed on to the parent.
  AEvent->accept();
  if (RowCount() == 0) return;
  // Shift extends only an existing selection; otherwise the target row becomes the new anchor.
  const bool extend = (AEvent->modifiers() & Qt::ShiftModifier) && selected;
  SelectRows(extend ? FAnchorRow : to, to);
}

void THexPane::mousePressEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton || RowCount() == 0) {
    QAbstractScrollArea::mousePressEvent(AEvent);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  const int64_t row = RowAt(static_cast<int>(AEvent->position().y()));
  const bool extend = (AEvent->modifiers() & Qt::ShiftModifier) && HasSelection();
  SelectRows(extend ? FAnchorRow : row, row);
}

void THexPane::mouseMoveEvent(QMouseEvent* AEvent) {
  // A drag extends only a selection that a left press started.
  if (!(AEvent->buttons() & Qt::LeftButton) || !HasSelection()) {
    QAbstractScrollArea::mouseMoveEvent(AEvent);
    return;
  }
  SelectRows(FAnchorRow, RowAt(static_cast<int>(AEvent->position().y())));
}

void THexPane::GiveWayTo(std::initializer_list<QWidget*> AViews) {
  for (QWidget* view : AViews) {
    FOthers.push_back(view);
    view->installEventFilter(this);
  }
}

bool THexPane::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // ShowToParent arrives when a watched view is shown; !isHidden avoids hiding and closing a
  // second time.
  if (AEvent->type() == QEvent::ShowToParent && !isHidden() &&
      std::find(FOthers.begin(), FOthers.end(), AWatched) != FOthers.end()) {
    hide();
    CloseFile();
  }
  // The event is passed on, not consumed, so the shown view handles it as usual.
  return QAbstractScrollArea::eventFilter(AWatched, AEvent);
}

}  // namespace iw
