// The class editor is made when it is first used, not at the start: made then, it shows what the
// one the start made shows after the same run (its texts in the language in force, also after a
// switch before it was ever shown, and the choices read from the window records), and a run that
// never opens it keeps the choices it stored.
#include "config/TFKonfiguration.h"
#include "platform/Registry.h"
#include "shell/ProgramStart.h"
#include "shell/TFJava.h"
#include "tests/config/ConfigSandbox.h"
#include "uml/TFClassEditor.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTcpServer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

QString Shipped(const QString &name) { return QStringLiteral(VEL_FIXTURES "/../../languages/") + name; }

// Every text the window shows and every choice it holds, by control.
QMap<QString, QString> Shown(QWidget *form) {
  QMap<QString, QString> shown;
  shown.insert(QStringLiteral("(title)"), form->windowTitle());
  int unnamed = 0;
  for (QWidget *w : form->findChildren<QWidget *>()) {
    QString name = w->objectName();
    if (name.isEmpty())
      name = QStringLiteral("#%1 %2").arg(unnamed++).arg(QString::fromLatin1(w->metaObject()->className()));
    QString value = w->toolTip();
    if (auto *l = qobject_cast<QLabel *>(w))
      value += QStringLiteral("|") + l->text();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
      value += QStringLiteral("|") + b->text() + (b->isCheckable() && b->isChecked() ? "|on" : "");
    if (auto *g = qobject_cast<QGroupBox *>(w))
      value += QStringLiteral("|") + g->title();
    if (auto *e = qobject_cast<QLineEdit *>(w))
      value += QStringLiteral("|") + e->placeholderText();
    shown.insert(name, value);
  }
  return shown;
}

void WriteClassEditorChoices() {
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Velmora\\UML"), true));
  reg.WriteBool(QStringLiteral("DefaultModifiers"), false);
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Velmora\\ClassEditor"), true));
  reg.WriteInteger(QStringLiteral("RGAttributeAccess"), 2);
  reg.WriteBool(QStringLiteral("CBGetMethod"), false);
  reg.WriteBool(QStringLiteral("CBSetMethod"), true);
  reg.WriteInteger(QStringLiteral("RGMethodKind"), 0);
  reg.WriteInteger(QStringLiteral("RGMethodAccess"), 1);
}

QString ClassEditorChoices() {
  Registry reg;
  if (!reg.OpenKey(QStringLiteral("\\Software\\Velmora\\ClassEditor"), false))
    return QStringLiteral("(none)");
  QStringList values;
  for (const char *key : {"RGAttributeAccess", "RGMethodKind", "RGMethodAccess"})
    values << QString::fromLatin1(key) + QLatin1Char('=') +
                  (reg.ValueExists(QString::fromLatin1(key))
                       ? QString::number(reg.ReadInteger(QString::fromLatin1(key)))
                       : QStringLiteral("-"));
  for (const char *key : {"CBGetMethod", "CBSetMethod"})
    values << QString::fromLatin1(key) + QLatin1Char('=') +
                  (reg.ValueExists(QString::fromLatin1(key)) ? QString::number(reg.ReadBool(QString::fromLatin1(key)))
                                                             : QStringLiteral("-"));
  return values.join(QLatin1Char(' '));
}

class FirstUse : public ::testing::Test {
protected:
  void SetUp() override {
    savedServer = qgetenv("VELMORA_UPDATE_SERVER");
    quint16 port; // a port nobody listens on: no update check reaches anything
    {
      QTcpServer probe;
      ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
      port = probe.serverPort();
    }
    qputenv("VELMORA_UPDATE_SERVER", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());
  }
  void TearDown() override {
    End();
    qputenv("VELMORA_UPDATE_SERVER", savedServer);
  }
  // The program as its entry starts it, to the end of the deferred start.
  void Start() {
    program = std::make_unique<TProgramStart>(QStringList(), QStringList(), QStringList(), world.prog);
    program->Java->show();
    program->Java->Timer->stop();
    program->Java->OpenFiles();
    QApplication::processEvents();
  }
  void End() {
    if (!program)
      return;
    program->Java->close();
    program.reset();
    QApplication::processEvents();
  }
  // As the user does it: the language file chosen on its page, and "Speichern".
  static void SwitchTo(const QString &languageFile) {
    FKonfiguration->PrepareShow();
    FKonfiguration->ShortenPath(FKonfiguration->findChild<QLineEdit *>(QStringLiteral("ELanguage")), languageFile);
    FKonfiguration->BSaveClick();
    QApplication::processEvents();
  }

  ConfigSandbox world;
  QByteArray savedServer;
  std::unique_ptr<TProgramStart> program;
};

class FirstUseForms : public FirstUse, public ::testing::WithParamInterface<const char *> {};

TEST_P(FirstUseForms, TheClassEditorFirstShownAfterALanguageSwitchShowsWhatTheOneMadeAtTheStartShows) {
  const QString language = *GetParam() ? Shipped(QString::fromLatin1(GetParam())) : QString();
  {
    Start(); // the first start writes the defaults
    End();
  }
  WriteClassEditorChoices();
  Start();
  EXPECT_EQ(FClassEditor, nullptr) << "the start made the class editor";
  // The class editor as the start made it, carried through the switch, beside one made after it.
  FClassEditor = new TFClassEditor(program->Java);
  TFClassEditor *atStart = FClassEditor;
  SwitchTo(language);
  FClassEditor = nullptr;
  auto *firstUse = new TFClassEditor(program->Java);
  EXPECT_EQ(Shown(firstUse), Shown(atStart));
  for (TFClassEditor *e : {atStart, firstUse}) { // shown, as the binding shows it
    QTimer::singleShot(0, e, [e] { e->reject(); });
    e->exec();
  }
  EXPECT_EQ(Shown(firstUse), Shown(atStart));
  EXPECT_TRUE(firstUse->CBsetMethod->isChecked()) << "the stored choices are read";
  EXPECT_FALSE(firstUse->CBgetMethod->isChecked());
  delete atStart;
  FClassEditor = firstUse;
}

INSTANTIATE_TEST_SUITE_P(Languages, FirstUseForms,
                         ::testing::Values("", "english.ini", "spanish.ini", "dutch.ini", "pt-br.ini"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                           QString name = QString::fromLatin1(info.param).section(QLatin1Char('.'), 0, 0);
                           return name.isEmpty() ? std::string("German") : name.remove(QLatin1Char('-')).toStdString();
                         });

// The choices the class editor stored stay as they are through a run that never opens it.
TEST_F(FirstUse, ARunThatNeverOpensTheClassEditorKeepsItsStoredChoices) {
  {
    Start();
    End();
  }
  WriteClassEditorChoices();
  const QString stored = ClassEditorChoices();
  Start();
  End();
  EXPECT_EQ(ClassEditorChoices(), stored);
}

} // namespace
