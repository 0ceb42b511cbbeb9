// setup's windows started by root for an ordinary user (as "pkexec setup" leaves them) and by the
// user: the windows run as the user, only the helper with root's rights; nothing the user can
// write or link leads root anywhere, and nothing of an installation is left after its uninstall.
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
    for (const QString &e : QStringList{"", "Velmora", "languages", "languages/english.ini", "img", "img/new.png", "styles",
                                        "styles/Light.qss", "velmora.zip", "version.txt"})
      Own(folder + e);
    OwnUp(folder);
    return folder;
  }

  // Installs, updates and uninstalls into target; the home is compared before and after.
  void RoundTrip(const QString &target, bool systemWide) {
    if (!HavePython()) GTEST_SKIP() << "python3's zipfile makes the release archive";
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
    const uid_t owner = systemWide ? 0 : kUser;
    for (const char *f : {"", "Velmora", "setup", "setup-helper", "languages/english.ini", "styles/Dark.qss",
                          "templates/Class.pas", "install.txt", "Velmora.desktop"})
      EXPECT_EQ(OwnerOf(target + QLatin1String(f)), owner) << f;
    EXPECT_EQ(ModeOf(target + "Velmora"), 0755u);
    const QStringList policies = QDir(polkit).entryList(QDir::Files);
    if (systemWide) {
      ASSERT_EQ(policies.size(), 1) << policies.join(" ").toStdString();
      const QString policy = QString::fromUtf8(Read(polkit + "/" + policies[0]));
      EXPECT_TRUE(policy.contains("<annotate key=\"org.freedesktop.policykit.exec.path\">" + target + "setup-helper</annotate>"))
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
    const Run update = Start(target + "setup", {"-Update", target, download, "1.01"}, Environment());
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
    EXPECT_FALSE(QFileInfo::exists(target)) << Tree(target).join("\n").toStdString();
    EXPECT_EQ(QDir(polkit).entryList(QDir::Files), QStringList());
    EXPECT_EQ(Tree(home).join("\n").toStdString(), before.join("\n").toStdString());
    EXPECT_EQ(NotTheUsers().join("\n").toStdString(), "");
  }
};

} // namespace

TEST_F(SetupForUser, InstallUpdateAndUninstallInTheUsersOwnFolder) {
  RoundTrip(home + "/.local/opt/Velmora/", false);
}

TEST_F(SetupForUser, InstallUpdateAndUninstallInAFolderForEveryone) {
  QDir().mkpath(root + "/opt");
  RoundTrip(root + "/opt/Velmora/", true);
  EXPECT_EQ(Tree(root + "/opt"), QStringList());
}
