// The editor's text written out with its syntax colours: an HTML page or RTF.
#include "editor/MemoExport.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <climits>
#include <exception>
#include <string_view>

#include "editor/MemoCore.h"
#include "editor/MemoUtils.h"
#include "editor/RtfWriter.h"
#include "platform/FileReplace.h"

// The control's lines as a save writes them (blanks a click past a line's end
// padded it with are not text), as the highlighter reads them; no cached states,
// so an export neither reads nor changes the screen's.
class TMemoExport::TLines : public IHighlightLines {
 public:
  // Keeps only a reference, so the control's line store must outlive this adapter; lines are read
  // on demand rather than copied.
  explicit TLines(const TFMXMemoStrings& ALines) : FLines(ALines) {}
  int LineCount() const override { return FLines.Count(); }
  QStringView LineText(int ALine) const override {
    // ReadSavedLine overwrites the one shared buffer, so the returned view stays valid only until
    // the next LineText call, and a caller that keeps a line must copy it first, as ExportLine
    // does.
    FLines.ReadSavedLine(ALine, FBuffer);
    return FBuffer;
  }
  // Reporting no cached style and dropping every style offered for storage means the screen's
  // line-start cache is neither read nor written.
  bool GetCachedStyle(int, TStyle&) const override { return false; }
  void SetCachedStyle(int, const TStyle&) override {}

 private:
  const TFMXMemoStrings& FLines;
  mutable QString FBuffer;  // LineText's result, reused line after line
};

TExportFont TExportFont::FromFont(const QFont& AFont) {
  TExportFont Result;
  Result.Family = AFont.family();
  // For a font sized in pixels pointSizeF is not positive, so the pixel size is taken instead; for
  // example, 10.5 pt gives qRound(10.5) = 11.
  Result.Size = qRound(AFont.pointSizeF() > 0 ? AFont.pointSizeF() : static_cast<double>(AFont.pixelSize()));
  if (AFont.bold()) Result.Style |= fsBold;
  if (AFont.italic()) Result.Style |= fsItalic;
  if (AFont.underline()) Result.Style |= fsUnderline;
  if (AFont.strikeOut()) Result.Style |= fsStrikeOut;
  return Result;
}

TMemoExport::TMemoExport(const TMemoCore& AMemo, const TExportFont& AFont)
    : FMemo(AMemo), FFont(AFont), FLines(std::make_unique<TLines>(AMemo.Lines())), FHighlighter(FLines.get()) {
  TQorFMXMemoCustomStyler* Styler = FMemo.SyntaxStyles();
  // With CustomDraw on, the export uses a private copy with it off, so the control's styler is
  // left unchanged; FStyler and the highlighter point into the copy, which lives as long as the
  // exporter.
  if (Styler && Styler->CustomDraw()) {
    FStylerCopy = std::make_unique<TQorFMXMemoCustomStyler>();
    FStylerCopy->Assign(Styler);
    FStylerCopy->SetCustomDraw(false);
    Styler = FStylerCopy.get();
  }
  FStyler = Styler;
  FUseStyler = FMemo.UseStyler();
  FHighlighter.SetStyler(Styler);
  THighlightOptions Options;
  Options.UseStyler = FMemo.UseStyler();
  Options.UrlAware = FMemo.UrlAware();
  Options.CaseSensitive = FMemo.CaseSensitive();
  Options.UrlDelimiters = FMemo.UrlDelimiters();
  // HighlightText stays empty: an occurrence would be one run without its
  // syntax colours, and a "{" in it would not open a comment.
  Options.FontColor = FMemo.FontColor();
  Options.BkgColor = FMemo.GetBkgColor();
  FHighlighter.SetOptions(Options);
}

// Defined here, where TLines is a complete type, so the unique_ptr can destroy it.
TMemoExport::~TMemoExport() = default;

// ---- text pieces --------------------------------------------------------------

QString TMemoExport::ColorText(TAlphaColor AColor) {
  // Reads the low 24 bits one nibble at a time from the lowest and writes each from the right end
  // leftwards, so 0xFF3366CC gives "#3366CC" and the top byte is never read.
  static constexpr char Digits[] = "0123456789ABCDEF";
  QString Text(7, u'#');
  for (int I = 0; I < 6; ++I) Text[6 - I] = QLatin1Char(Digits[(AColor >> (4 * I)) & 0xF]);
  return Text;
}

namespace {

QString Escape(QStringView AText, bool AQuote) {
  QString Out;
  // The reserved size is exact when nothing needs escaping; each entity only adds to it.
  Out.reserve(AText.size());
  for (const QChar Ch : AText) {
    switch (Ch.unicode()) {
      case u'&': Out += QLatin1String("&amp;"); break;
      case u'<': Out += QLatin1String("&lt;"); break;
      case u'>': Out += QLatin1String("&gt;"); break;
      // Outside an attribute a double quote falls through to the default and is copied as it
      // stands.
      case u'"':
        if (AQuote) {
          Out += QLatin1String("&quot;");
          break;
        }
        [[fallthrough]];
      default: Out += Ch;
    }
  }
  return Out;
}

}  // namespace

QString TMemoExport::EscapeHtml(QStringView AText) { return Escape(AText, false); }

QString TMemoExport::EscapeAttribute(QStringView AText) { return Escape(AText, true); }

QString TMemoExport::FontTag(const TExportColors& AColors) {
  QString Declarations;
  // Strike-out has no declaration here, so a run styled only fsStrikeOut adds nothing.
  if (AColors.Style & fsItalic) Declarations += QLatin1String("font-style:italic;");
  if (AColors.Style & fsUnderline) Declarations += QLatin1String("text-decoration:underline;");
  if (AColors.Style & fsBold) Declarations += QLatin1String("font-weight:bold;");
  QString Tag = QStringLiteral("<FONT style=\"");
  const QString Text = ColorText(AColors.TextColor);
  const QString Back = ColorText(AColors.BkColor);
  // A colour of 0 counts as none and is left out, so text 0xFF000080 with background 0 gives
  // "color:#000080;", and with both 0 the style holds only the font declarations.
  if (AColors.BkColor == 0) {
    if (AColors.TextColor != 0) Tag += QLatin1String("color:") + Text + u';';
  } else if (AColors.TextColor != 0) {
    Tag += QLatin1String("background-color: ") + Back + QLatin1String(";color:") + Text + u';';
  } else {
    Tag += QLatin1String("background-color:") + Back + u';';
  }
  return Tag + Declarations + QLatin1String("\">");
}

// ---- colours ------------------------------------------------------------------

TExportColors TMemoExport::RunColors(const TStyle& AState) const {
  // The control's colours and the export font's style stand whenever there is no styler or it is
  // turned off.
  const TExportColors Control{FMemo.FontColor(), FMemo.GetBkgColor(), FFont.Style};
  TExportColors Colors = Control;
  if (!FStyler || !FUseStyler) return Colors;
  // A character style's background counts only when it has one.
  auto FromCharStyle = [&](const TCharStyle& AStyle) {
    // A character style always replaces the text colour and style.
    Colors.TextColor = AStyle.TextColor;
    Colors.Style = AStyle.Style;
    if (AStyle.BkColor != 0) Colors.BkColor = AStyle.BkColor;
  };
  auto FromElement = [&](int AIndex) {
    // An index outside the styler's list resets all three values to the control's, not only the
    // ones an element would set.
    if (AIndex < 0 || AIndex >= FStyler->AllStyles().Count()) {
      Colors = Control;
      return;
    }
    const TElementStyle* Item = FStyler->AllStyles().GetItem(AIndex);
    // An element replaces all three values, including a background of 0.
    Colors = {Item->FontColor(), Item->BGColor(), Item->Font().Style};
  };
  // A URL inside a comment is not coloured as a comment; it falls to the next branch and takes the
  // URL style.
  if (AState.isComment > 0 && !AState.isURL) {
    // A comment of an element style's kind takes that element's colours, as on screen.
    if (AState.index >= 0 && AState.index < FStyler->AllStyles().Count() &&
        FStyler->AllStyles().GetItem(AState.index)->StyleType() == stComment)
      FromElement(AState.index);
    else
      FromCharStyle(FStyler->CommentStyle());
  } else if (!AState.isBracket || AState.isURL) {
    // These are applied in order, so later flags win: a keyword that is also a URL ends with the
    // URL style's text colour and style, and keeps its element's background unless the URL style
    // has one. With none of the flags set, the control's colours stay.
    if (AState.isnumber) FromCharStyle(FStyler->NumberStyle());
    if (AState.isdelimiter || AState.iskeyWord) FromElement(AState.index);
    if (AState.isURL) FromCharStyle(FStyler->URLStyle());
  } else {
    // A bracket outside a comment or URL takes its element's colours by index.
    FromElement(AState.index);
  }
  return Colors;
}

// ---- line walk ----------------------------------------------------------------

TStyle TMemoExport::StartState(int ALine) {
  // Each call replays every line before ALine from a cleared state with index 0, so the work grows
  // with ALine.
  TStyle State;
  State.index = 0;
  std::vector<THighlightRun> None;
  for (int I = 0; I < ALine; ++I) FHighlighter.HighlightLine(FLines->LineText(I), State, None, 0, 0);
  return State;
}

void TMemoExport::ExportLine(int ALine, TStyle& AState, TMode AMode) {
  const QString Text = FLines->LineText(ALine).toString();  // a copy: TLines reuses its buffer
  FHighlighter.HighlightLine(Text, AState, FRuns);
  for (const THighlightRun& Run : FRuns) {
    // Start and Length are code-unit offsets into Text, and sliced needs them to lie within it.
    const QStringView Piece = QStringView(Text).sliced(Run.Start, Run.Length);
    if (AMode == pmHtml)
      HtmlRun(Piece, Run.State);
    else
      RtfRun(Piece, Run.State);
  }
}

// ---- HTML ---------------------------------------------------------------------

void TMemoExport::BuildHtml(bool AFixedfonts) { BuildHtml(AFixedfonts, 0, FMemo.Lines().Count() - 1, true); }

void TMemoExport::BuildHtml(bool AFixedfonts, int AFromLine, int AToLine, bool AWrapper) {
  // All output state is reset, so every build starts a fresh page instead of appending to the
  // previous one.
  FHtml.clear();
  FHtmlFont.clear();
  FFontTags.clear();  // the styler may have changed since the last build
  // For example, (9, 3) becomes 3..9, and (-5, 1000) on a 20-line text is clamped to 0..19. On an
  // empty text AToLine becomes -1 and no line is written.
  if (AFromLine > AToLine) std::swap(AFromLine, AToLine);
  AFromLine = std::max(AFromLine, 0);
  AToLine = std::min(AToLine, FMemo.Lines().Count() - 1);
  if (AWrapper) {
    FHtml << QStringLiteral("<HTML>") << QLatin1String("<BODY bgColor=") + ColorText(FMemo.GetBkgColor()) + u'>'
          << QStringLiteral("<PRE>");
    // The family is escaped as an attribute because it sits inside the double-quoted style value.
    QString Font = QLatin1String("<FONT style=\"font-family:") + EscapeAttribute(FFont.Family);
    // Only with AFixedfonts is the size written: a size of 10 gives "font-size:10pt". Otherwise
    // only the family is set.
    if (AFixedfonts)
      Font += QLatin1String("; font-size:") + QString::number(FFont.Size) + QLatin1String("pt\">");  // CSS needs a unit
    else
      Font += QLatin1String(";\">");
    FHtml << Font;
  }
  // The min keeps the walk inside the store when AFromLine is past the end: from 50 to 60 on 20
  // lines exports nothing and walks just the 20 lines.
  TStyle State = StartState(std::min(AFromLine, FMemo.Lines().Count()));
  for (int I = AFromLine; I <= AToLine; ++I) {
    // Each line opens an empty entry that HtmlRun appends to through FHtml.last(); an open FONT
    // element is not closed at the line end and carries over to the next entry.
    FHtml << QString();
    ExportLine(I, State, pmHtml);
  }
  // Closes the element of the last run, if any run was written.
  if (!FHtmlFont.isEmpty()) FHtml << QStringLiteral("</FONT>");
  if (AWrapper)
    FHtml << QStringLiteral("</FONT>") << QStringLiteral("</PRE>") << QStringLiteral("</BODY>")
          << QStringLiteral("</HTML>");
}

void TMemoExport::HtmlRun(QStringView AText, const TStyle& AState) {
  // Guards FHtml.last(): without an entry pushed by BuildHtml there is nowhere to append.
  if (FHtml.isEmpty()) return;
  QString Text = EscapeHtml(AText);
  // A URL run's own text becomes its href, escaped as an attribute, and the link sits inside the
  // run's FONT element.
  if (AState.isURL)
    Text = QLatin1String("<a href=\"") + EscapeAttribute(AText) + QLatin1String("\">") + Text +
           QLatin1String("</a>");
  // The reference into FFontTags is used before the next CachedFontTag call, which may reallocate
  // the vector.
  const QString& Tag = CachedFontTag(RunColors(AState));
  QString& Line = FHtml.last();
  // A new tag is written only when the colours change, so consecutive runs with equal colours
  // share one element, even across lines; the previous element is closed first.
  if (Tag != FHtmlFont) {
    if (!FHtmlFont.isEmpty()) Line += QLatin1String("</FONT>");
    Line += Tag;
    FHtmlFont = Tag;
  }
  Line += Text;
}

const QString& TMemoExport::CachedFontTag(const TExportColors& AColors) {
  // A linear search that stays short, since one entry is kept per distinct colour combination met
  // during the build.
  for (const auto& [Colors, Tag] : FFontTags)
    if (Colors == AColors) return Tag;
  FFontTags.emplace_back(AColors, FontTag(AColors));
  return FFontTags.back().second;
}

QByteArray TMemoExport::HtmlBytes() const {
  // Starts with the byte-order mark described in the header; every line, the last one included, is
  // converted to UTF-8 and followed by LF.
  QByteArray Bytes("\xEF\xBB\xBF");
  for (const QString& Line : FHtml) {
    Bytes += Line.toUtf8();
    Bytes += '\n';
  }
  return Bytes;
}

// ---- RTF ----------------------------------------------------------------------

QByteArray TMemoExport::BuildRtf() {
  // Writer lives in this frame, and FRTFEngine points at it only until it is cleared after the
  // loop, so RtfRun does nothing outside BuildRtf.
  TRtfWriter Writer;
  FRTFEngine = &Writer;
  // The default font and colour are set before any text.
  Writer.SetFont(FFont.Family, FFont.Size, FMemo.FontColor());
  TStyle State = StartState(0);
  for (int I = 0; I < FMemo.Lines().Count(); ++I) {
    ExportLine(I, State, pmRtf);
    Writer.AddLineBreak();
  }
  FRTFEngine = nullptr;
  return Writer.Document();
}

void TMemoExport::RtfRun(QStringView AText, const TStyle& AState) {
  // Without an active writer the run is dropped.
  if (!FRTFEngine) return;
  const TExportColors Colors = RunColors(AState);
  // Both are set on every run: a run without a background of its own must not
  // keep the highlight of the run before it.
  FRTFEngine->SetHighlightColor(Colors.BkColor);
  FRTFEngine->SetForeColor(Colors.TextColor);
  // Bold, italic and underline are also set on every run; strike-out is not passed to the writer.
  FRTFEngine->SetBold(Colors.Style & fsBold);
  FRTFEngine->SetItalic(Colors.Style & fsItalic);
  FRTFEngine->SetUnderline(Colors.Style & fsUnderline);
  FRTFEngine->AddText(AText);
}

// ---- writing ------------------------------------------------------------------

bool WriteExportFile(const QString& AFileName, const QByteArray& AData, QString* AError) {
  // Written like a saved document: an existing page keeps its owner, mode and links.
  try {
    // The name is converted to the platform's file-name encoding with QFile::encodeName.
    iw::ReplaceFileBytes(QFile::encodeName(AFileName).toStdString(),
                     std::string_view(AData.constData(), static_cast<size_t>(AData.size())));
    return true;
  } catch (const std::exception& E) {
    // Any std::exception becomes a false return; its message, decoded as local 8-bit, goes into
    // AError when one is given.
    if (AError) *AError = QString::fromLocal8Bit(E.what());
  }
  return false;
}

bool WriteExportStream(QIODevice& AStream, const QByteArray& AData, QString* AError) {
  // Succeeds only when the device is writable and one write call accepts every byte; a short write
  // counts as a failure and reports whatever errorString holds.
  if (AStream.isWritable() && AStream.write(AData) == AData.size()) return true;
  if (AError) *AError = QStringLiteral("Cannot write stream: %1").arg(AStream.errorString());
  return false;
}
