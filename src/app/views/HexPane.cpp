// The hex view's viewport; see HexPane.h.
#include "app/views/HexPane.h"

#include "app/views/HexViewer.h"
#include "platform/QtRegularFile.h"
#include "platform/TextFile.h"

#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace iw {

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
  QString reason;
  if (!OpenRegularFile(AFileName, *file, reason))
    throw EFileError(("** Could not open file " + AFileName + "\r\n" + reason).toStdString());
  FFile = std::move(file);
  FFileName = AFileName;
  FFileSize = FFile->size();
  UpdateScrollBars();
  SetTopRow(ATopRow);
  viewport()->update();
}

void THexPane::CloseFile() {
  FFile.reset();
  FFileName.clear();
  FFileSize = 0;
  FBuffer.clear();
  FBuffer.shrink_to_fit();
  UpdateScrollBars();
  viewport()->update();
}

int64_t THexPane::RowCount() const {
  return FFile ? FFileSize / HexDumpBytesPerLine + 1 : 0;
}

int64_t THexPane::TopRow() const {
  return verticalScrollBar()->value();
}

void THexPane::SetTopRow(int64_t ARow) {
  verticalScrollBar()->setValue(
      static_cast<int>(std::clamp<int64_t>(ARow, 0, verticalScrollBar()->maximum())));
}

int THexPane::LineHeight() const {
  return std::max(1, QFontMetrics(font()).lineSpacing());
}

int THexPane::CharWidth() const {
  return std::max(1, QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')));
}

int THexPane::VisibleRows() const {
  return (viewport()->height() + LineHeight() - 1) / LineHeight();
}

void THexPane::UpdateScrollBars() {
  const int whole = std::max(1, viewport()->height() / LineHeight());
  // The offsets' 8 digits bound the file to 4 GiB: the rows fit an int.
  const int64_t rows = RowCount();
  verticalScrollBar()->setRange(0, static_cast<int>(std::max<int64_t>(0, rows - whole)));
  verticalScrollBar()->setPageStep(whole);
  const int width = (HexDumpLineLength + 1) * CharWidth();
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(CharWidth());
}

QStringList THexPane::MakeRows(int64_t AFirst, int ACount) {
  QStringList rows;
  const int64_t count = std::min<int64_t>(ACount, RowCount() - AFirst);
  if (!FFile || AFirst < 0 || count <= 0) return rows;
  const int64_t offset = AFirst * HexDumpBytesPerLine;
  const int64_t want = std::min<int64_t>(count * HexDumpBytesPerLine, FFileSize - offset);
  FBuffer.resize(static_cast<size_t>(std::max<int64_t>(want, 0)));
  int64_t got = 0;
  if (want > 0 && FFile->seek(offset)) {
    got = std::max<int64_t>(0, FFile->read(reinterpret_cast<char*>(FBuffer.data()), want));
    FBytesRead += got;
  }
  rows.reserve(static_cast<qsizetype>(count));
  for (int64_t i = 0; i < count; ++i) {
    const int64_t at = i * HexDumpBytesPerLine;
    // A file that became shorter since it was opened shows blank rows.
    const int bytes = static_cast<int>(std::clamp<int64_t>(got - at, 0, HexDumpBytesPerLine));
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
  const int left = 4 - horizontalScrollBar()->value();
  const QStringList rows = MakeRows(TopRow(), VisibleRows());
  for (int i = 0; i < rows.size(); ++i) painter.drawText(left, i * height + ascent, rows[i]);
}

void THexPane::resizeEvent(QResizeEvent* AEvent) {
  QAbstractScrollArea::resizeEvent(AEvent);
  UpdateScrollBars();
}

void THexPane::changeEvent(QEvent* AEvent) {
  QAbstractScrollArea::changeEvent(AEvent);
  if (AEvent->type() == QEvent::FontChange) UpdateScrollBars();
}

void THexPane::keyPressEvent(QKeyEvent* AEvent) {
  if (AEvent->matches(QKeySequence::MoveToStartOfDocument)) {
    SetTopRow(0);
  } else if (AEvent->matches(QKeySequence::MoveToEndOfDocument)) {
    SetTopRow(RowCount());
  } else {
    QAbstractScrollArea::keyPressEvent(AEvent);
  }
}

void THexPane::GiveWayTo(std::initializer_list<QWidget*> AViews) {
  for (QWidget* view : AViews) {
    FOthers.push_back(view);
    view->installEventFilter(this);
  }
}

bool THexPane::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AEvent->type() == QEvent::ShowToParent && !isHidden() &&
      std::find(FOthers.begin(), FOthers.end(), AWatched) != FOthers.end()) {
    hide();
    CloseFile();
  }
  return QAbstractScrollArea::eventFilter(AWatched, AEvent);
}

}  // namespace iw
