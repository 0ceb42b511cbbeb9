// Opens structogram files of 5,000 algorithms in a structogram window, offscreen and shown, until
// the window has painted, and reads the same files alone (what the file costs); each in a fresh
// process, so that its peak memory is its own. Two files: the algorithms spread over the canvas
// (few of them in view) and stacked at one place (all of them in view, one seen). Prints the
// times, the peaks, the longest stretch in which the window's thread did not answer, and the
// ratio of opening to reading; beside them nsddump -p, which reads the file and writes the
// Pascal of its first algorithm, as a whole process against the opening's whole process.
//   bench_structogramopen [algorithms]          (default 5000)
//   bench_structogramopen --child read|open FILE RESULT
#include "bench/Processes.h"
#include "bench/World.h"
#include "config/TFKonfiguration.h"
#include "structogram/TFStructogram.h"
#include "structogram/core/TStructogramDocument.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include <sys/resource.h>

namespace {
// The algorithms of a summing loop with an alternative and a while, as a structogram file
// (the window's own layout of its lines).
QByteArray MakeFile(int algorithms, bool spread) {
  QStringList l{"JSG: true", "FontName: DejaVu Sans", "FontSize: 12", "FontColor: 0"};
  for (int i = 0; i < algorithms; ++i) {
    const int x = spread ? (i % 50) * 420 : 100, y = spread ? (i / 50) * 320 : 150;
    l << "- Kind: Algorithm"
      << "  SwitchWithCaseLine: False" << QStringLiteral("  RectPos|0 0 400 286 %1 %2").arg(x).arg(y)
      << QStringLiteral("  Algorithmus Summe%1(n)|0 0 400 30 5 2").arg(i) << "    s = 0|0 30 400 51 5 32"
      << "    for: " << QString::fromUtf8("      wiederhole für i=1 bis n|0 51 400 200 5 53")
      << "      for head|22 72 400 200 22 72"
      << "      if: "
      << "        i mod 2 = 0|22 72 400 114 5 74"
      << "        then list head|22 114 200 114 22 114"
      << "        s = s + i|22 114 200 200 27 116"
      << "      else:"
      << "        else list head|200 114 400 114 200 114"
      << "        s = s - 1|200 114 400 200 205 116"
      << "    while: "
      << "      wiederhole solange s > 100|0 200 400 250 5 202"
      << "      while head|22 221 400 250 22 221"
      << "      s = s div 2|22 221 400 250 27 223"
      << "    Ausgabe: s|0 250 400 286 5 252";
  }
  return "\xEF\xBB\xBF" + (l.join("\r\n") + "\r\n").toUtf8(); // marked, as the window writes UTF-8
}

long PeakKb() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The child: reads or opens the file, writes "seconds peak-kilobytes longest-unanswered-seconds
// ok whole-peak-kilobytes".
int Child(int argc, char **argv, const QString &mode, const QString &file, const QString &result) {
  QApplication app(argc, argv);
  QTemporaryDir world;
  const auto config = bench::OwnConfiguration(world);
  std::unique_ptr<TFStructogram> w;
  if (mode == QLatin1String("open")) {
    w = std::make_unique<TFStructogram>();
    w->resize(1600, 1000);
    w->show();
    QCoreApplication::processEvents();
  }
  const long before = PeakKb();
  // A tick every 5 ms: the longest gap between two is how long the thread did not answer.
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0, longest = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  tick.start(5);
  bool ok = false;
  QTimer::singleShot(0, [&] {
    last = clock.nsecsElapsed();
    if (w) {
      ok = w->Open(file);
      // Until what the window shows is painted.
      w->ScrollBox->viewport()->repaint();
    } else {
      TStructogramDocument doc;
      ok = doc.LoadFromFile(file);
    }
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
    QTimer::singleShot(50, &app, &QCoreApplication::quit);
  });
  app.exec();
  const double seconds = (clock.nsecsElapsed() - 50e6) / 1e9;
  QFile out(result);
  if (!out.open(QIODevice::WriteOnly))
    return 2;
  out.write(QByteArray::number(seconds) + ' ' + QByteArray::number(qlonglong(PeakKb() - before)) + ' ' +
            QByteArray::number(longest / 1e9) + ' ' + (ok ? "ok" : "failed") + ' ' + QByteArray::number(PeakKb()) +
            '\n');
  return 0;
}

struct TFigures {
  double seconds = 0, unanswered = 0;
  long peakKb = 0, wholeKb = 0;
  bool ok = false;
};

// nsddump -p of the file, the best of three whole runs.
TFigures Dump(const QString &tool, const QString &file) {
  TFigures best;
  for (int round = 0; round < 3; ++round) {
    const bench::TRun r = bench::RunProcess(tool, {QStringLiteral("-p"), file});
    if (round == 0 || r.Seconds < best.seconds)
      best = TFigures{r.Seconds, 0, r.PeakKilobytes, r.PeakKilobytes, r.Ok && r.Status == 0};
  }
  return best;
}

TFigures Run(const QString &self, const QString &mode, const QString &file, const QString &result) {
  TFigures best;
  for (int round = 0; round < 3; ++round) {
    bench::RunProcess(self, {QStringLiteral("--child"), mode, file, result});
    QFile in(result);
    if (!in.open(QIODevice::ReadOnly))
      continue;
    const QList<QByteArray> f = in.readAll().trimmed().split(' ');
    if (f.size() < 5)
      continue;
    TFigures r{f[0].toDouble(), f[2].toDouble(), f[1].toLong(), f[4].toLong(), f[3] == "ok"};
    if (round == 0 || r.seconds < best.seconds)
      best = r;
  }
  return best;
}
} // namespace

int main(int argc, char **argv) {
  if (argc == 5 && QByteArray(argv[1]) == "--child")
    return Child(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                 QString::fromLocal8Bit(argv[4]));
  const int algorithms = argc > 1 ? std::max(1, atoi(argv[1])) : 5000;
  std::printf("%s\n", bench::PinToLast(2).c_str());
  QTemporaryDir dir;
  const QString self = QString::fromLocal8Bit(argv[0]), result = dir.filePath(QStringLiteral("result"));
  const QString nsddump = QFileInfo(self).absolutePath() + QStringLiteral("/nsddump");
  for (bool spread : {true, false}) {
    const QString file = dir.filePath(spread ? QStringLiteral("spread.jsg") : QStringLiteral("stacked.jsg"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
      return 2;
    const QByteArray bytes = MakeFile(algorithms, spread);
    f.write(bytes);
    f.close();
    const TFigures read = Run(self, QStringLiteral("read"), file, result);
    const TFigures open = Run(self, QStringLiteral("open"), file, result);
    const TFigures dump = Dump(nsddump, file);
    std::printf("%d algorithms %s (%.1f MB): read %.2f s, %.0f MB; open until painted %.2f s, %.0f MB, "
                "not answering for %.2f s at most; open/read %.2f (time) %.2f (memory)%s\n",
                algorithms, spread ? "spread" : "stacked", bytes.size() / 1e6, read.seconds, read.peakKb / 1024.0,
                open.seconds, open.peakKb / 1024.0, open.unanswered, read.seconds > 0 ? open.seconds / read.seconds : 0,
                read.peakKb > 0 ? double(open.peakKb) / read.peakKb : 0, read.ok && open.ok ? "" : " (a run failed)");
    std::printf(
        "  whole processes: open %.0f MB, nsddump -p %.2f s, %.0f MB; open/nsddump %.2f (time) %.2f (memory)%s\n",
        open.wholeKb / 1024.0, dump.seconds, dump.wholeKb / 1024.0, dump.seconds > 0 ? open.seconds / dump.seconds : 0,
        dump.wholeKb > 0 ? double(open.wholeKb) / dump.wholeKb : 0, dump.ok ? "" : " (nsddump failed)");
  }
  return 0;
}
