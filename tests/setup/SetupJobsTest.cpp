/*
 * Checks setup's building blocks first (quoting, choice of language file, root's environment,
 * texts, desktop entries) and then its jobs, run inside the test process. A job is a TFUpdater
 * built from the argument list setup would get; MakeUpdate carries it out, and the tests then read
 * its flags and log lines, the registry and the files on disk. SetupJobs works in a sandbox
 * folder, and UpdateCopy adds an update folder, an installation and a signing key. The update
 * folder has to be complete before it is packed, because a copy takes its files from the signed
 * archive. One test runs the built setup program itself to see the whole way through.
 */
#include "common/TestDir.h"
#include "SetupSandbox.h"

#include "platform/Exception.h"
#include "platform/SafeFiles.h"
#include "platform/ScriptedDialogs.h"
#include "platform/StringList.h"
#include "setup/DesktopAssociations.h"
#include "setup/SetupUtils.h"
#include "setup/TFUpdater.h"
#include "setup/core/PolkitPolicy.h"
#include "setup/core/TSetupTexts.h"
#include "setup/core/TShellLink.h"
#include "zip/TArZip.h"

#include "tests/common/SmallDisk.h"
#include "tests/setup/UpdateArchive.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The whole environment block is walked through this pointer, because getenv only answers for
// names already known and the test has to notice variables nobody expected.
extern char **environ;

using namespace vsetup;

TEST(SetupUtils, QuotingAndDecoding) {
  // Text that already starts with a quote is left as it is, even with blanks inside. Otherwise one
  // blank is enough to wrap the whole text, and quotes within it are not escaped: a "b" c becomes
  // "a "b" c".
  const struct {
    QString in, quoted, unquoted;
  } cases[] = {
      {"/opt/My Programs/Velmora", "\"/opt/My Programs/Velmora\"", "/opt/My Programs/Velmora"},
      {"/opt/Velmora/Velmora", "/opt/Velmora/Velmora", "/opt/Velmora/Velmora"},
      {"\"/opt/a b\"", "\"/opt/a b\"", "/opt/a b"},
      {"\"abc", "\"abc", "ab"}, // only the leading quote: it and the last character go
      {"a \"b\" c", "\"a \"b\" c\"", "a \"b\" c"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(QuoteIfSpaces(c.in), c.quoted) << c.in.toStdString();
    EXPECT_EQ(Unquote(c.in), c.unquoted) << c.in.toStdString();
  }
  // Only the &quot; entities are turned into quotes; the %1 placeholder has to come through
  // untouched, since the desktop replaces it with the file to open.
  EXPECT_EQ(DecodeQuot("&quot;/opt/a b/Velmora&quot; &quot;%1&quot;"), "\"/opt/a b/Velmora\" \"%1\"");
}

TEST(SetupUtils, DefaultLanguageFileByLanguage) {
  const QString folder = SetupFolder() + "languages/";
  // German is built into TSetupTexts as its defaults, so "de" has no file to name and the bare
  // folder comes back. A caller has to expect a path that ends in "/".
  EXPECT_EQ(GetDefaultLanguageFile("de"), folder);
  EXPECT_EQ(GetDefaultLanguageFile("nl"), folder + "dutch.ini");
  EXPECT_EQ(GetDefaultLanguageFile("fr"), folder + "english.ini");
  EXPECT_EQ(GetDefaultLanguageFile("en"), folder + "english.ini");
  // The build's languages folder has no espanol.ini; the program's spanish.ini serves when there.
  const QString es = GetDefaultLanguageFile("es");
  EXPECT_TRUE(es == folder + "espanol.ini" || es == folder + "spanish.ini");
  if (QFileInfo::exists(folder + "spanish.ini") && !QFileInfo::exists(folder + "espanol.ini")) {
    EXPECT_EQ(es, folder + "spanish.ini");
  }
}

// Each language's file by the language's code, Brazilian Portuguese for any Portuguese too.
TEST(SetupUtils, DefaultLanguageFileInAFolderOfLanguages) {
  TTestDir dir;
  // The files are empty, which is enough because the choice goes by code and file name and not by
  // content. Only spanish.ini is there for "es", so the lookup has to get by without espanol.ini.
  for (const char *name : {"english.ini", "dutch.ini", "pt-br.ini", "spanish.ini"}) {
    QFile f(dir.filePath(QLatin1String(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QString folder = dir.path() + "/";
  // The code's case does not matter ("PT" finds pt-br.ini). A language without a file of its own,
  // such as "fr", and an empty code both fall to english.ini, while "de" yields the folder alone.
  const struct {
    const char *code, *file;
  } cases[] = {{"pt", "pt-br.ini"},   {"pt_BR", "pt-br.ini"}, {"PT", "pt-br.ini"},   {"nl", "dutch.ini"},
               {"es", "spanish.ini"}, {"en", "english.ini"},  {"fr", "english.ini"}, {"de", ""},
               {"", "english.ini"}};
  for (const auto &c : cases)
    EXPECT_EQ(DefaultLanguageFileIn(folder, QLatin1String(c.code)), folder + QLatin1String(c.file)) << c.code;
}

// Root started for no one it knows keeps to root's places: of its environment only what reaches
// the display and names the language stays; HOME, PATH and the runtime folder are root's own,
// given ones only where root alone can change them. Whatever else names a place (cursor themes,
// locale and converter files, compose tables, the toolkit's themes, a session bus) is gone.
TEST(SetupUtils, RootForNoOneKeepsToItsOwnPlaces) {
  const passwd *nobody = ::getpwnam("nobody");
  // Only root can give folders to another user, and the user nobody stands in for the ordinary
  // user who owns them.
  if (::geteuid() != 0 || !nobody)
    GTEST_SKIP() << "needs root and the user nobody";
  TTestDir dir;
  ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
  const QString users = dir.path() + "/users", roots = dir.path() + "/roots";
  for (const QString &f : {users, roots, roots + "/fonts", roots + "/bin", users + "/bin"})
    QDir().mkpath(f);
  ::chmod(QFile::encodeName(roots).constData(), 0700);
  // Both the folder and its bin go to nobody, so the same variables can be tried once with places
  // another user can change and once with places only root can.
  ASSERT_EQ(::chown(QFile::encodeName(users).constData(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(::chown(QFile::encodeName(users + "/bin").constData(), nobody->pw_uid, nobody->pw_gid), 0);
  // Each entry is copied before clearenv drops the block, and put back at the end for the tests
  // that follow. From the first clearenv on the test uses only EXPECT, because a failing ASSERT
  // would return early and leave the process with the changed environment.
  QList<QByteArray> saved;
  for (char **e = environ; e && *e; ++e)
    saved << QByteArray(*e);
  const QString rootsHome = QFile::decodeName(::getpwuid(0)->pw_dir);
  // With the user's places HOME falls back to the home in root's passwd entry and PATH shrinks
  // from "/usr/bin:<users>/bin" to "/usr/bin". With root's own places both values stay as given,
  // so an entry of PATH is judged by itself and not the list as a whole.
  const struct {
    const char *what, *place;
    QString home, path;
  } cases[] = {
      {"the user's places", "users", rootsHome, "/usr/bin"},
      {"root's places", "roots", roots, "/usr/bin:" + roots + "/bin"},
  };
  for (const auto &c : cases) {
    const QByteArray place = (dir.path() + "/" + QLatin1String(c.place)).toUtf8();
    ::clearenv();
    // LC_TIME holds a path instead of a locale's name and is the one language variable here that
    // must go. XAUTHORITY stays even when it lies in the user's folder, since without it the
    // display may refuse the connection.
    const QMap<QByteArray, QByteArray> given{
        {"HOME", place},
        {"PATH", "/usr/bin:" + place + "/bin"},
        {"XDG_RUNTIME_DIR", place},
        {"DISPLAY", ":7"},
        {"WAYLAND_DISPLAY", "wayland-3"},
        {"XAUTHORITY", place + "/.Xauthority"},
        {"LANG", "pt_BR.UTF-8"},
        {"LANGUAGE", "pt_BR:en"},
        {"LC_MESSAGES", "nl_NL.UTF-8"},
        {"LC_TIME", place + "/time"},
        {"XDG_CONFIG_HOME", place},
        {"XDG_CACHE_HOME", place},
        {"XDG_DATA_DIRS", "/usr/share:" + place},
        {"FONTCONFIG_FILE", place + "/fonts/fonts.conf"},
        {"XCURSOR_PATH", place},
        {"LOCPATH", place},
        {"GCONV_PATH", place},
        {"XCOMPOSEFILE", place + "/compose"},
        {"QT_QPA_PLATFORMTHEME", "gtk3"},
        {"QT_STYLE_OVERRIDE", "kvantum"},
        {"QT_PLUGIN_PATH", place},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + place + "/bus"},
        {"LD_LIBRARY_PATH", place},
        {"GTK_MODULES", "gail"},
        {"SOME_VARIABLE", "x"},
    };
    for (auto it = given.begin(); it != given.end(); ++it)
      ::setenv(it.key().constData(), it.value().constData(), 1);
    KeepRootToItsOwnPlaces();
    QMap<QByteArray, QByteArray> left;
    for (char **e = environ; e && *e; ++e) {
      const QByteArray entry(*e);
      // The entry is cut at its first "=" because a value may hold more of them:
      // "DBUS_SESSION_BUS_ADDRESS=unix:path=/x/bus" gives the value "unix:path=/x/bus".
      left.insert(entry.left(entry.indexOf('=')), entry.mid(entry.indexOf('=') + 1));
    }
    // The maps are compared whole, so a variable that should have gone fails the test just as a
    // lost or altered one does. A new variable that setup is to keep has to be added both here and
    // to the given ones.
    QMap<QByteArray, QByteArray> expected{{"HOME", c.home.toUtf8()},
                                          {"PATH", c.path.toUtf8()},
                                          {"DISPLAY", ":7"},
                                          {"WAYLAND_DISPLAY", "wayland-3"},
                                          {"XAUTHORITY", place + "/.Xauthority"},
                                          {"LANG", "pt_BR.UTF-8"},
                                          {"LANGUAGE", "pt_BR:en"},
                                          {"LC_MESSAGES", "nl_NL.UTF-8"}};
    // A runtime folder that root alone can change is kept. For the user's folder the expected
    // value depends on the machine: /run/user/0 where it exists as root's own, otherwise no
    // variable at all.
    if (QLatin1String(c.place) == QLatin1String("roots"))
      expected.insert("XDG_RUNTIME_DIR", place);
    else if (SafeFiles::OnlyChangeableBy("/run/user/0", 0))
      expected.insert("XDG_RUNTIME_DIR", "/run/user/0");
    EXPECT_EQ(left, expected) << c.what;
  }
  // Root started for a user is handed over as it is: the helper decides.
  ::setenv("PKEXEC_UID", QByteArray::number(nobody->pw_uid).constData(), 1);
  ::setenv("HOME", QFile::encodeName(users).constData(), 1);
  ::setenv("XCURSOR_PATH", QFile::encodeName(users).constData(), 1);
  // The environment still holds what the last case left, and HOME and XCURSOR_PATH now point into
  // the user's folder. With PKEXEC_UID set both must survive the call, although the same call
  // replaced or removed them before.
  KeepRootToItsOwnPlaces();
  EXPECT_EQ(qEnvironmentVariable("HOME"), users);
  EXPECT_EQ(qEnvironmentVariable("XCURSOR_PATH"), users);
  ::clearenv();
  for (const QByteArray &e : saved)
    ::setenv(e.left(e.indexOf('=')).constData(), e.mid(e.indexOf('=') + 1).constData(), 1);
}

// The German texts setup starts with, as they are meant.
TEST(SetupTexts, GermanDefaults) {
  const TSetupTexts texts;
  EXPECT_EQ(texts.LNGNoAdministrator, "Keine Administratorrechte. Fortsetzen?");
  EXPECT_EQ(texts.LNGDelete, "Lösche");
  for (const QString *t :
       {&texts.LNGNoAdministrator, &texts.LNGSpecifyInstallationfolder, &texts.LNGInstallationFolderDoesnotExist})
    EXPECT_FALSE(t->contains("Administor") || t->contains("Installationsorder")) << t->toStdString();
}

// Every text of setup, its jobs and its log has its words in every shipped language file: none
// falls back to German (or to the jobs' English labels) once a file is read.
TEST(SetupTexts, EveryShippedLanguageHasEveryText) {
  const QStringList files = QDir(QStringLiteral(VEL_LANGUAGES)).entryList({"*.ini"}, QDir::Files);
  ASSERT_FALSE(files.isEmpty());
  const QStringList keys = TSetupTexts::Keys();
  // Three known names are looked up first, because an empty or shortened key list would let the
  // loop below pass without checking anything. The check for an empty file list above has the same
  // purpose.
  EXPECT_TRUE(keys.contains("LNGCreateDirectory") && keys.contains("LNGPleaseWait") &&
              keys.contains("LNGNoAdministrator"));
  for (const QString &name : files) {
    QFile f(QStringLiteral(VEL_LANGUAGES "/") + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    StringList values;
    LanguageValues(QString::fromUtf8(f.readAll()), values);
    QStringList missing;
    // A key that is absent and one with only blanks after the "=" count alike as missing. They are
    // collected so that one failure names all the texts a file lacks.
    for (const QString &key : keys)
      if (values.Values(key).trimmed().isEmpty())
        missing << key;
    EXPECT_TRUE(missing.isEmpty()) << name.toStdString() << ": " << missing.join(' ').toStdString();
  }
}

// The texts root may write into the password dialog's rule are those the languages ship: the
// German default and each language file's, no more and no fewer.
TEST(SetupTexts, ThePolicyTextsAreTheShippedOnes) {
  // The German default is put in by hand, since it comes from the program and not from a language
  // file.
  QStringList shipped{TSetupTexts().LNGPolicyMessage};
  for (const QString &name : QDir(QStringLiteral(VEL_LANGUAGES)).entryList({"*.ini"}, QDir::Files)) {
    QFile f(QStringLiteral(VEL_LANGUAGES "/") + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    StringList values;
    LanguageValues(QString::fromUtf8(f.readAll()), values);
    shipped << values.Values("LNGPolicyMessage");
  }
  QStringList built = helper::ShippedPolicyMessages();
  // Both lists are sorted because the folder's order need not be that of the built-in list. Since
  // they are compared as lists, a text that occurs twice on one side and once on the other fails,
  // too.
  shipped.sort();
  built.sort();
  EXPECT_EQ(built, shipped);
  EXPECT_EQ(helper::ShippedPolicyMessages().first(), TSetupTexts().LNGPolicyMessage);
  // A message that was not shipped is not passed on but replaced by the German default, while each
  // shipped one comes back unchanged. Changing LNGPolicyMessage in a language file therefore means
  // changing the built-in list with it.
  EXPECT_EQ(helper::ShippedPolicyMessage("Routine check of %s, type your password."), TSetupTexts().LNGPolicyMessage);
  for (const QString &text : shipped)
    EXPECT_EQ(helper::ShippedPolicyMessage(text), text);
}

using ShellLinkTest = SetupSandbox;

TEST_F(ShellLinkTest, WritesAndReadsADesktopEntry) {
  TShellLink link;
  link.LinkFile = root + "/Velmora.desktop";
  link.ProgramFile = root + "/My Programs/Velmora";
  // The program's path and one argument both contain a blank, so the entry is only read back right
  // if quoting on writing and splitting on reading fit together.
  link.Arguments = "--x \"a b\"";
  link.Description = "Pascal lernen";
  link.WindowState = TWindowState::wsMaximized;
  ASSERT_TRUE(link.Write());
  EXPECT_EQ(link.WorkingDirectory, root + "/My Programs/"); // an empty one becomes the program's folder
  EXPECT_TRUE(QFileInfo(link.LinkFile).isExecutable());

  TShellLink back;
  back.LinkFile = link.LinkFile;
  back.Read();
  EXPECT_EQ(back.ProgramFile, link.ProgramFile);
  EXPECT_EQ(back.WorkingDirectory, link.WorkingDirectory);
  EXPECT_EQ(back.Description, link.Description);
  EXPECT_EQ(back.WindowState, TWindowState::wsMaximized);
  // The arguments are compared after splitting, not as text, so the entry may quote them
  // differently from the original as long as the same three words come out: the program, --x and a
  // b.
  EXPECT_EQ(TShellLink::SplitExec("\"" + back.ProgramFile + "\" " + back.Arguments),
            QStringList({link.ProgramFile, "--x", "a b"}));

  TShellLink missing;
  missing.LinkFile = root + "/none.desktop";
  // Reading a file that does not exist leaves the fields empty and raises nothing, so a caller
  // recognises a missing link by its empty ProgramFile.
  missing.Read();
  EXPECT_TRUE(missing.ProgramFile.isEmpty());
}

class SetupJobs : public SetupSandbox {
protected:
  TSetupTexts texts;
  // Makes a job that has not run yet: a test can still set its fields before calling MakeUpdate.
  // The wait is set to zero here, so that jobs made this way do not hold up the tests.
  std::unique_ptr<TFUpdater> Job(const QStringList &args) {
    auto u = std::make_unique<TFUpdater>(args, texts);
    u->WaitMilliseconds = 0;
    return u;
  }
};

TEST_F(SetupJobs, AssociationJobWritesClassKeysAndTheDesktopFiles) {
  const QString program = root + "/My Programs/Velmora";
  Write(program, "program");
  // The values set beforehand decide what "0" may do: .txt belongs to Velmora in both roots and
  // can be released, .jsg belongs to another program and has to stay with it.
  SetString(RootKey::HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.txt", QString(), "Velmora");
  SetString(RootKey::HKEY_CURRENT_USER, "SOFTWARE\\Classes\\.txt", QString(), "Velmora");
  SetString(RootKey::HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.jsg", QString(), "OtherProgram");
  // The last argument is a list of pairs in quotes, an extension followed by -1 to associate or 0
  // to release. Here .uml is taken, .txt is emptied and .jsg is left alone because its key does
  // not name Velmora.
  auto job = Job({"-Update", program, "registry", "\".uml -1 .txt 0 .jsg 0 \""});
  job->MakeUpdate();

  for (RootKey r : {RootKey::HKEY_LOCAL_MACHINE, RootKey::HKEY_CURRENT_USER}) {
    EXPECT_EQ(DefaultValue(r, "\\SOFTWARE\\Classes\\.uml"), "Velmora");
    EXPECT_EQ(DefaultValue(r, "\\SOFTWARE\\Classes\\.txt"), "");
    EXPECT_EQ(DefaultValue(r, "\\SOFTWARE\\Classes\\Velmora"), "Velmora");
    EXPECT_EQ(DefaultValue(r, "\\SOFTWARE\\Classes\\Velmora\\Shell\\Open\\command"), "\"" + program + "\"");
    EXPECT_EQ(DefaultValue(r, "\\SOFTWARE\\Classes\\Velmora\\DefaultIcon"), "\"" + program + "\",0");
    EXPECT_EQ(DefaultValue(r, "\\SOFTWARE\\Classes\\Velmora\\Shell\\Open\\ddeexec"), "[FileOpen(\"%1\")]");
    EXPECT_EQ(DefaultValue(r, "\\SOFTWARE\\Classes\\Velmora\\Shell\\Open\\ddeexec\\Application"), "Velmora");
  }
  EXPECT_EQ(DefaultValue(RootKey::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Classes\\.jsg"), "OtherProgram");
  const QStringList log = job->LogLines();
  EXPECT_TRUE(log.contains(".uml -1"));
  EXPECT_TRUE(log.contains(".txt 0"));
  // This job gets the program's path where the update gets a folder, so the log belongs beside the
  // program: for "My Programs/Velmora" it is "My Programs/update.txt".
  EXPECT_TRUE(log.contains(root + "/My Programs/update.txt"));
  EXPECT_TRUE(QFileInfo::exists(root + "/My Programs/update.txt"));

  const QString desktop = QString::fromUtf8(Read(root + "/home/.local/share/applications/velmora.desktop"));
  const QString umlType = DesktopAssociations::MimeTypeOf(".uml");
  EXPECT_TRUE(desktop.contains("MimeType=" + umlType + ";")) << desktop.toStdString();
  EXPECT_TRUE(desktop.contains("Exec=\"" + program + "\" %F")) << desktop.toStdString();
  // The desktop file only offers the program for a type; the default is set by mimeapps.list. The
  // associated .uml has to appear there, and the released .txt must not.
  IniFile mimeapps(root + "/home/.config/mimeapps.list");
  EXPECT_EQ(mimeapps.ReadString("Default Applications", umlType, ""), "velmora.desktop");
  EXPECT_EQ(mimeapps.ReadString("Default Applications", DesktopAssociations::MimeTypeOf(".txt"), ""), "");
}

TEST_F(SetupJobs, DamagedPairsAreSkippedAndTheRestStillCounts) {
  // The list is read two words at a time: ".uml x" has no number, "../../etc -1" has no valid
  // extension, and ".jsd -1" is in order. A bad pair must be skipped as a pair, or the words after
  // it would be matched up wrongly. The job's name is in capitals to show that case does not
  // matter.
  auto job = Job({"-Update", root + "/Velmora", "REGISTRY", ".uml x ../../etc -1 .jsd -1 "});
  job->MakeUpdate();
  EXPECT_EQ(DefaultValue(RootKey::HKEY_CURRENT_USER, "\\SOFTWARE\\Classes\\.jsd"), "Velmora");
  EXPECT_EQ(DefaultValue(RootKey::HKEY_CURRENT_USER, "\\SOFTWARE\\Classes\\.uml"), "<none>");
  EXPECT_EQ(DefaultValue(RootKey::HKEY_CURRENT_USER, "\\SOFTWARE\\Classes\\../../etc"), "<none>");
}

TEST_F(SetupJobs, OpenCommandJobDecodesQuotesIntoHKLMOnly) {
  const QString program = root + "/My Velmora/Velmora";
  Write(program, "program");
  auto job = Job({"-Update", root + "/Velmora", "kvregistry", "&quot;" + program + "&quot; &quot;%1&quot;"});
  job->MakeUpdate();
  EXPECT_EQ(DefaultValue(RootKey::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Classes\\Velmora\\Shell\\Open\\command"),
            "\"" + program + "\" \"%1\"");
  EXPECT_EQ(DefaultValue(RootKey::HKEY_CURRENT_USER, "\\SOFTWARE\\Classes\\Velmora\\Shell\\Open\\command"), "<none>");
  // A command naming another program is not written.
  Job({"-Update", root + "/Velmora", "kvregistry", "&quot;/bin/sh&quot; -c id"})->MakeUpdate();
  EXPECT_EQ(DefaultValue(RootKey::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Classes\\Velmora\\Shell\\Open\\command"),
            "\"" + program + "\" \"%1\"");
}

TEST_F(SetupJobs, EveryUpdateJobMovesTheScheduleToTheUser) {
  // The command "x" is of no use to the job, yet the schedule has to move: 3 appears under the
  // user's root and vanishes from the machine's. NextUpdate was never set and must not be created
  // on the way.
  SetInteger(RootKey::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Velmora\\Program", "Update", 3);
  auto job = Job({"-Update", root + "/Velmora", "kvregistry", "x"});
  job->MakeUpdate();
  EXPECT_EQ(DefaultValue(RootKey::HKEY_CURRENT_USER, "\\Software\\Velmora\\Program", "Update"), "3");
  EXPECT_EQ(DefaultValue(RootKey::HKEY_CURRENT_USER, "\\Software\\Velmora\\Program", "NextUpdate"), "<none>");
  EXPECT_EQ(DefaultValue(RootKey::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Velmora\\Program", "Update"), "<none>");
}

TEST_F(SetupJobs, SettingsValueWriterWritesOnlyChangedValues) {
  // Items are separated by "#", and each reads key|name|value|type, with s for text and i for a
  // number. Zero is not written because a missing number already counts as 0; NoType lacks its
  // type, and "four" is no number. The last one is still logged, so the log lists more than what
  // was stored.
  const QString items = "Pascal|Language|english.ini|s#Editor|TabWidth|4|i#Editor|Zero|0|i#Editor|NoType|5|"
                        "#Editor|Bad|four|i#";
  auto job = Job({"-Registry", items});
  job->MakeUpdate();
  EXPECT_EQ(DefaultValue(RootKey::HKEY_LOCAL_MACHINE, "\\Software\\Velmora\\Pascal", "Language"), "english.ini");
  EXPECT_EQ(DefaultValue(RootKey::HKEY_LOCAL_MACHINE, "\\Software\\Velmora\\Editor", "TabWidth"), "4");
  EXPECT_EQ(DefaultValue(RootKey::HKEY_LOCAL_MACHINE, "\\Software\\Velmora\\Editor", "Zero"), "<none>");
  EXPECT_EQ(DefaultValue(RootKey::HKEY_LOCAL_MACHINE, "\\Software\\Velmora\\Editor", "NoType"), "<none>");
  EXPECT_EQ(DefaultValue(RootKey::HKEY_LOCAL_MACHINE, "\\Software\\Velmora\\Editor", "Bad"), "<none>");
  EXPECT_TRUE(job->LogLines().contains("Key: Editor name: Bad Value: four"));
  EXPECT_FALSE(QFileInfo::exists(root + "/update.txt"));

  const QString hive = Registry::HivePath(RootKey::HKEY_LOCAL_MACHINE);
  const QByteArray before = Read(hive);
  const QDateTime stamp = QFileInfo(hive).lastModified();
  // The pause makes a second writing of the hive visible by its time stamp, even if the bytes were
  // the same. Running the same items again must not touch the file at all.
  QThread::msleep(20);
  Job({"-Registry", items})->MakeUpdate();
  EXPECT_EQ(Read(hive), before);
  EXPECT_EQ(QFileInfo(hive).lastModified(), stamp);
}

TEST_F(SetupJobs, MachineIniChosenByTheFirstIniArgumentWithAFile) {
  const QString a = root + "/a.ini", b = root + "/b.ini";
  // With an INI file named, the key becomes the section and the name the entry, so the value ends
  // up under [Pascal] in a.ini. The second -INI is ignored and its file is not even created.
  Job({"-Registry", "Pascal|Language|x.ini|s", "-INI", a, "-INI", b})->MakeUpdate();
  EXPECT_EQ(IniFile(a).ReadString("Pascal", "Language", ""), "x.ini");
  EXPECT_FALSE(QFileInfo::exists(b));
  // "-INI" as the last argument names no file: the registry is used.
  Job({"-Registry", "Pascal|Language|y.ini|s", "-INI"})->MakeUpdate();
  EXPECT_EQ(DefaultValue(RootKey::HKEY_LOCAL_MACHINE, "\\Software\\Velmora\\Pascal", "Language"), "y.ini");
  // In INI mode the schedule values are removed from the machine INI.
  Write(a, "[Program]\nUpdate=2\nNextUpdate=46000\n");
  Job({"-Update", root + "/Velmora", "kvregistry", "x", "-INI", a})->MakeUpdate();
  EXPECT_FALSE(IniFile(a).ValueExists("Program", "Update"));
  EXPECT_FALSE(IniFile(a).ValueExists("Program", "NextUpdate"));
}

// An update folder and an installation to copy it over. setup copies only from the release
// archive it checked itself, so the folder is packed and signed, too.
class UpdateCopy : public SetupJobs {
protected:
  QString src, dest;
  TestReleaseKey key;
  // The ASSERT only leaves Pack itself, so after a failed packing the test records the failure and
  // still goes on with whatever archive is there.
  void Pack() { ASSERT_TRUE(PackUpdate(src, key)) << "python3's zipfile"; }
  // Hides the Job of SetupJobs and packs first, so changes a test made to src before this call are
  // in the archive. Changes made afterwards, as before a retry, need another Pack.
  std::unique_ptr<TFUpdater> Job(const QStringList &args) {
    Pack();
    return SetupJobs::Job(args);
  }
  void SetUp() override {
    SetupJobs::SetUp();
    if (!HavePython())
      GTEST_SKIP() << "python3 packs the release archive";
    // The archive is checked against this machine value, so it has to hold the public half of the
    // key that Pack signs with.
    SetString(RootKey::HKEY_LOCAL_MACHINE, "\\Software\\Velmora\\Program", "UpdatePublicKey", key.Public());
    // The folder's name holds a blank and the word "registry", which is also the name of a job; it
    // must still be taken as the source of an update.
    src = root + "/Downloads/registry update/";
    dest = root + "/inst/";
    Write(src + "languages/english.ini", "[Common]\nnew=1\n");
    Write(src + "styles/Dark.qss", "qss");
    Write(src + "img/a.png", "png");
    Write(src + "img/Thumbs.db", "thumbs");
    // The new program leaves a file named "started" in its own folder, which shows that it was
    // run, and from where. It needs the executable bit set in the next line.
    Write(src + "Velmora", "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n");
    QFile::setPermissions(src + "Velmora", QFile::permissions(src + "Velmora") | QFileDevice::ExeOwner);
    Write(src + "setup", "new setup");
    Write(dest + "languages/english.ini", "[Common]\nold=1\n");
    Write(dest + "languages/dutch.ini", "dutch");
    Write(dest + "Velmora", "old");
    QFile::setPermissions(dest + "Velmora", QFileDevice::ReadOwner); // read-only
  }
};

TEST_F(UpdateCopy, CopiesTheUpdateAndKeepsTheOldLanguageFile) {
  auto job = Job({"-Update", dest, src, "1.01"});
  job->MakeUpdate();
  EXPECT_FALSE(job->Error) << job->LogLines().join("\n").toStdString();
  EXPECT_TRUE(job->Restart);
  // The old version's number goes into the backup's name: english.ini becomes english1.01.ini
  // before the new file takes its place. dutch.ini is not part of the update and so is neither
  // renamed nor changed.
  EXPECT_EQ(Read(dest + "languages/english1.01.ini"), "[Common]\nold=1\n");
  EXPECT_EQ(Read(dest + "languages/english.ini"), "[Common]\nnew=1\n");
  EXPECT_EQ(Read(dest + "languages/dutch.ini"), "dutch");
  EXPECT_EQ(Read(dest + "styles/Dark.qss"), "qss");
  EXPECT_EQ(Read(dest + "img/a.png"), "png");
  EXPECT_FALSE(QFileInfo::exists(dest + "img/Thumbs.db"));
  EXPECT_TRUE(QFileInfo(dest + "templates").isDir());
  EXPECT_TRUE(Read(dest + "Velmora").startsWith("#!/bin/sh"));
  EXPECT_EQ(Read(dest + "setup"), "new setup"); // it was missing
  const QStringList log = job->LogLines();
  EXPECT_EQ(log.value(0), "Old Version: 1.01");
  EXPECT_EQ(log.value(1), "Source     : " + src);
  EXPECT_EQ(log.value(2), "Destination: " + dest);
  EXPECT_TRUE(log.contains("Rename Languagefile: " + dest + "languages/english.ini -> "));
  EXPECT_TRUE(log.contains("   " + dest + "languages/english1.01.ini"));
  // (the copy comes from the archive setup checked and unpacked itself)
  EXPECT_TRUE(
      log.filter(QRegularExpression("^Kopiere .*img/a.png nach " + QRegularExpression::escape(dest) + "img/a.png$"))
          .size() == 1)
      << log.join("\n").toStdString();
  EXPECT_TRUE(QString::fromUtf8(Read(dest + "update.txt")).contains("Old Version: 1.01"));
}

TEST_F(UpdateCopy, WithoutVersionNoBackupAndANewerInstalledSetupStays) {
  Write(dest + "setup", "installed setup");
  QFile f(dest + "setup");
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // The installed setup is dated one day ahead, so it is newer than the one in the update and must
  // not be replaced. setFileTime works only on an open file.
  f.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime);
  f.close();
  auto job = Job({"-Update", dest, src});
  job->MakeUpdate();
  EXPECT_FALSE(job->LogLines().join("\n").contains("Old Version"));
  EXPECT_EQ(QDir(dest + "languages").entryList({"*.ini"}, QDir::Files), QStringList({"dutch.ini", "english.ini"}));
  EXPECT_EQ(Read(dest + "setup"), "installed setup");
}

TEST_F(UpdateCopy, AFailedCopyKeepsTheOldFileAndRetryLogsBothRuns) {
  QDir().mkpath(src + "styles/sub"); // a folder cannot be copied as a file
  Write(dest + "styles/sub", "old style");
  auto job = Job({"-Update", dest, src, "1.01"});
  job->MakeUpdate();
  EXPECT_TRUE(job->Error);
  EXPECT_EQ(Read(dest + "styles/sub"), "old style");
  QStringList log = job->LogLines();
  EXPECT_EQ(log.filter(QRegularExpression("^Cannot copy .*styles/sub$")).size(), 1) << log.join("\n").toStdString();
  EXPECT_TRUE(log.contains("  to: " + dest + "styles/sub"));
  // The length of the first log is kept because a retry adds to the log and does not start it
  // afresh: the version line then occurs twice, in the window's log and in update.txt.
  const int firstRun = int(log.size());
  job->BRetry->click();
  log = job->LogLines();
  EXPECT_GT(log.size(), firstRun);
  EXPECT_EQ(log.count("Old Version: 1.01"), 2);
  EXPECT_EQ(QString::fromUtf8(Read(dest + "update.txt")).count("Old Version: 1.01"), 2);
}

// A language file whose copy fails keeps the installed one under its own name, with no backup
// left beside it; a retry that copies backs it up as usual.
TEST_F(UpdateCopy, AFailedLanguageCopyPutsTheInstalledFileBack) {
  QDir().mkpath(src + "languages/dutch.ini"); // a folder cannot be copied as a file
  auto job = Job({"-Update", dest, src, "1.01"});
  job->MakeUpdate();
  EXPECT_TRUE(job->Error);
  // The installed file was renamed before the copy was tried, so the failure has to rename it
  // back. One failed file does not stop the others: english.ini is still updated.
  EXPECT_EQ(Read(dest + "languages/dutch.ini"), "dutch");
  EXPECT_FALSE(QFileInfo::exists(dest + "languages/dutch1.01.ini"));
  EXPECT_EQ(Read(dest + "languages/english.ini"), "[Common]\nnew=1\n");
  EXPECT_TRUE(job->LogLines().contains("Restore Languagefile: " + dest + "languages/dutch1.01.ini -> "))
      << job->LogLines().join("\n").toStdString();
  QDir(src + "languages/dutch.ini").removeRecursively();
  Write(src + "languages/dutch.ini", "nieuw");
  // The retry takes its files from the archive, so the corrected dutch.ini only counts once it is
  // packed again.
  Pack();
  job->BRetry->click();
  EXPECT_EQ(Read(dest + "languages/dutch.ini"), "nieuw");
  EXPECT_EQ(Read(dest + "languages/dutch1.01.ini"), "dutch");
}

TEST_F(UpdateCopy, OnlyARealInstallationIsUpdatedAndItsLogLiesInside) {
  const QString etc = root + "/etc", linked = root + "/linked", outside = root + "/outside";
  Write(etc + "/passwd", "root:x:0:0");
  Write(outside + "/keep", "keep");
  ASSERT_TRUE(QFile::link(etc, linked));
  const QString lang = root + "/langlink/";
  Write(lang + "Velmora", "old");
  ASSERT_TRUE(QFile::link(outside, lang + "languages"));
  // Each target fails for its own reason: a link in place of the folder, a folder without the
  // program, no folder, and a real installation whose languages folder is a link. The message
  // names the path without its trailing "/", and in the last case the link inside, not the
  // installation.
  const struct {
    QString target, message;
  } refused[] = {
      {linked + "/", FormatS(TSetupTexts().LNGUpdateTargetIsLink, linked)},
      {etc, FormatS(TSetupTexts().LNGNoInstallationIn, etc)},
      {root + "/missing/", FormatS(TSetupTexts().LNGNoInstallationIn, root + "/missing")},
      {lang, FormatS(TSetupTexts().LNGUpdateTargetIsLink, lang + "languages")},
  };
  for (const auto &c : refused) {
    auto job = Job({"-Update", c.target, src, "1.01"});
    job->MakeUpdate();
    EXPECT_TRUE(job->Error) << c.target.toStdString();
    EXPECT_TRUE(job->TargetRefused) << c.target.toStdString();
    EXPECT_TRUE(job->LogLines().contains(c.message)) << job->LogLines().join("\n").toStdString();
  }
  EXPECT_EQ(QDir(etc).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"passwd"});
  EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"keep"});
  EXPECT_FALSE(QFileInfo::exists(root + "/missing"));
  EXPECT_FALSE(QFileInfo::exists(root + "/update.txt"));

  // A real installation named without the trailing "/" gets the update and the log inside.
  auto job = Job({"-Update", root + "/inst", src, "1.01"});
  job->MakeUpdate();
  EXPECT_FALSE(job->Error) << job->LogLines().join("\n").toStdString();
  EXPECT_EQ(Read(dest + "languages/english.ini"), "[Common]\nnew=1\n");
  EXPECT_TRUE(QString::fromUtf8(Read(dest + "update.txt")).contains("Old Version: 1.01"));
  // Without the "/", root/inst could be taken for a program's path, and the log would then land
  // one level up, as root/update.txt.
  EXPECT_FALSE(QFileInfo::exists(root + "/update.txt"));
}

// A folder whose name holds quotes and blanks is updated as it is named: each argument is one.
TEST_F(UpdateCopy, AnInstallationFolderWithQuotesIsUpdated) {
  const QString quoted = root + "/My \"quoted\" Programs/";
  ASSERT_TRUE(QDir().rename(dest, quoted));
  auto job = Job({"-Update", quoted, src, "1.01"});
  job->MakeUpdate();
  EXPECT_FALSE(job->Error) << job->LogLines().join("\n").toStdString();
  EXPECT_EQ(Read(quoted + "languages/english.ini"), "[Common]\nnew=1\n");
  EXPECT_TRUE(QString::fromUtf8(Read(quoted + "update.txt")).contains("Destination: " + quoted));
}

// The update job speaks the language setup read: its labels and its refusals.
TEST_F(UpdateCopy, TheJobSpeaksTheLanguageRead) {
  const QString dutch = QStringLiteral(VEL_LANGUAGES "/dutch.ini");
  TSetupTexts dutchTexts;
  StringList values;
  LanguageValues(QString::fromUtf8(Read(dutch)), values);
  dutchTexts.ReadLanguage(values);
  // The job is built directly because it needs other texts than the fixture's, so the packing that
  // Job would do has to be done here.
  Pack();
  for (const QString &target : {dest, root + "/nothing/"}) {
    TFUpdater job({"-Update", target, src, "1.01"}, dutchTexts);
    job.WaitMilliseconds = 0;
    job.LanguageFile = dutch;
    job.MakeUpdate();
    const QString log = job.LogLines().join("\n");
    if (target == dest) {
      EXPECT_TRUE(log.contains("Oude versie: 1.01")) << log.toStdString();
      EXPECT_TRUE(log.contains("Bron       : " + src)) << log.toStdString();
      EXPECT_TRUE(log.contains(" naar " + dest + "Velmora kopiëren")) << log.toStdString();
    } else {
      EXPECT_TRUE(log.contains("bevat geen installatie van Velmora")) << log.toStdString();
    }
    // Neither the jobs' English labels nor the German copy line may show through, which would mean
    // that a text was taken from the defaults.
    EXPECT_FALSE(log.contains("Old Version")) << log.toStdString();
    EXPECT_FALSE(log.contains("Kopiere ")) << log.toStdString();
  }
}

// Once the update is in, the program's download folder goes with all it unpacked there; a folder
// of another name, or one that is not such a download, stays as it is.
TEST_F(UpdateCopy, TheDownloadFolderGoesOnceTheUpdateIsIn) {
  if (!HavePython())
    GTEST_SKIP() << "python3's zipfile makes the release archive";
  const QString cache = root + "/home/.cache/";
  // A folder is removed only if both its name and its content mark it as a download. Without
  // version.txt the update itself fails, and then the archive must still be there.
  const struct {
    const char *what;
    QString folder;
    bool versionFile, removed;
  } cases[] = {
      {"the program's download", cache + "velmora-update-Ab12Cd/", true, true},
      {"a folder of another name", cache + "downloads/", true, false},
      {"no version file beside the archive", cache + "velmora-update-Xy34Zw/", false, false},
  };
  for (const auto &c : cases) {
    Write(c.folder + "Velmora", "#!/bin/sh\n");
    QFile::setPermissions(c.folder + "Velmora", QFile::permissions(c.folder + "Velmora") | QFileDevice::ExeOwner);
    Write(c.folder + "setup", "new setup");
    Write(c.folder + "languages/english.ini", "[Common]\nnew=1\n");
    ASSERT_TRUE(PackUpdate(c.folder, key)) << c.what;
    if (!c.versionFile) {
      ASSERT_TRUE(QFile::remove(c.folder + "version.txt"));
    }
    // The base class's Job is used because the folder under test was packed above; packing src
    // would not help, and version.txt has to stay missing in the last case.
    auto job = SetupJobs::Job({"-Update", dest, c.folder, "1.01"});
    job->MakeUpdate();
    EXPECT_EQ(job->Error, !c.versionFile) << c.what << "\n" << job->LogLines().join("\n").toStdString();
    job->BOKClick();
    EXPECT_EQ(QFileInfo::exists(c.folder), !c.removed) << c.what;
    if (!c.removed) {
      EXPECT_TRUE(QFileInfo::exists(c.folder + "velmora.zip")) << c.what;
    }
    EXPECT_TRUE(QFileInfo::exists(cache)) << c.what;
  }
}

TEST_F(UpdateCopy, AnEmptyInstallFolderCopiesNothingAndWritesNoLog) {
  auto job = Job({"-Update", "", src, "1.01"});
  job->MakeUpdate();
  // An empty target is not an error that keeps the program closed: Restart is still set, though
  // nothing is copied.
  EXPECT_TRUE(job->Restart);
  EXPECT_FALSE(QFileInfo::exists(src + "update.txt"));
}

// The whole way of an update as the program goes it: a release archive made by python's zipfile,
// unpacked by the program into its download folder, copied by setup (which, with root's rights,
// unpacks the archive once more itself), and the new program started: it must still be one.
TEST_F(UpdateCopy, AnUpdateFromAZipfileArchiveLeavesAProgramThatStarts) {
  if (!HavePython())
    GTEST_SKIP() << "python3's zipfile makes the release archive";
  QFile::setPermissions(src + "Velmora", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther);
  ASSERT_TRUE(PackUpdate(src, key));
  const QString download = root + "/download/";
  {
    // The inner block ends the archive object's life before the test goes on to copy the file.
    TArZip zip;
    zip.Open(src + "velmora.zip", true);
    zip.ExtractAll(download);
  }
  ASSERT_TRUE(QFile::copy(src + "velmora.zip", download + "velmora.zip"));
  ASSERT_TRUE(QFile::copy(src + "version.txt", download + "version.txt"));
  struct stat unpacked {};
  ASSERT_EQ(::stat(QFile::encodeName(download + "Velmora").constData(), &unpacked), 0);
  EXPECT_EQ(unpacked.st_mode & 0777, 0755u);

  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  p.start(VEL_SETUP_EXE, {"-Update", dest, download, "1.01"});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_EQ(Read(dest + "languages/english.ini"), "[Common]\nnew=1\n");
  EXPECT_TRUE(QString::fromUtf8(Read(dest + "update.txt")).contains("Destination: " + dest));
  struct stat installed {};
  ASSERT_EQ(::stat(QFile::encodeName(dest + "Velmora").constData(), &installed), 0);
  EXPECT_EQ(installed.st_mode & 0777, 0755u);
  // The new program runs on its own and may write its file after setup has ended, so the test
  // looks for it up to 100 times at 50 ms, about five seconds in all.
  for (int i = 0; i < 100 && !QFileInfo::exists(dest + "started"); ++i)
    QThread::msleep(50);
  EXPECT_TRUE(QFileInfo::exists(dest + "started")) << Read(dest + "update.txt").toStdString();
}

// The update copy onto a full disk: the copies fail with the reason in the log and the installed
// files keep their content.
TEST_F(UpdateCopy, AFullDiskKeepsTheInstalledFiles) {
  TSmallDisk disk;
  SKIP_WITHOUT_SMALL_DISK(disk);
  // Only the installation moves to the small disk; the update and its archive stay in the sandbox.
  // The old files are written before the disk is filled, as there would be no room for them later.
  dest = disk.Path("inst/");
  Write(dest + "languages/english.ini", "[Common]\nold=1\n");
  Write(dest + "Velmora", "old");
  disk.Fill();
  auto job = Job({"-Update", dest, src, "1.01"});
  job->MakeUpdate();
  EXPECT_TRUE(job->Error);
  EXPECT_EQ(Read(dest + "Velmora"), "old");
  EXPECT_EQ(Read(dest + "languages/english.ini"), "[Common]\nold=1\n");
  EXPECT_FALSE(QFileInfo::exists(dest + "languages/english1.01.ini"));
  EXPECT_TRUE(job->LogLines().join("\n").contains("Datenträger voll")) << job->LogLines().join("\n").toStdString();
}
