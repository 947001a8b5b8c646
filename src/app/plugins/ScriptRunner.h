// The script runner behind a plugin's double click: the built-in script upper-cases
// the focused editor's whole text through the script engine, as one undo step.
#pragma once

#include <QString>
#include <QStringList>

class TMemoCore;
class TQorFMXMemo;

namespace iw {

class TUserDialogs;

// The four lines the runner compiles.
extern const QStringList MemoScriptLines;

// The editor's whole text: every line followed by CR LF.
QString GetMemoText(const TMemoCore& AMemo);
// The script function UpperCase: ASCII letters only, so the length never changes
// ("ß" stays "ß"; a locale-aware mapping would make it "SS").
QString UpperCaseAscii(const QString& AText);
// Makes the editor hold the lines of AText (split at CR LF, CR or LF; a final line
// break ends the last line) as one undoable replacement, the caret kept where it
// was. Unchanged text records nothing; a read-only editor raises std::runtime_error.
void SetMemoText(TMemoCore& AMemo, const QString& AText);

// Compiles and runs the script over AMemo. Each compile error is shown in its own
// message, a run-time error (a budget spent included) in one; false then, and the
// editor is as it was: the script writes a copy of the text, which the editor takes
// (as one undo step) only when the run ends without an error.
bool RunMemoScript(TQorFMXMemo* AMemo, TUserDialogs& ADialogs, const QStringList& ALines = MemoScriptLines);

}  // namespace iw
