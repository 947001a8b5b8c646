// Draws the editor control's text rows and gutter.
#include "editor/MemoPainter.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <climits>
#include <cmath>

#include "editor/MemoCore.h"

namespace {

QColor ToColor(TAlphaColor C) { return QColor::fromRgba(C); }

constexpr quint32 GlyphUnknown = 0xFFFFFFFF;

// Qt's raster engine hands fills of 96 scan lines or more to its thread pool;
// for a repaint the wake-ups cost more than the fill (a 1000x800 background
// took a keystroke's repaint from 0.6 to 0.9 ms), so tall areas go in bands.
void FillBands(QPainter& APainter, const QRectF& ARect, const QColor& AColor) {
  constexpr double Band = 64;
  for (double Y = ARect.top(); Y < ARect.bottom(); Y += Band)
    APainter.fillRect(QRectF(ARect.left(), Y, ARect.width(), std::min(Band, ARect.bottom() - Y)), AColor);
}

}  // namespace

// One font face (bold and italic variant) with its glyph indexes by character.
struct TMemoPainter::TFace {
  QFont Font;
  QRawFont Raw;
  std::vector<quint32> Glyphs;  // by UTF-16 code unit; GlyphUnknown until looked up, 0 = not in the font

  explicit TFace(const QFont& AFont) : Font(AFont), Raw(QRawFont::fromFont(AFont)), Glyphs(65536, GlyphUnknown) {}

  quint32 Glyph(char16_t C) {
    quint32& G = Glyphs[C];
    if (G == GlyphUnknown) {
      const QChar Ch(C);
      quint32 Index = 0;
      int Count = 1;
      if (Ch.isSurrogate() || !Raw.isValid() || !Raw.glyphIndexesForChars(&Ch, 1, &Index, &Count)) Index = 0;
      G = Index;
    }
    return G;
  }
};

TMemoPainter::TMemoPainter(TMemoCore& AMemo) : FMemo(AMemo), FHighlight(AMemo) { SetFont(QFont()); }

TMemoPainter::~TMemoPainter() = default;

void TMemoPainter::SetFont(const QFont& AFont) {
  FFont = AFont;
  for (auto& F : FFaces) F.reset();
  const QFontMetricsF Metrics(FFont);
  FAscent = Metrics.ascent();
  FFontHeight = Metrics.ascent() + Metrics.descent();
}

TMemoPainter::TFace& TMemoPainter::Face(TFontStyles AStyle) {
  const int Index = ((AStyle & fsBold) ? 1 : 0) | ((AStyle & fsItalic) ? 2 : 0);
  if (!FFaces[Index]) {
    QFont F = FFont;
    F.setBold(Index & 1);
    F.setItalic(Index & 2);
    FFaces[Index] = std::make_unique<TFace>(F);
  }
  return *FFaces[Index];
}

// Characters on the grid, one cell each or at their cell offsets ACells (one
// more than AText's length). Blanks are skipped; characters the face has no
// glyph for are drawn one by one with font fallback.
void TMemoPainter::DrawChars(QPainter& APainter, QStringView AText, double AX, double ABaseline,
                             TFontStyles AStyle, TAlphaColor AColor, const int* ACells) {
  if (AText.isEmpty()) return;
  TFace& F = Face(AStyle);
  const double W = FMemo.CellSize().W;
  QList<quint32> Indexes;
  QList<QPointF> Positions;
  Indexes.reserve(AText.size());
  Positions.reserve(AText.size());
  std::vector<int> Missing;
  for (qsizetype I = 0; I < AText.size(); ++I) {
    const char16_t C = AText[I].unicode();
    if (C == u' ') continue;
    if (QChar::isLowSurrogate(C) && I > 0 && AText[I - 1].isHighSurrogate()) continue;  // drawn with its pair
    const quint32 G = F.Glyph(C);
    if (G == 0) {
      Missing.push_back(static_cast<int>(I));
      continue;
    }
    Indexes.append(G);
    Positions.append(QPointF((ACells ? ACells[I] - ACells[0] : I) * W, 0));
  }
  APainter.setPen(ToColor(AColor));
  if (!Indexes.isEmpty()) {
    QGlyphRun Run;
    Run.setRawFont(F.Raw);
    Run.setGlyphIndexes(Indexes);
    Run.setPositions(Positions);
    APainter.drawGlyphRun(QPointF(AX, ABaseline), Run);
  }
  if (!Missing.empty()) {
    APainter.setFont(F.Font);
    for (int I : Missing) {
      int Len = 1;
      if (AText[I].isHighSurrogate() && I + 1 < AText.size()) Len = 2;
      APainter.drawText(QPointF(AX + (ACells ? ACells[I] - ACells[0] : I) * W, ABaseline),
                        AText.sliced(I, Len).toString());
    }
  }
  if (AStyle & (fsUnderline | fsStrikeOut)) {
    const double Right = AX + (ACells ? ACells[AText.size()] - ACells[0] : AText.size()) * W;
    if (AStyle & fsUnderline) APainter.drawLine(QPointF(AX, ABaseline + 1.5), QPointF(Right, ABaseline + 1.5));
    if (AStyle & fsStrikeOut) {
      const double Y = ABaseline - FAscent / 3;
      APainter.drawLine(QPointF(AX, Y), QPointF(Right, Y));
    }
  }
}

// The selected columns [AFrom, ATo) of a line; empty when nothing is selected there.
void TMemoPainter::SelectedColumns(int ALine, bool AFocused, int& AFrom, int& ATo) const {
  AFrom = ATo = 0;
  if (FMemo.SelectionEmpty() || (FMemo.HideSelection() && !AFocused)) return;
  int SX = FMemo.SelStartX(), SY = FMemo.SelStartY(), EX = FMemo.SelEndX(), EY = FMemo.SelEndY();
  if (SY > EY || (SY == EY && SX > EX)) {
    std::swap(SX, EX);
    std::swap(SY, EY);
  }
  if (ALine < SY || ALine > EY) return;
  if (FMemo.SelectionMode() == TSelectionMode::smBlock) {
    // The same cells on every line: the columns standing there on this one.
    const int CellS = FMemo.CellOfColumn(SY, SX), CellE = FMemo.CellOfColumn(EY, EX);
    AFrom = FMemo.ColumnAtCell(ALine, std::min(CellS, CellE));
    ATo = FMemo.ColumnAtCell(ALine, std::max(CellS, CellE));
    return;
  }
  AFrom = ALine == SY ? SX : 0;
  ATo = ALine == EY ? EX : INT_MAX;
}

void TMemoPainter::PaintText(QPainter& APainter, const QRectF& AArea, bool AFocused) {
  APainter.save();
  APainter.setClipRect(QRectF(AArea.left() - 1, AArea.top(), AArea.width() + 1, AArea.height()));
  FillBands(APainter, QRectF(AArea.left() - 1, AArea.top(), AArea.width() + 1, AArea.height()),
            ToColor(FMemo.GetBkgColor()));
  const double H = FMemo.CellSize().H;
  if (H > 0 && FMemo.CellSize().W > 0) {
    APainter.setFont(FFont);
    TMemoHighlighter& Highlighter = FHighlight.Sync();
    const int Count = FMemo.Lines().Count();
    const int Top = FMemo.TopLine();
    TStyle State = Top < Count ? Highlighter.GetLineStartState(Top) : TStyle();
    const int Rows = static_cast<int>(std::ceil(AArea.height() / H));
    for (int Row = 0; Row < Rows && Top + Row < Count; ++Row) {
      const QRectF R(AArea.left(), AArea.top() + Row * H, AArea.width(), H);
      PaintLine(APainter, Top + Row, State, R, AFocused);
    }
  }
  // After the rows, so that bands and the active line do not hide it.
  if (FMemo.ShowRightMargin()) {
    const double D = std::round(FMemo.CellSize().W * (FMemo.RightMargin() - FMemo.LeftCol()));
    if (D > 0 && AArea.left() + D < AArea.right()) {
      QPen Pen(ToColor(RightMarginColor));
      Pen.setWidthF(0.5);
      APainter.setPen(Pen);
      APainter.drawLine(QPointF(AArea.left() + D, AArea.top()), QPointF(AArea.left() + D, AArea.bottom()));
    }
  }
  APainter.restore();
}

void TMemoPainter::PaintLine(QPainter& APainter, int ALine, TStyle& AState, const QRectF& ARow, bool AFocused) {
  const TMemoStyleColors& Colors = FMemo.StyleColors();
  TAlphaColor RowBk = 0, RowText = 0;
  bool Band = false;
  if (FMemo.ShowBands() && ALine % 2 == 1) {
    RowBk = FMemo.GetBandColor();
    Band = true;
  }
  const TQorFMXActiveLineSettings& Active = FMemo.ActiveLineSettings();
  if (Active.ShowActiveLine() && ALine == (Active.ActiveLineAtCursor() ? FMemo.CurY() : FMemo.ActiveLine())) {
    RowBk = FMemo.GetActiveLineColor();
    RowText = FMemo.GetActiveLineTextColor();
    Band = false;
  }
  if (RowBk != 0) APainter.fillRect(ARow, ToColor(RowBk));
  const bool BreakLine = FMemo.GetBreakPoint(ALine);
  const double W = FMemo.CellSize().W;
  const int LeftCol = FMemo.LeftCol();
  const double TextX = ARow.left() - LeftCol * W;  // x of column 0
  if (BreakLine) {
    const double X = std::max(ARow.left(), TextX);
    APainter.fillRect(QRectF(X, ARow.top(), ARow.right() - X, ARow.height()), ToColor(Colors.BreakLine));
  }

  // Only the visible columns of the line are read and styled, so a line of a
  // gigabyte paints like a short one. On a line with wide characters, cells
  // and columns part: LeftCol counts cells, FCells maps columns to cells.
  const int EndCell = LeftCol + static_cast<int>(std::ceil(ARow.width() / W)) + 1;
  // The offsets are measured only to a little past the right edge (Measured
  // columns): the line's end when it is shorter.
  const bool Wide = FMemo.LineCellOffsets(ALine, FCells, EndCell + 2);
  const int Length = FMemo.Lines().LineLength(ALine);
  const int Measured = Wide ? static_cast<int>(FCells.size()) - 1 : 0;
  auto CellOf = [&](int ACol) {
    if (!Wide) return ACol;
    return ACol <= Measured ? FCells[ACol] : FCells[Measured] + ACol - Measured;
  };
  auto ColumnAt = [&](int ACell) {  // the column a cell belongs to
    if (ACell >= FCells[Measured]) return Measured + ACell - FCells[Measured];
    return static_cast<int>(std::upper_bound(FCells.begin(), FCells.end(), ACell) - FCells.begin()) - 1;
  };
  const int FirstCol = Wide ? ColumnAt(LeftCol) : LeftCol;
  const int EndCol = Wide ? ColumnAt(EndCell) + 1 : EndCell;
  FRuns.clear();
  FHighlight.Highlighter().HighlightLine(ALine, AState, FRuns, FirstCol, EndCol);
  FMemo.Lines().ReadLineSlice(ALine, FirstCol, EndCol - FirstCol, FVisible);
  int SelFrom, SelTo;
  SelectedColumns(ALine, AFocused, SelFrom, SelTo);
  const double Baseline = ARow.top() + (ARow.height() - FFontHeight) / 2 + FAscent;

  for (const THighlightRun& Run : FRuns) {
    const int From = std::max(Run.Start, FirstCol);
    const int To = std::min({Run.Start + Run.Length, EndCol, Length});
    if (From >= To) continue;
    TAlphaColor Bk = Run.Colors.BkColor;
    TAlphaColor Fg = Run.Colors.TextColor ? Run.Colors.TextColor : FMemo.FontColor();
    // A band only tints: a run with a background of its own (a highlight
    // occurrence, white on green) keeps it, or its text would vanish into the
    // band. The active line replaces both colours, so it stays readable.
    if (RowBk != 0 && !(Band && Bk != 0)) Bk = RowBk;
    if (RowText != 0) Fg = RowText;
    if (BreakLine) Fg = Colors.BreakLineText;
    // Before, inside and after the selection.
    const int Cuts[4] = {From, std::clamp(SelFrom, From, To), std::clamp(SelTo, From, To), To};
    for (int Part = 0; Part < 3; ++Part) {
      const int A = Part == 1 ? Cuts[1] : (Part == 0 ? Cuts[0] : Cuts[2]);
      const int B = Part == 1 ? Cuts[2] : (Part == 0 ? Cuts[1] : Cuts[3]);
      if (A >= B) continue;
      const double X = TextX + CellOf(A) * W;
      const QRectF Cell(X, ARow.top(), (CellOf(B) - CellOf(A)) * W, ARow.height());
      TAlphaColor PartFg = Fg;
      if (Part == 1 && Run.Colors.BkColor == 0) {
        APainter.fillRect(Cell.adjusted(-1, 0, 1, 0).intersected(ARow), ToColor(Colors.Selection));
        PartFg = Colors.SelectionText;
      } else if (Part == 1) {
        // A run with a background of its own keeps it inside the selection.
        APainter.fillRect(Cell, ToColor(Run.Colors.BkColor));
        PartFg = Run.Colors.TextColor ? Run.Colors.TextColor : Fg;
      } else if (Bk != 0) {
        APainter.fillRect(Cell, ToColor(Bk));
      }
      DrawChars(APainter, QStringView(FVisible).sliced(A - FirstCol, B - A), X, Baseline, Run.Colors.Style, PartFg,
                Wide ? FCells.data() + A : nullptr);
    }
  }
}

// ---- gutter ---------------------------------------------------------------------

QString TMemoPainter::FormatLineNumber(const TQorFMXGutter& AGutter, int ANumber) {
  QString S = QString::number(ANumber);
  if (AGutter.ShowLeadingZeros() && S.size() < AGutter.DigitCount())
    S = S.rightJustified(AGutter.DigitCount(), u'0');
  return S;
}

QString TMemoPainter::GutterLabel(int ALine) const {
  const TQorFMXGutter& Gutter = FMemo.Gutter();
  const int N = ALine + Gutter.LineNumberStart();
  if (N % std::max(1, Gutter.LineNumberAt()) != 0 && ALine != FMemo.CurY()) return QString();
  return FormatLineNumber(Gutter, N) + Gutter.NumberSuffix();
}

double TMemoPainter::MarkSize(double ALineHeight) { return std::clamp(ALineHeight - 4, 6.0, 14.0); }

void TMemoPainter::PaintGutter(QPainter& APainter, const QRectF& AArea) {
  const TMemoStyleColors& Colors = FMemo.StyleColors();
  APainter.save();
  // A gradient fill over the whole height goes through Qt's threaded span
  // blending, whose thread wake-ups cost more than the rest of a repaint
  // (0.3 ms of a 1.4 ms keystroke); the gradient is drawn once into an image.
  const QSize Size = AArea.size().toSize();
  if (FGutterBack.size() != Size || FGutterFrom != Colors.GutterGradientFrom || FGutterTo != Colors.GutterGradientTo) {
    FGutterFrom = Colors.GutterGradientFrom;
    FGutterTo = Colors.GutterGradientTo;
    FGutterBack = QImage(Size, QImage::Format_ARGB32_Premultiplied);
    FGutterBack.fill(Qt::transparent);
    QPainter Back(&FGutterBack);
    QLinearGradient Fill(QPointF(0, 0), QPointF(Size.width(), 0));
    Fill.setColorAt(0, ToColor(FGutterFrom));
    Fill.setColorAt(1, ToColor(FGutterTo));
    for (int Y = 0; Y < Size.height(); Y += 64) Back.fillRect(QRect(0, Y, Size.width(), 64), Fill);
  }
  APainter.drawImage(AArea.topLeft(), FGutterBack);
  APainter.setPen(ToColor(Colors.GutterStroke));
  APainter.drawLine(QPointF(AArea.right() - 0.5, AArea.top()), QPointF(AArea.right() - 0.5, AArea.bottom()));
  const double H = FMemo.CellSize().H;
  if (H <= 0) {
    APainter.restore();
    return;
  }
  TQorFMXGutter& Gutter = FMemo.Gutter();
  const TQorFMXActiveLineSettings& Active = FMemo.ActiveLineSettings();
  const QColor NumberColor = ToColor(Gutter.FontColor());
  APainter.setFont(Gutter.Font());
  const double Mark = MarkSize(H);
  const double Left = AArea.left() + 2, Right = AArea.right();
  const int Count = FMemo.Lines().Count();
  const int Rows = static_cast<int>(std::ceil(AArea.height() / H));
  QPen Tick(Qt::black);
  Tick.setWidthF(0.5);
  for (int Row = 0; Row < Rows; ++Row) {
    const int L = FMemo.TopLine() + Row;
    if (L >= Count) break;
    const QRectF R(Left, AArea.top() + Row * H, Right - Left, H);
    const QRectF MarkRect(Right - 3 - Mark, R.center().y() - Mark / 2, Mark, Mark);
    bool Drawn = false;
    // Active-line indicator: an arrow.
    if (Active.ShowActiveLineIndicator() && L == (Active.ActiveLineAtCursor() ? FMemo.CurY() : FMemo.ActiveLine())) {
      QPainterPath Arrow;
      Arrow.moveTo(MarkRect.left() + 1, MarkRect.top() + 1);
      Arrow.lineTo(MarkRect.right() - 1, MarkRect.center().y());
      Arrow.lineTo(MarkRect.left() + 1, MarkRect.bottom() - 1);
      Arrow.closeSubpath();
      APainter.fillPath(Arrow, ToColor(ActiveLineMarkColor));
      Drawn = true;
    }
    if (Gutter.ShowLineNumbers()) {
      if (const QString Label = GutterLabel(L); !Label.isEmpty()) {
        APainter.setPen(NumberColor);
        APainter.drawText(R, Qt::AlignLeft | Qt::AlignVCenter, Label);
      } else {
        APainter.setPen(Tick);
        APainter.drawLine(QPointF(AArea.left() + 4, R.center().y()), QPointF(AArea.left() + 7, R.center().y()));
        Drawn = true;
      }
    }
    if (FMemo.GetBookmark(L)) {
      APainter.setPen(Qt::NoPen);
      APainter.setBrush(ToColor(BookmarkColor));
      APainter.drawRoundedRect(MarkRect, 2, 2);
      const int Index = FMemo.GetBookmarkIndex(L);
      if (Index != -1) {
        QFont Small(QStringLiteral("Terminal"));
        Small.setPointSize(8);
        APainter.setFont(Small);
        APainter.setPen(Qt::white);
        APainter.drawText(MarkRect, Qt::AlignCenter, QString::number(Index));
        APainter.setFont(Gutter.Font());
      }
      APainter.setBrush(Qt::NoBrush);
      APainter.setPen(NumberColor);
      Drawn = true;
    }
    if (FMemo.GetBreakPoint(L)) {
      QRectF Dot = MarkRect;
      if (Drawn) Dot.moveRight(Right - Mark - 6);
      APainter.setPen(Qt::NoPen);
      APainter.setBrush(ToColor(BreakpointColor));
      APainter.drawEllipse(Dot.adjusted(1, 1, -1, -1));
      APainter.setBrush(Qt::NoBrush);
    }
  }
  APainter.restore();
}
