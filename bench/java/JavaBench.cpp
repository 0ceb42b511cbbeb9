// Measures the Java scanner and parser against universal-ctags (with local variables, as the parser
// records them) on java.util of the JDK's sources and prints MB/s of each and the ratios, and the
// ratio of the parse from alternating runs; then the same for all those files as one large file.
//   bench_java [folder of .java files]   (default: java.base/java/util out of the JDK's src.zip)
#include "bench/Best.h"
#include "bench/CtagsPeer.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TFileProvider.h"
#include "parsers/TJavaImporter.h"
#include "parsers/TJavaScanner.h"
#include "zip/TArZip.h"
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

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
  const double ctags = Best([&] {
    ctagsOk = bench::Ctags({QStringLiteral("--languages=Java"), QStringLiteral("--kinds-Java=+l")}, listFile) && ctagsOk;
  });
  const double scan = Best([&] { Scan(files); });
  const double parse = Best([&] { Parse(files); });
  std::printf("%s: %lld files, %.1f MB\n", title, static_cast<long long>(files.size()), mb);
  std::printf("  ctags     %7.3f s %8.1f MB/s%s\n", ctags, mb / ctags, ctagsOk ? "" : "  (ctags failed)");
  bench::Row("scanner", scan, mb, ctags);
  bench::Row("parse", parse, mb, ctags);
  if (oneModel)
    bench::Row("one model", Best([&] { ParseIntoOne(files); }), mb, ctags);
}

// The row of the report: each file parsed into a model of its own against ctags, alternating.
void Ratio(const char *row, const QStringList &files, const QString &listFile) {
  const bench::TPair pair = bench::Alternate([&] { Parse(files); }, [&] {
    bench::Ctags({QStringLiteral("--languages=Java"), QStringLiteral("--kinds-Java=+l")}, listFile);
  });
  bench::RatioLine(row, "ctags", pair);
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
  Report("java.util", files, list, true);
  Ratio("Java parse, java.util", files, list);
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
    Report("one large file", {big}, bench::WriteList(dir, QStringLiteral("big.txt"), {big}), false);
  }
  return 0;
}
