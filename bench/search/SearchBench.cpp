// Searches the Free Pascal sources as search in folders does (mask "*.*", sub-folders, every
// file read with the editor's encoding detection) and with GNU grep and ripgrep over the same
// files; checks that the hit counts agree and prints the times and their ratios.
//   bench_search [folder]   (default /usr/share/fpcsrc)
// Plain searches count lines with a hit (grep -c), expressions count matches (grep -o).
// Then each search once as a user starts it, the first of its process: grepdump, rg and grep
// as whole processes in turn, each printing its hits with their line numbers, on the sources
// and on a made-up tree of 10,000 small files and a few big ones; the hits of each file must
// agree with rg's.
#include "bench/Best.h"
#include "bench/Processes.h"
#include "editor/core/TFolderSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <random>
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
  const QByteArray out = bench::OutputOf(program, arguments, folder);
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

// The hits of each file that a program prints as "path:count" lines.
QHash<QByteArray, qint64> PerFile(const QByteArray &out) {
  QHash<QByteArray, qint64> counts;
  for (const QByteArray &line : out.split('\n'))
    if (const qsizetype colon = line.lastIndexOf(':'); colon > 0)
      counts[line.left(colon)] += line.mid(colon + 1).toLongLong();
  return counts;
}

QStringList GrepdumpArguments(const Case &c, bool counts) {
  QStringList a;
  if (!c.caseSensitive)
    a << QStringLiteral("-i");
  if (c.regEx)
    a << QStringLiteral("-x");
  if (counts)
    a << QStringLiteral("-c");
  return a << QStringLiteral("--") << QString::fromUtf8(c.pattern) << QStringLiteral(".");
}

// The peers printing every hit with its line number, as grepdump does.
QStringList RgLines(const Case &c) {
  QStringList a{QStringLiteral("-uuu"), QStringLiteral("-a"), QStringLiteral("--no-messages"), QStringLiteral("-n")};
  if (!c.caseSensitive)
    a << QStringLiteral("-i");
  a << (c.regEx ? QStringLiteral("-o") : QStringLiteral("-F"));
  return a << QStringLiteral("-e") << QString::fromUtf8(c.pattern) << QStringLiteral(".");
}

QStringList GrepLines(const Case &c) {
  QStringList a{QStringLiteral("-rn")};
  if (!c.caseSensitive)
    a << QStringLiteral("-i");
  a << (c.regEx ? QStringLiteral("-Po") : QStringLiteral("-F"));
  return a << QStringLiteral("-e") << QString::fromUtf8(c.pattern) << QStringLiteral(".");
}

// A tree of 10,000 small files in 100 folders and four big ones, of program-like lines.
void MakeTree(const QString &root) {
  std::mt19937 random(10000);
  static const char *lines[] = {"begin",
                                "end;",
                                "  x := y + 1;",
                                "  List := TStringList.Create;",
                                "  inherited Create(AOwner);",
                                "procedure TForm1.Button1Click(Sender: TObject);",
                                "  // a comment",
                                "",
                                "  if a > b then",
                                "    Raise EConvertError.Create('x');",
                                "  Items: TList;",
                                "var"};
  const auto text = [&](int count) {
    QByteArray t;
    for (int i = 0; i < count; ++i)
      t += QByteArray(lines[random() % 12]) + '\n';
    return t;
  };
  for (int d = 0; d < 100; ++d) {
    const QString folder = root + QStringLiteral("/unit%1").arg(d, 3, 10, QLatin1Char('0'));
    QDir().mkpath(folder);
    for (int f = 0; f < 100; ++f) {
      QFile file(folder + QStringLiteral("/u%1.pas").arg(f));
      if (file.open(QIODevice::WriteOnly))
        file.write(text(20 + int(random() % 120)));
    }
  }
  for (int b = 0; b < 4; ++b) {
    QFile file(root + QStringLiteral("/big%1.pas").arg(b));
    if (file.open(QIODevice::WriteOnly))
      for (int k = 0; k < 100; ++k)
        file.write(text(20000));
  }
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
      // without case an s may stand as the long s: lines with it are searched as text too
      {"plain, no case, s", "tstringlist", false, false},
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
    const bench::TPair fair =
        bench::Alternate([&] { single = Ours(folder, c, 1); },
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

  // The first search of a process, as a user starts it: whole processes in turn.
  const QString grepdump = QCoreApplication::applicationDirPath() + QStringLiteral("/grepdump");
  QTemporaryDir temp;
  const QString tree = temp.filePath(QStringLiteral("tree"));
  MakeTree(tree);
  std::printf("whole processes on %s\n", bench::PinToLast(4).c_str());
  const Case many = {"many hits, no case", "begin", false, false};
  // no one text that every match holds: the lines with the text of either alternative are
  // searched, with case and without
  const Case textless = {"expression, no text", "(begin|end)\\b", true, true};
  const Case textlessNoCase = {"expr., no text, no case", "(begin|end)\\b", true, false};
  for (const auto &[set, where] : {std::pair{"sources", folder}, std::pair{"10,000 files", tree}}) {
    std::vector<Case> runs(std::begin(cases), std::end(cases));
    runs.push_back(many);
    runs.push_back(textless);
    runs.push_back(textlessNoCase);
    for (const Case &c : runs) {
      std::vector<std::pair<QString, QStringList>> programs{{grepdump, GrepdumpArguments(c, false)},
                                                            {QStringLiteral("grep"), GrepLines(c)}};
      if (haveRg)
        programs.push_back({QStringLiteral("rg"), RgLines(c)});
      const std::vector<double> m = bench::AlternateRuns(programs, 7, where);
      const QByteArray row =
          QStringLiteral("grepdump %1: %2").arg(QLatin1String(set), QString::fromUtf8(c.name)).toUtf8();
      if (haveRg)
        bench::RatioLine(row.constData(), "rg", {m[0], m[2]});
      bench::RatioLine(row.constData(), "grep -r", {m[0], m[1]});
      const QHash<QByteArray, qint64> ours = PerFile(bench::OutputOf(grepdump, GrepdumpArguments(c, true), where));
      if (haveRg) {
        QStringList rgCounts = RgArguments(c);
        const QHash<QByteArray, qint64> theirs = PerFile(bench::OutputOf(QStringLiteral("rg"), rgCounts, where));
        if (ours != theirs) {
          std::printf("  HITS DIFFER from rg's in %lld files\n",
                      static_cast<long long>(
                          std::count_if(ours.keyBegin(), ours.keyEnd(),
                                        [&](const QByteArray &k) { return ours.value(k) != theirs.value(k); }) +
                          std::count_if(theirs.keyBegin(), theirs.keyEnd(),
                                        [&](const QByteArray &k) { return !ours.contains(k); })));
          ++mismatches;
        }
      }
    }
  }
  return mismatches ? 1 : 0;
}
