#pragma once
// A benchmark's own world: the registry, settings and caches of the process in a private folder,
// and the configuration made there, as the program makes it at its start.
#include "config/TFKonfiguration.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace bench {

inline std::unique_ptr<TFKonfiguration> OwnConfiguration(const QTemporaryDir &world) {
  for (const char *v : {"VELMORA_REGISTRY_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
    qputenv(v, (world.path() + u'/' + QString::fromLatin1(v)).toUtf8());
  QDir().mkpath(world.path() + QStringLiteral("/VELMORA_REGISTRY_DIR"));
  auto config = std::make_unique<TFKonfiguration>(nullptr, QStringList(), world.path() + QStringLiteral("/prog/"));
  config->Init();
  return config;
}

} // namespace bench
