// Choosing the language file and reading its sections; the configuration texts.
#include "ConfigSandbox.h"
#include "config/store/LanguageFiles.h"
#include "config/store/TSettingsModel.h"
#include "platform/Registry.h"
#include "platform/Exception.h"

#include <QDir>
#include <gtest/gtest.h>

// Covers the way from a language choice to the texts on screen and back into the stores. The
// language file comes from the user's setting, then the machine's, or else from the user's locale;
// its sections supply the words, with German built in for what they lack. The model then reads its
// values from ini files or the registry, corrects some of them, and writes them back. Most tests
// run in a sandbox, and those with a model open the machine store before the user store.
TEST(LanguageFiles, DefaultFileFollowsTheUsersLanguage) {
  // An empty name stands for the built-in German texts, which the C locale gets too. A language
  // without a file of its own, such as French, falls back to English.
  const struct {
    QLocale::Language language;
    const char *file;
  } cases[] = {{QLocale::German, ""},
               {QLocale::C, ""},
               {QLocale::Spanish, "/p/languages/spanish.ini"},
               {QLocale::Portuguese, "/p/languages/pt-br.ini"},
               {QLocale::Dutch, "/p/languages/dutch.ini"},
               {QLocale::French, "/p/languages/english.ini"},
               {QLocale::English, "/p/languages/english.ini"}};
  for (const auto &c : cases)
    EXPECT_EQ(DefaultLanguageFileFor(c.language, "/p/"), c.file) << c.file;
}

TEST(LanguageFiles, GermanNames) {
  // Only the file name counts, in any case and without its folder; the empty name is German as
  // well.
  for (const char *f : {"", "/x/Deutsch.ini", "GERMAN.INI"})
    EXPECT_TRUE(IsGermanLanguageFile(f)) << f;
  // The whole name must match, so a further suffix such as ".bak" makes it another file.
  for (const char *f : {"english.ini", "/x/deutsch.ini.bak"})
    EXPECT_FALSE(IsGermanLanguageFile(f)) << f;
}

TEST(LanguageFiles, UserSettingBeforeMachineSettingPortableRelative) {
  ConfigSandbox box;
  const QString machine = box.MachineIni("[Pascal]\nPortableApplication=1\nLanguage=languages/dutch.ini\n");
  // There is no language in the user's file yet, so the machine's value decides, and its relative
  // path is completed with the program folder.
  EXPECT_EQ(GetLanguageFile({machine}, box.prog), box.prog + "languages/dutch.ini");
  ConfigSandbox::Write(box.home + "VelUser.ini", "[Options]\nLanguage=languages/spanish.ini\n");
  // The same call now gives another answer, because the stores are read anew each time.
  EXPECT_EQ(GetLanguageFile({machine}, box.prog), box.prog + "languages/spanish.ini");
  // the start-up read writes nothing
  EXPECT_FALSE(ConfigSandbox::Read(machine).contains("WriteProtection"));
}

TEST(LanguageFiles, ARelativeFileInIniModeIsBelowTheProgramFolder) {
  ConfigSandbox box;
  const QString machine = box.MachineIni();
  ConfigSandbox::Write(box.home + "VelUser.ini", "[Options]\nLanguage=languages/english.ini\n");
  ConfigSandbox::Write(box.prog + "languages/english.ini", "[Korvane]\nMIFile=&File\n");
  // whatever the working folder is
  const QString before = QDir::currentPath();
  // The user's folder is made the working folder, so a path resolved against it would give a wrong
  // answer.
  QDir::setCurrent(box.home);
  const QString file = GetLanguageFile({machine}, box.prog);
  // The working folder belongs to the whole process, so it is restored before the checks.
  QDir::setCurrent(before);
  EXPECT_EQ(file, box.prog + "languages/english.ini");
  EXPECT_TRUE(QFileInfo(file).isFile());
}

TEST(LanguageFiles, QtsCatalogueFollowsTheLanguageFile) {
  ConfigSandbox box;
  for (const char *name : {"english.ini", "spanish.ini", "pt-br.ini", "dutch.ini", "Deutsch.ini", "klingon.ini"})
    ConfigSandbox::Write(box.prog + "languages/" + name, "[Common]\n");
  // A missing file counts as German, like no file at all. Empty means no catalogue and leaves Qt's
  // own English, which is right for english.ini and also the answer for a file with an unknown
  // name such as klingon.ini.
  const struct {
    QString file;
    const char *language;
  } cases[] = {{"", "de"},
               {box.prog + "languages/missing.ini", "de"},
               {box.prog + "languages/Deutsch.ini", "de"},
               {box.prog + "languages/english.ini", ""},
               {box.prog + "languages/spanish.ini", "es"},
               {box.prog + "languages/pt-br.ini", "pt_BR"},
               {box.prog + "languages/dutch.ini", "nl"},
               {box.prog + "languages/klingon.ini", ""}};
  for (const auto &c : cases)
    EXPECT_EQ(QtTranslationsLanguage(c.file), c.language) << c.file.toStdString();
}

TEST(LanguageFiles, RegistryModeReadsTheUsersKey) {
  ConfigSandbox box;
  {
    // The inner block closes the key before the language is read.
    Registry reg(RootKey::HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Options", true));
    reg.WriteString("Language", "/somewhere/dutch.ini");
  }
  // Without a machine ini file the settings come from the registry, and an absolute path is handed
  // on unchanged.
  EXPECT_EQ(GetLanguageFile({}, box.prog), "/somewhere/dutch.ini");
  // Looking up the language must not create the configuration folder.
  EXPECT_FALSE(QFileInfo::exists(box.tmp.path() + "/xdgconfig/Velmora"));
}

namespace {
// Gives each test a model that reads a language file of the test's choosing. The sandbox is
// declared before the model and so outlives it.
struct Texts : ::testing::Test {
  ConfigSandbox box;
  TSettingsModel m;
  // The order matters: the language file and the user's ini file that names it must be written
  // before the stores are opened, and ReadLNGCommon comes last because it needs to know the
  // language file.
  void Open(const QString &languageText) {
    const QString file = box.prog + "languages/english.ini";
    ConfigSandbox::Write(file, languageText);
    const QString machine = box.MachineIni();
    ConfigSandbox::Write(box.home + "VelUser.ini", "[Options]\nLanguage=" + file + "\n");
    m.OpenMachineStore({machine}, box.prog);
    m.OpenUserStore();
    m.ReadLNGCommon();
  }
};
} // namespace

TEST_F(Texts, SectionComesBeforeCommon) {
  Open("[Common]\nLNGAll=Everything\nBOK=OK common\n[Configuration]\nBOK=Fine\nLNGYes=\nLNGFile=File\n");
  // BOK stands in both sections, and the section's "Fine" wins over "OK common".
  const StringList &l = m.GibSprache("Configuration");
  EXPECT_EQ(l.Values("BOK"), "Fine");
  // The section "Other" does not exist, so the value comes from Common; the name is found in any
  // case, "bok" for BOK.
  EXPECT_EQ(m.GetFromSection("Other", "bok"), "OK common");
  // ApplyFrom below works on LNGSprache, so the section is loaded again after the lookup for
  // "Other".
  m.GibSprache("Configuration");
  // Defaults first, then the language: the other way round they would overwrite the words just
  // applied.
  m.SetDefaults();
  m.ApplyFrom(m.LNGSprache);
  EXPECT_EQ(m.LNGAll, "Everything");
  EXPECT_EQ(m.LNGFile, "File");
  // An empty entry does not count as a translation, so LNGYes keeps the built-in "ja".
  EXPECT_EQ(m.LNGYes, "ja");
  EXPECT_FALSE(m.isGerman());
}

TEST_F(Texts, StructogramWordsComeFromTheLanguagesSection) {
  Open("[Common]\n");
  ConfigSandbox::Write(
      box.home + "VelUser.ini",
      "[Options]\nLanguage=" + box.prog +
          "languages/english.ini\n"
          "[Structogram.english]\nFor=for i\nAlgorithm=Algorithm\n"
          "[Structogram]\nAlgorithm=Algo\nGeneratePascalAsProgram=2\n[Sequencediagram.english]\nObject=object\n");
  // The file was rewritten after Open, so a new IniFile has to replace the one the model holds.
  m.UserIniFile.reset(new IniFile(box.home + "VelUser.ini"));
  m.RegistryToModel();
  EXPECT_EQ(m.StructogramS, "Structogram.english");
  // The section with the language in its name goes before the plain one, which has "Algo".
  EXPECT_EQ(m.Algorithm, "Algorithm");
  EXPECT_EQ(m.for_, "wiederhole für [i]=[1] bis [n]"); // a For text without "[" is replaced
  // Options that are not words come from the plain section; the 2 stored there arrives as 1.
  EXPECT_EQ(m.GeneratePascalAsProgram, 1);
  EXPECT_EQ(m.SDObject, "object");
  EXPECT_EQ(m.SequencediagramS, "Sequencediagram.english");
}

// A word the user did not change follows the language: one left empty, or stored as a language
// has it (the German built in, another language file's, as an earlier switch may have stored it
// filled in), reads as the language's word; only a word the user typed stays.
TEST_F(Texts, AStoredWordFollowsTheLanguageUnlessTheUserTypedIt) {
  Open("[Configuration]\nLNGAlgorithm=Algorithm\nLNGSDObject=Object\n");
  // Needed for the "Algoritmo" row: the word can be known as Spanish only if a language file in
  // the folder has it.
  ConfigSandbox::Write(box.prog + "languages/spanish.ini", "[Configuration]\nLNGAlgorithm=Algoritmo\n");
  const struct {
    const char *Stored; // the line in [Structogram.english], none when null
    const char *Read;
  } cases[] = {{nullptr, "Algorithm"},
               {"Algorithm=", "Algorithm"},
               {"Algorithm=Algorithmus", "Algorithm"},
               {"Algorithm=Algoritmo", "Algorithm"},
               {"Algorithm=Algorithm", "Algorithm"},
               {"Algorithm=Mein Ablauf", "Mein Ablauf"}};
  // All rows share one model, so each round rewrites the user's file and opens it anew, and a word
  // left from the round before would show up.
  for (const auto &c : cases) {
    ConfigSandbox::Write(box.home + "VelUser.ini", "[Options]\nLanguage=" + box.prog + "languages/english.ini\n" +
                                                       "[Structogram.english]\n" + (c.Stored ? c.Stored : "") +
                                                       "\n[Sequencediagram.english]\nObject=Objekt\n");
    m.UserIniFile.reset(new IniFile(box.home + "VelUser.ini"));
    m.RegistryToModel();
    EXPECT_EQ(m.Algorithm.toStdString(), c.Read) << (c.Stored ? c.Stored : "none");
    // "Objekt" is the built-in German word, so it follows the language in each round.
    EXPECT_EQ(m.SDObject.toStdString(), "Object");
  }
}

TEST(FileFilters, GermanTextsAndExtraPatterns) {
  // No store is opened, so the filter texts are the German defaults.
  TSettingsModel m;
  m.FileFilter = "*.php;*.css";
  // The filter is a row of name and pattern pairs split by "|", so index 1 is the pattern of the
  // first entry, which joins the known extensions and ends with the user's own.
  const QStringList parts = m.GetFileFilters().split('|');
  EXPECT_EQ(parts.at(1), "*.pas;*.pp;*.lpr;*.dpr;*.inc;*.uml;*.jsg;*.html;*.htm;*.jsp;*.jsd;*.txt;*.php;*.css");
  EXPECT_TRUE(parts.contains("Pascal (*.pas;*.pp;*.lpr;*.dpr;*.inc)"));
  EXPECT_TRUE(parts.contains("Struktogramm (*.jsg)"));
  EXPECT_TRUE(parts.contains("Sequenzdiagramm (*.jsd)"));
  EXPECT_TRUE(parts.contains("Text (*.txt)"));
  EXPECT_EQ(parts.at(parts.size() - 2), "Alle Dateien (*.*)");
  EXPECT_EQ(parts.last(), "*.*");
  // An odd count would mean that a name has lost its pattern.
  EXPECT_EQ(parts.size() % 2, 0);
}

TEST(Catalogue, DerivedValues) {
  ConfigSandbox box;
  TSettingsModel m;
  // An empty list of machine files selects registry mode, so the values are written to the
  // registry below.
  m.OpenMachineStore({}, box.prog);
  m.OpenUserStore();
  {
    // Writes raw values the model has to correct: a size that is too small, a font it replaces, a
    // colour that is switched off and a comment with a coded line break.
    Registry reg(RootKey::HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Font", true));
    reg.WriteInteger("Size", 2);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Structogram", true));
    reg.WriteString("Name", "Arial");
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Colors", true));
    reg.WriteBool("NoActiveLineColor", true);
    reg.WriteInteger("ActiveLineColor", 255);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Comment", true));
    reg.WriteString("Method", "a;b");
  }
  m.RegistryToModel();
  // The stored size 2 is raised to 4.
  EXPECT_EQ(m.EditFont.pointSize(), 4);
  EXPECT_EQ(m.EditFont.family(), TFontSettings::DefaultEditFontName());
  // A stored "Arial" is replaced for structograms.
  EXPECT_EQ(m.StructogramFont.family(), "Segoe UI");
  // NoActiveLineColor outranks the stored colour 255.
  EXPECT_EQ(m.ActiveLineColor, clNone);
  // A semicolon in the store stands for a line break in the comment.
  EXPECT_EQ(m.MethodComment, "a\r\nb");
  EXPECT_EQ(m.getEncoding(), "UTF-8");
  // the temporary folder is the user's own
  EXPECT_TRUE(QFileInfo(m.TempDir).isDir());
  // Other users may neither list the folder nor write into it.
  EXPECT_EQ(QFileInfo(m.TempDir).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
  EXPECT_TRUE(m.LogfileExceptionsOK);
  EXPECT_TRUE(m.LogfileExceptions.endsWith("Velmora/Log/VelLogfileExceptions.txt"));
  m.ModelToRegistry();
  Registry reg(RootKey::HKEY_CURRENT_USER, true);
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora\\Colors"));
  // Saving writes the corrected value, so the former 255 is gone from the store.
  EXPECT_EQ(reg.ReadInteger("ActiveLineColor"), clNone);
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora\\Program"));
  // What is stored is the form of the path with the user name placeholder, not TempDir itself.
  EXPECT_EQ(reg.ReadString("TempDir"), m.TempDirWithUsername);
}

TEST(Catalogue, UserNamePlaceholderReplacesTheWholeComponentOnly) {
  // The last part of the home folder is the user name, so just that part is replaced.
  // "/home/bobby" starts with the same letters but is another folder, and a path outside the home
  // folder stays as it is.
  EXPECT_EQ(WithUsernamePlaceholder("/home/bob/.config/Velmora/x", "/home/bob", "bob"),
            "/home/%USERNAME%/.config/Velmora/x");
  EXPECT_EQ(WithUsernamePlaceholder("/home/bobby/x", "/home/bob", "bob"), "/home/bobby/x");
  EXPECT_EQ(WithUsernamePlaceholder("/srv/x", "/home/bob/", "bob"), "/srv/x");
  // This home folder ends in "svc" and not in the user name, so nothing is replaced although the
  // path lies below it.
  EXPECT_EQ(WithUsernamePlaceholder("/var/lib/svc/x", "/var/lib/svc", "bob"), "/var/lib/svc/x");
}

TEST(Catalogue, ReadHandsTheNewOptionsOnAndAFailingDocumentStopsOnlyTheHandOver) {
  ConfigSandbox box;
  TSettingsModel m;
  m.OpenMachineStore({}, box.prog);
  m.OpenUserStore();
  {
    Registry reg(RootKey::HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Options", true));
    reg.WriteString("FileFilter", "*.php");
  }
  QStringList calls;
  m.Hooks.HandOptionsToDocuments = [&] {
    // Records a word of the model to show that the values are in place before the hook runs.
    calls << "documents " + m.Algorithm;
    // The exception must be caught inside RegistryToModel, and the hooks after this one must still
    // run.
    throw Exception(QStringLiteral("a document refused"));
  };
  m.Hooks.SetLanguageGlobal = [&] { calls << "language"; };
  // Keeps the pattern of the first filter entry, which ends with the "*.php" stored above.
  m.Hooks.SetOpenDialogFilter = [&](const QString &filter) { calls << filter.section('|', 1, 1); };
  m.RegistryToModel();
  EXPECT_EQ(calls, (QStringList{"documents Algorithmus", "language",
                                "*.pas;*.pp;*.lpr;*.dpr;*.inc;*.uml;*.jsg;*.html;*.htm;*.jsp;*.jsd;*.txt;*.php"}));
}

// Saving the dialog in which the language file was changed keeps the words the dialog showed in
// the old language out of the new language's sections; the other values there are written.
TEST(Catalogue, AChangedLanguageKeepsTheOldWordsOutOfTheNewSections) {
  // The run without a change is the control: it proves that the words are written when the
  // language stays the same.
  for (const bool changed : {false, true}) {
    // Each run needs a fresh sandbox, or the words saved by the first run would be found in the
    // second.
    ConfigSandbox box;
    TSettingsModel m;
    m.OpenMachineStore({}, box.prog);
    m.OpenUserStore();
    m.RegistryToModel();
    // Set after reading, so that saving goes to the sections of the new language while the words
    // are still the old ones.
    m.Languagefile = box.prog + "languages/english.ini";
    m.Algorithm = "Algorithmus";
    m.SDClose = "schliessen";
    m.SDObject = "Objekt";
    m.LanguagefileChanged = changed;
    m.ModelToRegistry();
    const struct {
      const char *key, *name;
      bool written;
    } rows[] = {
        {"\\Software\\Velmora\\Structogram.english", "Algorithm", !changed},
        {"\\Software\\Velmora\\Sequencediagram.english", "Close", !changed},
        {"\\Software\\Velmora\\Sequencediagram.english", "Object", !changed},
        {"\\Software\\Velmora\\Sequencediagram.english", "Fillingcolor", true},
    };
    for (const auto &r : rows) {
      Registry reg(RootKey::HKEY_CURRENT_USER);
      // A section that was never created counts as not written, so a missing key is no error here.
      const bool there = reg.OpenKeyReadOnly(r.key) && reg.ValueExists(r.name);
      EXPECT_EQ(there, r.written) << r.key << " " << r.name << " changed " << changed;
    }
  }
}
