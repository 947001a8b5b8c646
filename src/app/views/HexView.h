// The hex view of a pane: binary and unknown files shown in the pane's editor as
// a read-only hex dump (see HexViewer.h for the dump itself).
#pragma once

#include <QString>

#include <cstdint>

namespace iw {

class TMemoFrame;
class TPaneViewHost;

// Files above this size are dumped only after the user agreed.
inline constexpr int64_t HexViewAskSize = 20 * 1024 * 1024;

// The question asked before dumping a file of ASize bytes (above HexViewAskSize).
QString HexViewSizeQuestion(int64_t ASize);

// Shows AFileName in AFrame as a hex dump. Nothing while the builder is busy; a
// pane that shows the name already only takes it into the working files when the
// window asked for that. A parked dump comes back from the file's working-file
// entry without a new dump. Otherwise the dump is built first (files above 20 MB
// only after a Yes) and the pane's document is replaced only once it is there,
// so a refusal, a failure or a cancelled park leave the pane as it was. An empty
// file shows its dump of one line, the offset 0, like any other. Read errors are shown; an error taking the file's size (EFileError)
// reaches the caller.
void OpenBinaryFile(const QString& AFileName, TMemoFrame* AFrame, TPaneViewHost& AHost);

// The pane shows its editor (read-only, no styler), nothing else; the editor's
// text is never a document a save may write.
void ShowHexView(TMemoFrame* AFrame);

}  // namespace iw
