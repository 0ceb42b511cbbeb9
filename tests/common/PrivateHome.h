#pragma once
// A home of the test process's own: the settings hives, the file dialogs' remembered folders
// and column widths, file associations and the default document folder live below HOME and the
// XDG folders, and tests that share them see what others running beside them left there (and
// would write the real user's settings). The caches stay shared: a font cache of its own would
// be rebuilt by every process.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

class TPrivateHome {
public:
  TPrivateHome() {
    if (!dir_.isValid()) {
      std::fprintf(stderr, "no private home could be made: %s\n", qPrintable(dir_.errorString()));
      std::abort();
    }
    const QString home = dir_.path();
    const struct {
      const char *variable, *below;
    } places[] = {{"HOME", ""},
                  {"XDG_CONFIG_HOME", "/.config"},
                  {"XDG_DATA_HOME", "/.local/share"},
                  {"XDG_STATE_HOME", "/.local/state"}};
    for (const auto &p : places) {
      const QString path = home + QLatin1String(p.below);
      QDir().mkpath(path);
      qputenv(p.variable, QFile::encodeName(path));
    }
  }

private:
  QTemporaryDir dir_;
};
