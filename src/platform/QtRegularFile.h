// Reading a file the user named through Qt without ever waiting on it: the Qt
// forms of OpenRegularFileForRead and TReadFile (RegularFile.h). A pipe, device,
// socket or folder under the name, or a link to one, is refused with the reason,
// and a kernel file that would hold a read until data comes answers at once.
#pragma once

#include <QByteArray>
#include <QString>

#include <limits>

class QFile;

namespace iw {

// Opens AFileName read-only into AFile (which must be closed). False, with
// AReason saying why ("it is not a regular file (a pipe)", the system's text),
// when it is not a regular file or cannot be opened.
bool OpenRegularFile(const QString& AFileName, QFile& AFile, QString& AReason);

// Why AFileName cannot be read as a regular file ("it is not a regular file (a
// pipe)", "No such file or directory"), or empty when it can. Never waits.
QString RegularFileProblem(const QString& AFileName);

// The whole file: up to the size it had when opened, or to its end when its
// size says 0 (a kernel file). Throws
// EFileError naming the file and the reason, also when it holds more than
// AMaxBytes or when reading it would wait (WouldWaitReason).
QByteArray ReadRegularFile(const QString& AFileName,
                           qint64 AMaxBytes = std::numeric_limits<qint64>::max());

}  // namespace iw
