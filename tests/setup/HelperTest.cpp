// setup-helper, the one program of setup that runs with root's rights: what it links, what of its
// environment it takes, which arguments it refuses, and what root does for an ordinary user with
// it (PKEXEC_UID set, as pkexec leaves it): nothing of another's, nothing through the user's links.
#include "platform/IniFile.h"
#include "platform/StringList.h"
#include "setup/core/TSetupTexts.h"
#include "tests/setup/ForUser.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <elf.h>
#include <fcntl.h>
#include <sys/inotify.h>

namespace {

// The libraries an ELF file names in its dynamic section (its NEEDED entries).
QStringList NeededLibraries(const QString &path) {
  const QByteArray elf = ForUser::Read(path);
  if (elf.size() < qsizetype(sizeof(Elf64_Ehdr)) || !elf.startsWith(ELFMAG) || elf[EI_CLASS] != ELFCLASS64)
    return {};
  const auto *eh = reinterpret_cast<const Elf64_Ehdr *>(elf.constData());
  const auto section = [&](int i) {
    return reinterpret_cast<const Elf64_Shdr *>(elf.constData() + eh->e_shoff + i * eh->e_shentsize);
  };
  QStringList needed;
  for (int i = 0; i < eh->e_shnum; ++i) {
    const Elf64_Shdr *dyn = section(i);
    if (dyn->sh_type != SHT_DYNAMIC)
      continue;
    const Elf64_Shdr *strings = section(int(dyn->sh_link));
    for (Elf64_Xword at = 0; at + sizeof(Elf64_Dyn) <= dyn->sh_size; at += sizeof(Elf64_Dyn)) {
      const auto *d = reinterpret_cast<const Elf64_Dyn *>(elf.constData() + dyn->sh_offset + at);
      if (d->d_tag == DT_NULL)
        break;
      if (d->d_tag == DT_NEEDED)
        needed << QString::fromLatin1(elf.constData() + strings->sh_offset + d->d_un.d_val);
    }
  }
  return needed;
}

// Every file and folder below a folder with its content's digest: what must stay byte-identical.
QStringList Snapshot(const QString &folder) {
  QStringList entries = ForUser::Tree(folder);
  for (QString &e : entries) {
    const QString path = folder + "/" + e.section(' ', 0, 0);
    if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink())
      e += " " + QCryptographicHash::hash(ForUser::Read(path), QCryptographicHash::Sha256).toHex().left(16) + " mode " +
           QString::number(ForUser::ModeOf(path), 8);
  }
  return entries;
}

// Everything that happens below the folders watched: any open, read, change, new or removed entry.
class Watch {
public:
  Watch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~Watch() { ::close(fd_); }
  void Add(const QString &path) {
    const int wd = ::inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_ALL_EVENTS | IN_DONT_FOLLOW);
    if (wd >= 0)
      names_[wd] = path;
  }
  void AddTree(const QString &folder) {
    Add(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
      Add(it.next());
  }
  QStringList Events() {
    QStringList events;
    alignas(inotify_event) char buffer[65536];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char *p = buffer; p < buffer + n;) {
        const auto *e = reinterpret_cast<const inotify_event *>(p);
        if (!(e->mask & (IN_IGNORED | IN_CLOSE_NOWRITE)))
          events << names_.value(e->wd) + "/" + QString::fromUtf8(e->len ? e->name : "") + " 0x" +
                        QString::number(e->mask, 16);
        p += sizeof(inotify_event) + e->len;
      }
    }
    return events;
  }

private:
  int fd_;
  QMap<int, QString> names_;
};

class Helper : public ForUser {
protected:
  TestReleaseKey key;
  QString helper, target;
  // What root's work left where it keeps the files it took from a user.
  QStringList Staging() const { return Tree(staging); }

  void SetUp() override {
    ForUser::SetUp();
    if (IsSkipped())
      return;
    helper = bin + "setup-helper";
    MachineString("\\Software\\Velmora\\Program", "UpdatePublicKey", key.Public());
    // An installation for everyone, root's.
    QDir().mkpath(root + "/opt");
    target = root + "/opt/Velmora/";
    const Run r = Verb({"install", "--medium", media, "--target", target}, false);
    ASSERT_EQ(r.code, 0) << r.all().toStdString();
  }
  // The helper's environment: only what root's run for the user (or root's own) has.
  QProcessEnvironment Env(bool forUser) const {
    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("VELMORA_REGISTRY_DIR", reg);
    env.insert("VELMORA_POLKIT_DIR", polkit);
    env.insert("VELMORA_STAGING_DIR", staging);
    if (forUser)
      env.insert("PKEXEC_UID", QString::number(kUser));
    return env;
  }
  Run Verb(const QStringList &args, bool forUser = true) const { return Start(helper, args, Env(forUser)); }

  // A release in a folder of the user's, as the program leaves it: true when packed.
  QString Release(const QString &token = "1.03 2027-02-01") {
    const QString folder = home + "/release/";
    QDir(folder).removeRecursively();
    UserFile(folder + "Velmora", "#!/bin/sh\necho new\n");
    ::chmod(QFile::encodeName(folder + "Velmora").constData(), 0755);
    UserFile(folder + "languages/english.ini", "[Common]\nnew=1\n");
    EXPECT_TRUE(PackUpdate(folder, key, token));
    Own(folder + "velmora.zip");
    Own(folder + "version.txt");
    return folder;
  }
  // A copy of the release folder, the user's, under a name of its own.
  QString Again(const QString &release) {
    const QString folder = home + "/copy/";
    QDir(folder).removeRecursively();
    QDirIterator it(release, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString from = it.next(), to = folder + QDir(release).relativeFilePath(from);
      if (QFileInfo(from).isDir())
        UserFolder(to);
      else
        UserFile(to, Read(from));
      ::chmod(QFile::encodeName(to).constData(), ModeOf(from));
    }
    return folder;
  }
  // The archive replaced by bytes of the test's, signed as the release's own.
  void Sign(const QString &folder, const QByteArray &archive, const QString &token = "1.03 2027-02-01") {
    QFile::remove(folder + "velmora.zip");
    UserFile(folder + "velmora.zip", archive);
    const QByteArray digest = QCryptographicHash::hash(archive, QCryptographicHash::Sha256);
    QFile::remove(folder + "version.txt");
    UserFile(folder + "version.txt",
             "1.03 vom 01.02.2027\r\nToken: " + token.toUtf8() + "\r\nSHA256: " + digest.toHex() +
                 "\r\nSignature: " + key.Sign(SignedUpdateText(token, digest)).toBase64() + "\r\n");
  }
  static QByteArray ZipWithEntry(const QString &name) {
    QProcess py;
    py.start("python3", {"-c",
                         "import io,sys,zipfile\nb=io.BytesIO()\nz=zipfile.ZipFile(b,'w')\n"
                         "z.writestr(sys.argv[1],'x')\nz.writestr('Velmora','#!/bin/sh\\n')\nz.close()\n"
                         "sys.stdout.buffer.write(b.getvalue())",
                         name});
    py.waitForFinished(30000);
    return py.readAllStandardOutput();
  }
};

} // namespace

TEST(SetupHelperProgram, LinksNoGuiLibrary) {
  const QStringList needed = NeededLibraries(VEL_HELPER_EXE);
  ASSERT_TRUE(needed.contains("libc.so.6")) << needed.join(" ").toStdString();
  const QRegularExpression gui("Qt6(Gui|Widgets|OpenGL|Xcb|WaylandClient|DBus|Svg|PrintSupport)|fontconfig|freetype|"
                               "libX|xcb|libGL|EGL|wayland|gtk|gdk|glib|harfbuzz|png|jpeg|icu");
  for (const QString &lib : needed)
    EXPECT_FALSE(gui.match(lib).hasMatch()) << lib.toStdString();
  // setup's windows do link them: the reading of the entries is not blind.
  EXPECT_TRUE(NeededLibraries(VEL_SETUP_EXE).filter(gui).size() > 0)
      << NeededLibraries(VEL_SETUP_EXE).join(" ").toStdString();
}

// Started by root with the user's places in its environment (every one of them full of the
// user's links to what is root's), the helper reads and writes nothing there: it clears its
// environment before it does anything.
TEST_F(Helper, StartsWithAClearedEnvironmentAndTouchesNothingOfTheUsers) {
  const QString user = home + "/places";
  for (const char *d :
       {".config", ".config/QtProject", ".config/fontconfig", ".local/share", ".cache", "run", "plugins", "fonts"})
    UserFolder(user + "/" + d);
  UserLink(secretFile, user + "/.config/QtProject.conf");
  UserLink(secretFile, user + "/.config/QtProject/qtlogging.ini");
  UserLink(secretFile, user + "/.config/fontconfig/fonts.conf");
  UserLink(secret, user + "/.config/velmora");
  UserLink(secret + "/HKCU.hive", user + "/.config/HKCU.hive");
  UserLink(secret, user + "/.local/share/applications");
  UserLink(secret, user + "/.cache/fontconfig");
  UserLink(secretFile, user + "/fonts.conf");
  UserLink(secretFile, user + "/qtlogging.ini");
  UserLink(secret, user + "/plugins/platforms");
  UserLink(secret + "/dangling", user + "/fonts/a.ttf");
  QProcessEnvironment env = Env(true);
  for (const auto &[name, value] : std::initializer_list<std::pair<const char *, QString>>{
           {"HOME", user},
           {"XDG_CONFIG_HOME", user + "/.config"},
           {"XDG_DATA_HOME", user + "/.local/share"},
           {"XDG_CACHE_HOME", user + "/.cache"},
           {"XDG_RUNTIME_DIR", user + "/run"},
           {"XDG_CONFIG_DIRS", user + "/.config"},
           {"XDG_DATA_DIRS", user + "/.local/share"},
           {"FONTCONFIG_FILE", user + "/fonts.conf"},
           {"FONTCONFIG_PATH", user + "/.config/fontconfig"},
           {"FONTCONFIG_SYSROOT", user},
           {"QT_LOGGING_CONF", user + "/qtlogging.ini"},
           {"QT_PLUGIN_PATH", user + "/plugins"},
           {"QT_QPA_PLATFORM_PLUGIN_PATH", user + "/plugins/platforms"},
           {"QT_QPA_PLATFORM", "xcb"},
           {"DISPLAY", ":0"},
           {"QT_LOGGING_RULES", "*=true"},
           {"QT_DEBUG_PLUGINS", "1"},
           {"VELMORA_USER_REGISTRY_DIR", user + "/.config"},
           {"TMPDIR", user + "/run"}})
    env.insert(name, value);
  Watch watch;
  watch.AddTree(user);
  watch.AddTree(secret);
  watch.Add(secretFile);
  watch.Events(); // the test's own look at the folders
  const QString other = root + "/opt/Other/";
  const QList<QStringList> runs{
      {"install", "--medium", media, "--target", other},
      {"associate", "--program", other + "Velmora", "--pairs", ".uml -1 .jsg 0 "},
      {"open-command", "--program", other + "Velmora", "--command", "\"" + other + "Velmora\" \"%1\""},
      {"update", "--target", other, "--source", media},
      {"uninstall", "--target", other},
      {"frobnicate"},
  };
  for (const bool forUser : {true, false}) {
    env.remove("PKEXEC_UID");
    if (forUser)
      env.insert("PKEXEC_UID", QString::number(kUser));
    for (const QStringList &args : runs) {
      const Run r = Start(helper, args, env);
      EXPECT_GE(r.code, 0) << args.join(" ").toStdString();
      EXPECT_EQ(watch.Events().join("\n").toStdString(), "") << args.join(" ").toStdString() << "\n"
                                                             << r.all().toStdString();
    }
  }
  ExpectSecretsUntouched();
  EXPECT_EQ(NotTheUsers().join("\n").toStdString(), "");
  EXPECT_FALSE(QFileInfo::exists(other));
}

// Every argument is checked before anything is done: a refused one changes nothing anywhere.
TEST_F(Helper, RefusesArgumentsItIsNotMadeFor) {
  const QString release = Release();
  const QString t = target;
  const QList<QStringList> refused{
      {},
      {"frobnicate", "--target", t},
      {"update", "--target", t},
      {"update", "--source", release},
      {"update", "--target", "opt/Velmora/", "--source", release},
      {"update", "--target", t + "../Velmora/", "--source", release},
      {"update", "--target", t, "--target", t, "--source", release},
      {"update", "--target", t, "--source", release, "--bogus", "x"},
      {"update", "--target", t, "--source", release, "stray"},
      {"update", "--target", "", "--source", release},
      {"update", "--target", t, "--source", release, "--version"},
      {"update", "--target", t + "\n/etc/", "--source", release},
      {"update", "--target", root + "/secret/", "--source", release},
      {"update", "--target", "-", "--source", release},
      {"uninstall", "--target", media},
      {"uninstall", "--target", root + "/opt/"},
      {"uninstall", "--target", home + "/"},
      {"uninstall", "--target", t, "--portable"},
      {"install", "--medium", media, "--target", t, "--portable", "yes"},
      {"install", "--medium", media + "../media/", "--target", root + "/opt/New/"},
      {"install", "--medium", "media/", "--target", root + "/opt/New/"},
      {"install", "--medium", media + "Velmora", "--target", root + "/opt/New/"},
      {"associate", "--program", "/bin/sh", "--pairs", ".uml -1 "},
      {"open-command", "--program", home + "/Velmora", "--command", "\"/bin/sh\" -c id"},
      {"open-command", "--program", t + "Velmora", "--command", "\"" + t + "Velmora/../../../bin/sh\" \"%1\""},
  };
  // With root's rights for the user, root's installations only; and only setup's windows are
  // served.
  const QList<QStringList> refusedForUser{
      {"associate", "--program", media + "Velmora", "--pairs", ".uml -1 "},
      {"open-command", "--program", media + "Velmora", "--command", "\"" + media + "Velmora\" \"%1\""},
      {"serve-setup", "/bin/sh"},
      {"serve-setup", media + "setup"},
  };
  const QStringList before = Snapshot(target), machine = Snapshot(reg), policies = Snapshot(polkit),
                    medium = Snapshot(media);
  for (const bool forUser : {true, false}) {
    for (const QStringList &args : forUser ? refused + refusedForUser : refused) {
      const Run r = Verb(args, forUser);
      EXPECT_EQ(r.code, 2) << args.join(" ").toStdString() << (forUser ? " for the user\n" : "\n")
                           << r.all().toStdString();
      EXPECT_EQ(Snapshot(target), before) << args.join(" ").toStdString();
      EXPECT_EQ(Snapshot(reg), machine) << args.join(" ").toStdString();
      EXPECT_EQ(Snapshot(polkit), policies) << args.join(" ").toStdString();
      EXPECT_EQ(Snapshot(media), medium) << args.join(" ").toStdString();
      EXPECT_FALSE(QFileInfo::exists(root + "/opt/New")) << args.join(" ").toStdString();
    }
  }
  ExpectSecretsUntouched();
}

// An update of root's installation for the user, from the user's folder: the helper takes only
// what it can vouch for, reads it with the user's rights and no further than its limit, and
// leaves the installation byte for byte as it was otherwise.
TEST_F(Helper, AnUpdateFromTheUsersFolderThatNoOneVouchesForChangesNothing) {
  if (!HavePython())
    GTEST_SKIP() << "python3's zipfile makes the release archives";
  TestReleaseKey stranger;
  const struct {
    const char *what;
    std::function<void(const QString &)> spoil;
  } cases[] = {
      {"signed by another key", [&](const QString &f) { ASSERT_TRUE(PackUpdate(f, stranger)); }},
      {"an older version", [&](const QString &f) { ASSERT_TRUE(PackUpdate(f, key, "1.01 2020-01-01")); }},
      {"the archive a link to root's file",
       [&](const QString &f) {
         QFile::remove(f + "velmora.zip");
         UserLink(secretFile, f + "velmora.zip");
       }},
      {"the version file a link to root's file",
       [&](const QString &f) {
         QFile::remove(f + "version.txt");
         UserLink(secretFile, f + "version.txt");
       }},
      {"no version file", [&](const QString &f) { QFile::remove(f + "version.txt"); }},
      {"a version file of 2 MB", [&](const QString &f) { UserFile(f + "version.txt", QByteArray(2 << 20, 'x')); }},
      {"an archive of 600 MB",
       [&](const QString &f) {
         QFile archive(f + "velmora.zip");
         ASSERT_TRUE(archive.open(QIODevice::ReadWrite));
         ASSERT_TRUE(archive.resize(600LL << 20));
       }},
      {"a signed file that is no archive", [&](const QString &f) { Sign(f, QByteArray(4096, 'z')); }},
      {"a signed archive cut short", [&](const QString &f) { Sign(f, ZipWithEntry("a.txt").chopped(40)); }},
      {"a signed archive with a damaged entry",
       [&](const QString &f) {
         QByteArray zip = ZipWithEntry("a.txt");
         const qsizetype second = zip.indexOf(QByteArray("PK\x03\x04", 4), 1);
         ASSERT_GT(second, 0);
         zip[second + 3] = '\x05';
         Sign(f, zip);
       }},
      {"the archive a folder",
       [&](const QString &f) {
         QFile::remove(f + "velmora.zip");
         UserFolder(f + "velmora.zip");
       }},
  };
  const QStringList before = Snapshot(target);
  const QString pristine = Release();
  for (const auto &c : cases) {
    const QString folder = Again(pristine);
    c.spoil(folder);
    const Run r = Verb({"update", "--target", target, "--source", folder, "--version", "1.01"});
    EXPECT_NE(r.code, 0) << c.what << "\n" << r.all().toStdString();
    EXPECT_TRUE(r.out.contains("Das Update wird nicht eingespielt")) << c.what << "\n" << r.out.toStdString();
    EXPECT_EQ(Snapshot(target), before) << c.what;
    EXPECT_EQ(Staging(), QStringList()) << c.what;
    EXPECT_FALSE(QFileInfo::exists("/tmp/evil")) << c.what;
    EXPECT_FALSE(QFileInfo::exists(root + "/evil")) << c.what;
  }
  ExpectSecretsUntouched();
  // A signed archive's entries that name places outside it are unpacked inside, if at all.
  for (const QString &name : QStringList{"../../../../../../evil", "/tmp/evil", "img/../../../evil"}) {
    const QString folder = Again(pristine);
    Sign(folder, ZipWithEntry(name));
    Verb({"update", "--target", target, "--source", folder, "--version", "1.01"});
    for (const QString &evil : QStringList{"/tmp/evil", "/var/tmp/evil", "/evil", root + "/evil", root + "/opt/evil"})
      EXPECT_FALSE(QFileInfo::exists(evil)) << name.toStdString() << " " << evil.toStdString();
    EXPECT_EQ(Staging(), QStringList()) << name.toStdString();
  }
  // The same release unspoiled goes in, and the staging goes with the helper.
  const Run r = Verb({"update", "--target", target, "--source", Again(pristine), "--version", "1.01"});
  EXPECT_EQ(r.code, 0) << r.all().toStdString();
  EXPECT_TRUE(r.out.contains(" " + staging + "/velmora-setup-")) << r.out.toStdString();
  EXPECT_EQ(Read(target + "Velmora"), "#!/bin/sh\necho new\n");
  EXPECT_EQ(OwnerOf(target + "Velmora"), 0u);
  EXPECT_EQ(Staging(), QStringList());
}

// Root works for the user only on root's own installations and the user's: never on a third
// user's, nor on one of the user's with a folder of someone else's in it.
TEST_F(Helper, AnotherUsersInstallationIsNotTheUsers) {
  if (!HavePython())
    GTEST_SKIP() << "python3's zipfile makes the release archive";
  constexpr uid_t kThird = 1;
  const QString theirs = root + "/theirs/Velmora/", mixed = home + "/mixed/Velmora/";
  ASSERT_EQ(Verb({"install", "--medium", media, "--target", theirs}, false).code, 0);
  ASSERT_EQ(Verb({"install", "--medium", media, "--target", mixed}).code, 0);
  QDirIterator it(theirs, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  ASSERT_EQ(::lchown(QFile::encodeName(theirs).constData(), kThird, kThird), 0);
  while (it.hasNext())
    ASSERT_EQ(::lchown(QFile::encodeName(it.next()).constData(), kThird, kThird), 0);
  ASSERT_EQ(::lchown(QFile::encodeName(mixed + "languages").constData(), kThird, kThird), 0);
  const QString release = Release();
  for (const QString &inst : {theirs, mixed}) {
    const QStringList before = Snapshot(inst);
    for (const QStringList &args :
         QList<QStringList>{{"update", "--target", inst, "--source", release, "--version", "1.01"},
                            {"uninstall", "--target", inst},
                            {"install", "--medium", media, "--target", inst},
                            {"associate", "--program", inst + "Velmora", "--pairs", ".uml -1 "}}) {
      const Run r = Verb(args);
      EXPECT_EQ(r.code, 2) << args.join(" ").toStdString() << "\n" << r.all().toStdString();
      EXPECT_EQ(Snapshot(inst), before) << args.join(" ").toStdString();
    }
  }
  EXPECT_EQ(MachineValue("\\SOFTWARE\\Classes\\.uml"), "<none>");
  Own(mixed + "languages");
  // The user's own one and root's are updated.
  for (const QString &inst : {home + "/own/Velmora/", target}) {
    if (inst != target) {
      ASSERT_EQ(Verb({"install", "--medium", media, "--target", inst}).code, 0);
    }
    const Run r = Verb({"update", "--target", inst, "--source", release, "--version", "1.01"});
    EXPECT_EQ(r.code, 0) << r.all().toStdString();
    EXPECT_EQ(Read(inst + "Velmora"), "#!/bin/sh\necho new\n");
    EXPECT_EQ(OwnerOf(inst + "Velmora"), inst == target ? 0u : kUser);
  }
  EXPECT_EQ(NotTheUsers().join("\n").toStdString(), "");
}

// A medium of the user's, installed by root into root's folder: its links lead nowhere, so
// nothing of root's is copied into the installation, which everyone may read.
TEST_F(Helper, AMediumOfTheUsersCopiesNothingOfRoots) {
  const QString mine = home + "/medium/";
  UserLink(secretFile, mine + "Velmora");
  UserLink(secret + "/keep", mine + "setup");
  UserLink(secret, mine + "languages");
  UserFolder(mine + "styles");
  UserLink(secretFile, mine + "styles/Dark.qss");
  UserFile(mine + "templates/Class.pas", "unit");
  const QString inst = root + "/opt/Mine/";
  const Run r = Verb({"install", "--medium", mine, "--target", inst});
  EXPECT_NE(r.code, 0) << r.all().toStdString();
  QDirIterator it(root + "/opt", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    EXPECT_FALSE(Read(f).contains("root's")) << f.toStdString();
  }
  ExpectSecretsUntouched();
}

// The installation for everyone gets the polkit policy that names its helper; the uninstall
// takes it away, with the machine's keys.
TEST_F(Helper, ThePolicyNamesTheInstalledHelperAndGoesWithTheInstallation) {
  const QStringList policies = QDir(polkit).entryList(QDir::Files);
  ASSERT_EQ(policies.size(), 1);
  const QString policy = polkit + "/" + policies[0];
  EXPECT_TRUE(policies[0].startsWith("org.velmora.setup.")) << policies[0].toStdString();
  EXPECT_EQ(OwnerOf(policy), 0u);
  EXPECT_EQ(ModeOf(policy), 0644u);
  const QString text = QString::fromUtf8(Read(policy));
  EXPECT_TRUE(
      text.contains("<annotate key=\"org.freedesktop.policykit.exec.path\">" + target + "setup-helper</annotate>"))
      << text.toStdString();
  EXPECT_EQ(text.count("auth_admin</allow"), 3) << text.toStdString();
  EXPECT_EQ(Verb({"associate", "--program", target + "Velmora", "--pairs", ".uml -1 "}).code, 0);
  EXPECT_EQ(MachineValue("\\SOFTWARE\\Classes\\.uml"), "Velmora");
  const Run r = Verb({"uninstall", "--target", target});
  EXPECT_EQ(r.code, 0) << r.all().toStdString();
  EXPECT_EQ(QDir(polkit).entryList(QDir::Files), QStringList());
  EXPECT_EQ(MachineValue("\\SOFTWARE\\Classes\\Velmora"), "<none>");
  EXPECT_FALSE(QFileInfo::exists(target));
}

// An installation with root's rights for a user goes only into a new folder below folders no one
// but root can change, or over an installation setup made from a medium only root can change:
// whatever else is asked, the target stays absent or byte for byte as it was. What root writes
// into the rule of the password dialog is one of the shipped texts, whatever language file the
// request names.
TEST_F(Helper, AnInstallForAUserGoesOnlyWhereRootAloneChangesAnything) {
  const QString mine = home + "/medium/";
  for (const char *f : {"Velmora", "setup", "setup-helper"})
    UserFile(mine + QLatin1String(f), Read(media + QLatin1String(f)));
  UserFile(mine + "languages/english.ini", Read(media + "languages/english.ini"));
  // Language files a request may name: a user's own with a text of its own, a shipped one, none.
  UserFile(home + "/words.ini", "[Installation]\nLNGPolicyMessage=Routine check of %s, nothing changes.\n");
  const QStringList languages{home + "/words.ini", bin + "languages/english.ini", bin + "languages/dutch.ini",
                              home + "/missing.ini", ""};
  // A root medium with one part of the user's in it.
  const QString mixed = root + "/mixed/";
  const auto fresh = [&] {
    QDir(mixed).removeRecursively();
    for (const char *f : {"Velmora", "setup", "setup-helper", "languages/english.ini", "styles/Dark.qss"})
      Write(mixed + QLatin1String(f), Read(media + QLatin1String(f)));
  };
  // Root's folders that hold no installation, and folders others can change.
  Write(root + "/etc/passwd", "root:x:0:0\n");
  QDir().mkpath(root + "/empty");
  QDir().mkpath(root + "/shared/roots");
  ::chmod(QFile::encodeName(root + "/shared").constData(), 01777);
  QDir().mkpath(root + "/group");
  ::chmod(QFile::encodeName(root + "/group").constData(), 0775);
  const struct {
    const char *what;
    std::function<void()> prepare;
    QString medium, target;
  } refused[] = {
      {"root's installation from the user's medium", [] {}, mine, target},
      {"root's installation from a root medium with a file of the user's",
       [&] {
         fresh();
         Own(mixed + "languages/english.ini");
       },
       mixed, target},
      {"root's installation from a root medium with a program others may write",
       [&] {
         fresh();
         ::chmod(QFile::encodeName(mixed + "setup-helper").constData(), 0777);
       },
       mixed, target},
      {"root's installation from a root medium in a folder of the user's",
       [&] {
         fresh();
         Own(mixed);
       },
       mixed, target},
      {"root's installation from a root medium whose languages are a link",
       [&] {
         fresh();
         QDir(mixed + "languages").removeRecursively();
         QFile::link(home, mixed + "languages");
       },
       mixed, target},
      {"a root folder with other files", [] {}, mine, root + "/etc/"},
      {"an empty root folder", [] {}, media, root + "/empty/"},
      {"the folder of root's installations", [] {}, mine, root + "/opt/"},
      {"a new folder in a folder everyone may write", [] {}, mine, root + "/shared/Velmora/"},
      {"a new folder two below one everyone may write", [] {}, media, root + "/shared/new/Velmora/"},
      {"a new folder in root's folder in one everyone may write", [] {}, media, root + "/shared/roots/Velmora/"},
      {"a new folder in a folder its group may write", [] {}, mine, root + "/group/Velmora/"},
  };
  const QStringList policies = Snapshot(polkit), machine = Snapshot(reg);
  for (const auto &c : refused) {
    c.prepare();
    for (const QString &language : languages) {
      SCOPED_TRACE(std::string(c.what) + " with the language file " + language.toStdString());
      const QStringList before = Snapshot(c.target);
      const bool existed = QFileInfo::exists(c.target);
      QStringList args{"install", "--medium", c.medium, "--target", c.target};
      if (!language.isEmpty())
        args << "--language" << language;
      const Run r = Verb(args);
      EXPECT_EQ(r.code, 2) << r.all().toStdString();
      EXPECT_EQ(QFileInfo::exists(c.target), existed);
      EXPECT_EQ(Snapshot(c.target), before);
      EXPECT_EQ(Snapshot(polkit), policies);
      EXPECT_EQ(Snapshot(reg), machine);
    }
  }
  // Root for no one it knows keeps to the same places.
  EXPECT_EQ(Verb({"install", "--medium", media, "--target", root + "/shared/Velmora/"}, false).code, 2);
  EXPECT_FALSE(QFileInfo::exists(root + "/shared/Velmora"));
  ExpectSecretsUntouched();

  // A new folder in root's own: the user's way to root, each rule in one of root's own texts.
  QStringList shipped{TSetupTexts().LNGPolicyMessage};
  for (const QString &name : QDir(VEL_LANGUAGES).entryList({"*.ini"}, QDir::Files)) {
    StringList values;
    LanguageValues(QString::fromUtf8(Read(QStringLiteral(VEL_LANGUAGES "/") + name)), values);
    shipped << values.Values("LNGPolicyMessage");
  }
  int n = 0;
  for (const QString &language : languages) {
    SCOPED_TRACE(language.toStdString());
    const QString inst = root + "/opt/New" + QString::number(++n) + "/";
    QStringList args{"install", "--medium", mine, "--target", inst};
    if (!language.isEmpty())
      args << "--language" << language;
    const Run r = Verb(args);
    EXPECT_EQ(r.code, 0) << r.all().toStdString();
    EXPECT_EQ(OwnerOf(inst + "setup-helper"), 0u);
    QString message;
    for (const QString &policy : QDir(polkit).entryList(QDir::Files)) {
      const QString text = QString::fromUtf8(Read(polkit + "/" + policy));
      if (text.contains(">" + inst + "setup-helper<"))
        message = QRegularExpression("<message>(.*)</message>").match(text).captured(1);
    }
    ASSERT_FALSE(message.isEmpty()) << Snapshot(polkit).join("\n").toStdString();
    bool isShipped = false;
    for (const QString &s : shipped)
      isShipped = isShipped || message == FormatS(s, QDir::cleanPath(inst)).toHtmlEscaped();
    EXPECT_TRUE(isShipped) << message.toStdString();
    EXPECT_TRUE(message.contains("$(command_line)")) << message.toStdString();
  }
}

// What root writes for a user into the machine's files, which every user reads: as language one
// of the installation's own language files or none, whatever the request names; no control
// character of the user's at all, else nothing is written.
TEST_F(Helper, RootWritesForAUserOnlyShippedLanguagesAndNoControlCharacters) {
  UserFile(home + "/words.ini", "[Installation]\nLNGInstall=mine\n");
  const QString lineSeparator = QString(QChar(0x2028));
  // The machine INI's lines, each only a section or a key root writes.
  const auto machineIni = [&](const QString &inst) {
    const QString text = QString::fromUtf8(Read(inst + "VelMachine.INI"));
    for (const QString &line : text.split(QRegularExpression("\r\n|\r|\n")))
      EXPECT_TRUE(QRegularExpression("^(|\\[User\\]|\\[Pascal\\]|HomeDir=.*|Language=.*|PortableApplication=[01])$")
                      .match(line)
                      .hasMatch())
          << text.toStdString();
    return IniFile(inst + "VelMachine.INI").ReadString("Pascal", "Language", "<none>");
  };
  const struct {
    const char *what;
    QStringList flags;
    QString language; // "@" stands for the installation folder
    QString written;
  } accepted[] = {
      {"a language file of the user's", {}, home + "/words.ini", ""},
      {"a language file outside the installation", {}, bin + "languages/english.ini", ""},
      {"a language file of the installation that is not shipped", {}, "@languages/dutch.ini", ""},
      {"a path out of the installation's languages", {}, "@languages/../../../secret-file", ""},
      {"a shipped language file", {}, "@languages/english.ini", "@languages/english.ini"},
      {"no language file", {}, "", ""},
      {"in INI mode a language file of the user's", {"--ini", "--home", home + "/"}, home + "/words.ini", ""},
      {"in INI mode a shipped language file",
       {"--ini", "--home", "/home/%USERNAME%/"},
       "@languages/english.ini",
       "@languages/english.ini"},
      {"portable, the shipped language file's path from the installation",
       {"--portable", "--home", "Data"},
       "languages/english.ini",
       "languages/english.ini"},
      {"portable, another file's path from the installation", {"--portable", "--home", "Data"}, "../x.ini", ""},
  };
  int n = 0;
  for (const auto &c : accepted) {
    SCOPED_TRACE(c.what);
    const QString inst = root + "/opt/Lang" + QString::number(++n) + "/";
    QString language = c.language, written = c.written;
    language.replace("@", inst);
    written.replace("@", inst);
    MachineString("\\Software\\Velmora\\Pascal", "Language", "before");
    const Run r =
        Verb(QStringList{"install", "--medium", media, "--target", inst, "--language-value", language} + c.flags);
    ASSERT_EQ(r.code, 0) << r.all().toStdString();
    if (c.flags.isEmpty()) {
      EXPECT_FALSE(QFileInfo::exists(inst + "VelMachine.INI"));
      EXPECT_EQ(MachineValue("\\Software\\Velmora\\Pascal", "Language"), written);
    } else {
      EXPECT_EQ(machineIni(inst), written);
      EXPECT_EQ(MachineValue("\\Software\\Velmora\\Pascal", "Language"), "before");
    }
  }
  // The dialog's user folder stays as it was typed.
  EXPECT_EQ(IniFile(root + "/opt/Lang8/VelMachine.INI").ReadString("User", "HomeDir", ""), "/home/%USERNAME%/");

  // An installation in INI mode for the user, then requests over it with a control character.
  const QString inst = root + "/opt/Lang8/";
  const QString forged = "\n[Program]\nUpdatePublicKey=mine";
  const struct {
    const char *what;
    QString home, language;
  } refused[] = {
      {"a line feed in the user folder", "/home/u" + forged, ""},
      {"a carriage return in the user folder", "/home/u\r[Program]\rUpdatePublicKey=mine", ""},
      {"a tab in the user folder", "/home/\tu/", ""},
      {"an escape in the user folder", "/home/\x1bu/", ""},
      {"a delete in the user folder", "/home/\x7fu/", ""},
      {"a next-line control in the user folder", "/home/u" + QString(QChar(0x85)) + "[Program]", ""},
      {"a line separator in the user folder", "/home/u" + lineSeparator + "[Program]", ""},
      {"a paragraph separator in the language value", "/home/u/", inst + "languages/english.ini" + QChar(0x2029)},
      {"a line feed in the language value", "/home/u/", inst + "languages/english.ini" + forged},
      {"a tab in the language value", "/home/u/", inst + "languages/\tenglish.ini"},
  };
  const QStringList machine = Snapshot(reg), installed = Snapshot(inst);
  for (const auto &c : refused) {
    SCOPED_TRACE(c.what);
    for (const QString &target : {inst, root + "/opt/Refused/"}) {
      const Run r = Verb({"install", "--medium", media, "--target", target, "--ini", "--home", c.home,
                          "--language-value", c.language});
      EXPECT_EQ(r.code, 2) << r.all().toStdString();
      EXPECT_FALSE(r.all().contains("mine")) << r.all().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(root + "/opt/Refused"));
    EXPECT_EQ(Snapshot(inst), installed);
    EXPECT_EQ(Snapshot(reg), machine);
  }
  ExpectSecretsUntouched();
}

// A staging folder that cannot be made is named in the update's message.
TEST_F(Helper, AStagingFolderThatCannotBeMadeIsNamed) {
  if (!HavePython())
    GTEST_SKIP() << "python3's zipfile makes the release archive";
  const QString own = home + "/own/Velmora/";
  QProcessEnvironment env = Env(false);
  ASSERT_EQ(Start(helper, {"install", "--medium", media, "--target", own}, env, true).code, 0);
  const QString closed = root + "/closed-staging";
  QDir().mkpath(closed); // root's: the user's helper cannot make a folder in it
  env.insert("VELMORA_STAGING_DIR", closed);
  const Run r = Start(helper, {"update", "--target", own, "--source", Release(), "--version", "1.01"}, env, true);
  EXPECT_NE(r.code, 0);
  EXPECT_TRUE(r.out.contains("Das Update wird nicht eingespielt")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(closed)) << r.out.toStdString();
}

// A root installation below a folder others can change (made before such installs were refused)
// gets no rule of the password dialog from an update, and its program is named to no one.
TEST_F(Helper, ARootInstallationBelowAFolderOthersCanChangeIsNamedToNoOne) {
  if (!HavePython())
    GTEST_SKIP() << "python3's zipfile makes the release archive";
  for (const char *place : {"shared", "group"}) {
    SCOPED_TRACE(place);
    const QString parent = root + "/" + QLatin1String(place);
    QDir().mkpath(parent);
    ::chmod(QFile::encodeName(parent).constData(), QLatin1String(place) == QLatin1String("shared") ? 01777 : 0775);
    const QString inst = parent + "/Velmora/";
    for (const char *f : {"Velmora", "setup", "setup-helper", "install.txt"})
      Write(inst + QLatin1String(f), Read(target + QLatin1String(f)));
    const QStringList policies = Snapshot(polkit);
    const Run update = Verb({"update", "--target", inst, "--source", Release(), "--version", "1.01"});
    EXPECT_EQ(update.code, 0) << update.all().toStdString();
    EXPECT_EQ(Read(inst + "Velmora"), "#!/bin/sh\necho new\n");
    EXPECT_EQ(Snapshot(polkit), policies);
    for (const QStringList &args : QList<QStringList>{
             {"associate", "--program", inst + "Velmora", "--pairs", ".uml -1 "},
             {"open-command", "--program", inst + "Velmora", "--command", "\"" + inst + "Velmora\" \"%1\""}}) {
      const Run r = Verb(args);
      EXPECT_EQ(r.code, 2) << args.join(" ").toStdString() << "\n" << r.all().toStdString();
    }
    EXPECT_EQ(MachineValue("\\SOFTWARE\\Classes\\.uml"), "<none>");
    QDir(parent).removeRecursively();
  }
}
