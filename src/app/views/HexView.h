// The hex view of a pane: binary and unknown files shown as a read-only hex dump
// (HexDumpLine rows, see HexViewer.h) in the pane's hex view (HexPane.h).
#pragma once

#include <QString>

#include <cstdint>

namespace iw {

class TMemoFrame;
class TPaneViewHost;

// Files above this size are shown only after the user agreed.
inline constexpr int64_t HexViewAskSize = 20 * 1024 * 1024;

// The question asked before showing a file of ASize bytes (above HexViewAskSize).
QString HexViewSizeQuestion(int64_t ASize);

// Shows AFileName in AFrame's hex view (THexPane), which reads the rows on screen
// from the file as they are painted: nothing of the dump is built or kept. A pane
// that shows the name already only takes it into the working files when the
// window asked for that. A file over HexDumpMaxFileSize (HexViewer.h) is refused with a message
// before anything is read; one over 20 MB is shown only after a Yes, unless the
// user has already chosen the hex view for it (AChosen). The file is
// opened first and the pane's document is parked only then, so a refusal, a
// failure to open (shown) or a cancelled park leave the pane as it was. An empty
// file shows its dump of one line, the offset 0, like any other. An error taking
// the file's size (EFileError) reaches the caller.
void OpenBinaryFile(const QString& AFileName, TMemoFrame* AFrame, TPaneViewHost& AHost, bool AChosen = false);

// The pane shows its hex view, nothing else; the editor is emptied and read-only,
// and its text is never a document a save may write.
void ShowHexView(TMemoFrame* AFrame);

}  // namespace iw
