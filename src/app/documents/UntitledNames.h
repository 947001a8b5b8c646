// Names of new buffers: the active folder, "Untitled" and the new-file counter.
#pragma once

#include <QString>

namespace iw {

// Increments ANewFileCount and gives AActiveProjectDir (with a trailing "/"),
// "Untitled" and the counter: the first buffer of a run ends in "Untitled1".
QString NextUntitledName(const QString& AActiveProjectDir, int& ANewFileCount);

// True when the name's last part is exactly "Untitled" followed by decimal digits.
// A file whose path merely contains "Untitled" ("UntitledNotes.pas", a folder
// "Untitled/") is a real file, and Save All must write it.
bool IsUntitledName(const QString& AFileName);

}  // namespace iw
