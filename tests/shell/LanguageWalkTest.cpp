// Every form the program creates, walked under the built-in German texts and again after the
// language changed at run time: no visible text may stay German under a shipped language file.
#include "../common/TextWalk.h"
#include "uml/UMLCommands.h"
#include "document/TDocumentKinds.h"

#include "config/ConfigSandbox.h"
#include "config/TFKonfiguration.h"
#include "config/store/LanguageFiles.h"
#include "config/store/SystemTexts.h"
#include "editor/TFGotoLine.h"
#include "editor/TFGrepSearch.h"
#include "editor/TFObjectGenerator.h"
#include "editor/TFSearch.h"
#include "editor/TSynEditSearch.h"
#include "platform/Registry.h"
#include "platform/ScriptedDialogs.h"
#include "platform/widgets/QtDialogService.h"
#include "sequence/TFConnectForm.h"
#include "sequence/TFSequenceForm.h"
#include "shell/TFDownload.h"
#include "shell/TFJava.h"
#include "shell/TFMessages.h"
#include "shell/TFOpenFolderForm.h"
#include "shell/TFUpdate.h"
#include "shell/log/TFAbout.h"
#include "shell/log/TFExceptionStack.h"
#include "shell/ProgramKinds.h"
#include "uml/TFAssoziation.h"
#include "uml/TFClassEditor.h"
#include "util/widgets/Controls.h"

#include <QApplication>
#include <QLocale>
#include <QMenuBar>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Texts that are the same in German and in the other languages: names of the program, of
// languages and formats, and words both languages share.
const QSet<QString> kAllowed = {
    "Velmora",
    "UML",
    "Java",
    "Pascal",
    "HTML",
    "Html",
    "RTF",
    "PNG",
    "OK",
    "Editor",
    "Name",
    "Start",
    "Export",
    "Text",
    "Status",
    "Symbol",
    "Update",
    "Test",
    "Info",
    "Version",
    "Details",
    "Debug",
    "Explorer",
    "Tools",
    "Website",
    "Normal",
    "Icon",
    "public",
    "protected",
    "published",
    "private",
    "Download",
    "Url",
    "Aggregation",
    "Relation",
    "Exception stack",
    "Kiv-Model",
    "Interface",
    "abstract",
    // the structogram's control structures and Pascal data types, named in the language's words
    "if else",
    "switch",
    "while",
    "do while",
    "for",
    "break",
    "boolean",
    "char",
    "double",
    "real",
    "integer",
    "String",
};

// Proper names and the program's version line stay as they are in every language.
bool Allowed(const QString &text) { return kAllowed.contains(text) || text.startsWith(QLatin1String("Velmora ")); }

// Words one language writes exactly as German does; they pass only under that language's file,
// so an untranslated "Klasse" still shows under the others.
const QMap<QString, QSet<QString>> kSharedWithGerman = {
    {"dutch.ini", {"Klasse", "Methoden", "alle", "Links", "Rechts", "Ja"}},
};

// The texts of the modal dialog that open() shows, taken while it is up; then it is closed.
QMap<QString, QString> TextsOfModal(const std::function<void()> &open) {
  QMap<QString, QString> texts;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&texts] {
    if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
      texts = textwalk::Collect(d);
      d->reject();
    }
  });
  timer.start();
  open();
  return texts;
}

class LanguageWalk : public ::testing::Test {
protected:
  ConfigSandbox box;
  ScriptedDialogs dialogs;
  std::unique_ptr<TFKonfiguration> config;
  TFJava *java = nullptr;
  std::vector<QWidget *> forms; // walked, in this order

  QString Make(const QString &name, const QByteArray &bytes) {
    const QString path = box.home + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }

  void SetUp() override {
    // as at the start in German: the class library's texts and Qt's German catalogue
    SystemTexts::SwitchLanguage(QString());
    config = std::make_unique<TFKonfiguration>(nullptr, QStringList(), box.prog);
    FKonfiguration = config.get();
    RegisterDocumentKinds();
    java = new TFJava();
    java->resize(1100, 750);
    new TFMessages(java);
    java->show();
    QApplication::processEvents();
    // Documents of every kind.
    const QString unit = Make("Tiere.pas", "unit Tiere;\ninterface\ntype\n  TTier = class\n  end;\n"
                                           "implementation\nend.\n");
    java->Open(unit);
    java->Open(Make("B.java", "class B {}\n"));
    java->Open(Make("notes.txt", "text\n"));
    UMLCommands::OpenInDiagram(unit);
    java->NeuerExplorer(box.home, QString());
    java->StructogramFromText("a := 1;", box.home + "S.jsg");
    RegisterSequenceKind();
    java->Open(
        Make("Kasse.jsd", "[Participants]\r\nActor1 | 20\r\nKasse | 200\r\n[Messages]\r\nActor1 -> Kasse | zahle\r\n"));
    QApplication::processEvents();
    forms.push_back(java);
    forms.push_back(config.get());
    FUpdate = new TFUpdate(java);
    FClassEditor = new TFClassEditor(java);
    FAssoziation = new TFAssoziation(java);
    FConnectForm = new TFConnectForm();
    for (QWidget *w :
         std::initializer_list<QWidget *>{new TFObjectGenerator(), FUpdate, FClassEditor, new TFExceptionStack(),
                                          FAssoziation, static_cast<QWidget *>(FConnectForm)})
      forms.push_back(w);
    // The search dialogs, kept from their first use.
    java->FSearch = new TFSearch(java);
    java->FReplace = new TFReplace(java);
    java->FGrepSearch = new TFGrepSearch(java);
    java->FSearchAbort = new TFSearchAbort(java);
    for (QWidget *w : std::initializer_list<QWidget *>{java->FSearch, java->FReplace, java->FGrepSearch,
                                                       java->FSearchAbort, EditorSearch::ConfirmReplace(java)})
      forms.push_back(w);
  }
  void TearDown() override {
    for (size_t i = 2; i < forms.size(); ++i)
      if (forms[i]->parent() == nullptr)
        delete forms[i];
    delete java;
    FUpdate = nullptr;
    FConnectForm = nullptr;
    FClassEditor = nullptr;
    FAssoziation = nullptr;
    FKonfiguration = nullptr;
    config.reset();
    SystemTexts::SwitchLanguage(QString());
    SystemTexts::InstallQtTranslations(QString());
    SystemTexts::RemoveClassLibraryTranslator();
    QApplication::processEvents();
  }

  // The forms that live from the start, then the dialogs made when they are asked for, made
  // anew in the language in use.
  std::vector<QMap<QString, QString>> CollectAll() {
    std::vector<QMap<QString, QString>> out;
    for (QWidget *w : forms)
      out.push_back(textwalk::Collect(w));
    for (QWidget *w :
         std::initializer_list<QWidget *>{new TFDownload(), new TFOpenFolderForm(), new TFAbout(), new TFGotoLine()}) {
      out.push_back(textwalk::Collect(w));
      delete w;
    }
    // A question as the program asks it, and Qt's own file dialog.
    QtDialogService qt;
    out.push_back(TextsOfModal(
        [&] { qt.MessageDlg(QStringLiteral("?"), TMsgDlgType::mtConfirmation, mbYes | mbNo, mbYes, java); }));
    out.push_back(TextsOfModal([&] {
      FileDialogRequest r;
      r.initialDir = box.home;
      r.filter = QStringLiteral("Pascal (*.pas)|*.pas");
      r.parent = java;
      qt.OpenFile(r);
    }));
    return out;
  }

  // The main menu's titles without a mnemonic (Alt + letter would type the letter).
  QStringList MenusWithoutMnemonic() const {
    QStringList out;
    for (QAction *a : java->menuBar()->actions())
      if (a->isVisible() && !QString(a->text()).remove(QLatin1String("&&")).contains(u'&'))
        out << a->text();
    return out;
  }

  // Labels of every form that show a "&" of their own.
  QStringList LiteralAmpersands() {
    QStringList out;
    for (QWidget *w : forms)
      out << textwalk::LiteralAmpersands(w);
    return out;
  }

  void SwitchTo(const QString &languageFile) {
    {
      Registry reg(RootKey::HKEY_CURRENT_USER);
      ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Options", true));
      reg.WriteString("Language", languageFile);
    }
    java->SetLanguageGlobal();
    QApplication::processEvents();
  }
};

} // namespace

// Each shipped language file, switched to at run time, leaves no German text on any form.
class LanguageWalkPerFile : public LanguageWalk, public ::testing::WithParamInterface<const char *> {};

TEST_P(LanguageWalkPerFile, LeavesNoGermanTextAfterTheSwitchAtRunTime) {
  const QString file = QStringLiteral(VEL_FIXTURES "/../../languages/") + QString::fromLatin1(GetParam());
  if (!QFileInfo::exists(file))
    GTEST_SKIP() << "not shipped: " << GetParam();
  const auto german = CollectAll();
  ASSERT_FALSE(german[german.size() - 2].isEmpty()); // the question was shown
  ASSERT_FALSE(german.back().isEmpty());             // the file dialog too
  EXPECT_TRUE(LiteralAmpersands().isEmpty()) << LiteralAmpersands().join(u'\n').toStdString();
  EXPECT_TRUE(MenusWithoutMnemonic().isEmpty()) << MenusWithoutMnemonic().join(u'|').toStdString();
  std::vector<QMap<QString, int>> germanCounts;
  for (QWidget *w : forms)
    germanCounts.push_back(textwalk::ItemCounts(w));
  SwitchTo(file);
  const auto translated = CollectAll();
  QStringList untranslated;
  const QSet<QString> shared = kSharedWithGerman.value(QString::fromLatin1(GetParam()));
  const auto allowed = [&shared](const QString &text) { return Allowed(text) || shared.contains(text); };
  for (size_t i = 0; i < german.size(); ++i)
    untranslated << textwalk::Unchanged(german[i], translated[i], allowed);
  EXPECT_TRUE(untranslated.isEmpty()) << untranslated.size() << " texts stayed German:\n"
                                      << untranslated.join(u'\n').toStdString();
  EXPECT_TRUE(LiteralAmpersands().isEmpty()) << LiteralAmpersands().join(u'\n').toStdString();
  EXPECT_TRUE(MenusWithoutMnemonic().isEmpty()) << MenusWithoutMnemonic().join(u'|').toStdString();
  // A translated item list keeps the number of items of the built-in one.
  for (size_t i = 0; i < forms.size(); ++i) {
    const QMap<QString, int> counts = textwalk::ItemCounts(forms[i]);
    for (auto it = germanCounts[i].cbegin(); it != germanCounts[i].cend(); ++it)
      EXPECT_EQ(counts.value(it.key()), it.value()) << it.key().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageWalkPerFile,
                         ::testing::Values("english.ini", "spanish.ini", "dutch.ini", "pt-br.ini"));

// Back to the built-in German texts at run time (the language file's setting emptied, on a
// system whose language gives no file): every form reads as it did at the start.
TEST_F(LanguageWalk, SwitchingBackToGermanAtRunTimeRestoresEveryText) {
  if (!DefaultLanguageFileFor(QLocale::system().language(), QString()).isEmpty())
    GTEST_SKIP() << "the system's language names a language file, so no setting means German";
  const QString english = QStringLiteral(VEL_FIXTURES "/../../languages/english.ini");
  ASSERT_TRUE(QFileInfo::exists(english));
  const auto german = CollectAll();
  SwitchTo(english);
  SwitchTo(QString());
  const auto back = CollectAll();
  ASSERT_EQ(back.size(), german.size());
  QStringList changed;
  for (size_t i = 0; i < german.size(); ++i)
    for (auto it = german[i].cbegin(); it != german[i].cend(); ++it)
      if (back[i].value(it.key()) != it.value())
        changed << it.key() + QStringLiteral(": ") + it.value() + QStringLiteral(" -> ") + back[i].value(it.key());
  EXPECT_TRUE(changed.isEmpty()) << changed.size() << " texts did not come back:\n"
                                 << changed.mid(0, 40).join(u'\n').toStdString();
}

// Under the built-in texts and under each shipped language file, the small dialogs are wide
// enough for the title bar to show their caption whole.
TEST_P(LanguageWalkPerFile, SmallDialogsAreWideEnoughForTheirCaption) {
  const QString file = QStringLiteral(VEL_FIXTURES "/../../languages/") + QString::fromLatin1(GetParam());
  if (!QFileInfo::exists(file))
    GTEST_SKIP() << "not shipped: " << GetParam();
  auto check = [](const char *language) {
    // Made anew in the language in use, and those kept from the start.
    std::vector<std::unique_ptr<QWidget>> made;
    made.emplace_back(new TFGotoLine());
    made.emplace_back(new TFUnicode());
    made.emplace_back(new TFOpenFolderForm());
    std::vector<QWidget *> all;
    for (const auto &w : made)
      all.push_back(w.get());
    all.push_back(FConnectForm);
    for (QWidget *w : all) {
      SCOPED_TRACE(std::string(language) + " " + w->objectName().toStdString());
      EXPECT_GE(w->width(), CaptionWidth(w)) << w->windowTitle().toStdString();
    }
  };
  check("German");
  SwitchTo(file);
  check(GetParam());
}
