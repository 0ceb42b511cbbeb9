// The main window with real source editors and a configuration in a throw-away world: the
// deferred start, drops, new files with default names, menu enabling by editor, shutdown.
#include "ShellTestSupport.h"

#include "config/TFKonfiguration.h"
#include "editor/TFEditForm.h"
#include "platform/ScriptedDialogs.h"
#include "shell/ShellConfig.h"
#include "shell/TTabBar.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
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
  QStringList TabPaths() {
    QStringList out;
    for (int i = 0; i < java->myTabBar->count(); ++i)
      out << java->myTabBar->Data(i)->path;
    return out;
  }
  QTemporaryDir world, files;
  TFKonfiguration *config = nullptr;
  QList<QPair<const char *, QByteArray>> saved_;
};

} // namespace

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
  // each file kind has its highlighter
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

#ifdef VEL_HAS_UML
TEST_F(EditorShellTest, ClassInUMLWindowMakesASavedDiagramOfTheFilesClasses) {
  const QString pas = File(QStringLiteral("Shapes.pas"),
                           "unit Shapes;\ninterface\ntype\n  TShape = class\n  end;\n"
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
  const QString pas = File(QStringLiteral("Tiere.pas"),
                           "unit Tiere;\ninterface\ntype\n"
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
#endif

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

TEST_F(EditorShellTest, NewFilesGetTheFirstFreeDefaultName) {
  java->MINewClick(1);
  java->MINewClick(1);
  java->MINewClick(2);
  EXPECT_EQ(TabPaths(), (QStringList{files.filePath(QStringLiteral("Datei1.pas")),
                                     files.filePath(QStringLiteral("Datei2.pas")),
                                     files.filePath(QStringLiteral("Datei1.txt"))}));
  EXPECT_TRUE(java->TDIFormsList[0]->DefaultFilename());
  java->TDIFormsList[0]->Close();
  EXPECT_EQ(java->getFilename(QStringLiteral(".pas")), files.filePath(QStringLiteral("Datei1.pas")));
}

TEST_F(EditorShellTest, MenuEnablingFollowsTheActiveEditor) {
  const QString p = File(QStringLiteral("u.pas"));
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
