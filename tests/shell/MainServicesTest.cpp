// The main window's program-wide services: the browser call, the language change reaching every
// window, the idle handler's Java hook and the file-age timer.
#include "ToolWindowSupport.h"
#include "uml/UMLCommands.h"

#include "ShellTestSupport.h"
#include "editor/TFEditForm.h"
#include "editor/TSynEditEx.h"
#include "shell/ShellConfig.h"
#include "uml/TDMUMLModule.h"
#include "uml/TFUMLForm.h"
#include "platform/IniFile.h"
#include "platform/Launcher.h"
#include "platform/StringList.h"
#include "platform/ScriptedDialogs.h"

#include <QAction>
#include <QEventLoop>
#include <QApplication>
#include <QKeyEvent>
#include <QHash>
#include <QTabBar>
#include <QTimer>

namespace {

class ServicesTest : public ToolWindowTest {
protected:
  void SetUp() override {
    ToolWindowTest::SetUp();
    SetLauncher(&launcher);
  }
  void TearDown() override {
    SetLauncher(nullptr);
    ToolWindowTest::TearDown();
  }
  RecordingLauncher launcher;
  ScriptedDialogs dialogs;
};

} // namespace

TEST_F(ServicesTest, BrowserGetsTheAddressAsItsOwnArgument) {
  const QString browser = Source(QStringLiteral("browser"), "#!/bin/sh\n");
  const struct {
    bool blocked;
    QString address, expected;
  } cases[] = {
      {false, QStringLiteral("https://example.org/a b.html"), QStringLiteral("https://example.org/a%20b.html")},
      {true, QStringLiteral("https://example.org/"), QStringLiteral("about:Internet%20gesperrt!")},
      {true, QStringLiteral("/opt/help/index.html"), QStringLiteral("file:///opt/help/index.html")},
      {false, QStringLiteral("x.html; rm -rf ~"), QStringLiteral("x.html;%20rm%20-rf%20~")},
  };
  config->BrowserProgramm = browser;
  for (const auto &c : cases) {
    config->BlockedInternet = c.blocked;
    launcher.calls.clear();
    java->CallHelp(c.address);
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_EQ(launcher.calls[0].kind, QStringLiteral("detached"));
    EXPECT_EQ(launcher.calls[0].program, browser);
    EXPECT_EQ(launcher.calls[0].arguments, QStringList{c.expected});
  }
  EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST_F(ServicesTest, WebsiteWithoutABrowser) {
  // none configured: the desktop's handler for web pages; when it has none, the message
  java->Menus.MIWebsite->trigger();
  ASSERT_EQ(launcher.calls.size(), 1);
  EXPECT_EQ(launcher.calls[0].kind, QStringLiteral("document"));
  EXPECT_TRUE(launcher.calls[0].program.endsWith(QStringLiteral("fach/informatik/velmd.html")));
  launcher.result = false;
  dialogs.AnswerMessage(mrOk);
  java->Menus.MIWebsite->trigger();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].text, QStringLiteral("Kein Browser konfiguriert"));
  // a configured browser that is gone
  config->BrowserProgramm = box.prog + QStringLiteral("gone/firefox");
  dialogs.AnswerMessage(mrOk);
  launcher.calls.clear();
  java->Menus.MIWebsite->trigger();
  EXPECT_TRUE(launcher.calls.isEmpty());
  ASSERT_EQ(dialogs.questions.size(), 2);
  EXPECT_EQ(dialogs.questions[1].text, box.prog + QStringLiteral("gone/firefox existiert nicht!"));
}

namespace {
// Notes, when it is translated, how far the other windows already are.
class TLanguageDoc : public TFakeDoc {
public:
  using TFakeDoc::TFakeDoc;
  void SetLanguage() override {
    seen << FJava->Menus.MIFileStructure->text() << FMessages->windowTitle() << FFileStructure->windowTitle();
  }
  QStringList seen;
};
} // namespace

TEST_F(ServicesTest, LanguageChangeReachesEveryWindowInOrder) {
  const QString file = box.prog + QStringLiteral("languages/english.ini");
  ConfigSandbox::Write(file,
                       QStringLiteral("[Common]\nLNGAll=All\n"
                                      "[Korvane]\nMIFileStructure=Structure on/off\nLNGNoBrowser=No browser\n"
                                      "[Messages]\nCaption=Messages\nMICopyAll=Copy all\nTabControlMessages=Search\n"
                                      "[FileStructure]\nCaption=Structure\nMIFont=Font\n"));
  auto *doc = new TLanguageDoc(1, QStringLiteral("%E%"), box.home + QStringLiteral("src/a.pas"));
  config->WriteStringU(QStringLiteral("Options"), QStringLiteral("Language"), file);
  java->SetLanguageGlobal();
  EXPECT_EQ(java->Menus.MIFileStructure->text(), QStringLiteral("Structure on/off"));
  EXPECT_EQ(java->LNGNoBrowser, QStringLiteral("No browser"));
  EXPECT_EQ(FMessages->windowTitle(), QStringLiteral("Messages"));
  EXPECT_EQ(FMessages->MICopyAll->text(), QStringLiteral("Copy all"));
  EXPECT_EQ(FMessages->TabControlMessages->tabText(0), QStringLiteral("Search"));
  EXPECT_EQ(FFileStructure->windowTitle(), QStringLiteral("Structure"));
  EXPECT_EQ(FFileStructure->MIFont->text(), QStringLiteral("Font"));
  // the documents come after the main window and the tool windows
  EXPECT_EQ(doc->seen, (QStringList{"Structure on/off", "Messages", "Structure"}));
  doc->Close();
}

// The documents' questions about their files changed on disk follow every switch of the
// interface language, back to German too.
TEST_F(ServicesTest, DiskQuestionsFollowEachLanguageSwitch) {
  const QString german = TFFormular::LNGReloadChanged, germanKept = TFFormular::LNGFileDeletedKept;
  const struct {
    const char *file, *reload, *kept;
  } steps[] = {{"english.ini", "File %s was changed outside. Reload?", "File %s is gone."},
               {"dutch.ini", "Bestand %s is gewijzigd. Opnieuw laden?", "Bestand %s is weg."},
               {"deutsch.ini", nullptr, nullptr},
               {"spanish.ini", "El archivo %s ha cambiado. ¿Volver a cargarlo?", nullptr}};
  for (const auto &step : steps) {
    const QString file = box.prog + QStringLiteral("languages/") + QString::fromLatin1(step.file);
    QString korvane = QStringLiteral("[Korvane]\nLNGNoBrowser=-\n");
    if (step.reload)
      korvane += QStringLiteral("LNGReloadChanged=") + QString::fromUtf8(step.reload) + u'\n';
    if (step.kept)
      korvane += QStringLiteral("LNGFileDeletedKept=") + QString::fromUtf8(step.kept) + u'\n';
    ConfigSandbox::Write(file, QStringLiteral("[Common]\n") + korvane);
    config->WriteStringU(QStringLiteral("Options"), QStringLiteral("Language"), file);
    java->SetLanguageGlobal();
    EXPECT_EQ(TFFormular::LNGReloadChanged, step.reload ? QString::fromUtf8(step.reload) : german) << step.file;
    EXPECT_EQ(TFFormular::LNGFileDeletedKept, step.kept ? QString::fromUtf8(step.kept) : germanKept) << step.file;
  }
  config->WriteStringU(QStringLiteral("Options"), QStringLiteral("Language"), QString());
  java->SetLanguageGlobal();
  EXPECT_EQ(TFFormular::LNGReloadChanged, german);
}

// The diagram's picture export names "all files" in the interface's language without loading
// another language section in place of the one the main window's texts came from.
TEST_F(ServicesTest, DiagramExportNamesAllFilesInTheLanguageAndKeepsTheLoadedTexts) {
  const QString file = box.prog + QStringLiteral("languages/english.ini");
  ConfigSandbox::Write(file, QStringLiteral("[Common]\nLNGAll=All\n[Configuration]\nLNGAllFiles=All files\n"
                                            "[Korvane]\nLNGNoBrowser=No browser\n"));
  config->WriteStringU(QStringLiteral("Options"), QStringLiteral("Language"), file);
  java->SetLanguageGlobal();
  UMLCommands::OpenInDiagram(Source(QStringLiteral("A.pas"), "unit A;\ninterface\ntype\n  TA = class\n  end;\n"
                                                             "implementation\nend.\n"));
  TFUMLForm *uml = UMLCommands::ActiveDiagram();
  ASSERT_TRUE(uml && uml->MainModul);
  ShellConfig::SetLanguageInForm(java, QStringLiteral("Korvane"));
  dialogs.AnswerSave(QString());
  uml->MainModul->SaveDiagramActionExecute();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].request.filter, "PNG (*.png)|*.png|WMF (*.wmf)|*.wmf|All files (*.*)|*.*");
  EXPECT_EQ(ShellConfig::LanguageText(QStringLiteral("LNGNoBrowser")), QStringLiteral("No browser"));
  uml->Close();
}

TEST_F(ServicesTest, ShippedEnglishTextsNameTheToolWindowsControls) {
  IniFile ini(QStringLiteral(VEL_FIXTURES "/../../languages/english.ini"));
  for (QWidget *form : {static_cast<QWidget *>(FMessages), static_cast<QWidget *>(FFileStructure)}) {
    const QString section = form == FMessages ? QStringLiteral("Messages") : QStringLiteral("FileStructure");
    StringList lines;
    ini.ReadSectionValues(section, lines);
    ASSERT_GT(lines.Count(), 1) << section.toStdString();
    for (int i = 0; i < lines.Count(); ++i)
      if (const QString key = lines.Names(i); key != QLatin1String("Caption")) {
        EXPECT_NE(form->findChild<QObject *>(key), nullptr) << key.toStdString();
      }
  }
}

TEST_F(ServicesTest, IdleTimeHandsOnlyJavaEditorsToTheBackgroundParse) {
  const QString pas = Source(QStringLiteral("A.pas"), "unit A;\ninterface\nimplementation\nend.\n");
  const QString javaFile = Source(QStringLiteral("B.java"), "class B {}\n");
  QStringList parsed;
  java->JavaIdleParse = [&](TFEditForm *e, bool) { parsed << e->Pathname; };
  java->Open(pas);
  Settle();
  java->AppOnIdle();
  EXPECT_TRUE(parsed.isEmpty());
  java->Open(javaFile);
  java->AppOnIdle();
  EXPECT_EQ(parsed, QStringList{javaFile});
  // the idle handler runs by itself once the queue is empty
  parsed.clear();
  QEventLoop loop;
  QTimer::singleShot(300, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_FALSE(parsed.isEmpty());
  java->JavaIdleParse = nullptr;
}

namespace {

// Counts the timer events each object of the application gets.
class TTimerEvents : public QObject {
public:
  QHash<QObject *, int> counts;
  QHash<QObject *, QString> names;
  bool eventFilter(QObject *o, QEvent *e) override {
    if (e->type() == QEvent::Timer) {
      ++counts[o];
      names[o] = QString::fromLatin1(o->metaObject()->className()) + u' ' + o->objectName();
    }
    return false;
  }
};

// A document's own menu runs the main window's font dialog and Save As even while the main
// menu's items are disabled; a command triggered by id runs only while its item is enabled.
TEST_F(ServicesTest, RunningACommandByIdReachesItsDisabledItem) {
  int runs = 0;
  // The item's own handler would open the font dialog: counted in its place.
  QObject::disconnect(java->Menus.MIFont, &QAction::triggered, java, nullptr);
  QObject::connect(java->Menus.MIFont, &QAction::triggered, java, [&runs] { ++runs; });
  java->Menus.MIFont->setEnabled(false);
  java->TriggerCommand(TCommand::Font);
  EXPECT_EQ(runs, 0);
  java->RunCommand(TCommand::Font);
  EXPECT_EQ(runs, 1);
}

} // namespace

// Once its work is done the program waits without being woken: in the two seconds after the
// documents opened and settled (and the caret came to rest) no timer fires more than once, but
// the file-age check's second.
TEST_F(ServicesTest, AnIdleMainWindowIsWokenByNoRepeatingTimer) {
  java->Open(Source(QStringLiteral("Idle.pas"), "unit Idle;\ninterface\nimplementation\nend.\n"));
  java->Open(Source(QStringLiteral("Idle.java"), "class Idle {}\n"));
  java->Open(Source(QStringLiteral("Idle.txt"), "idle\n"));
  const auto wait = [](int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  };
  wait(TSynEditEx::CaretRestMs + 500);
  for (const bool checkAge : {true, false}) {
    if (checkAge)
      java->EditorAgeTimer->start();
    else
      java->EditorAgeTimer->stop();
    TTimerEvents events;
    qApp->installEventFilter(&events);
    wait(2000);
    qApp->removeEventFilter(&events);
    for (auto it = events.counts.cbegin(); it != events.counts.cend(); ++it) {
      const bool ageCheck = it.key() == java->EditorAgeTimer;
      EXPECT_FALSE(ageCheck && !checkAge);
      EXPECT_LE(it.value(), ageCheck ? 3 : 1) << events.names[it.key()].toStdString();
    }
  }
  // A key makes the caret blink again.
  ASSERT_NE(java->EditorForm, nullptr);
  TSynEditEx *editor = java->EditorForm->Editor;
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(editor, &key);
  EXPECT_GT(editor->SendScintilla(QsciScintillaBase::SCI_GETCARETPERIOD), 0);
}

TEST_F(ServicesTest, AFileChangedOnDiskAsksOnceToReload) {
  const QString path = Source(QStringLiteral("Age.txt"), "old\n");
  java->Open(path);
  auto *editor = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
  ASSERT_NE(editor, nullptr);
  const auto touch = [&](const QByteArray &content, int seconds) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    ASSERT_TRUE(f.flush()); // else the write at close sets the time to now
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime));
  };
  touch("new\n", 20);
  dialogs.AnswerMessage(mrYes);
  java->EditorAgeTimerTimer();
  java->EditorAgeTimerTimer();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.contains(path));
  EXPECT_TRUE(editor->Editor->Text().startsWith(QStringLiteral("new")));
  EXPECT_TRUE(java->EditorAgeTimer->isActive());
  // with the check switched off a change goes unnoticed
  config->CheckAge = false;
  touch("newer\n", 40);
  java->EditorAgeTimerTimer();
  EXPECT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
}
