// Saves through the window that must keep what a file is beside its bytes: owner,
// group, mode, hard links, a symbolic link to it; and saves that cannot finish
// (read-only folder, full disk, file-size limit), which must leave the old text or
// the new one and say why. Every row lists every file afterwards.
//
// Rows marked AsUser are saved by an ordinary user (nobody): when the tests run as
// root, this program runs itself again under that user for them; run as another
// user, the rows that need root to be set up are skipped.
#include "app/EventLoopSupport.h"
#include "app/WindowFixture.h"

#include "app/common/ProcessSignals.h"
#include "app/documents/Monitoring.h"
#include "app/panes/MemoFrame.h"
#include "app/window/MainWindow.h"
#include "editor/QorFMXMemo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace iw;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
// Who saves the row being prepared: files and folders made without an owner
// given are theirs. Rows write "S" for their "uid:gid".
uid_t gSaverUid = 0;
gid_t gSaverGid = 0;
constexpr uid_t kSaver = static_cast<uid_t>(-1);

void Own(const QString& AName, mode_t AMode, uid_t AOwner, gid_t AGroup) {
  if (AOwner == kSaver) AOwner = gSaverUid, AGroup = gSaverGid;
  ASSERT_EQ(::chown(QFile::encodeName(AName).constData(), AOwner, AGroup), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(AName).constData(), AMode), 0);
}

void WriteFile(const QString& AName, const QByteArray& ABytes, mode_t AMode = 0644, uid_t AOwner = kSaver,
               gid_t AGroup = 0) {
  QFile file(AName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << AName.toStdString();
  file.write(ABytes);
  file.close();
  Own(AName, AMode, AOwner, AGroup);
}

void MakeDir(const QString& AName, mode_t AMode, uid_t AOwner = kSaver, gid_t AGroup = 0) {
  ASSERT_TRUE(QDir().mkpath(AName));
  Own(AName, AMode, AOwner, AGroup);
}

QByteArray Big(int ASize) {
  QByteArray bytes;
  for (int i = 0; bytes.size() < ASize; ++i) bytes += "  WriteLn('line " + QByteArray::number(i) + "');\n";
  return bytes;
}

// Every entry under ADir, sorted: "name/ uid:gid mode" for a folder, "name ->
// target" for a link, "name uid:gid mode links content" for a file, its content
// "=old" or "=new" when it is the document's old or new text.
QString Dump(const QString& ADir, const QByteArray& AOld, const QByteArray& ANew) {
  QStringList entries;
  QDirIterator it(ADir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString name = QDir(ADir).relativeFilePath(path);
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
    const QString owner = QStringLiteral("%1:%2 %3").arg(st.st_uid).arg(st.st_gid).arg(st.st_mode & 07777, 0, 8);
    if (S_ISLNK(st.st_mode)) {
      entries << name + QStringLiteral(" -> ") + QFile::symLinkTarget(path).remove(ADir + QLatin1Char('/'));
    } else if (S_ISDIR(st.st_mode)) {
      entries << name + QStringLiteral("/ ") + owner;
    } else {
      const QByteArray bytes = test::Bytes(path);
      const QString content = bytes == AOld                                   ? QStringLiteral("=old")
                              : bytes == ANew                                 ? QStringLiteral("=new")
                              : bytes.startsWith('X') && AOld.startsWith('\x7F') ? QStringLiteral("=edited")
                                                                              : QString::fromLatin1(bytes.left(40).toPercentEncoding());
      entries << QStringLiteral("%1 %2 %3 %4").arg(name, owner).arg(st.st_nlink).arg(content);
    }
  }
  entries.sort();
  return entries.join(QStringLiteral("; "));
}

struct TMetaRow {
  const char* Name;
  bool AsUser;     // saved by an ordinary user: nobody when the tests run as root
  bool NeedsRoot;  // files of another user, or a file system mounted
  // Makes the files; the document is always "a.pas" (perhaps a link).
  std::function<void(const QString& ADir)> Prepare;
  const char* Limit;    // "": none; "fsize": a file-size limit below the new text
  const char* Files;    // Dump afterwards
  const char* Message;  // part of what the user is told, "" for nothing
};

// A tmpfs of 64 KiB (16 pages) holding the document of ADocPages pages and
// another file of AFillPages. Needs root; where no file system can be mounted,
// nothing is made and the row is skipped.
void PrepareFullDisk(const QString& ADir, bool AHardLink, int ADocPages, int AFillPages) {
  MakeDir(ADir + "/disk", 0755);
  if (::mount("tmpfs", QFile::encodeName(ADir + "/disk").constData(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
    std::printf("full disk row skipped: a small file system cannot be mounted here: %s\n", std::strerror(errno));
    return;
  }
  WriteFile(ADir + "/disk/a.pas", Big(ADocPages * 4096).left(ADocPages * 4096), 0640);
  if (AHardLink) ::link(QFile::encodeName(ADir + "/disk/a.pas").constData(), QFile::encodeName(ADir + "/disk/b.pas").constData());
  WriteFile(ADir + "/disk/fill", QByteArray(AFillPages * 4096, 'f'));
  QFile::link(QStringLiteral("disk/a.pas"), ADir + "/a.pas");
}

// Programs the rows started (a file that is being run cannot be written in place).
std::vector<pid_t> gRunning;

// a.pas is a copy of a program, root's, of AGroup and mode AMode, run while the
// user saves.
void PrepareRunning(const QString& ADir, mode_t AMode = 0777, gid_t AGroup = 0) {
  WriteFile(ADir + "/a.pas", test::Bytes(QStringLiteral("/bin/sleep")), AMode, 0, AGroup);
  const QByteArray program = QFile::encodeName(ADir + "/a.pas");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(program.constData(), "a.pas", "60", nullptr);
    ::_exit(99);
  }
  gRunning.push_back(pid);
  // Until it runs: a file that is being run cannot be opened for writing.
  EXPECT_TRUE(test::WaitFor([&] {
    const int fd = ::open(program.constData(), O_WRONLY | O_CLOEXEC);
    const bool running = fd < 0 && errno == ETXTBSY;
    if (fd >= 0) ::close(fd);
    return running;
  })) << "the program never ran";
}

const TMetaRow kRows[] = {
    {"mode kept", false, false, [](const QString& D) { WriteFile(D + "/a.pas", "a\n", 0640); }, "",
     "a.pas S 640 1 =new", ""},
    {"owner and group kept", false, true,
     [](const QString& D) { WriteFile(D + "/a.pas", "a\n", 0604, kNobody, kNoGroup); }, "",
     "a.pas 65534:65534 604 1 =new", ""},
    {"hard links keep one file", false, false,
     [](const QString& D) {
       WriteFile(D + "/a.pas", "a\n", 0644);
       ::link(QFile::encodeName(D + "/a.pas").constData(), QFile::encodeName(D + "/b.pas").constData());
     },
     "", "a.pas S 644 2 =new; b.pas S 644 2 =new", ""},
    {"a symbolic link stays a link", false, false,
     [](const QString& D) {
       MakeDir(D + "/real", 0755);
       WriteFile(D + "/real/a.pas", "a\n", 0600);
       QFile::link(QStringLiteral("real/a.pas"), D + "/a.pas");
     },
     "", "a.pas -> real/a.pas; real/ S 755; real/a.pas S 600 1 =new", ""},
    {"size limit: nothing written", false, false,
     [](const QString& D) { WriteFile(D + "/a.pas", Big(6000), 0644); }, "fsize", "a.pas S 644 1 =old",
     "File too large"},
    {"size limit, written in place: nothing written", false, false,
     [](const QString& D) {
       WriteFile(D + "/a.pas", Big(6000), 0644);
       ::link(QFile::encodeName(D + "/a.pas").constData(), QFile::encodeName(D + "/b.pas").constData());
     },
     "fsize", "a.pas S 644 2 =old; b.pas S 644 2 =old", "File too large"},
    // Full: neither a second copy nor one byte more in place.
    {"full disk: nothing written", false, true, [](const QString& D) { PrepareFullDisk(D, false, 10, 6); }, "",
     "a.pas -> disk/a.pas; disk/ 0:0 755; disk/a.pas 0:0 640 1 =old; disk/fill 0:0 644 1 ffffffffffffffffffffffffffffffffffffffff",
     "No space left on device"},
    {"full disk, written in place: nothing written", false, true,
     [](const QString& D) { PrepareFullDisk(D, true, 10, 6); }, "",
     "a.pas -> disk/a.pas; disk/ 0:0 755; disk/a.pas 0:0 640 2 =old; disk/b.pas 0:0 640 2 =old; "
     "disk/fill 0:0 644 1 ffffffffffffffffffffffffffffffffffffffff",
     "No space left on device"},
    // No room for a second copy (nor for the backup), but for the new text in place.
    {"nearly full disk: written in place", false, true,
     [](const QString& D) {
       PrepareFullDisk(D, false, 5, 10);
       WriteFile(D + "/disk/a.pas", Big(20000).left(20000), 0640);
     },
     "",
     "a.pas -> disk/a.pas; disk/ 0:0 755; disk/a.pas 0:0 640 1 =new; "
     "disk/fill 0:0 644 1 ffffffffffffffffffffffffffffffffffffffff",
     ""},
    // An ordinary user saving a file of someone else's that the group may write.
    {"another's file: owner kept", true, true,
     [](const QString& D) { WriteFile(D + "/a.pas", "a\n", 0664, 0, kNoGroup); }, "",
     "a.pas 0:65534 664 1 =new", ""},
    {"read-only folder: written in place", true, false,
     [](const QString& D) {
       WriteFile(D + "/a.pas", "a\n", 0644);
       ::chmod(QFile::encodeName(D).constData(), 0555);
     },
     "", "a.pas S 644 1 =new", ""},
    // The system clears these bits when an ordinary user writes the file; the save
    // sets them again, on both ways of writing.
    {"set-user-ID kept", true, false, [](const QString& D) { WriteFile(D + "/a.pas", "a\n", 04755); }, "",
     "a.pas S 4755 1 =new", ""},
    {"set-user-ID and set-group-ID kept, written in place", true, false,
     [](const QString& D) {
       WriteFile(D + "/a.pas", "a\n", 06755);
       ::link(QFile::encodeName(D + "/a.pas").constData(), QFile::encodeName(D + "/b.pas").constData());
     },
     "", "a.pas S 6755 2 =new; b.pas S 6755 2 =new", ""},
    // Only the owner may set them again: another user's save says the file lost them.
    {"another's set-user-ID file: the bit goes and the user is told", true, true,
     [](const QString& D) { WriteFile(D + "/a.pas", "a\n", 04775, 0, kNoGroup); }, "", "a.pas 0:65534 775 1 =new",
     "lost its set-user-ID bit"},
    // Nor may a user outside the file's group set its set-group-ID bit, though the
    // file is the user's: the system leaves it off without an error, on both ways
    // of writing (here in place: the copy could not take the group; in a folder
    // that gives new files its group, by a copy).
    {"own set-group-ID file of another group: the bit goes and the user is told", true, true,
     [](const QString& D) { WriteFile(D + "/a.pas", "a\n", 02775, kNobody, 0); }, "", "a.pas 65534:0 775 1 =new",
     "lost its set-group-ID bit"},
    {"the same in a folder that gives new files its group", true, true,
     [](const QString& D) {
       Own(D, 02775, kNobody, 0);
       WriteFile(D + "/a.pas", "a\n", 02775, kNobody, 0);
     },
     "", "a.pas 65534:0 775 1 =new", "lost its set-group-ID bit"},
    // Neither a copy with the owner nor a write in place: the save says whose file it is now.
    {"a running program: the owner changes and the user is told", true, true,
     [](const QString& D) { PrepareRunning(D); }, "", "a.pas S 777 1 =edited",
     "it belonged to root:root and now belongs to nobody:nogroup"},
    // The set-user-ID bit made the program run as its owner: under a new owner it
    // would run as the saver, a program the saver's group may change.
    {"a running set-user-ID program: a new owner without the bit, and the user is told", true, true,
     [](const QString& D) { PrepareRunning(D, 04775, kNoGroup); }, "", "a.pas S 775 1 =edited",
     "it belonged to root:nogroup and now belongs to nobody:nogroup, without its set-user-ID bit"},
    {"a file the user may not write is left alone", true, false,
     [](const QString& D) { WriteFile(D + "/a.pas", "a\n", 0444); }, "", "a.pas S 444 1 =old",
     "Permission denied"},
};

// Opens a.pas in ADir, types X at its start and saves; what the user was told.
QStringList SaveOnce(const QString& ADir, const char* ALimit) {
  TScriptedDialogs* dialogs = nullptr;
  auto w = test::StartWindowWith(std::make_unique<TScriptedDialogs>(), dialogs);
  w->Monitoring()->OnFileChanges = nullptr;
  TMemoFrame* pane = w->GetMemoFrameByTag(2);
  w->LoadFrameFromFile(ADir + "/a.pas", pane, 0, false);
  w->SetMemoFocus(pane);
  pane->QorFMXMemo1->SetCursor(0, 0);
  test::KeyType(pane->QorFMXMemo1, QStringLiteral("X"));
  w->UpdateActions();
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  if (*ALimit) {
    // As the program's start does: the write fails with EFBIG instead of a signal.
    SetUpProcessSignals();
    struct rlimit limit = old;
    limit.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  w->actSaveFileExecute();
  ::setrlimit(RLIMIT_FSIZE, &old);
  const QStringList messages = dialogs->Messages;
  pane->QorFMXMemo1->SetModified(false);
  pane->FMemoChanged = false;
  w.reset();
  return messages;
}

class SaveMetadata : public ::testing::Test {
 protected:
  // Row I's own folder under Base: "<i>/files" is dumped, "<i>/messages" holds
  // what the child was told.
  static QString FilesOf(const QString& ABase, int I) { return QStringLiteral("%1/%2/files").arg(ABase).arg(I); }
};

// The child's part: saves the AsUser rows under the folder it is given.
TEST_F(SaveMetadata, AsOrdinaryUserChild) {
  const QByteArray base = qgetenv("INKWEAVER_SAVE_ROWS");
  if (base.isEmpty()) GTEST_SKIP() << "run by the AsOrdinaryUser test only";
  for (int i = 0; i < static_cast<int>(std::size(kRows)); ++i) {
    if (!kRows[i].AsUser || !QFileInfo::exists(FilesOf(QString::fromLocal8Bit(base), i) + "/a.pas")) continue;
    const QStringList messages = SaveOnce(FilesOf(QString::fromLocal8Bit(base), i), kRows[i].Limit);
    QFile out(QStringLiteral("%1/%2/messages").arg(QString::fromLocal8Bit(base)).arg(i));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(messages.join(QLatin1Char('\n')).toUtf8());
  }
}

TEST_F(SaveMetadata, EveryRowKeepsTheFileAndSaysWhatFailed) {
  if (!qgetenv("INKWEAVER_SAVE_ROWS").isEmpty()) GTEST_SKIP() << "the child runs its own part only";
  const bool root = ::geteuid() == 0;
  QTemporaryDir dir;
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  const QString base = dir.path();
  std::vector<QByteArray> olds(std::size(kRows));
  std::vector<QString> savers(std::size(kRows));
  bool child = false;
  for (int i = 0; i < static_cast<int>(std::size(kRows)); ++i) {
    const TMetaRow& row = kRows[i];
    SCOPED_TRACE(row.Name);
    if (row.NeedsRoot && !root) {
      std::printf("row \"%s\" skipped: setting it up needs root\n", row.Name);
      continue;
    }
    // Run as root, the ordinary user's rows are nobody's; else the user's own.
    const bool asNobody = row.AsUser && root;
    gSaverUid = asNobody ? kNobody : ::geteuid();
    gSaverGid = asNobody ? kNoGroup : ::getegid();
    savers[i] = QStringLiteral("%1:%2").arg(gSaverUid).arg(gSaverGid);
    MakeDir(QStringLiteral("%1/%2").arg(base).arg(i), 0755);
    MakeDir(FilesOf(base, i), 0755);
    row.Prepare(FilesOf(base, i));
    if (!QFileInfo::exists(FilesOf(base, i) + "/a.pas")) continue;
    olds[i] = test::Bytes(FilesOf(base, i) + "/a.pas");
    child = child || asNobody;
  }
  // The ordinary user's rows: this program again, as nobody.
  if (child) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("INKWEAVER_SAVE_ROWS", QFile::encodeName(base).constData(), 1);
      const gid_t groups[] = {kNoGroup};
      if (::setgroups(1, groups) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0) ::_exit(97);
      const char* args[] = {"app_tests", "--gtest_filter=SaveMetadata.AsOrdinaryUserChild", nullptr};
      ::execv("/proc/self/exe", const_cast<char* const*>(args));
      ::_exit(98);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the ordinary user's part failed: " << status;
  }
  for (const pid_t pid : gRunning) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  for (int i = 0; i < static_cast<int>(std::size(kRows)); ++i) {
    const TMetaRow& row = kRows[i];
    SCOPED_TRACE(row.Name);
    if (savers[i].isEmpty() || !QFileInfo::exists(FilesOf(base, i) + "/a.pas")) continue;
    const QString files = FilesOf(base, i);
    QStringList messages;
    if (row.AsUser && root) {
      const QByteArray told = test::Bytes(QStringLiteral("%1/%2/messages").arg(base).arg(i));
      if (!told.isEmpty()) messages = QString::fromUtf8(told).split(QLatin1Char('\n'));
    } else {
      messages = SaveOnce(files, row.Limit);
    }
    ::chmod(QFile::encodeName(files).constData(), 0755);
    EXPECT_EQ(Dump(files, olds[i], "X" + olds[i]).toStdString(),
              QString::fromLatin1(row.Files).replace(" S ", " " + savers[i] + " ").toStdString());
    if (*row.Message) {
      EXPECT_EQ(messages.size(), 1);
      if (messages.isEmpty()) continue;
      EXPECT_TRUE(messages[0].contains(QLatin1String(row.Message))) << messages[0].toStdString();
      if (QLatin1String(row.Files).contains(QLatin1String("=old"))) {
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error: Save file: Cannot write file \"%1/a.pas\": ")
                                               .arg(files)))
            << messages[0].toStdString();
      }
    } else {
      EXPECT_EQ(messages, QStringList()) << row.Name;
    }
    ::umount2(QFile::encodeName(files + "/disk").constData(), MNT_DETACH);
  }
}

}  // namespace
