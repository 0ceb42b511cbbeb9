// The start with one, 36 and 60 Pascal files, to idle, as a user meets it: Velmora and Geany each
// started as a whole process (through the launcher, as a shell starts it) with the files on its
// command line, on a display of this bench with a window manager, each with folders of its own
// that a first, untimed start filled (a start as users have it every day). Each is timed from
// the start of its process until its window names the last file and the process is idle (a
// second of less than 20 ms processor time); its processor time and memory then (resident, and
// proportional: shared pages divided among the processes that map them) are printed beside. The runs alternate; the
// medians, their ratios and the machine's load are printed. Then ours is checked in this process, opening the files as
// the program does: a tab per file in order, the last file in front, and every file's whole text in its document; with
// how often the settings hive was written during that start.
//   bench_start [fpc source folder] [--rounds N (5)] [--limit SECONDS (60)]
#include "bench/Best.h"
#include "bench/Program.h"
#include "bench/Processes.h"
#include "platform/Registry.h"
#include "shell/TFJava.h"
#include "shell/TTabBar.h"
#include "document/TFFormular.h"
#include "document/TTextDocument.h"
#include "util/SourceFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QThread>
#include <QStandardPaths>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

void Settle() {
  for (int i = 0; i < 3; ++i)
    QApplication::processEvents();
}

int hiveSaves = 0;

// One world for every run: registry, config and cache folders of its own, its first start made
// before the timed runs (a start as users have it every day). The session stays until the next
// run's preparation closes it, so the shutdown is not timed.
std::unique_ptr<QTemporaryDir> worldDir;

std::unique_ptr<bench::TProgram> session;

void Ours(const QStringList &files) {
  session = std::make_unique<bench::TProgram>();
  if (!worldDir)
    worldDir = std::make_unique<QTemporaryDir>();
  const int before = Registry::HiveSaves();
  TFJava *java = session->Start(files, worldDir->path());
  java->show();
  java->OpenFiles();
  Settle();
  hiveSaves = Registry::HiveSaves() - before;
}

// What either start left behind, against the files; an empty answer when all is there.
QString Check(const QStringList &files) {
  if (session && session->Java) {
    TFJava *java = session->Java.get();
    if (java->myTabBar->count() != files.size())
      return QStringLiteral("ours: %1 tabs for %2 files").arg(java->myTabBar->count()).arg(files.size());
    if (java->getSelectedTabForm() != java->getTabForm(files.size() - 1))
      return QStringLiteral("ours: the last file is not in front");
    for (int i = 0; i < files.size(); ++i) {
      TFFormular *f = java->getTabForm(i);
      if (!f || QFileInfo(f->Pathname).canonicalFilePath() != QFileInfo(files[i]).canonicalFilePath())
        return QStringLiteral("ours: tab %1 is not %2").arg(i).arg(files[i]);
      if (bench::Words(f->TextDocument() ? f->TextDocument()->Text() : QString()) !=
          bench::Words(SourceFile::LoadFile(files[i]).Text))
        return QStringLiteral("ours: the text of %1 differs").arg(files[i]);
    }
  }
  return QString();
}

void Teardown() { session.reset(); }

// One whole process started to idle on the display: the seconds until its window names the
// last file and it is idle, its processor time and memory then.
struct TStart {
  double Idle = -1, Cpu = 0, Rss = 0, Peak = 0, Pss = -1;
};

TStart StartToIdle(const QString &program, const QStringList &arguments, const QStringList &environment,
                   const QString &display, const QString &lastFile, double limit, double linger = 0) {
  const double start = bench::NowSeconds();
  // On the display, whatever platform this bench itself runs on.
  bench::TLaunched p(program, arguments, {},
                     environment +
                         QStringList{QStringLiteral("DISPLAY=") + display, QStringLiteral("QT_QPA_PLATFORM=xcb")});
  TStart result;
  if (p.Pid() <= 0)
    return result;
  const QString name = QRegularExpression::escape(QFileInfo(lastFile).fileName());
  double lastLook = 0;
  const bench::TWatch w = bench::Watch(p.Pid(), start, limit, [&] {
    if (bench::NowSeconds() - lastLook < 0.05)
      return false;
    lastLook = bench::NowSeconds();
    return !bench::RunOn(display, QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"),
                          QString::number(p.Pid()), QStringLiteral("--name"), name})
                .trimmed()
                .isEmpty();
  });
  if (w.Visible >= 0 && w.Idle >= 0)
    result = {std::max(w.Visible, w.Idle), w.Cpu, w.Rss, w.Peak, w.Pss};
  if (linger > 0)
    QThread::msleep(ulong(linger * 1000));
  p.Finish(true);
  return result;
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  bench::TOptions options;
  const QStringList units = bench::StartUnits(argc, argv, 60, "bench_start", options);
  if (units.isEmpty())
    return 1;
  const int rounds = options.Rounds;
  const double limit = options.Limit;
  // The first start of a new account (an empty registry folder), untimed: the defaults are
  // written then, and how often the hive reached the disk for them is reported.
  Ours(units.mid(0, 1));
  std::printf("first start in an empty registry folder: the settings hive was written %d times\n", hiveSaves);
  session.reset();
  bench::TDisplay display;
  const bool geany = !QStandardPaths::findExecutable(QStringLiteral("geany")).isEmpty() &&
                     !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
  if (!geany || !display.Start()) {
    std::fprintf(stderr, "bench_start: Geany, xdotool, Xvfb or openbox missing (bench/start/peers)\n");
    return 1;
  }
  // The folders of each side, filled by a first start that is not timed; ours writes its
  // settings a few seconds after it started.
  QTemporaryDir oursHome, geanyHome;
  QDir().mkpath(oursHome.filePath(QStringLiteral("VELMORA_REGISTRY_DIR")));
  const QStringList oursEnv{QStringLiteral("HOME=") + oursHome.path(),
                            QStringLiteral("VELMORA_REGISTRY_DIR=") +
                                oursHome.filePath(QStringLiteral("VELMORA_REGISTRY_DIR")),
                            QStringLiteral("XDG_CONFIG_HOME=") + oursHome.filePath(QStringLiteral("config")),
                            QStringLiteral("XDG_CACHE_HOME=") + oursHome.filePath(QStringLiteral("cache"))};
  const QStringList geanyEnv{QStringLiteral("HOME=") + geanyHome.path()};
  const QString velmora = QCoreApplication::applicationDirPath() + QStringLiteral("/Velmora");
  const QStringList geanyOptions{QStringLiteral("-i"), QStringLiteral("-p"), QStringLiteral("-s"), QStringLiteral("-c"),
                                 geanyHome.filePath(QStringLiteral("geany"))};
  StartToIdle(velmora, units.mid(0, 1), oursEnv, display.Name, units[0], limit, 4);
  StartToIdle(QStringLiteral("geany"), geanyOptions + units.mid(0, 1), geanyEnv, display.Name, units[0], limit, 1);
  for (const int n : {1, 36, 60}) {
    const QStringList files = units.mid(0, n);
    std::vector<double> idle[2], cpu[2], rss[2], pss[2];
    bool capped = false;
    for (int r = 0; r < rounds; ++r)
      for (int side = 0; side < 2; ++side) {
        const TStart s = side == 0 ? StartToIdle(velmora, files, oursEnv, display.Name, files.last(), limit)
                                   : StartToIdle(QStringLiteral("geany"), geanyOptions + files, geanyEnv, display.Name,
                                                 files.last(), limit);
        capped = capped || s.Idle < 0;
        idle[side].push_back(s.Idle < 0 ? limit : s.Idle);
        cpu[side].push_back(s.Cpu);
        rss[side].push_back(s.Rss);
        pss[side].push_back(s.Pss);
      }
    const QByteArray row = (n == 1 ? QStringLiteral("start with one Pascal file, to idle")
                                   : QStringLiteral("start with %1 Pascal files, to idle").arg(n))
                               .toUtf8();
    bench::RatioLine(row.constData(), "Geany", {bench::Median(idle[0]), bench::Median(idle[1])});
    bench::RatioLine("  processor time until idle", "Geany", {bench::Median(cpu[0]), bench::Median(cpu[1])});
    bench::RatioLine("  memory when idle (resident)", "Geany", {bench::Median(rss[0]), bench::Median(rss[1])}, "MB");
    // Shared library pages divided among the processes that map them: what the process adds.
    bench::RatioLine("  memory when idle (proportional)", "Geany", {bench::Median(pss[0]), bench::Median(pss[1])},
                     "MB");
    if (capped)
      std::printf("  (a run reached the limit of %.0f s without its window naming the last file and idle)\n", limit);
    // Ours once more in this process, untimed, and what it shows checked.
    Teardown();
    Ours(files);
    if (const QString fault = Check(files); !fault.isEmpty()) {
      std::fprintf(stderr, "bench_start: %s\n", qPrintable(fault));
      return 1;
    }
    std::printf("  the settings hive was written %d times during our start\n", hiveSaves);
  }
  Teardown();
  worldDir.reset();
  return 0;
}
