#pragma once
// A private home for setup's tests: the registry hives, the polkit and staging folders of the
// helper, the XDG folders and HOME point into a temporary folder for the test's lifetime.
#include "platform/FileAccess.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "setup/HelperClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "tests/setup/RootsTestDir.h"
#include <gtest/gtest.h>

#include <sys/stat.h>

class SetupSandbox : public ::testing::Test {
protected:
  RootsTestDir tmp;
  QByteArray savedHome, savedDataDirs, savedSudo;
  QString root;

  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    root = tmp.path();
    savedHome = qgetenv("HOME");
    for (const char *d : {"home", "home/.config", "home/.local/share", "home/Desktop", "reg"})
      QDir().mkpath(root + QLatin1Char('/') + QLatin1String(d));
    qputenv("HOME", (root + "/home").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/home/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/home/.local/share").toUtf8());
    // Menu entries for every user, written when the tests run as root, stay in the sandbox too.
    savedDataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", (root + "/usr/local/share").toUtf8());
    qputenv("VELMORA_REGISTRY_DIR", (root + "/reg").toUtf8());
    // The helper's polkit policy goes into the sandbox too, and the helper is the one just built.
    QDir().mkpath(root + "/polkit");
    qputenv("VELMORA_POLKIT_DIR", (root + "/polkit").toUtf8());
    QDir().mkpath(root + "/staging");
    ::chmod(QFile::encodeName(root + "/staging").constData(), 01777); // as /var/tmp
    qputenv("VELMORA_STAGING_DIR", (root + "/staging").toUtf8());
    HelperClient::SetProgram(QStringLiteral(VEL_HELPER_EXE));
    qunsetenv("PKEXEC_UID");
    savedSudo = qgetenv("SUDO_UID");
    qunsetenv("SUDO_UID");
    // as setup itself works
    PlatformFiles::SetLinkSafeWrites(true);
  }
  void TearDown() override {
    PlatformFiles::SetLinkSafeWrites(false);
    if (!savedSudo.isNull())
      qputenv("SUDO_UID", savedSudo);
    qputenv("HOME", savedHome);
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    if (savedDataDirs.isNull())
      qunsetenv("XDG_DATA_DIRS");
    else
      qputenv("XDG_DATA_DIRS", savedDataDirs);
    qunsetenv("VELMORA_REGISTRY_DIR");
    qunsetenv("VELMORA_POLKIT_DIR");
    qunsetenv("VELMORA_STAGING_DIR");
    HelperClient::SetProgram(QString());
  }

  static void Write(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
  }
  static QByteArray Read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The default value of a key, or "<none>" when the key or value is missing.
  static QString DefaultValue(RootKey root, const QString &key, const QString &name = QString()) {
    Registry reg(root, true);
    if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(name))
      return QStringLiteral("<none>");
    return reg.GetDataType(name) == TRegDataType::rdInteger ? QString::number(reg.ReadInteger(name))
                                                            : reg.ReadString(name);
  }
  static void SetString(RootKey root, const QString &key, const QString &name, const QString &value) {
    Registry reg(root);
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString(name, value);
    reg.CloseKey();
  }
  static void SetInteger(RootKey root, const QString &key, const QString &name, int value) {
    Registry reg(root);
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger(name, value);
    reg.CloseKey();
  }
};
