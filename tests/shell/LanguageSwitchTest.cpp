// The language switched in the configuration dialog while documents are open, from German to a
// shipped language file and back: a text of every kind that used to keep the first language
// follows, and the search dialogs fit their texts in every language.
#include "compare/TFTextDiff.h"
#include "uml/UMLCommands.h"
#include "document/TDocumentKinds.h"
#include "config/ConfigSandbox.h"
#include "config/TColorBox.h"
#include "config/TFKonfiguration.h"
#include "config/store/LanguageFiles.h"
#include "config/store/SequenceDiagramSettings.h"
#include "config/store/SystemTexts.h"
#include "editor/TFGotoLine.h"
#include "editor/TFGrepSearch.h"
#include "editor/TFSearch.h"
#include "editor/TSynEditSearch.h"
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/IniFile.h"
#include "platform/MessageTexts.h"
#include "platform/ScriptedDialogs.h"
#include "common/WhenModal.h"
#include "editor/core/TSearchOptions.h"
#include "sequence/TFSequenceForm.h"
#include "shell/ProgramKinds.h"
#include "shell/ShellConfig.h"
#include "shell/TFDownload.h"
#include "shell/TFJava.h"
#include "shell/TFMessages.h"
#include "shell/TFUpdate.h"
#include "shell/TTabBar.h"
#include "shell/log/TFAbout.h"
#include "structogram/core/TStructogramSettings.h"
#include "uml/TAFrameDiagram.h"
#include "uml/TFUMLForm.h"
#include "uml/TRtfdDiagram.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include "compare/core/TextDiffTag.h"
#include "editor/core/EditorTag.h"

namespace {

QString Shipped(const QString &name) { return QStringLiteral(VEL_FIXTURES "/../../languages/") + name; }

class LanguageSwitch : public ::testing::Test {
public: // the probes below read the windows
  ConfigSandbox box;
  ScriptedDialogs dialogs;
  std::unique_ptr<TFKonfiguration> config;
  TFJava *java = nullptr;
  TFUMLForm *uml = nullptr;
  TFTextDiff *compare = nullptr;
  QByteArray savedServer;

  void SetUp() override {
    savedServer = qgetenv("VELMORA_UPDATE_SERVER");
    quint16 port; // a port nobody listens on: no connection
    {
      QTcpServer probe;
      ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
      port = probe.serverPort();
    }
    qputenv("VELMORA_UPDATE_SERVER", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());
    SystemTexts::SwitchLanguage(QString());
    config = std::make_unique<TFKonfiguration>(nullptr, QStringList(), box.prog);
    FKonfiguration = config.get();
    RegisterDocumentKinds();
    RegisterSequenceKind();
    java = new TFJava();
    java->resize(1100, 750);
    new TFMessages(java);
    FUpdate = new TFUpdate(java);
    java->FGotoLine = new TFGotoLine(java);
    java->FSearch = new TFSearch(java);
    java->FReplace = new TFReplace(java);
    java->FGrepSearch = new TFGrepSearch(java);
    ShellConfig::ReadAll(); // the start: the settings read with the German texts, the first time written
    java->show();
    const QString a = box.home + "Tiere.pas", b = box.home + "b.pas";
    ConfigSandbox::Write(a, "unit Tiere;\ninterface\ntype\n  TTier = class\n  end;\nimplementation\nend.\n");
    ConfigSandbox::Write(b, "unit b;\nend.\n");
    java->Open(a);
    java->Open(b);
    java->MICompareClick();
    compare = qobject_cast<TFTextDiff *>(java->ActiveTDIChild);
    ASSERT_NE(compare, nullptr);
    UMLCommands::OpenInDiagram(a);
    uml = qobject_cast<TFUMLForm *>(java->ActiveTDIChild);
    ASSERT_NE(uml, nullptr);
    java->StructogramFromText("if a then b;", box.home + "S.jsg");
    ConfigSandbox::Write(box.home + "Q.jsd", "[Participants]\r\nA | 20\r\n");
    java->Open(box.home + "Q.jsd");
    if (auto *q = qobject_cast<TFSequenceForm *>(java->ActiveTDIChild))
      q->MIPopupAsTextClick(); // its text in a tab of its own
    QApplication::processEvents();
  }
  void TearDown() override {
    delete java;
    FUpdate = nullptr;
    FKonfiguration = nullptr;
    config.reset();
    SystemTexts::SwitchLanguage(QString());
    SystemTexts::InstallQtTranslations(QString());
    SystemTexts::RemoveClassLibraryTranslator();
    qputenv("VELMORA_UPDATE_SERVER", savedServer);
    QApplication::processEvents();
  }

  // As the user does it: the language file chosen on its page, and "Speichern".
  void SwitchTo(const QString &languageFile) {
    config->PrepareShow();
    config->ShortenPath(config->findChild<QLineEdit *>("ELanguage"), languageFile);
    config->BSaveClick();
    QApplication::processEvents();
  }
};

// A text of each kind and where the language file keeps it; an empty section reads the German.
struct TProbe {
  const char *What, *Section, *Key, *German;
  std::function<QString(LanguageSwitch &)> Shown;
};

QString NotAFileMessage(const QString &folder) {
  try {
    PlatformFiles::ReadBounded(folder, 100);
  } catch (const Exception &e) {
    return e.Message;
  }
  return QString();
}

const TProbe kProbes[] = {
    {"update without connection", "Update", "LNGNoInternetConnection", "Keine Internetverbindung",
     [](LanguageSwitch &) {
       FUpdate->CheckForNewVersion();
       return FUpdate->Memo->toPlainText();
     }},
    {"update that could not download", "Update", "LNGDownloadError", "Download fehlgeschlagen",
     [](LanguageSwitch &) {
       FUpdate->CheckForNewVersion();
       FUpdate->BUpdateClick();
       return FUpdate->Memo->toPlainText().section(u'\n', -1);
     }},
    {"download dialog", "Download", "LNGUnableToCreate", "Kann Datei %s nicht erzeugen.",
     [](LanguageSwitch &) { return FUpdate->FDownload->LNGUnableToCreate; }},
    {"file error", "Common", "LNGNotAFile", "\"%s\" ist keine Datei.",
     [](LanguageSwitch &t) { return QString(NotAFileMessage(t.box.home)).replace(t.box.home, QStringLiteral("%s")); }},
    {"colour box", "System", "Yellow", "Gelb",
     [](LanguageSwitch &t) {
       auto *b = t.config->findChild<TColorBox *>("CBSDFillingColor");
       return b->itemText(b->findData(0x00FFFF));
     }},
    {"compare tab", "Compare", "Caption", "Textvergleich",
     [](LanguageSwitch &t) { return t.java->myTabBar->tabText(t.java->GibTab(t.compare->Number)); }},
    {"compare window-menu entry", "Compare", "Caption", "Textvergleich",
     [](LanguageSwitch &t) {
       return t.java->Menus.MIWindow->actions()
           .at(t.java->GibWindowMenueNr(t.compare->Number))
           ->text()
           .section(u' ', 1);
     }},
    {"class diagram popup", "UML-Popup", "LNGDeleteClass", "Lösche Klasse",
     [](LanguageSwitch &t) { return t.uml->RtfdDiagram()->Frame->LNGDeleteClass; }},
    {"class name prompt", "UML-Popup", "LNGClassname",
     "Klassenname:", [](LanguageSwitch &t) { return t.uml->RtfdDiagram()->Frame->LNGClassname; }},
    {"structogram word", "Configuration", "LNGAlgorithm", "Algorithmus",
     [](LanguageSwitch &) { return TStructogramSettings::Algorithm(); }},
    {"structogram branch", "Configuration", "LNGYes", "ja",
     [](LanguageSwitch &) { return TStructogramSettings::Yes(); }},
    {"structogram word on its page", "Configuration", "LNGWhile", "wiederhole solange",
     [](LanguageSwitch &t) {
       t.config->PrepareShow();
       return t.config->findChild<QLineEdit *>("EWhile")->text();
     }},
    {"sequence word", "Configuration", "LNGSDObject", "Objekt",
     [](LanguageSwitch &) { return SequenceDiagramWord(&TSequenceDiagramSettings::SDObject); }},
    {"text tab of a diagram", "Korvane", "LNGTextTab", "Text",
     [](LanguageSwitch &t) {
       for (int i = 0; i < t.java->myTabBar->count(); ++i)
         if (const TTabObject *o = t.java->myTabBar->Data(i);
             o && o->Form && o->Form->FormTag == TagEditor && o->path.endsWith(QLatin1String("Q.jsd")))
           return t.java->myTabBar->tabText(i).section(QStringLiteral(" ("), -1).chopped(1);
       return QString();
     }},
    {"go-to-line caption", "GotoLine", "Caption", "Zeilennummer",
     [](LanguageSwitch &t) { return t.java->FGotoLine->windowTitle(); }},
    {"window menu's key", "System", "SmkcCtrl", "Strg+",
     [](LanguageSwitch &t) {
       return t.java->Menus.MIMessages->shortcut().toString(QKeySequence::NativeText).chopped(1);
     }},
};

std::string Name(const TProbe &p) { return p.What; }

} // namespace

class LanguageSwitchPerFile : public LanguageSwitch, public ::testing::WithParamInterface<const char *> {};

TEST_P(LanguageSwitchPerFile, EveryKindOfTextFollowsTheSwitchAndComesBack) {
  if (!DefaultLanguageFileFor(QLocale::system().language(), QString()).isEmpty())
    GTEST_SKIP() << "the system's language names a language file, so no setting means German";
  const QString file = Shipped(QString::fromLatin1(GetParam()));
  ASSERT_TRUE(QFileInfo::exists(file));
  const IniFile ini(file);
  const auto check = [&](bool german) {
    for (const TProbe &p : kProbes) {
      const QString expected = german ? QString::fromUtf8(p.German) : ini.ReadString(p.Section, p.Key, QString());
      ASSERT_FALSE(expected.isEmpty()) << Name(p);
      EXPECT_EQ(p.Shown(*this).toStdString(), expected.toStdString()) << Name(p) << (german ? " in German" : "");
    }
  };
  check(true);
  SwitchTo(file);
  check(false);
  SwitchTo(QString());
  check(true);
}

// The update dialog's own version: the word and the date as the interface's language has them.
// (The date in the user's format where the system speaks the language.)
TEST_P(LanguageSwitchPerFile, TheUpdateDialogShowsItsVersionInTheLanguage) {
  if (!DefaultLanguageFileFor(QLocale::system().language(), QString()).isEmpty())
    GTEST_SKIP() << "the system's language names a language file, so no setting means German";
  const std::map<std::string, std::string> line = {{"english.ini", "1.02 of 12/20/2020"},
                                                   {"spanish.ini", "1.02 del 20/12/2020"},
                                                   {"dutch.ini", "1.02 van 20-12-2020"},
                                                   {"pt-br.ini", "1.02 de 20/12/2020"}};
  // the about box writes the date as the update dialog does
  const auto shown = [] {
    FUpdate->CheckForNewVersion();
    const QString line = FUpdate->EOldVersion->text();
    EXPECT_EQ(TFAbout::GetDate(), line.section(u' ', -1));
    return line.toStdString();
  };
  if (QLocale().language() != QLocale::German) {
    EXPECT_EQ(shown(), "1.02 vom 20.12.2020");
  }
  SwitchTo(Shipped(QString::fromLatin1(GetParam())));
  if (QLocale().language() != QLocale(InterfaceLocale(Shipped(GetParam()))).language()) {
    EXPECT_EQ(shown(), line.at(GetParam()));
  }
  SwitchTo(QString());
  if (QLocale().language() != QLocale::German) {
    EXPECT_EQ(shown(), "1.02 vom 20.12.2020");
  }
}

// In every language each label, check box, radio button and button of the search dialogs shows
// its whole text, and each group box its whole title.
TEST_P(LanguageSwitchPerFile, TheSearchDialogsCutNoText) {
  const auto check = [&](const char *language) {
    QWidget *dialogs[] = {java->FSearch, java->FReplace, java->FGrepSearch, java->FGotoLine,
                          EditorSearch::ConfirmReplace(java)};
    for (QWidget *d : dialogs) {
      d->show();
      QApplication::processEvents();
      for (QWidget *w : d->findChildren<QWidget *>()) {
        if (!w->isVisible())
          continue;
        const std::string where =
            std::string(language) + " " + d->objectName().toStdString() + " " + w->objectName().toStdString();
        if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)) {
          EXPECT_GE(w->width(), w->sizeHint().width()) << where;
        } else if (qobject_cast<QGroupBox *>(w)) {
          EXPECT_GE(w->width(), w->minimumSizeHint().width()) << where;
        }
      }
      d->hide();
    }
  };
  check("German");
  SwitchTo(Shipped(QString::fromLatin1(GetParam())));
  check(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageSwitchPerFile,
                         ::testing::Values("english.ini", "spanish.ini", "dutch.ini", "pt-br.ini"));

// After a switch the caption still names the active document (a diagram's window takes no caption
// from its language section), every document's frame keeps its path, and a read-only file's mark
// speaks the new language.
TEST_P(LanguageSwitchPerFile, CaptionsKeepNamingTheDocuments) {
  const QString file = Shipped(QString::fromLatin1(GetParam()));
  const QString readOnly = box.home + "nur.pas";
  ConfigSandbox::Write(readOnly, "unit nur;\nend.\n");
  QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup);
  ASSERT_TRUE(java->Open(readOnly));
  TFFormular *ro = java->ActiveTDIChild;
  TFFormular *sequence = java->GibTDIFensterTyp(box.home + "Q.jsd", QStringLiteral("%Q%"));
  ASSERT_TRUE(sequence);
  sequence->OpenWindow();
  SwitchTo(file);
  const QString mark = QStringLiteral(" (") + IniFile(file).ReadString("Editor", "LNGWriteProtected", QString()) + u')';
  EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - ") + sequence->Pathname);
  for (TFFormular *f : java->TDIFormsList)
    if (f->FormTag != TagTextDiff) {
      EXPECT_TRUE(f->windowTitle().startsWith(f->Pathname)) << f->windowTitle().toStdString();
    }
  EXPECT_EQ(java->myTabBar->tabText(java->GibTab(ro->Number)), QStringLiteral("nur.pas") + mark);
  EXPECT_EQ(ro->windowTitle(), readOnly + mark);
  uml->OpenWindow();
  EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - ") + uml->Pathname);
  SwitchTo(QString());
  EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - ") + uml->Pathname);
  EXPECT_EQ(java->myTabBar->tabText(java->GibTab(ro->Number)), QStringLiteral("nur.pas (schreibgeschützt)"));
}

namespace {
// Each menu of the menu bar, the bar itself among them: every item but the documents and the
// history (numbered "&1", "&2", ...) has an accelerator, and no two of a menu share one.
void ExpectOwnAccelerators(QWidget *menu, const QString &where) {
  QMap<QChar, QString> taken;
  for (QAction *a : menu->actions()) {
    if (a->isSeparator() || a->data().isValid())
      continue;
    const QString text = QString(a->text()).remove(QStringLiteral("&&"));
    const qsizetype amp = text.indexOf(u'&');
    EXPECT_TRUE(amp >= 0 && amp + 1 < text.size()) << where.toStdString() << ": " << text.toStdString();
    if (amp >= 0 && amp + 1 < text.size()) {
      const QChar key = text.at(amp + 1).toLower();
      EXPECT_FALSE(taken.contains(key)) << where.toStdString() << ": " << text.toStdString() << " and "
                                        << taken.value(key).toStdString();
      taken.insert(key, text);
    }
    if (a->menu())
      ExpectOwnAccelerators(a->menu(), where + " > " + QString(a->text()).remove(u'&'));
  }
}
} // namespace

TEST_P(LanguageSwitchPerFile, EveryMenuItemHasAnAcceleratorOfItsOwn) {
  java->RearrangeFileHistory(box.home + "b.pas");
  ExpectOwnAccelerators(java->menuBar(), QStringLiteral("German"));
  SwitchTo(Shipped(QString::fromLatin1(GetParam())));
  ExpectOwnAccelerators(java->menuBar(), QString::fromLatin1(GetParam()));
}

namespace {
// Notes with each box the dialogs' own words in force when it came: its title and its button.
class TitleWatchingDialogs : public ScriptedDialogs {
public:
  QStringList seen;
  int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                 QObject *parent) override {
    seen << DialogTitle(TMsgDlgType::mtError) + u'|' + DialogText(QStringLiteral("SMsgDlgOK")) + u'|' + text;
    return ScriptedDialogs::MessageDlg(text, type, buttons, defaultButton, parent);
  }
};
} // namespace

// A diagram whose source does not parse, and the language switched: the same error is not said
// again in the new language, and a box the switch brings (its source changed meanwhile) comes with
// the dialogs' words of the language its text is in.
TEST_P(LanguageSwitchPerFile, ABoxOfTheSwitchHasTheWordsOfItsText) {
  if (!DefaultLanguageFileFor(QLocale::system().language(), QString()).isEmpty())
    GTEST_SKIP() << "the system's language names a language file, so no setting means German";
  const QString file = Shipped(QString::fromLatin1(GetParam()));
  const IniFile ini(file);
  const QString error = ini.ReadString("System", "SMsgDlgError", QString()),
                ok = ini.ReadString("System", "SMsgDlgOK", QString());
  ASSERT_FALSE(error.isEmpty());
  const QString broken = box.home + "Kaputt.pas";
  const QByteArray text = "unit Kaputt;\ninterface\nexports x;\ntype\n  TK = class\n  end;\nimplementation\nend.\n";
  ConfigSandbox::Write(broken, text);
  TitleWatchingDialogs watch;
  for (int i = 0; i < 10; ++i)
    watch.AnswerMessage(mrOk);
  UMLCommands::OpenInDiagram(broken);
  QApplication::processEvents();
  ASSERT_EQ(watch.seen.size(), 1);
  EXPECT_TRUE(watch.seen[0].startsWith(QStringLiteral("Fehler|"))) << watch.seen[0].toStdString();
  watch.seen.clear();
  SwitchTo(file);
  EXPECT_EQ(watch.seen, QStringList()) << "the same error again";
  SwitchTo(QString());
  EXPECT_EQ(watch.seen, QStringList()) << "the same error again";
  // changed meanwhile: the switch reads it anew
  ConfigSandbox::Write(broken, "// changed\n" + text);
  SwitchTo(file);
  ASSERT_EQ(watch.seen.size(), 1);
  const QStringList parts = watch.seen[0].split(u'|');
  EXPECT_EQ(parts.value(0).toStdString(), error.toStdString()) << watch.seen[0].toStdString();
  if (!ok.isEmpty()) {
    EXPECT_EQ(parts.value(1).toStdString(), ok.toStdString());
  }
  EXPECT_FALSE(parts.value(2).contains(QStringLiteral("Zeile"))) << "the text in the language before";
  EXPECT_TRUE(watch.problems.isEmpty()) << watch.problems.join(u'\n').toStdString();
}

// The messages line keeps no search result in the language before the switch: the count of a
// search in files is said in the new language, another passing message goes.
TEST_P(LanguageSwitchPerFile, TheMessagesLineTakesTheNewLanguage) {
  if (!DefaultLanguageFileFor(QLocale::system().language(), QString()).isEmpty())
    GTEST_SKIP() << "the system's language names a language file, so no setting means German";
  const QString file = Shipped(QString::fromLatin1(GetParam()));
  const IniFile ini(file);
  const QString folder = box.home + "suche";
  QDir().mkpath(folder);
  ConfigSandbox::Write(folder + "/a.pas", "x := y;\ny := 1;\n");
  ConfigSandbox::Write(folder + "/b.pas", "nothing\n");
  // the search in files as the program makes it, with its results
  delete java->FGrepSearch;
  java->FGrepSearch = nullptr;
  EditorSearch::Options() = TSearchOptions();
  EditorSearch::Options().Directory = folder;
  EditorSearch::Options().GrepAction = 3;
  WhenModal([&](QWidget *w) {
    auto *d = qobject_cast<TFGrepSearch *>(w);
    ASSERT_NE(d, nullptr);
    d->CBSearchText->setCurrentText(QStringLiteral("y"));
    d->RBDirectories->setChecked(true);
    d->BOK->click();
  });
  java->MISearchInFilesClick();
  ASSERT_EQ(FMessages->StatusText().toStdString(), "2 Fundstellen in 1 von insgesamt 2 Dateien");
  SwitchTo(file);
  const QString count = ini.ReadString("GrepResults", "LNGOccurrences", QString());
  ASSERT_FALSE(count.isEmpty());
  QString expected = count;
  for (const char *n : {"2", "1", "2"})
    expected.replace(expected.indexOf(QStringLiteral("%d")), 2, QString::fromLatin1(n));
  EXPECT_EQ(FMessages->StatusText().toStdString(), expected.toStdString());
  SwitchTo(QString());
  EXPECT_EQ(FMessages->StatusText().toStdString(), "2 Fundstellen in 1 von insgesamt 2 Dateien");
  // a passing message of the language before goes
  java->StatusMessage(QStringLiteral("3 Stellen ersetzt"), 0);
  SwitchTo(file);
  EXPECT_EQ(FMessages->StatusText().toStdString(), "");
}
