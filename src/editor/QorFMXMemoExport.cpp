// The editor control's HTML and RTF export entry points.
#include <QIODevice>
#include <exception>

#include "editor/MemoExport.h"
#include "editor/QorFMXMemo.h"

namespace {

// Runs a build-and-write step; anything it throws becomes a false result.
template <typename TStep>
bool Guarded(QString* AError, TStep AStep) {
  // AStep's own false, such as a failed write that already set AError, passes through unchanged;
  // only a throw is turned into false here.
  try {
    return AStep();
  } catch (const std::exception& E) {
    if (AError) *AError = QString::fromLocal8Bit(E.what());
  } catch (...) {
    if (AError) *AError = QStringLiteral("Unknown error");
  }
  return false;
}

}  // namespace

bool TQorFMXMemo::SaveToHTML(const QString& AFileName, bool AFixedfonts, QString* AError) {
  return Guarded(AError, [&] {
    TMemoExport Export(*this, TExportFont::FromFont(FFont));
    Export.BuildHtml(AFixedfonts);
    return WriteExportFile(AFileName, Export.HtmlBytes(), AError);
  });
}

bool TQorFMXMemo::SaveToHTMLStream(QIODevice& AStream, bool AFixedfonts, QString* AError) {
  return Guarded(AError, [&] {
    TMemoExport Export(*this, TExportFont::FromFont(FFont));
    Export.BuildHtml(AFixedfonts);
    return WriteExportStream(AStream, Export.HtmlBytes(), AError);
  });
}

// The fixed-fonts flag is unused for RTF; only the control's font goes into the export.
bool TQorFMXMemo::SaveToRTF(const QString& AFileName, bool, QString* AError) {
  return Guarded(AError, [&] {
    TMemoExport Export(*this, TExportFont::FromFont(FFont));
    return WriteExportFile(AFileName, Export.BuildRtf(), AError);
  });
}

bool TQorFMXMemo::SaveToRTFStream(QIODevice& AStream, bool, QString* AError) {
  return Guarded(AError, [&] {
    TMemoExport Export(*this, TExportFont::FromFont(FFont));
    // Built before any seek, so a throw while building leaves the stream's position as it was.
    const QByteArray Document = Export.BuildRtf();
    // Random-access devices get the RTF from offset 0 and are rewound afterwards so a reader
    // starts at the document; sequential ones are written where they stand.
    if (!AStream.isSequential()) AStream.seek(0);
    const bool Written = WriteExportStream(AStream, Document, AError);
    if (!AStream.isSequential()) AStream.seek(0);
    return Written;
  });
}
