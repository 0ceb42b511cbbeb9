// The main window with real source editors and a configuration in a throw-away world: the
// deferred start, drops, new files with default names, menu enabling by editor, shutdown.
#include "common/OddNamedFile.h"
#include "ShellTestSupport.h"
#include "uml/UMLCommands.h"
#include "document/TDocumentKinds.h"
#include "common/WhenModal.h"

#include "config/TFKonfiguration.h"
#include "config/store/SystemTexts.h"
#include "editor/TFEditForm.h"
#include "platform/FileNames.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "platform/ScriptedDialogs.h"
#include "platform/widgets/QtDialogService.h"
#include "shell/ShellConfig.h"
#include "shell/TFFileStructure.h"
#include "shell/TFMessages.h"
#include "shell/TTabBar.h"
#include "sequence/SequenceConfig.h"
#include "editor/TFObjectGenerator.h"
#include "structogram/TFStructogram.h"
#include "editor/TSynEditEx.h"
#include "editor/TFGotoLine.h"
#include "editor/TFGrepResults.h"
#include "editor/TFGrepSearch.h"
#include "editor/TFSearch.h"
#include "editor/TSynEditSearch.h"
#include "editor/core/TSearchOptions.h"
#include "sequence/TFSequenceForm.h"
#include "sequence/core/TSequenceDiagram.h"
#include "structogram/StructogramConfig.h"
#include "uml/TFUMLForm.h"
#include "uml/UMLConfig.h"
#include "uml/TRtfdDiagram.h"
#include "uml/TAFrameDiagram.h"
#include "compare/TFTextDiff.h"
#include "compare/TSynEditExDiff.h"

#include <QAction>
#include <QToolTip>
#include <QHelpEvent>
#include <QApplication>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include "common/TestDir.h"
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QUrl>
#include <functional>
#include <utility>

namespace {

class EditorShellTest : public ShellTest {
protected:
  void SetUp() override {
    for (const char *v : {"VELMORA_REGISTRY_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
      saved_.append({v, qgetenv(v)});
      qputenv(v, (world.path() + u'/' + QString::fromLatin1(v)).toUtf8());
    }
    QDir().mkpath(world.path() + QStringLiteral("/VELMORA_REGISTRY_DIR"));
    ShellTest::SetUp();
    config = new TFKonfiguration(nullptr, {}, world.path() + QStringLiteral("/prog/"));
    config->Init();
    config->Sourcepath = files.path();
  }
  void TearDown() override {
    ShellTest::TearDown();
    delete config;
    for (const auto &s : saved_)
      qputenv(s.first, s.second);
  }
  QString File(const QString &name, const QByteArray &content = "x\n") {
    return WriteFile(files.filePath(name), content);
  }
  // The document whose window is in front at the centre of the document panel: what the user
  // sees there, whatever the tab bar and the caption say.
  TFFormular *ShownDocument() {
    QWidget *viewport = java->MainPanel->viewport();
    for (QWidget *w = viewport->childAt(viewport->rect().center()); w; w = w->parentWidget())
      if (auto *f = qobject_cast<TFFormular *>(w))
        return f;
    return nullptr;
  }
  QStringList TabPaths() {
    QStringList out;
    for (int i = 0; i < java->myTabBar->count(); ++i)
      out << java->myTabBar->Data(i)->path;
    return out;
  }
  // A start with n units on the command line, each with a class T<prefix><i> and the comment
  // "// mark <i>" on line 5.
  QStringList StartWithUnits(const QString &prefix, int n) {
    java->Init();
    java->Timer->stop();
    QStringList paths;
    for (int i = 0; i < n; ++i)
      paths << File(QStringLiteral("%1%2.pas").arg(prefix, QString::number(i)),
                    QStringLiteral("unit %1%2;\ninterface\ntype\n  T%3%2 = class\n    F: Integer; // mark %2\n"
                                   "  end;\nimplementation\nend.\n")
                        .arg(prefix, QString::number(i), prefix.toUpper())
                        .toUtf8());
    java->CommandLineFiles = paths;
    java->OpenFiles();
    QApplication::processEvents();
    return paths;
  }
  // Editors of two files, in this order, and the comparison of their files in front.
  struct Compared {
    QString a, b;
    TFEditForm *ea = nullptr, *eb = nullptr;
    TFTextDiff *diff = nullptr;
  };
  Compared CompareTwoFiles(const QString &nameA, const QByteArray &textA, const QString &nameB,
                           const QByteArray &textB) {
    Compared c;
    c.a = File(nameA, textA);
    c.b = File(nameB, textB);
    java->Open(c.a);
    java->Open(c.b);
    c.ea = qobject_cast<TFEditForm *>(java->TDIEditFormGet(0));
    c.eb = qobject_cast<TFEditForm *>(java->TDIEditFormGet(1));
    java->MICompareClick();
    c.diff = qobject_cast<TFTextDiff *>(java->ActiveTDIChild);
    return c;
  }
  // Text typed at the start of an editor, which is then modified.
  static void TypeAtStart(TFEditForm *e, const QString &text) {
    e->Editor->SetCaretXY(1, 1);
    e->Editor->insert(text);
    e->SetModified(true);
  }
  TTestDir world, files;
  TFKonfiguration *config = nullptr;
  QList<QPair<const char *, QByteArray>> saved_;
};

} // namespace

// A file with too long lines as the first document of the run, named on the command line: its
// window would be built later, and the box says why it was refused all the same.
TEST_F(EditorShellTest, TheFirstEditorRefusingAFileSaysWhy) {
  // No editor window has been built in this run yet.
  TFEditForm::LNGSaved.clear();
  TFEditForm::LNGLinesTooLong.clear();
  const QString tooLong = File(QStringLiteral("toolong.pas"), "x" + QByteArray(TFEditForm::MaxLine, 'a') + "\n");
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  java->CommandLineFiles = {tooLong};
  java->OpenFiles();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].type, TMsgDlgType::mtError);
  EXPECT_TRUE(dialogs.questions[0].text.contains(tooLong)) << dialogs.questions[0].text.toStdString();
  EXPECT_TRUE(dialogs.questions[0].text.contains(QString::number(TFEditForm::MaxLine)));
  EXPECT_TRUE(java->TDIFormsList.isEmpty());
}

// A name on the command line that is no UTF-8 reaches no file by a QString path: the start
// opens the others and says, naming it, why it does not open that one.
TEST_F(EditorShellTest, ACommandLineNameThatIsNoUtf8IsRefusedByName) {
  const QString a = File(QStringLiteral("a.pas"));
  const OddNamedFile odd(files.path(), "bad\xFF\xFEname.pas");
  ASSERT_TRUE(odd.made);
  const QByteArray &bad = odd.path;
  const QByteArray program = "Velmora", good = QFile::encodeName(a);
  const char *argv[] = {program.constData(), good.constData(), bad.constData()};
  java->CommandLineFiles = FileNames::TextArguments(3, argv, &java->UnnamedCommandLineFiles);
  const QString shown = files.path() + QStringLiteral("/bad\\xFF\\xFEname.pas");
  EXPECT_EQ(java->CommandLineFiles, QStringList{a});
  EXPECT_EQ(java->UnnamedCommandLineFiles, QStringList{shown});
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  java->OpenFiles();
  EXPECT_EQ(TabPaths(), QStringList{a});
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].type, TMsgDlgType::mtError);
  EXPECT_TRUE(dialogs.questions[0].text.contains(shown)) << dialogs.questions[0].text.toStdString();
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
}

// A big file named on the command line is read while the start goes on: the start ends with
// its tab there and the status saying it loads, the next file opens meanwhile; the text comes
// whole and unmodified.
TEST_F(EditorShellTest, TheStartReadsABigFileWhileItGoesOn) {
  QByteArray bytes;
  for (int i = 0; bytes.size() <= TFEditForm::BackgroundLoadSize; ++i)
    bytes += "// line " + QByteArray::number(i) + " of a big unit\n";
  const QString big = File(QStringLiteral("big.pas"), bytes), small = File(QStringLiteral("small.pas"));
  java->CommandLineFiles = {big, small};
  java->OpenFiles();
  EXPECT_EQ(TabPaths(), (QStringList{big, small}));
  auto *e = qobject_cast<TFEditForm *>(java->GibTDIFenster(big));
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->Document->Loading());
  EXPECT_EQ(e->StatusText(1), u' ' + TFEditForm::LNGLoading + u' ');
  QElapsedTimer waited;
  waited.start();
  while (e->Document->Loading() && waited.elapsed() < 60000)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_FALSE(e->Document->Loading());
  EXPECT_EQ(e->Editor->Text().toUtf8(), bytes);
  EXPECT_FALSE(e->GetModified());
  EXPECT_EQ(TabPaths(), (QStringList{big, small}));
}

TEST_F(EditorShellTest, DeferredStartOpensCommandLineFilesInOrderLastActive) {
  const QString a = File(QStringLiteral("a.pas")), b = File(QStringLiteral("B.java")),
                c = File(QStringLiteral("c.html")), d = File(QStringLiteral("d.txt"));
  const QString ini = File(QStringLiteral("Machine.INI"));
  java->CommandLineFiles = {ini, a, b, files.filePath(QStringLiteral("gone.pas")), c, d};
  java->OpenFiles();
  EXPECT_EQ(TabPaths(), (QStringList{a, b, c, d}));
  ASSERT_NE(java->EditorForm, nullptr);
  EXPECT_EQ(java->EditorForm->Pathname, d);
  EXPECT_EQ(java->ActiveTDIChild, java->EditorForm);
  EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - ") + d);
  EXPECT_EQ(java->MIReopen->actions().first()->text(), QStringLiteral("&1 ") + d);
  EXPECT_EQ(java->MIReopen->actions().size(), 4);
  // and the settings hold the same history
  const QString history = QStringLiteral("History");
  EXPECT_EQ(ShellConfig::ReadIntegerU(history, QStringLiteral("Files"), 0), 4);
  EXPECT_EQ(ShellConfig::ReadStringU(history, QStringLiteral("File1"), QString()), d);
  EXPECT_EQ(ShellConfig::ReadStringU(history, QStringLiteral("File4"), QString()), a);
  // each file kind has its highlighter, in its view once shown
  for (TFFormular *f : java->TDIFormsList)
    f->OpenWindow();
  EXPECT_NE(qobject_cast<TFEditForm *>(java->TDIFormsList[0])->Editor->lexer(), nullptr);
  EXPECT_NE(qobject_cast<TFEditForm *>(java->TDIFormsList[1])->Editor->lexer(), nullptr);
  EXPECT_NE(qobject_cast<TFEditForm *>(java->TDIFormsList[2])->Editor->lexer(), nullptr);
  EXPECT_EQ(qobject_cast<TFEditForm *>(java->TDIFormsList[3])->Editor->lexer(), nullptr);
}

TEST_F(EditorShellTest, DeferredStartBringsTheCurrentRecordToTheFrontWithTheFocus) {
  const QString a = File(QStringLiteral("a.pas")), b = File(QStringLiteral("b.txt"));
  ShellConfig::WriteIntegerU(QStringLiteral("Window"), QStringLiteral("Wins"), 2);
  ShellConfig::WriteStringU(QStringLiteral("Window"), QStringLiteral("Win1"), QStringLiteral("%E%") + a);
  ShellConfig::WriteStringU(QStringLiteral("Window"), QStringLiteral("Win2"), QStringLiteral("%E%") + b);
  ShellConfig::WriteStringU(QStringLiteral("Window"), QStringLiteral("Current"), QStringLiteral("%E%") + a);
  java->CommandLineFiles.clear();
  java->OpenFiles();
  EXPECT_EQ(TabPaths(), (QStringList{a, b}));
  ASSERT_NE(java->EditorForm, nullptr);
  EXPECT_EQ(java->EditorForm->Pathname, a);
  EXPECT_EQ(java->focusWidget(), java->EditorForm->Editor);
  QApplication::processEvents();
  EXPECT_EQ(ShownDocument(), java->EditorForm);
}

TEST_F(EditorShellTest, TheDocumentInFrontAtTheLastQuitIsShownWithTheFocusAtTheNextStart) {
  const QString a = File(QStringLiteral("a.pas"), "unit a;\n"), b = File(QStringLiteral("b.pas"), "unit b;\n");
  java->CommandLineFiles = {a, b};
  java->OpenFiles();
  QApplication::processEvents();
  ASSERT_EQ(ShownDocument(), java->TDIFormsList.value(1));
  // the user clicks the tab of a.pas and quits
  QTest::mouseClick(java->myTabBar, Qt::LeftButton, {}, java->myTabBar->tabRect(0).center());
  QApplication::processEvents();
  ASSERT_EQ(ShownDocument(), java->TDIFormsList.value(0));
  ASSERT_TRUE(java->close());
  delete java;
  // and starts again without arguments
  java = new TFJava();
  java->resize(1000, 700);
  java->show();
  QApplication::processEvents();
  java->OpenFiles();
  QApplication::processEvents();
  ASSERT_EQ(TabPaths(), (QStringList{a, b}));
  auto *shown = qobject_cast<TFEditForm *>(ShownDocument());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Pathname, a);
  EXPECT_EQ(java->ActiveTDIChild, shown);
  EXPECT_EQ(java->myTabBar->currentIndex(), 0);
  EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - ") + a);
  EXPECT_EQ(java->focusWidget(), shown->Editor);
  // typing goes into the document that is shown
  QTest::keyClicks(java->focusWidget(), QStringLiteral("x"));
  EXPECT_TRUE(shown->Editor->text().contains(u'x'));
  EXPECT_FALSE(java->TDIFormsList[1]->Modified());
}

TEST_F(EditorShellTest, TheShippedEnglishFileKeepsTheMenuShortcuts) {
  // The program starts as it does for a user: the key names first, then the main window.
  const QString english = QStringLiteral(VEL_FIXTURES "/../../languages/english.ini");
  config->WriteStringU(QStringLiteral("Options"), QStringLiteral("Language"), english);
  SystemTexts::LoadFromLanguageFile(english);
  struct Reset {
    ~Reset() { SystemTexts::ResetToBuiltIn(); }
  } reset;
  delete java;
  java = new TFJava();
  java->resize(1000, 700);
  java->show();
  java->Init();
  const struct {
    QAction *action;
    const char *caption;
    QKeyCombination key;
  } items[] = {{java->MINewPascal, "&Pascal", Qt::CTRL | Qt::Key_N},
               {java->MISave, "&Save", Qt::CTRL | Qt::Key_S},
               {java->MIExit, "E&xit", Qt::CTRL | Qt::Key_Q},
               {java->MIRedo, "&Redo", Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
               {java->MICopyRTF, "&RTF", Qt::CTRL | Qt::ALT | Qt::Key_C},
               {java->MIMessages, "Messages &on/off", Qt::CTRL | Qt::Key_M},
               {java->MIFileStructure, "S&tructure on/off", Qt::CTRL | Qt::Key_D},
               {java->MISearchAgain, "Find &again", QKeyCombination(Qt::Key_F3)}};
  for (const auto &i : items) {
    EXPECT_EQ(i.action->text(), QString::fromUtf8(i.caption));
    EXPECT_EQ(i.action->shortcut(), QKeySequence(i.key)) << i.caption;
  }
  // the keys reach the menu, not the editor
  const QString a = File(QStringLiteral("a.pas"), "unit a;\n");
  java->Open(a);
  auto *form = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(form, nullptr);
  java->activateWindow();
  form->Editor->setFocus();
  // activation and focus arrive through the event queue, late on a busy machine
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->Editor->hasFocus() && QApplication::activeWindow() == java; }, 10000));
  int structure = 0;
  QObject::connect(java->MIFileStructure, &QAction::triggered, [&] { ++structure; });
  QTest::keyClick(form->Editor, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(structure, 1);
  EXPECT_EQ(form->Editor->text(), QStringLiteral("unit a;\n"));
}

TEST_F(EditorShellTest, SaveAsOnTheRealDialogNamesTheFileAfterTheChosenFilter) {
  QtDialogService service;
  SetDialogService(&service);
  struct Restore {
    ~Restore() { SetDialogService(nullptr); }
  } restore;
  java->MINewClick(1);
  auto *doc = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
  ASSERT_NE(doc, nullptr);
  bool answered = false;
  // the user picks "Text (*.txt)" and types a name without extension
  std::function<void()> answer = [&] {
    auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dlg)
      return QTimer::singleShot(10, answer);
    auto *combo = dlg->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (combo && name) {
      const int text = combo->findText(QStringLiteral("Text"), Qt::MatchStartsWith);
      while (combo->currentIndex() < text)
        QTest::keyClick(combo, Qt::Key_Down);
      name->setText(QStringLiteral("notes"));
      answered = true;
      static_cast<QDialog *>(dlg)->accept();
    } else {
      dlg->reject();
    }
  };
  QTimer::singleShot(0, answer);
  java->MISaveAsClick();
  EXPECT_TRUE(answered);
  EXPECT_EQ(doc->Pathname, files.filePath(QStringLiteral("notes.txt")));
  EXPECT_TRUE(QFileInfo::exists(files.filePath(QStringLiteral("notes.txt"))));
  EXPECT_EQ(doc->Editor->lexer(), nullptr); // a text file, not Pascal
}

TEST_F(EditorShellTest, ANewDocumentsFolderIsMadeAndItsTextSurvivesAFailedWrite) {
  // a fresh home: the documents folder does not exist yet
  const QString documents = files.filePath(QStringLiteral("Documents"));
  config->Sourcepath = documents;
  java->MINewClick(1);
  auto *doc = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Pathname, documents + QStringLiteral("/Datei1.pas"));
  EXPECT_TRUE(QFileInfo(documents).isDir());
  doc->Editor->setText(QStringLiteral("program lost;\n"));
  doc->setModified(true);
  // the folder goes away before the quit, a file takes its name; the Save As keeps the proposed
  // name
  ASSERT_TRUE(QDir(documents).removeRecursively());
  File(QStringLiteral("Documents"));
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrYes).AnswerSave(doc->Pathname);
  dialogs.AnswerMessage(mrOk);
  EXPECT_FALSE(java->close());
  ASSERT_GE(dialogs.questions.size(), 3);
  EXPECT_EQ(dialogs.questions[1].kind, ScriptedDialogs::Kind::Save);
  EXPECT_TRUE(QFileInfo(dialogs.questions[1].request.initialDir).isAbsolute());
  EXPECT_TRUE(QFileInfo(dialogs.questions[1].request.fileName).isAbsolute());
  // in the program's own words: why the file cannot be written
  EXPECT_TRUE(dialogs.questions[2].text.contains(QStringLiteral("kann nicht geschrieben werden: ") + documents +
                                                 QStringLiteral(" ist kein Ordner")))
      << dialogs.questions[2].text.toStdString();
  // the program stays with the document and its text
  ASSERT_EQ(java->TDIFormsList.size(), 1);
  EXPECT_EQ(java->TDIFormsList[0], doc);
  EXPECT_EQ(doc->Editor->text(), QStringLiteral("program lost;\n"));
  EXPECT_TRUE(doc->Modified());
  // a name of the user's own in the missing folder fails as well, also at the next quit
  dialogs.AnswerMessage(mrYes).AnswerSave(documents + QStringLiteral("/Mine.pas"));
  EXPECT_FALSE(java->close());
  EXPECT_TRUE(java->TDIFormsList.contains(doc));
  dialogs.AnswerMessage(mrCancel);
  EXPECT_FALSE(java->close());
  EXPECT_TRUE(java->TDIFormsList.contains(doc));
  EXPECT_TRUE(doc->Modified());
  // saved elsewhere, it lets the program go
  dialogs.AnswerSave(files.filePath(QStringLiteral("Mine.pas")));
  java->EditorSaveAs(doc, false);
  EXPECT_TRUE(java->close());
  QFile f(files.filePath(QStringLiteral("Mine.pas")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("program lost;\n"));
}

TEST_F(EditorShellTest, ANewDocumentInAFolderThatCannotBeMadeIsNamedInTheHome) {
  const QString blocked = File(QStringLiteral("plain")); // a file where the folder should be
  config->Sourcepath = blocked + QStringLiteral("/Documents");
  java->MINewClick(1);
  ASSERT_NE(java->ActiveTDIChild, nullptr);
  EXPECT_EQ(java->ActiveTDIChild->Pathname, QDir::homePath() + QStringLiteral("/Datei1.pas"));
}

TEST_F(EditorShellTest, TheShippedEnglishFileGivesEveryToolButtonItsHint) {
  const QString english = QStringLiteral(VEL_FIXTURES "/../../languages/english.ini");
  config->WriteStringU(QStringLiteral("Options"), QStringLiteral("Language"), english);
  IniFile ini(english);
  java->SetLanguage();
  java->Open(File(QStringLiteral("a.pas"), "unit a;\n"));
  QList<QPair<QString, QToolBar *>> bars = {
      {QStringLiteral("Korvane"), java->MainToolBar},
      {QStringLiteral("Editor"), qobject_cast<TFEditForm *>(java->EditorForm)->EditformToolbar}};
  DocumentKinds().RunCommand(TCommand::NewUML);
  auto *uml = qobject_cast<TFUMLForm *>(java->ActiveTDIChild);
  ASSERT_NE(uml, nullptr);
  bars.append({QStringLiteral("UML-Window"), uml->TBUML});
  for (const auto &[section, bar] : bars)
    for (QAction *a : bar->actions()) {
      if (!a->isVisible() || a->isSeparator())
        continue;
      const QString hint = ini.ReadString(section, a->objectName(), QString());
      EXPECT_FALSE(hint.isEmpty()) << section.toStdString() << " " << a->objectName().toStdString();
      // the editor appends the shortcut of some buttons
      EXPECT_TRUE(a->toolTip().startsWith(hint)) << a->toolTip().toStdString();
    }
}

TEST_F(EditorShellTest, EveryCommandIsEnabledForTheEditorAndADisabledShortcutOpensNothing) {
  const QString a = File(QStringLiteral("a.pas"), "unit a;\n");
  java->Open(a);
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  e->Editor->setSelection(0, 0, 0, 4);
  java->UpdateMenuItems();
  EXPECT_TRUE(java->MINewClass->isEnabled());
  EXPECT_TRUE(java->TBClass->isEnabled());
  // every command is built now and stays enabled for the editor
  for (QAction *item : {java->MISearch, java->MISearchAgain, java->MIReplace, java->MISearchInFiles, java->MIGotoLine,
                        java->MISave, java->MIIndent, java->MIUpdate, java->MIExplorer, e->TBExplorer, e->TBClose,
                        e->MICopyPath, java->MINewStructogram, java->TBStructogram, e->MICreateStructogram,
                        java->MINewSequencediagram, java->TBSequence, java->MIConfiguration, e->MIConfiguration})
    EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
  EXPECT_TRUE(java->MICompare->isEnabled());
  // a disabled item's shortcut opens nothing either: no dialog or empty window comes up
  ASSERT_TRUE(e->Close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  java->UpdateMenuItems();
  for (const Qt::Key key : {Qt::Key_F, Qt::Key_R}) { // Search, Replace: no editor
    ASSERT_FALSE((key == Qt::Key_F ? java->MISearch : java->MIReplace)->isEnabled());
    QTest::keyClick(java, key, Qt::ControlModifier);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << key;
    EXPECT_TRUE(java->TDIFormsList.isEmpty()) << key;
  }
}

// Run as a child of the next test, on a real X server with a window manager: another window of
// the program has the keyboard while the deferred start runs; once it ends, the main window is
// in front with the keyboard, its shortcuts work and typing reaches the editor.
TEST_F(EditorShellTest, WindowManagerChildTheDeferredStartEndsWithTheMainWindowActive) {
  if (qEnvironmentVariableIsEmpty("VEL_WM_CHILD"))
    GTEST_SKIP() << "runs inside the window-manager test";
  const QString a = File(QStringLiteral("a.pas"), "unit a;\n");
  QWidget other;
  other.setWindowTitle(QStringLiteral("other"));
  other.resize(300, 200);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow(); }, 5000));
  java->CommandLineFiles = {a};
  java->OpenFiles();
  EXPECT_TRUE(QTest::qWaitFor([&] { return java->isActiveWindow(); }, 5000));
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), e->Editor);
  int messages = 0;
  QObject::connect(java->MIMessages, &QAction::triggered, [&] { ++messages; });
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(messages, 1);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
  EXPECT_TRUE(e->Editor->text().contains(u'x'));
}

TEST(WindowManager, TheDeferredStartActivatesTheMainWindow) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  if (xvfb.isEmpty() || openbox.isEmpty())
    GTEST_SKIP() << "needs Xvfb and openbox";
  QProcess server;
  QString display;
  for (int n = 91; n < 99 && display.isEmpty(); ++n) {
    if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
        QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
      continue;
    server.start(xvfb, {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server.waitForStarted(3000))
      break;
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
    if (QTest::qWaitFor([&] { return QFileInfo::exists(socket) || server.state() != QProcess::Running; }, 5000) &&
        server.state() == QProcess::Running)
      display = QStringLiteral(":%1").arg(n);
    else
      server.kill(), server.waitForFinished(2000);
  }
  if (display.isEmpty())
    GTEST_SKIP() << "the X server does not start here";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  QProcess wm;
  wm.setProcessEnvironment(env);
  wm.start(openbox, {});
  const bool wmUp = wm.waitForStarted(3000) && !wm.waitForFinished(1500);
  QProcess child;
  if (wmUp) {
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("VEL_WM_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=EditorShellTest.WindowManagerChild*")});
    child.waitForFinished(60000);
  }
  const QByteArray output = child.readAll();
  for (QProcess *p : {&child, &wm, &server})
    if (p->state() != QProcess::NotRunning) {
      p->terminate();
      if (!p->waitForFinished(3000))
        p->kill(), p->waitForFinished(3000);
    }
  if (!wmUp)
    GTEST_SKIP() << "openbox does not start here";
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST_F(EditorShellTest, AFileThatCannotBeReadLeavesNoWindowBehind) {
  const QString a = File(QStringLiteral("a.pas"));
  ASSERT_TRUE(java->Open(a));
  // Larger than any source the editor reads; sparse, so it costs no disk.
  const QString big = File(QStringLiteral("big.pas"));
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(65 * 1024 * 1024));
  }
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  EXPECT_FALSE(java->Open(big));
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].type, TMsgDlgType::mtError);
  ASSERT_EQ(java->TDIFormsList.size(), 1);
  QApplication::processEvents();
  EXPECT_EQ(java->MainPanel->subWindowList().size(), 1);
  EXPECT_EQ(TabPaths(), QStringList{a});
  EXPECT_EQ(java->ActiveTDIChild, java->TDIFormsList[0]);
  EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - ") + a);
}

TEST_F(EditorShellTest, AClickIntoTheEditorLeavesTheActiveToolWindow) {
  const QString a = File(QStringLiteral("a.pas")), b = File(QStringLiteral("b.pas"));
  java->Open(a);
  java->Open(b);
  TFEditForm *first = qobject_cast<TFEditForm *>(java->TDIFormsList[0]);
  // maximized: into the active editor; tiled: into the other one
  for (auto [tiled, target] : {std::pair(false, java->EditorForm), std::pair(true, first)}) {
    if (tiled)
      java->MITileVerticalClick();
    // a click into the messages window made it the active tool
    java->setActiveTool(7);
    java->UpdateMenuItems();
    ASSERT_FALSE(java->MISave->isEnabled());
    QApplication::processEvents();
    QTest::mouseClick(target->Editor->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(java->GetActiveFormTag(), 1) << tiled;
    EXPECT_EQ(java->ActiveTDIChild, target) << tiled;
    EXPECT_EQ(java->getSelectedTabForm(), target) << tiled;
    EXPECT_TRUE(java->MISave->isEnabled()) << tiled;
  }
}

TEST_F(EditorShellTest, ClassInUMLWindowMakesASavedDiagramOfTheFilesClasses) {
  const QString pas = File(QStringLiteral("Shapes.pas"), "unit Shapes;\ninterface\ntype\n  TShape = class\n  end;\n"
                                                         "implementation\nend.\n");
  ASSERT_TRUE(java->Open(pas));
  ScriptedDialogs dialogs;
  java->EditorForm->TBClassOpen->trigger();
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
  const QString uml = files.filePath(QStringLiteral("Shapes.uml"));
  EXPECT_NE(java->GibTDIFensterTyp(uml, QStringLiteral("%U%")), nullptr);
  QFile f(uml);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("TShape"));
  EXPECT_EQ(java->MIReopen->actions().first()->text(), QStringLiteral("&1 ") + uml);
}

// The diagram "Klasse öffnen" makes from the editor is laid out and has its connections by the
// time it is first written: a subclass stands below its base, the file lists both lines.
TEST_F(EditorShellTest, ClassInUMLWindowSavesALaidOutDiagramWithItsConnections) {
  const QString pas = File(QStringLiteral("Tiere.pas"), "unit Tiere;\ninterface\ntype\n"
                                                        "  TFutter = class\n  end;\n"
                                                        "  TTier = class\n  public\n    Futter: TFutter;\n  end;\n"
                                                        "  THund = class(TTier)\n  end;\n"
                                                        "implementation\nend.\n");
  ASSERT_TRUE(java->Open(pas));
  ScriptedDialogs dialogs;
  java->EditorForm->TBClassOpen->trigger();
  QFile f(files.filePath(QStringLiteral("Tiere.uml")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QMap<QString, QMap<QString, QString>> ini;
  QString section;
  for (const QByteArray &raw : f.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.startsWith(u'[')) {
      section = line.mid(1, line.size() - 2);
    } else if (const qsizetype eq = line.indexOf(u'='); eq > 0) {
      ini[section][line.left(eq)] = line.mid(eq + 1);
    }
  }
  const auto y = [&](const char *box) { return ini[QStringLiteral("Box:  - ") + box].value("Y").toInt(); };
  EXPECT_GT(y("THund"), y("TTier")); // inheritance runs upwards
  const QStringList lines = ini["Connections"].values();
  const auto has = [&](const char *start) {
    for (const QString &l : lines)
      if (l.startsWith(QLatin1String(start)))
        return true;
    return false;
  };
  EXPECT_TRUE(has("THund#TTier#Inheritends#")) << lines.join(u' ').toStdString();
  EXPECT_TRUE(has("TTier#TFutter#")) << lines.join(u' ').toStdString();
}

TEST_F(EditorShellTest, DroppedFilesOpenOnceAndSetTheSourceFolder) {
  const QString a = File(QStringLiteral("a.pas")), t = File(QStringLiteral("t.txt"));
  java->Open(a);
  auto *mime = new QMimeData;
  mime->setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(t), QUrl(QStringLiteral("https://x.org/y.pas"))});
  config->Sourcepath = QStringLiteral("/elsewhere");
  const QStringList dropped = TFJava::FilesOfDrop(mime);
  EXPECT_EQ(dropped, (QStringList{a, t}));
  java->OpenFileList(dropped, true);
  EXPECT_EQ(TabPaths(), (QStringList{a, t}));
  EXPECT_EQ(config->Sourcepath, files.path());
  EXPECT_EQ(java->getActiveForm()->Pathname, t);
  delete mime;
}

// A dropped file whose name is no UTF-8 opens nothing under another name: the drop opens the
// others and says, naming it, why not that one.
TEST_F(EditorShellTest, ADroppedNameThatIsNoUtf8IsRefusedByName) {
  const QString a = File(QStringLiteral("a.pas"));
  const OddNamedFile odd(files.path(), "bad\xFF\xFEname.pas");
  ASSERT_TRUE(odd.made);
  QMimeData mime;
  mime.setData(QStringLiteral("text/uri-list"), "file://" + odd.path.toPercentEncoding("/") + "\r\nfile://" +
                                                    QFile::encodeName(a).toPercentEncoding("/") + "\r\n");
  QStringList unnamed;
  EXPECT_EQ(TFJava::FilesOfDrop(&mime, &unnamed), QStringList{a});
  const QString shown = files.path() + QStringLiteral("/bad\\xFF\\xFEname.pas");
  EXPECT_EQ(unnamed, QStringList{shown});
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  java->OpenDropped(&mime);
  EXPECT_EQ(TabPaths(), QStringList{a});
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.contains(shown)) << dialogs.questions[0].text.toStdString();
}

TEST_F(EditorShellTest, NewFilesGetTheFirstFreeDefaultName) {
  java->MINewClick(1);
  java->MINewClick(1);
  java->MINewClick(2);
  EXPECT_EQ(TabPaths(),
            (QStringList{files.filePath(QStringLiteral("Datei1.pas")), files.filePath(QStringLiteral("Datei2.pas")),
                         files.filePath(QStringLiteral("Datei1.txt"))}));
  EXPECT_TRUE(java->TDIFormsList[0]->DefaultFilename());
  java->TDIFormsList[0]->Close();
  EXPECT_EQ(java->getFilename(QStringLiteral(".pas")), files.filePath(QStringLiteral("Datei1.pas")));
}

TEST_F(EditorShellTest, MenuEnablingFollowsTheActiveEditor) {
  const QString p = File(QStringLiteral("u.pas"), "{ \xe4 }\n"); // a Windows-1252 byte: ANSI
  const QString t = File(QStringLiteral("u8.txt"), "caf\xc3\xa9\n");
  java->Open(p);
  EXPECT_TRUE(java->MIExport->isEnabled());
  EXPECT_TRUE(java->MIClassEditor->isEnabled());
  EXPECT_TRUE(java->MIIndent->isEnabled());
  EXPECT_TRUE(java->MIDiagramFromOpenFiles->isEnabled());
  EXPECT_FALSE(java->MIUnicode->isVisible()); // ANSI
  java->Open(t);
  EXPECT_FALSE(java->MIExport->isEnabled());
  EXPECT_FALSE(java->MIClassEditor->isEnabled());
  EXPECT_TRUE(java->MIUnicode->isVisible()); // UTF-8
  EXPECT_TRUE(java->MIUnicode->isEnabled());
  EXPECT_TRUE(java->MIDiagramFromOpenFiles->isEnabled()); // some editor holds Pascal
}

TEST_F(EditorShellTest, OpeningAnOpenFileAgainSwitchesToIt) {
  const QString a = File(QStringLiteral("a.pas")), b = File(QStringLiteral("b.pas"));
  EXPECT_TRUE(java->Open(a));
  EXPECT_TRUE(java->Open(b));
  EXPECT_FALSE(java->Open(a));
  EXPECT_EQ(java->TDIEditFormCount(), 2);
  EXPECT_EQ(java->getActiveForm()->Pathname, a);
  EXPECT_EQ(java->TDIEditFormGet(1)->Pathname, b);
}

TEST_F(EditorShellTest, HiddenEditorHasNoTabAndLeavesTheActiveDocument) {
  const QString a = File(QStringLiteral("a.pas")), b = File(QStringLiteral("b.pas"));
  java->Open(a);
  TFEditForm *hidden = java->OpenEditForm(b, true);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(java->GibTab(hidden->Number), -1);
  EXPECT_EQ(java->ActiveTDIChild->Pathname, a);
  ASSERT_NE(java->EditorForm, nullptr);
  EXPECT_EQ(java->EditorForm->Pathname, a);
  EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - ") + a);
  EXPECT_EQ(java->OpenEditForm(b, false), hidden); // shown again, with its tab
  EXPECT_GE(java->GibTab(hidden->Number), 0);
}

TEST_F(EditorShellTest, ShutdownOffersSaveAsForNewDocumentAndGoesOn) {
  const QString a = File(QStringLiteral("a.pas"), "old\n");
  java->Open(a);
  auto *ea = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
  ea->Editor->setText(QStringLiteral("new\n"));
  ea->setModified(true);
  java->MINewClick(1); // new and unchanged: cancelling its Save As loses nothing
  ScriptedDialogs dialogs;
  dialogs.AnswerSave(QString()); // the user cancels the Save As of the new document
  java->close();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].kind, ScriptedDialogs::Kind::Save);
  EXPECT_TRUE(java->TDIFormsList.isEmpty());
  QFile f(a);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("new\n")); // the named document was saved without a question
}

TEST_F(EditorShellTest, OpenDialogStartsInTheActiveFolderAndOpensInOrder) {
  QDir(files.path()).mkdir(QStringLiteral("sub"));
  const QString a = File(QStringLiteral("a.pas"));
  const QString x = File(QStringLiteral("sub/x.pas")), y = File(QStringLiteral("sub/y.txt"));
  java->Open(a);
  ScriptedDialogs dialogs;
  dialogs.AnswerOpen({y, x});
  java->MIOpenClick();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].request.initialDir, files.path());
  EXPECT_EQ(dialogs.questions[0].request.title, QStringLiteral("Öffne Datei"));
  EXPECT_TRUE(dialogs.questions[0].request.multiSelect);
  EXPECT_EQ(TabPaths(), (QStringList{a, y, x}));
  EXPECT_EQ(config->Sourcepath, files.path() + QStringLiteral("/sub"));
}

TEST_F(EditorShellTest, SaveAsTakesBlanksOutAndRefusesInvalidClassNames) {
  java->MINewClick(1);
  TFFormular *doc = java->ActiveTDIChild;
  ScriptedDialogs dialogs;
  dialogs.AnswerSave(files.filePath(QStringLiteral("1abc.pas")));
  dialogs.AnswerMessage(mrOk);
  java->MISaveAsClick();
  ASSERT_EQ(dialogs.questions.size(), 2);
  EXPECT_EQ(dialogs.questions[1].text, QStringLiteral("Ungültiger Klassenname: 1abc"));
  EXPECT_FALSE(QFileInfo::exists(files.filePath(QStringLiteral("1abc.pas"))));
  dialogs.AnswerSave(files.filePath(QStringLiteral("my class")));
  java->MISaveAsClick();
  EXPECT_EQ(doc->Pathname, files.filePath(QStringLiteral("myclass.pas")));
  EXPECT_TRUE(QFileInfo::exists(doc->Pathname));
  EXPECT_EQ(java->MIReopen->actions().first()->text(), QStringLiteral("&1 ") + doc->Pathname);
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
}

TEST_F(EditorShellTest, StoredGeometryIsRestored) {
  const QString program = QStringLiteral("Program");
  config->WriteStringU(program, QStringLiteral("WindowState"), QStringLiteral("0"));
  config->WriteIntegerU(program, QStringLiteral("Left"), 30);
  config->WriteIntegerU(program, QStringLiteral("Top"), 40);
  config->WriteIntegerU(program, QStringLiteral("Width"), 700);
  config->WriteIntegerU(program, QStringLiteral("Height"), 500);
  java->SetPosition();
  EXPECT_EQ(java->geometry().size(), QSize(700, 500));
  EXPECT_FALSE(java->isMaximized());
  config->WriteStringU(program, QStringLiteral("WindowState"), QStringLiteral("1"));
  java->SetPosition();
  EXPECT_TRUE(java->windowState() & Qt::WindowMinimized);
  config->WriteStringU(program, QStringLiteral("WindowState"), QStringLiteral("2"));
  java->SetPosition();
  EXPECT_TRUE(java->windowState() & Qt::WindowMaximized);
}

TEST_F(EditorShellTest, ClosedDocumentsGoToTheTopOfTheHistory) {
  const QString a = File(QStringLiteral("a.pas")), b = File(QStringLiteral("b.pas"));
  java->Open(a);
  java->Open(b);
  java->RearrangeFileHistory(b);
  java->getActiveForm()->Close(); // b is active; closing it keeps b on top
  java->getActiveForm()->Close(); // then a
  EXPECT_EQ(java->MIReopen->actions().first()->text(), QStringLiteral("&1 ") + a);
  EXPECT_EQ(config->ReadIntegerU(QStringLiteral("History"), QStringLiteral("Files"), 0), 2);
  EXPECT_EQ(config->ReadStringU(QStringLiteral("History"), QStringLiteral("File2"), QString()), b);
}

TEST_F(EditorShellTest, AltWithAMnemonicOpensTheMenuInsteadOfTypingInTheEditor) {
  const QString a = File(QStringLiteral("a.pas"), "unit a;\n");
  java->show();
  java->Open(a);
  auto *form = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(form, nullptr);
  form->Editor->setFocus();
  QMenu *file = java->findChild<QMenu *>(QStringLiteral("MIFile"));
  ASSERT_NE(file, nullptr);
  bool opened = false;
  QObject::connect(file, &QMenu::aboutToShow, [&] { opened = true; });
  QTest::keyClick(form->Editor, Qt::Key_D, Qt::AltModifier);
  (void)QTest::qWaitFor([&] { return opened; }, 1000);
  file->hide();
  EXPECT_TRUE(opened);
  EXPECT_EQ(form->Editor->text(), QStringLiteral("unit a;\n"));
}

// With a comparison in front, the main window's Open puts the chosen file into the comparison's
// side instead of opening an editor of it.
TEST_F(EditorShellTest, OpenWithAComparisonInFrontLoadsTheFileIntoItsSide) {
  const QString a = File(QStringLiteral("a.pas"), "unit a;\nbegin\nend.\n");
  const QString c = File(QStringLiteral("c.pas"), "unit c;\nbegin\nend.\n");
  java->Open(a);
  java->MICompareClick();
  auto *diff = qobject_cast<TFTextDiff *>(java->ActiveTDIChild);
  ASSERT_NE(diff, nullptr);
  ScriptedDialogs dialogs;
  dialogs.AnswerOpen({c});
  java->MIOpenClick();
  EXPECT_EQ(java->GibTDIFensterTyp(c, QStringLiteral("%E%")), nullptr);
  EXPECT_EQ(TabPaths().count(c), 0);
  EXPECT_TRUE(diff->CodeEdit1->Pathname == c || diff->CodeEdit2->Pathname == c);
  EXPECT_EQ(java->ActiveTDIChild, diff);
}

// "Textvergleich" with two open editors compares their files, whichever document is active, and
// saves a modified editor first; closing the comparison gives the editor the saved text.
TEST_F(EditorShellTest, TextCompareOfTwoOpenEditorsComparesTheirFiles) {
  const QString a = File(QStringLiteral("a.pas"), "unit a;\nbegin\nend.\n");
  const QString b = File(QStringLiteral("b.pas"), "unit b;\nbegin\nend.\n");
  java->Open(a);
  java->Open(b);
  auto *ea = qobject_cast<TFEditForm *>(java->TDIEditFormGet(0));
  ASSERT_NE(ea, nullptr);
  ea->Editor->SetText(QStringLiteral("unit a;\nbegin\n  x;\nend.\n"));
  ea->SetModified(true);
  java->MICompareClick();
  auto *diff = qobject_cast<TFTextDiff *>(java->ActiveTDIChild);
  ASSERT_NE(diff, nullptr);
  EXPECT_EQ(diff->getFormType(), QStringLiteral("%D%"));
  EXPECT_EQ(diff->CodeEdit1->Pathname, a);
  EXPECT_EQ(diff->CodeEdit2->Pathname, b);
  EXPECT_FALSE(ea->Modified());
  EXPECT_EQ(diff->linesMod + diff->linesAdd + diff->linesDel, 2);
  EXPECT_FALSE(java->EditorAgeTimer->isActive());

  // An edit in the comparison reaches the editor of the file when the comparison closes.
  diff->CodeEdit2->setFocus();
  diff->CodeEdit2->SetCaretXY(1, 1);
  diff->CodeEdit2->insert(QStringLiteral("// "));
  diff->CodeEdit2->SetzeModified(true);
  ASSERT_TRUE(diff->Close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto *eb = qobject_cast<TFEditForm *>(java->TDIEditFormGet(1));
  ASSERT_NE(eb, nullptr);
  EXPECT_TRUE(eb->Editor->Text().startsWith(QStringLiteral("// unit b;")));
  EXPECT_FALSE(eb->Modified());
  EXPECT_EQ(java->TDIFormsList.size(), 2);
  EXPECT_EQ(java->EditorAgeTimer->isActive(), config->CheckAge);
}

// Closing the comparison never reloads an editor behind the user: an editor with unsaved edits
// keeps them, and an editor whose file the comparison did not write stays as it is.
TEST_F(EditorShellTest, ClosingTheTextCompareKeepsUnsavedEditsOfTheEditors) {
  const auto [a, b, ea, eb, diff] = CompareTwoFiles(QStringLiteral("a.pas"), "unit a;\nbegin\nend.\n",
                                                    QStringLiteral("b.pas"), "unit b;\nbegin\nend.\n");
  ASSERT_TRUE(ea && eb && diff);
  // Typed into both tabs while the comparison is open; side 2 is edited and saved by the compare too.
  TypeAtStart(ea, QStringLiteral("{typed} "));
  TypeAtStart(eb, QStringLiteral("{mine} "));
  diff->CodeEdit2->SetCaretXY(1, 1);
  diff->CodeEdit2->insert(QStringLiteral("// "));
  diff->CodeEdit2->SetzeModified(true);
  ASSERT_TRUE(diff->Close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ea->Editor->Text(), QStringLiteral("{typed} unit a;\nbegin\nend.\n"));
  EXPECT_TRUE(ea->Modified());
  EXPECT_EQ(eb->Editor->Text(), QStringLiteral("{mine} unit b;\nbegin\nend.\n"));
  EXPECT_TRUE(eb->Modified());
  QFile f(b);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().startsWith("// unit b;")) << "the comparison saved its side";
}

// A tab's modified mark is its own editor's: a side of the comparison that changes, saves or takes
// the focus marks no editor's tab and clears none.
TEST_F(EditorShellTest, TheTextCompareLeavesTheEditorsTabMarksAlone) {
  const auto [a, b, ea, eb, diff] = CompareTwoFiles(QStringLiteral("A.pas"), "unit a;\nbegin\n  x;\nend.\n",
                                                    QStringLiteral("B.pas"), "unit a;\nbegin\nend.\n");
  ASSERT_TRUE(ea && eb && diff);
  TypeAtStart(ea, QStringLiteral("{typed} "));
  const auto marked = [this](TFEditForm *e) { return java->myTabBar->TabIsModified(java->GibTab(e->Number)); };
  ASSERT_TRUE(marked(ea));
  ASSERT_FALSE(marked(eb));
  // The left side takes the focus and its line goes to the right: only the right side changed.
  diff->CodeEdit1->setFocus();
  QApplication::processEvents();
  diff->CodeEdit1->SetCaretXY(1, 3);
  diff->CopyBlockRightClick();
  ASSERT_TRUE(diff->CodeEdit2->Modified());
  EXPECT_TRUE(marked(ea));
  EXPECT_FALSE(marked(eb));
  ASSERT_TRUE(diff->Close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(ea->Modified());
  EXPECT_TRUE(marked(ea));
  EXPECT_FALSE(marked(eb));
}

// A side of the comparison names the encoding of an ASCII file as the editor does, and its save
// says "gespeichert" in the status line as the editor's does.
TEST_F(EditorShellTest, TheTextCompareShowsTheEditorsEncodingAndSaysSaved) {
  new TFMessages(java);
  const auto [a, b, ea, eb, diff] =
      CompareTwoFiles(QStringLiteral("a.txt"), "one\ntwo\n", QStringLiteral("b.txt"), "one\nthree\n");
  ASSERT_NE(ea, nullptr);
  ASSERT_NE(diff, nullptr);
  diff->CodeEdit1->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(diff->StatusPanels[3]->text().trimmed(), ea->Document->Encoding + QStringLiteral("/Unix"));
  EXPECT_EQ(diff->CodeEdit1->Encoding, ea->Document->Encoding);
  diff->CodeEdit1->SetCaretXY(1, 1);
  diff->CodeEdit1->insert(QStringLiteral("// "));
  diff->CodeEdit1->SetzeModified(true);
  diff->Save(false);
  EXPECT_EQ(FMessages->StatusBar->text().trimmed(), a + QStringLiteral(" gespeichert"));
}

// The open dialog of a comparison lists every Pascal extension, as the main open dialog does.
TEST_F(EditorShellTest, TheTextComparesOpenDialogListsEveryPascalFile) {
  ScriptedDialogs dialogs;
  dialogs.AnswerOpen({});
  java->MICompareClick();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].request.filter.startsWith(
      QStringLiteral("Pascal (*.pas;*.pp;*.lpr;*.dpr;*.inc)|*.pas;*.pp;*.lpr;*.dpr;*.inc|")))
      << dialogs.questions[0].request.filter.toStdString();
  EXPECT_TRUE(ShellConfig::OpenFilter().contains(QStringLiteral("|*.pas;*.pp;*.lpr;*.dpr;*.inc|")));
}

// With one editor open, the open dialog gives the second file.
TEST_F(EditorShellTest, TextCompareOfOneEditorAsksForTheOtherFile) {
  const QString a = File(QStringLiteral("a.txt"), "one\ntwo\n");
  const QString b = File(QStringLiteral("b.txt"), "one\nthree\n");
  java->Open(a);
  ScriptedDialogs dialogs;
  dialogs.AnswerOpen({b});
  java->MICompareClick();
  auto *diff = qobject_cast<TFTextDiff *>(java->ActiveTDIChild);
  ASSERT_NE(diff, nullptr);
  EXPECT_EQ(diff->CodeEdit1->Pathname, a);
  EXPECT_EQ(diff->CodeEdit2->Pathname, b);
  EXPECT_EQ(diff->linesMod, 1);
  // Quitting closes the comparison before anything else; it leaves no window record.
  const QPointer<TFTextDiff> watch(diff);
  EXPECT_TRUE(java->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watch.isNull());
}

TEST_F(EditorShellTest, TheConfigurationOpensOnTheOpenersPageAsTheConfigurationTool) {
  ShellConfig::InstallHooks();
  java->Open(File(QStringLiteral("a.pas"), "unit a;\n"));
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  auto *pages = config->findChild<QStackedWidget *>(QStringLiteral("PageList"));
  ASSERT_NE(pages, nullptr);
  auto opened = [&](const std::function<void()> &open) {
    int page = -1, tool = 0;
    QTimer::singleShot(0, config, [&] {
      page = pages->currentIndex();
      tool = java->ActiveTool();
      config->BCancelClick();
    });
    open();
    EXPECT_EQ(tool, 15);
    EXPECT_EQ(java->ActiveTool(), -1);
    return page;
  };
  config->ShowPage(6);
  EXPECT_EQ(opened([&] { e->MIConfiguration->trigger(); }), 1); // the editor's options
  config->ShowPage(6);
  EXPECT_EQ(opened([&] { java->MIConfiguration->trigger(); }), 6); // the page last shown
  // the diagram windows open it on their own pages
  EXPECT_EQ(opened([] { StructogramConfig::ShowConfiguration(); }), 4);
  EXPECT_EQ(opened([] { SequenceConfig::ShowConfiguration(); }), 5);
  EXPECT_EQ(opened([] { UMLConfig::ShowConfiguration(); }), 10);
}

TEST_F(EditorShellTest, TheReportOpensInAnEditorAndASecondOneReplacesIt) {
  ShellConfig::InstallHooks();
  const QString report = config->TempDir + QStringLiteral("Configuration.ini");
  for (int run = 0; run < 2; ++run) {
    config->BDumpClick();
    auto *e = qobject_cast<TFEditForm *>(java->GibTDIFenster(report));
    ASSERT_NE(e, nullptr) << run;
    EXPECT_TRUE(e->Editor->text().startsWith(QStringLiteral("Installation"))) << run;
    QFile saved(report);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().startsWith("Installation")) << run;
  }
  EXPECT_EQ(TabPaths().count(report), 1);
}

TEST_F(EditorShellTest, AKeyboardTemplateOfTheConfigurationIsTypedIntoTheEditor) {
  ShellConfig::InstallHooks();
  const QString keys =
      File(QStringLiteral("KVKeyboard.txt"), "shortcut:Ctrl+Shift+B\nbegin\n  |\nend;\nshortcut:end\n");
  config->KeyboardFile = keys;
  config->KeyboardShortcuts();
  java->Open(File(QStringLiteral("a.pas"), "x\n"));
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  e->Editor->setCursorPosition(1, 0);
  QTest::keyClick(e->Editor, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
  const QString text = e->Editor->text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  EXPECT_EQ(text, QStringLiteral("x\nbegin\n  \nend;")); // the caret took the place of "|"
}

// ---------------------------------------------------------------- search commands

TEST_F(EditorShellTest, RepeatedSearchWalksTheEditorAndEndsWithTheNotFoundNotice) {
  java->Open(File(QStringLiteral("a.pas"), "x y\nyx\n"));
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  java->UpdateMenuItems();
  EXPECT_TRUE(java->MISearchAgain->isEnabled());
  TSearchOptions &o = EditorSearch::Options();
  o = TSearchOptions();
  o.SearchText = QStringLiteral("x");
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  int line, index;
  java->DoSearchReplaceText(e->Editor, false);
  e->Editor->getCursorPosition(&line, &index);
  EXPECT_EQ(QPoint(index, line), QPoint(1, 0));
  o.fFromCursor = true;
  java->MISearchAgain->trigger();
  e->Editor->getCursorPosition(&line, &index);
  EXPECT_EQ(QPoint(index, line), QPoint(2, 1));
  java->MISearchAgain->trigger();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].text, QStringLiteral("Suchtext \"x\" nicht gefunden."));
  EXPECT_FALSE(e->Editor->hasSelectedText());
}

TEST_F(EditorShellTest, SearchInOpenFilesFillsTheSearchTabAndADoubleClickOpensTheHit) {
  new TFMessages(java);
  const QString a = File(QStringLiteral("a.pas"), "unit a;\n// Needle\n  needle := 1;\n");
  const QString b = File(QStringLiteral("b.pas"), "unit b;\n");
  java->Open(b);
  java->Open(a);
  EditorSearch::Options() = TSearchOptions();
  WhenModal([](QWidget *w) {
    auto *d = qobject_cast<TFGrepSearch *>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->RBOpenFiles->isEnabled());
    d->CBSearchText->setCurrentText(QStringLiteral("needle"));
    d->RBOpenFiles->setChecked(true);
    d->BOK->click();
  });
  java->MISearchInFilesClick();
  const QAbstractItemModel *tree = FMessages->TVSearch->model();
  ASSERT_EQ(tree->rowCount(), 1);
  EXPECT_EQ(tree->index(0, 0).data().toString(), a + QStringLiteral("  (2)"));
  EXPECT_EQ(FMessages->StatusBar->text().trimmed(), QStringLiteral("2 Fundstellen in 1 von insgesamt 2 Dateien"));
  EXPECT_EQ(config->ReadStringU(QStringLiteral("SearchReplace"), QStringLiteral("SearchText"), QString()), QString());
  java->SaveToolWindows();
  EXPECT_EQ(config->ReadStringU(QStringLiteral("SearchReplace"), QStringLiteral("SearchText"), QString()),
            QStringLiteral("needle"));

  java->Open(b);
  ASSERT_TRUE(FMessages->OpenResult);
  FMessages->OpenResult(tree->index(1, 0, tree->index(0, 0)));
  auto *e = qobject_cast<TFEditForm *>(java->getActiveForm());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Pathname, a);
  EXPECT_EQ(e->Editor->selectedText(), QStringLiteral("needle"));
  EXPECT_EQ(e->Editor->CaretY(), 3);
}

// While a folder search runs, its abort window has the keyboard: Enter meant for the editor the
// search is rewriting reaches neither that editor nor any document, and stops the search instead.
// The box that tells the outcome is not hidden under the abort window.
TEST_F(EditorShellTest, AFolderSearchTakesTheKeyboardUntilItEnds) {
  new TFMessages(java);
  const QString a = File(QStringLiteral("a.pas"), "unit a;\nneedle;\n");
  const QString b = File(QStringLiteral("b.pas"), "needle\n");
  java->Open(a);
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  e->Editor->setFocus();
  const QString before = e->Editor->Text();
  EditorSearch::Options() = TSearchOptions();
  // The first use makes the dialog, the abort window and the engine.
  WhenModal([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
  java->MISearchInFilesClick();
  ASSERT_TRUE(java->FSearchAbort);
  struct Watch : QObject {
    std::function<void()> shown;
    bool eventFilter(QObject *, QEvent *ev) override {
      if (ev->type() == QEvent::Show)
        QTimer::singleShot(0, this, shown); // once the window is up and has the focus
      return false;
    }
  } watch;
  bool modal = false, focused = false, aborted = false;
  watch.shown = [&] {
    TFSearchAbort *abort = java->FSearchAbort;
    modal = QApplication::activeModalWidget() == abort;
    QTest::keyClick(java->windowHandle(), Qt::Key_Return); // meant for the editor
    focused = QTest::qWaitForWindowActive(abort) && abort->isAncestorOf(QApplication::focusWidget());
    QTest::keyClick(abort->windowHandle(), Qt::Key_Return);
    aborted = java->FGrepResults->Aborting;
  };
  java->FSearchAbort->installEventFilter(&watch);
  struct Dialogs : ScriptedDialogs {
    std::function<void()> asked;
    int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn def,
                   QObject *parent) override {
      asked();
      return ScriptedDialogs::MessageDlg(text, type, buttons, def, parent);
    }
  } dialogs;
  bool coveredBox = true;
  dialogs.asked = [&] { coveredBox = java->FSearchAbort->isVisible(); };
  dialogs.AnswerMessage(mrOk); // nothing found: the search stopped at once
  WhenModal([this](QWidget *w) {
    auto *d = qobject_cast<TFGrepSearch *>(w);
    ASSERT_NE(d, nullptr);
    d->CBSearchText->setCurrentText(QStringLiteral("needle"));
    d->CBReplace->setChecked(true);
    d->CBReplaceText->setCurrentText(QStringLiteral("pin"));
    d->RBDirectories->setChecked(true);
    ShowFolderPath(d->CBDirectory, files.path());
    d->CBFileMask->setCurrentText(QStringLiteral("*.pas"));
    d->BOK->click();
  });
  java->MISearchInFilesClick();
  EXPECT_TRUE(modal);
  EXPECT_TRUE(focused);
  EXPECT_TRUE(aborted);
  // The search stopped before the next file, and the Enter split no line of the editor.
  EXPECT_EQ(java->FGrepResults->FileCount, 0);
  EXPECT_EQ(e->Editor->Text(), before);
  EXPECT_FALSE(coveredBox);
  EXPECT_EQ(dialogs.questions.size(), 1);
  EXPECT_FALSE(java->FSearchAbort->isVisible());
  QFile f(b);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("needle\n"));
}

// A replacement run in an editor tells in the status line how many places it replaced, also when
// "Alles ersetzen" answered every question at once.
TEST_F(EditorShellTest, ReplacingTellsHowManyPlacesWereReplaced) {
  new TFMessages(java);
  java->Open(File(QStringLiteral("a.pas"), "a := a + a;\nb := 1;\n"));
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  for (const auto &[search, status] : {std::pair{"a", "3 Stellen ersetzt"}, std::pair{"b", "1 Stelle ersetzt"}}) {
    TSearchOptions &o = EditorSearch::Options();
    o = TSearchOptions();
    o.SearchText = QString::fromLatin1(search);
    o.ReplaceText = QStringLiteral("x");
    FMessages->StatusMessage(QString(), 0);
    WhenModal([](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("BReplaceAll"))->click(); });
    java->DoSearchReplaceText(e->Editor, true);
    EXPECT_EQ(FMessages->StatusBar->text().trimmed(), QString::fromLatin1(status));
  }
  EXPECT_EQ(e->Editor->Text(), QStringLiteral("x := x + x;\nx := 1;\n"));
}

// "Nein" to saving as UTF-8 a text that ANSI cannot hold writes nothing, and the status line says so.
TEST_F(EditorShellTest, DecliningToSaveAsUTF8SaysTheFileWasNotSaved) {
  new TFMessages(java);
  const QString a = File(QStringLiteral("a.txt"), "gr\xf6\xdf"
                                                  "er\n"); // Windows-1252
  java->Open(a);
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->Document->Encoding, QStringLiteral("ANSI"));
  e->Editor->SetCaretXY(1, 1);
  e->Editor->insert(QString(QChar(0x2713)));
  e->SetModified(true);
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrNo);
  java->MISaveClick();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(FMessages->StatusBar->text().trimmed(), a + QStringLiteral(" nicht gespeichert"));
  EXPECT_TRUE(e->Modified());
  QFile f(a);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("gr\xf6\xdf"
                                    "er\n"));
}

// A hit opened from the search results stands in the middle of the view, in a file that opens
// for it as in one open already.
TEST_F(EditorShellTest, AHitOpenedFromTheResultsStandsInTheMiddleOfTheView) {
  QByteArray text;
  for (int i = 1; i <= 400; ++i)
    text += "line " + QByteArray::number(i) + "\n";
  const QString a = File(QStringLiteral("a.txt"), text), b = File(QStringLiteral("b.txt"), text);
  java->Open(a);
  for (const auto &[path, line] : {std::pair{a, 300}, std::pair{b, 250}, std::pair{a, 20}}) {
    java->ChangeWindowWithPositioning(path, 3, line, false);
    QApplication::processEvents();
    auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->Pathname, path);
    const long first = e->Editor->firstVisibleLine();
    const long shown = e->Editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    ASSERT_GT(shown, 4);
    EXPECT_EQ(e->Editor->CaretY(), line);
    // line 20 cannot go below the top quarter: the text begins above it
    EXPECT_GE(line - 1, qMin(first + shown / 4, long(line - 1))) << line;
    EXPECT_LE(line - 1, first + shown * 3 / 4) << line;
  }
}

TEST_F(EditorShellTest, GotoLineAsksWithItsOwnDialog) {
  java->Open(File(QStringLiteral("a.pas"), "1\n2\n3\n4\n"));
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  WhenModal([](QWidget *w) {
    auto *d = qobject_cast<TFGotoLine *>(w);
    ASSERT_NE(d, nullptr);
    d->CBLinenumber->setCurrentText(QStringLiteral("3"));
    d->CBLinenumberKeyPress(Qt::Key_Return);
  });
  java->MIGotoLine->trigger();
  EXPECT_EQ(e->Editor->CaretY(), 3);
}

TEST_F(EditorShellTest, ReplaceInTheCurrentFileChangesTheEditorButNotTheFile) {
  new TFMessages(java);
  const QString a = File(QStringLiteral("a.pas"), "unit a;\n// Needle\n  needle := 1;\n");
  java->Open(a);
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  e->Editor->SetCaretXY(3, 3);
  EditorSearch::Options() = TSearchOptions();
  WhenModal([](QWidget *w) {
    auto *d = qobject_cast<TFGrepSearch *>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->RBCurrentOnly->isChecked());
    EXPECT_EQ(d->CBSearchText->currentText(), QStringLiteral("needle")) << "the word at the caret";
    d->CBReplace->setChecked(true);
    d->CBReplaceText->setCurrentText(QStringLiteral("pin"));
    d->BOK->click();
  });
  java->MISearchInFilesClick();
  EXPECT_EQ(e->Editor->Text(), QStringLiteral("unit a;\n// pin\n  pin := 1;\n"));
  EXPECT_TRUE(e->Modified());
  EXPECT_EQ(e->Editor->CaretY(), 3) << "the caret stays";
  QFile f(a);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("unit a;\n// Needle\n  needle := 1;\n"));
  const QAbstractItemModel *results = FMessages->TVSearch->model();
  ASSERT_EQ(results->rowCount(), 1);
  EXPECT_EQ(results->index(0, 0, results->index(0, 0)).data().toString(), QStringLiteral("2: // pin"));
}

TEST_F(EditorShellTest, TheTextCompareSearchesItsSideThroughTheSameDialog) {
  for (const char *name : {"a.txt", "b.txt"})
    java->Open(File(QString::fromLatin1(name), "one\ntwo\n"));
  java->MICompareClick();
  auto *diff = qobject_cast<TFTextDiff *>(java->ActiveTDIChild);
  ASSERT_NE(diff, nullptr);
  EditorSearch::Options() = TSearchOptions();
  java->UpdateMenuItems();
  ASSERT_TRUE(java->MISearch->isEnabled());
  WhenModal([](QWidget *w) {
    auto *d = qobject_cast<TFSearch *>(w);
    ASSERT_NE(d, nullptr);
    d->CBSearchText->setCurrentText(QStringLiteral("o"));
    d->BOK->click();
  });
  java->MISearch->trigger();
  const bool first = diff->CodeEdit1->hasSelectedText() && diff->CodeEdit1->selectedText() == QStringLiteral("o");
  const bool second = diff->CodeEdit2->hasSelectedText() && diff->CodeEdit2->selectedText() == QStringLiteral("o");
  EXPECT_TRUE(first || second);
}

TEST_F(EditorShellTest, TheSelectedPascalTextBecomesTheStructogramBesideTheFile) {
  const QString a = File(QStringLiteral("gen.pas"), "begin\n  x := 1;\n  y := 2\nend.\n");
  java->Open(a);
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  e->Editor->setSelection(1, 0, 2, 8);
  e->MICreateStructogram->trigger();
  const QString jsg = files.filePath(QStringLiteral("gen.jsg"));
  TFFormular *s = java->GibTDIFensterTyp(jsg, QStringLiteral("%S%"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(java->getActiveForm(), s);
  QFile f(jsg);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  EXPECT_TRUE(text.contains("x = 1")) << text.constData();
  EXPECT_TRUE(text.contains("y = 2")) << text.constData();
}

namespace {
const QByteArray SequenceFile =
    "\xEF\xBB\xBF[Participants]\r\n# Object | x-position\r\nActor1 | 20\r\nKasse | 200\r\n\r\n[Messages]\r\n"
    "# Object1 ->  Object2 | synchron message\r\n# Object1 --> Object2 | return message\r\n"
    "# Object1 ->> Object2 | asynchron message\r\n# Object1 ->o Object2 | new message\r\n"
    "# Object1 ->x Object2 | close message\r\nActor1 -> Kasse | bezahle\r\n\r\n[Diagram]\r\nTop=30\r\n"
    "FontName=Segoe UI\r\nFontSize=12\r\n";

// Opens the diagram file and its text beside it ("Als Text"): the diagram, the text's editor in
// front.
TFSequenceForm *OpenWithText(TFJava *java, const QString &path) {
  if (!java->Open(path))
    return nullptr;
  auto *s = qobject_cast<TFSequenceForm *>(java->ActiveTDIChild);
  if (s)
    s->MIPopupAsTextClick();
  return s;
}
} // namespace

TEST_F(EditorShellTest, SequenceDiagramsOpenByTheirExtensionOnce) {
  RegisterSequenceKind();
  const QString d = File(QStringLiteral("kasse.jsd"), SequenceFile);
  ASSERT_TRUE(java->Open(d));
  auto *s = qobject_cast<TFSequenceForm *>(java->ActiveTDIChild);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Pathname, d);
  EXPECT_EQ(TabPaths(), QStringList{d});
  EXPECT_FALSE(java->Open(d));
  EXPECT_EQ(java->TDIFormsList.size(), 1);
  // a file that cannot be read leaves no window behind
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  EXPECT_FALSE(java->Open(File(QStringLiteral("bad.jsd"), "[Diagram]\r\nFontSize=0\r\n")));
  QApplication::processEvents();
  EXPECT_EQ(java->TDIFormsList.size(), 1);
}

TEST_F(EditorShellTest, ADiagramSavedAsTextIsReadAgain) {
  RegisterSequenceKind();
  const QString d = File(QStringLiteral("kasse.jsd"), SequenceFile);
  QPointer<TFSequenceForm> s = OpenWithText(java, d);
  ASSERT_TRUE(s);
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Pathname, d);
  EXPECT_EQ(java->ActiveTDIChild, e);
  // The text's tab reads differently from the diagram's.
  EXPECT_EQ(java->myTabBar->tabText(java->GibTab(s->Number)), QStringLiteral("kasse.jsd"));
  EXPECT_EQ(java->myTabBar->tabText(java->GibTab(e->Number)), QStringLiteral("kasse.jsd (Text)"));
  // So do their entries of the window menu.
  EXPECT_EQ(WindowEntries(), (QStringList{"&1 " + d, "&2 " + d + " (Text)"}));
  // Back in the diagram, a second "Als Text" brings the same text window to the front.
  const qsizetype windows = java->TDIFormsList.size();
  s->OpenWindow();
  ASSERT_EQ(java->ActiveTDIChild, s.data());
  s->MIPopupAsTextClick();
  EXPECT_EQ(java->ActiveTDIChild, e);
  EXPECT_EQ(java->TDIFormsList.size(), windows);
  e->Editor->setText(
      QString::fromUtf8(SequenceFile.mid(3))
          .replace(QStringLiteral("bezahle\r\n"), QStringLiteral("bezahle\r\nKasse --> Actor1 | quittung\r\n")));
  e->SetModified(true);
  ASSERT_TRUE(java->DoSave(e, false));
  ASSERT_TRUE(s);
  ASSERT_EQ(s->Diagram->MessageCount(), 2);
  EXPECT_EQ(s->Diagram->Message(1)->Message, QStringLiteral("quittung"));
  // The mark goes with the diagram.
  s->Close();
  QApplication::processEvents();
  EXPECT_EQ(java->myTabBar->tabText(java->GibTab(e->Number)), QStringLiteral("kasse.jsd"));
}

// The diagram's own save is no change from outside for its text: the text shows what was written
// without a question; a text with edits of its own keeps them.
TEST_F(EditorShellTest, ADiagramsOwnSaveIsNoOutsideChangeForItsText) {
  RegisterSequenceKind();
  const QString d = File(QStringLiteral("kasse.jsd"), SequenceFile);
  QPointer<TFSequenceForm> s = OpenWithText(java, d);
  ASSERT_TRUE(s);
  QPointer<TFEditForm> e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->Pathname, d);
  for (bool textEdited : {false, true}) {
    SCOPED_TRACE(textEdited ? "text edited" : "text unchanged");
    if (textEdited) {
      e->Editor->setText(e->Editor->text() + QStringLiteral("# mine\r\n"));
      e->SetModified(true);
    }
    const QString before = e->Editor->text();
    s->OpenWindow();
    s->TBActorClick();
    ASSERT_TRUE(s->Modified());
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(mrNo);
    ASSERT_TRUE(java->DoSave(s, false));
    QFile file(d);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF));
    e->OpenWindow();
    java->EditorAgeTimerTimer();
    java->EditorAgeTimerTimer();
    ASSERT_TRUE(e);
    if (!textEdited) {
      EXPECT_TRUE(dialogs.questions.isEmpty()) << qPrintable(dialogs.questions.value(0).text);
      EXPECT_EQ(e->Editor->text().remove(u'\r'), QString(written).remove(u'\r'));
      EXPECT_FALSE(e->Modified());
    } else {
      EXPECT_EQ(e->Editor->text(), before);
      EXPECT_TRUE(e->Modified());
    }
  }
}

TEST_F(EditorShellTest, ANewSequenceDiagramIsNamedBySaveAs) {
  RegisterSequenceKind();
  ScriptedDialogs dialogs;
  dialogs.AnswerSave(QString());
  java->MINewSequencediagramClick();
  QApplication::processEvents();
  EXPECT_TRUE(java->TDIFormsList.isEmpty());
  const QString d = files.filePath(QStringLiteral("neu.jsd"));
  dialogs.AnswerSave(d);
  java->TBSequence->trigger();
  auto *s = qobject_cast<TFSequenceForm *>(java->ActiveTDIChild);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Pathname, d);
  EXPECT_FALSE(s->Modified());
  EXPECT_TRUE(QFileInfo::exists(d));
  EXPECT_EQ(TabPaths(), QStringList{d});
}

TEST_F(EditorShellTest, ASequenceDiagramBesideAUMLWindowRecordsItsCalls) {
  RegisterSequenceKind();
  const QString uml = files.filePath(QStringLiteral("Shop.uml"));
  TFUMLForm *u = UMLCommands::NewDiagram(uml, QString());
  ASSERT_NE(u, nullptr);
  u->Enter();
  const QString jsd = files.filePath(QStringLiteral("Shop.jsd"));
  File(QStringLiteral("Shop.jsd"), SequenceFile);
  // an existing file is overwritten only after a yes
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrNo);
  java->UpdateMenuItems();
  ASSERT_TRUE(java->MIUMLCreateSequencediagram->isEnabled());
  java->MIUMLCreateSequencediagram->trigger();
  EXPECT_EQ(java->GibTDIFensterTyp(jsd, QStringLiteral("%Q%")), nullptr);
  dialogs.AnswerMessage(mrYes);
  java->MIUMLCreateSequencediagram->trigger();
  QPointer<TFSequenceForm> s = qobject_cast<TFSequenceForm *>(java->GibTDIFensterTyp(jsd, QStringLiteral("%Q%")));
  ASSERT_TRUE(s);
  // the new diagram is in front, and it is a document with its lifeline to save
  EXPECT_EQ(java->ActiveTDIChild, s);
  EXPECT_EQ(ShownDocument(), s);
  EXPECT_TRUE(s->Modified());
  java->UpdateMenuItems();
  ASSERT_TRUE(java->MISave->isEnabled());
  java->MISave->trigger();
  EXPECT_FALSE(s->Modified());
  QFile written(jsd);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.readAll().contains("Actor"));
  // the class diagram's own popup does the same: it reuses the window and adds one more "Actor"
  u->OpenWindow();
  u->RtfdDiagram()->Frame->MIWindowPopupCreateSequencediagram->trigger();
  EXPECT_EQ(java->ActiveTDIChild, s);
  ASSERT_EQ(s->Diagram->LifeLines().size(), 2u);
  EXPECT_EQ(s->Diagram->LifeLines()[1]->Participant, QStringLiteral("Actor"));
  EXPECT_EQ(u->RtfdDiagram()->SequenceForm.data(), static_cast<QObject *>(s.data()));
  // the class diagram's reports become messages between participants made as they are named
  u->RtfdDiagram()->ShowMethodEntered(QStringLiteral("Kasse.<init>()"), QStringLiteral("Actor"), QStringLiteral("k@1"),
                                      QString());
  u->RtfdDiagram()->ShowMethodEntered(QStringLiteral("Kasse.zahle(int)"), QStringLiteral("Actor"),
                                      QStringLiteral("k@1"), QStringLiteral("5"));
  u->RtfdDiagram()->ShowMethodExited(QStringLiteral("true, Kasse.zahle(int)"), QStringLiteral("k@1"),
                                     QStringLiteral("Actor"), QStringLiteral("true"));
  u->RtfdDiagram()->ShowObjectDeleted(QStringLiteral("Actor"), QStringLiteral("k@1"));
  ASSERT_EQ(s->Diagram->MessageCount(), 4);
  EXPECT_EQ(s->Diagram->Message(1)->Message, QStringLiteral("zahle(5)"));
  EXPECT_EQ(s->Diagram->Message(2)->ArrowStyle, sequence::TArrowStyle::casReturn);
  EXPECT_EQ(s->Diagram->LifeLines().size(), 3u);
  s->Close();
  EXPECT_EQ(u->RtfdDiagram()->SequenceForm.data(), nullptr);
}

TEST_F(EditorShellTest, TheEditorPopupMakesTheSequenceDiagramBesideItsFile) {
  RegisterSequenceKind();
  const QString pas = File(QStringLiteral("Kasse.pas"), "program Kasse;\nbegin\nend.\n");
  ASSERT_TRUE(java->Open(pas));
  auto *e = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
  ASSERT_NE(e, nullptr);
  e->MICreateSequencediagram->trigger();
  const QString jsd = files.filePath(QStringLiteral("Kasse.jsd"));
  auto *s = qobject_cast<TFSequenceForm *>(java->GibTDIFensterTyp(jsd, QStringLiteral("%Q%")));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(java->ActiveTDIChild, s); // where the user goes on
  EXPECT_EQ(ShownDocument(), s);
  // the second time the open diagram is reused without a question
  ScriptedDialogs dialogs;
  e->MICreateSequencediagram->trigger();
  EXPECT_TRUE(dialogs.questions.isEmpty());
  EXPECT_EQ(TabPaths().count(jsd), 1);
}

TEST_F(EditorShellTest, GeneratedPascalFollowsTheConfiguredTemplateFiles) {
  RegisterStructogramKind();
  TFObjectGenerator generator;
  const QString structures = File(QStringLiteral("cs.txt"), "#while\nsolange | tue\n\nende;\n");
  const QString program = File(QStringLiteral("prog.pas"), "program %NAME%;\n{$mode objfpc}\nbegin\nend.\n");
  config->WriteStringFile(QStringLiteral("Templates"), QStringLiteral("Controlstructures"), structures);
  config->WriteStringFile(QStringLiteral("Templates"), QStringLiteral("Program"), program);
  config->RegistryToModel(); // as a confirmed configuration dialog reads the settings
  java->StructogramFromText(QStringLiteral("while a do b := 1;"), files.filePath(QStringLiteral("Loop.jsg")));
  TFStructogram *s = nullptr;
  for (TFFormular *f : java->TDIFormsList)
    if (auto *st = qobject_cast<TFStructogram *>(f))
      s = st;
  ASSERT_NE(s, nullptr);
  s->MIGenerateProgramClick();
  QFile pascal(files.filePath(QStringLiteral("Loop.pas")));
  ASSERT_TRUE(pascal.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(pascal.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("solange a tue"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("ende;"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("{$mode objfpc}"))) << text.toStdString();
  // another file takes effect at the next read of the settings
  QFile::remove(files.filePath(QStringLiteral("Loop.pas")));
  File(QStringLiteral("cs.txt"), "#while\nwhile (|) do begin\n\nend;\n");
  config->RegistryToModel();
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrYes); // its editor is still open
  s->MIGenerateProgramClick();
  QFile again(files.filePath(QStringLiteral("Loop.pas")));
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_TRUE(again.readAll().contains("while (a) do begin"));
}

TEST_F(EditorShellTest, TheFolderOfTheSearchInFilesIsShownShortenedAndReadWhole) {
  const QString deep = files.path() + QStringLiteral("/") + QString(40, u'a') + QStringLiteral("/") +
                       QString(40, u'b') + QStringLiteral("/") + QString(40, u'c') + QStringLiteral("/src");
  TFGrepSearch dialog(java);
  TSearchOptions options;
  options.SearchText = QStringLiteral("x");
  options.GrepAction = 3;
  options.Directory = deep;
  dialog.Prepare(nullptr, options);
  dialog.show(); // laid out, the box refits the path to its width
  QApplication::processEvents();
  const QString shown = dialog.CBDirectory->currentText();
  EXPECT_TRUE(shown.contains(QStringLiteral("...")) && shown.endsWith(QStringLiteral("/src"))) << shown.toStdString();
  EXPECT_EQ(dialog.CBDirectory->toolTip(), deep);
  TSearchOptions confirmed;
  ASSERT_TRUE(dialog.Confirm(confirmed));
  EXPECT_EQ(confirmed.Directory, deep + u'/');
  EXPECT_EQ(dialog.CBDirectory->itemText(0), deep); // the history keeps the whole path
  EXPECT_NE(dialog.CBDirectory->currentText(), deep);
  dialog.hide();
}

// The folder of the last folder search stays when the dialog opens again with another file in
// front; the active file's folder fills only an empty folder box.
TEST_F(EditorShellTest, TheFolderOfTheSearchInFilesStaysAtTheNextOpening) {
  QDir(files.path()).mkpath(QStringLiteral("sub"));
  const QString sub = files.filePath(QStringLiteral("sub"));
  ASSERT_TRUE(java->Open(File(QStringLiteral("sub/a.pas"), "unit a;\n")));
  auto *e = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
  ASSERT_NE(e, nullptr);
  TFGrepSearch dialog(java);
  TSearchOptions options;
  options.Directory = world.path();
  dialog.Prepare(e, options);
  EXPECT_EQ(FolderPathOf(dialog.CBDirectory), world.path());
  options.Directory.clear();
  dialog.CBDirectory->clear();
  dialog.Prepare(e, options);
  EXPECT_EQ(FolderPathOf(dialog.CBDirectory), sub);
}

TEST_F(EditorShellTest, BookmarkKeysWorkAsTheirHintsSay) {
  const QString pas = File(QStringLiteral("marks.pas"), "a\nb\nc\nd\n");
  ASSERT_TRUE(java->Open(pas));
  auto *e = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
  ASSERT_NE(e, nullptr);
  TSynEditEx *ed = e->Editor;
  ed->SetCaretXY(1, 2);
  QTest::keyClick(ed, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
  int x = 0, y = 0;
  ASSERT_TRUE(ed->GetBookmark(3, x, y));
  EXPECT_EQ(y, 2);
  ed->SetCaretXY(1, 4);
  QTest::keyClick(ed, Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(ed->CaretY(), 2);
  EXPECT_FALSE(ed->text().contains(u'3'));                                 // no digit was typed
  QTest::keyClick(ed, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier); // on its line: cleared
  EXPECT_FALSE(ed->GetBookmark(3, x, y));
  // the hint names the keys in plain text
  QWidget *button = e->EditformToolbar->widgetForAction(e->TBBookmark);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(e->TBBookmark->toolTip().endsWith(QStringLiteral("<i>")));
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(button, &help);
  EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;i&gt;"))) << QToolTip::text().toStdString();
  QToolTip::hideText();
}

// A start with 60 files: the file history and the window records are written to the settings
// in memory, and the hive reaches the disk a few times at most, with every value.
TEST_F(EditorShellTest, AStartWithSixtyFilesWritesTheHiveAFewTimesWithEveryValue) {
  java->Init();
  QStringList paths;
  for (int i = 0; i < 60; ++i)
    paths << File(QStringLiteral("u%1.pas").arg(i),
                  QStringLiteral("unit u%1;\ninterface\nimplementation\nend.\n").arg(i).toUtf8());
  ShellConfig::WriteIntegerU(QStringLiteral("Options"), QStringLiteral("MaxFileHistory"), 60);
  ShellConfig::SaveSettings();
  const int before = Registry::HiveSaves();
  // the timer's save comes after the opening however long it takes on a busy machine
  java->SettingsTimer->setInterval(3600 * 1000);
  java->CommandLineFiles = paths;
  java->OpenFiles();
  QApplication::processEvents();
  ASSERT_EQ(java->TDIFormsList.size(), 60);
  // read back from memory before anything reached the disk
  EXPECT_EQ(ShellConfig::ReadStringU(QStringLiteral("History"), QStringLiteral("File1"), QString()), paths.last());
  EXPECT_EQ(ShellConfig::ReadIntegerU(QStringLiteral("History"), QStringLiteral("Files"), 0), 60);
  ASSERT_TRUE(java->SettingsTimer->isActive());
  // the timer's save a few seconds later
  java->SettingsTimer->setInterval(1);
  java->SettingsTimer->start();
  QTRY_VERIFY_WITH_TIMEOUT(!Registry::WriteBehindPending(), 5000);
  const QByteArray hive = [] {
    QFile f(Registry::HivePath(RootKey::HKEY_CURRENT_USER));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  EXPECT_TRUE(hive.contains(("str File60=" + paths.first()).toUtf8())) << hive.left(2000).toStdString();
  EXPECT_TRUE(hive.contains("dword Files=60"));
  // and once more at the end, with the window records
  java->close();
  EXPECT_FALSE(Registry::WriteBehindPending());
  EXPECT_LE(Registry::HiveSaves() - before, 3);
  QFile f(Registry::HivePath(RootKey::HKEY_CURRENT_USER));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("dword Wins=60"));
}

// A start with several Pascal files: each has its tab in the order named, the last is in front
// with its outline in the structure window and the window draws again; a file behind answers
// for its classes, and brought forward it shows its outline.
TEST_F(EditorShellTest, AStartWithSeveralPascalFilesShowsEachFileAndTheOutlineOfTheOneInFront) {
  const QStringList paths = StartWithUnits(QStringLiteral("k"), 6);
  EXPECT_EQ(TabPaths(), paths);
  ASSERT_NE(java->ActiveTDIChild, nullptr);
  EXPECT_EQ(java->ActiveTDIChild->Pathname, paths.last());
  EXPECT_EQ(ShownDocument(), java->ActiveTDIChild);
  EXPECT_TRUE(java->updatesEnabled());
  ASSERT_NE(FFileStructure, nullptr);
  QTreeWidget *tree = FFileStructure->TVFileStructure;
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("TK5"));

  auto *first = qobject_cast<TFEditForm *>(java->GibTDIFenster(paths.first()));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->SourceContainsClass(QStringLiteral("TK0")));
  auto *third = qobject_cast<TFEditForm *>(java->GibTDIFenster(paths[2]));
  ASSERT_NE(third, nullptr);
  third->OpenWindow();
  QApplication::processEvents();
  EXPECT_EQ(ShownDocument(), third);
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("TK2"));
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0).left(1), QStringLiteral("F"));
}

// The files of a start that are behind the one in front keep their text until they come to the
// front. Every reader of such a file before then sees all of it, the window in front stays in
// front while it is read, and brought forward each shows its own text.
TEST_F(EditorShellTest, AFileBehindAtTheStartIsWholeForEveryReaderBeforeItIsShown) {
  const QStringList paths = StartWithUnits(QStringLiteral("b"), 6);
  TFFormular *front = java->ActiveTDIChild;
  ASSERT_NE(front, nullptr);
  ASSERT_EQ(front->Pathname, paths.last());
  ASSERT_EQ(ShownDocument(), front);
  const auto mark = [](int i) { return QStringLiteral("// mark %1").arg(i); };
  const auto editor = [this, &paths](int i) { return qobject_cast<TFEditForm *>(java->GibTDIFenster(paths[i])); };

  ScriptedDialogs dialogs;
  struct Reader {
    const char *what;
    std::function<void(TFEditForm *, int)> read;
  };
  const Reader readers[] = {
      {"its text, as a comparison or a search reads it",
       [&](TFEditForm *e, int i) { EXPECT_TRUE(e->GetText().contains(mark(i))); }},
      {"its lines, as the class editor writes into them",
       [&](TFEditForm *e, int i) { EXPECT_EQ(e->getLineNumberWith(mark(i)), 4); }},
      {"its model, as the UML window asks for a class",
       [&](TFEditForm *e, int i) { EXPECT_TRUE(e->SourceContainsClass(QStringLiteral("TB%1").arg(i))); }},
      {"its file changed on disk, read again after the question",
       [&](TFEditForm *e, int i) {
         const QDateTime before = QFileInfo(paths[i]).lastModified();
         QFile f(paths[i]);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         f.write("unit changed;\nend.\n");
         ASSERT_TRUE(f.flush());
         ASSERT_TRUE(f.setFileTime(before.addSecs(10), QFileDevice::FileModificationTime));
         f.close();
         // Read first: the text as it was read at the start, and the change still to be told.
         EXPECT_TRUE(e->GetText().contains(mark(i)));
         dialogs.AnswerMessage(mrYes);
         e->CheckAge();
         EXPECT_EQ(dialogs.questions.size(), 1);
         EXPECT_TRUE(e->GetText().startsWith(QStringLiteral("unit changed;")));
         dialogs.questions.clear();
       }},
      {"closed, without a question",
       [&](TFEditForm *e, int) {
         EXPECT_TRUE(e->Close());
         QApplication::processEvents();
         EXPECT_TRUE(dialogs.questions.isEmpty());
       }},
  };
  for (int i = 0; i < int(std::size(readers)); ++i) {
    SCOPED_TRACE(readers[i].what);
    TFEditForm *e = editor(i);
    ASSERT_NE(e, nullptr);
    readers[i].read(e, i);
    QApplication::processEvents();
    EXPECT_EQ(ShownDocument(), front);
    EXPECT_EQ(java->ActiveTDIChild, front);
    EXPECT_EQ(java->getSelectedTabForm(), front);
  }
  QStringList left = paths;
  left.removeAt(4);
  EXPECT_EQ(TabPaths(), left);
  // Brought forward, each shows its own text, the one changed on disk its new one.
  for (int i : {0, 1, 2, 3}) {
    SCOPED_TRACE(i);
    TFEditForm *e = editor(i);
    ASSERT_NE(e, nullptr);
    e->OpenWindow();
    QApplication::processEvents();
    EXPECT_EQ(ShownDocument(), e);
    EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - ") + paths[i]);
    EXPECT_EQ(e->Editor->Text().contains(mark(i)), i != 3);
    EXPECT_FALSE(e->Modified());
  }
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
}

// A line over 500 characters switches word wrap on, unless the file is larger than the
// control wraps at a bearable cost: then it opens unwrapped and the status bar says why.
TEST_F(EditorShellTest, LongLinesWrapUnlessTheFileIsTooLargeToWrap) {
  new TFMessages(java);
  const QByteArray longLine = "x := '" + QByteArray(600, 'a') + "';\n";
  java->Open(File(QStringLiteral("small.pas"), "unit small;\n" + longLine + "end.\n"));
  QApplication::processEvents();
  TFEditForm *form = java->EditorForm;
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Editor->WordWrap());
  EXPECT_TRUE(form->TBWordWrap->isChecked());
  EXPECT_NE(FMessages->StatusBar->text().trimmed(), form->LNGTooBigToWrap);

  QByteArray big = "unit big;\n" + longLine;
  while (big.size() <= TFEditForm::MaxWrapSize)
    big += "  // a comment line that makes the file large\n";
  big += "end.\n";
  java->Open(File(QStringLiteral("big.pas"), big));
  QApplication::processEvents();
  form = java->EditorForm;
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Pathname, files.filePath(QStringLiteral("big.pas")));
  EXPECT_FALSE(form->Editor->WordWrap());
  EXPECT_FALSE(form->TBWordWrap->isChecked());
  EXPECT_NE(form->Editor->lexer(), nullptr);
  EXPECT_TRUE(form->Editor->Utf8Text() == QByteArrayView(big));
  EXPECT_EQ(FMessages->StatusBar->text().trimmed(), form->LNGTooBigToWrap);
  // The user may still switch it on.
  form->SBWordWrapClick();
  EXPECT_TRUE(form->Editor->WordWrap());
}

// The highlighter is set before the text: a large file is styled where it is shown, not all at
// once. A file with a line longer than the control lays out quickly opens as plain text, whole,
// without word wrap, and the status bar says why.
TEST_F(EditorShellTest, ALargeFileIsStyledWhereShownAndVeryLongLinesOpenPlain) {
  new TFMessages(java);
  QByteArray big = "unit big;\ninterface\nimplementation\n";
  for (int i = 0; i < 40000; ++i)
    big += "procedure P" + QByteArray::number(i) + "; begin { comment } x := 'text'; end;\n";
  big += "end.\n";
  java->Open(File(QStringLiteral("big.pas"), big));
  QApplication::processEvents();
  TFEditForm *form = java->EditorForm;
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->Editor->lexer(), nullptr);
  const long length = form->Editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  EXPECT_EQ(length, big.size());
  EXPECT_LT(form->Editor->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED), length / 10);

  const QByteArray line = "x := 1; " + QByteArray(TFEditForm::LongLine, 'a') + "\n";
  java->Open(File(QStringLiteral("long.pas"), "unit long;\n" + line + "end.\n"));
  QApplication::processEvents();
  form = java->EditorForm;
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Pathname, files.filePath(QStringLiteral("long.pas")));
  EXPECT_EQ(form->Editor->lexer(), nullptr);
  EXPECT_EQ(form->Editor->wrapMode(), QsciScintilla::WrapNone);
  EXPECT_EQ(form->Editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH), long(11 + line.size() + 5));
  EXPECT_EQ(FMessages->StatusBar->text().trimmed(), form->LNGLongLines);

  // Longer still: refused with the reason, and no window stays behind.
  const int windows = int(java->TDIFormsList.size());
  const QString tooLong = File(QStringLiteral("toolong.pas"), "x" + QByteArray(TFEditForm::MaxLine, 'a') + "\n");
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  EXPECT_FALSE(java->Open(tooLong));
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].type, TMsgDlgType::mtError);
  EXPECT_TRUE(dialogs.questions[0].text.contains(tooLong)) << dialogs.questions[0].text.toStdString();
  EXPECT_TRUE(dialogs.questions[0].text.contains(QString::number(TFEditForm::MaxLine)));
  EXPECT_EQ(int(java->TDIFormsList.size()), windows);
}
