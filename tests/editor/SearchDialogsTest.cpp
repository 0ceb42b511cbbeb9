// The search, replace, question, go-to-line, character and search-in-files dialogs, the abort
// window, the editor control behind the step-wise search, and the results tree.
#include "common/OddNamedFile.h"
#include "common/WhenModal.h"
#include "config/TRadioGroup.h"
#include "editor/TFGotoLine.h"
#include "editor/TFGrepResults.h"
#include "editor/TFGrepSearch.h"
#include "editor/TGrepResultsModel.h"
#include "editor/TFSearch.h"
#include "editor/TSynEditEx.h"
#include "editor/TSynEditSearch.h"
#include "editor/core/TSearchOptions.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include "common/TestDir.h"
#include <QTest>
#include <QTimer>
#include <QThread>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Fills TSearchOptions by hand, lets a dialog or a search engine work on them, and checks what
// comes back in widgets, options, editor text or the results tree. Dialogs whose call blocks until
// they close are operated by a callback handed to WhenModal beforehand; others are prepared or
// shown and then driven directly. The folder searches run over files made in a temporary directory
// and report through callbacks whose captured strings are compared. A dialog, its options or an
// engine is often used again within a test, so later checks depend on what earlier steps left
// behind.
TEST(SearchOptionsForm, AFormWithoutTagsLeavesEveryOption) {
  TSearchOptions o;
  o.SearchText = QStringLiteral("x");
  o.CaseSensitive = true;
  QWidget form;
  auto *untagged = new QCheckBox(&form);
  untagged->setChecked(false);
  auto *other = new QCheckBox(&form);
  // The first box has no Tag at all and this one carries -1. Both are unchecked, so taking either
  // for an option could turn CaseSensitive off.
  other->setProperty("Tag", -1);
  SaveFromForm(o, &form);
  EXPECT_EQ(o.SearchText, QStringLiteral("x"));
  EXPECT_TRUE(o.CaseSensitive);
}

TEST(SearchDialog, ProposesTheWordAtTheCaretUnlessAnExpressionIsSet) {
  TSynEditEx editor;
  editor.SetText(QStringLiteral("begin\n  Counter := 1;\nend"));
  editor.SetCaretXY(5, 2); // inside "Counter"
  TSearchOptions o;
  o.SearchText = QStringLiteral("old");
  // Preset against the editor's state: nothing is selected, so Prepare has to drop this wish,
  // while Backwards survives because the caret has text before it.
  o.SelectionOnly = true;
  o.Backwards = true;
  TFSearch dialog;
  dialog.Prepare(&editor, o);
  EXPECT_EQ(dialog.CBSearchText->currentText(), QStringLiteral("Counter"));
  EXPECT_FALSE(dialog.CBSearchSelectionOnly->isChecked()) << "no selection";
  EXPECT_EQ(dialog.RGSearchDirection->ItemIndex(), 1);

  o.RegEx = true;
  o.SearchText = QStringLiteral("C\\w+");
  // The caret now stands in "begin". With RegEx set that word must not replace the expression, and
  // since nothing lies before the caret, the stored Backwards gives way to forwards.
  editor.SetCaretXY(1, 1);
  dialog.Prepare(&editor, o);
  EXPECT_EQ(dialog.CBSearchText->currentText(), QStringLiteral("C\\w+"));
  EXPECT_EQ(dialog.RGSearchDirection->ItemIndex(), 0) << "at the text's start: forwards";
}

TEST(SearchDialog, ConfirmStoresAndKeepsHistoriesCancelChangesNothing) {
  TSynEditEx editor;
  editor.SetText(QStringLiteral("abc"));
  TSearchOptions o;
  o.SearchText = QStringLiteral("a");
  // Histories are kept as one string with a line break between entries, newest first; HistoryList
  // splits it again.
  o.SearchTextHistory = QStringLiteral("q\nr");
  TFReplace dialog;
  // The callback has to be registered before the dialog is shown, because ShowReplaceDialog
  // returns only after a button has closed it.
  WhenModal([](QWidget *w) {
    auto *d = qobject_cast<TFReplace *>(w);
    d->CBSearchText->setCurrentText(QStringLiteral("zz"));
    d->CBSearchCaseSensitive->setChecked(true);
    d->BCancel->click();
  });
  const TSearchOptions before = o;
  EXPECT_FALSE(dialog.ShowReplaceDialog(&editor, o));
  EXPECT_EQ(o.SearchText, before.SearchText);
  EXPECT_FALSE(o.CaseSensitive);

  WhenModal([](QWidget *w) {
    auto *d = qobject_cast<TFReplace *>(w);
    // "r" is already the second history entry. Confirming it must move it to the front, so "q, r"
    // becomes "r, q" and not "r, q, r".
    d->CBSearchText->setCurrentText(QStringLiteral("r"));
    d->CBReplaceText->setCurrentText(QStringLiteral("s"));
    d->CBSearchFromCursor->setChecked(true);
    d->BOK->click();
  });
  ASSERT_TRUE(dialog.ShowReplaceDialog(&editor, o));
  EXPECT_EQ(o.SearchText, QStringLiteral("r"));
  EXPECT_EQ(TSearchOptions::HistoryList(o.SearchTextHistory), QStringList({"r", "q"}));
  EXPECT_EQ(o.ReplaceText, QStringLiteral("s"));
  EXPECT_TRUE(o.FromCursor && o.fFromCursor);
}

TEST(ConfirmReplace, StandsNextToTheMatch) {
  TFConfirmReplace ask;
  const int w = ask.width(), h = ask.height();
  // Above the line the title bar is part of the window too: the match must stay visible.
  const int frameH = h + ask.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &ask);
  // The gap to the match is 4 pixels. Only a title bar taller than that would cover the match if
  // the frame were left out of the sum, so without this the first case would prove little.
  ASSERT_GT(frameH, h + 4);
  const QRect editor(100, 100, 800, 600);
  // The editor spans x 100 to 900 and y 100 to 700, so its lower third begins at 500. A match at
  // 610 puts the window above; one ending at 170 puts it at 170 + 4 = 174. At x 880 the window
  // would pass the right edge, hence 900 - w.
  const struct {
    int x, y1, y2, left, top;
  } cases[] = {
      {300, 610, 630, 300, 610 - frameH - 4}, // lower third: above the line, frame included
      {300, 150, 170, 300, 174},              // otherwise below it
      {880, 150, 170, 900 - w, 174},          // kept inside on the right
  };
  for (const auto &c : cases) {
    ask.PrepareShow(editor, c.x, c.y1, c.y2, QStringLiteral("Wort"));
    EXPECT_EQ(ask.pos(), QPoint(c.left, c.top)) << c.x << "," << c.y1;
  }
  // The editor is 10 pixels narrower than the window, so it cannot be kept inside; half the
  // difference sticks out on either side, and the match's x of 120 no longer counts.
  ask.PrepareShow(QRect(100, 100, w - 10, 300), 120, 150, 170, QStringLiteral("Wort"));
  EXPECT_EQ(ask.x(), 100 - 5) << "centred over a narrower editor";
  EXPECT_EQ(ask.LConfirmation->text(), QStringLiteral("\"Wort\" ersetzen?"));
}

// After "Alles ersetzen" the next question starts on "Ja" again: Enter replaces one match.
TEST(ConfirmReplace, EveryQuestionStartsOnYes) {
  TFConfirmReplace ask;
  ask.PrepareShow(QRect(100, 100, 800, 600), 300, 150, 170, QStringLiteral("a"));
  WhenModal([&](QWidget *w) {
    (void)QTest::qWaitForWindowActive(w);
    QTest::mouseClick(ask.BReplaceAll, Qt::LeftButton); // the click gives the button the focus
  });
  EXPECT_EQ(ask.Ask(), TReplaceAnswer::ReplaceAll);
  // Noted while the question is open and checked afterwards, since answering it closes the window
  // and the focus is gone by then.
  bool yesFirst = false;
  WhenModal([&](QWidget *w) {
    (void)QTest::qWaitForWindowActive(w);
    // The default button and the focus are checked separately: the earlier click left the focus on
    // BReplaceAll, and a focused button can take Enter whatever the default was before.
    yesFirst = ask.BYes->isDefault() && !ask.BReplaceAll->isDefault() && w->focusWidget() == ask.BYes;
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Return);
  });
  EXPECT_EQ(ask.Ask(), TReplaceAnswer::Replace);
  EXPECT_TRUE(yesFirst);
}

TEST(EditorControlSearch, ReplacesThroughTheQuestionWindow) {
  TSynEditEx editor;
  editor.setEolMode(QsciScintilla::EolWindows);
  // Only the lone letters a, x and a are to match. "Größe" stays whole just because ö and ß count
  // as word characters; otherwise its final e would stand alone between two word boundaries.
  editor.SetText(QStringLiteral("Größe a\r\nx a"));
  editor.resize(400, 300);
  TSynEditSearch s(&editor);
  int notFound = 0;
  s.OnNotFound = [&](bool) { ++notFound; };
  TSearchOptions o;
  o.RegEx = true;
  o.SearchText = QStringLiteral("\\b(\\w)\\b");
  // $1 stands for the captured letter and \n for a line break in the editor's own mode. With
  // EolWindows each match turns into the bracketed letter followed by CR LF, which explains the
  // empty line after the first "[a]".
  o.ReplaceText = QStringLiteral("[$1]\\n");
  TRegExSearch rx;
  rx.PrepareRegSearch(&s, o);
  // Registered before the search starts, because the question window opens inside
  // DoRegSearchReplace. One click on this button answers for all three matches.
  WhenModal([](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("BReplaceAll"))->click(); });
  rx.DoRegSearchReplace(true);
  EXPECT_EQ(editor.Text(), QStringLiteral("Größe [a]\r\n\r\n[x]\r\n [a]\r\n"));
  EXPECT_EQ(notFound, 0);
}

TEST(GotoLine, KeepsTheEnteredNumbersInOrder) {
  TFGotoLine dialog;
  // The 12 comes twice and must be listed once. The order is by number: sorted as text the list
  // would read 12, 30, 5.
  for (const char *n : {"12", "5", "30", "12"}) {
    dialog.CBLinenumber->setCurrentText(QString::fromLatin1(n));
    dialog.CBLinenumberKeyPress(Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Line, QString::fromLatin1(n).toInt());
  }
  QStringList items;
  for (int i = 0; i < dialog.CBLinenumber->count(); ++i)
    items << dialog.CBLinenumber->itemText(i);
  EXPECT_EQ(items, QStringList({"5", "12", "30"}));

  // The last entry left the result at Accepted. A value that no closing sets shows that the empty
  // entry did not finish the dialog again.
  dialog.setResult(-1);
  dialog.CBLinenumber->setCurrentText(QString());
  dialog.CBLinenumberKeyPress(Qt::Key_Return);
  EXPECT_EQ(dialog.result(), -1) << "an empty entry keeps the dialog open";
  EXPECT_EQ(dialog.Line, 12);
}

TEST(UnicodeDialog, TakesFourHexDigits) {
  TFUnicode dialog;
  dialog.show();
  QLineEdit *edit = dialog.CBUnicode->lineEdit();
  QTest::keyClicks(edit, QStringLiteral("00e4x5"));
  EXPECT_EQ(dialog.CBUnicode->currentText(), QStringLiteral("00e4")) << "x and a fifth digit refused";
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.UnicodeChar, QChar(0xE4));

  // Accepting has hidden the dialog, so it is shown again before keys are sent to it.
  dialog.show();
  dialog.CBUnicode->setCurrentText(QString());
  QTest::keyClick(dialog.CBUnicode->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(dialog.result(), TFUnicode::No) << "an empty entry closes without a character";
}

// Typed as a user types: the keys go to the window and reach the combo box that has the focus.
// Only hexadecimal digits are taken, four at most, and Enter takes the character.
TEST(UnicodeDialog, KeysTypedIntoTheWindowAreFilteredAndEnterTakesTheCharacter) {
  TFUnicode dialog;
  dialog.show();
  dialog.activateWindow();
  dialog.CBUnicode->setFocus();
  // The keys below are sent to the native window and not to the combo box, so they get there only
  // if the window is active and the box has the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  ASSERT_TRUE(dialog.CBUnicode->hasFocus());
  // x, g and the blank are dropped, 0, 0, e and 4 are taken, and f is a valid digit but the fifth,
  // so "00e4" remains.
  for (const char c : QByteArray("x00g e4f"))
    QTest::keyClick(dialog.windowHandle(), c);
  EXPECT_EQ(dialog.CBUnicode->currentText(), QStringLiteral("00e4"));
  EXPECT_TRUE(dialog.isVisible());
  QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.UnicodeChar, QChar(0xE4));
}

TEST(GrepSearchDialog, WithoutEditorsOnlyFoldersAndNoEmptyFolder) {
  TSearchOptions o;
  o.SearchText = QStringLiteral("x");
  TFGrepSearch dialog;
  // Without an editor there is neither a current file nor a list of open ones, so the dialog must
  // fall back to the folder choice and disable the other two.
  dialog.Prepare(nullptr, o);
  EXPECT_TRUE(dialog.RBDirectories->isChecked());
  EXPECT_FALSE(dialog.RBCurrentOnly->isEnabled());
  EXPECT_FALSE(dialog.RBOpenFiles->isEnabled());
  EXPECT_TRUE(dialog.CBDirectory->isEnabled());
  EXPECT_FALSE(dialog.CBReplaceText->isEnabled()) << "Ersetzen is off";
  dialog.CBReplace->click();
  EXPECT_TRUE(dialog.CBReplaceText->isEnabled());
  dialog.CBReplace->click();
  EXPECT_FALSE(dialog.CBReplaceText->isEnabled());

  dialog.CBDirectory->setCurrentText(QString());
  EXPECT_FALSE(dialog.Confirm(o)) << "an empty folder searches nothing";
  // Confirm resolves the ".." and appends a slash, so "/tmp/x/../y" is stored as "/tmp/y/".
  dialog.CBDirectory->setCurrentText(QStringLiteral("/tmp/x/../y"));
  EXPECT_TRUE(dialog.Confirm(o));
  EXPECT_EQ(o.Directory, QStringLiteral("/tmp/y/"));
  // 3 is the value stored for the folder choice; the GrepResults tests set it directly together
  // with Directory.
  EXPECT_EQ(o.GrepAction, 3);
}

// A wider dialog widens the folder box, where long paths need the room, not its button.
TEST(GrepSearchDialog, TheFolderBoxTakesTheRowsRoom) {
  TFGrepSearch dialog;
  dialog.show();
  dialog.resize(dialog.width() + 400, dialog.height());
  // The layout passes the new width on to the boxes when events are processed; measured earlier,
  // the widths could still be the old ones.
  QApplication::processEvents();
  const int button = dialog.BSelect->sizeHint().width();
  EXPECT_LE(dialog.BSelect->width(), button + 2);
  // The file mask box serves as the measure for a full row. The folder box must fill the same
  // width less its button, with 20 pixels left for spacing.
  EXPECT_GE(dialog.CBDirectory->width(), dialog.CBFileMask->width() - button - 20);
}

TEST(SearchAbort, WidensForALongSearchText) {
  TFSearchAbort abort;
  abort.ShowWith(QStringLiteral("a"));
  const int narrow = abort.width();
  // The window is already open from the first call, so this also shows that a repeated ShowWith
  // adapts the width.
  abort.ShowWith(QString(60, u'w'));
  EXPECT_GT(abort.width(), narrow + 100);
  EXPECT_GE(abort.BSearchAbort->width(),
            abort.BSearchAbort->fontMetrics().horizontalAdvance(abort.BSearchAbort->text()));
}

TEST(GrepResults, TreeCountsStatusAndOpening) {
  TTestDir tmp;
  const auto write = [&](const char *name, const QByteArray &text) {
    QFile f(tmp.filePath(QString::fromLatin1(name)));
    f.open(QIODevice::WriteOnly);
    f.write(text);
  };
  // x occurs three times but on two lines only, and a line counts as one hit however often it
  // matches, hence the "(2)" and the two Fundstellen below.
  write("a.pas", "x := 1;\n  y := x + x;\n");
  write("b.pas", "nothing\n");
  QTreeView tree;
  TFGrepResults engine(&tree);
  QString status, notFound, opened;
  engine.OnStatus = [&](const QString &s) { status = s; };
  engine.OnNotFound = [&](const QString &s) { notFound = s; };
  // The callback passes the column before the line; the captured text turns them round into
  // line:column.
  engine.OnOpenFile = [&](const QString &path, int column, int line) {
    opened = QStringLiteral("%1 %2:%3").arg(QFileInfo(path).fileName()).arg(line).arg(column);
  };
  TSearchOptions o;
  o.SearchText = QStringLiteral("x");
  o.GrepAction = 3;
  o.Directory = tmp.path();
  engine.Execute(nullptr, o);
  const QAbstractItemModel *results = tree.model();
  ASSERT_EQ(results->rowCount(), 1);
  const QModelIndex file = results->index(0, 0);
  EXPECT_EQ(file.data().toString(), tmp.filePath(QStringLiteral("a.pas")) + QStringLiteral("  (2)"));
  // The tree shows the line without its indentation, yet the stored position counts it: in "  y :=
  // x + x;" the first x is at column 8, which is where OpenSource must lead.
  EXPECT_EQ(results->index(1, 0, file).data().toString(), QStringLiteral("2: y := x + x;"));
  EXPECT_TRUE(tree.isExpanded(file));
  EXPECT_EQ(status, QStringLiteral("2 Fundstellen in 1 von insgesamt 2 Dateien"));
  EXPECT_TRUE(notFound.isEmpty());
  EXPECT_FALSE(engine.Searching);
  engine.OpenSource(results->index(1, 0, file));
  EXPECT_EQ(opened, QStringLiteral("a.pas 2:8"));
  // a file node opens its file at the start
  engine.OpenSource(file);
  EXPECT_EQ(opened, QStringLiteral("a.pas 1:1"));
  // a hit taken out leaves the others in their order, and the file's count follows
  ASSERT_TRUE(tree.model()->removeRows(0, 1, file));
  ASSERT_EQ(results->rowCount(file), 1);
  EXPECT_EQ(results->index(0, 0, file).data().toString(), QStringLiteral("2: y := x + x;"));
  EXPECT_EQ(results->index(0, 0, file).data(TGrepResultsModel::SPosRole).toInt(), 8);
  EXPECT_EQ(file.data().toString(), tmp.filePath(QStringLiteral("a.pas")) + QStringLiteral("  (1)"));
  // After the removal one hit is left at row 0, so row 1 is out of range and must be refused.
  EXPECT_FALSE(tree.model()->removeRows(1, 1, file));

  // A new search empties the same model instead of adding to it, and OnNotFound receives the text
  // that was looked for. Indexes taken from the earlier results, such as file, must not be used
  // from here on.
  o.SearchText = QStringLiteral("absent");
  engine.Execute(nullptr, o);
  EXPECT_EQ(results->rowCount(), 0);
  EXPECT_EQ(notFound, QStringLiteral("absent"));
  EXPECT_EQ(status, QStringLiteral("0 Fundstellen in 0 von insgesamt 2 Dateien"));
  // one hit takes the singular, in every file the search sees
  for (const char *text : {"y", "nothing"}) {
    o.SearchText = QString::fromLatin1(text);
    engine.Execute(nullptr, o);
    EXPECT_EQ(status, QStringLiteral("1 Fundstelle in 1 von insgesamt 2 Dateien")) << text;
  }

  o.RegEx = true;
  // An unclosed group cannot be compiled. The error reaches the caller, but the engine must first
  // clear Searching and take back the wait cursor, or it would look busy for good.
  o.SearchText = QStringLiteral("(");
  EXPECT_THROW(engine.Execute(nullptr, o), ERegExError);
  EXPECT_FALSE(engine.Searching);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A hit in a file whose name is no UTF-8 opens nothing under a wrong name: a double click on the
// hit or on its file says why, naming the file as the tree shows it.
TEST(GrepResults, AFileWhoseNameIsNoUtf8IsRefusedWithItsName) {
  TTestDir tmp;
  const OddNamedFile odd(tmp.path(), "bad\xFF\xFEname.pas", "x := 1;\n");
  ASSERT_TRUE(odd.made);
  QTreeView tree;
  TFGrepResults engine(&tree);
  QStringList opened;
  engine.OnOpenFile = [&](const QString &path, int, int) { opened << path; };
  TSearchOptions o;
  o.SearchText = QStringLiteral("x");
  o.GrepAction = 3;
  o.Directory = tmp.path();
  engine.Execute(nullptr, o);
  const QAbstractItemModel *results = tree.model();
  ASSERT_EQ(results->rowCount(), 1);
  // The two bytes that are no UTF-8 appear as the visible text \xFF and \xFE, so the name can
  // still be told from others.
  const QString shown = tmp.path() + QStringLiteral("/bad\\xFF\\xFEname.pas");
  const QModelIndex file = results->index(0, 0);
  EXPECT_TRUE(file.data().toString().startsWith(shown)) << file.data().toString().toStdString();
  ScriptedDialogs dialogs;
  // One answer for each of the two OpenSource calls below; both the hit and its file node must
  // ask.
  dialogs.AnswerMessage(mrOk).AnswerMessage(mrOk);
  engine.OpenSource(results->index(0, 0, file));
  engine.OpenSource(file);
  EXPECT_TRUE(opened.isEmpty()) << opened.join(u' ').toStdString();
  ASSERT_EQ(dialogs.questions.size(), 2);
  for (const auto &q : dialogs.questions)
    EXPECT_TRUE(q.text.contains(shown)) << q.text.toStdString();
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
}

// A stopped folder search (a replace among them) says so in its result line, with how far it got:
// the files searched until then and the last of them; a finished one tells the whole count.
TEST(GrepResults, AStoppedSearchSaysSoAndHowFarItGot) {
  TTestDir tmp;
  for (int i = 0; i < 40; ++i) {
    // The number is padded to two digits so that the order by name equals the order by number: f00
    // to f39. The check of the last file relies on this.
    QFile f(tmp.filePath(QStringLiteral("f%1.pas").arg(i, 2, 10, QLatin1Char('0'))));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("begin x := 1 end.\n");
  }
  QTreeView tree;
  TFGrepResults engine(&tree);
  QString status;
  engine.OnStatus = [&](const QString &s) { status = s; };
  TSearchOptions o;
  o.SearchText = QStringLiteral("x");
  o.Replace = true;
  o.ReplaceText = QStringLiteral("y");
  o.GrepAction = 3;
  o.Directory = tmp.path();
  TGrepResultsModel *results = engine.Results();
  const QMetaObject::Connection press =
      QObject::connect(results, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &parent) {
        // Hits are inserted below a file and have a valid parent, so an invalid parent means a new
        // file row. The handler runs inside Execute, at the moment the row is added.
        if (!parent.isValid() && results->rowCount() == 3) {
          engine.Aborting = true; // the abort button, pressed after the third file
          // The search looks at the button at most every 30 ms: the press outlasts that, so the
          // search stops at this file however fast the rest are found.
          QThread::msleep(40);
        }
      });
  engine.Execute(nullptr, o);
  // The next search fills the tree past three files again and would be stopped as well if the
  // handler stayed connected.
  QObject::disconnect(press);
  const int files = engine.FileCount;
  ASSERT_GE(files, 3);
  ASSERT_LT(files, 40);
  // Each file holds a hit, so the last row is also the last file searched. With files numbered
  // from 0, that is number files - 1.
  const QString last = results->index(results->rowCount() - 1, 0).data(TGrepResultsModel::FileRole).toString();
  EXPECT_EQ(status, QStringLiteral("Abgebrochen: %1 Fundstellen in %2 von %3 bisher durchsuchten Dateien, zuletzt %4")
                        .arg(engine.HitCount())
                        .arg(results->rowCount())
                        .arg(files)
                        .arg(last));
  EXPECT_EQ(last, tmp.filePath(QStringLiteral("f%1.pas").arg(files - 1, 2, 10, QLatin1Char('0'))));

  o.Replace = false;
  // The stopped replace has turned x into y in some files, but "begin" still stands once in all
  // 40. The full count also shows that Execute clears Aborting by itself.
  o.SearchText = QStringLiteral("begin");
  engine.Execute(nullptr, o);
  EXPECT_EQ(status, QStringLiteral("40 Fundstellen in 40 von insgesamt 40 Dateien"));
}

} // namespace
