// The settings file "settings.ini" in the product folder: read whole, written whole.
#pragma once

#include "app/settings/AppSettings.h"
#include "platform/FileLock.h"
#include "platform/IniFile.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace iw {

class TSettingsFile {
 public:
  explicit TSettingsFile(QString AFileName);
  // ProductFolder() + "settings.ini".
  static QString DefaultFileName();

  // Reads the file into Ini(); a missing file reads as empty. Returns a text naming
  // the file and the lines skipped when some lines are not INI lines (the rest is
  // read; the skipped lines stay in the file). Returns an error text naming the file
  // and the fault when it cannot be read, is larger than 64 MiB or is no INI text at all; Ini() is then
  // empty and the file is left as it is: Save first keeps the bytes that could not
  // be taken in a new file beside it, FileName() + ".bak" (or the next free name,
  // which the text gives), and refuses to write over a file that could not be read
  // at all.
  QString Load();
  // Writes Ini() whole as a save writes a file (the file keeps its owner, mode and
  // links; a failed write leaves the old text); throws EFileError. A file Load
  // could not parse is first kept beside it: then gives what the user is told of
  // it (KeptCopyText: why, and the copy's name), and a failed write's error says
  // it too. Empty when nothing was kept.
  QString Save();

  TIniFile& Ini() { return FIni; }
  const TIniFile& Ini() const { return FIni; }
  const QString& FileName() const { return FFileName; }

 private:
  QString SkippedLinesText() const;

  QString FFileName;
  TIniFile FIni;
  std::optional<QByteArray> FRejectedBytes;  // a file Load could not parse
  QString FRejectedWhy;                      // its name and the fault
  QString FUnreadableError;                  // a file Load could not read
};

// Reads the file and then ASettings from it; returns Load's error text.
QString LoadAppSettings(TSettingsFile& AFile, TAppSettings& ASettings);
// Reads the file afresh (keys this program does not write stay as they are), writes
// every setting into it and saves it, also when a setting could not be written; that
// error is thrown afterwards (EIniFileError), as is a failed save (EFileError). The
// read and the write are one step among instances (TFileLock, waiting through
// AWaiter when given); a save that does not get its turn writes nothing. A file
// that cannot be parsed now (edited by hand meanwhile, say) is kept beside it:
// gives what the user is to be told of it (TSettingsFile::Save), which an error
// thrown afterwards carries too; empty when nothing was kept.
QString SaveAppSettings(TSettingsFile& AFile, const TAppSettings& ASettings, const TLockWaiter& AWaiter = {});

}  // namespace iw
