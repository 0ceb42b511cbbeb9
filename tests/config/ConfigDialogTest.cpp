// The configuration dialog: every page's controls saved to the store and read back, "Abbrechen"
// keeping the fields and undoing what the page handlers applied at once, the validation before
// anything is applied, the path fields, the colours and keyboard pages and the report.
#include "ConfigSandbox.h"
#include "config/TColorBox.h"
#include "config/TFKonfiguration.h"
#include "config/TFKonfigurationDialog.h"
#include "config/TRadioGroup.h"
#include "config/store/FontSettings.h"
#include "config/store/SystemTexts.h"
#include "common/TestHttpServer.h"
#include "platform/Launcher.h"
#include "platform/ScriptedDialogs.h"
#include "util/Paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QRegularExpression>
#include <QTreeWidgetItemIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <QFile>

using namespace ConfigDialog;

namespace {

// A control's value as text, for comparing two dialogs.
QString valueOf(QWidget *w) {
  // The first cast that fits decides. TColorBox is asked ahead of QComboBox, so a colour box is
  // always compared by its colour and not by index and text.
  if (auto *c = qobject_cast<TColorBox *>(w))
    return QString::number(c->Selected());
  if (auto *c = qobject_cast<QCheckBox *>(w))
    return c->isChecked() ? "1" : "0";
  if (auto *s = qobject_cast<QSpinBox *>(w))
    return QString::number(s->value());
  if (auto *e = qobject_cast<QLineEdit *>(w))
    return e->text();
  // An editable combo box can show text that is not in its list, so the index alone would not tell
  // two states apart.
  if (auto *c = qobject_cast<QComboBox *>(w))
    return QString::number(c->currentIndex()) + ':' + c->currentText();
  if (auto *g = qobject_cast<TRadioGroup *>(w))
    return QString::number(g->ItemIndex());
  // A kind of control not handled here gives "?" before and after a change, so the saving test
  // reports it as unchanged instead of passing over it.
  return "?";
}

// Sets the control to a value other than the one it shows.
void change(QWidget *w, const TFieldRow &row) {
  // Toggling between black and white gives a different colour from any start: black becomes white,
  // everything else becomes black.
  if (auto *c = qobject_cast<TColorBox *>(w))
    return c->setSelected(c->Selected() == clBlack ? clWhite : clBlack);
  if (auto *c = qobject_cast<QCheckBox *>(w))
    return c->setChecked(!c->isChecked());
  // A spin box clamps to its range, so at the maximum the value has to go down or it would stay
  // the same.
  if (auto *s = qobject_cast<QSpinBox *>(w))
    return s->setValue(s->value() == s->maximum() ? s->value() - 1 : s->value() + 1);
  // A number field must stay a number, or saving would be refused: "20" becomes "21", and text
  // that is no number counts as 0 and becomes "1". Other fields get an "x" appended.
  if (auto *e = qobject_cast<QLineEdit *>(w))
    return e->setText(row.Kind == TFieldKind::Number ? QString::number(e->text().toInt() + 1) : e->text() + "x");
  if (auto *c = qobject_cast<QComboBox *>(w)) {
    // Goes to the entry after the shown one and wraps at the end: with three entries, index 2
    // leads to 0. Text not in the list gives -1 and so leads to entry 0. The list needs at least
    // two entries for the value to change.
    const int next = (c->findText(c->currentText()) + 1) % c->count();
    c->setCurrentIndex(next);
    return;
  }
  if (auto *g = qobject_cast<TRadioGroup *>(w))
    return g->setItemIndex((g->ItemIndex() + 1) % int(g->Items().size()));
}

// Reads the content of the files below the folder, hidden ones and subfolders included, by path.
// Comparing two snapshots shows changed bytes as well as added or removed files; comparing only
// their keys shows just the latter.
QMap<QString, QByteArray> snapshot(const QString &folder) {
  QMap<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    files.insert(path, f.readAll());
  }
  return files;
}

// Members are destroyed in reverse order, so the dialog goes before the scripted answers and the
// sandbox it works in. Keep config declared after both.
struct ConfigDialogFixture : ::testing::Test {
  ConfigSandbox box;
  ScriptedDialogs dialogs;
  std::unique_ptr<TFKonfiguration> config;
  QStringList helpCalls;

  void SetUp() override { config = open(); }
  // The style is set through a static function and outlives the dialog, so a test that switched it
  // would otherwise hand it on to the next one.
  void TearDown() override { TFKonfiguration::LoadGUIStyle("Windows"); }

  // Plays one start of the program: Init reads the settings, PrepareShow fills the controls from
  // them. Called again within a test it gives the next run over the same sandbox, which knows only
  // what was stored. The help callback holds this fixture, so the dialog must not outlive it.
  std::unique_ptr<TFKonfiguration> open() {
    auto c = std::make_unique<TFKonfiguration>(nullptr, QStringList(), box.prog);
    c->Host.CallHelp = [this](const QString &a) { helpCalls << a; };
    c->Init();
    c->PrepareShow();
    return c;
  }
  // A name that is not found is reported and null is returned. EXPECT does not end the test, so a
  // caller that uses the pointer relies on the control being there.
  template <class W = QWidget> W *control(TFKonfiguration &c, const char *name) {
    W *w = c.findChild<W *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Looks in the dialog opened by SetUp; a test with a second dialog passes that one to the
  // overload above.
  template <class W = QWidget> W *control(const char *name) { return control<W>(*config, name); }
  QPushButton *button(const char *name) { return control<QPushButton>(name); }
};

} // namespace

// The source editors' built-in font is one this system draws as it is named, and of fixed pitch:
// the columns of a program line up and the font dialog finds it among the fixed-pitch families.
TEST(BuiltInFonts, TheEditorFontIsAFixedPitchFamilyOfThisSystem) {
  const QString name = QString::fromUtf8(TFontSettings::DefaultEditFontName());
  ASSERT_FALSE(name.isEmpty());
  // QFont accepts any name and the system may draw another family for it. QFontInfo tells which
  // one is really used, so a substitute shows up as a different name.
  const QFontInfo drawn{QFont(name, TFontSettings::DefaultFontSize)};
  EXPECT_EQ(drawn.family(), name);
  EXPECT_TRUE(drawn.fixedPitch()) << qPrintable(name);
  EXPECT_TRUE(QFontDatabase::families().contains(name)) << qPrintable(name);
  ConfigSandbox box;
  TFKonfiguration config(nullptr, {}, box.prog);
  config.Init(); // the settings read
  EXPECT_EQ(config.EditFont.family(), name);
}

TEST_F(ConfigDialogFixture, SavingStoresEveryControlOfEveryPageAndTheNextRunShowsIt) {
  // Holds the values in the order of FieldRows; the loop after the restart walks the same rows, so
  // the counter i finds the matching entry.
  QStringList before;
  for (const TFieldRow &row : FieldRows()) {
    QWidget *w = control(row.Name);
    before << valueOf(w);
    change(w, row);
  }
  // Fixed values replace what the loop left in these two controls, because the fields behind them
  // are checked by value after the restart.
  control<QCheckBox>("CBNoActiveLineColor")->setChecked(false);
  control<TColorBox>("CBActiveLineColor")->setSelected(clTeal);
  // The loop only appended an "x" to the path fields. The keyboard file must be a real one with a
  // template in it, as the next start reads it and Ctrl+J is looked up below.
  const QString keys = box.prog + "templates/keys.txt";
  ConfigSandbox::Write(keys, "shortcut:Ctrl+J\nj\nshortcut:end\n");
  config->ShortenPath(control("EKeyboardFile"), keys);
  config->ShortenPath(control("ETempFolder"), box.home + "tmp");
  button("BSave")->click();

  auto next = open();
  int i = 0;
  for (const TFieldRow &row : FieldRows()) {
    QWidget *saved = control(*next, row.Name);
    // The first check compares with what the saving dialog shows, the second with the value before
    // the change. Without the second, a control that change() had not altered would pass
    // unnoticed.
    EXPECT_EQ(valueOf(saved), valueOf(control(row.Name))) << row.Name;
    EXPECT_NE(valueOf(saved), before.at(i++)) << row.Name;
  }
  EXPECT_FALSE(next->NoActiveLineColor);
  EXPECT_EQ(next->ActiveLineColor, clTeal);
  EXPECT_EQ(next->KeyboardFile, keys);
  // The file says "Ctrl", the lookup uses the German key name "Strg"; both must lead to the same
  // key code.
  EXPECT_NE(next->Tastaturkuerzel.Vorhanden(TextToShortcutCode("Strg+J")), nullptr);
  // The folder was entered without a slash at its end; the field gets one on saving.
  EXPECT_EQ(config->TempDirWithUsername, box.home + "tmp/");
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join('\n').toStdString();
}

TEST_F(ConfigDialogFixture, CancelKeepsFieldsAndStoreAndTheNextOpeningShowsThemAgain) {
  QStringList before;
  for (const TFieldRow &row : FieldRows()) {
    before << valueOf(control(row.Name));
    change(control(row.Name), row);
  }
  // Taken after the edits and before the click, so the comparison below covers just what
  // cancelling does to the disk.
  const auto stored = snapshot(box.tmp.path());
  const int tabWidth = config->TabWidth;
  const QString author = config->Kopfzeile;
  button("BCancel")->click();
  EXPECT_EQ(config->TabWidth, tabWidth);
  EXPECT_EQ(config->Kopfzeile, author);
  // The same object is opened again. PrepareShow has to refill the controls from the unchanged
  // fields and must not leave the discarded edits standing.
  config->PrepareShow();
  int i = 0;
  for (const TFieldRow &row : FieldRows())
    EXPECT_EQ(valueOf(control(row.Name)), before.at(i++)) << row.Name;
  // nothing but the flush of the stores reached the disk
  EXPECT_EQ(snapshot(box.tmp.path()).keys(), stored.keys());
}

TEST_F(ConfigDialogFixture, AnInvalidNumberKeepsTheDialogOpenAndAppliesNothing) {
  config->show();
  // Valid edits stand beside the bad one. They must wait too, otherwise a refused save would leave
  // the settings half applied.
  control<QCheckBox>("CBLineNumbering")->setChecked(!config->LineNumbering);
  control<QSpinBox>("UDTabWidth")->setValue(7);
  // The second character is the letter O, so the text looks like 20 but is no number.
  control<QLineEdit>("EBorderTop")->setText("2O");
  // Another page is brought to the front so that the jump to the page with the bad field can be
  // seen.
  config->ShowPage(1);
  // The answer has to be queued before the click, because the message is asked and answered while
  // click() runs.
  dialogs.AnswerMessage(mrOk);
  const bool numbering = config->LineNumbering;
  button("BSave")->click();
  EXPECT_TRUE(config->isVisible());
  EXPECT_EQ(config->LineNumbering, numbering);
  EXPECT_EQ(config->TabWidth, 2);
  EXPECT_EQ(control<QStackedWidget>("PageList")->currentIndex(), 6); // the printer page with the field
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions.at(0).text.contains("2O"));
  // Correcting the one field is enough: the edits held back by the first attempt, such as the tab
  // width of 7, are applied together with it.
  control<QLineEdit>("EBorderTop")->setText("25");
  button("BSave")->click();
  EXPECT_FALSE(config->isVisible());
  EXPECT_EQ(config->RandOben, 25);
  EXPECT_EQ(config->TabWidth, 7);
}

TEST_F(ConfigDialogFixture, TreeNodesShowTheirPagesAndHelpAnchors) {
  auto *tree = control<QTreeWidget>("TVConfiguration");
  tree->setCurrentItem(tree->topLevelItem(0)); // "Editor" shows its first child
  EXPECT_EQ(config->SelectedNode(), 1);
  EXPECT_EQ(control<QLabel>("LTitle")->text(), "Optionen");
  EXPECT_EQ(control<QStackedWidget>("PageList")->currentIndex(), 1);
  // The first case checks help page and anchor, the other two only the anchor.
  struct Case {
    int node;
    const char *anchor;
  } cases[] = {{2, "de:konfiguration#farben"}, {9, "#verküpfungen"}, {11, "#uml2"}};
  for (const Case &c : cases) {
    config->ShowPage(c.node);
    button("BHelp")->click();
    ASSERT_FALSE(helpCalls.isEmpty());
    EXPECT_TRUE(helpCalls.last().startsWith("https://")) << helpCalls.last().toStdString();
    // The second anchor contains an umlaut, so the text has to be read as UTF-8 to compare equal.
    EXPECT_TRUE(helpCalls.last().endsWith(QString::fromUtf8(c.anchor))) << helpCalls.last().toStdString();
  }
  // Only the field is changed and no text is loaded: the address of the help is worked out from
  // the language file in force at the click.
  config->Languagefile = box.prog + "languages/english.ini";
  config->ShowPage(2);
  button("BHelp")->click();
  EXPECT_TRUE(helpCalls.last().endsWith("en:configuration#colors"));
}

TEST_F(ConfigDialogFixture, TheEnglishLanguageFileTranslatesTheDialog) {
  const QString english = box.prog + "languages/english.ini";
  QDir().mkpath(box.prog + "languages");
  ASSERT_TRUE(QFile::copy(QStringLiteral(VEL_FIXTURES) + "/../../languages/english.ini", english));
  // SetLanguage takes no argument, so the file reaches it through the stored setting and this line
  // has to come first.
  config->WriteStringU("Options", "Language", english);
  config->SetLanguage();
  auto *tree = control<QTreeWidget>("TVConfiguration");
  EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), "Colors");
  EXPECT_EQ(tree->topLevelItem(5)->text(0), "Options");
  EXPECT_EQ(tree->topLevelItem(8)->text(0), "UML options");
  EXPECT_EQ(control<TRadioGroup>("RGKeyboard")->Items().at(1), "Menu system");
  EXPECT_EQ(button("BSave")->text(), "Save");
  EXPECT_EQ(control<QLabel>("LUDTabWidth")->text(), "Tab width");
  EXPECT_EQ(control<TRadioGroup>("RGParameterDisplay")->Items().at(3), "(Type, Type): Type");
  control<TRadioGroup>("RGColors")->setItemIndex(2);
  // Refills the list for the chosen group; the names in it have to come from the new language as
  // well.
  config->ShowColorElements();
  EXPECT_EQ(control<QListWidget>("LBColorElements")->item(0)->text(), "Brackets");
}

TEST_F(ConfigDialogFixture, AssociationsAreSentToSetupWithTheStoredAdditionalList) {
  // Takes the place of the launcher for as long as it lives, so program calls are recorded and not
  // carried out. The destructor puts null back, or a later test would call into an object that is
  // gone.
  struct Recording : RecordingLauncher {
    Recording() { SetLauncher(this); }
    ~Recording() override { SetLauncher(nullptr); }
  } launcher;
  ConfigSandbox::Write(box.prog + "setup", "#!/bin/sh\n");
  config->AdditionalAssociations = "*.pas";
  control<QLineEdit>("EAdditionalAssociations")->setText("*.pas;*.jar"); // typed, not yet saved
  control<QCheckBox>("CBAssociationUml")->setChecked(true);
  button("BFileExtensions")->click();
  control<QLineEdit>("EKVAssociation")->setText("\"/opt/vel/Velmora\" \"%1\"");
  button("BKVAssociation")->click();
  ASSERT_EQ(launcher.calls.size(), 2);
  EXPECT_EQ(launcher.calls.at(0).kind, "detached"); // setup asks for root's rights itself
  EXPECT_EQ(launcher.calls.at(0).arguments.value(2), "registry");
  // A checked extension is sent as -1, an unchecked one as 0, so ".uml" has -1. ".pas" comes from
  // the field AdditionalAssociations; ".jar" is absent because it was typed but not saved.
  EXPECT_EQ(launcher.calls.at(0).arguments.value(3),
            "\".uml -1 .html 0 .txt 0 .jsp 0 .php 0 .css 0 .inc 0 .jsg 0 .jsd 0 .pas -1 \"");
  EXPECT_EQ(launcher.calls.at(1).arguments.value(2), "kvregistry");
  // The argument is itself enclosed in quotes, so the quotes within the command are sent as
  // "&quot;".
  EXPECT_EQ(launcher.calls.at(1).arguments.value(3), "\"&quot;/opt/vel/Velmora&quot; &quot;%1&quot;\"");
}

TEST(HeaderMacros, InsertedByTheAlignment) {
  // A header has three parts divided by two "#", and the alignment 0, 1 or 2 picks the left,
  // middle or right one, to whose end the macro is added. Text that does not begin with "#"
  // becomes the middle part: "abc" counts as "#abc#" and "x#y" as "#x#y". With alignment 1 the
  // latter gives "#x%Datei%#y".
  struct Case {
    const char *text, *macro;
    int alignment;
    const char *result;
  } cases[] = {
      {"abc", "%Datei%", 2, "#abc#%Datei%"}, {"abc", "%Datei%", 0, "%Datei%#abc#"},
      {"abc", "%Datei%", 1, "#abc%Datei%#"}, {"x#y", "%Datei%", 1, "#x%Datei%#y"},
      {"#y", "%Datei%", 1, "#y%Datei%#"},    {"##- %Seite% -", "%Datum%", 0, "%Datum%##- %Seite% -"},
      {"", "%Pfad%", 1, "#%Pfad%#"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TFKonfiguration::InsertMacro(c.text, c.macro, c.alignment), c.result) << c.text << " " << c.alignment;
}

TEST_F(ConfigDialogFixture, MacroPickerEditsTheHeader) {
  auto *header = control<QLineEdit>("EHeader");
  header->setText("abc");
  control<TRadioGroup>("RGAdjustment")->setItemIndex(2);
  auto *macros = control<QComboBox>("CBHeader");
  macros->setCurrentIndex(0);
  // Setting the index from code does not emit activated, which Qt sends only for a choice by the
  // user, so the test sends it itself.
  emit macros->activated(0);
  EXPECT_EQ(header->text(), "#abc#%Datei%");
}

TEST_F(ConfigDialogFixture, ShortenedPathsComeBackWhole) {
  QLineEdit field;
  // Whether a path is shortened depends on the width of the field: at 140 pixels the short path
  // fits and the two long ones do not.
  field.resize(140, 24);
  const QString longPath = "/home/someone/projects/velmora/languages/translations/english.ini";
  // This path has "..." of its own, which must not be mistaken for the place where the text was
  // cut.
  const QString dotted = "/home/someone/a.../projects/velmora/languages/translations/english.ini";
  const QString shortPath = "/a/b.ini";
  struct Case {
    QString path;
    bool shortened;
  } cases[] = {{shortPath, false}, {longPath, true}, {dotted, true}};
  for (const Case &c : cases) {
    config->ShortenPath(&field, c.path);
    EXPECT_EQ(field.text().contains("..."), c.shortened) << c.path.toStdString();
    // ExtendPath has to undo ShortenPath exactly. The tool tip carries the whole path in either
    // case, while the property HelpKeyword is filled only when something was cut out.
    EXPECT_EQ(config->ExtendPath(&field), c.path) << c.path.toStdString();
    EXPECT_EQ(field.toolTip(), c.path);
    EXPECT_EQ(field.property("HelpKeyword").toString().isEmpty(), !c.shortened);
  }
  // a typed path is taken as typed; an edit that keeps the "..." gets the cut-out part back
  config->ShortenPath(&field, longPath);
  const QString shown = field.text();
  // The new text has no "...", so nothing of the earlier path may be put into it.
  field.setText("/etc/other.ini");
  EXPECT_EQ(config->ExtendPath(&field), "/etc/other.ini");
  // Only the end of the shown text is edited. The "..." stays, and the part it replaces must come
  // back between the unchanged start and the new file name.
  field.setText(QString(shown).replace("english.ini", "dutch.ini"));
  EXPECT_EQ(config->ExtendPath(&field), QString(longPath).replace("english.ini", "dutch.ini"));
  // combo boxes keep their history with the full paths
  QComboBox combo;
  combo.setEditable(true);
  combo.resize(160, 24);
  config->ShortenPath(&combo, longPath);
  // The box shows a shortened text at this point, but the history has to take the full path, or
  // the entry could not be used again later.
  config->ComboBoxAddEx(&combo);
  EXPECT_EQ(combo.itemText(0), longPath);
  EXPECT_EQ(config->ExtendPath(&combo), longPath);
}

TEST_F(ConfigDialogFixture, PathFieldsAreColouredAndLocked) {
  // The normal colour is taken from the palette in force, so the test does not depend on the look
  // of the desktop.
  const QColor window = QApplication::palette().color(QPalette::Base);
  auto *keyboard = control<QLineEdit>("EKeyboardFile");
  auto *temp = control<QLineEdit>("ETempFolder");
  auto base = [](QWidget *w) { return w->palette().color(QPalette::Base); };
  // An empty keyboard file is allowed and keeps the normal colour; an empty temporary folder is
  // not and turns red.
  config->ShortenPath(keyboard, QString());
  config->ShortenPath(temp, QString());
  config->CheckAllFilesAndFolders();
  EXPECT_EQ(base(keyboard), window);
  EXPECT_EQ(base(temp), QColor(Qt::red));
  // a file named relative to the program folder is found there, as it is read from there
  for (const char *name : {"EKeyboardFile", "ELanguage"}) {
    auto *field = control<QLineEdit>(name);
    const QString relative = QStringLiteral("velmora-rel/%1.ini").arg(QString::fromLatin1(name));
    ConfigSandbox::Write(box.prog + relative, "[Common]\n");
    ASSERT_FALSE(QFileInfo::exists(relative)); // not beside the working folder
    config->ShortenPath(field, relative);
    config->CheckAllFilesAndFolders();
    EXPECT_EQ(base(field), window) << name;
    // The counterpart with the same field: a missing relative file turns red, so the normal colour
    // before was the result of a check.
    config->ShortenPath(field, QStringLiteral("velmora-rel/missing.ini"));
    config->CheckAllFilesAndFolders();
    EXPECT_EQ(base(field), QColor(Qt::red)) << name;
    config->ShortenPath(field, QString());
  }
  config->ShortenPath(keyboard, box.prog + "missing.txt");
  config->ShortenPath(temp, box.home);
  config->CheckAllFilesAndFolders();
  EXPECT_EQ(base(keyboard), QColor(Qt::red));
  EXPECT_EQ(base(temp), window);
  // the folder as stored: the placeholder is not the user's folder
  config->ShortenPath(temp, box.home + "%USERNAME%");
  // The folder with the real user name does exist, so red can only mean that the text was checked
  // with its placeholder unexpanded.
  QDir().mkpath(ExpandUserName(box.home + "%USERNAME%"));
  config->CheckAllFilesAndFolders();
  EXPECT_EQ(base(temp), QColor(Qt::red));
  button("BTempFolder")->click(); // the default folder, private to the user
  EXPECT_EQ(config->ExtendPath(temp), config->DefaultTempFolder());
  EXPECT_TRUE(QFileInfo(config->DefaultTempFolder()).isDir());
  EXPECT_NE(config->DefaultTempFolder(), GetTempDir());
  // The field alone changes no control; the next CheckAllFilesAndFolders disables the path fields
  // together with the buttons that would fill them.
  config->LockedPaths = true;
  config->CheckAllFilesAndFolders();
  for (const char *name : {"EKeyboardFile", "ELanguage", "ETempFolder", "BKeyboardFile", "SBKeyboardfile",
                           "SBLanguageSelect", "BLanguage", "SBTempSelect", "BTempFolder"})
    EXPECT_FALSE(control(name)->isEnabled()) << name;
}

TEST_F(ConfigDialogFixture, AddressesAreCheckedWithoutBlockingTheDialog) {
  TestServer server;
  server.answers["/keys.txt"] = {"HTTP/1.1 200 OK\r\nContent-Length: 4", "keys"};
  server.answers["/gone.txt"] = {"HTTP/1.1 404 Not Found\r\nContent-Length: 4", "gone"};
  const QColor window = QApplication::palette().color(QPalette::Base);
  auto *keyboard = control<QLineEdit>("EKeyboardFile");
  auto *language = control<QLineEdit>("ELanguage");
  // One address fails and one succeeds, so both outcomes are seen in a single run.
  config->ShortenPath(keyboard, server.Url("/gone.txt"));
  config->ShortenPath(language, server.Url("/keys.txt"));
  config->CheckAllFilesAndFolders();
  // back at once, before the server could answer
  EXPECT_TRUE(server.requests.isEmpty());
  // While the answer is pending the field keeps its normal colour and is not marked as wrong.
  EXPECT_EQ(keyboard->palette().color(QPalette::Base), window);
  auto *net = config->findChild<QNetworkAccessManager *>();
  ASSERT_NE(net, nullptr);
  int answered = 0;
  // Connecting after the requests were started is early enough, since replies are delivered by the
  // event loop and it has not run yet.
  QObject::connect(net, &QNetworkAccessManager::finished, [&] { ++answered; });
  // qWaitFor runs the event loop, which the replies need. The 20 seconds are a limit, not a delay:
  // it returns as soon as both have finished.
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered == 2; }, 20000));
  EXPECT_EQ(keyboard->palette().color(QPalette::Base), QColor(Qt::red));
  EXPECT_EQ(language->palette().color(QPalette::Base), window);
}

TEST_F(ConfigDialogFixture, ColourEditsShowAtOnceAndCancelRestoresTheStoredColours) {
  int changes = 0;
  QObject::connect(config.get(), &TFKonfiguration::HighlighterColorsChanged, [&] { ++changes; });
  auto *list = control<QListWidget>("LBColorElements");
  auto *groups = control<TRadioGroup>("RGColors");
  groups->setItemIndex(0);
  config->ShowColorElements();
  // The list shows the German name of the element Number. value(0) gives null when nothing is
  // found, where an index into the empty list would be out of range.
  list->setCurrentItem(list->findItems("Zahl", Qt::MatchExactly).value(0));
  control<TColorBox>("CBTextColorBox")->setSelected(clPurple);
  control<QCheckBox>("CBBold")->setChecked(true);
  control<QCheckBox>("CBNoBackgroundColor")->setChecked(true);
  config->CBColorBoxChange();
  EXPECT_GT(changes, 0);
  EXPECT_FALSE(control("CBBackgroundColorBox")->isEnabled());
  // An edit of Number is carried on to Float, Hex and Character, with its colours and its style.
  for (const char *name : {"Number", "Float", "Hex", "Character"}) {
    const THighlighterAttribute *a = config->PascalColors.Find(name);
    EXPECT_EQ(a->Foreground, clPurple) << name;
    EXPECT_EQ(a->Style, fsBold) << name;
    EXPECT_EQ(a->Background, clNone) << name;
  }
  groups->setItemIndex(2);
  config->ShowColorElements();
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "Klammern");
  button("BCancel")->click();
  // The edits were already in force in PascalColors, so cancelling has to bring the stored colours
  // back, also for the elements that only followed Number.
  EXPECT_NE(config->PascalColors.Find("Number")->Foreground, clPurple);
  EXPECT_NE(config->PascalColors.Find("Float")->Style, fsBold);
}

TEST_F(ConfigDialogFixture, EqualLanguageTextsMakeTheSecondElementEditTheFirst) {
  // Elements are found by their shown text. If a language uses one word for two of them, the
  // search ends at the first, and both names give the same index; unknown text gives -1.
  config->LNGSymbol = config->LNGComment;
  control<TRadioGroup>("RGColors")->setItemIndex(0);
  EXPECT_EQ(config->ColorElementIndex(config->LNGComment), config->ColorElementIndex(config->LNGSymbol));
  EXPECT_EQ(config->ColorElementIndex("kein Element"), -1);
}

TEST_F(ConfigDialogFixture, KeyboardTemplatesWithCollisionsFromTheSecondOpening) {
  const QString keys = box.prog + "templates/KVKeyboard.txt";
  // Ctrl+C is a key that is already taken and Ctrl+J is not, so exactly one of the two templates
  // can collide.
  ConfigSandbox::Write(keys, "shortcut:Ctrl+C\ncopy\nshortcut:end\nshortcut:Ctrl+J\nline 1\n  |\nshortcut:end\n");
  // The fixture's dialog has already been opened once by SetUp. The behaviour of a first opening
  // needs a dialog of its own.
  TFKonfiguration fresh(nullptr, QStringList(), box.prog);
  // Has to be set before PrepareShow, which collects the menu's keys from it.
  fresh.Host.MenuShortcuts = [] {
    return QList<QPair<QKeySequence, QString>>{{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F9), "&Kompilieren"}};
  };
  fresh.KeyboardFile = keys;
  fresh.KeyboardShortcuts();
  EXPECT_FALSE(fresh.Tastaturkuerzel.Vorhanden(TextToShortcutCode("Strg+C"))->Kollision);
  fresh.PrepareShow(); // the first opening reads the file before it collects the keys
  EXPECT_FALSE(fresh.Tastaturkuerzel.Vorhanden(TextToShortcutCode("Strg+C"))->Kollision);
  // The keys collected by the first opening are known now, so the templates read again can be
  // compared with them.
  fresh.PrepareShow();
  EXPECT_TRUE(fresh.Tastaturkuerzel.Vorhanden(TextToShortcutCode("Strg+C"))->Kollision);
  EXPECT_FALSE(fresh.Tastaturkuerzel.Vorhanden(TextToShortcutCode("Strg+J"))->Kollision);
  // The key name is padded to 20 characters so that the descriptions line up, and the "&" that
  // marks the menu letter is gone.
  EXPECT_TRUE(fresh.MenuKeys.toQStringList().contains(QString("Strg+Umsch+F9").leftJustified(20) + "Kompilieren"));
  EXPECT_FALSE(fresh.EditorKeys.isEmpty());
  auto *combo = control<QComboBox>(fresh, "CBKeyboard");
  ASSERT_EQ(combo->count(), 2);
  auto *warning = control<QLabel>(fresh, "LCollision");
  for (int i = 0; i < combo->count(); ++i) {
    combo->setCurrentIndex(i);
    emit combo->activated(i);
    const bool isCopy = combo->itemText(i) == "Strg+C";
    // isHidden asks about the label itself. This dialog is never shown, so isVisible would be
    // false for every control in it.
    EXPECT_EQ(!warning->isHidden(), isCopy) << combo->itemText(i).toStdString();
    if (!isCopy) {
      // The indentation and the "|" of the template must reach the text field unchanged.
      EXPECT_EQ(control<QPlainTextEdit>(fresh, "MKeyboard")->toPlainText(), "line 1\n  |");
    }
  }
}

TEST_F(ConfigDialogFixture, CancelUndoesWhatThePageHandlersAppliedAtOnce) {
  const QString keys = box.prog + "templates/KVKeyboard.txt";
  ConfigSandbox::Write(keys, "shortcut:Ctrl+J\nj\nshortcut:end\n");
  ConfigSandbox::Write(box.prog + "styles/night.style", "[Style]\nName=Night\n[Palette]\nBase=#101010\n");
  // The style file did not exist when SetUp opened the dialog, so the dialog is prepared again
  // before "Night" is chosen.
  config->PrepareShow();
  dialogs.AnswerOpen({keys});
  control<QToolButton>("BKeyboardFile")->click();
  EXPECT_EQ(config->KeyboardFile, keys); // in force before saving
  EXPECT_NE(config->Tastaturkuerzel.Vorhanden(TextToShortcutCode("Strg+J")), nullptr);
  auto *styles = control<QComboBox>("CBGUIStyles");
  styles->setCurrentText("Night");
  emit styles->activated(styles->currentIndex());
  EXPECT_EQ(TFKonfiguration::ActiveStyleName(), "Night");
  EXPECT_EQ(config->GUIStyle, "Night");
  // Set directly in the field, without a control, to show that cancelling restores this value too.
  config->EditorStyle = "Dark";
  button("BCancel")->click();
  // The stored path is empty, so the templates loaded from the chosen file have to go with it: the
  // root of the tree of shortcuts is null again.
  EXPECT_EQ(config->KeyboardFile, QString());
  EXPECT_EQ(config->Tastaturkuerzel.ToWurzel, nullptr);
  EXPECT_EQ(TFKonfiguration::ActiveStyleName(), "Windows");
  EXPECT_EQ(config->GUIStyle, "Windows");
  EXPECT_EQ(config->EditorStyle, "Default");
}

TEST_F(ConfigDialogFixture, TheReportShowsEverySettingAndWritesNone) {
  config->TabWidth = 5; // held by the program, not stored
  config->KeyboardFile = box.prog + "keys.txt";
  // Taken after the fields were changed, so any difference later on comes from the report.
  const auto before = snapshot(box.tmp.path());
  const QString report = config->getDumpText();
  ASSERT_FALSE(report.isEmpty());
  EXPECT_TRUE(report.startsWith("Installation \r\n  Velmora-Version: 1.02, "));
  // the running system: its kernel and, where it names itself, its distribution
  const qsizetype system = report.indexOf("\r\n  Windows-Version: ");
  ASSERT_GT(system, 0);
  // The label searched for is 21 characters long with its line break. The end of the line is
  // looked for from system + 2, past that first break, or the search would find the label's own
  // start and give a negative length.
  const QString systemLine = report.mid(system + 21, report.indexOf("\r\n", system + 2) - system - 21);
  utsname kernel{};
  ASSERT_EQ(uname(&kernel), 0);
  EXPECT_TRUE(systemLine.contains(QString::fromLocal8Bit(kernel.release))) << systemLine.toStdString();
  QFile osRelease("/etc/os-release");
  if (osRelease.open(QIODevice::ReadOnly))
    for (const QByteArray &line : osRelease.readAll().split('\n'))
      if (line.startsWith("PRETTY_NAME=")) {
        // mid(12) drops "PRETTY_NAME=", which has 12 characters, and the quotes around the value
        // are removed. On a system without this file only the kernel is checked.
        EXPECT_TRUE(systemLine.contains(QString::fromUtf8(line.mid(12)).remove(u'"'))) << systemLine.toStdString();
      }
  const qsizetype machine = report.indexOf("--- HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora\r\n");
  const qsizetype user = report.indexOf("--- HKEY_CURRENT_USER\\SOFTWARE\\Velmora\r\n");
  // The two headings divide the report, so the position of an entry relative to them tells which
  // part it stands in. That is why their order is settled before anything else is located.
  ASSERT_GT(machine, 0);
  ASSERT_GT(user, machine);
  EXPECT_GT(report.indexOf("[Pascal]\r\nBlockedInternet=0\r\n"), machine);
  // The 5 exists only in the field, so the report must take its values from the running program
  // and not from the store.
  EXPECT_GT(report.indexOf("TabWidth=5\r\n"), user);
  // file paths stand with the machine-wide part
  const qsizetype keys = report.indexOf("Keyboardfile=");
  EXPECT_GT(keys, machine);
  EXPECT_LT(keys, user);
  // First and last position are the same only if the name occurs exactly once, so the entry is not
  // repeated in the other part.
  EXPECT_EQ(report.indexOf("TabWidth"), report.lastIndexOf("TabWidth"));
  EXPECT_TRUE(report.endsWith("\r\n"));
  // only the three dump files are new
  auto after = snapshot(box.tmp.path());
  // remove returns how many entries it took out, so 1 proves that the dump file was written. What
  // is left must equal the first snapshot byte for byte.
  for (const char *dump : {"Configuration.ini", "Configuration2.ini", "Configuration3.ini"})
    EXPECT_EQ(after.remove(config->TempDir + dump), 1) << dump;
  EXPECT_EQ(after, before);
  // The report works in a mode of its own; afterwards the mode must be off and the pointer to its
  // file null again.
  EXPECT_FALSE(config->DumpMode);
  EXPECT_EQ(config->DumpIniFileHKCU, nullptr);
}

TEST(ConfigReport, IniModeShowsBothFilesAsOnDisk) {
  ConfigSandbox box;
  // A machine-wide ini file makes Init choose the ini mode, and the check below makes sure of it.
  const QString machineIni = box.MachineIni("[Pascal]\nLockedPaths=0\n");
  TFKonfiguration config(nullptr, QStringList(), box.prog);
  config.Init();
  ASSERT_FALSE(config.UseRegistry);
  const QString userIni = config.UserIniPath;
  const QByteArray userText = ConfigSandbox::Read(userIni).toUtf8();
  // Held only in memory. In this mode the files are shown as they are on disk, so the 9 must not
  // appear, unlike the 5 in the registry report.
  config.TabWidth = 9;
  const QString report = config.getDumpText();
  EXPECT_TRUE(report.contains("--- " + machineIni + "\r\n\r\n[User]"));
  EXPECT_TRUE(report.contains("--- " + userIni + "\r\n\r\n"));
  EXPECT_FALSE(report.contains("TabWidth=9"));
  EXPECT_EQ(ConfigSandbox::Read(userIni).toUtf8(), userText);
}

TEST_F(ConfigDialogFixture, TranslationAidMarksWhatIsLeftToTranslate) {
  QStringList opened;
  // Path, lines and search text go into one flat list, so a single comparison covers the whole
  // call and its order.
  config->Host.NewEditorWithLines = [&](const QString &path, const QStringList &lines, const QString &search) {
    opened << path << lines << search;
  };
  const QString folder = box.prog + "languages/";
  // The files are compared line by line. In dutch.ini, A differs from the English text and counts
  // as translated, B is equal and gets the mark, and the last section has another name at the same
  // place. short.ini has fewer lines and cannot be compared.
  ConfigSandbox::Write(folder + "english.ini", "[Editor]\nA=Open\nB=Close\n[Messages]\n");
  ConfigSandbox::Write(folder + "dutch.ini", "[Editor]\nA=Openen\nB=Close\n[Berichten]\n");
  ConfigSandbox::Write(folder + "short.ini", "[Editor]\n");
  auto *language = control<QLineEdit>("ELanguage");

  // The English file compared with itself leaves nothing to do, so a message appears and no
  // editor.
  config->ShortenPath(language, folder + "english.ini");
  dialogs.AnswerMessage(mrOk);
  button("BTranslate")->click();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions.at(0).text, "Nichts zu übersetzen!");

  config->ShortenPath(language, folder + "short.ini");
  dialogs.AnswerMessage(mrOk);
  button("BTranslate")->click();
  ASSERT_EQ(dialogs.questions.size(), 2);
  EXPECT_TRUE(dialogs.questions.at(1).text.contains("unterschiedliche Anzahl"));
  EXPECT_TRUE(opened.isEmpty());

  config->ShortenPath(language, folder + "dutch.ini");
  button("BTranslate")->click();
  // The last entry is the search text handed to the editor; it is the mark set behind B, so the
  // open places can be found one after another.
  EXPECT_EQ(opened, (QStringList{folder + "dutch.ini", "[Editor]", "A=Openen", "B=Close   <== TO TRANSLATE",
                                 "[Berichten]  <== ABSCHNITT NICHT SYNCHRON ZUR DATEI " + folder + "english.ini",
                                 "<== TO TRANSLATE"}));
}

// A language file named relative to the program folder stays so: typed in the dialog, shown at
// the next run and saved again.
TEST_F(ConfigDialogFixture, ARelativeLanguageFileIsStoredAsTyped) {
  ConfigSandbox::Write(box.prog + "languages/dutch.ini", "[Common]\n");
  control<QLineEdit>("ELanguage")->setText("languages/dutch.ini");
  button("BSave")->click();
  // The store keeps the relative text, while getLanguagefile resolves it against the program
  // folder.
  EXPECT_EQ(config->ReadStringU("Options", "Language", QString()), "languages/dutch.ini");
  EXPECT_EQ(config->getLanguagefile(), box.prog + "languages/dutch.ini");
  auto next = open();
  EXPECT_EQ(control<QLineEdit>(*next, "ELanguage")->toolTip(), "languages/dutch.ini"); // the text may be shortened
  EXPECT_FALSE(next->LanguagefileChanged);
  control<QPushButton>(*next, "BSave")->click();
  // Saving without an edit must not count as a change of language, although the stored text and
  // the resolved path differ.
  EXPECT_FALSE(next->LanguagefileChanged);
  EXPECT_EQ(next->ReadStringU("Options", "Language", QString()), "languages/dutch.ini");
}

// The "Tastatur" page: the editor's commands in the interface's language, and every column as
// wide as its longest entry, in German and in Spanish, whose key names are long.
TEST_F(ConfigDialogFixture, KeyboardListsSpeakTheLanguageAndTheirColumnsFit) {
  config->Host.MenuShortcuts = [] {
    return QList<QPair<QKeySequence, QString>>{{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left), "&Mehr nach links"},
                                               {QKeySequence(Qt::CTRL | Qt::Key_S), "&Speichern"}};
  };
  // Switches the page to one of its views and returns the text by lines: 0 lists the editor's
  // commands, 1 the menu and 2 both together.
  const auto lines = [&](int view) {
    control<TRadioGroup>("RGKeyboard")->setItemIndex(view);
    config->ShowKeyboardLists();
    return control<QPlainTextEdit>("MKeyboard")->toPlainText().split('\n');
  };
  const auto checkColumns = [&](const char *language) {
    // Adds the language to each failure message, as the same checks run once for German and once
    // for Spanish.
    SCOPED_TRACE(language);
    for (int view : {0, 1}) {
      const QStringList list = lines(view);
      ASSERT_FALSE(list.isEmpty());
      // where the descriptions begin: after the first two blanks of the first line
      const qsizetype column = list.first().indexOf(QRegularExpression("  \\S")) + 2;
      // Each line needs two blanks right before the column and text at it. A key name too long for
      // its column would push its description to the right and fail here.
      for (const QString &line : list)
        EXPECT_TRUE(line.mid(column - 2, 2) == "  " && line.at(column) != ' ') << line.toStdString();
    }
    const QStringList all = lines(2);
    ASSERT_GT(all.size(), 60);
    // The last bracket is used, because a description may contain brackets of its own ahead of the
    // closing one.
    const qsizetype kind = all.first().lastIndexOf('(');
    for (const QString &line : all)
      EXPECT_TRUE(line.lastIndexOf('(') == kind && line.at(kind - 1) == ' ') << line.toStdString();
  };
  const QString german = lines(0).join('\n');
  EXPECT_TRUE(german.contains("Eine Zeile nach unten"));
  EXPECT_FALSE(german.contains("Move down one line"));
  // A selection grows by a step ("um eine Zeile") or up to a place ("bis zum Ende"), in every text.
  EXPECT_TRUE(german.contains("Auswahl um eine Zeile nach unten erweitern"));
  for (const QString &line : lines(0))
    if (line.contains(" erweitern")) {
      EXPECT_TRUE(line.contains(QRegularExpression("Auswahl (um|bis) "))) << line.toStdString();
    }
  checkColumns("german");

  const QString spanish = box.prog + "languages/spanish.ini";
  QDir().mkpath(box.prog + "languages");
  ASSERT_TRUE(QFile::copy(QStringLiteral(VEL_FIXTURES) + "/../../languages/spanish.ini", spanish));
  // The language is changed in steps: the stored setting, the key names held by SystemTexts, then
  // the common texts and those of the dialog. Leaving one out would mix two languages in the
  // lists.
  config->WriteStringU("Options", "Language", spanish);
  SystemTexts::SwitchLanguage(spanish); // the key names: "Ctrl+Mayús+Izquierda"
  config->ReadLNGCommon();
  config->SetLanguage();
  EXPECT_TRUE(lines(0).join('\n').contains("Bajar una línea"));
  checkColumns("spanish");
  // The page tree fits its longest node, "Diagramas de secuencia" among them.
  auto *tree = control<QTreeWidget>("TVConfiguration");
  const QFontMetrics fm(tree->font());
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    // A top-level node counts as depth 1 and its child as 2, so a child needs twice the
    // indentation plus the width of its text. This must not exceed the width of the tree.
    int depth = 1;
    for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
      ++depth;
    EXPECT_LE(depth * tree->indentation() + fm.horizontalAdvance((*it)->text(0)), tree->width())
        << (*it)->text(0).toStdString();
  }
  // The built-in editor style shows under the language's name for it, and is stored as before.
  config->PrepareShow();
  EXPECT_EQ(control<QComboBox>("CBEditorStyles")->currentText(), "Predeterminado");
  button("BSave")->click();
  EXPECT_EQ(config->EditorStyle, "Default");
  // These texts belong to the whole process and not to the fixture, so they are set back here;
  // later tests expect German names such as "Strg".
  SystemTexts::SwitchLanguage(QString());
  SystemTexts::InstallQtTranslations(QString());
  SystemTexts::RemoveClassLibraryTranslator();
}

// The associations page names the program as a name.
TEST_F(ConfigDialogFixture, TheAssociationsPageNamesTheProgramAsAName) {
  QStringList texts;
  for (QLabel *l : config->findChildren<QLabel *>())
    texts << l->text();
  for (QCheckBox *c : config->findChildren<QCheckBox *>())
    texts << c->text();
  for (QGroupBox *g : config->findChildren<QGroupBox *>())
    texts << g->title();
  // The separator keeps words of two neighbouring controls apart, so a phrase is found only if it
  // stands within one of them.
  const QString all = texts.join('|');
  EXPECT_TRUE(all.contains("mit Velmora")) << all.toStdString();
  EXPECT_FALSE(all.contains("dem Velmora"));
  EXPECT_FALSE(all.contains("Velmoras"));
}
