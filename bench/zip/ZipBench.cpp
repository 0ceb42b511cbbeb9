// Lists, tests and extracts a large archive (a zip of the Free Pascal sources) with the archive
// component and with Info-ZIP unzip (-l, -t, -qq -o), and adds the tree to a new archive against
// zip -r; prints seconds of each and the ratios (ours / theirs, below 1 is faster). Then lists a
// jar of about 2,000 entries with zipdump -l against unzip -l, both as whole processes as a user
// starts them, alternating, and checks that both list the same names and sizes. Last, the peak
// memory and time of zipdump -l and unzip -l, and of zipdump -x and unzip -qq -d, on a large
// archive (the JDK's src.zip, else the zip of the sources), whole processes in turn: a listing
// reads the central directory only, an extraction streams each entry through a buffer.
//   bench_zip [source folder] [--jar JAR] [--large ARCHIVE]
//     (defaults /usr/share/fpcsrc/3.2.2, /usr/share/java/guava.jar, /usr/lib/jvm/*/lib/src.zip;
//      without the jar, 2,000 files of the sources are zipped)
#include "bench/Best.h"
#include "bench/Processes.h"
#include "zip/TArZip.h"
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>

namespace {
constexpr int kRounds = 5; // the best of five, with warm file caches

// Best time of the runs; prepare runs untimed before each.
double BestOf(const std::function<void()> &run, const std::function<void()> &prepare = {}) {
  double best = 1e30;
  for (int i = 0; i < kRounds; ++i) {
    if (prepare)
      prepare();
    QElapsedTimer t;
    t.start();
    run();
    best = std::min(best, t.nsecsElapsed() / 1e9);
  }
  return best;
}

bool Run(const QString &program, const QStringList &args, const QString &folder = {}) {
  QProcess p;
  p.setStandardOutputFile(QProcess::nullDevice());
  if (!folder.isEmpty())
    p.setWorkingDirectory(folder);
  p.start(program, args);
  if (!p.waitForStarted() || !p.waitForFinished(-1) || p.exitCode() != 0) {
    std::fprintf(stderr, "%s failed\n", qPrintable(program));
    return false;
  }
  return true;
}

// A number right-aligned in a field, as a listing prints it.
void Digits(QByteArray &out, quint32 value, int width, char fill) {
  char buffer[16];
  int n = 0;
  do {
    buffer[n++] = char('0' + value % 10);
    value /= 10;
  } while (value);
  for (int i = n; i < width; ++i)
    out += fill;
  while (n)
    out += buffer[--n];
}

void Report(const char *what, double ours, double theirs, const char *peer) {
  std::printf("%-34s component in this process %8.3f s   %-14s %8.3f s   ratio %.2f   %s\n", what, ours, peer, theirs,
              ours / theirs, bench::Load().c_str());
}

// The names and sizes of a listing: zipdump's "name TAB size ..." lines, or unzip -l's table
// ("size  date time   name" between its dashed lines).
QList<QPair<QByteArray, QByteArray>> Listed(const QByteArray &out, bool unzip) {
  QList<QPair<QByteArray, QByteArray>> entries;
  int dashes = 0;
  for (const QByteArray &line : out.split('\n')) {
    if (unzip) {
      if (line.startsWith("---------")) {
        ++dashes;
        continue;
      }
      if (dashes != 1)
        continue;
      const QByteArray t = line.trimmed();
      const qsizetype sizeEnd = t.indexOf(' ');
      // size, date, time, then three blanks and the name
      const qsizetype name = t.indexOf("   ", sizeEnd + 1);
      if (sizeEnd > 0 && name > 0)
        entries.append({line.mid(line.indexOf(t) + name + 3), t.left(sizeEnd)});
    } else if (const QList<QByteArray> f = line.split('\t'); f.size() == 4) {
      entries.append({f[0], f[1]});
    }
  }
  return entries;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString jar = QStringLiteral("/usr/share/java/guava.jar");
  if (const qsizetype j = args.indexOf(QStringLiteral("--jar")); j >= 0 && j + 1 < args.size()) {
    jar = args[j + 1];
    args.remove(j, 2);
  }
  QString large;
  if (const qsizetype j = args.indexOf(QStringLiteral("--large")); j >= 0 && j + 1 < args.size()) {
    large = args[j + 1];
    args.remove(j, 2);
  }
  const QString source = !args.isEmpty() ? args[0] : QStringLiteral("/usr/share/fpcsrc/3.2.2");
  const QFileInfo sourceInfo(source);
  if (!sourceInfo.isDir()) {
    std::fprintf(stderr, "no source folder %s\n", qPrintable(source));
    return 1;
  }
  QTemporaryDir work;
  const QString parent = sourceInfo.absolutePath(), base = sourceInfo.fileName();
  const QString archive = work.filePath(QStringLiteral("sources.zip"));
  if (!Run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), archive, base}, parent))
    return 1;
  {
    TArZip zip;
    zip.Open(archive, true);
    std::printf("archive: %d entries, %.1f MB, %.1f MB unpacked\n", zip.Entries().Count(),
                QFileInfo(archive).size() / 1e6, [&] {
                  qint64 n = 0;
                  for (int i = 0; i < zip.Entries().Count(); ++i)
                    n += zip.Entries()[i]->SizeUncompressed();
                  return n / 1e6;
                }());
  }

  // The listing of unzip -l: size, date and time, name.
  const double listOurs = BestOf([&] {
    TArZip zip;
    zip.Open(archive, true);
    QByteArray out;
    for (int i = 0; i < zip.Entries().Count(); ++i) {
      const TArZipEntriesEntry *e = zip.Entries()[i];
      const quint32 dos = e->FCentralDirectoryFile.LastModFileTimeDate;
      Digits(out, e->SizeUncompressed(), 9, ' ');
      out += "  ";
      Digits(out, (dos >> 21) & 15, 2, '0');
      out += '-';
      Digits(out, (dos >> 16) & 31, 2, '0');
      out += '-';
      Digits(out, (dos >> 25) + 1980, 4, '0');
      out += ' ';
      Digits(out, (dos >> 11) & 31, 2, '0');
      out += ':';
      Digits(out, (dos >> 5) & 63, 2, '0');
      out.append("   ").append(e->FCentralDirectoryFile.FileName).append('\n');
    }
    TCRC32Stream().write(out);
  });
  const double listTheirs = BestOf([&] { Run(QStringLiteral("unzip"), {QStringLiteral("-l"), archive}); });
  Report("list (unzip -l)", listOurs, listTheirs, "unzip");

  const double testOurs = BestOf([&] {
    TArZip zip;
    zip.Open(archive, true);
    for (int i = 0; i < zip.Entries().Count(); ++i)
      if (!zip.Entries()[i]->Test())
        std::fprintf(stderr, "entry %d fails\n", i);
  });
  const double testTheirs = BestOf([&] { Run(QStringLiteral("unzip"), {QStringLiteral("-tqq"), archive}); });
  Report("test (unzip -t)", testOurs, testTheirs, "unzip");

  const QString target = work.filePath(QStringLiteral("out"));
  const auto fresh = [&] {
    QDir(target).removeRecursively();
    QDir().mkpath(target);
  };
  const double extractOurs = BestOf(
      [&] {
        TArZip zip;
        zip.Open(archive, true);
        zip.setOverwriteAction(oaOverwriteAll);
        zip.ExtractAll(target);
      },
      fresh);
  const double extractTheirs = BestOf(
      [&] {
        Run(QStringLiteral("unzip"),
            {QStringLiteral("-qq"), QStringLiteral("-o"), archive, QStringLiteral("-d"), target});
      },
      fresh);
  Report("extract (unzip -qq -o)", extractOurs, extractTheirs, "unzip");

  // Extraction over an existing tree (every file replaced), alternating with
  // unzip -o into a tree of its own; both trees must then hold the same files.
  const QString peerTarget = work.filePath(QStringLiteral("peer"));
  QDir().mkpath(peerTarget);
  Run(QStringLiteral("unzip"),
      {QStringLiteral("-qq"), QStringLiteral("-o"), archive, QStringLiteral("-d"), peerTarget});
  fresh();
  {
    TArZip zip;
    zip.Open(archive, true);
    zip.setOverwriteAction(oaOverwriteAll);
    zip.ExtractAll(target);
  }
  const bench::TPair over = bench::Alternate(
      [&] {
        TArZip zip;
        zip.Open(archive, true);
        zip.setOverwriteAction(oaOverwriteAll);
        zip.ExtractAll(target);
      },
      [&] {
        Run(QStringLiteral("unzip"),
            {QStringLiteral("-qq"), QStringLiteral("-o"), archive, QStringLiteral("-d"), peerTarget});
      },
      5);
  bench::RatioLine("extract over an existing tree", "unzip -o", over, "s", "component in this process");
  {
    QProcess cmp;
    cmp.start(QStringLiteral("diff"), {QStringLiteral("-r"), QStringLiteral("-q"), target, peerTarget});
    cmp.waitForFinished(-1);
    if (cmp.exitCode() != 0)
      std::printf("  TREES DIFFER:\n%s", cmp.readAllStandardOutput().left(2000).constData());
  }

  const QString added = work.filePath(QStringLiteral("added.zip"));
  const auto noArchive = [&] { QFile::remove(added); };
  const double addOurs = BestOf(
      [&] {
        TArZip::CreateZip(added);
        TArZip zip;
        zip.Open(added, false);
        zip.setCompressionType(ctNormal); // zip's default level
        zip.AddFolder(source, parent, true, QStringLiteral("*.*"));
      },
      noArchive);
  const double addTheirs = BestOf(
      [&] {
        Run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), added, base}, parent);
      },
      noArchive);
  Report("add a tree (zip -r)", addOurs, addTheirs, "zip");

  // The listing of a jar as a user starts it: zipdump -l and unzip -l, each a fresh process.
  if (!QFileInfo(jar).isFile()) {
    jar = work.filePath(QStringLiteral("listed.zip"));
    QStringList files;
    for (QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories); it.hasNext() && files.size() < 2000;)
      files << QDir(parent).relativeFilePath(it.next());
    QStringList zipArgs{QStringLiteral("-q"), jar};
    if (!Run(QStringLiteral("zip"), zipArgs + files, parent))
      return 1;
  }
  const QString zipdump = QCoreApplication::applicationDirPath() + QStringLiteral("/zipdump");
  const QList<QPair<QByteArray, QByteArray>> ours =
      Listed(bench::OutputOf(zipdump, {QStringLiteral("-l"), jar}), false);
  const QList<QPair<QByteArray, QByteArray>> theirs =
      Listed(bench::OutputOf(QStringLiteral("unzip"), {QStringLiteral("-l"), jar}), true);
  std::printf("%s, %s\n", qPrintable(QFileInfo(jar).fileName()), bench::PinToLast(1).c_str());
  const std::vector<double> medians = bench::AlternateRuns(
      {{zipdump, {QStringLiteral("-l"), jar}}, {QStringLiteral("unzip"), {QStringLiteral("-l"), jar}}}, 15);
  const QByteArray row = QStringLiteral("zipdump -l, %1 entries (processes)").arg(ours.size()).toUtf8();
  bench::RatioLine(row.constData(), "unzip -l", {medians[0], medians[1]}, "s", "zipdump process");

  // Peak memory of the listing of a large archive, in turn with unzip -l.
  if (large.isEmpty()) {
    for (const QString &jdk :
         QDir(QStringLiteral("/usr/lib/jvm")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
      if (QFileInfo(QStringLiteral("/usr/lib/jvm/%1/lib/src.zip").arg(jdk)).isFile() && large.isEmpty())
        large = QStringLiteral("/usr/lib/jvm/%1/lib/src.zip").arg(jdk);
    if (large.isEmpty())
      large = archive;
  }
  {
    // Through time(1): a child of this process would count this process's own pages as its peak.
    const auto measured = [](const QString &program, const QStringList &args, double &kb, double &seconds) {
      QProcess p;
      p.setStandardOutputFile(QProcess::nullDevice());
      p.start(QStringLiteral("/usr/bin/time"),
              QStringList{QStringLiteral("-f"), QStringLiteral("%M %e"), program} + args);
      p.waitForFinished(-1);
      const QList<QByteArray> lines = p.readAllStandardError().trimmed().split('\n');
      const QList<QByteArray> f = lines.last().split(' ');
      kb = f.size() == 2 ? f[0].toDouble() : 0;
      seconds = f.size() == 2 ? f[1].toDouble() : 0;
    };
    const auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    // The listing, and the extraction into a new folder each time (each entry streams through
    // a buffer: the archive's size is no part of the peak).
    const QString into = work.filePath(QStringLiteral("large-out"));
    const struct {
      const char *what, *peer;
      QStringList ours, theirs;
      int rounds;
    } runs[] = {{"-l", "unzip -l", {QStringLiteral("-l"), large}, {QStringLiteral("-l"), large}, 9},
                {"-x",
                 "unzip -qq -d",
                 {QStringLiteral("-x"), large, into},
                 {QStringLiteral("-qq"), large, QStringLiteral("-d"), into},
                 3}};
    for (const auto &run : runs) {
      std::vector<double> kb[2], seconds[2];
      for (int r = 0; r < run.rounds; ++r) {
        int k = 0;
        for (const QString &program : {zipdump, QStringLiteral("unzip")}) {
          QDir(into).removeRecursively();
          double peak = 0, time = 0;
          measured(program, k == 0 ? run.ours : run.theirs, peak, time);
          kb[k].push_back(peak);
          seconds[k++].push_back(time);
        }
      }
      QDir(into).removeRecursively();
      const QByteArray what = QStringLiteral("%1 (%2 MB) zipdump %3, peak memory")
                                  .arg(QFileInfo(large).fileName())
                                  .arg(QFileInfo(large).size() / 1e6, 0, 'f', 1)
                                  .arg(QLatin1String(run.what))
                                  .toUtf8();
      const QByteArray side =
          (QStringLiteral("zipdump ") + QLatin1String(run.what) + QStringLiteral(" process")).toUtf8();
      bench::RatioLine(what.constData(), run.peer, {median(kb[0]) / 1024, median(kb[1]) / 1024}, "MB",
                       side.constData());
      // time(1) counts in hundredths: a listing's time is taken by the clock of the runs in turn.
      std::vector<double> times = {median(seconds[0]), median(seconds[1])};
      if (std::string_view(run.what) == "-l")
        times = bench::AlternateRuns({{zipdump, run.ours}, {QStringLiteral("unzip"), run.theirs}}, run.rounds);
      bench::RatioLine(QByteArray(what).replace("peak memory", "time").constData(), run.peer, {times[0], times[1]}, "s",
                       side.constData());
    }
  }
  if (ours != theirs || ours.isEmpty()) {
    std::printf("  LISTINGS DIFFER: %lld entries against unzip's %lld\n", static_cast<long long>(ours.size()),
                static_cast<long long>(theirs.size()));
    return 1;
  }
  return 0;
}
