// The editor's text written out with its syntax colours: an HTML page or RTF.
//
// The runs are the highlighter's, exactly as the screen gets them (same
// tokens, the state carried from line to line, starting cleared at the first
// line); only what becomes of a run differs. What belongs to the screen alone
// is not exported: occurrences of the highlight text, bands, the active line
// and the selection. Exporting changes nothing in the control, not even its
// cached line-start states.
//
// The page is kept as one string per output line (Html()); runs of the same
// colours share one <FONT> element, across line ends too.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <utility>
#include <vector>

#include "editor/CharStyle.h"
#include "editor/Highlighter.h"

class QIODevice;
class TMemoCore;
class TRtfWriter;

// The control's font as an export writes it.
struct TExportFont {
  QString Family;
  int Size = 0;  // rounded points
  TFontStyles Style = 0;

  static TExportFont FromFont(const QFont& AFont);
};

// Colours and font style of an exported run.
struct TExportColors {
  TAlphaColor TextColor = 0;
  TAlphaColor BkColor = 0;  // 0: no background of its own
  TFontStyles Style = 0;
  bool operator==(const TExportColors&) const = default;
};

class TMemoExport {
 public:
  // What the line walk turns runs into (the line painter's export modes).
  enum TMode { pmHtml = 1, pmRtf = 4 };

  TMemoExport(const TMemoCore& AMemo, const TExportFont& AFont);
  ~TMemoExport();
  TMemoExport(const TMemoExport&) = delete;
  TMemoExport& operator=(const TMemoExport&) = delete;

  // The HTML page of every line.
  void BuildHtml(bool AFixedfonts);
  // The page of lines AFromLine..AToLine (swapped when given backwards,
  // clipped to the store); without AWrapper only the lines themselves and the
  // closing of the last run's font element.
  void BuildHtml(bool AFixedfonts, int AFromLine, int AToLine, bool AWrapper);
  // The page built last, one entry per output line.
  const QStringList& Html() const { return FHtml; }
  // The page as a file holds it: UTF-8 with a byte-order mark (so that a
  // browser never guesses another encoding), every line ended by LF.
  QByteArray HtmlBytes() const;

  // An RTF document of every line.
  QByteArray BuildRtf();

  // Colours of a run in the export (the control's own where the styler gives none).
  TExportColors RunColors(const TStyle& AState) const;
  // "#RRGGBB", upper-case hexadecimal, alpha dropped.
  static QString ColorText(TAlphaColor AColor);
  // Text for element content: "&", "<" and ">" as entities.
  static QString EscapeHtml(QStringView AText);
  // Text for a quoted attribute value: as EscapeHtml, and DQ as &quot;.
  static QString EscapeAttribute(QStringView AText);
  // The <FONT> start tag of a run in these colours.
  static QString FontTag(const TExportColors& AColors);

 private:
  class TLines;

  const TMemoCore& FMemo;
  TExportFont FFont;
  std::unique_ptr<TLines> FLines;
  // A copy of the styler with CustomDraw off, when it is on: nobody draws
  // the keywords such a styler leaves out, so the export would lose them.
  std::unique_ptr<TQorFMXMemoCustomStyler> FStylerCopy;
  const TQorFMXMemoCustomStyler* FStyler = nullptr;
  bool FUseStyler = false;
  TMemoHighlighter FHighlighter;
  std::vector<THighlightRun> FRuns;  // scratch
  QStringList FHtml;
  QString FHtmlFont;  // the font tag of the run written last
  // Tags by colours: a styler has a handful of them. Building a tag for every
  // run took a 100,000-line page from 0.34 s to 1.5 s (export_bench).
  std::vector<std::pair<TExportColors, QString>> FFontTags;
  TRtfWriter* FRTFEngine = nullptr;  // only during BuildRtf

  // The state at the start of ALine, walked from a cleared state at line 0.
  TStyle StartState(int ALine);
  // One line in an export mode; AState is left at the next line's state.
  void ExportLine(int ALine, TStyle& AState, TMode AMode);
  void HtmlRun(QStringView AText, const TStyle& AState);
  const QString& CachedFontTag(const TExportColors& AColors);
  void RtfRun(QStringView AText, const TStyle& AState);
};

// Writes AData as the whole file through ReplaceFileBytes (an existing file keeps
// its owner, mode and links); false, with the reason in AError when given, when
// it cannot be written whole, and the old file is then left as it was.
bool WriteExportFile(const QString& AFileName, const QByteArray& AData, QString* AError);
// Writes AData into an open stream at its position; false, with the reason, when it fails.
bool WriteExportStream(QIODevice& AStream, const QByteArray& AData, QString* AError);
