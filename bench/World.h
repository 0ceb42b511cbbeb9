#pragma once
// A benchmark's own world: the registry, settings and caches of the process in a private folder,
// and the configuration made there, as the program makes it at its start.
#include "config/TFKonfiguration.h"

#include <QDir>
#include <QDirIterator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

namespace bench {

// The registry, settings and caches of this process, in folders below the world's.
inline void OwnFolders(const QString &world) {
  for (const char *v : {"VELMORA_REGISTRY_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
    qputenv(v, (world + u'/' + QString::fromLatin1(v)).toUtf8());
  QDir().mkpath(world + QStringLiteral("/VELMORA_REGISTRY_DIR"));
}

inline std::unique_ptr<TFKonfiguration> OwnConfiguration(const QTemporaryDir &world) {
  OwnFolders(world.path());
  auto config = std::make_unique<TFKonfiguration>(nullptr, QStringList(), world.path() + QStringLiteral("/prog/"));
  config->Init();
  return config;
}

// The Pascal units below the Free Pascal sources' rtl folder, sorted by path: the files the start
// benchmarks open.
inline QStringList RtlUnits(const QString &fpc) {
  QStringList units;
  for (QDirIterator it(fpc + QStringLiteral("/rtl"), {QStringLiteral("*.pas")}, QDir::Files,
                       QDirIterator::Subdirectories);
       it.hasNext();)
    units << it.next();
  std::sort(units.begin(), units.end());
  return units;
}

// The text without its blanks and line breaks: tabs are expanded and line breaks kept as the
// file has them, so the words and signs alone are compared.
inline QString Words(const QString &text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text)
    if (!c.isSpace())
      out += c;
  return out;
}

} // namespace bench
