// setup with root's rights for an ordinary user (pkexec sets PKEXEC_UID): nothing the user can
// write or link leads root anywhere, what belongs to the user is made with the user's rights, and
// whatever setup starts runs as that user.
#include "SetupSandbox.h"

#include "platform/ScriptedDialogs.h"
#include "setup/SetupUtils.h"
#include "setup/TFMemo.h"
#include "setup/TFSetup.h"
#include "setup/TFUpdater.h"
#include "setup/core/TSetupTexts.h"
#include "tests/setup/UpdateArchive.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QThread>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kUser = 65534;

class RootForUser : public SetupSandbox {
protected:
  gid_t group = 0;
  QString home, secret, secretFile, src;
  ScriptedDialogs dialogs;

  void SetUp() override {
    SetupSandbox::SetUp();
    const passwd *pw = ::getpwuid(kUser);
    if (::geteuid() != 0 || !pw) GTEST_SKIP() << "needs root and the user " << kUser << ", as setup under pkexec has";
    group = pw->pw_gid;
    ::chmod(QFile::encodeName(root).constData(), 0755);
    home = root + "/home";
    // The user's home as it is before the first installation: no desktop, no ~/.local/share.
    QDir(home + "/Desktop").removeRecursively();
    QDir(home + "/.local").removeRecursively();
    Own(home);
    Own(home + "/.config");
    // What only root may touch: it must stay as it is.
    secret = root + "/secret";
    Write(secret + "/keep", "root's");
    ::chmod(QFile::encodeName(secret).constData(), 0700);
    secretFile = root + "/secret-file";
    Write(secretFile, "root's file");
    ::chmod(QFile::encodeName(secretFile).constData(), 0600);
    // The installation media, made by root.
    src = root + "/media/";
    Write(src + "Velmora", "#!/bin/sh\nid -u > \"$(dirname \"$0\")/who\"\n");
    ::chmod(QFile::encodeName(src + "Velmora").constData(), 0755);
    Write(src + "setup", "setup");
    Write(src + "languages/english.ini", "[Installation]\nCaption=Setup for Velmora\n");
    Write(src + "styles/Dark.qss", "qss");
    ::chmod(QFile::encodeName(root + "/media").constData(), 0755);
    qputenv("PKEXEC_UID", QByteArray::number(kUser));
  }
  void TearDown() override {
    qunsetenv("PKEXEC_UID");
    SetupSandbox::TearDown();
  }
  void Own(const QString &path) {
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), kUser, group), 0) << path.toStdString();
  }
  // A folder or link of the user's, as the user would have made it.
  void UserFolder(const QString &path) {
    QDir().mkpath(path);
    for (QString p = path; p.startsWith(home) && p != home; p = QFileInfo(p).path()) Own(p);
  }
  void UserLink(const QString &target, const QString &link) {
    ASSERT_TRUE(QFile::link(target, link));
    Own(link);
  }
  static uid_t OwnerOf(const QString &path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
  }
  void ExpectSecretsUntouched() {
    EXPECT_EQ(Read(secretFile), "root's file");
    EXPECT_EQ(QDir(secret).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"keep"});
    EXPECT_EQ(Read(secret + "/keep"), "root's");
    EXPECT_EQ(OwnerOf(secret), 0u);
  }
  std::unique_ptr<TFSetup> Form() {
    auto form = std::make_unique<TFSetup>();
    form->Starting = false;
    form->SourceFolder = src;
    return form;
  }
  // The program started from a root-run setup writes who it runs as.
  QByteArray WhoStarted(const QString &folder) {
    for (int i = 0; i < 250 && !Read(folder + "who").endsWith('\n'); ++i) QThread::msleep(20);
    return Read(folder + "who").trimmed();
  }
};

} // namespace

// The installation goes into the user's own folder by default, made and written with the user's
// rights; the user's links there (log, languages, styles) lead nowhere; the desktop's folders
// are the user's; the program starts as the user.
TEST_F(RootForUser, InstallsIntoTheUsersFolderAsTheUser) {
  auto form = Form();
  const QString inst = home + "/.local/opt/Velmora/";
  EXPECT_EQ(form->EFolder->text(), inst);
  form->BInstallClick();
  EXPECT_FALSE(form->Fehler) << form->Memo->Lines().join("\n").toStdString();
  for (const char *f : {"", "Velmora", "setup", "languages/english.ini", "styles/Dark.qss", "install.txt", "Velmora.desktop"})
    EXPECT_EQ(OwnerOf(inst + QLatin1String(f)), kUser) << f;
  for (const char *d : {"/Desktop", "/Desktop/Velmora.desktop", "/.local", "/.local/share", "/.local/share/applications",
                        "/.local/share/applications/Velmora.desktop"})
    EXPECT_EQ(OwnerOf(home + QLatin1String(d)), kUser) << d;
  EXPECT_FALSE(QFileInfo::exists(home + "/.local/share/Trash"));
  ASSERT_EQ(form->Memo->Installation, 0);
  ASSERT_EQ(form->Memo->ProgramFolder, inst);
  form->Memo->BCloseClick();
  EXPECT_EQ(WhoStarted(inst), QByteArray::number(kUser));
}

TEST_F(RootForUser, TheUsersLinksInTheInstallationFolderLeadNowhere) {
  const QString inst = home + "/.local/opt/Velmora/";
  UserFolder(inst);
  UserLink(secretFile, inst + "install.txt");
  UserLink(secret, inst + "languages");
  UserLink(secret, inst + "styles");
  UserLink(secretFile, inst + "Velmora");
  auto form = Form();
  form->BInstallClick();
  ExpectSecretsUntouched();
  EXPECT_FALSE(QFileInfo(inst + "install.txt").isSymLink());
  EXPECT_EQ(OwnerOf(inst + "install.txt"), kUser);
  EXPECT_FALSE(QFileInfo(inst + "Velmora").isSymLink());
  EXPECT_TRUE(form->Fehler); // languages and styles could not be copied through the links
}

// A shortcut whose folder leads elsewhere is not written, and the log says so.
TEST_F(RootForUser, AShortcutNotWrittenIsLoggedAsFailed) {
  UserFolder(home + "/.local/share");
  UserLink(secret, home + "/Desktop");
  auto form = Form();
  form->BInstallClick();
  ExpectSecretsUntouched();
  const QString log = form->Memo->Lines().join("\n");
  EXPECT_TRUE(log.contains(FormatS(TSetupTexts().LNGLinkNotWritten, home + "/Desktop/Velmora.desktop", "").section(':', 0, 0)))
      << log.toStdString();
  EXPECT_NE(form->Memo->Installation, 0);
}

// The uninstaller removes the installation this setup belongs to, with the user's rights for the
// user's folder; a shortcut of the user's names no folder to it, links inside lead nowhere, and
// nothing is left: no trash, no folder.
TEST_F(RootForUser, UninstallsOnlyItsOwnInstallationAndLeavesNothing) {
  const QString inst = home + "/.local/opt/Velmora/";
  {
    auto installer = Form();
    installer->BInstallClick();
    ASSERT_FALSE(installer->Fehler) << installer->Memo->Lines().join("\n").toStdString();
  }
  // A fake installation the user made, named by the user's desktop shortcut.
  const QString fake = home + "/fake/";
  UserFolder(fake);
  Write(fake + "Velmora", "x");
  Own(fake + "Velmora");
  UserLink(secret, fake + "styles");
  Write(home + "/Desktop/Velmora.desktop", "[Desktop Entry]\nType=Application\nExec=" + (fake + "Velmora").toUtf8() + "\n");
  Own(home + "/Desktop/Velmora.desktop");
  // and a link inside the real one
  QDir(inst + "styles").removeRecursively();
  UserLink(secret, inst + "styles");
  Write(inst + "Data-of-the-user.txt", "mine");
  Own(inst + "Data-of-the-user.txt");

  auto form = Form();
  form->SourceFolder = inst; // the installed setup runs
  form->BDeinstallClick();
  ASSERT_EQ(form->Memo->Installation, 1) << dialogs.questions.size();
  ExpectSecretsUntouched();
  EXPECT_TRUE(QFileInfo::exists(fake + "Velmora"));
  EXPECT_TRUE(QFileInfo(fake + "styles").isSymLink());
  EXPECT_FALSE(QFileInfo::exists(inst + "Velmora"));
  EXPECT_FALSE(QFileInfo::exists(inst + "languages"));
  EXPECT_FALSE(QFileInfo::exists(home + "/.local/share/Trash"));
  form.reset();
  EXPECT_EQ(QDir(inst).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList({"Data-of-the-user.txt", "styles"}));
  QFile::remove(inst + "Data-of-the-user.txt");
}

TEST_F(RootForUser, AnUninstallationLeavesNoFolderBehind) {
  const QString inst = home + "/.local/opt/Velmora/";
  {
    auto installer = Form();
    installer->BInstallClick();
    ASSERT_FALSE(installer->Fehler) << installer->Memo->Lines().join("\n").toStdString();
  }
  Write(inst + "update.txt", "log");
  Own(inst + "update.txt");
  auto form = Form();
  form->SourceFolder = inst;
  form->BDeinstallClick();
  form.reset();
  EXPECT_FALSE(QFileInfo::exists(inst)) << QDir(inst).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                                               .join(" ").toStdString();
  EXPECT_FALSE(QFileInfo::exists(home + "/.local/share/Trash"));
  EXPECT_FALSE(QFileInfo::exists(home + "/Desktop/Velmora.desktop"));
}

// The update job with root's rights: the archive is checked by setup itself, the copy comes from
// what it unpacked where only root writes, the user's installation is written as the user, and
// the program starts as the user.
class RootUpdateForUser : public RootForUser {
protected:
  TestReleaseKey key;
  QString inst, update;
  void SetUp() override {
    RootForUser::SetUp();
    if (IsSkipped()) return;
    if (!HavePython()) GTEST_SKIP() << "python3's zipfile makes the release archive";
    SetString(RootKey::HKEY_LOCAL_MACHINE, "\\Software\\Velmora\\Program", "UpdatePublicKey", key.Public());
    inst = home + "/.local/opt/Velmora/";
    UserFolder(inst);
    Write(inst + "Velmora", "old");
    Own(inst + "Velmora");
    // The user's download folder.
    update = home + "/download/";
    Write(update + "Velmora", "#!/bin/sh\nid -u > \"$(dirname \"$0\")/who\"\n");
    ::chmod(QFile::encodeName(update + "Velmora").constData(), 0755);
    Write(update + "languages/english.ini", "[Common]\nnew=1\n");
    Write(update + "setup", "new setup");
    ASSERT_TRUE(PackUpdate(update, key));
    for (const QString &p : QDir(update).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) Own(update + p);
    Own(update + "languages/english.ini");
    UserFolder(update + "languages");
  }
  std::unique_ptr<TFUpdater> Job(const QStringList &args) {
    auto u = std::make_unique<TFUpdater>(args, texts);
    u->WaitMilliseconds = 0;
    return u;
  }
  TSetupTexts texts;
};

TEST_F(RootUpdateForUser, CopiesOnlyTheCheckedArchiveAsTheUserAndStartsTheProgramAsTheUser) {
  // What the user's folder holds besides the archive counts for nothing.
  Write(update + "Velmora", "#!/bin/sh\ntouch /tmp/velmora-evil\n");
  UserLink(secretFile, inst + "update.txt");
  auto job = Job({"-Update", inst, update, "1.01"});
  job->MakeUpdate();
  ASSERT_FALSE(job->Error) << job->LogLines().join("\n").toStdString();
  EXPECT_TRUE(Read(inst + "Velmora").contains("id -u"));
  EXPECT_EQ(Read(inst + "languages/english.ini"), "[Common]\nnew=1\n");
  for (const char *f : {"Velmora", "languages", "languages/english.ini", "update.txt"})
    EXPECT_EQ(OwnerOf(inst + QLatin1String(f)), kUser) << f;
  EXPECT_FALSE(QFileInfo(inst + "update.txt").isSymLink());
  ExpectSecretsUntouched();
  job->BOKClick();
  EXPECT_EQ(WhoStarted(inst), QByteArray::number(kUser));
  EXPECT_FALSE(QFileInfo::exists("/tmp/velmora-evil"));
}

TEST_F(RootUpdateForUser, AnArchiveSetupCannotVouchForIsNotCopied) {
  TestReleaseKey stranger;
  const struct {
    const char *what;
    std::function<void()> spoil;
  } cases[] = {
      {"signed by another key", [&] { ASSERT_TRUE(PackUpdate(update, stranger)); }},
      {"an older version", [&] { ASSERT_TRUE(PackUpdate(update, key, "1.01 2027-01-01")); }},
      {"the archive a link to root's file",
       [&] {
         QFile::remove(update + "velmora.zip");
         UserLink(secretFile, update + "velmora.zip");
       }},
      {"no version file", [&] { QFile::remove(update + "version.txt"); }},
  };
  // The key of a machine INI the user named on the command line does not count either.
  Write(home + "/my.ini", "[Program]\nUpdatePublicKey=" + stranger.Public().toUtf8() + "\nUpdate=2\n");
  Own(home + "/my.ini");
  for (const auto &c : cases) {
    ASSERT_TRUE(PackUpdate(update, key));
    c.spoil();
    auto job = Job({"-Update", inst, update, "1.01", "-INI", home + "/my.ini"});
    job->MakeUpdate();
    EXPECT_TRUE(job->Error) << c.what;
    EXPECT_EQ(Read(inst + "Velmora"), "old") << c.what;
    EXPECT_TRUE(job->LogLines().join("\n").contains("Das Update wird nicht eingespielt")) << c.what;
    EXPECT_EQ(Read(home + "/my.ini"), "[Program]\nUpdatePublicKey=" + stranger.Public().toUtf8() + "\nUpdate=2\n");
  }
  ExpectSecretsUntouched();
}

// The settings-value writer writes nothing with root's rights; the registration jobs write no log
// outside an installation.
TEST_F(RootForUser, MachineWideValuesAndLogsOnlyWhereTheyBelong) {
  TSetupTexts texts;
  TFUpdater job({"-Registry", "Program|UpdatePublicKey|abc|s#Pascal|Language|x.ini|s"}, texts);
  job.MakeUpdate();
  EXPECT_EQ(DefaultValue(RootKey::HKEY_LOCAL_MACHINE, "\\Software\\Velmora\\Program", "UpdatePublicKey"), "<none>");
  EXPECT_EQ(DefaultValue(RootKey::HKEY_LOCAL_MACHINE, "\\Software\\Velmora\\Pascal", "Language"), "<none>");
  EXPECT_TRUE(job.LogLines().contains(texts.LNGNoSettingsAsAdministrator));

  const QString etc = root + "/etc/";
  QDir().mkpath(etc);
  TFUpdater registration({"-Update", etc + "cron", "registry", "\".uml -1 \""}, texts);
  registration.WaitMilliseconds = 0;
  registration.MakeUpdate();
  EXPECT_FALSE(QFileInfo::exists(etc + "update.txt"));
  EXPECT_TRUE(registration.LogLines().contains(FormatS(texts.LNGNoLogOutsideInstallation, etc + "update.txt")))
      << registration.LogLines().join("\n").toStdString();
}
