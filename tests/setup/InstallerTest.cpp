/*
 * Drives the setup form through its widgets and click handlers and checks the results on disk, in
 * the stored settings and in the memo's log. The fixture lays out a small installation medium
 * under the sandbox's root and points a new form at it. A test then fills in the folders, picks
 * the mode, queues the answers for expected message boxes and calls the install or uninstall
 * handler. Those answers must be queued before the handler runs, because it asks its questions
 * during the call. Afterwards the recorded questions, the form's state and the files show what
 * happened.
 */
#include "SetupSandbox.h"

#include "platform/ScriptedDialogs.h"
#include "platform/StringList.h"
#include "setup/TFMemo.h"
#include "setup/TFSetup.h"

#include "tests/common/SmallDisk.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

// GoogleTest builds a new fixture object for every test, so the form, the queued answers and the
// recorded questions don't carry over from one test to the next.
class Installer : public SetupSandbox {
protected:
  QString src;
  std::unique_ptr<TFSetup> form;
  ScriptedDialogs dialogs;

  void SetUp() override {
    SetupSandbox::SetUp();
    src = root + "/media/";
    // The contents are short and distinct so that a test can tell an installed copy from an older
    // file: the full disk test expects "program" where "old program" stood.
    Write(src + "Velmora", "program");
    Write(src + "setup", "setup");
    Write(src + "setup-helper", "helper");
    Write(src + "languages/english.ini", "[Installation]\nCaption=Setup for Velmora\n");
    Write(src + "templates/Class.pas", "unit");
    Write(src + "styles/Dark.qss", "qss");
    form = std::make_unique<TFSetup>();
    form->Starting = false; // no language file from the locale
    form->SourceFolder = src;
  }
};

TEST_F(Installer, ProposesFoldersForThisUser) {
  EXPECT_EQ(form->DesktopVerzeichnis, root + "/home/Desktop/");
  // Either the user's own applications folder or the system-wide one is accepted, so the result
  // doesn't depend on which of the two the form picks where the tests run.
  EXPECT_EQ(form->StartmenueProgrammeVerzeichnis.startsWith(root + "/home/.local/share/applications/") ||
                form->StartmenueProgrammeVerzeichnis == root + "/usr/local/share/applications/",
            true);
  EXPECT_TRUE(form->EFolder->text().endsWith("/Velmora/"));
  EXPECT_EQ(form->EUserfolder->text(), root + "/home/.config/Velmora/");
  // The user folder is locked at first; choosing the second radio button, the INI files, unlocks
  // it, as the next test shows.
  EXPECT_FALSE(form->EUserfolder->isEnabled());
}

TEST_F(Installer, IniModeInstallsFilesShortcutsAndTheMachineIni) {
  const QString inst = root + "/opt/Velmora/";
  form->EFolder->setText(inst);
  form->RGRegOrIniItems[1]->click();
  EXPECT_TRUE(form->EUserfolder->isEnabled());
  form->EUserfolder->setText(root + "/users/%USERNAME%/velmora");
  // Setting the path alone doesn't load the texts. That takes LiesSprachDatei, so the log checked
  // below is still German.
  form->Sprachdatei = src + "languages/english.ini";
  dialogs.AnswerMessage(mrYes); // not an administrator everywhere the tests run
  form->BInstallClick();

  for (const char *f : {"Velmora", "setup", "languages/english.ini", "templates/Class.pas", "styles/Dark.qss",
                        "Velmora.desktop", "install.txt"})
    EXPECT_TRUE(QFileInfo::exists(inst + QLatin1String(f))) << f;
  EXPECT_TRUE(QFileInfo::exists(root + "/home/Desktop/Velmora.desktop"));
  IniFile machine(inst + "VelMachine.INI");
  // The placeholder is stored unexpanded, with a slash added at the end, so one machine-wide entry
  // serves several users. Only the folder created on disk, checked below, has the real user name
  // in it.
  EXPECT_EQ(machine.ReadString("User", "HomeDir", ""), root + "/users/%USERNAME%/velmora/");
  // The path chosen on the medium is stored as that of the installed copy, so the program doesn't
  // need the medium later.
  EXPECT_EQ(machine.ReadString("Pascal", "Language", ""), inst + "languages/english.ini");
  EXPECT_EQ(machine.ReadString("Pascal", "PortableApplication", ""), "0");
  EXPECT_TRUE(QFileInfo(root + "/users/" + TFSetup::GetUsername() + "/velmora").isDir());
  // Installation is 0 after a completed install and 1 after an uninstall. The memo's lines are
  // printed on a mismatch because they show how far the run got.
  EXPECT_EQ(form->Memo->Installation, 0) << form->Memo->Lines().join("\n").toStdString();
  const QString log = QString::fromUtf8(Read(inst + "install.txt"));
  EXPECT_TRUE(log.startsWith("Velmora Installation\n")) << log.toStdString();
  EXPECT_TRUE(log.contains("Kopiere " + src + "Velmora nach " + inst + "Velmora"));
}

// The installer's own log lines come from the language file too; its German texts as meant.
TEST_F(Installer, TheLogSpeaksTheLanguageRead) {
  // Before a language file is read the form shows its built-in German texts.
  EXPECT_EQ(form->LFolder->text(), "Installationsordner - lokal oder im Netz");
  form->Sprachdatei = QStringLiteral(VEL_LANGUAGES "/dutch.ini");
  form->LiesSprachDatei();
  form->EFolder->setText(root + "/stick/Velmora/");
  form->CBPortableApplication->click();
  form->BInstallClick();
  const QString log = form->Memo->Lines().join("\n");
  EXPECT_TRUE(log.startsWith("Velmora-installatie")) << log.toStdString();
  EXPECT_TRUE(log.contains("map aanmaken: " + root + "/stick/Velmora/")) << log.toStdString();
  EXPECT_FALSE(log.contains("create directory")) << log.toStdString();
  EXPECT_FALSE(log.contains("Velmora Installation")) << log.toStdString();
}

TEST_F(Installer, PortableInstallStoresPathsRelativeToTheProgram) {
  const QString inst = root + "/stick/Velmora/";
  form->EFolder->setText(inst);
  form->CBPortableApplication->click();
  EXPECT_EQ(form->RegOrIniIndex(), 1);
  // The click derives the user folder from the installation folder, so EFolder is filled in before
  // it.
  EXPECT_EQ(form->EUserfolder->text(), inst + "Data/");
  form->BInstallClick();
  EXPECT_TRUE(dialogs.questions.isEmpty()); // portable needs no administrator
  for (const char *d : {"App/Cache", "App/Temp", "Pascal", "Data"})
    EXPECT_TRUE(QFileInfo(inst + QLatin1String(d)).isDir()) << d;
  EXPECT_FALSE(QFileInfo::exists(inst + "Velmora.desktop")); // none in a portable folder
  IniFile machine(inst + "VelMachine.INI");
  EXPECT_EQ(machine.ReadString("User", "HomeDir", ""), "Data");
  EXPECT_EQ(machine.ReadString("Pascal", "PortableApplication", ""), "1");

  // UnPortApp works relative to NachDir. From /stick/Velmora/ the file /stick/Other/x.ini is one
  // level up and down again, which gives ../Other/x.ini; a folder loses its closing slash, and an
  // empty path stays empty.
  form->NachDir = inst;
  EXPECT_EQ(form->UnPortApp(inst + "Data/"), "Data");
  EXPECT_EQ(form->UnPortApp(root + "/stick/Other/x.ini"), "../Other/x.ini");
  EXPECT_EQ(form->UnPortApp(""), "");
}

TEST_F(Installer, MissingProgramEndsTheInstallationWithAnError) {
  QFile::remove(src + "Velmora");
  form->EFolder->setText(root + "/opt/Velmora/");
  // The first answer is for the administrator question, the second for the copy error. The checks
  // read the last question, since the error comes after the other one.
  dialogs.AnswerMessage(mrYes).AnswerMessage(mrOk);
  form->BInstallClick();
  // This has to be an ASSERT: last() must not be called on an empty list, so the test stops here
  // if nothing was asked.
  ASSERT_FALSE(dialogs.questions.isEmpty());
  EXPECT_TRUE(dialogs.questions.last().text.startsWith("Fehler beim Kopieren nach"));
  // and it names the file that is missing
  EXPECT_TRUE(dialogs.questions.last().text.contains("Die Datei \"" + src + "Velmora\" existiert nicht."))
      << dialogs.questions.last().text.toStdString();
  EXPECT_FALSE(QFileInfo::exists(root + "/opt/Velmora/install.txt"));
  EXPECT_NE(form->Memo->Installation, 0);
}

// The uninstaller removes what setup and its updates put there, the images of an update too, and
// setup itself; what the user put into the folder stays, and the folder with it.
TEST_F(Installer, UninstallRemovesWhatTheShortcutNames) {
  const QString inst = root + "/opt/Velmora/";
  form->EFolder->setText(inst);
  form->RGRegOrIniItems[1]->click();
  form->EUserfolder->setText(root + "/users/%USERNAME%/");
  dialogs.AnswerMessage(mrYes);
  form->BInstallClick();
  // The rest only makes sense on a complete installation, so a failed one ends the test here.
  ASSERT_EQ(form->Memo->Installation, 0) << form->Memo->Lines().join("\n").toStdString();
  const QString user = root + "/users/" + TFSetup::GetUsername() + "/";
  Write(user + "VelUser.ini", "x");
  Write(inst + "img/new.png", "png"); // as an update brings it
  Write(inst + "update.txt", "log");
  Write(inst + "notes.txt", "the user's");
  SetString(RootKey::HKEY_CURRENT_USER, "\\Software\\Velmora\\Options", "X", "1");
  SetString(RootKey::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Classes\\Velmora", QString(), "Velmora");

  form->Memo->Clear();
  // The folder field now points elsewhere, so the uninstaller can find the installation only
  // through the shortcut.
  form->EFolder->setText(root + "/elsewhere/");
  dialogs.AnswerMessage(mrYes).AnswerMessage(mrYes); // administrator, and the installation named
  form->BDeinstallClick();
  EXPECT_EQ(form->Memo->Installation, 1);
  ASSERT_FALSE(dialogs.questions.isEmpty());
  // The closing slash is cut off, so the check holds whether or not the message shows the folder
  // with one.
  EXPECT_TRUE(dialogs.questions.last().text.contains(inst.chopped(1))) << dialogs.questions.last().text.toStdString();
  for (const char *f : {"Velmora", "Velmora.desktop", "install.txt", "update.txt", "VelMachine.INI", "languages",
                        "styles", "templates", "img", "setup", "setup-helper"})
    EXPECT_FALSE(QFileInfo::exists(inst + QLatin1String(f))) << f;
  EXPECT_FALSE(QFileInfo::exists(user + "VelUser.ini"));
  EXPECT_FALSE(QFileInfo::exists(root + "/home/Desktop/Velmora.desktop"));
  EXPECT_EQ(DefaultValue(RootKey::HKEY_CURRENT_USER, "\\Software\\Velmora\\Options", "X"), "<none>");
  EXPECT_EQ(DefaultValue(RootKey::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Classes\\Velmora"), "<none>");
  // The listing includes hidden entries and must match exactly, so any leftover fails the test,
  // even one not named in the list above.
  EXPECT_EQ(QDir(inst).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"notes.txt"});
  // No line names what it removes twice.
  const QString log = form->Memo->Lines().join("\n");
  // The line break at the end pins the end of the entry: without it, a longer path that begins the
  // same way would match too.
  EXPECT_TRUE(log.contains("Lösche Programm " + inst + "Velmora\n")) << log.toStdString();
  EXPECT_TRUE(log.contains("Lösche " + inst + "img/new.png\n")) << log.toStdString();
  EXPECT_FALSE(log.contains("Lösche Lösche")) << log.toStdString();
}

TEST_F(Installer, UninstallWithoutShortcutRefuses) {
  Write(src + "languages/keep.ini", "x");
  dialogs.AnswerMessage(mrYes).AnswerMessage(mrOk);
  form->BDeinstallClick();
  EXPECT_TRUE(dialogs.questions.last().text.startsWith("Keine Installation gefunden"));
  EXPECT_NE(form->Memo->Installation, 1);
  // The form's source folder is still the medium, and a refused uninstall must leave that
  // untouched.
  EXPECT_TRUE(QFileInfo::exists(src + "languages/keep.ini"));
  EXPECT_TRUE(QFileInfo::exists(src + "setup"));
}

TEST_F(Installer, LanguageFileTranslatesBothFormsAndTheMessages) {
  const QString lang = root + "/lang.ini";
  // BInstall stands in both sections and the one in Installation wins, while BClose is found only
  // in Common and is taken from there. The two radio button texts share one key, parted by quote,
  // comma, quote.
  Write(lang, "[Installation]\nCaption=Setup for Velmora\nBInstall=Install\nLNGCopyFromTo=Copy %s to %s\n"
              "RGRegOrIni.Items=in the registry\",\"in INI files\n"
              "[Common]\nBClose=Close\nBInstall=Ignored\n");
  form->Sprachdatei = lang;
  form->LiesSprachDatei();
  EXPECT_EQ(form->windowTitle(), "Setup for Velmora");
  EXPECT_EQ(form->Memo->windowTitle(), "Setup for Velmora");
  EXPECT_EQ(form->BInstall->text(), "Install");
  EXPECT_EQ(form->BClose->text(), "Close");
  EXPECT_EQ(form->Memo->BClose->text(), "Close");
  EXPECT_EQ(form->RGRegOrIniItems[1]->text(), "in INI files");
  EXPECT_EQ(form->Texts.LNGCopyFromTo, "Copy %s to %s");
  EXPECT_EQ(form->Texts.LNGDelete, ""); // message texts without a key are empty

  Write(lang, "[Common]\nBLanguage=Sprache\n");
  form->LiesSprachDatei();
  EXPECT_EQ(form->BLanguage->text(), "Sprache");
  EXPECT_EQ(form->RGRegOrIniItems[0]->text(), "in the registry"); // no items key: unchanged
}

// Installing over an installation on a full disk: every copy fails with an error and the files
// that were there stay as they were, none of them emptied.
TEST_F(Installer, AFullDiskKeepsTheInstalledFiles) {
  // (a disk that only root can change, as an installation with root's rights needs)
  TSmallDisk disk(256, RootsTestDirTemplate(), "0755");
  SKIP_WITHOUT_SMALL_DISK(disk);
  const QString inst = disk.Path("Velmora/");
  // The old files are written before the disk is filled, as there would be no room for them
  // afterwards.
  Write(inst + "Velmora", "old program");
  Write(inst + "setup", "old setup");
  disk.Fill();
  form->EFolder->setText(inst);
  form->CBPortableApplication->click();
  dialogs.AnswerMessage(mrOk).AnswerMessage(mrOk).AnswerMessage(mrOk);
  form->BInstallClick();
  EXPECT_TRUE(form->Fehler);
  // The old content must survive a failed copy, so the target may not be truncated before the new
  // content is safely written.
  EXPECT_EQ(Read(inst + "Velmora"), "old program");
  EXPECT_EQ(Read(inst + "setup"), "old setup");
  ASSERT_FALSE(dialogs.questions.isEmpty());
  EXPECT_TRUE(dialogs.questions.last().text.startsWith("Fehler beim Kopieren nach"));
  EXPECT_TRUE(dialogs.questions.last().text.contains("Datenträger voll"))
      << dialogs.questions.last().text.toStdString();
  // With room again, the same installation goes through.
  disk.Free();
  dialogs.AnswerMessage(mrOk).AnswerMessage(mrOk).AnswerMessage(mrOk);
  // The same form is used again, so this also shows that Fehler is reset by a new run and doesn't
  // stick from the failed one.
  form->BInstallClick();
  EXPECT_FALSE(form->Fehler);
  EXPECT_EQ(Read(inst + "Velmora"), "program");
}
