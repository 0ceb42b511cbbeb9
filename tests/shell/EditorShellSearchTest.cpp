// Searching and replacing in the main window's source editors and in files, and the search results.
#include "EditorShellSupport.h"
#include "common/WhenModal.h"

#include "platform/ScriptedDialogs.h"
#include "shell/TFMessages.h"
#include "editor/TFGotoLine.h"
#include "editor/TFGrepResults.h"
#include "editor/TFGrepSearch.h"
#include "editor/TFSearch.h"
#include "editor/TSynEditSearch.h"
#include "editor/core/TSearchOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

// Three searches for "x" run over two lines: the first goes through the search call itself, the
// next two through the menu item. Each hit is told by where the caret ends, and the third search
// must fail with exactly one message.
TEST_F(EditorShellTest, RepeatedSearchWalksTheEditorAndEndsWithTheNotFoundNotice) {
  java->Open(File(QStringLiteral("a.pas"), "x y\nyx\n"));
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  java->UpdateMenuItems();
  EXPECT_TRUE(java->Menus.MISearchAgain->isEnabled());
  // A reference into the options the search itself reads, so a later change to o steers the next
  // search. Assigning a fresh TSearchOptions clears whatever an earlier search left there.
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
  java->Menus.MISearchAgain->trigger();
  e->Editor->getCursorPosition(&line, &index);
  EXPECT_EQ(QPoint(index, line), QPoint(2, 1));
  java->Menus.MISearchAgain->trigger();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].text, QStringLiteral("Suchtext \"x\" nicht gefunden."));
  EXPECT_FALSE(e->Editor->hasSelectedText());
}

// Runs the search through its real dialog with two files open, then checks the result tree, the
// status text, when the search text gets into the configuration, and that a hit leads back to its
// place in the file.
TEST_F(EditorShellTest, SearchInOpenFilesFillsTheSearchTabAndADoubleClickOpensTheHit) {
  // Made before the search because the results and the status text are read through FMessages
  // below.
  new TFMessages(java);
  const QString a = File(QStringLiteral("a.pas"), "unit a;\n// Needle\n  needle := 1;\n");
  const QString b = File(QStringLiteral("b.pas"), "unit b;\n");
  java->Open(b);
  java->Open(a);
  EditorSearch::Options() = TSearchOptions();
  // Set up before the click, as the dialog is modal: the handler fills it in and confirms it while
  // MISearchInFilesClick is still waiting.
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
  // The search alone leaves the configuration untouched; the text is there only after
  // SaveToolWindows.
  EXPECT_EQ(config->ReadStringU(QStringLiteral("SearchReplace"), QStringLiteral("SearchText"), QString()), QString());
  java->Docking.SaveToolWindows();
  EXPECT_EQ(config->ReadStringU(QStringLiteral("SearchReplace"), QStringLiteral("SearchText"), QString()),
            QStringLiteral("needle"));

  // Puts the other file in front, so that opening the hit has to switch back to the first one.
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
  // Runs a function each time the watched window is shown. The filter returns false, so the window
  // still gets the event itself.
  struct Watch : QObject {
    std::function<void()> shown;
    bool eventFilter(QObject *, QEvent *ev) override {
      if (ev->type() == QEvent::Show)
        QTimer::singleShot(0, this, shown); // once the window is up and has the focus
      return false;
    }
  } watch;
  // All start as false, so the test also fails when the abort window never appears and the
  // function below never runs.
  bool modal = false, focused = false, aborted = false;
  watch.shown = [&] {
    TFSearchAbort *abort = java->FSearchAbort;
    modal = QApplication::activeModalWidget() == abort;
    // Goes to the main window while the abort window is up. Had it reached the editor, the
    // comparison with the text in before would show a split line.
    QTest::keyClick(java->windowHandle(), Qt::Key_Return); // meant for the editor
    focused = QTest::qWaitForWindowActive(abort) && abort->isAncestorOf(QApplication::focusWidget());
    QTest::keyClick(abort->windowHandle(), Qt::Key_Return);
    aborted = java->FGrepResults->Aborting;
  };
  // Possible only now: the abort window exists since the cancelled first dialog.
  java->FSearchAbort->installEventFilter(&watch);
  // Calls asked just before the scripted answer is given, the moment at which a real box would
  // come up, and so catches whether the abort window is still visible then.
  struct Dialogs : ScriptedDialogs {
    std::function<void()> asked;
    int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn def,
                   QObject *parent) override {
      asked();
      return ScriptedDialogs::MessageDlg(text, type, buttons, def, parent);
    }
  } dialogs;
  // Starts as true, so the check also fails if no box is ever asked for.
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
  // The second pass works on the text the first one left, "x := x + x;" and "b := 1;", so "b" is
  // found once. The pair covers both the plural and the singular of the message.
  for (const auto &[search, status] : {std::pair{"a", "3 Stellen ersetzt"}, std::pair{"b", "1 Stelle ersetzt"}}) {
    TSearchOptions &o = EditorSearch::Options();
    o = TSearchOptions();
    o.SearchText = QString::fromLatin1(search);
    o.ReplaceText = QStringLiteral("x");
    // Empties the status line, so the text read after the run comes from that run.
    FMessages->StatusMessage(QString(), 0);
    // Answers the first question with the button for all, after which the remaining places are
    // replaced without another one.
    WhenModal([](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("BReplaceAll"))->click(); });
    java->DoSearchReplaceText(e->Editor, true);
    EXPECT_EQ(FMessages->StatusBar->text().trimmed(), QString::fromLatin1(status));
  }
  EXPECT_EQ(e->Editor->Text(), QStringLiteral("x := x + x;\nx := 1;\n"));
}

// A hit opened from the search results stands in the middle of the view, in a file that opens
// for it as in one open already.
TEST_F(EditorShellTest, AHitOpenedFromTheResultsStandsInTheMiddleOfTheView) {
  QByteArray text;
  for (int i = 1; i <= 400; ++i)
    text += "line " + QByteArray::number(i) + "\n";
  const QString a = File(QStringLiteral("a.txt"), text), b = File(QStringLiteral("b.txt"), text);
  java->Open(a);
  // The first file is open already, the second opens for its hit, and the third step returns to
  // the first file with a line close to its top.
  for (const auto &[path, line] : {std::pair{a, 300}, std::pair{b, 250}, std::pair{a, 20}}) {
    java->ChangeWindowWithPositioning(path, 3, line, false);
    QApplication::processEvents();
    auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->Pathname, path);
    // Counted from 0, while CaretY and line count from 1; hence line - 1 in the comparisons below.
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
    // Return is handed straight to the box's key handler, which has to accept the number and close
    // the dialog for the menu call to return.
    d->CBLinenumberKeyPress(Qt::Key_Return);
  });
  java->Menus.MIGotoLine->trigger();
  EXPECT_EQ(e->Editor->CaretY(), 3);
}

// Replaces through the search in files dialog, limited to the current file: the change stays in
// the editor, marked as modified, and the file on disk keeps its old text.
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
  // Both spellings are replaced, and "Needle" becomes "pin" exactly as typed, with no capital
  // carried over.
  EXPECT_EQ(e->Editor->Text(), QStringLiteral("unit a;\n// pin\n  pin := 1;\n"));
  EXPECT_TRUE(e->Modified());
  EXPECT_EQ(e->Editor->CaretY(), 3) << "the caret stays";
  QFile f(a);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("unit a;\n// Needle\n  needle := 1;\n"));
  const QAbstractItemModel *results = FMessages->TVSearch->model();
  ASSERT_EQ(results->rowCount(), 1);
  // The row shows the line number and the line as it reads after the replacement.
  EXPECT_EQ(results->index(0, 0, results->index(0, 0)).data().toString(), QStringLiteral("2: // pin"));
}

// The folder box shows a path too long for it in shortened form, so the text in the box is not the
// folder to search. The whole path has to come back from Confirm, the tooltip and the history.
TEST_F(EditorShellTest, TheFolderOfTheSearchInFilesIsShownShortenedAndReadWhole) {
  const QString deep = files.path() + QStringLiteral("/") + QString(40, u'a') + QStringLiteral("/") +
                       QString(40, u'b') + QStringLiteral("/") + QString(40, u'c') + QStringLiteral("/src");
  // Driven without running it modally: Prepare, show and Confirm are called one by one. The deep
  // folder is never created on disk, and Confirm accepts it all the same.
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
  // Confirm adds the closing slash; the tooltip and the history entry hold the path without it.
  EXPECT_EQ(confirmed.Directory, deep + u'/');
  EXPECT_EQ(dialog.CBDirectory->itemText(0), deep); // the history keeps the whole path
  EXPECT_NE(dialog.CBDirectory->currentText(), deep);
  dialog.hide();
}

// The folder of the last folder search stays when the dialog opens again with another file in
// front; the active file's folder fills only an empty folder box.
TEST_F(EditorShellTest, TheFolderOfTheSearchInFilesStaysAtTheNextOpening) {
  // The folder has to exist before the file is written into it.
  QDir(files.path()).mkpath(QStringLiteral("sub"));
  const QString sub = files.filePath(QStringLiteral("sub"));
  ASSERT_TRUE(java->Open(File(QStringLiteral("sub/a.pas"), "unit a;\n")));
  auto *e = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
  ASSERT_NE(e, nullptr);
  TFGrepSearch dialog(java);
  TSearchOptions options;
  // Deliberately not the folder of the active file, so the check tells which of the two the dialog
  // took.
  options.Directory = world.path();
  dialog.Prepare(e, options);
  EXPECT_EQ(FolderPathOf(dialog.CBDirectory), world.path());
  options.Directory.clear();
  // The same dialog is prepared again and its box still holds the last folder, so the box is
  // emptied along with the option.
  dialog.CBDirectory->clear();
  dialog.Prepare(e, options);
  EXPECT_EQ(FolderPathOf(dialog.CBDirectory), sub);
}
