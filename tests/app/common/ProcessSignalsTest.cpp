// The program's signal setup: a write past the file-size limit is an error the
// save can report, not a signal that ends the program. Each row runs in a child
// process, since the limit and the signal's handling belong to the whole process.
#include "app/common/ProcessSignals.h"
#include "platform/FileReplace.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace iw;

namespace {

// What the child says by its exit code.
enum TChildExit { ceErrorAndUnchanged = 0, ceWritten = 1, ceOtherError = 2, ceFileChanged = 3, ceSetup = 4 };

std::string ReadAll(const std::string& AName) {
  QFile file(QFile::decodeName(AName.c_str()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// In the child: the signal as a new process gets it, the program's setup, a limit
// of 4 KiB and a 16 KiB text written over AName.
[[noreturn]] void SaveOverTheLimit(const std::string& AName, const std::string& AOld, const std::string& ANew) {
  std::signal(SIGXFSZ, SIG_DFL);
  SetUpProcessSignals();
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(ceSetup);
  limit.rlim_cur = 4096;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(ceSetup);
  int code = ceWritten;
  try {
    ReplaceFileBytes(AName, ANew);
  } catch (const std::exception& e) {
    code = std::string(e.what()).find(std::strerror(EFBIG)) != std::string::npos ? ceErrorAndUnchanged : ceOtherError;
  }
  if (code == ceErrorAndUnchanged && ReadAll(AName) != AOld) code = ceFileChanged;
  ::_exit(code);
}

TEST(ProcessSignals, WritePastTheFileSizeLimitFailsAndKeepsTheFile) {
  struct TRow {
    const char* Name;
    bool HardLink;  // a second link: written in place, with a backup
  };
  const TRow rows[] = {{"replaced by rename", false}, {"written in place", true}};
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string old(3000, 'o');
  const std::string text(16 * 1024, 'n');
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    const std::string name = QFile::encodeName(dir.filePath(QString::fromLatin1(row.Name))).toStdString();
    {
      QFile file(QFile::decodeName(name.c_str()));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(old.data(), static_cast<qint64>(old.size()));
    }
    if (row.HardLink) {
      ASSERT_EQ(::link(name.c_str(), (name + ".link").c_str()), 0);
    }

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0) << std::strerror(errno);
    if (pid == 0) SaveOverTheLimit(name, old, text);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_FALSE(WIFSIGNALED(status)) << "the child was ended by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), ceErrorAndUnchanged);
    EXPECT_EQ(ReadAll(name), old);
    if (row.HardLink) {
      EXPECT_EQ(ReadAll(name + ".link"), old);
    }
  }
}

}  // namespace
