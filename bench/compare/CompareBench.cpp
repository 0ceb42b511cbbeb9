// Compares pairs of files with the line diff engine, as the compare window reads and compares
// them (each side into its lines copy, equal head and tail cut, line ids, search), and with GNU
// diff --minimal; checks that the engine's changed lines (added + deleted + 2 x replaced) equal
// diff's "<" and ">" lines and that it pairs at least as many lines as replaced ones as diff's
// changed hunks do, and prints the times.
//   bench_compare [fpc source folder]   (default /usr/share/fpcsrc/3.2.2)
// Pairs: two code-page tables of the Free Pascal sources, one of them against itself with three
// lines edited (one in a run of 32,000 equal lines), a generated 200,000-line file against
// copies with 0.1, 1 and 10 % of its lines edited, and two unrelated files. Then near-identical
// pairs: generated lines with one line changed, and real sources of 3.4 to 5 MB with a non-ASCII
// byte (ANSI or UTF-8, each with LF and with CR LF) and sources that hold non-ASCII text of their
// own, with three lines 30,000 lines apart changed (one in the middle of a shorter one); each compared in this
// process alternating with diff, and by diffdump as a whole process.
#include "bench/Best.h"
#include "bench/Processes.h"
#include "compare/core/TDiff.h"
#include "compare/core/TCompareSides.h"
#include "util/SourceFile.h"
#include "platform/Exception.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

namespace {
using bench::Best;

// What a script does: its changed lines (added + deleted + 2 x replaced), the lines it pairs as
// replaced ones, and its hunks.
struct Shape {
  qint64 changed = -1; // -1: the search gave up
  qint64 replaced = 0, hunks = 0;
  bool operator==(const Shape &) const = default;
};

// Ours as good as the peer's: the same length, and as many lines paired as replaced ones or
// more (the hunks are printed beside: the two searches may choose other shortest scripts).
bool AsGood(const Shape &ours, const Shape &peer) {
  return ours.changed == peer.changed && ours.replaced >= peer.replaced;
}

struct EngineResult : Shape {
  int lines1 = 0, lines2 = 0;
  double read = 0, search = 0; // seconds: reading both files; line ids and the search
};

EngineResult Engine(const QString &file1, const QString &file2) {
  EngineResult r;
  QElapsedTimer t;
  t.start();
  // As the compare window reads both sides and compares them: each file into its lines copy,
  // then the equal head and tail cut, the ids of the lines between, the search.
  const TCompareSide side1 = ReadCompareSide(SourceFile::ReadFileBytes(file1));
  const TCompareSide side2 = ReadCompareSide(SourceFile::ReadFileBytes(file2));
  r.read = t.nsecsElapsed() / 1e9;
  t.restart();
  r.lines1 = side1.Lines.Count();
  r.lines2 = side2.Lines.Count();
  TDiff diff;
  int head = 0;
  if (!CompareCopies(diff, side1.Lines, side2.Lines, false, false, head))
    return r;
  r.search = t.nsecsElapsed() / 1e9;
  r.changed = 0;
  // A hunk's records follow one another at one place of the first file.
  int end = -1;
  for (int i = 0; i < diff.ChangeCount(); ++i) {
    const TChangeRec rec = diff.GetChanges(i);
    r.changed += rec.Kind == ckModify ? 2 * qint64(rec.Range) : rec.Range;
    r.replaced += rec.Kind == ckModify ? rec.Range : 0;
    r.hunks += rec.x != end;
    end = rec.x + (rec.Kind == ckAdd ? 0 : rec.Range);
  }
  return r;
}

// diff's output, or its run with the output thrown away.
QByteArray Diff(const QString &file1, const QString &file2, bool keepOutput) {
  const QStringList args{QStringLiteral("--minimal"), file1, file2};
  if (keepOutput)
    return bench::OutputOf(QStringLiteral("diff"), args);
  bench::RunProcess(QStringLiteral("diff"), args);
  return {};
}

// diff's script: a hunk "a,bcc,d" replaces min(b - a + 1, d - c + 1) lines.
Shape DiffShape(const QString &file1, const QString &file2) {
  const QByteArray out = Diff(file1, file2, true);
  Shape s;
  s.changed = 0;
  for (const QByteArray &line : out.split('\n')) {
    if (line.startsWith('<') || line.startsWith('>')) {
      ++s.changed;
    } else if (!line.isEmpty() && line[0] >= '0' && line[0] <= '9') {
      ++s.hunks;
      const qsizetype c = line.indexOf('c');
      if (c < 0)
        continue;
      const auto length = [](const QByteArray &range) {
        const QList<QByteArray> ends = range.split(',');
        return ends.size() == 2 ? ends[1].toLongLong() - ends[0].toLongLong() + 1 : 1;
      };
      s.replaced += std::min(length(line.left(c)), length(line.mid(c + 1)));
    }
  }
  return s;
}

// Lines of a program: many repeated short lines, as real sources have, between more varied ones.
QString RandomLine(std::mt19937 &random) {
  static const char *common[] = {
      "",      "begin", "end;",     "  end;", "  begin", "    Result := 0;", "  inherited Create;",
      "  end", "else",  "    Exit;"};
  const unsigned pick = random() % 100;
  if (pick < 30)
    return QString::fromLatin1(common[random() % (sizeof common / sizeof *common)]);
  if (pick < 70)
    return QStringLiteral("    x%1 := y%2 + %3;").arg(random() % 500).arg(random() % 50).arg(random() % 10);
  return QStringLiteral("  procedure P%1(const A%2: Integer); // %3")
      .arg(random() % 100000)
      .arg(random() % 20)
      .arg(random());
}

void WriteLines(const QString &path, const QStringList &lines) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    throw EFileError(QStringLiteral("cannot write ") + path);
  f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

// The copy with about percent % of the lines edited: replaced, removed, or a line inserted.
QStringList Edited(const QStringList &lines, double percent, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> chance(0, 100);
  QStringList out;
  out.reserve(lines.size() + lines.size() / 10);
  for (const QString &line : lines) {
    if (chance(random) >= percent) {
      out << line;
      continue;
    }
    switch (random() % 3) {
    case 0:
      out << RandomLine(random);
      break;
    case 1:
      break;
    default:
      out << RandomLine(random) << line;
    }
  }
  return out;
}

struct Pair {
  QString name, file1, file2;
};

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QString fpc = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/fpcsrc/3.2.2");
  QTemporaryDir temp;
  if (!temp.isValid()) {
    std::fprintf(stderr, "bench_compare: no temporary folder\n");
    return 1;
  }

  std::vector<Pair> pairs;
  const QString inc = fpc + QStringLiteral("/packages/rtl-unicode/src/inc/");
  pairs.push_back(
      {QStringLiteral("cp936 / cp950"), inc + QStringLiteral("cp936.pas"), inc + QStringLiteral("cp950.pas")});
  {
    // cp932 with " // x" after three lines: in a run of 32,000 equal lines, a line of its own, near
    // the end.
    QFile f(inc + QStringLiteral("cp932.pas"));
    if (f.open(QIODevice::ReadOnly)) {
      QList<QByteArray> lines = f.readAll().split('\n');
      for (const int line : {7214, 36070, 68532})
        if (line <= lines.size())
          lines[line - 1] += " // x";
      const QString edited = temp.filePath(QStringLiteral("cp932-edited.pas"));
      QFile out(edited);
      if (out.open(QIODevice::WriteOnly) && lines.size() > 68532) {
        out.write(lines.join('\n'));
        pairs.push_back({QStringLiteral("cp932, 3 edited"), f.fileName(), edited});
      }
    }
  }

  std::mt19937 random(1);
  QStringList base;
  base.reserve(200000);
  for (int i = 0; i < 200000; ++i)
    base << RandomLine(random);
  const QString basePath = temp.filePath(QStringLiteral("base.pas"));
  WriteLines(basePath, base);
  unsigned seed = 2;
  for (double percent : {0.1, 1.0, 10.0}) {
    const QString path = temp.filePath(QStringLiteral("edited%1.pas").arg(percent));
    WriteLines(path, Edited(base, percent, seed++));
    pairs.push_back({QStringLiteral("200k, %1 % edited").arg(percent), basePath, path});
  }
  pairs.push_back({QStringLiteral("unrelated"), fpc + QStringLiteral("/packages/winunits-jedi/src/jwawinuser.pas"),
                   fpc + QStringLiteral("/packages/univint/src/MacWindows.pas")});

  std::printf("%-18s %7s %7s %8s %8s %7s %7s %7s %7s %6s %6s\n", "pair", "lines1", "lines2", "changed", "diff",
              "read s", "ids+D s", "total s", "diff s", "ratio", "search");
  int mismatches = 0;
  for (const Pair &p : pairs) {
    if (!QFileInfo::exists(p.file1) || !QFileInfo::exists(p.file2)) {
      std::printf("%-18s missing files, skipped\n", qPrintable(p.name));
      continue;
    }
    EngineResult result, best;
    try {
      Best([&] {
        result = Engine(p.file1, p.file2);
        if (best.changed < 0 || result.read + result.search < best.read + best.search)
          best = result;
      });
    } catch (const Exception &e) {
      std::printf("%-18s %s\n", qPrintable(p.name), qPrintable(e.Message));
      continue;
    }
    const Shape peerShape = DiffShape(p.file1, p.file2);
    const double peer = Best([&] { Diff(p.file1, p.file2, false); });
    const bool same = AsGood(best, peerShape);
    mismatches += !same;
    const double total = best.read + best.search;
    std::printf("%-18s %7d %7d %8lld %8lld %7.3f %7.3f %7.3f %7.3f %6.2f %6.2f\n", qPrintable(p.name), best.lines1,
                best.lines2, best.changed, peerShape.changed, best.read, best.search, total, peer, total / peer,
                best.search / peer);
    std::printf("%-18s replaced %lld in %lld hunks, diff %lld in %lld, %s%s\n", "", best.replaced, best.hunks,
                peerShape.replaced, peerShape.hunks, bench::Load().c_str(), same ? "" : "  WORSE THAN DIFF'S SCRIPT");
  }
  std::printf("read: both files read into their lines copies; ids+D: the equal head and tail cut,\n"
              "the ids of the lines between and the search; ratio: total / diff's time, search: ids+D /\n"
              "diff's time (below 1: faster)\n");

  // Near-identical files, one line changed: in this process as the compare window compares
  // them, and as diffdump, each alternating with diff.
  struct Near {
    QString name, a, b;
  };
  std::vector<Near> near;
  for (const int lines : {36000, 188000}) {
    QStringList text;
    std::mt19937 r(lines);
    for (int i = 0; i < lines; ++i)
      text << RandomLine(r);
    const QString a = temp.filePath(QStringLiteral("near%1a.pas").arg(lines)),
                  b = temp.filePath(QStringLiteral("near%1b.pas").arg(lines));
    WriteLines(a, text);
    text[lines / 2] += QStringLiteral(" // changed");
    WriteLines(b, text);
    near.push_back({QStringLiteral("%1 random lines").arg(lines), a, b});
  }
  // Real sources: one byte of a comment near the start made non-ASCII, lines changed as above;
  // as ANSI and as UTF-8, with LF and with CR LF.
  const auto nearPair = [&](const QString &name, QByteArray bytes, const QString &stem) {
    if (bytes.isEmpty())
      return;
    const QString a = temp.filePath(stem + QStringLiteral("a.pas")), b = temp.filePath(stem + QStringLiteral("b.pas"));
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::WriteOnly) || !fb.open(QIODevice::WriteOnly))
      return;
    fa.write(bytes);
    // Three lines 30,000 lines apart from a quarter of the file on, where it has that many, else
    // the line in the middle; from the last up, so the places found stay where they were.
    std::vector<qsizetype> ends;
    const qsizetype lines = bytes.count('\n');
    if (lines / 4 + 60000 < lines) {
      qsizetype end = -1; // the end of line `line`
      for (qsizetype line = 0, want = lines / 4; ends.size() < 3; ++line) {
        end = bytes.indexOf('\n', end + 1);
        if (line == want) {
          ends.push_back(end);
          want += 30000;
        }
      }
    } else {
      ends.push_back(bytes.indexOf('\n', bytes.size() / 2));
    }
    for (auto e = ends.rbegin(); e != ends.rend(); ++e) {
      qsizetype end = *e;
      if (end > 0 && bytes[end - 1] == '\r')
        --end;
      bytes.insert(end < 0 ? bytes.size() : end, " // changed");
    }
    fb.write(bytes);
    near.push_back({name, a, b});
  };
  const auto readAll = [](const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const auto withByte = [](QByteArray bytes, const QByteArray &nonAscii) {
    qsizetype line = bytes.indexOf('\n', bytes.size() / 50);
    if (line > 0 && bytes[line - 1] == '\r')
      --line;
    if (line >= 0)
      bytes.insert(line, " { " + nonAscii + " }");
    return bytes;
  };
  const auto crlf = [](QByteArray bytes) { return bytes.replace("\n", "\r\n"); };
  int real = 0;
  for (const char *file :
       {"packages/rtl-unicode/src/inc/cp936.pas", "packages/odata/src/sharepoint.pp", "rtl/java/jdk15.inc"}) {
    const QByteArray bytes = readAll(fpc + u'/' + QLatin1String(file));
    const QString base = QFileInfo(QLatin1String(file)).fileName();
    const QString mb = QStringLiteral(" %1 MB").arg(bytes.size() / 1048576.0, 0, 'f', 1);
    nearPair(base + mb + QStringLiteral(", an ANSI byte"), withByte(bytes, "\xE4"),
             QStringLiteral("real%1").arg(real++));
    nearPair(base + mb + QStringLiteral(", a UTF-8 char"), withByte(bytes, "\xC3\xA4"),
             QStringLiteral("real%1").arg(real++));
    nearPair(base + mb + QStringLiteral(", ANSI, CR LF"), crlf(withByte(bytes, "\xE4")),
             QStringLiteral("real%1").arg(real++));
    nearPair(base + mb + QStringLiteral(", UTF-8, CR LF"), crlf(withByte(bytes, "\xC3\xA4")),
             QStringLiteral("real%1").arg(real++));
  }
  // Sources with non-ASCII text of their own, joined to about 4 MB: ANSI and UTF-8 ones.
  const auto joined = [&](const QString &folder, bool utf8) {
    QByteArray all;
    QStringList names =
        QDir(folder).entryList({QStringLiteral("*.pas"), QStringLiteral("*.pp")}, QDir::Files, QDir::Name);
    for (int round = 0; round < 8 && all.size() < 4000000; ++round)
      for (const QString &n : names) {
        const QByteArray b = readAll(folder + u'/' + n);
        if (!SourceFile::IsAscii(b) && QByteArrayView(b).isValidUtf8() == utf8)
          all += b;
        if (all.size() >= 4000000)
          break;
      }
    return all;
  };
  const QByteArray ansi = joined(fpc + QStringLiteral("/packages/univint/src"), false);
  nearPair(QStringLiteral("ANSI sources %1 MB").arg(ansi.size() / 1048576.0, 0, 'f', 1), ansi, QStringLiteral("ansi"));
  const QByteArray utf8 = joined(fpc + QStringLiteral("/packages/fcl-passrc/src"), true);
  nearPair(QStringLiteral("UTF-8 sources %1 MB").arg(utf8.size() / 1048576.0, 0, 'f', 1), utf8, QStringLiteral("utf8"));

  const QString diffdump = QCoreApplication::applicationDirPath() + QStringLiteral("/diffdump");
  std::printf("whole processes on %s\n", bench::PinToLast(1).c_str());
  for (const Near &n : near) {
    const Shape ours = Engine(n.a, n.b), peer = DiffShape(n.a, n.b);
    const bench::TPair p = bench::Alternate([&] { Engine(n.a, n.b); }, [&] { Diff(n.a, n.b, false); }, 7);
    const QByteArray row = (QStringLiteral("compare ") + n.name).toUtf8();
    bench::RatioLine(row.constData(), "diff --minimal", p, "s", "engine in this process");
    // diffdump prints "added A deleted D modified M"
    const QList<QByteArray> counts = bench::OutputOf(diffdump, {n.a, n.b}).simplified().split(' ');
    const qint64 dumped =
        counts.size() == 6 ? counts[1].toLongLong() + counts[3].toLongLong() + 2 * counts[5].toLongLong() : -1;
    const std::vector<double> m = bench::AlternateRuns(
        {{diffdump, {n.a, n.b}}, {QStringLiteral("diff"), {QStringLiteral("--minimal"), n.a, n.b}}}, 9);
    const QByteArray processRow = (QStringLiteral("diffdump ") + n.name).toUtf8();
    bench::RatioLine(processRow.constData(), "diff --minimal", {m[0], m[1]}, "s", "diffdump process");
    if (!AsGood(ours, peer) || dumped != peer.changed) {
      std::printf("  WORSE THAN DIFF'S SCRIPT: %lld changed (%lld replaced, %lld hunks), diffdump %lld, against "
                  "diff's %lld (%lld, %lld)\n",
                  ours.changed, ours.replaced, ours.hunks, dumped, peer.changed, peer.replaced, peer.hunks);
      ++mismatches;
    }
  }

  // Memory beside the texts: 30 MB of LF against 30 MB of CR, as diffdump compares them.
  if (QFileInfo::exists(diffdump)) {
    const qint64 size = 30 << 20;
    const QString lf = temp.filePath(QStringLiteral("lf.txt")), cr = temp.filePath(QStringLiteral("cr.txt"));
    for (const auto &[path, c] : {std::pair{lf, '\n'}, std::pair{cr, '\r'}}) {
      QFile f(path);
      if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(size, c));
    }
    const bench::TRun run = bench::RunProcess(diffdump, {lf, cr});
    const bool ok = run.Ok && run.Status == 0;
    const long kb = run.PeakKilobytes;
    const double beside = (double(kb) * 1024 - 2.0 * double(size)) / (2.0 * double(size));
    std::printf("diffdump 30 MB LF against 30 MB CR: peak %ld kB, %.2f bytes per line beside the texts%s\n", kb, beside,
                ok ? "" : "  (diffdump failed)");
  }
  return mismatches ? 1 : 0;
}
