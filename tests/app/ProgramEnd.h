// The program's end, tested in a process of its own: a parent test runs a
// child test of this program over a folder named in the environment and waits
// for the child to end by itself, through the usual exit (the application
// object, which waits for the global thread pool and a little for the threads
// nothing joins, then the static objects). The child writes the steps it
// reached to a file in that folder, so that a child that ends early is told
// from one that ends well.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace iw::test {

// The folder a child test works in; empty in any other process.
inline QString ChildFolder() {
  return qEnvironmentVariable("INKWEAVER_CHILD_FOLDER");
}

inline QString ChildStepsFile(const QString& AFolder) {
  return AFolder + QStringLiteral("/child steps");
}

struct TChildEnd {
  bool Ended = false;  // by itself, before the deadline
  int Status = 0;      // as waitpid gives it
  std::string Steps;   // the steps the child reached, a line each
  bool ExitedWell() const { return Ended && WIFEXITED(Status) && WEXITSTATUS(Status) == 0; }
};

// Runs test AChild (its full name) of this program in a process of its own
// over AFolder, and waits for it to end, at most ADeadline (generous: the child
// only has to start, open a window and close it); one still running then is
// killed.
inline TChildEnd RunChildTest(const char* AChild, const QString& AFolder,
                              std::chrono::seconds ADeadline = std::chrono::seconds(90)) {
  // Everything the child needs is made before the fork: after it, only exec.
  const QByteArray filter = QByteArray("--gtest_filter=") + AChild;
  const QByteArray folder = "INKWEAVER_CHILD_FOLDER=" + QFile::encodeName(AFolder);
  std::vector<char*> environment;
  for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
  environment.push_back(const_cast<char*>(folder.constData()));
  environment.push_back(nullptr);
  const char* arguments[] = {"app_tests", filter.constData(), nullptr};
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(null, STDOUT_FILENO);
    ::execve("/proc/self/exe", const_cast<char* const*>(arguments), environment.data());
    ::_exit(98);
  }
  ::close(null);
  TChildEnd end;
  if (pid < 0) return end;
  // Its end is waited for on a thread of its own, so that the deadline can end
  // the wait.
  std::future<int> status = std::async(std::launch::async, [pid] {
    int result = 0;
    while (::waitpid(pid, &result, 0) < 0 && errno == EINTR) {
    }
    return result;
  });
  end.Ended = status.wait_for(ADeadline) == std::future_status::ready;
  if (!end.Ended) ::kill(pid, SIGKILL);
  end.Status = status.get();
  QFile steps(ChildStepsFile(AFolder));
  if (steps.open(QIODevice::ReadOnly)) end.Steps = steps.readAll().toStdString();
  return end;
}

// A child's record of the steps it reached, each written at once.
class TChildSteps {
 public:
  TChildSteps() : FFile(ChildStepsFile(ChildFolder())) {
    FFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  }
  void Reached(const char* AStep) { FFile.write(QByteArray(AStep) + '\n'); }

 private:
  QFile FFile;
};

}  // namespace iw::test
