// Copies the program keeps beside a file it could not write or could not read (a
// plugin list not written, a settings file not taken): each goes to a file made
// for it under the first free name, so two copies never share one and nothing that
// stands under a name (an earlier copy, a link to elsewhere) is written over.
#pragma once

#include <QByteArray>
#include <QString>

namespace iw {

// AFileName + ASuffix, then with 1, 2, ... appended, the first name nothing stands
// under now (shortened where a long name needs it, as every name beside a file).
QString FreeNameBeside(const QString& AFileName, const QString& ASuffix);
// Writes ABytes (on disk when it returns) to a new file beside AFileName, the
// first free name from FreeNameBeside's on; the name written. The copy is
// AFileName's: its owner and group where the program may give them, its read and
// write bits, never readable by more people (WriteNewFile). Throws EFileError.
QString WriteCopyBeside(const QString& AFileName, const QString& ASuffix, const QByteArray& ABytes);

// What the user is told of a copy kept: AWhy, then on a line of its own AWhat (a
// subject and its verb: "The plugins were") kept in the name WriteCopyBeside
// gave. Every copy kept is told so, when it is made.
QString KeptCopyText(const QString& AWhy, const QString& AWhat, const QString& AKeptIn);

}  // namespace iw
