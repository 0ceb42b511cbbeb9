/*
 * Drives the compare window on real files and checks what it shows and what it writes back. Most
 * tests write two texts into a temporary folder, open them in a TFTextDiff and compare them, then
 * move the caret, edit, copy blocks or save, and read rows, colours, status panels and files. The
 * fixture shares the host, the folder and the current window between its helpers; the host has to
 * be set before a window is made and taken away after the window is gone. Row indexes count from
 * 0, caret and top lines from 1. The memory test at the end measures a separate process instead.
 */
#include "compare/TFTextDiff.h"
#include "compare/TSynEditExDiff.h"
#include "compare/core/TLinesCopy.h"

#include "document/RecordingHost.h"
#include "document/TDocumentKinds.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QSplitter>
#include "common/TestDir.h"
#include <QTest>
#include <gtest/gtest.h>
#include "compare/core/TextDiffTag.h"

namespace {

// Opens without the Text flag, so CR LF comes back as it stands on the disk. A file that cannot be
// opened fails the test but does not stop it; the result is then empty.
QString ReadAll(const QString &path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return QString::fromUtf8(f.readAll());
}

// A host, a temporary folder and a compare window on two files made from lines.
class TextDiffTest : public ::testing::Test {
protected:
  // The host is set before any test makes a compare window. Its window is shown and activated
  // because a widget gets the keyboard focus only inside the active window, and many tests depend
  // on which side has it.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    SetDocumentHost(&host);
    host.window.resize(1000, 700);
    host.window.show();
    host.window.activateWindow();
    QApplication::setActiveWindow(&host.window);
  }
  // The compare window goes first, while the host it was made under is still set. Deleting null is
  // harmless, so tests that fail before making a window end cleanly too.
  void TearDown() override {
    delete diff;
    SetDocumentHost(nullptr);
  }

  // Writes UTF-8 without translating line breaks, so "\r\n" and "\n" arrive in the file as the
  // test gives them. An existing file of that name is replaced. The file is closed on return, so
  // its text is complete before a window reads it.
  QString Write(const QString &name, const QString &text) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return path;
  }

  // Shows, loads and compares in one go, then lets pending events run so that layout and scrolling
  // have settled before a test looks. It overwrites diff: a test that calls it a second time must
  // delete the old window first.
  void Start(const QString &text1, const QString &text2) {
    path1 = Write(QStringLiteral("a.txt"), text1);
    path2 = Write(QStringLiteral("b.txt"), text2);
    diff = new TFTextDiff(&host.window);
    diff->Frame()->resize(900, 600);
    diff->ShowDoc();
    diff->Open(path1, path2);
    diff->Compare();
    QApplication::processEvents();
  }

  // Puts the keyboard focus into a side, as a click would.
  void Focus(TSynEditExDiff *side) {
    side->setFocus();
    QApplication::processEvents();
  }

  // The rows of a side: text, gutter number and whether painted, as "text|number|*".
  QStringList Rows(TSynEditExDiff *side) const {
    QStringList rows;
    for (int i = 0; i < side->RowCount(); ++i)
      rows << side->Row(i) + u'|' + side->GutterText(i) + (side->RowPainted(i) ? QStringLiteral("|*") : QString());
    return rows;
  }

  TTestDir dir;
  TRecordingHost host;
  // Owned by the fixture. Tests that replace the window delete it and set null at once, so that
  // TearDown cannot delete it a second time if the test ends before the next window exists.
  TFTextDiff *diff = nullptr;
  QString path1, path2;
};

} // namespace

TEST_F(TextDiffTest, EqualFilesShowNoDifferencesInPlainRows) {
  Start(QStringLiteral("a\nb\nc\n"), QStringLiteral("a\nb\nc\n"));
  EXPECT_TRUE(diff->FilesCompared);
  EXPECT_EQ(diff->StatusPanels[7]->text(), QStringLiteral("Keine Unterschiede"));
  EXPECT_FALSE(diff->CodeEdit1->MitFarbigenZeilen);
  EXPECT_EQ(Rows(diff->CodeEdit1), (QStringList{"a|1", "b|2", "c|3"}));
  // Unsynchronised: each side scrolls on its own.
  diff->CodeEdit1->SetTopLine(2);
  diff->SyncScroll(diff->CodeEdit1);
  EXPECT_EQ(diff->CodeEdit2->TopLine(), 1);
}

// A file of one empty line is one row, compared and saved as such.
TEST_F(TextDiffTest, AFileOfOneEmptyLineKeepsItsRow) {
  Start(QStringLiteral("\n"), QStringLiteral("\n"));
  EXPECT_EQ(diff->StatusPanels[7]->text(), QStringLiteral("Keine Unterschiede"));
  EXPECT_EQ(diff->CodeEdit1->RowCount(), 1);
  diff->DoSaveBoth();
  EXPECT_EQ(diff->Lines1.Count(), 1);
  diff->Compare();
  EXPECT_TRUE(diff->FilesCompared);
}

TEST_F(TextDiffTest, LinesStandOnTheRowsOfTheirPartners) {
  // b and x share row 2 as a changed line. e and f have no partner, so side 1 gets two filler rows
  // at its end and both sides have six rows.
  Start(QStringLiteral("a\nb\nc\nd\n"), QStringLiteral("a\nx\nc\nd\ne\nf\n"));
  EXPECT_EQ(Rows(diff->CodeEdit1), (QStringList{"a|1", "b|2|*", "c|3", "d|4", "||*", "||*"}));
  EXPECT_EQ(Rows(diff->CodeEdit2), (QStringList{"a|1", "x|2|*", "c|3", "d|4", "e|5|*", "f|6|*"}));
  EXPECT_EQ(diff->GibCodeEdit()->GetLineObj(4)->BackClr, diff->addClr);
  EXPECT_EQ(diff->CodeEdit1->GetLineObj(1)->BackClr, diff->modClr);
  EXPECT_EQ(diff->StatusPanels[4]->text(), QStringLiteral("2 Zeilen hinzugefügt"));
  EXPECT_EQ(diff->StatusPanels[5]->text(), QStringLiteral("1 Zeile geändert")); // one line: singular
  EXPECT_EQ(diff->StatusPanels[6]->text(), QStringLiteral("0 Zeilen gelöscht"));
  EXPECT_EQ(diff->StatusPanels[7]->text(), QString());
  // On the screen: the rows' own colours, none for unchanged rows.
  diff->CodeEdit1->viewport()->repaint();
  EXPECT_EQ(diff->CodeEdit1->PaintedColor(4), diff->addClr);
  EXPECT_EQ(diff->CodeEdit1->PaintedColor(1), diff->modClr);
  // An invalid colour means that the row has none of its own.
  EXPECT_FALSE(diff->CodeEdit1->PaintedColor(0).isValid());

  // A line only the first file has: a filler row on side 2, later lines keep their numbers.
  delete diff;
  diff = nullptr;
  Start(QStringLiteral("a\nb\nc\n"), QStringLiteral("a\nc\n"));
  // Added and deleted are seen from file 1 to file 2: b is missing in file 2 and counts as
  // deleted. c stands on row 3 there but keeps its file number 2.
  EXPECT_EQ(Rows(diff->CodeEdit2), (QStringList{"a|1", "||*", "c|2"}));
  EXPECT_EQ(diff->CodeEdit2->GetLineObj(1)->BackClr, diff->delClr);
  EXPECT_EQ(diff->StatusPanels[6]->text(), QStringLiteral("1 Zeile gelöscht"));
}

TEST_F(TextDiffTest, IgnoringCaseAndBlanksMakesLinesEqual) {
  struct Case {
    const char *text2;
    bool ignoreCase, ignoreBlanks, equal;
  };
  // Each text is compared with "begin / x := 1; / end.". The third case differs because ignoring
  // case leaves the indentation in place. The last shows that blanks cover tabs and also those
  // inside a line: "\tx:=1;" equals "x := 1;".
  const Case cases[] = {
      {"Begin\n  x := 1;\nend.\n", false, false, false}, {"Begin\nx := 1;\nend.\n", true, false, true},
      {"begin\n  x := 1;\nend.\n", true, false, false},  {"Begin\n  x := 1;\nend.\n", true, true, true},
      {"begin\n\tx:=1;\nend.\n", false, true, true},
  };
  for (const Case &c : cases) {
    delete diff;
    diff = nullptr;
    path1 = Write(QStringLiteral("a.pas"), QStringLiteral("begin\nx := 1;\nend.\n"));
    path2 = Write(QStringLiteral("b.pas"), QString::fromUtf8(c.text2));
    diff = new TFTextDiff(&host.window);
    // The options have to be set before Compare, which works with their values at that moment.
    diff->IgnoreCase = c.ignoreCase;
    diff->IgnoreBlanks = c.ignoreBlanks;
    diff->Open(path1, path2);
    diff->Compare();
    EXPECT_EQ(diff->StatusPanels[7]->text() == QStringLiteral("Keine Unterschiede"), c.equal) << c.text2;
  }
}

TEST_F(TextDiffTest, NextAndPreviousGoFromDifferenceToDifference) {
  // Two runs of differences: row 2, and rows 5 and 6 together. Case counts here, as IgnoreCase has
  // not been switched on.
  Start(QStringLiteral("a\nb\nc\nd\ne\nf\ng\n"), QStringLiteral("a\nB\nc\nd\nE\nF\ng\n"));
  TSynEditExDiff *side = diff->CodeEdit1;
  Focus(side);
  side->SetCaretXY(1, 1);
  diff->NextClick();
  EXPECT_EQ(side->CaretY(), 2);
  // Goes to the first row of the next run; the next click does not stop at row 6, which belongs to
  // the same run.
  diff->NextClick();
  EXPECT_EQ(side->CaretY(), 5);
  diff->NextClick(); // none left: the caret stays
  EXPECT_EQ(side->CaretY(), 5);
  side->SetCaretXY(1, 7);
  diff->PrevClick();
  EXPECT_EQ(side->CaretY(), 5); // the first row of the run
  diff->PrevClick();
  EXPECT_EQ(side->CaretY(), 2);
  // Row 2 is in the first run, so there is nothing further up and the caret stays.
  diff->PrevClick();
  EXPECT_EQ(side->CaretY(), 2);
}

TEST_F(TextDiffTest, CopyingAnAddedBlockReplacesTheFillerRows) {
  Start(QStringLiteral("a\nd\n"), QStringLiteral("a\nb\nc\nd\n"));
  Focus(diff->CodeEdit2);
  // The caret is on c, the second line of the added block; the copy must still take the whole
  // block, b and c.
  diff->CodeEdit2->SetCaretXY(1, 3);
  diff->CopyBlockLeftClick();
  // The copied block no longer differs, and the line below it has its new number.
  EXPECT_EQ(Rows(diff->CodeEdit1), (QStringList{"a|1", "b|2", "c|3", "d|4"}));
  EXPECT_TRUE(diff->CodeEdit1->Modified());
  // Saving writes exactly the edited text; the next comparison works on it.
  diff->DoSaveBoth();
  // Had filler rows been left behind, they would show up here as empty lines.
  EXPECT_EQ(ReadAll(path1), QStringLiteral("a\nb\nc\nd\n"));
  diff->Compare();
  EXPECT_EQ(diff->StatusPanels[7]->text(), QStringLiteral("Keine Unterschiede"));
}

// "Block nach rechts kopieren" in the middle of longer files, then saving the right side: after
// either step both sides show the same differences with the numbers the lines have in their
// files, and neither view nor caret moves.
TEST_F(TextDiffTest, CopyAndSaveKeepNumbersColoursAndView) {
  // The left file has 63 lines, L1 to L30, X1 to X3, L31 to L60; the right one has 60, with M50
  // for L50. Compared, the right side has three filler rows at 31 to 33, and L50 and M50 meet on
  // row 53, which is index 52.
  QStringList left, right;
  for (int i = 1; i <= 60; ++i) {
    left << QStringLiteral("L%1").arg(i);
    right << (i == 50 ? QStringLiteral("M50") : QStringLiteral("L%1").arg(i));
    if (i == 30)
      left << "X1"
           << "X2"
           << "X3";
  }
  Start(left.join('\n') + '\n', right.join('\n') + '\n');
  TSynEditExDiff *side1 = diff->CodeEdit1, *side2 = diff->CodeEdit2;
  ASSERT_EQ(side1->RowCount(), 63);
  ASSERT_EQ(Rows(side2).at(31), "||*"); // a filler row opposite X2
  Focus(side1);
  side1->SetTopLine(20);
  side1->SetCaretXY(2, 32);
  QApplication::processEvents();
  // Read after the events have run, when side 2 has followed side 1. Later checks compare with
  // these values and not with 20, since only staying put matters.
  const int top1 = side1->TopLine(), top2 = side2->TopLine();

  diff->CopyBlockRightClick();
  QApplication::processEvents();
  const QStringList rows1 = Rows(side1), rows2 = Rows(side2);
  EXPECT_EQ(rows2.mid(29, 6), (QStringList{"L30|30", "X1|31", "X2|32", "X3|33", "L31|34", "L32|35"}));
  EXPECT_EQ(rows1.mid(29, 6), (QStringList{"L30|30", "X1|31", "X2|32", "X3|33", "L31|34", "L32|35"}));
  EXPECT_EQ(rows1.at(52), "L50|53|*");
  EXPECT_EQ(rows2.at(52), "M50|53|*");
  EXPECT_EQ(rows2.size(), 63);
  EXPECT_TRUE(side2->Modified());
  EXPECT_FALSE(side1->Modified());
  EXPECT_EQ(side1->TopLine(), top1);
  EXPECT_EQ(side2->TopLine(), top2);
  EXPECT_EQ(side1->CaretY(), 32);
  EXPECT_EQ(side1->CaretX(), 2);

  Focus(side2);
  diff->Save(false);
  QApplication::processEvents();
  QStringList saved = left;
  saved[52] = "M50";
  EXPECT_EQ(ReadAll(path2), saved.join('\n') + '\n');
  EXPECT_FALSE(side2->Modified());
  // Saving must not disturb the comparison: the same rows, numbers and colours as straight after
  // the copy, on both sides.
  EXPECT_EQ(Rows(side1), rows1);
  EXPECT_EQ(Rows(side2), rows2);
  EXPECT_EQ(side1->TopLine(), top1);
  EXPECT_EQ(side2->TopLine(), top2);
  EXPECT_TRUE(diff->StatusPanels[5]->text().contains("1 Zeile ge")) << diff->StatusPanels[5]->text().toStdString();
  EXPECT_TRUE(diff->FilesCompared);
}

TEST_F(TextDiffTest, CopyingADeletedBlockToTheOtherSideRemovesItsRows) {
  Start(QStringLiteral("a\nb\nc\nd\n"), QStringLiteral("a\nd\n"));
  Focus(diff->CodeEdit2);
  // A filler row stands for lines missing on this side. Copying that block left carries the gap
  // over, so b and c disappear from file 1.
  diff->CodeEdit2->SetCaretXY(1, 2); // a filler row opposite b
  diff->CopyBlockLeftClick();
  diff->DoSaveBoth();
  EXPECT_EQ(ReadAll(path1), QStringLiteral("a\nd\n"));
  EXPECT_EQ(ReadAll(path2), QStringLiteral("a\nd\n"));
}

TEST_F(TextDiffTest, SavingASideRemovesFillerRowsAndKeepsItsLineBreaks) {
  path1 = Write(QStringLiteral("a.pas"), QStringLiteral("a\r\nb\r\n"));
  path2 = Write(QStringLiteral("b.pas"), QStringLiteral("a\r\nx\r\nb\r\n"));
  diff = new TFTextDiff(&host.window);
  diff->Open(path1, path2);
  diff->Compare();
  TSynEditExDiff *side = diff->CodeEdit1;
  ASSERT_EQ(side->RowCount(), 3);
  Focus(side);
  side->SetCaretXY(2, 3);
  QTest::keyClicks(side, QStringLiteral("!"));
  // With true the old file is kept as a backup, where "~" takes the place of the extension's first
  // letter: a.pas becomes a.~as.
  diff->SaveSide(side, true);
  EXPECT_EQ(ReadAll(path1), QStringLiteral("a\r\nb!\r\n"));
  EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("a.~as"))), QStringLiteral("a\r\nb\r\n"));
  // The kept lines are those of the saved file, without the filler row. The comparison no longer
  // fits them, so FilesCompared is reset.
  EXPECT_EQ(diff->Lines1.Lines(), (QStringList{"a", "b!"}));
  EXPECT_FALSE(diff->FilesCompared);
}

// A side of a file with a byte-order mark says so and writes the mark again, as the editor does;
// a side without one gets none.
TEST_F(TextDiffTest, SavingASideKeepsItsByteOrderMark) {
  // Write turns the leading U+FEFF into the bytes EF BB BF, the UTF-8 byte-order mark.
  path1 = Write(QStringLiteral("a.pas"), QStringLiteral("\uFEFFa\r\nb\r\n"));
  path2 = Write(QStringLiteral("b.pas"), QStringLiteral("a\r\n\u00E4\r\n"));
  diff = new TFTextDiff(&host.window);
  diff->Frame()->resize(900, 600);
  diff->ShowDoc();
  diff->Open(path1, path2);
  diff->Compare();
  // The first expected text is split after \xBF because a hex escape takes in all hex digits that
  // follow it, and the "a" would be one.
  const struct {
    TSynEditExDiff *side;
    QString path, status;
    QByteArray written;
  } sides[] = {{diff->CodeEdit1, path1, QStringLiteral(" UTF-8 BOM/Dos "),
                "\xEF\xBB\xBF"
                "a\r\nb!\r\n"},
               {diff->CodeEdit2, path2, QStringLiteral(" UTF-8/Dos "), "a\r\n\xC3\xA4!\r\n"}};
  for (const auto &s : sides) {
    Focus(s.side);
    // Called directly so that the status panel shows the side that has just got the focus.
    s.side->EditorStatusChange(scAll);
    EXPECT_EQ(diff->StatusPanels[3]->text(), s.status);
    s.side->SetCaretXY(2, 2);
    QTest::keyClicks(s.side, QStringLiteral("!"));
    diff->SaveSide(s.side, false);
    QFile f(s.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared as raw bytes, since the mark and the two bytes of ä are the point; hex keeps a
    // failure message readable.
    EXPECT_EQ(f.readAll().toHex().toStdString(), s.written.toHex().toStdString()) << s.path.toStdString();
  }
}

TEST_F(TextDiffTest, EnterInAComparedSideGivesTheNewRowItsOwnNumber) {
  Start(QStringLiteral("a\nb\nc\n"), QStringLiteral("a\nx\nc\n"));
  TSynEditExDiff *side = diff->CodeEdit1;
  Focus(side);
  side->SetCaretXY(2, 3);
  // The caret is behind c on row 3, so Enter opens an empty row 4.
  QTest::keyClick(side, Qt::Key_Return);
  ASSERT_EQ(side->RowCount(), 4);
  // Tag holds the line number that the gutter shows. The new row must get 4 and the changed
  // colour, and must not share number 3 with the row it was split from.
  EXPECT_EQ(side->GetLineObj(3)->Tag, 4);
  EXPECT_EQ(side->GetLineObj(3)->BackClr, side->fLineModClr);
  EXPECT_EQ(side->GutterText(3), QStringLiteral("4"));
  EXPECT_EQ(side->GutterText(2), QStringLiteral("3"));
}

TEST_F(TextDiffTest, DifferencesOnlyAndBackKeepsTheFileLine) {
  QString text1, text2;
  for (int i = 1; i <= 60; ++i) {
    text1 += QStringLiteral("line %1\n").arg(i);
    text2 += (i == 10 || i == 40 ? QStringLiteral("changed %1\n") : QStringLiteral("line %1\n")).arg(i);
  }
  Start(text1, text2);
  TSynEditExDiff *side = diff->CodeEdit1;
  Focus(side);
  diff->TBDiffsOnlyClick();
  ASSERT_TRUE(diff->NurUnterschiede);
  // The rows keep their file numbers, 10 and 40, although they now stand on rows 1 and 2.
  EXPECT_EQ(Rows(side), (QStringList{"line 10|10|*", "line 40|40|*"}));
  // Most lines are hidden in this view, so editing and copying blocks are switched off until the
  // full text is back.
  EXPECT_TRUE(side->isReadOnly());
  EXPECT_FALSE(diff->TBCopyBlockRight->isEnabled());
  side->SetCaretXY(3, 2); // the row of file line 40
  diff->TBDiffsOnlyClick();
  EXPECT_FALSE(diff->NurUnterschiede);
  EXPECT_EQ(side->RowCount(), 60);
  EXPECT_EQ(side->CaretY(), 40);
  EXPECT_EQ(side->CaretX(), 3);
  EXPECT_FALSE(side->isReadOnly());
  // A caret on row 1 stays on row 1.
  diff->TBDiffsOnlyClick();
  side->SetCaretXY(1, 1);
  diff->TBDiffsOnlyClick();
  EXPECT_EQ(side->CaretY(), 1);
}

TEST_F(TextDiffTest, TheViewSwitchStacksTheSidesAndRenamesTheCopyButtons) {
  Start(QStringLiteral("a\n"), QStringLiteral("b\n"));
  // A horizontal splitter puts its parts side by side, a vertical one stacks them. The copy
  // buttons' hints must follow, from left and right to up and down.
  EXPECT_EQ(diff->PMain->orientation(), Qt::Horizontal);
  diff->HorzSplitClick();
  EXPECT_EQ(diff->PMain->orientation(), Qt::Vertical);
  EXPECT_EQ(diff->TBCopyBlockLeft->toolTip(), QStringLiteral("Kopiere Block nach oben"));
  EXPECT_EQ(diff->TBCopyBlockRight->toolTip(), QStringLiteral("Kopiere Block nach unten"));
  diff->HorzSplitClick();
  EXPECT_EQ(diff->PMain->orientation(), Qt::Horizontal);
  EXPECT_EQ(diff->TBCopyBlockRight->toolTip(), QStringLiteral("Kopiere Block nach rechts"));
}

TEST_F(TextDiffTest, ScrollingOneSideScrollsTheOther) {
  QString text1, text2;
  for (int i = 1; i <= 300; ++i) {
    text1 += QStringLiteral("%1\n").arg(i);
    // One changed line is needed: two equal files are not synchronised, and each side would scroll
    // on its own.
    text2 += QStringLiteral("%1\n").arg(i == 150 ? -1 : i);
  }
  Start(text1, text2);
  diff->CodeEdit1->SetTopLine(120);
  QApplication::processEvents();
  EXPECT_EQ(diff->CodeEdit2->TopLine(), 120);
}

// Colours are put on the rows where the side is shown and taken off rows far from there.
TEST_F(TextDiffTest, ColoursFollowTheRowsShown) {
  QString text1, text2;
  for (int i = 1; i <= 400; ++i) {
    text1 += QStringLiteral("%1\n").arg(i);
    text2 += QStringLiteral("%1\n").arg(i == 10 || i == 350 ? -i : i);
  }
  Start(text1, text2);
  TSynEditExDiff *side = diff->CodeEdit1;
  side->viewport()->repaint();
  EXPECT_EQ(side->PaintedColor(9), diff->modClr);
  EXPECT_FALSE(side->PaintedColor(349).isValid());
  // RowPainted tells that the row belongs to a difference, even out of view; PaintedColor tells
  // what has been put on it so far. For row 350 the first is already true while the second is
  // still invalid.
  EXPECT_TRUE(side->RowPainted(349));
  side->SetTopLine(340);
  side->viewport()->repaint();
  EXPECT_EQ(side->PaintedColor(349), diff->modClr);
  EXPECT_FALSE(side->PaintedColor(9).isValid());
  EXPECT_EQ(side->GutterText(349), QStringLiteral("350"));
}

TEST_F(TextDiffTest, ChoosingTwoFilesLoadsThemInTheDialogsOrder) {
  path1 = Write(QStringLiteral("a.txt"), QStringLiteral("one\n"));
  path2 = Write(QStringLiteral("b.txt"), QStringLiteral("two\n"));
  ScriptedDialogs dialogs;
  // The files are given in the reverse of their alphabetical order, so sorting them on the way
  // would be noticed.
  dialogs.AnswerOpen({path2, path1});
  diff = new TFTextDiff(&host.window);
  // New asks for the files, loads them and compares them as well: the status text below is there
  // without a call of Compare.
  diff->New(nullptr, nullptr);
  EXPECT_EQ(diff->CodeEdit1->Pathname, path2);
  EXPECT_EQ(diff->CodeEdit2->Pathname, path1);
  EXPECT_TRUE(host.calls.contains(QStringLiteral("addtab %1").arg(diff->Number)));
  EXPECT_EQ(diff->StatusPanels[5]->text(), QStringLiteral("1 Zeile geändert"));
}

// A large comparison is shown as a whole, not row by row.
TEST_F(TextDiffTest, ShowsManyRowsAtOnce) {
  QString text1, text2;
  for (int i = 0; i < 100000; ++i) {
    text1 += QStringLiteral("line %1\n").arg(i);
    text2 += (i % 100 == 0 ? QStringLiteral("other %1\n") : QStringLiteral("line %1\n")).arg(i);
  }
  Start(text1, text2);
  EXPECT_EQ(diff->CodeEdit1->RowCount(), 100000);
  EXPECT_EQ(diff->linesMod, 1000);
}

// Each gutter holds the widest number it shows: a side of 100,000 lines shows "100000" whole,
// before and after the comparison, however few lines the other side has.
TEST_F(TextDiffTest, TheGutterFitsTheLargestLineNumber) {
  QString many;
  for (int i = 0; i < 100000; ++i)
    many += QStringLiteral("line %1\n").arg(i);
  const auto fits = [](TSynEditExDiff *side, const QString &number) {
    // A font whose size is set in pixels reports a point size of -1. The size really used is taken
    // instead, so that the width is measured with a usable font.
    QFont font = side->GutterFont();
    if (font.pointSizeF() <= 0)
      font.setPointSizeF(QFontInfo(font).pointSizeF());
    return side->marginWidth(1) >= QFontMetrics(font).horizontalAdvance(number) + 3;
  };
  path1 = Write(QStringLiteral("a.txt"), QStringLiteral("line 1\n"));
  path2 = Write(QStringLiteral("b.txt"), many);
  diff = new TFTextDiff(&host.window);
  diff->Frame()->resize(900, 600);
  diff->ShowDoc();
  diff->Open(path1, path2);
  // Checked once before comparing, when the numbers come from loading alone, and again below, when
  // they come from the compared rows.
  EXPECT_TRUE(fits(diff->CodeEdit2, QStringLiteral("100000")));
  diff->Compare();
  QApplication::processEvents();
  ASSERT_TRUE(diff->FilesCompared);
  EXPECT_EQ(diff->CodeEdit2->GutterText(99999), QStringLiteral("100000"));
  EXPECT_TRUE(fits(diff->CodeEdit2, QStringLiteral("100000")));
  EXPECT_TRUE(fits(diff->CodeEdit1, QStringLiteral("1")));
}

TEST_F(TextDiffTest, TheGutterOfAFillerRowStaysBlank) {
  Start(QStringLiteral("a\nb\nc\nd\n"), QStringLiteral("a\nd\n"));
  ASSERT_EQ(Rows(diff->CodeEdit2), (QStringList{"a|1", "||*", "||*", "d|2"}));
  // The gutter as painted: every pixel of a filler row's number field is the field's colour.
  const auto blank = [](TSynEditExDiff *side, int row) {
    const QImage shot = side->viewport()->grab().toImage();
    // Margin 0 lies to the left of the numbers, so the number field begins where it ends and is as
    // wide as margin 1.
    const int left = side->marginWidth(0), right = left + side->marginWidth(1);
    const int top = int(side->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L,
                                            side->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, row)));
    const int bottom = top + int(side->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0L));
    // One pixel near the field's right edge gives its colour; any other colour within the row
    // means that something is drawn there.
    const QRgb field = shot.pixel(right - 2, top + 1);
    for (int y = top; y < bottom && y < shot.height(); ++y)
      for (int x = left; x < right; ++x)
        if (shot.pixel(x, y) != field)
          return false;
    return true;
  };
  for (const int delta : {0, 2}) { // as compared, and after a zoom
    SCOPED_TRACE(delta);
    diff->SetFontSize(delta);
    QApplication::processEvents();
    EXPECT_TRUE(blank(diff->CodeEdit2, 1));
    EXPECT_TRUE(blank(diff->CodeEdit2, 2));
    // The counter-check: without it the test would also pass if the gutter painted no numbers at
    // all.
    EXPECT_FALSE(blank(diff->CodeEdit2, 3)); // the row of line 2 shows its number
  }
}

TEST(TextDiffKind, IsRegisteredWithoutExtensions) {
  RegisterTextDiffKind();
  // The kind is looked up by its form type, as it has no extension by which a file name could lead
  // to it.
  const TDocumentKind *kind = DocumentKinds().ByFormType(QStringLiteral("%D%"));
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->Tag, TagTextDiff);
  EXPECT_TRUE(kind->Extensions.isEmpty());
}

TEST_F(TextDiffTest, BackupsOnlyForFilesWithAnExtension) {
  struct Case {
    const char *name, *backup;
  };
  // The first letter of the extension becomes "~", so a one-letter extension leaves just the "~".
  // Without an extension there is no letter to replace and no backup is made.
  const Case cases[] = {{"u.pas", "u.~as"}, {"u.p", "u.~"}, {"Makefile", nullptr}};
  for (const Case &c : cases) {
    delete diff;
    diff = nullptr;
    path1 = Write(QString::fromLatin1(c.name), QStringLiteral("old\n"));
    diff = new TFTextDiff(&host.window);
    // Nr chooses the side that Open with a single path loads, here the first.
    diff->Nr = 1;
    diff->Open(path1);
    diff->CodeEdit1->SetCaretXY(1, 1);
    diff->CodeEdit1->insert(QStringLiteral("new "));
    diff->CodeEdit1->SetzeModified(true);
    diff->SaveSide(diff->CodeEdit1, true);
    EXPECT_EQ(ReadAll(path1), QStringLiteral("new old\n")) << c.name;
    // The folder is shared by all cases, so backups of earlier ones are still listed. That is why
    // the last case looks for names containing "Makefile" and does not expect an empty list.
    const QStringList backups = QDir(dir.path()).entryList({QStringLiteral("*~*")}, QDir::Files);
    if (c.backup)
      EXPECT_TRUE(backups.contains(QString::fromLatin1(c.backup))) << c.name;
    else
      EXPECT_TRUE(backups.filter(QString::fromLatin1(c.name)).isEmpty()) << c.name;
  }
}

TEST_F(TextDiffTest, AFileThatCannotBeWrittenLeavesTheSideModified) {
  Start(QStringLiteral("a\n"), QStringLiteral("b\n"));
  // Taken away only now, after Start has written the file and the side has read it.
  QFile::setPermissions(path1, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  ScriptedDialogs dialogs;
  // The failed save reports an error; the answer must be ready before Save is called.
  dialogs.AnswerMessage(mrOk);
  diff->CodeEdit1->SetCaretXY(1, 1);
  diff->CodeEdit1->insert(QStringLiteral("x"));
  diff->CodeEdit1->SetzeModified(true);
  TLinesCopy shown;
  // A failed save returns false and keeps the side modified, so the edit is not taken for saved.
  EXPECT_FALSE(diff->CodeEdit1->Save(false, shown));
  EXPECT_TRUE(diff->CodeEdit1->Modified());
  EXPECT_EQ(shown.Lines(), QStringList{"xa"}); // the side's lines all the same
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].type, TMsgDlgType::mtError);
  EXPECT_EQ(ReadAll(path1), QStringLiteral("a\n"));
}

// A file that cannot be read leaves the side as it was.
TEST_F(TextDiffTest, AFileThatCannotBeReadKeepsTheSide) {
  Start(QStringLiteral("a\n"), QStringLiteral("b\n"));
  // Turns the next Open to side 2, which holds b and must still hold it afterwards, in its kept
  // lines as well as in the editor.
  diff->Nr = 2;
  diff->Open(dir.filePath(QStringLiteral("missing.txt")));
  EXPECT_EQ(diff->Lines2.Lines(), QStringList{QStringLiteral("b")});
  EXPECT_EQ(diff->CodeEdit2->Row(0), QStringLiteral("b"));
}

TEST_F(TextDiffTest, AStyleChangeRepaintsTheRowsShown) {
  Start(QStringLiteral("a\nb\n"), QStringLiteral("a\nc\n"));
  const QColor old = diff->modClr;
  diff->modClr = QColor(1, 2, 3); // as a dark style would leave it
  // The new colour shows after a repaint alone, without another comparison: painting takes the
  // window's current colour.
  diff->CodeEdit1->viewport()->repaint();
  EXPECT_EQ(diff->CodeEdit1->PaintedColor(1), QColor(1, 2, 3));
  // Sets the colours again for the current style. That has not changed, so the old colour must
  // return, in the row's data and on the screen.
  diff->ChangeStyle();
  diff->CodeEdit1->viewport()->repaint();
  EXPECT_EQ(diff->modClr, old);
  EXPECT_EQ(diff->CodeEdit1->GetLineObj(1)->BackClr, old);
  EXPECT_EQ(diff->CodeEdit1->PaintedColor(1), old);
  EXPECT_TRUE(diff->CodeEdit1->RowPainted(1));
}

// A side without a file shows neither encoding nor line break in the status bar.
TEST_F(TextDiffTest, AnEmptySideShowsNoEncodingOrLineBreak) {
  path1 = Write(QStringLiteral("a.txt"), QStringLiteral("a\nb\n"));
  diff = new TFTextDiff(&host.window);
  diff->Frame()->resize(900, 600);
  diff->ShowDoc();
  diff->Open(path1);
  Focus(diff->CodeEdit2);
  diff->CodeEdit2->EditorStatusChange(scAll);
  // The panel may still hold blanks, hence the trimming.
  EXPECT_EQ(diff->StatusPanels[3]->text().trimmed(), QString());
  Focus(diff->CodeEdit1);
  diff->CodeEdit1->EditorStatusChange(scAll);
  EXPECT_TRUE(diff->StatusPanels[3]->text().endsWith(QStringLiteral("/Unix ")))
      << diff->StatusPanels[3]->text().toStdString();
}

// The memory of a compare window grows with the texts, and by only a few bytes a line beside
// them: two cases run in a process of their own each, which reports its peak.
TEST(TextDiffMemory, StaysSmallPerLine) {
#ifdef VEL_SANITIZE
  GTEST_SKIP() << "the address sanitizer's allocator pads every block and keeps freed ones in quarantine: "
                  "the peak would measure it, not the window";
#endif
  TTestDir dir;
  ASSERT_TRUE(dir.isValid());
  QByteArray numbered1, numbered2;
  for (int i = 0; i < 300000; ++i) {
    numbered1 += "line " + QByteArray::number(i) + '\n';
    // Every third line, starting with the first, reads "other": 100,000 changed lines.
    numbered2 += (i % 3 ? "line " : "other ") + QByteArray::number(i) + '\n';
  }
  struct Case {
    const char *name;
    QByteArray text1, text2;
    bool colored;
  };
  const Case cases[] = {
      {"4 M empty lines, LF against CR", QByteArray(4000000, '\n'), QByteArray(4000000, '\r'), false},
      {"300,000 lines, every third changed", numbered1, numbered2, true},
  };
  for (const Case &c : cases) {
    const QString path1 = dir.filePath(QStringLiteral("a.txt")), path2 = dir.filePath(QStringLiteral("b.txt"));
    for (const auto &[path, text] : {std::pair{path1, c.text1}, std::pair{path2, c.text2}}) {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(text);
    }
    QProcess p;
    // The peak of a process does not fall again, so a case measured here would include the memory
    // of the tests and the case before it. No time limit is passed, so the program runs the
    // comparison to its end.
    p.start(QStringLiteral(VEL_BINARY_DIR "/tests/compare_peak"), {path1, path2});
    ASSERT_TRUE(p.waitForStarted(60000));
    ASSERT_TRUE(p.waitForFinished(600000)) << c.name;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Asks for finished=1, so figures printed before the comparison was done are not accepted.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("base_kb=(\\d+) peak_kb=(\\d+) rows1=(\\d+) rows2=(\\d+) finished=1"))
            .match(out);
    ASSERT_TRUE(m.hasMatch()) << c.name << ": " << out.toStdString();
    const qint64 base = m.captured(1).toLongLong() * 1024, peak = m.captured(2).toLongLong() * 1024;
    const qint64 rows = m.captured(3).toLongLong() + m.captured(4).toLongLong();
    // Both sides together: twice 300,000 rows, or twice 4,000,000. Fewer rows would make the
    // memory look small for the wrong reason.
    EXPECT_EQ(rows, c.colored ? 600000 : 8000000) << c.name;
    const qint64 texts = c.text1.size() + c.text2.size();
    std::printf("%s: %.1f MB over the start for %.1f MB of texts, %.1f bytes a row\n", c.name,
                (peak - base) / 1048576.0, texts / 1048576.0, double(peak - base) / double(rows));
    // The texts a few times over (file, copy, editor) and 16 bytes a row beside them; the window
    // with a string and an object per row took over 100 bytes a row.
    EXPECT_LT(peak - base, 5 * texts + 16 * rows + 16 * 1048576) << c.name;
  }
}
