// setup's windows started by root for an ordinary user (as "pkexec setup" leaves them) and by the
// user: the windows run as the user, only the helper with root's rights; nothing the user can
// write or link leads root anywhere, and nothing of an installation is left after its uninstall.
#include "common/TestDir.h"
#include "setup/core/TSetupTexts.h"
#include "tests/setup/ForUser.h"

#include <QRegularExpression>

namespace {

class SetupForUser : public ForUser {
protected:
  TestReleaseKey key;

  // A release as the program leaves it in the user's download folder: the archive and its version
  // file, and what the program unpacked beside them.
  QString Download(const QByteArray &program) {
    const QString folder = home + "/.cache/velmora-update-Ab12Cd/";
    Write(folder + "Velmora", program);
    ::chmod(QFile::encodeName(folder + "Velmora").constData(), 0755);
    Write(folder + "languages/english.ini", Read(QStringLiteral(VEL_LANGUAGES "/english.ini")) + "\n; new\n");
    Write(folder + "img/new.png", "png");
    Write(folder + "styles/Light.qss", "light");
    EXPECT_TRUE(PackUpdate(folder, key)) << "python3's zipfile";
    for (const QString &e : QStringList{"", "Velmora", "languages", "languages/english.ini", "img", "img/new.png",
                                        "styles", "styles/Light.qss", "velmora.zip", "version.txt"})
      Own(folder + e);
    OwnUp(folder);
    return folder;
  }

  // Installs, updates and uninstalls into target; the home is compared before and after.
  void RoundTrip(const QString &target, bool systemWide) {
    if (!HavePython())
      GTEST_SKIP() << "python3's zipfile makes the release archive";
    MachineString("\\Software\\Velmora\\Program", "UpdatePublicKey", key.Public());
    // What the user has before: a desktop, a menu folder, a note.
    UserFolder(home + "/Desktop");
    UserFolder(home + "/.local/share/applications");
    UserFolder(home + "/.local/opt");
    UserFolder(home + "/.cache");
    UserFile(home + "/notes.txt", "mine");
    const QStringList before = Tree(home);

    const Run install = Driver({"install", media, target});
    ASSERT_EQ(install.code, 0) << install.all().toStdString();
    EXPECT_TRUE(install.err.contains("U " + QString::number(kUser) + "\n")) << install.err.toStdString();
    // The windows act with the rights root gave them: no question about missing rights, and the
    // folder proposed is the one for everyone.
    EXPECT_FALSE(install.err.contains("Q " + TSetupTexts().LNGNoAdministrator)) << install.err.toStdString();
    EXPECT_TRUE(install.err.contains("P /opt/Velmora/\n")) << install.err.toStdString();
    const uid_t owner = systemWide ? 0 : kUser;
    for (const char *f : {"", "Velmora", "setup", "setup-helper", "languages/english.ini", "styles/Dark.qss",
                          "templates/Class.pas", "install.txt", "Velmora.desktop"})
      EXPECT_EQ(OwnerOf(target + QLatin1String(f)), owner) << f;
    EXPECT_EQ(ModeOf(target + "Velmora"), 0755u);
    const QStringList policies = QDir(polkit).entryList(QDir::Files);
    if (systemWide) {
      ASSERT_EQ(policies.size(), 1) << policies.join(" ").toStdString();
      const QString policy = QString::fromUtf8(Read(polkit + "/" + policies[0]));
      EXPECT_TRUE(policy.contains("<annotate key=\"org.freedesktop.policykit.exec.path\">" + target +
                                  "setup-helper</annotate>"))
          << policy.toStdString();
      EXPECT_TRUE(policy.contains("<allow_active>auth_admin</allow_active>")) << policy.toStdString();
    } else {
      EXPECT_TRUE(policies.isEmpty()) << policies.join(" ").toStdString();
    }
    EXPECT_EQ(OwnerOf(home + "/Desktop/Velmora.desktop"), kUser);
    EXPECT_EQ(OwnerOf(home + "/.local/share/applications/Velmora.desktop"), kUser);
    EXPECT_EQ(NotTheUsers().join("\n").toStdString(), "");

    // The update, as the program hands it over: setup for the installation, started for the user.
    const QString download = Download("#!/bin/sh\necho \"$(id -u) new\" >> \"$HOME/started\"\n");
    // (without a display: a job that fails ends with its log on the error output)
    QProcessEnvironment headless = Environment();
    headless.remove("QT_QPA_PLATFORM");
    const Run update = Start(target + "setup", {"-Update", target, download, "1.01"}, headless);
    EXPECT_EQ(update.code, 0) << update.all().toStdString() << Read(target + "update.txt").toStdString();
    EXPECT_TRUE(Read(target + "Velmora").contains("new"));
    EXPECT_EQ(Read(target + "img/new.png"), "png");
    EXPECT_EQ(OwnerOf(target + "img/new.png"), owner);
    EXPECT_EQ(OwnerOf(target + "update.txt"), owner);
    EXPECT_EQ(WhoStarted(), QByteArray::number(kUser) + " new\n");
    EXPECT_FALSE(QFileInfo::exists(download)) << "the download is removed after the update";
    EXPECT_EQ(NotTheUsers().join("\n").toStdString(), "");
    QFile::remove(home + "/started");

    const Run uninstall = Driver({"uninstall", target});
    ASSERT_EQ(uninstall.code, 0) << uninstall.all().toStdString();
    EXPECT_TRUE(uninstall.err.contains(QDir::cleanPath(target))) << "the question names the installation";
    EXPECT_FALSE(uninstall.err.contains("Q " + TSetupTexts().LNGNoAdministrator)) << uninstall.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target)) << Tree(target).join("\n").toStdString();
    EXPECT_EQ(QDir(polkit).entryList(QDir::Files), QStringList());
    EXPECT_EQ(Tree(home).join("\n").toStdString(), before.join("\n").toStdString());
    EXPECT_EQ(NotTheUsers().join("\n").toStdString(), "");
  }
};

} // namespace

TEST_F(SetupForUser, InstallUpdateAndUninstallInTheUsersOwnFolder) { RoundTrip(home + "/.local/opt/Velmora/", false); }

TEST_F(SetupForUser, InstallUpdateAndUninstallInAFolderForEveryone) {
  QDir().mkpath(root + "/opt");
  RoundTrip(root + "/opt/Velmora/", true);
  EXPECT_EQ(Tree(root + "/opt"), QStringList());
}

// The installer's folder and language dialogs, opened and cancelled in a setup root started for
// the user: Qt's dialog settings, the configuration folder and the font caches are written with
// the user's rights only, so the user's links lead nowhere and nothing in the home becomes root's.
// Root started for no one it knows, with the user's folders in its environment (su keeping the
// caller's), writes them in root's own places.
TEST_F(SetupForUser, TheDialogsRunWithTheUsersRights) {
  const QString rootsHome = root + "/roothome";
  QDir().mkpath(rootsHome);
  ::chmod(QFile::encodeName(rootsHome).constData(), 0700);
  QProcessEnvironment rootsOwn = Environment(false);
  rootsOwn.insert("HOME", rootsHome);
  rootsOwn.insert("XDG_CONFIG_HOME", home + "/.config");
  rootsOwn.insert("XDG_CACHE_HOME", home + "/.cache");
  rootsOwn.insert("FONTCONFIG_FILE", home + "/.config/fontconfig/fonts.conf");
  const struct {
    const char *who;
    QProcessEnvironment env;
    uid_t windows;
  } runs[] = {{"for the user", Environment(), kUser}, {"root's own", rootsOwn, 0}};
  const struct {
    const char *what;
    std::function<void()> prepare;
  } homes[] = {
      {"no configuration folder yet", [] {}},
      {"Qt's settings a link to root's file", [&] { UserLink(secretFile, home + "/.config/QtProject.conf"); }},
      {"Qt's settings a dangling link into root's folder",
       [&] { UserLink(secret + "/QtProject.conf", home + "/.config/QtProject.conf"); }},
      {"the font cache in root's folder",
       [&] {
         UserFile(home + "/.config/fontconfig/fonts.conf",
                  "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                  "  <cachedir>" +
                      secret.toUtf8() + "/fc</cachedir>\n  <cachedir>" + secret.toUtf8() +
                      "</cachedir>\n"
                      "  <dir>" +
                      home.toUtf8() + "/fonts</dir>\n</fontconfig>\n");
         UserFolder(home + "/fonts");
       }},
      {"the cache folder a link to root's folder", [&] { UserLink(secret, home + "/.cache"); }},
  };
  for (const auto &run : runs) {
    for (const auto &c : homes) {
      SCOPED_TRACE(std::string(run.who) + ": " + c.what);
      for (const QString &e : QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QFileInfo(home + "/" + e).isSymLink() || !QFileInfo(home + "/" + e).isDir()
            ? (void)QFile::remove(home + "/" + e)
            : (void)QDir(home + "/" + e).removeRecursively();
      }
      c.prepare();
      const Run r = Start(bin + "setup_driver", {"dialogs", media}, run.env);
      EXPECT_EQ(r.code, 0) << r.all().toStdString();
      EXPECT_TRUE(r.err.contains("U " + QString::number(run.windows) + "\n")) << r.err.toStdString();
      ExpectSecretsUntouched();
      EXPECT_EQ(NotTheUsers().join("\n").toStdString(), "");
      if (QFileInfo::exists(home + "/.config")) {
        EXPECT_EQ(OwnerOf(home + "/.config"), kUser);
      }
    }
  }
  // Root's dialogs kept their settings, in root's home.
  EXPECT_TRUE(QFileInfo::exists(rootsHome + "/.config/QtProject.conf")) << Tree(rootsHome).join("\n").toStdString();
}

// An uninstall from the installation medium removes only an installation setup made, which it
// names before; the medium, the user's shortcuts and settings stay when there is none.
TEST_F(SetupForUser, AnUninstallFromTheMediumRemovesOnlyAVerifiedInstallation) {
  UserFolder(home + "/Desktop");
  // The user's shortcut names the medium's program; the user's settings.
  UserFile(home + "/Desktop/Velmora.desktop",
           "[Desktop Entry]\nType=Application\nName=Velmora\nExec=\"" + media.toUtf8() + "Velmora\"\n");
  UserFile(home + "/.config/velmora/HKCU.hive", "");
  const QStringList mediumBefore = Tree(media), homeBefore = Tree(home);
  Run r = Driver({"uninstall", media});
  EXPECT_NE(r.code, 0) << r.all().toStdString();
  EXPECT_EQ(Tree(media).join("\n").toStdString(), mediumBefore.join("\n").toStdString());
  EXPECT_EQ(Tree(home).join("\n").toStdString(), homeBefore.join("\n").toStdString());

  // With a real installation in the proposed folder: asked about it, and answered "No".
  const QString inst = home + "/.local/opt/Velmora/";
  ASSERT_EQ(Driver({"install", media, inst}).code, 0);
  const QStringList installed = Tree(inst);
  r = Driver({"uninstall", media, "--target", inst, "--no", QDir::cleanPath(inst)});
  EXPECT_NE(r.code, 0) << r.all().toStdString();
  EXPECT_TRUE(r.err.contains(QDir::cleanPath(inst))) << r.err.toStdString();
  EXPECT_EQ(Tree(inst), installed);
  // and answered "Yes": that installation goes, the medium stays.
  r = Driver({"uninstall", media, "--target", inst});
  EXPECT_EQ(r.code, 0) << r.all().toStdString();
  EXPECT_FALSE(QFileInfo::exists(inst));
  EXPECT_EQ(Tree(media).join("\n").toStdString(), mediumBefore.join("\n").toStdString());
  EXPECT_EQ(NotTheUsers().join("\n").toStdString(), "");
}

// The user's links in the folder being installed lead nowhere: what they point at stays as it is.
TEST_F(SetupForUser, TheUsersLinksInTheInstallationFolderLeadNowhere) {
  const QString inst = home + "/.local/opt/Velmora/";
  UserFolder(inst);
  UserLink(secretFile, inst + "install.txt");
  UserLink(secret, inst + "languages");
  UserLink(secretFile, inst + "Velmora");
  UserLink(secret + "/new", inst + "setup-helper");
  const Run r = Driver({"install", media, inst});
  ExpectSecretsUntouched();
  EXPECT_FALSE(QFileInfo(inst + "install.txt").isSymLink()) << r.all().toStdString();
  EXPECT_FALSE(QFileInfo(inst + "Velmora").isSymLink());
  EXPECT_EQ(NotTheUsers().join("\n").toStdString(), "");
}

// Started by the user, setup runs the helper itself for the user's own folder and through pkexec
// for a folder of root's; a refused password takes the shortcuts back, a missing pkexec is named.
TEST_F(SetupForUser, StartedByTheUserItAsksPkexecOnlyForRootsFolders) {
  const QString fake = root + "/fakebin/";
  Write(fake + "pkexec", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/pkexec-args\"\nexit 126\n");
  ::chmod(QFile::encodeName(fake + "pkexec").constData(), 0755);
  UserFolder(home + "/Desktop");
  QDir().mkpath(root + "/opt");
  QProcessEnvironment env = Environment(false);
  env.insert("PATH", fake + ":/usr/bin:/bin");

  Run r = Start(bin + "setup_driver", {"install", media, root + "/opt/Velmora/"}, env, true);
  EXPECT_NE(r.code, 0);
  // Without root's rights the user is asked first, and the user's own folder is proposed.
  EXPECT_TRUE(r.err.contains("Q " + TSetupTexts().LNGNoAdministrator)) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("P " + home + "/.local/opt/Velmora/\n")) << r.err.toStdString();
  const QStringList args = QString::fromUtf8(Read(home + "/pkexec-args")).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(args.value(0), bin + "setup-helper") << r.all().toStdString();
  EXPECT_EQ(args.value(1), "install");
  EXPECT_TRUE(args.contains(root + "/opt/Velmora/"));
  EXPECT_TRUE(r.err.contains("Q " + TSetupTexts().LNGElevationRefused)) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(home + "/Desktop/Velmora.desktop"));
  EXPECT_FALSE(QFileInfo::exists(root + "/opt/Velmora"));
  QFile::remove(home + "/pkexec-args");

  env.insert("PATH", "/nonexistent");
  r = Start(bin + "setup_driver", {"install", media, root + "/opt/Velmora/"}, env, true);
  EXPECT_NE(r.code, 0);
  EXPECT_TRUE(r.err.contains("Q " + TSetupTexts().LNGNoElevation)) << r.err.toStdString();

  env.insert("PATH", fake + ":/usr/bin:/bin");
  const QString own = home + "/.local/opt/Velmora/";
  r = Start(bin + "setup_driver", {"install", media, own}, env, true);
  EXPECT_EQ(r.code, 0) << r.all().toStdString();
  EXPECT_FALSE(QFileInfo::exists(home + "/pkexec-args"));
  EXPECT_EQ(OwnerOf(own + "Velmora"), kUser);
  EXPECT_EQ(OwnerOf(own + "setup-helper"), kUser);
  EXPECT_EQ(NotTheUsers().join("\n").toStdString(), "");
}

// A desktop folder of the user's that leads to root's: the shortcut is not written, and the log
// says so.
TEST_F(SetupForUser, AShortcutNotWrittenIsLoggedAsFailed) {
  UserLink(secret, home + "/Desktop");
  const Run r = Driver({"install", media, home + "/.local/opt/Velmora/"});
  ExpectSecretsUntouched();
  EXPECT_NE(r.code, 0);
  EXPECT_TRUE(r.out.contains(
      FormatS(TSetupTexts().LNGLinkNotWritten, home + "/Desktop/Velmora.desktop", "").section(':', 0, 0)))
      << r.all().toStdString();
  EXPECT_EQ(NotTheUsers().join("\n").toStdString(), "");
}

// The settings writer, started by root for the user, writes none of the machine's values: the
// windows run as the user, who may not.
TEST_F(SetupForUser, TheMachinesValuesAreNotTheUsersToWrite) {
  MachineString("\\Software\\Velmora\\Program", "UpdatePublicKey", "the machine's");
  const QStringList before = Tree(reg);
  const Run r =
      Start(bin + "setup", {"-Registry", "Program|UpdatePublicKey|abc|s#Pascal|Language|x.ini|s"}, Environment());
  EXPECT_EQ(MachineValue("\\Software\\Velmora\\Program", "UpdatePublicKey"), "the machine's") << r.all().toStdString();
  EXPECT_EQ(MachineValue("\\Software\\Velmora\\Pascal", "Language"), "<none>");
  EXPECT_EQ(Tree(reg), before);
  EXPECT_EQ(NotTheUsers().join("\n").toStdString(), "");
}

// setup's jobs started by the program read the language file of the user's language, as the
// installer does: the update's log is in that language.
TEST(SetupProgram, AJobSpeaksTheUsersLanguage) {
  if (!HavePython())
    GTEST_SKIP() << "python3's zipfile makes the release archive";
  TTestDir tmp;
  const QString root = tmp.path(), bin = root + "/bin/", reg = root + "/reg";
  ForUser::CopyProgram(VEL_SETUP_EXE, bin + "setup");
  ForUser::CopyProgram(VEL_HELPER_EXE, bin + "setup-helper");
  for (const QString &name : QDir(VEL_LANGUAGES).entryList({"*.ini"}, QDir::Files))
    ForUser::Write(bin + "languages/" + name, ForUser::Read(QStringLiteral(VEL_LANGUAGES "/") + name));
  TestReleaseKey key;
  QDir().mkpath(reg);
  qputenv("VELMORA_REGISTRY_DIR", reg.toUtf8());
  {
    Registry r(RootKey::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(r.OpenKey("\\Software\\Velmora\\Program", true));
    r.WriteString("UpdatePublicKey", key.Public());
    r.CloseKey();
  }
  qunsetenv("VELMORA_REGISTRY_DIR");
  const QString release = root + "/release/";
  ForUser::Write(release + "Velmora", "#!/bin/sh\n");
  ForUser::Write(release + "setup", "setup");
  ::chmod(QFile::encodeName(release + "Velmora").constData(), 0755);
  ASSERT_TRUE(PackUpdate(release, key));
  const struct {
    const char *lang, *oldVersion;
  } cases[] = {{"pt_BR.UTF-8", "Versão antiga: 1.01"},
               {"pt_PT.UTF-8", "Versão antiga: 1.01"},
               {"nl_NL.UTF-8", "Oude versie: 1.01"},
               {"en_US.UTF-8", "Old Version: 1.01"},
               {"es_ES.UTF-8", "Versión antigua: 1.01"}};
  for (const auto &c : cases) {
    const QString inst = root + "/inst-" + QLatin1String(c.lang) + "/";
    ForUser::Write(inst + "Velmora", "old");
    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("HOME", root);
    env.insert("LANG", QLatin1String(c.lang)); // and no display: the job ends with its exit code
    env.insert("VELMORA_REGISTRY_DIR", reg);
    env.insert("VELMORA_POLKIT_DIR", root);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(bin + "setup", {"-Update", inst, release, "1.01"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString log = QString::fromUtf8(ForUser::Read(inst + "update.txt"));
    EXPECT_EQ(p.exitCode(), 0) << c.lang << "\n" << p.readAllStandardError().toStdString() << log.toStdString();
    EXPECT_TRUE(log.contains(QString::fromUtf8(c.oldVersion))) << c.lang << "\n" << log.toStdString();
  }
}
