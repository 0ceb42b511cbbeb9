// The source editor's commands driven by keys and buttons.
#include "editor/TFEditForm.h"
#include "editor/core/TStructures.h"

#include <Qsci/qscilexerpascal.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include "common/TestDir.h"
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <climits>
#include <memory>
#include <tuple>

namespace {

// Opens small files in a real, shown editor form, sends keys, clicks and direct calls to it, and
// compares the text, caret and selection that result. Each Open writes the file into the test's
// own folder and replaces the fixture's form, so a form pointer from an earlier Open is dead
// afterwards. Caret positions count columns and lines from 1, while Line and the selection calls
// count from 0. The hook that supplies shortcut templates is static and shared by the forms, so
// the fixture saves it and puts it back.
class EditCommandsWindow : public ::testing::Test {
protected:
  TTestDir dir;
  std::unique_ptr<TFEditForm> form;
  decltype(TFEditForm::ShortcutDefinition) savedDefinition = TFEditForm::ShortcutDefinition;

  // The tests install lambdas that may capture their own locals by reference. Those locals are
  // gone when the test body ends, so the hook must not keep such a lambda for a later form.
  void TearDown() override { TFEditForm::ShortcutDefinition = savedDefinition; }
  TFEditForm *Open(const QByteArray &text, const QString &name = QStringLiteral("a.txt")) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(text);
    f.close();
    form = std::make_unique<TFEditForm>();
    form->resize(700, 500);
    form->show();
    form->Open(dir.filePath(name), QString());
    form->Editor->setFocus();
    return form.get();
  }
  // The caret at the end of a 1-based line.
  void CaretAtEnd(int line) { form->Editor->SetCaretXY(form->Editor->Line(line - 1).size() + 1, line); }
};

} // namespace

TEST_F(EditCommandsWindow, CtrlAltUTurnsTheHexDigitsBeforeTheCaretIntoTheirCharacter) {
  // Hex 41 is "A", so "x 41" becomes "x A" with the caret behind three characters, in column 4.
  // "zz" has no hex digits and stays. In "a00e4" the a is a hex digit too but is left alone: the
  // four digits nearest the caret, 00e4, give the character.
  struct Case {
    const char *line, *result;
    int caretX;
  } cases[] = {{"x 41", "x A", 4}, {"zz", "zz", 3}, {"a00e4", "aä", 3}};
  for (const Case &c : cases) {
    TFEditForm *f = Open(QByteArray(c.line) + "\n");
    CaretAtEnd(1);
    QTest::keyClick(f->Editor, Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(f->Editor->Line(0), QString::fromUtf8(c.result)) << c.line;
    EXPECT_EQ(f->Editor->CaretX(), c.caretX) << c.line;
  }
}

TEST_F(EditCommandsWindow, ShortcutTemplatesAreInsertedWithTheCaretAtTheirBar) {
  QList<int> asked;
  // False tells the editor that there is no template for the code. In the codes here the low byte
  // is the letter, 0x42 for B and 0x4D for M in the next test, and 0x6000 is Ctrl+Shift.
  TFEditForm::ShortcutDefinition = [&](int code, QString &text) {
    asked << code;
    if (code == 0x6042) // Ctrl+Shift+B
      text = QStringLiteral("begin\r\n  |\r\nend;");
    else if (code == 0x74) // F5
      text = QStringLiteral("writeln(|);");
    else
      return false;
    return true;
  };
  TFEditForm *f = Open("x\n");
  CaretAtEnd(1);
  QTest::keyClick(f->Editor, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(f->Editor->Lines(), (QStringList{"xbegin", "  ", "end;"}));
  EXPECT_EQ(f->Editor->CaretY(), 2);
  EXPECT_EQ(f->Editor->CaretX(), 3);
  QTest::keyClick(f->Editor, Qt::Key_F5);
  EXPECT_EQ(f->Editor->Line(1), QStringLiteral("  writeln();"));
  // The ten characters of "  writeln(" precede the bar, so the caret comes to column 11.
  EXPECT_EQ(f->Editor->CaretX(), 11);
  asked.clear();
  QTest::keyClick(f->Editor, Qt::Key_Q); // a plain key asks for nothing
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_EQ(f->Editor->Line(1), QStringLiteral("  writeln(q);"));
}

// The modifiers let go before the letter: the template of the press comes all the same, once.
TEST_F(EditCommandsWindow, ATemplateKeyInsertsItsTemplateWhateverIsLetGoFirst) {
  TFEditForm::ShortcutDefinition = [&](int code, QString &text) {
    if (code != 0x604D) // Ctrl+Shift+M
      return false;
    text = QStringLiteral("max(|)");
    return true;
  };
  const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
  // what the keyboard reports on the letter's release, in each order of letting go
  for (const Qt::KeyboardModifiers atRelease :
       {both, Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
        Qt::KeyboardModifiers(Qt::ControlModifier)}) {
    TFEditForm *f = Open("x\n");
    CaretAtEnd(1);
    QTest::keyPress(f->Editor, Qt::Key_M, both);
    // The insertion belongs to the press; a release reported with other modifiers must neither add
    // a second template nor lose the first.
    QTest::keyRelease(f->Editor, Qt::Key_M, atRelease);
    EXPECT_EQ(f->Editor->Line(0), QStringLiteral("xmax()")) << int(atRelease);
    EXPECT_EQ(f->Editor->CaretX(), 6) << int(atRelease);
    QTest::keyClick(f->Editor, Qt::Key_M); // a plain key afterwards is only its letter
    EXPECT_EQ(f->Editor->Line(0), QStringLiteral("xmax(m)")) << int(atRelease);
  }
}

// A click on a tool button of the editor never takes the keyboard from the text, and a button
// that works on the text hands the keyboard back to it also from another control of the window:
// the keys typed next land in the text.
TEST_F(EditCommandsWindow, EveryToolButtonOfTheTextHandsTheKeyboardBack) {
  TFEditForm *f = Open("begin\nend;\n", QStringLiteral("a.pas"));
  f->activateWindow();
  // Qt reports a focus widget only while one of the program's windows is active; without this wait
  // the focus checks below could fail for no fault of the buttons.
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  for (QAction *a : std::as_const(f->ToolButtons)) {
    QWidget *button = f->EditformToolbar->widgetForAction(a);
    ASSERT_TRUE(button) << a->objectName().toStdString();
    EXPECT_FALSE(button->focusPolicy() & Qt::ClickFocus) << a->objectName().toStdString();
    EXPECT_FALSE(button->focusPolicy() & Qt::TabFocus) << a->objectName().toStdString();
  }
  for (QAction *a : {f->TBMatchBracket, f->TBComment, f->TBIndent, f->TBUnindent, f->TBWordWrap, f->TBBookmark,
                     f->TBGotoBookmark, f->TBParagraph, f->TBNumbers, f->TBZoomOut, f->TBZoomIn}) {
    QWidget *button = f->EditformToolbar->widgetForAction(a);
    ASSERT_TRUE(button) << a->objectName().toStdString();
    f->Editor->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), f->Editor);
    QTest::mouseClick(button, Qt::LeftButton);
    // Lets anything the click has queued run first, so that a late change of focus would still be
    // seen.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f->Editor) << a->objectName().toStdString();
    // the keyboard on another control of the window, as a tab key or a menu leaves it
    f->EditformToolbar->setFocusPolicy(Qt::StrongFocus);
    f->EditformToolbar->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), f->EditformToolbar) << a->objectName().toStdString();
    a->trigger();
    EXPECT_EQ(QApplication::focusWidget(), f->Editor) << a->objectName().toStdString();
    f->EditformToolbar->setFocusPolicy(Qt::NoFocus);
  }
  f->Editor->SetCaretXY(1, 1);
  QTest::mouseClick(f->EditformToolbar->widgetForAction(f->TBWordWrap), Qt::LeftButton);
  // Sent to whichever widget has the focus, not to the editor by name, so the z reaches the text
  // only if the click left the keyboard there.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z);
  EXPECT_EQ(f->Editor->Line(0).left(1), QStringLiteral("z"));
}

TEST_F(EditCommandsWindow, TheBraceKeyInsertsOneBrace) {
  TFEditForm *f = Open("ab\n");
  f->Editor->SetCaretXY(2, 1);
  QTest::keyClick(f->Editor, '{');
  EXPECT_EQ(f->Editor->Line(0), QStringLiteral("a{b"));
  EXPECT_EQ(f->Editor->CaretX(), 3);
  EXPECT_TRUE(f->GetModified());
}

TEST_F(EditCommandsWindow, EnterContinuesDocumentationCommentsAndIndentsFromAbove) {
  TFEditForm *f = Open("  /**\n");
  CaretAtEnd(1);
  QTest::keyClick(f->Editor, Qt::Key_Return);
  EXPECT_EQ(f->Editor->Lines(), (QStringList{"  /**", "   * ", "   */"}));
  EXPECT_EQ(f->Editor->CaretY(), 2);
  EXPECT_EQ(f->Editor->CaretX(), 6);
  QTest::keyClicks(f->Editor, QStringLiteral("text"));
  QTest::keyClick(f->Editor, Qt::Key_Return);
  // The comment already has its end, so the second Enter adds only a continuation line and pushes
  // the closing line down.
  EXPECT_EQ(f->Editor->Line(2), QStringLiteral("   * "));
  EXPECT_EQ(f->Editor->Line(3), QStringLiteral("   */"));

  TFEditForm *g = Open("    begin\n\n");
  CaretAtEnd(2); // on the empty line below
  QTest::keyClick(g->Editor, Qt::Key_Return);
  // The line above the caret is empty, so the four blanks come from "begin", the nearest line with
  // text.
  EXPECT_EQ(g->Editor->Line(2), QStringLiteral("    "));
  EXPECT_EQ(g->Editor->CaretX(), 5);
  g->Editor->SetCaretXY(3, 1); // within the line: the control's own Enter splits it
  QTest::keyClick(g->Editor, Qt::Key_Return);
  // Trimmed because the split falls inside the leading blanks, and how many of them end up before
  // "begin" is not the point here.
  EXPECT_EQ(g->Editor->Line(1).trimmed(), QStringLiteral("begin"));
}

TEST_F(EditCommandsWindow, TheSelectedWordIsHighlightedWhereItStandsAsThatToken) {
  TFEditForm *f = Open("Count := Count + CountAll; s := 'Count'; // Count\nCount\n", QStringLiteral("a.pas"));
  QsciLexerPascal lexer;
  f->Editor->SetHighlighter(&lexer);
  f->Editor->setSelection(0, 0, 0, 5);
  QApplication::processEvents();
  EXPECT_EQ(f->Editor->SelectedWord(), QStringLiteral("Count"));
  struct Case {
    int line, index;
    bool highlighted;
  } cases[] = {{0, 0, true}, {0, 9, true}, {1, 0, true}, {0, 17, false}, {0, 33, false}, {0, 45, false}};
  for (const Case &c : cases)
    EXPECT_EQ(f->Editor->SelectedWordHighlightedAt(c.line, c.index), c.highlighted) << c.line << ":" << c.index;
  f->Editor->setSelection(0, 0, 0, 3); // part of the word: nothing
  EXPECT_EQ(f->Editor->SelectedWord(), QString());
  EXPECT_FALSE(f->Editor->SelectedWordHighlightedAt(0, 9));
  // The lexer is a local and dies with this test body, while the form lives on in the fixture; the
  // editor must let go of it first.
  f->Editor->SetHighlighter(nullptr);
}

TEST_F(EditCommandsWindow, IndentWithoutSelectionMovesTheCaretAndTogglesKeepTheirButtons) {
  TFEditForm *f = Open("abc\n");
  f->Editor->SetCaretXY(2, 1);
  f->Indent();
  EXPECT_EQ(f->Editor->Line(0), QStringLiteral("  abc"));
  // The caret moves with its character: two blanks in front take it from column 2 to 4, and
  // Unindent brings it back.
  EXPECT_EQ(f->Editor->CaretX(), 4);
  EXPECT_FALSE(f->Editor->hasSelectedText());
  f->Unindent();
  EXPECT_EQ(f->Editor->Line(0), QStringLiteral("abc"));
  EXPECT_EQ(f->Editor->CaretX(), 2);

  const bool paragraph = f->TBParagraph->isChecked();
  // Fixes the starting state, so that the first click turns wrapping on. Wrapping and code folding
  // exclude each other: the first click switches folding off, the second brings it back.
  f->Editor->SetWordWrap(false);
  f->SBWordWrapClick();
  EXPECT_TRUE(f->Editor->WordWrap());
  EXPECT_FALSE(f->Editor->CodeFolding());
  EXPECT_TRUE(f->TBWordWrap->isChecked());
  EXPECT_EQ(f->TBParagraph->isChecked(), paragraph);
  f->SBWordWrapClick();
  EXPECT_TRUE(f->Editor->CodeFolding());
  EXPECT_FALSE(f->TBWordWrap->isChecked());
}

TEST_F(EditCommandsWindow, MatchBracketJumpsFromOnOrJustAfterABracket) {
  TFEditForm *f = Open("a(b[c]d)e\n");
  f->Editor->SetCaretXY(2, 1); // on "("
  f->Matchbracket();
  // The closing bracket is in column 8 and the caret stops before it; going back to the "[" in
  // column 4 it stops behind it, in column 5. Either way it ends up inside the pair.
  EXPECT_EQ(f->Editor->CaretX(), 8);
  f->Editor->SetCaretXY(7, 1); // just after "]"
  f->Matchbracket();
  EXPECT_EQ(f->Editor->CaretX(), 5); // right of the "[" it found
  f->Editor->SetCaretXY(1, 1);
  f->Matchbracket();
  // Neither on a bracket nor just after one, so the caret stays.
  EXPECT_EQ(f->Editor->CaretX(), 1);
}

TEST_F(EditCommandsWindow, NumberedCopiesPadTheNumbersToTheCountOfSelectedLines) {
  struct Case {
    int lines;
    const char *first, *last;
  } cases[] = {{9, "1 z1\r\n", "9 z9\r\n"}, {12, "01 z1\r\n", "12 z12\r\n"}, {100, "001 z1\r\n", "100 z100\r\n"}};
  for (const Case &c : cases) {
    QByteArray text;
    // Three lines more than are selected, so that the width must come from the selection: 9 of 12
    // lines still give "1", not "01".
    for (int i = 1; i <= c.lines + 3; ++i)
      text += "z" + QByteArray::number(i) + "\n";
    TFEditForm *f = Open(text);
    f->Editor->setSelection(0, 0, c.lines, 0); // the line after the last is not taken
    f->ExportWithNumbers();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QString::fromUtf8(c.first))) << c.lines;
    EXPECT_TRUE(copied.endsWith(QString::fromUtf8(c.last))) << c.lines << copied.right(20).toStdString();
    EXPECT_EQ(copied.count(QStringLiteral("\r\n")), c.lines);
  }
}

TEST_F(EditCommandsWindow, StructureBlocksAnswerTheControlsQueriesAndSelectWholeLines) {
  TFEditForm *f = Open("a\nb\nc\nd\n");
  TSynEditEx *e = f->Editor;
  int j = -1;
  EXPECT_FALSE(e->MouseInBorderOfStructure(j));
  // With no structures the call still writes its output argument, changing -1 to 0.
  EXPECT_EQ(j, 0);
  EXPECT_EQ(e->GetStructureIndent(2), -1);
  auto blocks = std::make_unique<TStructures>();
  auto block = blocks->NewStructure();
  block->FDepth = 1;
  block->FTextRect = {1, 2, 1, 3};
  block->FTopBottom = 2;
  block->FBottomTop = 3;
  blocks->Add(std::move(block));
  e->SetStructure(std::move(blocks));
  EXPECT_EQ(e->StructureChangeLine(), 1); // the previous list is empty
  EXPECT_EQ(e->GetStructureIndex(3), 0);
  EXPECT_EQ(e->GetStructureIndex(4), -1);
  // SetStructure takes the list over, so it gets a separate copy; equal blocks leave no first
  // changed line, which is reported as INT_MAX.
  e->SetStructure(e->Structures()->Clone()); // the same blocks again
  EXPECT_EQ(e->StructureChangeLine(), INT_MAX);
  e->SelStructure(0);
  int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
  e->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
  EXPECT_EQ(std::tuple(lineFrom, indexFrom, lineTo, indexTo), std::tuple(1, 0, 3, 0));
  // An indent below 1 is raised to 1.
  e->SetIndent(0);
  EXPECT_EQ(e->Indent(), 1);
}

TEST_F(EditCommandsWindow, TabAndEnterFollowTheStructureIndent) {
  TFEditForm *f = Open("a\nb\nc\nd\n");
  TSynEditEx *e = f->Editor;
  e->SetIndent(2);
  auto blocks = std::make_unique<TStructures>();
  auto block = blocks->NewStructure();
  block->FDepth = 2; // lines 2 to 4: head 2, body 3, foot 4
  block->FTextRect = {3, 2, 3, 4};
  block->FTopBottom = 2;
  block->FBottomTop = 4;
  blocks->Add(std::move(block));
  e->SetStructure(std::move(blocks));
  e->SetCaretXY(1, 3);
  QTest::keyClick(e, Qt::Key_Tab);
  EXPECT_EQ(e->Line(2), QStringLiteral("    c"));
  EXPECT_EQ(e->CaretX(), 5);
  CaretAtEnd(2);
  QTest::keyClick(e, Qt::Key_Return); // the larger of this line's 2 and the next line's 4
  EXPECT_EQ(e->Line(2), QStringLiteral("    "));
  EXPECT_EQ(e->CaretX(), 5);
}
