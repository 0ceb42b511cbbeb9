#pragma once
// Seeds written by the program's own writers: run.sh starts a target once with VEL_FUZZ_SEEDS
// naming the empty corpus folder; the target writes its seeds there and ends.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdlib>

namespace FuzzSeeds {
inline QString Folder() { return qEnvironmentVariable("VEL_FUZZ_SEEDS"); }
inline void Write(const QString &name, const QByteArray &bytes) {
  QFile f(QDir(Folder()).filePath(name));
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    f.write(bytes);
}
// Calls write() and ends the process when seeds are asked for.
template <class F> void WriteIfAsked(F write) {
  if (Folder().isEmpty())
    return;
  QDir().mkpath(Folder());
  write();
  std::exit(0);
}
} // namespace FuzzSeeds
