// Saving the settings file on the UI thread while another instance holds its lock:
// the event loop runs through the wait, and a program that quits meanwhile ends it.
#include "app/settings/LiveLockWait.h"

#include "app/settings/AppSettings.h"
#include "app/settings/SettingsFile.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace iw;

// Timers keep firing while the save waits (here they end the wait: the other
// instance lets go, or the program quits); the window is told when the wait begins
// and when it ends. A quit ends the wait at once, and nothing is written.
TEST(LiveLockWait, TheEventLoopRunsThroughTheWait) {
  struct TRow {
    const char* Name;
    bool Quit;
  };
  for (const TRow& row : {TRow{"the other instance lets go", false}, TRow{"the program quits", true}}) {
    SCOPED_TRACE(row.Name);
    QTemporaryDir dir;
    const std::string name = QFile::encodeName(dir.filePath(QStringLiteral("settings.ini"))).toStdString();
    WriteFileBytes(name, "[Theme]\nIndex=1\n");
    // What another instance's save holds: the folder.
    int held = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::vector<bool> told;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (++ticks != 3) return;
      if (row.Quit) {
        QCoreApplication::exit(0);
      } else {
        ::close(held);
        held = -1;
      }
    });
    std::string error = "not run";
    QTimer::singleShot(0, [&] {
      timer.start(1);
      TSettingsFile file(QFile::decodeName(QByteArray::fromStdString(name)));
      TAppSettings settings;
      settings.FLeft = 77;
      error.clear();
      {
        TLiveLockWait wait([&](bool AWaiting) { told.push_back(AWaiting); });
        try {
          SaveAppSettings(file, settings, wait.Waiter());
        } catch (const EFileError& e) {
          error = e.what();
        }
      }
      timer.stop();
      QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    if (held >= 0) ::close(held);
    EXPECT_GE(ticks, 3) << "the event loop stood still while the save waited";
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    const std::string saved = ReadFileBytes(name);
    if (row.Quit) {
      EXPECT_NE(error.find("the wait for it was ended"), std::string::npos) << error;
      EXPECT_EQ(saved, "[Theme]\nIndex=1\n");
    } else {
      EXPECT_EQ(error, "");
      EXPECT_NE(saved.find("Left=77"), std::string::npos) << saved;
    }
  }
}
