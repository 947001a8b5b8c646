// The main window's caption and the folder root's name, from the active folder.
#pragma once

#include <QString>

namespace iw {

// The part of the folder path after its last "/": empty when the path ends with "/"
// (as the product folder does at start-up), the whole text when it holds none.
QString ProjectFolderName(const QString& AActiveProjectDir);
// "<folder name> - Inkweaver v<version>".
QString FormatMainCaption(const QString& AActiveProjectDir, const QString& AVersion);

// The file a command-line argument names: empty for an empty argument, else its
// absolute, cleaned path, a relative one taken from ACurrentDir. Whether the file
// exists is the open command's question.
QString CommandLineFileName(const QString& AArgument, const QString& ACurrentDir);

}  // namespace iw
