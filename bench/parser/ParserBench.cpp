// Measures the Pascal scanner and the whole parse against universal-ctags on the same file list
// and prints MB/s of each and the ratios, and the ratio of the parse from alternating runs; then
// the same for one large file.
//   bench_parser [fpc source folder]   (default /usr/share/fpcsrc/3.2.2)
#include "bench/Best.h"
#include "bench/CtagsPeer.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TDelphiImporter.h"
#include "parsers/TDelphiScanner.h"
#include "parsers/TFileProvider.h"
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
using bench::Best;

// ctags reads only *.p and *.pas as Pascal; the corpus's .pp units are Pascal too, and the parse
// reads them, so ctags is told so: both sides do the same files.
QStringList CtagsOptions() { return {QStringLiteral("--languages=Pascal"), QStringLiteral("--langmap=Pascal:+.pp")}; }

void Scan(const QStringList &files) {
  for (const QString &file : files) {
    TFileProvider provider;
    TSourceStream stream = provider.LoadStream(file);
    if (!stream)
      continue;
    TDelphiScanner scanner;
    try {
      scanner.Init(&*stream, nullptr);
      while (!scanner.GetNextToken().isEmpty()) {
      }
    } catch (const Exception &) {
    }
  }
}

void Parse(const QStringList &files) {
  for (const QString &file : files) {
    TObjectModel model;
    TDelphiImporter importer(&model, new TFileProvider);
    importer.BuildModelFrom(file);
  }
}

void Report(const char *title, const QStringList &files, const QString &listFile) {
  const double mb = bench::Megabytes(files);
  bool ctagsOk = true;
  const double ctags = Best([&] { ctagsOk = bench::Ctags(CtagsOptions(), listFile) && ctagsOk; });
  const double scan = Best([&] { Scan(files); });
  const double parse = Best([&] { Parse(files); });
  std::printf("%s: %lld files, %.1f MB\n", title, static_cast<long long>(files.size()), mb);
  std::printf("  ctags     %7.3f s %8.1f MB/s%s\n", ctags, mb / ctags, ctagsOk ? "" : "  (ctags failed)");
  bench::Row("scanner", scan, mb, ctags);
  bench::Row("parse", parse, mb, ctags);
}

// The row of the report: the parse into the model against ctags, the runs alternating.
void Ratio(const char *row, const QStringList &files, const QString &listFile) {
  const bench::TPair pair = bench::Alternate([&] { Parse(files); }, [&] { bench::Ctags(CtagsOptions(), listFile); });
  bench::RatioLine(row, "ctags", pair);
}
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/fpcsrc/3.2.2");
  QStringList files;
  for (const char *sub : {"rtl", "packages"}) {
    QDirIterator it(root + QLatin1Char('/') + QLatin1String(sub), {QStringLiteral("*.pas"), QStringLiteral("*.pp")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
      files << it.next();
  }
  files.sort();
  if (files.isEmpty()) {
    std::fprintf(stderr, "no Pascal files below %s\n", qPrintable(root));
    return 2;
  }
  QTemporaryDir dir;
  const QString list = bench::WriteList(dir, QStringLiteral("all.txt"), files);
  Report("corpus", files, list);
  Ratio("Pascal parse into the model, corpus", files, list);
  const QString jdk = root + QStringLiteral("/rtl/java/jdk15.pas");
  if (QFileInfo::exists(jdk)) {
    Report("jdk15.pas", {jdk}, bench::WriteList(dir, QStringLiteral("jdk.txt"), {jdk}));
    TObjectModel model;
    TDelphiImporter importer(&model, new TFileProvider);
    importer.BuildModelFrom(jdk);
    std::printf("  jdk15.pas gives %d classifiers\n", model.ModelRoot()->GetAllClassifiers()->Count());
  }
  return 0;
}
