// Copies kept beside a user's file (a settings file that could not be read, a
// plugin list that could not be written): never readable by more people than
// the file itself, and the file's owner's and group's where the program may
// give them.
#include "app/plugins/Plugins.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SettingsFile.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

using namespace iw;

namespace {

// Another user's and group's numbers, which only root may give a file.
constexpr uid_t kOtherOwner = 65534;
constexpr gid_t kOtherGroup = 65534;

struct stat StatOf(const QString& AFileName) {
  struct stat st {};
  EXPECT_EQ(::stat(QFile::encodeName(AFileName).constData(), &st), 0) << AFileName.toStdString();
  return st;
}

}  // namespace

// Each kind of copy, of a file of each mode, has the file's mode (its read and
// write bits), and as root (who may give any file away) its owner and group.
// Before, each copy was made as a new file is (0666 less the umask): a 0600
// settings or plugins file left a copy everybody could read.
TEST(KeptCopy, ACopyHasItsFilesModeAndOwner) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const bool root = ::geteuid() == 0;
  const struct {
    const char* Kind;
    QString File;
    std::function<void(const QString& AFile)> Prepare;  // the user's file, as it stands before the copy
    std::function<QString(const QString& AFile)> Keep;  // makes the copy; its name
  } kinds[] = {
      {"a settings file that cannot be read, at a save", dir.filePath(QStringLiteral("settings.ini")),
       [](const QString& AFile) { WriteFileBytes(AFile.toStdString(), std::string("[Theme]\nIndex=1\n\0", 17)); },
       [](const QString& AFile) {
         TSettingsFile file(AFile);
         TAppSettings settings;
         try {
           SaveAppSettings(file, settings);
         } catch (const EFileError&) {
           // A read-only file this user may not write: the copy is still kept.
         }
         return AFile + QStringLiteral(".bak");
       }},
      {"a plugin list that could not be written", dir.filePath(QStringLiteral("filePlugins.plugins")),
       [](const QString& AFile) { WriteFileBytes(AFile.toStdString(), "W10=\r\n"); },
       [](const QString& AFile) {
         TPlugins plugins(AFile);
         auto plugin = std::make_unique<TPlugin>();
         plugin->FName = QStringLiteral("mine");
         plugins.Add(std::move(plugin));
         return plugins.SaveBeside();
       }},
  };
  for (const auto& kind : kinds) {
    for (const unsigned mode : {0600u, 0640u, 0644u, 0400u}) {
      SCOPED_TRACE(std::string(kind.Kind) + ", mode 0" + std::to_string(mode / 64) + std::to_string(mode / 8 % 8) +
                   std::to_string(mode % 8));
      kind.Prepare(kind.File);
      ASSERT_EQ(::chmod(QFile::encodeName(kind.File).constData(), mode), 0);
      if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(kind.File).constData(), kOtherOwner, kOtherGroup), 0);
      }
      const QString copy = kind.Keep(kind.File);
      const struct stat st = StatOf(copy);
      EXPECT_EQ(st.st_mode & 07777, mode);
      if (root) {
        EXPECT_EQ(st.st_uid, kOtherOwner);
        EXPECT_EQ(st.st_gid, kOtherGroup);
      }
      ASSERT_TRUE(QFile::remove(copy));
      ASSERT_TRUE(QFile::remove(kind.File));
    }
  }
}
