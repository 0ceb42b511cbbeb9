// The main window's menus, tool buttons and keys with real source editors, and the configuration opened from them.
#include "EditorShellSupport.h"

#include "config/store/SystemTexts.h"
#include "platform/IniFile.h"
#include "shell/ShellConfig.h"
#include "sequence/SequenceConfig.h"
#include "structogram/StructogramConfig.h"
#include "uml/TFUMLForm.h"
#include "uml/UMLConfig.h"
#include "uml/UMLCommandIds.h"
#include "editor/EditorCommands.h"

#include <QAction>
#include <QToolTip>
#include <QHelpEvent>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <utility>

// The tests drive a live main window with real files: they open sources, trigger actions or send
// synthesized keys and clicks, then read back enabled states, editor text, window lists and the
// files on disk. The window, the configuration and the helper that writes sample files come from
// the shared fixture. Menu states depend on which document or tool window is active, so several
// tests call UpdateMenuItems after changing that and before reading a state. Key tests also depend
// on the focus, and the tests on the configuration's pages, report and key templates install its
// hooks first.
TEST_F(EditorShellTest, TheShippedEnglishFileKeepsTheMenuShortcuts) {
  // The program starts as it does for a user: the key names first, then the main window.
  const QString english = QStringLiteral(VEL_FIXTURES "/../../languages/english.ini");
  config->WriteStringU(QStringLiteral("Options"), QStringLiteral("Language"), english);
  SystemTexts::LoadFromLanguageFile(english);
  // The loaded texts outlive the test, so a destructor puts the built-in ones back. It also runs
  // when a failed ASSERT leaves the test early.
  struct Reset {
    ~Reset() { SystemTexts::ResetToBuiltIn(); }
  } reset;
  // The fixture's window was built before the English texts were loaded, so it is replaced. The
  // new one goes into the same member, which the rest of the test works through.
  delete java;
  java = new TFJava();
  java->resize(1000, 700);
  java->show();
  java->Init();
  // Each row holds an action, its caption with the ampersand of the mnemonic, and the key it must
  // have. A wrong mnemonic therefore fails as well as a wrong word.
  const struct {
    QAction *action;
    const char *caption;
    QKeyCombination key;
  } items[] = {{java->Menus.MINewPascal, "&Pascal", Qt::CTRL | Qt::Key_N},
               {java->Menus.MISave, "&Save", Qt::CTRL | Qt::Key_S},
               {java->Menus.MIExit, "E&xit", Qt::CTRL | Qt::Key_Q},
               {java->Menus.MIRedo, "&Redo", Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
               {java->Menus.ItemOf(EditorCommand::CopyRTF), "&RTF", Qt::CTRL | Qt::ALT | Qt::Key_C},
               {java->Menus.MIMessages, "Messages &on/off", Qt::CTRL | Qt::Key_M},
               {java->Menus.MIFileStructure, "S&tructure on/off", Qt::CTRL | Qt::Key_D},
               {java->Menus.MISearchAgain, "Find &again", QKeyCombination(Qt::Key_F3)}};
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
  // A counter instead of a flag shows that one key press triggers the action exactly once. The
  // unchanged text then shows that the editor did not act on the same key.
  int structure = 0;
  QObject::connect(java->Menus.MIFileStructure, &QAction::triggered, [&] { ++structure; });
  QTest::keyClick(form->Editor, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(structure, 1);
  EXPECT_EQ(form->Editor->text(), QStringLiteral("unit a;\n"));
}

// The expected hints are read from the language file itself through a second reader, so the test
// holds no copy of them. A toolbar gives the section, and an action's object name gives the key
// within it.
TEST_F(EditorShellTest, TheShippedEnglishFileGivesEveryToolButtonItsHint) {
  const QString english = QStringLiteral(VEL_FIXTURES "/../../languages/english.ini");
  config->WriteStringU(QStringLiteral("Options"), QStringLiteral("Language"), english);
  IniFile ini(english);
  // This window already exists, so the stored language has to be applied to it. The editor and the
  // UML window are created afterwards.
  java->SetLanguage();
  java->Open(File(QStringLiteral("a.pas"), "unit a;\n"));
  QList<QPair<QString, QToolBar *>> bars = {
      {QStringLiteral("Korvane"), java->Menus.MainToolBar},
      {QStringLiteral("Editor"), qobject_cast<TFEditForm *>(java->EditorForm)->EditformToolbar}};
  // The new UML window becomes the active child, and its toolbar is taken from there. The editor's
  // toolbar had to be collected before this, while the editor was in front.
  DocumentKinds().RunCommand(UMLCommand::NewUML);
  auto *uml = qobject_cast<TFUMLForm *>(java->ActiveTDIChild);
  ASSERT_NE(uml, nullptr);
  bars.append({QStringLiteral("UML-Window"), uml->TBUML});
  for (const auto &[section, bar] : bars)
    for (QAction *a : bar->actions()) {
      // Separators carry no hint and hidden buttons show none, so neither is looked up.
      if (!a->isVisible() || a->isSeparator())
        continue;
      const QString hint = ini.ReadString(section, a->objectName(), QString());
      // An empty hint is a prefix of any tool tip, so the check below would pass for a missing
      // entry. This one makes it fail.
      EXPECT_FALSE(hint.isEmpty()) << section.toStdString() << " " << a->objectName().toStdString();
      // the editor appends the shortcut of some buttons
      EXPECT_TRUE(a->toolTip().startsWith(hint)) << a->toolTip().toStdString();
    }
}

// The first half reads the states with an editor in front, the second closes that editor and sends
// Ctrl+F and Ctrl+R to the main window itself. Both keys must find their items disabled, open no
// modal dialog and leave the window list empty.
TEST_F(EditorShellTest, EveryCommandIsEnabledForTheEditorAndADisabledShortcutOpensNothing) {
  const QString a = File(QStringLiteral("a.pas"), "unit a;\n");
  java->Open(a);
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  e->Editor->setSelection(0, 0, 0, 4);
  java->UpdateMenuItems();
  // ItemOf and ButtonOf look up the menu item and the tool button of one command id, and the two
  // must agree.
  EXPECT_TRUE(java->Menus.ItemOf(UMLCommand::NewClass)->isEnabled());
  EXPECT_TRUE(java->Menus.ButtonOf(UMLCommand::NewClass)->isEnabled());
  // every command is built now and stays enabled for the editor
  for (QAction *item :
       {java->Menus.MISearch, java->Menus.MISearchAgain, java->Menus.MIReplace, java->Menus.MISearchInFiles,
        java->Menus.MIGotoLine, java->Menus.MISave, java->Menus.ItemOf(EditorCommand::Indent), java->Menus.MIUpdate,
        java->Menus.MIExplorer, e->TBExplorer, e->TBClose, e->MICopyPath, java->Menus.MINewStructogram,
        java->Menus.TBStructogram, e->MICreateStructogram, java->Menus.MINewSequencediagram, java->Menus.TBSequence,
        java->Menus.MIConfiguration, e->MIConfiguration})
    EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
  EXPECT_TRUE(java->Menus.MICompare->isEnabled());
  // a disabled item's shortcut opens nothing either: no dialog or empty window comes up
  ASSERT_TRUE(e->Close());
  // An object released with deleteLater exists until its DeferredDelete event is handled. Those
  // events are delivered now, so that the states are computed without the closed editor.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  java->UpdateMenuItems();
  for (const Qt::Key key : {Qt::Key_F, Qt::Key_R}) { // Search, Replace: no editor
    ASSERT_FALSE((key == Qt::Key_F ? java->Menus.MISearch : java->Menus.MIReplace)->isEnabled());
    QTest::keyClick(java, key, Qt::ControlModifier);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << key;
    EXPECT_TRUE(java->TDIFormsList.isEmpty()) << key;
  }
}

TEST_F(EditorShellTest, AClickIntoTheEditorLeavesTheActiveToolWindow) {
  const QString a = File(QStringLiteral("a.pas")), b = File(QStringLiteral("b.pas"));
  java->Open(a);
  java->Open(b);
  // After the second Open the form at index 0 is no longer the active one, so in the tiled round
  // the click also has to change the active document.
  TFEditForm *first = qobject_cast<TFEditForm *>(java->TDIFormsList[0]);
  // maximized: into the active editor; tiled: into the other one
  for (auto [tiled, target] : {std::pair(false, java->EditorForm), std::pair(true, first)}) {
    if (tiled)
      java->MITileVerticalClick();
    // a click into the messages window made it the active tool
    java->setActiveTool(7);
    java->UpdateMenuItems();
    // Save must be off at this point, otherwise finding it on after the click would prove nothing.
    ASSERT_FALSE(java->Menus.MISave->isEnabled());
    // Tiling and the change of tool can leave layout events waiting. They are handled first, so
    // that the click hits the editor where it finally stands.
    QApplication::processEvents();
    QTest::mouseClick(target->Editor->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(java->GetActiveFormTag(), 1) << tiled;
    EXPECT_EQ(java->ActiveTDIChild, target) << tiled;
    EXPECT_EQ(java->getSelectedTabForm(), target) << tiled;
    EXPECT_TRUE(java->Menus.MISave->isEnabled()) << tiled;
  }
}

// The main window's items on the lines of the source editor in front do what the editor's own
// tool buttons do; while a tool window has the keyboard they are off and change nothing.
TEST_F(EditorShellTest, TheEditMenusLineItemsWorkOnTheEditorInFront) {
  const QString text = QStringLiteral("program p;\nbegin\n    writeln(1);\n    writeln(2);\nend.\n");
  java->Open(File(QStringLiteral("p.pas"), text.toUtf8()));
  auto *e = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
  ASSERT_NE(e, nullptr);
  // Lines and columns count from 0 here. The selection runs from the start of the first writeln
  // line to column 5 of the second, so it covers the second line only in part.
  const auto selectBody = [e] { e->Editor->setSelection(2, 0, 3, 5); };
  // The button is a pointer to member, resolved against the open editor in the loop, while the
  // menu item is looked up by its object name.
  const struct {
    const char *name;
    const char *item; // its object name
    QAction *TFEditForm::*button;
  } cases[] = {{"Indent", "MIIndent", &TFEditForm::TBIndent},
               {"Unindent", "MIUnindent", &TFEditForm::TBUnindent},
               {"CommentOnOff", "MICommentOnOff", &TFEditForm::TBComment}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    e->Editor->SetText(text);
    // The text is read back instead of using the literal, so both sides of the later comparisons
    // have passed through the editor.
    const QString original = e->Editor->Text();
    selectBody();
    (e->*c.button)->trigger();
    const QString byButton = e->Editor->Text();
    // Without this check, a button and a menu item that both do nothing would count as equal.
    ASSERT_NE(byButton, original);
    e->Editor->SetText(text);
    selectBody();
    java->UpdateMenuItems();
    ASSERT_TRUE((java->findChild<QAction *>(QLatin1String(c.item)))->isEnabled());
    (java->findChild<QAction *>(QLatin1String(c.item)))->trigger();
    EXPECT_EQ(e->Editor->Text(), byButton);

    e->Editor->SetText(text);
    selectBody();
    java->setActiveTool(16); // the structure window
    java->UpdateMenuItems();
    // A disabled QAction ignores trigger(), so the call below must leave the text as SetText put
    // it.
    EXPECT_FALSE((java->findChild<QAction *>(QLatin1String(c.item)))->isEnabled());
    (java->findChild<QAction *>(QLatin1String(c.item)))->trigger();
    EXPECT_EQ(e->Editor->Text(), original);
    // The editor becomes the active form again, because the next round expects the menu item to be
    // enabled.
    e->Enter();
  }
}

// The files differ in encoding as well as in kind: a lone E4 before a space is not valid UTF-8,
// while C3 A9 is the two-byte form of é. UpdateMenuItems is not called here, so opening a file
// must itself bring the states up to date.
TEST_F(EditorShellTest, MenuEnablingFollowsTheActiveEditor) {
  const QString p = File(QStringLiteral("u.pas"), "{ \xe4 }\n"); // a Windows-1252 byte: ANSI
  const QString t = File(QStringLiteral("u8.txt"), "caf\xc3\xa9\n");
  java->Open(p);
  EXPECT_TRUE(java->Menus.MIExport->isEnabled());
  EXPECT_TRUE(java->Menus.ItemOf(UMLCommand::ClassEditor)->isEnabled());
  EXPECT_TRUE(java->Menus.ItemOf(EditorCommand::Indent)->isEnabled());
  EXPECT_TRUE(java->Menus.ItemOf(UMLCommand::DiagramFromOpenFiles)->isEnabled());
  EXPECT_FALSE(java->Menus.MIUnicode->isVisible()); // ANSI
  java->Open(t);
  EXPECT_FALSE(java->Menus.MIExport->isEnabled());
  EXPECT_FALSE(java->Menus.ItemOf(UMLCommand::ClassEditor)->isEnabled());
  EXPECT_TRUE(java->Menus.MIUnicode->isVisible()); // UTF-8
  EXPECT_TRUE(java->Menus.MIUnicode->isEnabled());
  EXPECT_TRUE(java->Menus.ItemOf(UMLCommand::DiagramFromOpenFiles)->isEnabled()); // some editor holds Pascal
}

TEST_F(EditorShellTest, AltWithAMnemonicOpensTheMenuInsteadOfTypingInTheEditor) {
  const QString a = File(QStringLiteral("a.pas"), "unit a;\n");
  java->show();
  java->Open(a);
  auto *form = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(form, nullptr);
  form->Editor->setFocus();
  // The menu is found by its object name, so the lookup does not depend on the caption. The key
  // does: Alt+D works only while D is this menu's mnemonic.
  QMenu *file = java->findChild<QMenu *>(QStringLiteral("MIFile"));
  ASSERT_NE(file, nullptr);
  bool opened = false;
  QObject::connect(file, &QMenu::aboutToShow, [&] { opened = true; });
  QTest::keyClick(form->Editor, Qt::Key_D, Qt::AltModifier);
  (void)QTest::qWaitFor([&] { return opened; }, 1000);
  // The popup is closed before the checks, so it cannot stay open and take the input of later
  // tests. The flag was set by aboutToShow and keeps its value.
  file->hide();
  EXPECT_TRUE(opened);
  EXPECT_EQ(form->Editor->text(), QStringLiteral("unit a;\n"));
}

TEST_F(EditorShellTest, TheConfigurationOpensOnTheOpenersPageAsTheConfigurationTool) {
  ShellConfig::InstallHooks();
  java->Open(File(QStringLiteral("a.pas"), "unit a;\n"));
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  auto *pages = config->findChild<QStackedWidget *>(QStringLiteral("PageList"));
  ASSERT_NE(pages, nullptr);
  // The opener blocks while the dialog runs, so the timer is queued first and fires inside the
  // dialog's event loop. There it notes the page and the active tool and cancels the dialog, which
  // lets open() return. If it never fires, page stays -1 and tool 0, and the checks fail.
  auto opened = [&](const std::function<void()> &open) {
    int page = -1, tool = 0;
    QTimer::singleShot(0, config, [&] {
      page = pages->currentIndex();
      tool = java->ActiveTool();
      config->BCancelClick();
    });
    open();
    EXPECT_EQ(tool, 15);
    // Once the dialog is closed it must no longer count as the active tool, and -1 is the value
    // without one.
    EXPECT_EQ(java->ActiveTool(), -1);
    return page;
  };
  // Page 6 is set before both openers to tell them apart: the editor's item must move the dialog
  // to page 1, while the main menu's must leave it at 6.
  config->ShowPage(6);
  EXPECT_EQ(opened([&] { e->MIConfiguration->trigger(); }), 1); // the editor's options
  config->ShowPage(6);
  EXPECT_EQ(opened([&] { java->Menus.MIConfiguration->trigger(); }), 6); // the page last shown
  // the diagram windows open it on their own pages
  EXPECT_EQ(opened([] { StructogramConfig::ShowConfiguration(); }), 4);
  EXPECT_EQ(opened([] { SequenceConfig::ShowConfiguration(); }), 5);
  EXPECT_EQ(opened([] { UMLConfig::ShowConfiguration(); }), 10);
}

TEST_F(EditorShellTest, TheReportOpensInAnEditorAndASecondOneReplacesIt) {
  ShellConfig::InstallHooks();
  // The file name is appended directly, so TempDir has to end with a separator.
  const QString report = config->TempDir + QStringLiteral("Configuration.ini");
  // The second run meets the editor of the first report, still open. The tab count after the loop
  // shows that this window was replaced and none was added.
  for (int run = 0; run < 2; ++run) {
    config->BDumpClick();
    auto *e = qobject_cast<TFEditForm *>(java->GibTDIFenster(report));
    ASSERT_NE(e, nullptr) << run;
    EXPECT_TRUE(e->Editor->text().startsWith(QStringLiteral("Installation"))) << run;
    // The report has to reach the disk as well as the editor, so the file's own bytes are read
    // too.
    QFile saved(report);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().startsWith("Installation")) << run;
  }
  EXPECT_EQ(TabPaths().count(report), 1);
}

TEST_F(EditorShellTest, AKeyboardTemplateOfTheConfigurationIsTypedIntoTheEditor) {
  ShellConfig::InstallHooks();
  // In this format a "shortcut:" line names the key, the lines after it are the text to type, and
  // "shortcut:end" closes the entry.
  const QString keys =
      File(QStringLiteral("KVKeyboard.txt"), "shortcut:Ctrl+Shift+B\nbegin\n  |\nend;\nshortcut:end\n");
  // KeyboardShortcuts works from the file named here, so the name is set first. Both steps come
  // before Open, so the editor is created when the template is already known.
  config->KeyboardFile = keys;
  config->KeyboardShortcuts();
  java->Open(File(QStringLiteral("a.pas"), "x\n"));
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  e->Editor->setCursorPosition(1, 0);
  QTest::keyClick(e->Editor, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
  // Line ends are made uniform, so the check does not depend on those the editor inserts.
  const QString text = e->Editor->text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  EXPECT_EQ(text, QStringLiteral("x\nbegin\n  \nend;")); // the caret took the place of "|"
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
  // The event is sent straight to the button, so no hovering is needed. The hint ends in "<i>",
  // which rich text would swallow as a tag, so the text really shown must hold it in escaped form.
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(button, &help);
  EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;i&gt;"))) << QToolTip::text().toStdString();
  // The tool tip belongs to the whole application and would otherwise stay visible after this
  // test.
  QToolTip::hideText();
}
