// Searches the Free Pascal sources as search in folders does (mask "*.*", sub-folders, every
// file read with the editor's encoding detection) and with GNU grep and ripgrep over the same
// files; checks that the hit counts agree and prints the times and their ratios.
//   bench_search [folder]   (default /usr/share/fpcsrc)
// Plain searches count lines with a hit (grep -c), expressions count matches (grep -o).
#include "bench/Best.h"
#include "editor/core/TFolderSearch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

namespace {
using bench::Best;

struct Case {
  const char *name, *pattern;
  bool regEx, caseSensitive;
};

qint64 Ours(const QString &folder, const Case &c, int threads) {
  TFolderSearch s(TSearchPattern(QString::fromUtf8(c.pattern), c.regEx, c.caseSensitive), TGrepParams());
  s.Threads = threads;
  qint64 hits = 0;
  s.OnFile = [&](const TGrepFileResult &r) { hits += r.Hits.size(); };
  s.Run(folder, QStringLiteral("*.*"), true);
  return hits;
}

// The sum of the counts that a peer prints as "path:count" (or the number of lines with -o).
qint64 Peer(const QString &program, const QStringList &arguments, const QString &folder, bool countLines) {
  QProcess p;
  p.setWorkingDirectory(folder);
  p.start(program, arguments);
  if (!p.waitForStarted(-1))
    return -1;
  p.waitForFinished(-1);
  const QByteArray out = p.readAllStandardOutput();
  if (countLines)
    return out.count('\n');
  qint64 sum = 0;
  for (const QByteArray &line : out.split('\n'))
    if (const qsizetype colon = line.lastIndexOf(':'); colon >= 0)
      sum += line.mid(colon + 1).toLongLong();
  return sum;
}

QStringList GrepArguments(const Case &c) {
  QStringList a{QStringLiteral("-r")};
  if (!c.caseSensitive)
    a << QStringLiteral("-i");
  a << (c.regEx ? QStringLiteral("-Po") : QStringLiteral("-cF"));
  return a << QStringLiteral("-e") << QString::fromUtf8(c.pattern) << QStringLiteral(".");
}

QStringList RgArguments(const Case &c) {
  // Every file, hidden or ignored or binary, searched as text, as the other two do.
  QStringList a{QStringLiteral("-uuu"), QStringLiteral("-a"), QStringLiteral("--no-messages")};
  if (!c.caseSensitive)
    a << QStringLiteral("-i");
  a << (c.regEx ? QStringLiteral("--count-matches") : QStringLiteral("-c"));
  if (!c.regEx)
    a << QStringLiteral("-F");
  return a << QStringLiteral("-e") << QString::fromUtf8(c.pattern) << QStringLiteral(".");
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/fpcsrc");
  if (!QFileInfo(folder).isDir()) {
    std::fprintf(stderr, "bench_search: no folder %s\n", qPrintable(folder));
    return 1;
  }
  const bool haveRg = !QStandardPaths::findExecutable(QStringLiteral("rg")).isEmpty();
  const Case cases[] = {
      {"plain TStringList", "TStringList", false, true},
      {"plain, no case", "inherited create", false, false},
      {"expression \\bTList\\b", "\\bTList\\b", true, true},
      {"expression, rare", "\\bRaise\\s+E[A-Z]\\w*Error\\b", true, true},
  };
  std::printf("%-24s %8s %8s %8s %8s %8s %8s %8s %8s %8s\n", "search", "hits", "grep", "rg", "ours s", "1 thr s",
              "grep s", "rg s", "/grep", "/rg");
  int mismatches = 0;
  for (const Case &c : cases) {
    qint64 ours = 0, single = 0;
    const double tOurs = Best([&] { ours = Ours(folder, c, 0); });
    const double tSingle = Best([&] { single = Ours(folder, c, 1); });
    qint64 grep = 0, rg = -1;
    const double tGrep = Best([&] { grep = Peer(QStringLiteral("grep"), GrepArguments(c), folder, c.regEx); });
    double tRg = 0;
    if (haveRg)
      tRg = Best([&] { rg = Peer(QStringLiteral("rg"), RgArguments(c), folder, false); });
    // One thread against grep, alternating.
    const bench::TPair fair = bench::Alternate(
        [&] { single = Ours(folder, c, 1); },
        [&] { grep = Peer(QStringLiteral("grep"), GrepArguments(c), folder, c.regEx); }, 5);
    const QByteArray row = (QStringLiteral("search, 1 thread: ") + QString::fromUtf8(c.name)).toUtf8();
    bench::RatioLine(row.constData(), "grep -r", fair);
    const bool same = ours == grep && single == ours && (!haveRg || rg == ours);
    mismatches += !same;
    std::printf("%-24s %8lld %8lld %8lld %8.3f %8.3f %8.3f %8.3f %8.2f %8.2f%s\n", c.name, ours, grep, rg, tOurs,
                tSingle, tGrep, tRg, tOurs / tGrep, haveRg ? tOurs / tRg : 0.0, same ? "" : "  COUNTS DIFFER");
  }
  std::printf("ours: the folder search on its worker threads; 1 thr: on one thread; /grep, /rg: ours'\n"
              "time divided by the peer's (below 1: faster). Plain searches count lines with a hit,\n"
              "expressions every match.%s\n",
              haveRg ? "" : " ripgrep is not installed: bench/run.sh installs it.");
  return mismatches ? 1 : 0;
}
