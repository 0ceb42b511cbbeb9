// Measures the Java parse against universal-ctags with its default kinds (classes, interfaces,
// enumerations, methods, fields: no local variables), as a user runs it over a tree of sources, on
// java.util of the JDK's sources. The row of the report times whole processes: javadump -q (our
// parse of the files into one model, as a diagram of them is made, with the locals, parameters
// and comments the model keeps) against ctags on the same file list, the runs alternating; the
// medians of wall time, processor time and peak memory and their ratios are printed, each RATIO
// line naming both sides. Before that both outputs are checked: our model's entities are counted
// and its full record digested (the same digest means the same model: classes, members,
// parameters, locals, lines), and ctags' tags are counted by kind.
// Then the scanner and the parse in this process in MB/s, for each file and as one large file.
//   bench_java [folder of .java files]   (default: java.base/java/util out of the JDK's src.zip;
//                                         the whole archive unpacked measures the JDK)
#include "bench/Best.h"
#include "bench/CtagsPeer.h"
#include "bench/Processes.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TFileProvider.h"
#include "parsers/TJavaImporter.h"
#include "parsers/TJavaScanner.h"
#include "zip/TArZip.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <vector>

namespace {
using bench::Best;

void Scan(const QStringList &files) {
  for (const QString &file : files) {
    TFileProvider provider;
    TSourceStream stream = provider.LoadStream(file);
    if (!stream)
      continue;
    TJavaScanner scanner;
    scanner.Init(std::move(*stream));
    while (!scanner.GetNextToken().isEmpty()) {
    }
  }
}

// Each file into a model of its own, as ctags looks at each file alone.
void Parse(const QStringList &files) {
  for (const QString &file : files) {
    TObjectModel model;
    TJavaImporter importer(&model, new TFileProvider);
    importer.BuildModelFrom(file);
  }
}

// All files into one model, as a diagram of the folder is made.
void ParseIntoOne(const QStringList &files) {
  TObjectModel model;
  TJavaImporter importer(&model, new TFileProvider);
  importer.BuildModelFrom(files);
}

void Report(const char *title, const QStringList &files, const QString &listFile, bool oneModel) {
  const double mb = bench::Megabytes(files);
  bool ctagsOk = true;
  const double ctags = Best([&] { ctagsOk = bench::Ctags({QStringLiteral("--languages=Java")}, listFile) && ctagsOk; });
  const double scan = Best([&] { Scan(files); });
  const double parse = Best([&] { Parse(files); });
  std::printf("%s: %lld files, %.1f MB\n", title, static_cast<long long>(files.size()), mb);
  std::printf("  ctags     %7.3f s %8.1f MB/s%s\n", ctags, mb / ctags, ctagsOk ? "" : "  (ctags failed)");
  bench::Row("scanner", scan, mb, ctags);
  bench::Row("parse", parse, mb, ctags);
  if (oneModel)
    bench::Row("one model", Best([&] { ParseIntoOne(files); }), mb, ctags);
}

QStringList CtagsArguments(const QString &listFile) {
  return {QStringLiteral("--languages=Java"), QStringLiteral("-f"), QStringLiteral("-"), QStringLiteral("-L"),
          listFile};
}

QString Javadump() { return QCoreApplication::applicationDirPath() + QStringLiteral("/javadump"); }

// What both sides found, checked once before the timed runs. False when either failed.
bool CheckOutputs(const QString &root, const QString &listFile) {
  // The entities by their depth: classifiers, their members, the parameters and locals of operations.
  QByteArray record = bench::OutputOf(Javadump(), {QStringLiteral("-f"), QStringLiteral("-L"), listFile});
  record.replace(QFile::encodeName(root), "<root>");
  std::map<QByteArray, long> ours;
  for (const QByteArray &line : record.split('\n')) {
    qsizetype indent = 0;
    while (indent < line.size() && line[indent] == ' ')
      ++indent;
    const QByteArray kind = line.mid(indent, line.indexOf(' ', indent) - indent);
    if (indent > 0 && !kind.isEmpty())
      ++ours[QByteArray::number(indent / 2) + ' ' + kind];
  }
  std::printf("our model: %ld classes, %ld interfaces, %ld operations, %ld attributes, %ld parameters, %ld locals\n",
              ours["1 TClass"], ours["1 TInterface"], ours["2 TOperation"], ours["2 TAttribute"], ours["3 TParameter"],
              ours["3 TAttribute"]);
  std::printf("  its full record: %lld bytes, digest %s\n", static_cast<long long>(record.size()),
              QCryptographicHash::hash(record, QCryptographicHash::Sha1).toHex().left(16).constData());
  std::map<QByteArray, long> peer;
  long all = 0;
  for (const QByteArray &line : bench::OutputOf(QStringLiteral("ctags"), CtagsArguments(listFile)).split('\n')) {
    const QList<QByteArray> fields = line.split('\t');
    if (line.startsWith("!_") || fields.size() < 4)
      continue;
    ++all;
    ++peer[fields[3]];
  }
  std::printf("ctags: %ld tags: %ld classes, %ld interfaces, %ld methods, %ld fields, %ld locals, %ld others\n", all,
              peer["c"], peer["i"], peer["m"], peer["f"], peer["l"],
              all - peer["c"] - peer["i"] - peer["m"] - peer["f"] - peer["l"]);
  return ours["1 TClass"] + ours["1 TInterface"] > 0 && all > 0;
}

// The row of the report: the two programs as whole processes on the same list, alternating.
bool Ratio(const char *row, const QString &listFile, int rounds = 7) {
  std::vector<double> wall[2], cpu[2], peak[2];
  for (int i = 0; i < rounds; ++i) {
    const bench::TRun runs[2] = {bench::RunProcess(Javadump(), {QStringLiteral("-q"), QStringLiteral("-L"), listFile}),
                                 bench::RunProcess(QStringLiteral("ctags"), CtagsArguments(listFile))};
    for (int k = 0; k < 2; ++k) {
      if (!runs[k].Ok || runs[k].Status != 0) {
        std::fprintf(stderr, "bench_java: %s failed\n", k == 0 ? "javadump" : "ctags");
        return false;
      }
      wall[k].push_back(runs[k].Seconds);
      cpu[k].push_back(runs[k].Cpu);
      peak[k].push_back(runs[k].PeakKilobytes / 1024.0);
    }
  }
  const auto pair = [](std::vector<double> *v) { return bench::TPair{bench::Median(v[0]), bench::Median(v[1])}; };
  // Each line names both sides: our tool into one model against ctags with its default kinds.
  const char *peer = "ctags, default kinds";
  const QByteArray ours = QByteArray(row) + ": javadump -q, one model";
  bench::RatioLine(ours.constData(), peer, pair(wall));
  bench::RatioLine((ours + ", processor").constData(), peer, pair(cpu));
  bench::RatioLine((ours + ", peak memory").constData(), peer, pair(peak), "MiB");
  return true;
}

QString JdkSources(const QTemporaryDir &dir) {
  for (const char *path : {"/usr/lib/jvm/openjdk-17/lib/src.zip", "/usr/lib/jvm/java-17-openjdk-amd64/lib/src.zip"}) {
    if (!QFileInfo(QString::fromLatin1(path)).isFile())
      continue;
    TArZip zip;
    zip.Open(QString::fromLatin1(path), true);
    zip.Select(QStringLiteral("java.base\\java\\util\\*.java"));
    zip.ExtractSelected(dir.path());
    return dir.filePath(QStringLiteral("java.base/java/util"));
  }
  return QString();
}
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : JdkSources(dir);
  QStringList files;
  QDirIterator it(root, {QStringLiteral("*.java")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext())
    files << it.next();
  files.sort();
  if (files.isEmpty()) {
    std::fprintf(stderr, "no Java files below %s (install openjdk-17-source or name a folder)\n", qPrintable(root));
    return 2;
  }
  const QString list = bench::WriteList(dir, QStringLiteral("all.txt"), files);
  std::printf("whole processes on %s\n", bench::PinToLast(1).c_str());
  // The rows carry the set's name: java.util, or the folder named on the command line.
  const QByteArray set = argc > 1 ? QFileInfo(root).fileName().toUtf8() : QByteArray("java.util");
  if (!CheckOutputs(root, list) || !Ratio(("Java parse, " + set).constData(), list))
    return 1;
  Report(set.constData(), files, list, true);
  // One large file: every source one after the other.
  const QString big = dir.filePath(QStringLiteral("All.java"));
  QFile out(big);
  if (out.open(QIODevice::WriteOnly)) {
    for (const QString &f : std::as_const(files)) {
      QFile in(f);
      if (in.open(QIODevice::ReadOnly))
        out.write(in.readAll());
    }
    out.close();
    const QString bigList = bench::WriteList(dir, QStringLiteral("big.txt"), {big});
    Report("one large file", {big}, bigList, false);
    // ctags stops early in the joined text (it holds many package clauses): its time there is no
    // measure of the same work.
    const auto tags = [](const QString &list) {
      return bench::OutputOf(QStringLiteral("ctags"), CtagsArguments(list)).count('\n');
    };
    std::printf("  ctags finds %lld tags in it, %lld in the files one by one\n", static_cast<long long>(tags(bigList)),
                static_cast<long long>(tags(list)));
  }
  return 0;
}
