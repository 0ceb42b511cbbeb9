// Parses Pascal files, each into a model of its own, and prints the models' Debug texts.
//   pasdump [-q] [-s] [-e] [-L listfile] files...
//   -q  print nothing but a summary     -s  run the scanner only     -L  read file names from a list
//   -t  print one line a file: its name, its token count and a checksum of every token, position,
//       comment and scan position, to compare two builds of the scanner
//   -e  print one line a file: its name, the line where its own parse stopped and the first line
//       of its error, or "ok"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "parsers/TDelphiImporter.h"
#include "parsers/TDelphiParser.h"
#include "parsers/TDelphiScanner.h"
#include "parsers/TFileProvider.h"
#include "parsers/DumpTools.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace {
qint64 ScanOnly(const QString &file) {
  TFileProvider provider;
  TSourceStream stream = provider.LoadStream(file);
  if (!stream)
    return 0;
  TDelphiScanner scanner;
  qint64 tokens = 0;
  try {
    scanner.Init(&*stream, nullptr);
    while (!scanner.GetNextToken().isEmpty())
      ++tokens;
  } catch (const Exception &e) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(e.Message));
  }
  return tokens;
}

// FNV-1a over raw bytes; a checksum, not a hash table's hash.
void Mix(quint64 &h, const void *data, qsizetype n) {
  for (qsizetype i = 0; i < n; ++i) {
    h ^= static_cast<const unsigned char *>(data)[i];
    h *= 1099511628211ull;
  }
}
void Mix(quint64 &h, const QString &s) {
  const qsizetype n = s.size();
  Mix(h, &n, sizeof n);
  Mix(h, s.constData(), n * 2);
}

QString TokenSum(const QString &file) {
  TFileProvider provider;
  TSourceStream stream = provider.LoadStream(file);
  if (!stream)
    return QStringLiteral("unreadable");
  TDelphiScanner scanner;
  quint64 h = 14695981039346656037ull;
  Mix(h, stream->constData(), stream->size());
  qint64 tokens = 0;
  QString error;
  try {
    scanner.Init(&*stream, nullptr);
    do {
      const TDelphiScanner &s = scanner;
      const int where[] = {s.Line,        s.Column,        s.LastTokenLine,   s.LastTokenColumn,          s.TokenLine,
                           s.TokenColumn, s.NextTokenLine, s.NextTokenColumn, int(s.CurrPos - s.StartPos)};
      Mix(h, where, sizeof where);
      for (const QString *t : {&s.LastToken, &s.Token, &s.lToken, &s.NextToken, &s.Comment, &s.TokenTyp})
        Mix(h, *t);
      Mix(h, s.NextTokenLower());
      ++tokens;
    } while (!scanner.GetNextToken().isEmpty());
  } catch (const Exception &e) {
    error = QStringLiteral(" ") + e.Message;
  }
  return QStringLiteral("%1 %2%3").arg(tokens).arg(h, 16, 16, QLatin1Char('0')).arg(error);
}

// The file's own error, without those of used units that it loads.
QString OwnError(const QString &file) {
  TObjectModel model;
  TDelphiImporter importer(&model, new TFileProvider);
  importer.CodeProvider()->AddSearchPath(QFileInfo(file).path());
  TSourceStream stream = importer.CodeProvider()->LoadStream(file);
  if (!stream)
    return QStringLiteral("unreadable");
  TDelphiParser parser;
  parser.NeedPackage = [&](QString &n, const QString &p, TSourceStream &s, bool only) {
    importer.NeedPackageHandler(n, p, s, only);
  };
  try {
    parser.ParseStreamWithDefines(std::move(stream), model.ModelRoot(), &model, nullptr, file);
  } catch (const std::exception &e) {
    return QString::number(parser.StopLine) + QStringLiteral(": ") +
           QString::fromUtf8(e.what()).section(QLatin1Char('\n'), 0, 0).trimmed();
  }
  return QStringLiteral("ok");
}
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  StderrDialogs dialogs;
  SetDialogService(&dialogs);
  RegisterImporters();
  bool quiet = false, scanOnly = false, errorsOnly = false, tokenSums = false;
  QStringList files;
  const QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("-q")) {
      quiet = true;
    } else if (args[i] == QLatin1String("-s")) {
      scanOnly = true;
    } else if (args[i] == QLatin1String("-t")) {
      tokenSums = true;
    } else if (args[i] == QLatin1String("-e")) {
      errorsOnly = dialogs.silent = true;
    } else if (args[i] == QLatin1String("-L") && i + 1 < args.size()) {
      if (!ReadFileList(args[++i], files))
        return 2;
    } else {
      files << args[i];
    }
  }
  if (files.isEmpty()) {
    std::fprintf(stderr, "usage: pasdump [-q] [-s] [-e] [-t] [-L listfile] files...\n");
    return 2;
  }
  QTextStream out(stdout);
  QElapsedTimer timer;
  timer.start();
  qint64 bytes = 0, tokens = 0;
  for (const QString &file : files) {
    bytes += QFileInfo(file).size();
    if (scanOnly) {
      tokens += ScanOnly(file);
      continue;
    }
    if (tokenSums) {
      out << file << ": " << TokenSum(file) << '\n';
      continue;
    }
    if (errorsOnly) {
      out << file << ": " << OwnError(file) << '\n';
      continue;
    }
    TObjectModel model;
    TDelphiImporter importer(&model, new TFileProvider);
    importer.BuildModelFrom(file);
    if (!quiet)
      out << model.debug();
  }
  out.flush();
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (quiet)
    std::fprintf(stderr, "%lld files, %.1f MB, %.3f s, %.1f MB/s, %d errors%s\n", static_cast<long long>(files.size()),
                 bytes / 1e6, seconds, bytes / 1e6 / seconds, dialogs.errors,
                 scanOnly ? qPrintable(QStringLiteral(", %1 tokens").arg(tokens)) : "");
  SetDialogService(nullptr);
  return 0;
}
