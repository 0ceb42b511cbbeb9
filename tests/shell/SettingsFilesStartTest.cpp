// Every file a setting names is read through the bounded reader at the start: a FIFO, a device,
// a folder, a link to nothing or a file far too large for its kind never hangs or ends the
// start; the start goes on and the messages window names the file.
#include "MainWindowSupport.h"
#include "ShellTestSupport.h"
#include "config/TFKonfiguration.h"
#include "config/store/SystemTexts.h"
#include "editor/TFObjectGenerator.h"
#include "platform/Registry.h"
#include "platform/UserNotices.h"
#include "shell/TFJava.h"
#include "shell/TFMessages.h"
#include "tests/config/ConfigSandbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <csignal>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Kind { Fifo, DevZero, Folder, Dangling, Huge };

const char *nameOf(Kind k) {
  switch (k) {
  case Kind::Fifo:
    return "a FIFO";
  case Kind::DevZero:
    return "/dev/zero";
  case Kind::Folder:
    return "a folder";
  case Kind::Dangling:
    return "a link to nothing";
  case Kind::Huge:
    return "a 5 MB file";
  }
  return "";
}

// Makes the hostile thing at path.
void make(Kind kind, const QString &path) {
  const QByteArray native = QFile::encodeName(path);
  QDir().mkpath(QFileInfo(path).path());
  switch (kind) {
  case Kind::Fifo:
    ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
    break;
  case Kind::DevZero:
    ASSERT_EQ(::symlink("/dev/zero", native.constData()), 0);
    break;
  case Kind::Folder:
    ASSERT_TRUE(QDir().mkpath(path));
    break;
  case Kind::Dangling:
    ASSERT_EQ(::symlink(QFile::encodeName(path + ".gone").constData(), native.constData()), 0);
    break;
  case Kind::Huge: {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray line(99, 'x');
    line += '\n';
    for (int i = 0; i < 50 * 1024 + 10; ++i)
      f.write(line);
    break;
  }
  }
}

void writeString(const QString &key, const QString &name, const QString &value) {
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Velmora\\") + key, true));
  reg.WriteString(name, value);
}

// A style in the program's styles folder whose sheet is the named file, or whose sheet is fine
// and names the file in a url().
void writeStyle(const ConfigSandbox &world, const QString &sheetName, const QString &url) {
  ConfigSandbox::Write(world.prog + "styles/Hostile.style",
                       "[Style]\nName=Hostile\nBase=Fusion\nStyleSheet=" + sheetName + "\n[Palette]\nWindow=#D0D0D0\n");
  if (!url.isEmpty())
    ConfigSandbox::Write(world.prog + "styles/hostile.qss",
                         "QToolButton { background-image: url(\"" + url + "\"); }\nQLabel { color: black; }\n");
  writeString("Colors", "GUIStyle", "Hostile");
}

struct Setting {
  const char *what;
  // Names the returned path in the settings; the thing itself is made there afterwards.
  std::function<QString(ConfigSandbox &)> name;
  bool hugeIsFine; // a log may grow as it likes
};

class SettingsFilesStart : public ::testing::TestWithParam<std::tuple<int, Kind>> {
protected:
  static const std::vector<Setting> &settings() {
    static const std::vector<Setting> s = {
        {"the language file",
         [](ConfigSandbox &w) {
           writeString("Options", "Language", w.home + "lang/english.ini");
           return w.home + "lang/english.ini";
         },
         false},
        {"the keyboard file",
         [](ConfigSandbox &w) {
           writeString("Editor", "Keyboardfile", w.home + "keys.txt");
           return w.home + "keys.txt";
         },
         false},
        {"the control structure template",
         [](ConfigSandbox &w) {
           writeString("Templates", "Controlstructures", w.home + "templates/Controlstructures.pas");
           return w.home + "templates/Controlstructures.pas";
         },
         false},
        {"the style's sheet",
         [](ConfigSandbox &w) {
           writeStyle(w, "hostile.qss", QString());
           return w.prog + "styles/hostile.qss";
         },
         false},
        {"a url of the style's sheet",
         [](ConfigSandbox &w) {
           writeStyle(w, "hostile.qss", w.home + "images/button.png");
           return w.home + "images/button.png";
         },
         false},
        {"the exception log",
         [](ConfigSandbox &w) {
           writeString("Logfiles", "LogfileExceptions", w.home + "log/exceptions.txt");
           return w.home + "log/exceptions.txt";
         },
         true},
    };
    return s;
  }

  void TearDown() override {
    ::alarm(0);
    program.Close();
    java = nullptr;
    qApp->setStyleSheet(QString());
    TFKonfiguration::LoadGUIStyle(QStringLiteral("Windows"), QString());
    QApplication::processEvents();
  }

  // The program's order from its entry to the deferred start; the elapsed time.
  qint64 Start(ConfigSandbox &world) {
    QElapsedTimer t;
    t.start();
    program.Start(world.prog);
    java = program.Java;
    return t.elapsed();
  }

  TStartedProgram program;
  TFJava *java = nullptr;
};

TEST_P(SettingsFilesStart, TheStartGoesOnAndTheMessagesWindowNamesTheFile) {
  const Setting &setting = settings().at(size_t(std::get<0>(GetParam())));
  const Kind kind = std::get<1>(GetParam());
  if (kind == Kind::Huge && setting.hugeIsFine)
    GTEST_SKIP() << "a large log is no fault";
  SCOPED_TRACE(std::string(setting.what) + " is " + nameOf(kind));
  UserNotices::Reset();
  qint64 clean = 0;
  {
    ConfigSandbox world;
    clean = Start(world);
    TearDown();
  }
  UserNotices::Reset();
  ConfigSandbox world;
  const QString path = setting.name(world);
  make(kind, path);
  // A start that hangs in an open() would never come back: the alarm ends it as a failure.
  ::alarm(60);
  const qint64 elapsed = Start(world);
  ::alarm(0);
  EXPECT_LT(elapsed, 2000 + 2 * clean) << elapsed << " ms, a start without the file " << clean << " ms";
  ASSERT_TRUE(FMessages);
  const QString shown = FMessages->StatusBar->text();
  EXPECT_TRUE(shown.contains(path)) << shown.toStdString();
  EXPECT_EQ(FMessages->Status(), 2);
  EXPECT_TRUE(java->isVisible());
}

// A user hive of many keys costs the start what reading its file costs: 100,000 keys within a
// second over a start without them, and ten times the keys at most twelve times the time.
TEST_F(SettingsFilesStart, AHiveOfManyKeysCostsTheStartWhatItsFileCosts) {
#ifdef VEL_SANITIZE
  GTEST_SKIP() << "the sanitizers slow every step several times over: the time would measure them, not the "
                  "hive";
#endif
  const auto startWith = [this](int keys) {
    qint64 best = std::numeric_limits<qint64>::max();
    for (int round = 0; round < 3; ++round) {
      ConfigSandbox world;
      if (keys > 0) {
        QByteArray hive = "velmora-hive 1\n";
        for (int i = 0; i < keys; ++i) {
          const QByteArray n = QByteArray::number(i);
          hive += (i % 2 ? "[Software\\Velmora\\Projects\\P" + n
                         : "[Software\\Velmora\\Recent\\R" + QByteArray::number(i % 89) + "\\F" + n) +
                  "]\nstr Path=/home/user/p" + n + ".pas\ndword Line=" + n + "\n";
        }
        QFile f(Registry::HivePath(RootKey::HKEY_CURRENT_USER));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(hive);
      }
      // the process's own processor time: the machine's other work does not count
      const auto cpu = [] {
        timespec ts{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
      };
      const qint64 started = cpu();
      Start(world);
      best = qMin(best, cpu() - started);
      TearDown();
    }
    return best;
  };
  const qint64 none = startWith(0), small = startWith(10000), large = startWith(100000);
  EXPECT_LT(large - none, 1000) << large << " ms against " << none << " ms without the keys";
  EXPECT_LE(large, 12 * small) << large << " ms against " << small << " ms";
}

INSTANTIATE_TEST_SUITE_P(EverySettingThatNamesAFile, SettingsFilesStart,
                         ::testing::Combine(::testing::Range(0, 6),
                                            ::testing::Values(Kind::Fifo, Kind::DevZero, Kind::Folder, Kind::Dangling,
                                                              Kind::Huge)));

} // namespace
