// The main window's start with real source editors: the files named on the command line, the deferred start, the
// document in front and the window manager, big files and many files.
#include "EditorShellSupport.h"
#include "common/OddNamedFile.h"

#include "platform/FileNames.h"
#include "platform/Registry.h"
#include "platform/ScriptedDialogs.h"
#include "shell/ShellConfig.h"
#include "shell/TFFileStructure.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <future>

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
  // The read waits until the start has been looked at, however fast the machine reads.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  TTextDocument::BeforeBackgroundRead = [released] { released.wait(); };
  java->OpenFiles();
  TTextDocument::BeforeBackgroundRead = nullptr;
  EXPECT_EQ(TabPaths(), (QStringList{big, small}));
  auto *e = qobject_cast<TFEditForm *>(java->GibTDIFenster(big));
  if (!e)
    release.set_value();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->Document->Loading());
  EXPECT_EQ(e->StatusText(1), u' ' + TFEditForm::LNGLoading + u' ');
  release.set_value();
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
  EXPECT_EQ(java->Menus.MIReopen->actions().first()->text(), QStringLiteral("&1 ") + d);
  EXPECT_EQ(java->Menus.MIReopen->actions().size(), 4);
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
  QObject::connect(java->Menus.MIMessages, &QAction::triggered, [&] { ++messages; });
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
  SettleParses();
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
