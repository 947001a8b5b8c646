// Reading and writing the settings file; see SettingsFile.h.
#include "app/settings/SettingsFile.h"

#include "app/settings/KeptCopy.h"
#include "app/settings/SharedFileLock.h"
#include "platform/QtPaths.h"
#include "platform/QtRegularFile.h"
#include "platform/TextFile.h"

#include <QFile>

#include <chrono>
#include <string_view>
#include <utility>

namespace iw {
namespace {

// The largest settings file read. Reading takes a few times the file's size in
// memory; settings written by this program take some kilobytes.
constexpr qint64 kMaxSettingsFileBytes = 64 * 1024 * 1024;

// As every save: the file keeps its owner, mode and links (WriteFileBytes).
void WriteWhole(const QString& AFileName, const QByteArray& ABytes) {
  WriteFileBytes(QFile::encodeName(AFileName).toStdString(),
                 std::string_view(ABytes.constData(), static_cast<size_t>(ABytes.size())));
}

}  // namespace

TSettingsFile::TSettingsFile(QString AFileName) : FFileName(std::move(AFileName)) {}

QString TSettingsFile::DefaultFileName() {
  return ProductFolder() + QStringLiteral("settings.ini");
}

QString TSettingsFile::Load() {
  FIni = TIniFile();
  FUnreadableError.clear();
  if (!QFile::exists(FFileName)) {
    FRejectedBytes.reset();
    return {};
  }
  // A pipe or device put in its place is refused, not waited on (and not replaced at exit).
  QFile file;
  QString reason;
  if (!OpenRegularFile(FFileName, file, reason)) {
    FUnreadableError = QStringLiteral("Cannot read file \"%1\": %2").arg(FFileName, reason);
    return FUnreadableError;
  }
  if (file.size() > kMaxSettingsFileBytes) {
    FUnreadableError =
        QStringLiteral("Cannot read file \"%1\": it is larger than %2")
            .arg(FFileName, QString::fromStdString(SizeText(static_cast<uint64_t>(kMaxSettingsFileBytes))));
    return FUnreadableError;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    FUnreadableError = QStringLiteral("Cannot read file \"%1\": %2").arg(FFileName, file.errorString());
    return FUnreadableError;
  }
  try {
    FIni = TIniFile::FromText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  } catch (const EIniFileError& e) {
    FRejectedBytes = bytes;
    FRejectedWhy = QStringLiteral("\"%1\" could not be read (%2)").arg(FFileName, QString::fromStdString(e.what()));
    return QStringLiteral("\"%1\", %2. The settings start from their defaults; the file will be kept as \"%3\".")
        .arg(FFileName, QString::fromStdString(e.what()), FreeNameBeside(FFileName, QStringLiteral(".bak")));
  }
  FRejectedBytes.reset();  // fixed by hand in the meantime
  return SkippedLinesText();
}

QString TSettingsFile::SkippedLinesText() const {
  // A file edited by hand may hold many bad lines; the first few tell where to look.
  constexpr size_t MaxListed = 5;
  const auto& skipped = FIni.SkippedLines();
  if (skipped.empty()) return {};
  QString text = QStringLiteral("\"%1\": ").arg(FFileName);
  text += skipped.size() == 1 ? QStringLiteral("a line was skipped, the other settings were read:")
                              : QStringLiteral("%1 lines were skipped, the other settings were read:")
                                    .arg(skipped.size());
  for (size_t i = 0; i < skipped.size() && i < MaxListed; ++i) {
    text += QStringLiteral("\r\n") + QString::fromStdString(skipped[i].Message);
  }
  if (skipped.size() > MaxListed) text += QStringLiteral("\r\n...");
  return text;
}

QString TSettingsFile::Save() {
  if (!FUnreadableError.isEmpty()) {
    throw EFileError("The settings were not written, so as not to replace a file that could not be read (" +
                     FUnreadableError.toStdString() + ")");
  }
  const QString keptWhat = QStringLiteral("Its text was");
  QString kept;
  if (FRejectedBytes) {
    kept = WriteCopyBeside(FFileName, QStringLiteral(".bak"), *FRejectedBytes);
    FRejectedBytes.reset();
  }
  const std::string text = FIni.ToText();
  try {
    WriteWhole(FFileName, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  } catch (const EFileError& e) {
    if (kept.isEmpty()) throw;
    const QString why = QStringLiteral("%1; then the settings could not be written: %2")
                            .arg(FRejectedWhy, QString::fromUtf8(e.what()));
    throw EFileError(KeptCopyText(why, keptWhat, kept).toStdString());
  }
  if (kept.isEmpty()) return {};
  return KeptCopyText(FRejectedWhy + QStringLiteral("; the settings were written in its place."), keptWhat, kept);
}

QString LoadAppSettings(TSettingsFile& AFile, TAppSettings& ASettings) {
  const QString error = AFile.Load();
  ReadAppSettings(AFile.Ini(), ASettings);
  return error;
}

QString SaveAppSettings(TSettingsFile& AFile, const TAppSettings& ASettings, const TLockWaiter& AWaiter) {
  // Two instances closing at once: the second reads what the first wrote, so the
  // keys only the first one wrote (another version's, say) stay.
  const TFileLock lock = LockSharedFile(AFile.FileName(), SharedFileLockWait, AWaiter);
  AFile.Load();  // a file that cannot be taken is kept by Save
  std::optional<EIniFileError> unwritten;
  try {
    WriteAppSettings(AFile.Ini(), ASettings);
  } catch (const EIniFileError& e) {
    unwritten = e;
  }
  const QString kept = AFile.Save();
  if (unwritten && !kept.isEmpty()) {
    throw EIniFileError(std::string(unwritten->what()) + "\r\n" + kept.toStdString(), unwritten->Line);
  }
  if (unwritten) throw *unwritten;
  return kept;
}

}  // namespace iw
