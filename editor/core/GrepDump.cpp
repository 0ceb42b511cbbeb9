// Searches a folder tree with the program's own search in folders, as the search-in-files
// dialog starts it, and prints the hits:
//   grepdump [-i] [-w] [-x] [-m MASK] [-n] [-c] [-j THREADS] TEXT FOLDER
//   -i ignores letter case, -w takes whole words only, -x takes TEXT as a regular expression,
//   -m the file types as the dialog takes them (default "*.*"), -n leaves out sub-folders,
//   -c prints "path:hits" for each file with hits instead of the hits, -j the worker threads
//   (default: as the program takes them).
// A hit is one line "path:line:column:text", the files in the order of their paths. The last
// line, on standard error, counts hits and files. Exit status: 0 with hits, 1 without, 2 when
// the search cannot run.
#include "editor/core/TFolderSearch.h"
#include "platform/Exception.h"
#include "platform/StdoutBuffer.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Usage() {
  std::fprintf(stderr, "usage: grepdump [-i] [-w] [-x] [-m MASK] [-n] [-c] [-j THREADS] TEXT FOLDER\n");
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  // No application object: the search needs none, and making one reads the locale's files.
  bool ignoreCase = false, wholeWords = false, regEx = false, subFolders = true, counts = false;
  int threads = 0;
  QString mask = QStringLiteral("*.*");
  QStringList rest;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("-i"))
      ignoreCase = true;
    else if (arg == QLatin1String("-w"))
      wholeWords = true;
    else if (arg == QLatin1String("-x"))
      regEx = true;
    else if (arg == QLatin1String("-n"))
      subFolders = false;
    else if (arg == QLatin1String("-c"))
      counts = true;
    else if (arg == QLatin1String("-j") && i + 1 < argc)
      threads = std::max(0, std::atoi(argv[++i]));
    else if (arg == QLatin1String("-m") && i + 1 < argc)
      mask = QString::fromLocal8Bit(argv[++i]);
    else if (arg == QLatin1String("--") && i + 1 < argc)
      for (++i; i < argc; ++i)
        rest << QString::fromLocal8Bit(argv[i]);
    else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1)
      return Usage();
    else
      rest << arg;
  }
  if (rest.size() != 2 || rest[0].isEmpty())
    return Usage();

  TGrepParams params;
  params.WholeWords = wholeWords;
  qint64 hits = 0, withHits = 0;
  int searched = 0;
  TStdoutBuffer out;
  try {
    TFolderSearch search(TSearchPattern(rest[0], regEx, !ignoreCase), params);
    search.Threads = threads;
    search.OnFile = [&](const TGrepFileResult &r) {
      if (!r.Error.isEmpty()) {
        out.Flush();
        std::fprintf(stderr, "%s: %s\n", QFile::encodeName(r.FileName).constData(), r.Error.toUtf8().constData());
      }
      if (r.Hits.isEmpty())
        return;
      ++withHits;
      hits += r.Hits.size();
      const QByteArray path = QFile::encodeName(r.FileName);
      if (counts) {
        out.Append(path);
        out.Append(':');
        out.Decimal(quint64(r.Hits.size()));
        out.Append('\n');
        return;
      }
      // Each line made in place: a hit costs little more than its bytes.
      for (const TSearchHit &h : r.Hits) {
        const QByteArray text = r.Hits.TextUtf8(h);
        char *at = out.Reserve(path.size() + text.size() + 24);
        std::memcpy(at, path.constData(), size_t(path.size()));
        at += path.size();
        *at++ = ':';
        at = TStdoutBuffer::DecimalAt(at, unsigned(h.Line));
        *at++ = ':';
        at = TStdoutBuffer::DecimalAt(at, unsigned(h.SPos));
        *at++ = ':';
        std::memcpy(at, text.constData(), size_t(text.size()));
        at += text.size();
        *at++ = '\n';
        out.Commit(at);
      }
    };
    searched = search.Run(rest[1], mask, subFolders);
  } catch (const Exception &e) {
    out.Flush();
    std::fprintf(stderr, "grepdump: %s\n", e.Message.toUtf8().constData());
    return 2;
  }
  out.Flush();
  std::fprintf(stderr, "%lld hits in %lld of %d files\n", static_cast<long long>(hits),
               static_cast<long long>(withHits), searched);
  return hits ? 0 : 1;
}
