#pragma once
// setup started by root for an ordinary user, as pkexec leaves it (PKEXEC_UID set), or started by
// that user: a temporary folder holds the user's home (the user's own), what only root may touch
// (which must stay as it is), the machine's registry and polkit folder, an installation medium,
// and setup's programs copied where the user may start them.
#include "platform/Registry.h"
#include "platform/UserRights.h"
#include "tests/setup/UpdateArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include "tests/setup/RootsTestDir.h"
#include <QThread>
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Failures show the paths and lines as text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << "\n  " << l.join("\n  ").toStdString() << "\n"; }

class ForUser : public ::testing::Test {
public:
  static constexpr uid_t kUser = 65534;
  gid_t group = 0;
  RootsTestDir tmp;
  QString root, bin, home, secret, secretFile, media, reg, polkit, staging;

  struct Run {
    int code = -1;
    QString out, err;
    QString all() const { return out + err; }
  };

  void SetUp() override {
    const passwd *pw = ::getpwuid(kUser);
    if (::geteuid() != 0 || !pw)
      GTEST_SKIP() << "needs root and the user " << kUser << ", as setup under pkexec has";
    group = pw->pw_gid;
    ASSERT_TRUE(tmp.isValid());
    root = tmp.path();
    ::chmod(QFile::encodeName(root).constData(), 0755);
    home = root + "/home";
    QDir().mkpath(home);
    Own(home);
    ::chmod(QFile::encodeName(home).constData(), 0700);
    // What only root may touch.
    secret = root + "/secret";
    Write(secret + "/keep", "root's");
    ::chmod(QFile::encodeName(secret).constData(), 0700);
    secretFile = root + "/secret-file";
    Write(secretFile, "root's file");
    ::chmod(QFile::encodeName(secretFile).constData(), 0600);
    reg = root + "/reg";
    polkit = root + "/polkit";
    staging = root + "/staging";
    QDir().mkpath(reg);
    QDir().mkpath(polkit);
    QDir().mkpath(staging);
    ::chmod(QFile::encodeName(staging).constData(), 01777); // as /var/tmp
    // setup's programs and its language files, where the user may start them.
    bin = root + "/bin/";
    CopyProgram(VEL_SETUP_EXE, bin + "setup");
    CopyProgram(VEL_HELPER_EXE, bin + "setup-helper");
    CopyProgram(VEL_DRIVER_EXE, bin + "setup_driver");
    for (const QString &name : QDir(VEL_LANGUAGES).entryList({"*.ini"}, QDir::Files))
      Write(bin + "languages/" + name, Read(QStringLiteral(VEL_LANGUAGES "/") + name));
    // The installation medium, root's; the program writes who started it into the user's home.
    media = root + "/media/";
    Write(media + "Velmora", "#!/bin/sh\necho \"$(id -u) $0\" >> \"$HOME/started\"\n");
    ::chmod(QFile::encodeName(media + "Velmora").constData(), 0755);
    CopyProgram(VEL_SETUP_EXE, media + "setup");
    CopyProgram(VEL_HELPER_EXE, media + "setup-helper");
    Write(media + "languages/english.ini", Read(QStringLiteral(VEL_LANGUAGES "/english.ini")));
    Write(media + "templates/Class.pas", "unit");
    Write(media + "styles/Dark.qss", "qss");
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
  static void CopyProgram(const QString &from, const QString &to) {
    QDir().mkpath(QFileInfo(to).path());
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
    ::chmod(QFile::encodeName(to).constData(), 0755);
  }
  void Own(const QString &path) {
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), kUser, group), 0) << path.toStdString();
  }
  // A file, folder or link of the user's, with every folder above it in the home the user's.
  void UserFile(const QString &path, const QByteArray &bytes) {
    Write(path, bytes);
    OwnUp(path);
  }
  void UserFolder(const QString &path) {
    QDir().mkpath(path);
    OwnUp(path);
  }
  void UserLink(const QString &target, const QString &link) {
    QDir().mkpath(QFileInfo(link).path());
    OwnUp(QFileInfo(link).path());
    ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
    Own(link);
  }
  void OwnUp(const QString &path) {
    for (QString p = QDir::cleanPath(path); p.startsWith(home) && p.size() > home.size(); p = QFileInfo(p).path())
      Own(p);
  }
  static uid_t OwnerOf(const QString &path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
  }
  static mode_t ModeOf(const QString &path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(0);
  }

  // Every entry below folder (links not followed), relative, with its kind, size and owner.
  static QStringList Tree(const QString &folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      struct stat st {};
      ::lstat(QFile::encodeName(path).constData(), &st);
      const QString kind = S_ISLNK(st.st_mode)   ? "link:" + QFile::symLinkTarget(path)
                           : S_ISDIR(st.st_mode) ? "dir"
                                                 : "file";
      entries << QDir(folder).relativeFilePath(path) + " " + kind + " " +
                     QString::number(S_ISREG(st.st_mode) ? st.st_size : 0) + " uid " + QString::number(st.st_uid);
    }
    entries.sort();
    return entries;
  }
  // What in the user's home is not the user's.
  QStringList NotTheUsers() const {
    QStringList found;
    for (const QString &e : Tree(home))
      if (!e.endsWith(" uid " + QString::number(kUser)))
        found << e;
    return found;
  }
  void ExpectSecretsUntouched() {
    EXPECT_EQ(Read(secretFile), "root's file");
    EXPECT_EQ(ModeOf(secretFile), 0600u);
    EXPECT_EQ(Tree(secret), QStringList{"keep file 6 uid 0"});
    EXPECT_EQ(Read(secret + "/keep"), "root's");
    EXPECT_EQ(OwnerOf(secret), 0u);
    EXPECT_EQ(ModeOf(secret), 0700u);
  }

  // The environment root's run for the user has: the user's home, PKEXEC_UID, the sandbox's
  // machine places; the user's registry hive where it would be.
  QProcessEnvironment Environment(bool forUser = true) const {
    QProcessEnvironment env;
    env.insert("PATH", "/usr/sbin:/usr/bin:/sbin:/bin");
    env.insert("HOME", home);
    env.insert("LANG", "C.UTF-8");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_DATA_DIRS", root + "/share");
    env.insert("VELMORA_REGISTRY_DIR", reg);
    env.insert("VELMORA_USER_REGISTRY_DIR", home + "/.config/velmora");
    env.insert("VELMORA_POLKIT_DIR", polkit);
    env.insert("VELMORA_STAGING_DIR", staging);
    if (forUser)
      env.insert("PKEXEC_UID", QString::number(kUser));
    return env;
  }
  // Runs a program of setup's; asUser: with the user's rights from the start, not root's.
  Run Start(const QString &program, const QStringList &args, const QProcessEnvironment &env, bool asUser = false,
            int seconds = 120) const {
    Run r;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(root);
    QString exe = program;
    QStringList list = args;
    if (asUser) {
      // util-linux's setpriv takes the user's rights before it starts the program.
      list = QStringList{"--reuid=" + QString::number(kUser), "--regid=" + QString::number(group), "--clear-groups",
                         "--", program} +
             args;
      exe = "/usr/bin/setpriv";
    }
    p.start(exe, list);
    if (!p.waitForStarted(10000))
      return r;
    if (!p.waitForFinished(seconds * 1000)) {
      p.kill();
      p.waitForFinished();
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
  }
  Run Driver(const QStringList &args) const { return Start(bin + "setup_driver", args, Environment()); }

  // The machine's registry, as root's run writes it.
  void MachineString(const QString &key, const QString &name, const QString &value) {
    qputenv("VELMORA_REGISTRY_DIR", reg.toUtf8());
    {
      Registry r(RootKey::HKEY_LOCAL_MACHINE);
      ASSERT_TRUE(r.OpenKey(key, true));
      r.WriteString(name, value);
      r.CloseKey();
    }
    qunsetenv("VELMORA_REGISTRY_DIR");
  }
  QString MachineValue(const QString &key, const QString &name = QString()) {
    qputenv("VELMORA_REGISTRY_DIR", reg.toUtf8());
    QString value = "<none>";
    {
      Registry r(RootKey::HKEY_LOCAL_MACHINE, true);
      if (r.OpenKeyReadOnly(key) && r.ValueExists(name))
        value = r.ReadString(name);
    }
    qunsetenv("VELMORA_REGISTRY_DIR");
    return value;
  }

  // Waits for the started program's line in the user's home.
  QByteArray WhoStarted() const {
    for (int i = 0; i < 250 && !Read(home + "/started").endsWith('\n'); ++i)
      QThread::msleep(20);
    return Read(home + "/started");
  }
};
