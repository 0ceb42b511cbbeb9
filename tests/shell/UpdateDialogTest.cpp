/*
 * Runs the update and download dialogs against a local HTTP server, with message boxes answered
 * from a script and program starts read from a recording launcher. A test puts its answers on the
 * server, calls the dialog's methods directly and then looks at the memo, the requests that
 * arrived, the launcher's calls and the files on disk. The version check and the click on "Update"
 * are separate steps: the check fills in what the server offers, the click decides whether it is
 * accepted. Where a step is expected to raise a box, the answer is queued before that step.
 */
#include "config/TFKonfiguration.h"
#include "platform/DateTime.h"
#include "platform/Launcher.h"
#include "platform/ScriptedDialogs.h"
#include "shell/TFDownload.h"
#include "shell/TFUpdate.h"
#include "update/VersionFile.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestReleaseKey.h"
#include "tests/config/ConfigSandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include "common/TestDir.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the status line and the length only; the body is stored beside it in the server's
// answer. For the body "abc" the last line is "Content-Length: 3".
QByteArray Ok(const QByteArray &body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size());
}

// TearDown runs before the members are destroyed, so the dialog and the configuration are deleted
// while the server, the scripted dialogs and the launcher still exist. That is why those two are
// plain pointers, created in SetUp.
class UpdateDialog : public ::testing::Test {
protected:
  ConfigSandbox world;
  TestServer server;
  ScriptedDialogs dialogs;
  RecordingLauncher launcher;
  TFKonfiguration *config = nullptr;
  TFUpdate *update = nullptr;
  QByteArray savedServer, savedNoProxy;

  void SetUp() override {
    savedServer = qgetenv("VELMORA_UPDATE_SERVER");
    savedNoProxy = qgetenv("no_proxy");
    qputenv("VELMORA_UPDATE_SERVER", server.Url("/").toUtf8());
    // Names the host to be reached without a proxy, so that a proxy set in the environment does
    // not come between the dialog and the local server.
    qputenv("no_proxy", "127.0.0.1");
    config = new TFKonfiguration(nullptr, {}, world.prog);
    config->Init();
    SetLauncher(&launcher);
    update = new TFUpdate();
    // Only a starting value: the click on "Update" can choose another folder, so tests read
    // SourceDir again afterwards.
    update->SourceDir = config->TempDir + "velmora/";
    // The installation whose setup takes the update over.
    update->DestDir = world.home + "My Velmora/";
    ConfigSandbox::Write(update->DestDir + "setup", "#!/bin/sh\n");
  }
  void TearDown() override {
    delete update;
    delete config;
    // The launcher is a member of this fixture and ends with it, so it must not stay registered
    // for the next test.
    SetLauncher(nullptr);
    qputenv("VELMORA_UPDATE_SERVER", savedServer);
    qputenv("no_proxy", savedNoProxy);
  }
  // Puts a body under the release folder, so "version.txt" answers
  // /fach/informatik/velmora/version.txt. A second call for the same path replaces the first
  // answer, which lets one test play several server states.
  void Serve(const char *path, const QByteArray &body) {
    server.answers[QByteArray("/fach/informatik/velmora/") + path] = {Ok(body), body};
  }
  // Counts the recorded requests that contain the name, one for each request however often the
  // name occurs in it. The count runs from the start of the test, so later expectations include
  // earlier requests.
  int Requests(const char *file) const {
    int n = 0;
    for (const QByteArray &r : server.requests)
      n += r.contains(file);
    return n;
  }
  // An update archive with setup and a language file, and a version file that vouches for it.
  QByteArray MakeArchive() {
    // The folder is needed only while the archive is made; the caller gets the bytes.
    TTestDir dir;
    QProcess zip;
    // The script and the target path are separate arguments, the path arriving as sys.argv[1].
    // "\n" ends a line of the script, while "\\n" reaches Python as an escape inside its own
    // string.
    zip.start("python3", {"-c",
                          "import zipfile,sys\n"
                          "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                          "z.writestr('setup','#!/bin/sh\\n')\n"
                          "z.writestr('languages/english.ini','[Common]\\n')\n"
                          "z.close()\n",
                          dir.filePath("u.zip")});
    // ASSERT_ macros need a function returning void, so a failure here is recorded and the
    // function goes on.
    EXPECT_TRUE(zip.waitForFinished(20000));
    QFile f(dir.filePath("u.zip"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
  // The signature covers the token and the raw digest, while the file shows the digest in hex and
  // the signature in Base64. The token stands twice, in its own line and in the signed text, and
  // both must stay equal or the signature no longer fits the file. The date of the first line,
  // 01.02.2027, is the token's 2027-02-01.
  QByteArray VersionFileFor(const QByteArray &archive, const TestReleaseKey &key) {
    const QByteArray digest = QCryptographicHash::hash(archive, QCryptographicHash::Sha256);
    return "1.03 vom 01.02.2027\r\nNeu: Sequenzdiagramme\r\nToken: 1.03 2027-02-01\r\nSHA256: " + digest.toHex() +
           "\r\nSignature: " + key.Sign(SignedUpdateText("1.03 2027-02-01", digest)).toBase64() + "\r\n";
  }
};

} // namespace

TEST_F(UpdateDialog, VersionCheckAgainstTheServer) {
  Serve("version.txt", "1.02 vom 2020-12-20\r\nnothing new\r\n");
  EXPECT_FALSE(update->CheckForNewVersion()); // the same release in another date format
  EXPECT_EQ(update->ENewVersion->text(), "1.02 vom 2020-12-20");
  EXPECT_TRUE(update->Memo->toPlainText().contains("nothing new"));

  Serve("version.txt", "1.03 vom 01.02.2027\r\nNeu\r\n");
  EXPECT_TRUE(update->CheckForNewVersion());
  EXPECT_EQ(update->ENewVersion->text(), "1.03 vom 01.02.2027");

  server.answers.clear(); // 404: no version file, so no new version
  EXPECT_FALSE(update->CheckForNewVersion());
  // A missing version file and an unreachable server give the same message.
  EXPECT_EQ(update->Memo->toPlainText(), "Keine Internetverbindung");
}

TEST_F(UpdateDialog, NoServerMeansNoConnection) {
  quint16 port;
  {
    // The system picks a free port, and the probe closes at the end of the block. The number then
    // belongs to a port where nothing listens, so the connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    port = probe.serverPort();
  }
  qputenv("VELMORA_UPDATE_SERVER", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());
  EXPECT_FALSE(update->CheckForNewVersion());
  EXPECT_EQ(update->Memo->toPlainText(), "Keine Internetverbindung");
  // "Update" then says that the download failed, not that an empty version is no newer one
  dialogs.AnswerMessage(mrOk);
  update->BUpdateClick();
  // The click keeps the line of the failed check and adds its own below it.
  EXPECT_EQ(update->Memo->toPlainText(), "Keine Internetverbindung\nDownload fehlgeschlagen");
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions.at(0).text, "Keine Internetverbindung");
  EXPECT_EQ(Requests("velmora.zip"), 0);
}

TEST_F(UpdateDialog, ScheduleDecidesWhetherTheStartChecks) {
  Serve("version.txt", "1.02 vom 20.12.2020\r\n");
  const QDate today(2026, 12, 16); // a Wednesday of week 3
  // A fixed day makes the due dates below independent of the day the tests run.
  update->Today = [] { return QDate(2026, 12, 16); };
  config->WriteIntegerU("Program", "Update", 0);
  // With -1 no later date holds the check back, so the 0 for "Update" alone must prevent the
  // request.
  config->WriteIntegerU("Program", "NextUpdate", -1);
  update->CheckAutomatically();
  EXPECT_EQ(Requests("version.txt"), 0);

  config->WriteIntegerU("Program", "Update", 2); // weekly
  update->CheckAutomatically();
  EXPECT_EQ(Requests("version.txt"), 1);
  // The weekly check moves the date to the coming Monday: Wednesday the 16th plus five days is the
  // 21st.
  EXPECT_EQ(config->ReadIntegerU("Program", "NextUpdate", -1), DayNumber(QDate(2026, 12, 21)));
  update->CheckAutomatically(); // not due before the next Monday
  EXPECT_EQ(Requests("version.txt"), 1);

  // NextUpdate still says the 21st here, yet the check runs, raises the count from 1 to 2 and sets
  // the date back to today.
  config->WriteIntegerU("Program", "Update", 4); // at every start, whatever the date says
  update->CheckAutomatically();
  EXPECT_EQ(Requests("version.txt"), 2);
  EXPECT_EQ(config->ReadIntegerU("Program", "NextUpdate", -1), DayNumber(today));
  EXPECT_FALSE(update->isVisible()); // nothing newer: the dialog stays hidden
}

TEST_F(UpdateDialog, ACheckedUpdateIsUnpackedAndHandedToSetup) {
  TestReleaseKey key;
  // WriteStringM writes the machine's setting, the one that decides; a key in the user's settings
  // has no effect, as OnlyTheMachinesKeyOrTheBuiltInOneDecides shows.
  config->WriteStringM("Program", "UpdatePublicKey", key.Public());
  const QByteArray archive = MakeArchive();
  Serve("version.txt", VersionFileFor(archive, key));
  Serve("velmora.zip", archive);
  ASSERT_TRUE(update->CheckForNewVersion());
  update->BUpdateClick();
  // The memo is added to the failure message because it holds the dialog's reason when setup was
  // not started.
  ASSERT_EQ(launcher.calls.size(), 1) << update->Memo->toPlainText().toStdString();
  const auto &call = launcher.calls[0];
  // The installed setup, never the downloaded one, takes the update over; its windows run as the
  // user, and it checks the archive and the version file itself.
  EXPECT_EQ(call.kind, "detached");
  EXPECT_EQ(call.program, update->DestDir + "setup");
  EXPECT_EQ(call.arguments, QStringList({"-Update", update->DestDir, update->SourceDir, "1.02"}));
  EXPECT_TRUE(QFile::exists(update->SourceDir + "languages/english.ini"));
  // The version file lies unchanged beside the archive. The expected text is built a second time,
  // so this comparison relies on Sign giving the same signature for the same input.
  EXPECT_EQ(world.Read(update->SourceDir + "version.txt"), QString::fromUtf8(VersionFileFor(archive, key)));
  EXPECT_TRUE(QFile::exists(update->SourceDir + "velmora.zip"));
  // Stop is set only when the update was handed over; the tests with a refused update find it
  // false.
  EXPECT_TRUE(update->Stop);
  EXPECT_EQ(QFile::permissions(update->SourceDir) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST_F(UpdateDialog, AnArchiveThatIsNotTheReleaseIsNeverRun) {
  TestReleaseKey key, stranger;
  config->WriteStringM("Program", "UpdatePublicKey", key.Public());
  const QByteArray archive = MakeArchive();
  // The signature is well formed and fits the archive, but comes from a key other than the
  // configured one.
  Serve("version.txt", VersionFileFor(archive, stranger));
  Serve("velmora.zip", archive);
  update->CheckForNewVersion();
  dialogs.AnswerMessage(mrOk);
  update->BUpdateClick();
  EXPECT_TRUE(launcher.calls.isEmpty());
  EXPECT_FALSE(update->Stop);
  // A refusal removes the downloaded archive and leaves nothing unpacked.
  EXPECT_FALSE(QFile::exists(update->SourceDir + "velmora.zip"));
  EXPECT_FALSE(QFile::exists(update->SourceDir + "setup"));
  EXPECT_TRUE(update->Memo->toPlainText().contains("Signatur"));
}

TEST_F(UpdateDialog, ACancelledDownloadLeavesNoFile) {
  // Two megabytes, so that progress is reported before the transfer ends; a small body could
  // arrive in one piece and leave nothing to cancel.
  const QByteArray body(2 * 1024 * 1024, 'x');
  Serve("velmora.zip", body);
  const QString target = config->TempDir + "dl/velmora.zip";
  // Cancels from inside the transfer: the first value above zero sets the flag while GetInetFile
  // is still running.
  QObject::connect(update->ProgressBar, &QProgressBar::valueChanged, update, [this](int v) {
    if (v > 0)
      update->FDownload->Abbrechen = true;
  });
  EXPECT_FALSE(
      update->FDownload->GetInetFile(server.Url("/fach/informatik/velmora/velmora.zip"), target, update->ProgressBar));
  EXPECT_FALSE(QFile::exists(target));
  QDir dl(config->TempDir + "dl");
  // Hidden files are listed too, so a partial file under a dotted name would also be found.
  EXPECT_TRUE(dl.entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(UpdateDialog, OnlyTheMachinesKeyOrTheBuiltInOneDecides) {
  TestReleaseKey user;
  config->WriteStringU("Program", "UpdatePublicKey", user.Public()); // the user's own settings
  EXPECT_NE(TFUpdate::UpdatePublicKey(), user.Public());
  const QByteArray archive = MakeArchive();
  Serve("version.txt", VersionFileFor(archive, user));
  Serve("velmora.zip", archive);
  // The check does not look at the signature, so it reports the new version; the refusal comes
  // with the click.
  ASSERT_TRUE(update->CheckForNewVersion());
  dialogs.AnswerMessage(mrOk);
  update->BUpdateClick();
  EXPECT_TRUE(launcher.calls.isEmpty());
  EXPECT_TRUE(update->Memo->toPlainText().contains("Signatur"));

  TestReleaseKey machine;
  config->WriteStringM("Program", "UpdatePublicKey", machine.Public());
  // The user's entry is still present, so the machine's key wins over it.
  EXPECT_EQ(TFUpdate::UpdatePublicKey(), machine.Public());
}

TEST_F(UpdateDialog, AVersionNotNewerIsRefusedEvenWhenSigned) {
  TestReleaseKey key;
  config->WriteStringM("Program", "UpdatePublicKey", key.Public());
  const QByteArray archive = MakeArchive();
  const QByteArray digest = QCryptographicHash::hash(archive, QCryptographicHash::Sha256);
  // The program counts as 1.02 of 2020-12-20. The tokens are a lower version with a later date,
  // the same release, and the same version one day older. The first shows that a later date does
  // not make up for a lower version.
  for (const char *token : {"1.01 2027-01-01", "1.02 2020-12-20", "1.02 2020-12-19"}) {
    Serve("version.txt", QByteArray("1.01 vom 01.01.2027\r\nToken: ") + token + "\r\nSHA256: " + digest.toHex() +
                             "\r\nSignature: " + key.Sign(SignedUpdateText(token, digest)).toBase64() + "\r\n");
    Serve("velmora.zip", archive);
    update->CheckForNewVersion();
    dialogs.AnswerMessage(mrOk);
    update->BUpdateClick();
    EXPECT_TRUE(launcher.calls.isEmpty()) << token;
    EXPECT_TRUE(update->Memo->toPlainText().contains("nicht neuer")) << token;
  }
  // In all three rounds the refusal comes before the archive is requested.
  EXPECT_EQ(Requests("velmora.zip"), 0);
}

TEST_F(UpdateDialog, TheDownloadGetsAFolderOfItsOwnAndRemovesOnlyThat) {
  TestReleaseKey key, stranger;
  config->WriteStringM("Program", "UpdatePublicKey", key.Public());
  // The temporary folder is a setting: here a folder of the user's with a "velmora" of its own.
  const QString temp = world.home + "tmp/";
  QDir().mkpath(temp + "velmora");
  QFile own(temp + "velmora/own.txt");
  ASSERT_TRUE(own.open(QIODevice::WriteOnly));
  own.write("mine");
  own.close();
  // Set after the dialog was created, so the click has to take the folder from the configuration
  // at that moment.
  config->TempDir = temp;
  const QByteArray archive = MakeArchive();
  Serve("velmora.zip", archive);

  Serve("version.txt", VersionFileFor(archive, stranger)); // refused: the folder made for it goes
  update->CheckForNewVersion();
  dialogs.AnswerMessage(mrOk);
  update->BUpdateClick();
  // Kept as a copy, because the next click gives SourceDir a new value.
  const QString refused = update->SourceDir;
  EXPECT_TRUE(refused.startsWith(temp)) << refused.toStdString();
  EXPECT_FALSE(QFileInfo::exists(refused));

  Serve("version.txt", VersionFileFor(archive, key));
  update->CheckForNewVersion();
  // No answer is queued, since an accepted update is expected to pass without a box.
  update->BUpdateClick();
  ASSERT_EQ(launcher.calls.size(), 1) << update->Memo->toPlainText().toStdString();
  EXPECT_NE(update->SourceDir, refused);
  EXPECT_NE(update->SourceDir, temp + "velmora/");
  EXPECT_TRUE(QFile::exists(update->SourceDir + "setup")); // left for setup
  EXPECT_EQ(QFile::permissions(update->SourceDir) &
                (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
            0);
  QStringList mine = QDir(temp + "velmora").entryList(QDir::Files);
  // The user's folder keeps its file and gains none, although its name is the one the program
  // might use.
  EXPECT_EQ(mine, QStringList{"own.txt"});
}

TEST_F(UpdateDialog, DownloadFailuresAreWordedByTheDialog) {
  TFDownload *d = update->FDownload;
  quint16 port;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    port = probe.serverPort();
  }
  // no connection: the error box names it with the system's reason
  dialogs.AnswerMessage(mrOk);
  EXPECT_FALSE(
      d->GetInetFile(QStringLiteral("http://127.0.0.1:%1/x.zip").arg(port), config->TempDir + "x.zip", nullptr));
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].type, TMsgDlgType::mtError);
  EXPECT_TRUE(dialogs.questions[0].text.startsWith("Keine Internetverbindung "))
      << dialogs.questions[0].text.toStdString();
  // The text must be longer than the fixed words, so that a reason follows them.
  EXPECT_GT(dialogs.questions[0].text.size(), QString("Keine Internetverbindung ").size());
  // a target that cannot be created: the dialog's own text in the file field, no error box
  Serve("a.txt", "abc");
  // The target is an existing folder, which cannot be opened as a file whatever rights the tests
  // run with.
  const QString folder = config->TempDir + "taken";
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_FALSE(d->GetInetFile(server.Url("/fach/informatik/velmora/a.txt"), folder, nullptr));
  EXPECT_EQ(d->EFile->text(), "Kann Datei " + folder + " nicht erzeugen.");
  // Still the one box from the failed connection above.
  EXPECT_EQ(dialogs.questions.size(), 1);
}

TEST_F(UpdateDialog, AHelpPageComesDownInTheShownDialogWithProgress) {
  TFDownload *d = update->FDownload;
  const QByteArray page(64 * 1024, 'p');
  Serve("help.html", page);
  bool shownWhileCounting = false;
  // DownloadShown returns only after the dialog is hidden again, so its visibility has to be noted
  // from the progress signal during the transfer.
  QObject::connect(d->ProgressBar, &QProgressBar::valueChanged, d, [&](int v) {
    if (v > 0 && d->isVisible())
      shownWhileCounting = true;
  });
  const QString target = config->TempDir + "help/help.html";
  ASSERT_TRUE(d->DownloadShown(server.Url("/fach/informatik/velmora/help.html"), target));
  EXPECT_TRUE(shownWhileCounting);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->EUrl->text(), server.Url("/fach/informatik/velmora/help.html"));
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), page);
}

// A temporary folder that other users share (a setting) holds no file of the program under a
// fixed name: another user's links there, named as the program's files, lead nowhere.
TEST_F(UpdateDialog, ASharedTemporaryFolderGetsAPrivateFolderOfTheProgram) {
  const QString shared = world.tmp.path() + "/shared";
  // The mode 01777 lets all users write while the sticky bit keeps them from removing each other's
  // files, as in a usual shared temporary folder. It is set by chmod because the umask would cut
  // it down on creation.
  QDir().mkpath(shared);
  ::chmod(QFile::encodeName(shared).constData(), 01777);
  const QString victim = world.home + "important.txt";
  ConfigSandbox::Write(victim, "mine");
  // Each link carries a name the program uses for its own files and points to the user's file, so
  // a write through any of them would change "mine".
  for (const char *name : {"Version.txt", "Configuration.ini", "Configuration2.ini", "Configuration3.ini"}) {
    ASSERT_TRUE(QFile::link(victim, shared + "/" + name));
    // Only root can give files away; the links then belong to another user, as they would in a
    // shared folder. lchown changes the link and not the file it points to, and the group -1
    // leaves the group as it is.
    if (::geteuid() == 0)
      ::lchown(QFile::encodeName(shared + "/" + name).constData(), 65534, gid_t(-1));
  }
  config->WriteStringU("Program", "TempDir", shared);
  config->ReadTempDir();
  ASSERT_TRUE(config->TempDir.startsWith(shared + "/")) << config->TempDir.toStdString();
  // The setting names the shared folder, but the program must work in a folder of its own below
  // it.
  ASSERT_NE(config->TempDir, shared + "/");
  struct stat st {};
  // lstat does not follow links, so a link in place of the folder would fail the next check.
  ASSERT_EQ(::lstat(QFile::encodeName(config->TempDir).constData(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The check and the dump make the program work with its temporary files while the links lie in
  // the shared folder.
  Serve("version.txt", "1.03 vom 01.02.2027\r\nNeu\r\n");
  EXPECT_TRUE(update->CheckForNewVersion());
  EXPECT_FALSE(config->getDumpText().isEmpty());
  EXPECT_EQ(world.Read(victim), "mine");
  // The links must also be left in place, neither replaced by files nor removed.
  for (const char *name : {"Version.txt", "Configuration.ini", "Configuration2.ini", "Configuration3.ini"})
    EXPECT_TRUE(QFileInfo(shared + "/" + name).isSymLink()) << name;
  EXPECT_TRUE(QFileInfo::exists(config->TempDir + "Configuration.ini"));
}

// A folder's quotes and blanks reach setup as they are: the arguments pass as a list.
TEST_F(UpdateDialog, AnInstallationFolderWithAQuoteIsHandedOverAsItIs) {
  TestReleaseKey key;
  config->WriteStringM("Program", "UpdatePublicKey", key.Public());
  update->DestDir = world.home + "My \"best\" Velmora/";
  // DestDir has moved away from the fixture's folder, so the new one needs a setup of its own.
  ConfigSandbox::Write(update->DestDir + "setup", "#!/bin/sh\n");
  const QByteArray archive = MakeArchive();
  Serve("version.txt", VersionFileFor(archive, key));
  Serve("velmora.zip", archive);
  ASSERT_TRUE(update->CheckForNewVersion());
  update->BUpdateClick();
  ASSERT_EQ(launcher.calls.size(), 1) << update->Memo->toPlainText().toStdString();
  // The quotes and the blank stay inside one list element, with nothing escaped or split.
  EXPECT_EQ(launcher.calls[0].arguments, QStringList({"-Update", update->DestDir, update->SourceDir, "1.02"}));
}

// A signed download that is no ZIP archive, or one whose entries cannot be read, is refused by
// the unpack step with the archive's error; setup is not started and the program stays open.
TEST_F(UpdateDialog, ASignedFileThatIsNoArchiveIsRefusedBeforeSetupStarts) {
  TestReleaseKey key;
  config->WriteStringM("Program", "UpdatePublicKey", key.Public());
  QByteArray truncated = MakeArchive();
  // A ZIP file keeps its directory of entries at the end, so cutting off the second half removes
  // it while the start still looks like an archive.
  truncated.chop(truncated.size() / 2);
  const struct {
    const char *what;
    QByteArray body;
  } cases[] = {{"plain text", "this is no archive at all"}, {"half an archive", truncated}};
  for (const auto &c : cases) {
    // Digest and signature are made for the damaged body itself, so those checks pass and only
    // unpacking can refuse it.
    Serve("version.txt", VersionFileFor(c.body, key));
    Serve("velmora.zip", c.body);
    ASSERT_TRUE(update->CheckForNewVersion()) << c.what;
    dialogs.AnswerMessage(mrOk);
    update->BUpdateClick();
    EXPECT_TRUE(launcher.calls.isEmpty()) << c.what;
    EXPECT_FALSE(update->Stop) << c.what;
    EXPECT_TRUE(update->Memo->toPlainText().contains("Fehler beim Entpacken")) << c.what;
    ASSERT_FALSE(dialogs.questions.isEmpty()) << c.what;
    EXPECT_TRUE(dialogs.questions.last().text.contains("velmora.zip")) << dialogs.questions.last().text.toStdString();
    // Emptied so that the next round's last question is its own.
    dialogs.questions.clear();
  }
}

// Without setup in the installation the box names the missing program, and no box tells the
// user to wait for a password dialog.
TEST_F(UpdateDialog, AMissingSetupIsNamed) {
  TestReleaseKey key;
  config->WriteStringM("Program", "UpdatePublicKey", key.Public());
  // SetUp put this file there; with everything else valid, its absence is the only reason for the
  // box.
  QFile::remove(update->DestDir + "setup");
  const QByteArray archive = MakeArchive();
  Serve("version.txt", VersionFileFor(archive, key));
  Serve("velmora.zip", archive);
  ASSERT_TRUE(update->CheckForNewVersion());
  dialogs.AnswerMessage(mrOk);
  update->BUpdateClick();
  EXPECT_TRUE(launcher.calls.isEmpty());
  EXPECT_FALSE(update->Stop);
  // Exactly one box: a further hint, such as one about a password dialog, would raise the count.
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.contains(update->DestDir + "setup")) << dialogs.questions[0].text.toStdString();
  EXPECT_FALSE(dialogs.questions[0].text.contains("errorcode"));
}
