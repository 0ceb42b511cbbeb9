#pragma once
// Shared by the parser benchmarks: universal-ctags as the peer, its file list, and the rows of
// the report.
#include "bench/Processes.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>

namespace bench {

// Runs ctags with the language options over the listed files. The tags go to standard output,
// thrown away: ctags cannot rewrite /dev/null as its tag file.
inline bool Ctags(const QStringList &options, const QString &listFile) {
  const TRun run = RunProcess(QStringLiteral("ctags"), options + QStringList{QStringLiteral("-f"), QStringLiteral("-"),
                                                                             QStringLiteral("-L"), listFile});
  return run.Ok && run.Status == 0;
}

inline QString WriteList(const QTemporaryDir &dir, const QString &name, const QStringList &files) {
  const QString path = dir.filePath(name);
  QFile f(path);
  if (f.open(QIODevice::WriteOnly))
    f.write((files.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
  return path;
}

inline double Megabytes(const QStringList &files) {
  qint64 bytes = 0;
  for (const QString &f : files)
    bytes += QFileInfo(f).size();
  return bytes / 1e6;
}

// One row: the seconds, the speed and the ratio to the peer's seconds.
inline void Row(const char *label, double seconds, double mb, double peer) {
  std::printf("  %-9s %7.3f s %8.1f MB/s  %.2fx the speed of ctags\n", label, seconds, mb / seconds, peer / seconds);
}

} // namespace bench
