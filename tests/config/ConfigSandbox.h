#pragma once
// A throw-away world for the settings store: a program folder, a home folder, registry hives and
// the user's config and cache folders, all below one temporary folder.
#include "platform/IniFile.h"
#include "util/SilentLog.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include "common/TestDir.h"

class ConfigSandbox {
public:
  TTestDir tmp;
  QString prog, home, reg;

  ConfigSandbox() {
    prog = tmp.path() + QStringLiteral("/prog/");
    home = tmp.path() + QStringLiteral("/home/");
    reg = tmp.path() + QStringLiteral("/reg");
    for (const QString &d : {prog, home, reg})
      QDir().mkpath(d);
    set("VELMORA_REGISTRY_DIR", reg);
    set("XDG_CONFIG_HOME", tmp.path() + QStringLiteral("/xdgconfig"));
    set("XDG_CACHE_HOME", tmp.path() + QStringLiteral("/xdgcache"));
  }
  ~ConfigSandbox() {
    for (auto it = saved_.cbegin(); it != saved_.cend(); ++it) {
      if (it->isNull())
        qunsetenv(it.key().constData());
      else
        qputenv(it.key().constData(), *it);
    }
  }

  // A machine INI beside the program naming the home folder; returns its path.
  QString MachineIni(const QString &extra = QString(), const QString &name = QStringLiteral("VelMachine.ini")) {
    const QString path = prog + name;
    Write(path, QStringLiteral("[User]\nHomeDir=") + home + QLatin1Char('\n') + extra);
    return path;
  }
  static void Write(const QString &path, const QString &text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.toUtf8());
  }
  static QString Read(const QString &path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
  }

private:
  void set(const char *name, const QString &value) {
    saved_.insert(name, qgetenv(name));
    if (saved_.value(name).isEmpty())
      saved_[name] = QByteArray();
    qputenv(name, value.toUtf8());
  }
  QMap<QByteArray, QByteArray> saved_;
};

// Collects silent log records.
class RecordingLog : public ISilentLog {
public:
  QStringList records;
  RecordingLog() { SetSilentLog(this); }
  ~RecordingLog() override { SetSilentLog(nullptr); }
  void LogExceptionSilent(const QString &message, const QString &place) override {
    records << place + QStringLiteral(": ") + message;
  }
  void LogSilent(const QString &text) override { records << text; }
};
